// The four port types against the loopback peer, the records with a declared order, long
// protocols, byte streams, namesakes and the release of what a contract owns.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/tms/TmsPeerTable.h"

using namespace tmstest;
using peers::TmsAnswer;
using peers::TmsPeer;
namespace WsCarga = tms::Dominio::ObjetosDeValor::WebService::Carga;
namespace Resumo = tms::Dominio::ObjetosDeValor::WebService::Carga::Resumo;
namespace ECTe = tms::Dominio::ObjetosDeValor::Embarcador::CTe;
namespace ECarga = tms::Dominio::ObjetosDeValor::Embarcador::Carga;
namespace WsCTe = tms::Dominio::ObjetosDeValor::WebService::CTe;
namespace Pes = tms::Dominio::ObjetosDeValor::Embarcador::Pessoas;
namespace Ziv = tms::ZIV::WebService;

namespace {

// GoogleTest builds a new fixture for each test, so requests and scripted answers of one test
// don't reach the next. LastRequest reads the back of the peer's request list, so it needs at
// least one call to have reached the peer first. RegisterAll runs again for each test in the
// process and has to bear that repetition.
class TmsDocuments : public ::testing::Test {
 protected:
  // The peer gets its namespaces on construction and its tables of expected operations in the
  // body, both before a test can send anything. Types are registered here as well, because
  // SampleArgs looks them up in the registry at run time.
  TmsDocuments() : peer_(PeerOptions()) {
    RegisterAll();
    ExpectAll(peer_);
  }
  tms::soap::TTmsSettings At(const std::string& portType) { return Settings(peer_.Url(portType)); }
  // The element of the last request that the peer saw, as a canonical form.
  std::string LastRequest() { return Canon(peer_.Requests().back().Body); }
  TmsPeer peer_;
};

// The text of the first element with this local name in a document.
std::string ElementText(const std::string& xml, const std::string& name) {
  // The deleter frees the document on each way out, and a document that doesn't parse leaves the
  // pointer null. XML_PARSE_HUGE lifts libxml2's limits on node size, which matters for upload
  // bodies: 1 MiB of bytes becomes 1398104 base64 characters in one text node.
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "x.xml", "UTF-8", XML_PARSE_HUGE), xmlFreeDoc);
  // A std::function, since the lambda has to call itself by name. An element is tested before its
  // children and the children before the next sibling, so the first hit is the first in document
  // order.
  std::function<xmlNode*(xmlNode*)> find = [&](xmlNode* n) -> xmlNode* {
    for (; n; n = n->next) {
      // libxml2 keeps the prefix apart from the name, so the comparison is on the local name
      // whatever the namespace.
      if (n->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(n->name)) return n;
      if (xmlNode* in = find(n->children)) return in;
    }
    return nullptr;
  };
  xmlNode* n = doc ? find(xmlDocGetRootElement(doc.get())) : nullptr;
  // The marker tells a missing element from an empty one, which gives an empty string.
  if (!n) return "<absent>";
  // libxml2 returns an allocated copy holding the text of the node and its descendants; it is
  // copied into a std::string and then released with xmlFree.
  xmlChar* text = xmlNodeGetContent(n);
  std::string out = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return out;
}

// The canonical form of the first element with this name, out of a canonical form.
std::string Within(const std::string& canon, const std::string& start) {
  // Callers pass a start that ends in its opening bracket, as in "svc:cte[". The scan begins at
  // the start of the match, so that bracket brings the depth to 1 and the bracket that matches it
  // brings it back to 0.
  size_t at = canon.find(start);
  if (at == std::string::npos) return "<absent>";
  int depth = 0;
  for (size_t i = at; i < canon.size(); ++i) {
    if (canon[i] == '[') ++depth;
    // The returned text leaves out the start but keeps the closing bracket. In "a[b[c=1] d]" with
    // the start "b[", the match is at 2, the depth returns to 0 at 7, and the result is "c=1]".
    // The comparison of the two CT-e forms further down counts on that bracket.
    if (canon[i] == ']' && --depth == 0) return canon.substr(at + start.size(), i + 1 - at - start.size());
    if (depth == 0 && (canon[i] == ' ' || canon[i] == ']')) break;
  }
  return canon.substr(at + start.size());
}

}  // namespace

