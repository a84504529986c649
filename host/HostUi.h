#pragma once
// The host's side of the user-interface bridge: the user's lines come from a script file or
// from the terminal, and every line the module shows is printed.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "module/KordaHostApi.h"

namespace host {

class HostUi {
 public:
  // No user: every question the module asks is an error (for runs without a terminal).
  HostUi(std::ostream& out);
  // Plays a script file (validated first; raises EUiScriptError or EInOutError when bad). Besides
  // the user's actions a script may hold the host's own lines "outra-sessao COMANDO": the statement
  // runs, in its turn, on another session of the same database (OtherSession).
  void UseScript(const std::string& path);
  // Runs a statement of an "outra-sessao" line; raises on failure.
  std::function<void(const std::string& sql)> OtherSession;
  // True when an "outra-sessao" line failed.
  bool OtherSessionFailed() const { return otherFailed_; }
  // Reads the user's lines from a terminal, showing the screens and prompts.
  void UseTerminal(std::istream& in);
  // The C bridge handed to the module (valid while this object lives).
  const KordaUiHost* Bridge() const { return &bridge_; }
  // Script lines the module has not asked for (empty when the script was played to its end).
  std::vector<std::string> Unused() const;
  // Prints one line.
  void Show(const std::string& line);

 private:
  static int ReadLine(void* ctx, const char* what, char* buffer, size_t size);
  static void ShowLine(void* ctx, const char* line);
  std::ostream& out_;
  std::istream* in_ = nullptr;
  std::vector<std::string> script_;
  size_t next_ = 0;
  bool otherFailed_ = false;
  KordaUiHost bridge_{};
};

}  // namespace host
