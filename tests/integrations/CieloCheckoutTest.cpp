// The card checkout client against a loopback checkout service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "erpdb/Fixture.h"
#include "erpdb/SeedPedidos.h"
#include "integrations/CieloCheckout.h"
#include "integrations/Registro.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variant.h"
#include "peers/PedidoPeers.h"
#include "tests/platform/net/TestPki.h"

namespace {

// One constant feeds the peer's accepted credentials, the protected registry row and the search in
// TearDown. All three must use the same text, or the token requests are refused and the search
// looks for a text that was never in use.
const char* const kSegredo = "cli-s3gr3d0-77";

// Null gets a text of its own, so a comparison can tell a cleared column from one that holds an
// empty string.
std::string Show(const rtl::Variant& v) { return v.IsNull() ? "<null>" : rtl::VarToStr(v); }

// Uses only static functions, so it needs neither the database nor the peer. Code 0 stands for a
// word that is not recognised, which includes the empty word and "PAGO " with its trailing blank:
// the word is not trimmed before the lookup.
TEST(CieloCheckoutTabelas, PaymentWordsAndFieldSearch) {
  struct Palavra {
    const char* palavra;
    int codigo;
  } palavras[] = {{"Pending", 1}, {"pago", 2},       {"Paid", 2},       {"DENIED", 3},     {"Expirado", 4},
                  {"voided", 5},  {"Anulado", 5},    {"Not Finished", 6}, {"NÃO FINALIZADO", 6},
                  {"não finalizado", 0},  // only ASCII letters are upper-cased
                  {"Authorized", 7}, {"chargeback", 8}, {"", 0}, {"PAGO ", 0}};
  for (auto& p : palavras) EXPECT_EQ(TCieloCheckout::RetornaCodigoStatusCheckout(p.palavra), p.codigo) << p.palavra;

  // The key "Status " carries a trailing blank on purpose and must still be found as "status". The
  // two "brand" entries show that the search goes into arrays and that the first match wins.
  const std::string j = R"({"a":{"Status ":"x"},"lista":[{"brand":"Visa"},{"brand":"Master"}],"n":{"price":900}})";
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(j, "status"), "x");
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(j, "BRAND"), "Visa");
  // A JSON number comes back as its text, without quotes.
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(j, "price"), "900");
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(j, "falta"), "");
  // A root that is an array without objects gives an empty text, the same result as a missing
  // field.
  EXPECT_EQ(TCieloCheckout::getCamposJsonString("[1]", "a"), "");
}

