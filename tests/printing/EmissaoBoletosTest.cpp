// Issuing the slips of the seeded receivables: one title per receivable from its account and customer,
// the PIX charge of the account that asks for it, our-numbers taken from the account or the bank, the
// range warning, and the stored PDF e-mailed through the outbox.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "erpdb/Fixture.h"
#include "erpdb/SeedBoletos.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_EmissaoBoletos.h"
#include "slips/bkBoleto.h"
#include "slips/bkCobranca.h"
#include "peers/PixPeer.h"
#include "tests/platform/net/TestPki.h"
#include "tests/support/Command.h"

using namespace printing;

TEST(EmissaoBoletos, SeededReceivablesGetTheirSlipsChargesAndEmails) {
  erpdb::Fixture db;
  erpdb::SeedBoletos(db.Db());
  // The one account near the end of its range warns the user once, in the range window, before its
  // slip is issued.
  auto driver = ui::ScriptedUiDriver::FromText(
      "expect-form F_MensagemNossoNumero\n"
      "click B_Sair\n");
  ui::ScopedUiDriver s(driver);
  peers::PixPeer peer(TestPki().serverCertPem, TestPki().serverKeyPem, TestPki().caPem);
  peer.Credenciais("cliente", "segredo");
  TConexaoPix pix;
  pix.ClientID = "cliente";
  pix.ClientSecret = "segredo";
  pix.ArqCertificado = TestPki().companyCertPem;
  pix.ArqChavePrivada = TestPki().companyKeyPem;
  pix.ArqCA = TestPki().caPem;
  pix.UrlApi = peer.UrlApi();
  pix.UrlToken = peer.UrlToken();
  pix.TimeOut = 3000;

  const auto r = EmitirBoletosDosTitulos({9701, 9702, 9703, 9704, 9705, 9799}, &pix, true);
  ASSERT_EQ(r.size(), 6u);
  EXPECT_TRUE(driver->Finished());
  EXPECT_TRUE(driver->Messages().empty()) << "the warning is the range window, not a message box";
  const struct {
    const char* banco;
    const char* nossoNumero;
    bkCobranca::TbkFormaBoleto forma;
    bool aviso;
  } esperado[] = {{"341", "12345678", bkCobranca::TbkFormaBoleto::Boleto, false},
                  {"104", "99991", bkCobranca::TbkFormaBoleto::Boleto104, true},
                  {"021", "5001", bkCobranca::TbkFormaBoleto::Boleto021, false},
                  {"399", "1234343", bkCobranca::TbkFormaBoleto::BoletoSemRegistro, false},
                  {"237", "301", bkCobranca::TbkFormaBoleto::Boleto, false}};
  for (size_t i = 0; i < std::size(esperado); ++i) {
    SCOPED_TRACE(esperado[i].banco);
    EXPECT_EQ(r[i].erro, "");
    EXPECT_EQ(r[i].banco, esperado[i].banco);
    EXPECT_EQ(r[i].nossoNumero, esperado[i].nossoNumero);
    EXPECT_EQ(!r[i].avisoFaixa.empty(), esperado[i].aviso) << r[i].avisoFaixa;
    EXPECT_TRUE(r[i].emitido.emailNaFila);
    EXPECT_EQ(bkCobranca::FormaDoTitulo(*TituloDoRecebivel(r[i].sequencialTitulo, nullptr)), esperado[i].forma);
    EXPECT_EQ(carregarBoleto(r[i].sequencialTitulo), std::filesystem::path(r[i].emitido.arquivoPdf).filename().string());
    std::remove(r[i].emitido.arquivoPdf.c_str());
  }
  EXPECT_NE(r[1].avisoFaixa.find("está acabando"), std::string::npos);
  EXPECT_EQ(r[5].erro, "Título a receber 9799 sem conta de cobrança ou cliente");
  EXPECT_EQ(carregarBoleto(9799), "");

  // Only the 341 account charges by PIX, and the charge's id is kept with its receivable.
  ASSERT_EQ(peer.Cobrancas().size(), 1u);
  EXPECT_EQ(rtl::VarToStr(db.Scalar("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER WHERE PIX_TXID IS NOT NULL")), "1");
  EXPECT_EQ(rtl::VarToStr(db.Scalar("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORDA_FIN.TITULO_RECEBER "
                                    "WHERE PIX_TXID IS NOT NULL")),
            "9701");
  // The numbers taken are kept: with the receivable, and as the account's or the bank's last number.
  EXPECT_EQ(rtl::VarToStr(db.Scalar("SELECT NOSSO_NUMERO FROM KORDA_FIN.TITULO_RECEBER_COBRANCA "
                                    "WHERE SEQUENCIAL_TITULO_RECEBER = 9702")),
            "99991");
  EXPECT_EQ(db.Scalar("SELECT NUMERO_BOLETO FROM KORDA_FIN.BANCO WHERE CODIGO_BANCO = 21").AsFloat(), 5001);
  EXPECT_EQ(db.Scalar("SELECT NUMERO_BOLETO FROM KORDA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 9237")
                .AsFloat(),
            301);

  // Each e-mail goes to the customer's financial address with its slip attached and the text filled in.
  const auto mensagens = db.Rows("SELECT DESTINATARIO, REMETENTE, ASSUNTO, MENSAGEM, CHAVE FROM KORDA.NOTIFICACAO "
                                 "ORDER BY ID_NOTIFICACAO");
  ASSERT_EQ(mensagens.size(), 5u);
  EXPECT_EQ(rtl::VarToStr(mensagens[0][0]), "financeiro@acougue-exemplo.example");
  EXPECT_EQ(rtl::VarToStr(mensagens[0][1]), "cobranca@frigorifico-exemplo.example");
  EXPECT_EQ(rtl::VarToStr(mensagens[0][4]), "9701");
  EXPECT_NE(rtl::VarToStr(mensagens[0][2]).find("Boleto da nota 7001"), std::string::npos);
  EXPECT_NE(rtl::VarToStr(mensagens[0][3]).find("Prezado cliente Açougue Exemplo Ltda"), std::string::npos);
  EXPECT_NE(rtl::VarToStr(mensagens[0][3]).find("15/01/2027"), std::string::npos);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO_ANEXO A, KORDA_FIN.TITULO_RECEBER_BOLETO B "
                      "WHERE A.NOME_ARQUIVO = B.NOME_ARQUIVO AND A.ANEXO = B.BOLETO_IMPRESSO")
                .AsFloat(),
            5);
}

