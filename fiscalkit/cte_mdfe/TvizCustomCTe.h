#pragma once
// The base of the CT-e components: the issuer's settings, folders, certificate, proxy and
// time-out, the server lists of the two environments, the kit's server with every setting pushed
// at each fetch, certificate operations, built-in templates, schema validation and the exchange
// log. Every failure is an exception of the CT-e family created with DiretorioLogErro (its line
// lands in that folder's "cte_exception.log").
#include <functional>
#include <memory>
#include <string>

#include "fiscalkit/foundation/vizCTeUtils.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace vizCTe {

using vizCodes::akHomologacao;
using vizCodes::akProducao;
using vizCodes::TAmbienteKind;
using vizCTeUtils::TCertificadoKind;
using vizCTeUtils::TModoOperacao;
using vizCTeUtils::TUseTLS;
using vizCTeUtils::TVersaoManualCTe;

using TOnLogEvent = std::function<void(const std::string& aNome, const std::string& aID, const std::string& aFileName)>;
using TOnLogContentEvent = std::function<void(const std::string& aNome, const std::string& aID,
                                              const std::string& aFileName, const std::string& aContent)>;

// Prefix of a value of the store protected with the kit's Encrypt; a value without it was written
// plain before protection existed and is read as it is.
inline constexpr const char* kPrefixoProtegidoCTe = "{enc}";

// The e-mail settings of the CT-e components (all empty, zero or false until a store is read).
using TvizEmailSettings = vizSettings::TvizEmailSettingsBase;

// Well-formed markup needs escaping only where a value carries a bare "&": those become "&amp;".
std::string EscaparMarcacao(const std::string& aXml);

// The certificate and HTTP settings a component pushes into the kit's server at each use.
struct TCertificadoHttp {
  const std::string& PinCode;
  const std::string& NomeCertificado;
  const std::string& CaminhoCertificado;
  const std::string& SenhaCertificado;
  int TimeOut;  // milliseconds; 0 takes 60 s
  const std::string& ArquivoCAConfiavel;
  std::string& HttpLibs;                                // empty becomes "wininet,sbb"
  const std::string& ArquivoCACertificado;              // the issuer certificate's authorities (chain check)
  const std::string& ArquivoListaRevogacao;             // their revocation list
  const vizGov::TvizVerificacaoCertificados& Servidor;  // the check of the tax authority's servers
};
// The certificate (a file when a path is set, else the store by name) to the signer and the HTTP
// settings, the time-out, the trusted CAs (the server's certificate is always verified, the mail
// server's too) and the HTTP libraries.
void AplicarCertificadoHttp(vizGov::TvizGovX& g, const TCertificadoHttp& a);

// How a synchronous send of one document settles an answer lost before: the document was sent and
// its answer never read (its marker is still there), or the state answers duplicity (204).
struct TEnvioAssentado {
  bool Pendente;                                       // sent before, its answer unknown
  std::function<std::string()> Consultar;              // the query by key (writes the processed file)
  std::function<bool(const std::string&)> Resolvida;   // the query's answer settles the key
  std::function<std::string()> Enviar;                 // the send itself
  std::function<bool(const std::string&)> Duplicada;   // the send's answer is a duplicity
};
// A pending key is queried first and, when the state holds it, the query's answer is returned and
// nothing is sent again; a send answered with duplicity is settled by the query the same way.
// Otherwise the send's answer. A query that fails before a resend raises aFalha's error.
std::string EnviarAssentado(const TEnvioAssentado& a, const std::function<void(const std::string&)>& aFalha);
// The e-mail settings of a component (any family's settings with the common fields).
template <typename S>
void AplicarEmail(vizGov::TvizGovX& g, const S& m) {
  g.Email.Assunto = m.Assunto;
  g.Email.Autenticacao = m.Autenticacao;
  g.Email.CC = m.CC;
  g.Email.CCo = m.CCo;
  g.Email.EmailRemetente = m.EmailRemetente;
  g.Email.Mensagem = m.Mensagem;
  g.Email.Porta = m.Porta;
  g.Email.Senha = m.Senha;
  g.Email.ServidorSmtp = m.ServidorSmtp;
  g.Email.TimeOut = m.TimeOut;
  g.Email.Usuario = m.Usuario;
  g.Email.ConteudoHtml = m.ConteudoHtml;
  g.Email.UseTLS = static_cast<int>(m.UseTLS);
  g.Email.QtdeTentativas = m.QtdeTentativas;
}

