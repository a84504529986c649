/*
 * Turns an NF-e document held as groups of records into XML text and appends it to the batch
 * LoteNFe. Incluir opens a document, IncluirItem adds items to it, and Salvar posts what is still
 * open, writes the text and queues it; state_ and stateItem_ record whether a document or an item
 * is open. The writers share one output string, passed along in element order, and read the
 * records on which the group cursors stand, so calling them in another order changes the document.
 * They are virtual, so a schema package can replace single parts and keep the rest.
 */
#include "fiscalkit/nfe_model/TvizNFeCustomDataSet.h"

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

using namespace vizNFe;

TvizNFeCustomDataSet::TvizNFeCustomDataSet() {
  activeMaster_ = true;
  valuesAsTheyStand_ = true;
}
TvizNFeCustomDataSet::~TvizNFeCustomDataSet() = default;

void TvizNFeCustomDataSet::LoadDataSets() {
  TvizXMLDataSetNFe::LoadDataSets();
  // The parts every package writes must all be there.
  NamedGroups<"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
              "V", "X", "W", "Y", "Z">(nullptr);
  // Both lists hold plain pointers to groups. They are emptied before the two virtual calls fill
  // them, so that loading again does not keep entries of the previous load.
  docParts_.clear();
  itemParts_.clear();
  AddDataSetsListaNFE();
  AddDataSetsListaItemNFe();
}

// Incluir opens a record in each part listed here. Repeated groups such as DUP, NREF and OBSFISCO
// are left out on purpose of that: they get no record of their own at the start, and Salvar picks
// up an open one in its loop over groups_.
void TvizNFeCustomDataSet::AddDataSetsListaNFE() {
  AddParts<"A", "B", "C", "D", "E", "F", "G", "X", "W", "Y", "Z", "REBOQUE", "VOL", "LACRE", "PROCREF", "OBSCONT",
           "MANAGER">(docParts_);
}

// H has to stay at the head of the list, because Salvar takes the stored count of the first item
// part as the number of items when it reserves room for the text.
void TvizNFeCustomDataSet::AddDataSetsListaItemNFe() {
  AddParts<"H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "DI", "ADI", "L1">(itemParts_);
}

// Clears the previous document and opens one record in each document part. The item state is set
// to browse because no item exists until IncluirItem is called. When a part refuses its record,
// state_ falls back to browse, which makes a later Salvar return without writing the half-opened
// document.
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

// An item still open is saved first, so items can be added one after the other without a
// SalvarItem between them. A dataset error is rethrown as an NF-e exception carrying the log
// directory, the form in which SalvarItem and Salvar report theirs too.
void TvizNFeCustomDataSet::IncluirItem() {
  if (stateItem_ == TDataSetState::dsEdit || stateItem_ == TDataSetState::dsInsert) SalvarItem();
  try {
    for (auto* g : itemParts_) g->Append();
  } catch (const EvizDataSetException& e) {
    throw EvizNFeDataSetException(e.Message(), DiretorioLogErro);
  }
  stateItem_ = TDataSetState::dsInsert;
}

// Needs the XML structure to be loaded, else it throws. Only parts in edit or insert are posted,
// so the call does no harm when no item is open; Salvar relies on that and calls it for each
// document.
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

// Posts, composes and queues the document, in that order. The text joins LoteNFe as the last step
// inside the try block, so a failure in a writer leaves the batch as it was, and state_ is not set
// to browse, which lets a corrected document be saved again. The structure check comes before the
// state check, so a missing structure is reported even for a document already saved.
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
        // Back to the first record, since many writers read the current record without a loop of
        // their own.
        g->First();
      }
    // A repeated part still open (the last duplicate, obsFisco or reference of a text that opens
    // each one by its record, or an entry never closed) belongs to the document as well.
    for (const auto& g : groups_)
      if (g->Editing()) {
        // An open record without data is cancelled instead of posted; otherwise the loops over the
        // stored records would meet an empty entry.
        if (GroupHasData(g.get())) g->Post();
        else g->Cancel();
      }
    // The document is written into one text, with the room the last one this thread wrote took per
    // item (and the CR LF a batch line adds): a large document is not grown through copies.
    const std::size_t items = itemParts_.empty() ? 0 : itemParts_.front()->StoredCount();
    std::string xml;
    xml.reserve(RoomFor(items));
    // ConverterAuto is virtual and ends with the closing infNFe tag, so the supplement has to be
    // written after it. The length noted by Written then covers both.
    ConverterAuto(xml);
    InfNFeSupl(xml);
    Written(items, xml.size());
    LoteNFe.push_back(std::move(xml));
  } catch (const EvizDataSetException& e) {
    throw EvizNFeDataSetException(e.Message(), DiretorioLogErro);
  }
  state_ = TDataSetState::dsBrowse;
}

