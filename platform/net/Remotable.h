#pragma once
// Remotable types: the registry of SOAP data contracts and the values that travel in them.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace net {

// What a field holds on the wire.
enum class TSoapKind {
  String,
  Int,
  Long,
  Boolean,
  Double,
  Decimal,
  DateTime,
  AnyType,
  Enum,
  Contract,
  Array,
  StreamBody
};

class TRemotable;
struct TSoapValue;
using TRemotablePtr = std::shared_ptr<TRemotable>;
using TSoapArray = std::vector<TSoapValue>;

// A value: none, text (string, decimal, dateTime, enum member, base64 bytes), integer, boolean, double,
// a nested contract or an array.
struct TSoapValue {
  std::variant<std::monostate, std::string, std::int64_t, bool, double, TRemotablePtr, TSoapArray> V;
  TSoapValue() = default;
  TSoapValue(const char* s) : V(std::string(s)) {}
  TSoapValue(std::string s) : V(std::move(s)) {}
  TSoapValue(int i) : V(static_cast<std::int64_t>(i)) {}
  TSoapValue(std::int64_t i) : V(i) {}
  TSoapValue(bool b) : V(b) {}
  TSoapValue(double d) : V(d) {}
  TSoapValue(TRemotablePtr c) : V(std::move(c)) {}
  TSoapValue(TSoapArray a) : V(std::move(a)) {}
  // True when it holds nothing (or a null contract).
  bool IsNone() const;
  // The value as wire text ("" for none; "true"/"false"; XML Schema double form).
  std::string Text() const;
};

// One field of a contract, in element order.
struct TSoapField {
  std::string Name;
  TSoapKind Kind = TSoapKind::String;
  std::string TypeKey;    // Contract/Enum: the "namespace#Name" key of the type; Array: of the array type
                          // (its items are written in that type's namespace), empty for an unnamed array
  bool Optional = false;  // written only when assigned
  bool Nillable = false;  // may come with the nil marker (changes nothing when writing)
  std::string ItemName;   // Array: the item element name
  TSoapKind ItemKind = TSoapKind::String;  // Array: kind of the items
  std::string ItemTypeKey;                 // Array of contracts/enums: the item type's key
};

// A registered type: contract (with fields and an optional base) or enumeration.
struct TRemotableTypeInfo {
  std::string Namespace;
  std::string XmlName;
  std::string BaseKey;                   // the base contract's key, empty for none
  std::vector<TSoapField> Fields;        // the fields this type declares
  std::vector<std::string> EnumMembers;  // an enumeration's members in ordinal order
  bool IsEnum = false;
  // An array type: its items' kind and, for contracts and enumerations, their type's key.
  bool IsArray = false;
  TSoapKind ItemKind = TSoapKind::String;
  std::string ItemTypeKey;
  // Makes an empty instance of a contract (a class of its own); nullptr gives a plain TRemotable.
  TRemotablePtr (*Factory)(const TRemotableTypeInfo&) = nullptr;
  // "namespace#Name", the key other registrations refer to.
  std::string Key() const { return Namespace + "#" + XmlName; }
};

// A field as the serializer walks it: with the namespace of the type that declares it.
struct TResolvedField {
  const TSoapField* Field;
  const std::string& Namespace;  // the declaring type's, which the registry keeps
};

// The process-wide catalogue of remotable types; filled at start-up, read afterwards.
class TRemotableRegistry {
 public:
  // The registry every client uses.
  static TRemotableRegistry& Instance();
  // Registers a type (contract or enumeration); a second registration of the same key is ignored.
  const TRemotableTypeInfo& Register(TRemotableTypeInfo info);
  // The type with this namespace and XML name; nullptr when not registered.
  const TRemotableTypeInfo* Find(const std::string& ns, const std::string& xmlName) const;
  // The type with this key; nullptr when not registered.
  const TRemotableTypeInfo* FindKey(const std::string& key) const;
  // Every registered type, in key order.
  std::vector<const TRemotableTypeInfo*> All() const;
  // An empty instance of a registered contract, made by its factory when it has one.
  static TRemotablePtr NewInstance(const TRemotableTypeInfo& type);
  // Every field of a contract, base fields first, each with its declaring type's namespace.
  std::vector<TResolvedField> AllFields(const TRemotableTypeInfo& type) const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::unique_ptr<TRemotableTypeInfo>> types_;
};

// An instance of a registered contract: field values and their specified flags.
class TRemotable {
 public:
  // Makes an empty instance (nothing assigned) of a registered type.
  explicit TRemotable(const TRemotableTypeInfo& type);
  virtual ~TRemotable() = default;
  // Makes an empty instance of the type registered under this namespace and name.
  static TRemotablePtr Create(const std::string& ns, const std::string& xmlName);
  // The type of this instance.
  const TRemotableTypeInfo& Type() const { return *type_; }
  // Assigns a field and marks it specified; raises EIdException for an unknown field.
  void Set(const std::string& field, TSoapValue value);
  // A field's value (none when never assigned).
  const TSoapValue& Get(const std::string& field) const;
  // Whether the field was assigned (by the caller or by a received element).
  bool IsSpecified(const std::string& field) const;
  // How many fields were assigned.
  size_t SpecifiedCount() const { return values_.size(); }
  // Detaches a field's value and hands it over; the field is left unassigned.
  TSoapValue Take(const std::string& field);

 private:
  const TRemotableTypeInfo* type_;
  std::map<std::string, TSoapValue> values_;
};

}  // namespace net
