/*
 * Prints the stand-alone certificate in pages with a fixed number of body rows. Items from the
 * query come first, then a row of asterisks and the memo text fill the rest of the body, and a
 * data block completes each page. The row counter and page totals are shared by these steps, so
 * their order matters.
 */
#include "certificates/sanitary/standalone/CertificadoAvulso.h"

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/frame/CertificadoFrame.h"
#include "certificates/sanitary/medium/BlocoDadosMedio.h"
#include "frame/U_Utilitarios.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"

namespace certificados {
namespace {

constexpr int kLinhaInicial = kLinhaInicialMarquel;
constexpr int kLinhasPagina = kLinhasPaginaMarquel;

class CertificadoAvulso {
 public:
  explicit CertificadoAvulso(TF_CertificadoInspecaoAvulsa& form)
      : f_(form), q_(form.Q_Certificado_Avulsa), p_(form.RDprint1) {}

  void Executa() {
    std::string observacao = rtl::Trim(f_.Memo1.Text());
    q_.First();
    while (!q_.Eof()) {
      // Checked before the row is printed and its amounts are added, so an item that opens a new
      // page counts only in that page's totals.
      if (LinhasUsadas() == kLinhasPagina) QuebraPagina();
      Imp(linha_, 9, q_.FieldByName("DESCRICAO").AsString());
      Imp(linha_, 76, Peso(q_.FieldByName("PESO").AsFloat(), 15));
      Imp(linha_, 97, Quantidade(q_.FieldByName("VOLUME").AsFloat(), 10));
      Imp(linha_, 110, q_.FieldByName("NATUREZA").AsString());
      totalPeso_ += q_.FieldByName("PESO").AsFloat();
      totalVolumes_ += q_.FieldByName("VOLUME").AsFloat();
      q_.Next();
      ultimaLinhaItem_ = linha_++;
    }
    // Items that exactly fill the body cause a break here, leaving linha_ at kLinhaInicial; the
    // asterisk row is then skipped, as it is when the query has no records.
    if (LinhasUsadas() == kLinhasPagina) QuebraPagina();
    if (linha_ != kLinhaInicial) p_.ImpF(linha_++, 9, U_Utilitarios::ReplicaCaractere('*', 73), kNormal);
    // Runs until the memo is used up and the body is full, so an empty memo still gives filler
    // rows. It relies on LinhaPreenchida taking text off observacao.
    while (!observacao.empty() || LinhasUsadas() < kLinhasPagina) {
      if (LinhasUsadas() == kLinhasPagina) QuebraPagina();
      Imp(linha_++, 9, LinhaPreenchida(observacao));
    }
    BlocoDados();
  }

 private:
  int LinhasUsadas() const { return linha_ - kLinhaInicial; }

  // "CONTINUA..." goes on the latest item row; a page broken before any item has it on row 23,
  // below the item area.
  void QuebraPagina() {
    // Must come before Novapagina and the clearing of the totals, since it prints this page's
    // sums.
    BlocoDados();
    Imp(ultimaLinhaItem_ ? ultimaLinhaItem_ : kLinhaInicial + kLinhasPagina, 124, "CONTINUA...");
    p_.Novapagina();
    linha_ = kLinhaInicial;
    totalPeso_ = totalVolumes_ = 0;
  }

  void BlocoDados() {
    BlocoDadosMedio b;
    b.notas = f_.Edit8.Text();
    b.serie = f_.Edit9.Text();
    b.peso = totalPeso_;
    b.quantidade = totalVolumes_;
    b.temperatura = f_.Edit10.Text() + " " + f_.Edit11.Text();
    b.remetente = f_.Edit13.Text();
    b.consignatario = f_.Edit2.Text();
    b.estabelecimento = f_.Edit14.Text();
    b.embarcador = f_.Edit15.Text();
    b.meioTransporte = f_.Edit3.Text();
    b.destino = f_.Edit4.Text();
    b.horaLacre = f_.Edit5.Text();
    b.lacre = f_.Edit6.Text() + " / " + f_.Edit14.Text();
    b.vias = f_.Edit7.Text();
    // The day of printing, not a form field.
    b.data = rtl::Date();
    ImprimeBlocoDadosMedio(p_, b);
  }

  void Imp(int linha, int coluna, const std::string& texto) { p_.ImpF(linha, coluna, texto, kComp17); }

  TF_CertificadoInspecaoAvulsa& f_;
  TQueryForm& q_;
  TPrinterForm& p_;
  int linha_ = kLinhaInicial, ultimaLinhaItem_ = 0;
  double totalPeso_ = 0, totalVolumes_ = 0;
};

}  // namespace

void ImprimeCertificadoSanitarioAvulsoTolvane(TF_CertificadoInspecaoAvulsa& form) {
  CertificadoAvulso(form).Executa();
}

std::string RemoveQuebraLinhaAvulso(TF_CertificadoInspecaoAvulsa&, const std::string& texto) {
  return RemoveQuebraLinha(texto);
}

}  // namespace certificados
