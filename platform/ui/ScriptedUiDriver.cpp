/*
 * Plays a queue of script actions against the dialogs and forms the program opens, and logs what
 * was shown and done. Dialogs enter through Ask, which first consumes expectations and then one
 * answer; forms enter through FormShown, ModalStep and RunIdle, which hand screen actions to
 * RunFormAction. These paths share one queue, so an action that opens a dialog finds its answer in
 * the lines that follow. Peek looks at the front, fetching lines from LineSource when the queue is
 * empty, and Pop takes it. A mismatch between script and program ends in Fail, which throws
 * EUiScriptError.
 */
#include "platform/ui/ScriptedUiDriver.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FormText.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

namespace {
// One table serves all drivers. Being a function-local static, it is built on first use, so a verb
// can be registered even during static initialisation.
std::map<std::string, ScriptedUiDriver::VerbHandler>& Verbs() {
  static std::map<std::string, ScriptedUiDriver::VerbHandler> v;
  return v;
}

std::string KindName(DialogKind k) {
  switch (k) {
    case DialogKind::Message: return "mensagem";
    case DialogKind::InputQuery: return "entrada";
    case DialogKind::OpenFile:
    case DialogKind::SaveFile: return "arquivo";
    case DialogKind::SelectFolder: return "pasta";
    case DialogKind::SelectPrinter: return "impressora";
  }
  return "?";
}

// Splits at the first dot: "Main.Panel.Edit" looks for "Panel.Edit" inside the form "Main". An
// unknown form name gives nullptr, with no second search in the given form. Without a dot, the
// form's own name wins over a component's.
TComponent* FindTarget(TForm& form, const std::string& name) {
  auto dot = name.find('.');
  if (dot != std::string::npos) {
    TForm* f = Screen()->FindForm(name.substr(0, dot));
    return f ? f->FindDeep(name.substr(dot + 1)) : nullptr;
  }
  if (SameName(form.Name(), name)) return &form;
  return form.FindDeep(name);
}
}  // namespace

