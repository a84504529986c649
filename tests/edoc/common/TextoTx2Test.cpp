// The TX2 writer, the NF-e text's store and the builders' look-ups and formatters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/TextoTx2.h"
#include "erpdb/Fixture.h"
#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"

namespace {

using Edoc::adicionarCamposTx2;

// The test framework builds a new object for each test, so rows inserted by one test are not left
// to the next through this fixture.
struct TextoTx2 : ::testing::Test {
  erpdb::Fixture fx{"Data_Base", false};
  // The lines one row of the query writes.
  std::vector<std::string> Linhas(const std::string& select) {
    db::TQuery q;
    q.SQL.Add(select);
    q.Open();
    rtl::TStringList l;
    // Writes the fields of the row the query stands on, so the query has to be open first. Nothing
    // here moves to another row.
    adicionarCamposTx2(l, q);
    return l.Lines();
  }
};

using V = std::vector<std::string>;

// Each select ends with an ID column, and no expected list contains it; a row with nothing else
// writes no line at all. Field names come out in capitals. In the multi-line values the result is
// what trimming each line and joining them with one blank gives: CR LF followed by "   dois  "
// becomes "um dois", while two LFs enclose an empty line and leave two blanks.
TEST_F(TextoTx2, RowBecomesFieldLinesWithoutItsKey) {
  struct Caso {
    const char* select;
    V linhas;
  } casos[] = {
      {"SELECT 1 ID FROM DUAL", {}},
      {"SELECT '35' cUF_B02, 7 ID FROM DUAL", {"CUF_B02=35"}},
      // A NULL leaves no gap; blanks only and an equal sign are written as they are.
      {"SELECT 'a' A_1, NULL B_2, '   ' C_3, 'x=y' D_4, 7 ID FROM DUAL", {"A_1=a", "C_3=", "D_4=x=y"}},
      {"SELECT 'um' || CHR(13) || CHR(10) || '   dois  ' XOBS_Z01, 7 ID FROM DUAL", {"XOBS_Z01=um dois"}},
      {"SELECT 'um' || CHR(10) || CHR(10) || 'dois' XOBS_Z01, 7 ID FROM DUAL", {"XOBS_Z01=um  dois"}},
      {"SELECT TO_CHAR(12.5, 'FM990.00') vProd_I11, 7 ID FROM DUAL", {"VPROD_I11=12.50"}},
  };
  for (const auto& c : casos) EXPECT_EQ(Linhas(c.select), c.linhas) << c.select;
}

// The store finds its row by id_nota and reports in two ways: the return value for the caller and
// a line in the log for the user. Success leaves the log empty, so a line there means trouble.
TEST_F(TextoTx2, StoreKeepsTheTextAndLogsAFailureInRed) {
  fx.Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA) VALUES (9101, 1)"});
  ui::TRichEdit rich(nullptr);
  Edoc::TLogProgresso log(rich);
  Edoc::TNFe nfe;
  nfe.id_nota = 9101;
  nfe.NFe = std::make_shared<rtl::TStringList>();
  for (const char* l : {"INCLUIR", "CUF_B02=35", "SALVAR"}) nfe.NFe->Add(l);
  EXPECT_TRUE(Edoc::gravarTx2NFe(nfe, log));
  // The stored text has CR LF after the last line too, not just between lines.
  EXPECT_EQ(rtl::VarToStr(fx.Scalar("SELECT ARQUIVO_TX2 FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9101")),
            "INCLUIR\r\nCUF_B02=35\r\nSALVAR\r\n");
  EXPECT_TRUE(rich.Lines().empty());

  // There is no invoice 9999. Having no row to write to counts as a failure, which comes back as
  // false and one red line instead of an exception.
  nfe.id_nota = 9999;
  EXPECT_FALSE(Edoc::gravarTx2NFe(nfe, log));
  ASSERT_EQ(rich.Lines().size(), 1u);
  EXPECT_EQ(rich.Lines()[0].Color, ui::clRed);
  // Searching backwards from position 0 makes this a test of the beginning. What follows the CR is
  // left open.
  EXPECT_EQ(rich.Lines()[0].Text.rfind("Problemas ao gravar o arquivo TX2 da NFe\r", 0), 0u) << rich.Lines()[0].Text;
}

