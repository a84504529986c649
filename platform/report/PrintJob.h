#pragma once
// What a print asks for and what can be printed: the interface between reports and output devices.
#include <string>
#include <vector>

namespace report {

// The choices of one print: device ("Screen", "Printer", "PDF"), printer, file, copies and dialog.
struct PrintSettings {
  // Output device by name: "Screen" (preview), "Printer" or "PDF".
  std::string device = "Screen";
  // Printer name for the spooler; empty means the default printer.
  std::string printerName;
  // The PDF device's output file.
  std::string fileName;
  // Folder for the files made when there is no spooler, and for preview pages nobody takes.
  std::string outputFolder = ".";
  // Copies the spooler prints.
  int copies = 1;
  // Both sides of the sheet: 0 one side, 1 turned on the long edge (vertical), 2 on the short edge.
  int duplex = 0;
  // False prints "without dialog"; true lets the host's print dialog (when it has one) confirm or cancel.
  bool showPrintDialog = true;
  // The spooler program; the system's `lp` unless a setting names another.
  std::string spooler = "lp";
};

// Something printable: a prepared report or a text-printer job.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  // The job's title (spooler title, file names).
  virtual std::string Title() const = 0;
  // The whole job as PDF bytes.
  virtual std::string PdfBytes() = 0;
  // Each page as PNG bytes at the resolution.
  virtual std::vector<std::string> PngPages(double dpi) = 0;
};

}  // namespace report
