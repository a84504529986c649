// The registrations of the NFC-e rules on the access key, the identification (group B), the
// referenced documents, the issuer (group C) and the tax authority's issuing group (D).
#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/nfce/NFCeRulesTabelas.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFCeModel {

namespace regras {

// The comparison is by exact text: "03" does not match "3", and an empty text matches nothing
// unless the list contains one. Rules that negate the result therefore fail on an empty field.
bool Um(const std::string& v, std::initializer_list<const char*> aLista) {
  for (const char* c : aLista)
    if (v == c) return true;
  return false;
}

// Both "" and the word NULL in any letter case count as absent; a blank counts as content.
bool Informado(const std::string& aValor) { return !aValor.empty() && vizNFeModel::Upper(aValor) != "NULL"; }

// The foreign identification is not consulted. GE04, GE12 and GE14_1 start with this test, so they
// pass over a recipient who has nothing else.
bool DestinatarioIdentificado(R r) { return Informado(r.T("CPF_E03")) || Informado(r.T("CNPJ_E02")); }

vizGov::TvizGovUtils& Utils() {
  // One object per thread, built at the thread's first call and reused after that. The reference
  // must not be kept beyond the life of that thread or handed to another one.
  thread_local vizGov::TvizGovUtils u;
  return u;
}

namespace {

// The 44 characters of the key inside ID_A03 ("NFe" + key).
std::string Chave(R r) {
  const std::string& id = r.T("Id_A03");
  // The first three characters are skipped without being compared with "NFe". A 47-character id
  // gives the full key, a shorter one gives a shorter key, and three characters or fewer give an
  // empty text; judging the length is left to the functions that receive it.
  return id.size() > 3 ? id.substr(3, 44) : std::string();
}

bool ProcEmiFisco(R r) {
  // Inteiro raises rtl::EConvertError when the text is not an integer, so a rule that calls this
  // can end with that exception instead of its own rejection. GD01_2 compares the texts "1" and
  // "2" through Um and does not have this effect.
  const long long p = r.Inteiro("procEmi_B26");
  return p == 1 || p == 2;
}

}  // namespace

std::vector<TRegistroRegraNFCe> RegistrosIdentificacao() {
  using namespace vizNFCeUtils;
  // Message slots left out of an entry are null. GB06_2 fills just the second slot, so lists 3 and
  // 4 fall back to that text.
  return {
      {"GA03", "TvizNFCeGA03", "ID_A03", "502",
       {"Rejeição: Erro na Chave de Acesso - Campo ID não corresponde à concatenação dos campos correspondentes"},
       k1a4, false,
       [](R r) {
         // Of the decoded key, this rule compares the check digit with the cDV field. GB23
         // complements it by validating the digit against the key itself, so the pair covers a
         // field that disagrees with the key and a key that disagrees with its own digit.
         TvizDecodeChaveNFCe d;
         DecodificarChaveNFe(Chave(r), r.VersaoManual, r.Documento().DiretorioLogErro, d);
         return d.cDV != r.T("cDV_B23");
       }},
      {"GB23", "TvizNFCeGB23", "cDV_B23", "253", {"Rejeição: Dígito Verificador da chave de acesso composta inválida"},
       k1a4, false,
       [](R r) { return !ValidarDigitoChaveNFe(Chave(r), r.VersaoManual, r.Documento().DiretorioLogErro); }},
      {"GB06_2", "TvizNFCeGB06_2", "mod_B06", "765", {nullptr, "Rejeição: Lote só poderá conter NFC-e"}, k2a4, false,
       [](R r) { return r.T("mod_B06") != "65"; }},
      {"GB06_4", "TvizNFCeGB06_4", "mod_B06", "775", {nullptr, "Rejeição: Modelo da NFC-e diferente de 65 "}, k2a4,
       false, [](R r) { return r.T("mod_B06") != "65"; }},
      {"GB07", "TvizNFCeGB26_1", "serie_B07", "266",
       {"Rejeição: Série utilizada fora da faixa permitida no WebService (0-899)"}, 0x1, false,
       [](R r) {
         // Series 890 to 899 belong to the tax authority's issuing, which GB26 enforces from the
         // other side. Series 895 fails here with procEmi "0" but passes with "1"; 889 passes with
         // both. The series is read first, so a text that is not an integer raises whatever
         // procEmi holds.
         const long long s = r.Inteiro("serie_B07");
         return !ProcEmiFisco(r) && (s < 0 || s > 889);
       }},
      {"GB26_1", "TvizNFCeGB26_1", "serie_B07", "266",
       {nullptr, "Rejeição: Série utilizada fora da faixa permitida no WebService (0-899)"}, k2a4, false,
       [](R r) {
         // The same check as GB07, which is registered for list 1 alone (0x1); a change of the
         // range has to be made in both.
         const long long s = r.Inteiro("serie_B07");
         return !ProcEmiFisco(r) && (s < 0 || s > 889);
       }},
      {"GB07_1", "TvizNFCeGB07_1", "serie_B07", "503",
       {"Rejeição: Série utilizada fora da faixa permitida no SCAN (900-999)"}, k1a4, false,
       [](R r) {
         // The emission type is tested before the series is converted, so a series that is not an
         // integer does not raise here for other emission types.
         if (r.T("tpEmis_B22") != "3") return false;
         const long long s = r.Inteiro("serie_B07");
         return s < 900 || s > 999;
       }},
      {"GB26", "TvizNFCeGB26", "procEmi_B26", "451", {"Rejeição: Processo de Emissão informado inválido"}, k1a4,
       false,
       [](R r) {
         // The mirror of GB07 and GB26_1: with procEmi 1 or 2 the series must lie in 890 to 899,
         // both ends included, and with other values the rule passes.
         if (!ProcEmiFisco(r)) return false;
         const long long s = r.Inteiro("serie_B07");
         return s < 890 || s > 899;
       }},
      {"GB26_3", "TvizNFCeGB26_3", "procEmi_B26", "370",
       {nullptr, "Rejeição: Nota fiscal avulsa com tipo de emissão inválida"}, k2a4, false,
       [](R r) { return checks::AvulsaComEmissaoNaoNormal(Campos(r)); }},
      // The emission time against the clock, both as whole date-times with their own offsets.
      {"GB09.1", "TvizNFCeGB09", "dhEmi_B09", "703",
       {"Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"}, k1a4, false,
       [](R r) { return r.MinutosAposAgora(r.T("dhEmi_B09")) > 5; }},
      {"GB09_4", "TvizNFCeGB09_4", "dhEmi_B09", "704", {nullptr, "Rejeição: NFC-e Data-Hora de emissão atrasada"},
       k2a4, false,
       [](R r) {
         // The result is positive for an emission after now and negative for one before it. Five
         // minutes either way pass: an emission at 14:00:00 checked at 14:05:00 gives -5 and
         // passes, at 14:06:00 it gives -6 and fails. A late time also meets the condition of
         // GB09.1, so the order in the list decides which of the two codes is reported.
         const long long m = r.MinutosAposAgora(r.T("dhEmi_B09"));
         return m > 5 || m < -5;
       }},
      {"GB09_5", "TvizNFCeGB09_5", "dhEmi_B09", "776",
       {"Rejeição: NFC-e contingência offline com Data-Hora de emissão atrasada"}, k1a4, false,
       [](R r) {
         if (!r.EhNFCe() || r.T("tpEmis_B22") != "9") return false;
         // The hours run from midnight of the emission date, not from the emission time. For an
         // emission on 1 March at 23:00, 8 March 00:59 in the same offset gives 168 and passes,
         // while 01:00 gives 169 and fails. An emission late in the day thus has less than seven
         // full days.
         const long long h = r.HorasDesdeInicioDoDia(r.T("dhEmi_B09"));
         return h > 168 || h < -168;
       }},
      {"GB11", "TvizNFCeGB11", "tpNF_B11", "706", {"Rejeição: NFC-e para operação de entrada"}, k1a4, false,
       [](R r) { return r.EhNFCe() && r.T("tpNF_B11") == "0"; }},
      {"GB11a", "TvizNFCeGB11a", "idDest_B11a", "707",
       {"Rejeição: NFC-e para operação interestadual ou com o exterior"}, k1a4, false,
       [](R r) { return r.EhNFCe() && r.T("idDest_B11a") != "1"; }},
      {"GB12", "TvizNFCeGB12", "cMunFG_B12", "270",
       {"Rejeição: Código Município do fato gerador: dígito inválido", nullptr,
        "Rejeição: Código Município do fato gerador de ICMS inexistente"},
       k1a4, false, [](R r) { return checks::MunicipioInvalido(Campos(r), "cMunFG_B12"); }},
      {"GB12.1", "TvizNFCeGB12_1", "cMunFG_B12", "271",
       {"Rejeição: Código do Município do Fato Gerador difere da UF do Emitente"}, k1a4, false,
       [](R r) { return checks::MunicipioForaDoCodigoUF(Campos(r), "cMunFG_B12", "cUF_B02"); }},
      {"GB12a", "TvizNFCeGB12a", "refNFe_B13", "708", {"Rejeição: NFC-e não pode referenciar documento fiscal"}, k1a4,
       false,
       [](R r) {
         // The referenced key has another field name from the manual after vm50 on, so the name
         // must follow VersaoManual; asking for the wrong one would not see the reference.
         return r.EhNFCe() && !r.T(r.VersaoManual == vizNFCeUtils::vm50 ? "refNFe_B13" : "refNFe_BA02").empty();
       }},
      {"GBA01", "TvizNFCeGBA01", "", "708", {nullptr, "Rejeição: NFC-e não pode referenciar documento fiscal"}, k2a4,
       false, [](R r) { return r.EhNFCe() && r.GrupoInformado("NREF"); }},
      {"GB21", "TvizNFCeGB21", "tpImp_B21", "709", {"Rejeição: NFC-e com formato de DANFE inválido"}, k1a4, false,
       [](R r) {
         // An empty format fails for any model, so this test stands before EhNFCe. It also keeps
         // the empty text away from Inteiro, which would raise instead of giving 709.
         if (r.T("tpImp_B21").empty()) return true;
         if (!r.EhNFCe()) return false;
         const long long t = r.Inteiro("tpImp_B21");
         return t != 4 && t != 5;
       }},
      {"GB25_NFCe", "TvizNFCeGB25", "finNFe_B25", "715", {"Rejeição: NFC-e com finalidade inválida"}, k1a4, false,
       [](R r) {
         // The model is tested first so that the conversion below does not run for other models.
         // In an NFC-e, a finality that is not an integer raises the conversion error, not 715.
         if (!r.EhNFCe()) return false;
         const long long f = r.Inteiro("finNFe_B25");
         return f != 1 && f != 4;
       }},
      {"GB25a", "TvizNFCeGB25a", "indFinal_B25a", "716",
       {"Rejeição: NFC-e em operação não destinada a consumidor final"}, k1a4, false,
       [](R r) { return r.EhNFCe() && r.T("indFinal_B25a") == "0"; }},
      {"GB25b", "TvizNFCeGB25b", "indPres_B25b", "717", {"Rejeição: NFC-e em operação não presencial"}, k1a4, false,
       [](R r) { return r.EhNFCe() && !Um(r.T("indPres_B25b"), {"1", "4"}); }},
      {"GB22.1", "TvizNFCeGB22_1", "tpEmis_B22", "557",
       {"Rejeição: A Justificativa de entrada em Contingência deve ser informada"}, k1a4, false,
       [](R r) { return r.T("tpEmis_B22") != "1" && (r.T("dhCont_B28").empty() || r.T("xJust_B29").empty()); }},
      {"GB22_3", "TvizNFCeGB22_3", "tpEmis_B22", "570",
       {nullptr, "Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC"}, k2a4, false,
       [](R r) { return Um(r.T("tpEmis_B22"), {"3", "6", "7"}); }},
      {"GB22_5", "TvizNFCeGB22_5", "tpEmis_B22", "782", {nullptr, "Rejeição: NFC-e não é autorizada pelo SCAN"}, k2a4,
       false, [](R r) { return r.Inteiro("tpEmis_B22") == 3; }},
      {"GB22_6", "TvizNFCeGB22_6", "tpEmis_B22", "713",
       {nullptr, "Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada"}, k2a4, false,
       [](R r) { return Um(r.T("tpEmis_B22"), {"6", "7"}) && r.T("xJust_B29").empty() && r.T("dhCont_B28").empty(); }},
      {"GB22_34", "TvizNFCeGB22_34", "tpEmis_B22", "714",
       {nullptr, "Rejeição: NFC-e com contingência DPEC inexistente",
        "Rejeição: NFC-e com opção de contingência inválida (tpEmis=2, 4 (a critério da UF) ou 5)"},
       k2a4, false, [](R r) { return Um(r.T("tpEmis_B22"), {"2", "5"}); }},
      {"GB28", "TvizNFCeGB28", "dhCont_B28", "558",
       {"Rejeição: Data de entrada em contingência posterior a data de emissão"}, k1a4, false,
       [](R r) {
         const std::string& cont = r.T("dhCont_B28");
         // Absence is not this rule's concern: GB22.1 demands the date when the emission type is
         // not "1".
         if (cont.empty()) return false;
         const std::string& log = r.Documento().DiretorioLogErro;
         // Equal values pass; the emission must be strictly earlier than the contingency to fail.
         return StrToDataNFe(r.T("dhEmi_B09"), log) < StrToDataNFe(cont, log);
       }},
      {"GB28a", "TvizNFCeGB28a", "dhCont_B28", "569", {"Rejeição: Data de entrada em contingência muito atrasada"},
       k1a4, false,
       [](R r) {
         const std::string& cont = r.T("dhCont_B28");
         if (cont.empty()) return false;
         // Days count from midnight of the contingency date, so its time of day has no influence.
         // A contingency entered on 1 March gives 30 throughout 31 March and passes, and 31 from 1
         // April 00:00 on and fails. A date more than 30 days ahead fails through the negative
         // bound.
         const long long d = r.DiasDesdeInicioDoDia(cont);
         return d > 30 || d < -30;
       }},
      {"GC02", "TvizNFCeGC02", "CNPJ_C02", "207", {"Rejeição: CNPJ do emitente inválido"}, k1a4, false,
       [](R r) { return checks::CNPJInvalido(Campos(r), "CNPJ_C02", checks::TNuloAusente::Nao); }},
      {"GC02a.1", "TvizNFCeGC02_a1", "CPF_C02a", "401", {"Rejeição: CPF do remetente inválido"}, k1a4, false,
       [](R r) { return checks::CPFInvalido(Campos(r), "CPF_C02a", checks::TNuloAusente::Nao); }},
      {"GC02_a4", "TvizNFCeGC02_a4", "CPF_BA14", "337",
       {nullptr, nullptr, "Rejeição: NFC-e para emitente pessoa física"}, k3e4, false,
       [](R r) { return r.EhNFCe() && !r.T("CPF_C02a").empty(); }},
      {"GC10", "TvizNFCeGC10", "cMun_C10", "272",
       {"Rejeição: Código Município deo emitente: Dígito inválido", nullptr,
        "Rejeição: Código Município do emitente inexistente"},
       k1a4, false, [](R r) { return checks::MunicipioInvalido(Campos(r), "cMun_C10"); }},
      {"GC10.1", "TvizNFCeGC10_1", "cMun_C10", "273",
       {"Rejeição: Código Município do Emitente difere da UF do emitente"}, k1a4, false,
       [](R r) { return checks::MunicipioForaDoCodigoUF(Campos(r), "cMun_C10", "cUF_B02"); }},
      {"GC17", "TvizNFCeGC17", "IE_C17", "229", {"Rejeição: IE do Emitente não informada"}, k1a4, false,
       [](R r) { return checks::CampoAusente(Campos(r), "IE_C17"); }},
      {"GC18", "TvizNFCeGC18", "IEST_C18", "718", {"Rejeição: NFC-e não deve informar IE de Substituto Tributário"},
       k1a4, false, [](R r) { return r.EhNFCe() && !r.T("IEST_C18").empty(); }},
      {"GD01", "TvizNFCeGD01", "", "403",
       {"Rejeição: O grupo de informações da NF-e avulsa é de uso exclusivo do Fisco"}, k1a4, false,
       [](R r) { return r.GrupoInformado("D") && !ProcEmiFisco(r); }},
      {"GD01_2", "TvizNFCeGD01_2", "", "369", {nullptr, "Rejeição: Não informado o grupo avulso na emissão pelo Fisco"},
       k2a4, false, [](R r) { return Um(r.T("procEmi_B26"), {"1", "2"}) && !r.GrupoInformado("D"); }},
  };
}

}  // namespace regras

}  // namespace vizNFCeModel
