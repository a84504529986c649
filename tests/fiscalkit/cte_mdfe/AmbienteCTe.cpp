/*
 * Builds a temporary folder in which a CT-e component can talk to a local peer, and gives tests
 * the helpers to send, check and verify documents there. The constructor lays out certificates and
 * schemas, starts the peer from them and writes the server lists the peer supplies. Components
 * configured afterwards take their certificate paths from that same folder, so the environment
 * must outlive their use. The free functions cover the rest of a test: reading input, authorising
 * it, then checking an answer against a schema or a signature through an external command.
 */
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "platform/xml/SchemaValidator.h"

namespace fs = std::filesystem;

namespace {
const crypto::TestCertificateSet& Certificados() {
  // Made once per process and shared by every environment; the password must match the one
  // Configurar gives the component.
  static const crypto::TestCertificateSet set = crypto::MakeTestCertificates("1234");
  return set;
}
}  // namespace

AmbienteCTe::AmbienteCTe() {
  // Path() is joined without a slash, here and below, so it has to end in one.
  certs = crypto::WriteTestCertificates(Certificados(), tmp.Path() + "certs");
  const std::string esquemas = tmp.Path() + "Esquemas/4.00";
  fs::create_directories(esquemas);
  for (const auto& e : fs::directory_iterator(kEsquemasCTe))
    fs::copy_file(e.path(), esquemas + "/" + e.path().filename().string());
  // Neither copy overwrites, so a data file named like a schema already copied makes the
  // constructor throw.
  fs::copy(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/cte_mdfe/data", esquemas, fs::copy_options::recursive);
  peers::SefazCTePeerOptions o;
  o.CertFile = certs.serverCertPem;
  o.KeyFile = certs.serverKeyPem;
  o.ClientCAFile = certs.caPem;
  o.SchemaDir = kEsquemasCTe;
  o.AtrasoMs = 2500;
  sefaz = std::make_unique<peers::SefazCTePeer>(o);
  // The lists come from the peer, so it has to exist before they are written.
  tmp.Write("cteServidoresHom.ini", sefaz->ListaServidores(false));
  tmp.Write("cteServidoresProd.ini", sefaz->ListaServidores(true));
}

std::unique_ptr<vizCTe::TvizCTe> AmbienteCTe::Componente() {
  auto c = std::make_unique<vizCTe::TvizCTe>();
  Configurar(*c);
  return c;
}

void AmbienteCTe::Configurar(vizCTe::TvizCTe& c) {
  c.SetVersaoManual(vizCTeUtils::vm400);
  c.CNPJ = "12345678000195";
  c.CaminhoCertificado = certs.companyPfx;
  c.SenhaCertificado = "1234";
  c.ArquivoCAConfiavel = certs.caPem;
  c.ValidarEsquemaAntesEnvio = true;
  c.AtualizarArquivoServidores = false;
}

std::string ValidarResposta(const std::string& aXml, const std::string& aEsquema) {
  xml::SchemaValidator v(kEsquemasCTe);
  v.AddSchema("http://www.portalfiscal.inf.br/cte", aEsquema);
  std::string r;
  for (const auto& e : v.ValidateText(aXml)) r += e.text + "\n";
  return r;
}

std::string DadoCTe(const std::string& aNome) {
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/" + aNome, std::ios::binary);
  // A file that cannot be opened reads as an empty string, not as an error.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::pair<int, std::string> RodarComando(const std::string& aComando) {
  std::string saida;
  // The redirection binds to the last command only, if aComando chains several.
  FILE* p = ::popen((aComando + " 2>&1").c_str(), "r");
  if (!p) return {-1, "popen"};
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) saida.append(buf, n);
  // This is the wait status as pclose gives it: on Linux an exit code of 1 arrives as 256, so
  // compare it with 0.
  const int rc = ::pclose(p);
  return {rc, saida};
}

std::string VerificarAssinaturaCTe(const AmbienteCTe& a, const std::string& aXml, const std::string& aElemento,
                                   const std::string& aNo) {
  // Numbers the files across all environments, so a later call does not replace an earlier text.
  static int n = 0;
  const std::string arquivo = a.tmp.Write("xmlsec-" + std::to_string(++n) + ".xml", aXml);
  // The Id attribute is declared for aElemento because without a DTD xmlsec1 could not resolve the
  // signature's "#..." reference.
  auto [rc, saida] =
      RodarComando("xmlsec1 --verify --trusted-pem '" + a.certs.caPem + "' --id-attr:Id " + aElemento +
                   (aNo.empty() ? std::string() : " --node-xpath \"" + aNo + "\"") + " '" + arquivo + "'");
  return rc == 0 ? std::string() : saida;
}

std::string AutorizarCTeTeste(vizCTe::TvizCTe& c) {
  std::string xml = c.GerarXMLporTX2(DadoCTe("cte_rodo.tx2"));
  const std::string r = c.EnviarCTSincrono(c.AssinarCT(xml));
  const auto p = r.find("<nProt>");
  if (r.find("<cStat>100</cStat>") == std::string::npos || p == std::string::npos)
    throw std::runtime_error("CT-e de teste não autorizado: " + r);
  // "<nProt>" is 7 characters long: found at 40, the 15-digit protocol starts at 47.
  return r.substr(p + 7, 15);
}

std::string CCeCTeTeste(const std::string& aValor) {
  // aValor enters the markup as it is, so a value with & or < must come already escaped.
  return "<evCCeCTe><descEvento>Carta de Correcao</descEvento><infCorrecao><grupoAlterado>ide</grupoAlterado>"
         "<campoAlterado>natOp</campoAlterado><valorAlterado>" +
         aValor +
         "</valorAlterado></infCorrecao><xCondUso>A Carta de Correcao e disciplinada pelo Art. 58-B do "
         "CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de carta de correcao, para regularizacao de erro "
         "ocorrido na emissao de documentos fiscais relativos a prestacao de servico de transporte, desde que o erro "
         "nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
         "aliquota, diferenca de preco, quantidade, valor da prestacao;II - a correcao de dados cadastrais que "
         "implique mudanca do emitente, tomador, remetente ou do destinatario;III - a data de emissao ou de "
         "saida.</xCondUso></evCCeCTe>";
}

void ConfigurarEmailTeste(vizCTe::TvizCTe& c, int aPorta) {
  auto& m = c.EmailSettings();
  m.ServidorSmtp = "127.0.0.1";
  m.Porta = aPorta;
  m.EmailRemetente = "cte@frigorifico.com.br";
  m.EmailDestinatario = "tomador@cliente.com.br";
  m.Assunto = "Conhecimento de transporte";
  m.Mensagem = "Segue o conhecimento.";
}
