#pragma once
// The NF-e event component: the event base (identifier, templates, signing of the events of a
// batch, schema validation through "Mapping.txt", batch size, address lookup in the server list,
// the post with one retry on "Not Found (404)", logs) and the cancellation event (110111) with its
// recipient copy.
#include <functional>
#include <memory>
#include <string>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "platform/rtl/IniFile.h"

namespace vizNFe {

class TvizEventos {
 public:
  TvizEventos(vizGov::TvizGovX* aGov, vizGov::TvizGovUtils* aUtils, vizNFeUtils::TvizEmailSettings* aEmailSettings);
  virtual ~TvizEventos();
  TvizEventos(const TvizEventos&) = delete;
  TvizEventos& operator=(const TvizEventos&) = delete;

  std::string CNPJ;
  std::string UFWS;  // server-list section of normal and EPEC mode ("AN": national environment)
  std::string DiretorioXmlDestinatario, DiretorioTemplates, DiretorioEsquemas, DiretorioLog, DiretorioLogErro;
  std::string ArquivoServidoresProd, ArquivoServidoresHom;
  bool ValidarEsquemaAntesEnvio = false;
  vizNFeUtils::TAmbienteKind Ambiente = vizNFeUtils::akHomologacao;
  vizNFeUtils::TVersaoManual VersaoManual = vizNFeUtils::vm60;
  vizNFeUtils::TModoOperacao ModoOperacao = vizNFeUtils::moNormal;
  const std::string& UF() const { return FUF; }
  void SetUF(const std::string& aValue) { FUF = aValue; }
  // The national environment: templates and addresses of "AN".
  void ConfigurarWsNacional() {
    FUF = "AN";
    UFWS = "AN";
  }

  // "ID" + event type + key + sequence (two digits, more when needed).
  std::string GerarIdEvento(const std::string& aChaveNFe, int aSeqEvento);
  // "#" + the 54 characters of the first infEvento Id.
  std::string ObterIdEvento(const std::string& aXml);
  std::string LoadTemplate(const std::string& aNome);
  rtl::TMemIniFile& GetServersIni();
  std::string GetWSAddress(const std::string& aServico);
  bool ServicoDefinido(const std::string& aServico);
  std::string MontarEnvelopeEvento(const std::string& aXml);
  std::string EnviarEvento(const std::string& aXml) { return PostarEvento(aXml, "nfeRecepcaoEvento"); }
  std::string PostarEvento(const std::string& aXml, const std::string& aServico);
  // Signs every infEvento of the batch by its Id; the signed events concatenated.
  std::string AssinarEventos(const std::string& aLote);
  std::string MontarXmlAssinatura(const std::string& aXml);
  static std::string LimparXmlAssinado(const std::string& aXml);
  static std::string LimparEspacosAssinatura(const std::string& aXml);
  void ValidarEsquema(const std::string& aXml, const std::string& aComando);
  std::string GetArquivoEsquema(const std::string& aComando);
  bool ValidarTamanhoLote(const std::string& aXml, int aLimiteKB);
  void VerificarCertificado();
  void ValidarEventoAssinado(const std::string& aXml, const std::string& aComando);
  // The cancellation batch; fills the names of the request and answer logs.
  std::string EnviarCancelamentoEvento(const std::string& aIdLote, const std::string& aNotaID,
                                       const std::string& aXmlAssinado, std::string* aArquivoLogEnvio = nullptr,
                                       std::string* aArquivoLogRetorno = nullptr);
  // A batch of signed events: the template filled with the batch number and the events, checked
  // (certificate, signature, schema of aComando), logged, posted and unwrapped; the answer.
  std::string EnviarLoteEvento(const std::string& aIdLote, const std::string& aTemplate, const std::string& aComando,
                               const std::string& aXmlEventos, std::string aSufixoEnvio = "",
                               std::string aSufixoRetorno = "", std::string* aArquivoLogEnvio = nullptr,
                               std::string* aArquivoLogRetorno = nullptr);
  // The event recipient file (procEvento) from the request and answer logs (texts or file names
  // of the log folder); written to aSalvarComo when given.
  std::string GerarXmlDestinatarioEvento(const std::string& aIdEvento, const std::string& aLogEvento,
                                         const std::string& aLogRetEvento, const std::string& aSalvarComo,
                                         const std::string& aTemplate);
  virtual std::string GetTpEvento() = 0;

