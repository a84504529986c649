#pragma once
// Set-up shared by the libcurl clients (HTTP and SMTP): global start, time-outs and TLS.
#include <curl/curl.h>

#include <functional>
#include <optional>

#include "platform/crypto/RevocationList.h"
#include "platform/net/TlsSettings.h"

namespace net {

// Starts libcurl's global state once per process.
void CurlGlobalInit();
// Connect time-out, and the read time-out as "no byte for that long" (libcurl counts whole
// seconds); a value of 0 or less takes the default (30 s to connect, 60 s to read).
void SetCurlTimeouts(CURL* c, long connectMs, long readMs);
// What a transfer's TLS set-up holds while the transfer runs: the revocation lists read and the
// client certificate shown, which each connection's TLS context takes.
struct CurlTlsContext {
  std::optional<crypto::RevocationList> crls;
  const std::function<bool(void*)>* useClientCertificate = nullptr;
};

// Peer and host name verified unless the settings turn it off; the CA file, the revocation lists
// and the client certificate (PKCS#12) when given. A configured revocation list that cannot be
// read or holds no list raises EIdTLSError naming the file, before any connection. aContext must
// outlive the transfer.
void SetCurlTls(CURL* c, const TlsSettings& tls, CurlTlsContext& aContext);

}  // namespace net
