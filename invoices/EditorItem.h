#pragma once
// What the invoice item editors share: their data-aware controls on the header's item source, the
// record state and numbers of the item row, the look-up dialog and the F3 rule of look-up edits.
#include <initializer_list>
#include <string>
#include <utility>

#include "forms/C_PesquisaGlobal5.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"

namespace EditorItem {

// True while the row is being edited or inserted.
bool EmEdicao(const data::TDataSet& q);
// The field's number, 0 when it is empty or the row has no such field.
double Numero(data::TDataSet& q, const char* campo);

// A labelled data edit (no label for an empty caption) and a data text on the item source.
ui::TDBEdit* Campo(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                   const std::string& campo, const std::string& rotulo);
ui::TDBText* Texto(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                   const std::string& campo);
// A tab of the page control.
ui::TTabSheet* Aba(ui::TComponent* owner, ui::TPageControl* pc, const std::string& nome, const std::string& titulo);

// The five tax tabs of an item editor, in this order: "ICMS", "ICMS ST", "IPI", "PIS/COFINS", "DIFAL".
struct AbasImpostos {
  ui::TTabSheet *ICMS, *ICMSST, *IPI, *PISCOFINS, *DIFAL;
};
AbasImpostos CriaAbasImpostos(ui::TComponent* owner, ui::TPageControl* pc);

// The shared look-up dialog; Null when cancelled.
rtl::Variant Pesquisa(const std::string& sql, int resultado, int padrao, C_PesquisaGlobal5::pgStyle estilo);

// F3 in each edit clicks its look-up button.
void LigaF3(std::initializer_list<std::pair<ui::TDBEdit*, ui::TSpeedButton*>> pares);

}  // namespace EditorItem
