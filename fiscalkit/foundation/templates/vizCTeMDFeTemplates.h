#pragma once
// The built-in template tables of the CT-e and MDF-e components: XML bodies and SOAP envelopes
// keyed as the template files they replace. CT-e keys are "version\state\file" (state folder in
// lower case, "epec" for the contingency templates) or "version\file"; MDF-e keys are bare file
// names. A template is a format pattern whose "%s" the caller fills in order.
#include <string>
#include <utility>
#include <vector>

namespace vizCTeMDFeTemplates {

// The CT-e template of that key (compared in lower case, nothing else normalised: forward
// slashes or blanks find nothing), or an empty text when no entry has that name.
std::string ObterTemplateCTe(const std::string& aChave);
// The whole CT-e table (name, text) in stored order, 2,568 entries.
const std::vector<std::pair<std::string, std::string>>& TabelaTemplatesCTe();

// The MDF-e template of that name (compared in lower case), or an empty text when absent.
std::string ObterTemplateMDFe(const std::string& aChave);
// The whole MDF-e table (name, text) in stored order, 31 entries.
const std::vector<std::pair<std::string, std::string>>& TabelaTemplatesMDFe();

}  // namespace vizCTeMDFeTemplates
