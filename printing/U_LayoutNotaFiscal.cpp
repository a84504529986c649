/*
 * Keeps the list of invoice print layouts, edits one layout at a time, registers custom paper
 * forms and asks for a paper number before a print. The list form owns the query with its insert,
 * update and delete statements, and hands that same data set to the detail form from its button
 * handlers. The insert and update statements leave the LAYOUT column out: the template travels
 * only through import and export, which find the row by its description in queries of their own.
 * The number confirmation shares no state with the other two forms.
 */
#include "printing/U_LayoutNotaFiscal.h"

#include <fstream>
#include <sstream>

#include "frame/U_KORDA.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/ModeloRelatorio.h"

namespace U_LayoutNotaFiscal {

namespace {

const char* const kAlias = "Data_Base";

// The data an invoice layout prints with (the managers' invoice and item data sets, and the VAT
// retention receipt).
const std::vector<std::string> kPipelines = {"RBpp_NotaFiscal", "RBpp_ItemNota", "RBpp_Imprime_Comprovante_Retencao"};

}  // namespace

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(ui::TComponent* AOwner) : C_EntryGrid5::TF_EntryGrid5(AOwner) {
  SetName("F_LayoutNotaFiscal");
  Caption = "Layout Nota Fiscal";
  MainTable.SQL.SetText(
      "SELECT ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT FROM KORDA_FIS.LAYOUT_NOTA_FISCAL ORDER BY ID_LAYOUT_NOTA_FISCAL");
  // LAYOUT is selected above but not written here, so this statement gives a new row no template;
  // export treats a null there as "no template yet".
  UPD_MainTable.InsertSQL.SetText(
      "INSERT INTO KORDA_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO) VALUES (:ID_LAYOUT_NOTA_FISCAL, "
      ":DESCRICAO)");
  // The OLD_ parameter carries the key as it was when the row was loaded, so the row is found by
  // the value the database still holds.
  UPD_MainTable.ModifySQL.SetText(
      "UPDATE KORDA_FIS.LAYOUT_NOTA_FISCAL SET DESCRICAO = :DESCRICAO WHERE ID_LAYOUT_NOTA_FISCAL = "
      ":OLD_ID_LAYOUT_NOTA_FISCAL");
  UPD_MainTable.DeleteSQL.SetText(
      "DELETE FROM KORDA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
  cxGrid = Componentes::Novo<ui::TDBGrid>(this, "cxGrid", this);
  cxGrid->SetDataSource(&DS_MainTable);
  // Both columns are read-only because changes go through the detail form; a double click opens it
  // just as the change button does.
  cxGrid->AddColumn("ID_LAYOUT_NOTA_FISCAL", "Código")->ReadOnly = true;
  cxGrid->AddColumn("DESCRICAO", "Descrição")->ReadOnly = true;
  Grid = cxGrid;
  B_Localiza->Visible = false;
  B_Pesquisa_Principal->Visible = false;
  B_Print->Visible = false;
  B_Novo->OnClick = [this](ui::TComponent* s) { B_NovoClick(s); };
  B_Altera->OnClick = [this](ui::TComponent* s) { B_AlteraClick(s); };
  B_Exclui->OnClick = [this](ui::TComponent* s) { B_ExcluiClick(s); };
  cxGrid->OnDblClick = [this](ui::TComponent* s) { B_AlteraClick(s); };
  MainTable.AfterInsert = [this](data::TDataSet& d) { MainTableAfterInsert(d); };
  ui::Chain(OnCreate, [this](ui::TComponent* s) { FormCreate(s); });
  ui::Chain(OnShow, [this](ui::TComponent* s) { FormShow(s); });
  ui::Chain(OnDestroy, [this](ui::TComponent* s) { FormDestroy(s); });
}

void TF_LayoutNotaFiscal::FormCreate(ui::TComponent*) {
  // The detail form is created once and reused by the three record buttons, which use the pointer
  // without a null check and therefore rely on OnCreate having run.
  F_LayoutNotaFiscalDetalhe = ui::Create<TF_LayoutNotaFiscalDetalhe>(this);
}

void TF_LayoutNotaFiscal::FormShow(ui::TComponent*) {
  // Opening a data set that is already open does nothing, so it is closed first to make the query
  // run again at each showing.
  MainTable.Close();
  MainTable.Open();
}

void TF_LayoutNotaFiscal::FormDestroy(ui::TComponent*) {
  if (F_LayoutNotaFiscalDetalhe) F_LayoutNotaFiscalDetalhe->Free();
  // Clearing the pointer makes a second call harmless: the test above then finds null.
  F_LayoutNotaFiscalDetalhe = nullptr;
}

void TF_LayoutNotaFiscal::B_NovoClick(ui::TComponent*) { F_LayoutNotaFiscalDetalhe->NovoRegistro(MainTable); }
void TF_LayoutNotaFiscal::B_AlteraClick(ui::TComponent*) { F_LayoutNotaFiscalDetalhe->AlteraRegistro(MainTable); }
void TF_LayoutNotaFiscal::B_ExcluiClick(ui::TComponent*) {
  F_LayoutNotaFiscalDetalhe->ExcluiRegistro(MainTable, true, 0);
}

void TF_LayoutNotaFiscal::MainTableAfterInsert(data::TDataSet& d) {
  // The key is drawn when the insert begins, so the read-only code field can show it before the
  // record is saved. An insert that is abandoned leaves a gap in the numbers.
  d.FieldByName("ID_LAYOUT_NOTA_FISCAL")->SetValue(rtl::Variant(U_KORDA::ProximoSequencial("KORDA_FIS.SQ_LAYOUT_NOTA_FISCAL")));
}

void TF_LayoutNotaFiscal::SetCustomForm(const std::string& FormName, int ax, int ay) {
  // The print layer always has a printer (the system's default, or the PDF files of the output
  // folder where there is no spooler), so the form is always defined. A form of that name is
  // replaced: its paper-size number stays the same.
  auto& p = ImpressoraAplicacao::Printer();
  p.RemoveFormulario(FormName);
  // Centimetres become thousandths of a millimetre: a form of 21 by 28 is registered as 210000 by
  // 280000.
  p.AdicionaFormulario(FormName, ax * 10000, ay * 10000);
  p.SelecionaFormulario(FormName);
}

// Compares names exactly, upper and lower case included, and selects the first match. An unknown
// name falls through to the exception without any selection being made.
void TF_LayoutNotaFiscal::SetFormToPrinter(const std::string& FormName) {
  auto& p = ImpressoraAplicacao::Printer();
  for (const auto& f : p.Formularios())
    if (f.nome == FormName) return p.SelecionaFormulario(FormName);
  throw rtl::Exception("Falha no WinSpool.SetPrinter().");
}

TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(ui::TComponent* AOwner) : C_DetailGrid5::TF_DetailGrid5(AOwner) {
  SetName("F_LayoutNotaFiscalDetalhe");
  Caption = "Detalhes Layout Nota Fiscal";
  auto* l1 = Componentes::Novo<ui::TLabel>(this, "Label1", this);
  l1->Caption = "Código";
  DBEdit_Codigo = Componentes::Novo<ui::TDBEdit>(this, "DBEdit_Codigo", this);
  DBEdit_Codigo->SetDataSource(&DS_MainTable);
  DBEdit_Codigo->SetDataField("ID_LAYOUT_NOTA_FISCAL");
  DBEdit_Codigo->ReadOnly = true;
  auto* l2 = Componentes::Novo<ui::TLabel>(this, "Label2", this);
  l2->Caption = "Descrição";
  DBEdit_Descricao = Componentes::Novo<ui::TDBEdit>(this, "DBEdit_Descricao", this);
  // This text is more than a label: import and export use it in their WHERE clause to find the
  // layout's row.
  DBEdit_Descricao->SetDataSource(&DS_MainTable);
  DBEdit_Descricao->SetDataField("DESCRICAO");
  DBEdit_Descricao->CharCase = ui::TEditCharCase::ecUpperCase;
  DBEdit_Descricao->MaxLength = 40;
  GB_Layout = Componentes::Novo<ui::TGroupBox>(this, "GB_Layout", this);
  GB_Layout->Caption = "Layout";
  B_ImportarModelo = Componentes::Novo<ui::TButton>(this, "B_ImportarModelo", GB_Layout);
  B_ImportarModelo->Caption = "&Importar Modelo";
  B_ImportarModelo->OnClick = [this](ui::TComponent* s) { B_ImportarModeloClick(s); };
  B_ExportarModelo = Componentes::Novo<ui::TButton>(this, "B_ExportarModelo", GB_Layout);
  B_ExportarModelo->Caption = "&Exportar Modelo";
  B_ExportarModelo->OnClick = [this](ui::TComponent* s) { B_ExportarModeloClick(s); };
  OpenDialog1 = Componentes::Novo<ui::TOpenDialog>(this, "OpenDialog1");
  OpenDialog1->Filter = "Modelo de relatório (*.json)|*.json";
  OpenDialog1->DefaultExt = "json";
  SaveDialog1 = Componentes::Novo<ui::TSaveDialog>(this, "SaveDialog1");
  SaveDialog1->Filter = OpenDialog1->Filter;
  SaveDialog1->DefaultExt = "json";
  FirstTabField = DBEdit_Descricao;
  // The list form passes the table in with each record call, after this constructor has run, so
  // the binding has to wait until the form is shown.
  ui::Chain(OnShow, [this](ui::TComponent*) {
    if (MainTable) DS_MainTable.SetDataSet(MainTable);
  });
}

// First step of both import and export. It returns the trimmed description, and an empty result
// tells the caller to stop, whether the table is missing or the description holds only blanks.
std::string TF_LayoutNotaFiscalDetalhe::Prepara() {
  if (!MainTable) return {};
  DS_MainTable.SetDataSet(MainTable);
  // A new or changed record is stored first, so that the template has its row.
  if (MainTable->State() == data::dsEdit || MainTable->State() == data::dsInsert) {
    Grava();
    // Goes back to edit state after the save, so the user can carry on changing the same record.
    MainTable->Edit();
  }
  const std::string descricao = rtl::Trim(MainTable->FieldByName("DESCRICAO")->AsString());
  if (descricao.empty()) {
    ui::MessageDlg("É necessário preencher o campo Descrição! Por favor, verifique!", ui::TMsgDlgType::mtError, ui::mbOK);
    return {};
  }
  return descricao;
}

void TF_LayoutNotaFiscalDetalhe::B_ImportarModeloClick(ui::TComponent*) {
  const std::string descricao = Prepara();
  // The record is checked before the file dialog opens. Cancelling the dialog leaves the template
  // untouched, but a pending record has already been saved by then.
  if (descricao.empty() || !OpenDialog1->Execute()) return;
  // Binary mode keeps the file's bytes as they are, with no line-end translation, since the same
  // bytes are stored in the blob below.
  std::ifstream f(OpenDialog1->FileName, std::ios::binary);
  if (!f) throw rtl::Exception("Não foi possível ler o arquivo \"" + OpenDialog1->FileName + "\".");
  std::stringstream s;
  s << f.rdbuf();
  const std::string modelo = s.str();
  // Must come before the update: if the template is refused with an exception, the row keeps the
  // one it had.
  ModeloRelatorio::Carrega(descricao, modelo, kPipelines);
  db::TQuery q(kAlias);
  q.SQL.Add("UPDATE KORDA_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = :LAYOUT WHERE DESCRICAO = :NOME");
  q.ParamByName("LAYOUT").SetAsBlob(modelo);
  q.ParamByName("NOME").SetAsString(descricao);
  q.ExecSQL();
  ui::MessageDlg("Modelo \"" + descricao + "\" importado.", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

void TF_LayoutNotaFiscalDetalhe::B_ExportarModeloClick(ui::TComponent*) {
  const std::string descricao = Prepara();
  if (descricao.empty()) return;
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT LAYOUT FROM KORDA_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = :NOME");
  q.ParamByName("NOME").SetAsString(descricao);
  q.Open();
  // A missing row and a null template are treated alike, so the user gets a starting file instead
  // of an error.
  const std::string modelo =
      q.IsEmpty() || q.Fields(0)->IsNull() ? ModeloRelatorio::ModeloVazio(descricao) : q.Fields(0)->AsString();
  // Only a suggestion for the dialog: the description "NOTA SAIDA" proposes "NOTA SAIDA.json".
  SaveDialog1->FileName = descricao + ".json";
  if (!SaveDialog1->Execute()) return;
  rtl::SaveFileBytesOr<rtl::Exception>(SaveDialog1->FileName, modelo,
                                       "Não foi possível gravar o arquivo \"" + SaveDialog1->FileName + "\".");
}

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(ui::TComponent* AOwner) : C_Filter5::TFilter5(AOwner) {
  SetName("F_eDocValidaNumeroNota");
  Caption = "Formulário de Confirmação";
  GroupBox1 = Componentes::Novo<ui::TGroupBox>(this, "GroupBox1", this);
  GroupBox1->Caption = "Informe o Número da Nota";
  Label1 = Componentes::Novo<ui::TLabel>(this, "Label1", GroupBox1);
  Label1->Caption = "Número";
  Edit1 = Componentes::Novo<ui::TEdit>(this, "Edit1", GroupBox1);
  // Puts the number check in front of the inherited confirmation, which runs only when the handler
  // calls it at its end.
  SpeedButton2->OnClick = [this](ui::TComponent* s) { SpeedButton2Click(s); };
}

void TF_eDocValidaNumeroNota::SpeedButton2Click(ui::TComponent* Sender) {
  const std::string digitado = Edit1->Text();
  if (rtl::Trim(digitado).empty()) {
    ui::MessageDlg("É necessário informar o número da Nota!", ui::TMsgDlgType::mtError, ui::mbOK);
    FocusControl(Edit1);
    return;
  }
  // Text that is not a number makes StrToFloat raise, so the comparison is never reached and the
  // form is not confirmed.
  const double numero = rtl::StrToFloat(digitado);
  // The caller must set v_numero_nota before showing the form, or only zero matches. Whole numbers
  // of this size are exact in a double, so "00123" equals 123 while 124 is refused. On a mismatch
  // the inherited confirmation is not called.
  if (numero != v_numero_nota) {
    ui::MessageDlg("O Número de Documento informado (" + digitado +
                       ") não corresponde com a Sequencia correta de Numeração das Notas (" +
                       rtl::FloatToStr(v_numero_nota) + "). Por favor, verifique!",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  C_Filter5::TFilter5::SpeedButton2Click(Sender);
}

}  // namespace U_LayoutNotaFiscal
