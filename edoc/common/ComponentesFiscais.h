#pragma once
// The fiscal-document components (NF-e, CT-e, MDF-e, NFC-e) as the e-document controller, the
// invoice list and the event screens use them, and the registry through which the fiscal kit
// hands out new ones. Screens never name a concrete component class.
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Types.h"

namespace Edoc {

// Raises rtl::Exception saying that the component of this installation does not offer the operation.
[[noreturn]] void OperacaoIndisponivel(const char* aComponente, const char* aOperacao);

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
  // Chooses the operating mode (the service addresses the component talks to).
  virtual void SetModoOperacao(int aModo) { (void)aModo; OperacaoIndisponivel(Nome(), "SetModoOperacao"); }
  // The issuer's state letters as the component is configured.
  virtual std::string GetUF() { return {}; }
  // The configured certificate's expiry; raises when the certificate cannot be read.
  virtual rtl::TDateTime GetVencimentoCertificado() { OperacaoIndisponivel(Nome(), "GetVencimentoCertificado"); }
  // The service-status answer of the current operating mode.
  virtual std::string StatusDoServico() { OperacaoIndisponivel(Nome(), "StatusDoServico"); }

 protected:
  // The document family, for the messages of operations the component does not offer.
  virtual const char* Nome() const { return "fiscal"; }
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

// The NF-e operating modes (TModoOperacao).
enum TModoOperacaoNFe { moNormal = 0, moSVCAN = 1, moSVCRS = 2, moEPEC = 3 };

// The NF-e component.
class IvizNFe : public IComponenteFiscal {
 public:
  // The batch of TX2 documents converted to the NF-e batch XML (schema pl_009o).
  virtual std::string ConverterLoteParaXml(const std::string& aLoteTx2) {
    (void)aLoteTx2;
    OperacaoIndisponivel(Nome(), "ConverterLoteParaXml");
  }
  // The batch XML signed with the configured certificate.
  virtual std::string AssinarNota(const std::string& aXml) {
    (void)aXml;
    OperacaoIndisponivel(Nome(), "AssinarNota");
  }
  // Posts the signed batch to the issuing state's authorisation service; the answer XML.
  virtual std::string EnviarNF(const std::string& aNumLote, const std::string& aXmlAssinado, bool aCompactado) {
    (void)aNumLote, (void)aXmlAssinado, (void)aCompactado;
    OperacaoIndisponivel(Nome(), "EnviarNF");
  }
  // The answer of the receipt query.
  virtual std::string ConsultarRecibo(const std::string& aRecibo) {
    (void)aRecibo;
    OperacaoIndisponivel(Nome(), "ConsultarRecibo");
  }
  // The answer of the cancellation event (110111).
  virtual std::string CancelarNFeEvento(const std::string& aNotaID, const std::string& aNumProtocolo,
                                        const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                        int aSequenciaEvento, const std::string& aFusoHorario,
                                        const std::string& aIdLote) {
    (void)aNotaID, (void)aNumProtocolo, (void)aJustificativa, (void)aDataHoraEvento, (void)aSequenciaEvento,
        (void)aFusoHorario, (void)aIdLote;
    OperacaoIndisponivel(Nome(), "CancelarNFeEvento");
  }
  // Builds one EPEC event (110140) per NF-e of the signed batch, signs them and sends them to the
  // national environment under the batch number; the answer XML (one retEvento per NF-e).
  virtual std::string EnviarEPEC(const std::string& aIdLote, const std::string& aXmlNFeAssinado,
                                 const std::string& aDataHoraEvento, const std::string& aFusoHorario) {
    (void)aIdLote, (void)aXmlNFeAssinado, (void)aDataHoraEvento, (void)aFusoHorario;
    OperacaoIndisponivel(Nome(), "EnviarEPEC");
  }
  // The answer of a number-range voiding.
  virtual std::string InutilizarNF(const std::string& aNotaID, const std::string& aAno, const std::string& aCNPJCPF,
                                   const std::string& aModelo, const std::string& aSerie, const std::string& aNFIni,
                                   const std::string& aNFFin, const std::string& aJustificativa) {
    (void)aNotaID, (void)aAno, (void)aCNPJCPF, (void)aModelo, (void)aSerie, (void)aNFIni, (void)aNFFin,
        (void)aJustificativa;
    OperacaoIndisponivel(Nome(), "InutilizarNF");
  }
  // Prints the DANFE of an NF-e XML on the printer (the default one when empty) with the template
  // (the component's default when empty).
  virtual void ImprimirDanfe(const std::string& aNumLote, const std::string& aXml, const std::string& aImpressora,
                             const std::string& aTemplate) {
    (void)aNumLote, (void)aXml, (void)aImpressora, (void)aTemplate;
    OperacaoIndisponivel(Nome(), "ImprimirDanfe");
  }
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
                                            const std::string& aAnexos) = 0;
  // The CSRT of the issuer's technical responsible (a secret: never logged); empty when the
  // installation has none.
  virtual std::string GetCSRT() { return {}; }

