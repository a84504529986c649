#include "forms/RegraEnter.h"

#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

namespace RegraEnter {

void Aplica(ui::TForm& form, char& key, const Excecoes& excecoes) {
  if (key != 13) return;
  ui::TControl* ativo = form.ActiveControl;
  if (auto* grade = dynamic_cast<ui::TDBGrid*>(ativo)) {
    // The grid keeps the key; Enter walks its columns and wraps to the first.
    if (grade->SelectedIndex < grade->ColumnCount() - 1) ++grade->SelectedIndex;
    else grade->SelectedIndex = 0;
    return;
  }
  if (excecoes.memo && dynamic_cast<ui::TMemo*>(ativo)) return;
  if (excecoes.tolerante) {
    if (!ativo) return;
    key = 0;
    try {
      form.SelectNext(ativo, true);
    } catch (const std::exception&) {
    }
    return;
  }
  key = 0;
  form.SelectNext(ativo, true);
}

}  // namespace RegraEnter
