// A tree built again from the same schemas is the tree the walk made (datasets, fields, keys,
// links, namespaces, and the events run on it), and a schema file changed on disk is read again.
#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>
#include <vector>

#include "fiscalkit/foundation/XsdDocumentDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/foundation/TempDir.h"

using namespace vizXsd;
namespace fs = std::filesystem;

namespace {

const std::string kSource = KORDA_SOURCE_DIR;

std::string NameOf(const TvizXsdClientDataSet* ds) { return ds ? ds->Name() : "-"; }

// Everything a caller can see of the tree, one line per dataset and field.
std::string Describe(TvizCustomXsdDataset& d) {
  std::string out;
  TvizXsdDatasetList& list = d.DataSetList();
  for (int i = 0; i < list.Count(); ++i) {
    TvizXsdClientDataSet* ds = list.GetItems(i);
    const TvizXsdClientDataSet* master = nullptr;
    for (int j = 0; j < list.Count(); ++j)
      if (ds->MasterSource() && list.GetItems(j)->DataSource() == ds->MasterSource()) master = list.GetItems(j);
    out += "DS " + ds->Name() + " xpath=" + ds->XPath() + " type=" + ds->TypeName() + " master=" + NameOf(master) +
           " index=" + ds->IndexFieldNames() + " masterFields=" + ds->MasterFields() + " masterName=" +
           ds->MasterName() + " assoc=" + ds->AssociationName() + (ds->Associativo() ? " associativo" : "") +
           (ds->Abstrato() ? " abstrato" : "") + (ds->Active() ? " ativo" : "") + "\n";
    for (int f = 0; f < ds->FieldCount(); ++f) {
      data::TField* field = ds->Fields(f);
      IvizXSDField* b = XsdBinding(field);
      out += "  " + std::string(typeid(*field).name()) + " " + field->FieldName() + " label=" + field->DisplayLabel() +
             " size=" + std::to_string(field->Size());
      if (b)
        out += " xpath=" + b->XPathText() + " xsd=" + b->XsdType() + " link=" + NameOf(b->DataSetLink()) +
               (b->Bidirecional() ? " bidirecional" : "");
      out += "\n";
    }
    out += "  prefix=" + d.ObterPrefixoDoNode(ds->XPath(), false) + "\n";
  }
  out += "principal=" + NameOf(d.DsPrincipal()) + " start=" + d.StartNode() + " startXPath=" + d.XpathStartNode() +
         "\nused:\n" + d.UsedNamespaces().Text() + "prefixes:\n" + d.NsPrefixes().Text() + "xpaths:\n" +
         d.XpathsNamespaces().Text() + "schemas=" + std::to_string(d.XmlSchemas().Count());
  return out;
}

struct Caso {
  TvizXsdFamily familia;
  std::string pasta, xsd, elemento, inicio;
  std::vector<std::string> ignorados;
};

// Builds the tree of the case from a copy of its schema folder, with an event that adds a field
// to each dataset as the print data do; answers the description and how often the event ran.
std::string Construir(const Caso& c, const std::string& pasta, int& eventos) {
  TvizCustomXsdDataset d(c.familia);
  d.SetXsdFile(pasta + c.xsd);
  d.SetStartNode(c.inicio);
  for (const std::string& x : c.ignorados) d.IgnoredXPaths().Add(x);
  d.OnBeforeCreateNewDataSet = [&eventos](TvizXsdClientDataSet& ds) {
    ++eventos;
    auto f = std::make_unique<vizCTe::TVizXSDStringField>(10);
    f->SetFieldName("EXTRA");
    f->SetName("EXTRA");
    f->XPath().Add(ds.Name() + "/EXTRA");
    ds.AddField(std::move(f));
  };
  d.CreateXsdDataSet(c.elemento);
  return Describe(d);
}

}  // namespace

