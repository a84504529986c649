/*
 * Writes the XML of an NF-e for the schema packages from layout 1.10 to 4.00. A row of kPacotes
 * gives a package its layout and feature flags, and CreatePackage builds a TvizNFePacote from that
 * row. The writers append to one output string, so the order of their calls is the order of the
 * elements. A writer tests the layout or a flag, leaves the packages it does not cover to the base
 * class, and otherwise picks its field list. The group lists depend on the same flags, so a writer
 * and its group must change together.
 */
#include "fiscalkit/nfe_model/NFeSchemaPackages.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <vector>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

using namespace vizNFe;
using L = TLeiauteNFe;

// ---------------------------------------------------------------- the package table

namespace {

using namespace vizNFeUtils;

// The sets grow by OR: k009m holds what k009i holds, which holds k008g and k008a in turn, so a
// flag added to k008a reaches the 3.10 and 4.00 rows alike. k008a leaves out rcPis33 although
// those packages use the 33-code list, because ConvPartQ and ConvPartS test that flag just for
// layouts before 3.10.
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
// Compares the number of rows with the last enumerator, which counts on values that run from 0
// without gaps. It does not check the order of the rows; PacoteNFe searches by versao, so order
// matters just for the last row, its fallback.
static_assert(std::size(kPacotes) == pl_009o + 1, "one row per package");

}  // namespace

// Searches the table by version. A value without a row gets the last row, pl_009o, instead of an
// error. The reference points into the constant table and stays valid for the whole run.
const TPacoteNFe& PacoteNFe(vizNFeUtils::TVersaoEsquema aVersao) {
  for (const TPacoteNFe& p : kPacotes)
    if (p.versao == aVersao) return p;
  return kPacotes[std::size(kPacotes) - 1];
}

// The caller owns the new object and reaches the layout-specific writers through the base class.
std::unique_ptr<TvizNFeCustomDataSet> CreatePackage(vizNFeUtils::TVersaoEsquema aVersao) {
  return std::make_unique<TvizNFePacote>(PacoteNFe(aVersao));
}

// Expands to six string literals separated by commas, so it can stand in the middle of a brace
// list of field names. Their order is the order of the elements in the members that use it.
#define ST6 "modBCST_N18", "pMVAST_N19", "pRedBCST_N20", "vBCST_N21", "pICMSST_N22", "vICMSST_N23"

// Compares whole texts. An empty code matches none of the lists passed in this code, so a missing
// code falls through to the next test.
static bool In(std::string_view v, std::initializer_list<std::string_view> list) {
  for (const std::string_view c : list)
    if (v == c) return true;
  return false;
}

// ---------------------------------------------------------------- the groups of a document

void TvizNFePacote::LoadDataSets() {
  // The base class loads first. CANA is not in the 3.10 and 4.00 lists of AddDataSetsListaNFE, so
  // it is added here for ConvPartZ, which calls ConvPartCana from 2.00 on.
  TvizNFeCustomDataSet::LoadDataSets();
  if (!Antes(L::l200)) AddParts<"CANA">(docParts_);
}

// The 4.00 list is the 3.10 list with YA01, YA, YB and ZD added. The writers of those four groups
// leave earlier layouts to the base class, so they do not ask for a group that was not loaded.
void TvizNFePacote::AddDataSetsListaNFE() {
  if (E(L::l310))
    AddParts<"A", "B", "C", "D", "E", "F", "G", "AUTXML", "X", "W", "Y", "Z", "REBOQUE", "VOL", "LACRE", "PROCREF",
             "OBSCONT", "MANAGER">(docParts_);
  else if (E(L::l400))
    AddParts<"A", "B", "C", "D", "E", "F", "G", "AUTXML", "X", "W", "Y", "YA01", "YA", "YB", "Z", "ZD", "REBOQUE",
             "VOL", "LACRE", "PROCREF", "OBSCONT", "MANAGER">(docParts_);
  else TvizNFeCustomDataSet::AddDataSetsListaNFE();
}

// The lists grow with the package. 3.10 up to pl_008f has neither NA nor I80, pl_008g brings NA,
// 4.00 brings I80, and pl_009i brings V01. Leaving a group out of the list means its writer has
// nothing to read, so the conditions here mirror the ones in ConvPartItens and ConvPartI.
void TvizNFePacote::AddDataSetsListaItemNFe() {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::AddDataSetsListaItemNFe();
  if (E(L::l310) && !Tem(rcUFDest))
    AddParts<"H", "I", "NVE", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "UB", "V", "DI", "ADI",
             "DETEXPORT", "EXPORTIND", "L1", "L2">(itemParts_);
  else if (E(L::l310))
    AddParts<"H", "I", "NVE", "J", "K", "L", "M", "N", "NA", "O", "P", "Q", "R", "S", "T", "U", "UB", "V", "DI", "ADI",
             "DETEXPORT", "EXPORTIND", "L1", "L2">(itemParts_);
  else if (!Tem(rcObsItem))
    AddParts<"H", "I", "I80", "NVE", "J", "K", "L", "M", "N", "NA", "O", "P", "Q", "R", "S", "T", "U", "UB", "V", "DI",
             "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2">(itemParts_);
  else
    AddParts<"H", "I", "I80", "NVE", "J", "K", "L", "M", "N", "NA", "O", "P", "Q", "R", "S", "T", "U", "UB", "V", "V01",
             "DI", "ADI", "DETEXPORT", "EXPORTIND", "L1", "L2">(itemParts_);
  // These two groups are appended after the list, whichever list was chosen. For example, pl_009k
  // gets LA18 alone, and pl_009m gets LA18 and I05G. ConvPartLA18 and ConvPartI05G test the same
  // flags before they read the groups.
  if (Tem(rcMono)) AddParts<"LA18">(itemParts_);
  if (Tem(rcDeduz)) AddParts<"I05G">(itemParts_);
}

// ---------------------------------------------------------------- document

void TvizNFePacote::ConverterAuto(std::string& aOut) {
  // From 3.10 on the document is composed by ComposeInfNFe; earlier layouts keep the base class's
  // way.
  if (Antes(L::l310)) TvizNFeCustomDataSet::ConverterAuto(aOut);
  else ComposeInfNFe(aOut, true);
}

void TvizNFePacote::ConvPartA(std::string& aOut) {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartA(aOut);
  // OpenInfNFe gets the name of an issue date field of group B, so the group is put on its first
  // record beforehand.
  G("B")->First();
  if (E(L::l200)) {
    const std::string issuer = !V("CNPJ_D02").empty() && !V("CPF_C02a").empty() ? V("CNPJ_D02") : V("CNPJ_C02");
    return OpenInfNFe(aOut, issuer, "dEmi_B09", true, 8);
  }
  if (E(L::l310)) {
    const std::string issuer = !V("CNPJ_D02").empty() ? V("CNPJ_D02") : V("CNPJ_C02");
    return OpenInfNFe(aOut, issuer, "dhEmi_B09", true, 8);
  }
  std::string issuer = !V("CNPJ_D02").empty() ? V("CNPJ_D02") : !V("CPF_C02a").empty() ? V("CPF_C02a") : V("CNPJ_C02");
  // Brings a CPF to the 14 digits of a CNPJ: 11 digits get three zeros in front, so 12345678901
  // becomes 00012345678901. A number of another length passes unchanged.
  if (issuer.size() == 11) issuer = "000" + issuer;
  OpenInfNFe(aOut, issuer, "dhEmi_B09", true, 8);
}

