#include "platform/rtl/Accents.h"

#include <cstdint>
#include <cstring>

#include "platform/rtl/StrUtils.h"

namespace rtl {

std::string TransliterateListed(std::string_view s, std::string_view letters) {
  // Runs of plain ASCII are copied whole; each character of more than one byte is looked up.
  std::string out;
  out.reserve(s.size());
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size();) {
    // Eight bytes of plain ASCII are passed over at once.
    std::uint64_t word;
    if (i + 8 <= s.size() && (std::memcpy(&word, s.data() + i, 8), (word & 0x8080808080808080ULL) == 0)) {
      i += 8;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    const std::string_view ch = s.substr(i, n);
    // A character cut short by the end of the text is no letter: kept, not read as Latin-1.
    if (n > 1 && ch.size() == n && letters.find(ch) != std::string_view::npos) {
      out.append(s.substr(run, i - run));
      out += Transliterate(ch);
      run = i + ch.size();
    }
    i += n;
  }
  if (run < s.size()) out.append(s.substr(run));
  return out;
}

}  // namespace rtl
