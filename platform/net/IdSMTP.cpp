#include "platform/net/IdSMTP.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/net/CurlSetup.h"
#include "platform/net/NetExceptions.h"

namespace net {

namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
template <typename T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

curl_slist* Append(CurlPtr<curl_slist>& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) throw EIdException("Memória insuficiente para montar o e-mail.");
  (void)list.release();
  list.reset(grown);
  return grown;
}

// A host whose traffic never leaves the machine.
bool IsLoopback(const std::string& host) {
  return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1" || host == "[::1]";
}

// The body and one part per attachment, each in base64.
CurlPtr<curl_mime> BuildMime(CURL* c, const TIdMessage& m) {
  CurlPtr<curl_mime> mime(curl_mime_init(c));
  if (!mime) throw EIdException("Não foi possível montar o e-mail.");
  curl_mimepart* body = curl_mime_addpart(mime.get());
  curl_mime_data(body, m.Body.data(), m.Body.size());
  curl_mime_type(body, (m.ContentType + "; charset=" + m.CharSet).c_str());
  curl_mime_encoder(body, "base64");
  for (const auto& a : m.Attachments) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_data(part, a.Data.data(), a.Data.size());
    curl_mime_type(part, a.ContentType.c_str());
    curl_mime_filename(part, EncodeHeaderText(a.FileName).c_str());
    curl_mime_encoder(part, "base64");
  }
  return mime;
}

[[noreturn]] void ThrowSendError(CURL* c, CURLcode rc, const std::string& host, const char* errbuf) {
  long reply = 0, osErrno = 0;
  curl_off_t connectUs = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
  curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osErrno);
  curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectUs);
  const std::string detail = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST: throw EIdSocketError(11001, "Host not found.");
    case CURLE_COULDNT_CONNECT:
      if (osErrno == ECONNREFUSED) throw EIdSocketError(10061, "Connection refused.");
      throw EIdSocketError(10065, "No route to host.");
    case CURLE_OPERATION_TIMEDOUT:
      if (connectUs == 0) throw EIdConnectTimeout("Tempo esgotado ao conectar no servidor SMTP " + host + ".");
      throw EIdReadTimeout("Tempo esgotado aguardando o servidor SMTP " + host + ".");
    case CURLE_PEER_FAILED_VERIFICATION: throw EIdTLSError("Certificado do servidor não confiável: " + detail);
    case CURLE_USE_SSL_FAILED:
      throw EIdTLSError("O servidor SMTP " + host + " não oferece conexão segura (STARTTLS): " + detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: throw EIdTLSError("Falha na conexão segura: " + detail);
    case CURLE_LOGIN_DENIED:
      throw EIdSMTPReplyError(static_cast<int>(reply), "Autenticação recusada pelo servidor SMTP.");
    default: throw EIdSMTPReplyError(static_cast<int>(reply), "Falha no envio do e-mail: " + detail);
  }
}

}  // namespace

void TIdSMTP::Send(const TIdMessage& message) {
  if (Host.empty()) throw EIdException("Servidor SMTP não informado.");
  std::vector<std::string> rcpts = message.EnvelopeRecipients();
  if (rcpts.empty()) throw EIdException("Nenhum destinatário informado.");
  if (!Username.empty() && UseTLS == TIdUseTLS::utNoTLSSupport && !IsLoopback(Host) && !AllowCleartextLogin)
    throw EIdTLSError("O login no servidor SMTP " + Host +
                      " seria enviado sem criptografia: use TLS ou permita o login sem criptografia.");
  CurlGlobalInit();
  CurlPtr<CURL> handle(curl_easy_init());
  if (!handle) throw EIdException("Não foi possível iniciar o cliente SMTP.");
  CURL* c = handle.get();

  CurlPtr<curl_slist> headers, to;
  for (const auto& field : message.HeaderFields()) Append(headers, field);
  for (const auto& r : rcpts) Append(to, "<" + r + ">");
  CurlPtr<curl_mime> mime = BuildMime(c, message);

  char errbuf[CURL_ERROR_SIZE] = {};
  const std::string scheme = UseTLS == TIdUseTLS::utUseImplicitTLS ? "smtps://" : "smtp://";
  const std::string url = scheme + Host + ":" + std::to_string(Port) + "/" + HeloName;
  const std::string from = "<" + message.From.Address + ">";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, to.get());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  SetCurlTimeouts(c, ConnectTimeout, ReadTimeout);
  // Both STARTTLS forms insist on it: a server that does not offer it gets no login and no message.
  if (UseTLS == TIdUseTLS::utUseRequireTLS || UseTLS == TIdUseTLS::utUseExplicitTLS)
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  CurlTlsContext tls;
  SetCurlTls(c, SSLOptions, tls);
  if (!Username.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, Username.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, Password.c_str());
  }
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) ThrowSendError(c, rc, Host, errbuf);
}

}  // namespace net
