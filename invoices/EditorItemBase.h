#pragma once
// TF_EditorItemBase: what the invoice item editors share as a form: their name and caption, the
// CFOP edit with its check and its look-up, the DIEF look-up of the ICMS ST tab, the values of the
// IPI tab, the DIFAL tab shown by the CFOP, and the exits of the ICMS and PIS situations. What
// differs by item kind is read from its TPoliticaItem.
#include <functional>
#include <string>

#include "forms/C_DetailGrid5.h"
#include "forms/C_PesquisaGlobal5.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"

namespace U_NotasFiscaisDetalhe {
class TF_NotasFiscaisDetalhe;
}

namespace EditorItem {

// What an ICMS situation the table lacks does when its edit is left.
enum class TSituacaoIcmsDesconhecida {
  Segue,   // the empty description is written, in edit or not, and nothing is said
  Avisa,   // in edit: the error is shown and the focus goes back to the situation; the change goes on
  Recusa,  // in edit: the error is shown, the focus goes back to the situation and the exit stops
};

// The item kinds, each with its editor.
enum class TTipoItem { Avulsa, Faturamento, Devolucao, Gado };

// The differences of one item kind in what the base does.
struct TPoliticaItem {
  const char* Nome;    // the form's name
  const char* Titulo;  // its caption
  // The CFOP: the tag of its look-up and check, its column, the column its name goes to, the
  // default column of its look-up, and whether it writes its operation and kind to the item and
  // whether an unchanged CFOP is checked again on leaving the edit.
  const char* Programa;
  const char* CampoCfop;
  const char* CampoNomeCfop;
  int PadraoPesquisaCfop;
  bool CfopGravaOperacao;
  bool CfopSoQuandoMuda;
  // The DIEF look-up reads the ST value with the ST retained earlier.
  bool DiefComStRetido;
  // The ICMS situation left: what an unknown situation does.
  TSituacaoIcmsDesconhecida IcmsDesconhecida;
  // The PIS situation left: the table and key column of its description and the filter of the
  // look-up; an empty edit is passed over; an unknown situation is refused (both situations
  // cleared); the column the situation is copied to (none: nullptr).
  const char* TabelaPis;
  const char* ChavePis;
  const char* FiltroPis;
  bool PisIgnoraVazia;
  bool PisRecusaDesconhecida;
  const char* CopiaPisPara;
  // The look-ups of the ICMS and PIS situations: statement, result and default columns, style; and
  // whether the look-up remembers the situation as it was before it (instead of on entering the edit).
  const char* SqlIcms;
  int ResultadoIcms, PadraoIcms;
  C_PesquisaGlobal5::pgStyle EstiloIcms;
  const char* SqlPis;
  int ResultadoPis, PadraoPis;
  C_PesquisaGlobal5::pgStyle EstiloPis;
  bool PesquisaLembraSituacao;
};
// The policy of an item kind.
const TPoliticaItem& PoliticaItem(TTipoItem tipo);

class TF_EditorItemBase : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  TF_EditorItemBase(ui::TComponent* AOwner, U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho,
                    data::TDataSource* ds, TTipoItem tipo);
  ~TF_EditorItemBase() override;

  ui::TTabSheet *TabICMS = nullptr, *TabICMSST = nullptr, *TabIPI = nullptr, *TabPISCOFINS = nullptr,
                *TabDIFAL = nullptr;
  // PIS/COFINS: the situation (with its look-up), base, rate and value of PIS and of COFINS, and the
  // revenue nature of the sale items with its look-up.
  ui::TDBEdit *DBEdit29 = nullptr, *DBEdit31 = nullptr, *DBEdit32 = nullptr, *DBEdit33 = nullptr, *DBEdit6 = nullptr,
              *DBEdit35 = nullptr, *DBEdit36 = nullptr, *edtNaturezaReceita = nullptr;
  ui::TSpeedButton *b_situacao_pis = nullptr, *btnNaturezaReceita = nullptr;
  ui::TDBLookupComboBox* lkpcb_Dief = nullptr;
  db::TQuery qryDief{"Data_Base"};
  data::TDataSource dsDief;
  // The situations as they were on entering their edits (or at opening, or after a change).
  std::string situacaoTributariaICMSAnterior, situacaoTributariaPISCOFINSAnterior;

