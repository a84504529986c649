/*
 * Swaps a scripted driver into the application for the life of the fixture and keeps the replaced
 * one so the destructor can put it back; rights are rows in the private database.
 */
#include "BaseForms.h"

#include "platform/ui/DBGrids.h"

BaseTelas::BaseTelas() : fx_("Data_Base") {
  ui::RegisterGridScripting();
  driver_ = std::make_shared<ui::ScriptedUiDriver>();
  anterior_ = ui::Application()->SetDriver(driver_);
}

BaseTelas::~BaseTelas() {
  ui::Application()->SetDriver(anterior_);
  ui::Application()->FreeReleased();
}

void BaseTelas::Nega(bool insert, bool update, bool delete_) {
  // Old rows go first, so a second call replaces the rights.
  fx_.Exec({"DELETE FROM KORDA.PERMISSAO_USUARIO WHERE USERNAME = 'DEMO' AND FORM = 'TESTE'"});
  const std::pair<const char*, bool> acoes[] = {{"insert", insert}, {"update", update}, {"delete", delete_}};
  // PERMITE reverses the argument: Nega(false, true, false) stores 1, 0, 1.
  for (const auto& [acao, negado] : acoes)
    fx_.Exec(
        {std::string("INSERT INTO KORDA.PERMISSAO_USUARIO (USERNAME, FORM, ACAO, PERMITE) VALUES ('DEMO', 'TESTE', '") +
         acao + "', " + (negado ? "0" : "1") + ")"});
}

ui::ScriptedUiDriver& BaseTelas::Usuario(const std::string& script) {
  driver_ = ui::ScriptedUiDriver::FromText(script);
  ui::Application()->SetDriver(driver_);
  return *driver_;
}
