// The walk over an XML Schema that turns one element into the dataset tree of
// TvizCustomXsdDataset: which groups get a dataset, how fields are named, which XPath each
// field carries and how detail records are keyed to their master record.
#include <algorithm>
#include <array>
#include "fiscalkit/foundation/XsdDocumentDataSet.h"
#include "fiscalkit/foundation/XsdTreeRecord.h"
#include "platform/rtl/StrUtils.h"

namespace vizXsd {

namespace {

// ParseNode acts on these element names and skips others, so an annotation adds nothing to the
// tree; IsSimpleNode uses the same list to tell whether an element has content to walk.
const std::array<const char*, 9> kStructural = {"simpleType", "complexType", "sequence",       "choice",   "all",
                                                "element",    "attribute",   "complexContent", "extension"};

bool IsStructural(const std::string& name) {
  return std::any_of(kStructural.begin(), kStructural.end(), [&](const char* n) { return name == n; });
}

// XPath 1.0 literals have no escape character, so the delimiter follows the content: ab becomes
// 'ab', while a text with an apostrophe is put between double quotes.
std::string Literal(const std::string& s) {
  if (s.find('\'') == std::string::npos) return "'" + s + "'";
  return "\"" + s + "\"";
}

// First descendant element (depth first) with that local name.
xml::Node FindDescendant(xml::Node node, const char* localName) {
  for (xml::Node c : node.Children()) {
    if (c.Name() == localName) return c;
    if (xml::Node d = FindDescendant(c, localName)) return d;
  }
  return {};
}

// Marks a step whose own inner steps are repeated by repeating it.
class InnerStep {
 public:
  // The depth is a counter and not a flag, so nested guards still work: CreateNewDataSet holds one
  // while it calls CreateField, and steps are recorded only at depth 0. The destructor also lowers
  // it when an exception leaves the scope.
  explicit InnerStep(int& aDepth) : fDepth(aDepth) { ++fDepth; }
  ~InnerStep() { --fDepth; }
  // A copy would lower the shared counter a second time.
  InnerStep(const InnerStep&) = delete;
  InnerStep& operator=(const InnerStep&) = delete;

