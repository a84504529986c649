#include "platform/data/FieldDefs.h"

#include "platform/data/DatabaseError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace data {

namespace {
// A name as the index keeps it: upper case (plain ASCII names, nearly all of them, without decoding).
std::string Chave(const std::string& name) {
  std::string k = name;
  for (char& c : k) {
    if (static_cast<unsigned char>(c) & 0x80) return rtl::AnsiUpperCase(name);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return k;
}
}  // namespace

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
  if (IndexOf(name) >= 0) DatabaseError("Nome de campo repetido '" + name + "'");
  defs_.push_back(TFieldDef{name, type, size, 0, required});
  indice_.emplace(Chave(name), static_cast<int>(defs_.size()) - 1);
  return defs_.back();
}

int TFieldDefs::IndexOf(const std::string& name) const {
  if (!indexado_) {
    indice_.clear();
    for (size_t i = 0; i < defs_.size(); ++i) indice_.emplace(Chave(defs_[i].Name), static_cast<int>(i));
    indexado_ = true;
  }
  auto it = indice_.find(Chave(name));
  return it == indice_.end() ? -1 : it->second;
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &defs_[static_cast<size_t>(i)];
}

}  // namespace data
