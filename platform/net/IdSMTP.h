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
  utUseExplicitTLS   // STARTTLS when the server offers it
};

// Sends messages to one SMTP server.
class TIdSMTP {
 public:
  std::string Host;
  int Port = 25;
  std::string Username;  // AUTH when not empty
  std::string Password;  // never logged
  TIdUseTLS UseTLS = TIdUseTLS::utNoTLSSupport;
  TlsSettings SSLOptions;
  std::string HeloName = "localhost";
  long ConnectTimeout = 30000;  // milliseconds
  long ReadTimeout = 60000;     // milliseconds without a byte

  // Sends the message; raises EIdSMTPReplyError on a refusal, EId* on transport failures.
  void Send(const TIdMessage& message);
};

}  // namespace net
