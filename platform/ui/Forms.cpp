/*
 * Runs the life of forms and data modules, and the application object that dialogs, escaped
 * exceptions and delayed frees pass through. Each form registers itself with the Screen when
 * built; showing it puts it at the end of zorder_, whose last entry is the active form. ShowModal
 * loops on the installed UiDriver until a modal result gets past CloseQuery and OnClose. A form
 * closed with caFree is queued by Release and freed later by FreeReleased, not inside the close
 * itself.
 */
#include "platform/ui/Forms.h"

#include "platform/ui/ApplicationState.h"

#include <algorithm>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

namespace ui {

// ---- TForm ----

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  Visible = false;
  Caption = "";
  Screen()->forms_.push_back(this);
}

TForm::~TForm() {
  // Covers a form destroyed without BeforeDestruction having run. A derived form's own members are
  // already gone here, while BeforeDestruction can fire OnDestroy when they still exist;
  // destroyFired_ keeps it to one call.
  if (!destroyFired_) {
    destroyFired_ = true;
    if (OnDestroy) OnDestroy(this);
  }
  auto& f = Screen()->forms_;
  f.erase(std::remove(f.begin(), f.end(), this), f.end());
  auto& z = Screen()->zorder_;
  z.erase(std::remove(z.begin(), z.end(), this), z.end());
  if (Application()->MainForm == this) Application()->MainForm = nullptr;
  // A released form that its owner frees first must not be freed twice.
  Application()->ForgetReleased(this);
}

void TForm::BeforeDestruction() {
  if (destroyFired_) return;
  destroyFired_ = true;
  if (OnDestroy) OnDestroy(this);
}

void TForm::AfterConstruction() {
  if (created_) return;
  created_ = true;
  if (OnCreate) OnCreate(this);
}

void TForm::Show() {
  // A form already visible is only brought to the front; events and the driver call belong to the
  // change from hidden to visible. The z-order is updated first, so an OnShow handler already sees
  // this form as active.
  bool was = Visible;
  Visible = true;
  auto& z = Screen()->zorder_;
  z.erase(std::remove(z.begin(), z.end(), this), z.end());
  z.push_back(this);
  if (!was) {
    if (OnShow) OnShow(this);
    if (Application()->HasDriver()) Application()->Driver().FormShown(*this, false);
    if (OnActivate) OnActivate(this);
  }
}

void TForm::Hide() {
  if (!Visible) return;
  Visible = false;
  auto& z = Screen()->zorder_;
  z.erase(std::remove(z.begin(), z.end(), this), z.end());
  if (OnHide) OnHide(this);
  if (Application()->HasDriver()) Application()->Driver().FormHidden(*this);
}

TModalResult TForm::ShowModal() {
  if (Visible || modal_) throw EComponentError("Não é possível tornar modal uma janela visível");
  // Fetched before any state changes: without a driver this throws and the form stays hidden and
  // not modal.
  UiDriver& driver = Application()->Driver();
  modal_ = true;
  ModalResult = mrNone;
  Visible = true;
  Screen()->zorder_.push_back(this);
  TCloseAction action = TCloseAction::caHide;
  auto leave = [&] {
    modal_ = false;
    Hide();
  };
  try {
    if (OnShow) OnShow(this);
    driver.FormShown(*this, true);
    if (OnActivate) OnActivate(this);
    for (;;) {
      bool more = true;
      // An OnShow or OnActivate handler may already have set ModalResult; the driver is then not
      // asked for a step and the close checks run at once.
      if (ModalResult == mrNone) {
        more = driver.ModalStep(*this);
        if (!more && ModalResult == mrNone) ModalResult = mrCancel;  // the close box
      }
      if (ModalResult == mrNone) continue;
      action = TCloseAction::caHide;
      if (!CloseQuery()) action = TCloseAction::caNone;
      else DoClose(action);
      if (action != TCloseAction::caNone) break;
      ModalResult = mrNone;
      // With no user actions left, further passes could repeat the same refusal forever, so the
      // loop ends with an error.
      if (!more)
        throw EUiScriptError("O formulário " + Name() + " recusou o fechamento e não há mais ações do usuário");
    }
  } catch (...) {
    leave();
    throw;
  }
  // Saved before leave(), because Hide runs OnHide and that handler can change ModalResult.
  TModalResult result = ModalResult;
  leave();
  if (action == TCloseAction::caFree) Release();
  return result;
}

