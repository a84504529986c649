#pragma once
// Helpers of the report tests: a private temp folder and the poppler/zbar tools that read outputs back.
#include <filesystem>
#include <string>

namespace report_test {

// A fresh folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs a command line built from the test's own paths; returns its standard output.
std::string Run(const std::string& command);
// The text of a PDF (pages first..last, 1-based; 0 = all) as pdftotext reads it with its layout,
// runs of blanks squeezed to one (elements side by side read as "Itens: 50").
std::string PdfText(const std::string& pdf, int first = 0, int last = 0);
// The left edge in points of the first occurrence of a word on a page (1-based), or -1.
double WordX(const std::string& pdf, int page, const std::string& word);
// The number of pages pdfinfo reports.
int PdfPages(const std::string& pdf);
// Counts occurrences of a text.
int Count(const std::string& haystack, const std::string& needle);
// Writes bytes to a file.
void WriteFile(const std::string& path, const std::string& bytes);
// Reads a file.
std::string ReadFile(const std::string& path);

}  // namespace report_test
