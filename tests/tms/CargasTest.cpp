// The cargo port type against the loopback transport-management peer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "platform/net/NetExceptions.h"
#include "peers/TmsPeer.h"
#include "tests/platform/net/TestPki.h"
#include "tests/tms/TmsPeerTable.h"

using namespace tmstest;
using peers::TmsAnswer;
using peers::TmsAnswerKind;
using peers::TmsPeer;

namespace {

// Each test gets a fresh peer that already holds the table's expectations, and clients made for
// its address; what the peer received is read back through Requests(), newest last.
class TmsCargas : public ::testing::Test {
 protected:
  TmsCargas() : peer_(PeerOptions()) {
    for (auto& esperada : PeerTable()) peer_.Expect(esperada);
  }
  // The client is built from settings with their own read time-out; the failure cases lower it
  // from 10000 to 1000 so that the delayed answer runs into it.
  tms::cargo::ICargas Client(long readTimeout = 10000) {
    auto s = Settings(peer_.Url());
    s.ReadTimeout = readTimeout;
    return tms::cargo::ICargas(s);
  }
  TmsPeer peer_;
};

}  // namespace

TEST_F(TmsCargas, RequestsOfTheListedEdgeCases) {
  auto client = Client();
  // Framework array parameter: items "int" in the serialization namespace.
  client.AgruparCargas({1, 2});
  // In Canon's text an element's children stand in brackets, its text follows = and a nil element
  // ends in !nil.
  EXPECT_EQ(Canon(peer_.Requests().back().Body),
            "soap:Envelope[soap:Body[svc:AgruparCargas[svc:ProtocoloCargas[arr:int=1 arr:int=2]]]]");
  // Enumeration as its member name, decimal as text, both in the service namespace.
  client.AverbarCarga(5, 0, "", 0, "", tms::Dominio::Enumeradores::FormaAverbacaoCTE::Provisoria, "1234.56");
  auto averbar = Canon(peer_.Requests().back().Body);
  // The two empty strings still travel as elements, numeroBooking and numeroOrgemServico, shown
  // without =, and the closing bracket pins the amount as the last parameter.
  EXPECT_NE(averbar.find("svc:numeroBooking svc:codigoOrdemServico=0 svc:numeroOrgemServico svc:forma=Provisoria "
                         "svc:novoValorMercadoria=1234.56]"),
            std::string::npos)
      << averbar;
  // A decimal parameter without value: nil and without namespace.
  client.AtualizarFaixaTemperatura("F1", "Congelados", std::nullopt, "-18");
  auto faixa = Canon(peer_.Requests().back().Body);
  EXPECT_NE(
      faixa.find("svc:AtualizarFaixaTemperatura[svc:codigoIntegracao=F1 svc:descricao=Congelados faixaInicial!nil "
                 "svc:faixaFinal=-18]"),
      std::string::npos)
      << faixa;
  EXPECT_EQ(peer_.Requests().back().SoapAction, "\"" + kSvc + "ICargas/AtualizarFaixaTemperatura\"");
  // A decimal is passed as text and must use a point: with the comma of 1,5 the call raises
  // instead of returning.
  EXPECT_THROW(client.AtualizarFaixaTemperatura("F1", "x", "1,5", std::nullopt), net::EIdException);
  // The expected action above joins kSvc and the port name with nothing between, so the slash has
  // to be part of the namespace; without it the call must raise.
  auto semBarra = Settings(peer_.Url());
  semBarra.ServiceNamespace = "http://tempuri.org";
  EXPECT_THROW(tms::cargo::ICargas(semBarra).FecharCarga(1), net::EIdException);
}

