#pragma once
// The fiscal-document components (NF-e, CT-e, MDF-e, NFC-e) as the e-document controller, the
// invoice list and the event screens use them, and the registry through which the fiscal kit
// hands out new ones. Screens never name a concrete component class.
#include <functional>
#include <memory>
#include <string>

namespace Edoc {

// What every fiscal-document component lets the controller configure.
class IComponenteFiscal {
 public:
  virtual ~IComponenteFiscal() = default;
  // False stops the component from downloading its server-list files.
  virtual void SetAtualizarArquivoServidores(bool aValue) = 0;
  // Loads the component's configuration from an ini file.
  virtual void LoadConfig(const std::string& aArquivoIni) = 0;
  // The issuer's tax number (digits).
  virtual void SetCNPJ(const std::string& aValue) = 0;
  // The issuer's state (UF).
  virtual void SetUF(const std::string& aValue) = 0;
  // The certificate file path.
  virtual void SetCaminhoCertificado(const std::string& aValue) = 0;
  // The certificate password (a secret: components never log it).
  virtual void SetSenhaCertificado(const std::string& aValue) = 0;
  // The issuer logo of the component's print settings (DANFE, DACTE, DAMDFE or DANFCE).
  virtual void SetLogotipoEmitente(const std::string& aArquivo) = 0;
  // The environment: 0 production, 1 homologation.
  virtual int GetAmbiente() = 0;
  // The operating mode: 0 normal, any other value a contingency mode of the component.
  virtual int GetModoOperacao() = 0;
};

// How a component's mail goes: no TLS, TLS from the start, STARTTLS required, STARTTLS when offered.
enum class TUsoTLS { Nenhum, Implicito, Exigido, Explicito };

// The e-mail settings a component sends the next mail with (the kit's own settings object as the
// screens fill it). The password is a secret: components never log it.
struct TConfiguracaoEmail {
  std::string ServidorSmtp;
  int Porta = 0;
  bool Autenticacao = false;
  int TimeOut = 0;  // milliseconds
  int QtdeTentativas = 0;
  TUsoTLS UseTLS = TUsoTLS::Nenhum;
  std::string EmailRemetente, Usuario, Senha, EmailDestinatario, CC, CCo, Assunto, Mensagem;
};

// The NF-e component.
class IvizNFe : public IComponenteFiscal {
 public:
  // The report-template folder, ending with a path separator.
  virtual std::string GetDiretorioTemplates() = 0;
  // Queries the document by access key at the state's service; the answer XML.
  virtual std::string ConsultarNF(const std::string& aChaveAcesso) = 0;
  // Builds, signs and sends a correction letter (event 110110); the answer XML.
  virtual std::string EnviarCCe(const std::string& aChaveAcesso, const std::string& aCorrecao,
                                const std::string& aDataHoraEvento, const std::string& aOrgao,
                                const std::string& aIdLote, int aSequenciaEvento, const std::string& aFusoHorario) = 0;
  // The folder of the recipient files, ending with a path separator.
  virtual std::string GetDiretorioXmlDestinatario() = 0;
  // Renders the DANFE of an NF-e XML into a file (aFormato 1: PDF) with a report template.
  virtual void ExportarDanfe(const std::string& aLote, const std::string& aXml, bool aCnpjOutraEmpresa,
                             const std::string& aArquivo, int aFormato, const std::string& aTemplate) = 0;
  // Renders a correction letter XML into a PDF file.
  virtual void ExportarCCe(const std::string& aXml, const std::string& aArquivo) = 0;
  // Prints a correction letter XML on a printer (the default one when the name is empty).
  virtual void ImprimirCCe(const std::string& aXml, const std::string& aImpressora) = 0;
  // The e-mail settings (server, login, recipient, subject, message) the next mail is sent with;
  // the caller fills them before each mail.
  virtual TConfiguracaoEmail& GetEmailSettings() = 0;
  // Mails a PDF and an XML file (and further attachments) to the e-mail settings' recipient.
  virtual void EnviarNotaDestinatarioAnexos(const std::string& aPdf, const std::string& aXml,
                                            const std::string& aAnexos) = 0;  // The CSRT of the issuer's technical responsible (a secret: never logged); empty when the
  // installation has none.
  virtual std::string GetCSRT() { return {}; }
};

// The CT-e component.
class IvizCTe : public IComponenteFiscal {
 public:
  // Renders the DACTE of a CT-e XML into a file (aFormato 1: PDF); the template only when it exists.
  virtual void ExportarDACTEParaPDF(const std::string& aXml, const std::string& aTemplate, int aFormato,
                                    const std::string& aArquivo) = 0;
};

// The MDF-e component.
class IvizMDFe : public IComponenteFiscal {};

// The NFC-e component.
class IvizNFCe : public IComponenteFiscal {
 public:
  // The report-template folder, ending with a path separator.
  virtual std::string GetDiretorioTemplates() = 0;
  // Renders the DANFCE of an NFC-e XML into a file (aFormato 1: PDF) with a report template.
  virtual void ExportarDanfce(const std::string& aLote, const std::string& aXml, const std::string& aArquivo,
                              int aFormato, const std::string& aTemplate) = 0;
};

// Makers of new components, registered by the fiscal kit (and by tests).
using TCriarNFe = std::function<std::unique_ptr<IvizNFe>()>;
using TCriarCTe = std::function<std::unique_ptr<IvizCTe>()>;
using TCriarMDFe = std::function<std::unique_ptr<IvizMDFe>()>;
using TCriarNFCe = std::function<std::unique_ptr<IvizNFCe>()>;

// Registers the maker of NF-e components (an empty function unregisters it).
void RegistrarComponenteNFe(TCriarNFe aCriar);
// Registers the maker of CT-e components.
void RegistrarComponenteCTe(TCriarCTe aCriar);
// Registers the maker of MDF-e components.
void RegistrarComponenteMDFe(TCriarMDFe aCriar);
// Registers the maker of NFC-e components.
void RegistrarComponenteNFCe(TCriarNFCe aCriar);

// A new NF-e component owned by the caller; raises rtl::Exception when none is registered.
std::unique_ptr<IvizNFe> NovoComponenteNFe();
// A new CT-e component owned by the caller; raises when none is registered.
std::unique_ptr<IvizCTe> NovoComponenteCTe();
// A new MDF-e component owned by the caller; raises when none is registered.
std::unique_ptr<IvizMDFe> NovoComponenteMDFe();
// A new NFC-e component owned by the caller; raises when none is registered.
std::unique_ptr<IvizNFCe> NovoComponenteNFCe();

}  // namespace Edoc
