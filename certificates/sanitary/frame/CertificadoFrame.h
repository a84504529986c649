#pragma once
// What the sanitary-certificate routines share: the product check and its "no products" stop,
// the lot stamping, the document kind, the number formats and the observation sizes.
#include <string>
#include <vector>

#include "certificates/guides/TF_CertificadoInspecao.h"
#include "certificates/guides/U_GuiaTransito.h"

namespace certificados {

extern const report::TTipoFonte kComp17;
extern const report::TTipoFonte kNormal;

// "Não há produtos para imprimir!" as an error dialog, then a silent abort. With nobody to show it
// to, the abort carries the message to the host.
[[noreturn]] void SemProdutosParaImprimir();

// Runs the product check (its lines, and SEQUENCIAL_PEDIDO bound when given); stops with
// SemProdutosParaImprimir when it yields no row, else answers COMESTIVEL of the first row.
int VerificaProdutos(const std::vector<std::string>& linhas, const int* sequencialPedido = nullptr);

// The document kind stamped on the lots: "G" for item 0 of AdrockRadioGroup1, else "C".
std::string TipoDocumento(TF_CertificadoInspecao& form);

// How the lot-stamping block picks its orders.
struct CarimboLotes {
  std::string marcaCursor;  // tag after SELECT in the cursor line ("" for none)
  std::string marcaUpdate;  // tag after UPDATE ("" for none)
  bool porItem = false;     // one order and product (bound) instead of the IN-list of key 0
};
// Stamps the production lots of the order company's own SIF with the kind and number, in one
// anonymous block that runs all or nothing.
void CarimbaLotes(const CarimboLotes& c, const std::string& tipo, int numero, int sequencialPedido = 0,
                  int sequencialProduto = 0);

// ",0.000" and ",0.00" right-aligned to a width.
std::string Peso(double v, int largura);
std::string Quantidade(double v, int largura);
// Day "DD", month name and year ("YY" or "YYYY") of a date.
std::string Dia(rtl::TDateTime d);
std::string Mes(rtl::TDateTime d);
std::string Ano(rtl::TDateTime d, bool quatro);

// Where an edition cuts its observation into at most three lines of `largura` characters: line k
// prints when the text, trimmed of blanks and control characters at both ends, is longer than
// limites[k] characters. The thresholds are each edition's own (the third line asks for one
// character more than two full lines: a text of exactly 2 * largura + 1 characters prints two).
struct LimitesObservacao {
  std::size_t largura;
  std::size_t limites[3];
};
// Lines of 126 characters (Marquel, Marquel-norte, Zentor_Norvi, Nuvelo) and of 86 (Hexaro).
inline constexpr LimitesObservacao kObservacao126{126, {1, 126, 253}};
inline constexpr LimitesObservacao kObservacao86{86, {1, 86, 173}};

// The observation lines of a text as typed: line k is its characters k * largura + 1 to
// (k + 1) * largura, trimmed, its line breaks turned into blanks. Nothing past the third line prints.
std::vector<std::string> LinhasObservacao(const std::string& texto, const LimitesObservacao& limites);
}  // namespace certificados
