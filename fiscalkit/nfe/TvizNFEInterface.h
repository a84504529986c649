#pragma once
// The tax authority's NF-e web services per taxpayer-manual version: one service object per
// version builds the request body and the SOAP envelope from its templates, finds the address in
// the server-list file of the current environment, posts through the kit's server and returns the
// answer (unwrapped from the envelope from manual 5.0a on).
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "fiscalkit/foundation/TNFeData.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizGovX.h"

namespace vizNFe {

// The operations a service object posts.
enum class TOperacaoNFe {
  Status,
  Cancelar,
  ConsultarNF,
  Inutilizar,
  Enviar,
  EnviarSincrono,
  ConsultarRecibo,
  ConsultarCadastro,
  ConsultarGTIN
};

// How one operation is posted: server-list key, target namespace and SOAP action (both below the
// NF-e WSDL root unless they are whole addresses), the result tag and the envelope template.
struct TServicoNFe {
  std::string Chave, Namespace, Acao, TagResultado, Envelope;
  bool EnvelopeComUF = true;  // the envelope takes cUF before the body
};

// The NF-e WSDL namespace root of the published national layout.
std::string RaizWsdlNFe();
// A signed text with the blanks and line breaks inside its base64 values (SignatureValue,
// X509Certificate, DigestValue) and its first bare XML declaration removed: nothing signed changes.
std::string LimparBase64Assinatura(std::string aXml);

// The schema file name that the mapping file (section "ValidarXML") gives the command, empty when
// it has no entry; nullopt when the path names no regular file. The file read is kept, for any
// thread, while it keeps its size and modification time (one look at it per call) and was not
// written in the moments before it was read.
std::optional<std::string> EsquemaDoMapeamento(const std::string& aMapa, const std::string& aComando);

// The schema file that the folder's "Mapping.txt" (section "ValidarXML") maps to the command;
// raises EArquivo when the mapping file is missing and ESemMapa when the command has no entry.
template <class EArquivo, class ESemMapa>
std::string EsquemaMapeado(const std::string& aPasta, const std::string& aComando, const std::string& aLog) {
  const std::string pasta = vizPaths::IncludeTrailingDelimiter(aPasta);
  const std::string mapa = pasta + "Mapping.txt";
  const std::optional<std::string> xsd = EsquemaDoMapeamento(mapa, aComando);
  if (!xsd)
    throw EArquivo::CreateFmt("Arquivo %s utilizado na validação de esquema, não foi encontrado", {mapa}, aLog);
  if (xsd->empty())
    throw ESemMapa::CreateFmt("Não foi encontrado mapeamento de XSD para o comando %s ", {aComando}, aLog);
  return pasta + *xsd;
}

// Base of the service objects (manual 3.0 .. 6.0); the component owns one and replaces it when
// the manual version changes. It reads the shared record at each call and never writes it.
class TvizNFEInterface {
 public:
  TvizNFEInterface(TNFeData* aNFEData, vizGov::TvizGovX* aGov, vizGov::TvizGovUtils* aUtils)
      : FNFEData(aNFEData), FGov(aGov), FUtils(aUtils) {}
  virtual ~TvizNFEInterface() = default;
  // The class name, as the component tells versions apart.
  virtual const char* ClassName() const { return "TvizNFEInterface"; }

  std::string DiretorioLogErro;

  // Request bodies (the same for every version).
  std::string GetPedido_Status();
  std::string GetPedido_CancelarNF(const std::string& aCancelamentoAssinado);
  std::string GetPedido_ConsultarNF(const std::string& aNotaID);
  std::string GetPedido_ConsultaRecibo(const std::string& aNumRecibo);
  std::string GetPedido_InutilizarNF(const std::string& aInutilizacaoAssinado);
  std::string GetPedido_ConsultaCadastro(const std::string& aUF, const std::string& aXmlDocumento);
  std::string GetPedido_ConsultaGTIN(const std::string& aGTIN);

  // The 44-digit access key; failures raise "Falha ao montar chave da NFe - Motivo: %s".
  virtual std::string CalculaChaveNFe(const std::string& aDtEmissao, const std::string& aUF,
                                      const std::string& aCNPJCPF, const std::string& aModelo,
                                      const std::string& aSerie, const std::string& aNRNota,
                                      const std::string& aCodSistema, const std::string& aTpEmis);
  // Web-service operations: the answer text; a missing address raises before anything is posted.
  std::string StatusDoServico();
  std::string CancelarNF(const std::string& aCancelamentoAssinado);
  std::string ConsultarNF(const std::string& aNotaID);
  std::string InutilizarNF(const std::string& aInutilizacaoAssinada);
  std::string EnviarNF(const std::string& aNumLote, const std::string& aLoteNotas, bool aCompactado);
  std::string EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota, bool aCompactado);
  std::string ConsultarRecibo(const std::string& aNumRecibo);
  std::string ConsultarCadastro(const std::string& aUF, const std::string& aXmlDocumento);
  std::string ConsultarGTIN(const std::string& aGTIN);

