#pragma once
// Text routines of the Delphi run-time library, UTF-8 aware where letters matter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// ASCII-only case change (UpperCase/LowerCase of Delphi).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Case change that also maps the accented Latin letters ("ação" -> "AÇÃO").
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// Strips control characters and blanks (codes 0-32) from both ends, the left or the right.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// The text without the characters of `set` at its ends (a view into `s`, no copy): for the callers
// whose blanks are fewer than Trim's (a header line's " \t\r\n", a field's spaces only).
std::string_view TrimSet(std::string_view s, std::string_view set);
std::string_view TrimLeftSet(std::string_view s, std::string_view set);
std::string_view TrimRightSet(std::string_view s, std::string_view set);
// Percent-encoding: ASCII letters, digits and the characters of `keep` stay; a space becomes '+'
// where `spaceAsPlus` (form encoding), every other byte "%XX" in capitals. The same in any locale.
std::string PercentEncode(std::string_view s, std::string_view keep, bool spaceAsPlus = false);
// The blanks of a protocol line or an XML text: space, tab, carriage return, line feed.
inline constexpr std::string_view kBrancosLinha = " \t\r\n";

// Flags of StringReplace.
enum TReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
inline TReplaceFlags operator|(TReplaceFlags a, TReplaceFlags b) {
  return static_cast<TReplaceFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// Replaces the first (or every, rfReplaceAll) occurrence, optionally ignoring letter case.
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, TReplaceFlags flags);

// 1-based byte position of `sub` in `s` from `offset` on; 0 when absent or when sub is empty.
std::size_t Pos(std::string_view sub, std::string_view s, std::size_t offset = 1);
std::size_t PosEx(std::string_view sub, std::string_view s, std::size_t offset = 1);
// Delphi's Copy: `count` bytes from 1-based `index`, clamped to the text (index < 1 counts as 1).
std::string Copy(std::string_view s, std::int64_t index, std::int64_t count);
// The same by characters (code points) rather than bytes, for texts with accents.
std::string CopyChars(std::string_view s, std::int64_t index, std::int64_t count);
// First / last `count` characters (code points), clamped.
std::string LeftStr(std::string_view s, std::int64_t count);
std::string RightStr(std::string_view s, std::int64_t count);
// Characters from 1-based `index`, `count` of them, clamped.
std::string MidStr(std::string_view s, std::int64_t index, std::int64_t count);
// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view s);
// The text repeated `count` times; empty for count <= 0.
std::string DupeString(std::string_view s, std::int64_t count);
// The character repeated `count` times; empty for count <= 0.
std::string StringOfChar(char c, std::int64_t count);
// Quoted for SQL/Delphi: 'it''s'.
std::string QuotedStr(std::string_view s);
// The text quoted with `quote`, inner quotes doubled.
std::string AnsiQuotedStr(std::string_view s, char quote);
// Removes the quotes of a text quoted with `quote` (doubled quotes become one); the text itself
// when it does not start with the quote.
std::string AnsiDequotedStr(std::string_view s, char quote);
// Case-insensitive comparison (accented letters folded too); CompareText returns <0, 0 or >0.
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
// Case-sensitive comparison, <0, 0 or >0.
int CompareStr(std::string_view a, std::string_view b);
// Case-insensitive prefix, suffix and containment tests.
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);
// Case-sensitive prefix, suffix and containment tests.
bool StartsStr(std::string_view prefix, std::string_view s);
bool EndsStr(std::string_view suffix, std::string_view s);
bool ContainsStr(std::string_view s, std::string_view sub);
// Splits at any of the delimiter characters; empty pieces kept; an empty text gives no item.
std::vector<std::string> SplitString(std::string_view s, std::string_view delimiters);
// `a` when the condition holds, else `b`.
std::string IfThen(bool cond, std::string_view a, std::string_view b = {});
// Pads to `width` characters with `fill` on the left / right (longer texts unchanged).
std::string PadLeft(std::string_view s, std::size_t width, char fill = ' ');
std::string PadRight(std::string_view s, std::size_t width, char fill = ' ');
// Only the characters 0-9 of the text.
std::string OnlyDigits(std::string_view s);
// True when the text is non-empty and made of 0-9 only.
bool IsDigits(std::string_view s);
// The text reversed by characters.
std::string ReverseString(std::string_view s);
// Folds accented Latin letters to their plain form ("Ação São" -> "Acao Sao"); other
// non-ASCII characters are kept.
std::string Transliterate(std::string_view s);

}  // namespace rtl
