#pragma once
// The transport-management catalogue: port types, operations and parameters, element aliases,
// and the checks made before a value is sent. Contracts, arrays and enumerations themselves live
// in the platform's remotable-type registry.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/net/Remotable.h"

namespace tms::soap {

// Registered namespaces of the framework types; every other registered namespace is a
// data-contract namespace written by its dotted name.
inline const std::string kArraysNs = "Serialization.Arrays";
inline const std::string kMessageNs = "Serialization.Message";
// The namespace of the result and paging wrappers.
inline const std::string kResultNs = "ZIV.WebService";

struct TPortTypeInfo {
  std::string Name;
  std::string Encoding = "utf-8";
  std::string Style = "document";
  // Appended to the service namespace; "%operationName%" stands for the operation's name.
  std::string SoapActionTemplate;
};

struct TParamInfo {
  std::string Name;
  net::TSoapKind Kind = net::TSoapKind::String;
  std::string TypeKey;     // contracts, enumerations and arrays: the type's key
  bool HasRecord = false;  // whether a parameter record (namespace, items, flags) is registered
  std::string Namespace;   // the record's namespace (for an array, its items' namespace)
  std::string ItemName;    // arrays: the item element name
  net::TSoapKind ItemKind = net::TSoapKind::String;
  std::string ItemTypeKey;
  bool Nillable = false;
};

struct TOperationInfo {
  std::string PortType;
  std::string Name;
  std::string ReturnName;
  std::string ReturnNamespace = kResultNs;
  bool ReturnOptional = true;
  bool ReturnNillable = true;
  std::string ResultTypeKey;
  std::vector<TParamInfo> Params;  // in interface order
};

// The one catalogue of the client; filled while the library loads, read afterwards.
class TCatalogue {
 public:
  static TCatalogue& Instance();
  void RegisterPortType(TPortTypeInfo info);
  void RegisterOperation(TOperationInfo info);
  // The global element of a contract, registered after the contract itself.
  void RegisterAlias(const std::string& ns, const std::string& xmlName);
  const TPortTypeInfo* FindPortType(const std::string& name) const;
  const TOperationInfo* FindOperation(const std::string& portType, const std::string& op) const;
  // A port type's operations in interface order.
  std::vector<const TOperationInfo*> Operations(const std::string& portType) const;
  bool HasAlias(const std::string& ns, const std::string& xmlName) const;
  std::vector<std::pair<std::string, std::string>> Aliases() const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, TPortTypeInfo> portTypes_;
  std::map<std::string, std::vector<TOperationInfo>> operations_;
  std::set<std::pair<std::string, std::string>> aliases_;
};

// The SOAP action of an operation: the service namespace, the port type's name, "/" and the operation.
std::string SoapAction(const TPortTypeInfo& portType, const std::string& serviceNs, const std::string& op);

// Raises the not-registered error when a type, or any type it can hold, is not registered.
void CheckSendable(const std::string& typeKey);

// The XML name of a type key ("namespace#Name").
std::string XmlNameOfKey(const std::string& key);

}  // namespace tms::soap
