#include "platform/db/Query.h"

#include <algorithm>
#include <unordered_map>

#include "platform/data/DatabaseError.h"
#include "platform/data/ValueCompare.h"
#include "platform/db/SqlTokenizer.h"
#include "platform/db/StoredProc.h"
#include "platform/db/UpdateSQL.h"
#include "platform/db/DbError.h"

namespace db {

class TQuery::MasterLink : public data::TDataLink {
 public:
  explicit MasterLink(TQuery& q) : q_(q) {}
  void ActiveChanged() override { Reopen(); }
  void DataSetChanged() override { Reopen(); }
  void DataSetScrolled(int) override { Reopen(); }

 private:
  void Reopen() {
    if (!q_.Active() || busy_) return;
    busy_ = true;
    try {
      q_.Close();
      q_.Open();
    } catch (...) {
      busy_ = false;
      throw;
    }
    busy_ = false;
  }
  TQuery& q_;
  bool busy_ = false;
};

TQuery::TQuery(std::string databaseName) : DatabaseName(std::move(databaseName)) { SetReadOnly(false); }
TQuery::~TQuery() {
  master_.reset();
  cursor_.reset();
}

TDatabase& TQuery::Database() const {
  TDatabase* d = TDatabase::FindDatabase(DatabaseName);
  if (!d) data::DatabaseError("Banco de dados desconhecido: " + DatabaseName, this);
  return *d;
}

namespace {
// True when the lines of `sql` joined as Text() joins them give `text`: asked on every parameter
// look-up, it compares in place instead of joining a long statement again each time.
bool MesmoTexto(const rtl::TStringList& sql, const std::string& text) {
  std::size_t p = 0;
  for (std::size_t i = 0; i < sql.Count(); ++i) {
    const std::string& l = sql[i];
    if (text.compare(p, l.size(), l) != 0) return false;
    p += l.size();
    if (text.compare(p, sql.LineBreak.size(), sql.LineBreak) != 0) return false;
    p += sql.LineBreak.size();
  }
  return p == text.size();
}
}  // namespace

void TQuery::SyncParams() {
  if (MesmoTexto(SQL, parsedText_)) return;
  std::string text = SQL.Text();
  parsedText_ = text;
  cursor_.reset();
  params_.Rebuild(ParamNamesOf(text));
}

TParams& TQuery::Params() {
  SyncParams();
  return params_;
}

ExecParams TQuery::BoundParams() {
  ExecParams p = Params().ToExec();
  if (master_ && master_->DataSet()) {
    data::TDataSet* m = master_->DataSet();
    for (auto& x : p) {
      TParam* tp = params_.FindParam(x.name);
      if (tp && !tp->Bound() && m->Active())
        if (data::TField* f = m->FindField(x.name)) x.bind.value = f->Value();
    }
  }
  return p;
}

void TQuery::Prepare() {
  SyncParams();
  if (cursor_ && MesmoTexto(SQL, cursorText_)) return;
  std::string text = SQL.Text();
  ExigeComando(text);
  cursor_ = Database().Connection().Prepare(text);
  cursorText_ = text;
}
void TQuery::Unprepare() { cursor_.reset(); }

namespace {

// The column of each data field of `ds` in field order, by name from the columns' first
// positions (-1 when the statement has none), telling `kinds` the kind each column is read as.
std::vector<int> ColumnsOfFields(const data::TDataSet& ds, const std::unordered_map<std::string, int>& primeira,
                                 std::vector<data::TFieldType>& kinds) {
  std::vector<int> map;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    data::TField* f = ds.Fields(i);
    if (f->FieldKind() != data::fkData) continue;
    auto achou = primeira.find(UpperName(f->FieldName()));
    const int idx = achou == primeira.end() ? -1 : achou->second;
    if (idx >= 0 && kinds[idx] == data::ftUnknown) kinds[idx] = f->DataType();
    map.push_back(idx);
  }
  return map;
}

}  // namespace

void TQuery::BindAndExecute(DriverCursor& cursor) {
  ExecParams p = BoundParams();
  std::vector<BindValue> b;
  for (auto& n : cursor.ParamNames()) {
    ExecParam* x = FindParam(p, n);
    if (!x) data::DatabaseError("Parâmetro '" + n + "' não encontrado", this);
    b.push_back(x->bind);
  }
  cursor.Bind(b);
  cursor.Execute();
}