void TvizNFePacote::ConvPartB(std::string& aOut) {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartB(aOut);
  // An unfilled identification stops the document here, before the opening of ide is written.
  if (G("B")->RecordCount() == 0)
    throw EvizNFeDataSetException("Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
                                  DiretorioLogErro);
  aOut += "<ide>";
  if (E(L::l200)) {
    FL<"cUF_B02", "cNF_B03", "natOp_B04", "indPag_B05", "mod_B06", "serie_B07", "nNF_B08", "dEmi_B09", "dSaiEnt_B10",
       "hSaiEnt_B10a", "tpNF_B11", "cMunFG_B12">(aOut, "B");
    // In 2.00 the referenced documents stand in the middle of ide, between cMunFG and tpImp, which
    // is why the fields of group B are written in two runs.
    ConvPartRef(aOut);
    FL<"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25", "procEmi_B26", "verProc_B27", "dhCont_B28",
       "xJust_B29">(aOut, "B");
    aOut += "</ide>";
    return;
  }
  // 3.10 on: the payment indicator left ide with 4.00, the intermediary indicator came in.
  FL<"cUF_B02", "cNF_B03", "natOp_B04">(aOut, "B");
  if (E(L::l310)) FL<"indPag_B05">(aOut, "B");
  FL<"mod_B06", "serie_B07", "nNF_B08", "dhEmi_B09", "dhSaiEnt_B10", "tpNF_B11", "idDest_B11a", "cMunFG_B12">(aOut,
                                                                                                              "B");
  FL<"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25", "indFinal_B25a", "indPres_B25b">(aOut, "B");
  if (E(L::l400)) FL<"indIntermed_B25c">(aOut, "B");
  FL<"procEmi_B26", "verProc_B27", "dhCont_B28", "xJust_B29">(aOut, "B");
  // From 3.10 on the references close ide, after xJust, unlike the 2.00 branch above.
  ConvPartRef(aOut);
  aOut += "</ide>";
}

void TvizNFePacote::ConvPartRef(std::string& aOut) {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartRef(aOut);
  // The referenced documents' field ids: group B in 2.00, BA from 3.10 on. The first kind that
  // writes anything is the reference.
  const bool v2 = E(L::l200);
  // One NFref is written per record of the group, and a record gives one kind of reference even
  // when fields of several kinds are filled. With refNFe_BA02 and nNF_BA09 both filled, the key is
  // written first, none() turns false, and refNF and the later kinds are skipped. The order of the
  // tests is therefore the order of precedence: signed reference, NF-e key, refNF, refNFP, CT-e,
  // ECF.
  TXmlDataSetNFe* g = G("NREF");
  for (g->First(); !g->Eof(); g->Next()) {
    WrapInto(aOut, "NFref", [&] {
      // The mark is taken inside the body of NFref, so what was written before the body does not
      // count as a reference. The chain relies on WrapInto leaving the text as it was when its
      // body writes nothing; otherwise an empty refNF would stop the search.
      const std::size_t at = aOut.size();
      const auto none = [&] { return aOut.size() == at; };
      if (Tem(rcRefSig)) AppendFields<"refNFeSig_BA02a">(aOut, g);
      if (none()) {
        if (v2) AppendFields<"refNFe_B13">(aOut, g);
        else AppendFields<"refNFe_BA02">(aOut, g);
      }
      if (none())
        WrapInto(aOut, "refNF", [&] {
          if (v2) AppendFields<"cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20">(aOut, g);
          else AppendFields<"cUF_BA04", "AAMM_BA05", "CNPJ_BA06", "mod_BA07", "serie_BA08", "nNF_BA09">(aOut, g);
        });
      if (none())
        WrapInto(aOut, "refNFP", [&] {
          if (v2)
            AppendFields<"cUF_B20b", "AAMM_B20c", "CNPJ_B20d", "CPF_B20e", "IE_B20f", "mod_B20g", "serie_B20h",
                         "nNF_B20ha">(aOut, g);
          else
            AppendFields<"cUF_BA11", "AAMM_BA12", "CNPJ_BA13", "CPF_BA14", "IE_BA15", "mod_BA16", "serie_BA17",
                         "nNF_BA18">(aOut, g);
        });
      if (none()) {
        if (v2) AppendFields<"refCTe_B20i">(aOut, g);
        else AppendFields<"refCTe_BA19">(aOut, g);
      }
      if (none())
        WrapInto(aOut, "refECF", [&] {
          if (v2) AppendFields<"mod_B20k", "nECF_B20l", "nCOO_B20m">(aOut, g);
          else AppendFields<"mod_BA21", "nECF_BA22", "nCOO_BA23">(aOut, g);
        });
    });
  }
}

void TvizNFePacote::ConvPartC(std::string& aOut) {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartC(aOut);
  // emit and enderEmit are written without a test, even when their fields are empty. The recipient
  // in ConvPartE is treated differently.
  aOut += "<emit>";
  FL<"CNPJ_C02", "CPF_C02a", "xNome_C03", "xFant_C04">(aOut, "C");
  aOut += "<enderEmit>";
  FL<"xLgr_C06", "nro_C07", "xCpl_C08", "xBairro_C09", "cMun_C10", "xMun_C11", "UF_C12", "CEP_C13", "cPais_C14",
     "xPais_C15", "fone_C16">(aOut, "C");
  aOut += "</enderEmit>";
  FL<"IE_C17", "IEST_C18", "IM_C19", "CNAE_C20", "CRT_C21">(aOut, "C");
  aOut += "</emit>";
}

void TvizNFePacote::ConvPartE(std::string& aOut) {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartE(aOut);
  if (E(L::l200)) return Recipient(aOut, true);
  // The recipient is built in three separate texts, because what goes first in dest depends on
  // what the later parts hold. The address text shows whether the state is EX, and empty texts
  // decide whether enderDest and dest are written at all.
  std::string id, addr, tail;
  FL<"CNPJ_E02", "CPF_E03", "idEstrangeiro_E03a", "xNome_E04">(id, "E");
  FL<"xLgr_E06", "nro_E07", "xCpl_E08", "xBairro_E09", "cMun_E10", "xMun_E11", "UF_E12", "CEP_E13", "cPais_E14",
     "xPais_E15", "fone_E16">(addr, "E");
  FL<"indIEDest_E16a", "IE_E17", "ISUF_E18", "IM_E18a", "email_E19">(tail, "E");
  // A foreign recipient without a document number still needs the (empty) foreign id element.
  const bool foreignId =
      id.find("<CNPJ>") == std::string::npos && id.find("<CPF>") == std::string::npos &&
      id.find("<idEstrangeiro>") == std::string::npos &&
      (addr.find("<UF>EX</UF>") != std::string::npos || (V("indIEDest_E16a") == "9" && V("IE_E17").empty()) ||
       G("B")->FieldByName("idDest_B11a")->AsString() == "3");
  // The schema refuses an empty address and allows leaving the address, and a recipient without
  // any data, out (a consumer identified by CPF only, or not at all).
  if (!foreignId && id.empty() && addr.empty() && tail.empty()) return;
  aOut += "<dest>";
  // Example: no CNPJ, CPF or idEstrangeiro came out in id, and the address has UF EX, so an empty
  // idEstrangeiro opens dest. The same happens with indIEDest 9 and no IE, or with idDest 3. With
  // a CNPJ in id the flag is false whatever the state.
  if (foreignId) aOut += "<idEstrangeiro/>";
  aOut += id;
  if (!addr.empty()) {
    aOut += "<enderDest>";
    aOut += addr;
    aOut += "</enderDest>";
  }
  aOut += tail;
  aOut += "</dest>";
}

// Searches in upper-case copies and cuts from the original, so the text around the matches keeps
// its case: "aXbx" with "x" replaced by "-" gives "a-b-". Positions are shared between the copies
// and the original, which needs Upper to keep the length. The searched text must not be empty,
// since the position would then stand still and the loop would not end.
static std::string ReplaceAllNoCase(const std::string& s, const std::string& from, const std::string& to) {
  std::string u = Upper(s), uf = Upper(from), r;
  std::size_t pos = 0, p;
  while ((p = u.find(uf, pos)) != std::string::npos) {
    r += s.substr(pos, p - pos) + to;
    pos = p + from.size();
  }
  return r + s.substr(pos);
}

