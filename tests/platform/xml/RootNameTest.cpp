#include "platform/xml/RootName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/xml/Document.h"

namespace {

// The root name read off the text is the parse's, for what a SOAP caller is given: a document with
// or without declaration and byte-order mark, comments first, a prefixed envelope, another root.
// Where it cannot tell (it gives no answer), the caller parses; it never answers a name the parse
// would not give.
TEST(RootLocalName, AnswersTheParsedRootOrNothing) {
  const std::string env = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body/></soap:Envelope>";
  struct Case {
    std::string text;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {env, "Envelope"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + env, "Envelope"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n" + env, "Envelope"},
      {"\xEF\xBB\xBF" + env, "Envelope"},
      {"<!-- lote 12 -->\n <!---->" + env, "Envelope"},
      {"<?xml version=\"1.0\"?><!-- a - b -->" + env, "Envelope"},
      {"<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", "Envelope"},
      {"<Envelope>x</Envelope>", "Envelope"},
      {"<Envelope\n/>", "Envelope"},
      {"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote></enviNFe>", "enviNFe"},
      {"<nfe:EnvelopeX xmlns:nfe=\"urn:x\"/>", "EnvelopeX"},
      {"<envelope/>", "envelope"},
      {"<a:b:Envelope/>", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"  <?xml version=\"1.0\"?>" + env, std::nullopt},
      {"<!DOCTYPE e>" + env, std::nullopt},
      {"<?pi x?>" + env, std::nullopt},
      {"<!-- aberto " + env, std::nullopt},
      {"<!-- a -- b -->" + env, std::nullopt},
      {"<?xml version=\"1.0\"" + env, std::nullopt},
      {"texto", std::nullopt},
      {"<Envelope", std::nullopt},
      {"< Envelope/>", std::nullopt},
      {"<:Envelope/>", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> got = xml::RootLocalName(c.text);
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, c.name) << c.text;
    if (got && xml::Document::IsWellFormed(c.text)) {
      EXPECT_EQ(std::string(*got), xml::Document::Parse(c.text).Root().Name()) << c.text;
    }
  }
}

}  // namespace
