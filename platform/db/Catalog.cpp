/*
 * Keeps routines, schemas and role passwords under upper-cased names, so registration and lookup
 * agree whatever case the caller uses. The free functions supply that folding and also check and
 * quote names meant for SQL text.
 */
#include "platform/db/Catalog.h"

#include <algorithm>

#include "platform/db/DbError.h"
#include "platform/rtl/StrUtils.h"

namespace db {

namespace {
// Names fold as the database folds them, ASCII letters only, whatever the process's locale: under
// a single-byte locale the C library would change the bytes of a UTF-8 name.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool AsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool AsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string UpperName(const std::string& s) { return rtl::UpperCase(s); }

// Folding never changes a name's length, so different sizes settle the answer at once.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// Each pass checks one part and drops it with its dot. "A.B" passes with maxParts 2, but with 1
// the loop ends while "B" is left and the result is false. An empty part, as in "A.", is refused.
bool IsIdentifier(std::string_view s, int maxParts) {
  for (int part = 1; part <= maxParts; ++part) {
    const size_t dot = s.find('.');
    const std::string_view name = s.substr(0, dot);
    if (name.empty() || !(AsciiLetter(name[0]) || name[0] == '_')) return false;
    for (char c : name)
      if (!AsciiLetter(c) && !AsciiDigit(c) && c != '_' && c != '$' && c != '#') return false;
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
  return false;
}

std::string QuoteIdentifier(const std::string& name) {
  // A valid name can't contain a double quote, so the quotes added below need no escaping.
  if (!IsIdentifier(name)) RaiseOra(911, "invalid character in name \"" + name + "\"");
  return "\"" + UpperName(name) + "\"";
}

void Catalog::Register(Routine r) {
  r.name = UpperName(r.name);
  for (auto& p : r.params) p.name = UpperName(p.name);
  std::string key = r.name;
  routines_[key] = std::move(r);
}

// The pointer stays valid when other routines are added, since map nodes don't move; registering
// the same name again overwrites the routine it points to.
const Routine* Catalog::Find(const std::string& name) const {
  auto it = routines_.find(UpperName(name));
  return it == routines_.end() ? nullptr : &it->second;
}

void Catalog::AddSchema(const std::string& name) {
  if (!IsSchema(name)) schemas_.push_back(UpperName(name));
}

bool Catalog::IsSchema(const std::string& name) const {
  std::string u = UpperName(name);
  return std::find(schemas_.begin(), schemas_.end(), u) != schemas_.end();
}

void Catalog::SetRolePassword(const std::string& role, const std::string& password) {
  rolePasswords_[UpperName(role)] = password;
}

bool Catalog::CheckRole(const std::string& role, const std::string& password) const {
  auto it = rolePasswords_.find(UpperName(role));
  if (it == rolePasswords_.end()) return false;
  // Oracle compares role passwords case-insensitively for unquoted passwords.
  return UpperName(it->second) == UpperName(password);
}

}  // namespace db
