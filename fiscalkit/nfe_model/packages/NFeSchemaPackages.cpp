#include "fiscalkit/nfe_model/NFeSchemaPackages.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

using namespace vizNFe;
using L = TLeiauteNFe;

// ---------------------------------------------------------------- the package table

namespace {

using namespace vizNFeUtils;

constexpr unsigned k005c = rcIcms110 | rcComb;
constexpr unsigned k006g = rcComb | rcPis33;
constexpr unsigned k006s = k006g | rcTotTrib | rcFci;
constexpr unsigned k008a = rcComb | rcTotTrib | rcFci;
constexpr unsigned k008g = k008a | rcUFDest;
constexpr unsigned k009i = k008g | rcBarra | rcPartFCP | rcObsItem;
constexpr unsigned k009m = k009i | rcRefSig | rcMono | rcDeduz;

// One row per package, in the order of the enumeration.
constexpr TPacoteNFe kPacotes[] = {
    // Layout 1.10.
    {pl_005a, L::l110, 0}, {pl_005b, L::l110, 0}, {pl_005c, L::l110, k005c}, {pl_005d, L::l110, k005c},
    {pl_005f, L::l110, k005c | rcPis33},
    // Layout 2.00.
    {pl_006e, L::l200, rcComb}, {pl_006f, L::l200, rcComb}, {pl_006g, L::l200, k006g}, {pl_006i, L::l200, k006g},
    {pl_006j, L::l200, k006g}, {pl_006m, L::l200, k006g}, {pl_006n, L::l200, k006g}, {pl_006p, L::l200, k006g},
    {pl_006q, L::l200, k006g}, {pl_006r, L::l200, k006g | rcTotTrib}, {pl_006s, L::l200, k006s},
    {pl_006t, L::l200, k006s}, {pl_006u, L::l200, k006s}, {pl_006v, L::l200, k006s},
    // Layout 3.10.
    {pl_008a, L::l310, k008a}, {pl_008b, L::l310, k008a}, {pl_008c, L::l310, k008a}, {pl_008d, L::l310, k008a},
    {pl_008e, L::l310, k008a}, {pl_008f, L::l310, k008a}, {pl_008g, L::l310, k008g}, {pl_008h, L::l310, k008g},
    {pl_008i, L::l310, k008g}, {pl_008i1, L::l310, k008g}, {pl_008i2, L::l310, k008g},
    // Layout 4.00.
    {pl_009, L::l400, k008g}, {pl_009g, L::l400, k008g | rcBarra}, {pl_009i, L::l400, k009i},
    {pl_009j, L::l400, k009i | rcRefSig}, {pl_009k, L::l400, k009i | rcRefSig | rcMono}, {pl_009m, L::l400, k009m},
    {pl_009n, L::l400, k009m | rcGCred}, {pl_009o, L::l400, k009m | rcGCred},
};
static_assert(std::size(kPacotes) == pl_009o + 1, "one row per package");

}  // namespace

const TPacoteNFe& PacoteNFe(vizNFeUtils::TVersaoEsquema aVersao) {
  for (const TPacoteNFe& p : kPacotes)
    if (p.versao == aVersao) return p;
  return kPacotes[std::size(kPacotes) - 1];
}

std::unique_ptr<TvizNFeCustomDataSet> CreatePackage(vizNFeUtils::TVersaoEsquema aVersao) {
  return std::make_unique<TvizNFePacote>(PacoteNFe(aVersao));
}

#define ST6 "modBCST_N18", "pMVAST_N19", "pRedBCST_N20", "vBCST_N21", "pICMSST_N22", "vICMSST_N23"

static bool In(const std::string& v, std::initializer_list<const char*> list) {
  for (const char* c : list)
    if (v == c) return true;
  return false;
}

// ---------------------------------------------------------------- the groups of a document

void TvizNFePacote::LoadDataSets() {
  TvizNFeCustomDataSet::LoadDataSets();
  if (!Antes(L::l200)) docParts_.push_back(FindDataSet("CANA"));
}

void TvizNFePacote::AddDataSetsListaNFE() {
  if (E(L::l310))
    AddParts(docParts_, {"A", "B", "C", "D", "E", "F", "G", "AUTXML", "X", "W", "Y", "Z", "REBOQUE", "VOL", "LACRE",
                         "PROCREF", "OBSCONT", "MANAGER"});
  else if (E(L::l400))
    AddParts(docParts_, {"A",    "B",  "C",  "D", "E",  "F",       "G",   "AUTXML", "X",       "W",       "Y",
                         "YA01", "YA", "YB", "Z", "ZD", "REBOQUE", "VOL", "LACRE",  "PROCREF", "OBSCONT", "MANAGER"});
  else TvizNFeCustomDataSet::AddDataSetsListaNFE();
}

