#pragma once
// The host's database session as the module's connection sees it: attaching the host's handle
// makes Database1 run every statement on the host's session without opening one of its own.
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Driver.h"

namespace SessaoHost {

// Attaches a connection object to the host's open session: it counts as connected, the connect
// handler does not run, and closing it later neither rolls back nor closes the host's session.
void Anexa(db::TDatabase& database, db::DriverConnection& hostSession);

// Closes the connection; when it runs on the host's session, the host's pending work is left as it is.
void Desanexa(db::TDatabase& database);

// True when the connection runs on a host's session handed over by Anexa.
bool Anexada(db::TDatabase& database);

// A connection that forwards every call to a session it does not own; a transaction the
// module did not start is left to its owner when the wrapper goes away.
std::unique_ptr<db::DriverConnection> Encaminha(db::DriverConnection& target);

}  // namespace SessaoHost
