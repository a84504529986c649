// The reclassification message: the dataset-to-JSON converter and the post to a loopback webhook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "erpdb/Fixture.h"
#include "integrations/ConversorDataSetJson.h"
#include "integrations/Reclassificacao.h"
#include "integrations/Registro.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variant.h"
#include "tests/integrations/SaidaDeFerramenta.h"
#include "peers/PedidoPeers.h"
#include "tests/platform/net/TestPki.h"

namespace {

// Runs the dataset-to-JSON converter on in-memory rows, then drives Post_Reclassificacao against a
// seeded database and a local webhook peer. SetUp writes the registry entry that leads to the peer
// and the manifests to post. The webhook tests post by id, operation letter and kind, then judge
// the outcome by the returned text, the bodies the peer kept and the integration log. The returned
// text is not enough alone, because "OK" is also the answer when nothing was sent. JSON is
// compared as text, so key order and number formatting count too.
const char* const kSenha = "wh-s3nh@-9x";

// The output of jq with a filter over a JSON text.
std::string Jq(const std::string& json, const std::string& filtro) {
  // The -c flag keeps the result on one line, so it can be compared with a plain string. The
  // filter sits between single quotes in the command, so it must not contain one itself.
  return testes::SaidaDeFerramenta("jq -c '" + filtro + "'", json);
}

// Converts two rows, one with a value in each field and one left untouched, and compares the whole
// dump. The keys follow field order, not alphabetical order, so the converter's JSON type must
// preserve insertion order.
TEST(ConversorDataSetJson, EachFieldTypeGivesItsKindAndNullForm) {
  data::TClientDataSet ds;
  struct Campo {
    const char* nome;
    data::TFieldType tipo;
  } campos[] = {{"Texto", data::ftString},   {"Inteiro", data::ftInteger}, {"Real", data::ftFloat},
                {"Fixo", data::ftFMTBcd},    {"Quando", data::ftDateTime}, {"Dia", data::ftDate},
                {"Hora", data::ftTime},      {"Dinheiro", data::ftCurrency}, {"Bytes", data::ftBlob},
                {"Sim", data::ftBoolean},    {"Memo", data::ftMemo}};
  // The string field gets a size of 20; the other types are declared with 0.
  for (auto& c : campos) ds.FieldDefs().Add(c.nome, c.tipo, c.tipo == data::ftString ? 20 : 0);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("Texto")->SetAsString("Coxão mole");
  ds.FieldByName("Inteiro")->SetAsInteger(42);
  ds.FieldByName("Real")->SetAsFloat(1234.5);
  // A whole number in the fixed-point field must come out as 7, not 7.0.
  ds.FieldByName("Fixo")->SetAsFloat(7);
  // One timestamp feeds three fields, so the field type alone decides the text: date and time,
  // date only, or time only.
  const rtl::TDateTime quando = rtl::EncodeDateTime(2026, 12, 17, 8, 5, 9, 0);
  ds.FieldByName("Quando")->SetAsDateTime(quando);
  ds.FieldByName("Dia")->SetAsDateTime(quando);
  ds.FieldByName("Hora")->SetAsDateTime(quando);
  ds.FieldByName("Dinheiro")->SetAsCurrency(rtl::Currency::FromDouble(12.5));
  // The explicit length is needed because the first byte is NUL; built from the bare literal, the
  // string would be empty. The two bytes become [0,255].
  ds.FieldByName("Bytes")->SetAsString(std::string("\x00\xff", 2));
  ds.FieldByName("Sim")->SetAsBoolean(true);
  ds.FieldByName("Memo")->SetAsString("linha");
  ds.Post();
  // Posting without assigning anything leaves the fields null, which produces the second object of
  // the expected array.
  ds.Append();
  ds.Post();
  // Null has two forms here: text, memo, integer, real, boolean and blob fall back to an empty or
  // zero value, while fixed-point, dates, times and currency become JSON null. Currency with a
  // value is a string with a decimal comma, "12,50".
  EXPECT_EQ(integracoes::DataSetParaJson(ds).dump(),
            "[{\"texto\":\"Coxão mole\",\"inteiro\":42,\"real\":1234.5,\"fixo\":7,\"quando\":\"2026-12-17 08:05:09\","
            "\"dia\":\"2026-12-17\",\"hora\":\"08:05:09\",\"dinheiro\":\"12,50\",\"bytes\":[0,255],\"sim\":true,"
            "\"memo\":\"linha\"},"
            "{\"texto\":\"\",\"inteiro\":0,\"real\":0,\"fixo\":null,\"quando\":null,\"dia\":null,\"hora\":null,"
            "\"dinheiro\":null,\"bytes\":[],\"sim\":false,\"memo\":\"\"}]");

  // The variant field has no JSON kind. It comes after a convertible one, and the error must name
  // it in lower case, as the JSON keys are written.
  data::TClientDataSet outro;
  outro.FieldDefs().Add("Codigo", data::ftInteger);
  outro.FieldDefs().Add("Variavel", data::ftVariant);
  outro.CreateDataSet();
  outro.Append();
  outro.Post();
  // FAIL records the failure and returns from the test, so a missing exception is not mistaken for
  // the expected one in the catch below.
  try {
    integracoes::LinhaParaJson(outro);
    FAIL() << "a field without a JSON kind was converted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Cannot find type for field \"variavel\"");
  }
}

