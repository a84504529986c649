// The registrations of the NFC-e rules on the totals against the items, the transport, billing,
// payment, export, purchase and sugar-cane groups. Amounts are added and compared in decimal (to
// the tenth decimal place), so an exact comparison holds for an exact sum.
#include <cstdint>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfce/NFCeRulesTabelas.h"
#include "platform/rtl/SysUtils.h"

namespace vizNFCeModel::regras {

namespace {

// Amounts are whole numbers of 1e-10, so "12.50" is held as 125000000000 and sums carry no binary
// rounding. A 64-bit integer in this unit would already end near 922 million, hence the 128-bit
// type.
__extension__ typedef __int128 Decimal;  // units of 1e-10
// Valor and Tolerancia both scale by this count, which keeps amounts and tolerances in the same
// unit. Tolerancia starts from hundredths, so the count must not drop below 2.
constexpr int kCasas = 10;

// The text as a decimal ("12.50" or "12,50"; empty: 0); anything else raises rtl::EConvertError.
Decimal Valor(const std::string& aTexto) {
  // A field left out of the document therefore takes part in sums and comparisons as zero instead
  // of raising, which lets the checks below read optional amounts without testing them first.
  if (aTexto.empty()) return 0;
  std::size_t i = 0;
  const bool negativo = aTexto[0] == '-';
  // The sign is skipped here and applied on return. A text holding only a sign gets past this
  // point and is refused after the loop because no digit was seen.
  if (negativo || aTexto[0] == '+') ++i;
  Decimal v = 0;
  // Holds -1 until a separator is met, then counts the digits after it. The negative start is what
  // tells "no separator yet" from "separator with no decimals so far".
  int casas = -1;
  bool algum = false;
  for (; i < aTexto.size(); ++i) {
    const char c = aTexto[i];
    // Only the first separator is taken, whichever of the two it is. A second one falls through to
    // the exception, so "1.234,56" with a thousands mark is refused, not misread.
    if ((c == '.' || c == ',') && casas < 0) {
      casas = 0;
    } else if (c >= '0' && c <= '9' && casas < kCasas && v < (Decimal(1) << 100)) {
      // Reached with at most ten digits after the separator. An eleventh raises even when it is a
      // zero, because it has no place in the unit; nothing is rounded or cut off.
      v = v * 10 + (c - '0');
      algum = true;
      if (casas >= 0) ++casas;
    } else {
      // Blanks, letters and exponents end here too: " 1", "1 " and "1e3" raise rather than being
      // read in part.
      throw rtl::EConvertError("'" + aTexto + "' não é um valor numérico válido");
    }
  }
  // Catches "-", "," and "+." which pass the loop without a digit. By contrast ",5" and "5." are
  // accepted, since one digit on either side is enough.
  if (!algum) throw rtl::EConvertError("'" + aTexto + "' não é um valor numérico válido");
  // Pads to ten decimals. "12.5" leaves the loop as 125 with one decimal, and nine multiplications
  // by ten make it 125000000000, the same value that "12.50" gives.
  for (int k = casas < 0 ? 0 : casas; k < kCasas; ++k) v *= 10;
  return negativo ? -v : v;
}

// Turns hundredths into the unit of Decimal: 50 is multiplied by ten eight times and becomes
// 5000000000, which is 0.50. Tolerancia(100) is therefore exactly 1.00, and AcimaDe uses it as the
// whole unit.
Decimal Tolerancia(int aCentesimos) {
  Decimal t = aCentesimos;
  for (int k = 2; k < kCasas; ++k) t *= 10;
  return t;
}

// The limit itself is still accepted, in both directions. With 50 hundredths and an expected
// 10.00, the values 9.50 and 10.50 pass while 9.49 and 10.51 are outside. With 0 the test becomes
// plain inequality.
bool Fora(Decimal aValor, Decimal aEsperado, int aCentesimos) {
  const Decimal d = aValor - aEsperado;
  return d > Tolerancia(aCentesimos) || -d > Tolerancia(aCentesimos);
}

// Reads the field from the record on which its group stands at that moment, which is why the sums
// below can call it repeatedly while they move a group. A filled text that is not a number raises
// out of the check that asked for it.
Decimal V(R r, const char* aCampo) { return Valor(r.T(aCampo)); }

// The field summed over the items (group H walked from its first record) that aFiltro accepts.
template <class F>
Decimal SomaItens(R r, const char* aCampo, F aFiltro) {
  // The walk moves the document's own group H and does not put it back where it was. A check that
  // needs fields of the item it started on has to read them before calling this.
  TXmlDataSetNFCe* h = r.Documento().FindDataSet("H");
  Decimal s = 0;
  // Moving H is what makes both the filter and the summed field refer to the next item; the filter
  // gets no argument and must look at the document itself.
  for (h->First(); !h->Eof(); h->Next())
    if (aFiltro()) s += V(r, aCampo);
  return s;
}

// Accepts all items. Items where the field is empty add zero, so they need no filter of their own.
Decimal SomaItens(R r, const char* aCampo) {
  return SomaItens(r, aCampo, [] { return true; });
}

// The field summed over the records of a group from its first.
Decimal SomaGrupo(R r, const char* aGrupo, const char* aCampo) {
  // Like SomaItens, this moves the group's position and leaves it at the end. An empty group gives
  // 0, so a note without payment records compares its total with zero.
  TXmlDataSetNFCe* g = r.Documento().FindDataSet(aGrupo);
  Decimal s = 0;
  for (g->First(); !g->Eof(); g->Next()) s += V(r, aCampo);
  return s;
}

// A total against the sum of its items, tolerance 0.50 (technical note 2012/003).
TRegistroRegraNFCe TotalItens(const char* aNome, const char* aClasse, const char* aCampo, const char* aCodigo,
                              const char* aMensagem, const char* aSoma, const char* aTotal,
                              std::function<bool(R)> aFiltro = {}) {
  // The check is stored and run later, so it keeps copies of the filter and of the field name
  // pointers; those pointers must refer to text that lives on, as the literals in the table do. An
  // empty filter means all items. Items adding up to 100.00 accept a total from 99.50 to 100.50.
  return {aNome, aClasse, aCampo, aCodigo, {aMensagem}, k1a4, false, [aSoma, aTotal, aFiltro](R r) {
            const Decimal soma = aFiltro ? SomaItens(r, aSoma, [&] { return aFiltro(r); }) : SomaItens(r, aSoma);
            return Fora(V(r, aTotal), soma, 50);
          }};
}

// An ISSQN total against the items' values where they are filled, tolerance 1.00.
TRegistroRegraNFCe TotalISSQN(const char* aNome, const char* aClasse, const char* aCodigo, const char* aMensagem, const char* aItem,
                              const char* aTotal) {
  // The field reported is the total itself, and the message takes the second place because these
  // registrations begin at list 2.
  return {aNome, aClasse, aTotal, aCodigo, {nullptr, aMensagem}, k2a4, false, [aItem, aTotal](R r) {
            const Decimal soma = SomaItens(r, aItem);
            // Nothing is compared when the items add up to zero or the total is left out. A total
            // written as "0" counts as filled: with items of 5.00 it is compared and rejected,
            // while items of 10.00 accept a total of 11.00 but not 11.01.
            return soma != 0 && !r.T(aTotal).empty() && Fora(V(r, aTotal), soma, 100);
          }};
}

// Looks at the text and not at the amount, so "0.00" counts as filled. The NFC-e checks that
// forbid a group thus react to a zero that was written out.
bool AlgumPreenchido(R r, std::initializer_list<const char*> aCampos) {
  for (const char* c : aCampos)
    if (!r.T(c).empty()) return true;
  return false;
}

// The expected vNF of the document's totals (list 4 also with relief, FCP-ST and returned IPI).
bool TotalDaNotaDifere(R r, bool aVm60) {
  // False means "no difference", so notes with another tpNF_B11 are passed over without any amount
  // being read.
  if (r.T("tpNF_B11") != "1") return false;
  const bool semST = r.T("tpOp_J02") == "2";
  // Products of 100.00, a discount of 10.00 and freight of 5.00 give 95.00. Parts left empty count
  // as zero.
  Decimal e = V(r, "vProd_W07") - V(r, "vDesc_W10") + V(r, "vFrete_W08") + V(r, "vSeg_W09") + V(r, "vOutro_W15") +
              V(r, "vII_W11") + V(r, "vIPI_W12") + V(r, "vServ_W18");
  // With ST of 8.00 the 95.00 becomes 103.00; with tpOp_J02 equal to "2" it stays at 95.00.
  if (!semST) e += V(r, "vST_W06");
  if (aVm60) {
    // The relief is taken off whatever tpOp_J02 holds, unlike the two amounts added after it. A
    // relief of 3.00 brings 103.00 down to 100.00.
    e -= V(r, "vICMSDeson_W04a");
    if (!semST) e += V(r, "vFCPST_W06a") + V(r, "vIPIDevol_W12a");
  }
  // List 4 demands the exact amount; the others accept a difference of up to 0.50. An expected
  // 100.00 with a vNF_W16 of 100.01 is a rejection only under list 4.
  return Fora(V(r, "vNF_W16"), e, aVm60 ? 0 : 50);
}

// The limit is in whole currency units and is itself allowed: for 10000, the amount 10000.00 is
// not above it and 10000.01 is. An empty field counts as zero and is never above a positive limit.
bool AcimaDe(R r, const char* aCampo, long long aLimite) { return V(r, aCampo) > Decimal(aLimite) * Tolerancia(100); }

}  // namespace

// A check answers true when the note must be rejected. The message stands at the position of the
// first list the registration belongs to, with nullptr before it, so changing the list bits means
// moving the message too. Where a name appears twice (GW04a_10, GW16), the bits do not overlap, so
// no list holds both forms of the rule.
std::vector<TRegistroRegraNFCe> RegistrosTotais() {
  // Compared as text: an item whose CST_N12 is empty is not "51" and still enters the sum.
  auto naoCst51 = [](R r) { return r.T("CST_N12") != "51"; };
  std::vector<TRegistroRegraNFCe> t = {
      TotalItens("GW03", "TvizNFCeGW03_NT003_2012", "", "531", "Rejeição: Total da BC ICMS difere do somatório dos itens",
                 "vBC_N15", "vBC_W03", naoCst51),
      TotalItens("GW04", "TvizNFCeGW04_NT003_2012", "", "532", "Rejeição: Total do ICMS difere do somatório dos itens",
                 "vICMS_N17", "vICMS_W04",
                 [](R r) {
                   // CST "40" is left out only together with reason "7" or "8"; with another
                   // reason, or none, its vICMS_N17 is still added. The total is compared with
                   // what remains after both exclusions.
                   const std::string& cst = r.T("CST_N12");
                   return cst != "51" && !(cst == "40" && Um(r.T("motDesICMS_N28"), {"7", "8"}));
                 }),
      TotalItens("GW05", "TvizNFCeGW05_NT003_2012", "", "533",
                 "Rejeição: Total da BC ICMS-ST difere do somatório dos itens", "vBCST_N21", "vBCST_W05"),
      TotalItens("GW06", "TvizNFCeGW06_NT003_2012", "", "534", "Rejeição: Total do ICMS-ST difere do somatório dos itens",
                 "vICMSST_N23", "vST_W06"),
      TotalItens("GW07", "TvizNFCeGW07_NT003_2012", "", "564",
                 "Rejeição: Total do Produto/Serviço difere do somatório dos itens", "vProd_I11", "vProd_W07",
                 [](R r) { return r.T("indTot_I17b") == "1" && !r.T("orig_N11").empty(); }),
      TotalItens("GW08", "TvizNFCeGW08_NT003_2012", "", "535", "Rejeição: Total do Frete difere do somatório dos itens",
                 "vFrete_I15", "vFrete_W08"),
      TotalItens("GW09", "TvizNFCeGW09_NT003_2012", "", "536", "Rejeição: Total do Seguro difere do somatório dos itens",
                 "vSeg_I16", "vSeg_W09"),
      TotalItens("GW10", "TvizNFCeGW10_NT003_2012", "", "537",
                 "Rejeição: Total do Desconto difere do somatório dos itens", "vDesc_I17", "vDesc_W10"),
      TotalItens("GW11", "TvizNFCeGW11_NT003_2012", "vII_P04", "601",
                 "Rejeição: Total do vII difere do somatório dos itens", "vII_P04", "vII_W11"),
      TotalItens("GW12", "TvizNFCeGW12_NT003_2012", "", "538", "Rejeição: Total do IPI difere do somatório dos itens",
                 "vIPI_O14", "vIPI_W12"),
      TotalItens("GW13", "TvizNFCeGW13_NT003_2012", "vPIS_Q09", "602",
                 "Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS", "vPIS_Q09", "vPIS_W13",
                 [](R r) { return !r.T("orig_N11").empty(); }),
      TotalItens("GW14", "TvizNFCeGW14_NT003_2012", "vCOFINS_S11", "603",
                 "Rejeição: Total do COFINS difere do somatório dos itens sujeitos ao ICMS", "vCOFINS_S11",
                 "vCOFINS_W14", [](R r) { return !r.T("orig_N11").empty(); }),
      TotalItens("GW15", "TvizNFCeGW15_NT003_2012", "vOutro_I17a", "604",
                 "Rejeição: Total do vOutro difere do somatório dos itens", "vOutro_I17a", "vOutro_W15"),
      TotalItens("GW18", "TvizNFCeGW18_NT003_2012", "vProd_I11", "605",
                 "Rejeição: Total do vServ difere do somatório do vProd dos itens sujeito ao ISSQN", "vProd_I11",
                 "vServ_W18", [](R r) { return !r.T("vISSQN_U04").empty(); }),
      TotalItens("GW19", "TvizNFCeGW19_NT003_2012", "vBC_U02", "606",
                 "Rejeição: Total do vBC do ISS difere do somatório dos itens", "vBC_U02", "vBC_W19"),
      TotalItens("GW20", "TvizNFCeGW20_NT003_2012", "vISSQN_U04", "607",
                 "Rejeição: Total do ISS difere do somatório dos itens", "vISSQN_U04", "vISS_W20"),
      TotalItens("GW21", "TvizNFCeGW21_NT003_2012", "vPIS_Q09", "608",
                 "Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ISSQN", "vPIS_Q09", "vPIS_W21",
                 [](R r) { return !r.T("vISSQN_U04").empty(); }),
      TotalItens("GW22", "TvizNFCeGW22_NT003_2012", "vCOFINS_S11", "609",
                 "Rejeição: Total do COFINS difere do somatório dos itens sujeitos ao ISSQN", "vCOFINS_S11",
                 "vCOFINS_W22", [](R r) { return !r.T("vISSQN_U04").empty(); }),
      // The relief summed over the records of group N as it presents them (those of the item on
      // which group H stands), not item by item.
      {"GW04a_10", "TvizNFCeGW04a_10", "", "795",
       {nullptr, "Rejeição: Total do ICMS desonorado difere do somatório dos itens"}, 0x6, false,
       [](R r) { return Fora(V(r, "vICMSDeson_W04a"), SomaGrupo(r, "N", "vICMSDeson_N27a"), 50); }},
      {"GW04a_10", "TvizNFCeGW04a_10_vm60", "", "795",
       {nullptr, nullptr, nullptr, "Rejeição: Total do ICMS desonorado difere do somatório dos itens"}, k4, false,
       [](R r) { return Fora(V(r, "vICMSDeson_W04a"), SomaGrupo(r, "N", "vICMSDeson_N28a"), 50); }},
      {"W04b_10", "TvizNFCeW04b_10", "vFCP_W04h", "861",
       {nullptr, nullptr, nullptr, "Rejeição: Total do FCP difere do somatório dos itens"}, k4, false,
       [](R r) { return V(r, "vFCP_W04h") != SomaItens(r, "vFCP_N17c"); }},
      TotalISSQN("GW22b_1", "TvizNFCeGW22b_1", "364", "Rejeição: Total do valor da dedução do ISS difere do somatório dos itens",
                 "vDeducao_U07", "vDeducao_W22b"),
      TotalISSQN("GW22c_1", "TvizNFCeGW22c_1", "365", "Rejeição: Total de outras retenções difere do somatório dos itens", "vOutro_U08",
                 "vOutro_W22c"),
      TotalISSQN("GW22d_1", "TvizNFCeGW22d_1", "366", "Rejeição: Total do desconto incondicionado ISS difere do somatório dos itens",
                 "vDescIncond_U09", "vDescIncond_W22d"),
      TotalISSQN("GW22e_1", "TvizNFCeGW22e_1", "367", "Rejeição: Total do desconto condicionado ISS difere do somatório dos itens",
                 "vDescCond_U10", "vDescCond_W22e"),
      TotalISSQN("GW22f_1", "TvizNFCeGW22f_1", "368", "Rejeição: Total de ISS retido difere do somatório dos itens", "vISSRet_U11",
                 "vISSRet_W22f"),
      {"GW16", "TvizNFCeGW16_NT003_2012", "vNF_W16", "610",
       {"Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF"}, 0x7, false,
       [](R r) { return TotalDaNotaDifere(r, false); }},
      {"GW16", "TvizNFCeGW16_10_vm60", "vNF_W16", "610",
       {nullptr, nullptr, nullptr, "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF"},
       k4, false, [](R r) { return TotalDaNotaDifere(r, true); }},
      {"GW16b", "TvizNFCeGW16b", "vNF_W16", "750",
       {"Rejeição: NFC-e com valor total superior ao permitido para destinatário não identificado (Código)"}, k1a4,
       false,
       [](R r) {
         // The kind of document is tested first, so the total of other documents is not even
         // converted. Above 10000.00, any one of the three identifications is enough to satisfy
         // the rule.
         return r.EhNFCe() && AcimaDe(r, "vNF_W16", 10000) &&
                !AlgumPreenchido(r, {"CNPJ_E02", "CPF_E03", "idEstrangeiro_E03a"});
       }},
      {"GW16c", "TvizNFCeGW16c", "vNF_W16", "751",
       {"Rejeição: NFC-e com valor total superior ao permitido para destinatário não identificado (Nome)"}, 0x3, false,
       [](R r) { return r.EhNFCe() && AcimaDe(r, "vNF_W16", 10000) && r.T("xNome_E04").empty(); }},
      {"GW16d", "TvizNFCeGW16d", "vNF_W16", "752",
       {"Rejeição: NFC-e com valor total superior ao permitido para destinatário não identificado (Endereço)"}, 0x3,
       false,
       [](R r) {
         // One filled address field is enough here; the rule does not ask for a complete address.
         return r.EhNFCe() && AcimaDe(r, "vNF_W16", 10000) &&
                !AlgumPreenchido(r, {"xLgr_E06", "nro_E07", "xBairro_E09", "xMun_E11", "UF_E12"});
       }},
      {"GW16e", "TvizNFCeGW16e", "vNF_W16", "767",
       {"Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal"}, 0x7, false,
       [](R r) { return Fora(V(r, "vNF_W16"), SomaGrupo(r, "YA", "vPag_YA03"), 100); }},
      {"GW16_30", "TvizNFCeGW16_30", "vNF_W16", "780",
       {nullptr, "Rejeição: Total da NFC-e superior ao valor limite estabelecido pela SEFAZ"}, k2a4, false,
       [](R r) { return AcimaDe(r, "vNF_W16", 200000); }},
      {"GX02", "TvizNFCeGX02", "modFrete_X02", "753", {"Rejeição: NFC-e com Frete"}, k1a4, false,
       [](R r) { return r.EhNFCe() && r.T("modFrete_X02") != "9" && r.T("indPres_B25b") != "4"; }},
      {"GX03", "TvizNFCeGX03", "", "754", {"Rejeição: NFC-e com dados do Transportador"}, k1a4, false,
       [](R r) {
         // Value "4" of indPres_B25b lifts the ban, because GX03_2 below requires the same data in
         // that case. The two field lists are the same and must stay so, or a note could be
         // refused by one rule for what the other demands.
         return r.EhNFCe() && r.T("indPres_B25b") != "4" &&
                AlgumPreenchido(r, {"CNPJ_X04", "CPF_X05", "xNome_X06", "IE_X07", "xMun_X09", "xEnder_X08"});
       }},
      {"GX03_2", "TvizNFCeGX03_2", "indPres_B25b", "786",
       {nullptr, "Rejeição: NFC-e de entrega a domicílio sem dados do Transportador"}, k2a4, false,
       [](R r) {
         // The reverse of GX03: any one of the six fields satisfies it, and a note with none of
         // them is rejected.
         return r.T("indPres_B25b") == "4" &&
                !AlgumPreenchido(r, {"CNPJ_X04", "CPF_X05", "xNome_X06", "IE_X07", "xMun_X09", "xEnder_X08"});
       }},
      {"GX04_1", "TvizNFCeGX04_1", "CFOP_I08", "362",
       {nullptr, "Rejeição: Venda de combustível sem informação do Transportador"}, k2a4, false,
       [](R r) {
         // The CFOP must match one of these codes in full. Only the carrier's CNPJ or CPF
         // satisfies the rule: with "5656", a carrier given just by name in xNome_X06 is still
         // rejected.
         return Um(r.T("CFOP_I08"), {"1651", "1652", "1653", "1658", "1659", "1660", "1661", "1662", "2651", "2652",
                                     "2653", "2658", "2659", "2660", "2661", "2662", "5651", "5652", "5653", "5654",
                                     "5655", "5656", "5657", "5658", "5659", "5660", "5661", "5662", "5666", "5667",
                                     "6651", "6652", "6653", "6654", "6655", "6656", "6657", "6658", "6659", "6660",
                                     "6661", "6662", "6666", "6667", "7651", "7654", "7667"}) &&
                r.T("CNPJ_X04").empty() && r.T("CPF_X05").empty();
       }},
      {"GX11", "TvizNFCeGX11", "", "755", {"Rejeição: NFC-e com dados de Retenção do ICMS no Transporte"}, k1a4, false,
       [](R r) {
         // An amount written as "0.00" is enough for a rejection, since the test is whether the
         // text is filled.
         return r.EhNFCe() &&
                AlgumPreenchido(r, {"vServ_X12", "vBCRet_X13", "pICMSRet_X14", "vICMSRet_X15", "CFOP_X16", "cMunFG_X17"});
       }},
      {"GX18", "TvizNFCeGX18", "", "756", {"Rejeição: NFC-e com dados do veículo de Transporte"}, k1a4, false,
       [](R r) { return r.EhNFCe() && AlgumPreenchido(r, {"placa_X19", "UF_X20", "RNTC_X21"}); }},
      {"GX22", "TvizNFCeGX22", "", "757", {"Rejeição: NFC-e com dados de Reboque do veículo de Transporte"}, k1a4, false,
       [](R r) { return r.EhNFCe() && r.GrupoInformado("REBOQUE"); }},
      {"GX25a", "TvizNFCeGX25a", "vagao_X25a", "758", {"Rejeição: NFC-e com dados do Vagão de Transporte"}, k1a4, false,
       [](R r) { return r.EhNFCe() && !r.T("vagao_X25a").empty(); }},
      {"GX25b", "TvizNFCeGX25b", "balsa_X25b", "759", {"Rejeição: NFC-e com dados da Balsa de Transporte"}, k1a4, false,
       [](R r) { return r.EhNFCe() && !r.T("balsa_X25b").empty(); }},
      {"GY01", "TvizNFCeGY01", "", "760", {"Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)"}, k1a4, false,
       [](R r) {
         // A single DUP record does not trigger the rule by itself; it takes two or more, or group
         // Y being informed.
         return r.EhNFCe() && (r.GrupoInformado("Y") || r.Documento().FindDataSet("DUP")->RecordCount() >= 2);
       }},
      {"GYA01b", "TvizNFCeGYA01b", "", "769", {"Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento"}, 0x3,
       false, [](R r) { return r.EhNFCe() && !r.GrupoInformado("YA"); }},
      {"GYA04a_10", "TvizNFCeGYA04a_10", "tpIntegra_YA04a", "496",
       {nullptr, nullptr,
        "Rejeição: Não informado o tipo de integração no pagamento com cartão de crédito / débito"},
       0x4, false,
       [](R r) { return r.EhNFCe() && !r.T("tBand_YA06").empty() && r.T("tpIntegra_YA04a").empty(); }},
      {"YA02-10", "TvizNFCeYA02_10", "tPag_YA02", "857",
       {nullptr, nullptr, nullptr, "Rejeição: Informado Duplicata Mercantil como Forma de Pagamento"}, k4, false,
       [](R r) { return r.T("tPag_YA02") == "14"; }},
      {"YA03_10", "TvizNFCeYA03_10", "vPag_YA03", "865",
       {nullptr, nullptr, nullptr, "Rejeição: Total dos pagamentos menor que o total da nota"}, k4, false,
       [](R r) { return V(r, "vNF_W16") - SomaGrupo(r, "YA", "vPag_YA03") > Tolerancia(2); }},
      {"YA03_20", "TvizNFCeYA03_20", "vPag_YA03", "866",
       {nullptr, nullptr, nullptr,
        "Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota"},
       k4, false,
       [](R r) {
         TXmlDataSetNFCe* ya = r.Documento().FindDataSet("YA");
         // Both sums come from one walk over the payments. The change is only tested against zero,
         // so its exact sum does not matter here; YA09_10 checks the amount.
         Decimal pagos = 0, troco = 0;
         for (ya->First(); !ya->Eof(); ya->Next()) {
           pagos += V(r, "vPag_YA03");
           troco += V(r, "vTroco_YA09");
         }
         // Payments of 100.00 for a note of 90.00 are rejected when no change is given, and pass
         // this rule with any change other than zero. Equal amounts need no change.
         return pagos > V(r, "vNF_W16") && troco == 0;
       }},
      {"YA09_10", "TvizNFCeYA09_10", "vTroco_YA09", "869",
       {nullptr, nullptr, nullptr, "Rejeição: Valor do troco incorreto"}, k4, false,
       [](R r) {
         // Places YA01 on its first record before vTroco_YA09 is read, so the result does not
         // depend on where an earlier check left the group.
         r.Documento().FindDataSet("YA01")->First();
         // Change left empty is not judged here, even when the payments exceed the total; YA03_20
         // covers that case.
         if (r.T("vTroco_YA09").empty()) return false;
         // The change must equal payments less total within 0.02. With 100.00 paid for 90.00, a
         // change of 10.02 passes and 10.03 is rejected.
         return Fora(SomaGrupo(r, "YA", "vPag_YA03") - V(r, "vNF_W16"), V(r, "vTroco_YA09"), 2);
       }},
      {"GZA01_1", "TvizNFCeGZA01_1", "", "355",
       {nullptr, "Rejeição: Informar o local de saída do Pais no caso da exportação "}, k2a4, false,
       [](R r) {
         // Applies only when both codes match, and any one of the three places of exit is then
         // enough.
         return r.T("tpNF_B11") == "1" && r.T("idDest_B11a") == "3" &&
                !AlgumPreenchido(r, {"UFSaidaPais_ZA02", "xLocExporta_ZA03", "xLocDespacho_ZA04"});
       }},
      {"GZA01_2", "TvizNFCeGZA02_1", "", "356",
       {nullptr, "Rejeição: Informar o local de saída do Pais somente no caso de exportação "}, k2a4, false,
       [](R r) {
         // The first empty field ends the check without a rejection, so the codes below are looked
         // at only when all three fields are filled.
         for (const char* c : {"UFSaidaPais_ZA02", "xLocExporta_ZA03", "xLocDespacho_ZA04"})
           if (r.T(c).empty()) return false;
         // The codes are compared as numbers here, not as text as in GZA01_1.
         return !(r.Inteiro("tpNF_B11") != 0 && r.Inteiro("idDest_B11a") == 3);
       }},
      // The export group of the older layout defined by group Z: the definition counts, not a value.
      {"GZA01_30", "TvizNFCeGZA01_30", "", "814",
       {nullptr, nullptr, "Rejeição: Nota fiscal com grupo de comércio exterior"}, 0x4, false,
       [](R r) {
         // Group Z is only looked up for an NFC-e; other documents leave before its definition is
         // examined.
         if (!r.EhNFCe()) return false;
         const TXmlDataSetNFCe* z = r.Documento().FindDataSet("Z");
         return z->FindField("UFEmbarq_ZA02") || z->FindField("xLocEmbarq_ZA03");
       }},
      {"GZA01_41", "TvizNFCeGZA01_41", "", "814",
       {nullptr, nullptr, nullptr, "Rejeição: Nota fiscal com grupo de comércio exterior"}, k4, false,
       [](R r) {
         return (r.EhNFCe() && !r.T("UFSaidaPais_ZA02").empty()) ||
                AlgumPreenchido(r, {"xLocExporta_ZA03", "xLocDespacho_ZA04"});
       }},
      {"GZB01", "TvizNFCeGZB01", "", "762", {"Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)"}, k1a4,
       false, [](R r) { return r.EhNFCe() && AlgumPreenchido(r, {"xNEmp_ZB02", "xPed_ZB03", "xCont_ZB04"}); }},
      {"GZC01", "TvizNFCeGZC01", "", "763", {"Rejeição: NFC-e com dados de aquisição de Cana"}, k1a4, false,
       [](R r) { return r.EhNFCe() && r.GrupoInformado("CANA"); }},
  };
  return t;
}

}  // namespace vizNFCeModel::regras
