// The report-data serializer: its JSON is what the report engine reads (strictly valid JSON with
// the values unchanged), with details nested under their master records; and base64 text lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fiscalkit/foundation/vizReportData.h"
#include "platform/crypto/Base64.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportData.h"

using nlohmann::json;
using vizReportData::EncodeBase64;
using vizReportData::SerializeDataSetsToJson;

namespace {

// A note with its items, linked master to detail by NUMERO.
struct NotaItens : ::testing::Test {
  data::TClientDataSet nota{"cdsNota"}, itens{"cdsItens"};
  data::TDataSource dsNota{&nota}, dsItens{&itens};

  void SetUp() override {
    nota.FieldDefs().Add("NUMERO", data::ftInteger);
    nota.FieldDefs().Add("EMITENTE", data::ftString, 60);
    nota.CreateDataSet();
    itens.FieldDefs().Add("NUMERO", data::ftInteger);
    itens.FieldDefs().Add("ITEM", data::ftInteger);
    itens.FieldDefs().Add("DESCRICAO", data::ftString, 120);
    itens.FieldDefs().Add("QTDE", data::ftFloat);
    itens.CreateDataSet();
    nota.AppendRecord({1,
                       "Frigor\xC3\xAD"
                       "fico \"Boi\" / Filial"});
    nota.AppendRecord({2, "Sem itens"});
    nota.AppendRecord({3, "Linha 1\r\nLinha 2\tcom\\barra"});
    itens.AppendRecord({1, 1, "Picanha", 12.5});
    itens.AppendRecord({1, 2, "Alcatra", 3.0});
    itens.AppendRecord({3, 1, "Cupim", 1234.75});
    itens.SetIndexFieldNames("NUMERO;ITEM");
    itens.SetMasterFields("NUMERO");
    itens.SetMasterSource(&dsNota);
  }
};

json Parse(const std::string& text) { return json::parse(text); }  // strict: raw control characters refused

std::vector<std::string> Values(const json& record) {
  std::vector<std::string> v;
  for (const auto& f : record)
    if (!f.contains("Items")) v.push_back(f["Value"].get<std::string>());
  return v;
}

}  // namespace

