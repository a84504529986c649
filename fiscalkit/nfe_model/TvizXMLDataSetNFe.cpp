/*
 * Builds the groups of an NF-e document from an XML dictionary, manages their records and writes
 * their fields as XML. Loading fills the groups and the name indexes and attaches handlers that
 * number new records, copy the master's key into them and validate them before they are stored.
 * Incluir clears the previous document and opens a record in each group without a master;
 * IncluirPart and SalvarPart then add records group by group. The XML methods read just the
 * current record of a group, so the caller positions the groups first.
 */
#include "fiscalkit/nfe_model/TvizXMLDataSetNFe.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace vizNFeModel {

using namespace vizNFe;

TvizXMLDataSetNFe::TvizXMLDataSetNFe() = default;
TvizXMLDataSetNFe::~TvizXMLDataSetNFe() = default;

void TvizXMLDataSetNFe::SetXMLDicionario(const std::string& aPath) {
  dicionario_ = aPath;
  // The indexes hold plain pointers to objects owned by groups_, so all three are emptied
  // together. Group and field pointers obtained before this call are invalid after it.
  groups_.clear();
  groupIndex_.clear();
  fieldIndex_.clear();
  LoadDataSets();
}

// Only a lower-case "s" switches a flag on.
static bool Flag(const xml::Node& n, const char* name) { return n.Attribute(name) == "s"; }

void TvizXMLDataSetNFe::LoadDataSets() {
  if (!FileExistsText(dicionario_))
    throw EvizDataSetFileNotFoundException::CreateFmt("Arquivo: %s não encontrado.", {dicionario_}, DiretorioLogErro);
  xml::Document doc;
  try {
    doc = xml::Document::LoadFile(dicionario_);
  } catch (const std::exception&) {
    throw EvizDataSetLoadTemplateException::CreateFmt("Erro no arquivo %s .", {dicionario_}, DiretorioLogErro);
  }
  // Declared outside the loops on purpose of carrying over: a field element without "nome" or
  // "tamanho" takes the last value seen, even one from the preceding group. After a field of size
  // 60, one with no size also gets 60.
  std::string nome;
  int tamanho = 0;
  for (const xml::Node& g : doc.Root().Children()) {
    if (!g.IsElement()) continue;
    auto group = std::make_unique<TXmlDataSetNFe>(g.Name());
    TXmlDataSetNFe* gp = group.get();
    gp->DiretorioLogErro = DiretorioLogErro;
    std::vector<xml::Node> parts;
    for (const xml::Node& c : g.Children())
      if (c.IsElement()) parts.push_back(c);
    if (!parts.empty()) {
      for (const xml::Node& fe : parts[0].Children()) {
        if (!fe.IsElement()) continue;
        if (fe.HasAttribute("nome")) nome = fe.Attribute("nome");
        if (fe.HasAttribute("tamanho")) tamanho = std::atoi(fe.Attribute("tamanho").c_str());
        // FindField ignores case, so the spelling is compared as well: just an exact repeat within
        // the group is skipped.
        if (gp->FindField(nome) && gp->FindField(nome)->FieldName == nome) continue;
        auto f = std::make_unique<TvizNFeXMLField>(gp, static_cast<int>(gp->Fields().size()));
        f->SetFieldName(nome);
        f->PermiteEscapar = Flag(fe, "escape");
        // Escaping lengthens the text, so such a field may store 20 characters more than its
        // mapped size: 60 becomes 80.
        f->Size = f->PermiteEscapar ? tamanho + 20 : tamanho;
        f->TamanhoMapeadoDataSet = tamanho;
        f->Required = Flag(fe, "requerido");
        f->GeraTagVazia = Flag(fe, "tagvazia");
        f->Visible = Flag(fe, "visible");
        f->TpNode = fe.Attribute("tpnode");
        f->IsElement = f->TpNode == "elemento";
        if (fe.HasAttribute("enum")) f->SetEnum(fe.Attribute("enum"));
        f->Dica = fe.Attribute("dica");
        f->DisplayLabel = fe.HasAttribute("display") ? fe.Attribute("display") : nome;
        f->SetRec(fe.Attribute("rec"));
        f->DiretorioLogErro = DiretorioLogErro;
        TvizNFeXMLField* fp = gp->AddField(std::move(f));
        // When several groups declare the same field name, the first one loaded keeps the entry,
        // and that is the field Campo returns.
        fieldIndex_.emplace(Upper(nome), fp);
      }
    }
    groups_.push_back(std::move(group));
    groupIndex_.emplace(gp->Name(), gp);
    // The second child element carries the link attributes and must be present even for a group
    // without a master.
    if (parts.size() < 2)
      throw EvizDataSetLoadTemplateException("Erro ao criar lista de datasets.", DiretorioLogErro);
    gp->XMLMasterSource = parts[1].Attribute("mastersource");
    gp->XMLMasterField = parts[1].Attribute("masterfield");
    gp->XMLKeyField = parts[1].Attribute("keyfield");
    // The handlers capture this, so the object has to stay at the same address for as long as its
    // groups are in use.
    gp->BeforePost = [this](TXmlDataSetNFe& d) { DataSetBeforePost(d); };
    gp->BeforeInsert = [this](TXmlDataSetNFe& d) { DataSetBeforeInsert(d); };
    gp->AfterInsert = [this](TXmlDataSetNFe& d) { DataSetAfterInsert(d); };
  }
  // Linking waits until all groups are loaded, because a group may name a master that comes later
  // in the dictionary.
  if (activeMaster_) SetActiveMasterSource(true);
}

