// The notification composer: recipients by the process's e-mail kind, the address rules, the checks
// before queuing, and a send that reports success only when every message was queued.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "erpdb/Fixture.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_NotifyTela.h"

using namespace printing;

namespace {

rtl::Variant T(const std::string& s) { return rtl::Variant(s); }

// Fixture for the composer tests. Application() is shared by the whole process, so the fixture
// swaps the user-interface driver there and must put the former one back; the form itself is
// created by each test through Tela and released by that test with Free.
class Composer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entity 9101 has two 'FI' addresses and one 'PE' address, 9102 a single 'FI' one. The joined
    // recipient strings and the look-up row counts of 1, 0 and 3 in the tests follow from exactly
    // these rows, so an address added here changes several expectations.
    db_.Exec({"INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (9101, 501, 'Açougue Boi Bom')",
              "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (9102, 502, 'Mercado Central')",
              "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
              "(101, 9101, 'FI', 'fin1@boibom.example'), (102, 9101, 'PE', 'dono@boibom.example'), "
              "(103, 9101, 'FI', 'fin2@boibom.example'), (104, 9102, 'FI', 'contas@central.example')",
              "INSERT INTO KORDA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) "
              "VALUES (1, 'Financeiro', 'cobranca@frigorifico.example')"});
    Usuario("");
  }
  // Without this the application would go on using a scripted driver that belongs to a finished
  // test.
  void TearDown() override { ui::Application()->SetDriver(anterior_); }
  // Starts a new script for the next user steps, replacing whatever the former script had left.
  // The returned reference points to the object held in driver_, so use it only until the next
  // call of Usuario.
  ui::ScriptedUiDriver& Usuario(const std::string& script) {
    driver_ = ui::ScriptedUiDriver::FromText(script);
    auto a = ui::Application()->SetDriver(driver_);
    // A driver already kept is not overwritten: from the second call on, the one being replaced is
    // a scripted driver of this fixture.
    if (!anterior_) anterior_ = a;
    return *driver_;
  }
  // The composer set up for the two entities, each with its company name as a variable.
  TF_Notify* Tela(double processo) {
    TListaEntidades entidades;
    for (const auto& [id, nome] : {std::pair{9101.0, "Açougue Boi Bom"}, std::pair{9102.0, "Mercado Central"}}) {
      auto e = std::make_shared<TEntidade>();
      e->idEntidade = rtl::Variant(id);
      e->adicionarTag(T("<CLIENTE_RAZAO_SOCIAL>"), T(nome));
      // Registered with an empty value. The send test expects the names of the files each
      // recipient gets in its place.
      e->adicionarTag(T("<LISTA_ANEXO>"), T(""));
      // The list is keyed by the entity id as text, "9101" and "9102".
      entidades.emplace_back(rtl::VarToStr(e->idEntidade), e);
    }
    auto* f = ui::Create<TF_Notify>(ui::Application());
    f->gerenciarNotificacoes(processo, "KORDA_VEN.ENTIDADE", entidades, 1, true);
    return f;
  }
  // Walks the form's own dataset and leaves its cursor past the last row. Call First or Last on it
  // again before editing a row or clicking the look-up button.
  std::vector<std::string> Emails(TF_Notify& f) {
    std::vector<std::string> r;
    for (f.Q_Destinatarios.First(); !f.Q_Destinatarios.Eof(); f.Q_Destinatarios.Next())
      r.push_back(f.Q_Destinatarios.FieldByName("EMAIL")->AsString());
    return r;
  }
  erpdb::Fixture db_;
  std::shared_ptr<ui::ScriptedUiDriver> driver_;
  std::shared_ptr<ui::UiDriver> anterior_;
};

}  // namespace

