// Generates the transport-management contract classes, their registrations and the port-type
// proxies from the catalogue files (one per namespace group) and the port-type operation lists.
//
//   korda_tmsgen <output folder> <group>/catalogue.txt... <folder>/<PortType>.txt...
//
// Catalogue notation: a line "Namespace `Dotted.Name`:", then one bullet per contract
// ("- `Name`: `Field` type flags[, items `Item`]; ...") or enumeration ("- `Name`: `A`, `B`"),
// and "Arrays: `ArrayOfX` of `X`; ..." lines. Operation notation:
// "- `Operation`(`param` type (ns `Ns`, items `Item`, nil); ...) -> `Result`".
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kArraysNs = "Serialization.Arrays";
const std::string kMessageNs = "Serialization.Message";
// The byte-stream parameter type of the framework, written as base64 text.
const std::string kStreamBody = "StreamBody";
const std::set<std::string> kTypeWords = {"string", "int",     "long",     "boolean",
                                          "double", "decimal", "dateTime", "anyType"};

struct Field {
  std::string name, type;  // type: a type word or a reference
  bool opt = false, nil = false;
  std::string items;
};

enum class Kind { Contract, Enum, Array };

struct Type {
  Kind kind = Kind::Contract;
  std::string ns, name, group;
  std::vector<Field> fields;
  std::vector<std::string> members;
  std::string of;  // arrays: the element type's reference
};

struct Param {
  std::string name, type, ns, items;
  bool record = false, nil = false;
};

struct Operation {
  std::string name, result;
  std::vector<Param> params;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b);
}

std::vector<std::string> Split(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t next; (next = s.find(sep, at)) != std::string::npos; at = next + sep.size())
    out.push_back(s.substr(at, next - at));
  out.push_back(s.substr(at));
  return out;
}

// The backticked names of a text, in order.
std::vector<std::string> Ticked(const std::string& s) {
  std::vector<std::string> out;
  for (size_t a = s.find('`'); a != std::string::npos; a = s.find('`', a)) {
    size_t b = s.find('`', a + 1);
    if (b == std::string::npos) break;
    out.push_back(s.substr(a + 1, b - a - 1));
    a = b + 1;
  }
  return out;
}

// "`Name` rest" -> Name, rest.
std::pair<std::string, std::string> Head(const std::string& s, const std::string& where) {
  std::string t = Trim(s);
  if (t.empty() || t[0] != '`') Fail(where, "esperado `nome` em \"" + t + "\"");
  size_t b = t.find('`', 1);
  if (b == std::string::npos) Fail(where, "nome sem fim em \"" + t + "\"");
  return {t.substr(1, b - 1), Trim(t.substr(b + 1))};
}

// A type word or a `reference`, then the rest.
std::pair<std::string, std::string> TypeHead(const std::string& s, const std::string& where) {
  std::string t = Trim(s);
  if (!t.empty() && t[0] == '`') return Head(t, where);
  size_t sp = t.find_first_of(" (");
  std::string word = t.substr(0, sp);
  if (!kTypeWords.count(word)) Fail(where, "tipo desconhecido \"" + word + "\"");
  return {word, sp == std::string::npos ? "" : Trim(t.substr(sp))};
}

Field ParseField(const std::string& text, const std::string& where) {
  Field f;
  auto [name, rest] = Head(text, where);
  f.name = name;
  auto [type, flags] = TypeHead(rest, where);
  f.type = type;
  auto parts = Split(flags, ",");
  for (const auto& w : Split(Trim(parts[0]), " ")) {
    if (w == "opt") f.opt = true;
    else if (w == "nil") f.nil = true;
    else if (!w.empty()) Fail(where, "marca desconhecida \"" + w + "\" no campo " + f.name);
  }
  if (parts.size() > 1) {
    auto items = Trim(parts[1]);
    if (items.rfind("items ", 0) != 0) Fail(where, "esperado items no campo " + f.name);
    f.items = Head(items.substr(6), where).first;
  }
  return f;
}

