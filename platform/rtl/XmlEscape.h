#pragma once
// XML escaping, one routine for every writer of the module: the characters each kind of text
// writes as entities are options of it, the same bytes in any locale.
#include <string>
#include <string_view>

namespace rtl {

// Which characters XML escaping writes as entities: '&' and '<' always; '>', '"' and '\'' as
// chosen; tab, line feed and carriage return as they are, as character references (the canonical
// form of an attribute) or, for an HTML page, the line feed as "<br>" and the carriage return
// dropped. The presets below are the texts the module writes.
struct XmlEscapeOptions {
  enum class Breaks : unsigned char { Keep, CharRefs, Html };
  bool gt = true;
  bool quot = true;
  bool apos = true;
  Breaks breaks = Breaks::Keep;
};
// Text and attributes of the documents: the five entities.
inline constexpr XmlEscapeOptions kXmlEscapeAll{};
// Text of a SOAP answer or request: no apostrophe entity.
inline constexpr XmlEscapeOptions kXmlEscapeNoApos{true, true, false, XmlEscapeOptions::Breaks::Keep};
// Only what XML requires in text: '&' and '<'.
inline constexpr XmlEscapeOptions kXmlEscapeMinimal{false, false, false, XmlEscapeOptions::Breaks::Keep};
// An attribute's value in canonical XML: '&', '<', '"' and the three breaks as references.
inline constexpr XmlEscapeOptions kXmlEscapeCanonicalAttr{false, true, false, XmlEscapeOptions::Breaks::CharRefs};
// The text of an HTML page: no apostrophe entity, lines broken with "<br>".
inline constexpr XmlEscapeOptions kXmlEscapeHtml{true, true, false, XmlEscapeOptions::Breaks::Html};
// Appends `s` escaped as `o` says (the runs without a special character copied whole).
void AppendXmlEscaped(std::string& out, std::string_view s, XmlEscapeOptions o = kXmlEscapeAll);
std::string XmlEscape(std::string_view s, XmlEscapeOptions o = kXmlEscapeAll);

}  // namespace rtl
