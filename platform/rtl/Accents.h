#pragma once
// Accent folding of a chosen set of letters: the writers that fold only the letters of their
// layout keep every other character as it is, the plain form of each listed one being
// Transliterate's.
#include <string>
#include <string_view>

namespace rtl {

// The text with each character of `letters` (UTF-8) in its plain form ("ç" -> "c", "º" -> "o");
// the other characters, and bytes that are no UTF-8, as they are.
std::string TransliterateListed(std::string_view s, std::string_view letters);

// The accented letters of Portuguese a document's values fold (the NF-e datasets' values).
inline constexpr std::string_view kLetrasAcentuadas =
    "áàâãäéèêëíìîïóòôõöúùûüçñÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ";
// The same with the ordinal indicators (the CT-e texts).
inline constexpr std::string_view kLetrasAcentuadasOrdinais =
    "áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇºª";

}  // namespace rtl
