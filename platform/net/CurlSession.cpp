#include "platform/net/CurlSession.h"

#include <chrono>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "platform/net/CurlSetup.h"
#include "platform/net/NetExceptions.h"
#include "platform/rtl/StrUtils.h"

namespace net {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(std::string_view s) { return std::string(rtl::TrimSet(s, " \t\n\v\f\r")); }

// Where an address leads: scheme, host and port (the scheme's own port when none is written).
struct Origin {
  std::string scheme, host, port;
  bool operator==(const Origin&) const = default;
  std::string Text() const { return scheme + "://" + host + ":" + port; }
};

// The origin of an address, resolved against a base when it is relative; false when it cannot be read.
bool OriginOf(const char* base, const std::string& url, Origin& out) {
  CURLU* u = curl_url();
  if (!u) return false;
  bool ok = !base || curl_url_set(u, CURLUPART_URL, base, 0) == CURLUE_OK;
  // The flags libcurl itself reads a Location with; other schemes are read so they can be refused.
  ok = ok && curl_url_set(u, CURLUPART_URL, url.c_str(),
                          CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
  auto part = [&](CURLUPart what, unsigned flags, std::string& into) {
    char* text = nullptr;
    if (curl_url_get(u, what, &text, flags) != CURLUE_OK || !text) return false;
    into = Lower(text);
    curl_free(text);
    return true;
  };
  ok = ok && part(CURLUPART_SCHEME, 0, out.scheme) && part(CURLUPART_HOST, 0, out.host);
  if (ok && !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, out.port)) out.port.clear();
  curl_url_cleanup(u);
  return ok;
}

struct Exchange {
  HttpResponse* response;
  const ProgressCallback* progress;
  bool aborted = false;
  // The read time-out: a deadline for the whole answer, counted from the moment the request went out.
  CURL* curl = nullptr;
  long readMs = 0;
  bool sent = false;
  std::chrono::steady_clock::time_point sentAt{};
  bool readTimedOut = false;
  // The body stops at this size.
  std::int64_t maxBytes = kDefaultMaxResponseBytes;
  bool tooLarge = false;
  // Redirects are followed only within the origin called.
  bool followRedirects = false;
  Origin origin;
  int status = 0;  // of the answer whose headers are coming
  bool redirectRefused = false;
  std::string redirectTarget;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const size_t n = size * count;
  if (static_cast<std::int64_t>(ex->response->Body.size()) > ex->maxBytes - static_cast<std::int64_t>(n)) {
    // Stopped here: a short count ends the transfer before the body grows past its limit.
    ex->tooLarge = true;
    return 0;
  }
  ex->response->Body.append(data, n);
  return n;
}

// A redirect to another origin ends the exchange before anything is sent there.
bool RedirectAllowed(Exchange& ex, const std::string& location) {
  char* current = nullptr;
  curl_easy_getinfo(ex.curl, CURLINFO_EFFECTIVE_URL, &current);
  Origin target;
  if (OriginOf(current, location, target) && target == ex.origin) return true;
  ex.redirectRefused = true;
  ex.redirectTarget = target.host.empty() ? location : target.Text();
  return false;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line starts a new answer (after a redirect or a 100 Continue).
    ex->response->Headers.clear();
    ex->response->StatusLine = line;
    auto sp1 = line.find(' ');
    auto sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    ex->response->StatusText = sp2 == std::string::npos ? "" : line.substr(sp2 + 1);
    ex->status = sp1 == std::string::npos ? 0 : std::atoi(line.c_str() + sp1 + 1);
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    std::string name = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
    if (ex->followRedirects && ex->status >= 300 && ex->status < 400 && ex->status != 304 &&
        Lower(name) == "location" && !value.empty() && !RedirectAllowed(*ex, value))
      return 0;
    ex->response->Headers.emplace_back(std::move(name), std::move(value));
  }
  return size * count;
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  auto* ex = static_cast<Exchange*>(user);
  if (ex->readMs > 0) {
    const auto agora = std::chrono::steady_clock::now();
    if (!ex->sent) {
      // The request is on its way (also on a connection kept from an earlier exchange, which has no
      // connect time of its own): the transfer has begun.
      curl_off_t inicio = 0;
      curl_easy_getinfo(ex->curl, CURLINFO_PRETRANSFER_TIME_T, &inicio);
      if (inicio > 0) {
        ex->sent = true;
        ex->sentAt = agora;
      }
    } else if (agora - ex->sentAt >= std::chrono::milliseconds(ex->readMs)) {
      ex->readTimedOut = true;
      return 1;
    }
  }
  if (!*ex->progress) return 0;
  TransferProgress p{dlTotal, dlNow, ulTotal, ulNow};
  if (!(*ex->progress)(p)) {
    ex->aborted = true;
    return 1;
  }
  return 0;
}

