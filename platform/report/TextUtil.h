#pragma once
// Small text helpers shared by the report units.
#include <string>
#include <string_view>

namespace report {

// ASCII case-insensitive equality, as Delphi compares field and component names.
bool SameText(std::string_view a, std::string_view b);
// Replaces every occurrence of `from` by `to`.
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);

}  // namespace report
