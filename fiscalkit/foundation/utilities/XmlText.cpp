#include "fiscalkit/foundation/XmlText.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/Accents.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/XmlEscape.h"
#include "platform/xml/Document.h"
#include "platform/xml/References.h"
#include "platform/xml/XmlError.h"

namespace {

constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";
constexpr const char* kAssinatura = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";

std::string Trocar(const std::string& s, std::string_view de, std::string_view para) {
  return rtl::StringReplace(s, de, para, rtl::rfReplaceAll);
}

// Text between the first start pattern and the first end tag; empty when either is missing or the
// end comes first.
std::string Entre(const std::string& aXml, const std::string& aInicio, std::size_t aSalto, const std::string& aFim) {
  const auto f = aXml.find(aFim);
  if (f == std::string::npos) return {};
  // A start that begins after the end tag gives nothing either way: it is looked for up to there.
  const auto p = std::string_view(aXml.data(), std::min(aXml.size(), f + aInicio.size())).find(aInicio);
  if (p == std::string::npos) return {};
  const std::size_t de = p + aSalto;
  if (f < de) return {};
  return aXml.substr(de, f - de);
}

std::string ValorTagSimples(const std::string& aTag, const std::string& aXml) {
  const std::string inicio = "<" + aTag + ">";
  return Entre(aXml, inicio, inicio.size(), "</" + aTag + ">");
}

std::string ElementoXml(const std::string& aTag, const std::string& aXml) {
  const auto p = aXml.find("<" + aTag + " ");
  const std::string fim = "</" + aTag + ">";
  const auto f = aXml.find(fim);
  if (p == std::string::npos || f == std::string::npos || f < p) return {};
  return aXml.substr(p, f + fim.size() - p);
}

std::string Reparar(std::string s) {
  for (auto [de, para] : {std::pair{"&amp;apos;", "&apos;"},
                          {"&amp;quot;", "&quot;"},
                          {"&amp;lt;", "&lt;"},
                          {"&amp;gt;", "&gt;"},
                          {"&amp;amp;", "&amp;"}})
    s = Trocar(s, de, para);
  return s;
}

// Parses the text; nothing when it is not XML (the selection then fails quietly).
std::optional<xml::Document> Analisar(const std::string& aXml) {
  try {
    return xml::Document::Parse(aXml);
  } catch (const xml::EXmlError&) {
    return std::nullopt;
  }
}

// Markups of the nodes an XPath selects; empty when the text is not XML.
std::vector<std::string> Selecionar(const std::string& aXml, const std::string& aXPath, bool aNamespaceNFe) {
  std::vector<std::string> out;
  auto doc = Analisar(aXml);
  if (!doc) return out;
  if (aNamespaceNFe) doc->AddSelectionNamespace("tec", kNsNFe);
  for (const auto& n : doc->SelectNodes(aXPath)) out.push_back(n.Markup());
  return out;
}

std::string Item(const std::vector<std::string>& itens, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < itens.size() ? itens[i] : std::string();
}

// The first Id attribute of the document; E is the family's exception.
template <typename E>
std::string IdDaNota(const std::string& aXml, const std::string& aPathLog) {
  auto doc = Analisar(aXml);
  if (doc && doc->EvaluateString("count(//@Id)") != "0") return doc->EvaluateString("string((//@Id)[1])");
  throw E("Campo Id não encontrado para nota fiscal", aPathLog);
}

}  // namespace

