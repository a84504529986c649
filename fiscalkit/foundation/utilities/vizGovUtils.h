#pragma once
// The fiscal kit's utility server: XPath over XML texts, files and logs, text clean-up, encodings,
// digests, regular expressions and CNPJ/CPF checks, as the NF-e, NFC-e, CT-e and MDF-e code calls
// them. Every operation raises rtl::Exception (or a layer's exception) on failure.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/CurlSession.h"
#include "platform/net/NetExceptions.h"
#include "platform/rtl/Types.h"

namespace xml {
class Document;
}

namespace vizGov {

// The refusal of a packed text that unpacks past aLimite bytes, in the words of an answer over its
// limit: "A resposta (docZip descompactado) excede o limite de 32 MiB.".
net::EIdResponseTooLarge DescompactadoExcedeLimite(const std::string& aCampo, std::int64_t aLimite);

class TvizGovUtils {
 public:
  TvizGovUtils();
  virtual ~TvizGovUtils();

  // --- XPath ---
  // True on a match; aValue gets the first match's markup, or its text with aTextContent.
  // aNamespace holds prefix declarations ("xmlns:n='uri'") or is empty.
  bool XPathSelectSingleNode(const std::string& aXml, const std::string& aXPath, std::string& aValue,
                             const std::string& aNamespace = "", bool aTextContent = false);
  // True on success; aValues gets one item per match, in document order.
  bool XPathSelectNodes(const std::string& aXml, const std::string& aXPath, std::vector<std::string>& aValues,
                        const std::string& aNamespace = "", bool aTextContent = false);
  // Keeps one parse of the text for the XPath calls that pass the same text.
  void PreAddXPathCache(const std::string& aXml);
  // Forgets the parse kept for the text.
  void RemovePreAddedXPathCache(const std::string& aXml);
  // The text of the aIndex-th (0 = first) element named aTag, inside the first aParentTag when given;
  // empty when absent or when the XML does not parse.
  std::string GetValueTag(const std::string& aTag, const std::string& aXml, const std::string& aParentTag = "",
                          int aIndex = 0);
  // The namespace URI of the root element.
  std::string GetXMLNamespace(const std::string& aXml);
  std::string GetNodeNamespaceURI(const std::string& aXml) { return GetXMLNamespace(aXml); }
  // The value of the root element's attribute at the 0-based index (1 is the Id of "<infNFe versao Id>");
  // the Id attribute when the index is beyond the attributes.
  std::string GetXMLAttributeByIndex(const std::string& aXml, const std::string& aNamespace, int aIndex);
  // True when the text is well-formed XML.
  bool IsValidXml(const std::string& aXml);
  // The document re-serialised with indentation.
  std::string ReformatXML(const std::string& aXml);
  // The document without whitespace between elements (and without its declaration).
  std::string CompressXml(const std::string& aXml);
  // The text without line breaks, tabs and blanks between elements.
  std::string CleanXml(const std::string& aXml);

  // --- files, folders and logs ---
  // The whole file, UTF-8 as stored (a byte-order mark is dropped).
  std::string LoadFromFile(const std::string& aFileName);
  std::string LoadFromFileUTF8(const std::string& aFileName) { return LoadFromFile(aFileName); }
  // As LoadFromFile, answering the earlier read of an unchanged file.
  std::string LoadFromFileCached(const std::string& aFileName);
  // Replaces the file by the text.
  void SaveToFile(const std::string& aText, const std::string& aFileName);
  void SaveToFileUtf8(const std::string& aText, const std::string& aFileName) { SaveToFile(aText, aFileName); }
  // Appends the line to the file (created when missing); raises when it cannot.
  void AppendToFile(const std::string& aContent, const std::string& aFilename);
  // The absolute path (relative ones from the host folder); an existing folder ends with "/".
  std::string ExpandPath(const std::string& aPath);
  // The same without looking at the disk: ExpandPath's answer for a path that names no folder.
  std::string AbsolutePath(const std::string& aPath);
  // The folder with a trailing delimiter.
  std::string FixSlash(const std::string& aFolder);
  // The host folder, with its trailing delimiter.
  std::string GetActualDir();
  // The temporary folder, with its trailing delimiter.
  std::string GetTempDir();
  // The special folder (1: the temporary folder; others as the paths unit answers them).
  std::string GetSpecialDirectories(int aFolder);
  // Turns saving the exchange logs on or off.
  void SetSaveLogToFile(bool aValue) { fSaveLogToFile = aValue; }
  bool GetSaveLogToFile() const { return fSaveLogToFile; }
  // The log file name of an exchange: "<aId>-<aSufix>.xml", with path characters taken out.
  std::string GetLogFileName(const std::string& aSufix, const std::string& aId);
  // The id under which an operation's logs (one per suffix) name no file of aLogFolder yet:
  // aId itself, else "<aId>_2", "<aId>_3" ... A log read back later (a batch's send log, named by
  // a batch number the callers repeat) so stays the one of its own operation.
  std::string UniqueLogId(const std::string& aId, std::initializer_list<std::string> aSufixes,
                                 const std::string& aLogFolder);
  // A log name that no file of aLogFolder has: aName, else "2-" + aName, "3-" + aName ... (so a
  // repeated exchange never overwrites the log of the one before; the masks "*-<suffix>.xml" match).
  std::string FreeLogFileName(const std::string& aLogFolder, const std::string& aName);
  // The log name of an exchange without an id of its own (a status request): "<time>-<aSufix>.xml"
  // with the time to the millisecond, free in aLogFolder.
  std::string TimedLogFileName(const std::string& aLogFolder, const std::string& aSufix);
  // Saves the content (when saving is on) into aLogFolder + (aFilename or GetLogFileName) and
  // tells OnLog/OnLogContent; answers the file written (empty when not saved).
  std::string Log(const std::string& aContent, const std::string& aSufix, const std::string& aId,
                  const std::string& aFilename = "", const std::string& aLogFolder = "");
  // Reads a log file back.
  std::string LoadLog(const std::string& aFileName) { return LoadFromFile(aFileName); }
  // Told the name of each log file written.
  std::function<void(const std::string& aFileName)> OnLog;
  // Told the content of each log written.
  std::function<void(const std::string& aContent)> OnLogContent;