// Winsock codes and texts for the socket errors callers tell apart.
[[noreturn]] void ThrowSocketError(long osErrno, const std::string& curlText) {
  switch (osErrno) {
    case ECONNREFUSED: throw EIdSocketError(10061, "Connection refused.");
    case ECONNRESET: throw EIdSocketError(10054, "Connection reset by peer.");
    case ENETUNREACH: throw EIdSocketError(10051, "Network is unreachable.");
    case EHOSTUNREACH: throw EIdSocketError(10065, "No route to host.");
    case ECONNABORTED: throw EIdSocketError(10053, "Software caused connection abort.");
    default: break;
  }
  throw EIdSocketError(10061, "Connection refused. " + curlText);
}

struct SList {
  curl_slist* list = nullptr;
  ~SList() { curl_slist_free_all(list); }
  void Add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

}  // namespace

std::string HttpResponse::Header(const std::string& name) const {
  auto want = Lower(name);
  for (const auto& [k, v] : Headers)
    if (Lower(k) == want) return v;
  return {};
}

std::string SizeText(std::int64_t bytes) {
  constexpr std::int64_t kib = 1024, mib = kib * 1024;
  if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
  if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string UrlEncode(const std::string& text) { return rtl::PercentEncode(text, "-_.~"); }

struct CurlSession::Impl {
  CURL* curl = nullptr;
  CURLSH* jar = nullptr;  // holds the cookies across handle resets
  bool cookies = true;
  char errbuf[CURL_ERROR_SIZE] = {};
};

CurlSession::CurlSession() : impl_(std::make_unique<Impl>()) {
  CurlGlobalInit();
  impl_->curl = curl_easy_init();
  impl_->jar = curl_share_init();
  if (!impl_->curl || !impl_->jar) {
    curl_easy_cleanup(impl_->curl);
    curl_share_cleanup(impl_->jar);
    throw EIdException("Não foi possível iniciar o cliente HTTP.");
  }
  curl_share_setopt(impl_->jar, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_easy_setopt(impl_->curl, CURLOPT_SHARE, impl_->jar);
  curl_easy_setopt(impl_->curl, CURLOPT_COOKIEFILE, "");
}

CurlSession::~CurlSession() {
  curl_easy_cleanup(impl_->curl);
  curl_share_cleanup(impl_->jar);
}

void CurlSession::SetCookiesEnabled(bool on) {
  impl_->cookies = on;
  if (!on) ClearCookies();
}

std::vector<Cookie> CurlSession::Cookies() const {
  std::vector<Cookie> out;
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(impl_->curl, CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
  for (auto* it = list; it; it = it->next) {
    // Netscape format: domain, tail match, path, secure, expiry, name, value.
    std::vector<std::string> f;
    std::stringstream ss(it->data);
    std::string part;
    while (std::getline(ss, part, '\t')) f.push_back(part);
    if (f.size() < 7) continue;
    out.push_back(Cookie{f[0], f[2], f[5], f[6], f[3] == "TRUE"});
  }
  curl_slist_free_all(list);
  return out;
}

void CurlSession::ClearCookies() { curl_easy_setopt(impl_->curl, CURLOPT_COOKIELIST, "ALL"); }

namespace {

// Where the exchange goes: URL, web protocols only, redirects as asked.
void SetTarget(CURL* c, const HttpRequest& rq) {
  curl_easy_setopt(c, CURLOPT_URL, rq.Url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Only web protocols: a redirect must never lead to file:// or another scheme.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, rq.FollowRedirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(rq.MaxRedirects));
}

// Body, headers and progress reach the exchange record.
void SetCallbacks(CURL* c, const HttpRequest& rq, Exchange& ex) {
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &ex);
  // Always on: the read deadline is kept there.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ex);
}

void SetCredentials(CURL* c, const HttpRequest& rq) {
  if (rq.Username.empty()) return;
  curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(c, CURLOPT_USERNAME, rq.Username.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, rq.Password.c_str());
}

struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
using MimePtr = std::unique_ptr<curl_mime, MimeDeleter>;

MimePtr MultipartBody(CURL* c, const std::vector<MultipartField>& fields) {
  MimePtr mime(curl_mime_init(c));
  for (const auto& f : fields) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, f.Name.c_str());
    if (!f.FilePath.empty()) {
      if (curl_mime_filedata(part, f.FilePath.c_str()) != CURLE_OK)
        throw EIdException("Arquivo não encontrado: " + f.FilePath);
    } else {
      curl_mime_data(part, f.Value.data(), f.Value.size());
    }
    if (!f.FileName.empty()) curl_mime_filename(part, f.FileName.c_str());
    if (!f.ContentType.empty()) curl_mime_type(part, f.ContentType.c_str());
    else if (!f.FileName.empty() || !f.FilePath.empty()) curl_mime_type(part, "application/octet-stream");
  }
  return mime;
}

// The method and what it carries: a multipart form, a body, or nothing. The form, when there is
// one, must outlive the exchange.
MimePtr SetMethodAndBody(CURL* c, const HttpRequest& rq) {
  const bool isPost = rq.Method == "POST";
  MimePtr mime;
  if (!rq.Multipart.empty()) {
    mime = MultipartBody(c, rq.Multipart);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    if (!isPost) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, rq.Method.c_str());
  } else if (rq.HasBody || !rq.Body.empty()) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.Body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, rq.Body.data());
    if (!isPost) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, rq.Method.c_str());
  } else if (rq.Method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (rq.Method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, rq.Method.c_str());
    if (isPost) {
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
    }
  }
  return mime;
}

