// The registrations of the NFC-e rules on the recipient (group E), the pickup place (F) and the
// delivery place (G).
#include <deque>

#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/nfce/NFCeRulesTabelas.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFCeModel::regras {

namespace {

// GE02.2, GF02 and GG02 all go through this call with Sim as the null argument, while the issuer's
// GC02 passes Nao, so a change here moves three rules at once.
bool CNPJInvalido(R r, const char* aCampo) {
  return checks::CNPJInvalido(Campos(r), aCampo, checks::TNuloAusente::Sim);
}

// The CPF counterpart, shared by GE03, GF02a and GG02a; the issuer's GC02a.1 passes Nao instead.
bool CPFInvalido(R r, const char* aCampo) { return checks::CPFInvalido(Campos(r), aCampo, checks::TNuloAusente::Sim); }

// A place abroad ("EX") has the municipality 9999999; a place in Brazil a code of its state.
bool MunicipioDiferenteDaUF(R r, const char* aMun, const char* aUF) {
  const std::string& mun = r.T(aMun);
  // A document without the place has no municipality and must pass here. Otherwise the first two
  // digits are compared with the state's code: "3550308" gives "35", which matches "SP" but not
  // "RJ".
  if (mun.empty()) return false;
  // A place abroad has no state code: its 9999999 differs from it, as the manual's rule reads.
  return mun.substr(0, 2) != vizCodes::CodigoUF(r.T(aUF));
}

// The registrations of a place (pickup F or delivery G): the same checks on the group's fields.
std::vector<TRegistroRegraNFCe> Local(char g, const char* aCnpj, const char* aCpf, const char* aMun, const char* aUF,
                                      const std::vector<std::vector<const char*>>& aTextos) {
  // The letter builds both the rule name and the class name: 'F' with "07.1" and "07_1" gives
  // "GF07.1" and "TvizNFCeGF07_1".
  const std::string p(1, g);
  auto nome = [&](const char* sufixo) { return std::string("G") + p + sufixo; };
  // A deque never moves its elements on push_back, so the c_str() pointers already handed out stay
  // valid. In a vector, a reallocation would move short texts stored inside the string objects and
  // leave those pointers dangling. The texts live until the program ends.
  static std::deque<std::string> nomes;  // the registrations keep pointers to these texts
  auto guardar = [&](std::string s) -> const char* {
    nomes.push_back(std::move(s));
    return nomes.back().c_str();
  };
  // A row holds the rejection code at 0, the first message at 1 and, where present, the list 3
  // message at 2. A missing message gives a null slot: with a two-text row, t(i, 1) is the message
  // and t(i, 2) is null.
  auto t = [&](int i, int j) { return j < static_cast<int>(aTextos[i].size()) ? aTextos[i][j] : nullptr; };
  // The checks capture the field names as bare pointers, so callers must pass texts that outlive
  // the table, such as literals. The rows of aTextos are read here, before the return, and no
  // check keeps a reference to them.
  return {
      {guardar(nome("02")), guardar("TvizNFCe" + nome("02")), aCnpj, aTextos[0][0], {t(0, 1)}, k1a4, false,
       [aCnpj](R r) { return CNPJInvalido(r, aCnpj); }},
      {guardar(nome("02a")), guardar("TvizNFCe" + nome("02_a")), aCpf, aTextos[1][0], {t(1, 1)}, k1a4, false,
       [aCpf](R r) { return CPFInvalido(r, aCpf); }},
      {guardar(nome("07")), guardar("TvizNFCe" + nome("07")), aMun, aTextos[2][0], {t(2, 1)}, k1a4, false,
       [aMun, aUF](R r) { return checks::ExteriorSemMunicipio9999999(Campos(r), aUF, aMun); }},
      {guardar(nome("07.1")), guardar("TvizNFCe" + nome("07_1")), aMun, aTextos[3][0], {t(3, 1), nullptr, t(3, 2)},
       k1a4, false,
       [aMun, aUF](R r) { return checks::MunicipioDoLocalInvalido(Campos(r), aUF, aMun); }},
      {guardar(nome("07.2")), guardar("TvizNFCe" + nome("07_2")), aMun, aTextos[4][0], {t(4, 1)}, k1a4, false,
       [aMun, aUF](R r) { return MunicipioDiferenteDaUF(r, aMun, aUF); }},
  };
}

}  // namespace

