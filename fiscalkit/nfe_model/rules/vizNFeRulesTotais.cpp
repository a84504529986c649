// Rules of the totals (group "W" against the sums of the items), transport, export, purchase and
// payment duplicates.
#include <cmath>
#include <cstdlib>

#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/nfe_model/vizNFeRulesImpl.h"

namespace vizNFeModel {
namespace {
using namespace rules;
using vizCodes::ValorDentroDaTolerancia;

// Sums an item field over the items that meet the condition (a "NULL" item value read as 0 when
// aNullZero) and compares the total within the tolerance (negative: exact match).
template <class Cond>
bool SomaConfere(const TvizNFeRule& r, const std::function<const std::string&(const std::string&)>& t,
                 TXmlDataSetNFe* h, const char* aItem, const char* aTotal, double aTol, Cond aCond,
                 bool aNullZero = false) {
  // Values are decimals of two places: they are summed and compared in cents, so that binary
  // fractions (0.10 + 0.20 against 0.30) do not tell an exact total from its items' sum.
  auto centavos = [](const std::string& v) { return std::llround(ValorDoTexto(v) * 100); };
  // Whole cents in an integer, so the sum itself adds no rounding error however many items there
  // are.
  long long soma = 0;
  for (h->First(); !h->Eof(); h->Next()) {
    // The condition reads the item just reached, so it has to be evaluated inside the walk and not
    // once before it.
    if (!aCond()) continue;
    const std::string& v = t(aItem);
    // Skipping the item gives the same sum as adding 0 and keeps the word "NULL" away from the
    // number conversion.
    if (aNullZero && v == "NULL") continue;
    // Items are rounded one by one before adding: three of 1.004 give 300 cents, not 301. Rounding
    // rather than truncating matters, since 0.29 * 100 is 28.999... in binary and would be cut to
    // 28.
    soma += centavos(v);
  }
  (void)r;
  const long long total = centavos(t(aTotal));
  // The tolerance is inclusive: with 1.00, a sum of 300.30 accepts a total of 301.30 (100 cents
  // apart) and refuses 301.31.
  return aTol < 0 ? total == soma : std::llabs(soma - total) <= std::llround(aTol * 100);
}

// Cond is pasted into a lambda and so evaluated anew for the item reached. Commas in it must stand
// inside parentheses, as in In(...), because braces alone do not protect a macro argument. The
// reader lambda needs its explicit reference return type: without it, it would return a copy and
// SomaConfere would hold a dangling reference.
#define VIZ_TOTAL(Cls, Item, Total, Tol, Cond)                                                                 \
  VIZ_REGRA(Cls) {                                                                                             \
    if (!SomaConfere(                                                                                          \
            *this, [&](const std::string& c) -> const std::string& { return T(c); }, G("H"), Item, Total, Tol, \
            [&] { return Cond; }))                                                                             \
      Falha();                                                                                                 \
  }
// The pair of classes of a total: manual 4.0 (tolerance 1.00) and the notes of 2012 (0.50).
#define VIZ_TOTAL_PAR(Codigo, Item, Total, Cond)      \
  VIZ_TOTAL(TvizNFe##Codigo, Item, Total, 1.00, Cond) \
  VIZ_TOTAL(TvizNFe##Codigo##_NT003_2012, Item, Total, 0.50, Cond)

// The conditions share the items out between totals. vProd goes to vProd_W07 when orig_N11 is
// filled and indTot is "1", and to vServ_W18 when vISSQN_U04 is filled; vPIS and vCOFINS are split
// by the same two fields. Freight is written as two separate rules because its NT003_2012 form
// passes -1, an exact match: a difference of 0.01 fails there but passes with 1.00.
VIZ_TOTAL_PAR(GW03, "vBC_N15", "vBC_W03", T("CST_N12") != "51")
VIZ_TOTAL_PAR(GW04, "vICMS_N17", "vICMS_W04", !In(T("CST_N12"), {"40", "41", "50", "51"}))
VIZ_TOTAL_PAR(GW05, "vBCST_N21", "vBCST_W05", true)
VIZ_TOTAL_PAR(GW06, "vICMSST_N23", "vST_W06", true)
VIZ_TOTAL_PAR(GW07, "vProd_I11", "vProd_W07", T("indTot_I17b") == "1" && !T("orig_N11").empty())
VIZ_TOTAL(TvizNFeGW08, "vFrete_I15", "vFrete_W08", 1.00, true)
VIZ_TOTAL(TvizNFeGW08_NT003_2012, "vFrete_I15", "vFrete_W08", -1, true)
VIZ_TOTAL_PAR(GW09, "vSeg_I16", "vSeg_W09", true)
VIZ_TOTAL_PAR(GW10, "vDesc_I17", "vDesc_W10", true)
VIZ_TOTAL_PAR(GW11, "vII_P04", "vII_W11", true)
VIZ_TOTAL_PAR(GW12, "vIPI_O14", "vIPI_W12", true)
VIZ_TOTAL_PAR(GW13, "vPIS_Q09", "vPIS_W13", !T("orig_N11").empty())
VIZ_TOTAL_PAR(GW14, "vCOFINS_S11", "vCOFINS_W14", !T("orig_N11").empty())
VIZ_TOTAL_PAR(GW15, "vOutro_I17a", "vOutro_W15", true)
VIZ_TOTAL_PAR(GW18, "vProd_I11", "vServ_W18", !T("vISSQN_U04").empty())
VIZ_TOTAL_PAR(GW19, "vBC_U02", "vBC_W19", true)
VIZ_TOTAL_PAR(GW20, "vISSQN_U04", "vISS_W20", true)
VIZ_TOTAL_PAR(GW21, "vPIS_Q09", "vPIS_W21", !T("vISSQN_U04").empty())
VIZ_TOTAL_PAR(GW22, "vCOFINS_S11", "vCOFINS_W22", !T("vISSQN_U04").empty())

VIZ_TOTAL(TvizNFeW04c_10_NT003_2015, "vFCPUFDest_NA13", "vFCPUFDest_W04c", 1.00,
          GrupoPreenchido("NA") && !IgualSemCaixa(T("vFCPUFDest_NA13"), "NULL"))
VIZ_REGRA(TvizNFeW04e_10_NT003_2015) {
  // "NULL" counts 0.00; the document is not written to (it is already saved when these rules run).
  if (!SomaConfere(
          *this, [&](const std::string& c) -> const std::string& { return T(c); }, G("H"), "vICMSUFDest_NA15",
          "vICMSUFDest_W04e", 1.00, [&] { return GrupoPreenchido("NA"); }, true))
    Falha();
}
// Items without group "NA" are left out, and the final true makes a "NULL" value count as 0.
VIZ_REGRA(TvizNFeW04g_10_NT003_2015) {
  if (!SomaConfere(
          *this, [&](const std::string& c) -> const std::string& { return T(c); }, G("H"), "vICMSUFRemet_NA17",
          "vICMSUFRemet_W04g", 1.00, [&] { return GrupoPreenchido("NA"); }, true))
    Falha();
}

VIZ_REGRA(TvizNFeGW04a) {
  // Every item with a relieved CST counts, wherever a previous walk left the items.
  bool algum = false;
  // Declared outside the lambda with algum, as both are filled during the walk and judged after
  // it.
  double soma = 0;
  CadaRegistro("H", [&] {
    if (In(T("CST_N12"), {"20", "30", "40", "70", "90"})) {
      algum = true;
      soma += N("vICMSDeson_N27a");
    }
  });
  // Without an item of these CSTs the total is not compared at all. With one, even a sum of 0 is
  // held against vICMSDeson_W04a.
  if (algum && !ValorDentroDaTolerancia(soma, N("vICMSDeson_W04a"), 0.50)) Falha();
}

// The expected document total of an exit (the totals of group "W").
double TotalEsperado(const std::function<double(const char*)>& n, bool aComST) {
  // n turns a field name into its value, so the caller decides where the totals are read. Products
  // 1000, freight 50, IPI 100 and discount 20 give 1130; with aComST and an ST of 80, 1210.
  double r = n("vProd_W07") + n("vFrete_W08") + n("vSeg_W09") + n("vOutro_W15") + n("vII_W11") + n("vIPI_W12") +
             n("vServ_W18") - n("vDesc_W10");
  return aComST ? r + n("vST_W06") : r;
}
// Judges exits alone (tpNF "1"). The substitution tax enters the expected total unless tpOp_J02 is
// "2".
VIZ_REGRA(TvizNFeGW16_NT003_2012) {
  if (T("tpNF_B11") != "1") return;
  const double r = TotalEsperado([&](const char* c) { return ValorDoTexto(GT("W", c)); }, T("tpOp_J02") != "2");
  if (!ValorDentroDaTolerancia(r, N("vNF_W16"), 0.50)) Falha();
}
// Accepts the document total with or without the relieved ICMS deducted, but not equally loosely.
// With totals of 1000 and 100 relieved, 900.50 passes within the tolerance of 1.00.
VIZ_REGRA(TvizNFeGW16_NT005_2013) {
  if (T("tpNF_B11") != "1" || ComecaCom(T("CFOP_I08"), "3")) return;
  const double deson = ValorDoTexto(GT("W", "vICMSDeson_W04a"));
  const double r = TotalEsperado([&](const char* c) { return ValorDoTexto(GT("W", c)); }, T("tpOp_J02") != "2") - deson;
  const double vnf = N("vNF_W16");
  // The undeducted total must match exactly: in the same example 1000 passes here, while 999.50
  // goes on to be compared with 900 and fails.
  if (vnf == r + deson) return;
  if (!ValorDentroDaTolerancia(r, vnf, 1.00)) Falha();
}

// Item classes judged once: the first evaluation sums every item itself.
#define VIZ_SOMA_ITEM(Cls, Item, Total)                   \
  VIZ_REGRA_ITEM(Cls) {                                   \
    double soma = 0;                                      \
    CadaRegistro("H", [&] {                               \
      if (!T(Item).empty()) soma += N(Item);              \
    });                                                   \
    if (soma == 0 || T(Total).empty()) return true;       \
    return ValorDentroDaTolerancia(soma, N(Total), 1.00); \
  }
// These six pass when the items sum to 0 or the total is empty, so a total without item values is
// not questioned. Items of 10.00 and 5.50 accept a total of 16.00 and refuse 17.00.
VIZ_SOMA_ITEM(TvizNFeGW16a, "vTotTrib_M02", "vTotTrib_W16a")
VIZ_SOMA_ITEM(TvizNFeGW22b, "vDeducao_U07", "vDeducao_W22b")
VIZ_SOMA_ITEM(TvizNFeGW22c, "vOutro_U08", "vOutro_W22c")
VIZ_SOMA_ITEM(TvizNFeGW22d, "vDescIncond_U09", "vDescIncond_W22d")
VIZ_SOMA_ITEM(TvizNFeGW22e, "vDescCond_U10", "vDescCond_W22e")
VIZ_SOMA_ITEM(TvizNFeGW22f, "vISSRet_U11", "vISSRet_W22f")

VIZ_REGRA(TvizNFeGW16b_NT003_2013) {
  double soma = 0;
  TXmlDataSetNFe* m = G("M");
  // Looked up once and read again in the walk below. FindField may give null, in which case the
  // walk is skipped and the sum stays 0.
  TvizNFeXMLField* item = m->FindField("vTotTrib_M02");
  if (item)
    CadaRegistro("H", [&] {
      if (!item->AsString().empty()) soma += ValorDoTexto(item->AsString());
    });
  TXmlDataSetNFe* w = G("W");
  TvizNFeXMLField* total = w->FindField("vTotTrib_W16a");
  // The verdict is given per record of "W"; with no record there, nothing is compared and the rule
  // passes.
  for (w->First(); !w->Eof(); w->Next()) {
    if (total && !total->AsString().empty()) {
      if (!ValorDentroDaTolerancia(soma, ValorDoTexto(total->AsString()), 1.00)) Falha();
    } else if (soma > 0) {
      // Reached with an absent or empty total: items worth 5.00 fail, items worth 0 pass.
      Falha();
    }
  }
}

VIZ_REGRA(TvizNFeGX04) {
  if (!T("CNPJ_X04").empty() && !CNPJValido(T("CNPJ_X04"))) Falha();
}
// For a fuel CFOP with finNFe "1" and a carrier state other than "EX", the carrier must be
// identified by CNPJ or CPF.
VIZ_REGRA(TvizNFeGX04_1) {
  // Static, so the array behind the list lives as long as the list. It is narrower than the fuel
  // list of the item rules: 1663, 3651 and 5664, for example, are not in it.
  static const std::initializer_list<std::string_view> kCombustivel = {
      "1651", "1652", "1653", "1658", "1659", "1660", "1661", "1662", "2651", "2652", "2653", "2658",
      "2659", "2660", "2661", "2662", "5651", "5652", "5653", "5654", "5655", "5656", "5657", "5658",
      "5659", "5660", "5661", "5662", "5666", "5667", "6651", "6652", "6653", "6654", "6655", "6656",
      "6657", "6658", "6659", "6660", "6661", "6662", "6666", "6667", "7651", "7654", "7667"};
  if (T("finNFe_B25") != "1" || T("UF_X10") == "EX" || !In(T("CFOP_I08"), kCombustivel)) return;
  const std::string& cnpj = T("CNPJ_X04");
  const std::string& cpf = T("CPF_X05");
  if (cnpj.empty() && cpf.empty()) Falha();
  // One document is enough, but if both are filled, both must be valid.
  if (!cnpj.empty() && !CNPJValido(cnpj)) Falha();
  if (!cpf.empty() && !CPFValido(cpf)) Falha();
}
VIZ_REGRA(TvizNFeGX05) {
  if (!T("CPF_X05").empty() && !CPFValido(T("CPF_X05"))) Falha();
}
VIZ_REGRA(TvizNFeGX07) {
  if (!T("IE_X07").empty() && T("UF_X10").empty()) Falha();
}
VIZ_REGRA(TvizNFeGX17) {
  if (!T("cMunFG_X17").empty() && !vizCodes::ValidarCodigoMunicipio(T("cMunFG_X17"))) Falha();
}
VIZ_REGRA_ITEM(TvizNFeGY01) { return RegistrosComDados("DUP") <= 120; }
// Fails only when the three places are all empty; one filled field satisfies the rule.
VIZ_REGRA(TvizNFeGZA01) {
  if (T("tpNF_B11") == "1" && T("idDest_B11a") == "3" && T("UFSaidaPais_ZA02").empty() &&
      T("xLocExporta_ZA03").empty() && T("xLocDespacho_ZA04").empty())
    Falha();
}
// The reverse check: where an exit place is not expected, a single filled field fails the
// document.
VIZ_REGRA(TvizNFeGZA01_1) {
  if (T("tpNF_B11") != "0" && T("idDest_B11a") == "3") return;
  if (!T("UFSaidaPais_ZA02").empty() || !T("xLocExporta_ZA03").empty() || !T("xLocDespacho_ZA04").empty()) Falha();
}
VIZ_REGRA(TvizNFeGZB02) {
  if (T("motDesICMS_N28") == "8" && T("xNEmp_ZB02").empty()) Falha();
}

}  // namespace

namespace rules {
// Referring to this function links the unit in, and with it the statics that register the totals
// rules.
void AncoraTotais() {}
}  // namespace rules

}  // namespace vizNFeModel
