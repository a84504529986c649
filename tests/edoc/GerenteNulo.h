#pragma once
// A manager that does nothing: test fakes of the e-document managers override what they play.
#include <string>

#include "edoc/common/IImplementsEdoc.h"

namespace testes {

class GerenteNulo : public Edoc::IImplementsEdoc {
 public:
  virtual ~GerenteNulo() = default;
  void parametroControleDataFaturamento(int, const std::string&, int) override {}
  void gerenciarRomaneio() override {}
  void gerenciarCTe() override {}
  void gerenciarMDFe() override {}
  void gerenciarViagem() override {}
  void gerenciarNFSe(int) override {}
  void gerenciarOrdemCompra(int) override {}
  Edoc::TNFe gerenciarNFe(int) override { return {}; }
  void fncSetIdentificador(const std::string&) override {}
  void fncSetEmitenteCTe(double) override {}
  db::TQuery* selecionarNFe() override { return nullptr; }
  db::TQuery* selecionarCTe() override { return nullptr; }
};

}  // namespace testes
