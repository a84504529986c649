#include "platform/xml/SchemaTwin.h"

#include "platform/xml/Parser.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/xml/XsdPattern.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace xml {

namespace fs = std::filesystem;

// What the twin follows of the schema: each element's declared type, each complex type's children
// and attributes by name, each simple type's derivation steps with the patterns taken out of them.
struct TwinModel {
  enum class Space { Unset, Preserve, Replace, Collapse };
  using Name = std::pair<std::string, std::string>;  // namespace, local name

  struct SimpleType {
    const SimpleType* base = nullptr;  // null for a built-in type
    std::string builtIn;               // a built-in type's local name
    Space whiteSpace = Space::Unset;   // this step's whiteSpace facet
    std::vector<std::unique_ptr<XsdPattern>> patterns;  // taken out of this step; one must match
    // Worked out once the model is read: the whiteSpace handling of the value, and the steps
    // (this one and its bases) with patterns taken out.
    Space space = Space::Unset;
    std::vector<const SimpleType*> checkedSteps;
  };
  // A name looked up while following: a sorted table of views into the model's own strings.
  template <typename T>
  struct Table {
    struct Row {
      std::string_view local;
      std::string_view ns;
      T item;
    };
    std::vector<Row> rows;  // by local name, then namespace
    const Row* Find(const char* local, const char* ns) const {
      const std::string_view l(local), n(ns ? ns : "");
      auto it = std::lower_bound(rows.begin(), rows.end(), l, [](const Row& r, std::string_view v) { return r.local < v; });
      for (; it != rows.end() && it->local == l; ++it) {
        if (it->ns == n) return &*it;
      }
      return nullptr;
    }
  };
  struct ComplexType;
  struct Element {
    const SimpleType* simple = nullptr;
    const ComplexType* complex = nullptr;
    bool opaque = false;  // of a type whose content is not followed (anyType)
    // Attributes without a namespace whose values the element's children may not repeat (each an
    // xs:unique of selector "./*" and field "@name", taken out of the twin and checked here).
    std::vector<std::string> uniqueAttributes;
  };
  struct ComplexType {
    std::map<Name, const Element*> children;  // null: declarations of that name differ
    bool skipWildcard = false;                 // xs:any whose content libxml2 skips
    bool otherWildcard = false;                // xs:any whose content it validates
    std::map<Name, const SimpleType*> attributes;
    std::vector<Name> defaulted;               // attributes the schema gives a value when absent
    bool anyAttribute = false;                 // xs:anyAttribute processContents="skip"
    const SimpleType* simpleContent = nullptr;
    bool filled = false;
    Table<const Element*> childTable;
    Table<const SimpleType*> attributeTable;
  };

  std::deque<SimpleType> simpleTypes;
  std::deque<ComplexType> complexTypes;
  std::deque<Element> elements;
  std::map<Name, const Element*> globals;
  Table<const Element*> globalTable;
  int takenOut = 0;
  int left = 0;
  int uniquesTakenOut = 0;
};

namespace {

using Model = TwinModel;
using Name = Model::Name;
constexpr const char* kXs = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// Raised while reading a schema that uses something the model does not follow: no twin.
struct Unfollowed {};

std::string Attr(xmlNodePtr n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  if (v) xmlFree(v);
  return s;
}

bool HasAttr(xmlNodePtr n, const char* name) { return xmlHasProp(n, reinterpret_cast<const xmlChar*>(name)) != nullptr; }

bool IsXs(xmlNodePtr n, const char* local) {
  return n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, reinterpret_cast<const xmlChar*>(kXs)) &&
         (!local || xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(local)));
}

std::string LocalName(xmlNodePtr n) { return reinterpret_cast<const char*>(n->name); }

// The schema's element children, annotations left out; anything not of the schema vocabulary refuses.
std::vector<xmlNodePtr> Children(xmlNodePtr n) {
  std::vector<xmlNodePtr> out;
  for (xmlNodePtr c = n->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (!IsXs(c, nullptr)) throw Unfollowed{};
    if (IsXs(c, "annotation")) continue;
    out.push_back(c);
  }
  return out;
}

// Whether the node has no attribute (without a namespace) but those listed.
bool AttributesAmong(xmlNodePtr n, std::initializer_list<const char*> allowed) {
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    if (a->ns) continue;
    bool ok = false;
    for (const char* name : allowed) ok = ok || xmlStrEqual(a->name, reinterpret_cast<const xmlChar*>(name));
    if (!ok) return false;
  }
  return true;
}

