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

namespace {

bool Ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Equal ignoring the case of ASCII letters (both texts ASCII).
bool IguaisAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int TFieldDefs::IndexOf(const std::string& name) const {
  // Column names are mostly ASCII: those compare without building upper-case copies (a query of a
  // few hundred columns looks each one up while it adds the next).
  const bool ascii = Ascii(name);
  std::string up;
  for (size_t i = 0; i < defs_.size(); ++i) {
    const std::string& n = defs_[i].Name;
    if (ascii && Ascii(n)) {
      if (IguaisAscii(n, name)) return static_cast<int>(i);
      continue;
    }
    if (up.empty()) up = rtl::AnsiUpperCase(name);
    if (rtl::AnsiUpperCase(n) == up) return static_cast<int>(i);
  }
  return -1;
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &defs_[static_cast<size_t>(i)];
}

}  // namespace data
