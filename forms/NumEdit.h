#pragma once
// TNumEdit: a one-line edit for a number with fixed decimals. With the focus it shows the plain
// number and filters the typed keys; without it, it paints the number formatted and aligned; on
// leaving it can check a range.
#include <string>

#include "platform/ui/StdCtrls.h"

namespace NumEdit {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TNumEdit : public ui::TEdit {
 public:
  // Two decimals, right-aligned, thousand separators on.
  explicit TNumEdit(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TNumEdit"; }

  TAlignment Alignment = TAlignment::taRightJustify;
  bool ShowSeparator = true;
  double MinValue = 0, MaxValue = 0;
  // Called instead of a beep when the value leaves the range.
  ui::TNotifyEvent OnOutOfRange;
  // The caret and the selection inside the text (characters).
  int SelStart = 0, SelLength = 0;
  // Beeps since creation (refused keys, values out of range).
  int Beeps = 0;

  int Decimals() const { return decimals_; }
  // Stores the count and rewrites the value with it.
  void SetDecimals(int d);
  // The text read as a number: digits and the first decimal separator; a leading "-" makes it negative.
  double Value() const;
  // Writes the value in fixed notation with Decimals places, no separators; selects all when focused.
  void SetValue(double v);
  // The text painted without the focus (separators when ShowSeparator, Decimals places).
  std::string PaintedText() const;

  // The key filter on a typed character (after the platform's processing); 0 drops it.
  void KeyPressFilter(char& Key);
  // Focus entry: plain number, whole text selected.
  void DoEnter();
  // Focus exit: true when the value is in range (the exit runs); otherwise OnOutOfRange or a beep,
  // the text selected and the focus kept.
  bool DoExit();
  // Typing as the user: each character through the key filter at the caret.
  void UserType(const std::string& text) override;
  std::string DisplayValue() const override;

 private:
  void SelectAll();
  void Beep() { ++Beeps; }
  int decimals_ = 2;
};

}  // namespace NumEdit
