#pragma once
// The certificate and log operations the NF-e, NFC-e, CT-e and MDF-e components publish alike, over
// the kit's server: each family hands in how it raises a missing list and a failure of the store
// (the family's classes, created with its error-log folder), so the operations are written once.
// An exception of the kit's own tree raised inside an operation already names its class and passes
// unchanged; any other failure is raised again by the family's handler with its message.
#include <functional>
#include <span>
#include <string>

#include "fiscalkit/foundation/vizGovX.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/DateUtils.h"

namespace vizCertificadosKit {

// Raises the family's exception with the message (never returns).
using TFalha = std::function<void(const std::string& aMensagem)>;
// The component's server, set up; a getter runs inside the store's failure (a family whose setting
// up of the server counts as a failure of the store hands one in).
using TObterGov = std::function<vizGov::TvizGovX&()>;

// The handler that raises E with the message, created with the error-log folder aLog.
template <class E>
TFalha Levanta(std::string aLog) {
  return [aLog = std::move(aLog)](const std::string& aMensagem) { throw E(aMensagem, aLog); };
}
// The handler that raises E formatted from aFormato with the text (E::CreateFmt).
template <class E>
TFalha LevantaFormatado(std::string aFormato, std::string aLog) {
  return [aFormato = std::move(aFormato), aLog = std::move(aLog)](const std::string& aTexto) {
    throw E::CreateFmt(aFormato, {aTexto}, aLog);
  };
}

// The store's certificates into aLista ("serial - subject", one a line); a nil list raises
// aListaNula "A lista do certificado não foi instanciada. ".
void Listar(const TObterGov& aGov, rtl::TStringList* aLista, const TFalha& aListaNula, const TFalha& aFalha);
void Listar(vizGov::TvizGovX& aGov, rtl::TStringList* aLista, const TFalha& aListaNula, const TFalha& aFalha);
// Removes the store's certificate of that serial; true when removed.
bool Remover(const TObterGov& aGov, const std::string& aNome, const TFalha& aFalha);
bool Remover(vizGov::TvizGovX& aGov, const std::string& aNome, const TFalha& aFalha);
// When the configured certificate expires.
rtl::TDateTime Vencimento(const TObterGov& aGov, const TFalha& aFalha);
rtl::TDateTime Vencimento(vizGov::TvizGovX& aGov, const TFalha& aFalha);
// When the configured certificate's validity begins.
rtl::TDateTime ValidadeInicial(const TObterGov& aGov, const TFalha& aFalha);
// The common name of the certificate in the PKCS#12 file.
std::string NomeViaCaminho(const TObterGov& aGov, const std::string& aCaminho, const std::string& aSenha,
                           const TFalha& aFalha);
std::string NomeViaCaminho(vizGov::TvizGovX& aGov, const std::string& aCaminho, const std::string& aSenha,
                           const TFalha& aFalha);
// The full names (folder + name) of the log folder's entries whose names match the filter's mask
// (aMascaras[aFiltro]; a filter outside the table takes its first mask, "*.xml"), in the order the
// folder lists them. The filter aFiltroProprio takes aTexto itself as the mask; any other, a
// non-blank aTexto narrows its mask to "*" + aTexto + mask. A nil list raises aListaNula
// "Parâmetro aList não foi instanciado (nil)." before the folder is touched; a blank folder, or one
// that cannot be created with its parents, raises aPastaInvalida with the folder (for
// kPastaLogInvalida).
inline constexpr const char* kPastaLogInvalida = "Diretório de log não pode ser criado ou está vazio: %s";
void ListarLogs(rtl::TStringList* aLista, const std::string& aPasta, std::span<const char* const> aMascaras,
                int aFiltro, int aFiltroProprio, const std::string& aTexto, const TFalha& aListaNula,
                const TFalha& aPastaInvalida);
// The text of a log of the log folder: a bare name is looked for there, a path must lie inside it
// (anything else, or a file that is not there, raises aFalha naming it).
std::string LerLog(const std::string& aDiretorioLog, const std::string& aArquivo, const TFalha& aFalha);

}  // namespace vizCertificadosKit
