#include "fiscalkit/foundation/vizXMLLogs.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizXMLLogs {

using vizXmlUtils::kNsCTe;
using vizXmlUtils::kTecCTe;
using vizXmlUtils::kTecNFe;
using vizXmlUtils::Selecionar;

std::string LerEnvLot(const std::string& aArquivoIndice) {
  if (!vizPaths::FileExists(aArquivoIndice)) return {};
  rtl::TStringList l;
  l.LoadFromFile(aArquivoIndice);
  return rtl::Trim(l.Values("env-lot"));
}

void GravarLinhasUtf8SemBOM(const std::string& aTexto, const std::string& aArquivo) {
  rtl::TStringList l;
  l.SetText(aTexto);
  rtl::SaveFileBytesOr<rtl::EFCreateError>(aArquivo, l.Text(),
                                           rtl::Format("Não foi possível gravar o arquivo %s.", {aArquivo}));
}

namespace {

// The first character of a text that Trim keeps ('\0' for a blank text): a log of a whole batch is
// looked at without copying it.
char PrimeiroNaoBranco(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > ' ') return c;
  return '\0';
}

// What a batch's log is searched for: every element of the local name `elemento` (in the namespace
// `ns`, or any when empty), at any depth and in the log's order, each with the first element under
// it of the local name `campo` (any namespace) that has the attribute `atributo`, giving that
// attribute's value, or, with no `atributo`, the first such element, giving its text.
struct Busca {
  const char* elemento;
  const char* ns;
  const char* campo;
  const char* atributo;
  bool operator==(const Busca& o) const {
    return std::string_view(elemento) == o.elemento && std::string_view(ns) == o.ns && std::string_view(campo) == o.campo &&
           std::string_view(atributo) == o.atributo;
  }
};

// The elements a search finds in a log, each with its field's text (empty without one) and its
// markup, in the log's order; `valido` is false when the log is not XML.
struct NosDoLog {
  std::string log;
  Busca busca;
  bool valido = false;
  std::vector<std::pair<std::string, std::string>> nos;
};

// The field of a search under `no` (its descendants only), or an empty handle.
xml::Node CampoSob(const xml::Node& no, const Busca& b) {
  for (const xml::Node& filho : no.Children()) {
    if (filho.Name() == b.campo && (!*b.atributo || filho.HasAttribute(b.atributo))) return filho;
    if (xml::Node achado = CampoSob(filho, b)) return achado;
  }
  return {};
}

void Buscar(const xml::Node& no, const Busca& b, std::vector<std::pair<std::string, std::string>>& nos) {
  if (no.Name() == b.elemento && (!*b.ns || no.NamespaceUri() == b.ns)) {
    const xml::Node campo = CampoSob(no, b);
    nos.emplace_back(!campo ? std::string() : *b.atributo ? campo.Attribute(b.atributo) : campo.Text(), no.Markup());
  }
  for (const xml::Node& filho : no.Children()) Buscar(filho, b, nos);
}

// A batch's keys are looked up one by one in the same log: it is read once, walked once, and each
// element's field taken where it stands, instead of copying out and reading again every element of
// the batch for every key (which grew with the square of the batch) or searching the log by XPath.
// The last logs read are kept per thread.
const NosDoLog& NosDaBusca(const std::string& log, const Busca& busca) {
  thread_local std::vector<NosDoLog> lidos;
  for (const NosDoLog& l : lidos)
    if (l.valido && l.busca == busca && l.log == log) return l;
  NosDoLog novo{log, busca};
  try {
    const xml::Document doc = xml::Document::Parse(log);
    Buscar(doc.Root(), busca, novo.nos);
    novo.valido = true;
  } catch (const std::exception&) {
    novo.nos.clear();
  }
  constexpr std::size_t kGuardados = 4;
  if (lidos.size() >= kGuardados) lidos.erase(lidos.begin());
  lidos.push_back(std::move(novo));
  return lidos.back();
}