// A failed transfer as the exception callers tell apart.
[[noreturn]] void ThrowTransferError(CURL* c, CURLcode rc, const std::string& url, const Exchange& ex,
                                     const std::string& detail) {
  long osErrno = 0;
  curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osErrno);
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: throw EIdSocketError(11001, "Host not found.");
    case CURLE_COULDNT_CONNECT: ThrowSocketError(osErrno, detail);
    case CURLE_OPERATION_TIMEDOUT: {
      // Connected when the connection was made or a kept one carried the request (a kept connection
      // reports no connect time of its own).
      curl_off_t connectUs = 0, pretransferUs = 0;
      curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectUs);
      curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &pretransferUs);
      if (connectUs == 0 && pretransferUs == 0 && !ex.sent)
        throw EIdConnectTimeout("Tempo esgotado ao conectar em " + url + ".");
      throw EIdReadTimeout("Tempo esgotado aguardando a resposta de " + url + ".");
    }
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: throw EIdSocketError(10054, "Connection reset by peer.");
    case CURLE_GOT_NOTHING: throw EIdConnClosedGracefully("Connection Closed Gracefully.");
    case CURLE_PEER_FAILED_VERIFICATION:
      if (detail.find("revoked") != std::string::npos)
        throw EIdTLSError("O certificado do servidor foi revogado: " + detail);
      throw EIdTLSError("Certificado do servidor não confiável: " + detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CIPHER: throw EIdTLSError("Falha na conexão segura: " + detail);
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      if (ex.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        throw EIdResponseTooLarge("A resposta de " + url + " excede o limite de " + SizeText(ex.maxBytes) + ".");
      if (ex.redirectRefused)
        throw EIdRedirectRefused("Redirecionamento recusado: " + url + " redireciona para outro servidor (" +
                                 ex.redirectTarget + ").");
      throw EIdException("Falha na comunicação HTTP: " + detail);
    case CURLE_ABORTED_BY_CALLBACK:
      if (ex.readTimedOut) throw EIdReadTimeout("Tempo esgotado aguardando a resposta de " + url + ".");
      if (ex.aborted) throw EIdTransferAborted("Transferência cancelada.");
      [[fallthrough]];
    default: throw EIdException("Falha na comunicação HTTP: " + detail);
  }
}

}  // namespace

void CurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void SetCurlTimeouts(CURL* c, long connectMs, long readMs) {
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectMs > 0 ? connectMs : 30000L);
  // No byte for the read time-out ends the exchange (libcurl counts whole seconds).
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, ((readMs > 0 ? readMs : 60000L) + 999) / 1000));
}

namespace {

CURLcode OnTlsContext(CURL*, void* sslContext, void* data) {
  const auto& context = *static_cast<const CurlTlsContext*>(data);
  if (context.crls) context.crls->AddToTlsContext(sslContext);
  if (context.useClientCertificate && !(*context.useClientCertificate)(sslContext)) return CURLE_SSL_CERTPROBLEM;
  return CURLE_OK;
}

}  // namespace

