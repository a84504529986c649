#pragma once
// The NF-e component's operations doing nothing, over a base that plays the configuration: test
// fakes of the NF-e component derive from it.
#include <string>

#include "edoc/common/ComponentesFiscais.h"

namespace testes {

template <class Base>
class NFeNula : public Base {
 public:
  std::string GetDiretorioTemplates() override { return "Templates/"; }
  std::string ConsultarNF(const std::string&) override { return {}; }
  std::string EnviarCCe(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&, int, const std::string&) override {
    return {};
  }
  std::string GetDiretorioXmlDestinatario() override { return {}; }
  void ExportarDanfe(const std::string&, const std::string&, bool, const std::string&, int,
                     const std::string&) override {}
  void ExportarCCe(const std::string&, const std::string&) override {}
  void ImprimirCCe(const std::string&, const std::string&) override {}
  void EnviarNotaDestinatarioAnexos(const std::string&, const std::string&, const std::string&) override {}
  Edoc::TConfiguracaoEmail& GetEmailSettings() override { return email; }
  Edoc::TConfiguracaoEmail email;
};

}  // namespace testes
