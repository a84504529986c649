// The document-server client helpers, and their conversation with the loopback document server.
#include "edoc/events/GestorEdoc.h"

#include <gtest/gtest.h>

#include "erpdb/Fixture.h"
#include "fiscalkit/foundation/Segredos.h"
#include "platform/net/NetExceptions.h"
#include "peers/GestorEdocPeer.h"

namespace {

using GestorEdoc::EGestorEdoc;

// The first cedilla is taken once per letter case: "Çaço ÇA ç" loses the Ç and the ç of its first
// word and keeps the later two. Tabs, single quotes and backslashes vanish without a blank in
// their place, and so do € and ×, which is why "x € × y" keeps exactly its three blanks.
TEST(GestorEdoc, CleansCorrectionTexts) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      // Only the first cedilla goes; accented letters stay; CR becomes two blanks, LF goes.
      {"Descrição do item\r\npeça\r\n", "Descricão do item  peça  "},
      {"Çaço ÇA ç", "Caco ÇA ç"},
      {"tab\there 'aspas' \\ ok", "tabhere aspas  ok"},
      {"<>!@#$%¨&*()_-+={}[]?;:,.|/*\"~^´`", "<>!@#$%¨&*()_-+={}[]?;:,.|/*\"~^´`"},
      {"x € × y", "x   y"},
  };
  for (const auto& c : casos) EXPECT_EQ(GestorEdoc::RemoveCaracteresEnter(c.entrada), c.esperado) << c.entrada;
  try {
    // The byte C3 opens a two-byte sequence that "(" cannot continue. The position in the message
    // counts from 1, so the byte at index 2 is reported as 3.
    GestorEdoc::RemoveCaracteresEnter("ab\xC3(");
    FAIL() << "invalid UTF-8 accepted";
  } catch (const EGestorEdoc& e) {
    EXPECT_NE(std::string(e.what()).find("posição 3"), std::string::npos) << e.what();
  }
}

// This is form encoding: a blank becomes "+", and other characters become their UTF-8 bytes in
// uppercase hex, so "ç" takes two escapes. The marks in the first case pass through unchanged,
// while "~" is escaped, which sets it apart from the usual URL rules.
TEST(GestorEdoc, UrlEncodesAsTheServerExpects) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      {"Ab9!$'()*-.@_", "Ab9!$'()*-.@_"},
      {"a b", "a+b"},
      {"ç", "%C3%A7"},
      {"x\r\ny", "x%0D%0Ay"},
      {"&=/+%~", "%26%3D%2F%2B%25%7E"},
  };
  for (const auto& c : casos) EXPECT_EQ(GestorEdoc::CodificarUrl(c.entrada), c.esperado) << c.entrada;
}

// Unlike ExtrairCampos, which drops empty fields, these helpers keep them, so a field's number
// does not depend on whether its neighbours are filled. "a||c|" gives four fields, the last one
// empty. Campo counts from 1.
TEST(GestorEdoc, ReadsRepliesByPositionKeepingEmptyFields) {
  EXPECT_EQ(GestorEdoc::DividirCampos("a||c|", '|'), (std::vector<std::string>{"a", "", "c", ""}));
  const std::string r = "AUTORIZADA||motivo|135|";
  EXPECT_EQ(GestorEdoc::Campo(r, '|', 1), "AUTORIZADA");
  EXPECT_EQ(GestorEdoc::Campo(r, '|', 2), "");
  EXPECT_EQ(GestorEdoc::Campo(r, '|', 3), "motivo");
  // The remainder is returned unsplit, with its closing delimiter still on it.
  EXPECT_EQ(GestorEdoc::RestoApos(r, '|', 3), "135|");
  // A field counts for Campo only when a delimiter closes it. The reply has four delimiters, so
  // field 5, the empty text after the last one, is refused; for the same reason a reply with no
  // delimiter has not even a field 1.
  EXPECT_THROW(GestorEdoc::Campo(r, '|', 5), EGestorEdoc);
  EXPECT_THROW(GestorEdoc::Campo("sem delimitador", '|', 1), EGestorEdoc);
  EXPECT_NO_THROW(GestorEdoc::ValidaException(r, '|'));
  try {
    // A reply whose first field is "Exception" becomes an exception that carries the third field
    // alone, so the user sees the server's text without the code.
    GestorEdoc::ValidaException("Exception|500|Falha no banco do servidor", '|');
    FAIL();
  } catch (const EGestorEdoc& e) {
    EXPECT_STREQ(e.what(), "Falha no banco do servidor");
  }
  // An empty setting falls back to "|", and a longer one counts by its first character.
  EXPECT_EQ(GestorEdoc::Delimitador(""), '|');
  EXPECT_EQ(GestorEdoc::Delimitador(";x"), ';');
}

