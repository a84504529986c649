/*
 * Looks up a built-in report definition by its exact name and feeds reports from a query's rows.
 * The pipeline answers fields and details first from callbacks registered under upper-cased names,
 * then falls back to the DataSetPipeline over the same query, which also does the row movement.
 */
#include "edoc/native/RelatoriosGerenciador.h"

#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace U_eDoc_Nativo {

report::ReportDefinition DefinicaoRelatorio(const std::string& nome) {
  for (const auto& [n, json] : DefinicoesRelatorios())
    if (n == nome) return report::ReportDefinition::Parse(json);
  throw rtl::Exception("O relatório " + nome + " não faz parte do módulo.");
}

// q_ is declared before p_ and so is built first; p_ is made from *q_, so swapping the two members
// would dereference an unset pointer. The query passed in must not be null.
TPipelineConsulta::TPipelineConsulta(std::unique_ptr<db::TQuery> consulta) : q_(std::move(consulta)), p_(*q_) {}
TPipelineConsulta::~TPipelineConsulta() = default;

void TPipelineConsulta::Calculado(const std::string& campo, std::function<std::string()> valor) {
  calculados_[rtl::UpperCase(campo)] = std::move(valor);
}
void TPipelineConsulta::Detalhe(const std::string& nome, std::function<std::unique_ptr<report::Pipeline>()> abrir) {
  detalhes_[rtl::UpperCase(nome)] = std::move(abrir);
}
void TPipelineConsulta::First() { p_.First(); }
void TPipelineConsulta::Next() { p_.Next(); }
bool TPipelineConsulta::Eof() const { return p_.Eof(); }
bool TPipelineConsulta::HasField(const std::string& name) const {
  return calculados_.count(rtl::UpperCase(name)) > 0 || p_.HasField(name);
}
std::string TPipelineConsulta::FieldValue(const std::string& name) const {
  if (auto it = calculados_.find(rtl::UpperCase(name)); it != calculados_.end()) return it->second();
  return p_.FieldValue(name);
}
std::string TPipelineConsulta::FieldBytes(const std::string& name) const {
  // A computed field has only its text, which stands in for the stored bytes.
  if (calculados_.count(rtl::UpperCase(name))) return FieldValue(name);
  return p_.FieldBytes(name);
}
std::unique_ptr<report::Pipeline> TPipelineConsulta::OpenDetail(const std::string& name) {
  if (auto it = detalhes_.find(rtl::UpperCase(name)); it != detalhes_.end()) return it->second();
  return p_.OpenDetail(name);
}

}  // namespace U_eDoc_Nativo
