// The CNAB 240 and 400 return readers on any file: titles or an error that names the fault,
// nothing else.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "slips/bkArquivoCobranca.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("korda-fuzz-cnab-" + std::to_string(::getpid()) + ".ret")).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  bkCobranca::TbkCobranca cob;
  cob.NomeArquivo = path;
  try {
    if (cob.LerRetorno()) cob.GerarRelatorio();
  } catch (const rtl::Exception&) {
  }
  return 0;
}
