// Master-detail links over three levels, and the hooks a keyed-table subclass builds on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Fields.h"

using namespace data;
using rtl::Variant;

namespace {

std::vector<int> Column(TDataSet& ds, const char* field) {
  std::vector<int> out;
  ds.ForEachRow([&](int) { out.push_back(ds.FieldByName(field)->AsInteger()); });
  return out;
}

// Invoice -> items -> batches, each level linked by its master's ID.
struct ThreeLevels : ::testing::Test {
  TClientDataSet nota{"Nota"}, item{"Item"}, lote{"Lote"};
  TDataSource dsNota{&nota}, dsItem{&item};

  void SetUp() override {
    nota.FieldDefs().Add("ID", ftInteger);
    item.FieldDefs().Add("ID", ftInteger);
    item.FieldDefs().Add("NOTA_ID", ftInteger);
    lote.FieldDefs().Add("ID", ftInteger);
    lote.FieldDefs().Add("ITEM_ID", ftString, 10);  // the key kept as text, as some layouts do
    for (TClientDataSet* t : {&nota, &item, &lote}) t->CreateDataSet();
    item.SetIndexFieldNames("NOTA_ID");
    item.SetMasterFields("ID");
    item.SetMasterSource(&dsNota);
    lote.SetIndexFieldNames("ITEM_ID");
    lote.SetMasterFields("ID");
    lote.SetMasterSource(&dsItem);
  }
  // Invoice 1: items 10 (batches 100, 101) and 11 (batch 110).
  void FirstInvoice() {
    Add(nota, 1);
    Add(item, 10);
    Add(lote, 100);
    Add(lote, 101);
    Add(item, 11);
    Add(lote, 110);
  }
  void Add(TDataSet& t, int id) {
    t.Append();
    t.FieldByName("ID")->SetAsInteger(id);
    t.Post();
  }
};

}  // namespace

TEST_F(ThreeLevels, DetailsFollowTheirMastersAndNewRecordsTakeTheKey) {
  FirstInvoice();
  Add(nota, 2);
  EXPECT_TRUE(item.IsEmpty()) << "a new master shows no details";
  EXPECT_TRUE(lote.IsEmpty());
  Add(item, 20);
  Add(lote, 200);
  EXPECT_EQ(item.FieldByName("NOTA_ID")->AsInteger(), 2);
  EXPECT_EQ(lote.FieldByName("ITEM_ID")->AsString(), "20");

  struct Step {
    std::function<void()> move;
    std::vector<int> items, lotes;
  };
  const std::vector<Step> steps = {
      {[&] { nota.First(); }, {10, 11}, {100, 101}},
      {[&] { item.Next(); }, {10, 11}, {110}},
      {[&] { nota.Next(); }, {20}, {200}},
      {[&] { nota.Locate("ID", 1); }, {10, 11}, {100, 101}},
      // Master-detail links keep following while the master's controls are disabled.
      {[&] {
         nota.DisableControls();
         nota.Next();
         nota.EnableControls();
       },
       {20},
       {200}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    steps[i].move();
    EXPECT_EQ(Column(item, "ID"), steps[i].items);
    EXPECT_EQ(Column(lote, "ID"), steps[i].lotes);
  }
  EXPECT_EQ(lote.RecordCount(), 1);
}

TEST_F(ThreeLevels, PendingDetailIsPostedWhenTheMasterMovesAndClosedMasterHidesAll) {
  Add(nota, 1);
  Add(nota, 2);
  nota.First();
  item.Append();
  item.FieldByName("ID")->SetAsInteger(10);
  nota.Next();  // the detail's pending record is kept before it follows
  EXPECT_EQ(item.State(), dsBrowse);
  EXPECT_TRUE(item.IsEmpty());
  nota.First();
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{10}));
  nota.Close();
  EXPECT_TRUE(item.IsEmpty());
}

// A filtered detail shows the records that pass its filter among its master's, for each master
// and for a master whose new record has no details yet.
TEST_F(ThreeLevels, FilteredDetailShowsItsFilterWithinTheMaster) {
  Add(nota, 1);
  for (int id : {10, 11, 12}) Add(item, id);
  Add(nota, 2);
  for (int id : {20, 21}) Add(item, id);
  item.SetFilter("ID <> 11 and ID <> 20");
  item.SetFiltered(true);
  nota.First();
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{10, 12}));
  nota.Next();
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{21}));
  nota.Append();
  EXPECT_TRUE(item.IsEmpty());
  nota.Cancel();
  nota.First();
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{10, 12}));
}

