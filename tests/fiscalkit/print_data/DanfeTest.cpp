// The DANFE: its report data (tables, fields, values as printed) and the PDF written from the
// shipped report definitions, read back with the PDF, text and bar-code tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fiscalkit/foundation/vizXmlDestinatario.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/print_data/TvizNFeDanfe.h"
#include "fiscalkit/print_data/TvizNFeDanfeDadosInterno.h"
#include "platform/data/Field.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/print_data/Amostras.h"
#include "platform/report/Report.h"
#include "platform/report/ReportData.h"
#include "tests/platform/report/HtmlLido.h"
#include "tests/platform/report/TextBoxes.h"
#include "tests/support/Command.h"

using namespace vizPrintData;

using namespace danfeteste;

namespace {

std::string Modelo(const std::string& nome) {
  return std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/" + nome;
}

std::string Params(const std::string& saida, const std::string& extra = "") {
  return "ModeloRetrato=" + Modelo("retrato.rtm") + "\r\nModeloPaisagem=" + Modelo("paisagem.rtm") +
         "\r\nFraseHomologacao=SEM VALOR FISCAL\r\nSalvarComo=" + saida + "\r\n" + extra;
}

std::string Rodar(const std::string& linha) { return test_support::RunCommand(linha).out; }

// The values of a table's current row, by field name.
std::string Campo(TvizNFeDanfeDados& d, const std::string& tabela, const std::string& campo) {
  return d.DataSet(tabela)->FieldByName(campo)->AsString();
}

}  // namespace

