#pragma once
// What the tour's folders of the tax authority share: the official schemas copied beside the
// component, throw-away certificates (the peer's server certificate and the company's e-CNPJ, one
// test CA) and the tax authority's peer started on them.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/crypto/TestCertificates.h"

namespace host {

// Copies the files of the official schema folder aOficiais into aPasta (made when missing).
inline void CopiarEsquemas(const std::filesystem::path& aOficiais, const std::filesystem::path& aPasta) {
  std::filesystem::create_directories(aPasta);
  for (const auto& e : std::filesystem::directory_iterator(aOficiais))
    std::filesystem::copy_file(e.path(), aPasta / e.path().filename());
}

// Writes the certificates of password aSenha under aBase/certs into aCerts and starts the peer of
// options o (how it answers) with them, validating against the official schemas of aOficiais.
template <class Peer, class Opcoes>
std::unique_ptr<Peer> IniciarSefazDemo(const std::filesystem::path& aBase, const std::filesystem::path& aOficiais,
                                       const std::string& aSenha, crypto::TestCertificateFiles& aCerts, Opcoes o) {
  aCerts = crypto::WriteTestCertificates(crypto::MakeTestCertificates(aSenha), (aBase / "certs").string());
  o.CertFile = aCerts.serverCertPem;
  o.KeyFile = aCerts.serverKeyPem;
  o.ClientCAFile = aCerts.caPem;
  o.SchemaDir = aOficiais.string();
  return std::make_unique<Peer>(o);
}

}  // namespace host
