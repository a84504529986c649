// Correction letters and the NF-e event list of a company that issues through the document server,
// through korda-host and the shipped module: the user works the invoice list of company 2 of the demo
// database while the test plays the document server on this machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "fiscalkit/foundation/Segredos.h"
#include "peers/GestorEdocPeer.h"
#include "tests/support/Command.h"

namespace fs = std::filesystem;

namespace {

// Company 2's authorised invoice 2001, found in the list and opened in the letter screen.
const char* const kAbreCartas =
    "expect-form F_NotasFiscais\n"
    "type AdrockDateTimeEdit1 01/11/2026\n"
    "type AdrockDateTimeEdit2 30/11/2026\n"
    "check CkbEmitidas\n"
    "click B_Localiza\n"
    "filter gridNotas NOTA_SAIDA 2001\n"
    "expect-rows gridNotas 1\n"
    "row gridNotas 1\n"
    "click btnCartaCorrecao\n"
    "expect-form F_CartaCorrecaoEletronica\n";

std::string Carta(const std::string& texto, const std::string& depois) {
  return "click B_Novo\nexpect-form F_CartaCorrecaoEletronicaDetalhe\ntype cxMemoTextoCorrecao \"" + texto +
         "\"\nclick B_Grava\n" + depois;
}
const char* const kSucesso = "expect-message \"Carta de Correção enviada com sucesso! \"\nanswer OK\n";
const char* const kFalha = "expect-contains \"Ocorreu um erro durante a transmissão da CCe.\"\nanswer OK\n";
const char* const kSaiCartas = "click B_Sair\n";
const char* const kEventos =
    "click btnEventos\nexpect-form F_Consultar_Eventos_NFe\nclick B_Imprime\nclick B_Visualiza\n";
const char* const kSaiLista = "click B_Sair\n";

class GestorEdocHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("korda-gestor-host-" + std::to_string(rd()));
    fs::create_directories(dir);
    banco = (dir / "korda.db").string();
    // The server knows company 2 (its tax number, group, user and this run's password) and the
    // invoice's key; the demo database is pointed at it.
    senha = "s" + std::to_string(rd());
    peer.CadastraEmpresa("12345678000276", {"FILIAL", "edoc", senha});
    chave = Sql("select chave_acesso from korda_nfe.nota_fiscal where id_nota_fiscal = 513");
    ASSERT_EQ(chave.size(), 44u) << chave;
    peer.CadastraDocumento(chave, {});
    Senha(senha);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Senha(const std::string& s) {
    Sql("update korda_nfe.parametros set edoc_porta = " + peer.Porta() + ", xml_porta = " + peer.Porta() +
        ", edoc_senha = '" + s + "', xml_senha = '" + s + "' where codigo_empresa = 2");
  }
  std::string Sql(const std::string& q) {
    auto r = test_support::RunCommand(std::string(HOST_EXE) + " sql \"" + q + "\" --db " + banco + " 2>&1");
    EXPECT_EQ(r.rc, 0) << q << "\n" << r.out;
    return r.out.substr(0, r.out.find('\n'));
  }
  // The user's run of the host on company 2; what it printed.
  std::string Roda(const std::string& roteiro, const std::string& ambiente = "") {
    const fs::path arquivo = dir / "roteiro.txt";
    FILE* f = std::fopen(arquivo.c_str(), "w");
    std::fputs(roteiro.c_str(), f);
    std::fclose(f);
    auto r = test_support::RunCommand(ambiente + " " + HOST_EXE + " demo --sem-camadas --empresa 2 --module " +
                                      MODULE_FILE + " --db " + banco + " --out " + (dir / "out").string() +
                                      " --script " + arquivo.string() + " 2>&1 </dev/null");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out.find("Roteiro:"), std::string::npos) << r.out;
    return r.out;
  }
  // The recorded letters: "sequence protocol" per row.
  std::string Cartas() {
    auto r = test_support::RunCommand(std::string(HOST_EXE) +
                                      " sql \"select sequencial_evento, numero_protocolo from "
                                      "korda_nfe.nota_fiscal_cce where id_nota_fiscal = 513 order by 1\" --db " +
                                      banco);
    return r.out;
  }

  peers::GestorEdocPeer peer;
  fs::path dir;
  std::string banco, chave, senha;
};

