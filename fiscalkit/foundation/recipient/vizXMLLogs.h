#pragma once
// Readers of the send and answer logs that the fiscal-document components keep: the signed
// document of a key in a send log, the protocol of a key in a receipt or key-query answer, the keys
// of a send log and the keys a receipt answered with a given status. A log reference is a full
// path, a bare file name in the log folder, or the log's XML itself.
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "platform/rtl/StringList.h"

namespace vizXMLLogs {

// The send-log file named by "env-lot" in the index file aArquivoIndice (a name=value list);
// empty when the index file or the value is missing.
std::string LerEnvLot(const std::string& aArquivoIndice);
// The text split into lines and written back, each line ending in CR LF (the last one too), as
// UTF-8 without byte-order mark; raises rtl::EFCreateError when the file cannot be written.
void GravarLinhasUtf8SemBOM(const std::string& aTexto, const std::string& aArquivo);

// NF-e log reader (class operations).
class TvizNFeXMLLogs {
 public:
  // The log's XML from a full path (missing: EvizNFeLogNotFoundException), a file of the log
  // folder, or the text itself; a byte-order mark is dropped.
  static std::string LoadLog(const std::string& aLog, const std::string& aLogDir);
  // The signed NFe element of the key in the send log; empty when absent.
  static std::string AchaNFeAssinadaLogEnvio(const std::string& aIdNFe, const std::string& aLogEnvLote,
                                             const std::string& aLogDir, const std::string& aPathLog);
  // The infProt of the key in the receipt answer; empty when absent.
  static std::string AchaInfProtLogConsRec(const std::string& aIdNFe, const std::string& aLogConsRecibo,
                                           const std::string& aLogDir, const std::string& aPathLog);
  // The infProt of the key in the key-query answer, else a retEnviNFe of status 110, 301 or 302.
  static std::string AchaInfProtLogConsNF(const std::string& aIdNFe, const std::string& aLogConsNF,
                                          const std::string& aLogDir);
  // Appends the keys whose protocol in the receipt answer has status cStat.
  static void ListaChavesLogRecibo(const std::string& aLogConsRecibo, int cStat, rtl::TStringList* aListOut,
                                   const std::string& aLogDir, const std::string& aPathLog);
  // The keys of each status in turn (those of the first, then those of the next...), the answer read once.
  static void ListaChavesLogRecibo(const std::string& aLogConsRecibo, std::initializer_list<int> cStats,
                                   rtl::TStringList* aListOut, const std::string& aLogDir, const std::string& aPathLog);
  // Appends the 44-digit key of every infNFe of the send log.
  static void ListaChavesLogEnv(const std::string& aLogEnv, rtl::TStringList* aListOut, const std::string& aLogDir,
                                const std::string& aPathLog);
};

// NFC-e log reader (class operations); errors carry aPathLogErro.
class TvizNFCeXMLLogs {
 public:
  // As the NF-e reader; a missing full path raises EvizNFCeLogNotFoundException.
  static std::string LoadLog(const std::string& aLog, const std::string& aLogDir, const std::string& aPathLogErro);
  // The signed NFe element of the key in the send log; empty when absent.
  static std::string AchaNFCeAssinadaLogEnvio(const std::string& aIdNFCe, const std::string& aLogEnvLote,
                                              const std::string& aLogDir, const std::string& aPathLogErro);
  // The infProt of the key in the receipt answer; empty when absent.
  static std::string AchaInfProtLogConsRec(const std::string& aIdNFCe, const std::string& aLogConsRecibo,
                                           const std::string& aLogDir, const std::string& aPathLogErro);
  // The infProt of the key in the key-query answer; empty when absent.
  static std::string AchaInfProtLogConsNF(const std::string& aIdNFCe, const std::string& aLogConsNF,
                                          const std::string& aLogDir, const std::string& aPathLogErro);
  // Appends the keys whose protocol in the receipt answer has status cStat.
  static void ListaChavesLogRecibo(const std::string& aLogConsRecibo, int cStat, rtl::TStringList* aListOut,
                                   const std::string& aLogDir, const std::string& aPathLogErro);
  static void ListaChavesLogRecibo(const std::string& aLogConsRecibo, std::initializer_list<int> cStats,
                                   rtl::TStringList* aListOut, const std::string& aLogDir,
                                   const std::string& aPathLogErro);
  // Appends the 44-digit key of every infNFe of the send log.
  static void ListaChavesLogEnv(const std::string& aLogEnv, rtl::TStringList* aListOut, const std::string& aLogDir,
                                const std::string& aPathLogErro);
};

// The signed documents of one send log by key, for the keys of one receipt looked up in turn: the
// log is walked once, and each key then found without copying, comparing or walking it again.
// aLog is the log's text, as LoadLog answers it; each lookup answers and raises as
// AchaNFeAssinadaLogEnvio (AchaNFCeAssinadaLogEnvio for an NFC-e) does given that text and no log
// folder. It holds what the text held when it was built: keep it no
// longer than the one receipt it serves.
class TNotasAssinadasDoLog {
 public:
  TNotasAssinadasDoLog(bool aNFCe, const std::string& aLog, std::string aPathLog);
  // The signed NFe element of the key; empty when absent.
  std::string Acha(const std::string& aId) const;

