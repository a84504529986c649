#pragma once
// Visual controls: position, captions, state, parent/children, focus and keyboard events.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Graphics.h"

namespace ui {

class TForm;
class TPopupMenu;

// Virtual-key codes the screens test.
constexpr std::uint16_t VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33,
                        VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
                        VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F2 = 113, VK_F3 = 114, VK_F4 = 115, VK_F5 = 116,
                        VK_F6 = 117, VK_F7 = 118, VK_F8 = 119, VK_F9 = 120, VK_F10 = 121, VK_F11 = 122, VK_F12 = 123;

// Modifier keys held with a key.
struct TShiftState {
  bool Shift = false, Ctrl = false, Alt = false;
  friend bool operator==(const TShiftState&, const TShiftState&) = default;
};

// A key shortcut as the platform encodes it: key code plus scShift/scCtrl/scAlt bits.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
// Builds a shortcut from a key and its modifiers.
TShortCut ShortCut(std::uint16_t key, TShiftState shift);
// Parses "Ctrl+S", "Alt+F4", "Esc", "Enter", "Ins", "Ctrl+Del", "F5"; 0 when not understood.
TShortCut TextToShortCut(const std::string& text);
// Parses a key name ("Enter", "Esc", "F5", "A", "Ctrl+Del") into key and shift; false if unknown.
bool ParseKey(const std::string& text, std::uint16_t& key, TShiftState& shift);

using TKeyEvent = std::function<void(TComponent* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TComponent* Sender, char& Key)>;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }

  std::string Caption;
  std::string Hint;
  bool ShowHint = false;
  bool Enabled = true;
  bool Visible = true;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TFont Font;
  TColor Color = clBtnFace;
  TAlign Align = TAlign::alNone;
  int TabOrder = 0;
  bool TabStop = false;
  TPopupMenu* PopupMenu = nullptr;

  TNotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnChange;
  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // The control that contains this one (nullptr for a form or an unplaced control).
  TControl* Parent() const { return parent_; }
  // Places the control inside another one (or takes it out with nullptr).
  void SetParent(TControl* p);
  // The contained controls, in insertion order.
  const std::vector<TControl*>& Controls() const { return children_; }
  // True when this control and every parent up to a shown form are visible.
  virtual bool Showing() const;
  // The form this control sits on, or nullptr.
  TForm* ParentForm() const;
  // True when the user could give it the focus: showing, enabled and a focusable kind.
  bool CanFocus() const;
  // Gives the control the focus on its form (OnExit of the old, OnEnter of the new).
  void SetFocus();
  // True when it is its form's active control.
  bool Focused() const;
  // Runs OnClick, as the user's click or code's Click() does.
  virtual void Click();
  // Runs OnDblClick.
  virtual void DblClick();
  // The value the control shows, for text renderings and scripts ("" if none).
  virtual std::string DisplayValue() const { return ""; }
  // Types a text as the user would (edits, combos); raises EComponentError where it makes no sense.
  virtual void UserType(const std::string& text);
  // Whether the control can hold the focus (edits, buttons, grids...).
  virtual bool IsFocusable() const { return TabStop; }

 private:
  void Detach();
  TControl* parent_ = nullptr;
  std::vector<TControl*> children_;
};

// Base of controls with a parent window and a bevelled border (panels, group boxes, forms).
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  std::string ClassName() const override { return "TWinControl"; }
};

}  // namespace ui
