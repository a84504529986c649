// The stand-in's SQL console as a user runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "erpdb/Console.h"

namespace {

TEST(Console, PrintsRowsAndErrors) {
  // The process id keeps concurrent runs in separate folders.
  auto dir = std::filesystem::temp_directory_path() / ("korda-console-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "demo.db").string();
  // The order matters, because all the statements run on the same file: the third reads the row
  // the second inserted, which shows that a change outlives the call that made it. The third also
  // ends in a semicolon, which the console must accept.
  const struct {
    const char* sql;
    int rc;
    const char* out;
    const char* err;
  } cases[] = {
      {"select codigo_empresa, nome_empresa, logotipo, 1.5, to_date('02/01/2024 03:04:05', 'DD/MM/YYYY HH24:MI:SS') "
       "from korda_fis.empresa order by 1",
       0,
       "1|Frigo Demo||1,5|02/01/2024 03:04:05\n2|Frigo Filial||1,5|02/01/2024 03:04:05\n"
       "3|Frigo Rota||1,5|02/01/2024 03:04:05\n4|Frigo Trilha||1,5|02/01/2024 03:04:05\n"
       "5|Frigo Roteiro||1,5|02/01/2024 03:04:05\n6|Frigo Serra||1,5|02/01/2024 03:04:05\n"
       "7|Frigo Bolsão||1,5|02/01/2024 03:04:05\n8|Frigo Papel||1,5|02/01/2024 03:04:05\n"
       "36|Frigo Loja||1,5|02/01/2024 03:04:05\n44|Korda Exportação||1,5|02/01/2024 03:04:05\n"
       "45|Korda Dourados||1,5|02/01/2024 03:04:05\n"
       "46|Fazenda Boa Vista||1,5|02/01/2024 03:04:05\n47|Korda Transportes||1,5|02/01/2024 03:04:05\n"
       "60|Frigo Campo Verde||1,5|02/01/2024 03:04:05\n61|Saboaria Campo Verde||1,5|02/01/2024 03:04:05\n",
       ""},
      {"insert into korda.log_korda (usuario, form) values (user, 'console')", 0, "", ""},
      {"select usuario || ':' || form from korda.log_korda;", 0, "DEMO:console\n", ""},
      {"select * from korda.nao_existe", 1, "", "ORA-00942"},
  };
  for (auto& c : cases) {
    std::ostringstream out, err;
    // Each call receives fresh streams, so the output of one statement cannot satisfy the next.
    EXPECT_EQ(erpdb::RunSqlConsole(path, c.sql, out, err), c.rc) << c.sql;
    EXPECT_EQ(out.str(), c.out) << c.sql;
    // Searching from position 0 accepts a match only at the very start, so the error must begin
    // with its ORA code while the words after it stay free.
    EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
