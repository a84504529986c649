// Controls as the user types into them, and the text picture of a form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/FormText.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

using namespace ui;

namespace {

struct ControlsFixture : ::testing::Test {
  TForm* form = nullptr;
  void SetUp() override {
    form = Create<TForm>(nullptr);
    form->SetName("F_Teste");
    form->Show();
  }
  void TearDown() override { form->Free(); }
  template <class T>
  T* Add(const std::string& name) {
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(form);
    return c;
  }
};

using Controls = ControlsFixture;

TEST_F(Controls, TypingIntoEachKindOfControl) {
  auto* edit = Add<TEdit>("E_Nome");
  edit->MaxLength = 5;
  edit->CharCase = TEditCharCase::ecUpperCase;
  auto* combo = Add<TComboBox>("CB_Tipo");
  combo->Style = TComboBoxStyle::csDropDownList;
  combo->Items.Add("Saída", 1);
  combo->Items.Add("Entrada", 0);
  auto* date = Add<TDateEdit>("D_Emissao");
  auto* num = Add<TNumericEdit>("N_Valor");
  auto* mask = Add<TMaskEdit>("M_Cnpj");
  mask->EditMask = "99.999.999/9999-99;0;_";
  auto* radio = Add<TRadioGroup>("RG_Modo");
  radio->Items = {"&Normal", "&Contingência"};

  struct Case {
    TControl* c;
    std::string typed;
    std::string shown;
    bool refused;
  };
  const Case cases[] = {
      {edit, "ação longa", "AçãO ", false},  // cut to 5 characters, not 5 bytes
      {combo, "entrada", "Entrada", false},
      {combo, "Devolução", "Entrada", true},  // not an item of a drop-down list
      {date, "29/02/2024", "29/02/2024", false},
      {date, "29/02/2023", "29/02/2024", true},
      {date, "01/01/2000", "01/01/2000", false},
      {date, "5/3/24", "05/03/2024", false},
      {date, "15/03", "05/03/2024", true},  // the year is not taken from the clock
      {date, "31/12/1899", "31/12/1899", false},
      {num, "1.234,5", "1.234,50", false},
      {num, "12a", "1.234,50", true},
      {num, "-0,004", "0,00", false},
      {mask, "12345678000190", "12.345.678/0001-90", false},
      {mask, "12.345.678/0001-901", "12.345.678/0001-90", true},
      {radio, "Contingência", "&Contingência", false},
      {radio, "Outra", "&Contingência", true},
  };
  for (const auto& c : cases) {
    if (c.refused) EXPECT_THROW(c.c->UserType(c.typed), EUiScriptError) << c.typed;
    else EXPECT_NO_THROW(c.c->UserType(c.typed)) << c.typed;
    EXPECT_EQ(c.c->DisplayValue(), c.shown) << c.typed;
  }
  EXPECT_EQ(combo->Items.Objects(combo->ItemIndex()), 0);
  EXPECT_EQ(date->Date(), 1.0);  // days since 30/12/1899
}

// Control characters and bytes that are no UTF-8 were stored as typed: the field refuses them with
// its name and keeps what it had; a memo takes tabs and line breaks.
TEST_F(Controls, TypedTextIsCharactersTheFieldKeeps) {
  auto* edit = Add<TEdit>("E_Obs");
  auto* memo = Add<TMemo>("M_Obs");
  edit->UserType("antes");
  memo->UserType("antes");
  const struct {
    TControl* c;
    std::string typed;
    bool refused;
  } cases[] = {
      {edit, "Frigorífico São João", false},
      {edit, std::string("nota\x01", 5), true},
      {edit, "a\tb", true},
      {edit, "linha\r\noutra", true},
      {edit, "\x7f", true},
      {edit, "\xC3", true},            // half of a character
      {edit, "Frigor\xED" "fico", true},  // Latin-1, not UTF-8
      {memo, "linha 1\r\nlinha 2\tcom tab", false},
      {memo, std::string("fim\0", 4), true},
      {memo, "\x1b[31m", true},
      {memo, "\xff\xfe", true},
  };
  for (const auto& c : cases) {
    const std::string before = c.c->DisplayValue();
    if (!c.refused) {
      EXPECT_NO_THROW(c.c->UserType(c.typed));
      continue;
    }
    try {
      c.c->UserType(c.typed);
      ADD_FAILURE() << c.c->Name() << " took " << c.typed;
    } catch (const EUiScriptError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.c->Name() + ": o texto digitado", 0), 0u) << e.what();
    }
    EXPECT_EQ(c.c->DisplayValue(), before) << "nothing is stored";
  }
  EXPECT_EQ(memo->Lines, (std::vector<std::string>{"linha 1", "linha 2\tcom tab"}));
}

