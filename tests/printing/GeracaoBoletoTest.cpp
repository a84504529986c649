// The slip generation the managers ask for: the open receivables of the notes of IN-list key 9 get their
// slips stored and e-mailed; written-off ones and, when asked, those already stored are left alone.
#include <gtest/gtest.h>

#include "erpdb/Fixture.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_GeracaoBoleto.h"
#include "slips/bkCobranca.h"

using namespace printing;

namespace {

std::unique_ptr<bkCobranca::TbkTitulo> Titulo104(double seq, TEmailBoleto& email) {
  auto t = std::make_unique<bkCobranca::TbkTitulo>();
  auto& c = t->Cedente.ContaBancaria;
  c.Banco.SetCodigo("104");
  c.CodigoAgencia = "1234";
  c.NumeroConta = "12345";
  c.DigitoConta = "6";
  t->Cedente.Nome = "Frigorífico Exemplo";
  t->Cedente.CodigoCedente = "1234567";
  t->Carteira = "1";
  t->NossoNumero = std::to_string(static_cast<int>(seq));
  t->NumeroDocumento = "NF" + std::to_string(static_cast<int>(seq));
  t->DataVencimento = rtl::EncodeDate(2027, 1, 15);
  t->ValorDocumento = rtl::Currency::FromDouble(100);
  t->Sacado.Nome = "Açougue São João";
  email.destinatario = seq == 903 ? "" : "financeiro@cliente.example";
  email.remetente = "cobranca@frigorifico.example";
  email.assunto = "Boleto";
  email.mensagem = "Segue o boleto.";
  email.codigoEmpresa = 1;
  return t;
}

}  // namespace

TEST(GeracaoBoleto, OpenReceivablesOfTheListedNotesGetTheirSlips) {
  erpdb::Fixture db;
  auto driver = ui::ScriptedUiDriver::FromText("expect-contains \"título 903\"\nanswer OK\n");
  ui::ScopedUiDriver s(driver);
  db.Exec({"INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 7001)",
           "INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (7, 7002)"});
  // 901 and 903 open, 902 written off, 904 of a note not listed under key 9.
  for (const auto& [seq, nota, baixa] : std::vector<std::tuple<int, int, const char*>>{
           {901, 7001, "NULL"}, {902, 7001, "SYSDATE"}, {903, 7001, "NULL"}, {904, 7002, "NULL"}})
    db.Exec({"INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, VALOR, "
             "DATA_BAIXA) VALUES (" + std::to_string(seq) + ", 1, 'T" + std::to_string(seq) + "', 100, " + baixa + ")",
             "INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, "
             "SEQUENCIAL_NOTA_SAIDA) VALUES (" + std::to_string(seq) + ", 0, " + std::to_string(nota) + ")"});
  TGeracaoBoleto g(Titulo104);
  g.CodigoEmpresa = 1;
  // 903 has no recipient: its slip is stored but it cannot be sent, so the run is not a success.
  EXPECT_FALSE(g.GerenciarGeracaoBoleto(opGerarEnviar, true, false));
  EXPECT_EQ(g.Titulos(), (std::vector<double>{901, 903}));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO").AsFloat(), 2);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO").AsFloat(), 1);
  EXPECT_EQ(driver->Messages().size(), 1u);
  EXPECT_NE(g.carregarBoleto(901).find(".pdf"), std::string::npos);
  EXPECT_EQ(g.carregarBoleto(902), "");

  // Only the receivables without a stored slip: nothing is generated or sent again.
  g.EnviaBoletoApenasSeNaoExistir = true;
  EXPECT_TRUE(g.GerenciarGeracaoBoleto(opGerarEnviar, true, false));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO").AsFloat(), 2);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO").AsFloat(), 1);

  // Generating without sending stores a new slip and queues nothing.
  g.EnviaBoletoApenasSeNaoExistir = false;
  db.Exec({"DELETE FROM KORDA.CLAUSULA_IN WHERE NUMERO = 7001", "INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 7002)"});
  EXPECT_TRUE(g.GerenciarGeracaoBoleto(opGerar, false, false));
  EXPECT_EQ(g.Titulos(), (std::vector<double>{904}));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO").AsFloat(), 1);
  EXPECT_NE(g.carregarBoleto(904), "");
  // No open receivable at all: nothing generated.
  db.Exec({"DELETE FROM KORDA.CLAUSULA_IN"});
  EXPECT_FALSE(g.GerenciarGeracaoBoleto(opGerar, false, false));
}
