// SOAP envelopes, remotable types and faults against a loopback peer.
#include <gtest/gtest.h>

#include "platform/net/SoapClient.h"
#include "peers/HttpPeer.h"

using namespace net;
using peers::HttpPeer;
using peers::PeerReply;

namespace {

// Checks how the SOAP client turns registered contract types into XML and answers back into
// objects. The field descriptions in the registry drive both directions, so the fixture registers
// the types before each test. A test then creates objects by namespace and name, fills them, and
// either inspects the XML from BuildRequestBody or lets Invoke post a call to a local peer and
// decode the result. Execute takes a finished body fragment instead and serves here for faults and
// unusable answers.
const std::string kSvc = "http://tempuri.org/";
const std::string kBase = "urn:test:Dominio";
const std::string kCarga = "urn:test:Dominio.Carga";

// A small catalogue: Pessoa (base) <- Motorista (derived, other namespace), Carga with every field shape.
void RegisterTypes() {
  // The registry is one object shared by the whole process and the fixture calls this before each
  // test, so registering the same names again has to be accepted.
  auto& r = TRemotableRegistry::Instance();
  r.Register({kBase, "Pessoa", "", {{"Nome", TSoapKind::String}, {"CPF", TSoapKind::String, "", true}}, {}, false});
  r.Register({kCarga, "Motorista", kBase + "#Pessoa", {{"CNH", TSoapKind::String}}, {}, false});
  r.Register({kCarga, "Situacao", "", {}, {"Aberta", "Fechada"}, true});
  // The fourth value of a field marks it as optional: Obs left alone is not written, whereas
  // Numero, without the mark, appears as 0. For an array the last values describe the items:
  // element name, kind and, for contracts, the type key.
  TRemotableTypeInfo carga{kCarga, "Carga", "", {}, {}, false};
  carga.Fields = {
      {"Numero", TSoapKind::Int},
      {"Obs", TSoapKind::String, "", true, true},
      {"Motorista", TSoapKind::Contract, kCarga + "#Motorista", true, true},
      {"Reboque", TSoapKind::Contract, kCarga + "#Motorista"},
      {"Peso", TSoapKind::Decimal, "", true},
      {"Situacao", TSoapKind::Enum, kCarga + "#Situacao"},
      {"Notas", TSoapKind::Array, "", true, true, "string", TSoapKind::String},
      {"Ajudantes", TSoapKind::Array, "", true, false, "Motorista", TSoapKind::Contract, kCarga + "#Motorista"},
      {"Extra", TSoapKind::AnyType, "", true},
  };
  r.Register(carga);
}

std::string Envelope(const std::string& body) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + body + "</s:Body></s:Envelope>";
}

class Soap : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTypes(); }
};

}  // namespace