void TQuery::Run(bool forOpen) {
  Prepare();
  BindAndExecute(*cursor_);
  if (forOpen && !cursor_->ReturnsRows()) data::DatabaseError("O comando não retornou registros", this);
}

std::vector<data::TField*> TQuery::UpdateKeyFields() const {
  std::vector<data::TField*> keys;
  if (!UpdateObject) return keys;
  for (const rtl::TStringList* sql : {&UpdateObject->ModifySQL, &UpdateObject->DeleteSQL}) {
    bool where = false;
    int depth = 0;
    for (const Token& t : Tokenize(sql->Text())) {
      if (t.IsOp("(")) ++depth;
      if (t.IsOp(")")) --depth;
      if (depth == 0 && t.Is("WHERE")) where = true;
      if (!where || t.kind != TokKind::Param || t.upper.rfind("OLD_", 0) != 0) continue;
      data::TField* f = FindField(t.upper.substr(4));
      if (f && f->FieldKind() == data::fkData && std::find(keys.begin(), keys.end(), f) == keys.end())
        keys.push_back(f);
    }
    if (!keys.empty()) break;
  }
  return keys;
}

bool TQuery::RefreshRecord(const std::string& keyFields) {
  if (State() != data::dsBrowse || IsEmpty()) return false;
  const std::vector<data::TField*> keys = keyFields.empty() ? UpdateKeyFields() : GetFieldList(keyFields);
  if (keys.empty()) return false;
  std::vector<rtl::Variant> chave;
  // The row is the one the record was read as (a key changed but not yet saved is not in it).
  for (data::TField* k : keys) chave.push_back(k->OldValue());
  SyncParams();
  const std::string text = SQL.Text();
  ExigeComando(text);
  // A cursor of its own: the query's statement stays as it is, and it is done with at the end.
  std::unique_ptr<DriverCursor> c = Database().Connection().Prepare(text);
  BindAndExecute(*c);
  if (!c->ReturnsRows()) return false;
  // Each data field from its column by name (the first of a repeated name), read as its kind.
  const std::vector<ColumnInfo>& cols = c->Columns();
  std::unordered_map<std::string, int> primeira;
  for (size_t k = 0; k < cols.size(); ++k) primeira.emplace(UpperName(cols[k].name), static_cast<int>(k));
  std::vector<data::TFieldType> kinds(cols.size(), data::ftUnknown);
  const std::vector<int> map = ColumnsOfFields(*this, primeira, kinds);
  std::vector<int> colunaChave;
  for (data::TField* k : keys) {
    auto achou = primeira.find(UpperName(k->FieldName()));
    if (achou == primeira.end()) return false;
    colunaChave.push_back(achou->second);
  }
  std::vector<rtl::Variant> row, achada;
  int achadas = 0;
  while (c->FetchAs(row, kinds)) {
    bool igual = true;
    for (size_t k = 0; igual && k < keys.size(); ++k)
      igual = !chave[k].IsNullOrEmpty() && data::CompareVariants(row[colunaChave[k]], chave[k], false) == 0;
    if (!igual) continue;
    // Two rows of one key: which one the record is cannot be told.
    if (++achadas > 1) return false;
    achada = row;
  }
  if (achadas != 1) return false;
  std::vector<rtl::Variant> vals(map.size(), rtl::Variant::Null());
  for (size_t k = 0; k < map.size(); ++k)
    if (map[k] >= 0) vals[k] = std::move(achada[map[k]]);
  return ReloadCurrentRecord(std::move(vals));
}

