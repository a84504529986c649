#pragma once
// The NF-e component: its configuration (properties and the "nfeConfig.ini" store), folders,
// server lists and per-version service object (TvizCustomNFe), and the document operations of
// TvizNFe: conversion, signing, validation, sending, receipt, protocol, status, registry and GTIN
// queries, number voiding, access keys, recipient files, logs and certificates. Every failure is
// an exception of the NF-e family created with DiretorioLogErro (its line lands in that folder's
// "nfe_exception.log").
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/foundation/TNFeData.h"
#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizConfigStore.h"
#include "fiscalkit/foundation/vizConfigTabela.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "fiscalkit/nfe/TvizValidadorClientX.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"
#include "fiscalkit/nfe_model/TvizNFeDataSets.h"
#include "fiscalkit/print_data/TvizNFeDanfe.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace vizNFe {

using vizNFeUtils::TCertificadoKind;
using vizNFeUtils::TVersaoEsquema;
enum TEntregaXML { exEmail };
// Kinds of log file that ListarLogs lists.
enum TLogFilter {
  lfXml,
  lfNFe,
  lfEnvLot,
  lfRec,
  lfPedRec,
  lfProRec,
  lfDen,
  lfPedCan,
  lfCan,
  lfPedInu,
  lfInu,
  lfPedSit,
  lfSit,
  lfPedSta,
  lfSta,
  lfCustom
};

using TOnLogEventNFe =
    std::function<void(const std::string& aNome, const std::string& aID, const std::string& aFileName)>;
using TOnLogContentEventNFe = std::function<void(const std::string& aNome, const std::string& aID,
                                                 const std::string& aFileName, const std::string& aContent)>;
using TOnArquivoEvent = std::function<void(const std::string& aFileName)>;

using vizConfigStore::kPrefixoProtegido;

class TvizCustomNFe : public vizGov::TvizVerificacaoCertificados {
 public:
  TvizCustomNFe();
  virtual ~TvizCustomNFe();
  TvizCustomNFe(const TvizCustomNFe&) = delete;
  TvizCustomNFe& operator=(const TvizCustomNFe&) = delete;

  // ---- plain properties (read and written as they are)
  bool AnexarDanfePDF = false;
  std::string CaracteresRemoverAcentos;
  bool ValidarEsquemaAntesEnvio = false;
  std::string CNPJ;
  vizNFeUtils::TAmbienteKind Ambiente = vizNFeUtils::akHomologacao;
  // Kept and stored for older stores; the server's certificate is verified all the same.
  bool IgnoreInvalidCertificates = false;
  TCertificadoKind TipoCertificado = vizNFeUtils::ckMemory;
  bool ConexaoSegura = false;
  int TimeOut = 0;  // milliseconds; 0 takes the kit's default
  std::string SectionINI;
  std::string Proxy, Usuario, Senha;  // Senha: a secret, stored protected
  std::string PinCode;                // a secret, stored protected
  std::string CaminhoCertificado;
  std::string SenhaCertificado;  // a secret, stored protected
  vizNFeUtils::TModoOperacao ModoOperacao = vizNFeUtils::moNormal;
  TEntregaXML EntregaXML = exEmail;
  bool AtualizarArquivoServidores = false;
  std::string IdCSRT, CSRT;
  std::string HttpLibs;
  bool SalvarLogsEmDisco = true;
  bool DanfeSimplificado = false;
  // PEM file of the certificate authorities trusted for the tax authority's servers (empty: the
  // system's); store key "ArquivoCAConfiavel".
  std::string ArquivoCAConfiavel;
  // The company certificate's authorities and revocation list: the base TvizVerificacaoCertificados.
  // Address of the server-list archives ("<url>/ini-servidores/nfe/nfeServidores*.zip"); empty:
  // no download. Store key "UrlServidores".
  std::string UrlServidores;
  // Key of the protection of stored secrets (the kit's "ChaveCriptografia"; empty: the kit's key).
  // Never stored.
  std::string ChaveCriptografia;
  vizSettings::TAuditorSettings* AuditorSettings = nullptr;
  TOnLogEventNFe OnLog;
  TOnLogContentEventNFe OnLogContent;

