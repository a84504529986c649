#pragma once
// A faster first pass for validating texts against a schema. The twin is the same schema compiled
// from its files with the pattern facets this layer checks itself taken out (XsdPattern: every
// pattern of a restriction step, or none of that step), and so are the uniqueness constraints of
// the one form checked here (no two children of an element with the same value of one attribute);
// while libxml2 validates a text against the twin, the declared simple type of each element and
// attribute is followed from the schema's own structure and its value checked against the patterns
// taken out, and those attribute values against their siblings'. Only when the twin accepts the
// text, every one of those patterns matched and no value was repeated is the text valid; anything
// else (the twin refuses, a pattern fails, a value repeats, a value whose declaration or whitespace
// handling is not certain) tells the caller to validate as before, against the schema as it is,
// for its messages.
//
// The twin and its tables are built once and only read afterwards: Accepts is safe from any thread
// (validation contexts come from the twin's pool, the following of each text is its own).
#include <filesystem>
#include <memory>
#include <string>

namespace xml {

class CompiledSchema;
struct TwinModel;

class SchemaTwin {
 public:
  // Builds the twin of the schema at an absolute path; null when the schema uses a construct this
  // model does not follow, no pattern could be taken out, the twin does not compile, or one of its
  // files was written after `compiledAt` (when the schema it stands beside was compiled).
  static std::unique_ptr<SchemaTwin> Build(const std::string& path,
                                           std::filesystem::file_time_type compiledAt = std::filesystem::file_time_type::max());
  ~SchemaTwin();

  // True only when the text is certainly valid against the original schema (see above).
  bool Accepts(const std::string& text) const;

  // Patterns taken out of the twin and checked here, and those left to libxml2.
  int PatternsTakenOut() const;
  int PatternsLeft() const;
  // Uniqueness constraints taken out of the twin and checked here (an element's children may not
  // repeat the value of one of their attributes).
  int UniquesTakenOut() const;

 private:
  SchemaTwin() = default;
  std::unique_ptr<TwinModel> model_;
  std::shared_ptr<CompiledSchema> twin_;
};

}  // namespace xml