TEST_F(Soap, FieldFlagsDecideWhatIsWritten) {
  auto motorista = TRemotable::Create(kCarga, "Motorista");
  motorista->Set("Nome", "José");
  motorista->Set("CNH", "123");
  struct Case {
    std::string name;
    std::function<void(TRemotable&)> fill;
    std::string expected;  // a fragment that must appear
    std::string absent;    // a fragment that must not
  };
  // Prefixes follow the namespaces: ns1 is the service, ns2 the namespace of Carga and ns3 that of
  // Pessoa. The # given as absent fragment occurs in the type keys and in none of the assigned
  // values, so it would expose a key that slipped into the XML.
  const std::vector<Case> cases = {
      {"optional never assigned", [](TRemotable&) {}, "<ns2:Numero>0</ns2:Numero>", "Obs"},
      {"optional assigned empty", [](TRemotable& c) { c.Set("Obs", ""); }, "<ns2:Obs/>", "Obs xsi:nil"},
      {"optional contract assigned none", [](TRemotable& c) { c.Set("Motorista", TRemotablePtr{}); },
       "<ns2:Motorista xsi:nil=\"true\"/>", "#"},
      {"required contract without value", [](TRemotable&) {}, "<ns2:Reboque xsi:nil=\"true\"/>", "Motorista"},
      {"enumeration defaults to its first member", [](TRemotable&) {}, "<ns2:Situacao>Aberta</ns2:Situacao>", "#"},
      {"empty array", [](TRemotable& c) { c.Set("Notas", TSoapArray{}); }, "<ns2:Notas/>", "<ns2:string"},
      {"array items",
       [](TRemotable& c) {
         c.Set("Notas", TSoapArray{"1", "2"});
       },
       "<ns2:Notas><ns2:string>1</ns2:string><ns2:string>2</ns2:string></ns2:Notas>", "#"},
      {"inherited fields in the declaring namespace", [&](TRemotable& c) { c.Set("Motorista", motorista); },
       "<ns2:Motorista><ns3:Nome>José</ns3:Nome><ns2:CNH>123</ns2:CNH></ns2:Motorista>", "CPF"},
      {"null entry of an array of contracts",
       [&](TRemotable& c) {
         // The second entry is an empty value. It has to keep its place as a nil element, or the
         // receiver would count one item instead of two.
         c.Set("Ajudantes", TSoapArray{motorista, TSoapValue{}});
       },
       "<Motorista xsi:nil=\"true\"/></ns2:Ajudantes>", "#"},
      {"anyType none", [](TRemotable& c) { c.Set("Extra", TSoapValue{}); }, "<Extra xsi:nil=\"true\"/>", "#"},
      {"text is escaped", [](TRemotable& c) { c.Set("Obs", "a<b&c"); }, "<ns2:Obs>a&lt;b&amp;c</ns2:Obs>", "#"},
  };
  THTTPRIO rio;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto carga = TRemotable::Create(kCarga, "Carga");
    c.fill(*carga);
    std::string xml =
        rio.BuildRequestBody(kSvc, "InsereCarga", {{"token", "t"}, {"carga", carga, TSoapKind::Contract}});
    EXPECT_NE(xml.find(c.expected), std::string::npos) << xml;
    EXPECT_EQ(xml.find(c.absent), std::string::npos) << xml;
    // rfind with position 0 matches at the very start or not at all: the text begins with the
    // operation element, with no envelope around it.
    EXPECT_EQ(xml.rfind("<ns1:InsereCarga xmlns:ns1=\"http://tempuri.org/\"", 0), 0u) << xml;
  }
}

TEST_F(Soap, ContractThatContainsItselfFailsBeforeSending) {
  auto& r = TRemotableRegistry::Instance();
  r.Register({kBase, "No", "", {{"Proximo", TSoapKind::Contract, kBase + "#No", true}}, {}, false});
  auto a = TRemotable::Create(kBase, "No");
  // The object now points to itself. Following that pointer while writing would go on without end,
  // so Invoke has to notice it and raise.
  a->Set("Proximo", a);
  HttpPeer peer;
  THTTPRIO rio;
  rio.URL = peer.Url("/svc");
  EXPECT_THROW(rio.Invoke(kSvc, "Op", {{"no", a, TSoapKind::Contract}}, kSvc + "I/Op", *r.Find(kBase, "No")),
               EIdException);
  EXPECT_TRUE(peer.Requests().empty());
  a->Set("Proximo", TRemotablePtr{});  // break the cycle so the value can be freed
}

