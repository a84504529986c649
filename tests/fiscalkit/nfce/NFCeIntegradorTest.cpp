// The NFC-e component through the state integrator's folders: the service status relayed by the
// integrator stand-in to the tax authority's peer, answers matched by their retorno or by the
// session in Identificador/Valor, a relayed server error, and the passes of an exchange that gets
// no answer.
#include <gtest/gtest.h>

#include <filesystem>

#include "NFCeAmbiente.h"
#include "fiscalkit/foundation/XmlText.h"
#include "tests/peers/IntegradorPeer.h"

using namespace vizNFCe;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

using nfce_fixture::Mensagem;

struct Integrado {
  nfceteste::Ambiente a;
  std::unique_ptr<peers::IntegradorPeer> integrador;
  std::string entrada, saida;
  Integrado() {
    auto& sefaz = a.IniciarSefaz();
    entrada = a.tmp.Path() + "Input";
    saida = a.tmp.Path() + "Output";
    fs::create_directories(entrada);
    fs::create_directories(saida);
    a.c.Integrador().SetDiretorioEntrada(entrada);
    a.c.Integrador().SetDiretorioSaida(saida);
    a.c.Integrador().NumeroSessao = 123456;
    a.c.Integrador().TimeOut = 10;
    a.c.Integrador().Ativar = true;
    integrador = std::make_unique<peers::IntegradorPeer>(
        peers::IntegradorPeerOptions{entrada, saida, sefaz.Url(), a.certs.companyPfx, "1234", a.certs.caPem});
  }
};

TEST(NFCeIntegrador, StatusIsRelayedAndAnswersAreMatchedBySession) {
  Integrado i;
  const std::string r = i.a.c.StatusDoServico();
  EXPECT_EQ(GetValueTag("cStat", r), "107") << r;
  EXPECT_EQ(i.integrador->Metodos(), std::vector<std::string>{"HNfeStatusServico2Soap12"});
  // The answer file was moved into the log folder.
  EXPECT_TRUE(fs::exists(i.a.c.DiretorioLog() + "resposta-123456.xml"));
  EXPECT_FALSE(fs::exists(i.saida + "/resposta-123456.xml"));
  // Another session's file is left where it is; the right one is still found.
  i.integrador->FalharProximos({peers::IntegradorFalha::OutraSessao});
  EXPECT_EQ(GetValueTag("cStat", i.a.c.StatusDoServico()), "107");
  EXPECT_TRUE(fs::exists(i.saida + "/outra.xml"));
  // Known by its Identificador/Valor: an answer without the success text comes back unchanged.
  i.integrador->FalharProximos({peers::IntegradorFalha::SoValor});
  EXPECT_NE(i.a.c.StatusDoServico().find("Erro 1999: componente ocupado"), std::string::npos);
  i.integrador->FalharProximos({peers::IntegradorFalha::ErroServidor});
  EXPECT_EQ(Mensagem([&] { i.a.c.StatusDoServico(); }),
            "Integrador não respondeu corretamente, resposta: Internal Server Error");
}

TEST(NFCeIntegrador, WithoutAnAnswerTimeOutZeroStillMakesFourPasses) {
  Integrado i;
  i.a.c.Integrador().TimeOut = 0;
  i.integrador->FalharProximos({peers::IntegradorFalha::SemResposta});
  EXPECT_EQ(Mensagem([&] { i.a.c.StatusDoServico(); }),
            "Ocorreu um problema ao comunicar com Integrador: Não obteve retorno do Integrador, verifique se o mesmo "
            "está executando na máquina ou se as propriedades DiretorioEntrada e DiretorioSaida foram configurados "
            "corretamente.");
  EXPECT_EQ(i.a.c.PassadasIntegrador(), 4);
  EXPECT_EQ(Mensagem([&] { i.a.c.TrocarArquivosIntegrador(" ", "123456"); }), "Xml de comunicação não pode ser vazio.");
}

TEST(NFCeIntegrador, AnswerFieldsAndDates) {
  nfceteste::Ambiente a;
  vizGov::TvizGovUtils u;
  std::string r = "antes";
  a.c.ExtrairRetornoIntegrador("N-123456|08000|Enviado com sucesso + Retorno SEFAZ-CE|0|0|0|" +
                                   u.EncodeBase64("<retConsStatServ>\n<cStat>107</cStat>\n</retConsStatServ>") + "|",
                               r);
  EXPECT_EQ(r, "<retConsStatServ>\r\n<cStat>107</cStat>\r\n</retConsStatServ>");
  r = "antes";
  a.c.ExtrairRetornoIntegrador("N-123456|08000|ENVIADO COM SUCESSO + RETORNO SEFAZ-CE|0|0|0||", r);
  EXPECT_EQ(r, "antes");  // an empty seventh field keeps what the caller had
  a.c.ExtrairRetornoIntegrador("Erro do integrador", r);
  EXPECT_EQ(r, "Erro do integrador");
  EXPECT_EQ(a.c.DataHoraSemSeparadores("<ide><dhEmi>2026-12-18T10:00:05-03:00</dhEmi></ide>"), "20261218100005");
  EXPECT_EQ(a.c.DataHoraSemSeparadores("<dhEvento>2026-12-18T11:02:03-03:00</dhEvento>"), "20261218110203");
  EXPECT_EQ(a.c.DataHoraSemSeparadores("<inutNFe/>").size(), 14u);
  const std::string msg = a.c.MontarEnvioMFe("ZGFkb3M=", "4.00", "23", "20261218100005", "60.00",
                                             std::string(44, '2'), "NfeAutorizacaoLote12");
  EXPECT_NE(msg.find("<Metodo Nome=\"HNfeAutorizacaoLote12\">"), std::string::npos) << msg;
  EXPECT_NE(msg.find("<Nome>ValorNFCe</Nome><Valor>60.00</Valor>"), std::string::npos) << msg;
}

}  // namespace
