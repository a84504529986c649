#pragma once
// "Impressão de Documentos": the companion papers of the CT-e an e-document manager selected
// (IN-list key 16): the service-provision contract of subcontracted trips and the declarations the
// paying party requires (document models, merged in the office suite or printed from a report
// template), and the freight letter and the trip fuelling report, which the opening manager prints.
#include <functional>
#include <memory>
#include <string>

#include "forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/StdCtrls.h"
#include "printing/ProgramaExterno.h"

namespace U_eDocImpressaoDocumentos {

class TF_eDocImpressaoDocumentos : public C_Print_Form5::TF_Print_Form5 {
 public:
  explicit TF_eDocImpressaoDocumentos(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocImpressaoDocumentos"; }

  ui::TCheckBox *chkCartaFrete = nullptr, *chkAbastecimento = nullptr, *chkContrato = nullptr,
                *chkDeclaracao = nullptr;
  // The documents to produce, one row per CT-e and kind ("CO", "DE", "CA", "AB").
  db::TQuery ppQ_Reports;
  // "OPENOFFICE" or "NENHUM" (as detected when the screen is shown).
  std::string Software;
  int cont = 0;
  // The opening manager's prints: true prints, false previews.
  std::function<void(bool)> imprimeCartaFrete, previewAbastecimentoViagem;
  // The files the printer wrote in the last run (when it wrote files).
  std::vector<std::string> Gravados;

  void FormShow(ui::TComponent* Sender);
  // Previews (B_Visualiza) or prints (B_Imprime) every ticked kind.
  void B_VisualizaClick(ui::TComponent* Sender);

 private:
  void Modelo(db::TQuery& linha, bool visualizar);
  std::unique_ptr<ProgramaExterno::TPastaTemporaria> DiretorioTemp;
};

}  // namespace U_eDocImpressaoDocumentos
