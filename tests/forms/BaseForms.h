#pragma once
// The fixture of the screen tests: a private ERP database under "Data_Base" (user DEMO, screen
// "TESTE" as the session's rights context) and a scripted user.
#include <memory>
#include <string>

#include "erpdb/Fixture.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

class BaseTelas {
 public:
  BaseTelas();
  ~BaseTelas();
  erpdb::Fixture& Db() { return fx_; }
  // Sets the user's rights on the session's screen as the database stores them (true = denied).
  void Nega(bool insert, bool update, bool delete_);
  // Plays a user script for the rest of the test (replaces the previous one).
  ui::ScriptedUiDriver& Usuario(const std::string& script);
  ui::ScriptedUiDriver& Driver() { return *driver_; }

 private:
  erpdb::Fixture fx_;
  std::shared_ptr<ui::ScriptedUiDriver> driver_;
  std::shared_ptr<ui::UiDriver> anterior_;
};
