#pragma once
// The declared columns of a dataset, from which it creates its fields when it opens.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/data/DataTypes.h"

namespace data {

// One declared column.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;       // characters of a string, decimals of a BCD
  int Precision = 0;  // total digits of a BCD
  bool Required = false;
};

// The ordered list of declared columns; names are unique ignoring letter case.
class TFieldDefs {
 public:
  // Adds a column definition and answers it; raises EDatabaseError for a duplicate name.
  TFieldDef& Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
  // Number of definitions.
  int Count() const { return static_cast<int>(defs_.size()); }
  // The definition at a position (0-based). A definition reached for change may be renamed: the
  // name index is built again before the next look-up.
  TFieldDef& operator[](int i) {
    indexado_ = false;
    return defs_.at(static_cast<size_t>(i));
  }
  const TFieldDef& operator[](int i) const { return defs_.at(static_cast<size_t>(i)); }
  // Position of a name ignoring case, or -1.
  int IndexOf(const std::string& name) const;
  // The definition of that name ignoring case, or null.
  const TFieldDef* Find(const std::string& name) const;
  // Removes every definition.
  void Clear() {
    defs_.clear();
    indice_.clear();
    indexado_ = true;
  }
  auto begin() const { return defs_.begin(); }
  auto end() const { return defs_.end(); }

 private:
  std::vector<TFieldDef> defs_;
  // Position of each name, upper case (the first of a name): a dataset of many columns adds each
  // one after looking its name up, which no longer walks every column before it.
  mutable std::unordered_map<std::string, int> indice_;
  mutable bool indexado_ = true;
};

}  // namespace data
