#pragma once
// The events of an authorised CT-e. TvizEventos holds what every event shares (the identifier,
// the namespace, the clean-up of a signed message); TvizCTeEventos builds the infEvento from the
// state's templates, signs it into eventoCTe, sends it to the state's event service, reads the
// answer and, for a registered event, writes its recipient file "<key>-<tag>.xml" (procEventoCTe).
// An answer lost after the send is looked up by the key before anything is sent again, so an
// event is never registered twice.
#include <functional>
#include <string>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCTeCCeImpressao.h"
#include "fiscalkit/cte_mdfe/TvizCustomCTe.h"
#include "fiscalkit/foundation/vizExceptions.h"

namespace vizCTe {

using vizCTeUtils::TEventoKind;

// A CT-e that cannot go as EPEC for its taker's group.
VIZ_FOLDER_EXCEPTION(EvizCTeEpecException, EvizCTeEventosException, EvizCTeEventosException::kLogName);

// Called with the file name and the text after a recipient file is written.
using TOnArquivoXmlEvent = std::function<void(const std::string& aFileName, const std::string& aXML)>;

class TvizEventos : public TvizCustomCTe {
 public:
  TvizEventos();

  // "ID" + event type + key + the sequence padded to 3 digits (2 before manual 4.00); a longer
  // sequence is kept as given.
  static std::string GerarIdEvento(const std::string& aChaveCTe, const std::string& aTpEvento,
                                   const std::string& aSeqEvento, TVersaoManualCTe aVersao);
  std::string GerarIdEvento(const std::string& aChaveCTe, const std::string& aTpEvento,
                            const std::string& aSeqEvento) const {
    return GerarIdEvento(aChaveCTe, aTpEvento, aSeqEvento, VersaoManualCustom);
  }
  // The pattern's "%s" filled in order with the values as they are; a pattern with another number
  // of slots raises EvizCTeTemplateNotFoundException.
  static std::string PreencherModelo(const std::string& aPadrao, const std::vector<std::string>& aValores,
                                     const std::string& aLog);
  std::string GetNameSpace() const { return "http://www.portalfiscal.inf.br/cte"; }
  // The signature's KeyInfo and SignatureValue without doubled blanks.
  static std::string AjustarAssinatura(const std::string& aXml);
  // AjustarAssinatura, then without the first "<?xml version="1.0"?>" and without CR LF pairs.
  static std::string RemoverCabecalhoXml(const std::string& aXml);
  // "<Esquemas>/<version>/".
  std::string DiretorioEsquemasVersao() const;

 protected:
  void PreencherListaEstados() override;
};

class TvizCTeEventos : public TvizEventos {
 public:
  // The owner's server and utilities (kept, not owned); the component itself signs and sends
  // through its own ones, which carry its settings.
  TvizCTeEventos(vizGov::TvizGovX* aGov, vizGov::TvizGovUtils* aUtils);

  std::string VersaoProduto;
  TOnArquivoXmlEvent OnXmlEveDestinatario;
  // Asks the state about a key (the retConsSitCTe); the owner sets it. Used when the answer to an
  // event was lost, to learn whether the event was registered.
  std::function<std::string(const std::string& aChave)> ConsultarChave;
  // Why the recipient file of the last registered event could not be written ("" when it was or
  // none was due). The event itself stands.
  std::string ErroArquivoEvento;