TEST_F(GestorEdocHost, LettersEventsRefusalsAndServerFailuresThroughTheHost) {
  // Two letters: sequences 1 and 2, each recorded with the server's protocol and mailed to both
  // billing addresses; the event list looked up twice keeps each event once.
  Roda(std::string(kAbreCartas) + Carta("Peso líquido correto: 1.180,500 kg", kSucesso) +
       Carta("Quantidade de volumes: 42 caixas", kSucesso) + kSaiCartas + kEventos + kEventos + kSaiLista);
  auto ev = peer.Eventos();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].sequencia, 1);
  EXPECT_EQ(ev[1].sequencia, 2);
  EXPECT_EQ(ev[0].correcao, "Peso líquido correto: 1.180,500 kg");
  EXPECT_EQ(Cartas(), "1|" + ev[0].protocolo + "\n2|" + ev[1].protocolo + "\n");
  auto emails = peer.Emails();
  ASSERT_EQ(emails.size(), 4u);
  for (size_t i = 0; i < emails.size(); ++i) {
    EXPECT_EQ(emails[i].chave, chave);
    EXPECT_EQ(emails[i].destinatario,
              i % 2 == 0 ? "faturamento@carnespaulista.example" : "fiscal@carnespaulista.example");
  }
  EXPECT_EQ(Sql("select count(*) || ' ' || count(distinct handle_edoc) from korda_nfe.nota_fiscal_eventos where "
                "id_nota_fiscal = 513"),
            "2 2");
  EXPECT_EQ(Sql("select count(*) from korda_nfe.nota_fiscal_cce where data_ultimo_email is null"), "0");

  // The server already has sequence 3 (answer 573): nothing is recorded; the next send goes past it.
  peers::GestorEdocPeer::Evento antigo;
  antigo.chave = chave;
  antigo.tipo = "CCE";
  antigo.sequencia = 3;
  peer.CadastraEvento(antigo);
  Roda(std::string(kAbreCartas) + Carta("Terceira correção", kFalha) + "click B_Grava\n" + kSucesso + kSaiCartas +
       kSaiLista);
  ASSERT_EQ(peer.Eventos().size(), 4u);
  EXPECT_EQ(peer.Eventos()[3].sequencia, 4);
  EXPECT_EQ(Cartas().substr(Cartas().rfind('\n', Cartas().size() - 2) + 1, 2), "4|");
  EXPECT_EQ(Sql("select count(*) from korda_nfe.nota_fiscal_cce where id_nota_fiscal = 513"), "3");

  // An answer later than the installation's time-out: the send fails, nothing is recorded.
  peer.Falha(peers::GestorEdocFalha::Atrasa, 9000);
  Roda(std::string(kAbreCartas) + Carta("Correção que não chega", kFalha) + "click B_Sair\n" + kSaiCartas + kSaiLista,
       "KORDA_GESTOR_EDOC_TIMEOUT=1");
  EXPECT_EQ(Sql("select count(*) from korda_nfe.nota_fiscal_cce where id_nota_fiscal = 513"), "3");
  EXPECT_EQ(peer.Eventos().size(), 4u);

  // A password the server refuses: the letter records nothing and the event list shows the
  // server's own text.
  Senha("errada");
  const std::string saida = Roda(std::string(kAbreCartas) + Carta("Correção recusada", kFalha) + "click B_Sair\n" +
                                 kSaiCartas + "click btnEventos\nexpect-form F_Consultar_Eventos_NFe\nclick B_Imprime\n"
                                 "expect-contains \"Acesso negado: usuário ou senha inválidos\"\nanswer OK\n"
                                 "click B_Visualiza\n" + kSaiLista);
  EXPECT_EQ(Sql("select count(*) from korda_nfe.nota_fiscal_cce where id_nota_fiscal = 513"), "3");
  EXPECT_EQ(saida.find(senha), std::string::npos);
  EXPECT_EQ(saida.find("errada"), std::string::npos) << saida;
}

TEST_F(GestorEdocHost, PasswordsStoredProtectedReachTheServerInClear) {
  // The parameters keep both passwords protected with the installation's key (the one the host's
  // run is given); the letter and the event list reach the server with the password itself.
  const std::string chaveInstalacao = "chave-" + senha;
  ::setenv("KORDA_FISCALKIT_KEY", chaveInstalacao.c_str(), 1);
  const std::string guardada = vizGov::SegredoGuardado(senha);
  ::unsetenv("KORDA_FISCALKIT_KEY");
  Senha(guardada);
  const std::string saida = Roda(std::string(kAbreCartas) + Carta("Peso líquido correto: 1.180,500 kg", kSucesso) +
                                     kSaiCartas + kEventos + kSaiLista,
                                 "KORDA_FISCALKIT_KEY=" + chaveInstalacao);
  EXPECT_TRUE(peer.Recusas().empty()) << peer.Recusas().front();
  ASSERT_EQ(peer.Eventos().size(), 1u);
  EXPECT_EQ(Cartas(), "1|" + peer.Eventos()[0].protocolo + "\n");
  EXPECT_EQ(Sql("select count(*) from korda_nfe.nota_fiscal_eventos where id_nota_fiscal = 513"), "1");
  for (const auto& c : peer.Cookies()) EXPECT_EQ(c.substr(c.size() - senha.size() - 7), "senha=" + senha + ";");
  EXPECT_EQ(saida.find(senha), std::string::npos);
}

}  // namespace