// Sends each operation of the catalogue once, with sample arguments, and compares three views of
// it: the peer's table, the client's catalogue and the request that arrived. An operation known to
// one side only shows up as a difference in counts.
TEST_F(TmsDocuments, EveryOperationOfTheFourPortTypesAsThePeerExpects) {
  // One scripted reply for all: the wrapper's flags are those of what was sent.
  TmsAnswer a;
  // Only two fields are answered, so the checks below can tell fields that came from fields that
  // did not.
  a.ResultXml = "<a:CodigoMensagem>7</a:CodigoMensagem><a:Status>true</a:Status>";
  peer_.Answer("*", a);
  size_t total = 0;
  for (const auto& pt : PortTypes()) {
    SCOPED_TRACE(pt.PortType);
    // PeerTable skips lines that it can't match without reporting them; this count is what brings
    // such a loss to light.
    ASSERT_EQ(PeerTable(pt.PortType, pt.File).size(), pt.Operations);
    tms::soap::TTmsClient client(pt.PortType, At(pt.PortType));
    const auto ops = tms::soap::TCatalogue::Instance().Operations(pt.PortType);
    ASSERT_EQ(ops.size(), pt.Operations);
    for (const auto* op : ops) {
      SCOPED_TRACE(op->Name);
      // Taken before the call, so that the comparison after it proves exactly one request: neither
      // none nor a repeated one.
      const size_t before = peer_.Requests().size();
      net::TRemotablePtr result;
      ASSERT_NO_THROW(result = client.Call(op->Name, SampleArgs(*op)));
      ASSERT_EQ(peer_.Requests().size(), before + 1);
      const auto req = peer_.Requests().back();
      // The streamed part is evaluated only when the expectation fails, so front() is not reached
      // on an empty list.
      EXPECT_TRUE(req.Problems.empty()) << req.Problems.front();
      EXPECT_EQ(req.PortType, pt.PortType);
      EXPECT_EQ(req.SoapAction, "\"" + kSvc + pt.PortType + "/" + op->Name + "\"");
      ASSERT_TRUE(result);
      EXPECT_EQ(result->Type().Key(), op->ResultTypeKey);
      EXPECT_TRUE(result->IsSpecified("CodigoMensagem") && result->IsSpecified("Status"));
      // std::get throws unless the variant holds a 64-bit integer, so this checks the stored type
      // along with the value.
      EXPECT_EQ(std::get<std::int64_t>(result->Get("CodigoMensagem").V), 7);
      EXPECT_FALSE(result->IsSpecified("Objeto") || result->IsSpecified("Mensagem") ||
                   result->IsSpecified("DataRetorno"));
      ++total;
    }
  }
  // The sum of the four table sizes, 101 + 34 + 42 + 11. A new operation changes its PortTypes
  // entry and this total.
  EXPECT_EQ(total, 188u);
  // The peer's checks are real: a parameter out of its place is refused.
  const size_t before = peer_.Requests().size();
  tms::documents::INFe nfe(At("INFe"));
  // The client speaks as IMDFe but is aimed at the INFe address, so the peer must answer with a
  // fault, which the client raises as an exception.
  EXPECT_THROW(
      tms::soap::TTmsClient("IMDFe", At("INFe")).Call("SolicitarEncerramentoMDFePorChaveCTe", {std::string("x")}),
      net::ESOAPFault);
  // The count taken earlier is the index of the refused request. at() throws if nothing was sent,
  // so a refusal on the client's side alone would not pass.
  EXPECT_FALSE(peer_.Requests().at(before).Problems.empty());
}

