// The MDF-e dataset control: the TX2 of the manager's builder split between the manifest and its
// road mode, the access key, and keys or groups the layout does not have refused by name and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "fiscalkit/cte_mdfe/TvizMDFeDatasetX.h"
#include "platform/rtl/StrUtils.h"

namespace {

const std::string kMapping = std::string(KORDA_SCHEMA_DIR) + "/mdfe/v3.00/Mapping.txt";
const std::string kId = "MDFe35261212345678000195580010000000421000000420";

std::string Tx2() {
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/mdfe/manifesto_rodo.tx2",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Trocar(const std::string& s, const std::string& de, const std::string& para) {
  EXPECT_NE(s.find(de), std::string::npos) << de;
  const auto p = s.find(de);
  return p == std::string::npos ? s : s.substr(0, p) + para + s.substr(p + de.size());
}

std::string Converter(const std::string& aTx2) {
  vizMDFe::TvizMDFeDatasetX ds;
  ds.MappingFileName = kMapping;
  ds.CreateDatasets();
  return ds.LoadFromTx2(aTx2);
}

std::string Erro(const std::string& aTx2) {
  try {
    Converter(aTx2);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sem erro)";
}

}  // namespace

TEST(MDFeDataset, OneManifestWithItsRoadModeInsideInfModal) {
  const std::string xml = Converter(Tx2());
  EXPECT_EQ(xml.rfind("<enviMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><idLote>", 0), 0u) << xml;
  EXPECT_NE(xml.find("Id=\"" + kId + "\""), std::string::npos);
  EXPECT_NE(xml.find("<infModal versaoModal=\"3.00\"><rodo><infANTT><RNTRC>00123456</RNTRC>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("</veicReboque></rodo></infModal><infDoc>"), std::string::npos) << xml;
  // The mode is not declared again inside the manifest.
  EXPECT_EQ(xml.find("<rodo xmlns"), std::string::npos);
  // The same text with Windows line ends, and a header line before the first command.
  EXPECT_EQ(Converter("Formato=tx2\r\n" + rtl::StringReplace(Tx2(), "\n", "\r\n", rtl::rfReplaceAll)), xml);
}

TEST(MDFeDataset, AccessKeyIsComputedWhenMissingAndKeptOnlyWithItsRightDigit) {
  const std::string base = Tx2();
  // No key and no digit: computed from the fields.
  const std::string semChave = Trocar(Trocar(base, "id_3=" + kId + "\n", ""), "cDV_12=0\n", "");
  const std::string xml = Converter(semChave);
  EXPECT_NE(xml.find("Id=\"" + kId + "\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<cDV>0</cDV>"), std::string::npos);
  // A whole key with a wrong digit is refused, naming it.
  const std::string errada = "MDFe35261212345678000195580010000000421000000421";
  const std::string msg = Erro(Trocar(Trocar(base, kId, errada), "cDV_12=0", "cDV_12=1"));
  EXPECT_NE(msg.find(errada), std::string::npos) << msg;
  EXPECT_NE(msg.find("dígito verificador"), std::string::npos) << msg;
}

TEST(MDFeDataset, LinesTheLayoutHasNoPlaceForAreRefusedByNameAndLine) {
  const std::string base = Tx2();
  struct Caso {
    std::string depoisDe, linha, espera;
  };
  // Paper CT and NF documents and their totals have no element in the 3.00 layout.
  const Caso casos[] = {
      {"chCTe_49=35261212345678000195570010000000101000000104\n", "nCT_52=123\n", "Campo nCT_52 não encontrado"},
      {"chCTe_49=35261212345678000195570010000000101000000104\n", "CNPJ_61=12345678000195\n",
       "Campo CNPJ_61 não encontrado"},
      {"chCTe_49=35261212345678000195570010000000101000000104\n", "PIN_67=1234\n", "Campo PIN_67 não encontrado"},
      {"qCTe_69=1\n", "qCT_70=2\n", "Campo qCT_70 não encontrado"},
      {"qNFe_71=1\n", "qNF_72=3\n", "Campo qNF_72 não encontrado"},
      {"salvarinfCTe\n", "incluirinfCT\n", "Comando inválido: incluirinfCT"},
      // A key of the road mode inside a group of the manifest.
      {"cUF_5=35\n", "placa_rodo_6=ABC1D23\n", "Campo placa_rodo_6 não encontrado no grupo enviMDFe"},
  };
  for (const Caso& c : casos) {
    const std::string tx2 = Trocar(base, c.depoisDe, c.depoisDe + c.linha);
    // The line of the inserted text, counted in the whole text.
    const auto pos = tx2.find(c.depoisDe + c.linha) + c.depoisDe.size();
    const int linha = 1 + static_cast<int>(std::count(tx2.begin(), tx2.begin() + static_cast<long>(pos), '\n'));
    const std::string msg = Erro(tx2);
    EXPECT_NE(msg.find(c.espera), std::string::npos) << c.linha << msg;
    EXPECT_NE(msg.find("linha " + std::to_string(linha)), std::string::npos) << c.linha << msg;
  }
  // A manifest without its mode, and a text without the manifest.
  std::string semRodo = base.substr(0, base.find("incluirRodo"));
  EXPECT_NE(Erro(semRodo).find("Favor preencher um dos modais com dados"), std::string::npos);
  EXPECT_NE(Erro("nada aqui\n").find("O conteúdo informado não é um caminho nem um tx2 válido."), std::string::npos);
}

TEST(MDFeDataset, LoadingBeforeTheSetsAreBuiltIsRefused) {
  vizMDFe::TvizMDFeDatasetX ds;
  ds.MappingFileName = kMapping;
  EXPECT_THROW(
      {
        try {
          ds.LoadFromTx2(Tx2());
        } catch (const std::exception& e) {
          EXPECT_STREQ(e.what(), "Lista de datasets não criada. Utilize o método CreateDataSets.");
          throw;
        }
      },
      std::exception);
  ds.MappingFileName = kMapping + ".nao";
  try {
    ds.CreateDatasets();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro na inicialização dos datasets.", 0), 0u) << e.what();
  }
}
