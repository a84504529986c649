#include "fiscalkit/nfe_model/NFeSchemaPackages.h"

#include <algorithm>
#include <vector>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

using namespace vizNFe;

#define ST6 "modBCST_N18", "pMVAST_N19", "pRedBCST_N20", "vBCST_N21", "pICMSST_N22", "vICMSST_N23"

// ---------------------------------------------------------------- layout 1.10

std::string TvizDS_pl005c::ConvPartN() {
  const std::string& cst = G("N")->FieldByName("CST_N12")->AsString();
  std::string m;
  if (cst == "00")
    m = "<ICMS00>" + FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"}) + "</ICMS00>";
  else if (cst == "10")
    m = "<ICMS10>" + FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6}) +
        "</ICMS10>";
  else if (cst == "20" || cst == "51")
    m = "<ICMS" + cst + ">" +
        FL("N", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17"}) + "</ICMS" +
        cst + ">";
  else if (cst == "30") m = "<ICMS30>" + FL("N", {"orig_N11", "CST_N12", ST6}) + "</ICMS30>";
  else if (cst == "40" || cst == "41" || cst == "50") m = "<ICMS40>" + FL("N", {"orig_N11", "CST_N12"}) + "</ICMS40>";
  else if (cst == "60") m = "<ICMS60>" + FL("N", {"orig_N11", "CST_N12", "vBCST_N21", "vICMSST_N23"}) + "</ICMS60>";
  else if (cst == "70")
    m = "<ICMS70>" +
        FL("N", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6}) +
        "</ICMS70>";
  else if (cst == "90")
    m = "<ICMS90>" +
        FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6}) +
        "</ICMS90>";
  else UnlistedCode("CST", cst, "ICMS");
  return WrapAlways("ICMS", m);
}

std::string TvizDS_pl005c::ConvPartICMSComb(TXmlDataSetNFe* aComb) {
  return Wrap("ICMSComb", FieldListToXml(aComb, {"vBCICMS_L110", "vICMS_L111", "vBCICMSST_L112", "vICMSST_L113"}));
}

// PIS/COFINS with the 33-code list; aAlways: the wrapper is written around an empty member too
// (1.10 and 2.00) — an unlisted code is an error either way, and so is an empty one there.
static const char* const kPis[] = {"<PISAliq>@q(CST_Q06)@q(VBC_Q07)@q(PPIS_Q08)@q(VPIS_Q09)</PISAliq>",
                                   "<PISQtde>@q(CST_Q06)@q(QBCPROD_Q10)@q(VALIQPROD_Q11)@q(VPIS_Q09)</PISQtde>",
                                   "<PISNT>@q(CST_Q06)</PISNT>",
                                   "<PISOutr>@q(CST_Q06)@q(VBC_Q07)@q(PPIS_Q08)@q(QBCPROD_Q10)@q(VALIQPROD_Q11)"
                                   "@q(VPIS_Q09)</PISOutr>"};
static const char* const kCofins[] = {
    "<COFINSAliq>@s(CST_S06)@s(VBC_S07)@s(PCOFINS_S08)@s(VCOFINS_S11)</COFINSAliq>",
    "<COFINSQtde>@s(CST_S06)@s(QBCPROD_S09)@s(VALIQPROD_S10)@s(VCOFINS_S11)</COFINSQtde>",
    "<COFINSNT>@s(CST_S06)</COFINSNT>",
    "<COFINSOutr>@s(CST_S06)@s(VBC_S07)@s(PCOFINS_S08)@s(QBCPROD_S09)@s(VALIQPROD_S10)@s(VCOFINS_S11)</COFINSOutr>"};

static int PisCofinsMember33(const std::string& cst) {
  if (cst == "01" || cst == "02") return 0;
  if (cst == "03") return 1;
  for (const char* c : {"04", "05", "06", "07", "08", "09"})
    if (cst == c) return 2;
  for (const char* c : {"49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63",
                        "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"})
    if (cst == c) return 3;
  return -1;
}

std::string TvizDS_pl005d::Pis33(bool aAlways) {
  const std::string& cst = V("CST_Q06");
  const int m = PisCofinsMember33(cst);
  if (m < 0) {
    if (aAlways || !cst.empty()) UnlistedCode("CST", cst, "PIS");
    return {};
  }
  return aAlways ? WrapAlways("PIS", ExpandTemplate(kPis[m])) : Wrap("PIS", ExpandTemplate(kPis[m]));
}

