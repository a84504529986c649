#include "fiscalkit/foundation/vizGovUtils.h"

#include <iterator>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/rtl/CheckDigit.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FileStamp.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/XmlEscape.h"
#include "platform/xml/Document.h"
#include "platform/xml/References.h"
#include "platform/xml/XmlError.h"
#include "platform/rtl/Regex.h"

namespace vizGov {

namespace {

std::string Trimmed(const std::string& s) { return rtl::Trim(s); }

// Compiles and runs a PCRE2 pattern; answers whether it matched and the first match.
bool RunRegex(const std::string& pattern, const std::string& text, bool caseless, std::string* match) {
  const rtl::Regex re(pattern, rtl::Regex::Utf8 | (caseless ? rtl::Regex::Caseless : rtl::Regex::None));
  rtl::RegexMatch m;
  if (!re.Search(text, &m)) return false;
  if (match) *match = std::string(m[0]);
  return true;
}

// Feeds the whole input to an initialised zlib stream: each step makes one zlib call into a fresh
// 32 KiB window and says whether another call is needed; what each call wrote is kept in order.
template <typename Step>
std::string Pump(z_stream& zs, const std::string& in, Step step) {
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buf[32768];
  bool more;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    more = step();
    out.append(buf, sizeof buf - zs.avail_out);
  } while (more);
  return out;
}

// A few KiB of packed zeros unpack to many MiB: the output is counted as it comes, and the first
// window that passes the limit ends the unpacking before it is kept.
std::string Inflate(const std::string& data, std::int64_t limite, const std::string& campo) {
  z_stream zs{};
  // 15 + 32: accept gzip and zlib headers alike.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) throw rtl::Exception("Falha ao iniciar a descompactação.");
  int rc;
  std::string out = Pump(zs, data, [&] {
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw rtl::Exception("Conteúdo compactado inválido.");
    }
    if (zs.total_out > static_cast<uLong>(std::max<std::int64_t>(limite, 0))) {
      inflateEnd(&zs);
      throw DescompactadoExcedeLimite(campo, limite);
    }
    return rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0);
  });
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw rtl::Exception("Conteúdo compactado incompleto.");
  return out;
}

bool CheckDigitsMod11(const std::string& digits, int count, int maxWeight) {
  // Each check digit is 11 minus the weighted sum mod 11 (0 when that gives 10 or 11), the first
  // digit counted in the second; the letters of an alphanumeric CNPJ weigh their code minus 48.
  for (int k = 0; k < 2; ++k) {
    const std::size_t len = static_cast<std::size_t>(count + k);
    const int r = rtl::Modulo11RemainderAlnum(std::string_view(digits).substr(0, len), maxWeight);
    if (digits[len] - '0' != (r < 2 ? 0 : 11 - r)) return false;
  }
  return true;
}

}  // namespace

net::EIdResponseTooLarge DescompactadoExcedeLimite(const std::string& aCampo, std::int64_t aLimite) {
  return net::EIdResponseTooLarge("A resposta (" + (aCampo.empty() ? std::string("conteúdo") : aCampo) +
                                  " descompactado) excede o limite de " + net::SizeText(aLimite) + ".");
}

TvizGovUtils::TvizGovUtils() = default;
TvizGovUtils::~TvizGovUtils() = default;

// ---------------------------------------------------------------------------------------------
std::shared_ptr<xml::Document> TvizGovUtils::Parsed(const std::string& aXml) {
  auto it = fXPathCache.find(aXml);
  if (it != fXPathCache.end()) return it->second;
  return std::make_shared<xml::Document>(xml::Document::Parse(aXml));
}

void TvizGovUtils::PreAddXPathCache(const std::string& aXml) {
  fXPathCache[aXml] = std::make_shared<xml::Document>(xml::Document::Parse(aXml));
}

void TvizGovUtils::RemovePreAddedXPathCache(const std::string& aXml) { fXPathCache.erase(aXml); }

