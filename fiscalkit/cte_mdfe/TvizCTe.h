#pragma once
// The CT-e component: its print settings, the 27 states, and its configuration store
// ("cteConfig.ini": sections "CTE", "DACTE" and "MAIL"; passwords and the PIN stored protected).
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "fiscalkit/cte_mdfe/TvizCTeDacte.h"
#include "fiscalkit/cte_mdfe/TvizCTeDataSet.h"
#include "fiscalkit/cte_mdfe/TvizCTeEventos.h"
#include "fiscalkit/cte_mdfe/TvizCustomCTe.h"
#include "fiscalkit/foundation/vizConfigTabela.h"
#include "platform/rtl/FileStamp.h"

namespace vizCTe {

// The DACTE print settings.
struct TDacteSettings {
  std::string ModeloRetrato = "retrato.rtm";
  std::string ModeloRTMCCe = "modeloCCe.rtm";
  std::string ModeloPaisagem = "paisagem.rtm";
  int QtdeCopias = 1;
  std::string LogotipoEmitente;
  std::string FraseHomologacao = "SEM VALOR FISCAL";
  std::string FraseContingencia = "DACTE em Contingência - impresso em decorrência de problemas técnicos";
  std::string LineDelimiter;
  std::string ModeloRetratoSimplificado = "retratosimplificado.rtm";
  std::string ModeloPaisagemSimplificado = "paisagemsimplificado.rtm";
  std::string VersaoManual;  // the manual version text of the component
};

// The web-services page of the national CT-e portal that a server list names in its "endereco=" line.
const char* EnderecoPortalCTe(bool aProducao);
// Empty when the text is a usable CT-e server list of the environment: its portal's "endereco="
// line and, for every state and both contingency authorities, the status, synchronous sending and
// protocol query services; otherwise what is wrong.
std::string ValidarListaServidoresCTe(const std::string& aTexto, bool aProducao);

// Which NSU a distribution request names.
enum TNSUKind { nkUltimo, nkEspecifico, nkConsChNFe };

class TvizCTe : public TvizCustomCTe {
 public:
  TvizCTe();
  ~TvizCTe() override;

  int MaxSizeLoteEnvio = 500;  // KB
  bool AnexarDactePDF = true;
  bool AtualizarArquivoServidores = true;
  // Where the server lists are downloaded from (the kit's download address; empty: no download).
  std::string UrlServidores;
  TOnArquivoXmlEvent OnGenerateXMLTomadorServico, OnXmlcanDestinatario, OnXmlEveDestinatario;

  TVersaoManualCTe VersaoManual() const { return FVersaoManual; }
  void SetVersaoManual(TVersaoManualCTe aValue);
  TDacteSettings& DacteSettings() { return FDacteSettings; }
  const std::string& UF() const { return Local(); }
  void SetUF(const std::string& aValue) { SetLocal(aValue); }
  std::string GetNameSpaceCTe() const { return "http://www.portalfiscal.inf.br/cte"; }
  // The schema folder of the manual version ("<Esquemas>/4.00/", the simplified one in "SIMP/").
  std::string GetDiretorioEsquemasVersao(bool aSimplificado) const;

  // Key "<version>\<state>\<file>" of the built-in store.
  std::string LoadTemplate(const std::string& aXMLFileName) override;
  int ObterCodigoUF(const std::string& aUF);

  // ---- configuration store
  void LoadConfig(const std::string& aConfigFile);
  void LoadConfig(rtl::TMemIniFile* aIniContent);
  void SaveConfig(const std::string& aConfigFile);
  void SaveConfig(rtl::TMemIniFile* aIniContent);
  void CheckConfig(const std::string& aConfigFile = "");
  void ChecarEmailConfig();
  // Sends a test message to EmailDestinatario; empty on success, else the error text.
  std::string TestarEmailConfig();