 private:
  bool fNFCe;
  std::string fPathLog;
  bool fVazio = false, fValido = false;
  // Every document's infNFe Id and markup, in the log's order.
  std::vector<std::pair<std::string, std::string>> fNotas;
  // The first document of each plain-ASCII Id, by the Id in capitals; the others are compared one
  // by one as the log's order has them.
  std::unordered_map<std::string, std::size_t> fPorId;
  std::vector<std::size_t> fOutras;
};

// CT-e log reader; errors carry DiretorioLogErro.
class TvizCTeXMLLogs {
 public:
  explicit TvizCTeXMLLogs(const std::string& aDiretirioLogErro) : fDiretorioLogErro(aDiretirioLogErro) {}
  // The error-log folder of the exceptions raised.
  const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
  void SetDiretorioLogErro(const std::string& aValue) { fDiretorioLogErro = aValue; }
  // As the NF-e reader, without byte-order-mark removal; a missing full path raises
  // EvizCTeLoadLogCancelamento.
  std::string LoadLog(const std::string& aLog, const std::string& aLogDir);
  // The signed CT-e of the key in the send log (file or text); from manual 4.00 on the whole log.
  std::string AchaCTeAssinadaLogEnvio(const std::string& aIdCTe, const std::string& aLogEnvLote,
                                      vizCTeUtils::TVersaoManualCTe aVersaoManual);
  // The protCTe of the key in the key-query answer (file or text); empty when absent.
  std::string AchaInfProtLogConsCT(const std::string& aIdCTe, const std::string& aLogConsCT);
  // The protCTe of the key in the receipt answer (file or text), without the layout's default
  // namespace declaration; empty when absent.
  std::string AchaInfProtLogConsRec(const std::string& aChCTe, const std::string& aLogConsRecibo);
  // Appends the keys whose protocol in the receipt log file has status cStat.
  void ListaChavesLogRecibo(const std::string& aLogConsRecibo, int cStat, rtl::TStringList* aListOut);
  // Appends the markup of every infCte of the send log file.
  void ListaChavesLogEnv(const std::string& aLogEnv, rtl::TStringList* aListOut);

 private:
  std::string LerArquivoObrigatorio(const std::string& aLog);
  std::string fDiretorioLogErro;
  vizGov::TvizGovUtils fUtils;
};

// True when the send log of the key's index file holds a simplified CT-e.
bool possuiLogEnvioSimplificado(const std::string& aChave, const std::string& aDiretorioLog,
                                const std::string& aDiretorioXmlTomadorServico,
                                vizCTeUtils::TVersaoManualCTe aVersaoManual);

}  // namespace vizXMLLogs
