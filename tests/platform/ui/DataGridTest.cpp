// The data grid and the data-aware controls over an in-memory dataset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/FormText.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

using namespace ui;
using rtl::Variant;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The invoice list of a manager screen: a tick column SEL, number, recipient, state and total.
struct GridFixture : ::testing::Test {
  data::TClientDataSet ds{"Q_NFe"};
  data::TDataSource src{&ds};
  TForm* form = nullptr;
  TDBGrid* grid = nullptr;

  void SetUp() override {
    ds.FieldDefs().Add("SEL", data::ftInteger);
    ds.FieldDefs().Add("NUMERO", data::ftInteger);
    ds.FieldDefs().Add("RAZAO", data::ftString, 40);
    ds.FieldDefs().Add("SITUACAO", data::ftString, 1);
    ds.FieldDefs().Add("VALOR_TOTAL", data::ftFloat);
    ds.CreateDataSet();
    ds.FieldByName("VALOR_TOTAL")->SetDisplayFormat("#,0.00");
    ds.FieldByName("RAZAO")->SetDisplayLabel("Razão Social");
    const std::vector<std::vector<Variant>> rows = {
        {Variant(1), Variant(103), Variant("Frigorífico Sul"), Variant("D"), Variant(1500.5)},
        {Variant(0), Variant(101), Variant("Açougue Central"), Variant("A"), Variant(200.0)},
        {Variant(1), Variant(104), Variant("Mercado Norte"), Variant("P"), Variant(1234567.891)},
        {Variant(0), Variant(102), Variant("Frigorífico Leste"), Variant("A"), Variant(99.99)},
    };
    for (const auto& r : rows) ds.AppendRecord(r);
    ds.First();
    form = Create<TForm>(nullptr);
    form->SetName("F_eDoc");
    grid = new TDBGrid(form);
    grid->SetName("cxGridNFe");
    grid->SetParent(form);
    grid->SetDataSource(&src);
    auto* sel = grid->AddColumn("SEL", "");
    sel->CheckBox = true;
    grid->AddColumn("NUMERO", "Número");
    grid->AddColumn("RAZAO");
    grid->AddColumn("SITUACAO", "Sit.");
    auto* total = grid->AddColumn("VALOR_TOTAL", "Valor");
    total->FooterKind = TFooterKind::skSum;
    total->FooterFormat = "#,0.00";
    form->Show();
    RegisterGridScripting();
  }
  void TearDown() override { form->Free(); }
  std::vector<std::string> Column(int c) {
    std::vector<std::string> out;
    for (int r = 0; r < grid->RowCount(); ++r) out.push_back(grid->CellText(r, grid->Columns(c)));
    return out;
  }
};

using DataGrid = GridFixture;

TEST_F(DataGrid, DisplayOrderFollowsFilterGroupingAndSort) {
  struct Case {
    std::string name;
    std::function<void()> setup;
    std::vector<std::string> numbers;
  };
  const std::vector<Case> cases = {
      {"dataset order", [] {}, {"103", "101", "104", "102"}},
      {"grid filter like", [&] { grid->AddFilter("RAZAO", TGridFilterOp::foLike, "frigor%"); }, {"103", "102"}},
      {"dataset filter then grid sort",
       [&] {
         ds.SetFilter("SITUACAO <> 'P'");
         ds.SetFiltered(true);
         grid->TitleClick(grid->ColumnByField("NUMERO"));
       },
       {"101", "102", "103"}},
      {"second title click sorts descending",
       [&] {
         grid->TitleClick(grid->ColumnByField("NUMERO"));
         grid->TitleClick(grid->ColumnByField("NUMERO"));
       },
       {"104", "103", "102", "101"}},
      {"grouped by state, numbers descending inside",
       [&] {
         grid->ColumnByField("SITUACAO")->GroupIndex = 0;
         auto* n = grid->ColumnByField("NUMERO");
         n->SortOrder = TSortOrder::soDescending;
         n->SortIndex = 0;
       },
       {"102", "101", "103", "104"}},
      {"numeric filter on the value",
       [&] { grid->AddFilter("VALOR_TOTAL", TGridFilterOp::foGreater, "1000"); },
       {"103", "104"}},
  };
  for (const auto& c : cases) {
    grid->ClearFilter();
    ds.SetFiltered(false);
    for (int i = 0; i < grid->ColumnCount(); ++i) {
      grid->Columns(i)->SortOrder = TSortOrder::soNone;
      grid->Columns(i)->GroupIndex = -1;
    }
    c.setup();
    EXPECT_EQ(Column(1), c.numbers) << c.name;
  }
}

