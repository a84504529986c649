#pragma once
// The closing list of the demo: the files it wrote under its output folder, grouped by kind.
#include <filesystem>
#include <string>
#include <vector>

namespace host {

// The lines of the list: for each kind (NF-e and other documents, prints, slips, bank files, ...)
// a caption with its count, then its files relative to `out`. Only the files changed at or after
// `desde` count (the run's own); the ERP database of the demo is not listed.
std::vector<std::string> ArquivosDaSaida(const std::filesystem::path& out, std::filesystem::file_time_type desde);

}  // namespace host
