#pragma once
// U_ControleEdoc: chooses per company the e-document manager that serves its invoices (document
// server for messenger mode "M", native otherwise), reads the company's e-document parameters and
// configures the fiscal-document components from their ini files and those parameters.
#include <functional>
#include <memory>
#include <string>

#include "edoc/common/ComponentesFiscais.h"
#include "edoc/common/IImplementsEdoc.h"
#include "platform/rtl/SysUtils.h"

namespace U_ControleEdoc {

// A component or manager cannot be set up (missing ini file, no manager in this installation).
class EConfiguracaoEdoc : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EConfiguracaoEdoc"; }
};

// The controller state: the parameters of the last company loaded (all texts).
struct TParametrosEdoc {
  std::string mensageiro;
  std::string cnpj;  // digits only
  std::string uf;
  std::string caminhoCertificado;
  std::string senhaCertificado;  // a secret: never logged nor shown
  std::string arquivoLogo;
};

// A native manager just created: its interface and the components it embeds (owned by the form).
struct TGerenciadorNativo {
  Edoc::IImplementsEdoc* edoc = nullptr;
  Edoc::IvizNFe* vizNFe = nullptr;
  Edoc::IvizCTe* vizCTe = nullptr;
  Edoc::IvizMDFe* vizMDFe = nullptr;
};

// Makers of the manager screens, registered by the manager units. Each creates its form owned by
// the application object and sets its own unit's global reference to it; the native maker leaves
// an older form alive (it only stops referring to it).
using TCriarGerenciadorServidor = std::function<Edoc::IImplementsEdoc*()>;
using TCriarGerenciadorNativo = std::function<TGerenciadorNativo()>;

// Registers the maker of the document-server manager (an empty function unregisters it).
void RegistrarGerenciadorServidor(TCriarGerenciadorServidor aCriar);
// Registers the maker of the native manager (an empty function unregisters it).
void RegistrarGerenciadorNativo(TCriarGerenciadorNativo aCriar);

// Loads the company's parameters and returns the manager that serves it: the document server when
// the messenger mode is exactly "M", else the native manager with its NF-e, CT-e and MDF-e
// components configured. The manager belongs to the application object, not to the caller.
Edoc::IImplementsEdoc* criarGerenciadorEdoc(double aCodigoEmpresa);

// Reads the company's parameter row into the controller state (empty texts when it has none).
void carregarParametrosEdoc(double aCodigoEmpresa);

// The company's messenger mode ("" when it has no parameter row); the controller state is untouched.
std::string retornarMensageiro(int aCodigoEmpresa);

// Configure a component from its ini file beside the host program and the controller state
// (carregarParametrosEdoc first). A missing ini file raises EConfiguracaoEdoc and leaves the
// component untouched.
void configurarComponenteNFe(Edoc::IvizNFe& aComponente);
void configurarComponenteCTe(Edoc::IvizCTe& aComponente);
void configurarComponenteMDFe(Edoc::IvizMDFe& aComponente);
void configurarComponenteNFCe(Edoc::IvizNFCe& aComponente);

// A new component (owned by the caller) configured for the company; the company's parameters
// become the controller state.
std::unique_ptr<Edoc::IvizNFe> criarComponenteNFe(int aCodigoEmpresa);
std::unique_ptr<Edoc::IvizCTe> criarComponenteCTe(int aCodigoEmpresa);
std::unique_ptr<Edoc::IvizNFCe> criarComponenteNFCe(int aCodigoEmpresa);

// The controller state as last loaded.
const TParametrosEdoc& ParametrosEdoc();
// Empties the controller state (the library's unload).
void LiberarParametrosEdoc();

// Folder where the components' ini files are looked for, ending with "/": the folder of the
// running program's executable unless DefinirDiretorioConfiguracao chose another.
std::string DiretorioConfiguracao();
// Chooses the ini-file folder (an empty text goes back to the executable's folder).
void DefinirDiretorioConfiguracao(const std::string& aDiretorio);

// The SQL text of the parameter query, for the schema tests.
const char* SqlParametrosEdoc();

}  // namespace U_ControleEdoc
