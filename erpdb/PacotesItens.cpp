#include "erpdb/PacotesItens.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/db/DbError.h"
#include "platform/rtl/Format.h"

namespace erpdb {
namespace {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

// A number argument, Null as 0.
double Num(const CallContext& x, size_t i) {
  Variant v = x.Arg(i);
  return v.IsNullOrEmpty() ? 0 : v.AsFloat();
}

// The database's ROUND on numbers: half away from zero on the decimal value.
double R2(double v) { return rtl::RoundHalfUp(v, 2); }

// The incoming DIFAL forms: "U" is the single base (the goods value); any other form is the double
// base, the goods value without the origin state's ICMS grossed up by the internal rate.
bool BaseUnica(const CallContext& x) { return rtl::VarToStr(x.Arg(0)) == "U"; }

// The items of an invoice in one shape: CFOP, ICMS situation, then base, rate and value of ICMS,
// IPI, PIS and COFINS.
const char* kItensDaNota =
    "SELECT CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, "
    "VALOR_ICMS_NFE, BASE_CALCULO_IPI, ALIQUOTA_IPI_NFE, VALOR_IPI_NFE, BASE_CALCULO_PIS, ALIQUOTA_PERCENTUAL_PIS, "
    "VALOR_PIS_NFE, BASE_CALCULO_COFINS, ALIQUOTA_PERCENTUAL_COFINS, VALOR_COFINS_NFE FROM ("
    "SELECT I.CODIGO_NATUREZA_OPERACAO, I.SITUACAO_TRIBUTARIA_ICMS, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS_NFE, "
    "I.VALOR_ICMS_NFE, I.BASE_CALCULO_IPI, I.ALIQUOTA_IPI_NFE, I.VALOR_IPI_NFE, I.BASE_CALCULO_PIS, "
    "I.ALIQUOTA_PERCENTUAL_PIS, I.VALOR_PIS_NFE, I.BASE_CALCULO_COFINS, I.ALIQUOTA_PERCENTUAL_COFINS, "
    "I.VALOR_COFINS_NFE FROM KORDA_VEN.ITEM_SAIDA_PRODUTO I WHERE I.SEQUENCIAL_NOTA_SAIDA = :1 "
    "AND I.CODIGO_NATUREZA_OPERACAO IS NOT NULL "
    "UNION ALL SELECT S.CODIGO_NATUREZA_OPERACAO, S.SITUACAO_TRIBUTARIA_ICMS, S.BASE_CALCULO_ICMS, "
    "S.ALIQUOTA_ICMS_NFE, S.VALOR_ICMS_NFE, S.BASE_CALCULO_IPI, S.ALIQUOTA_IPI_NFE, S.VALOR_IPI_NFE, "
    "S.BASE_CALCULO_PIS, S.ALIQUOTA_PERCENTUAL_PIS, S.VALOR_PIS_NFE, S.BASE_CALCULO_COFINS, "
    "S.ALIQUOTA_PERCENTUAL_COFINS, S.VALOR_COFINS_NFE FROM KORDA_MAT.ITEM_NOTA_SERVICO S "
    "WHERE S.SEQUENCIAL_NOTA_SAIDA = :1 AND S.CODIGO_NATUREZA_OPERACAO IS NOT NULL "
    "UNION ALL SELECT D.CODIGO_NATUREZA_OPERACAO, D.SITUACAO_TRIBUTARIA_ICMS, D.BASE_CALCULO_ICMS, "
    "D.ALIQUOTA_ICMS_NFE, D.VALOR_ICMS_NFE, D.BASE_CALCULO_IPI, D.ALIQUOTA_IPI_NFE, D.VALOR_IPI_NFE, "
    "D.BASE_CALCULO_PIS, D.ALIQUOTA_PERCENTUAL_PIS, D.VALOR_PIS_NFE, D.BASE_CALCULO_COFINS, "
    "D.ALIQUOTA_PERCENTUAL_COFINS, D.VALOR_COFINS_NFE FROM KORDA_MAT.ITEM_NOTA_DEVOLUCAO D "
    "JOIN KORDA_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = D.ID_NOTA_DEVOLUCAO "
    "WHERE ND.SEQUENCIAL_NOTA_SAIDA = :1 AND D.CODIGO_NATUREZA_OPERACAO IS NOT NULL)";

void ReconstroiTributacao(CallContext& x) {
  auto itens = x.sql.Select(kItensDaNota, {x.Arg(0)});
  if (itens.empty()) return;
  // (CFOP, tax type, taxation type, rate) -> base, amount.
  std::map<std::tuple<double, int, int, double>, std::pair<double, double>> linhas;
  auto num = [](const Variant& v) { return v.IsNullOrEmpty() ? 0.0 : v.AsFloat(); };
  for (auto& i : itens) {
    double cfop = num(i[0]);
    auto tipo = x.sql.Select(
        "SELECT NVL(CODIGO_TIPO_TRIBUTACAO, 3) FROM KORDA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = "
        ":1",
        {i[1]});
    int tributacao = tipo.empty() ? 3 : static_cast<int>(tipo[0][0].AsInteger());
    auto& icms = linhas[{cfop, 1, tributacao, num(i[3])}];
    icms.first += num(i[2]);
    icms.second += num(i[4]);
    for (int imposto = 2; imposto <= 4; ++imposto) {
      size_t k = 5 + static_cast<size_t>(imposto - 2) * 3;
      if (num(i[k + 2]) <= 0) continue;
      auto& l = linhas[{cfop, imposto, 1, num(i[k + 1])}];
      l.first += num(i[k]);
      l.second += num(i[k + 2]);
    }
  }
  x.sql.Exec("DELETE FROM KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1", {x.Arg(0)});
  for (auto& [chave, valores] : linhas) {
    auto& [cfop, imposto, tributacao, aliquota] = chave;
    x.sql.Exec(
        "INSERT INTO KORDA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
        "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
        "IMPOSTO_DEBITADO) VALUES (KORDA_FIS.SQ_TRIBUTACAO_SAIDA.NEXTVAL, :1, :2, :3, :4, :5, :6, :7)",
        {x.Arg(0), Variant(cfop), Variant(imposto), Variant(tributacao), Variant(R2(valores.first)), Variant(aliquota),
         Variant(R2(valores.second))});
  }
}

}  // namespace

void RegisterPacotesItens(db::Catalog& c) {
  // The invoice's tax summary lines rebuilt from its items (billing, stand-alone or returned): per
  // CFOP, one ICMS line per taxation type of the item's ICMS situation (3, other, when it has none)
  // and rate; IPI, PIS and COFINS lines per CFOP and rate for the items that carry a value of that
  // tax, taxed. Bases and amounts are the sums of the items'. An invoice without items keeps the
  // lines it has.
  c.Register(Routine{"KORDA_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_RESUMIDA",
                     {{"P_SEQUENCIAL_NOTA_SAIDA", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       auto nota = x.sql.Select(
                           "SELECT COUNT(*) FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1", {x.Arg(0)});
                       if (nota.empty() || nota[0][0].AsInteger() == 0)
                         db::RaiseOra(20001, "Nota fiscal " + rtl::VarToStr(x.Arg(0)) + " não encontrada.");
                       ReconstroiTributacao(x);
                       return Variant::Null();
                     }});
  // The ICMS of an invoice item. The item takes its share of the invoice's discounts and accessory
  // expenses by its goods value over the invoice's products total (none when that total is not
  // above 0), rounded to cents. A taxation type other than 1 (taxed) carries no ICMS: rate,
  // reduction, base and value become 0. Otherwise, when asked, the base is the goods value less
  // the discount share, plus the expense share, the freight and the IPI given, reduced by the
  // reduction percentage (a reduction of 100 or more leaves no base) and never negative; and the
  // value is the base times the rate. Bases and values are rounded to cents. A transfer invoice
  // (p_transferencia_icms = 1) is computed the same way.
  c.Register(Routine{"KORDA_MAT.PKG_NOTA_ENTRADA.CALCULOICMS",
                     {{"P_DESCONTOS", ParamDir::In},
                      {"P_VALOR_MERCADORIA", ParamDir::In},
                      {"P_TOTAL_PRODUTOS", ParamDir::In},
                      {"P_DESPESAS_ACESSORIAS_NOTA", ParamDir::In},
                      {"P_VALOR_FRETE", ParamDir::In},
                      {"P_VALOR_IPI", ParamDir::In},
                      {"P_TIPO_TRIBUTACAO_ICMS", ParamDir::In},
                      {"P_ATUALIZA_BASE", ParamDir::In},
                      {"P_ATUALIZA_VALOR_IMPOSTO", ParamDir::In},
                      {"P_TRANSFERENCIA_ICMS", ParamDir::In},
                      {"P_ALIQUOTA_ICMS", ParamDir::InOut},
                      {"P_REDUCAO_ICMS", ParamDir::InOut},
                      {"P_BASE_CALCULO_ICMS", ParamDir::InOut},
                      {"P_VALOR_DESCONTO", ParamDir::InOut},
                      {"P_DESPESAS_ACESSORIAS_ITEM", ParamDir::InOut},
                      {"P_VALOR_ICMS_NFE", ParamDir::InOut}},
                     false,
                     false,
                     [](CallContext& x) {
                       enum { kAliquota = 10, kReducao, kBase, kDesconto, kDespesas, kValor };
                       double mercadoria = Num(x, 1), total = Num(x, 2);
                       double parte = total > 0 ? mercadoria / total : 0;
                       double desconto = R2(Num(x, 0) * parte), despesas = R2(Num(x, 3) * parte);
                       x.args[kDesconto] = Variant(desconto);
                       x.args[kDespesas] = Variant(despesas);
                       if (Num(x, 6) != 1) {
                         for (int i : {kAliquota, kReducao, kBase, kValor}) x.args[i] = Variant(0.0);
                         return Variant::Null();
                       }
                       double reducao = Num(x, kReducao), base = Num(x, kBase);
                       if (Num(x, 7) == 1) {
                         double bruto = mercadoria - desconto + despesas + Num(x, 4) + Num(x, 5);
                         base = reducao >= 100 ? 0 : R2(bruto * (1 - reducao / 100));
                         if (base < 0) base = 0;
                         x.args[kBase] = Variant(base);
                       }
                       if (Num(x, 8) == 1) x.args[kValor] = Variant(R2(base * Num(x, kAliquota) / 100));
                       return Variant::Null();
                     }});
  // The invoice's weights under billing method B: the net weight is the sum of its items' weights,
  // an item with weighings (batch rows) counting their weights; the gross weight keeps the tare it
  // had over the net weight (none when it was below). It runs in the caller's transaction.
  c.Register(Routine{
      "KORDA_VEN.PKG_NOTA_SAIDA.CALCULA_PESO_B",
      {{"P_SEQUENCIAL_NOTA_SAIDA", ParamDir::In}},
      false,
      false,
      [](CallContext& x) {
        auto nota = x.sql.Select(
            "SELECT NVL(PESO_LIQUIDO, 0), NVL(PESO_BRUTO, 0) FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = "
            ":1",
            {x.Arg(0)});
        if (nota.empty()) db::RaiseOra(20001, "Nota fiscal " + rtl::VarToStr(x.Arg(0)) + " não encontrada.");
        auto soma = x.sql.Select(
            "SELECT NVL(SUM(NVL((SELECT SUM(L.PESO) FROM KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE L "
            "WHERE L.ID_ITEM_SAIDA_PRODUTO = I.ID_ITEM_SAIDA_PRODUTO), NVL(I.PESO, 0))), 0) "
            "FROM KORDA_VEN.ITEM_SAIDA_PRODUTO I WHERE I.SEQUENCIAL_NOTA_SAIDA = :1",
            {x.Arg(0)});
        double liquido = rtl::RoundHalfUp(soma[0][0].AsFloat(), 3);
        double tara = nota[0][1].AsFloat() - nota[0][0].AsFloat();
        x.sql.Exec(
            "UPDATE KORDA_MAT.NOTA_SAIDA SET PESO_LIQUIDO = :1, PESO_BRUTO = :2 WHERE SEQUENCIAL_NOTA_SAIDA = :3",
            {Variant(liquido), Variant(liquido + (tara > 0 ? tara : 0)), x.Arg(0)});
        return Variant::Null();
      }});
  // The DIFAL base of an incoming item. A base released by the caller (p_libera_base_dif_aliquota
  // = 1 with a base above 0) is kept. No goods value or no rate difference gives 0. Form "U": the
  // goods value. Other forms: (goods value - goods value x origin rate) / (1 - internal rate),
  // refused with ORA-01476 for an internal rate of 100 or more. Rounded to cents.
  c.Register(Routine{"KORDA_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA",
                     {{"P_FORMA_CALCULO_DIFAL", ParamDir::In},
                      {"P_VALOR_MERCADORIA", ParamDir::In},
                      {"P_DIFERENCIAL_ALIQUOTA", ParamDir::In},
                      {"P_ALIQUOTA_ESTADO_ORIGEM", ParamDir::In},
                      {"P_ALIQUOTA_ICMS_INTERNO", ParamDir::In},
                      {"P_LIBERA_BASE_DIF_ALIQUOTA", ParamDir::In},
                      {"P_BASE_DIFERENCIAL_ALIQUOTA", ParamDir::In}},
                     true,
                     true,
                     [](CallContext& x) {
                       double mercadoria = Num(x, 1), origem = Num(x, 3), interna = Num(x, 4);
                       if (Num(x, 5) == 1 && Num(x, 6) > 0) return Variant(Num(x, 6));
                       if (mercadoria <= 0 || Num(x, 2) <= 0) return Variant(0.0);
                       if (BaseUnica(x)) return Variant(R2(mercadoria));
                       if (interna >= 100) db::RaiseOra(1476, "divisor is equal to zero");
                       return Variant(R2((mercadoria - mercadoria * origem / 100) / (1 - interna / 100)));
                     }});
  // The DIFAL value of an incoming item on its base. Form "U": the base times the rate difference.
  // Other forms: the base times the internal rate less the origin state's ICMS on the goods value.
  // Never negative; rounded to cents.
  c.Register(Routine{"KORDA_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA",
                     {{"P_FORMA_CALCULO_DIFAL", ParamDir::In},
                      {"P_VALOR_MERCADORIA", ParamDir::In},
                      {"P_BASE_DIFERENCIAL_ALIQUOTA", ParamDir::In},
                      {"P_DIFERENCIAL_ALIQUOTA", ParamDir::In},
                      {"P_ALIQUOTA_ICMS_INTERNO", ParamDir::In},
                      {"P_ALIQUOTA_ESTADO_ORIGEM", ParamDir::In}},
                     true,
                     true,
                     [](CallContext& x) {
                       double mercadoria = Num(x, 1), base = Num(x, 2);
                       double v = BaseUnica(x) ? base * Num(x, 3) / 100
                                               : base * Num(x, 4) / 100 - mercadoria * Num(x, 5) / 100;
                       return Variant(v > 0 ? R2(v) : 0.0);
                     }});
}

}  // namespace erpdb
