/*
 * Builds a print dialog with preview and export support and carries out the work behind it. The
 * constructor lays out the buttons, and the creation event later wraps the preview and print
 * handlers in the click guard, so those handlers must be bound by then. Both spreadsheet exports
 * walk the query from its first row, send cells through Planilha and finish with Salva, the step
 * that reports write errors. The PDF export goes through a print job instead. Opening a finished
 * sheet is delegated to a function the host registers, kept in one slot shared by the whole
 * process.
 */
#include "forms/C_Print_Form5.h"

#include <xlsxwriter.h>

#include "forms/RegraEnter.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/report/OutputDevice.h"
#include "platform/report/PrintJobs.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/ui/ModalForm.h"

namespace C_Print_Form5 {
namespace {

// The slot is built on first use, so a registration made during static initialization already
// finds it ready. Until something is registered it holds an empty function, which AbrePlanilha
// treats as a failure to open.
AbridorPlanilha& Abridor() {
  static AbridorPlanilha a;
  return a;
}

// Asks before replacing an existing file; false when the user keeps it.
bool PodeSobrescrever(const std::string& caminho) {
  if (!rtl::FileExists(caminho)) return true;
  return ui::MessageDlg("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?",
                        ui::TMsgDlgType::mtWarning, ui::mbYesNo) == ui::mrYes;
}

// A spreadsheet written with libxlsxwriter; raises when the file cannot be created or saved.
class Planilha {
 public:
  explicit Planilha(const std::string& caminho) : wb_(workbook_new(caminho.c_str())) {
    // A constructor that throws gets no destructor call, which is fine here because there is no
    // workbook to close yet.
    if (!wb_) throw rtl::Exception("Não foi possível criar " + caminho);
    ws_ = workbook_add_worksheet(wb_, "Relatório");
    data_ = workbook_add_format(wb_);
    // Without a date format the cell would show the bare day count: 45000.5 has to appear as
    // 15/03/2023 12:00:00.
    format_set_num_format(data_, "dd/mm/yyyy hh:mm:ss");
  }
  // Closes only a workbook Salva never reached, as when an exception cuts an export short.
  // libxlsxwriter writes the file while closing, so the numeric locale is needed here too; the
  // result is dropped because a destructor must not throw.
  ~Planilha() {
    rtl::CNumericLocaleScope numerosC;
    if (wb_) workbook_close(wb_);
  }
  void Texto(int l, int c, const std::string& t) {
    worksheet_write_string(ws_, Linha(l), Coluna(c), t.c_str(), nullptr);
  }
  void Numero(int l, int c, double v) { worksheet_write_number(ws_, Linha(l), Coluna(c), v, nullptr); }
  // The sheet's dates are the same day count as TDateTime (days since 1899-12-30).
  void Data(int l, int c, rtl::TDateTime v) { worksheet_write_number(ws_, Linha(l), Coluna(c), v, data_); }
  void Largura(int c, double w) { worksheet_set_column(ws_, Coluna(c), Coluna(c), w, nullptr); }
  void Salva() {
    rtl::CNumericLocaleScope numerosC;  // the sheet's XML numbers are written with printf
    lxw_error e = workbook_close(wb_);
    // workbook_close frees the workbook even when it fails, so the pointer is cleared before the
    // throw; otherwise the destructor would close it a second time.
    wb_ = nullptr;
    if (e != LXW_NO_ERROR) throw rtl::Exception(lxw_strerror(e));
  }