 protected:
  vizGov::TvizGovX* FGov;
  vizGov::TvizGovUtils* FUtils;
  vizNFeUtils::TvizEmailSettings* FEmailSettings;
  std::string FUF;
  std::unique_ptr<rtl::TMemIniFile> FServersIni;
};

class TvizNFeEventos : public TvizEventos {
 public:
  TvizNFeEventos(vizGov::TvizGovX* aGov, vizGov::TvizGovUtils* aUtils, vizNFeUtils::TvizEmailSettings* aEmailSettings,
                 const std::string& aDiretorioLogErro);
  std::string GetTpEvento() override { return FTpEvento; }
  bool SalvarLogsEmDisco = true;
  std::function<void(const std::string& aFileName)> OnXmlCanDestinatario;

  // Cancels an authorised NF-e (event 110111); the unwrapped answer. An accepted cancellation
  // (135, 155) gets its recipient copy "<key>-caneve.xml"; when that copy fails the answer is
  // returned all the same and the failure is kept in ErroArquivoDestinatario.
  std::string CancelarNFeEvento(const std::string& aIdLote, const std::string& aNotaID,
                                const std::string& aNumProtocolo, const std::string& aJustificativa,
                                const std::string& aDataHoraEvento, int aSequenciaEvento,
                                const std::string& aFusoHorario);
  const std::string& ErroArquivoDestinatario() const { return fErroArquivoDestinatario; }
  // The cancellation-type checks (offset, date-time, key, emission type of the key).
  void ChecarCancelamento(const std::string& aNotaID, const std::string& aDataHoraEvento,
                          const std::string& aFusoHorario);
  // The event time: now when empty, the XML form unchanged, else a local date-time reformatted.
  static std::string FormatarDataHoraEvento(const std::string& aDataHoraEvento);
  // True for "+HH:MM" or "-HH:MM".
  static bool FusoValido(const std::string& aFusoHorario);

  // ---- correction letter (110110)
  // The unsigned correction-letter event. The text must have 15 characters at least (counted
  // untrimmed); it is escaped, an en dash is sent as "&#8208;" and a CR LF as a blank.
  std::string MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                           const std::string& aDataHoraEvento, const std::string& aOrgao, int aSequenciaEvento,
                           const std::string& aFusoHorario);
  std::string AssinarCCe(const std::string& aXmlCCe);
  // Builds, signs and sends one correction letter; the unwrapped answer.
  std::string EnviarCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                        const std::string& aDataHoraEvento, const std::string& aOrgao, const std::string& aIdLote,
                        int aSequenciaEvento, const std::string& aFusoHorario);
  // Sends signed correction letters. An accepted one (135) gets its recipient file
  // "<key>-cce.xml"; when that copy fails the answer is returned all the same and the failure is
  // kept in ErroArquivoDestinatario.
  std::string EnviarCCe(const std::string& aIdLote, const std::string& aXmlCCe);
  // The procEventoNFe of a correction letter from its request and answer (texts or log files);
  // written to aSalvarComo when given. Refused unless the answer authorised it.
  std::string GerarXMLCCeDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                      const std::string& aLogRetEvento, const std::string& aSalvarComo);
  // ---- recipient manifestation (national environment)
  // aTpEvento 1 to 4: 210200, 210210, 210220, 210240 (this one with a justification of 15
  // characters at least); aCNPJCPF the recipient's own document. An accepted one (135, 136) gets
  // its recipient file "<key>-co-mde.xml" ("-ci-", "-do-", "-or-"); when that copy fails the answer
  // is returned all the same and the failure is kept in ErroArquivoDestinatario.
  std::string ManifestacaoDestinatario(int aTpEvento, const std::string& aChaveNFe, const std::string& aCNPJCPF,
                                       const std::string& aJustificativa, const std::string& aDHEvento,
                                       const std::string& aFusoHorario, int aSequenciaEvento);
  std::function<void(const std::string& aFileName)> OnXmlManDestinatario;
  // True when the answer (a file name or the text) carries a retEvento with cStat 135 or 136.
  static bool EventoAutorizado(const std::string& aXmlOuArquivo);
  // The checks the long forms share: key, órgão, emitter document, sequence (1 to aMaxSeq),
  // event date-time and offset; aChecarDetalhe (the event's own values) runs before the sequence.
  void ChecarEvento(const std::string& aChaveNFe, const std::string& aOrgao, int aSequenciaEvento, int aMaxSeq,
                    const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                    const std::function<void()>& aChecarDetalhe = {});

 private:
  std::string FTpEvento;
  std::string fErroArquivoDestinatario;
};

}  // namespace vizNFe
