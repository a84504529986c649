#pragma once
// Set-up shared by the libcurl clients (HTTP and SMTP): global start, time-outs and TLS.
#include <curl/curl.h>

#include "platform/net/TlsSettings.h"

namespace net {

// Starts libcurl's global state once per process.
void CurlGlobalInit();
// Connect time-out, and the read time-out as "no byte for that long" (libcurl counts whole
// seconds); a value of 0 or less takes the default (30 s to connect, 60 s to read).
void SetCurlTimeouts(CURL* c, long connectMs, long readMs);
// Peer and host name verified unless the settings turn it off; the CA file and the client
// certificate (PKCS#12) when given.
void SetCurlTls(CURL* c, const TlsSettings& tls);

}  // namespace net
