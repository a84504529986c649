// Dataset behaviour: states and the order of events, navigation, bookmarks, Locate, filters,
// indexes, the change log and notifications to data sources.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Fields.h"

using namespace data;
using rtl::Variant;
using rtl::VariantArray;

namespace {

// A table of people: ID, NOME, UF, VALOR.
struct People : ::testing::Test {
  // GoogleTest builds a new fixture object for each test, so rows, filter, index and handlers set
  // on ds do not carry over from one test to the next. The name given here comes back as the
  // prefix of the read-only error text.
  TClientDataSet ds{"Q_Pessoa"};
  std::vector<std::string> log;

  // The last argument marks ID as required, which the refused Post in StatesAndRequiredFields
  // depends on. The order of the definitions matters too: AppendRecord fills fields by position,
  // and the change log test reads ID, NOME and VALOR as items 0, 1 and 3.
  void SetUp() override {
    ds.FieldDefs().Add("ID", ftInteger, 0, true);
    ds.FieldDefs().Add("NOME", ftString, 30);
    ds.FieldDefs().Add("UF", ftString, 2);
    ds.FieldDefs().Add("VALOR", ftFloat);
    ds.CreateDataSet();
  }
  // Goes through the dataset itself, so it moves the cursor to the new record, enters the change
  // log and fires whatever handlers are set at that moment.
  void Add(int id, const char* nome, const char* uf, double valor) {
    ds.AppendRecord({Variant(id), Variant(nome), Variant(uf), Variant(valor)});
  }
  // The rows differ in letter case on purpose: "carla" and "sp" separate exact from
  // case-insensitive matching, and "Álvaro" brings in a letter outside ASCII. The cursor ends on
  // the last record added, not on the first.
  void Fill() {
    Add(1, "Ana", "SP", 10);
    Add(2, "Bruno", "RJ", 20);
    Add(3, "carla", "SP", 30);
    Add(4, "Davi", "MG", 40);
    Add(5, "Álvaro", "sp", 50);
  }
  // Lists the IDs in view order, so an active filter or index shows in the result. The field is
  // read inside the callback, where it gives the visited row's value; tests that check the current
  // record right after this call rely on the cursor being back in its place.
  std::vector<int> Ids() {
    std::vector<int> out;
    ds.ForEachRow([&](int) { out.push_back(ds.FieldByName("ID")->AsInteger()); });
    return out;
  }
  // Call it after the rows are set up, otherwise their insert and scroll events land in the log as
  // well. The handlers keep only the pointer to the name, which is fine for string literals
  // because they live as long as the program.
  void Record() {
    auto ev = [this](const char* name) { return [this, name](TDataSet&) { log.push_back(name); }; };
    ds.BeforeOpen = ev("BeforeOpen");
    ds.AfterOpen = ev("AfterOpen");
    ds.BeforeInsert = ev("BeforeInsert");
    ds.AfterInsert = ev("AfterInsert");
    ds.OnNewRecord = ev("OnNewRecord");
    ds.BeforeEdit = ev("BeforeEdit");
    ds.AfterEdit = ev("AfterEdit");
    ds.BeforePost = ev("BeforePost");
    ds.AfterPost = ev("AfterPost");
    ds.BeforeCancel = ev("BeforeCancel");
    ds.AfterCancel = ev("AfterCancel");
    ds.BeforeDelete = ev("BeforeDelete");
    ds.AfterDelete = ev("AfterDelete");
    ds.BeforeScroll = ev("BeforeScroll");
    ds.AfterScroll = ev("AfterScroll");
    ds.BeforeClose = ev("BeforeClose");
    ds.AfterClose = ev("AfterClose");
  }
};

using Log = std::vector<std::string>;

}  // namespace

