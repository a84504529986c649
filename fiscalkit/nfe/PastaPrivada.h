#pragma once
// A folder only this process may read, removed with everything in it when the object goes: where
// the mails of the NF-e component keep the copies they attach.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace vizNFe {

class TPastaPrivada {
 public:
  TPastaPrivada() {
    std::string modelo = (std::filesystem::temp_directory_path() / "korda-mail-XXXXXX").string();
    if (!::mkdtemp(modelo.data())) throw rtl::EInOutError("Não foi possível criar a pasta temporária do e-mail.");
    fPasta = modelo;
  }
  ~TPastaPrivada() {
    std::error_code ec;
    std::filesystem::remove_all(fPasta, ec);
  }
  TPastaPrivada(const TPastaPrivada&) = delete;
  TPastaPrivada& operator=(const TPastaPrivada&) = delete;
  // A path inside the folder.
  std::string Caminho(const std::string& aNome) const { return (std::filesystem::path(fPasta) / aNome).string(); }
  // A copy of aArquivo inside the folder, under its own name.
  std::string Copiar(const std::string& aArquivo) {
    const std::string destino = (std::filesystem::path(fPasta) / std::filesystem::path(aArquivo).filename()).string();
    rtl::SaveFileBytes(destino, vizPaths::LoadFromFile(aArquivo));
    return destino;
  }

 private:
  std::string fPasta;
};

}  // namespace vizNFe
