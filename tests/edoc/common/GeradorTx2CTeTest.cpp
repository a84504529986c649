// The CT-e text built from the database: every demo CT-e under each modal-version block against its
// reviewed text, the 4.00 texts converted and signed by the CT-e component against the official
// schema, the pre-send check's findings and the builder's refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "edoc/common/GeradorTx2CTe.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/TextoTx2.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedCTeMDFe.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "tests/edoc/common/TesteTx2Transporte.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

namespace {

namespace fs = std::filesystem;

using tx2teste::Configuracao;
using tx2teste::Ler;
using tx2teste::Ocorrencias;

const std::string kPastaGolden = std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/cte_tx2/";

struct GeradorTx2CTe : ::testing::Test {
  erpdb::Fixture fx{"Data_Base", false};
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};
  Configuracao config;
  Edoc::TOpcoesTx2CTe opcoes;

  void SetUp() override { erpdb::SeedCTeMDFe(fx.Db()); }

  Edoc::TCTe Gerar(int id) {
    Edoc::TCTe cte;
    cte.id_cte = id;
    Edoc::TGeradorTx2CTe("Data_Base", config, log, opcoes).gerarTx2CTe(cte);
    return cte;
  }
  std::string Texto(int id) { return Gerar(id).CTe->Text(); }
  void Versao(int id, const std::string& versao) {
    fx.Exec({"UPDATE KORDA_FIS.CTE SET VERSAO_MODAL = '" + versao + "' WHERE ID_CTE = " + std::to_string(id)});
  }
  std::vector<std::string> LinhasDoLog() {
    std::vector<std::string> r;
    for (const auto& l : rich.Lines()) r.push_back(std::string(l.Color == ui::clRed ? "R:" : "B:") + l.Text);
    return r;
  }
  static bool Tem(const std::string& texto, const std::string& linha) { return tx2teste::Tem(texto, linha); }
};

const int kCTes[] = {4701, 4702, 4703, 4704, 4705, 4706, 4707, 4708, 4711};
const char* const kVersoes[] = {"2.00", "3.00", "4.00"};

// Every demo CT-e under each version block gives its reviewed text; the text is stored with the
// CT-e and the key taken from the main group. KORDA_GRAVAR_GOLDEN=1 writes the texts instead (to
// be reviewed).
TEST_F(GeradorTx2CTe, DemoCTeGiveTheirReviewedTextUnderEachModalVersion) {
  const bool gravar = std::getenv("KORDA_GRAVAR_GOLDEN") != nullptr;
  for (int id : kCTes)
    for (const char* versao : kVersoes) {
      Versao(id, versao);
      const Edoc::TCTe cte = Gerar(id);
      const std::string texto = cte.CTe->Text();
      const std::string arquivo = kPastaGolden + std::to_string(id) + "-" + versao + ".tx2";
      if (gravar) {
        fs::create_directories(kPastaGolden);
        std::ofstream(arquivo, std::ios::binary) << texto;
        continue;
      }
      EXPECT_EQ(texto, Ler(arquivo)) << arquivo;
      EXPECT_EQ(rtl::VarToStr(fx.Scalar("SELECT ARQUIVO_TX2 FROM KORDA_FIS.CTE WHERE ID_CTE = " + std::to_string(id))),
                texto);
      EXPECT_EQ(cte.chave_acesso, rtl::VarToStr(fx.Scalar("SELECT CHAVE_ACESSO FROM KORDA_FIS.CTE WHERE ID_CTE = " +
                                                          std::to_string(id))));
    }
  EXPECT_TRUE(rich.Lines().empty());
}