// A batch's send log is read by two steps, each where it stands on disk at that step: its pointer
// files list its keys when it is written, and its receipt's recipient files take each key's signed
// document. The last log parsed on this thread is kept with its document, so that the second step,
// given the very same bytes, walks that document instead of parsing them again; other bytes (a log
// changed or replaced since) are parsed for what they now hold. Nothing but the bytes is compared,
// and the document answers nothing the bytes do not say. Null for a text that is not XML.
struct LogAnalisado {
  bool lido = false;
  std::string texto;
  std::optional<xml::Document> doc;
};
LogAnalisado& UltimoLogAnalisado() {
  thread_local LogAnalisado ultimo;
  return ultimo;
}
xml::Document* DocumentoDoLog(const std::string& log) {
  LogAnalisado& u = UltimoLogAnalisado();
  if (!u.lido || u.texto != log) {
    u.lido = false;
    u.doc.reset();
    u.texto = log;
    try {
      u.doc = xml::Document::Parse(log);
    } catch (const std::exception&) {
    }
    u.lido = true;
  }
  return u.doc ? &*u.doc : nullptr;
}
// The log kept is let go once the receipt's index has taken what it needs from it.
void EsquecerLogAnalisado() { UltimoLogAnalisado() = LogAnalisado{}; }

std::string NomeArquivo(const std::string& s) {
  auto p = s.find_last_of("/\\");
  return p == std::string::npos ? s : s.substr(p + 1);
}

enum class Origem { Arquivo, Texto };

// Resolves a log reference; aFaltando is called with a missing full path.
template <class F>
std::string Carregar(const std::string& aLog, const std::string& aLogDir, Origem* origem, F aFaltando) {
  vizGov::TvizGovUtils u;
  // A log's XML is never a path, whatever characters it holds.
  bool ehXml = PrimeiroNaoBranco(aLog) == '<';
  if (!ehXml && vizPaths::HasDrivePart(aLog)) {
    if (!vizPaths::FileExists(vizPaths::MapPath(aLog))) aFaltando();
    if (origem) *origem = Origem::Arquivo;
    return u.LoadFromFile(vizPaths::MapPath(aLog));
  }
  if (!ehXml && !aLog.empty() && !aLogDir.empty()) {
    std::string candidato = vizPaths::IncludeTrailingDelimiter(u.ExpandPath(aLogDir)) + NomeArquivo(aLog);
    if (vizPaths::FileExists(candidato)) {
      if (origem) *origem = Origem::Arquivo;
      return u.LoadFromFile(candidato);
    }
  }
  if (origem) *origem = Origem::Texto;
  return aLog;
}

std::string SemBOM(std::string s) {
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
  return s;
}

// The element's child text (first child of that local name at any depth).
std::string Filho(const std::string& aMarkup, const std::string& aNome) {
  return vizXmlUtils::SelecionarPrimeiro(aMarkup, "//*[local-name()=\"" + aNome + "\"]", "", true);
}

// The NF-e and NFC-e readers differ only in their exception classes and messages.
struct Familia {
  bool nfce;
  std::string pathLog;

  [[noreturn]] void Params(const std::string& msg) const {
    if (nfce) throw vizNFCe::EvizNFCeCheckParamsException(msg, pathLog);
    throw vizNFe::EvizNFeCheckParams(msg, pathLog);
  }
  [[noreturn]] void Chave(const std::string& msg) const {
    if (nfce) throw vizNFCe::EvizNFCeCheckParamsException(msg, pathLog);
    throw vizNFe::EvizChaveNFeException(msg, pathLog);
  }
  std::string Load(const std::string& aLog, const std::string& aLogDir) const {
    return SemBOM(Carregar(aLog, aLogDir, nullptr, [&] {
      std::string msg = rtl::Format("Arquivo de Log %s não existe.", {aLog});
      if (nfce) throw vizNFCe::EvizNFCeLogNotFoundException(msg, pathLog);
      throw vizNFe::EvizNFeLogNotFoundException(msg);
    }));
  }
  void ChecarId(const std::string& aId) const {
    if (!aId.empty() && aId[0] == 'N') Chave("A Chave deve ser composta apenas por Números");
  }

  // The signed NFe of the key: the document whose infNFe Id is "NFe" + the key asked for.
  std::string AchaAssinada(const std::string& aId, const std::string& aLog, const std::string& aLogDir) const {
    ChecarId(aId);
    std::string log = Load(aLog, aLogDir);
    if (PrimeiroNaoBranco(log) == '\0') Params("Arquivo de Log Vazio");
    const NosDoLog& notas = NosDaBusca(log, {"NFe", "", "infNFe", "Id"});
    if (!notas.valido)
      Params(nfce ? "Arquivo Log não contém Chave de NFCe ou é inválido."
                  : "Arquivo Log não contém Chave de NFe ou é inválido.");
    for (const auto& [id, nota] : notas.nos)
      if (rtl::SameText(id, "NFe" + aId)) return nota;
    return {};
  }

