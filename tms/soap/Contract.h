#pragma once
// The base of the transport-management data contracts: typed access to the fields that the
// platform's remotable type keeps by name, with their specified flags.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Remotable.h"

namespace tms::soap {

// A decimal or dateTime value: its XML Schema text, or none (written with the nil marker).
using TDecimal = std::optional<std::string>;
using TDateTime = std::optional<std::string>;

// Raises when the text is not in XML Schema decimal form ("-12.50", "3", ".5").
void CheckDecimalText(const std::string& text);
// Raises when the text is not in XML Schema dateTime form ("2024-05-01T10:00:00", zone optional).
void CheckDateTimeText(const std::string& text);

// The wire text of a StreamBody parameter: the bytes in base64 (empty for no bytes).
std::string StreamBodyText(const std::string& bytes);

class TContract : public net::TRemotable {
 public:
  using net::TRemotable::TRemotable;
  // Releases the arrays of contracts first (field by field, each element in index order), then
  // the contract, decimal and dateTime fields in field order.
  ~TContract() override;

 protected:
  std::string GetString(const char* f) const;
  std::int64_t GetInteger(const char* f) const;
  bool GetBoolean(const char* f) const;
  double GetDouble(const char* f) const;
  std::optional<std::string> GetText(const char* f) const;
  void SetDecimal(const char* f, const TDecimal& v);
  void SetDateTime(const char* f, const TDateTime& v);
  void SetText(const char* f, const std::optional<std::string>& v);
  std::vector<int> GetInts(const char* f) const;
  std::vector<std::string> GetStrings(const char* f) const;
  const net::TSoapArray& GetArray(const char* f) const;

  template <class T>
  std::shared_ptr<T> GetContract(const char* f) const {
    if (auto* p = std::get_if<net::TRemotablePtr>(&Get(f).V)) return std::dynamic_pointer_cast<T>(*p);
    return nullptr;
  }
  template <class T>
  std::vector<std::shared_ptr<T>> GetContracts(const char* f) const {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& v : GetArray(f)) {
      auto* p = std::get_if<net::TRemotablePtr>(&v.V);
      out.push_back(p ? std::dynamic_pointer_cast<T>(*p) : nullptr);
    }
    return out;
  }
  template <class E>
  E GetEnum(const char* f) const {
    E e{};
    FromText(GetString(f), e);
    return e;
  }
  template <class E>
  std::vector<E> GetEnums(const char* f) const {
    std::vector<E> out;
    for (const auto& v : GetArray(f)) {
      E e{};
      FromText(v.Text(), e);
      out.push_back(e);
    }
    return out;
  }
};

// Sequences as the platform's array values.
template <class T>
net::TSoapArray ToArray(const std::vector<std::shared_ptr<T>>& items) {
  net::TSoapArray out;
  for (const auto& i : items) out.emplace_back(net::TRemotablePtr(i));
  return out;
}
net::TSoapArray ToArray(const std::vector<int>& items);
net::TSoapArray ToArray(const std::vector<std::string>& items);
template <class E>
net::TSoapArray EnumsToArray(const std::vector<E>& items) {
  net::TSoapArray out;
  for (const auto& i : items) out.emplace_back(std::string(ToText(i)));
  return out;
}

}  // namespace tms::soap