// Compares the request text for decimals, string lists, a date without value, a contract and a
// list of contracts, then reads a reply whose result is an enumeration.
TEST_F(TmsDocuments, ParametersOfTheListedKinds) {
  tms::documents::INFe nfe(At("INFe"));
  // The decimal travels as the text it was given, 2200.5. The lists have different lengths, two
  // and three, so that swapping them would change the expected text.
  nfe.EnvioNFeColeta("OS1", "CONT1", "2200.5", {"L1", "L2"}, {"K1", "K2", "K3"});
  EXPECT_EQ(
      LastRequest(),
      "soap:Envelope[soap:Body[svc:EnvioNFeColeta[svc:numeroOS=OS1 svc:numeroContainer=CONT1 svc:taraContainer=2200.5 "
      "svc:listaLacres[arr:string=L1 arr:string=L2] svc:listaChaves[arr:string=K1 arr:string=K2 arr:string=K3]]]]");
  // std::nullopt is a date without a value: its element is still written, with the nil marker, and
  // keeps its place between the token and the key.
  nfe.EnviarImagemCanhoto("-23.5", "-46.6", 1, 2, "tk", std::nullopt, "3524", 10, 1, "123");
  EXPECT_NE(LastRequest().find("svc:tokenImagem=tk dataEntregaNotaCliente!nil svc:chaveNFe=3524"), std::string::npos)
      << LastRequest();
  auto t1 = std::make_shared<tms::Dominio::ObjetosDeValor::Embarcador::NFe::TokenNF>();
  auto t2 = std::make_shared<tms::Dominio::ObjetosDeValor::Embarcador::NFe::TokenNF>();
  t1->SetToken("A");
  t2->SetToken("B");
  auto proto = std::make_shared<WsCarga::Protocolos>();
  // Only this field is set. The expected text closes the bracket straight after it, which shows
  // that unset fields of this contract are left out of the request.
  proto->SetprotocoloIntegracaoCarga(5);
  nfe.IntegrarNotasFiscais(proto, {t1, t2});
  EXPECT_NE(LastRequest().find("svc:protocolo[{" + Dc("Dominio.ObjetosDeValor.WebService.Carga") +
                               "}:protocoloIntegracaoCarga=5] svc:TokensXMLNotasFiscais[nfe:TokenNF[nfe:Token=A] "
                               "nfe:TokenNF[nfe:Token=B]]"),
            std::string::npos)
      << LastRequest();
  // The manifest's enumeration result: left out, its flag stays clear and it holds the first member.
  tms::documents::IMDFe mdfe(At("IMDFe"));
  auto status = mdfe.ConsultaStatusMDFePorChaveCTe("3524");
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->Objeto_Specified());
  EXPECT_EQ(status->GetObjeto(), tms::Dominio::Enumeradores::StatusMDFe::Todos);
}

// These records differ from contracts that leave out what is unset: each field below is written,
// set or not, and in one fixed order.
TEST(TmsRecords, BookingsWriteEveryElementInDeclaredOrder) {
  RegisterAll();
  auto booking = std::make_shared<WsCarga::Booking>();
  booking->SetReference("BK-1");
  const std::string w = "{" + Dc("Dominio.ObjetosDeValor.WebService.Carga") + "}:";
  // Only Reference was set. The unset fields appear in three ways: bare names for the first two, 0
  // for the two transport modes and the nil marker for the last three. A field added to the record
  // or moved within it changes this text.
  EXPECT_EQ(WrittenCanon(booking), "svc:v[" + w + "ProtocolReferenceIntegration " + w + "ClientReference " + w +
                                       "Reference=BK-1 " + w + "ModeOfTransport=0 " + w + "TypeOfTransport=0 " + w +
                                       "Status!nil " + w + "Portage!nil " + w + "Container!nil]");
  auto freight = std::make_shared<WsCarga::BookingPortageFreight>();
  std::string canon = WrittenCanon(freight);
  size_t nils = 0;
  // The step past each hit keeps find from returning the same marker again; the loop ends when
  // find gives npos.
  for (size_t at = 0; (at = canon.find("!nil", at)) != std::string::npos; ++at) ++nils;
  EXPECT_EQ(nils, 10u) << canon;
  // The opening "svc:v[" is 6 characters long, so a hit at 6 makes BookingDate the first field. In
  // the next check, the bracket right after the marker makes DraftDeadline the last.
  EXPECT_EQ(canon.find(w + "BookingDate!nil"), 6u) << canon;
  EXPECT_NE(canon.find(w + "DraftDeadline!nil]"), std::string::npos) << canon;
  // Read back, a booking keeps what came and nothing else.
  auto back = Read<WsCarga::Booking>(ParamElement(Written(booking)));
  EXPECT_EQ(back->GetReference(), "BK-1");
  // The nil marker written for Status reads back as an empty value, not as an object with nothing
  // in it.
  EXPECT_FALSE(back->GetStatus());
}

