/*
 * Prints the two Zentor editions with one class, steered by a constant per edition that holds
 * positions and switches. Executa goes once through the rows of Q_RelatorioFrig, prints an item
 * line for each and adds up weight and quantity; the asterisks, the observation, the temperature
 * and the data block follow. When the item area is full, QuebraPagina prints the same data block,
 * marks the page and restarts row counter and totals, so the totals shown belong to one page. The
 * row counter linha_ is shared by these steps, which therefore have to run in this order.
 */
#include "certificates/sanitary/medium/CertificadoZentor.h"

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/frame/CertificadoFrame.h"
#include "frame/U_Utilitarios.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace certificados {
namespace {

// A cell of the data block; row 0 leaves the element out of the edition.
struct Pos {
  int linha = 0, coluna = 0;
};

// What sets the two editions apart.
struct EdicaoZentor {
  bool rdprint2;  // prints on RDprint2, setting its default pitch to 17 cpp first (else RDprint1)
  bool asteriscoPeloMemo;  // the asterisk step asks Memo1 for lines (else the observation for text)
  // Rows from kLinhaInicial on. Zentor's 10 give rows 15 to 24, with its data block from row 25;
  // Norvi's 14 give rows 15 to 28, with its block from row 30. A larger value needs the block
  // moved down too.
  int linhasPagina;
  int colDescricao, colPeso, colQuantidade, colNatureza, colContinua, colTexto;
  const LimitesObservacao* limites;  // at most three observation lines (null: as many as the text needs)
  Pos notas, serie, peso, quantidade, remetente, marca, consignatario, estabelecimento, embarcador, placa, destino,
      horaLacre, lacre, vias, pontoEmbarque, dia, mes, ano;
  bool anoQuatro;
};

// The values are matched to the fields by position alone. The Pos entries share one type, so the
// compiler does not notice two of them swapped.
const EdicaoZentor kZentor = {false, true, 10, 6, 68, 92, 110, 124, 6, nullptr,
                              {25, 22}, {25, 52}, {25, 68}, {25, 92}, {27, 90}, {28, 28}, {28, 90}, {29, 35},
                              {29, 90}, {30, 52}, {30, 90}, {31, 35}, {31, 90}, {33, 71}, {35, 54}, {35, 92},
                              {35, 102}, {35, 132}, false};
// The three empty entries are marca, vias and pontoEmbarque, which this edition does not print.
const EdicaoZentor kZentorNorvi = {true, false, 14, 4, 66, 85, 108, 122, 4, &kObservacao126,
                                   {30, 23}, {30, 53}, {30, 66}, {30, 85}, {32, 88}, {}, {33, 88}, {34, 36},
                                   {34, 88}, {35, 50}, {35, 88}, {36, 35}, {36, 88}, {}, {}, {40, 75},
                                   {40, 98}, {40, 125}, true};

constexpr int kLinhaInicial = 15;
constexpr std::size_t kLargura = 126;

class CertificadoZentor {
 public:
  CertificadoZentor(TF_CertificadoInspecao& form, const EdicaoZentor& e)
      : f_(form), e_(e), r_(form.Q_RelatorioFrig),
        p_(e.rdprint2 ? form.RDprint2 : form.RDprint1) {}

