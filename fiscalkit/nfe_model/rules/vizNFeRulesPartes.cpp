// Rules of the parties and places: issuer, the tax authority's group, recipient, withdrawal and
// delivery places, and the destination indicators of the header.
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/nfe_model/vizNFeRulesImpl.h"

namespace vizNFeModel {
namespace {
using namespace rules;
using vizCodes::CodigoUF;
using vizCodes::ValidarCodigoMunicipio;

// Enters the document-level checks of the parties and places into the rule registry under their
// class names. A body states the condition that is refused: Falha() does not return, so reaching
// the end or an early return means the document passes. The bodies work on field texts, where an
// empty text stands for a field not filled in. The rules lean on one another, one demanding a
// field and another checking its content. Several come in two forms, one deciding that the
// recipient is abroad by the state "EX" and the other by idDest "3".
VIZ_REGRA(TvizNFeGC02) {
  if (checks::CNPJInvalido(Campos(), "CNPJ_C02", checks::TNuloAusente::Nao)) Falha();
}
// The issuer's CPF is accepted only together with a filled group "D".
VIZ_REGRA(TvizNFeGC02_a) {
  if (!T("CPF_C02a").empty() && !GrupoPreenchido("D")) Falha();
}
VIZ_REGRA(TvizNFeGC02_a1) {
  if (checks::CPFInvalido(Campos(), "CPF_C02a", checks::TNuloAusente::Nao)) Falha();
}
VIZ_REGRA(TvizNFeGC10) {
  if (checks::MunicipioInvalido(Campos(), "cMun_C10")) Falha();
}
VIZ_REGRA(TvizNFeGC10_1) {
  if (checks::MunicipioForaDoCodigoUF(Campos(), "cMun_C10", "cUF_B02")) Falha();
}
VIZ_REGRA(TvizNFeGC17) {
  if (checks::CampoAusente(Campos(), "IE_C17")) Falha();
}
VIZ_REGRA(TvizNFeGC18_14) {
  if (!T("IEST_C18").empty() && T("idDest_B11a") == "3") Falha();
}
// The emptiness test is needed: without it, an absent IEST would equal an absent recipient IE and
// fail the document.
VIZ_REGRA(TvizNFeGC18_40) {
  const std::string& iest = T("IEST_C18");
  if (!iest.empty() && (iest == T("IE_C17") || iest == T("IE_E17"))) Falha();
}
VIZ_REGRA(TvizNFeGD01) {
  if (GrupoPreenchido("D")) Falha();
}
VIZ_REGRA(TvizNFeGD01_2) {
  if (In(T("procEmi_B26"), {"1", "2"})) Falha();
}
VIZ_REGRA(TvizNFeGE01) {
  if (G("E")->RecordCount() == 0) Falha();
}
VIZ_REGRA(TvizNFeGE02) {
  if (T("UF_E12") == "EX" && !T("CNPJ_E02").empty()) Falha();
}
// Complements TvizNFeGE02, which forbids a CNPJ for "EX": other recipients need a CNPJ or a CPF,
// and one of them is enough.
VIZ_REGRA(TvizNFeGE02_1) {
  if (T("UF_E12") != "EX" && T("CNPJ_E02").empty() && T("CPF_E03").empty()) Falha();
}
VIZ_REGRA(TvizNFeGE02_2) {
  if (checks::CNPJInvalido(Campos(), "CNPJ_E02", checks::TNuloAusente::Sim)) Falha();
}
VIZ_REGRA(TvizNFeGE03) {
  if (checks::CPFInvalido(Campos(), "CPF_E03", checks::TNuloAusente::Sim)) Falha();
}
VIZ_REGRA(TvizNFeGE03a) {
  if (T("idDest_B11a") == "3" && T("idEstrangeiro_E03a").empty()) Falha();
}
VIZ_REGRA(TvizNFeGE03a_1) {
  // With idDest "2" a foreign identification is refused unless the CFOP is 6667. The next two
  // rules refuse it for idDest "1" unless indPres and indFinal are both "1".
  if (T("idDest_B11a") == "2" && !T("idEstrangeiro_E03a").empty() && T("CFOP_I08") != "6667") Falha();
}
VIZ_REGRA(TvizNFeGE03a_2) {
  if (T("idDest_B11a") == "1" && !T("idEstrangeiro_E03a").empty() && T("indPres_B25b") != "1") Falha();
}
VIZ_REGRA(TvizNFeGE03a_3) {
  if (T("idDest_B11a") == "1" && !T("idEstrangeiro_E03a").empty() && T("indFinal_B25a") != "1") Falha();
}
VIZ_REGRA(TvizNFeGE04) {
  if (T("xNome_E04").empty()) Falha();
}
VIZ_REGRA(TvizNFeGE05) {
  if (G("E")->RecordCount() == 0) Falha();
}
// "EX" is left out here because TvizNFeGE10_2 demands the fixed code 9999999 for it.
VIZ_REGRA(TvizNFeGE10) {
  if (!IgualSemCaixa(T("UF_E12"), "EX") && !ValidarCodigoMunicipio(T("cMun_E10"))) Falha();
}
VIZ_REGRA(TvizNFeGE10_1) {
  if (checks::MunicipioForaDaSiglaUF(Campos(), "cMun_E10", "UF_E12")) Falha();
}
VIZ_REGRA(TvizNFeGE10_2) {
  if (T("UF_E12") == "EX" && T("cMun_E10") != "9999999") Falha();
}
VIZ_REGRA(TvizNFeGE10_2_NT005_2013) {
  if (T("idDest_B11a") == "3" && T("cMun_E10") != "9999999") Falha();
}
VIZ_REGRA(TvizNFeGE12) {
  if (T("idDest_B11a") == "3" && T("UF_E12") != "EX") Falha();
}
VIZ_REGRA(TvizNFeGE12_1) {
  if (T("idDest_B11a") == "2" && T("UF_E12") == "EX" && T("CFOP_I08") != "6667") Falha();
}
// An interstate note whose recipient is in the issuer's state needs a reason: a recipient CNPJ
// equal to CNPJ_BA06, or a consumption state other than the issuer's. SP to SP passes with UFCons
// RJ and fails with UFCons SP or empty.
VIZ_REGRA(TvizNFeGE12_2) {
  if (T("idDest_B11a") == "2" && IgualSemCaixa(T("UF_E12"), T("UF_C12")) && T("CNPJ_E02") != T("CNPJ_BA06")) {
    const std::string& cons = T("UFCons_LA06");
    if (cons.empty() || cons == T("UF_C12")) Falha();
  }
}
// The opposite case: an in-state note with indFinal "0" to another state must be consumed in the
// issuer's state. SP to RJ passes with UFCons SP and fails with RJ or empty.
VIZ_REGRA(TvizNFeGE12_3) {
  if (T("idDest_B11a") == "1" && T("indFinal_B25a") == "0" && !IgualSemCaixa(T("UF_E12"), T("UF_C12"))) {
    const std::string& cons = T("UFCons_LA06");
    if (cons.empty() || cons != T("UF_C12")) Falha();
  }
}
VIZ_REGRA(TvizNFeGE14) {
  if (T("UF_E12") == "EX" && (T("cPais_E14") == "1058" || T("cPais_E14").empty())) Falha();
}
VIZ_REGRA(TvizNFeGE14_NT005_2013) {
  if (T("idDest_B11a") == "3" && (T("cPais_E14") == "1058" || T("cPais_E14").empty())) Falha();
}
// An empty country fails too, as the comparison demands exactly 1058.
VIZ_REGRA(TvizNFeGE14_1) {
  if (T("UF_E12") != "EX" && T("cPais_E14") != "1058") Falha();
}
// The returns list the accepted cases; what remains fails unless it is idDest "2" with CFOP 6667.
// A country other than 1058 thus passes for idDest "1" with a foreign identification, but fails
// for idDest "2" with 6102.
VIZ_REGRA(TvizNFeGE14_1_NT005_2013) {
  const std::string& dest = T("idDest_B11a");
  if (dest == "3" || T("cPais_E14") == "1058") return;
  if (dest == "1" && !T("idEstrangeiro_E03a").empty()) return;
  if (!(dest == "2" && T("CFOP_I08") == "6667")) Falha();
}
VIZ_REGRA(TvizNFeGE16a) {
  if (T("idDest_B11a") == "3" && T("indIEDest_E16a") != "9") Falha();
}
// Tolerates the word ISENTO for a recipient in "EX"; TvizNFeGE17_3 below does not, and accepts an
// empty IE alone.
VIZ_REGRA(TvizNFeGE17) {
  if (T("UF_E12") == "EX" && !T("IE_E17").empty() && T("IE_E17") != "ISENTO") Falha();
}
VIZ_REGRA(TvizNFeGE17_1) {
  if (T("indIEDest_E16a") == "1" && T("IE_E17").empty()) Falha();
}
VIZ_REGRA(TvizNFeGE17_2) {
  if (T("indIEDest_E16a") == "2" && !T("IE_E17").empty()) Falha();
}
VIZ_REGRA(TvizNFeGE17_3) {
  if (!T("IE_E17").empty() && T("UF_E12") == "EX") Falha();
}
// Refuses indIEDest "2" in the listed states unless the items carry some substitution tax. The
// date and state tests come first, so the items are summed only for notes the rule concerns.
VIZ_REGRA(TvizNFeE16a_30_NT003_2015) {
  if (VerificaDataAnterior(T("dhEmi_B09"), "2016-07-01T00:01:00-03:00")) return;
  if (T("indIEDest_E16a") != "2" ||
      !In(T("UF_E12"), {"AM", "BA", "CE", "GO", "MG", "MS", "MT", "PE", "RN", "SE", "SP"}))
    return;
  // Declared outside the lambda and captured by reference, so that the sums outlive the walk over
  // the items.
  double st = 0, ret = 0;
  CadaRegistro("H", [&] {
    st += N("vICMSST_N23");
    ret += N("vICMSSTRet_N27");
  });
  // One positive sum is enough: st 0 with ret 12.50 passes, and both at 0 fail.
  if (!(st > 0) && !(ret > 0)) Falha();
}

// The checks shared by the withdrawal (F) and delivery (G) places.
#define VIZ_LOCAL(Sufixo, CNPJ, CPF, UF, Mun)                                                      \
  VIZ_REGRA(TvizNFe##Sufixo##02) {                                                                 \
    if (checks::CNPJInvalido(Campos(), CNPJ, checks::TNuloAusente::Sim)) Falha();                  \
  }                                                                                                \
  VIZ_REGRA(TvizNFe##Sufixo##02_a) {                                                               \
    if (checks::CPFInvalido(Campos(), CPF, checks::TNuloAusente::Sim)) Falha();                    \
  }                                                                                                \
  VIZ_REGRA(TvizNFe##Sufixo##07) {                                                                 \
    if (checks::ExteriorSemMunicipio9999999(Campos(), UF, Mun)) Falha();                           \
  }                                                                                                \
  VIZ_REGRA(TvizNFe##Sufixo##07_1) {                                                               \
    if (checks::MunicipioDoLocalInvalido(Campos(), UF, Mun)) Falha();                              \
  }                                                                                                \
  VIZ_REGRA(TvizNFe##Sufixo##07_2) {                                                               \
    if (!T(Mun).empty() && T(UF) != "EX" && T(Mun).substr(0, 2) != CodigoUF(T(UF))) Falha();       \
  }
// Each use makes five registered classes, such as TvizNFeGF02 and TvizNFeGF07_2; the suffix
// becomes part of the registry key. In the last one, UF "SP" (code 35) with municipality 3304557
// fails because it begins with 33, while an empty municipality or "EX" is skipped.
VIZ_LOCAL(GF, "CNPJ_F02", "CPF_F02a", "UF_F09", "cMun_F07")
VIZ_LOCAL(GG, "CNPJ_G02", "CPF_G02a", "UF_G09", "cMun_G07")

VIZ_REGRA(TvizNFeG07_20_NT015_002) {
  // Makes the same helper call as TvizNFeGG07_1, but is registered under its own name, so both
  // keys exist.
  if (checks::MunicipioDoLocalInvalido(Campos(), "UF_G09", "cMun_G07")) Falha();
}

}  // namespace

namespace rules {
// Gives other units a symbol to refer to, so that the linker keeps this one and its registering
// statics run.
void AncoraPartes() {}
}  // namespace rules

}  // namespace vizNFeModel
