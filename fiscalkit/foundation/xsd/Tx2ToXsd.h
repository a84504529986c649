#pragma once
// Reads TX2 text into an XSD document dataset: command lines (named in the mapping file's
// "comandos" section) insert or post records of a dataset, field lines "name=value" fill the
// fields of the dataset the last command selected.
#include <string>

#include "fiscalkit/foundation/XsdConvertFactory.h"
#include "platform/rtl/StringList.h"

namespace vizXsd {

// The TX2 reader (TVizConvertTx2ToDataSet / TVizMDFeConvertTx2ToDataSet).
class TVizConvertTx2ToDataSet : public TvizConvertFactory {
 public:
  // Loads the mapping lists of the (already built) tree.
  explicit TVizConvertTx2ToDataSet(TvizCustomXsdDataset* aCustomXsdDataset);
  // Reads the file's lines; raises "Arquivo %s não encontrado" when it does not exist.
  void SetFileName(const std::string& aValue) override;
  // Splits the text into lines.
  void SetFileContent(const std::string& aValue) override;
  // The TX2 lines.
  rtl::TStringList& Txt2File() { return fTxt2File; }
  // Appends the TX2 records to the datasets (records already there stay).
  void PopulaDataSet() override;
  // Runs command i of the command list; answers the index of the dataset it selects (one past
  // the last when none).
  int ExecuteCommand(int aIndex);
  // Assigns the field line to the dataset at the index.
  bool AssignField(int aIndex, const std::string& aLine);

 private:
  rtl::TStringList fTxt2File;
};

}  // namespace vizXsd

namespace vizCTe {
using TVizConvertTx2ToDataSet = vizXsd::TVizConvertTx2ToDataSet;
}
namespace vizMDFe {
using TVizMDFeConvertTx2ToDataSet = vizXsd::TVizConvertTx2ToDataSet;
}