namespace {
// The last infNFe this thread wrote: its length and its items (only a hint for the next one's room).
thread_local std::size_t tLastLength = 0, tLastItems = 0;
}  // namespace

// Estimates the capacity from the last text of this thread. If that had 9000 characters and 2
// items, one item counts as 9000 / 3 + 1 = 3001; a document of 5 items then gets 3001 * 6 = 18006,
// plus an eighth (2250) and 2, so 20258. The added item in the divisor also prevents a division by
// zero. Before the first document the result is 0 and the string simply grows; a wrong estimate
// costs time or memory, not correctness.
std::size_t TvizNFeCustomDataSet::RoomFor(std::size_t aItems) {
  if (tLastLength == 0) return 0;
  // The header and totals taken for about one item more.
  const std::size_t perItem = tLastLength / (tLastItems + 1) + 1;
  const std::size_t room = perItem * (aItems + 1);
  return room + room / 8 + 2;
}

void TvizNFeCustomDataSet::Written(std::size_t aItems, std::size_t aLength) {
  tLastLength = aLength;
  tLastItems = aItems;
}

// A package without the group ZX is a normal case, hence the lookup that may return null. A record
// still open is posted before it is tested for data, and without data no element is written.
void TvizNFeCustomDataSet::InfNFeSupl(std::string& aOut) {
  // The NFC-e QR code and key address follow infNFe in the document (outside the signed part).
  TXmlDataSetNFe* g = FindDataSetOrNull("ZX");
  if (!g) return;
  if (g->Editing()) g->Post();
  if (!GroupHasData(g)) return;
  WrapAlways(aOut, "infNFeSupl", [&] { AppendFields<"qrCode_ZX02", "urlChave_ZX03">(aOut, g); });
}

// Both states return to browse even when clearing throws, so a later Salvar does not queue a
// document that was given up.
void TvizNFeCustomDataSet::Cancelar() {
  try {
    ClearDataSets();
  } catch (...) {
    state_ = stateItem_ = TDataSetState::dsBrowse;
    throw;
  }
  state_ = stateItem_ = TDataSetState::dsBrowse;
}

// Tells whether a group can write nothing anywhere in the document, not just for the current item.
// The answer is kept in blank_ by group position: -1 not yet examined, 0 has something to write, 1
// blank. With 500 items and no vehicle data, group J is examined at the first item and the other
// 499 calls read the stored answer. ComposeInfNFe must have sized blank_ first, and records must
// not change while the writers run.
bool TvizNFeCustomDataSet::Blank(TXmlDataSetNFe* aGroup) {
  const std::size_t pos = GroupPosition(aGroup);
  if (pos >= groups_.size()) return false;
  signed char& known = blank_[pos];
  if (known >= 0) return known != 0;
  // Only the visible fields can write anything (none known: the group is walked as it stands).
  const TWriteList* columns = GroupColumns(aGroup);
  // In doubt the group counts as not blank: when its columns are unknown, when a column is written
  // even if empty, or when a record is still open. A wrong "blank" would drop data from the
  // document, while a wrong "not blank" only costs a walk through the group.
  bool blank = columns && !columns->writesEmpty && !aGroup->Editing();
  // A group whose visible fields were never given a value holds none: its records need no look.
  for (std::size_t r = 0; blank && aGroup->MayShowValues() && r < aGroup->StoredCount(); ++r) {
    const TXmlDataSetNFe::Record row = aGroup->StoredRow(r);
    for (const TWriteColumn& c : columns->columns)
      if (!row[c.index].empty()) {
        blank = false;
        break;
      }
  }
  known = blank ? 1 : 0;
  return blank;
}

// Counterpart of GroupAs for repeated groups: one element per record, from first to last. It
// leaves the cursor at the end, so code that needs a record of this group afterwards has to
// position it again.
void TvizNFeCustomDataSet::EachGroup(std::string& aOut, const char* aGroup, const char* aTag) {
  TXmlDataSetNFe* g = G(aGroup);
  g->TagXML = aTag;
  if (Blank(g)) return;
  for (g->First(); !g->Eof(); g->Next()) AppendGroupXml(aOut, g);
}

// Does not return. The callers depend on this: past the call ConvPartN would use the tag left by
// an earlier item, and the PIS and COFINS writers would use a null template.
void TvizNFeCustomDataSet::UnlistedCode(const char* aKind, const std::string& aCode, const char* aGroup) const {
  // An unknown tax code must not turn into an empty (or missing) tax group in a document.
  throw EvizNFeDataSetException::CreateFmt("%s %s não previsto para o grupo %s.", {aKind, aCode, aGroup},
                                           DiretorioLogErro);
}

