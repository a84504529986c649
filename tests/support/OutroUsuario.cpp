/*
 * Runs a callback under another user id in a forked child and brings its text back through a pipe,
 * failures included as text starting with ERRO. The folder guard builds on this: it opens the way
 * down to a folder by adding the search bit for others, asks a child of the first test user
 * whether it gets there, and puts the modes back on destruction.
 */
#include "tests/support/OutroUsuario.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace test_support {

std::string ComoUsuario(uid_t aUsuario, const std::vector<std::pair<std::string, std::string>>& aAmbiente,
                        const std::function<std::string()>& aFazer) {
  int canal[2];
  if (::pipe(canal) != 0) return "ERRO: pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "ERRO: fork";
  if (pid == 0) {
    ::close(canal[0]);
    std::string resposta;
    try {
      const gid_t grupo = kGrupoUsuarios;
      // Groups go first, because after setuid the process is no longer root and could not change
      // them.
      if (::geteuid() == 0 && (::setgroups(1, &grupo) != 0 || ::setgid(grupo) != 0 || ::setuid(aUsuario) != 0))
        throw std::runtime_error("não foi possível trocar de usuário");
      for (const auto& [nome, valor] : aAmbiente) {
        if (valor.empty()) ::unsetenv(nome.c_str());
        else ::setenv(nome.c_str(), valor.c_str(), 1);
      }
      resposta = aFazer();
    } catch (const std::exception& e) {
      resposta = std::string("ERRO: ") + e.what();
    } catch (...) {
      resposta = "ERRO: ?";
    }
    const ssize_t n = ::write(canal[1], resposta.data(), resposta.size());
    ::_exit(n == static_cast<ssize_t>(resposta.size()) ? 0 : 1);
  }
  ::close(canal[1]);
  // The pipe is drained before waitpid: a reply larger than the pipe holds would leave the child
  // blocked in write and the parent waiting for it.
  std::string resposta;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(canal[0], buf, sizeof buf)) > 0) resposta.append(buf, static_cast<std::size_t>(n));
  ::close(canal[0]);
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return "ERRO: o processo do usuário não terminou bem";
  return resposta;
}

PastaDosUsuarios::PastaDosUsuarios(const std::string& aPasta) {
  if (::geteuid() != 0) return;
  const char* base = std::getenv("KORDA_TESTE_TEMP");
  std::string raiz = base && *base ? base : "";
  std::string pasta = aPasta;
  while (pasta.size() > 1 && pasta.back() == '/') pasta.pop_back();
  // Each folder from the temporary one (the test process's own) down to aPasta.
  for (std::string p = pasta; !raiz.empty() && p.size() >= raiz.size() && p.compare(0, raiz.size(), raiz) == 0;
       p = p.substr(0, p.find_last_of('/'))) {
    // Only folders lacking the others' search bit are changed and remembered: 0700 becomes 0701,
    // and the 07777 mask keeps the special bits for the way back.
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !(st.st_mode & S_IXOTH)) {
      abertas_.emplace_back(p, st.st_mode & 07777);
      ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);
    }
    if (p.size() == raiz.size()) break;
  }
  alcancavel_ = ComoUsuario(kUsuarioA, {}, [&] { return ::access(pasta.c_str(), X_OK) == 0 ? "sim" : "não"; }) == "sim";
}

PastaDosUsuarios::~PastaDosUsuarios() {
  for (const auto& [p, modo] : abertas_) ::chmod(p.c_str(), modo);
}

}  // namespace test_support