// A database whose registry points at the webhook peer, and the load manifest 7001 of two orders:
// order 71 issued on the 16th (batches of product 1001 booked under 2001, warehouse 5, and one of
// 1001 booked under itself), order 72 issued on the 15th (a batch of 1002 booked under 2001, warehouse 6).
// Manifest 7002 holds only a product booked under itself; manifest 7003 has no orders.
class Reclassificacao : public ::testing::Test {
 protected:
  // Members are constructed before SetUp runs, so peer.Url() can already go into the registry row.
  // The CA put in the environment comes from the same TestPki as the peer's certificate.
  void SetUp() override {
    setenv("KORDA_INTEGRACAO_CA", TestPki().caPem.c_str(), 1);
    setenv("KORDA_FISCALKIT_KEY", "chave-de-teste-das-integracoes", 1);
    // The peer is given the plain password, while the registry row stores what SegredoGuardado
    // makes of it.
    peer.Credenciais("erp.frigo", kSenha);
    // Rows 61 and 611 form the address: the URL comes from the first, and the second's
    // STORED_PROCEDURE is the path the peer later sees. Order 72 has the higher key but the
    // earlier date, so taking the first order instead of the earliest would show up in the posted
    // date.
    std::vector<std::string> s = {
        "INSERT INTO KORDA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) VALUES (61, "
        "'QuenmarWebhooks', '" + peer.Url() + "', 'erp.frigo', '" + integracoes::SegredoGuardado(kSenha) + "')",
        "INSERT INTO KORDA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
        "STORED_PROCEDURE) VALUES (611, 61, 'Reclassificacao', 'webhooks/reclassificacao')",
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, DATA_EMISSAO, "
        "SEQUENCIAL_ROMANEIO) VALUES (71, 1, 5071, TO_DATE('16/12/2026 10:20:30', 'DD/MM/YYYY HH24:MI:SS'), 7001)",
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, DATA_EMISSAO, "
        "SEQUENCIAL_ROMANEIO) VALUES (72, 1, 5072, TO_DATE('15/12/2026 07:00:00', 'DD/MM/YYYY HH24:MI:SS'), 7001)",
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, DATA_EMISSAO, "
        "SEQUENCIAL_ROMANEIO) VALUES (73, 1, 5073, TO_DATE('15/12/2026', 'DD/MM/YYYY'), 7002)",
    };
    // Materials and products share their numbers, so a code such as 1001 means the same goods in
    // both tables.
    for (int m : {1001, 1002, 2001})
      s.push_back("INSERT INTO KORDA_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (" +
                  std::to_string(m) + ", 'KG', 'Material " + std::to_string(m) + "')");
    for (int m : {1001, 1002, 2001})
      s.push_back("INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA) VALUES (" +
                  std::to_string(m) + ", " + std::to_string(m) + ", 'KG')");
    // item, order, batch product, stock-account product, warehouse, batch weights
    struct Item {
      // An item counts as reclassified when origem differs from destino. Weights are kept as text
      // so that they reach the SQL exactly as written.
      int item, pedido, origem, destino, almox;
      std::vector<const char*> pesos;
    } itens[] = {{711, 71, 1001, 2001, 5, {"20.5", "19.25"}}, {712, 71, 1001, 1001, 5, {"11"}},
                 {721, 72, 1002, 2001, 6, {"30.125"}},         {731, 73, 1001, 1001, 5, {"10"}}};
    // Runs on across the items to keep batch ids unique: 1 and 2 go to item 711, 3 to 712, 4 to
    // 721 and 5 to 731.
    int lote = 1;
    for (auto& i : itens) {
      const std::string it = std::to_string(i.item);
      s.push_back("INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
                  "VALUES (" + it + ", " + std::to_string(i.pedido) + ", " + std::to_string(i.destino) + ")");
      // The destination product is recorded here and on the order item; the origin is recorded on
      // the batch entry below.
      s.push_back("INSERT INTO KORDA_VEN.ITEM_PEDIDO_CONTA_ESTOQUE (ID_ITEM_PEDIDO_CONTA_ESTOQUE, "
                  "SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (" + it + ", " + it + ", " +
                  std::to_string(i.destino) + ")");
      // Each weight yields two rows sharing one number: the batch with its weight, and the entry
      // holding its origin product and warehouse.
      for (const char* peso : i.pesos) {
        const std::string l = std::to_string(lote++);
        s.push_back("INSERT INTO KORDA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, PESO) VALUES (" +
                    l + ", " + it + ", " + peso + ")");
        s.push_back("INSERT INTO KORDA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_PRODUTO, "
                    "CODIGO_ALMOXARIFADO) VALUES (" + l + ", " + l + ", " + std::to_string(i.origem) + ", " +
                    std::to_string(i.almox) + ")");
      }
    }
    fx.Exec(s);
  }
  // "identificador|chave|situacao" of each log row.
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    // Sorting by id lets the tests read back() as the latest log row.
    for (auto& r : fx.Rows("SELECT IDENTIFICADOR, CHAVE, SITUACAO FROM KORDA_MAT.INTEGRACAO_LOG ORDER BY "
                           "ID_INTEGRACAO_LOG"))
      out.push_back(rtl::VarToStr(r[0]) + "|" + rtl::VarToStr(r[1]) + "|" + rtl::VarToStr(r[2]));
    return out;
  }

  // gtest builds a new fixture object for each TEST_F; the fixed keys in SetUp and the exact
  // request and log counts rely on starting afresh.
  erpdb::Fixture fx{"Data_Base", false};
  peers::WebhookPeer peer{TestPki().serverCertPem, TestPki().serverKeyPem};
};

