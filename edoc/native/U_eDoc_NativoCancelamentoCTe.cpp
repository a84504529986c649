// Cancellation of the native manager's CT-e and MDF-e: the selection checks, the run, the event
// through the transport and the state setters of the rows.
#include <filesystem>
#include <functional>
#include <vector>
#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "edoc/control/U_eDocNFeCancelamento.h"
#include "edoc/events/U_Inutilizacao_eDoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/CancelamentoNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

using U_KORDA::TRetornoManager;
using namespace campos;
using namespace cancelamento;

namespace {
// The warning of a document that is not authorised (the run goes on with the next one).
std::string SomenteAutorizada(const char* sigla) {
  return std::string("Atenção! Somente é permitido cancelar uma ") + sigla + " na situação \"Autorizada\"!";
}
}  // namespace

// ---- CT-e

void TCancelamentoNativo::validarCancelamentoCTe(db::TQuery& q) {
  // Set before the selection is checked, so the shared vCancelamento already holds the value even
  // when the check stops the operation.
  t_.vCancelamento.tipoReimpressao = "0";
  VerificarSelecao(kCancelamentoCTe, q, [](db::TQuery& l) { return Campo(l, "SITUACAO") == "A"; });
  int scan = 0;
  // Counts the selected rows with FORMA_EMISSAO 3 by walking the whole query. The walk ends at
  // Eof, so First() afterwards puts the cursor back on a valid row for whoever uses q next.
  for (q.First(); !q.Eof(); q.Next())
    if (Numero(q, "FORMA_EMISSAO") == 3) ++scan;
  q.First();
  // The rule works in one direction only. With rows of mode 1 and 3 selected and the manager in
  // mode 1, scan is 1 and the operation is refused; with the manager in mode 3 the same selection
  // passes, and so does one made up only of mode 1 rows.
  if (t_.retornarFormaEmissaoCTe().codigo != 3 && scan > 0)
    AvisoEAborta(
        "Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada transmitida em "
        "Contigência SCAN ");
}

// Runs the selected CT-e one after another. A document that fails its own checks, or whose event
// is refused, just returns and the next one follows; an exception from executarCancelamentoCTe is
// not caught here, so it ends the loop and also skips the refresh of the list.
void TCancelamentoNativo::gerenciaCancelamentoCTe(db::TQuery& q) {
  if (!t_.confirmarCancelamento()) return;
  t_.iniciarCancelamentoCTe(q);
  std::vector<double> ids;
  // The ids are copied out before the first cancellation, so the run does not depend on the cursor
  // of q while statuses change and queries are reopened.
  for (q.First(); !q.Eof(); q.Next()) ids.push_back(Numero(q, "ID_CTE"));
  for (double id : ids) t_.executarCancelamentoCTe(id);
  // Only the list of the tab on screen is reloaded, and only if it was open; Close and Open fetch
  // the rows again with their new statuses.
  db::TQuery* l = t_.abaMostrada(t_.TabSheetViagem) ? &t_.Q_Viagem : &t_.Q_Cte;
  if (l->Active()) {
    l->Close();
    l->Open();
  }
}

void TF_eDoc_Nativo::concluirCancelamentoCTe(db::TQuery& rows) { Passos().averbarSeguroCTe(*this, rows, 0); }

// True when at least one receivable linked to the CT-e has a received amount above zero. Linked
// titles with nothing received do not block the cancellation.
bool TF_eDoc_Nativo::possuiTituloRecebidoCTe(double id_cte) {
  return ContagemPositiva(
      "SELECT COUNT(*) QTDE FROM KORDA_FIS.CTE_TITULO_RECEBER C\n"
      " WHERE C.ID_CTE = :id_cte\n"
      "   AND KORDA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(C.SEQUENCIAL_TITULO_RECEBER) > 0",
      "id_cte", id_cte);
}

// A null flag and a CT-e that is not found both give 0, which the caller treats as issued by this
// system, so the event is sent.
int TF_eDoc_Nativo::documentoEmitidoForaSistema(double id_cte) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("SELECT NVL(DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) FORA FROM KORDA_FIS.CTE WHERE ID_CTE = :id_cte");
  q.ParamByName("id_cte").SetAsFloat(id_cte);
  q.Open();
  return q.IsEmpty() ? 0 : static_cast<int>(Numero(q, "FORA"));
}