void TvizNFePacote::AddDataSetsListaItemNFe() {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::AddDataSetsListaItemNFe();
  if (E(L::l310) && !Tem(rcUFDest))
    AddParts(itemParts_, {"H", "I", "NVE", "J",  "K", "L",  "M",   "N",         "O",         "P",  "Q", "R",
                          "S", "T", "U",   "UB", "V", "DI", "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2"});
  else if (E(L::l310))
    AddParts(itemParts_, {"H", "I", "NVE", "J", "K",  "L", "M",  "N",   "NA",        "O",         "P",  "Q",
                          "R", "S", "T",   "U", "UB", "V", "DI", "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2"});
  else if (!Tem(rcObsItem))
    AddParts(itemParts_, {"H", "I", "I80", "NVE", "J",  "K", "L",  "M",   "N",         "NA",        "O",  "P", "Q",
                          "R", "S", "T",   "U",   "UB", "V", "DI", "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2"});
  else
    AddParts(itemParts_, {"H", "I", "I80", "NVE", "J",  "K", "L",   "M",  "N",   "NA",        "O",         "P",  "Q",
                          "R", "S", "T",   "U",   "UB", "V", "V01", "DI", "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2"});
  if (Tem(rcMono)) AddParts(itemParts_, {"LA18"});
  if (Tem(rcDeduz)) AddParts(itemParts_, {"I05G"});
}

// ---------------------------------------------------------------- document

std::string TvizNFePacote::ConverterAuto() {
  return Antes(L::l310) ? TvizNFeCustomDataSet::ConverterAuto() : ComposeInfNFe(true);
}

std::string TvizNFePacote::ConvPartA() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartA();
  G("B")->First();
  if (E(L::l200)) {
    const std::string issuer = !V("CNPJ_D02").empty() && !V("CPF_C02a").empty() ? V("CNPJ_D02") : V("CNPJ_C02");
    return OpenInfNFe(issuer, "dEmi_B09", true, 8);
  }
  if (E(L::l310)) {
    const std::string issuer = !V("CNPJ_D02").empty() ? V("CNPJ_D02") : V("CNPJ_C02");
    return OpenInfNFe(issuer, "dhEmi_B09", true, 8);
  }
  std::string issuer = !V("CNPJ_D02").empty() ? V("CNPJ_D02") : !V("CPF_C02a").empty() ? V("CPF_C02a") : V("CNPJ_C02");
  if (issuer.size() == 11) issuer = "000" + issuer;
  return OpenInfNFe(issuer, "dhEmi_B09", true, 8);
}

std::string TvizNFePacote::ConvPartB() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartB();
  if (G("B")->RecordCount() == 0)
    throw EvizNFeDataSetException("Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
                                  DiretorioLogErro);
  if (E(L::l200))
    return "<ide>" +
           FL("B", {"cUF_B02", "cNF_B03", "natOp_B04", "indPag_B05", "mod_B06", "serie_B07", "nNF_B08", "dEmi_B09",
                    "dSaiEnt_B10", "hSaiEnt_B10a", "tpNF_B11", "cMunFG_B12"}) +
           ConvPartRef() +
           FL("B", {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25", "procEmi_B26", "verProc_B27",
                    "dhCont_B28", "xJust_B29"}) +
           "</ide>";
  // 3.10 on: the payment indicator left ide with 4.00, the intermediary indicator came in.
  std::string r = "<ide>" + FL("B", {"cUF_B02", "cNF_B03", "natOp_B04"});
  if (E(L::l310)) r += FL("B", {"indPag_B05"});
  r += FL("B", {"mod_B06", "serie_B07", "nNF_B08", "dhEmi_B09", "dhSaiEnt_B10", "tpNF_B11", "idDest_B11a",
                "cMunFG_B12"});
  r += FL("B",
          {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25", "indFinal_B25a", "indPres_B25b"});
  if (E(L::l400)) r += FL("B", {"indIntermed_B25c"});
  r += FL("B", {"procEmi_B26", "verProc_B27", "dhCont_B28", "xJust_B29"});
  return r + ConvPartRef() + "</ide>";
}

std::string TvizNFePacote::ConvPartRef() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartRef();
  // The referenced documents' field ids: group B in 2.00, BA from 3.10 on.
  const bool v2 = E(L::l200);
  TXmlDataSetNFe* g = G("NREF");
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) {
    std::string e = Tem(rcRefSig) ? FieldListToXml(g, {"refNFeSig_BA02a"}) : std::string();
    if (e.empty()) e = v2 ? FieldListToXml(g, {"refNFe_B13"}) : FieldListToXml(g, {"refNFe_BA02"});
    if (e.empty())
      e = Wrap("refNF",
               v2 ? FieldListToXml(g, {"cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20"})
                  : FieldListToXml(g, {"cUF_BA04", "AAMM_BA05", "CNPJ_BA06", "mod_BA07", "serie_BA08", "nNF_BA09"}));
    if (e.empty())
      e = Wrap("refNFP", v2 ? FieldListToXml(g, {"cUF_B20b", "AAMM_B20c", "CNPJ_B20d", "CPF_B20e", "IE_B20f",
                                                 "mod_B20g", "serie_B20h", "nNF_B20ha"})
                            : FieldListToXml(g, {"cUF_BA11", "AAMM_BA12", "CNPJ_BA13", "CPF_BA14", "IE_BA15",
                                                 "mod_BA16", "serie_BA17", "nNF_BA18"}));
    if (e.empty()) e = v2 ? FieldListToXml(g, {"refCTe_B20i"}) : FieldListToXml(g, {"refCTe_BA19"});
    if (e.empty())
      e = Wrap("refECF", v2 ? FieldListToXml(g, {"mod_B20k", "nECF_B20l", "nCOO_B20m"})
                            : FieldListToXml(g, {"mod_BA21", "nECF_BA22", "nCOO_BA23"}));
    if (!e.empty()) r += WrapAlways("NFref", e);
  }
  return r;
}

