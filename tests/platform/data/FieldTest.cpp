// Typed fields: text forms under the Brazilian settings, conversions and their errors.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Fields.h"

using namespace data;
using rtl::Variant;

namespace {

// One in-memory table with a field of each kind, in insert state.
struct Table {
  // The name "T" is what dataset errors start with, as in "T: Campo 'nada' não encontrado".
  TClientDataSet ds{"T"};
  Table() {
    auto& d = ds.FieldDefs();
    d.Add("S", ftString, 5);
    d.Add("I", ftInteger);
    d.Add("L", ftLargeint);
    d.Add("F", ftFloat);
    d.Add("C", ftCurrency);
    d.Add("B", ftBCD, 2);
    d.Add("D", ftDate);
    d.Add("DT", ftDateTime);
    d.Add("BO", ftBoolean);
    d.Add("M", ftMemo);
    d.Add("FB", ftFMTBcd, 3);
    ds.CreateDataSet();
    // Leaves one unposted record in insert state, so a test can write fields at once without
    // calling Edit.
    ds.Append();
  }
  // A misspelt name raises instead of returning null, so callers chain straight onto the result.
  TField* F(const char* n) { return ds.FieldByName(n); }
};

}  // namespace

TEST(Fields, TextRoundTripsWithBrazilianSettings) {
  struct Case {
    const char* field;
    const char* in;
    const char* asString;  // AsString after SetAsString(in)
    const char* display;   // DisplayText with the given DisplayFormat
    const char* format;
  };
  const Case cases[] = {
      {"S", "abcdefg", "abcde", "abcde", ""},  // cut at Size characters
      {"S", "ãçéõú!", "ãçéõú", "ãçéõú", ""},   // Size counts characters, not bytes
      {"I", "-42", "-42", "-42", ""},
      {"I", "1234", "1234", "1.234", "#,##0"},
      {"L", "9000000000", "9000000000", "9000000000", ""},
      {"F", "1234,5", "1234,5", "1.234,50", "#,##0.00"},
      {"F", "1.234,56", "1234,56", "1234,56", ""},
      {"F", "0,1", "0,1", "0,100", ",0.000"},
      {"F", "-2,5", "-2,5", "(2,50)", "0.00;(0.00)"},
      {"C", "1234,5", "1234,5", "R$ 1.234,50", ""},
      {"C", "-0,1", "-0,1", "-R$ 0,10", ""},
      {"B", "10,1234", "10,1234", "10,12", "0.00"},
      {"FB", "2,34567", "2,346", "2,346", ""},  // rounded to the declared scale
      {"D", "05/01/2026", "05/01/2026", "05/01/2026", ""},
      {"D", "5/1/26", "05/01/2026", "2026-01-05", "yyyy-mm-dd"},
      {"DT", "31/12/2025 23:59:58", "31/12/2025 23:59:58", "31/12/25 23:59", "dd/mm/yy hh:nn"},
      {"DT", "01/02/2024", "01/02/2024", "01/02/2024", ""},  // time left out at midnight
      {"BO", "t", "True", "True", ""},
      {"BO", "False", "False", "False", ""},
      {"M", "linha 1\r\nlinha 2", "linha 1\r\nlinha 2", "linha 1\r\nlinha 2", ""},
  };
  // All rows write to the same unposted record, so a later row for a field replaces the value an
  // earlier one left.
  Table t;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.in);
    TField* f = t.F(c.field);
    // Set for every row, even when empty: after "#,##0.00" on F, the empty format brings back
    // plain text, so 1.234,56 displays as 1234,56.
    f->SetDisplayFormat(c.format);
    f->SetAsString(c.in);
    EXPECT_EQ(f->AsString(), c.asString);
    EXPECT_EQ(f->DisplayText(), c.display);
  }
}

