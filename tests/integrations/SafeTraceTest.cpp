// The traceability send: the order's document, the test library loaded from its setting, and the
// loopback traceability service behind it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "erpdb/Fixture.h"
#include "erpdb/Schema.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "integrations/IntegracaoSafeTrace.h"
#include "integrations/Registro.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Variant.h"
#include "tests/integrations/SaidaDeFerramenta.h"
#include "peers/PedidoPeers.h"
#include "tests/platform/net/TestPki.h"

namespace {

// Known to the peer in clear and stored protected in PARAMETROS. The first send test searches the
// order's stored rows for it.
const char* const kSenha = "st-s3nh@-41";

std::string Show(const rtl::Variant& v) { return v.IsNull() ? "<null>" : rtl::VarToStr(v); }

// xmllint --xpath over an XML text.
std::string XPath(const std::string& xml, const std::string& expr) {
  // The expression stands between single quotes on the command line, so the expressions in this
  // file must write their own literals with double quotes.
  return testes::SaidaDeFerramenta("xmllint --xpath '" + expr + "'", xml);
}

TEST(SafeTraceXml, ElementsInDeclarationOrderAndWeightsWrittenWhole) {
  // Only a few members are set, so the text also shows what the others become: empty elements or
  // their defaults, never left out.
  safetrace::pedido p;
  p.numeroPedido = "601";
  safetrace::caixa c;
  // Peso groups thousands with commas and writes three decimals: 12345678.5 becomes
  // "12,345,678.500" and no digit is lost to an exponent.
  c.pesoLiquidoProduto = safetrace::Peso(12345678.5);
  c.nomeProduto = "Coxão & cia";
  p.caixas.push_back(c);
  safetrace::romaneio r;
  r.pedidos.push_back(p);
  const std::string texto = safetrace::GerarXmlSafeTrace(r);
  EXPECT_EQ(texto.rfind("<?xml version=\"1.0\"?>\n<pedidos><pedido><tipoProteina/><numeroPedido>601</numeroPedido>", 0),
            0u);
  // The test never sets codigoArquivo, so the 2 is its default. The empty list of entries is
  // written as an empty element before the boxes.
  EXPECT_NE(texto.find("<entradas/><caixas><caixa><codigoArquivo>2</codigoArquivo>"), std::string::npos);
  // The ampersand is escaped and the accented letters stay as UTF-8 at this stage.
  EXPECT_NE(texto.find("<nomeProduto>Coxão &amp; cia</nomeProduto><pesoLiquidoProduto>12,345,678.500<"),
            std::string::npos);
  EXPECT_NE(texto.find("<loteDesossa><inter/></loteDesossa>"), std::string::npos);
  // The generator takes an order as well as a manifest. An order becomes the root element itself,
  // without the XML of the surrounding list; that is the form the service receives.
  EXPECT_EQ(safetrace::GerarXmlSafeTrace(p).rfind("<?xml version=\"1.0\"?>\n<pedido>", 0), 0u);
  EXPECT_EQ(safetrace::Peso(0.5), "0.500");
}

// Company 1 integrates with the peer. Manifest 6001: order 601 of customer 10 (inactive, but its
// head office has the active customer 11) with two batches on two invoices, one deboned from a
// quarter of animal 12 of slaughter batch 7; order 602 of customer 12, who takes no part.
class SafeTrace : public ::testing::Test {
 protected:
  // Prepares the three settings, the peer's credentials and the whole chain of rows from the order
  // back to the farm.
  void SetUp() override {
    setenv("KORDA_INTEGRACAO_CA", TestPki().caPem.c_str(), 1);
    setenv("KORDA_FISCALKIT_KEY", "chave-de-teste-das-integracoes", 1);
    // The library is named by its full path; a bare file name is refused, as the last test of this
    // class shows.
    setenv(safetrace::kBibliotecaSetting, (std::string(KORDA_BINARY_DIR) + "/peers/libkorda_safetrace_teste.so").c_str(), 1);
    peer.Credenciais("frigo.st", kSenha);
    // Batch 1 leads to its animal through production table 700, order 7001, weighing 71, entry
    // batch 50 and quarter 1 to slaughter record 500. Batch 2 has no production table, so it gives
    // boxes but no animal. Several values are longer or otherwise written than the document wants:
    // product name, box number, CNPJ punctuation, blanks around the user.
    fx.Exec({
        "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CIDADE, CGC, SIF) VALUES (1, 'Frigorífico "
        "Rastro Ltda', 'MS', 'Campo Grande', '12.345.678/0001-95', 4507)",
        "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, INTEGRA_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, "
        "SENHA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE, ID_AUTO_TEXTO_SAFE_TRACE) VALUES (1, 1, '" + peer.Url() +
            "', ' frigo.st ', '" + integracoes::SegredoGuardado(kSenha) + "', 'qualidade@frigo.example', 5)",
        "INSERT INTO KORDA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) VALUES (5, "
        "'Rastreabilidade', 'erp@frigo.example')",
        "INSERT INTO KORDA.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, MENSAGEM) VALUES (5, 5, 'Romaneio "
        "<Sequencial_Romaneio> não enviado: ')",
        "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, CGC_MATRIZ, ATIVO_SAFE_TRACE) VALUES (10, "
        "'Açougue Filial', '11.222.333/0002-62', '11.222.333/0001-81', 0)",
        "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, CGC_MATRIZ, ATIVO_SAFE_TRACE) VALUES (11, "
        "'Açougue Matriz', '11.222.333/0001-81', NULL, 1)",
        "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ATIVO_SAFE_TRACE) VALUES (12, 'Outro', "
        "'99.888.777/0001-66', 0)",
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, "
        "SEQUENCIAL_ROMANEIO) VALUES (601, 1, 7601, 10, 6001)",
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, "
        "SEQUENCIAL_ROMANEIO) VALUES (602, 1, 7602, 12, 6001)",
        "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_BARRA) VALUES (1001, 'Contrafilé bovino "
        "resfriado embalado a vácuo', '7891234567895')",
        "INSERT INTO KORDA_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PADRAO, EAN) VALUES (1001, 1, '13', "
        "'7890000000017')",
        "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES "
        "(6011, 601, 1001)",
        "INSERT INTO KORDA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, PESO) VALUES (1, 6011, "
        "12.5), (2, 6011, 10000.25)",
        "INSERT INTO KORDA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF, DATA_PRODUCAO, "
        "DATA_ABATE, NUMERO_CAIXA, ID_TABELA_PCP, ID_PALLET_EXPEDICAO) VALUES "
        "(1, 1, '4507', TO_DATE('2026-12-10 08:30:00', 'YYYY-MM-DD HH24:MI:SS'), TO_DATE('2026-12-08', "
        "'YYYY-MM-DD'), 'CX000000000000000123', 700, 55), "
        "(2, 2, '4507', TO_DATE('2026-12-11 09:00:00', 'YYYY-MM-DD HH24:MI:SS'), NULL, 'CX2', NULL, 55), "
        "(50, 0, '4507', NULL, NULL, NULL, NULL, NULL)",
        "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES "
        "(1, 1, 9001, 601), (2, 1, 9002, 601)",
        "INSERT INTO KORDA_PCP.TABELA_PCP (ID_TABELA_PCP) VALUES (700)",
        "INSERT INTO KORDA_PCP.FAMILIA (ID_FAMILIA, DESCRICAO) VALUES (1, 'Traseiro')",
        "INSERT INTO KORDA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, ID_FAMILIA) VALUES (7001, 700, 1)",
        "INSERT INTO KORDA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA, NUMERO, DATA) "
        "VALUES (71, 7001, 50, 31, TO_DATE('2026-12-10 06:00:00', 'YYYY-MM-DD HH24:MI:SS'))",
        "INSERT INTO KORDA_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_REGISTRO_ABATE, BANDA) VALUES (1, 50, 500, "
        "2)",
        "INSERT INTO KORDA_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA) VALUES (40, 7, TO_DATE('2026-12-08 "
        "05:00:00', 'YYYY-MM-DD HH24:MI:SS'))",
        "INSERT INTO KORDA_PEC.QUALIDADE_CARCACA (ID_QUALIDADE_CARCACA, DESCRICAO) VALUES (1, 'Mediano')",
        "INSERT INTO KORDA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIAL_ABATE_LOTE, SEXO, "
        "QTDE_DENTES, ID_QUALIDADE_CARCACA, ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (500, 40, 12, 'M', 4, 1, "
        "60, 1)",
        "INSERT INTO KORDA_PEC.PESAGEM_CARCACA (ID_REGISTRO_ABATE, PESO1, PESO2) VALUES (500, 130.5, 128.25)",
        "INSERT INTO KORDA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL) VALUES (60, 80)",
        "INSERT INTO KORDA_PEC.NOTA_PRODUTOR (ID_NOTA_PRODUTOR, ID_ORDEM_COMPRA_GADO, NUMERO) VALUES (1, 60, 111), "
        "(2, 60, 222)",
        "INSERT INTO KORDA_PEC.GRUPO_ESPECIE (ID_GRUPO_ESPECIE, DESCRICAO) VALUES (1, 'Bovino')",
        "INSERT INTO KORDA_PEC.RECEPCAO_GADO (ID_RECEPCAO_GADO, ID_ORDEM_COMPRA_GADO, GTA, ID_GRUPO_ESPECIE) VALUES "
        "(1, 60, '123456', 1)",
        "INSERT INTO KORDA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, ID_ENTIDADE, CEP, NIRF, CAR, "
        "NUMERO) VALUES (80, 'Fazenda Boa Vista', 90, '79000-000', '1234567-8', 'MS-5002704-ABC', '321')",
        "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (90, 'João Pecuarista', "
        "'123.456.789-09')",
        "INSERT INTO KORDA_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, LATITUDE, LONGITUDE) VALUES (5002704, 'Campo Grande', "
        "'MS', '-20.4697', '-54.6201')",
        "INSERT INTO KORDA_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('79000-000', 5002704)",
    });
  }
  // Raises when the send fails; returns the text of the failure or "" on success.
  std::string Envia() {
    // Filled beforehand, so that finding it empty after a success proves that the call cleared it.
    std::string buffer = "x";
    try {
      // The third and fourth arguments are the company and the manifest. The second makes the call
      // store the document before it is read back for sending; another test passes false.
      EnviarRomaneioSafeTrace(buffer, true, 1, 6001);
    } catch (const std::exception& e) {
      return e.what();
    }
    // Reached only when nothing was raised; after a failure the content of the buffer is left
    // unchecked.
    EXPECT_TRUE(buffer.empty());
    return "";
  }
  // The tests expect "E" after a successful send and "P" after a failed one.
  std::string SituacaoRomaneio() {
    return Show(fx.Scalar("SELECT SITUACAO FROM KORDA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 6001"));
  }
  // The count comes back as text, so it is compared with "1" or with std::to_string.
  std::string Contagem(const std::string& tabela) { return Show(fx.Scalar("SELECT COUNT(*) FROM " + tabela)); }

