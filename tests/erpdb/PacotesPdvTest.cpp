// The point-of-sale functions of the stand-in database: a number as the coupon texts carry it
// (rounded half away from zero, a point, no grouping, whatever the session's language settings)
// and the digits of a text.
#include <gtest/gtest.h>

#include <string>

#include "erpdb/Fixture.h"
#include "platform/db/DbError.h"

namespace {

TEST(PacotesPdv, FormatValorNfceAndSoNumero) {
  erpdb::Fixture fx("PDV", false);
  const struct {
    const char *expressao, *esperado;
  } casos[] = {
      {"korda_pdv.format_valor_nfce(2.675, 2)", "2.68"},
      {"korda_pdv.format_valor_nfce(-2.675, 2)", "-2.68"},
      {"korda_pdv.format_valor_nfce(1.2345, 4)", "1.2345"},
      {"korda_pdv.format_valor_nfce(1234567.5, 2)", "1234567.50"},
      {"korda_pdv.format_valor_nfce(0.0165, 4)", "0.0165"},
      {"korda_pdv.format_valor_nfce(2.5, 0)", "3"},
      {"korda_pdv.format_valor_nfce('7.5', 1)", "7.5"},
      {"nvl(korda_pdv.format_valor_nfce(null, 2), 'nulo')", "nulo"},
      {"korda_pdv.so_numero('12.345.678/0036-15')", "12345678003615"},
      {"nvl(korda_pdv.so_numero('ISENTO'), 'nulo')", "nulo"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(fx.Scalar(std::string("select ") + c.expressao + " from dual").AsString(), c.esperado) << c.expressao;
  // A text that is not a number (the decimal comma of the session is not read) is Oracle's error.
  EXPECT_THROW(fx.Scalar("select korda_pdv.format_valor_nfce('7,5', 1) from dual"), db::EDBEngineError);
}

}  // namespace
