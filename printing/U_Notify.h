#pragma once
// The notification outbox: messages queued as rows of KORDA.NOTIFICACAO with their files in
// KORDA.NOTIFICACAO_ANEXO, for the sender process outside the module to deliver.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Variant.h"

namespace printing {

// A template variable ("<EMPRESA_CNPJ>") and the text put in its place.
struct TTag {
  rtl::Variant variavel, valor;
};

// A file that goes with a message; idEntidade 0 (or unset) means every recipient.
struct TAnexo {
  std::string nomeArquivo, caminhoArquivo, tamanhoArquivo;
  rtl::Variant idEntidade;
};

// The recipient entity whose variables fill the templates.
class TEntidade {
 public:
  rtl::Variant idEntidade;
  // Variables in order; look-up by name ignores case and finds the first.
  std::vector<TTag> ListaTags;
  // Appends a variable (a second of the same name is appended too).
  bool adicionarTag(const TTag& tag);
  bool adicionarTag(const rtl::Variant& variavel, const rtl::Variant& valor) { return adicionarTag(TTag{variavel, valor}); }
  // The first variable of that name (case ignored), or null.
  TTag* Tag(const std::string& nome);
};

// One queued message. Entity and attachments are shared, so a message may own them or borrow the
// composer's.
class TNotificacoes {
 public:
  rtl::Variant chave, tabela, remetente, destinatario, assunto, mensagem, nome, codigoEmpresa, idProcesso;
  // Attachments in order, keyed by file name.
  std::vector<std::pair<std::string, std::shared_ptr<TAnexo>>> ListaAnexos;
  std::shared_ptr<TEntidade> Entidade = std::make_shared<TEntidade>();
};

// The text with every variable of the list replaced, in list order, case ignored.
std::string SubstituiVariavelMensagem(const std::vector<TTag>& listaTags, const std::string& mensagemOriginal);

// Queues the messages in order. Each message goes with its attachments in one transaction: all of it is
// written or none (a file that cannot be read or a failed insert leaves no row of that message, and the
// error is shown). True only when every message and attachment was written; false for an empty list.
bool notificar(const std::vector<TNotificacoes*>& lista);

}  // namespace printing
