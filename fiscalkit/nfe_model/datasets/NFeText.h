#pragma once
// Small text routines the NF-e model needs on its hot paths (case-insensitive keys, splitting,
// UTF-8 lengths); escaping and zero fill are the kit's own, named here for the model's units.
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"

namespace vizNFeModel {

// ASCII upper case, as the group and field look-ups compare names.
std::string Upper(std::string_view s);
// The text with blanks (space, tab, CR, LF) removed at both ends.
std::string TrimText(std::string_view s);
// The same without a copy: a view of the text inside the blanks.
std::string_view TrimView(std::string_view s);
// The text with every tab character removed.
std::string RemoveTabs(std::string_view s);
// NF-e escaping of a value (the kit's NF-e form: quotes always, "<" and ">" only outside CDATA,
// ampersands, then the repairs of entities that were escaped twice).
using vizNFeUtils::EscapeXml;
// The text appended with its five special characters (& < > " ') as entities.
void AppendEscapedText(std::string& aOut, std::string_view aText);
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
// Reads a whole file; false when it cannot be opened.
bool ReadFileText(const std::string& aPath, std::string& aOut);
// True when a regular file of that name exists.
bool FileExistsText(const std::string& aPath);

}  // namespace vizNFeModel