void SetCurlTls(CURL* c, const TlsSettings& tls, CurlTlsContext& aContext) {
  aContext = {};
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, tls.VerifyPeer ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, tls.VerifyPeer ? 2L : 0L);
  if (!tls.CAFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, tls.CAFile.c_str());
  if (!tls.CRLFile.empty()) {
    // The lists are read here, as every other check reads them (PEM with one list per authority, or
    // DER): one that cannot be read or holds none stops the transfer before it connects, instead of
    // a connection that skips revocation.
    try {
      aContext.crls = crypto::RevocationList::LoadFile(tls.CRLFile);
    } catch (const std::exception& e) {
      throw EIdTLSError(e.what());
    }
    // The lists go into each connection's own certificate store, so that connection is a new one,
    // never a kept one or a resumed session checked without them, and its store is not the shared
    // cached one.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  }
  if (tls.UseClientCertificate) aContext.useClientCertificate = &tls.UseClientCertificate;
  if (aContext.crls || aContext.useClientCertificate) {
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, OnTlsContext);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &aContext);
  }
  if (!tls.UseClientCertificate && !tls.CertFile.empty()) {
    curl_easy_setopt(c, CURLOPT_SSLCERT, tls.CertFile.c_str());
    curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, tls.KeyFile.empty() ? "P12" : "PEM");
    if (!tls.KeyFile.empty()) curl_easy_setopt(c, CURLOPT_SSLKEY, tls.KeyFile.c_str());
    curl_easy_setopt(c, CURLOPT_KEYPASSWD, tls.CertPassword.c_str());
  }
}

void CurlSession::ResetHandle() {
  CURL* c = impl_->curl;
  // A reset drops the list of cookie files without freeing it: empty it first (the cookies
  // themselves stay in the shared jar), then turn the engine back on over the same jar.
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, nullptr);
  curl_easy_reset(c);
  curl_easy_setopt(c, CURLOPT_SHARE, impl_->jar);
  if (impl_->cookies) curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  impl_->errbuf[0] = 0;
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl_->errbuf);
}

HttpResponse CurlSession::Perform(const HttpRequest& rq) {
  CURL* c = impl_->curl;
  ResetHandle();
  HttpResponse resp;
  Exchange ex{&resp, &rq.Progress};
  ex.curl = c;
  ex.readMs = rq.ReadTimeoutMs > 0 ? rq.ReadTimeoutMs : 60000L;
  ex.maxBytes = rq.MaxResponseBytes > 0 ? rq.MaxResponseBytes : kDefaultMaxResponseBytes;
  ex.followRedirects = rq.FollowRedirects;
  if (rq.FollowRedirects && !OriginOf(nullptr, rq.Url, ex.origin)) ex.origin = Origin{};
  SetTarget(c, rq);
  SetCallbacks(c, rq, ex);
  SetCurlTimeouts(c, rq.ConnectTimeoutMs, rq.ReadTimeoutMs);
  // The whole call, connection included, never outlasts both time-outs (the answer's own deadline,
  // counted from the request, is kept in the progress callback).
  const long connectMs = rq.ConnectTimeoutMs > 0 ? rq.ConnectTimeoutMs : 30000L;
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, connectMs + ex.readMs);
  // An announced length over the limit is refused before any of the body is read.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ex.maxBytes));
  CurlTlsContext tls;
  SetCurlTls(c, rq.Tls, tls);
  SetCredentials(c, rq);
  SList headers;
  for (const auto& [k, v] : rq.Headers) headers.Add(k + ": " + v);
  headers.Add("Expect:");  // no 100-continue round trip
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);
  MimePtr mime = SetMethodAndBody(c, rq);

  const CURLcode rc = curl_easy_perform(c);
  // The handle keeps pointers to our buffers; drop them before they go out of scope.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(c, CURLOPT_MIMEPOST, nullptr);
  const std::string detail = impl_->errbuf[0] ? impl_->errbuf : curl_easy_strerror(rc);
  if (rc != CURLE_OK) ThrowTransferError(c, rc, rq.Url, ex, detail);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  resp.StatusCode = static_cast<int>(status);
  char* eff = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) resp.EffectiveUrl = eff;
  return resp;
}

}  // namespace net
