// The schema walk on the test schemas: datasets, field names and XPaths, keys, namespaces,
// associations and build errors.
#include <gtest/gtest.h>

#include "fiscalkit/foundation/XsdDocumentDataSet.h"
#include "platform/rtl/StrUtils.h"

using namespace vizXsd;

namespace {

const std::string kData = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/foundation/xsd/data/";

// "name:xpath" of every field, joined with blanks.
std::string Fields(TvizXsdClientDataSet* ds) {
  std::string out;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    // The binding is used without a null check, so this helper suits only datasets whose fields
    // are all XSD fields.
    IvizXSDField* b = XsdBinding(ds->Fields(i));
    // Own keys have no XPath and show as a name with nothing after the colon.
    out += (i ? " " : "") + ds->Fields(i)->FieldName() + ":" + b->XPathText();
  }
  return out;
}

// Lists "name=xpath" in list order. The root dataset has an empty XPath, hence "Doc=".
std::string Names(TvizCustomXsdDataset& d) {
  std::string out;
  for (int i = 0; i < d.DataSetList().Count(); ++i)
    out += (i ? " " : "") + d.DataSetList().GetItems(i)->Name() + "=" + d.DataSetList().GetItems(i)->XPath();
  return out;
}

}  // namespace

TEST(XsdSchemaWalk, MDFeTreeOfTheTestSchema) {
  TvizCustomXsdDataset d(TvizXsdFamily::MDFe);
  d.SetXsdFile(kData + "doc.xsd");
  d.CreateXsdDataSet("Doc");
  ASSERT_TRUE(d.DataSetsGerados());
  EXPECT_EQ(Names(d), "Doc= item=Doc/infDoc/item obs=Doc/infDoc/item/obs lote=Doc/infDoc/item/lote");
  // Single elements are flattened into the root dataset, while the repeating item stays as one
  // field beside its own dataset. Attributes come after the child elements of their element, so
  // versao is last. The second Id meets a name already taken and becomes Id1.
  EXPECT_EQ(Fields(d.DsPrincipal()),
            "XSDDS_ID: cUF:Doc/infDoc/ide/cUF nDoc:Doc/infDoc/ide/nDoc CNPJ:Doc/infDoc/CNPJ CPF:Doc/infDoc/CPF "
            "item:Doc/infDoc/item vTotal:Doc/infDoc/total/vTotal qItens:Doc/infDoc/total/qItens Id:Doc/infDoc/@Id "
            "SignatureValue:Doc/Signature/SignatureValue Id1:Doc/Signature/@Id versao:Doc/@versao");
  EXPECT_EQ(Fields(d.GetDataSetByName("item")),
            "XSDDS_ID: XSDDS_ID_Doc:Doc/infDoc/item xProd:Doc/infDoc/item/xProd obs:Doc/infDoc/item/obs "
            "lote:Doc/infDoc/item/lote nItem:Doc/infDoc/item/@nItem");
  // A repeating leaf is a dataset of its own holding one field of the same path.
  EXPECT_EQ(Fields(d.GetDataSetByName("obs")), "XSDDS_ID: XSDDS_ID_item:Doc/infDoc/item/obs obs:Doc/infDoc/item/obs");
  // The master is the nearest dataset above, item, and not the root.
  EXPECT_EQ(d.GetDataSetByName("lote")->MasterName(), "item");
  EXPECT_EQ(d.ObterNamespaceDoXPath("Doc/Signature"), "http://example.com/sig");
  EXPECT_EQ(d.ObterPrefixoDoNode("Doc/Signature", false), "ds:");
  // Elements of the default namespace answer "default:", or an empty string when the second
  // argument is true. An unknown path also gives an empty string, so the two cannot be told apart
  // by that form.
  EXPECT_EQ(d.ObterPrefixoDoNode("Doc/infDoc", false), "default:");
  EXPECT_EQ(d.ObterPrefixoDoNode("Doc/infDoc", true), "");
  EXPECT_EQ(d.ObterPrefixoDoNode("nada", false), "");
  // The stored value includes the quotes.
  EXPECT_EQ(d.UsedNamespaces().Values("xmlns:ds"), "\"http://example.com/sig\"");
}