TXmlDataSetNFe* TvizXMLDataSetNFe::FindDataSetOrNull(const std::string& aName) const {
  auto it = groupIndex_.find(Upper(aName));
  return it == groupIndex_.end() ? nullptr : it->second;
}

TXmlDataSetNFe* TvizXMLDataSetNFe::FindDataSet(const std::string& aName) const {
  if (auto* g = FindDataSetOrNull(aName)) return g;
  throw EvizDataSetException::CreateFmt("Parte %s não encontrada.", {Upper(aName)}, DiretorioLogErro);
}

TvizNFeXMLField* TvizXMLDataSetNFe::Campo(const std::string& aNome) const {
  auto it = fieldIndex_.find(Upper(aNome));
  if (it == fieldIndex_.end())
    throw EvizDataSetFieldNotFoundException::CreateFmt("Campo %s não encontrado", {aNome}, DiretorioLogErro);
  return it->second;
}

void TvizXMLDataSetNFe::IncluirPart(const std::string& aPartXml) {
  TXmlDataSetNFe* g = FindDataSet(aPartXml);
  // A pending record with data is stored and a blank one is dropped. Left to Append, a pending
  // record would be posted and its required fields checked.
  if (g->Editing()) {
    if (GroupHasData(g))
      g->Post();
    else
      g->Cancel();
  }
  g->Append();
}

void TvizXMLDataSetNFe::SalvarPart(const std::string& aPartXml) {
  TXmlDataSetNFe* g = FindDataSet(aPartXml);
  // Without a pending record this does nothing, so saving a part twice is harmless.
  if (g->Editing()) g->Post();
}

void TvizXMLDataSetNFe::Incluir() {
  try {
    ClearDataSets();
    // Groups with a master get no record here, since how many they need depends on the document;
    // IncluirPart opens those.
    for (auto& g : groups_)
      if (g->XMLMasterSource.empty()) g->Append();
  } catch (const EvizDataSetException& e) {
    throw EvizNFeDataSetException(e.Message(), DiretorioLogErro);
  }
}

void TvizXMLDataSetNFe::SetActiveMasterSource(bool aActive) {
  activeMaster_ = aActive;
  for (auto& g : groups_) {
    if (aActive && !g->XMLMasterSource.empty())
      g->LinkMaster(FindDataSet(g->XMLMasterSource));
    else
      g->LinkMaster(nullptr);
  }
}

// Leaves every group active and without records. The counters in handles_ are not reset, so
// numbering runs on: if the last handle given in a group was 3, its next record gets 4.
void TvizXMLDataSetNFe::ClearDataSets() {
  for (auto& g : groups_) {
    g->Cancel();
    g->EmptyDataSet();
    g->SetActive(false);
    g->SetActive(true);
    if (g->RecordCount() > 0)
      throw EvizDataSetException::CreateFmt("Erro ao Liberar memória para próxima NFe em (%s) ", {g->Name()},
                                            DiretorioLogErro);
  }
}

