#pragma once
// The tax calculations of an outgoing invoice item, shared by the billing item editor
// (U_NotasFiscaisFaturamentoItensDetalhe) and the stand-alone item editor
// (U_NotasFiscaisAvulsasItensDetalhe): ICMS value with deferral, ICMS ST, taxable quantity,
// monophasic fuel ICMS, DIFAL and the ICMS relief (by billing method, and the stand-alone rule).
//
// The editors copy the fields of the item row into these records, run the routine and write the
// results back. Roundings are half to even on the scaled value (Round2, Round4); values not said
// to be rounded stay unrounded. A refusal shows an error naming the field and ends in a silent
// abort (rtl::EAbort), leaving the record as it was.
#include <optional>
#include <string>

namespace CalculoItemSaida {

double Round2(double v);
double Round4(double v);

// `calculaICMS`: base × rate / 100, less the deferred share; unrounded.
double calculaICMS(double base, double aliquota, double diferido);

// `DBEdit41Exit` of the billing editor (only called with an ST rate above 0): the ST value less the
// own ICMS, of which the annulled share is taken off.
double ValorIcmsSt(double aliquotaSt, double baseSt, double aliquota, double base, double anulacaoProporcional);

// `DBEdit22Exit`/`DBEdit41Exit`/`DBEdit42Exit` of the stand-alone editor: ST base reduced, times the
// ST rate, less the item's ICMS value.
double ValorIcmsStAvulsa(double aliquotaSt, double baseSt, double reducaoSt, double valorIcms);

// The editors convert the item quantity into the taxable unit alike but for the pairs' edge cases:
// the billing editor keeps a quantity of 0 or less in every pair and gives 0 for "KG" against
// "MC"; the stand-alone editor gives 0 for a quantity of 0 or less in the two conversions and 0 for
// "KG" against "MC" whatever the quantity; the return editor gives 0 for a quantity of 0 or less in
// the three pairs and keeps the quantity for "KG" against "MC".
enum class TEditorItem { Faturamento, Avulsa, Devolucao };

// `QuantidadeUnidadeTributavel` (`QuantidadeTributavel` of the return editor): the item quantity
// in the product's taxable unit.
double QuantidadeUnidadeTributavel(double q, const std::string& unidadeItem, const std::string& unidadeTributavel,
                                   TEditorItem editor = TEditorItem::Faturamento);

// The item fields of the monophasic calculation.
struct TIcmsMonofasico {
  std::string CodigoSituacaoTributaria;  // the ICMS CST ("002", "015", "053", "061")
  double AliquotaIcmsNfe = 0;            // the ad-rem rate per taxable unit
  double PercentualIndiceMistura = 0;
  double AdRemIcmsReten = 0;
  double AdRemIcmsRet = 0;
  double PercentualDestino = 0;
  double IcmsDiferido = 0;
  double CodigoProdutoAnp = 0;
  // Stand-alone editor: a typed base (`BASE_ICMS_MANUAL` ≠ 0) is kept for CSTs 02, 15 and 53.
  bool BaseManual = false;
  // Results (and the base kept when typed).
  double BaseCalculoIcms = 0;
  double ValorIcmsNfe = 0;
  double BaseCalculo = 0;  // `BASE_CALCULO`, written by the billing editor only
  double QBCMonoReten = 0;
  double VICMSMonoReten = 0;
  double VICMSMonoOp = 0;
  double VICMSMonoDif = 0;
  double QBCMonoRet = 0;
  double VICMSMonoRet = 0;
};

// A rounding to a number of decimals.
using TArredonda = double (*)(int casas, double valor);
double ArredondaPar(int casas, double valor);  // half to even on the scaled value

// `CalculaIcmsMonofasico` with the taxable quantity q, by the last two characters of the CST, with
// the editor's rounding (the return editor rounds through the database). The caller runs it only
// for a monophasic CST. A blend index of 100 or more is refused for CST 15.
void CalculaIcmsMonofasico(TIcmsMonofasico& m, double q, TArredonda arredonda = ArredondaPar);

// The rates of an item ICMS group row (`KORDA_VEN.ITEM_GRUPO_ICMS`) by customer kind.
struct TGrupoIcms {
  std::optional<double> Aliquota, AliquotaConsumidorFinal, AliquotaSimplesNacional;
  std::optional<double> Reducao, ReducaoConsumidorFinal, ReducaoSimplesNacional;
  std::optional<double> IcmsDiferido, IcmsDiferidoConsumidorFinal, IcmsDiferidoSimplesNacional;
  int PossuiExcecSimplesNacional = 0;
};
struct TPadroesGrupoIcms {
  double Aliquota = 0, Reducao = 0, IcmsDiferido = 0;
};
// The group's rate, reduction and deferral for a customer in the simplified regime
// (`SIMPLES_NACIONAL`) and/or a final consumer (`CONSUMIDOR_FINAL`): the simplified regime's
// values where the group has that exception, else the final consumer's (falling back to the
// general ones), else the general ones; empty values count as 0; flags other than 0 and 1 give
// no deferral.
TPadroesGrupoIcms PadroesGrupoIcms(const TGrupoIcms& g, int simplesNacional, int consumidorFinal);

// `habilitarDIFAL` (`HabilitaAbaDifal` of the return editor): the DIFAL tab is shown for a CFOP of
// an interstate or foreign operation (first digit 6 or 7), hidden otherwise and for an empty CFOP.
bool AbaDifalVisivel(const std::string& cfop);

// The item and recipient fields of the DIFAL calculation.
struct TDifal {
  std::string FormaGrupo;  // the ICMS group's `forma_difal_consumidor_final` ("U", "D", "N")
  double AliqIcmsInternaUfDestino = 0;
  double AliquotaIcmsNfe = 0;
  std::optional<double> PercentualIcmsInterPart;
  std::optional<double> PercentualCombatePobreza;
  double AliqIntReducaoDestDifal = 0;
  double BaseCalculoIcms = 0;
  double ValorIcmsNfe = 0;
  double ValorTotal = 0;
  int NaoContribuinteIcms = 0;  // of the recipient
  int Indicador = 0;
  int ConsumidorFinal = 0;
  // Results.
  double AliquotaIcmsInter = 0;
  double BaseCalculoIcmsUfDestino = 0;
  double ValorIcmsInterUfDestino = 0;
  double ValorIcmsInterUfRem = 0;
  double ValorCombatePobreza = 0;
  std::string FormaCalculoDifal;
};

// `CalcularDIFAL`. Shows the information of a group that computes no DIFAL for a taxpayer final
// consumer; refuses a destination internal rate of 100 or more on the double base.
void CalcularDIFAL(TDifal& d);

// Inputs and outputs of the ICMS relief (names as the billing method tables use them).
struct TDesoneracao {
  double AD = 0;   // `ALIQUOTA_DESONERACAO`
  double AR = 0;   // `ALIQUOTA_REDUCAO` (`REDUCAO_BASE_ICMS` in the stand-alone editor)
  double BC = 0;   // `BASE_CALCULO_ICMS`
  double PNF = 0;  // `PRECO_NOTA_FISCAL` (the price base `ValorBaseDesoneracao` in the stand-alone editor)
  double VT = 0;   // `VALOR_TOTAL` (stand-alone editor)
  int TT = 0;
  std::optional<int> DIF;
  int RED = 0;
  int RS = 0;
  std::string CODE;
  bool EB = false;
  bool BEN = false;
  bool SUF = false;
  bool PUB = false;
  bool SuframaPreenchido = false;  // the invoice's `SUFRAMA` is not empty
  // The item's relief, read and written.
  double Valor = 0;
  std::optional<int> Motivo;
  std::optional<std::string> CodigoAjuste;
};

// `CalculaDesoneracaoIcms` of the billing editor, by the billing method (`calculo_faturamento`).
void CalculaDesoneracaoIcms(const std::string& metodo, TDesoneracao& d);
// `CalculaDesoneracaoIcms` of the stand-alone editor.
void CalculaDesoneracaoIcmsAvulsa(TDesoneracao& d);

}  // namespace CalculoItemSaida
