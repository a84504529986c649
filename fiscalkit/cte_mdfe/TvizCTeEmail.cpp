// The e-mails of the CT-e component to the service taker.
#include "fiscalkit/cte_mdfe/TvizCTe.h"

#include <vector>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

bool TvizCTe::EnviarConhecimentoTomadorAnexos(const std::string& aCaminhoXML, const std::string& aCaminhoPDF,
                                              const std::string& aAnexos) {
  const std::string log = DiretorioLogErro();
  if (aCaminhoXML.empty() && aCaminhoPDF.empty())
    throw EvizCTeCheckParams("É necessário informar pelo menos um arquivo para Anexar no Email", log);
  if (!aCaminhoPDF.empty() && !vizPaths::FileExists(aCaminhoPDF))
    throw EvizCTeFileNotFoundException::CreateFmt("Arquivo: [%s] PDF do DACTE não foi encontrado", {aCaminhoPDF},
                                                  log);
  if (!aCaminhoXML.empty() && !vizPaths::FileExists(aCaminhoXML))
    throw EvizCTeFileNotFoundException::CreateFmt("Arquivo: [%s] XML do CTe não foi encontrado", {aCaminhoXML}, log);
  std::vector<std::string> anexos;
  if (!aCaminhoPDF.empty()) anexos.push_back(aCaminhoPDF);
  if (!aCaminhoXML.empty()) anexos.push_back(aCaminhoXML);
  if (!aAnexos.empty())
    for (const std::string& item : GetGov().ParseString(aAnexos, ",")) {
      if (!vizPaths::FileExists(item))
        throw EvizCTeCheckParams::CreateFmt("Arquivo %s não encontrado para anexar ao email.", {item}, log);
      anexos.push_back(item);
    }
  std::string lista;
  for (const std::string& a : anexos) lista += (lista.empty() ? "" : "\r\n") + a;
  try {
    GetGov().SendEmail(EmailSettings().EmailDestinatario, lista);
  } catch (const std::exception&) {
    // The caller is told by the result that nothing was sent.
    return false;
  }
  return true;
}

}  // namespace vizCTe
