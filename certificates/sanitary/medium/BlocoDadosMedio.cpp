/*
 * Holds what the editions on the Marquel form share: filling out a text line, looking up a
 * company's legal name and printing the data block. A caller starts from BlocoDadosDoForm, sets
 * the remaining fields itself and passes the result to ImprimeBlocoDadosMedio, which prints it at
 * fixed rows without changing it.
 */
#include "certificates/sanitary/medium/BlocoDadosMedio.h"

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/frame/CertificadoFrame.h"
#include "frame/U_Utilitarios.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace certificados {

// Consumes the text through its reference. With 200 characters the first call takes 126 and leaves
// 74; the second adds 52 X and leaves nothing. A further call gives a full line of X, so the
// caller decides when to stop.
std::string LinhaPreenchida(std::string& texto) {
  const std::size_t n = Caracteres(texto);
  if (n < kLarguraMarquel) texto += U_Utilitarios::ReplicaTexto("X", static_cast<int>(kLarguraMarquel - n));
  const std::string linha = RemoveQuebraLinha(rtl::Trim(Inicio(texto, kLarguraMarquel)));
  texto = SemInicio(texto, kLarguraMarquel);
  return linha;
}

const char* const kRemetenteTremezo = "TREMEZO";
const char* const kEmbarcadorTremezo = "FRIGORIFICO MARQUEL LTDA";

std::string RazaoSocialEmpresa3() {
  db::TQuery q("Data_Base");
  q.SQL.Add("Select Razao_Social");
  q.SQL.Add("  from korda_fis.empresa");
  q.SQL.Add(" where codigo_empresa = 3");
  q.Open();
  return q.Eof() ? std::string() : q.FieldByName("Razao_Social")->AsString();
}

// Invoices, parties, totals and date keep their defaults here and are for the caller to set.
BlocoDadosMedio BlocoDadosDoForm(TF_CertificadoInspecao& f) {
  BlocoDadosMedio b;
  b.serie = f.edSerie.Text();
  b.temperatura = f.edGrau1.Text() + " " + f.edGrau2.Text();
  b.horaLacre = rtl::TimeToStr(f.AdrockDateTimeEdit3.Date());
  b.vias = rtl::FormatFloat("00", f.edVias.GetValue());
  return b;
}

void ImprimeBlocoDadosMedio(TPrinterForm& p, const BlocoDadosMedio& b) {
  p.ImpF(24, 22, b.notas, kComp17);
  p.ImpF(24, 52, b.serie, kComp17);
  p.ImpF(24, 76, Peso(b.peso, 15), kComp17);
  p.ImpF(24, b.colunaQuantidade, Quantidade(b.quantidade, 10), kComp17);
  p.ImpF(24, 116, b.temperatura, kComp17);
  p.ImpF(26, 86, b.remetente, kComp17);
  p.ImpF(27, 86, b.consignatario, kComp17);
  // Skipped only when unset; an empty string still goes to the printer.
  if (b.estabelecimento) p.ImpF(28, 36, *b.estabelecimento, kComp17);
  p.ImpF(28, 86, b.embarcador, kComp17);
  p.ImpF(29, 29, b.meioTransporte, kComp17);
  p.ImpF(29, 86, b.destino, kComp17);
  p.ImpF(30, 30, b.horaLacre, kComp17);
  p.ImpF(30, 86, b.lacre, kComp17);
  p.ImpF(31, 61, b.vias, kComp17);
  p.ImpF(34, 76, Dia(b.data), kNormal);
  p.ImpF(34, 86, Mes(b.data), kNormal);
  p.ImpF(34, 126, Ano(b.data, false), kNormal);
}

}  // namespace certificados
