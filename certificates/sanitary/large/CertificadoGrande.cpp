/*
 * Prints a sanitary certificate for one of six editions that share a single algorithm and differ
 * by a row of settings and a few tests on the edition. The public functions pick that row through
 * Dados and run a temporary CertificadoGrande over the form's report query, which must already be
 * open. Executa walks the rows once, printing items and summing page totals, then fills up the
 * item area with x lines and observation text. BlocoDados closes a page before the printer moves
 * on. Row position, totals and the remaining observation are members, so the order of the steps
 * matters.
 */
#include "certificates/sanitary/large/CertificadoGrande.h"

#include <array>

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/frame/CertificadoFrame.h"
#include "frame/U_Utilitarios.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace certificados {
namespace {

struct Pos {
  int linha, coluna;
};

// One page layout: the item area, the item columns and the data block D1 to D20.
struct Leiaute {
  // Items and observation share the rows linhaInicial to linhaInicial + linhasPagina - 1: 16 and
  // 18 give rows 16 to 33.
  int linhaInicial, linhasPagina;
  std::array<int, 4> itens;   // I1 description, I2 weight, I3 quantity, I4 packing
  std::array<Pos, 20> dados;  // D1 .. D20
};

// The values index the table in Dados, so their order is that of its rows.
enum class Edicao { Ostrel, OstrelVenro, OstrelCalmira, OstrelDertu, Kelvora, Epsira };

struct EdicaoGrande {
  Edicao edicao;
  Leiaute comestivel, naoComestivel;
  // Added to each printed column by Imp: with 4, the description at column 8 lands on column 12.
  int coluna;
  const char* marcaCursor;
  const char* marcaUpdate;
  bool emissaoHoje;   // no issue date typed: today's date (else DATA_EMISSAO of the first row)
  bool placaVeiculo;  // D12 from PLACA_VEICULO (else PLACAS)
  bool anoQuatro;     // D20 "YYYY" (else "YY")
};

constexpr Leiaute kOstrelComestivel{
    16, 18, {8, 80, 103, 122}, {{{35, 30},  {35, 60},  {35, 80}, {35, 103}, {35, 122}, {37, 37},  {37, 106},
                                 {39, 37},  {39, 106}, {41, 49}, {41, 106}, {43, 36},  {43, 106}, {45, 49},
                                 {45, 106}, {47, 99},  {50, 64}, {50, 101}, {50, 115}, {50, 150}}}};
constexpr Leiaute kOstrelNaoComestivel{
    19, 14, {8, 78, 100, 119}, {{{34, 30},  {34, 60},  {34, 78}, {34, 100}, {34, 120}, {36, 37},  {36, 106},
                                 {38, 37},  {38, 106}, {40, 49}, {40, 106}, {42, 36},  {42, 106}, {45, 49},
                                 {45, 106}, {47, 95},  {49, 62}, {49, 101}, {49, 115}, {49, 150}}}};

// The edible and non-edible forms differ only in the column of D17, so one function builds both.
Leiaute Venro(int colunaCidade) {
  return {
      17, 12, {8, 85, 106, 130}, {{{29, 30},  {29, 60},  {29, 85},           {29, 106}, {29, 132}, {33, 37},  {33, 106},
                                   {35, 37},  {35, 106}, {37, 40},           {37, 106}, {39, 34},  {39, 106}, {41, 49},
                                   {41, 106}, {43, 85},  {47, colunaCidade}, {47, 101}, {47, 117}, {47, 150}}}};
}
// Only D5 and D17 vary between the two forms: columns 132 and 64 when edible, 130 and 62
// otherwise.
Leiaute Calmira(int colunaTemperatura, int colunaCidade) {
  return {20, 16, {8, 77, 100, 130}, {{{38, 30},  {38, 60},           {38, 77},  {38, 100}, {38, colunaTemperatura},
                                       {40, 37},  {40, 110},          {42, 37},  {42, 112}, {44, 40},
                                       {44, 112}, {46, 34},           {46, 112}, {48, 49},  {48, 112},
                                       {50, 90},  {53, colunaCidade}, {53, 101}, {53, 117}, {53, 150}}}};
}
// Starts two rows lower than Ostrel with two rows fewer, so the item area still ends on row 33.
Leiaute KelvoraComestivel() {
  Leiaute l = kOstrelComestivel;
  l.linhaInicial = 18;
  l.linhasPagina = 16;
  // Indices are one below the D numbers: 16 to 19 are D17 to D20, moved here to row 49.
  l.dados[16] = {49, 53};
  l.dados[17] = {49, 92};
  l.dados[18] = {49, 108};
  l.dados[19] = {49, 142};
  return l;
}
Leiaute KelvoraNaoComestivel() {
  Leiaute l = kOstrelNaoComestivel;
  l.linhaInicial = 18;
  l.linhasPagina = 14;
  return l;
}
constexpr Leiaute kEpsiraComestivel{
    20, 16, {8, 80, 103, 122}, {{{37, 30},  {37, 60},  {37, 80}, {37, 103}, {37, 122}, {40, 37},  {40, 106},
                                 {41, 37},  {41, 110}, {43, 49}, {43, 110}, {44, 36},  {44, 106}, {44, 49},
                                 {45, 106}, {47, 88},  {53, 64}, {53, 101}, {53, 115}, {53, 150}}}};
constexpr Leiaute kEpsiraNaoComestivel{
    24, 11, {8, 78, 100, 119}, {{{36, 30},  {36, 60},  {36, 78}, {36, 100}, {39, 120}, {39, 37},  {39, 106},
                                 {41, 37},  {41, 106}, {43, 49}, {43, 106}, {45, 36},  {45, 106}, {45, 49},
                                 {47, 110}, {50, 88},  {53, 52}, {53, 86},  {53, 105}, {53, 140}}}};

// Indexes by the enum value; the edicao field of a row isn't compared, so a row out of place would
// silently give another edition's settings. The table is static because CertificadoGrande keeps a
// reference to the row it gets.
const EdicaoGrande& Dados(Edicao e) {
  static const EdicaoGrande kEdicoes[] = {
      {Edicao::Ostrel, kOstrelComestivel, kOstrelNaoComestivel, 0, "/*PRG# 6111*/", "", false, false, true},
      {Edicao::OstrelVenro, Venro(64), Venro(62), 0, "/*PRG# 6111*/", "", true, true, true},
      {Edicao::OstrelCalmira, Calmira(132, 64), Calmira(130, 62), 0, "/*PRG# 6111*/", "", true, false, false},
      {Edicao::OstrelDertu, kOstrelComestivel, kOstrelComestivel, 0, "/*PRG# 8274*/", "/*PRG# 8274*/", true, false,
       true},
      {Edicao::Kelvora, KelvoraComestivel(), KelvoraNaoComestivel(), 4, "/*PRG# 8159*/", "", false, false, true},
      {Edicao::Epsira, kEpsiraComestivel, kEpsiraNaoComestivel, 0, "/*PRG# 8165*/", "", false, true, true},
  };
  return kEdicoes[static_cast<int>(e)];
}

// Where a data block prints: at a page break of the item loop, of the fill loop, or at the end.
enum class Onde { QuebraItens, QuebraPreenchimento, Final };

constexpr std::size_t kLarguraObservacao = 120;

// Observation rows for a text: one per 120 characters, at most eight. A longer text keeps the
// eight rows and goes on over further pages.
int LinhasParaObservacao(const std::string& obs) {
  // Rounded up: 250 characters give (250 + 119) / 120 = 3 rows; 1000 would give 9 and are held to
  // 8.
  std::size_t n = Caracteres(obs);
  if (n == 0) return 0;
  return static_cast<int>(std::min<std::size_t>(8, (n + kLarguraObservacao - 1) / kLarguraObservacao));
}

class CertificadoGrande {
 public:
  CertificadoGrande(TF_CertificadoInspecao& form, const EdicaoGrande& e) : f_(form), e_(e), r_(form.Q_RelatorioFrig) {}