  erpdb::Fixture fx{"Data_Base", false};
  peers::SafeTracePeer peer{TestPki().serverCertPem, TestPki().serverKeyPem};
};

TEST_F(SafeTrace, TheQualifyingOrderGoesWithItsBoxesAndAnimalsAndARerunUpdatesItsRows) {
  ASSERT_EQ(Envia(), "");
  // The manifest has two orders but one document arrives, because the customer of order 602 takes
  // no part and order 601 qualifies through its head office.
  ASSERT_EQ(peer.Recebidos().size(), 1u);
  // The library hands the document over in the ANSI code page.
  const std::string xml = rtl::Cp1252ToUtf8(peer.Recebidos()[0]);
  EXPECT_EQ(peer.Http().LastRequest().Header("Authorization").rfind("Basic ", 0), 0u);
  // The root is a single order and its number is the sequential 601; the boxes below carry the
  // commercial number 7601 instead.
  EXPECT_EQ(XPath(xml, "string(/pedido/numeroPedido)"), "601");
  // These come from four places: the SIF from the company, the e-mail from the recipient in
  // PARAMETROS, a fixed service name, and the protein from the species group of the cattle
  // reception.
  EXPECT_EQ(XPath(xml, "concat(/pedido/sifFrigorifico, \"|\", /pedido/emailRetorno, \"|\", /pedido/siglaWebService, "
                       "\"|\", /pedido/tipoProteina)"),
            "4507|qualidade@frigo.example|SAFETRACE|Bovino");
  // Two batches on two invoices: four boxes.
  EXPECT_EQ(XPath(xml, "count(/pedido/caixas/caixa)"), "4");
  // The product name is cut to 25 characters and the box number loses its final 123. The EAN comes
  // from PRODUTO_EAN and not from the product's own bar code. The CNPJ is reduced to digits and is
  // that of customer 10 itself, not of the head office that made the order qualify.
  EXPECT_EQ(XPath(xml, "concat(//caixa[1]/numeroPedido, \"|\", //caixa[1]/codigoProduto, \"|\", //caixa[1]/nomeProduto, "
                       "\"|\", //caixa[1]/pesoLiquidoProduto, \"|\", //caixa[1]/idCaixa, \"|\", //caixa[1]/dataDesossa, "
                       "\"|\", //caixa[1]/loteDesossa/inter, \"|\", //caixa[1]/numeroNota, \"|\", //caixa[1]/palete, "
                       "\"|\", //caixa[1]/cnpjDestino)"),
            "7601|7890000000017|Contrafilé bovino resfria|12.500|CX0000000000000|2026-12-10 08:30:00 UTC|2026-12-08 "
            "UTC|9001|55|11222333000262");
  // Boxes run by batch and then by invoice: 1 and 2 are batch 1 on invoices 9001 and 9002, 3 and 4
  // are batch 2. That is why box 3 shows the second weight.
  EXPECT_EQ(XPath(xml, "string(//caixa[2]/numeroNota)"), "9002");
  EXPECT_EQ(XPath(xml, "string(//caixa[3]/pesoLiquidoProduto)"), "10,000.250");
  // Batch 2 has no slaughter date, so the element is there but empty.
  EXPECT_EQ(XPath(xml, "string(//caixa[3]/loteDesossa/inter)"), "");
  // The animal is listed once although its batch appears in two boxes.
  EXPECT_EQ(XPath(xml, "count(//entrada)"), "1");
  // Here numeroPedido is production table 700. The quarter has BANDA 2, so the weight is PESO2,
  // 128.25 and not 130.5. Of the producer invoices 111 and 222 the entry carries 222. The owner
  // comes from the farm's entity, and the city is found through the farm's CEP.
  EXPECT_EQ(XPath(xml, "concat(//entrada/numeroPedido, \"|\", //entrada/dataAbate, \"|\", //entrada/loteAbate, \"|\", "
                       "//entrada/sequencialAbateLote, \"|\", //entrada/idBanda, \"|\", //entrada/pesoCarcacaQuente, "
                       "\"|\", //entrada/loteDesossa, \"|\", //entrada/nomeQuarto, \"|\", //entrada/razaoSocialPropriedade, "
                       "\"|\", //entrada/cnpjPropriedade, \"|\", //entrada/municipioPropriedade, \"|\", "
                       "//entrada/nfPropriedade, \"|\", //entrada/GTA, \"|\", //entrada/cnpjFrigorifico)"),
            "700|2026-12-08 05:00:00 UTC|7|12|2|128.250|31|Traseiro|João Pecuarista|12345678909|Campo Grande|222|"
            "123456|12345678000195");
  EXPECT_EQ(SituacaoRomaneio(), "E");
  EXPECT_EQ(Show(fx.Scalar("SELECT SITUACAO FROM KORDA_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = 601")), "E");
  EXPECT_NE(Show(fx.Scalar("SELECT DATA_ENVIO FROM KORDA_VEN.SAFETRACE")), "<null>");
  // What is stored for the manifest has the list as its root, while the service received the order
  // alone.
  EXPECT_EQ(Show(fx.Scalar("SELECT XML_REMESSA FROM KORDA_VEN.SAFETRACE")).rfind("<?xml version=\"1.0\"?>\n<pedidos>", 0),
            0u);
  // A second run updates the rows it wrote.
  ASSERT_EQ(Envia(), "");
  // Still one row for the manifest and one for the order: sending again must not insert a second
  // pair.
  EXPECT_EQ(Contagem("KORDA_VEN.SAFETRACE"), "1");
  EXPECT_EQ(Contagem("KORDA_VEN.SAFETRACE_PEDIDO"), "1");
  EXPECT_EQ(Contagem("KORDA.NOTIFICACAO"), "0");
  for (auto& row : fx.Rows("SELECT * FROM KORDA_VEN.SAFETRACE_PEDIDO"))
    for (auto& v : row) EXPECT_EQ(Show(v).find(kSenha), std::string::npos);
}

// The screens send inside their own transaction: the document stored there is the one sent, and an
// order whose document cannot be read is a failure, never marked sent.
TEST_F(SafeTrace, TheDocumentIsReadWhereItWasStoredAndNoDocumentIsAFailure) {
  // The rows written by the send are not yet committed, so the document can only be found if it is
  // read back on the connection that stored it.
  fx.Db().StartTransaction();
  ASSERT_EQ(Envia(), "");
  fx.Db().Commit();
  ASSERT_EQ(peer.Recebidos().size(), 1u);
  EXPECT_EQ(XPath(rtl::Cp1252ToUtf8(peer.Recebidos()[0]), "string(/pedido/numeroPedido)"), "601");
  EXPECT_EQ(SituacaoRomaneio(), "E");

  // Not stored this time and nothing stored before: nothing reaches the service.
  fx.Exec({"DELETE FROM KORDA_VEN.SAFETRACE_PEDIDO"});
  std::string buffer;
  std::string erro;
  try {
    // With false nothing is stored, and the stored order row has just been deleted, so there is no
    // document to read.
    EnviarRomaneioSafeTrace(buffer, false, 1, 6001);
  } catch (const std::exception& e) {
    erro = e.what();
  }
  // The text names both order and manifest and says that nothing was sent, so the user knows that
  // a new send is still needed.
  EXPECT_EQ(erro, "Falha no envio do XML. Erro: Nenhum documento Safe Trace foi lido para o pedido 601 do romaneio "
                  "6001; nada foi enviado.");
  // The one document is that of the first send; the failed call added none.
  EXPECT_EQ(peer.Recebidos().size(), 1u);
  // The "E" left by the first send is replaced, so a manifest does not keep looking sent after a
  // later failure.
  EXPECT_EQ(SituacaoRomaneio(), "P");
  EXPECT_EQ(Contagem("KORDA.NOTIFICACAO"), "1");
}

// The answers of the service and the faults of the exchange: a failure marks the manifest pending,
// queues one notification and raises; anything else is a success.
TEST_F(SafeTrace, AFailedSendMarksTheManifestPendingAndQueuesTheNotification) {
  // The service can refuse in its text alone: "falha x" arrives without any HTTP fault and still
  // fails, while "Recebido" and an empty answer pass. What valor means depends on the fault; for
  // Recusa it is the status 403. A late answer is still a success.
  struct Caso {
    const char* nome;
    peers::FalhaPedido falha;
    int valor;
    const char* resposta;
    bool ok;
  } casos[] = {
      {"resposta vazia", peers::FalhaPedido::Nenhuma, 0, "", true},
      {"falha x", peers::FalhaPedido::Nenhuma, 0, "falha x", false},
      {"atrasada", peers::FalhaPedido::Atrasa, 300, "Recebido", true},
      {"5xx", peers::FalhaPedido::Erro500, 0, "Recebido", false},
      {"recusa", peers::FalhaPedido::Recusa, 403, "Recebido", false},
      {"derrubada", peers::FalhaPedido::Derruba, 0, "Recebido", false},
  };
  // Notifications are not deleted between cases, so the expected count grows with each failure and
  // ends at 4.
  int notificacoes = 0;
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    peer.Resposta(c.resposta);
    peer.Falha(c.falha, c.valor);
    const std::string erro = Envia();
    if (c.ok) {
      EXPECT_EQ(erro, "");
      // This also covers recovery: the delayed case follows a failure, so the manifest goes from
      // "P" back to "E".
      EXPECT_EQ(SituacaoRomaneio(), "E");
    } else {
      ++notificacoes;
      EXPECT_EQ(erro.rfind("Falha no envio do XML. Erro: ", 0), 0u) << erro;
      // The order is named after the cause, so a manifest with several orders shows which one
      // failed.
      EXPECT_NE(erro.find(" Pedido: 601"), std::string::npos) << erro;
      EXPECT_EQ(SituacaoRomaneio(), "P");
    }
    // Checked after successes too, where the count must stay as it was.
    EXPECT_EQ(Contagem("KORDA.NOTIFICACAO"), std::to_string(notificacoes));
  }
  // The smallest ID is the notification of the first failure, the "falha x" case, whose text is
  // known exactly.
  auto n = fx.Rows("SELECT ASSUNTO, REMETENTE, DESTINATARIO, TABELA, CHAVE, ENVIADO, MENSAGEM FROM KORDA.NOTIFICACAO WHERE "
                   "ID_NOTIFICACAO = (SELECT MIN(ID_NOTIFICACAO) FROM KORDA.NOTIFICACAO)")[0];
  // The sender is the default of the notification process and the recipient is the one in
  // PARAMETROS. ENVIADO is 0, so the row is only queued at this point.
  EXPECT_EQ(Show(n[0]) + "|" + Show(n[1]) + "|" + Show(n[2]) + "|" + Show(n[3]) + "|" + Show(n[5]),
            "Falha envio/estrutura Integração Safe Trace|erp@frigo.example|qualidade@frigo.example|"
            "KORDA_VEN.SAFETRACE|0");
  // TABELA and CHAVE together point back to the manifest's row in SAFETRACE.
  EXPECT_EQ(Show(n[4]), Show(fx.Scalar("SELECT ID_SAFETRACE FROM KORDA_VEN.SAFETRACE")));
  // The message is the automatic text with its placeholder replaced by 6001, followed by the
  // service's answer without the "Falha no envio" start that the exception carries.
  EXPECT_EQ(Show(n[6]), "Romaneio 6001 não enviado: falha x");
}