  // The first infProt whose chNFe is the key asked for.
  static std::string InfProtDaChave(const std::string& aLog, const std::string& aId) {
    for (const auto& [chave, prot] : NosDaBusca(aLog, {"infProt", vizXmlUtils::kNsNFe, "chNFe", ""}).nos)
      if (chave == aId) return prot;
    return {};
  }

  // The keys of each status in turn, from one reading of the answer.
  void ListaRecibo(const std::string& aLog, std::initializer_list<int> cStats, rtl::TStringList* aListOut,
                   const std::string& aLogDir) const {
    for (const int cStat : cStats)
      if (cStat <= 0) Params("O cStat deve ser informado.");
    if (!aListOut) Params("Lista não foi instanciada.");
    std::string log = Load(aLog, aLogDir);
    auto prots = Selecionar(log, ".//tec:protNFe", kTecNFe);
    if (!prots) return;
    for (const int cStat : cStats)
      for (const auto& p : *prots) {
        std::string st = nfce ? Filho(p, "cStat") : vizNFeUtils::GetValueTag("cStat", p);
        if (rtl::StrToInt(rtl::Trim(st)) == cStat)
          aListOut->Add(nfce ? Filho(p, "chNFe") : vizNFeUtils::GetValueTag("chNFe", p));
      }
  }

  void ListaEnv(const std::string& aLog, rtl::TStringList* aListOut, const std::string& aLogDir) const {
    if (!aListOut) Params("Lista não foi instanciada.");
    std::string log = Load(aLog, aLogDir);
    if (!nfce) {
      // Each document's key is its infNFe's Id without "NFe", read where it stands in the log (read
      // once), instead of copying every document out and reading it again; a log that is not XML
      // lists nothing.
      std::vector<std::string> chaves;
      try {
        xml::Document* doc = DocumentoDoLog(log);
        if (!doc) return;
        doc->SetSelectionNamespaces(kTecNFe);
        for (const xml::Node& n : doc->SelectNodes(".//tec:infNFe")) {
          const xml::Node id = doc->SelectSingleNode("@Id", n);
          const std::string texto = id ? id.Text() : std::string();
          chaves.push_back(texto.size() > 3 ? texto.substr(3) : std::string());
        }
      } catch (const std::exception&) {
        return;
      }
      for (const std::string& c : chaves) aListOut->Add(c);
      return;
    }
    auto notas = Selecionar(log, ".//tec:infNFe", kTecNFe);
    if (!notas) return;
    for (const auto& n : *notas)
      aListOut->Add(vizNFCeUtils::ObterChaveAcessoXml(n, false));
  }
};

}  // namespace

// ---- NF-e ---------------------------------------------------------------------------------------

std::string TvizNFeXMLLogs::LoadLog(const std::string& aLog, const std::string& aLogDir) {
  return Familia{false, ""}.Load(aLog, aLogDir);
}

std::string TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(const std::string& aIdNFe, const std::string& aLogEnvLote,
                                                    const std::string& aLogDir, const std::string& aPathLog) {
  return Familia{false, aPathLog}.AchaAssinada(aIdNFe, aLogEnvLote, aLogDir);
}

std::string TvizNFeXMLLogs::AchaInfProtLogConsRec(const std::string& aIdNFe, const std::string& aLogConsRecibo,
                                                  const std::string& aLogDir, const std::string& aPathLog) {
  Familia f{false, aPathLog};
  f.ChecarId(aIdNFe);
  return Familia::InfProtDaChave(f.Load(aLogConsRecibo, aLogDir), aIdNFe);
}

std::string TvizNFeXMLLogs::AchaInfProtLogConsNF(const std::string& aIdNFe, const std::string& aLogConsNF,
                                                 const std::string& aLogDir) {
  if (!aIdNFe.empty() && aIdNFe[0] == 'N') throw rtl::Exception("A Chave deve ser composta apenas por Números");
  std::string log = Familia{false, ""}.Load(aLogConsNF, aLogDir);
  std::string prot = Familia::InfProtDaChave(log, aIdNFe);
  if (!prot.empty()) return prot;
  // A batch refused as a whole answers with no protocol; its status says why.
  std::string ret = vizXmlUtils::SelecionarPrimeiro(log, ".//tec:retEnviNFe", kTecNFe);
  if (!ret.empty()) {
    std::string st = vizNFeUtils::GetValueTag("cStat", ret);
    if (st == "110" || st == "301" || st == "302") return ret;
  }
  return {};
}