 protected:
  const char* Nome() const override { return "NF-e"; }
};

// The CT-e operating modes.
enum TModoOperacaoCTe { moCTeNormal = 0, moFSDA = 1, moCTeSVCRS = 2, moSVCSP = 3, moCTeEPEC = 4, moNFF = 5 };

// The CT-e component.
class IvizCTe : public IComponenteFiscal {
 public:
  // The CT-e XML of a TX2 text (or of the TX2 file it names).
  virtual std::string GerarXMLporTX2(const std::string& aTx2) {
    (void)aTx2;
    OperacaoIndisponivel(Nome(), "GerarXMLporTX2");
  }
  // The XML signed with the configured certificate.
  virtual std::string AssinarCT(const std::string& aXml) {
    (void)aXml;
    OperacaoIndisponivel(Nome(), "AssinarCT");
  }
  // Sends one signed CT-e to the issuing state's synchronous reception; the answer XML.
  virtual std::string EnviarCTSincrono(const std::string& aXmlAssinado) {
    (void)aXmlAssinado;
    OperacaoIndisponivel(Nome(), "EnviarCTSincrono");
  }
  // The answer of the query of a CT-e by access key.
  virtual std::string ConsultarCT(const std::string& aChave) {
    (void)aChave;
    OperacaoIndisponivel(Nome(), "ConsultarCT");
  }
  // Renders the DACTE of a CT-e XML into a file (aFormato 1: PDF); the template only when it exists.
  virtual void ExportarDACTEParaPDF(const std::string& aXml, const std::string& aTemplate, int aFormato,
                                    const std::string& aArquivo) = 0;
  // The answer of the cancellation event of a CT-e.
  virtual std::string CancelarCTEvento(const std::string& aChave, const std::string& aProtocolo,
                                       const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                       const std::string& aSequencia) {
    (void)aChave, (void)aProtocolo, (void)aJustificativa, (void)aDataHoraEvento, (void)aSequencia;
    OperacaoIndisponivel(Nome(), "CancelarCTEvento");
  }
  // The answer of a CT-e number-range voiding.
  virtual std::string InutilizarCT(const std::string& aAno, const std::string& aCNPJCPF, const std::string& aModelo,
                                   const std::string& aSerie, const std::string& aNFIni, const std::string& aNFFin,
                                   const std::string& aJustificativa) {
    (void)aAno, (void)aCNPJCPF, (void)aModelo, (void)aSerie, (void)aNFIni, (void)aNFFin, (void)aJustificativa;
    OperacaoIndisponivel(Nome(), "InutilizarCT");
  }
  // Prints the DACTE of a CT-e XML (template empty: the component's default).
  virtual void ImprimirDACTE(const std::string& aXml, const std::string& aTemplate, const std::string& aImpressora) {
    (void)aXml, (void)aTemplate, (void)aImpressora;
    OperacaoIndisponivel(Nome(), "ImprimirDACTE");
  }
  // The folder of the taker's XML files, ending with a path separator.
  virtual std::string DiretorioXmlTomadorServico() { return {}; }
  // The e-mail settings the next mail is sent with.
  virtual TConfiguracaoEmail& GetEmailSettings() { OperacaoIndisponivel(Nome(), "GetEmailSettings"); }
  // The CSRT of the issuer's technical responsible (a secret: never logged); empty when the
  // installation has none.
  virtual std::string GetCSRT() { return {}; }
  // Mails the XML and PDF files; true when sent.
  virtual bool EnviarConhecimentoTomadorAnexos(const std::string& aXml, const std::string& aPdf,
                                               const std::string& aAnexos) {
    (void)aXml, (void)aPdf, (void)aAnexos;
    OperacaoIndisponivel(Nome(), "EnviarConhecimentoTomadorAnexos");
  }

 protected:
  const char* Nome() const override { return "CT-e"; }
};

// The MDF-e operating modes.
enum TModoOperacaoMDFe { moMDFeNormal = 0, moContingencia = 1 };

