#include "platform/xml/SchemaValidator.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/FileStamp.h"
#include "platform/xml/SchemaTwin.h"
#include "platform/xml/XmlError.h"

#include <libxml/hash.h>
#include <libxml/schemasInternals.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace xml {

namespace fs = std::filesystem;

namespace {

// One file a schema was compiled from: the bytes compiled and the last look that found them there.
struct FileMark {
  std::string path;
  std::string bytes;
  rtl::FileLook look;
};

// True when the file still holds the bytes compiled: one look when the last one is settled, else
// its bytes read again and compared.
bool StillAsCompiled(FileMark& m) {
  const rtl::FileLook now = rtl::FileLook::Of(m.path);
  if (!now.stamp.exists) return false;
  if (m.look.Unchanged(now.stamp)) return true;
  std::string bytes;
  if (rtl::ReadFileBytes(m.path, bytes) != 0 || bytes != m.bytes) return false;
  m.look = now;
  return true;
}

struct Compiled {
  std::shared_ptr<CompiledSchema> schema;
  std::vector<FileMark> files;
};

std::mutex gCacheMutex;
// Compiled schemas live for the process: the NF-e schemas take a while to compile and every
// document of a run is checked against the same few. A schema is compiled again when one of its
// files no longer holds the bytes it was compiled from.
std::map<std::string, Compiled>& Cache() {
  static std::map<std::string, Compiled> cache;
  return cache;
}

}  // namespace

namespace {

void CollectValidationError(void* ctx, xmlErrorPtr e) {
  if (!ctx || !e) return;
  static_cast<ErrorCollector*>(ctx)->Add(ValidationError{e->line, 0, TrimMessage(e->message)});
}

std::string RootNotDeclared(const std::string& name, const std::string& nsUri) {
  return "Nenhum schema declara o elemento raiz {" + nsUri + "}" + name;
}

}  // namespace

CompiledSchema::CompiledSchema(_xmlSchema* schema, std::string path, fs::file_time_type compiledAt)
    : schema_(schema), path_(std::move(path)), compiledAt_(compiledAt) {}

const SchemaTwin* CompiledSchema::Twin() const {
  std::call_once(twinOnce_, [this] {
    if (!path_.empty()) twin_ = SchemaTwin::Build(path_, compiledAt_);
  });
  return twin_.get();
}

CompiledSchema::~CompiledSchema() {
  for (xmlSchemaValidCtxtPtr c : idle_) xmlSchemaFreeValidCtxt(c);
  if (schema_) xmlSchemaFree(schema_);
}

xmlSchemaValidCtxtPtr CompiledSchema::TakeContext() const {
  {
    std::lock_guard lock(idleMutex_);
    if (!idle_.empty()) {
      xmlSchemaValidCtxtPtr c = idle_.back();
      idle_.pop_back();
      return c;
    }
  }
  xmlSchemaValidCtxtPtr c = xmlSchemaNewValidCtxt(schema_);
  if (!c) throw EXmlError("Não foi possível criar o validador de schema");
  return c;
}

void CompiledSchema::GiveBack(xmlSchemaValidCtxtPtr context, bool broken) const {
  if (!context) return;
  if (!broken) {
    // No handler is left pointing at the caller's collector.
    xmlSchemaSetValidStructuredErrors(context, nullptr, nullptr);
    std::lock_guard lock(idleMutex_);
    idle_.push_back(context);
    return;
  }
  xmlSchemaFreeValidCtxt(context);
}

bool CompiledSchema::DeclaresElement(const std::string& name, const std::string& nsUri) const {
  if (!schema_ || !schema_->elemDecl) return false;
  // libxml2 keys the schema's own global elements by local name alone.
  if (nsUri != TargetNamespace()) return false;
  return xmlHashLookup(schema_->elemDecl, reinterpret_cast<const xmlChar*>(name.c_str())) != nullptr;
}

std::string CompiledSchema::TargetNamespace() const {
  return schema_ && schema_->targetNamespace ? reinterpret_cast<const char*>(schema_->targetNamespace) : "";
}

SchemaValidator::SchemaValidator(std::string schemaFolder) {
  if (!schemaFolder.empty()) SetSchemaFolder(schemaFolder);
}

SchemaValidator::~SchemaValidator() = default;

void SchemaValidator::SetSchemaFolder(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw EXmlError("Pasta de schemas inexistente: " + folder);
  folder_ = fs::absolute(folder).lexically_normal().string();
}

