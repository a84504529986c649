#include "platform/ui/Buttons.h"

#include "platform/ui/Forms.h"

namespace ui {

void TSpeedButton::Click() {
  if (GroupIndex != 0) {
    if (Down && AllowAllUp) Down = false;
    else {
      Down = true;
      if (Parent())
        for (TControl* c : Parent()->Controls())
          if (auto* b = dynamic_cast<TSpeedButton*>(c); b && b != this && b->GroupIndex == GroupIndex) b->Down = false;
    }
  }
  TControl::Click();
}

void TBitBtn::SetKind(TBitBtnKind k) {
  kind_ = k;
  struct K {
    TBitBtnKind k;
    TModalResult r;
    const char* caption;
  };
  static const K kKinds[] = {{TBitBtnKind::bkOK, mrOk, "OK"},
                             {TBitBtnKind::bkCancel, mrCancel, "Cancelar"},
                             {TBitBtnKind::bkHelp, mrNone, "&Ajuda"},
                             {TBitBtnKind::bkYes, mrYes, "&Sim"},
                             {TBitBtnKind::bkNo, mrNo, "&Não"},
                             {TBitBtnKind::bkClose, mrNone, "&Fechar"},
                             {TBitBtnKind::bkAbort, mrAbort, "Abortar"},
                             {TBitBtnKind::bkRetry, mrRetry, "&Repetir"},
                             {TBitBtnKind::bkIgnore, mrIgnore, "&Ignorar"},
                             {TBitBtnKind::bkAll, mrAll, "&Todos"}};
  for (const auto& e : kKinds)
    if (e.k == k) {
      ModalResult = e.r;
      if (Caption.empty()) Caption = e.caption;
    }
}

void TBitBtn::Click() {
  TButton::Click();
  if (kind_ == TBitBtnKind::bkClose)
    if (TForm* f = ParentForm()) f->Close();
}

}  // namespace ui
