// The registrations of the NFC-e rules on the items: product data, CFOP, values, the special item
// groups, ICMS, IPI and ISSQN. "Per item" rules are checked at each item; the others look at the
// item on which group H stands.
#include <cmath>

#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/nfce/NFCeRulesTabelas.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCeModel::regras {

namespace {

// The first character of the text is one of aPrimeiros.
bool ComecaCom(const std::string& v, const char* aPrimeiros) {
  // The second argument is a set of characters, not a prefix: "15" accepts "1102" and "5102"
  // alike. An empty text gives false, so GI08.5, which negates the result, treats a missing CFOP
  // as one that is not internal.
  return !v.empty() && std::string_view(aPrimeiros).find(v.front()) != std::string_view::npos;
}

// Trims blanks and tabs for the comparison with "SEM GTIN"; the GTIN validation still receives the
// text as it stands in the document.
std::string Aparado(std::string_view v) { return std::string(rtl::TrimSet(v, " \t")); }

long double Arredondar(long double v, int casas) {
  const long double f = std::pow(10.0L, casas);
  // Scales, rounds halves away from zero and scales back: 1.2345678 with 4 places becomes
  // 12345.678, then 12346, then 1.2346.
  return std::round(v * f) / f;
}

// vProd_I11 within 0.01 of the product of the two fields, each rounded as the text formats give.
bool ProdutoForaDaTolerancia(R r, const char* aQtd, int aCasasQtd, const char* aValor, int aCasasValor) {
  // Both factors are rounded before the multiplication, and the product is not rounded again. With
  // two places, quantity 3 and price 3.333 give 3 * 3.33 = 9.99. Empty fields count as 0, so an
  // item without quantity or price is expected to have a product value of 0.
  const long double esperado =
      Arredondar(r.ValorNumerico(aQtd), aCasasQtd) * Arredondar(r.ValorNumerico(aValor), aCasasValor);
  // The extra 1e-9 absorbs binary rounding, so a difference of exactly one cent passes. For the
  // expected 9.99, a value of 10.00 passes and 10.01 fails.
  return std::fabs(r.ValorNumerico("vProd_I11") - esperado) > 0.01L + 1e-9L;
}

// The CFOPs GI08.9 accepts. GN12_40, GN12_44, GN12a_40 and GN12a_44 repeat eight of them, split by
// tax situation, and GI08_160 ties 5933 to group U. A code added here also needs a place in those
// rules, or they may refuse it in the lists that run them. The array behind a namespace-scope
// initializer_list lives as long as the program, so the checks can read it at any time.
const std::initializer_list<const char*> kCFOPNFCe = {"5101", "5102", "5103", "5104", "5115",
                                                      "5405", "5656", "5667", "5933"};

// A special item group with data in an NFC-e.
TRegistroRegraNFCe GrupoProibido(const char* aNome, const char* aClasse, unsigned aListas, const char* aCampo,
                                 const char* aCodigo, const char* aMensagem, const char* aGrupo) {
  // The message goes into the first slot, so the other lists fall back to it. The check keeps the
  // group name as a pointer, so it must be a literal or another text that outlives the table.
  // GL101 alone passes 0x3 and is registered for lists 1 and 2.
  return {aNome, aClasse, aCampo, aCodigo, {aMensagem}, aListas, true,
          [aGrupo](R r) { return r.EhNFCe() && r.GrupoInformado(aGrupo); }};
}

// CFOP of import without the group (IPI: O, II: P), except the listed codes.
bool ImportacaoSemGrupo(R r, const char* aGrupo) {
  const std::string& cfop = r.T("CFOP_I08");
  // Three ways to pass: no CFOP, one of the exempt codes, or the group present. What remains fails
  // when it starts with 3: "3102" without the group fails, "3201" passes.
  if (cfop.empty() || Um(cfop, {"3201", "3202", "3211", "3503", "3553"}) || r.GrupoInformado(aGrupo)) return false;
  return ComecaCom(cfop, "3");
}

}  // namespace

