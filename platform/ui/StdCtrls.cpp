/*
 * Implements the standard input controls, each with two ways in. UserType acts as the user: it
 * checks that the control is usable, rejects unacceptable input with EUiScriptError, then stores
 * the value. The setters act as program code and skip those checks. Events differ by control:
 * edits, memos and check boxes fire from their setters on a real change, while combo and list
 * boxes fire from UserType.
 */
#include "platform/ui/StdCtrls.h"

#include <cctype>

#include "platform/ui/Forms.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"

namespace ui {

namespace {
// Accepts CR, LF and CR LF as one break each. "a\r\n\r\nb" gives "a", "" and "b", while a final
// break adds no empty line, so "a\r\n" gives just "a".
std::vector<std::string> SplitLines(const std::string& t) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' || t[i] == '\n') {
      out.push_back(cur);
      cur.clear();
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      cur += t[i];
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}
// Ends every line with a break, including the last, which SplitLines undoes exactly for lines
// without breaks of their own.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}
void RequireUsable(const TControl& c) {
  if (!c.Showing()) throw EUiScriptError("O controle " + c.Name() + " não está visível");
  if (!c.Enabled) throw EUiScriptError("O controle " + c.Name() + " está desabilitado");
}
}  // namespace

void RequirePlainText(const TControl& c, const std::string& text, bool memo) {
  if (!rtl::IsValidUtf8(text))
    throw EUiScriptError(c.Name() + ": o texto digitado tem bytes que não formam caracteres (UTF-8 inválido)");
  // Bytes are read as unsigned because the parts of a multi-byte character are 0x80 or more; as
  // signed values they would be negative and fail the test below 0x20.
  for (unsigned char ch : text) {
    const bool quebra = ch == '\t' || ch == '\r' || ch == '\n';
    if ((ch < 0x20 || ch == 0x7f) && !(memo && quebra))
      throw EUiScriptError(c.Name() + ": o texto digitado tem um caractere de controle (código " +
                           std::to_string(ch) + "), que o campo não aceita" +
                           (memo ? "" : "; tabulação e quebra de linha só cabem num campo de várias linhas"));
  }
}

// ---- TItems ----

int TItems::Add(const std::string& s, std::intptr_t object) {
  items_.push_back({s, object});
  return Count() - 1;
}

void TItems::Insert(int i, const std::string& s, std::intptr_t object) {
  // An index equal to Count() is valid here and appends; Delete must refuse it.
  if (i < 0 || i > Count()) throw EComponentError("Índice da lista fora dos limites (" + std::to_string(i) + ")");
  items_.insert(items_.begin() + i, {s, object});
}

void TItems::Delete(int i) {
  if (i < 0 || i >= Count()) throw EComponentError("Índice da lista fora dos limites (" + std::to_string(i) + ")");
  items_.erase(items_.begin() + i);
}

int TItems::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (SameName(items_[static_cast<size_t>(i)].text, s)) return i;
  return -1;
}

int TItems::IndexOfObject(std::intptr_t o) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].object == o) return i;
  return -1;
}

std::string TItems::Text() const {
  std::string s;
  for (const auto& i : items_) s += i.text + "\r\n";
  return s;
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TControl(AOwner) {
  TabStop = true;
  Color = clWindow;
}

void TEdit::SetText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  if (OnChange) OnChange(this);
}

std::string TEdit::DisplayValue() const {
  // Masks by character, not by byte: "não" takes four bytes in UTF-8 but shows three mask
  // characters.
  if (PasswordChar) return std::string(rtl::Utf8Length(text_), PasswordChar);
  return text_;
}

void TEdit::UserType(const std::string& text) {
  RequireUsable(*this);
  if (ReadOnly) throw EUiScriptError("O campo " + Name() + " é somente leitura");
  RequirePlainText(*this, text, false);
  // Reached only after all checks pass, so refused input leaves the old text in place.
  SetText(Typed(text));
}

std::string TEdit::Typed(const std::string& text) const {
  std::string t = text;
  if (CharCase != TEditCharCase::ecNormal)
    for (char& c : t)
      c = static_cast<char>(CharCase == TEditCharCase::ecUpperCase ? std::toupper(static_cast<unsigned char>(c))
                                                                   : std::tolower(static_cast<unsigned char>(c)));
  if (MaxLength > 0) t = rtl::LeftStr(t, MaxLength);
  return t;
}

// ---- TMemo ----

TMemo::TMemo(TComponent* AOwner) : TControl(AOwner) {
  TabStop = true;
  Color = clWindow;
}

std::string TMemo::Text() const { return JoinLines(Lines); }