namespace vizCodes {

std::size_t Buscar(std::string_view aTexto, std::string_view aAgulha, std::size_t pos) {
  if (pos > aTexto.size()) return std::string::npos;
  if (aAgulha.empty()) return pos;
  const void* p = ::memmem(aTexto.data() + pos, aTexto.size() - pos, aAgulha.data(), aAgulha.size());
  return p ? static_cast<std::size_t>(static_cast<const char*>(p) - aTexto.data()) : std::string::npos;
}

std::size_t ProximaMarca(std::string_view aTexto, std::string_view aMarca, std::size_t pos) {
  auto fimDeNome = [](char c) { return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n'; };
  while ((pos = Buscar(aTexto, aMarca, pos)) != std::string::npos) {
    const std::size_t fim = pos + aMarca.size();
    if (fim < aTexto.size() && fimDeNome(aTexto[fim])) return pos;
    pos = fim;
  }
  return std::string::npos;
}

std::string Unescape(const std::string& aTexto) { return xml::UnescapeText(aTexto, xml::TBadReference::Keep); }

std::string ReplaceAmpersandToEntity(const std::string& aTexto) { return Trocar(aTexto, "&", "&amp;"); }

std::string GetValueTagXml(const std::string& aTag, const std::string& aXml) {
  auto doc = Analisar(aXml);
  if (!doc || !doc->Root()) return {};
  xml::Node n = doc->Root().Find(aTag);
  return n ? n.Text() : std::string();
}

}  // namespace vizCodes

namespace vizNFeUtils {
using namespace vizNFe;

std::string GetValueTag(const std::string& aTag, const std::string& aXml) {
  // An answer's NFe start tag declaring the layout's namespace reads as a plain NFe tag: the text is
  // read as if each declaration ending a tag, ` xmlns="..nfe">`, were a plain '>', without a copy of
  // it (a print or a batch is read for one small value). The declaration holds no '<' and a name no
  // blank or quote, so the tags found are those of the text so read, in the same order.
  static const std::string declaracao = std::string(" xmlns=\"") + kNsNFe + "\">";
  const std::string_view xml(aXml);
  constexpr auto npos = std::string_view::npos;
  // The first `abre` closed by '>' or by the declaration; `fim` gets the position past it.
  auto marca = [&](const std::string& abre, std::size_t& fim) {
    for (std::size_t p = xml.find(abre); p != npos; p = xml.find(abre, p + 1)) {
      const std::size_t q = p + abre.size();
      if (q < xml.size() && xml[q] == '>') {
        fim = q + 1;
        return p;
      }
      if (xml.substr(q, declaracao.size()) == declaracao) {
        fim = q + declaracao.size();
        return p;
      }
    }
    return npos;
  };
  std::size_t fimFecha = 0, fimAbre = 0;
  const std::size_t fecha = marca("</" + aTag, fimFecha);
  if (fecha == npos) return {};
  const std::size_t abre = marca("<" + aTag, fimAbre);
  if (abre == npos || abre > fecha || fimAbre > fecha) return {};
  std::string valor(xml.substr(fimAbre, fecha - fimAbre));
  if (valor.find(declaracao) != std::string::npos) valor = Trocar(valor, declaracao, ">");
  return valor;
}

std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho, const std::string& aXml) {
  return GetValueTag(aTagFilho, GetValueTag(aTagPai, aXml));
}

std::string ValorDoRetEvento(const std::string& aTag, const std::string& aXml) {
  // A start tag named retEvento alone: never the batch's "<retEnvEvento" nor a longer name.
  const std::size_t p = vizCodes::ProximaMarca(aXml, "<retEvento", 0);
  if (p == std::string::npos) return {};
  return GetValueTag(aTag, aXml.substr(p, aXml.find("</retEvento>", p) - p));
}

std::string ObterNumeroRecibo(const std::string& aXml) { return GetValueTag("nRec", aXml); }

std::string EscapeXml(const std::string& aTexto) {
  // The NF-e writers escape every value they assign: most hold nothing to escape.
  if (aTexto.find_first_of("'\"<>&") == std::string::npos) return aTexto;
  std::string s = Trocar(aTexto, "'", "&apos;");
  s = Trocar(s, "\"", "&quot;");
  if (s.find("CDATA[") == std::string::npos) {
    s = Trocar(s, "<", "&lt;");
    s = Trocar(s, ">", "&gt;");
  }
  s = Reparar(vizCodes::ReplaceAmpersandToEntity(s));
  s = Trocar(s, "&#39", "&#39;");
  return Trocar(s, "&#39;;", "&#39;");
}

bool PossuiCaracteresEscapados(const std::string& aTexto) {
  if (aTexto.find('&') == std::string::npos) return false;
  for (auto e : {"&apos;", "&quot;", "&lt;", "&gt;", "&amp;"})
    if (rtl::ContainsText(aTexto, e)) return true;
  return false;
}

bool IsSignedXml(const std::string& aXml) { return aXml.find(kAssinatura) != std::string::npos; }

bool CompareDigValLogs(const std::string& aXmlEnvio, const std::string& aXmlInfProt) {
  return GetValueTag("DigestValue", aXmlEnvio) == GetValueTag("digVal", aXmlInfProt);
}

bool PossuiCStatProcessado(const std::string& aXml) {
  const std::string cStat = GetValueTag("cStat", aXml);
  for (auto c : {"100", "110", "150", "301", "302"})
    if (rtl::SameText(cStat, c)) return true;
  return false;
}

std::string ObterIdNota(const std::string& aXml, const std::string& aPathLog) {
  return IdDaNota<EvizNFeException>(aXml, aPathLog);
}

}  // namespace vizNFeUtils

namespace vizNFCeUtils {
using namespace vizNFCe;

std::string GetValueTag(const std::string& aTag, const std::string& aXml) { return ValorTagSimples(aTag, aXml); }

std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho, const std::string& aXml) {
  return GetValueTag(aTagFilho, GetValueTag(aTagPai, aXml));
}