TEST_F(NotaItens, DetailsNestUnderTheirMasterRecords) {
  const std::string text = SerializeDataSetsToJson({&dsItens, &dsNota});
  const json doc = Parse(text);
  ASSERT_EQ(doc.size(), 1u);  // the items are written inside the note only
  EXPECT_EQ(doc[0]["Name"], "cdsNota");
  const json& registros = doc[0]["Items"];
  ASSERT_EQ(registros.size(), 3u);
  const json& r1 = registros[0];
  ASSERT_EQ(r1.size(), 3u);  // two fields and the detail
  EXPECT_EQ(r1[0], json({{"Name", "NUMERO"}, {"Value", "1"}, {"Size", 0}, {"Type", "string"}}));
  EXPECT_EQ(r1[1]["Size"], 60);
  const json& det = r1[2];
  EXPECT_EQ(det["Name"], "cdsItens");
  EXPECT_EQ(det["Type"], "dataset");
  EXPECT_EQ(det["IndexFieldNames"], "NUMERO;ITEM");
  EXPECT_EQ(det["MasterFields"], "NUMERO");
  ASSERT_EQ(det["Items"].size(), 2u);
  EXPECT_EQ(Values(det["Items"][0]), (std::vector<std::string>{"1", "1", "Picanha", "12,5"}));
  EXPECT_EQ(Values(det["Items"][1]), (std::vector<std::string>{"1", "2", "Alcatra", "3"}));
  // A master without details still gets one detail record of empty values.
  const json& det2 = registros[1][2]["Items"];
  ASSERT_EQ(det2.size(), 1u);
  EXPECT_EQ(Values(det2[0]), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(Values(registros[2][2]["Items"][0]), (std::vector<std::string>{"3", "1", "Cupim", "1234,75"}));
  // Compact, and the walk leaves both tables at their end.
  EXPECT_EQ(text.find_first_of(" \n\r"), text.find(' ', text.find("Frigor")));
  EXPECT_TRUE(nota.Eof());
  EXPECT_TRUE(itens.Eof());
}

// The report engine reads the document back with every value as it was.
TEST_F(NotaItens, ReportEngineReadsTheValuesBack) {
  const auto data = report::ReportData::Parse(SerializeDataSetsToJson({&dsNota, &dsItens}));
  ASSERT_EQ(data.TableNames(), std::vector<std::string>{"cdsNota"});
  auto p = data.Open("cdsNota");
  std::vector<std::string> emitentes, descricoes;
  for (p->First(); !p->Eof(); p->Next()) {
    emitentes.push_back(p->FieldValue("EMITENTE"));
    auto d = p->OpenDetail("cdsItens");
    for (d->First(); !d->Eof(); d->Next()) descricoes.push_back(d->FieldValue("DESCRICAO"));
  }
  EXPECT_EQ(emitentes, (std::vector<std::string>{"Frigor\xC3\xAD"
                                                 "fico \"Boi\" / Filial",
                                                 "Sem itens", "Linha 1\r\nLinha 2\tcom\\barra"}));
  EXPECT_EQ(descricoes, (std::vector<std::string>{"Picanha", "Alcatra", "", "Cupim"}));
}

// Every note with its items as the report reads them, by field name.
std::string Lido(const report::ReportData& data) {
  std::string out;
  for (const auto& nome : data.TableNames()) {
    out += nome + ":";
    auto p = data.Open(nome);
    for (p->First(); !p->Eof(); p->Next()) {
      out += " [" + p->FieldValue("NUMERO") + "|" + p->FieldValue("EMITENTE");
      if (auto d = p->OpenDetail("cdsItens"))
        for (d->First(); !d->Eof(); d->Next())
          out += " (" + d->FieldValue("ITEM") + "|" + d->FieldValue("DESCRICAO") + "|" + d->FieldValue("QTDE") + ")";
      out += "]";
    }
  }
  return out;
}

// The print hands the report its tables without writing and reading them as text: the report reads
// what it read from the text, the text is the serializer's, and both are the tables as they were
// taken, after the datasets are emptied (as a print empties them) or changed.
TEST_F(NotaItens, TablesHandedToTheReportReadAsTheirText) {
  const std::string texto = SerializeDataSetsToJson({&dsNota, &dsItens});
  const std::string esperado = Lido(report::ReportData::Parse(texto));
  ASSERT_NE(esperado.find("(2|Alcatra|3)"), std::string::npos) << esperado;
  vizReportData::TDadosRelatorio dados = vizReportData::TDadosRelatorio::DasTabelas({&dsNota, &dsItens});
  nota.First();
  nota.Edit();
  nota.FieldByName("EMITENTE")->SetAsString("Outro");
  nota.Post();
  itens.EmptyDataSet();
  EXPECT_EQ(Lido(dados.Dados()), esperado);
  EXPECT_EQ(dados.Json(), texto);
  EXPECT_FALSE(dados.empty());
  // A text given in their place is what the report reads then.
  dados = R"([{"Items":[[{"Name":"NUMERO","Value":"7"}]],"Name":"cdsNota"}])";
  EXPECT_EQ(Lido(dados.Dados()), "cdsNota: [7|]");
  EXPECT_TRUE(vizReportData::TDadosRelatorio().empty());
  EXPECT_TRUE(vizReportData::TDadosRelatorio().Dados().TableNames().empty());
}

TEST(ReportData, OneTableTwoRecordsTwoColumns) {
  data::TClientDataSet t("cdsEmpresa");
  t.FieldDefs().Add("CNPJ", data::ftString, 14);
  t.FieldDefs().Add("UF", data::ftString, 2);
  t.CreateDataSet();
  t.AppendRecord({"11222333000181", "SP"});
  t.AppendRecord({"", "RS"});
  data::TDataSource ds(&t);
  EXPECT_EQ(SerializeDataSetsToJson({&ds}),
            "[{\"Items\":[[{\"Name\":\"CNPJ\",\"Value\":\"11222333000181\",\"Size\":14,\"Type\":\"string\"},"
            "{\"Name\":\"UF\",\"Value\":\"SP\",\"Size\":2,\"Type\":\"string\"}],"
            "[{\"Name\":\"CNPJ\",\"Value\":\"\",\"Size\":14,\"Type\":\"string\"},"
            "{\"Name\":\"UF\",\"Value\":\"RS\",\"Size\":2,\"Type\":\"string\"}]],\"Name\":\"cdsEmpresa\"}]");
}

TEST(ReportData, EmptyTableGivesOneRecordOfEmptyValues) {
  data::TClientDataSet t("cdsVazio");
  t.FieldDefs().Add("A", data::ftString, 5);
  t.FieldDefs().Add("B", data::ftInteger);
  t.CreateDataSet();
  data::TDataSource ds(&t);
  const json doc = Parse(SerializeDataSetsToJson({&ds}));
  ASSERT_EQ(doc[0]["Items"].size(), 1u);
  EXPECT_EQ(Values(doc[0]["Items"][0]), (std::vector<std::string>{"", ""}));
}

TEST_F(NotaItens, ListsWithoutTopLevelTables) {
  EXPECT_EQ(SerializeDataSetsToJson({}), "");
  // A source without a table is passed over instead of being followed.
  data::TDataSource semTabela;
  EXPECT_EQ(SerializeDataSetsToJson({&semTabela}), "[]");
  // Listed without its master, a detail is a table of its own (the master's current record's items).
  nota.First();
  const json doc = Parse(SerializeDataSetsToJson({&dsItens, nullptr}));
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["Name"], "cdsItens");
  EXPECT_FALSE(doc[0].contains("Type"));
  EXPECT_EQ(doc[0]["Items"].size(), 2u);
}