TEST(TmsRecords, LongProtocolsBeyond32Bits) {
  RegisterAll();
  // 2 to the power of 33 has its low 32 bits all zero, so a cut to 32 bits anywhere on the way
  // would give 0, not a number that looks plausible.
  const std::int64_t big = std::int64_t{1} << 33;
  auto pedido = std::make_shared<WsCarga::CargaIntegracao>();
  pedido->SetProtocoloCotacao(big);
  const std::string xml = Written(pedido);
  // The angle brackets on both sides make this match the whole text of an element, not a part of a
  // longer number.
  EXPECT_NE(xml.find(">8589934592<"), std::string::npos) << xml;
  auto back = Read<WsCarga::CargaIntegracao>(ParamElement(xml));
  EXPECT_TRUE(back->ProtocoloCotacao_Specified());
  EXPECT_EQ(back->GetProtocoloCotacao(), big);
  auto doc = Read<tms::Dominio::ObjetosDeValor::Embarcador::Documentos::Documentacao>(
      "<v><Protocolo>-9223372036854775808</Protocolo></v>");
  // The lowest 64-bit value is the hard case for a parser: its magnitude, 9223372036854775808, is
  // one above INT64_MAX, so reading the digits first and negating afterwards would overflow.
  EXPECT_EQ(doc->GetProtocolo(), INT64_MIN);
}

TEST_F(TmsDocuments, StreamBodyOfOneMebibyteArrivesAsBase64) {
  std::string bytes(1 << 20, '\0');
  // The pattern holds zero bytes and bytes above 127: index 0 gives 0, index 1 gives 131 and index
  // 7 gives 918, cut to 150. The length leaves a remainder of 1 when divided by 3, so the encoding
  // also has to end in padding.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  std::vector<std::string> log;
  auto settings = At("INFe");
  // The sink captures the list by reference, so the list is declared before the client and
  // outlives it.
  settings.Log = [&](const std::string& line) { log.push_back(line); };
  tms::documents::INFe nfe(settings);
  ASSERT_TRUE(nfe.EnviarArquivoXMLNFe(bytes));
  const auto req = peer_.Requests().back();
  EXPECT_TRUE(req.Problems.empty()) << req.Problems.front();
  const std::string text = ElementText(req.Body, "arquivo");
  // mkstemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char in[] = "/tmp/korda-tms-b64-XXXXXX";
  int fd = mkstemp(in);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  const std::string out = std::string(in) + ".bin";
  // The system's base64 tool does the decoding, so an error in the client's encoder can't be
  // cancelled out by a matching error in a decoder of the same code base.
  ASSERT_EQ(std::system(("base64 -d '" + std::string(in) + "' > '" + out + "'").c_str()), 0);
  std::ifstream decoded(out, std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(decoded)), std::istreambuf_iterator<char>());
  unlink(in);
  unlink(out.c_str());
  // Compared inside EXPECT_TRUE so that a failure prints the decoded size and not two strings of a
  // mebibyte each.
  EXPECT_TRUE(back == bytes) << back.size();
  // The upload never reaches the log.
  ASSERT_EQ(log.size(), 2u);
  // The body holds well over a million characters, so a line under 1000 can't contain it. The
  // ASSERT on the size above guards the indexing.
  EXPECT_LT(log[0].size(), 1000u);
  EXPECT_NE(log[0].find("arquivo>***</"), std::string::npos) << log[0];
  // No bytes: the element carries the nil marker.
  nfe.EnviarXMLNotaFiscal("");
  // An empty upload is told apart from a missing one: the element stays in the request and only
  // its content is replaced by the marker.
  EXPECT_EQ(LastRequest(), "soap:Envelope[soap:Body[svc:EnviarXMLNotaFiscal[arquivo!nil]]]");
}

