// The steps of the server screen after billing: the slips of the receivables by the remittance type
// of their account and the cargo insurance of the selected CT-e. They are the native screen's steps
// (PassosPosFaturamento), which read this screen's differences from it: the slip screen's path when
// there is no receivable, the service's own wording and the first stored slip opened for viewing.
#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/server/U_eDoc.h"
#include "platform/rtl/SysUtils.h"

namespace U_eDoc {

namespace {

// The installation's post-billing steps; an installation without them cannot run these buttons.
U_eDoc_Nativo::TPassosPosFaturamento& PassosPosFaturamento(TF_eDoc& f) {
  auto* p = dynamic_cast<U_eDoc_Nativo::TPassosPosFaturamento*>(&f.Passos());
  if (!p) throw rtl::Exception("Os passos de pós-faturamento não estão disponíveis nesta instalação.");
  return *p;
}

}  // namespace

std::string TF_eDoc::tipoRemessaBoleto() { return PassosPosFaturamento(*this).tipoRemessaContaPadrao(*this); }

void TF_eDoc::gerenciaBoletosRegBoleto() { PassosPosFaturamento(*this).enviarBoletosRegBoleto(*this); }

void TF_eDoc::btnAverbarSeguroClick() { PassosPosFaturamento(*this).btnAverbarSeguroClick(*this); }

}  // namespace U_eDoc