std::string TvizNFePacote::ConvPartC() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartC();
  return "<emit>" + FL("C", {"CNPJ_C02", "CPF_C02a", "xNome_C03", "xFant_C04"}) + "<enderEmit>" +
         FL("C", {"xLgr_C06", "nro_C07", "xCpl_C08", "xBairro_C09", "cMun_C10", "xMun_C11", "UF_C12", "CEP_C13",
                  "cPais_C14", "xPais_C15", "fone_C16"}) +
         "</enderEmit>" + FL("C", {"IE_C17", "IEST_C18", "IM_C19", "CNAE_C20", "CRT_C21"}) + "</emit>";
}

std::string TvizNFePacote::ConvPartE() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartE();
  if (E(L::l200))
    return "<dest>" + FL("E", {"CNPJ_E02", "CPF_E03", "xNome_E04"}) + "<enderDest>" +
           FL("E", {"xLgr_E06", "nro_E07", "xCpl_E08", "xBairro_E09", "cMun_E10", "xMun_E11", "UF_E12", "CEP_E13",
                    "cPais_E14", "xPais_E15", "fone_E16"}) +
           "</enderDest>" + FL("E", {"IE_E17", "ISUF_E18", "email_E19"}) + "</dest>";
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

std::string TvizNFePacote::Place(const char* aGroup, const char* aTag, std::initializer_list<const char*> aFields) {
  std::string c = FieldListToXml(G(aGroup), aFields);
  if (c.empty()) return {};
  std::string open = std::string("<") + aTag + ">";
  std::string r = open + c + "</" + aTag + ">";
  if (r.find("<CNPJ>") == std::string::npos && r.find("<CPF>") == std::string::npos)
    r = ReplaceAllNoCase(r, open, open + "<CNPJ/>");
  return r;
}

// The fields of retirada (F) and entrega (G): 3.10 and, with name, postal and contact data, 4.00.
#define PLACE_FIELDS_310(L) \
  "CNPJ_" L "02", "CPF_" L "02a", "xLgr_" L "03", "nro_" L "04", "xCpl_" L "05", "xBairro_" L "06", "cMun_" L "07", \
      "xMun_" L "08", "UF_" L "09"
#define PLACE_FIELDS(L)                                                                                               \
  "CNPJ_" L "02", "CPF_" L "02a", "xNome_" L "02b", "xLgr_" L "03", "nro_" L "04", "xCpl_" L "05", "xBairro_" L "06", \
      "cMun_" L "07", "xMun_" L "08", "UF_" L "09", "CEP_" L "10", "cPais_" L "11", "xPais_" L "12", "fone_" L "13",  \
      "email_" L "14", "IE_" L "15"

std::string TvizNFePacote::ConvPartF() {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::ConvPartF();
  return E(L::l310) ? Place("F", "retirada", {PLACE_FIELDS_310("F")}) : Place("F", "retirada", {PLACE_FIELDS("F")});
}