TEST_F(Reclassificacao, AShippedManifestPostsItsEarliestOrderAndEveryReclassifiedItem) {
  TReclassificacao r;
  ASSERT_EQ(r.Post_Reclassificacao("7001", "I", "FAT", "N"), "OK");
  // Asserted, not merely expected, because the next line indexes the first body.
  ASSERT_EQ(peer.Recebidos().size(), 1u);
  const std::string corpo = peer.Recebidos()[0];
  EXPECT_EQ(peer.Http().LastRequest().Path, "/webhooks/reclassificacao");
  // keys_unsorted reports keys in document order, whereas keys would sort them and hide a change
  // of order.
  EXPECT_EQ(Jq(corpo, "[keys_unsorted, (.dados|keys_unsorted), (.dados.itens[0]|keys_unsorted)]"),
            "[[\"documento\",\"operacao\",\"id_integracao\",\"dados\"],"
            "[\"codigo_empresa\",\"data\",\"documento\",\"itens\"],"
            "[\"codigo_produto_origem\",\"codigo_almoxarifado_origem\",\"id_endereco_origem\",\"codigo_produto_destino\","
            "\"codigo_almoxarifado_destino\",\"id_endereco_destino\",\"quantidade\",\"peso\"]]");
  // The id is passed in as text but must be posted as a JSON number.
  EXPECT_EQ(Jq(corpo, "[.documento, .operacao, (.id_integracao|type), .id_integracao]"),
            "[\"Reclassificacao\",\"insert\",\"number\",7001]");
  // The date is that of order 72, the earlier of the two, and the document is the prefix ROM plus
  // the manifest id.
  EXPECT_EQ(Jq(corpo, ".dados|del(.itens)"),
            "{\"codigo_empresa\":1,\"data\":\"2026-12-15 07:00:00\",\"documento\":\"ROM7001\"}");
  // unique collapses equal entries, so a single object in the result proves that the items agree
  // on their types: product codes are strings, warehouses are numbers.
  EXPECT_EQ(Jq(corpo, "[.dados.itens[]|map_values(type)]|unique"),
            "[{\"codigo_produto_origem\":\"string\",\"codigo_almoxarifado_origem\":\"number\",\"id_endereco_origem\":"
            "\"string\",\"codigo_produto_destino\":\"string\",\"codigo_almoxarifado_destino\":\"number\","
            "\"id_endereco_destino\":\"string\",\"quantidade\":\"number\",\"peso\":\"number\"}]");
  // Batches are grouped: item 711 gives quantity 2 and weight 20.5 + 19.25 = 39.75. Item 712 is
  // absent because its origin and destination are both 1001. An address is sent as a single space.
  EXPECT_EQ(Jq(corpo, "[.dados.itens[]|[.codigo_produto_origem, .codigo_produto_destino, .codigo_almoxarifado_origem, "
                      ".id_endereco_destino, .quantidade, .peso]]"),
            "[[\"1001\",\"2001\",5,\" \",2,39.75],[\"1002\",\"2001\",6,\" \",1,30.125]]");
  // Comparing the whole vector also proves that one post writes exactly one log row.
  EXPECT_EQ(Log(), std::vector<std::string>{"INCLUSÃO|7001|Integração Concluida"});
}