// The detail read right after each kind of change shows the records, the current one and the
// position it showed when it was rebuilt at every move of its master.
TEST_F(ThreeLevels, DetailReadAfterEachChangeShowsWhatItsMasterAsks) {
  FirstInvoice();
  Add(nota, 2);
  Add(item, 20);
  Add(lote, 200);
  Add(nota, 3);
  struct Step {
    const char* name;
    std::function<void()> change;
    std::vector<int> items;
    int current;  // 0: none
    std::vector<int> lotes;
  };
  const std::vector<Step> steps = {
      {"master moved", [&] { nota.First(); }, {10, 11}, 10, {100, 101}},
      {"master moved by step", [&] { nota.Next(); }, {20}, 20, {200}},
      {"master link field written", [&] {
         nota.Edit();
         nota.FieldByName("ID")->SetAsInteger(1);
       }, {10, 11}, 10, {100, 101}},
      {"master edit cancelled", [&] { nota.Cancel(); }, {20}, 20, {200}},
      {"master appending", [&] { nota.Append(); }, {}, 0, {}},
      {"master's new record keyed", [&] { nota.FieldByName("ID")->SetAsInteger(2); }, {20}, 20, {200}},
      {"master's new record cancelled", [&] { nota.Cancel(); }, {20}, 20, {200}},
      {"detail appended", [&] {
         nota.First();
         Add(item, 12);
       }, {10, 11, 12}, 12, {}},
      {"detail edited", [&] {
         nota.Next();
         item.Edit();
         item.FieldByName("ID")->SetAsInteger(21);
         item.Post();
       }, {21}, 21, {}},
      {"detail deleted", [&] {
         nota.First();
         item.Delete();
       }, {11, 12}, 11, {110}},
      {"detail moved after its master", [&] {
         nota.Last();
         nota.First();
         item.Next();
       }, {11, 12}, 12, {}},
      {"detail filtered", [&] {
         nota.Next();
         nota.First();
         item.SetFilter("ID <> 11");
         item.SetFiltered(true);
       }, {12}, 12, {}},
      {"detail filter changed", [&] {
         nota.Last();
         nota.First();
         item.SetFilter("ID <> 12");
       }, {11}, 11, {110}},
      {"detail unfiltered", [&] {
         nota.Next();
         nota.First();
         item.SetFiltered(false);
       }, {11, 12}, 11, {110}},
      {"master deleted", [&] {
         nota.First();
         nota.Delete();
       }, {21}, 21, {}},
      // The master's source turned off: the detail keeps the records of the master's record when
      // it was turned off, as it does when it is rebuilt then.
      {"master's source off", [&] {
         dsNota.SetEnabled(false);
         nota.Next();
       }, {21}, 21, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    EXPECT_EQ(item.RecordCount(), static_cast<int>(s.items.size()));
    EXPECT_EQ(item.IsEmpty(), s.items.empty());
    EXPECT_EQ(item.FieldByName("ID")->AsInteger(), s.current);
    const auto at = std::find(s.items.begin(), s.items.end(), s.current);
    EXPECT_EQ(item.RecNo(), at == s.items.end() ? 0 : static_cast<int>(at - s.items.begin()) + 1);
    EXPECT_EQ(item.Eof(), s.items.empty());
    EXPECT_EQ(Column(item, "ID"), s.items);
    EXPECT_EQ(Column(lote, "ID"), s.lotes);
  }
}

TEST_F(ThreeLevels, UnlinkingShowsEveryRecord) {
  Add(nota, 1);
  Add(item, 10);
  Add(nota, 2);
  Add(item, 20);
  item.SetMasterSource(nullptr);
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{10, 20}));
  EXPECT_THROW(item.SetMasterSource(&dsItem), EDatabaseError);  // a dataset cannot follow itself
}