TEST_F(TmsDocuments, TokensOfTheTransportDocumentQueriesAreMaskedInTheLog) {
  std::vector<std::string> log;
  auto settings = At("ICTe");
  settings.Log = [&](const std::string& line) { log.push_back(line); };
  tms::documents::ICTe cte(settings);
  using TDR = tms::Dominio::ObjetosDeValor::Embarcador::Enumeradores::TipoDocumentoRetorno;
  // Both tokens begin with the same characters, so the one search over the log lines below covers
  // the two calls.
  cte.BuscarCTesTk(nullptr, TDR::XML, "S3GR3D0-1", 0, 10);
  cte.BuscarCTesPorPeriodoTk("2024-01-01", "2024-01-31", TDR::PDF, 0, 10, "OP", "A", "S3GR3D0-2");
  // Each call logs two lines, so index 2 is the first line of the second call, the one that holds
  // its request.
  ASSERT_EQ(log.size(), 4u);
  for (const auto& line : log) EXPECT_EQ(line.find("S3GR3D0"), std::string::npos) << line;
  EXPECT_NE(log[2].find("token>***</"), std::string::npos) << log[2];
  // What was sent carries the token.
  EXPECT_NE(peer_.Requests().back().Body.find("S3GR3D0-2"), std::string::npos);
}

TEST_F(TmsDocuments, NamesakesAreToldApartByNamespaceAndName) {
  // A Pedido inside a load summary reads as the summary's Pedido.
  auto resumo = Read<Ziv::RetornoOfCargapqvO6z3K>(
      "<r xmlns:a=\"x\"><a:Objeto><a:NumeroCarga>C1</a:NumeroCarga><a:Pedidos><a:Pedido><a:NumeroPedidoEmbarcador>P1"
      "</a:NumeroPedidoEmbarcador><a:Protocolo>9</a:Protocolo></a:Pedido></a:Pedidos></a:Objeto></r>");
  // The ASSERT stops the test before the null pointers behind a failed read are used.
  ASSERT_TRUE(resumo && resumo->GetObjeto());
  auto pedidos = resumo->GetObjeto()->GetPedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  ASSERT_TRUE(pedidos[0]);
  // The key joins namespace and name. Another contract called Pedido exists in the occurrence
  // namespace, so a lookup by the bare name could not settle which one is meant.
  EXPECT_EQ(pedidos[0]->Type().Key(), "Dominio.ObjetosDeValor.WebService.Carga.Resumo#Pedido");
  EXPECT_EQ(pedidos[0]->GetNumeroPedidoEmbarcador(), "P1");

  // The same shipper CT-e through the cargo and the transport-document port types.
  auto cte = std::make_shared<ECTe::CTe>();
  cte->SetChave("35240512345678000190570010000000011000000010");
  cte->SetCFOP(5353);
  auto carga = std::make_shared<WsCarga::CargaIntegracao>();
  carga->SetCTes({cte});
  tms::cargo::ICargas(At("ICargas")).AdicionarCarga(carga);
  // The text after the name of the list, up to and including the bracket that closes the list.
  const std::string viaCargo = Within(LastRequest(), "}:CTes[");
  tms::documents::ICTe(At("ICTe")).EnviarCTe(cte, 1);
  const std::string viaCTe = Within(LastRequest(), "svc:cte[");
  EXPECT_NE(viaCargo.find("CFOP=5353"), std::string::npos) << viaCargo;
  // The cargo form wraps the item in an element named after its type, while the other operation
  // names it after its parameter. Within keeps the closing bracket, so viaCTe already closes the
  // item and the bracket added here closes the list.
  EXPECT_EQ(viaCargo, "{" + Dc("Dominio.ObjetosDeValor.Embarcador.CTe") + "}:CTe[" + viaCTe + "]");

  // The protocols that AdicionarCarga answers go on to an invoice operation unchanged.
  TmsAnswer a;
  // The reply declares a second prefix because the protocol fields belong to the namespace of the
  // cargo contracts, not to that of the wrapper around them.
  a.ResultXml = "<a:Objeto xmlns:b=\"" + Dc("Dominio.ObjetosDeValor.WebService.Carga") +
                "\"><b:protocoloIntegracaoCarga>41</b:protocoloIntegracaoCarga><b:protocoloIntegracaoPedido>42"
                "</b:protocoloIntegracaoPedido><b:RastreamentoPedido>R</b:RastreamentoPedido></a:Objeto>"
                "<a:Status>true</a:Status>";
  // Scripted before the call that it answers. The name replaces any general reply for this
  // operation only.
  peer_.Answer("AdicionarCarga", a);
  auto added = tms::cargo::ICargas(At("ICargas")).AdicionarCarga(std::make_shared<WsCarga::CargaIntegracao>());
  ASSERT_TRUE(added && added->GetObjeto());
  tms::documents::INFe(At("INFe")).IntegrarNotasFiscais(added->GetObjeto(), {});
  const std::string w = "{" + Dc("Dominio.ObjetosDeValor.WebService.Carga") + "}:";
  // The reply held RastreamentoPedido last and the request has it first: fields are written in the
  // order of the type, not in the order of arrival. The empty token list still gives an element,
  // without content.
  EXPECT_NE(LastRequest().find("svc:protocolo[" + w + "RastreamentoPedido=R " + w + "protocoloIntegracaoCarga=41 " + w +
                               "protocoloIntegracaoPedido=42] svc:TokensXMLNotasFiscais]"),
            std::string::npos)
      << LastRequest();
}

