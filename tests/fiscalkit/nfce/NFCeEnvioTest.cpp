// The NFC-e component against the tax authority's loopback peer: status, synchronous authorisation
// of a signed coupon with its authorised file, the query by key, and a lost answer that is settled
// by the key before anything is sent again.
#include <gtest/gtest.h>

#include <filesystem>

#include "NFCeAmbiente.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "platform/rtl/StrUtils.h"
#include "tests/support/Command.h"

using namespace vizNFCe;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

using nfce_fixture::Mensagem;

// The cStat of the answer's protocol ("" when it has none).
std::string Cstat(const std::string& aResposta) {
  const auto p = aResposta.find("<infProt");
  return p == std::string::npos ? "" : GetValueTag("cStat", aResposta.substr(p));
}

TEST(NFCeEnvio, StatusAndSynchronousAuthorisationWriteTheAuthorisedFile) {
  nfceteste::Ambiente a;
  peers::SefazPeerOptions o;
  o.CSCs = {{"1", nfceteste::kCSC}};  // the peer recomputes each QR hash with the CSC it holds
  auto& sefaz = a.IniciarSefaz(o);
  EXPECT_EQ(GetValueTag("cStat", a.c.StatusDoServico()), "107");
  // A coupon whose QR code was made with another CSC is refused and written nowhere.
  a.c.DanfceSettings().TokenNFCe = "OUTROCSC0000000000";
  const std::string errada = a.Assinada(999);
  a.c.DanfceSettings().TokenNFCe = nfceteste::kCSC;
  EXPECT_EQ(Cstat(a.c.EnviarNFSincrono("1", errada, false)), "464");
  EXPECT_FALSE(fs::exists(a.c.DiretorioXmlDestinatario() + ExtrairChaveNFe(errada) + "-nfce.xml"));
  EXPECT_EQ(sefaz.AutorizacoesPorChave().count(ExtrairChaveNFe(errada)), 0u);
  const std::string nota = a.Assinada(1001);
  const std::string chave = ExtrairChaveNFe(nota);
  const std::string r = a.c.EnviarNFSincrono("1", nota, false);
  EXPECT_EQ(Cstat(r), "100") << r;
  const std::string arquivo = a.c.DiretorioXmlDestinatario() + chave + "-nfce.xml";
  ASSERT_TRUE(fs::exists(arquivo));
  const auto lint = test_support::RunCommand("xmllint --noout --schema '" + std::string(KORDA_SCHEMA_DIR) +
                                             "/nfe/PL_009_V4/procNFe_v4.00.xsd' '" + arquivo + "' 2>&1");
  EXPECT_EQ(lint.rc, 0) << lint.out;
  EXPECT_EQ(sefaz.AutorizacoesPorChave()[chave], 1);
  EXPECT_EQ(Cstat(a.c.ConsultarNF(chave)), "100");
}

// How many authorisation requests for the key the peer processed.
int Envios(const peers::SefazPeer& aSefaz, const std::string& aChave) {
  int n = 0;
  for (const auto& t : aSefaz.Trocas())
    if (t.Servico == "NFeAutorizacao4" && t.Pedido.find(aChave) != std::string::npos) ++n;
  return n;
}

// A send that fails is an error and writes nothing; sending again asks for the key first, so a
// coupon the authority already holds is never sent twice, and one it never got is sent once more.
TEST(NFCeEnvio, AFailedSendIsSettledByTheKeyBeforeAnyResend) {
  struct Caso {
    const char* nome;
    peers::SefazFalha falha;
  } casos[] = {
      {"queda depois de autorizar", peers::SefazFalha::QuedaAposGravar},
      {"resposta atrasada", peers::SefazFalha::Atraso},
      {"resposta malformada", peers::SefazFalha::XmlMalformado},
      {"erro 5xx", peers::SefazFalha::Erro5xx},  // nothing done: the second send is the one processed
  };
  nfceteste::Ambiente a;
  peers::SefazPeerOptions o;
  // Well beyond the client's read time-out: libcurl averages the transfer speed over several seconds.
  o.AtrasoMs = 10000;
  auto& sefaz = a.IniciarSefaz(o);
  a.c.TimeOut = 700;
  int numero = 2001;
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    const std::string nota = a.Assinada(numero++);
    const std::string chave = ExtrairChaveNFe(nota);
    const std::string arquivo = a.c.DiretorioXmlDestinatario() + chave + "-nfce.xml";
    sefaz.FalharProximos({{k.falha}});
    EXPECT_NE(Mensagem([&] { a.c.EnviarNFSincrono("1", nota, false); }).find("NFC-e"), std::string::npos);
    EXPECT_FALSE(fs::exists(arquivo));
    EXPECT_EQ(Cstat(a.c.EnviarNFSincrono("2", nota, false)), "100");
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(Envios(sefaz, chave), 1);
    EXPECT_EQ(sefaz.AutorizacoesPorChave()[chave], 1);
    // The query by key writes the authorised file as well.
    fs::remove(arquivo);
    EXPECT_EQ(Cstat(a.c.ConsultarNF(chave)), "100");
    EXPECT_TRUE(fs::exists(arquivo));
  }
}

}  // namespace