// In the entries marked per item, T reads the item on which group H stands, while fields of the
// document, such as idDest_B11a, give the same text at each item. A rule can therefore mix both
// without moving any group itself.
std::vector<TRegistroRegraNFCe> RegistrosItens() {
  std::vector<TRegistroRegraNFCe> t = {
      {"GI03", "TvizNFCeGI03", "cEAN_I03", "611", {"Rejeição: cEAN inválido"}, k1a4, true,
       [](R r) { return Aparado(r.T("cEAN_I03")) != "SEM GTIN" && !vizCodes::ValidarGTIN(r.T("cEAN_I03")); }},
      {"GI12", "TvizNFCeGI12", "cEANTrib_I12", "612", {"Rejeição: cEANTrib inválido"}, k1a4, true,
       [](R r) {
         return Aparado(r.T("cEANTrib_I12")) != "SEM GTIN" && !vizCodes::ValidarGTIN(r.T("cEANTrib_I12"));
       }},
      {"GI04_1", "TvizNFCeGI04_1", "xProd_I04", "373",
       {nullptr, nullptr,
        "Rejeição: Descrição do primeiro item diferente de NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR "
        "FISCAL"},
       k3e4, true,
       [](R r) {
         // The rule walks the items but can fail just at the one numbered "1", and just in tpAmb
         // "2". The required text is not the one GE04 demands for the recipient's name, so the two
         // literals must not be merged.
         return r.T("tpAmb_B24") == "2" && r.T("nItem_H02") == "1" &&
                r.T("xProd_I04") != "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
       }},
      {"GI05_4", "TvizNFCeGI05_4", "NCM_I05", "793", {nullptr, "Rejeição: NFC-e com NCM incompatível"}, k2a4, false,
       [](R r) { return r.T("NCM_I05").size() == 2 && Um(r.T("NCM_I05"), {"77", "98", "99"}); }},
      {"GI08.1", "TvizNFCeGI08_1", "CFOP_I08", "519", {"Rejeição: CFOP de saída para NF-e de entrada"}, k1a4, true,
       [](R r) { return checks::CFOPDeSaidaEmNotaDeEntrada(Campos(r)); }},
      {"GI08.1c", "TvizNFCeGI08_1c", "CFOP_I08", "733", {"Rejeição: CFOP de operação interna e idDest <> 1"}, k1a4,
       true, [](R r) { return ComecaCom(r.T("CFOP_I08"), "15") && r.T("idDest_B11a") != "1"; }},
      {"GI08.4", "TvizNFCeGI08_4", "CFOP_I08", "522",
       {"Rejeição: CFOP de Operação Estadual e UF emitente difere UF destinatário"}, 0x3, true,
       [](R r) {
         // Without the street test, a sale with no recipient address would fail, because an empty
         // state differs from the issuer's. With an address, CFOP "5102" from "SP" to "RJ" fails
         // and "6102" passes.
         return !r.T("xLgr_E06").empty() && ComecaCom(r.T("CFOP_I08"), "15") && r.T("UF_E12") != r.T("UF_C12");
       }},
      {"GI08.5", "TvizNFCeGI08_5", "CFOP_I08", "523",
       {"Rejeição: CFOP não é de Operação Estadual e UF emitente igual UF destinatário"}, k1a4, true,
       [](R r) { return !ComecaCom(r.T("CFOP_I08"), "15") && r.T("UF_E12") == r.T("UF_C12"); }},
      {"GI08.6", "TvizNFCeGI08_6", "CFOP_I08", "524",
       {"Rejeição: CFOP de operação com Exterior e não informado NCM completo"}, k1a4, true,
       [](R r) { return ComecaCom(r.T("CFOP_I08"), "37") && r.T("NCM_I05").size() != 8; }},
      {"GI08.7", "TvizNFCeGI08_7", "CFOP_I08", "525", {"Rejeição: CFOP de importação e não informado dados da DI"},
       k1a4, true, [](R r) { return !r.GrupoInformado("DI") && ComecaCom(r.T("CFOP_I08"), "3"); }},
      {"GI08.7a", "TvizNFCeGI08_7a", "CFOP_I08", "597", {"Rejeição: CFOP de importação e não informado dados da IPI"},
       k1a4, true, [](R r) { return ImportacaoSemGrupo(r, "O"); }},
      {"GI08.7b", "TvizNFCeGI08_7b", "CFOP_I08", "599", {"Rejeição: CFOP de importação e não informado dados da II"},
       k1a4, true, [](R r) { return ImportacaoSemGrupo(r, "P"); }},
      // The place of shipment under the field names of the package in force.
      {"GI08.8", "TvizNFCeGI08_8", "CFOP_I08", "526",
       {"Rejeição: CFOP de Exportação e não informado Local de Embarque"}, k1a4, true,
       [](R r) {
         if (!ComecaCom(r.T("CFOP_I08"), "7")) return false;
         // The shipping state and place have other field names after vm50, and both must be read
         // under the names of the same version. Either one empty is enough to fail.
         const bool antigo = r.VersaoManual == vizNFCeUtils::vm50;
         return r.T(antigo ? "UFEmbarq_ZA02" : "UFSaidaPais_ZA02").empty() ||
                r.T(antigo ? "xLocEmbarq_ZA03" : "xLocExporta_ZA03").empty();
       }},
      {"GI08.9", "TvizNFCeGI08_9", "CFOP_I08", "725", {"Rejeição: NFC-e com CFOP inválido"}, k1a4, true,
       [](R r) { return r.EhNFCe() && !Um(r.T("CFOP_I08"), kCFOPNFCe); }},
      {"GI08.04", "TvizNFCeGI08_10", "CFOP_I08", "770", {nullptr, nullptr, "Rejeição: CFOP Inexistente"}, k3e4, true,
       [](R r) {
         // Here the list names refused codes, unlike the lists of accepted codes in the
         // neighbouring rules. None of them is in kCFOPNFCe, so for such a code GI08.9 fails too,
         // and whichever of the two runs first decides between 725 and 770.
         return r.EhNFCe() &&
                Um(r.T("CFOP_I08"), {"5301", "5302", "5303", "5304", "5305", "5306", "5307", "5351", "5352",
                                     "5353", "5354", "5355", "5356", "5357", "5359", "5360", "6301", "6302",
                                     "6303", "6304", "6305", "6306", "6307", "6351", "6352", "6353", "6354",
                                     "6355", "6356", "6357", "6359", "6360", "7301", "7358"});
       }},
      {"GI08_160", "TvizNFCeGI08_160", "CFOP_I08", "374",
       {nullptr, nullptr, "Rejeição: CFOP incompatível com o grupo de tributação"}, k3e4, true,
       [](R r) { return r.EhNFCe() && r.T("CFOP_I08") == "5933" && !r.GrupoInformado("U"); }},
      {"GI08_170", "TvizNFCeGI08_170", "CFOP_I08", "374",
       {nullptr, nullptr, "Rejeição: CFOP incompatível com o grupo de tributação"}, k3e4, true,
       [](R r) { return r.EhNFCe() && r.T("CFOP_I08") != "5933" && r.GrupoInformado("U"); }},
      {"GI10.a", "TvizNFCeGI10_a", "vProd_I11", "629",
       {"Rejeição: Valor do Produto difere do Valor Unitário de Comercialização e Quantidade Comercial"}, k1a4, true,
       [](R r) { return r.T("finNFe_B25") == "1" && ProdutoForaDaTolerancia(r, "qCom_I10", 4, "vUnCom_I10a", 10); }},
      {"GI10.a1", "TvizNFCeGI10_a1", "vProd_I11", "630",
       {"Rejeição: Valor do Produto difere do produto Valor Unitário de Tributação e Quantidade Tributável"}, k1a4,
       true, [](R r) { return ProdutoForaDaTolerancia(r, "qTrib_I14", 2, "vUnTrib_I14a", 2); }},
      {"GI14.a", "TvizNFCeGI14_a", "vProd_I11", "630",
       {"Rejeição: Valor do Produto difere do Valor Unitário de Tributação e Quantidade Tributável"}, k1a4, true,
       [](R r) { return r.T("finNFe_B25") == "1" && ProdutoForaDaTolerancia(r, "qTrib_I14", 2, "vUnTrib_I14a", 2); }},
      {"GI17b", "TvizNFCeGI17b", "indTot_I17b", "774",
       {"Rejeição: NFC-e com indicador de item não participante do total"}, k1a4, true,
       [](R r) { return r.EhNFCe() && r.T("indTot_I17b") == "0"; }},
      {"GI17_100", "TvizNFCeGI17_10", "vDesc_I17", "483",
       {nullptr, nullptr, "Rejeição: Valor do desconto maior que valor do produto"}, k3e4, true,
       [](R r) { return r.ValorNumerico("vDesc_I17") > r.ValorNumerico("vProd_I11"); }},
      {"GI50.10", "TvizNFCeGI50_10", "idDest_B11a", "336",
       {nullptr, nullptr, "Rejeição: Informado o grupo de exportação no item em operação que não é com exterior"},
       k3e4, true,
       [](R r) {
         // With idDest "3" the export data is legitimate and the item passes at once; otherwise
         // one filled field of the four is enough to fail.
         if (r.T("idDest_B11a") == "3") return false;
         for (const char* c : {"nDraw_I51", "nRE_I53", "chNFe_I54", "qExport_I55"})
           if (!r.T(c).empty()) return true;
         return false;
       }},
      GrupoProibido("GJ01", "TvizNFCeGJ01", k1a4, "tpOp_J02", "736", "Rejeição: NFC-e com grupo de Veículos novos",
                    "J"),
      GrupoProibido("GL01", "TvizNFCeGL01", k1a4, "tpArma_L02", "738", "Rejeição: NFC-e com grupo de Armamentos",
                    "L"),
      GrupoProibido("GL101", "TvizNFCeGL101", 0x3, "cProdANP_L102", "739",
                    "Rejeição: NFC-e com grupo de Combustível", "L1"),
      GrupoProibido("GO01", "TvizNFCeGO01", k1a4, "", "742", "Rejeição: NFC-e com grupo do IPI", "O"),
      GrupoProibido("GP01", "TvizNFCeGP01", k1a4, "", "743", "Rejeição: NFC-e com grupo do II", "P"),
      GrupoProibido("GR01", "TvizNFCeGR01", k1a4, "", "746", "Rejeição: NFC-e com grupo do PIS-ST", "R"),
      GrupoProibido("GT01", "TvizNFCeGT01", k1a4, "", "749", "Rejeição: NFC-e com grupo do COFINS-ST", "T"),
      {"GLA16_10", "TvizNFCeGLA16_10", "vEncIni_LA15", "380",
       {nullptr, nullptr, "Rejeição: Valor do Encerrante final não é superior ao Encerrante inicial"}, k3e4, true,
       [](R r) { return r.ValorNumerico("vEncFin_LA16") < r.ValorNumerico("vEncIni_LA15"); }},
      {"GN12_1", "TvizNFCeGN12_1", "CST_N12", "590", {"Rejeição: Informado CST para emissor do Simples Nacional (CRT=1)"},
       k1a4, true, [](R r) { return !r.T("CST_N12").empty() && r.T("CRT_C21") == "1"; }},
      {"GN12a", "TvizNFCeGN12a", "CST_N12a", "591",
       {"Rejeição: Informado CSOSN para emissor que não é do Simples Nacional (CRT diferente de 1)"}, k1a4, true,
       [](R r) { return !r.T("CSOSN_N12a").empty() && r.T("CRT_C21") != "1"; }},
      {"GN12_1a", "TvizNFCeGN12_1a", "CST_N12", "766", {"Rejeição: NFC-e com CST 50-Suspensão"}, k1a4, true,
       [](R r) { return r.EhNFCe() && r.T("CST_N12") == "50"; }},
      {"GN12_1b", "TvizNFCeGN12_1b", "CST_N12", "740", {"Rejeição: NFC-e com CST 51-Diferimento"}, k1a4, true,
       [](R r) { return r.EhNFCe() && r.T("CST_N12") == "51"; }},
      {"GN12_1c", "TvizNFCeGN12_1c", "CST_N12", "741", {"Rejeição: NFC-e com Partilha de ICMS entre UF"}, k1a4, true,
       [](R r) { return r.EhNFCe() && !r.T("UFST_N24").empty() && !r.T("pBCOp_N25").empty(); }},
      {"GN12_30", "TvizNFCeGN12_30", "CST_N12", "766", {nullptr, nullptr, "Rejeição: Item com CST indevido"}, k3e4,
       true,
       [](R r) {
         // Applies to issuers with CRT "3"; the others are covered by the CSOSN in GN12a_20. Um
         // compares exact texts, so "0" is not taken for "00".
         return r.EhNFCe() && !Um(r.T("CST_N12"), {"00", "20", "40", "41", "60", "90"}) && r.T("CRT_C21") == "3";
       }},
      {"GN12_34", "TvizNFCeGN12_34", "CST_N12", "381",
       {nullptr, nullptr, "Rejeição: Grupo de tributação ICMS90, informando"}, k3e4, true,
       [](R r) { return r.EhNFCe() && r.T("CST_N12") == "90" && !r.T("modBCST_N18").empty(); }},
      {"GN12_40", "TvizNFCeGN12_40", "CFOP_I08", "382",
       {nullptr, nullptr, "Rejeição: CFOP não permitido para o CST informado"}, k3e4, true,
       [](R r) {
         // Together with GN12_44 this divides the CFOPs by CST: the codes here belong to 00, 20,
         // 40, 41 and 90, while 5405, 5656 and 5667 belong to 60. CST "00" with 5405 fails here,
         // and "60" with 5102 fails there. A CST outside both rules is not judged by either.
         return r.EhNFCe() && Um(r.T("CST_N12"), {"00", "20", "40", "41", "90"}) &&
                !Um(r.T("CFOP_I08"), {"5101", "5102", "5103", "5104", "5115"});
       }},
      {"GN12_44", "TvizNFCeGN12_44", "CFOP_I08", "382",
       {nullptr, nullptr, "Rejeição: CFOP não permitido para o CST informado"}, k3e4, true,
       [](R r) { return r.EhNFCe() && r.T("CST_N12") == "60" && !Um(r.T("CFOP_I08"), {"5405", "5656", "5667"}); }},
      {"GN12a_20", "TvizNFCeGN12a_20", "CSOSN_N12a", "383", {nullptr, nullptr, "Rejeição: Item com CSOSN indevido"},
       k3e4, true,
       [](R r) {
         // The CRT test is a negation, so values "1" and "2" are both covered, and so is an empty
         // CRT.
         return r.EhNFCe() && !Um(r.T("CSOSN_N12a"), {"102", "103", "300", "400", "500", "900"}) &&
                r.T("CRT_C21") != "3";
       }},
      {"GN12a_34", "TvizNFCeGN12a_34", "CSOSN_N12a", "385",
       {nullptr, nullptr, "Rejeição: Grupo de tributação ICMS900, informando dados do ICMS-ST"}, k3e4, true,
       [](R r) { return r.EhNFCe() && r.T("CSOSN_N12a") == "900" && !r.T("modBCST_N18").empty(); }},
      {"GN12a_40", "TvizNFCeGN12a_40", "CSOSN_N12a", "386",
       {nullptr, nullptr, "Rejeição: CFOP não permitido para o CSOSN informado"}, k3e4, true,
       [](R r) {
         // The CSOSN version of GN12_40, with the same five CFOPs; 500 is left out because
         // GN12a_44 gives it the other three.
         return r.EhNFCe() && Um(r.T("CSOSN_N12a"), {"102", "103", "300", "400", "900"}) &&
                !Um(r.T("CFOP_I08"), {"5101", "5102", "5103", "5104", "5115"});
       }},
      {"GN12a_44", "TvizNFCeGN12a_44", "CSOSN_N12a", "386",
       {nullptr, nullptr, "Rejeição: CFOP não permitido para o CSOSN informado"}, k3e4, true,
       [](R r) {
         // CSOSN "500" with 5405 passes and with 5102 fails, the reverse of what GN12a_40 decides
         // for "102".
         return r.EhNFCe() && r.T("CSOSN_N12a") == "500" && !Um(r.T("CFOP_I08"), {"5405", "5656", "5667"});
       }},
      {"GN17", "TvizNFCeGN17", "vICMS_N17", "528", {"Rejeição: Valor do ICMS difere do produto BC e Alíquota"}, k1a4,
       true,
       [](R r) {
         // The product is compared for the listed CSTs and for finalities 1 and 3; any other
         // combination passes unexamined, an empty CST or finality included.
         if (!Um(r.T("CST_N12"), {"00", "10", "20", "51", "70", "90"}) || !Um(r.T("finNFe_B25"), {"1", "3"}))
           return false;
         const long double esperado = r.ValorNumerico("vBC_N15") * r.ValorNumerico("pICMS_N16") / 100;
         // The tolerance is one whole unit of currency, not a cent, and the 1e-9 lets a difference
         // of exactly 1.00 pass. A base of 250.00 at 18 gives 45.00: an amount of 46.00 passes and
         // 46.01 fails.
         return std::fabs(r.ValorNumerico("vICMS_N17") - esperado) > 1.0L + 1e-9L;
       }},
      // The ST amount compared as a number (any zero is no amount).
      {"GN23.10", "TvizNFCeGN23_10", "vICMSST_N23", "806",
       {nullptr, nullptr, "Rejeição: Operação com ICMS-ST sem informação do CEST"}, k3e4, true,
       [](R r) {
         // Any of these ends the check: a CEST is given, the ST amount is zero, or the ST state is
         // filled. An empty amount reads as 0, so "" and "0.00" pass alike, where a comparison of
         // texts would tell them apart.
         if (!r.T("CEST_I05c").empty() || r.ValorNumerico("vICMSST_N23") == 0 || !r.T("UFST_N24").empty())
           return false;
         const std::string& cst = r.T("CST_N12");
         // Either code is enough, since an item may carry a CST or a CSOSN. An amount of "5.10"
         // with CST "10" and no CEST fails; the same amount with CST "00" and no CSOSN passes.
         return Um(cst, {"10", "30", "60", "70", "90"}) || Um(r.T("CSOSN_N12a"), {"201", "202", "203", "500", "900"});
       }},
      {"GN28", "TvizNFCeGN28", "motDesICMS_N28", "625",
       {"Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM"}, k1a4, true,
       [](R r) { return checks::IsencaoZonaFrancaSemSuframa(Campos(r)); }},
      // A relieved amount of zero, however written.
      {"GN28.2", "TvizNFCeGN28_2", "motDesICMS_N28", "627", {"Rejeição: O valor do ICMS desonerado deve ser informado"},
       k1a4, true,
       [](R r) {
         // The emptiness test on the amount has to stay: ValorNumerico reads an empty text as 0,
         // so without it an absent amount would fail as well. As it stands, "0.00" fails and ""
         // passes.
         return !r.T("motDesICMS_N28").empty() && !r.T("vICMS_N17").empty() && r.ValorNumerico("vICMS_N17") == 0;
       }},
      {"GN28_20", "TvizNFCeGN28_20", "motDesICMS_N28", "626",
       {nullptr, "Rejeição: CFOP de operação isenta para ZFM diferente do previsto"}, k2a4, false,
       [](R r) {
         // Other reasons than "7" are not examined. The entry is not checked per item, so the
         // reason and the CFOP come from the item on which group H stands.
         return r.T("motDesICMS_N28") == "7" &&
                !Um(r.T("CFOP_I08"), {"1203", "1204", "1208", "1209", "2203", "2204", "2208", "2209",
                                      "5109", "5110", "5120", "5151", "5152", "5651", "5652", "5654",
                                      "5655", "5658", "5659", "6109", "6110", "6120", "6122", "6123",
                                      "6151", "6152", "6651", "6652", "6654", "6655", "6658", "6659"});
       }},
      {"NA01_10", "TvizNFCeNA01_10", "Grupo ICMSUFDest", "807",
       {nullptr, nullptr, "Rejeição:  NFC-e com grupo de ICMS para a UF do destinatário"}, k3e4, false,
       [](R r) {
         // The group is recognised by its fields: a single filled one of the eight is enough to
         // fail, and the rule does not depend on the document's model.
         for (const char* c : {"vBCUFDest_NA03", "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09",
                               "pICMSInterPart_NA11", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"})
           if (!r.T(c).empty()) return true;
         return false;
       }},
      {"GO07", "TvizNFCeGO07", "", "529", {"Rejeição: NCM de informação obrigatória para produto tributado pelo IPI"},
       k1a4, true,
       [](R r) { return Um(r.T("CST_O09"), {"00", "49", "50", "99"}) && r.T("NCM_I05").size() != 8; }},
      {"GO09_10", "TvizNFCeGO09_10", "cEnq_O06", "388",
       {nullptr, nullptr,
        "Rejeição: Código de Situação Tributária do IPI incompatível com o Código de Enquadramento Legal do IPI"},
       k3e4, true,
       [](R r) {
         // The three pairs of CSTs are disjoint, and each returns its own verdict at once, so
         // their order does not matter. A CST outside them, the empty one included, reaches the
         // end and passes.
         if (!r.EhNFCe()) return false;
         const std::string &c = r.T("CST_O09"), &e = r.T("cEnq_O06");
         if (Um(c, {"02", "52"})) return !Um(e, {"301", "399"});
         if (Um(c, {"04", "54"})) return !Um(e, {"001", "099"});
         if (Um(c, {"05", "55"})) return !Um(e, {"101", "199"});
         return false;
       }},
      {"GU01", "TvizNFCeGU01", "", "530",
       {"Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal"}, k1a4, false,
       [](R r) { return r.GrupoInformado("U") && r.T("IM_C19").empty(); }},
      {"GU01_1", "TvizNFCeGU01_1", "", "592", {"Rejeição: A NF-e deve ter pelo menos um item de produto sujeito ao ICMS"},
       k1a4, true,
       [](R r) { return r.T("UF_C12") != "DF" && r.GrupoInformado("U") && !r.GrupoInformado("N"); }},
      {"GU05", "TvizNFCeGU05", "cMunFG_U05", "287",
       {"Rejeição: Código do município de ocorrência do fato gerador do ISSQN"}, k1a4, false,
       [](R r) {
         const std::string& m = r.T("cMunFG_U05");
         // Two cases pass before the validation: no municipality, and 9999999 with a recipient in
         // "EX". The state is compared as written here, without the Upper that GE10 applies, so
         // "ex" does not open the exception.
         if (m.empty() || (m == "9999999" && r.T("UF_E12") == "EX")) return false;
         return !vizCodes::ValidarCodigoMunicipio(m);
       }},
      {"GU14_10", "TvizNFCeGU14_10", "cMun_U14", "390",
       {nullptr, nullptr, "Rejeição: Nota Fiscal com grupo de devolução de tributos"}, k3e4, true,
       [](R r) { return checks::MunicipioInformadoInvalido(Campos(r), "cMun_U14"); }},
  };
  return t;
}

}  // namespace vizNFCeModel::regras
