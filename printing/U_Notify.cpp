/*
 * Turns composed messages into outbox rows. For each message, notificar loads the matching files
 * into memory, puts their names into the attachment-list variable and calls Grava, which fills in
 * the templates and inserts the message with its files. An error in one message is shown to the
 * user and the loop goes on with the next.
 */
#include "printing/U_Notify.h"

#include "frame/U_KORDA.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace printing {
namespace {

const char* const kAlias = "Data_Base";

std::string Texto(const rtl::Variant& v) { return rtl::VarToStr(v); }

// Null, empty and non-numeric values all become 0, which Acompanha reads as "for every recipient".
double Numero(const rtl::Variant& v) {
  if (v.IsNullOrEmpty()) return 0;
  if (v.IsNumeric()) return v.AsFloat();
  double d = 0;
  return rtl::TryStrToFloat(rtl::VarToStr(v), d) ? d : 0;
}

// Whether the attachment goes with this message's recipient.
bool Acompanha(const TAnexo& a, const TNotificacoes& n) {
  // A file marked 15 goes only with entity 15; one marked 0 goes with each message.
  const double alvo = Numero(a.idEntidade);
  return alvo == 0 || (n.Entidade && alvo == Numero(n.Entidade->idEntidade));
}

void Erro(const std::string& prefixo, const std::exception& e) {
  ui::MessageDlg(prefixo + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
}

// Writes one message and its files in one transaction; raises on any failure (nothing stays).
void Grava(TNotificacoes& n, const std::vector<std::pair<const TAnexo*, std::string>>& arquivos) {
  db::TDatabase* d = db::TDatabase::FindDatabase(kAlias);
  // A transaction the caller already opened is joined but not ended here; committing it or rolling
  // it back stays with the caller.
  const bool propria = d && !d->InTransaction();
  if (propria) d->StartTransaction();
  try {
    // Drawn before the insert because the attachment rows below need the same number.
    const double id = U_KORDA::ProximoSequencial("KORDA.SQ_NOTIFICACAO");
    db::TQuery q(kAlias);
    q.SQL.Add("INSERT INTO KORDA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO,");
    q.SQL.Add("  TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)");
    q.SQL.Add("VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, SYSDATE, TRIM(USER), 'E', :REMETENTE,");
    q.SQL.Add("  :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA)");
    q.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
    q.ParamByName("ID_PROCESSO_NOTIFICACAO").SetValue(n.idProcesso);
    q.ParamByName("REMETENTE").SetAsString(Texto(n.remetente));
    q.ParamByName("DESTINATARIO").SetAsString(Texto(n.destinatario));
    const std::vector<TTag> vazia;
    // The named empty vector lets the reference bind without copying the tags in either case.
    const std::vector<TTag>& tags = n.Entidade ? n.Entidade->ListaTags : vazia;
    // Variables are replaced only now, after notificar has set the attachment names; the message
    // object keeps its templates.
    q.ParamByName("MENSAGEM").SetAsMemo(SubstituiVariavelMensagem(tags, Texto(n.mensagem)));
    q.ParamByName("ASSUNTO").SetAsString(SubstituiVariavelMensagem(tags, Texto(n.assunto)));
    q.ParamByName("TABELA").SetAsString(Texto(n.tabela));
    q.ParamByName("CHAVE").SetAsString(Texto(n.chave));
    q.ParamByName("CODIGO_EMPRESA").SetValue(n.codigoEmpresa);
    q.ExecSQL();
    for (const auto& [anexo, bytes] : arquivos) {
      db::TQuery a(kAlias);
      a.SQL.Add("INSERT INTO KORDA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)");
      a.SQL.Add("VALUES (KORDA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)");
      a.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
      a.ParamByName("ANEXO").SetAsBlob(bytes);
      a.ParamByName("NOME_ARQUIVO").SetAsString(anexo->nomeArquivo);
      a.ExecSQL();
    }
    if (propria) d->Commit();
  } catch (...) {
    if (propria && d->InTransaction()) d->Rollback();
    throw;
  }
}

}  // namespace

bool TEntidade::adicionarTag(const TTag& tag) {
  ListaTags.push_back(tag);
  return true;
}

TTag* TEntidade::Tag(const std::string& nome) {
  for (TTag& t : ListaTags)
    if (rtl::SameText(Texto(t.variavel), nome)) return &t;
  return nullptr;
}

std::string SubstituiVariavelMensagem(const std::vector<TTag>& listaTags, const std::string& mensagemOriginal) {
  std::string s = mensagemOriginal;
  for (const TTag& t : listaTags) {
    const std::string nome = Texto(t.variavel);
    if (nome.empty()) continue;
    // Each pass works on the result of the one before, so a value holding a later variable's name
    // is expanded too: with <A> giving "<B>" and <B> giving "x", "<A>" ends as "x".
    s = rtl::StringReplace(s, nome, Texto(t.valor), static_cast<rtl::TReplaceFlags>(rtl::rfReplaceAll | rtl::rfIgnoreCase));
  }
  return s;
}

bool notificar(const std::vector<TNotificacoes*>& lista) {
  bool tudo = !lista.empty();
  for (TNotificacoes* n : lista) {
    // The files that go with this message, read before anything is written.
    std::vector<std::pair<const TAnexo*, std::string>> arquivos;
    std::string nomes;
    try {
      for (const auto& [chave, anexo] : n->ListaAnexos) {
        if (!anexo || !Acompanha(*anexo, *n)) continue;
        // The raw pointer stays valid because the message's own list keeps the attachment alive.
        arquivos.emplace_back(anexo.get(), rtl::LoadFileBytes(anexo->caminhoArquivo));
        nomes += (nomes.empty() ? "" : "; ") + anexo->nomeArquivo;
      }
    } catch (const std::exception& e) {
      Erro("Erro ao gerar Notificação. Erro: ", e);
      tudo = false;
      continue;
    }
    // Only an entity that defines this variable receives the names, for example "a.pdf; b.pdf". An
    // entity shared by several messages has the value overwritten for each one, so this must come
    // right before Grava.
    if (n->Entidade)
      if (TTag* lista_anexo = n->Entidade->Tag("<LISTA_ANEXO>")) lista_anexo->valor = rtl::Variant(nomes);
    try {
      Grava(*n, arquivos);
    } catch (const std::exception& e) {
      Erro("Erro ao gerar Notificação. Erro: ", e);
      tudo = false;
    }
  }
  return tudo;
}

}  // namespace printing
