#include "tests/support/Command.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace test_support {

CommandResult RunCommand(const std::string& commandLine) {
  CommandResult r;
  FILE* p = popen(commandLine.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.rc = (st != -1 && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
  return r;
}

namespace {
// A program put in another folder: a hard link where the file system allows one, else a copy.
void CopiarPrograma(const std::filesystem::path& aOrigem, const std::filesystem::path& aDestino) {
  std::error_code ec;
  std::filesystem::remove(aDestino, ec);
  std::filesystem::create_hard_link(aOrigem, aDestino, ec);
  if (ec) std::filesystem::copy_file(aOrigem, aDestino, std::filesystem::copy_options::overwrite_existing);
}
}  // namespace

std::string HostFolder(const std::string& aBuild, const std::string& aPasta, const std::string& aPrograma) {
  namespace fs = std::filesystem;
  static const std::set<std::string> kTrabalho = {"Log",       "LogErro", "XmlDestinatario", "XmlTomadorServico",
                                                  "Downloads", "Temp"};
  const fs::path pasta = fs::path(aPasta) / "hospedeiro";
  fs::create_directories(pasta);
  const std::string programa = aPrograma.empty() ? std::string() : fs::path(aPrograma).filename().string();
  for (const auto& e : fs::directory_iterator(aBuild)) {
    const std::string nome = e.path().filename().string();
    const bool log = nome.size() > 14 && nome.compare(nome.size() - 14, 14, "_exception.log") == 0;
    if (kTrabalho.count(nome) || log || nome == "fiscalkit.key" || nome == programa ||
        fs::exists(fs::symlink_status(pasta / nome)))
      continue;
    // A program the one run starts (the layers' tour) has its host folder here too: a program's
    // own folder is the one it was started from, so it is linked by a hard link, not a symbolic one.
    std::error_code ec;
    const bool programaDaPasta =
        e.is_regular_file(ec) && (e.status(ec).permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (programaDaPasta) CopiarPrograma(e.path(), pasta / nome);
    else fs::create_symlink(fs::absolute(e.path()), pasta / nome);
  }
  if (aPrograma.empty()) return pasta.string() + "/";
  CopiarPrograma(aPrograma, pasta / programa);
  return (pasta / programa).string();
}

}  // namespace test_support
