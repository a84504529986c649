#include "platform/net/RESTClient.h"

#include <algorithm>

namespace net {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* MethodName(TRESTRequestMethod m) {
  switch (m) {
    case TRESTRequestMethod::rmPOST: return "POST";
    case TRESTRequestMethod::rmPUT: return "PUT";
    case TRESTRequestMethod::rmGET: return "GET";
    case TRESTRequestMethod::rmDELETE: return "DELETE";
    case TRESTRequestMethod::rmPATCH: return "PATCH";
  }
  return "GET";
}

std::string Encoded(const TRESTRequestParameter& p) { return p.DoNotEncode ? p.Value : UrlEncode(p.Value); }

}  // namespace

std::string TRESTResponse::Header(const std::string& name) const {
  auto want = Lower(name);
  for (const auto& [k, v] : Headers)
    if (Lower(k) == want) return v;
  return {};
}

void TRESTClient::ResetToDefaults() {
  BaseURL.clear();
  ContentType.clear();
  Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
  AcceptCharset = "utf-8, *;q=0.8";
  UserAgent = "RESTClient/1.0";
  HandleRedirects = true;
  ConnectTimeout = 30000;
  ReadTimeout = 30000;
  MaxResponseSize = kDefaultMaxResponseBytes;
  Authenticator = nullptr;
  SSLOptions = TlsSettings{};
  Params.clear();
}

void TRESTRequest::AddParameter(const std::string& name, const std::string& value, TRESTRequestParameterKind kind) {
  Params.push_back(TRESTRequestParameter{name, value, kind, {}, false});
}

void TRESTRequest::AddBody(const std::string& body, const std::string& contentType) {
  Params.erase(std::remove_if(Params.begin(), Params.end(),
                              [](const auto& p) { return p.Kind == TRESTRequestParameterKind::pkREQUESTBODY; }),
               Params.end());
  Params.push_back(TRESTRequestParameter{"body", body, TRESTRequestParameterKind::pkREQUESTBODY, contentType, true});
}

void TRESTRequest::AddField(const std::string& name, const std::string& value, const std::string& contentType) {
  multipart_.push_back(MultipartField{name, value, {}, {}, contentType});
}

void TRESTRequest::AddFile(const std::string& name, const std::string& path, const std::string& contentType) {
  std::string fileName = path.substr(path.find_last_of('/') + 1);
  multipart_.push_back(MultipartField{name, {}, path, fileName, contentType});
}

void TRESTRequest::ResetToDefaults() {
  Method = TRESTRequestMethod::rmGET;
  Resource.clear();
  Params.clear();
  multipart_.clear();
}