// The other kinds: a reclassification production table (801), an incoming invoice whose goods were
// received under a composition product (901) and a production table of a composed product (803).
TEST_F(Reclassificacao, EachKindPostsItsDocumentAndWhatPassesBetweenProducts) {
  // Each kind includes rows that must not count. For 901 the expected quantity 4 is 1 for the
  // plain receipt plus the 3 of QUANTIDADE_COMPOSICAO, not the 8 of QUANTIDADE; the weight is 50.5
  // + 20. For 803, product 1002 is no origin, since its movements are an entry and an exit of
  // zero.
  fx.Exec({
      "INSERT INTO KORDA_PCP.TABELA_PCP (ID_TABELA_PCP, OPERACAO, DATA_CRIACAO, CODIGO_EMPRESA) VALUES "
      "(801, 'C', TO_DATE('10/12/2026 09:15:00', 'DD/MM/YYYY HH24:MI:SS'), 1), "
      "(802, 'D', TO_DATE('10/12/2026', 'DD/MM/YYYY'), 1), "
      "(803, NULL, TO_DATE('13/12/2026 10:00:00', 'DD/MM/YYYY HH24:MI:SS'), 1)",
      // 801: the order of 1001 gives two batches of 2001 and one of itself, in warehouse 5.
      "INSERT INTO KORDA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, SEQUENCIAL_PRODUTO) VALUES "
      "(8011, 801, 1001), (8021, 802, 1001), (8031, 803, 2001)",
      "INSERT INTO KORDA_PCP.ITEM_ORDEM_PRODUCAO (ID_ITEM_ORDEM_PRODUCAO, ID_ORDEM_PRODUCAO, SEQUENCIAL_PRODUTO) "
      "VALUES (80111, 8011, 2001), (80112, 8011, 1001), (80211, 8021, 2001)",
      "INSERT INTO KORDA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, ID_ITEM_ORDEM_PRODUCAO, PESO, "
      "CODIGO_ALMOXARIFADO) VALUES (801101, 0, 80111, 15.5, 5), (801102, 0, 80111, 14.25, 5), (801103, 0, 80112, 9, "
      "5), (802101, 0, 80211, 3, 5)",
      // 901: product 2001, made of 1002, received twice (once by composition) on an invoice of 1002.
      "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_EMPRESA, DATA_ENTRADA) "
      "VALUES (901, 4501, 1, TO_DATE('12/12/2026', 'DD/MM/YYYY'))",
      "INSERT INTO KORDA_MAT.ITEM_NOTA_ENTRADA (SEQUENCIAL_ITEM_NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
      "CODIGO_MATERIAL) VALUES (9011, 901, 1002)",
      "INSERT INTO KORDA_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO, CODIGO_ALMOXARIFADO) VALUES "
      "(2001, 1002, 7), (2001, 1001, 7)",
      "INSERT INTO KORDA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9011, 901)",
      "INSERT INTO KORDA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
      "SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, CODIGO_ALMOXARIFADO, RECEBIDO_COMPOSICAO, QUANTIDADE_COMPOSICAO) VALUES "
      "(90111, 9011, 2001, 50.5, 0, 6, 0, NULL), (90112, 9011, 2001, 20, 8, 6, 1, 3)",
      // 803: two deboning weighings of the composed 2001 (warehouse 7); only 1001 left stock.
      "UPDATE KORDA_VEN.PRODUTO SET CODIGO_ALMOXARIFADO = 7 WHERE SEQUENCIAL_PRODUTO = 2001",
      "INSERT INTO KORDA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, NUMERO, PESO) VALUES "
      "(80311, 8031, 1, 100.5), (80312, 8031, 2, 99.5)",
      "INSERT INTO KORDA_MAT.MOVIMENTO_ESTOQUE (ID_MOVIMENTO_ESTOQUE, ID_TABELA_PCP, CODIGO_MATERIAL, TIPO_MOVIMENTO, "
      "CLASSIFICACAO, QUANTIDADE) VALUES (1, 803, 1001, 'S', 'R', 2), (2, 803, 1002, 'E', 'R', 2), "
      "(3, 803, 1002, 'S', 'R', 0)",
  });
  // The items are listed as bare values in key order: origin product, warehouse and address, the
  // same three for the destination, then quantity and weight.
  struct Caso {
    const char *id, *tipo, *dados, *itens;
  } casos[] = {
      {"801", "OP", "{\"codigo_empresa\":1,\"data\":\"2026-12-10 09:15:00\",\"documento\":\"OP801\"}",
       "[[\"1001\",5,\" \",\"2001\",5,\" \",2,29.75]]"},
      {"901", "NF", "{\"codigo_empresa\":1,\"data\":\"2026-12-12 00:00:00\",\"documento\":\"NE901\"}",
       "[[\"1002\",6,\" \",\"2001\",6,\" \",4,70.5]]"},
      {"803", "EP", "{\"codigo_empresa\":1,\"data\":\"2026-12-13 10:00:00\",\"documento\":\"EP803\"}",
       "[[\"1001\",7,\" \",\"2001\",7,\" \",2,200]]"},
  };
  TReclassificacao r;
  for (auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    ASSERT_EQ(r.Post_Reclassificacao(c.id, "I", c.tipo, "N"), "OK");
    // The peer accumulates bodies across the loop, so the current one is the last.
    const std::string corpo = peer.Recebidos().back();
    EXPECT_EQ(Jq(corpo, "[.documento, .id_integracao, (.dados|keys_unsorted)]"),
              std::string("[\"Reclassificacao\",") + c.id + ",[\"codigo_empresa\",\"data\",\"documento\",\"itens\"]]");
    EXPECT_EQ(Jq(corpo, ".dados|del(.itens)"), c.dados);
    EXPECT_EQ(Jq(corpo, "[.dados.itens[]|[.[]]]"), c.itens);
    EXPECT_EQ(Log().back(), std::string("INCLUSÃO|") + c.id + "|Integração Concluida");
  }
  // A table of another operation is no reclassification; neither is a table of the other kind.
  const size_t postados = peer.Recebidos().size();
  EXPECT_EQ(r.Post_Reclassificacao("802", "I", "OP", "N"), "OK");
  EXPECT_EQ(r.Post_Reclassificacao("801", "I", "EP", "N"), "OK");
  EXPECT_EQ(r.Post_Reclassificacao("901", "I", "OP", "N"), "OK");
  EXPECT_EQ(peer.Recebidos().size(), postados);
}