TEST_F(ThreeLevels, LinksThatComeRoundAgainAreRefusedAndNothingChanges) {
  TDataSource dsLote{&lote}, loose;
  struct Case {
    const char* what;
    std::function<void()> link;
  };
  const std::vector<Case> cases = {
      {"itself", [&] { item.SetMasterSource(&dsItem); }},
      {"its own detail (A of B, B of A)",
       [&] {
         item.SetMasterSource(&dsItem);
         nota.SetMasterSource(&dsItem);
       }},
      {"its detail's detail (three levels round)", [&] { nota.SetMasterSource(&dsLote); }},
      {"a source given the detail afterwards",
       [&] {
         nota.SetMasterSource(&loose);
         loose.SetDataSet(&lote);
       }},
  };
  Add(nota, 1);
  Add(item, 10);
  Add(lote, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.link();
      ADD_FAILURE() << "the circular link was accepted";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("Ligações de dados circulares não são permitidas"), std::string::npos)
          << e.what();
    }
    nota.SetMasterSource(nullptr);
    loose.SetDataSet(nullptr);
    // The links that stood before still work.
    EXPECT_EQ(item.MasterSource(), &dsNota);
    nota.First();
    EXPECT_EQ(Column(item, "ID"), (std::vector<int>{10}));
    EXPECT_EQ(Column(lote, "ID"), (std::vector<int>{100}));
  }
}

TEST_F(ThreeLevels, DetailDataSetsAreListedPerMaster) {
  TClientDataSet dup{"Duplicata"};
  dup.FieldDefs().Add("NOTA_ID", ftInteger);
  dup.CreateDataSet();
  EXPECT_EQ(nota.GetDetailDataSets(), (std::vector<TDataSet*>{&item}));
  dup.SetMasterFields("ID");
  dup.SetDetailFields("NOTA_ID");
  dup.SetMasterSource(&dsNota);
  EXPECT_EQ(nota.GetDetailDataSets(), (std::vector<TDataSet*>{&item, &dup}));
  EXPECT_EQ(item.GetDetailDataSets(), (std::vector<TDataSet*>{&lote}));
  EXPECT_TRUE(lote.GetDetailDataSets().empty());
  // A plain control's link on the same source is not a detail.
  TDataLink control;
  control.SetDataSource(&dsNota);
  item.SetMasterSource(nullptr);
  EXPECT_EQ(nota.GetDetailDataSets(), (std::vector<TDataSet*>{&dup}));
}

TEST_F(ThreeLevels, KeyFieldsAreLookedUpAgainWhenNamesOrFieldsChange) {
  Add(nota, 1);
  Add(item, 10);
  Add(nota, 2);
  Add(item, 20);
  nota.First();
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{10}));
  // The master closed and opened again has new field objects (and, in memory, no records):
  // the link follows the new fields.
  nota.Close();
  EXPECT_TRUE(item.IsEmpty());
  nota.Open();
  Add(nota, 1);
  Add(nota, 2);
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{20}));
  // Other detail keys: the item's own ID against the invoice's ID.
  item.SetMasterSource(nullptr);
  Add(item, 2);
  item.SetMasterSource(&dsNota);
  item.SetDetailFields("ID");
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{2}));
  item.SetDetailFields("");
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{20}));
  // A new index orders the detail by it and names its keys again.
  item.SetIndexFieldNames("ID");
  item.SetMasterFields("ID");
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{2}));
  item.SetIndexFieldNames("NOTA_ID;ID");
  EXPECT_EQ(Column(item, "ID"), (std::vector<int>{20}));
  item.SetMasterFields("ID;ID");
  EXPECT_THROW(item.SetMasterFields("ID;ID;ID"), EDatabaseError) << "more master fields than detail fields";
  EXPECT_EQ(item.MasterFields(), "ID;ID") << "the refused names leave the link as it was";
}

namespace {

// A keyed table as the document engines build on: keys 1, 2, 3 ... per table for its life,
// a link column that takes the master's current key, and an empty master record created
// when a detail record is appended before the master has any.
class KeyedTable : public TClientDataSet {
 public:
  using TClientDataSet::TClientDataSet;
  int LastHandle = 0;
  KeyedTable* MasterTable = nullptr;
  std::string LinkField;
  std::vector<std::string>* log = nullptr;

 protected:
  void InternalInsert() override {
    ++LastHandle;
    TClientDataSet::InternalInsert();
  }
  void DoBeforeInsert() override {
    if (log) log->push_back(Name() + ".BeforeInsert");
    if (MasterTable && MasterTable->IsEmpty() && MasterTable->State() == dsBrowse) {
      MasterTable->Append();
      MasterTable->Post();
    }
    TClientDataSet::DoBeforeInsert();
  }
  void DoOnNewRecord() override {
    if (log) log->push_back(Name() + ".OnNewRecord");
    FieldByName("Handle")->SetAsInteger(LastHandle);
    if (MasterTable && !LinkField.empty()) {
      int key = MasterTable->FieldByName("Handle")->AsInteger();
      if (key > 0) FieldByName(LinkField)->SetAsInteger(key);
    }
    TClientDataSet::DoOnNewRecord();
  }
};

}  // namespace

