#pragma once
// Speed buttons (tool bars) and bit buttons (buttons with a glyph and a kind).
#include <string>

#include "platform/ui/StdCtrls.h"

namespace ui {

class TSpeedButton : public TControl {
 public:
  using TControl::TControl;
  std::string ClassName() const override { return "TSpeedButton"; }
  bool Flat = false;
  int GroupIndex = 0;
  bool Down = false;
  bool AllowAllUp = false;
  std::string Glyph;  // file or resource name of the picture
  // A grouped button stays down when clicked and raises the others of its group.
  void Click() override;
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
 public:
  using TButton::TButton;
  std::string ClassName() const override { return "TBitBtn"; }
  std::string Glyph;
  TBitBtnKind Kind() const { return kind_; }
  // Sets the kind and with it the modal result (and caption when none was set).
  void SetKind(TBitBtnKind k);
  // A close button closes its form after OnClick.
  void Click() override;

 private:
  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
};

}  // namespace ui
