#pragma once
// The one place where this layer hands text to libxml2: safe options, errors collected, no stderr noise.
#include <map>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlSchemaValidCtxt;

namespace xml {

// One message of the parser or the schema validator.
struct XmlMessage {
  int line = 0;      // 1-based line in the input, 0 when unknown
  int column = 0;    // column when the parser gives it, else 0
  std::string text;  // libxml2's message without the trailing newline
};

// Collects libxml2's messages on this thread while alive, and restores the previous handler.
class ErrorCollector {
 public:
  // Starts collecting.
  ErrorCollector();
  ~ErrorCollector();
  ErrorCollector(const ErrorCollector&) = delete;
  ErrorCollector& operator=(const ErrorCollector&) = delete;
  // Messages in the order they came.
  const std::vector<XmlMessage>& Messages() const { return messages_; }
  // Adds a message (used by the handlers).
  void Add(XmlMessage m) { messages_.push_back(std::move(m)); }

 private:
  std::vector<XmlMessage> messages_;
  void* previousContext_;
  void* previousHandler_;
};

// Reads text from outside into a new libxml2 document with the given parser options, never with
// the network, entity substitution or DTD loading; a document type declaration (DOCTYPE) is
// refused before anything in it is read. Null when the text is not accepted (the error handlers
// saw why; `refusedDoctype`, when given, tells whether it was the DOCTYPE). `encoding`, when
// given, overrides the document's declaration.
_xmlDoc* ReadOutside(const std::string& text, int options, bool* refusedDoctype = nullptr,
                     const char* encoding = nullptr);

// Parses text into a new libxml2 document with entities, DTD loading and network off and big
// line numbers on (ReadOutside: a DOCTYPE is refused); raises EXmlError
// "could not load xml <reason> [<source line>]" on failure.
_xmlDoc* ParseText(const std::string& text);

// ParseText for a document used and freed on this thread only (a text to check, say): it reuses
// the thread's parser context, and the document shares that context's name dictionary, which
// libxml2 does not guard against use from two threads at once.
_xmlDoc* ParseTextOnThisThread(const std::string& text);

// What a streamed validation reports, as it reads, to whoever follows the document beside the
// validator: each element's start (libxml2's SAX2 arguments), the character data it sees, each end.
class StreamWatcher {
 public:
  virtual ~StreamWatcher() = default;
  virtual void Start(const unsigned char* localName, const unsigned char* uri, int attributeCount,
                     const unsigned char** attributes) = 0;
  virtual void Text(const unsigned char* text, int length) = 0;
  virtual void End() = 0;
};

// Reads text from outside with the guards of ReadOutside, handing it as it goes to a schema
// validation context (whose errors carry the parser's line) without building a tree. Answers false
// with the reason the text was not accepted, worded as ParseText words it; on success `rootName`
// and `rootNs` hold the root element and `valid` tells whether the validator found it valid.
// A watcher, when given, hears the elements and their text as the validator does; the text is
// always read to its end (a parse stopped half-way leaves what the schema validator holds for the
// open elements unfreed).
bool StreamOutside(const std::string& text, _xmlSchemaValidCtxt* validator, std::string& rootName,
                   std::string& rootNs, bool& valid, XmlMessage& failure, StreamWatcher* watcher = nullptr);

// While alive, schema files this thread loads by one of the given absolute paths are read from the
// given texts instead of the disk (a schema compiled from edited copies of its files).
class SchemaFilesInMemory {
 public:
  explicit SchemaFilesInMemory(const std::map<std::string, std::string>& files);
  ~SchemaFilesInMemory();
  SchemaFilesInMemory(const SchemaFilesInMemory&) = delete;
  SchemaFilesInMemory& operator=(const SchemaFilesInMemory&) = delete;
};

// While alive, each file this thread loads from disk (a schema and what it includes) is read whole
// into the given map under its path, and parsed from those bytes: what was compiled is what the map
// holds.
class SchemaFilesRead {
 public:
  explicit SchemaFilesRead(std::map<std::string, std::string>& files);
  ~SchemaFilesRead();
  SchemaFilesRead(const SchemaFilesRead&) = delete;
  SchemaFilesRead& operator=(const SchemaFilesRead&) = delete;
};

// Makes sure libxml2 is set up and external resources can only be local files (never the network),
// and none at all while ParseText runs.
void EnsureXmlInitialized();

// Trims a libxml2 message (they end with a newline).
std::string TrimMessage(const char* text);

}  // namespace xml
