/*
 * Converts text between UTF-8 and the single-byte encodings Latin-1 and Windows-1252. Decoding of
 * UTF-8 rests on NextCodePoint, which steps through the bytes and reports malformed ones, and
 * UTF-8 is built by AppendUtf8. FromUtf8 joins the reader to a mapping function for either
 * single-byte target, and EncodeText and DecodeText choose the conversion by TEncoding. The
 * functions share no changing state, only the constant Windows-1252 table.
 */
#include "platform/rtl/Encoding.h"

#include <cstdint>
#include <cstdio>

#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

// Code points of Windows-1252 bytes 0x80-0x9F; the five unassigned bytes keep their C1 code point,
// as Windows itself maps them.
constexpr char32_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns -1 when Windows-1252 has no byte for the code point. U+20AC is found at index 0 and
// gives 0x80, U+2122 at index 25 gives 0x99; U+0080 itself gives -1, since the euro sign holds
// that byte.
int Cp1252Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k)
    if (kCp1252High[k] == cp) return 0x80 + k;
  return -1;
}

// A malformed byte and a character that map refuses (-1) end in the same branch. With Replace, a
// broken sequence can yield several '?', because NextCodePoint moves on by one byte at a time.
template <typename Map>
std::string FromUtf8(std::string_view s, TUnmappable how, const char* name, Map map) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // NextCodePoint moves i even on failure, so the start is kept here for the byte position in
    // the message, counted from 1.
    std::size_t at = i;
    char32_t cp = 0;
    int b = NextCodePoint(s, i, cp) ? map(cp) : -1;
    if (b >= 0) {
      out += static_cast<char>(b);
    } else if (how == TUnmappable::Replace) {
      out += '?';
    } else {
      throw EEncodingError(std::string("Caractere sem correspondência em ") + name + " na posição " +
                           std::to_string(at + 1));
    }
  }
  return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // Checked before the first append, so out is unchanged when this throws.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
    throw EEncodingError(std::string("Código de caractere inválido: ") + hex);
  }
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC comes out as E2 82 AC: the top 4 bits go in the lead byte, then two groups of 6 bits
    // each.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads one code point at i; returns false (advancing one byte) for a malformed sequence.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
  // The caller must make sure that i is below s.size(); there is no check here for an empty rest.
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length. A continuation byte (0x80-0xBF) matches no pattern
  // and gets 0, so it cannot start a character.
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return false;
  }
  cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so a good character right after a cut-off sequence is still
      // read on the next call.
      ++i;
      return false;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are malformed too.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // The bytes C0 AF would decode to 0x2F, which is below the 0x80 minimum for two bytes, and are
  // refused. By now cp has been written, so callers must ignore it on false.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += len;
  return true;
}

char32_t NextCodePointOrByte(std::string_view s, std::size_t& i) {
  const std::size_t at = i;
  char32_t cp = 0;
  return NextCodePoint(s, i, cp) ? cp : static_cast<unsigned char>(s[at]);
}

std::u32string Utf8ToCodePoints(std::string_view s, TUnmappable how) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    char32_t cp = 0;
    if (NextCodePoint(s, i, cp)) out += cp;
    else if (how == TUnmappable::Replace) out += U'\uFFFD';
    else throw EEncodingError("UTF-8 inválido no byte " + std::to_string(at + 1));
  }
  return out;
}

std::string CodePointsToUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

std::string Utf8ToLatin1(std::string_view s, TUnmappable how) {
  return FromUtf8(s, how, "ISO-8859-1", [](char32_t cp) { return cp <= 0xFF ? static_cast<int>(cp) : -1; });
}

std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  // Without the cast a byte above 0x7F would be sign-extended where char is signed, and AppendUtf8
  // would reject the huge value.
  for (char c : s) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::string Utf8ToCp1252(std::string_view s, TUnmappable how) { return FromUtf8(s, how, "Windows-1252", Cp1252Byte); }

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

std::string EncodeText(std::string_view utf8, TEncoding enc, TUnmappable how) {
  switch (enc) {
    case TEncoding::Latin1: return Utf8ToLatin1(utf8, how);
    case TEncoding::Windows1252: return Utf8ToCp1252(utf8, how);
    case TEncoding::UTF8: break;
  }
  return std::string(utf8);
}

std::string DecodeText(std::string_view bytes, TEncoding enc) {
  switch (enc) {
    case TEncoding::Latin1: return Latin1ToUtf8(bytes);
    case TEncoding::Windows1252: return Cp1252ToUtf8(bytes);
    case TEncoding::UTF8: break;
  }
  return std::string(bytes);
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  char32_t cp;
  while (i < s.size())
    if (!NextCodePoint(s, i, cp)) return false;
  return true;
}

// Windows-1252 text whose high bytes happen to form UTF-8 is kept as UTF-8: C3 A9 stays one "é".
// The fallback cannot fail, since each byte maps to a valid code point.
std::string AnyToUtf8(std::string_view s) { return IsValidUtf8(s) ? std::string(s) : Cp1252ToUtf8(s); }

}  // namespace rtl