bool TForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TForm::Close() {
  // CloseQuery and OnClose are left to the ShowModal loop, so one close does not run them twice.
  if (modal_) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = FormStyle == TFormStyle::fsMDIChild ? TCloseAction::caMinimize : TCloseAction::caHide;
  DoClose(action);
  switch (action) {
    case TCloseAction::caNone:
    case TCloseAction::caMinimize: break;
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caFree:
      Hide();
      Release();
      break;
  }
}

void TForm::Release() { Application()->QueueRelease(this); }

void TForm::FocusControl(TControl* c) {
  if (c == ActiveControl) return;
  TControl* old = ActiveControl;
  if (old && old->OnExit) old->OnExit(old);
  ActiveControl = c;
  if (c && c->OnEnter) c->OnEnter(c);
}

namespace {
void CollectTabs(const TControl* c, std::vector<TControl*>& out) {
  std::vector<TControl*> kids = c->Controls();
  std::stable_sort(kids.begin(), kids.end(), [](TControl* a, TControl* b) { return a->TabOrder < b->TabOrder; });
  for (TControl* k : kids) {
    // Skipping here also leaves out everything inside a hidden or disabled container. A focusable
    // parent comes before its children, and equal TabOrder values keep their Controls() order.
    if (!k->Visible || !k->Enabled) continue;
    if (k->IsFocusable()) out.push_back(k);
    CollectTabs(k, out);
  }
}
}  // namespace

std::vector<TControl*> TForm::TabList() const {
  std::vector<TControl*> out;
  CollectTabs(this, out);
  return out;
}

void TForm::SelectNext(TControl* current, bool forward) {
  auto list = TabList();
  if (list.empty()) return;
  auto it = std::find(list.begin(), list.end(), current);
  size_t n = list.size();
  size_t next;
  if (it == list.end()) next = forward ? 0 : n - 1;
  else {
    size_t i = static_cast<size_t>(it - list.begin());
    // Wraps at both ends; adding n first keeps the unsigned arithmetic from going below zero: with
    // n = 3 and i = 0, going back gives (0 + 3 - 1) % 3 = 2.
    next = forward ? (i + 1) % n : (i + n - 1) % n;
  }
  FocusControl(list[next]);
}

