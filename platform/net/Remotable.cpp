#include "platform/net/Remotable.h"

#include <charconv>
#include <cmath>

#include "platform/net/NetExceptions.h"

namespace net {

bool TSoapValue::IsNone() const {
  if (std::holds_alternative<std::monostate>(V)) return true;
  if (auto* c = std::get_if<TRemotablePtr>(&V)) return !*c;
  return false;
}

std::string TSoapValue::Text() const {
  if (auto* s = std::get_if<std::string>(&V)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&V)) return std::to_string(*i);
  if (auto* b = std::get_if<bool>(&V)) return *b ? "true" : "false";
  if (auto* d = std::get_if<double>(&V)) {
    if (std::isnan(*d)) return "NaN";
    if (std::isinf(*d)) return *d > 0 ? "INF" : "-INF";
    // Shortest text that reads back the same value, "." as decimal point whatever the locale.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, r.ptr);
  }
  return {};
}

TRemotableRegistry& TRemotableRegistry::Instance() {
  static TRemotableRegistry registry;
  return registry;
}

const TRemotableTypeInfo& TRemotableRegistry::Register(TRemotableTypeInfo info) {
  std::lock_guard lock(mu_);
  auto key = info.Key();
  auto it = types_.find(key);
  if (it != types_.end()) return *it->second;
  return *(types_[key] = std::make_unique<TRemotableTypeInfo>(std::move(info)));
}

const TRemotableTypeInfo* TRemotableRegistry::Find(const std::string& ns, const std::string& xmlName) const {
  return FindKey(ns + "#" + xmlName);
}

const TRemotableTypeInfo* TRemotableRegistry::FindKey(const std::string& key) const {
  std::lock_guard lock(mu_);
  auto it = types_.find(key);
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TRemotableTypeInfo*> TRemotableRegistry::All() const {
  std::lock_guard lock(mu_);
  std::vector<const TRemotableTypeInfo*> out;
  for (const auto& [key, type] : types_) out.push_back(type.get());
  return out;
}

TRemotablePtr TRemotableRegistry::NewInstance(const TRemotableTypeInfo& type) {
  return type.Factory ? type.Factory(type) : std::make_shared<TRemotable>(type);
}

std::vector<TResolvedField> TRemotableRegistry::AllFields(const TRemotableTypeInfo& type) const {
  std::vector<const TRemotableTypeInfo*> chain;
  for (const TRemotableTypeInfo* t = &type; t; t = t->BaseKey.empty() ? nullptr : FindKey(t->BaseKey)) {
    for (auto* seen : chain)
      if (seen == t) throw EIdException("Herança circular no tipo " + type.XmlName + ".");
    chain.push_back(t);
    if (!t->BaseKey.empty() && !FindKey(t->BaseKey)) throw EIdException("Tipo base não registrado: " + t->BaseKey);
  }
  std::vector<TResolvedField> out;
  size_t n = 0;
  for (const auto* t : chain) n += t->Fields.size();
  out.reserve(n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->Fields) out.push_back({&f, (*it)->Namespace});
  return out;
}

TRemotable::TRemotable(const TRemotableTypeInfo& type) : type_(&type) {}

TRemotablePtr TRemotable::Create(const std::string& ns, const std::string& xmlName) {
  const auto* t = TRemotableRegistry::Instance().Find(ns, xmlName);
  if (!t) throw EIdException("Tipo não registrado: " + ns + " " + xmlName);
  return TRemotableRegistry::NewInstance(*t);
}

void TRemotable::Set(const std::string& field, TSoapValue value) {
  // Most types have no base: their own fields are all there is (and a reader sets hundreds).
  if (type_->BaseKey.empty()) {
    for (const auto& f : type_->Fields)
      if (f.Name == field) {
        values_[field] = std::move(value);
        return;
      }
    throw EIdException("Campo " + field + " não existe no tipo " + type_->XmlName + ".");
  }
  for (const auto& f : TRemotableRegistry::Instance().AllFields(*type_))
    if (f.Field->Name == field) {
      values_[field] = std::move(value);
      return;
    }
  throw EIdException("Campo " + field + " não existe no tipo " + type_->XmlName + ".");
}

const TSoapValue& TRemotable::Get(const std::string& field) const {
  static const TSoapValue none;
  auto it = values_.find(field);
  return it == values_.end() ? none : it->second;
}

bool TRemotable::IsSpecified(const std::string& field) const { return values_.count(field) > 0; }

TSoapValue TRemotable::Take(const std::string& field) {
  auto node = values_.extract(field);
  return node ? std::move(node.mapped()) : TSoapValue{};
}

}  // namespace net
