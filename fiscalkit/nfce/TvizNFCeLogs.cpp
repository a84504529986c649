// The NFC-e component's log folder listing and the refresh of its two server lists.
#include <fnmatch.h>

#include <filesystem>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "fiscalkit/nfe/TvizNFeServidores.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

namespace vizNFCe {

namespace fs = std::filesystem;

void TvizNFCe::ListarLogs(rtl::TStringList* aList, TLogFilter aFilter, const std::string& aCustomFilter) {
  const std::string log = DiretorioLogErro();
  if (!aList) throw EvizNFCeCheckParamsException("Parâmetro aList não foi instanciado (nil).", log);
  const std::string pasta = DiretorioLog();
  std::error_code ec;
  if (rtl::Trim(pasta).empty() || (fs::create_directories(pasta, ec), !fs::is_directory(pasta, ec)))
    throw EvizNFCeDirNotFoundException::CreateFmt("Diretório de log não pode ser criado ou está vazio: %s", {pasta},
                                                  log);
  static const char* const kMascaras[] = {
      "*.xml",          "*-nfce.xml",           "*-env-lot.xml",        "*-rec.xml",
      "*-ped-rec.xml",  "*-pro-rec.xml",        "*-den.xml",            "*-caneve-env.xml",
      "*-caneve-ret.xml", "*-caneve-sub-env.xml", "*-caneve-sub-ret.xml", "*-ped-inu.xml",
      "*-inu.xml",      "*-ped-sit.xml",        "*-sit.xml",            "*-ped-sta.xml",
      "*-sta.xml",      "",                     "*-env-sinc-lot.xml",   "*-env-sinc-ret.xml"};
  std::string mascara = aFilter == lfCustom ? aCustomFilter : kMascaras[aFilter];
  if (aFilter != lfCustom && !rtl::Trim(aCustomFilter).empty()) mascara = "*" + aCustomFilter + mascara;
  aList->Clear();
  for (const auto& e : fs::directory_iterator(pasta, ec)) {
    const std::string nome = e.path().filename().string();
    if (fnmatch(mascara.c_str(), nome.c_str(), 0) == 0) aList->Add(pasta + nome);
  }
}

void TvizNFCe::UpdateIniServidores() {
  if (!AtualizarArquivoServidores) return;
  const std::string log = DiretorioLogErro();
  // A list replaces the old one only when it names the portal and the NFC-e services of the
  // configured state.
  const std::string uf = FUF;
  try {
    vizNFe::AtualizarListasServidores(
        {UrlServidores, "nfce", ArquivoServidoresProd(), ArquivoServidoresHom(), ArquivoCAConfiavel, TimeOut,
         [uf](const std::string& t, bool p) {
           return vizNFe::ValidarListaServidores(t, vizNFe::EnderecoPortal(p), {uf.c_str()},
                                                 {"NfeStatusServico4", "NfeRecepcao4", "NfeConsulta4"});
         }},
        [&](const std::string& m) { EvizNFCeException registro(m, log); });
  } catch (const std::exception& e) {
    EvizNFCeException registro(std::string("Listas de servidores não atualizadas: ") + e.what(), log);
  }
}

}  // namespace vizNFCe
