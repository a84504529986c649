// Correction letters of a company that issues in process: the letter screen signs and sends each
// letter through the NF-e component to the tax authority's loopback peer and records it with the
// recipient file the component wrote.
#include <gtest/gtest.h>

#include <filesystem>

#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/events/U_CartaCorrecaoEletronicaComponente.h"
#include "erpdb/Fixture.h"
#include "fiscalkit/foundation/Segredos.h"
#include "fiscalkit/foundation/XmlText.h"
#include "tests/edoc/events/Modal.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "peers/SmtpSink.h"

namespace {

using U_CartaCorrecaoEletronicaComponente::TF_CartaCorrecaoEletronicaComponente;

class CartaCorrecaoComponente : public ::testing::Test {
 protected:
  void SetUp() override {
    auto emissor = amb.NovoComponente();
    const auto chaves = nfeteste::Autorizar(*emissor, 1);
    ASSERT_EQ(chaves.size(), 1u);
    chave = chaves[0];
    db.Exec({"UPDATE KORDA_MAT.ESTADO SET CODIGO_ORGAO_SEFAZ = 35, FUSO_HORARIO = '-03:00' WHERE UF = 'SP'",
             "DELETE FROM KORDA_NFE.PARAMETROS",
             "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (1, 'N')",
             "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO, TIPO_DOCUMENTO, "
             "SERIE, NUMERO_DOCUMENTO, ID_ENTIDADE_DEST, NOME_DEST, UF) VALUES (900, 1, '" +
                 chave + "', 'A', 1, 1, 1, 77, 'Cliente Teste', 35)"});
  }
  // Opens the letters of the invoice under the user's script with a component of the test folder;
  // the entry dialog's log.
  std::string Roda(const std::string& script) {
    std::string log;
    eventos_teste::RodaModal<TF_CartaCorrecaoEletronicaComponente>(script, [&](TF_CartaCorrecaoEletronicaComponente& f) {
      auto c = std::make_unique<U_ControleEdoc::TComponenteNFeNativo>();
      amb.Configurar(c->Componente());
      f.vizNFe = std::move(c);
      int16_t qtde = 0;
      try {
        f.gerenciarCCE(900, qtde);
      } catch (...) {
        log = f.F_Detalhe->logProgresso->PlainText();
        throw;
      }
      log = f.F_Detalhe->logProgresso->PlainText();
    });
    return log;
  }
  static std::string Envia(const std::string& texto, const std::string& depois) {
    return "click B_Novo\ntype cxMemoTextoCorrecao \"" + texto + "\"\nclick B_Grava\n" + depois;
  }
  static constexpr const char* kSucesso = "expect-contains \"Carta de Correção enviada com sucesso!\"\nanswer OK\n";
  static constexpr const char* kFalha = "expect-contains \"Ocorreu um erro durante a transmissão da CCe.\"\nanswer OK\n";
  // The recorded letters: sequence, protocol and XML.
  std::vector<std::tuple<int, std::string, std::string>> Cartas() {
    std::vector<std::tuple<int, std::string, std::string>> v;
    for (const auto& r : db.Rows("SELECT SEQUENCIAL_EVENTO, NUMERO_PROTOCOLO, XML FROM KORDA_NFE.NOTA_FISCAL_CCE "
                                 "ORDER BY SEQUENCIAL_EVENTO"))
      v.emplace_back(std::stoi(rtl::VarToStr(r[0])), rtl::VarToStr(r[1]), rtl::VarToStr(r[2]));
    return v;
  }