bool TvizGovUtils::XPathSelectSingleNode(const std::string& aXml, const std::string& aXPath, std::string& aValue,
                                         const std::string& aNamespace, bool aTextContent) {
  aValue.clear();
  auto doc = Parsed(aXml);
  doc->SetSelectionNamespaces(aNamespace);
  xml::Node n = doc->SelectSingleNode(aXPath);
  if (!n) return false;
  aValue = aTextContent ? n.Text() : n.Markup();
  return true;
}

bool TvizGovUtils::XPathSelectNodes(const std::string& aXml, const std::string& aXPath,
                                    std::vector<std::string>& aValues, const std::string& aNamespace,
                                    bool aTextContent) {
  aValues.clear();
  auto doc = Parsed(aXml);
  doc->SetSelectionNamespaces(aNamespace);
  for (const auto& n : doc->SelectNodes(aXPath)) aValues.push_back(aTextContent ? n.Text() : n.Markup());
  return true;
}

std::string TvizGovUtils::GetValueTag(const std::string& aTag, const std::string& aXml, const std::string& aParentTag,
                                      int aIndex) {
  if (aTag.empty() || aIndex < 0) return {};
  std::shared_ptr<xml::Document> doc;
  try {
    doc = Parsed(aXml);
  } catch (const xml::EXmlError&) {
    return {};
  }
  // Names are matched by local name, so the tag is found whatever namespace the document uses.
  auto quote = [](const std::string& s) { return s.find('\'') == std::string::npos ? "'" + s + "'" : "\"" + s + "\""; };
  std::string path = "//*[local-name()=" + quote(aTag) + "]";
  if (!aParentTag.empty()) path = "(//*[local-name()=" + quote(aParentTag) + "])[1]" + path;
  const auto nodes = doc->SelectNodes(path);
  if (static_cast<std::size_t>(aIndex) >= nodes.size()) return {};
  return nodes[static_cast<std::size_t>(aIndex)].Text();
}

std::string TvizGovUtils::GetXMLNamespace(const std::string& aXml) {
  auto doc = Parsed(aXml);
  return doc->Root() ? doc->Root().NamespaceUri() : std::string();
}

std::string TvizGovUtils::GetXMLAttributeByIndex(const std::string& aXml, const std::string&, int aIndex) {
  auto doc = Parsed(aXml);
  xml::Node root = doc->Root();
  if (!root) return {};
  const auto attrs = doc->SelectNodes("/*/@*");
  if (aIndex >= 0 && static_cast<std::size_t>(aIndex) < attrs.size())
    return attrs[static_cast<std::size_t>(aIndex)].Text();
  return root.Attribute("Id");
}

bool TvizGovUtils::IsValidXml(const std::string& aXml) { return !aXml.empty() && xml::Document::IsWellFormed(aXml); }

std::string TvizGovUtils::ReformatXML(const std::string& aXml) {
  return xml::Document::Parse(CompressXml(aXml)).ToString(true, true);
}

std::string TvizGovUtils::CompressXml(const std::string& aXml) {
  return xml::Document::Parse(CleanXml(aXml)).ToString(false, false);
}

std::string TvizGovUtils::CleanXml(const std::string& aXml) {
  std::string s = RemoveBOM(aXml);
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n' && c != '\t') out += c;
  // Blanks between a closing ">" and the next "<" carry no data in the fiscal layouts.
  std::string result;
  result.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '>') {
      std::size_t j = i + 1;
      while (j < out.size() && out[j] == ' ') ++j;
      if (j < out.size() && out[j] == '<') {
        result += '>';
        i = j - 1;
        continue;
      }
    }
    result += out[i];
  }
  return Trimmed(result);
}

// ---------------------------------------------------------------------------------------------
std::string TvizGovUtils::LoadFromFile(const std::string& aFileName) {
  // A batch's log is read whole many times: without a mark it is returned as read, not copied.
  std::string texto = vizPaths::LoadFromFile(aFileName);
  if (texto.rfind("\xEF\xBB\xBF", 0) == 0) texto.erase(0, 3);
  return texto;
}

