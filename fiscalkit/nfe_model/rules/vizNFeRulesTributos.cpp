// Rules of the item taxes: ICMS (origin, CST/CSOSN, rate, value, relief), the destination
// state's ICMS of interstate sales to final consumers, IPI, PIS, COFINS and ISSQN.
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/vizNFeRulesImpl.h"
#include "platform/rtl/Format.h"

namespace vizNFeModel {
namespace {
using namespace rules;
using vizCodes::ValorDentroDaTolerancia;

#define CFOP (T("CFOP_I08"))
#define CFOP_INTERESTADUAL_ISENTO                                                                                   \
  {                                                                                                                 \
    "6201", "6202", "6208", "6209", "6210", "6410", "6411", "6412", "6413", "6503", "6553", "6555", "6556", "6660", \
        "6661", "6662", "6664", "6665", "6902", "6903", "6906", "6907", "6909", "6913", "6916", "6918", "6919",     \
        "6921", "6925"                                                                                              \
  }
#define CFOP_ISENTO_DIFAL                                                                                           \
  {                                                                                                                 \
    "1414", "1415", "1451", "1452", "1554", "1664", "1902", "1903", "1904", "1906", "1907", "1909", "1913", "1914", \
        "1916", "1921", "1925", "2414", "2415", "2554", "2664", "2902", "2903", "2904", "2906", "2907", "2909",     \
        "2913", "2914", "2916", "2921", "2925", "5664", "5665", "5902", "5903", "5906", "5907", "5909", "5913",     \
        "5916", "5925", "6664", "6665", "6902", "6903", "6906", "6907", "6909", "6913", "6916", "6925"              \
  }
#define ANP_DIFAL                                                                                           \
  {                                                                                                         \
    "820101001", "820101010", "810102001", "810102004", "810102002", "810102003", "810101002", "810101001", \
        "810101003", "220101003", "220101004", "220101002", "220101001", "220101005", "220101006"           \
  }
#define CFOP_CONSIGNACAO \
  { "5912", "5913", "5915", "5916", "6915", "6916" }
#define UF_SUL_SUDESTE \
  { "SP", "RJ", "PR", "MG", "RS", "SC" }
#define UF_DESTINO_7 \
  { "AM", "RR", "AP", "PA", "TO", "RO", "AC", "MA", "PI", "CE", "RN", "PE", "PB", "SE", "AL", "BA", "ES" }

// The 4 % test on the current item; aVariante: 0 note 2012.005, 1 note 2013.006, 2 GN16_04.
bool TesteQuatroPorCento(const TvizNFeRule& r, int aVariante,
                         const std::function<const std::string&(const std::string&)>& t,
                         const std::function<TXmlDataSetNFe*(const std::string&)>& g, bool aVm50a) {
  if (t("finNFe_B25") == "2") {
    TXmlDataSetNFe* nref = g("NREF");
    for (nref->First(); !nref->Eof(); nref->Next()) {
      const std::string& k = t("refNFe_B13");
      if (!k.empty() && rtl::StrToInt(k.substr(2, 2)) < 13) return true;
      const std::string& aamm = t("AAMM_B16");
      if (!aamm.empty() && rtl::StrToInt(aamm.substr(0, 2)) < 13) return true;
    }
  }
  const std::string& cfop = t("CFOP_I08");
  if (cfop == "6929" || In(cfop, {"6107", "6108"})) return true;
  if (In(g("J")->FieldByName("tpOp_J02")->AsString(), {"2", "3"})) return true;
  if (aVariante == 0 && In(g("L1")->FieldByName(aVm50a ? "cProdANP_LA02" : "cProdANP_L102")->AsString(),
                           {"220101001", "220101002", "220101003", "220101004", "220101005", "220101006"}))
    return true;
  if (In(cfop, CFOP_INTERESTADUAL_ISENTO)) return true;
  if (aVariante == 2 && t("indIEDest_E16a") == "9") return true;
  if (!ComecaCom(cfop, "6")) return true;
  const std::string& ie = g("E")->FieldByName("IE_E17")->AsString();
  if (ie.empty() || ie == "ISENTO") return true;
  if (aVariante == 1 ? !In(t("orig_N11"), {"1", "2", "3", "8"}) : !In(t("orig_N11"), {"1", "2", "3"})) return true;
  if (!In(t("CST_N12"), {"00", "10", "20", "70", "90"})) return true;
  const char* data = aVariante == 0 && aVm50a ? "dhEmi_B09" : "dEmi_B09";
  if (r.VerificaDataAnterior(g("B")->FieldByName(data)->AsString(), "2013-01-01")) return true;
  return !(ValorDoTexto(t("pICMS_N16")) > 4);
}

#define VIZ_QUATRO(Cls, Variante)                                                          \
  VIZ_REGRA_ITEM(Cls) {                                                                    \
    return TesteQuatroPorCento(                                                            \
        *this, Variante, [&](const std::string& c) -> const std::string& { return T(c); }, \
        [&](const std::string& n) { return G(n); }, VersaoManual == vizNFeUtils::vm50a);   \
  }
VIZ_QUATRO(TvizNFeGN16_NT005_2012, 0)
VIZ_QUATRO(TvizNFeGN16_NT006_2013, 1)
VIZ_QUATRO(TvizNFeGN16_04, 2)

VIZ_REGRA_ITEM(TvizNFeGN12) {
  if (!ComecaCom(CFOP, "7")) return true;
  const std::string& crt = GT("C", "CRT_C21");
  if (crt == "3") return GT("N", "CST_N12") == "41";
  if (crt == "1") return T("CSOSN_N12a") == "300";
  return true;
}
VIZ_REGRA_ITEM(TvizNFeGN16a) {
  return T("CST_N12") != "51" || ValorDentroDaTolerancia(N("vICMSOp_N16a"), N("pICMS_N16") / 100 * N("vBC_N15"), 1.00);
}
VIZ_REGRA_ITEM(TvizNFeGN16c) {
  return T("CST_N12") != "51" ||
         ValorDentroDaTolerancia(N("vICMSDif_N16c"), N("pDif_N16b") / 100 * N("vICMSOp_N16a"), 1.00);
}
VIZ_REGRA_ITEM(TvizNFeGN17) {
  if (In(T("CST_N12"), {"00", "10", "20", "51", "70", "90"}) && T("finNFe_B25") == "1")
    return ValorDentroDaTolerancia(N("vICMS_N17"), N("vBC_N15") * N("pICMS_N16") / 100, 1.00);
  return true;
}
VIZ_REGRA_ITEM(TvizNFeGN17_NT005_2013) {
  return T("CST_N12") != "51" || ValorDentroDaTolerancia(N("vICMS_N17"), N("vICMSOp_N16a") - N("vICMSDif_N16c"), 1.00);
}
VIZ_REGRA_ITEM(TvizNFeGN17_2) {
  if (In(T("CST_N12"), {"00", "10", "20", "70", "90"}) && T("finNFe_B25") == "1")
    return ValorDentroDaTolerancia(N("vICMS_N17"), N("pICMS_N16") / 100 * N("vBC_N15"), 1.00);
  return true;
}
VIZ_REGRA_ITEM(TvizNFeGN28) { return !checks::IsencaoZonaFrancaSemSuframa(Campos()); }
VIZ_REGRA_ITEM(TvizNFeGN28_NT003_2012) {
  if (T("motDesICMS_N28") == "7" && T("ISUF_E18").empty()) return ComecaCom(CFOP, "12");
  return true;
}
VIZ_REGRA_ITEM(TvizNFeGN28_1) { return T("motDesICMS_N28") != "7" || In(CFOP, {"6109", "6110"}); }
VIZ_REGRA_ITEM(TvizNFeGN28_1_NT003_2012) {
  return T("motDesICMS_N28") != "7" ||
         In(CFOP, {"1203", "1204", "1208", "1209", "2203", "2204", "2208", "2209", "5109", "5110",
                   "5120", "5151", "5152", "5651", "5652", "5654", "5655", "5658", "5659", "5910",
                   "6109", "6110", "6120", "6122", "6123", "6151", "6152", "6658", "6659", "6910"});
}
VIZ_REGRA_ITEM(TvizNFeGN28_2) {
  // Each item is judged by its own CST and relief reason, whatever item a previous walk left current.
  if (VersaoManual != vizNFeUtils::vm50a) return true;
  return !(In(GT("N", "CST_N12"), {"20", "30", "40", "70", "90"}) && !T("motDesICMS_N28").empty() &&
           N("vICMSDeson_W04a") == 0);
}
VIZ_REGRA_ITEM(TvizNFeGN28_2_NT005_2013) {
  return T("motDesICMS_N28") != "7" ||
         In(CFOP, {"1203", "1204", "1208", "1209", "2203", "2204", "2208", "2209", "5109", "5110", "5120",
                   "5151", "5152", "5651", "5652", "5654", "5655", "5658", "5659", "6109", "6110", "6120",
                   "6122", "6123", "6151", "6152", "6651", "6652", "6654", "6655", "6658", "6659"});
}
VIZ_REGRA_ITEM(TvizNFeGO09_10) {
  const std::string& cst = GT("O", "CST_O09");
  if (cst.empty()) return true;
  const std::string& enq = T("cEnq_O06");
  if (In(cst, {"02", "52"})) return ComecaCom(enq, "3");
  if (In(cst, {"04", "54"})) return ComecaCom(enq, "0");
  if (In(cst, {"05", "55"})) return ComecaCom(enq, "1");
  return true;
}
VIZ_REGRA_ITEM(TvizNFeGQ01_2) {
  // The PIS CST is one field in the dictionary (CST_Q06); a name it lacks counts as empty.
  for (const char* c : {"CST_Q06", "CST_Q02", "vBC_Q07", "pPIS_Q08", "vPIS_Q09", "qBCProd_Q10", "vAliqProd_Q11"})
    if (!TSeHouver(c).empty()) return true;
  return false;
}
VIZ_REGRA_ITEM(TvizNFeGS01_2) {
  for (const char* c : {"CST_S06", "vBC_S07", "pCOFINS_S08", "qBCProd_S09", "vAliqProd_S10", "vCOFINS_S11"})
    if (!T(c).empty()) return true;
  return false;
}
VIZ_REGRA(TvizNFeGU01) {
  if (GrupoPreenchido("U") && T("IM_C19").empty()) Falha();
}
VIZ_REGRA(TvizNFeGU05) {
  if (checks::MunicipioInformadoInvalido(Campos(), "cMunFG_U05")) Falha();
}
VIZ_REGRA(TvizNFeGU05_10) {
  if (T("UF_E12") == "EX") return;
  if (checks::MunicipioInformadoInvalido(Campos(), "cMunFG_U05")) Falha();
}
VIZ_REGRA(TvizNFeU14_10_NT015_002) {
  if (checks::MunicipioInformadoInvalido(Campos(), "cMun_U14")) Falha();
}

const char* const k2016_07 = "2016-07-01T00:01:00-03:00";
const char* const k2016_01 = "2016-01-01T00:01:00-03:00";
const char* const k2016_04 = "2016-04-01T00:01:00-03:00";

VIZ_REGRA(TvizNFeN12_70_NT003_2015) {
  if (VerificaDataAnterior(T("dhEmi_B09"), k2016_07) || GrupoPreenchido("J") || T("tpNF_B11") == "0") return;
  TXmlDataSetNFe* h = G("H");
  for (h->First(); !h->Eof(); h->Next()) {
    if (T("indIEDest_E16a") != "9" || In(T("CST_N12"), {"00", "20", "40", "41", "60"})) continue;
    if (In(T("tpOp_J02"), {"3", "2"}) || In(CFOP, CFOP_CONSIGNACAO)) return;
    Falha();
  }
}
VIZ_REGRA(TvizNFeN12_80_NT003_2015) {
  if (T("indIEDest_E16a") != "2" || VerificaDataAnterior(T("dhEmi_B09"), k2016_07)) return;
  CadaItem([&] {
    if (T("CST_N12") == "51") return false;
    return !(T("CST_N12") == "50" && !In(CFOP, CFOP_CONSIGNACAO));
  });
}
VIZ_REGRA(TvizNFeN12a_70_NT003_2015) {
  if (VerificaDataAnterior(T("dhEmi_B09"), k2016_07) || T("indIEDest_E16a") != "9" || T("tpNF_B11") == "0") return;
  CadaItem([&] {
    const std::string& csosn = T("CSOSN_N12a");
    return csosn.empty() || In(csosn, {"102", "103", "300", "400", "500"}) || In(CFOP, CFOP_CONSIGNACAO);
  });
}
VIZ_REGRA(TvizNFeN16_20_NT003_2015) {
  if (T("UF_C12") == T("UF_G09") || T("indIEDest_E16a") == "9" || In(GT("J", "tpOp_J02"), {"2", "3"}) ||
      T("finNFe_B25") == "4" || !ComecaCom(GT("I", "CFOP_I08"), "6") || In(T("orig_N11"), {"1", "2", "3", "8"}))
    return;
  const double p = ValorDoTexto(GT("NA", "pICMSInter_NA09"));
  if (p > 12) Falha();
  if (p > 7 && In(T("UF_C12"), UF_SUL_SUDESTE) && In(T("UF_E12"), UF_DESTINO_7)) Falha();
}
VIZ_REGRA(TvizNFeN23_10_NT003_2015) {
  if (VerificaDataAnterior(T("dhEmi_B09"), k2016_04) || GrupoPreenchido("NA")) return;
  CadaItem([&] {
    if (!T("CEST_I05c").empty() || T("vICMSST_N23").empty() || N("vICMSST_N23") == 0) return true;
    if (!In(T("CST_N12"), {"10", "30", "60", "70", "90"}) && !In(T("CSOSN_N12a"), {"201", "202", "203", "500", "900"}))
      return true;
    return !T("UFST_N24").empty();
  });
}
VIZ_REGRA(TvizNFeNA01_20_NT003_2015) {
  if (T("tpNF_B11") == "0" || T("idDest_B11a") != "2" || T("indFinal_B25a") != "1" || T("indIEDest_E16a") != "9" ||
      !T("vBC_U02").empty() || GrupoPreenchido("NA"))
    return;
  if (!T("UFST_N24").empty() || VerificaDataAnterior(T("dhEmi_B09"), k2016_07) || In(CFOP, CFOP_ISENTO_DIFAL) ||
      In(GT("L1", "cProdANP_LA02"), ANP_DIFAL))
    return;
  TXmlDataSetNFe* nref = G("NREF");
  if (T("finNFe_B25") == "4" && RegistrosComDados("NREF") > 0) {
    bool todas = true;
    for (nref->First(); !nref->Eof(); nref->Next()) {
      vizNFeUtils::TvizDecodeChaveNFe d;
      vizNFeUtils::DecodificarChaveNFe(T("refNFe_BA02"), vizNFeUtils::vm50a, DiretorioLogErro, d);
      if (rtl::StrToInt(d.AAMM.substr(0, 2)) > 15) todas = false;
    }
    if (todas) return;
  }
  if (T("UF_C12") == T("UF_G09")) return;
  Falha();
}
VIZ_REGRA(TvizNFeNA01_30_NT003_2015) {
  if (VerificaDataAnterior(T("dhEmi_B09"), k2016_01)) return;
  CadaItem([&] {
    if (!GrupoPreenchido("NA")) return true;
    return !(T("idDest_B11a") != "2" || T("indFinal_B25a") != "1" || T("indIEDest_E16a") != "9" ||
             !T("vBC_U02").empty() || (GrupoPreenchido("L1") && In(GT("L1", "cProdANP_LA02"), ANP_DIFAL)));
  });
}
VIZ_REGRA(TvizNFeNA09_10_NT003_2015) {
  if (VerificaDataAnterior(T("dhEmi_B09"), k2016_07)) return;
  CadaItem([&] {
    return !(GrupoPreenchido("NA") && N("pICMSInter_NA09") == 4 && !In(T("orig_N11"), {"1", "2", "3", "8"}));
  });
}
VIZ_REGRA(TvizNFeNA09_20_NT003_2015) {
  // Imported goods (origins 1, 2, 3 and 8) take the 4 % interstate rate, never 7 or 12 %.
  if (VerificaDataAnterior(T("dhEmi_B09"), k2016_07)) return;
  CadaItem([&] {
    const double p = N("pICMSInter_NA09");
    return !((p == 7 || p == 12) && In(T("orig_N11"), {"1", "2", "3", "8"}));
  });
}
VIZ_REGRA(TvizNFeNA09_30_NT003_2015) {
  if (VerificaDataAnterior(T("dhEmi_B09"), k2016_07)) return;
  CadaItem([&] {
    if (T("finNFe_B25") == "4" && T("tpNF_B11") == "0" && In(CFOP, CFOP_ISENTO_DIFAL)) return true;
    if (T("pICMSInter_NA09").empty()) return true;
    const double p = N("pICMSInter_NA09");
    if (p == 4 || p == 12) return true;
    if (p == 7) return In(T("UF_C12"), UF_SUL_SUDESTE) || In(T("UF_E12"), UF_DESTINO_7);
    return false;
  });
}
VIZ_REGRA(TvizNFeNA11_10_NT003_2015) {
  if (VerificaDataAnterior(T("dhEmi_B09"), k2016_01)) return;
  CadaItem([&] {
    if (!GrupoPreenchido("NA") || T("pICMSInterPart_NA11").empty()) return true;
    const std::string& emi = T("dhEmi_B09");
    if (emi.size() < 4) throw vizNFe::EvizNFEConvertDateException("Erro na conversão de datas: ano inválido");
    const int ano = rtl::StrToInt(emi.substr(0, 4));
    static const int kPartilha[][2] = {{2016, 40}, {2017, 60}, {2018, 80}, {2019, 100}};
    for (const auto& linha : kPartilha)
      if (linha[0] == ano) return N("pICMSInterPart_NA11") == linha[1];
    return true;
  });
}
VIZ_REGRA(TvizNFeNA13_10_NT003_2015) {
  if (VerificaDataAnterior(T("dhEmi_B09"), k2016_01)) return;
  CadaItem([&] {
    const double esperado = N("vBCUFDest_NA03") * N("pFCPUFDest_NA05") / 100;
    const double v = N("vFCPUFDest_NA13");
    return !(esperado + v > 0) || ValorDentroDaTolerancia(v, esperado, 0.01);
  });
}

}  // namespace

namespace rules {
void AncoraTributos() {}
}  // namespace rules

}  // namespace vizNFeModel
