#pragma once
// Standard controls: labels, edits, memos, check boxes, radio buttons, combo boxes, list boxes,
// buttons and group boxes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/UiDriver.h"

namespace ui {

// A list of texts each with an associated object value (ids or pointers, as integers).
class TItems {
 public:
  // Appends a text (and its object); returns its index.
  int Add(const std::string& s, std::intptr_t object = 0);
  int AddObject(const std::string& s, std::intptr_t object) { return Add(s, object); }
  void Insert(int i, const std::string& s, std::intptr_t object = 0);
  void Delete(int i);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int i) const { return items_.at(static_cast<size_t>(i)).text; }
  std::intptr_t Objects(int i) const { return items_.at(static_cast<size_t>(i)).object; }
  void SetObject(int i, std::intptr_t o) { items_.at(static_cast<size_t>(i)).object = o; }
  // Index of the first text equal to s (case-insensitive, as the platform's lists), or -1.
  int IndexOf(const std::string& s) const;
  // Index of the first item whose object is o, or -1.
  int IndexOfObject(std::intptr_t o) const;
  // The texts joined with CR LF.
  std::string Text() const;

 private:
  struct Item {
    std::string text;
    std::intptr_t object;
  };
  std::vector<Item> items_;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
  std::string ClassName() const override { return "TLabel"; }
  TControl* FocusControl = nullptr;
  bool Transparent = false;
  bool AutoSize = true;
  std::string DisplayValue() const override { return Caption; }
};

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Text typed by the user must be characters a field keeps: valid UTF-8 without control characters
// (a memo takes tabs and line breaks); anything else is refused at the field, naming it, and nothing
// is stored.
void RequirePlainText(const TControl& c, const std::string& text, bool memo);

class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TEdit"; }
  bool ReadOnly = false;
  int MaxLength = 0;  // in characters; 0 = no limit
  char PasswordChar = 0;
  TEditCharCase CharCase = TEditCharCase::ecNormal;
  // The text; setting it fires OnChange when it changes.
  const std::string& Text() const { return text_; }
  virtual void SetText(const std::string& t);
  void Clear() { SetText(""); }
  std::string DisplayValue() const override;
  // The user's typing: refused on a read-only edit; cut to MaxLength; case applied.
  void UserType(const std::string& text) override;
  bool IsFocusable() const override { return true; }

 protected:
  // What typing this text leaves in the edit: its case applied, cut to MaxLength characters.
  std::string Typed(const std::string& text) const;
  std::string text_;
};

class TMemo : public TControl {
 public:
  explicit TMemo(TComponent* AOwner);
  std::string ClassName() const override { return "TMemo"; }
  bool ReadOnly = false;
  bool WantReturns = true;
  std::vector<std::string> Lines;
  // The lines joined with CR LF.
  std::string Text() const;
  // Replaces the lines with the text split at line breaks; fires OnChange.
  void SetText(const std::string& t);
  void Clear() { SetText(""); }
  std::string DisplayValue() const override { return Text(); }
  void UserType(const std::string& text) override;
  bool IsFocusable() const override { return true; }
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  std::string ClassName() const override { return "TCheckBox"; }
  bool Checked() const { return checked_; }
  // Changes the tick; fires OnClick when it changes, as the platform does.
  virtual void SetChecked(bool v);
  std::string DisplayValue() const override { return checked_ ? "[x]" : "[ ]"; }
  void UserType(const std::string& text) override;
  bool IsFocusable() const override { return true; }
  // The user's click toggles the tick.
  void Click() override;

 protected:
  bool checked_ = false;
};

class TRadioButton : public TCheckBox {
 public:
  using TCheckBox::TCheckBox;
  std::string ClassName() const override { return "TRadioButton"; }
  // Ticking one radio button clears its siblings.
  void SetChecked(bool v) override;
  void Click() override;
  std::string DisplayValue() const override { return checked_ ? "(o)" : "( )"; }
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TComboBox : public TControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  std::string ClassName() const override { return "TComboBox"; }
  TItems Items;
  TComboBoxStyle Style = TComboBoxStyle::csDropDown;
  int DropDownCount = 8;
  TNotifyEvent OnSelect;
  int ItemIndex() const { return itemIndex_; }
  // Selects an item (-1 clears); the text follows. Does not fire OnChange (as in code).
  void SetItemIndex(int i);
  std::string Text() const;
  // Sets the text; in a drop-down list only an item's text (or "") is accepted.
  void SetText(const std::string& t);
  std::string DisplayValue() const override { return Text(); }
  // The user's choice of an item by text (or typing, for csDropDown): fires OnChange and OnSelect.
  void UserType(const std::string& text) override;
  bool IsFocusable() const override { return true; }

 private:
  int itemIndex_ = -1;
  std::string text_;
};

class TListBox : public TControl {
 public:
  explicit TListBox(TComponent* AOwner);
  std::string ClassName() const override { return "TListBox"; }
  TItems Items;
  int ItemIndex = -1;
  std::string DisplayValue() const override;
  void UserType(const std::string& text) override;
  bool IsFocusable() const override { return true; }
};

class TButton : public TControl {
 public:
  explicit TButton(TComponent* AOwner);
  std::string ClassName() const override { return "TButton"; }
  TModalResult ModalResult = mrNone;
  bool Default = false;
  bool Cancel = false;
  // Sets the form's ModalResult (when the button has one), then runs OnClick.
  void Click() override;
  bool IsFocusable() const override { return true; }
};

class TGroupBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TGroupBox"; }
};

}  // namespace ui
