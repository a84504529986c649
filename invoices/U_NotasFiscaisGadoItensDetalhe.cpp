/*
 * Builds the screen of one cattle item and keeps the derived columns of its row in step with what
 * the user enters. Controls are bound to the header editor's DS_Item_Gado, so values pass straight
 * between screen and row. Leaving the unit, ICMS or IPI edit reads the matching description into
 * the row, and leaving quantity or unit price recomputes the total. The look-up buttons, and F3 in
 * their edits, feed the same fields. Both kinds of write depend on EmEdicao accepting the row.
 */
#include "invoices/U_NotasFiscaisGadoItensDetalhe.h"

#include "forms/C_PesquisaGlobal5.h"
#include "frame/U_KORDA.h"
#include "invoices/CalculoItemDevolucao.h"
#include "invoices/EditorItem.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/rtl/StrUtils.h"

namespace U_NotasFiscaisGadoItensDetalhe {
namespace {

using EditorItem::EmEdicao;

}  // namespace

// cabecalho must not be null: the address of its DS_Item_Gado is taken before the body runs.
TF_NotasFiscaisGadoItensDetalhe::TF_NotasFiscaisGadoItensDetalhe(
    ui::TComponent* AOwner, U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho)
    : TF_EditorItemBase(AOwner, cabecalho, &cabecalho->DS_Item_Gado, EditorItem::TTipoItem::Gado) {
  using Componentes::Novo;
  auto rotulo = [&](const std::string& nome, const std::string& texto) {
    Novo<ui::TLabel>(this, "Label_" + nome, this)->Caption = texto;
  };
  auto edit = [this](const std::string& nome, const std::string& campo) { return CampoItem(nome, this, campo, ""); };
  auto texto = [this](const std::string& nome, const std::string& campo) { return TextoItem(nome, this, campo); };
  rotulo("Descricao", "Descrição");
  DBEdit8 = edit("DBEdit8", "DESCRICAO");
  rotulo("NotaEntrada", "Nota Entrada");
  DBText5 = texto("DBText5", "NOTA_ENTRADA");
  rotulo("Unidade", "Unidade Medida");
  DBEdit11 = edit("DBEdit11", "CODIGO_UNIDADE_MEDIDA");
  b_unidade = Novo<ui::TSpeedButton>(this, "b_unidade", this);
  DBText4 = texto("DBText4", "UNIDADE_MEDIDA");
  rotulo("Natureza", "Código Natureza Operação");
  DBEdit2 = edit("DBEdit2", "CODIGO_NATUREZA_OPERACAO");
  SpeedButton1 = Novo<ui::TSpeedButton>(this, "SpeedButton1", this);
  DBText3 = texto("DBText3", "DESCRICAO_NATUREZA_OPERACAO");
  rotulo("SituacaoIcms", "Situação Tributária ICMS");
  DBEdit25 = edit("DBEdit25", "SITUACAO_TRIBUTARIA_ICMS");
  b_situacao_ICMS = Novo<ui::TSpeedButton>(this, "b_situacao_ICMS", this);
  DBText14 = texto("DBText14", "DESCRICAO_SITUACAO_ICMS");
  rotulo("SituacaoIpi", "Situação Tributária IPI");
  DBEdit1 = edit("DBEdit1", "SITUACAO_TRIBUTARIA_IPI");
  b_situacao_IPI = Novo<ui::TSpeedButton>(this, "b_situacao_IPI", this);
  DBText6 = texto("DBText6", "DESCRICAO_SITUACAO_IPI");
  rotulo("Quantidade", "Quantidade");
  DBEdit5 = edit("DBEdit5", "QUANTIDADE");
  rotulo("ValorUnitario", "Valor Unitário");
  DBEdit3 = edit("DBEdit3", "VALOR_UNITARIO");
  rotulo("ValorTotal", "Valor Total");
  DBText1 = texto("DBText1", "VALOR_TOTAL");

  // Shared step of the three description exits: it looks up Descricao by the code now held in the
  // field `campo` and stores it in `destino`. It captures only `this` and is copied into the
  // handlers, which run long after the constructor's locals are gone. Without an editable row it
  // does nothing, so merely tabbing through the edits writes nothing.
  auto descricao = [this](const char* destino, const char* tabela, const char* chave, const char* campo) {
    if (!MainTable || !EmEdicao(*MainTable)) return;
    MainTable->FieldByName(destino)->SetValue(
        U_KORDA::BuscaValorCampo(tabela, "Descricao", chave, "", MainTable->FieldByName(campo)->AsVariant()));
  };
  DBEdit11->OnExit = [descricao](ui::TComponent*) {
    descricao("UNIDADE_MEDIDA", "Korda_Mat.Unidade_Medida", "codigo_unidade_medida", "CODIGO_UNIDADE_MEDIDA");
  };
  DBEdit25->OnExit = [descricao](ui::TComponent*) {
    descricao("DESCRICAO_SITUACAO_ICMS", "KORDA_FIS.Situacao_Tributaria", "Codigo_Situacao_Tributaria",
              "SITUACAO_TRIBUTARIA_ICMS");
  };
  DBEdit1->OnExit = [descricao](ui::TComponent*) {
    descricao("DESCRICAO_SITUACAO_IPI", "KORDA_FIS.Situacao_Tributaria_IPI", "Codigo_Situacao_IPI",
              "SITUACAO_TRIBUTARIA_IPI");
  };
  // Either factor can change the total, so both exits recompute it from the row.
  DBEdit5->OnExit = [this](ui::TComponent*) { CalculaTotal(); };
  DBEdit3->OnExit = [this](ui::TComponent*) { CalculaTotal(); };
  LigaCfop(DBEdit2, SpeedButton1);
  // The look-ups: a choice goes to the field and the edit's exit step runs.
  LigaPesquisa(
      b_unidade, DBEdit11, "codigo_unidade_medida",
      [] {
        return std::string(
            "SELECT descricao \"Descrição\", codigo_unidade_medida \"Código\" FROM KORDA_MAT.UNIDADE_MEDIDA");
      },
      2, 2, C_PesquisaGlobal5::pgSingle);
  LigaPesquisaIcms(b_situacao_ICMS, DBEdit25);
  LigaPesquisa(
      b_situacao_IPI, DBEdit1, "SITUACAO_TRIBUTARIA_IPI",
      [] {
        return std::string(
            "SELECT S.DESCRICAO \"Descrição\", S.CODIGO_SITUACAO_IPI \"Código Situação Tributária\" FROM "
            "KORDA_FIS.SITUACAO_TRIBUTARIA_IPI S ORDER BY S.CODIGO_SITUACAO_IPI");
      },
      2, 2, C_PesquisaGlobal5::pgWordSearch);
  EditorItem::LigaF3(
      {{DBEdit11, b_unidade}, {DBEdit25, b_situacao_ICMS}, {DBEdit1, b_situacao_IPI}, {DBEdit2, SpeedButton1}});
  // The permission is asked when the form is shown, not when it is built, so a form shown again
  // follows the user's current right.
  ui::Chain(OnShow, [this](ui::TComponent*) {
    FirstTabField = DBEdit8;
    if (DBEdit8->CanFocus()) DBEdit8->SetFocus();
    bool autorizado = U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe::Usuario_Autorizado_Alterar_Notas();
    // The three properties are set in both directions, so an earlier locked state does not linger.
    // While locked, neither edit can take the focus, hence their exits do not touch the stored
    // total.
    for (ui::TDBEdit* e : {DBEdit5, DBEdit3}) {
      e->Enabled = autorizado;
      e->ReadOnly = !autorizado;
      e->Color = autorizado ? ui::clWhite : ui::clBtnFace;
    }
  });
}

// Reads both factors from the row, not from the screen. A null factor counts as 0: a quantity of
// 12.5 at 3.333 gives 41.6625, and with the price still null the total is 0.
void TF_NotasFiscaisGadoItensDetalhe::CalculaTotal() {
  if (!MainTable || !EmEdicao(*MainTable)) return;
  auto numero = [this](const char* c) {
    auto* f = MainTable->FieldByName(c);
    return f->IsNull() ? 0.0 : f->AsFloat();
  };
  MainTable->FieldByName("valor_total")
      ->SetAsFloat(CalculoItemDevolucao::ValorTotalItemGado(numero("quantidade"), numero("valor_unitario")));
}

// Forwards to the base's CFOP step; the constructor leaves the wiring of DBEdit2 to LigaCfop and
// sets no exit handler on it here.
void TF_NotasFiscaisGadoItensDetalhe::DBEdit2Exit() { SaiCfop(); }

}  // namespace U_NotasFiscaisGadoItensDetalhe