std::string TvizDS_pl005d::Cofins33(bool aAlways) {
  const std::string& cst = V("CST_S06");
  const int m = PisCofinsMember33(cst);
  if (m < 0) {
    if (aAlways || !cst.empty()) UnlistedCode("CST", cst, "COFINS");
    return {};
  }
  return aAlways ? WrapAlways("COFINS", ExpandTemplate(kCofins[m])) : Wrap("COFINS", ExpandTemplate(kCofins[m]));
}

std::string TvizDS_pl005f::ConvPartQ() { return Pis33(true); }
std::string TvizDS_pl005f::ConvPartS() { return Cofins33(true); }
std::string TvizDS_pl006g::ConvPartQ() { return Pis33(true); }
std::string TvizDS_pl006g::ConvPartS() { return Cofins33(true); }

// ---------------------------------------------------------------- layout 2.00

void TvizDS_pl006e::LoadDataSets() {
  TvizNFeCustomDataSet::LoadDataSets();
  docParts_.push_back(FindDataSet("CANA"));
}

std::string TvizDS_pl006e::ConvPartA() {
  G("B")->First();
  const std::string issuer = !V("CNPJ_D02").empty() && !V("CPF_C02a").empty() ? V("CNPJ_D02") : V("CNPJ_C02");
  return OpenInfNFe(issuer, "dEmi_B09", true, 8);
}

std::string TvizDS_pl006e::ConvPartB() {
  if (G("B")->RecordCount() == 0)
    throw EvizNFeDataSetException("Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
                                  DiretorioLogErro);
  return "<ide>" +
         FL("B", {"cUF_B02", "cNF_B03", "natOp_B04", "indPag_B05", "mod_B06", "serie_B07", "nNF_B08", "dEmi_B09",
                  "dSaiEnt_B10", "hSaiEnt_B10a", "tpNF_B11", "cMunFG_B12"}) +
         ConvPartRef() +
         FL("B", {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25", "procEmi_B26", "verProc_B27",
                  "dhCont_B28", "xJust_B29"}) +
         "</ide>";
}

std::string TvizDS_pl006e::ConvPartC() {
  return "<emit>" + FL("C", {"CNPJ_C02", "CPF_C02a", "xNome_C03", "xFant_C04"}) + "<enderEmit>" +
         FL("C", {"xLgr_C06", "nro_C07", "xCpl_C08", "xBairro_C09", "cMun_C10", "xMun_C11", "UF_C12", "CEP_C13",
                  "cPais_C14", "xPais_C15", "fone_C16"}) +
         "</enderEmit>" + FL("C", {"IE_C17", "IEST_C18", "IM_C19", "CNAE_C20", "CRT_C21"}) + "</emit>";
}

std::string TvizDS_pl006e::ConvPartE() {
  return "<dest>" + FL("E", {"CNPJ_E02", "CPF_E03", "xNome_E04"}) + "<enderDest>" +
         FL("E", {"xLgr_E06", "nro_E07", "xCpl_E08", "xBairro_E09", "cMun_E10", "xMun_E11", "UF_E12", "CEP_E13",
                  "cPais_E14", "xPais_E15", "fone_E16"}) +
         "</enderDest>" + FL("E", {"IE_E17", "ISUF_E18", "email_E19"}) + "</dest>";
}

std::string TvizDS_pl006e::ConvPartI() {
  return "<prod>" +
         FL("I", {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05", "EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10",
                  "vUnCom_I10a", "vProd_I11", "cEANTrib_I12", "uTrib_I13", "qTrib_I14", "vUnTrib_I14a", "vFrete_I15",
                  "vSeg_I16", "vDesc_I17", "vOutro_I17a", "indTot_I17b"}) +
         ConvPartDI() + FL("I", {"xPed_I30", "nItemPed_I31"}) + ConvPartJ() + ConvPartMed() + ConvPartArma() +
         ConvPartL1() + "</prod>";
}

