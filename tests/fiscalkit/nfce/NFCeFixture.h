/*
 * Describes an invoice as an ordered list of pairs, each a verb or a field name with its value,
 * and replays such a list on a document set. Cupom picks the fields that the given schema version
 * has and derives the totals and payments from the number of items. Since the list is plain data,
 * a test can change or insert lines before it is converted or typed with Tipar. Order matters: a
 * group's opening verb comes before its fields, its saving verb after them, and SALVAR closes the
 * document. Mensagem stands apart and turns a raised exception into text for comparison.
 */
#pragma once
// A small consumer invoice typed through the NFC-e document set's verbs, in the field names of the
// schema package in force: an issuer with "&" and "<" in its name, an identified consumer without
// address, two items (CST 00 with PIS/COFINS 01, CST 60 with PIS/COFINS 04), a card payment and a
// cash one (from pl_009 with change), additional information and, from pl_008g on, the QR code.
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fiscalkit/nfce/TvizNFCeDataSets.h"

namespace nfce_fixture {

// The message of what the call raises ("" when it raises nothing).
inline std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    // Copied into the returned string before the exception object goes away.
    return e.what();
  }
  return "";
}

using vizNFCeUtils::TVersaoEsquema;
using Linhas = std::vector<std::pair<std::string, std::string>>;

