#pragma once
// Reading a CNAB 400 return file record by record (banks 341, 653 and 104), without building a
// title per record: the file is read in blocks of fixed size and each detail record is shown in
// place, its fields decoded when asked. Memory stays that of one block and one record, plus the
// titles the caller chooses to make (Titulo()). The titles made are the ones TbkCobranca::LerRetorno
// gives for the same records.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"
#include "slips/bkCobranca.h"

namespace bkCobranca {

struct TbkLayoutRetorno400;
class TbkTextosRetorno400;

// The lines of a return file read block by block, split as DivideLinhas splits them (CR LF, LF or CR),
// the blank lines after the last record left out as LerRetorno leaves them out: only the header, the
// line being read and the next non-blank one are held.
class TbkLinhasRetorno {
 public:
  // Opens the file and reads ahead to its third line. Raises "O arquivo %s não foi localizado" for a
  // missing file and the platform's input error for one that cannot be read.
  explicit TbkLinhasRetorno(const std::string& arquivo);
  ~TbkLinhasRetorno();
  TbkLinhasRetorno(const TbkLinhasRetorno&) = delete;
  TbkLinhasRetorno& operator=(const TbkLinhasRetorno&) = delete;

  // The file's first line (empty for an empty file).
  const std::string& Cabecalho() const { return cabecalho_; }
  // Whether the file holds at least three lines once the blank lines at its end are left out.
  bool TemTresLinhas() const { return tresLinhas_; }
  // The next non-blank line between the header and the last line (the trailer, which is not shown);
  // false once only the trailer is left. The view lasts until the next call.
  bool Proxima(std::string_view& linha);
  // Size of the file in bytes.
  std::uintmax_t Tamanho() const { return tamanho_; }

 private:
  bool LeLinha(std::string& destino);
  bool LeNaoVazia(std::string& destino, bool* saltouBranca = nullptr);
  std::string arquivo_;
  std::FILE* f_ = nullptr;
  std::uintmax_t tamanho_ = 0;
  std::unique_ptr<char[]> bloco_;
  std::size_t ini_ = 0, fim_ = 0;
  bool fimArquivo_ = false;
  bool pularLF_ = false;
  std::string cabecalho_, atual_, seguinte_, terceira_;
  bool temSeguinte_ = false, temTerceira_ = false, tresLinhas_ = false;
};

// One detail record of the return, valid until the reader moves on.
class TbkRegistroRetorno400 {
 public:
  // The record as it stands in the file.
  std::string_view Linha() const { return linha_; }
  // The bank's our-number (8 digits at 341/653, 10 at 104), as written.
  std::string_view NossoNumero() const;
  // The bank's occurrence code (2 digits at 341/653, 3 at 104), as written.
  std::string_view OcorrenciaOriginal() const;
  // The occurrence in the module's terms.
  TTipoOcorrencia TipoOcorrencia() const;
  // The beneficiary's document number and the payer's name (trimmed, in UTF-8).
  std::string SeuNumero() const;
  std::string NomeSacado() const;
  // Amounts of the record.
  rtl::Currency ValorDocumento() const;
  rtl::Currency ValorAbatimento() const;
  rtl::Currency ValorDesconto() const;
  rtl::Currency ValorMoraJuros() const;
  // Date the amount was credited (0 when none).
  rtl::TDateTime DataCredito() const;
  // A new title holding everything LerRetorno reads from this record.
  std::unique_ptr<TbkTitulo> Titulo() const;

 private:
  friend class TbkLeitorRetorno400;
  std::string_view linha_;
  const TbkLayoutRetorno400* layout_ = nullptr;
  const std::string* nomeCedente_ = nullptr;
  const std::string* banco_ = nullptr;
  TbkTextosRetorno400* textos_ = nullptr;
};

class TbkLeitorRetorno400 {
 public:
  // Opens the file and reads its header. Raises as LerRetorno does for a missing file, a file that
  // is not a CNAB 400 collection return or a bank without rules, and "Leitura de retorno CNAB400 em
  // fluxo não disponível para o banco %s" for a bank whose records it does not know.
  explicit TbkLeitorRetorno400(const std::string& arquivo);
  ~TbkLeitorRetorno400();
  TbkLeitorRetorno400(const TbkLeitorRetorno400&) = delete;
  TbkLeitorRetorno400& operator=(const TbkLeitorRetorno400&) = delete;

  // Header values.
  const std::string& CodigoBanco() const { return banco_; }
  const std::string& NomeCedente() const { return nomeCedente_; }
  rtl::TDateTime DataArquivo() const { return dataArquivo_; }
  int NumeroArquivo() const { return numeroArquivo_; }

  // Moves to the next detail record ('1' records between the header and the trailer); false at the end.
  bool Proximo();
  // The current record.
  const TbkRegistroRetorno400& Registro() const { return registro_; }

 private:
  TbkLinhasRetorno linhas_;
  std::unique_ptr<TbkTextosRetorno400> textos_;
  std::string banco_, nomeCedente_;
  rtl::TDateTime dataArquivo_ = 0;
  int numeroArquivo_ = 0;
  TbkRegistroRetorno400 registro_;
};

}  // namespace bkCobranca
