/*
 * Turns key names into key codes and keeps the tree of visual containment, which is separate from
 * ownership: a parent does not free its children. Visibility, focus and the enclosing form are
 * worked out by climbing the parent links on demand, so moving a control needs no other update.
 * The form holds the active control, and a control asks it for the focus only after checking that
 * it can take it.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Forms.h"

namespace ui {

TShortCut ShortCut(std::uint16_t key, TShiftState shift) {
  TShortCut s = key;
  if (shift.Shift) s |= scShift;
  if (shift.Ctrl) s |= scCtrl;
  if (shift.Alt) s |= scAlt;
  return s;
}

namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// Strips modifier prefixes in a loop, so they may come in whatever order, then matches the rest as
// a named key, a function key or a single letter or digit. On failure key is left as it was, but
// shift has already been overwritten.
bool ParseKey(const std::string& text, std::uint16_t& key, TShiftState& shift) {
  shift = {};
  std::string rest = text;
  for (;;) {
    std::string up = Upper(rest);
    if (up.rfind("CTRL+", 0) == 0) {
      shift.Ctrl = true;
      rest = rest.substr(5);
    } else if (up.rfind("SHIFT+", 0) == 0) {
      shift.Shift = true;
      rest = rest.substr(6);
    } else if (up.rfind("ALT+", 0) == 0) {
      shift.Alt = true;
      rest = rest.substr(4);
    } else break;
  }
  std::string up = Upper(rest);
  struct K {
    const char* n;
    std::uint16_t k;
  };
  static const K kKeys[] = {{"ENTER", VK_RETURN}, {"RETURN", VK_RETURN}, {"ESC", VK_ESCAPE},     {"ESCAPE", VK_ESCAPE},
                            {"TAB", VK_TAB},      {"BKSP", VK_BACK},     {"BACKSPACE", VK_BACK}, {"SPACE", VK_SPACE},
                            {"PGUP", VK_PRIOR},   {"PGDN", VK_NEXT},     {"END", VK_END},        {"HOME", VK_HOME},
                            {"LEFT", VK_LEFT},    {"UP", VK_UP},         {"RIGHT", VK_RIGHT},    {"DOWN", VK_DOWN},
                            {"INS", VK_INSERT},   {"INSERT", VK_INSERT}, {"DEL", VK_DELETE},     {"DELETE", VK_DELETE}};
  for (const auto& k : kKeys)
    if (up == k.n) {
      key = k.k;
      return true;
    }
  if (up.size() >= 2 && up[0] == 'F' && std::all_of(up.begin() + 1, up.end(), ::isdigit)) {
    int n = std::stoi(up.substr(1));
    if (n >= 1 && n <= 12) {
      // F5 gives 112 + 5 - 1 = 116, which is VK_F5. A lone "F" is too short for this branch and is
      // taken as the letter below.
      key = static_cast<std::uint16_t>(VK_F1 + n - 1);
      return true;
    }
  }
  if (up.size() == 1 && std::isalnum(static_cast<unsigned char>(up[0]))) {
    key = static_cast<std::uint16_t>(up[0]);
    return true;
  }
  return false;
}

TShortCut TextToShortCut(const std::string& text) {
  std::uint16_t key = 0;
  TShiftState shift;
  if (!ParseKey(text, key, shift)) return 0;
  // "Ctrl+S" gives 0x53 for the key and 0x4000 for Ctrl, so 0x4053.
  return ShortCut(key, shift);
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() { Detach(); }

// The form is looked up first because the climb needs the parent links that are cut below. Without
// the reset, ActiveControl would point to a destroyed control. The children are only unlinked,
// which leaves freeing them to their owner.
void TControl::Detach() {
  if (TForm* f = ParentForm(); f && f->ActiveControl == this) f->ActiveControl = nullptr;
  for (TControl* c : children_) c->parent_ = nullptr;
  children_.clear();
  SetParent(nullptr);
}

void TControl::SetParent(TControl* p) {
  if (p == parent_) return;
  // Climbs from the new parent before anything changes, so a refused move leaves the tree intact.
  // A control given as its own parent is caught on the first step.
  for (TControl* q = p; q; q = q->parent_)
    if (q == this) throw EComponentError("Um controle não pode conter a si mesmo");
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
}

bool TControl::Showing() const {
  if (!Visible) return false;
  // A control without a parent is not showing, so the climb can end in true only at a class that
  // overrides this method.
  return parent_ ? parent_->Showing() : false;
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

bool TControl::CanFocus() const { return IsFocusable() && Showing() && Enabled; }

void TControl::SetFocus() {
  TForm* f = ParentForm();
  if (!f) throw EComponentError("O controle " + Name() + " não está em um formulário");
  if (!CanFocus()) throw EComponentError("Não é possível focar uma janela desabilitada ou invisível");
  f->FocusControl(this);
}

bool TControl::Focused() const {
  TForm* f = ParentForm();
  return f && f->ActiveControl == this;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::UserType(const std::string&) {
  throw EComponentError("Não é possível digitar em " + Name() + " (" + ClassName() + ")");
}

}  // namespace ui
