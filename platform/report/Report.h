#pragma once
// A banded report: lays a definition out over its pipelines and renders the pages to PDF or PNG.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/LaidOutPage.h"
#include "platform/report/Pipeline.h"
#include "platform/report/ReportDefinition.h"

namespace report {

// Runs before a band prints; the handler may change the band (height, elements) or clear `print` to skip it.
using BeforePrintHandler = std::function<void(Band& band, bool& print)>;
// Runs after a band printed.
using AfterPrintHandler = std::function<void(Band& band)>;

// A report instance: its definition (which code may change), its data and the pages it lays out.
class Report {
 public:
  // Takes the layout; bands and elements stay changeable through Definition(), FindBand() and FindElement().
  explicit Report(ReportDefinition definition);
  // The layout, for code that adjusts it before preparing.
  ReportDefinition& Definition() { return def_; }
  // The pipeline that drives the detail bands (not owned); none prints the detail bands once.
  void SetPipeline(Pipeline* pipeline);
  // The band of this name at any depth (case-insensitive), or null.
  Band* FindBand(const std::string& name);
  // The element of this name in any band (case-insensitive), or null.
  Element* FindElement(const std::string& name);
  // Binds the band's BeforePrint event (replacing an earlier one).
  void OnBeforePrint(const std::string& band, BeforePrintHandler handler);
  // Binds the band's AfterPrint event.
  void OnAfterPrint(const std::string& band, AfterPrintHandler handler);
  // Lays the pages out (twice when the definition asks for two passes). Throws EReportError.
  void Prepare();
  // Pages laid out; during the second pass, the first pass's count (0 while unknown).
  int PageCount() const { return pageCount_; }
  // The page being laid out (1 on), for band events.
  int PageNo() const { return static_cast<int>(pages_.size()); }
  // The laid-out pages (Prepare() first).
  const std::vector<LaidOutPage>& Pages() const { return pages_; }
  // Writes the report as a PDF file with its fonts embedded; prepares it when needed. Throws EReportError.
  void RenderPdf(const std::string& path);
  // The PDF as bytes.
  std::string RenderPdfBytes();
  // One page (0-based) as PNG bytes at the resolution in dots per inch.
  std::string RenderPagePng(int index, double dpi = 96);
  // Every page as PNG bytes, for the preview.
  std::vector<std::string> RenderPng(double dpi = 96);

 private:
  struct Accumulator {
    long count = 0;
    double sum = 0;
  };
  // The PDF of the laid-out pages, with the title in its metadata when asked.
  std::string Pdf(bool withTitle);
  void Layout();
  void StartPage();
  void FinishPage();
  void NewPage();
  double BottomLimit() const;
  bool PlaceBand(Band& band, Pipeline* data, bool pageBand = false);
  std::vector<PageItem> BuildItems(Band& band, Pipeline* data, double& height);
  void RunBody(std::vector<Band>& bands, Pipeline* data, bool top);
  std::shared_ptr<Image> FileImage(const std::string& path);
  void EnsurePrepared();

  ReportDefinition def_;
  Pipeline* pipeline_ = nullptr;
  Pipeline* pagePipeline_ = nullptr;
  std::shared_ptr<Pipeline> lastRecord_;
  std::map<std::string, BeforePrintHandler> before_;
  std::map<std::string, AfterPrintHandler> after_;
  std::map<std::string, std::shared_ptr<Image>> images_;
  std::map<const Element*, Accumulator> sums_;
  std::vector<LaidOutPage> pages_;
  int pageCount_ = 0;
  bool prepared_ = false;
  double curY_ = 0, bodyTop_ = 0;
};

}  // namespace report
