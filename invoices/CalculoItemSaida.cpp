/*
 * Computes the ICMS amounts of an outgoing item without touching the database: the caller fills a
 * record or passes plain numbers, and the routine returns a value or writes its results into the
 * same record. The monophasic calculation picks its formula by the CST suffix and rounds through a
 * function pointer, while DIFAL uses Round2 directly. The relief routines share the Desoneracao
 * helper, a thin wrapper holding a reference to the caller's record, so each step sees what
 * earlier ones wrote. Rates are percentages, and formulas that divide by what a rate leaves of 100
 * % refuse 100 or more through Recusa.
 */
#include "invoices/CalculoItemSaida.h"

#include <cctype>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace CalculoItemSaida {

namespace {

// Does not return, so callers need no else branch: the division after a refused rate is never
// reached.
[[noreturn]] void Recusa(const std::string& mensagem) {
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
  throw rtl::EAbort();
}

std::string Maiusculas(std::string s) {
  // The cast matters: std::toupper is undefined for the negative values a plain char may hold for
  // accented letters.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The last two characters of the CST read as a number (0 when not numeric).
int SufixoCst(const std::string& cst) {
  if (cst.size() < 2) return 0;
  int n = 0;
  for (char c : cst.substr(cst.size() - 2)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Comparing doubles with == is exact here, since whole numbers of this size have an exact double
// form.
bool AnpComPercentualDestino(double anp) { return anp == 420102004 || anp == 420102005 || anp == 420105001; }

}  // namespace

double ArredondaPar(int casas, double valor) { return rtl::RoundHalfEvenScaled(valor, casas); }
// Ties go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38.
double Round2(double v) { return rtl::RoundHalfEvenScaled(v, 2); }
double Round4(double v) { return rtl::RoundHalfEvenScaled(v, 4); }

double calculaICMS(double base, double aliquota, double diferido) {
  double valor = base * aliquota / 100;
  // Base 1000 at 18 % with 50 % deferred gives 90.
  return (1 - diferido / 100) * valor;
}

double ValorIcmsSt(double aliquotaSt, double baseSt, double aliquota, double base, double anulacaoProporcional) {
  double proprio = aliquota / 100 * base;
  // ST of 18 % on 1400 is 252; own ICMS of 12 % on 1000 is 120, leaving 132. With 50 % annulled
  // just 60 is taken off, leaving 192. The result can be negative.
  return aliquotaSt / 100 * baseSt - (proprio - proprio * anulacaoProporcional / 100);
}

double ValorIcmsStAvulsa(double aliquotaSt, double baseSt, double reducaoSt, double valorIcms) {
  // 1400 reduced by 10 % is 1260; 18 % of it is 226.80, less an ICMS value of 120 gives 106.80.
  return (baseSt - reducaoSt * baseSt / 100) * aliquotaSt / 100 - valorIcms;
}

double QuantidadeUnidadeTributavel(double q, const std::string& unidadeItem, const std::string& unidadeTributavel,
                                   TEditorItem editor) {
  std::string item = Maiusculas(unidadeItem);
  // Just the item's unit is upper-cased, so the taxable unit must arrive in upper case to match.
  const std::string& trib = unidadeTributavel;
  if (item == trib) return q;
  // What a quantity of 0 or less gives in the conversions.
  double naoPositiva = editor == TEditorItem::Faturamento ? q : 0;
  if (trib == "TON" && item == "KG") return q > 0 ? q / 1000 : naoPositiva;
  if (trib == "G" && item == "KG") return q > 0 ? q * 1000 : naoPositiva;
  if (trib == "KG" && item == "MC") {
    if (editor == TEditorItem::Devolucao) return q > 0 ? q : 0;
    return editor == TEditorItem::Avulsa || q > 0 ? 0 : q;
  }
  // A pair not listed above passes the quantity through unconverted.
  return q;
}

void CalculaIcmsMonofasico(TIcmsMonofasico& m, double q, TArredonda arredonda) {
  auto R2 = [arredonda](double v) { return arredonda(2, v); };
  auto R4 = [arredonda](double v) { return arredonda(4, v); };
  // The switch sees two digits, so "102" would be handled like "002"; the caller has to check the
  // CST first.
  switch (SufixoCst(m.CodigoSituacaoTributaria)) {
    case 2:
      if (!m.BaseManual) m.BaseCalculoIcms = q;
      m.ValorIcmsNfe = R2(m.AliquotaIcmsNfe * m.BaseCalculoIcms);
      m.BaseCalculo = m.BaseCalculoIcms;
      break;
    case 15: {
      // The index is tested before the first write, so a refusal leaves the record as it came.
      double indice = m.PercentualIndiceMistura;
      // The retention base grosses the base up by the blend: an index of 100 leaves no base to gross up.
      if (indice >= 100) Recusa("O Percentual do Índice de Mistura deve ser menor que 100!");
      if (!m.BaseManual) m.BaseCalculoIcms = R4(q - q * indice / 100);
      m.ValorIcmsNfe = R2(m.AliquotaIcmsNfe * m.BaseCalculoIcms);
      // With q 1000 and an index of 12 the base is 880; 880 / 0.88 restores 1000, and 12 % of that
      // gives 120. A typed base goes through the same formula.
      m.QBCMonoReten = R2(m.BaseCalculoIcms / (1 - indice / 100) * indice / 100);
      m.VICMSMonoReten = R2(m.AdRemIcmsReten * m.QBCMonoReten);
      if (m.PercentualDestino > 0 && AnpComPercentualDestino(m.CodigoProdutoAnp)) {
        // Up to 2 the destination share is a fraction, above it a percentage.
        double d = m.PercentualDestino > 2 ? 100 : 1;
        // A retained value of 180 becomes 90 with a share of 50 and also with 0.5.
        m.VICMSMonoReten = R2(m.VICMSMonoReten * m.PercentualDestino / d);
      }
      m.BaseCalculo = m.BaseCalculoIcms;
      break;
    }
    case 53:
      if (!m.BaseManual) m.BaseCalculoIcms = q;
      m.VICMSMonoOp = R2(m.AliquotaIcmsNfe * m.BaseCalculoIcms);
      // An operation value of 1000 with 30 % deferred gives 300 here and 700 in ValorIcmsNfe.
      m.VICMSMonoDif = m.IcmsDiferido <= 0 ? 0 : R2(m.IcmsDiferido / 100 * m.VICMSMonoOp);
      m.ValorIcmsNfe = R2(m.VICMSMonoOp - m.VICMSMonoDif);
      m.BaseCalculo = m.BaseCalculoIcms;
      break;
    case 61:
      // The base is cleared even when it was typed; the quantity goes to the retained fields
      // instead.
      m.BaseCalculoIcms = 0;
      m.ValorIcmsNfe = 0;
      m.BaseCalculo = 0;
      m.QBCMonoRet = q;
      m.VICMSMonoRet = R2(m.AdRemIcmsRet * m.QBCMonoRet);
      break;
    default: break;
  }
}

TPadroesGrupoIcms PadroesGrupoIcms(const TGrupoIcms& g, int simplesNacional, int consumidorFinal) {
  bool excecao = simplesNacional == 1 && g.PossuiExcecSimplesNacional == 1;
  auto escolhe = [&](const std::optional<double>& geral, const std::optional<double>& cf,
                     const std::optional<double>& sn) -> std::optional<double> {
    // There is no fallback here: an empty simplified-regime value ends as 0, even when the general
    // rate is 18. An empty final-consumer value does fall back to 18.
    if (excecao) return sn;
    if (consumidorFinal == 1) return cf ? cf : geral;
    return geral;
  };
  TPadroesGrupoIcms p;
  p.Aliquota = escolhe(g.Aliquota, g.AliquotaConsumidorFinal, g.AliquotaSimplesNacional).value_or(0);
  p.Reducao = escolhe(g.Reducao, g.ReducaoConsumidorFinal, g.ReducaoSimplesNacional).value_or(0);
  // Other flag values, such as 2, still get a rate and a reduction through escolhe, but the
  // deferral stays 0.
  bool flagsValidas = (simplesNacional == 0 || simplesNacional == 1) && (consumidorFinal == 0 || consumidorFinal == 1);
  if (flagsValidas)
    p.IcmsDiferido = escolhe(g.IcmsDiferido, g.IcmsDiferidoConsumidorFinal, g.IcmsDiferidoSimplesNacional).value_or(0);
  return p;
}

bool AbaDifalVisivel(const std::string& cfop) { return !cfop.empty() && (cfop[0] == '6' || cfop[0] == '7'); }

void CalcularDIFAL(TDifal& d) {
  std::string f = d.FormaGrupo;
  // Empty means the whole share, 100, but a stored 0 fails the next test and gives zero amounts.
  double partilha = d.PercentualIcmsInterPart.value_or(100);
  if (!(d.AliqIcmsInternaUfDestino > 0 && d.AliquotaIcmsNfe > 0 && partilha > 0)) {
    d.ValorIcmsInterUfRem = d.ValorIcmsInterUfDestino = d.ValorCombatePobreza = 0;
    d.FormaCalculoDifal = f;
    return;
  }
  double pobreza = d.PercentualCombatePobreza.value_or(0) > 0 ? *d.PercentualCombatePobreza : 0;
  double dest = d.AliqIcmsInternaUfDestino;
  double red = d.AliqIntReducaoDestDifal;
  // Set after the early return, so an item without the needed rates keeps its earlier interstate
  // rate and destination base.
  d.AliquotaIcmsInter = d.AliquotaIcmsNfe;
  bool consumidorFinal = d.Indicador == 1 && d.ConsumidorFinal == 1;
  // A recipient marked as non-taxpayer takes this branch whatever form the group names; form "U"
  // itself needs a final consumer.
  if (d.NaoContribuinteIcms == 1 || (f == "U" && consumidorFinal)) {
    f = "U";
    d.BaseCalculoIcmsUfDestino = d.BaseCalculoIcms;
    double b = d.BaseCalculoIcmsUfDestino;
    // The reduction lowers the base of the difference but not that of ValorCombatePobreza. Base
    // 1000, rate 18, reduction 10 and ICMS 120: 162 less 120 gives 42.
    if (red > 0) b = Round2(b - red * b / 100);
    double dif = Round2(dest / 100 * b) - d.ValorIcmsNfe;
    d.ValorIcmsInterUfDestino = Round2(partilha / 100 * dif);
    d.ValorIcmsInterUfRem = Round2(dif * (100 - partilha) / 100);
    d.ValorCombatePobreza = pobreza <= 0 ? 0 : Round2(pobreza / 100 * d.BaseCalculoIcmsUfDestino);
  } else if (f == "D" && consumidorFinal) {
    if (dest >= 100) {
      // The double base divides by what is left of 100 % after the destination rate.
      d.FormaCalculoDifal = f;
      Recusa("A Alíquota ICMS Interna UF Destino deve ser menor que 100!");
    }
    // Total 1000, ICMS 120, rates 18 and 12, pobreza 2: 880 / 0.80 = 1100, 20 % of it is 220, less
    // 120 leaves 100. ValorCombatePobreza takes 20, and a share of 60 splits 80 into 48 and 32.
    double v = Round2(d.ValorTotal - d.ValorIcmsNfe);
    if (red > 0) v = Round2(v - red * v / 100);
    double r = (dest + pobreza) / 100;
    // Keeps the divisor above 0 when both rates reach 100 together, as 99 and 2 do.
    if (r >= 1) r = dest / 100;
    d.BaseCalculoIcmsUfDestino = Round2(v / (1 - r));
    double valorDestino = Round2(r * d.BaseCalculoIcmsUfDestino);
    double valorOrigem = Round2(d.AliquotaIcmsInter * d.ValorTotal / 100);
    d.ValorCombatePobreza = pobreza <= 0 ? 0 : Round2(pobreza / 100 * d.ValorTotal);
    double dif = valorDestino - valorOrigem;
    d.ValorIcmsInterUfDestino = Round2((dif - d.ValorCombatePobreza) * partilha / 100);
    d.ValorIcmsInterUfRem = Round2(dif - d.ValorCombatePobreza - d.ValorIcmsInterUfDestino);
  } else {
    d.BaseCalculoIcmsUfDestino = d.ValorIcmsInterUfDestino = d.ValorIcmsInterUfRem = d.ValorCombatePobreza = 0;
    // Forms "U" and "D" end here without a message when the recipient is not a final consumer.
    if (f == "N" || f.empty())
      ui::MessageDlg(
          "Não é possível realizar esta operação porque o Grupo de ICMS está configurado para não calcular DIFAL "
          "para cliente Consumidor Final Contribuinte de ICMS!",
          ui::TMsgDlgType::mtInformation, ui::mbOK);
    f = "N";
  }
  // A destination value of 0 is recorded as no DIFAL, whichever formula ran.
  if (d.ValorIcmsInterUfDestino == 0) f = "N";
  d.FormaCalculoDifal = f;
}

namespace {

// The relief formulas and actions over one item.
struct Desoneracao {
  TDesoneracao& d;

  double Divisor() const {
    // The gross-up divides by what is left of 100 % after the relief rate.
    if (d.AD >= 100) Recusa("A Alíquota de Desoneração deve ser menor que 100!");
    return 1 - d.AD / 100;
  }
  double Base() const { return d.AD / 100 * d.BC; }
  // A net price of 820 at 18 % is grossed up to 1000, and the relief is 180.
  double Bruto(double preco) const { return preco / Divisor() * (d.AD / 100); }
  double Reduzido(double preco, double reducao) const {
    double divisor = Divisor();
    // Price 800, relief 20 %, reduction 50 %: 0.9 × 800 / 0.8 = 900, less 800 gives 100.
    return (1 - d.AD / 100 * (1 - reducao / 100)) * preco / divisor - preco;
  }
  int Dif() const { return d.DIF.value_or(0); }
  bool Elegivel() const { return d.EB && d.AD > 0 && d.BEN; }

  void Define(double valor, int motivo) {
    d.Valor = valor;
    // A result of 0 or less is stored, but the motive keeps its earlier value.
    if (d.Valor > 0) d.Motivo = motivo;
  }
  void DefineComCodigo(double valor) {
    Define(valor, 9);
    if (d.Valor > 0) d.CodigoAjuste = d.CODE;
  }
  void Limpa() {
    // Without a positive relief nothing is touched, so a motive already on the item survives.
    if (d.Valor <= 0) return;
    d.Valor = 0;
    d.Motivo.reset();
    d.CodigoAjuste.reset();
  }
  void RegraR() {
    if (Dif() == 0 && d.RED >= 1) {
      if (d.AR > 0) DefineComCodigo(Reduzido(d.PNF, d.AR));
      else Limpa();
    } else if (Dif() == 1) {
      DefineComCodigo(Bruto(d.PNF));
    } else {
      Limpa();
    }
  }
  void RegraH() {
    // Apart from this case the rule never clears: with a DIF other than 1 the earlier relief stays
    // and, if positive, is stamped with motive 9 and the code.
    if (Dif() == 0 && d.RED >= 1) return RegraR();
    if (Dif() == 1) d.Valor = Bruto(d.PNF);
    if (d.Valor > 0) {
      d.Motivo = 9;
      d.CodigoAjuste = d.CODE;
    }
  }
  // SUFRAMA or public-body relief of "METODO_M" and "METODO_H"; true when it applied.
  bool Passo0() {
    if (!d.SUF && !d.PUB) return false;
    // Motive 8 needs a public body and an empty SUFRAMA on the invoice; otherwise 7 is used, even
    // when PUB is set.
    Define(Base(), d.PUB && !d.SuframaPreenchido ? 8 : 7);
    return true;
  }
  // The table shared by "METODO_E", "METODO_H", "METODO_O" and "METODO_P".
  void TabelaRs1(bool regraH) {
    if (!Elegivel()) return Limpa();
    // An eligible item with another RS keeps the relief it had, while an ineligible one is cleared
    // above.
    if (d.RS != 1) return;
    if (d.TT != 1) return DefineComCodigo(Bruto(d.PNF));
    if (regraH) RegraH();
    else RegraR();
  }
};

}  // namespace

// A method name not tested here leaves the record untouched.
void CalculaDesoneracaoIcms(const std::string& metodo, TDesoneracao& d) {
  Desoneracao c{d};
  if (metodo == "METODO_M") {
    if (c.Passo0()) return;
    if (!c.Elegivel()) return c.Limpa();
    if (d.RS == 0) return c.Define(c.Base(), 9);
    if (d.TT == 1) return c.RegraR();
    return c.DefineComCodigo(c.Bruto(d.PNF));
  }
  if (metodo == "METODO_E") return c.TabelaRs1(false);
  if (metodo == "METODO_H") {
    if (c.Passo0()) return;
    return c.TabelaRs1(true);
  }
  if (metodo == "METODO_O" || metodo == "METODO_P") {
    if (d.SuframaPreenchido) return;
    return c.TabelaRs1(false);
  }
}

void CalculaDesoneracaoIcmsAvulsa(TDesoneracao& d) {
  Desoneracao c{d};
  if (d.SUF || d.PUB) {
    // Just the value is written: 18 % of a total of 500 gives 90.
    if (d.RS == 0 && d.EB && d.VT > 0) d.Valor = Round2(d.AD * d.VT / 100);
    return;
  }
  if (d.RS != 0 && d.VT > 0) {
    if (!c.Elegivel()) return c.Limpa();
    if (d.RS != 1) return;
    if (d.TT == 1 && c.Dif() == 0 && d.RED >= 1) {
      if (d.AR <= 0) return c.Limpa();
      d.Valor = c.Reduzido(d.PNF, d.AR);
    } else if (d.TT != 1 || c.Dif() == 1) {
      d.Valor = c.Bruto(d.PNF);
    } else {
      // Reached with TT 1 when neither the reduction nor the gross formula applies; the test below
      // then clears motive and code too.
      d.Valor = 0;
    }
    if (d.Valor > 0) {
      d.Motivo = 9;
      d.CodigoAjuste = d.CODE;
    } else if (d.TT == 1) {
      d.Valor = 0;
      d.Motivo.reset();
      d.CodigoAjuste.reset();
    }
    return;
  }
  if (d.RS == 0 && d.EB && d.VT > 0) d.Valor = Round2(d.AD * d.VT / 100);
}

}  // namespace CalculoItemSaida