std::string TvizDS_pl006e::Items(bool aTotTrib, bool aDestIcms, bool aDevol, bool aObsItem) {
  TXmlDataSetNFe* h = G("H");
  std::string r;
  for (h->First(); !h->Eof(); h->Next()) {
    r += ExpandTemplate("<det @h(nItem_H02)>") + ConvPartI() + "<imposto>";
    if (aTotTrib) r += ConvPartM();
    r += ConvPartN() + ConvPartO() + ConvPartP() + ConvPartU() + ConvPartQ() + ConvPartR() + ConvPartS() + ConvPartT();
    if (aDestIcms) r += convPartNA();
    r += "</imposto>";
    if (aDevol) r += ConvPartUB();
    r += ConvPartV();
    if (aObsItem) r += ConvPartObsItem();
    r += "</det>";
  }
  return r;
}

std::string TvizDS_pl006e::ConvPartItens() { return Items(false, false, false); }

std::string TvizDS_pl006e::ConvPartL1() {
  std::string r = FL("L1", {"cProdANP_L102", "CODIF_L103", "qTemp_L104"});
  // Layout 1.10 wrote field L120 as "UFcons" inside ICMSCons; from 2.00 on it stands in comb as
  // "UFCons". The dictionary keeps the 1.10 name, so the element is renamed here.
  const std::string uf = FL("L1", {"UFcons_L120"});
  const std::size_t open = uf.find('>'), close = uf.rfind("</");
  if (open != std::string::npos && close != std::string::npos && close > open)
    r += "<UFCons>" + uf.substr(open + 1, close - open - 1) + "</UFCons>";
  r += Wrap("CIDE", FL("L1", {"qBCProd_L106", "vAliqProd_L107", "vCIDE_L108"}));
  return Wrap("comb", r);
}

std::string TvizDS_pl006e::IcmsMember(const std::string& cst) {
  if (cst == "00")
    return "<ICMS00>" + FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"}) +
           "</ICMS00>";
  if (cst == "10")
    return "<ICMS10>" + FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6}) +
           "</ICMS10>";
  if (cst == "20" || cst == "51")
    return "<ICMS" + cst + ">" +
           FL("N", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17"}) + "</ICMS" +
           cst + ">";
  if (cst == "30") return "<ICMS30>" + FL("N", {"orig_N11", "CST_N12", ST6}) + "</ICMS30>";
  if (cst == "41" && !(V("vBCSTRet_N26").empty() && V("vICMSSTRet_N27").empty() && V("vBCSTDest_N31").empty()))
    return "<ICMSST>" +
           FL("N", {"orig_N11", "CST_N12", "vBCSTRet_N26", "vICMSSTRet_N27", "vBCSTDest_N31", "vICMSSTDest_N32"}) +
           "</ICMSST>";
  if (cst == "40" || cst == "41" || cst == "50")
    return "<ICMS40>" + FL("N", {"orig_N11", "CST_N12", "vICMS_N17", "motDesICMS_N28"}) + "</ICMS40>";
  if (cst == "60") return "<ICMS60>" + FL("N", {"orig_N11", "CST_N12", "vBCSTRet_N26", "vICMSSTRet_N27"}) + "</ICMS60>";
  if (cst == "70")
    return "<ICMS70>" +
           FL("N", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6}) +
           "</ICMS70>";
  if (cst == "90")
    return "<ICMS90>" +
           FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6}) +
           "</ICMS90>";
  return {};
}

static bool In(const std::string& v, std::initializer_list<const char*> list) {
  for (const char* c : list)
    if (v == c) return true;
  return false;
}

static const std::initializer_list<const char*> kCsosn = {"101", "102", "103", "300", "400",
                                                          "201", "202", "203", "500", "900"};