// The rules the texts show, each in one line or group of a version block.
TEST_F(GeradorTx2CTe, VersionBlocksDecideGroupsAndNames) {
  struct Caso {
    int cte;
    const char* versao;
    std::vector<std::string> tem, naoTem;
  } casos[] = {
      // 4.00 in homologation: every party is named after the sender; the vehicles and the driver are
      // observations, the insurance no group.
      {4701, "4.00",
       {"XNOME_97=FRIGORIFICO KORDA ALIMENTOS LTDA", "XNOME_202=FRIGORIFICO KORDA ALIMENTOS LTDA", "CRT_1573=3",
        "XCAMPO_89=PLACA", "XTEXTO_90=KTR4A70", "XCAMPO_89=MOTORISTA", "INDIETOMA_1406=1", "TOMA_36=0"},
       {"incluirveic", "incluirmoto", "incluirseg", "FORPAG_9=0"}},
      {4701, "2.00",
       {"incluirveic", "incluirmoto", "incluirseg", "RESPSEG_299=4", "VCARGA_675=25000.00", "FORPAG_9=0",
        "VERSAO_2=2.00", "DHEMI_13=2026-12-18T10:00:00"},
       {"incluirObsCont", "INDIETOMA_1406=1", "CRT_1573=3"}},
      // 3.00 in homologation: the layout's text in every party's name, shipper and receiver included.
      {4702, "3.00",
       {"XNOME_97=CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
        "XNOME_168=CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
        "XNOME_185=CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL", "PREDBC_614=33.33",
        "VICMSDESON_522=59.99", "incluirInfNF", "MOD_605=01", "incluirInfOutros", "DESCOUTROS_160=Outros",
        "INDIETOMA_1406=2"},
       {"incluirvalePed", "CRT_1573"}},
      {4702, "2.00", {"incluirvalePed", "CNPJFORN_1002=44555666000181"}, {"VICMSDESON_522"}},
      // An older layout in production: the parties' own names, the pick-up place and the road fields.
      {4703, "2.00",
       {"XNOME_97=KORDA TRANSPORTES E LOGISTICA LTDA", "XNOME_168=DISTRIBUIDORA PAULISTA DE FRIOS LTDA",
        "CST_630=90", "PREDBCOUTRAUF_631=10.00", "CNPJ_217=33444555000181", "CNPJ_145=33444555000181", "LOTA_307=1",
        "CIOT_1001=123456789012", "RNTRC_346=00654321", "IE_348=0623079040081", "TPPROP_350=2", "CNPJ_345=44555666000181",
        "NAVER_302=AV-4703", "PICMSUFFIM_677=18.00", "incluiremiDocAnt", "CNPJ_284=33444555000181", "incluiridDocAntEle"},
       {"VCARGA_675=0.00"}},
      {4703, "4.00", {"PICMSUFFIM_677=18.00", "incluiremiDocAnt"}, {"CNPJ_217", "CNPJ_145", "LOTA_307", "CIOT_1001"}},
      // The complement: a group per complemented CT-e with its components after it, and from 4.00 on
      // one more with the CT-e's own complemented key.
      {4704, "4.00", {"incluirinfCTeComp", "incluircompComp", "XNOME_471=TAXA DE DESCARGA", "VCOMP_472=150.00"},
       {"incluirComp", "incluirInfNFe", "VCARGA_671"}},
      {4704, "3.00", {"incluirinfCTeComp", "incluircompComp"}, {}},
      // The substitute: under 4.00 another taker than the substituted CT-e's (the layout has no place
      // for the taker's documents), under 3.00 the taker's documents.
      {4705, "4.00", {"INDALTERATOMA_1412=1", "CHCTE_452="}, {"REFNFE_454", "CNPJ_456", "DEMI_462", "REFCTE_463"}},
      {4705, "3.00", {"REFNFE_454=", "REFCTE_463=", "CNPJ_456=11222333000181", "DEMI_462=2026-12-18"},
       {"INDALTERATOMA_1412", "REFCTEANU_465"}},
      {4705, "2.00", {"REFCTE_463=", "REFNFE_454="}, {"REFCTEANU_465"}},
      {4706, "3.00", {"TPCTE_18=2", "DEMI_510=2026-12-15"}, {"incluirComp=", "VCARGA_671"}},
      {4706, "4.00", {"TPCTE_18=2"}, {"DEMI_510"}},
      // Another party takes the service.
      {4707, "4.00",
       {"TOMA_38=4", "CNPJ_39=33444555000181", "XNOME_42=DISTRIBUIDORA PAULISTA DE FRIOS LTDA", "XCPL_48=SALA 2",
        "EMAIL_601=nfe@distribuidora-frios.com.br", "INDIETOMA_1406=1"},
       {"TOMA_36"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.cte) + " " + c.versao);
    Versao(c.cte, c.versao);
    const std::string t = Texto(c.cte);
    for (const auto& l : c.tem) {
      if (l.back() == '=') EXPECT_NE(t.find("\r\n" + l), std::string::npos) << l << "\n" << t;
      else EXPECT_TRUE(Tem(t, l)) << l << "\n" << t;
    }
    for (const auto& l : c.naoTem) EXPECT_EQ(t.find(l), std::string::npos) << l << "\n" << t;
  }
}

