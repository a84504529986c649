#pragma once
// Small text helpers shared by the report units.
#include <string>
#include <string_view>

namespace report {

// ASCII case-insensitive equality, as Delphi compares field and component names.
bool SameText(std::string_view a, std::string_view b);
// Replaces every occurrence of `from` by `to`.
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::u32string Utf8ToU32(std::string_view s);
// Encodes code points as UTF-8.
std::string U32ToUtf8(std::u32string_view s);

}  // namespace report