std::shared_ptr<CompiledSchema> SchemaValidator::Compile(const std::string& path) {
  const std::string key = fs::absolute(path).lexically_normal().string();
  std::lock_guard lock(gCacheMutex);
  if (auto found = Cache().find(key); found != Cache().end()) {
    bool same = true;
    for (auto& f : found->second.files) same = same && StillAsCompiled(f);
    if (same) return found->second.schema;
  }
  std::error_code ec;
  if (!fs::is_regular_file(key, ec)) throw EXmlError("Arquivo de schema não encontrado: " + key);
  ErrorCollector errors;
  const auto compiledAt = fs::file_time_type::clock::now();
  std::map<std::string, std::string> read;
  xmlSchemaPtr schema = nullptr;
  {
    const SchemaFilesRead noted(read);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(key.c_str());
    schema = parser ? xmlSchemaParse(parser) : nullptr;
    if (parser) xmlSchemaFreeParserCtxt(parser);
  }
  if (!schema) {
    std::string reasons;
    for (const auto& m : errors.Messages()) reasons += (reasons.empty() ? "" : "; ") + m.text;
    throw EXmlError("Schema inválido " + key + ": " + reasons, 0, reasons);
  }
  auto compiled = std::make_shared<CompiledSchema>(schema, key, compiledAt);
  Compiled entry{compiled, {}};
  // Not settled yet: the next call compares each file's bytes.
  for (auto& [file, bytes] : read) entry.files.push_back(FileMark{file, std::move(bytes), {}});
  Cache()[key] = std::move(entry);
  return compiled;
}

void SchemaValidator::AddSchema(const std::string& uri, const std::string& fileName) {
  fs::path path(fileName);
  if (path.is_relative() && !folder_.empty()) path = fs::path(folder_) / path;
  schemas_.push_back({uri, Compile(path.string())});
}

std::vector<ValidationError> SchemaValidator::Validate(const Document& document) const {
  if (schemas_.empty()) return {};
  const Node root = document.Root();
  if (!root) return {ValidationError{0, 0, "Documento XML vazio"}};
  // Several schemas can share the NF-e namespace: the one declaring the root element applies.
  const CompiledSchema* chosen = nullptr;
  for (const auto& e : schemas_) {
    if (e.schema->DeclaresElement(root.Name(), root.NamespaceUri())) {
      chosen = e.schema.get();
      break;
    }
  }
  if (!chosen) {
    return {ValidationError{0, 0, RootNotDeclared(root.Name(), root.NamespaceUri())}};
  }
  ErrorCollector errors;
  xmlSchemaValidCtxtPtr ctxt = chosen->TakeContext();
  xmlSchemaSetValidStructuredErrors(ctxt, CollectValidationError, &errors);
  const int rc = xmlSchemaValidateDoc(ctxt, document.Raw());
  chosen->GiveBack(ctxt, rc < 0);
  std::vector<ValidationError> out = errors.Messages();
  if (rc != 0 && out.empty()) out.push_back({0, 0, "Falha interna do validador de schema"});
  return out;
}

std::vector<ValidationError> SchemaValidator::ValidateText(const std::string& text) const {
  if (schemas_.size() == 1) {
    // One schema: the text is validated as it is read, without a tree. As with a parsed document,
    // a text not accepted gives the parser's error alone, and a root the schema does not declare
    // gives that alone.
    const CompiledSchema& schema = *schemas_.front().schema;
    // Most texts are valid: the twin says so at a fraction of the cost, and any other answer is
    // found again below, with its messages.
    if (const SchemaTwin* twin = schema.Twin(); twin && twin->Accepts(text)) return {};
    ErrorCollector errors;
    xmlSchemaValidCtxtPtr ctxt = schema.TakeContext();
    xmlSchemaSetValidStructuredErrors(ctxt, CollectValidationError, &errors);
    std::string rootName, rootNs;
    bool valid = false;
    XmlMessage failure;
    const bool accepted = StreamOutside(text, ctxt, rootName, rootNs, valid, failure);
    // A text the parser gave up on ended the validation half-way: that context is not kept.
    schema.GiveBack(ctxt, !accepted);
    if (!accepted) return {ValidationError{failure.line, 0, failure.text}};
    if (!schema.DeclaresElement(rootName, rootNs)) return {ValidationError{0, 0, RootNotDeclared(rootName, rootNs)}};
    std::vector<ValidationError> out = errors.Messages();
    if (!valid && out.empty()) out.push_back({0, 0, "Falha interna do validador de schema"});
    return out;
  }
  Document doc;
  try {
    doc = Document::ParseOnThisThread(text);
  } catch (const EXmlError& e) {
    return {ValidationError{e.Line(), 0, e.Reason()}};
  }
  return Validate(doc);
}

}  // namespace xml
