#pragma once
// An SMTP client that sends TIdMessage over plain, STARTTLS or implicit TLS connections.
#include <string>

#include "platform/net/IdMessage.h"
#include "platform/net/TlsSettings.h"

namespace net {

// How the connection is secured.
enum class TIdUseTLS {
  utNoTLSSupport,    // plain text
  utUseImplicitTLS,  // TLS from the first byte (port 465)
  utUseRequireTLS,   // STARTTLS, failing when the server does not offer it
  utUseExplicitTLS   // STARTTLS as well: failing when the server does not offer it
};

// Sends messages to one SMTP server.
class TIdSMTP {
 public:
  std::string Host;
  int Port = 25;
  std::string Username;  // AUTH when not empty
  std::string Password;  // never logged
  // Without TLS a login goes in clear: refused for any host but this machine unless allowed here.
  bool AllowCleartextLogin = false;
  TIdUseTLS UseTLS = TIdUseTLS::utNoTLSSupport;
  TlsSettings SSLOptions;
  std::string HeloName = "localhost";
  long ConnectTimeout = 30000;  // milliseconds
  long ReadTimeout = 60000;     // milliseconds without a byte

  // Sends the message; raises EIdSMTPReplyError on a refusal, EIdTLSError when a login would go
  // in clear or the server offers no STARTTLS where it is required, EId* on transport failures.
  void Send(const TIdMessage& message);
};

}  // namespace net