TValoresTags::TValoresTags(const std::string& aXml, std::initializer_list<std::string_view> aTags) : xml_(aXml) {
  for (std::string_view t : aTags)
    if (!t.empty()) tags_.push_back({t});
  // Every "<tag>" and "</tag>" starts at a '<': each is looked at once, until every tag has both.
  std::size_t faltam = 2 * tags_.size();
  const char* const ini = aXml.data();
  const char* const fim = ini + aXml.size();
  for (const char* p = ini; faltam > 0 && p < fim;) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(fim - p)));
    if (!p) break;
    const bool fecha = p + 1 < fim && p[1] == '/';
    const char* nome = p + (fecha ? 2 : 1);
    for (Tag& t : tags_) {
      std::size_t& onde = fecha ? t.fecha : t.abre;
      if (onde != std::string::npos || static_cast<std::size_t>(fim - nome) <= t.nome.size() || nome[0] != t.nome[0] ||
          nome[t.nome.size()] != '>' || std::memcmp(nome, t.nome.data(), t.nome.size()) != 0)
        continue;
      onde = static_cast<std::size_t>(p - ini);
      --faltam;
    }
    ++p;
  }
}

std::string TValoresTags::Valor(std::string_view aTag) const {
  for (const Tag& t : tags_) {
    if (t.nome != aTag) continue;
    // As Entre: nothing when either is missing or the content would end before it starts.
    if (t.fecha == std::string::npos || t.abre == std::string::npos || t.abre > t.fecha) return {};
    const std::size_t de = t.abre + t.nome.size() + 2;
    return t.fecha < de ? std::string() : xml_.substr(de, t.fecha - de);
  }
  return GetValueTag(std::string(aTag), xml_);
}

std::string TValoresTags::ValorFilho(std::string_view aTagPai, const std::string& aTagFilho) const {
  return GetValueTag(aTagFilho, Valor(aTagPai));
}

std::string ObterValorTag(const std::string& aTag, const std::string& aXml, const std::string& aTagPai) {
  return aTagPai.empty() ? GetValueTag(aTag, aXml) : GetValueTagFilho(aTagPai, aTag, aXml);
}

std::string ObterNumeroRecibo(const std::string& aXml) { return vizCodes::GetValueTagXml("nRec", aXml); }

std::string EscapeXml(const std::string& aTexto) {
  std::string s = Trocar(aTexto, "'", "&apos;");
  s = Trocar(s, "\"", "&quot;");
  s = Trocar(s, "<", "&lt;");
  s = Trocar(s, ">", "&gt;");
  return Reparar(Trocar(s, "&", "&amp;"));
}

std::string RemoverCDATA(const std::string& aTexto) {
  return rtl::StringReplace(rtl::StringReplace(aTexto, "<![CDATA[", "", rtl::rfReplaceAll | rtl::rfIgnoreCase), "]]>",
                            "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
}

bool IsSignedXml(const std::string& aXml) { return aXml.find(kAssinatura) != std::string::npos; }

bool CompareDigValLogs(const std::string& aXmlEnvio, const std::string& aXmlInfProt) {
  return vizCodes::GetValueTagXml("DigestValue", aXmlEnvio) == vizCodes::GetValueTagXml("digVal", aXmlInfProt);
}

std::string ObterIdNota(const std::string& aXml, const std::string& aPathLog) {
  return IdDaNota<EvizNFCeException>(aXml, aPathLog);
}

std::string RemoveHeaderXml(const std::string& aXml) {
  auto doc = Analisar(aXml);
  return doc && doc->Root() ? doc->Root().Markup() : std::string();
}

int ObterNumEventos(const std::string& aXml) {
  return static_cast<int>(Selecionar(aXml, "//*[local-name()=\"infEvento\"]", false).size());
}

std::string ObterEvento(int aIndex, const std::string& aXml) {
  return Item(Selecionar(aXml, "//*[local-name()=\"infEvento\"]", false), aIndex);
}

std::string SelecionarNotasXml(int Index, const std::string& aXml, bool aProc, bool aUsarNamespace) {
  return SelecionarNosXml(Index, aXml, aProc ? "nfeProc" : "infNFe", aUsarNamespace);
}

std::string SelecionarNosXml(int Index, const std::string& aXml, const std::string& aTag, bool aUsarNamespace) {
  // The element name reaches the XPath only when it is a plain XML name.
  for (char c : aTag)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return {};
  if (aTag.empty()) return {};
  return Item(Selecionar(aXml, (aUsarNamespace ? ".//tec:" : ".//") + aTag, aUsarNamespace), Index);
}

}  // namespace vizNFCeUtils