  // --- text ---
  // The text without a leading UTF-8 byte-order mark.
  std::string RemoveBOM(const std::string& aText);
  // Accented letters made plain.
  std::string RemoveAccents(const std::string& aText);
  // Accented letters made plain, and every character of aCharacters removed.
  std::string DynamicRemoveAccents(const std::string& aText, const std::string& aCharacters);
  // Each "&" as "&amp;".
  std::string ReplaceAmpersandToEntity(const std::string& aText);
  // The text with & < > " ' written as entities, for carrying XML inside another XML text.
  std::string Escape(const std::string& aXml);
  // XML entities (named and numeric) replaced by their characters.
  std::string Unescape(const std::string& aXml);
  // Left-fills with "0" to the length.
  std::string Czro(const std::string& aValue, int aLength);
  // The pieces between the separators, in order.
  std::vector<std::string> ParseString(const std::string& aText, const std::string& aSeparator);
  // The value of "aName=value" among the lines (or ";"-separated pairs) of aParams; empty when absent.
  std::string GetValueParam(const std::string& aParams, const std::string& aName);
  // True for a non-empty text of digits only.
  bool IsNumber(const std::string& aText);
  // True for a time-zone offset "-03:00" / "+hh:mm" within -12:00 .. +14:00.
  bool ValidateTimeZone(const std::string& aText);
  // True when the pattern matches somewhere in the text (case-insensitive); a bad pattern raises.
  bool RegexIsMatchInsensitive(const std::string& aPattern, const std::string& aText);
  // The first match (case-insensitive); empty when none.
  std::string RegexMatchInsensitive(const std::string& aPattern, const std::string& aText);
  // The first match (case-sensitive); empty when none.
  std::string RegexMatch(const std::string& aPattern, const std::string& aText);
  // The date-time of "yyyy-mm-ddThh:nn:ss[.zzz][Z|+hh:mm]" as written (the offset is not applied).
  rtl::TDateTime XsdDateTimeToDateTime(const std::string& aValue);
  // CNPJ check digits (modulus 11); false for a wrong length or digits.
  bool ValidateCNPJ(const std::string& aCNPJ);
  // CPF check digits (modulus 11); false for a wrong length, digits or a repeated digit.
  bool ValidateCPF(const std::string& aCPF);

  // --- document batches ---
  // The TX2 text (one CR LF ended line per verb or "field=value") of a JSON batch: an array of
  // steps (or {"lote": [...]}), each a verb text ("INCLUIR", "SALVAR" ...), an object of field
  // values written in order, or {"INCLUIRPARTE": g} / {"SALVARPARTE": g}. Raises rtl::EConvertError
  // "JSON inválido: ..." for any other JSON, an unknown verb or a value holding a line break.
  std::string GerarJsonParaTx2(const std::string& aJson);
  // The same with the verbs of another document's TX2 (its commands, any case) instead.
  std::string GerarJsonParaTx2(const std::string& aJson, const std::vector<std::string>& aVerbos);

  // --- encodings and digests ---
  std::string EncodeBase64(const std::string& aValue);
  std::string DecodeBase64(const std::string& aValue);
  // The gzip bytes of the text.
  std::string GZipString(const std::string& aValue);
  // Base64 of the gzip bytes (as the DF-e distribution carries documents).
  std::string CompressBase64Gz(const std::string& aValue);
  // The text of base64 gzip (or zlib) bytes; raises on damaged data. Unpacking stops as soon as the
  // text passes aLimite bytes, the answer limit of the service it came from (a distribution's
  // docZip: the download limit), and raises DescompactadoExcedeLimite naming aCampo, its element.
  std::string DecompressBase64Gz(const std::string& aValue, std::int64_t aLimite = net::kServiceMaxResponseBytes,
                                 const std::string& aCampo = "");
  // SHA-1 as 40 hex characters (lower case).
  std::string HashSha1(const std::string& aValue);
  // SHA-1 in base64.
  std::string HashSha1Base64(const std::string& aValue);
  // Reversible protection of stored values (PINs); the key is the "ChaveCriptografia" setting, else
  // the environment's KORDA_FISCALKIT_KEY, else the installation's key file (vizPaths::KeyFile(),
  // made once when absent); a key file that cannot be read or made, or is not a key, raises naming it.
  std::string Encrypt(const std::string& aValue);
  // Reverses Encrypt; raises "Valor criptografado inválido." on a text that was not made with the
  // same key, followed by the key file's name when the key is kept in a file.
  std::string Decrypt(const std::string& aValue);

  // Sets one option of the server ("ChaveCriptografia", "HttpLibs"...); answers whether it is known.
  virtual bool Configure(const std::string& aName, const std::string& aValue);

 private:
  std::shared_ptr<xml::Document> Parsed(const std::string& aXml);
  // The key; aArquivo (when given) gets the file it was read from, empty for a key set.
  std::string Key(std::string* aArquivo = nullptr) const;

  bool fSaveLogToFile = false;
  std::string fCryptKey;
  std::map<std::string, std::shared_ptr<xml::Document>> fXPathCache;
};

}  // namespace vizGov
