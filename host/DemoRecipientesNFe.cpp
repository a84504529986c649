// The NF-e component driven the way the native manager drives it, every batch numbered "1": two
// batches of invoices, a correction letter of batch "1", an invoice cancelled whose answer is lost
// on the way and the same cancellation sent again. Every authorised invoice and every registered
// event ends with its recipient file, checked against the official schema and its signature.
#include "host/DemoRecipientesNFe.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "host/DemoNFeHomologacao.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/SefazPeer.h"

namespace fs = std::filesystem;

namespace host {

int DemoRecipientesNFe(const std::string& outFolder, const std::string& loteTx2,
                       const std::function<void(const std::string&)>& Linha) {
  HomologacaoLocal h = PrepararHomologacao(fs::path(outFolder) / "nfe-recipientes", Linha);
  vizNFe::TvizNFe& nfe = *h.nfe;
  const fs::path destino = h.base / "XmlDestinatario";
  auto chavesDe = [](const std::string& assinado) {
    std::vector<std::string> r;
    for (std::size_t p = 0; (p = assinado.find("Id=\"NFe", p)) != std::string::npos; p += 7)
      r.push_back(assinado.substr(p + 7, 44));
    return r;
  };
  // Each recipient file against its official schema, with its signature verified.
  auto conferir = [&](const fs::path& arquivo, const char* esquema, const std::string& oQue) {
    if (!fs::exists(arquivo)) throw std::runtime_error(oQue + ": arquivo do destinatário não gravado");
    const std::string texto = vizPaths::LoadFromFile(arquivo.string());
    xml::SchemaValidator v(h.esquemasOficiais.string());
    v.AddSchema("http://www.portalfiscal.inf.br/nfe", esquema);
    const auto erros = v.ValidateText(texto);
    const auto assinatura = crypto::VerifyXmlSignature(texto);
    Linha("  " + oQue + ": " + fs::relative(arquivo, fs::path(outFolder)).string() + " (" + esquema + " " +
          (erros.empty() ? "válido" : "INVÁLIDO") + ", assinatura " + (assinatura.valid ? "conferida" : "NÃO confere") +
          ")");
    if (!erros.empty() || !assinatura.valid) throw std::runtime_error(oQue + ": arquivo do destinatário inválido");
  };

  // Two batches, both numbered "1" as the manager numbers them.
  const std::string primeiro = EnviarLoteHomologacao(h, loteTx2, {7101, 7102}, Linha).first;
  const std::string segundo = EnviarLoteHomologacao(h, loteTx2, {7103, 7104}, Linha).first;
  std::vector<std::string> chaves = chavesDe(primeiro);
  for (const auto& c : chavesDe(segundo)) chaves.push_back(c);
  for (const auto& c : chaves) conferir(destino / (c + "-nfe.xml"), "procNFe_v4.00.xsd", "NF-e " + c);

  // A correction letter of batch "1", then the first batch's invoices asked again by key.
  const std::string cce = nfe.EnviarCCe(chaves[0], "Peso bruto correto: 1.040,500 kg em 40 volumes", "", "50", "1", 1, "");
  Linha("  carta de correção (lote 1): " + vizNFeUtils::ValorDoRetEvento("xMotivo", cce));
  conferir(destino / (chaves[0] + "-cce.xml"), "procCCeNFe_v1.00.xsd", "carta de correção da NF-e " + chaves[0]);
  for (const std::string& c : {chaves[0], chaves[1]})
    Linha("  consulta pela chave " + c + ": " + vizNFeUtils::GetValueTag("xMotivo", nfe.ConsultarNF(c)));

  // A cancellation whose answer is lost after the authority registered it, then sent again.
  const std::string chave = chaves[2];
  const std::string nProt = vizNFeUtils::GetValueTag("nProt", h.sefaz->ProtNFe(chave));
  const std::string just = "Cancelamento a pedido do cliente: pedido em duplicidade";
  const std::string quando = "2026-12-28T10:00:00";
  h.sefaz->FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  try {
    nfe.CancelarNFeEvento("1", chave, nProt, just, quando, 1, "-04:00");
    throw std::runtime_error("o cancelamento com a resposta perdida não falhou");
  } catch (const vizNFe::EvizNFeException& e) {
    Linha("  cancelamento da NF-e " + chave + ": a resposta se perdeu (" + e.Message() + ")");
  }
  const std::string reenvio = nfe.CancelarNFeEvento("1", chave, nProt, just, quando, 1, "-04:00");
  Linha("  o mesmo cancelamento enviado de novo: " + vizNFeUtils::ValorDoRetEvento("xMotivo", reenvio) +
        (nfe.ObterEventos().EventoJaRegistrado() ? "; a cópia registrada na SEFAZ é o arquivo do destinatário" : ""));
  conferir(destino / (chave + "-caneve.xml"), "procEventoCancNFe_v1.00.xsd", "cancelamento da NF-e " + chave);
  for (const auto& [c, n] : h.sefaz->AutorizacoesPorChave())
    if (n != 1) throw std::runtime_error("NF-e " + c + " autorizada " + std::to_string(n) + " vezes");
  Linha("  " + std::to_string(chaves.size()) + " NF-e autorizadas uma vez cada, com seus arquivos e os dos eventos");
  return static_cast<int>(chaves.size());
}

}  // namespace host