// A host without a scheme gets http, one that has a scheme keeps it, and blanks around the host
// are trimmed before the port is added.
TEST(GestorEdoc, BuildsTheAddressAndTheCookieLine) {
  EXPECT_EQ(GestorEdoc::EnderecoBase("srv", "8080"), "http://srv:8080");
  EXPECT_EQ(GestorEdoc::EnderecoBase(" http://srv ", "80"), "http://srv:80");
  EXPECT_EQ(GestorEdoc::EnderecoBase("https://srv", "443"), "https://srv:443");
  net::TIdHTTP http;
  // The client starts with leftovers from earlier use: a foreign header, another cookie and peer
  // verification switched off. AplicarConexao must clear all three, otherwise a reused client
  // would carry settings from one connection into the next.
  http.Request.CustomHeaders = {"X-Velho: 1", "Cookie: outro"};
  http.SSLOptions.VerifyPeer = false;
  GestorEdoc::TConexaoGestor c{"https://srv", "443", "G1", "u", "s3nh@", "12345678000195"};
  EXPECT_EQ(GestorEdoc::AplicarConexao(http, c), "https://srv:443");
  // The whole header list is compared, so a surviving old header or a second Cookie line would
  // fail here.
  EXPECT_EQ(http.Request.CustomHeaders,
            std::vector<std::string>{"Cookie: EdocAPIWeb=cnpj=12345678000195&grupo=G1&usuario=u&senha=s3nh@;"});
  EXPECT_TRUE(http.SSLOptions.VerifyPeer);
}

TEST(GestorEdoc, TheCookieLineCarriesThePasswordStoredProtectedOrInClear) {
  const struct {
    std::string guardada, enviada;
  } casos[] = {
      {vizGov::SegredoGuardado("s3nh@;x&y"), "s3nh@;x&y"},
      // A password stored in clear before the parameters kept it protected goes out as it was written.
      {"s3nh@;x&y", "s3nh@;x&y"},
      {" com brancos ", " com brancos "},
  };
  // LinhaCookie takes the stored password in either form. One that is not in protected form is
  // sent exactly as stored, including blanks at its ends, because trimming would change the
  // password.
  for (const auto& c : casos) {
    GestorEdoc::TConexaoGestor conexao{"srv", "80", "G1", "u", c.guardada, "12345678000195"};
    EXPECT_EQ(GestorEdoc::LinhaCookie(conexao),
              "Cookie: EdocAPIWeb=cnpj=12345678000195&grupo=G1&usuario=u&senha=" + c.enviada + ";")
        << c.guardada;
  }
}

TEST(GestorEdoc, ThePasswordIsStoredProtectedOrRefusedNamingTheFieldWhenItDoesNotFit) {
  erpdb::Fixture fx("Data_Base", false);
  fx.Exec({"INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_SENHA, XML_SENHA) VALUES (9, 'antes', 'antes')",
           "INSERT INTO KORDA_PDV.PARAMETRO_EMPRESA (CODIGO_EMPRESA, EDOC_SENHA) VALUES (9, 'antes')"});
  // Protected, a password of 116 bytes takes 197 of the 200 characters of each column; one more
  // does not fit.
  const std::string cabe = std::string(115, 'a') + "#", naoCabe = std::string(115, 'b') + "ç";
  // The limit counts bytes, not letters: both passwords have 116 characters, but the "ç" takes two
  // bytes in UTF-8, so the second has 117. That single byte takes the protected form from 197 to
  // 201 characters, past the 200 of the column.
  for (const auto& [tabela, coluna] :
       {std::pair{"KORDA_NFE.PARAMETROS", "EDOC_SENHA"}, std::pair{"KORDA_NFE.PARAMETROS", "XML_SENHA"},
        std::pair{"KORDA_PDV.PARAMETRO_EMPRESA", "EDOC_SENHA"}}) {
    SCOPED_TRACE(std::string(tabela) + "." + coluna);
    const std::string ler = std::string("SELECT ") + coluna + " FROM " + tabela + " WHERE CODIGO_EMPRESA = 9";
    // SenhaGuardada runs while the statement text is still being built, so when it refuses a
    // password the UPDATE is never sent.
    auto grava = [&](const std::string& senha) {
      fx.Exec({std::string("UPDATE ") + tabela + " SET " + coluna + " = '" +
               GestorEdoc::SenhaGuardada(tabela, coluna, senha) + "' WHERE CODIGO_EMPRESA = 9"});
    };
    grava(cabe);
    const std::string guardada = rtl::VarToStr(fx.Scalar(ler));
    EXPECT_TRUE(vizGov::SegredoProtegido(guardada)) << guardada;
    EXPECT_EQ(guardada.size(), 197u);
    // Fitting the column is not enough: the value must also read back as the original password.
    EXPECT_EQ(vizGov::SegredoLido(guardada), cabe);
    try {
      grava(naoCabe);
      // A recorded failure, not a fatal one, so the unchanged-value check below and the remaining
      // columns still run.
      ADD_FAILURE() << "a senha longa demais foi gravada";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), std::string("A senha não cabe no campo ") + coluna +
                                           ": protegida, ela ocupa 201 caracteres e o campo guarda 200. Use uma "
                                           "senha mais curta.");
    }
    // The refused password must leave the earlier one in place.
    EXPECT_EQ(rtl::VarToStr(fx.Scalar(ler)), guardada);
  }
  // An empty password stays empty instead of being protected, so "no password" remains visible in
  // the column.
  EXPECT_EQ(GestorEdoc::SenhaGuardada("KORDA_NFE.PARAMETROS", "EDOC_SENHA", ""), "");
}

