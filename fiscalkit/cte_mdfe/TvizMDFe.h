#pragma once
// The MDF-e component (cargo manifest, model 58, layout 3.00): its configuration store
// ("mdfeConfig.ini": sections "MDFE", "MAIL" and "DAMDFE"; passwords and the PIN stored
// protected), folders, the server lists of the two environments, the kit's server with every
// setting pushed at each use, the conversion of the manager's TX2 through the dataset control,
// the access key and the signing of the send structure with its QR-code supplement. Every failure
// is an exception of the MDF-e family (its line lands in "mdfe_exception.log").
//
//   vizMDFe::TvizMDFe mdfe;
//   mdfe.LoadConfig("");                             // host folder + "mdfeConfig.ini"
//   std::string xml = mdfe.ConverterTx2ParaXml(tx2);
//   std::string assinado = mdfe.AssinarMDFe(xml);
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizMDFeDatasetX.h"
#include "fiscalkit/foundation/vizConfigTabela.h"
#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"

namespace vizMDFe {

using vizMDFeUtils::TModoOperacaoMDFe;
using vizMDFeUtils::TVersaoManualMDFe;

// The MDF-e web-services page that a server list names in its "endereco=" line.
const char* EnderecoPortalMDFe(bool aProducao);
// Empty when the text is a usable MDF-e server list of the environment: its portal's "endereco="
// line and, for every state, the status, synchronous sending, query and event services;
// otherwise what is wrong.
std::string ValidarListaServidoresMDFe(const std::string& aTexto, bool aProducao);

// Which NSU a DF-e distribution query names: the last one received or one given.
enum class TNSUKind { nkUltimo, nkEspecifico };

// What the kit's local updater is asked to do besides updating.
enum TAutoUpdaterMDFeOption { auMDFeReiniciarAplicacao, auMDFeNaoAtualizarRTMs, auMDFeNaoMostrarProgresso };
using TAutoUpdaterMDFeOptions = std::set<TAutoUpdaterMDFeOption>;

// True when the local date of the instant is after 30 June 2024, the day the tax authority switched
// off the asynchronous batch reception and its receipt query.
bool ServicoAssincronoDesativado(std::chrono::system_clock::time_point aAgora);

using TOnProgressEvent = std::function<void(const std::string& aMessage)>;
using TOnLogEvent =
    std::function<void(const std::string& aSufix, const std::string& aId, const std::string& aFilename)>;

class TvizMDFe : public vizGov::TvizVerificacaoCertificados {
 public:
  TvizMDFe();
  virtual ~TvizMDFe();
  TvizMDFe(const TvizMDFe&) = delete;
  TvizMDFe& operator=(const TvizMDFe&) = delete;

  // ---- plain properties
  TModoOperacaoMDFe ModoOperacao = vizMDFeUtils::moNormal;
  std::string CNPJ;
  std::string UF;
  vizCodes::TAmbienteKind Ambiente = vizCodes::akHomologacao;
  std::string ArquivoServidoresHom, ArquivoServidoresProd;
  bool ValidarEsquemaAntesEnvio = false;
  int TimeOut = 0;  // milliseconds; 0 takes the kit's default
  TVersaoManualMDFe VersaoManual = vizMDFeUtils::vm30a;
  std::string NomeCertificado;
  std::string PinCode;  // a secret, stored protected
  std::string Proxy, UsuarioProxy, SenhaProxy;
  std::string CaracteresRemoverAcentos = "áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇºª";
  int MaxSizeLoteEnvio = 2048;  // KB
  vizCodes::TCertificadoKind TipoCertificado = vizCodes::ckMemory;
  std::string CaminhoCertificado;
  std::string SenhaCertificado;  // a secret, stored protected
  bool AtualizarArquivoServidores = true;
  std::string HttpLibs;
  // Where the server lists are downloaded from (the kit's download address; empty: no download).
  std::string UrlServidores;
  // The kit's local updater service (an address of this machine only).
  std::string UrlAtualizador = "http://127.0.0.1:3210/atualizar";
  // PEM file of the certificate authorities trusted for the tax authority's servers (empty: the
  // system's).
  std::string ArquivoCAConfiavel;
  // The company certificate's authorities and revocation list: the base TvizVerificacaoCertificados.
  // Key of the protection of stored secrets (empty: the kit's key). Never stored.
  std::string ChaveCriptografia;
  TOnProgressEvent OnProgress;
  TOnLogEvent OnLog;
  // The clock the date gates read (the system clock unless replaced).
  std::function<std::chrono::system_clock::time_point()> Relogio = [] { return std::chrono::system_clock::now(); };

