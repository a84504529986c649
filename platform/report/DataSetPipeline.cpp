/*
 * Serves a report's field reads and sub-report cursors from datasets. Detail pipelines are
 * registered first and kept under lower-cased names; opening one later hands out a thin view that
 * forwards to the stored pipeline, so views of one detail share a single cursor. The pipeline and
 * its datasets must outlive those views.
 */
#include "platform/report/DataSetPipeline.h"

#include "platform/data/Field.h"
#include "platform/rtl/StrUtils.h"

namespace report {

namespace {

// The detail dataset follows its master by itself; the report only needs a cursor over it.
class DetailView : public Pipeline {
 public:
  explicit DetailView(DataSetPipeline& target) : target_(target) {}
  void First() override { target_.First(); }
  void Next() override { target_.Next(); }
  bool Eof() const override { return target_.Eof(); }
  bool HasField(const std::string& n) const override { return target_.HasField(n); }
  std::string FieldValue(const std::string& n) const override { return target_.FieldValue(n); }
  std::string FieldBytes(const std::string& n) const override { return target_.FieldBytes(n); }
  std::unique_ptr<Pipeline> OpenDetail(const std::string& n) override { return target_.OpenDetail(n); }

 private:
  DataSetPipeline& target_;
};

}  // namespace

DataSetPipeline& DataSetPipeline::AddDetail(const std::string& name, data::TDataSet& detail) {
  // Reusing a name, whatever its case, destroys the earlier pipeline and leaves references to it
  // dangling.
  auto& slot = details_[rtl::LowerCase(name)];
  slot = std::make_unique<DataSetPipeline>(detail);
  return *slot;
}

std::string DataSetPipeline::FieldValue(const std::string& name) const {
  if (Eof()) return {};
  const data::TField* f = ds_.FindField(name);
  return f ? f->DisplayText() : std::string();
}

std::string DataSetPipeline::FieldBytes(const std::string& name) const {
  if (Eof()) return {};
  // Takes AsString, not the DisplayText that FieldValue gives.
  const data::TField* f = ds_.FindField(name);
  return f ? f->AsString() : std::string();
}

std::unique_ptr<Pipeline> DataSetPipeline::OpenDetail(const std::string& name) {
  auto it = details_.find(rtl::LowerCase(name));
  // An unregistered name yields null, so callers must test the result.
  if (it == details_.end()) return nullptr;
  return std::make_unique<DetailView>(*it->second);
}

}  // namespace report
