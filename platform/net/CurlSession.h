#pragma once
// One libcurl handle that carries HTTP exchanges for a client and keeps its cookies.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/TlsSettings.h"

namespace net {

// Header lines as name/value pairs, in the order sent or received.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Bytes moved so far; totals are 0 while unknown.
struct TransferProgress {
  std::int64_t DownloadTotal = 0, DownloadNow = 0, UploadTotal = 0, UploadNow = 0;
};
// Called during a transfer; returning false cancels it (EIdTransferAborted).
using ProgressCallback = std::function<bool(const TransferProgress&)>;

// One part of a multipart/form-data body: a text field or a file.
struct MultipartField {
  std::string Name;
  std::string Value;        // the text, or the file's content when FileName is set and FilePath empty
  std::string FilePath;     // a file to send from disk
  std::string FileName;     // the file name announced to the server
  std::string ContentType;  // empty: text/plain for fields, application/octet-stream for files
};

// The largest answer body a request takes unless it sets its own (64 MiB).
inline constexpr std::int64_t kDefaultMaxResponseBytes = 64LL * 1024 * 1024;
// What a caller sets for its service: the answers of a SOAP or JSON service (a reply, a protocol,
// a list of records) stay within a few MiB; a download service (documents handed over by the
// batch, PDFs, archives) gets more.
inline constexpr std::int64_t kServiceMaxResponseBytes = 4LL * 1024 * 1024;
inline constexpr std::int64_t kDownloadMaxResponseBytes = 32LL * 1024 * 1024;

// Everything one HTTP exchange needs.
struct HttpRequest {
  std::string Method = "GET";
  std::string Url;
  HeaderList Headers;
  std::string Body;
  bool HasBody = false;                   // send Body even when empty (POST/PUT with no content)
  std::vector<MultipartField> Multipart;  // when not empty, the body is multipart/form-data
  // Redirects are followed only to the scheme, host and port of Url; any other is refused.
  bool FollowRedirects = false;
  int MaxRedirects = 15;
  long ConnectTimeoutMs = 30000;   // always set; never infinite
  // The whole answer must arrive within this long after the request went out.
  long ReadTimeoutMs = 60000;
  // A body past this many bytes stops the transfer (EIdResponseTooLarge); 0 or less: the default.
  std::int64_t MaxResponseBytes = kDefaultMaxResponseBytes;
  std::string Username, Password;  // Basic credentials when Username is not empty
  TlsSettings Tls;
  ProgressCallback Progress;
};

// What came back.
struct HttpResponse {
  int StatusCode = 0;
  std::string StatusLine;  // "HTTP/1.1 404 Not Found"
  std::string StatusText;  // "Not Found"
  HeaderList Headers;
  std::string Body;
  std::string EffectiveUrl;
  // The first value of a header, case-insensitive; empty when absent.
  std::string Header(const std::string& name) const;
};

// A cookie the session holds.
struct Cookie {
  std::string Domain, Path, Name, Value;
  bool Secure = false;
};

// A reusable libcurl easy handle: connections and cookies survive between exchanges.
class CurlSession {
 public:
  CurlSession();
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;

  // Runs one exchange; transport failures raise the EId* exceptions, HTTP statuses do not.
  HttpResponse Perform(const HttpRequest& request);
  // Turns the cookie engine on or off for later exchanges.
  void SetCookiesEnabled(bool on);
  // The cookies received so far.
  std::vector<Cookie> Cookies() const;
  // Forgets every cookie.
  void ClearCookies();

 private:
  // Back to a clean handle for the next exchange: options reset, cookies and connections kept.
  void ResetHandle();

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A byte count as people read it: "64 MiB", "512 KiB", "1000 bytes".
std::string SizeText(std::int64_t bytes);

// Percent-encodes a text for a URL query or a form field (RFC 3986 unreserved kept).
std::string UrlEncode(const std::string& text);

}  // namespace net
