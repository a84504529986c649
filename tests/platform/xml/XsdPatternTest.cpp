#include "platform/xml/XsdPattern.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlregexp.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";

void CollectPatterns(xmlNodePtr node, std::set<std::string>& out) {
  for (xmlNodePtr n = node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (n->ns && xmlStrEqual(n->ns->href, BAD_CAST kXsdNs) && xmlStrEqual(n->name, BAD_CAST "pattern")) {
      if (xmlChar* v = xmlGetProp(n, BAD_CAST "value")) {
        out.insert(reinterpret_cast<const char*>(v));
        xmlFree(v);
      }
    }
    CollectPatterns(n->children, out);
  }
}

// Every pattern facet of the shipped schemas of one folder (or all of them).
std::set<std::string> ShippedPatterns(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.path().extension() != ".xsd") continue;
    xmlDocPtr doc = xmlReadFile(e.path().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    if (!doc) continue;
    CollectPatterns(xmlDocGetRootElement(doc), out);
    xmlFreeDoc(doc);
  }
  return out;
}

// Values around an accepted one: each code point dropped, doubled or replaced, characters put in
// front and behind, the value cut short — the places where two engines tend to disagree.
std::vector<std::string> Neighbours(const std::string& v) {
  static const std::vector<std::string> kOthers = {
      "",  " ", "\t", "\n", "\r", "0", "9", "a", "Z", ".", "-", "|", "?", "&", "@", "/",
      "\xC3\xA9" /* é */, "\xC3\xBF" /* ÿ */, "\xC4\x80" /* Ā */, "\xE2\x82\xAC" /* € */,
      "\xD9\xA3" /* Arabic-Indic three, a decimal digit */, "\xF0\x9D\x9F\x8E" /* mathematical bold zero */};
  std::vector<size_t> starts;
  for (size_t i = 0; i < v.size(); ++i) {
    if ((static_cast<unsigned char>(v[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(v.size());
  std::vector<std::string> out;
  for (size_t k = 0; k + 1 < starts.size(); ++k) {
    const std::string before = v.substr(0, starts[k]);
    const std::string cp = v.substr(starts[k], starts[k + 1] - starts[k]);
    const std::string after = v.substr(starts[k + 1]);
    out.push_back(before + after);
    out.push_back(before + cp + cp + after);
    out.push_back(before + kOthers[(k * 7 + v.size()) % kOthers.size()] + after);
    out.push_back(v.substr(0, starts[k]));
  }
  for (const std::string& o : kOthers) {
    out.push_back(o + v);
    out.push_back(v + o);
    out.push_back(o);
  }
  return out;
}

TEST(XsdPattern, AgreesWithLibxml2OnEveryShippedPattern) {
  const std::set<std::string> patterns = ShippedPatterns(KORDA_SCHEMA_DIR);
  ASSERT_GT(patterns.size(), 100u);
  size_t covered = 0, compared = 0, laxer = 0;
  std::vector<std::string> left;
  for (const std::string& text : patterns) {
    xmlRegexpPtr reference = xmlRegexpCompile(BAD_CAST text.c_str());
    ASSERT_NE(reference, nullptr) << text;
    auto mine = xml::XsdPattern::Compile(text);
    if (!mine) {
      left.push_back(text);
      xmlRegFreeRegexp(reference);
      continue;
    }
    ++covered;
    std::set<std::string> values;
    for (uint32_t seed = 0; seed < 12; ++seed) {
      const std::string example = mine->Example(seed);
      values.insert(example);
      for (std::string& n : Neighbours(example)) values.insert(std::move(n));
    }
    for (const std::string& value : values) {
      const int reference_says = xmlRegexpExec(reference, BAD_CAST value.c_str());
      const bool mine_says = mine->Matches(value);
      // What this matcher accepts, libxml2 accepts without error: a value it refuses goes on to
      // libxml2, so only this direction decides a validation's outcome.
      EXPECT_TRUE(!mine_says || reference_says == 1) << "pattern " << text << " value [" << value << "] libxml2 " << reference_says;
      // libxml2 2.9's counters accept some values outside alternatives of counted pieces (nine
      // digits for [0-9]{2}|[0-9]{8}); those are refused here and left to it.
      if (!mine_says && reference_says == 1) ++laxer;
      ++compared;
    }
    xmlRegFreeRegexp(reference);
  }
  std::cout << covered << " of " << patterns.size() << " patterns compiled, " << compared << " values compared, "
            << laxer << " accepted by libxml2 alone\n";
  for (const std::string& t : left) std::cout << "  left to libxml2: " << t << "\n";
  // The NF-e, CT-e and MDF-e patterns all lie within the subset.
  EXPECT_TRUE(left.empty());
}

TEST(XsdPattern, RefusesWhatItDoesNotKnowAndMatchesWholeValues) {
  struct Case {
    const char* pattern;
    bool compiles;
    std::vector<std::pair<const char*, bool>> values;
  };
  const std::vector<Case> cases = {
      {"[0-9]{2}", true, {{"12", true}, {"123", false}, {"1", false}, {"", false}, {"a1", false}}},
      {"ab|", true, {{"ab", true}, {"", true}, {"a", false}}},
      {"[!-\xC3\xBF]{1}[ -\xC3\xBF]*[!-\xC3\xBF]{1}|[!-\xC3\xBF]{1}", true,
       {{"a b", true}, {"\xC3\xA9", true}, {"a ", false}, {"\xC4\x80", false}, {"a\xC4\x80" "b", false}}},
      {"a.c", true, {{"abc", true}, {"a\nc", false}, {"a\xE2\x82\xAC" "c", true}}},
      {"[^@]+@[^\\.]+\\..+", true, {{"a@b.c", true}, {"a@bc", false}, {"@b.c", false}}},
      // Other scripts' digits are left to libxml2.
      {"\\d", true, {{"7", true}, {"\xD9\xA3", false}, {"x", false}}},
      {"[^\\d]", false, {}},
      {"\\D", false, {}},
      {"[0-9]{2}|[0-9]{8}", true, {{"12", true}, {"12345678", true}, {"123456789", false}}},
      {"[A-Za-z0-9.:+-/)(]{2}", true, {{"+/", true}, {",-", true}, {"*0", false}}},
      // Valid UTF-8 only.
      {".", true, {{"\xC3", false}, {"\xED\xA0\x80", false}}},
      {"^a$", false, {}},
      {"\\w", false, {}},
      {"\\p{Lu}", false, {}},
      {"[a-z-[aeiou]]", false, {}},
      {"[z-a]", false, {}},
      {"a{2,1}", false, {}},
      {"(a", false, {}},
      {"a**", false, {}},
  };
  for (const Case& c : cases) {
    auto p = xml::XsdPattern::Compile(c.pattern);
    ASSERT_EQ(p != nullptr, c.compiles) << c.pattern;
    for (const auto& [value, expected] : c.values) EXPECT_EQ(p->Matches(value), expected) << c.pattern << " [" << value << "]";
  }
}

}  // namespace
