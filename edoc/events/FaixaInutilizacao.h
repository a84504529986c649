#pragma once
// FaixaInutilizacao: what the number-voiding dialogs (NF-e/NFS-e and CT-e) share: the checks of a
// typed range, the way their failures are shown, the document server's access read from the
// parameters and the writing of a granted range.
#include <functional>
#include <string>

#include "edoc/events/GestorEdoc.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

namespace FaixaInutilizacao {

// The user's confirmation of the voiding.
bool Confirma();

// Shows the message, then ends the run silently.
[[noreturn]] void Aviso(const std::string& mensagem, ui::TMsgDlgType tipo = ui::TMsgDlgType::mtError);
// A failure of the voiding that the user reads ("Problemas ao inutilizar faixa de numeração!").
[[noreturn]] void Falha(const std::string& texto);

// The checks of the typed range (numbers, series, order, a motive of at least 15 characters), each
// failing with its message; `antesDaOrdem` runs the dialog's own checks before the range order.
void ConfereFaixa(db::TQuery& faixa, const std::string& motivo, const std::function<void()>& antesDaOrdem = {});

// Runs the voiding; a failure escaping it (other than a silent abort) is raised again as
// "Problemas ao Inutilizar numeração!" with its text.
void Executa(const std::function<void()>& inutilizar);

// The access of a parameters row holding edoc_host, edoc_porta, edoc_grupo, edoc_usuario,
// edoc_senha and cnpj.
GestorEdoc::TConexaoGestor Conexao(db::TQuery& parametros);

// The typed range gets its protocol and is written through its insert statement, in a transaction.
void GravaFaixa(db::TQuery& faixa, const std::string& protocolo);

}  // namespace FaixaInutilizacao
