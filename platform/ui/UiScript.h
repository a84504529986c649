#pragma once
// The user-action script: one action per line, read by the scripted and terminal drivers.
#include <string>
#include <vector>

namespace ui {

// One line of a script: its verb and arguments (quotes removed).
struct ScriptAction {
  int Line = 0;
  std::string Verb;
  std::vector<std::string> Args;
  std::string Raw;
  // The arguments from index i on, joined with single blanks ("" when none).
  std::string Rest(size_t i) const;
  // True for verbs that answer or check a dialog (answer, input, choose-*, cancel, expect-message...).
  bool IsDialogVerb() const;
  // True for verbs checked when a screen opens (expect-form).
  bool IsFormOpenVerb() const { return Verb == "expect-form"; }
};

// Splits one line into verb and arguments; blank lines and '#' comments give an empty verb.
// Raises EUiScriptError for an unknown verb or an unterminated quote.
ScriptAction ParseScriptLine(const std::string& line, int lineNo);
// Parses a whole script text (comments and blank lines dropped).
std::vector<ScriptAction> ParseScript(const std::string& text);
// Reads and parses a script file; raises rtl::EInOutError when it cannot be read.
std::vector<ScriptAction> LoadScript(const std::string& path);
// The verbs a script may use, with a one-line description each (for --help and the README).
const std::vector<std::pair<std::string, std::string>>& ScriptVerbs();

}  // namespace ui