void TQuery::InternalOpen() {
  Run(true);
  std::vector<ColumnInfo> cols = cursor_->Columns();
  // Columns without a declared type take the kind of their first value that is not null
  // (numbers are Oracle NUMBERs). Only the rows read until every such column has shown a value
  // are held here; the rest go straight from the cursor into the records.
  std::vector<size_t> undecided;
  for (size_t c = 0; c < cols.size(); ++c)
    if (cols[c].type == data::ftUnknown) undecided.push_back(c);
  std::vector<std::vector<rtl::Variant>> early;
  bool more = true;
  while (!undecided.empty()) {
    std::vector<rtl::Variant> row;
    if (!cursor_->Fetch(row)) {
      more = false;
      break;
    }
    std::erase_if(undecided, [&](size_t c) {
      const rtl::Variant& v = row[c];
      if (v.IsNullOrEmpty()) return false;
      if (v.Type() == rtl::VarType::Date) cols[c].type = data::ftDateTime;
      else if (v.IsNumeric()) cols[c].type = data::ftFloat;
      else cols[c].type = data::ftString;
      return true;
    });
    early.push_back(std::move(row));
  }
  for (size_t c : undecided) cols[c].type = data::ftString;
  FieldDefs().Clear();
  // Each column's name once, upper case, with its first position: wide queries (a hundred and
  // more columns) look names up here instead of going through every column before them.
  std::unordered_map<std::string, int> primeira;
  primeira.reserve(cols.size());
  for (size_t k = 0; k < cols.size(); ++k) {
    auto& c = cols[k];
    int size = c.size;
    if (c.type == data::ftString && size == 0) size = 4000;
    // A repeated column name keeps its first occurrence.
    if (!primeira.emplace(UpperName(c.name), static_cast<int>(k)).second || FieldDefs().Find(c.name)) continue;
    FieldDefs().Add(c.name, c.type, c.type == data::ftString ? size : 0);
  }
  data::TDataSet::InternalOpen();
  // Map each data field to its column by name, and tell the cursor the kind each column is read as.
  std::vector<data::TFieldType> kinds(cols.size(), data::ftUnknown);
  const std::vector<int> map = ColumnsOfFields(*this, primeira, kinds);
  bool identity = map.size() == cols.size();
  for (size_t k = 0; identity && k < map.size(); ++k) identity = map[k] == static_cast<int>(k);
  auto load = [&](std::vector<rtl::Variant>& r) {
    if (identity) return LoadRecordFrom(r);
    std::vector<rtl::Variant> vals(map.size(), rtl::Variant::Null());
    for (size_t k = 0; k < map.size(); ++k)
      if (map[k] >= 0) vals[k] = std::move(r[map[k]]);
    LoadRecord(std::move(vals));
  };
  BeginLoad();
  try {
    for (auto& r : early) {
      for (size_t c = 0; c < r.size() && c < kinds.size(); ++c) ToFieldKind(r[c], kinds[c]);
      load(r);
    }
    early.clear();
    std::vector<rtl::Variant> row;
    while (more && cursor_->FetchAs(row, kinds)) load(row);
  } catch (...) {
    // A row that fails to arrive fails the open: nothing half-read stays behind.
    EndLoad();
    data::TDataSet::InternalClose();
    throw;
  }
  EndLoad();
}

void TQuery::InternalClose() { data::TDataSet::InternalClose(); }

void TQuery::InternalRefresh() {
  data::TDataSet::InternalClose();
  InternalOpen();
}

bool TQuery::CanModify() const { return data::TDataSet::CanModify() && (RequestLive || CachedUpdates || UpdateObject); }

void TQuery::InternalPost() {
  if (!CachedUpdates && UpdateObject) {
    std::vector<rtl::Variant> nv, ov;
    for (int i = 0; i < FieldCount(); ++i) {
      if (Fields(i)->FieldKind() != data::fkData) continue;
      nv.push_back(Fields(i)->NewValue());
      ov.push_back(State() == data::dsInsert ? rtl::Variant::Null() : Fields(i)->OldValue());
    }
    const bool insert = State() == data::dsInsert;
    const long long n = UpdateObject->Apply(Database(), *this, insert ? ukInsert : ukModify, nv, ov);
    // A statement that touched no row means the record changed or vanished meanwhile: the edit stays.
    if (n == 0 && !insert)
      data::DatabaseError("O registro foi alterado ou excluído por outro usuário; a gravação não foi feita", this);
  }
  data::TDataSet::InternalPost();
  // A live query without cached updates keeps no change log: what was written is the original now.
  if (!CachedUpdates) CommitUpdates();
}

void TQuery::InternalDelete() {
  if (!CachedUpdates && UpdateObject) {
    std::vector<rtl::Variant> ov;
    for (int i = 0; i < FieldCount(); ++i)
      if (Fields(i)->FieldKind() == data::fkData) ov.push_back(Fields(i)->Value());
    UpdateObject->Apply(Database(), *this, ukDelete, ov, ov);
  }
  data::TDataSet::InternalDelete();
  if (!CachedUpdates) CommitUpdates();
}

