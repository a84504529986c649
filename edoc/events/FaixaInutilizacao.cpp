/*
 * Holds the steps that number-voiding dialogs share: asking the user, checking the typed range,
 * running the voiding and storing the granted range. Refusals are shown at once and then travel as
 * a silent abort, which Executa passes on unchanged so that they are not reported a second time.
 * Other failures get a common heading.
 */
#include "edoc/events/FaixaInutilizacao.h"

#include "platform/rtl/StrUtils.h"

namespace FaixaInutilizacao {

namespace {
std::string Valor(db::TQuery& q, const char* campo) { return rtl::Trim(q.FieldByName(campo)->AsString()); }
}  // namespace

bool Confirma() {
  return ui::MessageDlg("Deseja realmente Inutilizar essa faixa de numeração?", ui::TMsgDlgType::mtConfirmation,
                        ui::mbYesNo) == ui::mrYes;
}

void Aviso(const std::string& mensagem, ui::TMsgDlgType tipo) {
  ui::MessageDlg(mensagem, tipo, ui::mbOK);
  throw rtl::EAbort();
}

void Falha(const std::string& texto) { Aviso("Problemas ao inutilizar faixa de numeração!\r" + texto); }

// The first failed check ends the run, since Aviso throws. The empty tests come before the
// comparison of the two numbers, and a range of one number, such as 10 to 10, is accepted.
void ConfereFaixa(db::TQuery& q, const std::string& motivo, const std::function<void()>& antesDaOrdem) {
  if (q.FieldByName("NUMERO_INICIAL")->IsNull()) Aviso("O Campo faixa inicial deve ser preenchido!");
  if (q.FieldByName("NUMERO_FINAL")->IsNull()) Aviso("O Campo faixa final deve ser preenchido!");
  if (q.FieldByName("SERIE")->IsNull()) Aviso("O Campo Série deve ser preenchido!");
  if (antesDaOrdem) antesDaOrdem();
  if (q.FieldByName("NUMERO_FINAL")->AsFloat() < q.FieldByName("NUMERO_INICIAL")->AsFloat())
    Aviso("O campo faixa inicial não pode ser maior que o campo faixa final!", ui::TMsgDlgType::mtWarning);
  // The length is counted in characters, not bytes, so an accented letter counts once.
  if (rtl::Utf8Length(motivo) < 15) Aviso("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!");
}

void Executa(const std::function<void()>& inutilizar) {
  try {
    inutilizar();
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao Inutilizar numeração!\r") + e.what());
  }
}

GestorEdoc::TConexaoGestor Conexao(db::TQuery& p) {
  // Host, port and cnpj are trimmed, while group, user and password are taken exactly as stored.
  return {Valor(p, "edoc_host"),
          Valor(p, "edoc_porta"),
          p.FieldByName("edoc_grupo")->AsString(),
          p.FieldByName("edoc_usuario")->AsString(),
          p.FieldByName("edoc_senha")->AsString(),
          Valor(p, "cnpj")};
}

void GravaFaixa(db::TQuery& q, const std::string& protocolo) {
  // A row already being inserted or edited keeps its state and is simply posted.
  if (q.State() == data::dsBrowse) q.Edit();
  q.FieldByName("numero_protocolo")->SetAsString(protocolo);
  q.Post();
  db::TDatabase& d = q.Database();
  d.StartTransaction();
  try {
    // Post puts the row in the query's cache, and this call sends it to the database inside the
    // transaction. A failure rolls back and reaches the caller.
    q.ApplyUpdates();
    d.Commit();
  } catch (...) {
    d.Rollback();
    throw;
  }
}

}  // namespace FaixaInutilizacao
