#pragma once
// The exception trees of the fiscal-document families (NF-e, NFC-e, CT-e, MDF-e) and the XSD model.
//
// Each family lives in its own namespace (vizNFe, vizNFCe, vizCTe, vizMDFe) because several class
// names repeat between families. Constructing an exception of a logging branch appends one line
//   "[dd/mm/yyyy hh:nn:ss:zzz] <thread id> - <class name> : <message>"
// to the family's log file. Raise them as
//   throw vizNFe::EvizNFeConfigException("texto", aPathLog);
//   throw vizNFe::EvizNFeConfigException::CreateFmt("arquivo %s", {nome}, aPathLog);
// A failure while writing the log line never replaces the exception being raised.
#include <initializer_list>
#include <string>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

// Which class an exception is and which log file it writes (empty = none).
struct vizExceptionMeta {
  const char* ClassName;
  const char* LogName;
  bool Formatted = false;  // built by CreateFmt (the MDF-e log line differs)
};

// Common base of every fiscal-kit exception: answers its class name and log file name.
class vizFiscalException : public rtl::Exception {
 public:
  const char* ClassName() const override { return meta_.ClassName; }
  // The name of the log file this class writes to; empty when it writes none.
  std::string NomeLog() const { return meta_.LogName; }

 protected:
  vizFiscalException(const vizExceptionMeta& meta, const std::string& msg) : rtl::Exception(msg), meta_(meta) {}

 private:
  vizExceptionMeta meta_;
};

namespace vizExceptionLog {

// The log line "[%s] %d - %s : %s" (time, thread, class, message); the MDF-e family passes
// mdfeCreate = true for its Create pattern, which has two blanks after the dash.
std::string BuildLine(const std::string& className, const std::string& message, bool mdfe = false,
                      bool mdfeCreate = false);

// The identifier of the calling thread, as the log lines show it.
long CurrentThreadId();

}  // namespace vizExceptionLog