std::string TvizGovUtils::LoadFromFileCached(const std::string& aFileName) {
  // The look is taken before the file is read, so a change while it is read, or within the
  // coarse tick of file times, shows at the next look and the file is read again.
  static std::mutex lock;
  static std::map<std::string, std::pair<rtl::FileLook, std::string>> cache;
  const std::string path = vizPaths::MapPath(aFileName);
  const rtl::FileLook look = rtl::FileLook::Of(path);
  {
    std::lock_guard<std::mutex> g(lock);
    auto it = cache.find(path);
    if (it != cache.end() && it->second.first.Unchanged(look.stamp)) return it->second.second;
  }
  std::string content = LoadFromFile(aFileName);
  if (look.stamp.exists) {
    std::lock_guard<std::mutex> g(lock);
    cache[path] = {look, content};
  }
  return content;
}

void TvizGovUtils::SaveToFile(const std::string& aText, const std::string& aFileName) {
  vizPaths::SaveToFile(aText, aFileName);
}

void TvizGovUtils::AppendToFile(const std::string& aContent, const std::string& aFilename) {
  vizPaths::AppendToFile(aContent, aFilename);
}

std::string TvizGovUtils::AbsolutePath(const std::string& aPath) {
  if (aPath.empty()) return {};
  std::string p = vizPaths::MapPath(aPath);
  if (!vizPaths::HasDrivePart(aPath)) p = vizPaths::HostDir() + p;
  return p;
}

std::string TvizGovUtils::ExpandPath(const std::string& aPath) {
  std::string p = AbsolutePath(aPath);
  if (vizPaths::vizDirectoryExists(p)) p = vizPaths::IncludeTrailingDelimiter(p);
  return p;
}

std::string TvizGovUtils::FixSlash(const std::string& aFolder) {
  return vizPaths::IncludeTrailingDelimiter(vizPaths::MapPath(aFolder));
}

std::string TvizGovUtils::GetActualDir() { return vizPaths::HostDir(); }

std::string TvizGovUtils::GetTempDir() {
  const char* t = std::getenv("TMPDIR");
  return vizPaths::IncludeTrailingDelimiter(t && *t ? t : "/tmp");
}

std::string TvizGovUtils::GetSpecialDirectories(int aFolder) {
  if (aFolder == 1) return GetTempDir();
  return vizPaths::SpecialDirectory(aFolder);
}

std::string TvizGovUtils::GetLogFileName(const std::string& aSufix, const std::string& aId) {
  // Ids and suffixes come from documents and answers: they name a file, never a folder.
  auto clean = [](std::string s) {
    for (char& c : s)
      if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) c = '_';
    while (s.find("..") != std::string::npos) s.replace(s.find(".."), 2, "_");
    return s;
  };
  return clean(aId) + "-" + clean(aSufix) + ".xml";
}

std::string TvizGovUtils::UniqueLogId(const std::string& aId, std::initializer_list<std::string> aSufixes,
                                      const std::string& aLogFolder) {
  const std::string folder = vizPaths::IncludeTrailingDelimiter(aLogFolder);
  auto livre = [&](const std::string& id) {
    for (const auto& s : aSufixes)
      if (vizPaths::FileExists(folder + GetLogFileName(s, id))) return false;
    return true;
  };
  if (aLogFolder.empty() || livre(aId)) return aId;
  for (int n = 2;; ++n)
    if (const std::string id = aId + "_" + std::to_string(n); livre(id)) return id;
}

std::string TvizGovUtils::FreeLogFileName(const std::string& aLogFolder, const std::string& aName) {
  const std::string folder = aLogFolder.empty() ? vizPaths::WorkDir() + "log/" : FixSlash(aLogFolder);
  std::string name = aName;
  for (int n = 2; vizPaths::FileExists(folder + name); ++n) name = std::to_string(n) + "-" + aName;
  return name;
}

std::string TvizGovUtils::TimedLogFileName(const std::string& aLogFolder, const std::string& aSufix) {
  return FreeLogFileName(aLogFolder, GetLogFileName(aSufix, rtl::FormatDateTime("yyyymmdd\"-\"hhnnss\"-\"zzz", rtl::Now())));
}

