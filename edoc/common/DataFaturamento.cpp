/*
 * Lets a caller go on only when the company's billing date is open and the document falls on that
 * same day. Both texts become whole days through one parser; the first selects the control row,
 * and the two days are then compared. Refusals show a dialog and abort, while a text that is no
 * date raises an ordinary exception.
 */
#include "edoc/common/DataFaturamento.h"

#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace Edoc {

namespace {
[[noreturn]] void Erro(const std::string& texto) {
  ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
  rtl::Abort();
}

// A "dd/mm/yyyy" text as a day; a text that is no date is an error naming it.
rtl::TDateTime Dia(const std::string& texto, const char* qual) {
  rtl::TDateTime d = 0;
  if (!rtl::TryStrToDate(texto, d, rtl::TFormatSettings::Brazilian()))
    throw rtl::Exception(std::string("Data ") + qual + " inválida: \"" + texto + "\".");
  // Cutting the fraction leaves the whole day: 45000.75 becomes 45000, so a time part cannot make
  // equal days differ.
  return static_cast<double>(static_cast<long long>(d));
}
}  // namespace

void validarDataFaturamento(const std::string& dataFaturamento, const std::string& dataDocumento, int empresa) {
  const rtl::TDateTime faturamento = Dia(dataFaturamento, "de faturamento");
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT SITUACAO FROM KORDA_FIS.CONTROLE_DATA_FATURAMENTO\n"
      " WHERE CODIGO_EMPRESA = :codigo_empresa AND TRUNC(DATA_FATURAMENTO) = :data_faturamento");
  q.ParamByName("codigo_empresa").SetAsInteger(empresa);
  q.ParamByName("data_faturamento").SetAsDate(faturamento);
  q.Open();
  // A date without a control row gives an empty state and is refused like "P"; a state other than
  // these and "F" goes on to the date comparison.
  const std::string situacao = q.IsEmpty() ? std::string() : q.FieldByName("SITUACAO")->AsString();
  if (situacao.empty() || situacao == "P")
    Erro("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ");
  if (situacao == "F") Erro("Operação não permitida! A Data de Faturamento escolhida está Fechada! ");
  const rtl::TDateTime documento = Dia(dataDocumento, "do documento");
  if (documento < faturamento)
    Erro("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
         "principal! (Data Saída Nota: " +
         dataDocumento + " Data de Faturamento: " + dataFaturamento + ")");
  if (documento > faturamento)
    Erro("A Data Movimento " + dataDocumento + " maior que a Data do Faturamento " + dataFaturamento);
}

}  // namespace Edoc
