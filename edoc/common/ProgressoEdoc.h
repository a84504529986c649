#pragma once
// What both e-document manager screens share around their operations: the progress log, the check
// of an error answer from the document server or a fiscal component, the database server's date
// and the user's temporary folder.
#include <string>

#include "platform/rtl/Types.h"
#include "platform/ui/Graphics.h"

namespace ui {
class TRichEdit;
}

namespace Edoc {

// The progress log at the bottom of a manager screen: black lines are steps, green successes,
// red failures.
class TLogProgresso {
 public:
  explicit TLogProgresso(ui::TRichEdit& rich) : rich_(rich) {}
  // Appends one line in that colour (bold unless black) and lets the screen repaint. For a company
  // whose configured country code is 5860 a red line is also shown in a warning dialog.
  void exibirLog(const std::string& texto, ui::TColor cor);
  // The log control.
  ui::TRichEdit& Rich() { return rich_; }

 private:
  ui::TRichEdit& rich_;
};

// The first line of the warning dialog that repeats a failure of the log.
inline constexpr const char* kAvisoErroLog =
    "Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.";

// Raises rtl::Exception "Class message" when the answer holds "EXCEPTION" (any case), the answer
// being "...EXCEPTION<d>Class<d>message" for the document server's field delimiter d.
void validaException(const std::string& retorno, const std::string& delimitador);
// True when the answer holds "EXCEPTION" (any case); never raises.
bool validaExceptionSemRetornarExcecao(const std::string& retorno);

// The database server's current date and time on the session's connection; any failure raises
// "Erro ao buscar a Data Servidor".
rtl::TDateTime fDataServidor();
// The same date and time; failures reach the caller as they are.
rtl::TDateTime ServerDate();
// The user's temporary folder, ending with a path separator (empty when there is none): a folder of
// the user's own, readable by him alone, inside the system's temporary folder.
std::string GetNomeDiretorioTemp();

}  // namespace Edoc
