// The sending mappings shipped with the MDF-e 3.00 schemas: the TX2 of the manager's builder (every
// group) fills the manifest set and the road-mode set, every key lands in the document and the road
// mode validates against its official schema; the two payment events' TX2 become their details,
// valid against their own schemas, and a key the event has no element for is refused by name.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fiscalkit/cte_mdfe/TvizMDFeDatasetX.h"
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

// xmllint --schema of a text against a schema of the folder; "" when it validates.
std::string Xmllint(const std::string& aXml, const std::string& aEsquema) {
  static int n = 0;
  const fs::path dir =
      fs::temp_directory_path() / ("korda_mdfe_map_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
  fs::create_directories(dir);
  const fs::path xml = dir / "doc.xml";
  std::ofstream(xml, std::ios::binary) << aXml;
  const std::string cmd = "xmllint --noout --schema '" + (kEsquemas / aEsquema).string() + "' '" + xml.string() +
                          "' > '" + (dir / "saida.txt").string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream saida(dir / "saida.txt");
  const std::string texto((std::istreambuf_iterator<char>(saida)), {});
  fs::remove_all(dir);
  return rc == 0 ? std::string() : texto;
}

std::string Ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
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
  EXPECT_NE(manifesto.find("<nApol>APOLICE-77</nApol><nAver>AVERB-0001</nAver></seg>"), std::string::npos) << manifesto;
  EXPECT_NE(rodo.find("<condutor><xNome>JOAO DA SILVA</xNome><CPF>12345678909</CPF></condutor>"), std::string::npos)
      << rodo;
  // Nothing of the road mode goes to the manifest set, nor the manifest to the mode.
  EXPECT_EQ(manifesto.find("ABC1D23"), std::string::npos);
  EXPECT_EQ(rodo.find("FRIGOEX"), std::string::npos);
}

TEST(MDFeEnvioMapping, EverySchemaTheMappingsNameShipsBesideThem) {
  // The request commands (ValidarXML) and the sets (XSDFile/XsdFile) name schemas of this folder.
  for (const auto& [mapeamento, minimo] : {std::pair{"Mapping.txt", 20}, std::pair{"MappingPagtoOperMDFe.txt", 1},
                                           std::pair{"MappingAlteracaoPagtoServMDFe.txt", 1}}) {
    int nomeados = 0;
    for (const std::string& l : Linhas(kEsquemas / mapeamento)) {
      const auto eq = l.find('=');
      if (l.empty() || l[0] == ';' || eq == std::string::npos || l.size() < 4 ||
          l.compare(l.size() - 4, 4, ".xsd") != 0)
        continue;
      ++nomeados;
      EXPECT_TRUE(fs::exists(kEsquemas / l.substr(eq + 1))) << mapeamento << ": " << l;
    }
    EXPECT_GE(nomeados, minimo) << mapeamento;
  }
}

TEST(MDFeEnvioMapping, TheRoadModeOfTheBuildersTx2IsValidAgainstItsSchema) {
  EXPECT_EQ(Xmllint(Carregar("MODAL_RODO_ENVIO"), "mdfeModalRodoviario_v3.00.xsd"), "");
}

namespace {

// The detail of a payment event through the dataset control, as the component converts it.
std::string Detalhe(const std::string& aMapeamento, const std::string& aTx2) {
  vizMDFe::TvizMDFeDatasetX ds;
  ds.Versao = "3.00";
  ds.ConfigSection = "ENVIAR";
  ds.MappingFileName = (kEsquemas / aMapeamento).string();
  ds.CreateDatasets();
  ds.LoadFromTx2(aTx2);
  return ds.LoteMdfe();
}

std::string ErroDetalhe(const std::string& aMapeamento, const std::string& aTx2) {
  try {
    Detalhe(aMapeamento, aTx2);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sem erro)";
}

struct Pagamento {
  const char *mapeamento, *tx2, *esquema, *raiz;
};
const Pagamento kPagamentos[] = {
    {"MappingPagtoOperMDFe.txt", "pagamento_operacao.tx2", "evPagtoOperMDFe_v3.00.xsd", "evPagtoOperMDFe"},
    {"MappingAlteracaoPagtoServMDFe.txt", "alteracao_pagamento_servico.tx2", "evAlteracaoPagtoServMDFe_v3.00.xsd",
     "evAlteracaoPagtoServMDFe"},
};

}  // namespace

