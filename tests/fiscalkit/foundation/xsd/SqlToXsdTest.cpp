// SQL texts of the MDF-e dataset bridge.
#include <gtest/gtest.h>

#include "fiscalkit/foundation/SqlToXsd.h"

using namespace vizXsd;

namespace {
const std::string kData = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/foundation/xsd/data/";
}

// One field is reused with a new type and value per case, so the literal follows the type set at
// the time of the call. An empty xs:string stays '' while an empty xs:integer and a blank
// xs:dateTime become NULL. A backslash moves the rest of the text into an escape string: a\b gives
// 'a'||E'\\b'.
TEST(SqlToXsd, LiteralsQuoteAndEscape) {
  data::TClientDataSet ds("t");
  auto* f = ds.CreateField<vizMDFe::TvizXSDMDFeStringField>("f", 255);
  ds.CreateDataSet();
  ds.Append();
  struct Case {
    const char* type;
    const char* value;
    const char* literal;
  } cases[] = {
      {"xs:string", "a\\b", "'a'||E'\\\\b'"}, {"xs:string", "d'água", "'d''água'"}, {"xs:string", "", "''"},
      {"xs:dateTime", " ", "NULL"},           {"xs:integer", "", "NULL"},           {"xs:integer", "7", "'7'"},
  };
  for (const auto& c : cases) {
    f->SetXsdType(c.type);
    f->SetAsString(c.value);
    EXPECT_EQ(TvizMDFeSQLFactory::SqlValue(*f), c.literal) << c.value;
  }
}

TEST(SqlToXsd, LoadSaveAndDeleteTexts) {
  TvizCustomXsdDataset d(TvizXsdFamily::MDFe);
  d.SetXsdFile(kData + "doc.xsd");
  d.CreateXsdDataSet("Doc");
  TvizMDFeSQLFactory sql;
  EXPECT_THROW(sql.Options(), vizMDFe::EvizXSDMDFeException);
  TvizMDFeConvertSQLOptions o;
  // The factory works on the caller's object: the changes made to o below show up in the next
  // GetLoadQueries, so o has to stay alive as long as the factory uses it.
  sql.SetOptions(&o);
  o.Filter = "\"item\".nItem = :N";
  // Start has no effect until a limit is set. The first query carries no OFFSET; with Limit 10 the
  // second ends in OFFSET 5 LIMIT 10.
  o.Start = 5;
  sql.GetLoadQueries(d);
  // The main query reads the detail item, not the root Doc. Its columns leave out the keys and the
  // fields obs and lote, which stand for datasets of their own.
  EXPECT_EQ(sql.MainQuery(), "SELECT \"item\".xProd,\"item\".nItem FROM \"item\" WHERE \"item\".nItem = :N");
  o.Limit = 10;
  o.Order = "nItem";
  // The left side names the dataset, the right side the columns to select. "nenhum" is no dataset
  // of this tree and adds no sub-query.
  o.Relationships().Add("lote=nLote");
  o.Relationships().Add("nenhum");
  sql.GetLoadQueries(d);
  EXPECT_EQ(
      sql.MainQuery(),
      "SELECT \"item\".xProd,\"item\".nItem FROM \"item\" WHERE \"item\".nItem = :N ORDER BY nItem OFFSET 5 LIMIT 10");
  EXPECT_EQ(sql.SubQueries().Text(), "lote=SELECT nLote FROM \"lote\" WHERE XSDDS_ID_item = :MASTER_HANDLE\r\n");
  // As a function call the filter becomes the argument list and the field list follows "as".
  o.IsFunction = true;
  o.Filter = "1, 2";
  o.Limit = 0;
  o.Order.clear();
  o.Fields().Add("*");
  sql.GetLoadQueries(d);
  EXPECT_EQ(sql.MainQuery(), "SELECT item(1, 2) as *");

  auto* item = d.GetDataSetByName("item");
  item->Append();
  item->FieldByName("xProd")->SetAsString("a\\b");
  // nItem was never set and is still written, as ''.
  EXPECT_EQ(sql.GetSaveQuery(*item),
            "INSERT INTO \"item\" (xProd,nItem) VALUES ('a'||E'\\\\b','') RETURNING HANDLE;\r\n");
  item->Post();
  // The in-memory key is not the table's HANDLE: a dataset without a HANDLE field is inserted.
  EXPECT_EQ(sql.GetDeleteQuery(*item, "Doc"), "");
  data::TClientDataSet rows("item");
  rows.CreateField<data::TIntegerField>("HANDLE");
  rows.CreateField<data::TStringField>("xProd", 60);
  rows.CreateDataSet();
  rows.AppendRecord({42, "carne"});
  TvizMDFeConvertDatasetToXSDDataSet conv(&d);
  conv.LoadFromDataset(rows);
  // One record comes from the Append above and one from the load, which leaves item on the new
  // record.
  EXPECT_EQ(item->RecordCount(), 2);
  EXPECT_EQ(item->FieldByName("xProd")->AsString(), "carne");
}

TEST(SqlToXsd, AssociationTexts) {
  TvizCustomXsdDataset d(TvizXsdFamily::MDFe);
  d.SetXsdFile(kData + "assoc.xsd");
  d.CreateXsdDataSet("Frota");
  auto* assoc = d.GetDataSetByName("viagem_condutor");
  TvizMDFeSQLFactory sql;
  TvizMDFeConvertSQLOptions o;
  sql.SetOptions(&o);
  // Without "=" the sub-query selects *. Since viagem and condutor are joined by an association,
  // it goes through the link table instead of a master key column as for lote.
  o.Relationships().Add("condutor");
  sql.GetLoadQueries(d);
  EXPECT_EQ(sql.SubQueries().Text(),
            "condutor=SELECT * FROM \"condutor\" WHERE handle IN (SELECT handle_condutor FROM \"viagem_condutor\" "
            "WHERE handle_viagem = :MASTER_HANDLE)\r\n");
  assoc->Append();
  // The keys stay parameters, and NOT EXISTS keeps a pair that is already stored from being
  // inserted twice.
  EXPECT_EQ(sql.GetSaveQuery(*assoc),
            "INSERT INTO \"viagem_condutor\" (HANDLE_viagem,HANDLE_condutor) SELECT :HANDLE_viagem,:HANDLE_condutor "
            "WHERE NOT EXISTS (SELECT handle FROM \"viagem_condutor\" WHERE HANDLE_viagem=:HANDLE_viagem AND "
            "HANDLE_condutor=:HANDLE_condutor) RETURNING HANDLE;\r\n");
  // The column and parameter names are built from the second argument.
  EXPECT_EQ(sql.GetDeleteQuery(*assoc, "Frota"),
            "DELETE FROM \"viagem_condutor\" WHERE HANDLE_Frota = :HANDLE_Frota;\r\n");
}
