#include "invoices/ArquivoZip.h"

#include <zip.h>

#include <filesystem>

#include "platform/rtl/SysUtils.h"

namespace ArquivoZip {

TArquivoZip::TArquivoZip(const std::string& caminho) : caminho_(caminho) {
  int erro = 0;
  zip_ = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  if (!zip_) {
    zip_error_t e;
    zip_error_init_with_code(&e, erro);
    std::string msg = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw rtl::Exception("Não foi possível criar o arquivo " + caminho + ": " + msg);
  }
}

TArquivoZip::~TArquivoZip() {
  if (zip_) zip_discard(zip_);
}

void TArquivoZip::Adiciona(const std::string& arquivo) {
  zip_source_t* fonte = zip_source_file(zip_, arquivo.c_str(), 0, 0);
  if (!fonte) throw rtl::Exception("Não foi possível ler o arquivo " + arquivo + ": " + zip_strerror(zip_));
  std::string nome = std::filesystem::path(arquivo).filename().string();
  // Two files of one name are a clash to report, never one entry silently replacing the other.
  zip_int64_t i = zip_file_add(zip_, nome.c_str(), fonte, ZIP_FL_ENC_UTF_8);
  if (i < 0) {
    zip_source_free(fonte);
    if (zip_error_code_zip(zip_get_error(zip_)) == ZIP_ER_EXISTS)
      throw rtl::Exception("O arquivo compactado já tem uma entrada chamada " + nome +
                           ": dois documentos têm o mesmo nome.");
    throw rtl::Exception("Não foi possível incluir " + nome + " no arquivo compactado: " + zip_strerror(zip_));
  }
  zip_set_file_compression(zip_, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0);
  ++entradas_;
}

void TArquivoZip::Fecha() {
  if (!zip_) return;
  if (zip_close(zip_) != 0) {
    std::string msg = zip_strerror(zip_);
    zip_discard(zip_);
    zip_ = nullptr;
    throw rtl::Exception("Não foi possível gravar o arquivo " + caminho_ + ": " + msg);
  }
  zip_ = nullptr;
}

}  // namespace ArquivoZip
