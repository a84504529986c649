#include "erpdb/Console.h"

#include "erpdb/Schema.h"
#include "platform/db/OracleFormat.h"
#include "platform/db/SqlExecutor.h"
#include "platform/db/SqlTokenizer.h"

namespace erpdb {

int RunSqlConsole(const std::string& dbPath, const std::string& sql, std::ostream& out, std::ostream& err) {
  try {
    auto d = OpenDemoDatabase(dbPath, "KORDA_CONSOLE");
    std::string text = sql;
    // A trailing ';' is accepted on plain statements, as SQL tools accept it.
    auto toks = db::Tokenize(text);
    bool block = false;
    for (auto& t : toks)
      if (t.Significant()) {
        block = t.Is("BEGIN") || t.Is("DECLARE");
        break;
      }
    if (!block) {
      while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
    }
    db::ExecParams none;
    toks = db::Tokenize(text);
    const db::Token* first = nullptr;
    for (auto& t : toks)
      if (t.Significant()) {
        first = &t;
        break;
      }
    if (first && (first->Is("SELECT") || first->Is("WITH"))) {
      auto cur = db::OpenSql(d->Connection(), text, none);
      const db::NlsSettings& nls = d->Session().nls;
      std::vector<rtl::Variant> row;
      while (cur->Fetch(row)) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
          if (i) line += '|';
          const rtl::Variant& v = row[i];
          if (v.IsNullOrEmpty()) continue;
          if (v.Type() == rtl::VarType::Date) line += db::OraDateToChar(v.AsFloat(), "DD/MM/YYYY HH24:MI:SS", nls);
          else if (v.IsNumeric()) line += db::OraNumberToText(v.AsFloat(), nls);
          else line += v.AsString();
        }
        out << line << '\n';
      }
    } else {
      d->Execute(text, none);
    }
    return 0;
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return 1;
  }
}

}  // namespace erpdb
