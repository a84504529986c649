#pragma once
// Page controls and tab sheets, tool bars, progress and status bars, and the rich-text log.
#include <string>
#include <vector>

#include "platform/ui/StdCtrls.h"

namespace ui {

class TPageControl;

class TTabSheet : public TWinControl {
 public:
  using TWinControl::TWinControl;
  ~TTabSheet() override;
  std::string ClassName() const override { return "TTabSheet"; }
  // Whether the sheet's tab is offered to the user.
  bool TabVisible = true;
  TPageControl* PageControl() const { return pageControl_; }
  // Puts the sheet into a page control (as its last page) or takes it out.
  void SetPageControl(TPageControl* pc);
  // Position among the page control's pages.
  int PageIndex() const;
  // Only the active page of a showing page control is showing.
  bool Showing() const override;

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
};

using TTabChangingEvent = std::function<void(TComponent* Sender, bool& AllowChange)>;

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  std::string ClassName() const override { return "TPageControl"; }
  TTabChangingEvent OnChanging;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int i) const { return pages_.at(static_cast<size_t>(i)); }
  TTabSheet* ActivePage() const { return active_; }
  // Shows a page, as code does: no OnChanging/OnChange.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int i);
  // The user's click on a tab (by sheet name or caption): OnChanging may refuse, then OnChange.
  void UserType(const std::string& tab) override;
  std::string DisplayValue() const override;
  bool IsFocusable() const override { return true; }

 private:
  friend class TTabSheet;
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
};

class TToolBar : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TToolBar"; }
  int ButtonHeight = 22, ButtonWidth = 23;
  bool ShowCaptions = false;
  bool Flat = true;
};

class TToolButton : public TControl {
 public:
  using TControl::TControl;
  std::string ClassName() const override { return "TToolButton"; }
  int ImageIndex = -1;
  TPopupMenu* DropdownMenu = nullptr;
};

class TProgressBar : public TControl {
 public:
  using TControl::TControl;
  std::string ClassName() const override { return "TProgressBar"; }
  int Min = 0, Max = 100, Step = 10;
  int Position() const { return position_; }
  // Moves the bar, kept between Min and Max.
  void SetPosition(int p);
  void StepIt() { SetPosition(position_ + Step); }
  void StepBy(int d) { SetPosition(position_ + d); }
  std::string DisplayValue() const override;

 private:
  int position_ = 0;
};

struct TStatusPanel {
  std::string Text;
  int Width = 50;
};

class TStatusBar : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TStatusBar"; }
  std::vector<TStatusPanel> Panels;
  bool SimplePanel = false;
  std::string SimpleText;
  std::string DisplayValue() const override;
};

// One line of a rich-text log, with its colour and weight.
struct TRichLine {
  std::string Text;
  TColor Color = clBlack;
  bool Bold = false;
};

// The attributes the next added line takes.
struct TTextAttributes {
  TColor Color = clBlack;
  bool Bold = false;
};

class TRichEdit : public TControl {
 public:
  explicit TRichEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TRichEdit"; }
  bool ReadOnly = false;
  TTextAttributes SelAttributes;
  // Appends a line with the current SelAttributes.
  void AddLine(const std::string& text);
  // Appends a line with a colour and weight (SelAttributes take them too).
  void AddLine(const std::string& text, TColor color, bool bold);
  void Clear();
  const std::vector<TRichLine>& Lines() const { return lines_; }
  // The text without attributes, lines joined with CR LF.
  std::string PlainText() const;
  std::string DisplayValue() const override { return PlainText(); }
  bool IsFocusable() const override { return true; }

 private:
  std::vector<TRichLine> lines_;
};

}  // namespace ui
