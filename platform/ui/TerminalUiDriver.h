#pragma once
// The interactive driver: shows each dialog and screen on a terminal and reads the user's
// answers and actions as script lines (a bare word answers the open dialog).
#include <iosfwd>

#include "platform/ui/ScriptedUiDriver.h"

namespace ui {

class TerminalUiDriver : public ScriptedUiDriver {
 public:
  // Reads from in and writes prompts, screens and the transcript to out.
  TerminalUiDriver(std::istream& in, std::ostream& out);

 private:
  bool ReadLine(std::string& line, const std::string& context);
  std::istream& in_;
  std::ostream& out_;
};

}  // namespace ui
