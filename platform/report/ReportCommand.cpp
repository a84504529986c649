/*
 * Loads a layout and its data from disk, joins them through a pipeline and writes the PDF, turning
 * the exceptions caught here into a message on the caller's stream and a return of 1.
 */
#include "platform/report/ReportCommand.h"

#include "platform/report/Report.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportError.h"

namespace report {

int RunReportCommand(const std::string& definitionPath, const std::string& dataPath, const std::string& outPdf,
                     std::ostream& err) {
  try {
    ReportDefinition def = ReportDefinition::LoadFile(definitionPath);
    ReportData data = ReportData::LoadFile(dataPath);
    std::unique_ptr<Pipeline> pipeline;
    if (!def.pipeline.empty()) {
      pipeline = data.Open(def.pipeline);
      if (!pipeline) throw EReportError("Tabela \"" + def.pipeline + "\" não encontrada nos dados do relatório.");
    } else if (!data.TableNames().empty()) {
      pipeline = data.Open(data.TableNames().front());
    }
    // Declared after the pipeline, so it is destroyed first and the pointer it holds without
    // owning stays valid as long as it lives.
    Report report(std::move(def));
    report.SetPipeline(pipeline.get());
    report.RenderPdf(outPdf);
    return 0;
  } catch (const rtl::Exception& e) {
    err << e.what() << "\n";
  } catch (const std::exception& e) {
    err << "Erro ao gerar o relatório: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace report
