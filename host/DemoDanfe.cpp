// The printing step of the host's tour: the DANFEs of the invoices the homologation step had
// authorised (the first portrait, the second landscape, the cancelled one with its stamp), or the
// preview of the invoice's NF-e when there are none, and the DANFCE of the example NFC-e with its
// QR code; each PDF written beside the XML it prints.
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/print_data/TvizNFCeDanfce.h"
#include "fiscalkit/print_data/TvizNFeDanfe.h"
#include "host/DemoCamadas.h"

namespace fs = std::filesystem;

namespace host {

void DemoCamadas::Danfe() {
  const std::string modelos = vizPrintData::PastaModelosDanfe();
  const fs::path autorizadas = fs::path(out_) / "nfe-homologacao" / "XmlDestinatario";
  std::vector<fs::path> notas;
  if (fs::is_directory(autorizadas))
    for (const auto& e : fs::directory_iterator(autorizadas))
      if (e.path().filename().string().size() == 52 && e.path().string().ends_with("-nfe.xml")) notas.push_back(e.path());
  std::sort(notas.begin(), notas.end());
  auto imprimir = [&](const std::string& xml, const std::string& modelo, const fs::path& pdf, const std::string& extra) {
    vizPrintData::TvizNFeDanfe danfe;
    danfe.SetVersao(vizNFeUtils::vm60);
    danfe.SetXML(xml);
    danfe.SetParams("ModeloRetrato=" + modelos + modelo + "\r\nFraseHomologacao=SEM VALOR FISCAL\r\nSalvarComo=" +
                    pdf.string() + "\r\n" + extra);
    danfe.Exportar();
    Linha("korda-host:   " + fs::relative(pdf, fs::path(out_)).string() + " (" + modelo + ")");
  };
  if (notas.empty()) {
    // Without the homologation tour: the preview of the invoice's NF-e, which has no protocol.
    if (arquivoNFe_.empty()) throw std::runtime_error("nenhuma NF-e para imprimir");
    fs::path pdf = arquivoNFe_;
    imprimir(vizPaths::LoadFromFile(arquivoNFe_), "retrato.rtm", pdf.replace_extension(".pdf"),
             "ValidarRegrasNegocio=0");
  }
  for (std::size_t i = 0; i < notas.size(); ++i) {
    const std::string chave = notas[i].filename().string().substr(0, 44);
    const fs::path cancelamento = autorizadas / (chave + "-caneve.xml");
    std::string xml = vizPaths::LoadFromFile(notas[i].string()), extra;
    if (fs::exists(cancelamento)) {
      xml += vizPaths::LoadFromFile(cancelamento.string());
      extra = "ImprimirTarjaCancelada=1";
    }
    imprimir(xml, i == 1 ? "paisagem.rtm" : "retrato.rtm", autorizadas / (chave + "-danfe.pdf"), extra);
  }
  // The DANFCE of the example NFC-e (offline contingency, its QR code in the note).
  const fs::path nfce = fs::path(vizPaths::HostDir()) / "exemplos" / "nfce_com_qrcode.xml";
  const fs::path pasta = fs::path(out_) / "danfce";
  fs::create_directories(pasta);
  const fs::path pdf = pasta / "nfce_com_qrcode.pdf";
  vizPrintData::TvizNFCeDanfce danfce;
  danfce.SetVersao(vizNFCeUtils::vm60);
  danfce.SetXML(vizPaths::LoadFromFile(nfce.string()));
  danfce.SetParams("ModeloDanfce=" + modelos + "danfce.rtm\r\nModeloDanfceMensagemEletronica=" + modelos +
                   "danfce_mensagem.rtm\r\nFraseHomologacao=EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL\r\n"
                   "FraseContingencia=EMITIDA EM CONTINGÊNCIA\r\nSalvarComo=" + pdf.string() + "\r\n");
  danfce.Exportar();
  Linha("korda-host:   " + fs::relative(pdf, fs::path(out_)).string() + " (danfce.rtm, QR code da nota)");
}

}  // namespace host
