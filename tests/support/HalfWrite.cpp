/*
 * Forks a child for each of two ways a write can break, lowers the file size limit there and runs
 * the writer, while the parent judges by exit status, file content and folder listing. The content
 * and listing taken before the first fork are the yardstick for both rounds, so a first round that
 * passes must leave the folder as it was.
 */
#include "tests/support/HalfWrite.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace test_support {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<fs::path> Entries(const fs::path& dir) {
  std::set<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path());
  return out;
}

}  // namespace

std::string OldFileSurvivesHalfWrites(const std::string& path, const std::function<void()>& write, long limit) {
  const std::string before = Read(path);
  const fs::path dir = fs::absolute(path).parent_path();
  const auto entries = Entries(dir);
  for (const bool killed : {false, true}) {
    const std::string how = killed ? "a writer killed mid-write" : "a write failing half-way";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
      // The core limit of 0 matters because SIGXFSZ by default dumps core, which could land in the
      // listed folder.
      const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)}, core{0, 0};
      ::setrlimit(RLIMIT_CORE, &core);
      ::setrlimit(RLIMIT_FSIZE, &size);
      std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
      try {
        // Exit 0 means the writer raised, 3 that it returned normally; _exit keeps the child from
        // running the test program's exit handlers.
        write();
      } catch (...) {
        ::_exit(0);
      }
      ::_exit(3);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return "waitpid failed";
    if (killed && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ))
      return "the writer was not stopped by the size limit (does it write more than the limit?)";
    if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      return WIFEXITED(status) && WEXITSTATUS(status) == 3 ? "a write failing half-way was reported as done"
                                                           : "the failing writer crashed";
    if (Read(path) != before) return how + " changed the file";
    const auto after = Entries(dir);
    if (!killed && after != entries) return how + " left a file behind";
    // A killed writer cannot clean up, so entries missing from the first listing are deleted here.
    for (const auto& e : after)
      if (!entries.count(e)) fs::remove_all(e);
  }
  return "";
}

}  // namespace test_support
