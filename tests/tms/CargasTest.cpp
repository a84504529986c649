// The cargo port type against the loopback transport-management peer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "platform/net/NetExceptions.h"
#include "tests/peers/TmsPeer.h"
#include "tests/platform/net/TestPki.h"
#include "tests/tms/TmsSupport.h"

using namespace tmstest;
using peers::TmsAnswer;
using peers::TmsAnswerKind;
using peers::TmsPeer;

namespace {

// The peer's own table, read from the operation list with a parser of its own.
std::vector<peers::TmsOperationSpec> PeerTable() {
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tms/cargo/ICargas.txt");
  std::vector<peers::TmsOperationSpec> out;
  static const std::regex opLine(R"(^- `(\w+)`\((.*)\) -> `\w+`$)");
  static const std::regex param(R"(`(\w+)` [^;]*?(?:\(ns (`([\w.]+)`|serialization[^,]*), items `(\w+)`, nil\))?(?:; |$))");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, opLine)) continue;
    peers::TmsOperationSpec spec{m[1], {}};
    std::string params = m[2];
    for (std::sregex_iterator it(params.begin(), params.end(), param), end; it != end; ++it) {
      peers::TmsParamSpec p{(*it)[1], (*it)[5], ""};
      if ((*it)[5].matched) p.ItemNamespace = (*it)[4].matched ? Dc((*it)[4]) : kArrays;
      spec.Params.push_back(p);
    }
    out.push_back(spec);
  }
  return out;
}

peers::TmsPeerOptions PeerOptions() {
  peers::TmsPeerOptions o;
  o.ServiceNamespace = kSvc;
  o.DataContractBase = kDc;
  return o;
}

// Arguments of every kind for an operation: scalars, an enumeration member, nil contracts, one array item.
std::vector<net::TSoapValue> SampleArgs(const tms::soap::TOperationInfo& op) {
  std::vector<net::TSoapValue> args;
  for (const auto& p : op.Params) {
    switch (p.Kind) {
      case net::TSoapKind::Int: args.emplace_back(1); break;
      case net::TSoapKind::Boolean: args.emplace_back(true); break;
      case net::TSoapKind::Decimal: args.emplace_back("1.5"); break;
      case net::TSoapKind::Enum: {
        const auto* t = net::TRemotableRegistry::Instance().FindKey(p.TypeKey);
        args.emplace_back(t ? t->EnumMembers.back() : std::string("?"));
        break;
      }
      case net::TSoapKind::Contract: args.emplace_back(net::TRemotablePtr{}); break;
      case net::TSoapKind::Array: {
        net::TSoapArray items;
        if (p.ItemKind == net::TSoapKind::Int) items = {7, 8};
        else if (const auto* t = net::TRemotableRegistry::Instance().FindKey(p.ItemTypeKey))
          items = {net::TRemotableRegistry::NewInstance(*t)};
        args.emplace_back(items);
        break;
      }
      default: args.emplace_back("texto");
    }
  }
  return args;
}

bool Sendable(const tms::soap::TOperationInfo& op) {
  try {
    for (const auto& p : op.Params) {
      if (p.Kind == net::TSoapKind::Contract || p.Kind == net::TSoapKind::Enum || p.Kind == net::TSoapKind::Array)
        tms::soap::CheckSendable(p.TypeKey);
      if (p.Kind == net::TSoapKind::Array) tms::soap::CheckSendable(p.ItemTypeKey);
    }
    tms::soap::CheckSendable(op.ResultTypeKey);
    return true;
  } catch (const net::EIdException&) {
    return false;
  }
}

class TmsCargas : public ::testing::Test {
 protected:
  TmsCargas() : peer_(PeerOptions()) {
    for (auto& spec : PeerTable()) peer_.Expect(spec);
  }
  tms::cargo::ICargas Client(long readTimeout = 10000) {
    auto s = Settings(peer_.Url());
    s.ReadTimeout = readTimeout;
    return tms::cargo::ICargas(s);
  }
  TmsPeer peer_;
};

}  // namespace