void TvizNFeCustomDataSet::ConverterAuto(std::string& aOut) { ComposeInfNFe(aOut, false); }

// The opening tag comes from ConvPartA and the closing one is added here, so an override of
// ConvPartA has to leave the element open. aWithAutXML places the autXML elements between the
// delivery place and the items.
void TvizNFeCustomDataSet::ComposeInfNFe(std::string& aOut, bool aWithAutXML) {
  // One writer after the other: they move the groups' cursors, so the order is the element order.
  SetActiveMasterSource(true);
  // What Blank found for an earlier document says nothing about this one, so each group starts as
  // not examined.
  blank_.assign(groups_.size(), -1);
  ConvPartA(aOut);
  ConvPartB(aOut);
  ConvPartC(aOut);
  ConvPartD(aOut);
  ConvPartE(aOut);
  ConvPartF(aOut);
  ConvPartG(aOut);
  if (aWithAutXML) ConvPartAutXML(aOut);
  ConvPartItens(aOut);
  ConvPartW(aOut);
  ConvPartX(aOut);
  ConvPartY(aOut);
  ConvPartYA01(aOut);
  ConvPartYB(aOut);
  ConvPartZ(aOut);
  ConvPartZD(aOut);
  aOut += "</infNFe>";
}

// Besides opening the element, this completes the fields that depend on the access key: Id_A03,
// cNF_B03 and cDV_B23. It therefore has to run before ConvPartB, which writes the last two. The
// caller supplies the issuer and the name of the date field, and aWithTpEmis decides whether the
// emission type enters the key.
void TvizNFeCustomDataSet::OpenInfNFe(std::string& aOut, const std::string& aIssuer, const char* aDateField,
                                      bool aWithTpEmis, int aCnfDigits) {
  TXmlDataSetNFe* a = G("A");
  TXmlDataSetNFe* b = G("B");
  std::string key;
  if (aWithTpEmis)
    key = vizNFeUtils::MontarChaveNFe(V(aDateField), V("cUF_B02"), aIssuer, V("mod_B06"), V("serie_B07"), V("nNF_B08"),
                                      V("tpEmis_B22"), V("cNF_B03"), DiretorioLogErro);
  else
    key = vizNFeUtils::MontarChaveNFeLayoutAntigo(V(aDateField), V("cUF_B02"), aIssuer, V("mod_B06"), V("serie_B07"),
                                                  V("nNF_B08"), V("cNF_B03"), DiretorioLogErro);
  // The first 43 characters must agree with the key built from the fields; the 44th is the check
  // digit. If the document's key ends in 7 and the computed one in 3, with the rest equal, the 7
  // is kept and also reaches cDV_B23 below. Any other difference throws.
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
  // The check digit is the last character of the Id, so it follows the key finally chosen,
  // including one read back from a document.
  b->FieldByName("cDV_B23")->SetAsString(id.empty() ? std::string() : id.substr(id.size() - 1));
  b->Post();
  aOut += "<infNFe ";
  AppendFieldXml(aOut, a->FieldByName("Id_A03"));
  aOut += ' ';
  AppendFieldXml(aOut, a->FieldByName("versao_A02"));
  aOut += '>';
}

// B is placed on its first record because the key is built from its current values. CNPJ_D02 is
// the issuer in the key only when Cpf_C02a is filled as well; one of the two alone is not enough,
// and CNPJ_C02 is used. The key is built without the emission type, and cNF_B03 is formatted for 9
// digits.
void TvizNFeCustomDataSet::ConvPartA(std::string& aOut) {
  G("B")->First();
  const std::string issuer = !V("CNPJ_D02").empty() && !V("Cpf_C02a").empty() ? V("CNPJ_D02") : V("CNPJ_C02");
  OpenInfNFe(aOut, issuer, "dEmi_B09", false, 9);
}

// The fields of B are written in two runs because the references belong between cMunFG_B12 and
// tpImp_B21.
void TvizNFeCustomDataSet::ConvPartB(std::string& aOut) {
  TXmlDataSetNFe* b = G("B");
  if (b->RecordCount() == 0)
    throw EvizNFeDataSetException("Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
                                  DiretorioLogErro);
  aOut += "<ide>";
  FL<"cUF_B02", "cNF_B03", "natOp_B04", "indPag_B05", "mod_B06", "serie_B07", "nNF_B08", "dEmi_B09", "dSaiEnt_B10",
     "tpNF_B11", "cMunFG_B12">(aOut, "B");
  ConvPartRef(aOut);
  FL<"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25", "procEmi_B26", "verProc_B27">(aOut, "B");
  aOut += "</ide>";
}