TEST(Fields, BadValuesRaiseWithTheFieldName) {
  struct Case {
    const char* field;
    const char* in;
    const char* message;
  };
  // Text that is no whole number is quoted in the message. 3000000000 does parse but exceeds the
  // 32-bit range, so it gets the message with the limits.
  const Case cases[] = {
      {"I", "abc", "'abc' não é um valor inteiro válido para o campo 'I'"},
      {"I", "1,5", "'1,5' não é um valor inteiro válido para o campo 'I'"},
      {"I", "3000000000",
       "3000000000 não é um valor válido para o campo 'I'. Os valores permitidos vão de -2147483648 a 2147483647"},
      {"F", "1,2,3", "'1,2,3' não é um valor numérico válido para o campo 'F'"},
      {"D", "32/01/2026", "'32/01/2026' não é um valor de data válido para o campo 'D'"},
      {"DT", "ontem", "'ontem' não é um valor de data e hora válido para o campo 'DT'"},
      {"BO", "talvez", "'talvez' não é um valor lógico válido para o campo 'BO'"},
  };
  Table t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TField* f = t.F(c.field);
    // Makes the IsNull check at the end of the row independent of whatever an earlier row did to
    // the same field.
    f->SetAsString("");  // start from Null
    try {
      f->SetAsString(c.in);
      // Records the failure without throwing or returning, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_TRUE(f->IsNull()) << "a refused value must leave the field as it was";
  }
}

TEST(Fields, EmptyTextIsNullAndNullReadsAsZero) {
  Table t;
  t.F("S")->SetAsString("");
  t.F("I")->SetAsString("");
  EXPECT_TRUE(t.F("S")->IsNull());
  EXPECT_TRUE(t.F("I")->IsNull());
  // AsInteger gives 0 for Null as well as for a stored 0, so only IsNull tells the two apart.
  EXPECT_EQ(t.F("I")->AsInteger(), 0);
  EXPECT_EQ(t.F("F")->AsFloat(), 0.0);
  EXPECT_EQ(t.F("S")->AsString(), "");
  EXPECT_FALSE(t.F("BO")->AsBoolean());
}

TEST(Fields, TypedSettersConvertToTheFieldKind) {
  Table t;
  t.F("I")->SetAsFloat(2.6);
  // The fraction is rounded to the nearest integer; truncation would give 2.
  EXPECT_EQ(t.F("I")->AsInteger(), 3);
  t.F("S")->SetAsFloat(1.5);
  EXPECT_EQ(t.F("S")->AsString(), "1,5");
  // The whole part counts days and .75 is 18:00, which the date field discards.
  t.F("D")->SetAsDateTime(46027.75);
  EXPECT_EQ(t.F("D")->AsDateTime(), 46027.0);  // date fields drop the time
  t.F("B")->SetAsFloat(0.1 + 0.2);
  // The scaled value counts ten-thousandths, so 0.3 is 3000. The double sum is slightly above 0.3,
  // and that excess must not survive the conversion.
  EXPECT_EQ(t.F("B")->AsCurrency().scaled, 3000);  // exact decimal, no binary noise
  t.F("C")->SetValue(Variant("12,34"));
  EXPECT_DOUBLE_EQ(t.F("C")->AsFloat(), 12.34);
  // A text field read as a number uses the Brazilian decimal comma.
  t.F("S")->SetAsString("7,25");
  EXPECT_DOUBLE_EQ(t.F("S")->AsFloat(), 7.25);
  t.F("S")->SetAsString("x");
  // A text field accepts "x" when written; the conversion fails only when it is read as a number,
  // and with EConvertError instead of EDatabaseError.
  EXPECT_THROW(t.F("S")->AsInteger(), rtl::EConvertError);
}

TEST(Fields, OnValidateRefusesAndKeepsTheOldValue) {
  Table t;
  TField* i = t.F("I");
  int changes = 0;
  // The handler already sees the new value through the field, so it can judge -1 before it is
  // kept. Throwing puts 5 back and skips OnChange, which is why the count stays at 1.
  i->OnValidate = [](TField& f) {
    if (f.AsInteger() < 0) throw EDatabaseError("negativo");
  };
  i->OnChange = [&](TField&) { ++changes; };
  i->SetAsInteger(5);
  EXPECT_THROW(i->SetAsInteger(-1), EDatabaseError);
  EXPECT_EQ(i->AsInteger(), 5);
  EXPECT_EQ(changes, 1);
}

