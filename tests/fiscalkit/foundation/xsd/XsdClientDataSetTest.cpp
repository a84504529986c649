// XSD client datasets: record keys, master keys, the empty master record, handlers and lists.
#include <gtest/gtest.h>

#include "fiscalkit/foundation/XsdClientDataSet.h"

using namespace vizXsd;

namespace {

// A master "enviCTe" with a detail "CTe" linked by HANDLE_enviCTe, as the schema walk makes them.
struct Pair {
  TvizXsdDatasetList list;
  // The list owns both datasets; these pointers are valid only while it lives.
  TvizXsdClientDataSet* master;
  TvizXsdClientDataSet* detail;
  explicit Pair(TvizXsdFamily f = TvizXsdFamily::CTe) {
    list.Add(std::make_unique<TvizXsdClientDataSet>(f));
    list.Add(std::make_unique<TvizXsdClientDataSet>(f));
    master = list.GetItems(0);
    detail = list.GetItems(1);
    master->SetName("enviCTe");
    detail->SetName("CTe");
    detail->SetXPath("enviCTe/CTe");
    // The key name depends on the family, HANDLE for CT-e and XSDDS_ID for MDF-e, so the field
    // names below are built from it instead of being written out.
    std::string key = master->KeyName();
    master->CreateField<vizCTe::TVizHandleField>(key)->SetDataSetLink(master);
    master->CreateField<vizCTe::TVizXSDStringField>("versao", 255);
    master->CreateField<vizCTe::TVizXSDStringField>("idLote", 255);
    detail->CreateField<vizCTe::TVizHandleField>(key)->SetDataSetLink(detail);
    // The detail's own key links to the detail itself, this one to the master. Its name is the key
    // plus the master's name, which the index below must repeat.
    detail->CreateField<vizCTe::TVizHandleField>(key + "_enviCTe")->SetDataSetLink(master);
    detail->CreateField<vizCTe::TVizXSDStringField>("nCT", 255);
    detail->SetMasterSource(master->DataSource());
    // Joins the detail's link field to the master's key, so the detail shows the records of the
    // current master record.
    detail->SetIndexFieldNames(key + "_enviCTe");
    detail->SetMasterFields(key);
    detail->CreateDataSet();
    master->CreateDataSet();
  }
};

}  // namespace

TEST(XsdClientDataSet, KeysRunForTheTableLifeAndDetailsGetTheMasterKey) {
  Pair p;
  TvizXsdClientDatasetHandler h(p.master);
  for (int i = 0; i < 2; ++i) {
    h.Incluir();
    h.Salvar();
  }
  EXPECT_EQ(p.master->FieldByName("HANDLE")->AsInteger(), 2);
  // Emptying removes the records but does not restart the key counter: after keys 1 and 2 the next
  // record gets 3.
  p.master->EmptyDataSet();
  h.Incluir();
  EXPECT_EQ(p.master->FieldByName("HANDLE")->AsInteger(), 3);
  h.Salvar();
  p.detail->Append();
  // Filled on Append from the current master record, whose key is 3.
  EXPECT_EQ(p.detail->FieldByName("HANDLE_enviCTe")->AsInteger(), 3);
  p.detail->Post();
  EXPECT_EQ(TvizXsdClientDatasetHandler(p.detail).Count(), 1);
}

TEST(XsdClientDataSet, DetailBeforeAnyMasterRecordCreatesAnEmptyMaster) {
  Pair p(TvizXsdFamily::MDFe);
  // The master has no record yet, so this Append makes one with key 1 for the detail to point to.
  p.detail->Append();
  EXPECT_EQ(p.master->RecordCount(), 1);
  EXPECT_EQ(p.master->FieldByName("XSDDS_ID")->AsInteger(), 1);
  EXPECT_EQ(p.detail->FieldByName("XSDDS_ID_enviCTe")->AsInteger(), 1);
}

TEST(XsdClientDataSet, HandlerActsOnlyInTheRightStates) {
  Pair p;
  TvizXsdClientDatasetHandler h(p.master);
  h.Salvar();  // nothing pending: nothing happens
  h.Incluir();
  h.Incluir();  // still inserting: no second record
  h.Campo("versao")->SetAsString("4.00");
  h.Salvar();
  EXPECT_EQ(h.Count(), 1);
  // The key appears in the field list, yet CampoExiste denies it and Campo refuses it, so callers
  // cannot write it through the handler.
  EXPECT_EQ(h.GetFieldList(), "HANDLE;versao;idLote");
  EXPECT_FALSE(h.CampoExiste("HANDLE"));
  // Field names are found whatever their case.
  EXPECT_TRUE(h.CampoExiste("IDLOTE"));
  EXPECT_FALSE(h.CampoExiste("nada"));
  EXPECT_THROW(h.Campo("HANDLE"), rtl::EConvertError);
  EXPECT_ANY_THROW(h.Campo("nada"));
}

TEST(XsdClientDataSet, ListsFindByNameAndPostDetailsFirst) {
  Pair p;
  EXPECT_EQ(p.list.GetDataSetByName("ENVICTE"), p.master);
  TvizXsdClientDatasetHandlerList handlers(TvizXsdFamily::CTe);
  auto* byName = handlers.Load(p.master);
  // Loading the same dataset again returns the handler already made instead of adding another.
  EXPECT_EQ(handlers.Load(p.master), byName);
  EXPECT_EQ(handlers.GetHandlerByName("hndlenviCTe"), byName);
  // Handler names are case-sensitive, unlike the dataset names looked up above.
  EXPECT_EQ(handlers.GetHandlerByName("hndlENVICTE"), nullptr);
  auto* byXPath = handlers.LoadXPath(p.detail);
  EXPECT_EQ(handlers.LoadXPath(p.detail), byXPath);
  // A handler loaded by XPath is named after the path, so it stands beside the one loaded by name.
  EXPECT_EQ(byXPath->GetName(), "hndlenviCTe/CTe");
  // Two handlers are loaded, at 0 and 1, so 2 is the first index out of range.
  EXPECT_THROW(handlers.GetHandlerByIndex(2), vizCTe::EvizXSDException);

  // The detail is posted before its master: the master's post would otherwise move the detail.
  p.master->Append();
  p.detail->Append();
  p.detail->FieldByName("nCT")->SetAsString("7");
  // Both records are still pending here. The master stands at index 0, so posting in plain list
  // order would take it first.
  p.list.PostDataSetsInList();
  EXPECT_EQ(p.master->State(), data::dsBrowse);
  EXPECT_EQ(p.detail->RecordCount(), 1);
  EXPECT_EQ(p.detail->FieldByName("nCT")->AsString(), "7");
}
