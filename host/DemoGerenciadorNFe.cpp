/*
 * Sets up and plays the native manager on load manifest 4480. The queries here reach the database
 * by the name Data_Base, so BancoProprio has to open it before the other helpers run SQL.
 * Romaneio4480 then runs the screen from a script, and Situacoes4480 reads back what the invoices
 * became.
 */
#include "host/DemoGerenciadorNFe.h"

#include <stdexcept>

#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Schema.h"
#include "frame/U_KORDA.h"
#include "host/DemoCamadas.h"
#include "host/DemoNFeHomologacao.h"
#include "host/DemoRoteiro.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace fs = std::filesystem;

namespace host {

std::unique_ptr<db::TDatabase> BancoProprio(const fs::path& pasta) {
  fs::create_directories(pasta);
  // The -wal and -shm files go too, since SQLite could otherwise apply a stale log to the new
  // database; removing an absent file is no error.
  for (const char* f : {"korda.db", "korda.db-wal", "korda.db-shm"}) fs::remove(pasta / f);
  return erpdb::OpenDemoDatabase((pasta / "korda.db").string(), "Data_Base");
}

void Executa(const std::string& sql) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  q.ExecSQL();
}

std::unique_ptr<U_ControleEdoc::TComponenteNFeNativo> ComponenteNFeDemo(HomologacaoLocal& h) {
  auto c = std::make_unique<U_ControleEdoc::TComponenteNFeNativo>();
  ConfigurarComponenteDemo(c->Componente(), h);
  c->Componente().AtualizarArquivoServidores = false;
  c->Componente().ValidarEsquemaAntesEnvio = true;
  c->Componente().SetArquivoServidoresHom((h.base / "nfeServidoresHom.ini").string());
  return c;
}

std::vector<std::string> Romaneio4480(HomologacaoLocal& h, const std::string& acoes) {
  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  f->DefinirComponentes(ComponenteNFeDemo(h), nullptr, nullptr);
  f->FIntervaloConsultaSefaz = 200;
  // The current function is copied first, or the replacement would call itself; a wait of 3000 ms
  // becomes 200.
  auto dormir = f->Dormir;
  f->Dormir = [dormir](int ms) { dormir(ms > 200 ? 200 : ms); };
  std::vector<std::string> vermelhas;
  GuardarFalhas(*f, vermelhas);
  // Each line of `acoes` must end in a newline, or its last step would merge with "close".
  auto usuario = ui::ScriptedUiDriver::FromText("expect-form F_eDoc_Nativo\n" + acoes + "close\n");
  ui::ScopedUiDriver scoped(usuario);
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(4480));
  f->gerenciarRomaneio();
  if (!usuario->Finished()) throw std::runtime_error("o roteiro do gerenciador não chegou ao fim");
  ui::Application()->ProcessMessages();
  return vermelhas;
}

std::unique_ptr<peers::SmtpSink> CorreioDemo(HomologacaoLocal& h) {
  peers::SmtpSinkOptions so;
  so.CertFile = (h.base / "certs" / "server.pem").string();
  so.KeyFile = (h.base / "certs" / "server.key").string();
  auto smtp = std::make_unique<peers::SmtpSink>(so);
  // The port is known only once the server exists, and the caller must keep the returned server
  // alive while mail is sent.
  Executa("UPDATE KORDA_NFE.PARAMETROS SET PORTA_SMTP = " + std::to_string(smtp->Port()) +
          " WHERE CODIGO_EMPRESA = 44");
  return smtp;
}

std::string Situacoes4480() {
  std::string s;
  // The states are joined without a separator.
  for (int id : {4401, 4403, 4404, 4405})
    s += ValorSql("select situacao from korda_nfe.nota_fiscal where id_nota_fiscal = " + std::to_string(id));
  return s;
}

}  // namespace host
