/*
 * Takes the typed groups of one coupon and turns them into the infNFe text that is added to
 * LoteNFCe. Incluir opens a record in the listed document groups and IncluirItem in the listed
 * item groups; Salvar posts what is open and has ConverterAuto join the ConvPart texts in element
 * order. The ConvPart methods share the groups' cursors and the TagXML left on a group, so moving
 * or tagging a group affects later reads of it. The schema package in versao_ decides which
 * groups, field names and elements are used. The lists that the verbs walk are filled by
 * LoadDataSets.
 */
#include "fiscalkit/nfce/TvizNFCeCustomDataSet.h"

#include <cstring>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"

namespace vizNFCeModel {

using namespace vizNFCe;
using namespace vizNFCeUtils;

// An empty content gives an empty text, not an empty element; the writers count on this to leave
// out optional groups, nested ones included. The reserve is exact: the five extra characters are
// the two brackets of the opening tag and the three of the closing one, so tag vol with content x
// needs 1 + 2 * 3 + 5 = 12.
std::string Envolver(const char* aTag, const std::string& aInner) {
  if (aInner.empty()) return {};
  std::string r;
  r.reserve(aInner.size() + 2 * std::strlen(aTag) + 5);
  r.append("<").append(aTag).append(">").append(aInner).append("</").append(aTag).append(">");
  return r;
}

TvizNFCeCustomDataSet::TvizNFCeCustomDataSet(TVersaoEsquema aVersao) : versao_(aVersao) {
  SetActiveMasterSource(true);
}

TvizNFCeCustomDataSet::~TvizNFCeCustomDataSet() = default;

// ---------------------------------------------------------------------------------------------
// Groups and lists

void TvizNFCeCustomDataSet::LoadDataSets() {
  // The lists and the letter table hold plain pointers to groups, so they are emptied before the
  // base class loads and looked up again only afterwards. If that load throws, no pointer from an
  // earlier load is left in them.
  partsNFCe_.clear();
  partsNFCeItem_.clear();
  for (auto*& g : letras_) g = nullptr;
  icmsUFDest_ = nullptr;
  TvizXMLDataSetNFCe::LoadDataSets();
  MapeaDataSetsParaPropriedades();
  AddDataSetsListaNFE();
  AddDataSetsListaItemNFCe();
}

void TvizNFCeCustomDataSet::MapeaDataSetsParaPropriedades() {
  // The table is indexed by distance from A, so group C sits at position 2 and group Z at position
  // 25.
  for (char c = 'A'; c <= 'Z'; ++c) letras_[c - 'A'] = FindDataSet(std::string(1, c));
  // Before pl_008h the pointer keeps the null that LoadDataSets gave it; ConverterAuto's item loop
  // asks for this group under the same package test.
  if (Desde(pl_008h)) icmsUFDest_ = FindDataSet("ICMSUFDEST");
}

// The groups that Incluir appends to and Salvar posts, in this order. NREF, DUP, OBSFISCO, CANA,
// FORDIA and DEDUC are read by the writer but are not listed, so these two verbs neither open nor
// post a record in them.
void TvizNFCeCustomDataSet::AddDataSetsListaNFE() {
  std::vector<const char*> nomes = {"A", "B", "C",   "D",       "E",   "F",    "G",       "X",      "W",
                                    "Y", "Z", "REBOQUE", "VOL", "LACRE", "PROCREF", "OBSCONT", "MANAGER"};
  // YA enters either here or in the pl_009 tail below, so it is listed once in each package.
  // Listed twice, it would get two records from one Incluir.
  if (!Desde(pl_009)) nomes.push_back("YA");
  if (Desde(pl_008a)) nomes.push_back("AUTXML");
  if (Desde(pl_008g)) nomes.push_back("ZX");
  // From pl_009 the payment detail follows its group (change) and the intermediary and technical
  // responsible groups close the list.
  if (Desde(pl_009)) nomes.insert(nomes.end(), {"YA01", "YA", "YB", "ZD"});
  for (const char* n : nomes) partsNFCe_.push_back(FindDataSet(n));
}

// The item counterpart of AddDataSetsListaNFE: IncluirItem appends to these groups and SalvarItem
// posts them. A group that exists only from some package on is looked up only from there, with the
// same limits the writer uses, such as pl_009 for I80 and pl_009k for LA18.
void TvizNFCeCustomDataSet::AddDataSetsListaItemNFCe() {
  std::vector<const char*> nomes = {"H", "I", "J", "K", "L", "M", "N", "O", "P",
                                    "Q", "R", "S", "T", "U", "V", "DI", "ADI"};
  if (Desde(pl_008a)) nomes.insert(nomes.end(), {"DETEXPORT", "EXPORTIND"});
  nomes.push_back("L1");
  if (Desde(pl_008h)) nomes.push_back("ICMSUFDEST");
  if (Desde(pl_009)) nomes.push_back("I80");
  if (Desde(pl_009k)) nomes.push_back("LA18");
  if (Desde(pl_009m)) nomes.push_back("I05G");
  for (const char* n : nomes) partsNFCeItem_.push_back(FindDataSet(n));
}

// ---------------------------------------------------------------------------------------------
// Verbs

void TvizNFCeCustomDataSet::VerificarDicionario() const {
  // The verbs that add or save call this before they change any group or state, so a missing
  // dictionary leaves the coupon as it was. In Salvar the call stands outside the try, so this
  // error is raised to the caller and is not turned into a failure told by the state.
  if (XMLDicionario().empty())
    throw EvizNFCeDataSetConfigException("Arquivo Estrutura do XML não configurado.", DiretorioLogErro);
}

// Whatever the groups held is cleared first, so a coupon that is still open is dropped here
// without a warning; the TLote class of the converter refuses that case itself.
void TvizNFCeCustomDataSet::Incluir() {
  VerificarDicionario();
  falhaAoSalvar_.clear();
  try {
    LimparDataSets();
    state_ = TDataSetState::dsInsert;
    // The item state is reset too, or an item left open in the previous coupon would make the
    // first IncluirItem of this one raise.
    stateItem_ = TDataSetState::dsBrowse;
    for (auto* g : partsNFCe_) g->Append();
  } catch (...) {
    // A failure halfway through the appends must not look like an open coupon, so the state goes
    // back to browse before the error goes on to the caller.
    state_ = TDataSetState::dsBrowse;
    throw;
  }
}

// One item at a time: a second call without SalvarItem in between is refused, since it would
// append over an item still being typed. The state changes only after the last append, so an error
// in one of them does not mark the item as open.
void TvizNFCeCustomDataSet::IncluirItem() {
  if (stateItem_ == TDataSetState::dsEdit || stateItem_ == TDataSetState::dsInsert)
    throw EvizNFCeDataSetsException("Item não salvo", DiretorioLogErro);
  VerificarDicionario();
  for (auto* g : partsNFCeItem_) g->Append();
  stateItem_ = TDataSetState::dsInsert;
}

void TvizNFCeCustomDataSet::SalvarItem() {
  VerificarDicionario();
  // Only groups still in edit are posted, which makes the call harmless when no item is open.
  // Salvar relies on that and calls it each time, so the last item of a coupon need not be saved
  // by hand.
  for (auto* g : partsNFCeItem_)
    if (g->Editing()) g->Post();
  stateItem_ = TDataSetState::dsBrowse;
}

// Success is told by state_ going to browse. On a data error state_ is left as it was and
// falhaAoSalvar_ gets the message; any other error is raised. Both failure paths reopen the
// document groups, but not the item groups, so once SalvarItem has run the item state stays at
// browse and a new IncluirItem is accepted.
void TvizNFCeCustomDataSet::Salvar() {
  VerificarDicionario();
  falhaAoSalvar_.clear();
  // The document stays open with what was typed: the groups already posted take edits again.
  const auto reabrir = [this] {
    // A group without records has nothing to edit, and one already in edit is left alone, so this
    // works at whatever point of the posting loop the save failed.
    for (auto* g : partsNFCe_)
      if (!g->Editing() && g->RecordCount() > 0) g->Edit();
  };
  try {
    SalvarItem();
    for (auto* g : partsNFCe_)
      if (g->Editing()) {
        // Posting ends the edit, and First puts the group back on its first record, because many
        // writers read the current record without moving the cursor themselves.
        g->Post();
        g->First();
      }
    // The text is built in full before it touches the lot. If any part raises, LoteNFCe has gained
    // nothing and the same coupon can be corrected and saved again without a duplicate.
    std::string xml = ConverterAuto();
    LoteNFCe.push_back(std::move(xml));
    state_ = TDataSetState::dsBrowse;
  } catch (const EvizNFCeDataSetsException& e) {
    // Told by the state (and FalhaAoSalvar), not raised: the caller reads State after the save.
    reabrir();
    falhaAoSalvar_ = e.Message();
  } catch (...) {
    reabrir();
    throw;
  }
}

// Drops the open coupon with its items and sets both states to browse, so neither a document nor
// an item counts as open. The message of an earlier failed save is cleared as well.
void TvizNFCeCustomDataSet::Cancelar() {
  falhaAoSalvar_.clear();
  LimparDataSets();
  state_ = TDataSetState::dsBrowse;
  stateItem_ = TDataSetState::dsBrowse;
}

// ---------------------------------------------------------------------------------------------
// Writer helpers

std::string TvizNFCeCustomDataSet::Campos(TXmlDataSetNFCe* aGroup, const TCampoPacote* aFirst,
                                          const TCampoPacote* aLast) const {
  // The form for callers that need the text on its own, mostly to hand it to Envolver, which must
  // see whether it is empty. CamposEm appends straight to a buffer already being built and spares
  // the extra copy.
  std::string r;
  CamposEm(r, aGroup, aFirst, aLast);
  return r;
}

// Writes the fields in the order of the list, which is therefore the order of the elements. Both
// ends of a field's package range count: indPag_B05 with pl_006n to pl_008i1 is still written in
// pl_008i1 and no longer in pl_009. This depends on TVersaoEsquema being declared from oldest to
// newest. A name the group does not have is skipped without an error, so a misspelled one just
// vanishes from the XML.
void TvizNFCeCustomDataSet::CamposEm(std::string& aOut, TXmlDataSetNFCe* aGroup, const TCampoPacote* aFirst,
                                     const TCampoPacote* aLast) const {
  // The group's current record is read once for the whole list.
  const TXmlDataSetNFCe::Record row = aGroup->Current();
  for (const TCampoPacote* c = aFirst; c != aLast; ++c)
    if (versao_ >= c->From && versao_ <= c->Ate)
      if (const TvizNFCeXMLField* f = aGroup->FindFieldAt(c->Nome)) AcrescentarCampo(aOut, f, row);
}

// The strict counterpart of the lookup in CamposEm: a missing field raises. ConvPartA uses it for
// the key, the code and the check digit, which it has to store and cannot leave out.
TvizNFCeXMLField* TvizNFCeCustomDataSet::CampoDoGrupo(TXmlDataSetNFCe* aGroup, const char* aNome) const {
  if (TvizNFCeXMLField* f = aGroup->FindFieldAt(aNome)) return f;
  throw EvizDataSetFieldNotFoundException::CreateFmt("Campo %s não encontrado", {aNome}, DiretorioLogErro);
}

// The tag travels to DataSetToXml through the group's TagXML and stays there after the call. A
// method that wraps the records of a group itself must clear TagXML first, as ConvPartDI does.
// Only the current record is written.
std::string TvizNFCeCustomDataSet::GrupoXml(const char* aGroup, const char* aTag) {
  TXmlDataSetNFCe* g = GroupAt(aGroup);
  g->TagXML = aTag;
  return DataSetToXml(g);
}

// Walks the group from the first record and leaves the cursor at the end, so a later reader of the
// same group has to call First again.
std::string TvizNFCeCustomDataSet::CadaRegistro(const char* aGroup, const char* aTag) {
  TXmlDataSetNFCe* g = GroupAt(aGroup);
  g->TagXML = aTag;
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) r += DataSetToXml(g);
  return r;
}