// The lines of one document: ("INCLUIR", ""), ("cUF_B02", "35"), ("INCLUIRPARTE", "YA") ...
inline Linhas Cupom(TVersaoEsquema v, int aItens = 2, const std::string& aNumero = "1001",
                    const std::string& aQrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=1") {
  using namespace vizNFCeUtils;
  // Relies on the versions being declared from oldest to newest. The layout is 4.00 when c holds,
  // else 3.10 when b holds, else 3.00, so c has to be tested first: pl_009o satisfies both.
  const bool b = v >= pl_008a, c = v >= pl_009;
  Linhas l = {{"INCLUIR", ""},
              {"versao_A02", c ? "4.00" : b ? "3.10" : "3.00"},
              {"cUF_B02", "35"},
              {"cNF_B03", "123"},
              {"natOp_B04", "VENDA AO CONSUMIDOR"},
              {"mod_B06", "65"},
              {"serie_B07", "1"},
              {"nNF_B08", aNumero},
              {"dhEmi_B09", "2026-12-18T10:00:00-03:00"},
              {"tpNF_B11", "1"},
              {"idDest_B11a", "1"},
              {"cMunFG_B12", "3550308"},
              {"tpImp_B21", "4"},
              {"tpEmis_B22", "1"},
              {"tpAmb_B24", "2"},
              {"finNFe_B25", "1"},
              {"indFinal_B25a", "1"},
              {"indPres_B25b", "1"},
              {"procEmi_B26", "0"},
              {"verProc_B27", "korda 1.0"},
              {"CNPJ_C02", "11222333000181"},
              {"xNome_C03", "Frigorifico Korda & Filhos <Matriz>"},
              {"xFant_C04", "Korda"},
              {"xLgr_C06", "Rua do Matadouro"},
              {"nro_C07", "100"},
              {"xBairro_C09", "Centro"},
              {"cMun_C10", "3550308"},
              {"xMun_C11", "Sao Paulo"},
              {"UF_C12", "SP"},
              {"CEP_C13", "01001000"},
              {"cPais_C14", "1058"},
              {"xPais_C15", "BRASIL"},
              {"IE_C17", "111111111119"},
              {"CRT_C21", "3"},
              {"CPF_E03", "12345678909"},
              {"email_E19", "cliente@example.com"}};
  // The payment indicator belongs to the header before 4.00 and is left out from there on.
  if (!c) l.push_back({"indPag_B05", "0"});
  if (c) l.push_back({"indIntermed_B25c", "0"});
  if (b) l.push_back({"indIEDest_E16a", "9"});
  for (int i = 1; i <= aItens; ++i) {
    // Even items had their tax withheld earlier (CST 60), odd ones are taxed normally (CST 00).
    // With the default of two items there is one of each.
    const bool st = i % 2 == 0;
    const std::string n = std::to_string(i);
    // Each item is 1.5000 x 20.00 = 30.00, the 3000 cents per item that the totals below count on.
    l.insert(l.end(), {{"INCLUIRITEM", ""},
                       {"nItem_H02", n},
                       {"cProd_I02", "P" + n},
                       {"cEAN_I03", c ? "SEM GTIN" : ""},
                       {"xProd_I04", st ? "LINGUICA \"TOSCANA\" KG" : "PICANHA KG"},
                       {"NCM_I05", "02013000"},
                       {"CFOP_I08", st ? "5405" : "5102"},
                       {"uCom_I09", "KG"},
                       {"qCom_I10", "1.5000"},
                       {"vUnCom_I10a", "20.00"},
                       {"vProd_I11", "30.00"},
                       {"cEANTrib_I12", c ? "SEM GTIN" : ""},
                       {"uTrib_I13", "KG"},
                       {"qTrib_I14", "1.5000"},
                       {"vUnTrib_I14a", "20.00"},
                       {"indTot_I17b", "1"},
                       {"orig_N11", "0"},
                       {"CST_N12", st ? "60" : "00"},
                       {"CST_Q06", st ? "04" : "01"},
                       {"CST_S06", st ? "04" : "01"}});
    if (v >= pl_007a) l.push_back({"vTotTrib_M02", "5.00"});
    if (v >= pl_008h) l.push_back({"CEST_I05c", "1700100"});
    if (v >= pl_009g) l.insert(l.end(), {{"cBarra_I03a", "KORDA-P" + n}, {"cBarraTrib_I12a", "KORDA-P" + n}});
    // Credit of 1% on 30.00 = 0.30, for the taxed items alone. The part is opened and saved while
    // its item is still open.
    if (v >= pl_009m && !st)
      l.insert(l.end(), {{"INCLUIRPARTE", "I05G"},
                         {"cCredPresumido_I05h", "SP000001"},
                         {"pCredPresumido_I05i", "1.0000"},
                         {"vCredPresumido_I05j", "0.30"},
                         {"SALVARPARTE", "I05G"}});
    if (st) {
      // Withheld tax: 25.00 x 18% = 4.50. The rate itself is a field of the 4.00 layout and is
      // added just there.
      l.insert(l.end(), {{"vBCSTRet_N26", "25.00"}, {"vICMSSTRet_N27", "4.50"}});
      if (c) l.push_back({"pST_N26a", "18.0000"});
    } else {
      // On a base of 30.00: ICMS 18% = 5.40, PIS 1.65% = 0.495 rounded to 0.50, COFINS 7.6% =
      // 2.28. The totals repeat these figures in cents, so a change here must be made there too.
      l.insert(l.end(), {{"modBC_N13", "3"},
                         {"vBC_N15", "30.00"},
                         {"pICMS_N16", "18.00"},
                         {"vICMS_N17", "5.40"},
                         {"vBC_Q07", "30.00"},
                         {"pPIS_Q08", "1.6500"},
                         {"vPIS_Q09", "0.50"},
                         {"vBC_S07", "30.00"},
                         {"pCOFINS_S08", "7.6000"},
                         {"vCOFINS_S11", "2.28"}});
    }
    l.push_back({"SALVARITEM", ""});
  }
  // Amounts in cents written as the layout writes them; the odd items are the ICMS 00 ones.
  auto reais = [](long centavos) {
    // Pads the cents to two digits: 540 gives "5.40" and 5 gives "0.05". Meant for amounts that
    // aren't negative.
    const std::string cents = std::to_string(centavos % 100);
    return std::to_string(centavos / 100) + "." + (cents.size() < 2 ? "0" + cents : cents);
  };
  // Half the items rounded up, since the odd ones are taxed: 2 items give 1, 3 give 2.
  const long tributados = (aItens + 1) / 2;
  const std::string total = reais(3000L * aItens);
  // With two items the base is 30.00 and the ICMS 5.40, while the products and the note come to
  // 60.00. PIS adds up the rounded 0.50 of each item, as the items show it.
  l.insert(l.end(), {{"vBC_W03", reais(3000 * tributados)},
                     {"vICMS_W04", reais(540 * tributados)},
                     {"vBCST_W05", "0.00"},
                     {"vST_W06", "0.00"},
                     {"vProd_W07", total},
                     {"vFrete_W08", "0.00"},
                     {"vSeg_W09", "0.00"},
                     {"vDesc_W10", "0.00"},
                     {"vII_W11", "0.00"},
                     {"vIPI_W12", "0.00"},
                     {"vPIS_W13", reais(50 * tributados)},
                     {"vCOFINS_W14", reais(228 * tributados)},
                     {"vOutro_W15", "0.00"},
                     {"vNF_W16", total},
                     {"modFrete_X02", "9"},
                     {"infCpl_Z03", "Obrigado & volte sempre"}});
  if (v >= pl_007a) l.push_back({"vTotTrib_W16a", std::to_string(5 * aItens) + ".00"});
  if (b) l.insert(l.end(), {{"vICMSDeson_W04a", "0.00"}});
  // Zero totals that came in with later schemas; each block is added from the version that has the
  // fields.
  if (v >= pl_008h)
    l.insert(l.end(), {{"vFCPUFDest_W04c", "0.00"}, {"vICMSUFDest_W04e", "0.00"}, {"vICMSUFRemet_W04g", "0.00"}});
  if (v >= pl_009k) l.insert(l.end(), {{"vICMSMono_W06c", "0.00"}, {"vICMSMonoRet_W06e", "0.00"}});
  if (c)
    l.insert(l.end(), {{"vFCP_W04h", "0.00"},
                       {"vFCPST_W06a", "0.00"},
                       {"vFCPSTRet_W06b", "0.00"},
                       {"vIPIDevol_W12a", "0.00"}});
  // A card payment, then cash: the cash one has no card.
  l.insert(l.end(), {{"INCLUIRPARTE", "YA"}, {"tPag_YA02", "03"}, {"vPag_YA03", "20.00"}});
  if (v >= pl_008g) l.push_back({"tpIntegra_YA04a", "2"});
  if (v >= pl_009m) l.push_back({"dPag_YA03a", "2026-12-18"});
  // Cash covers what the card leaves, plus 10.00 to be given back from pl_009 on. For two items:
  // 30 x 2 - 20 + 10 = 50.00, and 20.00 + 50.00 - 10.00 change = 60.00. Earlier versions pay 40.00
  // with no change. At least one item is needed, or the amount turns negative.
  l.insert(l.end(), {{"CNPJ_YA05", "11222333000181"},
                     {"tBand_YA06", "01"},
                     {"cAut_YA07", "AUT123"},
                     {"SALVARPARTE", "YA"},
                     {"INCLUIRPARTE", "YA"},
                     {"tPag_YA02", "01"},
                     {"vPag_YA03", std::to_string(30 * aItens - 20 + (c ? 10 : 0)) + ".00"},
                     {"SALVARPARTE", "YA"}});
  if (c) l.push_back({"vTroco_YA09", "10.00"});
  // Passed through as given, "" included, so a test can leave the QR text to the signing step.
  if (v >= pl_008g) l.push_back({"qrCode_ZX02", aQrCode});
  if (c)
    l.insert(l.end(), {{"urlChave_ZX03", "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"},
                       {"CNPJ_ZD02", "11222333000181"},
                       {"xContato_ZD04", "Suporte Korda"},
                       {"email_ZD05", "suporte@example.com"},
                       {"fone_ZD06", "1133334444"}});
  // Must remain the last line: callers add fields just before it, at end() - 1.
  l.push_back({"SALVAR", ""});
  return l;
}

// Applies the lines through the document set's verbs (fields by name on their group's record).
inline void Tipar(vizNFCeModel::TvizNFCeDataSets& ds, const Linhas& linhas) {
  // Played strictly in order, as a field goes to the record that the preceding verbs left open.
  for (const auto& [k, v] : linhas) {
    // The value is used by the two part verbs, as the group's name, and ignored by the other
    // verbs. Any name that isn't a verb is taken as a field. CANCELAR isn't produced by Cupom; it
    // is there for lists written by hand.
    if (k == "INCLUIR") ds.Incluir();
    else if (k == "INCLUIRITEM") ds.IncluirItem();
    else if (k == "SALVARITEM") ds.SalvarItem();
    else if (k == "INCLUIRPARTE") ds.IncluirPart(v);
    else if (k == "SALVARPARTE") ds.SalvarPart(v);
    else if (k == "SALVAR") ds.Salvar();
    else if (k == "CANCELAR") ds.Cancelar();
    else ds.Campo(k)->SetAsString(v);
  }
}

}  // namespace nfce_fixture