// Origins of another unit come through its database link; a plant without slaughter registrations
// of its own takes each box's date and SIF from the raw material of its batch.
TEST_F(SafeTrace, AnotherUnitsAnimalsComeThroughItsLinkAndRawMaterialDatesWithoutSlaughter) {
  // mkdtemp writes the generated name over the X characters, so this has to be a writable array
  // and not a pointer to a literal.
  char pasta[] = "/tmp/korda-unidade-XXXXXX";
  ASSERT_NE(mkdtemp(pasta), nullptr);
  const std::string arquivo = std::string(pasta) + "/unidade2.db";
  {
    // The other unit's database: its livestock tables (the columns read through the link) and the
    // rows of its slaughter.
    erpdb::RegisterPackages(*db::CatalogFor(arquivo), erpdb::RolePasswordSetting());
    // A second database object on its own file plays the other unit. It lives only in this block,
    // so it is destroyed before the file is attached as a link.
    auto unidade = std::make_unique<db::TDatabase>("Unidade2");
    unidade->Params.Add("SERVER NAME=" + arquivo);
    unidade->Params.Add("USER NAME=DEMO");
    unidade->Open();
    unidade->StartTransaction();  // one write to the file instead of one per statement
    unidade->Connection().ExecuteScript(
        "CREATE TABLE KORDA_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(100), CGC "
        "VARCHAR2(18), UF VARCHAR2(2), CIDADE VARCHAR2(60), SIF NUMBER(6));\n"
        "CREATE TABLE KORDA_PEC.LOTE_ABATE (ID_LOTE_ABATE NUMBER(10) PRIMARY KEY, SEQUENCIA NUMBER(10), DATA DATE);\n"
        "CREATE TABLE KORDA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE NUMBER(10) PRIMARY KEY, ID_LOTE_ABATE NUMBER(10), "
        "SEQUENCIAL_ABATE_LOTE NUMBER(6), SEXO VARCHAR2(1), QTDE_DENTES NUMBER(2), ID_QUALIDADE_CARCACA NUMBER(10), "
        "ID_ORDEM_COMPRA_GADO NUMBER(10), CODIGO_EMPRESA NUMBER(4));\n"
        "CREATE TABLE KORDA_PEC.PESAGEM_CARCACA (ID_REGISTRO_ABATE NUMBER(10) PRIMARY KEY, PESO1 NUMBER(12,3), PESO2 "
        "NUMBER(12,3));\n"
        "CREATE TABLE KORDA_PEC.QUALIDADE_CARCACA (ID_QUALIDADE_CARCACA NUMBER(10) PRIMARY KEY, DESCRICAO "
        "VARCHAR2(60));\n"
        "CREATE TABLE KORDA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO NUMBER(10) PRIMARY KEY, ID_PROPRIEDADE_RURAL "
        "NUMBER(10), ID_ENTIDADE NUMBER(10));\n"
        "CREATE TABLE KORDA_PEC.NOTA_PRODUTOR (ID_NOTA_PRODUTOR NUMBER(10) PRIMARY KEY, ID_ORDEM_COMPRA_GADO "
        "NUMBER(10), NUMERO NUMBER(10));\n"
        "CREATE TABLE KORDA_PEC.GRUPO_ESPECIE (ID_GRUPO_ESPECIE NUMBER(10) PRIMARY KEY, DESCRICAO VARCHAR2(60));\n"
        "CREATE TABLE KORDA_PEC.RECEPCAO_GADO (ID_RECEPCAO_GADO NUMBER(10) PRIMARY KEY, ID_ORDEM_COMPRA_GADO "
        "NUMBER(10), GTA VARCHAR2(20), ID_GRUPO_ESPECIE NUMBER(10));\n"
        "CREATE TABLE KORDA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL NUMBER(10) PRIMARY KEY, DESCRICAO "
        "VARCHAR2(100), CNPJ VARCHAR2(18), ID_ENTIDADE NUMBER(10), CEP VARCHAR2(9), NIRF VARCHAR2(20), CAR "
        "VARCHAR2(60), NUMERO VARCHAR2(20));\n"
        "CREATE TABLE KORDA_VEN.ENTIDADE (ID_ENTIDADE NUMBER(10) PRIMARY KEY, NOME VARCHAR2(100), CPF_CNPJ "
        "VARCHAR2(18));\n"
        "CREATE TABLE KORDA_FIN.CEP (CEP VARCHAR2(9) PRIMARY KEY, CODIGO_CIDADE NUMBER(10));\n"
        "CREATE TABLE KORDA_FIN.CIDADE (CODIGO_CIDADE NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), UF VARCHAR2(2), "
        "LATITUDE VARCHAR2(20), LONGITUDE VARCHAR2(20));\n");
    // Animal 900 and its farm exist only in this file. The farm has neither CEP nor owner entity,
    // yet the animal is expected in the document, since its origin is direct.
    for (const char* sql :
         {"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (2, 'Frigorífico Demonstração "
          "Filial', '12.345.678/0002-76')",
          "INSERT INTO KORDA_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA) VALUES (41, 9, TO_DATE('2026-12-07 "
          "04:00:00', 'YYYY-MM-DD HH24:MI:SS'))",
          "INSERT INTO KORDA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIAL_ABATE_LOTE, SEXO, "
          "QTDE_DENTES, ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (900, 41, 3, 'F', 2, 61, 2)",
          "INSERT INTO KORDA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL) VALUES (61, 81)",
          "INSERT INTO KORDA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CNPJ) VALUES (81, 'Fazenda "
          "Remota', '22.333.444/0001-55')",
          "INSERT INTO KORDA_PEC.PESAGEM_CARCACA (ID_REGISTRO_ABATE, PESO1, PESO2) VALUES (900, 110, 109.5)"})
      unidade->Execute(sql);
    // The link reads the file through another connection, which sees these rows only once they are
    // committed.
    unidade->Commit();
  }
  // The name given here must be the one stored as DBLINK in the UNIDADE row below, since that is
  // how the send finds the link.
  fx.Db().Connection().AttachLink("UNIDADE2", arquivo);
  // The rows work together: one maps company 2 to the link, one says that order 601 has goods from
  // company 2, and the new quarter ties local batch 50 to animal 900, which only the other unit
  // has.
  fx.Exec({"INSERT INTO KORDA.UNIDADE (ID_UNIDADE, CODIGO_EMPRESA, DBLINK) VALUES (1, 2, 'UNIDADE2')",
           "INSERT INTO KORDA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PEDIDO, "
           "CODIGO_EMPRESA_ORIGEM) VALUES (1, 601, 2)",
           "INSERT INTO KORDA_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_REGISTRO_ABATE, BANDA) VALUES (2, 50, 900, "
           "1)"});
  ASSERT_EQ(Envia(), "");
  std::string xml = rtl::Cp1252ToUtf8(peer.Recebidos().back());
  // Batch 50 now has two quarters, one of local animal 500 and one of remote animal 900.
  EXPECT_EQ(XPath(xml, "count(//entrada)"), "2");
  // The predicate picks the remote animal by its sequence 3. Its quarter has BANDA 1, so the
  // weight is PESO1, 110, and the plant's name is the one in the other unit's EMPRESA table.
  EXPECT_EQ(XPath(xml, "concat(//entrada[sequencialAbateLote=3]/dataAbate, \"|\", "
                       "//entrada[sequencialAbateLote=3]/pesoCarcacaQuente, \"|\", "
                       "//entrada[sequencialAbateLote=3]/razaosocialFrigorifico)"),
            "2026-12-07 04:00:00 UTC|110.000|Frigorífico Demonstração Filial");

  // Takes away all local slaughter records and the link, which makes this a plant without
  // slaughter. Order 7002 then supplies a date and a SIF different from the 4507 of the batches,
  // so their source can be told apart.
  fx.Exec({"DELETE FROM KORDA_PEC.REGISTRO_ABATE", "DELETE FROM KORDA.UNIDADE",
           "INSERT INTO KORDA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, DATA_ABATE, CODIGO_SIF) VALUES (7002, "
           "TO_DATE('2026-12-06', 'YYYY-MM-DD'), '1990')",
           "UPDATE KORDA_PCP.LOTE_ENTRADA SET ID_ORDEM_PRODUCAO = 7002 WHERE ID_LOTE_ENTRADA IN (1, 2)"});
  ASSERT_EQ(Envia(), "");
  xml = rtl::Cp1252ToUtf8(peer.Recebidos().back());
  // The batch's own slaughter date first, else its production order's; the SIF of the order.
  EXPECT_EQ(XPath(xml, "concat(//caixa[1]/loteDesossa/inter, \"|\", //caixa[1]/sifFrigorifico, \"|\", "
                       "//caixa[3]/loteDesossa/inter, \"|\", //caixa[3]/sifFrigorifico, \"|\", count(//entrada))"),
            "2026-12-08 UTC|1990|2026-12-06 UTC|1990|0");
  // The error_code overload does not throw, so trouble while removing the folder cannot fail the
  // test.
  std::error_code ec;
  std::filesystem::remove_all(pasta, ec);
}