// Writes one place of collection or delivery. A group without values writes nothing. If there are
// values but neither a CNPJ nor a CPF among them, an empty CNPJ is put right behind the opening
// tag: a retirada with just a state comes out as the empty CNPJ followed by UF. The number thus
// keeps its position as the first element.
template <TFieldName... Fields>
void TvizNFePacote::Place(std::string& aOut, const char* aGroup, const char* aTag) {
  std::string c;
  AppendFields<Fields...>(c, G(aGroup));
  if (c.empty()) return;
  std::string open = std::string("<") + aTag + ">";
  std::string r = open + c + "</" + aTag + ">";
  if (r.find("<CNPJ>") == std::string::npos && r.find("<CPF>") == std::string::npos)
    r = ReplaceAllNoCase(r, open, open + "<CNPJ/>");
  aOut += r;
}

// The fields of retirada (F) and entrega (G): 3.10 and, with name, postal and contact data, 4.00.
#define PLACE_FIELDS_310(L)                                                                                         \
  "CNPJ_" L "02", "CPF_" L "02a", "xLgr_" L "03", "nro_" L "04", "xCpl_" L "05", "xBairro_" L "06", "cMun_" L "07", \
      "xMun_" L "08", "UF_" L "09"
// The preprocessor puts the group's letter between neighbouring literals, which the compiler
// joins: with "F", the pieces "CNPJ_" "F" "02" become "CNPJ_F02". The argument must be a string
// literal, because the result serves as a template argument. Inside the macro, L is this parameter
// and not the layout alias declared above.
#define PLACE_FIELDS(L)                                                                                               \
  "CNPJ_" L "02", "CPF_" L "02a", "xNome_" L "02b", "xLgr_" L "03", "nro_" L "04", "xCpl_" L "05", "xBairro_" L "06", \
      "cMun_" L "07", "xMun_" L "08", "UF_" L "09", "CEP_" L "10", "cPais_" L "11", "xPais_" L "12", "fone_" L "13",  \
      "email_" L "14", "IE_" L "15"

void TvizNFePacote::ConvPartF(std::string& aOut) {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::ConvPartF(aOut);
  if (E(L::l310)) Place<PLACE_FIELDS_310("F")>(aOut, "F", "retirada");
  else Place<PLACE_FIELDS("F")>(aOut, "F", "retirada");
}

void TvizNFePacote::ConvPartG(std::string& aOut) {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::ConvPartG(aOut);
  if (E(L::l310)) Place<PLACE_FIELDS_310("G")>(aOut, "G", "entrega");
  else Place<PLACE_FIELDS("G")>(aOut, "G", "entrega");
}

// ---------------------------------------------------------------- items

void TvizNFePacote::ConvPartItens(std::string& aOut) {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartItens(aOut);
  // What later layouts brought: the approximate tax first in imposto (pl_006r), the destination-state
  // ICMS after the other taxes (pl_008g), the returned goods' tax after imposto (3.10) and the item's
  // observations at the end (pl_009i).
  TXmlDataSetNFe* h = G("H");
  // One det per record of group H. The part writers called in the loop get no item argument and
  // work on the groups as they stand for the current record, so they have to run inside it.
  for (h->First(); !h->Eof(); h->Next()) {
    aOut += "<det ";
    // The start tag of det stays open until the item number has been written into it; the closing
    // bracket follows on the next line.
    AppendFields<"nItem_H02">(aOut, h);
    aOut += '>';
    ConvPartI(aOut);
    aOut += "<imposto>";
    if (Tem(rcTotTrib)) ConvPartM(aOut);
    // The tax writers in element order.
    using Part = void (TvizNFeCustomDataSet::*)(std::string&);
    // The order is that of the elements and not of the letters: U comes between P and Q. The
    // pointers name base class members, but the calls are virtual, so the versions of this class
    // run for the parts it overrides.
    for (const Part part :
         {&TvizNFeCustomDataSet::ConvPartN, &TvizNFeCustomDataSet::ConvPartO, &TvizNFeCustomDataSet::ConvPartP,
          &TvizNFeCustomDataSet::ConvPartU, &TvizNFeCustomDataSet::ConvPartQ, &TvizNFeCustomDataSet::ConvPartR,
          &TvizNFeCustomDataSet::ConvPartS, &TvizNFeCustomDataSet::ConvPartT})
      (this->*part)(aOut);
    // The destination-state ICMS has to be the last child of imposto, so it stays out of the list
    // above and runs after it.
    if (Tem(rcUFDest)) convPartNA(aOut);
    aOut += "</imposto>";
    if (!Antes(L::l310)) ConvPartUB(aOut);
    ConvPartV(aOut);
    if (Tem(rcObsItem)) ConvPartObsItem(aOut);
    aOut += "</det>";
  }
}

void TvizNFePacote::ConvPartI(std::string& aOut) {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartI(aOut);
  TXmlDataSetNFe* i = G("I");
  aOut += "<prod>";
  // 2.00 has its own complete sequence and returns early. xPed and nItemPed are read from the ids
  // I30 and I31 here and from I60 and I61 in later layouts, so the two branches cannot share that
  // list. nFCI joins them from pl_006s on, with rcFci.
  if (E(L::l200)) {
    AppendFields<"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05", "EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10",
                 "vUnCom_I10a", "vProd_I11", "cEANTrib_I12", "uTrib_I13", "qTrib_I14", "vUnTrib_I14a", "vFrete_I15",
                 "vSeg_I16", "vDesc_I17", "vOutro_I17a", "indTot_I17b">(aOut, i);
    ConvPartDI(aOut);
    if (Tem(rcFci)) AppendFields<"xPed_I30", "nItemPed_I31", "nFCI_I70">(aOut, i);
    else AppendFields<"xPed_I30", "nItemPed_I31">(aOut, i);
    ConvPartJ(aOut);
    ConvPartMed(aOut);
    ConvPartArma(aOut);
    ConvPartL1(aOut);
    aOut += "</prod>";
    return;
  }
  const bool v4 = E(L::l400);
  // cBarra sits between cEAN and xProd, so the list is written in two versions instead of adding
  // the field afterwards. In kPacotes rcBarra first appears with pl_009g; plain pl_009 takes the
  // shorter list.
  if (v4 && Tem(rcBarra)) AppendFields<"cProd_I02", "cEAN_I03", "cBarra_I03a", "xProd_I04", "NCM_I05">(aOut, i);
  else AppendFields<"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05">(aOut, i);
  ConvPartNVE(aOut);
  // These elements belong between NVE and EXTIPI. 4.00 writes CEST with three more fields and then
  // the presumed credit. In 3.10 CEST stands alone, from pl_008g on, where the package has
  // rcUFDest.
  if (v4) {
    AppendFields<"CEST_I05c", "indEscala_I05d", "CNPJFab_I05e", "cBenef_I05f">(aOut, i);
    ConvPartI05G(aOut);
  } else if (Tem(rcUFDest)) {
    AppendFields<"CEST_I05c">(aOut, i);
  }
  AppendFields<"EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10", "vUnCom_I10a", "vProd_I11", "cEANTrib_I12">(aOut, i);
  if (v4 && Tem(rcBarra)) AppendFields<"cBarraTrib_I12a">(aOut, i);
  AppendFields<"uTrib_I13", "qTrib_I14", "vUnTrib_I14a", "vFrete_I15", "vSeg_I16", "vDesc_I17", "vOutro_I17a",
               "indTot_I17b">(aOut, i);
  // Import declarations and export details come before the order number, so both calls must stay
  // between the two field lists.
  ConvPartDI(aOut);
  ConvPartDetExport(aOut);
  AppendFields<"xPed_I60", "nItemPed_I61", "nFCI_I70">(aOut, i);
  // 4.00: batches (rastro) first; the medicine group became a single element.
  if (v4) {
    ConvPartI80(aOut);
    ConvPartJ(aOut);
    ConvPartK(aOut);
  } else {
    ConvPartJ(aOut);
    ConvPartMed(aOut);
  }
  ConvPartArma(aOut);
  ConvPartL1(aOut);
  ConvPartL2(aOut);
  aOut += "</prod>";
}

