#pragma once
// The manager on a load manifest's tab, for the tests of the steps around billing.
#include <algorithm>
#include <vector>

#include "edoc/native/U_eDoc_Nativo.h"
#include "frame/U_KORDA.h"
#include "platform/ui/Forms.h"

namespace teste {

// The manager (the native one, or the screen T) on load manifest `romaneio` with the given
// invoices ticked (all when empty).
template <class T = U_eDoc_Nativo::TF_eDoc_Nativo>
inline T* TelaRomaneio(int romaneio, const std::vector<int>& ids = {}) {
  auto* f = ui::Create<T>(ui::Application());
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(romaneio));
  // Only the manifest's tab, as the manager shows it for a load manifest.
  for (ui::TTabSheet* t :
       {f->TabSheetNFe, f->TabSheetCTe, f->TabSheetNFSe, f->TabSheetOrdemCompra, f->TabSheetViagem, f->TabSheetMDFe})
    t->TabVisible = false;
  f->TabSheetRomaneio->TabVisible = true;
  f->PageControl1->SetActivePage(f->TabSheetRomaneio);
  f->Q_Romaneio.Open();
  for (f->Q_Romaneio.First(); !f->Q_Romaneio.Eof(); f->Q_Romaneio.Next()) {
    const int id = f->Q_Romaneio.FieldByName("ID_NOTA_FISCAL")->AsInteger();
    f->Q_Romaneio.Edit();
    f->Q_Romaneio.FieldByName("SEL")->SetAsInteger(ids.empty() || std::find(ids.begin(), ids.end(), id) != ids.end());
    f->Q_Romaneio.Post();
  }
  return f;
}

}  // namespace teste