std::string BareAnswerToScriptLine(const std::string& line, const std::string& context) {
  // Without a space, find gives npos and substr keeps the whole line, so a lone word is compared
  // as a verb too.
  std::string verb = line.substr(0, line.find(' '));
  for (const auto& v : ScriptVerbs())
    if (v.first == verb) return line;
  std::string quoted = "\"";
  for (char c : line) {
    // Quotes and backslashes are escaped so that they stay part of the text: C:\a becomes "C:\\a"
    // in the script line.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += "\"";
  // The kind of dialog is recognised from the Portuguese wording of the context, so these
  // fragments must stay in step with the text DescribeRequest produces. A context that matches
  // none of them is answered as a button choice.
  if (context.find("(entrada:") != std::string::npos) return "input " + quoted;
  if (context.find(" arquivo") != std::string::npos) return "choose-file " + quoted;
  if (context.find("escolher pasta") != std::string::npos) return "choose-folder " + quoted;
  if (context.find("escolher impressora") != std::string::npos) return "choose-printer " + quoted;
  return "answer " + quoted;
}

std::string DescribeShown(const ShownText& s) {
  if (s.Kind == "tela") return "tela " + s.Title + " \"" + s.Text + "\" aberta" + s.Answer;
  if (s.Kind == "fechada") return "tela " + s.Title + " fechada";
  if (s.Kind == "ação") return "> " + s.Text;
  return s.Kind + " [" + s.Title + "] " + s.Text + " -> " + s.Answer;
}

ScriptedUiDriver::ScriptedUiDriver(std::vector<ScriptAction> actions) : queue_(actions.begin(), actions.end()) {}

std::shared_ptr<ScriptedUiDriver> ScriptedUiDriver::FromText(const std::string& text) {
  return std::make_shared<ScriptedUiDriver>(ParseScript(text));
}

void ScriptedUiDriver::Add(const std::string& line) {
  // The line number advances even when parsing throws or the line holds no verb, so later lines
  // keep distinct numbers.
  ScriptAction a = ParseScriptLine(line, nextLine_++);
  if (!a.Verb.empty()) queue_.push_back(std::move(a));
}

void ScriptedUiDriver::RegisterVerb(const std::string& verb, VerbHandler handler) {
  Verbs()[verb] = std::move(handler);
}

// Returns the next action without consuming it, or nullptr when there is none. The pointer refers
// to the front of the queue and dies with the next Pop, so callers take a copy through Pop before
// running anything.
const ScriptAction* ScriptedUiDriver::Peek(const std::string& context) {
  // Loops because an accepted line may add nothing: a line without a verb is dropped and one with
  // a script error is only echoed, and in both cases the source is asked again.
  while (queue_.empty() && LineSource) {
    std::string line;
    if (!LineSource(line, context)) return nullptr;
    // Only a context starting with '[' has its line treated as a possible bare answer; elsewhere
    // the line must already be a script action.
    if (AcceptBareAnswers && !context.empty() && context[0] == '[') line = BareAnswerToScriptLine(line, context);
    try {
      Add(line);
    } catch (const EUiScriptError& e) {
      if (Echo) Echo(std::string("! ") + e.what());
    }
  }
  return queue_.empty() ? nullptr : &queue_.front();
}

// The queue must not be empty; callers Peek first.
ScriptAction ScriptedUiDriver::Pop() {
  ScriptAction a = std::move(queue_.front());
  queue_.pop_front();
  return a;
}

void ScriptedUiDriver::Record(ShownText s) {
  shown_.push_back(std::move(s));
  // Reads the stored entry because s has already been moved from.
  if (Echo) Echo(DescribeShown(shown_.back()));
}

// With an action, the message names its line and raw text, as in "Roteiro: linha 3 (click btnOk):
// ..."; a null action leaves that part out.
void ScriptedUiDriver::Fail(const ScriptAction* a, const std::string& why) const {
  std::string where = a ? "linha " + std::to_string(a->Line) + " (" + a->Raw + "): " : "";
  throw EUiScriptError("Roteiro: " + where + why);
}

std::vector<std::string> ScriptedUiDriver::Remaining() const {
  std::vector<std::string> out;
  for (const auto& a : queue_) out.push_back(a.Raw);
  return out;
}

std::vector<std::string> ScriptedUiDriver::Messages() const {
  std::vector<std::string> out;
  for (const auto& s : shown_)
    if (s.Kind == "mensagem") out.push_back(s.Text);
  return out;
}

std::vector<std::string> ScriptedUiDriver::Transcript() const {
  std::vector<std::string> out;
  for (const auto& s : shown_) out.push_back(DescribeShown(s));
  return out;
}

std::string ScriptedUiDriver::TranscriptText() const {
  std::string out;
  for (const auto& s : shown_) out += DescribeShown(s) + "\n";
  return out;
}

// Consumes the run of expect lines at the front and stops at the first other verb, which is left
// for Ask. An expectation is popped only once it holds, since Fail still reads it through the
// pointer; a failed one therefore stays in the queue.
void ScriptedUiDriver::CheckExpectations(const DialogRequest& r) {
  std::string context = DescribeRequest(r);
  while (const ScriptAction* a = Peek(context)) {
    if (a->Verb == "expect-message") {
      if (r.Text != a->Rest(0)) Fail(a, "esperava a mensagem \"" + a->Rest(0) + "\" e veio \"" + r.Text + "\"");
    } else if (a->Verb == "expect-contains") {
      if (r.Text.find(a->Rest(0)) == std::string::npos)
        Fail(a, "esperava uma mensagem com \"" + a->Rest(0) + "\" e veio \"" + r.Text + "\"");
    } else if (a->Verb == "expect-title") {
      if (r.Title != a->Rest(0)) Fail(a, "esperava o título \"" + a->Rest(0) + "\" e veio \"" + r.Title + "\"");
    } else {
      break;
    }
    Pop();
  }
}

DialogAnswer ScriptedUiDriver::Ask(const DialogRequest& r) {
  CheckExpectations(r);
  ShownText shown{KindName(r.Kind), r.Title, r.Text, ""};
  // A save dialog that proposes a file name is logged with that name in place of its text.
  if (r.Kind == DialogKind::SaveFile && !r.Value.empty()) shown.Text = r.Value;
  DialogAnswer ans;
  std::string context = DescribeRequest(r);
  const ScriptAction* a = Peek(context);
  auto buttons = ButtonList(r.Buttons);
  // A screen action at the front does not belong to this dialog. It stays queued, to be played
  // after a single-button message closes by itself.
  bool mine = a && a->IsDialogVerb();
  if (!mine) {
    // A dialog with a single button (an information) needs no line: the user just reads it.
    if (r.Kind == DialogKind::Message && buttons.size() == 1) {
      ans.Result = ButtonResult(buttons.front());
      shown.Answer = ButtonCaption(buttons.front());
      Record(shown);
      return ans;
    }
    // Logged before failing, so the transcript ends with the dialog that got no answer.
    shown.Answer = "(sem resposta)";
    Record(shown);
    Fail(a, "o roteiro não responde ao diálogo " + context);
  }
  // From here on the local copy is used, as Pop invalidates the pointer a. The action is consumed
  // even if it is rejected below.
  ScriptAction act = Pop();
  if (act.Verb == "cancel") {
    // A message can be cancelled only if it offers that button, whereas the other dialog kinds
    // accept cancel in any case.
    if (r.Kind == DialogKind::Message && !(r.Buttons & mbCancel))
      Fail(&act, "o diálogo não tem o botão Cancelar: " + context);
    ans.Result = mrCancel;
    shown.Answer = "Cancelar";
    Record(shown);
    return ans;
  }
  switch (r.Kind) {
    case DialogKind::Message: {
      if (act.Verb != "answer") Fail(&act, "esperava uma resposta (answer) para " + context);
      TModalResult res = ParseModalResult(act.Rest(0));
      bool offered = false;
      for (auto b : buttons)
        if (ButtonResult(b) == res) offered = true;
      // The answer must match the result of a button actually shown: with only Yes and No offered,
      // an answer that parses to mrOk is refused.
      if (res == mrNone || !offered) Fail(&act, "o diálogo não oferece o botão \"" + act.Rest(0) + "\": " + context);
      ans.Result = res;
      shown.Answer = ModalResultCaption(res);
      break;
    }
    case DialogKind::InputQuery:
      if (act.Verb == "input") ans = {mrOk, act.Rest(0)};
      else if (act.Verb == "answer" && ParseModalResult(act.Rest(0)) == mrOk) ans = {mrOk, r.Value};
      else Fail(&act, "esperava input ou cancel para " + context);
      shown.Answer = "\"" + ans.Value + "\"";
      break;
    case DialogKind::OpenFile:
    case DialogKind::SaveFile:
      if (act.Verb != "choose-file" || act.Args.empty()) Fail(&act, "esperava choose-file ou cancel para " + context);
      ans = {mrOk, act.Rest(0)};
      shown.Answer = ans.Value;
      break;
    case DialogKind::SelectFolder:
      if (act.Verb != "choose-folder" || act.Args.empty())
        Fail(&act, "esperava choose-folder ou cancel para " + context);
      ans = {mrOk, act.Rest(0)};
      shown.Answer = ans.Value;
      break;
    case DialogKind::SelectPrinter: {
      if (act.Verb == "answer" && ParseModalResult(act.Rest(0)) == mrOk) ans = {mrOk, r.Value};
      else if (act.Verb == "choose-printer") ans = {mrOk, act.Rest(0)};
      else Fail(&act, "esperava choose-printer ou cancel para " + context);
      // A printer given by name must match a listed one exactly, including case. An empty list
      // accepts any name, and an OK answer keeps the proposed printer without this check.
      if (!r.Choices.empty() && act.Verb == "choose-printer") {
        bool known = false;
        for (const auto& c : r.Choices)
          if (c == ans.Value) known = true;
        if (!known) Fail(&act, "a impressora \"" + ans.Value + "\" não está na lista");
      }
      shown.Answer = ans.Value;
      break;
    }
  }
  Record(shown);
  return ans;
}

void ScriptedUiDriver::FormShown(TForm& form, bool modal) {
  Record({"tela", form.Name(), form.Caption, modal ? " (modal)" : ""});
  // Naming the opened screen in the script is optional: any other verb stays queued. When it is
  // named, either the form's name or its class name will do. The rendered form is the context for
  // LineSource; without a source the plain name is enough.
  if (const ScriptAction* a = Peek(LineSource ? RenderForm(form) : form.Name()); a && a->IsFormOpenVerb()) {
    ScriptAction act = Pop();
    if (!SameName(act.Rest(0), form.Name()) && !SameName(act.Rest(0), form.ClassName()))
      Fail(&act, "esperava a tela " + act.Rest(0) + " e abriu " + form.Name());
  }
}

void ScriptedUiDriver::FormHidden(TForm& form) { Record({"fechada", form.Name(), form.Caption, ""}); }

// Plays one action on a modal form; false tells the caller that no action is left.
bool ScriptedUiDriver::ModalStep(TForm& form) {
  const ScriptAction* a = Peek(LineSource ? RenderForm(form) : form.Name());
  if (!a) return false;
  // A dialog answer here means the expected dialog did not open, so it fails instead of being
  // skipped.
  if (a->IsDialogVerb() || a->IsFormOpenVerb())
    Fail(a, "não há diálogo aberto; a tela " + form.Name() + " espera uma ação do usuário");
  // The action leaves the queue before it runs, because its handler may open a dialog or another
  // form that reads the following lines.
  ScriptAction act = Pop();
  RunFormAction(form, act);
  return true;
}

void ScriptedUiDriver::RunIdle() {
  for (;;) {
    // The front form is looked up again on each turn, since the previous action may have opened or
    // closed one.
    TForm* form = Screen()->ActiveForm();
    const ScriptAction* a = Peek(form && LineSource ? RenderForm(*form) : "");
    if (!a) return;
    if (!form) Fail(a, "nenhuma tela aberta para esta ação");
    if (a->IsDialogVerb() || a->IsFormOpenVerb()) Fail(a, "não há diálogo aberto");
    ScriptAction act = Pop();
    RunFormAction(*form, act);
    // Pending messages are processed before the next action is chosen, so that it meets their
    // effects.
    Application()->ProcessMessages();
  }
}

void ScriptedUiDriver::RunFormAction(TForm& form, const ScriptAction& a) {
  // Logged before the action runs, so it comes ahead of any dialog it opens and appears even when
  // it fails.
  Record({"ação", form.Name(), a.Raw, ""});
  // Resolves argument i to a component or fails, so the code below can use the reference without a
  // null test.
  auto target = [&](size_t i) -> TComponent& {
    if (a.Args.size() <= i) Fail(&a, "falta o nome do controle");
    TComponent* c = FindTarget(form, a.Args[i]);
    if (!c) Fail(&a, "a tela " + form.Name() + " não tem o componente " + a.Args[i]);
    return *c;
  };
  auto control = [&](size_t i) -> TControl& {
    TComponent& c = target(i);
    auto* ctl = dynamic_cast<TControl*>(&c);
    if (!ctl) Fail(&a, a.Args[i] + " não é um controle");
    return *ctl;
  };
  // Script actions must obey what a user could do, hence a hidden or disabled control is an error.
  auto usable = [&](TControl& c) {
    if (!c.Showing()) Fail(&a, "o controle " + c.Name() + " não está visível");
    if (!c.Enabled) Fail(&a, "o controle " + c.Name() + " está desabilitado");
  };
  auto focusIfPossible = [&](TControl& c) {
    if (c.CanFocus() && c.ParentForm()) Application()->Run(&c, [&] { c.SetFocus(); });
  };
  auto run = [&](TComponent* sender, const std::function<void()>& fn) { Application()->Run(sender, fn); };

  // Registered verbs are tried first, so one with the name of a built-in verb replaces it. They
  // need a component as first argument, and visibility or enabled checks are left to the handler.
  if (auto it = Verbs().find(a.Verb); it != Verbs().end()) {
    TComponent& t = target(0);
    run(&t, [&] { it->second(t, a); });
    return;
  }
  if (a.Verb == "type" || a.Verb == "select") {
    TControl& c = control(0);
    usable(c);
    focusIfPossible(c);
    run(&c, [&] { c.UserType(a.Rest(1)); });
  } else if (a.Verb == "check" || a.Verb == "uncheck") {
    TControl& c = control(0);
    usable(c);
    auto* cb = dynamic_cast<TCheckBox*>(&c);
    if (!cb) Fail(&a, c.Name() + " não é uma caixa de marcação");
    focusIfPossible(c);
    // Sets the state rather than toggling, so "check" on a ticked box changes nothing and fires no
    // OnClick. Radio buttons pass the cast above as well, being derived from TCheckBox.
    run(&c, [&] { cb->SetChecked(a.Verb == "check"); });
  } else if (a.Verb == "click" || a.Verb == "dblclick") {
    TComponent& t = target(0);
    // Menu items are not TControls, so they are handled before the cast below. TMenuItem::Click
    // silently ignores a disabled item; the test here turns that into a script error.
    if (auto* item = dynamic_cast<TMenuItem*>(&t)) {
      if (!item->Enabled || !item->Visible) Fail(&a, "o item de menu " + item->Name() + " está desabilitado ou oculto");
      run(item, [&] { item->Click(); });
      return;
    }
    auto* c = dynamic_cast<TControl*>(&t);
    if (!c) Fail(&a, t.Name() + " não pode ser clicado");
    usable(*c);
    focusIfPossible(*c);
    run(c, [&] {
      if (a.Verb == "click") c->Click();
      else c->DblClick();
    });
  } else if (a.Verb == "focus") {
    TControl& c = control(0);
    if (!c.CanFocus()) Fail(&a, "o controle " + c.Name() + " não pode receber o foco");
    run(&c, [&] { c.SetFocus(); });
  } else if (a.Verb == "key") {
    std::uint16_t key = 0;
    TShiftState shift;
    if (!ParseKey(a.Rest(0), key, shift)) Fail(&a, "tecla desconhecida \"" + a.Rest(0) + "\"");
    // The key is delivered to the form, not to a named control.
    run(&form, [&] { form.KeyDown(key, shift); });
  } else if (a.Verb == "timer") {
    auto* t = dynamic_cast<TTimer*>(&target(0));
    if (!t) Fail(&a, a.Rest(0) + " não é um temporizador");
    run(t, [&] { t->Fire(); });
  } else if (a.Verb == "close") {
    run(&form, [&] { form.Close(); });
  } else if (a.Verb == "expect-value") {
    TControl& c = control(0);
    // A memo's text ends with the break of its last line, which a script line cannot hold.
    std::string mostrado = c.DisplayValue();
    // Only one final break is dropped: a memo showing "a\r\nb\r\n" matches "a\r\nb". If the
    // expected text itself ends in a line feed, the comparison stays exact.
    if (mostrado.size() >= 2 && mostrado.ends_with("\r\n") && !a.Rest(1).ends_with("\n"))
      mostrado.resize(mostrado.size() - 2);
    if (mostrado != a.Rest(1))
      Fail(&a, c.Name() + " mostra \"" + c.DisplayValue() + "\", esperado \"" + a.Rest(1) + "\"");
  } else if (a.Verb == "expect-enabled" || a.Verb == "expect-disabled") {
    TComponent& t = target(0);
    bool enabled = false;
    // Reads the item's own flag; a disabled parent item does not count.
    if (auto* item = dynamic_cast<TMenuItem*>(&t)) enabled = item->Enabled;
    else if (auto* c = dynamic_cast<TControl*>(&t)) enabled = c->Enabled;
    if (enabled != (a.Verb == "expect-enabled"))
      Fail(&a, t.Name() + (enabled ? " está habilitado" : " está desabilitado"));
  } else {
    Fail(&a, "a ação " + a.Verb + " não se aplica a esta tela");
  }
}

}  // namespace ui
