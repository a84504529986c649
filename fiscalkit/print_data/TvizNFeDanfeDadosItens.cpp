/*
 * Turns each det of a note into one DadosItens row plus its detail rows, and adds the items' bases
 * up into the note's Dados row. PreencherItens drives the work: per item it opens a row, indexes
 * the markup, lets PreencherItem fill the columns and PreencherDetalhesItem write the batch,
 * import and vehicle rows, then posts the row. The detail rows take their link from the Item
 * column of the DadosItens row still being filled, so that column has to be set first. The layout
 * version decides which columns and detail tables are written.
 */
#include <charconv>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "fiscalkit/print_data/TvizNFeDanfeDadosInterno.h"
#include "platform/data/Field.h"
#include "platform/xml/Document.h"

namespace vizPrintData {

using namespace danfe;

namespace {

// The note's totals of the items' bases and the item field each sums.
constexpr std::pair<const char*, const char*> kTotaisItem[] = {{"TotalItemBCalcIcms", "ItemBCalcIcms"},
                                                               {"TotalItemBCalcPIS", "ItemBCalcPIS"},
                                                               {"TotalItemBCalcCOFINS", "ItemBCalcCOFINS"},
                                                               {"TotalItemBCalcIcmsST", "ItemBCalcIcmsST"},
                                                               {"TotalItemBcalcFCP", "ItemBcalcFCP"},
                                                               {"TotalItemBcalcFCPST", "ItemBcalcFCPST"},
                                                               {"TotalItemBcalcFCPSTRet", "ItemBcalcFCPSTRet"},
                                                               {"TotalItemVBcEfet", "ItemVBcEfet"},
                                                               {"TotalItemVBCSTRet", "ItemVBCSTRet"},
                                                               {"TotalItemIIvBC", "ItemIIVBC"}};

// An amount as printed ("1.234,56") in cents.
long long Centavos(const std::string& v) {
  // Only digits are collected, so the grouping dots vanish: "1.234,56" leaves "123456", which is
  // 123456 cents. Missing decimals are padded with zeros before the conversion, so "12,5" gives
  // 1250 and "150" gives 15000. Empty text becomes "00" and counts as 0.
  std::string digitos;
  bool negativo = false;
  size_t decimais = 0;
  bool virgula = false;
  for (char c : v) {
    if (c == '-') negativo = true;
    else if (c == ',') virgula = true;
    else if (c >= '0' && c <= '9' && (!virgula || decimais < 2)) {
      // Digits after the second decimal never get here, so they are cut off and not rounded:
      // "1,239" counts as 123 cents.
      digitos += c;
      if (virgula) ++decimais;
    }
  }
  while (decimais++ < 2) digitos += '0';
  long long n = 0;
  std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
  return negativo ? -n : n;
}

// Cents as printed.
std::string ValorDeCentavos(long long n) {
  // The sign is taken off first because the padding and the slicing below count characters and
  // must see digits alone.
  const bool negativo = n < 0;
  if (negativo) n = -n;
  std::string d = std::to_string(n);
  // At least three digits are needed to leave one before the decimal point: 5 becomes "005", is
  // cut into "0.05" and printed as "0,05"; 123456 is cut into "1234.56" and printed as "1.234,56".
  if (d.size() < 3) d.insert(0, 3 - d.size(), '0');
  return (negativo ? "-" : "") + FormatarValor(d.substr(0, d.size() - 2) + "." + d.substr(d.size() - 2));
}

}  // namespace

// Uses up aItens: the markup of each entry is changed in place and then moved away, so the list
// can be read only once.
void TvizNFeDanfeDados::PreencherItens(Itens& aItens) {
  // The note's totals of the items' bases, in cents so that nothing is lost to rounding: each
  // summed from the one it holds over the items, and written once after the last.
  std::vector<std::pair<const std::pair<const char*, const char*>*, long long>> somas;
  // Without items no total is read or written, and the Dados columns stay as they were. The
  // FindField test leaves out the totals whose item column the version lacks: ItemBcalcFCP, for
  // instance, is created for vm60 alone.
  if (!aItens.empty())
    for (const auto& t : kTotaisItem)
      if (DataSet("DadosItens")->FindField(t.second)) somas.emplace_back(&t, Centavos(Get("Dados", t.first)));
  for (auto& [det, numero] : aItens) {
    Novo("DadosItens");
    // The item's many reads go through one index of its tags, which takes over its markup made
    // ready in place.
    PrepararItem(det);
    const IndiceTags indice(std::move(det));
    PreencherItem(Trecho(indice), numero);
    // Reads back the text PreencherItem has just stored, so the total is the sum of the printed
    // amounts. It has to come before the row is posted, while that row is the one being filled.
    for (auto& [t, soma] : somas) soma += Centavos(Get("DadosItens", t->second));
    Gravar("DadosItens");
  }
  for (const auto& [t, soma] : somas) Set("Dados", t->first, ValorDeCentavos(soma));
}

// Each group is cut out once with Grupo and its tags are then read inside it. The narrowing
// matters because tag names repeat: vBC is read from ICMS, PIS, COFINS and II, each time for a
// different column.
void TvizNFeDanfeDados::PreencherItem(const Trecho& aItem, const std::string& aNumero) {
  const std::string T = "DadosItens";
  Set(T, "nNF", Get("Dados", "nNF"));
  // PreencherDetalhesItem reads this column back to link its rows to the item, so it must be set
  // before the call at the end.
  Set(T, "Item", aNumero);
  const Trecho prod = Grupo("prod", aItem);
  for (auto [campo, tag] : {std::pair{"ItemCodigo", "cProd"},
                            {"ItemEAN", "cEAN"},
                            {"ItemCBarra", "cBarra"},
                            {"ItemNCM", "NCM"},
                            {"ItemCEST", "CEST"},
                            {"ItemPedido", "xPed"},
                            {"ItemEX_TIPI", "EXTIPI"},
                            {"ItemNumeroPed", "nItemPed"},
                            {"ItemCFOP", "CFOP"},
                            {"ItemUnidade", "uCom"},
                            {"ItemEANTributada", "cEANTrib"},
                            {"ItemCBarraTributada", "cBarraTrib"},
                            {"ItemNFCI", "nFCI"}})
    Set(T, campo, Tag(tag, prod));
  std::string descricao = Tag("xProd", prod);
  if (!LineDelimiter.empty()) descricao = Trocar(descricao, LineDelimiter, "\r", false);
  Set(T, "ItemDescricao", descricao);
  const Trecho imposto = Grupo("imposto", aItem);
  const Trecho icms = Grupo("ICMS", imposto);
  Set(T, "ItemORIG", Tag("orig", icms));
  // The CST is looked up in the whole of imposto, not just in ICMS. From vm40 on two corrections
  // follow, and their order counts: a CSOSN replaces the CST, and an item with ISSQN ends with an
  // empty column whatever was set before.
  Set(T, "ItemCST", Tag("CST", imposto));
  if (FVersao >= vizNFeUtils::vm40) {
    if (!Tag("CSOSN", icms).empty()) Set(T, "ItemCST", Tag("CSOSN", icms));
    if (!ValorTag("ISSQN", imposto).empty()) Set(T, "ItemCST", "");
  }
  Set(T, "ItemQuantidade", Valor("qCom", prod, 4));
  Set(T, "ItemVUnit", Valor("vUnCom", prod));
  // The columns of the taxable unit exist in every version, but are filled only when the option is
  // on.
  if (ImprimirUnidadeTributada) {
    Set(T, "ItemUnidadeTributada", Tag("uTrib", prod));
    Set(T, "ItemQuantidadeTributada", Valor("qTrib", prod, 4));
    Set(T, "ItemVUnitTributado", Valor("vUnTrib", prod));
  }
  Set(T, "ItemVTotal", Valor("vProd", prod));
  for (auto [campo, tag] :
       {std::pair{"ItemVDesc", "vDesc"}, {"ItemVSeg", "vSeg"}, {"ItemVFrete", "vFrete"}, {"ItemVOutro", "vOutro"}})
    Set(T, campo, Valor(tag, prod));
  Set(T, "ItemVTotTrib", Valor("vTotTrib", imposto));
  const Trecho ipi = Grupo("IPI", imposto);
  Set(T, "ItemAliqIPI", Valor("pIPI", ipi));
  Set(T, "ItemVIPI", Valor("vIPI", ipi));
  for (auto [campo, tag] : {std::pair{"ItemClEnq", "clEnq"},
                            {"ItemCNPJProd", "CNPJProd"},
                            {"ItemCSelo", "cSelo"},
                            {"ItemQCelo", "qSelo"},
                            {"ItemCEnq", "cEnq"}})
    Set(T, campo, Tag(tag, ipi));
  Set(T, "ItemObs", ObservacaoItem(aItem, icms));
  // With motDesICMS "7" the ICMS amount is left blank, while the relieved amount and the reason
  // itself are still written to their own columns below.
  Set(T, "ItemVIcms", Tag("motDesICMS", icms) == "7" ? "" : Valor("vICMS", icms));
  for (auto [campo, tag] : {std::pair{"ItemBCalcIcms", "vBC"},
                            {"ItemAliqIcms", "pICMS"},
                            {"ItemAliqIcmsST", "pICMSST"},
                            {"ItemVIcmsST", "vICMSST"},
                            {"ItemBCalcIcmsST", "vBCST"},
                            {"ItemPercMargemValorAdiICMSST", "pMVAST"},
                            {"ItemVIcmsDesonerado", "vICMSDeson"}})
    Set(T, campo, Valor(tag, icms));
  Set(T, "ItemMotivoDesoneracaoICMS", Tag("motDesICMS", icms));
  const Trecho pis = Grupo("PIS", imposto), cofins = Grupo("COFINS", imposto);
  for (auto [campo, tag] : {std::pair{"ItemVPIS", "vPIS"},
                            {"ItemBCalcPIS", "vBC"},
                            {"ItemAliqPIS", "pPIS"},
                            {"ItemQBCProdPIS", "qBCProd"},
                            {"ItemVAliqProdPIS", "vAliqProd"}})
    Set(T, campo, Valor(tag, pis));
  Set(T, "ItemCSTPIS", Tag("CST", pis));
  for (auto [campo, tag] : {std::pair{"ItemVCOFINS", "vCOFINS"},
                            {"ItemBCalcCOFINS", "vBC"},
                            {"ItemAliqCOFINS", "pCOFINS"},
                            {"ItemQBCProdCOFINS", "qBCProd"},
                            {"ItemVAliqProdCOFINS", "vAliqProd"}})
    Set(T, campo, Valor(tag, cofins));
  Set(T, "ItemCSTCOFINS", Tag("CST", cofins));
  const Trecho ii = Grupo("II", imposto);
  for (auto [campo, tag] :
       {std::pair{"ItemIIVBC", "vBC"}, {"ItemIIvDespAdu", "vDespAdu"}, {"ItemIIvII", "vII"}, {"ItemIIvIOF", "vIOF"}})
    Set(T, campo, Valor(tag, ii));
  // In the NF-e layout the returned-goods group stands beside imposto, not inside it, so these two
  // tags are read from the whole item. They are stored as they stand in the XML, without the
  // amount formatting of Valor.
  Set(T, "ItemPDevol", Tag("pDevol", aItem));
  Set(T, "ItemVIPIDevol", Tag("vIPIDevol", aItem));
  // This test has to stay in step with CamposItens, which creates the columns of this branch that
  // other versions do not have under the same condition. Batch quantity and dates are not written
  // to the item row here; for vm60 they go to DadosLotesRastreabilidade.
  if (FVersao == vizNFeUtils::vm60) {
    for (auto [campo, tag] : {std::pair{"ItemBcalcFCP", "vBCFCP"},
                              {"ItemAliqFCP", "pFCP"},
                              {"ItemVFCP", "vFCP"},
                              {"ItemBcalcFCPST", "vBCFCPST"},
                              {"ItemAliqFCPST", "pFCPST"},
                              {"ItemVFCPST", "vFCPST"},
                              {"ItemBcalcFCPSTRet", "vBCFCPSTRet"},
                              {"ItemAliqFCPSTRet", "pFCPSTRet"},
                              {"ItemVFCPSTRet", "vFCPSTRet"},
                              {"ItemPRedBcEfet", "pRedBCEfet"},
                              {"ItemVBcEfet", "vBCEfet"},
                              {"ItemPImcsEfet", "pICMSEfet"},
                              {"ItemVIcmsEfet", "vICMSEfet"},
                              {"ItemAliqSuport", "pST"},
                              {"ItemVBCSTRet", "vBCSTRet"},
                              {"ItemVICMSSubstituto", "vICMSSubstituto"},
                              {"ItemPCredSN", "pCredSN"},
                              {"ItemVCredICMSSN", "vCredICMSSN"}})
      Set(T, campo, Valor(tag, icms));
    Set(T, "ItemNLote", Tag("nLote", prod));
    Set(T, "ItemVPMC", Valor("vPMC", prod));
    Set(T, "ItemXMotivoIsencao", Tag("xMotivoIsencao", prod));
    Set(T, "ItemCProdANVISA", Tag("cProdANVISA", prod));
  } else {
    for (auto [campo, tag] :
         {std::pair{"ItemNLote", "nLote"}, {"ItemQLote", "qLote"}, {"ItemDFab", "dFab"}, {"ItemDVal", "dVal"}})
      Set(T, campo, Tag(tag, prod));
    Set(T, "ItemVPMC", Valor("vPMC", prod));
  }
  PreencherDetalhesItem(aItem);
}

// The item's text: its additional information, then (when asked) its FCP and monophasic-fuel lines.
std::string TvizNFeDanfeDados::ObservacaoItem(const Trecho& aItem, const Trecho& aIcms) const {
  // LineDelimiter is the mark that stands for a line break inside the XML text; it is replaced by
  // a carriage return, just as in the item description. With an empty LineDelimiter the text is
  // kept as it is.
  std::string texto = Tag("infAdProd", aItem);
  if (!LineDelimiter.empty()) texto = Trocar(texto, LineDelimiter, "\r", false);
  auto positivo = [&](const char* tag) { return Positivo(tag, aIcms); };
  std::string fcp;
  if (MensagemFCP) {
    // The test reads the raw XML number, so a missing, unreadable or "0.00" value adds no lines.
    // The base comes from vBC when the CST is "00" and from vBCFCP otherwise. The two ST blocks
    // below start with their own line break to follow on from this one.
    if (positivo("vFCP"))
      fcp += "Base de Cálculo FCP: R$" + Valor(Tag("CST", aIcms) == "00" ? "vBC" : "vBCFCP", aIcms) +
             "\r\nAlíquota FCP: " + Valor("pFCP", aIcms) + "%\r\nValor FCP: R$" + Valor("vFCP", aIcms);
    if (positivo("vFCPST"))
      fcp += "\r\nBase de Cálculo FCP ST: R$" + Valor("vBCFCPST", aIcms) +
             "\r\nAlíquota FCP ST: " + Valor("pFCPST", aIcms) + "%\r\nValor FCP ST: R$" + Valor("vFCPST", aIcms);
    if (positivo("vFCPSTRet"))
      fcp += "\r\nBase Cálculo FCP ST Retido Ant. R$" + Valor("vBCFCPSTRet", aIcms) +
             "\r\nAlíquota FCP ST Retido Ant.: " + Valor("pFCPSTRet", aIcms) +
             "%\r\nValor FCP ST Retido Ant. R$: " + Valor("vFCPSTRet", aIcms);
  }
  std::string mono;
  if (MensagemIcmsMonofasico) {
    const std::string cst = Tag("CST", aIcms);
    auto linha = [&](const char* titulo, const char* bc, const char* aliq, const char* valor) {
      return std::string("ICMS monofásico ") + titulo + ": BC " + Valor(bc, aIcms) + " (em litros); Alíquota: R$ " +
             Valor(aliq, aIcms) + "; ICMS mono: R$ " + Valor(valor, aIcms);
    };
    // The CST picks the text. "02" and "15" print the item's own amounts, and "15" can add a
    // second line for the retention, with a break only if the first line was written. "53" and
    // "61" give a fixed sentence without amounts; as the codes exclude each other, those
    // assignments overwrite nothing.
    if ((cst == "02" || cst == "15") && positivo("qBCMono"))
      mono = linha("próprio", "qBCMono", "adRemICMS", "vICMSMono");
    if (cst == "15" && positivo("qBCMonoReten"))
      mono += (mono.empty() ? "" : "\r\n") +
              linha("sujeito a retenção", "qBCMonoReten", "adRemICMSReten", "vICMSMonoReten");
    if (cst == "53") mono = "ICMS monofásico sobre combustíveis diferido conforme Convênio ICMS 199/2022";
    if (cst == "61") mono = "ICMS monofásico sobre combustíveis cobrado anteriormente conforme Convênio ICMS 199/2022";
  }
  if (!fcp.empty()) texto += "\r\n" + fcp;
  if (!mono.empty()) texto += "\r\n" + mono;
  return texto;
}

// The rows of the item's details: medicine batches (or batch traceability and import declarations
// from layout 6.0 on) and the new vehicle, each linked to the item by its number.
void TvizNFeDanfeDados::PreencherDetalhesItem(const Trecho& aItem) {
  // Taken from the DadosItens row still being filled, which is why this method runs before that
  // row is posted.
  const std::string item = Get("DadosItens", "Item");
  const Trecho grupoProd = Grupo("prod", aItem);
  const std::string prod = grupoProd.Texto();
  // A group whose tag does not stand in the text is not there: the text need not be read for it.
  auto selecionar = [](const std::string& xml, const char* tag, const std::string& xpath) {
    // Only a quick filter: "<DI" would also match a longer tag name beginning with DI, and the
    // XPath then decides. A selection that yields no value is treated as no groups.
    if (xml.find(std::string("<") + tag) == std::string::npos) return std::vector<std::string>{};
    return vizXmlUtils::Selecionar(xml, xpath).value_or(std::vector<std::string>{});
  };
  auto linhas = [&](const char* tabela, const char* tag, const auto& preencher) {
    const auto grupos = selecionar(prod, tag, std::string("/prod/") + tag);
    for (const auto& g : grupos) {
      Novo(tabela);
      Set(tabela, "Item", item);
      preencher(g);
      Gravar(tabela);
    }
    // If no group was found and the table is still empty, one blank row without an item number is
    // added, so the table does not stay empty. Once it holds a row, further items without groups
    // add nothing.
    if (grupos.empty() && DataSet(tabela)->IsEmpty()) {
      Novo(tabela);
      Gravar(tabela);
    }
  };
  auto data = [&](const std::string& v) { return vizNFeUtils::ConverterData(v, DiretorioLogErro); };
  if (FVersao == vizNFeUtils::vm60) {
    linhas("DadosLotesRastreabilidade", "rastro", [&](const std::string& g) {
      for (const char* c : {"nLote", "qLote", "cAgreg"}) Set("DadosLotesRastreabilidade", c, Tag(c, g));
      for (const char* c : {"dFab", "dVal"}) Set("DadosLotesRastreabilidade", c, data(Tag(c, g)));
    });
    const std::string T = "DadosDeclaracoesImportacao";
    auto declaracao = [&](const std::string& di) {
      Set(T, "Item", item);
      for (const char* c :
           {"nDI", "xLocDesemb", "UFDesemb", "tpViaTransp", "tpIntermedio", "CNPJ", "UFTerceiro", "cExportador"})
        Set(T, c, Tag(c, di));
      for (const char* c : {"dDI", "dDesemb"}) Set(T, c, data(Tag(c, di)));
      Set(T, "vAFRMM", Valor("vAFRMM", di));
    };
    const auto dis = selecionar(prod, "DI", "/prod/DI");
    for (const auto& di : dis) {
      const auto adis = selecionar(di, "adi", "/DI/adi");
      // One row is written per adi, each repeating the fields of its DI: a DI with three adi gives
      // three rows with the same nDI. A DI without adi still gets one row, with the addition's
      // columns left unset.
      if (adis.empty()) {
        Novo(T);
        declaracao(di);
        Gravar(T);
      }
      for (const auto& adi : adis) {
        Novo(T);
        declaracao(di);
        for (const char* c : {"nAdicao", "nSeqAdic", "cFabricante", "nDraw"}) Set(T, c, Tag(c, adi));
        Set(T, "vDescDI", Valor("vDescDI", adi));
        Gravar(T);
      }
    }
    if (dis.empty() && DataSet(T)->IsEmpty()) {
      Novo(T);
      Gravar(T);
    }
  } else {
    linhas("DadosLotesMedicamento", "med", [&](const std::string& g) {
      for (const char* c : {"nLote", "qLote"}) Set("DadosLotesMedicamento", c, Tag(c, g));
      for (const char* c : {"dFab", "dVal"}) Set("DadosLotesMedicamento", c, data(Tag(c, g)));
      Set("DadosLotesMedicamento", "vPMC", Valor("vPMC", g));
    });
  }
  const Trecho veic = Grupo("veicProd", grupoProd);
  // Written for each item, with or without a veicProd group, so this table gets exactly one row
  // per item, unlike the batch and import tables.
  Novo("DadosVeiculosNovos");
  Set("DadosVeiculosNovos", "Item", item);
  for (const char* c : {"tpOp",   "chassi", "cCor",    "xCor", "pot",      "cilin",   "pesoL",  "pesoB",
                        "nSerie", "tpComb", "nMotor",  "CMT",  "dist",     "RENAVAM", "anoMod", "anoFab",
                        "tpPint", "tpVeic", "espVeic", "VIN",  "condVeic", "cMod",    "lota",   "cCorDENATRAN"})
    Set("DadosVeiculosNovos", c, Tag(c, veic));
  Gravar("DadosVeiculosNovos");
}

}  // namespace vizPrintData
