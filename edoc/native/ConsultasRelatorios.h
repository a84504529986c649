#pragma once
// What the report units of the manager share (PassosRelatorios.cpp): a query of the main
// connection, display formats, the company logo, and the SQL texts of the conference reports.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Query.h"
#include "platform/report/Report.h"

namespace U_eDoc_Nativo::relatorios {

std::unique_ptr<db::TQuery> Consulta(const char* sql);
void Formatos(db::TQuery& q, std::initializer_list<std::pair<const char*, const char*>> f);
// The company logo into the images of a report, once per report; a failure to load is ignored.
void Logotipo(report::Report& r, const char* imagem);

}  // namespace U_eDoc_Nativo::relatorios

namespace U_eDoc_Nativo {
// The SQL texts of the conference reports, duplicates, freight letters and fuelling orders.
std::vector<std::pair<std::string, std::string>> SqlConferencia();
}  // namespace U_eDoc_Nativo