  std::string Versao() const { return "10.1.66.6416"; }
  rtl::TStringList& ErrosValidador() { return FErrosValidador; }
  vizSettings::TDAMDFESettings& DAMDFESettings() { return FDAMDFESettings; }
  vizMDFeUtils::TvizEmailSettings& EmailSettings() { return FEmailSettings; }

  // ---- folders: the value (or its default, stored at the first read) resolved against the host
  // folder; the log, error-log, temporary and recipient folders are created when missing.
  std::string DiretorioLog();
  void SetDiretorioLog(const std::string& aValue) { FDiretorioLog = aValue; }
  std::string DiretorioLogErro();
  // Also the folder of the MDF-e exception log.
  void SetDiretorioLogErro(const std::string& aValue);
  std::string DiretorioEsquemas();
  void SetDiretorioEsquemas(const std::string& aValue) { FDiretorioEsquemas = aValue; }
  std::string DiretorioTemplates();
  void SetDiretorioTemplates(const std::string& aValue) { FDiretorioTemplates = aValue; }
  std::string DiretorioTemporario();
  void SetDiretorioTemporario(const std::string& aValue) { FDiretorioTemporario = aValue; }
  std::string DiretorioXmlDestinatario();
  void SetDiretorioXmlDestinatario(const std::string& aValue) { FDiretorioXmlDestinatario = aValue; }

  // ---- configuration store
  void LoadConfig(const std::string& aConfigFile);
  void LoadConfig(rtl::TMemIniFile* aIniContent);
  void SaveConfig(const std::string& aConfigFile);
  void SaveConfig(rtl::TMemIniFile* aIniContent);
  // The configuration file a name stands for (empty: "mdfeConfig.ini" of the host folder).
  std::string ResolverArquivoConfig(const std::string& aConfigFile);
  // Raises EvizMDFeCheckConfigException with the first setting that is wrong.
  void CheckConfig();
  // Runs the kit's certificate check; failures as EvizMDFeChecaCertificadoException.
  void CheckCertificate();
  // IBGE code of one of the 27 states (any case); raises "UF %s não encontrada.".
  int ObterCodigoUF(const std::string& aUF);

  // ---- certificates and XML utilities
  // The list receives the names of the certificates the kit's store holds, one per line.
  void ListarCertificados(rtl::TStringList* aList);
  bool RemoverCertificado(const std::string& CertificateName);
  // When the configured certificate expires.
  rtl::TDateTime GetVencimentoCertificado();
  std::string ReformatXml(const std::string& aXml);
  // The XML of a base64 gzip text (a docZip); failures as EvizMDFeDescompactarXMLException.
  std::string DescompactarXMLZip(const std::string& aXML);
  // Asks the kit's local updater for version aVersao (four numbers separated by "."); true when it
  // answered with a text.
  bool AtualizarVersao(const std::string& aVersao, const TAutoUpdaterMDFeOptions& aOpcoes);
  // The request itself (overridable): the updater's answer.
  virtual std::string SolicitarAtualizacaoLocal(const std::string& aVersao, const std::string& aDocumento,
                                                const std::string& aContent, const std::string& aMethod,
                                                const std::string& aURL, int aTimeout, int aPid);

  // ---- service frame
  // The layout version of VersaoManual ("3.00" for 3.00a and 3.00b).
  std::string ObterVersaoLeiaute() const;
  std::string ObterTpAmb() const { return Ambiente == vizCodes::akProducao ? "1" : "2"; }
  std::string ObterCodigoUFLocal() const;
  // The address of a service in the open server list (section UF).
  std::string ObterUrlServico(const std::string& aServico);
  // Refreshes the server lists from UrlServidores (at most every 4 hours); never fails: a download
  // that does not parse or lacks its services leaves the old lists.
  void UpdateIniServidores();
  // The built-in template of that name; raises "Arquivo de template não encontrado: %s".
  std::string ObterTemplate(const std::string& aNome);
  // "<Esquemas>/<manual version>/".
  std::string DiretorioMapeamento();
  std::string ArquivoMapeamento() { return DiretorioMapeamento() + "Mapping.txt"; }
  // The mappings of the two payment events given as TX2.
  std::string ArquivoMapeamentoPagtoOper() { return DiretorioMapeamento() + "MappingPagtoOperMDFe.txt"; }
  std::string ArquivoMapeamentoAlteracaoPagtoServ() {
    return DiretorioMapeamento() + "MappingAlteracaoPagtoServMDFe.txt";
  }
  std::string ObterArquivoEsquema(const std::string& aComando);
  // Validates a text against the schema of a command of the mapping's ValidarXML section; errors
  // fill ErrosValidador and raise EvizMDFeFalhaEsquemaException.
  void ValidarEsquema(const std::string& aXml, const std::string& aComando);
  // Certificate, size, signature and (when ValidarEsquemaAntesEnvio) the schemas of the batch and
  // its transport mode.
  void ValidarLoteParaEnvio(const std::string& aXmlLote);
  // The kit's server with every current setting pushed into it.
  vizGov::TvizGovX& ObterGovX();
  vizGov::TvizGovUtils& ObterGovUtils();