void TQuery::ApplyUpdates() {
  CheckActive();
  CheckBrowseMode();
  if (!UpdateObject) data::DatabaseError("Não há comandos de atualização para gravar as alterações", this);
  for (auto& d : Delta()) {
    TUpdateKind k = d.Status == data::usInserted ? ukInsert : d.Status == data::usDeleted ? ukDelete : ukModify;
    std::vector<rtl::Variant> oldv = d.OldValues.empty() ? d.NewValues : d.OldValues;
    if (k == ukInsert) oldv.assign(d.NewValues.size(), rtl::Variant::Null());
    long long n = UpdateObject->Apply(Database(), *this, k, d.NewValues, oldv);
    // A statement that touched no row means the record changed or vanished meanwhile.
    if (n == 0 && k != ukInsert)
      data::DatabaseError("O registro foi alterado ou excluído por outro usuário; a gravação não foi feita", this);
  }
}

void TQuery::ExigeComando(const std::string& text) const {
  // A statement that is only blanks or comments would reach the driver as no statement at all.
  if (HasStatement(text)) return;
  data::DatabaseError("O comando SQL da consulta está vazio.", this);
}

void TQuery::ExecSQL() {
  if (Params().ArraySize > 0) return Execute(Params().ArraySize);
  SyncParams();
  std::string text = SQL.Text();
  ExigeComando(text);
  const std::string first = FirstWord(text);
  const bool plain = first == "SELECT" || first == "INSERT" || first == "UPDATE" || first == "DELETE" ||
                     first == "MERGE" || first == "WITH";
  if (plain) {
    Run(false);
    rowsAffected_ = cursor_->RowsAffected();
    return;
  }
  ExecParams p = BoundParams();
  rowsAffected_ = Database().Execute(text, p);
  params_.FromExec(p);
}

void TQuery::Execute(int times) {
  SyncParams();
  ExigeComando(SQL.Text());
  rowsAffected_ = 0;
  Database().Connection();
  for (int i = 0; i < times; ++i) {
    ExecParams p = params_.ToExec();
    for (auto& x : p) {
      TParam* tp = params_.FindParam(x.name);
      if (tp && static_cast<size_t>(i) < tp->Values().size()) x.bind.value = tp->Values()[i];
    }
    rowsAffected_ += Database().Execute(SQL.Text(), p);
  }
}

void TQuery::SetDataSource(data::TDataSource* master) {
  if (!master) {
    master_.reset();
    return;
  }
  if (!master_) master_ = std::make_unique<MasterLink>(*this);
  master_->SetDataSource(master);
}

data::TDataSource* TQuery::DataSource() const { return master_ ? master_->DataSource() : nullptr; }

rtl::TStringList& TUpdateSQL::SQL(TUpdateKind k) {
  return k == ukModify ? ModifySQL : k == ukInsert ? InsertSQL : DeleteSQL;
}

namespace {

// The modify statement with only the SET assignments that write a changed field ("" when none).
std::string ChangedAssignments(const std::string& text, const std::vector<data::TField*>& fields,
                               const std::vector<rtl::Variant>& nv, const std::vector<rtl::Variant>& ov) {
  auto toks = Tokenize(text);
  auto changed = [&](const std::string& param) {
    for (size_t k = 0; k < fields.size(); ++k)
      if (UpperName(fields[k]->FieldName()) == param) {
        const rtl::Variant& a = k < nv.size() ? nv[k] : rtl::Variant::Null();
        const rtl::Variant& b = k < ov.size() ? ov[k] : rtl::Variant::Null();
        if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return a.IsNullOrEmpty() != b.IsNullOrEmpty();
        return !(a == b);
      }
    return true;  // a parameter of no field: the statement reports it when it runs
  };
  size_t set = toks.size(), where = toks.size();
  int depth = 0;
  for (size_t i = 0; i < toks.size(); ++i) {
    const Token& t = toks[i];
    if (t.IsOp("(")) ++depth;
    if (t.IsOp(")")) --depth;
    if (depth == 0 && set == toks.size() && t.Is("SET")) set = i;
    else if (depth == 0 && set != toks.size() && t.Is("WHERE")) {
      where = i;
      break;
    }
  }
  if (set == toks.size()) return text;
  std::string head, tail, kept;
  for (size_t i = 0; i <= set; ++i) head += toks[i].text;
  for (size_t i = where; i < toks.size(); ++i) tail += toks[i].text;
  std::string item, column, param, still;
  bool writes = false;
  depth = 0;
  for (size_t i = set + 1; i <= where; ++i) {
    bool fim = i == where || (depth == 0 && toks[i].IsOp(","));
    if (fim) {
      if (writes) {
        kept += (kept.empty() ? "" : ",") + item;
        // The column written must still hold what this user read: a value another user saved
        // meanwhile is never overwritten unseen (no row is then updated, and the caller says so).
        if (!column.empty() && !param.empty())
          still += " AND (" + column + " = :OLD_" + param + " OR (" + column + " IS NULL AND :OLD_" + param +
                   " IS NULL))";
      }
      item.clear();
      column.clear();
      param.clear();
      writes = false;
      continue;
    }
    const Token& t = toks[i];
    if (t.IsOp("(")) ++depth;
    if (t.IsOp(")")) --depth;
    if (column.empty() && t.kind == TokKind::Ident) column = t.text;
    if (t.kind == TokKind::Param && t.upper.rfind("OLD_", 0) != 0 && changed(t.upper)) {
      writes = true;
      if (param.empty()) param = t.upper;
    }
    item += t.text;
  }
  if (kept.empty()) return "";
  if (where < toks.size()) return head + kept + "\n" + tail + still;
  return head + kept + (still.empty() ? "" : "\n WHERE 1 = 1" + still);
}

}  // namespace

