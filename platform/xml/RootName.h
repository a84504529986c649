#pragma once
// The root element's name read off the start of an XML text, for a caller that needs only to know
// what the document is and would otherwise parse the whole of it.
#include <optional>
#include <string_view>

namespace xml {

// The local name (without prefix) of the first element of the text, when what comes before it is
// only what a document may open with: a byte-order mark, then an XML declaration, then white space
// and comments. Empty (no answer) for anything else before it (a DOCTYPE, a processing
// instruction, white space before the declaration, an unclosed comment, an empty text), and for a
// start tag that is not a plain name: the caller then parses the text. Only the opening of the text
// is looked at: it answers nothing about whether the rest of it is well-formed.
std::optional<std::string_view> RootLocalName(std::string_view text);

}  // namespace xml