// The registry's checkout API 81 at the peer with every resource, charge species 9 on the card
// checkout (10 % pre-authorization) and 8 not. Order 801 (species 9) was paid through link
// "lk-801" as checkout order "ON-801" with 10,00 pre-authorized; its receivables add up to 9,00.
class Checkout : public ::testing::Test {
 protected:
  // Runs before each test and builds the peer's side and the database's side of the same order.
  // Link "lk-801" and order number "ON-801" must match on both sides, because the client finds the
  // payment at the service through the values stored in PEDIDO.
  void SetUp() override {
    setenv("KORDA_INTEGRACAO_CA", TestPki().caPem.c_str(), 1);
    setenv("KORDA_FISCALKIT_KEY", "chave-de-teste-das-integracoes", 1);
    // The last argument is the token's lifetime in seconds; the token test measures the stored
    // expiry against it.
    peer.Credenciais("cliente-erp", kSegredo, 1200);
    peer.NovoLink({"lk-801", "https://pg.exemplo/lk-801", 1000, false});
    peers::CheckoutPeer::Pedido pago;
    pago.orderNumber = "ON-801";
    pago.linkId = "lk-801";
    // The peer counts in cents, so 1000 here is the same amount as VALOR 10 in the rows for order
    // 801.
    pago.unitPrice = 1000;
    pago.status = "Authorized";
    peer.NovoPedido(pago);
    // Order 802 has the card species but no link or order number yet, so it serves the link
    // creation and the checks for missing identifiers. Order 803 has an order number but species
    // 8, so it must fail on the species. History row 900 records the pre-authorized 10,00 of order
    // 801, and the tests that clear the history spare it.
    std::vector<std::string> s = {
        "INSERT INTO KORDA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) VALUES (81, "
        "'Checkout Cartao', '" + peer.Url() + "', 'cliente-erp', '" + integracoes::SegredoGuardado(kSegredo) + "')",
        "INSERT INTO KORDA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, PREC_ACRESC_PRE_AUTORIZADO, "
        "TIPO_INTEGRACAO_API, ID_INTEGRACAO_API) VALUES (9, 'Cartão de crédito', 10, 1, 81)",
        "INSERT INTO KORDA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO_INTEGRACAO_API) VALUES (8, "
        "'Boleto', 0)",
        "INSERT INTO KORDA_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (1001, 'KG', "
        "'Picanha')",
        "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, DESCRICAO, "
        "PESO_LIQUIDO) VALUES (1001, 1001, 'KG', 'Picanha bovina resfriada', 1.2)",
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, VALOR, ID_ESPECIE_COBRANCA, "
        "ID_LINK, ORDER_NUMBER_LINK, CARTAO_SITUACAO, SITUACAO) VALUES (801, 1, 5801, 10, 9, 'lk-801', 'ON-801', "
        "'A', 'A')",
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, VALOR, ID_ESPECIE_COBRANCA) "
        "VALUES (802, 1, 5802, 100, 9)",
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, VALOR, ID_ESPECIE_COBRANCA, "
        "ORDER_NUMBER_LINK) VALUES (803, 1, 5803, 100, 8, 'ON-803')",
        "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
        "TIPO_UNIDADE_MEDIDA, VALOR_UNITARIO) VALUES (8021, 802, 1001, 4, 'U', 20)",
        "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
        "QUANTIDADE_PESO, EXPEDIDO, TIPO_UNIDADE_MEDIDA, VALOR_UNITARIO) VALUES (8022, 802, 1001, 3, 2.5, 1, 'K', 8)",
        "INSERT INTO KORDA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, "
        "VALOR, STATUS) VALUES (900, 801, 'F', 10, 7)",
        "INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (8011, 4.5)",
        "INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (8012, 4.5)",
        "INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES "
        "(8011, 801)",
        "INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES "
        "(8012, 801)",
    };
    fx.Exec(s);
    erpdb::SeedRecursosCheckout(fx.Db(), 81, 810);
  }
  // Runs after each test: for every token the peer issued, all columns of the log and of the API
  // registry are searched for the plain token and the plain client secret. Code that writes a
  // request or an answer to INTEGRACAO_LOG must therefore mask both.
  void TearDown() override {
    for (const auto& t : peer.Tokens())
      for (const char* sql : {"SELECT * FROM KORDA_MAT.INTEGRACAO_LOG", "SELECT * FROM KORDA_MAT.INTEGRACAO_API"})
        for (auto& row : fx.Rows(sql))
          for (auto& v : row) {
            EXPECT_EQ(Show(v).find(t), std::string::npos) << sql;
            EXPECT_EQ(Show(v).find(kSegredo), std::string::npos) << sql;
          }
  }
  // "CARTAO_SITUACAO|SITUACAO|ID_LINK" of an order.
  std::string Estado(int pedido) {
    // The order must exist, since the first row is taken without a check. Order 801 as seeded
    // gives "A|A|lk-801".
    auto r = fx.Rows("SELECT CARTAO_SITUACAO, SITUACAO, ID_LINK FROM KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " +
                     std::to_string(pedido))[0];
    return Show(r[0]) + "|" + Show(r[1]) + "|" + Show(r[2]);
  }
  // "OPERACAO|VALOR|STATUS" of the order's history rows written here.
  std::vector<std::string> Historico(int pedido) {
    // The limit of 900 leaves out the rows that the tests insert themselves, 900 and 901, so a new
    // seeded row needs an ID from 900 up. Sorting by ID puts the row with the highest ID below
    // that limit last, which the tests read with back().
    std::vector<std::string> out;
    for (auto& r : fx.Rows("SELECT OPERACAO, VALOR, STATUS FROM KORDA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE "
                           "SEQUENCIAL_PEDIDO = " + std::to_string(pedido) +
                           " AND ID_HISTORICO_TRANSACAO_CARTAO < 900 ORDER BY ID_HISTORICO_TRANSACAO_CARTAO"))
      out.push_back(Show(r[0]) + "|" + Show(r[1]) + "|" + Show(r[2]));
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the client goes away before the
  // peer and the database it works with.
  erpdb::Fixture fx{"Data_Base", false};
  peers::CheckoutPeer peer{TestPki().serverCertPem, TestPki().serverKeyPem};
  TCieloCheckout checkout;
  // Output argument shared by all calls; the tests judge the returned text and the stored rows,
  // not this value.
  std::string retorno;
};

