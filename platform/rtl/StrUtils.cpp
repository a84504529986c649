/*
 * Offers text routines at two levels: some work on bytes, others on UTF-8 code points read through
 * Next. Next also steps over a malformed byte, as one character, so the walks advance on bad
 * input. Case-insensitive routines compare capitals from ToUpperCp, with byte-wise shortcuts for
 * ASCII. Positions and counts in Pos and Copy are bytes, while CopyChars, LeftStr, RightStr,
 * MidStr and the padding count characters, so the two kinds of number must not be mixed on
 * accented text. The functions keep no state between calls; those returning string_view point into
 * their argument.
 */
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <vector>

#include "platform/rtl/Encoding.h"

namespace rtl {

namespace {

// Lenient UTF-8 reading: a malformed byte stands for itself so no text is ever lost.
char32_t Next(std::string_view s, std::size_t& i) { return NextCodePointOrByte(s, i); }

void Put(std::string& out, char32_t cp) { AppendUtf8(out, cp); }

// Latin-1 and Latin Extended-A letters: upper and lower case pairs.
char32_t ToUpperCp(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // U+00F7, the division sign, sits among the small letters but has no capital; U+00D7 is its
  // counterpart in ToLowerCp.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  // The capital of U+00FF lies outside Latin-1, so the fixed distance of 0x20 does not apply.
  if (c == 0xFF) return 0x178;
  // In these ranges capitals are even and the small letter follows: 0x101 gives 0x100.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
  // Here the parity is reversed, capitals being odd: 0x13A gives 0x139. U+0138 and U+0149 fall
  // between the ranges and stay unchanged.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
  return c;
}

char32_t ToLowerCp(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
  return c;
}

// Applies f to each character. Both case mappings used with it keep ASCII within ASCII, which the
// byte-wise branch and its cast to char depend on.
template <typename F>
std::string MapCp(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  // Plain ASCII maps byte by byte.
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (char c : s) out += static_cast<char>(f(static_cast<unsigned char>(c)));
    return out;
  }
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    char32_t cp = Next(s, i);
    // A real character from 0x80 up takes at least two bytes, so a one-byte step with such a value
    // marks a malformed byte. Put would encode it as two bytes and change the data.
    if (i - at == 1 && cp >= 0x80) out += s[at];  // a stray byte is kept as it is
    else Put(out, f(cp));
  }
  return out;
}

// Byte offset of the n-th character (0-based), or s.size() past the end.
std::size_t CharOffset(std::string_view s, std::int64_t n) {
  // Zero or a negative n gives offset 0. The result falls on a boundary between characters as Next
  // reads them, so it can be passed to substr.
  std::size_t i = 0;
  while (n > 0 && i < s.size()) {
    Next(s, i);
    --n;
  }
  return i;
}

// The cast matters where char is signed: bytes of accented letters would be negative and count as
// blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The offset belongs to the capitalised copy of s; ContainsText only compares it with npos.
std::size_t FindFolded(std::string_view s, std::string_view sub) {
  std::string fs = AnsiUpperCase(s), fsub = AnsiUpperCase(sub);
  return fs.find(fsub);
}

}  // namespace

