#pragma once
// The host's side of the user-interface bridge: the user's lines come from a script file or
// from the terminal, and every line the module shows is printed.
#include <iosfwd>
#include <string>
#include <vector>

#include "module/KordaHostApi.h"

namespace host {

class HostUi {
 public:
  // No user: every question the module asks is an error (for runs without a terminal).
  HostUi(std::ostream& out);
  // Plays a script file (validated first; raises EUiScriptError or EInOutError when bad).
  void UseScript(const std::string& path);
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
  KordaUiHost bridge_{};
};

}  // namespace host
