// The NF-e text built from the database: every demo invoice against its reviewed text, the text
// converted and signed by the NF-e component against the official schema, and the builder's rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "edoc/common/GeradorTx2NFe.h"
#include "edoc/common/ProgressoEdoc.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedNFeTx2.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace {

namespace fs = std::filesystem;

struct Configuracao : Edoc::IConfiguracaoTx2NFe {
  std::string csrt;
  std::string CSRT() const override { return csrt; }
};

const std::string kPastaGolden = std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/nfe_tx2/";

std::string Ler(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct GeradorTx2NFe : ::testing::Test {
  erpdb::Fixture fx{"Data_Base", false};
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};
  Configuracao config;
  Edoc::TOpcoesTx2NFe opcoes{"H", "", false};

  void SetUp() override { erpdb::SeedNFeTx2(fx.Db()); }

  Edoc::TNFe Gerar(int id) {
    Edoc::TNFe nfe;
    nfe.id_nota = id;
    Edoc::gerarTx2NFe("Data_Base", nfe, config, log, opcoes);
    return nfe;
  }
  std::string Texto(int id) { return Gerar(id).NFe->Text(); }
  static bool Tem(const std::string& texto, const std::string& linha) {
    return ("\r\n" + texto).find("\r\n" + linha + "\r\n") != std::string::npos;
  }
};

// The document's own lines: the printer and mail lines are for whoever sends it, not for the model.
std::string SoDocumento(const std::string& texto) {
  std::string r;
  std::istringstream in(texto);
  for (std::string l; std::getline(in, l);) {
    const std::string nome = l.substr(0, l.find('='));
    if (nome == "IMPRESSORA" || nome == "EmailDestinatario" || nome == "EmailCCo" || nome == "Assunto" ||
        nome == "Texto" || nome == "AnexaPDF")
      continue;
    r += l + "\n";
  }
  return r;
}

const int kNotas[] = {4401, 4402, 4403, 4404, 4405, 4406, 4407, 4408, 4409, 4411, 4412, 4413, 4414, 4415, 4416};

// Every demo invoice gives its reviewed text; the text is stored with the invoice and the key
// taken from the header. KORDA_GRAVAR_GOLDEN=1 writes the texts instead (to be reviewed).
TEST_F(GeradorTx2NFe, DemoInvoicesGiveTheirReviewedText) {
  const bool gravar = std::getenv("KORDA_GRAVAR_GOLDEN") != nullptr;
  for (int id : kNotas) {
    Edoc::TNFe nfe = Gerar(id);
    const std::string texto = nfe.NFe->Text();
    const std::string arquivo = kPastaGolden + std::to_string(id) + ".tx2";
    if (gravar) {
      fs::create_directories(kPastaGolden);
      std::ofstream(arquivo, std::ios::binary) << texto;
      continue;
    }
    EXPECT_EQ(texto, Ler(arquivo)) << arquivo;
    EXPECT_EQ(rtl::VarToStr(fx.Scalar("SELECT ARQUIVO_TX2 FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " +
                                      std::to_string(id))),
              texto);
    EXPECT_EQ(nfe.chave_acesso,
              rtl::VarToStr(fx.Scalar("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " +
                                      std::to_string(id))));
  }
  for (const auto& l : rich.Lines()) EXPECT_NE(l.Color, ui::clRed) << l.Text;
}

