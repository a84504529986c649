// The expedition file writer: one layout whose fields reach every rule of the four text formats,
// written byte for byte as the golden files hold it (Windows-1252, CR LF), the edit masks, a write
// that fails removing its file, and the file of a demo-like invoice queued to the billing addresses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "erpdb/Fixture.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ComCtrls.h"
#include "printing/MaskUtils.h"
#include "printing/U_ArquivoLayoutExpedicao.h"

using namespace U_ArquivoLayoutExpedicao;
using rtl::Variant;

namespace {

namespace fs = std::filesystem;

// Reads in binary so that CR LF and the Windows-1252 bytes reach the comparison as they are on
// disk. A file that cannot be opened also gives an empty string, so a test that needs the file to
// exist must ask for that separately.
std::string Le(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The layout's fields (catalogue name, mask) in their order, and the data set the manager would
// hand over: one column per field, named by the field's description.
struct Coluna {
  // Goes to the layout table's CAMPO, while descricao names the data set's column.
  const char* campo;
  const char* descricao;
  data::TFieldType tipo;
  // For the fixed-text fields the mask is the text itself: "A;B" is written although the row's
  // value is null.
  const char* mascara;
};
// The order is shared knowledge: AppendRecord passes its values in it, the failure cases address
// columns by index into it (8 is Hora Emissão), and the golden files hold it. A field inserted in
// the middle shifts all three.
const Coluna kColunas[] = {
    {"DATA_EMISSAO", "Data Emissão", data::ftDate, "yyyymmdd"},
    {"QUANTIDADE", "Quantidade", data::ftFloat, "999"},
    {"ZEROS", "Zeros", data::ftString, "000"},
    {"DESCRICAO_PRODUTO", "Descrição do Produto", data::ftString, "XXXXX"},
    {"CODIGO_PRODUTO", "Código do Produto", data::ftString, "XXXXX"},
    {"TEXTO_FIXO", "Texto Fixo", data::ftString, "A;B"},
    {"VALOR_UNITARIO", "Valor Unitário", data::ftFloat, "0000000,00"},
    {"TEXTO_FIXO2", "Zeros Hora", data::ftString, "HH24MI"},
    {"HORA_EMISSAO", "Hora Emissão", data::ftString, "HH24:MI"},
    {"CNPJ_EMITENTE", "CNPJ Emitente", data::ftString, "(99) 9999-9999"},
    {"NUMERO_NOTA", "Número da Nota", data::ftString, "XXXXXX"},
    {"SERIE", "Série", data::ftString, "XXX"},
};

// Stores layout 7 in the database and builds two matching rows in memory, so a test only picks a
// format and compares bytes. GoogleTest constructs the fixture anew for each test, so edits to
// dados_ do not reach the next one.
class Expedicao : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running side by side out of each
    // other's folder.
    dir_ = fs::temp_directory_path() / ("expedicao-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    db_.Exec({"INSERT INTO KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT, DESCRICAO, FORMATO) VALUES (7, 'Rede', 'P')"});
    int ordem = 10;
    for (const Coluna& c : kColunas) {
      db_.Exec({"INSERT INTO KORDA_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM) "
                "VALUES (7, '" +
                std::string(c.campo) + "', '" + c.mascara + "', " + std::to_string(ordem) + ")"});
      // ORDEM runs 10, 20 up to 120, which keeps it distinct from the field's position: Hora
      // Emissão has ORDEM 90 but is reported as field 9.
      ordem += 10;
    }
    for (const Coluna& c : kColunas) dados_.FieldDefs().Add(c.descricao, c.tipo, c.tipo == data::ftString ? 40 : 0);
    dados_.CreateDataSet();
    // The first row gathers the edge cases: a null number, a null under a zeros mask, a text of
    // seven characters for a mask of five, an empty text, date-time texts of which only the time
    // is written, and a number with trailing blanks.
    dados_.AppendRecord({Variant::FromDate(rtl::EncodeDate(2024, 3, 5)), Variant::Null(), Variant::Null(),
                         Variant(std::string("ABCDEFG")), Variant(std::string()), Variant::Null(), Variant(1234.5),
                         Variant(std::string("05/03/2024 14:30:00")), Variant(std::string("05/03/2024 14:30:00")),
                         Variant(std::string("6733334444")), Variant(std::string("123   ")), Variant(std::string())});
    // The second row has accented letters, a null time and a "67" that fills only two of the ten
    // digit positions of its mask.
    dados_.AppendRecord({Variant::FromDate(rtl::EncodeDate(2024, 12, 31)), Variant(5.0), Variant::Null(),
                         Variant(std::string("Açúcar")), Variant(std::string("AB")), Variant::Null(), Variant(0.5),
                         Variant::Null(), Variant(std::string("31/12/2024 08:05:09")),
                         Variant(std::string("67")), Variant(std::string("4401")), Variant(std::string("1"))});
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writes layout 7 in the given format and returns the file's bytes. The cursor goes back to the
  // first row beforehand because a test may call this several times on the same data set.
  std::string Grava(const std::string& formato) {
    const std::string caminho = (dir_ / ("EXPEDICAO_NF" + formato + ".txt")).string();
    dados_.First();
    TArquivoLayoutExpedicao().gravaArquivoLayout(dados_, formato, 7, caminho);
    return Le(caminho);
  }
  erpdb::Fixture db_;
  data::TClientDataSet dados_{"Q_Dados"};
  fs::path dir_;
};

}  // namespace