std::string TvizNFePacote::ConvPartG() {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::ConvPartG();
  return E(L::l310) ? Place("G", "entrega", {PLACE_FIELDS_310("G")}) : Place("G", "entrega", {PLACE_FIELDS("G")});
}

// ---------------------------------------------------------------- items

std::string TvizNFePacote::ConvPartItens() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartItens();
  // What later layouts brought: the approximate tax first in imposto (pl_006r), the destination-state
  // ICMS after the other taxes (pl_008g), the returned goods' tax after imposto (3.10) and the item's
  // observations at the end (pl_009i).
  TXmlDataSetNFe* h = G("H");
  std::string r;
  for (h->First(); !h->Eof(); h->Next()) {
    r += ExpandTemplate("<det @h(nItem_H02)>");
    r += ConvPartI();
    r += "<imposto>";
    if (Tem(rcTotTrib)) r += ConvPartM();
    // The tax writers in element order.
    using Part = std::string (TvizNFeCustomDataSet::*)();
    for (const Part part : {&TvizNFeCustomDataSet::ConvPartN, &TvizNFeCustomDataSet::ConvPartO,
                            &TvizNFeCustomDataSet::ConvPartP, &TvizNFeCustomDataSet::ConvPartU,
                            &TvizNFeCustomDataSet::ConvPartQ, &TvizNFeCustomDataSet::ConvPartR,
                            &TvizNFeCustomDataSet::ConvPartS, &TvizNFeCustomDataSet::ConvPartT})
      r += (this->*part)();
    if (Tem(rcUFDest)) r += convPartNA();
    r += "</imposto>";
    if (!Antes(L::l310)) r += ConvPartUB();
    r += ConvPartV();
    if (Tem(rcObsItem)) r += ConvPartObsItem();
    r += "</det>";
  }
  return r;
}

std::string TvizNFePacote::ConvPartI() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartI();
  TXmlDataSetNFe* i = G("I");
  if (E(L::l200))
    return "<prod>" +
           FL("I", {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05", "EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10",
                    "vUnCom_I10a", "vProd_I11", "cEANTrib_I12", "uTrib_I13", "qTrib_I14", "vUnTrib_I14a",
                    "vFrete_I15", "vSeg_I16", "vDesc_I17", "vOutro_I17a", "indTot_I17b"}) +
           ConvPartDI() +
           (Tem(rcFci) ? FL("I", {"xPed_I30", "nItemPed_I31", "nFCI_I70"}) : FL("I", {"xPed_I30", "nItemPed_I31"})) +
           ConvPartJ() + ConvPartMed() + ConvPartArma() + ConvPartL1() + "</prod>";
  const bool v4 = E(L::l400);
  std::string r = "<prod>";
  if (v4 && Tem(rcBarra)) AppendFieldList(r, i, {"cProd_I02", "cEAN_I03", "cBarra_I03a", "xProd_I04", "NCM_I05"});
  else AppendFieldList(r, i, {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05"});
  r += ConvPartNVE();
  if (v4) {
    AppendFieldList(r, i, {"CEST_I05c", "indEscala_I05d", "CNPJFab_I05e", "cBenef_I05f"});
    r += ConvPartI05G();
  } else if (Tem(rcUFDest)) {
    AppendFieldList(r, i, {"CEST_I05c"});
  }
  AppendFieldList(r, i, {"EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10", "vUnCom_I10a", "vProd_I11", "cEANTrib_I12"});
  if (v4 && Tem(rcBarra)) AppendFieldList(r, i, {"cBarraTrib_I12a"});
  AppendFieldList(r, i, {"uTrib_I13", "qTrib_I14", "vUnTrib_I14a", "vFrete_I15", "vSeg_I16", "vDesc_I17",
                         "vOutro_I17a", "indTot_I17b"});
  r += ConvPartDI();
  r += ConvPartDetExport();
  AppendFieldList(r, i, {"xPed_I60", "nItemPed_I61", "nFCI_I70"});
  // 4.00: batches (rastro) first; the medicine group became a single element.
  if (v4) {
    r += ConvPartI80();
    r += ConvPartJ();
    r += ConvPartK();
  } else {
    r += ConvPartJ();
    r += ConvPartMed();
  }
  r += ConvPartArma();
  r += ConvPartL1();
  r += ConvPartL2();
  return r += "</prod>";
}

std::string TvizNFePacote::EachRecord(const char* aGroup, const char* aTag,
                                      std::initializer_list<const char*> aFields) {
  TXmlDataSetNFe* g = G(aGroup);
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) {
    if (aTag) WrapInto(r, aTag, [&] { AppendFieldList(r, g, aFields); });
    else AppendFieldList(r, g, aFields);
  }
  return r;
}

