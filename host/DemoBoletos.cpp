// The slip-issuing step of the host's tour: the seeded receivables of banks 341 (with its PIX charge at
// the in-process provider), 104 (its our-number range near the end), 021, 399 (unregistered) and 237
// (the account that registers at the slip registration service) get their slips; each PDF is stored
// with its receivable and e-mailed through the outbox, which the installation's sender then delivers
// to an in-process SMTP server.
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "host/DemoCamadas.h"

#ifdef KORDA_HOST_BOLETOS_PEER
#include "erpdb/Schema.h"
#include "host/EnvioNotificacoes.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "printing/U_EmissaoBoletos.h"
#include "tests/peers/PixPeer.h"
#include "tests/peers/SmtpSink.h"
#endif

namespace fs = std::filesystem;

namespace host {

#ifdef KORDA_HOST_BOLETOS_PEER
namespace {

// The attachment names of a delivered message.
std::vector<std::string> NomesAnexos(const std::string& dados) {
  std::vector<std::string> r;
  const std::string marca = "filename=\"";
  for (size_t p = dados.find(marca); p != std::string::npos; p = dados.find(marca, p + 1)) {
    const size_t fim = dados.find('"', p + marca.size());
    if (fim != std::string::npos) r.push_back(dados.substr(p + marca.size(), fim - p - marca.size()));
  }
  return r;
}

}  // namespace
#endif

void DemoCamadas::EmissaoBoletos() {
#ifdef KORDA_HOST_BOLETOS_PEER
  // The module's screens work on the connection "Data_Base".
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  const fs::path certificados = fs::temp_directory_path() / ("korda-demo-pix-" + std::to_string(::getpid()));
  const crypto::TestCertificateFiles pki =
      crypto::WriteTestCertificates(crypto::MakeTestCertificates("1234"), certificados.string());
  struct Limpa {
    fs::path p;
    ~Limpa() {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } limpa{certificados};

  peers::PixPeer provedor(pki.serverCertPem, pki.serverKeyPem, pki.caPem);
  provedor.Credenciais("frigorifico-demo", "segredo-da-demo");
  printing::TConexaoPix pix;
  pix.ClientID = "frigorifico-demo";
  pix.ClientSecret = "segredo-da-demo";
  pix.ArqCertificado = pki.companyCertPem;
  pix.ArqChavePrivada = pki.companyKeyPem;
  pix.ArqCA = pki.caPem;
  pix.UrlApi = provedor.UrlApi();
  pix.UrlToken = provedor.UrlToken();
  pix.TimeOut = 5000;
  // The provider of the tour starts empty: a charge kept from an earlier run is not there to reuse.
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("UPDATE KORDA_FIN.TITULO_RECEBER SET PIX_TXID = NULL, PIX_LOCATION = NULL");
    q.SQL.Add(" WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 9701 AND 9705");
    q.ExecSQL();
  }

  const auto boletos = printing::EmitirBoletosDosTitulos({9701, 9702, 9703, 9704, 9705}, &pix);
  int falhas = 0;
  for (const printing::TBoletoRecebivel& b : boletos) {
    if (!b.avisoFaixa.empty())
      Linha("korda-host:   AVISO da faixa de nosso-número: " + rtl::StringReplace(b.avisoFaixa, "\r", " ", rtl::rfReplaceAll));
    if (!b.erro.empty()) {
      ++falhas;
      Linha("korda-host:   título " + std::to_string(static_cast<long long>(b.sequencialTitulo)) + ": ERRO " + b.erro);
      continue;
    }
    Linha("korda-host:   título " + std::to_string(static_cast<long long>(b.sequencialTitulo)) + " banco " + b.banco +
          ", nosso número " + b.nossoNumero + ": PDF de " +
          std::to_string(fs::file_size(b.emitido.arquivoPdf)) + " bytes guardado no título" +
          (b.emitido.emailNaFila ? ", e-mail na fila" : ", sem e-mail"));
    std::error_code ec;
    fs::remove(b.emitido.arquivoPdf, ec);
  }
  const auto cobrancas = provedor.Cobrancas();
  for (const auto& [txid, c] : cobrancas) Linha("korda-host:   cobrança PIX " + txid + " no provedor do banco 341");

  // The registration of receivable 9705 at the slip registration service goes here.

  peers::SmtpSink servidor;
  net::TIdSMTP smtp;
  smtp.Host = "127.0.0.1";
  smtp.Port = servidor.Port();
  smtp.ConnectTimeout = 5000;
  smtp.ReadTimeout = 5000;
  const EnvioNotificacoes envio = EnviaNotificacoesPendentes("Data_Base", smtp);
  for (const std::string& e : envio.erros) Linha("korda-host:   envio: ERRO " + e);
  for (const peers::ReceivedMail& m : servidor.Messages()) {
    std::string para;
    for (const std::string& d : m.Recipients) para += (para.empty() ? "" : ", ") + d;
    std::string anexos;
    for (const std::string& a : NomesAnexos(m.Data)) anexos += (anexos.empty() ? "" : ", ") + a;
    Linha("korda-host:   servidor SMTP recebeu de " + m.From + " para " + para + ", anexo " + anexos);
  }
  Linha("korda-host:   " + std::to_string(envio.enviadas) + " e-mail(s) entregue(s) e marcados como enviados");
  if (falhas > 0 || !envio.erros.empty() || cobrancas.size() != 1)
    throw std::runtime_error("nem todos os boletos foram emitidos e entregues");
#else
  Linha("korda-host:   (indisponível: o provedor PIX e o servidor SMTP de teste não foram compilados)");
#endif
}

}  // namespace host
