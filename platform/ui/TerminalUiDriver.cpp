/*
 * Points the inherited Echo and LineSource callbacks at two text streams, so output lines go to
 * out_ and script lines come from in_ through ReadLine.
 */
#include "platform/ui/TerminalUiDriver.h"

#include <istream>
#include <ostream>

namespace ui {

TerminalUiDriver::TerminalUiDriver(std::istream& in, std::ostream& out) : in_(in), out_(out) {
  AcceptBareAnswers = true;
  Echo = [this](const std::string& line) { out_ << line << "\n"; };
  LineSource = [this](std::string& line, const std::string& context) { return ReadLine(line, context); };
}

bool TerminalUiDriver::ReadLine(std::string& line, const std::string& context) {
  // Text such as "[Aviso] ..." counts as a dialog and gets the answer prompt; other text, or none,
  // gets the action prompt.
  bool dialog = !context.empty() && context[0] == '[';
  if (!context.empty()) out_ << context << (context.back() == '\n' ? "" : "\n");
  out_ << (dialog ? "resposta> " : "ação> ") << std::flush;
  if (!std::getline(in_, line)) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return true;
}

}  // namespace ui
