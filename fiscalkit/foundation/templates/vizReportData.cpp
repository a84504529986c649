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

class Writer {
 public:
  explicit Writer(std::vector<data::TDataSet*> tables) : tables_(std::move(tables)) {}

  // {"Items":[...],"Name":"..."} and, for a detail, its link.
  void Table(std::string& out, data::TDataSet& t, bool detail) {
    path_.push_back(&t);
    out += "{\"Items\":[";
    // The record loop runs once before its end test: an empty table still gives one record
    // (of empty values), which the report layouts expect.
    t.First();
    bool first = true;
    do {
      if (!first) out += ',';
      first = false;
      Record(out, t);
      t.Next();
    } while (!t.Eof());
    out += "],";
    PutMember(out, "Name", t.Name());
    if (detail) {
      out += ',';
      PutMember(out, "Type", "dataset");
      out += ',';
      PutMember(out, "IndexFieldNames", t.IndexFieldNames());
      out += ',';
      PutMember(out, "MasterFields", t.MasterFields());
    }
    out += '}';
    path_.pop_back();
  }

 private:
  void Record(std::string& out, data::TDataSet& t) {
    out += '[';
    bool first = true;
    const bool empty = t.IsEmpty();
    for (int i = 0; i < t.FieldCount(); ++i) {
      const data::TField* f = t.Fields(i);
      if (!first) out += ',';
      first = false;
      out += '{';
      PutMember(out, "Name", f->FieldName());
      out += ',';
      PutMember(out, "Value", empty ? std::string() : f->AsString());
      out += ",\"Size\":" + std::to_string(f->Size()) + ',';
      PutMember(out, "Type", "string");
      out += '}';
    }
    for (data::TDataSet* d : Details(t)) {
      if (!first) out += ',';
      first = false;
      Table(out, *d, true);
    }
    out += ']';
  }

  // The listed tables linked to t as its details, skipping any already being written above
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

}  // namespace

std::string SerializeDataSetsToJson(const std::vector<data::TDataSource*>& aDataSources) {
  if (aDataSources.empty()) return {};
  std::vector<data::TDataSet*> tables;
  for (data::TDataSource* s : aDataSources)
    if (s && s->DataSet()) tables.push_back(s->DataSet());
  Writer w(tables);
  std::string out = "[";
  bool first = true;
  for (data::TDataSet* t : tables) {
    // A detail of a listed table is written inside its master.
    if (t->Master() && std::find(tables.begin(), tables.end(), t->Master()) != tables.end()) continue;
    if (!first) out += ',';
    first = false;
    w.Table(out, *t, false);
  }
  return out + "]";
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
