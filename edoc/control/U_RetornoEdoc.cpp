#include "edoc/control/U_RetornoEdoc.h"

#include <algorithm>
#include <memory>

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

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n";
  auto a = s.find_first_not_of(ws);
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// Parses the answer and hands back its document element (empty when there is none); a malformed
// answer raises before the caller's record is touched.
struct Resposta {
  xml::Document doc;
  Node raiz;
  explicit Resposta(const std::string& aXml) : doc(xml::Document::Parse(aXml)), raiz(doc.Root()) {}
};

// The protocol group of a CT-e/MDF-e (or NF-e) answer: key, protocol and reception time.
void LerProtocolo(const Node& grupo, const char* chave, TRetornoManager& r) {
  for (const Node& c : Grupo(grupo).Children()) {
    if (E(c, chave)) r.chaveAcesso = c.Text();
    else if (E(c, "nProt")) r.protocolo = c.Text();
    else if (E(c, "dhRecbto")) r.dataAutorizacao = Data(c);
  }
}

// The cancellation (110111) or, for MDF-e, closing (110112) event inside a document query.
void LerEventoConsulta(const Node& retEvento, const char* chave, bool encerramento, TRetornoManager& r) {
  Node inf = Grupo(retEvento);
  if (!inf) return;
  Node tp = inf.Child("tpEvento");
  std::string tipo = tp ? tp.Text() : std::string();
  bool cancelamento = tipo == "110111";
  bool encerra = encerramento && tipo == "110112";
  if (!cancelamento && !encerra) return;
  for (const Node& c : inf.Children()) {
    if (E(c, chave)) r.chaveAcesso = c.Text();
    else if (E(c, "nProt")) (cancelamento ? r.protocoloCancelamento : r.protocoloEncerramento) = c.Text();
    else if (E(c, "dhRegEvento")) (cancelamento ? r.dataCancelamento : r.dataEncerramento) = Data(c);
  }
}

std::string TextoFilho(const Node& pai, const char* nome) {
  for (const Node& c : pai.Children())
    if (E(c, nome)) return c.Text();
  return {};
}

}  // namespace

void lerRetornoStatusServico(const std::string& aXml, TRetornoManager& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  TRetornoManager r;
  for (const Node& c : resp.raiz.Children()) {
    if (E(c, "cStat")) r.situacao = c.Text();
    else if (E(c, "xMotivo")) r.descricaoRetorno = c.Text();
  }
  r.XML = Linhas(aXml);
  aRetorno = r;
}

void lerRetornoEnvioLote(const std::string& aXml, TRetornoManager& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  TRetornoManager r;
  // The root's own status and reason (empty when the answer lacks them).
  const std::string cStat = TextoFilho(resp.raiz, "cStat");
  const std::string xMotivo = TextoFilho(resp.raiz, "xMotivo");
  for (const Node& c : resp.raiz.Children()) {
    r.situacao = cStat;
    r.descricaoSituacao = xMotivo;
    if (E(c, "infRec")) {
      Node nRec = c.Child("nRec");
      if (nRec) r.recibo = nRec.Text();
    } else if (E(c, "protMDFe")) {
      LerProtocolo(c, "chMDFe", r);
    } else if (E(c, "protCTe")) {
      LerProtocolo(c, "chCTe", r);
    }
  }
  r.XML = Linhas(aXml);
  aRetorno = r;
}