TEST_F(Reclassificacao, TheOperationLetterNamesTheMessageAndTheLogWordButAlwaysPosts) {
  // One letter selects two words: operacao goes into the message, palavra into the log. The letter
  // "I", giving insert and INCLUSÃO, is covered by the tests above.
  struct Caso {
    const char* letra;
    const char* operacao;
    const char* palavra;
  } casos[] = {{"U", "update", "ALTERAÇÃO"}, {"D", "delete", "EXCLUSÃO"}};
  TReclassificacao r;
  for (auto& c : casos) {
    ASSERT_EQ(r.Post_Reclassificacao("7001", c.letra, "FAT", "N"), "OK") << c.letra;
    // Even a deletion is sent as POST; the receiver learns the operation from the body.
    EXPECT_EQ(peer.Http().LastRequest().Method, "POST");
    EXPECT_EQ(Jq(peer.Recebidos().back(), ".operacao"), std::string("\"") + c.operacao + "\"");
    EXPECT_EQ(Log().back(), std::string(c.palavra) + "|7001|Integração Concluida");
  }
}

TEST_F(Reclassificacao, NothingToSendAndBadInputAreToldApart) {
  // 7003 has no orders and gives "OK", while 7002 has an order whose one item keeps its product,
  // which gives the not-found text. A malformed or empty id is echoed at the end of its message.
  struct Caso {
    const char* id;
    const char* tipo;
    const char* resultado;
  } casos[] = {
      {"7003", "FAT", "OK"},  // a manifest without orders: nothing to reclassify
      {"7002", "FAT", "Não foi encontrado o item para a Reclassificacao informada: 7002"},
      {"70x1", "FAT", "O id da Reclassificacao informado não é um número: 70x1"},
      {"", "FAT", "O id da Reclassificacao informado não é um número: "},
      {"7001", "XX", "Tipo de Reclassificacao não suportado: XX"},
      {"7001", "OP", "OK"},  // no production table 7001
  };
  TReclassificacao r;
  for (auto& c : casos) EXPECT_EQ(r.Post_Reclassificacao(c.id, "I", c.tipo, "N"), c.resultado) << c.id << c.tipo;
  // None of the cases above may reach the webhook or leave a log row, including those that return
  // an error text.
  EXPECT_TRUE(peer.Http().Requests().empty());
  EXPECT_TRUE(Log().empty());

  // Without a URL, even manifest 7001, which has items to send, returns "OK" and makes no request.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET URL = NULL"});
  EXPECT_EQ(r.Post_Reclassificacao("7001", "I", "FAT", "N"), "OK");
  EXPECT_TRUE(peer.Http().Requests().empty());
}