// The component's model converts each text (pl_009o, and pl_008i2 for layout 3.10); signed with a
// test certificate the document passes the official schema of its layout.
TEST_F(GeradorTx2NFe, ConvertedAndSignedTextsPassTheSchema) {
  nfeteste::Ambiente amb;
  auto componente = amb.NovoComponente();
  // The converter's dictionary names the fields of every layout: manual 5.0a (layout 3.10) reads the
  // same one.
  fs::create_directories(amb.Pasta() + "Templates/vm50a/Conversor");
  fs::copy_file(amb.Pasta() + "Templates/vm60/Conversor/NFeDataSets.xml",
                amb.Pasta() + "Templates/vm50a/Conversor/NFeDataSets.xml");
  // What each document must carry besides passing the schema (element, how many times).
  const std::map<int, std::vector<std::pair<std::string, int>>> grupos = {
      {4401, {{"<dup>", 2}, {"<autXML>", 2}, {"<nDup>001</nDup>", 1}}},
      {4402, {{"<ICMS60>", 1}, {"<reboque>", 1}, {"<placa>HQR4B56</placa>", 1}}},
      {4403, {{"<ICMS51>", 1}, {"<pDif>100.0000</pDif>", 1}}},
      {4404, {{"<DI>", 1}, {"<adi>", 2}, {"<origComb>", 1}, {"<II>", 1}, {"<idEstrangeiro", 1}}},
      {4405, {{"<detExport>", 3}, {"<exportInd>", 3}, {"<nDraw>20269999999</nDraw>", 3}, {"<exporta>", 1}}},
      {4406, {{"<ICMS02>", 1}, {"<comb>", 1}, {"<vICMSMono>564.70</vICMSMono>", 2}}},
      {4407,
       {{"<card>", 1}, {"<tBand>06</tBand>", 1}, {"<infIntermed>", 1}, {"<indIntermed>1</indIntermed>", 1},
        {"<CNPJPag>01027241000197</CNPJPag><UFPag>SP</UFPag>", 1}, {"<CNPJReceb>44332211000105</CNPJReceb>", 1}}},
      {4408, {{"versao=\"3.10\"", 1}, {"<NFref>", 1}, {"<finNFe>4</finNFe>", 1}, {"<indPag>2</indPag>", 1}}},
      {4409, {{"<CPF>44665544395</CPF>", 1}, {"<serie>920</serie>", 1}}},
      {4411, {{"<det nItem=\"20\">", 1}}},
      {4412, {{"<ICMSUFDest>", 1}, {"<vICMSUFDest>60.00</vICMSUFDest>", 2}, {"<pICMSInter>12.00</pICMSInter>", 1}}},
      {4413, {{"<ICMS15>", 1}, {"<vICMSMonoReten>564.70</vICMSMonoReten>", 2}, {"<ICMS53>", 1},
              {"<pDif>50.0000</pDif>", 1}, {"<ICMS61>", 1}, {"<vICMSMonoRet>903.52</vICMSMonoRet>", 2}}},
      {4414, {{"<NFref>", 4}, {"<refNF>", 1}, {"<serie>0</serie>", 1}, {"<refNFP>", 1}, {"<CPF>44665544395</CPF>", 1},
              {"<obsCont xCampo=\"Precoce_MS\"><xTexto>MS-2026-0815</xTexto>", 1}}},
      {4415, {{"<NFref>", 6}, {"<refECF>", 1}, {"<nCOO>001234</nCOO>", 1},
              {"<refNFe>35261211222333000181650010000005011501005012</refNFe>", 1}}},
      {4416, {{"<NFref>", 3}, {"<obsCont xCampo=\"Filial\">", 1}, {"<tPag>15</tPag>", 1},
              {"<CNPJPag>00000000334468</CNPJPag><UFPag>MS</UFPag>", 1}}},
  };
  for (int id : kNotas) {
    // The layout 3.10 invoice goes through the last package of its layout and its own schema.
    const bool v310 = id == 4408;
    componente->SetVersaoManual(v310 ? vizNFeUtils::vm50a : vizNFeUtils::vm60);
    const std::string xml = componente->AssinarNota(
        componente->ConverterLoteParaXml(SoDocumento(Texto(id)), vizNFeModel::lkTXTDataSet,
                                         v310 ? vizNFeUtils::pl_008i2 : vizNFeUtils::pl_009o, false));
    EXPECT_EQ(nfeteste::ValidarComXmllint(xml, v310 ? "nfe_v3.10.xsd" : "nfe_v4.00.xsd", amb.Pasta()), "") << id;
    for (const auto& [elemento, vezes] : grupos.at(id)) {
      int n = 0;
      for (std::size_t p = 0; (p = xml.find(elemento, p)) != std::string::npos; p += elemento.size()) ++n;
      EXPECT_EQ(n, vezes) << id << " " << elemento;
    }
  }
}

TEST_F(GeradorTx2NFe, TechnicalResponsiblesHashOnlyWithTheComponentsCode) {
  std::string t = Texto(4401);
  EXPECT_FALSE(Tem(t, "IDCSRT_ZD08=01")) << t;
  EXPECT_EQ(t.find("HASHCSRT_ZD09"), std::string::npos);
  config.csrt = "CSRTDEMO01234567890123456789012345678901";
  t = Texto(4401);
  EXPECT_TRUE(Tem(t, "IDCSRT_ZD08=01")) << t;
  EXPECT_TRUE(Tem(t, "HASHCSRT_ZD09=hI+HwKARP0C3iBTXNU7ci3Kn2Ck=")) << t;
  // The code is a secret: nothing of it reaches the log or the text.
  EXPECT_EQ(t.find(config.csrt), std::string::npos);
  EXPECT_TRUE(rich.Lines().empty());
}

TEST_F(GeradorTx2NFe, PrinterLineOnlyWithAPrinter) {
  EXPECT_EQ(Texto(4402).find("IMPRESSORA="), std::string::npos);
  opcoes.impressora = "DANFE Expedição";
  EXPECT_TRUE(Tem(Texto(4402), "IMPRESSORA=DANFE Expedição"));
}

