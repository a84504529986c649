// The outbox sender: queued e-mails reach the SMTP server with their files and are marked sent once.
#include <gtest/gtest.h>

#include <cstdio>

#include "erpdb/Fixture.h"
#include "host/EnvioNotificacoes.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_eDocImpressaoBoleto.h"
#include "slips/bkCobranca.h"
#include "peers/SmtpSink.h"

namespace {

// The bytes of the attachment named `nome` in a delivered MIME message ("" when absent).
std::string Anexo(const std::string& dados, const std::string& nome) {
  // Searches from the quoted file name to the blank line that ends that part's headers, then to
  // the line break before the next boundary. The base64 alphabet has no '-', so the encoded body
  // cannot hold the end mark itself.
  const size_t p = dados.find("filename=\"" + nome + "\"");
  if (p == std::string::npos) return {};
  const size_t inicio = dados.find("\r\n\r\n", p);
  const size_t fim = dados.find("\r\n--", inicio);
  // Checking after both searches is enough: when no blank line is found, the second search starts
  // at npos and finds nothing either.
  if (inicio == std::string::npos || fim == std::string::npos) return {};
  std::string bytes;
  // The 4 skips the CR LF CR LF before the body: with inicio 100 and fim 180, 76 characters are
  // taken from position 104. A body that does not decode gives "", the same as an absent
  // attachment.
  return rtl::TryBase64Decode(dados.substr(inicio + 4, fim - inicio - 4), bytes) ? bytes : std::string();
}

// Builds a new title on each call and leaves it to the caller. Its value, 150.25, matches the
// receivable that the slip test inserts.
std::unique_ptr<bkCobranca::TbkTitulo> Titulo104() {
  auto t = std::make_unique<bkCobranca::TbkTitulo>();
  bkCobranca::TbkContaBancaria& c = t->Cedente.ContaBancaria;
  c.Banco.SetCodigo("104");
  c.CodigoAgencia = "1234";
  c.NumeroConta = "12345";
  c.DigitoConta = "6";
  t->Cedente.Nome = "Frigorífico Exemplo Ltda";
  t->Cedente.NumeroCPFCGC = "58716523000119";
  t->Cedente.CodigoCedente = "123456";
  t->Sacado.Nome = "Açougue São João";
  t->Carteira = "1";
  t->NossoNumero = "12345678";
  t->NumeroDocumento = "4711/1";
  t->DataDocumento = rtl::EncodeDate(2026, 12, 14);
  t->DataVencimento = rtl::EncodeDate(2027, 1, 15);
  t->ValorDocumento = rtl::Currency::FromDouble(150.25);
  return t;
}

// A client for the sink's own port on this machine. It sets no user or password, which the refusal
// test relies on.
net::TIdSMTP Servidor(const peers::SmtpSink& sink) {
  net::TIdSMTP smtp;
  smtp.Host = "127.0.0.1";
  smtp.Port = sink.Port();
  smtp.ConnectTimeout = 3000;
  smtp.ReadTimeout = 3000;
  return smtp;
}

}  // namespace

