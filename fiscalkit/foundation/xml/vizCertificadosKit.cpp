#include "fiscalkit/foundation/vizCertificadosKit.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/StrUtils.h"

namespace vizCertificadosKit {

namespace fs = std::filesystem;

namespace {
// Runs the store operation; its failure is raised again by aFalha with the server's message (one of
// the kit's own exceptions passes unchanged).
template <class F>
auto NaLoja(const TFalha& aFalha, F&& aOperacao) -> decltype(aOperacao()) {
  try {
    return aOperacao();
  } catch (const vizFiscalException&) {
    throw;
  } catch (const std::exception& e) {
    aFalha(e.what());
    throw;  // aFalha raises; kept for a handler that would not
  }
}
// The server already at hand, as a getter.
TObterGov Pronto(vizGov::TvizGovX& aGov) {
  return [&aGov]() -> vizGov::TvizGovX& { return aGov; };
}
}  // namespace

void Listar(const TObterGov& aGov, rtl::TStringList* aLista, const TFalha& aListaNula, const TFalha& aFalha) {
  if (!aLista) {
    aListaNula("A lista do certificado não foi instanciada. ");
    return;
  }
  const auto nomes = NaLoja(aFalha, [&] { return aGov().ListCertificates(); });
  aLista->Clear();
  for (const std::string& c : nomes) aLista->Add(c);
}
void Listar(vizGov::TvizGovX& aGov, rtl::TStringList* aLista, const TFalha& aListaNula, const TFalha& aFalha) {
  Listar(Pronto(aGov), aLista, aListaNula, aFalha);
}

bool Remover(const TObterGov& aGov, const std::string& aNome, const TFalha& aFalha) {
  NaLoja(aFalha, [&] { aGov().RemoveCertificate(aNome); });
  return true;
}
bool Remover(vizGov::TvizGovX& aGov, const std::string& aNome, const TFalha& aFalha) {
  return Remover(Pronto(aGov), aNome, aFalha);
}

rtl::TDateTime Vencimento(const TObterGov& aGov, const TFalha& aFalha) {
  return NaLoja(aFalha, [&] { return aGov().CertificateExpiration(); });
}
rtl::TDateTime Vencimento(vizGov::TvizGovX& aGov, const TFalha& aFalha) { return Vencimento(Pronto(aGov), aFalha); }

rtl::TDateTime ValidadeInicial(const TObterGov& aGov, const TFalha& aFalha) {
  return NaLoja(aFalha, [&] { return aGov().CertificateValidFrom(); });
}

std::string NomeViaCaminho(const TObterGov& aGov, const std::string& aCaminho, const std::string& aSenha,
                           const TFalha& aFalha) {
  return NaLoja(aFalha, [&] { return aGov().CertificateNameByPath(vizPaths::MapPath(aCaminho), aSenha); });
}
std::string NomeViaCaminho(vizGov::TvizGovX& aGov, const std::string& aCaminho, const std::string& aSenha,
                           const TFalha& aFalha) {
  return NomeViaCaminho(Pronto(aGov), aCaminho, aSenha, aFalha);
}

void ListarLogs(rtl::TStringList* aLista, const std::string& aPasta, std::span<const char* const> aMascaras,
                int aFiltro, int aFiltroProprio, const std::string& aTexto, const TFalha& aListaNula,
                const TFalha& aPastaInvalida) {
  if (!aLista) {
    aListaNula("Parâmetro aList não foi instanciado (nil).");
    return;
  }
  if (rtl::Trim(aPasta).empty() || !vizPaths::ForceDirectories(aPasta)) {
    aPastaInvalida(aPasta);
    return;
  }
  std::string mascara = aTexto;
  if (aFiltro != aFiltroProprio) {
    const bool naTabela = aFiltro >= 0 && static_cast<std::size_t>(aFiltro) < aMascaras.size();
    mascara = aMascaras[naTabela ? static_cast<std::size_t>(aFiltro) : 0];
    if (!rtl::Trim(aTexto).empty()) mascara = "*" + aTexto + mascara;
  }
  aLista->Clear();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(aPasta, ec)) {
    const std::string nome = e.path().filename().string();
    if (fnmatch(mascara.c_str(), nome.c_str(), 0) == 0) aLista->Add(aPasta + nome);
  }
}

std::string LerLog(const std::string& aDiretorioLog, const std::string& aArquivo, const TFalha& aFalha) {
  std::error_code ec;
  const fs::path pasta = fs::weakly_canonical(fs::absolute(vizPaths::MapPath(aDiretorioLog)), ec);
  fs::path arquivo(vizPaths::MapPath(aArquivo));
  if (!arquivo.has_parent_path()) arquivo = pasta / arquivo;
  arquivo = fs::weakly_canonical(fs::absolute(arquivo), ec);
  const auto [fim, _] = std::mismatch(pasta.begin(), pasta.end(), arquivo.begin(), arquivo.end());
  if (aArquivo.empty() || ec || fim != pasta.end() || !fs::is_regular_file(arquivo, ec))
    aFalha("Arquivo de log não encontrado na pasta de log: " + aArquivo);
  return vizPaths::LoadFromFile(arquivo.string());
}

}  // namespace vizCertificadosKit
