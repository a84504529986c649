#pragma once
// What the cancellation units of the native manager share (U_eDoc_NativoCancelamento.cpp): the
// transaction of the main connection and the cancelled rows of CT-e and MDF-e.
#include <functional>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace U_eDoc_Nativo {
class TF_eDoc_Nativo;
}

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

// What differs between the cancellation runs of CT-e and MDF-e: where the row lives, how the
// messages name the kind, which answers accept the event.
struct TFamiliaCancelamento {
  const char* sigla;           // the kind in the messages ("CTe", "MDFe")
  const char* tabela;          // the table of the rows
  const char* situacao;        // the column of the state letter
  const char* chave;           // the id column
  const char* numero;          // the selection's column of the document number
  bool aceita101;              // 101 accepts the event as 135 does
  const char* extraCancelado;  // what else the cancelled row's update sets
};
extern const TFamiliaCancelamento kCancelamentoCTe;
extern const TFamiliaCancelamento kCancelamentoMDFe;

// The answer's code accepts the cancellation event.
bool EventoAceito(const TFamiliaCancelamento& familia, const std::string& codigo);
// The refused rows (by `autorizada`) and an empty selection are warned about and end the run.
void VerificarSelecao(const TFamiliaCancelamento& familia, db::TQuery& q,
                      const std::function<bool(db::TQuery&)>& autorizada);
// A row's state, committed at once (before the cancellation's transaction); a failure raises
// after the prefix.
void GravarSituacao(const std::string& tabela, const std::string& coluna, const std::string& chave, double id,
                    const std::string& situacao, const std::string& prefixo);
// The row's state letter ("P" before the event; "A" again after a refusal).
void SetarSituacao(const TFamiliaCancelamento& familia, double id, const char* situacao);
// An accepted answer's protocol, justification and date on the row, logged in green; a refused
// one raises with its message.
std::string ValidarRetorno(TF_eDoc_Nativo& tela, const TFamiliaCancelamento& familia, const std::string& protocolo,
                           const std::string& codigo, const std::string& mensagem, const std::string& justificativa,
                           double id, const std::string& data);
// The row cancelled with its event XML and date (GravarCancelado); a failure raises naming the kind.
void SetarCancelado(const TFamiliaCancelamento& familia, double id, const std::string& xml, const std::string& data);

}  // namespace U_eDoc_Nativo::cancelamento
