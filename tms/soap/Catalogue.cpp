/*
 * Holds the process-wide tables of port types, operations and aliases behind one mutex, and builds
 * SOAP actions and XML names from plain strings. Registration comes first, since lookups return
 * pointers into the tables that are used after the lock is released. CheckSendable leaves those
 * tables alone: it walks the platform's type registry from a type key and remembers the keys that
 * passed.
 */
#include "tms/soap/Catalogue.h"

#include <mutex>

#include "platform/net/NetExceptions.h"

namespace tms::soap {

TCatalogue& TCatalogue::Instance() {
  static TCatalogue catalogue;
  return catalogue;
}

void TCatalogue::RegisterPortType(TPortTypeInfo info) {
  std::lock_guard lock(mu_);
  // The first registration of a name wins, as emplace leaves an existing entry untouched.
  portTypes_.emplace(info.Name, std::move(info));
}

void TCatalogue::RegisterOperation(TOperationInfo info) {
  std::lock_guard lock(mu_);
  auto& ops = operations_[info.PortType];
  for (const auto& o : ops)
    if (o.Name == info.Name) return;
  // Growing the vector can move its elements, so pointers from FindOperation or Operations for
  // this port type do not survive a later registration.
  ops.push_back(std::move(info));
}

void TCatalogue::RegisterAlias(const std::string& ns, const std::string& xmlName) {
  std::lock_guard lock(mu_);
  aliases_.emplace(ns, xmlName);
}

const TPortTypeInfo* TCatalogue::FindPortType(const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = portTypes_.find(name);
  return it == portTypes_.end() ? nullptr : &it->second;
}

const TOperationInfo* TCatalogue::FindOperation(const std::string& portType, const std::string& op) const {
  std::lock_guard lock(mu_);
  auto it = operations_.find(portType);
  if (it == operations_.end()) return nullptr;
  for (const auto& o : it->second)
    if (o.Name == op) return &o;
  return nullptr;
}

std::vector<const TOperationInfo*> TCatalogue::Operations(const std::string& portType) const {
  std::lock_guard lock(mu_);
  std::vector<const TOperationInfo*> out;
  if (auto it = operations_.find(portType); it != operations_.end())
    for (const auto& o : it->second) out.push_back(&o);
  return out;
}

bool TCatalogue::HasAlias(const std::string& ns, const std::string& xmlName) const {
  std::lock_guard lock(mu_);
  return aliases_.count({ns, xmlName}) > 0;
}

std::vector<std::pair<std::string, std::string>> TCatalogue::Aliases() const {
  std::lock_guard lock(mu_);
  return {aliases_.begin(), aliases_.end()};
}

std::string SoapAction(const TPortTypeInfo& portType, const std::string& serviceNs, const std::string& op) {
  std::string action = portType.SoapActionTemplate;
  const std::string mark = "%operationName%";
  // A template "Port/%operationName%" with namespace "ns/" and operation "Get" gives
  // "ns/Port/Get"; without the mark the template is appended as it stands.
  if (auto at = action.find(mark); at != std::string::npos) action.replace(at, mark.size(), op);
  return serviceNs + action;
}

// Without a '#', find returns npos, npos + 1 wraps to 0 and the whole key comes back.
std::string XmlNameOfKey(const std::string& key) { return key.substr(key.find('#') + 1); }

namespace {
void Check(const std::string& key, std::set<std::string>& seen) {
  // Marking the key before descending ends the recursion for types that contain themselves.
  if (key.empty() || !seen.insert(key).second) return;
  const auto* t = net::TRemotableRegistry::Instance().FindKey(key);
  if (!t) throw net::EIdException("Tipo não registrado: " + XmlNameOfKey(key));
  if (t->IsArray) {
    if (t->ItemKind == net::TSoapKind::Contract || t->ItemKind == net::TSoapKind::Enum) Check(t->ItemTypeKey, seen);
    return;
  }
  for (const auto& f : t->Fields) {
    if (f.Kind == net::TSoapKind::Contract || f.Kind == net::TSoapKind::Enum || f.Kind == net::TSoapKind::Array)
      Check(f.TypeKey, seen);
    if (f.Kind == net::TSoapKind::Array &&
        (f.ItemKind == net::TSoapKind::Contract || f.ItemKind == net::TSoapKind::Enum))
      Check(f.ItemTypeKey, seen);
  }
}
}  // namespace

void CheckSendable(const std::string& typeKey) {
  // The registry only grows, so a type found sendable stays so.
  static std::mutex mu;
  static std::set<std::string> sendable;
  {
    std::lock_guard lock(mu);
    if (sendable.count(typeKey)) return;
  }
  std::set<std::string> seen;
  Check(typeKey, seen);
  std::lock_guard lock(mu);
  // Reached only when Check did not throw, so a failed type is walked again next time.
  sendable.insert(typeKey);
}

}  // namespace tms::soap