std::string TRESTRequest::FullRequestURL() const {
  if (!Client) throw ERESTException("Requisição REST sem cliente.");
  std::string base = Client->BaseURL;
  std::string resource = Resource;
  std::vector<const TRESTRequestParameter*> all;
  for (const auto& p : Client->Params) all.push_back(&p);
  for (const auto& p : Params) all.push_back(&p);
  for (const auto* p : all) {
    if (p->Kind != TRESTRequestParameterKind::pkURLSEGMENT) continue;
    std::string key = "{" + p->Name + "}";
    for (size_t at; (at = resource.find(key)) != std::string::npos;) resource.replace(at, key.size(), Encoded(*p));
  }
  std::string url = base;
  if (!resource.empty()) {
    if (!url.empty() && url.back() != '/' && resource.front() != '/') url += '/';
    if (!url.empty() && url.back() == '/' && resource.front() == '/') url.pop_back();
    url += resource;
  }
  const bool queryForm = Method == TRESTRequestMethod::rmGET || Method == TRESTRequestMethod::rmDELETE;
  std::string query;
  for (const auto* p : all) {
    bool inQuery = p->Kind == TRESTRequestParameterKind::pkQUERY ||
                   (queryForm && p->Kind == TRESTRequestParameterKind::pkGETorPOST);
    if (!inQuery) continue;
    query += (query.empty() ? "" : "&") + UrlEncode(p->Name) + "=" + Encoded(*p);
  }
  if (!query.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + query;
  return url;
}

void TRESTRequest::Execute() {
  if (!Client) throw ERESTException("Requisição REST sem cliente.");
  HttpRequest rq;
  rq.Method = MethodName(Method);
  rq.Url = FullRequestURL();
  rq.FollowRedirects = Client->HandleRedirects;
  rq.ConnectTimeoutMs = Client->ConnectTimeout;
  rq.ReadTimeoutMs = Client->ReadTimeout;
  rq.MaxResponseBytes = Client->MaxResponseSize;
  rq.Tls = Client->SSLOptions;
  rq.Progress = OnProgress;
  if (!Client->Accept.empty()) rq.Headers.emplace_back("Accept", Client->Accept);
  if (!Client->AcceptCharset.empty()) rq.Headers.emplace_back("Accept-Charset", Client->AcceptCharset);
  if (!Client->UserAgent.empty()) rq.Headers.emplace_back("User-Agent", Client->UserAgent);

  std::vector<const TRESTRequestParameter*> all;
  for (const auto& p : Client->Params) all.push_back(&p);
  for (const auto& p : Params) all.push_back(&p);
  const bool queryForm = Method == TRESTRequestMethod::rmGET || Method == TRESTRequestMethod::rmDELETE;
  std::string form, cookies;
  const TRESTRequestParameter* body = nullptr;
  rq.Multipart = multipart_;
  for (const auto* p : all) {
    switch (p->Kind) {
      case TRESTRequestParameterKind::pkHTTPHEADER:
        if (p->Value.find_first_of("\r\n") != std::string::npos)
          throw ERESTException("Cabeçalho HTTP inválido: " + p->Name);
        rq.Headers.emplace_back(p->Name, p->Value);
        break;
      case TRESTRequestParameterKind::pkREQUESTBODY: body = p; break;
      case TRESTRequestParameterKind::pkFILE:
        rq.Multipart.push_back(
            MultipartField{p->Name, {}, p->Value, p->Value.substr(p->Value.find_last_of('/') + 1), p->ContentType});
        break;
      case TRESTRequestParameterKind::pkCOOKIE:
        cookies += (cookies.empty() ? "" : "; ") + p->Name + "=" + p->Value;
        break;
      case TRESTRequestParameterKind::pkGETorPOST:
        if (!queryForm) {
          if (!rq.Multipart.empty() || !multipart_.empty()) {
            rq.Multipart.push_back(MultipartField{p->Name, p->Value, {}, {}, {}});
          } else {
            form += (form.empty() ? "" : "&") + UrlEncode(p->Name) + "=" + Encoded(*p);
          }
        }
        break;
      default: break;
    }
  }
  if (!cookies.empty()) rq.Headers.emplace_back("Cookie", cookies);
  if (rq.Multipart.empty()) {
    if (body) {
      rq.Body = body->Value;
      rq.HasBody = true;
      std::string ct = body->ContentType.empty() ? Client->ContentType : body->ContentType;
      if (!ct.empty()) rq.Headers.emplace_back("Content-Type", ct);
    } else if (!form.empty()) {
      rq.Body = form;
      rq.HasBody = true;
      rq.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    } else if (!queryForm) {
      rq.HasBody = true;  // POST/PUT/PATCH with no content still announce a length of 0
      if (!Client->ContentType.empty()) rq.Headers.emplace_back("Content-Type", Client->ContentType);
    }
  }
  if (Client->Authenticator) Client->Authenticator->Authenticate(rq);

  if (Response) Response->ResetToDefaults();
  HttpResponse r = Client->Session().Perform(rq);
  if (Response) {
    Response->StatusCode = r.StatusCode;
    Response->StatusText = r.StatusText;
    Response->Content = std::move(r.Body);
    Response->ContentType = r.Header("Content-Type");
    Response->Headers = std::move(r.Headers);
    Response->FullRequestURI = rq.Url;
  }
}

}  // namespace net