TEST(Fields, WritingNeedsEditOrInsertAndRespectsReadOnly) {
  Table t;
  t.F("S")->SetAsString("a");
  // Posting ends the insert state, so the next write is refused until Edit is called.
  t.ds.Post();
  try {
    t.F("S")->SetAsString("b");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "T: O conjunto de dados não está em edição ou inclusão");
  }
  t.ds.Edit();
  t.F("S")->SetReadOnly(true);
  // The dataset is in edit state here, so the read-only flag alone causes the refusal.
  EXPECT_THROW(t.F("S")->SetAsString("b"), EDatabaseError);
  EXPECT_EQ(t.F("S")->AsString(), "a");
}

TEST(Fields, DisplayPropertiesAndBooleanDisplayValues) {
  Table t;
  TField* s = t.F("S");
  // The label falls back to the field name until one is set, and DisplayName then follows the
  // label.
  EXPECT_EQ(s->DisplayLabel(), "S");
  s->SetDisplayLabel("Sigla");
  EXPECT_EQ(s->DisplayName(), "Sigla");
  EXPECT_EQ(s->DisplayWidth(), 5);
  auto* bo = static_cast<TBooleanField*>(t.F("BO"));
  // The text for true comes first and the one for false second. Input matches in either letter
  // case, and "n" reads back as "N".
  bo->DisplayValues = "S;N";
  bo->SetAsString("n");
  EXPECT_FALSE(bo->AsBoolean());
  EXPECT_EQ(bo->AsString(), "N");
  // The text arrives already filled in, and display is true for DisplayText but false for Text,
  // which therefore stays "ab". The handler reads AsString because calling DisplayText here would
  // enter it again.
  s->OnGetText = [](TField& f, std::string& text, bool display) { text = display ? "<" + f.AsString() + ">" : text; };
  s->SetAsString("ab");
  EXPECT_EQ(s->DisplayText(), "<ab>");
  EXPECT_EQ(s->Text(), "ab");
}

TEST(Fields, LookupByNameIgnoresCaseAndKeepsCreationOrder) {
  Table t;
  // FindField answers an unknown name with null, while FieldByName raises.
  EXPECT_EQ(t.ds.FindField("dt"), t.F("DT"));
  EXPECT_EQ(t.ds.FindField("nada"), nullptr);
  try {
    t.ds.FieldByName("nada");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "T: Campo 'nada' não encontrado");
  }
  auto names = t.ds.GetFieldNames();
  EXPECT_EQ(names.front(), "S");
  EXPECT_EQ(names.back(), "FB");
  // Positions count from zero in the order of the definitions, so 1 is the second field, I.
  EXPECT_EQ(t.ds.Fields(1)->FieldName(), "I");
}

// A later layer's field class: chosen by the dataset subclass for string columns.
class TTaggedField : public TStringField {
 public:
  explicit TTaggedField(int size) : TStringField(size) {}
  std::string XPath;
};

class TTaggedDataSet : public TClientDataSet {
 protected:
  // CreateDataSet obtains its field objects here and the caller takes ownership. Types other than
  // ftString go to the base class and keep their standard field classes.
  std::unique_ptr<TField> CreateFieldOfType(TFieldType type, int size) override {
    if (type == ftString) return std::make_unique<TTaggedField>(size);
    return TClientDataSet::CreateFieldOfType(type, size);
  }
};

TEST(Fields, SubclassChoosesTheFieldClass) {
  TTaggedDataSet ds;
  ds.FieldDefs().Add("Handle", ftInteger);
  ds.FieldDefs().Add("versao", ftString, 4);
  ds.CreateDataSet();
  EXPECT_NE(dynamic_cast<TIntegerField*>(ds.FieldByName("Handle")), nullptr);
  auto* tagged = dynamic_cast<TTaggedField*>(ds.FieldByName("versao"));
  // Stops the test on a wrong class, since the lines below dereference the pointer.
  ASSERT_NE(tagged, nullptr);
  tagged->XPath = "/CTe/infCte/@versao";
  ds.Append();
  tagged->SetAsString("4.00x");
  // The size 4 from the definition reached the subclass through its constructor, so the fifth
  // character is cut.
  EXPECT_EQ(tagged->AsString(), "4.00");
}
