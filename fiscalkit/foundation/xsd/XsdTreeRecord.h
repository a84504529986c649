#pragma once
// What one walk over the schemas made, kept so that a later build of the same tree repeats it
// without reading the schemas again (used by the XSD document dataset only).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/XsdDocumentDataSet.h"
#include "platform/rtl/FileStamp.h"

namespace vizXsd {

struct TvizCustomXsdDataset::TreeRecord {
  // One step of the walk that changed the tree, with the datasets it names by position in the
  // dataset list (-1: none).
  struct Step {
    enum class Kind : std::uint8_t { Field, DataSet, Finish, Associative, AssociationName, Principal };
    Kind kind;
    int dataSet = -1;
    int size = 0;
    bool flag = false;
    std::string a, b, c, d;
  };
  // Every schema file the walk read, as it was then (or its absence).
  std::vector<std::pair<std::string, rtl::FileStamp>> files;
  std::vector<Step> steps;
  // The state the walk left: the schemas read, the namespace tables and the walk's cursors.
  std::vector<std::shared_ptr<TvizXmlSchema>> schemas;
  int currentSchema = -1;
  rtl::TStringList usedNamespaces, nsPrefixes, xpathsNamespaces;
  std::unordered_map<std::string, std::string> namespaceOfXPath;
  int current = -1, owner = -1;
  bool endParsing = false;
  std::string startNode, xpathStartNode;
  // While recording: the position of each dataset made so far.
  std::unordered_map<const TvizXsdClientDataSet*, int> positions;

  int PositionOf(const TvizXsdClientDataSet* aDataSet) const {
    auto it = positions.find(aDataSet);
    return it == positions.end() ? -1 : it->second;
  }
  void Add(Step aStep) { steps.push_back(std::move(aStep)); }
};

}  // namespace vizXsd