  // ---- properties with behaviour
  vizNFeUtils::TVersaoManual VersaoManual() const { return fVersaoManual; }
  virtual void SetVersaoManual(vizNFeUtils::TVersaoManual aValue);
  const std::string& UF() const { return FUF; }
  // Must name a state of the table (or AN); stored upper case.
  virtual void SetUF(const std::string& aValue);
  std::string Versao() const { return "13.1.88.6556"; }
  // One operation's folders: while a TOperacaoPastas of this component lives, each of the getters
  // of the templates, schemas, log and error-log folders checks (and makes) its folder on its first
  // get and gives that answer to the later gets; a value set meanwhile is checked anew. When the
  // last one ends the answers are no longer taken as they stand: a later get (in the next operation
  // or outside one) keeps the folder worked out before only while the value, the manual version,
  // the host and working folders and the drive mapping it came from are the same and one look
  // shows it still is a folder that may be entered; a folder removed meanwhile is worked out (and
  // made or refused) again.
  class TOperacaoPastas {
   public:
    explicit TOperacaoPastas(const TvizCustomNFe& aComponente);
    ~TOperacaoPastas();
    TOperacaoPastas(const TOperacaoPastas&) = delete;
    TOperacaoPastas& operator=(const TOperacaoPastas&) = delete;

   private:
    const TvizCustomNFe& fComponente;
  };
  std::string DiretorioTemplates() const;
  virtual void SetDiretorioTemplates(const std::string& aValue) { FDiretorioTemplates = aValue; }
  std::string DiretorioEsquemas() const;
  void SetDiretorioEsquemas(const std::string& aValue) { FDiretorioEsquemas = aValue; }
  std::string DiretorioLog() const;
  void SetDiretorioLog(const std::string& aValue);
  std::string DiretorioLogErro() const;
  void SetDiretorioLogErro(const std::string& aValue);
  std::string DiretorioTemporario() const;
  void SetDiretorioTemporario(const std::string& aValue);
  std::string ArquivoServidoresHom() const;
  void SetArquivoServidoresHom(const std::string& aValue) { FArquivoServidoresHom = aValue; }
  std::string ArquivoServidoresProd() const;
  void SetArquivoServidoresProd(const std::string& aValue) { FArquivoServidoresProd = aValue; }
  vizNFeUtils::TvizEmailSettings& EmailSettings() { return FEmailSettings; }
  vizSettings::TDanfeSettings& DanfeSettings() { return *FDanfeSettings; }
  rtl::TStringList& NomeCertificado();
  rtl::TStringList& ErrosValidador() { return FErrosValidador; }
  // The store; created on first read on the default file.
  rtl::TMemIniFile& ConfigINI();

  // ---- configuration store
  virtual void LoadConfig(const std::string& aConfigFile);
  virtual void LoadConfig(rtl::TMemIniFile* aIniContent);
  virtual void SaveConfig(const std::string& aConfigFile);
  virtual void SaveConfig(rtl::TMemIniFile* aIniContent);
  virtual void CheckConfig();
  virtual void LerConfiguracoes();
  virtual void GravarConfiguracoes();
  // The store file a name stands for (empty: host folder + "nfeConfig.ini").
  std::string ResolverArquivoConfig(const std::string& aNome) const;

  // ---- shared services
  std::string LoadTemplate(const std::string& aXMLFileName);
  int ObterCodigoUF(const std::string& aUF);
  std::string GetNameSpaceNFe() const { return "http://www.portalfiscal.inf.br/nfe"; }
  void GetDiretorioVersaoManual(std::string& aPath) const;
  std::string GetDiretorioTemplatesUF() const { return DiretorioTemplates() + FUF + "/"; }
  // The kit's server with every current setting pushed into it.
  vizGov::TvizGovX& ObterGov();
  vizGov::TvizGovUtils& ObterUtils();
  // The service object of the manual version, after the server-list checks.
  TvizNFEInterface& ObterServico();
  // The service object as it is (null before the first operation).
  TvizNFEInterface* ServicoAtual() const { return fNFe.get(); }
  TNFeData& NFeData() { return fNFeData; }
  virtual void AtualizarNFeData();
  // Writes a log (when SalvarLogsEmDisco) and tells OnLog / OnLogContent.
  std::string GravarLogXml(const std::string& aConteudo, const std::string& aPrefixo, const std::string& aArquivo,
                           const std::string& aId);
  // The id naming the logs (one per suffix) of an operation that reads them back later: aId, or
  // aId with a sequence when logs of that id are on disk already.
  std::string IdLogUnico(const std::string& aId, std::initializer_list<std::string> aSufixos);
  void CarregarServidoresIni();
  // Runs the kit's certificate check; failures as EvizCertStoreException.
  void ChecarCertificado();
  // The protected text of a secret for the store, and back (plain old values come back as they are).
  std::string Proteger(const std::string& aValor);
  std::string Desproteger(const std::string& aValor);

 protected:
  // The store's keys and how this component reads and writes them.
  static const std::vector<vizConfigStore::TChave<TvizCustomNFe>>& TabelaConfig();
  vizConfigStore::TRegrasConfig<TvizCustomNFe> RegrasConfig() const;
  void SelecionarServico();
  std::string LerSegredo(rtl::TMemIniFile& aIni, const std::string& aSecao, const std::string& aChave);

