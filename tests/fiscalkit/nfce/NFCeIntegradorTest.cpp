// The NFC-e component through the state integrator's folders: the service status, the synchronous
// send, the query by key, the cancellation and the voiding relayed by the integrator stand-in to
// the tax authority's peer, answers matched by their retorno or by the session in
// Identificador/Valor, a relayed server error, and the passes of an exchange that gets no answer.
#include <gtest/gtest.h>

#include <filesystem>

#include "NFCeAmbiente.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "platform/rtl/Classes.h"
#include "peers/IntegradorPeer.h"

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

// The first cStat after aMarca ("" when the answer has none).
std::string CstatApos(const std::string& aResposta, const std::string& aMarca) {
  const auto p = aResposta.find(aMarca);
  return p == std::string::npos ? "" : GetValueTag("cStat", aResposta.substr(p));
}

// The answer of a synchronous send that must authorise the coupon.
std::string Autorizar(TvizNFCe& c, const std::string& aNota) {
  const std::string r = c.EnviarNFSincrono("1", aNota, false);
  EXPECT_EQ(CstatApos(r, "<infProt"), "100") << r;
  return r;
}

TEST(NFCeIntegrador, SendQueryCancellationAndVoidingGoThroughTheFolders) {
  Integrado i;
  auto& c = i.a.c;
  const std::string nota = i.a.Assinada(5101);
  const std::string chave = ExtrairChaveNFe(nota);
  const std::string r = Autorizar(c, nota);
  EXPECT_TRUE(fs::exists(c.DiretorioXmlDestinatario() + chave + "-nfce.xml"));
  EXPECT_EQ(CstatApos(c.ConsultarNF(chave), "<infProt"), "100");
  const std::string cancelamento = c.CancelarNF(chave, GetValueTag("nProt", r), "Cliente desistiu da compra", "",
                                                1, "", "");
  EXPECT_EQ(CstatApos(cancelamento, "<retEvento"), "135") << cancelamento;
  EXPECT_TRUE(fs::exists(c.DiretorioXmlDestinatario() + chave + "-caneve.xml"));
  EXPECT_TRUE(i.a.sefaz->Cancelada(chave));
  c.AnoCorrente = 26;
  const std::string inut = c.InutilizarNF("", "26", c.CNPJ, "65", "1", "7001", "7010", "Numeracao pulada no caixa");
  EXPECT_EQ(GetValueTag("cStat", inut), "102") << inut;
  EXPECT_EQ(i.integrador->Metodos(),
            (std::vector<std::string>{"HNfeAutorizacaoLote12", "HNfeConsulta2Soap12", "HRecepcaoEvento",
                                      "HNfeInutilizacao2Soap12"}));
  // The integrator messages and the answers it relayed are logged under its own names.
  rtl::TStringList logs;
  c.ListarLogs(&logs, TvizNFCe::lfCustom, "*-123456-*-nfce.xml");
  std::string nomes;
  for (const auto& l : logs.Lines()) nomes += fs::path(l).filename().string() + " ";
  for (const char* sufixo : {"-env-", "-rec-", "-ped-sit-", "-sit-", "-caneve-env-", "-caneve-ret-", "-ped-inu-",
                             "-ret-inu-"})
    EXPECT_NE(nomes.find(sufixo), std::string::npos) << sufixo << " in " << nomes;
  // No asynchronous send through the integrator (whatever the date).
  c.Relogio = [] { return rtl::EncodeDate(2023, 1, 2); };
  EXPECT_EQ(Mensagem([&] { c.EnviarNF("1", nota, false); }), "Envio assíncrono não está disponível para MFe");
}

// Under manual 5.0b the integrator takes the signed event lot itself (component NFCE-NFE: state,
// lot number and the lot in CDATA) instead of a SOAP request in Base64.
TEST(NFCeIntegrador, UnderManual50bTheCancellationCarriesTheLotItself) {
  Integrado i;
  auto& c = i.a.c;
  const std::string nota = i.a.Assinada(5201);
  const std::string chave = ExtrairChaveNFe(nota);
  const std::string r = Autorizar(c, nota);
  fs::create_directory_symlink(i.a.tmp.Path() + "Esquemas/vm60", i.a.tmp.Path() + "Esquemas/vm50b");
  c.SetVersaoManual(vm50b);
  const std::string mensagem = c.MontarCancelamentoMFe50b("35", "7", "<envEvento/>");
  EXPECT_NE(mensagem.find("<Componente Nome=\"NFCE-NFE\">"), std::string::npos) << mensagem;
  for (const char* parte : {"<Nome>uf</Nome><Valor>35</Valor>", "<Nome>numLote</Nome><Valor>7</Valor>",
                            "<Valor><![CDATA[<envEvento/>]]></Valor>", "<Metodo Nome=\"HRecepcaoEvento\">"})
    EXPECT_NE(mensagem.find(parte), std::string::npos) << parte;
  EXPECT_NE(Mensagem([&] { c.MontarCancelamentoMFe50b("35", "7", "<a>]]></a>"); }), "");
  const std::string cancelamento =
      c.CancelarNF(chave, GetValueTag("nProt", r), "Cliente desistiu da compra", "", 1, "", "7");
  EXPECT_EQ(CstatApos(cancelamento, "<retEvento"), "135") << cancelamento;
  EXPECT_TRUE(i.a.sefaz->Cancelada(chave));
  EXPECT_TRUE(fs::exists(c.DiretorioXmlDestinatario() + chave + "-caneve.xml"));
  EXPECT_EQ(i.integrador->Metodos().back(), "HRecepcaoEvento");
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
