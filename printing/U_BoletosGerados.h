#pragma once
// The slip screen's print of stored slip files: the files named (the names carregarBoleto gave)
// taken from the receivables' slip files and printed as one job.
#include <functional>
#include <string>
#include <vector>

namespace printing {

// Prints the stored slip files of those names (the newest file of each name), merged in list order;
// `imprimir` sends the merged PDF to the printer (U_KORDA::ImprimeArquivo when empty). True when
// every file was found and the job was sent; a name without a stored file is an error naming it.
bool ImprimeBoletosGerados(const std::vector<std::string>& arquivos,
                           const std::function<bool(const std::string&)>& imprimir = {});

}  // namespace printing
