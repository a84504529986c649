/*
 * Converts "|"-separated text lines into one infNFe XML by walking them beside a dictionary: the
 * dictionary line at pos names the element of each value. Marker lines C, D and R choose the
 * dictionary, and WriteValue appends the values to out_ while catching the fields of the access
 * key. The key is built after the last line, so its Id and check digit stand as placeholders in
 * out_ until then. Test documents come from the same conversion run over a template, with state
 * code, CNPJ and number put beforehand into the captured fields.
 */
#include "fiscalkit/nfe_model/TvizNFeConvDic.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "platform/xml/Document.h"

namespace vizNFeModel {

using namespace vizNFe;

namespace {

// The ICMS member lines of the detail dictionary follow each other in this order.
constexpr const char* kIcms[] = {"ICMS00", "ICMS10", "ICMS20", "ICMS30", "ICMS40",
                                 "ICMS51", "ICMS60", "ICMS70", "ICMS90"};

// Placeholders of the key's Id and check digit, filled in once the key is known. Control
// characters cannot occur in an XML text, so no value can be mistaken for them (a value holding
// "***" is kept as it is).
constexpr const char* kMarcaId = "\x01ID\x01";
constexpr const char* kMarcaDV = "\x01DV\x01";

// The number of values in a line, as each one ends in "|": "a|b|" counts 2, and text after the
// last "|" is not converted.
int Pipes(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '|')); }

// An empty line answers "", not "?", so Converter treats it as a marker: CheckOrder refuses it
// unless the last marker was R, and there it empties the dictionary.
std::string MarkerOf(const std::string& aLine) {
  if (aLine.empty()) return "";
  const std::string m = aLine.substr(0, 2);
  return m == "C|" || m == "D|" || m == "R|" ? m : std::string("?");
}

// The search goes on behind the inserted text, so a replacement that itself holds the searched
// text is not replaced again.
std::string Replace(std::string s, const std::string& a, const std::string& b) {
  for (auto p = s.find(a); p != std::string::npos; p = s.find(a, p + b.size())) s.replace(p, a.size(), b);
  return s;
}

