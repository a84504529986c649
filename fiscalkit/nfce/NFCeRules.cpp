/*
 * Checks an NFC-e document against the rules of its manual version and throws on the first rule it
 * breaks. AplicarRegras turns the schema version into a manual version, walks that version's list
 * of names, drops those Ignorada skips, builds a rule object from the name's registration and
 * executes it. The check gets the rule itself and reads the document through its helpers for text,
 * numbers, groups and dates, and a true result means the rule is broken. The date helpers compare
 * a field with Agora, a process-wide clock that can be replaced and is guarded by one mutex.
 * Names, registrations and the resolved table are built once, and the manual version's numeric
 * value indexes all of them.
 */
#include "fiscalkit/nfce/NFCeRules.h"

#include "fiscalkit/nfce/NFCeRulesTabelas.h"

#include <chrono>
#include <mutex>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace vizNFCeModel {

using namespace vizNFCe;
using namespace vizNFCeUtils;

// ---------------------------------------------------------------------------------------------
// Clock and date-times

namespace {

// A function-local static is built on first use, so the clock can be set or read even while other
// static objects are still being initialised.
std::mutex& RelogioMutex() {
  static std::mutex m;
  return m;
}
// Returns the stored function itself, not a copy, so a caller must hold RelogioMutex for as long
// as it uses the reference, as Agora and DefinirRelogioRegrasNFCe do.
std::function<std::int64_t()>& Relogio() {
  static std::function<std::int64_t()> r;
  return r;
}

// Seconds since 1970 UTC, from the replacement clock if one is set and from the system clock
// otherwise.
std::int64_t Agora() {
  std::lock_guard<std::mutex> lock(RelogioMutex());
  // The replacement runs with the mutex held. It must not call Agora or DefinirRelogioRegrasNFCe
  // itself, since std::mutex cannot be locked twice by the same thread.
  if (Relogio()) return Relogio()();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Reads exactly n decimal digits from pos. Signs, blanks and a text that ends too early all throw,
// so a caller never gets a partly read number. aLog is only handed on to the exception.
int Digitos(const std::string& s, std::size_t pos, std::size_t n, const std::string& aLog) {
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9')
      throw EvizNFCeConvertDateException("Erro na conversão de horas: hora inválida", aLog);
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// Two moments are kept because the rules measure from different points: MinutosAposAgora uses the
// exact time, while the hour and day counts start at the midnight of the written date.
struct TMomento {
  std::int64_t utc;        // the moment, seconds since 1970 UTC
  std::int64_t inicioDia;  // midnight of its date in its own offset, as UTC seconds
};

// "AAAA-MM-DDThh:mm:ss+hh:mm" read with its own offset.
TMomento LerDataHora(const std::string& s, const std::string& aLog) {
  // The length is tested first, which makes the fixed positions read here and below valid. The
  // offset must be written out: a text ending in Z is too short and is refused.
  if (s.size() != 25 || s[10] != 'T' || (s[19] != '-' && s[19] != '+') || s[22] != ':')
    throw EvizNFCeConvertDateException("Erro na conversão de horas: hora inválida", aLog);
  const int mes = Digitos(s, 5, 2, aLog), dia = Digitos(s, 8, 2, aLog);
  if (mes < 1 || mes > 12 || dia < 1 || dia > 31)
    throw EvizNFCeConvertDateException("Erro na conversão de datas: data inválida", aLog);
  // Day count from 1970-01-01, so that multiplying by 86400 gives seconds on the same scale as
  // Agora.
  const std::int64_t dias = rtl::DaysFromCivil(Digitos(s, 0, 4, aLog), mes, dia);
  // The sign is applied to hours and minutes together: "-03:00" becomes -10800 and "+05:30"
  // becomes 19800.
  std::int64_t offset = Digitos(s, 20, 2, aLog) * 3600LL + Digitos(s, 23, 2, aLog) * 60LL;
  if (s[19] == '-') offset = -offset;
  const std::int64_t local = dias * 86400 + Digitos(s, 11, 2, aLog) * 3600LL + Digitos(s, 14, 2, aLog) * 60LL +
                             Digitos(s, 17, 2, aLog);
  // Local time minus offset gives UTC. For "2024-03-10T00:30:00-03:00" the first value is 03:30
  // UTC and the second 03:00 UTC of that day, the local midnight.
  return {local - offset, dias * 86400 - offset};
}

// Whole units of the difference (truncated toward zero).
std::int64_t Inteiros(std::int64_t aSegundos, std::int64_t aUnidade) { return aSegundos / aUnidade; }

}  // namespace

// Replaces the clock for every rule in the process. The function must return seconds since 1970
// UTC; an empty one brings the system clock back.
void DefinirRelogioRegrasNFCe(std::function<std::int64_t()> aRelogio) {
  std::lock_guard<std::mutex> lock(RelogioMutex());
  Relogio() = std::move(aRelogio);
}

// ---------------------------------------------------------------------------------------------
// Rule bases

TvizNFCeRule::TvizNFCeRule(const std::string& aName, const std::string& aFieldName, const std::string& aCodMensagem,
                           const std::string& aMensagem, TVersaoManual aVersaoManual)
    : TvizRule(aName, aFieldName), VersaoManual(aVersaoManual), fCodMensagem(aCodMensagem), fMensagem(aMensagem) {}

// The cast yields null both for an unset DataSet and for one of another class, so either case ends
// in this exception and callers can use the reference without a test.
TvizXMLDataSetNFCe& TvizNFCeRule::Documento() const {
  auto* d = dynamic_cast<TvizXMLDataSetNFCe*>(DataSet);
  if (!d) throw EvizNFCeRuleException("DataSet não configurado para validação da NFCe.");
  return *d;
}

// The first call is there for its exception: a rule with no document fails even when it has no
// check. With a document, an unset Verificacao passes.
void TvizNFCeRule::execute() {
  Documento();
  if (Verificacao && Verificacao(*this)) Falha();
}

// Runs the check once for each row of H, moving that dataset's own cursor. The first broken row
// throws and leaves the cursor there; with no rows the check is not run and the rule passes.
void TvizNFCeTemplateItem::execute() {
  TXmlDataSetNFCe* h = Documento().FindDataSet("H");
  Documento().FindDataSet("I");
  for (h->First(); !h->Eof(); h->Next())
    if (Verificacao && Verificacao(*this)) Falha();
}

// Does not return. The text has the form "[name]: code - message." followed, on a new line, by the
// field to look at.
void TvizNFCeRule::Falha() const {
  throw EvizNFCeRuleException::CreateFmt("[%s]: %s - %s.\r\nVerifique o Campo: %s",
                                         {fName, fCodMensagem, fMensagem, fFieldName}, Documento().DiretorioLogErro);
}

const std::string& TvizNFCeRule::T(const std::string& aCampo) const { return Documento().Campo(aCampo)->AsString(); }

long double TvizNFCeRule::ValorNumerico(const std::string& aCampo) const {
  return static_cast<long double>(vizNFeModel::ValorDoTexto(T(aCampo)));
}

long long TvizNFCeRule::Inteiro(const std::string& aCampo) const { return rtl::StrToInt64(T(aCampo)); }

bool TvizNFCeRule::GrupoInformado(const std::string& aGrupo) const {
  return Documento().PossuiDados(Documento().FindDataSet(aGrupo));
}

// Positive when the date lies ahead of the clock. Truncation toward zero means 359 seconds ahead
// gives 5, and anything less than a minute before or after now gives 0.
long long TvizNFCeRule::MinutosAposAgora(const std::string& aDataHora) const {
  return Inteiros(LerDataHora(aDataHora, Documento().DiretorioLogErro).utc - Agora(), 60);
}

// The time of day written in the field has no effect. If the date's local midnight was 9900
// seconds ago (2h45), the result is 2.
long long TvizNFCeRule::HorasDesdeInicioDoDia(const std::string& aDataHora) const {
  return Inteiros(Agora() - LerDataHora(aDataHora, Documento().DiretorioLogErro).inicioDia, 3600);
}

// Counts full 24-hour periods since the date's local midnight, so 47 hours gives 1 and the count
// reaches 2 at 48 hours.
long long TvizNFCeRule::DiasDesdeInicioDoDia(const std::string& aDataHora) const {
  return Inteiros(Agora() - LerDataHora(aDataHora, Documento().DiretorioLogErro).inicioDia, 86400);
}

// ---------------------------------------------------------------------------------------------
// The registrations and the lists, in run order

const std::vector<TRegistroRegraNFCe>& RegistrosRegrasNFCe() {
  // Built once and then left unchanged. Resolver keeps pointers into this vector, so adding to it
  // later could leave them dangling.
  static const std::vector<TRegistroRegraNFCe> k = [] {
    std::vector<TRegistroRegraNFCe> r;
    for (auto&& parte : {regras::RegistrosIdentificacao(), regras::RegistrosDestinatario(), regras::RegistrosItens(),
                         regras::RegistrosTotais()})
      r.insert(r.end(), parte.begin(), parte.end());
    return r;
  }();
  return k;
}

// The order of names matters: rules run in it and the first failure throws, so it decides which
// error is reported for a document that breaks several. A name added here also needs a
// registration whose Listas has this version's bit, or AplicarRegras throws on reaching it.
const std::vector<std::string>& ListaRegrasNFCe(TVersaoManual aVersao) {
  static const std::vector<std::string> kListas[4] = {
      // list 1 (vm50): 113 rules
      {
        "GA03", "GB07", "GB07_1", "GB09.1", "GB09_5", "GB11", "GB11a", "GB12", "GB12.1", "GB12a", "GB21", "GB23",
        "GB25_NFCe", "GB25a", "GB25b", "GB26", "GB22.1", "GB28", "GB28a", "GC02", "GC02a.1", "GC10", "GC10.1",
        "GC17", "GC18", "GD01", "GE02.2", "GE03", "GE04", "GE10", "GE10.1", "GE12", "GE14_1", "GE18-a", "GF02",
        "GF02a", "GF07", "GF07.1", "GF07.2", "GG02", "GG02a", "GG07", "GG07.1", "GG07.2", "GI03", "GI08.1",
        "GI08.1c", "GI08.4", "GI08.5", "GI08.6", "GI08.7", "GI08.7a", "GI08.7b", "GI08.8", "GI08.9", "GI10.a",
        "GI10.a1", "GI14.a", "GI12", "GI17b", "GJ01", "GL01", "GL101", "GN12_1", "GN12_1a", "GN12_1b", "GN12_1c",
        "GN12a", "GN17", "GN28", "GN28.2", "GO01", "GO07", "GP01", "GR01", "GT01", "GU01", "GU01_1", "GU05", "GW03",
        "GW04", "GW05", "GW06", "GW07", "GW08", "GW09", "GW10", "GW11", "GW12", "GW13", "GW14", "GW15", "GW16",
        "GW16b", "GW16c", "GW16d", "GW16e", "GW18", "GW19", "GW20", "GW21", "GW22", "GX02", "GX03", "GX11", "GX18",
        "GX22", "GX25a", "GX25b", "GY01", "GYA01b", "GZB01", "GZC01"
      },
      // list 2 (vm50a): 139 rules
      {
        "GA03", "GB26_1", "GB07_1", "GB09.1", "GB09_4", "GB09_5", "GB11", "GB11a", "GB12", "GB12.1", "GB12a", "GB21",
        "GB22_3", "GB22_5", "GB22_6", "GB23", "GB25_NFCe", "GB25a", "GB25b", "GB26", "GB26_3", "GB22.1", "GB28",
        "GB28a", "GC02", "GC02a.1", "GC10", "GC10.1", "GC17", "GC18", "GD01", "GD01_2", "GE02.2", "GE03", "GE04",
        "GE10", "GE10.1", "GE12", "GE14_1", "GE18-a", "GF02", "GF02a", "GF07", "GF07.1", "GF07.2", "GG02", "GG02a",
        "GG07", "GG07.1", "GG07.2", "GI03", "GI08.1", "GI08.1c", "GI08.4", "GI08.5", "GI08.6", "GI08.7", "GI08.7a",
        "GI08.7b", "GI08.8", "GI08.9", "GI10.a", "GI10.a1", "GI14.a", "GI12", "GI17b", "GJ01", "GL01", "GL101",
        "GN12_1", "GN12_1a", "GN12_1b", "GN12_1c", "GN12a", "GN17", "GN28", "GN28.2", "GO01", "GO07", "GP01", "GR01",
        "GT01", "GU01", "GU01_1", "GU05", "GW03", "GW04", "GW04a_10", "GW05", "GW06", "GW07", "GW08", "GW09", "GW10",
        "GW11", "GW12", "GW13", "GW14", "GW15", "GW16", "GW16b", "GW16c", "GW16d", "GW16e", "GW16_30", "GW18",
        "GW19", "GW20", "GW21", "GW22", "GX02", "GX03", "GX11", "GX18", "GX22", "GX25a", "GX25b", "GY01", "GYA01b",
        "GZB01", "GZC01", "GB06_2", "GB22_34", "GBA01", "GI05_4", "GE01_2", "GE05_2", "GE16a_1", "GN28_20",
        "GW22b_1", "GW22c_1", "GW22d_1", "GW22e_1", "GW22f_1", "GX03_2", "GX04_1", "GZA01_1", "GZA01_2", "GB06_4"
      },
      // list 3 (vm50b): 158 rules
      {
        "GA03", "GB26_1", "GB07_1", "GB09.1", "GB09_4", "GB09_5", "GB11", "GB11a", "GB12", "GB12.1", "GB12a", "GB21",
        "GB22_3", "GB22_5", "GB22_6", "GB23", "GB25_NFCe", "GB25a", "GB25b", "GB26", "GB26_3", "GB22.1", "GB28",
        "GB28a", "GC02", "GC02a.1", "GC10", "GC10.1", "GC17", "GC18", "GD01", "GD01_2", "GE02.2", "GE02_20", "GE03",
        "GE03a_60", "GE04", "GE10", "GE10.1", "GE12", "GE14_1", "GE18-a", "GF02", "GF02a", "GF07", "GF07.1",
        "GF07.2", "GG02", "GG02a", "GG07", "GG07.1", "GG07.2", "GI03", "GI04_1", "GI08_160", "GI08_170", "GI17_100",
        "GI08.1", "GI08.1c", "GI08.5", "GI08.6", "GI08.7", "GI08.7a", "GI08.7b", "GI08.8", "GI08.9", "GI10.a",
        "GI10.a1", "GI14.a", "GI12", "GI17b", "GJ01", "GL01", "GN12_1", "GN12_1a", "GN12_1b", "GN12_1c", "GN12a",
        "GN17", "GN28", "GN28.2", "GO01", "GO07", "GP01", "GR01", "GT01", "GU01", "GU01_1", "GU05", "GW03", "GW04",
        "GW04a_10", "GW05", "GW06", "GW07", "GW08", "GW09", "GW10", "GW11", "GW12", "GW13", "GW14", "GW15", "GW16",
        "GW16b", "GW16e", "GW16_30", "GW18", "GW19", "GW20", "GW21", "GW22", "GX02", "GX03", "GX11", "GX18", "GX22",
        "GX25a", "GX25b", "GY01", "GZB01", "GZC01", "GB06_2", "GB22_34", "GBA01", "GI05_4", "GE01_2", "GE05_2",
        "GE16a_1", "GN28_20", "GW22b_1", "GW22c_1", "GW22d_1", "GW22e_1", "GW22f_1", "GX03_2", "GX04_1", "GZA01_1",
        "GZA01_2", "GZA01_30", "GB06_4", "GC02_a4", "GLA16_10", "GN12_30", "GN12_34", "GN12_40", "GN12_44",
        "GN12a_20", "GN12a_34", "GN12a_40", "GN12a_44", "GU14_10", "GO09_10", "GYA04a_10", "NA01_10", "GI08.04",
        "GI50.10", "GN23.10"
      },
      // list 4 (vm60): 161 rules
      {
        "GA03", "GB26_1", "GB07_1", "GB09.1", "GB09_4", "GB09_5", "GB11", "GB11a", "GB12", "GB12.1", "GB12a", "GB21",
        "GB22_3", "GB22_5", "GB22_6", "GB23", "GB25_NFCe", "GB25a", "GB25b", "GB26", "GB26_3", "GB22.1", "GB28",
        "GB28a", "GC02", "GC02a.1", "GC10", "GC10.1", "GC17", "GC18", "GD01", "GD01_2", "GE02.2", "GE02_20", "GE03",
        "GE03a_60", "GE04", "GE10", "GE10.1", "GE12", "GE14_1", "GE18-a", "GF02", "GF02a", "GF07", "GF07.1",
        "GF07.2", "GG02", "GG02a", "GG07", "GG07.1", "GG07.2", "GI03", "GI04_1", "GI08_160", "GI08_170", "GI17_100",
        "GI08.1", "GI08.1c", "GI08.5", "GI08.6", "GI08.7", "GI08.7a", "GI08.7b", "GI08.8", "GI08.9", "GI10.a",
        "GI10.a1", "GI14.a", "GI12", "GI17b", "GJ01", "GL01", "GN12_1", "GN12_1a", "GN12_1b", "GN12_1c", "GN12a",
        "GN17", "GN28", "GN28.2", "GO01", "GO07", "GP01", "GR01", "GT01", "GU01", "GU01_1", "GU05", "GW03", "GW04",
        "GW05", "GW06", "GW07", "GW08", "GW09", "GW10", "GW11", "GW12", "GW13", "GW14", "GW15", "GW16b", "GW16_30",
        "GW18", "GW19", "GW20", "GW21", "GW22", "GX02", "GX03", "GX11", "GX18", "GX22", "GX25a", "GX25b", "GY01",
        "GZB01", "GZC01", "GB06_2", "GB22_34", "GBA01", "GI05_4", "GE01_2", "GE05_2", "GE16a_1", "GN28_20",
        "GW22b_1", "GW22c_1", "GW22d_1", "GW22e_1", "GW22f_1", "GX03_2", "GX04_1", "GZA01_41", "GZA01_1", "GZA01_2",
        "GB06_4", "GC02_a4", "GLA16_10", "GN12_30", "GN12_34", "GN12_40", "GN12_44", "GN12a_20", "GN12a_34",
        "GN12a_40", "GN12a_44", "GU14_10", "GO09_10", "NA01_10", "GI08.04", "GI50.10", "GN23.10", "YA02-10",
        "GW04a_10", "YA03_10", "YA03_20", "YA09_10", "W04b_10", "GW16"
      }
  };
  // The version must have a value from 0 to 3. The same number picks the bit in Listas and the
  // entry in Mensagens, so the lists cannot be reordered alone.
  return kListas[static_cast<int>(aVersao)];
}

// ---------------------------------------------------------------------------------------------
// The controller

namespace {
// The registration of each name of the list (none where a name has none).
std::vector<const TRegistroRegraNFCe*> Resolver(TVersaoManual aVersao) {
  // Stays parallel to the name list, position by position, because AplicarRegras uses one index
  // for both.
  std::vector<const TRegistroRegraNFCe*> r;
  for (const std::string& nome : ListaRegrasNFCe(aVersao)) {
    const TRegistroRegraNFCe* achado = nullptr;
    for (const auto& reg : RegistrosRegrasNFCe())
      if (nome == reg.Nome && (reg.Listas & (1u << static_cast<int>(aVersao)))) {
        // The first match wins. One name may have several registrations with different Listas
        // masks; for vm50b, value 2, the bit tested is 4.
        achado = &reg;
        break;
      }
    // A null is stored too: dropping it would shift every later name onto the wrong registration.
    r.push_back(achado);
  }
  return r;
}
}  // namespace

// With an empty ExcecoesDeRegras nothing is skipped. Rule names are matched with their exact
// letter case; the letter case is ignored just for the "only:" mark.
bool TvizControllerRulesNFCe::Ignorada(const std::string& aNome) const {
  // A name found anywhere in the text is skipped ("GB12.1" skips GB12 too). With "only:" (any
  // letter case) the text from its sixth character is the one rule that runs.
  bool ignorada = ExcecoesDeRegras.find(aNome) != std::string::npos;
  if (vizNFeModel::Upper(ExcecoesDeRegras).find("ONLY:") != std::string::npos) {
    const std::string somente = ExcecoesDeRegras.size() > 5 ? ExcecoesDeRegras.substr(5) : std::string();
    // Replaces the first result, which would have skipped the wanted rule because its name is in
    // the text. "only:GB12" runs GB12 and skips GB12.1; the comparison is exact, so a blank after
    // the colon would match no name. A bare "only:" changes nothing.
    if (!somente.empty()) ignorada = aNome != somente;
  }
  return ignorada;
}

void TvizControllerRulesNFCe::AplicarRegras() {
  const TVersaoManual versao = VersaoEsquemaToVersaoManual(VersaoEsquema, NFCeDataSet ? NFCeDataSet->DiretorioLogErro : "");
  const int lista = static_cast<int>(versao);
  // Empties regras_ on leaving the function, also when a rule throws, so no rule object outlives
  // the run.
  struct Limpar {
    std::vector<std::unique_ptr<TvizNFCeRule>>& r;
    ~Limpar() { r.clear(); }
  } limpar{regras_};
  // Each list's registrations, found once for the process.
  static const std::vector<const TRegistroRegraNFCe*> kResolvidas[4] = {Resolver(vm50), Resolver(vm50a),
                                                                       Resolver(vm50b), Resolver(vm60)};
  const auto& nomes = ListaRegrasNFCe(versao);
  for (std::size_t i = 0; i < nomes.size(); ++i) {
    const std::string& nome = nomes[i];
    // Tested before the registration is looked at, so a skipped name may lack one without stopping
    // the run.
    if (Ignorada(nome)) continue;
    const TRegistroRegraNFCe* reg = kResolvidas[lista][i];
    if (!reg)
      throw EvizNFCeRuleException::CreateFmt("Regra %s sem verificação registrada.", {nome},
                                             NFCeDataSet ? NFCeDataSet->DiretorioLogErro : std::string());
    std::string mensagem;
    // Takes the version's own message, or else the nearest earlier one; null and empty texts both
    // count as absent. For vm50b the entries tried are 2, 1, 0, and then the next loop goes upward
    // and reaches 3.
    for (int k = lista; k >= 0 && mensagem.empty(); --k) mensagem = reg->Mensagens[k] ? reg->Mensagens[k] : "";
    for (int k = 0; k < 4 && mensagem.empty(); ++k) mensagem = reg->Mensagens[k] ? reg->Mensagens[k] : "";
    // PorItem selects the class whose execute repeats the check over the item rows; the other runs
    // it once for the document.
    std::unique_ptr<TvizNFCeRule> regra =
        reg->PorItem ? std::make_unique<TvizNFCeTemplateItem>(nome, reg->Campo, reg->Codigo, mensagem, versao)
                     : std::make_unique<TvizNFCeRule>(nome, reg->Campo, reg->Codigo, mensagem, versao);
    // The check and the document are not constructor arguments, so both must be set before
    // execute.
    regra->Verificacao = reg->Verificacao;
    regra->DataSet = NFCeDataSet;
    regras_.push_back(std::move(regra));
    // An exception here leaves the loop, and the remaining names are not checked.
    regras_.back()->execute();
  }
}

}  // namespace vizNFCeModel
