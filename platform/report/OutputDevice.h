#pragma once
// Output devices by name ("Screen", "Printer", "PDF") and the print call that picks one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/PrintJob.h"

namespace report {

// Where a job goes. The result is the file written, or empty when the job left the program (spooler, preview).
class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  // Sends the job out as the settings ask. Throws EReportError.
  virtual std::string Output(PrintJob& job, const PrintSettings& settings) = 0;
};

// Makes a device for one print.
using DeviceFactory = std::function<std::unique_ptr<OutputDevice>()>;

// Adds or replaces a device under a name (case-insensitive); the built-ins are "Screen", "Printer" and "PDF".
void RegisterDevice(const std::string& name, DeviceFactory factory);

// Prints the job on the settings' device; returns the device's result. Throws EReportError for an unknown device.
std::string Print(PrintJob& job, const PrintSettings& settings);

// Receives the preview's pages as PNG bytes (the UI driver shows them; tests read them).
using PreviewHandler = std::function<void(const std::string& title, const std::vector<std::string>& pngPages)>;
// Sets who takes the "Screen" device's pages; without one they are written as PNG files in the output folder.
void SetPreviewHandler(PreviewHandler handler);

// Lets the user confirm, change (printer, copies) or cancel a print; returns false to cancel.
using PrintDialogHandler = std::function<bool(PrintSettings& settings)>;
// Sets the print dialog that the "Printer" device shows when the settings ask for one.
void SetPrintDialogHandler(PrintDialogHandler handler);

// The file name a title gives in the output folder: unsafe characters replaced, never an existing file.
std::string OutputFileFor(const std::string& folder, const std::string& title, const std::string& extension);

}  // namespace report
