// The managers' company look-ups and the checks before a cattle purchase order or a load manifest's send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/SituacaoNFe.h"
#include "erpdb/Fixture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"

namespace {

struct ConsultasEdoc : ::testing::Test {
  erpdb::Fixture fx{"Data_Base", false};
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};

  // A load manifest with one order of the category, in that state, and its acquirer rows' keys
  // ("-" for no acquirer row, "" for a row without key).
  void Romaneio(int id, bool fechado, const std::string& situacao, int categoria, const std::string& chave) {
    std::string s = std::to_string(id);
    fx.Exec({"INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, DATA_FECHAMENTO_REMESSA) VALUES (" + s + ", " +
                 (fechado ? "SYSDATE" : "NULL") + ")",
             "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SITUACAO, "
             "SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (" +
                 s + ", 1, " + s + ", '" + situacao + "', " + std::to_string(categoria) + ")"});
    if (chave != "-")
      fx.Exec({"INSERT INTO KORDA_VEN.NOTA_VENDA_ADQUIRENTE (ID_NOTA_VENDA_ADQUIRENTE, SEQUENCIAL_PEDIDO, "
               "CHAVE_ACESSO_NOTA_VENDA) VALUES (" +
               s + ", " + s + ", " + (chave.empty() ? "NULL" : "'" + chave + "'") + ")"});
  }
};

TEST_F(ConsultasEdoc, LoadManifestWaitingForTheAcquirersKey) {
  const std::string chave(44, '3');
  fx.Exec({"INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, EXIGIR_CHAVE_ADIQUIRENTE_ROMAN) "
           "VALUES (1, 1)",
           "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (2)"});
  struct Caso {
    bool fechado;
    const char* situacao;
    int categoria;
    std::string chave;
    bool pendente;
  } casos[] = {
      {true, "A", 1, "", true},        // closed, the acquirer's key still missing
      {false, "A", 1, chave, true},    // every key there, but the shipment is not closed
      {true, "A", 1, chave, false},    // closed with its key
      {false, "A", 1, "-", false},     // no acquirer row at all
      {true, "C", 1, "", false},       // cancelled order
      {true, "R", 1, "", false},       // refused order
      {true, "A", 2, "", false},       // the category asks for no key
  };
  int id = 100;
  for (const auto& c : casos) {
    Romaneio(++id, c.fechado, c.situacao, c.categoria, c.chave);
    EXPECT_EQ(Edoc::romaneioPendenteAdquirente(id, log), c.pendente) << id;
  }
  EXPECT_TRUE(rich.Lines().empty());
}

TEST_F(ConsultasEdoc, AFailingManifestCheckRefusesInsteadOfAnsweringNothingPending) {
  fx.Exec({"DROP TABLE KORDA_VEN.NOTA_VENDA_ADQUIRENTE"});
  EXPECT_THROW(Edoc::romaneioPendenteAdquirente(1, log), rtl::Exception);
  ASSERT_EQ(rich.Lines().size(), 1u);
  EXPECT_EQ(rich.Lines()[0].Color, ui::clRed);
  EXPECT_FALSE(rich.Lines()[0].Text.empty());
}

TEST_F(ConsultasEdoc, PaymentGuidesOfACattlePurchaseOrder) {
  fx.Exec({
      "INSERT INTO KORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO (CODIGO_EMPRESA, INFORMAR_GUIA_RECOLHIMENTO) VALUES (1, 1)",
      "INSERT INTO KORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO (CODIGO_EMPRESA, INFORMAR_GUIA_RECOLHIMENTO) VALUES (2, 0)",
      "INSERT INTO KORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO (CODIGO_EMPRESA) VALUES (3)",
      "INSERT INTO KORDA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (ID_GUIA_RECOLHIMENTO, ID_ORDEM_COMPRA, NUMERO_GUIA) "
      "VALUES (1, 10, '2026000123')",
      "INSERT INTO KORDA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (ID_GUIA_RECOLHIMENTO, ID_ORDEM_COMPRA) VALUES (2, 11)",
  });
  struct Caso {
    double ordem, empresa;
    bool existe;
  } casos[] = {{10, 1, true}, {11, 1, false}, {12, 1, false}, {10, 2, false}, {10, 3, false}, {10, 4, false}};
  for (const auto& c : casos)
    EXPECT_EQ(Edoc::existeGuiaRecolhimento(c.ordem, c.empresa), c.existe) << c.ordem << " " << c.empresa;
}

