#pragma once
// The server-list files of the NF-e web services: their content check and the national portal
// addresses each must name.
#include <functional>
#include <initializer_list>
#include <string>

namespace vizNFe {

// Where and how a family's two server lists are refreshed.
struct TAtualizacaoServidores {
  std::string Url;                     // the kit's download address
  std::string Familia;                 // "nfe", "cte": the folder of the lists under "ini-servidores/"
  std::string ArquivoProd, ArquivoHom;  // the list files in place
  std::string CAFile;                  // PEM of the CAs trusted for the download (empty: the system's)
  int TimeOutMs = 30000;
  // Empty when the downloaded text is a usable list of the environment; else what is wrong.
  std::function<std::string(const std::string& aTexto, bool aProducao)> Validar;
};
// True when both list files were written less than 4 hours ago.
bool ListasServidoresRecentes(const std::string& aArquivoProd, const std::string& aArquivoHom);
// Downloads both lists ("<Familia>ServidoresProd.zip" and "...Hom.zip"), checks each, and only
// then puts each in place of its file; anything wrong raises and leaves the files as they were.
void BaixarListasServidores(const TAtualizacaoServidores& a);

// A request to the kit's local updater service.
struct TPedidoAtualizador {
  std::string Versao, Tipo;                // the version asked for; the family ("NFE", "MDFE")
  int Processo = 0;                        // the asking process
  int TimeOut = 0;                         // milliseconds
  std::string Endereco, Metodo, Conteudo;  // the service's address; "GET"; the name=value lines (CR LF)
};
// The updater's answer. An address off this machine or an answer other than 200 goes to aFalhar
// (which raises the family's exception); a failed connection raises the transport's error.
std::string PedirAtualizadorLocal(const TPedidoAtualizador& a, const std::function<void(const std::string&)>& aFalhar);

// The refresh every component runs before a web-service operation: nothing while both lists are
// younger than 4 hours; else both are downloaded and checked (BaixarListasServidores). Never
// raises: an empty download address or a failed refresh is handed to aRegistrar (the family's
// exception log) and the lists in place stay as they are.
void AtualizarListasServidores(const TAtualizacaoServidores& a,
                               const std::function<void(const std::string& aMensagem)>& aRegistrar);

// The web-services page of the national portal that a list names in its "endereco=" line.
const char* EnderecoPortal(bool aProducao);
// Empty when the text is a usable server list of the environment: the "endereco=" line of its
// portal and, for every state and both contingency authorities, the addresses of status, sending,
// receipt and protocol; otherwise what is wrong.
std::string ValidarListaServidores(const std::string& aTexto, bool aProducao);
// The same check for any family: the "endereco=" line of aEnderecoPortal and, in every section
// named, an https address for each service named.
std::string ValidarListaServidores(const std::string& aTexto, const std::string& aEnderecoPortal,
                                   std::initializer_list<const char*> aSecoes,
                                   std::initializer_list<const char*> aServicos);

}  // namespace vizNFe
