#pragma once
// What the tax authority's peers share: the HTTPS server that requires a client certificate, the
// time of the answers, and how an injected fault replaces or spoils an answer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/peers/HttpPeer.h"
#include "tests/peers/SefazPeer.h"

namespace peers {

// "<tag>v</tag>".
std::string ElementoSefaz(const std::string& tag, const std::string& v);
// A protocol element (protNFe, protCTe) of version 4.00: its infProt with Id aPrefixoId + nProt
// when numbered, the key under aTagChave, and the digest when given.
std::string ProtocoloSefaz(const std::string& aRaiz, const std::string& aPrefixoId, const std::string& aVerAplic,
                           const std::string& tpAmb, const std::string& aTagChave, const std::string& chave,
                           const std::string& nProt, const std::string& digVal, int cStat, const std::string& xMotivo);
// The Brasília time now, as the services write it.
std::string AgoraSefaz();
// An HTTPS peer on loopback that requires a client certificate of the CA, answering POSTs of each
// path with atender(path, request).
std::unique_ptr<HttpPeer> IniciarPeerSefaz(
    const std::string& aCert, const std::string& aKey, const std::string& aCA, int aMaxLifetimeMs,
    const std::vector<std::string>& aCaminhos,
    std::function<PeerReply(const std::string&, const RecordedRequest&)> aAtender);
// True when the fault answers at the HTTP level (503, 404) without any work; fills the reply.
bool FalhaSemTrabalho(SefazFalha aFalha, PeerReply& aReply);
// A zip archive holding one file (the kit's server-list downloads).
std::string Zip(const std::string& nome, const std::string& texto);
// The SOAP 1.2 envelope of a body.
std::string EnvelopeSefaz(const std::string& aCorpo);
// Spoils the finished answer as the fault asks (late, dropped, malformed); true when the answer
// still reaches the client as it is.
bool AplicarFalhaResposta(SefazFalha aFalha, int aAtrasoMs, const std::string& aMalformado, PeerReply& aReply);

}  // namespace peers
