#pragma once
// The CT-e document dataset.
#include "fiscalkit/cte_mdfe/XsdFileDataSet.h"

namespace vizCTe {

class TvizXSDDatasetCTe : public vizXsd::TvizXsdFileDataSet {
 public:
  // An empty CT-e document dataset.
  TvizXSDDatasetCTe() : TvizXsdFileDataSet(vizXsd::TvizXsdFamily::CTe) {}
  // Configured from a section of the mapping file; builds the tree when asked.
  TvizXSDDatasetCTe(const std::string& aMappingFile, const std::string& aConfigSection, bool ACreateDatasets)
      : TvizXsdFileDataSet(vizXsd::TvizXsdFamily::CTe, aMappingFile, aConfigSection, ACreateDatasets) {}
  // Adds the records of a TX2 text (raises "Conteúdo TX2 não informado." for an empty text).
  virtual void LoadFromTx2Content(const std::string& aTx2Content) { DoLoadFromTx2Content(aTx2Content); }
};

}  // namespace vizCTe