void TMemo::SetText(const std::string& t) {
  auto lines = SplitLines(t);
  // Compares lines, not raw text, so "a" and "a\r\n" count as equal and OnChange does not fire.
  if (lines == Lines) return;
  Lines = std::move(lines);
  if (OnChange) OnChange(this);
}

void TMemo::UserType(const std::string& text) {
  RequireUsable(*this);
  if (ReadOnly) throw EUiScriptError("O campo " + Name() + " é somente leitura");
  RequirePlainText(*this, text, true);
  SetText(text);
}

// ---- TCheckBox / TRadioButton ----

TCheckBox::TCheckBox(TComponent* AOwner) : TControl(AOwner) { TabStop = true; }

void TCheckBox::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  if (OnClick) OnClick(this);
}

void TCheckBox::Click() { SetChecked(!checked_); }

void TCheckBox::UserType(const std::string& text) {
  RequireUsable(*this);
  std::string f;
  for (char c : text) f += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Goes through the virtual SetChecked, so a radio button also clears its siblings. Empty text
  // unticks, and unknown words throw.
  if (f == "1" || f == "on" || f == "sim" || f == "true" || f == "x") SetChecked(true);
  else if (f == "0" || f == "off" || f == "nao" || f == "não" || f == "false" || f.empty()) SetChecked(false);
  else throw EUiScriptError("Valor de marcação inválido para " + Name() + ": \"" + text + "\"");
}

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  // Set before the siblings are cleared. Their SetChecked(false) returns early, so the calls do
  // not recurse back, and OnClick runs last, with the siblings already off.
  checked_ = v;
  if (!v) return;  // a button turned off by its checked sibling is not clicked
  if (Parent())
    for (TControl* c : Parent()->Controls())
      if (auto* r = dynamic_cast<TRadioButton*>(c); r && r != this) r->SetChecked(false);
  if (OnClick) OnClick(this);
}

void TRadioButton::Click() { SetChecked(true); }

// ---- TComboBox ----

TComboBox::TComboBox(TComponent* AOwner) : TControl(AOwner) {
  TabStop = true;
  Color = clWindow;
}

void TComboBox::SetItemIndex(int i) {
  // An index out of range clears the selection instead of throwing.
  if (i < -1 || i >= Items.Count()) i = -1;
  itemIndex_ = i;
  text_ = i >= 0 ? Items.Strings(i) : "";
}

std::string TComboBox::Text() const {
  // A drop-down list reads the item afresh, so its text follows changes to Items; the other styles
  // return the stored text.
  if (Style == TComboBoxStyle::csDropDownList)
    return itemIndex_ >= 0 && itemIndex_ < Items.Count() ? Items.Strings(itemIndex_) : "";
  return text_;
}

void TComboBox::SetText(const std::string& t) {
  int i = Items.IndexOf(t);
  if (Style == TComboBoxStyle::csDropDownList) {
    // A drop-down list shows only its items: an unknown text leaves it empty.
    itemIndex_ = i;
    text_ = i >= 0 ? Items.Strings(i) : "";
    return;
  }
  // Free text is kept even when no item matches, with the index then at -1.
  itemIndex_ = i;
  text_ = t;
}

void TComboBox::UserType(const std::string& text) {
  RequireUsable(*this);
  int i = Items.IndexOf(text);
  // Checked before SetText, which would clear the current selection on an unknown text.
  if (Style == TComboBoxStyle::csDropDownList && i < 0)
    throw EUiScriptError("A lista " + Name() + " não tem o item \"" + text + "\"");
  SetText(text);
  if (OnChange) OnChange(this);
  // Uses the index found before OnChange ran; free text that matches no item fires OnChange alone.
  if (i >= 0 && OnSelect) OnSelect(this);
}

// ---- TListBox ----

TListBox::TListBox(TComponent* AOwner) : TControl(AOwner) {
  TabStop = true;
  Color = clWindow;
}

std::string TListBox::DisplayValue() const {
  return ItemIndex >= 0 && ItemIndex < Items.Count() ? Items.Strings(ItemIndex) : "";
}

void TListBox::UserType(const std::string& text) {
  RequireUsable(*this);
  int i = Items.IndexOf(text);
  if (i < 0) throw EUiScriptError("A lista " + Name() + " não tem o item \"" + text + "\"");
  // Set before OnClick so the handler sees the new selection.
  ItemIndex = i;
  if (OnClick) OnClick(this);
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TControl(AOwner) { TabStop = true; }

void TButton::Click() {
  // The form's result is set before the click handler runs, so the handler can still change it,
  // for example back to mrNone.
  if (ModalResult != mrNone)
    if (TForm* f = ParentForm()) f->ModalResult = ModalResult;
  TControl::Click();
}

}  // namespace ui
