#pragma once
// Small text routines the NF-e model needs on its hot paths (case-insensitive keys, splitting,
// UTF-8 lengths); escaping and zero fill are the kit's own, named here for the model's units.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"

namespace vizNFeModel {

// ASCII upper case, as the group and field look-ups compare names.
std::string Upper(std::string_view s);
// The text with blanks (space, tab, CR, LF) removed at both ends.
std::string TrimText(std::string_view s);
// The same without a copy: a view of the text inside the blanks.
inline std::string_view TrimView(std::string_view s);
// The text with every tab character removed.
std::string RemoveTabs(std::string_view s);
// NF-e escaping of a value (the kit's NF-e form: quotes always, "<" and ">" only outside CDATA,
// ampersands, then the repairs of entities that were escaped twice).
using vizNFeUtils::EscapeXml;
// The text appended with its five special characters (& < > " ') as entities.
void AppendEscapedText(std::string& aOut, std::string_view aText);
// The pieces appended in one write (the text's room grows once, by doubling as append does).
inline std::string_view TrimView(std::string_view s) {
  // Blanks are below '!': most texts start and end with something else and are answered at once.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t b = 0, e = s.size();
  if (e == 0 || (static_cast<unsigned char>(s[0]) > ' ' && static_cast<unsigned char>(s[e - 1]) > ' ')) return s;
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

inline void AppendPieces(std::string& aOut, std::initializer_list<std::string_view> aPieces);
// True when the text already holds one of the five named entities (any letter case).
using vizNFeUtils::PossuiCaracteresEscapados;
// The text left-filled with "0" to aLength characters (a longer text is kept whole).
using vizPaths::Czro;
// The pieces of aText between the separators.
std::vector<std::string> SplitAt(std::string_view aText, char aSep);
// The number of characters (UTF-8 code points) of the text.
std::size_t CharCount(std::string_view s);
// The first aCount characters (UTF-8 code points) of the text.
std::string FirstChars(std::string_view s, std::size_t aCount);
// The lines of a text split at CR, LF and CRLF (a final line break adds no empty line).
std::vector<std::string> SplitLines(const std::string& aText);
// The same lines as views into the text (valid while the text lives unchanged).
std::vector<std::string_view> SplitLineViews(std::string_view aText);
// The same lines read one after another, with nothing kept but the place in the text (the views
// valid while the text lives unchanged). The TX2 line loop also takes from the pass that finds
// where a line ends the place of its first '=' and whether the line is printable ASCII and tabs
// only: sixteen bytes at a time, the last few of the text copied out so that nothing past its end
// is read.
class TLineReader {
 public:
  explicit TLineReader(std::string_view aText) : at_(aText.data()), end_(aText.data() + aText.size()) {}
  // The next line into aLine; false once the text is over.
  bool Next(std::string_view& aLine) {
    std::size_t equals;
    bool plain;
    return Next(aLine, equals, plain);
  }
  // The same, with the place of the line's first '=' (npos: none) and whether it is plain. Inlined
  // into the loops that read the lines, which then make its constants once.
  [[gnu::always_inline]] bool Next(std::string_view& aLine, std::size_t& aEquals, bool& aPlain) {
    if (at_ >= end_) return false;
    const char* stop = end_;
    const char* equals = nullptr;
    bool plain = true;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), eq = _mm_set1_epi8('='),
                  tab = _mm_set1_epi8('\t'), one = _mm_set1_epi8(1), bound = _mm_set1_epi8(0x21);
    for (const char* p = at_; p < end_; p += 16) {
      __m128i v;
      unsigned inside = 0xFFFFu;  // the bytes of the text among the sixteen
      if (end_ - p >= 16) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      } else {
        alignas(16) char tail[16] = {};
        std::memcpy(tail, p, static_cast<std::size_t>(end_ - p));
        v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
        inside = (1u << (end_ - p)) - 1;
      }
      const auto mask = [inside](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)) & inside; };
      const unsigned ends = mask(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
      // The bytes of this line among them: those before its end.
      const unsigned line = ends ? (ends & (0u - ends)) - 1 : inside;
      // Below 0x20 but the tab, or from 0x7F on: one added, those are the bytes below 0x21 as signed
      // numbers (0x7F to 0xFE turn negative, 0xFF turns 0).
      const unsigned odd =
          mask(_mm_andnot_si128(_mm_cmpeq_epi8(v, tab), _mm_cmplt_epi8(_mm_add_epi8(v, one), bound)));
      if (odd & line) plain = false;
      if (!equals) {
        if (const unsigned eqs = mask(_mm_cmpeq_epi8(v, eq)) & line) equals = p + __builtin_ctz(eqs);
      }
      if (ends) {
        stop = p + __builtin_ctz(ends);
        break;
      }
    }
#else
    for (const char* p = at_; p < end_; ++p) {
      const auto b = static_cast<unsigned char>(*p);
      if (b == '\n' || b == '\r') {
        stop = p;
        break;
      }
      if (b == '=' && !equals) equals = p;
      if ((b < 0x20 && b != '\t') || b >= 0x7F) plain = false;
    }
#endif
    aLine = std::string_view(at_, static_cast<std::size_t>(stop - at_));
    aEquals = equals ? static_cast<std::size_t>(equals - at_) : std::string_view::npos;
    aPlain = plain;
    if (stop == end_) at_ = end_;
    else at_ = *stop == '\r' && stop + 1 < end_ && stop[1] == '\n' ? stop + 2 : stop + 1;
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};
// Reads a whole file; false when it cannot be opened.
bool ReadFileText(const std::string& aPath, std::string& aOut);
// True when a regular file of that name exists.
bool FileExistsText(const std::string& aPath);
// True when the text may name a file for FileExistsText (it answers false for any other text).
bool FileNameText(const std::string& aPath);

namespace textdetalhe {
// Copies a piece into room made for it: tags and values are short, so they are moved in one or two
// word loads (overlapping) instead of a call.
[[gnu::always_inline]] inline void CopyPiece(char* aTo, std::string_view aPiece) {
  const char* p = aPiece.data();
  const std::size_t n = aPiece.size();
  if (n > 16) {
    std::memcpy(aTo, p, n);
  } else if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    std::memcpy(aTo, &a, 8);
    std::memcpy(aTo + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    std::memcpy(aTo, &a, 4);
    std::memcpy(aTo + n - 4, &b, 4);
  } else if (n > 0) {
    aTo[0] = p[0];
    aTo[n / 2] = p[n / 2];
    aTo[n - 1] = p[n - 1];
  }
}
}  // namespace textdetalhe

inline void AppendPieces(std::string& aOut, std::initializer_list<std::string_view> aPieces) {
  std::size_t n = 0;
  for (const std::string_view p : aPieces) n += p.size();
  const std::size_t at = aOut.size();
  aOut.resize(at + n);
  char* d = aOut.data() + at;
  for (const std::string_view p : aPieces) {
    textdetalhe::CopyPiece(d, p);
    d += p.size();
  }
}

}  // namespace vizNFeModel
