#pragma once
// The NFC-e (model 65) component: its settings (properties and the "nfceConfig.ini" store), its
// folders, the configuration check that every web-service operation runs first, and the lookup of
// service addresses in the server lists of the two environments. Every failure is an exception of
// the NFC-e family created with DiretorioLogErro.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/vizConfigTabela.h"
#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "fiscalkit/nfce/TvizNFCeConverter.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/print_data/TvizNFCeDanfce.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"

namespace vizNFCe {

using vizNFCeUtils::TAmbienteKind;
using vizNFCeUtils::TCertificadoKind;
using vizNFCeUtils::TVersaoManual;

class TvizNFCe : public vizGov::TvizVerificacaoCertificados {
 public:
  TvizNFCe();
  virtual ~TvizNFCe();
  TvizNFCe(const TvizNFCe&) = delete;
  TvizNFCe& operator=(const TvizNFCe&) = delete;

  // ---- plain properties
  std::string CaracteresRemoverAcentos;
  TCertificadoKind TipoCertificado = vizNFCeUtils::ckMemory;
  // Kept and stored for older stores; the server's certificate is verified all the same.
  bool IgnoreInvalidCertificates = false;
  std::string CNPJ;
  TAmbienteKind Ambiente = vizNFCeUtils::akHomologacao;
  bool ValidarEsquemaAntesEnvio = false;
  bool ConexaoSegura = false;
  int TimeOut = 0;
  std::string SectionINI = "NFCE";
  std::string Proxy, Usuario, Senha;  // Senha: a secret, stored protected
  std::string PinCode;                // a secret, stored protected
  int MaxSizeLoteEnvio = 500;         // KB
  std::string CaminhoCertificado;
  std::string SenhaCertificado;  // a secret, stored protected
  std::string HashCertificado;
  // The CA file that the tax authority's server certificate is verified against (empty: the
  // system's store).
  std::string ArquivoCAConfiavel;
  // The company certificate's authorities and revocation list: the base TvizVerificacaoCertificados.
  std::string IdCSRT;
  std::string CSRT;  // the technical-responsible code: a secret, stored protected
  bool AtualizarArquivoServidores = true;
  std::string HttpLibs;
  bool UtilizarEscPOS = false;
  // The full path of the receipt printer's library (never looked up on the library search path).
  std::string BibliotecaEscPos;
  bool SalvarLogsEmDisco = true;
  // Key of the protection of stored secrets (empty: the kit's key). Never stored.
  std::string ChaveCriptografia;

  // ---- properties with behaviour
  TVersaoManual VersaoManual() const { return fVersaoManual; }
  // Raises EvizNFCeVersaoManualException for a version this component does not know.
  virtual void SetVersaoManual(TVersaoManual aValue);
  const std::string& UF() const { return FUF; }
  // Must name a state of the table (or AN); stored upper case.
  virtual void SetUF(const std::string& aValue);
  // The code of the configured state ("" when none).
  std::string CodigoUFAtual() const;
  std::string Versao() const { return "10.1.79.1044"; }
  // The folder with its manual-version subfolder and a final "/".
  std::string DiretorioTemplates() const;
  virtual void SetDiretorioTemplates(const std::string& aValue) { FDiretorioTemplates = aValue; }
  std::string DiretorioEsquemas() const;
  void SetDiretorioEsquemas(const std::string& aValue) { FDiretorioEsquemas = aValue; }
  std::string DiretorioLog() const;
  void SetDiretorioLog(const std::string& aValue) { FDiretorioLog = aValue; }
  std::string DiretorioLogErro() const;
  void SetDiretorioLogErro(const std::string& aValue);
  std::string DiretorioTemporario() const;
  void SetDiretorioTemporario(const std::string& aValue) { fDirTemp = aValue; }
  // Created on read when missing.
  std::string DiretorioXmlDestinatario() const;
  void SetDiretorioXmlDestinatario(const std::string& aValue) { FDiretorioXmlDestinatario = aValue; }
  std::string ArquivoServidoresHom() const;
  void SetArquivoServidoresHom(const std::string& aValue) { FArquivoServidoresHom = aValue; }
  std::string ArquivoServidoresProd() const;
  void SetArquivoServidoresProd(const std::string& aValue) { FArquivoServidoresProd = aValue; }
  // E-mail settings (the SMTP password is a secret, stored protected).
  vizNFCeUtils::TvizEmailSettings& EmailSettings() { return FEmailSettings; }
  // DANFCE settings; TokenNFCe (the CSC) and IdTokenNFCe are secrets, stored protected.
  vizSettings::TDanfceSettings& DanfceSettings() { return FDanfceSettings; }
  vizSettings::TEscPosSettings& EscPosSettings() { return FEscPosSettings; }
  // The exchange folders of the state integrator program.
  vizSettings::TvizIntegrador& Integrador() { return FIntegrador; }
  rtl::TStringList& NomeCertificado() { return FNomeCertificado; }
  // The store; created on first read on the default file.
  rtl::TMemIniFile& ConfigINI();