void TvizNFeXMLLogs::ListaChavesLogRecibo(const std::string& aLogConsRecibo, int cStat, rtl::TStringList* aListOut,
                                          const std::string& aLogDir, const std::string& aPathLog) {
  Familia{false, aPathLog}.ListaRecibo(aLogConsRecibo, {cStat}, aListOut, aLogDir);
}

void TvizNFeXMLLogs::ListaChavesLogRecibo(const std::string& aLogConsRecibo, std::initializer_list<int> cStats,
                                          rtl::TStringList* aListOut, const std::string& aLogDir,
                                          const std::string& aPathLog) {
  Familia{false, aPathLog}.ListaRecibo(aLogConsRecibo, cStats, aListOut, aLogDir);
}

void TvizNFeXMLLogs::ListaChavesLogEnv(const std::string& aLogEnv, rtl::TStringList* aListOut,
                                       const std::string& aLogDir, const std::string& aPathLog) {
  Familia{false, aPathLog}.ListaEnv(aLogEnv, aListOut, aLogDir);
}

// ---- One receipt's send log --------------------------------------------------------------------

namespace {
bool SoAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

TNotasAssinadasDoLog::TNotasAssinadasDoLog(bool aNFCe, const std::string& aLog, std::string aPathLog)
    : fNFCe(aNFCe), fPathLog(std::move(aPathLog)) {
  const std::string log = SemBOM(aLog);
  fVazio = PrimeiroNaoBranco(log) == '\0';
  if (fVazio) return;
  try {
    const xml::Document* doc = DocumentoDoLog(log);
    if (doc) {
      Buscar(doc->Root(), {"NFe", "", "infNFe", "Id"}, fNotas);
      fValido = true;
    }
  } catch (const std::exception&) {
    fNotas.clear();
    fValido = false;
  }
  EsquecerLogAnalisado();
  if (!fValido) return;
  for (std::size_t i = 0; i < fNotas.size(); ++i) {
    if (!SoAscii(fNotas[i].first)) fOutras.push_back(i);
    else fPorId.emplace(rtl::UpperCase(fNotas[i].first), i);
  }
}

std::string TNotasAssinadasDoLog::Acha(const std::string& aId) const {
  const Familia f{fNFCe, fPathLog};
  f.ChecarId(aId);
  if (fVazio) f.Params("Arquivo de Log Vazio");
  if (!fValido)
    f.Params(fNFCe ? "Arquivo Log não contém Chave de NFCe ou é inválido."
                   : "Arquivo Log não contém Chave de NFe ou é inválido.");
  const std::string procurado = "NFe" + aId;
  std::size_t achado = fNotas.size();
  if (SoAscii(procurado)) {
    if (const auto it = fPorId.find(rtl::UpperCase(procurado)); it != fPorId.end()) achado = it->second;
    for (const std::size_t i : fOutras) {
      if (i >= achado) break;
      if (rtl::SameText(fNotas[i].first, procurado)) achado = i;
    }
  } else {
    for (std::size_t i = 0; i < fNotas.size() && achado == fNotas.size(); ++i)
      if (rtl::SameText(fNotas[i].first, procurado)) achado = i;
  }
  return achado < fNotas.size() ? fNotas[achado].second : std::string();
}

// ---- NFC-e --------------------------------------------------------------------------------------

std::string TvizNFCeXMLLogs::LoadLog(const std::string& aLog, const std::string& aLogDir,
                                     const std::string& aPathLogErro) {
  return Familia{true, aPathLogErro}.Load(aLog, aLogDir);
}

std::string TvizNFCeXMLLogs::AchaNFCeAssinadaLogEnvio(const std::string& aIdNFCe, const std::string& aLogEnvLote,
                                                      const std::string& aLogDir, const std::string& aPathLogErro) {
  return Familia{true, aPathLogErro}.AchaAssinada(aIdNFCe, aLogEnvLote, aLogDir);
}

std::string TvizNFCeXMLLogs::AchaInfProtLogConsRec(const std::string& aIdNFCe, const std::string& aLogConsRecibo,
                                                   const std::string& aLogDir, const std::string& aPathLogErro) {
  Familia f{true, aPathLogErro};
  f.ChecarId(aIdNFCe);
  return Familia::InfProtDaChave(f.Load(aLogConsRecibo, aLogDir), aIdNFCe);
}

std::string TvizNFCeXMLLogs::AchaInfProtLogConsNF(const std::string& aIdNFCe, const std::string& aLogConsNF,
                                                  const std::string& aLogDir, const std::string& aPathLogErro) {
  if (!aIdNFCe.empty() && aIdNFCe[0] == 'N') throw rtl::Exception("A Chave deve ser composta apenas por Números");
  return Familia::InfProtDaChave(Familia{true, aPathLogErro}.Load(aLogConsNF, aLogDir), aIdNFCe);
}

void TvizNFCeXMLLogs::ListaChavesLogRecibo(const std::string& aLogConsRecibo, int cStat, rtl::TStringList* aListOut,
                                           const std::string& aLogDir, const std::string& aPathLogErro) {
  Familia{true, aPathLogErro}.ListaRecibo(aLogConsRecibo, {cStat}, aListOut, aLogDir);
}

void TvizNFCeXMLLogs::ListaChavesLogRecibo(const std::string& aLogConsRecibo, std::initializer_list<int> cStats,
                                           rtl::TStringList* aListOut, const std::string& aLogDir,
                                           const std::string& aPathLogErro) {
  Familia{true, aPathLogErro}.ListaRecibo(aLogConsRecibo, cStats, aListOut, aLogDir);
}

void TvizNFCeXMLLogs::ListaChavesLogEnv(const std::string& aLogEnv, rtl::TStringList* aListOut,
                                        const std::string& aLogDir, const std::string& aPathLogErro) {
  Familia{true, aPathLogErro}.ListaEnv(aLogEnv, aListOut, aLogDir);
}

// ---- CT-e ---------------------------------------------------------------------------------------

std::string TvizCTeXMLLogs::LoadLog(const std::string& aLog, const std::string& aLogDir) {
  return Carregar(aLog, aLogDir, nullptr, [&] {
    throw vizCTe::EvizCTeLoadLogCancelamento(rtl::Format("Arquivo de Log %s não existe.", {aLog}), fDiretorioLogErro);
  });
}

namespace {
std::string ArquivoOuTexto(vizGov::TvizGovUtils& u, const std::string& aRef) {
  bool ehXml = PrimeiroNaoBranco(aRef) == '<';
  if (!ehXml && vizPaths::FileExists(vizPaths::MapPath(aRef))) return u.LoadFromFile(vizPaths::MapPath(aRef));
  return aRef;
}
}  // namespace

std::string TvizCTeXMLLogs::LerArquivoObrigatorio(const std::string& aLog) {
  bool ehXml = PrimeiroNaoBranco(aLog) == '<';
  if (ehXml || !vizPaths::FileExists(vizPaths::MapPath(aLog)))
    throw vizCTe::EvizCTeCheckParams(rtl::Format("Arquivo de Log:  %s não encontrado.", {aLog}), fDiretorioLogErro);
  return fUtils.LoadFromFile(vizPaths::MapPath(aLog));
}

std::string TvizCTeXMLLogs::AchaCTeAssinadaLogEnvio(const std::string& aIdCTe, const std::string& aLogEnvLote,
                                                    vizCTeUtils::TVersaoManualCTe aVersaoManual) {
  std::string texto = ArquivoOuTexto(fUtils, aLogEnvLote);
  if (!vizCTeUtils::TvizCTEUtilsCodigos::PossuiSomenteNros(aIdCTe))
    throw vizCTe::EvizCTeCheckParams("A Chave deve ser composta apenas por Números", fDiretorioLogErro);
  // The QR-code URL carries bare "&" that would break the parse: it travels as a CDATA section.
  if (rtl::ContainsText(texto, "<qrCodCTe>") && !rtl::ContainsText(texto, "<qrCodCTe><![CDATA[")) {
    texto = rtl::StringReplace(texto, "<qrCodCTe>", "<qrCodCTe><![CDATA[", rtl::rfReplaceAll);
    texto = rtl::StringReplace(texto, "</qrCodCTe>", "]]></qrCodCTe>", rtl::rfReplaceAll);
  }
  texto = vizCTeUtils::RemoverAcentos(texto);
  xml::Document doc;
  try {
    doc = xml::Document::Parse(texto);
  } catch (const std::exception&) {
    throw vizCTe::EvizCTeCheckParams("Arquivo de Log Vazio", fDiretorioLogErro);
  }
  xml::Node raiz = doc.Root();
  if (!raiz) throw vizCTe::EvizCTeCheckParams("Arquivo de Log Vazio", fDiretorioLogErro);
  if (aVersaoManual >= vizCTeUtils::vm400) return raiz.Markup();
  auto filhos = raiz.Children();
  if (filhos.empty())
    throw vizCTe::EvizCTeCheckParams("Arquivo Log não contem Chave de CTe ou é inválido.", fDiretorioLogErro);
  for (const auto& f : filhos) {
    xml::Node inf = f.Find("infCte");
    if (inf && inf.Attribute("Id") == "CTe" + aIdCTe) return f.Markup();
  }
  return {};
}

namespace {
std::string ProtCTeDaChave(const std::string& aLog, const std::string& aChave) {
  auto prots = Selecionar(aLog, "//*[local-name()=\"protCTe\"]");
  if (!prots) return {};
  for (const auto& p : *prots)
    if (Filho(p, "chCTe") == aChave) return p;
  return {};
}
}  // namespace

std::string TvizCTeXMLLogs::AchaInfProtLogConsCT(const std::string& aIdCTe, const std::string& aLogConsCT) {
  if (!vizCTeUtils::TvizCTEUtilsCodigos::PossuiSomenteNros(aIdCTe))
    throw vizCTe::EvizCTeCheckParams("A Chave deve ser composta apenas por Números", fDiretorioLogErro);
  return ProtCTeDaChave(ArquivoOuTexto(fUtils, aLogConsCT), aIdCTe);
}

std::string TvizCTeXMLLogs::AchaInfProtLogConsRec(const std::string& aChCTe, const std::string& aLogConsRecibo) {
  if (!vizCTeUtils::TvizCTEUtilsCodigos::PossuiSomenteNros(aChCTe))
    throw vizCTe::EvizChaveCTeException("A Chave deve ser composta apenas por Números", fDiretorioLogErro);
  std::string p = ProtCTeDaChave(ArquivoOuTexto(fUtils, aLogConsRecibo), aChCTe);
  return vizXmlUtils::RemoverNamespacePadrao(p, kNsCTe);
}

void TvizCTeXMLLogs::ListaChavesLogRecibo(const std::string& aLogConsRecibo, int cStat, rtl::TStringList* aListOut) {
  std::string log = LerArquivoObrigatorio(aLogConsRecibo);
  auto prots = Selecionar(log, ".//tec:protCTe", kTecCTe);
  if (!prots || !aListOut) return;
  for (const auto& p : *prots)
    if (rtl::StrToInt(rtl::Trim(vizCTeUtils::GetValueTag("cStat", p))) == cStat)
      aListOut->Add(vizCTeUtils::GetValueTag("chCTe", p));
}

void TvizCTeXMLLogs::ListaChavesLogEnv(const std::string& aLogEnv, rtl::TStringList* aListOut) {
  std::string log = LerArquivoObrigatorio(aLogEnv);
  auto infs = Selecionar(log, ".//tec:infCte", kTecCTe);
  if (!infs || !aListOut) return;
  for (const auto& i : *infs) aListOut->Add(i);
}

bool possuiLogEnvioSimplificado(const std::string& aChave, const std::string& aDiretorioLog,
                                const std::string& aDiretorioXmlTomadorServico,
                                vizCTeUtils::TVersaoManualCTe aVersaoManual) {
  // The key names the index file: only 44 digits may become part of its path.
  std::string envLot = LerEnvLot(aDiretorioXmlTomadorServico + rtl::CheckDigitName(aChave, {44}, "Chave de acesso"));
  std::string log = envLot.empty() ? std::string() : aDiretorioLog + envLot;
  TvizCTeXMLLogs logs("");
  return vizCTeUtils::TvizCTEUtilsXml::isXMlSimplificado(logs.AchaCTeAssinadaLogEnvio(aChave, log, aVersaoManual));
}

}  // namespace vizXMLLogs
