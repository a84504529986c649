/*
 * Drives the NF-e event component against a simulated authority and checks what it sends and
 * keeps, mostly with xmllint, xmlsec and openssl. The fixture starts the peer, then builds the
 * component from the same environment. Most tests authorise notes first, since events refer to
 * their keys, then send through E() or c and read the peer's record of exchanges and the files in
 * the temporary folder. The peer remembers what it registered, so a second event of one kind on
 * one key needs another sequence or is answered 573. Later tests cover mailing, distribution,
 * download, schema checks by folder and size limits.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "fiscalkit/nfe/TvizValidadorClientX.h"
#include "platform/net/CurlSession.h"
#include "tests/fiscalkit/foundation/Empacotado.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "peers/SmtpSink.h"

namespace fs = std::filesystem;
using namespace vizNFe;
using namespace vizNFeUtils;

namespace {

// Tells xmlsec, as namespace:element, which element carries the Id that the signature refers to.
// Without a DTD it cannot know this by itself, and the reference would not resolve.
const std::string kIdEvento = "http://www.portalfiscal.inf.br/nfe:infEvento";
// Fifteen digits, the length that the delivery cancellation demands. The event requests that need
// a protocol take this fixed value; the cancellation of the NF-e itself reads its note's protocol
// from the peer instead.
const std::string kProt = "135240000000001";

// Members are built in the order written and destroyed in reverse: the environment comes first,
// then the peer it starts, then the component made from it. Keep that order, because the component
// must find the peer running and must be gone before the environment is.
struct NFeEventosFamilias : ::testing::Test {
  nfeteste::Ambiente amb;
  peers::SefazPeer& sefaz = amb.IniciarSefaz();
  std::unique_ptr<TvizNFe> c = amb.NovoComponente();

  std::vector<std::string> Autorizar(int aQtde) { return nfeteste::Autorizar(*c, aQtde); }
  TvizNFeEventos& E() { return c->ObterEventos(); }
  // Status read through ValorDoRetEvento, for answers to a single event. The distribution and
  // download tests read their status with GetValueTag or by searching the text.
  static std::string CStat(const std::string& aResposta) { return ValorDoRetEvento("cStat", aResposta); }
  std::string Destino(const std::string& aNome) { return amb.Pasta() + "XmlDestinatario/" + aNome; }
  // The last event request the peer received.
  std::string UltimoPedido() {
    // Walks the whole record and lets the later match replace the earlier one, so queries to other
    // services made after the event do not hide it. Empty when no event was sent.
    std::string r;
    for (const auto& t : sefaz.Trocas())
      if (t.Servico == "NFeRecepcaoEvento4") r = t.Pedido;
    return r;
  }
  // The signed event of a batch request.
  static std::string EventoDoPedido(const std::string& aPedido) {
    // Cuts from the first "<evento" to the last "</envEvento>". The batch's own opening tag does
    // not match, as it reads "<envEvento". A batch of several events would come back as all of
    // them in one piece, so this fits requests with one event; a request without any makes substr
    // throw.
    const std::string evento = aPedido.substr(aPedido.find("<evento"));
    return evento.substr(0, evento.rfind("</envEvento>"));
  }
  // The detEvento of a request, on its own (the extension schemas declare only that element).
  static std::string Detalhe(const std::string& aPedido) {
    // Takes the element with its closing tag, whose length is the 12 added to q, then swaps the 10
    // characters of "<detEvento" for the same opening with the namespace declared. In the request
    // that namespace is inherited from an outer element and would be lost by the cut. Attributes
    // that follow the name stay in place.
    const auto p = aPedido.find("<detEvento"), q = aPedido.find("</detEvento>");
    const std::string d = aPedido.substr(p, q + 12 - p);
    return "<detEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"" + d.substr(10);
  }
  // Output of a shell command.
  static std::string Saida(const std::string& aComando) {
    // fgets hands over at most 255 characters a time, so a long line is put together over several
    // rounds. Line ends at the tail are dropped to let the result be compared directly. If popen
    // fails the result is empty, which callers have to notice themselves.
    std::string r;
    FILE* p = popen(aComando.c_str(), "r");
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) r += buf;
    if (p) pclose(p);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }

  // One send of each family on aChave with sequence aSeq.
  struct Familia {
    // The code is also part of the peer's register key, the suffix follows the note's key in the
    // recipient file's name, and the two schemas are for the request and for that file.
    std::string codigo, sufixo, esquemaPedido, esquemaProc;
    // Takes the fixture as a parameter, so the lambdas capture nothing and the list can be built
    // by a static method and used from any test of the fixture.
    std::function<std::string(NFeEventosFamilias&, const std::string&, int)> enviar;
  };
  // The order matters: tests pick [1] as the delivery proof and [5] as the financial
  // reconciliation, and RecipientFilesOnRequest pairs its operations with this list by position.
  // Put a new family at the end, and add it to that test and to the set of kinds in the folder
  // check.
  static std::vector<Familia> Familias() {
    return {
        {"110150", "-atorint.xml", "envEventoAtorInteressado_v1.00.xsd", "procEventoAtorInteressado_v1.00.xsd",
         [](NFeEventosFamilias& t, const std::string& k, int s) {
           return t.E().EnviarAtorInteressado(k, "35", "", "1", "35", "11222333000181", "1", "1", "Korda 1.0", s, "");
         }},
        {"110130", "-cent.xml", "envEventoEntregaNFe_v1.00.xsd", "procEventoEntregaNFe_v1.00.xsd",
         [](NFeEventosFamilias& t, const std::string& k, int s) {
           // The document and the name hold "&", "<" and ">" on purpose, so an unescaped text
           // would break the request. The image names no file, which is allowed: the hash is then
           // made from the text.
           return t.E().EnviarComprovanteEntrega(k, "35", "", "2", "35", "2024-05-10T09:30:00", "Korda 1.0", "1", "",
                                                 "RG 12.345 & cia", "João <Recebedor>", "-23.550520",
                                                 "-46.633309", "imagem-inexistente.png", s);
         }},
        {"110131", "-canccent.xml", "envEventoCancEntregaNFe_v1.00.xsd", "procEventoCancEntregaNFe_v1.00.xsd",
         [](NFeEventosFamilias& t, const std::string& k, int s) {
           return t.E().CancelarComprovanteEntrega("3", k, kProt, "35", "", "35", "Korda 1.0", "1", "", s);
         }},
        {"110192", "-ient.xml", "envEventoInsucessoNFe_v1.00.xsd", "procEventoInsucessoNFe_v1.00.xsd",
         [](NFeEventosFamilias& t, const std::string& k, int s) {
           return t.E().EnviarInsucessoEntrega(k, "92", "", "4", "35", "2024-05-10T10:00:00", "Korda 1.0", "", "2",
                                               "", "", "foto", "4", "Recebedor ausente no endereço & horário", s);
         }},
        {"110193", "-cancient.xml", "envEventoCancInsucessoNFe_v1.00.xsd", "procEventoCancInsucessoNFe_v1.00.xsd",
         [](NFeEventosFamilias& t, const std::string& k, int s) {
           return t.E().CancelarInsucessoEntrega("5", k, kProt, "92", "35", "Korda 1.0", "", "", s);
         }},
        {"110750", "-econf.xml", "envEventoEConf_v1.00.xsd", "procEventoEConf_v1.00.xsd",
         [](NFeEventosFamilias& t, const std::string& k, int s) {
           // Of the payment values, the empty one between "01" and "100.00" must leave no element
           // behind: the first test expects tPag to be followed directly by vPag.
           return t.E().EnviarConciliacaoFinanceira(k, "92", "Korda 1.0", "", "6", "", s, "0", "01", "", "100.00",
                                                    "2024-05-10", "", "", "", "", "", "", "");
         }},
        {"110751", "-canceconf.xml", "envEventoCancEConf_v1.00.xsd", "procEventoCancEConf_v1.00.xsd",
         [](NFeEventosFamilias& t, const std::string& k, int s) {
           return t.E().CancelarConciliacaoFinanceira(k, "92", "Korda 1.0", "", "7", "", s, kProt);
         }},
    };
  }
};

// Each family: the request passes its official schema, the accepted event gets its recipient file
// (official proc schema, signature that xmlsec verifies), a repeat is answered 573 and registers
// nothing more.
TEST_F(NFeEventosFamilias, EveryFamilyRegisteredOnceWithItsRecipientFile) {
  // One note serves all families, as their event codes differ and the register counts by key and
  // code.
  const auto chaves = Autorizar(1);
  const std::string& chave = chaves[0];
  for (const auto& f : Familias()) {
    SCOPED_TRACE(f.codigo);
    const std::string r = f.enviar(*this, chave, 1);
    ASSERT_EQ(CStat(r), "135") << r;
    const std::string pedido = UltimoPedido();
    EXPECT_EQ(nfeteste::ValidarComXmllint(pedido, f.esquemaPedido, amb.Pasta()), "") << pedido;
    // Three signatures are verified for each family: the event as sent, the same event inside the
    // recipient file, and the authority's answer in that file. Copying the event into the file in
    // another form would leave the first one good and break the second.
    EXPECT_EQ(nfeteste::VerificarComXmlsec(EventoDoPedido(pedido), kIdEvento, amb.Pasta()), "");
    const std::string proc = amb.tmp.Read("XmlDestinatario/" + chave + f.sufixo);
    EXPECT_EQ(nfeteste::ValidarComXmllint(proc, f.esquemaProc, amb.Pasta()), "") << proc;
    EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, kIdEvento, amb.Pasta()), "");
    EXPECT_EQ(nfeteste::VerificarRetEventoComXmlsec(proc, amb.Pasta()), "") << proc;
    EXPECT_EQ(E().ErroArquivoDestinatario(), "");
    // Removed so that a file found after the second send can only have been written by that send.
    fs::remove(Destino(chave + f.sufixo));
    EXPECT_EQ(CStat(f.enviar(*this, chave, 1)), "573");
    // The same content again is this event, kept from the authority's copy; another content in
    // the same place is a true duplicate and keeps nothing.
    EXPECT_EQ(E().EventoJaRegistrado(), fs::exists(Destino(chave + f.sufixo)));
    // Counted by "key:code". The value must still be 1 after two sends, which shows that the 573
    // did not register the event again.
    EXPECT_EQ(sefaz.EventosRegistrados()[chave + ":" + f.codigo], 1);
  }
  // Done after the loop, so it covers the accepting answers and the 573 refusals alike, each
  // against the schema the peer noted for it.
  for (const auto& t : sefaz.Trocas())
    if (t.Servico == "NFeRecepcaoEvento4") {
      EXPECT_EQ(nfeteste::ValidarComXmllint(t.Resposta, t.EsquemaResposta, amb.Pasta()), "") << t.Resposta;
    }
  // Caller texts are escaped; the reconciliation writes exactly the payment values given.
  fs::remove(Destino(chave + "-cent.xml"));
  // Sequence 2, because sequence 1 of this family is already registered for the key and would be
  // answered 573 instead of 135.
  const std::string entrega = Familias()[1].enviar(*this, chave, 2);
  ASSERT_EQ(CStat(entrega), "135");
  const std::string proc = amb.tmp.Read("XmlDestinatario/" + chave + "-cent.xml");
  EXPECT_NE(proc.find("<xNome>João &lt;Recebedor&gt;</xNome>"), std::string::npos) << proc;
  EXPECT_NE(proc.find("<nDoc>RG 12.345 &amp; cia</nDoc>"), std::string::npos);
  Familias()[5].enviar(*this, chave, 2);
  const std::string econf = UltimoPedido();
  EXPECT_NE(econf.find("<detPag><indPag>0</indPag><tPag>01</tPag><vPag>100.00</vPag><dPag>2024-05-10</dPag></detPag>"),
            std::string::npos)
      << econf;
}

TEST_F(NFeEventosFamilias, ChecksOfTheFamilies) {
  // A well-formed key of 44 digits that was never authorised. That is enough here, since each call
  // must fail before anything reaches the peer.
  const std::string k = "35240512345678000195550010000000011123456780";
  auto& e = E();
  struct Caso {
    const char* nome;
    std::function<void()> chamar;
    std::string erro;
  };
  // The messages also fix the order of the checks, as most calls break more than one rule. The
  // failed delivery has no attempt time in its first three cases: órgão 91 is reported first, then
  // sequence 100 with órgão 92, and only with 92 and 99 does the missing time come up. Case three
  // thus shows as well that 99 is still accepted. A check moved ahead of another changes the
  // message expected here.
  const Caso casos[] = {
      {"failed delivery to órgão 91",
       [&] { e.EnviarInsucessoEntrega(k, "91", "", "1", "35", "", "1", "", "", "", "", "f", "1", "", 1); },
       "Código do Órgão incorreto."},
      {"failed delivery sequence 100",
       [&] { e.EnviarInsucessoEntrega(k, "92", "", "1", "35", "", "1", "", "", "", "", "f", "1", "", 100); },
       "Sequência mínima de 1 e máxima de 99."},
      {"failed delivery without attempt time",
       [&] { e.EnviarInsucessoEntrega(k, "92", "", "1", "35", "", "1", "", "", "", "", "f", "1", "", 99); },
       "Favor preencher a Data da tentativa de entrega."},
      {"delivery proof to órgão 92",
       [&] { e.EnviarComprovanteEntrega(k, "92", "", "1", "35", "", "1", "1", "", "RG", "Ana", "", "", "f", 1); },
       "Código do Órgão incorreto."},
      {"delivery proof sequence 21",
       [&] { e.EnviarComprovanteEntrega(k, "35", "", "1", "35", "", "1", "1", "", "RG", "Ana", "", "", "f", 21); },
       "Sequência mínima de 1 e máxima de 20."},
      {"delivery proof without author órgão",
       [&] { e.EnviarComprovanteEntrega(k, "35", "", "1", "", "", "1", "1", "", "RG", "Ana", "", "", "f", 1); },
       "Favor Preencher Órgão Autor."},
      {"delivery proof with a bad delivery time",
       [&] { e.EnviarComprovanteEntrega(k, "35", "", "1", "35", "ontem", "1", "1", "", "RG", "Ana", "", "", "f", 1); },
       "Data/Hora da entrega inválida"},
      {"delivery proof with a one-letter document",
       [&] {
         e.EnviarComprovanteEntrega(k, "35", "", "1", "35", "2024-05-10T09:00:00", "1", "1", "", "R", "Ana", "", "",
                                    "f", 1);
       },
       "O Tamanho do campo Documento de Identificação do assinante deve ser de 2 a 20."},
      {"delivery proof without image",
       [&] {
         e.EnviarComprovanteEntrega(k, "35", "", "1", "35", "2024-05-10T09:00:00", "1", "1", "", "RG", "Ana", "", "",
                                    "", 1);
       },
       "Favor preencher o caminho da imagem capturada do comprovante de entrega."},
      {"delivery cancellation with 14 characters",
       [&] { e.CancelarComprovanteEntrega("1", k, "13524000000000", "35", "", "35", "1", "1", "", 1); },
       "O Tamanho do campo Protocolo de autorização do evento de entrega deve conter exatamente 15 dígitos."},
      {"reconciliation offset -0300",
       [&] { e.EnviarConciliacaoFinanceira(k, "92", "1", "", "1", "-0300", 1, "", "01", "", "1", "", "", "", "", "",
                                           "", "", ""); },
       "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
      {"reconciliation cancellation without version",
       [&] { e.CancelarConciliacaoFinanceira(k, "92", "", "", "1", "", 1, kProt); },
       "O Tamanho do campo Versão Aplicativo deve ser de 1 a 20."},
      {"interested party with a 13-digit document",
       [&] { e.EnviarAtorInteressado(k, "35", "", "1", "35", "1122233300018", "1", "1", "1", 1, ""); },
       "CNPJ do Autorizado deve conter 14 dígitos ou 11 dígitos quando for CPF."},
      {"interested party with a short key",
       [&] { e.EnviarAtorInteressado(k.substr(1), "35", "", "1", "35", "11222333000181", "1", "1", "1", 1, ""); },
       "Chave da NF-e deve conter exatamente 44 dígitos."},
      {"extension request without items",
       [&] { e.EnviarPedidoProrrogacao("1", k, kProt, "", "35", "111500", 1, ""); },
       "Nenhum item encontrado,favor adicione utilizando o método: AdicionarItens."},
      {"the authority's own event", [&] { e.EnviarEventoFisco("411500"); },
       "O evento do Fisco (resposta ao pedido de prorrogação) é registrado pela SEFAZ e não pode ser enviado pelo "
       "contribuinte."},
  };
  // Only EvizEventoCheckParams is caught, so an exception of an unrelated type leaves the loop and
  // fails the test. Messages are compared whole.
  for (const auto& caso : casos) {
    try {
      caso.chamar();
      ADD_FAILURE() << caso.nome;
    } catch (const EvizEventoCheckParams& x) {
      EXPECT_EQ(x.what(), caso.erro) << caso.nome;
    }
  }
  // Two items and one quantity fail while building.
  e.Itens = {"1", "2"};
  // Quantities belong to items by position, so item "2" has none. This is found only while the XML
  // is built, hence the other exception type and a message that wraps the cause.
  e.Quantidades = {"3"};
  try {
    e.EnviarPedidoProrrogacao("1", k, kProt, "", "35", "111500", 1, "");
    ADD_FAILURE();
  } catch (const EvizEventosException& x) {
    // rfind with start 0 can match only at the beginning, so a result of 0 means "starts with".
    // The text after the opening quote is the inner cause and is left open.
    EXPECT_EQ(std::string(x.what()).rfind("Um problema foi encontrado durante a geração do XML de envio: \"", 0), 0u)
        << x.what();
  }
  // Counts requests of every service, so it shows that none of the refused calls above posted
  // anything.
  EXPECT_EQ(sefaz.Pedidos(), 0);
}

// The hash of the delivery image is Base64(SHA-1(key + Base64(image bytes))); a path of no file
// hashes the text itself.
TEST_F(NFeEventosFamilias, DeliveryImageHash) {
  const auto chaves = Autorizar(1);
  const std::string& chave = chaves[0];
  const std::string imagem = amb.Pasta() + "entrega.bin";
  {
    std::string bytes;
    // All 256 byte values once, zero and line ends included. Reading the image as text or as a C
    // string would change or shorten it and give another hash.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    FILE* f = std::fopen(imagem.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Returns the hash as the peer received it. Each call needs its own sequence, because a second
  // event with the same one would be a duplicate on this key.
  auto enviar = [&](const std::string& aImagem, int aSeq) {
    E().EnviarComprovanteEntrega(chave, "35", "", "1", "35", "2024-05-10T09:30:00", "Korda 1.0", "1", "", "RG 1",
                                 "Ana Souza", "", "", aImagem, aSeq);
    return GetValueTag("hashComprovante", UltimoPedido());
  };
  // The expected value is worked out by the shell tools, independently of the component: the key,
  // then the image in Base64 without line breaks, go together into SHA-1, whose raw bytes are put
  // in Base64.
  const std::string esperado = Saida("( printf %s " + chave + "; base64 -w0 '" + imagem +
                                     "' ) | openssl dgst -sha1 -binary | base64 -w0");
  // SHA-1 gives 20 bytes, and Base64 turns them into 7 groups of 4, so 28 characters. Another
  // length means that the tools did not run properly, and the comparison below would say nothing.
  ASSERT_EQ(esperado.size(), 28u);
  EXPECT_EQ(enviar(imagem, 1), esperado);
  // For a path of no file, the text goes in as it stands after the key, without the Base64 step
  // used for image bytes.
  const std::string texto = Saida("printf %s " + chave + "nao-existe.png | openssl dgst -sha1 -binary | base64 -w0");
  EXPECT_EQ(enviar("nao-existe.png", 2), texto);
}

// A lost answer: the event was registered. Sending the same signed event again is answered 573;
// the component recognises its own event among the key's registered ones, keeps the registered
// copy as the recipient file and registers nothing twice.
TEST_F(NFeEventosFamilias, LostAnswerKeepsTheRegisteredEvent) {
  // Two notes, so that the delivery proof and the correction letter each go through a lost answer
  // on a key of their own.
  const auto chaves = Autorizar(2);
  auto& e = E();
  // The delivery proof, built and signed once.
  sefaz.FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  // The peer registers the event and then drops the connection, so the component sees only an
  // error and must not keep a file yet.
  EXPECT_ANY_THROW(Familias()[1].enviar(*this, chaves[0], 1));
  // Taken from the peer's record because the failed call returned nothing. The resend has to be
  // this very signed text: an event built anew could differ in content or signature and would not
  // be the one registered.
  const std::string evento = EventoDoPedido(UltimoPedido());
  EXPECT_FALSE(fs::exists(Destino(chaves[0] + "-cent.xml")));
  EXPECT_EQ(CStat(e.EnviarComprovanteEntrega("9", evento)), "573");
  EXPECT_TRUE(e.EventoJaRegistrado());
  const std::string proc = amb.tmp.Read("XmlDestinatario/" + chaves[0] + "-cent.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procEventoEntregaNFe_v1.00.xsd", amb.Pasta()), "") << proc;
  EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, kIdEvento, amb.Pasta()), "");
  // The protocol number exists only in the authority's answer, so finding it in the file shows
  // that the registered copy was used and not just the event sent.
  EXPECT_NE(GetValueTag("nProt", proc), "");
  EXPECT_EQ(sefaz.EventosRegistrados()[chaves[0] + ":110130"], 1);
  // The correction letter the same way, through the NF-e component.
  const std::string cce = c->AssinarCCe(c->MontarXmlCCe(chaves[1], "Peso bruto correto e 1500 kg", "", "35", 1, ""));
  // Armed only after the letter is built and signed, so the failure falls on its first sending.
  sefaz.FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  EXPECT_ANY_THROW(c->EnviarCCe("10", cce));
  // The batch number changes from 10 to 11 while the signed letter stays the same, so recognising
  // the event must not depend on the batch that carried it.
  EXPECT_EQ(CStat(c->EnviarCCe("11", cce)), "573");
  EXPECT_TRUE(e.EventoJaRegistrado());
  const std::string procCCe = amb.tmp.Read("XmlDestinatario/" + chaves[1] + "-cce.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(procCCe, "procCCeNFe_v1.00.xsd", amb.Pasta()), "") << procCCe;
  EXPECT_EQ(nfeteste::VerificarComXmlsec(procCCe, kIdEvento, amb.Pasta()), "");
  EXPECT_EQ(sefaz.EventosRegistrados()[chaves[1] + ":110110"], 1);
  // A different letter in the same sequence is a true duplicate: nothing is kept.
  fs::remove(Destino(chaves[1] + "-cce.xml"));
  // Same key and sequence 1 but another text. The answer is again 573, and only the content tells
  // this case from the resend above, so EventoJaRegistrado must go back to false.
  EXPECT_EQ(CStat(c->EnviarCCe(chaves[1], "Outro texto de correcao aqui", "", "35", "12", 1, "")), "573");
  EXPECT_FALSE(e.EventoJaRegistrado());
  EXPECT_FALSE(fs::exists(Destino(chaves[1] + "-cce.xml")));
}

// The extension request and its cancellation pass their official schemas; neither writes a file.
TEST_F(NFeEventosFamilias, ExtensionRequestAndItsCancellation) {
  const auto chaves = Autorizar(1);
  auto& e = E();
  e.Itens = {"1", "2"};
  // Paired with Itens by position: item 1 asks for 10 and item 2 for 5, which the check on numItem
  // 2 below confirms.
  e.Quantidades = {"10", "5"};
  const std::string r = e.EnviarPedidoProrrogacao("1", chaves[0], kProt, "", "35", "111500", 1, "");
  EXPECT_EQ(CStat(r), "135") << r;
  const std::string pedido = UltimoPedido();
  EXPECT_EQ(nfeteste::ValidarComXmllint(pedido, "envEvento_v1.00.xsd", amb.Pasta()), "") << pedido;
  // The batch schema and the schema of the details are separate, so the request is checked in two
  // parts: whole first, then its detEvento alone.
  EXPECT_EQ(nfeteste::ValidarComXmllint(Detalhe(pedido), "envPProrrogNFe_v1.0.xsd", amb.Pasta()), "") << pedido;
  EXPECT_NE(pedido.find("<itemPedido numItem=\"2\"><qtdeItem>5</qtdeItem></itemPedido>"), std::string::npos);
  const std::string canc = e.CancelarPedidoProrrogacao("", chaves[0], kProt, "", "111502", 1, "");
  EXPECT_EQ(CStat(canc), "135") << canc;
  const std::string pedidoCanc = UltimoPedido();
  EXPECT_EQ(nfeteste::ValidarComXmllint(pedidoCanc, "envEvento_v1.00.xsd", amb.Pasta()), "") << pedidoCanc;
  EXPECT_EQ(nfeteste::ValidarComXmllint(Detalhe(pedidoCanc), "envCancelPProrrogNFe_v1.0.xsd", amb.Pasta()), "")
      << pedidoCanc;
  // The cancelled request is named by its event Id: "ID", the code 111500, the 44 digits of the
  // key and the sequence in two digits. Sequence 1 becomes "01", and the whole has 54 characters.
  EXPECT_NE(pedidoCanc.find("<idPedidoCancelado>ID111500" + chaves[0] + "01</idPedidoCancelado>"), std::string::npos);
  EXPECT_FALSE(fs::exists(amb.Pasta() + "XmlDestinatario/" + chaves[0] + "-epp.xml"));
}

}  // namespace

namespace {

// EPEC: one event per NF-e, signed as a batch, registered (136) by the national environment; each
// gets its recipient file; a repeat is answered 573.
TEST_F(NFeEventosFamilias, EpecBatchRegisteredByTheNationalEnvironment) {
  auto& e = E();
  // The notes are converted and signed but not sent to the authority; the EPEC is built from them
  // alone.
  const std::string notas =
      c->AssinarNota(c->ConverterLoteParaXml(nfeteste::Tx2Lote(1, 2), vizNFeModel::lkTXTDataSet, pl_009o, false));
  const auto chaves = nfeteste::Chaves(notas);
  ASSERT_EQ(chaves.size(), 2u);
  const std::string lote = c->MontarEPEC("7", notas, "2024-05-10T10:00:00", "-03:00");
  EXPECT_EQ(GetValueTag("idLote", lote), "7");
  try {
    // The batch as built carries no signature yet. Sending it must be refused, which makes
    // MontarEPEC, AssinarEPEC and EnviarEPEC the order to keep.
    e.EnviarEPEC(lote);
    ADD_FAILURE();
  } catch (const EvizEventoInvalidSigner& x) {
    EXPECT_STREQ(x.what(), "A nota não possui assinatura");
  }
  const std::string assinado = c->AssinarEPEC(lote);
  // Also makes the component check the batch against its schema before sending, besides the
  // xmllint check below.
  c->ValidarEsquemaAntesEnvio = true;
  const std::string r = c->EnviarEPEC(assinado);
  EXPECT_NE(r.find("<cStat>136</cStat>"), std::string::npos) << r;
  const std::string pedido = UltimoPedido();
  EXPECT_EQ(nfeteste::ValidarComXmllint(pedido, "envEPEC_v1.00.xsd", amb.Pasta()), "") << pedido;
  EXPECT_NE(pedido.find("<cOrgao>91</cOrgao>"), std::string::npos);
  for (const auto& k : chaves) {
    const std::string proc = amb.tmp.Read("XmlDestinatario/" + k + "-epec.xml");
    EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procEPEC_v1.00.xsd", amb.Pasta()), "") << proc;
    EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, kIdEvento, amb.Pasta()), "");
    // Cleared so that the check after the repeat sees only what the repeat writes.
    fs::remove(Destino(k + "-epec.xml"));
  }
  EXPECT_EQ(e.ErroArquivoDestinatario(), "");
  const std::string repetido = c->EnviarEPEC(assinado);
  EXPECT_NE(repetido.find("<cStat>573</cStat>"), std::string::npos);
  // A repeated EPEC leaves no recipient file even though it is the same signed batch. This differs
  // from the single events above, whose registered copy is kept on 573.
  EXPECT_FALSE(fs::exists(Destino(chaves[0] + "-epec.xml")));
  EXPECT_EQ(sefaz.EventosRegistrados()[chaves[0] + ":110140"], 1);
  // The checks run before anything is built.
  const std::pair<std::string, std::string> casos[] = {{"", "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
                                                       {"-03:00", "Favor preencher XmlEnvio."}};
  // Each case breaks one thing. An empty offset goes with the real notes and gets the message
  // about the offset; "-03:00" goes with a single blank as notes, which counts as not filled in.
  for (const auto& [fuso, erro] : casos) {
    try {
      e.MontarXmlEPEC("1", fuso.empty() ? notas : " ", "", fuso);
      ADD_FAILURE() << erro;
    } catch (const EvizEventoCheckParams& x) {
      EXPECT_EQ(x.what(), erro);
    }
  }
}

}  // namespace

namespace {

// The correction letter mailed to the recipient: the authorised letter arrives attached; the
// private copy is gone afterwards; failures name the address and the cause.
TEST_F(NFeEventosFamilias, CorrectionLetterMailedToTheRecipient) {
  const auto chaves = Autorizar(1);
  // The letter must be registered first, since this send writes the -cce.xml file that is mailed
  // afterwards.
  ASSERT_EQ(CStat(c->EnviarCCe(chaves[0], "Peso liquido correto: 1.700 kg", "", "35", "3", 1, "")), "135");
  const std::string arquivo = Destino(chaves[0] + "-cce.xml");
  peers::SmtpSink smtp;
  auto& m = nfeteste::ConfigurarEmail(*c, smtp.Port());
  auto pastas = nfeteste::PastasDeEmail;
  // Number of private mail folders before the first send. It is compared again after the success
  // and after the failures, so a folder left behind on either path is noticed.
  const int antes = pastas();
  c->AnexarDanfePDF = false;  // the letter's file alone (its PDF: NFeCCeImpressao)
  auto& e = E();
  e.EnviarCCeDestinatario(arquivo);
  const auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 1u);
  // The test passes no address to EnviarCCeDestinatario; it must find this recipient by itself.
  EXPECT_EQ(msgs[0].Recipients, std::vector<std::string>{"compras@cliente.com.br"});
  EXPECT_NE(msgs[0].Data.find(chaves[0] + "-cce.xml"), std::string::npos);
  EXPECT_EQ(pastas(), antes);
  EXPECT_TRUE(fs::exists(arquivo));
  struct Caso {
    std::string arquivo;
    int porta;
    std::string erro;
  };
  // The last case uses the good letter with port 1 instead of the sink's, so the file checks pass
  // and only the delivery fails. Its message must name the address before the cause.
  const Caso casos[] = {
      {"", smtp.Port(), "É necessário informar o arquivo XML para Anexar no Email."},
      {amb.Pasta() + "falta.xml", smtp.Port(), "Arquivo: [" + amb.Pasta() + "falta.xml] XML da CCe não foi encontrado"},
      {arquivo, 1, "Erro ao enviar CCe ao destinatario: compras@cliente.com.br: Falha ao enviar o e-mail"},
  };
  for (const auto& k : casos) {
    // m refers to the component's own mail settings, so changing the port here takes effect at the
    // next send.
    m.Porta = k.porta;
    try {
      e.EnviarCCeDestinatario(k.arquivo);
      ADD_FAILURE() << k.erro;
    } catch (const std::exception& x) {
      EXPECT_EQ(std::string(x.what()).rfind(k.erro, 0), 0u) << x.what();
    }
  }
  EXPECT_EQ(pastas(), antes);
  // Still the one message from the first send: none of the failing cases delivered anything.
  EXPECT_EQ(smtp.Messages().size(), 1u);
}

}  // namespace

namespace {

// The distribution by key writes the authorised document into the download folder; an unknown key
// writes nothing; the checks run before anything is posted.
TEST_F(NFeEventosFamilias, DistributionQueryByKey) {
  const auto chaves = Autorizar(1);
  auto& e = E();
  using K = TvizNFeEventos::TNSUKind;
  // Set through the component here, while further down the same folder is changed directly on the
  // events object.
  c->SetDiretorioDownloads(amb.Pasta() + "Downloads");
  const std::string r = c->ConsultarDistribuicaoDFeChave("35", "12345678000195", chaves[0]);
  EXPECT_EQ(GetValueTag("cStat", r), "138") << r;
  const std::string doc = amb.tmp.Read("Downloads/" + chaves[0] + "-nfe.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(doc, "procNFe_v4.00.xsd", amb.Pasta()), "") << doc;
  // Well formed and of 44 digits, but of a note never authorised. It passes the local checks and
  // has to be answered by the authority, with 137.
  const std::string desconhecida = "35240512345678000195550010000009991123456780";
  EXPECT_EQ(GetValueTag("cStat", e.ConsultarDistribuicaoDFe("35", "12345678000195", "0", K::nkConsChNFe,
                                                            desconhecida)),
            "137");
  EXPECT_FALSE(fs::exists(amb.Pasta() + "Downloads/" + desconhecida + "-nfe.xml"));
  EXPECT_EQ(GetValueTag("cStat", e.ConsultarDistribuicaoDFe("35", "12345678000195", "000000000000001",
                                                            K::nkUltimo, "")),
            "137");
  for (const auto& t : sefaz.Trocas())
    if (t.Servico == "NFeDistribuicaoDFe") {
      EXPECT_EQ(nfeteste::ValidarComXmllint(t.Pedido, "distDFeInt_v1.01.xsd", amb.Pasta()), "") << t.Pedido;
      EXPECT_EQ(nfeteste::ValidarComXmllint(t.Resposta, "retDistDFeInt_v1.01.xsd", amb.Pasta()), "") << t.Resposta;
    }
  // A download folder that cannot be created is an error, not a folder elsewhere.
  amb.tmp.Write("Bloqueio", "x");
  // "Bloqueio" has just been written as a plain file, so no folder can be made beneath it.
  e.DiretorioDownloads = amb.Pasta() + "Bloqueio/sub";
  EXPECT_THROW(e.ConsultarDistribuicaoDFe("35", "12345678000195", "0", K::nkConsChNFe, chaves[0]),
               EvizNFeEventosException);
  // Taken after the queries that do post, so that the equality at the end shows the refused ones
  // sent nothing.
  const int pedidos = sefaz.Pedidos();
  // Each call spoils one argument: a one-digit UF, an NSU of 14 digits where 15 are needed, a CNPJ
  // of 13 digits, a CPF and a key of 43 digits. The CPF has the right length but wrong check
  // digits: 123456789 calls for 09 and not 01, so counting digits is not enough to pass.
  const std::pair<std::function<void()>, std::string> casos[] = {
      {[&] { e.ConsultarDistribuicaoDFe("3", "12345678000195", "0", K::nkUltimo, ""); },
       "Código da UF deve ter dois digitos."},
      {[&] { e.ConsultarDistribuicaoDFe("35", "12345678000195", "00000000000001", K::nkUltimo, ""); },
       "NSU deve conter 15 dígitos."},
      {[&] { e.ConsultarDistribuicaoDFe("35", "1234567800019", "0", K::nkUltimo, ""); },
       "Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos."},
      {[&] { e.ConsultarDistribuicaoDFe("35", "12345678901", "0", K::nkUltimo, ""); }, "CPF é inválido."},
      {[&] { e.ConsultarDistribuicaoDFe("35", "12345678000195", "0", K::nkConsChNFe, chaves[0].substr(1)); },
       "Chave da consulta precisa ter 44 digitos"},
  };
  for (const auto& [chamar, erro] : casos) {
    try {
      chamar();
      ADD_FAILURE() << erro;
    } catch (const EvizNFeEventosException& x) {
      EXPECT_EQ(x.what(), erro);
    }
  }
  EXPECT_EQ(sefaz.Pedidos(), pedidos);
}

}  // namespace

namespace {

// The download: eleven keys fail before posting; of an authorised and an unknown key only the
// authorised one (140) is written, and the event is raised once.
TEST_F(NFeEventosFamilias, DownloadOfAuthorisedInvoices) {
  const auto chaves = Autorizar(1);
  auto& e = E();
  e.DiretorioDownloads = amb.Pasta() + "Downloads";
  std::vector<std::string> baixados;
  e.OnDownloadNFe = [&](const std::string& f) { baixados.push_back(f); };
  std::string onze;
  // The same key eleven times, joined by commas with none in front. The limit of 10 therefore
  // counts the entries of the list and not the different keys in it.
  for (int i = 0; i < 11; ++i) onze += (i ? "," : "") + chaves[0];
  try {
    e.DownloadNFe(onze);
    ADD_FAILURE();
  } catch (const EvizNFeEventoDownloadLimitNotasException& x) {
    EXPECT_STREQ(x.what(), "São permitidas no máximo 10 notas por solicitação de download.");
  }
  try {
    // One digit removed leaves 43. The message must quote the key as given, so that the caller can
    // find it in a list.
    e.DownloadNFe(chaves[0].substr(1));
    ADD_FAILURE();
  } catch (const EvizNFeEventosChaveInvalidException& x) {
    EXPECT_EQ(x.what(), "A Chave \"" + chaves[0].substr(1) + "\" é inválida. Deve conter exatamente 44 dígitos");
  }
  const int pedidos = sefaz.Pedidos();
  const std::string desconhecida = "35240512345678000195550010000009991123456780";
  // A blank after the comma must be accepted, as the authorised key is still found and written.
  // Both keys travel in one request, which the count below confirms.
  const std::string r = e.DownloadNFe(chaves[0] + ", " + desconhecida);
  EXPECT_EQ(sefaz.Pedidos(), pedidos + 1);
  EXPECT_NE(r.find("<cStat>139</cStat>"), std::string::npos) << r;
  // Asserted before the first element is read. The unknown key must raise no event, just as it
  // writes no file.
  ASSERT_EQ(baixados.size(), 1u);
  EXPECT_EQ(baixados[0], amb.Pasta() + "Downloads/" + chaves[0] + "-NFe.xml");
  const std::string doc = amb.tmp.Read("Downloads/" + chaves[0] + "-NFe.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(doc, "procNFe_v4.00.xsd", amb.Pasta()), "") << doc;
  EXPECT_FALSE(fs::exists(amb.Pasta() + "Downloads/" + desconhecida + "-NFe.xml"));
  for (const auto& t : sefaz.Trocas())
    if (t.Servico == "NfeDownloadNF") {
      EXPECT_EQ(nfeteste::ValidarComXmllint(t.Pedido, "downloadNFe_v1.00.xsd", amb.Pasta()), "") << t.Pedido;
      EXPECT_EQ(nfeteste::ValidarComXmllint(t.Resposta, "retDownloadNFe_v1.00.xsd", amb.Pasta()), "") << t.Resposta;
    }
}

}  // namespace

namespace {

// Each family's recipient file made again on request through the NF-e component from the request
// and the answer it logged; an answer that did not authorise the event makes none.
TEST_F(NFeEventosFamilias, RecipientFilesOnRequest) {
  const auto chaves = Autorizar(1);
  const std::string& chave = chaves[0];
  using Gerar = std::function<std::string(TvizNFe&, const std::string&, const std::string&, const std::string&,
                                          const std::string&)>;
// Wraps a member in a generic lambda that passes its arguments on. All the operations then fit the
// one signature Gerar, even where a member is overloaded or has further defaulted parameters,
// which a plain member pointer could not handle.
#define KORDA_GERAR(Nome) [](TvizNFe& n, const auto&... a) { return n.Nome(a...); }
  const std::pair<Gerar, std::string> operacoes[] = {
      {KORDA_GERAR(GerarXMLAtorInteressadoDestinatario), "O evento Ator Interessado não está autorizado."},
      {KORDA_GERAR(GerarXMLComprovanteEntregaDestinatario), "O comprovante de entrega não está autorizado."},
      {KORDA_GERAR(GerarXMLCancelamentoComprovanteEntregaDestinatario),
       "O cancelamento do comprovante de entrega não está autorizado."},
      {KORDA_GERAR(GerarXMLInsucessoEntregaDestinatario), "O insucesso na entrega não está autorizado."},
      {KORDA_GERAR(GerarXMLCancelamentoInsucessoEntregaDestinatario),
       "O cancelamento do Insucesso na entrega não está autorizado."},
      {KORDA_GERAR(GerarXMLConciliacaoFinanceiraDestinatario), "A Conciliação Financeira não está autorizada."},
      {KORDA_GERAR(GerarXMLCancelamentoConciliacaoFinanceiraDestinatario),
       "O cancelamento da Conciliação Financeira não está autorizado."},
  };
#undef KORDA_GERAR
  const auto familias = Familias();
  // The operations are matched with the families by index alone. This catches a family added to
  // only one list, but not two lists in different order.
  ASSERT_EQ(familias.size(), std::size(operacoes));
  for (std::size_t i = 0; i < familias.size(); ++i) {
    const auto& f = familias[i];
    SCOPED_TRACE(f.codigo);
    const std::string resposta = f.enviar(*this, chave, 1);
    ASSERT_EQ(CStat(resposta), "135") << resposta;
    // The Id the event was sent with: "ID", the code, the key and "01" for sequence 1.
    const std::string pedido = UltimoPedido(), id = "ID" + f.codigo + chave + "01";
    const std::string destino = amb.Pasta() + "pedido" + f.sufixo;
    const std::string proc = operacoes[i].first(*c, id, pedido, resposta, destino);
    EXPECT_EQ(nfeteste::ValidarComXmllint(proc, f.esquemaProc, amb.Pasta()), "") << proc;
    // The file must begin with the returned text, and anything after it is tolerated.
    EXPECT_EQ(amb.tmp.Read("pedido" + f.sufixo).rfind(proc, 0), 0u);
    std::string recusa = resposta;
    // Turns the real answer into a refusal by changing the status alone. The 18 is the length of
    // "<cStat>135</cStat>"; the replacement is equally long and everything else stays as the peer
    // sent it.
    recusa.replace(recusa.find("<cStat>135</cStat>"), 18, "<cStat>573</cStat>");
    // The accepted call has just written this file. It is removed so that the last check can tell
    // whether the refused call wrote one.
    fs::remove(destino);
    try {
      operacoes[i].first(*c, id, pedido, recusa, destino);
      ADD_FAILURE();
    } catch (const EvizEventoXmlDestinatario& e) {
      EXPECT_EQ(e.what(), "Não foi possível gerar o XML Destinatário: " + operacoes[i].second);
    }
    EXPECT_FALSE(fs::exists(destino));
  }
}

}  // namespace

namespace {

// Fault mended: checking by folder chose, by version first, one of the twenty schemas that declare
// envEvento (seventeen declare procEventoNFe, twenty-two retEnvEvento), so a valid cancellation,
// correction letter or recipient file was refused ("tpEvento 110111 not in {110140}") and the
// validator client reported rejections on valid events. Every event kind the component sends, as
// sent, as kept for the recipient and as answered, is checked by both folder checks and the
// auditor against its own event's schema: accepted, and refused once it breaks that schema.
TEST_F(NFeEventosFamilias, EveryEventKindCheckedByFolderAgainstItsOwnSchema) {
  // The second note is there to be cancelled, so that the first stays valid for all the other
  // events.
  const auto chaves = Autorizar(2);
  const std::string &chave = chaves[0], &cancelada = chaves[1];
  c->SalvarLogsEmDisco = true;
  struct Documento {
    std::string tipo, nome, xml;
  };
  std::vector<Documento> docs;
  std::set<std::string> tipos;
  // Notes the kind, the request and, if a name is given, the recipient file. The send happens
  // while the arguments are evaluated, before this body runs, so UltimoPedido is the request that
  // belongs to aResposta. An empty name stands for events that keep no file. 136 is accepted
  // beside 135 because the EPEC is answered with it.
  const auto enviado = [&](const std::string& aTipo, const std::string& aResposta, const std::string& aArquivo) {
    EXPECT_TRUE(CStat(aResposta) == "135" || CStat(aResposta) == "136") << aTipo << aResposta;
    tipos.insert(aTipo);
    docs.push_back({aTipo, "pedido", UltimoPedido()});
    if (!aArquivo.empty()) docs.push_back({aTipo, aArquivo, amb.tmp.Read("XmlDestinatario/" + aArquivo)});
  };
  enviado("110110", c->EnviarCCe(chave, "Peso liquido correto: 1.700 kg", "", "35", "3", 1, ""), chave + "-cce.xml");
  // The first number is the kind passed to the component and the second the event code expected
  // from it, so kind 4 must go out as 210240. Only that kind is given a justification below.
  const std::tuple<int, std::string, std::string> manifestacoes[] = {{1, "210200", "-co-mde.xml"},
                                                                     {2, "210210", "-ci-mde.xml"},
                                                                     {3, "210220", "-do-mde.xml"},
                                                                     {4, "210240", "-or-mde.xml"}};
  for (const auto& [tipo, codigo, sufixo] : manifestacoes)
    enviado(codigo,
            c->EnviarManifestacaoDestinatario(tipo, chave, "12345678000195",
                                              tipo == 4 ? "Mercadoria devolvida ao emitente" : "", "", 1, "", "35"),
            chave + sufixo);
  for (const auto& f : Familias()) enviado(f.codigo, f.enviar(*this, chave, 1), chave + f.sufixo);
  E().Itens = {"1"};
  E().Quantidades = {"10"};
  enviado("111500", E().EnviarPedidoProrrogacao("1", chave, kProt, "", "35", "111500", 1, ""), "");
  enviado("111502", E().CancelarPedidoProrrogacao("", chave, kProt, "", "111502", 1, ""), "");
  const std::string notas =
      c->AssinarNota(c->ConverterLoteParaXml(nfeteste::Tx2Lote(9, 1), vizNFeModel::lkTXTDataSet, pl_009o, false));
  enviado("110140", c->EnviarEPEC(c->AssinarEPEC(c->MontarEPEC("7", notas, "2024-05-10T10:00:00", "-03:00"))),
          nfeteste::Chaves(notas)[0] + "-epec.xml");
  enviado("110111",
          c->CancelarNFeEvento("5", cancelada, GetValueTag("nProt", sefaz.ProtNFe(cancelada)),
                               "Cancelamento por erro na emissao", "", 1, ""),
          cancelada + "-caneve.xml");
  // Sixteen kinds: seven families, four manifestations, two extension requests, the letter, the
  // EPEC and the cancellation. The exact comparison makes a new family fail here until it is
  // listed.
  EXPECT_EQ(tipos,
            (std::set<std::string>{"110110", "110111", "110130", "110131", "110140", "110150", "110192", "110193",
                                   "110750", "110751", "111500", "111502", "210200", "210210", "210220", "210240"}));
  for (const auto& t : sefaz.Trocas())
    if (t.Servico == "NFeRecepcaoEvento4")
      docs.push_back({GetValueTag("tpEvento", t.Resposta), "resposta", t.Resposta});
  // Broken for its own schema: a description another event's schema takes, or (the extension
  // requests, whose schema is the generic one) an environment no schema takes.
  const auto quebrado = [](const Documento& d) {
    // Works on a copy, as each document is also needed in its valid form.
    std::string x = d.xml;
    const auto p = x.find("<descEvento>");
    // The prefix "1115" covers 111500 and 111502. These, the answers and documents without a
    // description are broken through tpAmb: its 16 characters are replaced by as many, with 3 in
    // place of 2.
    if (d.tipo.rfind("1115", 0) == 0 || d.nome == "resposta" || p == std::string::npos) {
      x.replace(x.find("<tpAmb>2</tpAmb>"), 16, "<tpAmb>3</tpAmb>");
      return x;
    }
    // Replaces only the text between the tags; 12 is the length of "<descEvento>". A correction
    // letter gets "Cancelamento" and the others "Carta de Correcao", since the letter's own
    // description would leave it valid.
    x.replace(p + 12, x.find("</descEvento>", p) - p - 12, d.tipo == "110110" ? "Cancelamento" : "Carta de Correcao");
    return x;
  };
  const std::string pasta = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4";
  // The refusals of the two folder checks, empty when they accept.
  const auto porPasta = [&](const std::string& aXml) {
    // One text for each checker, XML utilities first. Each has its own try block, so a refusal by
    // the first does not keep the second from running.
    std::pair<std::string, std::string> r;
    try {
      vizXmlUtils::TvizCTeXmlUtils u;
      u.ValidarEsquemaXML(aXml, pasta, amb.Pasta() + "LogErro/");
    } catch (const std::exception& e) {
      r.first = e.what();
    }
    try {
      vizGov::TvizGovX gov;
      gov.ValidateSchemaByDirectory(aXml, pasta);
    } catch (const std::exception& e) {
      r.second = e.what();
    }
    return r;
  };
  std::string validos, invalidos;
  for (const auto& d : docs) {
    SCOPED_TRACE(d.tipo + " " + d.nome);
    const auto [utils, gov] = porPasta(d.xml);
    EXPECT_EQ(utils, "") << d.xml;
    EXPECT_EQ(gov, "") << d.xml;
    const auto [utilsQuebrado, govQuebrado] = porPasta(quebrado(d));
    EXPECT_NE(utilsQuebrado, "") << quebrado(d);
    EXPECT_NE(govQuebrado, "") << quebrado(d);
    // "@@" goes between documents only, never in front, as the list is split on it. Both lists
    // grow in the order of docs, which lets the auditor's results be matched by index further
    // down.
    validos += (validos.empty() ? "" : "@@") + d.xml;
    invalidos += (invalidos.empty() ? "" : "@@") + quebrado(d);
  }
  // The validator client through the component: no rejection for a valid event, the schema's for
  // a broken one.
  TvizValidadorClientX auditor;
  c->ComponenteAuditor = &auditor;
  const auto aceitos = nlohmann::json::parse(c->AuditarXml(validos, "@@", "auditor.local", false, false, ""));
  const auto recusados = nlohmann::json::parse(c->AuditarXml(invalidos, "@@", "auditor.local", false, false, ""));
  // Equal sizes are required before indexing. A document lost or split in the list would shift the
  // later results onto the wrong names.
  ASSERT_EQ(aceitos["documentos"].size(), docs.size());
  ASSERT_EQ(recusados["documentos"].size(), docs.size());
  for (std::size_t i = 0; i < docs.size(); ++i) {
    SCOPED_TRACE(docs[i].tipo + " " + docs[i].nome);
    EXPECT_TRUE(aceitos["documentos"][i]["rejeicoes"].empty()) << aceitos["documentos"][i].dump();
    // Asserted, not just expected, because the next check reads the first rejection and there has
    // to be one.
    ASSERT_FALSE(recusados["documentos"][i]["rejeicoes"].empty());
    EXPECT_EQ(recusados["documentos"][i]["rejeicoes"][0].get<std::string>().rfind("Rejeição: Falha no Schema XML", 0),
              0u);
  }
}

}  // namespace

namespace {

// The message of what the call throws, or "(sem erro)".
std::string Erro(const std::function<void()>& aChamar) {
  // Gives callers a text to compare in either case, so a call that wrongly succeeds fails with a
  // readable difference. Exceptions not derived from std::exception pass through.
  try {
    aChamar();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sem erro)";
}

// A packed document unpacks within the answer limit of the service that sent it: the distribution's
// docZip within the download limit, the download's NFeZip and protNFeZip within the service limit.
// One a little past its limit is refused in the words of an answer over its limit and writes no file
// (what the same call wrote before it stays); one just under its limit is written whole.
TEST_F(NFeEventosFamilias, PackedDocumentsUnpackWithinTheirAnswerLimit) {
  // The first note is the document handled before the oversized one, to show that what was already
  // written stays. The second is the one whose packed content is replaced.
  const auto chaves = Autorizar(2);
  const std::string &antes = chaves[0], &chave = chaves[1];
  auto& e = E();
  e.DiretorioDownloads = amb.Pasta() + "Downloads";
  const std::string dfe = amb.Pasta() + "dfe";
  // Start and end of the large document. Both are looked for in the saved file, and the key in the
  // start is the one that names the file.
  const std::string inicio = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><chNFe>" + chave +
                             "</chNFe>",
                    fim = "<fim/></nfeProc>";
  const std::string resumo =
      "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + antes + "</chNFe></resNFe>";
  // The download wraps the cause in two messages, each opening a quote, which is why its cases end
  // in two closing quotes and the distribution's in one.
  const std::string distribuicao = "Um problema foi encontrado durante a Consulta de Distribuição DF-e: \"",
                    download =
                        "Um problema foi encontrado durante o Download da NFe: \"Um problema foi encontrado "
                        "durante da descompactação das NFe: \"";
  struct Via {
    std::string campo;
    std::int64_t limite;
    std::function<void(const std::string&)> chamar;  // with the packed text in the answer
    std::string arquivo, anterior, prefixo, sufixo;  // the file written, one written before it, the message's frame
  };
  const Via vias[] = {
      {"docZip", net::kDownloadMaxResponseBytes,
       [&](const std::string& z) {
         // The content is set at the peer immediately before each call, since chamar runs twice
         // for each entry: once with a document over the limit and once with one under it.
         sefaz.EntregarEmpacotado(chave, "docZip", z);
         e.ConsultarDistribuicaoDFe("35", "12345678000195", "0", TvizNFeEventos::TNSUKind::nkConsChNFe, chave);
       },
       "Downloads/" + chave + "-nfe.xml", "", distribuicao, "\""},
      {"NFeZip", net::kServiceMaxResponseBytes,
       [&](const std::string& z) {
         // The good key comes first in the list, so its file is written before the oversized
         // document stops the call.
         sefaz.EntregarEmpacotado(chave, "NFeZip", z);
         e.DownloadNFe(antes + "," + chave);
       },
       "Downloads/" + chave + "-NFe.xml", "Downloads/" + antes + "-NFe.xml", download, "\"\""},
      {"protNFeZip", net::kServiceMaxResponseBytes,
       [&](const std::string& z) {
         // Here the protocol is the oversized part. The note's file must still not be written, as
         // it would lack its protocol.
         sefaz.EntregarEmpacotado(chave, "protNFeZip", z);
         e.DownloadNFe(antes + "," + chave);
       },
       "Downloads/" + chave + "-NFe.xml", "Downloads/" + antes + "-NFe.xml", download, "\"\""},
      // The NF-e component's own reading of a distribution answer.
      {"docZip", net::kDownloadMaxResponseBytes,
       [&](const std::string& z) {
         // No request is made: the answer is put together here with a small summary first and the
         // document under test second. The summary goes to dfe/Resumo and shows that the earlier
         // part is kept.
         c->TratarXMLRetornoDFe(
             "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cStat>138"
             "</cStat><loteDistDFeInt><docZip>" +
                 vizGov::TvizGovUtils().CompressBase64Gz(resumo) + "</docZip><docZip>" + z +
                 "</docZip></loteDistDFeInt></retDistDFeInt>",
             dfe);
       },
       "dfe/" + chave + "-nfe.xml", "dfe/Resumo/" + antes + ".xml", "Ocorreu um erro ao descompactar o XML: ", ""},
  };
  for (const Via& v : vias) {
    SCOPED_TRACE(v.campo + " " + v.arquivo);
    // Several entries write the same file names, so leftovers of one would spoil the checks of the
    // next on what exists.
    fs::remove_all(amb.Pasta() + "Downloads");
    fs::remove_all(dfe);
    // One byte past the limit. With the 32 MiB that the next test's message gives for docZip, that
    // is 33,554,433 bytes. The message must name the field and the limit.
    EXPECT_EQ(Erro([&] { v.chamar(ZerosEmpacotados(static_cast<std::uint64_t>(v.limite) + 1)); }),
              v.prefixo + "A resposta (" + v.campo + " descompactado) excede o limite de " + net::SizeText(v.limite) +
                  "." + v.sufixo);
    EXPECT_FALSE(fs::exists(amb.Pasta() + v.arquivo));
    if (!v.anterior.empty()) {
      EXPECT_TRUE(fs::exists(amb.Pasta() + v.anterior));
    }
    // 64 bytes under the limit, which for 32 MiB makes 33,554,368. The same call must now succeed,
    // so the refusal above comes from the size and not from the packing.
    const std::uint64_t tamanho = static_cast<std::uint64_t>(v.limite) - 64;
    v.chamar(DocumentoEmpacotado(inicio, fim, tamanho));
    const std::string salvo = amb.tmp.Read(v.arquivo);
    EXPECT_GE(salvo.size(), tamanho);
    EXPECT_NE(salvo.find(inicio), std::string::npos);
    // The end of the document directly after its filler shows that the content was written to the
    // last byte and not cut near the limit.
    EXPECT_NE(salvo.find("</xObs>" + fim), std::string::npos);
  }
}

// A bomb of 1 GiB (about 1.4 MB of answer) is refused at the distribution's limit: the unpacking
// stops there, so memory never grows anywhere near the bomb's size.
TEST_F(NFeEventosFamilias, AGibibyteBombIsRefusedAtTheLimit) {
  const std::string chave = Autorizar(1)[0];
  c->SetDiretorioDownloads(amb.Pasta() + "Downloads");
  // One GiB is 1,073,741,824 bytes; the braces make the 1 a 64-bit value before it is shifted. The
  // bomb is built before the first memory reading, so the cost of making it is not charged to the
  // unpacking.
  sefaz.EntregarEmpacotado(chave, "docZip", ZerosEmpacotados(std::uint64_t{1} << 30));
  rusage antes{}, depois{};
  getrusage(RUSAGE_SELF, &antes);
  EXPECT_EQ(Erro([&] { c->ConsultarDistribuicaoDFeChave("35", "12345678000195", chave); }),
            "Um problema foi encontrado durante a Consulta de Distribuição DF-e: \"A resposta (docZip descompactado) "
            "excede o limite de 32 MiB.\"");
  getrusage(RUSAGE_SELF, &depois);
  // ru_maxrss is the highest memory use so far, counted in KiB on Linux. The bound of 256 MiB
  // leaves eight times the 32 MiB limit for buffers and copies, yet is a quarter of what unpacking
  // the whole bomb would take.
  EXPECT_LT(depois.ru_maxrss - antes.ru_maxrss, 256L * 1024) << "KiB of peak memory";
  EXPECT_FALSE(fs::exists(amb.Pasta() + "Downloads/" + chave + "-nfe.xml"));
}

}  // namespace
