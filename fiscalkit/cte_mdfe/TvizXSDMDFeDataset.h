#pragma once
// The MDF-e document dataset.
#include "fiscalkit/cte_mdfe/XsdFileDataSet.h"

namespace vizMDFe {

class TvizXSDMDFeDataset : public vizXsd::TvizXsdFileDataSet {
 public:
  // An empty MDF-e document dataset.
  TvizXSDMDFeDataset() : TvizXsdFileDataSet(vizXsd::TvizXsdFamily::MDFe) {}
  // Configured from a section of the mapping file; builds the tree when asked.
  TvizXSDMDFeDataset(const std::string& aMappingFile, const std::string& aConfigSection, bool ACreateDatasets)
      : TvizXsdFileDataSet(vizXsd::TvizXsdFamily::MDFe, aMappingFile, aConfigSection, ACreateDatasets) {}
};

}  // namespace vizMDFe
