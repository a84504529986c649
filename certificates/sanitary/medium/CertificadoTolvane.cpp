#include "certificates/sanitary/medium/CertificadoTolvane.h"

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/frame/CertificadoFrame.h"
#include "certificates/sanitary/medium/BlocoDadosMedio.h"
#include "certificates/sanitary/medium/RelatorioPorNota.h"
#include "frame/U_KORDA.h"
#include "frame/U_Utilitarios.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace certificados {
namespace {

constexpr int kLinhaInicial = kLinhaInicialMarquel;
constexpr int kLinhasPagina = kLinhasPaginaMarquel;
constexpr std::size_t kLargura = kLarguraMarquel;

// What a data block takes from the report row of its invoice.
struct DadosLinha {
  std::string notas, meioTransporte, destino, lacre;
};

class CertificadoTolvane {
 public:
  explicit CertificadoTolvane(TF_CertificadoInspecao& form) : f_(form), r_(form.Q_RelatorioFrig), p_(form.RDprint2) {}

  void Executa() {
    std::string sql;
    for (const auto& l : LinhasRelatorioPorNota(true)) sql += l + "\r\n";
    r_.SetSQL(sql);
    r_.Open();
    r_.First();
    linhasBloco_ = LinhasBloco();  // once, from the first row's observation
    DecideParticipantes();
    dataEmissao_ = f_.edit_data_emissao.Date();
    if (!(dataEmissao_ > 0)) dataEmissao_ = U_KORDA::DataHoraServidor();
    notaAtual_ = r_.FieldByName("NOTAS").AsFloat();
    while (!r_.Eof()) {
      // A new invoice starts a new certificate; its closing block reads the invoice's own last row
      // (which row it reads is ours to choose: the closed invoice's truck, destination and seal).
      if (r_.FieldByName("NOTAS").AsFloat() != notaAtual_) {
        BlocoDados(anterior_, rtl::FloatToStr(notaAtual_));
        linha_ = kLinhaInicial;
        itensNota_ = 0;
        p_.Novapagina();
        totalPeso_ = totalQuantidade_ = 0;
        notaAtual_ = r_.FieldByName("NOTAS").AsFloat();
      }
      if (LinhasUsadas() == kLinhasPagina) QuebraPagina();
      Imp(linha_, 9, r_.FieldByName("DESCRICAO").AsString());
      Imp(linha_, 76, Peso(r_.FieldByName("PESO").AsFloat(), 15));
      Imp(linha_, 97, Quantidade(r_.FieldByName("QUANTIDADE").AsFloat(), 10));
      Imp(linha_, 110, r_.FieldByName("NATUREZA_VOLUME").AsString());
      ++itensNota_;
      totalQuantidade_ += r_.FieldByName("QUANTIDADE").AsFloat();
      totalPeso_ += r_.FieldByName("PESO").AsFloat();
      ++linha_;
      if (linhasBloco_ > 0 && (LinhasUsadas() == kLinhasPagina - linhasBloco_ ||
                               r_.FieldByName("QTDE_ITEM_NOTA").AsInteger() == itensNota_))
        BlocoObservacao();
      anterior_ = Atual();
      r_.Next();
      VerificaDiversos(f_);
    }
    if (Observacao().empty() && LinhasUsadas() < kLinhasPagina && linha_ != kLinhaInicial)
      Imp(linha_++, 9, U_Utilitarios::ReplicaCaractere('*', 126));
    BlocoDados(Atual(), r_.FieldByName("NOTAS").AsString());
  }

 private:
  int LinhasUsadas() const { return linha_ - kLinhaInicial; }

  // The certificate observation of the current row: the body memo and the order's observation.
  std::string Observacao() {
    return rtl::Trim(f_.Memo1.Text() + " " + r_.FieldByName("OBSERVACAO_CERTIFICADO").AsString());
  }
  std::string TextoBloco() { return U_Utilitarios::ReplicaTexto("*", 126) + "Obs:" + Observacao(); }
  // The rows the block of the current row's invoice takes (0 without an observation).
  int LinhasBloco() {
    if (Observacao().empty()) return 0;
    return static_cast<int>((Caracteres(TextoBloco()) + kLargura - 1) / kLargura);
  }

