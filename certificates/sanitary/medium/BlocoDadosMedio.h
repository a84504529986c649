#pragma once
// The data block of the editions on the Marquel form (Marquel, Marquel-norte, Tolvane and the
// stand-alone certificate): invoices, totals and temperature on row 24, the parties on rows 26 to
// 30, the copies on row 31 and the date on row 34, the same at every page break and at the end.
#include <optional>
#include <string>

#include "certificates/guides/TF_CertificadoInspecao.h"

namespace certificados {

struct BlocoDadosMedio {
  std::string notas, serie, temperatura, remetente, consignatario, embarcador, meioTransporte, destino, horaLacre,
      lacre, vias;
  std::optional<std::string> estabelecimento;  // row 28, column 36 (the stand-alone form only)
  double peso = 0, quantidade = 0;             // the page's totals
  int colunaQuantidade = 97;
  rtl::TDateTime data = 0;
};

// Series, temperature, seal time (long time format, also when zero) and copies ("00", also when
// zero) as the certificate form holds them.
BlocoDadosMedio BlocoDadosDoForm(TF_CertificadoInspecao& form);

// Prints the block; consignee and destination as given (the caller applies "DIVERSOS").
void ImprimeBlocoDadosMedio(TPrinterForm& p, const BlocoDadosMedio& b);

// The Marquel form's item area: rows 11 to 22, lines of 126 characters.
constexpr int kLinhaInicialMarquel = 11;
constexpr int kLinhasPaginaMarquel = 12;
constexpr std::size_t kLarguraMarquel = 126;

// Takes the next line of a text that is filled out with "X": its first 126 characters (padded with
// "X" to 126 when the text is shorter, 126 "X" when it is empty), trimmed, line breaks as blanks.
std::string LinhaPreenchida(std::string& texto);

// The sender whose goods ship in another firm's name ("TREMEZO"), and that firm: the legal name of
// company 3 (empty when there is none), shipped by "FRIGORIFICO MARQUEL LTDA".
extern const char* const kRemetenteTremezo;
extern const char* const kEmbarcadorTremezo;
std::string RazaoSocialEmpresa3();

}  // namespace certificados