// The form has eight plain items and a ninth, "arquivo", that repeats those eight as one encoded
// text. An item added to the list must therefore also appear inside the ninth.
TEST(GestorEdoc, SendListEndsWithTheEncodedListText) {
  GestorEdoc::TEnvioCCe e{"3526", "2026-12-18T08:00:00", "35", "Descricão  peça", "-03:00", 2};
  auto l = GestorEdoc::ListaEnvioCCe(e);
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[4], "SeqEvento=2");
  // Within the file text "=" becomes %3D and the line break %0D%0A, so the inner items cannot be
  // taken for fields of the outer form.
  EXPECT_EQ(l[8].substr(0, 30), "arquivo=DOCUMENTO%3DCCE%0D%0Ac");
  std::string texto;
  // Each of the eight lines ends in CR LF, the last one included; joining them with the break only
  // in between would not match.
  for (size_t i = 0; i < 8; ++i) texto += l[i] + "\r\n";
  // The 8 skips the "arquivo=" prefix, leaving just the encoded value.
  EXPECT_EQ(peers::GestorEdocPeer::Decodifica(l[8].substr(8)), texto);
}

// Code 102 does not grant the range by itself: a reply with 102 is still refused when its text
// speaks of a rejection, accented or not, or when it starts with "Exception". The error shown is
// the text after the last comma, or the whole reply when it has no comma.
TEST(GestorEdoc, GrantsAVoidingOnlyFor102WithoutRefusal) {
  struct Caso {
    const char* resposta;
    const char* erro;  // nullptr: granted
  } casos[] = {
      {"135260000000001|102|,Inutilização de número homologado", nullptr},
      {"135260000000001|102|,Rejeição,Rejeição: faixa já usada", "Rejeição: faixa já usada"},
      {"1|102|,REJEICAO,numero usado", "numero usado"},
      {"Exception|102|,x,falha no servidor", "falha no servidor"},
      {"0|241|,Rejeição,Rejeição: Um número da faixa já foi utilizado", "Rejeição: Um número da faixa já foi utilizado"},
      {"resposta sem virgulas", "resposta sem virgulas"},
  };
  for (const auto& c : casos) {
    if (!c.erro) {
      EXPECT_NO_THROW(GestorEdoc::ValidaInutilizacao(c.resposta)) << c.resposta;
      // Granted cases stop here, because the block below expects an exception.
      continue;
    }
    try {
      GestorEdoc::ValidaInutilizacao(c.resposta);
      ADD_FAILURE() << "granted: " << c.resposta;
    } catch (const EGestorEdoc& e) {
      EXPECT_STREQ(e.what(), c.erro);
    }
  }
  // Blanks around the reply are trimmed, and the stray ";" before the comma must end up in neither
  // the protocol nor the message.
  auto r = GestorEdoc::LerRetornoInutilizacao(" 135260000000001|102|;,Inutilização de número homologado ");
  EXPECT_EQ(r.protocolo, "135260000000001");
  EXPECT_EQ(r.mensagem, "Inutilização de número homologado");
  // The CT-e reply: the code's field ends at the blank that its separator became.
  for (const char* cte : {"prot|102|Inutilizacao de numero homologado", "prot;102;Inutilizacao de numero homologado "}) {
    r = GestorEdoc::LerRetornoInutilizacao(cte, GestorEdoc::TFormaRetornoInutilizacao::AteBranco);
    EXPECT_EQ(r.protocolo, "prot");
    // The message has blanks of its own, so only the separators before it may split the reply:
    // "prot 102 Inutilizacao de numero homologado" must keep everything after the code. The blank
    // that ends the second reply is trimmed.
    EXPECT_EQ(r.mensagem, "Inutilizacao de numero homologado") << cte;
  }
}

