/*
 * Ties controls to dataset fields in both directions. Dataset notifications reach the link, whose
 * callback runs the control's Reload to refresh what it shows. Input goes the other way through
 * WriteText or WriteValue, which check the field, put the dataset in edit and only then store the
 * value. Errors are raised before the field is touched, and the change events fire after the
 * write.
 */
#include "platform/ui/DBCtrls.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace ui {

// Looks the field up by name at each call instead of keeping a pointer, so closing the dataset or
// changing FieldName takes effect at once.
data::TField* TFieldDataLink::Field() const {
  data::TDataSet* ds = DataSet();
  if (!ds || !Active() || FieldName.empty()) return nullptr;
  return ds->FindField(FieldName);
}

bool TFieldDataLink::CanModify() const {
  data::TField* f = Field();
  return f && !f->ReadOnly() && DataSet()->CanModify();
}

bool TFieldDataLink::Edit() {
  data::TDataSet* ds = DataSet();
  if (!ds) return false;
  if (ds->State() == data::dsEdit || ds->State() == data::dsInsert) return true;
  if (!DataSource()->AutoEdit) return false;
  DataSource()->Edit();
  // The state is read again because asking the source to edit does not by itself prove that the
  // dataset entered edit or insert.
  return ds->State() == data::dsEdit || ds->State() == data::dsInsert;
}

void TDBControlBase::WriteText(const std::string& who, const std::string& text) {
  data::TField* f = Field();
  if (!f) throw EUiScriptError("O controle " + who + " não está ligado a um campo aberto");
  // Tested before Edit, so a field that cannot be written does not leave the dataset in edit mode.
  if (!link_.CanModify()) throw EUiScriptError("O campo " + f->DisplayName() + " não pode ser alterado");
  if (!link_.Edit()) throw EUiScriptError("O registro de " + who + " não está em edição");
  f->SetText(text);
}

void TDBControlBase::WriteValue(const std::string& who, const rtl::Variant& v) {
  data::TField* f = Field();
  if (!f) throw EUiScriptError("O controle " + who + " não está ligado a um campo aberto");
  if (!link_.CanModify()) throw EUiScriptError("O campo " + f->DisplayName() + " não pode ser alterado");
  if (!link_.Edit()) throw EUiScriptError("O registro de " + who + " não está em edição");
  f->SetValue(v);
}

void TDBEdit::Reload() {
  data::TField* f = Field();
  // While the record is being edited the box holds the field's editing text; otherwise it holds
  // the formatted display text.
  text_ = f ? (link_.Editing() ? f->Text() : f->DisplayText()) : "";
}

void TDBEdit::UserType(const std::string& text) {
  if (!Showing() || !Enabled) throw EUiScriptError("O controle " + Name() + " não está disponível");
  if (ReadOnly) throw EUiScriptError("O campo " + Name() + " é somente leitura");
  RequirePlainText(*this, text, false);
  WriteText(Name(), Typed(text));
  if (OnChange) OnChange(this);
}

void TDBText::Reload() {
  data::TField* f = Field();
  text_ = f ? f->DisplayText() : "";
}

void TDBMemo::Reload() {
  // Splits on LF and drops CR, so "a\r\n\r\nb" gives "a", "" and "b". A final line break adds no
  // empty line, because the last piece is kept only if it has text.
  data::TField* f = Field();
  std::string t = f ? f->AsString() : "";
  Lines.clear();
  std::string cur;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') continue;
    if (t[i] == '\n') {
      Lines.push_back(cur);
      cur.clear();
    } else {
      cur += t[i];
    }
  }
  if (!cur.empty()) Lines.push_back(cur);
}

void TDBMemo::UserType(const std::string& text) {
  if (!Showing() || !Enabled || ReadOnly) throw EUiScriptError("O controle " + Name() + " não está disponível");
  RequirePlainText(*this, text, true);
  WriteText(Name(), text);
  if (OnChange) OnChange(this);
}