// The position of an entry has no effect on the run order, which ListaRegrasNFCe gives. What
// matters is the name: an entry renamed here leaves the listed name without a check, and the
// controller then raises instead of skipping it.
std::vector<TRegistroRegraNFCe> RegistrosDestinatario() {
  std::vector<TRegistroRegraNFCe> tabela = {
      {"GE01_2", "TvizNFCeGE01_2", "indPres_B25b", "787",
       {nullptr, "Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário"}, k2a4, false,
       [](R r) {
         // With indPres "4" one of the three identifications is enough, a foreign one included;
         // with another value the rule passes even when all three are empty.
         return r.T("indPres_B25b") == "4" && r.T("CNPJ_E02").empty() && r.T("CPF_E03").empty() &&
                r.T("idEstrangeiro_E03a").empty();
       }},
      {"GE02.2", "TvizNFCeGE02_2", "CNPJ_E02", "208", {"Rejeição: CNPJ do destinatário inválido"}, k1a4, false,
       [](R r) { return CNPJInvalido(r, "CNPJ_E02"); }},
      // Equal CNPJs, also two empty ones (an issuer without a CNPJ and a recipient without one).
      {"GE02_20", "TvizNFCeGE02_20", "CNPJ_E02,CNPJ_C02", "220",
       {nullptr, nullptr, "Rejeição: Destinatário com identificação igual à identificação do emitente"}, k3e4, false,
       [](R r) { return r.T("CNPJ_E02") == r.T("CNPJ_C02"); }},
      {"GE03", "TvizNFCeGE03", "CPF_E03", "237", {"Rejeição: CPF do destinatário inválido"}, k1a4, false,
       [](R r) { return CPFInvalido(r, "CPF_E03"); }},
      {"GE03a_60", "TvizNFCeGE03a_60", "idEstrangeiro_E03a", "372",
       {nullptr, nullptr, "Rejeição: Destinatário com identificação de estrangeiro com caracteres inválidos"}, k3e4,
       false,
       [](R r) {
         const std::string& id = r.T("idEstrangeiro_E03a");
         return !id.empty() && !Utils().RegexMatch(R"([^0-9aA-zZ\:\.\+\-\/\(\)])", id).empty();
       }},
      {"GE04", "TvizNFCeGE04", "xNome_E04", "598",
       {"Rejeição: NF-e emitida em ambiente de homologação com Razão Social do destinatário diferente de NF-E EMITIDA "
        "EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
       k1a4, false,
       [](R r) {
         // A recipient known just by idEstrangeiro, or not identified at all, passes, because
         // DestinatarioIdentificado looks at CPF and CNPJ alone. The name is compared exactly, so
         // other letter case or an extra blank fails.
         return DestinatarioIdentificado(r) && r.T("tpAmb_B24") == "2" &&
                r.T("xNome_E04") != "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
       }},
      {"GE05_2", "TvizNFCeGE05_2", "indPres_B25b", "788",
       {nullptr, "Rejeição: NFC-e de entrega a domicílio sem o endereço do destinatário"}, k2a4, false,
       [](R r) {
         if (r.T("indPres_B25b") != "4") return false;
         // One filled field is enough to pass, for example UF alone: the rule detects a missing
         // address, not an incomplete one.
         for (const char* c : {"xLgr_E06", "nro_E07", "xBairro_E09", "cMun_E10", "xMun_E11", "UF_E12"})
           if (!r.T(c).empty()) return false;
         return true;
       }},
      {"GE10", "TvizNFCeGE10", "cMun_E10", "274",
       {"Rejeição: Código do Município do Destinatário: dígito inválido", nullptr,
        "Rejeição: Código do Município do Destinatário inexistente"},
       k1a4, false,
       [](R r) {
         // The street serves as the sign that an address was given; without it the municipality is
         // not examined. Upper makes "ex" count as abroad too.
         return !r.T("xLgr_E06").empty() && vizNFeModel::Upper(r.T("UF_E12")) != "EX" &&
                !vizNFCeUtils::ValidarCodigoMunicipio(r.T("cMun_E10"));
       }},
      {"GE10.1", "TvizNFCeGE10_1", "cMun_E10", "275",
       {"Rejeição: Código do Município do Destinatário difere da UF do destinatário"}, k1a4, false,
       [](R r) { return checks::MunicipioForaDaSiglaUF(Campos(r), "cMun_E10", "UF_E12"); }},
      {"GE12", "TvizNFCeGE12", "UF_E12", "773", {"Rejeição: Operação Interna e UF de destino difere da UF do emitente"},
       k1a4, false,
       [](R r) {
         // An unidentified consumer, or one without a street, passes. With a CPF, a street and
         // idDest "1", an issuer in "SP" and a recipient in "RJ" fail.
         return DestinatarioIdentificado(r) && !r.T("xLgr_E06").empty() && r.T("idDest_B11a") == "1" &&
                r.T("UF_E12") != r.T("UF_C12");
       }},
      {"GE14_1", "TvizNFCeGE14_1", "cPais_E14", "511",
       {"Rejeição: Não é de Operação com Exterior e Código País destinatário difere de 1058 (Brasil)"}, k1a4, false,
       [](R r) {
         // An empty country differs from "1058" as well, so an identified recipient with a street
         // must state it unless idDest is "3".
         return DestinatarioIdentificado(r) && !r.T("xLgr_E06").empty() && r.T("idDest_B11a") != "3" &&
                r.T("cPais_E14") != "1058";
       }},
      {"GE16a_1", "TvizNFCeGE16a_1", "indIEDest_E16a", "789",
       {nullptr, "Rejeição: NFC-e para destinatário contribuinte de ICMS"}, k2a4, false, [](R) { return false; }},
      {"GE18-a", "TvizNFCeGE18a", "ISUF_E18", "730", {"Rejeição: NFC-e com Inscrição Suframa"}, k1a4, false,
       [](R r) { return r.EhNFCe() && !r.T("ISUF_E18").empty(); }},
  };
  // The rows must keep the order in which Local reads them: CNPJ, CPF, the 9999999 rule, the
  // invalid code, the code that differs from the state. Local takes the code of all five rows
  // without a bounds test, so a missing row would read past the end.
  for (auto&& l : {Local('F', "CNPJ_F02", "CPF_F02a", "cMun_F07", "UF_F09",
                         {{"512", "Rejeição: CNPJ do local de Retirada inválido"},
                          {"540", "Rejeição: CPF do local de Retirada inválido"},
                          {"513", "Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF = EX"},
                          {"276", "Rejeição: Código Município do Local de Retirada: dígito inválido",
                           "Rejeição: Código Município do Local de Retirada inexistente"},
                          {"277",
                           "Rejeição: Código do Município do Local de Retirada difere da UF do Local de Retirada"}}),
                   Local('G', "CNPJ_G02", "CPF_G02a", "cMun_G07", "UF_G09",
                         {{"514", "Rejeição: CNPJ do local de Entrega inválido"},
                          {"541", "Rejeição: CPF do Local de Entrega inválido."},
                          {"515", "Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF = EX"},
                          {"278", "Rejeição: Código Município do Local de Entrega: dígito inválido",
                           "Rejeição: Código Município do Local de Entrega inexistente"},
                          {"279", "Rejeição: Código do Município do Local de Entrega difere da UF do Local de Entrega"}})})
    tabela.insert(tabela.end(), l.begin(), l.end());
  return tabela;
}

}  // namespace vizNFCeModel::regras