TEST_F(Expedicao, EachFormatIsWrittenAsItsGoldenFile) {
  for (const char* formato : {"F", "P", "T", "I"}) {
    SCOPED_TRACE(formato);
    const std::string golden = std::string(KORDA_TEST_GOLDEN) + "/expedicao_" + formato + ".txt";
    // KORDA_GRAVA_GOLDEN=1 writes the files anew, for review before they are committed.
    if (std::getenv("KORDA_GRAVA_GOLDEN")) std::ofstream(golden, std::ios::binary) << Grava(formato);
    // A missing golden file reads as empty and fails here, since the two rows always give text.
    // When the variable is set the golden has just been written by the same code, so the
    // comparison then shows only that two writes agree.
    EXPECT_EQ(Grava(formato), Le(golden));
  }
}

TEST_F(Expedicao, TheRulesOfEachFormatOnTheFirstRecord) {
  // The first record split into its fields ("F" has no separator: its widths are those above).
  const std::string f = Grava("F"), p = Grava("P"), t = Grava("T"), i = Grava("I");
  const std::string l1f = f.substr(0, f.find("\r\n")), l1p = p.substr(0, p.find("\r\n")),
                    l1t = t.substr(0, t.find("\r\n")), l1i = i.substr(0, i.find("\r\n"));
  // Texts are cut or padded to the mask: "ABCDEFG" under XXXXX gives "ABCDE", the empty code five
  // blanks, "123" under XXXXXX three blanks after it. The null quantity gives a single blank.
  EXPECT_EQ(l1f, "20240305 000ABCDE     A;B0001234,50143014:30(67) 3333-4444123      ") << l1f;
  // With separators the texts keep their full length and lose trailing blanks. The ";" inside the
  // fixed text becomes a blank, or it would read as one more field. The ";" at the end stands
  // before the empty Série.
  EXPECT_EQ(l1p, "20240305;;000;ABCDEFG;;A B;0001234,50;1430;14:30;(67) 3333-4444;123;") << l1p;
  // Here the separator is "|", so the ";" in the fixed text can stay.
  EXPECT_EQ(l1i, "20240305||000|ABCDEFG||A;B|0001234,50|1430|14:30|(67) 3333-4444|123|") << l1i;
  // "T" separates with commas, so the value takes a decimal point. The phone digits stay without
  // their mask, and the second fixed text is written as its mask, HH24MI, where the other formats
  // give 1430.
  EXPECT_EQ(l1t, "20240305,,000,ABCDEFG,,A;B,0001234.50,HH24MI,14:30,6733334444,123,") << l1t;
  EXPECT_EQ(f.substr(f.size() - 2), "\r\n");
  // "Açúcar" in the code page of the file.
  EXPECT_NE(p.find("A\xE7\xFA" "car"), std::string::npos);
}

// A fixed text first and a null number under a zeros mask: the first field of "P" and "I" keeps the
// separator inside the text, the number is written as zeros in every format, and a later fixed
// text's comma becomes a point only in "T".
TEST_F(Expedicao, AFixedTextFirstAndANullNumberUnderZeros) {
  db_.Exec({"INSERT INTO KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT, DESCRICAO, FORMATO) VALUES (8, 'Fixo', 'P')",
            "INSERT INTO KORDA_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM) VALUES "
            "(8, 'TEXTO_FIXO', 'A;B', 1), (8, 'QUANTIDADE', '000', 2), (8, 'TEXTO_FIXO2', 'A,B', 3)"});
  data::TClientDataSet d{"Q_Fixo"};
  d.FieldDefs().Add("Texto Fixo", data::ftString, 10);
  d.FieldDefs().Add("Quantidade", data::ftFloat);
  d.FieldDefs().Add("Texto Fixo Final", data::ftString, 10);
  d.CreateDataSet();
  d.AppendRecord({Variant::Null(), Variant::Null(), Variant::Null()});
  // In "P" the leading "A;B" keeps its ";", unlike the same text as sixth field of layout 7, which
  // comes out as "A B". In "T" the last text turns from "A,B" into "A.B", as the comma is the
  // separator there.
  const std::pair<const char*, const char*> casos[] = {
      {"F", "A;B000A,B\r\n"}, {"P", "A;B;000;A,B\r\n"}, {"I", "A;B|000|A,B\r\n"}, {"T", "A;B,000,A.B\r\n"}};
  for (const auto& [formato, esperado] : casos) {
    const std::string caminho = (dir_ / (std::string("fixo") + formato + ".txt")).string();
    d.First();
    TArquivoLayoutExpedicao().gravaArquivoLayout(d, formato, 8, caminho);
    EXPECT_EQ(Le(caminho), esperado) << formato;
  }
}

