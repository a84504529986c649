/*
 * Provides the common machinery of the rules: value and date reading, field look-ups, failure
 * reports, the item walk and the registry of rule classes. Registration fills a map from class
 * name to factory; CriarRegra looks a name up there and returns a new rule, which still needs its
 * DataSet before execute is called. While it runs, a rule reads fields at the current record of
 * their group, so the walks that move those records decide what the look-ups return. A failed
 * check ends in an exception, not in a return value.
 */
#include "fiscalkit/nfe_model/vizNFeRules.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/nfe_model/vizNFeRulesImpl.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace vizNFeModel {

using namespace vizNFe;

double ValorDoTexto(const std::string& aTexto) {
  if (aTexto.empty()) return 0;
  // The decimal separator may be either sign; the reading does not follow the process locale.
  std::string t = aTexto;
  // The comma is changed only when there is no point: "12,50" becomes "12.50", while "1.234,56" is
  // left as it stands, so that its point is not joined by a second one.
  if (auto p = t.find(','); p != std::string::npos && t.find('.') == std::string::npos) t[p] = '.';
  double v = 0;
  if (!rtl::TextToFloat(t, v)) throw rtl::EConvertError("'" + aTexto + "' não é um valor numérico válido");
  return v;
}

TvizNFeRule::TvizNFeRule(const std::string& aName, const std::string& aFieldName, const std::string& aCodMensagem,
                         const std::string& aMensagem)
    : TvizRule(aName, aFieldName), fCodMensagem(aCodMensagem), fMensagem(aMensagem) {}

TvizNFeRule::TvizNFeRule(const std::string& aName, const std::string& aFieldName, const std::string& aCodMensagem,
                         const std::string& aMensagem, TVersaoManual aVersaoManual)
    : TvizNFeRule(aName, aFieldName, aCodMensagem, aMensagem) {
  // The delegated constructor leaves the member at its default vm50, so the given version has to
  // be set afterwards.
  VersaoManual = aVersaoManual;
}

// Defined here because the header only forward-declares TvizGovUtils, and destroying the
// unique_ptr needs the complete type.
TvizNFeRule::~TvizNFeRule() = default;

bool TvizNFeRule::VerificaDataAnterior(const std::string& aData, const std::string& aDataLimite) const {
  // The comparison is strict, so two equal dates answer false.
  return vizNFeUtils::StrToDataNFe(aDataLimite) > vizNFeUtils::StrToDataNFe(aData);
}

void TvizNFeRule::VerificaDataSet() const {
  // The look-ups below dereference DataSet without a test, so this check has to come before them.
  if (!DataSet) throw EvizNFeRuleException("DataSet não configurado para validação da NFe.", DiretorioLogErro);
}

void TvizNFeRule::GerarErroRegra() const {
  throw EvizNFeRuleException::CreateFmt("[%s]: %s - %s.\r\nVerifique o Campo: %s",
                                        {fName, fCodMensagem, fMensagem, fFieldName}, DataSet->DiretorioLogErro);
}

bool TvizNFeRule::GrupoPreenchido(const std::string& aGrupo) const { return DataSet->GroupHasData(G(aGrupo)); }

const std::string& TvizNFeRule::T(const std::string& aCampo) const { return DataSet->Campo(aCampo)->AsString(); }

int TvizNFeRule::RegistrosComDados(const std::string& aGrupo) const {
  TXmlDataSetNFe* g = G(aGrupo);
  int n = 0;
  // The walk moves the group's own current record and does not restore it; a caller that reads the
  // group afterwards must position it again.
  for (g->First(); !g->Eof(); g->Next())
    if (DataSet->GroupHasData(g)) ++n;
  return n;
}

const std::string& TvizNFeRule::TSeHouver(const std::string& aCampo) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kVazio;
  // The groups are searched in list order, and the first one that has the field supplies the text.
  for (const auto& g : DataSet->ListDataSets())
    if (TvizNFeXMLField* f = g->FindField(aCampo)) return f->AsString();
  return kVazio;
}

TXmlDataSetNFe* TvizNFeRule::G(const std::string& aGrupo) const { return DataSet->FindDataSet(aGrupo); }

const std::string& TvizNFeRule::GT(const std::string& aGrupo, const std::string& aCampo) const {
  return G(aGrupo)->FieldByName(aCampo)->AsString();
}

bool TvizNFeRule::CNPJValido(const std::string& aCNPJ) const {
  if (!FUtils) FUtils = std::make_unique<vizGov::TvizGovUtils>();
  return FUtils->ValidateCNPJ(aCNPJ);
}

