#pragma once
// The outbox sender of the demo installation: the process beside the ERP that delivers the e-mails
// the module queued in KORDA.NOTIFICACAO (with their files from KORDA.NOTIFICACAO_ANEXO) and marks
// each delivered row as sent. The module only writes the outbox; this is not module code.
#include <string>
#include <vector>

#include "platform/net/IdSMTP.h"

namespace host {

// What one run did.
struct EnvioNotificacoes {
  int enviadas = 0;                // rows delivered and marked sent
  std::vector<std::string> erros;  // one line per row left unsent: "notificação <id>: <reason>"
};

// Delivers every e-mail row (TIPO "E") whose ENVIADO is 0, oldest id first, through `smtp`, and sets
// ENVIADO to 1 for each one the server accepted. A row the server refused, or whose recipients or
// sender are not valid, stays unsent and is named in `erros`; the next rows are still tried.
EnvioNotificacoes EnviaNotificacoesPendentes(const std::string& alias, net::TIdSMTP& smtp);

// The text of a message as the SMTP server received it (its first base64 part, decoded); empty when
// it has none.
std::string TextoRecebido(const std::string& dados);

}  // namespace host