TEST_F(TmsCargas, RepliesTable) {
  struct Case {
    const char* name;
    TmsAnswer answer;
    std::function<void(const std::shared_ptr<tms::ZIV::WebService::RetornoOfboolean>&)> check;
  };
  auto statusTrue = [](const std::shared_ptr<tms::ZIV::WebService::RetornoOfboolean>& r) {
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->GetStatus());
  };
  TmsAnswer full;
  // DataRetorno is absent here, which is what the DataRetorno_Specified check below reads, while
  // Status is present and false.
  full.ResultXml =
      "<a:CodigoMensagem>200</a:CodigoMensagem><a:Mensagem>Carga fechada</a:Mensagem><a:Objeto>true</a:Objeto>"
      "<a:Status>false</a:Status><a:token>segredo</a:token>";
  TmsAnswer anyCase;
  anyCase.ResultName = "FECHARCARGARESULT";
  // The sibling carries a Status of false, so a reader that took it for the result would fail
  // statusTrue.
  anyCase.Siblings = "<Outro><Status>false</Status></Outro>";
  TmsAnswer odd;
  odd.Kind = TmsAnswerKind::OddWrapper;
  TmsAnswer soap12;
  soap12.Kind = TmsAnswerKind::Soap12;
  TmsAnswer empty;
  empty.Kind = TmsAnswerKind::EmptyBody;
  const std::vector<Case> cases = {
      {"every field of the wrapper", full,
       [](const auto& r) {
         ASSERT_TRUE(r);
         EXPECT_EQ(r->GetCodigoMensagem(), 200);
         EXPECT_EQ(r->GetMensagem(), "Carga fechada");
         EXPECT_TRUE(r->GetObjeto());
         EXPECT_TRUE(r->Status_Specified());
         EXPECT_FALSE(r->GetStatus()) << "Status false is a result, not a failure";
         EXPECT_FALSE(r->DataRetorno_Specified());
       }},
      {"result by name in any case among siblings", anyCase, statusTrue},
      {"lone child under another name", odd, statusTrue},
      {"SOAP 1.2 envelope", soap12, statusTrue},
      {"empty body gives no object", empty, [](const auto& r) { EXPECT_FALSE(r); }},
  };
  auto client = Client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    peer_.Answer("FecharCarga", c.answer);
    c.check(client.FecharCarga(10));
  }
}

TEST_F(TmsCargas, FailuresReachTheCallerAsErrors) {
  struct Case {
    const char* name;
    TmsAnswer answer;
    std::string expect;  // in the message
  };
  auto kind = [](TmsAnswerKind k, int delay = 0) {
    TmsAnswer a;
    a.Kind = k;
    a.DelayMs = delay;
    a.FaultString = "Carga 10 não encontrada";
    return a;
  };
  const std::vector<Case> cases = {
      {"fault", kind(TmsAnswerKind::Fault), "Carga 10 não encontrada"},
      {"second body", kind(TmsAnswerKind::TwoBodies), "mais de um Header ou Body"},
      {"malformed", kind(TmsAnswerKind::Malformed), "não é XML"},
      {"5xx without fault", kind(TmsAnswerKind::Status5xx), ""},
      {"dropped after the work", kind(TmsAnswerKind::Drop), ""},
      // The SOAP client's read time-out counts from the end of the upload, so the answer comes well after it.
      {"late answer", kind(TmsAnswerKind::Late, 9000), ""},
  };
  auto client = Client(1000);
  // The client is reused after each failure, so a broken exchange must not spoil the call that
  // follows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    peer_.Answer("FecharCarga", c.answer);
    try {
      client.FecharCarga(10);
      ADD_FAILURE() << "no error";
    } catch (const net::ESOAPFault& e) {
      // A fault is compared whole, by text and code; the other errors need only contain the
      // expected text, and an empty one is found in any message.
      EXPECT_EQ(e.FaultString, c.expect);
      EXPECT_EQ(e.FaultCode, "s:Client");
    } catch (const net::EIdException& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
      // This case and the 5xx one expect no particular text, so the exception's class is what
      // tells them apart from other failures.
      if (std::string(c.name) == "late answer") {
        EXPECT_NE(dynamic_cast<const net::EIdTimeout*>(&e), nullptr) << e.what();
      }
      if (std::string(c.name) == "5xx without fault") {
        EXPECT_NE(dynamic_cast<const net::EIdHTTPProtocolException*>(&e), nullptr) << e.what();
      }
    }
  }
}

