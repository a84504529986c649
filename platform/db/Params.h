#pragma once
// Query and procedure parameters by name, typed as the module binds them.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataTypes.h"
#include "platform/db/Catalog.h"
#include "platform/db/SqlExecutor.h"
#include "platform/rtl/Variant.h"

namespace db {

class TParam {
 public:
  explicit TParam(std::string name, ParamDir dir = ParamDir::In) : name_(std::move(name)), dir_(dir) {}
  const std::string& Name() const { return name_; }
  data::TFieldType DataType() const { return type_; }
  void SetDataType(data::TFieldType t) { type_ = t; }
  ParamDir ParamType() const { return dir_; }
  void SetParamType(ParamDir d) { dir_ = d; }
  // True once a value was assigned (master-detail fills only unbound parameters).
  bool Bound() const { return bound_; }

  // Typed setters (an empty text is bound as NULL, as Oracle stores it).
  void SetAsString(const std::string& v) { Set(rtl::Variant(v), data::ftString); }
  void SetAsInteger(int v) { Set(rtl::Variant(v), data::ftInteger); }
  void SetAsLargeInt(std::int64_t v) { Set(rtl::Variant(v), data::ftLargeint); }
  void SetAsFloat(double v) { Set(rtl::Variant(v), data::ftFloat); }
  void SetAsCurrency(rtl::Currency v) { Set(rtl::Variant(v), data::ftCurrency); }
  void SetAsDateTime(rtl::TDateTime v) { Set(rtl::Variant::FromDate(v), data::ftDateTime); }
  void SetAsDate(rtl::TDateTime v) { Set(rtl::Variant::FromDate(v), data::ftDate); }
  void SetAsMemo(const std::string& v) { Set(rtl::Variant(v), data::ftMemo); }
  void SetAsBlob(const std::string& bytes) { Set(rtl::Variant(bytes), data::ftBlob); }
  void SetAsBoolean(bool v) { Set(rtl::Variant(v), data::ftBoolean); }
  void SetValue(const rtl::Variant& v) { Set(v, type_); }
  // Binds NULL (keeping the declared type).
  void Clear() { Set(rtl::Variant::Null(), type_); }

  rtl::Variant Value() const { return value_; }
  std::string AsString() const { return rtl::VarToStr(value_); }
  int AsInteger() const { return value_.IsNullOrEmpty() ? 0 : value_.AsInteger(); }
  double AsFloat() const { return value_.IsNullOrEmpty() ? 0 : value_.AsFloat(); }
  rtl::TDateTime AsDateTime() const { return value_.IsNullOrEmpty() ? 0 : value_.AsDateTime(); }
  bool IsNull() const { return value_.IsNullOrEmpty(); }

  // Array DML: the value of row i (rows 0..ArraySize-1).
  void SetValues(std::size_t row, const rtl::Variant& v);
  const std::vector<rtl::Variant>& Values() const { return values_; }

  // The value as the driver binds it.
  BindValue Bind() const { return BindValue{value_, type_}; }

 private:
  void Set(const rtl::Variant& v, data::TFieldType t) {
    value_ = v;
    type_ = t;
    bound_ = true;
  }
  std::string name_;
  data::TFieldType type_ = data::ftUnknown;
  ParamDir dir_;
  rtl::Variant value_;
  bool bound_ = false;
  std::vector<rtl::Variant> values_;
};

class TParams {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TParam& operator[](int i) { return *items_.at(static_cast<std::size_t>(i)); }
  // Parameter by name ignoring case; null when absent.
  TParam* FindParam(const std::string& name);
  // Parameter by name; raises "Parameter 'X' not found".
  TParam& ParamByName(const std::string& name);
  // Adds a parameter (or answers the existing one of that name).
  TParam& CreateParam(const std::string& name, ParamDir dir = ParamDir::In);
  void Clear() { items_.clear(); }
  // Rebuilds the list from names, keeping the values of names already present.
  void Rebuild(const std::vector<std::string>& names);
  // Rows of array DML (0: plain execution).
  int ArraySize = 0;
  // The parameters as the executor takes them.
  ExecParams ToExec() const;
  // Writes OUT values back from the executor's list.
  void FromExec(const ExecParams& p);

 private:
  std::vector<std::unique_ptr<TParam>> items_;
};

}  // namespace db
