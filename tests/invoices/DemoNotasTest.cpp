// The invoice road on the demo database through the stand-in host and the real module: filter by
// period and state, change a header field, see the change in the history.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include "tests/support/Command.h"

namespace {

struct Saida {
  int rc;
  std::string texto;
};

Saida Executa(const std::string& comando) {
  auto r = test_support::RunCommand(comando + " 2>&1");
  return {r.rc, r.out};
}

// korda-host run from a host folder of the test's own (its copy beside links to the build's
// files), so the components it loads create their working folders there, not in the build tree.
struct Hospedeiro {
  std::filesystem::path pasta;
  std::string programa;
  Hospedeiro() {
    std::random_device rd;
    pasta = std::filesystem::temp_directory_path() / ("korda-demo-hospedeiro-" + std::to_string(rd()));
    std::filesystem::create_directories(pasta);
    programa =
        test_support::HostFolder(std::filesystem::path(HOST_EXE).parent_path().string(), pasta.string(), HOST_EXE);
  }
  ~Hospedeiro() {
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
  }
};

}  // namespace

TEST(DemoNotas, HostOpensTheListFiltersChangesAnInvoiceAndShowsItsHistory) {
  std::random_device rd;
  auto pasta = std::filesystem::temp_directory_path() / ("korda-demo-notas-" + std::to_string(rd()));
  const Hospedeiro hospedeiro;
  const std::string& host = hospedeiro.programa;
  Saida r = Executa(host + " demo --sem-camadas --module " + MODULE_FILE + " --out " + pasta.string() + " --script " +
                    KORDA_SOURCE_DIR + "/host/roteiros/notas.txt");
  EXPECT_EQ(r.rc, 0) << r.texto;
  const char* esperadas[] = {"tela F_NotasFiscais \"Notas Fiscais\" aberta (modal)",
                             "tela F_NotasFiscaisDetalhe \"Detalhes Nota Fiscal\" aberta (modal)",
                             "tela F_NotasFiscaisDetalhe fechada",
                             "tela F_HistoricoAlteracaoNFSaida \"Histórico de alterações Efetuadas...\" aberta (modal)",
                             "tela F_eDoc_Nativo \"Gerenciador e-Doc\" aberta (modal)",
                             "tela F_NotasFiscais fechada",
                             "korda-host: LibExit"};
  size_t pos = 0;
  for (const char* linha : esperadas) {
    size_t em = r.texto.find(linha, pos);
    ASSERT_NE(em, std::string::npos) << "falta ou fora de ordem: " << linha << "\n" << r.texto;
    pos = em;
  }
  // Both sessions' changes are kept: the user's brand and the other session's observation.
  Saida nota = Executa(host +
                       " sql \"select marca, observacoes from korda_mat.nota_saida where sequencial_nota_saida = 5\" "
                       "--db " +
                       (pasta / "korda.db").string());
  EXPECT_EQ(nota.texto, "Boi Gordo|Conferida pela expedição\n");
  // Each item saved left its audit row, the weighed cut (three batch rows) among them, and the host
  // wrote what it read of them under the output folder.
  Saida log = Executa(host +
                      " sql \"select form || '|' || action || '|' || substr(observacao, 1, 61) from korda.log_korda "
                      "order by observacao\" --db " +
                      (pasta / "korda.db").string());
  EXPECT_EQ(log.texto,
            "F_Faturamento_Nota_Saida|update|(Alteração - Itens NF [Gravação]) - ID Item Saida Produto: 51\n"
            "F_Faturamento_Nota_Saida|update|(Alteração - Itens NF [Gravação]) - ID Item Saida Produto: 52\n");
  EXPECT_TRUE(std::filesystem::exists(pasta / "auditoria" / "log_korda.txt"));
  std::error_code ec;
  std::filesystem::remove_all(pasta, ec);
}

// A list left open non-modally is freed with the application after LibExit; its header editor
// and that editor's tax-line editor are freed by the application too, in any order.
TEST(DemoNotas, NonModalListUnloadsCleanly) {
  std::random_device rd;
  auto pasta = std::filesystem::temp_directory_path() / ("korda-demo-nao-modal-" + std::to_string(rd()));
  std::filesystem::create_directories(pasta);
  auto roteiro = pasta / "roteiro.txt";
  {
    FILE* f = std::fopen(roteiro.c_str(), "w");
    std::fputs("expect-form F_NotasFiscais\n", f);
    std::fclose(f);
  }
  const Hospedeiro hospedeiro;
  Saida r = Executa(hospedeiro.programa + " demo --sem-camadas --nao-modal --module " + MODULE_FILE + " --out " +
                    pasta.string() + " --script " + roteiro.string());
  EXPECT_EQ(r.rc, 0) << r.texto;
  EXPECT_NE(r.texto.find("korda-host: fim"), std::string::npos) << r.texto;
  std::error_code ec;
  std::filesystem::remove_all(pasta, ec);
}

// Rights through the host: the user CONSULTA may not change invoices, so the header editor opens
// read-only with its save button disabled; a user the database does not know is refused.
TEST(DemoNotas, DeniedUpdateRightDisablesSaveAndUnknownUserIsRefused) {
  std::random_device rd;
  auto pasta = std::filesystem::temp_directory_path() / ("korda-demo-consulta-" + std::to_string(rd()));
  const Hospedeiro hospedeiro;
  std::string base = hospedeiro.programa + " demo --sem-camadas --module " + MODULE_FILE + " --out " + pasta.string();
  Saida r = Executa(base + " --usuario CONSULTA --script " + KORDA_SOURCE_DIR + "/host/roteiros/consulta.txt");
  EXPECT_EQ(r.rc, 0) << r.texto;
  EXPECT_NE(r.texto.find("Usuário: CONSULTA"), std::string::npos) << r.texto;
  Saida desconhecido = Executa(base + " --usuario NINGUEM --script " + KORDA_SOURCE_DIR + "/host/roteiros/consulta.txt");
  EXPECT_NE(desconhecido.rc, 0);
  EXPECT_NE(desconhecido.texto.find("Usuário NINGUEM não cadastrado"), std::string::npos) << desconhecido.texto;
  std::error_code ec;
  std::filesystem::remove_all(pasta, ec);
}