TEST_F(Expedicao, NoRowsOrAnotherFormatGiveAnEmptyFile) {
  EXPECT_EQ(Grava("J"), "");
  // One column against the twelve fields of layout 7: with no rows the difference does not matter.
  data::TClientDataSet vazio;
  vazio.FieldDefs().Add("Quantidade", data::ftFloat);
  vazio.CreateDataSet();
  const std::string caminho = (dir_ / "vazio.txt").string();
  TArquivoLayoutExpedicao().gravaArquivoLayout(vazio, "F", 7, caminho);
  // Checked apart from the content, because Le gives an empty string for a missing file as well.
  EXPECT_TRUE(fs::exists(caminho));
  EXPECT_EQ(Le(caminho), "");
}

TEST_F(Expedicao, AFailedWriteRemovesItsFileAndNamesTheField) {
  const struct {
    const char* caso;
    // Both count from zero; linha is the distance from the first row. With linha 1 a good record
    // comes before the one that fails.
    int linha, coluna;
    Variant valor;
    const char* campo;
    // Empty when only the failure, the removed file and the field name are checked, not the
    // message.
    const char* mensagem;
  } casos[] = {
      {"a time that is no date-time text", 1, 8, Variant(std::string("14h30")), "9 - Hora Emissão", ""},
      {"a character the code page lacks", 0, 3, Variant(std::string("Łódź")), "4 - Descrição do Produto", ""},
      // A number wider than its mask was written cut to the mask's width: a wrong quantity or value.
      {"a quantity wider than its mask", 1, 1, Variant(1234.0), "2 - Quantidade",
       "O valor 1234 do campo Quantidade não cabe na máscara 999."},
      {"a value wider than its mask", 0, 6, Variant(12345678.9), "7 - Valor Unitário",
       "O valor 12345678.9 do campo Valor Unitário não cabe na máscara 0000000,00."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    dados_.First();
    dados_.MoveBy(c.linha);
    // Kept to restore the cell after the case. Otherwise the "Łódź" left in the first row would
    // stop the third case at field 4, before the quantity in the second row is reached.
    const Variant antes = dados_.Fields(c.coluna)->Value();
    dados_.Edit();
    dados_.Fields(c.coluna)->SetValue(c.valor);
    dados_.Post();
    const std::string caminho = (dir_ / "falha.txt").string();
    // Declared outside the try block because CampoAtual is read after the exception has been
    // caught.
    TArquivoLayoutExpedicao escritor;
    dados_.First();
    try {
      escritor.gravaArquivoLayout(dados_, "F", 7, caminho);
      // Records the failure without leaving the loop, so the cell is still restored for the next
      // case.
      ADD_FAILURE() << "written";
    } catch (const std::exception& e) {
      if (*c.mensagem) {
        EXPECT_EQ(std::string(e.what()), c.mensagem);
      }
    }
    EXPECT_FALSE(fs::exists(caminho));
    EXPECT_EQ(escritor.CampoAtual(), c.campo);
    // The next case finds the rows as they were.
    dados_.First();
    dados_.MoveBy(c.linha);
    dados_.Edit();
    dados_.Fields(c.coluna)->SetValue(antes);
    dados_.Post();
  }
}

TEST(FormatMaskText, EditMasks) {
  // A character that does not fit uses up its position and leaves a blank: in "AB122024" the A and
  // B take the two day positions, then 12 and 2024 fill the rest. Surplus text is cut silently
  // here, whereas the file writer refuses a number wider than its mask.
  const struct {
    const char* mascara;
    const char* valor;
    const char* resultado;
  } casos[] = {
      {"(99) 9999-9999", "6733334444", "(67) 3333-4444"},
      {"(99) 9999-9999", "(67) 3333-4444", "(67) 3333-4444"},  // literals already in the value
      {"000.000.000-00;0;_", "12345678901", "123.456.789-01"},
      {"99999-999", "79002", "79002-   "},                      // the value ends early: blanks
      {"00/00/0000", "AB122024", "  /12/2024"},                  // letters do not fit a digit
      {">LL-000", "ms-123", "MS-123"},
      {"\\A99", "12", "A12"},
      {"999", "12345", "123"},  // past the mask's positions
  };
  for (const auto& c : casos)
    EXPECT_EQ(MaskUtils::FormatMaskText(c.mascara, c.valor), c.resultado) << c.mascara << " " << c.valor;
}

// Runs the whole path: invoice rows are queried through the layout, written to a temporary file,
// queued as a notification's attachment, and the file is removed.
TEST(ArquivoExpedicao, AnInvoicesFileGoesToTheBillingAddressesAndIsRemoved) {
  erpdb::Fixture db;
  db.Exec({"INSERT INTO KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT, DESCRICAO, FORMATO) VALUES (8, 'Atacado', 'P')",
           "INSERT INTO KORDA_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM) VALUES "
           "(8, 'NUMERO_NOTA', '000000', 1), (8, 'DATA_EMISSAO', 'ddmmyyyy', 2), (8, 'DESCRICAO_PRODUTO', 'X', 3), "
           "(8, 'QUANTIDADE', '99990,000', 4), (8, 'VALOR_TOTAL_ITEM', '9999990,00', 5)",
           "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, DATA_EMISSAO) "
           "VALUES (880, 1, 4401, 1, TO_DATE('2024-03-05', 'YYYY-MM-DD'))",
           "INSERT INTO KORDA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, QUANTIDADE, VALOR_UNITARIO) VALUES "
           "(8801, 880, 12.5, 30), (8802, 880, 2, 7.25)",
           "INSERT INTO KORDA_NFE.ITEM_NOTA_NFE (ID_ITEM_NOTA, CODIGO_PRODUTO, DESCRICAO, TOTAL_ITEM) VALUES "
           "(8801, '10', 'Picanha', 375), (8802, '11', 'Maminha', 14.5)",
           "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (8800, 'Atacado Boi Bom')",
           "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
           "(8801, 8800, 'FA', 'fiscal@boibom.example'), (8802, 8800, 'FI', 'fin@boibom.example')"});
  auto dados = consultaDadosLayout(8, 880);
  ASSERT_EQ(dados->RecordCount(), 2);
  // The query names its columns by the field's description, as the hand-made data sets above do.
  EXPECT_EQ(dados->Fields(2)->FieldName(), "Descrição do Produto");
  auto* rich = ui::Create<ui::TRichEdit>(nullptr);
  Edoc::TLogProgresso log(*rich);
  ASSERT_TRUE(enviaArquivoLayoutExpedicao(880, 8, 8800, "4401", log)) << rich->PlainText();
  auto linhas = db.Rows("SELECT N.DESTINATARIO, A.NOME_ARQUIVO, A.ANEXO FROM KORDA.NOTIFICACAO N, "
                        "KORDA.NOTIFICACAO_ANEXO A WHERE A.ID_NOTIFICACAO = N.ID_NOTIFICACAO");
  // The entity has two addresses, but only the one of type 'FA' receives the file; the 'FI' one
  // adds no row.
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0][0].AsString(), "fiscal@boibom.example");
  EXPECT_EQ(linhas[0][1].AsString(), "EXPEDICAO_NF4401.txt");
  // In a number mask 0 forces a digit and 9 does not: 12.5 under 99990,000 gives "12,500" and 4401
  // under 000000 gives "004401". The mask X does not shorten "Picanha", because the format is "P".
  EXPECT_EQ(linhas[0][2].AsString(), "004401;05032024;Picanha;12,500;375,00\r\n004401;05032024;Maminha;2,000;14,50\r\n");
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "EXPEDICAO_NF4401.txt"));
  // A field the data does not have is named, and nothing is queued.
  db.Exec({"INSERT INTO KORDA_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM) VALUES "
           "(8, 'HORA_EMISSAO', 'HH24:MI:SS:XX', 6)"});
  EXPECT_FALSE(enviaArquivoLayoutExpedicao(880, 8, 8800, "4401", log));
  EXPECT_NE(rich->PlainText().find("possui o campo 6 - Hora Emissão com problema de formato."), std::string::npos)
      << rich->PlainText();
  // The one notification is that of the first, successful call.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO").AsInteger(), 1);
  rich->Free();
}
