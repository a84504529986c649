#pragma once
// The stand-in of the ERP database: schema scripts, emulated packages and seed data.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Catalog.h"
#include "platform/db/Database.h"

namespace erpdb {

// The DDL scripts by name, in the order they run.
const std::vector<std::pair<std::string, std::string>>& DdlScripts();

// The update scripts by name, in the order they run: what a database made by an earlier version
// lacks (rows every installation needs), each one written to change nothing where it is in place.
const std::vector<std::pair<std::string, std::string>>& UpdateScripts();

// Registers the emulated packages and functions (KORDA.PKG_KORDA, KORDA.PKG_ERRO, ...) and the
// application role's password.
void RegisterPackages(db::Catalog& catalog, const std::string& rolePassword);

// The application role's password: the setting KORDA_ROLE_PASSWORD, or the demo default.
std::string RolePasswordSetting();

// Runs every DDL script on a connection (an empty database).
void CreateSchema(db::TDatabase& db);

// Runs every update script on a connection holding the schema, as one transaction (the caller's when
// one is open); running them again changes nothing.
void ApplyUpdates(db::TDatabase& db);

// True when the database already holds the ERP schema.
bool HasSchema(db::TDatabase& db);

// The demo seed: a company, users, configuration, states, legends and session parameters.
void SeedDemo(db::TDatabase& db);

// Opens (creating with the schema and the demo seed on first use) the demo database file, brings it
// up to date with the update scripts, and
// answers a connection registered under the alias, set up as the module's connect handler does.
// The session is the given user's, with the given company selected; a user the database does not
// know is refused.
std::unique_ptr<db::TDatabase> OpenDemoDatabase(const std::string& path, const std::string& alias = "Data_Base",
                                                const std::string& user = "DEMO", const std::string& company = "1");

// Session set-up the module runs after connecting: role, NLS, company (from "DEFAULT COMPANY").
void SetupSession(db::TDatabase& db);

// Another session on the demo database at `path` (opened before with OpenDemoDatabase), with the
// application role enabled: the host's driver for the connections the module opens itself. The
// parameters are the connection's ("USER NAME", "LOCK TIMEOUT", ...); the path always wins.
std::unique_ptr<db::DriverConnection> OpenSession(const std::string& path, db::ConnectParams params);

// The host's line about its session: "Servidor: dd/mm/yyyy hh:nn:ss | Usuário: X | Empresa: N - NOME"
// (server time, database user, the session's company and its name in upper case).
std::string SessionSummary(db::TDatabase& db);

}  // namespace erpdb
