#pragma once
// An HTTP client in the shape of the Indy one the module was written against.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/CurlSession.h"
#include "platform/net/TlsSettings.h"

namespace net {

// The request settings that go with every call.
struct TIdHTTPRequest {
  std::string ContentType;  // empty: none for GET, "text/html" for a body
  std::string Accept = "text/html, */*";
  std::string AcceptCharSet;
  std::string AcceptLanguage;
  std::string ContentEncoding;
  std::string UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
  bool BasicAuthentication = false;
  std::string Username;
  std::string Password;  // never logged
  // Extra header lines, each "Name: value", sent as written.
  std::vector<std::string> CustomHeaders;
};

// What the last answer carried.
struct TIdHTTPResponse {
  int ResponseCode = 0;
  std::string ResponseText;  // the status line, "HTTP/1.1 200 OK"
  std::string ContentType;
  HeaderList RawHeaders;
  // The first value of a header, case-insensitive.
  std::string Header(const std::string& name) const;
};

// Blocking HTTP(S) client: one request at a time, cookies kept between requests.
class TIdHTTP {
 public:
  TIdHTTP();
  TIdHTTP(const TIdHTTP&) = delete;
  TIdHTTP& operator=(const TIdHTTP&) = delete;

  TIdHTTPRequest Request;
  TIdHTTPResponse Response;
  bool AllowCookies = true;
  bool HandleRedirects = false;
  int RedirectMaximum = 15;
  // Form posts percent-encode names and values when on; when off they go as written.
  bool ForceEncodeParams = true;
  long ConnectTimeout = 30000;  // milliseconds
  long ReadTimeout = 60000;     // milliseconds for the whole answer after the request
  // The largest answer body taken; a larger one raises EIdResponseTooLarge.
  std::int64_t MaxResponseSize = kDefaultMaxResponseBytes;
  TlsSettings SSLOptions;
  // Called while bytes move; return false to cancel.
  ProgressCallback OnWork;

  // GETs the address and returns the answer's body; an error status raises EIdHTTPProtocolException.
  std::string Get(const std::string& url);
  // POSTs a raw body.
  std::string Post(const std::string& url, const std::string& body);
  // POSTs "name=value" lines as an application/x-www-form-urlencoded form.
  std::string PostForm(const std::string& url, const std::vector<std::string>& fields);
  // PUTs a raw body.
  std::string Put(const std::string& url, const std::string& body);
  // DELETE, optionally carrying a body.
  std::string Delete(const std::string& url, const std::string& body = {});
  // PATCH with a raw body.
  std::string Patch(const std::string& url, const std::string& body);
  // The status code of the last answer.
  int ResponseCode() const { return Response.ResponseCode; }
  // The cookies received so far.
  std::vector<Cookie> Cookies() const { return session_.Cookies(); }
  // Forgets the cookies.
  void ClearCookies() { session_.ClearCookies(); }

 private:
  std::string DoRequest(const std::string& method, const std::string& url, const std::string* body,
                        const std::string& defaultContentType);
  CurlSession session_;
};

}  // namespace net