// The amount comes from the receivables and is compared with the 10,00 pre-authorized. Below it,
// the amount is sent in cents; when equal, the capture goes out without an amount; above it,
// nothing is sent. The order's state stays the same in all four cases, and only codes 2 and 7 add
// a history row.
TEST_F(Checkout, CaptureAsksForTheInvoiceAmountAndStoresOnlyAcceptedCodes) {
  struct Caso {
    const char* nome;
    // Each of the two receivables gets this value, so the sum is twice as large: 4.5 gives 9,00, 5
    // gives 10,00 and 5.01 gives 10,02, just above the limit.
    const char* titulos;  // the receivables' total
    int codigo;           // the status the service answers
    const char* resultado;
    const char* operacao;  // what reached the service; "" nothing
    std::vector<std::string> historico;
    const char* estado;
  } casos[] = {
      {"9,00 de 10,00", "4.5", 2, "OK", "capture?amount=900", {"V|9|2"}, "A|A|lk-801"},
      {"igual", "5", 7, "OK", "capture", {"V|10|7"}, "A|A|lk-801"},
      {"acima", "5.01", 2,
       "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.", "", {},
       "A|A|lk-801"},
      {"negada", "4.5", 3, "Erro ao capturar a transação: Transação não autorizada", "capture?amount=900", {},
       "A|A|lk-801"},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The update has no WHERE and so reaches both receivables. The delete removes what the
    // previous case stored but keeps row 900.
    fx.Exec({std::string("UPDATE KORDA_FIN.TITULO_RECEBER SET VALOR = ") + c.titulos,
             "DELETE FROM KORDA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO <> 900"});
    // This is a copy of the peer's order, so the changes take effect only once NovoPedido puts it
    // back.
    auto pedido = peer.PedidoDe("ON-801");
    pedido.codigoCaptura = c.codigo;
    // Without this, the operations of earlier cases would still be listed and the comparison with
    // a single entry would fail.
    pedido.operacoes.clear();
    peer.NovoPedido(pedido);
    EXPECT_EQ(checkout.CapturarTransacao("801", retorno), c.resultado);
    const auto feitas = peer.PedidoDe("ON-801").operacoes;
    // An empty operation text means the capture must be refused before it reaches the service.
    if (*c.operacao) EXPECT_EQ(feitas, std::vector<std::string>{c.operacao});
    else EXPECT_TRUE(feitas.empty());
    EXPECT_EQ(Historico(801), c.historico);
    EXPECT_EQ(Estado(801), c.estado);
  }
}