namespace vizCTeUtils {

std::string GetValueTag(const std::string& aTag, const std::string& aXml) {
  return Entre(aXml, "<" + aTag, aTag.size() + 2, "</" + aTag + ">");
}

std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho, const std::string& aXml) {
  return GetValueTag(aTagFilho, GetValueTag(aTagPai, aXml));
}

std::string ExtrairElementoXml(const std::string& aTag, const std::string& aXml) { return ElementoXml(aTag, aXml); }

std::string EscapeXml(const std::string& aTexto) { return rtl::XmlEscape(aTexto); }

std::string UnEscapeXml(const std::string& aTexto) {
  std::string s = Trocar(aTexto, "&amp;", "&");
  s = Trocar(s, "&lt;", "<");
  s = Trocar(s, "&gt;", ">");
  s = Trocar(s, "&quot;", "\"");
  return Trocar(s, "&apos;", "'");
}

std::string CorrigirEntidadesDuplicadas(const std::string& aTexto) { return Reparar(aTexto); }

std::string ExtractEscapedContent(const std::string& aTexto) {
  const auto p = aTexto.find("&lt;");
  if (p == std::string::npos) return {};
  std::string resto = aTexto.substr(p);
  const auto fim = resto.find('<');
  if (fim != std::string::npos) resto.erase(fim);
  return UnEscapeXml(resto);
}

std::string RemoverAcentos(const std::string& aTexto) {
  return rtl::TransliterateListed(aTexto, rtl::kLetrasAcentuadasOrdinais);
}

std::string RemoverEspacosDuplosTag(const std::string& aTag, const std::string& aXml) {
  const std::string valor = TvizCTEUtilsXml::GetValueTag(aTag, aXml);
  std::string limpo = valor;
  for (auto p = limpo.find("  "); p != std::string::npos; p = limpo.find("  ")) limpo.erase(p, 2);
  if (valor.empty() || limpo == valor) return aXml;
  return rtl::StringReplace(aXml, valor, limpo, rtl::rfReplaceAll | rtl::rfIgnoreCase);
}

std::string TvizCTEUtilsXml::GetValueTag(const std::string& aTag, const std::string& aTxt) {
  std::string fim = "</" + aTag + ">";
  // A tag given with its own ">" ("CTeSimp>") is read as the plain tag; its value then starts
  // right after that ">".
  std::size_t salto = aTag.size() + 2;
  if (fim.find(">>") != std::string::npos) {
    fim.pop_back();
    salto = aTag.size() + 1;
  }
  return Entre(aTxt, "<" + aTag, salto, fim);
}

bool TvizCTEUtilsXml::CompareDigValLogsCTe(const std::string& aXmlEnvio, const std::string& aXmlInfProt) {
  return GetValueTag("DigestValue", aXmlEnvio) == GetValueTag("digVal", aXmlInfProt);
}

namespace {
// The file's content when the text names an existing file, else the text itself.
std::string ConteudoOuTexto(const std::string& aTexto) {
  return aTexto.size() < 4096 && vizPaths::FileExists(aTexto) ? vizPaths::LoadFromFile(aTexto) : aTexto;
}
bool TipoSimplificado(const std::string& d) { return d == "5" || d == "6"; }
}  // namespace

bool TvizCTEUtilsXml::isTx2Simplificado(const std::string& aTX2) {
  const std::string texto = ConteudoOuTexto(aTX2);
  // The digit right after "tpCTe_18=", in any case.
  const std::string marca = "tpcte_18=";
  const std::string minusculo = rtl::LowerCase(texto);
  const auto p = minusculo.find(marca);
  if (p == std::string::npos || p + marca.size() >= texto.size()) return false;
  return TipoSimplificado(texto.substr(p + marca.size(), 1));
}

bool TvizCTEUtilsXml::isXMlSimplificado(const std::string& aXml) {
  const std::string texto = ConteudoOuTexto(aXml);
  if (GetValueTag("CTeSimp", texto).empty()) return false;
  return TipoSimplificado(GetValueTag("tpCTe", vizCTeUtils::GetValueTagFilho("infCte", "ide", texto)));
}

}  // namespace vizCTeUtils

namespace vizMDFeUtils {

std::string GetValueTag(const std::string& aTag, const std::string& aXml) { return ValorTagSimples(aTag, aXml); }

std::string ExtrairElementoXml(const std::string& aTag, const std::string& aXml) { return ElementoXml(aTag, aXml); }

std::string CorrigirEntidadesDuplicadas(const std::string& aTexto) {
  return Trocar(Reparar(aTexto), "&amp;#39;", "&apos;");
}

}  // namespace vizMDFeUtils
