/*
 * Creates named, owned controls for the forms and gives them the shared look. Each helper goes
 * through Novo, and Monta fills the frame's pointers, which stay null until it has run.
 */
#include "forms/Componentes.h"

namespace Componentes {

ui::TSpeedButton* Botao(ui::TComponent* owner, const std::string& name, const std::string& caption,
                        const std::string& hint, ui::TControl* parent) {
  auto* b = Novo<ui::TSpeedButton>(owner, name, parent);
  b->Caption = caption;
  b->Hint = hint;
  b->ShowHint = true;
  b->Flat = true;
  b->Font.Bold = true;
  b->Font.Color = ui::clNavy;
  return b;
}

ui::TMenuItem* Item(ui::TComponent* owner, ui::TMenu* menu, const std::string& name, const std::string& caption,
                    const std::string& shortcut) {
  auto* i = Novo<ui::TMenuItem>(owner, name);
  i->Caption = caption;
  // With no shortcut text the item keeps its default and nothing is parsed.
  if (!shortcut.empty()) i->ShortCut = ui::TextToShortCut(shortcut);
  menu->Items()->Add(i);
  return i;
}

// Panel_ToolBar comes first because the strip, the tool bar and the bevel are all placed inside
// it. The form owns all four, while parent only decides where the frame sits.
void BarraFerramentas::Monta(ui::TComponent* form, ui::TControl* parent, int larguraBotao) {
  Panel_ToolBar = Novo<ui::TPanel>(form, "Panel_ToolBar", parent);
  Panel_ToolBar->Align = ui::TAlign::alTop;
  Panel_ToolBar->Height = 37;
  Panel_ToolBar->Color = ui::clWhite;
  Panel_ToolBar->BevelOuter = ui::TBevelCut::bvNone;
  Panel_TopToolBar = Novo<ui::TPanel>(form, "Panel_TopToolBar", Panel_ToolBar);
  Panel_TopToolBar->Align = ui::TAlign::alTop;
  Panel_TopToolBar->Height = 5;
  Panel_TopToolBar->Color = ui::clWhite;
  ToolBar1 = Novo<ui::TToolBar>(form, "ToolBar1", Panel_ToolBar);
  // Equals the strip's height, so the tool bar starts right below it.
  ToolBar1->Top = 5;
  ToolBar1->Height = 30;
  ToolBar1->ButtonHeight = 26;
  ToolBar1->ButtonWidth = larguraBotao;
  ToolBar1->Color = ui::clWhite;
  Bevel_Panel = Novo<ui::TBevel>(form, "Bevel_Panel", Panel_ToolBar);
  Bevel_Panel->Align = ui::TAlign::alBottom;
  Bevel_Panel->Height = 3;
}

}  // namespace Componentes