// Before the intermediary note is in force the header has no indicator and no YB group follows.
TEST_F(GeradorTx2NFe, IntermediaryNoteDates) {
  std::string t = Texto(4407);
  EXPECT_TRUE(Tem(t, "INDINTERMED_B25C=1")) << t;
  EXPECT_TRUE(Tem(t, "INCLUIRPARTE=YB")) << t;
  EXPECT_TRUE(Tem(t, "CNPJ_YA05=33444555000181")) << t;
  EXPECT_TRUE(Tem(t, "TBAND_YA06=06")) << t;
  fx.Exec({"UPDATE KORDA_PDV.VIGENCIA_NOTA_TECNICA SET DATA_VIGENCIA = SYSDATE + 30 WHERE CODIGO_NOTA_TECNICA = "
           "'2020.006' AND CODIGO_EMPRESA = 44"});
  t = Texto(4407);
  EXPECT_EQ(t.find("INDINTERMED_B25C"), std::string::npos) << t;
  EXPECT_EQ(t.find("INCLUIRPARTE=YB"), std::string::npos) << t;
  // With the environment left empty the dates of production are looked up.
  fx.Exec({"UPDATE KORDA_PDV.VIGENCIA_NOTA_TECNICA SET DATA_VIGENCIA = TO_DATE('2024-01-01', 'YYYY-MM-DD') WHERE "
           "CODIGO_EMPRESA = 44 AND AMBIENTE = 'P'"});
  opcoes.ambiente = "";
  EXPECT_TRUE(Tem(Texto(4407), "INDINTERMED_B25C=1"));
}

TEST_F(GeradorTx2NFe, RulesThatRefuseTheInvoice) {
  struct Caso {
    std::vector<std::string> sql;
    int nota;
    std::string erro;
  } casos[] = {
      {{}, 9999, "Atenção! A Chave de acesso não foi gerada corretamente!"},
      {{"UPDATE KORDA_NFE.NOTA_FISCAL_NFE SET VISUALIZAR = 0 WHERE ID_NOTA_FISCAL = 4402"},
       4402,
       "Atenção! A Chave de acesso não foi gerada corretamente!"},
      {{"UPDATE KORDA_NFE.NOTA_FISCAL SET SERIE = 919 WHERE ID_NOTA_FISCAL = 4409"},
       4409,
       "Atenção! Série 919 não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série entre "
       "920 e 969"},
      {{"UPDATE KORDA_NFE.NOTA_FISCAL SET SERIE = 970 WHERE ID_NOTA_FISCAL = 4409"},
       4409,
       "Atenção! Série 970 não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série entre "
       "920 e 969"},
      {{"INSERT INTO KORDA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, "
        "ATUALIZA_ESTOQUE_ENTRADA) VALUES (77, 'ENTRADA SEM ESTOQUE', 'N')",
        "UPDATE KORDA_NFE.NOTA_FISCAL SET CATEGORIA = 77 WHERE ID_NOTA_FISCAL = 4404",
        "UPDATE KORDA_NFE.NOTA_FISCAL_NFE SET ORIGEM_NOTA = 'ES' WHERE ID_NOTA_FISCAL = 4404"},
       4404,
       "Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de Estorno(Saída) na "
       "Categoria da Nota!\rCategoria de Entrada: 77-ENTRADA SEM ESTOQUE"},
      {{"UPDATE KORDA_NFE.ITEM_NOTA_NFE SET PEDIDO_CLIENTE = ' PC-88123-2026-AB ' WHERE ID_ITEM_NOTA = 440101"},
       4401,
       "Atenção! O Pedido do Cliente \"PC-88123-2026-AB\" do item 1 (produto 1001) tem 16 caracteres: a NF-e aceita "
       "no máximo 15."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.erro);
    fx.Exec(c.sql);
    fx.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = NULL"});
    try {
      Gerar(c.nota);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), c.erro);
    }
    EXPECT_TRUE(fx.Scalar("SELECT ARQUIVO_TX2 FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " +
                          std::to_string(c.nota))
                    .IsNull());
  }
  // Fifteen characters of customer order pass whole.
  fx.Exec({"UPDATE KORDA_NFE.ITEM_NOTA_NFE SET PEDIDO_CLIENTE = 'PÇ-88123-2026-A' WHERE ID_ITEM_NOTA = 440101"});
  EXPECT_TRUE(Tem(Texto(4401), "XPED_I60=PÇ-88123-2026-A"));
  // Series 920 and 969 pass; the entry check passes once the category names its reversal.
  for (int serie : {920, 969}) {
    fx.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SERIE = " + std::to_string(serie) + " WHERE ID_NOTA_FISCAL = 4409"});
    EXPECT_NO_THROW(Gerar(4409)) << serie;
  }
  fx.Exec({"UPDATE KORDA_MAT.CATEGORIA_NOTA_ENTRADA SET TIPO_MOVIMENTACAO_CANCELAMENTO = 5 WHERE "
           "SEQUENCIAL_CATEGORIA_ENTRADA = 77"});
  rich.Clear();
  EXPECT_NO_THROW(Gerar(4404));
  ASSERT_EQ(rich.Lines().size(), 2u);
  EXPECT_EQ(rich.Lines()[1].Text, "Categoria da Nota de Entrada Validada!!");
}