  // ---- configuration store
  // The store file a name stands for (empty: host folder + "nfceConfig.ini").
  std::string ObterArquivoConfiguracao(const std::string& aNome) const;
  void LoadConfig(const std::string& aConfigFile);
  void LoadConfig(rtl::TMemIniFile* aIniContent);
  void SaveConfig(const std::string& aConfigFile);
  void SaveConfig(rtl::TMemIniFile* aIniContent);
  // The checks every web-service operation runs first (EvizNFCeCheckParamsException).
  void CheckConfig();

  // ---- server lists
  // The server list of the current environment, opened afresh.
  rtl::TMemIniFile& ObterArquivoServidores();
  // The address of a service in the section of UF; raises EvizNFCeAddressException when empty.
  std::string ObterUrlServico(const std::string& aChave);
  std::string ObterValorServidor(const std::string& aChave, const std::string& aPadrao);

  // The protected text of a secret for the store, and back (plain old values come back as they are).
  std::string Proteger(const std::string& aValor);
  std::string Desproteger(const std::string& aValor);

  // ---- conversion
  // The lot (TX2 or JSON text, or the name of a file holding it) as the XML of its coupons, one a
  // line; a package of another manual version than VersaoManual is refused first.
  std::string ConverterLoteParaXml(const std::string& aLote, vizNFCeModel::TLayoutConvKind aLayoutConv,
                                   vizNFCeUtils::TVersaoEsquema aVersaoEsquema);

  // ---- signing and QR code
  // Signs every note (1 to 50 infNFe, bare or wrapped) and answers the signed NFe elements one after
  // the other. Line breaks are settled before signing, and each note takes the supplement
  // (infNFeSupl) that follows it in the input, with the QR code and, under vm60, the key-query
  // address computed for that note; nothing inside infNFe changes after it is signed.
  std::string AssinarNota(const std::string& aXML);
  // The QR-code link of a signed note (layout 2, or layout 1 under vm50b or with ModeloQrCode "100").
  std::string GetLinkQRCode(const std::string& aXML);
  // Base64(SHA-1(aCSRT + aIDNFCe)); a CSRT that is not 36 characters long is refused.
  std::string CalcularHashCSRT(const std::string& aIDNFCe, const std::string& aCSRT);
  // The 44-digit access key with its check digit.
  std::string CalculaChaveNFCe(const std::string& aDtEmissao, const std::string& aUF, const std::string& aCNPJ,
                               const std::string& aModelo, const std::string& aSerie, const std::string& aNRNota,
                               const std::string& aCodSistema, const std::string& aTpEmis);
  // The built-in message template of the manual version and state.
  std::string LoadTemplate(const std::string& aNome);
  // Runs the kit's certificate check; a failure raises EvizCertStoreException.
  void ChecarCertificado();
  // The kit's server with the certificate settings pushed into it.
  vizGov::TvizGovX& ObterGov();
  // The store's certificates ("serial - subject"), one a line; a nil list raises
  // EvizNFCeCheckParamsException, a failure of the store EvizCertStoreException (as the three below).
  void ListarCertificados(rtl::TStringList* aList);
  bool RemoverCertificado(const std::string& CertificateName);
  rtl::TDateTime GetVencimentoCertificado();
  std::string GetNomeCertificadoViaCaminho(const std::string& aCaminho, const std::string& aSenha);
  std::string EncodeBase64(const std::string& aXml);
  std::string DecodeBase64(const std::string& aXml);