// Declares a logging exception whose constructors take the message and the log folder.
#define VIZ_FOLDER_EXCEPTION(Name, Base, Log)                                                 \
  class Name : public Base {                                                                  \
   public:                                                                                    \
    static constexpr const char* kLogName = Log;                                              \
    explicit Name(const std::string& Msg, const std::string& aPathLog = "")                   \
        : Base(vizExceptionMeta{#Name, kLogName, false}, Msg, aPathLog) {}                    \
    static Name CreateFmt(const std::string& Msg, std::initializer_list<rtl::FormatArg> Args, \
                          const std::string& aPathLog = "") {                                 \
      return Name(vizExceptionMeta{#Name, kLogName, true}, rtl::Format(Msg, Args), aPathLog); \
    }                                                                                         \
                                                                                              \
   protected:                                                                                 \
    Name(const vizExceptionMeta& meta, const std::string& Msg, const std::string& aPathLog)   \
        : Base(meta, Msg, aPathLog) {}                                                        \
  }

// Declares an exception whose constructors take the message only (MDF-e, XSD model, bases).
#define VIZ_PLAIN_EXCEPTION(Name, Base, Log)                                                       \
  class Name : public Base {                                                                       \
   public:                                                                                         \
    static constexpr const char* kLogName = Log;                                                   \
    explicit Name(const std::string& Msg) : Base(vizExceptionMeta{#Name, kLogName, false}, Msg) {} \
    static Name CreateFmt(const std::string& Msg, std::initializer_list<rtl::FormatArg> Args) {    \
      return Name(vizExceptionMeta{#Name, kLogName, true}, rtl::Format(Msg, Args));                \
    }                                                                                              \
                                                                                                   \
   protected:                                                                                      \
    Name(const vizExceptionMeta& meta, const std::string& Msg) : Base(meta, Msg) {}                \
  }

// The families whose log folder is given per exception (NF-e, NFC-e): a class with a log file
// name appends its line to that folder's file when raised; a failed write never hides the error.
class vizFolderLogException : public vizFiscalException {
 protected:
  vizFolderLogException(const vizExceptionMeta& meta, const std::string& Msg, const std::string& aPathLog);
};

// ---------------------------------------------------------------------------------------------
// NF-e: the log folder is given per exception; the lines go through the kit's utility server.
namespace vizNFe {

// Root of the NF-e tree; writes no log itself. Raised with the message and the log folder
// (empty: the host's folder), or through CreateFmt.
VIZ_FOLDER_EXCEPTION(EvizException, vizFolderLogException, "");

VIZ_FOLDER_EXCEPTION(EvizNFeException, EvizException, "nfe_exception.log");
VIZ_FOLDER_EXCEPTION(EvizNFeEventosException, EvizException, "nfeeventos_exception.log");
#define VIZ_NFE(Name, Base) VIZ_FOLDER_EXCEPTION(Name, Base, Base::kLogName)
VIZ_NFE(EvizNFeConfigException, EvizNFeException);
VIZ_NFE(EvizNFeReportNotFoundException, EvizNFeException);
VIZ_NFE(EvizNFeLogException, EvizNFeException);
VIZ_NFE(EvizNFeLogNotFoundException, EvizNFeException);
VIZ_NFE(EvizNFeAddressException, EvizNFeException);
VIZ_NFE(EvizNFeMaxSizeException, EvizNFeException);
VIZ_NFE(EvizNFeEnviarNotaDestinatarioException, EvizNFeException);
VIZ_NFE(EvizNFeCheckParams, EvizNFeException);
VIZ_NFE(EvizNFeXmlDestinatario, EvizNFeException);
VIZ_NFE(EvizNFeNotaCanceladaDestinatario, EvizNFeException);
VIZ_NFE(EvizNFeEnviarNotaCanceladaDestinatario, EvizNFeException);
VIZ_NFE(EvizNFeEnviarManifestacaoDestinatario, EvizNFeException);
VIZ_NFE(EvizNFeVersaoManualException, EvizNFeException);
VIZ_NFE(EvizNFeVersaoEsquemaException, EvizNFeException);
VIZ_NFE(EvizNFEConvertDateException, EvizNFeException);
VIZ_NFE(EvizNFEConvertHoraException, EvizNFeException);
VIZ_NFE(EvizNFeCheckTXT, EvizNFeException);
VIZ_NFE(EvizChaveNFeException, EvizNFeException);
VIZ_NFE(EvizNFeIDInutilizacao, EvizNFeException);
VIZ_NFE(EvizNFeRuleException, EvizNFeException);
VIZ_NFE(EvizNFeModoOperacaoException, EvizNFeException);
VIZ_NFE(EvizNFeDirNotFoundException, EvizNFeException);
VIZ_NFE(EvizNFeDataSetException, EvizNFeException);
VIZ_NFE(EvizNFeGerarIdCCeException, EvizNFeException);
VIZ_NFE(EvizNFeExportarPreverDanfeException, EvizNFeException);
VIZ_NFE(EvizFileNotFoundException, EvizNFeException);
VIZ_NFE(EvizCheckParams, EvizNFeException);
VIZ_NFE(EvizTemplateNotFoundException, EvizNFeException);
VIZ_NFE(EvizLogException, EvizNFeException);
VIZ_NFE(EvizSchemaValidationException, EvizNFeException);
VIZ_NFE(EvizCertStoreException, EvizNFeException);
VIZ_NFE(EvizSignatureException, EvizNFeException);
VIZ_NFE(EvizConfigINIException, EvizNFeException);
VIZ_NFE(EvizNFeDeprecatedException, EvizNFeException);
VIZ_NFE(EvizNFeAutoUpdaterException, EvizNFeException);
VIZ_NFE(EvizDataSetException, EvizNFeDataSetException);
VIZ_NFE(EvizDataSetLoadTemplateException, EvizNFeDataSetException);
VIZ_NFE(EvizDataSetFileNotFoundException, EvizNFeDataSetException);
VIZ_NFE(EvizNfeDataSetConfigException, EvizNFeDataSetException);
VIZ_NFE(EvizDataSetFieldNotFoundException, EvizNFeDataSetException);
VIZ_NFE(EvizNFeConvTX2, EvizNFeDataSetException);
VIZ_NFE(EvizNFeEventosCNPJInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosCPFInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosCNPJCPFInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosIndNFeInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosIndEmiInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosUltNSUInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosFusoHorarioInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosDataHoraInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosChaveInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosJustificativaInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosTipoEventoException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosNumeroProtException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventoDownloadNFeException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventosTpEmisInvalidException, EvizNFeEventosException);
VIZ_NFE(EvizNFeDFeUFInvalidaException, EvizNFeEventosException);
VIZ_NFE(EvizNFeDFeCNPJInvalidoException, EvizNFeEventosException);
VIZ_NFE(EvizNFeDFeChaveInvalidaException, EvizNFeEventosException);
VIZ_NFE(EvizNFeDFeCPFInvalidoException, EvizNFeEventosException);
VIZ_NFE(EvizNFeDFeNSUInvalidaException, EvizNFeEventosException);
VIZ_NFE(EvizNFeDescompactarXMLException, EvizNFeEventosException);
VIZ_NFE(EvizNFeDFeException, EvizNFeEventosException);
VIZ_NFE(EvizEventosException, EvizNFeEventosException);
VIZ_NFE(EvizEventoCheckParams, EvizNFeEventosException);
VIZ_NFE(EvizEventoFileNotFoundException, EvizNFeEventosException);
VIZ_NFE(EvizEventoXmlDestinatario, EvizNFeEventosException);
VIZ_NFE(EvizEventoMaxSizeException, EvizNFeEventosException);
VIZ_NFE(EvizEventoInvalidSigner, EvizNFeEventosException);
VIZ_NFE(EvizEventosAddressException, EvizNFeEventosException);
VIZ_NFE(EvizEventoLogNotFoundException, EvizNFeEventosException);
VIZ_NFE(EvizEventoRetException, EvizNFeEventosException);
VIZ_NFE(EvizCCeReportException, EvizNFeEventosException);
VIZ_NFE(EvizNFeEventoDownloadLimitNotasException, EvizNFeEventoDownloadNFeException);
#undef VIZ_NFE

}  // namespace vizNFe

// ---------------------------------------------------------------------------------------------
// NFC-e: as NF-e; the class answers its log file name (NomeLog).
namespace vizNFCe {

// Root of the NFC-e tree; writes no log itself. Raised with the message and the log folder
// (empty: the host's folder), or through CreateFmt.
VIZ_FOLDER_EXCEPTION(EvizException, vizFolderLogException, "");

VIZ_FOLDER_EXCEPTION(EvizNFCeException, EvizException, "nfce_exception.log");
VIZ_FOLDER_EXCEPTION(EvizDataSetException, EvizException, "");
VIZ_FOLDER_EXCEPTION(EvizNFCeDataSetsException, EvizNFCeException, "nfceDataSets_exception.log");
#define VIZ_NFCE(Name, Base) VIZ_FOLDER_EXCEPTION(Name, Base, Base::kLogName)
VIZ_NFCE(EvizNFCeCheckParamsException, EvizNFCeException);
VIZ_NFCE(EvizNFCeMaxSizeException, EvizNFCeException);
VIZ_NFCE(EvizNFCeVersaoManualException, EvizNFCeException);
VIZ_NFCE(EvizNFCeQuantidadeNotasEnviarSincronoException, EvizNFCeException);
VIZ_NFCE(EvizNFCeFormatoDanfceInvalidoException, EvizNFCeException);
VIZ_NFCE(EvizNFCeRegraDeNegocioException, EvizNFCeException);
VIZ_NFCE(EvizNFCeConvertDateException, EvizNFCeException);
VIZ_NFCE(EvizNFCeRuleException, EvizNFCeException);
VIZ_NFCE(EvizNFCeAddressException, EvizNFCeException);
VIZ_NFCE(EvizNFCeCheckTXT, EvizNFCeException);
VIZ_NFCE(EvizNFCeSignatureException, EvizNFCeException);
VIZ_NFCE(EvizNFCeLogNotFoundException, EvizNFCeException);
VIZ_NFCE(EvizNFCeXmlDestinatarioException, EvizNFCeException);
VIZ_NFCE(EvizNFCeReportException, EvizNFCeException);
VIZ_NFCE(EvizNFCeDirNotFoundException, EvizNFCeException);
VIZ_NFCE(EvizNFCeConsultaException, EvizNFCeException);
VIZ_NFCE(EvizTemplateNotFoundException, EvizNFCeException);
VIZ_NFCE(EvizCertStoreException, EvizNFCeException);
VIZ_NFCE(EvizFileNotFoundException, EvizNFCeException);
VIZ_NFCE(EvizSchemaValidationException, EvizNFCeException);
VIZ_NFCE(EvizNFCeConfigException, EvizNFCeException);
VIZ_NFCE(EvizConfigINIException, EvizNFCeException);
VIZ_NFCE(EvizSignatureException, EvizNFCeException);
VIZ_NFCE(EvizNFCeEventoException, EvizNFCeException);
VIZ_NFCE(EvizNFCeEventoCheckParams, EvizNFCeException);
VIZ_NFCE(EvizNFCeEventoInvalidSigner, EvizNFCeException);
VIZ_NFCE(EvizNFCeEventoLogNotFoundException, EvizNFCeException);
VIZ_NFCE(EvizNFCeEventoXmlDestinatario, EvizNFCeException);
VIZ_NFCE(EvizNFCeEpecProtocoVazioException, EvizNFCeException);
VIZ_NFCE(EvizNFCeEpecDataHoraVazioException, EvizNFCeException);
VIZ_NFCE(EvizNFCeEpecDataHoraInvalidaException, EvizNFCeException);
VIZ_NFCE(EvizNFCeValidarArquivoXmlDestinatarioException, EvizNFCeException);
VIZ_NFCE(EvizNFCeGetLinkQRCodeException, EvizNFCeException);
VIZ_NFCE(EvizNFCeCarregarLoteNotasImpressaoException, EvizNFCeException);
VIZ_NFCE(EvizNFCeIntegradorException, EvizNFCeException);
VIZ_NFCE(EvizNFCeAutoUpdaterException, EvizNFCeException);
VIZ_NFCE(EvizNFCeVersaoEsquemaInvalidaException, EvizNFCeDataSetsException);
VIZ_NFCE(EvizNFCeConvTX2Exception, EvizNFCeDataSetsException);
VIZ_NFCE(EvizNFCeDataSetConfigException, EvizNFCeDataSetsException);
VIZ_NFCE(EvizDataSetLoadTemplateException, EvizNFCeDataSetsException);
VIZ_NFCE(EvizDataSetFileNotFoundException, EvizNFCeDataSetsException);
VIZ_NFCE(EvizDataSetFieldNotFoundException, EvizNFCeDataSetsException);
#undef VIZ_NFCE

}  // namespace vizNFCe

// ---------------------------------------------------------------------------------------------
// CT-e: the family writes its own log lines under one lock; a missing folder writes nothing.
namespace vizCTe {

// Root of the CT-e tree; takes the message only and writes no log.
class EvizCTeBaseException : public vizFiscalException {
 public:
  static constexpr const char* kLogName = "";
  // Raises with the message.
  explicit EvizCTeBaseException(const std::string& Msg)
      : EvizCTeBaseException(vizExceptionMeta{"EvizCTeBaseException", kLogName, false}, Msg, "") {}
  // Raises with the message after the arguments were applied.
  static EvizCTeBaseException CreateFmt(const std::string& Msg, std::initializer_list<rtl::FormatArg> Args) {
    return EvizCTeBaseException(vizExceptionMeta{"EvizCTeBaseException", kLogName, true}, rtl::Format(Msg, Args), "");
  }

 protected:
  EvizCTeBaseException(const vizExceptionMeta& meta, const std::string& Msg, const std::string& aPathLog);
};

// Appends the line (and CR LF) to the file when its folder exists; raises EvizCTeBaseException
// "Não foi possível gravar o log no arquivo %s." when the file cannot be opened or written.
void GravarLog(const std::string& aLinha, const std::string& aArquivo);

VIZ_FOLDER_EXCEPTION(EvizCTeException, EvizCTeBaseException, "cte_exception.log");
VIZ_FOLDER_EXCEPTION(EvizCTeEventosException, EvizCTeException, "cteeventos_exception.log");
#define VIZ_CTE(Name, Base) VIZ_FOLDER_EXCEPTION(Name, Base, Base::kLogName)
VIZ_CTE(EvizCTeAddressException, EvizCTeException);
VIZ_CTE(EvizCTeCheckParams, EvizCTeException);
VIZ_CTE(EvizCTeMaxSizeException, EvizCTeException);
VIZ_CTE(EvizChaveCTeException, EvizCTeException);
VIZ_CTE(EvizCTeXmlTomadorServico, EvizCTeException);
VIZ_CTE(EvizCTeVersaoManualException, EvizCTeException);
VIZ_CTE(EvizCTeEnvioEmail, EvizCTeException);
VIZ_CTE(EvizCTeFileNotFoundException, EvizCTeException);
VIZ_CTE(EvizCTeDataSetError, EvizCTeException);
VIZ_CTE(EvizCTeDataSetNaoEncontradoException, EvizCTeException);
VIZ_CTE(EvizCTeDataSetXMLConvertException, EvizCTeException);
VIZ_CTE(EvizCTeNotaCanceladaDestinatario, EvizCTeException);
VIZ_CTE(EvizCTeLoadLogCancelamento, EvizCTeException);
VIZ_CTE(EvizCTeDuplicidadeCTeLote, EvizCTeException);
VIZ_CTE(EvizCTeSchemaValidationException, EvizCTeException);
VIZ_CTE(EvizCTeModoOperacaoException, EvizCTeException);
VIZ_CTE(EvizCTeDirNotFoundException, EvizCTeException);
VIZ_CTE(EvizCTeConfigINIException, EvizCTeException);
VIZ_CTE(EvizCTeTemplateNotFoundException, EvizCTeException);
VIZ_CTE(EvizCTeCertStoreException, EvizCTeException);
VIZ_CTE(EvizCTeSignatureException, EvizCTeException);
VIZ_CTE(EvizCTeLogException, EvizCTeException);
VIZ_CTE(EvizCTeSchemaNotFoundException, EvizCTeException);
VIZ_CTE(EvizCteDescompactarXMLException, EvizCTeException);
VIZ_CTE(EvizCteObterNotaIDException, EvizCTeException);
VIZ_CTE(EvizCTeDeprecatedException, EvizCTeException);
VIZ_CTE(EvizCTeAutoUpdaterException, EvizCTeException);
VIZ_CTE(EvizDataSetException, EvizCTeException);
VIZ_CTE(EvizEventoFileNotFoundException, EvizCTeEventosException);
VIZ_CTE(EvizCTeEventosCNPJCPFInvalidException, EvizCTeEventosException);
VIZ_CTE(EvizCTeEventosTpEmisInvalidException, EvizCTeEventosException);
VIZ_CTE(EvizCTeEventosLoteEPECException, EvizCTeEventosException);
VIZ_CTE(EvizCTeAssinarEventoException, EvizCTeEventosException);
VIZ_CTE(EvizCTeCCeException, EvizCTeEventosException);
VIZ_CTE(EvizCTeXMLInvalidoException, EvizCTeEventosException);
VIZ_CTE(EvizCTeChecaCertificadoException, EvizCTeEventosException);
#undef VIZ_CTE

// Root of the CT-e XSD model's tree; does not log.
class EvizXSDException : public vizFiscalException {
 public:
  static constexpr const char* kLogName = "";
  // Raises with the message.
  explicit EvizXSDException(const std::string& Msg)
      : vizFiscalException(vizExceptionMeta{"EvizXSDException", "", false}, Msg) {}
  // Raises with the message after the arguments were applied.
  static EvizXSDException CreateFmt(const std::string& Msg, std::initializer_list<rtl::FormatArg> Args) {
    return EvizXSDException(vizExceptionMeta{"EvizXSDException", "", true}, rtl::Format(Msg, Args));
  }

 protected:
  EvizXSDException(const vizExceptionMeta& meta, const std::string& Msg) : vizFiscalException(meta, Msg) {}
};
VIZ_PLAIN_EXCEPTION(EvizXSDEmptyParent, EvizXSDException, "");
VIZ_PLAIN_EXCEPTION(EvizXSDFileNotFound, EvizXSDException, "");
VIZ_PLAIN_EXCEPTION(EvizXSDStartNodeNotFound, EvizXSDException, "");
VIZ_PLAIN_EXCEPTION(EvizXSDTx2EmptyParent, EvizXSDEmptyParent, "");

}  // namespace vizCTe

// ---------------------------------------------------------------------------------------------
// MDF-e: one family-wide log folder; the folder is created when missing.
namespace vizMDFe {

// Root of the MDF-e tree; takes the message only and writes no log.
class EvizException : public vizFiscalException {
 public:
  static constexpr const char* kLogName = "";
  // Raises with the message.
  explicit EvizException(const std::string& Msg)
      : EvizException(vizExceptionMeta{"EvizException", kLogName, false}, Msg) {}
  // Raises with the message after the arguments were applied.
  static EvizException CreateFmt(const std::string& Msg, std::initializer_list<rtl::FormatArg> Args) {
    return EvizException(vizExceptionMeta{"EvizException", kLogName, true}, rtl::Format(Msg, Args));
  }

 protected:
  EvizException(const vizExceptionMeta& meta, const std::string& Msg);
};

// Sets the family's log folder (the component's DiretorioLogErro): empty is "LogErro/", a relative
// folder is resolved against the host's folder, and the folder is created.
void SetDiretorioLogErro(const std::string& aFolder);
// Back to no folder set: the next exception logs in the host's folder.
void ResetDiretorioLogErro();
// The family's log folder as set (empty when never set).
std::string GetDiretorioLogErro();
// Appends the line (and CR LF) to the file; raises EvizMDFeBaseException
// "Não foi possível gravar o log no arquivo %s." when it cannot.
void GravarLog(const std::string& aLinha, const std::string& aArquivo);

VIZ_PLAIN_EXCEPTION(EvizMDFeBaseException, EvizException, "");
VIZ_PLAIN_EXCEPTION(EvizMDFeException, EvizMDFeBaseException, "mdfe_exception.log");
#define VIZ_MDFE(Name, Base) VIZ_PLAIN_EXCEPTION(Name, Base, Base::kLogName)
VIZ_MDFE(EvizMDFeVersaoManualException, EvizMDFeException);
VIZ_MDFE(EvizMDFeLoadConfigException, EvizMDFeException);
VIZ_MDFE(EvizMDFeSaveConfigException, EvizMDFeException);
VIZ_MDFE(EvizMDFeXMLInvalidoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeEnderecoNaoEncontradoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeCheckParamsException, EvizMDFeException);
VIZ_MDFE(EvizMDFeEventoCheckParamsException, EvizMDFeException);
VIZ_MDFE(EvizMDFeTamanhoLoteException, EvizMDFeException);
VIZ_MDFE(EvizMDFeAssinaturaException, EvizMDFeException);
VIZ_MDFE(EvizMDFeFalhaEsquemaException, EvizMDFeException);
VIZ_MDFE(EvizMDFeDFeNSUInvalidaException, EvizMDFeException);
VIZ_MDFE(EvizMDFeDFeCNPJInvalidoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeDFeCPFInvalidoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeDFeException, EvizMDFeException);
VIZ_MDFE(EvizMDFeEventosException, EvizMDFeException);
VIZ_MDFE(EvizMDFeDescompactarXMLException, EvizMDFeException);
VIZ_MDFE(EvizMDFeDataSetException, EvizMDFeException);
VIZ_MDFE(EvizMDFeArquivoNaoEncontradoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeGerarXMLDestinatarioException, EvizMDFeException);
VIZ_MDFE(EvizMDFeTamanhoMaximoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeTamanhoMinimoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeCancelarEventoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeInclusaoDFeEventoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeXMLEventoDestinatarioException, EvizMDFeException);
VIZ_MDFE(EvizMDFeEncerrarEventoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeIncluirCondutorEventoException, EvizMDFeException);
VIZ_MDFE(EvizMDFePagamentoOperacaoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeAlteracaoPagamentoServicoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeTipoOperacaoXMLDestinatarioException, EvizMDFeException);
VIZ_MDFE(EvizMDFeEnviarMDFeException, EvizMDFeException);
VIZ_MDFE(EvizMDFeChavesTemporariasException, EvizMDFeException);
VIZ_MDFE(EvizMDFeReportException, EvizMDFeException);
VIZ_MDFE(EvizMDFeChecaCertificadoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeCheckConfigException, EvizMDFeException);
VIZ_MDFE(EvizMDFeDirNotFoundException, EvizMDFeException);
VIZ_MDFE(EvizMDFeConfirmacaoServicoException, EvizMDFeException);
VIZ_MDFE(EvizMDFeAutoUpdaterException, EvizMDFeException);
VIZ_MDFE(EvizMDFeDataSetCreateException, EvizMDFeDataSetException);
VIZ_MDFE(EvizMDFeDataSetTX2ConteudoInvalidoException, EvizMDFeDataSetException);
VIZ_MDFE(EvizMDFeDataSetModalNaoEncontradoException, EvizMDFeDataSetException);
VIZ_MDFE(EvizMDFeDataSetMultiplosModaisException, EvizMDFeDataSetException);
VIZ_MDFE(EvizMDFeDataSetCampoNaoEncontradoException, EvizMDFeDataSetException);
VIZ_MDFE(EvizMDFeDataSetIncluirException, EvizMDFeDataSetException);
VIZ_MDFE(EvizMDFeDataSetEditarException, EvizMDFeDataSetException);
VIZ_MDFE(EvizMDFeDataSetNaoEncontradoException, EvizMDFeDataSetException);
#undef VIZ_MDFE

// Root of the MDF-e XSD model's tree; does not log.
class EvizXSDMDFeException : public vizFiscalException {
 public:
  static constexpr const char* kLogName = "";
  // Raises with the message.
  explicit EvizXSDMDFeException(const std::string& Msg)
      : vizFiscalException(vizExceptionMeta{"EvizXSDMDFeException", "", false}, Msg) {}
  // Raises with the message after the arguments were applied.
  static EvizXSDMDFeException CreateFmt(const std::string& Msg, std::initializer_list<rtl::FormatArg> Args) {
    return EvizXSDMDFeException(vizExceptionMeta{"EvizXSDMDFeException", "", true}, rtl::Format(Msg, Args));
  }

 protected:
  EvizXSDMDFeException(const vizExceptionMeta& meta, const std::string& Msg) : vizFiscalException(meta, Msg) {}
};
VIZ_PLAIN_EXCEPTION(EvizXSDEmptyParent, EvizXSDMDFeException, "");
VIZ_PLAIN_EXCEPTION(EvizXSDFileNotFound, EvizXSDMDFeException, "");
VIZ_PLAIN_EXCEPTION(EvizXSDStartNodeNotFound, EvizXSDMDFeException, "");
VIZ_PLAIN_EXCEPTION(EvizXSDTx2EmptyParent, EvizXSDEmptyParent, "");

}  // namespace vizMDFe