 private:
  // Rows and columns count from 0 and the library's types are unsigned, so a negative index must
  // not be passed.
  static lxw_row_t Linha(int l) { return static_cast<lxw_row_t>(l); }
  static lxw_col_t Coluna(int c) { return static_cast<lxw_col_t>(c); }
  lxw_workbook* wb_;
  lxw_worksheet* ws_ = nullptr;
  lxw_format* data_ = nullptr;
};

}  // namespace

void RegistraAbridorPlanilha(AbridorPlanilha abridor) { Abridor() = std::move(abridor); }

TF_Print_Form5::TF_Print_Form5(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "Relatorio";
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;
  // Has to run before the buttons are made: it creates ToolBar1, and Botao given a null parent
  // would leave them unplaced.
  Monta(this, this);
  using Componentes::Botao;
  B_Visualiza = Botao(this, "B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo", ToolBar1);
  B_Imprime = Botao(this, "B_Imprime", "&Imprime", "Imprimir o relatório", ToolBar1);
  B_Exportar = Botao(this, "B_Exportar", "E&xportar", "Exportar", ToolBar1);
  // Created hidden, like B_Envia below; a descendant that supports the action makes its button
  // visible.
  B_Exportar->Visible = false;
  B_Envia = Botao(this, "B_Envia", "&Envia", "Enviar E-mail", ToolBar1);
  B_Envia->Visible = false;
  B_Sair = Botao(this, "B_Sair", "&Sair", "Fechar a janela", ToolBar1);
  PrintDialog1 = Componentes::Novo<ui::TPrintDialog>(this, "PrintDialog1");
  B_Sair->OnClick = [this](ui::TComponent* s) { B_SairClick(s); };
  OnCreate = [this](ui::TComponent* s) { FormCreate(s); };
  OnKeyPress = [this](ui::TComponent* s, char& k) { FormKeyPress(s, k); };
}

void TF_Print_Form5::FormCreate(ui::TComponent*) {
  ui::Application()->ProcessMessages();
  // Captures whatever handlers the two buttons hold at this moment. Assigning OnClick afterwards
  // would replace the guard.
  protecao_.Instala(*this, *B_Visualiza, *B_Imprime);
}

void TF_Print_Form5::FormKeyPress(ui::TComponent*, char& Key) { RegraEnter::Aplica(*this, Key, {true, false}); }

void TF_Print_Form5::B_SairClick(ui::TComponent*) { Close(); }

void TF_Print_Form5::B_ConfiguraClick(ui::TComponent*) { PrintDialog1->Execute(); }

void TF_Print_Form5::Preview(ui::TComponent*, report::Report& Report) {
  auto* p = ui::Create<U_Preview::TF_Preview>(ui::Application());
  try {
    p->Execute(Report);
  } catch (...) {
    // The preview form is owned by the application, so it is freed on both paths here rather than
    // lingering until the program ends.
    p->Free();
    throw;
  }
  p->Free();
}

void TF_Print_Form5::exportar_relatorio(db::TQuery& Q_Registro, report::Report* Relatorio, int NumeroTotalColunas) {
  auto* f = ui::Create<U_RelatorioExportar::TF_RelatorioExportar>(ui::Application());
  // The dialog works on the caller's query and report through plain pointers, so both must outlive
  // the modal call, and the fields are filled in before it is shown.
  f->Q_Registro = &Q_Registro;
  f->ppRelatorio = Relatorio;
  f->NumeroTotalColunas = NumeroTotalColunas;
  ui::ShowModalAndFree(f);
}

void TF_Print_Form5::exportar_excel2(db::TQuery& Q_Registro, const std::string& destino) {
  try {
    Planilha p(destino);
    Q_Registro.First();
    // The header takes row 0 and is written before the row loop, so an empty query still yields a
    // sheet with its titles.
    for (int c = 0; c < Q_Registro.FieldCount(); ++c) p.Texto(0, c, Q_Registro.Fields(c)->DisplayName());
    for (int l = 1; !Q_Registro.Eof(); Q_Registro.Next(), ++l) {
      for (int c = 0; c < Q_Registro.FieldCount(); ++c) {
        data::TField* f = Q_Registro.Fields(c);
        // A null leaves the cell blank instead of turning into a zero or a date.
        if (f->IsNull()) continue;
        switch (f->DataType()) {
          case data::ftFloat:
          case data::ftCurrency:
          case data::ftBCD:
          case data::ftFMTBcd:
          case data::ftSmallint:
          case data::ftInteger:
          case data::ftWord:
          case data::ftLargeint:
          case data::ftAutoInc: p.Numero(l, c, f->AsFloat()); break;
          case data::ftDate:
          case data::ftDateTime:
          case data::ftTimeStamp: p.Data(l, c, f->AsDateTime()); break;
          // Text stays text: a code such as "00123" keeps its zeros.
          default: p.Texto(l, c, f->DisplayText());
        }
      }
    }
    // Saving comes before the question, so the file is complete on disk when the spreadsheet
    // program opens it.
    p.Salva();
    if (ui::Application()->MessageBox("Exportação concluída! \r\nDeseja visualizar a planilha?",
                                      ".:: Processo Concluído ::.", ui::MB_ICONQUESTION | ui::MB_YESNO) == ui::mrYes)
      AbrePlanilha(destino);
  } catch (const std::exception&) {
    ui::MessageDlg("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
  }
}

// Chooses each cell's type from its text, not from the field's type as exportar_excel2 does: the
// code "00123" becomes the number 123 here. Failures are passed on to the caller after the cursor
// is restored.
void TF_Print_Form5::exportar_excel(db::TQuery& Q_Registro, const std::string& destino, int NumeroTotalColunas) {
  if (!PodeSobrescrever(destino)) return;
  // The smaller count wins, so asking for 10 columns of a 6-column query writes 6 and never
  // indexes past the last field.
  int colunas =
      NumeroTotalColunas == 0 ? Q_Registro.FieldCount() : std::min(NumeroTotalColunas, Q_Registro.FieldCount());
  ui::Screen()->Cursor = ui::crSQLWait;
  try {
    Planilha p(destino);
    std::vector<double> larguras(static_cast<std::size_t>(colunas), 8.43);
    int r = 1;
    for (Q_Registro.First(); !Q_Registro.Eof(); Q_Registro.Next(), ++r) {
      for (int c = 0; c < colunas; ++c) {
        data::TField* f = Q_Registro.Fields(c);
        double& w = larguras[static_cast<std::size_t>(c)];
        if (r == 1) {
          // Widths only grow from the 8.43 start: a 12-byte title gives 15, and a 10-byte value
          // later raises the column to 20. The sizes are bytes, so accented UTF-8 text counts a
          // little wider.
          w = std::max(w, static_cast<double>(f->DisplayName().size() + 3));
          p.Texto(0, c, f->DisplayName());
        }
        std::string texto = f->AsString();
        if (!f->IsNull()) w = std::max(w, static_cast<double>(texto.size() + 10));
        double numero = 0;
        rtl::TDateTime data = 0;
        // The number test comes first, so a text that reads as both a number and a date is stored
        // as a number.
        if (rtl::TryStrToFloat(texto, numero)) p.Numero(r, c, numero);
        else if (rtl::TryStrToDateTime(texto, data)) p.Data(r, c, data);
        else p.Texto(r, c, texto);
      }
    }
    // Widths are set only after the loop, once every row has had its say.
    for (int c = 0; c < colunas; ++c) p.Largura(c, larguras[static_cast<std::size_t>(c)]);
    p.Salva();
  } catch (...) {
    // By now unwinding has already destroyed the Planilha and closed its workbook; only the cursor
    // is left to restore.
    ui::Screen()->Cursor = ui::crDefault;
    throw;
  }
  ui::Screen()->Cursor = ui::crDefault;
  ui::MessageDlg("Relatório exportado com sucesso", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

void TF_Print_Form5::exportar_pdf(report::Report& Relatorio, const std::string& destino) {
  if (!PodeSobrescrever(destino)) return;
  report::ReportJob job(Relatorio);
  report::PrintSettings s;
  s.device = "PDF";
  s.fileName = destino;
  // The target is already settled by destino, so the job must run without asking for a printer.
  s.showPrintDialog = false;
  report::Print(job, s);
  ui::MessageDlg("Relatório exportado com sucesso", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

void TF_Print_Form5::AbrePlanilha(const std::string& arquivo) {
  bool aberto = false;
  try {
    // An empty slot, a false result and a standard exception all lead to the same warning.
    aberto = Abridor() && Abridor()(arquivo);
  } catch (const std::exception&) {
    aberto = false;
  }
  if (!aberto)
    ui::Application()->MessageBox(
        "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão "
        "instalado!",
        ".:: Advertência ::.", ui::MB_ICONWARNING);
}

}  // namespace C_Print_Form5