  // ---- service frame
  // The state's status answer (the retConsStatServCTe element).
  std::string StatusDoServico();
  // Refreshes the server lists from the kit's download address (at most every 4 hours); never
  // fails: a download that does not parse or lacks its services leaves the old lists.
  void UpdateIniServidores();
  // Runs the kit's certificate check; failures as EvizCTeChecaCertificadoException.
  void ChecarCertificado();
  // The manual version an XML is written in (vm400 when it names none of the older ones).
  static TVersaoManualCTe ObterVersaoXml(const std::string& aXml);
  // Raises EvizCTeVersaoManualException when the XML's version does not fit VersaoManual.
  void ChecarVersaoXml(const std::string& aXml);
  // The schema file of a request command, from the version's mapping file.
  std::string ObterArquivoEsquema(const std::string& aComando, bool aSimplificado);
  // Validates a request by its command (when ValidarEsquemaAntesEnvio; the mapping is always
  // looked up).
  void ValidarXmlComando(const std::string& aXml, const std::string& aComando, bool aSimplificado);
  // The answer element of a SOAP answer, or the text unchanged when it holds none of the known ones.
  std::string DesenveloparResposta(const std::string& aResposta);

  // ---- conversion, signing and sending
  // The CT-e XML of a TX2 text (it holds INCLUIRCTE) or TX2 file.
  std::string GerarXMLporTX2(const std::string& aTX2File);
  // The CT-e XML of a JSON text (or file) of the TX2 steps: its commands (those of the mappings'
  // "comandos") and objects of TX2 keys, converted as GerarXMLporTX2 does.
  std::string GerarXMLporJson(const std::string& aJsonFile);
  // A document model loaded from a CT-e XML text or file; the caller owns it.
  std::unique_ptr<TvizCTeDataSet> ConverteXmlparaDataSet(const std::string& aXML);
  // Signs every CT-e of the text (at most 50, no Id twice), with its QR code where the server
  // list names the query address; aXML keeps the text after the accent replacement.
  std::string AssinarCT(std::string& aXML);
  // Signs the element of the first Id of the text.
  void AssinarXml(std::string& aXml);
  // Signs the element of that Id.
  void AssinarXml(std::string& aXml, const std::string& Id);
  // The checks before a send (certificate, size, signature, schemas of the document and its
  // mode); answers the batch unchanged.
  std::string ValidarLoteParaEnvio(const std::string& aNumLote, const std::string& aLoteCTs);
  // Sends one signed CT-e (or CTeSimp) to the synchronous authorisation; answers retCTe. An
  // authorised one leaves "<key>-cte.xml" in DiretorioXmlTomadorServico.
  std::string EnviarCTSincrono(const std::string& aXML);
  // The batch send of manual 3.00 (switched off from 4.00).
  std::string EnviarCT(const std::string& aNumLote, const std::string& aLoteCTs);
  std::string ExtrairRecibo(const std::string& aXML);
  std::string ExtrairProtocolo(const std::string& aXML);
  // Writes "<key>-cte.xml" after an authorisation, from the key's (or receipt's) marker and its
  // send log, with the protocol of aNomeLog; nothing without a marker or with logs off.
  void GerarXmlTomadorAutorizado(bool aPorChave, const std::string& aChave, const std::string& aNumRecibo,
                                 const std::string& aNomeLog, bool aSimplificado);
  // Why the last authorised document's "-cte.xml" could not be written ("" when it was); its
  // marker stays, so that ConsultarCT writes it later.
  std::string ErroArquivoTomadorServico;

  // ---- recipient files and e-mail
  // The processed CT-e (cteProc, or cteSimpProc) of the key from its send log and its receipt- or
  // key-query log (each a path, a name of the log folder, or the XML itself), saved as aSalvarComo;
  // the key's marker file goes.
  std::string GerarXMLEnvioTomadorServico(const std::string& aIdCTe, const std::string& aLogEnvLote,
                                          const std::string& aLogConsReciboOuChave, const std::string& aSalvarComo);
  // True when the recipient file's signature is there and verifies and its DigestValue equals the
  // protocol's digVal; otherwise aErrorList (when given) gets one line per failed check.
  bool ValidarArquivoXmlDestinatario(const std::string& aXml, rtl::TStringList* aErrorList);
  // Mails the processed CT-e of the key (built from the logs when given, else taken from the
  // recipient folder as "<key>.xml" or "<key>-cte.xml"), then its cancellation, correction letter,
  // EPEC and multimodal files, then the DACTE PDF (AnexarDactePDF) to the taker. The copies are
  // made afresh in a folder of their own and removed after. True when sent; failures raise.
  bool EnviarConhecimentoTomador(const std::string& aIdCTe, const std::string& aLogEnvLote,
                                 const std::string& aLogConsRecibo);
  // Mails a correction letter: a file, or the key's "<key>-cce.xml" of the recipient folder.
  void EnviarCCeTomador(const std::string& aCCe);
  // Mails the DACTE PDF, then the CT-e XML (either may be empty, not both), then the files of
  // aAnexos (comma-separated) to EmailSettings' recipient. A missing file raises; true when the
  // server took the message, false when it could not be sent.
  bool EnviarConhecimentoTomadorAnexos(const std::string& aCaminhoXML, const std::string& aCaminhoPDF,
                                       const std::string& aAnexos);

