#include "fiscalkit/foundation/vizStoreComponente.h"

#include <filesystem>

namespace vizConfigStore {

std::string ResolverArquivoStore(const std::string& aNome, const TRegrasArquivoStore& aRegras) {
  const std::string host = vizPaths::HostDir();
  const std::string padrao = host + aRegras.padrao;
  if (aNome.empty()) return padrao;
  const std::string nome = vizPaths::MapPath(aNome);
  if (vizPaths::FileExists(nome)) return aRegras.absoluto ? std::filesystem::absolute(nome).string() : nome;
  const auto barra = nome.rfind('/');
  const std::string pasta = barra == std::string::npos ? "" : nome.substr(0, barra + 1);
  const std::string arquivo = barra == std::string::npos ? nome : nome.substr(barra + 1);
  if (vizPaths::vizDirectoryExists(nome)) return pasta + aRegras.padrao;
  if (aRegras.novoNaPasta && !pasta.empty() && vizPaths::vizDirectoryExists(pasta) && !arquivo.empty()) return nome;
  if (!arquivo.empty() && vizPaths::FileExists(host + arquivo)) return host + arquivo;
  if (aRegras.nomeNoHost && !arquivo.empty() && pasta.empty()) return host + arquivo;
  return padrao;
}

}  // namespace vizConfigStore
