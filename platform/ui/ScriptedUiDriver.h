#pragma once
// The driver that plays a user script: it answers dialogs, acts on modal screens and records
// every text shown, in order. The terminal driver is the same with lines read from a terminal.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UiDriver.h"
#include "platform/ui/UiScript.h"

namespace ui {

class TComponent;

// One thing the user saw or did, in order.
struct ShownText {
  std::string Kind;    // "mensagem", "entrada", "arquivo", "pasta", "impressora", "tela", "fechada", "ação"
  std::string Title;   // dialog title or form name
  std::string Text;    // message, prompt, form caption or action line
  std::string Answer;  // button or value chosen ("" for screens and actions)
};

class ScriptedUiDriver : public UiDriver {
 public:
  // Plays the given actions; with no more lines the next dialog is an error.
  explicit ScriptedUiDriver(std::vector<ScriptAction> actions = {});
  // Plays a script text (see platform/ui/README.md).
  static std::shared_ptr<ScriptedUiDriver> FromText(const std::string& text);

  // Appends one more script line.
  void Add(const std::string& line);
  // A function asked for a new line when the script runs out (the terminal); false ends input.
  std::function<bool(std::string& line, const std::string& context)> LineSource;
  // Called with each transcript line as it happens (the host prints them).
  std::function<void(const std::string& line)> Echo;
  // When set, a line from LineSource that is no script verb answers the open dialog
  // ("Sim", a file name, a text), as a person types it on a terminal.
  bool AcceptBareAnswers = false;

  DialogAnswer Ask(const DialogRequest& request) override;
  bool ModalStep(TForm& form) override;
  void FormShown(TForm& form, bool modal) override;
  void FormHidden(TForm& form) override;

  // Plays the remaining screen actions on the screen in front (after a non-modal screen opened);
  // stops at the end of the script or at a dialog answer with no dialog open (an error).
  void RunIdle();
  // True when every script line has been used.
  bool Finished() const { return queue_.empty(); }
  // The lines not yet used.
  std::vector<std::string> Remaining() const;
  // Everything shown and done, in order.
  const std::vector<ShownText>& Shown() const { return shown_; }
  // The texts of the message dialogs and boxes, in order.
  std::vector<std::string> Messages() const;
  // One readable line per entry of Shown().
  std::vector<std::string> Transcript() const;
  // The same lines as one text, each ending in a line break (for a failed test's message).
  std::string TranscriptText() const;

  // A verb that layers above add (grid verbs): runs on the target component with the action.
  using VerbHandler = std::function<void(TComponent& target, const ScriptAction& action)>;
  static void RegisterVerb(const std::string& verb, VerbHandler handler);

 private:
  const ScriptAction* Peek(const std::string& context);
  ScriptAction Pop();
  void Record(ShownText s);
  void CheckExpectations(const DialogRequest& r);
  void RunFormAction(TForm& form, const ScriptAction& a);
  [[noreturn]] void Fail(const ScriptAction* a, const std::string& why) const;

  std::deque<ScriptAction> queue_;
  std::vector<ShownText> shown_;
  int nextLine_ = 100000;
};

// Turns a bare answer typed for a dialog into its script line ("Sim" -> answer "Sim",
// a path in a file dialog -> choose-file "path"); lines with a verb come back unchanged.
std::string BareAnswerToScriptLine(const std::string& line, const std::string& dialogContext);

// Line describing a shown entry ("mensagem [Aviso] texto -> Sim").
std::string DescribeShown(const ShownText& s);

}  // namespace ui
