#include "printing/ProgramaExterno.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"

extern char** environ;

namespace ProgramaExterno {

std::string Localiza(const std::string& programa) {
  if (programa.empty()) return {};
  if (programa.find('/') != std::string::npos) return access(programa.c_str(), X_OK) == 0 ? programa : std::string();
  const char* path = std::getenv("PATH");
  const std::string pastas = path ? path : "/usr/bin:/bin";
  std::size_t inicio = 0;
  while (inicio <= pastas.size()) {
    std::size_t fim = pastas.find(':', inicio);
    if (fim == std::string::npos) fim = pastas.size();
    const std::string pasta = pastas.substr(inicio, fim - inicio);
    if (!pasta.empty()) {
      const std::string candidato = pasta + "/" + programa;
      if (access(candidato.c_str(), X_OK) == 0) return candidato;
    }
    inicio = fim + 1;
  }
  return {};
}

int Executa(const std::string& programa, const std::vector<std::string>& argumentos, int segundos,
            std::string* saida) {
  const std::string caminho = Localiza(programa);
  if (caminho.empty()) return -1;
  std::vector<std::string> todos{caminho};
  todos.insert(todos.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv;
  for (auto& a : todos) argv.push_back(a.data());
  argv.push_back(nullptr);
  int tubo[2] = {-1, -1};
  if (saida && pipe(tubo) != 0) return -1;
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  if (saida) {
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, tubo[0]);
  } else {
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, caminho.c_str(), &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (saida) close(tubo[1]);
  if (rc != 0) {
    if (saida) close(tubo[0]);
    return -1;
  }
  if (saida) fcntl(tubo[0], F_SETFL, fcntl(tubo[0], F_GETFL) | O_NONBLOCK);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  int status = 0;
  bool terminou = false;
  while (!terminou) {
    if (saida) {
      char buf[4096];
      ssize_t n;
      while ((n = read(tubo[0], buf, sizeof buf)) > 0) saida->append(buf, static_cast<std::size_t>(n));
    }
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      terminou = true;
      break;
    }
    if (r < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= limite) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (saida) close(tubo[0]);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (saida) {
    char buf[4096];
    ssize_t n;
    while ((n = read(tubo[0], buf, sizeof buf)) > 0) saida->append(buf, static_cast<std::size_t>(n));
    close(tubo[0]);
  }
  if (!terminou) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TPastaTemporaria::TPastaTemporaria(const std::string& prefixo) {
  std::string modelo = (std::filesystem::temp_directory_path() / (prefixo + "-XXXXXX")).string();
  if (!mkdtemp(modelo.data())) throw rtl::Exception("Não foi possível criar uma pasta temporária.");
  caminho_ = modelo;
}

TPastaTemporaria::~TPastaTemporaria() {
  std::error_code ec;
  std::filesystem::remove_all(caminho_, ec);
}

}  // namespace ProgramaExterno