std::string TvizGovUtils::Log(const std::string& aContent, const std::string& aSufix, const std::string& aId,
                              const std::string& aFilename, const std::string& aLogFolder) {
  if (OnLogContent) OnLogContent(aContent);
  if (!fSaveLogToFile) return {};
  const std::string folder = aLogFolder.empty() ? vizPaths::WorkDir() + "log/" : FixSlash(aLogFolder);
  vizPaths::ForceDirectories(folder);
  std::string name = aFilename.empty() ? GetLogFileName(aSufix, aId) : aFilename;
  const std::string file = vizPaths::HasDrivePart(name) ? vizPaths::MapPath(name) : folder + vizPaths::MapPath(name);
  SaveToFile(aContent, file);
  if (OnLog) OnLog(file);
  return file;
}

// ---------------------------------------------------------------------------------------------
std::string TvizGovUtils::RemoveBOM(const std::string& aText) {
  if (aText.size() >= 3 && static_cast<unsigned char>(aText[0]) == 0xEF &&
      static_cast<unsigned char>(aText[1]) == 0xBB && static_cast<unsigned char>(aText[2]) == 0xBF)
    return aText.substr(3);
  return aText;
}

std::string TvizGovUtils::RemoveAccents(const std::string& aText) { return rtl::Transliterate(aText); }

std::string TvizGovUtils::DynamicRemoveAccents(const std::string& aText, const std::string& aCharacters) {
  std::string s = RemoveAccents(aText);
  std::string out;
  for (char c : s)
    if (aCharacters.find(c) == std::string::npos) out += c;
  return out;
}

std::string TvizGovUtils::ReplaceAmpersandToEntity(const std::string& aText) {
  return rtl::StringReplace(aText, "&", "&amp;", rtl::TReplaceFlags::rfReplaceAll);
}

std::string TvizGovUtils::Escape(const std::string& aXml) { return rtl::XmlEscape(aXml); }

std::string TvizGovUtils::Unescape(const std::string& aXml) {
  return xml::UnescapeText(aXml, xml::TBadReference::Keep);
}

std::string TvizGovUtils::Czro(const std::string& aValue, int aLength) { return vizPaths::Czro(aValue, aLength); }

std::vector<std::string> TvizGovUtils::ParseString(const std::string& aText, const std::string& aSeparator) {
  std::vector<std::string> out;
  if (aSeparator.empty()) {
    out.push_back(aText);
    return out;
  }
  std::size_t start = 0;
  for (std::size_t at = aText.find(aSeparator); at != std::string::npos; at = aText.find(aSeparator, start)) {
    out.push_back(aText.substr(start, at - start));
    start = at + aSeparator.size();
  }
  out.push_back(aText.substr(start));
  return out;
}

std::string TvizGovUtils::GetValueParam(const std::string& aParams, const std::string& aName) {
  for (const auto& item : vizPaths::SepararPorDelimitadores(aParams, ";\r\n")) {
    const auto eq = item.find('=');
    if (eq == std::string::npos) continue;
    if (rtl::SameText(Trimmed(item.substr(0, eq)), Trimmed(aName))) return item.substr(eq + 1);
  }
  return {};
}

bool TvizGovUtils::IsNumber(const std::string& aText) { return !aText.empty() && rtl::IsDigits(aText); }

bool TvizGovUtils::ValidateTimeZone(const std::string& aText) {
  if (aText.size() != 6 || (aText[0] != '+' && aText[0] != '-') || aText[3] != ':') return false;
  if (!rtl::IsDigits(aText.substr(1, 2)) || !rtl::IsDigits(aText.substr(4, 2))) return false;
  const int h = std::stoi(aText.substr(1, 2)), m = std::stoi(aText.substr(4, 2));
  if (m > 59) return false;
  return aText[0] == '-' ? (h < 12 || (h == 12 && m == 0)) : (h < 14 || (h == 14 && m == 0));
}

bool TvizGovUtils::RegexIsMatchInsensitive(const std::string& aPattern, const std::string& aText) {
  return RunRegex(aPattern, aText, true, nullptr);
}

std::string TvizGovUtils::RegexMatchInsensitive(const std::string& aPattern, const std::string& aText) {
  std::string m;
  RunRegex(aPattern, aText, true, &m);
  return m;
}