TEST(FormatarValor, AmountsAsPrinted) {
  struct Caso {
    std::string valor;
    int decimais;
    std::string esperado;
  } casos[] = {
      {"", 2, "0,00"},         {"1234.5", 2, "1.234,5"},     {"1234567.89", 2, "1.234.567,89"},
      {"0.00", 2, "0,00"},     {"100", 2, "100,00"},         {"150", 2, "150,00"},
      {"3", 4, "3,0000"},      {"10.0000", 4, "10,0000"},    {"999", 2, "999,00"},
      {"1000", 2, "1.000,00"}, {"-1234.56", 2, "-1.234,56"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatarValor(c.valor, c.decimais), c.esperado) << c.valor;
}

// Searching and replacing without regard to letter case folds only A-Z: a match in either case at
// any place from the start given, the first of overlapping ones, none past the end, accented
// letters compared as they are.
TEST(TextoSemCaixa, FindsAndReplacesAsWritten) {
  struct Caso {
    std::string texto, padrao;
    size_t inicio, esperado;
  } casos[] = {
      {"<a><![cdata[x]]></a>", "<![CDATA[", 0, 3},
      {"<![CDATA[", "<![cdata[", 0, 0},
      {"xx]]>", "]]>", 0, 2},
      {"xx]]", "]]>", 0, std::string::npos},
      {"aAaA", "AA", 1, 1},
      {"aAaA", "aa", 3, std::string::npos},
      {"CData cdata", "cdata", 1, 6},
      {"Éé", "é", 0, 2},
      {"abc", "", 3, 3},
      {"abc", "", 4, std::string::npos},
      {"abc", "c", 9, std::string::npos},
      {"ab", "abc", 0, std::string::npos},
      {"x[Placa] [PLACA]", "[placa]", 2, 9},
      // Found by a character past the pattern's first: a match that starts before the start given,
      // one that ends the text, and the first of several.
      {"x<![CDATA[", "<![CDATA[", 1, 1},
      {"<![CDATA[", "<![CDATA[", 1, std::string::npos},
      {"a[ba[b", "A[B", 1, 3},
      {"zzab[", "AB[", 0, 2},
      {"ab[", "AB[X", 0, std::string::npos},
      {"<x versao=\"4.01\" versao=\"4.00\">", "VERSAO=\"4.00\"", 0, 17},
      {"</A></a>", "</a>", 1, 4},
  };
  for (const auto& c : casos) EXPECT_EQ(BuscarSemCaixa(c.texto, c.padrao, c.inicio), c.esperado) << c.texto;
  EXPECT_EQ(TrocarSemCaixa("<a><![CDATA[1]]><![cdata[2]]></a>", "<![CDATA[", ""), "<a>1]]>2]]></a>");
  EXPECT_EQ(TrocarSemCaixa("aaaa", "AA", "b"), "bb");
}

// An item's markup made ready in its own buffer is what the namespace taken out of a copy and the
// markers replaced in further copies gave: markers of either case, side by side, at the ends, made
// by taking another out, and the declaration under either quote (the first one only).
TEST(TextoSemCaixa, ItemMadeReadyInPlaceAsByCopies) {
  const std::string ns = vizXmlUtils::kNsNFe;
  const std::string casos[] = {
      "",
      "<det nItem=\"1\"><prod><xProd>X</xProd></prod></det>",
      "<det xmlns=\"" + ns + "\" nItem=\"1\"><infAdProd><![CDATA[a]]><![cdata[b]]></infAdProd></det>",
      "<![CDATA[<![CDATA[]]>]]>",
      "<![CD<![CDATA[ATA[x]]]]>>",
      "]]]>>]]><![CDATA[",
      "<det xmlns='" + ns + "'><a xmlns=\"" + ns + "\">1</a></det>",
      "<det xmlns=\"" + ns + "\"><a xmlns=\"" + ns + "\">]]></a></det>",
      "<nfe:det xmlns:nfe=\"" + ns + "\" xmlns=\"outro\">Éé<![cData[ç]]></nfe:det>",
  };
  for (const std::string& c : casos) {
    std::string esperado = vizXmlUtils::RemoverNamespacePadrao(c, vizXmlUtils::kNsNFe);
    for (const char* m : {"<![CDATA[", "]]>"}) esperado = TrocarSemCaixa(esperado, m, "");
    std::string item = c;
    danfe::PrepararItem(item);
    EXPECT_EQ(item, esperado) << c;
    EXPECT_EQ(danfe::SemCDATA(c), TrocarSemCaixa(TrocarSemCaixa(c, "<![CDATA[", ""), "]]>", "")) << c;
  }
}

// An empty text written to a print table's field empties it: a value it holds (its own or the one a
// detail's new row takes from its master) is cleared, a handler of the field is told, a row written
// nothing but empty texts is still recorded, and a table not being filled still refuses the write.
// Each write goes to the table it names, however many tables are made in between; an unknown one
// is named in the refusal.
TEST(TabelasImpressao, EmptyTextEmptiesTheField) {
  TabelasImpressao t;
  t.Criar("M", std::vector<std::string>{"k", "a"});
  t.Criar("D", std::vector<std::string>{"k", "b"});
  t.Ligar("D", "M", "k");
  t.Novo("M");
  t.Set("M", "k", "7");
  t.Set("M", "a", "1");
  t.Set("M", "a", "");
  EXPECT_EQ(t.Get("M", "a"), "");
  t.Gravar("M");
  t.Novo("D");
  ASSERT_EQ(t.Get("D", "k"), "7");
  t.Set("D", "k", "");
  EXPECT_EQ(t.Get("D", "k"), "");
  t.Set("D", "b", "");
  t.Gravar("D");
  int avisos = 0;
  t.DataSet("M")->FieldByName("a")->OnChange = [&](data::TField&) { ++avisos; };
  t.Novo("M");
  t.Set("M", "a", "");
  t.Set("M", "k", "");
  t.Gravar("M");
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(t.DataSet("M")->RecordCount(), 2);
  EXPECT_EQ(t.Get("M", "k"), "");
  EXPECT_NE(Erro([&] { t.Set("M", "k", ""); }).find("não está em edição ou inclusão"), std::string::npos);
  // Tables made after a write, while one is being filled, leave it where the writes find it.
  t.Novo("D");
  t.Set("D", "b", "x");
  for (int i = 0; i < 40; ++i) t.Criar("T" + std::to_string(i), std::vector<std::string>{"b"});
  t.Novo("T7");
  t.Set("T7", "b", "7");
  t.Set("D", "b", "y");
  EXPECT_EQ(t.Get("T7", "b"), "7");
  EXPECT_EQ(t.Get("D", "b"), "y");
  EXPECT_NE(Erro([&] { t.Novo("X"); }).find("X"), std::string::npos);
}

// The note's reads past the items see the text as last written: a second note of the same length
// read by the same object, and the delivery place read after the CDATA markers are taken out.
TEST(DanfeDados, EachReadSeesTheNoteAsLastWritten) {
  TvizNFeDanfeDados40 d;
  const std::string entrega =
      "</dest><entrega><CNPJ>06929383000163</CNPJ><xLgr><![CDATA[RUA DO FRIGORÍFICO]]></xLgr><nro>9</nro>"
      "<xBairro>CENTRO</xBairro><cMun>4314902</cMun><xMun>PORTO ALEGRE</xMun><UF>RS</UF></entrega>";
  const struct {
    std::string xml;
    const char* total;
    const char* rua;
  } casos[] = {
      {Amostra(), "500,00", ""},
      {Trocar(Amostra(), "<vNF>500.00</vNF>", "<vNF>600.00</vNF>"), "600,00", ""},
      {Trocar(Amostra(), "</dest>", entrega), "500,00", "RUA DO FRIGORÍFICO"},
  };
  ASSERT_EQ(casos[0].xml.size(), casos[1].xml.size());
  for (const auto& c : casos) {
    d.Xml = c.xml;
    d.PopulaDataSet();
    d.DataSet("Dados")->First();
    EXPECT_EQ(Campo(d, "Dados", "ValorTotNota"), c.total);
    EXPECT_EQ(Campo(d, "Dados", "EntEnd"), c.rua);
  }
}

TEST(DanfeDados, TablesAndFieldsOfEachLayout) {
  struct Caso {
    TVersaoManual versao;
    size_t tabelas, camposItens;
    const char* lote;
    const char* ultimoItem;
  } casos[] = {
      {vizNFeUtils::vm40, 15, 69, "DadosLotesMedicamento", "ItemCBarraTributada"},
      {vizNFeUtils::vm50a, 15, 69, "DadosLotesMedicamento", "ItemCBarraTributada"},
      {vizNFeUtils::vm60, 17, 89, "DadosLotesRastreabilidade", "ItemVCredICMSSN"},
  };
  for (const auto& c : casos) {
    auto d = CriarDanfeDados(c.versao);
    EXPECT_EQ(d->DataSets().size(), c.tabelas);
    EXPECT_NE(d->DataSet(c.lote), nullptr);
    auto* itens = d->DataSet("DadosItens");
    ASSERT_EQ(static_cast<size_t>(itens->FieldCount()), c.camposItens);
    EXPECT_EQ(itens->Fields(itens->FieldCount() - 1)->FieldName(), c.ultimoItem);
    EXPECT_EQ(d->DataSet("Dados")->FieldCount(), 136);
    EXPECT_EQ(d->DataSet("Dados")->FieldByName("ObsContribuinte")->Size(), 8000);
    EXPECT_EQ(d->DataSet("DadosPagamento") != nullptr, c.versao == vizNFeUtils::vm60);
  }
}

TEST(DanfeDados, ReadsTheNoteAsPrinted) {
  TvizNFeDanfeDados40 d;
  d.FraseHomologacao = "SEM VALOR FISCAL";
  d.Xml = Trocar(Amostra(), "</infNFe>",
                 "<infAdic><infCpl>Pedido 77 [Placa: ABC-1234 MT]</infCpl><obsCont xCampo=\"Placa\">"
                 "<xTexto>[Placa: ABC-1234 MT]</xTexto></obsCont></infAdic></infNFe>");
  d.PopulaDataSet();
  auto* dados = d.DataSet("Dados");
  ASSERT_EQ(dados->RecordCount(), 1);
  dados->First();
  EXPECT_EQ(Campo(d, "Dados", "CodBarra"), kChave);
  EXPECT_EQ(Campo(d, "Dados", "nNF"), "000000026");
  EXPECT_EQ(Campo(d, "Dados", "DtEmissao"), "25/09/2018");
  EXPECT_EQ(Campo(d, "Dados", "EmitNome"), "UMA RAZAO SOCIAL DE TESTE QUALQUER");
  EXPECT_EQ(Campo(d, "Dados", "DestCNPJ"), "58716523000119");
  EXPECT_EQ(Campo(d, "Dados", "FraseHomologacao"), "SEM VALOR FISCAL");
  EXPECT_EQ(Campo(d, "Dados", "FraseContingencia"), "");
  EXPECT_EQ(Campo(d, "Dados", "VeiPlaca"), "ABC1234");
  EXPECT_EQ(Campo(d, "Dados", "VeiUF"), "MT");
  EXPECT_EQ(Campo(d, "Dados", "ObsContribuinte").rfind("Pedido 77 ", 0), 0u);
  EXPECT_EQ(Campo(d, "Dados", "ObsContribuinte").find("Placa"), std::string::npos);
  EXPECT_FALSE(Campo(d, "Dados", "nProt").empty());
  // The plate leaves the printed text only: the observation keeps it, named by its attribute.
  d.DataSet("DadosObsCont")->First();
  EXPECT_EQ(Campo(d, "DadosObsCont", "xCampo"), "Placa");
  EXPECT_EQ(Campo(d, "DadosObsCont", "xTexto"), "[Placa: ABC-1234 MT]");
  auto* itens = d.DataSet("DadosItens");
  itens->First();
  EXPECT_EQ(Campo(d, "DadosItens", "ItemQuantidade"), "10,0000");
  EXPECT_EQ(Campo(d, "DadosItens", "ItemVUnit"), "50,00");  // written "50" in the note
  EXPECT_EQ(Campo(d, "DadosItens", "ItemVTotal"), "500,00");
}

TEST(DanfeDados, BrokenXmlIsRefusedWithNothingFilled) {
  TvizNFeDanfeDados40 d;
  d.Xml = "<nfeProc><NFe>";
  EXPECT_THROW(d.PopulaDataSet(), vizNFe::EvizNFeExportarPreverDanfeException);
  EXPECT_TRUE(d.DataSet("Dados")->IsEmpty());
}

// The PDF: a valid file whose text shows the note and whose bar code reads as the access key.
TEST(DanfePdf, PortraitAndLandscapeReadBack) {
  TempDir dir;
  struct Caso {
    std::string xml, tamanho;
  } casos[] = {
      {Amostra(), "595.276 x 841.89"},
      {Trocar(Amostra(), "<tpImp>1</tpImp>", "<tpImp>2</tpImp>"), "841.89 x 595.276"},
  };
  for (const auto& c : casos) {
    const std::string pdf = dir.Path() + "danfe-" + c.tamanho.substr(0, 3) + ".pdf";
    TvizNFeDanfe danfe;
    danfe.SetVersao(vizNFeUtils::vm40);
    danfe.SetXML(c.xml);
    danfe.SetParams(Params(pdf));
    danfe.Exportar();
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
    EXPECT_NE(Rodar("pdfinfo '" + pdf + "'").find(c.tamanho), std::string::npos) << c.tamanho;
    const std::string texto = Rodar("pdftotext -layout '" + pdf + "' -");
    for (const std::string& s : std::vector<std::string>{EmGrupos(kChave), "UMA RAZAO SOCIAL DE TESTE", "58716523000119",
                                                         "UM PRODUTO TESTE QUALQUER", "500,00", "SEM VALOR FISCAL"})
      EXPECT_NE(texto.find(s), std::string::npos) << s;
    Rodar("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + dir.Path() + "pagina'");
    EXPECT_EQ(Rodar("zbarimg -q --raw -Sdisable -Scode128.enable '" + dir.Path() + "pagina.png' 2>/dev/null"),
              kChave + "\n");
  }
}

TEST(DanfePdf, CancelledNoteCarriesItsStamp) {
  TempDir dir;
  const std::string evento = "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" +
                             kChave + "01\"><chNFe>" + kChave +
                             "</chNFe><tpEvento>110111</tpEvento></infEvento></evento></procEventoNFe>";
  for (const bool tarja : {true, false}) {
    const std::string pdf = dir.Path() + (tarja ? "com.pdf" : "sem.pdf");
    TvizNFeDanfe danfe;
    danfe.SetVersao(vizNFeUtils::vm40);
    danfe.SetXML(Amostra() + evento);
    danfe.SetParams(Params(pdf, tarja ? "ImprimirTarjaCancelada=1" : ""));
    danfe.Exportar();
    EXPECT_EQ(Rodar("pdftotext '" + pdf + "' -").find("CANCELADA") != std::string::npos, tarja);
  }
}

TEST(DanfePdf, FailuresNameTheirCause) {
  TempDir dir;
  struct Caso {
    std::string xml, params, mensagem;
  } casos[] = {
      {Amostra(), "SalvarComo=" + dir.Path() + "x.pdf", "Arquivo RTM não definido."},
      {Amostra(), "ModeloRetrato=" + dir.Path() + "nada.rtm",
       "Arquivo RTM \"" + dir.Path() + "nada.rtm\" não encontrado."},
      {"", Params(dir.Path() + "x.pdf"), "XML para impressão da Danfe está vazio."},
      {"<nfeProc><NFe>", Params(dir.Path() + "x.pdf"), "XML para exportação do Danfe inválido."},
      // A file name where the XML is expected: refused, not printed as an empty DANFE.
      {dir.Path() + "nota.xml", Params(dir.Path() + "x.pdf"), "XML para exportação do Danfe inválido."},
      {"<nfeProc/>", Params(dir.Path() + "x.pdf", "ValidarRegrasNegocio=0"), "XML para exportação do Danfe inválido."},
      {Amostra(), Params(dir.Path() + "x.pdf", "ImprimirVolume=talvez"), "ImprimirVolume"},
  };
  for (const auto& c : casos) {
    TvizNFeDanfe danfe;
    danfe.SetVersao(vizNFeUtils::vm40);
    danfe.SetXML(c.xml);
    danfe.SetParams(c.params);
    try {
      danfe.Exportar();
      ADD_FAILURE() << c.mensagem;
    } catch (const vizNFe::EvizException& e) {
      EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(dir.Read("x.pdf").empty());
}

// Normal emission prints authorised and denied notes; any other status, or no protocol, is refused.
TEST(DanfeDados, StatusOfTheProtocolDecidesWhatPrints) {
  const std::string semProt = Amostra().substr(0, Amostra().find("<protNFe")) + "</nfeProc>";
  struct Caso {
    std::string xml;
    bool validar;
    std::string erro;
  } casos[] = {
      {Amostra(), true, ""},
      {Trocar(Amostra(), "<cStat>100</cStat>", "<cStat>302</cStat>"), true, ""},
      {Trocar(Amostra(), "<cStat>100</cStat>", "<cStat>110</cStat>"), true, "Danfe não autorizada para Impressão."},
      {semProt, true, "O Xml não é válido para impressão em modo Normal / SCAN"},
      {semProt, false, ""},
      {Trocar(semProt, "<tpEmis>1</tpEmis>", "<tpEmis>9</tpEmis>"), true, ""},
  };
  for (const auto& c : casos) {
    TvizNFeDanfeDados60 d;
    d.Xml = c.xml;
    d.ValidarRegrasNegocio = c.validar;
    std::string erro;
    try {
      d.PopulaDataSet();
    } catch (const std::exception& e) {
      erro = e.what();
    }
    EXPECT_EQ(erro, c.erro);
    EXPECT_EQ(d.DataSet("Dados")->IsEmpty(), !c.erro.empty());
  }
}

TEST(DanfeDados, FreightModeSuffixes) {
  const std::string v400 = "<infNFe versao=\"4.00\">", v310 = "<infNFe versao=\"3.10\">";
  struct Caso {
    std::string mod, nota;
    TVersaoManual versao;
    std::string esperado;
  } casos[] = {
      {"0", v400, vizNFeUtils::vm50, "0 - Rem."},  {"1", v400, vizNFeUtils::vm50, "1 - Dest."},
      {"2", v400, vizNFeUtils::vm50a, "2 - Terc."}, {"3", v400, vizNFeUtils::vm60, "3 - Rem."},
      {"4", v400, vizNFeUtils::vm60, "4 - Dest."},  {"9", v400, vizNFeUtils::vm60, "9-Sem Frete"},
      {"0", v310, vizNFeUtils::vm40, "0-Emitente"}, {"1", v310, vizNFeUtils::vm40, "1-Dest/Rem"},
      {"2", v310, vizNFeUtils::vm40, "2-Terceiros"}, {"9", v310, vizNFeUtils::vm40, "9-Sem Frete"},
      {"3", v310, vizNFeUtils::vm40, ""},           {"0", v400, vizNFeUtils::vm30, ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(DescricaoModFrete(c.mod, c.versao, c.nota), c.esperado) << c.mod << " " << c.nota;
}

// The item's details (import declarations paired with their additions, one new-vehicle row per
// item), the note's references in every reference table, and the items' bases summed on the note.
TEST(DanfeDados, ItemDetailsReferencesAndTotals) {
  std::string xml = Trocar(Amostra(), "<vBC>0.00</vBC>", "<vBC>1000.00</vBC>");  // the item's PIS base
  const std::string det = xml.substr(xml.find("<det "), xml.find("</det>") + 6 - xml.find("<det "));
  std::string det2 = Trocar(det, "nItem=\"1\"", "nItem=\"2\"");
  det2 = Trocar(det2, "<vBC>1000.00</vBC>", "<vBC>234.56</vBC>");
  det2 = Trocar(det2, "</prod>",
                "<DI><nDI>111</nDI><dDI>2018-09-01</dDI><xLocDesemb>SANTOS</xLocDesemb><UFDesemb>SP</UFDesemb>"
                "<dDesemb>2018-09-02</dDesemb><tpViaTransp>1</tpViaTransp><tpIntermedio>1</tpIntermedio>"
                "<cExportador>X</cExportador><adi><nAdicao>1</nAdicao><nSeqAdic>1</nSeqAdic><cFabricante>F1"
                "</cFabricante></adi></DI><DI><nDI>222</nDI><dDI>2018-09-03</dDI><xLocDesemb>RIO</xLocDesemb>"
                "<UFDesemb>RJ</UFDesemb><dDesemb>2018-09-04</dDesemb><tpViaTransp>1</tpViaTransp>"
                "<tpIntermedio>1</tpIntermedio><cExportador>Y</cExportador><adi><nAdicao>2</nAdicao>"
                "<nSeqAdic>1</nSeqAdic><cFabricante>F2</cFabricante></adi></DI></prod>");
  xml = Trocar(xml, "</det>", "</det>" + det2);
  xml = Trocar(xml, "</ide>", "<NFref><refNFe>" + kChave + "</refNFe></NFref></ide>");
  TvizNFeDanfeDados60 d;
  d.Xml = xml;
  d.PopulaDataSet();
  auto* dados = d.DataSet("Dados");
  dados->First();
  EXPECT_EQ(Campo(d, "Dados", "TotalItemBCalcPIS"), "1.234,56");
  auto* di = d.DataSet("DadosDeclaracoesImportacao");
  d.DataSet("DadosItens")->Last();
  ASSERT_EQ(di->RecordCount(), 2);
  std::vector<std::string> pares;
  for (di->First(); !di->Eof(); di->Next())
    pares.push_back(Campo(d, "DadosDeclaracoesImportacao", "nDI") + "/" +
                    Campo(d, "DadosDeclaracoesImportacao", "cFabricante") + "/" +
                    Campo(d, "DadosDeclaracoesImportacao", "dDI"));
  EXPECT_EQ(pares, (std::vector<std::string>{"111/F1/01/09/2018", "222/F2/03/09/2018"}));
  EXPECT_EQ(d.DataSet("DadosVeiculosNovos")->RecordCount(), 1);  // the row of the current item
  for (const char* t : {"DadosNFeReferenciada", "DadosNF1AReferenciada", "DadosNFProdutorRuralReferenciada",
                        "DadosCupomFiscalReferenciado", "DadosCTeReferenciado"})
    EXPECT_EQ(d.DataSet(t)->RecordCount(), 1) << t;
  d.DataSet("DadosNFeReferenciada")->First();
  EXPECT_EQ(Campo(d, "DadosNFeReferenciada", "ChaveNFeRef"), kChave);
}

// A contingency note prints the phrase with its justification between brackets from layout 4.0 on.
TEST(DanfeDados, ContingencyPhraseCarriesTheJustification) {
  const std::string xml = Trocar(Trocar(Amostra(), "<tpEmis>1</tpEmis>", "<tpEmis>5</tpEmis>"), "</ide>",
                                 "<dhCont>2018-09-25T10:00:00-03:00</dhCont><xJust>FALHA NA COMUNICACAO COM A "
                                 "SEFAZ</xJust></ide>");
  for (const auto v : {vizNFeUtils::vm30, vizNFeUtils::vm50}) {
    auto d = CriarDanfeDados(v);
    d->FraseContingencia = "EM CONTINGÊNCIA";
    d->Xml = xml;
    d->PopulaDataSet();
    d->DataSet("Dados")->First();
    EXPECT_EQ(Campo(*d, "Dados", "FraseContingencia"),
              v == vizNFeUtils::vm30 ? "EM CONTINGÊNCIA" : "EM CONTINGÊNCIA [FALHA NA COMUNICACAO COM A SEFAZ]");
    EXPECT_EQ(Campo(*d, "Dados", "JustContingencia"), "FALHA NA COMUNICACAO COM A SEFAZ");
    EXPECT_EQ(Campo(*d, "Dados", "CodBarraDadosNFe").size(), 36u);
  }
}

// The note's text: the bills, the complementary text, the observations for the tax authority under
// their title, then (when asked) the contributor's observations, which fill their rows and the
// header whether printed or not.
TEST(DanfeDados, AdditionalInformationInItsOrder) {
  std::string xml = Trocar(Amostra(), "</dup>",
                           "</dup><dup><nDup>002</nDup><dVenc>2019-01-31</dVenc><vDup>2.50</vDup></dup>");
  xml = Trocar(xml, "</infNFe>",
               "<infAdic><infAdFisco>Fisco B</infAdFisco><infCpl>Obs A</infCpl><obsCont xCampo=\"Pedido\">"
               "<xTexto>77</xTexto></obsCont></infAdic></infNFe>");
  for (const bool obsCont : {false, true}) {
    TvizNFeDanfeDados60 d;
    d.ImprimirDuplicata = true;
    d.ImprimirObsCont = obsCont;
    d.Xml = xml;
    d.PopulaDataSet();
    d.DataSet("Dados")->First();
    EXPECT_EQ(Campo(d, "Dados", "ObsContribuinte"),
              "Parcela Num.: 001, Venc.: 31/12/2018, Valor: 1,00\r\nParcela Num.: 002, Venc.: 31/01/2019, Valor: "
              "2,50\r\nObs A\r\nObservações destinadas ao Fisco:\r\nFisco B" +
                  std::string(obsCont ? " Pedido: 77" : "") + "\r\n");
    EXPECT_EQ(Campo(d, "Dados", "IdentCampo"), "Pedido");
    EXPECT_EQ(Campo(d, "Dados", "ContCampo"), "77");
  }
}

// An item's text gets its FCP and monophasic-fuel lines when they are asked for.
TEST(DanfeDados, ItemTextWithFcpAndMonophasicLines) {
  const std::string icms =
      "<ICMS><ICMS15><orig>0</orig><CST>15</CST><qBCMono>100.0000</qBCMono><adRemICMS>1.2000</adRemICMS>"
      "<vICMSMono>120.00</vICMSMono><qBCMonoReten>50.0000</qBCMonoReten><adRemICMSReten>1.1000</adRemICMSReten>"
      "<vICMSMonoReten>55.00</vICMSMonoReten><vBCFCP>100.00</vBCFCP><pFCP>2.0000</pFCP><vFCP>2.00</vFCP></ICMS15>"
      "</ICMS>";
  std::string xml = Amostra();
  xml = xml.substr(0, xml.find("<ICMS>")) + icms + xml.substr(xml.find("</ICMS>") + 7);
  TvizNFeDanfeDados60 d;
  d.MensagemFCP = true;
  d.MensagemIcmsMonofasico = true;
  d.Xml = xml;
  d.PopulaDataSet();
  d.DataSet("DadosItens")->First();
  EXPECT_EQ(Campo(d, "DadosItens", "ItemObs"),
            "\r\nBase de Cálculo FCP: R$100,00\r\nAlíquota FCP: 2,0000%\r\nValor FCP: R$2,00\r\nICMS monofásico "
            "próprio: BC 100,0000 (em litros); Alíquota: R$ 1,2000; ICMS mono: R$ 120,00\r\nICMS monofásico sujeito a "
            "retenção: BC 50,0000 (em litros); Alíquota: R$ 1,1000; ICMS mono: R$ 55,00");
}

// The header's volume box: the last volume, or when the volumes are listed in the additional
// information the only one, or "VER INF. COMP." with the quantities and the weights summed.
TEST(DanfeDados, VolumesOnTheHeader) {
  const std::string tres = "<vol><qVol>2</qVol><esp>CAIXA</esp><pesoL>1.500</pesoL><pesoB>1.600</pesoB></vol>"
                           "<vol><qVol>3</qVol><esp>SACO</esp><pesoL>2.250</pesoL><pesoB>2.400</pesoB></vol>"
                           "<vol><esp>PALETE</esp><pesoB>1000.000</pesoB></vol>";
  const std::string semPeso = "<vol><qVol>1</qVol><esp>A</esp></vol><vol><qVol>4</qVol><marca>M</marca></vol>";
  struct Caso {
    std::string vols;
    bool imprimirVolume;
    std::vector<std::string> esperado;  // quantity, kind, brand, numbering, gross, net
  } casos[] = {
      {tres, true, {"5", "VER INF. COMP.", "VER INF. COMP.", "VER INF. COMP.", "1004,000", "3,750"}},
      {tres, false, {"", "PALETE", "", "", "1.000,000", ""}},
      {semPeso, true, {"5", "VER INF. COMP.", "VER INF. COMP.", "VER INF. COMP.", "", ""}},
      {"<vol><qVol>7</qVol><esp>CAIXA</esp><nVol>9</nVol><pesoL>3</pesoL></vol>", true,
       {"7", "CAIXA", "", "9", "", "3,000"}},
      {"", true, {"", "", "", "", "", ""}},
  };
  for (const auto& c : casos) {
    TvizNFeDanfeDados60 d;
    d.ImprimirVolume = c.imprimirVolume;
    d.Xml = Trocar(Amostra(), "</transp>", c.vols + "</transp>");
    d.PopulaDataSet();
    d.DataSet("Dados")->First();
    std::vector<std::string> cabecalho;
    for (const char* f : {"VolQuantidade", "VolEspecie", "VolMarca", "VolNumeracao", "VolPesoBruto", "VolPesoLiquido"})
      cabecalho.push_back(Campo(d, "Dados", f));
    EXPECT_EQ(cabecalho, c.esperado) << c.vols << " " << c.imprimirVolume;
  }
}

// Each bill is known by the place of its closing tag in the note: unique and ascending; its due
// date prints as day/month/year, a bill without one as the bare separators.
TEST(DanfeDados, BillsKnownByTheirPlaceInTheNote) {
  const std::string segunda = "<dup><nDup>002</nDup><dVenc>2019-01-31</dVenc><vDup>2.50</vDup></dup>";
  const std::string semVencimento = "<dup><nDup>003</nDup><vDup>2.50</vDup></dup>";
  struct Caso {
    std::string xml;
    std::vector<std::string> numeros, vencimentos;
  } casos[] = {
      {Trocar(Amostra(), "</dup>", "</dup>" + segunda), {"001", "002"}, {"31/12/2018", "31/01/2019"}},
      {Amostra(), {"001"}, {"31/12/2018"}},
      {Trocar(Amostra(), "</dup>", "</dup>" + semVencimento), {"001", "003"}, {"31/12/2018", "//"}},
      {Trocar(Trocar(Amostra(), "<cobr>", "<cobrX>"), "</cobr>", "</cobrX>"), {}, {}},
  };
  for (const auto& c : casos) {
    TvizNFeDanfeDados60 d;
    d.Xml = c.xml;
    d.PopulaDataSet();
    d.DataSet("Dados")->First();
    auto* cobr = d.DataSet("DadosCobranca");
    std::vector<std::string> numeros, vencimentos;
    std::vector<long> lugares;
    for (cobr->First(); !cobr->Eof(); cobr->Next()) {
      numeros.push_back(Campo(d, "DadosCobranca", "NumDuplicata"));
      vencimentos.push_back(Campo(d, "DadosCobranca", "DtVencimento"));
      lugares.push_back(std::stol(Campo(d, "DadosCobranca", "Handle_Duplicata")));
    }
    EXPECT_EQ(numeros, c.numeros);
    EXPECT_EQ(vencimentos, c.vencimentos);
    // The closing tags of two bills side by side stand one bill apart.
    if (lugares.size() == 2 && c.numeros[1] == "002") {
      EXPECT_EQ(lugares[1] - lugares[0], static_cast<long>(segunda.size()));
    }
    for (long l : lugares) EXPECT_GT(l, 1000);
  }
}

// The entry/exit code by layout and the protocol printed by emission type: the authorisation of
// the note, or in contingency the DPEC or EPEC protocol given by the caller (an EPEC note that
// carries its protocol prints that one).
TEST(DanfeDados, EntryExitCodeAndProtocolByEmissionType) {
  const std::string autorizado = "143180006932433", data = "25/09/2018 16:21:05";
  struct Caso {
    TVersaoManual versao;
    std::string tpNF, tpEmis, dpec, epec;
    std::vector<std::string> esperado;  // nTpNF, nProt, dhRecbto, nProtEpec
  } casos[] = {
      {vizNFeUtils::vm202a, "1", "1", "", "", {"2", autorizado, data, ""}},
      {vizNFeUtils::vm202a, "0", "1", "", "", {"1", autorizado, data, ""}},
      {vizNFeUtils::vm202a, "9", "1", "", "", {"", autorizado, data, ""}},
      {vizNFeUtils::vm30, "1", "1", "", "", {"1", autorizado, data, ""}},
      {vizNFeUtils::vm60, "0", "3", "", "", {"0", autorizado, data, ""}},
      {vizNFeUtils::vm40, "1", "5", "DP1", "", {"1", "DP1", "2018-09-25 10:00", ""}},
      {vizNFeUtils::vm60, "1", "4", "DP1", "EP1", {"1", "", "26/09/2018 11:00:00", "EP1"}},
      {vizNFeUtils::vm60, "1", "4", "", "EP1", {"1", "", "26/09/2018 11:00:00", "EP1"}},
      {vizNFeUtils::vm60, "1", "4", "DP1", "", {"1", autorizado, data, ""}},  // the note's own protocol
      {vizNFeUtils::vm60, "1", "2", "", "", {"1", "", "", ""}},
      {vizNFeUtils::vm60, "1", "9", "DP1", "EP1", {"1", "", "", ""}},
  };
  for (const auto& c : casos) {
    auto d = CriarDanfeDados(c.versao);
    d->ProtocoloDPEC = c.dpec;
    d->DataHoraDPEC = "2018-09-25 10:00";
    d->ProtocoloEPEC = c.epec;
    d->DataHoraEPEC = "2018-09-26T11:00:00-03:00";
    std::string xml = Trocar(Amostra(), "<tpNF>1</tpNF>", "<tpNF>" + c.tpNF + "</tpNF>");
    d->Xml = Trocar(xml, "<tpEmis>1</tpEmis>", "<tpEmis>" + c.tpEmis + "</tpEmis>");
    d->PopulaDataSet();
    d->DataSet("Dados")->First();
    std::vector<std::string> campos;
    for (const char* f : {"nTpNF", "nProt", "dhRecbto", "nProtEpec"}) campos.push_back(Campo(*d, "Dados", f));
    EXPECT_EQ(campos, c.esperado) << c.versao << " tpNF " << c.tpNF << " tpEmis " << c.tpEmis;
  }
}

// The recipient file the NF-e component writes from a key query: the signed note of the send log
// joined with the protocol rebuilt as the tax authority's answers carry it, "<infProt Id="ID…">".
std::string ArquivoDestinatarioDoComponente(const std::string& aMensagem = "") {
  TempDir dir;
  const std::string amostra = Amostra();
  const size_t a = amostra.find("<NFe"), b = amostra.find("</NFe>") + 6;
  dir.Write("logs/env.xml", "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
                            "<indSinc>0</indSinc>" + amostra.substr(a, b - a) + "</enviNFe>");
  const size_t p = amostra.find("<protNFe"), q = amostra.find("</protNFe>") + 10;
  std::string prot = Trocar(amostra.substr(p, q - p), "<infProt>", "<infProt Id=\"ID143180006932433\">");
  if (!aMensagem.empty()) prot = Trocar(prot, "</xMotivo>", "</xMotivo><cMsg>200</cMsg><xMsg>" + aMensagem + "</xMsg>");
  dir.Write("logs/cons.xml", "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2"
                             "</tpAmb><cStat>100</cStat>" + prot + "</retConsSitNFe>");
  vizXmlDestinatario::TvizNFeXmlDestinatario d;
  d.DiretorioLog = dir.Path() + "logs/";
  d.DiretorioXmlDestinatario = dir.Path();
  d.LogConsChave = "cons.xml";
  d.LogEnvio = "env.xml";
  d.SalvarLogsEmDisco = false;
  d.Template = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\">%s<protNFe versao=\"4.00\">%s</protNFe></nfeProc>";
  d.SetChaveNFe(kChave);
  return d.GerarXmlDestinatario();
}

// The protocol a user checks before signing is read from the protocol whatever attributes it
// carries: the component's own recipient file has "<infProt Id=…>" (an attribute-free reading
// printed a DANFE with no protocol number nor date).
TEST(DanfeDados, ProtocolOfTheComponentsRecipientFile) {
  const std::string arquivo = ArquivoDestinatarioDoComponente("Aviso da SEFAZ");
  ASSERT_NE(arquivo.find("<infProt Id=\"ID143180006932433\">"), std::string::npos) << arquivo;
  TvizNFeDanfeDados60 d;
  d.Xml = arquivo;
  d.PopulaDataSet();
  d.DataSet("Dados")->First();
  EXPECT_EQ(Campo(d, "Dados", "nProt"), "143180006932433");
  EXPECT_EQ(Campo(d, "Dados", "dhRecbto"), "25/09/2018 16:21:05");
  EXPECT_EQ(Campo(d, "Dados", "xMsg"), "Aviso da SEFAZ");

  TempDir dir;
  const std::string pdf = dir.Path() + "danfe.pdf";
  TvizNFeDanfe danfe;
  danfe.SetVersao(vizNFeUtils::vm40);
  danfe.SetXML(arquivo);
  danfe.SetParams(Params(pdf));
  danfe.Exportar();
  const std::string texto = Rodar("pdftotext '" + pdf + "' -");
  EXPECT_NE(texto.find("143180006932433"), std::string::npos) << texto;
  EXPECT_NE(texto.find("25/09/2018 16:21:05"), std::string::npos) << texto;
}

// The sample with n items (copies of its item, numbered), in portrait (tpImp 1) or landscape (2).
std::string ComItens(int n, const std::string& tpImp = "1", const std::string& vUnCom = "50") {
  std::string x = Trocar(Amostra(), "<tpImp>1</tpImp>", "<tpImp>" + tpImp + "</tpImp>");
  x = Trocar(x, "<vUnCom>50</vUnCom>", "<vUnCom>" + vUnCom + "</vUnCom>");
  const size_t a = x.find("<det nItem=\"1\">"), b = x.find("</det>", a) + 6;
  const std::string det = x.substr(a, b - a);
  std::string dets;
  for (int i = 1; i <= n; ++i) dets += Trocar(det, "nItem=\"1\"", "nItem=\"" + std::to_string(i) + "\"");
  return x.replace(a, b - a, dets);
}

// Every sheet of a DANFE carries the identification block, the access key with its bar code, the
// protocol and its sheet number (they printed on the first sheet only), and every sheet with item
// rows the item table's column headings (they printed on the first sheet only); a landscape note of two
// items takes one sheet; the unit price shows every digit; the FS-DA second bar code reads back
// from the "DADOS DA NF-e" box, in the place of the query text.
TEST(DanfePdf, EverySheetCarriesTheHeaderKeyBarCodeAndSheetNumber) {
  const std::string fsda = Trocar(Amostra(), "<tpEmis>1</tpEmis>", "<tpEmis>5</tpEmis>");
  const std::string dadosFsda = TvizNFeDanfeDados40().GetCodigoBarrasNFeOffline(fsda);
  ASSERT_EQ(dadosFsda.size(), 36u);
  const std::string cancelamento = "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" +
                                   kChave + "01\"><chNFe>" + kChave +
                                   "</chNFe><tpEvento>110111</tpEvento></infEvento></evento></procEventoNFe>";
  struct Caso {
    std::string nome, xml, extra;
    int folhas;
    std::vector<std::string> textos, codigos;
  } casos[] = {
      {"85 itens, retrato", ComItens(85), "", 0, {"143180006932433", "25/09/2018 16:21:05", "Consulta de autenticidade"},
       {kChave}},
      {"2 itens, paisagem", ComItens(2, "2", "25.5000000000"), "", 1,
       {"143180006932433", "25/09/2018 16:21:05", "25,5000000000"}, {kChave}},
      {"1 item", ComItens(1, "1", "25.5000000000"), "", 1, {"143180006932433", "25/09/2018 16:21:05", "25,5000000000"},
       {kChave}},
      {"FS-DA", fsda, "", 1, {dadosFsda}, {kChave, dadosFsda}},
      {"cancelada, 85 itens", ComItens(85) + cancelamento, "ImprimirTarjaCancelada=1\r\n", 0,
       {"143180006932433", "25/09/2018 16:21:05"}, {kChave}},
      {"EPEC", Trocar(Amostra(), "<tpEmis>1</tpEmis>", "<tpEmis>4</tpEmis>"),
       "ProtocoloEPEC=891180000000001\r\nDataHoraEPEC=2018-09-25T16:30:00-03:00\r\n", 1,
       {"891180000000001", "25/09/2018 16:30:00"}, {kChave}},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : casos) {
    const std::string pdf = dir.Path() + "folhas" + std::to_string(++n) + ".pdf";
    TvizNFeDanfe danfe;
    danfe.SetVersao(vizNFeUtils::vm40);
    danfe.SetXML(c.xml);
    danfe.SetParams(c.extra + Params(pdf));
    danfe.Exportar();
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0) << c.nome;
    const int paginas = std::atoi(Rodar("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'").c_str());
    if (c.folhas > 0) {
      EXPECT_EQ(paginas, c.folhas) << c.nome;
    } else {
      EXPECT_GT(paginas, 1) << c.nome;
    }
    for (int p = 1; p <= paginas; ++p) {
      const std::string pg = std::to_string(p);
      const std::string texto = Rodar("pdftotext -f " + pg + " -l " + pg + " '" + pdf + "' -");
      std::vector<std::string> esperados = {"FOLHA " + pg + "/" + std::to_string(paginas), "DANFE", EmGrupos(kChave),
                                            "UMA RAZAO SOCIAL DE TESTE"};
      esperados.insert(esperados.end(), c.textos.begin(), c.textos.end());
      for (const std::string& t : esperados)
        EXPECT_NE(texto.find(t), std::string::npos) << c.nome << ", folha " << pg << ": " << t << "\n" << texto;
      const bool itens = texto.find("UM PRODUTO TESTE QUALQUER") != std::string::npos;
      if (c.folhas == 0 && p == 2) {
        EXPECT_TRUE(itens) << c.nome << ": the items go on on sheet 2\n" << texto;
      }
      if (itens) {
        for (const char* t : {"CÓDIGO", "DESCRIÇÃO DO PRODUTO / SERVIÇO", "NCM/SH", "QUANT.", "V. UNIT.", "ALÍQ. IPI"})
          EXPECT_NE(texto.find(t), std::string::npos) << c.nome << ", folha " << pg << ": " << t << "\n" << texto;
      }
      Rodar("pdftoppm -r 300 -gray -png -f " + pg + " -l " + pg + " -singlefile '" + pdf + "' '" + dir.Path() +
            "folha'");
      const std::string lidos =
          Rodar("zbarimg -q --raw -Sdisable -Scode128.enable '" + dir.Path() + "folha.png' 2>/dev/null");
      for (const std::string& codigo : c.codigos)
        EXPECT_NE(lidos.find(codigo + "\n"), std::string::npos) << c.nome << ", folha " << pg << ": " << lidos;
    }
    if (c.nome == "1 item") {
      // The unit price is printed whole in its column (its leading digits were cut).
      report::Report rep(report::ReportDefinition::LoadFile(Modelo("retrato.rtm")));
      report::ReportData dados = report::ReportData::Parse(danfe.UltimosDados());
      auto nota = dados.Open("Dados");
      rep.SetPipeline(nota.get());
      rep.Prepare();
      for (const std::string& f : report_test::TextFaults(rep.Pages()[0]))
        EXPECT_EQ(f.find("cortado"), std::string::npos) << f;
    }
    if (c.nome == "FS-DA") {
      EXPECT_EQ(Rodar("pdftotext '" + pdf + "' -").find("Consulta de autenticidade"), std::string::npos);
    }
  }
}

// Format 2 writes the DANFE as HTML, a sheet per page with its texts and the key's bar code as an
// image that decodes (it raised "não está disponível"); the format belongs to each operation: an
// export after an HTML one writes a PDF.
TEST(DanfePdf, HtmlExportAndTheFormatOfEachOperation) {
  TempDir dir;
  TvizNFeDanfe danfe;
  danfe.SetVersao(vizNFeUtils::vm40);
  danfe.SetXML(ComItens(85));
  danfe.SetParams(Params(dir.Path() + "a.html", "FormatoExportacao=2"));
  danfe.Exportar();
  const std::string html = dir.Read("a.html");
  ASSERT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  const std::string texto = report_test::HtmlTexto(html);
  for (const char* t : {"DANFE", "UMA RAZAO SOCIAL DE TESTE", "143180006932433", "25/09/2018 16:21:05", "FOLHA 1/3",
                        "FOLHA 3/3", "UM PRODUTO TESTE QUALQUER"})
    EXPECT_NE(texto.find(t), std::string::npos) << t;
  EXPECT_NE(texto.find(EmGrupos(kChave)), std::string::npos);
  int chaves = 0;
  int n = 0;
  for (const std::string& png : report_test::HtmlImagens(html)) {
    const std::string arquivo = dir.Path() + "img" + std::to_string(++n) + ".png";
    std::ofstream(arquivo, std::ios::binary) << png;
    chaves += Rodar("zbarimg -q --raw -Sdisable -Scode128.enable '" + arquivo + "' 2>/dev/null") == kChave + "\n";
  }
  EXPECT_EQ(chaves, 3) << "the key's bar code on each of the three sheets";
  danfe.SetParams(Params(dir.Path() + "a.pdf"));
  danfe.Exportar();
  EXPECT_EQ(dir.Read("a.pdf").rfind("%PDF", 0), 0u);
}

// The duplex choice of the DANFE settings reaches the print settings the printer is driven by.
TEST(DanfePdf, DuplexIsWrittenToThePrintSettings) {
  TempDir dir;
  for (const auto& [valor, modo] : {std::pair{"VERTICAL", 1}, std::pair{"horizontal", 2}, std::pair{"DESABILITADO", 0},
                                    std::pair{"", 0}}) {
    TvizNFeDanfe danfe;
    danfe.SetVersao(vizNFeUtils::vm40);
    danfe.SetXML(Amostra());
    danfe.SetParams(Params(dir.Path() + "d.pdf", std::string("ImprimirFrenteVerso=") + valor));
    danfe.Exportar();
    EXPECT_EQ(danfe.GovX().Print.Duplex, modo) << valor;
  }
}

// Several notes printed together: each starts on a sheet of its own and counts its own sheets
// ("FOLHA 1/1" of the second note, not "FOLHA 4/4" of the run), every sheet with its own note's key
// in groups of four and its bar code.
TEST(DanfePdf, SeveralNotesEachCountTheirOwnSheets) {
  const std::string outra = "43180906929383000163550010000000271000010309";
  std::string segunda = Amostra();
  for (size_t p; (p = segunda.find(kChave)) != std::string::npos;) segunda.replace(p, kChave.size(), outra);
  segunda = Trocar(segunda, "<nNF>26</nNF>", "<nNF>27</nNF>");
  TempDir dir;
  const std::string pdf = dir.Path() + "lote.pdf";
  TvizNFeDanfe danfe;
  danfe.SetVersao(vizNFeUtils::vm40);
  danfe.SetXML(ComItens(85) + segunda);
  danfe.SetParams(Params(pdf));
  danfe.Exportar();
  ASSERT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  struct Folha {
    std::string folha, chave;
  } folhas[] = {{"FOLHA 1/3", kChave}, {"FOLHA 2/3", kChave}, {"FOLHA 3/3", kChave}, {"FOLHA 1/1", outra}};
  ASSERT_EQ(Rodar("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'"), "4\n");
  for (int p = 1; p <= 4; ++p) {
    const Folha& f = folhas[p - 1];
    const std::string pg = std::to_string(p);
    const std::string texto = Rodar("pdftotext -f " + pg + " -l " + pg + " '" + pdf + "' -");
    EXPECT_NE(texto.find(f.folha), std::string::npos) << "folha " << pg << "\n" << texto;
    EXPECT_NE(texto.find(EmGrupos(f.chave)), std::string::npos) << "folha " << pg << "\n" << texto;
    Rodar("pdftoppm -r 300 -gray -png -f " + pg + " -l " + pg + " -singlefile '" + pdf + "' '" + dir.Path() + "f'");
    EXPECT_EQ(Rodar("zbarimg -q --raw -Sdisable -Scode128.enable '" + dir.Path() + "f.png' 2>/dev/null"),
              f.chave + "\n")
        << "folha " << pg;
  }
}
