// The tax authority's peers refuse a send whose zipped message unpacks past the service's limit, as
// the real services refuse an oversize message.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "fiscalkit/foundation/vizGovX.h"
#include "peers/SefazCTePeer.h"
#include "peers/SefazMDFePeer.h"
#include "peers/SefazPeer.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/net/CurlSession.h"
#include "tests/fiscalkit/foundation/Empacotado.h"
#include "tests/fiscalkit/foundation/TempDir.h"

namespace {

// A bomb a little past the service limit is refused as an oversize message (214) and nothing of it is
// kept as a request; a zipped message that is no gzip stays a schema failure.
TEST(SefazPeers, AZippedSendPastTheServiceLimitIsRefusedAsOversize) {
  TempDir tmp;
  const crypto::TestCertificateFiles certs =
      crypto::WriteTestCertificates(crypto::MakeTestCertificates("1234"), tmp.Path() + "certs");
  auto opcoes = [&](auto o, const char* aEsquemas) {
    o.CertFile = certs.serverCertPem;
    o.KeyFile = certs.serverKeyPem;
    o.ClientCAFile = certs.caPem;
    o.SchemaDir = std::string(KORDA_SCHEMA_DIR) + aEsquemas;
    return o;
  };
  peers::SefazPeer nfe(opcoes(peers::SefazPeerOptions{}, "/nfe/PL_009_V4"));
  peers::SefazCTePeer cte(opcoes(peers::SefazCTePeerOptions{}, "/cte/v4.00"));
  peers::SefazMDFePeer mdfe(opcoes(peers::SefazMDFePeerOptions{}, "/mdfe/v3.00"));
  vizGov::TvizGovX x;
  x.Http.CertificateFile = certs.companyPfx;
  x.Http.CertificatePassword = "1234";
  x.Http.CAFile = certs.caPem;
  struct Servico {
    std::string url, acao, elemento, schemaFalha;
    std::function<std::vector<peers::SefazTroca>()> trocas;
  };
  const std::string wsdl = "http://www.portalfiscal.inf.br/";
  const Servico servicos[] = {
      {nfe.Url("/ws/NFeAutorizacao4"), wsdl + "nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLoteZip", "nfeDadosMsgZip", "225",
       [&] { return nfe.Trocas(); }},
      {cte.Url("/ws/CTeRecepcaoSincV4"), wsdl + "cte/wsdl/CTeRecepcaoSincV4/cteRecepcao", "cteDadosMsg", "215",
       [&] { return cte.Trocas(); }},
      {mdfe.Url("/mdfe/MDFeRecepcaoSinc"), wsdl + "mdfe/wsdl/MDFeRecepcaoSinc/mdfeRecepcao", "mdfeDadosMsg", "215",
       [&] { return mdfe.Trocas(); }},
  };
  for (const Servico& s : servicos) {
    SCOPED_TRACE(s.url);
    auto enviar = [&](const std::string& aMensagem) {
      return x.PostSOAP(s.url,
                        "<" + s.elemento + " xmlns=\"" + s.acao.substr(0, s.acao.rfind('/')) + "\">" + aMensagem +
                            "</" + s.elemento + ">",
                        s.acao, "", "");
    };
    const std::string grande = enviar(ZerosEmpacotados(net::kServiceMaxResponseBytes + 1));
    EXPECT_NE(grande.find("<cStat>214</cStat><xMotivo>Rejeição: Tamanho da mensagem excedeu o limite estabelecido"),
              std::string::npos)
        << grande;
    EXPECT_EQ(s.trocas().back().Pedido, "");
    const std::string danificada = enviar(crypto::Base64Encode("isto nao e gzip"));
    EXPECT_NE(danificada.find("<cStat>" + s.schemaFalha + "</cStat>"), std::string::npos) << danificada;
  }
}

}  // namespace
