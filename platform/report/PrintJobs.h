#pragma once
// PrintJob adapters for the report engine and the text printer.
#include "platform/report/PrintJob.h"
#include "platform/report/Report.h"
#include "platform/report/TRDprint.h"

namespace report {

// Prints a Report (not owned); its definition's title names the job.
class ReportJob : public PrintJob {
 public:
  explicit ReportJob(Report& report) : report_(report) {}
  std::string Title() const override;
  std::string PdfBytes() override { return report_.RenderPdfBytes(); }
  std::vector<std::string> PngPages(double dpi) override { return report_.RenderPng(dpi); }

 private:
  Report& report_;
};

// Prints a text-printer job (not owned) under the given title.
class TextPrinterJob : public PrintJob {
 public:
  TextPrinterJob(const TRDprint& printer, std::string title) : printer_(printer), title_(std::move(title)) {}
  std::string Title() const override { return title_; }
  std::string PdfBytes() override { return printer_.RenderPdfBytes(); }
  std::vector<std::string> PngPages(double dpi) override { return printer_.RenderPng(dpi); }

 private:
  const TRDprint& printer_;
  std::string title_;
};

}  // namespace report
