// The manifest's sending mapping shipped with the MDF-e 3.00 schemas: the TX2 of the manager's
// builder (every group) fills the manifest set and the road-mode set, every key lands in the
// document and the road mode validates against its official schema.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fiscalkit/cte_mdfe/TvizXSDMDFeDataset.h"

namespace fs = std::filesystem;

namespace {

const fs::path kEsquemas = fs::path(KORDA_SCHEMA_DIR) / "mdfe/v3.00";
const fs::path kTx2 = fs::path(KORDA_SOURCE_DIR) / "tests/fiscalkit/cte_mdfe/data/mdfe/manifesto_rodo.tx2";

std::vector<std::string> Linhas(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The set of one section of the shipped mapping loaded with the builder's whole TX2; each set
// takes the groups and keys its schema has.
std::string Carregar(const std::string& secao) {
  vizMDFe::TvizXSDMDFeDataset doc((kEsquemas / "Mapping.txt").string(), secao, true);
  doc.IgnoreUnknownElements = true;
  doc.LoadFromTx2(kTx2.string());
  return doc.AsXML();
}

}  // namespace

TEST(MDFeEnvioMapping, EveryKeyOfTheBuildersTx2LandsInTheManifestOrItsRoadMode) {
  const std::string manifesto = Carregar("XMLENVIO");
  const std::string rodo = Carregar("MODAL_RODO_ENVIO");
  // Each key resolves in exactly one of the two sets: its value is written there.
  for (const std::string& l : Linhas(kTx2)) {
    const auto eq = l.find('=');
    if (eq == std::string::npos) continue;
    const std::string valor = l.substr(eq + 1);
    const bool noManifesto = manifesto.find(">" + valor + "<") != std::string::npos ||
                             manifesto.find("\"" + valor + "\"") != std::string::npos;
    const bool noRodo = rodo.find(">" + valor + "<") != std::string::npos;
    EXPECT_TRUE(noManifesto || noRodo) << l;
  }
  // Groups land under their parents.
  EXPECT_NE(manifesto.find("<idLote>000000000000123</idLote>"), std::string::npos) << manifesto;
  EXPECT_NE(manifesto.find("<infMunDescarga><cMunDescarga>3106200</cMunDescarga><xMunDescarga>BELO HORIZONTE"
                           "</xMunDescarga><infCTe><chCTe>"),
            std::string::npos)
      << manifesto;
  EXPECT_NE(manifesto.find("<nApol>APOLICE-77</nApol><nAver>AVERB-0001</nAver></seg>"), std::string::npos)
      << manifesto;
  EXPECT_NE(rodo.find("<condutor><xNome>JOAO DA SILVA</xNome><CPF>12345678909</CPF></condutor>"), std::string::npos)
      << rodo;
  // Nothing of the road mode goes to the manifest set, nor the manifest to the mode.
  EXPECT_EQ(manifesto.find("ABC1D23"), std::string::npos);
  EXPECT_EQ(rodo.find("FRIGOEX"), std::string::npos);
}

TEST(MDFeEnvioMapping, EverySchemaTheMappingNamesShipsBesideIt) {
  // The request commands (ValidarXML) and the sets (XSDFile/XsdFile) name schemas of this folder.
  int nomeados = 0;
  for (const std::string& l : Linhas(kEsquemas / "Mapping.txt")) {
    const auto eq = l.find('=');
    if (l.empty() || l[0] == ';' || eq == std::string::npos || l.size() < 4 ||
        l.compare(l.size() - 4, 4, ".xsd") != 0)
      continue;
    ++nomeados;
    EXPECT_TRUE(fs::exists(kEsquemas / l.substr(eq + 1))) << l;
  }
  EXPECT_GE(nomeados, 20);
}

TEST(MDFeEnvioMapping, TheRoadModeOfTheBuildersTx2IsValidAgainstItsSchema) {
  const fs::path dir = fs::temp_directory_path() / ("korda_mdfe_rodo_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path xml = dir / "rodo.xml";
  std::ofstream(xml, std::ios::binary) << Carregar("MODAL_RODO_ENVIO");
  const std::string cmd = "xmllint --noout --schema '" + (kEsquemas / "mdfeModalRodoviario_v3.00.xsd").string() +
                          "' '" + xml.string() + "' > '" + (dir / "saida.txt").string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream saida(dir / "saida.txt");
  const std::string texto((std::istreambuf_iterator<char>(saida)), {});
  EXPECT_EQ(rc, 0) << texto;
  fs::remove_all(dir);
}
