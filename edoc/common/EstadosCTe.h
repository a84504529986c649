#pragma once
// What both manager screens write on a CT-e's row as it goes through its states (typing, processing,
// authorised, denied), its emission mode with the contingency data, its authorised XML, the checks
// the cancellation asks of it, and the tool buttons a CT-e selection allows (the billing-date check
// of the load-manifest operations is DataFaturamento.h). Each state change is one block that
// commits itself.
#include <string>

#include "edoc/common/EdocTypes.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace Edoc {

// The screen's emission mode onto the CT-e's row: its code; in every contingency mode (any code but
// 1, Normal) the date and time `quando` and the mode's reason, in normal mode both empty. The
// mode's description goes into cte.descricaoFormaEmissao. Raises "Problemas ao setar a forma de
// Emissão do CTe! " followed by the database's message.
void setarFormaEmissaoCTe(TCTe& cte, const TFormaEmissao& forma, rtl::TDateTime quando);
// "P" with the transmitting user (the database user, trimmed).
void setarSituacaoCTeProcessamento(double idCte);
// "D" with the normal emission mode (1).
void setarSituacaoCTeDigitacao(double idCte);
// "A" with the answer's authorisation date (dd/mm/yyyy hh:nn:ss) and protocol, when the answer's
// state is "A"; any other answer changes nothing.
void setarSituacaoCTeAutorizado(const U_KORDA::TRetornoManager& retorno);
// "G" under the replication mode (switched off again also when the update fails), then the
// database's CT-e cancellation with the state 'G'.
void setarSituacaoCTeDenegado(double idCte);
// Stores the list's text as the CT-e's XML; an empty text stores nothing.
void gravarXmlCTe(const rtl::TStringList& xml, double idCte);
// True when a receivable of the CT-e has amounts received.
bool possuiTituloRecebidoCTe(double idCte);
// The CT-e category's flag for documents issued outside the system (0 when none).
int documentoEmitidoForaSistema(double idCte);

// Which tool buttons a CT-e selection allows, from the last selected CT-e's species and its
// category's outside-the-system flag.
struct TBotoesCTe {
  // All tool buttons (an electronic CT-e, "CTe").
  bool todos = false;
  // Only print and preview (a paper CT, "CT"); the others off and the commitment-term button hidden.
  bool somenteImpressao = false;
  // The cancellation button, whatever the species (a CT-e issued outside the system).
  bool cancela = false;
};
TBotoesCTe botoesSelecaoCTe(const std::string& especie, int documentoEmitidoForaSistema);

}  // namespace Edoc
