// Issuing the slip of a receivable: PIX charge kept with the receivable, the stored PDF and the queued e-mail.
#include <gtest/gtest.h>

#include "erpdb/Fixture.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_eDocImpressaoBoleto.h"
#include "slips/bkCobranca.h"
#include "peers/PixPeer.h"
#include "tests/platform/net/TestPki.h"
#include "tests/slips/TituloPix.h"

using namespace printing;

namespace {

// Builds a new title on each call while the peer stays the same, so a second attempt starts
// without anything the first title learned. The customer name has accents, which takes non-ASCII
// text through the issuing.
std::unique_ptr<bkCobranca::TbkTitulo> Titulo(peers::PixPeer& peer) {
  auto t = TituloPix(peer, "c", "s");
  t->Sacado.Nome = "Açougue São João";
  return t;
}

}  // namespace

TEST(EmissaoBoleto, LostPixAnswerThenIssueStoresThePdfAndQueuesItByEmail) {
  erpdb::Fixture db;
  auto driver = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver s(driver);
  db.Exec({"INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, VALOR) "
           "VALUES (901, 1, '4711-1', 150.25)"});
  peers::PixPeer peer(TestPki().serverCertPem, TestPki().serverKeyPem, TestPki().caPem);
  peer.Credenciais("c", "s");
  TEmailBoleto email;
  email.destinatario = "financeiro@cliente.example";
  email.remetente = "cobranca@frigorifico.example";
  email.assunto = "Boleto da nota <TITULO_NUMERO_NOTA>";
  email.mensagem = "Vencimento <TITULO_DATA_VENCIMENTO>; anexo: <LISTA_ANEXO>";
  email.numeroNota = "4711";
  email.codigoEmpresa = 1;

  // The provider creates the charge and the answer is lost: the id is already with the receivable.
  peer.Falha(peers::PixFalha::Derruba);
  // The title is a temporary that dies with this statement. What the second attempt can reuse is
  // therefore what was written to receivable 901, not something kept in memory.
  EXPECT_ANY_THROW(EmitirBoleto(*Titulo(peer), 901, email));
  const std::string txid = rtl::VarToStr(db.Scalar("SELECT PIX_TXID FROM KORDA_FIN.TITULO_RECEBER"));
  // An assertion that stops the test, because the later comparison with the charge's id would mean
  // little if no id had been stored.
  ASSERT_EQ(txid.size(), 32u);
  // The failure came before the slip was stored, so at this point the receivable has an id but no
  // PDF.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO").AsFloat(), 0);

  auto t = Titulo(peer);
  const TBoletoEmitido r = EmitirBoleto(*t, 901, email);
  // One charge after two attempts: the second issue took up the id stored with 901 instead of
  // opening another charge, which would ask the customer to pay twice.
  EXPECT_EQ(peer.Cobrancas().size(), 1u);
  EXPECT_EQ(t->QRCodePix().IdTX, txid);
  EXPECT_TRUE(r.emailNaFila);
  // The bytes are read while the file still exists and serve as the reference for the stored slip,
  // the attachment and the reprint.
  const std::string pdf = rtl::LoadFileBytes(r.arquivoPdf);
  const auto guardado = db.Rows("SELECT BOLETO_IMPRESSO, NOME_ARQUIVO, VALOR_BOLETO FROM KORDA_FIN.TITULO_RECEBER_BOLETO");
  ASSERT_EQ(guardado.size(), 1u);
  EXPECT_EQ(rtl::VarToStr(guardado[0][0]), pdf);
  const auto anexo = db.Rows("SELECT ANEXO, NOME_ARQUIVO FROM KORDA.NOTIFICACAO_ANEXO");
  ASSERT_EQ(anexo.size(), 1u);
  EXPECT_EQ(rtl::VarToStr(anexo[0][0]), pdf);
  // The due date placeholder becomes 15/01/2027 and the attachment placeholder becomes the stored
  // file name, so the expected text is built from the row just read.
  EXPECT_EQ(rtl::VarToStr(db.Scalar("SELECT MENSAGEM FROM KORDA.NOTIFICACAO")),
            "Vencimento 15/01/2027; anexo: " + rtl::VarToStr(guardado[0][1]));
  EXPECT_EQ(rtl::VarToStr(db.Scalar("SELECT ASSUNTO FROM KORDA.NOTIFICACAO")), "Boleto da nota 4711");

  std::string impresso;
  // The third argument receives the path of the printed file, which the test then has to delete
  // itself. Receivable 902 has no row at all, and the call reports that with false.
  ImprimeBoletoGerado(true, 901, &impresso);
  EXPECT_EQ(rtl::LoadFileBytes(impresso), pdf);
  EXPECT_FALSE(ImprimeBoletoGerado(true, 902));
  std::remove(impresso.c_str());
  std::remove(r.arquivoPdf.c_str());

  // Without recipients nothing is queued, the slip is still stored.
  email.destinatario = " ";
  // A single space counts as no recipient. The notification count stays at 1 from the earlier
  // issue, while the slips go from 1 to 2 because a new issue adds a row rather than replacing the
  // old one.
  const TBoletoEmitido sem = EmitirBoleto(*Titulo(peer), 901, email);
  std::remove(sem.arquivoPdf.c_str());
  EXPECT_FALSE(sem.emailNaFila);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO").AsFloat(), 1);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO").AsFloat(), 2);
  EXPECT_EQ(peer.Cobrancas().size(), 1u);
}
