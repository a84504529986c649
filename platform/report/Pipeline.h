#pragma once
// The data a report walks: records with named text fields and detail pipelines.
#include <memory>
#include <string>
#include <vector>

namespace report {

// A cursor over records, the report's view of a dataset (JSON report data or a TDataSet).
class Pipeline {
 public:
  virtual ~Pipeline() = default;
  // Moves to the first record (Eof() is true at once when there is none).
  virtual void First() = 0;
  // Moves to the next record; past the last one Eof() becomes true.
  virtual void Next() = 0;
  // True when the cursor stands past the last record.
  virtual bool Eof() const = 0;
  // True when the pipeline has a field of this name (case-insensitive).
  virtual bool HasField(const std::string& name) const = 0;
  // The current record's field as text; empty for nulls and unknown names.
  virtual std::string FieldValue(const std::string& name) const = 0;
  // The current record's field as raw bytes (images); defaults to the text.
  virtual std::string FieldBytes(const std::string& name) const { return FieldValue(name); }
  // A pipeline over the detail records of the current record, or null when there is no such detail.
  virtual std::unique_ptr<Pipeline> OpenDetail(const std::string& name) = 0;
};

}  // namespace report
