/*
 * Works out the tax fields of a return item in records the caller fills, and refuses some CST
 * changes. Roundings go through ArredondaBanco, so the percentage and the DIFAL steps cost a
 * database query each, while the PIS/COFINS values and the cattle total stay unrounded.
 * CalculaDifal overwrites its record in place, by one formula for form "U" and another for the
 * rest. Refusals show a message and throw rtl::EAbort.
 */
#include "invoices/CalculoItemDevolucao.h"

#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace CalculoItemDevolucao {

double ArredondaBanco(int casas, double valor) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select round(:valor,:casas_decimais) valor from dual ");
  q.ParamByName("valor").SetAsFloat(valor);
  q.ParamByName("casas_decimais").SetAsInteger(casas);
  q.Open();
  return q.FieldByName("valor")->AsFloat();
}

void RecalculaBasePisCofins(TBasePisCofins& p) {
  // The deductions can exceed the base, so the result stops at 0: 1000 less 180 of ICMS and 20 of
  // FECP gives 800, but 150 less the same gives 0.
  auto base = [&p](bool deduzIcms, bool deduzFecp) {
    double b =
        p.BaseCalculoIcms - (deduzIcms ? p.ValorIcmsDestacadoNfe : 0) - (deduzFecp ? p.DifalValorCombatePobreza : 0);
    return b < 0 ? 0 : b;
  };
  p.BasePis = base(p.DeduzIcmsPis, p.DeduzFecpPis);
  p.BaseCofins = base(p.DeduzIcmsCofins, p.DeduzFecpCofins);
  if (p.BasePis > 0 && p.AliquotaPis > 0) p.ValorPis = p.AliquotaPis * p.BasePis / 100;
  if (p.BaseCofins > 0 && p.AliquotaCofins > 0) p.ValorCofins = p.AliquotaCofins * p.BaseCofins / 100;
}

std::optional<double> PercentualDevolvido(double quantidadeDigitada, double quantidadeEntrada, double ipiDevolvido) {
  // The negated test also sends NaN here. 3 typed of 12 received gives 25; the result is not
  // capped at 100.
  if (!(quantidadeEntrada > 0 && quantidadeDigitada > 0 && ipiDevolvido > 0)) return std::nullopt;
  return ArredondaBanco(2, quantidadeDigitada / quantidadeEntrada * 100);
}

void CalculaDifal(TDifalEntrada& d, double baseDifal, double valorDifal) {
  auto R2 = [](double v) { return ArredondaBanco(2, v); };
  double part = d.PercentualPartilha.value_or(0) > 0 ? *d.PercentualPartilha : 100;
  double pob = d.PercentualPobreza.value_or(0) > 0 ? *d.PercentualPobreza : 0;
  // The defaults are written back: an empty or non-positive share becomes 100, and such a
  // PercentualPobreza becomes 0.
  d.PercentualPartilha = part;
  d.PercentualPobreza = pob;
  d.FormaCalculoDifal = d.Forma;
  double dest = d.AliquotaIcmsDestino, inter = d.AliquotaInterestadual, red = d.AliquotaReducaoDestino;
  if (dest <= 0 || inter <= 0 || part <= 0) {
    d.ValorIcmsInicio = d.ValorIcmsDestino = d.ValorCombatePobreza = 0;
    return;
  }
  // The result amounts keep what they held on entry; the two percentages and the form are already
  // set.
  if (d.ValorMercadoria <= 0) return;
  double base = d.BaseCalculoIcms;
  double b = baseDifal, q = valorDifal;
  double orig = R2(base * inter / 100);
  if (d.Forma == "U") {
    d.BaseIcmsDestino = b;
    // Without a reduction q stays the value passed in. Base 1000, rates 18 and 12, reduction 10:
    // 18 % of 900 is 162, less 120 gives 42.
    if (red > 0) {
      double r = R2(b - red * b / 100);
      q = R2(dest / 100 * r) - orig;
    }
    d.ValorIcmsDestino = R2(part / 100 * q);
    d.ValorIcmsInicio = R2((100 - part) / 100 * q);
    d.ValorCombatePobreza = pob <= 0 ? 0 : R2(pob / 100 * d.BaseIcmsDestino);
    return;
  }
  if (red <= 0 && pob <= 0) {
    d.BaseIcmsDestino = b;
  } else {
    // The base is grossed up by what is left of 100 % after the destination rate.
    if (dest >= 100) {
      ui::MessageDlg("A Alíquota UF Término deve ser menor que 100!", ui::TMsgDlgType::mtError, ui::mbOK);
      throw rtl::EAbort();
    }
    // Base 1000, rates 18 and 12, pob 2, no reduction: 880 / 0.80 = 1100, 20 % of it is 220, less
    // 120 leaves 100. ValorCombatePobreza takes 20, and a share of 60 splits the other 80 into 48
    // and 32.
    double r = R2(base - orig);
    if (red > 0) r = R2(r - red * r / 100);
    double aliquota = (dest + pob) / 100;
    // Rates of 99 and 2 would make the divisor negative; the destination rate alone keeps it above
    // 0.
    if (aliquota >= 1) aliquota = dest / 100;
    d.BaseIcmsDestino = R2(r / (1 - aliquota));
    q = R2(d.BaseIcmsDestino * aliquota) - orig;
  }
  d.ValorCombatePobreza = pob <= 0 ? 0 : R2(pob / 100 * base);
  d.ValorIcmsDestino = R2((q - d.ValorCombatePobreza) * part / 100);
  // Taken as the remainder, so that both parts add up to the amount split.
  d.ValorIcmsInicio = R2((q - d.ValorCombatePobreza) - d.ValorIcmsDestino);
}

bool CstMonofasica(const std::string& cst) { return cst == "002" || cst == "015" || cst == "053" || cst == "061"; }

void ValidaTrocaSituacaoIcms(bool anteriorMonofasica, bool mostrada015, const std::string& novaCst,
                             const std::function<void()>& aoRecusar) {
  auto recusa = [&aoRecusar](const std::string& mensagem) {
    ui::MessageDlg(mensagem, ui::TMsgDlgType::mtInformation, ui::mbOK);
    if (aoRecusar) aoRecusar();
    throw rtl::EAbort();
  };
  bool nova = CstMonofasica(novaCst);
  if (anteriorMonofasica && !nova)
    recusa(
        "Não é possível gravar! A Situação Tributária de ICMS deste item é de Tributação Monofásica e não pode ser "
        "modificada para outra que não seja do mesmo tipo!");
  if (!anteriorMonofasica && nova)
    recusa(
        "Não é possível gravar! A Situação Tributária de ICMS deste item NÃO é de Tributação Monofásica e não pode "
        "ser modificada para uma que seja do tipo Monofásico. A alteração deve ser feita para uma situação "
        "tributária do mesmo tipo.");
  if (!nova) return;
  // Both CSTs are monophasic by now: "002" to "061" passes, "015" to "053" is refused.
  if (mostrada015 != (novaCst == "015"))
    recusa("Não é permitido alterar a situação Tributária do item quando ela reflete no Valor Total da Nota!.");
}

double ValorTotalItemGado(double quantidade, double valorUnitario) { return quantidade * valorUnitario; }

}  // namespace CalculoItemDevolucao
