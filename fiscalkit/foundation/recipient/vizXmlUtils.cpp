/*
 * Cuts, counts, reads, cleans and validates XML of NF-e, CT-e and MDF-e. Two techniques stand side
 * by side: plain text scanning, which also works on text that is not well formed, and XPath
 * through Selecionar, which needs a document that parses. The functions of each family mostly bind
 * their own tag names to the shared helpers. The CT-e answer readers strip the SOAP envelope where
 * needed and go through DuasTentativas, which tries the answer and then the XML escaped inside it.
 * CT-e schema validation runs under one mutex and reports problems by raising.
 */
#include "fiscalkit/foundation/vizXmlUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXML.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/xml/Document.h"
#include "platform/xml/XmlError.h"

namespace vizXmlUtils {

std::optional<std::vector<std::string>> Selecionar(const std::string& aXml, const std::string& aXPath,
                                                   const std::string& aNamespace, bool aTexto) {
  // The two kinds of nothing are kept apart: nullopt means the text did not parse or the
  // expression failed, an empty vector means it ran and matched no node. GetXMLAttribute raises on
  // the first and returns empty on the second.
  try {
    auto doc = xml::Document::Parse(aXml);
    doc.SetSelectionNamespaces(aNamespace);
    std::vector<std::string> out;
    for (const auto& n : doc.SelectNodes(aXPath)) out.push_back(aTexto ? n.Text() : n.Markup());
    return out;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string SelecionarPrimeiro(const std::string& aXml, const std::string& aXPath, const std::string& aNamespace,
                               bool aTexto) {
  auto nos = Selecionar(aXml, aXPath, aNamespace, aTexto);
  // Here a failed parse and a missing node both become an empty string; callers that must tell
  // them apart use Selecionar.
  if (!nos || nos->empty()) return {};
  return nos->front();
}

void TirarNamespacePadrao(std::string& aXml, const std::string& aNamespace) {
  // Removes one declaration at most, the first with exactly this namespace, and tries double
  // quotes before single ones. The leading blank belongs to the match, so <a xmlns="u" b="1">
  // becomes <a b="1">. Prefixed declarations are not touched, because the equals sign must follow
  // xmlns directly.
  for (const char* q : {"\"", "'"}) {
    const std::string decl = std::string(" xmlns=") + q + aNamespace + q;
    if (const auto p = aXml.find(decl); p != std::string::npos) {
      aXml.erase(p, decl.size());
      return;
    }
  }
}

std::string RemoverNamespacePadrao(const std::string& aXml, const std::string& aNamespace) {
  std::string xml = aXml;
  TirarNamespacePadrao(xml, aNamespace);
  return xml;
}

std::string RemoverNamespacesNaoUsados(const std::string& aXml) {
  // Only the first tag of the text is examined. A text that opens with an XML declaration
  // therefore comes back unchanged.
  const std::size_t inicio = aXml.find('<');
  if (inicio == std::string::npos) return aXml;
  std::string r = aXml;
  // The end of the tag is searched again on each round because r shrinks. In <a xmlns:x="u"
  // xmlns:y="v"><y:b/></a> the declaration of x is dropped and that of y stays.
  for (std::size_t p = r.find(" xmlns:", inicio); p != std::string::npos && p < r.find('>', inicio);
       p = r.find(" xmlns:", p)) {
    const std::size_t igual = r.find('=', p);
    if (igual == std::string::npos || igual + 1 >= r.size()) break;
    const char aspas = r[igual + 1];
    // A value without quotes, or with no closing quote, stops the loop and keeps what was cleaned
    // so far.
    const std::size_t fim = aspas == '"' || aspas == '\'' ? r.find(aspas, igual + 2) : std::string::npos;
    if (fim == std::string::npos) break;
    // The 7 is the length of " xmlns:", blank included; what follows up to the equals sign is the
    // prefix.
    const std::string prefixo = r.substr(p + 7, igual - p - 7);
    // The use of the prefix is tested on the text without its declaration, as an element name
    // after "<" or an attribute name after a blank.
    const std::string resto = r.substr(0, p) + r.substr(fim + 1);
    if (resto.find("<" + prefixo + ":") != std::string::npos || resto.find(" " + prefixo + ":") != std::string::npos) {
      p = fim + 1;
      continue;
    }
    // p stays where it is: after the removal it points at whatever followed the declaration,
    // possibly the next one.
    r = resto;
  }
  return r;
}

namespace {

using vizCodes::Buscar;
using vizCodes::ProximaMarca;

// Position of the next start tag "<name" whose name ends there, from pos; npos when none.
std::size_t ProximaTag(const std::string& s, const std::string& aNome, std::size_t pos) {
  return ProximaMarca(s, "<" + aNome, pos);
}

// The cancellation test shared by NF-e and CT-e: walks every infEvento block of the text.
bool IsCancelado(const std::string& aTagChave, const std::string& aChave, const std::string& aXML) {
  std::size_t pos = 0;
  const std::string fim = "</infEvento>";
  while ((pos = ProximaTag(aXML, "infEvento", pos)) != std::string::npos) {
    // Skips "<infEvento" and the one character after it, a blank or ">", so the block begins with
    // the attributes or the content.
    std::size_t ini = pos + std::string("<infEvento").size() + 1;
    std::size_t f = aXML.find(fim, ini);
    if (f == std::string::npos) return false;
    std::string bloco = aXML.substr(ini, f - ini);
    if (bloco.empty()) return false;
    // Event code and key must stand in the same block. In a batch, the cancellation of one key
    // next to another kind of event for a second key does not mark the second as cancelled.
    if (vizCTeUtils::GetValueTag("tpEvento", bloco) == "110111" && vizCTeUtils::GetValueTag(aTagChave, bloco) == aChave)
      return true;
    pos = f + fim.size();
  }
  return false;
}

std::string NodeAt(const std::optional<std::vector<std::string>>& nos, int Index) {
  // A failed selection, a negative index and an index past the end all give an empty string.
  if (!nos || Index < 0 || static_cast<std::size_t>(Index) >= nos->size()) return {};
  return (*nos)[static_cast<std::size_t>(Index)];
}

std::string UnindentXmlImpl(const std::string& aXml) {
  std::string out;
  std::size_t start = 0;
  bool primeira = true;
  // The bound includes the size itself, so a text ending in a line break still yields its last,
  // empty line and keeps that break. An empty text passes through once and stays empty.
  while (start <= aXml.size()) {
    std::size_t nl = aXml.find('\n', start);
    std::string linha = aXml.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    linha = rtl::Trim(linha);
    // A line that does not begin with a tag is text continued from the line before. The blank
    // keeps the words apart when CompressXMLImpl later removes the breaks.
    if (!linha.empty() && linha[0] != '<') linha = " " + linha;
    if (!primeira) out += "\n";
    out += linha;
    primeira = false;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

std::string CompressXMLImpl(const std::string& aXml) {
  // The lines are trimmed first, so indentation is gone before the breaks are dropped: an <a>
  // line, an indented "x" line and an </a> line become <a> x</a>. Blanks inside a line stay, tabs
  // are removed.
  std::string s = UnindentXmlImpl(aXml), out;
  for (char c : s)
    if (c != '\n' && c != '\r' && c != '\t') out += c;
  return out;
}

}  // namespace

int ContarTags(const std::string& aTexto, const std::string& aNome) {
  int n = 0;
  // p moves one character past each hit, without which the same tag would be found forever.
  for (std::size_t p = 0; (p = ProximaTag(aTexto, aNome, p)) != std::string::npos; ++p) ++n;
  return n;
}

std::string CortarTag(int Index, const std::string& aTexto, const std::string& aNome, const std::string& aFim) {
  if (Index < 0) return {};
  const std::string marca = "<" + aNome;
  std::size_t p = 0;
  // Index counts from zero. For Index 1 the first hit has i = 0, p steps past it, and the second
  // hit ends the loop.
  for (int i = 0;; ++i, ++p) {
    p = ProximaMarca(aTexto, marca, p);
    if (p == std::string::npos) return {};
    if (i == Index) break;
  }
  // The end mark is searched from the start tag on and is included in the result. If it is missing
  // the answer is empty, not the rest of the text.
  std::size_t f = Buscar(aTexto, aFim, p);
  if (f == std::string::npos) return {};
  return aTexto.substr(p, f + aFim.size() - p);
}

std::vector<std::string_view> CortarTags(std::string_view aTexto, const std::string& aNome, std::string_view aFim) {
  std::vector<std::string_view> pecas;
  const std::string marca = "<" + aNome;
  for (std::size_t p = 0; (p = ProximaMarca(aTexto, marca, p)) != std::string::npos; ++p) {
    const std::size_t f = Buscar(aTexto, aFim, p);
    // The pieces are views into the caller's text, which must outlive them. A tag without its end
    // mark still adds an empty view, so that position i matches what CortarTag returns for Index
    // i, but found in a single pass.
    pecas.push_back(f == std::string::npos ? std::string_view() : aTexto.substr(p, f + aFim.size() - p));
  }
  return pecas;
}

// ---- NF-e --------------------------------------------------------------------------------------

std::string TvizNFeXmlUtils::getIDNotaXPath(const std::string& aXmlNota, bool aLiteralNFE) {
  std::string id = SelecionarPrimeiro(aXmlNota, ".//tec:infNFe/@Id", kTecNFe, true);
  if (aLiteralNFE) return id;
  // Drops the three letters before the digits: "NFe3519..." becomes "3519...". An Id of three
  // characters or fewer gives empty, as does a note whose infNFe is not in the namespace bound to
  // tec.
  return id.size() > 3 ? id.substr(3) : std::string();
}

std::string TvizNFeXmlUtils::GetXMLAttribute(const std::string& aXml, const std::string& aTag,
                                             const std::string& aAttribute, const std::string& aPathLog) {
  // Names reach the expression only when they are plain XML names, so a caller's text cannot
  // change what is selected.
  auto nomeValido = [](const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
  };
  // A name that is not plain takes the same way as unreadable XML and raises below. local-name()
  // makes the search ignore namespace prefixes.
  auto nos = nomeValido(aTag) && nomeValido(aAttribute)
                 ? Selecionar(aXml, "//*[local-name()=\"" + aTag + "\"]/@" + aAttribute, "", true)
                 : std::nullopt;
  if (!nos)
    throw vizNFe::EvizNFeException::CreateFmt("Problema ao localizar o atributo : %s  na tag: %s do Xml",
                                              {aAttribute, aTag}, aPathLog);
  return nos->empty() ? std::string() : nos->front();
}

bool TvizNFeXmlUtils::NFeIsCancelado(const std::string& aChaveNFe, const std::string& aXML) {
  return IsCancelado("chNFe", aChaveNFe, aXML);
}

std::string TvizNFeXmlUtils::GetNota(int Index, const std::string& aLote, bool bolAprovada) {
  // The approved form starts at infNFe but ends after the protocol, so in an nfeProc it also
  // contains the closing tag of the surrounding NFe. Such a slice is for reading tags as text, not
  // for an XML parser.
  return CortarTag(Index, aLote, "infNFe", bolAprovada ? "</protNFe>" : "</infNFe>");
}

std::vector<std::string_view> TvizNFeXmlUtils::GetNotas(const std::string& aLote, bool bolAprovada) {
  return CortarTags(aLote, "infNFe", bolAprovada ? "</protNFe>" : "</infNFe>");
}

std::string TvizNFeXmlUtils::getNotaXPath(int Index, const std::string& aLote, bool bolAprovada) {
  // Unlike GetNota, the approved form returns the whole nfeProc element, wrapper included, and the
  // text must be well formed.
  return NodeAt(Selecionar(aLote, bolAprovada ? "//*[local-name()=\"nfeProc\"]" : "//*[local-name()=\"infNFe\"]"),
                Index);
}

int TvizNFeXmlUtils::GetNumNotas(const std::string& aLote) { return ContarTags(aLote, "infNFe"); }

int TvizNFeXmlUtils::GetNumNotasXPath(const std::string& aLote) {
  auto nos = Selecionar(aLote, "//*[local-name()=\"infNFe\"]");
  // Text that does not parse counts as zero notes here, whereas GetNumNotas would still count its
  // tags.
  return nos ? static_cast<int>(nos->size()) : 0;
}

int nfce::GetNumNotas(const std::string& aLote) { return ContarTags(aLote, "infNFe"); }

// ---- CT-e --------------------------------------------------------------------------------------

std::string TvizCTeXmlUtils::LimparXML(const std::string& aXMLSujo) {
  std::string s = aXMLSujo;
  // Only this exact declaration is removed; one that also names an encoding stays in the text.
  const std::string decl = "<?xml version=\"1.0\"?>";
  if (auto p = s.find(decl); p != std::string::npos) s.erase(p, decl.size());
  s = rtl::StringReplace(s, "\r\n", "", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "\n", "", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "\r", "", rtl::rfReplaceAll);
  // With the line breaks gone, indentation inside the base64 values remains as runs of blanks.
  // They are removed in pairs, so a run of four disappears and a run of three leaves one blank.
  for (const char* tag : {"KeyInfo", "SignatureValue"}) {
    std::string bloco = vizCTeUtils::GetValueTag(tag, s);
    if (bloco.empty()) continue;
    std::string limpo = bloco;
    while (limpo.find("  ") != std::string::npos) limpo = rtl::StringReplace(limpo, "  ", "", rtl::rfReplaceAll);
    if (limpo != bloco) s = rtl::StringReplace(s, bloco, limpo, rtl::rfReplaceAll | rtl::rfIgnoreCase);
  }
  return s;
}

std::string TvizCTeXmlUtils::Cte_EnveloparSoap(const std::string& aXML, const std::string& aTemplate,
                                               const std::string& aCodigoUF,
                                               vizCTeUtils::TVersaoManualCTe aVersaoManual) {
  std::string s =
      aVersaoManual < vizCTeUtils::vm400
          ? rtl::Format(aTemplate,
                        {aCodigoUF, vizCTeUtils::TvizCTEUtilsVersoes::GetVersaoManualXML(aVersaoManual), aXML})
          : rtl::Format(aTemplate, {aXML});
  // Cleaning comes after filling, so line breaks of the template itself are removed too.
  return LimparXML(s);
}

std::string TvizCTeXmlUtils::Cte_DesenveloparSOAP(const std::string& aXML) {
  std::string ns;
  try {
    // The soap prefix is bound to the namespace read from the text itself instead of a fixed one,
    // so the path does not depend on a particular SOAP version.
    ns = fUtils.GetXMLNamespace(aXML);
  } catch (const std::exception&) {
    throw vizCTe::EvizCTeException("Não foi possível retirar o envelope SOAP: o texto não é um XML válido.");
  }
  auto nos = Selecionar(aXML, "./soap:Envelope/soap:Body/*", "xmlns:soap='" + ns + "'");
  // Text without an envelope is returned as given, so callers may pass an answer that is already
  // unwrapped. With an envelope, only the first child of the Body is returned.
  if (!nos || nos->empty()) return aXML;
  return nos->front();
}

std::string TvizCTeXmlUtils::GetCT(int Index, const std::string& aLote, bool bolAprovada) {
  return CortarTag(Index, aLote, "infCte", bolAprovada ? "</protCTe>" : "</infCte>");
}

int TvizCTeXmlUtils::GetNumCTs(const std::string& aLote) { return ContarTags(aLote, "infCte"); }

int TvizCTeXmlUtils::GetNumEventosCte(const std::string& aLote) {
  // Counts infEvento only as a direct child of eventoCTe, so the infEvento of an answer element
  // with another name is not included.
  auto nos = Selecionar(aLote, "//*[local-name()=\"eventoCTe\"]/*[local-name()=\"infEvento\"]");
  return nos ? static_cast<int>(nos->size()) : 0;
}

bool TvizCTeXmlUtils::CteIsCancelado(const std::string& aChaveCte, const std::string& aXML) {
  return IsCancelado("chCTe", aChaveCte, aXML);
}

namespace {
// Reads the answer as given; when that gives nothing, reads the XML it carries escaped.
template <class F>
std::string DuasTentativas(const std::string& aXML, const std::string& aPathLogErro, F ler) {
  try {
    std::string r = ler(aXML);
    if (r.empty()) {
      std::string interno = vizCTeUtils::ExtractEscapedContent(aXML);
      // The second reading is skipped when the extraction gives nothing or the same text, as it
      // could only repeat the first result.
      if (!interno.empty() && interno != aXML) r = ler(interno);
    }
    return r;
  } catch (const vizCTe::EvizCTeException&) {
    // A CT-e exception passes through with its own type and message; other failures are turned
    // into one that carries the error-log folder. The order of the two handlers decides this.
    throw;
  } catch (const std::exception& e) {
    throw vizCTe::EvizCTeException(e.what(), aPathLogErro);
  }
}
}  // namespace

std::string TvizCTeXmlUtils::GetProtocolo(const std::string& aXML, const std::string& aPathLogErro) {
  return DuasTentativas(aXML, aPathLogErro, [this](const std::string& x) {
    // Returning empty for text that is not well formed lets DuasTentativas go on to the escaped
    // content; Cte_DesenveloparSOAP could raise on it and end the reading.
    if (!IsValidXml(x)) return std::string();
    return SelecionarPrimeiro(Cte_DesenveloparSOAP(x),
                              "//*[local-name()=\"protCTe\"]//*[local-name()=\"infProt\"]//*[local-name()=\"nProt\"]",
                              "", true);
  });
}

std::string TvizCTeXmlUtils::GetRecibo(const std::string& aXML, const std::string& aPathLogErro) {
  return DuasTentativas(aXML, aPathLogErro, [this](const std::string& x) {
    std::string v;
    // The boolean result can be ignored, because XmlSelect clears v first: a failure leaves it
    // empty and so triggers the second attempt.
    XmlSelect(x, "//*[local-name()=\"nRec\"]", v);
    return v;
  });
}

std::string TvizCTeXmlUtils::GetChave(const std::string& aXML, const std::string& aPathLogErro) {
  return DuasTentativas(aXML, aPathLogErro, [this](const std::string& x) {
    if (!IsValidXml(x)) return std::string();
    std::string resp = Cte_DesenveloparSOAP(x);
    std::string ns = fUtils.GetXMLNamespace(x);
    return SelecionarPrimeiro(resp, ".//resp:chCTe", "xmlns:resp='" + ns + "'", true);
  });
}

std::string TvizCTeXmlUtils::CompressXML(const std::string& aXml) { return CompressXMLImpl(aXml); }

std::string TvizCTeXmlUtils::UnindentXml(const std::string& aXml) { return UnindentXmlImpl(aXml); }

namespace {
std::mutex& SecaoValidacao() {
  // A function-local static is created at first use, and safely so when threads race. Both
  // ValidarEsquemaXML overloads lock this same mutex, so one validation runs at a time.
  static std::mutex m;
  return m;
}

std::string Validar(vizXML::TvizSchemaValidator& v, const std::string& aXML, const std::string& aPathLogErro) {
  rtl::TStringList erros;
  // The schema must already have been added to v by the caller. Any error raises with the first
  // message only, so a normal return is an empty string.
  v.SetXml(aXML);
  v.BuildErrorList(&erros);
  std::string texto;
  for (std::size_t i = 0; i < erros.Count(); ++i) texto += erros[i] + "\r\n";
  if (erros.Count() > 0)
    throw vizCTe::EvizCTeSchemaValidationException::CreateFmt(
        "O arquivo contém 1 ou mais erros no de validação de esquema %s", {erros[0]}, aPathLogErro);
  return texto;
}

// The schema file of the folder that declares the document's root element as a global element of
// the root's namespace, looked for in the document's order (a folder holds several layouts, and
// one package per event type, side by side: vizGov::SchemaFilesForDocument); empty when none does.
std::string EsquemaDaRaiz(const std::string& aPasta, const xml::Node& aRaiz) {
  const std::string ns = aRaiz.NamespaceUri(), raiz = aRaiz.Name();
  const std::vector<std::string> arquivos = vizGov::SchemaFilesForDocument(aPasta, aRaiz);
  const std::string marca = "name=\"" + raiz + "\"";
  for (const auto& a : arquivos) {
    std::ifstream in(a, std::ios::binary);
    const std::string texto((std::istreambuf_iterator<char>(in)), {});
    if (texto.find(marca) == std::string::npos) continue;  // cheap test before parsing
    try {
      xml::Document d = xml::Document::Parse(texto);
      if (d.Root().Attribute("targetNamespace") != ns) continue;
      // Only direct children of the schema root are looked at, which are its global declarations.
      // An element of the same name nested inside a type does not qualify.
      for (xml::Node n : d.Root().Children("element"))
        if (n.Attribute("name") == raiz) return a;
    } catch (const xml::EXmlError&) {
    }
  }
  return {};
}
}  // namespace

std::string TvizCTeXmlUtils::ValidarEsquemaXML(const std::string& aXML, const std::string& aDiretorioEsquemas,
                                               const std::string& aPathLogErro) {
  std::lock_guard<std::mutex> lock(SecaoValidacao());
  vizXML::TvizSchemaValidator v;
  v.SetSchemaFolder(aDiretorioEsquemas);
  // Without a schema the validator would find nothing wrong: the folder's schema of the document's
  // root element is the one it checks against, and a folder without it is an error.
  std::string raiz, ns, esquema;
  try {
    // The root is read before validating because its name and namespace select the schema; both
    // are also kept for the error message raised when the folder declares no such element.
    xml::Document doc = xml::Document::Parse(aXML);
    raiz = doc.Root().Name();
    ns = doc.Root().NamespaceUri();
    esquema = EsquemaDaRaiz(v.GetSchemaFolder(), doc.Root());
  } catch (const xml::EXmlError&) {
    return Validar(v, aXML, aPathLogErro);  // the load reports why the text is not XML
  }
  if (esquema.empty())
    throw vizCTe::EvizCTeSchemaValidationException::CreateFmt(
        "O arquivo contém 1 ou mais erros no de validação de esquema %s",
        {"nenhum esquema da pasta " + v.GetSchemaFolder() + " declara o elemento " + raiz + " de " + ns}, aPathLogErro);
  v.AddSchema(ns, esquema);
  return Validar(v, aXML, aPathLogErro);
}

std::string TvizCTeXmlUtils::ValidarEsquemaXML(const std::string& aXML, const std::string& aURI,
                                               const std::string& aFileNameXSD, const std::string& aPathLogErro) {
  std::lock_guard<std::mutex> lock(SecaoValidacao());
  if (!vizPaths::FileExists(aFileNameXSD))
    throw vizCTe::EvizCTeFileNotFoundException::CreateFmt("Arquivo de esquema: %s não encontrado.", {aFileNameXSD},
                                                          aPathLogErro);
  if (aURI.empty())
    throw vizCTe::EvizCTeCheckParams("URI deve ser informado para realizar a validação de Esquema", aPathLogErro);
  vizXML::TvizSchemaValidator v;
  // The schema folder is the one the file stands in: "/x/y.xsd" gives "/x/", and a bare file name
  // gives the current folder.
  auto barra = aFileNameXSD.find_last_of('/');
  v.SetSchemaFolder(barra == std::string::npos ? std::string(".") : aFileNameXSD.substr(0, barra + 1));
  v.AddSchema(aURI, aFileNameXSD);
  return Validar(v, aXML, aPathLogErro);
}

bool TvizCTeXmlUtils::IsValidXml(const std::string& aXml) { return xml::Document::IsWellFormed(aXml); }

bool TvizCTeXmlUtils::XmlSelect(const std::string& aXml, const std::string& aComando, std::string& aValor) {
  // Cleared before anything can fail, so false always comes with an empty value. True means a node
  // was found, and its text may still be empty.
  aValor.clear();
  if (!IsValidXml(aXml)) return false;
  auto nos = Selecionar(aXml, aComando, "", true);
  if (!nos || nos->empty()) return false;
  aValor = nos->front();
  return true;
}

bool cte::IsValidXml(const std::string& aXml) { return xml::Document::IsWellFormed(aXml); }

std::string cte::CompressXML(const std::string& aXml) { return CompressXMLImpl(aXml); }

std::string cte::FormatarXml(const std::string& aXml) {
  // Existing breaks and indentation go first, so the new ones are put only between adjacent tags.
  std::string s = CompressXMLImpl(aXml);
  s = rtl::StringReplace(s, "><", ">\n<", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "<br>", "\n", rtl::rfReplaceAll);
  // The replacements may leave text that is not well formed, or it was so from the start. It is
  // then returned broken into lines, without the pass through TvizXPath.
  if (!IsValidXml(s)) return s;
  vizXML::TvizXPath x;
  x.SetXml(s);
  return x.GetXml();
}

void cte::ValidarChavesNFeTransportadas(const std::string& aXML, const std::string& aPathLogErro) {
  vizXML::TvizXPath x;
  x.SetXml(aXML);
  x.SelectNodes(
      "//*[local-name()=\"infCte\"]//*[local-name()=\"infCTeNorm\"]//*[local-name()=\"infDoc\"]"
      "//*[local-name()=\"infNFe\"]//*[local-name()=\"chave\"]");
  std::string invalidas;
  // Every key is checked before raising, so one message lists all the bad ones, separated by
  // commas. A document without transported NF-e passes.
  for (const auto& n : x.GetSelectedNodes()) {
    std::string chave = n.Text();
    if (!vizCTeUtils::ValidarDigitoChaveNFeTransportada(chave, aPathLogErro))
      invalidas += (invalidas.empty() ? "" : ",") + chave;
  }
  if (!invalidas.empty())
    throw vizCTe::EvizCTeException::CreateFmt("O arquivo contém 1 ou mais NFe´s transportadas com chave inválida: %s",
                                              {invalidas}, aPathLogErro);
}

// ---- MDF-e -------------------------------------------------------------------------------------

bool mdfe::IsValidXml(const std::string& aXml) { return xml::Document::IsWellFormed(aXml); }

int mdfe::GetNumMDFe(const std::string& aLote) {
  auto nos = Selecionar(aLote, "//*[local-name()=\"infMDFe\"]");
  return nos ? static_cast<int>(nos->size()) : 0;
}

void mdfe::ValidarQuantidadeMDFeLote(const std::string& aLote) {
  // Text that does not parse counts as zero and so raises the minimum-size exception, the same as
  // a batch without any MDF-e.
  int n = GetNumMDFe(aLote);
  if (n > 1) throw vizMDFe::EvizMDFeTamanhoMaximoException("O Lote não pode possuir mais de 1 nota.");
  if (n == 0) throw vizMDFe::EvizMDFeTamanhoMinimoException("Não foi encontrada nenhuma MDF-e no arquivo");
}

std::string mdfe::GetMDFe(int Index, const std::string& aLote, bool bolAprovada) {
  return CortarTag(Index, aLote, "infMDFe", bolAprovada ? "</protMDFe>" : "</infMDFe>");
}

std::string mdfe::Mdfe_DesenveloparSOAP(const std::string& aXML, const std::string& aNamespace,
                                        const std::string& aElemento) {
  try {
    vizXML::TvizXPath x;
    x.SetXml(aXML);
    x.AddNameSpace("xmlns:tns='" + aNamespace + "' xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'");
    // The first child of the expected element wins; failing that, the fault text of a SOAP 1.1
    // answer, whose faultstring has no namespace. Both come back as markup with their tags, and a
    // text with neither is returned unchanged.
    if (x.SelectSingleNode(".//tns:" + aElemento + "/*")) return x.GetSelectedNode().Markup();
    if (x.SelectSingleNode(".//soap:Fault/faultstring")) return x.GetSelectedNode().Markup();
    return aXML;
  } catch (const std::exception&) {
    throw vizMDFe::EvizException("Não foi limpar o soap do XML: " + aXML);
  }
}

namespace {

struct TCampoGrande {
  const char* nome;
  int tamanho;
};

// Field and declared column both, so fields created later take the size too.
void Redimensionar(data::TDataSet& aDataSet, std::initializer_list<TCampoGrande> aCampos) {
  for (const auto& c : aCampos) {
    if (data::TField* f = aDataSet.FindField(c.nome)) f->SetSize(c.tamanho);
    // A column the dataset does not have is skipped, both as a field and as a definition, so one
    // list serves datasets that hold only some of the columns.
    const int i = aDataSet.FieldDefs().IndexOf(c.nome);
    if (i >= 0) aDataSet.FieldDefs()[i].Size = c.tamanho;
  }
}

}  // namespace

void cte::RedimensionarCamposGrandesCte(data::TDataSet& aDataSet) {
  Redimensionar(aDataSet,
                {{"xObs_87", 2000}, {"infAdFisco_267", 2000}, {"infAdFisco_507", 1000}, {"qrCodCTe_1500", 2000}});
}

void mdfe::RedimensionarCamposGrandesMDFe(data::TDataSet& aDataSet) {
  Redimensionar(aDataSet, {{"infAdFisco_79", 2000}, {"infCpl_80", 5000}, {"qrCodMDFe", 2000}});
}

}  // namespace vizXmlUtils
