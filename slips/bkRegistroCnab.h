#pragma once
// Fixed-width record writing and reading for the CNAB files.
#include <string>
#include <string_view>

#include "platform/rtl/Types.h"

namespace bkCobranca {

class TbkTitulo;

// Builds one record field by field; every field is normalised by FormataCampoBoleto.
class TbkRegistroCnab {
 public:
  explicit TbkRegistroCnab(std::size_t largura) : largura_(largura) { s_.reserve(largura); }
  // Literal text, as given.
  TbkRegistroCnab& Lit(std::string_view v) {
    s_.append(v);
    return *this;
  }
  // Alphanumeric X(n): left-aligned, blank fill.
  TbkRegistroCnab& X(std::string_view v, int n);
  // Numeric 9(n): right-aligned, "0" fill.
  TbkRegistroCnab& N(std::string_view v, int n);
  // Numeric 9(n) of a branch or account number: raises when a significant digit would be cut.
  TbkRegistroCnab& NS(std::string_view v, int n, const char* campo, const TbkTitulo& t);
  // Numeric 9(n) of an integer.
  TbkRegistroCnab& N(long long v, int n) { return N(std::to_string(v), n); }
  // Amount V(n): cents with leading zeros; raises when the amount does not fit.
  TbkRegistroCnab& V(rtl::Currency v, int n, const TbkTitulo* titulo = nullptr);
  // n blanks.
  TbkRegistroCnab& Brancos(int n) {
    s_.append(static_cast<std::size_t>(n), ' ');
    return *this;
  }
  // n zeros.
  TbkRegistroCnab& Zeros(int n) {
    s_.append(static_cast<std::size_t>(n), '0');
    return *this;
  }
  // Date as DDMMAA.
  TbkRegistroCnab& DDMMAA(rtl::TDateTime d);
  // Date as DDMMAAAA.
  TbkRegistroCnab& DDMMAAAA(rtl::TDateTime d);
  // Time of day as HHMMSS.
  TbkRegistroCnab& HHMMSS(rtl::TDateTime d);
  // Current length of the record.
  std::size_t Tamanho() const { return s_.size(); }
  // The finished record; raises when its length is not the layout's.
  std::string Texto() const;

 private:
  std::size_t largura_;
  std::string s_;
};

// A branch or account number right-aligned to n digits; raises when a significant digit would be cut.
std::string CampoNumericoEstrito(std::string_view v, int n, const char* campo, const TbkTitulo& t);

// Reads fields of one return record by position (from 1); a line trimmed short reads as blanks.
class TbkLeitorCnab {
 public:
  explicit TbkLeitorCnab(std::string_view linha) : linha_(linha) {}
  // The raw text at position p, width n (blanks past the end of a trimmed line).
  std::string Texto(std::size_t p, std::size_t n) const;
  // The bytes at position p, width n, that the line holds (fewer, or none, past the end of a trimmed line).
  std::string_view Trecho(std::size_t p, std::size_t n) const {
    return p >= 1 && p <= linha_.size() ? linha_.substr(p - 1, n) : std::string_view();
  }
  // Stores the raw text at position p, width n into `destino`, reusing its room.
  void Atribui(std::string& destino, std::size_t p, std::size_t n) const;
  // The text converted from the file's single-byte code page to UTF-8, trimmed.
  std::string TextoLimpo(std::size_t p, std::size_t n) const;
  // The field as an integer; raises the conversion error for a non-number.
  long long Inteiro(std::size_t p, std::size_t n) const;
  // The field as an amount in cents divided by 100.
  rtl::Currency Valor(std::size_t p, std::size_t n) const;
  // DDMMAA (two-digit year above 69 is 19YY); all blanks or zeros give 0 (no date).
  rtl::TDateTime DataDDMMAA(std::size_t p) const;
  // DDMMAAAA; all blanks or zeros give 0 (no date).
  rtl::TDateTime DataDDMMAAAA(std::size_t p) const;
  // The character at position p (blank past the end).
  char Car(std::size_t p) const { return p >= 1 && p <= linha_.size() ? linha_[p - 1] : ' '; }

 private:
  std::string_view linha_;
};

}  // namespace bkCobranca