  void Executa() {
    // 1. Edible check on the order of the row current on entry.
    int pedido = r_.FieldByName("SEQUENCIAL_PEDIDO").AsInteger();
    // Has to precede First(), which may move the cursor to a row of another order. NVL turns a
    // null COMESTIVEL into 0.
    comestivel_ = VerificaProdutos({"SELECT DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ",
                                    "  FROM KORDA_MAT.NOTA_SAIDA NOTA, KORDA_VEN.ITEM_SAIDA_PRODUTO ITEM, "
                                    "KORDA_VEN.PRODUTO PROD",
                                    " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
                                    "   AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO",
                                    "   AND NOTA.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"},
                                   &pedido) == 1;
    // Only this edition sets the page size and font itself; the others print with RDprint1 as they
    // find it.
    if (e_.edicao == Edicao::Epsira) {
      f_.RDprint1.SetTamanhoQteLinhas(57);
      f_.RDprint1.SetTamanhoQteColunas(155);
      f_.RDprint1.SetTamanhoQteLPP(report::TTamanhoQteLPP::Oito);
      f_.RDprint1.SetFonteTamanhoPadrao(report::TFonteTamanhoPadrao::S20cpp);
    }
    // 2. Layout set-up and the values captured from the first row.
    l_ = comestivel_ ? e_.comestivel : e_.naoComestivel;
    linha_ = l_.linhaInicial;
    r_.First();
    consignatario_ = Captura(f_.edit_consignatario.Text(), "CONSIGNATARIO");
    embarcador_ = Captura(f_.edit_embarcador.Text(), "EMBARCADOR");
    // Runs after the capture, so for companies 2 and 6 the fixed name also replaces a shipper
    // typed on the form.
    if (e_.edicao == Edicao::Kelvora && !comestivel_) {
      int empresa = r_.FieldByName("CODIGO_EMPRESA").AsInteger();
      if (empresa == 2) embarcador_ = "FRIGORIFICO BRISAVAL S/A";
      else if (empresa == 6) embarcador_ = "IND. COM. ALIM. NOVA PELQUIM LTDA";
    }
    // Epsira prints a fixed sender, or the transfer split's, in D7 and never reads remetente_.
    if (e_.edicao != Edicao::Epsira) remetente_ = Captura(f_.edit_remetente.Text(), "REMETENTE");
    emissao_ = f_.edit_data_emissao.Date();
    // Zero stands for no date; the column is read from the first row, as the loop hasn't moved
    // yet.
    if (!(emissao_ > 0)) emissao_ = e_.emissaoHoje ? rtl::Date() : r_.FieldByName("DATA_EMISSAO").AsDateTime();
    // 3. Observation sizing from the first row.
    observacao_ = Observacao();
    linhasObservacao_ = LinhasParaObservacao(observacao_);
    // Last row that x lines may take. With rows 16 to 33 and 3 observation rows it is 16 + 18 - 1
    // - 3 = 30, which leaves 31 to 33 for text.
    linhaLimite_ = l_.linhaInicial + l_.linhasPagina - 1 - linhasObservacao_;
    // 4. Items.
    const CarimboLotes carimbo{e_.marcaCursor, e_.marcaUpdate, true};
    while (!r_.Eof()) {
      // Counts over the whole report and isn't reset at a page break, so the early observation
      // below can come up only once.
      ++itens_;
      CarimbaLotes(carimbo, TipoDocumento(f_), f_.NumeroDocumento(), r_.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(),
                   r_.FieldByName("SEQUENCIAL_PRODUTO").AsInteger());
      // The break waits for the next row instead of following the last one printed, so a report
      // whose items end on a full page gets no empty page from this loop. The cursor is already on
      // the new page's first item, and the closing data block takes its report texts from that
      // row.
      if (itens_ + linhasObservacao_ > l_.linhasPagina && linha_ - l_.linhaInicial == l_.linhasPagina)
        QuebraPagina(Onde::QuebraItens);
      Imp(linha_, l_.itens[0], r_.FieldByName("DESCRICAO").AsString());
      Imp(linha_, l_.itens[1], Peso(r_.FieldByName("PESO").AsFloat(), 15));
      Imp(linha_, l_.itens[2], Quantidade(r_.FieldByName("QUANTIDADE").AsFloat(), 10));
      Imp(linha_, l_.itens[3], r_.FieldByName("NATUREZA_VOLUME").AsString());
      totalQuantidade_ += r_.FieldByName("QUANTIDADE").AsFloat();
      totalPeso_ += r_.FieldByName("PESO").AsFloat();
      r_.Next();
      ++linha_;
      VerificaDiversos(f_);
      // Early observation, right below the last item of the first page (never past the item area).
      if (itens_ == l_.linhasPagina - linhasObservacao_ && !observacao_.empty())
        while (!observacao_.empty() && linha_ - l_.linhaInicial < l_.linhasPagina) LinhaObservacao();
    }
    // 5. The observation of the last row, for the foot of the last page.
    if (itens_ != l_.linhasPagina - linhasObservacao_) observacao_ = Observacao();
    // 6. Fill lines and observation rows; text left over goes on over further pages.
    while (!(observacao_.empty() && linha_ - l_.linhaInicial >= l_.linhasPagina)) {
      // Reached only with text left over. Rows must be reserved by now: with none, linhaLimite_
      // would be the area's last row, each new page would fill with x lines and the loop wouldn't
      // end.
      if (linha_ - l_.linhaInicial == l_.linhasPagina && !observacao_.empty()) {
        // No rows reserved (the first row had no observation): size them anew from the text left.
        if (linhasObservacao_ == 0) linhasObservacao_ = LinhasParaObservacao(observacao_);
        QuebraPagina(Onde::QuebraPreenchimento);
        linhaLimite_ = l_.linhaInicial + l_.linhasPagina - 1 - linhasObservacao_;
      }
      // Each pass prints at least one row. With 5 items on rows 16 to 20 and the limit 30, x lines
      // take 21 to 30 and text takes 31 to 33.
      if (linha_ - l_.linhaInicial < l_.linhasPagina && linha_ <= linhaLimite_) {
        Imp(linha_, 8, U_Utilitarios::ReplicaCaractere('x', 120));
        ++linha_;
      }
      // Once the text is used up this prints empty rows, which moves linha_ to the end of the area
      // and lets the loop stop.
      if (linha_ > linhaLimite_ && linha_ - l_.linhaInicial < l_.linhasPagina) LinhaObservacao();
    }
    // 7. The data block of the last page.
    BlocoDados(Onde::Final);
  }