// Codes 0 and 9 lie just outside the known range of 1 to 8. Any code inside it cancels the order,
// even 1, while one outside leaves the state and the history untouched although the service was
// called.
TEST_F(Checkout, VoidStoresEveryKnownCodeAndRefusesTheRest) {
  struct Caso {
    int codigo;
    bool aceito;
  } casos[] = {{1, true}, {5, true}, {8, true}, {0, false}, {9, false}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    // An accepted case leaves the order at 'C', and the client refuses to void such an order
    // again, so each case starts from 'A'.
    fx.Exec({"UPDATE KORDA_VEN.PEDIDO SET CARTAO_SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 801",
             "DELETE FROM KORDA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO <> 900"});
    auto pedido = peer.PedidoDe("ON-801");
    pedido.codigoCancelamento = c.codigo;
    peer.NovoPedido(pedido);
    const std::string r = checkout.CancelarTransacao("801", retorno);
    if (c.aceito) {
      EXPECT_EQ(r, "OK");
      EXPECT_EQ(Estado(801), "C|A|lk-801");
      // The voided value is the receivables' total, 4,50 + 4,50 = 9,00, not the 10,00
      // pre-authorized.
      EXPECT_EQ(Historico(801), std::vector<std::string>{"C|9|" + std::to_string(c.codigo)});
    } else {
      EXPECT_EQ(r, "Situação da transação não reconhecida no retorno da API: " + std::to_string(c.codigo));
      EXPECT_EQ(Estado(801), "A|A|lk-801");
      EXPECT_TRUE(Historico(801).empty());
    }
  }
  // The last case was refused for its code, yet its void had reached the service, with the amount
  // in cents.
  EXPECT_EQ(peer.PedidoDe("ON-801").operacoes.back(), "void?amount=900");
  fx.Exec({"UPDATE KORDA_VEN.PEDIDO SET CARTAO_SITUACAO = 'C' WHERE SEQUENCIAL_PEDIDO = 801"});
  // The count taken before and after the call shows that an order already at 'C' is turned away
  // without any request.
  const size_t antes = peer.Http().Requests().size();
  EXPECT_EQ(checkout.CancelarTransacao("801", retorno), "A Transação já está cancelado no sistema Cielo, Verifique.");
  EXPECT_EQ(peer.Http().Requests().size(), antes);
}

TEST_F(Checkout, AnExpiredTokenIsRenewedAndStoredProtectedForItsLifetime) {
  // Taken before the first query, so that the stored expiry can be measured from the moment the
  // token was requested.
  const rtl::TDateTime antes = rtl::Now();
  ASSERT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("801", retorno), "OK");
  ASSERT_EQ(peer.Tokens().size(), 1u);
  auto api = fx.Rows("SELECT TOKEN, VALIDADE_TOKEN FROM KORDA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 81")[0];
  // The column holds the protected form, and SegredoLido must turn it back into the very token the
  // peer issued.
  EXPECT_EQ(integracoes::SegredoLido(Show(api[0])), peer.Tokens()[0]);
  const double validade = api[1].AsFloat();
  // Dates count in days, so the difference times 86400 gives seconds. The 1200 seconds may be off
  // by 30 to allow for the running time.
  EXPECT_NEAR((validade - antes) * 86400.0, 1200.0, 30.0);
  EXPECT_EQ(peer.Http().LastRequest().Header("Authorization"), "Bearer " + peer.Tokens()[0]);
  // In force: no second token. Expired: a new one.
  ASSERT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("801", retorno), "OK");
  EXPECT_EQ(peer.Tokens().size(), 1u);
  // Moves the expiry one day into the past, which forces a renewal without waiting.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET VALIDADE_TOKEN = SYSDATE - 1"});
  ASSERT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("801", retorno), "OK");
  EXPECT_EQ(peer.Tokens().size(), 2u);
  EXPECT_EQ(peer.Http().LastRequest().Header("Authorization"), "Bearer " + peer.Tokens()[1]);
  // The order-number query stored the payment as confirmed.
  EXPECT_EQ(Historico(801), (std::vector<std::string>{"F|10|7", "F|10|7", "F|10|7"}));

  // Refused credentials or no token resource: the operation fails and nothing is sent.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET VALIDADE_TOKEN = NULL"});
  // The peer now expects another secret while the registry keeps the old one, and the null expiry
  // above makes the client ask for a new token.
  peer.Credenciais("cliente-erp", "outro", 1200);
  const size_t pedidos = peer.Http().Requests().size();
  EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("801", retorno), "Falha ao gerar novo token.");
  fx.Exec({"DELETE FROM KORDA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'Token'"});
  EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("801", retorno), "Falha ao gerar novo token.");
  // The first failed call sent one token request and no query; the second, with the 'Token'
  // resource gone, sent nothing.
  EXPECT_EQ(peer.Http().Requests().size(), pedidos + 1);  // only the refused token request
  // One row for each of the three successful queries; the two failed ones added none.
  EXPECT_EQ(Historico(801).size(), 3u);
}