  // The DIEF operations offered for the CFOP's operation and kind and the ST value; the combo is
  // enabled only for an in-state CFOP (the operation is cleared otherwise).
  void configurarDief(const std::string& p_operacao, const std::string& p_localOperacao, double p_valorImposto);

 protected:
  // A labelled data edit (no label for an empty caption) and a data text on the item source.
  ui::TDBEdit* CampoItem(const std::string& nome, ui::TControl* pai, const std::string& campo,
                         const std::string& rotulo);
  ui::TDBText* TextoItem(const std::string& nome, ui::TControl* pai, const std::string& campo);
  // A data look-up combo on the item source: `campo` takes the `chave` of the row of `lista` shown by `exibe`.
  ui::TDBLookupComboBox* ComboItem(const std::string& nome, ui::TControl* pai, const std::string& campo,
                                   data::TDataSource& lista, db::TQuery& consulta, const std::string& chave,
                                   const std::string& exibe);
  // "Operação DIEF" and its look-up on `pai`, on the item's DIEF operation; its list is read on creation.
  void CriaDief(ui::TWinControl* pai);
  // The PIS/COFINS tab of a sale item: the values, then the revenue nature with its look-up.
  void CriaAbaPisCofins();
  // The base, rate and value of the IPI tab, shown only.
  void CriaValoresIpi();
  // The ST value the DIEF look-up reads for the item.
  double ValorDief();
  // The DIFAL tab shows for the CFOP typed.
  void habilitarDIFAL();
  // The company's and the recipient's states, for the CFOP's look-up and check.
  std::string UfEmpresa();
  std::string UfDestino();

  // The CFOP edit: its exit checks the CFOP against the invoice (see TPoliticaItem), writes its name
  // (and operation and kind) and the DIEF list, then shows the DIFAL tab by it.
  void LigaCfop(ui::TDBEdit* edit, ui::TSpeedButton* botao);
  void SaiCfop();
  // A look-up button of `edit`: the focus goes to the edit, the chosen code to `coluna` and the
  // edit's exit runs; `anterior`, when given, takes the column's value before the look-up.
  void LigaPesquisa(ui::TSpeedButton* botao, ui::TDBEdit* edit, const char* coluna, std::function<std::string()> sql,
                    int resultado, int padrao, C_PesquisaGlobal5::pgStyle estilo, std::string* anterior = nullptr);
  // The five tax tabs on the page control.
  void CriaAbas(ui::TPageControl* pc);
  // The look-up buttons of the ICMS and PIS situations (see TPoliticaItem).
  void LigaPesquisaIcms(ui::TSpeedButton* botao, ui::TDBEdit* edit);
  void LigaPesquisaPis(ui::TSpeedButton* botao);
  // The ICMS situation edit and DBEdit29 remember their situation on entry and run their exits.
  void LigaSituacoes(ui::TDBEdit* icms, std::function<void()> saiIcms, std::function<void()> saiPis);
  // The description of the ICMS situation typed (see TSituacaoIcmsDesconhecida).
  void DescreveSituacaoIcms(const std::string& cst);
  // The PIS situation left, when it changed: its description (see TPoliticaItem), then `aplica`
  // with it; it is then remembered.
  void SaiSituacaoPis(const std::function<void(const std::string& pis)>& aplica);
  // The focus to a control that can take it.
  static void Foca(ui::TControl* c);

  U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho_;
  data::TDataSource* ds_;
  ui::TDBEdit* cfop_ = nullptr;
  ui::TDBEdit* situacaoIcms_ = nullptr;

 private:
  const TPoliticaItem& politica_;
};

}  // namespace EditorItem
