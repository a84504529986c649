/*
 * Supplies the shared cancellation dialog with the queries of the open manager and passes the
 * user's answers back to it, through one accessor that raises an exception when no manager is
 * open.
 */
#include "edoc/control/U_eDocCancelamento.h"

#include "platform/rtl/SysUtils.h"

namespace U_eDocCancelamento {
namespace {

Edoc::IGerenteEventos& Gerente() {
  if (!Edoc::F_eDoc()) throw rtl::Exception("O gerenciador de documentos eletrônicos não está aberto.");
  return *Edoc::F_eDoc();
}

}  // namespace

db::TQuery* TF_eDocCancelamento::Selecionadas() { return Gerente().Q_NFeSelecionada(); }
db::TQuery* TF_eDocCancelamento::ParametrosVendas() { return Gerente().Q_ParametrosVendas(); }
bool TF_eDocCancelamento::TabRomaneioVisivel() { return Gerente().TabSheetRomaneioVisivel(); }

void TF_eDocCancelamento::EntregaRespostas(int reimprime, bool cancelar) {
  Gerente().dadosCancelamento(Justificativa(), vMotivoCancelamento, reimprime, vRecepcaoFisica,
                              vPedidoDestino, cancelar);
}

void TF_eDocCancelamento::Sair() {
  // The answers are collected before delivery because EntregaRespostas passes the reason,
  // reception and destination members as they stand at that moment.
  ColetaRespostas();
  EntregaRespostas(0, false);
  if (db::TQuery* q = Selecionadas()) q->SetFiltered(false);
  Close();
}

}  // namespace U_eDocCancelamento
