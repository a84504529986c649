#pragma once
// What an e-document manager screen offers the fiscal event dialogs it opens (cancellation, EPEC
// list): its selected-invoice and sales-parameter queries, whether its load-manifest tab is in use,
// its cancellation state, the resolution of a list of invoices and its progress log. Both managers
// implement it; the document-server manager's single instance is reached through F_eDoc().
#include <string>

namespace db {
class TQuery;
}
namespace ui {
class TRichEdit;
}

namespace Edoc {

class IGerenteEventos {
 public:
  virtual ~IGerenteEventos() = default;
  // The selected invoices (cached updates; rows are the invoices of the manager's selection).
  virtual db::TQuery* Q_NFeSelecionada() = 0;
  // The company's sales parameters (UTILIZA_NFE).
  virtual db::TQuery* Q_ParametrosVendas() = 0;
  // True when the load-manifest tab is in use (goods handling of cancellations).
  virtual bool TabSheetRomaneioVisivel() const = 0;
  // Keeps the answers of the cancellation dialog for the cancellation of each selected invoice.
  virtual void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                                 int recepcao, int pedidoDestino, bool cancelar) = 0;
  // Resolves the invoices of Q_Notas from its current row to the end, logging in RichProgresso;
  // failures are logged, not raised.
  virtual void resolverNFeFacade(db::TQuery& Q_Notas) = 0;
  // The manager's progress log.
  virtual ui::TRichEdit* RichProgresso() = 0;
};

// The document-server manager's single instance; null while none is open.
IGerenteEventos*& F_eDoc();

}  // namespace Edoc