void ReadCatalogue(const fs::path& file, std::vector<Type>& types) {
  std::ifstream in(file);
  if (!in) Fail(file.string(), "não abre");
  const std::string group = file.parent_path().filename().string();
  std::string line, ns;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string where = file.string() + ":" + std::to_string(n);
    line = Trim(line);
    if (line.empty()) continue;
    if (line.rfind("Namespace ", 0) == 0) {
      ns = Ticked(line).at(0);
    } else if (line.rfind("Arrays:", 0) == 0) {
      for (const auto& a : Split(line.substr(7), ";")) {
        auto t = Ticked(a);
        if (t.size() != 2 || a.find(" of ") == std::string::npos) Fail(where, "array mal escrito: " + a);
        // An array may be written in its reference form ("Short.Namespace:ArrayOfX") where its name has namesakes.
        std::string name = t[0];
        if (auto colon = name.find(':'); colon != std::string::npos) {
          std::string shortNs = name.substr(0, colon);
          if ((shortNs.rfind("Dominio.", 0) == 0 ? shortNs : "Dominio.ObjetosDeValor." + shortNs) != ns)
            Fail(where, "array " + name + " fora do seu namespace " + ns);
          name = name.substr(colon + 1);
        }
        types.push_back({Kind::Array, ns, name, group, {}, {}, t[1]});
      }
    } else if (line.rfind("- `", 0) == 0) {
      if (ns.empty()) Fail(where, "contrato fora de um namespace");
      auto [name, rest] = Head(line.substr(2), where);
      if (rest.empty() || rest[0] != ':') Fail(where, "esperado ':' depois de " + name);
      std::string body = Trim(rest.substr(1));
      Type t{Kind::Contract, ns, name, group, {}, {}, {}};
      bool isEnum = !body.empty();
      for (const auto& m : Split(body, ",")) {
        auto tm = Trim(m);
        if (tm.size() < 2 || tm.front() != '`' || tm.back() != '`' || tm.find('`', 1) != tm.size() - 1) isEnum = false;
      }
      if (isEnum) {
        t.kind = Kind::Enum;
        for (const auto& m : Split(body, ",")) t.members.push_back(Ticked(m).at(0));
      } else if (!body.empty()) {
        for (const auto& f : Split(body, ";")) t.fields.push_back(ParseField(f, where));
      }
      types.push_back(std::move(t));
    } else {
      Fail(where, "linha não reconhecida: " + line);
    }
  }
}

std::vector<Operation> ReadOperations(const fs::path& file) {
  std::ifstream in(file);
  if (!in) Fail(file.string(), "não abre");
  std::vector<Operation> ops;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string where = file.string() + ":" + std::to_string(n);
    line = Trim(line);
    if (line.empty()) continue;
    if (line.rfind("- `", 0) != 0) Fail(where, "linha não reconhecida: " + line);
    auto [name, rest] = Head(line.substr(2), where);
    size_t arrow = rest.rfind(") -> ");
    if (rest.empty() || rest[0] != '(' || arrow == std::string::npos) Fail(where, "operação mal escrita: " + name);
    Operation op{name, Ticked(rest.substr(arrow)).at(0), {}};
    std::string plist = rest.substr(1, arrow - 1);
    if (!Trim(plist).empty()) {
      for (const auto& ptext : Split(plist, "; ")) {
        Param p;
        auto [pname, prest] = Head(ptext, where);
        p.name = pname;
        auto [type, brackets] = TypeHead(prest, where);
        p.type = type;
        if (!brackets.empty()) {
          if (brackets.front() != '(' || brackets.back() != ')') Fail(where, "registro mal escrito: " + ptext);
          p.record = true;
          for (auto part : Split(brackets.substr(1, brackets.size() - 2), ", ")) {
            part = Trim(part);
            if (part == "nil") p.nil = true;
            else if (part.rfind("items ", 0) == 0) p.items = Ticked(part).at(0);
            else if (part.find("/2003/10/Serialization/Arrays") != std::string::npos) p.ns = kArraysNs;
            else if (part.find("\"/Message\"") != std::string::npos) p.ns = kMessageNs;
            else if (part.rfind("ns ", 0) == 0) p.ns = Ticked(part).at(0);
            else Fail(where, "registro desconhecido: " + part);
          }
        }
        op.params.push_back(std::move(p));
      }
    }
    ops.push_back(std::move(op));
  }
  return ops;
}

