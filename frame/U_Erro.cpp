/*
 * Turns an exception's text into a message window or, when the text contains CTB_ONLINE, into the
 * listing of accounting inconsistencies. On the usual road, Translate asks a database function for
 * the readable message and shows it modally, keeping the raw text for the copy menu. The other
 * road records the inconsistencies, calls the registered listing and then clears the rows. The
 * listing and the clipboard writer are registered from outside and held in function-local statics.
 */
#include "frame/U_Erro.h"

#include <set>

#include "platform/db/Query.h"

namespace U_Erro {

namespace {

ListaInconsistencias& Lista() {
  static ListaInconsistencias l;
  return l;
}

// The last copied text is kept beside the writer, so it can be read back even when no writer is
// registered.
struct AreaTransferencia {
  std::string texto;
  std::function<void(const std::string&)> escreve;
};

AreaTransferencia& Area() {
  static AreaTransferencia a;
  return a;
}

template <class T>
T* Novo(ui::TComponent* owner, const std::string& name, ui::TControl* parent) {
  T* c = ui::Create<T>(owner);
  c->SetName(name);
  // Decided at compile time: for a type that is not a TControl the SetParent call is left out, so
  // the same helper also makes menus and menu items.
  if constexpr (std::is_base_of_v<ui::TControl, T>) {
    if (parent) c->SetParent(parent);
  }
  return c;
}

// The rows of the inconsistency table by ROWID: the accounting road clears only the rows that its
// own recording block added, never another session's.
std::set<std::string> RowidsInconsistencia() {
  db::TQuery q("Data_Base");
  q.SQL.Add("select rowid rid from korda_fis.inconsistencia_contabilizacao");
  q.Open();
  std::set<std::string> r;
  for (; !q.Eof(); q.Next()) r.insert(q.Fields(0)->AsString());
  return r;
}

}  // namespace

void RegistraListaInconsistencias(ListaInconsistencias lista) { Lista() = std::move(lista); }

void CopiaParaAreaTransferencia(const std::string& texto) {
  Area().texto = texto;
  if (Area().escreve) Area().escreve(texto);
}

std::string TextoAreaTransferencia() { return Area().texto; }

void RegistraAreaTransferencia(std::function<void(const std::string&)> escreve) { Area().escreve = std::move(escreve); }

TF_Erro::TF_Erro(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  SetName("F_Erro");
  Caption = "Mensagem";
  BorderStyle = ui::TFormBorderStyle::bsNone;
  Position = ui::TPosition::poScreenCenter;
  Color = ui::clWhite;
  Width = 479;
  Height = 208;
  Image1 = Novo<ui::TImage>(this, "Image1", this);
  Image1->Align = ui::TAlign::alClient;
  Image1->Stretch = true;
  Image2 = Novo<ui::TImage>(this, "Image2", this);
  Image2->Width = 53;
  Image2->Height = 57;
  Memo1 = Novo<ui::TMemo>(this, "Memo1", this);
  Memo1->ReadOnly = true;
  Memo1->Width = 305;
  Memo1->Height = 90;
  Memo1->Font.Color = ui::clNavy;
  PopupMenu1 = Novo<ui::TPopupMenu>(this, "PopupMenu1", nullptr);
  Copiarinformaestcnicas1 = Novo<ui::TMenuItem>(this, "Copiarinformaestcnicas1", nullptr);
  Copiarinformaestcnicas1->Caption = "Copiar informações técnicas";
  Fechar1 = Novo<ui::TMenuItem>(this, "Fechar1", nullptr);
  Fechar1->Caption = "Fechar";
  Fechar1->ShortCut = ui::TextToShortCut("Enter");
  PopupMenu1->Items()->Add(Copiarinformaestcnicas1);
  PopupMenu1->Items()->Add(Fechar1);
  Memo1->PopupMenu = PopupMenu1;
  SpeedButton1 = Novo<ui::TSpeedButton>(this, "SpeedButton1", this);
  SpeedButton1->Caption = "&OK";
  SpeedButton1->Flat = true;
  SpeedButton1->Font.Color = ui::clNavy;
  SpeedButton1->Font.Bold = true;
  SpeedButton1->OnClick = [this](ui::TComponent* s) { SpeedButton1Click(s); };
  // The menu item, with its Enter shortcut, shares the button's handler, so both close the window
  // with mrOk.
  Fechar1->OnClick = [this](ui::TComponent* s) { SpeedButton1Click(s); };
  Copiarinformaestcnicas1->OnClick = [this](ui::TComponent* s) { Copiarinformaestcnicas1Click(s); };
}

// Setting ModalResult is what ends the ShowModal call in Translate.
void TF_Erro::SpeedButton1Click(ui::TComponent*) { ModalResult = ui::mrOk; }

std::string TF_Erro::InformacoesTecnicas() const {
  std::string memo;
  // CR LF goes between the lines, not before the first: the lines A and B give A, CR LF, B.
  for (std::size_t i = 0; i < Memo1->Lines.size(); ++i) memo += (i ? "\r\n" : "") + Memo1->Lines[i];
  return "****** Mensagem Exibida ******\r\n" + memo + "\r\n\r\n****** Mensagem Técnica ******\r\n" + sMensagemTecnica;
}

void TF_Erro::Copiarinformaestcnicas1Click(ui::TComponent*) { CopiaParaAreaTransferencia(InformacoesTecnicas()); }

void TF_Erro::Translate(ui::TComponent*, const std::exception& E) {
  std::string mensagem = E.what();
  if (mensagem.find("CTB_ONLINE") != std::string::npos) {
    EstradaContabil();
    return;
  }
  // The memo will show only the database's wording, so the raw text is kept here for
  // InformacoesTecnicas.
  sMensagemTecnica = mensagem;
  {
    // The inner block ends the query's life before ShowModal, so it is not held while the window
    // waits for the user.
    db::TQuery q("Data_Base");
    q.SQL.Add("select korda.pkg_erro.mensagem_erro(:1) mensagem from dual");
    // Bound as a parameter, so quotes inside the error text cannot break the statement.
    q.ParamByName("1").SetAsString(mensagem);
    q.Open();
    Memo1->SetText(q.FieldByName("mensagem")->AsString());
  }
  ShowModal();
}

void TF_Erro::EstradaContabil() {
  // The snapshot must come before the recording block. With rows A and B before it and A, B and C
  // after it, nossas holds only C.
  std::set<std::string> antes = RowidsInconsistencia();
  {
    db::TQuery q("Data_Base");
    q.SQL.Add(std::string("BEGIN") + "  KORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;" + "END;");
    q.ExecSQL();
  }
  std::set<std::string> nossas;
  for (const std::string& r : RowidsInconsistencia())
    if (!antes.count(r)) nossas.insert(r);
  // Runs after the listing on both roads, normal return and exception, so the new rows do not
  // outlive the call that showed them.
  auto zera = [&] {
    db::TQuery q("Data_Base");
    q.SQL.Add("BEGIN  KORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;END;");
    q.ExecSQL();
    db::TQuery d("Data_Base");
    d.SQL.Add("DELETE KORDA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE ROWID = :RID");
    // One statement is run again for each noted ROWID; with no new rows the loop does nothing.
    for (const std::string& r : nossas) {
      d.ParamByName("RID").SetAsString(r);
      d.ExecSQL();
    }
  };
  try {
    // With no listing registered, the rows are still recorded and cleared, but nothing is shown.
    if (Lista()) Lista()();
  } catch (...) {
    zera();
    throw;
  }
  zera();
}

ui::TComponent* CriaF_Erro(ui::TComponent* owner) { return ui::Create<TF_Erro>(owner); }

void TraduzF_Erro(ui::TComponent& erro, ui::TComponent* Sender, const std::exception& E) {
  // Casting the address gives null for a component of another class, which is then ignored;
  // casting the reference would throw instead.
  if (auto* f = dynamic_cast<TF_Erro*>(&erro)) f->Translate(Sender, E);
}

}  // namespace U_Erro
