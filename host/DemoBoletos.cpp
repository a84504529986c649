// The slip-issuing step of the host's tour: the seeded receivables of banks 341 (with its PIX charge at
// the in-process provider), 104 (its our-number range near the end), 021, 399 (unregistered) and 237
// (the account that registers at the slip registration service) get their slips; each PDF is stored
// with its receivable and e-mailed through the outbox, which the installation's sender then delivers
// to an in-process SMTP server. The 237 receivable is then registered at the in-process slip registration
// service, whose PDF replaces its stored slip.
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "host/DemoCamadas.h"

#ifdef KORDA_HOST_BOLETOS_PEER
#include "erpdb/Schema.h"
#include "host/EnvioNotificacoes.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/rtl/Classes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ComCtrls.h"
#include "printing/U_EmissaoBoletos.h"
#include "printing/U_RegBoleto.h"
#include "peers/PixPeer.h"
#include "peers/RegBoletoPeer.h"
#include "peers/SmtpSink.h"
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

// The registered receivable as the e-document managers hand it to the slip registration service.
void AbreTituloRegBoleto(db::TQuery& q, double seq) {
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("SELECT TR.SEQUENCIAL_TITULO_RECEBER, TR.ID_INTEGRACAO_REGBOLETO, TRC.NOSSO_NUMERO NUMERO_TITULO_BANCO,");
  q.SQL.Add("  TR.NUMERO_TITULO, TR.DATA_VENCIMENTO, TR.VALOR, TRC.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT,");
  q.SQL.Add("  CC.NUMERO_CONTA CONTA_CORRENTE_DEFAULT, CC.DIGITO DIGITO_CONTA_CORRENTE_DEFAULT, AG.CODIGO_BANCO,");
  q.SQL.Add("  CCC.CODIGO_CEDENTE ID_ESPECIE_COBRANCA, REPLACE(REPLACE(REPLACE(E.CGC, '.', ''), '/', ''), '-', '') CNPJ,");
  q.SQL.Add("  '0' conta_homologada, NULL certificado_boleto_vencimento, 30 certificado_boleto_dias_aviso,");
  q.SQL.Add("  C.RAZAO_SOCIAL NOME_CLIENTE, C.CGC CNPJ_CLIENTE, C.ENDERECO, C.NUMERO ENDERECO_NUMERO_REGBOLETO, C.BAIRRO,");
  q.SQL.Add("  C.CEP, C.CIDADE, C.UF, 0 DESCONTO_ABATIMENTO, 2.5 VALOR_MULTA, 0 DIAS_PROTESTO");
  q.SQL.Add("  FROM KORDA_FIN.TITULO_RECEBER TR");
  q.SQL.Add("  JOIN KORDA_FIN.TITULO_RECEBER_COBRANCA TRC ON TRC.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER");
  q.SQL.Add("  JOIN KORDA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TRC.SEQUENCIAL_CONTA_CORRENTE");
  q.SQL.Add("  JOIN KORDA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA");
  q.SQL.Add("  JOIN KORDA_FIN.CONTA_CORRENTE_COBRANCA CCC ON CCC.SEQUENCIAL_CONTA_CORRENTE = CC.SEQUENCIAL_CONTA_CORRENTE");
  q.SQL.Add("  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = TR.CODIGO_EMPRESA");
  q.SQL.Add("  JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = TRC.CODIGO_CLIENTE");
  q.SQL.Add(" WHERE TR.SEQUENCIAL_TITULO_RECEBER = :SEQ");
  q.ParamByName("SEQ").SetAsFloat(seq);
  q.Open();
  if (q.Eof()) throw std::runtime_error("título " + std::to_string(static_cast<long long>(seq)) + " não encontrado");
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
  // Each slip stays stored with its receivable; a copy goes to the output folder for the user to open.
  const fs::path pasta = fs::path(out_) / "boletos";
  fs::create_directories(pasta);
  int falhas = 0;
  for (const printing::TBoletoRecebivel& b : boletos) {
    if (!b.avisoFaixa.empty())
      Linha("korda-host:   AVISO da faixa de nosso-número: " + rtl::StringReplace(b.avisoFaixa, "\r", " ", rtl::rfReplaceAll));
    if (!b.erro.empty()) {
      ++falhas;
      Linha("korda-host:   título " + std::to_string(static_cast<long long>(b.sequencialTitulo)) + ": ERRO " + b.erro);
      continue;
    }
    const std::string titulo = std::to_string(static_cast<long long>(b.sequencialTitulo));
    const fs::path copia = pasta / ("boleto-" + b.banco + "-titulo-" + titulo + ".pdf");
    fs::copy_file(b.emitido.arquivoPdf, copia, fs::copy_options::overwrite_existing);
    std::error_code ec;
    fs::remove(b.emitido.arquivoPdf, ec);
    Linha("korda-host:   título " + titulo + " banco " + b.banco + ", nosso número " + b.nossoNumero + ": PDF de " +
          std::to_string(fs::file_size(copia)) + " bytes guardado no título e em " + copia.lexically_normal().string() +
          (b.emitido.emailNaFila ? ", e-mail na fila" : ", sem e-mail"));
  }
  const auto cobrancas = provedor.Cobrancas();
  for (const auto& [txid, c] : cobrancas) Linha("korda-host:   cobrança PIX " + txid + " no provedor do banco 341");

  RegistroRegBoleto(pki.serverCertPem, pki.serverKeyPem, pki.caPem);

  peers::SmtpSink servidor;
  const int enviadas = EntregaNotificacoes(servidor.Port());
  for (const peers::ReceivedMail& m : servidor.Messages()) {
    std::string para;
    for (const std::string& d : m.Recipients) para += (para.empty() ? "" : ", ") + d;
    std::string anexos;
    for (const std::string& a : NomesAnexos(m.Data)) anexos += (anexos.empty() ? "" : ", ") + a;
    Linha("korda-host:   servidor SMTP recebeu de " + m.From + " para " + para + ", anexo " + anexos);
  }
  Linha("korda-host:   " + std::to_string(enviadas) + " e-mail(s) entregue(s) e marcados como enviados");
  if (falhas > 0 || enviadas < 0 || cobrancas.size() != 1)
    throw std::runtime_error("nem todos os boletos foram emitidos e entregues");
#else
  Linha("korda-host:   (indisponível: o provedor PIX e o servidor SMTP de teste não foram compilados)");
#endif
}