// Writes the given fields for all records of a group. With a tag, each record gets its own
// element: two records of I80 give two rastro elements. With a null tag the fields follow one
// another directly in the parent. A blank group writes nothing, and after the loop the group's
// cursor stands behind its last record.
template <TFieldName... Fields>
void TvizNFePacote::EachRecord(std::string& aOut, const char* aGroup, const char* aTag) {
  TXmlDataSetNFe* g = G(aGroup);
  if (Blank(g)) return;
  for (g->First(); !g->Eof(); g->Next()) {
    if (aTag) WrapInto(aOut, aTag, [&] { AppendFields<Fields...>(aOut, g); });
    else AppendFields<Fields...>(aOut, g);
  }
}

// In pl_009m the three fields stand directly in prod, since that package has rcDeduz but not
// rcGCred. From pl_009n on, each record is wrapped in gCred.
void TvizNFePacote::ConvPartI05G(std::string& aOut) {
  if (!Tem(rcDeduz)) return TvizNFeCustomDataSet::ConvPartI05G(aOut);
  EachRecord<"cCredPresumido_I05h", "pCredPresumido_I05i", "vCredPresumido_I05j">(aOut, "I05G",
                                                                                  Tem(rcGCred) ? "gCred" : nullptr);
}

void TvizNFePacote::ConvPartI80(std::string& aOut) {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartI80(aOut);
  EachRecord<"nLote_I81", "qLote_I82", "dFab_I83", "dVal_I84", "cAgreg_I85">(aOut, "I80", "rastro");
}

// ConvPartL1 calls this while comb is open, so origComb ends up inside it.
void TvizNFePacote::ConvPartLA18(std::string& aOut) {
  if (!Tem(rcMono)) return TvizNFeCustomDataSet::ConvPartLA18(aOut);
  EachRecord<"indImport_LA19", "cUFOrig_LA20", "pOrig_LA21">(aOut, "LA18", "origComb");
}

void TvizNFePacote::ConvPartK(std::string& aOut) {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartK(aOut);
  // Unlike ConvPartMed, which the earlier layouts use, this writes a single med without a loop
  // over records.
  if (Blank(G("K"))) return;
  WrapInto(aOut, "med", [&] { FL<"cProdANVISA_K01a", "xMotivoIsencao_K01b", "vPMC_K06">(aOut, "K"); });
}

void TvizNFePacote::ConvPartL1(std::string& aOut) {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartL1(aOut);
  // L1 alone does not decide about comb. If L1 is blank but LA18 has origins and the package has
  // rcMono, comb is written with the origins in it. Without rcMono, LA18 is not asked for, because
  // that group was not loaded.
  TXmlDataSetNFe* l1 = G("L1");
  // The fuel origins (LA18) stand inside comb from pl_009k on.
  if (Blank(l1) && (!Tem(rcMono) || Blank(G("LA18")))) return;
  if (E(L::l200)) {
    WrapInto(aOut, "comb", [&] {
      AppendFields<"cProdANP_L102", "CODIF_L103", "qTemp_L104">(aOut, l1);
      // Layout 1.10 wrote field L120 as "UFcons" inside ICMSCons; from 2.00 on it stands in comb as
      // "UFCons". The dictionary keeps the 1.10 name, so the element is renamed here.
      std::string uf;
      // Takes the content out of the old element and puts it in the new one. With SP, the first
      // closing bracket is at position 7 and the end tag starts at 10, so 2 characters are copied
      // from position 8. A field that wrote nothing leaves both searches without a result, and
      // UFCons is left out.
      AppendFields<"UFcons_L120">(uf, l1);
      const std::size_t open = uf.find('>'), close = uf.rfind("</");
      if (open != std::string::npos && close != std::string::npos && close > open) {
        aOut += "<UFCons>";
        aOut.append(uf, open + 1, close - open - 1);
        aOut += "</UFCons>";
      }
      WrapInto(aOut, "CIDE", [&] { AppendFields<"qBCProd_L106", "vAliqProd_L107", "vCIDE_L108">(aOut, l1); });
    });
    return;
  }
  WrapInto(aOut, "comb", [&] {
    // The ids LA02 to LA06 are shared, but LA03 is a different field in each layout: pMixGN in
    // 3.10, descANP in 4.00. That is why each layout has a list of its own.
    if (E(L::l310)) AppendFields<"cProdANP_LA02", "pMixGN_LA03", "CODIF_LA04", "qTemp_LA05", "UFCons_LA06">(aOut, l1);
    else
      AppendFields<"cProdANP_LA02", "descANP_LA03", "pGLP_LA03a", "pGNn_LA03b", "pGNi_LA03c", "vPart_LA03d",
                   "CODIF_LA04", "qTemp_LA05", "UFCons_LA06">(aOut, l1);
    WrapInto(aOut, "CIDE", [&] { AppendFields<"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10">(aOut, l1); });
    // The pump readings need rcUFDest, which 3.10 has from pl_008g on and 4.00 throughout.
    if (Tem(rcUFDest))
      WrapInto(aOut, "encerrante", [&] {
        AppendFields<"nBico_LA12", "nBomba_LA13", "nTanque_LA14", "vEncIni_LA15", "vEncFin_LA16">(aOut, l1);
      });
    // The biodiesel share and the origins close comb and depend on rcMono, as does loading the
    // LA18 group.
    if (Tem(rcMono)) {
      AppendFields<"pBio_LA17">(aOut, l1);
      ConvPartLA18(aOut);
    }
  });
}

void TvizNFePacote::ConvPartL2(std::string& aOut) {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::ConvPartL2(aOut);
  if (Blank(G("L2"))) return;
  FL<"nRECOPI_LB01">(aOut, "L2");
}

void TvizNFePacote::ConvPartUB(std::string& aOut) {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::ConvPartUB(aOut);
  TXmlDataSetNFe* ub = G("UB");
  if (Blank(ub)) return;
  // If the percentage and the IPI amount are both empty, the inner and the outer element are left
  // out together.
  WrapInto(aOut, "impostoDevol", [&] {
    AppendFields<"pDevol_UA02">(aOut, ub);
    WrapInto(aOut, "IPI", [&] { AppendFields<"vIPIDevol_UA04">(aOut, ub); });
  });
}

// ---------------------------------------------------------------- taxes

void TvizNFePacote::ConvPartICMSComb(std::string& aOut, TXmlDataSetNFe* aComb) {
  // In kPacotes just pl_005a and pl_005b lack rcComb; they keep the base class's version.
  if (!Tem(rcComb)) return TvizNFeCustomDataSet::ConvPartICMSComb(aOut, aComb);
  WrapInto(aOut, "ICMSComb",
           [&] { AppendFields<"vBCICMS_L110", "vICMS_L111", "vBCICMSST_L112", "vICMSST_L113">(aOut, aComb); });
}