// A box deboned from smaller cuts: its production table's weighing weighed a batch made in another
// table, whose own weighing weighed the quartered batch. The animal comes with the smaller cut's
// table, weighing and SIF and the purchase order's owner; a farm whose city is unknown gives none.
TEST_F(SafeTrace, AnimalsReachedThroughSmallerCuts) {
  // The path runs from batch 2 through table 710, order 7101 and weighing 72 to batch 51, then
  // through table 720, order 7201 and weighing 73 to batch 52, and by quarter 3 to animal 501.
  // Batches 51 and 52 have item 0, so they give no boxes of their own.
  fx.Exec({
      "UPDATE KORDA_PCP.LOTE_ENTRADA SET ID_TABELA_PCP = 710 WHERE ID_LOTE_ENTRADA = 2",
      "INSERT INTO KORDA_PCP.TABELA_PCP (ID_TABELA_PCP) VALUES (710), (720)",
      "INSERT INTO KORDA_PCP.FAMILIA (ID_FAMILIA, DESCRICAO) VALUES (2, 'Dianteiro')",
      "INSERT INTO KORDA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, ID_FAMILIA) VALUES (7101, 710, 1), "
      "(7201, 720, 2)",
      // Batch 51, a smaller cut made in table 720, weighed in table 710; batch 52, quartered, in 720.
      "INSERT INTO KORDA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF, ID_TABELA_PCP) VALUES "
      "(51, 0, '4508', 720), (52, 0, '4509', NULL)",
      "INSERT INTO KORDA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA, NUMERO, DATA) "
      "VALUES (72, 7101, 51, 41, TO_DATE('2026-12-11 07:15:00', 'YYYY-MM-DD HH24:MI:SS')), (73, 7201, 52, 42, "
      "TO_DATE('2026-12-09 06:00:00', 'YYYY-MM-DD HH24:MI:SS'))",
      "INSERT INTO KORDA_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_REGISTRO_ABATE, BANDA) VALUES (3, 52, 501, 1)",
      "INSERT INTO KORDA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIAL_ABATE_LOTE, SEXO, "
      "QTDE_DENTES, ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (501, 40, 13, 'F', 6, 62, 1)",
      "INSERT INTO KORDA_PEC.PESAGEM_CARCACA (ID_REGISTRO_ABATE, PESO1, PESO2) VALUES (501, 120.75, 119)",
      "INSERT INTO KORDA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL, ID_ENTIDADE) VALUES (62, "
      "80, 91)",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (91, 'Maria Criadora', '987.654.321-00')",
  });
  ASSERT_EQ(Envia(), "");
  std::string xml = rtl::Cp1252ToUtf8(peer.Recebidos().back());
  // Animal 12 still comes directly through batch 1, and animal 13 is added through the smaller
  // cut.
  EXPECT_EQ(XPath(xml, "count(//entrada)"), "2");
  // Selecting by the slaughter sequence keeps the checks independent of the order in which the
  // entries are written.
  const std::string e = "//entrada[sequencialAbateLote=13]";
  // Table 720 and SIF 4508 belong to batch 51, while the time 07:15 and number 41 are those of
  // weighing 72, which weighed it. "Dianteiro" is the family of order 7201. BANDA 1 gives PESO1,
  // 120.75. The owner is entity 91 of the purchase order and not the farm's entity 90.
  EXPECT_EQ(XPath(xml, "concat(" + e + "/numeroPedido, \"|\", " + e + "/dataDesossa, \"|\", " + e +
                           "/loteDesossa, \"|\", " + e + "/sifDesossa, \"|\", " + e + "/nomeQuarto, \"|\", " + e +
                           "/pesoCarcacaQuente, \"|\", " + e + "/razaoSocialPropriedade, \"|\", " + e +
                           "/cnpjPropriedade, \"|\", " + e + "/municipioPropriedade)"),
            "720|2026-12-11 07:15:00 UTC|41|4508|Dianteiro|120.750|Maria Criadora|98765432100|Campo Grande");

  // Without the farm's city the smaller cut gives no animal (a direct origin keeps it).
  fx.Exec({"DELETE FROM KORDA_FIN.CEP"});
  ASSERT_EQ(Envia(), "");
  xml = rtl::Cp1252ToUtf8(peer.Recebidos().back());
  // Both animals come from farm 80, so both lose the city; only the one reached through the
  // smaller cut disappears.
  EXPECT_EQ(XPath(xml, "concat(count(//entrada), \"|\", //entrada/sequencialAbateLote)"), "1|12");
}

