#pragma once
// The audit rows the module left: korda.log_korda read by the host after the module's session,
// shown and written to OUT/auditoria/log_korda.txt.
#include <string>

namespace host {

class HostDatabase;
class HostUi;

void DemoAuditoria(HostDatabase& database, const std::string& out, HostUi& ui);

}  // namespace host
