/*
 * Prints the certificate in two variants that share one item area. The plain variant uses the
 * report already open and settles sender and shipper from its first row; the norte variant builds
 * and opens the report itself and closes a certificate at each change of invoice. Both run the
 * same item loop, where QuebraPagina and BlocoDados share the row position and page totals. The
 * block is handed over as a BlocoDadosMedio, so most of its positions are fixed outside this
 * class.
 */
#include "certificates/sanitary/medium/CertificadoMarquel.h"

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/frame/CertificadoFrame.h"
#include "certificates/sanitary/medium/BlocoDadosMedio.h"
#include "certificates/sanitary/medium/RelatorioPorNota.h"
#include "frame/U_KORDA.h"
#include "frame/U_Utilitarios.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"

namespace certificados {
namespace {

constexpr int kLinhaInicial = 11;
constexpr int kLinhasPagina = 12;

class CertificadoMarquel {
 public:
  CertificadoMarquel(TF_CertificadoInspecao& form, bool norte)
      : f_(form), norte_(norte), r_(form.Q_RelatorioFrig), p_(form.RDprint2) {}

  void Executa() {
    // Must precede First(): it replaces the query's text and opens it.
    if (norte_) MontaRelatorio();
    r_.First();
    consignatario_ = r_.FieldByName("CONSIGNATARIO").AsString();
    // Each variant sets only its own members: norte leaves remetente_ and embarcador_ empty, and
    // BlocoDados reads other sources for it.
    if (norte_) notaAtual_ = r_.FieldByName("NOTAS").AsFloat();
    else DecideRemetente();
    linha_ = kLinhaInicial;
    while (!r_.Eof()) {
      // A new invoice starts a new certificate. Its closing block carries the closed invoice's
      // number; its other report texts are those of the row that stands current, the next
      // invoice's first.
      if (norte_ && r_.FieldByName("NOTAS").AsFloat() != notaAtual_) {
        BlocoDados(true, false);
        linha_ = kLinhaInicial;
        p_.Novapagina();
        // The totals start anew at page breaks too, so an invoice over several pages gets a total
        // for each page.
        totalPeso_ = totalQuantidade_ = 0;
        notaAtual_ = r_.FieldByName("NOTAS").AsFloat();
      }
      // Must stay below the invoice test. When both apply, that test has reset linha_ and only one
      // page break happens; the other way round, this block would carry the next invoice's number.
      if (PaginaCheia()) QuebraPagina(false);
      Imp(linha_, 9, r_.FieldByName("DESCRICAO").AsString());
      Imp(linha_, 76, Peso(r_.FieldByName("PESO").AsFloat(), 15));
      Imp(linha_, 97, Quantidade(r_.FieldByName("QUANTIDADE").AsFloat(), 10));
      Imp(linha_, 110, r_.FieldByName("NATUREZA_VOLUME").AsString());
      totalQuantidade_ += r_.FieldByName("QUANTIDADE").AsFloat();
      totalPeso_ += r_.FieldByName("PESO").AsFloat();
      r_.Next();
      ultimaLinhaItem_ = linha_;
      ++linha_;
      VerificaDiversos(f_);
    }
    const std::string memo = f_.Memo1.Text();
    // With 12 items and an empty memo nothing is added. With 12 items and a memo line the page
    // breaks and the text starts on row 11, the check on kLinhaInicial dropping the asterisks;
    // with 5 items they go on row 16.
    if (f_.Memo1.LinhasCount() >= 1 || linha_ - kLinhaInicial < kLinhasPagina) {
      if (PaginaCheia()) QuebraPagina(true);
      if (linha_ != kLinhaInicial) {
        Imp(linha_, 9, U_Utilitarios::ReplicaCaractere('*', 73), kNormal);
        ++linha_;
      }
    }
    for (const std::string& l : LinhasObservacao(memo, kObservacao126)) {
      if (PaginaCheia()) QuebraPagina(false);
      Imp(linha_, 9, l);
      ++linha_;
    }
    BlocoDados(false, false);
  }

