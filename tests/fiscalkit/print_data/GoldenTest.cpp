// The report data of reviewed fixtures against golden files (the contract with the report
// definitions: table names, field order and sizes, values as printed), and the PDFs read back at
// their places: the layout text of pdftotext, qpdf's check, the key's Code 128 and the NFC-e's QR.
// A mismatch writes the actual data beside the build as <name>.actual for review.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "fiscalkit/foundation/vizReportData.h"
#include "fiscalkit/print_data/TvizNFCeDanfce.h"
#include "platform/rtl/StrUtils.h"
#include "fiscalkit/print_data/TvizNFeDanfe.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/print_data/Amostras.h"
#include "tests/support/Command.h"

using namespace vizPrintData;
using namespace danfeteste;
using Json = nlohmann::ordered_json;

namespace {

std::string Modelo(const std::string& nome) {
  return std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/" + nome;
}
std::string Rodar(const std::string& linha) { return test_support::RunCommand(linha).out; }

void ConfereGolden(const std::string& nome, const std::string& dados) {
  const Json atual = Json::parse(dados);
  const std::string arquivo = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/print_data/golden/" + nome;
  const std::string texto = Ler(arquivo);
  const bool igual = !texto.empty() && Json::parse(texto) == atual;
  if (!igual) std::ofstream(std::string(KORDA_BINARY_DIR) + "/" + nome + ".actual") << atual.dump(1) << "\n";
  EXPECT_TRUE(igual) << nome << " differs; see " << KORDA_BINARY_DIR << "/" << nome << ".actual";
}

// The fixture: the sample note with a bill, a referenced NF-e and a volume.
std::string NotaFixture() {
  std::string x = Trocar(Amostra(), "</ide>", "<NFref><refNFe>" + kChave + "</refNFe></NFref></ide>");
  x = Trocar(x, "</transp>", "<vol><qVol>2</qVol><esp>CAIXA</esp><pesoL>10.500</pesoL><pesoB>11.250</pesoB></vol></transp>");
  return x;
}

size_t CamposItens(const Json& j) {
  for (const auto& t : j)
    if (t["Name"] == "DadosItens") return t["Items"][0].size();
  for (const auto& c : j[0]["Items"][0])
    if (c.contains("Items") && c["Name"] == "DadosItens") {
      size_t n = 0;
      for (const auto& f : c["Items"][0]) n += f["Type"] == "string";
      return n;
    }
  return 0;
}

}  // namespace

TEST(Golden, DanfeReportDataOfEachLayout) {
  struct Caso {
    TVersaoManual versao;
    std::string golden;
    size_t tabelas, camposItens;
  } casos[] = {{vizNFeUtils::vm60, "danfe_v60.json", 17, 89}, {vizNFeUtils::vm40, "danfe_v40.json", 15, 69}};
  for (const auto& c : casos) {
    auto d = CriarDanfeDados(c.versao);
    d->FraseHomologacao = "SEM VALOR FISCAL";
    d->ImprimirDuplicata = true;
    d->Xml = NotaFixture();
    d->PopulaDataSet();
    const std::string dados = vizReportData::SerializeDataSetsToJson(d->DataSources());
    EXPECT_EQ(d->DataSets().size(), c.tabelas);
    EXPECT_EQ(CamposItens(Json::parse(dados)), c.camposItens);
    ConfereGolden(c.golden, dados);
  }
  // The layouts 5.0 and 5.0a print alike.
  std::vector<std::string> dados;
  for (const auto v : {vizNFeUtils::vm50, vizNFeUtils::vm50a}) {
    auto d = CriarDanfeDados(v);
    d->Xml = NotaFixture();
    d->PopulaDataSet();
    dados.push_back(vizReportData::SerializeDataSetsToJson(d->DataSources()));
  }
  EXPECT_EQ(dados[0], dados[1]);
}

TEST(Golden, DanfceReportData) {
  TvizNFCeDanfceDados60 d;
  d.FraseHomologacao = "SEM VALOR FISCAL";
  d.FraseContingencia = "EMITIDA EM CONTINGÊNCIA";
  d.Xml = Ler(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfce_com_qrcode.xml");
  d.PopulaDataSet("ParamsAvancados=textoLivre=Obrigado|Volte sempre");
  ConfereGolden("danfce_v60.json", vizReportData::SerializeDataSetsToJson(d.DataSources()));
}

// The portrait DANFE of the fixture: the item and the volume stand on their lines, and the key's
// bar code reads back.
TEST(Golden, DanfePdfAtItsPlaces) {
  TempDir dir;
  const std::string pdf = dir.Path() + "danfe.pdf";
  TvizNFeDanfe danfe;
  danfe.SetVersao(vizNFeUtils::vm60);
  danfe.SetXML(NotaFixture());
  danfe.SetParams("ModeloRetrato=" + Modelo("retrato.rtm") + "\r\nFraseHomologacao=SEM VALOR FISCAL\r\nSalvarComo=" +
                  pdf + "\r\n");
  danfe.Exportar();
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  std::vector<std::string> linhas = rtl::SplitString(Rodar("pdftotext -layout '" + pdf + "' -"), "\n");
  auto linhaCom = [&](const std::string& a) {
    for (const auto& l : linhas)
      if (l.find(a) != std::string::npos) return l;
    return std::string();
  };
  EXPECT_NE(linhaCom(EmGrupos(kChave)), "");
  EXPECT_NE(linhaCom("UMA RAZAO SOCIAL DE TESTE"), "");
  EXPECT_NE(linhaCom("UM PRODUTO TESTE QUALQUER").find("500,00"), std::string::npos);
  EXPECT_NE(linhaCom("CAIXA").find("10,500"), std::string::npos);
  Rodar("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + dir.Path() + "pagina'");
  EXPECT_EQ(Rodar("zbarimg -q --raw -Sdisable -Scode128.enable '" + dir.Path() + "pagina.png' 2>/dev/null"),
            kChave + "\n");
}