// The rows are chosen for their gaps. Invoice 9102 has neither model nor category, and 9103 points
// to a model whose code is NULL; both fall back to model "55". For the presumed credit, company 2
// has a row with no value and company 3 has no row, and both read as 0.
TEST_F(TextoTx2, InvoiceAndCompanyLookUps) {
  fx.Exec({
      "INSERT INTO KORDA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (2, '65')",
      "INSERT INTO KORDA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (3, NULL)",
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CNPJ_INTERMEDIADOR, "
      "IDENTIFICACAO_PERFIL) VALUES (1, 'Venda pela loja virtual', '12345678000195', 'loja')",
      "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, ID_MODELO_DOCUMENTO_EFD, CATEGORIA) "
      "VALUES (9101, 1, 2, 1)",
      "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA) VALUES (9102, 1)",
      "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, ID_MODELO_DOCUMENTO_EFD) VALUES (9103, 1, 3)",
      "INSERT INTO KORDA_FIS.PARAMETRO_LIVROS (CODIGO_EMPRESA, ENVIA_GRUPO_CRED_PRESUMIDO_XML) VALUES (1, 1)",
      "INSERT INTO KORDA_FIS.PARAMETRO_LIVROS (CODIGO_EMPRESA) VALUES (2)",
      "INSERT INTO KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT, DESCRICAO, FORMATO) VALUES (3, 'Rede', 'TXT')",
  });
  EXPECT_EQ(Edoc::modeloDocumentoNFe(9101), "65");
  EXPECT_EQ(Edoc::modeloDocumentoNFe(9102), "55");
  EXPECT_EQ(Edoc::modeloDocumentoNFe(9103), "55");
  EXPECT_EQ(Edoc::cnpjIntermediadorNFe(9101), "12345678000195");
  EXPECT_EQ(Edoc::cnpjIntermediadorNFe(9102), "");
  EXPECT_EQ(Edoc::perfilCategoriaNFe(9101), "loja");
  EXPECT_EQ(Edoc::envioGrupoCreditoPresumido(1), 1);
  EXPECT_EQ(Edoc::envioGrupoCreditoPresumido(2), 0);
  EXPECT_EQ(Edoc::envioGrupoCreditoPresumido(3), 0);
  EXPECT_EQ(Edoc::formatoLayoutExpedicao(3), "TXT");
}

// The same note has a general row, with no company, and a row for company 2. Company 1 gets the
// general date; company 2 gets its own even though that one is later, so the choice goes by owner
// and not by the earliest date.
TEST_F(TextoTx2, TechnicalNoteDatesPreferTheCompanysOwn) {
  fx.Exec({
      "INSERT INTO KORDA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA, MODELO, VERSAO, AMBIENTE, "
      "DATA_VIGENCIA) VALUES ('2020.006', NULL, '55', '1.00', 'P', TO_DATE('05/04/2021', 'DD/MM/YYYY'))",
      "INSERT INTO KORDA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA, MODELO, VERSAO, AMBIENTE, "
      "DATA_VIGENCIA) VALUES ('2020.006', 2, '55', '1.00', 'P', TO_DATE('01/03/2027', 'DD/MM/YYYY'))",
  });
  // Note, model and version stay fixed, so the three checks differ by company and environment
  // alone.
  auto data = [](int empresa, const char* ambiente) {
    return Edoc::dataVigenciaNotaTecnica("2020.006", "55", ambiente, "1.00", empresa);
  };
  EXPECT_DOUBLE_EQ(data(1, "P"), 44291);  // 05/04/2021
  EXPECT_DOUBLE_EQ(data(2, "P"), 46447);  // 01/03/2027
  // Neither row is for environment "H". The answer is 0 and not an error, and notaTecnicaEmVigor
  // reads 0 as not in force.
  EXPECT_DOUBLE_EQ(data(1, "H"), 0);
}

