/*
 * Builds a self-contained NF-e test folder, runs a signed batch through the loopback peer and
 * checks what comes back. Control starts in PrepararHomologacao, whose HomologacaoLocal owns both
 * the peer and the component and is passed to the later steps. EnviarLoteHomologacao returns the
 * signed batch, which yields the access keys, and the receipt's answer, which yields their
 * statuses. DemoNFeHomologacao then matches the two with the recipient files on disk, voids a
 * number range, cancels the last invoice and dumps the peer's exchanges.
 */
#include "host/DemoNFeHomologacao.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "host/DemoSefazLocal.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/SefazPeer.h"

namespace fs = std::filesystem;

namespace host {

namespace {
// Replaces the value of the first campo=valor line in a TX2 text; a text without the field comes
// back unchanged. If the field is on a last line with no line break, the length reaches past the
// end and replace stops at the end of the text.
std::string Trocar(std::string t, const std::string& campo, const std::string& valor) {
  const auto p = t.find(campo + "=");
  if (p == std::string::npos) return t;
  return t.replace(p, t.find('\n', p) - p, campo + "=" + valor);
}

// Reads the status of one invoice out of a receipt answer. The search starts at the invoice's key
// because the batch has a cStat of its own earlier in the answer. An empty result means the key is
// not there.
std::string CStatProt(const std::string& aResposta, const std::string& aChave) {
  const auto p = aResposta.find("<chNFe>" + aChave + "</chNFe>");
  return p == std::string::npos ? std::string() : vizNFeUtils::GetValueTag("cStat", aResposta.substr(p));
}
}  // namespace

// The special members are defined here, where SefazPeer and TvizNFe are complete types; the header
// only forward-declares them, and unique_ptr cannot destroy an incomplete type. Members die in
// reverse order, so the component goes before the peer it talks to.
HomologacaoLocal::HomologacaoLocal() = default;
HomologacaoLocal::~HomologacaoLocal() = default;
HomologacaoLocal::HomologacaoLocal(HomologacaoLocal&&) noexcept = default;

// Copies the certificate settings from h.nfe, so h must come from PrepararHomologacao. The server
// list is not set here.
void ConfigurarComponenteDemo(vizNFe::TvizNFe& n, const HomologacaoLocal& h) {
  const vizNFe::TvizNFe& modelo = *h.nfe;
  n.SetUF("MS");
  n.CNPJ = "44332211000105";
  n.CaminhoCertificado = modelo.CaminhoCertificado;
  n.SenhaCertificado = modelo.SenhaCertificado;
  n.ArquivoCAConfiavel = modelo.ArquivoCAConfiavel;
  n.SetDiretorioTemplates((h.base / "Templates").string() + "/");
  n.SetDiretorioEsquemas((h.base / "Esquemas").string() + "/");
  n.SetDiretorioLog((h.base / "Log").string() + "/");
  n.SetDiretorioLogErro((h.base / "LogErro").string() + "/");
  n.SetDiretorioXmlDestinatario((h.base / "XmlDestinatario").string() + "/");
}

HomologacaoLocal PrepararHomologacao(const fs::path& aBase, const std::function<void(const std::string&)>& linha) {
  HomologacaoLocal h;
  const fs::path base = h.base = fs::absolute(aBase);
  // Everything under the folder is lost. The copies below depend on this, since copy_file raises
  // when its target exists, and a recipient file left by an earlier run could pass for a new one.
  fs::remove_all(base);
  // The module's files, installed beside it (the build folder has the same layout).
  const fs::path modulo = vizPaths::HostDir();
  const fs::path esquemasOficiais = h.esquemasOficiais = fs::path(vizPaths::SchemasDir()) / "nfe" / "PL_009_V4";
  fs::create_directories(base / "Templates" / "vm60" / "Conversor");
  fs::copy_file(modulo / "templates" / "Conversor" / "NFeDataSets.xml",
                base / "Templates" / "vm60" / "Conversor" / "NFeDataSets.xml");
  fs::create_directories(base / "Esquemas");
  // Creates vm60 and copies the files directly inside the schema folder, without subfolders. It
  // has to run before Mapping.txt is placed there.
  fs::copy(esquemasOficiais, base / "Esquemas" / "vm60");
  fs::copy_file(modulo / "nfe" / "Mapping.txt", base / "Esquemas" / "vm60" / "Mapping.txt");

  // Throw-away certificates: the peer's server certificate and the company's e-CNPJ, one test CA.
  crypto::TestCertificateFiles arquivos;
  // Fills arquivos, which the component's certificate settings below read. The password passed
  // here is the one SenhaCertificado must repeat.
  h.sefaz = IniciarSefazDemo<peers::SefazPeer>(base, esquemasOficiais, "1234", arquivos, peers::SefazPeerOptions{});
  vizPaths::SaveToFile(h.sefaz->ListaServidores(false), (base / "nfeServidoresHom.ini").string());
  linha("  SEFAZ de homologação em " + h.sefaz->Url() + " (TLS com certificado de cliente)");

  h.nfe = std::make_unique<vizNFe::TvizNFe>();
  vizNFe::TvizNFe& nfe = *h.nfe;
  nfe.SetUF("MS");  // the demo company's state
  nfe.CNPJ = "12345678000195";
  nfe.CaminhoCertificado = arquivos.companyPfx;
  nfe.SenhaCertificado = "1234";
  nfe.ArquivoCAConfiavel = arquivos.caPem;
  nfe.AtualizarArquivoServidores = false;
  nfe.ValidarEsquemaAntesEnvio = true;
  nfe.SetArquivoServidoresHom((base / "nfeServidoresHom.ini").string());
  nfe.SetDiretorioTemplates((base / "Templates").string() + "/");
  nfe.SetDiretorioEsquemas((base / "Esquemas").string() + "/");
  nfe.SetDiretorioLog((base / "Log").string() + "/");
  nfe.SetDiretorioLogErro((base / "LogErro").string() + "/");
  nfe.SetDiretorioXmlDestinatario((base / "XmlDestinatario").string() + "/");
  return h;
}

// loteTx2 should hold one invoice and end in a line break: Trocar changes the first match, and the
// copies are joined with no separator.
std::pair<std::string, std::string> EnviarLoteHomologacao(HomologacaoLocal& h, const std::string& loteTx2,
                                                          const std::vector<int>& aNumeros,
                                                          const std::function<void(const std::string&)>& linha) {
  vizNFe::TvizNFe& nfe = *h.nfe;
  std::string tx2;
  // Number 5501 gives nNF_B08=5501 and cNF_B03=20255501, so the copies differ in both number and
  // code.
  for (const int n : aNumeros)
    tx2 += Trocar(Trocar(loteTx2, "nNF_B08", std::to_string(n)), "cNF_B03", std::to_string(20250000 + n));
  const std::string assinado =
      nfe.AssinarNota(nfe.ConverterLoteParaXml(tx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false));
  const std::string envio = nfe.EnviarNF("1", assinado, false);
  const std::string recibo = vizNFeUtils::ObterNumeroRecibo(envio);
  linha("  lote 1 enviado: " + vizNFeUtils::GetValueTag("xMotivo", envio) + ", recibo " + recibo);
  std::string retorno;
  // The batch is processed asynchronously, so the receipt is asked for up to ten times, half a
  // second apart, until status 104 (batch processed). If that never comes, the last answer is
  // returned without raising, and the caller notices when it looks for the invoices' statuses.
  for (int i = 0; i < 10; ++i) {
    retorno = nfe.ConsultarRecibo(recibo);
    if (vizNFeUtils::GetValueTag("cStat", retorno) == "104") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return {assinado, retorno};
}

int DemoNFeHomologacao(const std::string& outFolder, const std::string& loteTx2,
                       const std::function<void(const std::string&)>& linha) {
  HomologacaoLocal h = PrepararHomologacao(fs::path(outFolder) / "nfe-homologacao", linha);
  const fs::path& base = h.base;
  const fs::path& esquemasOficiais = h.esquemasOficiais;
  peers::SefazPeer& sefaz = *h.sefaz;
  vizNFe::TvizNFe& nfe = *h.nfe;
  linha("  status do serviço: " + vizNFeUtils::GetValueTag("xMotivo", nfe.StatusDoServico()));

  // Three invoices of the demo batch, numbered 5501 to 5503.
  const auto [assinado, retorno] = EnviarLoteHomologacao(h, loteTx2, {5501, 5502, 5503}, linha);
  std::vector<std::string> chaves;
  // The marker Id="NFe is 7 characters long and the 44-digit access key follows it. Keys are
  // collected in batch order, so the last one belongs to 5503.
  for (std::size_t p = 0; (p = assinado.find("Id=\"NFe", p)) != std::string::npos; p += 7)
    chaves.push_back(assinado.substr(p + 7, 44));
  int autorizadas = 0;
  xml::SchemaValidator proc(esquemasOficiais.string());
  proc.AddSchema("http://www.portalfiscal.inf.br/nfe", "procNFe_v4.00.xsd");
  for (const auto& chave : chaves) {
    const fs::path arquivo = base / "XmlDestinatario" / (chave + "-nfe.xml");
    const std::string cStat = CStatProt(retorno, chave);
    // Status 100 means authorised. The recipient file must exist as well, because the checks below
    // read it.
    if (cStat != "100" || !fs::exists(arquivo))
      throw std::runtime_error("NF-e " + chave + " não autorizada (cStat " + cStat + ")");
    const std::string texto = vizPaths::LoadFromFile(arquivo.string());
    const auto assinatura = crypto::VerifyXmlSignature(texto);
    const auto erros = proc.ValidateText(texto);
    linha("  " + chave + " autorizada: " + fs::relative(arquivo, fs::path(outFolder)).string() + " (assinatura " +
          (assinatura.valid ? "conferida" : "NÃO confere") + ", procNFe " + (erros.empty() ? "válido" : "INVÁLIDO") +
          ")");
    // Raised after the line above is written, so the output shows whether the signature or the
    // schema failed.
    if (!assinatura.valid || !erros.empty())
      throw std::runtime_error("arquivo do destinatário inválido: " + arquivo.string());
    ++autorizadas;
  }

  // A range of numbers that will not be used, voided.
  const std::time_t agora = std::time(nullptr);
  std::tm tm{};
  localtime_r(&agora, &tm);
  // tm_year counts from 1900: 126 is 2026, which gives 26. The voiding takes the year as two
  // digits.
  const std::string ano = vizPaths::Czro(std::to_string((tm.tm_year + 1900) % 100), 2);
  const std::string inu = nfe.InutilizarNF("", ano, nfe.CNPJ, "55", "1", "5600", "5610",
                                           "Numeracao pulada por falha no sistema de faturamento");
  // The values must be the same as in the InutilizarNF call, because the recipient copy is looked
  // up under this id.
  const std::string idInut = nfe.CalculaChaveInutilizacao(ano, nfe.CNPJ, "55", "1", "5600", "5610");
  linha("  números 5600 a 5610 da série 1: " + vizNFeUtils::GetValueTag("xMotivo", inu) + " (" +
        (fs::exists(base / "XmlDestinatario" / (idInut + "-inut.xml"))
             ? "XmlDestinatario/" + idInut + "-inut.xml"
             : "arquivo NÃO gravado: " + nfe.ErroArquivoInutilizacao()) +
        ")");

  // The last invoice cancelled by event.
  const std::string chave = chaves.back();
  // A cancellation event has to quote the invoice's authorisation protocol number, taken here from
  // the peer by key.
  const std::string nProt = vizNFeUtils::GetValueTag("nProt", sefaz.ProtNFe(chave));
  const std::string canc =
      nfe.CancelarNFeEvento("1", chave, nProt, "Cancelamento a pedido do cliente: pedido em duplicidade", "", 1, "");
  // The answer has one status for the batch of events and another for the event itself; the
  // event's decides.
  const std::string cStatCanc = vizNFeUtils::ValorDoRetEvento("cStat", canc);
  linha("  NF-e " + chave + " cancelada por evento: cStat " + cStatCanc + " (" +
        (fs::exists(base / "XmlDestinatario" / (chave + "-caneve.xml")) ? "XmlDestinatario/" + chave + "-caneve.xml"
                                                                        : "cópia NÃO gravada") +
        ")");
  // Status 135 means the event was registered and linked to the invoice. A missing copy of the
  // event is only reported in the line above.
  if (cStatCanc != "135") throw std::runtime_error("cancelamento não homologado: " + canc);

  // Every exchange, as the peer saw it, kept beside the logs.
  int n = 0;
  // Reached only if no check above raised. The counter prefix, 01 and up, keeps the files in the
  // order of the exchanges and keeps repeated calls to one service apart.
  for (const auto& t : sefaz.Trocas()) {
    const std::string prefixo = (base / "trocas" / (vizPaths::Czro(std::to_string(++n), 2) + "-" + t.Servico)).string();
    fs::create_directories(base / "trocas");
    vizPaths::SaveToFile(t.Pedido, prefixo + "-pedido.xml");
    vizPaths::SaveToFile(t.Resposta, prefixo + "-resposta.xml");
  }
  linha("  " + std::to_string(n) + " trocas com a SEFAZ gravadas em nfe-homologacao/trocas");
  // Equals the number of keys found, since an invoice that is not authorised ends the tour
  // earlier.
  return autorizadas;
}

}  // namespace host
