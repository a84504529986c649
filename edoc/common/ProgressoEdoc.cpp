#include "edoc/common/ProgressoEdoc.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace Edoc {

namespace {

// Companies configured with this country code also see each line of the log in a dialog.
constexpr int kPaisAvisaErros = 5860;

bool PaisAvisaErros() {
  rtl::Variant pais = U_KORDA::ValorConfiguracao("CODIGO_PAIS_EMPRESA");
  return !pais.IsNull() && rtl::VarToStr(pais) == std::to_string(kPaisAvisaErros);
}

rtl::TDateTime DataDoServidor() {
  db::TQuery q("Data_Base");
  q.SQL.Add("SELECT SYSDATE \"Data\" FROM DUAL");
  q.Open();
  return q.FieldByName("Data")->AsDateTime();
}

}  // namespace

void TLogProgresso::exibirLog(const std::string& texto, ui::TColor cor) {
  rich_.SelAttributes.Color = cor;
  rich_.SelAttributes.Bold = cor != ui::clBlack;
  rich_.AddLine(texto);
  if (rich_.CanFocus()) rich_.SetFocus();
  // Every line with a text is repeated in the dialog, whatever its colour.
  if (!texto.empty() && PaisAvisaErros())
    ui::MessageDlg(std::string(kAvisoErroLog) + "\r" + texto, ui::TMsgDlgType::mtWarning, ui::mbOK);
  ui::Application()->ProcessMessages();
}

void validaException(const std::string& retorno, const std::string& delimitador) {
  if (!validaExceptionSemRetornarExcecao(retorno)) return;
  // A missing delimiter deletes nothing and leaves an empty class name, as the answers expect.
  auto corta = [&](std::string& s) {
    std::size_t p = delimitador.empty() ? std::string::npos : s.find(delimitador);
    if (p == std::string::npos) return std::string();
    std::string antes = s.substr(0, p);
    s.erase(0, p + delimitador.size());
    return antes;
  };
  std::string resto = retorno;
  corta(resto);
  std::string classe = corta(resto);
  throw rtl::Exception(classe + " " + resto);
}

bool validaExceptionSemRetornarExcecao(const std::string& retorno) {
  return rtl::UpperCase(retorno).find("EXCEPTION") != std::string::npos;
}

rtl::TDateTime fDataServidor() {
  try {
    return DataDoServidor();
  } catch (const std::exception&) {
    throw rtl::Exception("Erro ao buscar a Data Servidor");
  }
}

rtl::TDateTime ServerDate() { return DataDoServidor(); }

std::string GetNomeDiretorioTemp() {
  // The system's temporary folder is shared by every user of the machine; the module's files there
  // (prints of invoices, exports, the printer settings) have fixed names, so each user gets a folder
  // of his own in it, which only he can read, as the desktop's per-user temporary folder was.
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec || base.empty()) return {};
  const std::string p = (base / ("korda-" + std::to_string(::geteuid()))).string();
  if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  // Someone else's folder, or a link put in its place, is never used.
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
  if ((st.st_mode & 077) != 0 && ::chmod(p.c_str(), 0700) != 0) return {};
  return p + "/";
}

}  // namespace Edoc
