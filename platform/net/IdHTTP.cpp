#include "platform/net/IdHTTP.h"

#include "platform/net/NetExceptions.h"
#include "platform/rtl/StrUtils.h"

namespace net {

namespace {
std::string LowerCopy(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string TrimCopy(std::string_view s) { return std::string(rtl::TrimSet(s, rtl::kBrancosLinha)); }
}  // namespace

std::string TIdHTTPResponse::Header(const std::string& name) const {
  auto want = LowerCopy(name);
  for (const auto& [k, v] : RawHeaders)
    if (LowerCopy(k) == want) return v;
  return {};
}

TIdHTTP::TIdHTTP() = default;

std::string TIdHTTP::DoRequest(const std::string& method, const std::string& url, const std::string* body,
                               const std::string& defaultContentType) {
  HttpRequest rq;
  rq.Method = method;
  rq.Url = url;
  rq.FollowRedirects = HandleRedirects;
  rq.MaxRedirects = RedirectMaximum;
  rq.ConnectTimeoutMs = ConnectTimeout;
  rq.ReadTimeoutMs = ReadTimeout;
  rq.MaxResponseBytes = MaxResponseSize;
  rq.Tls = SSLOptions;
  rq.Progress = OnWork;
  if (Request.BasicAuthentication) {
    rq.Username = Request.Username;
    rq.Password = Request.Password;
  }
  if (body) {
    rq.Body = *body;
    rq.HasBody = true;
  }
  auto add = [&](const char* name, const std::string& value) {
    if (!value.empty()) rq.Headers.emplace_back(name, value);
  };
  std::string contentType = Request.ContentType.empty() && body ? defaultContentType : Request.ContentType;
  if (body || !Request.ContentType.empty()) add("Content-Type", contentType);
  add("Accept", Request.Accept);
  add("Accept-Charset", Request.AcceptCharSet);
  add("Accept-Language", Request.AcceptLanguage);
  add("Content-Encoding", Request.ContentEncoding);
  add("User-Agent", Request.UserAgent);
  for (const auto& line : Request.CustomHeaders) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = TrimCopy(line.substr(colon + 1));
    // A header line cannot carry a line break: it would smuggle extra headers.
    if (value.find_first_of("\r\n") != std::string::npos) throw EIdException("Cabeçalho HTTP inválido.");
    rq.Headers.emplace_back(TrimCopy(line.substr(0, colon)), value);
  }

  session_.SetCookiesEnabled(AllowCookies);
  HttpResponse r = session_.Perform(rq);
  Response.ResponseCode = r.StatusCode;
  Response.ResponseText = r.StatusLine;
  Response.RawHeaders = r.Headers;
  Response.ContentType = r.Header("Content-Type");
  // Anything but 2xx is a protocol failure: redirects too when they are not followed.
  if (r.StatusCode < 200 || r.StatusCode > 299)
    throw EIdHTTPProtocolException(r.StatusCode, r.StatusLine, std::move(r.Body));
  return std::move(r.Body);
}

std::string TIdHTTP::Get(const std::string& url) { return DoRequest("GET", url, nullptr, ""); }

std::string TIdHTTP::Post(const std::string& url, const std::string& body) {
  return DoRequest("POST", url, &body, "text/html");
}

std::string TIdHTTP::PostForm(const std::string& url, const std::vector<std::string>& fields) {
  std::string body;
  for (const auto& line : fields) {
    if (!body.empty()) body += '&';
    if (!ForceEncodeParams) {
      body += line;
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos) {
      body += UrlEncode(line);
    } else {
      body += UrlEncode(line.substr(0, eq)) + "=" + UrlEncode(line.substr(eq + 1));
    }
  }
  std::string saved = Request.ContentType;
  Request.ContentType = "application/x-www-form-urlencoded";
  try {
    auto out = DoRequest("POST", url, &body, "");
    Request.ContentType = saved;
    return out;
  } catch (...) {
    Request.ContentType = saved;
    throw;
  }
}

std::string TIdHTTP::Put(const std::string& url, const std::string& body) {
  return DoRequest("PUT", url, &body, "text/html");
}

std::string TIdHTTP::Delete(const std::string& url, const std::string& body) {
  return body.empty() ? DoRequest("DELETE", url, nullptr, "") : DoRequest("DELETE", url, &body, "text/html");
}

std::string TIdHTTP::Patch(const std::string& url, const std::string& body) {
  return DoRequest("PATCH", url, &body, "text/html");
}

}  // namespace net