  // The block of the current row, from the current row to the end of the item area, while more than
  // one character of it is left or the area has rows left. A block longer than the rows left goes
  // on after a page break instead of printing over the mark and the data block.
  void BlocoObservacao() {
    std::string texto = TextoBloco();
    while (Caracteres(texto) > 1 || LinhasUsadas() < kLinhasPagina) {
      if (LinhasUsadas() == kLinhasPagina) QuebraPagina();
      Imp(linha_++, 9, LinhaPreenchida(texto));
    }
  }

  // Sender, shipper and consignee, fixed once from the first row; "TREMEZO" ships in the name of
  // company 3, whatever the override edits hold. "DIVERSOS" wins over the consignee override.
  void DecideParticipantes() {
    const std::string remetente = r_.FieldByName("REMETENTE").AsString();
    if (remetente == kRemetenteTremezo) {
      remetente_ = RazaoSocialEmpresa3();
      embarcador_ = kEmbarcadorTremezo;
    } else {
      remetente_ = Sobrepoe(f_.edit_remetente.Text(), remetente);
      embarcador_ = Sobrepoe(f_.edit_embarcador.Text(), r_.FieldByName("EMBARCADOR").AsString());
    }
    consignatario_ = Sobrepoe(f_.edit_consignatario.Text(), r_.FieldByName("CONSIGNATARIO").AsString());
  }
  // What a data block takes from a report row.
  DadosLinha Atual() {
    return {r_.FieldByName("NOTAS").AsString(), r_.FieldByName("MEIO_TRANSPORTE").AsString(),
            r_.FieldByName("DESTINO").AsString(), r_.FieldByName("NUMERO_LACRE").AsString()};
  }
  static std::string Sobrepoe(const std::string& edicao, const std::string& coluna) {
    return rtl::Trim(edicao).empty() ? coluna : edicao;
  }

  // The block of the page, "CONTINUA..." on the row below the item area and a new page.
  void QuebraPagina() {
    BlocoDados(Atual(), r_.FieldByName("NOTAS").AsString());
    linha_ = kLinhaInicial;
    Imp(kLinhaInicial + kLinhasPagina, 124, "CONTINUA...");
    p_.Novapagina();
    totalPeso_ = totalQuantidade_ = 0;
  }

  void BlocoDados(const DadosLinha& l, const std::string& notas) {
    const bool diversos = f_.ImprimeDiversos();
    BlocoDadosMedio b = BlocoDadosDoForm(f_);
    b.notas = notas;
    b.peso = totalPeso_;
    b.quantidade = totalQuantidade_;
    b.remetente = remetente_;
    b.consignatario = diversos ? "DIVERSOS" : consignatario_;
    b.embarcador = embarcador_;
    b.meioTransporte = l.meioTransporte;
    b.destino = diversos ? "DIVERSOS" : l.destino;
    b.lacre = l.lacre;
    b.data = dataEmissao_;
    ImprimeBlocoDadosMedio(p_, b);
  }

  void Imp(int linha, int coluna, const std::string& texto) { p_.ImpF(linha, coluna, texto, kComp17); }

  TF_CertificadoInspecao& f_;
  TQueryForm& r_;
  TPrinterForm& p_;
  int linha_ = kLinhaInicial, itensNota_ = 0, linhasBloco_ = 0;
  double totalPeso_ = 0, totalQuantidade_ = 0, notaAtual_ = 0;
  rtl::TDateTime dataEmissao_ = 0;
  std::string remetente_, embarcador_, consignatario_;
  DadosLinha anterior_;
};

}  // namespace

void ImprimeCertificadoSanitarioTolvane(TF_CertificadoInspecao& form) { CertificadoTolvane(form).Executa(); }

}  // namespace certificados
