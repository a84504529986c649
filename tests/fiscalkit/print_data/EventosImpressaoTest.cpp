// The correction letter, the cancellation event and the list of NF-e summaries: their print data
// and the PDFs the DANFE component writes for them with the shipped report definitions.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/print_data/TvizNFeDanfe.h"
#include "platform/data/Field.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/print_data/Amostras.h"
#include "tests/support/Command.h"

using namespace vizPrintData;
using namespace danfeteste;

namespace {

// Builds one letter together with its registration reply. The sequence number is spliced in as a
// single digit in several places, so keep seq between 1 and 9: Carta(3, ...) gives an Id ending in
// 03, a registration time of 10:00:03 and protocol 143180000000003, while 10 would give the
// malformed seconds 010. The correction and dest go in unescaped, so callers pass valid XML; dest
// lands only in the reply's infEvento.
std::string Carta(int seq, const std::string& correcao, const std::string& dest = "<CNPJDest>11222333000181</CNPJDest>") {
  const std::string n = std::to_string(seq);
  return "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
         "<infEvento Id=\"ID110110" + kChave + "0" + n + "\"><cOrgao>43</cOrgao><tpAmb>2</tpAmb>"
         "<CNPJ>06929383000163</CNPJ><chNFe>" + kChave + "</chNFe><dhEvento>2018-09-26T10:00:00-03:00</dhEvento>"
         "<tpEvento>110110</tpEvento><nSeqEvento>" + n + "</nSeqEvento><verEvento>1.00</verEvento>"
         "<detEvento versao=\"1.00\"><descEvento>Carta de Correcao</descEvento><xCorrecao>" + correcao +
         "</xCorrecao></detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
         "<cOrgao>43</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + kChave +
         "</chNFe><tpEvento>110110</tpEvento><nSeqEvento>" + n + "</nSeqEvento>" + dest +
         "<dhRegEvento>2018-09-26T10:00:0" + n + "-03:00</dhRegEvento><nProt>14318000000000" + n +
         "</nProt></infEvento></retEvento></procEventoNFe>";
}

// The request already carries an nProt, that of the authorised note (143180000000261). The reply
// adds a second, different one (143180000009999), so a reader that picks the wrong element is
// noticed. With comRetorno false only the first exists.
std::string Cancelamento(bool comRetorno) {
  return "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
         "<infEvento Id=\"ID110111" + kChave + "01\"><cOrgao>43</cOrgao><tpAmb>2</tpAmb><CNPJ>06929383000163</CNPJ>"
         "<chNFe>" + kChave + "</chNFe><dhEvento>2018-09-26T11:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
         "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento"
         "</descEvento><nProt>143180000000261</nProt><xJust>Pedido desfeito &amp; devolvido</xJust></detEvento>"
         "</infEvento></evento>" +
         std::string(comRetorno ? "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><xMotivo>Evento registrado"
                                  "</xMotivo><dhRegEvento>2018-09-26T11:00:05-03:00</dhRegEvento>"
                                  "<nProt>143180000009999</nProt></infEvento></retEvento>"
                                : "") +
         "</procEventoNFe>";
}

// The name and the value are inserted verbatim: an ampersand must arrive as an entity, and vNF may
// deliberately be text that is not a number.
std::string Resumo(const std::string& chave, const std::string& nome, const std::string& vNF) {
  return "<resNFe versao=\"1.01\"><chNFe>" + chave + "</chNFe><CNPJ>06929383000163</CNPJ><xNome>" + nome +
         "</xNome><IE>123</IE><dhEmi>2018-09-25T14:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>" + vNF +
         "</vNF><digVal>abc=</digVal><dhRecbto>2018-09-25T14:01:00-03:00</dhRecbto><nProt>143180000000261</nProt>"
         "<cSitNFe>1</cSitNFe></resNFe>";
}

// Reads the current record only, so with several records the result depends on where the caller
// left the cursor.
std::string Campo(TvizDadosImpressaoEvento& d, const char* campo) { return d.DataSet()->FieldByName(campo)->AsString(); }

std::string Modelo(const std::string& nome) { return std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/" + nome; }

// Needs pdftotext on the PATH. The final dash sends the text to standard output, and the single
// quotes keep a path with spaces whole.
std::string Texto(const std::string& pdf) { return test_support::RunCommand("pdftotext -layout '" + pdf + "' -").out; }

}  // namespace

TEST(CCeDados, TheLetterOfTheHighestSequenceIsPrinted) {
  TvizCCeDadosImpressao d;
  d.LineDelimiter = "|";
  // The highest sequence sits in the middle, so taking either the first or the last letter would
  // fail the checks below.
  d.Xml = "<lote>" + Carta(1, "primeira") + Carta(3, "linha a|linha b") + Carta(2, "segunda") + "</lote>";
  d.PopulaDataSet();
  ASSERT_EQ(d.DataSet()->RecordCount(), 1);
  EXPECT_EQ(Campo(d, "nSeqEvento"), "3");
  // The delimiter set above becomes a CR LF pair in the printed text.
  EXPECT_EQ(Campo(d, "xCorrecao"), "linha a\r\nlinha b");
  EXPECT_EQ(Campo(d, "nProt"), "143180000000003");
  // The date is reformatted day first and the -03:00 offset is dropped without shifting the hour.
  EXPECT_EQ(Campo(d, "dhRegEvento"), "26/09/2018 10:00:03");
  EXPECT_EQ(Campo(d, "CNPJ"), "06929383000163");
  EXPECT_EQ(Campo(d, "CPFCNPJDest"), "11222333000181");
  EXPECT_EQ(Campo(d, "xMotivo"), "");  // the request's infEvento comes first and has no xMotivo
  EXPECT_EQ(Campo(d, "tpEvento"), "110110");
  // A recipient by CPF; no letter at all gives empty fields.
  d.Xml = Carta(1, "x", "<CPFDest>12345678909</CPFDest>");
  d.PopulaDataSet();
  EXPECT_EQ(Campo(d, "CPFCNPJDest"), "12345678909");
  // The same object is filled again, so empty fields here also show that nothing of the previous
  // letter survives.
  d.Xml = "<nada/>";
  d.PopulaDataSet();
  EXPECT_EQ(Campo(d, "chNFe"), "");
  EXPECT_EQ(Campo(d, "dhRegEvento"), "");
}

TEST(CancDados, ProtocolsOfTheNoteAndOfTheCancellation) {
  TvizCancDadosImpressao d;
  // The pass with a reply runs first on purpose: a cancellation protocol left over from it would
  // show up in the second pass, where the field must be empty.
  for (const bool retorno : {true, false}) {
    d.Xml = Cancelamento(retorno);
    d.PopulaDataSet();
    EXPECT_EQ(Campo(d, "ChaveCancelamento"), "ID110111" + kChave + "01");
    EXPECT_EQ(Campo(d, "ChaveNFe"), kChave);
    EXPECT_EQ(Campo(d, "NumProtAutorizacaoNFe"), "143180000000261");
    EXPECT_EQ(Campo(d, "Justificativa"), "Pedido desfeito & devolvido");
    // Unlike the letter's dhRegEvento, this time stays in its raw XML form.
    EXPECT_EQ(Campo(d, "DataHoraPedido"), "2018-09-26T11:00:00-03:00");
    EXPECT_EQ(Campo(d, "NumProtCancelamento"), retorno ? "143180000009999" : "");
  }
}

TEST(ResumoDados, OneRecordPerSummary) {
  TvizResumoDadosImpressao d;
  // All three summaries share one key, so the count of 3 also proves that records are not merged
  // by key.
  d.Xml = "<retDistDFeInt>" + Resumo(kChave, "A", "1234.5") + Resumo(kChave, "B &amp; C", "abc") +
          Resumo(kChave, "D", "0.10") + "</retDistDFeInt>";
  d.PopulaDataSet();
  ASSERT_EQ(d.DataSet()->RecordCount(), 3);
  std::vector<std::string> valores, nomes;
  for (d.DataSet()->First(); !d.DataSet()->Eof(); d.DataSet()->Next()) {
    valores.push_back(Campo(d, "vNF"));
    nomes.push_back(Campo(d, "xNome"));
  }
  // Values get a dot for thousands, a comma for decimals and two places: 1234.5 becomes 1.234,50.
  // Text that is no number prints as 0,00 instead of raising an error.
  EXPECT_EQ(valores, (std::vector<std::string>{"1.234,50", "0,00", "0,10"}));
  EXPECT_EQ(nomes[1], "B & C");
  // The loop ended past the last record, so the cursor must go back before a field is read.
  d.DataSet()->First();
  EXPECT_EQ(Campo(d, "dhEmi"), "25/09/2018 14:00:00");
  d.Xml = "<retDistDFeInt/>";
  d.PopulaDataSet();
  EXPECT_EQ(d.DataSet()->RecordCount(), 0);
}

// The component recognises each document and prints it with its own definition.
TEST(EventosPdf, EachDocumentWithItsDefinition) {
  TempDir dir;
  // Each case pairs the XML with the parameter naming its report definition and the texts its PDF
  // must contain. The two letters of the first case follow each other without an enclosing root,
  // and the second one's protocol is expected.
  struct Caso {
    std::string xml, params;
    std::vector<std::string> textos;
  } casos[] = {
      {Carta(1, "a") + Carta(2, "Onde se le X leia-se Y"), "ArquivoRtm=" + Modelo("ModeloCCe.rtm"),
       {"CARTA DE CORREÇÃO ELETRÔNICA", "Onde se le X leia-se Y", kChave, "143180000000002"}},
      {Cancelamento(true), "ModeloRetrato=" + Modelo("RetratoCanc.rtm"),
       {"CANCELAMENTO DE NF-e", kChave, "143180000009999", "Pedido desfeito & devolvido"}},
      {"<r>" + Resumo(kChave, "EMITENTE UM", "1234.5") + Resumo(kChave, "EMITENTE DOIS", "10") + "</r>",
       "ModeloRetrato=" + Modelo("resumo.rtm"), {"EMITENTE UM", "EMITENTE DOIS", "1.234,50", "10,00"}},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string pdf = dir.Path() + "evento" + std::to_string(++n) + ".pdf";
    // A new component per case keeps the document and parameters of one case from reaching the
    // next.
    TvizNFeDanfe danfe;
    danfe.SetVersao(vizNFeUtils::vm40);
    danfe.SetXML(c.xml);
    // Parameters are name=value lines ended by CR LF; SalvarComo names the PDF that the checks
    // below open.
    danfe.SetParams(c.params + "\r\nSalvarComo=" + pdf + "\r\n");
    danfe.Exportar();
    // qpdf returns 0 only when it finds neither errors nor warnings in the file structure; the
    // text is checked separately.
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
    const std::string texto = Texto(pdf);
    for (const auto& t : c.textos) EXPECT_NE(texto.find(t), std::string::npos) << n << ": " << t;
    // Holds for the letter case too: after the export its data set has no records left.
    EXPECT_TRUE(danfe.DadosCCe().DataSet()->IsEmpty());
  }
}

// The NF-e component prints a cancellation alone and a list of summaries with their templates.
TEST(EventosPdf, NFeComponentChoosesTheTemplates) {
  TempDir dir;
  vizNFe::TvizNFe nfe;
  nfe.SetDiretorioTemplates(dir.Path() + "Templates/");
  nfe.SetDiretorioLogErro(dir.Path() + "LogErro/");
  // The subfolder is appended directly, so the directory set above has to end in a slash.
  const std::string danfe = nfe.DiretorioTemplates() + "Danfe/";
  // copy_file does not create missing folders, so this must come before the copies.
  std::filesystem::create_directories(danfe);
  // The note's own two layouts are copied beside the event ones, so the titles checked below show
  // that the right template was chosen among several.
  for (const char* f : {"retrato.rtm", "paisagem.rtm", "RetratoCanc.rtm", "resumo.rtm"})
    std::filesystem::copy_file(Modelo(f), danfe + f);
  const std::string canc = dir.Path() + "canc.pdf", resumo = dir.Path() + "resumo.pdf";
  nfe.ExportarDanfe("1", Cancelamento(true), "", 1, canc, false);
  EXPECT_NE(Texto(canc).find("CANCELAMENTO DE NF-e"), std::string::npos);
  nfe.ExportarDanfe("1", Resumo(kChave, "EMITENTE UM", "5"), "", 1, resumo, false);
  EXPECT_NE(Texto(resumo).find("RESUMO DAS NF-e DESTINADAS"), std::string::npos);
}