// Follows one slip from issue to delivery: EmitirBoleto stores the PDF and queues the e-mail, the
// sender delivers it, and the attachment the sink received is compared with the stored bytes.
TEST(EnvioNotificacoes, SlipEmailReachesTheServerWithTheStoredPdf) {
  erpdb::Fixture db;
  auto driver = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver s(driver);
  // 901 is the key handed to EmitirBoleto below, so the slip belongs to this receivable.
  db.Exec({"INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, VALOR) "
           "VALUES (901, 1, '4711-1', 150.25)"});
  printing::TEmailBoleto email;
  // One text with two addresses split by ';' must reach the server as two recipients, in this
  // order and without the space.
  email.destinatario = "financeiro@cliente.example; compras@cliente.example";
  email.remetente = "cobranca@frigorifico.example";
  email.assunto = "Boleto da nota <TITULO_NUMERO_NOTA>";
  email.mensagem = "Segue o boleto: <LISTA_ANEXO>";
  email.numeroNota = "4711";
  email.codigoEmpresa = 1;
  const printing::TBoletoEmitido r = printing::EmitirBoleto(*Titulo104(), 901, email);
  // The PDF on disk is deleted before anything is sent, so the attachment has to come from the
  // copy in the database.
  std::remove(r.arquivoPdf.c_str());
  ASSERT_TRUE(r.emailNaFila);
  const auto guardado = db.Rows("SELECT BOLETO_IMPRESSO, NOME_ARQUIVO FROM KORDA_FIN.TITULO_RECEBER_BOLETO");
  ASSERT_EQ(guardado.size(), 1u);
  const std::string pdf = rtl::VarToStr(guardado[0][0]), nome = rtl::VarToStr(guardado[0][1]);
  // rfind with position 0 tests for a prefix. It also proves pdf is not empty, so the later
  // comparison with Anexo cannot pass on two empty strings.
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);

  // A row the server cannot take (no valid recipient) stays unsent and does not stop the others.
  db.Exec({"INSERT INTO KORDA.NOTIFICACAO (ID_NOTIFICACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO) "
           "VALUES (500, 'E', 'cobranca@frigorifico.example', ' ; ', 'x', 'y', 0)"});
  peers::SmtpSink sink;
  net::TIdSMTP smtp = Servidor(sink);
  // A single run meets both rows: the slip e-mail counts as sent, while row 500 gives one error
  // that starts with its id.
  const host::EnvioNotificacoes envio = host::EnviaNotificacoesPendentes("Data_Base", smtp);
  EXPECT_EQ(envio.enviadas, 1);
  ASSERT_EQ(envio.erros.size(), 1u);
  EXPECT_EQ(envio.erros[0].rfind("notificação 500: ", 0), 0u) << envio.erros[0];

  const auto recebidas = sink.Messages();
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(recebidas[0].From, "cobranca@frigorifico.example");
  EXPECT_EQ(recebidas[0].Recipients, (std::vector<std::string>{"financeiro@cliente.example", "compras@cliente.example"}));
  EXPECT_NE(recebidas[0].Data.find("Subject: Boleto da nota 4711"), std::string::npos);
  EXPECT_EQ(Anexo(recebidas[0].Data, nome), pdf);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO WHERE ENVIADO = 1").AsFloat(), 1);
  EXPECT_EQ(db.Scalar("SELECT ENVIADO FROM KORDA.NOTIFICACAO WHERE ID_NOTIFICACAO = 500").AsFloat(), 0);

  // A second run sends nothing again.
  EXPECT_EQ(host::EnviaNotificacoesPendentes("Data_Base", smtp).enviadas, 0);
  // The sink keeps its messages across both runs, so a count still at 1 rules out a second copy.
  EXPECT_EQ(sink.Messages().size(), 1u);
}

// Here the recipient is valid and the server does the refusing, unlike row 500 above. The failure
// must come back in erros, not as an exception, and leave the row pending.
TEST(EnvioNotificacoes, RefusedDeliveryStaysUnsent) {
  erpdb::Fixture db;
  db.Exec({"INSERT INTO KORDA.NOTIFICACAO (ID_NOTIFICACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO) "
           "VALUES (7, 'E', 'cobranca@frigorifico.example', 'a@cliente.example', 'x', 'y', 0)"});
  peers::SmtpSinkOptions opcoes;
  opcoes.User = "envio";
  opcoes.Password = "segredo";
  peers::SmtpSink sink(opcoes);  // wants a login the sender does not give
  net::TIdSMTP smtp = Servidor(sink);
  const host::EnvioNotificacoes envio = host::EnviaNotificacoesPendentes("Data_Base", smtp);
  EXPECT_EQ(envio.enviadas, 0);
  EXPECT_EQ(envio.erros.size(), 1u);
  // The table holds just the row inserted above, so the query needs no WHERE.
  EXPECT_EQ(db.Scalar("SELECT ENVIADO FROM KORDA.NOTIFICACAO").AsFloat(), 0);
  EXPECT_TRUE(sink.Messages().empty());
}
