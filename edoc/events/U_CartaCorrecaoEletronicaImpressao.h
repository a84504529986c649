#pragma once
// U_CartaCorrecaoEletronicaImpressao: prints the latest correction letter of the letter screen's
// invoice, on a printer of the document server or, as a PDF, on the workstation's default printer.
#include <string>

#include "forms/C_Form5.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

namespace U_CartaCorrecaoEletronica {
class TF_CartaCorrecaoEletronica;
}

namespace U_CartaCorrecaoEletronicaImpressao {

class TF_CartaCorrecaoEletronicaImpressao : public C_Form5::TF_Single_Form5 {
 public:
  TF_CartaCorrecaoEletronicaImpressao(ui::TComponent* AOwner, U_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica& tela);
  std::string ClassName() const override { return "TF_CartaCorrecaoEletronicaImpressao"; }

  ui::TSpeedButton* B_Print = nullptr;
  ui::TGroupBox* GroupBoxEdoc = nullptr;
  ui::TCheckBox* CheckUtilizaImpressaoEdoc = nullptr;
  ui::TComboBox* ComboBoxImpressoras = nullptr;
  int vEmpresa = 0;
  int v_cte = 0;  // 0: a letter of an NF-e

  void FormShow(ui::TComponent* Sender);
  void CheckUtilizaImpressaoEdocClick(ui::TComponent* Sender);
  void B_PrintClick(ui::TComponent* Sender);
  // The printers of the list text (entries cut at ";", trimmed, blanks skipped), the user's printer
  // selected (the first entry when none is equal).
  void carregarImpressoras(const std::string& impressoras, const std::string& preferida);
  // The chosen printer: empty for the server's default (check box off or first entry).
  std::string retornarImpressora() const;

 private:
  U_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica& tela_;
  bool mensageiroM_ = false;
};

}  // namespace U_CartaCorrecaoEletronicaImpressao