  std::string FUF;
  vizNFeUtils::TVersaoManual fVersaoManual = vizNFeUtils::vm60;
  std::string FDiretorioTemplates, FDiretorioEsquemas, FDiretorioLog, FDiretorioLogErro, fDirTemp;
  std::string FArquivoServidoresHom, FArquivoServidoresProd;
  vizNFeUtils::TvizEmailSettings FEmailSettings;
  std::unique_ptr<vizSettings::TDanfeSettings> FDanfeSettings;
  rtl::TStringList FNomeCertificado, FErrosValidador;
  std::unique_ptr<rtl::TMemIniFile> FConfigINI;
  std::unique_ptr<rtl::TMemIniFile> FServersIni;
  // The text FServersIni was last given by CarregarServidoresIni (none after it was opened).
  std::optional<std::string> FServersIniTexto;
  std::unique_ptr<vizGov::TvizGovX> FGov;
  std::unique_ptr<vizGov::TvizGovUtils> FUtils;
  std::unique_ptr<TvizNFEInterface> fNFe;
  TNFeData fNFeData;

 private:
  // The folder last worked out by each getter: the stored value, manual version and the paths
  // around them (host folder, the value as mapped, the working folder where the getter's default
  // lies under it) it came from, the answer, and whether the open operation has given it already.
  struct TPastaDaOperacao {
    bool Conhecida = false;
    bool Valida = false;
    std::string Valor;
    vizNFeUtils::TVersaoManual Versao = vizNFeUtils::vm60;
    std::string Origem;
    std::string Pasta;
  };
  enum TQualPasta { qpTemplates, qpEsquemas, qpLog, qpLogErro, qpQuantas };
  // aCalcular()'s answer; the one given in the open operation for the same value and version; or
  // the one worked out before from the same value, version and paths while it still is a folder.
  // aDoTrabalho: the answer may lie under the working folder, which is then part of its origin.
  template <class F>
  std::string PastaDaOperacao(TQualPasta aQual, const std::string& aValor, bool aDoTrabalho, F&& aCalcular) const;
  // The working folder (vizPaths::WorkDir, which looks at the host folder's write access when none
  // is set): worked out once in an open operation, as the folders under it are, and anew outside one.
  std::string PastaDeTrabalho() const;
  mutable int fOperacoesAbertas = 0;
  mutable TPastaDaOperacao fPastasDaOperacao[qpQuantas];
  mutable std::optional<std::string> fTrabalhoDaOperacao;
};

class TvizNFe : public TvizCustomNFe {
 public:
  TvizNFe();
  ~TvizNFe() override;

  int MaxSizeLoteEnvio = 500;  // KB
  TOnArquivoEvent OnXmlDestinatario, OnXmlCanDestinatario, OnDownloadNFe;
  std::string DiretorioXmlDestinatario() const;
  void SetDiretorioXmlDestinatario(const std::string& aValue);
  std::string DiretorioDownloads() const;
  void SetDiretorioDownloads(const std::string& aValue);
  void SetDiretorioTemplates(const std::string& aValue) override;
  void SetVersaoManual(vizNFeUtils::TVersaoManual aValue) override;

  void LoadConfig(const std::string& aConfigFile) override;
  void LoadConfig(rtl::TMemIniFile* aIniContent) override;
  void SaveConfig(const std::string& aConfigFile) override;
  void SaveConfig(rtl::TMemIniFile* aIniContent) override;
  void CheckConfig() override;
  void LerConfiguracoes() override;
  void GravarConfiguracoes() override;
  void AtualizarNFeData() override;

