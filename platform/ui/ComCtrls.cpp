#include "platform/ui/ComCtrls.h"

#include <algorithm>

namespace ui {

// ---- TTabSheet ----

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* pc) {
  if (pc == pageControl_) return;
  if (pageControl_) {
    auto& p = pageControl_->pages_;
    p.erase(std::remove(p.begin(), p.end(), this), p.end());
    if (pageControl_->active_ == this) pageControl_->active_ = p.empty() ? nullptr : p.front();
  }
  pageControl_ = pc;
  if (pc) {
    pc->pages_.push_back(this);
    if (!pc->active_) pc->active_ = this;
  }
  SetParent(pc);
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  auto& p = pageControl_->pages_;
  return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

bool TTabSheet::Showing() const {
  if (pageControl_ && pageControl_->ActivePage() != this) return false;
  return TWinControl::Showing();
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) { TabStop = true; }

TPageControl::~TPageControl() {
  for (TTabSheet* s : pages_) s->pageControl_ = nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->pageControl_ != this) throw EComponentError("A aba " + page->Name() + " não pertence a " + Name());
  active_ = page;
}

int TPageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int i) {
  SetActivePage(i >= 0 && i < PageCount() ? pages_[static_cast<size_t>(i)] : nullptr);
}

void TPageControl::UserType(const std::string& tab) {
  if (!Showing() || !Enabled) throw EUiScriptError("O controle de abas " + Name() + " não está disponível");
  TTabSheet* target = nullptr;
  for (TTabSheet* s : pages_)
    if (SameName(s->Name(), tab) || s->Caption == tab) target = s;
  if (!target || !target->TabVisible || !target->Enabled)
    throw EUiScriptError("A aba \"" + tab + "\" não está disponível em " + Name());
  if (target == active_) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  active_ = target;
  if (OnChange) OnChange(this);
}

std::string TPageControl::DisplayValue() const {
  std::string s;
  for (TTabSheet* p : pages_) {
    if (!p->TabVisible) continue;
    if (!s.empty()) s += " | ";
    s += p == active_ ? "[" + p->Caption + "]" : p->Caption;
  }
  return s;
}

// ---- TProgressBar / TStatusBar ----

void TProgressBar::SetPosition(int p) { position_ = std::clamp(p, Min, std::max(Min, Max)); }

std::string TProgressBar::DisplayValue() const { return std::to_string(position_) + "/" + std::to_string(Max); }

std::string TStatusBar::DisplayValue() const {
  if (SimplePanel) return SimpleText;
  std::string s;
  for (const auto& p : Panels) s += (s.empty() ? "" : " | ") + p.Text;
  return s;
}

// ---- TRichEdit ----

TRichEdit::TRichEdit(TComponent* AOwner) : TControl(AOwner) {
  TabStop = true;
  Color = clWindow;
}

void TRichEdit::AddLine(const std::string& text) {
  lines_.push_back({text, SelAttributes.Color, SelAttributes.Bold});
  if (OnChange) OnChange(this);
}

void TRichEdit::AddLine(const std::string& text, TColor color, bool bold) {
  SelAttributes.Color = color;
  SelAttributes.Bold = bold;
  AddLine(text);
}

void TRichEdit::Clear() {
  lines_.clear();
  if (OnChange) OnChange(this);
}

std::string TRichEdit::PlainText() const {
  std::string s;
  for (const auto& l : lines_) s += l.Text + "\r\n";
  return s;
}

}  // namespace ui