// Cancels one CT-e. The row is read again from the database, the blocking conditions are tested,
// the cancellation is registered inside a transaction, the event is sent, and the answer decides
// between commit and rollback. Q_CancelamentoCTe stays open on this row throughout, because the
// helper methods and the error handling read the key, protocol and justification from it.
void TF_eDoc_Nativo::executarCancelamentoCTe(double id) {
  db::TQuery& c = Q_CancelamentoCTe;
  c.Close();
  // DATA_CANCELAMENTO_CTE falls back to the database clock when the row has no cancellation date
  // yet. The left joins keep the CT-e in the result even if its company or state is missing; FUSO
  // is then null.
  c.SQL.SetText(
      "SELECT E.ID_CTE, E.JUSTIFICATIVA_CANCELAMENTO, E.DATA_CANCELAMENTO, E.SITUACAO, E.CHAVE_ACESSO,\n"
      "       E.EMITENTE_CNPJ CNPJ, NVL(E.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_CTE, ES.FUSO_HORARIO FUSO,\n"
      "       E.NUMERO_PROTOCOLO PROTOCOLO\n"
      "  FROM KORDA_FIS.CTE E\n"
      "  LEFT JOIN KORDA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
      "  LEFT JOIN KORDA_MAT.ESTADO ES ON ES.UF = EM.UF\n"
      " WHERE E.ID_CTE = :id_cte");
  c.ParamByName("id_cte").SetAsFloat(id);
  c.Open();
  // The status is tested on the fresh read, not on the list, which may have been loaded before
  // another user changed the document.
  if (Campo(c, "SITUACAO") != "A") {
    Aviso(SomenteAutorizada("CTe"));
    return;
  }
  if (possuiMDFeAtivo(id, 0)) {
    Aviso("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"" +
          Campo(Q_MDFeDocumentos, "DESCRICAO_SITUACAO") + "\"!");
    return;
  }
  if (possuiTituloRecebidoCTe(id)) {
    Aviso("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. Por favor cancele a baixa do "
          "Titulo se quiser continuar o Cancelamento!\"" +
          Campo(Q_MDFeDocumentos, "DESCRICAO_SITUACAO") + "\"!");
    return;
  }
  SetarSituacao(kCancelamentoCTe, id, "P");
  vCancelamento.ultimaMensagem.clear();
  if (!vCancelamento.confirmado) return;
  // Declared outside the try so that the catch block can still log the description of an answer
  // that arrived before the failure.
  TRetornoManager r;
  // Puts the row back to "A" only if a consultation by access key still finds the CT-e authorised.
  // After a lost answer the event may have been accepted all the same, and a blind reset would
  // show a cancelled document as authorised.
  auto voltarAutorizadoCTe = [&] {
    if (cteAindaAutorizado(Campo(c, "CHAVE_ACESSO")))
      SetarSituacao(kCancelamentoCTe, id, "A");
  };
  try {
    exibirLog("Configurando Cancelamento...", ui::clBlack);
    IniciaTransacao();
    // Registration has to come before the transport call: it fills vCancelamento.justificativa
    // when that is blank, and the event sends that text. A failure in the package also stops the
    // run before anything is sent. In the date mask nn stands for minutes, while mm is the month.
    Cancelamento().registrarCancelamentoCTe(static_cast<int>(id),
                             rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", c.FieldByName("DATA_CANCELAMENTO_CTE")->AsDateTime()));
    // Tested after the registration because the commit in this branch is what keeps it. The return
    // leaves out the transport and the storing of an XML.
    if (documentoEmitidoForaSistema(id) != 0) {
      // Issued outside the system: no event to send; the ERP's record ends committed.
      Confirma();
      return;
    }
    exibirLog("Carregando dados Cancelamento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    r = cancelarCTeNoTransporte(id, c);
    if (r.situacao != "219")
      validaRetornoCancelamentoCTe(r.protocoloCancelamento, r.codigoRetorno, r.descricaoRetorno,
                                   vCancelamento.justificativa, id, r.dataCancelamento);
    // A refusal is an ordinary result, not an exception: the registration is rolled back, the
    // status is checked and restored, the reason is logged in red, and the method returns normally
    // so the batch goes on.
    if (!EventoAceito(kCancelamentoCTe, r.codigoRetorno)) {
      Desfaz();
      voltarAutorizadoCTe();
      exibirLog("", ui::clRed);
      exibirLog(r.situacao == "219" ? r.descricaoSituacao : r.descricaoRetorno, ui::clRed);
    } else {
      // The commit comes before the XML is stored. The event is already accepted at this point, so
      // a failure while storing must not undo the registration; the rollback in the catch block
      // then finds it already committed. "N" is passed because the package has already cancelled
      // the CT-e in this run.
      Confirma();
      setarSituacaoCTeCancelado(id, Campo(c, "CHAVE_ACESSO"), "N", r.XML ? r.XML->Text() : std::string(),
                                r.dataCancelamento);
    }
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento da CTe.") + "\r" +
                       "Verifique a mensagem destacada em vermelho no campo \"Progresso\" !",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    Desfaz();
    voltarAutorizadoCTe();
    exibirLog(r.descricaoRetorno, ui::clRed);
    // Rethrown after the rollback and the status check, so the caller's loop stops and the
    // remaining CT-e are not attempted.
    throw rtl::Exception(e.what());
  }
}

// Sends the cancellation event and turns the answer into a TRetornoManager. It needs c open on the
// CT-e and vCancelamento.justificativa already filled. The event time is taken from the server and
// formatted with the time zone of the company's state.
TRetornoManager TF_eDoc_Nativo::cancelarCTeNoTransporte(double, db::TQuery& c) {
  if (!fvizCTe) throw rtl::Exception("Componente CT-e não disponível nesta instalação.");
  const std::string resposta = fvizCTe->CancelarCTEvento(
      Campo(c, "CHAVE_ACESSO"), Campo(c, "PROTOCOLO"), vCancelamento.justificativa,
      U_RetornoEdoc::formatarDataHoraEvento(Campo(c, "FUSO"), U_KORDA::DataHoraServidor()), "1");
  TRetornoManager r;
  U_RetornoEdoc::lerRetornoEventoCancelamento(resposta, r);
  // The cancellation kept is the event with its registration (procEventoCTe) as the component
  // wrote it for this accepted event; the bare answer only when it wrote none.
  if (!EventoAceito(kCancelamentoCTe, r.codigoRetorno)) return r;
  // The file name is appended directly, so the component's folder must already end in a separator.
  // With no folder or an empty file, r.XML keeps what the answer reader left in it.
  const std::string pasta = fvizCTe->DiretorioXmlTomadorServico();
  const std::string xml = pasta.empty() ? std::string() : LerBytes(pasta + Campo(c, "CHAVE_ACESSO") + "-can.xml");
  if (!xml.empty()) r.XML = Linhas(xml);
  return r;
}

// Without the component there is nothing to consult, so the result is false and the callers leave
// the status as it is.
bool TF_eDoc_Nativo::cteAindaAutorizado(const std::string& chave) {
  return fvizCTe && AindaAutorizado([&] { return fvizCTe->ConsultarCT(chave); });
}

void TCancelamentoNativo::registrarCancelamentoCTe(int id, const std::string& data) {
  // The justification is chosen in order: the one already in vCancelamento, the one saved on the
  // row, then the fixed text. Spaces alone count as blank. The choice is written back to the
  // shared vCancelamento, where the event and the handling of its answer pick it up.
  if (rtl::Trim(t_.vCancelamento.justificativa).empty())
    t_.vCancelamento.justificativa = t_.Q_CancelamentoCTe.FieldByName("JUSTIFICATIVA_CANCELAMENTO")->IsNull()
                                      ? std::string("Erro na Digitação da Nota Fiscal")
                                      : Campo(t_.Q_CancelamentoCTe, "JUSTIFICATIVA_CANCELAMENTO");
  db::TQuery q("Data_Base");
  // The block has no COMMIT, because the transaction belongs to executarCancelamentoCTe, which
  // must still be able to roll back if the event is refused.
  q.SQL.SetText(
      "BEGIN /*PRG #6751*/\n"
      "  KORDA.PKG_KORDA.SET_USUARIO(USER);\n"
      "  KORDA_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, :data_cancelamento, 'C');\n"
      "END;");
  q.ParamByName("id_cte").SetAsInteger(id);
  q.ParamByName("data_cancelamento").SetAsString(data);
  q.ExecSQL();
}

std::string TF_eDoc_Nativo::validaRetornoCancelamentoCTe(const std::string& protocolo, const std::string& codigo,
                                                         const std::string& mensagem,
                                                         const std::string& justificativa, double id,
                                                         const std::string& data) {
  return ValidarRetorno(*this, kCancelamentoCTe, protocolo, codigo, mensagem, justificativa, id, data);
}

void TF_eDoc_Nativo::setarSituacaoCTeCancelado(double id, const std::string&, const std::string& tipo,
                                               const std::string& xml, const std::string& data) {
  SetarCancelado(kCancelamentoCTe, id, xml, data);
  // Only type "R" calls the package from here, with the database's current time and its own
  // COMMIT. Any other type ends once the cancelled status and XML are stored.
  if (tipo != "R") return;
  try {
    db::TQuery r("Data_Base");
    r.SQL.SetText("BEGIN KORDA_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, SYSDATE, 'C'); COMMIT; END;");
    r.ParamByName("id_cte").SetAsFloat(id);
    r.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao setar a CTe Cancelado") + "\r" + e.what());
  }
}

// ---- MDF-e

void TCancelamentoNativo::verificaSelecaoCancelamentoMDFe(db::TQuery& q) {
  t_.vCancelamento.tipoReimpressao = "0";
  // Only the first letter of the status decides, so a longer text starting with A or E passes too.
  // The empty test comes first to keep s[0] from being read on a blank status.
  VerificarSelecao(kCancelamentoMDFe, q, [](db::TQuery& l) {
    const std::string s = Campo(l, "SITUACAO_MDFE");
    return !s.empty() && (s[0] == 'A' || s[0] == 'E');
  });
}

// As with the CT-e, a document that is not authorised is skipped with a warning, while an
// exception ends the loop and leaves the remaining ids untouched.
void TCancelamentoNativo::gerenciaCancelamentoMDFe(db::TQuery& q) {
  if (!t_.confirmarCancelamento()) return;
  t_.iniciarOperacaoMDFe(q);
  for (double id : t_.idsMDFeSelecionados(q)) t_.executarCancelamentoMDFe(id);
}

// Shorter than the CT-e run: no linked documents or titles are checked and no package registers
// the cancellation beforehand. What is written inside the transaction comes from the handling of
// the answer, after the event was sent.
void TF_eDoc_Nativo::executarCancelamentoMDFe(double id) {
  db::TQuery& c = Q_CancelamentoMDFe;
  c.Close();
  c.SQL.SetText(
      "SELECT M.ID_MDFE, M.JUSTIFICATIVA_CANCELAMENTO, M.DATA_CANCELAMENTO, M.SITUACAO_MDFE, M.CHAVE_ACESSO,\n"
      "       M.EMITENTE_CNPJ CNPJ, NVL(M.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_MDFE,\n"
      "       ES.FUSO_HORARIO FUSO, M.NUMERO_PROTOCOLO PROTOCOLO\n"
      "  FROM KORDA_FIS.MDFE M\n"
      "  LEFT JOIN KORDA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = M.CODIGO_EMPRESA\n"
      "  LEFT JOIN KORDA_MAT.ESTADO ES ON ES.UF = EM.UF\n"
      " WHERE M.ID_MDFE = :ID_MDFE");
  c.ParamByName("ID_MDFE").SetAsFloat(id);
  c.Open();
  if (Campo(c, "SITUACAO_MDFE") != "A") {
    Aviso(SomenteAutorizada("MDFe"));
    return;
  }
  SetarSituacao(kCancelamentoMDFe, id, "P");
  vCancelamento.ultimaMensagem.clear();
  if (!vCancelamento.confirmado) return;
  try {
    exibirLog("Configurando Cancelamento...", ui::clBlack);
    IniciaTransacao();
    exibirLog("Carregando dados Cancelamento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    TRetornoManager r = cancelarMDFeNoTransporte(id, c);
    validaRetornoCancelamentoMDFe(r.protocoloCancelamento, r.codigoRetorno, r.descricaoRetorno,
                                  vCancelamento.justificativa, id, r.dataCancelamento);
    Confirma();
    setarSituacaoMDFeCancelado(id, Campo(c, "CHAVE_ACESSO"), r.xmlDestinatario, r.dataCancelamento);
  } catch (const std::exception& e) {
    Desfaz();
    // Runs after the rollback, so the status change is not undone with it. If the consultation no
    // longer finds the MDF-e authorised, the status is not put back to "A".
    if (mdfeAindaAutorizado(Campo(c, "CHAVE_ACESSO")))
      SetarSituacao(kCancelamentoMDFe, id, "A");
    throw rtl::Exception(e.what());
  }
}

TRetornoManager TF_eDoc_Nativo::cancelarMDFeNoTransporte(double, db::TQuery& c) {
  if (!fvizMDFe) throw rtl::Exception("Componente MDF-e não disponível nesta instalação.");
  const std::string fuso = Campo(c, "FUSO");
  const std::string resposta =
      fvizMDFe->CancelarMDFe(Campo(c, "CHAVE_ACESSO"), Campo(c, "PROTOCOLO"), vCancelamento.justificativa,
                             U_RetornoEdoc::formatarDataHoraEvento(fuso, U_KORDA::DataHoraServidor()), "1", fuso);
  TRetornoManager r;
  U_RetornoEdoc::lerRetornoEventoCancelamento(resposta, r);
  // The processed event the component keeps (event and answer, signed) is the cancellation's
  // document; the bare answer only when the component wrote none.
  if (r.codigoRetorno == "135") {
    r.xmlDestinatario = LerBytes(fvizMDFe->GetDiretorioXmlDestinatario() + Campo(c, "CHAVE_ACESSO") + "-can.xml");
    if (r.xmlDestinatario.empty() && r.XML) r.xmlDestinatario = r.XML->Text();
  }
  return r;
}

bool TF_eDoc_Nativo::mdfeAindaAutorizado(const std::string& chave) {
  return fvizMDFe && AindaAutorizado([&] { return fvizMDFe->ConsultarMDFe(chave); });
}

std::string TF_eDoc_Nativo::validaRetornoCancelamentoMDFe(const std::string& protocolo, const std::string& codigo,
                                                          const std::string& mensagem,
                                                          const std::string& justificativa, double id,
                                                          const std::string& data) {
  return ValidarRetorno(*this, kCancelamentoMDFe, protocolo, codigo, mensagem, justificativa, id, data);
}

// The cancellation date comes with the event's answer and is stored with the XML.
void TF_eDoc_Nativo::setarSituacaoMDFeCancelado(double id, const std::string&, const std::string& xml,
                                                const std::string& data) {
  SetarCancelado(kCancelamentoMDFe, id, xml, data);
}

void TF_eDoc_Nativo::setarSituacaoMDFeDenegado(double id) {
  db::TQuery q("Data_Base");
  // Replication mode is switched off on both paths: after the commit when the update works, and in
  // the handler when it fails. Without the handler an error would leave the session in that mode.
  // RAISE still passes the error on to the caller.
  q.SQL.SetText(
      "BEGIN /*PRG #6751*/\n"
      "  KORDA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
      "  UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'G' WHERE ID_MDFE = :id_mdfe;\n"
      "  COMMIT;\n"
      "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
      "EXCEPTION WHEN OTHERS THEN\n"
      "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
      "  RAISE;\n"
      "END;");
  q.ParamByName("id_mdfe").SetAsFloat(id);
  q.ExecSQL();
}

// Returns the MDF-e to status "D" and sets FORMA_EMISSAO to 1 in the same update, so a manifest
// that had another emission mode does not keep it. The block commits by itself, so the caller
// cannot roll the change back afterwards.
void TF_eDoc_Nativo::setarSituacaoMDFeDigitacao(double id) {
  try {
    db::TQuery q("Data_Base");
    q.SQL.SetText(
        "BEGIN /*PRG #6751*/\n"
        "  UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 1 WHERE ID_MDFE = :id_mdfe;\n"
        "  COMMIT;\n"
        "END;");
    q.ParamByName("id_mdfe").SetAsFloat(id);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao setar a MDFe em digitação") + "\r" + e.what());
  }
}


}  // namespace U_eDoc_Nativo