TEST(KeyedTables, HooksNumberRecordsAndCreateTheMissingMaster) {
  std::vector<std::string> log;
  KeyedTable master{"ide"}, detail{"det"};
  TDataSource src(&master);
  master.FieldDefs().Add("Handle", ftInteger);
  detail.FieldDefs().Add("Handle", ftInteger);
  detail.FieldDefs().Add("ide", ftInteger);
  master.CreateDataSet();
  detail.CreateDataSet();
  detail.MasterTable = &master;
  detail.LinkField = "ide";
  detail.log = master.log = &log;
  detail.SetIndexFieldNames("ide");
  detail.SetMasterFields("Handle");
  detail.SetMasterSource(&src);

  detail.Append();
  EXPECT_EQ(log,
            (std::vector<std::string>{"det.BeforeInsert", "ide.BeforeInsert", "ide.OnNewRecord", "det.OnNewRecord"}));
  // The master record, created empty, was posted (not cancelled) by the explicit Post.
  EXPECT_EQ(master.RecordCount(), 1);
  EXPECT_EQ(master.FieldByName("Handle")->AsInteger(), 1);
  EXPECT_EQ(detail.FieldByName("ide")->AsInteger(), 1);
  detail.Post();
  detail.AppendRecord({});
  EXPECT_EQ(detail.FieldByName("Handle")->AsInteger(), 2);
  detail.EmptyDataSet();
  detail.AppendRecord({});
  EXPECT_EQ(detail.FieldByName("Handle")->AsInteger(), 3) << "emptying does not reset the keys";
}

// A detail linked by a text to a master's text shows the records whose text is the master's, byte
// for byte: not another letter case, not a longer or shorter text, a long text as a short one, and
// the empty text only under the empty text.
TEST(TextKeys, DetailShowsTheRecordsOfTheMastersText) {
  TClientDataSet mestre{"Mestre"}, detalhe{"Detalhe"};
  TDataSource fonte{&mestre};
  mestre.FieldDefs().Add("CHAVE", ftString, 60);
  detalhe.FieldDefs().Add("CHAVE", ftString, 60);
  detalhe.FieldDefs().Add("N", ftInteger);
  mestre.CreateDataSet();
  detalhe.CreateDataSet();
  detalhe.SetMasterFields("CHAVE");
  detalhe.SetMasterSource(&fonte);
  const std::string longa = "uma chave de texto mais longa que a guardada no lugar";
  const std::vector<std::string> chaves = {"a", "A", "", "ab", longa, longa + "x"};
  int n = 0;
  for (const std::string& c : chaves) {
    mestre.Append();
    mestre.FieldByName("CHAVE")->SetAsString(c);
    mestre.Post();
    for (int i = 0; i < 2; ++i) {
      detalhe.Append();
      detalhe.FieldByName("N")->SetAsInteger(++n);
      detalhe.Post();
    }
  }
  std::vector<std::vector<int>> vistos;
  for (mestre.First(); !mestre.Eof(); mestre.Next()) vistos.push_back(Column(detalhe, "N"));
  EXPECT_EQ(vistos, (std::vector<std::vector<int>>{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}}));
}

namespace {

// A detail of many records under masters keyed by text (detail keys held as text, or as numbers
// the master's text reads as), read after each change of its records, its links or its filter.
struct ManyDetails : ::testing::TestWithParam<TFieldType> {
  TClientDataSet mestre{"Mestre"}, detalhe{"Detalhe"};
  TDataSource fonte{&mestre};
  int n = 0;

