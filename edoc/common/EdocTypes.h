#pragma once
// Records and enumerations that the e-document managers, the controller and the invoice screens share.
#include <memory>
#include <string>

#include "platform/rtl/StringList.h"

namespace Edoc {

// What a manager's gerenciarNFe hands back: the invoice's e-document outcome.
struct TNFe {
  int id_nota = 0;
  // The document's text lines; the receiver owns them (copies share the list).
  std::shared_ptr<rtl::TStringList> NFe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  // Document state letter ("D", "P", "A", "C", "G", "E", "X").
  std::string situacao;
  std::string descricao_situacao;
};

// How a point-of-sale coupon is sent.
enum TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };

// A point-of-sale coupon as the managers and the CF-e SAT sender pass it around.
struct TNFCe {
  double id_NFCe = 0;
  // The coupon's TX2 text (copies share the list).
  std::shared_ptr<rtl::TStringList> NFCe;
  std::string chave_acesso;
  std::string situacao;
  std::string descricao_situacao;
  TTipoEnvioNFCe TipoEnvio = teNFCE;
};

// Which database access layer a coupon sender uses.
enum TTipoConexao { tcBDE, tcDBE };

// Who started a point-of-sale send, as the coupon send log records it.
enum TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };

// The service status shown for NFC-e and coupon NF-e.
struct TStatusNFCe {
  std::string Ambiente;
  // State of the contingency service.
  std::string SitScan;
  // State of the tax authority's service.
  std::string SitSefaz;
  // Emission mode.
  int Modo = 0;
};

// A CT-e as the managers build and send it.
struct TCTe {
  int id_cte = 0;
  // The document's TX2 text (copies share the list).
  std::shared_ptr<rtl::TStringList> CTe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
};

// An MDF-e as the managers build and send it.
struct TMDFe {
  int id_mdfe = 0;
  // The document's TX2 text (copies share the list).
  std::shared_ptr<rtl::TStringList> MDFe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
  // The whole answer text.
  std::string retorno_completo;
};

// An emission mode (tpEmis) with its description and contingency justification.
struct TFormaEmissao {
  short codigo = 0;
  std::string descricao;
  std::string MotivoContingencia;
};

}  // namespace Edoc
