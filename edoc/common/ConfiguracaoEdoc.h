#pragma once
// The managers' two ini files: "nfeConfig.ini" beside the host (how often and how many times a
// receipt is queried) and "eDOC.ini" in the user's temporary folder (the chosen printer), and the
// printer list of the screen.
#include <string>
#include <vector>

namespace ui {
class TComboBox;
}

namespace Edoc {

// How the NF-e send waits for a receipt.
struct TConfiguracaoConsulta {
  // Milliseconds between two receipt queries.
  int IntervaloConsulta = 5000;
  // How many times a receipt is queried.
  int NumeroTentativas = 2;
};

// Reads section "NFe" of "nfeConfig.ini" in the folder (ending with a path separator); keys the
// file lacks are written into it with their defaults. A value that is no integer raises
// rtl::Exception naming the file and the key.
TConfiguracaoConsulta lerConfiguracaoConsultaNFe(const std::string& pasta);
// The printer kept in "eDOC.ini" of the temporary folder (empty when none).
std::string lerImpressoraEdoc();
// Keeps the printer in "eDOC.ini" of the temporary folder.
void gravarImpressoraEdoc(const std::string& impressora);
// Fills the printer combo with the printers in their order, and an empty last item (no printer)
// when there is at least one.
void preencherImpressoras(ui::TComboBox& combo, const std::vector<std::string>& impressoras);

}  // namespace Edoc
