#pragma once
// A certificate run as the host makes it: the demo database (load 900: order 7001 of edible and
// order 7002 of inedible products), the host's form with report rows given by the test, and the
// cells the routine printed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "certificates/guides/TF_CertificadoInspecao.h"
#include "erpdb/Fixture.h"
#include "host/CertificateForm.h"

// A cell the run must print: page, row, column and text.
struct Celula {
  int pagina, linha, coluna;
  std::string texto;
};

class CertificadoFixture : public ::testing::Test {
 public:
  using Rotina = void (*)(certificados::TF_CertificadoInspecao&);
  CertificadoFixture();

  // The report query: `itens` rows of the order, item n with DESCRICAO "ITEM n", PESO 10n,
  // QUANTIDADE n, NOTAS "NF n", and the observation on every row; `ajusta` changes a row
  // (column by name) before it is stored.
  void Relatorio(int itens, int pedido = 7001, const std::string& observacao = "",
                 const std::function<void(int item, std::function<void(const char*, rtl::Variant)>)>& ajusta = {});
  // The chosen orders (KORDA.CLAUSULA_IN key 0) and the form's number of orders.
  void Pedidos(const std::vector<int>& pedidos);
  // Opens the job with the form's default set-up and runs the routine with the form.
  void Roda(Rotina rotina);

  // The text printed at a cell (the last one there), or "<nada>".
  std::string Em(int pagina, int linha, int coluna) const;
  // Font bits of that cell (0 when none).
  unsigned FonteEm(int pagina, int linha, int coluna) const;
  // Rows of a page that hold a text starting with the prefix at the column.
  std::vector<int> Linhas(int pagina, int coluna, const std::string& prefixo) const;
  int Paginas() const;

  // A run over `itens` report rows with the body memo, the pages it must print and cells it must hold.
  struct CasoPaginas {
    int itens;
    std::string memo;
    int paginas;
    std::vector<Celula> celulas;
  };
  void ConfereCasos(Rotina rotina, const std::vector<CasoPaginas>& casos);

  erpdb::Fixture fx{"Data_Base"};
  host::CertificateForm form{&fx.Db()};
  // The form whose printed cells Em, FonteEm, Linhas and Paginas read.
  const host::CertificateForm* impresso = &form;
};

// Checks every cell of the table against the run.
void ConfereCelulas(const CertificadoFixture& f, const std::vector<Celula>& celulas);

// The right-aligned weight and quantity texts the prints carry.
std::string Peso(double v, int largura = 15);
std::string Qtd(double v, int largura = 10);
// The rows a to b.
std::vector<int> De(int a, int b);
