/*
 * Compares and substitutes text byte by byte, independent of locale.
 */
#include "platform/report/TextUtil.h"

namespace report {

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    // Only A to Z are folded; bytes of accented letters must match exactly.
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position and the loop would never end.
  if (from.empty()) return s;
  // The search resumes after the inserted text, so replacing "a" by "aa" terminates.
  for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
    s.replace(pos, from.size(), to);
  return s;
}

}  // namespace report
