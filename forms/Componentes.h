#pragma once
// Building a form's components in code as its form resource would: named, owned, placed.
#include <string>

#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"

namespace Componentes {

// Creates a component of class T owned by owner, named, and (for controls) placed in parent.
template <class T>
T* Novo(ui::TComponent* owner, const std::string& name, ui::TControl* parent = nullptr) {
  T* c = ui::Create<T>(owner);
  c->SetName(name);
  if constexpr (std::is_base_of_v<ui::TControl, T>) {
    if (parent) c->SetParent(parent);
  }
  return c;
}

// A flat speed button with caption and hint in a tool bar.
ui::TSpeedButton* Botao(ui::TComponent* owner, const std::string& name, const std::string& caption,
                        const std::string& hint, ui::TControl* parent);

// A menu item appended to a menu, with its shortcut text ("Esc", "Ctrl+P"; "" for none).
ui::TMenuItem* Item(ui::TComponent* owner, ui::TMenu* menu, const std::string& name, const std::string& caption,
                    const std::string& shortcut = "");

// The tool bar frame of the base forms: white top panel (37 high), a 5-pixel strip, the tool bar
// (button height 26, width 70) and a bottom bevel line.
struct BarraFerramentas {
  ui::TPanel* Panel_ToolBar = nullptr;
  ui::TPanel* Panel_TopToolBar = nullptr;
  ui::TToolBar* ToolBar1 = nullptr;
  ui::TBevel* Bevel_Panel = nullptr;
  // Builds the frame on the form (or inside `parent` when given).
  void Monta(ui::TComponent* form, ui::TControl* parent, int larguraBotao = 70);
};

}  // namespace Componentes
