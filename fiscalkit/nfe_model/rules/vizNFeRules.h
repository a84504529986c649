#pragma once
// The validation rules of an NF-e document: the rule bases (a document-level check, and an item
// check run at each item of group "H"), the helpers every rule shares, and the factory that
// creates a rule object by its class name.
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/nfe_model/TvizXMLDataSetNFe.h"
#include "fiscalkit/nfe_model/vizNFeChecks.h"

namespace vizGov {
class TvizGovUtils;
}

namespace vizNFeModel {

using vizNFeUtils::TVersaoManual;

// A decimal value of the document: the empty text gives 0; "12.50" and "12,50" read alike,
// whatever the process's number settings; any other text raises rtl::EConvertError.
double ValorDoTexto(const std::string& aTexto);

// The base of every rule: its code, the field it names and the document it examines.
class TvizRule {
 public:
  TvizRule(std::string aName, std::string aFieldName) : fName(std::move(aName)), fFieldName(std::move(aFieldName)) {}
  virtual ~TvizRule() = default;
  TvizRule(const TvizRule&) = delete;
  TvizRule& operator=(const TvizRule&) = delete;
  // The check: returns when the document passes, raises when it fails.
  virtual void execute() = 0;
  // The rule's code ("GA03", "GB09.1").
  const std::string& Name() const { return fName; }
  // The field the rule examines and its failure names.
  const std::string& FieldName() const { return fFieldName; }
  // Kept for callers; the controller does not consult it (exemptions go by code).
  bool Enabled = true;
  // The document (not owned).
  TvizXMLDataSetNFe* DataSet = nullptr;

 protected:
  std::string fName, fFieldName;
};

// A document-level rule of the NF-e: the dataset check, the failure report and the look-ups.
class TvizNFeRule : public TvizRule {
 public:
  // A rule of manual version vm50.
  TvizNFeRule(const std::string& aName, const std::string& aFieldName, const std::string& aCodMensagem,
              const std::string& aMensagem);
  // A rule of the given manual version.
  TvizNFeRule(const std::string& aName, const std::string& aFieldName, const std::string& aCodMensagem,
              const std::string& aMensagem, TVersaoManual aVersaoManual);
  ~TvizNFeRule() override;
  // The base check: the document must be assigned.
  void execute() override { VerificaDataSet(); }
  // True when the date of aData lies before the date of aDataLimite (times and offsets ignored).
  bool VerificaDataAnterior(const std::string& aData, const std::string& aDataLimite) const;
  const std::string& CodMensagem() const { return fCodMensagem; }
  const std::string& Mensagem() const { return fMensagem; }
  TVersaoManual VersaoManual = vizNFeUtils::vm50;
  std::string DiretorioLogErro;

 protected:
  // Raises "DataSet não configurado para validação da NFe." without a document.
  void VerificaDataSet() const;
  // Raises the rule's failure (EvizNFeRuleException) in the document's log folder.
  [[noreturn]] void GerarErroRegra() const;
  // True when the named group's current record holds data.
  bool GrupoPreenchido(const std::string& aGrupo) const;

  // The number of the group's visible records that hold data (the document keeps an empty record
  // in each item group).
  int RegistrosComDados(const std::string& aGrupo) const;
  // The text of a field at its group's current record (any group; name without regard to case).
  const std::string& T(const std::string& aCampo) const;
  // The same, empty when the document's dictionary has no field of that name.
  const std::string& TSeHouver(const std::string& aCampo) const;
  // The reader of the shared checks: T.
  checks::TLeitorCampo Campos() const {
    return [this](const std::string& aCampo) -> const std::string& { return T(aCampo); };
  }
  // The same field read as a decimal value.
  double N(const std::string& aCampo) const { return ValorDoTexto(T(aCampo)); }
  // A group by name.
  TXmlDataSetNFe* G(const std::string& aGrupo) const;
  // The field of a named group at its current record.
  const std::string& GT(const std::string& aGrupo, const std::string& aCampo) const;
  // The first name for a rule of manual vm50a, the second otherwise.
  const char* PorVersao(const char* aNovo, const char* aAntigo) const {
    return VersaoManual == vizNFeUtils::vm50a ? aNovo : aAntigo;
  }
  // Walks group "H" from its first item; fails at the first item for which aOk answers false.
  template <class F>
  void CadaItem(F aOk) const;
  // Walks a group from its first record and calls aFn at each.
  template <class F>
  void CadaRegistro(const std::string& aGrupo, F aFn) const;
  // CNPJ and CPF check digits (utility object made on first use).
  bool CNPJValido(const std::string& aCNPJ) const;
  bool CPFValido(const std::string& aCPF) const;
  // The signed minutes (fraction dropped) by which the date-time text lies after now, read with
  // its own offset.
  long MinutosAposAgora(const std::string& aDataHora) const;

  std::string fCodMensagem, fMensagem;

 private:
  mutable std::unique_ptr<vizGov::TvizGovUtils> FUtils;
};

// The base of the item-level rules: the check runs at each item, the first failing item fails.
class TvizNFeTemplateItem : public TvizNFeRule {
 public:
  using TvizNFeRule::TvizNFeRule;
  void execute() override;
  // The check of the current item: true when it passes.
  virtual bool ExpressaoDeValidacao() = 0;

 protected:
  // The product group "I" of the document, set at each check.
  TXmlDataSetNFe* fDS = nullptr;
};

template <class F>
void TvizNFeRule::CadaRegistro(const std::string& aGrupo, F aFn) const {
  TXmlDataSetNFe* g = G(aGrupo);
  for (g->First(); !g->Eof(); g->Next()) aFn();
}

template <class F>
void TvizNFeRule::CadaItem(F aOk) const {
  TXmlDataSetNFe* h = G("H");
  for (h->First(); !h->Eof(); h->Next())
    if (!aOk()) GerarErroRegra();
}

// A new rule of the class of that name ("TvizNFeGA03"); none for an unknown class.
std::unique_ptr<TvizNFeRule> CriarRegra(const std::string& aClasse, const std::string& aName,
                                        const std::string& aFieldName, const std::string& aCodMensagem,
                                        const std::string& aMensagem, TVersaoManual aVersaoManual);
// The names of every rule class, sorted.
std::vector<std::string> ClassesDeRegras();

}  // namespace vizNFeModel
