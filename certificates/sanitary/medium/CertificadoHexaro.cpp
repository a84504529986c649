/*
 * Prints the report's items, then an asterisk line, the observation and a closing data block,
 * moving to a new page when a row is due and the ten rows are used up. Sender, consignee and issue
 * date are settled once before the loop, while the other report texts in the block come from the
 * row current when it prints. linha_ and ultimaLinhaItem_ carry the position between the loop and
 * QuebraPagina. The report query has to be open on entry.
 */
#include "certificates/sanitary/medium/CertificadoHexaro.h"

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/frame/CertificadoFrame.h"
#include "frame/U_Utilitarios.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace certificados {
namespace {

constexpr int kLinhaInicial = 12;
// Rows 12 to 21 hold items and observation; the data block begins on row 24.
constexpr int kLinhasPagina = 10;

class CertificadoHexaro {
 public:
  explicit CertificadoHexaro(TF_CertificadoInspecao& form) : f_(form), r_(form.Q_RelatorioFrig), p_(form.RDprint1) {}

  void Executa() {
    p_.SetTamanhoQteLinhas(44);
    p_.SetTamanhoQteColunas(94);
    p_.SetFonteTamanhoPadrao(report::TFonteTamanhoPadrao::S10cpp);
    r_.First();
    dataEmissao_ = f_.edit_data_emissao.Date();
    if (!(dataEmissao_ > 0)) dataEmissao_ = DataFaturamento(r_.FieldByName("CODIGO_EMPRESA").Value());
    const std::string observacao =
        rtl::Trim(f_.Memo1.Text() + " " + f_.Q_Pedidos.FieldByName("OBSERVACAO_CERTIFICADO").AsString());
    const std::string remetente = f_.edit_remetente.Text(), consignatario = f_.edit_consignatario.Text();
    // Blanks alone count as not typed, but a typed name prints untrimmed.
    remetente_ = !rtl::Trim(remetente).empty() ? remetente : r_.FieldByName("REMETENTE").AsString();
    consignatario_ = !rtl::Trim(consignatario).empty() ? consignatario : r_.FieldByName("CONSIGNATARIO").AsString();
    while (!r_.Eof()) {
      if (PaginaCheia()) QuebraPagina();
      p_.ImpF(linha_, 4, Inicio(r_.FieldByName("DESCRICAO").AsString(), 50), kComp17);
      p_.Imp(linha_, 55, Peso(r_.FieldByName("PESO").AsFloat(), 10));
      p_.Imp(linha_, 66, Quantidade(r_.FieldByName("QUANTIDADE").AsFloat(), 7));
      p_.Imp(linha_, 78, r_.FieldByName("NATUREZA_VOLUME").AsString());
      r_.Next();
      // Kept apart from linha_, which QuebraPagina resets before it prints the mark.
      ultimaLinhaItem_ = linha_++;
      VerificaDiversos(f_);
    }
    // Nothing is added when the page is exactly full and there is no observation. With 4 items the
    // asterisks go on row 16 and text starts on 17; with 10 items and an observation the page
    // breaks first, and the text starts on row 12 without asterisks.
    if (!observacao.empty() || !PaginaCheia()) {
      if (PaginaCheia()) QuebraPagina();
      if (linha_ != kLinhaInicial) p_.Imp(linha_++, 3, U_Utilitarios::ReplicaCaractere('*', 90));
    }
    for (const std::string& l : LinhasObservacao(observacao, kObservacao86)) {
      if (PaginaCheia()) QuebraPagina();
      p_.Imp(linha_++, 4, l);
    }
    BlocoDados();
  }

 private:
  // The company's billing date; today when the database gives none, or when the look-up fails in
  // any way (the function or the company missing): the date never stops the print.
  static rtl::TDateTime DataFaturamento(const rtl::Variant& empresa) {
    try {
      db::TQuery q("Data_Base");
      q.SQL.Add("SELECT Korda_ven.pkg_nota_saida.data_faturamento(:CODIGO_EMPRESA) Data_Faturamento   FROM dual ");
      // Binds NULL for a null or empty company instead of converting it to a number.
      if (empresa.IsNullOrEmpty()) q.ParamByName("CODIGO_EMPRESA").Clear();
      else q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa.AsFloat());
      q.Open();
      if (q.Eof() || q.FieldByName("Data_Faturamento")->IsNull()) return rtl::Date();
      return q.FieldByName("Data_Faturamento")->AsDateTime();
    } catch (const std::exception&) {
      return rtl::Date();
    }
  }

  bool PaginaCheia() const { return linha_ - kLinhaInicial == kLinhasPagina; }

  // The mark goes on the row below the latest item row (over the asterisk line when that stands there).
  void QuebraPagina() {
    // Block and mark must both be out before Novapagina, as they belong to the page being left.
    // After 10 items the mark goes on row 21 + 1 = 22.
    BlocoDados();
    linha_ = kLinhaInicial;
    p_.Imp(ultimaLinhaItem_ + 1, 4, "CONTINUA...");
    p_.Novapagina();
  }

  void BlocoDados() {
    const bool diversos = f_.ImprimeDiversos();
    p_.Imp(24, 12, r_.FieldByName("NOTAS").AsString());
    p_.Imp(24, 45, f_.edSerie.Text());
    p_.Imp(24, 75, f_.edGrau1.Text() + " " + f_.edGrau2.Text());
    p_.Imp(26, 18, remetente_);
    p_.Imp(26, 56, diversos ? "DIVERSOS" : consignatario_);
    p_.Imp(27, 17, "HEXARO - SIF " + r_.FieldByName("SIF").AsString());
    p_.Imp(28, 23, "HEXARO");
    p_.Imp(28, 56, f_.Q_Empresa.FieldByName("NOME_EMPRESA").AsString());
    p_.Imp(29, 18, r_.FieldByName("PLACA_VEICULO").AsString());
    p_.Imp(29, 53, diversos ? "DIVERSOS" : r_.FieldByName("DESTINO").AsString());
    const rtl::TDateTime lacre = f_.AdrockDateTimeEdit3.Date();
    // Zero means no seal time, and the field stays blank.
    if (lacre != 0) p_.Imp(30, 24, rtl::TimeToStr(lacre));
    p_.Imp(31, 13, r_.FieldByName("NUMERO_LACRE").AsString());
    if (f_.edVias.GetValue() > 0) p_.Imp(32, 55, f_.edVias.Text());
    p_.ImpF(34, 47, Inicio(r_.FieldByName("PONTO_EMBARQUE").AsString(), 21), kComp17);
    p_.Imp(34, 66, Dia(dataEmissao_));
    p_.Imp(34, 71, Mes(dataEmissao_));
    p_.Imp(34, 89, Ano(dataEmissao_, false));
  }

  TF_CertificadoInspecao& f_;
  TQueryForm& r_;
  TPrinterForm& p_;
  int linha_ = kLinhaInicial, ultimaLinhaItem_ = 0;
  std::string remetente_, consignatario_;
  rtl::TDateTime dataEmissao_ = 0;
};

}  // namespace

void ImprimeCertificadoSanitarioHexaro(TF_CertificadoInspecao& form) { CertificadoHexaro(form).Executa(); }

}  // namespace certificados