TEST_F(Soap, InvokePostsTheWrappedCallAndReadsTheResultInAnyOrderAndPrefix) {
  HttpPeer peer;
  // The answer departs from the registered description: urn:x instead of the contract's namespace,
  // an element that is not registered, Obs under yet another namespace, Situacao ahead of Numero,
  // and CNH ahead of the inherited Nome. Fields must therefore be matched by local name, not by
  // position, and unknown elements skipped.
  peer.Reply("POST", "/ISMP.svc",
             {200,
              Envelope("<r:InsereCargaResponse xmlns:r=\"http://tempuri.org/\"><r:InsereCargaResult "
                       "xmlns:a=\"urn:x\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
                       "<a:Desconhecido>x</a:Desconhecido><a:Situacao>Fechada</a:Situacao>"
                       "<b:Obs xmlns:b=\"urn:other\" i:nil=\"true\"/><a:Motorista><a:CNH>9</a:CNH><a:Nome>Ana</a:Nome>"
                       "</a:Motorista><a:Reboque i:nil=\"true\"/><a:Numero>77</a:Numero>"
                       "<a:Notas><a:string>n1</a:string><a:string>n2</a:string></a:Notas>"
                       "</r:InsereCargaResult></r:InsereCargaResponse>"),
              "text/xml"});
  THTTPRIO rio;
  rio.URL = peer.Url("/ISMP.svc");
  std::string seen;
  rio.OnBeforeExecute = [&](const std::string& action, std::string& request) { seen = action + "|" + request; };
  auto result = rio.Invoke(kSvc, "InsereCarga", {{"token", "abc"}}, kSvc + "ISMP/InsereCarga",
                           *TRemotableRegistry::Instance().Find(kCarga, "Carga"));
  auto last = peer.LastRequest();
  // The header carries the action in quotes, while the OnBeforeExecute handler sees it bare.
  EXPECT_EQ(last.Header("SOAPAction"), "\"http://tempuri.org/ISMP/InsereCarga\"");
  EXPECT_EQ(last.Header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(seen, "http://tempuri.org/ISMP/InsereCarga|" + last.Body);
  EXPECT_NE(last.Body.find("<ns1:token>abc</ns1:token>"), std::string::npos) << last.Body;

  ASSERT_TRUE(result);
  // Numero is registered as Int but held in 64 bits; std::get would throw if another type were
  // stored.
  EXPECT_EQ(std::get<std::int64_t>(result->Get("Numero").V), 77);
  EXPECT_EQ(result->Get("Situacao").Text(), "Fechada");
  EXPECT_TRUE(result->IsSpecified("Obs"));  // a nil string reads as an assigned empty string
  EXPECT_EQ(result->Get("Obs").Text(), "");
  EXPECT_FALSE(result->IsSpecified("Reboque"));  // a nil contract stays unassigned
  EXPECT_FALSE(result->IsSpecified("Peso"));     // absent
  auto m = std::get<TRemotablePtr>(result->Get("Motorista").V);
  EXPECT_EQ(m->Get("Nome").Text(), "Ana");
  EXPECT_EQ(m->Get("CNH").Text(), "9");
  const auto& notas = std::get<TSoapArray>(result->Get("Notas").V);
  ASSERT_EQ(notas.size(), 2u);
  EXPECT_EQ(notas[1].Text(), "n2");
}

TEST_F(Soap, OnlyChildOfTheWrapperIsTheResultWhateverItsName) {
  HttpPeer peer;
  // Neither BuscaCargaResponse nor BuscaCargaResult occurs here. The element in the body counts as
  // the wrapper and its one child as the result, so Outro supplies Numero.
  peer.Reply("POST", "/s", {200, Envelope("<X xmlns=\"urn:y\"><Outro><Numero>5</Numero></Outro></X>"), "text/xml"});
  peer.Reply("POST", "/empty", {200, Envelope(""), "text/xml"});
  THTTPRIO rio;
  rio.URL = peer.Url("/s");
  const auto& type = *TRemotableRegistry::Instance().Find(kCarga, "Carga");
  auto result = rio.Invoke(kSvc, "BuscaCarga", {}, "a", type);
  ASSERT_TRUE(result);
  EXPECT_EQ(std::get<std::int64_t>(result->Get("Numero").V), 5);
  rio.URL = peer.Url("/empty");
  // An empty body is an answer without a result: null comes back and nothing is raised, so callers
  // have to test the pointer.
  EXPECT_EQ(rio.Invoke(kSvc, "BuscaCarga", {}, "a", type), nullptr);
}

TEST_F(Soap, FaultsAndBrokenAnswersRaise) {
  HttpPeer peer;
  // The fault in the body takes precedence over status 500, so the caller gets its code, text,
  // actor and detail instead of a bare HTTP error. The 404 further down has no fault, and there
  // the status decides.
  peer.Reply("POST", "/fault11",
             {500,
              Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>Token inválido</faultstring>"
                       "<faultactor>SMP</faultactor><detail><erro>42</erro></detail></s:Fault>"),
              "text/xml"});
  // The opposite combination: status 200 must not hide a fault. In this SOAP 1.2 form, code and
  // reason are nested one level deeper.
  peer.Reply("POST", "/fault12",
             {200,
              "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><e:Fault><e:Code><e:Value>"
              "e:Receiver</e:Value></e:Code><e:Reason><e:Text xml:lang=\"pt\">Falhou</e:Text></e:Reason></e:Fault>"
              "</e:Body></e:Envelope>",
              "application/soap+xml"});
  // This is well-formed XML, so the refusal has to come from the root element not being an
  // envelope.
  peer.Reply("POST", "/html", {200, "<html><body>erro</body></html>", "text/html"});
  peer.Reply(
      "POST", "/twobodies",
      {200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body/><s:Body/></s:Envelope>"});
  peer.Reply("POST", "/http404", {404, "Not Found"});

  THTTPRIO rio;
  rio.URL = peer.Url("/fault11");
  try {
    rio.Execute("a", "<x/>");
    ADD_FAILURE() << "no exception";
  } catch (const ESOAPFault& f) {
    EXPECT_EQ(f.FaultCode, "s:Client");
    EXPECT_EQ(f.Message(), "Token inválido");
    EXPECT_EQ(f.FaultActor, "SMP");
    EXPECT_EQ(f.FaultDetail, "<erro>42</erro>");
  }
  rio.URL = peer.Url("/fault12");
  // SOAP 1.2 changes the envelope namespace and puts the action into the content type; both are
  // checked after the fault.
  rio.Version = TSOAPVersion::SOAP12;
  try {
    rio.Execute("urn:acao", "<x/>");
    ADD_FAILURE() << "no exception";
  } catch (const ESOAPFault& f) {
    EXPECT_EQ(f.FaultCode, "e:Receiver");
    EXPECT_EQ(f.Message(), "Falhou");
  }
  EXPECT_EQ(peer.LastRequest().Header("Content-Type"), "application/soap+xml; charset=utf-8; action=\"urn:acao\"");
  EXPECT_NE(peer.LastRequest().Body.find("http://www.w3.org/2003/05/soap-envelope"), std::string::npos);

  rio.Version = TSOAPVersion::SOAP11;
  rio.URL = peer.Url("/html");
  try {
    rio.Execute("a", "<x/>");
    ADD_FAILURE() << "no exception";
  } catch (const ESOAPResponseError& e) {
    EXPECT_NE(e.Message().find("html"), std::string::npos) << e.Message();
  }
  rio.URL = peer.Url("/twobodies");
  EXPECT_THROW(rio.Execute("a", "<x/>"), ESOAPResponseError);
  rio.URL = peer.Url("/http404");
  EXPECT_THROW(rio.Execute("a", "<x/>"), EIdHTTPProtocolException);
  // An answer over the endpoint's own limit is stopped, not read whole.
  rio.URL = peer.Url("/fault11");
  // The opening envelope tag alone has 64 characters, so the reply is sure to exceed the limit.
  // The size error replaces the ESOAPFault that the same address gave before.
  rio.MaxResponseSize = 64;
  EXPECT_THROW(rio.Execute("a", "<x/>"), EIdResponseTooLarge);
}

TEST_F(Soap, AnswersWithADocumentTypeAreRefused) {
  HttpPeer peer;
  // The entity x points to a local file; if the parser expanded it, that file's text would end up
  // in Obs. The document type alone is reason to refuse, although the envelope after it has the
  // usual shape.
  peer.Reply("POST", "/xxe",
             {200,
              "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>" +
                  Envelope("<R><InsereCargaResult><Obs>&x;</Obs></InsereCargaResult></R>"),
              "text/xml"});
  THTTPRIO rio;
  rio.URL = peer.Url("/xxe");
  EXPECT_THROW(rio.Invoke(kSvc, "InsereCarga", {}, "a", *TRemotableRegistry::Instance().Find(kCarga, "Carga")),
               ESOAPResponseError);
}