TEST(XsdSchemaWalk, CTeNamesFieldsByPositionAndKeysByHandle) {
  TvizCustomXsdDataset d(TvizXsdFamily::CTe);
  d.SetXsdFile(kData + "doc.xsd");
  // An ignored path loses both its dataset and its field in item, and takes no number in the field
  // names below.
  d.IgnoredXPaths().Add("Doc/infDoc/item/lote");
  d.CreateXsdDataSet("Doc");
  EXPECT_EQ(Names(d), "Doc= item=Doc/infDoc/item obs=Doc/infDoc/item/obs");
  // The number is the field's position, counted from 1 with the keys: HANDLE and HANDLE_Doc come
  // first, so xProd is Campo3. obs keeps its name but still counts, which makes nItem Campo5.
  EXPECT_EQ(Fields(d.GetDataSetByName("item")),
            "HANDLE: HANDLE_Doc:Doc/infDoc/item Campo3:Doc/infDoc/item/xProd obs:Doc/infDoc/item/obs "
            "Campo5:Doc/infDoc/item/@nItem");
}

TEST(XsdSchemaWalk, StartNodeBelowTheElement) {
  TvizCustomXsdDataset d(TvizXsdFamily::MDFe);
  d.SetXsdFile(kData + "doc.xsd");
  d.SetStartNode("item");
  d.CreateXsdDataSet("Doc");
  // Keeps the path above the start node, since the XPaths in the tree now begin at item itself.
  EXPECT_EQ(d.XpathStartNode(), "Doc/infDoc");
  EXPECT_EQ(Names(d), "item= obs=item/obs lote=item/lote");
  EXPECT_EQ(d.DsPrincipal()->FieldByName("nItem")->FieldName(), "nItem");
  // The build uses up the start node, so it has to be set again before another build that needs
  // it.
  EXPECT_EQ(d.StartNode(), "");
}

TEST(XsdSchemaWalk, BidirectionalTypesGiveAnAssociativeDataSet) {
  TvizCustomXsdDataset d(TvizXsdFamily::MDFe);
  d.SetXsdFile(kData + "assoc.xsd");
  d.CreateXsdDataSet("Frota");
  // The associative dataset comes last and has no XPath, as no element stands for it.
  EXPECT_EQ(Names(d), "Frota= viagem=Frota/viagem condutor=Frota/viagem/condutor viagem_condutor=");
  TvizXsdClientDataSet* assoc = d.GetDataSetByName("viagem_condutor");
  EXPECT_TRUE(assoc->Associativo());
  EXPECT_EQ(assoc->TypeName(), "TViagem_TCondutor");
  EXPECT_EQ(assoc->MasterName(), "viagem");
  // One link field for each side of the association, and no data fields.
  EXPECT_EQ(Fields(assoc), "XSDDS_ID: XSDDS_ID_viagem: XSDDS_ID_condutor:");
  TvizXsdClientDataSet* condutor = d.GetDataSetByName("condutor");
  EXPECT_EQ(condutor->AssociationName(), "viagem_condutor");
  // condutor has no XSDDS_ID_viagem, unlike item, which carries XSDDS_ID_Doc: here the link is
  // held by the associative dataset. Its viagem field is the reference back that marks the pair as
  // bidirectional.
  EXPECT_EQ(Fields(condutor), "XSDDS_ID: nome:Frota/viagem/condutor/nome viagem:Frota/viagem/condutor/viagem");
  EXPECT_TRUE(XsdBinding(condutor->FieldByName("viagem"))->Bidirecional());
}

TEST(XsdSchemaWalk, BuildErrorsLeaveTheTreeCleared) {
  struct Case {
    const char* file;
    const char* element;
    const char* start;
    const char* message;
  } cases[] = {
      {"", "Doc", "", "Arquivo XSD não configurado."},
      {"ausente.xsd", "Doc", "", "Arquivo de Schema XML não encontrado"},
      {"doc.xsd", "Nada", "", "Nome do elemento \"Nada\" não encontrado no Schema XML"},
      {"doc.xsd", "Doc", "Nada", "Nó de início \"Nada\" não encontrado no Schema XML"},
  };
  for (const auto& c : cases) {
    TvizCustomXsdDataset d(TvizXsdFamily::MDFe);
    // An empty name is passed on as it is, since the data folder in front would make it a path and
    // give a different error. This call stands outside the try: for MDF-e a missing file is
    // reported by CreateXsdDataSet.
    d.SetXsdFile(*c.file ? kData + c.file : "");
    d.SetStartNode(c.start);
    try {
      d.CreateXsdDataSet(c.element);
      ADD_FAILURE() << c.message;
    } catch (const vizMDFe::EvizXSDMDFeException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // After a failed build no half-made dataset may remain, even when the schema was found and
    // only the element or start node was not.
    EXPECT_FALSE(d.DataSetsGerados());
    EXPECT_EQ(d.DataSetList().Count(), 0);
  }
  // CT-e checks the file when it is set.
  TvizCustomXsdDataset cte(TvizXsdFamily::CTe);
  EXPECT_THROW(cte.SetXsdFile(kData + "ausente.xsd"), vizCTe::EvizXSDFileNotFound);
}
