#pragma once
// The rule controller: registers the rule set of one kind (the kit's technical rules, or the tax
// authority's rejection rules of the document's manual version), applies it to one document in
// registration order, skips the exempted codes and stops at the first failing rule.
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/nfe_model/vizNFeRules.h"

namespace vizNFeModel {

// The kinds of rule set.
enum TTipoRegraKind { rkViz, rkSefaz };

// One registration of a set: code, rejection code, field, message, class and manual version.
struct TvizRegistroRegra {
  std::string Codigo, CodMensagem, Campo, Mensagem, Classe;
  TVersaoManual VersaoManual;
};

// The registrations of a set, in order: rkViz gives the technical set; rkSefaz the set of the
// schema package's manual version (none for vm30 and vm60); raises EvizNFeVersaoManualException
// for a package outside the enumeration.
std::vector<TvizRegistroRegra> RegrasDoConjunto(TTipoRegraKind aTipo, vizNFeUtils::TVersaoEsquema aVersaoEsquema);

// The failure text of a rule: the text its code carries, else "Rejeição: " and the manual's
// description of its rejection code (empty when there is none).
std::string MensagemDaRegra(const std::string& aCodigo, const std::string& aCodMensagem, TVersaoManual aVersao);

class TvizControllerRulesNFe {
 public:
  TvizControllerRulesNFe() = default;
  // The document the rules read (not owned).
  void SetNFeDataSet(TvizXMLDataSetNFe* aDataSet) { fNFeDataSets = aDataSet; }
  // The exempted rule codes in any form that contains them: a rule is skipped when its code occurs
  // anywhere in the text (case-sensitive).
  void SetExcecoesDeRegras(const std::string& aExcecoes) { fExcecoesDeRegras = aExcecoes; }
  // The document's schema package.
  void SetVersaoEsquema(vizNFeUtils::TVersaoEsquema aVersao) { fVersaoEsquema = aVersao; }
  // Registers the set of that kind and applies it; the first failing rule's exception reaches
  // the caller after the rules were freed.
  void AplicarRegras(TTipoRegraKind aTipoRegra);
  // True when the code is exempted by the text.
  static bool Exceptuada(const std::string& aCodigo, const std::string& aExcecoes);

 private:
  std::vector<std::unique_ptr<TvizNFeRule>> fListRules;
  TvizXMLDataSetNFe* fNFeDataSets = nullptr;
  std::string fExcecoesDeRegras;
  vizNFeUtils::TVersaoEsquema fVersaoEsquema = vizNFeUtils::pl_009o;
};

}  // namespace vizNFeModel