// Bytes from 0x80 up are left alone, so multi-byte characters pass through intact.
std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::string AnsiUpperCase(std::string_view s) { return MapCp(s, ToUpperCp); }
std::string AnsiLowerCase(std::string_view s) { return MapCp(s, ToLowerCp); }

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string_view TrimLeftSet(std::string_view s, std::string_view set) {
  // npos means that nothing but characters of `set` is there, or that s is empty; it must be
  // caught before substr, which throws for a start past the end.
  const auto b = s.find_first_not_of(set);
  return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

std::string_view TrimRightSet(std::string_view s, std::string_view set) {
  const auto e = s.find_last_not_of(set);
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string_view TrimSet(std::string_view s, std::string_view set) { return TrimRightSet(TrimLeftSet(s, set), set); }

std::string PercentEncode(std::string_view s, std::string_view keep, bool spaceAsPlus) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 3);
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // `keep` is tested before the space rule, so a space listed in it stays a space even with
    // spaceAsPlus. A zero byte is escaped even when `keep` holds one.
    if (letterOrDigit || (c != 0 && keep.find(ch) != std::string_view::npos)) {
      out += ch;
    } else if (c == ' ' && spaceAsPlus) {
      out += '+';
    } else {
      out += '%';
      // High half first: byte 0xE7 gives 14 and 7, hence "%E7".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, TReplaceFlags flags) {
  // Needed before the code below, which reads from[0] and moves on by the pattern's length; with a
  // length of zero the search would never advance.
  if (from.empty()) return std::string(s);
  bool all = flags & rfReplaceAll;
  bool ignore = flags & rfIgnoreCase;
  // Matching case, the text is searched, not walked: a character never holds a byte that is not a
  // continuation byte past its first, so a pattern that does not start with one is found only where
  // a character starts, as the walk below finds it.
  if (!ignore && (static_cast<unsigned char>(from[0]) & 0xC0) != 0x80) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    for (std::size_t p; (p = s.find(from, i)) != std::string_view::npos;) {
      out.append(s.substr(i, p - i));
      out.append(to);
      // The search resumes after the match in s, so inserted text is not searched again: "aa"
      // replaced by "a" in "aaaa" gives "aa".
      i = p + from.size();
      if (!all) break;
    }
    out.append(s.substr(i));
    return out;
  }
  // Case folding keeps byte lengths for ASCII only, so ignore-case matching walks by characters,
  // comparing each one's capital with the pattern's (a stray byte, kept as it is by the folding,
  // matches only itself).
  std::size_t fromChars = Utf8Length(from);
  if (ignore) {
    auto capital = [](std::string_view t, std::size_t& j) {
      const std::size_t at = j;
      const char32_t cp = Next(t, j);
      // 0x110000 is one past the last Unicode code point, so a stray byte's value cannot equal
      // that of a real character.
      return j - at == 1 && cp >= 0x80 ? 0x110000 + cp : ToUpperCp(cp);
    };
    std::vector<char32_t> folded;
    for (std::size_t j = 0; j < from.size();) folded.push_back(capital(from, j));
    if (folded.size() == fromChars) {
      std::string out;
      out.reserve(s.size());
      std::size_t i = 0;
      while (i < s.size()) {
        std::size_t j = i, k = 0;
        for (; k < folded.size() && j < s.size(); ++k)
          if (capital(s, j) != folded[k]) break;
        // k reaches the full size only if every pattern character matched; a text that runs out
        // first leaves it short. j is then the end of the match in s, whatever its byte length
        // there.
        if (k == folded.size()) {
          out += to;
          i = j;
          if (!all) break;
          continue;
        }
        j = i;
        Next(s, j);
        out.append(s.substr(i, j - i));
        i = j;
      }
      // After a single replacement this adds the rest of the text; after a full walk i equals
      // s.size() and it adds nothing.
      out.append(s.substr(i));
      return out;
    }
  }
  std::string out;
  std::size_t i = 0;
  std::string foldedFrom = ignore ? AnsiUpperCase(from) : std::string(from);
  while (i < s.size()) {
    std::size_t end = i;
    bool match;
    if (ignore) {
      end = i + CharOffset(s.substr(i), static_cast<std::int64_t>(fromChars));
      match = AnsiUpperCase(s.substr(i, end - i)) == foldedFrom;
    } else {
      // A case-sensitive pattern gets here when it starts with a continuation byte. Testing only
      // where characters start keeps it from matching inside one: byte 0xA9 is not found within
      // "é" (0xC3 0xA9).
      end = i + from.size();
      match = s.compare(i, from.size(), from) == 0;
    }
    if (match) {
      out += to;
      i = end;
      if (!all) {
        out += s.substr(i);
        return out;
      }
    } else {
      std::size_t j = i;
      Next(s, j);
      out += s.substr(i, j - i);
      i = j;
    }
  }
  return out;
}

std::size_t Pos(std::string_view sub, std::string_view s, std::size_t offset) {
  // The offset is checked before the subtraction below, as offset - 1 would wrap around for 0.
  if (sub.empty() || offset < 1 || offset > s.size()) return 0;
  auto p = s.find(sub, offset - 1);
  // Adding 1 makes the position 1-based and leaves 0 free for "absent". It counts bytes: "o" in
  // "ção" is at 5.
  return p == std::string_view::npos ? 0 : p + 1;
}

std::size_t PosEx(std::string_view sub, std::string_view s, std::size_t offset) { return Pos(sub, s, offset); }

