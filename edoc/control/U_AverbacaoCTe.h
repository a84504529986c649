#pragma once
// Cargo-insurance registration of CT-e: the insurer's registration service (SOAP 1.1, RPC,
// ISO-8859-1), the loading of a CT-e's XML with its insurer's credentials, the reading of the
// service's answer, and averbarCTe, which ties the three together. The managers store the outcome.
#include <memory>
#include <string>
#include <vector>

#include "platform/net/SoapClient.h"

namespace U_AverbacaoCTe {

// The port type of the registration service, as it is registered for the wire.
struct TPortaAverbacao {
  static constexpr const char* Nome = "ATMWebSvrPortType";
  static constexpr const char* Identidade = "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}";
  static constexpr const char* Namespace = "urn:ATMWebSvr";
  static constexpr const char* SoapAction = "urn:ATMWebSvr#%operationName%";
  static constexpr const char* Codificacao = "ISO-8859-1";
  static constexpr const char* Servico = "ATMWebSvr";
  static constexpr const char* Porta = "ATMWebSvrPort";
};

// One operation of the port type: its name and its arguments in order (all wide texts).
struct TOperacaoAverbacao {
  std::string Nome;
  std::vector<std::string> Argumentos;
};
// The operations in slot order.
const std::vector<TOperacaoAverbacao>& OperacoesAverbacao();

// A bound client of the registration service.
class ATMWebSvrPortType {
 public:
  explicit ATMWebSvrPortType(std::shared_ptr<net::THTTPRIO> rio);
  // Calls an operation with its arguments in order (their number checked) and returns the text it
  // answers. Faults and transport errors raise.
  std::string Chamar(const std::string& aOperacao, const std::vector<std::string>& aValores);
  std::string averbaCTe20(const std::string& usuario, const std::string& senha, const std::string& codatm,
                          const std::string& xmlCTe);
  net::THTTPRIO& Cliente() { return *rio_; }

 private:
  std::shared_ptr<net::THTTPRIO> rio_;
};

// What is sent for a CT-e.
struct TEnvioAverbacao {
  bool utilizaWebService = false;
  std::string usuario, senha, codAtm, xmlCte, xmlCteCancel;
  int retorno = -1;  // 1 the insurer uses the web service, 0 it does not, -1 no insurer row
};

enum class TTipoRetorno { trAverbado, trErroAverbacao, trTeste, trNaoUtilizaWebService, trNaoPossuiSeguradora };

// The result.
struct TXMLAverbacao {
  std::string XML, NumDoc, SerieDoc, FilialDoc, CNPJEmissor, DataAverbacao, HoraAverbacao, ProtocoloAverbacao,
      CodigoErro, ValorEnviado, ValorEsperado, Limite, DescCompletaErro;
  TTipoRetorno tipoRetorno = TTipoRetorno::trErroAverbacao;
};

// Where the service is: "averbacaoConfig.ini" in the components' configuration folder, section
// [Servico]: Host (scheme and host, e.g. "https://webserver.exemplo"), CA (a PEM file to trust
// instead of the system's, optional), TempoConexao and TempoLeitura (milliseconds).
struct TConfiguracaoAverbacao {
  std::string Host, CA;
  long TempoConexao = 30000, TempoLeitura = 60000;
};
TConfiguracaoAverbacao LerConfiguracaoAverbacao();
// The service's endpoint under a host, and its WSDL address.
std::string EnderecoAverbacao(const std::string& aHost);
std::string EnderecoWsdlAverbacao(const std::string& aHost);

// The client of the service. An empty address takes the default (the WSDL address with aUsarWsdl,
// else the endpoint) from the setting; a given client is bound, otherwise a new one is made.
std::shared_ptr<ATMWebSvrPortType> obterServicoAverbacao(bool aUsarWsdl, const std::string& aEndereco,
                                                         std::shared_ptr<net::THTTPRIO> aCliente = nullptr);
// The CT-e's XML and its insurer's credentials (alias "Data_Base").
TEnvioAverbacao carregarDadosAverbacao(double aIdCte);
// Reads an answer of the service.
TXMLAverbacao processarRetornoAverbacao(const std::string& aResposta);
// Registers a CT-e (kind 0) or its cancellation (kind 1) at its insurer.
TXMLAverbacao averbarCTe(int aTipo, double aIdCte);

}  // namespace U_AverbacaoCTe