// The unregistered HSBC slip (CNR) of 9704, due 15/04/2027, read back from the PDF stored with the
// receivable: its bar code carries the due date in Julian form, day 105 of a year ending in 7 ("1057"),
// which its our-number's suffix binds. Before, the issue left the title's Julian date empty and every
// such slip barred "0000".
TEST(EmissaoBoletos, HsbcCnrSlipBarsItsDueDateInJulianForm) {
  erpdb::Fixture db;
  erpdb::SeedBoletos(db.Db());
  auto driver = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver s(driver);
  const auto r = EmitirBoletosDosTitulos({9704}, nullptr, true);
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].erro, "");
  std::remove(r[0].emitido.arquivoPdf.c_str());
  EXPECT_TRUE(driver->Messages().empty());

  char modelo[] = "/tmp/boleto-cnrXXXXXX";
  const std::filesystem::path pasta = ::mkdtemp(modelo);
  const std::string pdf = (pasta / "boleto.pdf").string();
  std::ofstream(pdf, std::ios::binary) << rtl::VarToStr(
      db.Scalar("SELECT BOLETO_IMPRESSO FROM KORDA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 9704"));
  test_support::RunCommand("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + (pasta / "p").string() + "'");
  const std::string lido = test_support::RunCommand("zbarimg -q --raw -Sdisable -Si25.enable '" +
                                                    (pasta / "p.png").string() + "' 2>/dev/null")
                               .out;
  std::filesystem::remove_all(pasta);
  // 399, currency 9, digit 8, factor 1782, 310,25; free field: code 4567890, number 0000001234343, 1057, 2.
  EXPECT_EQ(lido, "39998178200000310254567890000000123434310572\n");
}
