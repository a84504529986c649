#pragma once
// The fixture of the screen tests: a private ERP database under "Data_Base" with the session
// package's rights and translation routines, and a scripted user.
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
  // The rights the session package answers (1 = denied).
  int noInsert = 0, noUpdate = 0, noDelete = 0;
  // Plays a user script for the rest of the test (replaces the previous one).
  ui::ScriptedUiDriver& Usuario(const std::string& script);
  ui::ScriptedUiDriver& Driver() { return *driver_; }

 private:
  erpdb::Fixture fx_;
  std::shared_ptr<ui::ScriptedUiDriver> driver_;
  std::shared_ptr<ui::UiDriver> anterior_;
};
