// The numeric edit: the key filter, the painted value and the range check.
#include <gtest/gtest.h>

#include "platform/ui/Forms.h"
#include "forms/NumEdit.h"

namespace {

TEST(TNumEdit, KeyTable) {
  struct Caso {
    std::string inicial;  // text with the focus
    int selStart, selLength, decimals;
    std::string teclas;
    std::string texto;
    int beeps;
  } casos[] = {
      {"", 0, 0, 2, "12,5", "12,5", 0},   {"", 0, 0, 2, "12.5", "12,5", 0},  // a full stop is the decimal separator too
      {"", 0, 0, 0, "1,", "1", 1},                                           // no decimals: the comma beeps
      {"", 0, 0, 2, "1a", "1", 1},                                           // a letter beeps and changes nothing
      {"5", 1, 0, 2, "-", "-5", 0},                                          // minus toggles the sign
      {"-5", 2, 0, 2, "-", "5", 0},       {"0", 1, 0, 2, "-", "0", 0},       // zero keeps no sign
      {"-5", 0, 0, 2, "7", "-5", 0},                                         // nothing before the sign
      {"1,25", 4, 0, 2, "3", "1,25", 1},                                     // decimals full at the end: refused
      {"1,25", 3, 0, 2, "9", "1,29", 0},                                     // inside: the last decimal is pushed out
      {"1,25", 3, 0, 2, "\b", "1,5", 0},                                     // Backspace removes one character only
      {"1,25", 1, 0, 2, ",", "1,25", 0},                                     // a second separator jumps past the first
      {"12345", 1, 0, 2, ",", "1,23", 0},  // a new separator cuts what exceeds the decimals
      {"5,00", 0, 4, 2, "-", "-", 0},      // all selected: the minus replaces the text
  };
  for (const Caso& c : casos) {
    auto* e = ui::Create<NumEdit::TNumEdit>(ui::Application());
    e->SetDecimals(c.decimals);
    e->SetText(c.inicial);
    e->SelStart = c.selStart;
    e->SelLength = c.selLength;
    e->UserType(c.teclas);
    EXPECT_EQ(e->Text(), c.texto) << c.inicial << " + " << c.teclas;
    EXPECT_EQ(e->Beeps, c.beeps) << c.inicial << " + " << c.teclas;
    e->Free();
  }
}

TEST(TNumEdit, ValueAndPaintedText) {
  auto* e = ui::Create<NumEdit::TNumEdit>(ui::Application());
  e->DoEnter();
  e->UserType("12,5");
  EXPECT_DOUBLE_EQ(e->Value(), 12.5);
  EXPECT_EQ(e->PaintedText(), "12,50");
  e->SetValue(1234567.891);
  EXPECT_EQ(e->Text(), "1234567,89");
  EXPECT_EQ(e->PaintedText(), "1.234.567,89");
  e->ShowSeparator = false;
  EXPECT_EQ(e->PaintedText(), "1234567,89");
  e->SetText("-1.234,5");
  EXPECT_DOUBLE_EQ(e->Value(), -1234.5);
  e->Free();
}

TEST(TNumEdit, LeavingOutOfRangeBeepsOrCallsTheEventAndSelectsAll) {
  auto* e = ui::Create<NumEdit::TNumEdit>(ui::Application());
  e->MinValue = 1;
  e->MaxValue = 10;
  e->SetValue(11);
  EXPECT_FALSE(e->DoExit());
  EXPECT_EQ(e->Beeps, 1);
  EXPECT_EQ(e->SelLength, static_cast<int>(e->Text().size()));
  int chamadas = 0;
  e->OnOutOfRange = [&](ui::TComponent*) { ++chamadas; };
  EXPECT_FALSE(e->DoExit());
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(e->Beeps, 1);
  e->SetValue(10);
  EXPECT_TRUE(e->DoExit());
  e->Free();
}

}  // namespace
