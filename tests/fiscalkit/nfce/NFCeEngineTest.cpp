// The NFC-e group engine on a small dictionary: loading and its errors, look-ups, record numbers
// and master-detail ties, the checks on post, and the XML primitives (fields, groups, templates).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfce/TvizXMLDataSetNFCe.h"

using namespace vizNFCeModel;
namespace fs = std::filesystem;

namespace {

// B: identification (attribute, elements, an enumerated and a required one, one written empty,
// one hidden); H: items; I: a detail of H; J: a detail of I.
const char* kDicionario = R"(<?xml version="1.0" encoding="UTF-8"?>
<NFCe>
  <B>
    <campos>
      <c nome="handle" tamanho="10"/>
      <c nome="Id_A03" tamanho="47" visible="s"/>
      <c nome="cUF_B02" tamanho="2" visible="s" tpnode="elemento" requerido="s" display="UF" dica="Código IBGE"/>
      <c nome="tpAmb_B24" tamanho="1" visible="s" tpnode="elemento" enum="1,2" display="Ambiente" dica="1 ou 2"/>
      <c nome="xObs_B99" tamanho="60" visible="s" tpnode="elemento"/>
      <c nome="vazio_B98" tamanho="5" visible="s" tpnode="elemento" tagvazia="s"/>
      <c nome="oculto_B97" tamanho="5" tpnode="elemento"/>
      <c nome="semid" tamanho="5" visible="s" tpnode="elemento" rec="b=3,X=1"/>
    </campos>
    <ligacoes/>
  </B>
  <H>
    <campos>
      <c nome="handle" tamanho="10"/>
      <c nome="nItem_H02" tamanho="3" visible="s"/>
    </campos>
    <ligacoes/>
  </H>
  <I>
    <campos>
      <c nome="handle" tamanho="10"/>
      <c nome="H_handle" tamanho="10"/>
      <c nome="cProd_I02" tamanho="60" visible="s" tpnode="elemento"/>
    </campos>
    <ligacoes mastersource="H" masterfield="handle" keyfield="H_handle"/>
  </I>
</NFCe>
)";