 private:
  // A text of blanks alone counts as not typed, yet a typed text is returned untrimmed. The column
  // is read from the current row, hence the calls right after First().
  std::string Captura(const std::string& edit, const char* coluna) {
    return !rtl::Trim(edit).empty() ? edit : r_.FieldByName(coluna).AsString();
  }

  std::string Observacao() {
    std::string memo = f_.Memo1.Text();
    // Kelvora and Epsira join the body observation as typed; the others trim it first.
    if (e_.edicao != Edicao::Kelvora && e_.edicao != Edicao::Epsira) memo = rtl::Trim(memo);
    return rtl::Trim(memo + " " + r_.FieldByName("OBSERVACAO_CERTIFICADO").AsString());
  }

  void Imp(int linha, int coluna, const std::string& texto) {
    f_.RDprint1.ImpF(linha, e_.coluna + coluna, texto, kComp17);
  }

  // Cuts exactly 120 characters whatever trimming does to the printed copy, so the next row starts
  // at the right place. An empty text still uses up a row.
  void LinhaObservacao() {
    Imp(linha_, 8, RemoveQuebraLinha(rtl::Trim(Inicio(observacao_, kLarguraObservacao))));
    observacao_ = SemInicio(observacao_, kLarguraObservacao);
    ++linha_;
  }

