#pragma once
// XSD validation that reports every error with its line. Schemas are compiled once per file and
// shared process-wide; includes resolve relative to each schema's own folder (the current folder is never changed).
#include "platform/xml/Document.h"
#include "platform/xml/Parser.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct _xmlSchema;
struct _xmlSchemaValidCtxt;

namespace xml {

// One validation error: the line of the document and the validator's reason.
using ValidationError = XmlMessage;

// A compiled schema, shared by the cache.
class CompiledSchema;
class SchemaTwin;

class SchemaValidator {
 public:
  // A validator with no schema; the folder, when given, is where relative schema names are found.
  explicit SchemaValidator(std::string schemaFolder = {});
  ~SchemaValidator();

  // Sets the folder of the schema files; raises EXmlError when it does not exist.
  void SetSchemaFolder(const std::string& folder);
  // The folder of the schema files (absolute).
  const std::string& SchemaFolder() const { return folder_; }
  // Adds a schema file (relative to the folder, or absolute) for the target namespace uri.
  // A schema that cannot be read or compiled raises EXmlError with libxml2's reasons.
  void AddSchema(const std::string& uri, const std::string& fileName);

  // Validates the document against the schema declaring its root element; answers every error in order.
  // With no schema added, answers no error.
  std::vector<ValidationError> Validate(const Document& document) const;
  // Parses and validates text; a parse failure comes back as one error with the parser's line.
  std::vector<ValidationError> ValidateText(const std::string& text) const;

  // Compiles (or takes from the process-wide cache) the schema at an absolute path.
  static std::shared_ptr<CompiledSchema> Compile(const std::string& path);

 private:
  struct Entry {
    std::string uri;
    std::shared_ptr<CompiledSchema> schema;
  };
  std::string folder_;
  std::vector<Entry> schemas_;
};

// Owner of a libxml2 compiled schema.
class CompiledSchema {
 public:
  // Takes ownership of the schema; `path`, when given, is its file and `compiledAt` when its
  // compilation started (for its twin).
  explicit CompiledSchema(_xmlSchema* schema, std::string path = {},
                          std::filesystem::file_time_type compiledAt = std::filesystem::file_time_type::min());
  ~CompiledSchema();
  CompiledSchema(const CompiledSchema&) = delete;
  CompiledSchema& operator=(const CompiledSchema&) = delete;
  // True when the schema declares a global element of that name in that namespace.
  bool DeclaresElement(const std::string& name, const std::string& nsUri) const;
  // The schema's target namespace.
  std::string TargetNamespace() const;
  // The libxml2 schema.
  _xmlSchema* Raw() const { return schema_; }

  // A validation context of this schema for one validation at a time: taken from the idle ones
  // (safe from any thread) or made anew; raises EXmlError when libxml2 cannot make one.
  _xmlSchemaValidCtxt* TakeContext() const;
  // Gives a context back after a validation that ran to its end (libxml2 clears its state at the
  // start and end of each run); `broken` frees it instead.
  void GiveBack(_xmlSchemaValidCtxt* context, bool broken) const;

  // The schema's twin for validating texts (SchemaTwin), built on first use from the schema's
  // files, once for all threads; null when the schema has none.
  const SchemaTwin* Twin() const;

 private:
  _xmlSchema* schema_;
  std::string path_;
  std::filesystem::file_time_type compiledAt_;
  mutable std::once_flag twinOnce_;
  mutable std::unique_ptr<SchemaTwin> twin_;
  // Idle validation contexts: making one per document costs a dictionary and the schema's
  // identity constraints set up again. At most one per thread that validated at the same time.
  mutable std::mutex idleMutex_;
  mutable std::vector<_xmlSchemaValidCtxt*> idle_;
};

}  // namespace xml
