// HTTPS against loopback peers: trust, client certificates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/crypto/TestCertificates.h"
#include "platform/net/IdHTTP.h"
#include "tests/platform/net/TestPki.h"
#include "platform/net/NetExceptions.h"
#include "peers/HttpPeer.h"

using namespace net;

namespace {

class Tls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { files_ = TestPki(); }
  static peers::HttpPeerOptions PeerOptions(bool requireClientCert) {
    peers::HttpPeerOptions o;
    o.Tls = true;
    o.CertFile = files_.serverCertPem;
    o.KeyFile = files_.serverKeyPem;
    if (requireClientCert) o.ClientCAFile = files_.caPem;
    return o;
  }
  static crypto::TestCertificateFiles files_;
};
crypto::TestCertificateFiles Tls::files_;

}  // namespace

TEST_F(Tls, UntrustedPeerIsRefusedByDefaultAndAcceptedWithItsCA) {
  peers::HttpPeer peer(PeerOptions(false));
  peer.Reply("GET", "/", {200, "seguro"});
  TIdHTTP http;
  EXPECT_THROW(http.Get(peer.Url("/")), EIdTLSError);
  EXPECT_TRUE(peer.Requests().empty());
  http.SSLOptions.CAFile = files_.caPem;
  EXPECT_EQ(http.Get(peer.Url("/")), "seguro");
}

TEST_F(Tls, ClientCertificateFromPkcs12ReachesThePeer) {
  peers::HttpPeer peer(PeerOptions(true));
  peer.Reply("POST", "/ws", {200, "<ok/>"});
  TIdHTTP http;
  http.SSLOptions.CAFile = files_.caPem;
  // Without a certificate the peer drops the handshake.
  EXPECT_THROW(http.Post(peer.Url("/ws"), "<a/>"), EIdException);
  EXPECT_TRUE(peer.Requests().empty());

  http.SSLOptions.CertFile = files_.companyPfx;
  http.SSLOptions.CertPassword = "errada";
  EXPECT_THROW(http.Post(peer.Url("/ws"), "<a/>"), EIdTLSError);

  http.SSLOptions.CertPassword = "1234";
  EXPECT_EQ(http.Post(peer.Url("/ws"), "<a/>"), "<ok/>");
  EXPECT_NE(peer.LastRequest().ClientCertSubject.find("12345678000195"), std::string::npos)
      << peer.LastRequest().ClientCertSubject;
}

// A revoked server certificate was trusted: with the CA's revocation list configured it is refused
// before any request, a valid one still works, and without a list nothing changes.
TEST_F(Tls, RevocationListRefusesARevokedServerCertificate) {
  peers::HttpPeerOptions o = PeerOptions(false);
  o.CertFile = files_.revokedServerCertPem;
  o.KeyFile = files_.revokedServerKeyPem;
  peers::HttpPeer revogado(o);
  peers::HttpPeer valido(PeerOptions(false));
  for (auto* p : {&revogado, &valido}) p->Reply("GET", "/", {200, "seguro"});
  TIdHTTP http;
  http.SSLOptions.CAFile = files_.caPem;
  EXPECT_EQ(http.Get(revogado.Url("/")), "seguro");  // no list configured: as before

  http.SSLOptions.CRLFile = files_.crlPem;
  try {
    http.Get(revogado.Url("/"));
    FAIL();
  } catch (const EIdTLSError& e) {
    EXPECT_NE(std::string(e.what()).find("O certificado do servidor foi revogado"), std::string::npos) << e.what();
  }
  EXPECT_EQ(revogado.Requests().size(), 1u);
  EXPECT_EQ(http.Get(valido.Url("/")), "seguro");

  http.SSLOptions.CRLFile = files_.crlPem + ".ausente";
  EXPECT_THROW(http.Get(valido.Url("/")), EIdTLSError);
  EXPECT_EQ(valido.Requests().size(), 1u);
}