// A document server with two companies and one authorised invoice.
class GestorEdocPeerTest : public ::testing::Test {
 protected:
  // The invoice key carries the first company's CNPJ, 11111111000191, in digits 7 to 20. The
  // server is built anew for each test, so every test starts without letters or mails.
  void SetUp() override {
    peer.CadastraEmpresa("11111111000191", {"G1", "ana", "pw1"});
    peer.CadastraEmpresa("22222222000191", {"G2", "bia", "pw2"});
    peer.CadastraDocumento(chave, {"AUTORIZADA", "135260000000999", "Autorizado o uso da NF-e", "2026-12-01"});
    // A reply that never comes ends the test with an error after five seconds instead of blocking
    // the run.
    http.ReadTimeout = 5000;
  }
  // Returns a new value on each call, so a test can spoil one field, such as the password, without
  // affecting later sends.
  GestorEdoc::TConexaoGestor Empresa1() const { return {"127.0.0.1", peer.Porta(), "G1", "ana", "pw1", "11111111000191"}; }
  // Applies the connection again before each send and returns the raw reply. It does not validate
  // the reply, so that tests can look at a rejection field by field; transport errors come out as
  // exceptions.
  std::string Envia(int seq) {
    std::string base = GestorEdoc::AplicarConexao(http, Empresa1());
    GestorEdoc::TEnvioCCe e{chave, "2026-12-18T08:00:00", "35", "Corrige peso", "-03:00", seq};
    return GestorEdoc::PostarFormulario(http, base + "/EdocAPIWeb/nfe/envia", GestorEdoc::ListaEnvioCCe(e));
  }
  const std::string chave = "35261211111111000191550010000012341000012345";
  peers::GestorEdocPeer peer;
  net::TIdHTTP http;
};

// One client makes the three requests in a row, with a wrong password, the right one and then
// another company, so each AplicarConexao has to replace the cookie of the one before.
TEST_F(GestorEdocPeerTest, ChecksTheCookieLineOfEachCompany) {
  auto c2 = Empresa1();
  c2.senha = "errada";
  std::string base = GestorEdoc::AplicarConexao(http, c2);
  std::string r = http.Get(base + "/EdocAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao&Filtro=chave=" + chave);
  // The refused login arrives as an ordinary reply body: Get succeeds and only ValidaException
  // turns it into an error. Callers that skip that check would read the error text as data.
  EXPECT_THROW(GestorEdoc::ValidaException(r, '|'), EGestorEdoc);
  GestorEdoc::AplicarConexao(http, Empresa1());
  r = http.Get(base + "/EdocAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao&Filtro=chave=" + chave);
  EXPECT_NO_THROW(GestorEdoc::ValidaException(r, '|'));
  // Fields come back in the order requested in Campos, where situacao is the fourth name.
  EXPECT_EQ(GestorEdoc::Campo(r, '|', 4), "AUTORIZADA");
  // The base address is kept because host and port are the same; only the cookie changes.
  GestorEdoc::AplicarConexao(http, {"127.0.0.1", peer.Porta(), "G2", "bia", "pw2", "22222222000191"});
  r = http.Get(base + "/EdocAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao&Filtro=chave=" + chave);
  EXPECT_NO_THROW(GestorEdoc::ValidaException(r, '|'));
  auto cookies = peer.Cookies();
  // The refused request is recorded too, hence three cookies.
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_NE(cookies[1], cookies[2]);
  EXPECT_EQ(cookies[2], "EdocAPIWeb=cnpj=22222222000191&grupo=G2&usuario=bia&senha=pw2;");
}