TEST(ValidarEmail, AddressRules) {
  const struct {
    const char* email;
    bool valido;
  } casos[] = {
      {"ab@cd.com", true},
      {"a b@cd.com", true},  // the blank is not refused
      {"a@cd.com", true},    // eight characters
      {"a@c.com", false},    // seven
      {"ab@cd@ef.com", false},
      {"abcd@efcom", false},
      {".ab@cd.com", false},
      {"ab@cd.com.", false},
      {"@abcd.com", false},
      {"abcd.com@", false},
      {"ab.@cd.com", false},
      {"ab@.cd.com", false},
      {"joão@cd.com", false},
      {"acao@cç.com", false},
      {"ab;c@cd.com", false},
      {"ab(c)@cd.com", false},
      {"abº@cd.com", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(TF_Notify::validarEmail(c.email), c.valido) << c.email;
}

// A unit changes only above 1024 of the one before: 1024 stays "1024 bytes" and 1048576 stays
// "1024 Kb", while 1536 / 1024 gives "1,5 Kb". Whole results carry no decimals, as in "3 Gb", and
// zero gives no digit at all, just the unit after its blank.
TEST(TamanhoArquivo, FormattedWithCommaAndUnit) {
  const struct {
    std::int64_t bytes;
    const char* texto;
  } casos[] = {{0, " bytes"}, {1024, "1024 bytes"}, {1536, "1,5 Kb"}, {1048576, "1024 Kb"},
               {1572864, "1,5 Mb"}, {3221225472LL, "3 Gb"}};
  for (const auto& c : casos) EXPECT_EQ(TF_Notify::formatarTamanhoArquivo(c.bytes), c.texto) << c.bytes;
  // A path that does not exist gives -1, which no real size can be.
  EXPECT_EQ(TF_Notify::TamanhoArquivoBytes("/nao/existe"), -1);
}

// Process 1 picks the 'FI' addresses, joined by ";", and leaves the 'PE' one out. The set-up adds
// no process 2: both recipients are still listed, but with a blank address, and no sender is
// offered.
TEST_F(Composer, RecipientsCarryTheAddressesOfTheProcessKind) {
  TF_Notify* f = Tela(1);
  EXPECT_EQ(f->cmbRemetente->Text(), "cobranca@frigorifico.example");
  EXPECT_EQ(Emails(*f), (std::vector<std::string>{"fin1@boibom.example;fin2@boibom.example", "contas@central.example"}));
  f->Free();
  f = Tela(2);
  EXPECT_EQ(Emails(*f), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(f->cmbRemetente->Items.Count(), 0);
  f->Free();
}

// Another address of the row's entity picked in the look-up: only the types the row does not hold
// already (every type for a process without one), appended after ";"; a cancelled look-up changes nothing.
TEST_F(Composer, AnotherAddressOfTheEntityPickedInTheLookUp) {
  ui::RegisterGridScripting();
  TF_Notify* f = Tela(1);
  // The cell of 9101 already holds both 'FI' addresses, so the one row left to pick is the 'PE'
  // address.
  Usuario("expect-form TF_PesquisaGlobal5\nexpect-rows DBGrid1 1\n"
          "row DBGrid1 1\nclick B_OK\n");
  f->Q_Destinatarios.First();
  f->btnEmailDestinatarioClick();
  EXPECT_EQ(Emails(*f), (std::vector<std::string>{"fin1@boibom.example;fin2@boibom.example;dono@boibom.example",
                                                  "contas@central.example"}));
  // The only address of 9102 is in its cell already, so the look-up opens empty and is cancelled.
  Usuario("expect-form TF_PesquisaGlobal5\nexpect-rows DBGrid1 0\nclick B_Cancela\n");
  f->Q_Destinatarios.Last();
  f->btnEmailDestinatarioClick();
  EXPECT_EQ(Emails(*f).back(), "contas@central.example");
  f->Free();
  f = Tela(3);
  // Process 3 has no kind to fill the cells by, so the cell is blank and all three addresses of
  // 9101 are offered.
  Usuario("expect-form TF_PesquisaGlobal5\nexpect-rows DBGrid1 3\nrow DBGrid1 2\nclick B_OK\n");
  f->Q_Destinatarios.First();
  f->btnEmailDestinatarioClick();
  const std::string escolhido = Emails(*f).front();  // a blank cell takes the address alone
  // The row order of the look-up is not fixed here, so any of the three addresses passes. A
  // leading ";" or a joined list would fail.
  EXPECT_TRUE(escolhido == "fin1@boibom.example" || escolhido == "dono@boibom.example" ||
              escolhido == "fin2@boibom.example")
      << escolhido;
  f->Free();
}

TEST_F(Composer, ListChecksNameTheFirstFailingRecipient) {
  TF_Notify* f = Tela(1);
  const struct {
    const char* campo;
    const char* valor;
    const char* aviso;  // "" when the list passes
  } casos[] = {
      {"mensagem", " ", "É Necessário Informar uma Mensagem para a Entidade: 9101 - Açougue Boi Bom!"},
      {"remetente", "", "É Necessário Informar o Remetente para a Entidade: 9101 - Açougue Boi Bom!"},
      {"assunto", " ", "É Necessário Informar o Assunto para a Entidade: 9101 - Açougue Boi Bom!"},
      {"destinatario", "  ", "É Necessário informar o Email para a Entidade: 9101 - Açougue Boi Bom!"},
      {"destinatario", "ab@cd.com;", "Email Inválido para a Entidade: 9101 - Açougue Boi Bom!"},
      {"destinatario", "ab@cd.com;a@c.com", "Email Inválido para a Entidade: 9101 - Açougue Boi Bom!"},
      {"destinatario", " ab@cd.com; ef@gh.com ", ""},
  };
  for (const auto& c : casos) {
    TNotificacoes n;
    n.chave = rtl::Variant(9101.0);
    n.nome = T("Açougue Boi Bom");
    n.mensagem = T("texto");
    n.remetente = T("cobranca@frigorifico.example");
    n.assunto = T("assunto");
    n.destinatario = T("ab@cd.com");
    // A std::string, because == between two const char pointers would compare addresses and not
    // text. The conditional below yields the chosen field itself, so the value is assigned
    // straight into the message.
    const std::string campo = c.campo;
    (campo == "mensagem" ? n.mensagem : campo == "remetente" ? n.remetente : campo == "assunto" ? n.assunto
                                                                                                : n.destinatario) =
        T(c.valor);
    // A new driver for each case, so that Messages() holds the text of this case alone.
    auto& u = Usuario("");
    EXPECT_EQ(f->validarListaDeEmail({&n}), std::string(c.aviso).empty()) << c.campo << " " << c.valor;
    EXPECT_EQ(u.Messages(), std::string(c.aviso).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.aviso});
  }
  f->Free();
}

TEST_F(Composer, FailedCheckKeepsTheTypedTextAndQueuesNothing) {
  TF_Notify* f = Tela(1);
  f->edtAssunto->SetText("Cobrança");
  f->meMensagens->SetText("Prezado <CLIENTE_RAZAO_SOCIAL>");
  f->Q_Destinatarios.First();
  f->Q_Destinatarios.Edit();
  // The trailing ";" is what makes this recipient fail, as in the list checks above.
  f->Q_Destinatarios.FieldByName("EMAIL")->SetAsString("fin1@boibom.example;");
  f->Q_Destinatarios.Post();
  // The first answer confirms the send; the second closes the warning.
  Usuario("answer Sim\nexpect-message \"Email Inválido para a Entidade: 9101 - Açougue Boi Bom!\"\nanswer OK\n");
  f->btnEnviar->Click();
  EXPECT_TRUE(driver_->Finished());
  EXPECT_EQ(f->edtAssunto->Text(), "Cobrança");
  // The variable is still in the memo: neither the check nor the failed send put the entity's name
  // into the text on the screen.
  EXPECT_EQ(f->meMensagens->Lines, std::vector<std::string>{"Prezado <CLIENTE_RAZAO_SOCIAL>"});
  // The address of 9102 is good, yet it gets no row either, because the whole list is checked
  // before anything is queued.
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO").AsFloat(), 0);

  // Nothing ticked: a warning, nothing queued; answering No does nothing at all.
  f->b_DesmarcarTodos->Click();
  // One script serves both clicks below. The first uses up Sim, the warning and OK; the second
  // uses up Não and must show no message. Finished() confirms that every step was used.
  Usuario("answer Sim\nexpect-message \"ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.\"\n"
          "answer OK\nanswer Não\n");
  f->btnEnviar->Click();
  f->btnEnviar->Click();
  EXPECT_TRUE(driver_->Finished());
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO").AsFloat(), 0);
  f->Free();
}

TEST_F(Composer, SendQueuesOneMessagePerTickedRecipientWithItsAttachments) {
  TF_Notify* f = Tela(1);
  // A writable array, since mkdtemp replaces the X characters in place.
  char modelo[] = "/tmp/composerXXXXXX";
  const std::string pasta = std::string(::mkdtemp(modelo)) + "/";
  // The attachment list as each recipient's "<LISTA_ANEXO>" reads it: files for everyone and files
  // limited to one entity.
  const struct {
    const char* nome;
    // 0 stands for every recipient, any other value limits the file to that entity.
    double entidade;
  } anexos[] = {{"a.pdf", 0}, {"b.pdf", 9102}, {"c.xml", 0}};
  for (const auto& a : anexos) {
    TAnexo anexo;
    anexo.nomeArquivo = a.nome;
    anexo.caminhoArquivo = pasta + a.nome;
    rtl::SaveFileBytes(anexo.caminhoArquivo, std::string("conteudo de ") + a.nome);
    EXPECT_TRUE(f->adicionarAnexo(anexo, a.entidade));
  }
  TAnexo repetido;
  // Only the name repeats, and in other letter case; the folder differs. The refusal therefore
  // goes by the file name without regard to case, not by the path.
  repetido.nomeArquivo = "A.PDF";
  repetido.caminhoArquivo = "/outra/pasta/A.PDF";
  Usuario("expect-message \"ATENÇÃO: O Arquivo \\\" A.PDF\\\" já foi anexado. Por favor verifique.\"\nanswer OK\n");
  EXPECT_FALSE(f->adicionarAnexo(repetido, 0));
  EXPECT_TRUE(driver_->Finished());

  // In lower case on purpose: variables are matched without regard to case.
  f->edtAssunto->SetText("Cobrança <cliente_razao_social>");
  f->meMensagens->SetText("Anexos:\r\n<LISTA_ANEXO>");
  f->Q_Destinatarios.Last();
  f->Q_Destinatarios.Edit();
  // The first address is known for 9102, the second is new and has a blank and capitals to be
  // cleaned before it is stored.
  f->Q_Destinatarios.FieldByName("EMAIL")->SetAsString("contas@central.example; Novo@Central.example");
  f->Q_Destinatarios.Post();
  Usuario("answer Sim\nexpect-message \"Notificações Geradas com Sucesso!\"\nanswer OK\n");
  f->btnEnviar->Click();
  EXPECT_TRUE(driver_->Finished());
  // Sorted by CHAVE, so rows[0] is the message of 9101 and rows[1] that of 9102.
  const auto rows = db_.Rows("SELECT CHAVE, ASSUNTO, MENSAGEM, REMETENTE, TABELA FROM KORDA.NOTIFICACAO ORDER BY 1");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rtl::VarToStr(rows[0][1]), "Cobrança Açougue Boi Bom");
  EXPECT_EQ(rtl::VarToStr(rows[0][2]), "Anexos:\r\na.pdf; c.xml");
  EXPECT_EQ(rtl::VarToStr(rows[1][1]), "Cobrança Mercado Central");
  EXPECT_EQ(rtl::VarToStr(rows[1][2]), "Anexos:\r\na.pdf; b.pdf; c.xml");
  EXPECT_EQ(rtl::VarToStr(rows[1][3]), "cobranca@frigorifico.example");
  EXPECT_EQ(rtl::VarToStr(rows[1][4]), "KORDA_VEN.ENTIDADE");
  // Two files for 9101 (a.pdf, c.xml) and three for 9102 make five rows.
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO_ANEXO").AsFloat(), 5);
  // The new address is kept for the entity, trimmed and in lower case; known ones are not repeated.
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 9102").AsFloat(), 2);
  EXPECT_EQ(rtl::VarToStr(db_.Scalar("SELECT EMAIL FROM KORDA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 9102 "
                                     "AND EMAIL LIKE 'novo%'")),
            "novo@central.example");
  f->Free();
  std::filesystem::remove_all(pasta);
}

TEST_F(Composer, FailedQueueLeavesOnlyTheUnsentRecipientsTicked) {
  TF_Notify* f = Tela(1);
  TAnexo anexo;
  anexo.nomeArquivo = "so_central.pdf";
  anexo.caminhoArquivo = "/nao/existe/so_central.pdf";  // gone before the send
  // Limited to 9102, so only that message meets the missing file. The file is not needed when it
  // is attached, only when the message is queued.
  f->adicionarAnexo(anexo, 9102);
  f->edtAssunto->SetText("Cobrança");
  f->meMensagens->SetText("Texto");
  // Two messages are expected: the error of the single message, then the closing warning that not
  // all were queued.
  Usuario("answer Sim\nexpect-contains \"Erro ao gerar Notificação. Erro: \"\nanswer OK\n"
          "expect-contains \"Nem todas as notificações foram geradas\"\nanswer OK\n");
  f->btnEnviar->Click();
  EXPECT_TRUE(driver_->Finished());
  EXPECT_EQ(rtl::VarToStr(db_.Scalar("SELECT CHAVE FROM KORDA.NOTIFICACAO")), "9101");
  std::vector<int> marcados;
  for (f->Q_Destinatarios.First(); !f->Q_Destinatarios.Eof(); f->Q_Destinatarios.Next())
    marcados.push_back(f->Q_Destinatarios.FieldByName("SELECIONADO")->AsInteger());
  // 9101 was queued and lost its tick, 9102 keeps it. Sending again would thus not repeat the
  // message of 9101.
  EXPECT_EQ(marcados, (std::vector<int>{0, 1}));
  EXPECT_EQ(f->meMensagens->Lines, std::vector<std::string>{"Texto"});
  f->Free();
}
