/*
 * Cuts the text stored by SetREC into lines and each line at its bars, then hands the positioned
 * values to OnGroupSelected, if one is set, in text order.
 */
#include "fiscalkit/nfe_model/TvizRecParser.h"

#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

void TvizRecParser::SetREC(const std::string& aValue) { rec_ = aValue; }

void TvizRecParser::Execute() {
  for (const std::string& raw : SplitLines(rec_)) {
    std::string line = TrimText(raw);
    if (line.empty()) continue;
    if (line.back() != '|') line += '|';
    // Values arrive with the XML special characters already written as entities.
    line = EscapeXml(line) + "end_of_line|";
    std::vector<std::string> parts = SplitAt(line, '|');
    std::vector<TRecElements> elements;
    const std::string group = Upper(parts[0]);
    // Positions count the identifier as 1: "b|x|y" reports x at 2 and y at 3.
    for (std::size_t a = 1; a < parts.size() && parts[a] != "end_of_line"; ++a)
      elements.push_back({group, static_cast<int>(a + 1), TrimText(parts[a])});
    if (OnGroupSelected) OnGroupSelected(elements.empty() ? std::string() : elements.back().Group, elements);
  }
}

}  // namespace vizNFeModel
