#pragma once
// The configuration routines the NF-e and NFC-e components share: the file a name stands for, the
// store file opened, a store lent by the caller for one call, the load and save over the
// component's table, and the check of the settings before an operation. Each raises its family's
// exception classes, given as template arguments: EIni for the store file, EConfig for a failure
// inside the load or save (raised with the error-log folder as it stands after the failure), E for
// a setting that fails its check.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/foundation/vizConfigStore.h"
#include "fiscalkit/foundation/vizConfigTabela.h"
#include "fiscalkit/foundation/vizIniEmprestado.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/IniFile.h"

namespace vizConfigStore {

// How a family reads the name of its store file.
struct TRegrasArquivoStore {
  const char* padrao;        // the file of the host folder an empty name stands for ("nfeConfig.ini")
  bool absoluto = false;     // an existing file comes back as an absolute path
  bool novoNaPasta = false;  // a file not there yet, in a folder that is, is taken as named
  bool nomeNoHost = false;   // a bare name not there yet is that file of the host folder
};

// The store file of the name: empty is the host's default file; an existing file as it is; a folder
// gives the default file name in the folder above it; a name whose file stands in the host folder is
// that file; else (with the family's rules first) the host's default file.
std::string ResolverArquivoStore(const std::string& aNome, const TRegrasArquivoStore& aRegras);

// The store of an existing file; a missing one raises EIni "Arquivo … não foi encontrado".
template <class EIni>
std::unique_ptr<rtl::TMemIniFile> AbrirStore(const std::string& aArquivo, const std::string& aLog) {
  if (!vizPaths::FileExists(aArquivo)) throw EIni::CreateFmt("Arquivo %s não foi encontrado", {aArquivo}, aLog);
  return std::make_unique<rtl::TMemIniFile>(aArquivo);
}

// The action run on the caller's store (aOperacao: "LoadConfig" or "SaveConfig"); a null store
// raises EIni.
template <class EIni>
void ComStoreDoChamador(std::unique_ptr<rtl::TMemIniFile>& aProprio, rtl::TMemIniFile* aIni, const char* aOperacao,
                        const std::string& aLog, const std::function<void()>& aAcao) {
  if (!aIni) throw EIni(std::string("O parâmetro não pode ser nil para realizar o ") + aOperacao, aLog);
  vizSettings::ComIniEmprestado(aProprio, aIni, aAcao);
}

// The table loaded from (or saved to) the store; any failure becomes EConfig "Erro ao carregar
// configurações: " (or "Erro ao salvar configurações: ") with its cause.
template <class EConfig, class C>
void CarregarStore(C& c, rtl::TMemIniFile& aIni, const std::vector<TChave<C>>& aTabela,
                   const TRegrasConfig<C>& aRegras) {
  try {
    CarregarTabela(c, aIni, aTabela, aRegras);
  } catch (const std::exception& e) {
    throw EConfig(std::string("Erro ao carregar configurações: ") + e.what(), c.DiretorioLogErro());
  }
}
template <class EConfig, class C>
void GravarStore(C& c, rtl::TMemIniFile& aIni, const std::vector<TChave<C>>& aTabela, const TRegrasConfig<C>& aRegras) {
  try {
    GravarTabela(c, aIni, aTabela, aRegras);
  } catch (const std::exception& e) {
    throw EConfig(std::string("Erro ao salvar configurações: ") + e.what(), c.DiretorioLogErro());
  }
}

// The settings every web-service operation of a component checks first, and how the family checks
// its CNPJ.
struct TChecagemComponente {
  std::string uf, cnpj;
  bool aceitaCPF;            // 11 digits (a CPF) pass as well as 14
  const char* mensagemCNPJ;  // the family's text for a document of another length ("%s": the document)
  std::string pastaLog, servidoresHom, servidoresProd;
  bool producao;  // the production list must exist too
};

// The state and the document are filled, the document has its length, the log folder exists or is
// created, and the server list of homologation (and of production, in production) exists.
template <class E>
void ChecarComponente(const TChecagemComponente& c, const std::string& aLog) {
  if (c.uf.empty()) throw E("O campo UF está vazio.", aLog);
  if (c.cnpj.empty()) throw E("O campo CNPJ está vazio.", aLog);
  if (c.cnpj.size() != 14 && !(c.aceitaCPF && c.cnpj.size() == 11)) throw E::CreateFmt(c.mensagemCNPJ, {c.cnpj}, aLog);
  if (!vizPaths::vizDirectoryExists(c.pastaLog) && !CriarPasta(c.pastaLog))
    throw E::CreateFmt("O diretório para salvar os Logs, é inválido. %s", {c.pastaLog}, aLog);
  if (!vizPaths::FileExists(c.servidoresHom))
    throw E::CreateFmt("Caminho dos servidores de Homologação inválido. %s", {c.servidoresHom}, aLog);
  if (c.producao && !vizPaths::FileExists(c.servidoresProd))
    throw E::CreateFmt("Caminho dos servidores de Produção inválido. %s", {c.servidoresProd}, aLog);
}

}  // namespace vizConfigStore
