// The trip form's shared request routines: member search, status check and its log writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "erpdb/Fixture.h"
#include "integrations/Registro.h"
#include "integrations/RequisicaoViagem.h"
#include "platform/rtl/Variant.h"

namespace {

using integracoes::getCamposJsonString;

TEST(RequisicaoViagem, JsonMemberSearch) {
  // Names match without regard to case or surrounding blanks, and numbers and booleans come back
  // as text. No match, an empty value and text that does not parse all give "", so a caller cannot
  // tell these apart.
  struct Caso {
    const char* json;
    const char* nome;
    const char* esperado;
  } casos[] = {
      {R"({"a":{"b":{"codigo":"77"}}})", "codigo", "77"},                // two objects deep
      {R"({"lista":[{"codigo":5},{"codigo":6}]})", "CODIGO", "5"},       // first element only
      {R"({"lista":[{"x":1},{"codigo":6}]})", "codigo", ""},             // never the second
      {R"({"lista":[]})", "codigo", ""},                                 // empty array
      {R"({"a":{"codigo":""},"codigo":"fora"})", "codigo", "fora"},      // empty match goes on outside
      {R"({"a":{"codigo":"","b":{"codigo":"dentro"}}})", "codigo", ""},  // ...but ends its own object
      {R"({" Codigo ":"ação"})", "codigo", "ação"},                      // trimmed name, UTF-8 kept
      {R"([{"codigo":"1"}])", "codigo", ""},                             // root not an object
      {"não é json", "codigo", ""},
      {R"({"id":12.5,"ok":true})", "ok", "true"},
  };
  for (auto& c : casos) EXPECT_EQ(getCamposJsonString(c.json, c.nome), c.esperado) << c.json;
  // An answer nested beyond reason is refused, not followed until the stack runs out.
  std::string fundo;
  // 200,000 objects are opened around the wanted member and closed again, so the text is valid
  // JSON and does contain "codigo". The empty result therefore means the depth was refused, not
  // that the member is missing.
  for (int i = 0; i < 200000; ++i) fundo += "{\"a\":";
  fundo += "{\"codigo\":\"1\"}";
  for (int i = 0; i < 200000; ++i) fundo += "}";
  EXPECT_EQ(getCamposJsonString(fundo, "codigo"), "");
  // Ordinary nesting still works: the member lies in the fourth object, counting the root.
  EXPECT_EQ(getCamposJsonString(R"({"a":{"b":{"c":{"codigo":"3"}}}})", "codigo"), "3");
}

TEST(RequisicaoViagem, ClientErrorStatusesRaiseTheirMessage) {
  // Only the 4xx range raises. 400 and 404 point to the address, 401 to the credentials and 403 to
  // the internet rules; others such as 402 and 499 get the bare text. A redirect and a 500 pass.
  struct Caso {
    int status;
    const char* mensagem;  // empty: passes
  } casos[] = {{200, ""},
               {302, ""},
               {400, "Falha de Comunicação, verifique a URL no Cadastro de API"},
               {404, "Falha de Comunicação, verifique a URL no Cadastro de API"},
               {401, "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"},
               {403, "Falha de Comunicação, verifique as regras de Acesso a Internet"},
               {402, "Falha de Comunicação"},
               {499, "Falha de Comunicação"},
               {500, ""}};
  for (auto& c : casos) {
    // Stays empty when nothing is raised, which is what an empty mensagem in the table expects.
    std::string obtido;
    try {
      integracoes::VerificaStatusHTTP(c.status);
    } catch (const std::exception& e) {
      obtido = e.what();
    }
    EXPECT_EQ(obtido, c.mensagem) << c.status;
  }
}

// Tests of the trip routines that read and write the registry's tables. No peer is started, and
// the stored address is only compared as text.
class LogViagem : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KORDA_FISCALKIT_KEY", "chave-de-teste-das-integracoes", 1);
    // Operator and user are stored with blanks to show they are trimmed. Both resources start with
    // the same fixed PONTEIRO_INTEGRACAO, the "before" value against which later changes are seen.
    fx.Exec({
        "INSERT INTO KORDA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, DOMINIO, USUARIO, SENHA) VALUES "
        "(5, 'Trafegus', 'https://127.0.0.1:1/ws/', ' op ', ' u ', '" +
            integracoes::SegredoGuardado("p") + "')",
        "INSERT INTO KORDA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
        "STORED_PROCEDURE, PONTEIRO_INTEGRACAO) VALUES (51, 5, 'InserirViagem', 'viagem', '01/02/2026 10:00:00')",
        "INSERT INTO KORDA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
        "STORED_PROCEDURE, PONTEIRO_INTEGRACAO) VALUES (52, 5, 'obterRotas', 'rotas', '01/02/2026 10:00:00')",
    });
  }
  std::string Show(const rtl::Variant& v) { return v.IsNull() ? "<null>" : rtl::VarToStr(v); }
  // Reads PONTEIRO_INTEGRACAO, the date kept on the resource, and not the ULTIMA_MENSAGEM text
  // that the registry tests look at.
  std::string Stamp(int id) {
    return Show(
        fx.Scalar("SELECT PONTEIRO_INTEGRACAO FROM KORDA_MAT.INTEGRACAO_RECURSO WHERE "
                  "ID_INTEGRACAO_RECURSO = " +
                  std::to_string(id)));
  }
  erpdb::Fixture fx{"Data_Base", false};
};

