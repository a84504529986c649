// The XSD field classes: allowed values, hints, XPath text and which fields are written.
#include <gtest/gtest.h>

#include "fiscalkit/foundation/XsdFields.h"
#include "platform/data/ClientDataSet.h"

using namespace vizXsd;

TEST(XsdFields, EnumAccumulatesPiecesAsWrittenAndValidatesIgnoringCase) {
  data::TClientDataSet ds("ds");
  auto* f = ds.CreateField<vizMDFe::TvizXSDMDFeStringField>("UF", 255);
  f->SetDisplayLabel("Estado");
  f->SetDica("use a sigla");
  f->SetEnum("SP,RJ");
  // A further call adds to the list instead of replacing it, and the leading blank is kept.
  f->SetEnum(" MG");
  EXPECT_EQ(f->GetEnumText(), "SP\r\nRJ\r\n MG\r\n");
  ds.CreateDataSet();
  ds.Append();
  // "sp" passes because case is ignored, and an empty value passes although it is not listed. "MG"
  // fails because the stored entry is " MG" with its blank.
  struct Case {
    const char* value;
    bool ok;
  } cases[] = {{"sp", true}, {"", true}, {"RJ", true}, {"MG", false}, {"BA", false}};
  for (const auto& c : cases) {
    f->SetAsString(c.value);
    if (c.ok) {
      EXPECT_NO_THROW(f->ValidarConteudo()) << c.value;
    } else {
      try {
        f->ValidarConteudo();
        ADD_FAILURE() << c.value;
      } catch (const vizMDFe::EvizMDFeDataSetException& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("Conteúdo ") + c.value + " é inválido para o campo UF [Estado].\r\nDica: use a sigla");
      }
    }
  }
}

TEST(XsdFields, CTeFieldRaisesItsOwnFamilyException) {
  data::TClientDataSet ds("ds");
  auto* f = ds.CreateField<vizCTe::TVizXSDStringField>("tpCTe", 255);
  f->SetEnum("0,1");
  ds.CreateDataSet();
  ds.Append();
  f->SetAsString("9");
  // Callers catch by family, so a CT-e field must not raise the MDF-e type tested above.
  EXPECT_THROW(f->ValidarConteudo(), vizCTe::EvizDataSetException);
}

TEST(XsdFields, LinksAndKeysAreNotWrittenAndXPathTextHasNoQuotes) {
  vizCTe::TVizFieldLink link;
  vizCTe::TVizHandleField handle;
  vizMDFe::TVizMDFeFieldLink mlink;
  vizMDFe::TVizMDFeHandleField mhandle;
  vizCTe::TVizXSDStringField s;
  vizMDFe::TvizXSDMDFeBlobField blob;
  vizMDFe::TVizXSDMDFeDateTimeField dt;
  // Key and link fields tie the datasets together and have no place in the document, so the writer
  // must skip them. The interface pointer lets both families share one loop.
  for (IvizXSDField* b : std::initializer_list<IvizXSDField*>{&link, &handle, &mlink, &mhandle})
    EXPECT_FALSE(b->GenerateFieldInXML());
  for (IvizXSDField* b : std::initializer_list<IvizXSDField*>{&s, &blob, &dt}) EXPECT_TRUE(b->GenerateFieldInXML());
  // The blank matters: a delimited list could put quotes around this path, and the joined text
  // must not have them.
  s.XPath().Add("a/b c");
  s.XPath().Add("a/@d");
  EXPECT_EQ(s.XPathText(), "a/b c,a/@d");
}
