#include "fiscalkit/foundation/vizReportData.h"

#include <algorithm>

#include "platform/crypto/Base64.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Encoding.h"

namespace vizReportData {

namespace {

// A JSON string. The report engine reads standard JSON, so besides the quote, the backslash and
// the slash every control character is escaped too; the value it reads back is the same text.
// Bytes that are not UTF-8 (text kept in Latin-1 by older records) are read as Latin-1
// characters rather than making the whole document unreadable.
void PutString(std::string& out, const std::string& s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(s[i]);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20) {
          out += "\\u00";
          out += hex[ch >> 4];
          out += hex[ch & 0xF];
        } else if (ch < 0x80) {
          out += static_cast<char>(ch);
        } else {
          rtl::AppendUtf8(out, rtl::NextCodePointOrByte(s, i));
          --i;
        }
    }
  }
  out += '"';
}

void PutMember(std::string& out, const char* key, const std::string& value) {
  PutString(out, key);
  out += ':';
  PutString(out, value);
}

// The text as the report reads it back from the JSON: bytes that are not UTF-8 become the Latin-1
// characters PutString writes for them.
std::string Texto(const std::string& s) {
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return s;
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    const unsigned char ch = static_cast<unsigned char>(s[i]);
    if (ch < 0x80) {
      out += static_cast<char>(ch);
      ++i;
    } else {
      rtl::AppendUtf8(out, rtl::NextCodePointOrByte(s, i));
    }
  }
  return out;
}

// The tables of the listed datasets, master-detail nested: each record's fields, then one table
// per detail holding the current master's records.
class Leitor {
 public:
  explicit Leitor(std::vector<data::TDataSet*> tables) : tables_(std::move(tables)) {}

  std::shared_ptr<const report::ReportTable> Table(data::TDataSet& t) {
    path_.push_back(&t);
    auto table = std::make_shared<report::ReportTable>();
    table->name = Texto(t.Name());
    table->indexFieldNames = Texto(t.IndexFieldNames());
    table->masterFields = Texto(t.MasterFields());
    std::vector<std::string> names;
    for (int i = 0; i < t.FieldCount(); ++i) {
      names.push_back(Texto(t.Fields(i)->FieldName()));
      table->fieldSizes.push_back(t.Fields(i)->Size());
    }
    // The record loop runs once before its end test: an empty table still gives one record
    // (of empty values), which the report layouts expect.
    t.First();
    do {
      report::ReportRecord& r = table->records.emplace_back();
      const bool empty = t.IsEmpty();
      r.fields.reserve(names.size());
      for (int i = 0; i < t.FieldCount(); ++i)
        r.fields.emplace_back(names[static_cast<size_t>(i)], empty ? std::string() : Texto(t.Fields(i)->AsString()));
      for (data::TDataSet* d : Details(t)) r.details.push_back(Table(*d));
      t.Next();
    } while (!t.Eof());
    path_.pop_back();
    return table;
  }

 private:
  // The listed tables linked to t as its details, skipping any already being read above
  // (a link cycle would otherwise never end).
  std::vector<data::TDataSet*> Details(const data::TDataSet& t) const {
    std::vector<data::TDataSet*> out;
    for (data::TDataSet* d : tables_)
      if (d->Master() == &t && std::find(path_.begin(), path_.end(), d) == path_.end() &&
          std::find(out.begin(), out.end(), d) == out.end())
        out.push_back(d);
    return out;
  }

  std::vector<data::TDataSet*> tables_;
  std::vector<data::TDataSet*> path_;
};

// {"Items":[...],"Name":"..."} and, for a detail, its link.
void WriteTable(std::string& out, const report::ReportTable& t, bool detail) {
  out += "{\"Items\":[";
  bool firstRecord = true;
  for (const report::ReportRecord& r : t.records) {
    if (!firstRecord) out += ',';
    firstRecord = false;
    out += '[';
    bool first = true;
    for (size_t i = 0; i < r.fields.size(); ++i) {
      if (!first) out += ',';
      first = false;
      out += '{';
      PutMember(out, "Name", r.fields[i].first);
      out += ',';
      PutMember(out, "Value", r.fields[i].second);
      out += ",\"Size\":" + std::to_string(i < t.fieldSizes.size() ? t.fieldSizes[i] : 0) + ',';
      PutMember(out, "Type", "string");
      out += '}';
    }
    for (const auto& d : r.details) {
      if (!first) out += ',';
      first = false;
      WriteTable(out, *d, true);
    }
    out += ']';
  }
  out += "],";
  PutMember(out, "Name", t.name);
  if (detail) {
    out += ',';
    PutMember(out, "Type", "dataset");
    out += ',';
    PutMember(out, "IndexFieldNames", t.indexFieldNames);
    out += ',';
    PutMember(out, "MasterFields", t.masterFields);
  }
  out += '}';
}

}  // namespace

TDadosRelatorio TDadosRelatorio::DasTabelas(const std::vector<data::TDataSource*>& aDataSources) {
  TDadosRelatorio d;
  d.FDasTabelas = true;
  d.FSemFontes = aDataSources.empty();
  std::vector<data::TDataSet*> tables;
  for (data::TDataSource* s : aDataSources)
    if (s && s->DataSet()) tables.push_back(s->DataSet());
  Leitor leitor(tables);
  for (data::TDataSet* t : tables) {
    // A detail of a listed table is read inside its master.
    if (t->Master() && std::find(tables.begin(), tables.end(), t->Master()) != tables.end()) continue;
    d.FTabelas.push_back(leitor.Table(*t));
  }
  return d;
}

std::string TDadosRelatorio::Json() const {
  if (!FDasTabelas) return FJson;
  if (FSemFontes) return {};
  std::string out = "[";
  bool first = true;
  for (const auto& t : FTabelas) {
    if (!first) out += ',';
    first = false;
    WriteTable(out, *t, false);
  }
  return out + "]";
}

report::ReportData TDadosRelatorio::Dados() const {
  if (FDasTabelas) return report::ReportData::FromTables(FTabelas);
  return report::ReportData::Parse(FJson.empty() ? "[]" : FJson);
}

std::string SerializeDataSetsToJson(const std::vector<data::TDataSource*>& aDataSources) {
  return TDadosRelatorio::DasTabelas(aDataSources).Json();
}

std::string EncodeBase64(const std::string& aTexto) {
  const std::string b64 = crypto::Base64Encode(aTexto);
  std::string out;
  out.reserve(b64.size() + b64.size() / 76 * 2);
  for (size_t i = 0; i < b64.size(); i += 76) {
    if (i) out += "\r\n";
    out.append(b64, i, 76);
  }
  return out;
}

}  // namespace vizReportData
