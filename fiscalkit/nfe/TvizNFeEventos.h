#pragma once
// The NF-e event component: the event base (identifier, templates, signing of the events of a
// batch, schema validation through "Mapping.txt", batch size, address lookup in the server list,
// the post with one retry on "Not Found (404)", logs) and the cancellation event (110111) with its
// recipient copy.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "fiscalkit/print_data/TvizNFeDanfe.h"
#include "platform/rtl/IniFile.h"

namespace vizNFe {

// How the event component prints a correction letter.
class TvizImpressaoCCeSettings {
 public:
  std::string ModeloRTM;  // the letter's report definition; blank: the default one
  int QtdeCopias = 1;
  std::string Impressora;  // kept; the print operations take the printer as an argument
  std::string LogotipoEmitente;
  std::string SalvarComo;  // the target of the last export given by the caller
  std::string LineDelimiter;
  // "ModeloRTM=", "LogotipoEmitente=" and "QtdeCopias=" lines, each ended by CR LF.
  std::string GetParams() const;
};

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
  // The id naming an operation's logs: aIdLote, or with a sequence when its logs are on disk already.
  std::string IdLogUnico(const std::string& aId, std::initializer_list<std::string> aSufixos);
  // The cancellation batch; fills the names of the request and answer logs.
  std::string EnviarCancelamentoEvento(const std::string& aIdLote, const std::string& aNotaID,
                                       const std::string& aXmlAssinado, std::string* aArquivoLogEnvio = nullptr,
                                       std::string* aArquivoLogRetorno = nullptr);
  // A batch of signed events: the template filled with the batch number and the events, checked
  // (certificate, signature, schema of aComando), logged, posted and unwrapped; the answer.
  // aChecarAssinatura false: the schema only (the certificate and the signature are not checked).
  std::string EnviarLoteEvento(const std::string& aIdLote, const std::string& aTemplate, const std::string& aComando,
                               const std::string& aXmlEventos, std::string aSufixoEnvio = "",
                               std::string aSufixoRetorno = "", std::string* aArquivoLogEnvio = nullptr,
                               std::string* aArquivoLogRetorno = nullptr, bool aChecarAssinatura = true);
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

// The registered events (procEventoNFe, each with the NF-e namespace declared) a document query
// answers with, in the answer's order.
std::vector<std::string> EventosRegistrados(const std::string& aConsulta);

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
  // The same for the other events, from their logs (EPEC and the manifestation with the
  // "manxmlevento_dest.xml" wrapper); each refused unless the answer authorised it (135 or 136).
#define KORDA_DESTINATARIO_EVENTO(Nome)                                                                \
  std::string Nome(const std::string& aIDEvento, const std::string& aLogEvento, const std::string& aLogRetEvento, \
                   const std::string& aSalvarComo);
  KORDA_DESTINATARIO_EVENTO(GerarXMLEPECDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLManifestoDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioAtorInteressado)
  KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioComprovanteEntrega)
  KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioCancelamentoComprovanteEntrega)
  KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioInsucessoEntrega)
  KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioCancelamentoInsucessoEntrega)
  KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioConciliacaoFinanceira)
  KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioCancelamentoConciliacaoFinanceira)
