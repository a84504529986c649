// The cattle-purchase step of the host's tour: the manager opened for purchase order 6101 of the
// demo company lists the documents of the order's settlements (entry notes, their complement, the
// returned output note, the cancelled and reversed notes), with what is still to send ticked; the
// user asks to cancel the authorised entry note, and the manager refuses it while the order has ICMS
// collection guides. What the tab shows and the refusal are written to the output folder.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Schema.h"
#include "erpdb/SeedOrdemCompra.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "host/DemoCamadas.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace fs = std::filesystem;

namespace host {

void DemoCamadas::AbaOrdemCompra() {
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  db::TQuery existe("Data_Base");
  existe.SQL.SetText("select count(*) from korda_pec.ordem_compra_gado where id_ordem_compra_gado = 6101");
  existe.Open();
  if (existe.Fields(0)->AsInteger() == 0) erpdb::SeedOrdemCompra(*banco);
  U_ControleEdoc::RegistrarComponenteNFeNativo();
  U_eDoc_Nativo::RegistrarGerenciadorNativo();
  auto* f = dynamic_cast<U_eDoc_Nativo::TF_eDoc_Nativo*>(U_ControleEdoc::criarGerenciadorEdoc(1));
  if (!f) throw std::runtime_error("o controlador não escolheu o gerenciador nativo para a empresa 1");
  // The user ticks only the authorised entry note (the fifth row), asks to cancel it, reads the
  // refusal and closes the screen; what the tab lists is read before it closes.
  std::string texto;
  int linhas = 0;
  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  for (const char* a : {"expect-form F_eDoc_Nativo", "untick DBTVOrdemCompra 1", "untick DBTVOrdemCompra 2",
                        "tick DBTVOrdemCompra 5", "click btnCancela", "answer OK", "close"})
    usuario->Add(a);
  ui::ScopedUiDriver scoped(usuario);
  auto fechar = f->OnClose;
  f->OnClose = [&](ui::TComponent* s, ui::TCloseAction& acao) {
    db::TQuery& q = f->Q_OrdemCompra;
    texto = "ordem de compra: 6101\naba: " + f->PageControl1->ActivePage()->Caption + "\n";
    for (q.First(); !q.Eof(); q.Next(), ++linhas)
      texto += std::string(q.FieldByName("SEL")->AsInteger() == 1 ? "[x] " : "[ ] ") +
               (q.FieldByName("TIPO")->AsString() == "S" ? "saída " : "entrada ") +
               q.FieldByName("NUMERO_DOCUMENTO")->AsString() + ": " + q.FieldByName("SITUACAO_NOTA")->AsString() +
               ", " + q.FieldByName("RAZAO")->AsString() + ", R$ " + q.FieldByName("VALOR_TOTAL")->DisplayText() +
               "\n";
    if (fechar) fechar(s, acao);
  };
  f->gerenciarOrdemCompra(6101);
  if (!usuario->Finished()) throw std::runtime_error("a aba Ordem de Compra não seguiu o roteiro do usuário");
  const auto mensagens = usuario->Messages();
  const std::string recusa = mensagens.empty() ? std::string() : mensagens.back();
  if (recusa.find("Guia(s) de Recolhimento de ICMS") == std::string::npos)
    throw std::runtime_error("o cancelamento da nota de entrada com guia de ICMS não foi recusado");
  texto += "cancelamento da nota 9106: " + recusa + "\n";
  const fs::path pasta = fs::path(out_) / "gerenciador";
  fs::create_directories(pasta);
  vizPaths::SaveToFile(texto, (pasta / "ordem-compra-6101.txt").string());
  Linha("korda-host:   ordem de compra 6101: " + std::to_string(linhas) +
        " documento(s) dos acertos; cancelamento recusado pela guia de ICMS (gerenciador/ordem-compra-6101.txt)");
  ui::Application()->ProcessMessages();
  if (linhas == 0) throw std::runtime_error("a aba Ordem de Compra da ordem 6101 está vazia");
}

}  // namespace host