TEST_F(ConsultasEdoc, CompanyAndCategoryOfAnInvoice) {
  fx.Exec({
      "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA) VALUES (9101, 2)",
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, GERA_DOC_SEM_VALIDADE_FISCAL) VALUES (5, 1)",
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, "
      "SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (7, 2, 9101, 5)",
  });
  EXPECT_EQ(Edoc::empresaDaNota(9101), 2);
  EXPECT_EQ(Edoc::empresaDaNota(9102), 0);
  EXPECT_EQ(Edoc::geraDocSemValidadeFiscal(9101), 1);
  EXPECT_EQ(Edoc::geraDocSemValidadeFiscal(9102), 0);
}

// A batch's receipt goes into every invoice of the batch, and into no other, also when the batch
// takes more than one statement (ids past the first statement's list).
TEST_F(ConsultasEdoc, BatchReceiptInEveryInvoiceOfTheBatchOnly) {
  std::vector<double> lote;
  for (int id = 1; id <= static_cast<int>(Edoc::kDocumentosPorComando) + 2; ++id) lote.push_back(id);
  for (int id : {1, 500, 501, 502, 9999})
    fx.Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA) VALUES (" + std::to_string(id) + ", 1)"});
  Edoc::setarReciboNFe(lote, "351000000000123");
  EXPECT_EQ(fx.Scalar("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE NUMERO_RECIBO = '351000000000123'").AsInteger(), 4);
  EXPECT_TRUE(fx.Scalar("SELECT NUMERO_RECIBO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9999").IsNull());
  EXPECT_NO_THROW(Edoc::setarReciboNFe(std::vector<double>{}, "351000000000124"));
}

// The recipient files of a batch go into their invoices together, past one block of updates: each
// invoice gets its own bytes as they stand (a byte-order mark, lines ended by CR LF), an invoice
// without a file keeps the XML it had, and an invoice outside the list is untouched.
TEST_F(ConsultasEdoc, BatchXmlGivesEachInvoiceItsOwnBytes) {
  const int n = static_cast<int>(Edoc::kDocumentosPorComando) + 3;
  std::vector<std::pair<double, std::string>> xmls;
  for (int id = 1; id <= n; ++id) {
    fx.Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, ARQUIVO_NFE) VALUES (" +
             std::to_string(id) + ", 1, 'anterior')"});
    xmls.emplace_back(id, id == 7 ? std::string() : "\xEF\xBB\xBF<nfeProc n=\"" + std::to_string(id) + "\">\r\n</nfeProc>\r\n");
  }
  fx.Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, ARQUIVO_NFE) VALUES (9999, 1, 'fora')"});
  Edoc::setarXmlNFe(xmls);
  for (int id : {1, 7, 500, 501, n, 9999}) {
    SCOPED_TRACE(id);
    const std::string guardado = rtl::VarToStr(
        fx.Scalar("SELECT ARQUIVO_NFE FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id)));
    EXPECT_EQ(guardado, id == 9999 ? "fora" : id == 7 ? "anterior" : xmls[id - 1].second);
  }
  EXPECT_NO_THROW(Edoc::setarXmlNFe(std::vector<std::pair<double, std::string>>{}));
}

// An invoice about to be sent gets the screen's emission form (its key's form and check digits in
// step) and "P" with the user who sends by one committed block; a key the package refuses leaves
// neither written: the invoice stays in typing with its form and key.
TEST_F(ConsultasEdoc, EmissionFormAndProcessingGoTogether) {
  const std::string chave = "50261244332211000105550010000010011100100016";
  struct Caso {
    std::string chave, forma, situacao, chaveDepois, erro;
  } casos[] = {
      {chave, "9", "P", chave.substr(0, 34) + "9" + chave.substr(35, 8) + "1", ""},
      {chave.substr(0, 43) + "7", "1", "D", chave.substr(0, 43) + "7", "Chave de acesso inválida"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.chave);
    fx.Exec({"DELETE FROM KORDA_NFE.NOTA_FISCAL",
             "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO, FORMA_EMISSAO) "
             "VALUES (1, 1, '" + c.chave + "', 'D', 1)"});
    try {
      Edoc::setarFormaEmissaoProcessamentoNFe(1, 9, "SEFAZ fora do ar");
      EXPECT_EQ(c.erro, "");
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Problemas ao setar a forma de Emissão para Contingência! \r", 0), 0u) << e.what();
      EXPECT_NE(c.erro, "");
      EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
    }
    EXPECT_EQ(rtl::VarToStr(fx.Scalar("SELECT SITUACAO || '/' || FORMA_EMISSAO || '/' || CHAVE_ACESSO || '/' || "
                                      "NVL(USUARIO_TRANSMISSAO, '-') FROM KORDA_NFE.NOTA_FISCAL")),
              c.situacao + "/" + c.forma + "/" + c.chaveDepois + "/" + (c.erro.empty() ? "DEMO" : "-"));
  }
}

}  // namespace