  // ---- conversion, signing, sending
  std::string ConverterLoteParaXml(const std::string& ArquivoLoteTxt, vizNFeModel::TLayoutConvKind aLayoutConv,
                                   TVersaoEsquema aVersaoEsquema, bool aExportacao);
  virtual std::string AssinarNota(const std::string& aXML);
  std::string ValidarLoteParaEnvio(const std::string& aNumLote, const std::string& aLoteNotas);
  void ValidarTamanhoArquivoEnvio(const std::string& aLoteNotas);
  virtual std::string EnviarNF(const std::string& aNumLote, const std::string& aLoteNotas, bool aCompactado);
  std::string EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota, bool aCompactado);
  void ValidarLoteItem(const std::string& aNumLote, const std::string& aLoteNotas);
  // The NF-e (a file name or the XML) read into the document model; the caller owns the result.
  std::unique_ptr<vizNFeModel::TvizNFeDataSets> ConverteXmlParaDataSet(const std::string& aXml,
                                                                       TVersaoEsquema aVersaoEsquema);
  // Asks the local updater service for the schemas, templates and server lists of aVersao.
  enum TAutoUpdaterNFeOption { auNFeReiniciarAplicacao, auNFeNaoAtualizarRTMs, auNFeNaoMostrarProgresso };
  bool AtualizarVersao(const std::string& aVersao, const std::set<TAutoUpdaterNFeOption>& aOpcoes);
  virtual std::string RequisitarAtualizadorLocal(const std::string& aVersao, const std::string& aTipo, int aProcesso,
                                                 int aTimeOut, const std::string& aEndereco, const std::string& aMetodo,
                                                 const std::string& aConteudo);
  // The local updater service (store key "UrlAtualizador").
  std::string UrlAtualizador = "http://127.0.0.1:9100/atualizar";
  void ValidarEsquemaXml(const std::string& aXml, const std::string& aComando);
  void ValidarVersaoEsquema(const std::string& aVersaoEsquema);
  void ValidarTipoEmissao(const std::string& aNota);
  std::string GerarHashCSRT(const std::string& aCSRT, const std::string& aChave);
  static std::string NormalizarXmlAssinado(std::string aXml);
  // The note as it is signed: "º" as "o", line breaks settled as blanks (nothing changes after signing).
  static std::string PrepararXmlAssinatura(std::string_view aNota);
  // The same text appended to aOut.
  static void AcrescentarXmlAssinatura(std::string_view aNota, std::string& aOut);

  // ---- DANFE: print, preview, designer and PDF export of one or more NF-e (or an NF-e with its
  // cancellation); the EPEC DANFE; the contingency bar code.
  void ImprimirDanfe(const std::string& aNumLote, const std::string& aLoteNotas, const std::string& aArquivoModelo,
                     const std::string& aImpressora);
  void VisualizarDanfe(const std::string& aNumLote, const std::string& aLoteNotas, const std::string& aArquivoModelo);
  void EditarModeloDanfe(const std::string& aNumLote, const std::string& aLoteNotas, const std::string& aArquivoModelo);
  // Writes the PDF to aExportarParaArquivo; an empty name exports nothing.
  void ExportarDanfe(const std::string& aNumLote, const std::string& aLoteNotas, const std::string& aArquivoModelo,
                     int aFormato, const std::string& aExportarParaArquivo, bool aCnpjDeTerceiro);
  // The DANFE of a note not yet sent, marked as a preview without fiscal value.
  void PreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo);
  void ExportarPreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo,
                           const std::string& aLocalNomeArquivo);
  // Prints (or exports as PDFs beside each other into aExportarArquivoPara) every XML file of the
  // folder tree; goes through all of them, then raises naming the files that failed.
  void ImprimirDanfeXmlDiretorio(const std::string& aDiretorioXml, const std::string& aArquivoModelo,
                                 const std::string& aExportarArquivoPara, const std::string& aImpressora);
  void ImprimirEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC, const std::string& aDataHoraEPEC,
                    const std::string& aArquivoModelo, const std::string& aImpressora);
  void VisualizarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC, const std::string& aDataHoraEPEC,
                      const std::string& aArquivoModelo);
  void ExportarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC, const std::string& aDataHoraEPEC,
                    const std::string& aArquivoModelo, int aFormato, const std::string& aExportarParaArquivo);
  std::string CalcularCodigoBarrasNFeOffline(const std::string& aXmlEnvio);
  void VisualizarDanfeLog(const std::string& aPathArquivoLog);
  // The print parameters of the DANFE settings (name=value lines), and a template name resolved
  // against the templates' "Danfe/" folder (then the definitions shipped with the module).
  std::string PreencherPrintSettings(bool aCnpjDeTerceiro);
  std::string ResolverArquivoModelo(const std::string& aDescricao, const std::string& aArquivo,
                                    const std::string& aPadrao);
  // The parameters of a DANFE operation set into the DANFE component with its XML.
  void PreparaImpressao(const std::string& aLoteNotas, const std::string& aArquivoModelo, bool aCnpjDeTerceiro);
  vizPrintData::TvizNFeDanfe& ObterDanfe();

  // ---- queries, voiding, keys
  std::string StatusDoServico();
  std::string ConsultarNF(const std::string& aNotaID);
  // The same query; when aErroDestinatario is given, a recipient file that cannot be made is told
  // there and the answer still comes back (the recovery of an event already registered needs it).
  std::string ConsultarNF(const std::string& aNotaID, std::string* aErroDestinatario);
  std::string ConsultarRecibo(const std::string& aNumRecibo);
  std::string InutilizarNF(const std::string& aNotaID, const std::string& aAno, const std::string& aCNPJCPF,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNFIni,
                           const std::string& aNFFin, const std::string& aJustificativa);
  std::string CalculaChaveInutilizacao(const std::string& aAno, const std::string& aCNPJCPF, const std::string& aModelo,
                                       const std::string& aSerie, const std::string& aNFIni, const std::string& aNFFin);
  std::string ConsultarCadastro(const std::string& aDocumento, const std::string& aTpDocumento, const std::string& aUF);
  std::string ConsultarGTIN(const std::string& aGTIN);
  std::string CalculaChaveNFe(const std::string& aDtEmissao, const std::string& aUF, const std::string& aCNPJCPF,
                              const std::string& aModelo, const std::string& aSerie, const std::string& aNRNota,
                              const std::string& aCodSistema, const std::string& aTpEmis);
  std::string CancelarNF(const std::string& aNotaID, const std::string& aNumProtocolo,
                         const std::string& aJustificativa);
  std::string GerarNotasAleatorias(int Qtde, const std::string& CNPJ);

  // ---- recipient files written by sending and queries
  void GravarArquivoPonteiro(const std::string& aNome, const std::string& aLogEnvio);
  void GerarXmlDestinatarioChave(const std::string& aChave, const std::string& aLogName);
  // The key's registered event of that type and answer, from a key query, as its recipient file
  // "<key><suffix>" when that file is missing (a cancellation "-caneve.xml", an EPEC "-epec.xml").
  void GravarEventoRegistrado(const std::string& aChave, const std::string& aConsulta, const std::string& aTipo,
                              std::initializer_list<const char*> aSituacoes, const std::string& aSufixo);
  void GerarXmlDestinatarioRecibo(const std::string& aRecibo, const std::string& aLogName);
  std::string FormatarXmlInutilizacaoDestinatario(const std::string& aRetorno, const std::string& aPedido);
  // Recipient files on request: the nfeProc of a key from its send log and its receipt or key-query
  // answer (log texts or file names of the log folder), the cancellation and the voiding documents;
  // each written to aSalvarComo when given.
  std::string GerarXMLEnvioDestinatario(const std::string& aIdNFe, const std::string& aLogEnvLote,
                                        const std::string& aLogConsReciboOuChave, const std::string& aSalvarComo);
  std::string GerarXMLCancelamentoDestinatario(const std::string& aIDNFe, const std::string& aContentLogPedCanc,
                                               const std::string& aContentLogRetCanc, const std::string& aSalvarComo);
  std::string GerarXMLInutilizacaoDestinatario(const std::string& aIdInut, const std::string& aEnvioInutilizacao,
                                               const std::string& aRetornoInutilizacao, const std::string& aSalvarComo);
  // True when the nfeProc validates against its schema, its note's signature verifies and its
  // protocol carries the note's digest; aErrorList (when given) receives what failed.
  bool ValidarArquivoXmlDestinatario(const std::string& aXml, rtl::TStringList* aErrorList);
  // What went wrong with the last voiding's recipient file ("-inut.xml"); empty when it was written
  // or none was due.
  const std::string& ErroArquivoInutilizacao() const { return fErroArquivoInutilizacao; }

  // ---- the recipient's e-mail (EmailSettings as they are at the call)
  // The first empty setting (server, port, user, password, subject, message) raises naming it.
  void ChecarConfiguracaoEmail();
  // Mails a test message to EmailDestinatario; empty on success, else "Erro ao testar
  // configurações de email: " + the cause. Subject and message are kept as they were.
  std::string TestarEmailConfig();
  // Mails the DANFE PDF and the NF-e XML the caller wrote (at least one) and the files of aOutros
  // (names separated by commas) to EmailDestinatario.
  void EnviarNotaDestinatarioAnexos(const std::string& aArquivoPDF, const std::string& aArquivoXML,
                                    const std::string& aOutros);
  // Mails the NF-e of key aIDNFe (made from its logs when given, else its file in the recipient
  // folder) and, with AnexarDanfePDF, its DANFE PDF, from copies in a private folder removed after.
  void EnviarNotaDestinatario(const std::string& aIDNFe, const std::string& aLogEnvio, const std::string& aLogRecibo);
  // Mails the cancellation document of the NF-e (made from the two log files, or found in the
  // recipient folder) to aEmailDestinatario, or to the mail settings' recipient when empty.
  void EnviarNotaCanceladaDestinatario(const std::string& aIDNFe, const std::string& aLogPedCanc,
                                       const std::string& aLogRetCanc, const std::string& aEmailDestinatario);
  void EmailDanfe(const std::string& aNumLote, const std::string& aLoteNotas, const std::string& aArquivoModelo);

  // ---- server-list refresh
  void UpdateIniServidores();

  // ---- logs and certificates
  void ListarLogs(rtl::TStringList* aList, TLogFilter aFilter, const std::string& aCustomFilter);
  std::string LerLog(const std::string& aPathArquivoLog);
  void ListarCertificados(rtl::TStringList* aList);
  bool RemoverCertificado(const std::string& CertificateName);
  rtl::TDateTime GetVencimentoCertificado();
  rtl::TDateTime GetValidadeInicialCertificado();
  std::string GetNomeCertificadoViaCaminho(const std::string& aCaminho, const std::string& aSenha);
  // Audits the XML with ComponenteAuditor (set by the caller, not owned): its size from
  // "Auditor/AuditorConfig.ini" of the templates when unset, its folders when empty, the kit's rule
  // sets as its rule check when it has none; TotalRejeicao counts "Rejeição" in the answer.
  TvizValidadorClientX* ComponenteAuditor = nullptr;
  std::string AuditarXml(const std::string& aXml, const std::string& aDelimitador, const std::string& aServidor,
                         bool aExibirRegra, bool aExibirHtml, const std::string& aParams);

  // ---- events
  // The event component, configured from this component (routing: the issuer's state).
  TvizNFeEventos& ObterEventos();
  // Copies this component's configuration into the event component (folders, state, environment,
  // the correction letter's print settings from DanfeSettings, AnexarDanfePDF, handlers, mode), so
  // that a routing chosen for one call never outlives it.
  virtual void ConfigurarEventos();
  // The correction letter (its XML or the file holding it) printed, previewed, opened in the
  // designer or exported (PDF) through the event component.
  virtual void ImprimirCCe(const std::string& aXmlCCe, const std::string& aImpressora);
  virtual void VisualizarCCe(const std::string& aXmlCCe);
  virtual void EditarModeloCCe(const std::string& aXmlCCe);
  virtual void ExportarCCe(const std::string& aXmlCCe, const std::string& aSalvarComo);
  // Mails a correction letter: aCCe is its file, or the key whose "<key>-cce.xml" is in the
  // recipient folder.
  void EnviarCCeDestinatario(const std::string& aCCe);
  std::string CancelarNFeEvento(const std::string& aIdLote, const std::string& aNotaID,
                                const std::string& aNumProtocolo, const std::string& aJustificativa,
                                const std::string& aDataHoraEvento, int aSequenciaEvento,
                                const std::string& aFusoHorario);
  // The correction letter: the text loses the accents of CaracteresRemoverAcentos; failures as
  // EvizNFeException "Erro ao enviar CCe: " + the cause.
  std::string EnviarCCe(const std::string& aNotaID, const std::string& aTextoCorrecao,
                        const std::string& aDataHoraEvento, const std::string& aOrgao, const std::string& aIdLote,
                        int aSequenciaEvento, const std::string& aFusoHorario);
  std::string EnviarCCe(const std::string& aIdLote, const std::string& aXmlCCe);
  std::string MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                           const std::string& aDataHoraEvento, const std::string& aOrgao, int aSequenciaEvento,
                           const std::string& aFusoHorario);
  std::string AssinarCCe(const std::string& aXmlCCe);
  std::string GerarXMLCCeDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                      const std::string& aLogRetEvento, const std::string& aSalvarComo);
  // The recipient files of the other events on request, by the event component (the EPEC's without
  // a byte-order mark).
