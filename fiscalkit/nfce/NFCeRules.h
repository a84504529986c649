#pragma once
// The validation rules of an NFC-e (the taxpayer manual's rejections, checked on the typed
// document before it is sent): the rule bases, the controller that picks the list of the
// document's manual version, runs it in order and stops at the first failure, and the tables of
// the lists and of the rules' registrations.
//
// The lists hold every rule name of the manual; the controller refuses to run a name whose check
// is not registered ("Regra %s sem verificação registrada."), so a list never passes a document
// it did not check. ExcecoesDeRegras names rules to skip: a name found anywhere in the text is
// skipped ("GB12.1" skips GB12 too); with "only:" (any letter case) the text from its sixth
// character is the one rule that runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/nfce/TvizNFCeCustomDataSet.h"
#include "fiscalkit/nfe_model/vizNFeRules.h"

namespace vizNFCeModel {

using TVersaoManual = vizNFCeUtils::TVersaoManual;
using TvizRule = vizNFeModel::TvizRule;

// The clock the rules compare emission and contingency times with: seconds since 1970-01-01 UTC.
// Tests inject theirs; an empty function restores the system clock.
void DefinirRelogioRegrasNFCe(std::function<std::int64_t()> aRelogio);

class TvizNFCeRule;
// A rule's check: true when the document (or, for an item rule, the current item) fails.
using TVerificacaoNFCe = std::function<bool(const TvizNFCeRule&)>;

// A rule of the NFC-e: its rejection code and message, the shared look-ups and the failure.
class TvizNFCeRule : public TvizRule {
 public:
  TvizNFCeRule(const std::string& aName, const std::string& aFieldName, const std::string& aCodMensagem,
               const std::string& aMensagem, TVersaoManual aVersaoManual = vizNFCeUtils::vm50);
  // Raises EvizNFCeRuleException "DataSet não configurado para validação da NFCe." without a
  // document; then the rule's check, which raises the failure.
  void execute() override;
  const std::string& CodMensagem() const { return fCodMensagem; }
  const std::string& Mensagem() const { return fMensagem; }
  TVersaoManual VersaoManual;
  // The check of the document (item rules: of each item); true fails.
  TVerificacaoNFCe Verificacao;

  // Raises EvizNFCeRuleException "[rule]: code - message.\r\nVerifique o Campo: field", logged to
  // "nfce_exception.log" in the document's log folder.
  [[noreturn]] void Falha() const;
  // The text of the field of that name (any group, at its current record).
  const std::string& T(const std::string& aCampo) const;
  // The field's text as a number (empty: 0); a text that is not a number raises.
  long double ValorNumerico(const std::string& aCampo) const;
  // The field's text as an integer; a text that is not one raises rtl::EConvertError.
  long long Inteiro(const std::string& aCampo) const;
  // mod_B06 is "65".
  bool EhNFCe() const { return T("mod_B06") == "65"; }
  bool CampoVazio(const std::string& aCampo) const { return T(aCampo).empty(); }
  // The named group's current record holds data (as the engine's PossuiDados).
  bool GrupoInformado(const std::string& aGrupo) const;
  // The document's dataset (the NFC-e family's engine).
  TvizXMLDataSetNFCe& Documento() const;
  // Whole minutes from now to the date-time text (negative: before now), read with its offset.
  long long MinutosAposAgora(const std::string& aDataHora) const;
  // Whole hours / days from the start (midnight, in the text's offset) of the text's date to now.
  long long HorasDesdeInicioDoDia(const std::string& aDataHora) const;
  long long DiasDesdeInicioDoDia(const std::string& aDataHora) const;

 protected:
  std::string fCodMensagem, fMensagem;
};

// A rule checked at each item (group H walked from its first record); the first failing item fails.
class TvizNFCeTemplateItem : public TvizNFCeRule {
 public:
  using TvizNFCeRule::TvizNFCeRule;
  void execute() override;
};

// One registration of a rule: its name, class, field, rejection code, message per list
// (index 0: list 1 .. 3: list 4; empty: the message of the first list that has one), the lists
// that register it (bit 0: list 1 .. bit 3: list 4), whether it is checked per item, and the check.
struct TRegistroRegraNFCe {
  const char* Nome;
  const char* Classe;
  const char* Campo;
  const char* Codigo;
  const char* Mensagens[4];
  unsigned Listas;
  bool PorItem;
  TVerificacaoNFCe Verificacao;
};

// The registrations of the rules whose checks are built, in no particular order.
const std::vector<TRegistroRegraNFCe>& RegistrosRegrasNFCe();

// The names of list 1 (vm50) .. 4 (vm60), in run order.
const std::vector<std::string>& ListaRegrasNFCe(TVersaoManual aVersao);

class TvizControllerRulesNFCe {
 public:
  // The document of the active package (not owned).
  TvizNFCeCustomDataSet* NFCeDataSet = nullptr;
  std::string ExcecoesDeRegras;
  TVersaoEsquema VersaoEsquema = vizNFCeUtils::pl_009o;

  // Runs the list of the package's manual version in order; the first failing rule raises
  // EvizNFCeRuleException and ends the run. A package outside the table raises
  // EvizNFCeVersaoManualException before any rule runs.
  void AplicarRegras();
  // True when ExcecoesDeRegras skips the rule of that name.
  bool Ignorada(const std::string& aNome) const;
  // The rule objects alive (none outside a run).
  std::size_t RegrasVivas() const { return regras_.size(); }

 private:
  std::vector<std::unique_ptr<TvizNFCeRule>> regras_;
};

}  // namespace vizNFCeModel
