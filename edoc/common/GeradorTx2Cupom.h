#pragma once
// The TX2 text of one point-of-sale coupon (KORDA_PDV.CUPOM) for the document server: as an NFC-e
// (model 65, layout 4.00 or 3.10) or as an NF-e (model 55). Header and totals rows, one item group
// per coupon item, the payment (YA) and intermediary (YB) groups, the server's printer line, the
// e-mail lines and, for layout 3.10, the change line after "SALVAR". Both manager screens and the
// point of sale's own sending build it through this one unit; it needs no screen.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "edoc/common/EdocTypes.h"
#include "platform/db/Query.h"
#include "platform/rtl/StringList.h"

namespace Edoc {

class TLogProgresso;

// What the caller's set-up decides for the coupon's text.
struct TOpcoesTx2Cupom {
  // The environment letter ("P" production, "H" homologation) handed to the technical-note dates.
  std::string ambiente = "P";
  // The point-of-sale parameters: the NFC-e layout (VERSAO_XML_NFCE), the NF-e layout
  // (VERSAO_XML), the terminal's print form (FORMA_IMPRESSAO) and DANFCE printer (NFCE_IMPRESSORA).
  std::string versaoXmlNFCe = "4.00";
  std::string versaoXml = "4.00";
  std::string formaImpressao;
  std::string impressora;
  // What the two manager screens write differently:
  // the keys in the layout's own spelling where it mixes letter cases ("indIntermed_b25c",
  // "tPag_YA02", "ValorTroco"), as the document-server screen writes them; upper case otherwise;
  bool grafiaLayout = false;
  // a card receipt's operator CNPJ (CNPJ_YA05) also before the intermediary note (2020.006 1.10)
  // is in force; the document-server screen writes it only once the note is in force;
  bool cnpjOperadoraAntesDaNota = true;
  // the paying and receiving parties of a card payment (CNPJPAG_YA03C, UFPAG_YA03D,
  // CNPJRECEB_YA07A, note 2023.004) in the coupon's payment groups; the document-server screen
  // leaves them to the invoices.
  bool partesPagamentoCartao = true;
};

class TGeradorTx2Cupom {
 public:
  // `alias` names the connection of the point of sale's queries; `log` (may be null) gets the
  // payment refusal in red before the silent abort.
  explicit TGeradorTx2Cupom(std::string alias, TLogProgresso* log = nullptr);
  ~TGeradorTx2Cupom();
  TGeradorTx2Cupom(const TGeradorTx2Cupom&) = delete;
  TGeradorTx2Cupom& operator=(const TGeradorTx2Cupom&) = delete;

  // Fills cupom.NFCe (a new list) with the whole text of coupon cupom.id_NFCe sent as
  // cupom.TipoEnvio (teNFCE: NFC-e; any other kind: NF-e). Raises what the queries raise, an
  // unknown coupon as rtl::Exception, and rtl::EAbort for payment codes 16 to 19 before their note.
  void gerarTx2Cupom(TNFCe& cupom, const TOpcoesTx2Cupom& opcoes);
  // The steps, for the callers that compose their own text.
  void incluirItensCupom(rtl::TStringList& linhas, double idCupom, const std::string& modelo,
                         const TOpcoesTx2Cupom& opcoes, double empresa);
  void incluirPagamentosCupom(rtl::TStringList& linhas, double idCupom, const std::string& modelo,
                              const TOpcoesTx2Cupom& opcoes, double empresa);
  void incluirEmailCupom(rtl::TStringList& linhas, TTipoEnvioNFCe tipo, double idCupom);

  // The model code of the coupon's EFD document model; "65" when it has none.
  std::string modeloDocumentoCupom(double idCupom);
  // The coupon's company, order category and the category's intermediary profile (0 or empty
  // when the coupon or the category has none).
  double empresaCupom(double idCupom);
  double categoriaPedidoCupom(double idCupom);
  std::string perfilIntermediadorCupom(double idCupom);

  // The SQL texts of the builder, for the schema tests.
  static std::vector<std::pair<std::string, std::string>> Sql();

 private:
  db::TQuery& consulta(int n);
  std::string alias_;
  TLogProgresso* log_;
  std::vector<std::unique_ptr<db::TQuery>> consultas_;
};

}  // namespace Edoc