  // The data block must come first: it needs the totals of the page being closed and has to print
  // before Novapagina leaves that page. Zeroing afterwards makes the totals per page, not per
  // certificate.
  void QuebraPagina(Onde onde) {
    BlocoDados(onde);
    linha_ = l_.linhaInicial;
    f_.RDprint1.Novapagina();
    totalPeso_ = totalQuantidade_ = 0;
  }

  void BlocoDados(Onde onde) {
    const auto& d = l_.dados;
    const bool desdobra = f_.CheckBox2();
    const bool calmira = e_.edicao == Edicao::OstrelCalmira;
    // k is the D number less one; a column of 0 means the layout's own.
    auto at = [&](int k, const std::string& texto, int coluna = 0) {
      Imp(d[k].linha, coluna ? coluna : d[k].coluna, texto);
    };
    std::string notas = f_.edit_notas.Text();
    at(0, !notas.empty() ? notas : r_.FieldByName("NOTAS").AsString());
    at(1, f_.edSerie.Text());
    at(2, Peso(totalPeso_, 15));
    at(3, Quantidade(totalQuantidade_, 10));
    if (f_.edGrau1.Text() != "0") at(4, f_.edGrau1.Text() + " " + f_.edGrau2.Text());
    at(5, desdobra ? f_.edtPontoEmbarque.Text() : r_.FieldByName("PONTO_EMBARQUE").AsString());
    at(6, desdobra ? f_.edtRemetente.Text()
                   : (e_.edicao == Edicao::Epsira ? std::string("FRIGORIFICO EPSIRA LTDA") : remetente_));
    at(7, desdobra ? f_.edtMarca.Text() : r_.FieldByName("MARCA").AsString());
    std::string consignatario = f_.edit_consignatario.Text();
    if (!consignatario.empty()) {
      at(8, calmira ? Inicio(consignatario, 36) : consignatario);
    } else {
      std::string texto = f_.ImprimeDiversos() ? "DIVERSOS" : (calmira ? Inicio(consignatario_, 36) : consignatario_);
      // Calmira's column 112 becomes 115 only in certain cases, which differ between D9, D13 and
      // D15.
      at(8, texto, calmira && !comestivel_ && onde == Onde::Final ? 115 : 0);
    }
    at(9, Origem(desdobra));
    at(10, desdobra ? f_.edtEmbarcador.Text() : embarcador_);
    at(11, "ROD: " + r_.FieldByName(e_.placaVeiculo ? "PLACA_VEICULO" : "PLACAS").AsString());
    std::string destino = f_.edit_destino.Text();
    if (!destino.empty()) at(12, destino);
    else
      at(12, f_.ImprimeDiversos() ? "DIVERSOS" : r_.FieldByName("DESTINO").AsString(),
         calmira && comestivel_ && onde == Onde::Final ? 115 : 0);
    rtl::TDateTime lacre = f_.AdrockDateTimeEdit3.Date();
    // Without a seal time Calmira prints X marks and the other editions leave D14 blank.
    if (lacre != 0) at(13, rtl::TimeToStr(lacre));
    else if (calmira) at(13, "XXXXXX");
    at(14, r_.FieldByName("NUMERO_LACRE").AsString(),
       calmira && ((comestivel_ && onde == Onde::Final) || (!comestivel_ && onde == Onde::QuebraItens)) ? 115 : 0);
    double vias = f_.edVias.GetValue();
    if (vias > 0) at(15, rtl::FormatFloat("00", vias));
    at(16, U_Utilitarios::AlinhaDireita(f_.Q_Empresa.FieldByName("CIDADE").AsString(), 30));
    rtl::TDateTime data = emissao_;
    // Today's date can replace emissao_ here, even one typed on the form, unless
    // IMPRIME_DADOS_CERTIFICADO is 1. For Epsira that touches only the page breaks of the edible
    // form.
    if (e_.edicao == Edicao::Kelvora || (e_.edicao == Edicao::Epsira && comestivel_ && onde != Onde::Final))
      if (f_.Q_Verifica_Imprime_Dados.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsInteger() != 1) data = rtl::Date();
    at(17, Dia(data));
    at(18, Mes(data));
    at(19, Ano(data, e_.anoQuatro));
  }

