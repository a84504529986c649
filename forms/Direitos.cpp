#include "forms/Direitos.h"

#include "platform/db/Query.h"

namespace Direitos {

TDireitos Le(const std::string& form) {
  // The rights functions answer for the screen the session names; without it they deny nothing.
  {
    db::TQuery f("Data_Base");
    f.SQL.Add("BEGIN KORDA.PKG_KORDA.SET_FORM(:form); END;");
    f.ParamByName("form").SetAsString(form);
    f.ExecSQL();
  }
  db::TQuery q("Data_Base");
  q.SQL.Add(
      "SELECT NVL(korda.pkg_korda.get_NO_INSERT,0) NO_INSERT, NVL(korda.pkg_korda.get_NO_UPDATE,0) NO_UPDATE, "
      "NVL(korda.pkg_korda.get_NO_DELETE,0) NO_DELETE from DUAL");
  q.Open();
  TDireitos d;
  d.NO_Insert = q.FieldByName("NO_INSERT")->AsInteger() == 1;
  d.NO_Update = q.FieldByName("NO_UPDATE")->AsInteger() == 1;
  d.NO_Delete = q.FieldByName("NO_DELETE")->AsInteger() == 1;
  return d;
}

}  // namespace Direitos