TEST(TmsRecords, ReleaseOfPagesAndBills) {
  RegisterAll();
  // Weak pointers see whether an object is alive without keeping it so, and don't add to the use
  // counts checked below. The list is declared outside the block to outlive the page.
  std::vector<std::weak_ptr<net::TRemotable>> held;
  {
    auto page = Read<Ziv::RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU>(
        "<r><Objeto><Itens><Carregamento><NumeroCarregamento>1</NumeroCarregamento></Carregamento><Carregamento>"
        "<NumeroCarregamento>2</NumeroCarregamento></Carregamento><Carregamento><NumeroCarregamento>3</"
        "NumeroCarregamento>"
        "</Carregamento></Itens><NumeroTotalDeRegistro>3</NumeroTotalDeRegistro></Objeto><Status>true</Status></r>");
    ASSERT_TRUE(page && page->GetObjeto());
    auto items = page->GetObjeto()->GetItens();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2]->GetNumeroCarregamento(), "3");
    held.push_back(page->GetObjeto());
    for (auto& i : items) held.push_back(i);
    EXPECT_EQ(page->GetObjeto().use_count(), 2);  // the wrapper's and this one
    // One owner is the page's own list and the other is the local copy; a third would be a
    // reference kept after parsing.
    EXPECT_EQ(items[0].use_count(), 2);
  }
  // The page and its copy of the items went out of scope with the block. An object still alive
  // here would be held by a cycle or by some other owner.
  for (const auto& w : held) EXPECT_TRUE(w.expired());

  // A bill list releases its bills before the fields that precede it.
  std::vector<std::string> log;
  {
    // The parts are handed over as temporaries, which makes the list their only owner; they are
    // released when it goes at the end of the block. The log is declared outside so that it can be
    // read afterwards.
    auto faturas = std::make_shared<WsCTe::FaturasCTe>();
    faturas->SetDesconto("1.00");
    faturas->SetEmpresa(std::make_shared<Noted<Pes::Empresa>>("Empresa", log));
    faturas->SetFaturas({std::make_shared<Noted<WsCTe::Faturas>>("Fatura1", log),
                         std::make_shared<Noted<WsCTe::Faturas>>("Fatura2", log)});
    faturas->SetFavorecido(std::make_shared<Noted<Pes::Pessoa>>("Favorecido", log));
    faturas->SetViagem(std::make_shared<Noted<ECarga::Viagem>>("Viagem", log));
  }
  // Empresa was set before the bills, yet comes after them, so the order is that of the record's
  // own release and not that of the setter calls.
  EXPECT_EQ(log, (std::vector<std::string>{"Fatura1", "Fatura2", "Empresa", "Favorecido", "Viagem"}));
}

