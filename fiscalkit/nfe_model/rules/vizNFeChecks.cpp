/*
 * Answers yes-or-no questions about one document, where true means that the document fails. The
 * functions read their fields through the reader the caller passes in and raise nothing for a
 * failed check, so the calling rule chooses the code and message. The CNPJ and CPF checks first
 * pass through a common filter for absent values, and only a given value reaches the validator.
 */
#include "fiscalkit/nfe_model/vizNFeChecks.h"

#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/nfe_model/vizNFeRulesImpl.h"

namespace vizNFeModel::checks {
namespace {

vizGov::TvizGovUtils& Utils() {
  // One object per thread: these are free functions with no rule object to hold it, and threads do
  // not share it.
  thread_local vizGov::TvizGovUtils u;
  return u;
}

bool Informado(const std::string& v, TNuloAusente aNulo) {
  return !v.empty() && !(aNulo == TNuloAusente::Sim && rules::IgualSemCaixa(v, "NULL"));
}

}  // namespace

bool MunicipioInvalido(const TLeitorCampo& t, const char* aMun) { return !vizCodes::ValidarCodigoMunicipio(t(aMun)); }

bool MunicipioInformadoInvalido(const TLeitorCampo& t, const char* aMun) {
  return !t(aMun).empty() && MunicipioInvalido(t, aMun);
}

bool MunicipioForaDoCodigoUF(const TLeitorCampo& t, const char* aMun, const char* aCodigoUF) {
  // Municipality 3550308 gives "35", which is compared as text with the state code.
  return t(aMun).substr(0, 2) != t(aCodigoUF);
}

bool MunicipioForaDaSiglaUF(const TLeitorCampo& t, const char* aMun, const char* aUF) {
  const std::string& uf = t(aUF);
  return uf != "EX" && t(aMun).substr(0, 2) != vizCodes::CodigoUF(uf);
}

bool ExteriorSemMunicipio9999999(const TLeitorCampo& t, const char* aUF, const char* aMun) {
  return t(aUF) == "EX" && t(aMun) != "9999999";
}

bool MunicipioDoLocalInvalido(const TLeitorCampo& t, const char* aUF, const char* aMun) {
  const std::string& uf = t(aUF);
  return !uf.empty() && !rules::IgualSemCaixa(uf, "EX") && !vizCodes::ValidarCodigoMunicipio(t(aMun));
}

bool CNPJInvalido(const TLeitorCampo& t, const char* aCampo, TNuloAusente aNulo) {
  const std::string& v = t(aCampo);
  return Informado(v, aNulo) && !Utils().ValidateCNPJ(v);
}

bool CPFInvalido(const TLeitorCampo& t, const char* aCampo, TNuloAusente aNulo) {
  const std::string& v = t(aCampo);
  return Informado(v, aNulo) && !Utils().ValidateCPF(v);
}

bool CampoAusente(const TLeitorCampo& t, const char* aCampo) { return t(aCampo).empty(); }

bool AvulsaComEmissaoNaoNormal(const TLeitorCampo& t) {
  const std::string& p = t("procEmi_B26");
  return (p == "1" || p == "2") && t("tpEmis_B22") != "1";
}

bool CFOPDeSaidaEmNotaDeEntrada(const TLeitorCampo& t) {
  // "567" is a set of first characters, not a prefix: 5102 matches by its "5", and an empty CFOP
  // never matches.
  return t("tpNF_B11") == "0" && rules::ComecaCom(t("CFOP_I08"), "567");
}

bool IsencaoZonaFrancaSemSuframa(const TLeitorCampo& t) {
  return t("motDesICMS_N28") == "7" && t("ISUF_E18").empty();
}

}  // namespace vizNFeModel::checks
