/*
 * Feeds made-up query rows to a host certificate form, runs a printing routine on it and reads
 * back the cells it printed. The constructor seeds the database and fills the small queries. A
 * test then sets the report rows with Relatorio, and the orders with Pedidos if the default does
 * not suit, before Roda opens a job and prints. The readers look at the form that impresso points
 * to, which a derived fixture may change to a form of its own. ConfereCasos chains these steps
 * over a table of cases, and the free functions build the expected texts and row lists.
 */
#include "tests/certificates/CertificadoFixture.h"

#include <numeric>

#include "erpdb/SeedCertificados.h"
#include "erpdb/SeedNotas.h"
#include "frame/U_Utilitarios.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"

namespace {
// The order matters: Relatorio fills its rows by position, so a column added or moved here needs
// the same change in the row literal there.
const std::vector<std::string> kColunas = {"SEQUENCIAL_PEDIDO",
                                           "SEQUENCIAL_PRODUTO",
                                           "CODIGO_EMPRESA",
                                           "DESCRICAO",
                                           "PESO",
                                           "QUANTIDADE",
                                           "NATUREZA_VOLUME",
                                           "NOTAS",
                                           "CONSIGNATARIO",
                                           "DESTINO",
                                           "REMETENTE",
                                           "EMBARCADOR",
                                           "PONTO_EMBARQUE",
                                           "MARCA",
                                           "ESTABELECIMENTO_ORIGEM",
                                           "SIF",
                                           "SIF_EMPRESA",
                                           "NOME_FANTASIA",
                                           "MEIO_TRANSPORTE",
                                           "PLACAS",
                                           "PLACA_VEICULO",
                                           "NUMERO_LACRE",
                                           "CIDADE",
                                           "DATA_EMISSAO",
                                           "OBSERVACAO_CERTIFICADO",
                                           "PRODUCAO_VALIDADE_PRODUTO"};
}

// Q_Pedidos lists orders 7001 and 7002, but only 7001 starts out selected; a test of several
// orders calls Pedidos itself.
CertificadoFixture::CertificadoFixture() {
  erpdb::SeedNotas(fx.Db());
  erpdb::SeedCertificados(fx.Db());
  form.SetQueryRows("Q_Empresa", {"CODIGO_EMPRESA", "CIDADE", "NOME_EMPRESA"},
                    {{rtl::Variant(1), rtl::Variant("Campo Grande - MS"), rtl::Variant("Frigo Demo")}});
  form.SetQueryRows("Q_Verifica_Imprime_Dados", {"IMPRIME_DADOS_CERTIFICADO"}, {{rtl::Variant(1)}});
  form.SetQueryRows("Q_SIF", {"SIF"}, {{rtl::Variant("1234")}, {rtl::Variant("5678")}});
  form.SetQueryRows("Q_Pedidos", {"SEQUENCIAL_PEDIDO", "OBSERVACAO_CERTIFICADO"},
                    {{rtl::Variant(7001), rtl::Variant("")}, {rtl::Variant(7002), rtl::Variant("")}});
  Pedidos({7001});
}

// Replaces the whole report with rows numbered from 1, so totals can be worked out by hand: weight
// is 10 * n and quantity n, and eleven items give 660 and 66. With zero items the query is left
// with no rows.
void CertificadoFixture::Relatorio(
    int itens, int pedido, const std::string& observacao,
    const std::function<void(int, std::function<void(const char*, rtl::Variant)>)>& ajusta) {
  std::vector<std::vector<rtl::Variant>> rows;
  for (int n = 1; n <= itens; ++n) {
    std::vector<rtl::Variant> r = {rtl::Variant(pedido),
                                   rtl::Variant(pedido == 7001 ? 601 : 603),
                                   rtl::Variant(1),
                                   rtl::Variant("ITEM " + std::to_string(n)),
                                   rtl::Variant(10.0 * n),
                                   rtl::Variant(1.0 * n),
                                   rtl::Variant("CX"),
                                   rtl::Variant("NF " + std::to_string(n)),
                                   rtl::Variant("CONSIGNATARIO A"),
                                   rtl::Variant("DESTINO A"),
                                   rtl::Variant("REMETENTE R"),
                                   rtl::Variant("EMBARCADOR E"),
                                   rtl::Variant("PONTO P"),
                                   rtl::Variant("MARCA M"),
                                   rtl::Variant(""),
                                   rtl::Variant("1234"),
                                   rtl::Variant("1234"),
                                   rtl::Variant("FANTASIA F"),
                                   rtl::Variant("RODOVIARIO"),
                                   rtl::Variant("ABC1D23/XYZ9K87"),
                                   rtl::Variant("ABC1D23"),
                                   rtl::Variant("LACRE 9"),
                                   rtl::Variant("CIDADE C"),
                                   rtl::Variant::FromDate(rtl::EncodeDate(2024, 3, 5)),
                                   rtl::Variant(observacao),
                                   rtl::Variant("")};
    // The setter handed to ajusta writes into the row being built, so it may be used only during
    // that call; afterwards the row is moved away. It finds the column by its exact name, and a
    // name not in kColunas changes nothing.
    if (ajusta)
      ajusta(n, [&](const char* coluna, rtl::Variant v) {
        for (size_t c = 0; c < kColunas.size(); ++c)
          if (kColunas[c] == coluna) r[c] = std::move(v);
      });
    rows.push_back(std::move(r));
  }
  form.SetQueryRows("Q_RelatorioFrig", kColunas, rows);
}

