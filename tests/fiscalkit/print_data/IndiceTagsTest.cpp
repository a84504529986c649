// The item's tags read through one index give what the text searches give on the same text, group
// within group, byte for byte: real items of each tax group, and the texts where a search is easy to
// get wrong (a name that begins another, attributes, a self-closed tag, a prefix, an end before its
// start, the group's own tag repeated inside it, entities, a tag left open).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fiscalkit/print_data/LeituraNota.h"

using namespace vizPrintData::leitura;

namespace {

const std::vector<std::string> kItens = {
    // As the DANFE reads a real item: namespace and CDATA markers already taken out.
    R"(<det nItem="1"><prod><cProd>11007</cProd><cEAN>SEM GTIN</cEAN><xProd>CARNE BOVINA &amp; MIUDOS</xProd>)"
    R"(<NCM>02013000</NCM><CEST>1234567</CEST><CFOP>6101</CFOP><uCom>KG</uCom><qCom>1250.5000</qCom>)"
    R"(<vUnCom>32.9</vUnCom><vProd>41141.45</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>KG</uTrib>)"
    R"(<qTrib>1250.5000</qTrib><vUnTrib>32.9000</vUnTrib><vFrete>10.00</vFrete><indTot>1</indTot>)"
    R"(<xPed>PED-77</xPed><nItemPed>000003</nItemPed><rastro><nLote>L1</nLote><qLote>10.000</qLote>)"
    R"(<dFab>2026-12-01</dFab><dVal>2027-01-01</dVal></rastro><rastro><nLote>L2</nLote><qLote>5.000</qLote>)"
    R"(<dFab>2026-12-02</dFab><dVal>2027-01-02</dVal><cAgreg>9</cAgreg></rastro></prod><imposto>)"
    R"(<vTotTrib>1.00</vTotTrib><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>)"
    R"(<vBC>41141.45</vBC><pICMS>12.0000</pICMS><vICMS>4936.97</vICMS><pFCP>2.0000</pFCP>)"
    R"(<vFCP>822.83</vFCP></ICMS00></ICMS><IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>41141.45</vBC>)"
    R"(<pIPI>5.0000</pIPI><vIPI>2057.07</vIPI></IPITrib></IPI><PIS><PISAliq><CST>01</CST><vBC>41141.45</vBC>)"
    R"(<pPIS>1.6500</pPIS><vPIS>678.83</vPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST>)"
    R"(<vBC>41141.45</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>3126.75</vCOFINS></COFINSAliq></COFINS>)"
    R"(<ICMSUFDest><vBCUFDest>100.00</vBCUFDest><pICMSUFDest>18.00</pICMSUFDest></ICMSUFDest></imposto>)"
    R"(<infAdProd>Lote &lt;L1&gt; conforme SIF 123</infAdProd></det>)",
    // Each ICMS group by its CST, with medicine batches (older layouts), fuel and import duty.
    R"(<det nItem="2"><prod><cProd>2</cProd><xProd>X</xProd><vProd>1.00</vProd><med><nLote>A</nLote>)"
    R"(<qLote>1</qLote><dFab>2020-01-01</dFab><dVal>2021-01-01</dVal><vPMC>3.50</vPMC></med><med>)"
    R"(<nLote>B</nLote></med><comb><cProdANP>210203001</cProdANP><UFCons>SP</UFCons></comb></prod>)"
    R"(<imposto><ICMS><ICMS10><orig>1</orig><CST>10</CST><vBC>1.00</vBC><vICMS>0.18</vICMS>)"
    R"(<pMVAST>40</pMVAST><vBCST>1.40</vBCST><pICMSST>18</pICMSST><vICMSST>0.07</vICMSST></ICMS10>)"
    R"(</ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI><II><vBC>1.00</vBC>)"
    R"(<vDespAdu>0.10</vDespAdu><vII>0.20</vII><vIOF>0.01</vIOF></II><PIS><PISNT><CST>07</CST></PISNT>)"
    R"(</PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto></det>)",
    R"(<det nItem="3"><prod><vProd>2</vProd></prod><imposto><ICMS><ICMS20><CST>20</CST><pRedBC>10</pRedBC>)"
    R"(<vICMSDeson>1.00</vICMSDeson><motDesICMS>7</motDesICMS></ICMS20></ICMS></imposto></det>)",
    R"(<det nItem="4"><imposto><ICMS><ICMS40><orig>0</orig><CST>41</CST></ICMS40></ICMS></imposto></det>)",
    R"(<det nItem="5"><imposto><ICMS><ICMS51><CST>51</CST><vICMSOp>1</vICMSOp><pDif>100</pDif></ICMS51>)"
    R"(</ICMS><ISSQN><vBC>1</vBC></ISSQN></imposto></det>)",
    R"(<det nItem="6"><imposto><ICMS><ICMS60><CST>60</CST><vBCSTRet>5</vBCSTRet><pST>18</pST>)"
    R"(<vICMSSubstituto>0.5</vICMSSubstituto></ICMS60></ICMS></imposto></det>)",
    R"(<det nItem="7"><imposto><ICMS><ICMS70><CST>70</CST><vBC>1</vBC></ICMS70></ICMS><ICMS><ICMS90>)"
    R"(<CST>90</CST></ICMS90></ICMS></imposto></det>)",
    R"(<det nItem="8"><imposto><ICMS><ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>1.25</pCredSN>)"
    R"(<vCredICMSSN>0.01</vCredICMSSN></ICMSSN101></ICMS></imposto></det>)",
    R"(<det nItem="9"><imposto><ICMS><ICMS02><CST>02</CST><qBCMono>100</qBCMono><adRemICMS>1.2</adRemICMS>)"
    R"(<vICMSMono>120</vICMSMono></ICMS02><ICMSSN500><CSOSN>500</CSOSN></ICMSSN500></ICMS></imposto></det>)",
    // A name that begins another, before and after it.
    "<prod><vProdX>9</vProdX><vProd>1</vProd><vProdX>8</vProdX></prod>",
    // Attributes, a self-closed tag, a namespace prefix, an end before its start, a tag left open.
    R"(<prod><vProd a="1">7</vProd><vDesc/><nfe:xPed>P</nfe:xPed></CST><CST>5</CST><vSeg>3)",
    // The group's own tag inside the group, and an end that comes first.
    "<imposto><ICMS><ICMS><CST>1</CST></ICMS></ICMS></imposto><ICMS>x</ICMS>",
    "</prod><prod><vProd>1</vProd></prod>",
    "<prod></prod><xPed></xPed><prod><prod>2</prod>",
    // Stray brackets.
    "<a<b>c</b><>d</><</a>>e<",
    "",
};

// Every name standing in the text, a few that do not, and tags no plain name (read as text).
std::vector<std::string> Tags(const std::string& aTexto) {
  std::set<std::string> tags = {"vProdX", "nada", "prod", "ICMS", "CST", "a b", "vProd a=\"1\"", "/prod", "", "a<b"};
  static const std::regex nome("</?([^<>/ ]+)");
  for (auto it = std::sregex_iterator(aTexto.begin(), aTexto.end(), nome); it != std::sregex_iterator(); ++it)
    tags.insert((*it)[1]);
  return {tags.begin(), tags.end()};
}

TEST(IndiceTags, LeOQueABuscaNoTextoLe) {
  for (const std::string& texto : kItens) {
    const IndiceTags indice(texto);
    const Trecho tudo(indice);
    const std::vector<std::string> tags = Tags(texto);
    // Read in the item, in each group, and in each group of a group.
    std::vector<std::pair<std::string, Trecho>> trechos = {{texto, tudo}};
    for (const std::string& g : tags) {
      trechos.emplace_back(Grupo(g, texto), Grupo(g, tudo));
      for (const char* h : {"ICMS", "prod", "CST", "IPITrib", "rastro", "vProdX"})
        trechos.emplace_back(Grupo(h, Grupo(g, texto)), Grupo(h, Grupo(g, tudo)));
    }
    for (const auto& [esperado, trecho] : trechos) {
      ASSERT_EQ(trecho.Texto(), esperado) << texto;
      for (const std::string& t : tags) {
        SCOPED_TRACE("tag \"" + t + "\" em " + esperado);
        EXPECT_EQ(ValorTag(t, trecho), ValorTag(t, esperado));
        EXPECT_EQ(Tag(t, trecho), Tag(t, esperado));
        EXPECT_EQ(Valor(t, trecho, 4), Valor(t, esperado, 4));
        EXPECT_EQ(Grupo(t, trecho).Texto(), Grupo(t, esperado));
      }
    }
  }
}

// A note's index answers for the text as last written: rewritten with the same length, changed
// where it stands, or left as it was by a change that found nothing to do.
TEST(NotaIndexada, ReadsTheTextAsLastWritten) {
  NotaIndexada nota;
  nota.Escrever("<a>1</a><b>x</b>");
  EXPECT_EQ(ValorTag("a", nota.Ler()), "1");
  nota.Escrever("<a>2</a><b>x</b>");
  EXPECT_EQ(ValorTag("a", nota.Ler()), "2");
  const auto antes = nota.Indice();
  nota.Mudar([](std::string& t) { return t.find('#') != std::string::npos; });
  EXPECT_EQ(nota.Indice(), antes);
  nota.Mudar([](std::string& t) {
    t[3] = '3';
    return true;
  });
  EXPECT_EQ(ValorTag("a", nota.Ler()), "3");
  EXPECT_EQ(Grupo("b", nota.Ler()).Texto(), "<b>x</b>");
}

}  // namespace