// Six vehicles typed: the first four in the order they were typed, trailers first; under 4.00 their
// four plates.
TEST_F(GeradorTx2CTe, SixVehiclesGiveTheFirstFour) {
  Versao(4708, "2.00");
  std::string t = Texto(4708);
  EXPECT_EQ(Ocorrencias(t, "incluirveic"), 4);
  const auto a = t.find("PLACA_334=REB1A01"), b = t.find("PLACA_334=REB1A03"), c = t.find("PLACA_334=TRA1A02"),
             d = t.find("PLACA_334=TRA1A04");
  EXPECT_TRUE(a < b && b < c && c < d && d != std::string::npos) << t;
  EXPECT_EQ(t.find("TRA1A05"), std::string::npos);
  EXPECT_EQ(t.find("REB1A06"), std::string::npos);
  Versao(4708, "4.00");
  t = Texto(4708);
  EXPECT_EQ(Ocorrencias(t, "XCAMPO_89=PLACA"), 4);
  EXPECT_EQ(t.find("TRA1A05"), std::string::npos);
}

TEST_F(GeradorTx2CTe, TechnicalResponsiblesHashOnlyWithTheComponentsCode) {
  std::string t = Texto(4701);
  EXPECT_EQ(t.find("IDCSRT_475"), std::string::npos) << t;
  EXPECT_EQ(t.find("HASHCSRT_476"), std::string::npos);
  config.csrt = "CSRTDEMO01234567890123456789012345678901";
  const Edoc::TCTe cte = Gerar(4701);
  t = cte.CTe->Text();
  EXPECT_TRUE(Tem(t, "IDCSRT_475=001")) << t;
  // base64 of the SHA-1 of the code followed by the CT-e's own key.
  EXPECT_TRUE(Tem(t, "HASHCSRT_476=" + Edoc::hashCSRT(config.csrt, cte.chave_acesso))) << t;
  EXPECT_EQ(Edoc::hashCSRT(config.csrt, cte.chave_acesso).size(), 28u);
  EXPECT_EQ(t.find(config.csrt), std::string::npos);
  EXPECT_TRUE(rich.Lines().empty());
  // A company that does not send the hash gets neither line.
  fx.Exec({"UPDATE KORDA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 0 WHERE CODIGO_EMPRESA = 47"});
  EXPECT_EQ(Texto(4701).find("IDCSRT_475"), std::string::npos);
}

// No key: no text stored, the fixed message; the CT-e's former text stays.
TEST_F(GeradorTx2CTe, NoKeyRefusesTheCTeAndStoresNothing) {
  const std::vector<std::string> casos[] = {
      {"UPDATE KORDA_FIS.CTE SET CHAVE_ACESSO = NULL WHERE ID_CTE = 4701"},
      {"DELETE FROM KORDA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 47"},
      {"DELETE FROM KORDA_FIS.CTE WHERE ID_CTE = 4701"},
  };
  for (const auto& sql : casos) {
    SCOPED_TRACE(sql[0]);
    fx.Exec({"UPDATE KORDA_FIS.CTE SET ARQUIVO_TX2 = 'anterior'"});
    fx.Exec(sql);
    try {
      Gerar(4701);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Atenção! A Chave de acesso não foi gerada corretamente!");
    }
    EXPECT_EQ(rtl::VarToStr(fx.Scalar("SELECT MAX(ARQUIVO_TX2) FROM KORDA_FIS.CTE WHERE ID_CTE = 4701")),
              sql[0].rfind("DELETE FROM KORDA_FIS", 0) == 0 ? "" : "anterior");
  }
}

