#pragma once
// The user behind the screens: every dialog and modal screen asks the installed driver.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace ui {

class TForm;

// Result of a modal screen or dialog (the platform's mr* values; IDOK..IDNO share them).
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
                       mrClose = 8, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14;

// Kind of a message dialog: picks its title and icon.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message dialog, as a set of bits.
using TMsgDlgButtons = std::uint32_t;
constexpr TMsgDlgButtons mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64,
                         mbAll = 128, mbNoToAll = 256, mbYesToAll = 512, mbClose = 1024;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo, mbYesNoCancel = mbYes | mbNo | mbCancel, mbOKCancel = mbOK | mbCancel;

// The modal result a button gives, and its Portuguese caption ("Sim", "Não", "OK", ...).
TModalResult ButtonResult(TMsgDlgButtons button);
std::string ButtonCaption(TMsgDlgButtons button);
// The buttons of a set, in the order a dialog shows them.
std::vector<TMsgDlgButtons> ButtonList(TMsgDlgButtons set);
// Caption of a modal result ("Sim" for mrYes); "" for mrNone.
std::string ModalResultCaption(TModalResult r);
// Reads a button answer in Portuguese or English ("Sim", "yes", "Não", "Nao", "OK", "Cancelar"...);
// mrNone when not understood.
TModalResult ParseModalResult(const std::string& text);

// What kind of dialog the driver is asked to answer.
enum class DialogKind { Message, InputQuery, OpenFile, SaveFile, SelectFolder, SelectPrinter };

// Everything a dialog shows; Value carries the default the user may change.
struct DialogRequest {
  DialogKind Kind = DialogKind::Message;
  std::string Title;
  std::string Text;
  TMsgDlgType MsgType = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  TModalResult DefaultResult = mrNone;
  std::string Value;
  std::string Filter;
  std::string InitialDir;
  std::string DefaultExt;
  std::vector<std::string> Choices;
};

// The user's answer: the button (mrOk/mrCancel for non-message dialogs) and the value chosen.
struct DialogAnswer {
  TModalResult Result = mrCancel;
  std::string Value;
};

// Describes a dialog in one line for transcripts ("[Aviso] texto").
std::string DescribeRequest(const DialogRequest& r);

class UiDriver {
 public:
  virtual ~UiDriver() = default;
  // Shows a dialog and returns the user's answer.
  virtual DialogAnswer Ask(const DialogRequest& request) = 0;
  // Lets the user do one thing on a modal form; false when the user has nothing more to do
  // (the form is then closed as with its close box).
  virtual bool ModalStep(TForm& form) = 0;
  // A form became visible (modal or not).
  virtual void FormShown(TForm& form, bool modal) {}
  // A form was hidden or closed.
  virtual void FormHidden(TForm& form) {}
  // Application.ProcessMessages reached the driver.
  virtual void ProcessMessages() {}
};

}  // namespace ui

namespace ui {
// A script or driver failure (unexpected dialog, wrong answer, missing control): never swallowed
// by the application's exception handler, so a test or the host sees it.
class EUiScriptError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EUiScriptError"; }
};
}  // namespace ui