std::string TvizGovUtils::RegexMatch(const std::string& aPattern, const std::string& aText) {
  std::string m;
  RunRegex(aPattern, aText, false, &m);
  return m;
}

rtl::TDateTime TvizGovUtils::XsdDateTimeToDateTime(const std::string& aValue) {
  // The wall-clock time written; a zone, when there is one, is read and left aside.
  rtl::TDateTime wall{};
  std::optional<int> offset;
  if (!rtl::TryParseISO8601(Trimmed(aValue), wall, offset))
    throw rtl::EConvertError(rtl::Format("'%s' não é uma data e hora válida", {aValue}));
  return wall;
}

// The number without its usual punctuation (".", "/", "-" and blanks); empty when any other
// character is there, so a letter is never dropped into a valid-looking number.
static std::string SemPontuacao(const std::string& aNumero, bool aAlfanumerico) {
  std::string d;
  for (char c : aNumero) {
    if (c == '.' || c == '/' || c == '-' || c == ' ') continue;
    if (c >= 'a' && c <= 'z' && aAlfanumerico) c = static_cast<char>(c - 'a' + 'A');
    if (!(c >= '0' && c <= '9') && !(aAlfanumerico && c >= 'A' && c <= 'Z')) return {};
    d += c;
  }
  return d;
}

bool TvizGovUtils::ValidateCNPJ(const std::string& aCNPJ) {
  // Numeric and alphanumeric CNPJ: each character weighs its ASCII code minus 48 in the sums.
  const std::string d = SemPontuacao(aCNPJ, true);
  if (!vizCodes::FormatoCNPJ(d) || d == std::string(14, '0')) return false;
  return CheckDigitsMod11(d, 12, 9);
}

bool TvizGovUtils::ValidateCPF(const std::string& aCPF) {
  const std::string d = SemPontuacao(aCPF, false);
  if (d.size() != 11 || d == std::string(11, d[0])) return false;
  return CheckDigitsMod11(d, 9, 11);
}

// ---------------------------------------------------------------------------------------------
std::string TvizGovUtils::EncodeBase64(const std::string& aValue) { return crypto::Base64Encode(aValue); }
std::string TvizGovUtils::DecodeBase64(const std::string& aValue) { return crypto::Base64Decode(aValue); }

std::string TvizGovUtils::GZipString(const std::string& aValue) {
  z_stream zs{};
  // 15 + 16: write a gzip header and trailer.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw rtl::Exception("Falha ao iniciar a compactação.");
  int rc;
  std::string out = Pump(zs, aValue, [&] {
    rc = deflate(&zs, Z_FINISH);
    return rc == Z_OK;
  });
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw rtl::Exception("Falha ao compactar o conteúdo.");
  return out;
}

std::string TvizGovUtils::CompressBase64Gz(const std::string& aValue) { return EncodeBase64(GZipString(aValue)); }

std::string TvizGovUtils::DecompressBase64Gz(const std::string& aValue, std::int64_t aLimite,
                                             const std::string& aCampo) {
  return Inflate(DecodeBase64(aValue), aLimite, aCampo);
}

std::string TvizGovUtils::HashSha1(const std::string& aValue) { return crypto::Sha1Hex(aValue); }

std::string TvizGovUtils::HashSha1Base64(const std::string& aValue) {
  return crypto::Base64Encode(crypto::Digest("SHA1", aValue));
}

bool TvizGovUtils::Configure(const std::string& aName, const std::string& aValue) {
  if (rtl::SameText(aName, "ChaveCriptografia")) {
    fCryptKey = aValue;
    return true;
  }
  // "HttpLibs" chose among transport libraries; there is one here, so the option is accepted and ignored.
  return rtl::SameText(aName, "HttpLibs");
}