// Unlike CadaRegistro, the element is wrapped here and TagXML is neither read nor set by this
// method; the given list, not the dictionary, fixes the fields and their order. A record with none
// of the fields filled adds no element.
std::string TvizNFCeCustomDataSet::CadaRegistroCampos(const char* aGroup, const char* aTag,
                                                      std::initializer_list<TCampoPacote> aCampos) {
  TXmlDataSetNFCe* g = GroupAt(aGroup);
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) r += Envolver(aTag, Campos(g, aCampos));
  return r;
}

// There is no package range here, so the caller must check the package before asking for names
// that only newer ones have; ConvPartR and ConvPartT do so with pl_009g. Each value comes from the
// current record of the field's own group.
std::string TvizNFCeCustomDataSet::CamposPorNome(std::initializer_list<const char*> aNomes) const {
  std::string r;
  for (const char* n : aNomes) {
    const TvizNFCeXMLField* f = CampoAt(n);
    AcrescentarCampo(r, f, f->DataSet()->Current());
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// The document

std::string TvizNFCeCustomDataSet::ConverterAuto() {
  SetActiveMasterSource(true);
  // ConvPartA runs first: it stores the key, the padded cNF and cDV that ide writes. The text is
  // built in one buffer with room for a coupon of a few dozen items.
  std::string r;
  r.reserve(32 * 1024);
  r += ConvPartA();
  r += ConvPartB();
  r += ConvPartC();
  r += ConvPartD();
  r += ConvPartE();
  r += ConvPartF();
  r += ConvPartG();
  if (Desde(pl_008a)) r += ConvPartAutXML();
  r += ConvPartItens();
  r += ConvPartW();
  r += ConvPartX();
  r += ConvPartY();
  // The payments take one of three paths, so they are written once. From pl_009 a single pag holds
  // the detPag elements and the change; from pl_008g up to there ConvPartYA writes one pag per
  // record; in older packages ConvPartY has already written them through ConvPartPag.
  if (Desde(pl_009)) {
    r += ConvPartYA01();
    r += ConvPartYB();
  } else if (Desde(pl_008g)) {
    r += ConvPartYA();
  }
  r += ConvPartZ();
  if (Desde(pl_009)) r += ConvPartZD();
  // Closes the tag that ConvPartA left open. The supplement that follows is a sibling of infNFe,
  // not a part of it, so it must stay after this line.
  r += "</infNFe>";
  if (Desde(pl_008g)) r += ConvPartZX();
  return r;
}

// Besides opening infNFe, this changes the document: it stores the access key in A, and the padded
// code and check digit in B. Without records in B it raises through GrupoIdentificacao before
// anything is stored.
std::string TvizNFCeCustomDataSet::ConvPartA() {
  TXmlDataSetNFCe* a = GroupAt("A");
  TXmlDataSetNFCe* b = GrupoIdentificacao();
  b->First();
  // Salvar has already posted the groups, so A, and B further down, must be put in edit again
  // before a field is set, and posted before the text is read.
  if (!a->Editing()) a->Edit();
  std::string emitente = Campo("CNPJ_C02")->AsString();
  // The issuer is the CNPJ or, when that is blank, the CPF. The key has room for 14 digits, so an
  // 11-digit CPF gets three zeros in front: 12345678901 becomes 00012345678901.
  if (emitente.empty()) emitente = Campo("CPF_C02a")->AsString();
  if (emitente.size() == 11) emitente = "000" + emitente;
  const std::string chave =
      MontarChaveNFe(Campo("dhEmi_B09")->AsString(), Campo("cUF_B02")->AsString(), emitente,
                     Campo("mod_B06")->AsString(), Campo("serie_B07")->AsString(), Campo("nNF_B08")->AsString(),
                     Campo("tpEmis_B22")->AsString(), Campo("cNF_B03")->AsString(), DiretorioLogErro);
  CampoDoGrupo(a, "Id_A03")->SetAsString("NFe" + chave);
  a->Post();
  if (!b->Editing()) b->Edit();
  TvizNFCeXMLField* cnf = CampoDoGrupo(b, "cNF_B03");
  std::string codigo = cnf->AsString();
  // The code is brought to eight digits with zeros on the left, so 1234 becomes 00001234; a longer
  // one is left as typed. The length test must come first, since 8 minus a larger unsigned size
  // would wrap to a huge count.
  if (codigo.size() < 8) codigo.insert(0, 8 - codigo.size(), '0');
  cnf->SetAsString(codigo);
  // The key has 44 digits and the last one, at index 43, is its check digit. Taking it from the
  // key keeps cDV equal to the digit inside Id.
  CampoDoGrupo(b, "cDV_B23")->SetAsString(chave.substr(43, 1));
  b->Post();
  return "<infNFe " + CampoToXml(a, "Id_A03") + " " + CampoToXml(a, "versao_A02") + ">";
}

// Shared by ConvPartA and ConvPartB. The exception is of the type Salvar catches, so a coupon
// without identification ends as a failed save with this message, not as an error raised to the
// caller.
TXmlDataSetNFCe* TvizNFCeCustomDataSet::GrupoIdentificacao() const {
  TXmlDataSetNFCe* b = GroupAt("B");
  if (b->RecordCount() == 0)
    throw EvizNFCeDataSetsException("Parte B - Identificação da Nota Fiscal eletrônica não foi preenchida.",
                                    DiretorioLogErro);
  return b;
}

// The fields are split over two calls around the jump from B12 to B21, and the references close
// ide. indPag stops at pl_008i1 here because from pl_009 it belongs to each payment, where
// ConvPartYA writes it as indPag_YA01b.
std::string TvizNFCeCustomDataSet::ConvPartB() {
  TXmlDataSetNFCe* b = GrupoIdentificacao();
  std::string r = "<ide>";
  CamposEm(r, b, {{"cUF_B02"}, {"cNF_B03"}, {"natOp_B04"}, {"indPag_B05", pl_006n, pl_008i1}, {"mod_B06"},
                  {"serie_B07"}, {"nNF_B08"}, {"dhEmi_B09"}, {"dhSaiEnt_B10", pl_009}, {"tpNF_B11"},
                  {"idDest_B11a"}, {"cMunFG_B12"}});
  CamposEm(r, b, {{"tpImp_B21"}, {"tpEmis_B22"}, {"cDV_B23"}, {"tpAmb_B24"}, {"finNFe_B25"}, {"indFinal_B25a"},
                  {"indPres_B25b"}, {"indIntermed_B25c", pl_009}, {"procEmi_B26"}, {"verProc_B27"},
                  {"dhCont_B28"}, {"xJust_B29"}});
  r += ConvPartRef();
  r += "</ide>";
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartRef() {
  // The identifiers moved from the B13..B20m series to BA02..BA23 with pl_008a.
  const bool ba = Desde(pl_008a);
  TXmlDataSetNFCe* n = GroupAt("NREF");
  std::string r;
  // Each record gives at most one NFref, holding the first kind found in the order refNFe, refNF,
  // refNFP, refCTe, refECF. A record with both a refCTe and refECF fields is written with the
  // refCTe alone, and a blank record adds nothing.
  for (n->First(); !n->Eof(); n->Next()) {
    std::string ref;
    if (!Seletor(n, ba ? "refNFe_BA02" : "refNFe_B13").empty())
      ref = CampoToXml(n, ba ? "refNFe_BA02" : "refNFe_B13");
    if (ref.empty())
      ref = Envolver("refNF", ba ? CamposToXml(n, {"cUF_BA04", "AAMM_BA05", "CNPJ_BA06", "mod_BA07", "serie_BA08",
                                                   "nNF_BA09"})
                                 : CamposToXml(n, {"cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19",
                                                   "nNF_B20"}));
    if (ref.empty())
      ref = Envolver("refNFP", ba ? CamposToXml(n, {"cUF_BA11", "AAMM_BA12", "CNPJ_BA13", "CPF_BA14", "IE_BA15",
                                                    "mod_BA16", "serie_BA17", "nNF_BA18"})
                                  : CamposToXml(n, {"cUF_B20b", "AAMM_B20c", "CNPJ_B20d", "CPF_B20e", "IE_B20f",
                                                    "mod_B20g", "serie_B20h", "nNF_B20ha"}));
    if (ref.empty()) ref = CampoToXml(n, ba ? "refCTe_BA19" : "refCTe_B20i");
    if (ref.empty())
      ref = Envolver("refECF", ba ? CamposToXml(n, {"mod_BA21", "nECF_BA22", "nCOO_BA23"})
                                  : CamposToXml(n, {"mod_B20k", "nECF_B20l", "nCOO_B20m"}));
    r += Envolver("NFref", ref);
  }
  return r;
}

// The address sits between the trade name and the registrations, hence the separate field lists.
// emit and enderEmit are written as plain text, not through Envolver, so they appear even when
// none of their fields is filled.
std::string TvizNFCeCustomDataSet::ConvPartC() {
  TXmlDataSetNFCe* c = GroupAt("C");
  return "<emit>" + CamposToXml(c, {"CNPJ_C02", "CPF_C02a", "xNome_C03", "xFant_C04"}) + "<enderEmit>" +
         CamposToXml(c, {"xLgr_C06", "nro_C07", "xCpl_C08", "xBairro_C09", "cMun_C10", "xMun_C11", "UF_C12",
                         "CEP_C13", "cPais_C14", "xPais_C15", "fone_C16"}) +
         "</enderEmit>" + CamposToXml(c, {"IE_C17", "IEST_C18", "IM_C19", "CNAE_C20", "CRT_C21"}) + "</emit>";
}

std::string TvizNFCeCustomDataSet::ConvPartD() { return GrupoXml("D", "avulsa"); }

std::string TvizNFCeCustomDataSet::ConvPartE() {
  TXmlDataSetNFCe* e = GroupAt("E");
  // The name is part of this test, so a consumer known only by name still gets a dest, while an
  // address or an e-mail alone does not.
  const std::string id = CamposToXml(e, {"CNPJ_E02", "CPF_E03", "idEstrangeiro_E03a", "xNome_E04"});
  // A consumer not identified has no dest, whatever else was typed.
  if (id.empty()) return {};
  const std::string ender = CamposToXml(e, {"xLgr_E06", "nro_E07", "xCpl_E08", "xBairro_E09", "cMun_E10", "xMun_E11",
                                            "UF_E12", "CEP_E13", "cPais_E14", "xPais_E15", "fone_E16"});
  const std::string resto = Campos(e, {{"indIEDest_E16a", pl_008a}, {"IE_E17"}, {"ISUF_E18"}, {"IM_E18a", pl_008a},
                                       {"email_E19"}});
  return "<dest>" + id + Envolver("enderDest", ender) + resto + "</dest>";
}

std::string TvizNFCeCustomDataSet::ConvPartF() { return GrupoXml("F", "retirada"); }

std::string TvizNFCeCustomDataSet::ConvPartG() { return GrupoXml("G", "entrega"); }

std::string TvizNFCeCustomDataSet::ConvPartAutXML() { return CadaRegistroCampos("AUTXML", "autXML", {{"CNPJ_GA02"}, {"CPF_GA03"}}); }

// ---------------------------------------------------------------------------------------------
// Items

std::string TvizNFCeCustomDataSet::ConvPartItens() {
  TXmlDataSetNFCe* h = GroupAt("H");
  std::string r;
  r.reserve(24 * 1024);
  // Only H is moved here. The part writers read I, N, O and the other item groups where they
  // stand, or walk them from their first record, so they depend on those groups following the
  // current record of H. That link is the master source ConverterAuto switches on.
  for (h->First(); !h->Eof(); h->Next()) {
    r += ExpandirModelo("<det @h(nItem_H02)>");
    r += ConvPartI();
    r += "<imposto>";
    if (Desde(pl_007a)) r += ConvPartM();
    r += ConvPartN();
    r += ConvPartO();
    r += ConvPartP();
    r += ConvPartU();
    r += ConvPartQ();
    r += ConvPartR();
    r += ConvPartS();
    r += ConvPartT();
    if (Desde(pl_008h)) r += ConvPartICMSUFDest();
    r += "</imposto>";
    r += ConvPartV();
    r += "</det>";
  }
  return r;
}

// prod is built in slices because nested groups stand between its plain fields: the presumed
// credits after cBenef, DI and detExport after indTot, the batches after nFCI. The order of the
// calls is the order of the elements and must be kept.
std::string TvizNFCeCustomDataSet::ConvPartI() {
  TXmlDataSetNFCe* i = GroupAt("I");
  std::string r = "<prod>";
  CamposEm(r, i, {{"cProd_I02"}, {"cEAN_I03"}, {"cBarra_I03a", pl_009g}, {"xProd_I04"}, {"NCM_I05"},
                  {"CEST_I05c", pl_008h}, {"indEscala_I05d", pl_009}, {"CNPJFab_I05e", pl_009},
                  {"cBenef_I05f", pl_009}});
  if (Desde(pl_009m)) r += ConvPartI05G();
  CamposEm(r, i, {{"EXTIPI_I06"}, {"CFOP_I08"}, {"uCom_I09"}, {"qCom_I10"}, {"vUnCom_I10a"}, {"vProd_I11"},
                  {"cEANTrib_I12"}, {"cBarraTrib_I12a", pl_009g}, {"uTrib_I13"}, {"qTrib_I14"}, {"vUnTrib_I14a"},
                  {"vFrete_I15"}, {"vSeg_I16"}, {"vDesc_I17"}, {"vOutro_I17a"}, {"indTot_I17b"}});
  r += ConvPartDI();
  if (Desde(pl_008a)) r += ConvPartDetExport();
  // xPed and nItemPed appear twice under different identifiers. The ranges do not overlap, I30 and
  // I31 up to pl_008i1 and I60 and I61 from pl_009, so a package writes one pair only.
  CamposEm(r, i, {{"xPed_I30", pl_006n, pl_008i1}, {"nItemPed_I31", pl_006n, pl_008i1}, {"xPed_I60", pl_009},
                  {"nItemPed_I61", pl_009}, {"nFCI_I70", pl_008a}});
  if (Desde(pl_009)) r += ConvPartI80();
  r += ConvPartJ();
  // From pl_009 one med is written from the current record with a fixed field list; before that
  // each record of K gives a med of its own.
  r += Desde(pl_009) ? ConvPartK() : ConvPartMed();
  r += ConvPartL();
  r += ConvPartL1();
  r += "</prod>";
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartDI() {
  TXmlDataSetNFCe* di = GroupAt("DI");
  TXmlDataSetNFCe* adi = GroupAt("ADI");
  // The tags are cleared so that DataSetToXml answers the fields without a wrapper from an earlier
  // call; the wrapping waits until the adi elements are inside.
  di->TagXML.clear();
  adi->TagXML.clear();
  std::string r;
  for (di->First(); !di->Eof(); di->Next()) {
    std::string d = DataSetToXml(di);
    // A declaration with no field filled is skipped before its additions are looked at, so adi
    // records under it are not written either.
    if (d.empty()) continue;
    for (adi->First(); !adi->Eof(); adi->Next()) d += Envolver("adi", DataSetToXml(adi));
    r += Envolver("DI", d);
  }
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartDetExport() {
  TXmlDataSetNFCe* g = GroupAt("DETEXPORT");
  g->TagXML.clear();
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) {
    const std::string d = DataSetToXml(g);
    // The exportInd elements go inside the detExport of the current record, so EXPORTIND is walked
    // again for each one. They do not open a detExport by themselves: a record with its own fields
    // blank is left out together with them.
    if (!d.empty()) r += Envolver("detExport", d + ConvPartExportInd());
  }
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartExportInd() {
  TXmlDataSetNFCe* g = GroupAt("EXPORTIND");
  g->TagXML.clear();
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) r += Envolver("exportInd", DataSetToXml(g));
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartJ() { return GrupoXml("J", "veicProd"); }

std::string TvizNFCeCustomDataSet::ConvPartMed() { return CadaRegistro("K", "med"); }

std::string TvizNFCeCustomDataSet::ConvPartK() {
  return Envolver("med", Campos("K", {{"cProdANVISA_K01a"}, {"xMotivoIsencao_K01b"}, {"vPMC_K06"}}));
}

std::string TvizNFCeCustomDataSet::ConvPartL() { return CadaRegistro("L", "arma"); }

std::string TvizNFCeCustomDataSet::ConvPartL1() {
  TXmlDataSetNFCe* l1 = GroupAt("L1");
  std::string r;
  // Before pl_008a the fuel fields carry the L102 to L120 identifiers and the group ends after
  // CIDE, so that case is finished here. The rest of the method uses the LA series.
  if (!Desde(pl_008a)) {
    r = CamposToXml(l1, {"cProdANP_L102", "CODIF_L103", "qTemp_L104", "UFCons_L120"});
    r += Envolver("CIDE", CamposToXml(l1, {"qBCProd_L106", "vAliqProd_L107", "vCIDE_L108"}));
    return Envolver("comb", r);
  }
  // What comes between the product code and CODIF depends on the package: pMixGN up to pl_008i1,
  // then the description and the gas percentages from pl_009.
  r = Campos(l1, {{"cProdANP_LA02"}, {"pMixGN_LA03", pl_008a, pl_008i1}, {"descANP_LA03", pl_009},
                  {"pGLP_LA03a", pl_009}, {"pGNn_LA03b", pl_009}, {"pGNi_LA03c", pl_009}, {"vPart_LA03d", pl_009},
                  {"CODIF_LA04"}, {"qTemp_LA05"}, {"UFCons_LA06"}});
  r += Envolver("CIDE", CamposToXml(l1, {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"}));
  if (Desde(pl_008g))
    r += Envolver("encerrante",
                  CamposToXml(l1, {"nBico_LA12", "nBomba_LA13", "nTanque_LA14", "vEncIni_LA15", "vEncFin_LA16"}));
  if (Desde(pl_009k)) {
    CamposEm(r, l1, {{"pBio_LA17"}});
    r += ConvPartLA18();
  }
  // An item with no fuel data leaves the text empty, CIDE, encerrante and origComb included, and
  // so gets no comb.
  return Envolver("comb", r);
}

std::string TvizNFCeCustomDataSet::ConvPartICMSComb(TXmlDataSetNFCe* aComb) {
  return Envolver("ICMSComb", CamposToXml(aComb, {"vBCICMS_L110", "vICMS_L111", "vBCICMSST_L112", "vICMSST_L113"}));
}

std::string TvizNFCeCustomDataSet::ConvPartLA18() {
  return CadaRegistroCampos("LA18", "origComb", {{"indImport_LA19"}, {"cUFOrig_LA20"}, {"pOrig_LA21"}});
}

std::string TvizNFCeCustomDataSet::ConvPartI80() {
  return CadaRegistroCampos("I80", "rastro",
                            {{"nLote_I81"}, {"qLote_I82"}, {"dFab_I83"}, {"dVal_I84"}, {"cAgreg_I85"}});
}

std::string TvizNFCeCustomDataSet::ConvPartI05G() {
  static constexpr std::initializer_list<TCampoPacote> kCred = {
      {"cCredPresumido_I05h"}, {"pCredPresumido_I05i"}, {"vCredPresumido_I05j"}};
  // pl_009m writes the presumed credits straight inside prod; pl_009n wraps each in gCred.
  if (Desde(pl_009n)) return CadaRegistroCampos("I05G", "gCred", kCred);
  TXmlDataSetNFCe* g = GroupAt("I05G");
  std::string r;
  for (g->First(); !g->Eof(); g->Next()) CamposEm(r, g, kCred);
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartM() { return Campos("M", {{"vTotTrib_M02"}}); }

std::string TvizNFCeCustomDataSet::ConvPartICMSUFDest() {
  return Envolver("ICMSUFDest", Campos("ICMSUFDEST", {{"vBCUFDest_NA03"}, {"vBCFCPUFDest_NA04", pl_009},
                                                      {"pFCPUFDest_NA05"}, {"pICMSUFDest_NA07"}, {"pICMSInter_NA09"},
                                                      {"pICMSInterPart_NA11"}, {"vFCPUFDest_NA13"},
                                                      {"vICMSUFDest_NA15"}, {"vICMSUFRemet_NA17"}}));
}

// The CST alone decides the form of IPI. With 50 the amounts go into IPITrib; with 53 only the CST
// is written, in IPINT, even if amounts were typed. A blank or unlisted CST gives no IPI at all.
// In IPITrib the rate O13 comes before the quantity O11, so the list must not be sorted by
// identifier.
std::string TvizNFCeCustomDataSet::ConvPartO() {
  TXmlDataSetNFCe* o = GroupAt("O");
  const std::string& cst = Seletor(o, "CST_O09");
  const std::string cab = CamposToXml(o, {"clEnq_O02", "CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06"});
  for (const char* c : {"00", "49", "50", "99"})
    if (cst == c)
      return "<IPI>" + cab + "<IPITrib>" +
             CamposToXml(o, {"CST_O09", "vBC_O10", "pIPI_O13", "qUnid_O11", "vUnid_O12", "vIPI_O14"}) +
             "</IPITrib></IPI>";
  for (const char* c : {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"})
    if (cst == c) return "<IPI>" + cab + "<IPINT>" + CampoToXml(o, "CST_O09") + "</IPINT></IPI>";
  return {};
}

std::string TvizNFCeCustomDataSet::ConvPartP() { return GrupoXml("P", "II"); }

std::string TvizNFCeCustomDataSet::ConvPartU() { return GrupoXml("U", "ISSQN"); }

std::string TvizNFCeCustomDataSet::ConvPartV() { return GrupoXml("V", ""); }

namespace {
// The PIS/COFINS member of a CST: 0 none, 1 Aliq, 2 Qtde, 3 NT, 4 Outr.
int MembroPisCofins(const std::string& aCst) {
  // The comparison is on the whole text, so 1 is not taken for 01. It ends in 0, as a blank CST
  // does, and the item then gets no PIS or COFINS group.
  static const char* const kAliq[] = {"01", "02"};
  static const char* const kNT[] = {"04", "05", "06", "07", "08", "09"};
  static const char* const kOutr[] = {"49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62",
                                      "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75",
                                      "98", "99"};
  for (const char* c : kAliq)
    if (aCst == c) return 1;
  if (aCst == "03") return 2;
  for (const char* c : kNT)
    if (aCst == c) return 3;
  for (const char* c : kOutr)
    if (aCst == c) return 4;
  return 0;
}
}  // namespace

// The number from MembroPisCofins is an index into this table, so the models must stay in the
// order none, Aliq, Qtde, NT, Outr. CST 01 gives 1 and PISAliq; CST 07 gives 3 and PISNT, which
// holds the CST alone.
std::string TvizNFCeCustomDataSet::ConvPartQ() {
  static const char* const kModelos[] = {
      "", "<PISAliq>@q(CST_Q06)@q(VBC_Q07)@q(PPIS_Q08)@q(VPIS_Q09)</PISAliq>",
      "<PISQtde>@q(CST_Q06)@q(QBCPROD_Q10)@q(VALIQPROD_Q11)@q(VPIS_Q09)</PISQtde>", "<PISNT>@q(CST_Q06)</PISNT>",
      "<PISOutr>@q(CST_Q06)@q(VBC_Q07)@q(PPIS_Q08)@q(QBCPROD_Q10)@q(VALIQPROD_Q11)@q(VPIS_Q09)</PISOutr>"};
  const int m = MembroPisCofins(Seletor(GroupAt("Q"), "CST_Q06"));
  return m == 0 ? std::string() : Envolver("PIS", ExpandirModelo(kModelos[m]));
}

// Mirrors ConvPartQ for COFINS and shares its CST table, so a CST moved to another member there
// changes both taxes.
std::string TvizNFCeCustomDataSet::ConvPartS() {
  static const char* const kModelos[] = {
      "", "<COFINSAliq>@s(CST_S06)@s(VBC_S07)@s(PCOFINS_S08)@s(VCOFINS_S11)</COFINSAliq>",
      "<COFINSQtde>@s(CST_S06)@s(QBCPROD_S09)@s(VALIQPROD_S10)@s(VCOFINS_S11)</COFINSQtde>",
      "<COFINSNT>@s(CST_S06)</COFINSNT>",
      "<COFINSOutr>@s(CST_S06)@s(VBC_S07)@s(PCOFINS_S08)@s(QBCPROD_S09)@s(VALIQPROD_S10)@s(VCOFINS_S11)</COFINSOutr>"};
  const int m = MembroPisCofins(Seletor(GroupAt("S"), "CST_S06"));
  return m == 0 ? std::string() : Envolver("COFINS", ExpandirModelo(kModelos[m]));
}

std::string TvizNFCeCustomDataSet::ConvPartR() {
  // Older packages write the group as a whole through DataSetToXml. From pl_009g the fields are
  // named one by one, with indSomaPISST last; ConvPartT does the same for COFINSST.
  if (!Desde(pl_009g)) return GrupoXml("R", "PISST");
  return Envolver("PISST", CamposPorNome({"vBC_R02", "pPIS_R03", "qBCProd_R04", "vAliqProd_R05", "vPIS_R06",
                                          "indSomaPISST_R07"}));
}

std::string TvizNFCeCustomDataSet::ConvPartT() {
  if (!Desde(pl_009g)) return GrupoXml("T", "COFINSST");
  return Envolver("COFINSST", CamposPorNome({"vBC_T02", "pCOFINS_T03", "qBCProd_T04", "vAliqProd_T05", "vCOFINS_T06",
                                             "indSomaCOFINSST_T07"}));
}

// ---------------------------------------------------------------------------------------------
// ICMS: one member per CST (or CSOSN of the simplified regime); the fields of each member with the
// first package that writes them (and the last one, where a later schema dropped a field).

namespace {

// Codigos lists the codes that share one element, such as 40, 41 and 50 in ICMS40. Desde holds
// back the whole member in older packages, while the ranges in Campos hold back single fields.
struct TMembroICMS {
  std::vector<const char*> Codigos;
  const char* Tag;
  TVersaoEsquema Desde;
  std::vector<TCampoPacote> Campos;
};

// These lists expand in place within a member's fields, so their position there sets the element
// order. A change reaches every member that uses the macro: ST_FIELDS also serves ICMSPart and the
// CSOSN members, which take no DESON_FIELDS.
#define ST_FIELDS {"modBCST_N18"}, {"pMVAST_N19"}, {"pRedBCST_N20"}, {"vBCST_N21"}, {"pICMSST_N22"}, {"vICMSST_N23"}
#define FCP_FIELDS {"vBCFCP_N17a", pl_009}, {"pFCP_N17b", pl_009}, {"vFCP_N17c", pl_009}
#define FCPST_FIELDS {"vBCFCPST_N23a", pl_009}, {"pFCPST_N23b", pl_009}, {"vFCPST_N23d", pl_009}
// The relief amount: vICMSDeson_N27a in the 3.10 packages, vICMSDeson_N28a in the 4.00 ones.
#define DESON_FIELDS                                                                                         \
  {"vICMSDeson_N27a", pl_008a, pl_008i1}, {"vICMSDeson_N28a", pl_009}, {"motDesICMS_N28", pl_008a}, \
      {"indDeduzDeson_N28b", pl_009m}
#define STDESON_FIELDS {"vICMSSTDeson_N33a", pl_009g}, {"motDesICMSST_N33b", pl_009g}
#define EFET_FIELDS {"pRedBCEfet_N34", pl_009}, {"vBCEfet_N35", pl_009}, {"pICMSEfet_N36", pl_009}, {"vICMSEfet_N37", pl_009}

// Built on the first call and kept for the whole run, so pointers to its members stay valid. Each
// code appears once, so the order of the members does not matter, but the order of the fields
// does: pRedBC comes before vBC in ICMS20, ICMS51 and ICMS70, and after it in ICMS90.
const std::vector<TMembroICMS>& MembrosCST() {
  static const std::vector<TMembroICMS> k = {
      {{"00"}, "ICMS00", pl_006n,
       {{"orig_N11"}, {"CST_N12"}, {"modBC_N13"}, {"vBC_N15"}, {"pICMS_N16"}, {"vICMS_N17"}, {"pFCP_N17b", pl_009},
        {"vFCP_N17c", pl_009}}},
      {{"10"}, "ICMS10", pl_006n,
       {{"orig_N11"}, {"CST_N12"}, {"modBC_N13"}, {"vBC_N15"}, {"pICMS_N16"}, {"vICMS_N17"}, FCP_FIELDS, ST_FIELDS,
        FCPST_FIELDS, STDESON_FIELDS}},
      {{"20"}, "ICMS20", pl_006n,
       {{"orig_N11"}, {"CST_N12"}, {"modBC_N13"}, {"pRedBC_N14"}, {"vBC_N15"}, {"pICMS_N16"}, {"vICMS_N17"},
        FCP_FIELDS, DESON_FIELDS}},
      {{"30"}, "ICMS30", pl_006n, {{"orig_N11"}, {"CST_N12"}, ST_FIELDS, FCPST_FIELDS, DESON_FIELDS}},
      // The 3.10 and 4.00 schemas have no vICMS in ICMS40; motDesICMS stands there in every package.
      {{"40", "41", "50"}, "ICMS40", pl_006n,
       {{"orig_N11"}, {"CST_N12"}, {"vICMS_N17", pl_006n, pl_007a}, {"vICMSDeson_N27a", pl_008a, pl_008i1},
        {"vICMSDeson_N28a", pl_009}, {"motDesICMS_N28"}, {"indDeduzDeson_N28b", pl_009m}}},
      {{"51"}, "ICMS51", pl_006n,
       {{"orig_N11"}, {"CST_N12"}, {"modBC_N13"}, {"pRedBC_N14"}, {"cBenefRBC_N14a", pl_009m}, {"vBC_N15"},
        {"pICMS_N16"}, {"vICMSOp_N16a", pl_008a}, {"pDif_N16b", pl_008a}, {"vICMSDif_N16c", pl_008a}, {"vICMS_N17"},
        FCP_FIELDS, {"pFCPDif_N17d", pl_009g}, {"vFCPDif_N17e", pl_009g}, {"vFCPEfet_N17f", pl_009g}}},
      // The 4.00 schema has no vBCFCPST in ICMS60.
      {{"60"}, "ICMS60", pl_006n,
       {{"orig_N11"}, {"CST_N12"}, {"vBCSTRet_N26"}, {"pST_N26a", pl_009}, {"vICMSSTRet_N27"},
        {"vBCFCPSTRet_N27a", pl_009}, {"pFCPSTRet_N27b", pl_009}, {"vFCPSTRet_N27d", pl_009}, EFET_FIELDS}},
      {{"70"}, "ICMS70", pl_006n,
       {{"orig_N11"}, {"CST_N12"}, {"modBC_N13"}, {"pRedBC_N14"}, {"vBC_N15"}, {"pICMS_N16"}, {"vICMS_N17"},
        FCP_FIELDS, ST_FIELDS, FCPST_FIELDS, DESON_FIELDS, STDESON_FIELDS}},
      {{"90"}, "ICMS90", pl_006n,
       {{"orig_N11"}, {"CST_N12"}, {"modBC_N13"}, {"vBC_N15"}, {"pRedBC_N14"}, {"pICMS_N16"}, {"vICMS_N17"},
        FCP_FIELDS, ST_FIELDS, FCPST_FIELDS, DESON_FIELDS, STDESON_FIELDS}},
      {{"02"}, "ICMS02", pl_009k,
       {{"orig_N11"}, {"CST_N12"}, {"qBCMono_N37a"}, {"adRemICMS_N38"}, {"vICMSMono_N39"}}},
      {{"15"}, "ICMS15", pl_009k,
       {{"orig_N11"}, {"CST_N12"}, {"qBCMono_N37a"}, {"adRemICMS_N38"}, {"vICMSMono_N39"}, {"qBCMonoReten_N39a"},
        {"adRemICMSReten_N40"}, {"vICMSMonoReten_N41"}, {"pRedAdRem_N47"}, {"motRedAdRem_N48"}}},
      {{"53"}, "ICMS53", pl_009k,
       {{"orig_N11"}, {"CST_N12"}, {"qBCMono_N37a"}, {"adRemICMS_N38"}, {"vICMSMonoOp_N41a"}, {"pDif_N42"},
        {"vICMSMonoDif_N43"}, {"vICMSMono_N39"}}},
      {{"61"}, "ICMS61", pl_009k,
       {{"orig_N11"}, {"CST_N12"}, {"qBCMonoRet_N43a"}, {"adRemICMSRet_N44"}, {"vICMSMonoRet_N45"}}},
  };
  return k;
}

// Code 41 already belongs to ICMS40 in the main table, so this member is kept apart and ConvPartN
// picks it by the fields filled. In the table it would clash with that entry, as Procurar takes
// the first match.
const TMembroICMS& MembroICMSST() {
  static const TMembroICMS k = {{"41"}, "ICMSST", pl_006n,
                                {{"orig_N11"}, {"CST_N12"}, {"vBCSTRet_N26"}, {"vICMSSTRet_N27"}, {"vBCSTDest_N31"},
                                 {"vICMSSTDest_N32"}}};
  return k;
}

// Kept apart for the same reason: codes 10 and 90 have their own members, and only a filled UFST
// tells this case from them. It has no FCP fields.
const TMembroICMS& MembroICMSPart() {
  static const TMembroICMS k = {{"10", "90"}, "ICMSPart", pl_006n,
                                {{"orig_N11"}, {"CST_N12"}, {"modBC_N13"}, {"vBC_N15"}, {"pRedBC_N14"}, {"pICMS_N16"},
                                 {"vICMS_N17"}, ST_FIELDS, {"pBCOp_N25"}, {"UFST_N24"}}};
  return k;
}

// Members for the simplified regime, looked up by CSOSN, not CST. The element name does not tell
// the code when several share it: 300 is written in ICMSSN102 with 300 in its CSOSN field.
const std::vector<TMembroICMS>& MembrosCSOSN() {
  static const std::vector<TMembroICMS> k = {
      {{"101"}, "ICMSSN101", pl_006n, {{"orig_N11"}, {"CSOSN_N12a"}, {"pCredSN_N29"}, {"vCredICMSSN_N30"}}},
      {{"102", "103", "300", "400"}, "ICMSSN102", pl_006n, {{"orig_N11"}, {"CSOSN_N12a"}}},
      {{"201"}, "ICMSSN201", pl_006n,
       {{"orig_N11"}, {"CSOSN_N12a"}, ST_FIELDS, FCPST_FIELDS, {"pCredSN_N29"}, {"vCredICMSSN_N30"}}},
      {{"202", "203"}, "ICMSSN202", pl_006n, {{"orig_N11"}, {"CSOSN_N12a"}, ST_FIELDS, FCPST_FIELDS}},
      {{"500"}, "ICMSSN500", pl_006n,
       {{"orig_N11"}, {"CSOSN_N12a"}, {"vBCSTRet_N26"}, {"pST_N26a", pl_009}, {"vICMSSTRet_N27"},
        {"vBCFCPSTRet_N27a", pl_009}, {"pFCPSTRet_N27b", pl_009}, {"vFCPSTRet_N27d", pl_009}, EFET_FIELDS}},
      {{"900"}, "ICMSSN900", pl_006n,
       {{"orig_N11"}, {"CSOSN_N12a"}, {"modBC_N13"}, {"vBC_N15"}, {"pRedBC_N14"}, {"pICMS_N16"}, {"vICMS_N17"},
        ST_FIELDS, FCPST_FIELDS, {"pCredSN_N29"}, {"vCredICMSSN_N30"}}},
  };
  return k;
}

#undef ST_FIELDS
#undef FCP_FIELDS
#undef FCPST_FIELDS
#undef DESON_FIELDS
#undef STDESON_FIELDS
#undef EFET_FIELDS

// Answers null for a blank or unknown code and for a member the package does not have yet: 02
// finds ICMS02 from pl_009k on and nothing before.
const TMembroICMS* Procurar(const std::vector<TMembroICMS>& aMembros, const std::string& aCodigo,
                            TVersaoEsquema aVersao) {
  for (const auto& m : aMembros)
    if (aVersao >= m.Desde)
      for (const char* c : m.Codigos)
        if (aCodigo == c) return &m;
  return nullptr;
}

}  // namespace

// The choice is made in steps and a later one replaces an earlier one: the CST table, then ICMSST,
// then ICMSPart, then the CSOSN table. Changing the order changes which element wins when a record
// fits several.
std::string TvizNFCeCustomDataSet::ConvPartN() {
  TXmlDataSetNFCe* n = GroupAt("N");
  const std::string& cst = Seletor(n, "CST_N12");
  const TMembroICMS* m = Procurar(MembrosCST(), cst, versao_);
  // CST 41 stands for two elements. With a vBCSTRet of 100.00 it becomes ICMSST; with the three
  // fields tested here blank it stays ICMS40.
  if (cst == "41" && (!Seletor(n, "vBCSTRet_N26").empty() || !Seletor(n, "vICMSSTRet_N27").empty() ||
                      !Seletor(n, "vBCSTDest_N31").empty()))
    m = &MembroICMSST();
  // With UFST filled, CST 10 or 90 is a sharing between states and goes to ICMSPart in place of
  // ICMS10 or ICMS90.
  if ((cst == "10" || cst == "90") && !Seletor(n, "UFST_N24").empty()) m = &MembroICMSPart();
  // A known CSOSN wins over whatever the CST gave. A blank or unknown one finds nothing and leaves
  // the earlier choice standing.
  if (const TMembroICMS* sn = Procurar(MembrosCSOSN(), Seletor(n, "CSOSN_N12a"), versao_)) m = sn;
  if (!m) return {};
  return Envolver("ICMS", Envolver(m->Tag, Campos(n, m->Campos.data(), m->Campos.data() + m->Campos.size())));
}

// ---------------------------------------------------------------------------------------------
// Totals, transport, billing, payment, additional information

std::string TvizNFCeCustomDataSet::ConvPartW() {
  // One record of W feeds three blocks, and only the suffix separates equal names: vPIS_W13 is the
  // total in ICMSTot and vPIS_W21 the one in ISSQNtot. total and ICMSTot are written in any case;
  // ISSQNtot and retTrib only with a field filled.
  TXmlDataSetNFCe* w = GroupAt("W");
  std::string r = "<total><ICMSTot>";
  CamposEm(r, w, {{"vBC_W03"},
                  {"vICMS_W04"},
                  {"vICMSDeson_W04a", pl_008a},
                  {"vFCPUFDest_W04c", pl_008h},
                  {"vICMSUFDest_W04e", pl_008h},
                  {"vICMSUFRemet_W04g", pl_008h},
                  {"vFCP_W04h", pl_009},
                  {"vBCST_W05"},
                  {"vST_W06"},
                  {"vFCPST_W06a", pl_009},
                  {"vFCPSTRet_W06b", pl_009},
                  {"qBCMono_W06b1", pl_009k},
                  {"vICMSMono_W06c", pl_009k},
                  {"qBCMonoReten_W06c1", pl_009k},
                  {"vICMSMonoReten_W06d", pl_009k},
                  {"qBCMonoRet_W06d1", pl_009k},
                  {"vICMSMonoRet_W06e", pl_009k},
                  {"vProd_W07"},
                  {"vFrete_W08"},
                  {"vSeg_W09"},
                  {"vDesc_W10"},
                  {"vII_W11"},
                  {"vIPI_W12"},
                  {"vIPIDevol_W12a", pl_009},
                  {"vPIS_W13"},
                  {"vCOFINS_W14"},
                  {"vOutro_W15"},
                  {"vNF_W16"},
                  {"vTotTrib_W16a", pl_007a}});
  r += "</ICMSTot>";
  r += Envolver("ISSQNtot", Campos(w, {{"vServ_W18"}, {"vBC_W19"}, {"vISS_W20"}, {"vPIS_W21"}, {"vCOFINS_W22"},
                                       {"dCompet_W22a", pl_008a}, {"vDeducao_W22b", pl_008a}, {"vOutro_W22c", pl_008a},
                                       {"vDescIncond_W22d", pl_008a}, {"vDescCond_W22e", pl_008a},
                                       {"vISSRet_W22f", pl_008a}, {"cRegTrib_W22g", pl_008a}}));
  r += Envolver("retTrib", CamposToXml(w, {"vRetPIS_W24", "vRetCOFINS_W25", "vRetCSLL_W26", "vBCIRRF_W27",
                                           "vIRRF_W28", "vBCRetPrev_W29", "vRetPrev_W30"}));
  r += "</total>";
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartX() {
  std::string r = "<transp>" + ExpandirModelo("@x(modFrete_X02)");
  r += Envolver("transporta",
                ExpandirModelo("@x(CNPJ_X04)@x(CPF_X05)@x(xNome_X06)@x(IE_X07)@x(xEnder_X08)@x(xMun_X09)@x(UF_X10)"));
  r += Envolver("retTransp", ExpandirModelo("@x(vServ_X12)@x(vBCRet_X13)@x(pICMSRet_X14)@x(vICMSRet_X15)@x(CFOP_X16)"
                                            "@x(cMunFG_X17)"));
  r += Envolver("veicTransp", ExpandirModelo("@x(placa_X19)@x(UF_X20)@x(RNTC_X21)"));
  // The trailers stand between the vehicle and the wagon and ferry fields, which is why X is read
  // in several separate models.
  r += CadaRegistro("REBOQUE", "reboque");
  r += ExpandirModelo("@x(vagao_X25a)");
  r += ExpandirModelo("@x(balsa_X25b)");
  TXmlDataSetNFCe* vol = GroupAt("VOL");
  vol->TagXML.clear();
  for (vol->First(); !vol->Eof(); vol->Next()) {
    const std::string v = DataSetToXml(vol);
    // The seals are nested in the volume of the current record. A volume with no field of its own
    // is left out, and its seals with it.
    if (!v.empty()) r += Envolver("vol", v + CadaRegistro("LACRE", "lacres"));
  }
  r += "</transp>";
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartY() {
  TXmlDataSetNFCe* dup = GroupAt("DUP");
  // Invoice and instalments are gathered first, so cobr appears when either has data and is left
  // out when both are blank.
  std::string cobr = Envolver("fat", Campos("Y", {{"nFat_Y03"}, {"vOrig_Y04"}, {"vDesc_Y05"}, {"vLiq_Y06"}}));
  for (dup->First(); !dup->Eof(); dup->Next())
    cobr += Envolver("dup", CamposToXml(dup, {"nDup_Y08", "dVenc_Y09", "vDup_Y10"}));
  std::string r = Envolver("cobr", cobr);
  // Up to pl_008f the payments follow the billing here; later packages write them on their own.
  if (!Desde(pl_008g)) r += ConvPartPag();
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartPag() {
  TXmlDataSetNFCe* ya = GroupAt("YA");
  std::string r;
  for (ya->First(); !ya->Eof(); ya->Next()) {
    const std::string pagamento = CamposToXml(ya, {"tPag_YA02", "vPag_YA03"});
    // Without a type or an amount the record is no payment, so it is skipped whole, card data
    // included.
    if (pagamento.empty()) continue;
    const std::string& tPag = Seletor(ya, "tPag_YA02");
    const std::string cartao = (tPag == "01" || tPag == "02")
                                   ? std::string()
                                   : Envolver("card", CamposToXml(ya, {"CNPJ_YA05", "tBand_YA06", "cAut_YA07"}));
    r += "<pag>" + pagamento + cartao + "</pag>";
  }
  return r;
}

std::string TvizNFCeCustomDataSet::ConvPartYA() {
  TXmlDataSetNFCe* ya = GroupAt("YA");
  // The same records take a different name by package: detPag from pl_009, where ConvPartYA01 puts
  // them inside one pag, and pag itself before that.
  const bool detPag = Desde(pl_009);
  std::string r;
  for (ya->First(); !ya->Eof(); ya->Next()) {
    const std::string pagamento =
        Campos(ya, {{"indPag_YA01b", pl_009}, {"tPag_YA02"}, {"xPag_YA02a", pl_009}, {"vPag_YA03"},
                    {"dPag_YA03a", pl_009m}, {"CNPJPag_YA03c", pl_009m}, {"UFPag_YA03d", pl_009m}});
    if (pagamento.empty()) continue;
    const std::string& tPag = Seletor(ya, "tPag_YA02");
    // Cash and cheque carry no card; the card group is always that of the record written.
    const bool semCartao = tPag == "01" || tPag == "02";
    const std::string cartao =
        semCartao ? std::string()
                  : Envolver("card", Campos(ya, {{"tpIntegra_YA04a"}, {"CNPJ_YA05"}, {"tBand_YA06"}, {"cAut_YA07"},
                                                 {"CNPJReceb_YA07a", pl_009m}, {"idTermPag_YA07b", pl_009m}}));
    r += Envolver(detPag ? "detPag" : "pag", pagamento + cartao);
  }
  return r;
}

// The change is a single value for the coupon, written once after the payments. pag is written
// even when no payment was typed.
std::string TvizNFCeCustomDataSet::ConvPartYA01() {
  TXmlDataSetNFCe* ya01 = GroupAt("YA01");
  ya01->First();
  return "<pag>" + ConvPartYA() + CampoToXml(ya01, "vTroco_YA09") + "</pag>";
}

std::string TvizNFCeCustomDataSet::ConvPartYB() {
  return Envolver("infIntermed", Campos("YB", {{"CNPJ_YB02"}, {"idCadIntTran_YB03"}}));
}

std::string TvizNFCeCustomDataSet::ConvPartZD() {
  return Envolver("infRespTec", Campos("ZD", {{"CNPJ_ZD02"}, {"xContato_ZD04"}, {"email_ZD05"}, {"fone_ZD06"},
                                              {"idCSRT_ZD08"}, {"hashCSRT_ZD09"}}));
}

std::string TvizNFCeCustomDataSet::ConvPartZX() {
  return Envolver("infNFeSupl", Campos("ZX", {{"qrCode_ZX02"}, {"urlChave_ZX03", pl_009}}));
}

// infAdic gathers the free texts, observations and process references and is left out when all are
// blank. exporta, compra and cana are its siblings, so they are added after it is closed; the
// first two still read their fields from Z.
std::string TvizNFCeCustomDataSet::ConvPartZ() {
  std::string r = Envolver("infAdic", ExpandirModelo("@z(infAdFisco_Z02)@z(infCpl_Z03)") + ConvPartObsCont() +
                                          ConvPartObsFisco() + ConvPartProcRef());
  r += ConvExporta();
  r += ConvPartCompra();
  r += ConvPartCana();
  return r;
}

std::string TvizNFCeCustomDataSet::ConvExporta() {
  // With pl_008a both the names and the number of fields change: two shipping fields before, three
  // exit and dispatch fields from there on.
  return Envolver("exporta", Desde(pl_008a)
                                 ? ExpandirModelo("@z(UFSaidaPais_ZA02)@z(xLocExporta_ZA03)@z(xLocDespacho_ZA04)")
                                 : ExpandirModelo("@z(UFEmbarq_ZA02)@z(xLocEmbarq_ZA03)"));
}

std::string TvizNFCeCustomDataSet::ConvPartCompra() {
  return Envolver("compra", ExpandirModelo("@z(xNEmp_ZB02)@z(xPed_ZB03)@z(xCont_ZB04)"));
}

namespace {
// "<tag name="..."><text>...</text></tag>" for every record of a group with a name attribute and a
// text element (with aTextoObrigatorio, only the records whose text is filled).
std::string ObservacoesXml(const TvizNFCeCustomDataSet& aDs, TXmlDataSetNFCe* aGroup, const char* aTag,
                           const char* aAtributo, const char* aTexto, bool aTextoObrigatorio) {
  std::string r;
  for (aGroup->First(); !aGroup->Eof(); aGroup->Next()) {
    const std::string atributo = aDs.CampoToXml(aGroup, aAtributo), texto = aDs.CampoToXml(aGroup, aTexto);
    // Without the flag a record is skipped only when name and text are both blank, so an obsCont
    // with just its xCampo is still written. With the flag the text decides: a forDia with a day
    // but no quantity is skipped.
    if (texto.empty() && (aTextoObrigatorio || atributo.empty())) continue;
    r.append("<").append(aTag).append(" ").append(atributo).append(">").append(texto).append("</").append(aTag).append(
        ">");
  }
  return r;
}
}  // namespace

std::string TvizNFCeCustomDataSet::ConvPartObsCont() {
  return ObservacoesXml(*this, GroupAt("OBSCONT"), "obsCont", "xCampo_Z05", "xTexto_Z06", false);
}

std::string TvizNFCeCustomDataSet::ConvPartObsFisco() {
  return ObservacoesXml(*this, GroupAt("OBSFISCO"), "obsFisco", "xCampo_Z08", "xTexto_Z09", false);
}

std::string TvizNFCeCustomDataSet::ConvPartProcRef() { return CadaRegistro("PROCREF", "procRef"); }

// The daily supplies and the deductions stand between the plain fields of CANA, so its record is
// read in three slices. With every slice and both lists blank there is no cana element.
std::string TvizNFCeCustomDataSet::ConvPartCana() {
  TXmlDataSetNFCe* cana = GroupAt("CANA");
  std::string r = CamposToXml(cana, {"safra_ZC02", "ref_ZC03"});
  r += ObservacoesXml(*this, GroupAt("FORDIA"), "forDia", "dia_ZC05", "qtde_ZC06", true);
  r += CamposToXml(cana, {"qTotMes_ZC07", "qTotAnt_ZC08", "qTotGer_ZC09"});
  r += CadaRegistro("DEDUC", "deduc");
  r += CamposToXml(cana, {"vFor_ZC13", "vTotDed_ZC14", "vLiqFor_ZC15"});
  return Envolver("cana", r);
}

}  // namespace vizNFCeModel