// ---- resolution ----

struct Catalogue {
  std::vector<Type> types;
  std::multimap<std::string, size_t> byName;

  void Index() {
    // The framework arrays and the byte stream belong to every catalogue.
    types.insert(types.begin(), {Kind::Array, kMessageNs, kStreamBody, "framework", {}, {}, kStreamBody});
    types.insert(types.begin(), {Kind::Array, kArraysNs, "ArrayOfanyType", "framework", {}, {}, "anyType"});
    types.insert(types.begin(), {Kind::Array, kArraysNs, "ArrayOfstring", "framework", {}, {}, "string"});
    types.insert(types.begin(), {Kind::Array, kArraysNs, "ArrayOfint", "framework", {}, {}, "int"});
    std::set<std::string> keys;
    for (size_t i = 0; i < types.size(); ++i) {
      if (!keys.insert(types[i].ns + "#" + types[i].name).second) Fail(types[i].ns, "tipo repetido " + types[i].name);
      byName.emplace(types[i].name, i);
    }
  }
  // The type a reference names: -1 when it is not in the catalogue (yet).
  long Find(const std::string& ref, const std::string& where) const {
    auto colon = ref.find(':');
    if (colon != std::string::npos) {
      std::string shortNs = ref.substr(0, colon), name = ref.substr(colon + 1);
      std::string ns = shortNs.rfind("Dominio.", 0) == 0 ? shortNs : "Dominio.ObjetosDeValor." + shortNs;
      for (auto [it, end] = byName.equal_range(name); it != end; ++it)
        if (types[it->second].ns == ns) return static_cast<long>(it->second);
      return -1;
    }
    auto [it, end] = byName.equal_range(ref);
    if (it == end) return -1;
    if (std::next(it) != end) Fail(where, "nome ambíguo " + ref + ": use a forma Namespace:Nome");
    return static_cast<long>(it->second);
  }
  // The key of a reference, resolved or not.
  std::string Key(const std::string& ref, const std::string& where) const {
    long i = Find(ref, where);
    if (i >= 0) return types[i].ns + "#" + types[i].name;
    auto colon = ref.find(':');
    if (colon == std::string::npos) return "?#" + ref;
    std::string shortNs = ref.substr(0, colon);
    return (shortNs.rfind("Dominio.", 0) == 0 ? shortNs : "Dominio.ObjetosDeValor." + shortNs) + "#" +
           ref.substr(colon + 1);
  }
};

std::string CppNs(const std::string& ns) {
  std::string out = "tms";
  for (const auto& part : Split(ns, ".")) out += "::" + part;
  return out;
}

std::string Cpp(const Type& t) { return "::" + CppNs(t.ns) + "::" + t.name; }

std::string KindOfWord(const std::string& w) {
  static const std::map<std::string, std::string> k = {
      {"string", "String"}, {"int", "Int"},         {"long", "Long"},         {"boolean", "Boolean"},
      {"double", "Double"}, {"decimal", "Decimal"}, {"dateTime", "DateTime"}, {"anyType", "AnyType"}};
  return "::net::TSoapKind::" + k.at(w);
}

// How a field, parameter or array element of some type is declared and accessed.
struct Shape {
  std::string kind;      // TSoapKind of the value
  std::string typeKey;   // contracts, enumerations, arrays
  std::string itemKind;  // arrays
  std::string itemKey;   // arrays of contracts/enumerations
  std::string cpp;       // the C++ type of an accessor
  std::string get;       // expression reading field F (with "F" standing for the name)
  std::string toValue;   // expression turning a C++ value "v" into a TSoapValue
  bool isDecimal = false, isDateTime = false;
};

Shape ShapeOfElement(const Catalogue& c, const std::string& ref, const std::string& where);

