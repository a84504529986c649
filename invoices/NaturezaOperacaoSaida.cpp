/*
 * Decides which kind of outgoing nature an invoice takes, then uses it to check a chosen code and
 * to build the look-up statement. The look-up takes the kind from TipoNaturezaExigido, while the
 * check makes its own state comparisons, so a change to the kinds has to be made in both.
 */
#include "invoices/NaturezaOperacaoSaida.h"

#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace NaturezaOperacaoSaida {

// Equality is tested first, so "EX" counts only when the two states differ: SP to SP gives DE, SP
// to EX gives EI, SP to RJ gives FE.
std::string TipoNaturezaExigido(const std::string& ufEmpresa, const std::string& ufDestino) {
  if (ufEmpresa == ufDestino) return "DE";
  return ufDestino == "EX" ? "EI" : "FE";
}

TNaturezaSaida ValidaNaturezaSaida(const std::string& tag, double codigo, int validaCfop, const std::string& ufEmpresa,
                                   const std::string& ufDestino, const std::function<void()>& aoRecusar) {
  // Never returns: the throw leaves ValidaNaturezaSaida at the failed test, so the field reads
  // below run only when a row was found.
  auto recusa = [&aoRecusar](const std::string& mensagem) {
    ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
    if (aoRecusar) aoRecusar();
    throw rtl::EAbort();
  };
  db::TQuery q("Data_Base");
  q.SQL.Add("SELECT " + tag + " TIPO_NATUREZA, NOME, OPERACAO");
  q.SQL.Add("  FROM KORDA_MAT.NATUREZA_OPERACAO");
  q.SQL.Add(" WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO");
  q.SQL.Add("   AND OPERACAO      = 'S' ");
  q.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(codigo);
  q.Open();
  if (q.IsEmpty()) recusa("Natureza de Operação inexistente !");
  TNaturezaSaida n{q.FieldByName("TIPO_NATUREZA")->AsString(), q.FieldByName("NOME")->AsString(),
                   q.FieldByName("OPERACAO")->AsString()};
  // Any value other than 1 skips the kind tests and accepts whatever outgoing nature was found.
  if (validaCfop == 1) {
    if (ufEmpresa == ufDestino && n.TipoNatureza != "DE")
      recusa("Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!");
    if (ufDestino == "EX" && n.TipoNatureza != "EI")
      recusa("Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !");
    if (ufEmpresa != ufDestino && n.TipoNatureza != "FE" && ufDestino != "EX")
      recusa("Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!");
  }
  return n;
}

std::string SqlPesquisaNaturezas(const std::string& tag, int validaCfop, const std::string& ufEmpresa,
                                 const std::string& ufDestino) {
  if (validaCfop != 1)
    return "SELECT " + tag +
           " NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\"   FROM KORDA_MAT.NATUREZA_OPERACAO  WHERE "
           "OPERACAO = 'S'  ORDER BY NOME ";
  std::string tipo = TipoNaturezaExigido(ufEmpresa, ufDestino);
  // The caption of the name column depends on the kind, so a caller cannot count on one fixed
  // column title.
  std::string titulo = tipo == "DE" ? "Nome" : "Descrição";
  return "SELECT " + tag + " NOME \"" + titulo +
         "\", CODIGO_NATUREZA_OPERACAO \"Código\"   FROM KORDA_MAT.NATUREZA_OPERACAO  WHERE TIPO_NATUREZA = '" + tipo +
         "'    AND OPERACAO      = 'S'  ORDER BY NOME ";
}

}  // namespace NaturezaOperacaoSaida
