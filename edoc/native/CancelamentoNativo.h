#pragma once
// What the cancellation units of the native manager share (U_eDoc_NativoCancelamento.cpp): the
// transaction of the main connection and the cancelled rows of CT-e and MDF-e.
#include <functional>
#include <string>

#include "platform/db/Database.h"

namespace U_eDoc_Nativo::cancelamento {

db::TDatabase& Banco();
// A transaction of the main connection (opened when none is; committed or rolled back when one is).
void IniciaTransacao();
void Confirma();
void Desfaz();

// The cancellation answer's protocol, justification, user and date on a CT-e or MDF-e row.
void GravarRetornoCancelamento(const std::string& tabela, const std::string& situacao, const std::string& chave,
                               double id, const std::string& protocolo, const std::string& justificativa,
                               const std::string& data);
// A CT-e or MDF-e row cancelled with its event XML (kept when none is given) and date, inside the
// replication mode, committed.
void GravarCancelado(const std::string& tabela, const std::string& situacao, const std::string& chave, double id,
                     const std::string& xml, const std::string& data, const std::string& extra);
// After a refused cancellation event: whether the document's query says it is still authorised.
bool AindaAutorizado(const std::function<std::string()>& consultar);

}  // namespace U_eDoc_Nativo::cancelamento
