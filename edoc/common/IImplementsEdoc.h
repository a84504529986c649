#pragma once
// IImplementsEdoc: what both e-document managers (document server and native) offer to the
// invoice list, the other ERP screens and the event dialogs.
#include <string>

#include "edoc/common/EdocTypes.h"

namespace db {
class TQuery;
}

namespace Edoc {

// Identity of the interface, as the host's registry knows it.
inline constexpr const char* IID_IImplementsEdoc = "{1851FACA-EBFC-4AA1-AF01-9E543CEF22BA}";

// The manager screen behind the interface belongs to the application object: holding or dropping
// this interface never frees it, so it cannot be deleted through it.
class IImplementsEdoc {
 public:
  // Stores the billing-date control flag, the billing date and the company for later operations.
  virtual void parametroControleDataFaturamento(int pParametroDataFaturamento, const std::string& pDataFaturamento,
                                                int pCodigoEmpresa) = 0;
  // Shows the manager on its load-manifest tab.
  virtual void gerenciarRomaneio() = 0;
  // Shows the manager on its CT-e tab.
  virtual void gerenciarCTe() = 0;
  // Shows the manager on its MDF-e tab.
  virtual void gerenciarMDFe() = 0;
  // Shows the manager on its trip tab.
  virtual void gerenciarViagem() = 0;
  // Shows the manager on its NFS-e tab for that invoice.
  virtual void gerenciarNFSe(int id_nota_fiscal) = 0;
  // Shows the manager on its cattle-purchase-order tab for that order.
  virtual void gerenciarOrdemCompra(int id_ordem_compra) = 0;
  // Shows the manager modally on its NF-e tab for that invoice and returns the invoice's outcome
  // (an empty record when there is no e-document to manage).
  virtual TNFe gerenciarNFe(int id_nota_fiscal) = 0;
  // Stores an identifier text in the manager.
  virtual void fncSetIdentificador(const std::string& pIdentificador) = 0;
  // Stores the CT-e issuer (the document-server manager ignores it).
  virtual void fncSetEmitenteCTe(double pEmitente) = 0;
  // The manager's query of the NF-e rows selected now (owned by the manager).
  virtual db::TQuery* selecionarNFe() = 0;
  // The manager's query of the CT-e rows selected now (owned by the manager).
  virtual db::TQuery* selecionarCTe() = 0;

 protected:
  virtual ~IImplementsEdoc() = default;
};

}  // namespace Edoc
