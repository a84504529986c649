// The freight letter: the PDF of a letter (three copies, its number in figures and as a bar code that
// reads back, no draft mark on a first print), the reprint rule against the emission rows, the own
// fleet left out, the header by the carrier's choice with and without CIOT, and the refused run.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/printing/TesteImpressao.h"
#include "frame/U_KORDA.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/U_CartaFrete.h"
#include "tests/platform/report/TextBoxes.h"
#include "tests/support/Command.h"

using U_CartaFrete::TCartaFrete;

namespace {

namespace fs = std::filesystem;

// Fixture for the letter tests: SetUp seeds four CT-e, Seleciona picks the ones to print, and
// Impressas and Emissoes read back the two effects of a run, the PDF files in dir_ and the
// emission rows.
class CartaFrete : public TesteImpressao {
 protected:
  void SetUp() override {
    TesteImpressao::SetUp();
    // Entity 5103, a party of each CT-e, is named without "Ltda", so a search for "Frigorífico
    // Demonstração Ltda" can only be met by the company's header. Vehicle 72 has no brand and a
    // long description, which exercises the fallback text of the vehicle column.
    db_.Exec({
        "UPDATE KORDA_FIS.EMPRESA SET ENDERECO = 'Rua das Charqueadas', NUMERO = '100', CEP = '79000-000' "
        "WHERE CODIGO_EMPRESA = 1",
        "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, RG_INSCRICAO, ENDERECO, NUMERO_ENDERECO, CIDADE, "
        "UF, FONE) VALUES (5101, 'Transportes Rodabem Ltda', '98.765.432/0001-10', '283000111', 'Av. do Frete', '50', "
        "'Dourados', 'MS', '67 3411-0000'), (5102, 'Atacado Boi Bom', '11.222.333/0001-81', '283999000', 'Rua Central', "
        "'9', 'Campinas', 'SP', NULL), (5103, 'Frigorífico Demonstração', NULL, NULL, 'Rua das Charqueadas', '100', "
        "'Campo Grande', 'MS', NULL), (5105, 'José Motorista', NULL, NULL, NULL, NULL, 'Dourados', 'MS', "
        "'67 99999-0000'), (5106, 'Frota Própria', '12.345.678/0001-95', NULL, NULL, NULL, NULL, 'MS', NULL)",
        "INSERT INTO KORDA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES "
        "(61, 'Frota Própria', 5106)",
        "INSERT INTO KORDA_RH.FUNCIONARIO (USERNAME, NOME, CODIGO_FUNCIONARIO, CPF, RG, CNH, ID_ENTIDADE) VALUES "
        "(NULL, 'José Motorista', 51, '12345678909', '1234567', '01234567890', 5105)",
        "INSERT INTO KORDA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, PLACA, UF_PLACA, DESCRICAO, MARCA, CIDADE_PLACA) VALUES "
        "(71, 'ABC1D23', 'MS', 'CAVALO MECANICO', 'Volvo', 'Dourados'), (72, 'XYZ9K87', 'MS', "
        "'SEMIRREBOQUE FRIGORIFICO TRES EIXOS DE ALUMINIO', NULL, 'Dourados')",
    });
    // CT-e 5201 (series 1, number 2345) and 5203 (CIOT) by the subcontracted carrier, 5202 by the
    // company's own fleet, 5204 not authorised.
    struct Cte {
      int id, numero;
      const char* situacao;
      int subcontratado;
      const char* ciot;
    };
    // Ids are derived from the CT-e's own: 5201 gets voyage 6201, documents 52011 and 52012, and
    // letter 201. Tests that count emissions use the last one.
    for (const Cte& c : {Cte{5201, 2345, "A", 5101, nullptr}, Cte{5202, 2346, "A", 5106, nullptr},
                         Cte{5203, 2347, "A", 5101, "987654321012"}, Cte{5204, 2348, "D", 5101, nullptr}}) {
      // Kept as text because the document ids below append a digit: id + "1" gives 52011, where
      // integer arithmetic would give 5202 and collide with the next CT-e.
      const std::string id = std::to_string(c.id);
      // The amounts are the same for each CT-e and fix the expected balance: 5000 - 100 INSS - 50
      // SEST/SENAT - 2000 advance - 150 toll - 80 insurance = 2620. VALOR_IRRF is NULL and has to
      // count as zero. Subtracting the 300 of OUTROS_DESCONTOS as well would give 2320. The access
      // key is also shared, so only ids and numbers tell the four apart.
      db_.Exec({"INSERT INTO KORDA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, "
                "CHAVE_ACESSO, DATA_EMISSAO, EMITENTE_ID_ENTIDADE, TOMADOR_PAPEL, ID_ENTIDADE_REMETENTE, "
                "ID_ENTIDADE_EXPEDIDOR, ID_ENTIDADE_RECEBEDOR, PRODUTO_PREDOMINANTE, QUANTIDADE_CARGA, UNIDADE_CARGA, "
                "VALOR_TOTAL_CARGA) VALUES (" +
                    id + ", 1, 1, " + std::to_string(c.numero) + ", '" + c.situacao +
                    "', 1, '50241212345678000195570010000023451000023456', TO_DATE('2024-12-10', 'YYYY-MM-DD'), 700, 0, "
                    "5102, 5103, 5102, 'CARNE BOVINA RESFRIADA', 12500, 'KG', 150000)",
                "INSERT INTO KORDA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, ID_CTE, SUBCONTRATACAO, ID_ENTIDADE_SUBCONTRATADO, "
                "REGISTRO_CIOT, VALOR_SEGURO_CARTA_FRETE, VALOR_PEDAGIO_CARTA_FRETE, VALOR_ADIANTAMENTO, VALOR_INSS, "
                "VALOR_SEST_SENAT, VALOR_IRRF) VALUES (" +
                    std::to_string(c.id + 1000) + ", " + id + ", 1, " + std::to_string(c.subcontratado) + ", " +
                    (c.ciot ? "'" + std::string(c.ciot) + "'" : "NULL") + ", 80, 150, 2000, 100, 50, NULL)",
                "INSERT INTO KORDA_FIS.CTE_VIAGEM_VEICULO (ID_CTE_VIAGEM, ORDEM, CODIGO_EQUIPAMENTO) VALUES (" +
                    std::to_string(c.id + 1000) + ", 1, 71), (" + std::to_string(c.id + 1000) + ", 2, 72)",
                "INSERT INTO KORDA_FIS.CTE_MOTORISTA (ID_CTE_MOTORISTA, ID_CTE, CODIGO_FUNCIONARIO) VALUES (" + id +
                    ", " + id + ", 51)",
                "INSERT INTO KORDA_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO_DOCUMENTO, NUMERO, NFE_CHAVE_ACESSO) "
                "VALUES (" + id + "1, " + id + ", 1, '1005', NULL), (" + id + "2, " + id +
                    ", 55, NULL, '50241212345678000195550010000044011000044012')",
                "INSERT INTO KORDA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, VALOR_SUBCONTRATACAO, "
                "TOTAL_SUBCONTRATACAO, QUANTIDADE_ENTREGUE, PERCENTUAL_TOLERANCIA, TIPO_TOLERANCIA, OUTROS_DESCONTOS) "
                "VALUES (" + std::to_string(c.id - 5000) + ", " + id + ", 4800, 5000, 12500, 0.5, 'T', 300)"});
    }
  }
  // Fixes the base method's first argument at 1. The qualified name is required: this overload
  // hides the inherited one, so an unqualified call with two arguments would not compile.
  void Seleciona(const std::vector<int>& ctes) { TesteImpressao::Seleciona(1, ctes); }
  // The letters printed by the run (the files the printer wrote), as text; empty when none.
  std::string Impressas() {
    std::string texto;
    // Directory order is unspecified, so with several PDFs the texts may be joined in any order;
    // look for strings in the result, not for positions.
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().extension() != ".pdf") continue;
      texto += test_support::RunCommand("pdftotext -layout '" + e.path().string() + "' -").out;
      // Reading consumes the file. A second call in the same test, or the next pass of a loop,
      // then sees only what was printed since.
      fs::remove(e.path());
    }
    return texto;
  }
  // Takes the letter's id, not the CT-e's: 201 for CT-e 5201.
  int Emissoes(int carta) {
    return db_.Scalar("SELECT COUNT(*) FROM KORDA_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = " +
                      std::to_string(carta))
        .AsInteger();
  }
};

}  // namespace