std::string TvizDS_pl006e::ConvPartN() {
  const std::string cst = V("CST_N12");
  std::string r = IcmsMember(cst);
  if ((cst == "10" || cst == "90") && !V("UFST_N24").empty())
    r = "<ICMSPart>" +
        FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6,
                 "pBCOp_N25", "UFST_N24"}) +
        "</ICMSPart>";
  const std::string csosn = V("CSOSN_N12a");
  if (csosn == "101")
    r = "<ICMSSN101>" + FL("N", {"orig_N11", "CSOSN_N12a", "pCredSN_N29", "vCredICMSSN_N30"}) + "</ICMSSN101>";
  else if (In(csosn, {"102", "103", "300", "400"}))
    r = "<ICMSSN102>" + FL("N", {"orig_N11", "CSOSN_N12a"}) + "</ICMSSN102>";
  else if (csosn == "201")
    r = "<ICMSSN201>" + FL("N", {"orig_N11", "CSOSN_N12a", ST6, "pCredSN_N29", "vCredICMSSN_N30"}) + "</ICMSSN201>";
  else if (csosn == "202" || csosn == "203")
    r = "<ICMSSN202>" + FL("N", {"orig_N11", "CSOSN_N12a", ST6}) + "</ICMSSN202>";
  else if (csosn == "500")
    r = "<ICMSSN500>" + FL("N", {"orig_N11", "CSOSN_N12a", "vBCSTRet_N26", "vICMSSTRet_N27"}) + "</ICMSSN500>";
  else if (csosn == "900")
    r = "<ICMSSN900>" +
        FL("N", {"orig_N11", "CSOSN_N12a", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6,
                 "pCredSN_N29", "vCredICMSSN_N30"}) +
        "</ICMSSN900>";
  if (r.empty() && !csosn.empty()) UnlistedCode("CSOSN", csosn, "ICMS");
  if (r.empty() && !cst.empty()) UnlistedCode("CST", cst, "ICMS");
  return Wrap("ICMS", r);
}