// One NFref per record. A filled refNFe_B13 decides the form: the record is written as that key
// alone, and its cUF_B15 to nNF_B20 values are ignored even if present.
void TvizNFeCustomDataSet::ConvPartRef(std::string& aOut) {
  TXmlDataSetNFe* g = G("NREF");
  for (g->First(); !g->Eof(); g->Next()) {
    WrapInto(aOut, "NFref", [&] {
      if (!g->FieldByName("refNFe_B13")->AsString().empty()) FN(aOut, g, "refNFe_B13");
      else
        WrapInto(aOut, "refNF",
                 [&] { AppendFields<"cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20">(aOut, g); });
    });
  }
}

void TvizNFeCustomDataSet::ConvPartC(std::string& aOut) {
  AppendTemplate(
      aOut,
      "<emit>@c(CNPJ_C02)@c(xNome_C03)@c(xFant_C04)<enderEmit>@c(xLgr_C06)@c(nro_C07)@c(xCpl_C08)@c(xBairro_C09)"
      "@c(cMun_C10)@c(xMun_C11)@c(UF_C12)@c(CEP_C13)@c(cPais_C14)@c(xPais_C15)@c(fone_C16)</enderEmit>@c(IE_C17)"
      "@c(IEST_C18)@c(IM_C19)@c(CNAE_C20)</emit>");
}

void TvizNFeCustomDataSet::ConvPartD(std::string& aOut) {
  // The template names neither a tag nor single fields, so the element name has to be set on the
  // group beforehand.
  G("D")->TagXML = "avulsa";
  AppendTemplate(aOut, "@d(*)");
}

void TvizNFeCustomDataSet::ConvPartE(std::string& aOut) { Recipient(aOut, false); }

// The dest and enderDest tags are appended directly, so both elements appear even when the
// recipient has no data. The flag only adds email_E19 after ISUF_E18.
void TvizNFeCustomDataSet::Recipient(std::string& aOut, bool aWithEmail) {
  aOut += "<dest>";
  FL<"CNPJ_E02", "CPF_E03", "xNome_E04">(aOut, "E");
  aOut += "<enderDest>";
  FL<"xLgr_E06", "nro_E07", "xCpl_E08", "xBairro_E09", "cMun_E10", "xMun_E11", "UF_E12", "CEP_E13", "cPais_E14",
     "xPais_E15", "fone_E16">(aOut, "E");
  aOut += "</enderDest>";
  if (aWithEmail) FL<"IE_E17", "ISUF_E18", "email_E19">(aOut, "E");
  else FL<"IE_E17", "ISUF_E18">(aOut, "E");
  aOut += "</dest>";
}

void TvizNFeCustomDataSet::ConvPartF(std::string& aOut) {
  G("F")->TagXML = "retirada";
  AppendGroupXml(aOut, G("F"));
}

void TvizNFeCustomDataSet::ConvPartG(std::string& aOut) {
  G("G")->TagXML = "entrega";
  AppendGroupXml(aOut, G("G"));
}

// The part writers get no item argument; they depend on the cursor of H standing on the item being
// written and on the master link that ComposeInfNFe switched on. Moving H inside one of them would
// mix the data of two items.
void TvizNFeCustomDataSet::ConvPartItens(std::string& aOut) {
  TXmlDataSetNFe* h = G("H");
  for (h->First(); !h->Eof(); h->Next()) {
    aOut += "<det ";
    AppendFields<"nItem_H02">(aOut, h);
    aOut += '>';
    ConvPartI(aOut);
    aOut += "<imposto>";
    ConvPartN(aOut);
    ConvPartO(aOut);
    ConvPartP(aOut);
    ConvPartQ(aOut);
    ConvPartR(aOut);
    ConvPartS(aOut);
    ConvPartT(aOut);
    ConvPartU(aOut);
    aOut += "</imposto>";
    ConvPartV(aOut);
    aOut += "</det>";
  }
}

void TvizNFeCustomDataSet::ConvPartI(std::string& aOut) {
  aOut += "<prod>";
  AppendGroupXml(aOut, G("I"));
  ConvPartDI(aOut);
  ConvPartJ(aOut);
  ConvPartMed(aOut);
  ConvPartArma(aOut);
  ConvPartL1(aOut);
  aOut += "</prod>";
}

