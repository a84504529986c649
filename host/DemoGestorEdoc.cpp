// The document-server step of the host's tour: company 2 of the demo database issues through the
// document server ("Gestor eDoc"), played in-process. A correction letter for its authorised
// invoice 2001 is typed in the letter screen, sent, recorded with its protocol and mailed to the
// recipient's billing addresses; its PDF is fetched from the server; then the invoice's event list
// looks the events up at the server, keeps them and saves the letter's XML.
#include <stdexcept>

#include "host/DemoCamadas.h"

#ifdef KORDA_HOST_GESTOR_PEER
#include <filesystem>

#include "edoc/events/GestorEdoc.h"
#include "edoc/events/U_CartaCorrecaoEletronica.h"
#include "edoc/events/U_Consultar_Eventos_NFe.h"
#include "erpdb/Schema.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "tests/edoc/events/Modal.h"
#include "peers/GestorEdocPeer.h"
#endif

namespace host {

#ifdef KORDA_HOST_GESTOR_PEER
namespace {

std::string Texto(const std::string& sql) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields(0)->AsString();
}

}  // namespace
#endif

void DemoCamadas::GestorEdoc() {
#ifdef KORDA_HOST_GESTOR_PEER
  namespace fs = std::filesystem;
  const fs::path pasta = fs::path(out_) / "gestor-edoc";
  fs::create_directories(pasta);
  // The company works in its own session: the event list reads the current company's access.
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base", "DEMO", "2");
  const std::string chave = Texto("select chave_acesso from korda_nfe.nota_fiscal where id_nota_fiscal = 513");
  if (chave.size() != 44) throw std::runtime_error("a nota 2001 da empresa 2 não tem chave de acesso");

  // The server knows the company by its tax number, group, user and a password of this run only.
  peers::GestorEdocPeer servidor;
  const std::string senha = SegredoDaExecucao();
  servidor.CadastraEmpresa("12345678000276", {"FILIAL", "edoc", senha});
  peers::GestorEdocPeer::Documento nota;
  nota.protocolo = "150260000002001";
  servidor.CadastraDocumento(chave, nota);
  {
    db::TQuery q("Data_Base");
    q.SQL.SetText(
        "update korda_nfe.parametros set edoc_porta = :porta, edoc_senha = :senha, xml_porta = :porta, "
        "xml_senha = :senha_xml where codigo_empresa = 2");
    q.ParamByName("porta").SetAsInteger(std::stoi(servidor.Porta()));
    q.ParamByName("senha").SetAsString(GestorEdoc::SenhaGuardada("KORDA_NFE.PARAMETROS", "EDOC_SENHA", senha));
    q.ParamByName("senha_xml").SetAsString(GestorEdoc::SenhaGuardada("KORDA_NFE.PARAMETROS", "XML_SENHA", senha));
    q.ExecSQL();
  }
  Linha("  Gestor eDoc em " + servidor.Host() + ":" + servidor.Porta() + " (empresa 2, mensageiro \"M\")");

  // The letter typed by the user, sent, recorded and mailed.
  std::string log, pdf;
  int16_t cartas = 0;
  eventos_teste::RodaModal<U_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica>(
      "click B_Novo\n"
      "type cxMemoTextoCorrecao \"Peso líquido correto: 1.180,500 kg em 42 caixas\"\n"
      "click B_Grava\n"
      "expect-message \"Carta de Correção enviada com sucesso! \"\n"
      "answer OK\n",
      [&](U_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica& f) {
        f.IdHTTP1.ReadTimeout = 10000;
        try {
          f.gerenciarCCE(513, cartas);
        } catch (...) {
          Linha("  | " + f.F_Detalhe->logProgresso->PlainText());
          throw;
        }
        log = f.F_Detalhe->logProgresso->PlainText();
        if (cartas > 0) pdf = f.BaixarPdfCCe();
      });
  rtl::TStringList linhas;
  linhas.SetText(log);
  for (std::size_t i = 0; i < linhas.Count(); ++i)
    if (!linhas[i].empty()) Linha("  | " + linhas[i]);
  const std::string carta = Texto(
      "select sequencial_evento || ' ' || numero_protocolo from korda_nfe.nota_fiscal_cce where id_nota_fiscal = 513 "
      "order by sequencial_evento desc");
  if (cartas < 1 || carta.empty()) throw std::runtime_error("a carta de correção da nota 2001 não foi registrada");
  Linha("  carta de correção registrada: sequência e protocolo " + carta + "; " +
        std::to_string(servidor.Emails().size()) + " e-mail(s) pedidos ao servidor");
  const fs::path destinoPdf = pasta / (chave + "-cce.pdf");
  fs::copy_file(pdf, destinoPdf, fs::copy_options::overwrite_existing);
  Linha("  PDF da carta pelo servidor: " + fs::relative(destinoPdf, fs::path(out_)).string());

  // The event list: the server's events kept once, the letter's XML saved.
  eventos_teste::RodaModal<U_Consultar_Eventos_NFe::TF_Consultar_Eventos_NFe>(
      "click B_Imprime\n"
      "click b_SelecionarTodos\n"
      "click B_Exportar\n"
      "choose-folder " + pasta.string() + "\n"
      "answer Não\n",
      [&](U_Consultar_Eventos_NFe::TF_Consultar_Eventos_NFe& f) { f.ConsultaEventosNFe(513); });
  const std::string eventos = Texto(
      "select count(*) || ' evento(s), o último ' || max(tipo) || ' protocolo ' || max(protocolo) "
      "from korda_nfe.nota_fiscal_eventos where id_nota_fiscal = 513");
  Linha("  lista de eventos da nota 2001: " + eventos);
  int xmls = 0;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().extension() == ".xml") {
      ++xmls;
      Linha("  XML do evento: " + fs::relative(e.path(), fs::path(out_)).string());
    }
  if (xmls == 0) throw std::runtime_error("a lista de eventos não gravou o XML da carta");
#else
  Linha("  Gestor eDoc de teste não disponível nesta compilação");
#endif
}

}  // namespace host