// Follows order 802 from link creation to deletion. The delete has to succeed at the service
// before the order loses its link, so a failed delete leaves the order and the link as they were.
TEST_F(Checkout, TheLinkIsCreatedFromTheOrderAndDeletedOnlyAtTheService) {
  ASSERT_EQ(checkout.CriarLinkPagamento("802", retorno), "OK");
  const auto req = peer.Http().LastRequest();
  EXPECT_EQ(req.Method, "POST");
  EXPECT_EQ(req.Path, "/api/links");
  // Price: 100,00 plus 10 % is 110,00, sent as "11000" cents. Weight: 4 x 1,2 kg + 2,5 kg = 7,3
  // kg, sent as "7300" grams. The product name is cut to 20 characters, and the item totals are 4
  // x 20 = 80,00 and 2,5 x 8 = 20,00.
  const auto corpo = nlohmann::json::parse(req.Body);
  // 100,00 raised by 10 %; 4 units of 1,2 kg not shipped plus 2,5 kg shipped.
  EXPECT_EQ(corpo.dump(),
            nlohmann::json::parse(R"J({"Type":"Asset","name":"Pedido (5802)","description":)J"
                                  R"J("Picanha bovina resfr - 4,800(KG) - R$ 80,00|)J"
                                  R"J(Picanha bovina resfr - 2,500(KG) - R$ 20,00|","showDescription":"true",)J"
                                  R"J("price":"11000","weight":"7300","shipping":{"type":"Free"},)J"
                                  R"J("SoftDescriptor":"Pedido5802"})J")
                .dump());
  // The comparison above ignores the order of the keys, since both sides are parsed and dumped
  // again. This one looks at the raw body, where "Type" must come right after the opening brace.
  EXPECT_EQ(req.Body.find("\"Type\""), 1u);
  // The peer chooses the link's ID, so the test reads it from the order instead of expecting a
  // fixed value.
  const std::string link = Show(fx.Scalar("SELECT ID_LINK FROM KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 802"));
  EXPECT_EQ(Estado(802), "P|E|" + link);
  // The history stores the raised amount, 110, not the order's 100.
  EXPECT_EQ(Historico(802), std::vector<std::string>{"A|110|1"});
  EXPECT_EQ(Show(fx.Scalar("SELECT COUNT(*) FROM KORDA_VEN.NOTIFICACAO_LINK_PGTO WHERE SEQUENCIAL_PEDIDO = 802")), "1");

  // Without its resource the delete is refused and the link kept.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'Outro' WHERE NOME_RECURSO = "
           "'ExcluirLinkPagamento'"});
  // The refusal has to leave the order, its link ID and the link at the peer unchanged, which the
  // next two checks confirm.
  EXPECT_NE(checkout.ExcluirLinkPagamento("802", retorno), "OK");
  EXPECT_EQ(Estado(802), "P|E|" + link);
  EXPECT_EQ(peer.Links().count(link), 1u);
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'ExcluirLinkPagamento' WHERE NOME_RECURSO = "
           "'Outro'"});
  EXPECT_EQ(checkout.ExcluirLinkPagamento("802", retorno), "OK");
  EXPECT_EQ(peer.Links().count(link), 0u);
  EXPECT_EQ(Estado(802), "C|E|<null>");
  // The deletion is recorded with status 5 and no value, unlike a void, which stores its amount.
  EXPECT_EQ(Historico(802).back(), "C|<null>|5");
}

