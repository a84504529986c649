// A stand-in module for the host's tests: it exports the entry points, records each call in
// the file named by KORDA_STUB_LOG, and shows a small modal screen and a question through the
// host's user-interface bridge.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "module/KordaHostApi.h"
#include "platform/db/Driver.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "platform/ui/StdCtrls.h"

namespace {

void Log(const std::string& line) {
  const char* path = std::getenv("KORDA_STUB_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

ui::TForm* F_NotasFiscais = nullptr;

// The module's dialogs and screens reach the user through the host's bridge.
void AttachUi(const KordaApplicationHandle* app) {
  const KordaUiHost* host = app->ui;
  auto d = std::make_shared<ui::ScriptedUiDriver>();
  d->AcceptBareAnswers = true;
  d->LineSource = [host](std::string& line, const std::string& what) {
    char buf[4096];
    if (!host->read_line(host->context, what.c_str(), buf, sizeof buf)) return false;
    line = buf;
    return true;
  };
  d->Echo = [host](const std::string& line) { host->show(host->context, line.c_str()); };
  ui::Application()->SetDriver(d);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void DBSync(void* application, const KordaDatabaseHandle* db, void*) {
  auto* app = static_cast<const KordaApplicationHandle*>(application);
  if (app) AttachUi(app);
  ui::Application()->CreateHandle();
  Log(std::string("DBSync ") + db->driver + " " + db->path + " (" + (app ? app->title : "sem aplicação") + ")");
  // Reads and consumes the host's session rows through the handed-over connection.
  auto* conn = static_cast<db::DriverConnection*>(db->connection);
  if (!conn) return;
  auto q = conn->Prepare("select name, c_value from korda.korda_session where name like '*BDE*%' order by n_value");
  q->Execute();
  std::vector<rtl::Variant> row;
  while (q->Fetch(row)) Log("  " + row[0].AsString().substr(5) + "=" + row[1].AsString());
  conn->Prepare("delete korda.korda_session where name like '*BDE*%'")->Execute();
  // A session of its own through the host's driver, asking for another user and another file: the
  // host gives its own user on its own database.
  char error[256] = "";
  void* own = db->open_session
                  ? db->open_session(db->context, "USER NAME=KORDA\nSERVER NAME=/tmp/outro.db\n", error, sizeof error)
                  : nullptr;
  if (!own) {
    Log(std::string("  sessão própria: ") + error);
    return;
  }
  std::unique_ptr<db::DriverConnection> sessao(static_cast<db::DriverConnection*>(own));
  auto u = sessao->Prepare("select user, count(*) from korda_fis.empresa");
  u->Execute();
  if (u->Fetch(row)) Log("  sessão própria: " + row[0].AsString() + ", " + row[1].AsString() + " empresas");
}

__attribute__((visibility("default"))) void Ex_F_NotasFiscais(void*, unsigned char modal) {
  F_NotasFiscais = ui::Create<ui::TForm>(ui::Application());
  F_NotasFiscais->SetName("F_NotasFiscais");
  F_NotasFiscais->Caption = "Notas Fiscais";
  auto* e = new ui::TEdit(F_NotasFiscais);
  e->SetName("E_Numero");
  e->SetParent(F_NotasFiscais);
  auto* b = new ui::TButton(F_NotasFiscais);
  b->SetName("B_Ok");
  b->SetParent(F_NotasFiscais);
  b->ModalResult = ui::mrOk;
  if (!modal) {
    // The list stays open; its button reports what was typed and closes it.
    b->OnClick = [e](ui::TComponent*) {
      Log("B_Ok numero=" + e->Text());
      F_NotasFiscais->Close();
    };
    F_NotasFiscais->OnClose = [](ui::TComponent*, ui::TCloseAction& a) { a = ui::TCloseAction::caFree; };
    F_NotasFiscais->Show();
    Log("Ex_F_NotasFiscais modal=0");
    return;
  }
  int result = F_NotasFiscais->ShowModal();
  int answer = 0;
  if (result == ui::mrOk)
    answer = ui::MessageDlg("Confirma a nota " + e->Text() + "?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo);
  Log("Ex_F_NotasFiscais modal=" + std::to_string(modal) + " result=" + std::to_string(result) +
      " answer=" + std::to_string(answer) + " numero=" + e->Text());
  F_NotasFiscais->Free();
  F_NotasFiscais = nullptr;
}

__attribute__((visibility("default"))) void KordaRunUserActions(void) {
  auto* d = dynamic_cast<ui::ScriptedUiDriver*>(&ui::Application()->Driver());
  if (d) d->RunIdle();
  ui::Application()->ProcessMessages();
  Log(std::string("KordaRunUserActions screens=") + std::to_string(ui::Application()->ComponentCount()));
}

__attribute__((visibility("default"))) void ex_impressao_guia_transito_marquel(KordaCertificateForm** form) {
  KordaCertificateForm* f = *form;
  Log("ex_impressao_guia_transito_marquel");
  std::string numero = f->ops->field(f, "numero_guia");
  f->ops->print_text(f, 1, 4, ("GUIA " + numero).c_str(), 1);
  f->ops->print_text(f, 3, 0, "Emitente", 0);
  f->ops->new_page(f);
  f->ops->print_text(f, 0, 2, "fim", 0);
}

__attribute__((visibility("default"))) void LibExit(void) {
  Log("LibExit");
  ui::Application()->DestroyComponents();
  ui::Application()->SetDriver(nullptr);
}

}  // extern "C"