// The default characters that lose their accents before a document is sent.
inline constexpr const char* kCaracteresRemoverAcentosCTe = "áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇºª";

class TvizCustomCTe : public vizGov::TvizVerificacaoCertificados {
 public:
  TvizCustomCTe();
  virtual ~TvizCustomCTe();
  TvizCustomCTe(const TvizCustomCTe&) = delete;
  TvizCustomCTe& operator=(const TvizCustomCTe&) = delete;

  // ---- plain properties
  int FormatoExportacao = 0;
  TAmbienteKind Ambiente = akHomologacao;
  std::string CNPJ;
  std::string UltimoLogEnvio, UltimoLogRetorno;
  bool ValidarEsquemaAntesEnvio = false;
  // Kept and stored for older stores; the server's certificate is verified all the same.
  bool IgnoreInvalidCertificates = false;
  bool ConexaoSegura = false;
  std::string SectionINI;
  std::string Proxy, Usuario;
  std::string Senha;  // proxy password: a secret, stored protected
  int TimeOut = 0;    // milliseconds; 0 takes the kit's default
  TCertificadoKind TipoCertificado = vizCodes::ckFile;
  TOnLogEvent OnLog;
  TOnLogContentEvent OnLogContent;
  std::string PinCode;  // a secret, stored protected
  std::string CaminhoCertificado;
  std::string SenhaCertificado;  // a secret, stored protected
  // The technical responsible's security code (CSRT) that keys the CT-e's hashCSRT: a secret,
  // stored protected, never logged.
  std::string CSRT;
  std::string HttpLibs;
  std::string CaracteresRemoverAcentos = kCaracteresRemoverAcentosCTe;
  TVersaoManualCTe VersaoManualCustom = vizCTeUtils::vm100;
  bool SalvarLogsEmDisco = true;
  // PEM file of the certificate authorities trusted for the tax authority's servers (empty: the
  // system's).
  std::string ArquivoCAConfiavel;
  // The company certificate's authorities and revocation list: the base TvizVerificacaoCertificados.
  // Key of the protection of stored secrets (empty: the kit's key). Never stored.
  std::string ChaveCriptografia;

  // ---- properties with behaviour
  const std::string& Local() const { return FLocal; }
  // Must name a state of LocalList (any case); stored as written.
  void SetLocal(const std::string& aValue);
  rtl::TStringList& LocalList() { return FLocalList; }
  std::string GetLocalCode() const;
  const std::string& MappingFileName() const { return FMappingFileName; }
  void SetMappingFileName(const std::string& aValue) {
    if (aValue != FMappingFileName) FMappingFileName = aValue;
  }
  const std::string& MappingFileNameCCe() const { return FMappingFileNameCCe; }
  void SetMappingFileNameCCe(const std::string& aValue);
  std::string GetVersao() const { return "13.1.69.48"; }
  std::string VersaoManualStr() const;
  // Folders: the value (or its default), resolved against the host folder, as a folder.
  std::string DiretorioTemplates() const;
  void SetDiretorioTemplates(const std::string& aValue);
  std::string DiretorioEsquemas() const;
  void SetDiretorioEsquemas(const std::string& aValue) { FDiretorioEsquemas = aValue; }
  std::string ArquivoServidoresHom() const;
  void SetArquivoServidoresHom(const std::string& aValue) { FArquivoServidoresHom = aValue; }
  std::string ArquivoServidoresProd() const;
  void SetArquivoServidoresProd(const std::string& aValue) { FArquivoServidoresProd = aValue; }
  // Created when missing.
  std::string DiretorioLog() const;
  void SetDiretorioLog(const std::string& aValue) { FDiretorioLog = aValue; }
  std::string DiretorioLogErro() const;
  // A non-empty value is resolved, stored and created; an empty one is ignored.
  void SetDiretorioLogErro(const std::string& aValue);
  std::string DiretorioTemporario();
  void SetDiretorioTemporario(const std::string& aValue);
  std::string DiretorioXmlTomadorServico() const;
  void SetDiretorioXmlTomadorServico(const std::string& aValue);
  TModoOperacao ModoOperacao() const { return FModoOperacao; }
  // Stores the mode and resets both server-list paths to their folder plus the standard name.
  void SetModoOperacao(TModoOperacao aValue);
  // The server list of the current environment, opened (again when its name changed).
  rtl::TMemIniFile& ServersIni();
  rtl::TStringList& ErrosValidador() { return FErrosValidador; }
  const std::string& NomeCertificado() const { return FNomeCertificado; }
  // Copies the name to the signer and HTTP settings; a non-empty one is checked.
  void SetNomeCertificado(const std::string& aTexto);
  TvizEmailSettings& EmailSettings() { return FEmailSettings; }
  const std::string& AllowedElementsFile() const { return FAllowedElementsFile; }
  // The store; created on first read on the default file.
  rtl::TMemIniFile& ConfigINI();