TEST_F(DataGrid, CellsFooterTicksAndFocus) {
  EXPECT_EQ(Column(0), (std::vector<std::string>{"[x]", "[ ]", "[x]", "[ ]"}));
  EXPECT_EQ(grid->CellText(2, grid->Columns(4)), "1.234.567,89");
  EXPECT_EQ(grid->Columns(2)->Title(), "Razão Social");
  EXPECT_EQ(grid->FooterText(grid->Columns(4)), "1.236.368,38");
  grid->AddFilter("SITUACAO", TGridFilterOp::foEqual, "a");
  EXPECT_EQ(grid->FooterText(grid->Columns(4)), "299,99");  // the footer sums the shown rows only
  grid->SetTick(1, grid->TickColumn(), true);               // "102", second shown row
  EXPECT_EQ(ds.FieldByName("NUMERO")->AsInteger(), 102);
  EXPECT_EQ(ds.FieldByName("SEL")->AsInteger(), 1);
  EXPECT_EQ(ds.State(), data::dsBrowse);
  EXPECT_EQ(grid->FocusedRow(), 1);
  int dbl = -1;
  grid->OnCellDblClick = [&](TComponent*, int row, TDBGridColumn*) { dbl = row; };
  grid->DblClick();
  EXPECT_EQ(dbl, 1);
  EXPECT_THROW(grid->SetFocusedRow(2), EComponentError);  // only two rows shown
}

TEST_F(DataGrid, ScriptDrivesTheGridAndTheRenderingShowsIt) {
  auto d = ScriptedUiDriver::FromText(
      "filter cxGridNFe RAZAO \"%Norte%\"\nexpect-rows cxGridNFe 1\nuntick cxGridNFe 1\n"
      "filter cxGridNFe\nsort cxGridNFe Número\nrow cxGridNFe 2\n");
  ScopedUiDriver s(d);
  d->RunIdle();
  EXPECT_TRUE(d->Finished());
  EXPECT_EQ(ds.FieldByName("NUMERO")->AsInteger(), 102);
  grid->ShowFooter = true;
  EXPECT_EQ(RenderForm(*form),
            "== TForm F_eDoc \"\" ==\n"
            "  TDBGrid cxGridNFe = 4 linha(s)\n"
            "      SEL | Número | Razão Social | Sit. | Valor\n"
            "      [ ] | 101 | Açougue Central | A | 200,00\n"
            "    > [ ] | 102 | Frigorífico Leste | A | 99,99\n"
            "      [x] | 103 | Frigorífico Sul | D | 1.500,50\n"
            "      [ ] | 104 | Mercado Norte | P | 1.234.567,89\n"
            "      Σ  |  |  |  | 1.236.368,38\n");
}

TEST_F(DataGrid, ExportsWriteTheShownRows) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("korda-grid-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  grid->AddFilter("SITUACAO", TGridFilterOp::foEqual, "A");
  grid->ExportByExtension((dir / "g.csv").string());
  std::ifstream in(dir / "g.csv", std::ios::binary);
  std::stringstream csv;
  csv << in.rdbuf();
  EXPECT_EQ(csv.str(),
            "SEL;Número;Razão Social;Sit.;Valor\r\n[ ];101;Açougue Central;A;200,00\r\n"
            "[ ];102;Frigorífico Leste;A;99,99\r\n");
  grid->ExportByExtension((dir / "g.XLSX").string());
  std::ifstream x(dir / "g.XLSX", std::ios::binary);
  char magic[2] = {};
  x.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "PK");  // a zip package
  grid->ExportByExtension((dir / "g.xls").string());
  std::ifstream b(dir / "g.xls", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x09\x00\x04\x00", 4));              // BOF
  EXPECT_NE(bytes.find("A\xe7ougue Central"), std::string::npos);                 // Windows-1252 text
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x0a\x00\x00\x00", 4));  // EOF
  try {
    grid->ExportByExtension((dir / "g.pdf").string());
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Extensão de arquivo não suportada!");
  }
  fs::remove_all(dir);
}

