// HTTPS against loopback peers: trust, client certificates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/crypto/TestCertificates.h"
#include "platform/net/IdHTTP.h"
#include "tests/platform/net/TestPki.h"
#include "platform/net/NetExceptions.h"
#include "peers/HttpPeer.h"

using namespace net;

namespace {

// Exercises HTTPS between the HTTP client and peers on the same machine, with certificates made
// for the test run. The suite setup copies the file paths from TestPki into a static member, which
// has to happen before PeerOptions or a test reads them. PeerOptions describes a server with the
// valid certificate that can also demand one from the client. The tests change SSLOptions on one
// client object between requests, so a new setting has to take effect on the next call. Request
// counts at the peers show whether a refusal came before a request was sent.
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

// Reads a file whole, in binary so that DER bytes arrive unchanged. A file that cannot be opened
// yields an empty string, not an error.
std::string Ler(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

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
  // With the wrong password the PKCS#12 file cannot be opened, so this failure arises on the
  // client's side.
  EXPECT_THROW(http.Post(peer.Url("/ws"), "<a/>"), EIdTLSError);

  http.SSLOptions.CertPassword = "1234";
  EXPECT_EQ(http.Post(peer.Url("/ws"), "<a/>"), "<ok/>");
  EXPECT_NE(peer.LastRequest().ClientCertSubject.find("12345678000195"), std::string::npos)
      << peer.LastRequest().ClientCertSubject;
}

// A revoked server certificate was trusted: with the CA's revocation list configured it is refused
// before any request, a valid one still works, and without a list nothing changes. The list is PEM
// (one list per authority) or DER; a configured file that cannot be read or holds no list stops
// the request before it connects, the error naming the file.
TEST_F(Tls, RevocationListRefusesARevokedServerCertificate) {
  peers::HttpPeerOptions o = PeerOptions(false);
  // Certificate and key are replaced together, since the private key has to belong to the
  // certificate the server presents.
  o.CertFile = files_.revokedServerCertPem;
  o.KeyFile = files_.revokedServerKeyPem;
  peers::HttpPeer revogado(o);
  peers::HttpPeer valido(PeerOptions(false));
  for (auto* p : {&revogado, &valido}) p->Reply("GET", "/", {200, "seguro"});
  TIdHTTP http;
  http.SSLOptions.CAFile = files_.caPem;
  EXPECT_EQ(http.Get(revogado.Url("/")), "seguro");  // no list configured: as before

  namespace fs = std::filesystem;
  const fs::path pasta = fs::path(files_.crlPem).parent_path() / "listas";
  // Creates listas and, inside it, a folder named like a list file; it serves as the path that
  // exists but cannot be read.
  fs::create_directories(pasta / "pasta.crl");
  auto arquivo = [&](const char* nome, const std::string& conteudo) {
    const std::string caminho = (pasta / nome).string();
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
  };
  const std::string pem = Ler(files_.crlPem), der = Ler(files_.crlDer);
  // The other authority's list comes first, so a reader that stopped after one list would miss the
  // entry for the revoked server.
  const std::string duas = arquivo("duas.crl", crypto::TestCertificateMaker("Outra AC", 1024).CrlPem() + pem);
  const std::string invalido =
      "Arquivo da lista de revogação inválido (não é uma lista de revogação de certificados "
      "PEM ou DER íntegra): ";
  struct Caso {
    std::string lista;
    std::string erro;  // empty: a valid list
  };
  const Caso casos[] = {
      {files_.crlPem, ""},
      {files_.crlDer, ""},
      {duas, ""},
      {arquivo("vazia.crl", ""), "Arquivo da lista de revogação vazio: "},
      {(pasta / "ausente.crl").string(), "Arquivo da lista de revogação não encontrado: "},
      {(pasta / "pasta.crl").string(), "Arquivo da lista de revogação ilegível: "},
      {arquivo("texto.crl", "nenhuma lista aqui\n"), invalido},
      {arquivo("certificado.crl", Ler(files_.caPem)), invalido},
      {arquivo("cortada.crl", pem.substr(0, pem.size() / 2)), invalido},
      {arquivo("cortada-der.crl", der.substr(0, der.size() / 2)), invalido},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.lista);
    http.SSLOptions.CRLFile = c.lista;
    // Both peers are counted together: a valid list lets one request through, to the unrevoked
    // server, and a bad file lets none through.
    const std::size_t antes = revogado.Requests().size() + valido.Requests().size();
    if (c.erro.empty()) {
      try {
        http.Get(revogado.Url("/"));
        ADD_FAILURE() << "o servidor revogado foi aceito";
      } catch (const EIdTLSError& e) {
        EXPECT_NE(std::string(e.what()).find("O certificado do servidor foi revogado"), std::string::npos) << e.what();
      }
      EXPECT_EQ(http.Get(valido.Url("/")), "seguro");
      EXPECT_EQ(revogado.Requests().size() + valido.Requests().size(), antes + 1);
      continue;
    }
    // The unrevoked server is tried as well, because a bad list must stop connections to it too
    // and not pass for a list without entries.
    for (auto* p : {&revogado, &valido}) {
      try {
        http.Get(p->Url("/"));
        ADD_FAILURE() << "a lista configurada foi ignorada";
      } catch (const EIdTLSError& e) {
        EXPECT_EQ(e.what(), c.erro + c.lista);
      }
    }
    EXPECT_EQ(revogado.Requests().size() + valido.Requests().size(), antes);
  }
}