TEST_F(TmsDocuments, CapturedRequestsOfTheDocumentPortTypesPassTheHandWrittenSchema) {
  using TDR = tms::Dominio::ObjetosDeValor::Embarcador::Enumeradores::TipoDocumentoRetorno;
  // Each entry builds its client and sends one request when it is run, not when the list is made.
  // The helper asserts exactly one new request per entry, so a second call in the same lambda
  // would fail it.
  const std::vector<CapturedCall> calls = {
      {"INFe strings, decimal and string arrays",
       [&] { tms::documents::INFe(At("INFe")).EnvioNFeColeta("OS", "", "2200.50", {"L1"}, {}); }},
      {"INFe byte stream", [&] { tms::documents::INFe(At("INFe")).EnviarArquivoXMLNFe("<NFe/>\x01\xff"); }},
      {"INFe no bytes", [&] { tms::documents::INFe(At("INFe")).EnviarArquivoXMLNFe(""); }},
      {"ICTe enumeration, ints and token",
       [&] {
         tms::documents::ICTe(At("ICTe")).BuscarCTesPorPeriodoTk("2024-01-01", "", TDR::Todos, 0, 50, "", "", "tk");
       }},
      {"IMDFe enumeration and dateTime",
       [&] {
         tms::documents::IMDFe(At("IMDFe"))
             .AtualizarSituacaoMDFeAquaviario("k", tms::Dominio::Enumeradores::StatusMDFe::Encerrado, "p",
                                              "2024-05-01T10:00:00-03:00", "", "m");
       }},
      {"IMDFe dateTime without value",
       [&] {
         tms::documents::IMDFe(At("IMDFe"))
             .AtualizarSituacaoMDFeAquaviario("k", tms::Dominio::Enumeradores::StatusMDFe::Todos, "", std::nullopt, "",
                                              "");
       }},
  };
  ExpectCapturedRequestsPassTheSchema(peer_, calls);
  // The schema must also refuse: first a request without its arquivo element, then one with a
  // status word of Fechado. A tool that can't run gives a nonzero result too, so these checks
  // carry weight only next to the calls above, which got 0 from the same tool.
  EXPECT_NE(XmllintSchema("<EnviarArquivoXMLNFe xmlns=\"http://tempuri.org/\"/>"), 0);
  EXPECT_NE(XmllintSchema(
                "<AtualizarSituacaoMDFeAquaviario xmlns=\"http://tempuri.org/\"><chaveMDFe/><statusMDFe>Fechado"
                "</statusMDFe><protocolo/><dataEvento>2024-05-01T10:00:00</dataEvento><mensagemRetornoSefaz/><motivo/>"
                "</AtualizarSituacaoMDFeAquaviario>"),
            0);
}