// The MDF-e component.
class IvizMDFe : public IComponenteFiscal {
 public:
  // The MDF-e XML of a TX2 text whose first line is "Formato=tx2".
  virtual std::string ConverterTx2ParaXml(const std::string& aTx2) {
    (void)aTx2;
    OperacaoIndisponivel(Nome(), "ConverterTx2ParaXml");
  }
  // The XML signed with the configured certificate.
  virtual std::string AssinarMDFe(const std::string& aXml) {
    (void)aXml;
    OperacaoIndisponivel(Nome(), "AssinarMDFe");
  }
  // Sends one signed MDF-e to the issuing state's synchronous reception; the answer XML.
  virtual std::string EnviarMDFeSincrono(const std::string& aXmlAssinado) {
    (void)aXmlAssinado;
    OperacaoIndisponivel(Nome(), "EnviarMDFeSincrono");
  }
  // The answer of the query of an MDF-e by access key.
  virtual std::string ConsultarMDFe(const std::string& aChave) {
    (void)aChave;
    OperacaoIndisponivel(Nome(), "ConsultarMDFe");
  }
  // The answer of the closing event (an empty time zone goes as "-03:00").
  virtual std::string EncerrarMDFe(const std::string& aChave, const std::string& aProtocolo,
                                   const std::string& aDataHoraEvento, const std::string& aSequencia,
                                   const std::string& aDataEncerramento, const std::string& aCodigoUF,
                                   const std::string& aCodigoMunicipio, const std::string& aFuso,
                                   const std::string& aEncerradoPorTerceiro) {
    (void)aChave, (void)aProtocolo, (void)aDataHoraEvento, (void)aSequencia, (void)aDataEncerramento,
        (void)aCodigoUF, (void)aCodigoMunicipio, (void)aFuso, (void)aEncerradoPorTerceiro;
    OperacaoIndisponivel(Nome(), "EncerrarMDFe");
  }
  // The answer of the cancellation event of an MDF-e.
  virtual std::string CancelarMDFe(const std::string& aChave, const std::string& aProtocolo,
                                   const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                   const std::string& aSequencia, const std::string& aFuso) {
    (void)aChave, (void)aProtocolo, (void)aJustificativa, (void)aDataHoraEvento, (void)aSequencia, (void)aFuso;
    OperacaoIndisponivel(Nome(), "CancelarMDFe");
  }
  // Prints the DAMDFE of an MDF-e XML.
  virtual void ImprimirMDFe(const std::string& aXml, const std::string& aTemplate, const std::string& aImpressora) {
    (void)aXml, (void)aTemplate, (void)aImpressora;
    OperacaoIndisponivel(Nome(), "ImprimirMDFe");
  }
  // Renders the DAMDFE of an MDF-e XML into a file (aFormato 1: PDF).
  virtual void ExportarMDFe(const std::string& aXml, const std::string& aTemplate, const std::string& aArquivo,
                            int aFormato) {
    (void)aXml, (void)aTemplate, (void)aArquivo, (void)aFormato;
    OperacaoIndisponivel(Nome(), "ExportarMDFe");
  }
  // The folder of the recipient files, ending with a path separator.
  virtual std::string GetDiretorioXmlDestinatario() { return {}; }
  // The e-mail settings the next mail is sent with.
  virtual TConfiguracaoEmail& GetEmailSettings() { OperacaoIndisponivel(Nome(), "GetEmailSettings"); }
  // Mails the XML file and the further file to the address.
  virtual void EnviaEmailXMLMDFe(const std::string& aXml, const std::string& aOutros, const std::string& aEmail) {
    (void)aXml, (void)aOutros, (void)aEmail;
    OperacaoIndisponivel(Nome(), "EnviaEmailXMLMDFe");
  }

 protected:
  const char* Nome() const override { return "MDF-e"; }
};

// The NFC-e component.
class IvizNFCe : public IComponenteFiscal {
 public:
  // The report-template folder, ending with a path separator.
  virtual std::string GetDiretorioTemplates() = 0;
  // Renders the DANFCE of an NFC-e XML into a file (aFormato 1: PDF) with a report template.
  virtual void ExportarDanfce(const std::string& aLote, const std::string& aXml, const std::string& aArquivo,
                              int aFormato, const std::string& aTemplate) = 0;
  // The answer of the NFC-e query by access key.
  virtual std::string ConsultarNF(const std::string& aChave) {
    (void)aChave;
    OperacaoIndisponivel(Nome(), "ConsultarNF");
  }
  // The answer of the NFC-e cancellation event.
  virtual std::string CancelarNF(const std::string& aChave, const std::string& aProtocolo,
                                 const std::string& aJustificativa, const std::string& aDataHoraEvento, int aSequencia,
                                 const std::string& aFuso, const std::string& aIdLote) {
    (void)aChave, (void)aProtocolo, (void)aJustificativa, (void)aDataHoraEvento, (void)aSequencia, (void)aFuso,
        (void)aIdLote;
    OperacaoIndisponivel(Nome(), "CancelarNF");
  }
  // Prints the DANFCE of an NFC-e XML.
  virtual void ImprimirDanfce(const std::string& aLote, const std::string& aXml, const std::string& aImpressora,
                              const std::string& aTemplate) {
    (void)aLote, (void)aXml, (void)aImpressora, (void)aTemplate;
    OperacaoIndisponivel(Nome(), "ImprimirDanfce");
  }

 protected:
  const char* Nome() const override { return "NFC-e"; }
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
