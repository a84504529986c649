#include "fiscalkit/foundation/SqlToXsd.h"

#include "platform/data/DataSet.h"
#include "platform/rtl/StrUtils.h"

namespace vizXsd {

namespace {

constexpr TvizXsdFamily kFamily = TvizXsdFamily::MDFe;

TvizXsdClientDataSet* GetMainDataSet(TvizCustomXsdDataset& xsd) {
  if (xsd.DataSetList().Count() < 2) RaiseRoot(kFamily, "Não foi encontrado o dataset para geração de SQL");
  return xsd.DataSetList().GetItems(1);
}

// Key fields of regular datasets are the database's business; only association keys are listed.
bool Skipped(data::TField* f) {
  IvizXSDField* b = XsdBinding(f);
  if (!b) return false;
  if (b->IsLink()) return true;
  return b->IsHandle() && !(b->DataSetLink() && b->DataSetLink()->Associativo());
}

std::string Join(const std::vector<std::string>& items, const std::string& sep) {
  std::string out;
  for (const auto& s : items) {
    if (s.empty()) continue;
    if (!out.empty()) out += sep;
    out += s;
  }
  return out;
}

enum class Form { Select, Insert, Update };

std::string GetFieldList(TvizXsdClientDataSet& ds, Form form, std::vector<std::string>* values = nullptr) {
  std::vector<std::string> items;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    data::TField* f = ds.Fields(i);
    if (Skipped(f)) continue;
    std::string column = TvizMDFeSQLFactory::GetColumnName(*f);
    switch (form) {
      case Form::Select: items.push_back("\"" + ds.Name() + "\"." + f->FieldName()); break;
      case Form::Insert:
        items.push_back(column);
        if (values) {
          if (column == "HANDLE") values->push_back("DEFAULT");
          else if (rtl::ContainsStr(column, "HANDLE") && ds.Associativo()) values->push_back(":" + column);
          else values->push_back(TvizMDFeSQLFactory::SqlValue(*f));
        }
        break;
      case Form::Update:
        if (!rtl::SameText(f->FieldName(), "HANDLE"))
          items.push_back(f->FieldName() + "=" + TvizMDFeSQLFactory::SqlValue(*f));
        break;
    }
  }
  return Join(items, ",");
}

// The table's key of the record: the HANDLE field a database load brought in. The tree's own
// XSDDS_ID keys are in-memory numbers, not table keys, so without HANDLE the record is new.
int TableHandle(TvizXsdClientDataSet& ds) {
  data::TField* f = ds.FindField("HANDLE");
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

}  // namespace

TvizMDFeConvertSQLOptions::TvizMDFeConvertSQLOptions() {
  fFields.StrictDelimiter = true;
  fRelationships.StrictDelimiter = true;
}

TvizMDFeSQLFactory::TvizMDFeSQLFactory() { fSubQueries.StrictDelimiter = true; }

TvizMDFeConvertSQLOptions& TvizMDFeSQLFactory::Options() const {
  if (!fOptions) RaiseRoot(kFamily, "Opções de conversão de SQL estão vazias");
  return *fOptions;
}

std::string TvizMDFeSQLFactory::GetColumnName(const data::TField& aField) {
  if (!rtl::ContainsText(aField.FieldName(), "XSDDS_ID")) return aField.FieldName();
  return rtl::StringReplace(aField.FieldName(), "XSDDS_ID", "HANDLE", rtl::rfReplaceAll | rtl::rfIgnoreCase);
}

std::string TvizMDFeSQLFactory::SqlValue(data::TField& aField) {
  std::string text = aField.AsString();
  IvizXSDField* b = XsdBinding(&aField);
  if (b && (rtl::ContainsStr(b->XsdType(), ":dateTime") || rtl::ContainsStr(b->XsdType(), ":integer")) &&
      rtl::Trim(text).empty())
    return "NULL";
  std::string literal = rtl::QuotedStr(text);
  // A backslash closes the literal and goes on as an escape string in which it is doubled.
  return rtl::StringReplace(literal, "\\", "'||E'\\\\", rtl::rfReplaceAll);
}

void TvizMDFeSQLFactory::GetLoadQueries(TvizCustomXsdDataset& aXsdDS) {
  fMainQuery.clear();
  fSubQueries.Clear();
  TvizMDFeConvertSQLOptions& o = Options();
  TvizXsdClientDataSet* main = GetMainDataSet(aXsdDS);
  std::string table = main->Name();
  std::string fields;
  for (std::size_t i = 0; i < o.Fields().Count(); ++i) fields += (i ? "\r\n" : "") + o.Fields()[i];
  if (fields.empty()) {
    bool association = main->Associativo();
    for (int i = 0; i < main->FieldCount() && !association; ++i) {
      IvizXSDField* b = XsdBinding(main->Fields(i));
      association = b && b->IsLink() && b->Bidirecional() && aXsdDS.DsPrincipal() &&
                    rtl::SameText(main->Fields(i)->FieldName(), aXsdDS.DsPrincipal()->Name());
    }
    if (!association) fields = GetFieldList(*main, Form::Select);
  }
  if (!fields.empty() && fields.back() == ',') fields.pop_back();
  std::string where = o.IsFunction ? o.Filter : (o.Filter.empty() ? std::string() : "WHERE " + o.Filter);
  std::string limit = o.Limit > 0 ? rtl::Format("OFFSET %d LIMIT %d", {o.Start, o.Limit}) : std::string();
  std::string order = o.Order.empty() ? std::string() : "ORDER BY " + o.Order;
  std::string text;
  if (o.IsFunction) {
    text = rtl::Format("SELECT %s(%s) as %s %s %s", {table, where, fields, order, limit});
  } else {
    text = rtl::Format("SELECT %s FROM \"%s\" %s %s %s", {fields, table, where, order, limit});
    for (std::size_t i = 0; i < o.Relationships().Count(); ++i) {
      const std::string& line = o.Relationships()[i];
      auto eq = line.find('=');
      std::string name = eq == std::string::npos ? line : line.substr(0, eq);
      std::string select = eq == std::string::npos ? "*" : line.substr(eq + 1);
      TvizXsdClientDataSet* ds = aXsdDS.GetDataSetByName(name);
      if (!ds) continue;
      std::string q;
      if (!ds->AssociationName().empty()) {
        TvizXsdClientDataSet* assoc = aXsdDS.GetDataSetByName(ds->AssociationName());
        if (!assoc) continue;
        q = rtl::Format(
            "SELECT * FROM \"%s\" WHERE handle IN (SELECT handle_%s FROM \"%s\" WHERE handle_%s = :MASTER_HANDLE)",
            {ds->Name(), ds->Name(), assoc->AssociationName(), assoc->MasterName()});
      } else if (!ds->MasterName().empty()) {
        q = rtl::Format("SELECT %s FROM \"%s\" WHERE %s = :MASTER_HANDLE", {select, name, ds->IndexFieldNames()});
      } else {
        continue;
      }
      fSubQueries.Add(ds->Name() + "=" + q);
    }
  }
  fMainQuery = rtl::Trim(text);
}

std::string TvizMDFeSQLFactory::GetSaveQuery(TvizXsdClientDataSet& aDataset) const {
  std::vector<std::string> values;
  std::string table = aDataset.Name();
  std::string columnsText = GetFieldList(aDataset, Form::Insert, &values);
  std::string assignments = GetFieldList(aDataset, Form::Update);
  if (aDataset.Associativo()) {
    std::vector<std::string> columns;
    for (int i = 0; i < aDataset.FieldCount(); ++i) {
      data::TField* f = aDataset.Fields(i);
      if (!Skipped(f)) columns.push_back(GetColumnName(*f));
    }
    std::vector<std::string> cols, vals, cond;
    for (std::size_t i = 0; i < columns.size() && i < values.size(); ++i) {
      if (columns[i] == "HANDLE") continue;
      cols.push_back(columns[i]);
      vals.push_back(values[i]);
      cond.push_back(columns[i] + "=" + values[i]);
    }
    return rtl::Format(
               "INSERT INTO \"%s\" (%s) SELECT %s WHERE NOT EXISTS (SELECT handle FROM \"%s\" WHERE %s) RETURNING "
               "HANDLE;",
               {table, Join(cols, ","), Join(vals, ","), table, Join(cond, " AND ")}) +
           "\r\n";
  }
  if (int handle = TableHandle(aDataset); handle != 0)
    return rtl::Format("UPDATE \"%s\" SET %s WHERE HANDLE = %d;", {table, assignments, handle}) + "\r\n";
  return rtl::Format("INSERT INTO \"%s\" (%s) VALUES (%s) RETURNING HANDLE;", {table, columnsText, Join(values, ",")}) +
         "\r\n";
}

std::string TvizMDFeSQLFactory::GetDeleteQuery(TvizXsdClientDataSet& aDataset, const std::string& aMainTable) const {
  std::string condition;
  if (aDataset.Associativo()) {
    condition = rtl::Format("HANDLE_%s = :HANDLE_%s", {aMainTable, aMainTable});
  } else {
    if (int handle = TableHandle(aDataset); handle > 0) condition = rtl::Format("HANDLE = %d", {handle});
  }
  if (condition.empty()) return {};
  return rtl::Format("DELETE FROM \"%s\" WHERE %s;", {aDataset.Name(), condition}) + "\r\n";
}

void TvizMDFeConvertDatasetToXSDDataSet::PopulaDataSet() { throw rtl::Exception("Abstract error"); }

void TvizMDFeConvertDatasetToXSDDataSet::LoadFromDataset(data::TDataSet& aDataset) {
  LoadMappingLists();
  TvizXsdClientDataSet* target = CustomXsdDataSet()->GetDataSetByName(aDataset.Name());
  if (!target) return;
  aDataset.First();
  while (!aDataset.Eof()) {
    for (int i = 0; i < aDataset.FieldCount(); ++i) {
      data::TField* src = aDataset.Fields(i);
      if (src->IsNull()) continue;
      data::TField* dst = target->FindField(src->FieldName());
      if (!dst) continue;
      if (target->State() != data::dsInsert && target->State() != data::dsEdit) target->Append();
      dst->SetValue(src->Value());
    }
    // A row that gave the target nothing leaves no record to post.
    if (target->State() == data::dsInsert || target->State() == data::dsEdit) target->Post();
    aDataset.Next();
  }
}

}  // namespace vizXsd
