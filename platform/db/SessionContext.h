#pragma once
// The state of one database session: user, role, language settings and package variables.
#include <map>
#include <string>

#include "platform/rtl/Variant.h"

namespace db {

// The session's NLS settings; they govern TO_CHAR/TO_DATE/TO_NUMBER without a mask.
struct NlsSettings {
  std::string dateFormat = "DD-MON-RR";
  char decimalSep = '.';
  char groupSep = ',';
  std::string language = "AMERICAN";
  std::string currency = "$";
  // Brazilian settings as the ERP's SET_NLS_PARAMETERS leaves them.
  static NlsSettings Brazilian();
};

// Everything a session carries between statements; packages keep their variables in Vars.
struct SessionContext {
  int sessionId = 0;
  std::string user;         // database user, upper case
  std::string enabledRole;  // role enabled by SET ROLE, empty when none
  NlsSettings nls;
  std::map<std::string, double> currval;     // sequence name -> last NEXTVAL of this session
  std::map<std::string, rtl::Variant> vars;  // package state by qualified name
  // Package variable or Null when unset.
  rtl::Variant Var(const std::string& name) const;
};

// Session variable that holds, while a routine called as name@LINK runs, the link's name (Null
// for a local call): emulated routines run their statements on that database's tables.
inline constexpr const char* kDbLinkVar = "KORDA$DBLINK";

}  // namespace db