// The steps share one dataset and run in order, each starting from the state the one before it
// left. Moving or removing a step can therefore change what the later ones log.
TEST_F(People, EventOrderOfEachOperation) {
  Fill();
  ds.First();
  Record();
  struct Step {
    const char* name;
    std::function<void()> run;
    Log expected;
  };
  const std::vector<Step> steps = {
      {"Append+Post",
       [&] {
         // The cursor moves when the insert begins, so the scroll pair belongs to Append and Post
         // adds only its own two events.
         ds.Append();
         ds.FieldByName("ID")->SetAsInteger(9);
         ds.Post();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}},
      {"Edit+Cancel",
       [&] {
         ds.Edit();
         ds.FieldByName("NOME")->SetAsString("x");
         ds.Cancel();
       },
       {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
      {"Delete", [&] { ds.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
      {"Next",
       [&] {
         // First and Next each give their own scroll pair, hence four entries.
         ds.First();
         ds.Next();
       },
       {"BeforeScroll", "AfterScroll", "BeforeScroll", "AfterScroll"}},
      // Append over a modified edit posts it first; over an untouched insert it cancels it.
      {"Append over edit",
       [&] {
         // Next left the dataset in browse state on the second record. The new UF marks the edit
         // as modified, and the step ends with an untouched insert that the following step needs.
         ds.Edit();
         ds.FieldByName("UF")->SetAsString("PR");
         ds.Append();
       },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeInsert", "BeforeScroll", "OnNewRecord",
        "AfterInsert", "AfterScroll"}},
      {"Append over empty insert",
       [&] { ds.Append(); },
       {"BeforeCancel", "AfterCancel", "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
      {"Close+Open",
       [&] {
         // Ends the insert left by the previous step. The log is cleared afterwards so that the
         // cancel events do not mix with those of closing and opening.
         ds.Cancel();
         log.clear();
         ds.Close();
         ds.Open();
       },
       {"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    log.clear();
    s.run();
    EXPECT_EQ(log, s.expected);
  }
}

// A required field is checked when the record is posted, not when the insert begins, so Append
// works with ID still null.
TEST_F(People, StatesAndRequiredFields) {
  EXPECT_EQ(ds.State(), dsBrowse);
  ds.Append();
  EXPECT_EQ(ds.State(), dsInsert);
  ds.FieldByName("NOME")->SetAsString("Sem id");
  // The exception is caught by hand because its text is compared too; FAIL ends the test if Post
  // returns normally.
  try {
    ds.Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "O campo 'ID' precisa ter um valor");
  }
  // A refused post keeps the record and its values in insert state.
  EXPECT_EQ(ds.State(), dsInsert);
  EXPECT_EQ(ds.FieldByName("NOME")->AsString(), "Sem id");
  ds.FieldByName("ID")->SetAsInteger(1);
  ds.Post();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_THROW(ds.Post(), EDatabaseError);  // nothing to post
  ds.Close();
  EXPECT_EQ(ds.State(), dsInactive);
  EXPECT_THROW(ds.Next(), EDatabaseError);
}

TEST_F(People, ReadOnlyRefusesChanges) {
  Fill();
  ds.SetReadOnly(true);
  // ADD_FAILURE, unlike FAIL, lets the loop go on, so one operation that is wrongly accepted does
  // not hide the result of the others.
  for (auto op : std::vector<std::function<void()>>{[&] { ds.Append(); }, [&] { ds.Edit(); }, [&] { ds.Delete(); }}) {
    try {
      op();
      ADD_FAILURE();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), "Q_Pessoa: O conjunto de dados é somente leitura e não pode ser alterado");
    }
  }
  EXPECT_EQ(ds.RecordCount(), 5);
}

TEST_F(People, NavigationEofBofAndRecNo) {
  // With no records the cursor is at both ends at once, so a loop on Eof does not run its body.
  ds.First();
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  Fill();
  ds.First();
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  int seen = 0;
  // Eof turns true only when Next is asked to go past the last record. The body thus sees all five
  // records, and afterwards the cursor is still on the fifth, so RecNo is 5 and Prior leads to the
  // fourth.
  while (!ds.Eof()) {
    ++seen;
    ds.Next();
  }
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(ds.RecNo(), 5);
  ds.Prior();
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
  // MoveBy returns the distance really covered: from record 4 it can go back only three places to
  // record 1, so -10 gives -3, and running into the start sets Bof.
  EXPECT_EQ(ds.MoveBy(-10), -3);
  EXPECT_TRUE(ds.Bof());
  // RecNo counts from 1, so 3 is "carla".
  ds.SetRecNo(3);
  EXPECT_EQ(ds.FieldByName("NOME")->AsString(), "carla");
  // Insert puts the new record before the current one.
  ds.Insert();
  ds.FieldByName("ID")->SetAsInteger(99);
  ds.Post();
  // The new record takes position 3 and pushes "carla" to position 4.
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 99, 3, 4, 5}));
  // Deleting everything from the first record empties the table.
  ds.First();
  while (!ds.Eof()) ds.Delete();
  // The loop has no Next because Delete leaves the cursor on the record that followed the deleted
  // one.
  EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(People, BookmarksSurviveSortingAndInserts) {
  Fill();
  ds.Locate("ID", 3);
  TBookmark b = ds.GetBookmark();
  // Sorting by NOME and then adding "Aaa" both shift the position of "carla". A bookmark that held
  // a row number would now lead to another record.
  ds.SetIndexFieldNames("NOME");
  ds.First();
  Add(0, "Aaa", "AC", 1);
  EXPECT_TRUE(ds.BookmarkValid(b));
  ds.GotoBookmark(b);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
  ds.Delete();
  // Once its record is deleted the bookmark is no longer valid, and going to it throws instead of
  // landing on a neighbour.
  EXPECT_FALSE(ds.BookmarkValid(b));
  EXPECT_THROW(ds.GotoBookmark(b), EDatabaseError);
}

TEST_F(People, LocateAndLookup) {
  Fill();
  struct Case {
    const char* fields;
    Variant values;
    TLocateOptions options;
    int expectedId;  // 0 = not found
  };
  // The number 4 is also found from the text "4". The pair SP and 50 misses when case counts,
  // because record 5 holds "sp", and hits with loCaseInsensitive.
  const Case cases[] = {
      {"ID", Variant(4), {}, 4},
      {"ID", Variant("4"), {}, 4},
      {"NOME", Variant("CARLA"), {}, 0},
      {"NOME", Variant("CARLA"), {loCaseInsensitive}, 3},
      {"NOME", Variant("br"), {loPartialKey}, 0},
      {"NOME", Variant("br"), {loPartialKey, loCaseInsensitive}, 2},
      {"NOME", Variant("álv"), {loPartialKey, loCaseInsensitive}, 5},
      {"UF;VALOR", Variant(VariantArray{Variant("SP"), Variant(30)}), {}, 3},
      {"UF;VALOR", Variant(VariantArray{Variant("SP"), Variant(50)}), {}, 0},
      {"UF;VALOR", Variant(VariantArray{Variant("SP"), Variant(50)}), {loCaseInsensitive}, 5},
      {"ID", Variant::Null(), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " " + (c.values.IsArray() ? "[...]" : c.values.AsString()));
    // Each case starts on ID 1, and no case expects ID 1 as a hit, so a search that did not move
    // cannot pass for a successful one.
    ds.First();
    const bool found = ds.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.expectedId != 0);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), found ? c.expectedId : 1) << "a miss must not move";
  }
  ds.First();
  // Lookup hands back the value of the other field without moving the cursor, which the RecNo
  // check below confirms; a miss gives Null.
  EXPECT_EQ(ds.Lookup("ID", 2, "NOME").AsString(), "Bruno");
  EXPECT_TRUE(ds.Lookup("ID", 42, "NOME").IsNull());
  EXPECT_EQ(ds.RecNo(), 1);
  // An unknown field name is an error, unlike a value that is not found, which only returns false.
  EXPECT_THROW(ds.Locate("XX", 1), EDatabaseError);
}