namespace {
constexpr const char* kValorInvalido = "Valor criptografado inválido.";

// A kept key is base64 of 32 random bytes: 44 characters and nothing else.
bool ChaveBemFormada(const std::string& aChave) {
  if (aChave.size() != 44) return false;
  std::string bytes;
  try {
    bytes = crypto::Base64Decode(aChave);
  } catch (const std::exception&) {
    return false;
  }
  return bytes.size() == 32 && crypto::Base64Encode(bytes) == aChave;
}

// The kept key as read (aErro: the errno of the read). An unreadable, empty or damaged file (cut
// short, a line break or blanks added, another form) is an error naming it, never a new key nor
// the text used as it is: values protected before would be lost, new ones protected under a key
// no other process has.
std::string ChaveDoArquivo(const std::string& aArquivo, const std::string& aChave, int aErro) {
  if (aErro)
    throw rtl::EFOpenError(
        rtl::Format("Não foi possível ler o arquivo de chave %s: %s", {aArquivo, rtl::SysErrorMessage(aErro)}));
  if (aChave.empty()) throw rtl::Exception(rtl::Format("O arquivo de chave %s está vazio.", {aArquivo}));
  if (!ChaveBemFormada(aChave))
    throw rtl::Exception(
        rtl::Format("O arquivo de chave %s é inválido: a chave deve ter 44 caracteres em base64 (32 "
                    "bytes), sem quebra de linha nem espaços.",
                    {aArquivo}));
  return aChave;
}
}  // namespace

std::string TvizGovUtils::Key(std::string* aArquivo) const {
  if (aArquivo) aArquivo->clear();
  if (!fCryptKey.empty()) return fCryptKey;
  if (const char* env = std::getenv("KORDA_FISCALKIT_KEY"); env && *env) return env;
  // No key set: the installation's one random key, so stored values never depend on a key written
  // in the program, and every user of the installation reads what another protected (the values
  // live in the shared database).
  const std::string file = vizPaths::KeyFile();
  if (aArquivo) *aArquivo = file;
  std::string key;
  int erro = rtl::ReadFileBytes(file, key);
  if (erro == ENOENT) {
    // Made once, where the installation keeps it: a folder this user cannot write is an error
    // naming the file, never a key of his own elsewhere.
    const std::string pasta = file.substr(0, file.find_last_of('/') + 1);
    if (::access(pasta.c_str(), W_OK | X_OK) != 0) {
      erro = errno;
      throw rtl::EFCreateError(
          rtl::Format("Não foi possível criar o arquivo de chave %s: %s", {file, rtl::SysErrorMessage(erro)}));
    }
    unsigned char raw[32];
    if (RAND_bytes(raw, sizeof raw) != 1) throw rtl::Exception("Não foi possível gerar a chave de criptografia.");
    // The file appears whole, and only if no key is there yet, so processes starting together on a
    // fresh folder all end up with the one key on disk; readable by the installation's users (its
    // group), by no one else, whatever the umask.
    if (rtl::SaveFileBytesIfAbsent(file, crypto::Base64Encode(std::string(reinterpret_cast<char*>(raw), sizeof raw)),
                                   0640))
      (void)::chmod(file.c_str(), 0640);
    // Ours or the one another process linked first: every process uses the key on disk.
    erro = rtl::ReadFileBytes(file, key);
  }
  return ChaveDoArquivo(file, key, erro);
}

// AES-256-GCM under SHA-256 of the key; the text is base64 of nonce | cipher text | tag.
std::string TvizGovUtils::Encrypt(const std::string& aValue) {
  const std::string key = crypto::Digest("SHA256", Key());
  unsigned char iv[12];
  if (RAND_bytes(iv, sizeof iv) != 1) throw rtl::Exception("Falha ao criptografar.");
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string out(aValue.size() + 16, '\0');
  int len = 0, total = 0;
  unsigned char tag[16];
  bool ok =
      ctx &&
      EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), iv) ==
          1 &&
      EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                        reinterpret_cast<const unsigned char*>(aValue.data()), static_cast<int>(aValue.size())) == 1;
  total = len;
  ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
  total += len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) throw rtl::Exception("Falha ao criptografar.");
  out.resize(static_cast<std::size_t>(total));
  return crypto::Base64Encode(std::string(reinterpret_cast<char*>(iv), sizeof iv) + out +
                              std::string(reinterpret_cast<char*>(tag), sizeof tag));
}