long long TUpdateSQL::Apply(TDatabase& db, data::TDataSet& ds, TUpdateKind kind, const std::vector<rtl::Variant>& nv,
                            const std::vector<rtl::Variant>& ov) {
  std::string text = SQL(kind).Text();
  std::vector<data::TField*> fields;
  for (int i = 0; i < ds.FieldCount(); ++i)
    if (ds.Fields(i)->FieldKind() == data::fkData) fields.push_back(ds.Fields(i));
  if (ChangedColumnsOnly && kind == ukModify) {
    text = ChangedAssignments(text, fields, nv, ov);
    if (text.empty()) return 1;  // nothing of this user's changed: nothing to write
  }
  auto names = ParamNames(Tokenize(text));
  ExecParams p;
  for (auto& n : names) {
    bool old = n.rfind("OLD_", 0) == 0;
    std::string fname = old ? n.substr(4) : n;
    ExecParam x{n, {}, ParamDir::In};
    bool found = false;
    for (size_t k = 0; k < fields.size(); ++k) {
      if (UpperName(fields[k]->FieldName()) != fname) continue;
      const auto& src = old ? ov : nv;
      x.bind = BindValue{k < src.size() ? src[k] : rtl::Variant::Null(), fields[k]->DataType()};
      found = true;
      break;
    }
    if (!found) data::DatabaseError("Campo '" + fname + "' não encontrado", &ds);
    p.push_back(x);
  }
  auto cur = db.Connection().Prepare(text);
  std::vector<BindValue> b;
  for (auto& n : cur->ParamNames()) b.push_back(FindParam(p, n)->bind);
  cur->Bind(b);
  cur->Execute();
  if (cur->ReturnsRows()) return -1;
  return cur->RowsAffected();
}

void TStoredProc::Prepare() {
  TDatabase* d = TDatabase::FindDatabase(DatabaseName);
  if (!d) throw data::EDatabaseError("Banco de dados desconhecido: " + DatabaseName);
  const Routine* r = d->Connection().GetCatalog().Find(StoredProcName);
  if (!r) RaiseOra(6550, "PLS-00201: identifier '" + UpperName(StoredProcName) + "' must be declared");
  std::vector<std::string> names;
  for (auto& p : r->params) names.push_back(p.name);
  if (r->isFunction) names.push_back("RESULT");
  params_.Rebuild(names);
  for (size_t i = 0; i < r->params.size(); ++i) params_[static_cast<int>(i)].SetParamType(r->params[i].dir);
  if (r->isFunction) params_.ParamByName("RESULT").SetParamType(ParamDir::Out);
}

void TStoredProc::ExecProc() {
  TDatabase* d = TDatabase::FindDatabase(DatabaseName);
  if (!d) throw data::EDatabaseError("Banco de dados desconhecido: " + DatabaseName);
  if (params_.Count() == 0) Prepare();
  ExecParams p = params_.ToExec();
  CallRoutine(d->Connection(), StoredProcName, p);
  for (auto& x : p) {
    TParam* tp = params_.FindParam(x.name);
    if (tp && (x.dir != ParamDir::In || UpperName(x.name) == "RESULT")) tp->SetValue(x.bind.value);
  }
}

}  // namespace db