  void Executa() {
    // Set before the first print call, so that the whole job uses this pitch.
    if (e_.rdprint2) p_.SetFonteTamanhoPadrao(report::TFonteTamanhoPadrao::S17cpp);
    r_.First();
    const std::string sif = r_.FieldByName("SIF_EMPRESA").AsString() + " - ";
    const std::string remetente = r_.FieldByName("REMETENTE").AsString();
    // The SIF prefix also goes in front of a typed name. Both fallbacks use REMETENTE, so without
    // typed names sender and shipper print the same text.
    remetente_ = sif + Sobrepoe(f_.edit_remetente.Text(), remetente);
    embarcador_ = sif + Sobrepoe(f_.edit_embarcador.Text(), remetente);
    const std::string consignatario = rtl::Trim(f_.edit_consignatario.Text());
    consignatario_ = !consignatario.empty() ? consignatario : r_.FieldByName("CONSIGNATARIO").AsString();
    dataEmissao_ = f_.edit_data_emissao.Date();
    // A date edit that yields no positive value counts as empty; the issue date of the first row
    // is used then.
    if (!(dataEmissao_ > 0)) dataEmissao_ = r_.FieldByName("DATA_EMISSAO").AsDateTime();
    const std::string observacao =
        rtl::Trim(f_.Memo1.Text() + " " + f_.Q_Pedidos.FieldByName("OBSERVACAO_CERTIFICADO").AsString());
    linha_ = kLinhaInicial;
    while (!r_.Eof()) {
      // Tested before the row prints, so a page breaks only when another item follows: exactly 10
      // items in Zentor leave the loop without a break.
      if (PaginaCheia()) QuebraPagina();
      Imp(linha_, e_.colDescricao, r_.FieldByName("DESCRICAO").AsString());
      Imp(linha_, e_.colPeso, Peso(r_.FieldByName("PESO").AsFloat(), 15));
      Imp(linha_, e_.colQuantidade, Quantidade(r_.FieldByName("QUANTIDADE").AsFloat(), 10));
      Imp(linha_, e_.colNatureza, r_.FieldByName("NATUREZA_VOLUME").AsString());
      totalQuantidade_ += r_.FieldByName("QUANTIDADE").AsFloat();
      totalPeso_ += r_.FieldByName("PESO").AsFloat();
      r_.Next();
      // Next has already moved the query on, but linha_ still holds the row just printed. That row
      // is kept for the "CONTINUA..." mark.
      ultimaLinhaItem_ = linha_++;
      VerificaDiversos(f_);
    }
    // A full page with nothing to add gets no asterisks. With 4 items they go on row 19; with 10
    // items in Zentor and a line in Memo1 the page breaks first, linha_ is back at 15 and the
    // asterisks are left out.
    const bool temObservacao = e_.asteriscoPeloMemo ? f_.Memo1.LinhasCount() >= 1 : !observacao.empty();
    if (temObservacao || !PaginaCheia()) {
      if (PaginaCheia()) QuebraPagina();
      if (linha_ != kLinhaInicial) Imp(linha_++, e_.colTexto, U_Utilitarios::ReplicaCaractere('*', 73), kNormal);
    }
    const std::string temperatura = f_.edGrau1.Text() + " " + f_.edGrau2.Text();
    if (e_.limites) {
      const auto linhas = LinhasObservacao(observacao, *e_.limites);
      for (const std::string& l : linhas) {
        if (PaginaCheia()) QuebraPagina();
        Imp(linha_++, e_.colTexto, l);
      }
      // After a third line the temperature prints once more, without its label.
      if (linhas.size() == 3) Imp(linha_++, e_.colTexto, temperatura);
    } else {
      // The text is cut before its line breaks become blanks: a break counts as a character. A
      // last piece of a single character does not print.
      for (std::string resto = observacao; Caracteres(rtl::Trim(resto)) >= 2; resto = SemInicio(resto, kLargura)) {
        if (PaginaCheia()) QuebraPagina();
        Imp(linha_++, e_.colTexto, RemoveQuebraLinha(rtl::Trim(Inicio(resto, kLargura))));
      }
    }
    Imp(linha_++, e_.colTexto, "Temp.: " + temperatura);
    BlocoDados();
  }

 private:
  static std::string Sobrepoe(const std::string& edicao, const std::string& coluna) {
    return rtl::Trim(edicao).empty() ? coluna : edicao;
  }

  // Tests for equality, so code that advances linha_ by more than one row between two tests would
  // step past the limit unnoticed.
  bool PaginaCheia() const { return linha_ - kLinhaInicial == e_.linhasPagina; }

  // The block has to come before the totals are cleared, and the mark before Novapagina, or they
  // would show zeros or land on the next page.
  void QuebraPagina() {
    BlocoDados();
    linha_ = kLinhaInicial;
    Imp(ultimaLinhaItem_, e_.colContinua, "CONTINUA...");
    p_.Novapagina();
    totalPeso_ = totalQuantidade_ = 0;
  }