TEST_F(GeradorTx2NFe, CarrierRuleOfTheDatabase) {
  Edoc::TGeradorTx2NFe g("Data_Base", config, log, opcoes);
  EXPECT_NO_THROW(g.validarRegraTransportadora(4401));
  fx.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL_NFE SET CPF_CNPJ_TRANS = NULL WHERE ID_NOTA_FISCAL = 4401"});
  try {
    g.validarRegraTransportadora(4401);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Problemas na Validação\r", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("Transportadora não informada"), std::string::npos) << e.what();
  }
}

// Referenced keys are collected in IN-list key 33 only in the native screen.
TEST_F(GeradorTx2NFe, ReferencedKeyOnceInTheNativeScreen) {
  const std::string chave = "REFNFE_BA02=50261245332211000160550010000009011090100019";
  std::string t = Texto(4408);
  EXPECT_EQ(t.find(chave), t.rfind(chave)) << t;
  EXPECT_EQ(rtl::VarToStr(fx.Scalar("SELECT COUNT(*) FROM KORDA.CLAUSULA_IN WHERE CHAVE = 33")), "0");
  opcoes.modoServidor = true;
  t = Texto(4408);
  EXPECT_NE(t.find(chave), t.rfind(chave)) << t;
}

// What a reference query leaves out: a related invoice cancelled or refused, an entry registered
// as a return, a returned coupon cancelled, a complemented note that was authorised (its key instead
// of its model 1 data).
TEST_F(GeradorTx2NFe, ReferencesLeaveOutWhatMayNotBeReferenced) {
  const std::string chave4401 = "REFNFE_BA02=50261244332211000105550010000010011100100016";
  struct Caso {
    const char* sql;
    int nota;
    std::string linha;
    bool escrita;
  } casos[] = {
      {"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'C' WHERE ID_NOTA_FISCAL = 4401", 4414, chave4401, false},
      {"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'R' WHERE ID_NOTA_FISCAL = 4401", 4414, chave4401, false},
      {"INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, CHAVE_ACESSO_DEVOLVIDA, MODELO, SITUACAO) VALUES "
       "(4414, '50261244332211000105550010000010011100100016', '55', 'C')",
       4414, chave4401, false},
      {"UPDATE KORDA_MAT.NOTA_ENTRADA SET SITUACAO_NFE = 'A', CHAVE_ACESSO = "
       "'35261118236120000158550010000033701200033701' WHERE SEQUENCIAL_NOTA_ENTRADA = 441401",
       4414, "REFNFE_BA02=35261118236120000158550010000033701200033701", true},
      {"UPDATE KORDA_NFE.NOTA_FISCAL_DEVOLUCAO SET SITUACAO = 'G' WHERE MODELO = '2D'", 4415, "NCOO_BA23=001234", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql);
    fx.Exec({"DELETE FROM KORDA_NFE.NOTA_FISCAL_DEVOLUCAO WHERE ID_NOTA_FISCAL = 4414",
             "UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 4401",
             "UPDATE KORDA_NFE.NOTA_FISCAL_DEVOLUCAO SET SITUACAO = NULL WHERE MODELO = '2D'"});
    EXPECT_EQ(Tem(Texto(c.nota), c.linha), !c.escrita) << "before";
    fx.Exec({c.sql});
    const std::string t = Texto(c.nota);
    EXPECT_EQ(Tem(t, c.linha), c.escrita) << t;
    if (c.escrita) {
      EXPECT_EQ(t.find("MOD_BA07=01"), std::string::npos) << t;
    }
  }
}

