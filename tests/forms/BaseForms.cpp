#include "BaseForms.h"

#include "platform/db/Catalog.h"
#include "platform/db/Driver.h"
#include "platform/ui/DBGrids.h"

BaseTelas::BaseTelas() : fx_("Data_Base") {
  auto cat = db::CatalogFor(fx_.Key());
  auto direito = [this](int BaseTelas::*campo) {
    return [this, campo](db::CallContext&) { return rtl::Variant(this->*campo); };
  };
  cat->Register(db::Routine{"KORDA.PKG_KORDA.GET_NO_INSERT", {}, true, false, direito(&BaseTelas::noInsert)});
  cat->Register(db::Routine{"KORDA.PKG_KORDA.GET_NO_UPDATE", {}, true, false, direito(&BaseTelas::noUpdate)});
  cat->Register(db::Routine{"KORDA.PKG_KORDA.GET_NO_DELETE", {}, true, false, direito(&BaseTelas::noDelete)});
  // The database's reading of a raw message: the registered text of its ORA code, else the message.
  cat->Register(db::Routine{"KORDA.PKG_ERRO.MENSAGEM_ERRO", {{"P_MENSAGEM", db::ParamDir::In}}, true, false,
                            [](db::CallContext& x) {
                              std::string msg = rtl::VarToStr(x.Arg(0));
                              auto p = msg.find("ORA-");
                              if (p != std::string::npos) {
                                auto rows = x.sql.Select(
                                    "SELECT MENSAGEM FROM KORDA.MENSAGEM_ERRO WHERE CODIGO_ERRO = :1",
                                    {rtl::Variant(msg.substr(p, 9))});
                                if (!rows.empty()) return rows[0][0];
                              }
                              return rtl::Variant(msg);
                            }});
  ui::RegisterGridScripting();
  driver_ = std::make_shared<ui::ScriptedUiDriver>();
  anterior_ = ui::Application()->SetDriver(driver_);
}

BaseTelas::~BaseTelas() {
  ui::Application()->SetDriver(anterior_);
  ui::Application()->FreeReleased();
}

ui::ScriptedUiDriver& BaseTelas::Usuario(const std::string& script) {
  driver_ = ui::ScriptedUiDriver::FromText(script);
  ui::Application()->SetDriver(driver_);
  return *driver_;
}
