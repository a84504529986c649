#include "edoc/control/U_RetornoEdoc.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "frame/U_Utilitarios.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Document.h"

namespace U_RetornoEdoc {
namespace {

using U_KORDA::TRetornoManager;
using xml::Node;

// Element names are compared by local name: an answer that writes its elements with a namespace
// prefix ("nfe:cStat") is the same answer as one that declares the namespace as default.
bool E(const Node& n, const char* nome) { return n.Name() == nome; }

std::string Data(const Node& n) { return formatarDataHoraRetorno(n.Text()); }

// The first child element of a group (the "inf..." element), or an empty handle.
Node Grupo(const Node& n) {
  auto filhos = n.Children();
  return filhos.empty() ? Node() : filhos.front();
}

std::shared_ptr<rtl::TStringList> Linhas(const std::string& aXml) {
  auto l = std::make_shared<rtl::TStringList>();
  l->SetText(aXml);
  return l;
}

std::string Trim(std::string_view s) { return std::string(rtl::TrimSet(s, rtl::kBrancosLinha)); }

// Parses the answer and hands back its document element (empty when there is none); a malformed
// answer raises before the caller's record is touched.
struct Resposta {
  xml::Document doc;
  Node raiz;
  explicit Resposta(const std::string& aXml) : doc(xml::Document::Parse(aXml)), raiz(doc.Root()) {}
};

// How a field's text reaches the record.
enum class Forma {
  Texto,       // as it stands
  Data,        // an answer timestamp, formatted
  Acrescenta,  // appended with ". " to the text of another field of the record
  Evento,      // the name of the event type it holds
};

// One field of an answer: the element that holds it and the field of the record it fills.
template <class R>
struct Campo {
  const char* elemento;
  std::string R::*destino;
  Forma forma = Forma::Texto;
  std::string R::*origem = nullptr;  // Forma::Acrescenta: the text it is appended to
  bool primeiro = false;             // only the first such element of its group counts
};

// Fills the record from one element, by every field of the table that names it.
template <class R>
void Aplicar(const Node& v, std::span<const Campo<R>> campos, std::vector<bool>& lidos, R& r) {
  for (size_t i = 0; i < campos.size(); ++i) {
    const Campo<R>& f = campos[i];
    if (!E(v, f.elemento) || (f.primeiro && lidos[i])) continue;
    lidos[i] = true;
    switch (f.forma) {
      case Forma::Texto: r.*f.destino = v.Text(); break;
      case Forma::Data: r.*f.destino = Data(v); break;
      case Forma::Acrescenta: r.*f.destino = r.*f.origem + ". " + v.Text(); break;
      case Forma::Evento: r.*f.destino = retornarDescricaoEvento(v.Text()); break;
    }
  }
}

// Fills the record from the child elements of a group.
template <class R>
void LerCampos(const Node& grupo, std::span<const Campo<R>> campos, R& r) {
  std::vector<bool> lidos(campos.size());
  for (const Node& v : grupo.Children()) Aplicar(v, campos, lidos, r);
}

using CampoR = Campo<TRetornoManager>;
using R = TRetornoManager;

// Where the fields of an answer element stand.
enum class Onde {
  Filhos,  // its child elements
  Grupo,   // the child elements of its first child (the "inf..." element)
  Inf,     // the child elements of each of its infEvento children
};

// A kind of answer element (a child of the answer's root) and how it is read.
struct Tipo {
  const char* elemento;
  std::span<const CampoR> campos;
  Onde onde = Onde::Filhos;
  const char* repete = nullptr;  // read each child of this name instead of the element itself
  const char* evento = nullptr;  // only an event group of this tpEvento counts
  void (*depois)(R&) = nullptr;  // runs after each group read
};

// The one answer reader: the root's own fields (those the root holds directly), then every child of
// the root by the kinds that name it, in the answer's order (each group by every kind that reads it).
void Ler(const Node& raiz, std::span<const CampoR> proprios, std::span<const Tipo> tipos, R& r) {
  std::vector<bool> lidos(proprios.size());
  for (const Node& c : raiz.Children()) {
    Aplicar(c, proprios, lidos, r);
    std::vector<const Tipo*> deste;
    for (const Tipo& t : tipos)
      if (E(c, t.elemento)) deste.push_back(&t);
    if (deste.empty()) continue;
    const char* repete = deste.front()->repete;  // the kinds of one element repeat the same groups
    for (const Node& g : repete ? c.Children(repete) : std::vector<Node>{c})
      for (const Tipo* t : deste) {
        if (t->onde == Onde::Inf) {
          for (const Node& inf : g.Children("infEvento")) LerCampos(inf, t->campos, r);
          continue;
        }
        Node onde = t->onde == Onde::Grupo ? Grupo(g) : g;
        if (t->evento) {
          Node tp = onde ? onde.Child("tpEvento") : Node();
          if (!tp || tp.Text() != t->evento) continue;
        }
        LerCampos(onde, t->campos, r);
        if (t->depois) t->depois(r);
      }
  }
}

// Reads one answer into a new record and hands it over with the whole answer; an answer without a
// document element leaves the caller's record as it was. aTipos gives the kinds for the answer's root.
template <class F>
void LerRespostaCom(const std::string& aXml, std::span<const CampoR> aProprios, F aTipos, R& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  R r;
  Ler(resp.raiz, aProprios, aTipos(resp.raiz), r);
  r.XML = Linhas(aXml);
  aRetorno = r;
}
void LerResposta(const std::string& aXml, std::span<const CampoR> aProprios, std::span<const Tipo> aTipos,
                 R& aRetorno) {
  LerRespostaCom(aXml, aProprios, [aTipos](const Node&) { return aTipos; }, aRetorno);
}

// ---- The answer kinds

// The protocol group of an NF-e, CT-e or MDF-e: key, protocol and reception time.
constexpr std::array<CampoR, 3> Protocolo(const char* aChave) {
  return {{{aChave, &R::chaveAcesso}, {"nProt", &R::protocolo}, {"dhRecbto", &R::dataAutorizacao, Forma::Data}}};
}
// The cancellation (110111) or closing (110112) event inside a document query: key, protocol, time.
constexpr std::array<CampoR, 3> Evento(const char* aChave, std::string R::*aProtocolo, std::string R::*aData) {
  return {{{aChave, &R::chaveAcesso}, {"nProt", aProtocolo}, {"dhRegEvento", aData, Forma::Data}}};
}
constexpr auto kProtNFe = Protocolo("chNFe"), kProtCTe = Protocolo("chCTe"), kProtMDFe = Protocolo("chMDFe");
constexpr auto kCancNFe = Evento("chNFe", &R::protocoloCancelamento, &R::dataCancelamento),
               kCancCTe = Evento("chCTe", &R::protocoloCancelamento, &R::dataCancelamento),
               kCancMDFe = Evento("chMDFe", &R::protocoloCancelamento, &R::dataCancelamento),
               kEncMDFe = Evento("chMDFe", &R::protocoloEncerramento, &R::dataEncerramento);

const CampoR kStatus[] = {{"cStat", &R::situacao}, {"xMotivo", &R::descricaoRetorno}};
const CampoR kSituacao[] = {{"cStat", &R::situacao}, {"xMotivo", &R::descricaoSituacao}};
const CampoR kSituacaoPrimeira[] = {
    {"cStat", &R::situacao, Forma::Texto, nullptr, true},
    {"xMotivo", &R::descricaoSituacao, Forma::Texto, nullptr, true}};
const CampoR kRecibo[] = {{"nRec", &R::recibo, Forma::Texto, nullptr, true}};

const Tipo kEnvioLote[] = {{"infRec", kRecibo},
                           {"protMDFe", kProtMDFe, Onde::Grupo},
                           {"protCTe", kProtCTe, Onde::Grupo}};

const CampoR kCCeCTe[] = {
    {"chCTe", &R::chaveAcesso}, {"nProt", &R::protocolo}, {"dhRegEvento", &R::dataAutorizacao, Forma::Data},
    {"cStat", &R::situacao}, {"xMotivo", &R::descricaoSituacao}};
const CampoR kCCeNFe[] = {
    {"xMotivo", &R::descricaoRetorno}, {"cStat", &R::situacao}, {"dhRegEvento", &R::dataAutorizacao, Forma::Data},
    {"nProt", &R::protocolo}};
const Tipo kEventoCCeNFe[] = {{"retEnvEvento", kCCeNFe, Onde::Inf, "retEvento"}};
const Tipo kEventoCCeCTe[] = {{"infEvento", kCCeCTe}, {"retEnvEvento", kCCeNFe, Onde::Inf, "retEvento"}};

const CampoR kCancRetNFe[] = {
    {"chNFe", &R::chaveAcesso}, {"nProt", &R::protocoloCancelamento}, {"dhRecbto", &R::dataCancelamento, Forma::Data}};
const CampoR kEventoConsulta[] = {
    {"cStat", &R::situacao}, {"xMotivo", &R::descricaoSituacao}, {"chNFe", &R::chaveAcesso},
    {"nProt", &R::protocoloCancelamento}, {"dhRegEvento", &R::dataCancelamento, Forma::Data}};
const Tipo kConsultaDocumento[] = {
    {"protNFe", kProtNFe, Onde::Grupo},
    {"retCancNFe", kCancRetNFe, Onde::Grupo},
    {"protMDFe", kProtMDFe, Onde::Grupo},
    {"protCTe", kProtCTe, Onde::Grupo},
    {"procEventoNFe", kCancNFe, Onde::Grupo, "retEvento", "110111"},
    {"procEventoCTe", kCancCTe, Onde::Grupo, "retEventoCTe", "110111"},
    {"procEventoMDFe", kCancMDFe, Onde::Grupo, "retEventoMDFe", "110111"},
    {"procEventoMDFe", kEncMDFe, Onde::Grupo, "retEventoMDFe", "110112"},
    {"retEnvEvento", kEventoConsulta, Onde::Grupo, "retEvento"}};

const CampoR kCancEnvNFe[] = {
    {"chNFe", &R::chaveAcesso}, {"cStat", &R::codigoRetorno}, {"nProt", &R::protocoloCancelamento},
    {"dhRegEvento", &R::dataCancelamento, Forma::Data}, {"xMotivo", &R::descricaoRetorno},
    {"xEvento", &R::descricaoRetorno, Forma::Acrescenta, &R::descricaoRetorno}};
// The status field goes to the state (the CT-e cancellation compares it with "219") and to the code
// the cancellations accept (135, and 101 for CT-e); the reason to both texts.
const CampoR kCancCTeMDFe[] = {
    {"chCTe", &R::chaveAcesso},   {"chMDFe", &R::chaveAcesso},
    {"nProt", &R::protocoloCancelamento}, {"cStat", &R::situacao},
    {"cStat", &R::codigoRetorno}, {"dhRegEvento", &R::dataCancelamento, Forma::Data},
    {"xMotivo", &R::descricaoSituacao}, {"xMotivo", &R::descricaoRetorno}};
const CampoR kCancRetEvento[] = {
    {"chNFe", &R::chaveAcesso}, {"cStat", &R::situacao}, {"nProt", &R::protocoloCancelamento},
    {"dhRegEvento", &R::dataCancelamento, Forma::Data}, {"xMotivo", &R::descricaoSituacao},
    {"xEvento", &R::descricaoRetorno, Forma::Acrescenta, &R::descricaoSituacao}};
// A reason without an event text still reaches the answer shown to the user.
void RetornoDaSituacao(R& r) {
  if (!Trim(r.descricaoSituacao).empty() && Trim(r.descricaoRetorno).empty()) r.descricaoRetorno = r.descricaoSituacao;
}
const Tipo kEventoCancelamento[] = {
    {"retEnvEvento", kCancEnvNFe, Onde::Grupo, "retEvento"},
    {"infEvento", kCancCTeMDFe},
    {"retEvento", kCancRetEvento, Onde::Grupo, nullptr, nullptr, RetornoDaSituacao}};
const CampoR kLoteEvento[] = {
    {"cStat", &R::codigoRetorno}, {"xMotivo", &R::descricaoRetorno}, {"xMotivo", &R::descricaoSituacao}};

const CampoR kInutilizacao[] = {
    {"cStat", &R::codigoRetorno}, {"dhRecbto", &R::dataAutorizacao, Forma::Data}, {"xMotivo", &R::descricaoRetorno},
    {"nProt", &R::protocolo}};
const Tipo kInutilizacaoTipos[] = {{"infInut", kInutilizacao}};

using RR = U_KORDA::TRetornoRecibo;
const Campo<RR> kRecibos[] = {
    {"nRec", &RR::nRec}, {"cStat", &RR::cStat}, {"dhRecbto", &RR::dhRecbto, Forma::Data}, {"xMotivo", &RR::xMotivo}};
const CampoR kProtRecibo[] = {
    {"chNFe", &R::chaveAcesso}, {"cStat", &R::situacao}, {"nProt", &R::protocolo},
    {"dhRecbto", &R::dataAutorizacao, Forma::Data}, {"xMotivo", &R::descricaoSituacao}};

using RE = U_KORDA::TRecEvento;
const Campo<RE> kEvento[] = {
    {"nProt", &RE::protocolo}, {"dhRegEvento", &RE::data, Forma::Data}, {"tpEvento", &RE::codigoEvento},
    {"tpEvento", &RE::evento, Forma::Evento}, {"cStat", &RE::situacao}, {"xMotivo", &RE::retorno}};

}  // namespace

void lerRetornoStatusServico(const std::string& aXml, TRetornoManager& aRetorno) {
  LerResposta(aXml, kStatus, {}, aRetorno);
}

void lerRetornoEnvioLote(const std::string& aXml, TRetornoManager& aRetorno) {
  // The root's own status and reason: the first of each (empty when the answer lacks them).
  LerResposta(aXml, kSituacaoPrimeira, kEnvioLote, aRetorno);
}

void lerRetornoEventoCCe(const std::string& aXml, TRetornoManager& aRetorno) {
  LerRespostaCom(
      aXml, {},
      [](const Node& raiz) {
        return E(raiz, "retEventoCTe") ? std::span<const Tipo>(kEventoCCeCTe) : std::span<const Tipo>(kEventoCCeNFe);
      },
      aRetorno);
}

void lerRetornoConsultaDocumento(const std::string& aXml, TRetornoManager& aRetorno) {
  LerResposta(aXml, kSituacao, kConsultaDocumento, aRetorno);
}

void lerRetornoConsultaRecibo(const std::string& aXml, int aQtdeDocumentos, U_KORDA::TRetornoRecibo& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  U_KORDA::TRetornoRecibo r;
  r.protNFe.resize(static_cast<size_t>(std::max(aQtdeDocumentos, 0)));
  size_t proximo = 0;
  LerCampos<RR>(resp.raiz, kRecibos, r);
  for (const Node& c : resp.raiz.Children("protNFe")) {
    // A protocol beyond the count the caller expected is kept as a further entry: it is the
    // tax authority's word on a document of the batch and must not be lost.
    if (proximo >= r.protNFe.size()) r.protNFe.emplace_back();
    TRetornoManager& e = r.protNFe[proximo++];
    LerCampos<R>(Grupo(c), kProtRecibo, e);
    e.XML = Linhas(aXml);
  }
  aRetorno = r;
}

void lerRetornoEventoCancelamento(const std::string& aXml, TRetornoManager& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  // A batch the authority refuses as a whole (501, 108 ...) has no retEvento: its own status and
  // reason are the answer the user reads, as an event's would be.
  const Node lote = E(resp.raiz, "retEnvEvento") ? resp.raiz : resp.raiz.Child("retEnvEvento");
  R r;
  if (lote && lote.Children("retEvento").empty()) LerCampos<R>(lote, kLoteEvento, r);
  else Ler(resp.raiz, {}, kEventoCancelamento, r);
  r.XML = Linhas(aXml);
  aRetorno = r;
}

void lerRetornoInutilizacao(const std::string& aXml, TRetornoManager& aRetorno) {
  LerResposta(aXml, {}, kInutilizacaoTipos, aRetorno);
}

void lerRetornoEventos(const std::string& aXml, U_KORDA::TRetEventos& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  U_KORDA::TRetEventos r;
  size_t qtde = 0;
  for (const Node& c : resp.raiz.Children())
    if (E(c, "procEventoNFe") || E(c, "procEventoCTe") || E(c, "retEvento")) ++qtde;
  r.Eventos.resize(qtde);
  size_t proximo = 0;
  auto preencher = [&](const Node& grupo) {
    // A process element holding more than one answer still finds room: entries are added, never
    // written past the end.
    if (proximo >= r.Eventos.size()) r.Eventos.emplace_back();
    LerCampos<RE>(Grupo(grupo), kEvento, r.Eventos[proximo++]);
  };
  for (const Node& c : resp.raiz.Children()) {
    if (E(c, "cStat") && c.Text() == "656") throw rtl::Exception("656 - Consumo Indevido");
    if (E(c, "procEventoNFe")) {
      for (const Node& ev : c.Children("retEvento")) preencher(ev);
    } else if (E(c, "retEvento")) {
      preencher(c);
    } else if (E(c, "procEventoCTe")) {
      for (const Node& ev : c.Children("retEventoCTe")) preencher(ev);
    }
  }
  r.Xml = Linhas(aXml);
  aRetorno = r;
}

std::string retornarSituacaoPorCodigo(int aCodigo) {
  switch (aCodigo) {
    case 1:
    case 100:
    case 138: return "A";
    case 3:
    case 101:
    case 135:
    case 151: return "C";
    case 103:
    case 104:
    case 105:
    case 204:
    case 501: return "P";
    case 110: return "G";
    case 132: return "E";
    case 656: return "X";
    default: return "D";
  }
}

std::string retornarSituacaoEvento(int aCodigo) { return aCodigo == 135 ? "A" : "P"; }

std::string retornarDescricaoEvento(const std::string& aTipoEvento) {
  switch (rtl::StrToInt(aTipoEvento)) {
    case 110110: return "Carta de Correção";
    case 110111: return "Cancelamento";
    case 110112: return "Encerramento";
    default: return "";
  }
}

std::string formatarDataHoraRetorno(const std::string& aDataHora) {
  if (aDataHora.empty()) return {};
  std::string s = U_Utilitarios::SubstituiCaractere(aDataHora.substr(0, 19), 'T', ' ');
  auto parte = [&](size_t inicio, size_t n) { return inicio < s.size() ? s.substr(inicio, n) : std::string(); };
  return parte(8, 2) + "/" + parte(5, 2) + "/" + parte(0, 4) + " " + parte(11, 8);
}

std::string formatarDataHoraEvento(const std::string& aFuso, rtl::TDateTime aDataHora) {
  std::string s = rtl::FormatDateTime("yyyy-mm-dd", aDataHora) + "T" + rtl::FormatDateTime("hh:nn:ss", aDataHora);
  if (!aFuso.empty()) s += aFuso;
  return s;
}

std::string extrairValorTag(const std::string& aTexto, const std::string& aTagAbre, const std::string& aTagFecha) {
  const auto abre = aTexto.find(aTagAbre);
  if (abre == std::string::npos) return {};
  const auto fecha = aTexto.find(aTagFecha);
  if (fecha == std::string::npos) return {};
  const auto inicio = abre + aTagAbre.size() + 1;  // skips the ">" that closes the opening tag
  if (fecha <= inicio) return {};
  return aTexto.substr(inicio, fecha - inicio);
}

}  // namespace U_RetornoEdoc
