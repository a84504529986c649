/*
 * Turns JSON text into shared, read-only tables and hands out cursors over them. Parsing first
 * escapes raw control characters, then tries a streaming reader; when that declines, the same text
 * is parsed again into a tree, which accepts looser shapes and reports what is wrong. Both routes
 * build the same structure: tables hold records, and records hold fields and nested detail tables.
 * Cursors share ownership of their table but keep their own position, so several can walk one
 * table independently and outlive the object that opened them.
 */
#include "platform/report/ReportData.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <nlohmann/json.hpp>

#include "platform/report/ReportError.h"
#include "platform/report/TextUtil.h"

namespace report {

namespace {

// The serializer writes control characters raw inside strings (a memo's CR LF), which strict
// JSON forbids; escape them before parsing so such data still reads back unchanged.
std::string EscapeRawControls(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  bool inString = false, escaped = false;
  // Unsigned matters: where char is signed, UTF-8 bytes from 0x80 up would be negative, compare
  // below 0x20 and be escaped as controls.
  for (unsigned char c : in) {
    if (inString) {
      // The character after a backslash is copied as it is, so an escaped quote does not end the
      // string.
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

// A missing key and a null both give empty text; a number or flag gives its JSON spelling, so 12
// reads as "12" and true as "true".
std::string TextOf(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// Calls itself for nested tables: an entry that has "Items" is a detail table, any other object is
// a field. Entries that are not objects are skipped, while a missing "Items" or a record that is
// not an array throws.
std::shared_ptr<const ReportTable> ReadTable(const nlohmann::json& obj) {
  auto table = std::make_shared<ReportTable>();
  table->name = TextOf(obj, "Name");
  table->indexFieldNames = TextOf(obj, "IndexFieldNames");
  table->masterFields = TextOf(obj, "MasterFields");
  auto items = obj.find("Items");
  if (items == obj.end() || !items->is_array())
    throw EReportError("Dados do relatório inválidos: a tabela \"" + table->name + "\" não tem \"Items\".");
  for (const auto& rec : *items) {
    if (!rec.is_array())
      throw EReportError("Dados do relatório inválidos: registro da tabela \"" + table->name + "\" não é uma lista.");
    ReportRecord r;
    for (const auto& entry : rec) {
      if (!entry.is_object()) continue;
      if (entry.contains("Items")) r.details.push_back(ReadTable(entry));
      else r.fields.emplace_back(TextOf(entry, "Name"), TextOf(entry, "Value"));
    }
    table->records.push_back(std::move(r));
  }
  return table;
}

// Reads the usual shape of the data (tables of records of {"Name", "Value"} strings and nested
// tables) straight into the tables, without building the whole JSON tree first. Anything else it
// declines (returns false), and the text is read again as a tree by ReadTable, which also words the errors.
class FastReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<std::shared_ptr<const ReportTable>> tables;

  // Declines even inside a skipped value; the tree then reads a null field as empty text.
  bool null() override { return false; }
  bool boolean(bool) override { return Scalar(); }
  bool number_integer(number_integer_t) override { return Scalar(); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(); }
  bool binary(binary_t&) override { return false; }
  bool string(string_t& val) override {
    if (skip_) return true;
    if (stack_.empty() || stack_.back().kind != Kind::Entry) return false;
    Entry& e = stack_.back().entry;
    std::string* target = key_ == "Name"              ? &e.name
                          : key_ == "Value"           ? &e.value
                          : key_ == "IndexFieldNames" ? &e.indexFieldNames
                          : key_ == "MasterFields"    ? &e.masterFields
                          : key_ == "Items"           ? nullptr
                                                      : &ignored_;
    if (!target) return false;
    *target = std::move(val);
    return true;
  }
  bool start_object(std::size_t) override {
    // While skipping, only the depth is counted; the comparison just yields true so that parsing
    // goes on.
    if (skip_) return ++skip_ > 0;
    const Kind top = stack_.empty() ? Kind::None : stack_.back().kind;
    if (top == Kind::Entry && !Known()) return skip_ = 1, true;
    if (top != Kind::Tables && top != Kind::Record) return false;
    stack_.push_back({Kind::Entry, {}, {}});
    return true;
  }
  bool key(string_t& val) override {
    if (skip_) return true;
    key_ = std::move(val);
    // A key read twice is left to the tree, which keeps the last.
    const int bit = Known();
    Entry& e = stack_.back().entry;
    // Keys that are not read have bit 0, so repeating them is harmless.
    if (bit & e.seen) return false;
    e.seen |= bit;
    return true;
  }
  bool end_object() override {
    if (skip_) return --skip_, true;
    // Moved out before the pop, which destroys the frame; what follows then works on the parent, a
    // Tables or Record frame, since objects open only under those.
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    Entry& e = done.entry;
    if (!e.items) {
      // A table without records, or a field where a table is expected.
      if (stack_.back().kind == Kind::Tables) return false;
      stack_.back().record.fields.emplace_back(std::move(e.name), std::move(e.value));
      return true;
    }
    auto table = std::make_shared<ReportTable>();
    table->name = std::move(e.name);
    table->indexFieldNames = std::move(e.indexFieldNames);
    table->masterFields = std::move(e.masterFields);
    table->records = std::move(*e.items);
    if (stack_.back().kind == Kind::Tables) tables.push_back(std::move(table));
    else stack_.back().record.details.push_back(std::move(table));
    return true;
  }
  bool start_array(std::size_t) override {
    if (skip_) return ++skip_ > 0;
    if (stack_.empty()) {
      stack_.push_back({Kind::Tables, {}, {}});
      return true;
    }
    Frame& top = stack_.back();
    if (top.kind == Kind::Entry) {
      // An object or array under a key that is not read is passed over whole.
      if (!Known()) return skip_ = 1, true;
      if (key_ != "Items") return false;
      if (top.entry.items) return false;
      // Must come before the push, which may reallocate the stack and leave `top` dangling. It
      // also marks the entry as a table even if the array turns out empty.
      top.entry.items.emplace();
      stack_.push_back({Kind::Records, {}, {}});
      return true;
    }
    if (top.kind != Kind::Records) return false;
    stack_.push_back({Kind::Record, {}, {}});
    return true;
  }
  bool end_array() override {
    if (skip_) return --skip_, true;
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    // A closed record joins the list under it, and a closed list fills the "Items" of its entry,
    // engaged when the array opened. The outermost array has nothing to pass on.
    if (done.kind == Kind::Record) stack_.back().records.push_back(std::move(done.record));
    else if (done.kind == Kind::Records) *stack_.back().entry.items = std::move(done.records);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // None is never pushed; it stands for an empty stack.
  enum class Kind { None, Tables, Records, Record, Entry };
  struct Entry {
    std::string name, value, indexFieldNames, masterFields;
    // Engaged once "Items" has been opened, which is what tells a table with no records from a
    // field.
    std::optional<std::vector<ReportRecord>> items;
    int seen = 0;
  };
  // One open array or object; which of the members is used depends on the kind.
  struct Frame {
    Kind kind;
    Entry entry;
    ReportRecord record;
    std::vector<ReportRecord> records;
  };
  // The bit of a key that is read, 0 for any other key.
  int Known() const {
    return key_ == "Name" ? 1 : key_ == "Value" ? 2 : key_ == "IndexFieldNames" ? 4 : key_ == "MasterFields" ? 8
         : key_ == "Items" ? 16 : 0;
  }
  // A number or flag is only passed over under a key that is not read.
  bool Scalar() const { return skip_ || (!stack_.empty() && stack_.back().kind == Kind::Entry && !Known()); }
  // Innermost last. Inside a field of [{"Name":"T","Items":[[{"Name":"A","Value":"1"}]]}] it holds
  // Tables, Entry, Records, Record, Entry.
  std::vector<Frame> stack_;
  std::string key_, ignored_;
  // Open levels of the value being passed over, 0 when reading. For an unread key holding
  // {"a":[1]} it goes 1, 2, 1, 0.
  int skip_ = 0;
};

// A forward cursor over one table. The position runs from 0 to the record count, where the count
// means past the end: there fields read as empty and no detail opens.
class JsonPipeline : public Pipeline {
 public:
  explicit JsonPipeline(std::shared_ptr<const ReportTable> t) : table_(std::move(t)) {}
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
  // Looks only in the current record's details, so it must be called again after each move; every
  // call starts a new cursor at the first detail record.
  std::unique_ptr<Pipeline> OpenDetail(const std::string& name) override {
    if (Eof()) return nullptr;
    for (const auto& d : table_->records[pos_].details)
      if (SameText(d->name, name)) return std::make_unique<JsonPipeline>(d);
    return nullptr;
  }

 private:
  std::shared_ptr<const ReportTable> table_;
  std::size_t pos_ = 0;
};

}  // namespace

ReportData ReportData::Parse(const std::string& text) {
  const std::string escaped = EscapeRawControls(text);
  {
    FastReader reader;
    // When the reader declines, the tables it had gathered are dropped with it at the end of this
    // block, before the tree is built.
    if (nlohmann::json::sax_parse(escaped, &reader)) {
      ReportData data;
      data.tables_ = std::move(reader.tables);
      return data;
    }
  }
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(escaped);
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

ReportData ReportData::FromTables(std::vector<std::shared_ptr<const ReportTable>> tables) {
  ReportData data;
  data.tables_ = std::move(tables);
  return data;
}

ReportData ReportData::LoadFile(const std::string& path) {
  // Binary keeps line ends inside memo texts as they are in the file. An empty file opens but then
  // fails in parsing.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReportError("Não foi possível abrir o arquivo de dados \"" + path + "\".");
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str());
}

// In the order of the data, repeated names included.
std::vector<std::string> ReportData::TableNames() const {
  std::vector<std::string> names;
  for (const auto& t : tables_) names.push_back(t->name);
  return names;
}

// With repeated names the first table wins; an unknown name gives null rather than an error, left
// for the caller to handle.
std::unique_ptr<Pipeline> ReportData::Open(const std::string& name) const {
  for (const auto& t : tables_)
    if (SameText(t->name, name)) return std::make_unique<JsonPipeline>(t);
  return nullptr;
}

}  // namespace report
