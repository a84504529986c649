// The writers of the layout-4.00 packages (pl_009 .. pl_009o) and the package factory.
#include <vector>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeSchemaPackages.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

using namespace vizNFe;

// The ICMS ST base and value fields in the order they are written. It is a macro because it has to
// expand inside braced field lists, both in the shared ST block and in ICMSPart.
#define ST6 "modBCST_N18", "pMVAST_N19", "pRedBCST_N20", "vBCST_N21", "pICMSST_N22", "vICMSST_N23"

// Names the datasets a 4.00 document has at document level. A writer that fetches a dataset by
// name, such as G("YA01") or G("ZD"), depends on that name being listed here.
void TvizDS_pl009::AddDataSetsListaNFE() {
  AddParts(docParts_, {"A",    "B",  "C",  "D", "E",  "F",       "G",   "AUTXML", "X",       "W",       "Y",
                       "YA01", "YA", "YB", "Z", "ZD", "REBOQUE", "VOL", "LACRE",  "PROCREF", "OBSCONT", "MANAGER"});
}

// Item-level counterpart of the document list. I80 and K feed the rastro and med elements that
// ConvPartI places inside prod.
void TvizDS_pl009::AddDataSetsListaItemNFe() {
  AddParts(itemParts_, {"H", "I", "I80", "NVE", "J",  "K", "L",  "M",   "N",         "NA",        "O",  "P", "Q",
                        "R", "S", "T",   "U",   "UB", "V", "DI", "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2"});
}

// Spells out the whole list again instead of calling the pl_009 override, and differs from it by
// V01 after V. A dataset added to the pl_009 list therefore does not reach pl_009i or its
// descendants unless it is added here too.
void TvizDS_pl009i::AddDataSetsListaItemNFe() {
  AddParts(itemParts_, {"H", "I", "I80", "NVE", "J",  "K", "L",   "M",  "N",   "NA",        "O",         "P",  "Q",
                        "R", "S", "T",   "U",   "UB", "V", "V01", "DI", "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2"});
}

// Extends the inherited list with the dataset that ConvPartLA18 reads. The qualified call is bound
// statically, so it runs the pl_009i version and not the most derived override, which would
// recurse endlessly.
void TvizDS_pl009k::AddDataSetsListaItemNFe() {
  TvizDS_pl009i::AddDataSetsListaItemNFe();
  AddParts(itemParts_, {"LA18"});
}

// Adds the presumed-credit dataset on top of LA18 and the pl_009i list; both versions of
// ConvPartI05G loop over it.
void TvizDS_pl009m::AddDataSetsListaItemNFe() {
  TvizDS_pl009k::AddDataSetsListaItemNFe();
  AddParts(itemParts_, {"I05G"});
}

// Chooses the identification that goes into the opening infNFe element: CNPJ_D02 wins, then the
// CPF, and CNPJ_C02 is the fallback even when it is empty. B is moved to its first record
// beforehand because the emission date field named in the call belongs to it.
std::string TvizDS_pl009::ConvPartA() {
  G("B")->First();
  std::string issuer = !V("CNPJ_D02").empty() ? V("CNPJ_D02") : !V("CPF_C02a").empty() ? V("CPF_C02a") : V("CNPJ_C02");
  // A CPF has 11 digits where a CNPJ has 14, so it is padded on the left to the same width:
  // 12345678901 becomes 00012345678901.
  if (issuer.size() == 11) issuer = "000" + issuer;
  return OpenInfNFe(issuer, "dhEmi_B09", true, 8);
}

// The ide group cannot be left out, so a document without a record in B stops here with an
// exception instead of producing an empty element.
std::string TvizDS_pl009::ConvPartB() {
  if (G("B")->RecordCount() == 0)
    throw EvizNFeDataSetException("Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
                                  DiretorioLogErro);
  // The referenced documents come last, after the contingency date and reason. ConvPartRef is
  // virtual, so pl_009j changes this part of ide without overriding ConvPartB.
  return "<ide>" +
         FL("B", {"cUF_B02", "cNF_B03", "natOp_B04", "mod_B06", "serie_B07", "nNF_B08", "dhEmi_B09", "dhSaiEnt_B10",
                  "tpNF_B11", "idDest_B11a", "cMunFG_B12"}) +
         FL("B", {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25", "indFinal_B25a", "indPres_B25b",
                  "indIntermed_B25c", "procEmi_B26", "verProc_B27", "dhCont_B28", "xJust_B29"}) +
         ConvPartRef() + "</ide>";
}

