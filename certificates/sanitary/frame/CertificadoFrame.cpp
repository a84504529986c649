/*
 * Gives the sanitary-certificate routines their common steps: checking that there are products,
 * stamping the lots and shaping the printed texts. The product check and the stamping each run
 * their own query on "Data_Base", while the document kind is read from the form. An empty product
 * check leaves by exception, so a caller that runs it first neither prints nor stamps anything
 * after it. The text helpers keep no state.
 */
#include "certificates/sanitary/frame/CertificadoFrame.h"

#include "certificates/guides/U_GuiaTransito.h"
#include "frame/U_Utilitarios.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace certificados {

// A const at namespace scope is private to its file by default; the header's extern declaration
// makes these two the shared definitions.
const report::TTipoFonte kComp17{report::TFonte::comp17};
const report::TTipoFonte kNormal{report::TFonte::normal};

void SemProdutosParaImprimir() {
  const char* msg = "Não há produtos para imprimir!";
  if (!ui::Application()->HasDriver()) throw rtl::EAbort(msg);
  ui::MessageDlg(msg, ui::TMsgDlgType::mtError, ui::mbOK);
  rtl::Abort();
}

// The lines must contain :SEQUENCIAL_PEDIDO when the pointer is given, and need no binding when it
// is null.
int VerificaProdutos(const std::vector<std::string>& linhas, const int* sequencialPedido) {
  db::TQuery q("Data_Base");
  for (const auto& l : linhas) q.SQL.Add(l);
  if (sequencialPedido) q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(*sequencialPedido);
  q.Open();
  if (q.Eof()) {
    // Closed here because the next call never returns.
    q.Close();
    SemProdutosParaImprimir();
  }
  return q.FieldByName("COMESTIVEL")->AsInteger();
}

std::string TipoDocumento(TF_CertificadoInspecao& form) { return form.AdrockRadioGroup1() == 0 ? "G" : "C"; }

// Builds a PL/SQL block that loops over the matching lots and updates each by its ID. Without
// porItem the orders come from korda.clausula_in under key 0, which must be filled beforehand, and
// both sequencial arguments are ignored.
void CarimbaLotes(const CarimboLotes& c, const std::string& tipo, int numero, int sequencialPedido,
                  int sequencialProduto) {
  db::TQuery q("Data_Base");
  auto& s = q.SQL;
  s.Add("BEGIN");
  // The tag brings its own trailing blank, so an empty one leaves the statement unchanged.
  s.Add("FOR REG IN (SELECT " + (c.marcaCursor.empty() ? std::string() : c.marcaCursor + " ") + "LE.ID_LOTE_ENTRADA");
  s.Add("              FROM KORDA_FIS.EMPRESA E,");
  s.Add("                   KORDA_VEN.PEDIDO P,");
  s.Add("                   KORDA_VEN.ITEM_PEDIDO IP,");
  s.Add("                   KORDA_VEN.ITEM_PEDIDO_LOTE IPL,");
  s.Add("                   KORDA_PCP.LOTE_ENTRADA LE");
  s.Add("             WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA");
  s.Add("               AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO");
  s.Add("               AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO");
  s.Add("               AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE");
  s.Add("               AND TO_CHAR(E.SIF) = LE.CODIGO_SIF");
  // Either branch must end with the parenthesis that closes the cursor's SELECT.
  if (c.porItem) {
    s.Add("               AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    s.Add("               AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)");
  } else {
    s.Add("               AND IP.SEQUENCIAL_PEDIDO IN (select numero from korda.clausula_in where chave = 0))");
  }
  s.Add(" LOOP");
  s.Add("   UPDATE " + (c.marcaUpdate.empty() ? std::string() : c.marcaUpdate + " ") + "KORDA_PCP.LOTE_ENTRADA");
  s.Add("      SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,");
  s.Add("          NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO");
  s.Add("    WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;");
  s.Add(" END LOOP;");
  s.Add("END;");
  // These two are bound only when the branch above wrote their placeholders.
  if (c.porItem) {
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(sequencialPedido);
    q.ParamByName("SEQUENCIAL_PRODUTO").SetAsInteger(sequencialProduto);
  }
  q.ParamByName("TIPO_DOCUMENTO").SetAsString(tipo);
  q.ParamByName("NUMERO_DOCUMENTO").SetAsInteger(numero);
  q.ExecSQL();
}

std::string Peso(double v, int largura) { return U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.000", v), largura); }
std::string Quantidade(double v, int largura) {
  return U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.00", v), largura);
}
std::string Dia(rtl::TDateTime d) { return rtl::FormatDateTime("DD", d); }
std::string Mes(rtl::TDateTime d) {
  return U_Utilitarios::MesPorExtenso(static_cast<unsigned char>(U_Utilitarios::SeparaDataHora(d).Mes));
}
// For a date in 2031, quatro gives "2031", otherwise "31".
std::string Ano(rtl::TDateTime d, bool quatro) { return rtl::FormatDateTime(quatro ? "YYYY" : "YY", d); }

}  // namespace certificados

namespace certificados {

// The thresholds are tested on the trimmed length, but the pieces are cut from the text as typed,
// so leading blanks use up room in the first line. With kObservacao126, 200 characters pass 1 and
// 126 but not 253 and give two lines; a single character gives none. The loop stops at the first
// threshold not passed, so the limits must ascend.
std::vector<std::string> LinhasObservacao(const std::string& texto, const LimitesObservacao& l) {
  std::vector<std::string> linhas;
  const std::size_t n = Caracteres(rtl::Trim(texto));
  for (std::size_t k = 0; k < 3 && n > l.limites[k]; ++k)
    linhas.push_back(RemoveQuebraLinha(rtl::Trim(Inicio(SemInicio(texto, k * l.largura), l.largura))));
  return linhas;
}

}  // namespace certificados
