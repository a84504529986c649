#include "tms/soap/Contract.h"


#include "platform/net/NetExceptions.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Regex.h"

namespace tms::soap {

std::string StreamBodyText(const std::string& bytes) { return rtl::Base64Encode(bytes); }

void CheckDecimalText(const std::string& text) {
  static const rtl::Regex decimal(R"([+-]?(\d+(\.\d*)?|\.\d+))");
  if (!decimal.Matches(text)) throw net::EIdException("Valor decimal inválido: \"" + text + "\".");
}

void CheckDateTimeText(const std::string& text) {
  static const rtl::Regex dateTime(R"(-?\d{4,}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})?)");
  if (!dateTime.Matches(text)) throw net::EIdException("Data e hora inválida: \"" + text + "\".");
}

TContract::~TContract() {
  std::vector<net::TResolvedField> fields;
  try {
    fields = net::TRemotableRegistry::Instance().AllFields(Type());
  } catch (...) {
    return;  // what is left goes with the base part
  }
  for (const auto& rf : fields) {
    if (rf.Field->Kind != net::TSoapKind::Array || rf.Field->ItemKind != net::TSoapKind::Contract) continue;
    net::TSoapValue v = Take(rf.Field->Name);
    if (auto* items = std::get_if<net::TSoapArray>(&v.V)) {
      for (auto& item : *items) item = net::TSoapValue{};
      items->clear();
    }
  }
  for (const auto& rf : fields) {
    const auto k = rf.Field->Kind;
    if (k == net::TSoapKind::Contract || k == net::TSoapKind::Decimal || k == net::TSoapKind::DateTime)
      Take(rf.Field->Name);
  }
}

std::string TContract::GetString(const char* f) const { return Get(f).Text(); }

std::int64_t TContract::GetInteger(const char* f) const {
  auto* i = std::get_if<std::int64_t>(&Get(f).V);
  return i ? *i : 0;
}

bool TContract::GetBoolean(const char* f) const {
  auto* b = std::get_if<bool>(&Get(f).V);
  return b && *b;
}

double TContract::GetDouble(const char* f) const {
  const auto& v = Get(f).V;
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  return 0;
}

std::optional<std::string> TContract::GetText(const char* f) const {
  if (auto* s = std::get_if<std::string>(&Get(f).V)) return *s;
  return std::nullopt;
}

void TContract::SetText(const char* f, const std::optional<std::string>& v) {
  Set(f, v ? net::TSoapValue(*v) : net::TSoapValue{});
}

void TContract::SetDecimal(const char* f, const TDecimal& v) {
  if (v) CheckDecimalText(*v);
  SetText(f, v);
}

void TContract::SetDateTime(const char* f, const TDateTime& v) {
  if (v) CheckDateTimeText(*v);
  SetText(f, v);
}

const net::TSoapArray& TContract::GetArray(const char* f) const {
  static const net::TSoapArray empty;
  auto* a = std::get_if<net::TSoapArray>(&Get(f).V);
  return a ? *a : empty;
}

std::vector<int> TContract::GetInts(const char* f) const {
  std::vector<int> out;
  for (const auto& v : GetArray(f)) {
    auto* i = std::get_if<std::int64_t>(&v.V);
    out.push_back(i ? static_cast<int>(*i) : 0);
  }
  return out;
}

std::vector<std::string> TContract::GetStrings(const char* f) const {
  std::vector<std::string> out;
  for (const auto& v : GetArray(f)) out.push_back(v.Text());
  return out;
}

net::TSoapArray ToArray(const std::vector<int>& items) {
  net::TSoapArray out;
  for (int i : items) out.emplace_back(i);
  return out;
}

net::TSoapArray ToArray(const std::vector<std::string>& items) {
  net::TSoapArray out;
  for (const auto& i : items) out.emplace_back(i);
  return out;
}

}  // namespace tms::soap
