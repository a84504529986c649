// The MDF-e text built from the database: the demo manifests with the technical notes in force and
// not, against their reviewed texts; the text converted and signed by the MDF-e component against
// the official schemas; and the check of a document in a manifest still in force.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "edoc/common/GeradorTx2MDFe.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/TextoTx2.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedCTeMDFe.h"
#include "fiscalkit/foundation/XmlText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "tests/edoc/common/TesteTx2Transporte.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteMDFe.h"

namespace {

namespace fs = std::filesystem;

using tx2teste::Configuracao;
using tx2teste::Ler;
using tx2teste::Ocorrencias;

const std::string kPastaGolden = std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/mdfe_tx2/";

struct GeradorTx2MDFe : ::testing::Test {
  erpdb::Fixture fx{"Data_Base", false};
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};
  Configuracao config;
  Edoc::TOpcoesTx2MDFe opcoes{"H"};

  void SetUp() override { erpdb::SeedCTeMDFe(fx.Db()); }

  Edoc::TMDFe Gerar(int id) {
    Edoc::TMDFe mdfe;
    mdfe.id_mdfe = id;
    Edoc::TGeradorTx2MDFe("Data_Base", config, log, opcoes).gerarTx2MDFe(mdfe, "000000000000047");
    return mdfe;
  }
  std::string Texto(int id) { return Gerar(id).MDFe->Text(); }
  // The notes in force from the date (SQL) on.
  void Vigencia(const std::string& data) {
    fx.Exec({"UPDATE KORDA_PDV.VIGENCIA_NOTA_TECNICA SET DATA_VIGENCIA = " + data + " WHERE CODIGO_EMPRESA = 47"});
  }
  static bool Tem(const std::string& texto, const std::string& linha) { return tx2teste::Tem(texto, linha); }
};

