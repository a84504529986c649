// GeraXMLEnvio: writes an XSD document dataset as the document's XML. Each written field's
// element (or attribute) is created at its XPath, the part inside its dataset prefixed with the
// dataset's indexed path (R[2]/S[1]/...), so groups appear once per record that writes something.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <libxml/tree.h>

#include "fiscalkit/foundation/XsdConvertFactory.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizXsd {

namespace {

// The pointer belongs to the string, so it is valid only while that string lives and is unchanged.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// "a/b" gives two steps and an empty path none. A leading slash would give an empty first step, so
// callers join the dataset path and the inner part before splitting.
std::vector<std::string> SplitPath(const std::string& p) {
  std::vector<std::string> out;
  if (p.empty()) return out;
  std::size_t start = 0;
  while (true) {
    auto pos = p.find('/', start);
    out.push_back(p.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
  return out;
}

// Local name of a step: "R[2]" -> "R".
std::string StepName(const std::string& step) {
  auto b = step.find('[');
  return b == std::string::npos ? step : step.substr(0, b);
}

}  // namespace

// Holds the state of a single run. The node pointers in fRoot and fMade point into fDoc, which
// owns the nodes, so they are valid only as long as the writer.
class TvizConvertFactory::Writer {
 public:
  Writer(TvizConvertFactory& owner, TvizCustomXsdDataset& tree) : fOwner(owner), fTree(tree) {}

  std::string Run();

 private:
  void GenerateDataSetNodes(TvizXsdClientDataSet* ds, std::string fromName);
  void PrepareRecord(TvizXsdClientDataSet& ds);
  void ChooseFieldXPath(data::TField& field, int& index);
  void GenerateFieldNode(const std::string& dsPath, const std::string& fieldPath, TvizXsdClientDataSet& ds,
                         data::TField& field);
  std::string IndexedPath(TvizXsdClientDataSet& ds);
  xmlNs* NamespaceFor(xmlNode* parent, xmlNode* node, const std::string& ns, const std::string& path);
  [[noreturn]] void Fail(const std::string& msg) { RaiseRoot(fTree.Family(), msg); }

  TvizConvertFactory& fOwner;
  TvizCustomXsdDataset& fTree;
  xml::Document fDoc;
  xmlNode* fRoot = nullptr;
  // Query path (indexed) -> node made for it in this run, and the field that gave a leaf its value.
  std::unordered_map<std::string, xmlNode*> fMade;
  std::unordered_map<std::string, data::TField*> fWrittenBy;
};

// A new writer per call means that no node or written path of an earlier document is carried over.
std::string TvizConvertFactory::GeraXMLEnvio() {
  CheckDataSets(fCustomXsdDataSet, "");
  Writer w(*this, *fCustomXsdDataSet);
  return w.Run();
}

// Creates the root element, lets GenerateDataSetNodes hang the records below it, then turns the
// tree into text.
std::string TvizConvertFactory::Writer::Run() {
  bool mdfe = fTree.Family() == TvizXsdFamily::MDFe;
  TvizXsdClientDataSet* main = fTree.DsPrincipal();
  if (!main) main = fTree.DataSetList().GetItems(0);
  std::string root = main->Name();
  std::string ns = fTree.ObterNamespaceDoXPath(root);
  std::string prefix, declaration;
  if (fTree.UseNamespacePrefixes) {
    prefix = fTree.ObterPrefixoDoNode(root, false);
    std::string attr = fTree.MainSchema() && !ns.empty() ? fTree.MainSchema()->PrefixOfNamespace(ns) : "xmlns";
    declaration = " " + attr + "=\"" + ns + "\"";
  } else {
    declaration = " xmlns=\"" + ns + "\"";
  }
  // Without a namespace the root gets no declaration at all instead of an empty one.
  if (rtl::Trim(declaration) == "xmlns=\"\"") declaration.clear();
  // Parsing a tiny document makes libxml2 attach the namespace to the root, where the lookups in
  // NamespaceFor will find it.
  fDoc = xml::Document::Parse("<" + prefix + root + declaration + "/>");
  fRoot = reinterpret_cast<xmlNode*>(fDoc.Root().Raw());
  for (std::size_t i = 0; i < fTree.RootAttributes().Count(); ++i) {
    std::string name = fTree.RootAttributes().Names(i);
    // Double quotes are taken out of the configured value; it then becomes a plain attribute of
    // the root.
    std::string value = rtl::StringReplace(fTree.RootAttributes().ValueFromIndex(i), "\"", "", rtl::rfReplaceAll);
    xmlSetProp(fRoot, X(name), X(value));
  }
  // The principal dataset has an empty path, so the root is registered without a record number and
  // the paths below start with its bare name.
  fMade[root] = fRoot;
  GenerateDataSetNodes(main, "");

  xmlBufferPtr buf = xmlBufferCreate();
  // Dumping the root node instead of the document leaves out the XML declaration, which
  // XMLHeader() can supply, and format 0 adds no whitespace.
  xmlNodeDump(buf, fDoc.Raw(), fRoot, 0, 0);
  std::string text(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  // Entity text already present in a value comes out as that entity, not escaped twice.
  for (auto [from, to] : {std::pair{"&amp;apos;", "&apos;"},
                          {"&amp;quot;", "&quot;"},
                          {"&amp;lt;", "&lt;"},
                          {"&amp;gt;", "&gt;"},
                          {"&amp;amp;", "&amp;"}})
    text = rtl::StringReplace(text, from, to, rtl::rfReplaceAll);
  // GenerateFieldNode turned an apostrophe into &#39; for MDF-e, and the dump escaped its
  // ampersand to &amp;#39;. This last replacement yields &apos;.
  if (mdfe) text = rtl::StringReplace(text, "&amp;#39;", "&apos;", rtl::rfReplaceAll);
  return fTree.XMLHeader() + text;
}

// The generate flag belongs to the field and not to the record, so it is decided again before each
// record: by the event if there is one, otherwise by switching on the value fields.
void TvizConvertFactory::Writer::PrepareRecord(TvizXsdClientDataSet& ds) {
  if (fTree.OnBeforeReadRecord) {
    fTree.OnBeforeReadRecord(ds);
    return;
  }
  for (int i = 0; i < ds.FieldCount(); ++i)
    if (IvizXSDField* b = XsdBinding(ds.Fields(i)); b && !b->IsHandle() && !b->IsLink()) b->SetGenerateFieldInXML(true);
}

// Without an event the index stays as the caller set it, which is clear only if the field has a
// single path. With an event, -1 means that nothing was chosen, and a field with 2 paths accepts 0
// or 1.
void TvizConvertFactory::Writer::ChooseFieldXPath(data::TField& field, int& index) {
  int count = static_cast<int>(XsdBinding(&field)->XPath().Count());
  if (!fTree.OnBeforeGenerateNode) {
    if (count > 1) Fail(rtl::Format("Campo \"%s\" possui mais de um XPath.", {field.FieldName()}));
    return;
  }
  index = 0;
  fTree.OnBeforeGenerateNode(field, index);
  if (index == -1) Fail(rtl::Format("XPath não escolhido para o campo \"%s\".", {field.FieldName()}));
  if (index < 0 || index >= count)
    Fail(rtl::Format("XPath escolhido para o campo \"%s\" inexistente.", {field.FieldName()}));
}

// Walks the records and, within each, the fields in order. A link field descends into its child
// dataset on the spot, so groups appear among the values where the schema walk put the link. A
// link whose dataset is not found fails in the nested call.
void TvizConvertFactory::Writer::GenerateDataSetNodes(TvizXsdClientDataSet* ds, std::string fromName) {
  if (!ds) Fail("DataSet deve estar instanciado.");
  bool mdfe = fTree.Family() == TvizXsdFamily::MDFe;
  ds->First();
  while (!ds->Eof()) {
    PrepareRecord(*ds);
    for (int i = 0; i < ds->FieldCount(); ++i) {
      data::TField* field = ds->Fields(i);
      IvizXSDField* b = XsdBinding(field);
      if (!b || b->IsHandle()) continue;
      if (b->XPath().Count() == 0) Fail(rtl::Format("XPath para o campo \"%s\" está vazio.", {field->FieldName()}));
      if (b->IsLink()) {
        TvizXsdClientDataSet* child = fTree.GetDataSetByXPath(b->XPath()[b->XPath().Count() - 1]);
        if (mdfe) {
          // For mutually containing groups, the link leading back to the dataset the walk came
          // from is skipped; otherwise the two would call each other endlessly.
          if (b->Bidirecional() && rtl::SameText(field->FieldName(), fromName)) continue;
          fromName = ds->Name();
        }
        bool filtered = false;
        if (mdfe && child && !child->AssociationName().empty()) {
          TvizXsdClientDataSet* assoc = fTree.GetDataSetByName(child->AssociationName());
          // The child needs a filter only when it is not the master of the pair table, because
          // then no master/detail link narrows its rows.
          if (assoc && !rtl::SameText(assoc->MasterName(), child->Name())) {
            try {
              // The association table pairs keys of both sides; the child shows the records
              // paired with this record.
              data::TField* key = ds->FieldByName(ds->KeyName());
              std::unordered_set<int> wanted;
              // A null key leaves the set empty, and the filter then accepts no row. With key 1
              // and the pairs (1,4), (1,7) and (2,5), the child shows the records 4 and 7.
              if (!key->IsNull()) {
                data::TField* mine = assoc->FieldByName(std::string("XSDDS_ID_") + ds->Name());
                data::TField* theirs = assoc->FieldByName(std::string("XSDDS_ID_") + child->Name());
                int keyValue = key->AsInteger();
                assoc->ForEachRow([&](int) {
                  if (mine->AsInteger() == keyValue) wanted.insert(theirs->AsInteger());
                });
              }
              data::TField* childKey = child->FieldByName(child->KeyName());
              // The set is captured by value because the filter runs later, in the nested call,
              // when this block's variables are gone.
              child->OnFilterRecord = [wanted, childKey](data::TDataSet&, bool& accept) {
                accept = wanted.count(childKey->AsInteger()) > 0;
              };
              child->SetFiltered(true);
              filtered = true;
            } catch (const std::exception&) {
              Fail("Erro ao filtrar associação bidirecional");
            }
          }
        }
        GenerateDataSetNodes(child, fromName);
        // The filter holds for this one record only; it is removed so that the next record and
        // other readers see the full child dataset.
        if (filtered) {
          child->SetFiltered(false);
          child->OnFilterRecord = nullptr;
        }
        continue;
      }
      if (!b->GenerateFieldInXML()) continue;
      int index = 0;
      ChooseFieldXPath(*field, index);
      GenerateFieldNode(ds->XPath(), b->XPath()[static_cast<size_t>(index)], *ds, *field);
    }
    ds->Next();
  }
}

// Builds the path that tells repeated groups apart, using the current record number of the dataset
// and its masters. With "doc/a" at record 2 and its detail "doc/a/b" at record 1, the result is
// "doc/a[2]/b[1]". The principal dataset has no path and adds nothing.
std::string TvizConvertFactory::Writer::IndexedPath(TvizXsdClientDataSet& ds) {
  if (ds.XPath().empty()) return {};
  auto* master = dynamic_cast<TvizXsdClientDataSet*>(ds.Master());
  std::string base = master ? IndexedPath(*master) : std::string();
  std::string rest = ds.XPath();
  // The master's part is removed here because the indexed form of it comes from the recursion.
  if (master && !master->XPath().empty() && rest.rfind(master->XPath(), 0) == 0) rest.erase(0, master->XPath().size());
  if (base.empty()) return rest + "[" + std::to_string(ds.RecNo()) + "]";
  return base + rest + "[" + std::to_string(ds.RecNo()) + "]";
}

// Finds a namespace declaration in scope or creates one, in which case it goes on the root when
// prefixed and on the node itself when not. A null result means that the element needs no
// namespace.
xmlNs* TvizConvertFactory::Writer::NamespaceFor(xmlNode* parent, xmlNode* node, const std::string& ns,
                                                const std::string& path) {
  if (ns.empty()) {
    // A local element without namespace under a default namespace must undeclare it.
    xmlNs* inherited = xmlSearchNs(fDoc.Raw(), parent, nullptr);
    if (inherited && inherited->href && *inherited->href) return xmlNewNs(node, X(""), nullptr);
    return nullptr;
  }
  std::string prefix;
  if (fTree.UseNamespacePrefixes) {
    prefix = fTree.ObterPrefixoDoNode(path, true);
    if (!prefix.empty()) prefix.pop_back();  // the trailing ":"
  }
  xmlNs* found = xmlSearchNs(fDoc.Raw(), parent, prefix.empty() ? nullptr : X(prefix));
  // The prefix alone is not enough, since it may be bound to another namespace at this point; the
  // address must match as well.
  if (found && found->href && ns == reinterpret_cast<const char*>(found->href)) return found;
  if (!prefix.empty()) {
    // Prefixed namespaces are declared once on the document element.
    xmlNs* onRoot = xmlSearchNs(fDoc.Raw(), fRoot, X(prefix));
    if (onRoot && onRoot->href && ns == reinterpret_cast<const char*>(onRoot->href)) return onRoot;
    if (!onRoot) return xmlNewNs(fRoot, X(ns), X(prefix));
    // The root already uses this prefix for another namespace, so the declaration goes on the node
    // and applies from there down.
    return xmlNewNs(node, X(ns), X(prefix));
  }
  return xmlNewNs(node, X(ns), nullptr);
}

// Follows two parallel step lists. The indexed one identifies the nodes of this record, and the
// plain one gives element names and namespaces: "doc/a[2]/b" and "doc/a/b" for field b in record 2
// of a. Missing steps are created on the way, so a group appears only when one of its fields is
// written.
void TvizConvertFactory::Writer::GenerateFieldNode(const std::string& dsPath, const std::string& fieldPath,
                                                   TvizXsdClientDataSet& ds, data::TField& field) {
  bool mdfe = fTree.Family() == TvizXsdFamily::MDFe;
  std::vector<std::string> steps, names;
  if (!dsPath.empty()) {
    std::string inner = rtl::StringReplace(fieldPath, dsPath, "", rtl::rfReplaceAll);
    steps = SplitPath(IndexedPath(ds) + inner);
    names = SplitPath(dsPath + inner);
  } else {
    steps = names = SplitPath(fieldPath);
  }
  // Record numbers add no step, so both lists must have the same length before they are walked by
  // one index.
  if (steps.empty() || steps.size() != names.size()) Fail("Erro desconhecido na geração do XML");
  std::string value = field.AsString();
  if (mdfe) {
    // Quotes become entity text for MDF-e. The dump escapes the ampersand, and Run's replacements
    // turn the result back into the entity.
    value = rtl::StringReplace(value, "\"", "&quot;", rtl::rfReplaceAll);
    value = rtl::StringReplace(value, "'", "&#39;", rtl::rfReplaceAll);
  }
  std::string query, namePath;
  xmlNode* parent = fRoot;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    bool last = i + 1 == steps.size();
    if (i > 0) {
      query += "/";
      namePath += "/";
    }
    query += steps[i];
    namePath += names[i];
    // The document element exists already and is the starting parent, so its step only extends the
    // two paths.
    if (i == 0 && StepName(steps[0]) == reinterpret_cast<const char*>(fRoot->name)) continue;
    auto made = fMade.find(query);
    if (made != fMade.end()) {
      if (last) {
        // A value is never written over an existing one; a second field bound to the same
        // place is reported rather than lost without a word.
        auto by = fWrittenBy.find(query);
        if (by != fWrittenBy.end() && by->second != &field)
          Fail(rtl::Format("Campo \"%s\" não gerado: o caminho \"%s\" já recebeu o valor do campo \"%s\".",
                           {field.FieldName(), namePath, by->second->FieldName()}));
        // The same field reaching its own place again is accepted and keeps the first value.
        return;
      }
      parent = made->second;
      continue;
    }
    if (names[i].rfind('@', 0) == 0) {
      std::string attr = StepName(names[i]).substr(1);
      xmlSetProp(parent, X(attr), X(value));
      // An attribute has no element of its own, so its path is noted with the owning element, just
      // to mark it as written.
      fMade[query] = parent;
      fWrittenBy[query] = &field;
      continue;
    }
    std::string local = StepName(names[i]);
    xmlNode* node = xmlNewDocNode(fDoc.Raw(), nullptr, X(local), nullptr);
    xmlAddChild(parent, node);
    // The node is linked to its parent before the namespace is set, and the search begins at the
    // parent. The plain path is used because namespaces were noted without record numbers.
    xmlSetNs(node, NamespaceFor(parent, node, fTree.ObterNamespaceDoXPath(namePath), namePath));
    // An empty value still leaves an empty element; it is the generate flag that keeps a field
    // out.
    if (last && !value.empty()) {
      if (mdfe && value.rfind("<![CDATA[", 0) == 0 && value.size() >= 12 &&
          value.compare(value.size() - 3, 3, "]]>") == 0) {
        // The opening mark has 9 characters and the closing one 3: a value of 14 characters yields
        // 2 characters of content. A real CDATA node is needed because a text node would have its
        // "<" escaped.
        std::string inner = value.substr(9, value.size() - 12);
        xmlAddChild(node, xmlNewCDataBlock(fDoc.Raw(), X(inner), static_cast<int>(inner.size())));
      } else {
        xmlAddChild(node, xmlNewDocTextLen(fDoc.Raw(), X(value), static_cast<int>(value.size())));
      }
    }
    // Groups on the way are registered too, so later fields of the same record join them instead
    // of opening a second group.
    fMade[query] = node;
    if (last) fWrittenBy[query] = &field;
    parent = node;
  }
}

}  // namespace vizXsd
