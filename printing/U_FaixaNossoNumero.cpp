/*
 * Compares an account's slip counter with the last number of its range and words a warning when
 * the range is used up or nearly so. MensagemFaixaNossoNumero only reads and builds the text,
 * MostraMensagemNossoNumero only shows it, and VerificaFaixaNossoNumero chains the two.
 */
#include "printing/U_FaixaNossoNumero.h"

#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Forms.h"
#include "printing/U_MensagemNossoNumero.h"

namespace printing {

std::string MensagemFaixaNossoNumero(const rtl::Variant& codigoBanco, const rtl::Variant& seqNumeroConta) {
  try {
    db::TQuery q("Data_Base");
    q.SQL.Add("/*PRG# 4405*/");
    q.SQL.Add("SELECT NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO,");
    // The counter is chosen by the bank's numbering type, with 'B' as default, the same rule
    // ProximoNossoNumero uses; if they differed, the warning would watch the wrong counter.
    q.SQL.Add("  NVL(CASE WHEN NVL(B.TIPO_NUMERACAO_BOLETO, 'B') = 'B' THEN B.NUMERO_BOLETO ELSE CC.NUMERO_BOLETO END, 0)");
    q.SQL.Add("    NUMERO_BOLETO,");
    q.SQL.Add("  B.NOME NOME_BANCO, CC.NUMERO_CONTA || '-' || CC.DIGITO || '(' || CC.NOME || ')' NOME_CONTA,");
    q.SQL.Add("  CC.NOSSO_NUMERO_INI, CC.NOSSO_NUMERO_FIM, CC.FLAG_MENSAGEM, CC.QUANTIDADE_RESTA_MSG");
    q.SQL.Add("FROM KORDA_FIN.BANCO B, KORDA_FIN.AGENCIA AG, KORDA_FIN.CONTA_CORRENTE CC");
    q.SQL.Add("WHERE B.CODIGO_BANCO = AG.CODIGO_BANCO AND AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA");
    q.SQL.Add("  AND B.CODIGO_BANCO = :CODIGO_BANCO AND CC.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA");
    // The conversions sit inside the try, so a value that fails to convert also ends as an empty
    // message.
    q.ParamByName("CODIGO_BANCO").SetAsFloat(rtl::StrToFloat(rtl::VarToStr(codigoBanco)));
    q.ParamByName("SEQ_NUMERO_CONTA").SetAsFloat(rtl::StrToFloat(rtl::VarToStr(seqNumeroConta)));
    q.Open();
    // An account without a final number has no range to check.
    if (q.Eof() || q.FieldByName("NOSSO_NUMERO_FIM")->IsNull()) return {};
    const double atual = q.FieldByName("NUMERO_BOLETO")->AsFloat();
    const double proximo = atual + 1;
    const double fim = q.FieldByName("NOSSO_NUMERO_FIM")->AsFloat();
    const bool porBanco = q.FieldByName("TIPO_NUMERACAO_BOLETO")->AsString() == "B";
    const std::string conta = "da conta corrente " + q.FieldByName("NOME_CONTA")->AsString();
    const std::string cauda = "\rNosso-Número: \r Atual  -> " + rtl::FormatFloat("0.##############", proximo) +
                              "\r Limite -> " + q.FieldByName("NOSSO_NUMERO_FIM")->AsString() +
                              "\r\rEntre em contato com o Banco " + q.FieldByName("NOME_BANCO")->AsString() +
                              ", para obter uma nova faixa.";
    // With a limit of 1000, a counter of 999 makes the next number 1000 and already gives this
    // message.
    if (fim <= proximo) return "A faixa de nosso-número " + (porBanco ? std::string("acabou!") : conta + " acabou!") + cauda;
    const double resta = q.FieldByName("QUANTIDADE_RESTA_MSG")->IsNull() ? 0 : q.FieldByName("QUANTIDADE_RESTA_MSG")->AsFloat();
    // Requires the account's flag. With a limit of 1000 and a distance of 50, the warning starts
    // at counter 950; 949 is still quiet.
    if (fim <= atual + resta && q.FieldByName("FLAG_MENSAGEM")->AsFloat() == 1)
      return "A faixa de nosso-número atual " + (porBanco ? std::string("está acabando!!") : conta + " está acabando!!") +
             cauda;
  } catch (const std::exception&) {
    // The check only informs: a failure shows nothing and the caller goes on.
  }
  return {};
}

void VerificaFaixaNossoNumero(const rtl::Variant& codigoBanco, const rtl::Variant& seqNumeroConta) {
  const std::string m = MensagemFaixaNossoNumero(codigoBanco, seqNumeroConta);
  if (m.empty()) return;
  double conta = 0;
  // The account number goes only to the window; if the text does not convert, the message is still
  // shown.
  rtl::TextToFloat(rtl::VarToStr(seqNumeroConta), conta);
  MostraMensagemNossoNumero(m, conta);
}

void MostraMensagemNossoNumero(const std::string& m, double seqNumeroConta) {
  auto* f = ui::Create<TF_MensagemNossoNumero>(ui::Application());
  try {
    f->lblMensagem->Caption = m;
    f->SeqNumeroConta = seqNumeroConta;
    f->ShowModal();
  } catch (...) {
    // The window is released on both paths, then the exception goes on.
    f->Free();
    throw;
  }
  f->Free();
}

}  // namespace printing
