/*
 * Edits one tax line of an outgoing invoice and keeps its taxation type, rate, amount and enabled
 * edits consistent. The edits are bound to the header editor's DS_Tributacao_Saida, but the radio
 * group is not: showing the form translates the stored type code into a position, and a click
 * translates it back. The tax type decides whether substitution may be chosen, through the shared
 * flag SubstituicaoHabilitada. Look-up choices run the same exit steps as typed codes. Saving
 * first tells the header editor that tax lines changed, then leaves the rest to the base grid.
 */
#include "invoices/U_NotasFiscaisTributacaoDetalhe.h"

#include "forms/C_PesquisaGlobal5.h"
#include "frame/U_KORDA.h"
#include "invoices/EditorItem.h"
#include "invoices/U_NotasFiscaisDetalhe.h"

namespace U_NotasFiscaisTributacaoDetalhe {
namespace {

// Type codes by radio position, in the order of the captions given to AdrockDBRadioGroup2. The
// codes are not contiguous: position 3 is code 5, so a position must not be stored as it is.
constexpr int kTipos[] = {1, 2, 3, 5};

void Estado(ui::TControl* c, bool habilitado) {
  c->Enabled = habilitado;
  c->Color = habilitado ? ui::clWindow : ui::clBtnFace;
}

}  // namespace

// A position outside 0 to 3 gives 0, a code that no option has; -1, no choice, is such a position.
int TipoPorItem(int item) { return item >= 0 && item < 4 ? kTipos[item] : 0; }

// Inverse of TipoPorItem: code 5 gives position 3, while an unlisted code such as 4 gives -1,
// which leaves the group without a choice.
int ItemPorTipo(int tipo) {
  for (int i = 0; i < 4; ++i)
    if (kTipos[i] == tipo) return i;
  return -1;
}

TF_NotasFiscaisTributacaoDetalhe::TF_NotasFiscaisTributacaoDetalhe(
    ui::TComponent* AOwner, U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho)
    : TF_DetailGrid5(AOwner), cabecalho_(cabecalho) {
  SetName("F_NotasFiscaisTributacaoDetalhe");
  // A tax line is committed only when the invoice still validates with it: the validation runs in
  // the save's own transaction, so a refused line is rolled back and stays on the screen.
  ui::Chain(OnCreate, [this](ui::TComponent*) { OnCommit = [this](int) { cabecalho_->ValidaNota(); }; });
  Caption = "Detalhe Tributação de Impostos";
  B_Novo->Visible = false;
  using Componentes::Novo;
  data::TDataSource* ds = &cabecalho->DS_Tributacao_Saida;
  auto campo = [&](const std::string& nome, const std::string& field, const std::string& rotulo) {
    if (!rotulo.empty()) Novo<ui::TLabel>(this, "Label_" + nome, this)->Caption = rotulo;
    auto* e = Novo<ui::TDBEdit>(this, nome, this);
    e->SetDataSource(ds);
    e->SetDataField(field);
    return e;
  };
  DBEdit1 = campo("DBEdit1", "CODIGO_NATUREZA_OPERACAO", "Natureza Operação");
  btnNatureza = Novo<ui::TSpeedButton>(this, "btnNatureza", this);
  DBText1 = Novo<ui::TDBText>(this, "DBText1", this);
  DBText1->SetDataSource(ds);
  DBText1->SetDataField("NOME");
  DBEdit3 = campo("DBEdit3", "CODIGO_TIPO_IMPOSTO", "Imposto");
  b_imposto = Novo<ui::TSpeedButton>(this, "b_imposto", this);
  DBText3 = Novo<ui::TDBText>(this, "DBText3", this);
  DBText3->SetDataSource(ds);
  DBText3->SetDataField("DESCRICAO_TIPO_IMPOSTO");
  AdrockDBRadioGroup2 = Novo<ui::TRadioGroup>(this, "AdrockDBRadioGroup2", this);
  AdrockDBRadioGroup2->Caption = "Tipo";
  AdrockDBRadioGroup2->Items = {"Tributado", "Isentas", "Outras", "Substituição Tributária"};
  // Created apart from its edit and kept in a member because the caption follows the taxation
  // type.
  Label4 = Novo<ui::TLabel>(this, "Label4", this);
  Label4->Caption = "Base Cálculo";
  DBEdit4 = campo("DBEdit4", "BASE_CALCULO", "");
  DBEdit5 = campo("DBEdit5", "ALIQUOTA", "Alíquota");
  DBEdit10 = campo("DBEdit10", "ALIQUOTA_ICMS_CORRESP", "Alíquota Correspondente");
  // Starts closed; only tax types 1 and 2 combined with "Isentas" or "Outras" open it.
  Estado(DBEdit10, false);
  DBEdit6 = campo("DBEdit6", "IMPOSTO_DEBITADO", "Valor");
  DBEdit7 = campo("DBEdit7", "OBSERVACOES", "Observações");

  DBEdit1->OnExit = [this](ui::TComponent*) { DBEdit1Exit(); };
  // F3 in the CFOP edit opens its look-up; in the tax type edit only while its button is enabled.
  EditorItem::LigaF3({{DBEdit1, btnNatureza}});
  DBEdit3->OnKeyDown = [this](ui::TComponent*, std::uint16_t& tecla, ui::TShiftState) {
    if (tecla != ui::VK_F3 || !b_imposto->Enabled) return;
    tecla = 0;
    b_imposto->Click();
  };
  DBEdit3->OnExit = [this](ui::TComponent*) { DBEdit3Exit(); };
  DBEdit5->OnChange = [this](ui::TComponent*) { CalculaImpostoDebitado(); };
  // carregando_ separates a position set by MostraTipo from a user's click, which would write to
  // the row.
  AdrockDBRadioGroup2->OnClick = [this](ui::TComponent*) {
    if (!carregando_) AdrockDBRadioGroup2Click();
  };
  btnNatureza->OnClick = [this](ui::TComponent*) {
    DBEdit1->SetFocus();
    auto& nota = cabecalho_->Nota();
    std::string ufEmpresa = nota.FieldByName("uf_empresa")->AsString();
    std::string ufCliente = nota.FieldByName("estado_cliente")->AsString();
    // Compares the states of company and customer: SP and SP give DE, SP and MG give FE, SP and EX
    // give EI. The result is one of three literals, so no text from the row enters the statement.
    std::string tipo = ufEmpresa == ufCliente ? "DE" : ufCliente != "EX" ? "FE" : "EI";
    std::string sql =
        std::string("SELECT NOME \"") + (tipo == "DE" ? "Nome" : "Descrição") +
        "\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM KORDA_MAT.NATUREZA_OPERACAO WHERE TIPO_NATUREZA = '" + tipo +
        "' AND OPERACAO = 'S' ORDER BY NOME";
    auto* p = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
    rtl::Variant v;
    // The search form is freed on both paths, and v is declared outside so that the choice
    // outlives it.
    try {
      v = p->Open(sql, 2, 2, 1, C_PesquisaGlobal5::pgWordSearch, "");
    } catch (...) {
      p->Free();
      throw;
    }
    p->Free();
    if (v.IsNullOrEmpty()) return;
    // Setting the field from code does not leave the edit, so the exit step is called by hand to
    // refresh the name.
    MainTable->FieldByName("CODIGO_NATUREZA_OPERACAO")->SetValue(v);
    DBEdit1Exit();
  };
  b_imposto->OnClick = [this](ui::TComponent*) {
    DBEdit3->SetFocus();
    // The company is a number read from the invoice row; it is written into the statement as a number.
    long long empresa = static_cast<long long>(cabecalho_->Nota().FieldByName("codigo_empresa")->AsFloat());
    // Offers the tax types with saida = 1 that are linked to the country of the invoice's company.
    std::string sql =
        "SELECT t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\" FROM KORDA_FIS.TIPO_IMPOSTO t, "
        "KORDA_FIS.PAIS_TIPO_IMPOSTO pt, KORDA_FIS.PAIS p, KORDA_FIS.EMPRESA e WHERE t.saida = 1 AND "
        "pt.codigo_tipo_imposto = t.codigo_tipo_imposto AND p.id_pais = pt.id_pais AND e.id_pais = p.id_pais AND "
        "e.codigo_empresa = " +
        std::to_string(empresa);
    auto* p = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
    rtl::Variant v;
    try {
      v = p->Open(sql, 1, 1, 1, C_PesquisaGlobal5::pgSingle, "");
    } catch (...) {
      p->Free();
      throw;
    }
    p->Free();
    if (v.IsNullOrEmpty()) return;
    MainTable->FieldByName("CODIGO_TIPO_IMPOSTO")->SetAsFloat(v.AsFloat());
    DBEdit3Exit();
  };
  B_Grava->OnClick = [this](ui::TComponent* s) { B_GravaClickTributacao(s); };
  ui::Chain(OnShow, [this](ui::TComponent*) {
    FirstTabField = DBEdit1;
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    // MostraTipo must come first, since HabilitaDesabilita decides by the radio position it sets.
    MostraTipo();
    HabilitaDesabilita();
  });
}

// Brings the radio group in line with the stored code; a null or unlisted code, or no table,
// clears the choice.
void TF_NotasFiscaisTributacaoDetalhe::MostraTipo() {
  auto* f = MainTable ? MainTable->FieldByName("CODIGO_TIPO_TRIBUTACAO") : nullptr;
  carregando_ = true;
  AdrockDBRadioGroup2->SetItemIndex(f && !f->IsNull() ? ItemPorTipo(f->AsInteger()) : -1);
  carregando_ = false;
}

// Amount = rate / 100 x base, for type code 1 only: a rate of 18 on a base of 1500 gives 270. A
// null type or any other code gives 0. The state test keeps rate changes caused by merely
// displaying a row from writing to it.
void TF_NotasFiscaisTributacaoDetalhe::CalculaImpostoDebitado() {
  if (!MainTable || MainTable->State() != data::TDataSetState::dsEdit) return;
  auto* tipo = MainTable->FieldByName("CODIGO_TIPO_TRIBUTACAO");
  if (!tipo->IsNull() && tipo->AsInteger() == 1)
    MainTable->FieldByName("IMPOSTO_DEBITADO")
        ->SetAsFloat(MainTable->FieldByName("ALIQUOTA")->AsFloat() / 100 *
                     MainTable->FieldByName("BASE_CALCULO")->AsFloat());
  else MainTable->FieldByName("IMPOSTO_DEBITADO")->SetAsFloat(0);
}

void TF_NotasFiscaisTributacaoDetalhe::AdrockDBRadioGroup2Click() {
  int item = AdrockDBRadioGroup2->ItemIndex();
  // Substitution is refused while the tax type excludes it; the position returns to the code still
  // stored in the row.
  if (item == 3 && !SubstituicaoHabilitada) {
    MostraTipo();
    return;
  }
  // Stored before the rate is touched below, because CalculaImpostoDebitado reads this code when
  // the rate edit changes. With code 2 or 3 it then also arrives at 0.
  if (item >= 0) MainTable->FieldByName("CODIGO_TIPO_TRIBUTACAO")->SetAsInteger(TipoPorItem(item));
  std::string imposto = DBEdit3->Text();
  if (imposto == "1" || imposto == "2") {
    bool corresp = item == 1 || item == 2;
    Estado(DBEdit10, corresp);
    // A closed edit must not keep a rate from the previous choice, so the column is set to null.
    if (!corresp) MainTable->FieldByName("ALIQUOTA_ICMS_CORRESP")->SetValue(rtl::Variant::Null());
  } else {
    Estado(DBEdit10, false);
    MainTable->FieldByName("ALIQUOTA_ICMS_CORRESP")->SetValue(rtl::Variant::Null());
  }
  switch (item) {
    case 0:
      Label4->Caption = "Base Cálculo";
      Estado(DBEdit6, true);
      Estado(DBEdit5, true);
      break;
    case 1:
      Label4->Caption = "Valor Isentas";
      MainTable->FieldByName("IMPOSTO_DEBITADO")->SetAsFloat(0);
      MainTable->FieldByName("ALIQUOTA")->SetAsFloat(0);
      Estado(DBEdit6, false);
      Estado(DBEdit5, false);
      break;
    case 2:
      Label4->Caption = "Valor Outras";
      MainTable->FieldByName("IMPOSTO_DEBITADO")->SetAsFloat(0);
      MainTable->FieldByName("ALIQUOTA")->SetAsFloat(0);
      Estado(DBEdit6, false);
      break;
    case 3:
      Label4->Caption = "Base Cálculo";
      // Under substitution the amount is typed by the user and not derived from a rate, so only
      // the amount edit is open.
      Estado(DBEdit5, false);
      Estado(DBEdit6, true);
      break;
    default: break;
  }
}

// Applies the caption and enabling for the current position without assigning row fields itself,
// so it also serves to show an existing line. It sets SubstituicaoHabilitada, which the next radio
// click relies on.
void TF_NotasFiscaisTributacaoDetalhe::HabilitaDesabilita() {
  int item = AdrockDBRadioGroup2->ItemIndex();
  switch (item) {
    case 0:
      Label4->Caption = "Base Cálculo";
      Estado(DBEdit5, true);
      Estado(DBEdit6, true);
      break;
    case 1:
      Label4->Caption = "Valor Isentas";
      Estado(DBEdit5, false);
      Estado(DBEdit6, false);
      break;
    case 2:
      Label4->Caption = "Valor Outras";
      Estado(DBEdit5, false);
      Estado(DBEdit6, false);
      break;
    case 3:
      Label4->Caption = "Base Cálculo";
      Estado(DBEdit6, true);
      Estado(DBEdit5, false);
      break;
    default: break;
  }
  auto* imposto = MainTable ? MainTable->FieldByName("CODIGO_TIPO_IMPOSTO") : nullptr;
  int codigo = imposto && !imposto->IsNull() ? imposto->AsInteger() : 0;
  if (codigo == 1 || codigo == 2) {
    Estado(DBEdit10, false);
    if (item == 1 || item == 2) Estado(DBEdit10, true);
  }
  // Tax substitution exists only for ICMS lines.
  if (imposto && !imposto->IsNull() && codigo != 1) {
    // A line on substitution whose tax type became, say, 2 moves to "Tributado". The nested call
    // then sees position 0 and cannot recurse again. carregando_ is not set here, so a click
    // raised by the change is handled like the user's.
    if (item == 3) {
      AdrockDBRadioGroup2->SetItemIndex(0);
      HabilitaDesabilita();
    }
    SubstituicaoHabilitada = false;
  } else {
    // A tax type not yet filled in also permits substitution; the choice is tested again when
    // DBEdit3 is left.
    SubstituicaoHabilitada = true;
  }
}

// The name is looked up by the code in the row; with a null code there is nothing to look up.
// MainTable must be assigned.
void TF_NotasFiscaisTributacaoDetalhe::DBEdit1Exit() {
  auto* cfop = MainTable->FieldByName("CODIGO_NATUREZA_OPERACAO");
  if (cfop->IsNull()) return;
  MainTable->FieldByName("NOME")->SetValue(U_KORDA::BuscaValorCampo("korda_mat.natureza_operacao", "nome",
                                                                    "codigo_natureza_operacao", "", cfop->AsVariant()));
}

// A null code clears the description too. The enabling rules run last because a new tax type can
// open the corresponding rate or rule out substitution.
void TF_NotasFiscaisTributacaoDetalhe::DBEdit3Exit() {
  auto* tipo = MainTable->FieldByName("CODIGO_TIPO_IMPOSTO");
  MainTable->FieldByName("DESCRICAO_TIPO_IMPOSTO")
      ->SetValue(tipo->IsNull() ? rtl::Variant::Null()
                                : U_KORDA::BuscaValorCampo("KORDA_FIS.Tipo_Imposto", "Descricao", "Codigo_Tipo_Imposto",
                                                           "", tipo->AsVariant()));
  HabilitaDesabilita();
}

void TF_NotasFiscaisTributacaoDetalhe::B_GravaClickTributacao(ui::TComponent* Sender) {
  // Taking the focus away makes the active edit hand its text to the row first; otherwise the last
  // typed value could miss the change test below.
  FocusControl(nullptr);
  // Tested before the base saves, while the changes are still pending and can be detected.
  if (MainTable->UpdatesPending() || U_KORDA::DataSetModificado(MainTable)) cabecalho_->alterou_tributacao = true;
  TF_DetailGrid5::B_GravaClick(Sender);
}

}  // namespace U_NotasFiscaisTributacaoDetalhe
