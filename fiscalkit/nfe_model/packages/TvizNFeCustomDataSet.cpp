#include "fiscalkit/nfe_model/TvizNFeCustomDataSet.h"

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

using namespace vizNFe;

TvizNFeCustomDataSet::TvizNFeCustomDataSet() { activeMaster_ = true; }
TvizNFeCustomDataSet::~TvizNFeCustomDataSet() = default;

void TvizNFeCustomDataSet::LoadDataSets() {
  TvizXMLDataSetNFe::LoadDataSets();
  for (const char* n : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "X", "W", "Y", "Z"})
    FindDataSet(n);
  docParts_.clear();
  itemParts_.clear();
  AddDataSetsListaNFE();
  AddDataSetsListaItemNFe();
}

void TvizNFeCustomDataSet::AddParts(std::vector<TXmlDataSetNFe*>& aList, std::initializer_list<const char*> aNames) {
  for (const char* n : aNames) aList.push_back(FindDataSet(n));
}

void TvizNFeCustomDataSet::AddDataSetsListaNFE() {
  AddParts(docParts_, {"A", "B", "C", "D", "E", "F", "G", "X", "W", "Y", "Z", "REBOQUE", "VOL", "LACRE", "PROCREF",
                       "OBSCONT", "MANAGER"});
}

