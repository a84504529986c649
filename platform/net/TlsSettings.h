#pragma once
// TLS settings shared by the HTTP, SOAP and SMTP clients.
#include <string>

namespace net {

// How a client checks its peer and which certificate it shows.
struct TlsSettings {
  // Verify the peer's certificate and host name (on unless a test peer asks otherwise).
  bool VerifyPeer = true;
  // A PEM file of CA certificates to trust instead of the system's (test peers, private CAs).
  std::string CAFile;
  // A PEM revocation list of the peer's authority: when set, a server certificate it lists is refused.
  std::string CRLFile;
  // The client certificate: a PKCS#12 file (a PEM certificate when KeyFile is set); empty for none.
  std::string CertFile;
  // A PEM private key that goes with a PEM CertFile (payment providers hand out key and certificate apart).
  std::string KeyFile;
  // The PKCS#12 file's password (never logged).
  std::string CertPassword;
};

}  // namespace net