 private:
  int& fDepth;
};

}  // namespace

// The pair to restore when an element's dataset ends. Both stay null when the element started no
// dataset or was the start node.
struct TvizCustomXsdDataset::SavedDataSets {
  TvizXsdClientDataSet* Owner = nullptr;
  TvizXsdClientDataSet* Current = nullptr;
};

// Two modes. While a start node is still sought, only its name counts and maxOccurs is ignored;
// once BeginElementDataSet has cleared fStartNode, an element starts a dataset when it may repeat.
// "unbounded" and "3" give true; "1", "0" and a missing attribute give false.
bool TvizCustomXsdDataset::StartsDataSet(xml::Node aNode, const std::string& aStartNode) const {
  if (!aStartNode.empty()) return GetNodeName(aNode) == aStartNode;
  if (!aNode.HasAttribute("maxOccurs")) return false;
  std::string max = aNode.Attribute("maxOccurs");
  if (max == "unbounded") return true;
  int n = 1;
  try {
    std::size_t used = 0;
    n = std::stoi(max, &used);
    // stoi stops at the first non-digit, so "2x" would read as 2; comparing the characters used
    // (1) with the length (2) turns it back into 1, a single occurrence.
    if (used != max.size()) n = 1;
  } catch (...) {
    n = 1;
  }
  return n > 1;
}

// Only direct children are looked at. An element with no children, or with just an annotation,
// counts as simple and becomes one field in ParseElement.
bool TvizCustomXsdDataset::IsSimpleNode(xml::Node aNode) {
  for (xml::Node c : aNode.Children())
    if (IsStructural(c.Name())) return false;
  return true;
}

// In a qualified main schema, names are relevant without a lookup. Otherwise only elements
// declared directly under its xsd:schema are. The raw attribute text is compared, so a schema
// without elementFormDefault takes the lookup, although ElementFormDefault() answers true for it.
bool TvizCustomXsdDataset::IsNamespaceRelevant(const std::string& aElementName) const {
  TvizXmlSchema* main = MainSchema();
  if (!main) return false;
  if (main->ElementFormDefaultText() == "qualified") return true;
  return static_cast<bool>(
      main->Document().SelectSingleNode("/xsd:schema/xsd:element[@name=" + Literal(aElementName) + "]"));
}

// Accepts the restriction itself or a node that contains one; without a restriction the inherited
// limit is the answer.
int TvizCustomXsdDataset::MaxLengthOf(xml::Node aNode) const {
  // The restriction's own length facets, within what the types it derives from already allow
  // (0: no limit). Nothing is ever held shorter than the schema accepts.
  int limite = fLimiteHerdado;
  xml::Node r = aNode && aNode.Name() == "restriction" ? aNode : FindDescendant(aNode, "restriction");
  if (!r) return limite;
  for (xml::Node facet : r.Children()) {
    const std::string n = facet.Name();
    if ((n != "maxLength" && n != "length") || !facet.HasAttribute("value")) continue;
    std::string v = facet.Attribute("value");
    int valor = 0;
    try {
      std::size_t used = 0;
      valor = std::stoi(v, &used);
      if (used != v.size()) valor = -1;
    } catch (...) {
      valor = -1;
    }
    // Text that is not a whole number was turned into -1 above, so it raises the same error as a
    // negative length.
    if (valor < 0) throw rtl::EConvertError("'" + v + "' is not a valid integer value");
    // Lengths of base64 data count octets: four characters carry three.
    if (rtl::ContainsText(r.Attribute("base"), "base64Binary")) valor = (valor + 2) / 3 * 4;
    // The tighter limit wins, and 0 counts as no limit yet: with 60 inherited, a maxLength of 100
    // leaves 60 and one of 20 gives 20. A base64 length of 20 octets arrives here as 28, since (20
    // + 2) / 3 = 7 groups of 4 characters.
    if (limite == 0 || valor < limite) limite = valor;
  }
  return limite;
}

// Mapping files hold paths from the top of the schema, while the walk's paths restart at the start
// node, so the part cut off there is put back first. CT-e searches the section named after the
// principal dataset and finds nothing before that dataset exists; MDF-e uses one configured
// section.
std::string TvizCustomXsdDataset::MappedFieldName(const std::string& aXPath) const {
  std::string full = JoinXPath(fXpathStartNode, aXPath);
  if (fFamily == TvizXsdFamily::CTe) {
    if (!fDsPrincipal) return {};
    return fMapping.FindFieldNameByXpath(fDsPrincipal->Name(), full);
  }
  std::string name = fMapping.FindFieldNameByXpath(fFieldNamesSection, full);
  // Second try for MDF-e: if the path begins with fElementName, that text is cut off and the rest
  // looked up. With "doc" as the element name, "doc/a/b" is searched again as "/a/b".
  if (name.empty() && !fElementName.empty() && full.rfind(fElementName, 0) == 0) {
    full.erase(0, fElementName.size());
    name = fMapping.FindFieldNameByXpath(fFieldNamesSection, full);
  }
  return name;
}

// aKind selects the field class: "FieldLink" marks the place of a child dataset, "HandleField"
// holds a key, and other values are the schema type of a value field. The step is recorded before
// the duplicate check, so the record also holds calls that end up adding no field.
void TvizCustomXsdDataset::CreateField(TvizXsdClientDataSet* aDataSet, const std::string& aName, int aSize,
                                       bool aBidirectional, const std::string& aXPath, const std::string& aKind) {
  if (!aDataSet) return;  // before the start node nothing is kept
  if (fRecord && fInnerStep == 0)
    fRecord->Add({TreeRecord::Step::Kind::Field, fRecord->PositionOf(aDataSet), aSize, aBidirectional, aName, aXPath,
                  aKind, {}});
  bool mdfe = fFamily == TvizXsdFamily::MDFe;
  // A path met again through another branch of a choice (the NF-e taxes list IPI in two) is the
  // same element: the field already made for it serves both.
  if (aKind != "FieldLink" && aKind != "HandleField" && !aXPath.empty() && HasValueFieldAt(aDataSet, aXPath)) return;
  std::string candidate;
  if (mdfe) {
    candidate = aName;
    // Taken names get a counter: with "x" and "x1" present, the next one is "x2".
    for (int i = 1; aDataSet->FindField(candidate); ++i) candidate = aName + std::to_string(i);
  } else {
    // CT-e fields are numbered by position, so the fourth field is "Campo4" unless the mapping
    // names it.
    candidate = "Campo" + std::to_string(aDataSet->FieldCount() + 1);
  }
  std::unique_ptr<data::TField> field;
  std::string fieldName = candidate;
  // Links and keys keep the given name without counter or mapping, because other code finds them
  // by that exact name, as the master/detail index does with the key fields.
  if (aKind == "FieldLink") {
    fieldName = aName;
    if (mdfe) {
      auto f = std::make_unique<vizMDFe::TVizMDFeFieldLink>();
      f->SetBidirecional(aBidirectional);
      field = std::move(f);
    } else {
      field = std::make_unique<vizCTe::TVizFieldLink>();
    }
  } else if (aKind == "HandleField") {
    fieldName = aName;
    IvizXSDField* b;
    if (mdfe) {
      auto f = std::make_unique<vizMDFe::TVizMDFeHandleField>();
      b = f.get();
      field = std::move(f);
    } else {
      auto f = std::make_unique<vizCTe::TVizHandleField>();
      b = f.get();
      field = std::move(f);
    }
    // For a key, the path only tells which dataset it points to: without one its own dataset, with
    // one the owner. CreateNewDataSet relies on this and creates the master key before it makes
    // the new dataset the owner.
    b->SetDataSetLink(aXPath.empty() ? aDataSet : fOwnerDataset);
  } else {
    if (!aXPath.empty() && !fMapping.IsEmpty()) {
      std::string mapped = MappedFieldName(aXPath);
      if (!mapped.empty()) fieldName = mapped;
    }
    // aSize is the schema's limit (0: none): the field holds every value the schema accepts and
    // refuses a longer one.
    if (mdfe) {
      // 255 is still a string field and 256 becomes a blob, but only for MDF-e and only with
      // UseFieldLength on. CT-e uses the string field for any size.
      if (UseFieldLength && aSize >= 256) field = std::make_unique<vizMDFe::TvizXSDMDFeBlobField>();
      else field = std::make_unique<vizMDFe::TvizXSDMDFeStringField>(aSize);
    } else {
      field = std::make_unique<vizCTe::TVizXSDStringField>(aSize);
    }
    field->SetDisplayWidth(20);
  }
  IvizXSDField* binding = XsdBinding(field.get());
  field->SetFieldName(fieldName);
  field->SetName(fieldName);
  // The label keeps the schema's name even where the mapping or a counter changed the field name.
  field->SetDisplayLabel(aName);
  if (mdfe) binding->SetXsdType(aKind);
  binding->XPath().Add(aXPath);
  // The dataset takes ownership here and the local pointer becomes null, so name, label and
  // binding are set before this line.
  aDataSet->AddField(std::move(field));
  AddLog("Create Field - nome: " + fieldName + ", tipo: " + aKind + ", xpath: " + aXPath +
         ", prefix: " + fCurrentNsPrefix);
}

// Answers from a set of upper-cased paths kept per dataset, which spares a scan of the whole field
// list for each new field.
bool TvizCustomXsdDataset::HasValueFieldAt(TvizXsdClientDataSet* aDataSet, const std::string& aXPath) {
  // Paths compare ignoring case, as the fields' lists do; only the fields added since the last
  // question are read.
  KnownPaths& known = fKnownPaths[aDataSet];
  // Fewer fields than were already read means that some were removed, so the set is rebuilt from
  // the first field.
  if (known.read > aDataSet->FieldCount()) known = {};
  for (; known.read < aDataSet->FieldCount(); ++known.read) {
    IvizXSDField* b = XsdBinding(aDataSet->Fields(known.read));
    // Keys and links are left out because they can carry the path of a group itself. A repeating
    // element of a simple type has its value at that very path, and counting the master key would
    // suppress that value field.
    if (b && !b->IsHandle() && !b->IsLink())
      for (const std::string& p : b->XPath().Lines()) known.paths.insert(rtl::AnsiUpperCase(p));
  }
  return known.paths.count(rtl::AnsiUpperCase(aXPath)) > 0;
}

// Builds the dataset with its own key and, for an ordinary detail, ties it to the current owner.
// The start node's dataset comes with an empty path and a bidirectional one has no single master,
// so both skip that part and leave fOwnerDataset as it was.
void TvizCustomXsdDataset::CreateNewDataSet(const std::string& aName, const std::string& aXPath, bool aBidirectional,
                                            const std::string& aTypeName) {
  if (fRecord && fInnerStep == 0)
    fRecord->Add({TreeRecord::Step::Kind::DataSet, fRecord->PositionOf(fOwnerDataset), 0, aBidirectional, aName,
                  aXPath, aTypeName, {}});
  InnerStep inner(fInnerStep);
  auto owned = std::make_unique<TvizXsdClientDataSet>(fFamily);
  // The raw pointer stays usable after the move below, since the list then owns the dataset.
  TvizXsdClientDataSet* ds = owned.get();
  ds->SetName(aName);
  ds->SetXPath(aXPath);
  if (fFamily == TvizXsdFamily::MDFe) ds->SetTypeName(aTypeName);
  fDataSetList.Add(std::move(owned));
  if (fRecord) fRecord->positions[ds] = fDataSetList.Count() - 1;
  AddLog("NOVO DATASET - nome: " + aName + ", xpath: " + aXPath);
  fCurrentDataset = ds;
  CreateField(ds, KeyName(), 255, false, "", "HandleField");
  // The detail gets a second key named after its master. Under a master called "A", the field is
  // KeyName() + "_A"; it is indexed and matched against the master's own key, so the detail shows
  // just the rows of the current master record.
  if (!aBidirectional && !aXPath.empty() && fOwnerDataset) {
    std::string masterKey = std::string(KeyName()) + "_" + fOwnerDataset->Name();
    CreateField(ds, masterKey, 255, false, aXPath, "HandleField");
    ds->SetMasterSource(fOwnerDataset->DataSource());
    ds->SetIndexFieldNames(masterKey);
    ds->SetMasterFields(KeyName());
    if (fFamily == TvizXsdFamily::MDFe) ds->SetMasterName(fOwnerDataset->Name());
    // This comes last because the lines above still need the old owner as master. Groups found
    // deeper now hang from this dataset until EndElementDataSet puts the old owner back.
    fOwnerDataset = ds;
  }
}

// Closes the field list. The event runs before CreateDataSet, so a handler still sees the dataset
// before it is opened and can adjust its fields. The inner step keeps whatever happens in the
// handler out of the record.
void TvizCustomXsdDataset::FinishDataSet(TvizXsdClientDataSet* aDataSet) {
  if (!aDataSet) return;
  if (fRecord && fInnerStep == 0)
    fRecord->Add({TreeRecord::Step::Kind::Finish, fRecord->PositionOf(aDataSet), 0, false, {}, {}, {}, {}});
  InnerStep inner(fInnerStep);
  AddLog("FIM DO DATASET " + aDataSet->Name());
  if (OnBeforeCreateNewDataSet) OnBeforeCreateNewDataSet(*aDataSet);
  // The set is keyed by address and may be outdated after the event, so it is dropped.
  fKnownPaths.erase(aDataSet);
  aDataSet->CreateDataSet();
}

// Opens the dataset of an element that needs one and returns what EndElementDataSet must restore.
// The caller's path is changed for the start node: it is emptied, so that the paths below begin at
// that element.
TvizCustomXsdDataset::SavedDataSets TvizCustomXsdDataset::BeginElementDataSet(bool aStarts, const std::string& aName,
                                                                              std::string& aPath, bool aBidirectional,
                                                                              const std::string& aTypeName,
                                                                              bool aAbstract) {
  SavedDataSets saved;
  if (!aStarts) return saved;
  // Until the start node is found, StartsDataSet accepts only its name. A different name here
  // therefore means a group inside the document.
  if (aName != fStartNode) {
    std::string own = JoinXPath(aPath, aName);
    // The link goes into the parent, so it must be made before CreateNewDataSet changes
    // fCurrentDataset. Its position among the parent's fields also decides where the XML writer
    // places the group.
    CreateField(fCurrentDataset, aName, 255, aBidirectional, own, "FieldLink");
    saved.Owner = fOwnerDataset;
    saved.Current = fCurrentDataset;
    ++fLogIndentLevel;
    CreateNewDataSet(aName, own, aBidirectional, aTypeName);
    return saved;
  }
  CreateNewDataSet(aName, "", false, aTypeName);
  // The start node's dataset is the first one created, hence position 0.
  fDsPrincipal = fDataSetList.GetItems(0);
  if (fFamily == TvizXsdFamily::MDFe) fDsPrincipal->SetAbstrato(aAbstract);
  fOwnerDataset = fDsPrincipal;
  // Clearing the name switches StartsDataSet from matching names to reading maxOccurs.
  fStartNode.clear();
  // The path above the start node is kept for MappedFieldName, which joins it to the shortened
  // paths again.
  fXpathStartNode = aPath;
  if (fRecord) fRecord->Add({TreeRecord::Step::Kind::Principal, -1, 0, aAbstract, fXpathStartNode, {}, {}, {}});
  aPath.clear();
  return saved;
}

// Finishes the dataset and goes back to the enclosing one. After the start node both pointers
// become null, and CreateField ignores calls without a dataset.
void TvizCustomXsdDataset::EndElementDataSet(bool aStarts, const SavedDataSets& aSaved) {
  if (!aStarts) return;
  FinishDataSet(fCurrentDataset);
  fCurrentDataset = aSaved.Current;
  fOwnerDataset = aSaved.Owner;
  --fLogIndentLevel;
}

void TvizCustomXsdDataset::NameAssociation(TvizXsdClientDataSet* aDataSet, const std::string& aName) {
  if (fRecord)
    fRecord->Add({TreeRecord::Step::Kind::AssociationName, fRecord->PositionOf(aDataSet), 0, false, aName, {}, {}, {}});
  aDataSet->SetAssociationName(aName);
}

// Tells whether two types contain each other. If an element "b" of type TB is met inside dataset
// "a" of type TA, the answer is true when TB declares an element "a" of type TA with maxOccurs
// "unbounded".
bool TvizCustomXsdDataset::IsBidirectionalType(const std::string& aName, const std::string& aType,
                                               const std::string& aCurrentName, const std::string& aCurrentType) {
  TvizXmlSchema* saved = fCurrentXmlSchema;
  try {
    xml::Node def;
    try {
      // FindReference may move fCurrentXmlSchema to the schema that declares the type. That schema
      // is needed for the query below, while the walk itself must go on in the old one.
      def = FindReference(aType);
    } catch (const vizMDFe::EvizXSDMDFeException&) {
      // A type that cannot be found just means no mutual relation; other errors reach the outer
      // handler and are raised as the family's root exception.
      def = {};
    }
    TvizXmlSchema* found = fCurrentXmlSchema;
    fCurrentXmlSchema = saved;
    if (!def) return false;
    // The type is compared as written, prefix included.
    xml::Node el = found->Document().SelectSingleNode("/xsd:schema//xsd:complexType[@name=" + Literal(aType) +
                                                      "]//xsd:element[@name=" + Literal(aCurrentName) + "]");
    if (!el) return false;
    return rtl::SameText(el.Attribute("type"), aCurrentType) && rtl::SameText(el.Attribute("maxOccurs"), "unbounded");
  } catch (const std::exception& e) {
    fCurrentXmlSchema = saved;
    RaiseRoot(fFamily, e.what());
  }
}

// Builds the table that pairs records of two mutually containing groups. For "X" and "Y" it is
// named "X_Y" and has the keys XSDDS_ID, XSDDS_ID_X and XSDDS_ID_Y, with X as master.
// fCurrentDataset is left alone, so the walk continues in the group it was in.
void TvizCustomXsdDataset::CreateAssociativeDataSet(const std::string& a, const std::string& aTypeA,
                                                    const std::string& b, const std::string& aTypeB) {
  if (fRecord && fInnerStep == 0)
    fRecord->Add({TreeRecord::Step::Kind::Associative, -1, 0, false, a, aTypeA, b, aTypeB});
  InnerStep inner(fInnerStep);
  auto owned = std::make_unique<TvizXsdClientDataSet>(fFamily);
  TvizXsdClientDataSet* ds = owned.get();
  ds->SetName(a + "_" + b);
  ds->SetTypeName(aTypeA + "_" + aTypeB);
  ds->SetAssociativo(true);
  ds->SetAssociationName(a + "_" + b);
  ds->SetMasterName(a);
  fDataSetList.Add(std::move(owned));
  if (fRecord) fRecord->positions[ds] = fDataSetList.Count() - 1;
  AddLog("NOVO DATASET ASSOCIATIVO - nome: " + ds->Name() + ", type: " + ds->TypeName());
  CreateField(ds, "XSDDS_ID", 255, false, "", "HandleField");
  CreateField(ds, "XSDDS_ID_" + a, 255, false, "", "HandleField");
  CreateField(ds, "XSDDS_ID_" + b, 255, false, "", "HandleField");
  // The master source needs an existing dataset; without one the table keeps only the master's
  // name.
  if (TvizXsdClientDataSet* master = GetDataSetByName(a)) {
    ds->SetMasterSource(master->DataSource());
    ds->SetIndexFieldNames("XSDDS_ID_" + a);
    ds->SetMasterFields("XSDDS_ID");
  }
  FinishDataSet(ds);
}

// Dispatches on the kind of schema node. aName is the name a simple type gives its field, and
// aXPath is the path of the enclosing element or attribute. An empty node, such as a definition
// that was not found, ends the branch.
void TvizCustomXsdDataset::ParseNode(xml::Node aNode, const std::string& aName, const std::string& aXPath) {
  if (!aNode || fEndParsing) return;
  std::string kind = aNode.Name();
  if (!IsStructural(kind)) return;
  if (kind == "simpleType") {
    for (xml::Node child : aNode.Children()) {
      std::string cn = child.Name();
      if (cn == "restriction" && child.HasAttribute("base")) {
        std::string base = child.Attribute("base");
        if (IsXsdBuiltInType(base)) {
          CreateField(fCurrentDataset, aName, MaxLengthOf(child), false, aXPath, base);
        } else {
          TvizXmlSchema* saved = fCurrentXmlSchema;
          const int herdado = fLimiteHerdado;
          // A type derived from another named type passes its limit down: with 60 here and 100 in
          // the base, the field gets 60. The old value is restored afterwards so that it does not
          // narrow the fields that follow.
          fLimiteHerdado = MaxLengthOf(child);
          xml::Node def = FindReference(base);
          ParseNode(def, aName, aXPath);
          fLimiteHerdado = herdado;
          // FindReference may have switched schemas so that names inside the definition resolve
          // where it was written; the sibling nodes belong to the former schema.
          fCurrentXmlSchema = saved;
        }
      } else if (cn == "union") {
        // The members of a union are not examined: one text field with the inherited limit stands
        // for them, and the loop ends so that no second field is made.
        CreateField(fCurrentDataset, aName, fLimiteHerdado, false, aXPath, "string");
        break;
      }
    }
  } else if (kind == "complexType" || kind == "sequence" || kind == "choice" || kind == "all" ||
             kind == "complexContent") {
    // Containers add no path step and no name, since the elements and attributes inside bring
    // their own.
    for (xml::Node child : aNode.Children()) ParseNode(child, "", aXPath);
  } else if (kind == "element") {
    ParseElement(aNode, aXPath);
  } else if (kind == "attribute") {
    std::string name = GetNodeName(aNode);
    // An attribute "id" of the element at "a/b" gets the path "a/b/@id"; the XML writer recognizes
    // attributes by the "@".
    std::string path = aXPath + "/@" + name;
    DebugLog("AttributeName: " + name);
    if (aNode.HasAttribute("type")) {
      std::string type = aNode.Attribute("type");
      DebugLog("TypeName: " + type);
      if (IsXsdBuiltInType(type)) {
        CreateField(fCurrentDataset, name, 0, false, path, type);
      } else {
        TvizXmlSchema* saved = fCurrentXmlSchema;
        xml::Node def = FindReference(type);
        ParseNode(def, name, path);
        fCurrentXmlSchema = saved;
      }
    } else {
      for (xml::Node child : aNode.Children()) ParseNode(child, name, path);
    }
  } else if (kind == "extension") {
    if (!aNode.HasAttribute("base")) return;
    xml::Node def = FindReference(aNode.Attribute("base"));
    // The base type is walked first because XML Schema places its content ahead of what the
    // extension adds, and field order becomes element order in the XML.
    ParseNode(def, fFamily == TvizXsdFamily::MDFe ? fElementName : aName, aXPath);
    for (xml::Node child : aNode.Children()) ParseNode(child, "", aXPath);
  }
}

// The path is taken by value because BeginElementDataSet may empty it, and the lines after that
// call must use the changed path without affecting the caller's.
void TvizCustomXsdDataset::ParseElement(xml::Node aNode, std::string aPath) {
  std::string name = GetNodeName(aNode);
  if (fIgnoredXPaths.Count() > 0 && fIgnoredXPaths.IndexOf(JoinXPath(aPath, name)) >= 0) return;
  DebugLog("ElementName: " + name);
  bool mdfe = fFamily == TvizXsdFamily::MDFe;
  if (aNode.HasAttribute("type")) {
    std::string type = aNode.Attribute("type");
    bool bidirectional = false;
    // Only MDF-e handles groups that contain each other. A group met directly inside itself is
    // left out by the name comparison.
    if (mdfe && fCurrentDataset && !IsXsdBuiltInType(type) && fCurrentDataset->Name() != name) {
      bidirectional = IsBidirectionalType(name, type, fCurrentDataset->Name(), fCurrentDataset->TypeName());
      // The other side already has its dataset, so walking into it again would go round between
      // the two types without end. Both sides are given the association's name, the pair table is
      // created once, and the method returns without descending.
      if (bidirectional && GetDataSetByName(name)) {
        std::string association = name + "_" + fCurrentDataset->Name();
        NameAssociation(GetDataSetByName(name), association);
        NameAssociation(fCurrentDataset, association);
        if (GetDataSetByName(association)) return;
        CreateField(fCurrentDataset, name, 255, true, JoinXPath(aPath, name), "FieldLink");
        CreateAssociativeDataSet(name, type, fCurrentDataset->Name(), fCurrentDataset->TypeName());
        return;
      }
    }
    DebugLog("TypeName: " + type);
    if (mdfe) DebugLog(std::string("Bidirecional: ") + (bidirectional ? "True" : "False"));
    bool starts = StartsDataSet(aNode, fStartNode);
    bool abstract = mdfe && rtl::SameText(aNode.Attribute("abstract"), "true");
    // This has to precede the JoinXPath calls below: at the start node it empties aPath, which
    // makes the root's path just its name.
    SavedDataSets saved = BeginElementDataSet(starts, name, aPath, bidirectional, type, abstract);
    if (IsXsdBuiltInType(type)) {
      CreateField(fCurrentDataset, name, 0, bidirectional, JoinXPath(aPath, name), type);
    } else {
      std::string savedPrefix = fCurrentNsPrefix;
      TvizXmlSchema* savedSchema = fCurrentXmlSchema;
      // The first prefix met on the way down is kept for the nested elements; a type's prefix is
      // taken only while none is set.
      if (fCurrentNsPrefix.empty()) fCurrentNsPrefix = ExtractPrefix(type);
      xml::Node def = FindReference(type);
      ParseNode(def, name, JoinXPath(aPath, name));
      fCurrentXmlSchema = savedSchema;
      fCurrentNsPrefix = savedPrefix;
    }
    EndElementDataSet(starts, saved);
  } else if (aNode.HasAttribute("ref")) {
    std::string ref = aNode.Attribute("ref");
    DebugLog("RefName: " + ref);
    TvizXmlSchema* saved = fCurrentXmlSchema;
    xml::Node def = FindReference(ref);
    ParseNode(def, "", JoinXPath(aPath, name));
    fCurrentXmlSchema = saved;
  } else {
    bool starts = StartsDataSet(aNode, fStartNode);
    SavedDataSets saved = BeginElementDataSet(starts, name, aPath, false, "", false);
    if (IsSimpleNode(aNode)) {
      // An element with neither type nor structural content becomes a text field without limit or
      // type name.
      CreateField(fCurrentDataset, name, 0, false, JoinXPath(aPath, name), "");
    } else {
      for (xml::Node child : aNode.Children()) ParseNode(child, name, JoinXPath(aPath, name));
    }
    EndElementDataSet(starts, saved);
  }
  if (name.empty()) return;
  // Elements outside the start node have no place in the document, so no namespace is noted for
  // them.
  if (!fDsPrincipal || fEndParsing) return;
  if (IsNamespaceRelevant(name)) {
    RelateNodeToNsPrefix(name, fCurrentNsPrefix);
    RelateXPathToNamespace(JoinXPath(aPath, name),
                           fCurrentXmlSchema ? fCurrentXmlSchema->TargetNamespace() : std::string());
  }
  // The principal dataset becomes active when its own element ends, so the rest of the schema need
  // not be read. The flag is set after the root's namespace was noted above, which the XML writer
  // needs.
  if (fDsPrincipal->Active()) fEndParsing = true;
}

}  // namespace vizXsd
