/*
 * Runs the slip issue over the open receivables of the notes listed under key 9, which must be
 * filled beforehand. Each receivable is checked, built and issued on its own, so one failure shows
 * a dialog and the loop goes on. The list it worked from stays in titulos_ for the caller and for
 * the final display.
 */
#include "printing/U_GeracaoBoleto.h"

#include <cstdio>

#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Dialogs.h"
#include "slips/bkCobranca.h"

namespace printing {
namespace {
const char* const kAlias = "Data_Base";
}

std::vector<double> TGeracaoBoleto::TitulosEmAberto() const {
  db::TQuery q(kAlias);
  // DISTINCT keeps a receivable linked to several listed notes from being issued more than once.
  q.SQL.Add("SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER FROM KORDA_FIN.TITULO_RECEBER T");
  q.SQL.Add(" JOIN KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER");
  q.SQL.Add(" JOIN KORDA.CLAUSULA_IN C ON C.CHAVE = 9 AND C.NUMERO = R.SEQUENCIAL_NOTA_SAIDA");
  q.SQL.Add(" WHERE T.DATA_BAIXA IS NULL AND T.CODIGO_EMPRESA = :EMPRESA ORDER BY T.SEQUENCIAL_TITULO_RECEBER");
  q.ParamByName("EMPRESA").SetAsFloat(CodigoEmpresa);
  q.Open();
  std::vector<double> r;
  for (; !q.Eof(); q.Next()) r.push_back(q.Fields(0)->AsFloat());
  return r;
}

std::string TGeracaoBoleto::carregarBoleto(double seq) const { return printing::carregarBoleto(seq); }

bool TGeracaoBoleto::GerenciarGeracaoBoleto(int operacao, bool enviar, bool mostrar) {
  titulos_ = TitulosEmAberto();
  // Nothing to issue counts as false, the same result as a failure but without a dialog.
  if (titulos_.empty()) return false;
  bool tudo = true;
  for (double seq : titulos_) {
    if (EnviaBoletoApenasSeNaoExistir && !carregarBoleto(seq).empty()) continue;
    try {
      // The account's our-number range, before the slip takes its number.
      VerificaFaixaDoRecebivel(seq);
      TEmailBoleto email;
      auto titulo = monta_ ? monta_(seq, email) : TituloDoRecebivel(seq, Pix ? &*Pix : nullptr, &email);
      // Clearing the recipient leaves EmitirBoleto no address to send to, while the slip is still
      // made.
      if (!enviar) email.destinatario.clear();
      const TBoletoEmitido r = EmitirBoleto(*titulo, seq, email);
      std::remove(r.arquivoPdf.c_str());
      // Reported as a failure although the slip was already generated.
      if (enviar && !r.emailNaFila)
        throw rtl::Exception("Boleto do título " + rtl::FormatFloat("0", seq) +
                             " gerado, mas o e-mail não foi enviado: destinatário ou remetente não informado");
    } catch (const std::exception& e) {
      tudo = false;
      ui::MessageDlg("Falha na geração do boleto do título " + rtl::FormatFloat("0", seq) + ": " + e.what(),
                     ui::TMsgDlgType::mtError, ui::mbOK);
    }
  }
  if (mostrar || operacao == opVisualizar) {
    for (double seq : titulos_) {
      if (carregarBoleto(seq).empty()) continue;
      if (!ImprimeBoletoGerado(true, seq)) tudo = false;
      // Only the first receivable with a stored slip is shown.
      break;
    }
  }
  return tudo;
}

}  // namespace printing