// Four ways lead from here. 4.00 goes to IcmsV4, and pl_005a and pl_005b go to the base class.
// pl_005c, pl_005d and pl_005f, which have rcIcms110, use the CST list below. 2.00 and 3.10 use
// the CSOSN tests further down and IcmsMember.
void TvizNFePacote::ConvPartN(std::string& aOut) {
  if (E(L::l400)) return IcmsV4(aOut);
  if (Antes(L::l200) && !Tem(rcIcms110)) return TvizNFeCustomDataSet::ConvPartN(aOut);
  // One member: its tag around its fields of group N.
  const auto member = [&](const char* aTag, std::initializer_list<const char*> aFields) {
    // The member's tags are written even when its fields are empty, so a recognised code leaves a
    // visible element. The size comparison at the end of the method depends on this.
    OpenTag(aOut, aTag);
    FL(aOut, "N", aFields);
    CloseTag(aOut, aTag);
  };
  if (Antes(L::l200)) {
    // In 1.10 the CST is the sole key and there is no way around it: an empty code reaches
    // UnlistedCode just like an unknown one. In later layouts an empty code passes without a
    // report.
    const std::string& cst = G("N")->FieldByName("CST_N12")->AsString();
    WrapAlways(aOut, "ICMS", [&] {
      if (cst == "00") member("ICMS00", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"});
      else if (cst == "10")
        member("ICMS10", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6});
      else if (cst == "20" || cst == "51")
        member(cst == "20" ? "ICMS20" : "ICMS51",
               {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17"});
      else if (cst == "30") member("ICMS30", {"orig_N11", "CST_N12", ST6});
      else if (cst == "40" || cst == "41" || cst == "50") member("ICMS40", {"orig_N11", "CST_N12"});
      else if (cst == "60") member("ICMS60", {"orig_N11", "CST_N12", "vBCST_N21", "vICMSST_N23"});
      else if (cst == "70")
        member("ICMS70", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6});
      else if (cst == "90")
        member("ICMS90", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6});
      else UnlistedCode("CST", cst, "ICMS");
    });
    return;
  }
  // The simple-national code (CSOSN) wins over the CST, and a CST 10 or 90 with a state of ST over
  // the CST's own member.
  const std::string cst = V("CST_N12");
  // Example: CST 90 with UFST filled gives ICMSPart as long as CSOSN has none of the listed codes.
  // If CSOSN is 102, the member is ICMSSN102 and the state is not looked at.
  const bool part = (cst == "10" || cst == "90") && !V("UFST_N24").empty();
  const std::string csosn = V("CSOSN_N12a");
  const std::size_t at = aOut.size();
  // Codes with the same fields share a member named after the first of them: 103, 300 and 400 are
  // written as ICMSSN102, and 203 as ICMSSN202. The code itself still goes out in CSOSN_N12a.
  WrapInto(aOut, "ICMS", [&] {
    if (csosn == "101") member("ICMSSN101", {"orig_N11", "CSOSN_N12a", "pCredSN_N29", "vCredICMSSN_N30"});
    else if (In(csosn, {"102", "103", "300", "400"})) member("ICMSSN102", {"orig_N11", "CSOSN_N12a"});
    else if (csosn == "201") member("ICMSSN201", {"orig_N11", "CSOSN_N12a", ST6, "pCredSN_N29", "vCredICMSSN_N30"});
    else if (csosn == "202" || csosn == "203") member("ICMSSN202", {"orig_N11", "CSOSN_N12a", ST6});
    else if (csosn == "500") member("ICMSSN500", {"orig_N11", "CSOSN_N12a", "vBCSTRet_N26", "vICMSSTRet_N27"});
    else if (csosn == "900")
      member("ICMSSN900", {"orig_N11", "CSOSN_N12a", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17",
                           ST6, "pCredSN_N29", "vCredICMSSN_N30"});
    else if (part)
      member("ICMSPart", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6,
                          "pBCOp_N25", "UFST_N24"});
    else IcmsMember(aOut, cst);
  });
  // An unchanged length means that no member was found. A CSOSN outside the list first falls
  // through to the member of the CST, and is reported just when that wrote nothing either. With
  // both codes empty the item simply has no ICMS element.
  if (aOut.size() == at && !csosn.empty()) UnlistedCode("CSOSN", csosn, "ICMS");
  if (aOut.size() == at && !cst.empty()) UnlistedCode("CST", cst, "ICMS");
}