TEST(TmsSecurity, PeerIsVerifiedByDefaultAndTrustedThroughTheCaSetting) {
  auto o = PeerOptions();
  o.Tls = true;
  o.CertFile = TestPki().serverCertPem;
  o.KeyFile = TestPki().serverKeyPem;
  TmsPeer peer(o);
  for (auto& esperada : PeerTable()) peer.Expect(esperada);
  auto settings = Settings(peer.Url());
  EXPECT_TRUE(settings.Tls.VerifyPeer);
  // The test authority has not been named in the settings yet, so the call must fail; the empty
  // request list then shows that no request had reached the peer by that time.
  EXPECT_THROW(tms::cargo::ICargas(settings).FecharCarga(1), net::EIdException);
  EXPECT_TRUE(peer.Requests().empty());
  settings.Tls.CAFile = TestPki().caPem;
  // VerifyPeer has not been changed: naming the authority, not switching the check off, is what
  // lets the call through.
  auto r = tms::cargo::ICargas(settings).FecharCarga(1);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->GetStatus());
}

TEST(TmsSecurity, CertificateSecretsAndTokensNeverReachTheLog) {
  tms::cargo::RegisterICargas();
  auto empresa = std::make_shared<tms::Dominio::ObjetosDeValor::Empresa>();
  empresa->SetSenhaCertificado("s3nh@");
  empresa->SetSerieCertificado("00AB12");
  empresa->SetRazaoSocial("Frigorífico");
  // The token element sits in a foreign namespace, so masking is checked beyond the service's own
  // types; the company name further down must survive, or masking everything would pass.
  const std::string masked =
      tms::soap::TTmsClient::MaskSecrets(Written(empresa) + "<token xmlns=\"urn:x\">abc</token>");
  EXPECT_EQ(masked.find("s3nh@"), std::string::npos);
  EXPECT_EQ(masked.find("00AB12"), std::string::npos);
  EXPECT_EQ(masked.find(">abc<"), std::string::npos);
  EXPECT_NE(masked.find("Frigorífico"), std::string::npos);
  EXPECT_NE(masked.find("SenhaCertificado>***</"), std::string::npos);

  // The log of a call sees the request and the answer, masked.
  TmsPeer peer(PeerOptions());
  for (auto& esperada : PeerTable()) peer.Expect(esperada);
  TmsAnswer a;
  a.ResultXml = "<a:Mensagem>ok</a:Mensagem><a:Status>true</a:Status><a:token>t0k3n</a:token>";
  // The answer is stored under * and must still come back for FecharCarga, as the >ok< in the log
  // shows.
  peer.Answer("*", a);
  auto settings = Settings(peer.Url());
  std::vector<std::string> log;
  settings.Log = [&](const std::string& line) { log.push_back(line); };
  tms::cargo::ICargas(settings).FecharCarga(3);
  // Fatal, since the lines below index the request as entry 0 and the answer as entry 1.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("FecharCarga"), std::string::npos);
  EXPECT_NE(log[1].find(">ok<"), std::string::npos);
  EXPECT_EQ(log[1].find("t0k3n"), std::string::npos);
}

TEST_F(TmsCargas, CapturedRequestsPassTheHandWrittenSchema) {
  auto client = Client();
  // The calls are only stored here, to be run by the helper below, and they hold client by
  // reference. The markup characters in the string case would break the request if sent unescaped.
  const std::vector<CapturedCall> calls = {
      {"int", [&] { client.FecharCarga(4711); }},
      {"string", [&] { client.EncerrarCarga(1, "Encerrada <ok> & conferida"); }},
      {"boolean", [&] { client.InformarSeparacaoMercadoria(1, 100, false); }},
      {"enumeration and decimal",
       [&] {
         client.AverbarCarga(1, 2, "B", 3, "", tms::Dominio::Enumeradores::FormaAverbacaoCTE::Definitiva, "0.10");
       }},
      {"decimal without value", [&] { client.AtualizarFaixaTemperatura("", "", std::nullopt, std::nullopt); }},
      {"framework array",
       [&] {
         client.AgruparCargas({3, 4, 5});
       }},
      {"empty framework array", [&] { client.AgruparCargas({}); }},
  };
  ExpectCapturedRequestsPassTheSchema(peer_, calls);
  // The check is real: a request without its parameter does not pass.
  EXPECT_NE(XmllintSchema("<FecharCarga xmlns=\"http://tempuri.org/\"/>"), 0);
  // Here the parameter is present but 1.5 is no integer, so the schema is shown to check types as
  // well as presence.
  EXPECT_NE(XmllintSchema(
                "<FecharCarga xmlns=\"http://tempuri.org/\"><protocoloIntegracaoCarga>1.5</protocoloIntegracaoCarga>"
                "</FecharCarga>"),
            0);
}
