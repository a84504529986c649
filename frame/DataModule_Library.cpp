/*
 * Builds the module's database connection from settings and fixed driver parameters, and prepares
 * each session once it has connected. The constructor fills the parameter list and installs the
 * handlers, but opens nothing itself. One connect handler serves both the shared connection and
 * those made by NovaConexao, so they get role, language parameters and company the same way. The
 * grid pack's texts are read from the running executable's folder.
 */
#include "frame/DataModule_Library.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "frame/SessaoHost.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"

TDataModule_Library* DataModule_Library = nullptr;

namespace {
std::string Setting(const char* name) {
  // getenv returns null for an unset variable, and a string must not be built from null, so unset
  // and empty settings both come back as empty text.
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

void TcxLocalizer::LoadFromFile(const std::string& fileName) {
  rtl::TMemIniFile ini(fileName);
  rtl::TStringList sections;
  ini.ReadSections(sections);
  languages_ = sections.Lines();
  fileName_ = fileName;
  // The index chosen earlier is applied again, because the new file may hold fewer languages than
  // the one before.
  SetLanguageIndex(index_);
}

void TcxLocalizer::SetLanguageIndex(int index) {
  // The size is cast to int so that an empty list gives -1, which the last check lifts to 0. With
  // three languages, 5 becomes 2 and -4 becomes 0.
  int last = static_cast<int>(languages_.size()) - 1;
  index_ = index > last ? last : index;
  if (index_ < 0) index_ = 0;
}

TDataModule_Library::TDataModule_Library(ui::TComponent* AOwner) : ui::TDataModule(AOwner), Database1("Data_Base") {
  SetName("DataModule_Library");
  DesignTimeParams();
  Database1.LoginPrompt = false;
  Database1.AfterConnect = [this](db::TDatabase& s) { Database1AfterConnect(s); };
  OnCreate = [this](ui::TComponent* s) { DataModuleCreate(s); };
}

TDataModule_Library::~TDataModule_Library() {
  // An exception leaving a destructor would end the program, so a failing close is swallowed here.
  try {
    SessaoHost::Desanexa(Database1);
  } catch (...) {
  }
}

void TDataModule_Library::DesignTimeParams() {
  // The BDE Oracle driver defaults; DBSync replaces the whole list (and the driver) with the host's.
  // The development server, user and password are settings, never constants of the program.
  rtl::TStringList& p = Database1.Params;
  p.Add("SERVER NAME=" + Setting("KORDA_SERVER_NAME"));
  for (const char* line :
       {"NET PROTOCOL=TNS", "OPEN MODE=READ/WRITE", "SCHEMA CACHE SIZE=8", "LANGDRIVER=BLLT1PT0", "SQLQRYMODE=SERVER",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT", "SCHEMA CACHE TIME=-1", "MAX ROWS=-1", "BATCH COUNT=200",
        "ENABLE SCHEMA CACHE=FALSE", "SCHEMA CACHE DIR=", "ENABLE BCD=FALSE", "ENABLE INTEGERS=FALSE",
        "LIST SYNONYMS=NONE", "ROWSET SIZE=20", "BLOBS TO CACHE=6144", "BLOB SIZE=8192"})
    p.Add(line);
  p.Add("USER NAME=" + Setting("KORDA_USER_NAME"));
  p.Add("PASSWORD=" + Setting("KORDA_PASSWORD"));
  p.Add("DEFAULT COMPANY=1");
}

void TDataModule_Library::DataModuleCreate(ui::TComponent*) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) CarregaTraducaoGrid(exe.parent_path().string());
}

void TDataModule_Library::CarregaTraducaoGrid(const std::string& folder) {
  std::string file = (std::filesystem::path(folder) / "traducaodevexpress.ini").string();
  if (!std::filesystem::exists(file)) return;
  cxLocalizer.LoadFromFile(file);
  // Index 1 picks the file's second section; a file with a single section falls back to 0.
  cxLocalizer.SetLanguageIndex(1);
  cxLocalizer.Active = true;
}

void TDataModule_Library::Database1AfterConnect(db::TDatabase& Sender) {
  db::ExecParams none;
  // The role's password is a setting; it travels only in the statement and is never logged. With
  // no setting the session keeps the role its database gave it (the host's sessions come with it).
  if (std::string senha = Setting("KORDA_ROLE_PASSWORD"); !senha.empty())
    Sender.Execute(db::SetRoleSql("KORDA_USER", senha), none);
  Sender.Execute("BEGIN KORDA.SET_NLS_PARAMETERS; END;", none);
  // Read from Sender, not Database1: a connection made by NovaConexao has its own copy of the
  // list.
  double empresa = rtl::StrToFloatDef(Sender.Params.Values("DEFAULT COMPANY"), 1);
  db::ExecParams p{{"empresa", db::BindValue{rtl::Variant(empresa), data::ftFloat}, db::ParamDir::In}};
  Sender.Execute("BEGIN KORDA.PKG_KORDA.SET_EMPRESA(:empresa); END;", p);
}

void TDataModule_Library::SetEmpresa(double empresa) {
  db::ExecParams p{{"empresa", db::BindValue{rtl::Variant(empresa), data::ftFloat}, db::ParamDir::In}};
  Database1.Execute("BEGIN KORDA.PKG_KORDA.SET_EMPRESA(:empresa); END;", p);
}

std::unique_ptr<db::TDatabase> TDataModule_Library::NovaConexao(int lockTimeoutMs) {
  auto d = std::make_unique<db::TDatabase>();
  d->DriverName = DriverProprio.empty() ? Database1.DriverName : DriverProprio;
  // Copied first, so the overrides below change only the new connection's list.
  d->Params.Assign(Database1.Params);
  if (!BancoProprio.empty()) d->Params.SetValue("SERVER NAME", BancoProprio);
  if (Database1.Connected()) d->Params.SetValue("USER NAME", Database1.Session().user);
  if (lockTimeoutMs > 0) d->Params.SetValue("LOCK TIMEOUT", std::to_string(lockTimeoutMs));
  // The handler captures this data module, so the returned connection must not reconnect after the
  // module is freed.
  d->AfterConnect = [this](db::TDatabase& s) { Database1AfterConnect(s); };
  d->Open();
  return d;
}