// A return invoice returns a model 1 invoice and a producer's note by their data and a CT-e by its
// key (a cancelled one is left out); an entry document lists the producer documents issued for it
// at its rural property after the invoice's own producer notes. Both still pass the schema.
TEST_F(GeradorTx2NFe, ReturnedDocumentsOfEveryKindAndTheProducerDocumentsOfTheProperty) {
  fx.Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, MODELO, UF, DATA_EMISSAO, CPF_CNPJ, SERIE, "
           "NUMERO) VALUES (4415, '01', 'SP', TO_DATE('2025-03-14', 'YYYY-MM-DD'), '11222333000181', 'A', 8812)",
           "INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, MODELO, UF, DATA_EMISSAO, CPF_CNPJ, "
           "INSCRICAO_ESTADUAL, SERIE, NUMERO) VALUES (4415, '04', 'MS', TO_DATE('2026-10-02', 'YYYY-MM-DD'), "
           "'44665544395', '283456800', '2', 377)",
           "INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, CHAVE_ACESSO_DEVOLVIDA, MODELO) VALUES (4415, "
           "'50261218236120000158570010000048311000483101', '57')",
           "INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, MODELO, UF, DATA_EMISSAO, CPF_CNPJ, SERIE, "
           "NUMERO, SITUACAO) VALUES (4415, '01', 'SP', TO_DATE('2025-03-14', 'YYYY-MM-DD'), '11222333000181', '1', "
           "8813, 'C')",
           "UPDATE KORDA_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = 4414 WHERE SEQUENCIAL_NOTA_ENTRADA = 441402",
           "INSERT INTO KORDA_PEC.DOCUMENTO_PRODUTOR (ID_DOCUMENTO_PRODUTOR, ID_PROPRIEDADE_RURAL, "
           "SEQUENCIAL_NOTA_ENTRADA, CHAVE_ACESSO) VALUES (441401, 4414, 441402, "
           "'50261111004665544395559200000000781078000788')",
           "INSERT INTO KORDA_PEC.DOCUMENTO_PRODUTOR (ID_DOCUMENTO_PRODUTOR, ID_PROPRIEDADE_RURAL, "
           "SEQUENCIAL_NOTA_ENTRADA, UF, DATA_EMISSAO, CPF_CNPJ, MODELO, SERIE, NUMERO) VALUES (441402, 4414, 441402, "
           "'MS', TO_DATE('2026-11-29', 'YYYY-MM-DD'), '44665544395', '04', 3, 4522)",
           // Another note's document at the same property is not this note's.
           "INSERT INTO KORDA_PEC.DOCUMENTO_PRODUTOR (ID_DOCUMENTO_PRODUTOR, ID_PROPRIEDADE_RURAL, "
           "SEQUENCIAL_NOTA_ENTRADA, UF, DATA_EMISSAO, CPF_CNPJ, SERIE, NUMERO) VALUES (441403, 4414, 441401, 'MS', "
           "TO_DATE('2026-11-29', 'YYYY-MM-DD'), '44665544395', 3, 4523)"});
  const std::string devolucao = Texto(4415);
  const std::string esperadas[] = {
      "INCLUIRPARTE=Nref\r\nCUF_BA04=35\r\nAAMM_BA05=2503\r\nCNPJ_BA06=11222333000181\r\nMOD_BA07=01\r\n"
      "SERIE_BA08=0\r\nNNF_BA09=8812\r\nSALVARPARTE=Nref",
      "INCLUIRPARTE=Nref\r\nCUF_BA11=50\r\nAAMM_BA12=2610\r\nCPF_BA14=44665544395\r\nIE_BA15=283456800\r\n"
      "MOD_BA16=04\r\nSERIE_BA17=2\r\nNNF_BA18=377\r\nSALVARPARTE=Nref",
      "INCLUIRPARTE=Nref\r\nREFCTE_BA19=50261218236120000158570010000048311000483101\r\nSALVARPARTE=Nref"};
  for (const std::string& e : esperadas) EXPECT_NE(devolucao.find(e), std::string::npos) << e << "\n" << devolucao;
  EXPECT_EQ(devolucao.find("NNF_BA09=8813"), std::string::npos) << devolucao;
  const std::string entrada = Texto(4414);
  const std::size_t chave = entrada.find("REFNFE_BA02=50261111004665544395559200000000781078000788");
  const std::size_t dados = entrada.find("NNF_BA18=4522");
  EXPECT_LT(entrada.find("NNF_BA18=4521"), chave) << entrada;
  EXPECT_LT(chave, dados) << entrada;
  EXPECT_NE(dados, std::string::npos) << entrada;
  EXPECT_EQ(entrada.find("NNF_BA18=4523"), std::string::npos) << entrada;

  nfeteste::Ambiente amb;
  auto componente = amb.NovoComponente();
  componente->SetVersaoManual(vizNFeUtils::vm60);
  const std::pair<const std::string*, std::vector<std::pair<std::string, int>>> casos[] = {
      {&devolucao, {{"<NFref>", 9}, {"<refNF>", 1}, {"<refNFP>", 1}, {"<refCTe>", 1}, {"<serie>0</serie>", 1}}},
      {&entrada, {{"<NFref>", 6}, {"<refNFP>", 2}, {"<nNF>4522</nNF>", 1}}}};
  for (const auto& [texto, elementos] : casos) {
    const std::string xml = componente->AssinarNota(componente->ConverterLoteParaXml(
        SoDocumento(*texto), vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false));
    EXPECT_EQ(nfeteste::ValidarComXmllint(xml, "nfe_v4.00.xsd", amb.Pasta()), "");
    for (const auto& [elemento, vezes] : elementos) {
      int n = 0;
      for (std::size_t p = 0; (p = xml.find(elemento, p)) != std::string::npos; p += elemento.size()) ++n;
      EXPECT_EQ(n, vezes) << elemento << "\n" << xml;
    }
  }
}