TEST_F(Controls, ReadOnlyHiddenAndDisabledControlsRefuseTyping) {
  auto* a = Add<TEdit>("E_A");
  a->ReadOnly = true;
  auto* b = Add<TEdit>("E_B");
  b->Visible = false;
  auto* panel = Add<TPanel>("P");
  panel->Enabled = true;
  auto* c = new TEdit(form);
  c->SetName("E_C");
  c->SetParent(panel);
  panel->Visible = false;  // hidden through its parent
  for (TEdit* e : {a, b, c}) EXPECT_THROW(e->UserType("x"), EUiScriptError) << e->Name();
  EXPECT_FALSE(c->Showing());
}

TEST_F(Controls, PageControlTabsAndTheirEvents) {
  auto* pc = Add<TPageControl>("PageControl1");
  auto mk = [&](const std::string& n, const std::string& cap) {
    auto* t = new TTabSheet(form);
    t->SetName(n);
    t->Caption = cap;
    t->SetPageControl(pc);
    return t;
  };
  auto* nfe = mk("TabSheetNFe", "NFe");
  auto* cte = mk("TabSheetCTe", "CTe");
  auto* dfe = mk("TabSheetDFe", " DFe ");
  dfe->TabVisible = false;
  auto* inside = new TEdit(form);
  inside->SetName("E_Chave");
  inside->SetParent(cte);
  int changes = 0;
  bool allow = false;
  pc->OnChanging = [&](TComponent*, bool& a) { a = allow; };
  pc->OnChange = [&](TComponent*) { ++changes; };
  EXPECT_EQ(pc->ActivePage(), nfe);
  EXPECT_FALSE(inside->Showing());
  pc->UserType("CTe");  // refused by OnChanging
  EXPECT_EQ(pc->ActivePage(), nfe);
  allow = true;
  pc->UserType("TabSheetCTe");
  EXPECT_EQ(pc->ActivePage(), cte);
  EXPECT_TRUE(inside->Showing());
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(pc->UserType(" DFe "), EUiScriptError);  // hidden tab
  pc->SetActivePage(nfe);                               // code changes the page without OnChange
  EXPECT_EQ(changes, 1);
  dfe->Free();
  EXPECT_EQ(pc->PageCount(), 2);
}

TEST_F(Controls, RichLogKeepsColourAndWeightPerLine) {
  auto* log = Add<TRichEdit>("RichProgresso");
  log->AddLine("Enviando", clBlack, false);
  log->AddLine("Autorizado", clGreen, true);
  log->AddLine("seguinte");  // takes the last attributes
  ASSERT_EQ(log->Lines().size(), 3u);
  EXPECT_EQ(log->Lines()[2].Color, clGreen);
  EXPECT_TRUE(log->Lines()[2].Bold);
  EXPECT_EQ(log->PlainText(), "Enviando\r\nAutorizado\r\nseguinte\r\n");
  log->Clear();
  EXPECT_EQ(log->PlainText(), "");
}

TEST_F(Controls, TextRenderingShowsShowingControlsWithValues) {
  form->Caption = "Gerenciador e-Doc";
  auto* l = Add<TLabel>("L_Num");
  l->Caption = "Número";
  auto* e = Add<TEdit>("E_Num");
  e->Top = 10;
  e->SetText("123");
  e->Enabled = false;
  auto* h = Add<TEdit>("E_Oculto");
  h->Visible = false;
  auto* cb = Add<TCheckBox>("C_Sel");
  cb->Top = 20;
  cb->Caption = "Selecionar";
  cb->SetChecked(true);
  EXPECT_EQ(RenderForm(*form),
            "== TForm F_Teste \"Gerenciador e-Doc\" ==\n"
            "  TLabel L_Num \"Número\"\n"
            "  TEdit E_Num = 123 [desabilitado]\n"
            "  TCheckBox C_Sel \"Selecionar\" = [x]\n");
}

TEST_F(Controls, OnlyTheRadioButtonThatTurnsOnIsClicked) {
  auto* a = Add<TRadioButton>("R_A");
  auto* b = Add<TRadioButton>("R_B");
  std::string clicks;
  a->OnClick = [&](TComponent*) { clicks += "A"; };
  b->OnClick = [&](TComponent*) { clicks += "B" + std::string(a->Checked() ? "+a" : ""); };
  a->SetChecked(true);
  b->Click();  // turns A off without clicking it, and B sees A already off
  EXPECT_EQ(clicks, "AB");
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  b->Click();  // already on: nothing happens
  EXPECT_EQ(clicks, "AB");
}

}  // namespace