TEST(TmsRecords, NestedNamesakesAndLikeNamedEnumerations) {
  RegisterAll();
  namespace Oco = tms::Dominio::ObjetosDeValor::WebService::Ocorrencia;
  const std::string wc = "{" + Dc("Dominio.ObjetosDeValor.WebService.CTe") + "}:";
  const std::string oc = "{" + Dc("Dominio.ObjetosDeValor.WebService.Ocorrencia") + "}:";
  // The occurrence of a complementary CT-e lists its orders as the occurrence's own Pedido.
  auto complementar = std::make_shared<WsCTe::CTeComplementar>();
  auto ocorrencia = std::make_shared<Oco::Ocorrencia>();
  // Each order sets a different field, so the expected text shows the order of the items and that
  // neither writes the field it lacks.
  auto p1 = std::make_shared<Oco::Pedido>(), p2 = std::make_shared<Oco::Pedido>();
  p1->SetNumeroEmbarcador("A");
  p2->SetProtocolo(2);
  ocorrencia->SetPedidos({p1, p2});
  complementar->SetOcorrencia(ocorrencia);
  const std::string canon = WrittenCanon(complementar);
  EXPECT_EQ(canon, "svc:v[" + wc + "Ocorrencia[" + oc + "Pedidos[" + oc + "Pedido[" + oc + "NumeroEmbarcador=A] " + oc +
                       "Pedido[" + oc + "Protocolo=2]]]]");
  auto back = Read<WsCTe::CTeComplementar>(ParamElement(Written(complementar)));
  ASSERT_TRUE(back && back->GetOcorrencia());
  // The key proves that the type survived the round trip; at() throws if the second order was
  // lost.
  EXPECT_EQ(back->GetOcorrencia()->GetPedidos().at(1)->Type().Key(),
            "Dominio.ObjetosDeValor.WebService.Ocorrencia#Pedido");

  // Equal CampoCCe items in a CCe and in a CamposCCe are written alike, inside an element of the same name.
  auto campo = [] {
    // A new object on each call, so the two parents share nothing and the equality below rests on
    // content alone.
    auto c = std::make_shared<WsCTe::CampoCCe>();
    c->SetNomeCampo("xObs");
    c->SetValorAlterado("Nova observação");
    return c;
  };
  auto cce = std::make_shared<WsCTe::CCe>();
  cce->SetCampoCCe({campo()});
  auto campos = std::make_shared<WsCTe::CamposCCe>();
  campos->SetCampoCCe({campo()});
  EXPECT_EQ(WrittenCanon(cce), WrittenCanon(campos));
  // The name appears twice on purpose: the outer element is the field that holds the list, the
  // inner one is an item named after its type.
  EXPECT_EQ(WrittenCanon(campos), "svc:v[" + wc + "CampoCCe[" + wc + "CampoCCe[" + wc + "NomeCampo=xObs " + wc +
                                      "ValorAlterado=Nova observação]]]");

  // Like-named fields with enumerations of their own: Bradesco is a member of one, Quorum of the other.
  auto apolice = Read<ECTe::ApoliceSeguro>("<v><SeguradoraAverbacao>Quorum</SeguradoraAverbacao></v>");
  // A word that is not a member of the field's enumeration is no error on reading: the field stays
  // unset and its flag clear. The record below gives the mirrored result for the same two words.
  EXPECT_FALSE(apolice->SeguradoraAverbacao_Specified());
  apolice = Read<ECTe::ApoliceSeguro>("<v><SeguradoraAverbacao>Bradesco</SeguradoraAverbacao></v>");
  EXPECT_TRUE(apolice->SeguradoraAverbacao_Specified());
  auto dados = Read<ECTe::DadosAverbacao>("<v><SeguradoraAverbacao>Bradesco</SeguradoraAverbacao></v>");
  EXPECT_FALSE(dados->SeguradoraAverbacao_Specified());
  dados = Read<ECTe::DadosAverbacao>(
      "<v><SeguradoraAverbacao>Quorum</SeguradoraAverbacao><tentativasIntegracao>3"
      "</tentativasIntegracao></v>");
  EXPECT_EQ(dados->GetSeguradoraAverbacao(), tms::Dominio::Enumeradores::IntegradoraAverbacao::Quorum);
  const std::string written = WrittenCanon(dados);
  // Only the end of the text is compared, so fields written earlier don't matter. The final
  // bracket makes tentativasIntegracao the last field, right after the enumeration.
  EXPECT_TRUE(written.ends_with("}:SeguradoraAverbacao=Quorum {" + Dc("Dominio.ObjetosDeValor.Embarcador.CTe") +
                                "}:tentativasIntegracao=3]"))
      << written;
}