  // ---- web services (the NF-e service object of manual 6.0: same messages and addresses), or the
  // state integrator's folders when Integrador().Ativar (status, synchronous send, query by key,
  // cancellation and voiding)
  std::string StatusDoServico();
  // Sends one signed coupon for synchronous authorisation; an authorised one is written as
  // "<key>-nfce.xml" (nfeProc) in DiretorioXmlDestinatario. A coupon sent before is first asked for
  // by its key, so a lost answer never makes it sent twice. A lot over MaxSizeLoteEnvio goes
  // zipped, after the same checks.
  std::string EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota, bool aCompactado);
  // The situation of the key; an authorised coupon sent from here is written as "<key>-nfce.xml".
  std::string ConsultarNF(const std::string& aChave);
  // Sends a lot of signed coupons for asynchronous authorisation (retEnviNFe with the receipt);
  // each key and the receipt get a marker file that points to the send log. The tax authority
  // switched this service off (homologation from 2023-07-24, production from 2023-09-04, by
  // Relogio): from then on every call is refused before anything else.
  std::string EnviarNF(const std::string& aNumLote, const std::string& aLoteNotas, bool aCompactado);
  // The protocols of a receipt; each authorised coupon of the lot is written as "<key>-nfce.xml"
  // (a denied one as "<key>-den.xml") from the send log its marker names.
  std::string ConsultarRecibo(const std::string& aNumRecibo);
  // Refuses (EvizNFCeMaxSizeException) a lot of more than MaxSizeLoteEnvio thousand characters.
  void ValidarTamanhoArquivoEnvio(const std::string& aLoteNotas);
  // The lot message (enviNFe) of the notes after the checks: certificate, lot number without
  // accents, notes present, signed and (ValidarEsquemaAntesEnvio) valid; the size is checked last,
  // so a caller that takes EvizNFCeMaxSizeException for "send zipped" holds a lot checked in full.
  std::string ValidarLoteParaEnvio(const std::string& aNumLote, const std::string& aLoteNotas);
  // Checks each note's header (its items replaced by one sample item) and each item (inside a
  // sample header) against the lot schema, one at a time, and lists every failure in
  // ErrosValidador ("Lote: n - ..." / "Lote: n - Item: i - ..."); raises
  // EvizSchemaValidationException when any line was listed. Nothing is checked against the schema
  // without ValidarEsquemaAntesEnvio.
  void ValidarLoteItem(const std::string& aNumLote, const std::string& aLoteNotas);
  // The failures listed by the last ValidarLoteItem.
  rtl::TStringList& ErrosValidador() { return FErrosValidador; }
  // The answer element of a SOAP answer (a SOAP fault raises EvizNFCeException with its text).
  std::string ExtrairRetornoSoap(const std::string& aResposta);
  // The clock of the date gates and of the voiding years (tests inject one; empty: now).
  std::function<rtl::TDateTime()> Relogio;