  // ---- conversion and signing
  // The manifest XML (enviMDFe) of a TX2 text or file of the manager's builder.
  std::string ConverterTx2ParaXml(const std::string& aTx2);
  // The TX2 of a JSON text or file: a list whose texts are the TX2 commands of the mapping and whose
  // objects hold TX2 keys and values, in order. Failures: "Erro ao gerar XML por Json: " and why.
  std::string ConverterJsonParaTx2(const std::string& aJsonFile);
  // The manifest XML of such a JSON.
  std::string ConverterJsonParaXml(const std::string& aJsonFile);
  // The signed send structure (enviMDFe with one MDFe, its infMDFeSupl after infMDFe from 3.00a).
  std::string AssinarMDFe(const std::string& aXmlMDFe);
  // The 44-digit access key ("000" before an 11-digit CPF from 3.00).
  std::string CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNumMDFe,
                           const std::string& aTipoEmissao, const std::string& aCodMDFe);
  // ---- web services (SOAP 1.2, client certificate)
  // The state's status answer (retConsStatServMDFe).
  std::string StatusDoServicoMDFe();
  // Sends one signed manifest to the synchronous reception; answers retMDFe. An authorised one
  // leaves "<key>-mdfe.xml" in DiretorioXmlDestinatario; when that file cannot be written the
  // answer is still returned, the reason is in ErroArquivoDestinatario and the key file stays, so
  // that ConsultarMDFe writes it later. After a lost answer, query the key before sending again.
  std::string EnviarMDFeSincrono(const std::string& aXmlMDFe);
  // Sends a signed batch to the asynchronous reception (retEnviMDFe); the receipt number gets a key
  // file so that ConsultarReciboMDFe writes "<key>-mdfe.xml". Switched off after 2024-06-30.
  std::string EnviarMDFe(const std::string& aXmlMDFe, const std::string& aNumLote);
  // The processing of a receipt (retConsReciMDFe); an authorised manifest gets its "-mdfe.xml".
  // Switched off after 2024-06-30.
  std::string ConsultarReciboMDFe(const std::string& aNumRecibo);
  // The issuer's manifests not yet closed (retConsMDFeNaoEnc).
  std::string ConsultarNaoEncerradas();
  // The DF-e distribution to an interested party from an NSU ("0" or 15 digits).
  std::string ConsultarDistribuicaoDFe(const std::string& aCNPJCPF, const std::string& aNSU, TNSUKind aTipoNSU);
  // Saves every document of a distribution answer (cStat 138) as "<key><ending>" in aDiretorio
  // (empty: "<recipient folder>/DFe/"); a document whose key is not 44 digits is an error.
  void TratarXMLRetornoDFe(const std::string& aXML, const std::string& aDiretorio);
  // The state's answer about the manifest of the key (retConsSitMDFe); an authorised, cancelled or
  // closed one whose key file is still there gets its "<key>-mdfe.xml".
  std::string ConsultarMDFe(const std::string& aChaveMDFe);
  // The processed manifest (mdfeProc) of the key's key file and the answer, written as
  // "<key>-mdfe.xml"; empty when there is no key file.
  std::string GerarXMLDestinatarioMDFe(const std::string& aNumDoc, vizMDFeUtils::TTipoOperacaoMDFe aTipo,
                                       const std::string& aLogConsulta);
  // The processed manifest of a send text (or log file) and an answer (or log file), saved as
  // aSalvarComo when given.
  std::string GerarXMLDestinatarioMDFe(const std::string& aChaveMDFe, const std::string& aLogEnvio,
                                       const std::string& aLogConsulta, const std::string& aSalvarComo);
  // Why the last authorised manifest's "-mdfe.xml" could not be written ("" when it was).
  std::string ErroArquivoDestinatario;
  // A 300a envelope of a template: state code, layout version and the content.
  std::string MontarEnvelope(const std::string& aConteudo, const std::string& aTemplate);

