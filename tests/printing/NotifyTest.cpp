// The notification outbox: rows and files written per message, all or nothing, and the template variables.
#include <gtest/gtest.h>

#include <filesystem>

#include "erpdb/Fixture.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_Notify.h"

using namespace printing;

namespace {

// Fixture for notificar without the form. The attachments are real files in a folder made for each
// test, because their contents are read while the message is queued.
class Outbox : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/outboxXXXXXX";
    pasta_ = std::string(::mkdtemp(modelo)) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(pasta_); }
  // Writes the file and returns the record that points to it. An entity of 0, the default, lets
  // the file go with a message to anyone.
  std::shared_ptr<TAnexo> Anexo(const std::string& nome, const std::string& conteudo, double entidade = 0) {
    auto a = std::make_shared<TAnexo>();
    a->nomeArquivo = nome;
    a->caminhoArquivo = pasta_ + nome;
    a->idEntidade = rtl::Variant(entidade);
    rtl::SaveFileBytes(a->caminhoArquivo, conteudo);
    return a;
  }
  // The text mixes three cases: a variable written in another letter case, <LISTA_ANEXO>, which is
  // registered empty and filled from the attachments, and <SEM_VALOR>, which has no tag and must
  // stay as written. The entity decides which files go along; CHAVE is a separate value, "77".
  TNotificacoes Mensagem(double entidade) {
    TNotificacoes n;
    n.chave = rtl::Variant(std::string("77"));
    n.tabela = rtl::Variant(std::string("KORDA_FIN.TITULO_RECEBER"));
    n.remetente = rtl::Variant(std::string("cobranca@frigorifico.example"));
    n.destinatario = rtl::Variant(std::string("a@cliente.example; b@cliente.example"));
    n.assunto = rtl::Variant(std::string("Boleto da nota <TITULO_NUMERO_NOTA>"));
    n.mensagem = rtl::Variant(std::string("Prezado <cliente_razao_social>, seguem: <LISTA_ANEXO>. <SEM_VALOR>"));
    n.codigoEmpresa = rtl::Variant(1.0);
    n.idProcesso = rtl::Variant(1.0);
    n.Entidade->idEntidade = rtl::Variant(entidade);
    n.Entidade->adicionarTag(rtl::Variant(std::string("<CLIENTE_RAZAO_SOCIAL>")), rtl::Variant(std::string("Açougue")));
    n.Entidade->adicionarTag(rtl::Variant(std::string("<TITULO_NUMERO_NOTA>")), rtl::Variant(std::string("4711")));
    n.Entidade->adicionarTag(rtl::Variant(std::string("<LISTA_ANEXO>")), rtl::Variant(std::string()));
    return n;
  }
  erpdb::Fixture db_;
  std::string pasta_;
};

}  // namespace

// The tags are applied one after the other to the whole text. <A> turns "<a> e <b> e <C>" into
// "x<B> e <b> e <C>", then <B> gives "xy e y e <C>", also inside the value just inserted. The
// third tag finds no <a> left, so the first of two equal names wins.
TEST(SubstituiVariavel, CaseIgnoredInOrderAndUnknownNamesKept) {
  const std::vector<TTag> tags = {{rtl::Variant(std::string("<A>")), rtl::Variant(std::string("x<B>"))},
                                  {rtl::Variant(std::string("<B>")), rtl::Variant(std::string("y"))},
                                  {rtl::Variant(std::string("<a>")), rtl::Variant(std::string("z"))}};
  EXPECT_EQ(SubstituiVariavelMensagem(tags, "<a> e <b> e <C>"), "xy e y e <C>");
  EXPECT_EQ(SubstituiVariavelMensagem({}, "sem <X>"), "sem <X>");
}

TEST_F(Outbox, MessageAndItsFilesAreQueuedTogether) {
  auto d = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver s(d);
  TNotificacoes n = Mensagem(5);
  // The message is for entity 5: a.pdf is for everyone, b.pdf for 5, and c.xml for 9, so c.xml
  // must be missing from both the text and the attachment rows.
  n.ListaAnexos = {{"a.pdf", Anexo("a.pdf", "%PDF-a")},
                   {"b.pdf", Anexo("b.pdf", "%PDF-b", 5)},
                   {"c.xml", Anexo("c.xml", "<c/>", 9)}};
  // An empty list counts as not sent. The single row found below also shows that this call wrote
  // nothing.
  EXPECT_FALSE(notificar({}));
  ASSERT_TRUE(notificar({&n}));
  const auto rows = db_.Rows(
      "SELECT ID_NOTIFICACAO, TIPO, ENVIADO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, TABELA, CHAVE, "
      "CODIGO_EMPRESA, ID_PROCESSO_NOTIFICACAO, USUARIO_CRIACAO FROM KORDA.NOTIFICACAO");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rtl::VarToStr(rows[0][1]), "E");
  EXPECT_EQ(rows[0][2].AsFloat(), 0);
  EXPECT_EQ(rtl::VarToStr(rows[0][4]), "a@cliente.example; b@cliente.example");
  EXPECT_EQ(rtl::VarToStr(rows[0][5]), "Boleto da nota 4711");
  EXPECT_EQ(rtl::VarToStr(rows[0][6]), "Prezado Açougue, seguem: a.pdf; b.pdf. <SEM_VALOR>");
  EXPECT_EQ(rtl::VarToStr(rows[0][8]), "77");
  EXPECT_EQ(rtl::VarToStr(rows[0][11]), "DEMO");
  const auto anexos = db_.Rows("SELECT NOME_ARQUIVO, ANEXO, ID_NOTIFICACAO FROM KORDA.NOTIFICACAO_ANEXO ORDER BY 1");
  ASSERT_EQ(anexos.size(), 2u);
  EXPECT_EQ(rtl::VarToStr(anexos[0][0]), "a.pdf");
  EXPECT_EQ(rtl::VarToStr(anexos[1][1]), "%PDF-b");
  EXPECT_EQ(anexos[0][2].AsFloat(), rows[0][0].AsFloat());
  // notificar is silent on success; the success message expected in the composer's tests comes
  // from the form.
  EXPECT_TRUE(d->Messages().empty());
}

TEST_F(Outbox, AFileThatCannotBeReadLeavesNoRowOfItsMessage) {
  auto d = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver s(d);
  TNotificacoes perdida = Mensagem(5), boa = Mensagem(6);
  // The first file can be read and the second cannot, so the good one must not leave a row behind
  // either.
  perdida.ListaAnexos = {{"a.pdf", Anexo("a.pdf", "%PDF-a")}, {"sumiu.pdf", Anexo("sumiu.pdf", "x")}};
  std::filesystem::remove(pasta_ + "sumiu.pdf");
  boa.ListaAnexos = {{"a.pdf", perdida.ListaAnexos[0].second}};
  // The result is false as soon as one message fails, but the failure stays with that message: the
  // next in the list is still queued, which gives the counts of 1 below.
  EXPECT_FALSE(notificar({&perdida, &boa}));
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO").AsFloat(), 1);
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO_ANEXO").AsFloat(), 1);
  ASSERT_EQ(d->Messages().size(), 1u);
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // system's own error text open.
  EXPECT_EQ(d->Messages()[0].rfind("Erro ao gerar Notificação. Erro: ", 0), 0u);

  // A failed insert (the attachment table gone) rolls its message back too.
  db_.Exec({"DROP TABLE KORDA.NOTIFICACAO_ANEXO"});
  EXPECT_FALSE(notificar({&boa}));
  // Still the row from the first call: the message row of the second call did not survive the
  // failed attachment insert.
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA.NOTIFICACAO").AsFloat(), 1);
}
