/*
 * Loads image bytes, fires timer events and keeps a radio group's selection; typed choices are
 * matched against Items and go through SetItemIndex, so user picks and changes from code share one
 * OnClick path.
 */
#include "platform/ui/ExtCtrls.h"

#include <fstream>
#include <iterator>

namespace ui {

void TImage::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Checked before Picture is touched, so a failed open keeps the old image.
  if (!in) throw rtl::EInOutError("Não foi possível abrir a imagem " + path);
  Picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TImage::DisplayValue() const {
  return Picture.empty() ? "(sem imagem)" : "(imagem " + std::to_string(Picture.size()) + " bytes)";
}

void TTimer::Fire() {
  if (Enabled && OnTimer) OnTimer(this);
}

void TRadioGroup::SetItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(Items.size())) i = -1;
  // Reselecting the current option fires nothing. With three items, an index of 3 has already
  // become -1, which clears the selection.
  if (i == itemIndex_) return;
  itemIndex_ = i;
  if (OnClick) OnClick(this);
}

std::string TRadioGroup::DisplayValue() const { return itemIndex_ >= 0 ? Items[static_cast<size_t>(itemIndex_)] : ""; }

void TRadioGroup::UserType(const std::string& text) {
  if (!Showing() || !Enabled) throw EUiScriptError("O grupo " + Name() + " não está disponível");
  auto plain = [](std::string s) {
    std::string o;
    for (char c : s)
      if (c != '&') o += c;
    return o;
  };
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameName(plain(Items[i]), plain(text))) {
      SetItemIndex(static_cast<int>(i));
      return;
    }
  throw EUiScriptError("O grupo " + Name() + " não tem a opção \"" + text + "\"");
}

}  // namespace ui