  // ---- events of a manifest (cancellation, closing, driver inclusion). The date and time take the
  // zone (empty: "-03:00") unless they carry one; texts of the caller are escaped. A registered
  // event (135) leaves "<key>-can.xml", "-enc.xml" or "-inccond.xml" (procEventoMDFe); when that
  // file cannot be written the answer is still returned and the reason is in
  // ErroArquivoDestinatario. Answers retEventoMDFe.
  std::string CancelarMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                           const std::string& aJustificativa, const std::string& aDHEvento,
                           const std::string& aSequenciaEvento, const std::string& aFusoHorario);
  std::string EncerrarMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                           const std::string& aDHEvento, const std::string& aSequenciaEvento,
                           const std::string& aDataEncerramento, const std::string& aCodUFEncerramento,
                           const std::string& aCodMunicipioEncerramento, const std::string& aFusoHorario,
                           const std::string& aEncPorTerceiro);
  std::string IncluirCondutorMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                  const std::string& aDHEvento, const std::string& aSequenciaEvento,
                                  const std::string& aNomeCondutor, const std::string& aCPFCondutor,
                                  const std::string& aFusoHorario);
  // Inclusion of fiscal documents: the three ";" lists give one infDoc each, in order, and must
  // have as many codes as names and keys.
  std::string InclusaoDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo, const std::string& aDHEvento,
                          const std::string& aSequenciaEvento, const std::string& aCodigoMunicipioCarga,
                          const std::string& aNomeMunicipioCarregamento, const std::string& aListaCodMuniciopioDescarga,
                          const std::string& aListaNomeMunicipioDescarga, const std::string& aListaChave,
                          const std::string& aFusoHorario);
  // Payment of the operation and change of the service payment: aXmlEvento is the detEvento
  // content (evPagtoOperMDFe, evAlteracaoPagtoServMDFe), checked against its schema before the
  // send when ValidarEsquemaAntesEnvio.
  std::string PagamentoOperacaoMDFe(const std::string& aChaveMDFe, const std::string& aDHEvento,
                                    const std::string& aSequenciaEvento, const std::string& aFusoHorario,
                                    const std::string& aXmlEvento);
  std::string AlteracaoPagamentoServicoMDFe(const std::string& aChaveMDFe, const std::string& aDHEvento,
                                            const std::string& aSequenciaEvento, const std::string& aFusoHorario,
                                            const std::string& aXmlEvento);
  // The same two events with their detail given as TX2 (text or file), converted through the
  // payment mappings of the schema folder ("MappingPagtoOperMDFe.txt",
  // "MappingAlteracaoPagtoServMDFe.txt"); the dataset control's errors pass unchanged.
  std::string PagamentoOperacaoMDFePorTX2(const std::string& aChaveMDFe, const std::string& aDHEvento,
                                          const std::string& aSequenciaEvento, const std::string& aFusoHorario,
                                          const std::string& aTx2Evento);
  std::string AlteracaoPagamentoServicoMDFePorTX2(const std::string& aChaveMDFe, const std::string& aDHEvento,
                                                  const std::string& aSequenciaEvento, const std::string& aFusoHorario,
                                                  const std::string& aTx2Evento);
  // Confirmation of the transport service; the zone is added to a date without one in every version.
  std::string ConfirmarServicoMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                   const std::string& aDhEvento, const std::string& aSequenciaEvento,
                                   const std::string& aFusoHorario);
  // The signed event (eventoMDFe with its infEvento signed).
  std::string AssinarEventoMDFe(const std::string& aXmlEvento);
  // The processed event (procEventoMDFe of the layout version) of a signed event and its answer
  // (texts or log files), saved under the key and the ending of its kind.
  std::string GerarXMLEventoDestinatarioMDFe(const std::string& aChaveMDFe, vizMDFeUtils::TTipoOperacaoMDFe aTipoEvento,
                                             const std::string& aLogEnv, const std::string& aLogRet);

  // ---- DAMDFE
  // Exports the DAMDFE of a processed manifest (with its cancellation or closing event, when given:
  // the stripe CANCELADA or ENCERRADA) to aSalvarComo in the format (1: PDF), with the template
  // aArquivoRtm (empty: the settings' one).
  void ExportarMDFe(const std::string& aXMLDestinatario, const std::string& aArquivoRtm, int aFormato,
                    const std::string& aSalvarComo);
  // The export with the preview phrase ("PREVISÃO DE DAMDFE. SEM VALOR FISCAL").
  void ExportarPreverDAMDFE(const std::string& aXMLDestinatario, const std::string& aArquivoRtm, int aFormato,
                            const std::string& aSalvarComo);
  // Prints on aImpressora (empty: the default printer; without a spooler the PDF lands in
  // DiretorioTemporario).
  void ImprimirMDFe(const std::string& aXMLDestinatario, const std::string& aArquivoRtm,
                    const std::string& aImpressora);
  // The report engine's preview, plain or with the preview phrase.
  void VisualizarMDFe(const std::string& aXML, const std::string& aArquivoRtm);
  void PreverMDFe(const std::string& aXML, const std::string& aArquivoRtm);
  // The report template designer on the DAMDFE data.
  void EditarModeloMDFe(const std::string& aXML, const std::string& aArquivoRtm);

  // ---- e-mail
  // Mails an MDF-e or event XML (text or file) to aEmailDestinatario (empty: the settings'), with
  // the DAMDFE PDF of a manifest when AnexarDAMDFEPDF and the comma-separated files of aOutros;
  // the temporary files go whatever happens.
  void EnviaEmailXMLMDFe(const std::string& aArquivoXML, const std::string& aOutros,
                         const std::string& aEmailDestinatario);
  // Builds the processed manifest (toEnvio) or its cancellation or closing event from the send and
  // answer logs (files or texts) and mails it as the other overload does.
  void EnviaEmailXMLMDFe(const std::string& aChave, vizMDFeUtils::TTipoOperacaoMDFe aTipoOperacao,
                         const std::string& aLogEnvio, const std::string& aLogRetorno, const std::string& aOutros,
                         const std::string& aEmailDestinatario);
  // Sends a test message to EmailDestinatario; empty on success, else the error text (never raises).
  std::string TestarEmailConfig();

  // Raises the dataset exception whose class matches the control's message.
  [[noreturn]] static void TratarExcecaoDataset(const std::exception& e);

 protected:
  void DoOnProgress(const std::string& aMensagem) {
    if (OnProgress) OnProgress(aMensagem);
  }
  void CarregarConfiguracoes(rtl::TMemIniFile& aIni);
  void SalvarConfiguracoes(rtl::TMemIniFile& aIni);
  // The store's keys and how this component reads and writes them.
  static const std::vector<vizConfigStore::TChave<TvizMDFe>>& TabelaConfig();
  static const vizConfigStore::TRegrasConfig<TvizMDFe>& RegrasConfig();
  std::string IncluirQrCode(const std::string& aXml);
  // The text to sign: accents replaced, bare ampersands escaped, wrapped in the template when it
  // has no aRaiz element, an old signature removed.
  std::string PrepararAssinatura(const std::string& aXml, const std::string& aRaiz, const std::string& aTemplate,
                                 const std::string& aProgressoEstrutura);
  // Raises "O MDFe não possui assinatura" for a text without a signature ("XML inválido" when unreadable).
  void ValidarAssinatura(const std::string& aXml);
  // Signs the infMDFe (or infEvento) of its Id.
  std::string AssinarPorId(const std::string& aXml, bool aEvento);
  void ConfigurarAssinatura(const std::string& aElemento);
  std::string ObterIdAssinatura(const std::string& aXml, bool aEvento);
  rtl::TMemIniFile& ObterArquivoServidores();
  // Key files: one per access key of a send log (and per receipt), pointing at the log.
  void GravarChavesTemporarias(const std::string& aLogEnvio);
  void GravarChaveTemporaria(const std::string& aNome, const std::string& aLogEnvio);
  std::string LerLogEnvioChave(const std::string& aNome);
  void ApagarChaveTemporaria(const std::string& aNome);
  void ValidarParametrosEvento(const std::string& aChave, const std::string& aFuso, const std::string& aDHEvento,
                               const std::string& aSequencia);
  std::string EnviarEvento(const std::string& aChave, const std::string& aEventoAssinado, std::string aSufixoEnvio,
                           std::string aSufixoRetorno, const std::string& aNomeEvento);
  // One query of the common road: the request of template Modelo + ".xml" (layout version,
  // environment, then Valores), its log, its schema, the 300a or 300b envelope, the post and the
  // answer's log.
  struct TConsultaMDFe {
    std::string Nome, Modelo;
    std::vector<std::string> Valores;
    std::string SufixoPedido, Id, Comando, Servico, Wsdl, Acao, Resultado, SufixoResposta;
    bool Comprimir;  // the envelope goes through CompressXml
  };
  std::string ExecutarConsulta(const TConsultaMDFe& q);
  // The situation request of a key and the state's answer (retConsSitMDFe), nothing more.
  std::string ConsultarSituacao(const std::string& aChaveMDFe);
  // The state's record (retEventoMDFe) of this very signed event (its digest, type and sequence),
  // registered, from the query of its key; empty when the state has none or cannot be asked.
  std::string EventoRegistrado(const std::string& aChave, const std::string& aEventoAssinado);
  struct TEventoMDFe;
  // The event of that kind for the key, date and time, sequence and zone of a call.
  static TEventoMDFe EventoDoTipo(vizMDFeUtils::TTipoOperacaoMDFe aTipo, const std::string& aChave,
                                  const std::string& aDHEvento, const std::string& aSequencia,
                                  const std::string& aFuso);
  // The two payment events: the caller's detail XML as the whole detEvento.
  std::string EventoPagamento(vizMDFeUtils::TTipoOperacaoMDFe aTipo, const std::string& aAbertura,
                              const std::string& aChaveMDFe, const std::string& aDHEvento,
                              const std::string& aSequenciaEvento, const std::string& aFusoHorario,
                              const std::string& aXmlEvento);
  // The detail XML of a payment event's TX2 (toPagamentoOperacao or toAlteracaoPagamentoServico),
  // through a dataset control of its own.
  std::string DetalhePagamentoPorTX2(vizMDFeUtils::TTipoOperacaoMDFe aTipo, const std::string& aTx2Evento);
  std::string ExecutarEvento(const TEventoMDFe& e);
  // Writes the XML attachment, adds the DAMDFE and the other files, mails them and removes the
  // temporary files (and aTemporario) whatever happens.
  void EnviarEmailAnexos(const std::string& aXml, const std::string& aArquivoXml, const std::string& aPdf,
                         bool aAnexarPdf, const std::string& aOutros, const std::string& aEmailDestinatario,
                         const std::string& aTemporario);
  struct TRelatorioMDFe;
  void ExecutarRelatorio(const TRelatorioMDFe& r, const std::string& aXml, const std::string& aArquivoRtm);
  void ExportarDamdfe(const std::string& aNome, bool aPrever, const std::string& aXMLDestinatario,
                      const std::string& aArquivoRtm, int aFormato, const std::string& aSalvarComo);
  // The base lines of the print parameters (CR LF, final CR LF).
  std::string MontarParametrosImpressao();
  // The answer's status inside infProt; raises when the answer is no MDF-e answer at all.
  std::string StatusProtocolo(const std::string& aResposta, const std::string& aRaiz);

 private:
  // One synchronous send of the signed manifest (log, key files, post, processed file when authorised).
  std::string EnviarMDFeSincronoUm(const std::string& aXmlMDFe, const std::string& aSemAcentos, const std::string& aChave);
  std::string Proteger(const std::string& aValor);
  std::string Desproteger(const std::string& aValor);

  std::string FDiretorioLog, FDiretorioLogErro, FDiretorioEsquemas, FDiretorioTemplates, FDiretorioTemporario,
      FDiretorioXmlDestinatario;
  rtl::TStringList FErrosValidador;
  vizSettings::TDAMDFESettings FDAMDFESettings;
  vizMDFeUtils::TvizEmailSettings FEmailSettings;
  std::unique_ptr<vizGov::TvizGovX> FGov;
  std::unique_ptr<vizGov::TvizGovUtils> FUtils;
  std::unique_ptr<TvizMDFeDatasetX> FDataset;
  std::unique_ptr<rtl::TMemIniFile> FServidores;
  std::string FArquivoServidoresAberto;
  bool FAmbienteInvalido = false;  // the store named no environment (1 or 2)
};

}  // namespace vizMDFe