  // The built-in template: "..\X" is taken from the version folder, any other name from the
  // version and state folder.
  std::string CarregarTemplateEvento(const std::string& aNome);
  // The issuing body of an EPEC for the state: "35" for AP, MG, PR, PE, RS, RR, "43" for the other
  // states, empty for anything else.
  std::string ObterOrgaoEPEC(const std::string& aUF) const;
  // The unsigned infEvento around the detail group. For an EPEC (110113) the key and the CNPJ come
  // from the CT-e text aXmlCTe; otherwise from aChave and the component's CNPJ. The date-time must
  // carry its UTC offset from manual 3.00 on.
  std::string MontarXmlEvento(const std::string& aXmlCTe, const std::string& aDetEvento, const std::string& aChave,
                              const std::string& aTpEvento, const std::string& aDataHoraEvento,
                              const std::string& aSeqEvento);
  // The signed eventoCTe of an infEvento, wrapped by the template ("assinarEvento.xml" or
  // "..\EPEC\assinarEpec.xml"); the element signed is the one of infEvento's Id.
  std::string AssinarEvento(const std::string& aXml, const std::string& aTemplate, bool aRemoverAcentos);
  // Raises unless the text carries a signature.
  void ChecarAssinatura(const std::string& aXml);
  // The schema file of a command in the version's mapping file.
  std::string ObterArquivoEsquema(const std::string& aComando);
  // Posts a signed event to the state's event service; the raw answer.
  std::string TransmitirEvento(const std::string& aXml);

  // The signed cancellation event (110111) after the checks of key, protocol and justification;
  // validated against its schema when ValidarEsquemaAntesEnvio.
  std::string MontarEventoCancelamento(const std::string& aChave, const std::string& aNumProtocolo,
                                       const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                       const std::string& aSequenciaEvento);
  // Sends the cancellation; the answer (retEventoCTe). aLogEnvio and aLogRetorno receive the log
  // files of the request and the answer. No recipient file is written here.
  std::string CancelarCTEvento(const std::string& aChave, const std::string& aNumProtocolo,
                               const std::string& aJustificativa, const std::string& aDataHoraEvento,
                               const std::string& aSequenciaEvento, std::string& aLogEnvio, std::string& aLogRetorno);
  // The correction letter (110110) of a key; aXmlEvento is its evCCeCTe group.
  std::string EnviarCCe(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                        const std::string& aNumSeqEvento, const std::string& aXmlEvento);
  // The correction letter of a complete unsigned infEvento (the key and sequence are its own).
  std::string EnviarCCe(const std::string& aXmlEvento);
  // The unsigned infEvento of a correction letter from its TX2 (text or file), through the
  // letter's dataset control and MappingFileNameCCe (else "<Esquemas>/<version>/MappingCCeCTe.txt").
  std::string GerarXMLCCeporTX2(const std::string& aTX2File);
  // Any event of a key; aXmlEvento is its detail group. A registered one (135) leaves its
  // recipient file.
  std::string EnviarEvento(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                           const std::string& aTpEvento, const std::string& aNumSeqEvento,
                           const std::string& aXmlEvento);
  // The service disagreement (610110) of a key; aXmlEvento is its evPrestDesacordo group. It goes
  // to the key's state (templates, issuing body and address), signed with its accents.
  std::string EnviarDesacordo(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                              const std::string& aNumSeqEvento, const std::string& aXmlEvento);
  // The unsigned multimodal registration (110160) of a key, after the checks of key, registration
  // (15 to 1000 characters), document (up to 44) and date-time (25 characters).
  std::string GerarXMLEventoMultimodal(const std::string& aChave, const std::string& aRegistro,
                                       const std::string& aNumDocumento, const std::string& aDataHoraEvento,
                                       const std::string& aSequenciaEvento);
  // Signs and sends a multimodal registration; its recipient file when registered.
  std::string EnvioMultimodalEvento(const std::string& aXml);
  // ---- EPEC (prior-issue contingency, 110113, sequence "01")
  // The unsigned EPEC infEvento of the one CT-e of the batch as sent (tpEmis 4): its values, the
  // taker of toma4 or the one its toma3 (toma03) code names, with a CNPJ or CPF element; the key
  // and the issuer's CNPJ from the CT-e, cOrgao by the state.
  std::string MontarEPEC(const std::string& aLoteCTeNormal, const std::string& aDataHoraEvento,
                         const std::string& aJustificativaEvento);
  // The signed eventoCTe of an EPEC infEvento.
  std::string AssinarEPEC(const std::string& aXMLEpec);
  // Sends a signed EPEC to the state's EPEC service; the answer (retEventoCTe). A registered one
  // (136) leaves "<key>-epec.xml". A lost answer is an error that says so: sending the same EPEC
  // again is safe, the state refuses a registered one as a duplicate.
  std::string EnviarEPEC(const std::string& aEpecAssinado);

