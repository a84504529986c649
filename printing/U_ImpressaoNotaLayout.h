#pragma once
// Paper invoices of the companies that do not issue electronic ones: the selected invoices in
// typing are printed with the layout of their order category on the 18 x 18 cm custom form of the
// application's printer, after the user confirmed the number of the first paper form, and marked
// printed ("A"); printed invoices are cancelled through the invoice package. Both e-document
// managers print their paper invoices with it.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/report/Report.h"

namespace U_ImpressaoNotaLayout {

// The invoices selected under IN-list key 1 (the managers' Q_NFeSelecionada), in number order.
void abreSelecao(db::TQuery& Q_NFeSelecionada);

// The checks before a print: none selected, more than 50, or one not in typing ("D") is refused
// with its warning.
bool validaSelecaoImpressao(db::TQuery& Q_NFeSelecionada);

// Defines and selects the custom paper form "Custom" of 18 by 18 centimetres.
void AtribuiPropriedadesImpressora();

class TImpressaoNotaLayout {
 public:
  TImpressaoNotaLayout();
  ~TImpressaoNotaLayout();

  // The print run over the invoices selected under IN-list key 1: the checks, the paper form, the
  // number confirmation, then each invoice with its category's layout, marked printed. A category
  // without layout stops the run with its message (the invoices before it stay printed); whatever
  // ends the run, `remarcaSelecao` (the manager's re-marking of its list) runs last.
  void imprimeNotaLayout();
  // The invoice's situation "A" (printed), committed at once.
  void setarNotaImpressa(double id_nota_fiscal);
  // Cancels one printed invoice with the cancellation dialog's answers (confirmed, justification);
  // an invoice not printed gets the warning and is left as it is.
  void cancelaNotaImpressa(double id_nota_fiscal, bool confirmado, const std::string& justificativa);

  // The data of the invoice being printed (the layouts' "RBpp_NotaFiscal" and "RBpp_ItemNota").
  db::TQuery Q_NotaFiscal, Q_ItemNota, Q_NFeSelecionada;
  // The layout report of the last invoice printed.
  std::unique_ptr<report::Report> CurrentReport;
  // The manager's re-marking of its selected rows.
  std::function<void()> remarcaSelecao;

 private:
  void criaPipelinesNotaFiscal(double id_nota_fiscal);
};

}  // namespace U_ImpressaoNotaLayout
