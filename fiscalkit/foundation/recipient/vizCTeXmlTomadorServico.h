#pragma once
// CT-e recipient files: the service-taker file (cteProc: the signed CT-e joined with its protocol)
// and the cancellation file (the cancellation request joined with its answer).
#include <functional>
#include <string>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizXMLLogs.h"

namespace vizCTeXmlTomadorServico {

// Called with the file name and the text after a service-taker file is written.
using TOnGenerateXMLTomadorServico = std::function<void(const std::string& aFileName, const std::string& aXML)>;

// Builds the cteProc files from the send log and the receipt or key-query answer.
class TvizCTeXmlTomadorServico {
 public:
  explicit TvizCTeXmlTomadorServico(const std::string& aDiretorioLogErro)
      : DiretorioLogErro(aDiretorioLogErro), fXmlLog(aDiretorioLogErro) {}
  std::string LogEnvio, LogConsRec, LogConsChave, SalvarComo, DiretorioXmlTomadorServico, DiretorioLog, ChaveCTe,
      Template, DiretorioLogErro;
  vizCTeUtils::TVersaoManualCTe VersaoManual = vizCTeUtils::vm400;
  // Called after a file is written.
  TOnGenerateXMLTomadorServico OnGenerateXMLTomadorServico;

  // Builds (and writes) the file of ChaveCTe; answers the cteProc or the digest error text
  // (then written to "Erro-<key>").
  std::string GerarXmlTomadorServico();
  // Builds the files of a receipt number (15 characters) or of an access key (44 characters)
  // through their index files; answers empty.
  std::string GerarXmlTomadorServico(const std::string& aNumDoc);

 private:
  // Raises, naming it, unless the key is 44 digits (it names the files written).
  void ChecarChave(const std::string& aChave) const;
  vizXMLLogs::TvizCTeXMLLogs fXmlLog;
};

// Builds the cancellation file of a CT-e (older request or event) from the two log texts.
class TvizCTeXmlCancelamentoDestinatario {
 public:
  TvizCTeXmlCancelamentoDestinatario(const std::string& aDiretorioLogErro, vizCTeUtils::TVersaoManualCTe aVersaoManual)
      : DiretorioLogErro(aDiretorioLogErro), fVersaoManual(aVersaoManual) {}
  // The 44-digit key of the cancelled CT-e.
  std::string IdCTe, Template, DiretorioLogErro;
  // The request log text; raises EvizCTeNotaCanceladaDestinatario when it holds no cancellation.
  void SetLogPedCanc(const std::string& aValue);
  const std::string& LogPedCanc() const { return fLogPedCanc; }
  // The answer log text; raises EvizCTeNotaCanceladaDestinatario when it holds no answer.
  void SetLogRetCanc(const std::string& aValue);
  const std::string& LogRetCanc() const { return fLogRetCanc; }
  vizCTeUtils::TVersaoManualCTe VersaoManual() const { return fVersaoManual; }
  // The template filled with the request and the answer; raises on any check that fails.
  std::string GerarXmlCancelamentoDestinatario();

 private:
  bool ConfereId(std::string aId);
  std::string fLogPedCanc, fLogRetCanc;
  vizCTeUtils::TVersaoManualCTe fVersaoManual;
};

}  // namespace vizCTeXmlTomadorServico