void lerRetornoEventoCCe(const std::string& aXml, TRetornoManager& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  TRetornoManager r;
  const bool cte = E(resp.raiz, "retEventoCTe");
  for (const Node& c : resp.raiz.Children()) {
    if (cte && E(c, "infEvento")) {
      for (const Node& v : c.Children()) {
        if (E(v, "chCTe")) r.chaveAcesso = v.Text();
        else if (E(v, "nProt")) r.protocolo = v.Text();
        else if (E(v, "dhRegEvento")) r.dataAutorizacao = Data(v);
        else if (E(v, "cStat")) r.situacao = v.Text();
        else if (E(v, "xMotivo")) r.descricaoSituacao = v.Text();
      }
    } else if (E(c, "retEnvEvento")) {
      for (const Node& ret : c.Children("retEvento"))
        for (const Node& inf : ret.Children("infEvento"))
          for (const Node& v : inf.Children()) {
            if (E(v, "xMotivo")) r.descricaoRetorno = v.Text();
            else if (E(v, "cStat")) r.situacao = v.Text();
            else if (E(v, "dhRegEvento")) r.dataAutorizacao = Data(v);
            else if (E(v, "nProt")) r.protocolo = v.Text();
          }
    }
  }
  r.XML = Linhas(aXml);
  aRetorno = r;
}

void lerRetornoConsultaDocumento(const std::string& aXml, TRetornoManager& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  TRetornoManager r;
  for (const Node& c : resp.raiz.Children()) {
    if (E(c, "cStat")) {
      r.situacao = c.Text();
    } else if (E(c, "xMotivo")) {
      r.descricaoSituacao = c.Text();
    } else if (E(c, "protNFe")) {
      LerProtocolo(c, "chNFe", r);
    } else if (E(c, "retCancNFe")) {
      for (const Node& v : Grupo(c).Children()) {
        if (E(v, "chNFe")) r.chaveAcesso = v.Text();
        else if (E(v, "nProt")) r.protocoloCancelamento = v.Text();
        else if (E(v, "dhRecbto")) r.dataCancelamento = Data(v);
      }
    } else if (E(c, "protMDFe")) {
      LerProtocolo(c, "chMDFe", r);
    } else if (E(c, "protCTe")) {
      LerProtocolo(c, "chCTe", r);
    } else if (E(c, "procEventoNFe")) {
      for (const Node& ev : c.Children("retEvento")) LerEventoConsulta(ev, "chNFe", false, r);
    } else if (E(c, "procEventoCTe")) {
      for (const Node& ev : c.Children("retEventoCTe")) LerEventoConsulta(ev, "chCTe", false, r);
    } else if (E(c, "procEventoMDFe")) {
      for (const Node& ev : c.Children("retEventoMDFe")) LerEventoConsulta(ev, "chMDFe", true, r);
    } else if (E(c, "retEnvEvento")) {
      for (const Node& ev : c.Children("retEvento"))
        for (const Node& v : Grupo(ev).Children()) {
          if (E(v, "cStat")) r.situacao = v.Text();
          else if (E(v, "xMotivo")) r.descricaoSituacao = v.Text();
          else if (E(v, "chNFe")) r.chaveAcesso = v.Text();
          else if (E(v, "nProt")) r.protocoloCancelamento = v.Text();
          else if (E(v, "dhRegEvento")) r.dataCancelamento = Data(v);
        }
    }
  }
  r.XML = Linhas(aXml);
  aRetorno = r;
}

void lerRetornoConsultaRecibo(const std::string& aXml, int aQtdeDocumentos, U_KORDA::TRetornoRecibo& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  U_KORDA::TRetornoRecibo r;
  r.protNFe.resize(static_cast<size_t>(std::max(aQtdeDocumentos, 0)));
  size_t proximo = 0;
  for (const Node& c : resp.raiz.Children()) {
    if (E(c, "nRec")) {
      r.nRec = c.Text();
    } else if (E(c, "cStat")) {
      r.cStat = c.Text();
    } else if (E(c, "dhRecbto")) {
      r.dhRecbto = Data(c);
    } else if (E(c, "xMotivo")) {
      r.xMotivo = c.Text();
    } else if (E(c, "protNFe")) {
      // A protocol beyond the count the caller expected is kept as a further entry: it is the
      // tax authority's word on a document of the batch and must not be lost.
      if (proximo >= r.protNFe.size()) r.protNFe.emplace_back();
      TRetornoManager& e = r.protNFe[proximo++];
      for (const Node& v : Grupo(c).Children()) {
        if (E(v, "chNFe")) e.chaveAcesso = v.Text();
        else if (E(v, "cStat")) e.situacao = v.Text();
        else if (E(v, "nProt")) e.protocolo = v.Text();
        else if (E(v, "dhRecbto")) e.dataAutorizacao = Data(v);
        else if (E(v, "xMotivo")) e.descricaoSituacao = v.Text();
      }
      e.XML = Linhas(aXml);
    }
  }
  aRetorno = r;
}

