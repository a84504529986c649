#pragma once
// Main and pop-up menus and their items.
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"

namespace ui {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  std::string ClassName() const override { return "TMenuItem"; }

  std::string Caption;  // "-" makes a separator
  std::string Hint;
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  TShortCut ShortCut = 0;
  TNotifyEvent OnClick;

  // Appends a sub-item (the item does not take ownership; the owner frees it).
  void Add(TMenuItem* item);
  // Removes a sub-item without freeing it.
  void Remove(TMenuItem* item);
  // The sub-items in order.
  const std::vector<TMenuItem*>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // The item above this one, or nullptr.
  TMenuItem* ParentItem() const { return parent_; }
  // Runs OnClick when the item is enabled, as a menu choice or its shortcut does.
  void Click();
  // The enabled, visible item below this one whose shortcut is sc, or nullptr.
  TMenuItem* FindShortCut(TShortCut sc);
  bool IsSeparator() const { return Caption == "-"; }

 private:
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  std::string ClassName() const override { return "TMenu"; }
  // The root item whose sub-items are the menu's entries.
  TMenuItem* Items() { return &root_; }
  const TMenuItem* Items() const { return &root_; }
  // Clicks the item with this shortcut; true when one was found and enabled.
  bool IsShortCut(TShortCut sc);

 private:
  TMenuItem root_{nullptr};
};

class TMainMenu : public TMenu {
 public:
  using TMenu::TMenu;
  std::string ClassName() const override { return "TMainMenu"; }
};

class TPopupMenu : public TMenu {
 public:
  using TMenu::TMenu;
  std::string ClassName() const override { return "TPopupMenu"; }
  TNotifyEvent OnPopup;
  // Opens the menu (runs OnPopup); the user's choice then arrives as an item click.
  void Popup(int X = 0, int Y = 0) {
    if (OnPopup) OnPopup(this);
  }
};

}  // namespace ui
