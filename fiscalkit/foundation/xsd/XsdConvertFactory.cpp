/*
 * Provides the shared base of the converters that fill a document's dataset tree from a source.
 * GetActionFactory picks the reader, LoadMappingLists prepares the lower-cased command and field
 * names it can look up, and CheckDataSets raises an error when the tree cannot be filled.
 */
#include "fiscalkit/foundation/XsdConvertFactory.h"

#include "fiscalkit/foundation/SqlToXsd.h"
#include "fiscalkit/foundation/Tx2ToXsd.h"
#include "fiscalkit/foundation/XmlToXsd.h"
#include "platform/rtl/StrUtils.h"

namespace vizXsd {

TvizConvertFactory::TvizConvertFactory(TvizCustomXsdDataset* aCustomXsdDataset)
    : fMapping(aCustomXsdDataset ? aCustomXsdDataset->Family() : TvizXsdFamily::CTe),
      fCustomXsdDataSet(aCustomXsdDataset) {}

TvizConvertFactory::~TvizConvertFactory() = default;

std::unique_ptr<TvizConvertFactory> TvizConvertFactory::GetActionFactory(TvizFileType aType,
                                                                         TvizCustomXsdDataset* aCustomXsdDataset) {
  switch (aType) {
    case ftTx2: return std::make_unique<TVizConvertTx2ToDataSet>(aCustomXsdDataset);
    case ftXml: return std::make_unique<TVizConvertXMLToDataSet>(aCustomXsdDataset);
    // This branch reads the dataset's family, so the dataset must not be null here. CT-e gets
    // null, as do ftRec and unknown kinds, and the caller has to test for it.
    case ftDatabase:
      if (aCustomXsdDataset->Family() == TvizXsdFamily::MDFe)
        return std::make_unique<TvizMDFeConvertDatasetToXSDDataSet>(aCustomXsdDataset);
      return nullptr;
    default: return nullptr;
  }
}

// Raises unless a derived converter overrides it.
void TvizConvertFactory::LoadFromDataset(data::TDataSet&) { throw rtl::Exception("Abstract error"); }

void TvizConvertFactory::LoadMappingLists() {
  // Without a mapping file both lists keep what they held.
  if (fCustomXsdDataSet->MappingFileName().empty()) return;
  fMapping.LoadMapping(fCustomXsdDataSet->MappingFileName());
  fMapping.ReadSectionValues("comandos", fComandsList);
  TvizXsdClientDataSet* main = fCustomXsdDataSet->DsPrincipal();
  if (main) fMapping.ReadSectionValues(main->Name(), fFieldsList);
  else fFieldsList.Clear();
  // Names and values are both lowered, so a line "Incluir=IDE" becomes "incluir=ide" and lookups
  // must use lower-case text.
  fComandsList.SetText(rtl::LowerCase(fComandsList.Text()));
  fFieldsList.SetText(rtl::LowerCase(fFieldsList.Text()));
}

// The tests go from the tree itself to its content, since each later one reads what the earlier
// one has proved to exist. An empty name asks for the tree tests only.
void TvizConvertFactory::CheckDataSets(TvizCustomXsdDataset* aTree, const std::string& aName) const {
  TvizXsdFamily f = aTree ? aTree->Family() : TvizXsdFamily::CTe;
  if (!aTree) RaiseRoot(f, "Lista de datasets não está criada ou atribuída.");
  if (!aTree->DataSetsGerados()) RaiseRoot(f, "Datasets não foram gerados.");
  if (aTree->DataSetList().Count() == 0) RaiseRoot(f, "Não há datasets na lista.");
  if (aName.empty()) return;
  for (int i = 0; i < aTree->DataSetList().Count(); ++i) {
    TvizXsdClientDataSet* d = aTree->DataSetList().GetItems(i);
    if (rtl::SameText(d->Name(), aName) || rtl::SameText(d->XPath(), aName)) return;
  }
  if (!aTree->IgnoreUnknownElements) RaiseRootFmt(f, "DataSet \"%s\" não encontrado na lista.", {aName});
}

}  // namespace vizXsd
