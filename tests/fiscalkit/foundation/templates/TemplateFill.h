#pragma once
// Helpers of the template tests: filling a pattern with sample values and checking it is XML.
#include <string>
#include <vector>

namespace templatetest {

// Replaces each "%s", "%S" and "%d" in order with the next value (the last one repeats); a
// template that is only "%s" receives an element so the result can be parsed.
std::string Fill(const std::string& pattern, const std::vector<std::string>& values = {"1"});
// Fills through the platform's Format routine (as the components do), with one "1" (or 1 for
// "%d") per placeholder.
std::string FormatFill(const std::string& pattern);
// Number of placeholders and whether every "%" starts one the format routine understands.
int CountPlaceholders(const std::string& pattern, bool* onlyKnown = nullptr);
// The parser's complaint, or "" when the text is well-formed XML.
std::string XmlProblem(const std::string& text);

}  // namespace templatetest
