#pragma once
// TLS settings shared by the HTTP, SOAP and SMTP clients.
#include <functional>
#include <string>

namespace net {

// How a client checks its peer and which certificate it shows.
struct TlsSettings {
  // Verify the peer's certificate and host name (on unless a test peer asks otherwise).
  bool VerifyPeer = true;
  // A PEM file of CA certificates to trust instead of the system's (test peers, private CAs).
  std::string CAFile;
  // The revocation lists of the peer's authority (PEM, one list per authority, or DER): when set, a
  // server certificate it lists is refused, and a file that cannot be read or holds no list stops
  // the transfer before it connects.
  std::string CRLFile;
  // The client certificate: a PKCS#12 file (a PEM certificate when KeyFile is set); empty for none.
  std::string CertFile;
  // A PEM private key that goes with a PEM CertFile (payment providers hand out key and certificate apart).
  std::string KeyFile;
  // The PKCS#12 file's password (never logged).
  std::string CertPassword;
  // The client certificate already open: when set, it is shown instead of CertFile's, put in each
  // connection's TLS context (its argument, an OpenSSL SSL_CTX*) by this call, which answers false
  // when the context refuses it. Opening a PKCS#12 file costs milliseconds, every connection.
  std::function<bool(void* sslContext)> UseClientCertificate;
};

}  // namespace net
