#include "platform/report/ReportData.h"

#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "platform/report/ReportError.h"
#include "platform/report/TextUtil.h"

namespace report {

struct JsonRecord {
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<std::shared_ptr<const JsonTable>> details;
};

struct JsonTable {
  std::string name;
  std::string indexFieldNames;
  std::string masterFields;
  std::vector<JsonRecord> records;
};

namespace {

// The serializer writes control characters raw inside strings (a memo's CR LF), which strict
// JSON forbids; escape them before parsing so such data still reads back unchanged.
std::string EscapeRawControls(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  bool inString = false, escaped = false;
  for (unsigned char c : in) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      } else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
        continue;
      }
    } else if (c == '"') {
      inString = true;
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::string TextOf(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::shared_ptr<const JsonTable> ReadTable(const nlohmann::json& obj) {
  auto table = std::make_shared<JsonTable>();
  table->name = TextOf(obj, "Name");
  table->indexFieldNames = TextOf(obj, "IndexFieldNames");
  table->masterFields = TextOf(obj, "MasterFields");
  auto items = obj.find("Items");
  if (items == obj.end() || !items->is_array())
    throw EReportError("Dados do relatório inválidos: a tabela \"" + table->name + "\" não tem \"Items\".");
  for (const auto& rec : *items) {
    if (!rec.is_array())
      throw EReportError("Dados do relatório inválidos: registro da tabela \"" + table->name + "\" não é uma lista.");
    JsonRecord r;
    for (const auto& entry : rec) {
      if (!entry.is_object()) continue;
      if (entry.contains("Items")) r.details.push_back(ReadTable(entry));
      else r.fields.emplace_back(TextOf(entry, "Name"), TextOf(entry, "Value"));
    }
    table->records.push_back(std::move(r));
  }
  return table;
}

class JsonPipeline : public Pipeline {
 public:
  explicit JsonPipeline(std::shared_ptr<const JsonTable> t) : table_(std::move(t)) {}
  void First() override { pos_ = 0; }
  void Next() override {
    if (pos_ < table_->records.size()) ++pos_;
  }
  bool Eof() const override { return pos_ >= table_->records.size(); }
  bool HasField(const std::string& name) const override {
    // Every record carries every column; look at the first one.
    if (table_->records.empty()) return false;
    for (const auto& f : table_->records.front().fields)
      if (SameText(f.first, name)) return true;
    return false;
  }
  std::string FieldValue(const std::string& name) const override {
    if (Eof()) return {};
    for (const auto& f : table_->records[pos_].fields)
      if (SameText(f.first, name)) return f.second;
    return {};
  }
  std::unique_ptr<Pipeline> OpenDetail(const std::string& name) override {
    if (Eof()) return nullptr;
    for (const auto& d : table_->records[pos_].details)
      if (SameText(d->name, name)) return std::make_unique<JsonPipeline>(d);
    return nullptr;
  }

 private:
  std::shared_ptr<const JsonTable> table_;
  std::size_t pos_ = 0;
};

}  // namespace

ReportData ReportData::Parse(const std::string& text) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(EscapeRawControls(text));
  } catch (const nlohmann::json::exception& e) {
    throw EReportError(std::string("Dados do relatório inválidos: ") + e.what());
  }
  if (!doc.is_array()) throw EReportError("Dados do relatório inválidos: a raiz deve ser uma lista de tabelas.");
  ReportData data;
  for (const auto& t : doc) {
    if (!t.is_object()) throw EReportError("Dados do relatório inválidos: tabela não é um objeto.");
    data.tables_.push_back(ReadTable(t));
  }
  return data;
}

ReportData ReportData::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReportError("Não foi possível abrir o arquivo de dados \"" + path + "\".");
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str());
}

std::vector<std::string> ReportData::TableNames() const {
  std::vector<std::string> names;
  for (const auto& t : tables_) names.push_back(t->name);
  return names;
}

std::unique_ptr<Pipeline> ReportData::Open(const std::string& name) const {
  for (const auto& t : tables_)
    if (SameText(t->name, name)) return std::make_unique<JsonPipeline>(t);
  return nullptr;
}

}  // namespace report
