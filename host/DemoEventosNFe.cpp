// The NF-e events step of the host's tour, against the tax authority played in-process: an invoice
// of the demo batch authorised, a correction letter registered with its recipient file, printed to
// PDF and mailed (letter and PDF) to an in-process SMTP server, the recipient's manifestation, and
// the national distribution queried by the invoice's key.
#include <filesystem>
#include <stdexcept>

#include "host/DemoCamadas.h"
#include "host/DemoNFeHomologacao.h"

#if KORDA_DEMO_SEFAZ
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/SefazPeer.h"
#include "peers/SmtpSink.h"
#endif

namespace fs = std::filesystem;

namespace host {

#if KORDA_DEMO_SEFAZ
namespace {

std::string CStatEvento(const std::string& aResposta) { return vizNFeUtils::ValorDoRetEvento("cStat", aResposta); }

// The recipient file checked against its official schema and its signature; raises when either fails.
std::string Conferir(const fs::path& aArquivo, const fs::path& aEsquemas, const std::string& aEsquema) {
  if (!fs::exists(aArquivo)) throw std::runtime_error("arquivo não gravado: " + aArquivo.string());
  const std::string texto = vizPaths::LoadFromFile(aArquivo.string());
  xml::SchemaValidator v(aEsquemas.string());
  v.AddSchema("http://www.portalfiscal.inf.br/nfe", aEsquema);
  const bool valido = v.ValidateText(texto).empty();
  const bool assinado = crypto::VerifyXmlSignature(texto).valid;
  if (!valido || !assinado) throw std::runtime_error("arquivo inválido (" + aEsquema + "): " + aArquivo.string());
  return "assinatura conferida, " + aEsquema + " válido";
}

}  // namespace
#endif

void DemoCamadas::EventosNFe() {
#if KORDA_DEMO_SEFAZ
  auto linha = [this](const std::string& l) { Linha(l); };
  HomologacaoLocal h = PrepararHomologacao(fs::path(out_) / "nfe-eventos", linha);
  vizNFe::TvizNFe& nfe = *h.nfe;
  const fs::path destino = h.base / "XmlDestinatario";
  auto rel = [&](const fs::path& p) { return fs::relative(p, fs::path(out_)).string(); };

  const auto [assinado, retorno] = EnviarLoteHomologacao(h, loteNota_, {5701}, linha);
  const auto id = assinado.find("Id=\"NFe");
  const std::string chave = id == std::string::npos ? std::string() : assinado.substr(id + 7, 44);
  if (chave.empty() || !fs::exists(destino / (chave + "-nfe.xml")))
    throw std::runtime_error("NF-e 5701 não autorizada: " + retorno);
  linha("  NF-e " + chave + " autorizada");

  // The correction letter, its recipient file and its PDF.
  const std::string cce = nfe.EnviarCCe(chave, "Peso liquido correto: 1.700,000 kg em 12 caixas", "", "50", "1", 1, "");
  if (CStatEvento(cce) != "135") throw std::runtime_error("carta de correção não registrada: " + cce);
  const fs::path carta = destino / (chave + "-cce.xml");
  linha("  carta de correção registrada: " + rel(carta) + " (" +
        Conferir(carta, h.esquemasOficiais, "procCCeNFe_v1.00.xsd") + ")");
  const fs::path pdf = destino / (chave + "-cce.pdf");
  nfe.ExportarCCe(carta.string(), pdf.string());
  if (!fs::exists(pdf)) throw std::runtime_error("PDF da carta de correção não gravado");
  linha("  carta de correção impressa: " + rel(pdf));

  // Mailed to the customer with its PDF; the message as the SMTP server received it.
  peers::SmtpSink smtp;
  auto& m = nfe.EmailSettings();
  m.ServidorSmtp = "127.0.0.1";
  m.Porta = smtp.Port();
  m.EmailRemetente = "nfe@frigorifico.com.br";
  m.EmailDestinatario = "compras@cliente.com.br";
  m.Assunto = "Carta de correção da NF-e " + chave;
  m.Mensagem = "Segue a carta de correção da nota fiscal.";
  nfe.AnexarDanfePDF = true;
  nfe.EnviarCCeDestinatario(chave);
  const auto msgs = smtp.Messages();
  if (msgs.size() != 1) throw std::runtime_error("o servidor de e-mail não recebeu a carta de correção");
  const fs::path eml = h.base / "email-cce.eml";
  vizPaths::SaveToFile(msgs[0].Data, eml.string());
  const bool comXml = msgs[0].Data.find(chave + "-cce.xml") != std::string::npos;
  const bool comPdf = msgs[0].Data.find(chave + "-cce.pdf") != std::string::npos;
  linha("  e-mail para " + msgs[0].Recipients.at(0) + " com " + (comXml ? "o XML" : "SEM o XML") + " e " +
        (comPdf ? "o PDF" : "SEM o PDF") + " da carta: " + rel(eml));
  if (!comXml || !comPdf) throw std::runtime_error("anexos da carta de correção incompletos");

  // The recipient's manifestation (awareness of the operation), registered by the national environment.
  const std::string man = nfe.EnviarManifestacaoDestinatario(2, chave, nfe.CNPJ, "", "", 1, "", "91");
  if (CStatEvento(man) != "135") throw std::runtime_error("manifestação não registrada: " + man);
  const fs::path ciencia = destino / (chave + "-ci-mde.xml");
  linha("  ciência da operação registrada: " + rel(ciencia) + " (" +
        Conferir(ciencia, h.esquemasOficiais, "procConfRecebtoNFe_v1.00.xsd") + ")");

  // The national distribution asked for the invoice by its key.
  nfe.SetDiretorioDownloads((h.base / "Downloads").string());
  const std::string dist = nfe.ConsultarDistribuicaoDFeChave("50", nfe.CNPJ, chave);
  const fs::path baixada = h.base / "Downloads" / (chave + "-nfe.xml");
  linha("  distribuição pela chave: " + vizNFeUtils::GetValueTag("xMotivo", dist) + " (" +
        (fs::exists(baixada) ? rel(baixada) : std::string("documento NÃO gravado")) + ")");
  if (!fs::exists(baixada)) throw std::runtime_error("distribuição sem o documento: " + dist);
#else
  throw std::runtime_error("a SEFAZ de homologação local não foi compilada (compile com os testes)");
#endif
}

}  // namespace host