  // ---- DACTE and correction-letter print
  // A template or logo: an empty name or an existing file as given, else the file of that name in
  // "<templates>/<version>/Dacte/" ("<templates>/cce/Impressao/" for the kind "ModeloRTMCCe");
  // none there raises "Arquivo de <kind> não encontrado".
  std::string ObterNomeCompletoArquivoDACTE(const std::string& aTipoArquivo, const std::string& aArquivo);
  // Rebuilds the print parameter text from the DACTE settings; the text. A correction letter
  // (aCCe) prints with its own template only: the four DACTE templates are then named as found,
  // and one that is missing is no failure.
  std::string PreencherPrintSettings(bool aCCe = false);
  // The last print parameter text handed to the DACTE or the letter.
  std::string ParametrosImpressao() const { return FParametrosImpressao.Text(); }
  // The DACTE of a CT-e XML (with its cancellation, the cancelled stripe); aArquivoRtm, when it
  // exists, replaces the configured template. Failures as EvizCTeException (a version that does
  // not fit as EvizCTeVersaoManualException).
  void ImprimirDACTE(const std::string& aXML, const std::string& aArquivoRtm, const std::string& aImpressora);
  void VisualizarDACTE(const std::string& aXML, const std::string& aArquivoRtm);
  // The preview of a CT-e not yet authorised.
  void PreverDACTE(const std::string& aXML, const std::string& aArquivoRtm);
  void EditarModeloDACTE(const std::string& aXML, const std::string& aArquivoRtm);
  void ExportarDACTEParaPDF(const std::string& aXML, const std::string& aArquivoRtm, const std::string& aFileName,
                            int aFormataExportacao);
  // Prints (or exports as PDF into aExportarArquivoPara) every XML of the folder tree; a file that
  // fails is logged and the others go on; then the failed ones are raised in one error.
  void ImprimirDacteXmlDiretorio(const std::string& aDiretorioXml, const std::string& aArquivoModelo,
                                 const std::string& aExportarArquivoPara, const std::string& aImpressora);
  // The correction letter (procEventoCTe) through the event component's print.
  virtual void ImprimirCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm, const std::string& aImpressora);
  virtual void VisualizarCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm);
  virtual void EditarModeloCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm);
  virtual void ExportarCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm, const std::string& aFileName,
                           int aFormataExportacao);
  TvizCTeDacte& GetDacte();

  // ---- events
  // The internal event component, with this component's settings copied into it.
  TvizCTeEventos& Eventos();
  // Copies this component's settings into the event component (its proxy, time-out and secure
  // connection too, so that events honour them), and lets it query a key after a lost answer.
  virtual void ConfigurarEventos();
  // Cancels an authorised CT-e by event (110111); the answer (retEventoCTe). A registered
  // cancellation (135) leaves "<key>-can.xml" when logs are kept on disk; a file that cannot be
  // written is told in ErroArquivoEvento, the answer is returned all the same.
  std::string CancelarCTEvento(const std::string& aChaveCTe, const std::string& aNumProtocolo,
                               const std::string& aJustificativa, const std::string& aDataHoraEvento,
                               const std::string& aSequenciaEvento);
  // Always raises: the cancellation is an event.
  std::string CancelarCT(const std::string& aChave, const std::string& aNumProtocolo, const std::string& aJustificativa);
  // The correction letter of a key; aXmlEvento is its evCCeCTe group.
  std::string EnviarCCe(const std::string& aChaveCTe, const std::string& aDataHoraEvento, const std::string& aXmlEvento,
                        const std::string& aSequenciaEvento);
  // The correction letter of a complete unsigned infEvento, and that infEvento from a TX2.
  std::string EnviarCCe(const std::string& aXmlEvento);
  std::string GerarXMLCCeporTX2(const std::string& aTX2File);
  // The service in disagreement (610110): the observation (15 to 255 characters) in the detail,
  // sent to the key's state.
  std::string EnviarDesacordo(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                              const std::string& aObservacao, const std::string& aSequenciaEvento);
  // Cancels the disagreement event of that protocol (610111; manual 4.00).
  std::string CancelarDesacordo(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                const std::string& aNumProtocolo, const std::string& aSequenciaEvento);
  // The delivery proof (110180): who received, where, the hash of the image (a file, or its Base64
  // text) and the NF-e keys delivered (";" between them, or the 45th character of a longer list).
  std::string EnviarComprovanteEntrega(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                       const std::string& aNumProtocolo, const std::string& aDataHoraEntrega,
                                       const std::string& aDocumentoPessoa, const std::string& aNomePessoa,
                                       const std::string& aLatitude, const std::string& aLongitude,
                                       const std::string& aPathImagemEntrega, const std::string& aListaChavesNFe,
                                       const std::string& aSequenciaEvento);
  std::string CancelarComprovanteEntrega(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                         const std::string& aNumProtocolo, const std::string& aNumProtocoloCE,
                                         const std::string& aSequenciaEvento);
  // The delivery failure (110190; manual 4.00); the justification goes only with reason "4".
  std::string EnviarInsucessoEntrega(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                     const std::string& aNumProtocolo, const std::string& aDataHoraTentativa,
                                     const std::string& aNumTentativas, const std::string& aTpMotivo,
                                     const std::string& aJustMotivo, const std::string& aLatitude,
                                     const std::string& aLongitude, const std::string& aPathImagemTentativaEntrega,
                                     const std::string& aListaChavesNFe, const std::string& aSequenciaEvento);
  std::string CancelarInsucessoEntrega(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                       const std::string& aNumProtocolo, const std::string& aNumProtocoloCancelamentoIe,
                                       const std::string& aSequenciaEvento);
  // The EPEC of the one CT-e (tpEmis 4) of a batch as sent: built unsigned, signed (any failure
  // as EvizCTeSignatureException) and sent; a registered EPEC (136) leaves "<key>-epec.xml".
  std::string MontarEPEC(const std::string& aLoteCTeNormal, const std::string& aDataHoraEvento,
                         const std::string& aJustificativaEvento);
  std::string AssinarEPEC(const std::string& aXMLEpec);
  std::string EnviarEPEC(const std::string& aEPECAssinado);
  // The unsigned multimodal registration, and its sending (signed here).
  std::string GerarXMLEventoMultimodal(const std::string& aChaveCTe, const std::string& aRegistro,
                                       const std::string& aNumDocumento, const std::string& aDataHoraEvento,
                                       const std::string& aSequenciaEvento);
  std::string EnviarEventoMultimodal(const std::string& aXmlMultimodal);
  // Base64(SHA-1(key + Base64 of the image)): the image is a file, or else its Base64 text.
  std::string HashImagemEntrega(const std::string& aChaveCTe, const std::string& aImagem);
  // The processed cancellation of the request and answer texts (procEventoCTe for an event,
  // procCancCTe for the older request), saved as aSalvarComo when given.
  std::string GerarXmlCancelamentoDestinatario(const std::string& aIDCTe, const std::string& aContentLogPedCanc,
                                               const std::string& aContentLogRetCanc, const std::string& aSalvarComo);
  // Why the recipient file of the last registered event could not be written ("" when it was).
  std::string ErroArquivoEvento;

  // ---- queries and keys
  // The state's answer about the CT-e of the access key (retConsSitCTe).
  std::string ConsultarCT(const std::string& aChave);
  // The batch receipt query of manual 3.00 (switched off from 4.00).
  std::string ConsultarRecibo(const std::string& aNumRecibo);
  // The distribution request (distDFeInt) of documents of interest: CPF or CNPJ by length, the
  // last NSU (nkUltimo) or one NSU.
  std::string MontarPedidoDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                          const std::string& aNSU, TNSUKind aTipoNSU);
  // Asks the national distribution for documents of interest (SOAP 1.1, unsigned); answers
  // retDistDFeInt. The NSU (up to 15 digits) is sent with its leading zeros.
  std::string ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                       const std::string& aNSU, TNSUKind aTipoNSU);
  // Stores each document of a distribution answer (cStat 138) as "<Id>-DFe.xml" in aDiretorio (or
  // DiretorioXmlTomadorServico); a document without a well-formed Id names no file and is listed
  // in DocumentosSemId.
  void TratarXMLRetornoDFe(const std::string& aXML, const std::string& aDiretorio);
  std::vector<std::string> DocumentosSemId;
  // The XML of a docZip (base64 of gzip).
  std::string DescompactarXMLZip(const std::string& aXML);
  // Voids a range of numbers (switched off by the states since 2023; Relogio decides).
  std::string InutilizarCT(const std::string& aAno, const std::string& aCNPJ, const std::string& aModelo,
                           const std::string& aSerie, const std::string& aCTIni, const std::string& aCTFin,
                           const std::string& aJustificativa);
  std::string MontarXmlInutilizacaoDestinatario(const std::string& aRetorno, const std::string& aPedido);
  // The local clock of the voiding's cut-off and year checks (empty: the system's).
  std::function<rtl::TDateTime()> Relogio;

  // The 44-digit access key.
  std::string CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNRCTe,
                           const std::string& aCodigo);
  std::string CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNRCTe,
                           const std::string& aTipoEmissao, const std::string& aCodigo);

 protected:
  void PreencherListaEstados() override;
  void CarregarConfiguracoes();
  void SalvarConfiguracoes();
  // The store's keys and how this component reads and writes them.
  static const std::vector<vizConfigStore::TChave<TvizCTe>>& TabelaConfig();
  vizConfigStore::TRegrasConfig<TvizCTe> RegrasConfig() const;

 private:
  // One synchronous send of the signed CT-e (log, markers, post, processed file when authorised).
  std::string EnviarCTSincronoUm(const std::string& aXML, const std::string& aChave, bool aSimplificado);
  // One marker file per key of the send log, pointing at it.
  void GravarMarcadores(const std::string& aLogEnvio);
  void ComIniDoChamador(rtl::TMemIniFile* aIni, const std::function<void()>& aAcao);
  TVersaoManualCTe FVersaoManual = vizCTeUtils::vm300;
  // The document model of the last conversion, kept for the next one while its mapping, version
  // and kind stay the same and its mapping file is as it was read (building it from the schemas is
  // the costly part).
  std::unique_ptr<TvizCTeDataSet> FModeloTx2;
  std::string FChaveModeloTx2;
  rtl::FileLook FOlharModeloTx2;
  TDacteSettings FDacteSettings;
  rtl::TStringList FParametrosImpressao;
  std::unique_ptr<TvizCTeDacte> FDacte;
  void AplicarVersaoImpressao(TVersaoManualCTe aVersao, const std::string& aXml, bool aCCe);
  void AjustarVersaoDACTE(const std::string& aXml);
  void AjustarVersaoCCe(const std::string& aXml);
  void ChecarCancelamento(const std::string& aXml);
  void AplicarModeloDACTE(const std::string& aModelo, const std::string& aXml);
  void OperacaoDacte(const std::string& aXML, const std::string& aArquivoRtm, bool aRelancarRelatorio,
                     const std::function<void()>& aLinhas, const std::function<void(TvizCTeDacte&)>& aOperacao);
  void OperacaoCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm, bool aComoCCe,
                   const std::function<void()>& aLinhas, const std::function<void(TvizCTeEventos&)>& aOperacao);
  std::unique_ptr<TvizCTeEventos> FEventos;
  // Raises "O parâmetro <name> está vazio." for the first empty value.
  void ExigirParametros(const std::vector<std::pair<std::string, std::string>>& aParametros);
  // Sends an event through the event component and takes over what it tells of the event's file.
  std::string PeloComponenteEventos(const std::function<std::string(TvizCTeEventos&)>& aEnviar);
  // Builds a detail group from its template, validates it by its command and sends it.
  std::string EnviarDetalhe(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                            const std::string& aTpEvento, const std::string& aSequenciaEvento,
                            const std::string& aTemplate, const std::vector<std::string>& aValores,
                            const std::string& aComando);
};

}  // namespace vizCTe
