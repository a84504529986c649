#include <gtest/gtest.h>

#include <string>

#include "platform/db/Catalog.h"
#include "tests/support/ScopedLocale.h"

namespace {

// The ERP runs under a pt_BR locale, single-byte on older plants' machines: names fold the same
// under any of them as under "C", the bytes of a UTF-8 name untouched.
TEST(CatalogNames, FoldOnlyAsciiLettersWhateverTheLocale) {
  const test_support::ScopedLocale ptBr({"pt_BR.ISO-8859-1", "pt_BR.iso88591", "pt_BR", "pt_BR.UTF-8", "pt_BR.utf8"});
  struct Caso {
    std::string nome, maiusculo;
    bool identificador;
  };
  const Caso casos[] = {
      {"nota_fiscal$1#", "NOTA_FISCAL$1#", true},
      {"Situa\xC3\xA7\xC3\xA3o", "SITUA\xC3\xA7\xC3\xA3O", false},  // "Situação" in UTF-8
      {"situa\xE7\xE3o", "SITUA\xE7\xE3O", false},                  // the same in Latin-1
      {"\xE9tat", "\xE9TAT", false},
      {"_x", "_X", true},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(db::UpperName(c.nome), c.maiusculo) << c.nome;
    EXPECT_TRUE(db::SameName(c.nome, c.maiusculo)) << c.nome;
    EXPECT_EQ(db::IsIdentifier(c.nome), c.identificador) << c.nome;
  }
  if (!ptBr.Used()) GTEST_SKIP() << "no pt_BR locale on this machine: checked under " << ptBr.Saved();
}

}  // namespace