// Turns each NREF record into at most one NFref. The alternatives are tried in a fixed order and
// the first one with content wins, so a record with both refNFe_BA02 and refCTe_BA19 filled yields
// only refNFe. This relies on the field-list and Wrap helpers returning an empty string when
// nothing is filled.
std::string TvizDS_pl009j::ConvPartRef() {
  TXmlDataSetNFe* g = G("NREF");
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) {
    // refNFeSig is tested before refNFe, so it takes precedence when a record carries both.
    std::string e = FieldListToXml(g, {"refNFeSig_BA02a"});
    if (e.empty()) e = FieldListToXml(g, {"refNFe_BA02"});
    if (e.empty())
      e = Wrap("refNF",
               FieldListToXml(g, {"cUF_BA04", "AAMM_BA05", "CNPJ_BA06", "mod_BA07", "serie_BA08", "nNF_BA09"}));
    if (e.empty())
      e = Wrap("refNFP", FieldListToXml(g, {"cUF_BA11", "AAMM_BA12", "CNPJ_BA13", "CPF_BA14", "IE_BA15", "mod_BA16",
                                            "serie_BA17", "nNF_BA18"}));
    if (e.empty()) e = FieldListToXml(g, {"refCTe_BA19"});
    if (e.empty()) e = Wrap("refECF", FieldListToXml(g, {"mod_BA21", "nECF_BA22", "nCOO_BA23"}));
    // A record with none of the alternatives filled is skipped, so no empty NFref is written.
    if (!e.empty()) r += WrapAlways("NFref", e);
  }
  return r;
}

// Builds the field names by joining adjacent string literals, so L must be a quoted literal and
// not a variable: PLACE_FIELDS("F") starts with "CNPJ_F02", "CPF_F02a". Pickup and delivery thus
// share one list and one order.
#define PLACE_FIELDS(L)                                                                                               \
  "CNPJ_" L "02", "CPF_" L "02a", "xNome_" L "02b", "xLgr_" L "03", "nro_" L "04", "xCpl_" L "05", "xBairro_" L "06", \
      "cMun_" L "07", "xMun_" L "08", "UF_" L "09", "CEP_" L "10", "cPais_" L "11", "xPais_" L "12", "fone_" L "13",  \
      "email_" L "14", "IE_" L "15"

// Both places go through Place, inherited from pl_008a, with a longer list that also carries name,
// postal code, country, phone, e-mail and state registration.
std::string TvizDS_pl009::ConvPartF() { return Place("F", "retirada", {PLACE_FIELDS("F")}); }
std::string TvizDS_pl009::ConvPartG() { return Place("G", "entrega", {PLACE_FIELDS("G")}); }