TEST_F(SafeTrace, SettingsLibraryAndDataThatStopTheSend) {
  // With the integration switched off the call returns quietly. A missing user or recipient raises
  // its own text without the "Falha no envio" start, so these are refused before the send proper.
  // The other cases fail inside it and carry that start.
  struct Caso {
    const char* nome;
    std::vector<std::string> sql;
    const char* biblioteca;  // nullptr: the test library
    // A start is enough where the rest comes from elsewhere, as with the file that lacks the
    // library's function.
    const char* erro;        // the start of the raised text; "" nothing raised
  } casos[] = {
      {"sem integração", {"UPDATE KORDA_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 0"}, nullptr, ""},
      {"sem usuário", {"UPDATE KORDA_VEN.PARAMETROS SET USUARIO_SAFE_TRACE = '  '"}, nullptr,
       "O Usuário do webservice não está parametrizado!"},
      {"sem destinatário", {"UPDATE KORDA_VEN.PARAMETROS SET DESTINATARIO_SAFE_TRACE = NULL"}, nullptr,
       "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"},
      {"biblioteca relativa", {}, "libkorda_safetrace_teste.so",
       "Falha no envio do XML. Erro: DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."},
      {"sem exportação", {}, "/bin/true", "Falha no envio do XML. Erro: "},
      {"EAN vazio", {"DELETE FROM KORDA_VEN.PRODUTO_EAN", "UPDATE KORDA_VEN.PRODUTO SET CODIGO_BARRA = NULL"}, nullptr,
       "Falha no envio do XML. Erro: Erro na geração dos dados de Integração Safe Trace: '' não é um número"},
      {"link não identificador",
       {"INSERT INTO KORDA.UNIDADE (ID_UNIDADE, CODIGO_EMPRESA, DBLINK) VALUES (1, 9, 'X; DROP')",
        "INSERT INTO KORDA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PEDIDO, "
        "CODIGO_EMPRESA_ORIGEM) VALUES (1, 601, 9)"},
       nullptr, "Falha no envio do XML. Erro: Erro na geração dos dados de Integração Safe Trace: Nome de database link"},
  };
  // Copied into a string before the loop, because setenv below replaces the value that the
  // returned pointer refers to. SetUp has set the variable, so the pointer is not null.
  const std::string padrao = std::getenv(safetrace::kBibliotecaSetting);
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fx.Exec({"DELETE FROM KORDA_VEN.SAFETRACE", "DELETE FROM KORDA.NOTIFICACAO"});
    // Puts the settings back to a working state before each case, so that a case fails for its own
    // reason and not for what the one before it changed. It must run ahead of the case's own
    // statements.
    fx.Exec({"UPDATE KORDA_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 1, USUARIO_SAFE_TRACE = 'frigo.st', "
             "DESTINATARIO_SAFE_TRACE = 'qualidade@frigo.example'",
             "DELETE FROM KORDA.UNIDADE", "DELETE FROM KORDA_VEN.CONSISTENCIA_ITEM_RECEPCAO",
             "DELETE FROM KORDA_VEN.PRODUTO_EAN",
             "INSERT INTO KORDA_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PADRAO, EAN) VALUES (1001, 1, "
             "'13', '7890000000017')"});
    if (!c.sql.empty()) fx.Exec(c.sql);
    // Set in each round, so the default library returns after the two cases that name another one.
    setenv(safetrace::kBibliotecaSetting, c.biblioteca ? c.biblioteca : padrao.c_str(), 1);
    const std::string erro = Envia();
    if (*c.erro == 0) EXPECT_EQ(erro, "");
    else EXPECT_EQ(erro.rfind(c.erro, 0), 0u) << erro;
  }
  // Checked once after the loop: in none of the cases did a document reach the service.
  EXPECT_TRUE(peer.Recebidos().empty());
}

}  // namespace