  // The address of a service in the server list: section by ModoOperacao (UF, "SVCAN", "SVCRS";
  // EPEC reads none); with aValidar an empty address raises EvizNFeAddressException.
  std::string GetWSAddress(const std::string& aWSName, bool aValidar);
  // The template text of this version (built-in from 5.0a on, else the state's template file).
  std::string LoadTemplate(const std::string& aNomeTemplate);
  // The answer element out of its SOAP 1.1/1.2 envelope; the text unchanged when nothing matches.
  virtual std::string ExtrairRetorno(const std::string& aRetorno) { return aRetorno; }
  // Removes the first bare XML declaration and every CR LF.
  static std::string RemoverDeclaracaoXml(const std::string& aXml);

 protected:
  // The posting values of an operation in this version; raises for one the version lacks.
  virtual TServicoNFe Servico(TOperacaoNFe aOp, bool aCompactado) const = 0;
  // The compressed batch text of this version.
  virtual std::string Compactar(const std::string& aTexto);
  // Posts the body through the operation's envelope.
  std::string Postar(TOperacaoNFe aOp, const std::string& aCorpo, bool aCompactado = false);

  TNFeData* FNFEData;
  vizGov::TvizGovX* FGov;
  vizGov::TvizGovUtils* FUtils;
};

// The service status as both components ask it: the service object's request, checked as "STATUS"
// and logged as "ped-sta", then the service's answer (read by LerResposta, when given) logged as
// "sta". Each component hands in its check, its log, and how it raises a failure of the service:
// Falha with "Erro ao consultar status do serviço: " and the message, unless Repassar lets it pass
// as it is.
struct TPassosStatus {
  std::function<void(const std::string& aXml, const std::string& aComando)> Validar;
  std::function<void(const std::string& aXml, const std::string& aTipo)> Registrar;
  std::function<std::string(const std::string& aResposta)> LerResposta;
  std::function<bool(const std::exception& e)> Repassar;
  std::function<void(const std::string& aMensagem)> Falha;
};
std::string PedirStatusDoServico(TvizNFEInterface& aServico, const TPassosStatus& aPassos);

// Manuals 2.0.2a and 3.0.
class TvizNFE30Intf : public TvizNFEInterface {
 public:
  using TvizNFEInterface::TvizNFEInterface;
  const char* ClassName() const override { return "TvizNFE30Intf"; }

 protected:
  TServicoNFe Servico(TOperacaoNFe aOp, bool aCompactado) const override;
};

// Manual 4.0.
class TvizNFE40Intf : public TvizNFEInterface {
 public:
  using TvizNFEInterface::TvizNFEInterface;
  const char* ClassName() const override { return "TvizNFE40Intf"; }
  // GZip then Base64.
  std::string CompactarLote(const std::string& aTexto);

 protected:
  TServicoNFe Servico(TOperacaoNFe aOp, bool aCompactado) const override;
};

// Manual 5.0: exactly as 4.0.
class TvizNFE50Intf : public TvizNFE40Intf {
 public:
  using TvizNFE40Intf::TvizNFE40Intf;
  const char* ClassName() const override { return "TvizNFE50Intf"; }
};

// Manual 5.0a (layout 3.10, built-in templates).
class TvizNFE50aIntf : public TvizNFE50Intf {
 public:
  using TvizNFE50Intf::TvizNFE50Intf;
  const char* ClassName() const override { return "TvizNFE50aIntf"; }
  std::string ExtrairRetorno(const std::string& aRetorno) override;
  // Base64 of the gzip bytes.
  std::string CompactarLoteBase64Gz(const std::string& aTexto);

 protected:
  TServicoNFe Servico(TOperacaoNFe aOp, bool aCompactado) const override;
  std::string Compactar(const std::string& aTexto) override;
  // Unwraps with the XPath list given.
  std::string Extrair(const std::string& aRetorno, const std::vector<std::string>& aCaminhos);
};

// Manual 6.0 (layout 4.00).
class TvizNFE60Intf : public TvizNFE50aIntf {
 public:
  using TvizNFE50aIntf::TvizNFE50aIntf;
  const char* ClassName() const override { return "TvizNFE60Intf"; }
  std::string ExtrairRetorno(const std::string& aRetorno) override;

 protected:
  TServicoNFe Servico(TOperacaoNFe aOp, bool aCompactado) const override;
  std::string Compactar(const std::string& aTexto) override { return CompactarLoteBase64Gz(aTexto); }
};

}  // namespace vizNFe
