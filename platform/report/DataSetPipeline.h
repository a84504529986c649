#pragma once
// A dataset as a report pipeline, with its linked detail datasets as sub-report pipelines.
#include <map>
#include <memory>
#include <string>

#include "platform/data/DataSet.h"
#include "platform/report/Pipeline.h"

namespace report {

// Walks a TDataSet (not owned) for a report; values are the fields' display texts.
class DataSetPipeline : public Pipeline {
 public:
  explicit DataSetPipeline(data::TDataSet& dataSet) : ds_(dataSet) {}
  // Names a detail dataset, linked to this one through its master source, for sub-reports; returns its
  // pipeline so that its own details can be named too.
  DataSetPipeline& AddDetail(const std::string& name, data::TDataSet& detail);
  void First() override { ds_.First(); }
  void Next() override { ds_.Next(); }
  bool Eof() const override { return ds_.Eof() || ds_.IsEmpty(); }
  bool HasField(const std::string& name) const override { return ds_.FindField(name) != nullptr; }
  std::string FieldValue(const std::string& name) const override;
  std::string FieldBytes(const std::string& name) const override;
  std::unique_ptr<Pipeline> OpenDetail(const std::string& name) override;

 private:
  data::TDataSet& ds_;
  std::map<std::string, std::unique_ptr<DataSetPipeline>> details_;
};

}  // namespace report