  // CheckBox2 swaps in the second set of edits for sender, brand, origin, shipper and loading
  // point. "DIVERSOS" replaces consignee and destination whatever was typed, while notes, totals
  // and seal ignore both switches.
  void BlocoDados() {
    const bool desdobra = f_.CheckBox2();
    const bool diversos = f_.ImprimeDiversos();
    Em(e_.notas, r_.FieldByName("NOTAS").AsString());
    Em(e_.serie, f_.edSerie.Text());
    Em(e_.peso, Peso(totalPeso_, 15));
    Em(e_.quantidade, Quantidade(totalQuantidade_, 10));
    Em(e_.remetente, desdobra ? f_.edtRemetente.Text() : remetente_);
    // Em skips row 0 by itself; this test also avoids reading the columns for an edition without
    // the element.
    if (e_.marca.linha)
      Em(e_.marca, desdobra ? f_.edtMarca.Text()
                            : r_.FieldByName("NOME_FANTASIA").AsString() + " - S.I.F.: " +
                                  r_.FieldByName("SIF_EMPRESA").AsString());
    Em(e_.consignatario, diversos ? "DIVERSOS" : consignatario_);
    Em(e_.estabelecimento,
       desdobra ? f_.edtEstabelecimentoOrigem.Text() : r_.FieldByName("ESTABELECIMENTO_ORIGEM").AsString());
    Em(e_.embarcador, desdobra ? f_.edtEmbarcador.Text() : embarcador_);
    Em(e_.placa, r_.FieldByName("PLACA_VEICULO").AsString());
    Em(e_.destino, diversos ? "DIVERSOS" : r_.FieldByName("DESTINO").AsString());
    const rtl::TDateTime lacre = f_.AdrockDateTimeEdit3.Date();
    // A value of 0 stands for an edit left empty, and no time prints.
    if (lacre != 0) Em(e_.horaLacre, rtl::TimeToStr(lacre));
    Em(e_.lacre, r_.FieldByName("NUMERO_LACRE").AsString());
    // This goes through p_.Imp and not through Em, so row 0 must be ruled out here. A value of 3
    // prints as "03", zero prints nothing.
    if (e_.vias.linha && f_.edVias.GetValue() > 0)
      p_.Imp(e_.vias.linha, e_.vias.coluna, rtl::FormatFloat("00", f_.edVias.GetValue()));
    if (e_.pontoEmbarque.linha)
      Em(e_.pontoEmbarque,
         Inicio(desdobra ? f_.edtPontoEmbarque.Text() : r_.FieldByName("PONTO_EMBARQUE").AsString(), 21), kNormal);
    Em(e_.dia, Dia(dataEmissao_), kNormal);
    Em(e_.mes, Mes(dataEmissao_), kNormal);
    Em(e_.ano, Ano(dataEmissao_, e_.anoQuatro), kNormal);
  }

  void Em(const Pos& pos, const std::string& texto, report::TTipoFonte fonte = kComp17) {
    if (pos.linha) p_.ImpF(pos.linha, pos.coluna, texto, fonte);
  }
  void Imp(int linha, int coluna, const std::string& texto, report::TTipoFonte fonte = kComp17) {
    p_.ImpF(linha, coluna, texto, fonte);
  }

  TF_CertificadoInspecao& f_;
  // Held by reference, so the edition must outlive the object; the two in use are constants of
  // this namespace.
  const EdicaoZentor& e_;
  TQueryForm& r_;
  TPrinterForm& p_;
  int linha_ = kLinhaInicial, ultimaLinhaItem_ = 0;
  double totalPeso_ = 0, totalQuantidade_ = 0;
  std::string remetente_, embarcador_, consignatario_;
  rtl::TDateTime dataEmissao_ = 0;
};

}  // namespace

// Executa rewinds Q_RelatorioFrig but does not open it, so the report must be open before the
// call.
void ImprimeCertificadoSanitarioZentor(TF_CertificadoInspecao& form) { CertificadoZentor(form, kZentor).Executa(); }
void ImprimeCertificadoSanitarioZentorNorvi(TF_CertificadoInspecao& form) {
  CertificadoZentor(form, kZentorNorvi).Executa();
}

}  // namespace certificados