std::string Copy(std::string_view s, std::int64_t index, std::int64_t count) {
  // Raising the index does not shorten the count: Copy("abc", -1, 2) gives "ab".
  if (index < 1) index = 1;
  // An index past the end must return here, since substr would throw; a count that is too long is
  // clamped by substr itself.
  if (count <= 0 || index > static_cast<std::int64_t>(s.size())) return {};
  return std::string(s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

std::string CopyChars(std::string_view s, std::int64_t index, std::int64_t count) {
  if (index < 1) index = 1;
  if (count <= 0) return {};
  std::size_t b = CharOffset(s, index - 1);
  // The count is measured from b on, giving a byte offset within the rest: for ("ação", 2, 2), b
  // is 1 and e is 5, which gives "çã".
  std::size_t e = b + CharOffset(s.substr(b), count);
  return std::string(s.substr(b, e - b));
}

std::string LeftStr(std::string_view s, std::int64_t count) { return CopyChars(s, 1, count); }

std::string RightStr(std::string_view s, std::int64_t count) {
  auto len = static_cast<std::int64_t>(Utf8Length(s));
  // Past this test the start is at least 2: the last 2 of 4 characters start at 4 - 2 + 1 = 3. A
  // count of zero or less becomes an empty text in CopyChars.
  if (count >= len) return std::string(s);
  return CopyChars(s, len - count + 1, count);
}

std::string MidStr(std::string_view s, std::int64_t index, std::int64_t count) { return CopyChars(s, index, count); }

std::size_t Utf8Length(std::string_view s) {
  // An ASCII byte is one character: only the others are decoded.
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    if (static_cast<unsigned char>(s[i]) < 0x80) ++i;
    else Next(s, i);
  }
  return n;
}

std::string DupeString(std::string_view s, std::int64_t count) {
  std::string out;
  for (std::int64_t k = 0; k < count; ++k) out += s;
  return out;
}

std::string StringOfChar(char c, std::int64_t count) {
  // The sign is tested before the cast, which would turn a negative count into an enormous size.
  return count > 0 ? std::string(static_cast<std::size_t>(count), c) : std::string();
}

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

std::string AnsiQuotedStr(std::string_view s, char quote) {
  std::string out(1, quote);
  for (char c : s) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
  if (s.empty() || s[0] != quote) return std::string(s);
  std::string out;
  std::size_t i = 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      // A doubled quote stands for one; a single quote ends the text, and whatever follows is
      // dropped: 'a''b'c gives a'b. Without a closing quote the text runs to the end.
      if (i + 1 < s.size() && s[i + 1] == quote) {
        out += quote;
        i += 2;
        continue;
      }
      return out;
    }
    out += s[i++];
  }
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  // Names and keys are nearly always plain ASCII: those bytes are compared in place, and only
  // from the first other byte on are code points decoded.
  std::size_t i = 0;
  for (; i < a.size() && i < b.size(); ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    // Everything before i already matched and was ASCII, so both texts are at a character boundary
    // and only the rest needs comparing.
    if ((ca | cb) & 0x80) return CompareText(a.substr(i), b.substr(i)) == 0;
    auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    if (ca != cb && up(ca) != up(cb)) return false;
  }
  // One text is used up with no difference found, so only equal lengths mean equality: "ab" is not
  // "ABC".
  return a.size() == b.size();
}