  // D10: the transfer split, else ESTABELECIMENTO_ORIGEM, else "SIF - " and the typed SIF (not
  // in Epsira) or the report's.
  std::string Origem(bool desdobra) {
    if (desdobra) return f_.edtEstabelecimentoOrigem.Text();
    std::string origem = r_.FieldByName("ESTABELECIMENTO_ORIGEM").AsString();
    if (!origem.empty()) return origem;
    if (e_.edicao != Edicao::Epsira && !rtl::Trim(f_.EdtSIF.Text()).empty()) return "SIF - " + f_.EdtSIF.Text();
    return "SIF - " + r_.FieldByName("SIF").AsString();
  }

  TF_CertificadoInspecao& f_;
  const EdicaoGrande& e_;
  TQueryForm& r_;
  bool comestivel_ = false;
  Leiaute l_{};
  int linha_ = 0, linhasObservacao_ = 0, linhaLimite_ = 0, itens_ = 0;
  double totalPeso_ = 0, totalQuantidade_ = 0;
  std::string consignatario_, embarcador_, remetente_, observacao_;
  rtl::TDateTime emissao_ = 0;
};

void Imprime(TF_CertificadoInspecao& form, Edicao e) { CertificadoGrande(form, Dados(e)).Executa(); }

}  // namespace

void ImprimeCertificadoSanitarioOstrel(TF_CertificadoInspecao& form) { Imprime(form, Edicao::Ostrel); }
void ImprimeCertificadoSanitarioOstrelVenro(TF_CertificadoInspecao& form) { Imprime(form, Edicao::OstrelVenro); }
void ImprimeCertificadoSanitarioOstrelCalmira(TF_CertificadoInspecao& form) { Imprime(form, Edicao::OstrelCalmira); }
void ImprimeCertificadoSanitarioOstrelDertu(TF_CertificadoInspecao& form) { Imprime(form, Edicao::OstrelDertu); }
void ImprimeCertificadoSanitarioKelvora(TF_CertificadoInspecao& form) { Imprime(form, Edicao::Kelvora); }
void ImprimeCertificadoSanitarioEpsira(TF_CertificadoInspecao& form) { Imprime(form, Edicao::Epsira); }

}  // namespace certificados