TEST_F(GestorEdocPeerTest, KeepsOneLetterPerSequenceOfAKey) {
  std::string r = Envia(1);
  EXPECT_EQ(GestorEdoc::Campo(r, '|', 1), "AUTORIZADA");
  EXPECT_FALSE(GestorEdoc::Campo(r, '|', 2).empty());
  r = Envia(1);
  // A repeated sequence also comes back as a normal reply, with the status in field 1 and code 573
  // in field 3.
  EXPECT_EQ(GestorEdoc::Campo(r, '|', 1), "REJEITADA");
  EXPECT_EQ(GestorEdoc::Campo(r, '|', 3), "573");
  r = Envia(2);
  EXPECT_EQ(GestorEdoc::Campo(r, '|', 1), "AUTORIZADA");
  auto ev = peer.Eventos();
  // Three sends leave two letters, since the rejected one is not kept; the second entry is
  // therefore sequence 2.
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].sequencia, 2);
  EXPECT_EQ(ev[1].correcao, "Corrige peso");
  // The text is searched in its decoded form, which shows that the line breaks between items
  // survive the encoding.
  EXPECT_NE(ev[1].arquivo.find("SeqEvento=2\r\ncorrecao=Corrige peso\r\n"), std::string::npos);
}

// The same body is posted on both sides of a letter on one client. Requests 0 and 2 are the mails
// and request 1 is the letter, so equal bodies show that the form post leaves nothing behind in
// the client.
TEST_F(GestorEdocPeerTest, MailFormIsTheSameBeforeAndAfterASend) {
  std::string base = GestorEdoc::AplicarConexao(http, Empresa1());
  const std::string corpo = GestorEdoc::ListaEmailCCe(chave, "fa@cliente.com.br");
  GestorEdoc::PostarCorpo(http, base + "/EdocAPIWeb/nfe/email", corpo);
  Envia(1);
  GestorEdoc::PostarCorpo(http, base + "/EdocAPIWeb/nfe/email", corpo);
  auto reqs = peer.Http().Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].Body, reqs[2].Body);
  auto emails = peer.Emails();
  ASSERT_EQ(emails.size(), 2u);
  EXPECT_EQ(emails[0].destinatario, "fa@cliente.com.br");
  EXPECT_EQ(emails[0].texto, "Segue em anexo o XML da Carta de Correção Eletrônica");
}

// A failed send does not tell whether the letter was recorded: the dropped connection leaves one
// letter behind, the 500 error adds none. Sending sequence 1 again after the drop would meet the
// rejection of repeated sequences.
TEST_F(GestorEdocPeerTest, FaultsFailTheRequest) {
  peer.Falha(peers::GestorEdocFalha::Derruba);
  EXPECT_ANY_THROW(Envia(1));
  EXPECT_EQ(peer.Eventos().size(), 1u);  // the work was done before the drop
  peer.Falha(peers::GestorEdocFalha::Erro500);
  EXPECT_THROW(Envia(2), net::EIdHTTPProtocolException);
  EXPECT_EQ(peer.Eventos().size(), 1u);
  peer.Falha(peers::GestorEdocFalha::SemDelimitador);
  // The send itself succeeds here; the fault only shows when the reply is split, as it has no
  // delimiter to close field 1.
  EXPECT_THROW(GestorEdoc::Campo(Envia(2), '|', 1), EGestorEdoc);
  // The read limit must stay well below the 5000 ms delay set next; at the fixture's own 5000 the
  // two would race.
  http.ReadTimeout = 1000;
  peer.Falha(peers::GestorEdocFalha::Atrasa, 5000);
  EXPECT_THROW(http.Get(peer.Host() + ":" + peer.Porta() + "/EdocAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao&Filtro=chave=" + chave),
               net::EIdTimeout);
}

TEST_F(GestorEdocPeerTest, HandsOutTheLetterAsPdf) {
  std::string base = GestorEdoc::AplicarConexao(http, Empresa1());
  // With url=1 the server answers with the address of the PDF as plain text, not with the
  // document, so a second request is needed.
  std::string endereco = http.Get(base + "/EdocAPIWeb/nfe/imprime?DOCUMENTO=CCE&ChaveNota=" + chave + "&url=1&ModoImpressao=PDF");
  EXPECT_EQ(endereco, peer.Http().Url("/EdocAPIWeb/pdf/" + chave + "-cce.pdf"));
  // A new client without the cookie line shows that the address can be fetched without the
  // company's login.
  net::TIdHTTP sem;
  EXPECT_EQ(sem.Get(endereco).substr(0, 5), "%PDF-");
}

}  // namespace
