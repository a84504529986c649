// Date conversions and the XML text helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LogFolderEnv.h"
#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

using kitcodes_test::LogDir;
using kitcodes_test::MensagemDe;

TEST(DateConv, XmlDateToValue) {
  const std::string p = LogDir();
  EXPECT_EQ(vizNFeUtils::StrToDataNFe("2024-05-31", p), rtl::EncodeDate(2024, 5, 31));
  EXPECT_EQ(vizNFCeUtils::StrToDataNFe("2024-05-31T10:15:20-03:00", p), rtl::EncodeDate(2024, 5, 31));
  EXPECT_EQ(MensagemDe<vizNFe::EvizNFEConvertDateException>([&] { vizNFeUtils::StrToDataNFe("2024-02-30", p); }),
            "Erro na conversão de datas: data inválida");
  EXPECT_EQ(MensagemDe<vizNFCe::EvizNFCeConvertDateException>([&] { vizNFCeUtils::StrToDataNFe("2024-5-3", p); }),
            "Erro na conversão de datas: dia inválido");
  EXPECT_THROW(vizNFeUtils::StrToDataNFe("2024-ab-31", p), rtl::EConvertError);
}

TEST(DateConv, PrintableDatesAndTimes) {
  const std::string p = LogDir();
  const std::string dh = "2024-05-31T10:15:20-03:00";
  struct Caso {
    std::string entrada, versao, esperado;
  } casos[] = {
      {"2024-05-31", "2.00", "31/05/2024"},
      {dh, "4.00", "31/05/2024"},
      {dh, "3.10", "31/05/2024"},
      {"  ", "2.00", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(vizNFeUtils::ConverterDataPorVersao(c.entrada, c.versao, p), c.esperado) << c.entrada << c.versao;
  EXPECT_EQ(vizNFeUtils::ConverterData("2024-05-31", p), "31/05/2024");
  EXPECT_EQ(vizNFeUtils::ConverterData("  ", p), "");
  EXPECT_EQ(MensagemDe<vizNFe::EvizNFEConvertDateException>([&] { vizNFeUtils::ConverterData(dh, p); }),
            "Erro na conversão de datas: data inválida");
  EXPECT_THROW(vizNFeUtils::ConverterDataPorVersao(dh, "2.00", p), vizNFe::EvizNFEConvertDateException);
  EXPECT_EQ(MensagemDe<vizNFe::EvizNFEConvertDateException>([&] { vizNFeUtils::ConverterData("20x4-05-31", p); }),
            "Erro na conversão de datas: ano inválido");
  EXPECT_EQ(vizNFCeUtils::ConverterDataPorVersao(dh, p), "31/05/2024 10:15:20");
  EXPECT_EQ(vizNFCeUtils::ConverterDataPorVersao("2024-05-31", p), "31/05/2024");

  EXPECT_EQ(vizNFeUtils::ConverterHora(dh, p), "10:15:20");
  EXPECT_EQ(vizNFCeUtils::ConverterHora(dh, p), "10:15:20");
  EXPECT_EQ(
      MensagemDe<vizNFe::EvizNFEConvertHoraException>([&] { vizNFeUtils::ConverterHora("2024-05-31T10:15:20", p); }),
      "Erro na conversão de horas: hora inválida");
  kitcodes_test::ClearLogs();
  EXPECT_EQ(MensagemDe<vizNFe::EvizNFEConvertHoraException>(
                [&] { vizNFeUtils::ConverterHora("2024-05-31T10:xx:20-03:00", p); }),
            "Erro na conversão de horas: minuto inválido");
}

TEST(DateConv, XsdDateTimeIsReadAsWritten) {
  const std::string p = LogDir();
  struct Caso {
    const char* texto;
    rtl::TDateTime esperado;
  } casos[] = {
      {"2024-05-31T10:15:20.05-03:00", rtl::EncodeDateTime(2024, 5, 31, 10, 15, 20, 50)},
      {"2024-05-31T10:15:20.5Z", rtl::EncodeDateTime(2024, 5, 31, 10, 15, 20, 500)},
      {"2024-05-31T10:15:20.123456", rtl::EncodeDateTime(2024, 5, 31, 10, 15, 20, 123)},
      {"2024-05-31T23:59:59+05:00", rtl::EncodeDateTime(2024, 5, 31, 23, 59, 59, 0)},
      {"2024-05-31", rtl::EncodeDate(2024, 5, 31)},
  };
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(vizCTeUtils::XsdDateTimeToDateTime(c.texto, p), c.esperado) << c.texto;
  EXPECT_EQ(MensagemDe<vizCTe::EvizCTeCheckParams>([&] { vizCTeUtils::XsdDateTimeToDateTime("", p); }),
            "Data esta vazia!");
  EXPECT_EQ(MensagemDe<vizCTe::EvizCTeException>([&] { vizCTeUtils::XsdDateTimeToDateTime("2024-13-01T00:00:00", p); }),
            "xsdDateTime não está no formato \"[-]YYYY-MM-DDThh:mm:ss.zzzzzzz[Z|(+|-)hh:mm]\".");
}

TEST(DateConv, EventDateTimes) {
  EXPECT_TRUE(vizNFCeUtils::SeguePadrao("2024-05-31T10:15:20", "####-##-##T##:##:##"));
  EXPECT_FALSE(vizNFCeUtils::SeguePadrao("2024-05-31T10:15:20", "####-##-##T##:##:##-##:##"));
  EXPECT_TRUE(vizNFCeUtils::SeguePadrao("ab", "&&"));
  EXPECT_FALSE(vizNFCeUtils::SeguePadrao("aB", "&&"));
  EXPECT_TRUE(vizNFCeUtils::ValidarDataHoraEvento(""));
  EXPECT_TRUE(vizNFCeUtils::ValidarDataHoraEvento("31/05/2024 10:15:20"));
  EXPECT_FALSE(vizNFCeUtils::ValidarDataHoraEvento("ontem"));
  EXPECT_EQ(vizNFCeUtils::FormataDataHoraEvento(" 2024-05-31T10:15:20-03:00 "), "2024-05-31T10:15:20-03:00");
  EXPECT_EQ(vizNFCeUtils::FormataDataHoraEvento("31/05/2024 10:15:20"), "2024-05-31T10:15:20");
  const std::string agora = vizNFCeUtils::FormataDataHoraEvento("");
  EXPECT_TRUE(vizNFCeUtils::SeguePadrao(agora, "####-##-##T##:##:##")) << agora;
  EXPECT_THROW(vizNFCeUtils::FormataDataHoraEvento("ontem"), rtl::EConvertError);
}

TEST(XmlText, TagReadersPerFamily) {
  const std::string ret =
      "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
      "<nRec>351000000123456</nRec><cStat>104</cStat><protNFe><infProt><cStat>100</cStat>"
      "<digVal>abc=</digVal></infProt></protNFe></retConsReciNFe>";
  EXPECT_EQ(vizNFeUtils::GetValueTag("cStat", ret), "104");
  EXPECT_EQ(vizNFeUtils::GetValueTagFilho("infProt", "cStat", ret), "100");
  EXPECT_EQ(vizNFeUtils::GetValueTag("cStat", "<r><cStat a=\"1\">100</cStat></r>"), "");
  EXPECT_EQ(vizNFeUtils::GetValueTag("nfeProc", "<nfeProc>x</nfe>"), "");
  EXPECT_EQ(
      vizNFeUtils::GetValueTag("infNFe", "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe>1</infNFe></NFe>"),
      "1");
  EXPECT_EQ(vizNFeUtils::ObterNumeroRecibo(ret), "351000000123456");
  EXPECT_EQ(vizNFCeUtils::ObterNumeroRecibo(ret), "351000000123456");
  EXPECT_EQ(vizNFCeUtils::ObterValorTag("cStat", ret, "infProt"), "100");
  EXPECT_FALSE(vizNFeUtils::PossuiCStatProcessado(ret));  // the first cStat is the lot's 104
  EXPECT_TRUE(vizNFeUtils::PossuiCStatProcessado(vizNFeUtils::GetValueTag("protNFe", ret)));
  // The free CT-e reader skips "<tag>" by its length, so attributes end up in the value.
  EXPECT_EQ(vizCTeUtils::GetValueTag("infCte", "<infCte Id=\"1\"><a/></infCte>"), "Id=\"1\"><a/>");
  EXPECT_EQ(vizCTeUtils::TvizCTEUtilsXml::GetValueTag("CTeSimp>", "<CTeSimp>abc</CTeSimp>"), "abc");
  EXPECT_EQ(vizCTeUtils::ExtrairElementoXml("infCte", "<CTe><infCte Id=\"1\"><a/></infCte></CTe>"),
            "<infCte Id=\"1\"><a/></infCte>");
  EXPECT_EQ(vizMDFeUtils::ExtrairElementoXml("infMDFe", "<infMDFe><a/></infMDFe>"), "");
}

// The NF-e reader takes a tag whose start declares the NF-e namespace as a plain one, wherever the
// declaration stands, and nothing else: not a prefixed tag, another namespace or another name.
// The authority's event answer is read inside its retEvento, whatever its start tags carry: the
// batch's own cStat and the request's infEvento (with its Id) come before it.
TEST(XmlText, EventAnswerIsReadInsideItsRetEvento) {
  const std::string ns = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
  const struct {
    std::string xml, cStat;
  } casos[] = {
      {"<retEnvEvento" + ns + "><cStat>128</cStat><retEvento" + ns +
           " versao=\"1.00\"><infEvento Id=\"ID135000000000007\">"
           "<cStat>135</cStat></infEvento><Signature/></retEvento></retEnvEvento>",
       "135"},
      {"<retEnvEvento><cStat>128</cStat><retEvento "
       "versao=\"1.00\"><infEvento><cStat>573</cStat></infEvento></retEvento>"
       "<retEvento><infEvento><cStat>135</cStat></infEvento></retEvento></retEnvEvento>",
       "573"},
      {"<procEventoNFe><evento><infEvento Id=\"ID1101103524\"><cStat>0</cStat></infEvento></evento>"
       "<retEvento\n versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento></procEventoNFe>",
       "135"},
      {"<retEnvEvento><cStat>215</cStat><xMotivo>Rejeição: Falha no schema XML</xMotivo></retEnvEvento>", ""},
      {"<retEventoX><cStat>135</cStat></retEventoX>", ""},
      {"<retEvento><infEvento><cStat>135</cStat>", "135"},
  };
  for (const auto& c : casos) EXPECT_EQ(vizNFeUtils::ValorDoRetEvento("cStat", c.xml), c.cStat) << c.xml;
}

TEST(XmlText, NFeTagReaderTakesTheNamespacedStartAsPlain) {
  const std::string ns = " xmlns=\"http://www.portalfiscal.inf.br/nfe\">";
  const struct {
    const char* tag;
    std::string xml, esperado;
  } casos[] = {
      {"tpImp", "<NFe" + ns + "<infNFe><ide><tpImp>2</tpImp></ide></infNFe></NFe>", "2"},
      {"tpImp", "<NFe><infNFe><ide><tpImp>2</tpImp></ide></infNFe></NFe>", "2"},
      {"tpImp", "<ide><tpImp" + ns + "2</tpImp></ide>", "2"},
      {"tpImp", "<nfe:NFe xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\"><nfe:tpImp>2</nfe:tpImp></nfe:NFe>", ""},
      {"tpImp", "<NFe" + ns + "<ide><tpEmis>1</tpEmis></ide></NFe>", ""},
      {"tpImp", "<tpImp xmlns=\"urn:outro\">2</tpImp>", ""},
      {"tpImp", "<tpImpX>3</tpImpX><tpImp>2</tpImp>", "2"},
      {"tpImp", "</tpImp><tpImp>2</tpImp>", ""},
      // The value reads its own declarations as '>' too; an end tag closed by one ends it.
      {"infNFe", "<NFe" + ns + "<infNFe><a" + ns + "1</a></infNFe></NFe>", "<a>1</a>"},
      {"a", "<a>1</a" + ns, "1"},
      {"a", "<a>1</a", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(vizNFeUtils::GetValueTag(c.tag, c.xml), c.esperado) << c.xml;
}

TEST(XmlText, EscapingPerFamily) {
  struct Caso {
    std::string (*f)(const std::string&);
    std::string entrada, esperado;
  } casos[] = {
      {vizNFCeUtils::EscapeXml, "a<b & c", "a&lt;b &amp; c"},
      {vizNFCeUtils::EscapeXml, "P&amp;G", "P&amp;G"},
      {vizCTeUtils::EscapeXml, "P&amp;G", "P&amp;amp;G"},
      {vizNFeUtils::EscapeXml, "<![CDATA[it's \"x\"]]>", "<![CDATA[it&apos;s &quot;x&quot;]]>"},
      {vizNFeUtils::EscapeXml, "a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
      {vizCTeUtils::UnEscapeXml, "&amp;lt;", "<"},
      {vizCTeUtils::CorrigirEntidadesDuplicadas, "&amp;lt;a&amp;gt;", "&lt;a&gt;"},
      {vizMDFeUtils::CorrigirEntidadesDuplicadas, "D&amp;#39;Ávila", "D&apos;Ávila"},
      {vizNFCeUtils::RemoverCDATA, "<![cdata[x]]>", "x"},
      {vizCTeUtils::RemoverAcentos, "Ação Ávila nº 1ª ý", "Acao Avila no 1a ý"},
      {vizCTeUtils::ExtractEscapedContent, "<x>&lt;a&gt;1&lt;/a&gt;</x>", "<a>1</a>"},
      {vizCTeUtils::ExtractEscapedContent, "<x>nada</x>", ""},
      {vizCodes::Unescape, "a&#xD;b&lt;&#233;", "a\rb<é"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.f(c.entrada), c.esperado) << c.entrada;
  EXPECT_TRUE(vizNFeUtils::PossuiCaracteresEscapados("a &AMP; b"));
  EXPECT_FALSE(vizNFeUtils::PossuiCaracteresEscapados("a & b"));
}

TEST(XmlText, DoubleBlanksInATagValue) {
  const std::string xml = "<CTe><xObs>um   dois    tres</xObs><x>um   dois    tres</x></CTe>";
  // Pairs of blanks go: three leave one, four leave none; every copy of the value is replaced.
  EXPECT_EQ(vizCTeUtils::RemoverEspacosDuplosTag("xObs", xml), "<CTe><xObs>um doistres</xObs><x>um doistres</x></CTe>");
  EXPECT_EQ(vizCTeUtils::RemoverEspacosDuplosTag("ausente", xml), xml);
}

TEST(XmlText, SignaturesDigestsAndNodes) {
  const std::string p = LogDir();
  const std::string nfe =
      "<?xml version=\"1.0\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe123\" "
      "versao=\"4.00\"><ide/></infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
      "<Reference><DigestValue>abc=</DigestValue></Reference></SignedInfo></Signature></NFe>";
  const std::string prot = "<protNFe><infProt><digVal>abc=</digVal></infProt></protNFe>";
  EXPECT_TRUE(vizNFeUtils::IsSignedXml(nfe));
  EXPECT_FALSE(vizNFCeUtils::IsSignedXml("<NFe><Signature/></NFe>"));
  EXPECT_TRUE(vizNFeUtils::CompareDigValLogs(nfe, prot));
  EXPECT_TRUE(vizNFCeUtils::CompareDigValLogs(nfe, prot));
  EXPECT_TRUE(vizCTeUtils::TvizCTEUtilsXml::CompareDigValLogsCTe(nfe, prot));
  EXPECT_FALSE(vizNFeUtils::CompareDigValLogs(nfe, "<digVal>xyz=</digVal>"));
  EXPECT_TRUE(vizNFeUtils::CompareDigValLogs("<a/>", "<b/>"));

  EXPECT_EQ(vizNFeUtils::ObterIdNota(nfe, p), "NFe123");
  EXPECT_EQ(MensagemDe<vizNFCe::EvizNFCeException>([&] { vizNFCeUtils::ObterIdNota("<NFe/>", p); }),
            "Campo Id não encontrado para nota fiscal");
  EXPECT_EQ(vizNFCeUtils::RemoveHeaderXml("<?xml version=\"1.0\"?><a><b/></a>"), "<a><b/></a>");
  EXPECT_EQ(vizNFCeUtils::RemoveHeaderXml("não é xml"), "");

  const std::string lote = "<lote><evento><infEvento Id=\"1\"/></evento><evento><infEvento Id=\"2\"/></evento></lote>";
  EXPECT_EQ(vizNFCeUtils::ObterNumEventos(lote), 2);
  EXPECT_EQ(vizNFCeUtils::ObterEvento(1, lote), "<infEvento Id=\"2\"/>");
  EXPECT_EQ(vizNFCeUtils::ObterEvento(2, lote), "");
  EXPECT_EQ(vizNFCeUtils::ObterNumEventos("<a"), 0);

  EXPECT_NE(vizNFCeUtils::SelecionarNotasXml(0, nfe, false, true).find("Id=\"NFe123\""), std::string::npos);
  EXPECT_EQ(vizNFCeUtils::SelecionarNotasXml(0, nfe, false, false), "");  // infNFe is in the namespace
  EXPECT_EQ(vizNFCeUtils::SelecionarNotasXml(1, nfe, false, true), "");
  EXPECT_EQ(vizNFCeUtils::SelecionarNosXml(0, nfe, "ide | //*", true), "");  // not a plain name
}

TEST(XmlText, SimplifiedCTe) {
  using vizCTeUtils::TvizCTEUtilsXml;
  const std::string simp =
      "<CTeSimp xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe1\" versao=\"4.00\"><ide>"
      "<tpCTe>5</tpCTe></ide></infCte></CTeSimp>";
  const std::string normal =
      "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe1\"><ide><tpCTe>5</tpCTe></ide>"
      "</infCte></CTe>";
  EXPECT_TRUE(TvizCTEUtilsXml::isXMlSimplificado(simp));
  EXPECT_FALSE(TvizCTEUtilsXml::isXMlSimplificado(normal));
  const std::string arquivo = LogDir() + "simp.xml";
  std::ofstream(arquivo) << simp;
  EXPECT_TRUE(TvizCTEUtilsXml::isXMlSimplificado(arquivo));
  std::filesystem::remove(arquivo);
  EXPECT_TRUE(TvizCTEUtilsXml::isTx2Simplificado("formato=tx2\nTPCTE_18=6\n"));
  EXPECT_FALSE(TvizCTEUtilsXml::isTx2Simplificado("tpCTe_18=0\n"));
  EXPECT_FALSE(TvizCTEUtilsXml::isTx2Simplificado(""));
}

// Values of several tags read in one walk answer what each read of the whole text answers.
TEST(XmlText, ValoresDeVariasTagsNumaLeitura) {
  const std::string textos[] = {
      "<NFe><ide><tpAmb>2</tpAmb><dhEmi>2024-05-31</dhEmi></ide><emit><CNPJ>1</CNPJ></emit>"
      "<dest><CPF>2</CPF></dest><total><vNF>9.00</vNF></total><tpEmis>1</tpEmis></NFe>",
      "</ide><ide>x</ide><total></total><dest><dest>a</dest></dest><!-- <emit>c</emit> --><emit>d</emit>",
      "<ide><tpAmb>1</tpAmb>",
      "<total>",
      "</total>",
      "<ide >x</ide><tpEmis>",
      "",
  };
  for (const auto& t : textos) {
    SCOPED_TRACE(t);
    const vizNFCeUtils::TValoresTags tags(t, {"ide", "emit", "dest", "total", "tpEmis"});
    for (const char* tag : {"ide", "emit", "dest", "total", "tpEmis"}) EXPECT_EQ(tags.Valor(tag), vizNFCeUtils::GetValueTag(tag, t));
    EXPECT_EQ(tags.ValorFilho("ide", "tpAmb"), vizNFCeUtils::GetValueTagFilho("ide", "tpAmb", t));
    EXPECT_EQ(tags.ValorFilho("dest", "CPF"), vizNFCeUtils::GetValueTagFilho("dest", "CPF", t));
  }
  EXPECT_EQ(vizNFCeUtils::TValoresTags(textos[0], {"ide"}).Valor("total"), "<vNF>9.00</vNF>");
}
