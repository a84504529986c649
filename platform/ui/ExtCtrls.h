#pragma once
// Panels, bevels, splitters, images, timers and radio groups.
#include <string>
#include <vector>

#include "platform/ui/StdCtrls.h"

namespace ui {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TPanel"; }
  TBevelCut BevelOuter = TBevelCut::bvRaised;
  TBevelCut BevelInner = TBevelCut::bvNone;
  bool ParentBackground = true;
};

class TBevel : public TControl {
 public:
  using TControl::TControl;
  std::string ClassName() const override { return "TBevel"; }
};

class TSplitter : public TControl {
 public:
  using TControl::TControl;
  std::string ClassName() const override { return "TSplitter"; }
  int MinSize = 30;
};

class TImage : public TControl {
 public:
  using TControl::TControl;
  std::string ClassName() const override { return "TImage"; }
  bool Stretch = false;
  bool Proportional = false;
  bool Center = false;
  // The picture's bytes (PNG, JPEG or BMP as stored); empty for no picture.
  std::vector<unsigned char> Picture;
  // Loads the picture from a file; raises rtl::EInOutError when it cannot be read.
  void LoadFromFile(const std::string& path);
  // Drops the picture.
  void Clear() { Picture.clear(); }
  bool Empty() const { return Picture.empty(); }
  std::string DisplayValue() const override;
};

// A timer: headless, it fires when the driver or a test calls Fire.
class TTimer : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TTimer"; }
  bool Enabled = true;
  int Interval = 1000;
  TNotifyEvent OnTimer;
  // Runs OnTimer once when enabled (the interval having elapsed).
  void Fire();
};

class TRadioGroup : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TRadioGroup"; }
  std::vector<std::string> Items;
  int Columns = 1;
  int ItemIndex() const { return itemIndex_; }
  // Selects an option (-1 none); fires OnClick when it changes.
  virtual void SetItemIndex(int i);
  std::string DisplayValue() const override;
  // The user's pick of an option by its caption (the '&' ignored) or by its number.
  void UserType(const std::string& text) override;
  bool IsFocusable() const override { return true; }

 protected:
  int itemIndex_ = -1;
};

}  // namespace ui