// The payment code of an invoice without its own comes from its outgoing note's charge species;
// an entry document without one pays "99", an invoice of another purpose "90".
TEST_F(GeradorTx2NFe, PaymentCodeFromTheChargeSpecies) {
  struct Caso {
    std::vector<std::string> sql;
    std::string tpag;
  } casos[] = {
      {{"UPDATE KORDA_FIN.ESPECIE_COBRANCA SET TIPO = 'AV' WHERE ID_ESPECIE_COBRANCA = 4416"}, "01"},
      {{"UPDATE KORDA_FIN.ESPECIE_COBRANCA SET TIPO = 'CH' WHERE ID_ESPECIE_COBRANCA = 4416"}, "02"},
      {{"UPDATE KORDA_FIN.ESPECIE_COBRANCA SET TIPO = 'CA' WHERE ID_ESPECIE_COBRANCA = 4416"}, "05"},
      {{"UPDATE KORDA_FIN.ESPECIE_COBRANCA SET TIPO = 'DP' WHERE ID_ESPECIE_COBRANCA = 4416"}, "99"},
      {{"UPDATE KORDA_MAT.NOTA_SAIDA SET ID_ESPECIE_COBRANCA = NULL WHERE SEQUENCIAL_NOTA_SAIDA = 4416"}, "99"},
      {{"UPDATE KORDA_NFE.NOTA_FISCAL SET TIPO_DOCUMENTO = 0 WHERE ID_NOTA_FISCAL = 4416"}, "99"},
      {{"UPDATE KORDA_NFE.NOTA_FISCAL_NFE SET FINALIDADE_EMISSAO = 2 WHERE ID_NOTA_FISCAL = 4416"}, "90"},
      {{"UPDATE KORDA_NFE.NOTA_FISCAL_NFE SET FORMA_PGTO_SEFAZ = '03' WHERE ID_NOTA_FISCAL = 4416"}, "03"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql[0]);
    fx.Exec({"UPDATE KORDA_FIN.ESPECIE_COBRANCA SET TIPO = 'CO' WHERE ID_ESPECIE_COBRANCA = 4416",
             "UPDATE KORDA_MAT.NOTA_SAIDA SET ID_ESPECIE_COBRANCA = 4416 WHERE SEQUENCIAL_NOTA_SAIDA = 4416",
             "UPDATE KORDA_NFE.NOTA_FISCAL SET TIPO_DOCUMENTO = 1 WHERE ID_NOTA_FISCAL = 4416",
             "UPDATE KORDA_NFE.NOTA_FISCAL_NFE SET FINALIDADE_EMISSAO = 1, FORMA_PGTO_SEFAZ = NULL WHERE "
             "ID_NOTA_FISCAL = 4416"});
    fx.Exec(c.sql);
    const std::string t = Texto(4416);
    EXPECT_TRUE(Tem(t, "TPAG_YA02=" + c.tpag)) << t;
    // The agency's CNPJ and state only for a slip (code 15).
    EXPECT_EQ(t.find("CNPJPAG_YA03C"), std::string::npos) << t;
  }
}

// The mail lines: the recipient's billing addresses, the carrier's in copy, the carrier alone as
// addressee when the recipient has none, nothing when neither has one.
TEST_F(GeradorTx2NFe, MailLinesOfRecipientAndCarrier) {
  struct Caso {
    const char* sql;
    std::vector<std::string> linhas;
  } casos[] = {
      {"SELECT 1 FROM DUAL",
       {"EmailDestinatario=compras@mercadopaulista.com.br", "EmailCCo=faturamento@serraazul.com.br"}},
      {"INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (9001, 4416, "
       "'FA', 'cte@serraazul.com.br')",
       {"EmailDestinatario=compras@mercadopaulista.com.br",
        "EmailCCo=faturamento@serraazul.com.br,cte@serraazul.com.br"}},
      {"UPDATE KORDA_VEN.ENTIDADE_EMAIL SET TIPO_MAIL = 'FI' WHERE ID_ENTIDADE = 4410",
       {"EmailDestinatario=faturamento@serraazul.com.br,cte@serraazul.com.br"}},
      {"UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_TRANSPORTADORA = NULL WHERE SEQUENCIAL_NOTA_SAIDA = 4416", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql);
    fx.Exec({c.sql});
    const std::string t = Texto(4416);
    std::vector<std::string> linhas;
    std::istringstream in(t);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("Email", 0) == 0 || l.rfind("Assunto=", 0) == 0) linhas.push_back(l.substr(0, l.size() - 1));
    if (!c.linhas.empty()) {
      ASSERT_EQ(linhas.size(), c.linhas.size() + 1) << t;
      EXPECT_EQ(linhas.back(), "Assunto=NOTA FISCAL ELETRÔNICA : 1016");
      linhas.pop_back();
    }
    EXPECT_EQ(linhas, c.linhas);
    EXPECT_EQ(Tem(t, "AnexaPDF=1"), !c.linhas.empty());
  }
}

