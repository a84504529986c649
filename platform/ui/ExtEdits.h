#pragma once
// Edits with a format: masked edits, date edits and numeric edits.
#include <string>

#include "platform/rtl/Types.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

// An edit with an input mask ("99.999.999/9999-99;0;_"): the mask is kept for the screens;
// typing accepts only what fits the mask's digit positions.
class TMaskEdit : public TEdit {
 public:
  using TEdit::TEdit;
  std::string ClassName() const override { return "TMaskEdit"; }
  std::string EditMask;
  // The user's typing: with a mask, the text must fit it (digits where it has 9 or 0).
  void UserType(const std::string& text) override;
};

// "Empty" value of a date edit.
constexpr rtl::TDateTime NullDate = -700000.0;

// Formats a date as "dd/mm/yyyy" ("" for NullDate).
std::string FormatDateBR(rtl::TDateTime d);
// Parses "dd/mm/yyyy" (or "dd/mm/yy"); false when it is no valid date.
bool ParseDateBR(const std::string& text, rtl::TDateTime& out);

class TDateEdit : public TControl {
 public:
  explicit TDateEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TDateEdit"; }
  bool ReadOnly = false;
  // The date (NullDate when empty); setting it fires OnChange when it changes.
  rtl::TDateTime Date() const { return date_; }
  void SetDate(rtl::TDateTime d);
  std::string Text() const { return FormatDateBR(date_); }
  std::string DisplayValue() const override { return Text(); }
  // Typing "dd/mm/yyyy" (or "" to clear); an invalid date is refused with the platform's message.
  void UserType(const std::string& text) override;
  bool IsFocusable() const override { return true; }

 private:
  rtl::TDateTime date_ = NullDate;
};

class TNumericEdit : public TControl {
 public:
  explicit TNumericEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TNumericEdit"; }
  bool ReadOnly = false;
  int DecimalPlaces = 2;
  double Value() const { return value_; }
  // Sets the value; fires OnChange when it changes.
  void SetValue(double v);
  // The value with a decimal comma and thousands dots ("1.234,50").
  std::string Text() const;
  std::string DisplayValue() const override { return Text(); }
  // Typing a number in Brazilian form ("1.234,5" or "1234,5"); anything else is refused.
  void UserType(const std::string& text) override;
  bool IsFocusable() const override { return true; }

 private:
  double value_ = 0;
};

}  // namespace ui