TEST_F(TmsCargas, EveryOperationIsSentAsThePeerExpectsOrFailsBeforeSending) {
  auto client = Client();
  ASSERT_EQ(PeerTable().size(), 101u);
  int sent = 0, refused = 0;
  for (const auto* op : tms::soap::TCatalogue::Instance().Operations("ICargas")) {
    SCOPED_TRACE(op->Name);
    const size_t before = peer_.Requests().size();
    if (!Sendable(*op)) {
      // Its contracts are not registered yet: the call fails with nothing sent.
      EXPECT_THROW(
          {
            try {
              client.Call(op->Name, SampleArgs(*op));
            } catch (const net::EIdException& e) {
              EXPECT_NE(std::string(e.what()).find("Tipo não registrado"), std::string::npos) << e.what();
              throw;
            }
          },
          net::EIdException);
      EXPECT_EQ(peer_.Requests().size(), before);
      ++refused;
      continue;
    }
    auto result = client.Call(op->Name, SampleArgs(*op));
    ASSERT_EQ(peer_.Requests().size(), before + 1);
    auto req = peer_.Requests().back();
    EXPECT_TRUE(req.Problems.empty()) << req.Problems.front();
    EXPECT_EQ(req.Operation, op->Name);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Type().Key(), op->ResultTypeKey);
    ++sent;
  }
  EXPECT_EQ(sent + refused, 101);
  EXPECT_GE(sent, 40);
  std::cout << "[ ICargas ] " << sent << " operations sent, " << refused << " waiting for their contracts\n";
}