TEST_F(LogViagem, TheRegistryRowOfAResource) {
  auto p = integracoes::AbreParametrosIntegracao(5, "inserirviagem");
  // The result is optional, so the test must stop here when it is empty instead of dereferencing
  // it below.
  ASSERT_TRUE(p);
  // The address and the resource's STORED_PROCEDURE are joined, with the slash coming from the
  // stored URL. The resource is found despite the different case, and its name comes back in
  // capitals.
  EXPECT_EQ(p->recurso, "https://127.0.0.1:1/ws/viagem");
  EXPECT_EQ(p->nomeRecurso, "INSERIRVIAGEM");
  EXPECT_EQ(p->operador + "|" + p->usuario + "|" + p->senha, "op|u|p");
  EXPECT_EQ(p->dataInicial, "01/02/2026 10:00:00");
  // An unknown resource of a known API and an unknown API both give an empty result and raise
  // nothing.
  EXPECT_FALSE(integracoes::AbreParametrosIntegracao(5, "Outro"));
  EXPECT_FALSE(integracoes::AbreParametrosIntegracao(6, "InserirViagem"));
}

TEST_F(LogViagem, RowsBySituationCutAnswersAndTheRoutesStamp) {
  // 999 has a situation of its own, "Falha". An empty situacao marks the resource that is not
  // registered, for which no row may be written whatever the status.
  struct Caso {
    int status;
    const char* recurso;
    const char* situacao;
    int resolve;
  } casos[] = {
      {299, "InserirViagem", "Integração Concluida", 0}, {300, "InserirViagem", "Integração Pendente (Cliente)", 1},
      {415, "InserirViagem", "ERRO DESCONHECIDO", 1},    {999, "InserirViagem", "Integração Pendente (Falha)", 1},
      {0, "InserirViagem", "ERRO DESCONHECIDO", 1},      {503, "Nao Registrado", "", 0}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.status);
    fx.Exec({"DELETE FROM KORDA_MAT.INTEGRACAO_LOG"});
    // Operation 2 becomes "CONSULTA" and is put after the origin, giving "Romaneio CONSULTA" in
    // IDENTIFICADOR. The second call group below uses operation 0 with an empty origin and gets
    // "INCLUSÃO" alone.
    integracoes::GravaLogViagem({c.recurso, 2, "Romaneio", "ok", "{}", "1001", c.status, 5, std::nullopt});
    auto rows = fx.Rows("SELECT SITUACAO, RESOLVE_INTEGRACAO, IDENTIFICADOR, CHAVE FROM KORDA_MAT.INTEGRACAO_LOG");
    if (!*c.situacao) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Show(rows[0][0]), c.situacao);
    EXPECT_EQ(Show(rows[0][1]), std::to_string(c.resolve));
    EXPECT_EQ(Show(rows[0][2]) + "|" + Show(rows[0][3]), "Romaneio CONSULTA|1001");
  }
  // The new date is not known to the test, so it only checks that the seeded one is gone.
  EXPECT_NE(Stamp(51), "01/02/2026 10:00:00");

  fx.Exec({"DELETE FROM KORDA_MAT.INTEGRACAO_LOG"});
  // 2,999 letters plus the "ç" put in front make 3,000 characters but 3,001 bytes, so a cut by
  // bytes and a cut by characters give different results.
  std::string longo(2999, 'x');
  longo = "ç" + longo;  // 3,000 characters
  const std::string envio(2500, 'e');
  // The exact name "obterRotas" leaves its resource's stamp; another case of the same name stamps it.
  integracoes::GravaLogViagem({"obterRotas", 0, "", longo, envio, "7", 200, 5, std::string("Sucesso")});
  EXPECT_EQ(Stamp(52), "01/02/2026 10:00:00");
  integracoes::GravaLogViagem({"OBTERROTAS", 0, "", longo, envio, "7", 200, 5, std::nullopt});
  EXPECT_NE(Stamp(52), "01/02/2026 10:00:00");
  auto rows = fx.Rows(
      "SELECT IDENTIFICADOR, JSON_RETORNO, JSON_ENVIO, MENSAGEM_RETORNO FROM "
      "KORDA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Show(rows[0][0]), "INCLUSÃO");
  EXPECT_EQ(Show(rows[0][1]), longo.substr(0, 2001));  // 2,000 characters, the first of two bytes
  // The text sent is stored whole at 2,500 characters, although the answer is cut to 2,000.
  EXPECT_EQ(Show(rows[0][2]), envio);
  // A message given as the last member is stored as it is; without one, the second row takes the
  // cut answer as its message.
  EXPECT_EQ(Show(rows[0][3]), "Sucesso");
  EXPECT_EQ(Show(rows[1][3]), longo.substr(0, 2001));
}

}  // namespace