Shape ShapeOf(const Catalogue& c, const std::string& ref, const std::string& items, const std::string& where) {
  Shape s;
  if (kTypeWords.count(ref) || ref == kStreamBody) {
    s = ShapeOfElement(c, ref, where);
    return s;
  }
  long i = c.Find(ref, where);
  const bool array =
      i >= 0 ? c.types[i].kind == Kind::Array : (!items.empty() || ref.find("ArrayOf") != std::string::npos);
  if (!array) return ShapeOfElement(c, ref, where);
  s.kind = "::net::TSoapKind::Array";
  s.typeKey = c.Key(ref, where);
  if (i < 0) {
    s.itemKind = "::net::TSoapKind::Contract";
    s.itemKey = "?#" + (items.empty() ? ref : items);
    s.cpp = "::net::TSoapArray";
    s.get = "GetArray(F)";
    s.toValue = "::net::TSoapValue(@)";
    return s;
  }
  Shape e = ShapeOfElement(c, c.types[i].of, where);
  s.itemKind = e.kind;
  s.itemKey = e.typeKey;
  if (e.kind == "::net::TSoapKind::Contract" && e.cpp != "::net::TRemotablePtr") {
    std::string el = e.cpp.substr(16, e.cpp.size() - 17);  // std::shared_ptr<X>
    s.cpp = "std::vector<" + e.cpp + ">";
    s.get = "GetContracts<" + el + ">(F)";
    s.toValue = "::net::TSoapValue(::tms::soap::ToArray(@))";
  } else if (e.kind == "::net::TSoapKind::Enum") {
    s.cpp = "std::vector<" + e.cpp + ">";
    s.get = "GetEnums<" + e.cpp + ">(F)";
    s.toValue = "::net::TSoapValue(::tms::soap::EnumsToArray(@))";
  } else if (e.kind == "::net::TSoapKind::Int") {
    s.cpp = "std::vector<int>";
    s.get = "GetInts(F)";
    s.toValue = "::net::TSoapValue(::tms::soap::ToArray(@))";
  } else if (e.kind == "::net::TSoapKind::String") {
    s.cpp = "std::vector<std::string>";
    s.get = "GetStrings(F)";
    s.toValue = "::net::TSoapValue(::tms::soap::ToArray(@))";
  } else {
    s.cpp = "::net::TSoapArray";
    s.get = "GetArray(F)";
    s.toValue = "::net::TSoapValue(@)";
  }
  return s;
}

Shape ShapeOfElement(const Catalogue& c, const std::string& ref, const std::string& where) {
  Shape s;
  if (kTypeWords.count(ref)) {
    s.kind = KindOfWord(ref);
    if (ref == "string") s.cpp = "std::string", s.get = "GetString(F)", s.toValue = "::net::TSoapValue(@)";
    if (ref == "int") s.cpp = "int", s.get = "static_cast<int>(GetInteger(F))", s.toValue = "::net::TSoapValue(@)";
    if (ref == "long") s.cpp = "std::int64_t", s.get = "GetInteger(F)", s.toValue = "::net::TSoapValue(@)";
    if (ref == "boolean") s.cpp = "bool", s.get = "GetBoolean(F)", s.toValue = "::net::TSoapValue(@)";
    if (ref == "double") s.cpp = "double", s.get = "GetDouble(F)", s.toValue = "::net::TSoapValue(@)";
    if (ref == "decimal" || ref == "dateTime") {
      s.cpp = ref == "decimal" ? "::tms::soap::TDecimal" : "::tms::soap::TDateTime";
      s.get = "GetText(F)";
      s.toValue = "@ ? ::net::TSoapValue(*@) : ::net::TSoapValue{}";
      s.isDecimal = ref == "decimal";
      s.isDateTime = ref == "dateTime";
    }
    if (ref == "anyType") s.cpp = "::net::TSoapValue", s.get = "Get(F)", s.toValue = "@";
    return s;
  }
  if (ref == kStreamBody) {
    s.kind = "::net::TSoapKind::StreamBody";
    s.typeKey = kMessageNs + "#" + kStreamBody;
    s.cpp = "std::string";
    s.toValue = "::net::TSoapValue(::tms::soap::StreamBodyText(@))";
    return s;
  }
  long i = c.Find(ref, where);
  s.typeKey = c.Key(ref, where);
  if (i >= 0 && c.types[i].kind == Kind::Enum) {
    s.kind = "::net::TSoapKind::Enum";
    s.cpp = Cpp(c.types[i]);
    s.get = "GetEnum<" + s.cpp + ">(F)";
    s.toValue = "::net::TSoapValue(std::string(ToText(@)))";
    return s;
  }
  s.kind = "::net::TSoapKind::Contract";
  if (i >= 0 && c.types[i].kind == Kind::Contract) {
    s.cpp = "std::shared_ptr<" + Cpp(c.types[i]) + ">";
    s.get = "GetContract<" + Cpp(c.types[i]) + ">(F)";
  } else {
    s.cpp = "::net::TRemotablePtr";
    s.get = "(std::get_if<::net::TRemotablePtr>(&Get(F).V) ? std::get<::net::TRemotablePtr>(Get(F).V) : nullptr)";
  }
  s.toValue = "::net::TSoapValue(::net::TRemotablePtr(@))";
  return s;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) Fail(file.string(), "não grava");
}

