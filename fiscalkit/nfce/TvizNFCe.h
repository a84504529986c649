#pragma once
// The NFC-e (model 65) component: its settings (properties and the "nfceConfig.ini" store), its
// folders, the configuration check that every web-service operation runs first, and the lookup of
// service addresses in the server lists of the two environments. Every failure is an exception of
// the NFC-e family created with DiretorioLogErro.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "fiscalkit/nfce/TvizNFCeConverter.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/print_data/TvizNFCeDanfce.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"

namespace vizNFCe {

using vizNFCeUtils::TAmbienteKind;
using vizNFCeUtils::TCertificadoKind;
using vizNFCeUtils::TVersaoManual;

class TvizNFCe {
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
  // The lot (TX2 or JSON text; never taken for a file name) as the XML of its coupons, one a line.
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

  // ---- web services (the NF-e service object of manual 6.0: same messages and addresses)
  std::string StatusDoServico();
  // Sends one signed coupon for synchronous authorisation; an authorised one is written as
  // "<key>-nfce.xml" (nfeProc) in DiretorioXmlDestinatario. A coupon sent before is first asked for
  // by its key, so a lost answer never makes it sent twice.
  std::string EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota, bool aCompactado);
  // The situation of the key; an authorised coupon sent from here is written as "<key>-nfce.xml".
  std::string ConsultarNF(const std::string& aChave);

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
  // Mails the authorised coupon of the recipient folder ("<key>.xml" or "<key>-nfce.xml") to
  // EmailDestinatario: the XML, then the DANFCE PDF when AnexarDanfcePDF. The file is not built
  // from send logs here (aLogEnvio and aLogRecibo given raise): the send and the query write it.
  void EnviarNotaDestinatario(const std::string& aIDNFCe, const std::string& aLogEnvio = "",
                              const std::string& aLogRecibo = "");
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
  // The coupon (and parameters) handed to the DANFCE print component.
  vizPrintData::TvizNFCeDanfce& EntregarDanfce(const std::string& aXml);
  // The coupon to print, from the loader, with the cancelled stamp for a pair.
  std::string PrepararDanfce(const std::string& aLoteNotas, const std::string& aArquivoModelo, int aModo);
  void ImprimirEscPos(const std::string& aLoteNotas);
  void* CarregarFuncaoEscPos(const char* aNome);
  void LiberarBibliotecaEscPos();
  void ValidarTipoEmissao(const std::string& aNota);
  // The template of the DANFCE (aArquivoModelo or the one of the configured format) in the parameters.
  void DefinirModeloDanfce(const std::string& aArquivoModelo, int aModo);
  // The XML to print from content, a file name or a pair of file names.
  std::string CarregarLoteNotasImpressao(const std::string& aLoteNotas);
  // A coupon with its cancellation becomes the coupon alone, printed with the cancelled stamp.
  std::string AplicarTarjaCancelada(const std::string& aTexto);
  vizPrintData::TvizNFCeDanfce& ObterDanfce();
  vizNFe::TvizNFEInterface& ObterServico();
  // Where the last coupon sent with the key is kept until its answer is known.
  std::string ArquivoNotaEnviada(const std::string& aChave) const;
  void GravarNotaAutorizada(const std::string& aChave, const std::string& aProtNFe);
  std::string InserirSuplemento(const std::string& aAssinada, const std::string& aConteudo);
  void CarregarConfiguracoes();
  void SalvarConfiguracoes();
  std::unique_ptr<rtl::TMemIniFile> CarregarArquivoServidores(const std::string& aArquivo) const;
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
  rtl::TStringList FNomeCertificado;
  std::unique_ptr<rtl::TMemIniFile> FConfigINI;
  std::unique_ptr<rtl::TMemIniFile> FServidores;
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
  void ChecarCancelamento(const std::string& aNotaID, const std::string& aNumProtocolo,
                          const std::string& aJustificativa, const std::string& aDataHoraEvento,
                          const std::string& aFuso, const std::string* aNotaIDReferenciada);
  std::string MontarEventoEPEC(const std::string& aInfNFe, const std::string& aDHEvento);
};

}  // namespace vizNFCe