void lerRetornoEventoCancelamento(const std::string& aXml, TRetornoManager& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  TRetornoManager r;
  for (const Node& c : resp.raiz.Children()) {
    if (E(c, "retEnvEvento")) {
      for (const Node& ev : c.Children("retEvento"))
        for (const Node& v : Grupo(ev).Children()) {
          if (E(v, "chNFe")) r.chaveAcesso = v.Text();
          else if (E(v, "cStat")) r.codigoRetorno = v.Text();
          else if (E(v, "nProt")) r.protocoloCancelamento = v.Text();
          else if (E(v, "dhRegEvento")) r.dataCancelamento = Data(v);
          else if (E(v, "xMotivo")) r.descricaoRetorno = v.Text();
          else if (E(v, "xEvento")) r.descricaoRetorno = r.descricaoRetorno + ". " + v.Text();
        }
    } else if (E(c, "infEvento")) {
      for (const Node& v : c.Children()) {
        if (E(v, "chCTe") || E(v, "chMDFe")) r.chaveAcesso = v.Text();
        else if (E(v, "nProt")) r.protocoloCancelamento = v.Text();
        else if (E(v, "cStat")) r.situacao = v.Text();
        else if (E(v, "dhRegEvento")) r.dataCancelamento = Data(v);
        else if (E(v, "xMotivo")) r.descricaoSituacao = v.Text();
      }
    } else if (E(c, "retEvento")) {
      for (const Node& v : Grupo(c).Children()) {
        if (E(v, "chNFe")) r.chaveAcesso = v.Text();
        else if (E(v, "cStat")) r.situacao = v.Text();
        else if (E(v, "nProt")) r.protocoloCancelamento = v.Text();
        else if (E(v, "dhRegEvento")) r.dataCancelamento = Data(v);
        else if (E(v, "xMotivo")) r.descricaoSituacao = v.Text();
        else if (E(v, "xEvento")) r.descricaoRetorno = r.descricaoSituacao + ". " + v.Text();
      }
      if (!Trim(r.descricaoSituacao).empty() && Trim(r.descricaoRetorno).empty())
        r.descricaoRetorno = r.descricaoSituacao;
    }
  }
  r.XML = Linhas(aXml);
  aRetorno = r;
}

void lerRetornoInutilizacao(const std::string& aXml, TRetornoManager& aRetorno) {
  Resposta resp(aXml);
  if (!resp.raiz) return;
  TRetornoManager r;
  for (const Node& c : resp.raiz.Children()) {
    if (!E(c, "infInut")) continue;
    for (const Node& v : c.Children()) {
      if (E(v, "cStat")) r.codigoRetorno = v.Text();
      else if (E(v, "dhRecbto")) r.dataAutorizacao = Data(v);
      else if (E(v, "xMotivo")) r.descricaoRetorno = v.Text();
      else if (E(v, "nProt")) r.protocolo = v.Text();
    }
  }
  r.XML = Linhas(aXml);
  aRetorno = r;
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
    U_KORDA::TRecEvento& e = r.Eventos[proximo++];
    for (const Node& v : Grupo(grupo).Children()) {
      if (E(v, "nProt")) e.protocolo = v.Text();
      else if (E(v, "dhRegEvento")) e.data = Data(v);
      else if (E(v, "tpEvento")) {
        e.codigoEvento = v.Text();
        e.evento = retornarDescricaoEvento(e.codigoEvento);
      } else if (E(v, "cStat")) e.situacao = v.Text();
      else if (E(v, "xMotivo")) e.retorno = v.Text();
    }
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
