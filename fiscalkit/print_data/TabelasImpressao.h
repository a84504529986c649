#pragma once
// The named in-memory tables of a print's report data: text fields of a given size (long texts as
// memo fields), each table with its data source, details linked to a master by one field.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"

namespace vizPrintData {

// A field of a table: its name, its size and whether it is a memo.
struct CampoImpressao {
  std::string nome;
  int tamanho = 255;
  bool memo = false;
};

class TabelasImpressao {
 public:
  TabelasImpressao() = default;
  ~TabelasImpressao();
  TabelasImpressao(const TabelasImpressao&) = delete;
  TabelasImpressao& operator=(const TabelasImpressao&) = delete;

  void Criar(const std::string& aNome, const std::vector<CampoImpressao>& aCampos);
  // Every field of 255 characters.
  void Criar(const std::string& aNome, const std::vector<std::string>& aCampos);
  // The detail shows the rows whose field equals the master's current one; new rows take it.
  void Ligar(const std::string& aDetalhe, const std::string& aMestre, const std::string& aCampo);

  data::TClientDataSet* DataSet(const std::string& aNome) const;
  data::TDataSource* Source(const std::string& aNome) const;
  // The tables in their creation order.
  const std::vector<std::string>& Nomes() const { return FOrdem; }

  // The value is cut at the field's size on a character boundary (the report prints the field's box).
  // Tables and fields are named as the readers write them, without a text made for the look-up.
  void Set(std::string_view aTabela, std::string_view aCampo, const std::string& aValor);
  std::string Get(std::string_view aTabela, std::string_view aCampo) const;
  void Novo(std::string_view aTabela);
  void Gravar(std::string_view aTabela);
  void Esvaziar(std::string_view aTabela);

 private:
  // Names hashed as the texts they are, whatever holds them.
  struct Espalhamento {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Tabela {
    std::unique_ptr<data::TClientDataSet> ds;
    std::unique_ptr<data::TDataSource> src;
    // The fields by the names the readers write them with (the fields live as long as the table).
    // Hashed: a DANFE looks a field up for every value it writes.
    std::unordered_map<std::string, data::TField*, Espalhamento, std::equal_to<>> campos;
  };
  Tabela& Buscar(std::string_view aTabela) const;
  data::TField* Campo(std::string_view aTabela, std::string_view aCampo) const;
  // Writing an empty text to the field would leave it as it is: it holds no value in a row being
  // filled, and no handler of its own is told of a write.
  static bool SemEfeito(const data::TField& f);
  std::vector<std::string> FOrdem;
  mutable std::unordered_map<std::string, Tabela, Espalhamento, std::equal_to<>> FTabelas;  // in creation order: FOrdem
  // The table last looked up: a reader writes a row's fields one after the other. Tables are never
  // dropped, and a table of the map stays where it is when others are added.
  mutable std::pair<const std::string, Tabela>* FUltima = nullptr;
};

// One row in each of the five reference tables per NFref element of the note (whatever kind of
// reference it holds), each with the note's number; the NF-e table's "ChaveNFeSigRef" when it has one.
void PreencherReferencias(TabelasImpressao& aTabelas, const std::string& aInfNFe, const std::string& aNNF);

// Every occurrence of de replaced, letters A-Z compared without regard to case (the markers and
// tags looked for are ASCII; other bytes compare as they are).
std::string TrocarSemCaixa(const std::string& aTexto, const std::string& de, const std::string& para);
// The position of the first occurrence, compared as TrocarSemCaixa does; npos when absent.
size_t BuscarSemCaixa(const std::string& aTexto, const std::string& aPadrao, size_t aInicio = 0);

// A number written with "," as decimal separator and "." between thousands; 0 when it does not read.
double NumeroBR(const std::string& aTexto);
// The shortest decimal text of the number, with "," as decimal separator.
std::string TextoCurto(double n);

// The volume fields of the current "Dados" row from the note's "vol" rows: the last volume; with
// aImprimirVolume the only one, or for two or more "VER INF. COMP." with the quantities and the
// weights summed (the single volumes go into the additional information).
void PreencherVolumesCabecalho(TabelasImpressao& aTabelas, bool aImprimirVolume);

// The content of the first element of that name whatever attributes its start tag carries (the
// protocols the tax authority and the components write have an Id: "<infProt Id=\"ID…\">"); empty
// when absent or when the element is empty ("<tag/>").
std::string ConteudoElemento(const std::string& aTag, const std::string& aXml);

// An XML date-time ("2018-09-25T11:20:33-03:00") as printed: "25/09/2018 11:20:33"; any other text
// as it is.
std::string DataHoraImpressa(const std::string& aDataHora);

// The text cut at n bytes on a UTF-8 character boundary.
std::string CortarTexto(const std::string& aTexto, size_t n);

}  // namespace vizPrintData
