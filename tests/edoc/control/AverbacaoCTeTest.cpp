// Cargo-insurance registration against the insurer's loopback service: what reaches the wire
// (action, charset, arguments, the stored password in clear only there), how every kind of answer
// is read, and the CT-e rows that are not registered at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edoc/control/U_AverbacaoCTe.h"
#include "edoc/control/U_ControleEdoc.h"
#include "erpdb/Fixture.h"
#include "fiscalkit/foundation/Segredos.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "peers/SeguradoraPeer.h"
#include "tests/platform/net/TestPki.h"

namespace {

using namespace U_AverbacaoCTe;
using peers::SeguradoraModo;

// The values expected in the answers can be read off this key: after 35 and 2612 come the issuer's
// CNPJ 12345678000199, model 57, series 001 and number 000001234. Changing the key means changing
// those checks too.
const std::string kChave = "35261212345678000199570010000012341000012345";
const std::string kXmlCte =
    "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe><infCte Id=\"CTe" + kChave +
    "\" versao=\"4.00\"><ide><xObs>Carga refrigerada, São Paulo</xObs></ide></infCte></CTe></cteProc>";
const std::string kXmlCancelamento =
    "<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><eventoCTe><infEvento><chCTe>" + kChave +
    "</chCTe><tpEvento>110111</tpEvento></infEvento></eventoCTe></procEventoCTe>";

// The peer's certificate comes from the same test PKI whose CA file SetUp writes into the
// configuration, which lets the client verify the connection.
peers::HttpPeerOptions Tls() {
  peers::HttpPeerOptions o;
  o.Tls = true;
  o.CertFile = TestPki().serverCertPem;
  o.KeyFile = TestPki().serverKeyPem;
  return o;
}

// Stands up the whole path of a registration: database rows, a configuration folder and the
// insurer's peer. The peer is a member, so it is already there when SetUp writes its address into
// the configuration.
struct Averbacao : ::testing::Test {
  erpdb::Fixture banco{"Data_Base", false};
  TempDir pasta;
  peers::SeguradoraPeer peer{"transp", "s3nh@", Tls()};

  void SetUp() override {
    // This setting is not part of the fixture and outlives it, so TearDown puts it back to empty;
    // otherwise later code would look in a temporary folder that belonged to a finished test.
    U_ControleEdoc::DefinirDiretorioConfiguracao(pasta.Path());
    pasta.Write("averbacaoConfig.ini", "[Servico]\nHost=" + peer.Host() + "\nCA=" + TestPki().caPem +
                                           "\nTempoConexao=2000\nTempoLeitura=1000\n");
    // The table gets the password in its protected form while the peer was given the clear one, so
    // a request matches only if the code under test opens it first. Insurer 2 has the web service
    // switched off.
    banco.Exec({"INSERT INTO KORDA_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE, CODIGO_ATM, "
                "USUARIO_WEB_SERVICE, SENHA_WEB_SERVICE) VALUES (1, 'Seguradora Rio Verde', 1, '71234', 'transp', '" +
                    vizGov::SegredoGuardado("s3nh@") + "')",
                "INSERT INTO KORDA_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE) VALUES (2, 'Sem serviço', 0)"});
    // The row that does qualify: type 0, insurer 1, responsible party 4 and situation "P". The
    // refused rows further down each change one of these.
    Cte(900, 0, 1, 4, "P");
  }
  void TearDown() override { U_ControleEdoc::DefinirDiretorioConfiguracao(""); }