TEST(XsdTreeCache, TheSecondBuildIsTheTreeOfTheWalk) {
  const std::string testes = kSource + "/tests/fiscalkit/foundation/xsd/data/";
  const Caso casos[] = {
      {TvizXsdFamily::CTe, kSource + "/fiscalkit/schemas/cte/v4.00/", "procCTe_v4.00.xsd", "cteProc", "",
       {"cteProc/CTe/Signature", "cteProc/protCTe/Signature"}},
      {TvizXsdFamily::CTe, kSource + "/fiscalkit/schemas/cte/v4.00/", "cteModalRodoviario_v4.00.xsd", "rodo", "", {}},
      {TvizXsdFamily::MDFe, kSource + "/fiscalkit/schemas/mdfe/v3.00/", "procMDFe_v3.00.xsd", "mdfeProc", "",
       {"mdfeProc/MDFe/Signature", "mdfeProc/protMDFe/Signature"}},
      {TvizXsdFamily::MDFe, testes, "doc.xsd", "Doc", "item", {}},
      {TvizXsdFamily::CTe, testes, "doc.xsd", "Doc", "", {"Doc/infDoc/item/lote"}},
      {TvizXsdFamily::MDFe, testes, "assoc.xsd", "Frota", "", {}},
  };
  for (const Caso& c : casos) {
    // A folder of its own: the first build of the case in this process walks the schemas.
    TempDir dir;
    for (const auto& e : fs::directory_iterator(c.pasta))
      if (e.path().extension() == ".xsd") fs::copy_file(e.path(), dir.Path() + e.path().filename().string());
    int eventosPrimeiro = 0, eventosSegundo = 0;
    const std::string primeiro = Construir(c, dir.Path(), eventosPrimeiro);
    const std::string segundo = Construir(c, dir.Path(), eventosSegundo);
    EXPECT_GT(eventosPrimeiro, 0) << c.xsd;
    EXPECT_EQ(eventosSegundo, eventosPrimeiro) << c.xsd;
    EXPECT_EQ(segundo, primeiro) << c.xsd;
    EXPECT_NE(primeiro.find("EXTRA"), std::string::npos);
  }
}

TEST(XsdTreeCache, ASchemaChangedOnDiskIsReadAgain) {
  const std::string testes = kSource + "/tests/fiscalkit/foundation/xsd/data/";
  TempDir dir;
  for (const char* f : {"doc.xsd", "sig.xsd"}) fs::copy_file(testes + f, dir.Path() + f);
  auto campos = [&] {
    TvizCustomXsdDataset d(TvizXsdFamily::MDFe);
    d.SetXsdFile(dir.Path() + "doc.xsd");
    d.CreateXsdDataSet("Doc");
    std::string nomes;
    for (int i = 0; i < d.DsPrincipal()->FieldCount(); ++i) nomes += d.DsPrincipal()->Fields(i)->FieldName() + " ";
    return nomes;
  };
  auto trocar = [&](const char* arquivo, const std::string& de, const std::string& para) {
    const std::string texto = dir.Read(arquivo);
    ASSERT_NE(texto.find(de), std::string::npos);
    dir.Write(arquivo, rtl::StringReplace(texto, de, para, rtl::rfReplaceAll));
  };
  const std::string antes = campos();
  ASSERT_NE(antes.find(" nDoc "), std::string::npos) << antes;
  ASSERT_NE(antes.find(" SignatureValue "), std::string::npos) << antes;
  EXPECT_EQ(campos(), antes);
  // The main schema and the one it imports are both watched.
  trocar("doc.xsd", "\"nDoc\"", "\"nDocumento\"");
  const std::string depois = campos();
  EXPECT_NE(depois.find(" nDocumento "), std::string::npos) << depois;
  EXPECT_EQ(depois.find(" nDoc "), std::string::npos) << depois;
  trocar("sig.xsd", "\"SignatureValue\"", "\"ValorAssinatura\"");
  EXPECT_NE(campos().find(" ValorAssinatura "), std::string::npos);
}