std::string TvizDS_pl006e::ConvPartO() {
  const std::string& cst = V("CST_O09");
  std::string head = FL("O", {"clEnq_O02", "CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06"});
  if (In(cst, {"00", "49", "50", "99"}))
    return "<IPI>" + head + "<IPITrib>" +
           FL("O", {"CST_O09", "vBC_O10", "pIPI_O13", "qUnid_O11", "vUnid_O12", "vIPI_O14"}) + "</IPITrib></IPI>";
  if (In(cst, {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"}))
    return "<IPI>" + head + "<IPINT>" + FL("O", {"CST_O09"}) + "</IPINT></IPI>";
  if (!cst.empty()) UnlistedCode("CST", cst, "IPI");
  return {};
}

std::string TvizDS_pl006e::ConvPartRef() {
  TXmlDataSetNFe* g = G("NREF");
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) {
    std::string e = FieldListToXml(g, {"refNFe_B13"});
    if (e.empty())
      e = Wrap("refNF", FieldListToXml(g, {"cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20"}));
    if (e.empty())
      e = Wrap("refNFP", FieldListToXml(g, {"cUF_B20b", "AAMM_B20c", "CNPJ_B20d", "CPF_B20e", "IE_B20f", "mod_B20g",
                                            "serie_B20h", "nNF_B20ha"}));
    if (e.empty()) e = FieldListToXml(g, {"refCTe_B20i"});
    if (e.empty()) e = Wrap("refECF", FieldListToXml(g, {"mod_B20k", "nECF_B20l", "nCOO_B20m"}));
    if (!e.empty()) r += WrapAlways("NFref", e);
  }
  return r;
}

std::string TvizDS_pl006e::ConvPartX() { return TranspXml(true); }

std::string TvizDS_pl006e::ConvPartZ() {
  std::string r = Wrap("infAdic", ExpandTemplate("@z(infAdFisco_Z02)@z(infCpl_Z03)") + ConvPartObsCont() +
                                      ConvPartObsFisco() + ConvPartProcRef());
  return r + ConvExporta() + ConvPartCompra() + ConvPartCana();
}

std::string TvizDS_pl006r::ConvPartItens() { return Items(true, false, false); }

std::string TvizDS_pl006e::Totals(const char* aIcmsTot, bool aIssqn310) {
  std::string iss, ret;
  // These fields are fetched by name across all groups.
  for (const char* f : {"vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22"}) iss += FieldToXml(Campo(f));
  if (aIssqn310)
    for (const char* f : {"dCompet_W22a", "vDeducao_W22b", "vOutro_W22c", "vDescIncond_W22d", "vDescCond_W22e",
                          "vISSRet_W22f", "cRegTrib_W22g"})
      iss += FieldToXml(Campo(f));
  for (const char* f :
       {"vRetPIS_W24", "vRetCOFINS_W25", "vRetCSLL_W26", "vBCIRRF_W27", "vIRRF_W28", "vBCRetPrev_W29", "vRetPrev_W30"})
    ret += FieldToXml(Campo(f));
  return ExpandTemplate(std::string("<total><ICMSTot>") + aIcmsTot + "</ICMSTot>") + Wrap("ISSQNtot", iss) +
         Wrap("retTrib", ret) + "</total>";
}

std::string TvizDS_pl006r::ConvPartW() {
  return Totals(
      "@w(vBC_W03)@w(vICMS_W04)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)@w(vDesc_W10)"
      "@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)@w(vTotTrib_W16a)",
      false);
}

std::string TvizDS_pl006s::ConvPartI() {
  return "<prod>" +
         FL("I", {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05", "EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10",
                  "vUnCom_I10a", "vProd_I11", "cEANTrib_I12", "uTrib_I13", "qTrib_I14", "vUnTrib_I14a", "vFrete_I15",
                  "vSeg_I16", "vDesc_I17", "vOutro_I17a", "indTot_I17b"}) +
         ConvPartDI() + FL("I", {"xPed_I30", "nItemPed_I31", "nFCI_I70"}) + ConvPartJ() + ConvPartMed() +
         ConvPartArma() + ConvPartL1() + "</prod>";
}

// ---------------------------------------------------------------- layout 3.10

void TvizDS_pl008a::AddDataSetsListaNFE() {
  AddParts(docParts_, {"A", "B", "C", "D", "E", "F", "G", "AUTXML", "X", "W", "Y", "Z", "REBOQUE", "VOL", "LACRE",
                       "PROCREF", "OBSCONT", "MANAGER"});
}

void TvizDS_pl008a::AddDataSetsListaItemNFe() {
  AddParts(itemParts_, {"H", "I", "NVE", "J",  "K", "L",  "M",   "N",         "O",         "P",  "Q", "R",
                        "S", "T", "U",   "UB", "V", "DI", "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2"});
}

std::string TvizDS_pl008a::ConverterAuto() { return ComposeInfNFe(true); }

std::string TvizDS_pl008a::ConvPartA() {
  G("B")->First();
  const std::string issuer = !V("CNPJ_D02").empty() ? V("CNPJ_D02") : V("CNPJ_C02");
  return OpenInfNFe(issuer, "dhEmi_B09", true, 8);
}

std::string TvizDS_pl008a::ConvPartB() {
  if (G("B")->RecordCount() == 0)
    throw EvizNFeDataSetException("Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
                                  DiretorioLogErro);
  return "<ide>" +
         FL("B", {"cUF_B02", "cNF_B03", "natOp_B04", "indPag_B05", "mod_B06", "serie_B07", "nNF_B08", "dhEmi_B09",
                  "dhSaiEnt_B10", "tpNF_B11", "idDest_B11a", "cMunFG_B12"}) +
         FL("B", {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25", "indFinal_B25a", "indPres_B25b",
                  "procEmi_B26", "verProc_B27", "dhCont_B28", "xJust_B29"}) +
         ConvPartRef() + "</ide>";
}

std::string TvizDS_pl008a::ConvPartE() {
  std::string id = FL("E", {"CNPJ_E02", "CPF_E03", "idEstrangeiro_E03a", "xNome_E04"});
  std::string addr = FL("E", {"xLgr_E06", "nro_E07", "xCpl_E08", "xBairro_E09", "cMun_E10", "xMun_E11", "UF_E12",
                              "CEP_E13", "cPais_E14", "xPais_E15", "fone_E16"});
  std::string tail = FL("E", {"indIEDest_E16a", "IE_E17", "ISUF_E18", "IM_E18a", "email_E19"});
  // A foreign recipient without a document number still needs the (empty) foreign id element.
  if (id.find("<CNPJ>") == std::string::npos && id.find("<CPF>") == std::string::npos &&
      id.find("<idEstrangeiro>") == std::string::npos &&
      (addr.find("<UF>EX</UF>") != std::string::npos || (V("indIEDest_E16a") == "9" && V("IE_E17").empty()) ||
       G("B")->FieldByName("idDest_B11a")->AsString() == "3"))
    id = "<idEstrangeiro/>" + id;
  // The schema refuses an empty address and allows leaving the address, and a recipient without
  // any data, out (a consumer identified by CPF only, or not at all).
  if (id.empty() && addr.empty() && tail.empty()) return {};
  return "<dest>" + id + (addr.empty() ? std::string() : "<enderDest>" + addr + "</enderDest>") + tail + "</dest>";
}

static std::string ReplaceAllNoCase(const std::string& s, const std::string& from, const std::string& to) {
  std::string u = Upper(s), uf = Upper(from), r;
  std::size_t pos = 0, p;
  while ((p = u.find(uf, pos)) != std::string::npos) {
    r += s.substr(pos, p - pos) + to;
    pos = p + from.size();
  }
  return r + s.substr(pos);
}

std::string TvizDS_pl008a::Place(const char* aGroup, const char* aTag, std::initializer_list<const char*> aFields) {
  std::string c = FieldListToXml(G(aGroup), aFields);
  if (c.empty()) return {};
  std::string open = std::string("<") + aTag + ">";
  std::string r = open + c + "</" + aTag + ">";
  if (r.find("<CNPJ>") == std::string::npos && r.find("<CPF>") == std::string::npos)
    r = ReplaceAllNoCase(r, open, open + "<CNPJ/>");
  return r;
}

std::string TvizDS_pl008a::ConvPartF() {
  return Place(
      "F", "retirada",
      {"CNPJ_F02", "CPF_F02a", "xLgr_F03", "nro_F04", "xCpl_F05", "xBairro_F06", "cMun_F07", "xMun_F08", "UF_F09"});
}

std::string TvizDS_pl008a::ConvPartG() {
  return Place(
      "G", "entrega",
      {"CNPJ_G02", "CPF_G02a", "xLgr_G03", "nro_G04", "xCpl_G05", "xBairro_G06", "cMun_G07", "xMun_G08", "UF_G09"});
}

std::string TvizDS_pl008a::ConvPartI() {
  return "<prod>" + FL("I", {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05"}) + ConvPartNVE() +
         FL("I",
            {"EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10", "vUnCom_I10a", "vProd_I11", "cEANTrib_I12", "uTrib_I13",
             "qTrib_I14", "vUnTrib_I14a", "vFrete_I15", "vSeg_I16", "vDesc_I17", "vOutro_I17a", "indTot_I17b"}) +
         ConvPartDI() + ConvPartDetExport() + FL("I", {"xPed_I60", "nItemPed_I61", "nFCI_I70"}) + ConvPartJ() +
         ConvPartMed() + ConvPartArma() + ConvPartL1() + ConvPartL2() + "</prod>";
}

std::string TvizDS_pl008a::ConvPartItens() { return Items(true, false, true); }

std::string TvizDS_pl008a::ConvPartUB() {
  TXmlDataSetNFe* ub = G("UB");
  return Wrap("impostoDevol",
              FieldListToXml(ub, {"pDevol_UA02"}) + Wrap("IPI", FieldListToXml(ub, {"vIPIDevol_UA04"})));
}

std::string TvizDS_pl008a::ConvPartL1() {
  std::string r = FL("L1", {"cProdANP_LA02", "pMixGN_LA03", "CODIF_LA04", "qTemp_LA05", "UFCons_LA06"});
  r += Wrap("CIDE", FL("L1", {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"}));
  return Wrap("comb", r);
}

std::string TvizDS_pl008a::ConvPartL2() { return FL("L2", {"nRECOPI_LB01"}); }

std::string TvizDS_pl008a::IcmsMember(const std::string& cst) {
  if (cst == "20")
    return "<ICMS20>" +
           FL("N", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17",
                    "vICMSDeson_N27a", "motDesICMS_N28"}) +
           "</ICMS20>";
  if (cst == "30")
    return "<ICMS30>" + FL("N", {"orig_N11", "CST_N12", ST6, "vICMSDeson_N27a", "motDesICMS_N28"}) + "</ICMS30>";
  if (cst == "40" || cst == "50" ||
      (cst == "41" && V("vBCSTRet_N26").empty() && V("vICMSSTRet_N27").empty() && V("vBCSTDest_N31").empty()))
    return "<ICMS40>" + FL("N", {"orig_N11", "CST_N12", "vICMS_N17", "vICMSDeson_N27a", "motDesICMS_N28"}) +
           "</ICMS40>";
  if (cst == "51")
    return "<ICMS51>" +
           FL("N", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMSOp_N16a",
                    "pDif_N16b", "vICMSDif_N16c", "vICMS_N17"}) +
           "</ICMS51>";
  if (cst == "70")
    return "<ICMS70>" +
           FL("N", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6,
                    "vICMSDeson_N27a", "motDesICMS_N28"}) +
           "</ICMS70>";
  if (cst == "90")
    return "<ICMS90>" +
           FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6,
                    "vICMSDeson_N27a", "motDesICMS_N28"}) +
           "</ICMS90>";
  return TvizDS_pl006e::IcmsMember(cst);
}

std::string TvizDS_pl008a::ConvPartQ() { return Pis33(false); }
std::string TvizDS_pl008a::ConvPartS() { return Cofins33(false); }

std::string TvizDS_pl008a::ConvPartW() {
  return Totals(
      "@w(vBC_W03)@w(vICMS_W04)@w(vICMSDeson_W04a)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)"
      "@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)@w(vTotTrib_W16a)",
      true);
}

std::string TvizDS_pl008a::ConvPartY() { return TvizNFeCustomDataSet::ConvPartY(); }

std::string TvizDS_pl008a::ConvPartRef() {
  TXmlDataSetNFe* g = G("NREF");
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) {
    std::string e = FieldListToXml(g, {"refNFe_BA02"});
    if (e.empty())
      e = Wrap("refNF",
               FieldListToXml(g, {"cUF_BA04", "AAMM_BA05", "CNPJ_BA06", "mod_BA07", "serie_BA08", "nNF_BA09"}));
    if (e.empty())
      e = Wrap("refNFP", FieldListToXml(g, {"cUF_BA11", "AAMM_BA12", "CNPJ_BA13", "CPF_BA14", "IE_BA15", "mod_BA16",
                                            "serie_BA17", "nNF_BA18"}));
    if (e.empty()) e = FieldListToXml(g, {"refCTe_BA19"});
    if (e.empty()) e = Wrap("refECF", FieldListToXml(g, {"mod_BA21", "nECF_BA22", "nCOO_BA23"}));
    if (!e.empty()) r += WrapAlways("NFref", e);
  }
  return r;
}

std::string TvizDS_pl008a::ConvExporta() {
  return Wrap("exporta", ExpandTemplate("@z(UFSaidaPais_ZA02)@z(xLocExporta_ZA03)@z(xLocDespacho_ZA04)"));
}

void TvizDS_pl008g::AddDataSetsListaItemNFe() {
  AddParts(itemParts_, {"H", "I", "NVE", "J", "K",  "L", "M",  "N",   "NA",        "O",         "P",  "Q",
                        "R", "S", "T",   "U", "UB", "V", "DI", "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2"});
}

std::string TvizDS_pl008g::ConvPartItens() { return Items(true, true, true); }

std::string TvizDS_pl008g::convPartNA() {
  return Wrap("ICMSUFDest",
              FL("NA", {"vBCUFDest_NA03", "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09",
                        "pICMSInterPart_NA11", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"}));
}

std::string TvizDS_pl008g::ConvPartI() {
  return "<prod>" + FL("I", {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05"}) + ConvPartNVE() +
         FL("I", {"CEST_I05c", "EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10", "vUnCom_I10a", "vProd_I11",
                  "cEANTrib_I12", "uTrib_I13", "qTrib_I14", "vUnTrib_I14a", "vFrete_I15", "vSeg_I16", "vDesc_I17",
                  "vOutro_I17a", "indTot_I17b"}) +
         ConvPartDI() + ConvPartDetExport() + FL("I", {"xPed_I60", "nItemPed_I61", "nFCI_I70"}) + ConvPartJ() +
         ConvPartMed() + ConvPartArma() + ConvPartL1() + ConvPartL2() + "</prod>";
}

std::string TvizDS_pl008g::ConvPartL1() {
  std::string r = FL("L1", {"cProdANP_LA02", "pMixGN_LA03", "CODIF_LA04", "qTemp_LA05", "UFCons_LA06"});
  r += Wrap("CIDE", FL("L1", {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"}));
  r += Wrap("encerrante", FL("L1", {"nBico_LA12", "nBomba_LA13", "nTanque_LA14", "vEncIni_LA15", "vEncFin_LA16"}));
  return Wrap("comb", r);
}

std::string TvizDS_pl008g::ConvPartW() {
  return Totals(
      "@w(vBC_W03)@w(vICMS_W04)@w(vICMSDeson_W04a)@w(vFCPUFDest_W04c)@w(vICMSUFDest_W04e)@w(vICMSUFRemet_W04g)"
      "@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)"
      "@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)@w(vTotTrib_W16a)",
      true);
}

}  // namespace vizNFeModel
