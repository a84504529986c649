#pragma once
// A REST client in the shape of the one the module's integrations were written against.
#include <string>
#include <vector>

#include "platform/net/CurlSession.h"
#include "platform/net/NetExceptions.h"
#include "platform/net/RESTAuthenticator.h"
#include "platform/net/TlsSettings.h"

namespace net {

// A REST call that could not be made or read (besides transport failures, which keep their EId* class).
KORDA_RTL_EXCEPTION(ERESTException, EIdException);

enum class TRESTRequestMethod { rmPOST, rmPUT, rmGET, rmDELETE, rmPATCH };

// Where a parameter goes.
enum class TRESTRequestParameterKind {
  pkGETorPOST,    // the query for GET/DELETE, a form field otherwise
  pkURLSEGMENT,   // replaces {Name} in the resource
  pkHTTPHEADER,   // a request header
  pkQUERY,        // always in the query
  pkREQUESTBODY,  // the raw body
  pkFILE,         // a multipart file part (Value is the path)
  pkCOOKIE        // a cookie
};

// One request parameter.
struct TRESTRequestParameter {
  std::string Name;
  std::string Value;
  TRESTRequestParameterKind Kind = TRESTRequestParameterKind::pkGETorPOST;
  std::string ContentType;
  bool DoNotEncode = false;
};

const std::string ctAPPLICATION_JSON = "application/json";

// The answer of the last execution.
class TRESTResponse {
 public:
  int StatusCode = 0;
  std::string StatusText;
  std::string Content;
  std::string ContentType;
  HeaderList Headers;
  std::string FullRequestURI;
  // The first value of a header, case-insensitive.
  std::string Header(const std::string& name) const;
  // Clears the last answer.
  void ResetToDefaults() { *this = TRESTResponse{}; }
};

// Base address, defaults and authentication shared by the requests that use it.
class TRESTClient {
 public:
  TRESTClient() = default;
  explicit TRESTClient(std::string baseUrl) : BaseURL(std::move(baseUrl)) {}
  TRESTClient(const TRESTClient&) = delete;
  TRESTClient& operator=(const TRESTClient&) = delete;

  std::string BaseURL;
  std::string ContentType;  // default content type of bodies built from parameters
  std::string Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
  std::string AcceptCharset = "utf-8, *;q=0.8";
  std::string UserAgent = "RESTClient/1.0";
  bool HandleRedirects = true;
  long ConnectTimeout = 30000;                    // milliseconds
  long ReadTimeout = 30000;                       // milliseconds for the whole answer
  std::int64_t MaxResponseSize = kDefaultMaxResponseBytes;  // larger bodies raise EIdResponseTooLarge
  TCustomAuthenticator* Authenticator = nullptr;  // not owned
  TlsSettings SSLOptions;
  std::vector<TRESTRequestParameter> Params;  // sent with every request

  // Puts every setting back to its default (the base address and authenticator too).
  void ResetToDefaults();
  // The underlying session (cookies, kept connections).
  CurlSession& Session() { return session_; }

 private:
  CurlSession session_;
};

// One request against a client; Execute fills the response.
class TRESTRequest {
 public:
  TRESTRequest() = default;
  TRESTRequest(TRESTClient* client, TRESTResponse* response) : Client(client), Response(response) {}

  TRESTClient* Client = nullptr;      // not owned
  TRESTResponse* Response = nullptr;  // not owned
  TRESTRequestMethod Method = TRESTRequestMethod::rmGET;
  std::string Resource;
  std::vector<TRESTRequestParameter> Params;
  ProgressCallback OnProgress;

  // Adds a parameter of a given kind.
  void AddParameter(const std::string& name, const std::string& value,
                    TRESTRequestParameterKind kind = TRESTRequestParameterKind::pkGETorPOST);
  // Sets the raw body (JSON by default); allowed on any method.
  void AddBody(const std::string& body, const std::string& contentType = ctAPPLICATION_JSON);
  // Adds a multipart text field.
  void AddField(const std::string& name, const std::string& value, const std::string& contentType = {});
  // Adds a multipart file part read from disk.
  void AddFile(const std::string& name, const std::string& path, const std::string& contentType = {});
  // Clears method, resource, parameters and body.
  void ResetToDefaults();
  // The address the request goes to (base + resource with segments and query).
  std::string FullRequestURL() const;
  // Sends the request; transport failures raise, any HTTP status fills the response.
  void Execute();

 private:
  std::vector<MultipartField> multipart_;
};

}  // namespace net
