// The steps after billing in the server screen of the host's tour, on load manifest 5320 of company 53
// (which issues through the document server): the carrier's e-mails of the 23 invoices, queued in the
// outbox and delivered to an in-process SMTP server (10, 10 and 3 invoices to each of the carrier's
// two addresses); CT-e 5351 registered at an in-process stand-in of its insurer (the registration
// number on the trip order and on MDF-e 5371) and the pending cancellation of CT-e 5356 retried; the
// slips of the receivables of account 5330 registered at an in-process slip registration service and
// their PDFs stored, the receivable the account's our-number range no longer covers reported. The
// first stored slip is written to out/pos-faturamento-servidor/.
#include "host/DemoCamadas.h"

#include <stdexcept>

#if defined(KORDA_HOST_BOLETOS_PEER) && defined(KORDA_HOST_SEGURO_PEER)
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/Schema.h"
#include "erpdb/SeedPosFaturamentoServidor.h"
#include "fiscalkit/foundation/Segredos.h"
#include "frame/U_KORDA.h"
#include "host/EnvioNotificacoes.h"
#include "module/PassosInstalacao.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"
#include "peers/RegBoletoPeer.h"
#include "peers/SeguradoraPeer.h"
#include "peers/SmtpSink.h"
#endif

namespace host {

void DemoCamadas::PosFaturamentoServidor() {
#if defined(KORDA_HOST_BOLETOS_PEER) && defined(KORDA_HOST_SEGURO_PEER)
  namespace fs = std::filesystem;
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  if (ValorSql("select count(*) from korda_fis.empresa where codigo_empresa = 53") == "0")
    erpdb::SeedPosFaturamentoServidor(*banco);
  const fs::path saida = fs::path(out_) / "pos-faturamento-servidor";
  fs::create_directories(saida);
  const PastaPrivada pasta("korda-pos-servidor");
  const auto pki = crypto::WriteTestCertificates(crypto::MakeTestCertificates(SegredoDaExecucao()),
                                                 (pasta.Caminho() / "certs").string());

  // The steps as the module binds them; the slip the screen would open is kept in the output folder.
  U_eDoc_Nativo::TServicosPosFaturamento s = instalacao::ServicosPosFaturamento();
  std::vector<double> vistos;
  s.VisualizarBoletoGerado = [&vistos](double titulo) {
    vistos.push_back(titulo);
    return true;
  };
  s.Esperar = [](int) {};
  auto passos = std::make_shared<U_eDoc_Nativo::TPassosPosFaturamento>(s);

  auto* f = ui::Create<U_eDoc::TF_eDoc>(ui::Application());
  struct Libera {
    U_eDoc::TF_eDoc* f;
    ~Libera() { f->Free(); }
  } libera{f};
  f->DefinirPassos(passos);
  AbreRomaneio(*f, 5320);
  auto painel = [this, f] {
    for (const auto& l : f->RichProgresso->Lines())
      if (!l.Text.empty()) Linha(std::string("korda-host:   ") + (l.Color == ui::clRed ? "(vermelho) " : "") + l.Text);
    f->RichProgresso->Clear();
  };

  // The carrier's e-mails, delivered by the outbox sender.
  f->EnviarEmailTransportadora(*f->selecionarNFe());
  painel();
  peers::SmtpSink servidor;
  if (EntregaNotificacoes(servidor.Port()) < 0) throw std::runtime_error("a fila de notificações não foi entregue");
  int daCarga = 0;
  for (const peers::ReceivedMail& m : servidor.Messages()) {
    if (m.Data.find("Subject: Carga do romaneio 5320") == std::string::npos) continue;
    ++daCarga;
    const std::string texto = TextoRecebido(m.Data);
    size_t notas = 0;
    for (size_t p = texto.find("     Nota: "); p != std::string::npos; p = texto.find("     Nota: ", p + 1)) ++notas;
    Linha("korda-host:   servidor SMTP recebeu de " + m.From + " para " + m.Recipients.front() + ": " +
          std::to_string(notas) + " notas" +
          (texto.find("CONTINUE...") != std::string::npos ? " (continua no próximo e-mail)" : ""));
  }
  if (daCarga != 6) throw std::runtime_error("a transportadora não recebeu os seis e-mails da carga");

  // The insurance of CT-e 5351 and the pending cancellation of CT-e 5356.
  if (!std::getenv("KORDA_FISCALKIT_KEY")) setenv("KORDA_FISCALKIT_KEY", SegredoDaExecucao().c_str(), 1);
  const std::string senha = SegredoDaExecucao();
  peers::HttpPeerOptions tls;
  tls.Tls = true;
  tls.CertFile = pki.serverCertPem;
  tls.KeyFile = pki.serverKeyPem;
  peers::SeguradoraPeer seguradora("valearaguaia", senha, tls);
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("update korda_fis.seguradora set senha_web_service = :senha where id_seguradora = 5360");
    q.ParamByName("senha").SetAsString(vizGov::SegredoGuardado(senha));
    q.ExecSQL();
  }
  rtl::SaveFileBytes((pasta.Caminho() / "averbacaoConfig.ini").string(),
                     "[Servico]\nHost=" + seguradora.Host() + "\nCA=" + pki.caPem + "\n");
  U_ControleEdoc::DefinirDiretorioConfiguracao(pasta.Caminho().string() + "/");
  struct Configuracao {
    ~Configuracao() { U_ControleEdoc::DefinirDiretorioConfiguracao(""); }
  } configuracao;
  {
    db::TQuery cte("Data_Base");
    cte.SQL.Add("SELECT ID_CTE, SITUACAO, NUMERO_DOCUMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 5351");
    cte.Open();
    passos->processarAverbacaoCTe(*f, cte);
  }
  painel();
  U_KORDA::LimpaClausulaIn(1);
  f->btnAverbarSeguroClick();
  painel();
  Linha("korda-host:   seguro do CT-e 5351: " +
        ValorSql("select situacao_averbacao || ' ' || numero_averbacao from korda_fis.cte_seguro where id_cte = 5351") +
        "; pedido da viagem: " +
        ValorSql("select numero_averbacao from korda_fis.cte_viagem_pedido_seguro where id_cte_viagem_pedido = 5354") +
        "; averbações do MDF-e 5371: " +
        ValorSql("select count(*) from korda_fis.mdfe_seguro_averbacao where id_mdfe_seguro = 5381") +
        "; CT-e 5356: " + ValorSql("select situacao_averbacao from korda_fis.cte_seguro where id_cte = 5356"));
  if (ValorSql("select situacao_averbacao from korda_fis.cte_seguro where id_cte = 5351") != "A")
    throw std::runtime_error("o CT-e 5351 não foi averbado");

