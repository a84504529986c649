/*
 * Names a report's job by its definition's title, else its name.
 */
#include "platform/report/PrintJobs.h"

namespace report {

std::string ReportJob::Title() const {
  auto& def = const_cast<Report&>(report_).Definition();
  return def.title.empty() ? def.name : def.title;
}

}  // namespace report