  // Adds a CT-e and its insurance row under the same number. The values are joined straight into
  // the SQL text, so neither situacao nor the two XML constants may contain a single quote.
  void Cte(int id, int tipo, int seguradora, int responsavel, const char* situacao) {
    banco.Exec({"INSERT INTO KORDA_FIS.CTE (ID_CTE, TIPO_CTE, ARQUIVO_CTE, XML_CANCELAMENTO) VALUES (" +
                    std::to_string(id) + ", " + std::to_string(tipo) + ", '" + kXmlCte + "', '" + kXmlCancelamento +
                    "')",
                "INSERT INTO KORDA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, ID_SEGURADORA, RESPONSAVEL_SEGURO, "
                "SITUACAO_AVERBACAO) VALUES (" +
                    std::to_string(id) + ", " + std::to_string(id) + ", " + std::to_string(seguradora) + ", " +
                    std::to_string(responsavel) + ", '" + situacao + "')"});
  }
};

TEST_F(Averbacao, RegistersTheCTeOnceWithItsInsurersCredentialsInLatin1) {
  // The first argument chooses the document: 0 sends ARQUIVO_CTE and 1 sends XML_CANCELAMENTO.
  TXMLAverbacao r = averbarCTe(0, 900);
  EXPECT_EQ(r.tipoRetorno, TTipoRetorno::trAverbado);
  EXPECT_EQ(r.ProtocoloAverbacao, "0600100001");
  EXPECT_EQ(r.DataAverbacao, "2026-12-18");
  EXPECT_EQ(r.HoraAverbacao, "10:15:00");
  EXPECT_EQ(r.NumDoc, "000001234");
  EXPECT_EQ(r.SerieDoc, "001");
  EXPECT_EQ(r.CNPJEmissor, "12345678000199");
  EXPECT_NE(r.XML.find("<AVERBADO>"), std::string::npos);
  auto reqs = peer.Requisicoes();
  // Stops the test here when the count is wrong, because the lines below index the first request.
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_TRUE(reqs[0].Problemas.empty()) << reqs[0].Problemas.front();
  EXPECT_EQ(reqs[0].Operacao, "averbaCTe20");
  EXPECT_EQ(reqs[0].Usuario, "transp");
  EXPECT_EQ(reqs[0].Senha, "s3nh@");  // stored protected, sent in clear to the insurer only
  EXPECT_EQ(reqs[0].CodAtm, "71234");
  EXPECT_EQ(reqs[0].Xml, kXmlCte);  // "São Paulo" went as ISO-8859-1 and arrived whole

  // A second call for the same CT-e (e.g. after a lost answer) is the insurer's "001": the earlier
  // registration, not a second one.
  TXMLAverbacao outra = averbarCTe(0, 900);
  // The repeated call reports success and still carries an error code. Callers have to decide by
  // tipoRetorno, not by whether CodigoErro is empty.
  EXPECT_EQ(outra.tipoRetorno, TTipoRetorno::trAverbado);
  EXPECT_EQ(outra.CodigoErro, "001");
  EXPECT_EQ(outra.ProtocoloAverbacao, "0600100001");
  EXPECT_EQ(peer.Averbados().size(), 1u);

  // The cancellation sends the cancellation XML.
  EXPECT_EQ(averbarCTe(1, 900).tipoRetorno, TTipoRetorno::trAverbado);
  EXPECT_EQ(peer.Requisicoes().back().Xml, kXmlCancelamento);
  EXPECT_EQ(peer.Averbados().size(), 2u);
}

// The same CT-e is sent again under each answer mode, which works because none of these modes
// leaves a registration at the peer; the last check confirms it.
TEST_F(Averbacao, EveryAnswerIsReadAsWhatItSays) {
  struct Caso {
    const char* nome;
    SeguradoraModo modo;
    TTipoRetorno tipo;
    const char *codigo, *descricao;
  };
  const Caso casos[] = {
      {"teste", SeguradoraModo::Teste, TTipoRetorno::trTeste, "", ""},
      {"erro", SeguradoraModo::Erro, TTipoRetorno::trErroAverbacao, "031",
       "Valor da mercadoria acima do limite da apólice"},
      // The marker found in capitals but no "AVERBADO" group to read: not a registration.
      {"marcador minúsculo", SeguradoraModo::MarcadorMinusculo, TTipoRetorno::trErroAverbacao, "",
       "Resposta da averbação sem o grupo AVERBADO."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    peer.Modo(c.modo);
    TXMLAverbacao r = averbarCTe(0, 900);
    EXPECT_EQ(r.tipoRetorno, c.tipo);
    EXPECT_EQ(r.CodigoErro, c.codigo);
    EXPECT_EQ(r.DescCompletaErro, c.descricao);
    // Compares two truths: the protocol is empty exactly when the case is not trTeste. A test
    // answer does bring a protocol, so having one is no proof of a registration.
    EXPECT_TRUE(r.ProtocoloAverbacao.empty() == (c.tipo != TTipoRetorno::trTeste));
  }
  peer.Modo(SeguradoraModo::Erro);
  TXMLAverbacao erro = averbarCTe(0, 900);
  EXPECT_EQ(erro.ValorEnviado, "150000.00");
  EXPECT_EQ(erro.ValorEsperado, "100000.00");
  EXPECT_EQ(erro.Limite, "100000.00");
  EXPECT_EQ(erro.NumDoc, "000001234");
  EXPECT_TRUE(peer.Averbados().empty());
}

// A fault, an HTTP error, an unreadable answer, a lost one and a late one all have to surface as
// exceptions, never as a result the caller could take for a refusal by the insurer.
TEST_F(Averbacao, FaultsAndBrokenAnswersRaiseAndALostAnswerIsNotRegisteredTwice) {
  struct Caso {
    const char* nome;
    SeguradoraModo modo;
    const char* trecho;
  };
  const Caso casos[] = {
      {"falha SOAP", SeguradoraModo::Falha, "Serviço de averbação indisponível"},
      {"503", SeguradoraModo::Status503, "503"},
      {"não é XML", SeguradoraModo::Malformada, ""},
      {"sem corpo", SeguradoraModo::Derruba, ""},
      {"atrasada", SeguradoraModo::Atrasa, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    peer.Modo(c.modo, 9000);  // the read time-out counts from the end of the upload
    try {
      averbarCTe(0, 900);
      ADD_FAILURE() << "sem erro";
    } catch (const std::exception& e) {
      // An empty trecho is found in any text, so for the last three cases it is enough that
      // something was thrown.
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
    }
  }
  // The dropped and the late answers registered the CT-e at the insurer; asking again gives that
  // registration back.
  peer.Modo(SeguradoraModo::Averba);
  TXMLAverbacao r = averbarCTe(0, 900);
  EXPECT_EQ(r.tipoRetorno, TTipoRetorno::trAverbado);
  EXPECT_EQ(r.ProtocoloAverbacao, "0600100001");
  EXPECT_EQ(peer.Averbados().size(), 1u);
}

// The first four rows each break one condition and 999 does not exist at all. A CT-e that is
// filtered out and one that is missing give the same answer.
TEST_F(Averbacao, RowsThatAreNotRegisteredThroughTheService) {
  Cte(901, 0, 1, 4, "C");  // insurance already cancelled
  Cte(902, 0, 1, 1, "P");  // insurance by another party
  Cte(903, 1, 1, 4, "P");  // not a normal CT-e
  Cte(904, 0, 2, 4, "P");  // insurer without the web service
  const struct {
    int id;
    TTipoRetorno tipo;
    int retorno;
  } casos[] = {{901, TTipoRetorno::trNaoPossuiSeguradora, -1},
               {902, TTipoRetorno::trNaoPossuiSeguradora, -1},
               {903, TTipoRetorno::trNaoPossuiSeguradora, -1},
               {904, TTipoRetorno::trNaoUtilizaWebService, 0},
               {999, TTipoRetorno::trNaoPossuiSeguradora, -1}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    // Checks the loading step by itself before the full call, which turns its code into the type:
    // -1 becomes trNaoPossuiSeguradora and 0 becomes trNaoUtilizaWebService.
    EXPECT_EQ(carregarDadosAverbacao(c.id).retorno, c.retorno);
    EXPECT_EQ(averbarCTe(0, c.id).tipoRetorno, c.tipo);
  }
  // Being refused is not enough: these rows must not cause any request either.
  EXPECT_TRUE(peer.Requisicoes().empty());
}

TEST_F(Averbacao, TextLatin1CannotHoldAndAMissingHostAreErrorsBeforeAnythingIsSent) {
  // The check mark has no place in ISO-8859-1, so the text cannot be converted without losing it,
  // and the call must fail instead of sending an altered document.
  banco.Exec({"UPDATE KORDA_FIS.CTE SET ARQUIVO_CTE = '<CTe Id=\"CTe" + kChave + "\">peso 10 t ✓</CTe>' WHERE ID_CTE = 900"});
  EXPECT_THROW(averbarCTe(0, 900), std::exception);
  // The stored XML still holds the check mark at this point, so the expected message shows that a
  // missing host is noticed before the text is converted.
  pasta.Write("averbacaoConfig.ini", "[Servico]\nHost=\n");
  try {
    averbarCTe(0, 900);
    ADD_FAILURE() << "sem erro";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("não configurado"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(peer.Requisicoes().empty());
}

// Pins the operations by position, name and arguments, since a request depends on that order. It
// needs neither the database nor the peer.
TEST(AverbacaoContrato, PortTypeOperationsAndAddresses) {
  const auto& ops = OperacoesAverbacao();
  ASSERT_EQ(ops.size(), 7u);
  EXPECT_EQ(ops[1].Nome, "averbaCTe20");
  EXPECT_EQ(ops[1].Argumentos, (std::vector<std::string>{"usuario", "senha", "codatm", "xmlCTe"}));
  EXPECT_EQ(ops[4].Argumentos.size(), 49u);
  EXPECT_EQ(ops[6].Argumentos.back(), "chaveresp");
  // A slash at the end of the host is not doubled: with or without it the path starts with a
  // single one. A host without its scheme is refused.
  EXPECT_EQ(EnderecoAverbacao("https://seguro.exemplo/"), "https://seguro.exemplo/20/index.soap");
  EXPECT_EQ(EnderecoWsdlAverbacao("https://seguro.exemplo"),
            "https://seguro.exemplo/20/index.soap?wsdl/averbaCTeRequest");
  EXPECT_THROW(EnderecoAverbacao("seguro.exemplo"), std::exception);
  // Given the description's address, the client still ends up with the plain service address: the
  // part from "?wsdl" on is dropped.
  auto s = obterServicoAverbacao(true, "https://seguro.exemplo/20/index.soap?wsdl/averbaCTeRequest");
  EXPECT_EQ(s->Cliente().URL, "https://seguro.exemplo/20/index.soap");
  EXPECT_EQ(s->Cliente().Encoding, "ISO-8859-1");
  // averbaCTe20 takes four arguments, so a call with two is an error.
  EXPECT_THROW(s->Chamar("averbaCTe20", {"a", "b"}), std::exception);
  EXPECT_THROW(s->Chamar("averbaMDFe", {}), std::exception);
}

}  // namespace
