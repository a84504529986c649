// Report data in the fiscal kit's JSON shape, read back as pipelines.
#include <gtest/gtest.h>

#include "platform/report/ReportData.h"
#include "platform/report/ReportError.h"

using report::ReportData;

namespace {

// Two notes, each with its own items nested in the record, as the serializer writes them:
// compact, slashes escaped, and a memo's CR LF raw inside the string.
const char* kNotes =
    "[{\"Items\":["
    "[{\"Name\":\"NUMERO\",\"Value\":\"101\",\"Size\":10,\"Type\":\"string\"},"
    "{\"Name\":\"OBS\",\"Value\":\"linha 1\r\nlinha \\\"2\\\" em 01\\/02\",\"Size\":0,\"Type\":\"string\"},"
    "{\"Items\":["
    "[{\"Name\":\"PRODUTO\",\"Value\":\"Picanha\",\"Size\":40,\"Type\":\"string\"}],"
    "[{\"Name\":\"PRODUTO\",\"Value\":\"Alcatra\",\"Size\":40,\"Type\":\"string\"}]"
    "],\"Name\":\"Itens\",\"Type\":\"dataset\",\"IndexFieldNames\":\"NUMERO\",\"MasterFields\":\"NUMERO\"}],"
    "[{\"Name\":\"NUMERO\",\"Value\":\"102\",\"Size\":10,\"Type\":\"string\"},"
    "{\"Name\":\"OBS\",\"Value\":\"\",\"Size\":0,\"Type\":\"string\"},"
    "{\"Items\":[[{\"Name\":\"PRODUTO\",\"Value\":\"Costela\",\"Size\":40,\"Type\":\"string\"}]],"
    "\"Name\":\"Itens\",\"Type\":\"dataset\",\"IndexFieldNames\":\"NUMERO\",\"MasterFields\":\"NUMERO\"}]"
    "],\"Name\":\"Notas\"},"
    "{\"Items\":[[{\"Name\":\"EMPRESA\",\"Value\":\"Frigor\\u00edfico\",\"Size\":60,\"Type\":\"string\"}]],\"Name\":"
    "\"Emitente\"}]";

std::vector<std::string> Walk(report::Pipeline& p, const std::string& field) {
  std::vector<std::string> out;
  for (p.First(); !p.Eof(); p.Next()) out.push_back(p.FieldValue(field));
  return out;
}

}  // namespace

TEST(ReportData, TablesRecordsAndNestedDetails) {
  ReportData data = ReportData::Parse(kNotes);
  EXPECT_EQ(data.TableNames(), (std::vector<std::string>{"Notas", "Emitente"}));
  auto notas = data.Open("NOTAS");  // names are case-insensitive, as Delphi's
  ASSERT_TRUE(notas);
  EXPECT_EQ(Walk(*notas, "numero"), (std::vector<std::string>{"101", "102"}));

  // Each master record opens only its own detail records.
  std::vector<std::vector<std::string>> details;
  for (notas->First(); !notas->Eof(); notas->Next()) {
    auto itens = notas->OpenDetail("itens");
    ASSERT_TRUE(itens);
    details.push_back(Walk(*itens, "PRODUTO"));
  }
  EXPECT_EQ(details, (std::vector<std::vector<std::string>>{{"Picanha", "Alcatra"}, {"Costela"}}));

  notas->First();
  EXPECT_EQ(notas->FieldValue("OBS"), "linha 1\r\nlinha \"2\" em 01/02");
  EXPECT_TRUE(notas->HasField("Obs"));
  EXPECT_FALSE(notas->HasField("NAO_EXISTE"));
  EXPECT_EQ(notas->FieldValue("NAO_EXISTE"), "");
  EXPECT_EQ(notas->OpenDetail("Outra"), nullptr);
  EXPECT_EQ(data.Open("Emitente")->FieldValue("EMPRESA"), "Frigorífico");
  EXPECT_EQ(data.Open("Inexistente"), nullptr);
}

TEST(ReportData, EmptyTableAndEmptyList) {
  EXPECT_TRUE(ReportData::Parse("[]").TableNames().empty());
  auto p = ReportData::Parse("[{\"Items\":[],\"Name\":\"T\"}]").Open("T");
  p->First();
  EXPECT_TRUE(p->Eof());
  EXPECT_EQ(p->FieldValue("X"), "");
}

TEST(ReportData, MalformedInputIsRejectedWithAReason) {
  for (const char* bad : {"", "nao e json", "{}", "[5]", "[{\"Name\":\"T\"}]", "[{\"Name\":\"T\",\"Items\":[5]}]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ReportData::Parse(bad), report::EReportError);
  }
}

// Values that are not plain texts, repeated keys and entries that are not fields read as the
// JSON tree gives them, whatever path the reading takes.
TEST(ReportData, UnusualRecordsReadAsTheTreeGivesThem) {
  const struct {
    const char* record;
    const char* field;
    const char* value;
  } cases[] = {
      {R"({"Name":"N","Value":5})", "N", "5"},
      {R"({"Name":"N","Value":null})", "N", ""},
      {R"({"Name":"N","Value":true})", "N", "true"},
      {R"({"Name":"N","Value":"a","Value":"b"})", "N", "b"},
      {R"({"Value":"x","Extra":{"a":[1,{"b":2}]},"Size":3,"Name":"N"})", "N", "x"},
      {R"("solto",[1,2],{"Name":"N","Value":"y"})", "N", "y"},
      {R"({"Name":"N","Value":{"a":1}})", "N", R"({"a":1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    ReportData data = ReportData::Parse(std::string(R"([{"Name":"T","Items":[[)") + c.record + "]]}]");
    auto t = data.Open("T");
    ASSERT_TRUE(t);
    t->First();
    EXPECT_EQ(t->FieldValue(c.field), c.value);
  }
}
