// The checks the NF-e text builder makes on the invoice.
#include <gtest/gtest.h>

#include "edoc/common/RegrasTx2NFe.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The cases stand on both sides of each limit: 920 and 969 are accepted, 919 and 970 refused. The
// range binds individuals alone, so 1 and 919 pass when pessoaFisica is false.
TEST(RegrasTx2NFe, IndividualIssuersUseSeries920To969) {
  struct Caso {
    int serie;
    bool pessoaFisica, aceita;
  } casos[] = {{919, true, false}, {920, true, true},  {969, true, true},
               {970, true, false}, {1, true, false},   {1, false, true}, {919, false, true}};
  for (const auto& c : casos) {
    if (c.aceita) {
      EXPECT_NO_THROW(Edoc::validarSeriePessoaFisica(c.serie, c.pessoaFisica)) << c.serie;
      continue;
    }
    try {
      // ADD_FAILURE records the failure without throwing, so a call that wrongly accepts the
      // series is reported and the loop goes on to the next case.
      Edoc::validarSeriePessoaFisica(c.serie, c.pessoaFisica);
      ADD_FAILURE() << c.serie;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), "Atenção! Série " + std::to_string(c.serie) +
                                 " não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série "
                                 "entre 920 e 969");
    }
  }
}

}  // namespace