bool TvizXMLDataSetNFe::GroupHasData(TXmlDataSetNFe* aGroup) const {
  for (const auto& f : aGroup->Fields()) {
    // Hidden fields, the handle and the field named by XMLMasterField do not count as data, so a
    // record that holds nothing else is treated as blank.
    if (!f->Visible || f->FieldName == "handle" || f->FieldName == aGroup->XMLMasterField) continue;
    if (!f->AsString().empty()) return true;
  }
  return false;
}

int TvizXMLDataSetNFe::NextHandle(TXmlDataSetNFe* aGroup, bool aAdvance) {
  // A group seen for the first time starts at 0, so its first record gets handle 1. Without
  // aAdvance the last number given is returned.
  int& v = handles_[aGroup->Name()];
  if (aAdvance) ++v;
  return v;
}

std::string TvizXMLDataSetNFe::GetVerProc() {
  TXmlDataSetNFe* b = FindDataSet("B");
  TvizNFeXMLField* f = b->FieldByName("verProc_B27");
  // The default is written only while the group is being edited, since SetAsString raises
  // otherwise.
  if (f->AsString().empty() && b->Editing()) f->SetAsString("Versao Aplicativo9");
  return f->AsString();
}

// Runs inside Post before the rows change, so an exception leaves the record pending for
// correction. Text made up of blanks, tabs and line breaks counts as blank: it fails a required
// field and skips the enumeration check of an optional one.
void TvizXMLDataSetNFe::DataSetBeforePost(TXmlDataSetNFe& aGroup) {
  for (const auto& f : aGroup.Fields()) {
    const std::string& v = f->AsString();
    bool blank = v.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!blank) {
      f->ValidarConteudo();
    } else if (f->Required) {
      throw EvizDataSetException::CreateFmt("O Campo [%s] referente a [%s] deve ser preenchido.%s",
                                            {f->FieldName, f->DisplayLabel, f->HintText()}, DiretorioLogErro);
    }
  }
  // Runs on the post of any group, so the dictionary must define group B with verProc_B27 or no
  // record can be stored.
  GetVerProc();
}

void TvizXMLDataSetNFe::DataSetBeforeInsert(TXmlDataSetNFe& aGroup) {
  // Append calls this before it posts a pending record, so a blank one is dropped here and not
  // validated.
  if (aGroup.Editing() && !GroupHasData(&aGroup)) aGroup.Cancel();
}

void TvizXMLDataSetNFe::DataSetAfterInsert(TXmlDataSetNFe& aGroup) {
  // The group is already in insert state, which SetAsString needs. Each group must have a "handle"
  // field, or the insert raises.
  const int h = NextHandle(&aGroup, true);
  aGroup.FieldByName("handle")->SetAsString(std::to_string(h));
  if (!aGroup.XMLMasterSource.empty()) {
    TXmlDataSetNFe* m = FindDataSet(aGroup.XMLMasterSource);
    // This copy is what ties the record to its master: if the master's field holds 2, the key
    // becomes 2 and Matches pairs the two. The master therefore needs its current or pending
    // record first; without one the key is empty.
    aGroup.FieldByName(aGroup.XMLKeyField)->SetAsString(m->FieldByName(aGroup.XMLMasterField)->AsString());
  }
}

// Plain letters for the accented letters of Portuguese (UTF-8 pairs).
static std::string RemoveAccentsText(const std::string& s) {
  // The two tables run in parallel, 24 lower-case and 24 upper-case letters, so an entry added to
  // one needs its partner in the other and a new bound in the loop below.
  static const char* kFrom[] = {"á","à","â","ã","ä","é","è","ê","ë","í","ì","î","ï","ó","ò","ô","õ","ö","ú","ù","û","ü","ç","ñ",
                                "Á","À","Â","Ã","Ä","É","È","Ê","Ë","Í","Ì","Î","Ï","Ó","Ò","Ô","Õ","Ö","Ú","Ù","Û","Ü","Ç","Ñ"};
  static const char kTo[] = "aaaaaeeeeiiiiooooouuuucnAAAAAEEEEIIIIOOOOOUUUUCN";
  // All the listed letters start with the byte C3 in UTF-8, so text without it is returned as it
  // is.
  if (s.find_first_of("\xC3") == std::string::npos) return s;
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool done = false;
    if (static_cast<unsigned char>(s[i]) == 0xC3 && i + 1 < s.size())
      for (int k = 0; k < 48; ++k)
        if (s.compare(i, 2, kFrom[k]) == 0) {
          r += kTo[k];
          // Skips the letter's second byte: C3 A7 C3 A3 6F, which is "ção", becomes "cao".
          ++i;
          done = true;
          break;
        }
    // A letter outside the table is copied byte by byte and so comes out unchanged.
    if (!done) r += s[i];
  }
  return r;
}

