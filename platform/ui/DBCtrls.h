#pragma once
// Data-aware controls: edits, labels, check boxes and look-up combos bound to a dataset field.
#include <memory>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace data {
class TField;
}

namespace ui {

// The binding of one control to one field of a data source; tells the control when to reload.
class TFieldDataLink : public data::TDataLink {
 public:
  explicit TFieldDataLink(std::function<void()> changed) : changed_(std::move(changed)) {}
  std::string FieldName;
  // The bound field, or nullptr while the dataset is closed or has no such field.
  data::TField* Field() const;
  // Puts the dataset in edit when the source allows it (AutoEdit); false when it cannot be edited.
  bool Edit();
  // Whether the field can be written now or after Edit.
  bool CanModify() const;

 protected:
  void ActiveChanged() override { changed_(); }
  void DataSetChanged() override { changed_(); }
  void RecordChanged(data::TField*) override { changed_(); }
  void EditingChanged() override { changed_(); }
  void LayoutChanged() override { changed_(); }

 private:
  std::function<void()> changed_;
};

// Base of the data-aware controls: DataSource and DataField.
class TDBControlBase {
 public:
  virtual ~TDBControlBase() = default;
  data::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(data::TDataSource* s) {
    link_.SetDataSource(s);
    Reload();
  }
  const std::string& DataField() const { return link_.FieldName; }
  void SetDataField(const std::string& f) {
    link_.FieldName = f;
    Reload();
  }
  // The bound field, or nullptr.
  data::TField* Field() const { return link_.Field(); }

 protected:
  TDBControlBase() : link_([this] { Reload(); }) {}
  // Reads the field's value into the control.
  virtual void Reload() = 0;
  // Writes a text into the field (putting the dataset in edit); raises with a clear message.
  void WriteText(const std::string& who, const std::string& text);
  void WriteValue(const std::string& who, const rtl::Variant& v);
  TFieldDataLink link_;
};

class TDBEdit : public TEdit, public TDBControlBase {
 public:
  using TEdit::TEdit;
  std::string ClassName() const override { return "TDBEdit"; }
  void UserType(const std::string& text) override;

 protected:
  void Reload() override;
};

class TDBText : public TLabel, public TDBControlBase {
 public:
  using TLabel::TLabel;
  std::string ClassName() const override { return "TDBText"; }
  std::string DisplayValue() const override { return text_; }

 protected:
  void Reload() override;

 private:
  std::string text_;
};

class TDBMemo : public TMemo, public TDBControlBase {
 public:
  using TMemo::TMemo;
  std::string ClassName() const override { return "TDBMemo"; }
  void UserType(const std::string& text) override;

 protected:
  void Reload() override;
};

class TDBCheckBox : public TCheckBox, public TDBControlBase {
 public:
  using TCheckBox::TCheckBox;
  std::string ClassName() const override { return "TDBCheckBox"; }
  // Field values that mean ticked and not ticked (boolean fields use true/false).
  rtl::Variant ValueChecked = rtl::Variant(1), ValueUnchecked = rtl::Variant(0);
  // The user's tick: written into the field.
  void SetChecked(bool v) override;

 protected:
  void Reload() override;

 private:
  bool loading_ = false;
};

// A radio group bound to a field: option i stores Values[i] (its caption when Values is shorter).
// The option follows the current record; a value that matches none shows no option selected.
class TDBRadioGroup : public TRadioGroup, public TDBControlBase {
 public:
  using TRadioGroup::TRadioGroup;
  std::string ClassName() const override { return "TDBRadioGroup"; }
  std::vector<std::string> Values;
  bool ReadOnly = false;
  // The stored value of an option ("" for -1).
  std::string ValueOf(int i) const;
  // The user's or the code's choice: the option's value is written into the field (putting the
  // dataset in edit), then OnClick and OnChange fire. Raises, changing nothing, when the field
  // cannot be written.
  void SetItemIndex(int i) override;
  // The user's pick by caption: refused while the group is read-only or unavailable.
  void UserType(const std::string& text) override;

 protected:
  void Reload() override;
};

// A combo whose items come from a look-up dataset: it shows ListField and stores KeyField.
class TDBLookupComboBox : public TControl, public TDBControlBase {
 public:
  explicit TDBLookupComboBox(TComponent* AOwner);
  std::string ClassName() const override { return "TDBLookupComboBox"; }
  data::TDataSource* ListSource = nullptr;
  std::string KeyField;
  std::string ListField;
  // The text of ListField for the field's current key ("" when none matches).
  std::string Text() const { return text_; }
  std::string DisplayValue() const override { return text_; }
  // The user's pick by the shown text: the matching key is written into the field.
  void UserType(const std::string& text) override;
  bool IsFocusable() const override { return true; }

 protected:
  void Reload() override;

 private:
  std::string text_;
};

}  // namespace ui
