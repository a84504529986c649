#pragma once
// The fixture of the invoice screen tests: a private ERP database under "Data_Base" with the demo
// seed and its invoices, the session's rights routines, a scripted user and a private folder.
#include <map>
#include <memory>
#include <string>

#include "erpdb/Fixture.h"
#include "invoices/U_NotasFiscais.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/ui/ScriptedUiDriver.h"

class TelasNotas {
 public:
  TelasNotas();
  ~TelasNotas();
  erpdb::Fixture& Db() { return fx_; }
  // Plays a user script for the rest of the test.
  ui::ScriptedUiDriver& Usuario(const std::string& script);
  ui::ScriptedUiDriver& Driver() { return *driver_; }
  // A folder of this test, removed at the end.
  const std::string& Pasta() const { return pasta_; }

 private:
  erpdb::Fixture fx_;
  std::shared_ptr<ui::ScriptedUiDriver> driver_;
  std::shared_ptr<ui::UiDriver> anterior_;
  std::string pasta_;
};

// The entries of a ZIP archive by name (none when it cannot be read).
std::map<std::string, std::string> LeZip(const std::string& caminho);

// The list on November 2026 with every state ticked, its grid on one invoice; the session's company
// or the one chosen in the company box by its text.
struct EditorNota {
  U_NotasFiscais::TF_NotasFiscais* f;
  explicit EditorNota(int numero, const std::string& empresa = "");
  ~EditorNota();
  U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* d() { return f->F_NotasFiscaisDetalhe; }
};
