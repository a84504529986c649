/*
 * Sets up a working folder for the NFC-e tests and points a configured component at it. The
 * constructor writes certificates, dictionaries, schemas and server lists under the temporary
 * folder, then sets the component's paths. Conversion and signing run on that folder, and starting
 * the peer rewrites both server lists with its addresses.
 */
#include "NFCeAmbiente.h"

#include <filesystem>

#include "platform/rtl/StrUtils.h"

namespace fs = std::filesystem;

namespace nfceteste {

namespace {
// Built on the first call and kept for the whole run, so each Ambiente writes its files from the
// same set.
const crypto::TestCertificateSet& Certificados() {
  static const crypto::TestCertificateSet set = crypto::MakeTestCertificates("1234");
  return set;
}

std::string Enderecos() {
  return "[URLQRCODE]\r\nSP_6.0=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\r\n"
         "[URLCONSULTACHAVE]\r\nSP=" + kUrlChave + "\r\n";
}
}  // namespace

std::string Tx2(const nfce_fixture::Linhas& aLinhas) {
  std::string t;
  for (const auto& [k, v] : aLinhas) {
    if (k == "qrCode_ZX02" || k == "urlChave_ZX03") continue;
    // An empty value under an all-capitals name is a command and is written bare, as "SALVAR". A
    // field such as xNome_C03 keeps its "=" even when empty, and INCLUIRPARTE with the value I80
    // gives "INCLUIRPARTE=I80".
    t += (v.empty() && k == rtl::UpperCase(k)) ? k + "\n" : k + "=" + v + "\n";
  }
  return t;
}

Ambiente::Ambiente() {
  certs = crypto::WriteTestCertificates(Certificados(), tmp.Path() + "certs");
  const std::string conv = tmp.Path() + "Templates/vm60/Conversor";
  fs::create_directories(conv);
  for (const auto& e : fs::directory_iterator(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfce/data"))
    if (e.path().extension() == ".xml") fs::copy_file(e.path(), conv + "/" + e.path().filename().string());
  // The schemas of the messages, with the NFC-e's own command map.
  const std::string esquemas = tmp.Path() + "Esquemas/vm60";
  fs::create_directories(esquemas);
  for (const auto& e : fs::directory_iterator(std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4"))
    fs::create_symlink(e.path(), esquemas + "/" + e.path().filename().string());
  // copy_file refuses an existing target, so the linked schema folder must not bring a Mapping.txt
  // of its own.
  fs::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfce/data/Mapping.txt", esquemas + "/Mapping.txt");
  tmp.Write("nfceServidoresHom.ini", "[SP]\r\nNfeStatusServico4=https://127.0.0.1:1/status\r\n" + Enderecos());
  tmp.Write("nfceServidoresProd.ini", "[URLQRCODE]\r\nSP=https://www.nfce.fazenda.sp.gov.br/qrcode\r\n");
  c.SetUF("SP");
  c.CNPJ = "11222333000181";
  c.CaminhoCertificado = certs.companyPfx;
  c.SenhaCertificado = "1234";
  c.ArquivoCAConfiavel = certs.caPem;
  c.SetArquivoServidoresHom("nfceServidoresHom.ini");
  c.SetArquivoServidoresProd("nfceServidoresProd.ini");
  c.SetDiretorioTemplates(tmp.Path() + "Templates/");
  c.SetDiretorioEsquemas(tmp.Path() + "Esquemas/");
  c.SetDiretorioLog(tmp.Path() + "Log/");
  c.SetDiretorioXmlDestinatario(tmp.Path() + "XmlDestinatario/");
  // Has to match the pl_009o that Converter asks for, since a package of another manual version is
  // refused.
  c.SetVersaoManual(vizNFCeUtils::vm60);
  c.DanfceSettings().TokenNFCe = kCSC;
  c.DanfceSettings().IdTokenNFCe = "000001";
}

std::string Ambiente::Converter(const std::string& aTx2) {
  return c.ConverterLoteParaXml(aTx2, vizNFeModel::lkTXTDataSet, vizNFCeUtils::pl_009o);
}

std::string Ambiente::Assinada(int aNumero) {
  return c.AssinarNota(Converter(Tx2(nfce_fixture::Cupom(vizNFCeUtils::pl_009o, 2, std::to_string(aNumero), ""))));
}

// Overwrites the caller's certificate, key, client CA and schema settings. A second call destroys
// the earlier peer, and references to it dangle.
peers::SefazPeer& Ambiente::IniciarSefaz(peers::SefazPeerOptions o) {
  o.CertFile = certs.serverCertPem;
  o.KeyFile = certs.serverKeyPem;
  o.ClientCAFile = certs.caPem;
  o.SchemaDir = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4";
  sefaz = std::make_unique<peers::SefazPeer>(o);
  tmp.Write("nfceServidoresHom.ini", sefaz->ListaServidores(false) + Enderecos());
  tmp.Write("nfceServidoresProd.ini", sefaz->ListaServidores(true));
  return *sefaz;
}

peers::SefazPeer& Ambiente::IniciarSefazComCSC() {
  peers::SefazPeerOptions o;
  // The id is written without leading zeros, as the QR link carries it: 000001 in the settings
  // becomes 1.
  o.CSCs = {{"1", kCSC}};
  return IniciarSefaz(o);
}

}  // namespace nfceteste