TEST_F(People, FilterExpressions) {
  Fill();
  struct Case {
    const char* filter;
    TFilterOptions options;
    std::vector<int> ids;
  };
  // A trailing * compares as a prefix unless foNoPartialCompare is set, in which case it is an
  // ordinary character. Two quotes inside a text stand for one. Field names ignore case, as "uf"
  // shows, while values do not by default: record 5 with "sp" passes uf <> 'SP'.
  const Case cases[] = {
      {"UF = 'SP'", {}, {1, 3}},
      {"UF = 'sp'", {foCaseInsensitive}, {1, 3, 5}},
      {"ID = 2", {}, {2}},
      {"uf <> 'SP'", {}, {2, 4, 5}},
      {"UF = 'SP' and VALOR > 10", {}, {3}},
      {"UF = 'RJ' or UF = 'MG'", {}, {2, 4}},
      {"(UF = 'SP' or UF = 'RJ') and not ID = 1", {}, {2, 3}},
      {"NOME = 'Da*'", {}, {4}},
      {"NOME = 'Da*'", {foNoPartialCompare}, {}},
      {"VALOR >= 20 and VALOR <= 40", {}, {2, 3, 4}},
      {"NOME = 'O''Hara'", {}, {}},
      {"NOME is null", {}, {}},
      {"NOME is not null and ID < 3", {}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    // Text and options are replaced while the filter is off, so the new text is not applied with
    // the options of the previous case.
    ds.SetFiltered(false);
    ds.SetFilter(c.filter);
    ds.SetFilterOptions(c.options);
    ds.SetFiltered(true);
    EXPECT_EQ(Ids(), c.ids);
    EXPECT_EQ(ds.RecordCount(), static_cast<int>(c.ids.size()));
  }
}

TEST_F(People, BadFilterTextIsRefusedAndTheOldFilterStays) {
  Fill();
  ds.SetFilter("UF = 'RJ'");
  ds.SetFiltered(true);
  // In turn: no value after the operator, an unclosed quote, an unknown field, no operator, an
  // unclosed parenthesis and an unknown word between two conditions.
  for (const char* bad : {"UF = ", "UF = 'SP", "NADA = 1", "UF 'SP'", "(UF = 'SP'", "UF = 'SP' xor ID = 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ds.SetFilter(bad), EDatabaseError);
    EXPECT_EQ(ds.Filter(), "UF = 'RJ'");
    // Checks the rows as well as the text, since the old filter must still be in force and not
    // merely remembered.
    EXPECT_EQ(Ids(), (std::vector<int>{2}));
  }
}

TEST_F(People, OnFilterRecordAndFilterMovesToFirst) {
  Fill();
  // Record 5 would pass the filter, yet turning the filter on moves to the first passing record,
  // ID 3. Starting at the end makes that move visible.
  ds.Last();
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("VALOR")->AsFloat() > 25; };
  ds.SetFiltered(true);
  EXPECT_EQ(Ids(), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
  // A posted record that no longer passes leaves the view.
  ds.Edit();
  // The value 1 is below the limit of 25, so posting takes record 3 out of the view while it stays
  // in the table; the count is 5 again once the filter is off.
  ds.FieldByName("VALOR")->SetAsFloat(1);
  ds.Post();
  EXPECT_EQ(Ids(), (std::vector<int>{4, 5}));
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(People, IndexFieldNamesOrdersAndKeepsNewRecordsInPlace) {
  Add(3, "C", "SP", 1);
  Add(1, "A", "RJ", 2);
  Add(2, "B", "SP", 3);
  Add(4, "D", "RJ", 4);
  // Sorts by UF first and by ID within the same UF: RJ gives 1 and 4, SP gives 2 and 3.
  ds.SetIndexFieldNames("UF;ID");
  EXPECT_EQ(Ids(), (std::vector<int>{1, 4, 2, 3}));
  Add(0, "Z", "SP", 5);
  // The appended record does not go to the end: with UF "SP" and ID 0 it belongs between RJ 4 and
  // SP 2.
  EXPECT_EQ(Ids(), (std::vector<int>{1, 4, 0, 2, 3}));
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 0) << "the cursor stays on the new record";
  ds.SetIndexFieldNames("VALOR");
  EXPECT_EQ(Ids(), (std::vector<int>{3, 1, 2, 4, 0}));
  // An empty list drops the index and returns to the order of insertion. VALOR grew with each
  // added record, so the expected list is the same as the one above.
  ds.SetIndexFieldNames("");
  EXPECT_EQ(Ids(), (std::vector<int>{3, 1, 2, 4, 0}));
  EXPECT_THROW(ds.SetIndexFieldNames("NADA"), EDatabaseError);
}

TEST_F(People, ChangeLogRoundTrip) {
  Fill();
  // The five records from Fill are logged as inserts. Committing makes them the base that later
  // changes are compared with and that CancelUpdates goes back to.
  ds.CommitUpdates();
  EXPECT_FALSE(ds.UpdatesPending());
  ds.Locate("ID", 2);
  ds.Edit();
  ds.FieldByName("NOME")->SetAsString("Bruna");
  // During an edit the field gives both its new value and the one from before the edit.
  EXPECT_EQ(ds.FieldByName("NOME")->OldValue().AsString(), "Bruno");
  ds.Post();
  ds.Edit();
  ds.FieldByName("VALOR")->SetAsFloat(21);
  ds.Post();
  ds.Locate("ID", 4);
  ds.Delete();
  Add(6, "Eva", "BA", 60);
  // Counts changed records, not operations: the two edits of record 2 make one change, next to the
  // deleted record 4 and the inserted record 6.
  EXPECT_EQ(ds.ChangeCount(), 3);
  EXPECT_EQ(ds.UpdateStatus(), usInserted);

  auto delta = ds.Delta();
  ASSERT_EQ(delta.size(), 3u);
  // The deleted record comes first although it was edited after record 2 was modified: the list
  // runs deleted, modified, inserted.
  EXPECT_EQ(delta[0].Status, usDeleted);
  EXPECT_EQ(delta[0].OldValues[0].AsInteger(), 4);
  EXPECT_EQ(delta[1].Status, usModified);
  EXPECT_EQ(delta[1].OldValues[1].AsString(), "Bruno");  // the original, across two edits
  EXPECT_EQ(delta[1].NewValues[1].AsString(), "Bruna");
  EXPECT_EQ(delta[1].NewValues[3].AsFloat(), 21.0);
  EXPECT_EQ(delta[2].Status, usInserted);
  EXPECT_TRUE(delta[2].OldValues.empty());

  // Undoes all three changes at once: record 4 returns to its old place, record 2 gets its old
  // values back and record 6 disappears.
  ds.CancelUpdates();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
  ds.Locate("ID", 2);
  EXPECT_EQ(ds.FieldByName("NOME")->AsString(), "Bruno");
  EXPECT_FALSE(ds.UpdatesPending());

  // An inserted record deleted again leaves nothing to apply; committing forgets the rest.
  Add(7, "Gil", "GO", 70);
  ds.Delete();
  ds.Locate("ID", 1);
  ds.Delete();
  // Only the deletion of record 1 is left, because the insert and delete of record 7 cancel each
  // other out.
  ASSERT_EQ(ds.Delta().size(), 1u);
  ds.CommitUpdates();
  EXPECT_FALSE(ds.UpdatesPending());
  // After the commit there is nothing to go back to, so record 1 stays deleted.
  ds.CancelUpdates();
  EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(People, RowsForControlsDoNotMoveTheCursor) {
  Fill();
  ds.SetIndexFieldNames("NOME");
  ds.Locate("ID", 3);
  int scrolls = 0;
  ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
  std::vector<std::string> names;
  // RowValue counts rows from 0 in view order, whereas RecNo counts from 1.
  for (int r = 0; r < ds.RecordCount(); ++r) names.push_back(ds.RowValue(r, ds.FieldByName("NOME")).AsString());
  // The index tells case apart: capitals come before small letters, so "carla" follows "Davi", and
  // "Álvaro" comes after the plain ASCII names.
  EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Bruno", "Davi", "carla", "Álvaro"}));
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
  EXPECT_EQ(scrolls, 0);
}

TEST_F(People, CalculatedFieldsFollowTheRecord) {
  ds.Close();
  // Drops the fields made by SetUp, and the definitions are cleared below, so the table is built
  // from the three fields created here.
  ds.ClearFields();
  ds.CreateField<TIntegerField>("ID");
  ds.CreateField<TFloatField>("VALOR");
  auto* dobro = ds.CreateField<TFloatField>("DOBRO");
  ds.FieldDefs().Clear();
  ds.CreateDataSet();
  ASSERT_THROW(dobro->SetFieldKind(fkCalculated), EDatabaseError);  // only before it is added
  ds.Close();
  // The old pointer must not be used after this; dobro is set again from the field that AddField
  // returns.
  ds.RemoveField(dobro);
  auto calc = std::make_unique<TFloatField>();
  calc->SetFieldName("DOBRO");
  calc->SetFieldKind(fkCalculated);
  // AddField takes over ownership through the moved unique_ptr, so the test keeps only a plain
  // pointer for reading.
  dobro = static_cast<TFloatField*>(ds.AddField(std::move(calc)));
  ds.OnCalcFields = [](TDataSet& d) { d.FieldByName("DOBRO")->SetAsFloat(d.FieldByName("VALOR")->AsFloat() * 2); };
  ds.Open();
  // Two values are enough, as the calculated field gets its value from OnCalcFields: 1.5 gives 3.0
  // and 4.0 gives 8.0.
  ds.AppendRecord({Variant(1), Variant(1.5)});
  ds.AppendRecord({Variant(2), Variant(4.0)});
  ds.First();
  EXPECT_EQ(dobro->AsFloat(), 3.0);
  ds.Next();
  EXPECT_EQ(dobro->AsFloat(), 8.0);
  ds.Edit();
  ds.FieldByName("VALOR")->SetAsFloat(10);
  // The value is worked out again as soon as VALOR changes, before any Post: 10 gives 20.
  EXPECT_EQ(dobro->AsFloat(), 20.0);
  ds.Cancel();
  // Row 0 is calculated from its own VALOR although the cursor is on the second record.
  EXPECT_EQ(ds.RowValue(0, dobro).AsFloat(), 3.0);
  EXPECT_THROW(dobro->SetAsFloat(1), EDatabaseError);  // only OnCalcFields writes it
}

namespace {
// Records what a data-aware control is told.
class RecordingLink : public TDataLink {
 public:
  Log events;

 protected:
  void ActiveChanged() override { events.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { events.push_back("changed"); }
  void DataSetScrolled(int d) override { events.push_back("scrolled " + std::to_string(d)); }
  // A null field means that the whole record may have changed; it is logged as "*".
  void RecordChanged(TField* f) override { events.push_back("record " + (f ? f->FieldName() : std::string("*"))); }
  void EditingChanged() override { events.push_back("state"); }
};
}  // namespace

TEST_F(People, DataSourceNotifiesLinksAndDisableControlsHoldsThem) {
  Fill();
  TDataSource src(&ds);
  RecordingLink link;
  link.SetDataSource(&src);
  TField* changedField = nullptr;
  src.OnDataChange = [&](TDataSource&, TField* f) { changedField = f; };
  // Linking itself may notify the control, so the list is emptied before the part under test.
  link.events.clear();

  ds.First();
  ds.Next();
  ds.Edit();
  ds.FieldByName("UF")->SetAsString("AM");
  EXPECT_EQ(changedField, ds.FieldByName("UF"));
  ds.Post();
  // First gives "changed" and Next "scrolled 1". Edit gives "state" and "record *", setting UF
  // gives "record UF", and Post gives "state" and "changed".
  EXPECT_EQ(link.events, (Log{"changed", "scrolled 1", "state", "record *", "record UF", "state", "changed"}));

  link.events.clear();
  ds.DisableControls();
  // The calls are counted: after two disables the first enable stays silent, and the second sends
  // one "state" and one "changed" in place of everything held back during the walk.
  ds.DisableControls();
  for (ds.First(); !ds.Eof(); ds.Next()) {
  }
  ds.EnableControls();
  EXPECT_TRUE(link.events.empty());
  ds.EnableControls();
  EXPECT_EQ(link.events, (Log{"state", "changed"}));

  link.events.clear();
  ds.Close();
  EXPECT_EQ(link.events, (Log{"state", "inactive"}));
}

// A link's handler may unlink another link or link a new one: a link unlinked before its turn is
// not told, a link added while the notice goes round is told from the next one, and every other
// link is told once, whether the source has a few links or many.
TEST_F(People, LinksChangedByAHandlerWhileANoticeGoesRound) {
  Fill();
  // Counts the notices and can run a handler in the middle of one, which is how the list of links
  // gets changed while it is being gone through.
  struct Told : TDataLink {
    std::function<void()> onChange;
    int count = 0;
    void RecordChanged(TField*) override {
      ++count;
      if (onChange) onChange();
    }
  };
  for (size_t many : {size_t{4}, size_t{40}}) {
    SCOPED_TRACE(many);
    TDataSource src(&ds);
    std::vector<std::unique_ptr<Told>> links;
    for (size_t i = 0; i < many; ++i) {
      links.push_back(std::make_unique<Told>());
      links.back()->SetDataSource(&src);
    }
    // Declared after src and links, so it is destroyed first, while the source it was linked to
    // still exists.
    Told added;
    ds.Edit();
    // Edit has already sent a record notice to the links, so the counts restart here, and the
    // handler is set only afterwards.
    for (auto& l : links) l->count = 0;
    links[0]->onChange = [&] {
      links[1]->SetDataSource(nullptr);
      added.SetDataSource(&src);
    };
    ds.FieldByName("UF")->SetAsString("AM");
    EXPECT_EQ(links[0]->count, 1);
    EXPECT_EQ(links[1]->count, 0) << "unlinked before its turn";
    for (size_t i = 2; i < many; ++i) EXPECT_EQ(links[i]->count, 1) << i;
    EXPECT_EQ(added.count, 0) << "linked while the notice went round";
    // Without this the second change would run the handler again and relink both links in the
    // middle of the notice.
    links[0]->onChange = nullptr;
    ds.FieldByName("UF")->SetAsString("PA");
    EXPECT_EQ(added.count, 1);
    EXPECT_EQ(links[2]->count, 2);
    // Returns to browse state without keeping the UF value, so the next round can start its own
    // edit on the same record.
    ds.Cancel();
  }
}

TEST_F(People, EmptyDataSetKeepsTheTableOpen) {
  Fill();
  ds.EmptyDataSet();
  EXPECT_TRUE(ds.Active());
  EXPECT_TRUE(ds.IsEmpty());
  // The logged inserts go together with the records, so nothing is left to apply.
  EXPECT_FALSE(ds.UpdatesPending());
  Add(1, "Nova", "SP", 1);
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(DataSetStorage, RecordsKeepTheirValuesThroughDeletesReuseAndEmptying) {
  TClientDataSet t{"T"};
  t.FieldDefs().Add("ID", ftInteger);
  t.FieldDefs().Add("NOME", ftString, 20);
  t.CreateDataSet();
  // With the log on, a deleted record must remain available to CancelUpdates; with it off, its
  // place can be given to a new record.
  t.SetLogChanges(false);
  const int n = 1500;  // spans several storage blocks
  for (int i = 0; i < n; ++i) t.AppendRecord({Variant(i), Variant("n" + std::to_string(i))});
  // Delete every odd record, then append as many again: freed places are reused.
  t.First();
  // Delete already brings the next record under the cursor, so Next is called only for the records
  // that stay. Calling it after a delete as well would skip one.
  while (!t.Eof()) {
    if (t.FieldByName("ID")->AsInteger() % 2) t.Delete();
    else t.Next();
  }
  ASSERT_EQ(t.RecordCount(), n / 2);
  // Adds 750 records with IDs 1500 to 2249, which brings the total back to 1500.
  for (int i = n; i < n + n / 2; ++i) t.AppendRecord({Variant(i), Variant("n" + std::to_string(i))});
  int expected = 0, count = 0;
  for (t.First(); !t.Eof(); t.Next(), ++count) {
    int id = t.FieldByName("ID")->AsInteger();
    EXPECT_EQ(t.FieldByName("NOME")->AsString(), "n" + std::to_string(id));
    EXPECT_EQ(id, expected);
    // Follows the IDs in order: even numbers up to 1498, then a jump to 1500, then steps of one.
    // Reused places must not change this order.
    expected = expected < n - 2 ? expected + 2 : (expected < n ? n : expected + 1);
  }
  EXPECT_EQ(count, n);
  t.EmptyDataSet();
  EXPECT_TRUE(t.IsEmpty());
  t.AppendRecord({Variant(7), Variant("sete")});
  t.Edit();
  t.FieldByName("NOME")->SetAsString("SETE");
  t.Cancel();
  EXPECT_EQ(t.FieldByName("NOME")->AsString(), "sete");
  // Closed and opened with other fields: records of the new width.
  t.Close();
  t.ClearFields();
  // The ID and NOME definitions are still there, so the reopened table has three fields and the
  // record below needs three values.
  t.FieldDefs().Add("EXTRA", ftString, 5);
  t.Open();
  t.AppendRecord({Variant(1), Variant("a"), Variant("b")});
  EXPECT_EQ(t.FieldByName("EXTRA")->AsString(), "b");
}

TEST(DataSetStorage, LargeTablesOneAfterAnotherReadOnlyTheirOwnValues) {
  // Big enough for the storage blocks that go from one table to the next.
  const int n = 12000;
  // Round and row are part of each text, so a value left over from another table or another record
  // cannot match. The text is at least 24 bytes long.
  auto nome = [](int round, int i) {
    return "r" + std::to_string(round) + "-" + std::to_string(i) + std::string(20, 'x');
  };
  for (int round = 0; round < 3; ++round) {
    // Destroyed at the end of each round, before the next table is created, so a later table can
    // receive the storage of an earlier one.
    TClientDataSet t{"T"};
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NOME", ftString, 60);
    t.CreateDataSet();
    for (int i = 0; i < n; ++i) t.AppendRecord({Variant(i), Variant(nome(round, i))});
    int i = 0;
    for (t.First(); !t.Eof(); t.Next(), ++i) {
      // ASSERT stops at the first wrong record instead of reporting thousands of them.
      ASSERT_EQ(t.FieldByName("ID")->AsInteger(), i);
      ASSERT_EQ(t.FieldByName("NOME")->AsString(), nome(round, i));
    }
    EXPECT_EQ(i, n);
    if (round == 1) {
      // Emptied and filled again: only the new records are there.
      t.EmptyDataSet();
      t.AppendRecord({Variant(-1), Variant(nome(9, 9))});
      EXPECT_EQ(t.RecordCount(), 1);
      t.First();
      EXPECT_EQ(t.FieldByName("NOME")->AsString(), nome(9, 9));
    }
    // A record still being inserted when the table goes.
    t.Append();
    // The record is left unposted so that the table is destroyed in insert state with a text value
    // in the pending record.
    t.FieldByName("NOME")->SetAsString(nome(round, -1));
  }
}

// Every kind of value a field of no fixed kind can hold reads back as it was stored (same type,
// same value), also as the old value of a change and after an edit is cancelled; texts around
// the length kept in place are found by Locate, exactly and as a prefix.
TEST(DataSetStorage, ValuesOfEveryKindReadBackAsStored) {
  // The order matters: the loop below uses the row number as an index into this list, and a later
  // check expects a given record number.
  const std::vector<Variant> values = {
      Variant(),
      Variant::Null(),
      Variant(true),
      Variant(false),
      Variant(-7),
      Variant(std::int64_t{1} << 62),
      Variant::Of(rtl::VarType::SmallInt, -300),
      Variant::Of(rtl::VarType::Byte, 255),
      Variant::Of(rtl::VarType::LongWord, 4'000'000'000),
      Variant(-0.1),
      Variant::OfSingle(1.1f),
      Variant::FromDate(46000.75),
      Variant(rtl::Currency{-123456789}),
      Variant(""),
      Variant("abcdefghijklmn"),        // 14 bytes
      Variant("abcdefghijklmno"),       // 15 bytes
      Variant(std::string("a\0b", 3)),  // a zero byte inside
      Variant::OfOleStr("ole"),
      Variant::OfOleStr(std::string(40, 'o')),
      Variant(rtl::VariantArray{Variant(1), Variant("x")}),
  };
  // Compares the type as well as the content, so a number that came back as another numeric type
  // with the same text would fail. Arrays are compared as arrays, and booleans also by their
  // number.
  auto same = [](const Variant& got, const Variant& want) {
    EXPECT_EQ(got.Type(), want.Type());
    if (want.IsArray()) {
      EXPECT_EQ(got.AsArray(), want.AsArray());
    } else {
      EXPECT_EQ(got.AsString(), want.AsString());
    }
    if (want.Type() == rtl::VarType::Boolean) {
      EXPECT_EQ(got.AsInt64(), want.AsInt64());
    }
    EXPECT_EQ(got.IsNumeric(), want.IsNumeric());
    EXPECT_EQ(got.DoublePtr() != nullptr, want.DoublePtr() != nullptr);
  };
  TClientDataSet t{"T"};
  TField* v = t.CreateField<TField>("V", ftVariant);
  t.CreateDataSet();
  for (const Variant& x : values) {
    t.Append();
    v->SetValue(x);
    t.Post();
  }
  t.CommitUpdates();
  int row = 0;
  for (t.First(); !t.Eof(); t.Next(), ++row) {
    SCOPED_TRACE(row);
    const Variant& want = values[static_cast<size_t>(row)];
    // Empty is stored as Null, as a field keeps "no value".
    const Variant stored = want.IsEmpty() ? Variant::Null() : want;
    // The value is read in two ways, through the field at the cursor and through RowValue by row
    // number, and both must keep the type.
    same(v->Value(), stored);
    same(t.RowValue(row, v), stored);
    t.Edit();
    // Replaces a value of any kind with a text, so the old value and Cancel have to bring back the
    // original type, not only its content.
    v->SetValue(Variant("outro"));
    same(v->OldValue(), stored);
    t.Cancel();
    same(v->Value(), stored);
    if (const double* d = stored.DoublePtr()) {
      EXPECT_EQ(v->AsFloat(), *d);
    }
  }
  EXPECT_EQ(row, static_cast<int>(values.size()));
  for (const char* key : {"abcdefghijklmn", "abcdefghijklmno", "ole"}) {
    SCOPED_TRACE(key);
    t.First();
    ASSERT_TRUE(t.Locate("V", Variant(key)));
    EXPECT_EQ(v->AsString(), key);
  }
  // The length is given because a string built from the bare literal would end at the zero byte.
  // The cursor stands on "ole", one row further down, so the hit also shows that Locate searches
  // from the start and not from the cursor.
  ASSERT_TRUE(t.Locate("V", Variant(std::string("a\0b", 3))));
  EXPECT_EQ(v->AsString().size(), 3u);
  // The 14 letters are also the beginning of the 15-letter text in the next row; the earlier row
  // wins.
  ASSERT_TRUE(t.Locate("V", Variant("abcdefghijklmn"), {loPartialKey}));
  EXPECT_EQ(v->AsString(), "abcdefghijklmn");
  // A prefix longer than the text kept in place passes it by.
  ASSERT_TRUE(t.Locate("V", Variant("abcdefghijklmno"), {loPartialKey}));
  // The 15-letter text is item 15 of the list counting from 0, which makes it record 16.
  EXPECT_EQ(t.RecNo(), 16);
  // Without regard to case the prefix fits the text of 40 letters but not "ole", which comes
  // before it.
  ASSERT_TRUE(t.Locate("V", Variant("OOOOO"), TLocateOptions{loPartialKey, loCaseInsensitive}));
  EXPECT_EQ(v->AsString(), std::string(40, 'o'));
  ASSERT_TRUE(t.Locate("V", Variant(-7)));
  EXPECT_EQ(v->Value().Type(), rtl::VarType::Integer);
}
