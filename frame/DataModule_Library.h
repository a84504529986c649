#pragma once
// The module's data module: the connection every query of the module runs on ("Data_Base"), the
// translation dispatcher that picks the screens' language and the grid pack's localizer.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/ui/Forms.h"

// The translation dispatcher: one active language for every screen of the module.
class TsiLangDispatcher {
 public:
  // The languages in their order: 1 "Portuguese", 2 "Spanish", 3 "English".
  std::vector<std::string> Languages{"Portuguese", "Spanish", "English"};
  // The active language, counted from 1.
  int ActiveLanguage = 1;
};

// The localizer of the grid, editor and dialog texts of the grid pack.
class TcxLocalizer {
 public:
  // Loads the languages (one ini section each) of a translation file.
  void LoadFromFile(const std::string& fileName);
  // Languages read from the file, in file order.
  const std::vector<std::string>& Languages() const { return languages_; }
  // The selected language, counted from 0; limited to the last language present.
  int LanguageIndex() const { return index_; }
  void SetLanguageIndex(int index);
  // Active: the pack's texts come from the file; inactive: the pack's built-in texts.
  bool Active = false;
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  std::vector<std::string> languages_;
  int index_ = 0;
};

class TDataModule_Library : public ui::TDataModule {
 public:
  // The data module with its connection registered under "Data_Base"; creating it loads the
  // grid pack's translations from beside the host's executable.
  explicit TDataModule_Library(ui::TComponent* AOwner);
  ~TDataModule_Library() override;
  std::string ClassName() const override { return "TDataModule_Library"; }

  // The connection ("Data_Base"); its parameters are the host's after DBSync.
  db::TDatabase Database1;
  TsiLangDispatcher siLangDispatcher_Main;
  TcxLocalizer cxLocalizer;

  // Creation handler: loads "traducaodevexpress.ini" from the host executable's folder when present.
  void DataModuleCreate(ui::TComponent* Sender);
  // Loads the localizer from "traducaodevexpress.ini" in the given folder; a missing file is no error.
  void CarregaTraducaoGrid(const std::string& folder);
  // Connect handler: enables the application role, sets the session's language parameters and
  // the company of "DEFAULT COMPANY" (1 when missing or not a number) on the connection that connected.
  void Database1AfterConnect(db::TDatabase& Sender);
  // Selects another company for the session.
  void SetEmpresa(double empresa);

  // Where a connection of the module's own opens (driver and "SERVER NAME"): the database of the
  // host's session after DBSync, else the connection's own parameters.
  std::string DriverProprio;
  std::string BancoProprio;
  // A new connection of the module's own to the same database, as the session's user, set up by the
  // connect handler (role, language parameters, company); the caller owns it. A lock timeout
  // above 0 bounds how long it waits for another session's write lock.
  std::unique_ptr<db::TDatabase> NovaConexao(int lockTimeoutMs = 0);

 private:
  void DesignTimeParams();
};

// The module's data module (null before start-up and after LibExit).
extern TDataModule_Library* DataModule_Library;