int CompareText(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  // Plain ASCII compares byte by byte; from the first other byte on, by characters.
  for (const std::size_t n = std::min(a.size(), b.size()); i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x | y) >= 0x80) break;
    if (x == y) continue;
    const unsigned char ux = x >= 'a' && x <= 'z' ? x - 32 : x, uy = y >= 'a' && y <= 'z' ? y - 32 : y;
    // The order is that of the capitals' codes, so '_' (0x5F) sorts after 'a', compared as 'A'
    // (0x41).
    if (ux != uy) return ux < uy ? -1 : 1;
  }
  // Only one-byte characters were passed, so one offset serves both texts. From here they advance
  // separately, as characters may differ in length.
  j = i;
  while (i < a.size() && j < b.size()) {
    char32_t ca = ToUpperCp(Next(a, i)), cb = ToUpperCp(Next(b, j));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // With no difference so far, the text with characters left is the greater one.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int CompareStr(std::string_view a, std::string_view b) {
  // Only the sign of compare is defined, so it is reduced to -1, 0 or 1. Bytes compare as
  // unsigned, which puts accented letters after ASCII.
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  // Cuts s to as many characters as the prefix has, not bytes. If s is shorter, all of it is taken
  // and the comparison fails.
  return SameText(s.substr(0, CharOffset(s, static_cast<std::int64_t>(Utf8Length(prefix)))), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
  // The number of characters to skip: for "ação" and "ÃO" it is 4 - 2 = 2, which CharOffset turns
  // into byte 3, leaving "ão". The counts are signed so that a longer suffix gives a negative
  // number.
  auto n = static_cast<std::int64_t>(Utf8Length(s)) - static_cast<std::int64_t>(Utf8Length(suffix));
  if (n < 0) return false;
  return SameText(s.substr(CharOffset(s, n)), suffix);
}

bool ContainsText(std::string_view s, std::string_view sub) {
  return sub.empty() || FindFolded(s, sub) != std::string::npos;
}

bool StartsStr(std::string_view prefix, std::string_view s) { return s.substr(0, prefix.size()) == prefix; }

bool EndsStr(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool ContainsStr(std::string_view s, std::string_view sub) { return s.find(sub) != std::string_view::npos; }

std::vector<std::string> SplitString(std::string_view s, std::string_view delimiters) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Delimiters are compared byte by byte, so they should be ASCII: a multi-byte one would split
    // at each of its bytes.
    if (delimiters.find(s[i]) != std::string_view::npos) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  // Adds the piece after the last delimiter even if it is empty: "a,,b," split at "," gives "a",
  // "", "b" and "".
  out.emplace_back(s.substr(start));
  return out;
}

std::string IfThen(bool cond, std::string_view a, std::string_view b) { return std::string(cond ? a : b); }

std::string PadLeft(std::string_view s, std::size_t width, char fill) {
  std::size_t n = Utf8Length(s);
  // The width is compared first because width - n is unsigned and would wrap. With n in
  // characters, "ção" padded to 5 gets two fills although it has 5 bytes already.
  return n >= width ? std::string(s) : std::string(width - n, fill) + std::string(s);
}

std::string PadRight(std::string_view s, std::size_t width, char fill) {
  std::size_t n = Utf8Length(s);
  return n >= width ? std::string(s) : std::string(s) + std::string(width - n, fill);
}

std::string OnlyDigits(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

bool IsDigits(std::string_view s) {
  // all_of is true for an empty range, hence the separate test for empty.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ReverseString(std::string_view s) {
  std::vector<std::string_view> chars;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t j = i;
    Next(s, j);
    // Keeps each character as one slice, so reversing the slices leaves the bytes inside them in
    // order; reversing bytes would break multi-byte characters.
    chars.push_back(s.substr(i, j - i));
    i = j;
  }
  std::string out;
  out.reserve(s.size());
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
  return out;
}

std::string Transliterate(std::string_view s) {
  // Plain forms of U+00C0..U+00FF, '\0' where the character is kept as it is.
  static constexpr const char* kLatin1[64] = {
      "A", "A", "A", "A", "A", "A", "AE", "C",     "E", "E", "E", "E", "I", "I", "I",  "I",
      "D", "N", "O", "O", "O", "O", "O",  nullptr, "O", "U", "U", "U", "U", "Y", "TH", "ss",
      "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",
      "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    char32_t c = Next(s, i);
    const char* plain = nullptr;
    // The table is indexed from U+00C0: "ç" is 0xE7 - 0xC0 = 39, which holds "c".
    if (c >= 0xC0 && c <= 0xFF) plain = kLatin1[c - 0xC0];
    else if (c == 0xAA) plain = "a";
    else if (c == 0xBA) plain = "o";
    else if (c == 0x152) plain = "OE";
    else if (c == 0x153) plain = "oe";
    else if (c == 0x160) plain = "S";
    else if (c == 0x161) plain = "s";
    else if (c == 0x17D) plain = "Z";
    else if (c == 0x17E) plain = "z";
    else if (c == 0x178) plain = "Y";
    // Without a plain form the original bytes are copied rather than the character encoded again,
    // so malformed input that has none stays unchanged.
    if (plain) out += plain;
    else out += s.substr(at, i - at);
  }
  return out;
}

}  // namespace rtl