std::string TvizGovUtils::Decrypt(const std::string& aValue) {
  std::string arquivo;
  const std::string key = crypto::Digest("SHA256", Key(&arquivo));
  // With a kept key, the message names its file: the user sees which key the value did not match.
  const rtl::Exception invalido(arquivo.empty() ? std::string(kValorInvalido)
                                                : std::string(kValorInvalido) + " Arquivo de chave: " + arquivo);
  std::string raw;
  try {
    raw = crypto::Base64Decode(aValue);
  } catch (const std::exception&) {
    throw invalido;
  }
  if (raw.size() < 28) throw invalido;
  const std::string iv = raw.substr(0, 12), tag = raw.substr(raw.size() - 16), body = raw.substr(12, raw.size() - 28);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string out(body.size() + 16, '\0');
  int len = 0, total = 0;
  bool ok = ctx &&
            EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                               reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                              reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size())) == 1;
  total = len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<char*>(tag.data())) == 1 &&
       EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
  total += len;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) throw invalido;
  out.resize(static_cast<std::size_t>(total));
  return out;
}

// The verbs of a TX2 batch that stand alone on their line.
static const char* const kVerbosTx2[] = {"INCLUIR",        "INCLUIRITEM", "SALVARITEM", "INCLUIRCOBRANCA",
                                         "SALVARCOBRANCA", "SALVAR",      "CANCELAR"};

std::string TvizGovUtils::GerarJsonParaTx2(const std::string& aJson) {
  return GerarJsonParaTx2(aJson, std::vector<std::string>(std::begin(kVerbosTx2), std::end(kVerbosTx2)));
}

std::string TvizGovUtils::GerarJsonParaTx2(const std::string& aJson, const std::vector<std::string>& aVerbos) {
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(aJson);
  } catch (const std::exception& e) {
    throw rtl::EConvertError(rtl::Format("JSON inválido: %s", {std::string(e.what())}));
  }
  if (doc.is_object() && doc.contains("lote")) doc = doc["lote"];
  if (!doc.is_array()) throw rtl::EConvertError("JSON inválido: esperada uma lista de passos.");
  std::string tx2;
  std::size_t n = 0;
  for (const auto& step : doc) {
    if (step.is_string()) {
      std::string verb = step.get<std::string>();
      const auto b = verb.find_first_not_of(" \t\r\n");
      verb = b == std::string::npos ? std::string() : verb.substr(b, verb.find_last_not_of(" \t\r\n") - b + 1);
      verb = rtl::UpperCase(verb);
      bool known = false;
      for (const std::string& v : aVerbos) known = known || verb == rtl::UpperCase(v);
      if (!known)
        throw rtl::EConvertError(
            rtl::Format("JSON inválido: passo %s, verbo desconhecido \"%s\".", {std::to_string(n), verb}));
      tx2 += verb + "\r\n";
    } else if (step.is_object()) {
      for (const auto& [key, value] : step.items()) {
        std::string text;
        if (value.is_string()) text = value.get<std::string>();
        else if (value.is_number()) text = value.dump();
        else
          throw rtl::EConvertError(
              rtl::Format("JSON inválido: passo %s, campo %s deve ser texto ou número.", {std::to_string(n), key}));
        // A line break inside a value (or an "=" in a name) would change the TX2 lines read back.
        if (text.find_first_of("\r\n") != std::string::npos || key.find_first_of("=\r\n") != std::string::npos)
          throw rtl::EConvertError(
              rtl::Format("JSON inválido: passo %s, campo %s contém quebra de linha.", {std::to_string(n), key}));
        const std::string ukey = rtl::UpperCase(key);
        tx2 += (ukey == "INCLUIRPARTE" || ukey == "SALVARPARTE" ? ukey : key) + "=" + text + "\r\n";
      }
    } else {
      throw rtl::EConvertError(rtl::Format("JSON inválido: passo %s deve ser texto ou objeto.", {std::to_string(n)}));
    }
    ++n;
  }
  return tx2;
}

}  // namespace vizGov