TEST(MDFeEnvioMapping, ThePaymentEventsTx2BecomesItsDetailValidAgainstItsSchema) {
  for (const Pagamento& p : kPagamentos) {
    const fs::path tx2 = kTx2.parent_path() / p.tx2;
    // The file's path and its content give the same detail.
    const std::string det = Detalhe(p.mapeamento, tx2.string());
    EXPECT_EQ(Detalhe(p.mapeamento, Ler(tx2)), det);
    EXPECT_EQ(det.rfind(std::string("<") + p.raiz + " xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><descEvento>", 0),
              0u)
        << det;
    EXPECT_EQ(Xmllint(det, p.esquema), "") << det;
    // Every value of the text is in the detail.
    for (const std::string& l : Linhas(tx2)) {
      const auto eq = l.find('=');
      if (eq != std::string::npos) {
        EXPECT_NE(det.find(">" + l.substr(eq + 1) + "<"), std::string::npos) << l;
      }
    }
  }
  // Groups repeat under their payment, in the text's order.
  const std::string op = Detalhe(kPagamentos[0].mapeamento, (kTx2.parent_path() / kPagamentos[0].tx2).string());
  EXPECT_NE(op.find("<infViagens><qtdViagens>00002</qtdViagens><nroViagem>00001</nroViagem></infViagens><infPag>"),
            std::string::npos)
      << op;
  EXPECT_NE(op.find("</Comp><Comp><tpComp>99</tpComp>"), std::string::npos) << op;
  EXPECT_NE(op.find("<nParcela>002</nParcela>"), std::string::npos) << op;
  EXPECT_NE(op.find("<infBanc><codBanco>001</codBanco><codAgencia>1234-5</codAgencia></infBanc></infPag>"),
            std::string::npos)
      << op;
}

TEST(MDFeEnvioMapping, APaymentLineTheEventHasNoPlaceForIsRefusedByNameAndLine) {
  struct Caso {
    const Pagamento& pagamento;
    std::string depoisDe, linha, espera;
    int numero;  // the line of the inserted text
  };
  const Caso casos[] = {
      // The manifest's high-performance flag has no element in the event.
      {kPagamentos[0], "vContrato_189=4500.00\n", "indAltoDesemp_214=1\n", "Campo indAltoDesemp_214 não encontrado",
       11},
      // The change of the service payment has no trips.
      {kPagamentos[1], "nProt_2002=935000000000001\n", "qtdViagens_2003=00001\n",
       "Campo qtdViagens_2003 não encontrado", 4},
      // A group of the manifest.
      {kPagamentos[1], "salvarComp\n", "incluirRodo\n", "Comando inválido: incluirRodo", 16},
  };
  for (const Caso& k : casos) {
    std::string tx2 = Ler(kTx2.parent_path() / k.pagamento.tx2);
    const auto p = tx2.find(k.depoisDe);
    ASSERT_NE(p, std::string::npos) << k.depoisDe;
    tx2.insert(p + k.depoisDe.size(), k.linha);
    const std::string msg = ErroDetalhe(k.pagamento.mapeamento, tx2);
    EXPECT_NE(msg.find(k.espera), std::string::npos) << k.linha << msg;
    EXPECT_NE(msg.find("linha " + std::to_string(k.numero)), std::string::npos) << k.linha << msg;
    EXPECT_NE(msg.find(k.pagamento.raiz), std::string::npos) << msg;
  }
  // A text with none of the event's lines.
  EXPECT_EQ(ErroDetalhe(kPagamentos[0].mapeamento, "Formato=tx2\n"),
            "O conteúdo informado não é um caminho nem um tx2 válido.");
}