// The group's own tag is cleared because GroupThen is given the element name. The additions are
// written by the callback while the cursor still stands on their import declaration, so they end
// up inside it.
void TvizNFeCustomDataSet::ConvPartDI(std::string& aOut) {
  TXmlDataSetNFe* di = G("DI");
  di->TagXML.clear();
  if (Blank(di)) return;
  for (di->First(); !di->Eof(); di->Next()) GroupThen(aOut, "DI", di, [&] { ConvPartAdi(aOut); });
}

void TvizNFeCustomDataSet::ConvPartAdi(std::string& aOut) {
  TXmlDataSetNFe* adi = G("ADI");
  adi->TagXML.clear();
  for (adi->First(); !adi->Eof(); adi->Next()) WrapInto(aOut, "adi", [&] { AppendGroupXml(aOut, adi); });
}

void TvizNFeCustomDataSet::ConvPartJ(std::string& aOut) { GroupAs(aOut, "J", "veicProd"); }

// Writes the current record only and does not move the cursor, for groups with at most one record
// per item. A group that is blank in the whole document is passed over cheaply at each item.
void TvizNFeCustomDataSet::GroupAs(std::string& aOut, const char* aGroup, const char* aTag) {
  TXmlDataSetNFe* g = G(aGroup);
  g->TagXML = aTag;
  if (!Blank(g)) AppendGroupXml(aOut, g);
}

void TvizNFeCustomDataSet::ConvPartMed(std::string& aOut) { EachGroup(aOut, "K", "med"); }
void TvizNFeCustomDataSet::ConvPartArma(std::string& aOut) { EachGroup(aOut, "L", "arma"); }

// The ICMS block goes through the virtual ConvPartICMSComb, so a package can change that block and
// keep the elements around it in their order.
void TvizNFeCustomDataSet::ConvPartL1(std::string& aOut) {
  TXmlDataSetNFe* l1 = G("L1");
  if (Blank(l1)) return;
  WrapInto(aOut, "comb", [&] {
    AppendFields<"cProdANP_L102", "CODIF_L103", "qTemp_L104">(aOut, l1);
    WrapInto(aOut, "CIDE", [&] { AppendFields<"qBCProd_L106", "vAliqProd_L107", "vCIDE_L108">(aOut, l1); });
    ConvPartICMSComb(aOut, l1);
    WrapInto(aOut, "ICMSInter", [&] { AppendFields<"vBCICMSSTDest_L115", "vICMSSTDest_L116">(aOut, l1); });
    WrapInto(aOut, "ICMSCons",
             [&] { AppendFields<"vBCICMSSTCons_L118", "vICMSSTCons_L119", "UFcons_L120">(aOut, l1); });
  });
}

void TvizNFeCustomDataSet::ConvPartICMSComb(std::string& aOut, TXmlDataSetNFe* aComb) {
  WrapInto(aOut, "ICMS",
           [&] { AppendFields<"vBCICMS_L110", "vICMS_L111", "vBCICMSST_L112", "vICMSST_L113">(aOut, aComb); });
}

void TvizNFeCustomDataSet::ConvPartL2(std::string& aOut) { FL<"nRECOPI_L109">(aOut, "L2"); }

// The member's element name follows from the CST, and several codes can share one: 40, 41 and 50
// all give ICMS40, while 51 gives ICMS51. A code outside the table, an empty one included, throws
// before anything of the ICMS element is written.
void TvizNFeCustomDataSet::ConvPartN(std::string& aOut) {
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
  WrapAlways(aOut, "ICMS", [&] { AppendGroupXml(aOut, n); });
}

