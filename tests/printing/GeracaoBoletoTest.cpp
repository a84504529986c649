// The slip generation the managers ask for: the open receivables of the notes of IN-list key 9 get their
// slips stored and e-mailed; written-off ones and, when asked, those already stored are left alone.
#include <gtest/gtest.h>

#include "erpdb/Fixture.h"
#include "erpdb/SeedBoletos.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_GeracaoBoleto.h"
#include "printing/U_MensagemNossoNumero.h"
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

// Without a builder the managers' run reads each receivable as the slip-issuing screen does: its account,
// customer and our-number, and the customer's slip e-mail with the stored PDF attached. Before each slip
// the account's our-number range is checked: the 104 account (last number 99990, range up to 100000,
// warning 50 numbers before) opens the range window before 9702 takes its number, and the user closes it;
// the 021 account's range is far from its end. (The window opened only when called directly, never on
// this road.)
TEST(GeracaoBoleto, WithoutBuilderTheReceivablesAreReadLikeTheIssuingScreen) {
  erpdb::Fixture db;
  erpdb::SeedBoletos(db.Db());
  struct Leitor : ui::ScriptedUiDriver {
    std::vector<std::string> janelas;
    void FormShown(ui::TForm& f, bool modal) override {
      if (auto* m = dynamic_cast<TF_MensagemNossoNumero*>(&f)) janelas.push_back(m->lblMensagem->Caption);
      ScriptedUiDriver::FormShown(f, modal);
    }
  };
  auto driver = std::make_shared<Leitor>();
  driver->Add("expect-form F_MensagemNossoNumero");
  driver->Add("click B_Sair");
  ui::ScopedUiDriver s(driver);
  // Note 7001 is listed: 9702 and 9703 are open, 9704 is written off; 9705 belongs to note 7002.
  db.Exec({"INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 7001)",
           "UPDATE KORDA_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE WHERE SEQUENCIAL_TITULO_RECEBER = 9704"});
  for (const auto& [seq, nota] : std::vector<std::pair<int, int>>{{9702, 7001}, {9703, 7001}, {9704, 7001}, {9705, 7002}})
    db.Exec({"INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, "
             "SEQUENCIAL_NOTA_SAIDA) VALUES (" + std::to_string(seq) + ", 0, " + std::to_string(nota) + ")"});
  TGeracaoBoleto g;
  g.CodigoEmpresa = 1;
  EXPECT_TRUE(g.GerenciarGeracaoBoleto(opGerarEnviar, true, false));
  EXPECT_TRUE(driver->Messages().empty());
  EXPECT_TRUE(driver->Finished());
  ASSERT_EQ(driver->janelas.size(), 1u);
  EXPECT_EQ(driver->janelas[0],
            "A faixa de nosso-número atual da conta corrente 23456-7(Cobrança 104) está acabando!!\rNosso-Número: \r"
            " Atual  -> 99991\r Limite -> 100000\r\rEntre em contato com o Banco 104, para obter uma nova faixa.");
  EXPECT_EQ(g.Titulos(), (std::vector<double>{9702, 9703}));
  // The our-numbers came from the account (104) and from the bank (021); 9705 was not touched.
  std::vector<std::string> numeros;
  for (const auto& row : db.Rows("SELECT SEQUENCIAL_TITULO_RECEBER, NOSSO_NUMERO FROM KORDA_FIN.TITULO_RECEBER_COBRANCA "
                                 "WHERE SEQUENCIAL_TITULO_RECEBER IN (9702, 9703, 9705) ORDER BY 1"))
    numeros.push_back(rtl::VarToStr(row[0]) + ":" + rtl::VarToStr(row[1]));
  EXPECT_EQ(numeros, (std::vector<std::string>{"9702:99991", "9703:5001", "9705:"}));
  EXPECT_NE(g.carregarBoleto(9702), "");
  EXPECT_NE(g.carregarBoleto(9703), "");
  EXPECT_EQ(g.carregarBoleto(9704), "");
  const auto mensagens = db.Rows("SELECT DESTINATARIO, REMETENTE, ASSUNTO, CHAVE FROM KORDA.NOTIFICACAO "
                                 "ORDER BY ID_NOTIFICACAO");
  ASSERT_EQ(mensagens.size(), 2u);
  for (size_t i = 0; i < mensagens.size(); ++i) {
    EXPECT_EQ(rtl::VarToStr(mensagens[i][0]), "financeiro@acougue-exemplo.example");
    EXPECT_EQ(rtl::VarToStr(mensagens[i][1]), "cobranca@frigorifico-exemplo.example");
    EXPECT_NE(rtl::VarToStr(mensagens[i][2]).find("Boleto da nota 7001"), std::string::npos);
    EXPECT_EQ(rtl::VarToStr(mensagens[i][3]), i == 0 ? "9702" : "9703");
  }
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO_ANEXO A, KORDA_FIN.TITULO_RECEBER_BOLETO B "
                      "WHERE A.NOME_ARQUIVO = B.NOME_ARQUIVO AND A.ANEXO = B.BOLETO_IMPRESSO")
                .AsFloat(),
            2);
}