#define KORDA_DESTINATARIO_EVENTO(Nome)                                                                \
  std::string Nome(const std::string& aIDEvento, const std::string& aLogEvento, const std::string& aLogRetEvento, \
                   const std::string& aSalvarComo);
  KORDA_DESTINATARIO_EVENTO(GerarXMLManifestoDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLEPECDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLAtorInteressadoDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLComprovanteEntregaDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLCancelamentoComprovanteEntregaDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLInsucessoEntregaDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLCancelamentoInsucessoEntregaDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLConciliacaoFinanceiraDestinatario)
  KORDA_DESTINATARIO_EVENTO(GerarXMLCancelamentoConciliacaoFinanceiraDestinatario)
#undef KORDA_DESTINATARIO_EVENTO
  // The recipient's manifestation, sent to the national environment; the justification (type 4
  // only) loses the accents of CaracteresRemoverAcentos. aCOrgao is accepted and not used.
  std::string EnviarManifestacaoDestinatario(int aTpEvento, const std::string& aNotaID, const std::string& aCNPJCPF,
                                             const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                             int aSequenciaEvento, const std::string& aFusoHorario,
                                             const std::string& aCOrgao);
  // EPEC: built and signed here, sent to the national environment (failures of the send:
  // "Erro ao enviar EPEC: " + the cause).
  std::string MontarEPEC(const std::string& aIdLote, const std::string& aXmlEnvio, const std::string& aDHEvento,
                         const std::string& aFusoHorario);
  std::string AssinarEPEC(const std::string& aXMLEpec);
  std::string EnviarEPEC(const std::string& aXMLEpecAssinado);
  // The other event families. Delivery proof, interested party: national environment; failed
  // delivery, financial reconciliation: SVC-RS's national reception; extension requests: the
  // issuer's state. Failures come back with the operation's own prefix ("Erro ao enviar o Ator
  // Interessado: " ...).
  std::string EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                      const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                      const std::string& aOrgao, vizNFeUtils::TTipoPedidoProrrogacao aTpEvento,
                                      int aSequenciaEvento, const std::string& aFusoHorario);
  std::string EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXmlPedProrrogacao);
  std::string CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                        const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                        vizNFeUtils::TTipoCancelamentoPedidoProrrogacao aTpEvento,
                                        int aSequenciaEvento, const std::string& aFusoHorario);
  // One item and its quantity for the next long-form extension request (cleared after it succeeds).
  void AdicionarItens(const std::string& aNumItens, const std::string& aQtdeItens);
  // The answer to an extension request is the tax authority's own event: always refused.
  std::string EnviarEventoFisco(const std::string& aIdLote, const std::string& aChaveNFe, const std::string& aIdPedido,
                                const std::string& aStatPrazo, const rtl::TStringList* aNumItens,
                                const rtl::TStringList* aStatPedido, const rtl::TStringList* aRespPedido,
                                const rtl::TStringList* aJustStatus, const rtl::TStringList* aJustStaOutra,
                                const std::string& aRespCancPedido, const std::string& aStatCancPedido,
                                const std::string& aJustStatusResp, const std::string& aJustOutra,
                                const std::string& aDataHoraEvento, const std::string& aOrgao,
                                const std::string& aTpEvento, int aSequenciaEvento, const std::string& aFusoHorario);
  std::string EnviarAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                    const std::string& aDataHoraEvento, const std::string& aIdLote,
                                    const std::string& aOrgaoAutor, const std::string& aCnpjCpfAutorizado,
                                    const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                    vizNFeUtils::TTipoAutorAtorInteressado aTpAutor,
                                    vizNFeUtils::TTipoAutorizacao aTpAutorizacao, const std::string& aFusoHorario);
  std::string EnviarAtorInteressado(const std::string& aIdLote, const std::string& aXmlAtorInteressado);
  std::string EnviarComprovanteEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                       const std::string& aDataHoraEvento, const std::string& aIdLote,
                                       const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega,
                                       const std::string& aVersaoAplicativo, const std::string& aFusoHorario,
                                       const std::string& aNumDocIdent, const std::string& aNomeAssinanteComp,
                                       const std::string& aLatitude, const std::string& aLongitude,
                                       const std::string& aPathImagemEntrega, int aSequenciaEvento,
                                       vizNFeUtils::TTipoAutorNFe aTpAutor);
  std::string EnviarComprovanteEntrega(const std::string& aIdLote, const std::string& aXmlComprovanteEntrega);
  std::string CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                         const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                         const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                         const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                         int aSequenciaEvento, vizNFeUtils::TTipoAutorNFe aTpAutor);
  std::string CancelarComprovanteEntrega(const std::string& aIdLote,
                                         const std::string& aXmlCancelamentoComprovanteEntrega);
  std::string EnviarInsucessoEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                     const std::string& aDataHoraEvento, const std::string& aIdLote,
                                     const std::string& aOrgaoAutor, const std::string& aDataHoraTentativaEntrega,
                                     const std::string& aVersaoAplicativo, const std::string& aFusoHorario,
                                     const std::string& aNumTentativa, const std::string& aLatitude,
                                     const std::string& aLongitude, const std::string& aPathImagemTentativaEntrega,
                                     const std::string& aJustMotivo, int aSequenciaEvento,
                                     vizNFeUtils::TTipoMotivoInsucesso aTpMotivo);
  std::string EnviarInsucessoEntrega(const std::string& aIdLote, const std::string& aXmlInsucessoEntrega);
  std::string CancelarInsucessoEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                       const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                       const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                       const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                       int aSequenciaEvento);
  std::string CancelarInsucessoEntrega(const std::string& aIdLote,
                                       const std::string& aXmlCancelamentoInsucessoEntrega);
  std::string EnviarConciliacaoFinanceira(
      const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aVersaoAplicativo,
      const std::string& aDataHoraEvento, const std::string& aIdLote, const std::string& aFusoHorario,
      int aSequenciaEvento, const std::string& aIndicadorPagamento, const std::string& aTipoPagamento,
      const std::string& aDescricaoPagamento, const std::string& aValorPagamento, const std::string& aDataPagamento,
      const std::string& aCNPJPagamento, const std::string& aUFPagamento, const std::string& aCNPJInstituicaoFinanceira,
      const std::string& aBandeira, const std::string& aNumeroAutorizacao, const std::string& aCNPJRecebedor,
      const std::string& aUFRecebedor);
  std::string EnviarConciliacaoFinanceira(const std::string& aIdLote, const std::string& aXmlConciliacaoFinanceira);
  std::string CancelarConciliacaoFinanceira(const std::string& aChaveNFe, const std::string& aOrgao,
                                            const std::string& aVersaoAplicativo, const std::string& aDataHoraEvento,
                                            const std::string& aIdLote, const std::string& aFusoHorario,
                                            int aSequenciaEvento, const std::string& aNumProtocoloEvento);
  std::string CancelarConciliacaoFinanceira(const std::string& aIdLote, const std::string& aXmlConciliacaoFinanceira);
  // The national distribution by NSU (the last one received, or one given).
  std::string ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                       const std::string& aNSU, TvizNFeEventos::TNSUKind aTipoNSU);
  // Retired queries of this component: they raise, naming the operation that replaces them.
  std::string ConsultarNFeDestinadas(int aIndNFe, int aIndEmi, const std::string& aUltNSU);
  std::string DownloadNFe(const std::string& aChaves, const std::string& aCOrgao);
  // The national distribution by key: the document found is written to DiretorioDownloads.
  std::string ConsultarDistribuicaoDFeChave(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                            const std::string& aChave);
  // One document of a distribution answer: the Base64 of its gzip data, decompressed.
  std::string DescompactarXMLZip(const std::string& aXML);
  // Writes the documents of a distribution answer with cStat 138 under aDiretorio (blank: the
  // recipient folder + "DFe/"): summaries in "Resumo/<key>.xml", events as "<key>-cce.xml" and the
  // like, full NF-e as "<key>-nfe.xml". A key that is not 44 digits names no file: the others are
  // written, then the refused keys are reported.
  void TratarXMLRetornoDFe(const std::string& aXML, const std::string& aDiretorio);
  // "ID110110" + key + the sequence in two digits at least.
  virtual std::string GerarIdCCe(const std::string& aChaveNFe, int aSeqEvento);

 protected:
  // The keys this component adds to the store.
  static const std::vector<vizConfigStore::TChave<TvizNFe>>& TabelaConfigNFe();
  std::unique_ptr<vizNFeModel::TvizNFeConverter> FConversor;
  std::unique_ptr<TvizNFeEventos> FNFeEventos;
  std::unique_ptr<vizPrintData::TvizNFeDanfe> FDanfe;

 private:
  // The mail to EmailDestinatario with the attachments given (one per line); a failure names the
  // address and the cause.
  void EnviarAoDestinatario(const std::string& aAnexos);
  enum class TRotaEvento { Estado, Nacional, SvcrsNacional };
  // The event component after ConfigurarEventos (and the service checks), routed for one call.
  TvizNFeEventos& EventosRoteados(TRotaEvento aRota);
  // aEnvio on the event component routed by aRota; any failure as EvizNFeException aPrefixo + the cause.
  std::string EncaminharEvento(TRotaEvento aRota, const char* aPrefixo,
                               const std::function<std::string(TvizNFeEventos&)>& aEnvio);
  // The DANFE parameters as ordered name=value pairs (setting a name replaces its line in place).
  void DefinirParametro(const std::string& aNome, const std::string& aValor);
  std::string ValorParametro(const std::string& aNome) const;
  void AplicarModeloDanfe(const std::string& aArquivoModelo, const std::string& aXml);
  std::string CarregarXmlDanfe(const std::string& aLoteNotas);
  void ValidarDadosEPEC(const std::string& aProtEPEC, const std::string& aDataHoraEPEC, const std::string& aXml);
  std::string TextoParametros() const;
  std::vector<std::pair<std::string, std::string>> FPrintSettings;
  vizNFeModel::TvizNFeConverter& ObterConversor();
  std::string ObterVersaoEnvio();
  // The batch as it is signed (listed accents replaced, with CSRT the technical responsible
  // filled) into aTexto, and its aNumNotas notes as GetNota cuts them from it (an empty one where
  // none is cut): views into aTexto.
  std::vector<std::string_view> PrepararLoteAssinatura(const std::string& aXml, int aNumNotas, std::string& aTexto);
  std::string AssinarElemento(const std::string& aXml, const std::string& aElemento);
  void GravarPonteirosLote(const std::string& aLogEnvio);
  std::string fDiretorioXmlDestinatario, FDiretorioDownloads;
  std::string fErroArquivoInutilizacao;
};

// The UTF-8 text with the characters listed lost their accents (each one given by its UTF-8 form).
std::string RemoverAcentosListados(const std::string& aTexto, const std::string& aCaracteres);
// The note with idCSRT (escaped) and hashCSRT set inside its first infRespTec group (replaced when
// present, else appended at its end); a note without the group comes back unchanged.
std::string PreencherRespTec(const std::string& aNota, const std::string& aIdCSRT, const std::string& aHashCSRT);
// The signing and client certificates of the kit's server: a file when a path is given, else the
// store entry of that name (blanks around the name ignored).
void ConfigurarCertificados(vizGov::TvizGovX& aGov, const std::string& aCaminho, const std::string& aSenha,
                            const std::string& aNome, const std::string& aPin);

}  // namespace vizNFe