// Nothing is escaped here; fields with PermiteEscapar were escaped when the value was assigned.
std::string TvizXMLDataSetNFe::XmlValue(const std::string& aValue) const { return RemoveAccentsText(aValue); }

std::string TvizXMLDataSetNFe::FieldToXml(const TXmlFieldNFe* aField) const {
  if (!aField->Visible) return {};
  const std::string& v = aField->AsString();
  // The text NULL, in any case, suppresses the field even when GeraTagVazia is set. An empty value
  // is written just for fields with that flag, as a tag pair with nothing between.
  if (v.size() == 4 && Upper(v) == "NULL") return {};
  if (!aField->GeraTagVazia && v.empty()) return {};
  const std::string& tag = aField->Tag();
  std::string r;
  if (aField->IsElement) {
    // The 5 covers the brackets and the slash around the two tags.
    r.reserve(tag.size() * 2 + v.size() + 5);
    r += '<';
    r += tag;
    r += '>';
    r += XmlValue(v);
    r += "</";
    r += tag;
    r += '>';
  } else {
    r = tag + "=\"" + XmlValue(v) + "\"";
  }
  return r;
}

std::string TvizXMLDataSetNFe::FieldNameToXml(TXmlDataSetNFe* aGroup, const std::string& aName) const {
  return FieldToXml(aGroup->FieldByName(aName));
}

// The XML follows the order of aNames, not that of the dictionary, and an unknown name raises.
std::string TvizXMLDataSetNFe::FieldListToXml(TXmlDataSetNFe* aGroup, std::initializer_list<const char*> aNames) const {
  std::string r;
  for (const char* n : aNames) r += FieldToXml(aGroup->FieldByName(n));
  return r;
}

std::string TvizXMLDataSetNFe::GroupToXml(TXmlDataSetNFe* aGroup) const {
  bool any = false;
  for (const auto& f : aGroup->Fields())
    if (f->Visible && !f->AsString().empty()) {
      any = true;
      break;
    }
  // A group without any visible value writes nothing at all, not even the fields flagged
  // GeraTagVazia.
  if (!any) return {};
  std::string r;
  for (const auto& f : aGroup->Fields()) r += FieldToXml(f.get());
  if (aGroup->TagXML.empty()) return r;
  return "<" + aGroup->TagXML + ">" + r + "</" + aGroup->TagXML + ">";
}

// Replaces references of the form @(BverProc_B27): the first character names the group and the
// rest the field, while @(B*) writes the whole group. Group names used in templates are therefore
// one character long.
std::string TvizXMLDataSetNFe::ExpandTemplate(const std::string& aTemplate) const {
  std::string r, ref;
  bool inRef = false;
  for (char c : aTemplate) {
    if (c == '@') {
      inRef = true;
      ref.clear();
    } else if (c == ')') {
      if (inRef && !ref.empty()) {
        TXmlDataSetNFe* g = FindDataSet(ref.substr(0, 1));
        std::string name = FirstChars(ref.substr(1), 100);
        r += name == "*" ? GroupToXml(g) : FieldToXml(g->FieldByName(name));
      }
      inRef = false;
      ref.clear();
    } else if (inRef) {
      // An opening parenthesis is dropped both inside and outside a reference, and a closing one
      // is not copied either, so a template cannot put literal parentheses into the output.
      if (c != '(') ref += c;
    } else if (c != '(') {
      r += c;
    }
  }
  return r;
}

}  // namespace vizNFeModel
