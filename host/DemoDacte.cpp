// The DACTE and DAMDFE step of the host's tour: the example road CT-e 4.00 (eleven NF-e carried,
// eight on the first block and three continued) and the example MDF-e 3.00 issued in contingency
// (a bare MDFe, its contingency phrase where the protocol goes), each exported as PDF.
#include <filesystem>

#include "fiscalkit/cte_mdfe/TvizCTeDacte.h"
#include "fiscalkit/cte_mdfe/TvizMDFeDamdfe.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "host/DemoCamadas.h"

namespace fs = std::filesystem;

namespace host {

void DemoCamadas::Dacte() {
  const std::string modelos = vizPrintData::PastaModelosDanfe();
  const fs::path exemplos = fs::path(vizPaths::HostDir()) / "exemplos";
  const fs::path esquemas = vizPaths::SchemasDir();
  auto pasta = [&](const char* nome) {
    fs::create_directories(fs::path(out_) / nome);
    return fs::path(out_) / nome;
  };

  const fs::path dacte = pasta("dacte") / "cte_v4.00_exemplo.pdf";
  vizCTe::TvizCTeDacte cte;
  cte.SetXML(vizPaths::LoadFromFile((exemplos / "cte_v4.00_exemplo.xml").string()));
  cte.SetParams("VersaoManual=4.00\r\nMappingFileName=" + (esquemas / "cte/v4.00/MappingDacte.txt").string() +
                "\r\nModeloRetrato=" + modelos + "dacte_retrato.rtm\r\nModeloPaisagem=" + modelos +
                "dacte_paisagem.rtm\r\nFraseHomologacao=SEM VALOR FISCAL\r\nSalvarComo=" + dacte.string() + "\r\n");
  cte.Exportar();
  Linha("korda-host:   " + fs::relative(dacte, fs::path(out_)).string() +
        " (dacte_retrato.rtm, 8 documentos originários e 3 na continuação)");

  const fs::path damdfe = pasta("damdfe") / "mdfe_v3.00_exemplo.pdf";
  vizMDFe::TvizMDFeDamdfe mdfe;
  mdfe.SetXML(vizPaths::LoadFromFile((exemplos / "mdfe_v3.00_exemplo.xml").string()));
  mdfe.SetParams("QtdeCopias=1\r\nVersaoManual=3.00a\r\nMappingFile=" + (esquemas / "mdfe/v3.00/Mapping.txt").string() +
                 "\r\nModeloRetrato=" + modelos + "damdfe.rtm\r\nFraseHomologacao=SEM VALOR FISCAL\r\n"
                 "FraseContingencia=EMITIDO EM CONTINGÊNCIA\r\nLineDelimiter=br\r\nSalvarComo=" + damdfe.string() +
                 "\r\n");
  mdfe.Exportar();
  Linha("korda-host:   " + fs::relative(damdfe, fs::path(out_)).string() +
        " (damdfe.rtm, MDF-e em contingência, QR code do manifesto)");
}

}  // namespace host
