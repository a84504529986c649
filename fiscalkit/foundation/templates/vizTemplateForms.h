#pragma once
// Pieces shared by the built-in message templates of every document family: the namespaces of
// the published standards and layouts, element helpers and the XML-DSig signature skeleton.
// A template is a format pattern: each "%s" is filled by the caller, in order.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/StrUtils.h"

namespace vizTemplateForms {

// SOAP 1.2 and SOAP 1.1 envelope namespaces.
extern const std::string kNsSoap12;
extern const std::string kNsSoap11;
// XML Schema instance and XML Schema namespaces (prefixes xsi and xsd).
extern const std::string kNsXsi;
extern const std::string kNsXsd;
// XML-DSig namespace.
extern const std::string kNsDsig;
// Namespaces of the published NF-e, CT-e and MDF-e layouts.
extern const std::string kNsNFe;
extern const std::string kNsCTe;
extern const std::string kNsMDFe;

// One placeholder, filled by the caller.
inline constexpr std::string_view kPh = "%s";

// The XML declaration `<?xml version="1.0" encoding="..."?>`; without encoding when empty.
std::string Decl(std::string_view encoding);
// `<tag>content</tag>`.
std::string El(std::string_view tag, std::string_view content);
// `<tag>%s</tag>`: an element holding one placeholder.
std::string Ph(std::string_view tag);
// The same element `<tag>%s</tag>` repeated for each tag, in order.
std::string Phs(std::initializer_list<std::string_view> tags);
// The namespace of the service S of a family: the family namespace, "/wsdl/" and S.
std::string ServiceNs(std::string_view familyNs, std::string_view service);
// ` xmlns:xsi="..." xmlns:xsd="..." xmlns:soap12="..."` (leading blank), as the SOAP 1.2 envelopes declare them.
std::string XsiXsdSoap12();
// The XML-DSig Signature skeleton (Canonical XML 1.0, RSA-SHA1, enveloped-signature, SHA-1)
// whose only placeholder is the reference URI.
std::string SignatureSkeleton();
// Joins lines with CR LF, each indented by two blanks per level (no break after the last).
std::string Indented(const std::vector<std::pair<int, std::string>>& lines);

// One named template of a family's catalogue; the text depends on the family's context.
template <typename Ctx>
struct TCatalogueEntry {
  const char* name;
  std::string (*get)(const Ctx&);
};

// The text of the first entry named aNome (compared in lower case, in catalogue order); empty when
// no entry has that name.
template <typename Ctx>
std::string LookUpTemplate(const std::vector<TCatalogueEntry<Ctx>>& aCatalogue, const std::string& aNome,
                           const Ctx& aCtx) {
  const std::string nome = rtl::LowerCase(aNome);
  for (const auto& e : aCatalogue)
    if (nome == e.name) return e.get(aCtx);
  return {};
}

// The names of a catalogue, in its order.
template <typename Ctx>
std::vector<std::string> TemplateNames(const std::vector<TCatalogueEntry<Ctx>>& aCatalogue) {
  std::vector<std::string> v;
  for (const auto& e : aCatalogue) v.emplace_back(e.name);
  return v;
}

}  // namespace vizTemplateForms