TEST(FormatadoresTx2, TechnicalResponsiblesHash) {
  // The taxpayer manual's own example.
  EXPECT_EQ(Edoc::hashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", "41180678393592000146558900000006041028190697"),
            "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
  // Without a CSRT there is no hash to send, and the result is empty instead of an error.
  EXPECT_EQ(Edoc::hashCSRT("", "41180678393592000146558900000006041028190697"), "");
  // The access key must have 44 digits. The cases are an empty key, one of 43 digits, and one of
  // 44 characters whose last is a letter, so checking the length alone would let the third
  // through.
  for (const char* chave : {"", "4118067839359200014655890000000604102819069", "4118067839359200014655890000000604102819069X"})
    EXPECT_THROW(Edoc::hashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", chave), rtl::Exception) << chave;
}

// An empty code passes, so a caller that requires a state has to test for that itself. Lower case
// is accepted as well.
TEST(FormatadoresTx2, StateCodes) {
  struct Caso {
    const char* uf;
    bool valida;
  } casos[] = {{"", true}, {"SP", true}, {"ro", true}, {"FN", true}, {"EX", false},
               // Both letters stand next to each other in the code list, across two codes.
               {"PF", false}, {"GR", false}, {"PM", false},
               // Part of a code, or more than one.
               {"S", false}, {"SPM", false}};
  for (const auto& c : casos) EXPECT_EQ(Edoc::ufValida(c.uf), c.valida) << c.uf;
}

// In a number mask a 0 forces a digit and a 9 leaves it optional: 12.5 gives "12,5" with "9999,99"
// but "12.50" with "9999.00". The decimal sign is the one the mask uses, and a leading FM is not
// written. The minus needs a place of its own: -1.5 fits "990,00" and is refused by "0,00", whose
// single whole digit is already taken.
TEST(FormatadoresTx2, NumbersDatesAndTextInLayoutFields) {
  struct Numero {
    double valor;
    const char* mascara;
    const char* texto;
  } numeros[] = {{12.5, "9999,99", "12,5"},     {12.5, "9999.00", "12.50"}, {12.5, "FM0000.00", "0012.50"},
                 {7, "00000", "00007"},         {-1.5, "990,00", "-1,50"},  {1234567.891, "99999999,999", "1234567,891"},
                 {0.5, "0,00", "0,50"}};
  for (const auto& c : numeros) EXPECT_EQ(Edoc::formatarNumeroCampo(c.valor, c.mascara), c.texto) << c.mascara;
  // A value wider than its field is never cut.
  for (const Numero& c : {Numero{123.4, "99,99", ""}, Numero{-1.5, "0,00", ""}})
    EXPECT_THROW(Edoc::formatarNumeroCampo(c.valor, c.mascara), rtl::Exception) << c.valor << " " << c.mascara;

  // The input is day first, with or without a time. MI and MM must stay apart: here they are
  // minute 05 and month 12. Commas in a date mask come out as dots.
  EXPECT_EQ(Edoc::formatarDataHoraCampo("18/12/2026 07:05:09", "YYYYMMDDHH24MISS"), "20261218070509");
  EXPECT_EQ(Edoc::formatarDataHoraCampo("18/12/2026", "DD,MM,YYYY"), "18.12.2026");

  // The width counts characters and not bytes: "Ação" has 4 characters but 6 bytes in UTF-8, so a
  // count by bytes would add no blanks. NULL fills the field with blanks, and a number is written
  // with a decimal comma.
  EXPECT_EQ(Edoc::completarTextoCampo(rtl::Variant("Ação"), 6), "Ação  ");
  EXPECT_EQ(Edoc::completarTextoCampo(rtl::Variant::Null(), 3), "   ");
  EXPECT_EQ(Edoc::completarTextoCampo(rtl::Variant(12.5), 5), "12,5 ");
  // A longer text is cut to the field, by characters (before, it raised where the layout cuts).
  EXPECT_EQ(Edoc::completarTextoCampo(rtl::Variant("Frigorífico"), 6), "Frigor");
  EXPECT_EQ(Edoc::completarTextoCampo(rtl::Variant("Açaí"), 3), "Aça");
  // A number that does not fit names the field.
  try {
    // The optional third argument is the field's name for the message. 123.4 needs three whole
    // digits and the mask has two.
    Edoc::formatarNumeroCampo(123.4, "99,99", "VALOR_TOTAL");
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("do campo VALOR_TOTAL não cabe na máscara 99,99"), std::string::npos)
        << e.what();
  }
}

}  // namespace