void TDBCheckBox::Reload() {
  data::TField* f = Field();
  bool v = false;
  // A null field shows as not ticked. Other than in boolean fields, only a value equal to
  // ValueChecked counts as ticked.
  if (f && !f->IsNull()) v = f->DataType() == data::ftBoolean ? f->AsBoolean() : f->Value() == ValueChecked;
  loading_ = true;
  checked_ = v;
  loading_ = false;
}

// The field is written before checked_ changes, so a refused write raises with the box as it was
// and OnClick does not fire. With no bound field the tick is kept in the control alone.
void TDBCheckBox::SetChecked(bool v) {
  if (loading_ || v == checked_) return;
  data::TField* f = Field();
  if (f) {
    if (f->DataType() == data::ftBoolean) WriteValue(Name(), rtl::Variant(v));
    else WriteValue(Name(), v ? ValueChecked : ValueUnchecked);
  }
  checked_ = v;
  if (OnClick) OnClick(this);
}

std::string TDBRadioGroup::ValueOf(int i) const {
  if (i < 0 || i >= static_cast<int>(Items.size())) return "";
  auto k = static_cast<size_t>(i);
  // With Items "A", "B" and Values "1", option 0 stores "1" and option 1 falls back to its caption
  // "B".
  return k < Values.size() ? Values[k] : Items[k];
}

void TDBRadioGroup::Reload() {
  data::TField* f = Field();
  int found = -1;
  if (f && !f->IsNull()) {
    const std::string v = f->AsString();
    for (size_t i = 0; i < Items.size() && found < 0; ++i)
      if (ValueOf(static_cast<int>(i)) == v) found = static_cast<int>(i);
  }
  itemIndex_ = found;
}

void TDBRadioGroup::SetItemIndex(int i) {
  // An index out of range means no option, and that choice writes an empty Variant to the field.
  if (i < -1 || i >= static_cast<int>(Items.size())) i = -1;
  if (i == itemIndex_) return;
  if (Field()) {
    if (i < 0) WriteValue(Name(), rtl::Variant());
    else WriteText(Name(), ValueOf(i));
  }
  itemIndex_ = i;
  if (OnClick) OnClick(this);
  if (OnChange) OnChange(this);
}

void TDBRadioGroup::UserType(const std::string& text) {
  // Only the user's path tests ReadOnly; code that calls SetItemIndex is not stopped by it.
  if (ReadOnly) throw EUiScriptError("O grupo " + Name() + " é somente leitura");
  TRadioGroup::UserType(text);
}

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner) : TControl(AOwner) {
  TabStop = true;
  Color = clWindow;
}

void TDBLookupComboBox::Reload() {
  text_.clear();
  data::TField* f = Field();
  data::TDataSet* list = ListSource ? ListSource->DataSet() : nullptr;
  if (!f || f->IsNull() || !list || !list->Active()) return;
  // Goes from key to text here, and UserType runs the same look-up with the two fields swapped,
  // from text to key.
  rtl::Variant v = list->Lookup(KeyField, f->Value(), ListField);
  text_ = rtl::VarToStr(v);
}

void TDBLookupComboBox::UserType(const std::string& text) {
  if (!Showing() || !Enabled) throw EUiScriptError("O controle " + Name() + " não está disponível");
  data::TDataSet* list = ListSource ? ListSource->DataSet() : nullptr;
  if (!list || !list->Active()) throw EUiScriptError("A lista de " + Name() + " não está aberta");
  rtl::Variant key = list->Lookup(ListField, rtl::Variant(text), KeyField);
  if (key.IsNullOrEmpty()) throw EUiScriptError("A lista " + Name() + " não tem o item \"" + text + "\"");
  WriteValue(Name(), key);
  // Rebuilds the shown text from the key just stored, before OnChange handlers can read it.
  Reload();
  if (OnChange) OnChange(this);
}

}  // namespace ui