// ---- catalogue code ----

// The catalogue is written as one file per group (Catalogue_<group>.cpp: its enumerations' texts, its
// contracts' accessors and its registrations) beside Catalogue.cpp (the type table and the registration of
// every group in order), so the groups compile apart and in parallel.
void GenerateCatalogue(const Catalogue& c, const fs::path& out) {
  std::ostringstream h, parts, cpp;
  std::vector<std::string> groups;
  for (const auto& t : c.types)
    if (std::find(groups.begin(), groups.end(), t.group) == groups.end()) groups.push_back(t.group);
  std::map<std::string, std::ostringstream> files;
  for (const auto& g : groups)
    files[g] << "// Generated from the catalogue files of tms/contracts; do not edit.\n#include "
                "\"tms/contracts/CatalogueParts.h\"\n\n"
                "using ::tms::catalogue_parts::g_types;\n\n";
  h << "#pragma once\n// Generated from the catalogue files of tms/contracts; do not edit.\n"
       "#include <cstdint>\n#include <memory>\n#include <string>\n#include <string_view>\n#include <vector>\n\n"
       "#include \"tms/soap/Contract.h\"\n\n";
  // Enumerations first, then every class declared, then the class definitions.
  for (const auto& t : c.types) {
    if (t.kind != Kind::Enum) continue;
    h << "namespace " << CppNs(t.ns) << " {\nenum class " << t.name << " {";
    for (size_t m = 0; m < t.members.size(); ++m) h << (m ? ", " : " ") << t.members[m];
    h << " };\nconst char* ToText(" << t.name << " v);\nbool FromText(std::string_view text, " << t.name
      << "& v);\n}  // namespace " << CppNs(t.ns) << "\n";
  }
  for (const auto& t : c.types)
    if (t.kind == Kind::Contract) h << "namespace " << CppNs(t.ns) << " { class " << t.name << "; }\n";
  h << "\n";
  parts << "#pragma once\n// Generated from the catalogue files of tms/contracts; do not edit.\n"
           "// What the files of the catalogue's groups share; not for the catalogue's users.\n"
           "#include \"tms/contracts/Catalogue.h\"\n#include \"tms/soap/Catalogue.h\"\n\n"
           "namespace tms::catalogue_parts {\n// Every type of the catalogue, by its place in the catalogue files.\n"
           "extern const ::net::TRemotableTypeInfo* g_types["
        << c.types.size() << "];\n";
  for (const auto& g : groups)
    parts << "void Register_" << g << "(::net::TRemotableRegistry& r, ::tms::soap::TCatalogue& aliases);\n";
  parts << "}  // namespace tms::catalogue_parts\n";
  for (size_t i = 0; i < c.types.size(); ++i) {
    const auto& t = c.types[i];
    std::ostringstream& gcpp = files[t.group];
    const std::string where = t.ns + ":" + t.name;
    if (t.kind == Kind::Enum) {
      gcpp << "namespace " << CppNs(t.ns) << " {\nconst char* ToText(" << t.name
           << " v) {\n  static const char* const names[] = {";
      for (size_t m = 0; m < t.members.size(); ++m) gcpp << (m ? ", " : "") << Quote(t.members[m]);
      gcpp << "};\n  return names[static_cast<int>(v)];\n}\nbool FromText(std::string_view text, " << t.name
           << "& v) {\n  for (int i = 0; i < " << t.members.size() << "; ++i)\n    if (text == ToText(static_cast<"
           << t.name << ">(i))) {\n      v = static_cast<" << t.name
           << ">(i);\n      return true;\n    }\n  return false;\n}\n}  // namespace " << CppNs(t.ns) << "\n\n";
      continue;
    }
    if (t.kind != Kind::Contract) continue;
    h << "namespace " << CppNs(t.ns) << " {\nclass " << t.name << " : public ::tms::soap::TContract {\n public:\n  "
      << t.name << "();\n  static const ::net::TRemotableTypeInfo& Type();\n";
    gcpp << "namespace " << CppNs(t.ns) << " {\n"
         << t.name << "::" << t.name << "() : ::tms::soap::TContract(Type()) {}\n"
         << "const ::net::TRemotableTypeInfo& " << t.name
         << "::Type() {\n  ::tms::RegisterCatalogue();\n  return *g_types[" << i << "];\n}\n";
    for (const auto& f : t.fields) {
      Shape s = ShapeOf(c, f.type, f.items, where + "." + f.name);
      const std::string q = Quote(f.name);
      h << "  " << s.cpp << " Get" << f.name << "() const;\n  void Set" << f.name << "(" << s.cpp << " v);\n";
      gcpp << s.cpp << " " << t.name << "::Get" << f.name << "() const { return " << Replace(s.get, "(F)", "(" + q + ")")
           << "; }\nvoid " << t.name << "::Set" << f.name << "(" << s.cpp << " v) { ";
      if (s.isDecimal) gcpp << "SetDecimal(" << q << ", v); }\n";
      else if (s.isDateTime) gcpp << "SetDateTime(" << q << ", v); }\n";
      else gcpp << "Set(" << q << ", " << Replace(s.toValue, "@", "v") << "); }\n";
      if (f.opt) {
        h << "  bool " << f.name << "_Specified() const { return IsSpecified(" << q << "); }\n";
      }
    }
    h << "};\n}  // namespace " << CppNs(t.ns) << "\n\n";
    gcpp << "}  // namespace " << CppNs(t.ns) << "\n\n";
  }
  h << "namespace tms {\n// Registers every contract (with its element alias), array and enumeration once.\nvoid "
       "RegisterCatalogue();\n}  // namespace tms\n";

  // Registrations, group by group in the order of the files.
  for (const auto& g : groups) {
    std::ostringstream& gcpp = files[g];
    gcpp << "namespace tms::catalogue_parts {\n";
    gcpp << "void Register_" << g << "(::net::TRemotableRegistry& r, ::tms::soap::TCatalogue& aliases) {\n";
    for (size_t i = 0; i < c.types.size(); ++i) {
      const auto& t = c.types[i];
      if (t.group != g) continue;
      const std::string where = t.ns + ":" + t.name;
      gcpp << "  {\n    ::net::TRemotableTypeInfo t;\n    t.Namespace = " << Quote(t.ns)
           << ";\n    t.XmlName = " << Quote(t.name) << ";\n";
      if (t.kind == Kind::Enum) {
        gcpp << "    t.IsEnum = true;\n    t.EnumMembers = {";
        for (size_t m = 0; m < t.members.size(); ++m) gcpp << (m ? ", " : "") << Quote(t.members[m]);
        gcpp << "};\n";
      } else if (t.kind == Kind::Array) {
        Shape e = ShapeOfElement(c, t.of, where);
        gcpp << "    t.IsArray = true;\n    t.ItemKind = " << e.kind << ";\n    t.ItemTypeKey = " << Quote(e.typeKey)
             << ";\n";
      } else {
        gcpp << "    t.Factory = [](const ::net::TRemotableTypeInfo&) -> ::net::TRemotablePtr { return std::make_shared<"
             << Cpp(t) << ">(); };\n";
        for (const auto& f : t.fields) {
          Shape s = ShapeOf(c, f.type, f.items, where + "." + f.name);
          gcpp << "    t.Fields.push_back({" << Quote(f.name) << ", " << s.kind << ", " << Quote(s.typeKey) << ", "
               << (f.opt ? "true" : "false") << ", " << (f.nil ? "true" : "false") << ", " << Quote(f.items) << ", "
               << (s.itemKind.empty() ? "::net::TSoapKind::String" : s.itemKind) << ", " << Quote(s.itemKey) << "});\n";
        }
      }
      gcpp << "    g_types[" << i << "] = &r.Register(std::move(t));\n";
      if (t.kind == Kind::Contract)
        gcpp << "    aliases.RegisterAlias(" << Quote(t.ns) << ", " << Quote(t.name) << ");\n";
      gcpp << "  }\n";
    }
    gcpp << "}\n}  // namespace tms::catalogue_parts\n";
  }
  cpp << "// Generated from the catalogue files of tms/contracts; do not edit.\n#include "
         "\"tms/contracts/CatalogueParts.h\"\n\n#include <mutex>\n\n"
         "namespace tms::catalogue_parts {\nconst ::net::TRemotableTypeInfo* g_types["
      << c.types.size() << "];\n}  // namespace tms::catalogue_parts\n\n"
      << "namespace tms {\nvoid RegisterCatalogue() {\n  static std::once_flag once;\n"
         "  std::call_once(once, [] {\n    auto& r = ::net::TRemotableRegistry::Instance();\n"
         "    auto& aliases = ::tms::soap::TCatalogue::Instance();\n";
  for (const auto& g : groups) cpp << "    catalogue_parts::Register_" << g << "(r, aliases);\n";
  cpp << "  });\n}\n}  // namespace tms\n";
  WriteFile(out / "tms/contracts/Catalogue.h", h.str());
  WriteFile(out / "tms/contracts/CatalogueParts.h", parts.str());
  WriteFile(out / "tms/contracts/Catalogue.cpp", cpp.str());
  for (const auto& g : groups) WriteFile(out / "tms/contracts" / ("Catalogue_" + g + ".cpp"), files[g].str());
}

