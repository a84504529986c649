#include "printing/U_BoletosGerados.h"

#include <filesystem>

#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace printing {

bool ImprimeBoletosGerados(const std::vector<std::string>& arquivos,
                           const std::function<bool(const std::string&)>& imprimir) {
  if (arquivos.empty()) return false;
  std::vector<std::string> pdfs;
  const std::filesystem::path pasta = std::filesystem::temp_directory_path();
  for (std::size_t i = 0; i < arquivos.size(); ++i) {
    db::TQuery q("Data_Base");
    q.SQL.Add("SELECT BOLETO_IMPRESSO FROM KORDA_FIN.TITULO_RECEBER_BOLETO WHERE NOME_ARQUIVO = :NOME");
    q.SQL.Add(" ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC");
    q.ParamByName("NOME").SetAsString(arquivos[i]);
    q.Open();
    if (q.IsEmpty() || q.Fields(0)->IsNull())
      throw rtl::Exception("O boleto " + arquivos[i] + " não está gravado nos títulos a receber.");
    // The stored name is only looked up: the file written is named by its place in the list.
    const std::string caminho = (pasta / ("BoletoGerado" + std::to_string(i + 1) + ".pdf")).string();
    rtl::SaveFileBytes(caminho, q.Fields(0)->AsString());
    pdfs.push_back(caminho);
  }
  const std::string unido =
      pdfs.size() == 1 ? pdfs[0]
                       : U_KORDA::UneArquivosPDF(pdfs, "Boletos" + rtl::FormatDateTime("ddmmyyyyhhnnss", rtl::Now()) + ".pdf");
  return imprimir ? imprimir(unido) : U_KORDA::ImprimeArquivo(unido);
}

}  // namespace printing