// The demo manifests with the notes in force and before them give their reviewed texts, stored with
// the manifest. KORDA_GRAVAR_GOLDEN=1 writes the texts instead (to be reviewed).
TEST_F(GeradorTx2MDFe, DemoManifestsGiveTheirReviewedTextWithTheNotesOnAndOff) {
  const bool gravar = std::getenv("KORDA_GRAVAR_GOLDEN") != nullptr;
  for (const char* notas : {"notas", "sem-notas"}) {
    if (std::string(notas) == "sem-notas") Vigencia("SYSDATE + 30");
    for (int id : {4751, 4752}) {
      const Edoc::TMDFe mdfe = Gerar(id);
      const std::string texto = mdfe.MDFe->Text();
      const std::string arquivo = kPastaGolden + std::to_string(id) + "-" + notas + ".tx2";
      if (gravar) {
        fs::create_directories(kPastaGolden);
        std::ofstream(arquivo, std::ios::binary) << texto;
        continue;
      }
      EXPECT_EQ(texto, Ler(arquivo)) << arquivo;
      EXPECT_EQ(rtl::VarToStr(fx.Scalar("SELECT ARQUIVO_TX2 FROM KORDA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id))),
                texto);
      EXPECT_EQ(mdfe.chave_acesso, erpdb::ChaveDocumentoTransporte(58, id, id));
    }
  }
  EXPECT_TRUE(rich.Lines().empty());
}

TEST_F(GeradorTx2MDFe, TechnicalNotesSwitchTheirFields) {
  struct Caso {
    const char* vigencia;
    std::vector<std::string> tem, naoTem;
  } casos[] = {
      {"TO_DATE('2022-03-01', 'YYYY-MM-DD')",
       {"CATEGCOMBVEIC_RODO_213=07", "TPVALEPED_RODO_212=01", "PIX_215=fiscal@korda-alimentos.com.br",
        "INDALTODESEMP_214=1", "VADIANT_216=500.00", "INDANTECIPAADIANT_217=1", "TPANTECIP_218=2"},
       {"CODBANCO_191", "CODAGENCIA_192"}},
      // Before the notes, the bank's details and none of their fields; a date that is not after
      // 2021 counts as not in force.
      {"SYSDATE + 1",
       {"CODBANCO_191=001", "CODAGENCIA_192=12345"},
       {"CATEGCOMBVEIC", "TPVALEPED", "PIX_215", "INDALTODESEMP", "VADIANT", "INDANTECIPAADIANT", "TPANTECIP"}},
      {"TO_DATE('2021-01-01', 'YYYY-MM-DD')", {"CODBANCO_191=001"}, {"PIX_215", "VADIANT"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.vigencia);
    Vigencia(c.vigencia);
    const std::string t = Texto(4751);
    for (const auto& l : c.tem) EXPECT_TRUE(Tem(t, l)) << l << "\n" << t;
    for (const auto& l : c.naoTem) EXPECT_EQ(t.find(l), std::string::npos) << l;
  }
  // The production environment's dates are the screen's when it says so.
  fx.Exec({"UPDATE KORDA_PDV.VIGENCIA_NOTA_TECNICA SET DATA_VIGENCIA = SYSDATE + 1 WHERE AMBIENTE = 'P'"});
  Vigencia("SYSDATE + 1");
  fx.Exec({"UPDATE KORDA_PDV.VIGENCIA_NOTA_TECNICA SET DATA_VIGENCIA = TO_DATE('2022-03-01', 'YYYY-MM-DD') WHERE "
           "AMBIENTE = 'H'"});
  EXPECT_TRUE(Tem(Texto(4751), "PIX_215=fiscal@korda-alimentos.com.br"));
  opcoes.ambiente = "";
  EXPECT_FALSE(Tem(Texto(4751), "PIX_215=fiscal@korda-alimentos.com.br"));
}

// Insurance responsibles 4 and 5 are the layout's 1 and 2; an empty averbação is no group; the
// contractor only without CIOT and toll voucher; two documents of one town in one group.
TEST_F(GeradorTx2MDFe, LayoutRules) {
  const std::string t = Texto(4751);
  EXPECT_TRUE(Tem(t, "RESPSEG_153=1")) << t;
  EXPECT_TRUE(Tem(t, "RESPSEG_153=2"));
  EXPECT_EQ(Ocorrencias(t, "INCLUIRNAVER"), 1);
  EXPECT_EQ(t.find("INCLUIRINFCONTRATANTE"), std::string::npos);
  EXPECT_EQ(Ocorrencias(t, "incluirinfMunDescarga"), 2);
  const std::string campinas = t.substr(t.find("CMUNDESCARGA_46=3509502"));
  EXPECT_EQ(Ocorrencias(campinas.substr(0, campinas.find("salvarinfMunDescarga")), "incluirinfCTe"), 2) << t;
  EXPECT_TRUE(Tem(t, "XMUNDESCARGA_47=CAMPINAS (DISTRITO DE BARAO GERALDO)"));
  EXPECT_TRUE(Tem(t, "SEGCODBARRA_59=352612987654320001985500100000478210"));
  EXPECT_TRUE(Tem(t, "QCTE_69=2"));
  EXPECT_TRUE(Tem(t, "QNFE_71=1"));
  EXPECT_TRUE(Tem(t, "QCARGA_75=10000.0001"));
  EXPECT_TRUE(Tem(t, "CIOT_RODO_3=000000000012"));
  EXPECT_EQ(Ocorrencias(t, "incluirinfMunCarrega"), 1);
  // Instalments numbered by due date.
  EXPECT_LT(t.find("DVENC_198=2027-01-18"), t.find("DVENC_198=2027-02-18"));
  EXPECT_TRUE(Tem(t, "NPARCELA_197=001"));
  // A trailer of another owner.
  EXPECT_TRUE(Tem(t, "CPF_RODO_37=98765432100"));
  EXPECT_TRUE(Tem(t, "RNTRC_RODO_22=00777888"));
  // 4752: no complete CIOT and no toll voucher: its contractor, with the contract of the 2022 note.
  const std::string u = Texto(4752);
  EXPECT_TRUE(Tem(u, "INCLUIRINFCONTRATANTE")) << u;
  EXPECT_TRUE(Tem(u, "NROCONTRATO_219=CT-2026-47"));
  EXPECT_TRUE(Tem(u, "VCONTRATOGLOBAL_220=5000.00"));
  EXPECT_EQ(u.find("INCLUIRINFCIOT"), std::string::npos);
  EXPECT_EQ(u.find("QCTE_69"), std::string::npos);
}

TEST_F(GeradorTx2MDFe, TechnicalResponsiblesHashOfTheManifestsOwnKey) {
  EXPECT_EQ(Texto(4751).find("HASHCSRT_184"), std::string::npos);
  config.csrt = "CSRTDEMO01234567890123456789012345678901";
  // Built after another manifest: the hash is still this one's.
  Gerar(4752);
  const std::string t = Texto(4751);
  EXPECT_TRUE(Tem(t, "IDCSRT_183=001")) << t;
  EXPECT_TRUE(Tem(t, "HASHCSRT_184=" + Edoc::hashCSRT(config.csrt, erpdb::ChaveDocumentoTransporte(58, 4751, 4751))));
  EXPECT_EQ(t.find(config.csrt), std::string::npos);
}

TEST_F(GeradorTx2MDFe, NoKeyRefusesTheManifest) {
  fx.Exec({"UPDATE KORDA_FIS.MDFE SET CHAVE_ACESSO = NULL, ARQUIVO_TX2 = 'anterior' WHERE ID_MDFE = 4751"});
  try {
    Gerar(4751);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Atenção! A Chave de acesso não foi gerada corretamente!");
  }
  EXPECT_EQ(rtl::VarToStr(fx.Scalar("SELECT ARQUIVO_TX2 FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751")), "anterior");
}

// A document may not be cancelled while a manifest that carries it is in force, whichever of its
// manifests that is.
TEST_F(GeradorTx2MDFe, ActiveManifestOfADocument) {
  struct Caso {
    std::vector<std::string> sql;
    double nota, cte;
    bool ativo;
  } casos[] = {
      {{}, 0, 4701, true},
      {{}, 4782, 0, true},
      {{}, 4711, 0, false},
      {{"UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'C' WHERE ID_MDFE = 4751"}, 0, 4701, false},
      {{}, 0, 4702, false},
      {{"UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'E' WHERE ID_MDFE = 4751"}, 0, 4702, true},
      // The invoice's first manifest (by number) cancelled, the second authorised.
      {{"INSERT INTO KORDA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_NOTA_FISCAL, "
        "MUNICIPIO_DESCARREGAMENTO_ID) VALUES (47514, 4751, 3, 4781, 4762)",
        "UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'C' WHERE ID_MDFE = 4751",
        "UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 4752"},
       4781, 0, true},
  };
  fx.Exec({"UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 4751"});
  for (const Caso& c : casos) {
    fx.Exec(c.sql);
    EXPECT_EQ(Edoc::possuiMDFeAtivo(c.nota, c.cte), c.ativo) << c.nota << " " << c.cte;
  }
}

// The text becomes an MDF-e the component signs, valid against the manifest's and the road mode's
// schemas.
TEST_F(GeradorTx2MDFe, ConvertedAndSignedTextPassesTheSchemas) {
  AmbienteMDFe amb;
  auto componente = amb.Componente();
  config.csrt = "CSRTDEMO01234567890123456789012345678901";
  for (const char* notas : {"notas", "sem-notas"}) {
    SCOPED_TRACE(notas);
    if (std::string(notas) == "sem-notas") Vigencia("SYSDATE + 30");
    // 4751's NF-e is a model-55 key of the kit's documents; 4752 carries its contractor.
    for (int id : {4751, 4752}) {
      const Edoc::TMDFe mdfe = Gerar(id);
      const std::string assinado = componente->AssinarMDFe(componente->ConverterTx2ParaXml("Formato=tx2\r\n" +
                                                                                          mdfe.MDFe->Text()));
      EXPECT_EQ(VerificarAssinaturaMDFe(amb, assinado, "infMDFe"), "");
      const std::string xml = vizMDFeUtils::ExtrairElementoXml("MDFe", assinado);
      EXPECT_EQ(XmllintMDFe(amb.tmp.Write("mdfe-" + std::to_string(id) + notas + ".xml", xml), "mdfe_v3.00.xsd"), "")
          << xml;
      const std::string rodo =
          "<rodo xmlns=\"http://www.portalfiscal.inf.br/mdfe\">" + Entre(assinado, "<rodo>", "</rodo>") + "</rodo>";
      EXPECT_EQ(XmllintMDFe(amb.tmp.Write("rodo-" + std::to_string(id) + notas + ".xml", rodo),
                            "mdfeModalRodoviario_v3.00.xsd"),
                "")
          << rodo;
      EXPECT_NE(assinado.find("Id=\"MDFe" + mdfe.chave_acesso + "\""), std::string::npos);
      EXPECT_EQ(Ocorrencias(assinado, "<hashCSRT>"), 1);
    }
  }
}

// One reviewed text per switch case: every note off; only the 2021 note (the PIX key in place of
// the bank's details); only the 2022 note (the contract of the contractor); a complete CIOT that
// hides the contractor; a cargo of 1234.5 kg written as 1234.5001. Each text converts through the
// MDF-e dataset and, signed, passes the manifest's and the road mode's schemas.
// KORDA_GRAVAR_GOLDEN=1 writes the texts instead (to be reviewed).
TEST_F(GeradorTx2MDFe, SwitchCasesGiveTheirReviewedTextsValidAgainstTheSchemas) {
  const bool gravar = std::getenv("KORDA_GRAVAR_GOLDEN") != nullptr;
  struct Caso {
    const char* nome;
    int id;
    Edoc::TNotasTecnicasMDFe notas;
    std::vector<std::string> sql, tem, naoTem;
  } casos[] = {
      {"notas-desligadas", 4751, {}, {}, {"CODBANCO_191=001", "CODAGENCIA_192=12345"},
       {"TPVALEPED_RODO_212", "CATEGCOMBVEIC_RODO_213", "INDALTODESEMP_214", "PIX_215", "VADIANT_216",
        "INDANTECIPAADIANT_217", "TPANTECIP_218", "NROCONTRATO_219", "VCONTRATOGLOBAL_220"}},
      {"nt2021001-pix", 4751, {true, false, false}, {}, {"PIX_215=fiscal@korda-alimentos.com.br"},
       {"CODBANCO_191", "CODAGENCIA_192", "CNPJIPEF_193", "VADIANT_216", "NROCONTRATO_219"}},
      {"nt2022001-contrato", 4752, {false, false, true}, {}, {"NROCONTRATO_219=CT-2026-47", "VCONTRATOGLOBAL_220=5000.00"},
       {"PIX_215", "TPVALEPED_RODO_212"}},
      {"ciot-sem-contratante", 4752, {false, false, true},
       {"UPDATE KORDA_FIS.MDFE_CIOT SET REGISTRO_CIOT = '47' WHERE ID_MDFE = 4752"}, {"CIOT_RODO_3=000000000047"},
       {"INCLUIRINFCONTRATANTE", "NROCONTRATO_219"}},
      {"peso-1234.5", 4752, {}, {"UPDATE KORDA_FIS.MDFE SET PESO_BRUTO = 1234.5 WHERE ID_MDFE = 4752"},
       {"QCARGA_75=1234.5001"}, {}},
  };
  AmbienteMDFe amb;
  auto componente = amb.Componente();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx.Exec(c.sql);
    Edoc::TMDFe mdfe;
    mdfe.id_mdfe = c.id;
    Edoc::TGeradorTx2MDFe("Data_Base", config, log, opcoes).gerarTx2MDFe(mdfe, "000000000000047", c.notas);
    const std::string texto = mdfe.MDFe->Text();
    const std::string arquivo = kPastaGolden + std::to_string(c.id) + "-" + c.nome + ".tx2";
    if (gravar) {
      std::ofstream(arquivo, std::ios::binary) << texto;
      continue;
    }
    EXPECT_EQ(texto, Ler(arquivo)) << arquivo;
    for (const auto& l : c.tem) EXPECT_TRUE(Tem(texto, l)) << l << "\n" << texto;
    for (const auto& l : c.naoTem) EXPECT_EQ(texto.find(l), std::string::npos) << l;
    const std::string assinado =
        componente->AssinarMDFe(componente->ConverterTx2ParaXml("Formato=tx2\r\n" + texto));
    const std::string xml = vizMDFeUtils::ExtrairElementoXml("MDFe", assinado);
    EXPECT_EQ(XmllintMDFe(amb.tmp.Write(std::string("mdfe-") + c.nome + ".xml", xml), "mdfe_v3.00.xsd"), "") << xml;
    const std::string rodo =
        "<rodo xmlns=\"http://www.portalfiscal.inf.br/mdfe\">" + Entre(assinado, "<rodo>", "</rodo>") + "</rodo>";
    EXPECT_EQ(XmllintMDFe(amb.tmp.Write(std::string("rodo-") + c.nome + ".xml", rodo), "mdfeModalRodoviario_v3.00.xsd"),
              "")
        << rodo;
  }
}

}  // namespace
