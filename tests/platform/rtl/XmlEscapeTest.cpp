#include "platform/rtl/XmlEscape.h"

#include <gtest/gtest.h>

#include <string>

using namespace rtl;

// Each preset writes the bytes its writers always wrote: the documents' values and the kit's
// escapers (all five entities), the SOAP peers and the registration request (no apostrophe), the
// peers' minimal text, the signer's canonical attributes and the report's HTML page.
TEST(XmlEscape, PresetsWriteTheBytesOfTheirWriters) {
  const std::string amostra = "a&b<c>d\"e'f\tg\nh\ri";
  struct Caso {
    const char* nome;
    XmlEscapeOptions opcoes;
    const char* esperado;
  };
  for (const Caso& c : {
           Caso{"todas", kXmlEscapeAll, "a&amp;b&lt;c&gt;d&quot;e&apos;f\tg\nh\ri"},
           Caso{"sem apóstrofo", kXmlEscapeNoApos, "a&amp;b&lt;c&gt;d&quot;e'f\tg\nh\ri"},
           Caso{"mínima", kXmlEscapeMinimal, "a&amp;b&lt;c>d\"e'f\tg\nh\ri"},
           Caso{"atributo canônico", kXmlEscapeCanonicalAttr, "a&amp;b&lt;c>d&quot;e'f&#x9;g&#xA;h&#xD;i"},
           Caso{"HTML", kXmlEscapeHtml, "a&amp;b&lt;c&gt;d&quot;e'f\tg<br>hi"},
       }) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(XmlEscape(amostra, c.opcoes), c.esperado);
    // An entity already written is text like any other: escaped again, never taken as it is.
    EXPECT_EQ(XmlEscape("&amp;", c.opcoes), "&amp;amp;");
    // UTF-8 letters, a NUL byte and an empty text pass as they are.
    EXPECT_EQ(XmlEscape("ação \xE7", c.opcoes), "ação \xE7");
    EXPECT_EQ(XmlEscape(std::string("x\0y", 3), c.opcoes), std::string("x\0y", 3));
    EXPECT_EQ(XmlEscape("", c.opcoes), "");
    std::string saida = "<v>";
    AppendXmlEscaped(saida, "1<2", c.opcoes);
    EXPECT_EQ(saida, "<v>1&lt;2");
  }
}
