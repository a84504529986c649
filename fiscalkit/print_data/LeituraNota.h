#pragma once
// The readers of a note's XML that the DANFE and DANFCE data share: a tag's text, a group, an
// amount as printed, and the parties of the "Dados" row (emitter, recipient, delivery place) filled
// from (print field, XML tag) rows, the rows both families print plus each family's own.
#include <initializer_list>
#include <string>
#include <vector>

#include "fiscalkit/print_data/TabelasImpressao.h"

namespace vizPrintData::leitura {

// The text between the first "<tag>" and the first "</tag>" (empty when absent).
std::string ValorTag(const std::string& aTag, const std::string& aXml);
// The same with the entities replaced by their characters.
std::string Tag(const std::string& aTag, const std::string& aXml);
// The group as "<tag>content</tag>".
std::string Grupo(const std::string& aTag, const std::string& aXml);
// The amount of the tag as printed (FormatarValor).
std::string Valor(const std::string& aTag, const std::string& aXml, int aDecimais = 2);

// A field of the print and the tag of the party's group it is read from.
struct CampoTag {
  const char* campo;
  const char* tag;
};

// A party of the "Dados" row as both families print it.
struct ParteImpressao {
  const char* grupo;           // the note's group ("emit", "dest", "entrega")
  const char* campoDocumento;  // the field of the party's document
  const char* campoEndereco;   // the field of "street, number" (nullptr: none)
  std::vector<CampoTag> linhas;
};
extern const ParteImpressao kEmitente, kDestinatario, kEntrega;

// The party's fields of the current "Dados" row from its group in the note: the document from the first
// of aDocumentos that is filled (each family looks for them in its own order), the address, the
// shared rows, then the family's own rows.
void PreencherParte(TabelasImpressao& aTabelas, const std::string& aNota, const ParteImpressao& aParte,
                    std::initializer_list<const char*> aDocumentos, std::initializer_list<CampoTag> aExtras = {});

}  // namespace vizPrintData::leitura