  // The state of an IBGE code (90 and 91 give DF); empty for an unknown code.
  std::string CodigoToUF(const std::string& aCodigo) const;
  // procEventoCTe of the request and the answer (each a log file or the XML itself); saved as
  // aSalvarComo, or (with logs on disk) as "<key>-<tag>.xml" in DiretorioXmlTomadorServico.
  std::string GerarXMLEventoDestinatario(const std::string& aIDCTe, const std::string& aLogEnv,
                                         const std::string& aLogRet, TEventoKind aTpEvento,
                                         const std::string& aSalvarComo);

  // The correction-letter e-mail also carries the letter as PDF.
  bool AnexarDactePDF = false;
  // Mails a correction letter file (and its PDF when AnexarDactePDF) to EmailSettings' recipient
  // through the owner's server; any failure as EvizCTeCCeException "Erro ao enviar CCe ao Tomador: ".
  void EnviarCCeTomador(const std::string& aFileName);

  // ---- correction-letter print
  // The print parameters (QtdeCopias, Impressora, SalvarComo, FormatoExportacao, ModeloRTMCCe,
  // LogotipoEmitente, MappingFileNameCCe, DebugMode) and the letter (procEventoCTe) to print.
  std::string Params;
  std::string XMLCCe;
  // The report operations on Params and XMLCCe. Failures of ImprimirCCe and EditarModeloCCe are
  // raised as EvizCTeCCeException, of VisualizarCCe and ExportarCCe as EvizCTeException.
  void ImprimirCCe();
  void VisualizarCCe();
  void EditarModeloCCe();
  void ExportarCCe();
  // The print component of the letter (its server's print settings and last report data).
  TvizCTeCCeImpressao& ImpressaoCCe() { return FImpressaoCCe; }
  // True when the event answer (a file name, or else the XML itself) has cStat 135 or 136.
  bool CheckXmlAutorizado(const std::string& aXMLRet);
  // Raises EvizCTeEventosException "A CCe não está Autorizada." unless CheckXmlAutorizado.
  void CheckXmlImpressao(const std::string& aXml);

 private:
  template <class F>
  void ExecutarCCe(F aOperacao, bool aComoCCe);
  TvizCTeCCeImpressao FImpressaoCCe;
  // Logs and sends a signed event; the unwrapped answer, or after a lost answer the state's record
  // of the same event. aLogEnvio and aLogRetorno receive the log files.
  std::string Enviar(const std::string& aAssinado, const std::string& aChave, const std::string& aTpEvento,
                     const std::string& aSeqEvento, std::string& aLogEnvio, std::string& aLogRetorno);
  // The retEventoCTe of that event registered for the key, as the key query tells; empty when
  // the state has none.
  std::string EventoRegistrado(const std::string& aChave, const std::string& aTpEvento, const std::string& aSeqEvento);
  void ChecarChave(const std::string& aChave);
  // Validates (when asked), sends a signed event and writes its recipient file when registered.
  std::string EnviarAssinado(const std::string& aEvento, const std::string& aChaveCTe, const std::string& aTpEvento,
                             const std::string& aNumSeqEvento);
  // Writes the recipient file of a registered event (success code 135, EPEC 136) when logs are
  // kept on disk; a file that cannot be written is told in ErroArquivoEvento.
  void ArquivoSeRegistrado(const std::string& aResposta, const std::string& aChaveCTe, const std::string& aTpEvento,
                           const std::string& aLogEnvio, const std::string& aLogRetorno);
  // Checks, builds, signs and sends an event of a key; its recipient file when registered.
  std::string EnviarPorChave(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                             const std::string& aTpEvento, const std::string& aNumSeqEvento,
                             const std::string& aXmlEvento, bool aRemoverAcentos);
  vizGov::TvizGovX* FGov;
  vizGov::TvizGovUtils* FUtils;
};

}  // namespace vizCTe
