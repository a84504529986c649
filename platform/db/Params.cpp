/*
 * Keeps a statement's parameters by name and trades them with the executor: ToExec copies them
 * into a list, FromExec writes the results back by name.
 */
#include "platform/db/Params.h"

#include "platform/data/DatabaseError.h"

namespace db {

void TParam::SetValues(std::size_t row, const rtl::Variant& v) {
  // Skipped rows become NULL: row 2 on an empty array makes three rows, 0 and 1 NULL.
  if (values_.size() <= row) values_.resize(row + 1, rtl::Variant::Null());
  values_[row] = v;
  bound_ = true;
}

TParam* TParams::FindParam(const std::string& name) {
  for (auto& p : items_)
    if (SameName(p->Name(), name)) return p.get();
  return nullptr;
}

TParam& TParams::ParamByName(const std::string& name) {
  if (TParam* p = FindParam(name)) return *p;
  throw data::EDatabaseError("Parâmetro '" + name + "' não encontrado");
}

TParam& TParams::CreateParam(const std::string& name, ParamDir dir) {
  // An existing parameter keeps its own direction; `dir` is ignored.
  if (TParam* p = FindParam(name)) return *p;
  items_.push_back(std::make_unique<TParam>(name, dir));
  return *items_.back();
}

void TParams::Rebuild(const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<TParam>> next;
  for (auto& n : names) {
    std::unique_ptr<TParam> keep;
    for (auto& p : items_)
      if (p && SameName(p->Name(), n)) keep = std::move(p);
    next.push_back(keep ? std::move(keep) : std::make_unique<TParam>(n));
  }
  // Kept parameters are the same objects, so pointers to them stay valid; those to dropped names
  // dangle from here.
  items_ = std::move(next);
}

ExecParams TParams::ToExec() const {
  ExecParams r;
  for (auto& p : items_) r.push_back(ExecParam{p->Name(), p->Bind(), p->ParamType()});
  return r;
}

void TParams::FromExec(const ExecParams& e) {
  for (auto& x : e) {
    TParam* p = FindParam(x.name);
    // SetValue keeps the declared type and marks the parameter bound.
    if (p && x.dir != ParamDir::In) p->SetValue(x.bind.value);
  }
}

}  // namespace db
