#pragma once
// Word-processor documents (OpenDocument text and Office Open XML) merged with database values:
// every "<<FIELD>>" marker of the text (the field's name in any letter case) becomes the field's
// value, also when the word processor split the marker across runs of differently formatted text.
// A marker that no field fills stays as it is; fields without a marker are left out.
#include <map>
#include <vector>
#include <string>

namespace MesclaDocumento {

// The document's bytes with the markers replaced (ODT: content.xml and styles.xml; DOCX: the body,
// headers and footers). Field names are compared in upper case. Raises when the bytes are not an
// ODT or DOCX document.
std::string MesclaCampos(const std::string& documento, const std::map<std::string, std::string>& campos);

// The text of one paragraph with its markers replaced, as the merge does it: the runs of the
// paragraph (in order) keep their boundaries; a marker's value goes where the marker begins.
void SubstituiMarcadores(std::vector<std::string>& partes, const std::map<std::string, std::string>& campos);

}  // namespace MesclaDocumento