TEST(NumeroCartaFrete, SeriesAndNumberAsThirteenDigits) {
  // Series and number are joined and zero-filled on the left: "1" and "2345" make 12345 behind
  // eight zeros. A series of "0" vanishes into the filling, as the next case shows.
  EXPECT_EQ(U_CartaFrete::NumeroCartaFrete("1", "2345"), "0000000012345");
  EXPECT_EQ(U_CartaFrete::NumeroCartaFrete("0", "77"), "0000000000077");
  // A letter in the number has to raise an error, since the result must be digits only; the
  // exception's type is left open.
  EXPECT_ANY_THROW(U_CartaFrete::NumeroCartaFrete("1", "23A"));
}

TEST_F(CartaFrete, AFirstPrintIsTheWholeLetterWithItsNumberReadableAndNoDraftMark) {
  Seleciona({5201});
  TCartaFrete carta;
  carta.imprimeCartaFrete(true);
  fs::path pdf;
  // Impressas is not used here because it deletes the file, which the checks below still need. The
  // run is expected to leave one file; with none, pdf stays empty and the ASSERT stops the test
  // before any command gets an empty path.
  for (const auto& e : fs::directory_iterator(dir_)) pdf = e.path();
  ASSERT_EQ(pdf.extension(), ".pdf");
  // qpdf exits with 0 only when it finds neither errors nor warnings, so a damaged but recoverable
  // file fails too.
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf.string() + "' >/dev/null 2>&1").rc, 0);
  const std::string texto = test_support::RunCommand("pdftotext -layout '" + pdf.string() + "' -").out;
  // "1005,000004401" joins the two documents of the CT-e: the first has its own NUMERO, the second
  // has only an NF-e key, whose digits 26 to 34 are the invoice number, 000004401.
  for (const char* t : {"ADIANTAMENTO DE FRETE", "MOTORISTA", "CARTA FRETE", "0000000012345", "Frigorífico Demonstração Ltda",
                        "Transportes Rodabem Ltda", "José Motorista", "ABC1D23", "Volvo", "SEMIRREBOQUE FRIGORIFICO TRES",
                        "1005,000004401", "NÃO VALE PARA RECEBIMENTO DE FRETE", "Atacado Boi Bom"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  // The balance: 5.000,00 less INSS, SEST/SENAT, advance, toll and insurance; the other discounts
  // (300,00) are printed, not subtracted.
  EXPECT_NE(texto.find("2.620,00"), std::string::npos);
  EXPECT_NE(texto.find("300,00"), std::string::npos);
  EXPECT_EQ(texto.find("Sem Valor"), std::string::npos);
  // CT-e 5201 has a NULL REGISTRO_CIOT, so the label must go along with the value.
  EXPECT_EQ(texto.find("CIOT"), std::string::npos);
  // "SEMIRREBOQUE FRIGORIFICO TRES" is 29 characters and the space after it is the 30th, so the
  // cut falls right before this word.
  EXPECT_EQ(texto.find("EIXOS"), std::string::npos);  // the first 30 characters of a brandless vehicle
  // The bar code is drawn, not text, so it can only be checked by rendering the pages and decoding
  // the images. pdftoppm adds the page number and .png to the prefix "pg", which the pattern below
  // relies on.
  test_support::RunCommand("pdftoppm -r 300 -gray -png '" + pdf.string() + "' '" + (dir_ / "pg").string() + "'");
  // --raw leaves out the symbology prefix and puts each code on its own line; the newline in the
  // expected text therefore proves that the code ends after the thirteenth digit.
  const std::string lidos = test_support::RunCommand("zbarimg -q --raw '" + dir_.string() + "'/pg*.png 2>/dev/null").out;
  EXPECT_NE(lidos.find("0000000012345\n"), std::string::npos) << lidos;
  EXPECT_EQ(Emissoes(201), 1);
}

// Every band of the letter, in its three copies and with and without CIOT: no text is cut at its
// box, runs out of it or prints over another (the third copy printed the arrival weights over the
// second column and cut "Local de Entrega").
TEST_F(CartaFrete, NoTextOverprintsAnotherOrLeavesItsBox) {
  Seleciona({5201, 5203});
  TCartaFrete carta;
  carta.imprimeCartaFrete(true);
  const auto& paginas = carta.ppCartaFrete().Pages();
  // Two letters make two pages. The ASSERT matters because the loop below would pass without
  // checking anything if there were no pages.
  ASSERT_EQ(paginas.size(), 2u);
  for (size_t p = 0; p < paginas.size(); ++p)
    for (const std::string& f : report_test::TextFaults(paginas[p])) ADD_FAILURE() << "página " << p + 1 << ": " << f;
}

TEST_F(CartaFrete, TheReprintRuleByUserAndDraftMode) {
  // Each case starts from one existing emission row, so an expected count of 1 means nothing was
  // added and 2 means the reprint was recorded. Only the real copy is recorded; a draft is not.
  const struct {
    const char* caso;
    bool autorizado;
    const char* script;
    bool imprime, rascunho;
    int emissoes;
  } casos[] = {
      {"a user not allowed second copies: draft, no question", false, "", true, true, 1},
      {"an allowed user who keeps the draft mode", true, "expect-form ReimpressaoCartaFrete\nclick Yes\n", true, true, 1},
      {"an allowed user who prints a real copy", true,
       "expect-form ReimpressaoCartaFrete\nuncheck ModoRascunho\nclick Yes\n", true, false, 2},
      {"an allowed user who gives up", true, "expect-form ReimpressaoCartaFrete\nclick No\n", false, false, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // The cases share one database, so what the previous one left is cleared. The inserted row for
    // letter 201 is what turns the run into a reprint.
    db_.Exec({"DELETE FROM KORDA_FIS.CTE_CARTA_FRETE_EMISSAO", "DELETE FROM KORDA_FIS.PARAMETROS_USUARIO_2VIA",
              "INSERT INTO KORDA_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO) "
              "VALUES (900, 201, 'DEMO')"});
    if (c.autorizado) db_.Exec({"INSERT INTO KORDA_FIS.PARAMETROS_USUARIO_2VIA (USUARIO) VALUES ('DEMO')"});
    // The script has to be in place before the run, because the reprint form opens inside
    // imprimeCartaFrete.
    auto& u = Usuario(c.script);
    Seleciona({5201});
    TCartaFrete carta;
    carta.imprimeCartaFrete(true);
    // True only when each scripted step was used, which proves that the form did appear for the
    // allowed user.
    EXPECT_TRUE(u.Finished());
    const std::string texto = Impressas();
    EXPECT_EQ(!texto.empty(), c.imprime);
    // For the user who gives up the text is empty, so the mark is absent as well and rascunho is
    // false.
    EXPECT_EQ(texto.find("Sem Valor") != std::string::npos, c.rascunho);
    EXPECT_EQ(Emissoes(201), c.emissoes);
  }
}

TEST_F(CartaFrete, AFirstPrintAfterADraftReprintHasNoMark) {
  db_.Exec({"INSERT INTO KORDA_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO) "
            "VALUES (900, 201, 'DEMO')"});
  // One object serves both runs on purpose: the draft state set by the reprint of 5201 must not
  // carry over to the first print of 5203.
  TCartaFrete carta;
  Seleciona({5201});
  carta.imprimeCartaFrete(true);
  EXPECT_NE(Impressas().find("Sem Valor"), std::string::npos);
  Seleciona({5203});
  carta.imprimeCartaFrete(true);
  EXPECT_EQ(Impressas().find("Sem Valor"), std::string::npos);
}

TEST_F(CartaFrete, TheOwnFleetsLetterIsNotPrintedNorRecorded) {
  // The subcontracted party of 5202 is entity 5106, the one that SetUp also registers in
  // TRANSPORTADORA.
  Seleciona({5202});
  TCartaFrete carta;
  carta.imprimeCartaFrete(true);
  EXPECT_EQ(Impressas(), "");
  EXPECT_EQ(Emissoes(202), 0);
}

TEST_F(CartaFrete, TheCarriersHeaderChoiceWithAndWithoutCiot) {
  // With the header switched off, a CT-e without CIOT loses both header and title, while one with
  // CIOT loses only the title: the transport contract keeps its header whatever the carrier chose.
  const struct {
    const char* caso;
    bool retira;
    int cte;
    bool cabecalho;
    const char* tipo;  // the letter-kind title, or null when it is hidden
  } casos[] = {
      {"a freight letter, header kept", false, 5201, true, "CARTA FRETE"},
      {"a transport contract, header kept", false, 5203, true, "CONTRATO DE TRANSPORTES"},
      {"a freight letter of a carrier without header", true, 5201, false, nullptr},
      {"a transport contract of a carrier without header", true, 5203, true, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // Clearing the emissions makes each case a first print; 5201 and 5203 both come up twice, and
    // the second time would otherwise fall under the reprint rule.
    db_.Exec({"DELETE FROM KORDA_VEN.PARAMETROS", "DELETE FROM KORDA_FIS.CTE_CARTA_FRETE_EMISSAO"});
    if (c.retira)
      db_.Exec({"INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, "
                "RETIRAR_CABECALHO_CARTA_FRETE) VALUES (1, 700, 1)"});
    Seleciona({c.cte});
    TCartaFrete carta;
    carta.imprimeCartaFrete(true);
    const std::string texto = Impressas();
    EXPECT_EQ(texto.find("Frigorífico Demonstração Ltda") != std::string::npos, c.cabecalho) << texto;
    EXPECT_EQ(texto.find("ADIANTAMENTO DE FRETE") != std::string::npos, c.cabecalho);
    if (c.tipo) EXPECT_NE(texto.find(c.tipo), std::string::npos);
    else EXPECT_EQ(texto.find("CONTRATO DE TRANSPORTES"), std::string::npos);
    // Compared as an equality, so the registration must show for 5203 under both header choices
    // and must be missing for 5201.
    EXPECT_EQ(texto.find("REGISTRO NO CIOT: 987654321012") != std::string::npos, c.cte == 5203);
  }
}

// A CT-e not authorised is told and skipped: the letter of the other one still prints, once.
TEST_F(CartaFrete, ANonAuthorisedCteIsSkippedTheOthersPrint) {
  // The message names the document number, 2348, not the id 5204.
  auto& u = Usuario("expect-message \"O CT-e 2348 Não esta com situação Autorizada! Por favor Verifique.\"\nanswer OK\n");
  Seleciona({5201, 5204});
  TCartaFrete carta;
  carta.imprimeCartaFrete(true);
  EXPECT_TRUE(u.Finished());
  const std::string texto = Impressas();
  EXPECT_NE(texto.find("0000000012345"), std::string::npos) << texto;
  // Series 1 and number 2348 would give this code if the refused letter had been printed.
  EXPECT_EQ(texto.find("0000000012348"), std::string::npos);
  EXPECT_EQ(Emissoes(201), 1);
  // Letter 204 does exist in CTE_CARTA_FRETE, so the zero comes from the refusal and not from a
  // lack of data.
  EXPECT_EQ(Emissoes(204), 0);
}