// A send builds its invoices as one batch: each group of the text is read once for all of them, and
// every invoice's text (and the copy stored with it) is byte for byte the one built alone, in the
// native screen and on the document server, whatever order the invoices are built in. Several
// duplicates (two on one day), parties allowed the XML, mail addresses and customer orders without
// their item number are spread over the batch; invoices without rows in a group sit beside them.
// The invoices' headers differ in what their query is given: CST 900, 51 and single-phase items,
// companies whose carrier rule differs, and with a technical responsible's code each key's hash.
TEST_F(GeradorTx2NFe, ABatchGivesEveryInvoiceTheTextItHasAlone) {
  fx.Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL_DUPLICATA (ID_NOTA_FISCAL, NUMERO, DATA_VENCIMENTO, VALOR) VALUES "
           "(4411, 2, TO_DATE('2027-03-10', 'YYYY-MM-DD'), 700.5)",
           "INSERT INTO KORDA_NFE.NOTA_FISCAL_DUPLICATA (ID_NOTA_FISCAL, NUMERO, DATA_VENCIMENTO, VALOR) VALUES "
           "(4411, 1, TO_DATE('2027-03-10', 'YYYY-MM-DD'), 300)",
           "INSERT INTO KORDA_NFE.NOTA_FISCAL_DUPLICATA (ID_NOTA_FISCAL, NUMERO, DATA_VENCIMENTO, VALOR) VALUES "
           "(4411, 3, TO_DATE('2027-02-01', 'YYYY-MM-DD'), 10)",
           "INSERT INTO KORDA_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL, CPF_CNPJ) VALUES (4413, '98765432000198')",
           "UPDATE KORDA_NFE.ITEM_NOTA_NFE SET PEDIDO_CLIENTE = 'PC-' || ID_ITEM_NOTA WHERE ID_ITEM_NOTA IN "
           "(SELECT ID_ITEM_NOTA FROM KORDA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 4411)",
           "UPDATE KORDA_NFE.ITEM_NOTA_NFE SET CST_ICMS = '900' WHERE ID_ITEM_NOTA = "
           "(SELECT MIN(ID_ITEM_NOTA) FROM KORDA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 4401)",
           "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, NAO_ENVIAR_TRANSP_OP_INTERMUN) VALUES (45, 1)"});
  const std::vector<int> ordem = {4416, 4401, 4411, 4403, 4409, 4402, 4415, 4404, 4413, 4405, 4414, 4406, 4412, 4407, 4408};
  auto armazenado = [&](int id) {
    return rtl::VarToStr(
        fx.Scalar("SELECT ARQUIVO_TX2 FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id)));
  };
  for (const auto& [servidor, csrt] : {std::pair<bool, std::string>{false, ""},
                                       {true, ""},
                                       {false, "CSRTDEMO01234567890123456789012345678901"}}) {
    SCOPED_TRACE(std::string(servidor ? "servidor" : "tela nativa") + (csrt.empty() ? "" : ", com CSRT"));
    opcoes.modoServidor = servidor;
    config.csrt = csrt;
    std::map<int, std::string> sozinha;
    for (int id : kNotas) sozinha[id] = Texto(id);
    ASSERT_NE(sozinha[4411].find("NDUP_Y08=003"), std::string::npos);
    ASSERT_NE(sozinha[4411].find("NITEMPED_I61=000020"), std::string::npos);
    fx.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = NULL"});
    Edoc::TLoteTx2NFe lote(std::vector<double>(ordem.begin(), ordem.end()));
    for (int id : ordem) {
      EXPECT_EQ(Texto(id), sozinha[id]) << id;
      EXPECT_EQ(armazenado(id), sozinha[id]) << id;
    }
  }
  for (const auto& l : rich.Lines()) EXPECT_NE(l.Color, ui::clRed) << l.Text;
}

// The payment groups of a batch are read once for it, by model, company and intermediary flag,
// and each invoice's are those it has alone: card payments (two outgoing notes of card orders give
// two), payment rows of invoices with and without the intermediary flag beside each other in one
// company (the flag's CNPJ and YB group from the invoice's order category), the category's
// intermediary on an invoice that does not use it, and invoices without payment rows.
TEST_F(GeradorTx2NFe, ABatchGivesEveryInvoiceThePaymentsItHasAlone) {
  fx.Exec({"INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA) VALUES "
           "(4417, 44, 4401, 4401)",
           "INSERT INTO KORDA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, "
           "VALOR, STATUS, BANDEIRA, CODIGO_AUTORIZACAO) VALUES (441701, 4417, 'A', 2500, 1, 'Visa', 'AUT441701')",
           "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) "
           "VALUES (4417, 44, 4407, 4417)",
           "UPDATE KORDA_NFE.NOTA_FISCAL SET CATEGORIA = 4401 WHERE ID_NOTA_FISCAL IN (4416, 4401)",
           "UPDATE KORDA_NFE.NOTA_FISCAL_NFE SET UTILIZA_INTERMEDIADOR = 1 WHERE ID_NOTA_FISCAL = 4416"});
  auto partes = [](const std::string& t, const std::string& grupo) {
    std::size_t n = 0;
    for (std::size_t p = t.find("INCLUIRPARTE=" + grupo + "\r\n"); p != std::string::npos;
         p = t.find("INCLUIRPARTE=" + grupo + "\r\n", p + 1))
      ++n;
    return n;
  };
  std::map<int, std::string> sozinha;
  for (int id : kNotas) sozinha[id] = Texto(id);
  // What the batch must give: as the invoices are alone.
  ASSERT_EQ(partes(sozinha[4407], "YA"), 2u) << sozinha[4407];
  ASSERT_TRUE(Tem(sozinha[4407], "CAUT_YA07=AUT441701")) << sozinha[4407];
  ASSERT_TRUE(Tem(sozinha[4416], "INDINTERMED_B25C=1")) << sozinha[4416];
  ASSERT_TRUE(Tem(sozinha[4416], "CNPJ_YA05=33444555000181")) << sozinha[4416];
  ASSERT_EQ(partes(sozinha[4416], "YB"), 1u) << sozinha[4416];
  ASSERT_TRUE(Tem(sozinha[4401], "INDINTERMED_B25C=0")) << sozinha[4401];
  ASSERT_EQ(partes(sozinha[4401], "YA"), 1u) << sozinha[4401];
  ASSERT_EQ(sozinha[4401].find("CNPJ_YA05"), std::string::npos) << sozinha[4401];
  ASSERT_EQ(partes(sozinha[4408], "YA"), 0u) << sozinha[4408];
  Edoc::TLoteTx2NFe lote(std::vector<double>(std::begin(kNotas), std::end(kNotas)));
  for (int id : {4416, 4401, 4407, 4408, 4402, 4409, 4411, 4403, 4404, 4405, 4406, 4412, 4413, 4414, 4415})
    EXPECT_EQ(Texto(id), sozinha[id]) << id;
}

// The batch reads its rows at the first build of one of its invoices (one send, whose invoices
// nothing else writes in between), and each invoice's rows serve one build: built again, the
// invoice reads its rows again and the text shows what changed meanwhile. An invoice outside the
// batch is built alone beside it; an invoice the rules refuse is refused in the batch as alone,
// with nothing stored, and the batch goes on with the next.
TEST_F(GeradorTx2NFe, ABatchKeepsNoRowsPastTheirBuildAndRefusesAsAlone) {
  fx.Exec({"UPDATE KORDA_NFE.ITEM_NOTA_NFE SET PEDIDO_CLIENTE = 'PC-88123-2026-AB' WHERE ID_ITEM_NOTA IN "
           "(SELECT ID_ITEM_NOTA FROM KORDA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 4403)",
           "UPDATE KORDA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = NULL"});
  Edoc::TLoteTx2NFe lote({4401, 4403, 4411});
  EXPECT_TRUE(Tem(Texto(4401), "VDUP_Y10=5000.00"));
  fx.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL_DUPLICATA SET VALOR = 4321 WHERE ID_NOTA_FISCAL = 4401 AND NUMERO = 1"});
  EXPECT_TRUE(Tem(Texto(4401), "VDUP_Y10=4321.00"));
  EXPECT_EQ(Texto(4402), Ler(kPastaGolden + "4402.tx2"));
  try {
    Gerar(4403);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Atenção! O Pedido do Cliente \"PC-88123-2026-AB\" do item 1 (produto ", 0), 0u)
        << e.what();
  }
  EXPECT_TRUE(fx.Scalar("SELECT ARQUIVO_TX2 FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4403").IsNull());
  EXPECT_EQ(Texto(4411), Ler(kPastaGolden + "4411.tx2"));
}

}  // namespace
