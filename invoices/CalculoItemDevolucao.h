#pragma once
// The tax calculations of a return item (the return item editor U_NotasFiscaisDevolucaoItensDetalhe)
// and of a cattle return item (U_NotasFiscaisGadoItensDetalhe). Unlike the billing editors, the
// return editor rounds through the database (`ArredondaBanco`: decimal ROUND, half away from zero).
// Its monophasic ICMS is CalculoItemSaida::CalculaIcmsMonofasico with that rounding and the taxable
// quantity of TEditorItem::Devolucao.
#include <functional>
#include <optional>
#include <string>

namespace CalculoItemDevolucao {

// `ArredondaBanco`: the value rounded to `casas` decimals by the database ("Data_Base").
double ArredondaBanco(int casas, double valor);

// `RecalculaBasePisCofins` once the supplier's injunction holds and the deduction flags are read
// (the PIS/COFINS situation's own when it has an exception, else the company's).
struct TBasePisCofins {
  double BaseCalculoIcms = 0;
  double ValorIcmsDestacadoNfe = 0;
  double DifalValorCombatePobreza = 0;
  bool DeduzIcmsPis = false, DeduzIcmsCofins = false, DeduzFecpPis = false, DeduzFecpCofins = false;
  double AliquotaPis = 0, AliquotaCofins = 0;
  // Results; a value is kept unless its base and rate are above 0.
  double BasePis = 0, BaseCofins = 0, ValorPis = 0, ValorCofins = 0;
};
void RecalculaBasePisCofins(TBasePisCofins& p);

// `CalculaPercentualDevolvido`: the share of the entry quantity typed on the return, rounded by the
// database; empty when the quantities or the returned IPI are not above 0 (the row keeps its value).
std::optional<double> PercentualDevolvido(double quantidadeDigitada, double quantidadeEntrada, double ipiDevolvido);

// The DIFAL fields of a return item.
struct TDifalEntrada {
  std::string Forma;  // the form of calculation ("U" or another)
  double BaseCalculoIcms = 0;
  double ValorMercadoria = 0;
  double AliquotaIcmsDestino = 0;
  double AliquotaInterestadual = 0;
  double AliquotaReducaoDestino = 0;
  std::optional<double> PercentualPartilha;
  std::optional<double> PercentualPobreza;
  // Results.
  double BaseIcmsDestino = 0;
  double ValorIcmsInicio = 0;
  double ValorIcmsDestino = 0;
  double ValorCombatePobreza = 0;
  std::string FormaCalculoDifal;
};

// `CalculaDifal` from the second step on, with the DIFAL base and value of the form as the
// database's package gives them. Refuses a destination rate of 100 or more where the base is
// grossed up by it.
void CalculaDifal(TDifalEntrada& d, double baseDifal, double valorDifal);

// `V_TributacaoMonofasica`'s test: the CST is "002", "015", "053" or "061".
bool CstMonofasica(const std::string& cst);

// `ValidaTrocaSituacaoIcms`: refuses (information, `aoRecusar`, silent abort) a change of the ICMS
// CST between monophasic and other taxation, and a change to or from "015" when the item showed
// "015" or not (it changes the invoice's total). `anteriorMonofasica` describes the previous CST.
void ValidaTrocaSituacaoIcms(bool anteriorMonofasica, bool mostrada015, const std::string& novaCst,
                             const std::function<void()>& aoRecusar = {});

// The total of a cattle return item: quantity × unit price, unrounded.
double ValorTotalItemGado(double quantidade, double valorUnitario);

}  // namespace CalculoItemDevolucao