// Keeps the selection in two places that must agree: the rows under CHAVE 0 and the count on the
// form. The old rows go first, so {7001, 7002} leaves exactly two rows and a count of 2, whatever
// was selected before.
void CertificadoFixture::Pedidos(const std::vector<int>& pedidos) {
  fx.Exec({"DELETE FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0"});
  for (int p : pedidos)
    fx.Exec({"INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, " + std::to_string(p) + ")"});
  form.SetPlain("QuantidadePedidos", rtl::Variant(static_cast<double>(pedidos.size())));
}

// The job is opened before the routine gets the form, so rows and memo texts must be set by then.
void CertificadoFixture::Roda(Rotina rotina) {
  form.OpenJob();
  certificados::TF_CertificadoInspecao f(form.Handle());
  rotina(f);
}

// When a position was printed more than once, the last text wins. "<nada>" tells a position never
// printed from one printed with an empty text.
std::string CertificadoFixture::Em(int pagina, int linha, int coluna) const {
  std::string t = "<nada>";
  for (const auto& c : impresso->Cells())
    if (c.page == pagina && c.row == linha && c.column == coluna) t = c.text;
  return t;
}

// Gives 0 for a position with no cell; as in Em, the last cell printed there counts.
unsigned CertificadoFixture::FonteEm(int pagina, int linha, int coluna) const {
  unsigned f = 0;
  for (const auto& c : impresso->Cells())
    if (c.page == pagina && c.row == linha && c.column == coluna) f = c.fonts;
  return f;
}

// Rows come in printing order, repeats included. The text must start with prefixo, so an empty
// prefix takes every cell of that column.
std::vector<int> CertificadoFixture::Linhas(int pagina, int coluna, const std::string& prefixo) const {
  std::vector<int> linhas;
  for (const auto& c : impresso->Cells())
    if (c.page == pagina && c.column == coluna && c.text.rfind(prefixo, 0) == 0) linhas.push_back(c.row);
  return linhas;
}

// The highest page number that holds a cell: 0 when nothing was printed, and a blank page at the
// end is not counted.
int CertificadoFixture::Paginas() const {
  int p = 0;
  for (const auto& c : impresso->Cells()) p = std::max(p, c.page);
  return p;
}

// The memo is set anew for each case, since the form is shared and would otherwise keep the
// previous text. The checks do not stop at a failure, so the trace names the case it came from.
void CertificadoFixture::ConfereCasos(Rotina rotina, const std::vector<CasoPaginas>& casos) {
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.itens) + " itens, observação de " + std::to_string(c.memo.size()));
    Relatorio(c.itens);
    form.SetText("Memo1", c.memo);
    Roda(rotina);
    EXPECT_EQ(Paginas(), c.paginas);
    ConfereCelulas(*this, c.celulas);
  }
}

void ConfereCelulas(const CertificadoFixture& f, const std::vector<Celula>& celulas) {
  for (const auto& c : celulas)
    EXPECT_EQ(f.Em(c.pagina, c.linha, c.coluna), c.texto)
        << "página " << c.pagina << ", linha " << c.linha << ", coluna " << c.coluna;
}

// Right-aligned to largura because the cells are compared as whole text, padding included.
std::string Peso(double v, int largura) { return U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.000", v), largura); }
std::string Qtd(double v, int largura) { return U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.00", v), largura); }

// Both ends are included: De(12, 15) gives 12, 13, 14, 15. b may be no lower than a - 1, which
// gives an empty list.
std::vector<int> De(int a, int b) {
  std::vector<int> v(static_cast<size_t>(b - a + 1));
  std::iota(v.begin(), v.end(), a);
  return v;
}
