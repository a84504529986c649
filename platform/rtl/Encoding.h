#pragma once
// Text encodings at the edges: UTF-8 inside, single-byte Windows/Latin encodings outside.
#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// The encodings files and wire formats use.
enum class TEncoding { UTF8, Latin1, Windows1252 };

// What to do with a character the target encoding cannot hold.
enum class TUnmappable { Error, Replace };

// UTF-8 to ISO-8859-1; an unmappable character raises EEncodingError or becomes '?'.
std::string Utf8ToLatin1(std::string_view s, TUnmappable how = TUnmappable::Error);
// ISO-8859-1 bytes to UTF-8 (every byte maps).
std::string Latin1ToUtf8(std::string_view s);
// UTF-8 to Windows-1252 (Latin-1 plus € ‘ ’ “ ” – — … in 0x80-0x9F).
std::string Utf8ToCp1252(std::string_view s, TUnmappable how = TUnmappable::Error);
// Windows-1252 bytes to UTF-8; the five unassigned bytes map to their C1 control code points.
std::string Cp1252ToUtf8(std::string_view s);
// From UTF-8 into the encoding, and back.
std::string EncodeText(std::string_view utf8, TEncoding enc, TUnmappable how = TUnmappable::Error);
std::string DecodeText(std::string_view bytes, TEncoding enc);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);
// Input of unknown origin to UTF-8: kept when it is valid UTF-8, else read as Windows-1252.
std::string AnyToUtf8(std::string_view s);

// Appends the UTF-8 bytes of one code point (four for those above U+FFFF); raises EEncodingError
// for a surrogate or a value past U+10FFFF, which are no characters.
void AppendUtf8(std::string& out, char32_t cp);
// Reads the code point starting at byte i and moves i past it; for a malformed sequence (bad
// bytes, overlong form, surrogate, past U+10FFFF) returns false and moves i one byte on.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp);
// As NextCodePoint, but a byte that does not start a well-formed sequence is read as the
// Latin-1 character of that byte (text kept in Latin-1 by older records).
char32_t NextCodePointOrByte(std::string_view s, std::size_t& i);
// The code points of UTF-8 text; a malformed byte raises EEncodingError naming it, or with
// TUnmappable::Replace becomes U+FFFD (text to be shown, never stored).
std::u32string Utf8ToCodePoints(std::string_view s, TUnmappable how = TUnmappable::Error);
// UTF-8 of code points (AppendUtf8 for each).
std::string CodePointsToUtf8(std::u32string_view s);

}  // namespace rtl
