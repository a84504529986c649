#pragma once
// What the components share for their configuration store and working folders: paths with a final
// "/", folders created on demand, numbers and switches read leniently from the store, the error-log
// folder rule, files named relative to the host folder, and secrets kept protected in the store.
//
// A protected value is the utility server's Encrypt behind the marker kPrefixoProtegido; a value
// without the marker is a plain one written before protection existed and reads back as it is.
#include <string>
#include <vector>

#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "platform/rtl/IniFile.h"

namespace vizConfigStore {

inline constexpr const char* kPrefixoProtegido = "{enc}";

// How a family turns a configured path into an absolute one (its ExpandPath or ExpandPathFull).
using TExpandir = std::string (*)(const std::string&);

// The path (drive letters mapped) with a trailing "/", without looking at the disk.
std::string ComBarra(const std::string& aPath);
// Creates the folder and its parents; false for an empty name or when it cannot.
bool CriarPasta(const std::string& aPasta);
// The whole number of the text (blanks trimmed), or aPadrao when it is not one.
int Inteiro(const std::string& aTexto, int aPadrao);
// A switch of the store: "0" and "False" (any case) are off, any other text on, a missing key aPadrao.
bool LerLogico(rtl::TMemIniFile& aIni, const std::string& aSecao, const std::string& aChave, bool aPadrao);
// "1" or "0".
inline std::string TextoLogico(bool aValor) { return aValor ? "1" : "0"; }

// The error-log folder in use: the configured one when it exists, else host + "LogErro/" (created).
std::string PastaLogErro(const std::string& aConfigurada, TExpandir aExpandir);
// The folder to keep for a configured value: created; when it cannot be, host + "LogErro/".
std::string DefinirPastaLogErro(const std::string& aValor, TExpandir aExpandir);
// A file named in the store: an absolute name as it is, a relative one under the host folder;
// empty stays empty.
std::string ArquivoNoHost(const std::string& aNome, TExpandir aExpandirFull);
// The folder of a configured value (aPadrao when empty), cut before its manual-version subfolder and
// ending with "/"; the caller appends the version subfolder it uses.
std::string PastaSemVersao(const std::string& aValor, const std::string& aPadrao, TExpandir aExpandir,
                           void (*aRemoverVersao)(std::string&));

// The text to store for a secret (empty stays empty).
std::string ProtegerSegredo(vizGov::TvizGovUtils& aUtils, const std::string& aValor);
// The secret behind a stored text; a plain older value comes back unchanged.
std::string DesprotegerSegredo(vizGov::TvizGovUtils& aUtils, const std::string& aValor);
// The secret stored under the key (empty when absent).
std::string LerSegredo(vizGov::TvizGovUtils& aUtils, rtl::TMemIniFile& aIni, const std::string& aSecao,
                       const std::string& aChave);

// Writes the "MAIL" section of a component's store: the SMTP settings with the password already
// protected by the caller (aSenhaProtegida); the server under aChaveServidor ("Servidor" or the
// older "ServidorSmtp"); the keys in aOrdem (the server named "Servidor"), the usual order when null.
void GravarEmail(rtl::TMemIniFile& aIni, const vizSettings::TvizEmailSettingsBase& aEmail,
                 const std::string& aSenhaProtegida, const std::string& aChaveServidor = "Servidor",
                 const std::vector<std::string>* aOrdem = nullptr);

}  // namespace vizConfigStore
