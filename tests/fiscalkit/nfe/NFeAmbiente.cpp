/*
 * Builds the folder, component and peer that the NF-e tests work with, and wraps the outside tools
 * that judge their XML. Constructing an Ambiente fills a temporary folder with certificates,
 * templates and schemas; IniciarSefaz then adds the server lists, and NovoComponente returns a
 * component whose paths point into that folder. Invoices come from one cached TX2 model in which
 * the numbers are replaced, and Autorizar takes them through conversion, signing, sending and the
 * receipt query. The xmllint and xmlsec1 helpers save the text to a numbered file, run the tool
 * through the shell and return an empty string on success. A static object gives the process its
 * own temporary directory.
 */
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"

namespace fs = std::filesystem;

namespace nfeteste {

// Made on the first call and shared afterwards. The literal passed here is the same one Configurar
// sets as SenhaCertificado.
const crypto::TestCertificateSet& Certificados() {
  static const crypto::TestCertificateSet set = crypto::MakeTestCertificates("1234");
  return set;
}

namespace {
// A file that cannot be opened reads as an empty string, without an error.
std::string Ler(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The first invoice of the model's golden TX2 batch.
const std::string& ModeloTx2() {
  static const std::string modelo = [] {
    const std::string t = Ler(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfe_model/golden/batch.tx2");
    // The search for the closing "SALVAR\n" starts at the first "SALVARITEM", so an earlier
    // "SALVAR" line cannot end the cut. The 7 is the length of "SALVAR\n", which keeps that line
    // in the model.
    return t.substr(0, t.find("SALVAR\n", t.find("SALVARITEM")) + 7);
  }();
  return modelo;
}

// Replaces the first "campo=" up to, but not including, its newline: nNF_B08 with value 7 becomes
// "nNF_B08=7". The field must be present, otherwise replace throws out_of_range. The text is taken
// by value, so the cached model stays unchanged.
std::string Trocar(std::string t, const std::string& campo, const std::string& valor) {
  const auto p = t.find(campo + "=");
  const auto fim = t.find('\n', p);
  return t.replace(p, fim - p, campo + "=" + valor);
}
}  // namespace

Ambiente::Ambiente() {
  certs = crypto::WriteTestCertificates(Certificados(), tmp.Path() + "certs");
  const std::string vm = tmp.Path() + "Templates/vm60/Conversor";
  fs::create_directories(vm);
  fs::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml", vm + "/NFeDataSets.xml");
  const std::string esquemas = tmp.Path() + "Esquemas/vm60";
  fs::create_directories(esquemas);
  for (const auto& e : fs::directory_iterator(std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4"))
    fs::copy_file(e.path(), esquemas + "/" + e.path().filename().string());
  fs::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe/data/Mapping.txt", esquemas + "/Mapping.txt");
}

// The peer belongs to this object: a second call replaces it, and the reference returned earlier
// is then dead. The client CA and the schema folder are overwritten even when the options name
// others.
peers::SefazPeer& Ambiente::IniciarSefaz(peers::SefazPeerOptions o) {
  // Certificate and key are set as a pair; a caller that names its own certificate must give its
  // key too.
  if (o.CertFile.empty()) {
    o.CertFile = certs.serverCertPem;
    o.KeyFile = certs.serverKeyPem;
  }
  o.ClientCAFile = certs.caPem;
  o.SchemaDir = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4";
  sefaz = std::make_unique<peers::SefazPeer>(o);
  // The lists are obtained from the peer itself, so it has to exist before they are written.
  tmp.Write("nfeServidoresHom.ini", sefaz->ListaServidores(false));
  tmp.Write("nfeServidoresProd.ini", sefaz->ListaServidores(true));
  return *sefaz;
}

std::unique_ptr<vizNFe::TvizNFe> Ambiente::NovoComponente() {
  auto c = std::make_unique<vizNFe::TvizNFe>();
  Configurar(*c);
  return c;
}

void Ambiente::Configurar(vizNFe::TvizNFe& aComponente) {
  auto* c = &aComponente;
  c->SetUF("SP");
  c->CNPJ = "12345678000195";
  c->CaminhoCertificado = certs.companyPfx;
  c->SenhaCertificado = "1234";
  c->ArquivoCAConfiavel = certs.caPem;
  c->SetArquivoServidoresHom("nfeServidoresHom.ini");
  c->SetArquivoServidoresProd("nfeServidoresProd.ini");
  c->SetDiretorioTemplates(tmp.Path() + "Templates/");
  c->SetDiretorioEsquemas(tmp.Path() + "Esquemas/");
  c->SetDiretorioLog(tmp.Path() + "Log/");
  c->SetDiretorioLogErro(tmp.Path() + "LogErro/");
  c->SetDiretorioXmlDestinatario(tmp.Path() + "XmlDestinatario/");
  c->AtualizarArquivoServidores = false;
  c->ChaveCriptografia = "chave-de-teste";
  c->TimeOut = 5000;
}

std::string Tx2Nota(int aNumero, const std::string& aExtras) {
  std::string t = Trocar(ModeloTx2(), "nNF_B08", std::to_string(aNumero));
  // Keeps the code at eight digits for numbers from zero up: invoice 1 gets 10000001, and the
  // highest possible value is 99999998.
  t = Trocar(t, "cNF_B03", std::to_string(10000000 + aNumero % 89999999));
  // The extras go directly in front of tpEmis_B22, so they must be whole lines that end with a
  // newline.
  if (!aExtras.empty()) t.insert(t.find("tpEmis_B22"), aExtras);
  return t;
}

// Each invoice ends with its own "SALVAR" line, so plain concatenation forms the batch; a count of
// zero gives an empty text.
std::string Tx2Lote(int aPrimeiro, int aQtde) {
  std::string t;
  for (int i = 0; i < aQtde; ++i) t += Tx2Nota(aPrimeiro + i);
  return t;
}

std::vector<std::string> Autorizar(vizNFe::TvizNFe& aComponente, int aQtde) {
  const std::string assinado = aComponente.AssinarNota(aComponente.ConverterLoteParaXml(
      Tx2Lote(1, aQtde), vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false));
  const std::string retorno = aComponente.ConsultarRecibo(
      vizNFeUtils::ObterNumeroRecibo(aComponente.EnviarNF("1", assinado, false)));
  // 104 means the batch was processed, which says nothing about each invoice. The check does not
  // end the function, and the keys come from the signed text, not from the answer.
  EXPECT_EQ(vizNFeUtils::GetValueTag("cStat", retorno), "104") << retorno;
  return Chaves(assinado);
}

std::vector<std::string> Chaves(const std::string& aXml) {
  std::vector<std::string> r;
  // The marker is 7 characters long: found at 100, the key is read from 107 to 150 and the next
  // search starts at 107.
  for (std::size_t p = 0; (p = aXml.find("Id=\"NFe", p)) != std::string::npos; p += 7)
    r.push_back(aXml.substr(p + 7, 44));
  return r;
}

namespace {
std::string Rodar(const std::string& cmd, const std::string& saida) {
  // The number reported is the raw status of system(), so on Linux an exit code of 1 shows as
  // (256). A tool that is not installed also gives a non-zero status and fails the test.
  const int rc = std::system((cmd + " >'" + saida + "' 2>&1").c_str());
  return rc == 0 ? std::string() : "(" + std::to_string(rc) + ") " + Ler(saida);
}
}  // namespace

std::string ValidarComXmllint(const std::string& aXml, const std::string& aEsquema, const std::string& aPasta) {
  static int n = 0;
  // The counter gives each call its own file, so earlier inputs and outputs stay readable. The
  // folder must end with a separator.
  const std::string arquivo = aPasta + "xmllint-" + std::to_string(++n) + ".xml";
  vizPaths::SaveToFile(aXml, arquivo);
  return Rodar("xmllint --noout --schema '" + std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4/" + aEsquema + "' '" +
                   arquivo + "'",
               arquivo + ".out");
}

std::string VerificarComXmlsec(const std::string& aXml, const std::string& aIdAttr, const std::string& aPasta,
                               const std::string& aNo) {
  static int n = 0;
  const std::string arquivo = aPasta + "xmlsec-" + std::to_string(++n) + ".xml";
  vizPaths::SaveToFile(aXml, arquivo);
  // Without a DTD, xmlsec1 must be told which element's Id attribute is an identifier, or the
  // signature's reference cannot be resolved. The XPath is put in double quotes because it
  // contains single ones.
  return Rodar("xmlsec1 --verify --trusted-pem '" + aPasta + "certs/ca.pem' --id-attr:Id " + aIdAttr +
                   (aNo.empty() ? std::string() : " --node-xpath \"" + aNo + "\"") + " '" + arquivo + "'",
               arquivo + ".out");
}

std::string VerificarRetEventoComXmlsec(const std::string& aXml, const std::string& aPasta) {
  // Selects the Signature directly under retEvento, so another signature in the same text is not
  // checked in its place. Using local-name() avoids registering a namespace prefix.
  return VerificarComXmlsec(aXml, "http://www.portalfiscal.inf.br/nfe:infEvento", aPasta,
                            "//*[local-name()='retEvento']/*[local-name()='Signature']");
}

// The reference returned is to the component's own settings, so tests can change a field between
// sends.
vizNFeUtils::TvizEmailSettings& ConfigurarEmail(vizNFe::TvizNFe& aComponente, int aPorta) {
  auto& m = aComponente.EmailSettings();
  m.ServidorSmtp = "127.0.0.1";
  m.Porta = aPorta;
  m.EmailRemetente = "nfe@frigorifico.com.br";
  m.EmailDestinatario = "compras@cliente.com.br";
  m.Assunto = "Carta de correção";
  m.Mensagem = "Segue a carta de correção.";
  return m;
}

namespace {

// The mails' private folders are counted in the temporary folder: each test process gets one of its
// own, so tests running side by side do not see each other's folders. Removed when the process ends.
struct PastaTemporariaPropria {
  PastaTemporariaPropria() {
    std::string modelo = (std::filesystem::temp_directory_path() / "korda-nfe-teste-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place. If it fails, pasta stays empty, TMPDIR
    // is left alone and the destructor removes nothing.
    if (::mkdtemp(modelo.data())) {
      pasta = modelo;
      ::setenv("TMPDIR", pasta.c_str(), 1);
    }
  }
  ~PastaTemporariaPropria() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (!pasta.empty()) std::filesystem::remove_all(pasta, ec);
  }
  std::string pasta;
} kPastaTemporaria;

}  // namespace

// temp_directory_path reads TMPDIR, so this looks in the process's own folder. Tests compare the
// count before and after sending.
int PastasDeEmail() {
  int n = 0;
  for (const auto& p : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    n += p.path().filename().string().rfind("korda-mail-", 0) == 0;
  return n;
}

}  // namespace nfeteste
