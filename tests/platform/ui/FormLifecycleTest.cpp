// Forms: event order, modal results, close actions, ownership and keyboard routing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "platform/ui/StdCtrls.h"

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// A base screen in the style of the module's base forms: a close button, an Esc menu item and
// handlers that log their calls.
class TF_Base : public TForm {
 public:
  // Handlers assigned here run later: Create fires OnCreate only after the outermost constructor
  // has finished, which is why a derived constructor can still add to OnCreate and have both
  // logged.
  TF_Base(TComponent* owner, Log* log) : TForm(owner), log_(log) {
    SetName("F_Base");
    Caption = "<Inserir um Título>";
    // With the preview on, the form gets each key before the focused control does, so the
    // OnKeyPress rule below can act on an Enter typed in an edit.
    KeyPreview = true;
    E_Um = Make<TEdit>("E_Um", 0);
    E_Dois = Make<TEdit>("E_Dois", 1);
    B_Sair = Make<TButton>("B_Sair", 2);
    B_Sair->Caption = "&Sair";
    PopupMenu3 = new TPopupMenu(this);
    PopupMenu3->SetName("PopupMenu3");
    Sair1 = new TMenuItem(this);
    Sair1->SetName("Sair1");
    Sair1->Caption = "&Sair";
    Sair1->ShortCut = TextToShortCut("Esc");
    PopupMenu3->Items()->Add(Sair1);
    PopupMenu = PopupMenu3;
    // Esc goes through the button instead of calling Close() itself, so the shortcut and a click
    // on B_Sair take one path and anything later put on the button covers both.
    Sair1->OnClick = [this](TComponent*) { B_Sair->Click(); };
    B_Sair->OnClick = [this](TComponent*) { Close(); };
    OnCreate = [this](TComponent*) { log_->push_back("base.FormCreate"); };
    OnShow = [this](TComponent*) { log_->push_back("base.FormShow"); };
    // The action is left as it came in, so the form's default close action applies.
    OnClose = [this](TComponent*, TCloseAction&) { log_->push_back("base.FormClose"); };
    OnDestroy = [this](TComponent*) { log_->push_back("base.FormDestroy"); };
    // The Enter-key rule of the base screens: Enter in an edit moves to the next control.
    OnKeyPress = [this](TComponent*, char& key) {
      // With no active control the cast gives null and the key passes through untouched, as it
      // does when a button has the focus.
      if (key == '\r' && dynamic_cast<TEdit*>(ActiveControl)) {
        // Zero marks the key as consumed, so the edit doesn't handle the Enter as well.
        key = 0;
        SelectNext(ActiveControl);
      }
    };
  }
  // The form owns what this creates and frees it, so callers keep plain pointers. The name must be
  // new within the form, ignoring case, or SetName throws.
  template <class T>
  T* Make(const std::string& name, int tab) {
    auto* c = new T(this);
    c->SetName(name);
    c->SetParent(this);
    c->TabOrder = tab;
    return c;
  }
  TEdit* E_Um;
  TEdit* E_Dois;
  TButton* B_Sair;
  TPopupMenu* PopupMenu3;
  TMenuItem* Sair1;

 protected:
  // Not owned. It must outlive the form, since OnDestroy still writes to it.
  Log* log_;
};

class TF_Derived : public TF_Base {
 public:
  TF_Derived(TComponent* owner, Log* log) : TF_Base(owner, log) {
    SetName("F_Derived");
    // Chain keeps the base handler and runs this one after it; a plain assignment would lose the
    // "base.FormCreate" entry.
    Chain(OnCreate, [this](TComponent*) { log_->push_back("derived.FormCreate:" + E_Um->Name()); });
    Chain(OnShow, [this](TComponent*) { log_->push_back("derived.FormShow"); });
    B_Ok = Make<TButton>("B_Ok", 3);
    // No OnClick is needed: on a modal form a click on a button with a modal result ends ShowModal
    // with that result.
    B_Ok->ModalResult = mrOk;
  }
  TButton* B_Ok;
};

struct Fixture : ::testing::Test {
  std::shared_ptr<ScriptedUiDriver> driver = std::make_shared<ScriptedUiDriver>();
  // Must stay below driver: members are initialized in declaration order, and this one takes the
  // pointer.
  ScopedUiDriver scoped{driver};
  Log log;
};

