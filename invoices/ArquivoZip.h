#pragma once
// TArquivoZip: a ZIP archive written file by file (deflate, entries named by the bare file name).
#include <string>

struct zip;

namespace ArquivoZip {

class TArquivoZip {
 public:
  // Creates (replacing) the archive; raises when it cannot be created.
  explicit TArquivoZip(const std::string& caminho);
  // An archive not closed is discarded: no partial file is left.
  ~TArquivoZip();
  TArquivoZip(const TArquivoZip&) = delete;
  TArquivoZip& operator=(const TArquivoZip&) = delete;
  // Adds a file under its bare name; the file is read when the archive is closed. A name already in
  // the archive raises (the clash is named) and the archive keeps its earlier entry.
  void Adiciona(const std::string& arquivo);
  // Writes the archive; raises when it cannot be written.
  void Fecha();
  // Entries added so far.
  int Entradas() const { return entradas_; }

 private:
  std::string caminho_;
  zip* zip_ = nullptr;
  int entradas_ = 0;
};

}  // namespace ArquivoZip
