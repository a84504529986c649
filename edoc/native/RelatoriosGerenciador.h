#pragma once
// The report definitions of the manager screen (receipts, stub lists, vouchers), shipped inside the
// module, and a pipeline over a query with computed fields and details opened on demand.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/DataSetPipeline.h"
#include "platform/report/ReportDefinition.h"

namespace db {
class TQuery;
}

namespace U_eDoc_Nativo {

// Name (file name without ".rtm") and JSON text of every definition.
const std::vector<std::pair<std::string, std::string>>& DefinicoesRelatorios();
// The definition of that name; raises rtl::Exception when the module has none.
report::ReportDefinition DefinicaoRelatorio(const std::string& nome);

// A query's rows as a report pipeline, with fields computed from the current row and details
// (sub-report pipelines) made for the current row.
class TPipelineConsulta : public report::Pipeline {
 public:
  explicit TPipelineConsulta(std::unique_ptr<db::TQuery> consulta);
  ~TPipelineConsulta() override;
  db::TQuery& Consulta() { return *q_; }
  void Calculado(const std::string& campo, std::function<std::string()> valor);
  void Detalhe(const std::string& nome, std::function<std::unique_ptr<report::Pipeline>()> abrir);
  void First() override;
  void Next() override;
  bool Eof() const override;
  bool HasField(const std::string& name) const override;
  std::string FieldValue(const std::string& name) const override;
  std::string FieldBytes(const std::string& name) const override;
  std::unique_ptr<report::Pipeline> OpenDetail(const std::string& name) override;

 private:
  std::unique_ptr<db::TQuery> q_;
  report::DataSetPipeline p_;
  std::map<std::string, std::function<std::string()>> calculados_;
  std::map<std::string, std::function<std::unique_ptr<report::Pipeline>()>> detalhes_;
};

}  // namespace U_eDoc_Nativo