  // ---- services
  std::string GetWSAddress(const std::string& aWSName);
  virtual std::string LoadTemplate(const std::string& aXMLFileName);
  // Writes one log file (when SalvarLogsEmDisco) and tells OnLog and OnLogContent; answers the
  // full name recorded.
  std::string Log(const std::string& aConteudo, const std::string& aNome, const std::string& aID,
                  const std::string& aLogFileName = "");
  void DoOnLog(const std::string& aNome, const std::string& aID, const std::string& aFileName);
  virtual std::string GetINIFilePath(const std::string& aConfigFile);
  // The schema file (aPasta + its name) that the mapping file's "ValidarXML" section gives a command.
  std::string EsquemaMapeado(const std::string& aPasta, const std::string& aMapeamento, const std::string& aComando);
  void ValidarXML(const std::string& aXml, const std::string& aDiretorioEsquemas);
  void ValidarXML(const std::string& aXml, const std::string& aURI, const std::string& aFileNameXSD);
  void CheckCertificate();
  void ListarCertificados(rtl::TStringList* aList);
  bool RemoverCertificado(const std::string& aCertificateName);
  rtl::TDateTime GetVencimentoCertificado();
  std::string Escape(const std::string& aValue);
  std::string AmbienteToStr() const { return Ambiente == akProducao ? "1" : "2"; }
  // "<time>-<id>-<nome>.xml" (the id part only when given).
  std::string GerarNomeArquivoLog(const std::string& aNome, const std::string& aID) const;
  // The kit's server with every current setting pushed into it.
  vizGov::TvizGovX& GetGov();
  vizGov::TvizGovUtils& GetUtils();
  // The protected text of a secret for the store, and back (plain old values come back as they are).
  std::string Proteger(const std::string& aValor);
  std::string Desproteger(const std::string& aValor);

 protected:
  virtual void PreencherListaEstados() = 0;
  // The 27 states with their IBGE codes ("SP=35").
  void PreencherEstadosIBGE();
  void AbrirArquivoServidores(const std::string& aFile);
  void AplicarEmailSettings(vizGov::TvizGovX& g);
  void AplicarHttpSettings(vizGov::TvizGovX& g);

  std::string FLocal = "SP";
  rtl::TStringList FLocalList;
  std::string FMappingFileName, FMappingFileNameCCe;
  std::string FDiretorioTemplates, FDiretorioEsquemas, FDiretorioLog = "Log/", FDiretorioLogErro, FDiretorioTemporario;
  std::string FArquivoServidoresHom, FArquivoServidoresProd = "cteServidoresProd.ini";
  std::string FDiretorioXmlTomadorServico;
  std::string FAllowedElementsFile;
  TModoOperacao FModoOperacao = vizCTeUtils::moNormal;
  rtl::TStringList FErrosValidador;
  std::string FNomeCertificado;
  TvizEmailSettings FEmailSettings;
  std::unique_ptr<rtl::TMemIniFile> FConfigINI;
  std::unique_ptr<rtl::TMemIniFile> FServersIni;
  std::unique_ptr<vizGov::TvizGovX> FGov;
  std::unique_ptr<vizGov::TvizGovUtils> FUtils;
};

}  // namespace vizCTe
