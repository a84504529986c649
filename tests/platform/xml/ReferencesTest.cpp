// Character and entity references in XML text.
#include <gtest/gtest.h>

#include "platform/xml/References.h"
#include "platform/xml/XmlError.h"

TEST(XmlReferences, ResolvedOrRefused) {
  struct Case {
    const char* text;
    const char* kept;   // with bad references kept as text
    const char* error;  // the part of the error message, or nullptr when the text is valid
  } cases[] = {
      {"a&lt;b&gt;&amp;&quot;&apos;", "a<b>&\"'", nullptr},
      {"&#233;&#xE9;&#x1F404;", "\xC3\xA9\xC3\xA9\xF0\x9F\x90\x84", nullptr},  // above U+FFFF: four bytes
      {"&#xD800;", "&#xD800;", "\"&#xD800;\" no byte 1"},                      // a surrogate
      {"ab&#xDFFF;", "ab&#xDFFF;", "no byte 3"},
      {"&#0;", "&#0;", "no byte 1"},  // not an XML character
      {"&#x1;", "&#x1;", "no byte 1"},
      {"&#x110000;", "&#x110000;", "no byte 1"},  // past Unicode
      {"&#X41;", "&#X41;", "no byte 1"},          // only a lower-case x
      {"&#;&#x;", "&#;&#x;", "no byte 1"},
      {"&bogus;", "&bogus;", "no byte 1"},
      {"R&D", "R&D", "no byte 2"},  // no ';' at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(xml::UnescapeText(c.text, xml::TBadReference::Keep), c.kept);
    if (!c.error) {
      EXPECT_EQ(xml::UnescapeText(c.text), c.kept);
      continue;
    }
    try {
      xml::UnescapeText(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const xml::EXmlError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}