// The document-server screen ends the text with the parties' billing addresses and names every
// party without one.
TEST_F(GeradorTx2CTe, ServerModeAddsTheBillingAddresses) {
  opcoes.modoServidor = true;
  const std::string t = Texto(4707);
  EXPECT_TRUE(Tem(t, "emaildestinatario=faturamento@korda-alimentos.com.br,fiscal@korda-alimentos.com.br,"
                     "nfe@distribuidora-frios.com.br"))
      << t;
  EXPECT_EQ(LinhasDoLog(),
            (std::vector<std::string>{
                "R:Email não enviado ao Destinatário",
                "R:Cadastre um e-mail do tipo Faturamento (FA) na aba E-mail do cadastro da entidade.",
                "R:Destinatário: 4773 - MERCADO CAMPINEIRO DE CARNES LTDA"}));
  opcoes.modoServidor = false;
  EXPECT_EQ(Texto(4707).find("emaildestinatario"), std::string::npos);
}

// The pre-send check's findings, each named by the CT-e's identification.
TEST_F(GeradorTx2CTe, ValidationFindings) {
  const std::string e = "ERRO TAG CTe 99.";
  struct Caso {
    const char* nome;
    std::vector<std::string> sql;
    std::vector<std::string> achados;
  } casos[] = {
      {"a valid CT-e", {}, {}},
      {"seven-character capacity",
       {"UPDATE KORDA_FIS.CTE_VEICULO SET CAPACIDADE_KG = 1234567 WHERE ID_CTE_VEICULO = 47011"},
       {e + "O campo Capacidade (KG) do Veículo KTR4A70 ultrapassou 6 caracteres."}},
      {"six-character capacity", {"UPDATE KORDA_FIS.CTE_VEICULO SET CAPACIDADE_KG = 999999"}, {}},
      {"bad plate state", {"UPDATE KORDA_FIS.CTE_VEICULO SET UF = 'PF' WHERE ID_CTE_VEICULO = 47012"},
       {e + "O campo UF Placa do Veículo KTR4B71 está incorreto."}},
      {"bad owner state",
       {"UPDATE KORDA_FIS.CTE_VEICULO SET TIPO_PROPRIEDADE_VEICULO = 'T', UF_PROPRIETARIO = 'XX' WHERE "
        "ID_CTE_VEICULO = 47011"},
       {e + "O campo UF do Proprietário do Veículo KTR4A70 está incorreto."}},
      {"foreign owner", {"UPDATE KORDA_FIS.CTE_VEICULO SET TIPO_PROPRIEDADE_VEICULO = 'T', UF_PROPRIETARIO = 'FN'"}, {}},
      {"CST 00 without base, rate and tax",
       {"UPDATE KORDA_FIS.CTE SET ICMS_BASE_CALCULO = NULL, ICMS_ALIQUOTA = NULL, ICMS_VALOR = NULL"},
       {e + "O campo Base de Cálculo ICMS deverá ser preenchido.", e + "O campo Alíquota ICMS deverá ser preenchido.",
        e + "O campo Valor Imposto ICMS deverá ser preenchido."}},
      {"pRedBC 0.00", {"UPDATE KORDA_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 0"},
       {e + "O campo Alíquota Redução ICMS deverá ser preenchido."}},
      {"CST 20 complete", {"UPDATE KORDA_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 20"}, {}},
      {"CST 60 without rate", {"UPDATE KORDA_FIS.CTE SET ICMS_CST = '60', ICMS_ALIQUOTA = NULL"},
       {e + "O campo Alíquota ICMS deverá ser preenchido."}},
      {"simples nacional writes no CST", {"UPDATE KORDA_FIS.CTE SET ICMS_SIMPLES_NACIONAL = 1, ICMS_VALOR = NULL"}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case on the seeded rows: its changes are rolled back after it.
    fx.Db().StartTransaction();
    Versao(4701, "2.00");
    fx.Exec(c.sql);
    rich.Clear();
    std::vector<std::string> achados;
    const bool ok = Edoc::TGeradorTx2CTe("Data_Base", config, log).validarCTe("99", 4701, &achados);
    fx.Db().Rollback();
    EXPECT_EQ(achados, c.achados);
    EXPECT_EQ(ok, c.achados.empty());
    std::vector<std::string> esperado;
    if (!c.achados.empty()) esperado.push_back("R:");
    for (const auto& a : c.achados) esperado.push_back("R:" + a);
    EXPECT_EQ(LinhasDoLog(), esperado);
  }
}

// Under 3.00 and 4.00 the vehicles are only plates: their capacity and states are not checked; a CT-e
// without vehicles gets the black warning and passes.
TEST_F(GeradorTx2CTe, ValidationOfNewerLayoutsAndWithoutVehicles) {
  fx.Exec({"UPDATE KORDA_FIS.CTE_VEICULO SET CAPACIDADE_KG = 1234567, UF = 'PF'"});
  Edoc::TGeradorTx2CTe gerador("Data_Base", config, log);
  EXPECT_TRUE(gerador.validarCTe("k", 4701));
  EXPECT_TRUE(rich.Lines().empty());
  fx.Exec({"DELETE FROM KORDA_FIS.CTE_VEICULO WHERE ID_CTE = 4701"});
  EXPECT_TRUE(gerador.validarCTe("k", 4701));
  EXPECT_EQ(LinhasDoLog(), (std::vector<std::string>{"B:ERRO CTE: k. É necessário informar um veículo."}));
}

// A CT-e with findings is never built nor appended to the send's text.
TEST_F(GeradorTx2CTe, ACTeWithFindingsIsNotBuilt) {
  fx.Exec({"UPDATE KORDA_FIS.CTE SET ICMS_VALOR = NULL WHERE ID_CTE = 4702"});
  Edoc::TGeradorTx2CTe gerador("Data_Base", config, log);
  rtl::TStringList lote;
  lote.Add("Formato=tx2");
  Edoc::TCTe a, b;
  a.id_cte = 4701;
  b.id_cte = 4702;
  EXPECT_TRUE(gerador.montarTx2EnvioCTe(a, a.chave_acesso, lote));
  const std::size_t linhas = lote.Count();
  EXPECT_GT(linhas, 50u);
  EXPECT_FALSE(gerador.montarTx2EnvioCTe(b, "4702", lote));
  EXPECT_EQ(lote.Count(), linhas);
  EXPECT_FALSE(b.CTe);
  EXPECT_TRUE(fx.Scalar("SELECT ARQUIVO_TX2 FROM KORDA_FIS.CTE WHERE ID_CTE = 4702").IsNull());
}

// The 4.00 texts become CT-e that the component signs and the official schema accepts.
TEST_F(GeradorTx2CTe, ConvertedAndSignedTextsPassTheSchema) {
  AmbienteCTe amb;
  auto componente = amb.Componente();
  config.csrt = "CSRTDEMO01234567890123456789012345678901";
  const std::map<int, std::vector<std::pair<std::string, int>>> grupos = {
      {4701, {{"<infNFe>", 2}, {"<ObsCont xCampo=\"PLACA\">", 2}, {"<ObsCont xCampo=\"MOTORISTA\">", 1},
              {"<Comp>", 2}, {"<infQ>", 2}, {"<hashCSRT>", 1}, {"<ICMS00>", 1}}},
      {4705, {{"<infCteSub>", 1}, {"<indAlteraToma>1</indAlteraToma>", 1}}},
      {4707, {{"<toma4>", 1}, {"<indIEToma>1</indIEToma>", 1}}},
      {4708, {{"<ObsCont xCampo=\"PLACA\">", 4}}},
      {4711, {{"<infNFe>", 10}}},
  };
  for (const auto& [id, esperado] : grupos) {
    SCOPED_TRACE(id);
    Edoc::TCTe cte = Gerar(id);
    std::string xml = componente->GerarXMLporTX2("Formato=tx2\r\n" + cte.CTe->Text());
    const std::string assinado = componente->AssinarCT(xml);
    const std::string arquivo = amb.tmp.Write("cte-" + std::to_string(id) + ".xml", assinado);
    auto [rc, saida] = RodarComando("xmllint --noout --schema '" + kEsquemasCTe + "/cte_v4.00.xsd' '" + arquivo + "'");
    EXPECT_EQ(rc, 0) << saida << assinado;
    EXPECT_EQ(VerificarAssinaturaCTe(amb, assinado), "");
    EXPECT_NE(assinado.find("Id=\"CTe" + cte.chave_acesso + "\""), std::string::npos);
    for (const auto& [elemento, vezes] : esperado) EXPECT_EQ(Ocorrencias(assinado, elemento), vezes) << elemento;
  }
}

}  // namespace
