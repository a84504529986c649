/*
 * Builds a throwaway host folder in which an MDF-e component can sign, validate and send, and
 * wraps the command-line tools that check what it produces. The constructor comes first: it writes
 * the certificates, schemas and server lists under tmp, and Configurar then points a component at
 * those paths. The fixture TX2 is converted, signed and sent synchronously by the manifest
 * helpers. The signature and schema checks report success as an empty string and failure as the
 * tool's output, so a test can compare the result with "".
 */
#include "tests/fiscalkit/cte_mdfe/AmbienteMDFe.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

namespace fs = std::filesystem;

namespace {
// Made once per process, so all environments share one CA and one set of keys. The password here
// must match the SenhaCertificado given in Configurar.
const crypto::TestCertificateSet& Certificados() {
  static const crypto::TestCertificateSet set = crypto::MakeTestCertificates("1234");
  return set;
}
}  // namespace

std::string ListaServidoresMDFe(const std::string& aBase, bool aProducao) {
  std::string t = std::string("[Geral]\r\nendereco=") + vizMDFe::EnderecoPortalMDFe(aProducao) + "\r\n";
  for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                         "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"}) {
    t += std::string("[") + uf + "]\r\n";
    for (const char* s : {"MDFeStatusServico", "MDFeRecepcao", "MDFeRecepcaoSinc", "MDFeRetRecepcao", "MDFeConsulta",
                          "MDFeRecepcaoEvento", "MDFeConsultaNaoEncerradas", "MDFeConsultaDFe"})
      t += std::string(s) + "=" + aBase + "/mdfe/" + s + "\r\n";
    // This address is fixed: it ignores aBase and is the same in both environments.
    t += "MDFeConsultaQrCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\r\n";
  }
  return t;
}

AmbienteMDFe::AmbienteMDFe(bool aComPeer) {
  certs = crypto::WriteTestCertificates(Certificados(), tmp.Path() + "certs");
  std::string base = "https://127.0.0.1:9";
  if (aComPeer) {
    peers::SefazMDFePeerOptions o;
    o.CertFile = certs.serverCertPem;
    o.KeyFile = certs.serverKeyPem;
    o.ClientCAFile = certs.caPem;
    o.SchemaDir = kEsquemasMDFe;
    o.AtrasoMs = 2500;
    sefaz = std::make_unique<peers::SefazMDFePeer>(o);
    // The base can only be asked for once the peer exists, so the lists are written after this.
    base = sefaz->Url("");
  }
  // The files come from the v3.00 folder but are stored as 3.00a. copy_file does not copy
  // directories, so a subfolder in the source would make the constructor throw.
  const std::string esquemas = tmp.Path() + "Esquemas/3.00a";
  fs::create_directories(esquemas);
  for (const auto& e : fs::directory_iterator(kEsquemasMDFe))
    fs::copy_file(e.path(), esquemas + "/" + e.path().filename().string());
  tmp.Write("mdfeServidoresHom.ini", ListaServidoresMDFe(base, false));
  tmp.Write("mdfeServidoresProd.ini", ListaServidoresMDFe(base, true));
}

std::unique_ptr<vizMDFe::TvizMDFe> AmbienteMDFe::Componente() {
  auto c = std::make_unique<vizMDFe::TvizMDFe>();
  Configurar(*c);
  return c;
}

// Hands over paths into tmp, not file contents, so the environment has to outlive the component.
void AmbienteMDFe::Configurar(vizMDFe::TvizMDFe& c) {
  c.UF = "SP";
  c.CNPJ = "12345678000195";
  c.ArquivoServidoresHom = tmp.Path() + "mdfeServidoresHom.ini";
  c.ArquivoServidoresProd = tmp.Path() + "mdfeServidoresProd.ini";
  c.SetDiretorioEsquemas(tmp.Path() + "Esquemas/");
  c.SetDiretorioLog(tmp.Path() + "Log/");
  c.SetDiretorioXmlDestinatario(tmp.Path() + "XmlDestinatario/");
  c.CaminhoCertificado = certs.companyPfx;
  c.SenhaCertificado = "1234";
  c.ArquivoCAConfiavel = certs.caPem;
  c.ValidarEsquemaAntesEnvio = true;
  c.AtualizarArquivoServidores = false;
}

std::string Tx2Manifesto() {
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/mdfe/manifesto_rodo.tx2",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string VerificarAssinaturaMDFe(const AmbienteMDFe& a, const std::string& aXml, const std::string& aElemento,
                                    const std::string& aNo) {
  // The counter gives each check its own file, so earlier inputs stay in the folder.
  static int n = 0;
  const std::string arquivo = a.tmp.Write("xmlsec-mdfe-" + std::to_string(++n) + ".xml", aXml);
  // --id-attr:Id declares Id an identifier of aElemento; without it the signature's "#..."
  // reference could not be resolved.
  auto [rc, saida] =
      RodarComando("xmlsec1 --verify --trusted-pem '" + a.certs.caPem + "' --id-attr:Id " + aElemento +
                   (aNo.empty() ? std::string() : " --node-xpath \"" + aNo + "\"") + " '" + arquivo + "'");
  return rc == 0 ? std::string() : saida;
}

std::string ManifestoAssinado(vizMDFe::TvizMDFe& c) { return c.AssinarMDFe(c.ConverterTx2ParaXml(Tx2Manifesto())); }

// A refusal is recorded but does not stop the caller, which then gets "" if the answer has no
// nProt.
std::string AutorizarManifesto(vizMDFe::TvizMDFe& c) {
  const std::string r = c.EnviarMDFeSincrono(ManifestoAssinado(c));
  EXPECT_NE(r.find("<cStat>100</cStat>"), std::string::npos) << r;
  return Entre(r, "<nProt>", "</nProt>");
}

std::string DetalheEmArquivo(const AmbienteMDFe& a, const std::string& aEvento, const std::string& aElemento) {
  // Entre starts right after the element's name, so its attributes and the closing ">" of its
  // start tag are kept.
  std::string det = "<" + aElemento + Entre(aEvento, "<" + aElemento, "</" + aElemento + ">") + "</" + aElemento + ">";
  if (det.find("xmlns=") == std::string::npos)
    det.insert(1 + aElemento.size(), " xmlns=\"http://www.portalfiscal.inf.br/mdfe\"");
  static int n = 0;
  return a.tmp.Write("detalhe-" + std::to_string(++n) + ".xml", det);
}

std::string XmllintMDFe(const std::string& aArquivo, const std::string& aEsquema) {
  auto [rc, saida] =
      RodarComando("xmllint --noout --schema '" + kEsquemasMDFe + "/" + aEsquema + "' '" + aArquivo + "'");
  return rc == 0 ? std::string() : saida;
}

// The returned reference is to the component's own settings, so a test can go on changing them.
vizMDFeUtils::TvizEmailSettings& ConfigurarEmailMDFe(AmbienteMDFe& a, vizMDFe::TvizMDFe& c, int aPortaSmtp) {
  auto& m = c.EmailSettings();
  m.ServidorSmtp = "127.0.0.1";
  m.Porta = aPortaSmtp;
  m.EmailRemetente = "mdfe@frigorifico.com.br";
  m.EmailDestinatario = "logistica@cliente.com.br";
  m.Assunto = "Manifesto";
  m.Mensagem = "Segue o manifesto.";
  m.AnexarDAMDFEPDF = true;
  c.DAMDFESettings().ModeloRetrato = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/damdfe.rtm";
  c.SetDiretorioTemporario(a.tmp.Path() + "Temp/");
  return m;
}