  // ---- recipient files from the logs (a log argument is a log's content or a log file name)
  // The nfeProc of the coupon from its send log and a receipt, send or key-query answer; written
  // to aSalvarComo when SalvarLogsEmDisco.
  std::string GerarXMLEnvioDestinatario(const std::string& aIdNFCe, const std::string& aLogEnvLote,
                                        const std::string& aLogConsReciboOuChave, const std::string& aSalvarComo);
  // The procEventoNFe of an event and its answer; written to aSalvarComo when given.
  std::string GerarXMLEventoDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                         const std::string& aLogRetEvento, const std::string& aSalvarComo);
  // The procEventoNFe of a cancellation (empty when the request holds no evento).
  std::string GerarXMLCancelamentoDestinatario(const std::string& aIDNFCe, const std::string& aContentLogPedCanc,
                                               const std::string& aContentLogRetCanc, const std::string& aSalvarComo);
  // The ProcInutNFe of a voiding: the request, then the answer.
  std::string GerarxmlDestinatarioInutilizacao(const std::string& aRetornoInutilizacao,
                                               const std::string& aEnvioInutilizacao);
  // Raised with the file name of each "<key>-nfce.xml" written by a receipt or key query.
  std::function<void(const std::string& aFileName)> OnXmlDestinatario;

  // ---- logs and server lists
  enum TLogFilter {
    lfXml, lfNFCe, lfEnvLot, lfRec, lfPedRec, lfProRec, lfDen, lfCaneveEnv, lfCaneveRet, lfCaneveSubEnv,
    lfCaneveSubRet, lfPedInu, lfInu, lfPedSit, lfSit, lfPedSta, lfSta, lfCustom, lfEnvSincLot, lfEnvSincRet
  };
  // The full names of the log folder's files that match the filter's mask ("*" + aCustomFilter +
  // mask when aCustomFilter is given; lfCustom: aCustomFilter itself).
  void ListarLogs(rtl::TStringList* aList, TLogFilter aFilter, const std::string& aCustomFilter);
  // The text of a log of the log folder (a name there, or a path inside it); any other file raises
  // EvizNFCeDirNotFoundException.
  std::string LerLog(const std::string& aPathArquivoLog);
  // The kit's download address of the server lists (the refresh is skipped while it is empty).
  std::string UrlServidores;
  // When AtualizarArquivoServidores and a list is 4 hours old or more: both lists downloaded,
  // checked (the portal's "endereco=" line and the NFC-e services of every state) and only then put
  // in place of the old ones. Never raises: a failure is logged and leaves the files as they were.
  void UpdateIniServidores();
  enum TAutoUpdaterNFCeOption { auNFCeReiniciarAplicacao, auNFCeNaoAtualizarRTMs, auNFCeNaoMostrarProgresso };
  // Asks the kit's local updater (on this machine only) to bring the schema, template and server
  // list folders to aVersao (four numbers); true when it answered with a text.
  bool AtualizarVersao(const std::string& aVersao, const std::set<TAutoUpdaterNFCeOption>& aOpcoes);
  // The local updater service.
  std::string UrlAtualizador = "http://127.0.0.1:3210/atualizar";

  // ---- events (cancellation 110111, cancellation by substitution 110112, EPEC 110140)
  // Cancels an authorised coupon; the event answer (retEnvEvento). An accepted cancellation (135,
  // 136, 155) is written as "<key>-caneve.xml" when SalvarLogsEmDisco; when that file fails the
  // answer is returned all the same and the failure is kept in ErroArquivoDestinatario.
  std::string CancelarNF(const std::string& aNotaID, const std::string& aNumProtocolo,
                         const std::string& aJustificativa, const std::string& aDataHoraEvento, int aSequenciaEvento,
                         const std::string& aFusoHorario, const std::string& aIdLote);
  // The same by substitution (manual 6.0 only), naming the coupon that replaces this one.
  std::string CancelarNFSubstituicao(const std::string& aNotaID, const std::string& aNumProtocolo,
                                     const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                     int aSequenciaEvento, const std::string& aFusoHorario,
                                     const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                     const std::string& aNotaIDReferenciada, vizNFCeUtils::TTipoAutor aTipoAutor,
                                     const std::string& aIdLote);
  // The unsigned EPEC lot: one event per infNFe of aXmlEnvio, in their order.
  std::string MontarEPEC(const std::string& aIdLote, const std::string& aXmlEnvio, const std::string& aDHEvento);
  // The EPEC lot with every event signed.
  std::string AssinarEPEC(const std::string& aXMLEpec);
  // Sends a signed EPEC lot; the answer. A registered EPEC (136) is written as "<key>-epec.xml".
  std::string EnviarEPEC(const std::string& aXmlEPECAssinado);
  // Signs every infEvento of the text; the signed evento elements one after the other.
  std::string AssinarEvento(const std::string& aXml);
  // The protocol and date-time an EPEC print needs (a date-time with its offset, 25 characters).
  void ValidarProtocoloEPEC(const std::string& aProtEPEC, const std::string& aDataHoraEPEC);
  // The failure of the last recipient file of an accepted event or voiding ("" when none).
  const std::string& ErroArquivoDestinatario() const { return FErroArquivoDestinatario; }
  // Raised with the file name of each cancellation file written.
  std::function<void(const std::string& aFileName)> OnXmlCanDestinatario;

  // ---- voiding and GTIN
  // Voids a range of numbers; the answer (retInutNFe). A voiding granted (102) is written as
  // "<id>-inut.xml" (ProcInutNFe) when SalvarLogsEmDisco; a file that fails is kept in
  // ErroArquivoDestinatario and the answer is returned all the same.
  std::string InutilizarNF(const std::string& aNotaID, const std::string& aAno, const std::string& aCNPJ,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNFIni,
                           const std::string& aNFFin, const std::string& aJustificativa);
  // The voiding id without "ID" (an 11-digit CPF is written as "000" followed by it).
  std::string CalculaChaveInutilizacao(const std::string& aAno, const std::string& aCNPJCPF,
                                       const std::string& aModelo, const std::string& aSerie,
                                       const std::string& aNFIni, const std::string& aNFFin);
  // The GTIN registry's answer (retConsGTIN) for a product bar code.
  std::string ConsultarGTIN(const std::string& aGTIN);
  // The current two-digit year for the voiding checks (tests inject one; 0: the clock's).
  int AnoCorrente = 0;
  // The schema of the command in the schemas folder's "Mapping.txt"; a failure raises
  // EvizSchemaValidationException with the validator's text.
  void ValidarEsquema(const std::string& aXml, const std::string& aComando);

  // ---- the DANFCE print parameters (name=value, one line per name)
  // Rebuilds the list from DanfceSettings, the component and the QR addresses of both server lists.
  virtual void MontarParametrosDanfce();
  std::string ValorParametro(const std::string& aNome) const;
  void DefinirParametro(const std::string& aNome, const std::string& aValor);
  const std::vector<std::pair<std::string, std::string>>& Parametros() const { return FParametros; }

  // ---- the DANFCE
  // Exports the DANFCE of aLoteNotas (an authorised coupon, as content or file name, or "coupon,
  // cancellation" file names for the stamped copy) to aExportarParaArquivo in format aFormato (1 PDF,
  // 2 HTML, 3 text). Without a file nothing is written. aNumLote is not used.
  void ExportarDanfce(const std::string& aNumLote, const std::string& aLoteNotas, const std::string& aArquivoModelo,
                      int aFormato, const std::string& aExportarParaArquivo);

  // Prints the DANFCE on aImpressora through the report definitions, or on the receipt printer
  // (UtilizarEscPOS) through the library of BibliotecaEscPos: its 20 settings, activate, print,
  // deactivate. A coupon with its cancellation prints stamped on the report path.
  void ImprimirDanfce(const std::string& aNumLote, const std::string& aLoteNotas, const std::string& aArquivoModelo,
                      const std::string& aImpressora);
  // True when the recipient file passes its schema, its signature verifies and the note's digest
  // is the protocol's; aErrorList (when given) gets one message a line (empty on success).
  bool ValidarArquivoXmlDestinatario(const std::string& aXml, rtl::TStringList* aErrorList);
  // Mails the authorised coupon to EmailDestinatario: the XML, then the DANFCE PDF when
  // AnexarDanfcePDF. With a log given the nfeProc is built from the send log and the answer
  // (GerarXMLEnvioDestinatario), else it is "<key>.xml" or "<key>-nfce.xml" of the recipient folder.
  void EnviarNotaDestinatario(const std::string& aIDNFCe, const std::string& aLogEnvio = "",
                              const std::string& aLogRecibo = "");
  // Mails the cancellation of the coupon to aEmailDestinatario (else EmailDestinatario): built from
  // the request and answer logs when given, else "<key>-can.xml" or "<key>-caneve.xml" of the
  // recipient folder (the file built from logs is copied there).
  void EnviarNotaCanceladaDestinatario(const std::string& aIDNFCe, const std::string& aLogPedCanc,
                                       const std::string& aLogRetCanc, const std::string& aEmailDestinatario);
  // Mails the given files to EmailDestinatario: the PDF, the XML (a file, or XML content sent as a
  // file of its own) and the others (names separated by ","), in that order.
  void EnviarNotaDestinatarioAnexos(const std::string& aArquivoPDF, const std::string& aArquivoXML,
                                    const std::string& aOutros);
  // The DANFCE of a coupon not yet authorised (a preview of the typed XML, rules off).
  void PreverDanfce(const std::string& aLoteNotas, const std::string& aArquivoModelo);
  void ExportarPreverDanfce(const std::string& aLoteNotas, const std::string& aArquivoModelo,
                            const std::string& aLocalNomeArquivo);
  // The DANFCE of a coupon issued under EPEC, with the EPEC protocol and its date-time.
  void ImprimirEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC, const std::string& aDataHoraEPEC,
                    const std::string& aArquivoModelo, const std::string& aImpressora);
  void VisualizarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC, const std::string& aDataHoraEPEC,
                      const std::string& aArquivoModelo);
  void ExportarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC, const std::string& aDataHoraEPEC,
                    const std::string& aArquivoModelo, int aFormato, const std::string& aExportarParaArquivo);

  // ---- the fiscal menu file (layout of Santa Catarina, UF "SC" only)
  // The menuFiscal XML carrying aArquivo in Base64, signed when aAssinar, written to aSalvarComo
  // (UTF-8) when given.
  std::string GerarXMLMenuFiscal(const std::string& aNroArquivo, const std::string& aArquiteturaBD,
                                 const std::string& aArquiteturaSistema, const std::string& aArquivo, bool aAssinar,
                                 const std::string& aSalvarComo);

  // ---- XML to the document set
  // Reads an NFC-e (signed NFe or nfeProc) back into a new document set of the package; the
  // protocol's data ("tpAmb=", "verAplic=", "chNFe=", "dhRecbto=", "nProt=", "digVal=", "cStat=",
  // "xMotivo=") go to aDadosAutorizacao when given. The caller owns the result.
  std::unique_ptr<vizNFCeModel::TvizNFCeDataSets> ConverterXmlParaDataSet(
      const std::string& aXml, vizNFCeUtils::TVersaoEsquema aVersaoEsquema,
      std::vector<std::string>* aDadosAutorizacao = nullptr);
  // Shows the DANFCE in the report preview.
  void VisualizarDanfce(const std::string& aNumLote, const std::string& aLoteNotas, const std::string& aArquivoModelo);
  // Opens the report designer with the coupon's data.
  void EditarModeloDanfce(const std::string& aNumLote, const std::string& aLoteNotas,
                          const std::string& aArquivoModelo);

  // ---- the state integrator (its input and output folders)
  // The integrator messages: the SOAP request in Base64 (aDados) with the method of the call, "H"
  // before it in homologation.
  std::string MontarEnvioMFe(const std::string& aDados, const std::string& aVersaoDados, const std::string& aCUF,
                             const std::string& aDataHora, const std::string& aValor,
                             const std::string& aNumeroDocumento, const std::string& aMetodo);
  std::string MontarEnvioMFeSemChave(const std::string& aDados, const std::string& aVersaoDados,
                                     const std::string& aMetodo);
  std::string MontarStatusMFe(const std::string& aDados, const std::string& aVersaoDados, const std::string& aMetodo,
                              const std::string& aCUF);
  std::string MontarCancelamentoMFe(const std::string& aDados, const std::string& aVersaoDados,
                                    const std::string& aCUF, const std::string& aDataHora, const std::string& aValor,
                                    const std::string& aNumeroDocumento);
  // The 5.0b cancellation message (component NFCE-NFE): state code, lot number and the signed lot.
  std::string MontarCancelamentoMFe50b(const std::string& aCUF, const std::string& aNumLote, const std::string& aLote);
  // Writes the request, then looks in the output folder for the file of aSessao (its retorno or its
  // Identificador/Valor): at least four passes and TimeOut seconds. The output folder is emptied
  // once, before the request is written. The answer file is moved into the log folder.
  std::string TrocarArquivosIntegrador(const std::string& aMensagem, const std::string& aSessao);
  // The tax authority's answer of an integrator answer that reports success (its seventh field,
  // Base64), else aResposta itself; a relayed "Internal Server Error" raises. An empty seventh field
  // leaves aResultado as it was.
  void ExtrairRetornoIntegrador(const std::string& aResposta, std::string& aResultado);
  // The fourteen digits (year to second) of dhEmi, else dhEvento, else now.
  std::string DataHoraSemSeparadores(const std::string& aXml);
  std::string NomeArquivoLogIntegrador(const std::string& aSufixo) const;
  // How many passes the last exchange made.
  int PassadasIntegrador() const { return FPassadasIntegrador; }

 protected:
  std::string MetodoIntegrador(const std::string& aMetodo) const;
  std::string StatusDoServicoIntegrador();
  // The integrator message logged under aPedido, exchanged, and the tax authority's answer taken
  // out of the integrator's (and out of its SOAP envelope) and logged under aResposta.
  std::string TrocarPeloIntegrador(const std::string& aMensagem, const std::string& aPedido,
                                   const std::string& aResposta);
  // The SOAP request of a template: the body alone under vm60, the state code before it earlier.
  std::string EnvelopeSoap(const std::string& aTemplate, const std::string& aCorpo);
  rtl::TDateTime Agora() const;
  // The lot of ValidarLoteParaEnvio; one too large for a plain send sets aZipado.
  std::string LoteParaEnvio(const std::string& aNumLote, const std::string& aLoteNotas, bool& aZipado);
  // The marker files of a send: one per key of the send log, one for a receipt.
  void GravarMarcadoresLote(const std::string& aLogEnvio);
  void GravarMarcadorRecibo(const std::string& aNumRecibo, const std::string& aLogEnvio);
  void GerarXMLDestinatarioRecibo(const std::string& aNumRecibo, const std::string& aNomeLogRecibo);
  void GerarXMLDestinatarioChave(const std::string& aChave, const std::string& aNomeLog);
  // The coupon (and parameters) handed to the DANFCE print component.
  vizPrintData::TvizNFCeDanfce& EntregarDanfce(const std::string& aXml);
  // The coupon to print, from the loader, with the cancelled stamp for a pair.
  std::string PrepararDanfce(const std::string& aLoteNotas, const std::string& aArquivoModelo, int aModo);
  void ImprimirEscPos(const std::string& aLoteNotas);
  void* CarregarFuncaoEscPos(const char* aNome);
  void LiberarBibliotecaEscPos();
  void ValidarTipoEmissao(const std::string& aNota);
  // The QR-code layout the links take: "100" (layout 1) or another text (layout 2, under vm60).
  std::string ModeloQrCode();
  // Layout 2 carries the normal, SCAN, EPEC and offline forms only: another form raises
  // EvizNFCeRegraDeNegocioException naming it, before the note is signed.
  void ValidarTipoEmissaoQrCode(const std::string& aNota, const std::string& aSuplemento);
  // The template of the DANFCE (aArquivoModelo or the one of the configured format) in the parameters.
  void DefinirModeloDanfce(const std::string& aArquivoModelo, int aModo);
  // The kit's mail of the attachments (one name a line) to aPara.
  void EnviarEmail(const std::string& aPara, const std::string& aAnexos);
  // The XML to print from content, a file name or a pair of file names.
  std::string CarregarLoteNotasImpressao(const std::string& aLoteNotas);
  // A coupon with its cancellation becomes the coupon alone, printed with the cancelled stamp.
  std::string AplicarTarjaCancelada(const std::string& aTexto);
  vizPrintData::TvizNFCeDanfce& ObterDanfce();
  vizNFe::TvizNFEInterface& ObterServico();
  // Where the last coupon sent with the key is kept until its answer is known.
  std::string ArquivoNotaEnviada(const std::string& aChave) const;
  // Raises "Versão esquema não condiz…" for a package that is not one of VersaoManual's.
  void VerificarVersaoEsquema(vizNFCeUtils::TVersaoEsquema aVersaoEsquema);
  void GravarNotaProcessada(const std::string& aChave, const std::string& aProtNFe, const std::string& aCStat);
  std::string InserirSuplemento(const std::string& aAssinada, const std::string& aConteudo);
  void CarregarConfiguracoes();
  void SalvarConfiguracoes();
  // The store's keys and how this component reads and writes them.
  static const std::vector<vizConfigStore::TChave<TvizNFCe>>& TabelaConfig();
  vizConfigStore::TRegrasConfig<TvizNFCe> RegrasConfig() const;
  // The server list of the file as it stands now (an edit takes effect at the next lookup); the
  // file is parsed again only when its bytes changed.
  rtl::TMemIniFile& CarregarArquivoServidores(const std::string& aArquivo);
  vizGov::TvizGovUtils& ObterUtils();

  std::string FUF;
  TVersaoManual fVersaoManual = vizNFCeUtils::vm60;
  std::string FDiretorioTemplates, FDiretorioEsquemas, FDiretorioLog, FDiretorioLogErro, fDirTemp;
  std::string FDiretorioXmlDestinatario;
  std::string FArquivoServidoresHom, FArquivoServidoresProd;
  vizNFCeUtils::TvizEmailSettings FEmailSettings;
  vizSettings::TDanfceSettings FDanfceSettings;
  vizSettings::TEscPosSettings FEscPosSettings;
  vizSettings::TvizIntegrador FIntegrador;
  rtl::TStringList FNomeCertificado, FErrosValidador;
  std::unique_ptr<rtl::TMemIniFile> FConfigINI;
  struct TListaServidores {
    std::string conteudo;
    std::unique_ptr<rtl::TMemIniFile> ini;
    // Read already in the signing call under way (number of that call).
    unsigned lidaNaAssinatura = 0;
  };
  std::map<std::string, TListaServidores> FServidores;
  // The signing call under way (0: none): inside one call each server list is read once.
  unsigned FAssinaturaAtual = 0, FAssinaturas = 0;
  std::unique_ptr<vizGov::TvizGovUtils> FUtils;
  std::unique_ptr<vizGov::TvizGovX> FGov;
  vizNFCeModel::TvizNFCeConverter FConversor;
  vizNFe::TNFeData FNFeData;
  std::unique_ptr<vizNFe::TvizNFEInterface> FServico;
  std::vector<std::pair<std::string, std::string>> FParametros;
  std::unique_ptr<vizPrintData::TvizNFCeDanfce> FDanfce;
  std::string FErroArquivoDestinatario;
  void* FBibliotecaEscPos = nullptr;  // loaded once, released with the component
  int FPassadasIntegrador = 0;

 private:
  std::string EnviarCancelamento(const std::string& aNotaID, const std::string& aEvento, const std::string& aIdLote,
                                 const std::string& aComando, const std::string& aSufixo);
  // Writes "<key>-caneve.xml" from a request holding the signed evento and an answer holding its
  // retEvento; a failure is kept in ErroArquivoDestinatario.
  void GravarCancelamentoDestinatario(const std::string& aNotaID, const std::string& aPedido,
                                      const std::string& aRetorno);
  // After a duplicate refusal (573) of a cancellation: the registered event as the key query
  // answers it, written as "<key>-caneve.xml" (nothing when the query does not hold it).
  void RecuperarCancelamentoDestinatario(const std::string& aNotaID);
  // The DANFCE parameters of an EPEC print.
  void PrepararEPEC(const std::string& aProtEPEC, const std::string& aDataHoraEPEC, const std::string& aArquivoModelo);
  // The document of a preview: the typed XML without accents, wrapped in a root of the NF-e namespace.
  std::string DocumentoPrevia(const std::string& aLoteNotas);
  void ChecarCancelamento(const std::string& aNotaID, const std::string& aNumProtocolo,
                          const std::string& aJustificativa, const std::string& aDataHoraEvento,
                          const std::string& aFuso, const std::string* aNotaIDReferenciada);
  std::string MontarEventoEPEC(const std::string& aInfNFe, const std::string& aDHEvento);
};

}  // namespace vizNFCe
