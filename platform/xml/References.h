#pragma once
// Character and entity references of XML text: one reader for every unescaping routine.
#include <optional>
#include <string>
#include <string_view>

namespace xml {

// True for a character XML 1.0 allows: tab, line feed, carriage return, U+0020-U+D7FF,
// U+E000-U+FFFD, U+10000-U+10FFFF (no surrogates, no other control characters).
bool IsXmlChar(char32_t cp);

// The character a reference names, given the text between '&' and ';': "amp", "lt", "gt",
// "quot", "apos", "#233", "#xE9". Nothing for another name, a malformed number, or a code point
// XML does not allow (surrogates, U+0000 and the other control characters, past U+10FFFF).
std::optional<char32_t> ResolveReference(std::string_view name);

// What to do with a '&' that does not start a valid reference.
enum class TBadReference {
  Keep,  // the text stays as it is (texts of the fiscal kit that may hold a loose '&')
  Error  // EXmlError naming the reference and its byte position
};

// The text with its references replaced by the UTF-8 of their characters.
std::string UnescapeText(std::string_view text, TBadReference bad = TBadReference::Error);

}  // namespace xml
