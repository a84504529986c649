/*
 * Maintains a tree of menu items linked both ways, which a menu searches depth-first from its root
 * to click the item for a shortcut.
 */
#include "platform/ui/Menus.h"

#include <algorithm>

namespace ui {

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  // Sub-items may outlive this item, and their own destructors follow parent_.
  for (TMenuItem* i : items_) i->parent_ = nullptr;
  if (parent_) parent_->Remove(this);
}

void TMenuItem::Add(TMenuItem* item) {
  if (item->parent_) item->parent_->Remove(item);
  items_.push_back(item);
  item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  if (item->parent_ == this) item->parent_ = nullptr;
}

void TMenuItem::Click() {
  if (Enabled && OnClick) OnClick(this);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut sc) {
  for (TMenuItem* i : items_) {
    // A hidden or disabled item also cuts off its whole subtree.
    if (!i->Visible || !i->Enabled) continue;
    // Zero means no shortcut, so it matches nothing.
    if (i->ShortCut == sc && sc != 0) return i;
    if (TMenuItem* f = i->FindShortCut(sc)) return f;
  }
  return nullptr;
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {}
TMenu::~TMenu() = default;

bool TMenu::IsShortCut(TShortCut sc) {
  TMenuItem* i = root_.FindShortCut(sc);
  if (!i) return false;
  i->Click();
  return true;
}

}  // namespace ui