void TForm::KeyDown(std::uint16_t key, TShiftState shift) {
  TShortCut sc = ShortCut(key, shift);
  // Shortcuts come first: the active control's pop-up menu (or its parents'), then the main menu.
  for (TControl* c = ActiveControl ? ActiveControl : this; c; c = c->Parent())
    if (c->PopupMenu && c->PopupMenu->IsShortCut(sc)) return;
  if (Menu && Menu->IsShortCut(sc)) return;
  // The handlers get k instead of key; once it is 0, the control's handler, the Tab move and the
  // character are all skipped.
  std::uint16_t k = key;
  if (KeyPreview && OnKeyDown) OnKeyDown(this, k, shift);
  if (k && ActiveControl && ActiveControl->OnKeyDown) ActiveControl->OnKeyDown(ActiveControl, k, shift);
  if (k == VK_TAB) {
    SelectNext(ActiveControl, !shift.Shift);
    return;
  }
  if (k == 0) return;
  char ch = 0;
  if (k == VK_RETURN) ch = '\r';
  else if (k == VK_ESCAPE) ch = 27;
  else if (k == VK_BACK) ch = 8;
  else if (k == VK_SPACE || (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z')) ch = static_cast<char>(k);
  if (ch && !shift.Ctrl && !shift.Alt) KeyPress(ch);
}

void TForm::KeyPress(char& key) {
  if (KeyPreview && OnKeyPress) OnKeyPress(this, key);
  if (key && ActiveControl && ActiveControl->OnKeyPress) ActiveControl->OnKeyPress(ActiveControl, key);
}

namespace {
TComponent* FindIn(const TComponent* c, const std::string& name, int depth) {
  if (TComponent* f = c->FindComponent(name)) return f;
  // Tested after the direct lookup, so a component at depth 9 still has its own components
  // searched, but nothing below them.
  if (depth > 8) return nullptr;
  for (int i = 0; i < c->ComponentCount(); ++i)
    if (TComponent* f = FindIn(c->Components(i), name, depth + 1)) return f;
  return nullptr;
}
}  // namespace

TComponent* TForm::FindDeep(const std::string& name) const { return FindIn(this, name, 0); }

// ---- TDataModule ----

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

// A virtual call in a destructor stops at this class, so TDataModule's own BeforeDestruction runs;
// its flag makes it do nothing when OnDestroy has already fired.
TDataModule::~TDataModule() { BeforeDestruction(); }

void TDataModule::AfterConstruction() {
  if (OnCreate) OnCreate(this);
}

void TDataModule::BeforeDestruction() {
  if (destroyFired_) return;
  destroyFired_ = true;
  if (OnDestroy) OnDestroy(this);
}

// ---- TApplication ----

TApplication::TApplication() : TComponent(nullptr) {}

namespace {
// A plain flag, readable after every static object is gone.
bool aplicacaoViva = false;
}  // namespace

bool ApplicationAlive() { return aplicacaoViva; }

TApplication::~TApplication() {
  FreeReleased();
  DestroyComponents();
  driver_.reset();
  // Has to come last: ~TForm calls Application(), which sets the flag back to true.
  aplicacaoViva = false;
}

std::shared_ptr<UiDriver> TApplication::SetDriver(std::shared_ptr<UiDriver> driver) {
  auto prev = std::move(driver_);
  driver_ = std::move(driver);
  return prev;
}

UiDriver& TApplication::Driver() const {
  if (!driver_) throw EUiScriptError("Nenhum driver de interface instalado para responder ao usuário");
  return *driver_;
}

void TApplication::ProcessMessages() {
  if (driver_) driver_->ProcessMessages();
  FreeReleased();
}

void TApplication::HandleException(TComponent* Sender, const std::exception& E) {
  if (dynamic_cast<const rtl::EAbort*>(&E)) return;
  if (OnException) {
    OnException(Sender, E);
    return;
  }
  MessageDlg(E.what(), TMsgDlgType::mtError, mbOK, 0);
}

void TApplication::Run(TComponent* Sender, const std::function<void()>& event) {
  try {
    event();
  } catch (const EUiScriptError&) {
    throw;
  } catch (const std::exception& e) {
    HandleException(Sender, e);
  }
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags) {
  DialogRequest r;
  r.Kind = DialogKind::Message;
  r.Title = Caption;
  r.Text = Text;
  switch (Flags & 0xF) {
    case MB_OKCANCEL: r.Buttons = mbOK | mbCancel; break;
    case MB_ABORTRETRYIGNORE: r.Buttons = mbAbort | mbRetry | mbIgnore; break;
    case MB_YESNOCANCEL: r.Buttons = mbYes | mbNo | mbCancel; break;
    case MB_YESNO: r.Buttons = mbYes | mbNo; break;
    case MB_RETRYCANCEL: r.Buttons = mbRetry | mbCancel; break;
    default: r.Buttons = mbOK; break;
  }
  switch (Flags & 0xF0) {
    case MB_ICONERROR: r.MsgType = TMsgDlgType::mtError; break;
    case MB_ICONQUESTION: r.MsgType = TMsgDlgType::mtConfirmation; break;
    case MB_ICONWARNING: r.MsgType = TMsgDlgType::mtWarning; break;
    case MB_ICONINFORMATION: r.MsgType = TMsgDlgType::mtInformation; break;
    default: r.MsgType = TMsgDlgType::mtCustom; break;
  }
  auto buttons = ButtonList(r.Buttons);
  // Flags packs three fields: 0x124 is MB_YESNO (0x4), MB_ICONQUESTION (0x20) and MB_DEFBUTTON2
  // (0x100), so def is 1, the second entry of buttons. The min below holds a larger index to the
  // last button: def 2 with two buttons gives 1.
  size_t def = (Flags >> 8) & 0xF;
  r.DefaultResult = ButtonResult(buttons[std::min(def, buttons.size() - 1)]);
  return Driver().Ask(r).Result;
}

void TApplication::QueueRelease(TForm* form) {
  if (std::find(released_.begin(), released_.end(), form) == released_.end()) released_.push_back(form);
}

void TApplication::ForgetReleased(TForm* form) {
  released_.erase(std::remove(released_.begin(), released_.end(), form), released_.end());
}

void TApplication::FreeReleased() {
  // Each form leaves the queue before Free, and the queue is read afresh on each pass, because
  // freeing one form can queue others or, through ForgetReleased, remove some.
  while (!released_.empty()) {
    TForm* f = released_.front();
    released_.erase(released_.begin());
    f->Free();
  }
}

// ---- TScreen ----

TForm* TScreen::ActiveForm() const { return zorder_.empty() ? nullptr : zorder_.back(); }

TForm* TScreen::FindForm(const std::string& name) const {
  for (TForm* f : forms_)
    if (SameName(f->Name(), name)) return f;
  return nullptr;
}

TScreen* Screen() {
  static TScreen screen;
  return &screen;
}

TApplication* Application() {
  Screen();  // built first so that it outlives the application's forms
  static TApplication app;
  aplicacaoViva = true;
  return &app;
}

}  // namespace ui