#undef KORDA_DESTINATARIO_EVENTO
  // Mails an authorised correction letter's file to the e-mail settings' recipient, attached from a
  // private copy that is removed afterwards; with AnexarDanfe also its PDF, exported into that same
  // private folder. Any failure: EvizNFeException "Erro ao enviar CCe ao destinatario: " + the
  // address + ": " + the cause.
  void EnviarCCeDestinatario(const std::string& aFileName);
  bool AnexarDanfe = false;

  // ---- correction-letter prints: the letter (a procEventoNFe answered 135 or 136, or the file
  // holding it) handed to the DANFE component with the parameters of ImpressaoCCeSettings.
  TvizImpressaoCCeSettings& ImpressaoCCeSettings() { return FImpressaoCCeSettings; }
  // The DANFE component the letters are printed through (not owned); without one the component
  // uses its own.
  vizPrintData::TvizNFeDanfe* DanfeNFe = nullptr;
  // The parameter lines of a letter's print: copies, template, logo, line delimiter.
  std::string MontarParametrosImpressaoCCe();
  void ImprimirCCe(const std::string& aXmlCCe, const std::string& aImpressora);
  void VisualizarCCe(const std::string& aXmlCCe);
  void EditarModeloCCe(const std::string& aXmlCCe);
  // Writes the letter's PDF (HTML for a target ending in ".htm" or ".html") to aSalvarComo; an
  // empty target exports nothing.
  void ExportarCCe(const std::string& aXmlCCe, const std::string& aSalvarComo);
  // ---- recipient manifestation (national environment)
  // aTpEvento 1 to 4: 210200, 210210, 210220, 210240 (this one with a justification of 15
  // characters at least); aCNPJCPF the recipient's own document. An accepted one (135, 136) gets
  // its recipient file "<key>-co-mde.xml" ("-ci-", "-do-", "-or-"); when that copy fails the answer
  // is returned all the same and the failure is kept in ErroArquivoDestinatario.
  std::string ManifestacaoDestinatario(int aTpEvento, const std::string& aChaveNFe, const std::string& aCNPJCPF,
                                       const std::string& aJustificativa, const std::string& aDHEvento,
                                       const std::string& aFusoHorario, int aSequenciaEvento);
  std::function<void(const std::string& aFileName)> OnXmlManDestinatario;
  // What an event family is sent with (template, schema key, logs, recipient file).
  struct TFamiliaEvento;

  // The values of one event of each family built here, as its long form takes them (the types
  // of author, authorisation and reason as their codes); the long forms fill one and build from it.
  struct TAtorInteressado {
    std::string ChaveNFe, Orgao, DataHoraEvento, IdLote, OrgaoAutor, CnpjCpfAutorizado, TpAutor, TpAutorizacao,
        VersaoAplicativo;
    int SequenciaEvento = 0;
    std::string FusoHorario;
  };
  struct TComprovanteEntrega {
    std::string ChaveNFe, Orgao, DataHoraEvento, IdLote, OrgaoAutor, DataHoraEntrega, VersaoAplicativo, TpAutor,
        FusoHorario, NumDocIdent, NomeAssinanteComp, Latitude, Longitude, PathImagemEntrega;
    int SequenciaEvento = 0;
  };
  struct TCancelamentoComprovanteEntrega {
    std::string IdLote, ChaveNFe, NumProtocoloEvento, Orgao, DataHoraEvento, OrgaoAutor, VersaoAplicativo, TpAutor,
        FusoHorario;
    int SequenciaEvento = 0;
  };
  struct TInsucessoEntrega {
    std::string ChaveNFe, Orgao, DataHoraEvento, IdLote, OrgaoAutor, DataHoraTentativaEntrega, VersaoAplicativo,
        FusoHorario, NumTentativa, Latitude, Longitude, PathImagemTentativaEntrega, TpMotivo, JustMotivo;
    int SequenciaEvento = 0;
  };
  struct TCancelamentoInsucessoEntrega {
    std::string IdLote, ChaveNFe, NumProtocoloEvento, Orgao, OrgaoAutor, VersaoAplicativo, DataHoraEvento, FusoHorario;
    int SequenciaEvento = 0;
  };
  struct TConciliacaoFinanceira {
    std::string ChaveNFe, Orgao, VersaoAplicativo, DataHoraEvento, IdLote, FusoHorario;
    int SequenciaEvento = 0;
    std::string IndicadorPagamento, TipoPagamento, DescricaoPagamento, ValorPagamento, DataPagamento, CNPJPagamento,
        UFPagamento, CNPJInstituicaoFinanceira, Bandeira, NumeroAutorizacao, CNPJRecebedor, UFRecebedor;
  };
  struct TCancelamentoConciliacaoFinanceira {
    std::string ChaveNFe, Orgao, VersaoAplicativo, DataHoraEvento, IdLote, FusoHorario;
    int SequenciaEvento = 0;
    std::string NumProtocoloEvento;
  };
  struct TPedidoProrrogacao {
    std::string IdLote, ChaveNFe, NumProtocolo, DataHoraEvento, Orgao, TpEvento;
    int SequenciaEvento = 0;
    std::string FusoHorario;
  };
  struct TCancelamentoPedidoProrrogacao {
    std::string IdLote, ChaveNFe, NumProtocolo, DataHoraEvento, TpEvento;
    int SequenciaEvento = 0;
    std::string FusoHorario;
  };

  // ---- interested party, delivery, failed delivery, financial reconciliation (long forms build,
  // sign and send; short forms send a signed event). An accepted one (135) gets its recipient file
  // "<key>-atorint.xml" ("-cent", "-canccent", "-ient", "-cancient", "-econf", "-canceconf"); when
  // that copy fails the answer is returned all the same and the failure is kept in
  // ErroArquivoDestinatario.
  std::string EnviarAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                    const std::string& aDataHoraEvento, const std::string& aIdLote,
                                    const std::string& aOrgaoAutor, const std::string& aCnpjCpfAutorizado,
                                    const std::string& aTpAutor, const std::string& aTpAutorizacao,
                                    const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                    const std::string& aFusoHorario);
  std::string EnviarAtorInteressado(const TAtorInteressado& aEvento);
  std::string EnviarAtorInteressado(const std::string& aIdLote, const std::string& aXmlAtorInteressado);
  std::string EnviarComprovanteEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                       const std::string& aDataHoraEvento, const std::string& aIdLote,
                                       const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega,
                                       const std::string& aVersaoAplicativo, const std::string& aTpAutor,
                                       const std::string& aFusoHorario, const std::string& aNumDocIdent,
                                       const std::string& aNomeAssinanteComp, const std::string& aLatitude,
                                       const std::string& aLongitude, const std::string& aPathImagemEntrega,
                                       int aSequenciaEvento);
  std::string EnviarComprovanteEntrega(const TComprovanteEntrega& aEvento);
  std::string EnviarComprovanteEntrega(const std::string& aIdLote, const std::string& aXmlComprovanteEntrega);
  std::string CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                         const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                         const std::string& aDataHoraEvento, const std::string& aOrgaoAutor,
                                         const std::string& aVersaoAplicativo, const std::string& aTpAutor,
                                         const std::string& aFusoHorario, int aSequenciaEvento);
  std::string CancelarComprovanteEntrega(const TCancelamentoComprovanteEntrega& aEvento);
  std::string CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aXmlCancelaComprovanteEntrega);
  std::string EnviarInsucessoEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                     const std::string& aDataHoraEvento, const std::string& aIdLote,
                                     const std::string& aOrgaoAutor, const std::string& aDataHoraTentativaEntrega,
                                     const std::string& aVersaoAplicativo, const std::string& aFusoHorario,
                                     const std::string& aNumTentativa, const std::string& aLatitude,
                                     const std::string& aLongitude, const std::string& aPathImagemTentativaEntrega,
                                     const std::string& aTpMotivo, const std::string& aJustMotivo,
                                     int aSequenciaEvento);
  std::string EnviarInsucessoEntrega(const TInsucessoEntrega& aEvento);
  std::string EnviarInsucessoEntrega(const std::string& aIdLote, const std::string& aXmlInsucessoEntrega);
  std::string CancelarInsucessoEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                       const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                       const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                       const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                       int aSequenciaEvento);
  std::string CancelarInsucessoEntrega(const TCancelamentoInsucessoEntrega& aEvento);
  std::string CancelarInsucessoEntrega(const std::string& aIdLote, const std::string& aXmlCancelamentoInsucessoEntrega);
  std::string EnviarConciliacaoFinanceira(const std::string& aChaveNFe, const std::string& aOrgao,
                                          const std::string& aVersaoAplicativo, const std::string& aDataHoraEvento,
                                          const std::string& aIdLote, const std::string& aFusoHorario,
                                          int aSequenciaEvento, const std::string& aIndicadorPagamento,
                                          const std::string& aTipoPagamento, const std::string& aDescricaoPagamento,
                                          const std::string& aValorPagamento, const std::string& aDataPagamento,
                                          const std::string& aCNPJPagamento, const std::string& aUFPagamento,
                                          const std::string& aCNPJInstituicaoFinanceira, const std::string& aBandeira,
                                          const std::string& aNumeroAutorizacao, const std::string& aCNPJRecebedor,
                                          const std::string& aUFRecebedor);
  std::string EnviarConciliacaoFinanceira(const TConciliacaoFinanceira& aEvento);
  std::string EnviarConciliacaoFinanceira(const std::string& aIdLote, const std::string& aXmlConciliacaoFinanceira);
  std::string CancelarConciliacaoFinanceira(const std::string& aChaveNFe, const std::string& aOrgao,
                                            const std::string& aVersaoAplicativo, const std::string& aDataHoraEvento,
                                            const std::string& aIdLote, const std::string& aFusoHorario,
                                            int aSequenciaEvento, const std::string& aNumProtocoloEvento);
  std::string CancelarConciliacaoFinanceira(const TCancelamentoConciliacaoFinanceira& aEvento);
  std::string CancelarConciliacaoFinanceira(const std::string& aIdLote, const std::string& aXmlConciliacaoFinanceira);

  // ---- EPEC (110140), sent to the national environment
  // One unsigned event per infNFe of aXmlEnvio, in a batch numbered aIdLote; the offset has no default.
  std::string MontarXmlEPEC(const std::string& aIdLote, const std::string& aXmlEnvio, const std::string& aDHEvento,
                            const std::string& aFusoHorario);
  std::string AssinarEPEC(const std::string& aXmlEPEC);
  // The answer as posted. Each event registered (136) gets "<key>-epec.xml" when SalvarLogsEmDisco;
  // a copy that fails is kept in ErroArquivoDestinatario.
  std::string EnviarEPEC(const std::string& aXmlEPECAssinado);

  // ---- ICMS-suspension extension requests (111500, 111501) and their cancellation (111502,
  // 111503): no recipient file. Items and quantities are paired by position.
  std::vector<std::string> Itens, Quantidades;
  std::string EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                      const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                      const std::string& aOrgao, const std::string& aTpEvento, int aSequenciaEvento,
                                      const std::string& aFusoHorario);
  std::string EnviarPedidoProrrogacao(const TPedidoProrrogacao& aEvento);
  std::string EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXmlPedProrrogacao);
  std::string CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                        const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                        const std::string& aTpEvento, int aSequenciaEvento,
                                        const std::string& aFusoHorario);
  std::string CancelarPedidoProrrogacao(const TCancelamentoPedidoProrrogacao& aEvento);
  // The answer as posted (still in its envelope).
  std::string CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXmlCancelamentoPedProrrogacao);
  // The answer to an extension request is the tax authority's own event: always refused.
  std::string EnviarEventoFisco(const std::string& aTpEvento);

  // ---- the national DF-e distribution
  std::string DiretorioDownloads;
  enum class TNSUKind { nkUltimo, nkEspecifico, nkConsChNFe };
  // The answer (retDistDFeInt). By key, a document found is written to DiretorioDownloads as
  // "<key>-nfe.xml" (a folder that cannot be created is an error).
  std::string ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                       const std::string& aNSU, TNSUKind aTipoNSU,
                                       const std::string& aChaveConsultada);

  // The older query of NF-e issued to the company since aUltNSU (blank: "0"); aIndNFe 0 to 2,
  // aIndEmi 0 or 1. Its layout names the company by CNPJ only. The answer (retConsNFeDest).
  std::string ConsultarNFeDestinadas(int aIndNFe, int aIndEmi, const std::string& aUltNSU);

  // The full NF-e of up to ten keys (commas or blanks between them). Each one answered 140 is
  // written to DiretorioDownloads as "<key>-NFe.xml" and OnDownloadNFe is raised with its path.
  std::string DownloadNFe(const std::string& aChavesNFe);
  std::function<void(const std::string& aFileName)> OnDownloadNFe;

  // ---- a resend of an event already registered (cStat 573, e.g. after a lost answer)
  // Asks the authority for the key's registered events (consSitNFe answer); set by the NF-e component.
  std::function<std::string(const std::string& aChaveNFe)> ConsultarSituacao;
  // True when the last send was answered 573 and the authority holds this very event (same Id and
  // same content): it was registered before; its registered copy (with its protocol) is kept as
  // the recipient file when that file is missing.
  bool EventoJaRegistrado() const { return fEventoJaRegistrado; }
  // The registered procEventoNFe fetched for that event.
  const std::string& EventoRegistrado() const { return fEventoRegistrado; }
  // True when the answer (a file name or the text) carries a retEvento with cStat 135 or 136.
  static bool EventoAutorizado(const std::string& aXmlOuArquivo);
  // The checks the long forms share: key, órgão, emitter document, sequence (1 to aMaxSeq),
  // event date-time and offset; aChecarDetalhe (the event's own values) runs before the sequence.
  void ChecarEvento(const std::string& aChaveNFe, const std::string& aOrgao, int aSequenciaEvento, int aMaxSeq,
                    const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                    const std::function<void()>& aChecarDetalhe = {});

 private:
  void ChecarChaveEvento(const std::string& aChaveNFe);
  // aQuem "" or " Autor"; aApenas92: the code must be 92 instead of a state code.
  void ChecarOrgaoEvento(const std::string& aOrgao, const std::string& aQuem, bool aApenas92);
  void ChecarEmitente();
  void ChecarSequencia(int aSequenciaEvento, int aMaxSeq);
  void ChecarFusoEvento(const std::string& aFusoHorario);
  // Key, órgão, author órgão (when given), sequence (to 99 with órgão 92, else 20), event
  // date-time, the family's own date-time (when it has a message), offset, emitter document.
  void ChecarCabecalho(const std::string& aChaveNFe, const std::string& aOrgao, const std::string* aOrgaoAutor,
                       bool aApenas92, int aSequenciaEvento, const std::string& aDataHoraEvento,
                       const std::string& aFuso, const std::string& aDataHoraPropria = "",
                       const std::string& aMsgDataHoraPropria = "");
  std::vector<std::string> ValoresCabecalho(const std::string& aChaveNFe, const std::string& aOrgao,
                                            const std::string& aDataHoraEvento, const std::string& aFuso,
                                            int aSequenciaEvento);
  // A family's short form: size, batch send, recipient copy of an accepted event, 573 handling.
  std::string EnviarEventoFamilia(const TFamiliaEvento& aFamilia, const std::string& aIdLote, const std::string& aXml);
  // A family's long form from its checks and its body builder.
  std::string MontarAssinarEnviar(const TFamiliaEvento& aFamilia, const std::string& aIdLote,
                                  const std::function<std::string()>& aMontar);
  // After a 573: fetches the registered event; keeps it as aArquivo when it is this very event.
  void TratarEventoJaRegistrado(const std::string& aXmlEvento, const std::string& aArquivo);
  // Logs and posts a query of the national environment (server-list key aOperacao of "AN",
  // envelope template aEnvelope, web service aServico); the answer.
  std::string PostarNacional(const std::string& aPedido, const std::string& aEnvelope, const std::string& aOperacao,
                             const std::string& aServico, const std::string& aSufixoLog, const std::string& aId);
  std::string MontarEventoEPEC(const std::string& aModelo, const std::string& aInfNFe, const std::string& aDHEvento,
                               const std::string& aFusoHorario);
  std::string HashImagem(const std::string& aChaveNFe, const std::string& aImagem);

  // A recipient file on request, refused with "Não foi possível gerar o XML Destinatário: " + aQual
  // unless the answer authorised the event.
  std::string GerarDestinatarioAutorizado(const std::string& aIDEvento, const std::string& aLogEvento,
                                          const std::string& aLogRetEvento, const std::string& aSalvarComo,
                                          const std::string& aTemplate, const std::string& aQual);
  // The authorisation check and the parameter lines shared by the four print operations; the
  // DANFE component with its XML set.
  vizPrintData::TvizNFeDanfe& PrepararImpressaoCCe(const std::string& aXmlCCe);
  void DefinirParametroCCe(const std::string& aNome, const std::string& aValor);
  void AplicarParametrosCCe();

  std::string FTpEvento;
  std::string fErroArquivoDestinatario;
  TvizImpressaoCCeSettings FImpressaoCCeSettings;
  std::vector<std::pair<std::string, std::string>> FPrintSettings;
  std::unique_ptr<vizPrintData::TvizNFeDanfe> FDanfePropria;
  bool fEventoJaRegistrado = false;
  std::string fEventoRegistrado;
};

}  // namespace vizNFe
