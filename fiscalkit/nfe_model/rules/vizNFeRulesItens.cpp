// Rules of the items: product group (CFOP, NCM, GTIN, discount), import declarations and their
// additions, export groups and fuel groups.
#include <cmath>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/nfe_model/vizNFeRulesImpl.h"
#include "platform/rtl/DateUtils.h"

namespace vizNFeModel {
namespace {
using namespace rules;

// Enters the checks on the items into the rule registry, keyed by class name, through the static
// that the rule macros declare; the classes sit in an unnamed namespace, so renaming one changes
// the key it is found by. Item rules return true for a passing item, while the document-level ones
// pass by returning and fail through Falha(). Much of the logic hangs on the first CFOP digit: 1,
// 2 and 3 are entries from the same state, another state and abroad, and 5, 6 and 7 are the
// matching exits. The two code lists serve the return and the fuel rules.
#define CFOP_DEVOLUCAO                                                                                              \
  {                                                                                                                 \
    "1201", "1202", "1203", "1204", "1208", "1209", "1410", "1411", "1503", "1504", "1505", "1506", "1553", "1660", \
        "1661", "1662", "1918", "1919", "2201", "2202", "2203", "2204", "2208", "2209", "2410", "2411", "2503",     \
        "2504", "2505", "2506", "2553", "2660", "2661", "2662", "2918", "2919", "3201", "3202", "3211", "3503",     \
        "3553", "5201", "5202", "5208", "5209", "5210", "5410", "5411", "5412", "5413", "5503", "5553", "5555",     \
        "5556", "5660", "5661", "5662", "5918", "5919", "5921", "6201", "6202", "6208", "6209", "6210", "6410",     \
        "6411", "6412", "6413", "6503", "6553", "6555", "6556", "6660", "6661", "6662", "6918", "6919", "6921",     \
        "7201", "7202", "7210", "7211", "7553", "7556"                                                              \
  }
#define CFOP_COMBUSTIVEL                                                                                            \
  {                                                                                                                 \
    "1651", "1652", "1653", "1658", "1659", "1660", "1661", "1662", "1663", "1664", "2651", "2652", "2653", "2658", \
        "2659", "2660", "2661", "2662", "2663", "2664", "3651", "3652", "3653", "5651", "5652", "5653", "5654",     \
        "5655", "5656", "5657", "5658", "5659", "5660", "5661", "5662", "5663", "5664", "5665", "5666", "5667",     \
        "6651", "6652", "6653", "6654", "6655", "6656", "6657", "6658", "6659", "6660", "6661", "6662", "6663",     \
        "6664", "6665", "6666", "6667", "7651", "7654", "7667"                                                      \
  }

// The CFOP of the item checked (product group through fDS).
#define CFOP (fDS->FieldByName("CFOP_I08")->AsString())

// The limit is inclusive: 100 filled records pass and 101 fail.
VIZ_REGRA_ITEM(TvizNFeGI01) { return RegistrosComDados("DI") <= 100; }
VIZ_REGRA_ITEM(TvizNFeGI03) { return vizCodes::ValidarGTIN(T("cEAN_I03")); }
VIZ_REGRA_ITEM(TvizNFeGI05_2) { return T("NCM_I05").size() == 8; }
// "00" is tolerated here for finNFe 3 alone; TvizNFeGI05_2 above still refuses it, since it asks
// for 8 characters.
VIZ_REGRA_ITEM(TvizNFeGI05_3) { return T("NCM_I05") != "00" || T("finNFe_B25") == "3"; }
// Accepts both forms, "00" or 8 characters, whatever the finNFe; an empty NCM fails.
VIZ_REGRA(TvizNFeGI05_10) {
  if (T("NCM_I05") != "00" && T("NCM_I05").size() != 8) Falha();
}
VIZ_REGRA_ITEM(TvizNFeGI08) { return !(T("tpNF_B11") == "1" && ComecaCom(CFOP, "123")); }
VIZ_REGRA_ITEM(TvizNFeGI08_1) { return !checks::CFOPDeSaidaEmNotaDeEntrada(Campos()); }
VIZ_REGRA_ITEM(TvizNFeGI08_2) { return !ComecaCom(CFOP, "37") || T("UF_E12") == "EX"; }
// Same-state exit to a registered recipient in another state. With issuer SP, recipient RJ and an
// IE, a consumption state of SP passes; an empty one or RJ passes only when modFrete is "9".
VIZ_REGRA_ITEM(TvizNFeGI08_3) {
  const std::string& cons = T(PorVersao("UFCons_LA06", "UFCons_L120"));
  if (ComecaCom(CFOP, "5") && T("UF_E12") != T("UF_C12") && !T("IE_E17").empty() && cons != T("UF_C12"))
    return T("modFrete_X02") == "9";
  return true;
}
// Entry counterpart of TvizNFeGI08_3: it looks at the issuer's IE and has no freight exception, so
// the consumption state must be the issuer's.
VIZ_REGRA_ITEM(TvizNFeGI08_4) {
  if (ComecaCom(CFOP, "1") && T("UF_E12") != T("UF_C12") && !T("IE_C17").empty())
    return T(PorVersao("UFCons_LA06", "UFCons_L120")) == T("UF_C12");
  return true;
}
// Between equal states the CFOP must begin with 1 or 5: SP to SP passes with 5102 and fails with
// 6102. Different states pass here with whatever code.
VIZ_REGRA_ITEM(TvizNFeGI08_5) { return ComecaCom(CFOP, "15") || T("UF_E12") != T("UF_C12"); }
VIZ_REGRA_ITEM(TvizNFeGI08_5_NT005_2013) {
  if (ComecaCom(CFOP, "15") && GT("B", "idDest_B11a") != "1") return T("UF_E12") != T("UF_C12");
  return true;
}
// An import CFOP without a DI group is accepted for these four codes alone; with a DI, or another
// first digit, the rule has nothing to refuse.
VIZ_REGRA_ITEM(TvizNFeGI08_7) {
  if (!GrupoPreenchido("DI") && ComecaCom(CFOP, "3")) return In(CFOP, {"3201", "3202", "3503", "3553"});
  return true;
}
VIZ_REGRA_ITEM(TvizNFeGI08_8) {
  return !ComecaCom(CFOP, "7") || (!T("UFEmbarq_ZA02").empty() && !T("xLocEmbarq_ZA03").empty());
}
VIZ_REGRA_ITEM(TvizNFeGI08_8_NT005_2013) {
  return !ComecaCom(CFOP, "7") || (!T("UFSaidaPais_ZA02").empty() && !T("xLocExporta_ZA03").empty());
}
VIZ_REGRA_ITEM(TvizNFeGI08_9) {
  if (ComecaCom(CFOP, "37") && T("idDest_B11a") != "3") return ComecaCom(CFOP, "7") || T("UFCons_LA06") == "EX";
  return true;
}
// Works in one direction: 6102 demands idDest "2", but idDest "2" with 5102 is not refused here.
VIZ_REGRA_ITEM(TvizNFeGI08_10) { return !ComecaCom(CFOP, "26") || T("idDest_B11a") == "2"; }
// For finNfe "4" the return list is tried first, so indIEDest matters only for codes outside it.
// 1202 passes at once; 1949 passes with indIEDest "9" and fails with "1"; 5102 fails either way.
VIZ_REGRA_ITEM(TvizNFeGI08_12) {
  if (T("finNfe_B25") != "4" || In(CFOP, CFOP_DEVOLUCAO)) return true;
  if (T("indIEDest_E16a") != "9") return false;
  return In(CFOP, {"1949", "2949"});
}
// The converse of TvizNFeGI08_12: a return code such as 1202 fails under finNfe "1". Purpose "2"
// is let through by both rules.
VIZ_REGRA_ITEM(TvizNFeGI08_13) {
  if (T("finNfe_B25") == "4" || T("finNfe_B25") == "2") return true;
  return !In(CFOP, CFOP_DEVOLUCAO);
}
// 3949 is excused here but not in the group "P" rule below, so the two exception lists are not
// interchangeable.
VIZ_REGRA(TvizNFeGI08_120_NT005_2013) {
  const std::string& c = T("CFOP_I08");
  if (ComecaCom(c, "3") && !GrupoPreenchido("O") && !In(c, {"3202", "3211", "3503", "3553", "3949"})) Falha();
}
VIZ_REGRA(TvizNFeGI08_130_NT005_2013) {
  const std::string& c = T("CFOP_I08");
  if (ComecaCom(c, "3") && !GrupoPreenchido("P") && !In(c, {"3202", "3211", "3503", "3553"})) Falha();
}
VIZ_REGRA_ITEM(TvizNFeGI12) { return vizCodes::ValidarGTIN(T("cEANTrib_I12")); }
// A discount equal to the product value passes: 50.00 on 50.00 is accepted, 50.01 is not.
VIZ_REGRA_ITEM(TvizNFeGI17_10) { return T("vDesc_I17").empty() || !(N("vDesc_I17") > N("vProd_I11")); }
VIZ_REGRA_ITEM(TvizNFeGI18) { return RegistrosComDados("ADI") <= 100; }
// An absent date passes. A present one must not lie in the future and must be less than six years
// old.
VIZ_REGRA_ITEM(TvizNFeGI23_10) {
  const std::string& d = GT("DI", "dDesemb_I23");
  if (d.empty()) return true;
  const rtl::TDateTime data = vizNFeUtils::StrToDataNFe(d, DiretorioLogErro);
  const rtl::TDateTime hoje = rtl::Date();
  // Must come before the age test: a future date gives a negative age, which would pass as less
  // than 6.
  if (data > hoje) return false;
  // The difference is in days. 2191 days / 365.25 is 5.998, floored to 5, and passes; 2192 days
  // give 6.001, floored to 6, and fail.
  return std::floor((hoje - data) / 365.25) < 6;
}
VIZ_REGRA_ITEM(TvizNFeGI23_b) { return !(T("tpViaTransp_I23a") == "1" && T("vAFRMM_I23b").empty()); }
VIZ_REGRA_ITEM(TvizNFeGI23_d) { return !(T("CNPJ_I23d").empty() && In(T("tpIntermedio_I23c"), {"2", "3"})); }
// Checks the number when there is one; its absence is judged by TvizNFeGI23_d, according to
// tpIntermedio.
VIZ_REGRA_ITEM(TvizNFeGI23d_1) { return T("CNPJ_I23d").empty() || CNPJValido(GT("DI", "CNPJ_I23d")); }
VIZ_REGRA_ITEM(TvizNFeGI23_e) { return !(T("UFTerceiro_I23e").empty() && In(T("tpIntermedio_I23c"), {"2", "3"})); }
VIZ_REGRA_ITEM(TvizNFeGI29_a) { return !(T("nDraw_I29a").empty() && In(CFOP, {"3127", "3211"})); }
VIZ_REGRA_ITEM(TvizNFeGI50) { return RegistrosComDados("DETEXPORT") == 0 || ComecaCom(CFOP, "37"); }
VIZ_REGRA_ITEM(TvizNFeGI51) { return !(T("nDraw_I51").empty() && In(CFOP, {"7127", "7211"})); }
VIZ_REGRA_ITEM(TvizNFeGI54) {
  if (T("chNFe_I54").empty()) return true;
  return vizNFeUtils::ValidarDigitoChaveNFe(GT("EXPORTIND", "chNFe_I54"), VersaoManual, DiretorioLogErro);
}
// In the 44-digit access key the state (2), year and month (4) and CNPJ (14) fill the first 20
// positions, so offset 20 holds the two-digit model. The length test keeps substr from throwing on
// a short key, which fails instead.
VIZ_REGRA_ITEM(TvizNFeGI54_1) {
  if (T("chNFe_I54").empty()) return true;
  const std::string& k = GT("EXPORTIND", "chNFe_I54");
  return k.size() >= 22 && k.substr(20, 2) == "55";
}
// Walks the items itself from First(), so the verdict does not depend on the item that was
// current. It moves the fDS cursor: a failure leaves it on the first fuel item without a product
// code, a pass leaves it at Eof.
VIZ_REGRA_ITEM(TvizNFeGL101_NT003_2012) {
  const char* anp = PorVersao("cProdANP_LA02", "cProdANP_L102");
  for (fDS->First(); !fDS->Eof(); fDS->Next())
    if (In(CFOP, CFOP_COMBUSTIVEL) && GT("L1", anp).empty()) return false;
  return true;
}
VIZ_REGRA_ITEM(TvizNFeGL102a) { return T("cProdANP_LA02") == "210203001" || T("pMixGN_LA03").empty(); }
VIZ_REGRA_ITEM(TvizNFeGLA11_10) { return GT("L1", "nBico_LA12").empty() || In(CFOP, {"5656", "5667"}); }
// Equal readings pass; a final reading below the initial one fails. An empty final reading skips
// the comparison.
VIZ_REGRA_ITEM(TvizNFeGLA16_10) { return GT("L1", "vEncFin_LA16").empty() || !(N("vEncFin_LA16") < N("vEncIni_LA15")); }
// Tests the length alone, not that the characters are digits.
VIZ_REGRA_ITEM(TvizNFeGLB01_3) { return T("nRECOPI_LB01").empty() || T("nRECOPI_LB01").size() == 20; }
VIZ_REGRA(TvizNFeI08_190_NT015_002) {
  if (In(T("CFOP_I08"), {"3503", "7501"}) && T("refNFe_BA02").empty()) Falha();
}

}  // namespace

namespace rules {
// The registering statics run only if this unit is linked; a reference to this empty function
// pulls it in from a static library.
void AncoraItens() {}
}  // namespace rules

}  // namespace vizNFeModel
