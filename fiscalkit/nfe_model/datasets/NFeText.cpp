/*
 * Gives the model its text and file helpers: case, trimming, splitting, character counts and
 * whole-file reading. SplitLines copies what SplitLineViews collects from TLineReader, so both
 * break lines alike, and FileExistsText asks the disk only about texts that FileNameText accepts.
 */
#include "fiscalkit/nfe_model/NFeText.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/XmlEscape.h"

namespace vizNFeModel {

// Bytes outside a-z pass unchanged, so UTF-8 letters with accents keep their case and the length
// stays the same.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string TrimText(std::string_view s) { return std::string(TrimView(s)); }

std::string RemoveTabs(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  // The runs between tabs, copied whole.
  for (std::size_t at = 0; at < s.size();) {
    // With no tab left, min turns npos into the end of the text, so the last run is copied and the
    // loop ends.
    const std::size_t tab = std::min(s.find('\t', at), s.size());
    r.append(s.data() + at, tab - at);
    at = tab + 1;
  }
  return r;
}

void AppendEscapedText(std::string& aOut, std::string_view aText) { rtl::AppendXmlEscaped(aOut, aText); }

// Empty pieces are kept and there is at least one: "a,,b" gives three pieces, "a," gives two and
// an empty text gives one.
std::vector<std::string> SplitAt(std::string_view aText, char aSep) {
  std::vector<std::string> r;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = aText.find(aSep, start);
    if (p == std::string_view::npos) {
      r.emplace_back(aText.substr(start));
      return r;
    }
    r.emplace_back(aText.substr(start, p - start));
    start = p + 1;
  }
}

std::size_t CharCount(std::string_view s) { return rtl::Utf8Length(s); }

std::string FirstChars(std::string_view s, std::size_t aCount) {
  return rtl::LeftStr(s, static_cast<std::int64_t>(aCount));
}

std::vector<std::string_view> SplitLineViews(std::string_view aText) {
  std::vector<std::string_view> r;
  // Only a first guess at the number of lines; the vector still grows when lines are shorter.
  r.reserve(aText.size() / 24 + 1);
  TLineReader lines(aText);
  for (std::string_view line; lines.Next(line);) r.push_back(line);
  return r;
}

std::vector<std::string> SplitLines(const std::string& aText) {
  const auto views = SplitLineViews(aText);
  return std::vector<std::string>(views.begin(), views.end());
}

bool ReadFileText(const std::string& aPath, std::string& aOut) {
  std::ifstream in(aPath, std::ios::binary);
  // aOut keeps its old content when the file cannot be opened.
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  aOut = ss.str();
  // A leading UTF-8 byte-order mark is not part of the text.
  if (aOut.size() >= 3 && aOut.compare(0, 3, "\xEF\xBB\xBF") == 0) aOut.erase(0, 3);
  return true;
}

bool FileNameText(const std::string& aPath) {
  return !aPath.empty() && aPath.size() <= 4096 && aPath.find('\n') == std::string::npos;
}

bool FileExistsText(const std::string& aPath) {
  if (!FileNameText(aPath)) return false;
  std::error_code ec;
  // The error_code form answers false on a failed look-up instead of throwing.
  return std::filesystem::is_regular_file(aPath, ec);
}

}  // namespace vizNFeModel