  void SetUp() override {
    mestre.FieldDefs().Add("CHAVE", ftString, 20);
    detalhe.FieldDefs().Add("N", ftInteger);
    detalhe.FieldDefs().Add("CHAVE", GetParam(), 20);
    detalhe.FieldDefs().Add("OUTRA", GetParam(), 20);
    mestre.CreateDataSet();
    detalhe.CreateDataSet();
    detalhe.SetMasterFields("CHAVE");
    detalhe.SetDetailFields("CHAVE");
    detalhe.SetMasterSource(&fonte);
    // Five masters, each given its records as it is appended, then more records for each.
    for (int m = 1; m <= 5; ++m) {
      mestre.Append();
      mestre.FieldByName("CHAVE")->SetAsString(std::to_string(m));
      mestre.Post();
      for (int i = 0; i < 3; ++i) Add(m);
    }
    for (mestre.First(); !mestre.Eof(); mestre.Next()) Add(mestre.FieldByName("CHAVE")->AsInteger());
    detalhe.CommitUpdates();  // the records as loaded, for the changes reverted below
  }
  void Add(int chave) {
    detalhe.Append();
    detalhe.FieldByName("N")->SetAsInteger(++n);
    detalhe.FieldByName("OUTRA")->SetAsInteger(6 - chave);
    detalhe.Post();
  }
  // The detail's records under each master, as the detail follows it.
  std::vector<std::vector<int>> Followed() {
    std::vector<std::vector<int>> out;
    for (mestre.First(); !mestre.Eof(); mestre.Next()) out.push_back(Column(detalhe, "N"));
    return out;
  }
  // The same read from every record of the detail unlinked, field by field.
  std::vector<std::vector<int>> Scanned() {
    const std::string campo = detalhe.DetailFields();
    detalhe.SetMasterSource(nullptr);
    std::vector<std::vector<int>> out(5);
    detalhe.ForEachRow([&](int) {
      const int m = detalhe.FieldByName(campo)->AsInteger();
      if (m >= 1 && m <= 5 && !detalhe.FieldByName(campo)->IsNull())
        out[static_cast<size_t>(m - 1)].push_back(detalhe.FieldByName("N")->AsInteger());
    });
    detalhe.SetMasterSource(&fonte);
    return out;
  }
};

}  // namespace

TEST_P(ManyDetails, EachMasterShowsItsRecordsAfterEveryChange) {
  // Goes to the first record of master m's.
  auto under = [&](int m) {
    mestre.Locate("CHAVE", std::to_string(m));
    detalhe.First();
  };
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"as built", [] {}},
      {"appended after a read", [&] {
         under(2);
         Add(2);
       }},
      {"inserted before another", [&] {
         under(3);
         detalhe.Next();
         detalhe.Insert();
         detalhe.FieldByName("N")->SetAsInteger(++n);
         detalhe.Post();
       }},
      {"key written", [&] {
         under(1);
         detalhe.Edit();
         detalhe.FieldByName("CHAVE")->SetAsString("4");
         detalhe.Post();
       }},
      {"key cleared", [&] {
         under(5);
         detalhe.Edit();
         detalhe.FieldByName("CHAVE")->Clear();
         detalhe.Post();
       }},
      {"other field written", [&] {
         under(4);
         detalhe.Edit();
         detalhe.FieldByName("OUTRA")->SetAsInteger(9);
         detalhe.Post();
       }},
      {"deleted", [&] {
         under(2);
         detalhe.Delete();
       }},
      {"edits reverted", [&] {
         under(4);
         detalhe.RevertRecord();
         detalhe.CancelUpdates();
       }},
      // Nothing reads the detail between the removal and the append: the table is as long as before.
      {"deleted unlogged, then one appended", [&] {
         detalhe.SetLogChanges(false);
         under(3);
         detalhe.Delete();
         Add(3);
         detalhe.SetLogChanges(true);
       }},
      {"edited and committed", [&] {
         under(1);
         detalhe.Edit();
         detalhe.FieldByName("CHAVE")->SetAsString("2");
         detalhe.Post();
         under(2);
         detalhe.Delete();
         detalhe.CommitUpdates();
       }},
      {"linked by another field", [&] { detalhe.SetDetailFields("OUTRA"); }},
      {"filtered", [&] {
         detalhe.SetFilter("N > 10");
         detalhe.SetFiltered(true);
       }},
      {"linked back", [&] {
         detalhe.SetFiltered(false);
         detalhe.SetDetailFields("CHAVE");
       }},
      // Filled longer than before with no read in between, then more for another master.
      {"emptied and filled again", [&] {
         under(2);
         detalhe.EmptyDataSet();
         for (int i = 0; i < 30; ++i) Add(2);
         under(4);
         Add(4);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    EXPECT_EQ(Followed(), Scanned());
  }
  // The last step's records, by hand.
  std::vector<int> segundo(30);
  for (int i = 0; i < 30; ++i) segundo[static_cast<size_t>(i)] = n - 30 + i;
  EXPECT_EQ(Followed(), (std::vector<std::vector<int>>{{}, segundo, {}, {n}, {}}));
}

INSTANTIATE_TEST_SUITE_P(KeyKinds, ManyDetails, ::testing::Values(ftString, ftInteger),
                         [](const ::testing::TestParamInfo<TFieldType>& p) { return p.param == ftString ? "Texts" : "Numbers"; });
