#pragma once
// The transport-modal datasets of the DACTE and DAMDFE print data: one document dataset per modal
// (its mapping section "MODAL_" + name), whose first dataset becomes a detail of the print's main
// dataset, each loaded with the modal group of the documents that use it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/cte_mdfe/XsdFileDataSet.h"
#include "fiscalkit/foundation/vizGovX.h"

namespace vizXsd {

// What differs between the families.
struct TvizModaisImpressao {
  TvizXsdFamily Familia;
  // Modal names in the order of their codes (1, 2, ...).
  std::vector<std::string> Nomes;
  // Key column of the main dataset that the modal's link field takes.
  std::string ChaveMestre;
  // Messages: "%dº document invalid", modal not supported ("%s").
  std::string MsgInvalido, MsgNaoSuportado;
  // The document of a main row (from 0), as in the print XML.
  std::function<std::string(int)> Documento;
  // Raises the family's report exception with the message.
  std::function<void(const std::string&)> Falhar;
  // True when a dataset of that name is already part of the print data.
  std::function<bool(const std::string&)> NomeUsado;
};

// Builds the modal document datasets and loads each main row's modal group into its modal's
// datasets. Raises through Falhar for an invalid document, a missing, unknown or ambiguous modal.
std::vector<std::unique_ptr<TvizXsdFileDataSet>> CarregarModaisImpressao(const TvizModaisImpressao& aCfg,
                                                                        TvizXsdClientDataSet& aMain,
                                                                        const std::string& aMapa,
                                                                        vizGov::TvizGovX& aGov);

}  // namespace vizXsd