// The .xls file declares code page 1252 and writes its text in it: the euro sign, dashes and
// typographic quotes too. What the page cannot hold, or a label past 255 characters, stops the
// export with the cell named.
TEST_F(DataGrid, XlsTextIsWindows1252) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("korda-grid-1252-" + std::to_string(::getpid()) + ".xls");
  ds.First();
  ds.Edit();
  ds.FieldByName("RAZAO")->SetAsString("Frigorífico – “Sul” €");
  ds.Post();
  grid->ExportByExtension(file.string());
  std::ifstream b(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(std::string("\x42\x00\x02\x00\xE4\x04", 6)), std::string::npos);  // CODEPAGE 1252
  EXPECT_NE(bytes.find("Frigor\xED"
                       "fico \x96 \x93Sul\x94 \x80"),
            std::string::npos);
  ds.Edit();
  ds.FieldByName("RAZAO")->SetAsString("Frigorífico 日本");
  ds.Post();
  const std::string longTitle(256, 't');
  for (const auto& [change, expected] : std::vector<std::pair<std::function<void()>, std::string>>{
           {[] {}, "linha 2, coluna \"Razão Social\" tem um caractere"},
           {[&] {
              ds.Edit();
              ds.FieldByName("RAZAO")->SetAsString("Frigorífico Sul");
              ds.Post();
              ds.FieldByName("RAZAO")->SetDisplayLabel(longTitle);
            },
            "linha 1, coluna \"" + longTitle + "\" tem mais de 255 caracteres"}}) {
    change();
    try {
      grid->ExportByExtension(file.string());
      ADD_FAILURE() << expected;
    } catch (const rtl::EInOutError& e) {
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
  }
  fs::remove(file);
}

TEST_F(DataGrid, DataAwareControlsFollowAndWriteTheCurrentRecord) {
  data::TClientDataSet sit{"Q_Situacao"};
  sit.FieldDefs().Add("COD", data::ftString, 1);
  sit.FieldDefs().Add("DESCRICAO", data::ftString, 20);
  sit.CreateDataSet();
  for (auto [c, t] : {std::pair{"A", "Autorizada"}, {"D", "Digitação"}, {"P", "Processando"}})
    sit.AppendRecord({Variant(c), Variant(t)});
  data::TDataSource sitSrc{&sit};
  auto* edit = new TDBEdit(form);
  edit->SetName("E_Razao");
  edit->SetParent(form);
  edit->SetDataSource(&src);
  edit->SetDataField("RAZAO");
  auto* text = new TDBText(form);
  text->SetParent(form);
  text->SetDataSource(&src);
  text->SetDataField("VALOR_TOTAL");
  auto* check = new TDBCheckBox(form);
  check->SetParent(form);
  check->SetDataSource(&src);
  check->SetDataField("SEL");
  auto* look = new TDBLookupComboBox(form);
  look->SetParent(form);
  look->ListSource = &sitSrc;
  look->KeyField = "COD";
  look->ListField = "DESCRICAO";
  look->SetDataSource(&src);
  look->SetDataField("SITUACAO");

  EXPECT_EQ(edit->Text(), "Frigorífico Sul");
  // A control character typed into a bound field never reaches the record.
  EXPECT_THAT([&] { edit->UserType("Frigor\x01" "fico"); },
              testing::ThrowsMessage<EUiScriptError>(testing::StartsWith("E_Razao: o texto digitado tem um caractere de controle")));
  EXPECT_EQ(ds.FieldByName("RAZAO")->AsString(), "Frigorífico Sul");
  EXPECT_EQ(text->DisplayValue(), "1.500,50");
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(look->Text(), "Digitação");
  ds.Next();
  EXPECT_EQ(edit->Text(), "Açougue Central");
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(look->Text(), "Autorizada");
  edit->UserType("Açougue Central Ltda");
  look->UserType("Processando");
  check->SetChecked(true);
  EXPECT_EQ(ds.State(), data::dsEdit);
  ds.Post();
  EXPECT_EQ(ds.FieldByName("RAZAO")->AsString(), "Açougue Central Ltda");
  EXPECT_EQ(ds.FieldByName("SITUACAO")->AsString(), "P");
  EXPECT_EQ(ds.FieldByName("SEL")->AsInteger(), 1);
  EXPECT_THROW(look->UserType("Cancelada"), EUiScriptError);
  src.AutoEdit = false;
  EXPECT_THROW(edit->UserType("x"), EUiScriptError);  // browsing and no auto-edit: nothing written
  EXPECT_EQ(ds.FieldByName("RAZAO")->AsString(), "Açougue Central Ltda");
}

