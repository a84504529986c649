#include "invoices/EditorItem.h"

#include "forms/Componentes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace EditorItem {

bool EmEdicao(const data::TDataSet& q) {
  return q.State() == data::TDataSetState::dsEdit || q.State() == data::TDataSetState::dsInsert;
}

double Numero(data::TDataSet& q, const char* campo) {
  auto* f = q.FindField(campo);
  return !f || f->IsNull() ? 0 : f->AsFloat();
}

ui::TDBEdit* Campo(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                   const std::string& campo, const std::string& rotulo) {
  if (!rotulo.empty()) Componentes::Novo<ui::TLabel>(owner, "Label_" + nome, pai)->Caption = rotulo;
  auto* e = Componentes::Novo<ui::TDBEdit>(owner, nome, pai);
  e->SetDataSource(ds);
  e->SetDataField(campo);
  return e;
}

ui::TDBText* Texto(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                   const std::string& campo) {
  auto* t = Componentes::Novo<ui::TDBText>(owner, nome, pai);
  t->SetDataSource(ds);
  t->SetDataField(campo);
  return t;
}

ui::TTabSheet* Aba(ui::TComponent* owner, ui::TPageControl* pc, const std::string& nome, const std::string& titulo) {
  auto* t = Componentes::Novo<ui::TTabSheet>(owner, nome, pc);
  t->SetPageControl(pc);
  t->Caption = titulo;
  return t;
}

AbasImpostos CriaAbasImpostos(ui::TComponent* owner, ui::TPageControl* pc) {
  return {Aba(owner, pc, "TabICMS", "ICMS"), Aba(owner, pc, "TabICMSST", "ICMS ST"), Aba(owner, pc, "TabIPI", "IPI"),
          Aba(owner, pc, "TabPISCOFINS", "PIS/COFINS"), Aba(owner, pc, "TabDIFAL", "DIFAL")};
}

rtl::Variant Pesquisa(const std::string& sql, int resultado, int padrao, C_PesquisaGlobal5::pgStyle estilo) {
  auto* p = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
  rtl::Variant v;
  try {
    v = p->Open(sql, resultado, padrao, 1, estilo, "");
  } catch (...) {
    p->Free();
    throw;
  }
  p->Free();
  return v;
}

void LigaF3(std::initializer_list<std::pair<ui::TDBEdit*, ui::TSpeedButton*>> pares) {
  for (auto [edit, botao] : pares)
    edit->OnKeyDown = [b = botao](ui::TComponent*, std::uint16_t& tecla, ui::TShiftState) {
      if (tecla != ui::VK_F3) return;
      tecla = 0;
      b->Click();
    };
}

}  // namespace EditorItem