// An element name, opening or (with "/" in front) closing: letters, digits, "_", "-", ".", not
// starting with a digit.
bool NomeDeElemento(const std::string& v) {
  // A closing name is tested from behind its "/": "/ide" is judged as "ide", and a lone "/" fails
  // the size test below.
  const std::size_t i = !v.empty() && v[0] == '/' ? 1 : 0;
  if (i >= v.size() || std::isdigit(static_cast<unsigned char>(v[i])) || v[i] == '-' || v[i] == '.') return false;
  for (std::size_t k = i; k < v.size(); ++k) {
    // The cast is needed because the character tests are undefined for negative values, which
    // UTF-8 bytes above 127 give where char is signed.
    const auto c = static_cast<unsigned char>(v[k]);
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

void TvizNFeConvDic::SetDiretorioTemplates(const std::string& aPath) {
  templates_ = aPath;
  if (!templates_.empty() && templates_.back() != '/') templates_ += '/';
}

std::string TvizNFeConvDic::ConverterFilePath(const std::string& aFileName) const {
  vizGov::TvizGovUtils utils;
  const std::string path = utils.ExpandPath(templates_ + "Conversor/" + aFileName);
  if (!FileExistsText(path))
    throw EvizTemplateNotFoundException::CreateFmt("Arquivo de template do conversor não encontrado: %s", {path},
                                                   DiretorioLogErro);
  return path;
}

// Reads the marker's file anew for each block. dic_ is emptied first, so the marker "" leaves no
// dictionary and Converter refuses a data line after it.
void TvizNFeConvDic::LoadDictionary(const std::string& aMarker) {
  dic_.clear();
  const char* name = aMarker == "C|"   ? "dicCabecalho.txt"
                     : aMarker == "D|" ? "dicDetalhe.txt"
                     : aMarker == "R|" ? "dicRodape.txt"
                                       : nullptr;
  if (!name) return;
  try {
    std::string text;
    // Serves to reach the catch below, which turns an unreadable and a missing file into one error
    // naming the marker.
    if (!ReadFileText(ConverterFilePath(name), text)) throw EvizNFeCheckTXT("", DiretorioLogErro);
    dic_ = SplitLines(text);
  } catch (const std::exception&) {
    throw EvizNFeCheckTXT::CreateFmt("Não foi possível carregar o dicionário para o layout %s", {aMarker},
                                     DiretorioLogErro);
  }
}

// Reads the three dictionaries before any line is converted, so a group opened in one block and
// closed in another is already known when it opens. An element "/ide" yields "ide"; a lone "/"
// yields nothing.
void TvizNFeConvDic::LoadGroups() {
  grupos_.clear();
  for (const char* name : {"dicCabecalho.txt", "dicDetalhe.txt", "dicRodape.txt"}) {
    std::string text;
    try {
      if (!ReadFileText(ConverterFilePath(name), text)) continue;
    } catch (const EvizTemplateNotFoundException&) {
      continue;  // reported when its block is met
    }
    for (const std::string& line : SplitLines(text))
      for (const std::string& e : SplitAt(line, '|'))
        if (e.size() > 1 && e[0] == '/') grupos_.insert(e.substr(1));
  }
}

// Judges a marker by the one before it: C comes first, D follows C, and D or R follows D. After R
// nothing is checked here. The number in the last message is the one captured most recently.
void TvizNFeConvDic::CheckOrder(const std::string& aPrevious, const std::string& aCurrent) const {
  if (aPrevious.empty()) {
    if (aCurrent.empty()) throw EvizNFeCheckTXT("Não é permitido iniciar Linha sem Caracter válido.", DiretorioLogErro);
    if (aCurrent != "C|") throw EvizNFeCheckTXT("O Arquivo deve ser iniciado com cabecalho - C.", DiretorioLogErro);
  } else if (aPrevious == "C|") {
    if (aCurrent != "D|")
      throw EvizNFeCheckTXT("O Cabecalho deve possuir pelo menos um registro de detalhe - D.", DiretorioLogErro);
  } else if (aPrevious == "D|") {
    if (aCurrent != "D|" && aCurrent != "R|")
      throw EvizNFeCheckTXT::CreateFmt("A NF: %s não foi finalizada com o registro de Rodape - R", {nNF_},
                                       DiretorioLogErro);
  }
}

void TvizNFeConvDic::WriteValue(const std::string& e, std::string v) {
  if (e.find('*') != std::string::npos) {
    // The star ends the element and is cut off: "det nItem*" with value 1 opens det with the
    // attribute nItem set to 1. The group stays open until a closing element, and the value is not
    // captured for the key.
    const std::string n = e.substr(0, e.size() - 1);
    // The placeholder becomes the Id and versao attributes once the key is known.
    if (n == "infNFe Id") out_ += std::string("<infNFe Id=") + kMarcaId + " >";
    else out_ += "<" + n + "=\"" + EscapeXml(v) + "\">";
    return;
  }
  if (e == "cDV") {
    // The digit given in the file is ignored, since it has to match the key built at the end.
    out_ += std::string("<cDV>") + kMarcaDV + "</cDV>";
    return;
  }
  // Resolved before the writing and the capture below, so both get the real value and not the "%"
  // name.
  if (v == "%CNPJ") v = CNPJ_;
  else if (v == "%UF") v = cUF_;
  else if (v == "%nNF") v = nNF_;
  // Markup comes from the dictionary only: a tag where the dictionary line names it (the value
  // repeating the element, such as "dest" or "/ide"), or a tag name the dictionary lets the value
  // give ("??"), which must then be a plain element name. Every other value is text and is
  // escaped, whatever its first character, so no value can open or close a group.
  if (e == "??" || e == "/??") {
    if (!NomeDeElemento(v))
      throw EvizNFeCheckTXT::CreateFmt("O valor \"%s\" não é um nome de elemento.", {v}, DiretorioLogErro);
    out_ += "<" + v + ">";
  } else if (e == v && (e[0] == '/' || grupos_.count(e))) {
    // With "ide" a known group, element "ide" with value "ide" opens the group, while any other
    // non-empty value becomes text inside an ide element.
    out_ += "<" + v + ">";
  } else if (!v.empty()) {
    // An empty value does not get here, so its element is left out instead of being written empty.
    std::string texto = EscapeXml(v);
    texto = Replace(Replace(texto, "<", "&lt;"), ">", "&gt;");  // also beside a "CDATA[" mention
    out_ += "<" + e + ">" + texto + "</" + e + ">";
  }
  // Captures the unescaped value, even an empty one. cUF and CNPJ count until the element "dest"
  // is met, whatever its value, so the recipient's do not replace the issuer's in the key.
  if (e == "dEmi") dEmi_ = v;
  else if (e == "mod") mod_ = v;
  else if (e == "serie") serie_ = v;
  else if (e == "cNF") cNF_ = v;
  else if (e == "nNF") nNF_ = v;
  else if (emitente_ && e == "cUF") cUF_ = v;
  else if (emitente_ && e == "CNPJ") CNPJ_ = v;
  else if (e == "dest") emitente_ = false;
}

std::string TvizNFeConvDic::Converter(bool /*aFlagEmit*/, const std::string& Versao) {
  std::string text;
  if (!FileExistsText(Arquivo) || !ReadFileText(Arquivo, text))
    throw EvizNFeCheckTXT::CreateFmt("Arquivo para conversão não encontrado: %s", {Arquivo}, DiretorioLogErro);
  const std::vector<std::string> lines = SplitLines(text);
  out_.clear();
  // Switched back on because the "dest" of an earlier run turned it off. The captured fields are
  // not reset, as GeraNFs_Random fills three of them before calling.
  emitente_ = true;
  dic_.clear();
  LoadGroups();
  std::string previous;
  std::size_t pos = 0;
  for (const std::string& line : lines) {
    const std::string marker = MarkerOf(line);
    if (marker != "?") {
      CheckOrder(previous, marker);
      previous = marker;
      LoadDictionary(marker);
      pos = 1;
      continue;
    }
    bool icms = false;
    for (std::size_t k = 0; k < std::size(kIcms); ++k)
      if (line.compare(0, 6, kIcms[k]) == 0) {
        pos += k;
        icms = true;
        break;
      }
    // Met by a data line before the first marker, or after an empty line behind an R block.
    if (dic_.empty())
      throw EvizNFeCheckTXT("Arquivo TXT inválido. Não foi possível identificar início de Bloco (C/D/R).",
                            DiretorioLogErro);
    if (pos >= dic_.size())
      throw EvizNFeCheckTXT::CreateFmt("A linha %s não possui descrição no dicionário do layout %s.", {line, previous},
                                       DiretorioLogErro);
    const std::string& dline = dic_[pos];
    // Elements and values are paired by position, so one "|" too many or too few would put values
    // under the wrong tags.
    if (Pipes(dline) != Pipes(line))
      throw EvizNFeCheckTXT::CreateFmt("%s\rPossui %d.\rQuando deveria ter: %d", {line, Pipes(line), Pipes(dline)},
                                       DiretorioLogErro);
    const std::vector<std::string> elems = SplitAt(dline, '|');
    const std::vector<std::string> values = SplitAt(line, '|');
    for (int d = 0; d < Pipes(line); ++d) WriteValue(elems[d], values[d]);
    if (icms) {
      // Skips the remaining ICMS members up to the first line starting with PIS. Without such a
      // line pos goes to the end, and a further data line in the block is refused.
      auto pis = std::find_if(dic_.begin(), dic_.end(), [](const std::string& s) { return s.rfind("PIS", 0) == 0; });
      pos = pis == dic_.end() ? dic_.size() : static_cast<std::size_t>(pis - dic_.begin());
    } else {
      ++pos;
    }
  }
  const std::string key =
      vizNFeUtils::MontarChaveNFeLayoutAntigo(dEmi_, cUF_, CNPJ_, mod_, serie_, nNF_, cNF_, DiretorioLogErro);
  std::string r = Replace(out_, kMarcaId, "\"NFe" + key + "\" versao=\"" + Versao + "\"");
  // The key's last character, index 43 of 44, is the check digit.
  r = Replace(r, kMarcaDV, key.substr(43, 1));
  // A file whose blocks leave a group open (or close one twice) gives no document.
  if (!xml::Document::IsWellFormed(r))
    throw EvizNFeCheckTXT(
        "O arquivo não forma um documento XML completo: há grupo aberto sem fechamento ou "
        "fechado sem abertura.",
        DiretorioLogErro);
  return r;
}

std::string TvizNFeConvDic::GeraNFs_Random(int Qtde, const std::string& UF, const std::string& CNPJ,
                                           const std::string& Versao) {
  if (Qtde <= 0) throw EvizNFeCheckTXT("Quantidade de Nfs Inválido ", DiretorioLogErro);
  std::size_t used = 0;
  int uf = 0;
  try {
    uf = std::stoi(UF, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops at the first character it cannot read: "35a" gives used 2 against a length of 3 and
  // is refused. The empty test is needed because a failed stoi leaves used at 0, the length of an
  // empty UF.
  if (UF.empty() || used != UF.size()) throw EvizNFeCheckTXT("Valor para UF inválido. ", DiretorioLogErro);
  // Written back from the number, so "035" is kept as "35".
  cUF_ = std::to_string(uf);
  if (CharCount(CNPJ) != 14) throw EvizNFeCheckTXT("CNPJ deve conter 14 dígitos. ", DiretorioLogErro);
  CNPJ_ = CNPJ;
  std::string r;
  for (int i = 0; i < Qtde; ++i) {
    // Adding i gives different seeds to documents made within one clock tick.
    std::mt19937 gen(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) + i);
    nNF_ = std::to_string(std::uniform_int_distribution<int>(0, 9999998)(gen));
    // Converter reads Arquivo, so it still names the template after the call. The random number
    // gets into the text where the template has the value "%nNF".
    Arquivo = ConverterFilePath("template.txt");
    r += Converter(false, Versao);
  }
  return r;
}

}  // namespace vizNFeModel