bool TvizNFeRule::CPFValido(const std::string& aCPF) const {
  if (!FUtils) FUtils = std::make_unique<vizGov::TvizGovUtils>();
  return FUtils->ValidateCPF(aCPF);
}

namespace {
// Days since 1970-01-01 of a civil date.
long long DiasCivis(long long y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

int Digitos(const std::string& s, std::size_t pos, std::size_t n) {
  int v = 0;
  if (pos + n > s.size()) throw EvizNFEConvertHoraException("Erro na conversão de horas: hora inválida");
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') throw EvizNFEConvertHoraException("Erro na conversão de horas: hora inválida");
    v = v * 10 + (s[i] - '0');
  }
  return v;
}
}  // namespace

long TvizNFeRule::MinutosAposAgora(const std::string& aDataHora) const {
  // The moment of the text in UTC: its date and time less its own offset ("-03:00", "+01:00").
  const std::string& s = aDataHora;
  if (s.size() != 25 || s[10] != 'T' || (s[19] != '-' && s[19] != '+') || s[22] != ':')
    throw EvizNFEConvertHoraException("Erro na conversão de horas: hora inválida", DiretorioLogErro);
  long long dias =
      DiasCivis(Digitos(s, 0, 4), static_cast<unsigned>(Digitos(s, 5, 2)), static_cast<unsigned>(Digitos(s, 8, 2)));
  long long seg = dias * 86400 + Digitos(s, 11, 2) * 3600LL + Digitos(s, 14, 2) * 60LL + Digitos(s, 17, 2);
  long long offset = Digitos(s, 20, 2) * 3600LL + Digitos(s, 23, 2) * 60LL;
  // A "-" offset is added and a "+" offset subtracted: 10:00:00-03:00 becomes 13:00:00 UTC.
  seg -= s[19] == '-' ? -offset : offset;
  const long long agora =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Division drops the fraction towards zero: 359 seconds ahead gives 5, and 59 seconds past gives
  // 0.
  return static_cast<long>((seg - agora) / 60);
}

void TvizNFeTemplateItem::execute() {
  VerificaDataSet();
  // Set before the walk so that ExpressaoDeValidacao can use the product group from the first item
  // on.
  fDS = G("I");
  TXmlDataSetNFe* h = G("H");
  h->First();
  while (!h->Eof()) {
    if (!ExpressaoDeValidacao()) GerarErroRegra();
    h->Next();
  }
}

namespace rules {

namespace {
std::map<std::string, Fabrica>& Registro() {
  // A local static is built at first use, so registrations made while other units are being
  // initialised find the map ready.
  static std::map<std::string, Fabrica> r;
  return r;
}
}  // namespace

void Ancorar() {
  // The rule units register their classes as they are initialised; naming one function of each
  // keeps them in the program.
  AncoraCabecalho();
  AncoraPartes();
  AncoraItens();
  AncoraTributos();
  AncoraTotais();
}

bool RegistrarClasse(const char* aClasse, Fabrica aFabrica) {
  // A second registration under the same name replaces the first.
  Registro()[aClasse] = std::move(aFabrica);
  return true;
}

bool IgualSemCaixa(std::string_view a, std::string_view b) {
  // The sizes are compared first, which keeps std::equal from reading past the end of b. The casts
  // are needed because toupper is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool In(std::string_view aTexto, std::initializer_list<std::string_view> aLista) {
  return std::any_of(aLista.begin(), aLista.end(), [&](std::string_view e) { return IgualSemCaixa(aTexto, e); });
}

bool ComecaCom(std::string_view aTexto, std::string_view aPrimeiros) {
  return !aTexto.empty() && aPrimeiros.find(aTexto.front()) != std::string_view::npos;
}

}  // namespace rules

std::unique_ptr<TvizNFeRule> CriarRegra(const std::string& aClasse, const std::string& aName,
                                        const std::string& aFieldName, const std::string& aCodMensagem,
                                        const std::string& aMensagem, TVersaoManual aVersaoManual) {
  // Comes before the look-up so that the rule units are linked in; a class that was never
  // registered would give nullptr below.
  rules::Ancorar();
  auto& r = rules::Registro();
  auto it = r.find(aClasse);
  if (it == r.end()) return nullptr;
  return it->second(aName, aFieldName, aCodMensagem, aMensagem, aVersaoManual);
}

std::vector<std::string> ClassesDeRegras() {
  rules::Ancorar();
  std::vector<std::string> v;
  for (const auto& [nome, f] : rules::Registro()) v.push_back(nome);
  return v;
}

}  // namespace vizNFeModel