std::string TvizNFePacote::ConvPartI05G() {
  if (!Tem(rcDeduz)) return TvizNFeCustomDataSet::ConvPartI05G();
  return EachRecord("I05G", Tem(rcGCred) ? "gCred" : nullptr,
                    {"cCredPresumido_I05h", "pCredPresumido_I05i", "vCredPresumido_I05j"});
}

std::string TvizNFePacote::ConvPartI80() {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartI80();
  return EachRecord("I80", "rastro", {"nLote_I81", "qLote_I82", "dFab_I83", "dVal_I84", "cAgreg_I85"});
}

std::string TvizNFePacote::ConvPartLA18() {
  if (!Tem(rcMono)) return TvizNFeCustomDataSet::ConvPartLA18();
  return EachRecord("LA18", "origComb", {"indImport_LA19", "cUFOrig_LA20", "pOrig_LA21"});
}

std::string TvizNFePacote::ConvPartK() {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartK();
  return Wrap("med", FL("K", {"cProdANVISA_K01a", "xMotivoIsencao_K01b", "vPMC_K06"}));
}

std::string TvizNFePacote::ConvPartL1() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartL1();
  std::string r;
  if (E(L::l200)) {
    r = FL("L1", {"cProdANP_L102", "CODIF_L103", "qTemp_L104"});
    // Layout 1.10 wrote field L120 as "UFcons" inside ICMSCons; from 2.00 on it stands in comb as
    // "UFCons". The dictionary keeps the 1.10 name, so the element is renamed here.
    const std::string uf = FL("L1", {"UFcons_L120"});
    const std::size_t open = uf.find('>'), close = uf.rfind("</");
    if (open != std::string::npos && close != std::string::npos && close > open)
      r += "<UFCons>" + uf.substr(open + 1, close - open - 1) + "</UFCons>";
    r += Wrap("CIDE", FL("L1", {"qBCProd_L106", "vAliqProd_L107", "vCIDE_L108"}));
    return Wrap("comb", r);
  }
  if (E(L::l310))
    r = FL("L1", {"cProdANP_LA02", "pMixGN_LA03", "CODIF_LA04", "qTemp_LA05", "UFCons_LA06"});
  else
    r = FL("L1", {"cProdANP_LA02", "descANP_LA03", "pGLP_LA03a", "pGNn_LA03b", "pGNi_LA03c", "vPart_LA03d",
                  "CODIF_LA04", "qTemp_LA05", "UFCons_LA06"});
  r += Wrap("CIDE", FL("L1", {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"}));
  if (Tem(rcUFDest))
    r += Wrap("encerrante", FL("L1", {"nBico_LA12", "nBomba_LA13", "nTanque_LA14", "vEncIni_LA15", "vEncFin_LA16"}));
  if (Tem(rcMono)) r += FL("L1", {"pBio_LA17"}) + ConvPartLA18();
  return Wrap("comb", r);
}

std::string TvizNFePacote::ConvPartL2() {
  return Antes(L::l310) ? TvizNFeCustomDataSet::ConvPartL2() : FL("L2", {"nRECOPI_LB01"});
}

std::string TvizNFePacote::ConvPartUB() {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::ConvPartUB();
  TXmlDataSetNFe* ub = G("UB");
  return Wrap("impostoDevol",
              FieldListToXml(ub, {"pDevol_UA02"}) + Wrap("IPI", FieldListToXml(ub, {"vIPIDevol_UA04"})));
}

// ---------------------------------------------------------------- taxes

std::string TvizNFePacote::ConvPartICMSComb(TXmlDataSetNFe* aComb) {
  if (!Tem(rcComb)) return TvizNFeCustomDataSet::ConvPartICMSComb(aComb);
  return Wrap("ICMSComb", FieldListToXml(aComb, {"vBCICMS_L110", "vICMS_L111", "vBCICMSST_L112", "vICMSST_L113"}));
}

std::string TvizNFePacote::ConvPartN() {
  if (E(L::l400)) return IcmsV4();
  if (Antes(L::l200) && !Tem(rcIcms110)) return TvizNFeCustomDataSet::ConvPartN();
  if (Antes(L::l200)) {
    const std::string& cst = G("N")->FieldByName("CST_N12")->AsString();
    std::string m;
    if (cst == "00")
      m = "<ICMS00>" + FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"}) +
          "</ICMS00>";
    else if (cst == "10")
      m = "<ICMS10>" + FL("N", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6}) +
          "</ICMS10>";
    else if (cst == "20" || cst == "51")
      m = "<ICMS" + cst + ">" +
          FL("N", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17"}) + "</ICMS" +
          cst + ">";
    else if (cst == "30") m = "<ICMS30>" + FL("N", {"orig_N11", "CST_N12", ST6}) + "</ICMS30>";
    else if (cst == "40" || cst == "41" || cst == "50")
      m = "<ICMS40>" + FL("N", {"orig_N11", "CST_N12"}) + "</ICMS40>";
    else if (cst == "60")
      m = "<ICMS60>" + FL("N", {"orig_N11", "CST_N12", "vBCST_N21", "vICMSST_N23"}) + "</ICMS60>";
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

std::string TvizNFePacote::IcmsMember(const std::string& cst) {
  // 3.10: the relieved ICMS (vICMSDeson, motDesICMS) and the deferral of ICMS51.
  if (E(L::l310)) {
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
  }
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

// ANP product codes of fuels whose CST 60 is written as ICMSST (retained tax passed on).
static const char* const kFuelCodes[] = {
    "210203001", "320101001", "320101002", "320102002", "320102001", "320102003", "320102005", "320201001", "320103001",
    "220102001", "320301001", "320103002", "820101032", "820101026", "820101027", "820101004", "820101005", "820101022",
    "820101031", "820101030", "820101014", "820101006", "820101016", "820101015", "820101025", "820101017", "820101018",
    "820101019", "820101020", "820101021", "420105001", "420101005", "420101004", "420102005", "420102004", "420104001",
    "820101033", "820101034", "420106001", "820101011", "820101003", "820101013", "820101012", "420106002", "830101001",
    "420301004", "420202001", "420301001", "420301002", "410103001", "410101001", "410102001", "430101004", "510101001",
    "510101002", "510102001", "510102002", "510201001", "510201003", "510301003", "510103001", "510301001"};

// The field list of an ICMS member in this package.
std::string TvizNFePacote::IcmsVariant(const std::string& tag) {
  const bool g = Tem(rcBarra), i = Tem(rcPartFCP), m = Tem(rcDeduz);
  std::vector<const char*> f = {"orig_N11"};
  auto add = [&f](std::initializer_list<const char*> l) { f.insert(f.end(), l.begin(), l.end()); };
  const bool sn = tag.rfind("ICMSSN", 0) == 0;
  f.push_back(sn ? "CSOSN_N12a" : "CST_N12");
  auto st = [&] { add({ST6, "vBCFCPST_N23a", "pFCPST_N23b", "vFCPST_N23d"}); };
  auto deson = [&] {
    add({"vICMSDeson_N28a", "motDesICMS_N28"});
    if (m) add({"indDeduzDeson_N28b"});
  };
  auto stDeson = [&] {
    if (g) add({"vICMSSTDeson_N33a", "motDesICMSST_N33b"});
  };
  auto ret = [&](bool withN23a) {
    add({"vBCSTRet_N26", "pST_N26a", "vICMSSubstituto_N26b", "vICMSSTRet_N27"});
    if (withN23a) add({"vBCFCPST_N23a"});
    add({"vBCFCPSTRet_N27a", "pFCPSTRet_N27b", "vFCPSTRet_N27d"});
  };
  auto efet = [&] { add({"pRedBCEfet_N34", "vBCEfet_N35", "pICMSEfet_N36", "vICMSEfet_N37"}); };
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
    add({"modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6});
    if (i) add({"vBCFCPST_N23a", "pFCPST_N23b", "vFCPST_N23d"});
    add({"pBCOp_N25", "UFST_N24"});
  } else if (tag == "ICMSSN101") {
    add({"pCredSN_N29", "vCredICMSSN_N30"});
  } else if (tag == "ICMSSN201" || tag == "ICMSSN202") {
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
  TXmlDataSetNFe* n = G("N");
  std::string body;
  for (const char* name : f) AppendFieldXml(body, n->FieldByNameAt(name));
  return WrapAlways(tag.c_str(), body);
}

std::string TvizNFePacote::IcmsV4() {
  TXmlDataSetNFe* n = G("N");
  const std::string& cst = n->FieldByNameAt("CST_N12")->AsString();
  std::string tag;
  const bool stDest = !V("vBCSTDest_N31").empty() || !V("vICMSSTDest_N32").empty();
  if (cst == "00" || cst == "10" || cst == "20" || cst == "30" || cst == "51" || cst == "70" || cst == "90")
    tag = "ICMS" + cst;
  else if (Tem(rcMono) && (cst == "02" || cst == "15" || cst == "53" || cst == "61")) tag = "ICMS" + cst;
  else if (cst == "40" || cst == "50") tag = "ICMS40";
  else if (cst == "41") tag = stDest ? "ICMSST" : "ICMS40";
  else if (cst == "60") {
    bool fuel = false;
    const std::string& anp = G("L1")->FieldByNameAt("cProdANP_LA02")->AsString();
    for (const char* c : kFuelCodes)
      if (anp == c) fuel = true;
    tag = stDest || fuel ? "ICMSST" : "ICMS60";
  }
  if ((cst == "10" || cst == "90") && !V("UFST_N24").empty()) tag = "ICMSPart";
  const std::string& csosn = n->FieldByNameAt("CSOSN_N12a")->AsString();
  if (csosn == "101") tag = "ICMSSN101";
  else if (csosn == "102" || csosn == "103" || csosn == "300" || csosn == "400") tag = "ICMSSN102";
  else if (csosn == "201") tag = "ICMSSN201";
  else if (csosn == "202" || csosn == "203") tag = "ICMSSN202";
  else if (csosn == "500") tag = "ICMSSN500";
  else if (csosn == "900") tag = "ICMSSN900";
  if (tag.empty()) {
    if (!csosn.empty()) UnlistedCode("CSOSN", csosn, "ICMS");
    if (!cst.empty()) UnlistedCode("CST", cst, "ICMS");
    return {};
  }
  return WrapAlways("ICMS", IcmsVariant(tag));
}

std::string TvizNFePacote::convPartNA() {
  if (!Tem(rcUFDest)) return TvizNFeCustomDataSet::convPartNA();
  if (E(L::l310))
    return Wrap("ICMSUFDest",
                FL("NA", {"vBCUFDest_NA03", "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09",
                          "pICMSInterPart_NA11", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"}));
  return Wrap("ICMSUFDest",
              FL("NA", {"vBCUFDest_NA03", "vBCFCPUFDest_NA04", "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09",
                        "pICMSInterPart_NA11", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"}));
}

std::string TvizNFePacote::ConvPartO() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartO();
  const std::string& cst = V("CST_O09");
  // The class of the IPI framing (clEnq) left with 4.00.
  std::string head = E(L::l400) ? FL("O", {"CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06"})
                                : FL("O", {"clEnq_O02", "CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06"});
  if (In(cst, {"00", "49", "50", "99"}))
    return "<IPI>" + head + "<IPITrib>" +
           FL("O", {"CST_O09", "vBC_O10", "pIPI_O13", "qUnid_O11", "vUnid_O12", "vIPI_O14"}) + "</IPITrib></IPI>";
  if (In(cst, {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"}))
    return "<IPI>" + head + "<IPINT>" + FL("O", {"CST_O09"}) + "</IPINT></IPI>";
  if (!cst.empty()) UnlistedCode("CST", cst, "IPI");
  return {};
}

// PIS/COFINS with the 33-code list. Up to 2.00 the wrapper is written around an empty member too,
// and an empty code is an error; from 3.10 on an item without a code gets no element. An unlisted
// code is an error either way.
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

std::string TvizNFePacote::PisCofins33(const char* aGroup) {
  const bool pis = aGroup[0] == 'P';
  const bool always = Antes(L::l310);
  const std::string& cst = V(pis ? "CST_Q06" : "CST_S06");
  const int m = PisCofinsMember33(cst);
  if (m < 0) {
    if (always || !cst.empty()) UnlistedCode("CST", cst, aGroup);
    return {};
  }
  const std::string member = ExpandTemplate(pis ? kPis[m] : kCofins[m]);
  return always ? WrapAlways(aGroup, member) : Wrap(aGroup, member);
}

std::string TvizNFePacote::ConvPartQ() {
  return Antes(L::l310) && !Tem(rcPis33) ? TvizNFeCustomDataSet::ConvPartQ() : PisCofins33("PIS");
}

std::string TvizNFePacote::ConvPartS() {
  return Antes(L::l310) && !Tem(rcPis33) ? TvizNFeCustomDataSet::ConvPartS() : PisCofins33("COFINS");
}

std::string TvizNFePacote::ConvPartR() {
  if (!Tem(rcBarra)) return TvizNFeCustomDataSet::ConvPartR();
  return Wrap("PISST",
              FL("R", {"vBC_R02", "pPIS_R03", "qBCProd_R04", "vAliqProd_R05", "vPIS_R06", "indSomaPISST_R07"}));
}

std::string TvizNFePacote::ConvPartT() {
  if (!Tem(rcBarra)) return TvizNFeCustomDataSet::ConvPartT();
  return Wrap("COFINSST", FL("T", {"vBC_T02", "pCOFINS_T03", "qBCProd_T04", "vAliqProd_T05", "vCOFINS_T06",
                                   "indSomaCOFINSST_T07"}));
}

// ---------------------------------------------------------------- totals, transport, payment, additions

std::string TvizNFePacote::Totals(const char* aIcmsTot, bool aIssqn310) {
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

std::string TvizNFePacote::ConvPartW() {
  if (E(L::l400)) return TotalsV4();
  if (!Tem(rcTotTrib)) return TvizNFeCustomDataSet::ConvPartW();
  if (E(L::l200))
    return Totals(
        "@w(vBC_W03)@w(vICMS_W04)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)@w(vDesc_W10)"
        "@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)@w(vTotTrib_W16a)",
        false);
  if (!Tem(rcUFDest))
    return Totals(
        "@w(vBC_W03)@w(vICMS_W04)@w(vICMSDeson_W04a)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)"
        "@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)@w(vTotTrib_W16a)",
        true);
  return Totals(
      "@w(vBC_W03)@w(vICMS_W04)@w(vICMSDeson_W04a)@w(vFCPUFDest_W04c)@w(vICMSUFDest_W04e)@w(vICMSUFRemet_W04g)"
      "@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)"
      "@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)@w(vTotTrib_W16a)",
      true);
}

std::string TvizNFePacote::TotalsV4() {
  TXmlDataSetNFe* w = G("W");
  std::string t =
      FieldListToXml(w, {"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCPUFDest_W04c", "vICMSUFDest_W04e",
                         "vICMSUFRemet_W04g", "vFCP_W04h", "vBCST_W05", "vST_W06", "vFCPST_W06a", "vFCPSTRet_W06b"});
  if (Tem(rcMono))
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

std::string TvizNFePacote::ConvPartX() {
  return Antes(L::l200) ? TvizNFeCustomDataSet::ConvPartX() : TranspXml(true);
}

std::string TvizNFePacote::ConvPartYA01() {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartYA01();
  std::string r = "<pag>" + ConvPartYA();
  TXmlDataSetNFe* ya01 = G("YA01");
  ya01->First();
  r += FieldNameToXml(ya01, "vTroco_YA09");
  return r + "</pag>";
}

std::string TvizNFePacote::ConvPartYA() {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartYA();
  TXmlDataSetNFe* ya = G("YA");
  const bool m = Tem(rcDeduz);
  std::string r;
  for (ya->First(); !ya->Eof(); ya->Next()) {
    std::string pay = FieldListToXml(ya, {"indPag_YA01b", "tPag_YA02", "xPag_YA02a", "vPag_YA03"});
    if (m) pay += FieldListToXml(ya, {"dPag_YA03a", "CNPJPag_YA03c", "UFPag_YA03d"});
    std::string card = FieldListToXml(ya, {"tpIntegra_YA04a", "CNPJ_YA05", "tBand_YA06", "cAut_YA07"});
    if (m) card += FieldListToXml(ya, {"CNPJReceb_YA07a", "idTermPag_YA07b"});
    if (!pay.empty()) r += "<detPag>" + pay + Wrap("card", card) + "</detPag>";
  }
  return r;
}

std::string TvizNFePacote::ConvPartYB() {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartYB();
  return Wrap("infIntermed", FL("YB", {"CNPJ_YB02", "idCadIntTran_YB03"}));
}

std::string TvizNFePacote::ConvPartZ() {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartZ();
  std::string r = Wrap("infAdic", ExpandTemplate("@z(infAdFisco_Z02)@z(infCpl_Z03)") + ConvPartObsCont() +
                                      ConvPartObsFisco() + ConvPartProcRef());
  return r + ConvExporta() + ConvPartCompra() + ConvPartCana();
}

std::string TvizNFePacote::ConvExporta() {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::ConvExporta();
  return Wrap("exporta", ExpandTemplate("@z(UFSaidaPais_ZA02)@z(xLocExporta_ZA03)@z(xLocDespacho_ZA04)"));
}

std::string TvizNFePacote::ConvPartZD() {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartZD();
  TXmlDataSetNFe* zd = G("ZD");
  zd->First();
  return Wrap("infRespTec", FieldListToXml(zd, {"CNPJ_ZD02", "xContato_ZD04", "email_ZD05", "fone_ZD06", "idCSRT_ZD08",
                                                "hashCSRT_ZD09"}));
}

}  // namespace vizNFeModel