using FormLifecycle = Fixture;

// Nothing is chained to OnClose or OnDestroy, so those two log the base entry alone. The
// transcript shows the derived name, set last, with the caption from the base.
TEST_F(FormLifecycle, CreateShowCloseRunBaseThenDerivedInOrder) {
  auto* f = Create<TF_Derived>(nullptr, &log);
  f->Show();
  f->Close();
  f->Free();
  EXPECT_EQ(log, (Log{"base.FormCreate", "derived.FormCreate:E_Um", "base.FormShow", "derived.FormShow",
                      "base.FormClose", "base.FormDestroy"}));
  EXPECT_EQ(driver->Transcript(),
            (std::vector<std::string>{"tela F_Derived \"<Inserir um Título>\" aberta", "tela F_Derived fechada"}));
}

TEST_F(FormLifecycle, ModalResultComesFromTheButtonOrTheCloseBox) {
  struct Case {
    std::string script;
    TModalResult expected;
  };
  const Case cases[] = {
      {"type E_Um 12\nclick B_Ok\n", mrOk},
      {"click B_Sair\n", mrCancel},  // Close() on a modal form
      {"key Esc\n", mrCancel},       // the Sair1 shortcut clicks B_Sair
      {"", mrCancel},                // the user just closes the window
  };
  for (const auto& c : cases) {
    auto d = ScriptedUiDriver::FromText(c.script);
    ScopedUiDriver s(d);
    // Declared before the form is created and still alive at Free(), which logs the destruction.
    Log l;
    auto* f = Create<TF_Derived>(nullptr, &l);
    EXPECT_EQ(f->ShowModal(), c.expected) << c.script;
    EXPECT_FALSE(f->Visible);
    EXPECT_TRUE(d->Finished()) << c.script;
    f->Free();
  }
}

TEST_F(FormLifecycle, CloseQueryRefusalKeepsModalFormOpenUntilAllowed) {
  auto* f = Create<TF_Derived>(nullptr, &log);
  int asked = 0;
  // The first request makes asked 1, and 1 > 1 refuses; the second makes it 2 and allows the
  // close.
  f->OnCloseQuery = [&](TComponent*, bool& can) { can = ++asked > 1; };
  driver->Add("click B_Ok");
  driver->Add("type E_Dois depois");
  driver->Add("click B_Ok");
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(f->E_Dois->Text(), "depois");  // the form stayed open for the second action
  f->Free();
}

TEST_F(FormLifecycle, CloseQueryRefusalWithNoMoreActionsIsReportedNotLooped) {
  auto* f = Create<TF_Derived>(nullptr, &log);
  f->OnCloseQuery = [](TComponent*, bool& can) { can = false; };
  // The script is empty, so the window is simply closed and the query refuses. No action is left
  // that could change the answer, hence the exception.
  EXPECT_THROW(f->ShowModal(), EUiScriptError);
  EXPECT_FALSE(f->Modal());
  EXPECT_FALSE(f->Visible);
  f->Free();
}

TEST_F(FormLifecycle, CloseActionsOfANonModalForm) {
  struct Case {
    TCloseAction action;
    bool visibleAfter;
    bool freedAfterMessages;
  };
  const Case cases[] = {{TCloseAction::caHide, false, false},
                        {TCloseAction::caNone, true, false},
                        {TCloseAction::caFree, false, true},
                        {TCloseAction::caMinimize, true, false}};
  for (const auto& c : cases) {
    TComponent owner;
    auto* f = Create<TF_Base>(&owner, &log);
    // Replaces the base handler, so these closes are not logged.
    f->OnClose = [&](TComponent*, TCloseAction& a) { a = c.action; };
    f->Show();
    f->Close();
    EXPECT_EQ(f->Visible, c.visibleAfter);
    // caFree only hides the form at first; it is destroyed here. Visible therefore has to be read
    // before this call, and f must not be used after it in that case.
    Application()->ProcessMessages();
    EXPECT_EQ(owner.ComponentCount(), c.freedAfterMessages ? 0 : 1);
  }
}