void TvizNFeCustomDataSet::AddDataSetsListaItemNFe() {
  AddParts(itemParts_, {"H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "DI", "ADI", "L1"});
}

void TvizNFeCustomDataSet::Incluir() {
  try {
    ClearDataSets();
    state_ = TDataSetState::dsInsert;
    stateItem_ = TDataSetState::dsBrowse;
    for (auto* g : docParts_) g->Append();
  } catch (const EvizNFeDataSetException&) {
    state_ = TDataSetState::dsBrowse;
    throw;
  }
}

void TvizNFeCustomDataSet::IncluirItem() {
  if (stateItem_ == TDataSetState::dsEdit || stateItem_ == TDataSetState::dsInsert) SalvarItem();
  try {
    for (auto* g : itemParts_) g->Append();
  } catch (const EvizDataSetException& e) {
    throw EvizNFeDataSetException(e.Message(), DiretorioLogErro);
  }
  stateItem_ = TDataSetState::dsInsert;
}

void TvizNFeCustomDataSet::SalvarItem() {
  if (dicionario_.empty())
    throw EvizNfeDataSetConfigException("Arquivo Estrutura do XML não configurado.", DiretorioLogErro);
  try {
    for (auto* g : itemParts_)
      if (g->Editing()) g->Post();
  } catch (const EvizDataSetException& e) {
    throw EvizNFeDataSetException(e.Message(), DiretorioLogErro);
  }
  stateItem_ = TDataSetState::dsBrowse;
}

void TvizNFeCustomDataSet::Salvar() {
  if (dicionario_.empty())
    throw EvizNfeDataSetConfigException("Arquivo Estrutura do XML não configurado.", DiretorioLogErro);
  // A document already saved (or cancelled) is not written into the batch a second time.
  if (state_ == TDataSetState::dsBrowse) return;
  try {
    SalvarItem();
    for (auto* g : docParts_)
      if (g->Editing()) {
        g->Post();
        g->First();
      }
    std::string xml = ConverterAuto();
    xml += InfNFeSupl();
    LoteNFe.push_back(std::move(xml));
  } catch (const EvizDataSetException& e) {
    throw EvizNFeDataSetException(e.Message(), DiretorioLogErro);
  }
  state_ = TDataSetState::dsBrowse;
}

std::string TvizNFeCustomDataSet::InfNFeSupl() {
  // The NFC-e QR code and key address follow infNFe in the document (outside the signed part).
  TXmlDataSetNFe* g = FindDataSetOrNull("ZX");
  if (!g) return {};
  if (g->Editing()) g->Post();
  if (!GroupHasData(g)) return {};
  return "<infNFeSupl>" + FieldListToXml(g, {"qrCode_ZX02", "urlChave_ZX03"}) + "</infNFeSupl>";
}

void TvizNFeCustomDataSet::Cancelar() {
  try {
    ClearDataSets();
  } catch (...) {
    state_ = stateItem_ = TDataSetState::dsBrowse;
    throw;
  }
  state_ = stateItem_ = TDataSetState::dsBrowse;
}

std::string TvizNFeCustomDataSet::Wrap(const char* aTag, const std::string& aInner) {
  if (aInner.empty()) return {};
  return WrapAlways(aTag, aInner);
}

std::string TvizNFeCustomDataSet::WrapAlways(const char* aTag, const std::string& aInner) {
  std::string r;
  r.reserve(aInner.size() + 2 * std::char_traits<char>::length(aTag) + 5);
  r += '<';
  r += aTag;
  r += '>';
  r += aInner;
  r += "</";
  r += aTag;
  r += '>';
  return r;
}

std::string TvizNFeCustomDataSet::EachGroup(const char* aGroup, const char* aTag) {
  TXmlDataSetNFe* g = G(aGroup);
  g->TagXML = aTag;
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) r += GroupToXml(g);
  return r;
}

void TvizNFeCustomDataSet::UnlistedCode(const char* aKind, const std::string& aCode, const char* aGroup) const {
  // An unknown tax code must not turn into an empty (or missing) tax group in a document.
  throw EvizNFeDataSetException::CreateFmt("%s %s não previsto para o grupo %s.", {aKind, aCode, aGroup},
                                           DiretorioLogErro);
}

std::string TvizNFeCustomDataSet::ConverterAuto() { return ComposeInfNFe(false); }

std::string TvizNFeCustomDataSet::ComposeInfNFe(bool aWithAutXML) {
  // One writer after the other: they move the groups' cursors, so the order is the element order.
  SetActiveMasterSource(true);
  std::string r = ConvPartA();
  r += ConvPartB();
  r += ConvPartC();
  r += ConvPartD();
  r += ConvPartE();
  r += ConvPartF();
  r += ConvPartG();
  if (aWithAutXML) r += ConvPartAutXML();
  r += ConvPartItens();
  r += ConvPartW();
  r += ConvPartX();
  r += ConvPartY();
  r += ConvPartYA01();
  r += ConvPartYB();
  r += ConvPartZ();
  r += ConvPartZD();
  return r + "</infNFe>";
}

std::string TvizNFeCustomDataSet::OpenInfNFe(const std::string& aIssuer, const char* aDateField, bool aWithTpEmis,
                                             int aCnfDigits) {
  TXmlDataSetNFe* a = G("A");
  TXmlDataSetNFe* b = G("B");
  std::string key;
  if (aWithTpEmis)
    key = vizNFeUtils::MontarChaveNFe(V(aDateField), V("cUF_B02"), aIssuer, V("mod_B06"), V("serie_B07"), V("nNF_B08"),
                                      V("tpEmis_B22"), V("cNF_B03"), DiretorioLogErro);
  else
    key = vizNFeUtils::MontarChaveNFeLayoutAntigo(V(aDateField), V("cUF_B02"), aIssuer, V("mod_B06"), V("serie_B07"),
                                                  V("nNF_B08"), V("cNF_B03"), DiretorioLogErro);
  if (!ChaveDoDocumento.empty() && ChaveDoDocumento != key) {
    // A document read back keeps its own key: its fields must give that key, and only a check
    // digit of its own (wrong as issued, reported by the reader) may differ.
    if (ChaveDoDocumento.compare(0, 43, key, 0, 43) != 0)
      throw EvizNFeDataSetException::CreateFmt(
          "A chave de acesso %s do documento não corresponde aos seus campos (%s).", {ChaveDoDocumento, key},
          DiretorioLogErro);
    key = ChaveDoDocumento;
  }
  a->Edit();
  a->FieldByName("Id_A03")->SetAsString("NFe" + key);
  a->Post();
  b->Edit();
  TvizNFeXMLField* cnf = b->FieldByName("cNF_B03");
  cnf->SetAsString(Czro(cnf->AsString(), aCnfDigits));
  const std::string& id = a->FieldByName("Id_A03")->AsString();
  b->FieldByName("cDV_B23")->SetAsString(id.empty() ? std::string() : id.substr(id.size() - 1));
  b->Post();
  return "<infNFe " + FieldToXml(a->FieldByName("Id_A03")) + " " + FieldToXml(a->FieldByName("versao_A02")) + ">";
}

std::string TvizNFeCustomDataSet::ConvPartA() {
  G("B")->First();
  const std::string issuer = !V("CNPJ_D02").empty() && !V("Cpf_C02a").empty() ? V("CNPJ_D02") : V("CNPJ_C02");
  return OpenInfNFe(issuer, "dEmi_B09", false, 9);
}

std::string TvizNFeCustomDataSet::ConvPartB() {
  TXmlDataSetNFe* b = G("B");
  if (b->RecordCount() == 0)
    throw EvizNFeDataSetException("Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
                                  DiretorioLogErro);
  return "<ide>" +
         FL("B", {"cUF_B02", "cNF_B03", "natOp_B04", "indPag_B05", "mod_B06", "serie_B07", "nNF_B08", "dEmi_B09",
                  "dSaiEnt_B10", "tpNF_B11", "cMunFG_B12"}) +
         ConvPartRef() +
         FL("B", {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25", "procEmi_B26", "verProc_B27"}) +
         "</ide>";
}

std::string TvizNFeCustomDataSet::ConvPartRef() {
  TXmlDataSetNFe* g = G("NREF");
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) {
    std::string e =
        !g->FieldByName("refNFe_B13")->AsString().empty()
            ? FieldNameToXml(g, "refNFe_B13")
            : Wrap("refNF", FieldListToXml(g, {"cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20"}));
    if (!e.empty()) r += WrapAlways("NFref", e);
  }
  return r;
}

std::string TvizNFeCustomDataSet::ConvPartC() {
  return ExpandTemplate(
      "<emit>@c(CNPJ_C02)@c(xNome_C03)@c(xFant_C04)<enderEmit>@c(xLgr_C06)@c(nro_C07)@c(xCpl_C08)@c(xBairro_C09)"
      "@c(cMun_C10)@c(xMun_C11)@c(UF_C12)@c(CEP_C13)@c(cPais_C14)@c(xPais_C15)@c(fone_C16)</enderEmit>@c(IE_C17)"
      "@c(IEST_C18)@c(IM_C19)@c(CNAE_C20)</emit>");
}

std::string TvizNFeCustomDataSet::ConvPartD() {
  G("D")->TagXML = "avulsa";
  return ExpandTemplate("@d(*)");
}

std::string TvizNFeCustomDataSet::ConvPartE() {
  return "<dest>" + FL("E", {"CNPJ_E02", "CPF_E03", "xNome_E04"}) + "<enderDest>" +
         FL("E", {"xLgr_E06", "nro_E07", "xCpl_E08", "xBairro_E09", "cMun_E10", "xMun_E11", "UF_E12", "CEP_E13",
                  "cPais_E14", "xPais_E15", "fone_E16"}) +
         "</enderDest>" + FL("E", {"IE_E17", "ISUF_E18"}) + "</dest>";
}

std::string TvizNFeCustomDataSet::ConvPartF() {
  G("F")->TagXML = "retirada";
  return GroupToXml(G("F"));
}

std::string TvizNFeCustomDataSet::ConvPartG() {
  G("G")->TagXML = "entrega";
  return GroupToXml(G("G"));
}

std::string TvizNFeCustomDataSet::ConvPartItens() {
  TXmlDataSetNFe* h = G("H");
  std::string r;
  for (h->First(); !h->Eof(); h->Next()) {
    r += ExpandTemplate("<det @h(nItem_H02)>");
    r += ConvPartI();
    r += "<imposto>";
    r += ConvPartN() + ConvPartO() + ConvPartP() + ConvPartQ() + ConvPartR() + ConvPartS() + ConvPartT() + ConvPartU();
    r += "</imposto>";
    r += ConvPartV();
    r += "</det>";
  }
  return r;
}

std::string TvizNFeCustomDataSet::ConvPartI() {
  return "<prod>" + GroupToXml(G("I")) + ConvPartDI() + ConvPartJ() + ConvPartMed() + ConvPartArma() + ConvPartL1() +
         "</prod>";
}

std::string TvizNFeCustomDataSet::ConvPartDI() {
  TXmlDataSetNFe* di = G("DI");
  di->TagXML.clear();
  std::string r;
  for (di->First(); !di->Eof(); di->Next()) {
    std::string e = GroupToXml(di);
    if (!e.empty()) r += WrapAlways("DI", e + ConvPartAdi());
  }
  return r;
}

std::string TvizNFeCustomDataSet::ConvPartAdi() {
  TXmlDataSetNFe* adi = G("ADI");
  adi->TagXML.clear();
  std::string r;
  for (adi->First(); !adi->Eof(); adi->Next()) r += Wrap("adi", GroupToXml(adi));
  return r;
}

std::string TvizNFeCustomDataSet::ConvPartJ() {
  G("J")->TagXML = "veicProd";
  return GroupToXml(G("J"));
}

std::string TvizNFeCustomDataSet::ConvPartMed() { return EachGroup("K", "med"); }
std::string TvizNFeCustomDataSet::ConvPartArma() { return EachGroup("L", "arma"); }

std::string TvizNFeCustomDataSet::ConvPartL1() {
  TXmlDataSetNFe* l1 = G("L1");
  std::string r = FieldListToXml(l1, {"cProdANP_L102", "CODIF_L103", "qTemp_L104"});
  r += Wrap("CIDE", FieldListToXml(l1, {"qBCProd_L106", "vAliqProd_L107", "vCIDE_L108"}));
  r += ConvPartICMSComb(l1);
  r += Wrap("ICMSInter", FieldListToXml(l1, {"vBCICMSSTDest_L115", "vICMSSTDest_L116"}));
  r += Wrap("ICMSCons", FieldListToXml(l1, {"vBCICMSSTCons_L118", "vICMSSTCons_L119", "UFcons_L120"}));
  return Wrap("comb", r);
}

std::string TvizNFeCustomDataSet::ConvPartICMSComb(TXmlDataSetNFe* aComb) {
  return Wrap("ICMS", FieldListToXml(aComb, {"vBCICMS_L110", "vICMS_L111", "vBCICMSST_L112", "vICMSST_L113"}));
}

std::string TvizNFeCustomDataSet::ConvPartL2() { return FL("L2", {"nRECOPI_L109"}); }

std::string TvizNFeCustomDataSet::ConvPartN() {
  TXmlDataSetNFe* n = G("N");
  const std::string& cst = n->FieldByName("CST_N12")->AsString();
  static const std::pair<const char*, const char*> kTags[] = {
      {"00", "ICMS00"}, {"10", "ICMS10"}, {"20", "ICMS20"}, {"30", "ICMS30"}, {"40", "ICMS40"}, {"41", "ICMS40"},
      {"50", "ICMS40"}, {"51", "ICMS51"}, {"60", "ICMS60"}, {"70", "ICMS70"}, {"90", "ICMS90"}};
  bool found = false;
  for (const auto& [code, tag] : kTags)
    if (cst == code) {
      icmsTag_ = tag;
      found = true;
    }
  if (!found) UnlistedCode("CST", cst, "ICMS");
  n->TagXML = icmsTag_;
  return WrapAlways("ICMS", GroupToXml(n));
}

std::string TvizNFeCustomDataSet::ConvPartO() {
  const std::string& cst = V("CST_O09");
  const char* head = "<IPI>@o(clEnq_O02)@o(CNPJProd_O03)@o(cSelo_O04)@o(qSelo_O05)@o(cEnq_O06)";
  for (const char* c : {"00", "49", "50", "99"})
    if (cst == c)
      return ExpandTemplate(std::string(head) +
                            "<IPITrib>@o(CST_O09)@o(vBC_O10)@o(qUnid_O11)@o(vUnid_O12)@o(pIPI_O13)@o(vIPI_O14)"
                            "</IPITrib></IPI>");
  for (const char* c : {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"})
    if (cst == c) return ExpandTemplate(std::string(head) + "<IPINT>@o(CST_O09)</IPINT></IPI>");
  if (!cst.empty()) UnlistedCode("CST", cst, "IPI");
  return {};
}

std::string TvizNFeCustomDataSet::ConvPartP() {
  G("P")->TagXML = "II";
  return GroupToXml(G("P"));
}

static const char* const kPisAliq = "<PISAliq>@q(CST_Q06)@q(VBC_Q07)@q(PPIS_Q08)@q(VPIS_Q09)</PISAliq>";
static const char* const kPisQtde = "<PISQtde>@q(CST_Q06)@q(QBCPROD_Q10)@q(VALIQPROD_Q11)@q(VPIS_Q09)</PISQtde>";
static const char* const kPisNT = "<PISNT>@q(CST_Q06)</PISNT>";
static const char* const kPisOutr =
    "<PISOutr>@q(CST_Q06)@q(VBC_Q07)@q(PPIS_Q08)@q(QBCPROD_Q10)@q(VALIQPROD_Q11)@q(VPIS_Q09)</PISOutr>";
static const char* const kCofAliq = "<COFINSAliq>@s(CST_S06)@s(VBC_S07)@s(PCOFINS_S08)@s(VCOFINS_S11)</COFINSAliq>";
static const char* const kCofQtde =
    "<COFINSQtde>@s(CST_S06)@s(QBCPROD_S09)@s(VALIQPROD_S10)@s(VCOFINS_S11)</COFINSQtde>";
static const char* const kCofNT = "<COFINSNT>@s(CST_S06)</COFINSNT>";
static const char* const kCofOutr =
    "<COFINSOutr>@s(CST_S06)@s(VBC_S07)@s(PCOFINS_S08)@s(QBCPROD_S09)@s(VALIQPROD_S10)@s(VCOFINS_S11)</COFINSOutr>";

// The member template of a PIS/COFINS code; nullptr for a code the writer does not take. With
// aOther the codes 49 .. 99 of the 33-code list take the "other" member, else only 99 does.
static const char* PisCofinsTemplate(const std::string& cst, bool aOther, bool aCofins) {
  if (cst == "01" || cst == "02") return aCofins ? kCofAliq : kPisAliq;
  if (cst == "03") return aCofins ? kCofQtde : kPisQtde;
  for (const char* c : {"04", "05", "06", "07", "08", "09"})
    if (cst == c) return aCofins ? kCofNT : kPisNT;
  if (aOther) {
    for (const char* c : {"49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63",
                          "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"})
      if (cst == c) return aCofins ? kCofOutr : kPisOutr;
  } else if (cst == "99") {
    return aCofins ? kCofOutr : kPisOutr;
  }
  return nullptr;
}

std::string TvizNFeCustomDataSet::ConvPartQ() {
  const std::string& cst = V("CST_Q06");
  const char* t = PisCofinsTemplate(cst, false, false);
  if (!t) UnlistedCode("CST", cst, "PIS");
  return WrapAlways("PIS", ExpandTemplate(t));
}

std::string TvizNFeCustomDataSet::ConvPartS() {
  const std::string& cst = V("CST_S06");
  const char* t = PisCofinsTemplate(cst, false, true);
  if (!t) UnlistedCode("CST", cst, "COFINS");
  return WrapAlways("COFINS", ExpandTemplate(t));
}

std::string TvizNFeCustomDataSet::ConvPartR() {
  G("R")->TagXML = "PISST";
  return GroupToXml(G("R"));
}

std::string TvizNFeCustomDataSet::ConvPartT() {
  G("T")->TagXML = "COFINSST";
  return GroupToXml(G("T"));
}

std::string TvizNFeCustomDataSet::ConvPartU() {
  G("U")->TagXML = "ISSQN";
  return GroupToXml(G("U"));
}

std::string TvizNFeCustomDataSet::ConvPartV() {
  G("V")->TagXML.clear();
  return GroupToXml(G("V"));
}

std::string TvizNFeCustomDataSet::ConvPartObsItem() {
  TXmlDataSetNFe* g = G("V01");
  std::string cont = FieldListToXml(g, {"xCampo_VA03"});
  std::string contT = FieldListToXml(g, {"XTexto_VA04"});
  std::string fisco = FieldListToXml(g, {"xCampo_VA06"});
  std::string fiscoT = FieldListToXml(g, {"XTexto_VA07"});
  std::string r;
  if (!cont.empty() || !contT.empty()) r += "<obsCont " + cont + ">" + contT + "</obsCont>";
  if (!fisco.empty() || !fiscoT.empty()) r += "<obsFisco " + fisco + ">" + fiscoT + "</obsFisco>";
  return Wrap("obsItem", r);
}

std::string TvizNFeCustomDataSet::ConvPartW() {
  std::string r = ExpandTemplate(
      "<total><ICMSTot>@w(vBC_W03)@w(vICMS_W04)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)"
      "@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)</ICMSTot>");
  std::string iss;
  for (const char* f : {"vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22"}) iss += FieldToXml(Campo(f));
  r += Wrap("ISSQNtot", iss);
  std::string ret;
  for (const char* f :
       {"vRetPIS_W24", "vRetCOFINS_W25", "vRetCSLL_W26", "vBCIRRF_W27", "vIRRF_W28", "vBCRetPrev_W29", "vRetPrev_W30"})
    ret += FieldToXml(Campo(f));
  r += Wrap("retTrib", ret);
  return r + "</total>";
}

std::string TvizNFeCustomDataSet::ConvPartX() { return TranspXml(false); }

std::string TvizNFeCustomDataSet::TranspXml(bool aWithVagaoBalsa) {
  std::string r = ExpandTemplate("<transp>@x(modFrete_X02)");
  r += Wrap("transporta",
            ExpandTemplate("@x(CNPJ_X04)@x(CPF_X05)@x(xNome_X06)@x(IE_X07)@x(xEnder_X08)@x(xMun_X09)@x(UF_X10)"));
  r += Wrap("retTransp",
            ExpandTemplate("@x(vServ_X12)@x(vBCRet_X13)@x(pICMSRet_X14)@x(vICMSRet_X15)@x(CFOP_X16)@x(cMunFG_X17)"));
  r += Wrap("veicTransp", ExpandTemplate("@x(placa_X19)@x(UF_X20)@x(RNTC_X21)"));
  r += EachGroup("REBOQUE", "reboque");
  if (aWithVagaoBalsa) r += ExpandTemplate("@x(vagao_X25a)@x(balsa_X25b)");
  TXmlDataSetNFe* vol = G("VOL");
  vol->TagXML.clear();
  for (vol->First(); !vol->Eof(); vol->Next()) {
    std::string v = GroupToXml(vol);
    if (!v.empty()) r += WrapAlways("vol", v + EachGroup("LACRE", "lacres"));
  }
  return r + "</transp>";
}

std::string TvizNFeCustomDataSet::ConvPartY() {
  std::string r = Wrap("fat", FL("Y", {"nFat_Y03", "vOrig_Y04", "vDesc_Y05", "vLiq_Y06"}));
  TXmlDataSetNFe* dup = G("DUP");
  for (dup->First(); !dup->Eof(); dup->Next())
    r += Wrap("dup", FieldListToXml(dup, {"nDup_Y08", "dVenc_Y09", "vDup_Y10"}));
  return Wrap("cobr", r);
}

std::string TvizNFeCustomDataSet::ConvPartZ() {
  std::string r = Wrap("infAdic", ExpandTemplate("@z(infAdFisco_Z02)@z(infCpl_Z03)") + ConvPartObsCont() +
                                      ConvPartObsFisco() + ConvPartProcRef());
  return r + ConvExporta() + ConvPartCompra();
}

static std::string ObsRecords(TvizNFeCustomDataSet& ds, TXmlDataSetNFe* g, const char* attr, const char* text,
                              const char* tag) {
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) {
    std::string a = ds.FieldNameToXml(g, attr), t = ds.FieldNameToXml(g, text);
    if (!a.empty() || !t.empty()) r += std::string("<") + tag + " " + a + ">" + t + "</" + tag + ">";
  }
  return r;
}

std::string TvizNFeCustomDataSet::ConvPartObsCont() {
  return ObsRecords(*this, G("OBSCONT"), "xCampo_Z05", "xTexto_Z06", "obsCont");
}

std::string TvizNFeCustomDataSet::ConvPartObsFisco() {
  return ObsRecords(*this, G("OBSFISCO"), "xCampo_Z08", "xTexto_Z09", "obsFisco");
}

std::string TvizNFeCustomDataSet::ConvPartProcRef() { return EachGroup("PROCREF", "procRef"); }

std::string TvizNFeCustomDataSet::ConvExporta() {
  return Wrap("exporta", ExpandTemplate("@z(UFEmbarq_ZA02)@z(xLocEmbarq_ZA03)"));
}

std::string TvizNFeCustomDataSet::ConvPartCompra() {
  return Wrap("compra", ExpandTemplate("@z(xNEmp_ZB02)@z(xPed_ZB03)@z(xCont_ZB04)"));
}

std::string TvizNFeCustomDataSet::ConvPartAutXML() {
  TXmlDataSetNFe* g = G("AUTXML");
  g->TagXML.clear();
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) r += Wrap("autXML", GroupToXml(g));
  return r;
}

std::string TvizNFeCustomDataSet::ConvPartDetExport() {
  TXmlDataSetNFe* ind = G("EXPORTIND");
  TXmlDataSetNFe* det = G("DETEXPORT");
  ind->TagXML = "exportInd";
  det->TagXML.clear();
  std::string r;
  for (det->First(); !det->Eof(); det->Next()) r += Wrap("detExport", GroupToXml(det) + GroupToXml(ind));
  return r;
}

std::string TvizNFeCustomDataSet::ConvPartM() { return FieldNameToXml(G("M"), "vTotTrib_M02"); }

std::string TvizNFeCustomDataSet::ConvPartNVE() {
  TXmlDataSetNFe* g = G("NVE");
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) r += FieldNameToXml(g, "NVE_I05a");
  return r;
}

std::string TvizNFeCustomDataSet::ConvPartCana() {
  std::string r = FL("CANA", {"safra_ZC02", "ref_ZC03"});
  TXmlDataSetNFe* fd = G("FORDIA");
  for (fd->First(); !fd->Eof(); fd->Next()) {
    std::string q = FieldNameToXml(fd, "qtde_ZC06");
    if (!q.empty()) r += "<forDia " + FieldNameToXml(fd, "dia_ZC05") + ">" + q + "</forDia>";
  }
  r += FL("CANA", {"qTotMes_ZC07", "qTotAnt_ZC08", "qTotGer_ZC09"});
  r += EachGroup("DEDUC", "deduc");
  r += FL("CANA", {"vFor_ZC13", "vTotDed_ZC14", "vLiqFor_ZC15"});
  return Wrap("cana", r);
}

}  // namespace vizNFeModel
