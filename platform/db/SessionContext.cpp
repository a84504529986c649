/*
 * Supplies a Brazilian set of session language settings and looks up package variables, an unset
 * one reading as Null without being added.
 */
#include "platform/db/SessionContext.h"

namespace db {

NlsSettings NlsSettings::Brazilian() {
  NlsSettings n;
  n.dateFormat = "DD/MM/YYYY";
  n.decimalSep = ',';
  n.groupSep = '.';
  n.language = "BRAZILIAN PORTUGUESE";
  n.currency = "R$";
  return n;
}

rtl::Variant SessionContext::Var(const std::string& name) const {
  auto it = vars.find(name);
  return it == vars.end() ? rtl::Variant::Null() : it->second;
}

}  // namespace db
