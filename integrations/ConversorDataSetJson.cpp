#include "integrations/ConversorDataSetJson.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace integracoes {

namespace {

// A float as the shortest number that reads back to it; a whole value without a fraction.
nlohmann::ordered_json Numero(double v) {
  if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9.0e15) return static_cast<std::int64_t>(v);
  return v;
}

nlohmann::ordered_json Data(const data::TField& f, const char* mascara) {
  if (f.IsNull()) return nullptr;
  return rtl::FormatDateTime(mascara, f.AsDateTime(), rtl::TFormatSettings::Invariant());
}

nlohmann::ordered_json Valor(const data::TField& f) {
  using namespace data;
  switch (f.DataType()) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob:
      return f.IsNull() ? std::string() : f.AsString();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      return f.IsNull() ? std::int64_t{0} : f.AsLargeInt();
    case ftFloat:
      return f.IsNull() ? nlohmann::ordered_json(0) : Numero(f.AsFloat());
    case ftBCD:
    case ftFMTBcd:
      return f.IsNull() ? nlohmann::ordered_json(nullptr) : Numero(f.AsFloat());
    case ftDateTime:
      return Data(f, "yyyy-mm-dd hh:nn:ss");
    case ftDate:
      return Data(f, "yyyy-mm-dd");
    case ftTime:
    case ftTimeStamp:
      return Data(f, "hh:nn:ss");
    case ftCurrency:
      if (f.IsNull()) return nullptr;
      return rtl::FormatCurr("0.00##", f.AsCurrency(), rtl::TFormatSettings::Brazilian());
    case ftBlob:
    case ftGraphic:
    case ftOraBlob: {
      auto bytes = nlohmann::ordered_json::array();
      if (!f.IsNull())
        for (unsigned char c : f.AsString()) bytes.push_back(static_cast<int>(c));
      return bytes;
    }
    case ftBoolean:
      return !f.IsNull() && f.AsBoolean();
    default:
      throw rtl::Exception("Cannot find type for field \"" + rtl::LowerCase(f.FieldName()) + "\"");
  }
}

}  // namespace

nlohmann::ordered_json LinhaParaJson(const data::TDataSet& ds) {
  nlohmann::ordered_json linha = nlohmann::ordered_json::object();
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const data::TField& f = *ds.Fields(i);
    linha[rtl::LowerCase(f.FieldName())] = Valor(f);
  }
  return linha;
}

nlohmann::ordered_json DataSetParaJson(data::TDataSet& ds) {
  nlohmann::ordered_json linhas = nlohmann::ordered_json::array();
  for (ds.First(); !ds.Eof(); ds.Next()) linhas.push_back(LinhaParaJson(ds));
  return linhas;
}

}  // namespace integracoes