// Finds the member for a CST in 2.00 and 3.10; the first match returns. The 3.10 block goes first
// with the lists that differ there, and the codes it does not handle, such as 00, 10 and 60, use
// the shared lists below. An unknown code writes nothing, which ConvPartN recognises by the length
// of the text.
void TvizNFePacote::IcmsMember(std::string& aOut, const std::string& cst) {
  const auto member = [&](const char* aTag, std::initializer_list<const char*> aFields) {
    OpenTag(aOut, aTag);
    FL(aOut, "N", aFields);
    CloseTag(aOut, aTag);
  };
  // 3.10: the relieved ICMS (vICMSDeson, motDesICMS) and the deferral of ICMS51.
  if (E(L::l310)) {
    if (cst == "20")
      return member("ICMS20", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17",
                               "vICMSDeson_N27a", "motDesICMS_N28"});
    if (cst == "30") return member("ICMS30", {"orig_N11", "CST_N12", ST6, "vICMSDeson_N27a", "motDesICMS_N28"});
    // CST 41 belongs here just while the three retention fields are empty. With one of them filled
    // it passes this block and becomes ICMSST further down.
    if (cst == "40" || cst == "50" ||
        (cst == "41" && V("vBCSTRet_N26").empty() && V("vICMSSTRet_N27").empty() && V("vBCSTDest_N31").empty()))
      return member("ICMS40", {"orig_N11", "CST_N12", "vICMS_N17", "vICMSDeson_N27a", "motDesICMS_N28"});
    if (cst == "51")
      return member("ICMS51", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMSOp_N16a",
                               "pDif_N16b", "vICMSDif_N16c", "vICMS_N17"});
    if (cst == "70")
      return member("ICMS70", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17",
                               ST6, "vICMSDeson_N27a", "motDesICMS_N28"});
    if (cst == "90")
      return member("ICMS90", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17",
                               ST6, "vICMSDeson_N27a", "motDesICMS_N28"});
  }
  if (cst == "00") return member("ICMS00", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"});
  if (cst == "10")
    return member("ICMS10", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6});
  if (cst == "20" || cst == "51")
    return member(cst == "20" ? "ICMS20" : "ICMS51",
                  {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17"});
  if (cst == "30") return member("ICMS30", {"orig_N11", "CST_N12", ST6});
  // This test must stand before the one for 40, 41 and 50, which would otherwise take the code 41
  // as well. Example: CST 41 with vICMSSTRet_N27 filled is written as ICMSST, still with 41 as its
  // CST.
  if (cst == "41" && !(V("vBCSTRet_N26").empty() && V("vICMSSTRet_N27").empty() && V("vBCSTDest_N31").empty()))
    return member("ICMSST",
                  {"orig_N11", "CST_N12", "vBCSTRet_N26", "vICMSSTRet_N27", "vBCSTDest_N31", "vICMSSTDest_N32"});
  if (cst == "40" || cst == "41" || cst == "50")
    return member("ICMS40", {"orig_N11", "CST_N12", "vICMS_N17", "motDesICMS_N28"});
  if (cst == "60") return member("ICMS60", {"orig_N11", "CST_N12", "vBCSTRet_N26", "vICMSSTRet_N27"});
  if (cst == "70")
    return member("ICMS70",
                  {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17", ST6});
  // Here vBC comes before pRedBC, while ICMS70 has them the other way round, so the two lists
  // cannot be merged.
  if (cst == "90")
    return member("ICMS90",
                  {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17", ST6});
}

// ANP product codes of fuels whose CST 60 is written as ICMSST (retained tax passed on).
static constexpr std::string_view kFuelCodes[] = {
    "210203001", "320101001", "320101002", "320102002", "320102001", "320102003", "320102005", "320201001", "320103001",
    "220102001", "320301001", "320103002", "820101032", "820101026", "820101027", "820101004", "820101005", "820101022",
    "820101031", "820101030", "820101014", "820101006", "820101016", "820101015", "820101025", "820101017", "820101018",
    "820101019", "820101020", "820101021", "420105001", "420101005", "420101004", "420102005", "420102004", "420104001",
    "820101033", "820101034", "420106001", "820101011", "820101003", "820101013", "820101012", "420106002", "830101001",
    "420301004", "420202001", "420301001", "420301002", "410103001", "410101001", "410102001", "430101004", "510101001",
    "510101002", "510102001", "510102002", "510201001", "510201003", "510301003", "510103001", "510301001"};

// The field list of an ICMS member in this package.
void TvizNFePacote::IcmsVariant(std::string& aOut, const std::string& tag) {
  // These three flags are the ones that change a member's field list, and they also form the index
  // of the cached list below. A new flag that changes a list has to enter that index too, or two
  // packages would share one list.
  const bool g = Tem(rcBarra), i = Tem(rcPartFCP), m = Tem(rcDeduz);
  // The names in element order (a member lists at most a few dozen), put together only while the
  // member's list is not yet resolved.
  std::array<const char*, 40> f;
  // The longest lists, ICMS70 and ICMS90 with the three flags set, have 24 names, well within the
  // 40 places. A list beyond that would make at() throw instead of writing past the array.
  std::size_t count = 0;
  const auto names = [&] {
    auto add = [&](std::initializer_list<const char*> l) {
      for (const char* name : l) f.at(count++) = name;
    };
    // Tests whether the tag begins with ICMSSN. ICMSST fails the test at its last letter and is
    // therefore read by its CST.
    const bool sn = tag.rfind("ICMSSN", 0) == 0;
    // These two fields open the list of each member. ICMSSN102 has no branch below, so for it they
    // are the complete list.
    add({"orig_N11", sn ? "CSOSN_N12a" : "CST_N12"});
    auto st = [&] { add({ST6, "vBCFCPST_N23a", "pFCPST_N23b", "vFCPST_N23d"}); };
    // The relieved ICMS has the id N28a in this layout, whereas IcmsMember reads it from N27a for
    // 3.10. The indicator that it is deducted follows from pl_009m on.
    auto deson = [&] {
      add({"vICMSDeson_N28a", "motDesICMS_N28"});
      if (m) add({"indDeduzDeson_N28b"});
    };
    auto stDeson = [&] {
      if (g) add({"vICMSSTDeson_N33a", "motDesICMSST_N33b"});
    };
    // ICMS60 passes true and gets vBCFCPST_N23a in the middle of the retained values. ICMSST and
    // ICMSSN500 pass false; the remaining names are the same.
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
      // The benefit code stands between pRedBC and vBC, so the list is interrupted here instead of
      // extended at the end.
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
      // The one difference between the two members is the order of the reduction and the base
      // value.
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
      // The FCP values of the ST belong between the ST fields and pBCOp. They come with rcPartFCP,
      // from pl_009i on.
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
  };
  // The list is fixed by the member and the package's flags: it is resolved once per thread for each.
  static const char* const kMembers[] = {"ICMS00",    "ICMS10",    "ICMS20",   "ICMS30",    "ICMS40",    "ICMS51",
                                         "ICMS60",    "ICMSST",    "ICMS70",   "ICMS90",    "ICMS02",    "ICMS15",
                                         "ICMS53",    "ICMS61",    "ICMSPart", "ICMSSN101", "ICMSSN102", "ICMSSN201",
                                         "ICMSSN202", "ICMSSN500", "ICMSSN900"};
  // 21 members with 8 combinations of the three flags give 168 places.
  constexpr std::size_t kCount = std::size(kMembers);
  std::size_t member = 0;
  while (member < kCount && tag != kMembers[member]) ++member;
  // Each thread has its own places, so they can be filled and read without a lock.
  thread_local std::array<TFieldSite, kCount * 8> sites;
  WrapAlways(aOut, tag, [&] {
    TXmlDataSetNFe* n = G("N");
    // Eight neighbouring places belong to one member, and the flags choose among them with the
    // weights 1, 2 and 4. ICMS20 is member 2: in pl_009i, with g and i set, its place is 2 * 8 + 1
    // + 2 = 19, and in pl_009m, with m as well, it is 23. A tag missing from kMembers gets no
    // place and its list is put together on each call.
    TFieldSite* site = member < kCount ? &sites[member * 8 + (g ? 1 : 0) + (i ? 2 : 0) + (m ? 4 : 0)] : nullptr;
    // SiteReady is asked with the current dataset because the place outlives it. If the place is
    // ready, the names are not collected at all.
    if (site && SiteReady(*site, n)) return AppendColumns(aOut, n, site->list);
    names();
    if (!site) return AppendFieldList(aOut, n, f.data(), count);
    AppendFieldList(aOut, n, *site, f.data(), count);
  });
}

// Determines the ICMS member in 4.00 in three steps, where a later step overwrites an earlier one:
// first the CST, then the shared ICMS with a state of ST, then the CSOSN. With CST 10, UFST filled
// and CSOSN 101 the tag goes from ICMS10 to ICMSPart to ICMSSN101. The field list is left to
// IcmsVariant.
void TvizNFePacote::IcmsV4(std::string& aOut) {
  TXmlDataSetNFe* n = G("N");
  const std::string& cst = n->FieldByNameAt("CST_N12")->AsString();
  const std::string_view code = cst;  // compared with the codes by their lengths first
  std::string tag;
  // A value for the destination state's ST, in either of the two fields, turns CST 41 and CST 60
  // into ICMSST.
  const bool stDest = !V("vBCSTDest_N31").empty() || !V("vICMSSTDest_N32").empty();
  if (code == "00" || code == "10" || code == "20" || code == "30" || code == "51" || code == "70" || code == "90")
    tag = "ICMS" + cst;
  else if (Tem(rcMono) && (code == "02" || code == "15" || code == "53" || code == "61")) tag = "ICMS" + cst;
  else if (code == "40" || code == "50") tag = "ICMS40";
  else if (code == "41") tag = stDest ? "ICMSST" : "ICMS40";
  else if (code == "60") {
    // For CST 60 the product decides as well: with the code 210203001 the tag is ICMSST even
    // without destination values. The comparison is exact, so an item without a fuel code stays
    // with ICMS60.
    const std::string_view anp = G("L1")->FieldByNameAt("cProdANP_LA02")->AsString();
    const bool fuel = std::find(std::begin(kFuelCodes), std::end(kFuelCodes), anp) != std::end(kFuelCodes);
    tag = stDest || fuel ? "ICMSST" : "ICMS60";
  }
  if ((code == "10" || code == "90") && !V("UFST_N24").empty()) tag = "ICMSPart";
  const std::string& csosn = n->FieldByNameAt("CSOSN_N12a")->AsString();
  const std::string_view sn = csosn;
  if (sn == "101") tag = "ICMSSN101";
  else if (sn == "102" || sn == "103" || sn == "300" || sn == "400") tag = "ICMSSN102";
  else if (sn == "201") tag = "ICMSSN201";
  else if (sn == "202" || sn == "203") tag = "ICMSSN202";
  else if (sn == "500") tag = "ICMSSN500";
  else if (sn == "900") tag = "ICMSSN900";
  // No code led to a member. The single-phase codes 02, 15, 53 and 61 also end here in packages
  // without rcMono, such as pl_009j. The CSOSN is reported first, and if both codes are empty the
  // item goes without ICMS. An unlisted CSOSN beside a listed CST does not arrive here, since the
  // tag of the CST stands.
  if (tag.empty()) {
    if (!csosn.empty()) UnlistedCode("CSOSN", csosn, "ICMS");
    if (!cst.empty()) UnlistedCode("CST", cst, "ICMS");
    return;
  }
  WrapAlways(aOut, "ICMS", [&] { IcmsVariant(aOut, tag); });
}

void TvizNFePacote::convPartNA(std::string& aOut) {
  if (!Tem(rcUFDest)) return TvizNFeCustomDataSet::convPartNA(aOut);
  if (Blank(G("NA"))) return;
  WrapInto(aOut, "ICMSUFDest", [&] {
    // 4.00 adds the base value of the FCP, vBCFCPUFDest_NA04, as the second element; the other
    // fields are the same in both layouts.
    if (E(L::l310))
      FL<"vBCUFDest_NA03", "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09", "pICMSInterPart_NA11",
         "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17">(aOut, "NA");
    else
      FL<"vBCUFDest_NA03", "vBCFCPUFDest_NA04", "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09",
         "pICMSInterPart_NA11", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17">(aOut, "NA");
  });
}

void TvizNFePacote::ConvPartO(std::string& aOut) {
  if (Antes(L::l200)) return TvizNFeCustomDataSet::ConvPartO(aOut);
  // The code selects one of two forms. 00, 49, 50 and 99 carry amounts and give IPITrib; the other
  // ten listed codes give IPINT with nothing but the code. An empty code means an item without IPI
  // and writes nothing, while an unlisted one goes to UnlistedCode.
  const std::string& cst = V("CST_O09");
  const bool trib = In(cst, {"00", "49", "50", "99"});
  if (!trib && !In(cst, {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"})) {
    if (!cst.empty()) UnlistedCode("CST", cst, "IPI");
    return;
  }
  aOut += "<IPI>";
  // The class of the IPI framing (clEnq) left with 4.00.
  if (E(L::l400)) FL<"CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06">(aOut, "O");
  else FL<"clEnq_O02", "CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06">(aOut, "O");
  if (trib) {
    aOut += "<IPITrib>";
    // The rate O13 comes before the quantity O11 and the unit value O12: the list follows the
    // elements and not the numbers in the ids.
    FL<"CST_O09", "vBC_O10", "pIPI_O13", "qUnid_O11", "vUnid_O12", "vIPI_O14">(aOut, "O");
    aOut += "</IPITrib></IPI>";
  } else {
    aOut += "<IPINT>";
    FL<"CST_O09">(aOut, "O");
    aOut += "</IPINT></IPI>";
  }
}

// PIS/COFINS with the 33-code list. Up to 2.00 the wrapper is written around an empty member too,
// and an empty code is an error; from 3.10 on an item without a code gets no element. An unlisted
// code is an error either way.
static int PisCofinsMember33(const std::string& cst) {
  // The result is the column of kTags in PisCofins33: 0 rate, 1 quantity, 2 not taxed, 3 other.
  // The lists hold 2, 1, 6 and 24 codes, together 33. An empty or unlisted code gives -1.
  if (cst == "01" || cst == "02") return 0;
  if (cst == "03") return 1;
  for (const char* c : {"04", "05", "06", "07", "08", "09"})
    if (cst == c) return 2;
  for (const char* c : {"49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63",
                        "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"})
    if (cst == c) return 3;
  return -1;
}

// Serves both taxes. aGroup is the element name and, by its first letter, also selects the fields,
// so it must be PIS or COFINS. Example: COFINS with CST 03 gives column 1, hence COFINSQtde with
// the quantity, the rate per unit and the amount.
void TvizNFePacote::PisCofins33(std::string& aOut, const char* aGroup) {
  const bool pis = aGroup[0] == 'P';
  const bool always = Antes(L::l310);
  const std::string& cst = V(pis ? "CST_Q06" : "CST_S06");
  const int m = PisCofinsMember33(cst);
  if (m < 0) {
    if (always || !cst.empty()) UnlistedCode("CST", cst, aGroup);
    return;
  }
  // The member (rate, quantity, not taxed, other) with its fields, written also when they are empty.
  static const char* const kTags[2][4] = {{"PISAliq", "PISQtde", "PISNT", "PISOutr"},
                                          {"COFINSAliq", "COFINSQtde", "COFINSNT", "COFINSOutr"}};
  const char* tag = kTags[pis ? 0 : 1][m];
  TXmlDataSetNFe* g = G(pis ? "Q" : "S");
  // The amount closes the lists of PIS, although its id Q09 is lower than those of the quantity
  // fields before it.
  const auto member = [&] {
    OpenTag(aOut, tag);
    if (pis && m == 0) AppendFields<"CST_Q06", "vBC_Q07", "pPIS_Q08", "vPIS_Q09">(aOut, g);
    else if (pis && m == 1) AppendFields<"CST_Q06", "qBCProd_Q10", "vAliqProd_Q11", "vPIS_Q09">(aOut, g);
    else if (pis && m == 2) AppendFields<"CST_Q06">(aOut, g);
    else if (pis) AppendFields<"CST_Q06", "vBC_Q07", "pPIS_Q08", "qBCProd_Q10", "vAliqProd_Q11", "vPIS_Q09">(aOut, g);
    else if (m == 0) AppendFields<"CST_S06", "vBC_S07", "pCOFINS_S08", "vCOFINS_S11">(aOut, g);
    else if (m == 1) AppendFields<"CST_S06", "qBCProd_S09", "vAliqProd_S10", "vCOFINS_S11">(aOut, g);
    else if (m == 2) AppendFields<"CST_S06">(aOut, g);
    else AppendFields<"CST_S06", "vBC_S07", "pCOFINS_S08", "qBCProd_S09", "vAliqProd_S10", "vCOFINS_S11">(aOut, g);
    CloseTag(aOut, tag);
  };
  if (always) WrapAlways(aOut, aGroup, member);
  else WrapInto(aOut, aGroup, member);
}

// The base class keeps the packages before 3.10 without rcPis33: pl_005a to pl_005d, pl_006e and
// pl_006f. ConvPartS draws the same line for COFINS.
void TvizNFePacote::ConvPartQ(std::string& aOut) {
  if (Antes(L::l310) && !Tem(rcPis33)) TvizNFeCustomDataSet::ConvPartQ(aOut);
  else PisCofins33(aOut, "PIS");
}

void TvizNFePacote::ConvPartS(std::string& aOut) {
  if (Antes(L::l310) && !Tem(rcPis33)) TvizNFeCustomDataSet::ConvPartS(aOut);
  else PisCofins33(aOut, "COFINS");
}

void TvizNFePacote::ConvPartR(std::string& aOut) {
  // From pl_009g on, with rcBarra, the ST of PIS ends with indSomaPISST; ConvPartT does the same
  // for COFINS. Earlier packages have no such field and stay with the base class.
  if (!Tem(rcBarra)) return TvizNFeCustomDataSet::ConvPartR(aOut);
  if (Blank(G("R"))) return;
  WrapInto(aOut, "PISST", [&] {
    FL<"vBC_R02", "pPIS_R03", "qBCProd_R04", "vAliqProd_R05", "vPIS_R06", "indSomaPISST_R07">(aOut, "R");
  });
}

void TvizNFePacote::ConvPartT(std::string& aOut) {
  if (!Tem(rcBarra)) return TvizNFeCustomDataSet::ConvPartT(aOut);
  if (Blank(G("T"))) return;
  WrapInto(aOut, "COFINSST", [&] {
    FL<"vBC_T02", "pCOFINS_T03", "qBCProd_T04", "vAliqProd_T05", "vCOFINS_T06", "indSomaCOFINSST_T07">(aOut, "T");
  });
}

// ---------------------------------------------------------------- totals, transport, payment, additions

void TvizNFePacote::Totals(std::string& aOut, const char* aIcmsTot, bool aIssqn310) {
  // The template passed in opens total and closes just ICMSTot. The service and retained totals
  // therefore land inside total, which is closed here; a template that closed it itself would
  // break the nesting.
  AppendTemplate(aOut, aIcmsTot);
  ServiceAndRetainedTotals(aOut, aIssqn310);
  aOut += "</total>";
}

// Picks the totals by package. Without rcTotTrib, which covers 1.10 and 2.00 up to pl_006q, the
// base class writes them. From pl_006r on 2.00 adds vTotTrib, 3.10 adds vICMSDeson, and from
// pl_008g on three totals for the destination state follow it. 4.00 has its own method.
void TvizNFePacote::ConvPartW(std::string& aOut) {
  if (E(L::l400)) return TotalsV4(aOut);
  if (!Tem(rcTotTrib)) return TvizNFeCustomDataSet::ConvPartW(aOut);
  if (E(L::l200))
    return Totals(aOut,
                  "<total><ICMSTot>@w(vBC_W03)@w(vICMS_W04)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)"
                  "@w(vSeg_W09)@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)"
                  "@w(vNF_W16)@w(vTotTrib_W16a)</ICMSTot>",
                  false);
  if (!Tem(rcUFDest))
    return Totals(aOut,
                  "<total><ICMSTot>@w(vBC_W03)@w(vICMS_W04)@w(vICMSDeson_W04a)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)"
                  "@w(vFrete_W08)@w(vSeg_W09)@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)"
                  "@w(vOutro_W15)@w(vNF_W16)@w(vTotTrib_W16a)</ICMSTot>",
                  true);
  Totals(aOut,
         "<total><ICMSTot>@w(vBC_W03)@w(vICMS_W04)@w(vICMSDeson_W04a)@w(vFCPUFDest_W04c)@w(vICMSUFDest_W04e)"
         "@w(vICMSUFRemet_W04g)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)@w(vDesc_W10)"
         "@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)@w(vTotTrib_W16a)</ICMSTot>",
         true);
}

void TvizNFePacote::TotalsV4(std::string& aOut) {
  TXmlDataSetNFe* w = G("W");
  aOut += "<total><ICMSTot>";
  AppendFields<"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCPUFDest_W04c", "vICMSUFDest_W04e", "vICMSUFRemet_W04g",
               "vFCP_W04h", "vBCST_W05", "vST_W06", "vFCPST_W06a", "vFCPSTRet_W06b">(aOut, w);
  // The single-phase totals stand between the FCP amounts and vProd, so the list is split at this
  // point. Packages before pl_009k go straight on with vProd.
  if (Tem(rcMono))
    AppendFields<"qBCMono_W06b1", "vICMSMono_W06c", "qBCMonoReten_W06c1", "vICMSMonoReten_W06d", "qBCMonoRet_W06d1",
                 "vICMSMonoRet_W06e">(aOut, w);
  AppendFields<"vProd_W07", "vFrete_W08", "vSeg_W09", "vDesc_W10", "vII_W11", "vIPI_W12", "vIPIDevol_W12a", "vPIS_W13",
               "vCOFINS_W14", "vOutro_W15", "vNF_W16", "vTotTrib_W16a">(aOut, w);
  aOut += "</ICMSTot>";
  // Service and retained totals disappear when they have no values, while ICMSTot above is written
  // without a test.
  WrapInto(aOut, "ISSQNtot", [&] {
    AppendFields<"vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22", "dCompet_W22a", "vDeducao_W22b",
                 "vOutro_W22c", "vDescIncond_W22d", "vDescCond_W22e", "vISSRet_W22f", "cRegTrib_W22g">(aOut, w);
  });
  WrapInto(aOut, "retTrib", [&] {
    AppendFields<"vRetPIS_W24", "vRetCOFINS_W25", "vRetCSLL_W26", "vBCIRRF_W27", "vIRRF_W28", "vBCRetPrev_W29",
                 "vRetPrev_W30">(aOut, w);
  });
  aOut += "</total>";
}

void TvizNFePacote::ConvPartX(std::string& aOut) {
  if (Antes(L::l200)) TvizNFeCustomDataSet::ConvPartX(aOut);
  else TranspXml(aOut, true);
}

void TvizNFePacote::ConvPartYA01(std::string& aOut) {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartYA01(aOut);
  // pag is written in 4.00 even when no payment follows. The payments go in first and the change
  // (vTroco) closes the element, so ConvPartYA must run before YA01 is read.
  aOut += "<pag>";
  ConvPartYA(aOut);
  TXmlDataSetNFe* ya01 = G("YA01");
  ya01->First();
  FN(aOut, ya01, "vTroco_YA09");
  aOut += "</pag>";
}

void TvizNFePacote::ConvPartYA(std::string& aOut) {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartYA(aOut);
  TXmlDataSetNFe* ya = G("YA");
  const bool m = Tem(rcDeduz);
  for (ya->First(); !ya->Eof(); ya->Next()) {
    // A payment without its own fields is left out, card data and all.
    const std::size_t at = aOut.size();
    aOut += "<detPag>";
    // Two marks are needed: at lies before the opening tag and pay behind it. With at = 100 the
    // tag brings pay to 108; if the length is still 108 after the payment fields, the text is cut
    // back to 100 and the tag is gone too.
    const std::size_t pay = aOut.size();
    AppendFields<"indPag_YA01b", "tPag_YA02", "xPag_YA02a", "vPag_YA03">(aOut, ya);
    // These fields count as the payment's own, so from pl_009m on a record with just one of them
    // is kept.
    if (m) AppendFields<"dPag_YA03a", "CNPJPag_YA03c", "UFPag_YA03d">(aOut, ya);
    if (aOut.size() == pay) {
      aOut.resize(at);
      continue;
    }
    // A payment without card data gets no card element. It must come after the test above, since
    // card data alone does not keep a payment.
    WrapInto(aOut, "card", [&] {
      AppendFields<"tpIntegra_YA04a", "CNPJ_YA05", "tBand_YA06", "cAut_YA07">(aOut, ya);
      if (m) AppendFields<"CNPJReceb_YA07a", "idTermPag_YA07b">(aOut, ya);
    });
    aOut += "</detPag>";
  }
}

void TvizNFePacote::ConvPartYB(std::string& aOut) {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartYB(aOut);
  WrapInto(aOut, "infIntermed", [&] { FL<"CNPJ_YB02", "idCadIntTran_YB03">(aOut, "YB"); });
}

void TvizNFePacote::ConvPartZ(std::string& aOut) {
  // Sugar cane came with 2.00, after the purchase data.
  TvizNFeCustomDataSet::ConvPartZ(aOut);
  // ConvPartCana needs the CANA group, which LoadDataSets adds under the same condition.
  if (!Antes(L::l200)) ConvPartCana(aOut);
}

void TvizNFePacote::ConvExporta(std::string& aOut) {
  if (Antes(L::l310)) return TvizNFeCustomDataSet::ConvExporta(aOut);
  // If none of the three fields has a value, exporta is left out.
  WrapInto(aOut, "exporta",
           [&] { AppendTemplate(aOut, "@z(UFSaidaPais_ZA02)@z(xLocExporta_ZA03)@z(xLocDespacho_ZA04)"); });
}

void TvizNFePacote::ConvPartZD(std::string& aOut) {
  if (!E(L::l400)) return TvizNFeCustomDataSet::ConvPartZD(aOut);
  TXmlDataSetNFe* zd = G("ZD");
  // The group is put on its first record before its fields are read. Without values infRespTec is
  // not written.
  zd->First();
  WrapInto(aOut, "infRespTec", [&] {
    AppendFields<"CNPJ_ZD02", "xContato_ZD04", "email_ZD05", "fone_ZD06", "idCSRT_ZD08", "hashCSRT_ZD09">(aOut, zd);
  });
}

}  // namespace vizNFeModel
