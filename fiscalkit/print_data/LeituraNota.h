#pragma once
// The readers of a note's XML that the DANFE and DANFCE data share: a tag's text, a group, an
// amount as printed, and the parties of the "Dados" row (emitter, recipient, delivery place) filled
// from (print field, XML tag) rows, the rows both families print plus each family's own.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

// The tags of one text found in one pass, for the many reads of one item: where each "<name>" and
// each "</name>" stands, in the order of the text. A read through it (Trecho) gives what ValorTag,
// Tag, Valor and Grupo give on the same text, byte for byte.
class IndiceTags {
 public:
  explicit IndiceTags(std::string aTexto);
  IndiceTags(const IndiceTags&) = delete;
  IndiceTags& operator=(const IndiceTags&) = delete;

  const std::string& Texto() const { return texto_; }
  // The first "<aTag>" (or "</aTag>") that starts at aDe or later and ends by aAte; npos when none.
  // aTag is a name that does not begin with '/' (an end tag is found by Fechamento).
  std::size_t Abertura(std::string_view aTag, std::size_t aDe, std::size_t aAte) const;
  std::size_t Fechamento(std::string_view aTag, std::size_t aDe, std::size_t aAte) const;

 private:
  struct Nome {
    std::string_view nome;
    std::int32_t abertura = -1, fechamento = -1;  // first occurrences, -1: none
    std::int32_t ultimaAbertura = -1, ultimoFechamento = -1;
  };
  struct Ocorrencia {
    std::size_t posicao;
    std::int32_t proxima;  // the next occurrence of the same name and kind, -1: none
  };
  std::int32_t Buscar(std::string_view aNome) const;
  void Registrar(std::string_view aNome, std::size_t aPosicao, bool aFechamento);
  std::size_t Primeira(std::int32_t aOcorrencia, std::size_t aDe, std::size_t aLimite) const;

  std::string texto_;
  std::vector<Nome> nomes_;
  std::vector<std::int32_t> tabela_;  // hash slots: index into nomes_, -1 when free
  std::vector<Ocorrencia> ocorrencias_;
};

// A part of an indexed text read as the text it stands for: the whole text, or a group as Grupo gives
// it ("<tag>" + its value + "</tag>").
class Trecho {
 public:
  explicit Trecho(const IndiceTags& aIndice) : indice_(&aIndice), ate_(aIndice.Texto().size()) {}
  // The whole of an index it keeps alive.
  explicit Trecho(std::shared_ptr<const IndiceTags> aIndice)
      : indice_(aIndice.get()), ate_(aIndice->Texto().size()), proprio_(std::move(aIndice)) {}

  std::string ValorTag(std::string_view aTag) const;
  Trecho Grupo(std::string_view aTag) const;
  // The text this part stands for.
  std::string Texto() const;

 private:
  Trecho(const IndiceTags& aIndice, std::size_t aDe, std::size_t aAte, std::string_view aGrupo)
      : indice_(&aIndice), de_(aDe), ate_(aAte), grupo_(aGrupo) {}
  // Where the tag's value stands in the indexed text; false when ValorTag gives nothing for want of
  // the tag (an empty value found gives true).
  bool Valor(std::string_view aTag, std::size_t& aDe, std::size_t& aAte) const;

  const IndiceTags* indice_;
  std::size_t de_ = 0, ate_ = 0;
  std::string grupo_;  // the group's tag; empty for the whole text
  std::shared_ptr<const IndiceTags> proprio_;
};

// A note's text and its tag index, made at the first read after a write: every write goes through
// Escrever, which drops the index, so no read is ever answered from another text (nor is the whole
// text compared to learn whether it is the same).
class NotaIndexada {
 public:
  const std::string& Texto() const { return texto_; }
  void Escrever(std::string aTexto) {
    texto_ = std::move(aTexto);
    indice_.reset();
  }
  // The text changed where it stands by aMudar, which answers whether it changed it.
  template <typename Mudanca>
  void Mudar(Mudanca&& aMudar) {
    if (aMudar(texto_)) indice_.reset();
  }
  Trecho Ler() const { return Trecho(Indice()); }
  std::shared_ptr<const IndiceTags> Indice() const {
    if (!indice_) indice_ = std::make_shared<const IndiceTags>(texto_);
    return indice_;
  }

 private:
  std::string texto_;
  mutable std::shared_ptr<const IndiceTags> indice_;
};

std::string ValorTag(const std::string& aTag, const Trecho& aTrecho);
std::string Tag(const std::string& aTag, const Trecho& aTrecho);
Trecho Grupo(const std::string& aTag, const Trecho& aTrecho);
std::string Valor(const std::string& aTag, const Trecho& aTrecho, int aDecimais = 2);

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
void PreencherParte(TabelasImpressao& aTabelas, const Trecho& aNota, const ParteImpressao& aParte,
                    std::initializer_list<const char*> aDocumentos, std::initializer_list<CampoTag> aExtras = {});

}  // namespace vizPrintData::leitura