TEST_F(Checkout, AGoneLinkOutOfForceIsStoredAsExpired) {
  // Works on a copy of the peer's links; NovoLink hands the changed one back under the same ID.
  auto links = peer.Links();
  links["lk-801"].gone = true;
  peer.NovoLink(links["lk-801"]);
  // In force: the answer is an error.
  fx.Exec({"INSERT INTO KORDA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, "
           "OPERACAO, VIGENCIA_AUTORIZACAO, VALOR, STATUS) VALUES (901, 801, 'A', SYSDATE + 1, 10, 1)"});
  // The authorization inserted above is valid for one more day, so a link missing at the service
  // counts as a failure and the order is not touched.
  EXPECT_NE(checkout.ConsultarPagamentoIDLink("801", retorno), "OK");
  EXPECT_EQ(Estado(801), "A|A|lk-801");
  // Out of force: expired.
  fx.Exec({"UPDATE KORDA_VEN.HISTORICO_TRANSACAO_CARTAO SET VIGENCIA_AUTORIZACAO = SYSDATE - 1 WHERE "
           "ID_HISTORICO_TRANSACAO_CARTAO = 901"});
  // With the validity one day past, the same answer from the service counts as a successful query.
  // The order is cancelled but keeps its link ID, and the history gets value 0 with status 4, the
  // code for "Expirado".
  EXPECT_EQ(checkout.ConsultarPagamentoIDLink("801", retorno), "OK");
  EXPECT_EQ(Estado(801), "C|C|lk-801");
  EXPECT_EQ(Historico(801).back(), "C|0|4");
  EXPECT_EQ(peer.Http().LastRequest().Path, "/api/links/lk-801/payments");
}

// The checks run in the client, before even a token is requested, so the peer's request list must
// stay empty.
TEST_F(Checkout, OrderChecksComeBeforeAnyRequest) {
  struct Caso {
    const char* pedido;
    const char* resultado;
  } casos[] = {{"999", "Pedido não foi encontrado, Verifique."},
               {"8x", "Pedido não foi encontrado, Verifique."},
               {"803", "Espécie de Cobrança não configurada para Checkout Cielo, Verifique."}};
  // "8x" is not a number and must give the same answer as the unknown order 999, not a database
  // error.
  for (auto& c : casos) EXPECT_EQ(checkout.CapturarTransacao(c.pedido, retorno), c.resultado) << c.pedido;
  // Order 802 passes the species check and fails only because it has no order number, and in the
  // next call no link ID.
  EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("802", retorno),
            "Order Number Link não gerado para o pedido, Verifique.");
  EXPECT_EQ(checkout.AtualizarLinkPagamento("802", retorno), "ID Link Checkout Cielo não localizado, Verifique.");
  EXPECT_TRUE(peer.Http().Requests().empty());
  // A resource not configured sends nothing and its store finds no answer.
  fx.Exec({"DELETE FROM KORDA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'CapturarTransacao'"});
  // Order 801 passes every check, so the failure comes only when the result is to be stored and
  // there is no answer to read.
  EXPECT_EQ(checkout.CapturarTransacao("801", retorno), "Retorno da API vazio. Por favor verifique.");
  EXPECT_TRUE(peer.Http().Requests().empty());
}

// Every fault of the service ends in a failure text and stores nothing; a late answer counts.
TEST_F(Checkout, EveryFaultOfTheServiceIsAFailure) {
  struct Caso {
    const char* nome;
    peers::FalhaPedido falha;
    int valor;
    bool ok;
  } casos[] = {{"recusa", peers::FalhaPedido::Recusa, 403, false},
               {"5xx", peers::FalhaPedido::Erro500, 0, false},
               {"malformado", peers::FalhaPedido::Malformado, 0, false},
               {"derrubada", peers::FalhaPedido::Derruba, 0, false},
               {"atrasada", peers::FalhaPedido::Atrasa, 300, true}};
  // With a valid token already stored, the faults below hit the payment query and not a token
  // request.
  ASSERT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("801", retorno), "OK");  // the token first
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Counting from before each call keeps the cases independent of the row stored by the first
    // query: the count stays at 1 through the four faults and reaches 2 with the delayed answer.
    const size_t antes = Historico(801).size();
    peer.Falha(c.falha, c.valor);
    const std::string r = checkout.ConsultarPagamentoCheckoutOrderNumber("801", retorno);
    if (c.ok) {
      EXPECT_EQ(r, "OK");
      EXPECT_EQ(Historico(801).size(), antes + 1);
    } else {
      // The exact text is left open, as the faults differ; what counts is that none is reported as
      // success and no history row appears.
      EXPECT_NE(r, "OK");
      EXPECT_EQ(Historico(801).size(), antes);
    }
  }
}

}  // namespace
