#pragma once
// Forms, the application object and the screen.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/UiDriver.h"

namespace ui {

class TMainMenu;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum class TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

using TCloseEvent = std::function<void(TComponent* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TComponent* Sender, bool& CanClose)>;

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  std::string ClassName() const override { return "TForm"; }

  TFormStyle FormStyle = TFormStyle::fsNormal;
  TPosition Position = TPosition::poDesigned;
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  bool KeyPreview = false;
  TControl* ActiveControl = nullptr;
  TMainMenu* Menu = nullptr;

  TNotifyEvent OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  // Fires OnCreate; ui::Create calls it once the form is fully built.
  void AfterConstruction() override;
  // Makes the form visible (OnShow) without waiting.
  void Show();
  // Hides the form (OnHide).
  void Hide();
  // Shows the form modally: the driver acts until a modal result closes it; returns that result.
  TModalResult ShowModal();
  // Asks to close: OnCloseQuery, then OnClose with its action (hide, free, none, minimize).
  // On a modal form it only sets ModalResult to mrCancel; the modal loop then closes it.
  void Close();
  // Frees the form once the current event is over (at the next ProcessMessages).
  void Release();
  // Runs OnCloseQuery; true when the form may close.
  bool CloseQuery();
  // The modal result; setting it to non-zero ends ShowModal.
  TModalResult ModalResult = mrNone;
  // True while ShowModal runs.
  bool Modal() const { return modal_; }
  bool Showing() const override { return Visible; }
  // Delivers a key as the user pressed it: form first when KeyPreview, then the active control,
  // then the menus' shortcuts.
  void KeyDown(std::uint16_t key, TShiftState shift = {});
  // Delivers a typed character: form first when KeyPreview, then the active control.
  void KeyPress(char& key);
  // Moves the focus to the next (or previous) focusable control in tab order.
  void SelectNext(TControl* current, bool forward = true);
  // Focuses a control of this form (OnExit of the old one, OnEnter of the new).
  void FocusControl(TControl* c);
  // Finds a component by name in this form or anywhere below its owned components.
  TComponent* FindDeep(const std::string& name) const;
  // The form's controls that can take the focus, in tab order.
  std::vector<TControl*> TabList() const;

 protected:
  void BeforeDestruction() override;

 private:
  void DoClose(TCloseAction& action);
  bool modal_ = false;
  bool created_ = false;
  bool destroyFired_ = false;
};

// A data module: a non-visual container of components (datasets, queries) with create/destroy events.
class TDataModule : public TComponent {
 public:
  explicit TDataModule(TComponent* AOwner);
  ~TDataModule() override;
  std::string ClassName() const override { return "TDataModule"; }
  TNotifyEvent OnCreate, OnDestroy;
  void AfterConstruction() override;

 protected:
  void BeforeDestruction() override;

 private:
  bool destroyFired_ = false;
};

using TExceptionEvent = std::function<void(TComponent* Sender, const std::exception& E)>;

// The application object: owner of the module's shared objects, the dialogs' gateway and the
// last stop of exceptions that escape event handlers.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;
  std::string ClassName() const override { return "TApplication"; }

  std::string Title;
  std::string Hint;
  int HintHidePause = 2500;
  bool ShowHint = true;
  TForm* MainForm = nullptr;
  TExceptionEvent OnException;

  // Installs the driver that answers dialogs and modal screens; returns the previous one.
  std::shared_ptr<UiDriver> SetDriver(std::shared_ptr<UiDriver> driver);
  // The installed driver; raises EComponentError when none is installed.
  UiDriver& Driver() const;
  bool HasDriver() const { return driver_ != nullptr; }
  // Creates the application's window handle (headless: marks it allocated).
  void CreateHandle() { handle_ = true; }
  bool HandleAllocated() const { return handle_; }
  // Gives pending events their turn: the driver's, then forms released meanwhile are freed.
  void ProcessMessages();
  // Sends an exception to OnException, else shows its message in an error dialog (EAbort: nothing).
  void HandleException(TComponent* Sender, const std::exception& E);
  // Runs an event as the message loop would: exceptions go to HandleException.
  void Run(TComponent* Sender, const std::function<void()>& event);
  // The platform's message box: text, title and MB_* flags; returns IDOK..IDNO (= mr values).
  int MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags);
  // Queues a form for freeing at the next ProcessMessages.
  void QueueRelease(TForm* form);
  // Frees queued forms now.
  void FreeReleased();
  // Drops a form from the release queue (it is being freed otherwise).
  void ForgetReleased(TForm* form);

 private:
  std::shared_ptr<UiDriver> driver_;
  std::vector<TForm*> released_;
  bool handle_ = false;
};

// Message box flags.
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                   MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
                   MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0,
                   MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// The screen: the cursor, the live forms and the one in front.
class TScreen {
 public:
  TCursor Cursor = crDefault;
  // Every form alive, in creation order.
  const std::vector<TForm*>& Forms() const { return forms_; }
  // The form the user acts on: the innermost modal form, else the last shown visible one.
  TForm* ActiveForm() const;
  // The live form with this name, or nullptr.
  TForm* FindForm(const std::string& name) const;

 private:
  friend class TForm;
  std::vector<TForm*> forms_;
  std::vector<TForm*> zorder_;
};

// The process-wide application object (each binary, and each loaded module, has its own).
TApplication* Application();
// The process-wide screen.
TScreen* Screen();

// Installs a driver for the lifetime of this object, and puts the previous one back after.
class ScopedUiDriver {
 public:
  explicit ScopedUiDriver(std::shared_ptr<UiDriver> d) : prev_(Application()->SetDriver(std::move(d))) {}
  ~ScopedUiDriver() { Application()->SetDriver(prev_); }
  ScopedUiDriver(const ScopedUiDriver&) = delete;
  ScopedUiDriver& operator=(const ScopedUiDriver&) = delete;

 private:
  std::shared_ptr<UiDriver> prev_;
};

}  // namespace ui