 private:
  // Clause 0 is cleared first, so that it holds only the orders now selected in the grid.
  void MontaRelatorio() {
    U_KORDA::LimpaClausulaIn(0);
    for (int i = 0; i < f_.DBGrid2SelectedCount(); ++i)
      U_KORDA::InsereClausulaIn(0, rtl::Variant(f_.DBGrid2Selected(i, "SEQUENCIAL_PEDIDO").AsFloat()));
    std::string sql;
    for (const auto& l : LinhasRelatorioPorNota(false)) sql += l + "\r\n";
    r_.SetSQL(sql);
    r_.Open();
  }

  // Sender and shipper of the first row; "TREMEZO" ships in the name of company 3.
  void DecideRemetente() {
    const std::string remetente = r_.FieldByName("REMETENTE").AsString();
    if (remetente != kRemetenteTremezo) {
      remetente_ = remetente;
      embarcador_ = r_.FieldByName("EMBARCADOR").AsString();
      return;
    }
    remetente_ = RazaoSocialEmpresa3();
    embarcador_ = kEmbarcadorTremezo;
  }

  bool PaginaCheia() const { return linha_ - kLinhaInicial == kLinhasPagina; }

  // The block of the page, "CONTINUA..." on the latest item row and a new page. Marquel-norte's
  // break before the separator line also prints the company's name beside the data.
  void QuebraPagina(bool antesDoSeparador) {
    BlocoDados(false, norte_ && antesDoSeparador);
    linha_ = kLinhaInicial;
    // Uses the remembered item row because linha_ is already reset, and has to print before
    // Novapagina.
    Imp(ultimaLinhaItem_, 124, "CONTINUA...");
    p_.Novapagina();
    totalPeso_ = totalQuantidade_ = 0;
  }

  // The report texts are those of the row that stands current when the block prints.
  void BlocoDados(bool fechaNota, bool empresaAoLado) {
    const bool diversos = f_.ImprimeDiversos();
    BlocoDadosMedio b = BlocoDadosDoForm(f_);
    // On closing an invoice the cursor is already on the next one, so the number comes from
    // notaAtual_.
    b.notas = fechaNota ? rtl::FloatToStr(notaAtual_) : r_.FieldByName("NOTAS").AsString();
    b.peso = totalPeso_;
    b.quantidade = totalQuantidade_;
    b.colunaQuantidade = norte_ ? 96 : 97;
    // The transfer split applies to the plain variant alone.
    const bool desdobra = !norte_ && f_.CheckBox2();
    b.remetente = desdobra ? f_.edtRemetente.Text() : norte_ ? r_.FieldByName("REMETENTE").AsString() : remetente_;
    b.consignatario = diversos ? "DIVERSOS" : consignatario_;  // the first report row's, in every block
    if (norte_) {
      b.embarcador = f_.Q_Empresa.FieldByName("NOME_EMPRESA").AsString();
      if (empresaAoLado) Imp(28, 30, b.embarcador);
    } else {
      b.embarcador = desdobra ? f_.edtEmbarcador.Text() : embarcador_;
    }
    b.meioTransporte = r_.FieldByName("MEIO_TRANSPORTE").AsString();
    b.destino = diversos ? "DIVERSOS" : r_.FieldByName("DESTINO").AsString();
    b.lacre = r_.FieldByName("NUMERO_LACRE").AsString();
    // The day of printing; an issue date on the form isn't read in this class.
    b.data = rtl::Date();
    ImprimeBlocoDadosMedio(p_, b);
  }

  void Imp(int linha, int coluna, const std::string& texto, report::TTipoFonte f = kComp17) {
    p_.ImpF(linha, coluna, texto, f);
  }

  TF_CertificadoInspecao& f_;
  bool norte_;
  TQueryForm& r_;
  TPrinterForm& p_;
  int linha_ = kLinhaInicial, ultimaLinhaItem_ = kLinhaInicial;
  double totalPeso_ = 0, totalQuantidade_ = 0, notaAtual_ = 0;
  std::string consignatario_, remetente_, embarcador_;
};

}  // namespace

void ImprimeCertificadoSanitarioMarquel(TF_CertificadoInspecao& form) { CertificadoMarquel(form, false).Executa(); }
void ImprimeCertificadoSanitarioMarquelNorte(TF_CertificadoInspecao& form) { CertificadoMarquel(form, true).Executa(); }

}  // namespace certificados
