#pragma once
// The slip registration service as the module sees it: where its operations live (two hosts, each with a
// production and a homologation address, set by the installation) and the readers of its answers.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/TlsSettings.h"

namespace slips {

// The installation's settings of the service.
struct TConfiguracaoRegBoleto {
  std::string HostPrincipalProducao;      // scheme and host, e.g. "https://api.example.com"
  std::string HostPrincipalHomologacao;
  std::string HostSecundarioProducao;     // the host that hands out the PDFs
  std::string HostSecundarioHomologacao;
  std::string CnpjCedentePadrao;          // the creditor's CNPJ when the data set has no CNPJ column
  net::TlsSettings Tls;
  long ConnectTimeoutMs = 30000;
  long ReadTimeoutMs = 60000;
  int PausaPdfMs = 100;                   // wait between the print request and the download
};

// The process-wide settings (empty addresses until the installation sets them).
TConfiguracaoRegBoleto& ConfiguracaoRegBoleto();

// The full address of each operation; Producao "1" selects production for the five used operations.
class TServicosRegBoleto {
 public:
  explicit TServicosRegBoleto(const TConfiguracaoRegBoleto& cfg = ConfiguracaoRegBoleto()) : cfg_(cfg) {}
  std::string Producao;

  std::string IncluiServicoBoleto() const;
  std::string ConsultaBoleto() const;
  std::string DescartaServicoBoleto() const;
  std::string SolicitandoPDF() const;
  std::string ProtocoloPDF() const;
  // Operations the module does not call: homologation addresses only.
  std::string GeraArquivoRemessa() const;
  std::string GeraArquivoRemessaAlteracao() const;
  std::string GeraArquivoRemessaBaixa() const;
  std::string ConsultaRemessaAlteracao() const;
  std::string ConsultaRemessaBaixa() const;
  std::string IncluiContaCorrente() const;
  std::string AlteraContaCorrente() const;
  std::string IncluiConvenioConta() const;
  std::string AlteraConvenioConta() const;
  std::string UploadArquivoRetornoRemessa() const;
  std::string ConsultaArquivoRetornoRemessa() const;

 private:
  // The base address (raises when the installation did not set it) followed by the path.
  std::string Endereco(bool principal, bool segueProducao, const char* caminho) const;
  TConfiguracaoRegBoleto cfg_;
};

// Readers of the "_dados" object of an inclusion answer.
std::string StatusInclusaoRegBoleto(const nlohmann::json& dados);      // "SUCESSO" or "ERRO"
std::string IdIntegracaoSucessoRegBoleto(const nlohmann::json& dados); // _sucesso[0].idintegracao
std::string IdIntegracaoFalhaRegBoleto(const nlohmann::json& dados);   // _falha[0]._dados.idintegracao
std::string ErroInclusaoRegBoleto(const nlohmann::json& dados);        // _falha[0]._erro.erros, without braces
// The protocol of a print answer ("_dados.protocolo").
std::string ProtocoloImpressaoRegBoleto(const std::string& resposta);
// Reads an answer of the service as JSON; a text that is not JSON raises with the reader's message.
nlohmann::json LeRespostaRegBoleto(const std::string& resposta);
// The member of an object; raises naming it when missing.
const nlohmann::json& MembroRegBoleto(const nlohmann::json& objeto, const char* nome);
// A JSON value as text (a string as it stands, anything else as JSON).
std::string TextoRegBoleto(const nlohmann::json& valor);

}  // namespace slips
