// Rules of the document's identification, header, referenced documents and key, and the
// technical rules that fill header values before the document is written.
#include <set>
#include <tuple>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/nfe_model/vizNFeRulesImpl.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"

namespace vizNFeModel {
namespace {
using namespace rules;
using vizNFeUtils::vm50a;

// The 44 characters of the key inside ID_A03 ("NFe" + key).
std::string ChaveDoId(const std::string& aId) { return aId.size() > 3 ? aId.substr(3, 44) : std::string(); }

// Whole days between now and the date of the text, in either direction.
int DiasDeAgora(const std::string& aData) { return rtl::DaysBetween(rtl::Now(), vizNFeUtils::StrToDataNFe(aData)); }

// The digit is taken out of the key in the rule's field and compared as text with cDV_B23. Whether
// that digit is arithmetically right is a separate question, put by TvizNFeGB23.
VIZ_REGRA(TvizNFeGA03) {
  vizNFeUtils::TvizDecodeChaveNFe d;
  vizNFeUtils::DecodificarChaveNFe(ChaveDoId(T(fFieldName)), VersaoManual, DiretorioLogErro, d);
  if (d.cDV != T("cDV_B23")) Falha();
}
// An empty mod_B06 fails too, since it equals neither text.
VIZ_REGRA(TvizNFeGB06) {
  if (T("mod_B06") != "55" && T("mod_B06") != "65") Falha();
}
VIZ_REGRA(TvizNFeGB06_1) {
  if (T("mod_B06") != "55") Falha();
}
VIZ_REGRA(TvizNFeGB07) {
  int serie = rtl::StrToInt(T(fFieldName));
  // The upper bound is open: 890 to 899 fail, 889 and 900 pass.
  if (serie >= 890 && serie < 900) Falha();
}
VIZ_REGRA(TvizNFeGB09) {
  // The distance has no sign, so a date more than 30 days ahead fails just like one that far back;
  // exactly 30 passes.
  if (DiasDeAgora(T(fFieldName)) > 30) Falha();
}
VIZ_REGRA(TvizNFeGB09_1_NT003_2012) {
  // The limit binds only the listed emission types; a document of type 2, for example, passes
  // whatever its date.
  if (DiasDeAgora(T(fFieldName)) > 30 && In(T("tpEmis_B22"), {"1", "3", "6", "7"})) Falha();
}
VIZ_REGRA(TvizNFeGB09_2) {
  // The value is in whole minutes, so 5 minutes 59 seconds ahead counts as 5 and passes, while 6
  // minutes fails. A past moment gives zero or less and passes.
  if (MinutosAposAgora(T(fFieldName)) > 5) Falha();
}
VIZ_REGRA(TvizNFeGB10_2) {
  // The emptiness test stands before the comparison so that an absent date is not handed to the
  // date conversion. A date equal to dEmi_B09 passes.
  if (T("tpNF_B11") == "1" && !T("dSaiEnt_B10").empty() && VerificaDataAnterior(T("dSaiEnt_B10"), T("dEmi_B09")))
    Falha();
}
VIZ_REGRA(TvizNFeGB10_3) {
  if (T("tpNF_B11") == "1" && !T("dhSaiEnt_B10").empty() && VerificaDataAnterior(T("dhSaiEnt_B10"), T("dhEmi_B09")))
    Falha();
}
VIZ_REGRA(TvizNFeGB10a) {
  if (!T("hSaiEnt_B10a").empty() && T("dSaiEnt_B10").empty()) Falha();
}
VIZ_REGRA(TvizNFeGB12) {
  if (checks::MunicipioInvalido(Campos(), "cMunFG_B12")) Falha();
}
VIZ_REGRA(TvizNFeGB12_1) {
  if (checks::MunicipioForaDoCodigoUF(Campos(), "cMunFG_B12", "cUF_B02")) Falha();
}
// Each referenced document whose key (Novo in manual 5.0a, Antigo before) is given: its check digit must be right.
#define VIZ_DIGITO_REFERENCIA(Cls, Novo, Antigo)                                                         \
  VIZ_REGRA(Cls) {                                                                                       \
    const char* campo = PorVersao(Novo, Antigo);                                                         \
    CadaRegistro("NREF", [&] {                                                                           \
      const std::string& k = T(campo);                                                                   \
      if (!k.empty() && !vizNFeUtils::ValidarDigitoChaveNFe(k, VersaoManual, DiretorioLogErro)) Falha(); \
    });                                                                                                  \
  }
// Only vm50a reads the first field name; every other manual version reads the second. Records with
// an empty key are passed over, since a reference can be given by other fields of NREF instead.
VIZ_DIGITO_REFERENCIA(TvizNFeGB13, "refNFe_BA02", "refNFe_B13")
VIZ_DIGITO_REFERENCIA(TvizNFeGB20i, "refCTe_BA19", "refCTe_B20i")

// Each referenced document whose key (field Campo) is given: its model must be aModelo.
#define VIZ_MODELO_REFERENCIA(Cls, Campo, aModelo)                            \
  VIZ_REGRA(Cls) {                                                            \
    CadaRegistro("NREF", [&] {                                                \
      const std::string& k = T(Campo);                                        \
      if (k.empty()) return;                                                  \
      vizNFeUtils::TvizDecodeChaveNFe d;                                      \
      vizNFeUtils::DecodificarChaveNFe(k, VersaoManual, DiretorioLogErro, d); \
      if (d.Modelo != aModelo) Falha();                                       \
    });                                                                       \
  }
VIZ_MODELO_REFERENCIA(TvizNFeGB13a_NT003_2013, "refNFe_B13", "55")
VIZ_MODELO_REFERENCIA(TvizNFeGB20ia_NT003_2013, "refCTe_B20i", "57")

// Fails at a referenced document whose values repeat those of an earlier one (the first value
// empty: neither compared nor kept).
void Duplicados(const TvizNFeRule& r, TXmlDataSetNFe* nref, std::initializer_list<const char*> campos,
                const std::function<const std::string&(const char*)>& t, const std::function<void()>& falha) {
  // Holds the value lists met so far. Insertion reports false for a list already present, so of
  // two equal records the second one fails. Values are compared as text: series "1" and "001"
  // count as different.
  std::set<std::vector<std::string>> vistos;
  for (nref->First(); !nref->Eof(); nref->Next()) {
    std::vector<std::string> v;
    for (const char* c : campos) v.push_back(t(c));
    if (v.front().empty()) continue;
    if (!vistos.insert(v).second) falha();
  }
  (void)r;
}

// The place of the first field matters: a record where it is empty is left out even when the
// others are filled. All the fields must agree for a repeat, so two references with the same first
// value but different numbers both pass.
#define VIZ_DUPLICADOS(Cls, ...)                                                                                       \
  VIZ_REGRA(Cls) {                                                                                                     \
    Duplicados(                                                                                                        \
        *this, G("NREF"), {__VA_ARGS__}, [&](const char* c) -> const std::string& { return T(c); }, [&] { Falha(); }); \
  }
VIZ_REGRA(TvizNFeGB13b_NT003_2013) {
  Duplicados(
      *this, G("NREF"), {"refNFe_B13"}, [&](const char* c) -> const std::string& { return T(c); }, [&] { Falha(); });
}
VIZ_DUPLICADOS(TvizNFeGB20_NT003_2013, "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20")
VIZ_DUPLICADOS(TvizNFeGB20ha_NT003_2013, "IE_B20f", "mod_B20g", "serie_B20h", "nNF_B20ha")
VIZ_DUPLICADOS(TvizNFeGB20m_NT003_2013, "mod_B20k", "nECF_B20l", "nCOO_B20m")

VIZ_REGRA(TvizNFeGB17) {
  const char* campo = PorVersao("CNPJ_BA06", "CNPJ_B17");
  CadaRegistro("NREF", [&] {
    if (!T(campo).empty() && !CNPJValido(T(campo))) Falha();
  });
}
VIZ_REGRA(TvizNFeGB20d) {
  const char* campo = PorVersao("CNPJ_BA13", "CNPJ_B20d");
  CadaRegistro("NREF", [&] {
    if (!T(campo).empty() && !CNPJValido(T(campo))) Falha();
  });
}
VIZ_REGRA(TvizNFeGB20e) {
  const char* campo = PorVersao("CPF_BA14", "CPF_B20e");
  CadaRegistro("NREF", [&] {
    if (!T(campo).empty() && !CPFValido(T(campo))) Falha();
  });
}
VIZ_REGRA(TvizNFeGB21_2) {
  if (In(T("tpImp_B21"), {"4", "5"})) Falha();
}
VIZ_REGRA(TvizNFeGB22) {
  // With emission type 1, either field being filled is enough to fail.
  if (T("tpEmis_B22") == "1" && (!T("dhCont_B28").empty() || !T("xJust_B29").empty())) Falha();
}
VIZ_REGRA(TvizNFeGB22_1) {
  if (T("tpEmis_B22") == "9") Falha();
}
VIZ_REGRA(TvizNFeGB22_3) {
  // The counterpart of TvizNFeGB22 for types 3, 6 and 7; it asks for xJust_B29 only, not for
  // dhCont_B28.
  if (In(T("tpEmis_B22"), {"3", "6", "7"}) && T("xJust_B29").empty()) Falha();
}
VIZ_REGRA(TvizNFeGB23) {
  // Tests the digit of the document's own key. ChaveDoId gives an empty text when ID_A03 has three
  // characters or fewer, and that is then what the digit check receives.
  if (!vizNFeUtils::ValidarDigitoChaveNFe(ChaveDoId(T("ID_A03")), VersaoManual, DiretorioLogErro)) Falha();
}
VIZ_REGRA(TvizNFeGB25) {
  // Records with data are counted, because an empty NREF record would otherwise pass for a
  // reference.
  if (T("finNFe_B25") == "2" && RegistrosComDados("NREF") == 0) Falha();
}
VIZ_REGRA(TvizNFeGB25_1) {
  if (T("finNFe_B25") == "2" && RegistrosComDados("NREF") > 1) Falha();
}
// The key and CNPJ_B17 are tested separately: a record that gives both must match CNPJ_C02 in
// both, and one that gives neither passes.
VIZ_REGRA(TvizNFeGB25_2) {
  if (T("finNFe_B25") != "2") return;
  CadaRegistro("NREF", [&] {
    const std::string& k = T("refNFe_B13");
    if (!k.empty()) {
      vizNFeUtils::TvizDecodeChaveNFe d;
      // Only the first 44 characters are decoded, so anything after them has no effect.
      vizNFeUtils::DecodificarChaveNFe(k.substr(0, 44), VersaoManual, DiretorioLogErro, d);
      if (d.CNPJ != T("CNPJ_C02")) Falha();
    }
    if (!T("CNPJ_B17").empty() && T("CNPJ_B17") != T("CNPJ_C02")) Falha();
  });
}
VIZ_REGRA(TvizNFeGB25_3) {
  if (T("finNfe_B25") == "2" && RegistrosComDados("NREF") == 0) Falha();
}
// Here the key takes precedence, unlike in TvizNFeGB25_2: cUF_B15 is looked at only when
// refNFe_B13 is empty.
VIZ_REGRA(TvizNFeGB25_3_NT003_2013) {
  if (T("finNFe_B25") != "2") return;
  CadaRegistro("NREF", [&] {
    const std::string& k = T("refNFe_B13");
    if (!k.empty()) {
      vizNFeUtils::TvizDecodeChaveNFe d;
      vizNFeUtils::DecodificarChaveNFe(k, VersaoManual, DiretorioLogErro, d);
      if (d.cUF != T("cUF_B02")) Falha();
    } else if (!T("cUF_B15").empty() && T("cUF_B15") != T("cUF_B02")) {
      Falha();
    }
  });
}
VIZ_REGRA(TvizNFeGB25_4) {
  if (T("finNFe_B25") == "2" && RegistrosComDados("NREF") > 1) Falha();
}
VIZ_REGRA(TvizNFeGB25_7) {
  // The listed CFOPs excuse a missing reference: with finNFe_B25 4 and no data in NREF, 1202
  // passes and 1102 fails. One record with data is enough to pass whatever the CFOP.
  if (T("finNFe_B25") == "4" && RegistrosComDados("NREF") == 0 &&
      !In(T("CFOP_I08"), {"1201", "1202", "1410", "1411", "5921", "6921"}))
    Falha();
}
VIZ_REGRA(TvizNFeGB25b) {
  if (T("indPres_B25b") == "4") Falha();
}
VIZ_REGRA(TvizNFeGB26) {
  // An empty procEmi_B26 fails as well.
  if (T("procEmi_B26") != "0" && T("procEmi_B26") != "3") Falha();
}
VIZ_REGRA(TvizNFeGB26_1) {
  if (checks::AvulsaComEmissaoNaoNormal(Campos())) Falha();
}
VIZ_REGRA(TvizNFeGB28) {
  const std::string& cont = T("dhCont_B28");
  if (cont.empty()) return;
  // The manual version decides which emission field is read: dEmi_B09 for vm30 to vm50, dhEmi_B09
  // for vm50a. Versions without a case, such as vm60, pass unchecked.
  switch (VersaoManual) {
    case vizNFeUtils::vm30:
    case vizNFeUtils::vm40:
    case vizNFeUtils::vm50:
      if (VerificaDataAnterior(T("dEmi_B09"), cont)) Falha();
      break;
    case vizNFeUtils::vm50a:
      // This test goes by the clock on the rule's own field, while the next compares dates only,
      // so an emission earlier on the same day still passes.
      if (MinutosAposAgora(T(fFieldName)) > 5) Falha();
      if (VerificaDataAnterior(T("dhEmi_B09"), cont)) Falha();
      break;
    default: break;
  }
}
VIZ_REGRA(TvizNFeB09_30_NT015_002) {
  // Only the date of the limit counts: 2006-09-14 passes at any hour and 2006-09-13 fails.
  if (VerificaDataAnterior(T("dhEmi_B09"), "2006-09-14T00:01:00-03:00")) Falha();
}
VIZ_REGRA(TvizNFeBA02_40_NT015_002) {
  // The key is rebuilt from the document's own fields and not taken from ID_A03. It is built once,
  // before the walk; a reference equal to it would be the document naming itself.
  const std::string chave =
      vizNFeUtils::MontarChaveNFe(T("dhEmi_B09"), T("cUF_B02"), T("CNPJ_C02"), T("mod_B06"), T("serie_B07"),
                                  T("nNF_B08"), T("tpEmis_B22"), T("cNF_B03"), DataSet->DiretorioLogErro);
  CadaRegistro("NRef", [&] {
    if (T("refNFe_BA02") == chave) Falha();
  });
}
VIZ_REGRA(TvizNFeJ02_c_NT003_2012) {
  const std::string& id = T("ID_A03");
  // Position 5 follows "NFe" and the two state digits, so "NFe3524..." gives 24. A text shorter
  // than 7 characters is converted whole.
  int y = rtl::StrToInt(id.size() >= 7 ? id.substr(5, 2) : id);
  int c = rtl::YearOf(rtl::Now()) % 100;
  // Both years have two digits: with the clock in 2025, 24 and 25 pass, 26 fails as a future year
  // and 05 fails for being below 6.
  if (c < y || y < 6) Falha();
}

// Technical rules: they fill header values and never fail.
VIZ_REGRA(TvizNFeViz1) {
  // The "NULL" written to the CPF does not count as a given one in TvizNFeViz2, so the CNPJ
  // emptied here stays empty if that rule runs later.
  if (T("UF_E12") == "EX") {
    DataSet->Campo("CNPJ_E02")->SetAsString("");
    DataSet->Campo("CPF_E03")->SetAsString("NULL");
  }
}
VIZ_REGRA(TvizNFeViz2) {
  const std::string& cpf = T("CPF_E03");
  // A given CPF displaces the CNPJ. The "NULL" written here reads as absent to the CNPJ check when
  // it is called with TNuloAusente::Sim.
  if (!cpf.empty() && !IgualSemCaixa(cpf, "NULL")) DataSet->Campo("CNPJ_E02")->SetAsString("NULL");
}
VIZ_REGRA(TvizNFeViz3) {
  const std::string& cnf = T("cNF_B03");
  // Only the empty text and exactly "0" are replaced by the document number; "00000000" stays as
  // it is.
  if (cnf.empty() || cnf == "0") DataSet->Campo("cNF_B03")->SetAsString(T("nNF_B08"));
}
VIZ_REGRA(TvizNFeViz4) {
  if (T("verProc_B27").empty()) DataSet->Campo("verProc_B27")->SetAsString("1.0");
}

}  // namespace

namespace rules {
// The body can be empty because the call from Ancorar is what ties this unit into the program.
// Without that call a linker may drop the unit from a static library, and CriarRegra would then
// return nullptr for its classes.
void AncoraCabecalho() {}
}  // namespace rules

}  // namespace vizNFeModel
