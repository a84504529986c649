#pragma once
// What the invoice item editors share: their data-aware controls on the header's item source, the
// record state and numbers of the item row, the look-up dialog and the F3 rule of look-up edits.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "forms/C_PesquisaGlobal5.h"
#include "invoices/CalculoItemSaida.h"
#include "platform/db/Query.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"

namespace EditorItem {

// True while the row is being edited or inserted.
bool EmEdicao(const data::TDataSet& q);
// The field's number, 0 when it is empty or the row has no such field.
double Numero(data::TDataSet& q, const char* campo);

// Writes a number only when it changes (an empty value counts as 0), so that opening an item leaves
// nothing to save; puts the row in edit when it writes.
void Define(data::TDataSet& q, const char* campo, double valor);
// Enables or disables a control, with the colour that shows it.
void Habilita(ui::TControl* c, bool habilitado);

// A labelled data edit (no label for an empty caption) and a data text on the item source.
ui::TDBEdit* Campo(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                   const std::string& campo, const std::string& rotulo);
ui::TDBText* Texto(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                   const std::string& campo);
// A data radio group on the item source: the captions and the values they store.
ui::TDBRadioGroup* Grupo(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                         const std::string& campo, const std::string& rotulo, std::vector<std::string> itens,
                         std::vector<std::string> valores);
// The pricing-mode group of the ICMS and ICMS-ST tabs: "Base ICMS calculada com Pauta" (or the given
// caption), Sim = 1, Não = 3.
ui::TDBRadioGroup* GrupoModalidade(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds,
                                   const std::string& nome, const std::string& campo,
                                   const std::string& rotulo = "Base ICMS calculada com Pauta");
// A tab of the page control.
ui::TTabSheet* Aba(ui::TComponent* owner, ui::TPageControl* pc, const std::string& nome, const std::string& titulo);

// The five tax tabs of an item editor, in this order: "ICMS", "ICMS ST", "IPI", "PIS/COFINS", "DIFAL".
struct AbasImpostos {
  ui::TTabSheet *ICMS, *ICMSST, *IPI, *PISCOFINS, *DIFAL;
};
AbasImpostos CriaAbasImpostos(ui::TComponent* owner, ui::TPageControl* pc);

// The shared look-up dialog (with the statement's own parameters bound to `valores`); Null when
// cancelled.
rtl::Variant Pesquisa(const std::string& sql, int resultado, int padrao, C_PesquisaGlobal5::pgStyle estilo,
                      const C_PesquisaGlobal5::TF_PesquisaGlobal5::TValores& valores = {});

// An edit whose value, when it leaves the edit changed from the one remembered on entry (0 for a
// negative or empty value), runs `calcula`; the value is remembered again afterwards.
void LigaValorAlterado(ui::TDBEdit* edit, std::function<data::TDataSet*()> item, const char* campo, double& antigo,
                       std::function<void()> calcula);

// F3 in each edit clicks its look-up button.
void LigaF3(std::initializer_list<std::pair<ui::TDBEdit*, ui::TSpeedButton*>> pares);

// The ICMS value of the row from its base, rate and deferral (unrounded).
void RecalculaValorIcms(data::TDataSet& q);

// The fields of the DIFAL tab on the item source, with its "Calcular" button; returns the base edit.
ui::TDBEdit* CriaCamposDifal(ui::TComponent* owner, ui::TTabSheet* aba, data::TDataSource* ds,
                             ui::TSpeedButton*& calcular);

// The fields of the PIS/COFINS tab on the item source (the values shown only).
struct CamposPisCofins {
  ui::TDBEdit *Situacao, *BasePis, *AliquotaPis, *ValorPis, *BaseCofins, *AliquotaCofins, *ValorCofins,
      *NaturezaReceita;
  ui::TSpeedButton* BotaoSituacao;
};
CamposPisCofins CriaCamposPisCofins(ui::TComponent* owner, ui::TTabSheet* aba, data::TDataSource* ds);

// What the ICMS situation says of the item: taxation type, deferral flag, reduction type and
// substitution flag (0 for an unknown situation).
struct TSituacaoIcms {
  int Tipo = 0, Diferimento = 0, Reducao = 0, Substituicao = 0;
};
TSituacaoIcms SituacaoIcms(const std::string& cst);
// The ICMS ST edits by the situation: without substitution `edicoes` and the reduction edit are closed
// and the ST base, rate, reduction and value (and `extra`, when given) are 0; with it an empty ST
// pricing mode takes the ICMS's, `edicoes` open for a taxed situation and the reduction edit where
// it also reduces; the reduction is 0 where its edit is closed, rate and value (and `extra`) where
// the situation is not taxed.
void AplicaSituacaoSt(data::TDataSet& q, const TSituacaoIcms& sit, std::initializer_list<ui::TControl*> edicoes,
                      ui::TControl* reducao, const char* colunaReducao, ui::TControl* extra = nullptr,
                      const char* colunaExtra = nullptr);
// The deferral edit follows the situation: without deferral the item's deferral is 0; with it an
// empty deferral takes the ICMS group's.
void HabilitaDiferimento(data::TDataSet& q, ui::TDBEdit* edit, int diferimento, double diferidoGrupo);
// The PIS and COFINS rates are open only for a taxed PIS situation (types 1 and 3); otherwise they
// and their values are 0.
void HabilitaPisCofins(data::TDataSet& q, const std::string& situacaoPis, ui::TDBEdit* aliquotaPis,
                       ui::TDBEdit* aliquotaCofins);

// The revenue nature typed for the item's PIS situation: a known code takes its id and description;
// an unknown or empty code clears the three fields.
void SaiNaturezaReceita(data::TDataSet& q);

// The revenue-nature look-up (button and F3 in the edit): the revenue natures of the item's PIS
// situation, searched by word; the chosen code goes to the item and is taken as on leaving the edit.
void LigaNaturezaReceita(ui::TDBEdit* edit, ui::TSpeedButton* botao, std::function<data::TDataSet*()> item);

// The revenue-nature edit (and its button, when there is one) open only where the PIS situation
// requires a revenue nature; elsewhere the item's revenue nature is cleared.
void HabilitaNaturezaReceita(data::TDataSet& q, bool exigida, ui::TDBEdit* edit, ui::TSpeedButton* botao);

// After a change to a situation that is not monophasic: the ICMS base back to `base`, the
// monophasic quantities, rates and values 0 and the ad-rem reduction reason 9.
void ZeraMonofasico(data::TDataSet& q, double base);
// The two groups of the monophasic panel: the ICMS under retention and the ICMS retained earlier.
struct GruposMonofasicos {
  ui::TGroupBox *Retencao, *Retido;
};
GruposMonofasicos CriaGruposMonofasicos(ui::TComponent* owner, ui::TWinControl* painel);
// The four ICMS captions follow the situation (monophasic or not).
void LegendasIcms(bool monofasica, ui::TLabel* aliquota, ui::TLabel* percentual, ui::TLabel* base, ui::TLabel* valor);

// The recipient flags the DIFAL needs (indicator, non-taxpayer, final consumer), for the customer or
// the supplier of the invoice that `nota` gives when the query opens.
void PreparaEntidade(db::TQuery& entidade, std::function<data::TDataSet&()> nota);

// PIS and COFINS: a base left recomputes the value when base and rate are above 0; a rate left always;
// then `depois`, when given, runs.
void LigaPisCofins(std::function<data::TDataSet*()> item, ui::TDBEdit* basePis, ui::TDBEdit* aliquotaPis,
                   ui::TDBEdit* baseCofins, ui::TDBEdit* aliquotaCofins, std::function<void()> depois = nullptr);

// The monophasic fuel ICMS of the item row in edit (the ICMS situation `cst`), in the product's
// taxable unit by the editor's rule; a typed base is kept where the editor allows it.
void CalculaMonofasico(data::TDataSet& q, const std::string& cst, CalculoItemSaida::TEditorItem editor,
                       bool baseManual);
// The same for the product given (with its ANP code) and the editor's rounding.
void CalculaMonofasico(data::TDataSet& q, const std::string& cst, CalculoItemSaida::TEditorItem editor,
                       bool baseManual, double sequencialProduto, double codigoProdutoAnp,
                       CalculoItemSaida::TArredonda arredonda);

// "Calcular" of the DIFAL tab: asks before replacing values already computed, then computes the
// DIFAL of the row with the recipient of `entidade`.
void CalculaDifal(data::TDataSet& q, db::TQuery& entidade);

}  // namespace EditorItem