#ifdef KORDA_HOST_BOLETOS_PEER
struct RegBoletoDoTour::Antes {
  slips::TConfiguracaoRegBoleto configuracao;
};

RegBoletoDoTour::RegBoletoDoTour(const std::string& principal, const std::string& secundario, const std::string& ca)
    : antes_(std::make_unique<Antes>(Antes{slips::ConfiguracaoRegBoleto()})) {
  slips::TConfiguracaoRegBoleto& cfg = slips::ConfiguracaoRegBoleto();
  cfg.HostPrincipalHomologacao = principal;
  cfg.HostSecundarioHomologacao = secundario;
  cfg.Tls.CAFile = ca;
  cfg.ConnectTimeoutMs = 5000;
  cfg.ReadTimeoutMs = 5000;
  cfg.PausaPdfMs = 1;
}

RegBoletoDoTour::~RegBoletoDoTour() { slips::ConfiguracaoRegBoleto() = antes_->configuracao; }

// A run whose e-mails did not all go answers -1 after telling why.
int DemoCamadas::EntregaNotificacoes(int portaSmtp) {
  net::TIdSMTP smtp;
  smtp.Host = "127.0.0.1";
  smtp.Port = portaSmtp;
  smtp.ConnectTimeout = 5000;
  smtp.ReadTimeout = 5000;
  const EnvioNotificacoes envio = EnviaNotificacoesPendentes("Data_Base", smtp);
  for (const std::string& e : envio.erros) Linha("korda-host:   envio: ERRO " + e);
  return envio.erros.empty() ? envio.enviadas : -1;
}

// Registers receivable 9705, whose account remits through the slip registration service, at the
// in-process service (HTTPS) and stores the slip PDF it hands out in place of the one issued here.
void DemoCamadas::RegistroRegBoleto(const std::string& certificado, const std::string& chave, const std::string& ca) {
  const double seq = 9705;
  {
    db::TQuery conta("Data_Base");
    conta.SQL.Add("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORDA_FIN.TITULO_RECEBER_COBRANCA WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
    conta.ParamByName("SEQ").SetAsFloat(seq);
    conta.Open();
    const std::string tipo = conta.Eof() ? std::string() : printing::TipoRemessaConta(conta.Fields(0)->AsFloat());
    if (tipo != "PA" && tipo != "PM" && tipo != "PG")
      throw std::runtime_error("a conta do título 9705 não remete pelo RegBoleto (tipo de remessa '" + tipo + "')");
  }
  peers::RegBoletoPeer servico(certificado, chave);
  const RegBoletoDoTour apontado(servico.UrlPrincipal(), servico.UrlSecundario(), ca);

  db::TQuery titulo("Data_Base");
  AbreTituloRegBoleto(titulo, seq);
  data::TClientDataSet observacao;
  observacao.FieldDefs().Add("OBSERVACAO_BOLETO", data::ftString, 400);
  observacao.CreateDataSet();
  observacao.AppendRecord({rtl::Variant(std::string("Multa de R$ <valor_multa> após o vencimento."))});
  ui::TRichEdit log(nullptr);
  printing::IncluiBoletosRegBoleto(titulo, observacao, &log);
  AbreTituloRegBoleto(titulo, seq);
  printing::ImprimeBoletosRegBoleto(titulo, "GESTAO_VENDAS", "E-DOC", "", &log);
  bool erro = false;
  for (const ui::TRichLine& l : log.Lines()) {
    erro = erro || l.Color == ui::clRed;
    Linha(std::string("korda-host:   RegBoleto: ") + (l.Color == ui::clRed ? "ERRO " : "") + l.Text);
  }
  AbreTituloRegBoleto(titulo, seq);
  const std::string id = titulo.FieldByName("ID_INTEGRACAO_REGBOLETO")->AsString();
  const std::string situacao = id.empty() ? std::string() : printing::ConsultaSituacaoRegBoleto(titulo).situacao;
  const std::string pdf = printing::carregarBoleto(seq);
  if (erro || id.empty() || situacao.empty() || pdf.rfind("pb_", 0) != 0)
    throw std::runtime_error("o título 9705 não foi registrado no RegBoleto");
  // The slip the service handed out, as stored with the receivable, beside the ones issued here.
  db::TQuery guardado("Data_Base");
  guardado.SQL.Add("SELECT BOLETO_IMPRESSO FROM KORDA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
  guardado.SQL.Add(" ORDER BY DATA_CRIACAO DESC");
  guardado.ParamByName("SEQ").SetAsFloat(seq);
  guardado.Open();
  if (guardado.IsEmpty()) throw std::runtime_error("o boleto do RegBoleto do título 9705 não foi guardado");
  const fs::path copia = fs::path(out_) / "boletos" / "boleto-237-titulo-9705-regboleto.pdf";
  rtl::SaveFileBytes(copia.string(), guardado.Fields(0)->AsString());
  Linha("korda-host:   título 9705 registrado no RegBoleto: id " + id + ", situação " + situacao + ", PDF " + pdf +
        " guardado no título e em " + copia.lexically_normal().string());
}
#endif

}  // namespace host