// Escaping: quote, backslash and slash as the engine expects; control characters escaped so the
// text is valid JSON; everything else, accents included, written unchanged.
TEST(ReportData, StringEscaping) {
  struct Case {
    std::string value, written;
    std::string readBack = value;  // what a JSON reader gets back
  };
  const std::vector<Case> cases = {
      {"a\"b", "a\\\"b"},
      {"a/b", "a\\/b"},
      {"a\\b", "a\\\\b"},
      {"l1\r\nl2", "l1\\r\\nl2"},
      {"t\tb", "t\\tb"},
      {std::string("n\0x", 3), "n\\u0000x"},
      {"\x01\x1f", "\\u0001\\u001f"},
      {"A\xC3\xA7\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x90\x82", "A\xC3\xA7\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x90\x82"},
      {"\x7f", "\x7f"},
      // Latin-1 bytes (not UTF-8) become their characters instead of breaking the document.
      {"A\xE7\xE3o", "A\xC3\xA7\xC3\xA3o", "A\xC3\xA7\xC3\xA3o"},
      {"\xFF\xC3", "\xC3\xBF\xC3\x83", "\xC3\xBF\xC3\x83"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // a surrogate's bytes
  };
  for (const auto& c : cases) {
    data::TClientDataSet t("T");
    t.FieldDefs().Add("V", data::ftString, 20);
    t.CreateDataSet();
    t.AppendRecord({c.value});
    data::TDataSource ds(&t);
    const std::string text = SerializeDataSetsToJson({&ds});
    EXPECT_NE(text.find("\"Value\":\"" + c.written + "\""), std::string::npos) << text;
    EXPECT_EQ(Parse(text)[0]["Items"][0][0]["Value"].get<std::string>(), c.readBack);
    // Handed to the report without the text, the value reads as the text would give it.
    t.First();
    auto p = vizReportData::TDadosRelatorio::DasTabelas({&ds}).Dados().Open("T");
    ASSERT_TRUE(p);
    p->First();
    EXPECT_EQ(p->FieldValue("V"), c.readBack);
  }
}

TEST(ReportData, Base64LinesOf76WithCrLf) {
  struct Case {
    std::string text;
    std::vector<size_t> lines;  // lengths of the lines
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"abc", {4}},
      {std::string(57, 'x'), {76}},
      {std::string(60, 'x'), {76, 4}},
      {std::string(114, 'x'), {76, 76}},
      {std::string(115, 'x'), {76, 76, 4}},
      {"Cancelamento Concilia\xC3\xA7\xC3\xA3o", {36}},
  };
  for (const auto& c : cases) {
    const std::string b = EncodeBase64(c.text);
    std::vector<size_t> lines;
    for (size_t start = 0; start < b.size();) {
      size_t end = b.find("\r\n", start);
      if (end == std::string::npos) end = b.size();
      lines.push_back(end - start);
      start = end == b.size() ? end : end + 2;
    }
    EXPECT_EQ(lines, c.lines) << c.text.size();
    EXPECT_EQ(b.find('\n', b.size() ? b.size() - 1 : 0), std::string::npos) << "no break after the last line";
    EXPECT_EQ(crypto::Base64Decode(b), c.text);
  }
  EXPECT_EQ(EncodeBase64("NF-e"), "TkYtZQ==");
}
