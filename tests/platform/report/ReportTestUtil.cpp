/*
 * Reads PDFs back by running poppler's command-line tools and parsing what they print, and manages
 * the tests' scratch files.
 */
#include "ReportTestUtil.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include "tests/support/Command.h"

namespace report_test {

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("korda-report-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing; an exception leaving a
  // destructor would end the test process.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string Run(const std::string& command) { return test_support::RunCommand(command).out; }

std::string PdfText(const std::string& pdf, int first, int last) {
  std::string range = first > 0 ? " -f " + std::to_string(first) + " -l " + std::to_string(last) : "";
  std::string text = Run("pdftotext -layout" + range + " '" + pdf + "' - 2>/dev/null");
  std::string out;
  // Only blanks are squeezed, so "Itens:   50" becomes "Itens: 50" while line breaks stay.
  for (char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

double WordX(const std::string& pdf, int page, const std::string& word) {
  const std::string p = std::to_string(page);
  const std::string xml = Run("pdftotext -bbox -f " + p + " -l " + p + " '" + pdf + "' - 2>/dev/null");
  const auto end = xml.find(">" + word + "</word>");
  if (end == std::string::npos) return -1;
  // The coordinates stand in the tag before the word, hence the backward search; stod stops at the
  // closing quote.
  const auto at = xml.rfind("xMin=\"", end);
  return std::stod(xml.substr(at + 6));
}

int PdfPages(const std::string& pdf) {
  std::string info = Run("pdfinfo '" + pdf + "' 2>/dev/null");
  auto pos = info.find("Pages:");
  // stoi skips the padding after the label and stops at the line's end.
  return pos == std::string::npos ? -1 : std::stoi(info.substr(pos + 6));
}

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  // Resumes after the whole match, so "aa" counts twice in "aaaa", not three times.
  for (auto pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + needle.size()))
    ++n;
  return n;
}

// The temporary stream closes with the statement, so the bytes are written out before a tool opens
// the file.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace report_test