// ---- port types ----

void GeneratePortType(const Catalogue& c, const std::string& portType, const std::string& folder,
                      const std::vector<Operation>& ops, const fs::path& out) {
  std::ostringstream h, cpp;
  h << "#pragma once\n// Generated from tms/" << folder << "/" << portType << ".txt; do not edit.\n"
    << "#include \"tms/contracts/Catalogue.h\"\n#include \"tms/soap/Client.h\"\n\nnamespace tms::" << folder << " {\n\n"
    << "// Registers the port type, its operations and parameters, then the catalogue; once.\nvoid Register" << portType
    << "();\n\nclass " << portType << " : public ::tms::soap::TTmsClient {\n public:\n  explicit " << portType
    << "(::tms::soap::TTmsSettings settings);\n";
  cpp << "// Generated from tms/" << folder << "/" << portType << ".txt; do not edit.\n#include \"tms/" << folder << "/"
      << portType << ".h\"\n\n#include <mutex>\n\nnamespace tms::" << folder << " {\n\nvoid Register" << portType
      << "() {\n  static std::once_flag once;\n  std::call_once(once, [] {\n    auto& cat = "
         "::tms::soap::TCatalogue::Instance();\n"
      << "    cat.RegisterPortType({" << Quote(portType) << ", \"utf-8\", \"document\", "
      << Quote(portType + "/%operationName%") << "});\n";
  std::vector<std::string> defs;  // method bodies, after the registration function
  for (const auto& op : ops) {
    const std::string where = portType + "." + op.name;
    long r = c.Find(op.result, where);
    std::string resultKey = c.Key(op.result, where);
    std::string resultCpp = r >= 0 && c.types[r].kind == Kind::Contract ? "std::shared_ptr<" + Cpp(c.types[r]) + ">"
                                                                        : "::net::TRemotablePtr";
    cpp << "    {\n      ::tms::soap::TOperationInfo o;\n      o.PortType = " << Quote(portType)
        << ";\n      o.Name = " << Quote(op.name) << ";\n      o.ReturnName = " << Quote(op.name + "Result")
        << ";\n      o.ResultTypeKey = " << Quote(resultKey) << ";\n";
    std::string sig, args;
    for (const auto& p : op.params) {
      Shape s = ShapeOf(c, p.type, p.items, where + "." + p.name);
      cpp << "      o.Params.push_back({" << Quote(p.name) << ", " << s.kind << ", " << Quote(s.typeKey) << ", "
          << (p.record ? "true" : "false") << ", " << Quote(p.ns) << ", " << Quote(p.items) << ", "
          << (s.itemKind.empty() ? "::net::TSoapKind::String" : s.itemKind) << ", " << Quote(s.itemKey) << ", "
          << (p.nil ? "true" : "false") << "});\n";
      bool byRef = s.cpp.find("std::") == 0 || s.cpp.find("::net") == 0 || s.cpp.find("::tms::soap") == 0;
      sig += std::string(sig.empty() ? "" : ", ") + (byRef ? "const " + s.cpp + "& " : s.cpp + " ") + p.name;
      if (s.isDecimal)
        args += std::string(args.empty() ? "" : ", ") + "(" + p.name + " ? (::tms::soap::CheckDecimalText(*" + p.name +
                "), ::net::TSoapValue(*" + p.name + ")) : ::net::TSoapValue{})";
      else if (s.isDateTime)
        args += std::string(args.empty() ? "" : ", ") + "(" + p.name + " ? (::tms::soap::CheckDateTimeText(*" + p.name +
                "), ::net::TSoapValue(*" + p.name + ")) : ::net::TSoapValue{})";
      else args += std::string(args.empty() ? "" : ", ") + Replace(s.toValue, "@", p.name);
    }
    cpp << "      cat.RegisterOperation(std::move(o));\n    }\n";
    h << "  " << resultCpp << " " << op.name << "(" << sig << ");\n";
    std::string call = "Call(" + Quote(op.name) + ", {" + args + "})";
    std::string body = resultCpp == "::net::TRemotablePtr"
                           ? "return " + call + ";"
                           : "return std::dynamic_pointer_cast<" + Cpp(c.types[r]) + ">(" + call + ");";
    std::ostringstream def;
    def << resultCpp << " " << portType << "::" << op.name << "(" << sig << ") {\n  " << body << "\n}\n";
    defs.push_back(def.str());
  }
  cpp << "  });\n  ::tms::RegisterCatalogue();\n}\n\n"
      << "namespace {\n// The registrations are made while the program loads, before any call.\n"
      << "[[maybe_unused]] const bool kRegistered = (Register" << portType << "(), true);\n}  // namespace\n\n"
      << portType << "::" << portType << "(::tms::soap::TTmsSettings settings) : ::tms::soap::TTmsClient("
      << Quote(portType) << ", std::move(settings)) {\n  Register" << portType << "();\n}\n\n";
  for (const auto& d : defs) cpp << d << "\n";
  h << "};\n\n}  // namespace tms::" << folder << "\n";
  cpp << "}  // namespace tms::" << folder << "\n";
  WriteFile(out / "tms" / folder / (portType + ".h"), h.str());
  WriteFile(out / "tms" / folder / (portType + ".cpp"), cpp.str());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 3) Fail("korda_tmsgen", "uso: korda_tmsgen <saída> <arquivos>...");
    fs::path out = argv[1];
    Catalogue c;
    std::vector<std::pair<fs::path, std::vector<Operation>>> portTypes;
    for (int i = 2; i < argc; ++i) {
      fs::path f = argv[i];
      if (f.filename() == "catalogue.txt") ReadCatalogue(f, c.types);
      else portTypes.emplace_back(f, ReadOperations(f));
    }
    c.Index();
    GenerateCatalogue(c, out);
    for (const auto& [file, ops] : portTypes)
      GeneratePortType(c, file.stem().string(), file.parent_path().filename().string(), ops, out);
  } catch (const std::exception& e) {
    std::cerr << "korda_tmsgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
