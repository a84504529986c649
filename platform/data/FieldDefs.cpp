#include "platform/data/FieldDefs.h"

#include "platform/data/DatabaseError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace data {

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
  if (IndexOf(name) >= 0) DatabaseError("Nome de campo repetido '" + name + "'");
  defs_.push_back(TFieldDef{name, type, size, 0, required});
  return defs_.back();
}

int TFieldDefs::IndexOf(const std::string& name) const {
  // Compared in place: a query of many columns adds each one after looking at all before it.
  for (size_t i = 0; i < defs_.size(); ++i)
    if (rtl::SameText(defs_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &defs_[static_cast<size_t>(i)];
}

}  // namespace data