TEST_F(DataGrid, DataRadioGroupShowsTheRecordsValueAndWritesTheChosenOne) {
  auto* rg = new TDBRadioGroup(form);
  rg->SetName("RG_Situacao");
  rg->SetParent(form);
  rg->Items = {"&Autorizada", "Digitação", "Processando"};
  rg->Values = {"A", "D", "X"};
  std::vector<std::string> events;
  rg->OnClick = [&](TComponent*) { events.push_back("click " + ds.FieldByName("SITUACAO")->AsString()); };
  rg->OnChange = [&](TComponent*) { events.push_back("change"); };
  rg->SetDataSource(&src);
  rg->SetDataField("SITUACAO");

  // Following the record: each row's stored value picks its option, no events fired.
  const std::vector<std::pair<std::string, int>> follows = {{"D", 1}, {"A", 0}, {"P", -1}, {"A", 0}};
  for (const auto& [stored, index] : follows) {
    EXPECT_EQ(ds.FieldByName("SITUACAO")->AsString(), stored);
    EXPECT_EQ(rg->ItemIndex(), index) << stored;
    ds.Next();
  }
  EXPECT_TRUE(events.empty());
  ds.First();
  EXPECT_EQ(rg->DisplayValue(), "Digitação");

  // Choosing by caption (the '&' ignored) writes the value and then tells the form.
  const std::vector<std::pair<std::string, std::string>> picks = {
      {"Autorizada", "A"}, {"Processando", "X"}, {"Digitação", "D"}};
  for (const auto& [caption, stored] : picks) {
    events.clear();
    rg->UserType(caption);
    EXPECT_EQ(ds.State(), data::dsEdit);
    EXPECT_EQ(ds.FieldByName("SITUACAO")->AsString(), stored);
    EXPECT_EQ(events, (std::vector<std::string>{"click " + stored, "change"}));
  }
  rg->UserType("Autorizada");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("SITUACAO")->AsString(), "A");
  EXPECT_EQ(rg->ItemIndex(), 0);

  // The form's code sets the field: the group follows.
  ds.Edit();
  ds.FieldByName("SITUACAO")->SetAsString("D");
  EXPECT_EQ(rg->ItemIndex(), 1);
  ds.Cancel();
  EXPECT_EQ(rg->ItemIndex(), 0);

  // Refusals leave the field and the option as they were.
  events.clear();
  EXPECT_THROW(rg->UserType("Cancelada"), EUiScriptError);
  rg->ReadOnly = true;
  EXPECT_THROW(rg->UserType("Digitação"), EUiScriptError);
  rg->ReadOnly = false;
  rg->Enabled = false;
  EXPECT_THROW(rg->UserType("Digitação"), EUiScriptError);
  rg->Enabled = true;
  src.AutoEdit = false;
  EXPECT_THROW(rg->SetItemIndex(1), EUiScriptError);
  EXPECT_EQ(ds.State(), data::dsBrowse);
  EXPECT_EQ(ds.FieldByName("SITUACAO")->AsString(), "A");
  EXPECT_EQ(rg->ItemIndex(), 0);
  EXPECT_TRUE(events.empty());
  // Without values an option stores its caption.
  rg->Values.clear();
  EXPECT_EQ(rg->ValueOf(1), "Digitação");
  EXPECT_EQ(rg->ValueOf(-1), "");
}

}  // namespace
