#pragma once
// Layout "R": the trip of a billed load manifest sent to the legacy trip service and cancelled
// again. The trip is built from the manifest and its invoiced orders (deliveries, invoices, items);
// each routine hands back a text copy of the messages exchanged (the "mirror", the password never
// in it) and, on request, stores it with the outcome on the manifest row.
#include <string>

#include "platform/net/Remotable.h"
#include "platform/ui/ComCtrls.h"

// The operation a mirror is named after.
enum class TServico { ImportarViagem, CancelarViagem };

// Sends the trip of manifest ASequencialRomaneio of company ACodigoEmpresa. AProtocolo is the
// service's trip id (> 0 accepted, 0 or less refused, -1 when no answer arrived or the outcome could
// not be stored); AMensagem the answer ("<id> - <text>") or why nothing was sent. A company without
// monitoring or of another layout gets -1 and an empty message. Only a failure reading the company's
// parameters is raised. With AGravar the outcome is stored: "A" with the protocol, or "P".
void EnviarViagemMonitoramento(std::string& AXmlEnvio, std::string& AXmlRetorno, int& AProtocolo,
                               int ACodigoEmpresa, double ASequencialRomaneio, bool AGravar, std::string& AMensagem);

// Cancels trip AIdViagem (the manifest's protocol); AIdentificador is the manifest number, sent to
// the service and, with AGravar, the row marked "C" when the service cancelled it.
void CancelarViagemMonitoramento(int AIdViagem, const std::string& AIdentificador, const std::string& ACnpj,
                                 int ACodigoEmpresa, std::string& AXmlRetorno, int& AProtocolo, bool AGravar,
                                 std::string& AMensagem);

// One line of a screen's log: in the colour given, bold unless black; the log takes the focus when
// it can and the screen processes pending messages.
void ExibirLogMonitoramento(ui::TRichEdit& ALog, const std::string& ATexto, ui::TColor ACor);

namespace monitoramento {

// The trip of a manifest. A manifest without trip data (company city, sales region, parameters) is
// refused rather than sent empty; so is an invoice with more items than the item's sequence holds.
net::TRemotablePtr MontarViagem(double ASequencialRomaneio);

// The mirror of a request (operation element with the login, an empty password and the object) or
// of an answer (the operation's "Response" element holding the object under the same name).
std::string GerarEnvelopeMonitoramento(TServico AServico, const std::string& AUrl, const std::string& ALogin,
                                       const net::TRemotable& AObjeto, bool AResposta);

}  // namespace monitoramento