// Writes prod strictly in sequence, which is why short field lists alternate with sub-writers: an
// XML sequence fixes the position of each element. The tags are added by hand, so prod appears
// even if the fields are empty. Several sub-writers are virtual and are replaced in later
// packages, which lets those packages change prod without copying this method.
std::string TvizDS_pl009::ConvPartI() {
  TXmlDataSetNFe* i = G("I");
  std::string r = "<prod>";
  // The two lists differ only in cBarra, which must sit between cEAN and xProd and so cannot be
  // appended afterwards.
  r += HasBarra() ? FieldListToXml(i, {"cProd_I02", "cEAN_I03", "cBarra_I03a", "xProd_I04", "NCM_I05"})
                  : FieldListToXml(i, {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05"});
  r += ConvPartNVE();
  r += FieldListToXml(i, {"CEST_I05c", "indEscala_I05d", "CNPJFab_I05e", "cBenef_I05f"});
  // Presumed credits belong between cBenef and EXTIPI. The pl_009m and pl_009n overrides fill this
  // position in different shapes.
  r += ConvPartI05G();
  r +=
      FieldListToXml(i, {"EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10", "vUnCom_I10a", "vProd_I11", "cEANTrib_I12"});
  // Counterpart of cBarra for the taxable unit, placed directly after cEANTrib.
  if (HasBarra()) r += FieldListToXml(i, {"cBarraTrib_I12a"});
  r += FieldListToXml(i, {"uTrib_I13", "qTrib_I14", "vUnTrib_I14a", "vFrete_I15", "vSeg_I16", "vDesc_I17",
                          "vOutro_I17a", "indTot_I17b"});
  r += ConvPartDI() + ConvPartDetExport();
  r += FieldListToXml(i, {"xPed_I60", "nItemPed_I61", "nFCI_I70"});
  // Lots, then the product-specific groups, close the element. Fuel data from ConvPartL1 comes
  // after the vehicle, medicine and weapon writers.
  r += ConvPartI80() + ConvPartJ() + ConvPartK() + ConvPartArma() + ConvPartL1() + ConvPartL2();
  return r + "</prod>";
}

// Writes the credit fields of every record straight into prod without an enclosing element, so two
// full records give six sibling elements in a row.
std::string TvizDS_pl009m::ConvPartI05G() {
  TXmlDataSetNFe* g = G("I05G");
  std::string r;
  for (g->First(); !g->Eof(); g->Next())
    r += FieldListToXml(g, {"cCredPresumido_I05h", "pCredPresumido_I05i", "vCredPresumido_I05j"});
  return r;
}

// Same fields as in pl_009m, but each record gets its own gCred element, so two full records give
// two groups of three. A record with no content adds nothing.
std::string TvizDS_pl009n::ConvPartI05G() {
  TXmlDataSetNFe* g = G("I05G");
  std::string r;
  for (g->First(); !g->Eof(); g->Next())
    r += Wrap("gCred", FieldListToXml(g, {"cCredPresumido_I05h", "pCredPresumido_I05i", "vCredPresumido_I05j"}));
  return r;
}

// One rastro per lot record, in dataset order.
std::string TvizDS_pl009::ConvPartI80() {
  TXmlDataSetNFe* g = G("I80");
  std::string r;
  for (g->First(); !g->Eof(); g->Next())
    r += Wrap("rastro", FieldListToXml(g, {"nLote_I81", "qLote_I82", "dFab_I83", "dVal_I84", "cAgreg_I85"}));
  return r;
}

// Reads K without looping, so an item gets at most one med element, and none when all three fields
// are empty.
std::string TvizDS_pl009::ConvPartK() {
  return Wrap("med", FL("K", {"cProdANVISA_K01a", "xMotivoIsencao_K01b", "vPMC_K06"}));
}

// Collects the fuel fields and their subgroups first and wraps them last. An item with no fuel
// data thus leaves the text empty and gets no comb element at all.
std::string TvizDS_pl009::ConvPartL1() {
  std::string r = FL("L1", {"cProdANP_LA02", "descANP_LA03", "pGLP_LA03a", "pGNn_LA03b", "pGNi_LA03c", "vPart_LA03d",
                            "CODIF_LA04", "qTemp_LA05", "UFCons_LA06"});
  r += Wrap("CIDE", FL("L1", {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"}));
  r += Wrap("encerrante", FL("L1", {"nBico_LA12", "nBomba_LA13", "nTanque_LA14", "vEncIni_LA15", "vEncFin_LA16"}));
  // From pl_009k on, the biodiesel share and the origin records follow encerrante, still inside
  // comb.
  if (HasMono()) r += FL("L1", {"pBio_LA17"}) + ConvPartLA18();
  return Wrap("comb", r);
}

// One origComb per origin record, so a fuel blended from several states lists each of them with
// its share.
std::string TvizDS_pl009k::ConvPartLA18() {
  TXmlDataSetNFe* g = G("LA18");
  std::string r;
  for (g->First(); !g->Eof(); g->Next())
    r += Wrap("origComb", FieldListToXml(g, {"indImport_LA19", "cUFOrig_LA20", "pOrig_LA21"}));
  return r;
}

// ANP product codes of fuels whose CST 60 is written as ICMSST (retained tax passed on).
static const char* const kFuelCodes[] = {
    "210203001", "320101001", "320101002", "320102002", "320102001", "320102003", "320102005", "320201001", "320103001",
    "220102001", "320301001", "320103002", "820101032", "820101026", "820101027", "820101004", "820101005", "820101022",
    "820101031", "820101030", "820101014", "820101006", "820101016", "820101015", "820101025", "820101017", "820101018",
    "820101019", "820101020", "820101021", "420105001", "420101005", "420101004", "420102005", "420102004", "420104001",
    "820101033", "820101034", "420106001", "820101011", "820101003", "820101013", "820101012", "420106002", "830101001",
    "420301004", "420202001", "420301001", "420301002", "410103001", "410101001", "410102001", "430101004", "510101001",
    "510101002", "510102001", "510102002", "510201001", "510201003", "510301003", "510103001", "510301001"};

// The field list of an ICMS member in this package (nullptr-terminated choices are built here).
std::string TvizDS_pl009::IcmsVariant(const std::string& tag) {
  // The package switches are virtual, so this one function serves every 4.00 package. Once a
  // package turns a switch on, its descendants inherit it.
  const bool g = HasBarra(), i = HasPartFCP(), m = HasDeduz();
  // The list is filled in output order, and the loop at the end writes it as it stands. Moving an
  // add call therefore moves the element in the XML.
  std::vector<const char*> f = {"orig_N11"};
  auto add = [&f](std::initializer_list<const char*> l) { f.insert(f.end(), l.begin(), l.end()); };
  // True when the tag begins with ICMSSN. ICMSSN101 is identified by its CSOSN, whereas ICMSST
  // does not match the prefix and keeps the CST.
  const bool sn = tag.rfind("ICMSSN", 0) == 0;
  f.push_back(sn ? "CSOSN_N12a" : "CST_N12");
  // The full ST block: the six ST6 fields followed by the three for the poverty fund (FCP), nine
  // in total.
  auto st = [&] { add({ST6, "vBCFCPST_N23a", "pFCPST_N23b", "vFCPST_N23d"}); };
  // Relief value and reason; the deduction indicator joins them only when HasDeduz is on, from
  // pl_009m.
  auto deson = [&] {
    add({"vICMSDeson_N28a", "motDesICMS_N28"});
    if (m) add({"indDeduzDeson_N28b"});
  };
  // Adds nothing before pl_009g, so callers can invoke it without testing the package themselves.
  auto stDeson = [&] {
    if (g) add({"vICMSSTDeson_N33a", "motDesICMSST_N33b"});
  };
  // Tax retained earlier in the chain. Only ICMS60 passes true and so gets vBCFCPST_N23a between
  // the ICMS and FCP halves; ICMSST and ICMSSN500 pass false.
  auto ret = [&](bool withN23a) {
    add({"vBCSTRet_N26", "pST_N26a", "vICMSSubstituto_N26b", "vICMSSTRet_N27"});
    if (withN23a) add({"vBCFCPST_N23a"});
    add({"vBCFCPSTRet_N27a", "pFCPSTRet_N27b", "vFCPSTRet_N27d"});
  };
  auto efet = [&] { add({"pRedBCEfet_N34", "vBCEfet_N35", "pICMSEfet_N36", "vICMSEfet_N37"}); };
  // Each branch appends what follows the origin and the code. ICMSSN102 has no branch, because
  // those two fields are its whole content.
  if (tag == "ICMS00") {
    add({"modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17", "pFCP_N17b", "vFCP_N17c"});
  } else if (tag == "ICMS10") {
    add({"modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17", "vBCFCP_N17a", "pFCP_N17b", "vFCP_N17c"});
    st();
    stDeson();
  } else if (tag == "ICMS20") {
    add({"modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17", "vBCFCP_N17a", "pFCP_N17b", "vFCP_N17c"});
    deson();
  } else if (tag == "ICMS30") {
    st();
    deson();
  } else if (tag == "ICMS40") {
    add({"vICMS_N17"});
    deson();
  } else if (tag == "ICMS51") {
    add({"modBC_N13", "pRedBC_N14"});
    // Has to go between pRedBC and vBC, so the list is split at this point.
    if (m) add({"cBenefRBC_N14a"});
    add({"vBC_N15", "pICMS_N16", "vICMSOp_N16a", "pDif_N16b", "vICMSDif_N16c", "vICMS_N17", "vBCFCP_N17a", "pFCP_N17b",
         "vFCP_N17c"});
    if (g) add({"pFCPDif_N17d", "vFCPDif_N17e", "vFCPEfet_N17f"});
  } else if (tag == "ICMS60") {
    ret(true);
    efet();
  } else if (tag == "ICMSST") {
    ret(false);
    add({"vBCSTDest_N31", "vICMSSTDest_N32"});
    efet();
  } else if (tag == "ICMS70" || tag == "ICMS90") {
    // CST 70 and 90 share everything except the order of two fields: 70 writes the reduction
    // before the base, 90 the base before the reduction. Merging the two lists would put one of
    // them out of sequence.
    add({"modBC_N13"});
    if (tag == "ICMS70") add({"pRedBC_N14", "vBC_N15"});
    else add({"vBC_N15", "pRedBC_N14"});
    add({"pICMS_N16", "vICMS_N17", "vBCFCP_N17a", "pFCP_N17b", "vFCP_N17c"});
    st();
    deson();
    stDeson();
  } else if (tag == "ICMS02") {
    add({"qBCMono_N37a", "adRemICMS_N38", "vICMSMono_N39"});
  } else if (tag == "ICMS15") {
    add({"qBCMono_N37a", "adRemICMS_N38", "vICMSMono_N39", "qBCMonoReten_N39a", "adRemICMSReten_N40",
         "vICMSMonoReten_N41", "pRedAdRem_N47", "motRedAdRem_N48"});
  } else if (tag == "ICMS53") {
    add({"qBCMono_N37a", "adRemICMS_N38", "vICMSMonoOp_N41a", "pDif_N42", "vICMSMonoDif_N43", "vICMSMono_N39"});
  } else if (tag == "ICMS61") {
    add({"qBCMonoRet_N43a", "adRemICMSRet_N44", "vICMSMonoRet_N45"});
  } else if (tag == "ICMSPart") {
    // Uses ST6 directly instead of the st helper, because that helper always adds the FCP fields
    // while here they depend on HasPartFCP.
    add({"modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6});
    if (i) add({"vBCFCPST_N23a", "pFCPST_N23b", "vFCPST_N23d"});
    add({"pBCOp_N25", "UFST_N24"});
  } else if (tag == "ICMSSN101") {
    add({"pCredSN_N29", "vCredICMSSN_N30"});
  } else if (tag == "ICMSSN201" || tag == "ICMSSN202") {
    // 201 and 202 have the same ST block; only 201 also passes on the Simples Nacional credit.
    st();
    if (tag == "ICMSSN201") add({"pCredSN_N29", "vCredICMSSN_N30"});
  } else if (tag == "ICMSSN500") {
    ret(false);
    efet();
  } else if (tag == "ICMSSN900") {
    add({"modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17"});
    st();
    add({"pCredSN_N29", "vCredICMSSN_N30"});
  }
  // All names are looked up in N, whatever the variant, and the variant element is written even if
  // its body turns out empty.
  TXmlDataSetNFe* n = G("N");
  std::string body;
  for (const char* name : f) body += FieldToXml(n->FieldByName(name));
  return WrapAlways(tag.c_str(), body);
}

// Maps the CST or CSOSN of the item to the name of an ICMS variant and leaves the field list to
// IcmsVariant. The steps run in order and later ones may replace the tag: first the CST, then the
// ICMSPart exception, then the CSOSN.
std::string TvizDS_pl009::ConvPartN() {
  TXmlDataSetNFe* n = G("N");
  const std::string& cst = n->FieldByName("CST_N12")->AsString();
  std::string tag;
  // Either destination-state ST value is enough to mark the operation as a pass-on of retained
  // tax; CST 41 and 60 then become ICMSST.
  const bool stDest = !V("vBCSTDest_N31").empty() || !V("vICMSSTDest_N32").empty();
  if (cst == "00" || cst == "10" || cst == "20" || cst == "30" || cst == "51" || cst == "70" || cst == "90")
    tag = "ICMS" + cst;
  else if (HasMono() && (cst == "02" || cst == "15" || cst == "53" || cst == "61")) tag = "ICMS" + cst;
  else if (cst == "40" || cst == "50") tag = "ICMS40";
  else if (cst == "41") tag = stDest ? "ICMSST" : "ICMS40";
  else if (cst == "60") {
    bool fuel = false;
    // The fuel code comes from L1, not N, so the ICMS variant of a CST 60 item also depends on its
    // fuel data. With 210203001 it becomes ICMSST even when both destination values are empty. The
    // comparison is on the exact text.
    const std::string& anp = G("L1")->FieldByName("cProdANP_LA02")->AsString();
    for (const char* c : kFuelCodes)
      if (anp == c) fuel = true;
    tag = stDest || fuel ? "ICMSST" : "ICMS60";
  }
  // A filled UFST turns CST 10 or 90 into the interstate sharing variant and replaces the ICMS10
  // or ICMS90 chosen above.
  if ((cst == "10" || cst == "90") && !V("UFST_N24").empty()) tag = "ICMSPart";
  // Evaluated last, so a listed CSOSN overrides any tag derived from the CST.
  const std::string& csosn = n->FieldByName("CSOSN_N12a")->AsString();
  if (csosn == "101") tag = "ICMSSN101";
  else if (csosn == "102" || csosn == "103" || csosn == "300" || csosn == "400") tag = "ICMSSN102";
  else if (csosn == "201") tag = "ICMSSN201";
  else if (csosn == "202" || csosn == "203") tag = "ICMSSN202";
  else if (csosn == "500") tag = "ICMSSN500";
  else if (csosn == "900") tag = "ICMSSN900";
  // No variant was found: a code that is present is reported, CSOSN first, while an item with
  // neither code simply gets no ICMS element.
  if (tag.empty()) {
    if (!csosn.empty()) UnlistedCode("CSOSN", csosn, "ICMS");
    if (!cst.empty()) UnlistedCode("CST", cst, "ICMS");
    return {};
  }
  return WrapAlways("ICMS", IcmsVariant(tag));
}

// The element disappears when all the destination-state fields are empty, so items outside that
// regime need no special handling.
std::string TvizDS_pl009::convPartNA() {
  return Wrap("ICMSUFDest",
              FL("NA", {"vBCUFDest_NA03", "vBCFCPUFDest_NA04", "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09",
                        "pICMSInterPart_NA11", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"}));
}

// The CST decides the shape: 00, 49, 50 and 99 give IPITrib with its values, the other listed
// codes give IPINT holding the CST alone. With 50 the amounts are written; with 53 they are left
// out even if filled. Without a CST there is no IPI element, even when the head fields have
// content.
std::string TvizDS_pl009::ConvPartO() {
  const std::string& cst = V("CST_O09");
  // The producer, seal and framing fields precede either shape, so they are built once.
  std::string head = FL("O", {"CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06"});
  for (const char* c : {"00", "49", "50", "99"})
    if (cst == c)
      return "<IPI>" + head + "<IPITrib>" +
             FL("O", {"CST_O09", "vBC_O10", "pIPI_O13", "qUnid_O11", "vUnid_O12", "vIPI_O14"}) + "</IPITrib></IPI>";
  for (const char* c : {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"})
    if (cst == c) return "<IPI>" + head + "<IPINT>" + FL("O", {"CST_O09"}) + "</IPINT></IPI>";
  if (!cst.empty()) UnlistedCode("CST", cst, "IPI");
  return {};
}

// Its last field, indSomaPISST, tells whether the ST amount counts towards the invoice total. The
// element is dropped when no field is filled.
std::string TvizDS_pl009g::ConvPartR() {
  return Wrap("PISST",
              FL("R", {"vBC_R02", "pPIS_R03", "qBCProd_R04", "vAliqProd_R05", "vPIS_R06", "indSomaPISST_R07"}));
}

// Mirrors ConvPartR for COFINS, with its own indicator at the end.
std::string TvizDS_pl009g::ConvPartT() {
  return Wrap("COFINSST", FL("T", {"vBC_T02", "pCOFINS_T03", "qBCProd_T04", "vAliqProd_T05", "vCOFINS_T06",
                                   "indSomaCOFINSST_T07"}));
}

// The fourth argument, false by default, is what switches on the observations at the end of each
// det.
std::string TvizDS_pl009i::ConvPartItens() { return Items(true, true, true, true); }

// Writes total with ICMSTot always present, even if blank, while the service and withheld-tax
// groups appear only when they have content. The text is cut into pieces so the monophasic totals
// can be inserted before vProd.
std::string TvizDS_pl009::ConvPartW() {
  TXmlDataSetNFe* w = G("W");
  std::string t =
      FieldListToXml(w, {"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCPUFDest_W04c", "vICMSUFDest_W04e",
                         "vICMSUFRemet_W04g", "vFCP_W04h", "vBCST_W05", "vST_W06", "vFCPST_W06a", "vFCPSTRet_W06b"});
  // Base and value pairs for own, withheld and previously retained monophasic ICMS, written
  // between the FCP ST totals and the product total.
  if (HasMono())
    t += FieldListToXml(w, {"qBCMono_W06b1", "vICMSMono_W06c", "qBCMonoReten_W06c1", "vICMSMonoReten_W06d",
                            "qBCMonoRet_W06d1", "vICMSMonoRet_W06e"});
  t += FieldListToXml(w, {"vProd_W07", "vFrete_W08", "vSeg_W09", "vDesc_W10", "vII_W11", "vIPI_W12", "vIPIDevol_W12a",
                          "vPIS_W13", "vCOFINS_W14", "vOutro_W15", "vNF_W16", "vTotTrib_W16a"});
  std::string r = "<total>" + WrapAlways("ICMSTot", t);
  r += Wrap("ISSQNtot", FieldListToXml(w, {"vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22",
                                           "dCompet_W22a", "vDeducao_W22b", "vOutro_W22c", "vDescIncond_W22d",
                                           "vDescCond_W22e", "vISSRet_W22f", "cRegTrib_W22g"}));
  r += Wrap("retTrib", FieldListToXml(w, {"vRetPIS_W24", "vRetCOFINS_W25", "vRetCSLL_W26", "vBCIRRF_W27", "vIRRF_W28",
                                          "vBCRetPrev_W29", "vRetPrev_W30"}));
  return r + "</total>";
}

// The pag element encloses all payments followed by the change. It is opened by hand and so exists
// even without a payment record. YA01 is put on its first record before the change is read.
std::string TvizDS_pl009::ConvPartYA01() {
  std::string r = "<pag>" + ConvPartYA();
  TXmlDataSetNFe* ya01 = G("YA01");
  ya01->First();
  r += FieldNameToXml(ya01, "vTroco_YA09");
  return r + "</pag>";
}

// One detPag per payment record. The payment fields decide whether it exists: a record with only
// tBand_YA06 filled is skipped together with its card data, whereas a cash payment is written
// without a card group.
std::string TvizDS_pl009::ConvPartYA() {
  TXmlDataSetNFe* ya = G("YA");
  const bool m = HasDeduz();
  std::string r;
  for (ya->First(); !ya->Eof(); ya->Next()) {
    std::string pay = FieldListToXml(ya, {"indPag_YA01b", "tPag_YA02", "xPag_YA02a", "vPag_YA03"});
    // From pl_009m on, the payment date and payer fields follow the amount but still precede card,
    // which is why they extend pay and not card.
    if (m) pay += FieldListToXml(ya, {"dPag_YA03a", "CNPJPag_YA03c", "UFPag_YA03d"});
    std::string card = FieldListToXml(ya, {"tpIntegra_YA04a", "CNPJ_YA05", "tBand_YA06", "cAut_YA07"});
    if (m) card += FieldListToXml(ya, {"CNPJReceb_YA07a", "idTermPag_YA07b"});
    if (!pay.empty()) r += "<detPag>" + pay + Wrap("card", card) + "</detPag>";
  }
  return r;
}

// Intermediary of the sale; nothing is written when both fields are empty.
std::string TvizDS_pl009::ConvPartYB() { return Wrap("infIntermed", FL("YB", {"CNPJ_YB02", "idCadIntTran_YB03"})); }

// Only the first record of ZD is used, and an empty one yields no element.
std::string TvizDS_pl009::ConvPartZD() {
  TXmlDataSetNFe* zd = G("ZD");
  zd->First();
  return Wrap("infRespTec", FieldListToXml(zd, {"CNPJ_ZD02", "xContato_ZD04", "email_ZD05", "fone_ZD06", "idCSRT_ZD08",
                                                "hashCSRT_ZD09"}));
}

// Maps each schema version to its class and hands ownership to the caller. Packages declared empty
// in the header still have their own case, although they write exactly what their parent writes. A
// new package needs a class and a case here.
std::unique_ptr<TvizNFeCustomDataSet> CreatePackage(vizNFeUtils::TVersaoEsquema aVersao) {
  using namespace vizNFeUtils;
  switch (aVersao) {
    case pl_005a: return std::make_unique<TvizDS_pl005a>();
    case pl_005b: return std::make_unique<TvizDS_pl005b>();
    case pl_005c: return std::make_unique<TvizDS_pl005c>();
    case pl_005d: return std::make_unique<TvizDS_pl005d>();
    case pl_005f: return std::make_unique<TvizDS_pl005f>();
    case pl_006e: return std::make_unique<TvizDS_pl006e>();
    case pl_006f: return std::make_unique<TvizDS_pl006f>();
    case pl_006g: return std::make_unique<TvizDS_pl006g>();
    case pl_006i: return std::make_unique<TvizDS_pl006i>();
    case pl_006j: return std::make_unique<TvizDS_pl006j>();
    case pl_006m: return std::make_unique<TvizDS_pl006m>();
    case pl_006n: return std::make_unique<TvizDS_pl006n>();
    case pl_006p: return std::make_unique<TvizDS_pl006p>();
    case pl_006q: return std::make_unique<TvizDS_pl006q>();
    case pl_006r: return std::make_unique<TvizDS_pl006r>();
    case pl_006s: return std::make_unique<TvizDS_pl006s>();
    case pl_006t: return std::make_unique<TvizDS_pl006t>();
    case pl_006u: return std::make_unique<TvizDS_pl006u>();
    case pl_006v: return std::make_unique<TvizDS_pl006v>();
    case pl_008a: return std::make_unique<TvizDS_pl008a>();
    case pl_008b: return std::make_unique<TvizDS_pl008b>();
    case pl_008c: return std::make_unique<TvizDS_pl008c>();
    case pl_008d: return std::make_unique<TvizDS_pl008d>();
    case pl_008e: return std::make_unique<TvizDS_pl008e>();
    case pl_008f: return std::make_unique<TvizDS_pl008f>();
    case pl_008g: return std::make_unique<TvizDS_pl008g>();
    case pl_008h: return std::make_unique<TvizDS_pl008h>();
    case pl_008i: return std::make_unique<TvizDS_pl008i>();
    case pl_008i1: return std::make_unique<TvizDS_pl008i1>();
    case pl_008i2: return std::make_unique<TvizDS_pl008i2>();
    case pl_009: return std::make_unique<TvizDS_pl009>();
    case pl_009g: return std::make_unique<TvizDS_pl009g>();
    case pl_009i: return std::make_unique<TvizDS_pl009i>();
    case pl_009j: return std::make_unique<TvizDS_pl009j>();
    case pl_009k: return std::make_unique<TvizDS_pl009k>();
    case pl_009m: return std::make_unique<TvizDS_pl009m>();
    case pl_009n: return std::make_unique<TvizDS_pl009n>();
    case pl_009o: return std::make_unique<TvizDS_pl009o>();
  }
  // Reached when the value matches no case: the newest package listed is used, so an unmapped
  // version does not fail but is written as pl_009o.
  return std::make_unique<TvizDS_pl009o>();
}

}  // namespace vizNFeModel
