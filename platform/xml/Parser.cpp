#include "platform/xml/Parser.h"

#include "platform/rtl/Classes.h"
#include "platform/xml/XmlError.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>
#include <libxml/dict.h>
#include <libxml/xmlerror.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace xml {

namespace {

thread_local bool tDenyExternal = false;
thread_local const std::map<std::string, std::string>* tFilesInMemory = nullptr;
xmlExternalEntityLoader gDefaultLoader = nullptr;

thread_local std::map<std::string, std::string>* tFilesRead = nullptr;

// A text read as the file at path, with the path as its name (relative includes resolve from it).
xmlParserInputPtr InputOf(const std::string& path, const std::string& text, xmlParserCtxtPtr ctxt) {
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateMem(text.data(), static_cast<int>(text.size()), XML_CHAR_ENCODING_NONE);
  if (!buffer) return nullptr;
  xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
  if (!input) {
    xmlFreeParserInputBuffer(buffer);
    return nullptr;
  }
  input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(path.c_str())));
  return input;
}

// A file of tFilesInMemory, read from its text; null when the url is not one of them.
xmlParserInputPtr FromMemory(const std::string& url, xmlParserCtxtPtr ctxt) {
  if (!tFilesInMemory || !ctxt) return nullptr;
  const std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  const auto found = tFilesInMemory->find(path);
  if (found == tFilesInMemory->end()) return nullptr;
  return InputOf(path, found->second, ctxt);
}

// A file read whole into tFilesRead and parsed from those bytes; null when there is no record, the
// url is not a plain path, or the file cannot be read (the default loader then says why).
xmlParserInputPtr ReadAndNoted(const std::string& url, xmlParserCtxtPtr ctxt) {
  if (!tFilesRead || !ctxt) return nullptr;
  const std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  if (path.empty() || path.find('%') != std::string::npos) return nullptr;
  std::string bytes;
  if (rtl::ReadFileBytes(path, bytes) != 0) return nullptr;
  std::string& kept = (*tFilesRead)[path];
  kept = std::move(bytes);
  return InputOf(path, kept, ctxt);
}

// Documents we parse come from outside (peers, users' files): they never pull another resource.
// Schemas may include their neighbours from disk, but nothing reaches the network.
xmlParserInputPtr GuardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  const std::string u = url ? url : "";
  const bool remote = u.find("://") != std::string::npos && u.rfind("file://", 0) != 0;
  if (tDenyExternal || remote) {
    return nullptr;
  }
  if (xmlParserInputPtr input = FromMemory(u, ctxt)) return input;
  if (xmlParserInputPtr input = ReadAndNoted(u, ctxt)) return input;
  return gDefaultLoader(url, id, ctxt);
}

void Collect(void* ctx, xmlErrorPtr error) {
  if (!ctx || !error) return;
  XmlMessage m;
  m.line = error->line;
  m.column = error->int2;
  m.text = TrimMessage(error->message);
  static_cast<ErrorCollector*>(ctx)->Add(std::move(m));
}

void Quiet(void*, const char*, ...) {}

thread_local bool tSawDoctype = false;

// A document type declaration may declare entities that expand without bound and refer to
// outside files: the parse stops at its start, before any of it is read.
void StopAtDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  tSawDoctype = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// The parser context of this thread's last parse of a document that stays on this thread (it
// shares the context's dictionary), kept for the next one with the same options:
// a new context costs its dictionary and handlers, a good part of parsing a small document.
// xmlCtxtReadMemory resets it before each use; only a context whose parse succeeded is kept, and
// its dictionary (element and attribute names) is dropped once it grows past a few thousand names.
struct IdleParser {
  xmlParserCtxtPtr ctxt = nullptr;
  int options = 0;
  std::string encoding;
  ~IdleParser() {
    if (ctxt) xmlFreeParserCtxt(ctxt);
  }
};
thread_local IdleParser tIdleParser;
constexpr size_t kMaxKeptNames = 4096;

xmlParserCtxtPtr NewParser() {
  xmlParserCtxtPtr c = xmlNewParserCtxt();
  if (c) c->sax->internalSubset = StopAtDoctype;
  return c;
}

xmlParserCtxtPtr TakeParser(int options, const char* encoding) {
  IdleParser& idle = tIdleParser;
  if (idle.ctxt && idle.options == options && idle.encoding == (encoding ? encoding : "")) {
    xmlParserCtxtPtr c = idle.ctxt;
    idle.ctxt = nullptr;
    return c;
  }
  return NewParser();
}