// Runs every test on its own engine, loaded from the dictionary above inside a scratch folder.
// GoogleTest builds a new fixture object per test, so records, handles and links in ds_ do not
// carry over from one test to the next.
class NFCeEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the folder name, so different tests can run side by side
    // without touching each other's dictionary or logs.
    dir_ = fs::temp_directory_path() /
           ("nfce_engine_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that died before TearDown leaves its folder behind, and an old log there could satisfy
    // or break the log checks.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "log");
    dic_ = Write("NFCeDataSets.xml", kDicionario);
    // The log folder is set before the dictionary is loaded because a failing load writes its
    // exception there.
    ds_.SetDiretorioLogErro((dir_ / "log").string());
    ds_.SetActiveMasterSource(true);
    ds_.SetXMLDicionario(dic_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the full path, ready for SetXMLDicionario. The temporary stream closes at the end of
  // its statement, so the text is on disk before the path is handed out; binary mode keeps the
  // line ends as given.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  // Gives "" when the log does not exist, so a search for an expected entry fails instead of
  // throwing.
  std::string Log(const std::string& name) {
    std::ifstream in(dir_ / "log" / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Opens group B's record with the given values.
  TXmlDataSetNFCe* NovoB(std::initializer_list<std::pair<const char*, const char*>> aValores) {
    // The record is left open in insert state: the caller has to post it with SalvarPart or drop
    // it with Cancel. The pointer returned still belongs to ds_.
    ds_.IncluirPart("B");
    for (const auto& [n, v] : aValores) ds_.Campo(n)->SetAsString(v);
    return ds_.FindDataSet("B");
  }

  fs::path dir_;
  std::string dic_;
  TvizXMLDataSetNFCe ds_;
};

TEST_F(NFCeEngine, BuildsTheGroupsOfTheDictionaryInOrderAndFindsThemByName) {
  ASSERT_EQ(ds_.ListDataSets().size(), 3u);
  EXPECT_EQ(ds_.ListDataSets()[2]->Name(), "I");
  // Names match without regard to case, and the look-up gives the very object held in the list,
  // not a copy. Campo below does the same but reports the dictionary's spelling.
  EXPECT_EQ(ds_.FindDataSet("h"), ds_.ListDataSets()[1].get());
  EXPECT_EQ(ds_.Campo("CPROD_I02")->FieldName, "cProd_I02");
  EXPECT_EQ(ds_.Campo("semid")->Rec(), "b=3,X=1");
  // The field of the first group that has one of that name.
  EXPECT_EQ(ds_.Campo("handle")->DataSet()->Name(), "B");
  EXPECT_EQ(ds_.FindDataSet("I")->XMLKeyField, "H_handle");
}

TEST_F(NFCeEngine, LookUpAndDictionaryFailuresRaiseTheirClassesAndTexts) {
  // Two ways to be unloadable: the first text is not well-formed, as its tags stay open; the
  // second is well-formed but its group has no ligacoes element, which is needed even when it is
  // empty.
  const std::string naoXml = Write("ruim.xml", "<NFCe><B>");
  const std::string semLigacao = Write("sem.xml", "<NFCe><B><campos><c nome=\"handle\"/></campos></B></NFCe>");
  // The rows run in order: the two look-ups need the groups loaded by SetUp, and the failed load
  // in the last row leaves the empty list checked after the loop. The group name is upper-cased in
  // its message (zz becomes ZZ), while the field name stays as asked.
  struct Caso {
    std::function<void()> acao;
    std::string classe, texto;
  } casos[] = {
      {[&] { ds_.FindDataSet("zz"); }, "EvizDataSetException", "Parte ZZ não encontrada."},
      {[&] { ds_.Campo("xNada_Z01"); }, "EvizDataSetFieldNotFoundException", "Campo xNada_Z01 não encontrado"},
      {[&] { ds_.SetXMLDicionario((dir_ / "falta.xml").string()); }, "EvizDataSetFileNotFoundException",
       "Arquivo:  " + (dir_ / "falta.xml").string() + " não encontrado."},
      {[&] { ds_.SetXMLDicionario(naoXml); }, "EvizDataSetLoadTemplateException", "Erro no arquivo " + naoXml + " ."},
      {[&] { ds_.SetXMLDicionario(semLigacao); }, "EvizDataSetLoadTemplateException",
       "Erro no arquivo " + semLigacao + " ."},
  };
  for (const auto& c : casos) {
    try {
      c.acao();
      ADD_FAILURE() << "no exception for " << c.texto;
    } catch (const vizNFCe::EvizException& e) {
      // The catch takes the family's base class by reference, so ClassName is what tells which
      // derived class was really thrown.
      EXPECT_EQ(std::string(e.ClassName()), c.classe);
      EXPECT_EQ(e.Message(), c.texto);
    }
  }
  // The dataset family logs to its own file; "Parte ..." (not of the family) logs nothing.
  const std::string log = Log("nfceDataSets_exception.log");
  EXPECT_NE(log.find("EvizDataSetFieldNotFoundException : Campo xNada_Z01 não encontrado"), std::string::npos) << log;
  EXPECT_NE(log.find("EvizDataSetLoadTemplateException : Erro no arquivo " + semLigacao), std::string::npos);
  EXPECT_EQ(log.find("Parte ZZ"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "log" / "nfe_exception.log"));
  // A failed load keeps no group.
  EXPECT_TRUE(ds_.ListDataSets().empty());
  // An empty name is only stored.
  ds_.SetXMLDicionario(dic_);
  // The dictionary was loaded again just above because the last failure had emptied the list;
  // three groups afterwards show that the empty name did not clear them.
  ds_.SetXMLDicionario("");
  EXPECT_EQ(ds_.ListDataSets().size(), 3u);
}

TEST_F(NFCeEngine, DetailRecordsTieToTheMasterCurrentWhenAppendedAndHandlesKeepGrowing) {
  for (const char* item : {"1", "2"}) {
    ds_.IncluirPart("H");
    ds_.Campo("nItem_H02")->SetAsString(item);
    for (const char* prod : {"A", "B"}) {
      // The details go in while their H record is still open, so the tie uses the handle that the
      // pending master already has. The first pass ties A1 and B1 to handle 1, the second A2 and
      // B2 to handle 2.
      ds_.IncluirPart("I");
      ds_.Campo("cProd_I02")->SetAsString(std::string(prod) + item);
      ds_.SalvarPart("I");
    }
    ds_.SalvarPart("H");
  }
  TXmlDataSetNFCe* h = ds_.FindDataSet("H");
  TXmlDataSetNFCe* i = ds_.FindDataSet("I");
  std::string visto;
  for (h->First(); !h->Eof(); h->Next())
    for (i->First(); !i->Eof(); i->Next()) visto += h->Value(0) + ":" + ds_.DataSetToXml(i) + " ";
  EXPECT_EQ(visto, "1:<cProd>A1</cProd> 1:<cProd>B1</cProd> 2:<cProd>A2</cProd> 2:<cProd>B2</cProd> ");
  EXPECT_EQ(ds_.ProximoHandle(i, false), 4);
  EXPECT_EQ(i->RecordCount(), 2);
  // Without links every detail record shows.
  ds_.SetActiveMasterSource(false);
  EXPECT_EQ(i->RecordCount(), 4);
  ds_.SetActiveMasterSource(true);

  ds_.LimparDataSets();
  EXPECT_EQ(h->RecordCount(), 0);
  EXPECT_EQ(i->RecordCount(), 0);
  ds_.IncluirPart("H");
  // Clearing removes the records but does not restart the numbering: handles 1 and 2 were used
  // above, so the next H record gets 3.
  EXPECT_EQ(h->Value(0), "3");
}

TEST_F(NFCeEngine, AnEmptyPendingRecordIsDroppedAndOneWithDataPosted) {
  ds_.IncluirPart("H");
  ds_.IncluirPart("H");  // the first held only its handle
  ds_.Campo("nItem_H02")->SetAsString("1");
  ds_.IncluirPart("H");
  ds_.Campo("nItem_H02")->SetAsString("2");
  ds_.SalvarPart("H");
  TXmlDataSetNFCe* h = ds_.FindDataSet("H");
  std::string itens;
  for (h->First(); !h->Eof(); h->Next()) itens += h->Value(0) + "=" + h->Value(1) + " ";
  // The dropped record had already taken handle 1 and the number is not reused, so the two kept
  // records have handles 2 and 3. Opening the third record is what posted the second.
  EXPECT_EQ(itens, "2=1 3=2 ");
  EXPECT_FALSE(ds_.PossuiDados(ds_.FindDataSet("I")));
}

TEST_F(NFCeEngine, PostChecksRequiredAndEnumeratedValues) {
  // An empty tpAmb_B24 passes because the field is not required, and the enumeration is checked
  // only on a filled value. For the required cUF_B02, blanks alone count as not filled.
  struct Caso {
    const char *uf, *amb, *erro;
  } casos[] = {
      {"35", "1", ""},
      {"35", "", ""},
      {"35", "2", ""},
      {"", "1", "O Campo [cUF_B02] referente a [UF] deve ser preenchido.\r\nDica: Código IBGE"},
      {"  ", "1", "O Campo [cUF_B02] referente a [UF] deve ser preenchido.\r\nDica: Código IBGE"},
      {"35", "3", "Conteúdo 3 é inválido para o campo tpAmb_B24 [Ambiente].\r\nDica: 1 ou 2"},
  };
  for (const auto& c : casos) {
    TXmlDataSetNFCe* b = NovoB({{"cUF_B02", c.uf}, {"tpAmb_B24", c.amb}});
    try {
      ds_.SalvarPart("B");
      // Reached only when the post did not throw, so a row that expects an error fails here.
      EXPECT_STREQ(c.erro, "") << c.uf << "/" << c.amb;
      EXPECT_EQ(b->State(), TDataSetState::dsBrowse);
    } catch (const vizNFCe::EvizDataSetException& e) {
      EXPECT_EQ(e.Message(), c.erro);
      // The record stays open with what was typed.
      EXPECT_EQ(b->State(), TDataSetState::dsInsert);
      EXPECT_EQ(ds_.Campo("cUF_B02")->AsString(), c.uf);
      // Without this the next row's IncluirPart would try to post the rejected record, which holds
      // data, and would throw outside the try block.
      b->Cancel();
    }
  }
}

TEST_F(NFCeEngine, FieldsAreWrittenAsElementsOrAttributesWithTheirValuesEscapedOnce) {
  // The tag is the field name without its underscore suffix, so cUF_B02 gives cUF and semid stays
  // whole. A value is taken as plain text, so one that already looks like an entity is escaped
  // again. The word null in any case counts as empty, an empty field is left out unless it has
  // tagvazia, and a field not marked visible is not written.
  struct Caso {
    const char *campo, *valor, *xml;
  } casos[] = {
      {"cUF_B02", "35", "<cUF>35</cUF>"},
      {"Id_A03", "NFe35", "Id=\"NFe35\""},
      {"xObs_B99", "A & B <c> \"d\" 'e'", "<xObs>A &amp; B &lt;c&gt; &quot;d&quot; &apos;e&apos;</xObs>"},
      {"xObs_B99", "&amp;", "<xObs>&amp;amp;</xObs>"},
      {"Id_A03", "a\"b", "Id=\"a&quot;b\""},
      {"xObs_B99", "nUlL", ""},
      {"xObs_B99", "", ""},
      {"vazio_B98", "", "<vazio></vazio>"},
      {"oculto_B97", "x", ""},
      {"semid", "x", "<semid>x</semid>"},
  };
  for (const auto& c : casos) {
    NovoB({{c.campo, c.valor}});
    EXPECT_EQ(ds_.FieldToXml(ds_.Campo(c.campo)), c.xml) << c.campo << "=" << c.valor;
    // Most rows leave the required cUF_B02 empty, so the record is cancelled rather than left for
    // the next IncluirPart to post, which would throw.
    ds_.FindDataSet("B")->Cancel();
  }
  EXPECT_EQ(ds_.FieldToXml(nullptr), "");
}

TEST_F(NFCeEngine, GroupsListsAndTemplatesBuildTheirText) {
  TXmlDataSetNFCe* b = NovoB({{"Id_A03", "NFe1"}, {"cUF_B02", "35"}, {"xObs_B99", "x&y"}});
  // Fields come in dictionary order, and tpAmb_B24 is missing because it was not filled. The
  // attribute is plain text in front of the elements; setting TagXML below wraps that whole text
  // and does not move the attribute into the opening tag.
  EXPECT_EQ(ds_.DataSetToXml(b), "Id=\"NFe1\"<cUF>35</cUF><xObs>x&amp;y</xObs><vazio></vazio>");
  b->TagXML = "ide";
  EXPECT_EQ(ds_.DataSetToXml(b), "<ide>Id=\"NFe1\"<cUF>35</cUF><xObs>x&amp;y</xObs><vazio></vazio></ide>");
  // Here the order is that of the list given, not of the dictionary; an unknown name is skipped
  // and TagXML is not applied.
  EXPECT_EQ(ds_.CamposToXml(b, {"xObs_B99", "nada", "cUF_B02"}), "<xObs>x&amp;y</xObs><cUF>35</cUF>");
  EXPECT_EQ(ds_.CampoToXml(b, "nada"), "");
  // An empty group writes nothing, even with its tagvazia field.
  EXPECT_EQ(ds_.DataSetToXml(ds_.FindDataSet("H")), "");

  // A marker is @group(field), with * for the whole group, whose TagXML set above causes the
  // doubled ide. Parentheses are dropped even in plain text, so a(b)c gives abc, and so is an @
  // with no group after it. An unknown field or an empty group expands to nothing.
  struct Caso {
    const char *modelo, *texto;
  } casos[] = {
      {"<infNFe @b(Id_A03)><x>@B(cUF_B02)</x>", "<infNFe Id=\"NFe1\"><x><cUF>35</cUF></x>"},
      {"<ide>@b(*)</ide>", "<ide><ide>Id=\"NFe1\"<cUF>35</cUF><xObs>x&amp;y</xObs><vazio></vazio></ide></ide>"},
      {"a(b)c@b(nada)d", "abcd"},
      {"@h(*)", ""},
      {"sem marcador @", "sem marcador "},
  };
  for (const auto& c : casos) EXPECT_EQ(ds_.ExpandirModelo(c.modelo), c.texto) << c.modelo;
  // An unknown group raises, unlike an unknown field, which just disappears from the text.
  EXPECT_THROW(ds_.ExpandirModelo("@q(x)"), vizNFCe::EvizDataSetException);
}

}  // namespace