TEST_F(FormLifecycle, ReleasedFormFreedByItsOwnerFirstIsNotFreedTwice) {
  auto owner = std::make_unique<TComponent>();
  auto* f = Create<TF_Base>(owner.get(), &log);
  // Release only queues the destruction, so the form is still alive when its owner goes.
  f->Release();
  owner.reset();                     // frees the form
  Application()->ProcessMessages();  // must not touch it again
  EXPECT_EQ(log.back(), "base.FormDestroy");
}

TEST_F(FormLifecycle, OwnerFreesOwnedComponentsAndNamesAreUniqueIgnoringCase) {
  auto* f = Create<TF_Base>(nullptr, &log);
  EXPECT_EQ(f->FindComponent("e_um"), f->E_Um);
  EXPECT_EQ(f->Find<TButton>("B_SAIR"), f->B_Sair);
  // The name exists but belongs to an edit, and a type mismatch gives null.
  EXPECT_EQ(f->Find<TButton>("E_Um"), nullptr);
  auto* extra = new TEdit(f);
  EXPECT_THROW(extra->SetName("e_UM"), EComponentError);
  EXPECT_THROW(extra->SetName("1abc"), EComponentError);
  // A refused name leaves the component usable, so a valid one can still be set.
  extra->SetName("E_Tres");
  extra->Free();
  EXPECT_EQ(f->FindComponent("E_Tres"), nullptr);
  int count = f->ComponentCount();
  // The base constructor alone creates five: two edits, a button, the popup menu and its item.
  EXPECT_GT(count, 4);
  f->Free();
  EXPECT_EQ(log.back(), "base.FormDestroy");
}

TEST_F(FormLifecycle, EnterMovesFocusInTabOrderAndKeyPreviewSeesKeysFirst) {
  auto* f = Create<TF_Derived>(nullptr, &log);
  std::vector<std::string> keys;
  f->OnKeyDown = [&](TComponent*, std::uint16_t& k, TShiftState) { keys.push_back("form:" + std::to_string(k)); };
  f->E_Um->OnKeyDown = [&](TComponent*, std::uint16_t& k, TShiftState) { keys.push_back("edit:" + std::to_string(k)); };
  f->Show();
  f->E_Um->SetFocus();
  // The key-down handlers leave the key as it is, so the key press follows, and there the form's
  // Enter rule moves the focus from tab 0 to tab 1.
  f->KeyDown(VK_RETURN);
  EXPECT_EQ(f->ActiveControl, f->E_Dois);
  EXPECT_EQ(keys, (std::vector<std::string>{"form:13", "edit:13"}));
  f->KeyDown(VK_TAB, {.Shift = true});
  EXPECT_EQ(f->ActiveControl, f->E_Um);
  f->E_Dois->Enabled = false;  // disabled controls are skipped
  // From E_Um at tab 0 the disabled E_Dois at tab 1 is passed over, and B_Sair at tab 2 gets the
  // focus.
  f->KeyDown(VK_RETURN);
  EXPECT_EQ(f->ActiveControl, f->B_Sair);
  f->Free();
}

TEST_F(FormLifecycle, ExceptionInAClickReachesTheApplicationHandlerAndTheLoopGoesOn) {
  auto* f = Create<TF_Derived>(nullptr, &log);
  // Thrown while the first action types into the edit. With no OnException set, the text is shown
  // as a message, and the click on B_Ok still runs.
  f->E_Um->OnChange = [](TComponent*) { throw rtl::Exception("Valor inválido"); };
  driver->Add("type E_Um x");
  driver->Add("click B_Ok");
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_EQ(driver->Messages(), (std::vector<std::string>{"Valor inválido"}));
  std::vector<std::string> seen;
  Application()->OnException = [&](TComponent*, const std::exception& e) { seen.push_back(e.what()); };
  f->E_Um->OnChange = [](TComponent*) { rtl::Abort(); };  // the silent abort shows nothing
  driver->Add("type E_Um y");
  driver->Add("click B_Ok");
  f->ShowModal();
  // The application object outlives this test and the handler holds a reference to the local seen,
  // so it has to be removed before the test returns.
  Application()->OnException = nullptr;
  EXPECT_TRUE(seen.empty());
  f->Free();
}

}  // namespace