TEST_F(TmsCargas, RequestsOfTheListedEdgeCases) {
  auto client = Client();
  // Framework array parameter: items "int" in the serialization namespace.
  client.AgruparCargas({1, 2});
  EXPECT_EQ(Canon(peer_.Requests().back().Body),
            "soap:Envelope[soap:Body[svc:AgruparCargas[svc:ProtocoloCargas[arr:int=1 arr:int=2]]]]");
  // Enumeration as its member name, decimal as text, both in the service namespace.
  client.AverbarCarga(5, 0, "", 0, "", tms::Dominio::Enumeradores::FormaAverbacaoCTE::Provisoria, "1234.56");
  auto averbar = Canon(peer_.Requests().back().Body);
  EXPECT_NE(averbar.find("svc:numeroBooking svc:codigoOrdemServico=0 svc:numeroOrgemServico svc:forma=Provisoria "
                         "svc:novoValorMercadoria=1234.56]"),
            std::string::npos)
      << averbar;
  // A decimal parameter without value: nil and without namespace.
  client.AtualizarFaixaTemperatura("F1", "Congelados", std::nullopt, "-18");
  auto faixa = Canon(peer_.Requests().back().Body);
  EXPECT_NE(faixa.find("svc:AtualizarFaixaTemperatura[svc:codigoIntegracao=F1 svc:descricao=Congelados faixaInicial!nil "
                       "svc:faixaFinal=-18]"),
            std::string::npos)
      << faixa;
  EXPECT_EQ(peer_.Requests().back().SoapAction, "\"" + kSvc + "ICargas/AtualizarFaixaTemperatura\"");
  EXPECT_THROW(client.AtualizarFaixaTemperatura("F1", "x", "1,5", std::nullopt), net::EIdException);
  auto semBarra = Settings(peer_.Url());
  semBarra.ServiceNamespace = "http://tempuri.org";
  EXPECT_THROW(tms::cargo::ICargas(semBarra).FecharCarga(1), net::EIdException);
  // An operation whose result payload is still unregistered fails before anything is sent.
  const size_t before = peer_.Requests().size();
  EXPECT_THROW(client.BuscarCargasPorTransportador(), net::EIdException);
  EXPECT_EQ(peer_.Requests().size(), before);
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
  full.ResultXml = "<a:CodigoMensagem>200</a:CodigoMensagem><a:Mensagem>Carga fechada</a:Mensagem><a:Objeto>true</a:Objeto>"
                   "<a:Status>false</a:Status><a:token>segredo</a:token>";
  TmsAnswer anyCase;
  anyCase.ResultName = "FECHARCARGARESULT";
  anyCase.Siblings = "<Outro><Status>false</Status></Outro>";
  TmsAnswer odd;
  odd.Kind = TmsAnswerKind::OddWrapper;
  TmsAnswer soap12;
  soap12.Kind = TmsAnswerKind::Soap12;
  TmsAnswer empty;
  empty.Kind = TmsAnswerKind::EmptyBody;
  const std::vector<Case> cases = {
      {"every field of the wrapper",
       full,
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    peer_.Answer("FecharCarga", c.answer);
    try {
      client.FecharCarga(10);
      ADD_FAILURE() << "no error";
    } catch (const net::ESOAPFault& e) {
      EXPECT_EQ(e.FaultString, c.expect);
      EXPECT_EQ(e.FaultCode, "s:Client");
    } catch (const net::EIdException& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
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
  for (auto& spec : PeerTable()) peer.Expect(spec);
  auto settings = Settings(peer.Url());
  EXPECT_TRUE(settings.Tls.VerifyPeer);
  EXPECT_THROW(tms::cargo::ICargas(settings).FecharCarga(1), net::EIdException);
  EXPECT_TRUE(peer.Requests().empty());
  settings.Tls.CAFile = TestPki().caPem;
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
  const std::string masked = tms::soap::TTmsClient::MaskSecrets(Written(empresa) + "<token xmlns=\"urn:x\">abc</token>");
  EXPECT_EQ(masked.find("s3nh@"), std::string::npos);
  EXPECT_EQ(masked.find("00AB12"), std::string::npos);
  EXPECT_EQ(masked.find(">abc<"), std::string::npos);
  EXPECT_NE(masked.find("Frigorífico"), std::string::npos);
  EXPECT_NE(masked.find("SenhaCertificado>***</"), std::string::npos);

  // The log of a call sees the request and the answer, masked.
  TmsPeer peer(PeerOptions());
  for (auto& spec : PeerTable()) peer.Expect(spec);
  TmsAnswer a;
  a.ResultXml = "<a:Mensagem>ok</a:Mensagem><a:Status>true</a:Status><a:token>t0k3n</a:token>";
  peer.Answer("*", a);
  auto settings = Settings(peer.Url());
  std::vector<std::string> log;
  settings.Log = [&](const std::string& line) { log.push_back(line); };
  tms::cargo::ICargas(settings).FecharCarga(3);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("FecharCarga"), std::string::npos);
  EXPECT_NE(log[1].find(">ok<"), std::string::npos);
  EXPECT_EQ(log[1].find("t0k3n"), std::string::npos);
}

namespace {

// The request element of a captured envelope, as a document of its own.
std::string RequestElement(const std::string& envelope) {
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      xmlReadMemory(envelope.data(), static_cast<int>(envelope.size()), "r.xml", "UTF-8", 0), xmlFreeDoc);
  xmlNode* body = doc ? xmlDocGetRootElement(doc.get())->children : nullptr;
  while (body && body->type != XML_ELEMENT_NODE) body = body->next;
  xmlNode* op = body ? body->children : nullptr;
  while (op && op->type != XML_ELEMENT_NODE) op = op->next;
  if (!op) return {};
  xmlBufferPtr buf = xmlBufferCreate();
  xmlNodeDump(buf, doc.get(), op, 0, 0);
  std::string out = reinterpret_cast<const char*>(xmlBufferContent(buf));
  xmlBufferFree(buf);
  return out;
}

int XmllintSchema(const std::string& xml) {
  char tmpl[] = "/tmp/korda-tms-xsd-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) return -1;
  if (write(fd, xml.data(), xml.size()) != static_cast<ssize_t>(xml.size())) return -1;
  close(fd);
  const std::string cmd = "xmllint --noout --schema '" + std::string(KORDA_SOURCE_DIR) +
                          "/tests/tms/schemas/cargas-requests.xsd' '" + tmpl + "' >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  unlink(tmpl);
  return rc;
}

}  // namespace

TEST_F(TmsCargas, CapturedRequestsPassTheHandWrittenSchema) {
  auto client = Client();
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"int", [&] { client.FecharCarga(4711); }},
      {"string", [&] { client.EncerrarCarga(1, "Encerrada <ok> & conferida"); }},
      {"boolean", [&] { client.InformarSeparacaoMercadoria(1, 100, false); }},
      {"enumeration and decimal", [&] {
         client.AverbarCarga(1, 2, "B", 3, "", tms::Dominio::Enumeradores::FormaAverbacaoCTE::Definitiva, "0.10");
       }},
      {"decimal without value", [&] { client.AtualizarFaixaTemperatura("", "", std::nullopt, std::nullopt); }},
      {"framework array", [&] { client.AgruparCargas({3, 4, 5}); }},
      {"empty framework array", [&] { client.AgruparCargas({}); }},
  };
  for (const auto& [kind, call] : calls) {
    SCOPED_TRACE(kind);
    const size_t before = peer_.Requests().size();
    call();
    ASSERT_EQ(peer_.Requests().size(), before + 1);
    const std::string request = RequestElement(peer_.Requests().back().Body);
    EXPECT_EQ(XmllintSchema(request), 0) << request;
  }
  // The check is real: a request without its parameter does not pass.
  EXPECT_NE(XmllintSchema("<FecharCarga xmlns=\"http://tempuri.org/\"/>"), 0);
  EXPECT_NE(XmllintSchema("<FecharCarga xmlns=\"http://tempuri.org/\"><protocoloIntegracaoCarga>1.5</protocoloIntegracaoCarga>"
                          "</FecharCarga>"),
            0);
}