  nfeteste::Ambiente amb;
  peers::SefazPeer& sefaz = amb.IniciarSefaz();
  erpdb::Fixture db;
  std::string chave;
};

TEST_F(CartaCorrecaoComponente, LettersAreSignedSentAndRecordedWithTheirProtocolAndFile) {
  Roda(Envia("Peso liquido corrigido no item 1", kSucesso) + Envia("Segunda correcao do peso bruto", kSucesso));
  const auto cartas = Cartas();
  ASSERT_EQ(cartas.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const auto& [seq, protocolo, xml] = cartas[i];
    SCOPED_TRACE(seq);
    EXPECT_EQ(seq, i + 1);
    EXPECT_EQ(protocolo, vizNFeUtils::GetValueTag("nProt", xml)) << xml;
    EXPECT_FALSE(protocolo.empty());
    EXPECT_EQ(vizNFeUtils::GetValueTag("nSeqEvento", xml), std::to_string(i + 1));
    EXPECT_EQ(nfeteste::ValidarComXmllint(xml, "procCCeNFe_v1.00.xsd", amb.Pasta()), "") << xml;
    EXPECT_EQ(nfeteste::VerificarComXmlsec(xml, "http://www.portalfiscal.inf.br/nfe:infEvento", amb.Pasta()), "");
  }
  EXPECT_NE(std::get<2>(cartas[1]).find("Segunda correcao do peso bruto"), std::string::npos);
  EXPECT_EQ(sefaz.EventosRegistrados()[chave + ":110110"], 2);
}

TEST_F(CartaCorrecaoComponente, RefusedSequenceRecordsNothingAndTheNextSendGoesPastIt) {
  Roda(Envia("Peso liquido corrigido no item 1", kSucesso));
  // The letter's row lost: the screen numbers the next letter 1 again and the peer refuses it.
  db.Exec({"DELETE FROM KORDA_NFE.NOTA_FISCAL_CCE"});
  const std::string log = Roda(Envia("Outra correcao do peso liquido", kFalha) + "click B_Grava\n" + kSucesso);
  EXPECT_NE(log.find("CCe enviada com sucesso!"), std::string::npos) << log;
  const auto cartas = Cartas();
  ASSERT_EQ(cartas.size(), 1u);
  EXPECT_EQ(std::get<0>(cartas[0]), 2);
  EXPECT_EQ(vizNFeUtils::GetValueTag("nSeqEvento", std::get<2>(cartas[0])), "2");
}

TEST_F(CartaCorrecaoComponente, InvoiceNotAuthorisedAtTheTaxAuthorityStopsTheSend) {
  db.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET CHAVE_ACESSO = '35240512345678000195550010000009991123456780'"});
  Roda(Envia("Peso liquido corrigido no item 1", kFalha));
  EXPECT_TRUE(Cartas().empty());
  EXPECT_TRUE(sefaz.EventosRegistrados().empty());
}

// The letter goes to each of the recipient's billing addresses through the company's mail server,
// with STARTTLS required and a login whose password the parameters keep protected.
TEST_F(CartaCorrecaoComponente, LetterIsMailedToEachBillingAddressThroughTheCompanysServer) {
  setenv("KORDA_FISCALKIT_KEY", "chave-de-teste-do-email", 1);
  // The letter's report definition where an installation keeps it.
  std::filesystem::create_directories(amb.Pasta() + "Templates/cce/Impressao");
  std::filesystem::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/ModeloCCe.rtm",
                             amb.Pasta() + "Templates/cce/Impressao/ModeloCCe.rtm");
  peers::SmtpSinkOptions o;
  o.CertFile = amb.certs.serverCertPem;
  o.KeyFile = amb.certs.serverKeyPem;
  o.User = "nfe-smtp";
  o.Password = "s3nha-smtp";
  peers::SmtpSink smtp(o);
  auto parametros = [&](const std::string& senha) {
    db.Exec({"UPDATE KORDA_NFE.PARAMETROS SET SERVIDOR_SMTP = '127.0.0.1', PORTA_SMTP = " + std::to_string(smtp.Port()) +
             ", EMAIL_REMETENTE = 'nfe@frigorifico.com.br', USUARIO_AUT_SMTP = 'nfe-smtp', SENHA_EMAIL = '" +
             vizGov::SegredoGuardado(senha) + "' WHERE CODIGO_EMPRESA = 1"});
  };
  parametros("s3nha-smtp");
  db.Exec({"INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
           "(1, 77, 'FA', 'fa1@cliente.com.br'), (2, 77, 'FI', 'fi@cliente.com.br'), "
           "(3, 77, 'FA', 'fa2@cliente.com.br')"});
  Roda(Envia("Peso liquido corrigido no item 1",
             "expect-message \"Carta de Correção enviada com sucesso! \"\nanswer OK\n"));
  auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(msgs[i].Recipients, std::vector<std::string>{i == 0 ? "fa1@cliente.com.br" : "fa2@cliente.com.br"});
    EXPECT_EQ(msgs[i].From, "nfe@frigorifico.com.br");
    EXPECT_TRUE(msgs[i].OverTls);
    EXPECT_EQ(msgs[i].AuthUser, "nfe-smtp");
    EXPECT_NE(msgs[i].Data.find(chave + "-1.xml"), std::string::npos);
    EXPECT_NE(msgs[i].Data.find(chave + "-1.pdf"), std::string::npos);
  }
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL_CCE WHERE DATA_ULTIMO_EMAIL IS NOT NULL").AsInteger(), 1);
  EXPECT_EQ(smtp.ClearTextLogins(), 0);

  // A login the server refuses: the letter is recorded all the same, the user is told to mail it again
  // and the row keeps no e-mail date.
  parametros("errada");
  Roda(Envia("Segunda correcao do peso bruto", std::string(kFalha) +
                                                   "expect-contains \"Ocorreu um erro de envio de e-mail\"\nanswer OK\n"));
  EXPECT_EQ(Cartas().size(), 2u);
  EXPECT_EQ(smtp.Messages().size(), 2u);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL_CCE WHERE DATA_ULTIMO_EMAIL IS NULL").AsInteger(), 1);
}

}  // namespace