// An empty CST means the item has no IPI element at all, whereas ICMS, PIS and COFINS treat an
// empty code as an error. The first list writes the tax values in IPITrib, the second only the
// code in IPINT: 50 gives IPITrib, 53 gives IPINT, and an unlisted code such as 10 throws.
void TvizNFeCustomDataSet::ConvPartO(std::string& aOut) {
  const std::string& cst = V("CST_O09");
  for (const char* c : {"00", "49", "50", "99"})
    if (cst == c)
      return AppendTemplate(aOut,
                            "<IPI>@o(clEnq_O02)@o(CNPJProd_O03)@o(cSelo_O04)@o(qSelo_O05)@o(cEnq_O06)"
                            "<IPITrib>@o(CST_O09)@o(vBC_O10)@o(qUnid_O11)@o(vUnid_O12)@o(pIPI_O13)@o(vIPI_O14)"
                            "</IPITrib></IPI>");
  for (const char* c : {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"})
    if (cst == c)
      return AppendTemplate(aOut,
                            "<IPI>@o(clEnq_O02)@o(CNPJProd_O03)@o(cSelo_O04)@o(qSelo_O05)@o(cEnq_O06)"
                            "<IPINT>@o(CST_O09)</IPINT></IPI>");
  if (!cst.empty()) UnlistedCode("CST", cst, "IPI");
}

void TvizNFeCustomDataSet::ConvPartP(std::string& aOut) { GroupAs(aOut, "P", "II"); }

static const char* const kPisAliq = "<PISAliq>@q(CST_Q06)@q(VBC_Q07)@q(PPIS_Q08)@q(VPIS_Q09)</PISAliq>";
// VPIS_Q09 stands after Q10 and Q11 because the template follows the order of the elements, not
// that of the field numbers. The same holds for the "other" member below.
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
  // Without aOther, code 49 falls through to nullptr and the caller throws, while 99 still gets
  // its member. With aOther, 49 is taken, but a number missing from the list, such as 57, gives
  // nullptr all the same.
  if (aOther) {
    for (const char* c : {"49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63",
                          "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"})
      if (cst == c) return aCofins ? kCofOutr : kPisOutr;
  } else if (cst == "99") {
    return aCofins ? kCofOutr : kPisOutr;
  }
  return nullptr;
}

// The template is chosen before the PIS element is opened, so an empty or unlisted CST throws with
// nothing of it written. ConvPartS does the same for COFINS with the S fields.
void TvizNFeCustomDataSet::ConvPartQ(std::string& aOut) {
  const std::string& cst = V("CST_Q06");
  const char* t = PisCofinsTemplate(cst, false, false);
  if (!t) UnlistedCode("CST", cst, "PIS");
  WrapAlways(aOut, "PIS", [&] { AppendTemplate(aOut, t); });
}

void TvizNFeCustomDataSet::ConvPartS(std::string& aOut) {
  const std::string& cst = V("CST_S06");
  const char* t = PisCofinsTemplate(cst, false, true);
  if (!t) UnlistedCode("CST", cst, "COFINS");
  WrapAlways(aOut, "COFINS", [&] { AppendTemplate(aOut, t); });
}

void TvizNFeCustomDataSet::ConvPartR(std::string& aOut) { GroupAs(aOut, "R", "PISST"); }

void TvizNFeCustomDataSet::ConvPartT(std::string& aOut) { GroupAs(aOut, "T", "COFINSST"); }

void TvizNFeCustomDataSet::ConvPartU(std::string& aOut) { GroupAs(aOut, "U", "ISSQN"); }

void TvizNFeCustomDataSet::ConvPartV(std::string& aOut) { GroupAs(aOut, "V", ""); }

// <tag attr>text</tag> from what aAttr and aText append, or nothing when both append nothing.
template <class A, class T>
static void AttrAndText(std::string& aOut, const char* aTag, A&& aAttr, T&& aText) {
  // The position before the tag is remembered because only after both callbacks have run is it
  // known whether the element is wanted. For obsCont starting at position 10, the empty opening
  // tag takes the text to 20; if neither callback added anything, it is cut back to 10. A text
  // without an attribute, or an attribute without a text, keeps the element.
  const std::size_t at = aOut.size();
  aOut += '<';
  aOut += aTag;
  aOut += ' ';
  const std::size_t attr = aOut.size();
  aAttr();
  const bool noAttr = aOut.size() == attr;
  aOut += '>';
  const std::size_t text = aOut.size();
  aText();
  if (noAttr && aOut.size() == text) {
    aOut.resize(at);
    return;
  }
  aOut += "</";
  aOut += aTag;
  aOut += '>';
}

// Both observations come from the same record of V01, and each is left out on its own when it has
// neither field nor text.
void TvizNFeCustomDataSet::ConvPartObsItem(std::string& aOut) {
  TXmlDataSetNFe* g = G("V01");
  if (Blank(g)) return;
  WrapInto(aOut, "obsItem", [&] {
    AttrAndText(
        aOut, "obsCont", [&] { AppendFields<"xCampo_VA03">(aOut, g); }, [&] { AppendFields<"xTexto_VA04">(aOut, g); });
    AttrAndText(
        aOut, "obsFisco", [&] { AppendFields<"xCampo_VA06">(aOut, g); }, [&] { AppendFields<"xTexto_VA07">(aOut, g); });
  });
}

// The template leaves the total element open on purpose: the service and retained-tax totals
// belong inside it and are added before the closing tag.
void TvizNFeCustomDataSet::ConvPartW(std::string& aOut) {
  AppendTemplate(
      aOut,
      "<total><ICMSTot>@w(vBC_W03)@w(vICMS_W04)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)"
      "@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)</ICMSTot>");
  ServiceAndRetainedTotals(aOut, false);
  aOut += "</total>";
}

void TvizNFeCustomDataSet::ServiceAndRetainedTotals(std::string& aOut, bool aIssqn310) {
  // These fields are fetched by name across all groups.
  WrapInto(aOut, "ISSQNtot", [&] {
    for (const char* f : {"vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22"})
      AppendFieldXml(aOut, Campo(f));
    // The additional fields come after the five of the older layout, inside the same ISSQNtot
    // element.
    if (aIssqn310)
      for (const char* f : {"dCompet_W22a", "vDeducao_W22b", "vOutro_W22c", "vDescIncond_W22d", "vDescCond_W22e",
                            "vISSRet_W22f", "cRegTrib_W22g"})
        AppendFieldXml(aOut, Campo(f));
  });
  WrapInto(aOut, "retTrib", [&] {
    for (const char* f : {"vRetPIS_W24", "vRetCOFINS_W25", "vRetCSLL_W26", "vBCIRRF_W27", "vIRRF_W28", "vBCRetPrev_W29",
                          "vRetPrev_W30"})
      AppendFieldXml(aOut, Campo(f));
  });
}

void TvizNFeCustomDataSet::ConvPartX(std::string& aOut) { TranspXml(aOut, false); }

// The order is fixed: trailers, then wagon and ferry when asked for, then the volumes. The transp
// element is opened in the first template and closed only at the end, so a return in between would
// leave it open.
void TvizNFeCustomDataSet::TranspXml(std::string& aOut, bool aWithVagaoBalsa) {
  AppendTemplate(aOut, "<transp>@x(modFrete_X02)");
  WrapInto(aOut, "transporta", [&] {
    AppendTemplate(aOut, "@x(CNPJ_X04)@x(CPF_X05)@x(xNome_X06)@x(IE_X07)@x(xEnder_X08)@x(xMun_X09)@x(UF_X10)");
  });
  WrapInto(aOut, "retTransp", [&] {
    AppendTemplate(aOut, "@x(vServ_X12)@x(vBCRet_X13)@x(pICMSRet_X14)@x(vICMSRet_X15)@x(CFOP_X16)@x(cMunFG_X17)");
  });
  WrapInto(aOut, "veicTransp", [&] { AppendTemplate(aOut, "@x(placa_X19)@x(UF_X20)@x(RNTC_X21)"); });
  EachGroup(aOut, "REBOQUE", "reboque");
  if (aWithVagaoBalsa) AppendTemplate(aOut, "@x(vagao_X25a)@x(balsa_X25b)");
  TXmlDataSetNFe* vol = G("VOL");
  vol->TagXML.clear();
  // The seals are written while the cursor of VOL stands on their volume, which places them inside
  // its element.
  for (vol->First(); !vol->Eof(); vol->Next()) GroupThen(aOut, "vol", vol, [&] { EachGroup(aOut, "LACRE", "lacres"); });
  aOut += "</transp>";
}

// The invoice is a single record of Y, while the instalments are records of the separate group
// DUP. The last instalment may still have been open when saving began; Salvar has posted it by the
// time this runs.
void TvizNFeCustomDataSet::ConvPartY(std::string& aOut) {
  WrapInto(aOut, "cobr", [&] {
    WrapInto(aOut, "fat", [&] { FL<"nFat_Y03", "vOrig_Y04", "vDesc_Y05", "vLiq_Y06">(aOut, "Y"); });
    TXmlDataSetNFe* dup = G("DUP");
    for (dup->First(); !dup->Eof(); dup->Next())
      WrapInto(aOut, "dup", [&] { AppendFields<"nDup_Y08", "dVenc_Y09", "vDup_Y10">(aOut, dup); });
  });
}

// The export and purchase data are read through the same group letter as the additional
// information but form elements of their own, so they are written after infAdic is closed.
void TvizNFeCustomDataSet::ConvPartZ(std::string& aOut) {
  WrapInto(aOut, "infAdic", [&] {
    AppendTemplate(aOut, "@z(infAdFisco_Z02)@z(infCpl_Z03)");
    ConvPartObsCont(aOut);
    ConvPartObsFisco(aOut);
    ConvPartProcRef(aOut);
  });
  ConvExporta(aOut);
  ConvPartCompra(aOut);
}

// Each record gives one element with the attr field as its attribute and the text field as its
// content. AttrAndText removes the element again for a record in which both are empty, so such
// records leave no trace.
static void ObsRecords(TvizNFeCustomDataSet& ds, std::string& aOut, TXmlDataSetNFe* g, const char* attr,
                       const char* text, const char* tag) {
  for (g->First(); !g->Eof(); g->Next())
    AttrAndText(
        aOut, tag, [&] { ds.AppendFieldXml(aOut, g->FieldByName(attr)); },
        [&] { ds.AppendFieldXml(aOut, g->FieldByName(text)); });
}

void TvizNFeCustomDataSet::ConvPartObsCont(std::string& aOut) {
  ObsRecords(*this, aOut, G("OBSCONT"), "xCampo_Z05", "xTexto_Z06", "obsCont");
}

void TvizNFeCustomDataSet::ConvPartObsFisco(std::string& aOut) {
  ObsRecords(*this, aOut, G("OBSFISCO"), "xCampo_Z08", "xTexto_Z09", "obsFisco");
}

void TvizNFeCustomDataSet::ConvPartProcRef(std::string& aOut) { EachGroup(aOut, "PROCREF", "procRef"); }

void TvizNFeCustomDataSet::ConvExporta(std::string& aOut) {
  WrapInto(aOut, "exporta", [&] { AppendTemplate(aOut, "@z(UFEmbarq_ZA02)@z(xLocEmbarq_ZA03)"); });
}

void TvizNFeCustomDataSet::ConvPartCompra(std::string& aOut) {
  WrapInto(aOut, "compra", [&] { AppendTemplate(aOut, "@z(xNEmp_ZB02)@z(xPed_ZB03)@z(xCont_ZB04)"); });
}

void TvizNFeCustomDataSet::ConvPartAutXML(std::string& aOut) {
  TXmlDataSetNFe* g = G("AUTXML");
  g->TagXML.clear();
  for (g->First(); !g->Eof(); g->Next()) WrapInto(aOut, "autXML", [&] { AppendGroupXml(aOut, g); });
}

// Nothing is written only when both groups are blank. The loop runs over DETEXPORT, so the
// indirect export data needs a record there to be written into.
void TvizNFeCustomDataSet::ConvPartDetExport(std::string& aOut) {
  TXmlDataSetNFe* ind = G("EXPORTIND");
  TXmlDataSetNFe* det = G("DETEXPORT");
  ind->TagXML = "exportInd";
  det->TagXML.clear();
  if (Blank(det) && Blank(ind)) return;
  for (det->First(); !det->Eof(); det->Next())
    WrapInto(aOut, "detExport", [&] {
      AppendGroupXml(aOut, det);
      AppendGroupXml(aOut, ind);
    });
}

void TvizNFeCustomDataSet::ConvPartM(std::string& aOut) {
  TXmlDataSetNFe* m = G("M");
  const TvizNFeXMLField* f = m->FieldByNameAt("vTotTrib_M02");
  if (!Blank(m)) AppendFieldXml(aOut, f);
}

void TvizNFeCustomDataSet::ConvPartNVE(std::string& aOut) {
  TXmlDataSetNFe* g = G("NVE");
  const TvizNFeXMLField* f = g->FieldByNameAt("NVE_I05a");
  if (Blank(g)) return;
  // The field is fetched once and reused: it gives the value of whichever record the cursor stands
  // on.
  for (g->First(); !g->Eof(); g->Next()) AppendFieldXml(aOut, f);
}

// The CANA fields are written in three runs because the daily supplies and the deductions belong
// between them.
void TvizNFeCustomDataSet::ConvPartCana(std::string& aOut) {
  WrapInto(aOut, "cana", [&] {
    FL<"safra_ZC02", "ref_ZC03">(aOut, "CANA");
    TXmlDataSetNFe* fd = G("FORDIA");
    for (fd->First(); !fd->Eof(); fd->Next()) {
      // A daily supply without a quantity is left out (its day is not looked at then).
      const std::size_t at = aOut.size();
      // The quantity is written first as a test, although the day has to precede it. If the text
      // did not grow, the supply is skipped. Otherwise the quantity is copied, cut off again, and
      // put back after the opening tag that carries the day as attribute.
      AppendFieldXml(aOut, fd->FieldByName("qtde_ZC06"));
      if (aOut.size() == at) continue;
      const std::string q = aOut.substr(at);
      aOut.resize(at);
      aOut += "<forDia ";
      AppendFieldXml(aOut, fd->FieldByName("dia_ZC05"));
      aOut += '>';
      aOut += q;
      aOut += "</forDia>";
    }
    FL<"qTotMes_ZC07", "qTotAnt_ZC08", "qTotGer_ZC09">(aOut, "CANA");
    EachGroup(aOut, "DEDUC", "deduc");
    FL<"vFor_ZC13", "vTotDed_ZC14", "vLiqFor_ZC15">(aOut, "CANA");
  });
}

}  // namespace vizNFeModel