void GiveBackParser(xmlParserCtxtPtr ctxt, int options, const char* encoding, bool keep) {
  IdleParser& idle = tIdleParser;
  if (keep && !idle.ctxt && ctxt->dict && xmlDictSize(ctxt->dict) < static_cast<int>(kMaxKeptNames)) {
    idle.ctxt = ctxt;
    idle.options = options;
    idle.encoding = encoding ? encoding : "";
    return;
  }
  xmlFreeParserCtxt(ctxt);
}

std::string SourceLine(const std::string& text, int line) {
  if (line <= 0) return {};
  size_t start = 0;
  for (int i = 1; i < line; ++i) {
    start = text.find('\n', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  size_t end = text.find('\n', start);
  std::string s = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

}  // namespace

std::string TrimMessage(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

void EnsureXmlInitialized() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    gDefaultLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(GuardedLoader);
  });
}

ErrorCollector::ErrorCollector() {
  EnsureXmlInitialized();
  previousContext_ = xmlStructuredErrorContext;
  previousHandler_ = reinterpret_cast<void*>(xmlStructuredError);
  xmlSetStructuredErrorFunc(this, Collect);
  xmlSetGenericErrorFunc(nullptr, Quiet);
}

ErrorCollector::~ErrorCollector() {
  xmlSetStructuredErrorFunc(previousContext_, reinterpret_cast<xmlStructuredErrorFunc>(previousHandler_));
  xmlSetGenericErrorFunc(nullptr, nullptr);
}

namespace {

// While alive, this thread's parses load nothing from outside, and no DOCTYPE was seen yet.
struct DenyOutside {
  DenyOutside() {
    tDenyExternal = true;
    tSawDoctype = false;
  }
  ~DenyOutside() { tDenyExternal = false; }
};

xmlDocPtr Read(const std::string& text, int options, bool* refusedDoctype, const char* encoding, bool reuse) {
  EnsureXmlInitialized();
  const DenyOutside deny;
  if (refusedDoctype) *refusedDoctype = false;
  if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  options |= XML_PARSE_NONET;
  options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE);
  xmlParserCtxtPtr ctxt = reuse ? TakeParser(options, encoding) : NewParser();
  if (!ctxt) return nullptr;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, encoding, options);
  if (reuse) GiveBackParser(ctxt, options, encoding, doc != nullptr && !tSawDoctype);
  else xmlFreeParserCtxt(ctxt);
  if (tSawDoctype) {
    if (doc) xmlFreeDoc(doc);
    if (refusedDoctype) *refusedDoctype = true;
    return nullptr;
  }
  return doc;
}

// Why a text was not accepted: the parser's first message, or the refused DOCTYPE.
XmlMessage FirstFailure(const ErrorCollector& errors, bool doctype, const std::string& text) {
  XmlMessage first;
  for (const auto& m : errors.Messages()) {
    first = m;
    break;
  }
  if (doctype) first = XmlMessage{0, 0, "Declaração de tipo de documento (DOCTYPE) não é aceita"};
  else if (first.text.empty()) first.text = text.empty() ? "Documento vazio" : "XML inválido";
  return first;
}

xmlDocPtr Parse(const std::string& text, bool reuse) {
  ErrorCollector errors;
  bool doctype = false;
  xmlDocPtr doc = Read(text, XML_PARSE_BIG_LINES, &doctype, nullptr, reuse);
  if (doc) return doc;
  const XmlMessage first = FirstFailure(errors, doctype, text);
  std::string reason = first.text;
  if (first.line > 0) reason = "Linha " + std::to_string(first.line) + ": " + reason;
  throw EXmlError("could not load xml " + reason + " [" + SourceLine(text, first.line) + "]", first.line, first.text);
}

}  // namespace

_xmlDoc* ReadOutside(const std::string& text, int options, bool* refusedDoctype, const char* encoding) {
  return Read(text, options, refusedDoctype, encoding, false);
}

_xmlDoc* ParseText(const std::string& text) { return Parse(text, false); }

_xmlDoc* ParseTextOnThisThread(const std::string& text) { return Parse(text, true); }

namespace {

// What the streamed parse keeps: its parser (for the DOCTYPE stop and the line of each
// validation error) and the root element.
struct Stream {
  xmlParserCtxtPtr parser = nullptr;
  int depth = 0;
  std::string rootName;
  std::string rootNs;
  StreamWatcher* watcher = nullptr;
};

void StreamStart(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
                 int attributeCount, int, const xmlChar** attributes) {
  auto* s = static_cast<Stream*>(ctx);
  if (s->depth++ == 0) {
    s->rootName = reinterpret_cast<const char*>(localname);
    s->rootNs = uri ? reinterpret_cast<const char*>(uri) : "";
  }
  if (s->watcher) {
    s->watcher->Start(localname, uri, attributeCount, attributes);
  }
}

void StreamText(void* ctx, const xmlChar* text, int length) {
  auto* s = static_cast<Stream*>(ctx);
  s->watcher->Text(text, length);
}

void StreamEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* s = static_cast<Stream*>(ctx);
  s->watcher->End();
}

void StreamDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  tSawDoctype = true;
  xmlStopParser(static_cast<Stream*>(ctx)->parser);
}

// The parser context of this thread's last streamed validation, kept for the next one on the same
// terms as IdleParser (reset before each use, kept only after a text that was accepted, its name
// dictionary dropped once it grows past a few thousand names): a new context per text costs its
// dictionary, buffers and handlers, and memory that is cold again each time.
struct IdleStreamParser {
  xmlParserCtxtPtr ctxt = nullptr;
  ~IdleStreamParser() {
    if (ctxt) xmlFreeParserCtxt(ctxt);
  }
};
thread_local IdleStreamParser tIdleStreamParser;

// A parser context reading text from its start (null when libxml2 cannot make one).
xmlParserCtxtPtr StreamParserFor(const std::string& text) {
  xmlParserCtxtPtr ctxt = tIdleStreamParser.ctxt;
  tIdleStreamParser.ctxt = nullptr;
  if (!ctxt) ctxt = xmlNewParserCtxt();
  if (!ctxt) return nullptr;
  xmlCtxtReset(ctxt);
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateMem(text.data(), static_cast<int>(text.size()), XML_CHAR_ENCODING_NONE);
  xmlParserInputPtr input = buffer ? xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE) : nullptr;
  if (!input) {
    if (buffer) xmlFreeParserInputBuffer(buffer);
    xmlFreeParserCtxt(ctxt);
    return nullptr;
  }
  inputPush(ctxt, input);
  return ctxt;
}

void GiveBackStreamParser(xmlParserCtxtPtr ctxt, bool keep) {
  if (keep && !tIdleStreamParser.ctxt && ctxt->dict && xmlDictSize(ctxt->dict) < static_cast<int>(kMaxKeptNames)) {
    tIdleStreamParser.ctxt = ctxt;
    return;
  }
  xmlFreeParserCtxt(ctxt);
}

int StreamLine(void* ctx, const char** file, unsigned long* line) {
  auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
  if (file) *file = nullptr;
  if (line) *line = parser && parser->input ? static_cast<unsigned long>(parser->input->line) : 0;
  return 0;
}

}  // namespace

bool StreamOutside(const std::string& text, _xmlSchemaValidCtxt* validator, std::string& rootName,
                   std::string& rootNs, bool& valid, XmlMessage& failure, StreamWatcher* watcher) {
  ErrorCollector errors;
  EnsureXmlInitialized();
  const DenyOutside deny;
  bool accepted = false;
  valid = false;
  if (!text.empty() && text.size() <= static_cast<size_t>(INT32_MAX)) {
    Stream stream;
    stream.watcher = watcher;
    xmlSAXHandler user{};
    user.initialized = XML_SAX2_MAGIC;
    user.startElementNs = StreamStart;
    user.internalSubset = StreamDoctype;
    if (watcher) {
      user.endElementNs = StreamEnd;
      user.characters = StreamText;
      user.ignorableWhitespace = StreamText;
      user.cdataBlock = StreamText;
    }
    xmlSAXHandlerPtr sax = &user;
    void* userData = &stream;
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validator, &sax, &userData);
    xmlParserCtxtPtr parser = plug ? StreamParserFor(text) : nullptr;
    if (parser) {
      stream.parser = parser;
      xmlSAXHandlerPtr own = parser->sax;
      parser->sax = sax;
      parser->userData = userData;
      xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_BIG_LINES);
      xmlSchemaValidateSetLocator(validator, StreamLine, parser);
      xmlParseDocument(parser);
      xmlSchemaValidateSetLocator(validator, nullptr, nullptr);
      accepted = parser->wellFormed && !tSawDoctype;
      valid = xmlSchemaIsValid(validator) == 1;
      parser->sax = own;
      parser->userData = parser;
      GiveBackStreamParser(parser, accepted);
      rootName = stream.rootName;
      rootNs = stream.rootNs;
    }
    if (plug) xmlSchemaSAXUnplug(plug);
  }
  if (!accepted) failure = FirstFailure(errors, tSawDoctype, text);
  return accepted;
}

SchemaFilesInMemory::SchemaFilesInMemory(const std::map<std::string, std::string>& files) {
  EnsureXmlInitialized();
  tFilesInMemory = &files;
}

SchemaFilesInMemory::~SchemaFilesInMemory() { tFilesInMemory = nullptr; }

SchemaFilesRead::SchemaFilesRead(std::map<std::string, std::string>& files) {
  EnsureXmlInitialized();
  tFilesRead = &files;
}

SchemaFilesRead::~SchemaFilesRead() { tFilesRead = nullptr; }

}  // namespace xml
