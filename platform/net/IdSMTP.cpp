#include "platform/net/IdSMTP.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/net/CurlSession.h"
#include "platform/net/NetExceptions.h"

namespace net {

namespace {

struct Upload {
  const std::string* text;
  size_t at = 0;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  size_t n = std::min(size * count, up->text->size() - up->at);
  std::memcpy(buffer, up->text->data() + up->at, n);
  up->at += n;
  return n;
}

}  // namespace

void TIdSMTP::Send(const TIdMessage& message) {
  if (Host.empty()) throw EIdException("Servidor SMTP não informado.");
  std::vector<std::string> rcpts = message.EnvelopeRecipients();
  if (rcpts.empty()) throw EIdException("Nenhum destinatário informado.");
  std::string text = message.ToMime();
  CurlSession warmup;  // makes sure libcurl's global state is set up
  (void)warmup;

  CURL* c = curl_easy_init();
  if (!c) throw EIdException("Não foi possível iniciar o cliente SMTP.");
  char errbuf[CURL_ERROR_SIZE] = {};
  std::string scheme = UseTLS == TIdUseTLS::utUseImplicitTLS ? "smtps://" : "smtp://";
  std::string url = scheme + Host + ":" + std::to_string(Port) + "/" + HeloName;
  curl_slist* to = nullptr;
  for (const auto& r : rcpts) to = curl_slist_append(to, ("<" + r + ">").c_str());
  std::string from = "<" + message.From.Address + ">";
  Upload up{&text};

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, to);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(c, CURLOPT_READDATA, &up);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeout > 0 ? ConnectTimeout : 30000L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, ((ReadTimeout > 0 ? ReadTimeout : 60000L) + 999) / 1000));
  if (UseTLS == TIdUseTLS::utUseRequireTLS) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (UseTLS == TIdUseTLS::utUseExplicitTLS) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, SSLOptions.VerifyPeer ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, SSLOptions.VerifyPeer ? 2L : 0L);
  if (!SSLOptions.CAFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, SSLOptions.CAFile.c_str());
  if (!SSLOptions.CertFile.empty()) {
    curl_easy_setopt(c, CURLOPT_SSLCERT, SSLOptions.CertFile.c_str());
    curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "P12");
    curl_easy_setopt(c, CURLOPT_KEYPASSWD, SSLOptions.CertPassword.c_str());
  }
  if (!Username.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, Username.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, Password.c_str());
  }

  CURLcode rc = curl_easy_perform(c);
  long reply = 0, osErrno = 0;
  curl_off_t connectUs = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
  curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osErrno);
  curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectUs);
  std::string detail = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  curl_slist_free_all(to);
  curl_easy_cleanup(c);

  switch (rc) {
    case CURLE_OK: return;
    case CURLE_COULDNT_RESOLVE_HOST: throw EIdSocketError(11001, "Host not found.");
    case CURLE_COULDNT_CONNECT:
      if (osErrno == ECONNREFUSED) throw EIdSocketError(10061, "Connection refused.");
      throw EIdSocketError(10065, "No route to host.");
    case CURLE_OPERATION_TIMEDOUT:
      if (connectUs == 0) throw EIdConnectTimeout("Tempo esgotado ao conectar no servidor SMTP " + Host + ".");
      throw EIdReadTimeout("Tempo esgotado aguardando o servidor SMTP " + Host + ".");
    case CURLE_PEER_FAILED_VERIFICATION: throw EIdTLSError("Certificado do servidor não confiável: " + detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: throw EIdTLSError("Falha na conexão segura: " + detail);
    case CURLE_LOGIN_DENIED:
      throw EIdSMTPReplyError(static_cast<int>(reply), "Autenticação recusada pelo servidor SMTP.");
    default:
      throw EIdSMTPReplyError(static_cast<int>(reply), "Falha no envio do e-mail: " + detail);
  }
}

}  // namespace net