// Every fault of the webhook ends in a failure text, never in "OK"; an answer that came late counts.
TEST_F(Reclassificacao, EveryFaultOfTheWebhookIsAFailure) {
  const std::string foraDoPadrao =
      "Atenção Json fora do padrão esperado pelo Quenmar ERP! Campos esperados: status e message, por favor verifique!";
  struct Caso {
    const char* nome;
    peers::FalhaPedido falha;
    int valor;
    std::string esperado;  // empty: any text other than "OK"
  } casos[] = {
      {"recusa", peers::FalhaPedido::Recusa, 422, "{\"message\":\"Requisição recusada\",\"status\":\"Erro\"}"},
      {"5xx", peers::FalhaPedido::Erro500, 0, "{\"message\":\"Erro interno do servidor\",\"status\":\"Erro\"}"},
      {"malformado", peers::FalhaPedido::Malformado, 0, foraDoPadrao},
      {"derrubada", peers::FalhaPedido::Derruba, 0, ""},
      {"atrasada", peers::FalhaPedido::Atrasa, 300, "OK"},
  };
  TReclassificacao r;
  for (auto& c : casos) {
    peer.Falha(c.falha, c.valor);
    const std::string resultado = r.Post_Reclassificacao("7001", "I", "FAT", "N");
    // A dropped connection has no fixed wording to compare, so any result other than "OK" passes.
    if (c.esperado.empty()) EXPECT_NE(resultado, "OK") << c.nome;
    else EXPECT_EQ(resultado, c.esperado) << c.nome;
  }
  // Here the result is the bare message text, whereas the refusal and the server error above
  // return the JSON object whole.
  peer.Resposta("Erro", "Produto 2001 não cadastrado", "mensagem");
  EXPECT_EQ(r.Post_Reclassificacao("7001", "I", "FAT", "N"), "Produto 2001 não cadastrado");

  // The peer now wants another password while the registry still holds the first, so the call is
  // rejected for its credentials.
  peer.Credenciais("erp.frigo", "outra-senha");
  EXPECT_EQ(r.Post_Reclassificacao("7001", "I", "FAT", "N"),
            "{\"message\":\"Credenciais inválidas\",\"status\":\"Erro\"}");
  const auto log = Log();
  // Stops the test before back() is called on an empty vector.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "INCLUSÃO|7001|Integração Pendente (Cliente)");
  // Selecting all columns searches the complete log for the plain password, which must not appear
  // in any value, even after the failed calls.
  for (auto& row : fx.Rows("SELECT * FROM KORDA_MAT.INTEGRACAO_LOG"))
    for (auto& v : row) EXPECT_EQ(rtl::VarToStr(v).find(kSenha), std::string::npos);
}

}  // namespace