// Only the attributes listed: any other (substitution groups, abstract, ...) refuses.
void OnlyAttributes(xmlNodePtr n, std::initializer_list<const char*> allowed) {
  if (!AttributesAmong(n, allowed)) throw Unfollowed{};
}

// Whether an xs:keyref is anywhere below the node (a keyref names the unique it refers to, which
// must then stay in the twin).
bool HasKeyref(xmlNodePtr n) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (IsXs(n, "keyref") || HasKeyref(n->children)) return true;
  }
  return false;
}

// An attribute name as the field of a unique names it: ASCII, no prefix.
bool PlainAttributeName(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (const char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-') return false;
  }
  return true;
}

struct SchemaFile {
  xmlDocPtr doc = nullptr;
  std::string path;
  std::string ns;
  bool chameleon = false;  // included without a target namespace: takes the includer's
  bool qualifiedElements = false;
  bool qualifiedAttributes = false;
};

class Reader {
 public:
  Reader(Model& model, fs::file_time_type compiledAt) : m_(model), compiledAt_(compiledAt) {}
  ~Reader() {
    for (auto& f : files_) xmlFreeDoc(f.doc);
  }

  // Reads the schema and everything it includes and imports, takes the patterns out and answers the
  // twin's files by path.
  std::map<std::string, std::string> Read(const std::string& path) {
    Load(path, nullptr);
    for (const auto& f : files_) keepUniques_ = keepUniques_ || HasKeyref(f.doc->children);
    for (size_t i = 0; i < files_.size(); ++i) Globals(i);
    for (size_t i = 0; i < files_.size(); ++i) SimpleTypes(files_[i].doc->children, i);
    for (auto& [node, t] : simpleOf_) ResolveBase(node, *t);
    for (const auto& [name, where] : globalElements_) m_.globals[name] = ElementOf(where.first, where.second);
    std::map<std::string, std::string> texts;
    for (const auto& f : files_) {
      xmlChar* out = nullptr;
      int size = 0;
      xmlDocDumpMemory(f.doc, &out, &size);
      if (!out) throw Unfollowed{};
      texts[f.path].assign(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
      xmlFree(out);
    }
    return texts;
  }

 private:
  void Load(const std::string& path, const SchemaFile* includer) {
    const std::string key = fs::path(path).lexically_normal().string();
    const std::string chameleonNs = includer ? includer->ns : "";
    if (!loaded_.insert(key + "\n" + chameleonNs).second) return;
    // A file written since the schema beside the twin was compiled could differ from what it read
    // (file times are coarser than the clock: a file written shortly before is doubted too).
    std::error_code ec;
    const auto written = fs::last_write_time(key, ec);
    if (ec || written > compiledAt_ - std::chrono::seconds(2)) throw Unfollowed{};
    SchemaFile f;
    f.path = key;
    f.doc = xmlReadFile(key.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!f.doc) throw Unfollowed{};
    files_.push_back(f);
    SchemaFile& file = files_.back();
    xmlNodePtr root = xmlDocGetRootElement(file.doc);
    if (!root || !IsXs(root, "schema")) throw Unfollowed{};
    if (HasAttr(root, "targetNamespace")) {
      file.ns = Attr(root, "targetNamespace");
      if (includer && file.ns != includer->ns) throw Unfollowed{};
    } else if (includer) {
      file.ns = includer->ns;
      file.chameleon = !file.ns.empty();
    }
    file.qualifiedElements = Attr(root, "elementFormDefault") == "qualified";
    file.qualifiedAttributes = Attr(root, "attributeFormDefault") == "qualified";
    const SchemaFile copy = file;  // files_ may grow below
    for (xmlNodePtr c : Children(root)) {
      const std::string kind = LocalName(c);
      if (kind == "include" || kind == "import") {
        if (!HasAttr(c, "schemaLocation")) continue;  // nothing loaded: a use of it refuses
        const fs::path next = fs::path(copy.path).parent_path() / Attr(c, "schemaLocation");
        Load(next.string(), kind == "include" ? &copy : nullptr);
      } else if (kind != "simpleType" && kind != "complexType" && kind != "element") {
        throw Unfollowed{};  // redefine, groups, global attributes, notations
      }
    }
  }

  void Globals(size_t fileIndex) {
    const SchemaFile& f = files_[fileIndex];
    for (xmlNodePtr c : Children(xmlDocGetRootElement(f.doc))) {
      const std::string kind = LocalName(c);
      if (kind != "simpleType" && kind != "complexType" && kind != "element") continue;
      const Name name{f.ns, Attr(c, "name")};
      auto& table = kind == "simpleType" ? globalSimple_ : kind == "complexType" ? globalComplex_ : globalElements_;
      const auto [at, added] = table.emplace(name, std::make_pair(c, fileIndex));
      if (!added && at->second.first != c) throw Unfollowed{};
      if (kind != "element" && (globalSimple_.count(name) + globalComplex_.count(name)) > 1) throw Unfollowed{};
    }
  }

  // Every simple type of the file: its facets read, its patterns taken out when all compile here.
  void SimpleTypes(xmlNodePtr n, size_t fileIndex) {
    for (xmlNodePtr c = n; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      if (IsXs(c, "simpleType")) {
        m_.simpleTypes.emplace_back();
        Model::SimpleType& t = m_.simpleTypes.back();
        simpleOf_[c] = &t;
        fileOf_[c] = fileIndex;
        OnlyAttributes(c, {"name", "final", "id"});
        const auto parts = Children(c);
        if (parts.size() != 1 || !IsXs(parts[0], "restriction")) throw Unfollowed{};  // list, union
        ReadFacets(parts[0], t);
      }
      SimpleTypes(c->children, fileIndex);
    }
  }

  void ReadFacets(xmlNodePtr restriction, Model::SimpleType& t) {
    std::vector<xmlNodePtr> patternNodes;
    std::vector<std::unique_ptr<XsdPattern>> patterns;
    bool all = true;
    for (xmlNodePtr f : Children(restriction)) {
      const std::string kind = LocalName(f);
      if (kind == "pattern") {
        patternNodes.push_back(f);
        auto p = XsdPattern::Compile(Attr(f, "value"));
        all = all && p != nullptr;
        patterns.push_back(std::move(p));
      } else if (kind == "whiteSpace") {
        const std::string v = Attr(f, "value");
        t.whiteSpace = v == "preserve"   ? Model::Space::Preserve
                       : v == "replace"  ? Model::Space::Replace
                       : v == "collapse" ? Model::Space::Collapse
                                         : throw Unfollowed{};
      }
    }
    if (patternNodes.empty()) return;
    if (!all) {
      m_.left += static_cast<int>(patternNodes.size());
      return;
    }
    for (xmlNodePtr p : patternNodes) {
      xmlUnlinkNode(p);
      xmlFreeNode(p);
    }
    t.patterns = std::move(patterns);
    m_.takenOut += static_cast<int>(t.patterns.size());
  }

  Name QNameOf(xmlNodePtr n, const std::string& text, size_t fileIndex) {
    const size_t colon = text.find(':');
    const std::string prefix = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::string local = colon == std::string::npos ? text : text.substr(colon + 1);
    xmlNsPtr ns = xmlSearchNs(n->doc, n, prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
    if (!ns && !prefix.empty()) throw Unfollowed{};
    std::string uri = ns ? reinterpret_cast<const char*>(ns->href) : "";
    if (uri.empty() && files_[fileIndex].chameleon) uri = files_[fileIndex].ns;
    return {uri, local};
  }

  const Model::SimpleType* BuiltIn(const std::string& local) {
    if (local == "anyType") throw Unfollowed{};
    auto [at, added] = builtIns_.emplace(local, nullptr);
    if (added) {
      m_.simpleTypes.emplace_back();
      m_.simpleTypes.back().builtIn = local;
      at->second = &m_.simpleTypes.back();
    }
    return at->second;
  }

  const Model::SimpleType* SimpleNamed(const Name& name) {
    if (name.first == kXs) return BuiltIn(name.second);
    const auto found = globalSimple_.find(name);
    if (found == globalSimple_.end()) throw Unfollowed{};
    return simpleOf_.at(found->second.first);
  }

  void ResolveBase(xmlNodePtr typeNode, Model::SimpleType& t) {
    xmlNodePtr restriction = Children(typeNode).front();
    const size_t file = fileOf_.at(typeNode);
    if (HasAttr(restriction, "base")) {
      t.base = SimpleNamed(QNameOf(restriction, Attr(restriction, "base"), file));
      return;
    }
    for (xmlNodePtr c : Children(restriction)) {
      if (IsXs(c, "simpleType")) {
        t.base = simpleOf_.at(c);
        return;
      }
    }
    throw Unfollowed{};
  }

  // The type a QName names: simple (built-in or declared) or complex.
  void TypeNamed(const Name& name, Model::Element& e) {
    if (name.first == kXs && name.second == "anyType") {
      e.opaque = true;
      return;
    }
    if (name.first == kXs || globalSimple_.count(name)) {
      e.simple = SimpleNamed(name);
      return;
    }
    const auto found = globalComplex_.find(name);
    if (found == globalComplex_.end()) throw Unfollowed{};
    e.complex = ComplexOf(found->second.first, found->second.second);
  }

  const Model::Element* ElementOf(xmlNodePtr n, size_t file) {
    if (auto found = elementOf_.find(n); found != elementOf_.end()) return found->second;
    OnlyAttributes(n, {"name", "type", "minOccurs", "maxOccurs", "form", "fixed", "default", "nillable", "id", "block", "final"});
    m_.elements.emplace_back();
    Model::Element& e = m_.elements.back();
    elementOf_[n] = &e;
    if (HasAttr(n, "type")) TypeNamed(QNameOf(n, Attr(n, "type"), file), e);
    for (xmlNodePtr c : Children(n)) {
      if (IsXs(c, "simpleType")) {
        e.simple = simpleOf_.at(c);
      } else if (IsXs(c, "complexType")) {
        e.complex = ComplexOf(c, file);
      } else if (IsXs(c, "unique") && TakeOutUnique(c, e)) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
      } else if (!IsXs(c, "unique") && !IsXs(c, "key") && !IsXs(c, "keyref")) {
        throw Unfollowed{};
      }
    }
    if (!e.simple && !e.complex) e.opaque = true;  // anyType
    return &e;
  }

  // A unique of the one form the follower checks itself: no two children of the element ("./*")
  // with the same value of one attribute without a namespace ("@name"). Any other form, and every
  // unique of a schema with a keyref, stays in the twin for libxml2.
  bool TakeOutUnique(xmlNodePtr unique, Model::Element& e) {
    if (keepUniques_ || !AttributesAmong(unique, {"name", "id"})) return false;
    const auto parts = Children(unique);
    if (parts.size() != 2 || !IsXs(parts[0], "selector") || !IsXs(parts[1], "field")) return false;
    for (xmlNodePtr p : parts) {
      if (!AttributesAmong(p, {"xpath", "id"}) || !Children(p).empty()) return false;
    }
    const std::string selector = Attr(parts[0], "xpath"), field = Attr(parts[1], "xpath");
    if ((selector != "./*" && selector != "*") || field.size() < 2 || field[0] != '@' ||
        !PlainAttributeName(std::string_view(field).substr(1))) {
      return false;
    }
    e.uniqueAttributes.push_back(field.substr(1));
    ++m_.uniquesTakenOut;
    return true;
  }

  static bool SameDeclaredType(const Model::Element* a, const Model::Element* b) {
    return a == b || (a->simple == b->simple && a->complex == b->complex && !a->opaque && !b->opaque &&
                      a->uniqueAttributes == b->uniqueAttributes);
  }

  void AddChild(Model::ComplexType& t, const Name& name, const Model::Element* e) {
    const auto [at, added] = t.children.emplace(name, e);
    if (!added && at->second && !SameDeclaredType(at->second, e)) at->second = nullptr;
  }

  void Particles(xmlNodePtr group, Model::ComplexType& t, size_t file) {
    OnlyAttributes(group, {"minOccurs", "maxOccurs", "id"});
    for (xmlNodePtr c : Children(group)) {
      const std::string kind = LocalName(c);
      if (kind == "element") {
        if (HasAttr(c, "ref")) {
          OnlyAttributes(c, {"ref", "minOccurs", "maxOccurs", "id"});
          const Name name = QNameOf(c, Attr(c, "ref"), file);
          const auto found = globalElements_.find(name);
          if (found == globalElements_.end()) throw Unfollowed{};
          AddChild(t, name, ElementOf(found->second.first, found->second.second));
        } else {
          const std::string form = Attr(c, "form");
          const bool qualified = form.empty() ? files_[file].qualifiedElements : form == "qualified";
          AddChild(t, {qualified ? files_[file].ns : "", Attr(c, "name")}, ElementOf(c, file));
        }
      } else if (kind == "any") {
        (Attr(c, "processContents") == "skip" ? t.skipWildcard : t.otherWildcard) = true;
      } else if (kind == "sequence" || kind == "choice" || kind == "all") {
        Particles(c, t, file);
      } else {
        throw Unfollowed{};  // group references
      }
    }
  }

  void Attribute(xmlNodePtr a, Model::ComplexType& t, size_t file) {
    OnlyAttributes(a, {"name", "type", "use", "fixed", "default", "form", "id"});
    const std::string form = Attr(a, "form");
    const bool qualified = form.empty() ? files_[file].qualifiedAttributes : form == "qualified";
    const Model::SimpleType* type = nullptr;
    if (HasAttr(a, "type")) type = SimpleNamed(QNameOf(a, Attr(a, "type"), file));
    for (xmlNodePtr c : Children(a)) {
      if (!IsXs(c, "simpleType")) throw Unfollowed{};
      type = simpleOf_.at(c);
    }
    if (!type) type = BuiltIn("anySimpleType");
    const Name name{qualified ? files_[file].ns : "", Attr(a, "name")};
    t.attributes[name] = type;
    if (HasAttr(a, "default") || HasAttr(a, "fixed")) t.defaulted.push_back(name);
  }

  // Attributes and attribute wildcards of a type or of its extension.
  bool AttributePart(xmlNodePtr c, Model::ComplexType& t, size_t file) {
    if (IsXs(c, "attribute")) {
      Attribute(c, t, file);
    } else if (IsXs(c, "anyAttribute")) {
      if (Attr(c, "processContents") != "skip") throw Unfollowed{};
      t.anyAttribute = true;
    } else {
      return false;
    }
    return true;
  }

  const Model::ComplexType* ComplexNamed(const Name& name) {
    const auto found = globalComplex_.find(name);
    if (found == globalComplex_.end()) throw Unfollowed{};
    const Model::ComplexType* base = ComplexOf(found->second.first, found->second.second);
    if (!base->filled) throw Unfollowed{};  // derived from itself
    return base;
  }

  void Extension(xmlNodePtr content, Model::ComplexType& t, size_t file, bool simple) {
    const auto parts = Children(content);
    if (parts.size() != 1 || !IsXs(parts[0], "extension")) throw Unfollowed{};  // restrictions
    xmlNodePtr ext = parts[0];
    OnlyAttributes(ext, {"base", "id"});
    const Name base = QNameOf(ext, Attr(ext, "base"), file);
    if (simple && (base.first == kXs || globalSimple_.count(base))) {
      t.simpleContent = SimpleNamed(base);
    } else {
      const Model::ComplexType* from = ComplexNamed(base);
      if (simple != (from->simpleContent != nullptr)) throw Unfollowed{};
      t = *from;  // the base's children, attributes and wildcards, then what this type adds
      t.filled = false;
    }
    for (xmlNodePtr c : Children(ext)) {
      if (AttributePart(c, t, file)) continue;
      if (simple || (!IsXs(c, "sequence") && !IsXs(c, "choice") && !IsXs(c, "all"))) throw Unfollowed{};
      // What an extension adds to an element-only base.
      Model::ComplexType added;
      Particles(c, added, file);
      for (const auto& [name, e] : added.children) {
        if (e) AddChild(t, name, e);
        else t.children[name] = nullptr;
      }
      t.skipWildcard = t.skipWildcard || added.skipWildcard;
      t.otherWildcard = t.otherWildcard || added.otherWildcard;
    }
  }

  const Model::ComplexType* ComplexOf(xmlNodePtr n, size_t file) {
    if (auto found = complexOf_.find(n); found != complexOf_.end()) return found->second;
    OnlyAttributes(n, {"name", "mixed", "id", "block", "final"});
    m_.complexTypes.emplace_back();
    Model::ComplexType& t = m_.complexTypes.back();
    complexOf_[n] = &t;
    for (xmlNodePtr c : Children(n)) {
      const std::string kind = LocalName(c);
      if (kind == "sequence" || kind == "choice" || kind == "all") {
        Particles(c, t, file);
      } else if (kind == "simpleContent" || kind == "complexContent") {
        Extension(c, t, file, kind == "simpleContent");
      } else if (!AttributePart(c, t, file)) {
        throw Unfollowed{};  // group and attributeGroup references
      }
    }
    t.filled = true;
    return &t;
  }

  Model& m_;
  fs::file_time_type compiledAt_;
  bool keepUniques_ = false;
  std::deque<SchemaFile> files_;
  std::set<std::string> loaded_;
  std::map<Name, std::pair<xmlNodePtr, size_t>> globalSimple_, globalComplex_, globalElements_;
  std::map<xmlNodePtr, Model::SimpleType*> simpleOf_;
  std::map<xmlNodePtr, size_t> fileOf_;
  std::map<xmlNodePtr, const Model::ComplexType*> complexOf_;
  std::map<xmlNodePtr, const Model::Element*> elementOf_;
  std::map<std::string, const Model::SimpleType*> builtIns_;
};

template <typename T>
void FillTable(const std::map<Name, T>& from, Model::Table<T>& to) {
  for (const auto& [name, item] : from) to.rows.push_back({name.second, name.first, item});
  std::sort(to.rows.begin(), to.rows.end(), [](const auto& a, const auto& b) {
    return a.local != b.local ? a.local < b.local : a.ns < b.ns;
  });
}

Model::Space SpaceOf(const Model::SimpleType* t);

// The tables the follower reads, once the model is complete.
void Finish(Model& m) {
  for (auto& t : m.simpleTypes) {
    t.space = SpaceOf(&t);
    for (const Model::SimpleType* s = &t; s; s = s->base) {
      if (!s->patterns.empty()) t.checkedSteps.push_back(s);
    }
  }
  for (auto& t : m.complexTypes) {
    FillTable(t.children, t.childTable);
    FillTable(t.attributes, t.attributeTable);
  }
  FillTable(m.globals, m.globalTable);
}

Model::Space SpaceOf(const Model::SimpleType* t) {
  for (; t; t = t->base) {
    if (t->whiteSpace != Model::Space::Unset) return t->whiteSpace;
    if (!t->base) {
      if (t->builtIn == "string" || t->builtIn == "anySimpleType") return Model::Space::Preserve;
      if (t->builtIn == "normalizedString") return Model::Space::Replace;
      return Model::Space::Collapse;
    }
  }
  return Model::Space::Collapse;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when the whiteSpace handling leaves the value as it is (replace: no tab or line end;
// collapse: besides, no leading, trailing or doubled space).
bool UnchangedBySpace(std::string_view v, Model::Space space) {
  if (space == Model::Space::Preserve) return true;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\t' || v[i] == '\n' || v[i] == '\r') return false;
    if (space == Model::Space::Collapse && v[i] == ' ' && (i == 0 || i + 1 == v.size() || IsBlank(v[i + 1]))) {
      return false;
    }
  }
  return true;
}

// Follows the document beside libxml2, checking each value against the patterns taken out.
class Follower : public StreamWatcher {
 public:
  explicit Follower(const Model& model) : m_(model) {}

  bool Certain() const { return certain_ && stack_.empty(); }
  bool AllMatched() const { return allMatched_; }
  // A message of the validator against the twin: the text is not taken as valid.
  void Refused() { refused_ = true; }
  // Once the answer cannot be "valid" any more, the rest of the text is not followed.
  bool Done() const { return !certain_ || !allMatched_ || refused_; }

  void Start(const unsigned char* localName, const unsigned char* uri, int attributeCount,
             const unsigned char** attributes) override {
    if (Done()) return;
    if (!stack_.empty() && stack_.back().skipped) {
      stack_.push_back(Frame{nullptr, nullptr, true});
      return;
    }
    const char* local = reinterpret_cast<const char*>(localName);
    const char* ns = reinterpret_cast<const char*>(uri);
    // The values this element's attributes may not repeat among its siblings, if any.
    Scope* const scope = !stack_.empty() && stack_.back().unique ? &scopes_[scopeCount_ - 1] : nullptr;
    const Model::Element* e = nullptr;
    if (stack_.empty()) {
      if (const auto* row = m_.globalTable.Find(local, ns)) e = row->item;
    } else if (const Model::ComplexType* parent = stack_.back().complex) {
      const auto* row = FindChild(*parent, local, ns);
      if (!row && parent->skipWildcard && !parent->otherWildcard) {
        if (scope) {
          certain_ = false;  // its attributes would count and are not followed
          return;
        }
        stack_.push_back(Frame{nullptr, nullptr, true});
        return;
      }
      // A name a wildcard could also match is not followed.
      if (row && !parent->skipWildcard && !parent->otherWildcard) e = row->item;
    }
    if (!e || e->opaque) {
      certain_ = false;
      return;
    }
    for (int i = 0; i < attributeCount; ++i) {
      const unsigned char** a = attributes + 5 * i;
      const char* attrNs = reinterpret_cast<const char*>(a[2]);
      const std::string_view value(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
      // xsi:type and xsi:nil change what is validated; '&' stands for a character reference the
      // validator decodes itself.
      if ((attrNs && std::string_view(attrNs) == kXsi) || !e->complex || value.find('&') != std::string_view::npos) {
        certain_ = false;
        return;
      }
      const char* attrLocal = reinterpret_cast<const char*>(a[0]);
      const auto* row = e->complex->attributeTable.Find(attrLocal, attrNs);
      const int unique = scope && !attrNs ? scope->Index(attrLocal) : -1;
      if (!row) {
        if (e->complex->anyAttribute && unique < 0) continue;
        certain_ = false;
        return;
      }
      Check(row->item, value);
      if (unique >= 0) Keep(*scope, unique, row->item, value);
    }
    if (scope && e->complex) {
      // A value the schema gives an attribute left out would count as well: not followed.
      for (const Name& d : e->complex->defaulted) {
        if (d.first.empty() && scope->Index(d.second.c_str()) >= 0) {
          certain_ = false;
          return;
        }
      }
    }
    const Model::SimpleType* text = e->simple ? e->simple : e->complex->simpleContent;
    if (text) text_.clear();
    const bool opensScope = e->complex && !e->uniqueAttributes.empty();
    if (opensScope) OpenScope(*e);
    stack_.push_back(Frame{e->complex, text, false, opensScope});
  }

  void Text(const unsigned char* text, int length) override {
    if (!Done() && !stack_.empty() && stack_.back().text) {
      text_.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    }
  }

  void End() override {
    if (Done() || stack_.empty()) return;
    const Frame frame = stack_.back();
    stack_.pop_back();
    if (frame.text) Check(frame.text, text_);
    if (frame.unique) CloseScope();
  }

 private:
  struct Frame {
    const Model::ComplexType* complex;
    const Model::SimpleType* text;  // the type of the element's value, when it has one (such an
                                    // element has no children: its text is text_)
    bool skipped;                   // inside content libxml2 skips
    bool unique = false;            // its children's values are gathered in the last scope
  };

  // The values of an open element's unique attributes met so far among its children, one list
  // per attribute (scopes stay made for the next elements, as the frames do).
  struct Scope {
    const Model::Element* element = nullptr;
    std::vector<std::vector<std::string>> values;
    int Index(const char* name) const {
      for (size_t i = 0; i < element->uniqueAttributes.size(); ++i) {
        if (element->uniqueAttributes[i] == name) return static_cast<int>(i);
      }
      return -1;
    }
  };

  void OpenScope(const Model::Element& e) {
    if (scopeCount_ == scopes_.size()) scopes_.emplace_back();
    Scope& s = scopes_[scopeCount_++];
    s.element = &e;
    s.values.resize(e.uniqueAttributes.size());
    for (auto& v : s.values) v.clear();
  }

  // Values are compared as the texts they are: certain only for types whose values are their
  // texts (strings and URIs) when the whiteSpace handling leaves the value as it stands (and with no
  // tab or line end, which the parser may have turned into spaces either way).
  void Keep(Scope& s, int index, const Model::SimpleType* type, std::string_view value) {
    const Model::SimpleType* root = type;
    while (root->base) root = root->base;
    const std::string& b = root->builtIn;
    const bool text = b == "string" || b == "normalizedString" || b == "token" || b == "anyURI";
    if (!text || value.find_first_of("\t\n\r") != std::string_view::npos || !UnchangedBySpace(value, type->space)) {
      certain_ = false;
      return;
    }
    s.values[static_cast<size_t>(index)].emplace_back(value);
  }

  // A value met twice among the children: the schema as it is refuses the text, with its message.
  void CloseScope() {
    Scope& s = scopes_[--scopeCount_];
    for (auto& v : s.values) {
      std::sort(v.begin(), v.end());
      if (std::adjacent_find(v.begin(), v.end()) != v.end()) allMatched_ = false;
    }
  }

  void Check(const Model::SimpleType* type, std::string_view value) {
    if (type->checkedSteps.empty()) return;  // libxml2 checks all there is to check
    if (!UnchangedBySpace(value, type->space)) {
      certain_ = false;
      return;
    }
    // Patterns of one step are alternatives; every step must be met.
    for (const Model::SimpleType* step : type->checkedSteps) {
      bool any = false;
      for (const auto& p : step->patterns) {
        if (p->Matches(value)) {
          any = true;
          break;
        }
      }
      if (!any) allMatched_ = false;
    }
  }

  // The parser hands each name as the same pointer every time within a document (its name
  // dictionary lives through the parse): lookups of a name already seen under the same type are
  // answered from a small table of pointers.
  const Model::Table<const Model::Element*>::Row* FindChild(const Model::ComplexType& parent, const char* local,
                                                           const char* ns) {
    // Names sit a few bytes apart in the dictionary: the pointers are mixed before they pick a slot.
    const uint64_t key = (reinterpret_cast<uintptr_t>(local) * 0x9E3779B97F4A7C15ull) ^
                         (reinterpret_cast<uintptr_t>(&parent) * 0xC2B2AE3D27D4EB4Full) ^ reinterpret_cast<uintptr_t>(ns);
    Seen& slot = seen_[(key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull >> (64 - kSeenBits)];
    if (slot.parent == &parent && slot.local == local && slot.ns == ns) return slot.row;
    const auto* row = parent.childTable.Find(local, ns);
    slot = Seen{&parent, local, ns, row};
    return row;
  }

  struct Seen {
    const Model::ComplexType* parent;
    const char* local;
    const char* ns;
    const Model::Table<const Model::Element*>::Row* row;
  };
  static constexpr int kSeenBits = 9;
  static constexpr size_t kSeen = size_t{1} << kSeenBits;

  const Model& m_;
  std::vector<Frame> stack_;
  std::vector<Scope> scopes_;
  size_t scopeCount_ = 0;
  std::string text_;
  Seen seen_[kSeen] = {};
  bool certain_ = true;
  bool allMatched_ = true;
  bool refused_ = false;
};

void RefusedByTwin(void* ctx, xmlErrorPtr) { static_cast<Follower*>(ctx)->Refused(); }

}  // namespace

SchemaTwin::~SchemaTwin() = default;

std::unique_ptr<SchemaTwin> SchemaTwin::Build(const std::string& path, fs::file_time_type compiledAt) {
  EnsureXmlInitialized();
  auto model = std::make_unique<TwinModel>();
  std::map<std::string, std::string> files;
  try {
    files = Reader(*model, compiledAt).Read(path);
  } catch (const Unfollowed&) {
    return nullptr;
  } catch (const std::exception&) {
    return nullptr;  // no twin: texts are validated as before
  }
  if (model->takenOut == 0) return nullptr;
  Finish(*model);
  xmlSchemaPtr schema = nullptr;
  {
    ErrorCollector quiet;
    const SchemaFilesInMemory inMemory(files);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(fs::path(path).lexically_normal().c_str());
    schema = parser ? xmlSchemaParse(parser) : nullptr;
    if (parser) xmlSchemaFreeParserCtxt(parser);
  }
  if (!schema) return nullptr;
  auto twin = std::unique_ptr<SchemaTwin>(new SchemaTwin);
  twin->model_ = std::move(model);
  twin->twin_ = std::make_shared<CompiledSchema>(schema);
  return twin;
}

bool SchemaTwin::Accepts(const std::string& text) const {
  Follower follower(*model_);
  xmlSchemaValidCtxtPtr ctxt = twin_->TakeContext();
  xmlSchemaSetValidStructuredErrors(ctxt, RefusedByTwin, &follower);
  std::string rootName, rootNs;
  bool valid = false;
  XmlMessage failure;
  const bool accepted = StreamOutside(text, ctxt, rootName, rootNs, valid, failure, &follower);
  // A run stopped half-way (or refused) leaves libxml2's validation state behind, which the next
  // run would drop without freeing: only a context that went through a whole text is kept.
  const bool whole = accepted && valid && !follower.Done();
  twin_->GiveBack(ctxt, !whole);
  return whole && follower.Certain() && twin_->DeclaresElement(rootName, rootNs);
}

int SchemaTwin::PatternsTakenOut() const { return model_->takenOut; }

int SchemaTwin::PatternsLeft() const { return model_->left; }

int SchemaTwin::UniquesTakenOut() const { return model_->uniquesTakenOut; }

}  // namespace xml