  // The slips of the service's account.
  peers::RegBoletoPeer servico(pki.serverCertPem, pki.serverKeyPem);
  const RegBoletoDoTour apontado(servico.UrlPrincipal(), servico.UrlSecundario(), pki.caPem);
  Linha("korda-host:   tipo de remessa dos títulos do romaneio: " + f->tipoRemessaBoleto());
  f->gerenciaBoletosRegBoleto();
  painel();
  for (const char* t : {"5341", "5342"})
    Linha(std::string("korda-host:   título ") + t + ": nosso número " +
          ValorSql(std::string("select nosso_numero from korda_fin.titulo_receber_cobranca where "
                               "sequencial_titulo_receber = ") + t) +
          ", id " +
          ValorSql(std::string("select id_integracao_regboleto from korda_fin.titulo_receber where "
                               "sequencial_titulo_receber = ") + t) +
          ", " +
          ValorSql(std::string("select count(*) from korda_fin.titulo_receber_boleto where sequencial_titulo_receber = ") +
                   t) +
          " PDF guardado");
  if (vistos.empty()) throw std::runtime_error("nenhum boleto do RegBoleto foi guardado");
  db::TQuery pdf("Data_Base");
  pdf.SQL.Add("select boleto_impresso from korda_fin.titulo_receber_boleto where sequencial_titulo_receber = :t");
  pdf.SQL.Add(" order by data_criacao desc");
  pdf.ParamByName("t").SetAsFloat(vistos.front());
  pdf.Open();
  if (pdf.IsEmpty()) throw std::runtime_error("o boleto do título 5341 não foi guardado");
  rtl::SaveFileBytes((saida / "boleto-5341.pdf").string(), pdf.Fields(0)->AsString());
  Linha("korda-host:   pos-faturamento-servidor/boleto-5341.pdf (o boleto que a tela abre)");
#else
  Linha("korda-host:   (indisponível: o serviço RegBoleto, a seguradora e o servidor SMTP de teste não foram compilados)");
#endif
}

}  // namespace host
