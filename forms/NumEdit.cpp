/*
 * Keeps an edit's text readable as a number while it is typed, painted and left. The text is the
 * only stored state: Value parses it on demand and Fixo produces it. Typed characters pass
 * KeyPressFilter, which may itself change the text or caret, before UserType inserts them.
 */
#include "forms/NumEdit.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Forms.h"

namespace NumEdit {

namespace {

char Sep() { return rtl::FormatSettings().DecimalSeparator; }

// Two decimals give the mask "#,##0.00" with separators and "0.00" without.
std::string Fixo(double v, int decimals, bool separadores) {
  std::string mask = separadores ? "#,##0" : "0";
  if (decimals > 0) mask += "." + std::string(static_cast<std::size_t>(decimals), '0');
  return rtl::FormatFloat(mask, v);
}

}  // namespace

TNumEdit::TNumEdit(ui::TComponent* AOwner) : ui::TEdit(AOwner) { text_ = Fixo(0, decimals_, false); }

double TNumEdit::Value() const {
  // The leading zero makes an empty text read as 0. With a comma as separator, "-1.234,50"
  // collects "01234,50" and, after the sign step, gives -1234.5.
  std::string s = "0";
  bool sep = false;
  for (char c : text_) {
    if (c >= '0' && c <= '9') s += c;
    else if (c == Sep() && !sep) {
      s += c;
      sep = true;
    }
  }
  double v = rtl::StrToFloatDef(s, 0);
  if (v != 0 && !text_.empty() && text_[0] == '-') v = -v;
  return v;
}

void TNumEdit::SetValue(double v) {
  SetText(Fixo(v, decimals_, false));
  if (Focused()) SelectAll();
}

void TNumEdit::SetDecimals(int d) {
  double v = Value();
  decimals_ = d;
  SetValue(v);
}

std::string TNumEdit::PaintedText() const { return Fixo(Value(), decimals_, ShowSeparator); }

std::string TNumEdit::DisplayValue() const { return Focused() ? text_ : PaintedText(); }

void TNumEdit::SelectAll() {
  SelStart = 0;
  SelLength = static_cast<int>(text_.size());
}

void TNumEdit::DoEnter() {
  text_ = Fixo(Value(), decimals_, false);
  SelectAll();
}

bool TNumEdit::DoExit() {
  double v = Value();
  // Both limits at 0 mean no range. With 1 to 10, an empty field counts as 0 and is refused.
  if ((MinValue == 0 && MaxValue == 0) || (MinValue <= v && v <= MaxValue)) return true;
  if (OnOutOfRange) OnOutOfRange(this);
  else Beep();
  SelectAll();
  if (CanFocus()) SetFocus();
  return false;
}

void TNumEdit::KeyPressFilter(char& Key) {
  const char sep = Sep();
  if (Key == ',' || Key == '.') Key = sep;
  const bool controle = Key == 8 || Key == 3 || Key == 22 || Key == 24;
  if (!((Key >= '0' && Key <= '9') || Key == '-' || Key == sep || controle)) {
    Beep();
    Key = 0;
    return;
  }
  const int tam = static_cast<int>(text_.size());
  const bool tudo = SelLength > 0 && SelLength >= tam;
  // Nothing can be typed before the minus sign.
  if (Value() < 0 && SelStart == 0 && SelLength == 0 && Key != '-') {
    Key = 0;
    return;
  }
  if (Key == sep && decimals_ == 0) {
    Beep();
    Key = 0;
    return;
  }
  if (Key == '-' && !tudo) {
    // The caret is kept by its distance from the end: in "12,50" with the caret at 1, the result
    // is "-12,50" with the caret at 2. A zero value stays unsigned.
    int doFim = tam - SelStart;
    double v = Value();
    if (v > 0) text_ = "-" + text_;
    else if (v < 0) text_.erase(0, 1);
    SelStart = static_cast<int>(text_.size()) - doFim;
    SelLength = 0;
    Key = 0;
    return;
  }
  std::size_t pos = text_.find(sep);
  if (Key == sep && !tudo) {
    if (pos != std::string::npos) {
      SelStart = static_cast<int>(pos) + 1;
      SelLength = 0;
      Key = 0;
      return;
    }
    // Leaves at most decimals_ digits after the new separator: "12345" with the caret at 2 is cut
    // to "1234" and becomes "12,34".
    if (tam - SelStart > decimals_) text_.erase(static_cast<std::size_t>(SelStart + decimals_));
  }
  // With the decimals full, a key typed among them pushes out the last digit: "12,50" with the
  // caret after the comma and 7 typed becomes "12,75". At the end of the text the key is refused.
  if (!controle && pos != std::string::npos && SelStart > static_cast<int>(pos) && SelLength == 0 &&
      tam - static_cast<int>(pos) - 1 >= decimals_) {
    if (SelStart < tam) {
      text_.pop_back();
    } else {
      Beep();
      Key = 0;
      return;
    }
  }
}

void TNumEdit::UserType(const std::string& text) {
  for (char c : text) {
    char k = c;
    KeyPressFilter(k);
    if (k == 0) continue;
    int tam = static_cast<int>(text_.size());
    // The filter may have shortened the text, so caret and selection are clamped before they index
    // it.
    SelStart = std::min(SelStart, tam);
    SelLength = std::min(SelLength, tam - SelStart);
    std::string novo = text_;
    if (k == 8) {
      if (SelLength > 0) {
        novo.erase(static_cast<std::size_t>(SelStart), static_cast<std::size_t>(SelLength));
      } else if (SelStart > 0) {
        novo.erase(static_cast<std::size_t>(SelStart - 1), 1);
        --SelStart;
      }
    } else if (k >= 32) {
      novo.replace(static_cast<std::size_t>(SelStart), static_cast<std::size_t>(SelLength), 1, k);
      ++SelStart;
    }
    SelLength = 0;
    SetText(novo);
  }
}

}  // namespace NumEdit
