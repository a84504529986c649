// Text and numbers under the Brazilian locale the ERP's desktop runs with: every place where text
// and numbers meet must give the same answer as under "C".
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "platform/data/ClientDataSet.h"
#include "platform/db/OracleFormat.h"
#include "platform/db/SessionContext.h"
#include "platform/rtl/Format.h"
#include "platform/ui/ExtEdits.h"

namespace {

struct SobLocaleBrasileiro : ::testing::Test {
  std::locale anterior;
  void SetUp() override {
    try {
      anterior = std::locale::global(std::locale("pt_BR.UTF-8"));
    } catch (const std::exception&) {
      GTEST_SKIP() << "locale pt_BR.UTF-8 not generated on this machine";
    }
  }
  void TearDown() override { std::locale::global(anterior); }
};

TEST_F(SobLocaleBrasileiro, RoundingAndMachineNumbers) {
  EXPECT_DOUBLE_EQ(rtl::RoundTo(2.675, -2), 2.68);
  EXPECT_DOUBLE_EQ(rtl::SimpleRoundTo(1.005, -2), 1.01);
  EXPECT_EQ(rtl::FloatToText(0.5), "0.5");
  double v = 0;
  EXPECT_TRUE(rtl::TextToFloat("45100.1", v));
  EXPECT_DOUBLE_EQ(v, 45100.1);
  EXPECT_FALSE(rtl::TextToFloat("45100,1", v));
}

TEST_F(SobLocaleBrasileiro, OracleFormatsEditsAndFilters) {
  db::NlsSettings br = db::NlsSettings::Brazilian(), us;
  EXPECT_EQ(db::OraNumberToText(0.5, br), ",5");
  EXPECT_EQ(db::OraNumberToText(0.25, us), ".25");
  EXPECT_DOUBLE_EQ(db::OraCharToNumber("1.234,5", "9G999D9", br), 1234.5);

  ui::TNumericEdit edit(nullptr);
  edit.SetValue(1234.5);
  EXPECT_EQ(edit.Text(), "1.234,50");

  data::TClientDataSet ds;
  ds.FieldDefs().Add("VALOR", data::ftFloat);
  ds.CreateDataSet();
  for (double x : {1.25, 1.5}) {
    ds.Append();
    ds.FieldByName("VALOR")->SetAsFloat(x);
    ds.Post();
  }
  ds.SetFilter("VALOR = 1.5");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 1);
}

}  // namespace
