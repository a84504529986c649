// Cancellation of the native manager's documents (authorised NF-e and NFC-e, CT-e, MDF-e, and the
// printed invoices of companies that do not issue electronically), number voiding and the billing
// undo of load-manifest invoices and of CT-e.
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

namespace {

// One invoice by its id, with what the cancellation needs: key, protocol, state, the company's
// time zone and the coupon. The LEFT JOINs keep the row when the company, its state or the
// outgoing invoice is absent, leaving FUSO_HORARIO or ID_CUPOM null. DATA_CANCELAMENTO_NFE falls
// back to SYSDATE, so an invoice with no cancellation date yet still gives
// registrarCancelamentoNFe a date.
const char* const kSqlCancelamento =
    "SELECT N.CHAVE_ACESSO, N.ID_NOTA_FISCAL, NVL(N.NUMERO_DOCUMENTO, N.NUMERO) NUMERO_DOCUMENTO, N.SERIE,\n"
    "       N.SITUACAO, N.JUSTIFICATIVA_CANCELAMENTO, N.DATA_EMISSAO,\n"
    "       NVL(N.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_NFE, N.PROTOCOLO NUMERO_PROTOCOLO, N.ESPECIE,\n"
    "       ES.FUSO_HORARIO, S.ID_CUPOM\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_MAT.ESTADO ES ON ES.UF = E.UF\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal";

}  // namespace

namespace cancelamento {

// The temporary query is just the way to reach the connection and is gone when this returns, so
// the database object has to be owned elsewhere and outlive it.
db::TDatabase& Banco() { return db::TQuery("Data_Base").Database(); }

// The three helpers test InTransaction first, so calling one out of turn does nothing. There is no
// nesting count: a start inside an open transaction joins it, and the first Confirma() or Desfaz()
// ends it for everyone. Confirma() without arguments commits; Confirma with a text is the question
// put to the user.
void IniciaTransacao() {
  if (!Banco().InTransaction()) Banco().StartTransaction();
}
void Confirma() {
  if (Banco().InTransaction()) Banco().Commit();
}
void Desfaz() {
  if (Banco().InTransaction()) Banco().Rollback();
}

// The cancellation answer's protocol, justification, user and date on a CT-e or MDF-e row.
void GravarRetornoCancelamento(const std::string& tabela, const std::string& situacao, const std::string& chave,
                               double id, const std::string& protocolo, const std::string& justificativa,
                               const std::string& data) {
  // Table and column names are joined into the text because a bind variable cannot stand for an
  // identifier; they come from the family constants below, while the values are bound. The block
  // has no COMMIT of its own, unlike GravarCancelado. The date must come as DD/MM/YYYY HH24:MI:SS
  // or TO_DATE raises.
  db::TQuery q("Data_Base");
  q.SQL.SetText("BEGIN /*PRG #6751*/\n  UPDATE " + tabela +
                " SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo,\n"
                "         JUSTIFICATIVA_CANCELAMENTO = :justificativa, USUARIO_CANCELAMENTO = :usuario,\n"
                "         DATA_CANCELAMENTO = TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'), " +
                situacao + " = 'C'\n   WHERE " + chave + " = :id;\nEND;");
  q.ParamByName("protocolo").SetAsString(protocolo);
  q.ParamByName("justificativa").SetAsString(justificativa);
  q.ParamByName("usuario").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
  q.ParamByName("data").SetAsString(data);
  q.ParamByName("id").SetAsFloat(id);
  q.ExecSQL();
}

// A CT-e or MDF-e row cancelled with its event XML (kept when none is given) and date, inside the
// replication mode, committed.
void GravarCancelado(const std::string& tabela, const std::string& situacao, const std::string& chave, double id,
                     const std::string& xml, const std::string& data, const std::string& extra) {
  // Replication mode is switched off on both ways out of the block, and RAISE then hands the error
  // on to the caller. The COMMIT inside it also makes permanent whatever the session had pending,
  // so this cannot sit inside a transaction that may still have to be rolled back.
  db::TQuery q("Data_Base");
  q.SQL.SetText("BEGIN /*PRG #6751*/\n  KORDA.PKG_RPL.ENABLE_REPLICATION_MODE;\n  UPDATE " + tabela + " SET " + situacao +
                " = 'C'" + extra +
                ", XML_CANCELAMENTO = NVL(:xml_cancelamento, XML_CANCELAMENTO),\n"
                "         DATA_CANCELAMENTO = TO_DATE(:data_cancelamento, 'DD/MM/YYYY HH24:MI:SS')\n   WHERE " +
                chave +
                " = :id;\n  COMMIT;\n  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEXCEPTION WHEN OTHERS THEN\n"
                "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n  RAISE;\nEND;");
  // Oracle reads an empty string as NULL, which makes the NVL in the UPDATE keep the XML already
  // stored. Content is bound as a memo because an event XML can exceed the size of a plain string
  // parameter.
  if (xml.empty()) q.ParamByName("xml_cancelamento").SetAsString("");
  else q.ParamByName("xml_cancelamento").SetAsMemo(xml);
  q.ParamByName("data_cancelamento").SetAsString(data);
  q.ParamByName("id").SetAsFloat(id);
  q.ExecSQL();
}

// After a refused cancellation event the document's query at the tax authority decides: still
// authorised there, it goes back to "A" (the "P" set before the event would hide an authorised
// document that nothing here would settle); a query that fails or says anything else leaves "P"
// for Resolve.
bool AindaAutorizado(const std::function<std::string()>& consultar) {
  // The request is passed in as a function so that it runs inside this try: a transport failure
  // gives false, as an unreadable answer does. A status that is not a number becomes 0 instead of
  // raising.
  try {
    TRetornoManager lido;
    U_RetornoEdoc::lerRetornoConsultaDocumento(consultar(), lido);
    return U_RetornoEdoc::retornarSituacaoPorCodigo(rtl::StrToIntDef(lido.situacao, 0)) == "A";
  } catch (const std::exception&) {
    return false;
  }
}

// What sets the two families apart for the shared routines: the table, its state, key and number
// columns, whether "101" counts as a successful cancellation, and extra SET text for
// GravarCancelado.
const TFamiliaCancelamento kCancelamentoCTe{"CTe", "KORDA_FIS.CTE", "SITUACAO", "ID_CTE", "NUMERO_DOCUMENTO", true, ""};
// The extra text has to begin with a comma, because GravarCancelado joins it straight after the
// state assignment in the SET list.
const TFamiliaCancelamento kCancelamentoMDFe{"MDFe", "KORDA_FIS.MDFE", "SITUACAO_MDFE", "ID_MDFE", "NUMERO_MDFE",
                                             false, ", USUARIO_CANCELAMENTO = USER"};

// "135" is accepted for both families, "101" just where aceita101 is set: a CT-e answered "101"
// passes, an MDF-e answered "101" is refused. The comparison is of exact text, so a code with
// blanks around it does not match.
bool EventoAceito(const TFamiliaCancelamento& familia, const std::string& codigo) {
  return codigo == "135" || (familia.aceita101 && codigo == "101");
}

// The family's own test for an authorised row comes in as a function. The whole selection is
// walked before anything is said, so one message names each refused document: numbers 10 and 12
// give "10,12". An empty selection has nothing refused and falls through to the n == 0 message.
void VerificarSelecao(const TFamiliaCancelamento& familia, db::TQuery& q,
                      const std::function<bool(db::TQuery&)>& autorizada) {
  std::string recusados;
  int n = 0;
  for (q.First(); !q.Eof(); q.Next(), ++n)
    if (!autorizada(q)) recusados += (recusados.empty() ? "" : ",") + Campo(q, familia.numero);
  // Rewound before the messages, so the callers get the selection back at its first row and not at
  // its end.
  q.First();
  const std::string sigla = familia.sigla;
  if (!recusados.empty())
    AvisoEAborta("Não é permitido o cancelamento da(s) " + sigla + "(s) " + recusados +
                 " pois somente é permitido o cancelamento de " + sigla + " Autorizadas! ");
  if (n == 0) AvisoEAborta("Atenção! Selecione uma " + sigla + " para prosseguir! ");
}

// Writes a state and commits it at once, which also commits anything pending on the session. A
// failure is raised again with the caller's prefix on the first line and the database text after
// the "\r".
void GravarSituacao(const std::string& tabela, const std::string& coluna, const std::string& chave, double id,
                    const std::string& situacao, const std::string& prefixo) {
  try {
    db::TQuery q("Data_Base");
    q.SQL.SetText("BEGIN /*PRG #6751*/\n  UPDATE " + tabela + " SET " + coluna + " = :situacao WHERE " + chave +
                  " = :id;\n  COMMIT;\nEND;");
    q.ParamByName("situacao").SetAsString(situacao);
    q.ParamByName("id").SetAsFloat(id);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(prefixo + "\r" + e.what());
  }
}

// The letter is written as given; estado just words the error message, where anything other than
// "P" reads as "autorizada".
void SetarSituacao(const TFamiliaCancelamento& familia, double id, const char* situacao) {
  const std::string estado = std::string(situacao) == "P" ? "em processamento" : "autorizada";
  GravarSituacao(familia.tabela, familia.situacao, familia.chave, id, situacao,
                 "Problemas ao setar a " + std::string(familia.sigla) + " " + estado);
}

// An answer that EventoAceito refuses is raised with the authority's own text before anything is
// written, so the row keeps its state. An accepted one stores protocol, justification, user and
// date, sets the state to 'C' and is logged in green. The code is returned unchanged.
std::string ValidarRetorno(TF_eDoc_Nativo& tela, const TFamiliaCancelamento& familia, const std::string& protocolo,
                           const std::string& codigo, const std::string& mensagem, const std::string& justificativa,
                           double id, const std::string& data) {
  if (!EventoAceito(familia, codigo)) throw rtl::Exception(mensagem);
  GravarRetornoCancelamento(familia.tabela, familia.situacao, familia.chave, id, protocolo, justificativa, data);
  tela.exibirLog("", ui::clGreen);
  tela.exibirLog(mensagem, ui::clGreen);
  return codigo;
}

// Completes the row with the event XML and the committed state; the family supplies the columns
// and the extra SET text.
void SetarCancelado(const TFamiliaCancelamento& familia, double id, const std::string& xml, const std::string& data) {
  try {
    GravarCancelado(familia.tabela, familia.situacao, familia.chave, id, xml, data, familia.extraCancelado);
  } catch (const std::exception& e) {
    throw rtl::Exception("Problemas ao setar a " + std::string(familia.sigla) + " Cancelado" + "\r" + e.what());
  }
}

}  // namespace cancelamento

using namespace cancelamento;

// ---- entry

void TF_eDoc_Nativo::btnCancelaClick() {
  // Both gates come before cancelarFacade, ahead of the checks on the selection and the
  // confirmation question.
  validarDataFaturamentoRomaneios();
  if (FSemControle)
    AvisoEAborta(
        "Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle.");
  cancelarFacade();
}

// The caller holds the dialog in fDialogoCancelamento and must release it with Free(). Its answers
// do not come back as a return value: the callback copies them into vCancelamento, where the rest
// of the run reads them.
CancelamentoEdoc::TF_CancelamentoEdoc* TF_eDoc_Nativo::criarDialogoCancelamento() {
  return new U_eDocNFeCancelamento::TF_eDocNFeCancelamento(
      ui::Application(), &Q_NFeSelecionada, &Q_ParametrosVendas, abaVisivel(TabSheetRomaneio),
      [this](ui::TComponent* s) { InformacoesDoCancelamento(s); });
}

// The shown tab decides the kind of document: MDF-e first, then CT-e, and NF-e for what remains.
// Each branch checks the selection, asks the user and then hands its work to
// executarRodadaCancelamento, so a "no" leaves before the dialog exists or a setting is cleared.
void TF_eDoc_Nativo::cancelarFacade() {
  if (abaMDFeVisivel()) {
    Cancelamento().verificaSelecaoCancelamentoMDFe(*selecionarMDFe());
    if (!Confirma("Deseja realmente Cancelar esta(s) MDFe(s)?")) return;
    executarRodadaCancelamento(true, [this] { Cancelamento().gerenciaCancelamentoMDFe(*selecionarMDFe()); }, [] {});
  } else if (contextoCTe()) {
    db::TQuery& selecao = *selecionarCTe();
    Cancelamento().validarCancelamentoCTe(selecao);
    if (!Confirma("Deseja realmente Cancelar esta(s) CTe(s)?")) return;
    // The insurance step takes the CT-e of the run: the list refreshed by the run marks none of
    // those it cancelled, so they are not selected from its marks again.
    std::vector<rtl::Variant> ids;
    for (selecao.First(); !selecao.Eof(); selecao.Next()) ids.push_back(selecao.FieldByName("ID_CTE")->Value());
    // The order matters: IN-list key 1 is emptied, filled with the ids kept from before the run,
    // and then the selection is reopened over it. With CT-e 5 and 8 in the run, the insurance step
    // sees 5 and 8 even if both are cancelled by now and no longer ticked.
    auto concluir = [this, &ids] {
      U_KORDA::LimpaClausulaIn(1);
      for (const rtl::Variant& id : ids) U_KORDA::InsereClausulaIn(1, id);
      Q_CTeSelecionado.Close();
      Q_CTeSelecionado.Open();
      concluirCancelamentoCTe(Q_CTeSelecionado);
    };
    // A standard exception inside the run is logged by executarRodadaCancelamento and does not
    // come out, so the normal path also covers failed and aborted runs. The catch serves what is
    // raised outside the run itself, such as reopening the parameters; the insurance step runs
    // there too before the error goes on.
    try {
      executarRodadaCancelamento(true, [this] { Cancelamento().gerenciaCancelamentoCTe(*selecionarCTe()); }, [this] {
        // The refresh reopens the list the user is looking at: the trip list when its tab is
        // shown, otherwise the stand-alone CT-e list.
        db::TQuery* l = &Q_Cte;
        if (abaMostrada(TabSheetViagem)) l = &Q_Viagem;
        l->Close();
        l->Open();
      });
    } catch (...) {
      concluir();
      throw;
    }
    concluir();
  } else {
    Cancelamento().verificaSelecaoCancelamento(*selecionarNFe());
    if (!Confirma("Deseja realmente Cancelar esta(s) NFe(s)?")) return;
    // The sales parameters are not reopened here because gerenciaCancelamento opens them itself,
    // for the company it works out. The monitoring step comes after it in the same function, so an
    // exception in the cancellation skips it.
    executarRodadaCancelamento(false, [this] {
      Cancelamento().gerenciaCancelamento(*selecionarNFe());
      if (utilizaSistemaMonitoramento) Passos().atualizarMonitoramentoCancelamento(*this);
    }, [this] { atualizarSelecao(Q_NFeSelecionada); });
    // The flag can still be read after the dialog is gone because executarRodadaCancelamento puts
    // it back after the release.
    if (vCancelamento.confirmado && abaVisivel(TabSheetNFe)) GroupBoxCancelamento->Visible = true;
  }
}

// One run: the dialog created once, the settings cleared, the buttons off meanwhile; an exception
// refreshes the list and reaches the log.
void TF_eDoc_Nativo::executarRodadaCancelamento(bool reabrirParametros, const std::function<void()>& rodada,
                                                const std::function<void()>& atualizar) {
  // The parameters follow the company of the active list; the query is closed first so that the
  // new parameter takes effect on opening.
  if (reabrirParametros) {
    Q_ParametrosVendas.Close();
    Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaListaAtiva());
    Q_ParametrosVendas.Open();
  }
  // Created before the run because confirmarCancelamento uses the pointer without testing it.
  fDialogoCancelamento = criarDialogoCancelamento();
  RichProgresso->Clear();
  // Cleared so that an earlier run's answers cannot carry over: executarCancelamentoNFe and
  // cancelarNotaImpressa go ahead on confirmado alone.
  vCancelamento.justificativa.clear();
  vCancelamento.confirmado = false;
  habilitarBotoes(false, false);
  bool confirmado = false;
  // Each way out copies confirmado while the dialog still lives, since its release overwrites the
  // flag. An EAbort ends the run without a log line; other standard exceptions refresh the list
  // and are logged in red.
  try {
    rodada();
    confirmado = vCancelamento.confirmado;
  } catch (const rtl::EAbort&) {
    confirmado = vCancelamento.confirmado;
  } catch (const std::exception& e) {
    confirmado = vCancelamento.confirmado;
    // A refresh that fails is swallowed, so that the message logged is the one that stopped the
    // run.
    try {
      atualizar();
    } catch (const std::exception&) {
    }
    exibirLog(e.what(), ui::clRed);
  }
  fDialogoCancelamento->Free();
  fDialogoCancelamento = nullptr;
  // The dialog's release tells the callback that nothing more is to be cancelled.
  vCancelamento.confirmado = confirmado;
  habilitarBotoes(true, false);
}

// ShowModal's own result is not used: the return value is what InformacoesDoCancelamento has
// written into vCancelamento by the time the dialog closes. tipoReimpressao must be set
// beforehand; for NF-e, verificaSelecaoCancelamento does that.
bool TF_eDoc_Nativo::confirmarCancelamento() {
  fDialogoCancelamento->MemoJustificativaCancelamento->Clear();
  fDialogoCancelamento->validaReimpressao(vCancelamento.tipoReimpressao);
  fDialogoCancelamento->ShowModal();
  return vCancelamento.confirmado;
}

// The dialog's callback, called with the dialog as sender; a sender of another type leaves
// vCancelamento untouched. It also runs on the dialog's release, so what it stores then replaces
// the user's answers, confirmado included.
void TF_eDoc_Nativo::InformacoesDoCancelamento(ui::TComponent* sender) {
  auto* f = dynamic_cast<U_eDocNFeCancelamento::TF_eDocNFeCancelamento*>(sender);
  if (!f) return;
  vCancelamento.justificativa = f->justificativa();
  vCancelamento.reimprime = f->vReimprime;
  vCancelamento.confirmado = f->vCancelar;
  vCancelamento.motivo = f->vMotivoCancelamento;
  vCancelamento.recepcao = f->vRecepcaoFisica;
  vCancelamento.pedidoDestino = f->vPedidoDestino;
  vCancelamento.variosComLeitor = f->vVariosDocumentosComLeitor;
}

// Supplies the same answers without the dialog. variosComLeitor is not among them and keeps the
// value it had, which decides in registrarCancelamentoNFe whether reception and order come from
// each row or from here.
void TF_eDoc_Nativo::dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                                       int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota) {
  vCancelamento.justificativa = justificativa;
  vCancelamento.motivo = motivo;
  vCancelamento.reimprime = reimprime;
  vCancelamento.recepcao = id_recepcao_produto;
  vCancelamento.pedidoDestino = sequencial_pedido_destino;
  vCancelamento.confirmado = cancelamento_nota;
}

// ---- NF-e

void TCancelamentoNativo::verificaSelecaoCancelamento(db::TQuery& q) {
  // Starts at "0" and becomes "1" as soon as one counted row has TIPO_DOCUMENTO "1";
  // confirmarCancelamento later hands it to the dialog.
  t_.vCancelamento.tipoReimpressao = "0";
  std::string recusadas;
  int n = 0, scan = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    // An invoice with a return occurrence gets its own message and is left out of n and of the
    // refused list. If the selection holds nothing else, n stays 0 and the check ends at the
    // "Selecione uma nota" message.
    if (VerificaBO(static_cast<int>(Numero(q, "ID_NOTA_FISCAL")))) {
      ui::MessageDlg("Nota fiscal [" + rtl::FormatFloat("00000000", Numero(q, "NUMERO_DOCUMENTO")) + "] " + "\r" +
                         "contem Ocorrencia de Devolução não podendo ser cancelada!",
                     ui::TMsgDlgType::mtInformation, ui::mbOK);
      continue;
    }
    if (Campo(q, "SITUACAO") != "A") recusadas += (recusadas.empty() ? "" : ",") + Campo(q, "NUMERO_DOCUMENTO");
    if (Campo(q, "TIPO_DOCUMENTO") == "1") t_.vCancelamento.tipoReimpressao = "1";
    ++n;
    if (Numero(q, "FORMA_EMISSAO") == 3) ++scan;
  }
  q.First();
  if (!recusadas.empty())
    AvisoEAborta("Não é permitido o cancelamento da(s) nota(s) " + recusadas +
                 " pois somente é permitido o cancelamento de notas fiscais Autorizadas! ");
  if (n == 0) AvisoEAborta("Atenção! Selecione uma nota para prosseguir! ");
  // One selected invoice issued under form 3 is enough to require that mode on the screen: scan =
  // 1 with forma.codigo 1 stops here, while with forma.codigo 3 it goes on.
  Edoc::TFormaEmissao forma;
  t_.retornarFormaEmissao(forma);
  if (forma.codigo != 3 && scan > 0)
    AvisoEAborta(
        "Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada transmitida em "
        "Contigência SCAN ");
  if (t_.V_ValidaSigSifApuracaoFechamentoAbate)
    AvisoEAborta(
        "Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso seja "
        "necessário reabra a apuração.!");
  if (t_.V_ExistGuiaRecolhimento)
    AvisoEAborta(
        "Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
        "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir com o "
        "cancelamento.");
}

// The occurrence hangs on the sales order, not on the invoice, so the path goes from the invoice
// through its outgoing note to the order. One occurrence item is enough to block.
bool TCancelamentoNativo::VerificaBO(int AID_NFe) {
  return ContagemPositiva(
      "SELECT COUNT(*) QTDE FROM KORDA_MAT.NOTA_SAIDA S\n"
      "  JOIN KORDA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B ON B.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
      " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal",
      "id_nota_fiscal", AID_NFe);
}

// Opens the parameters that choose the route, asks once for the whole selection and then cancels
// invoice by invoice. The justification and reason given in that single dialog serve each invoice
// of the run.
void TCancelamentoNativo::gerenciaCancelamento(db::TQuery& q) {
  t_.abrirParametros();
  t_.Q_ParametrosVendas.Close();
  // The company comes from Q_Parametros, which is why abrirParametros runs first; if it is empty
  // there, the active list's company is used.
  t_.Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetAsInteger(Campo(t_.Q_Parametros, "CODIGO_EMPRESA").empty()
                                                                     ? t_.empresaListaAtiva()
                                                                     : static_cast<int>(Numero(t_.Q_Parametros, "CODIGO_EMPRESA")));
  t_.Q_ParametrosVendas.Open();
  if (!t_.confirmarCancelamento()) return;
  // Ids are collected before the first cancellation because the work moves the selection's cursor:
  // registrarCancelamentoNFe locates rows in Q_NFeSelecionada. An id no longer found is skipped.
  // An exception ends the loop, leaving the remaining invoices untouched and those already
  // committed as they are.
  std::vector<double> ids;
  for (q.First(); !q.Eof(); q.Next()) ids.push_back(Numero(q, "ID_NOTA_FISCAL"));
  for (double id : ids) {
    if (q.Locate("ID_NOTA_FISCAL", rtl::Variant(id)) == false) continue;
    // UTILIZA_NFE other than 0 takes the electronic route with a request to the tax authority; 0
    // takes the printed one, which is recorded in the ERP alone.
    if (Numero(t_.Q_ParametrosVendas, "UTILIZA_NFE") != 0) t_.executarCancelamentoNFe(id);
    else cancelarNotaImpressa(id);
  }
  t_.atualizarSelecao(q);
}

// Q_cancelamento is shared: the routines that follow read key, protocol, date and justification
// from it, so it has to hold the invoice being cancelled and be reopened for each one.
void TF_eDoc_Nativo::abrirCancelamento(double id) {
  Q_cancelamento.Close();
  Q_cancelamento.SQL.SetText(kSqlCancelamento);
  Q_cancelamento.ParamByName("id_nota_fiscal").SetAsFloat(id);
  Q_cancelamento.Open();
}

void TF_eDoc_Nativo::executarCancelamentoNFe(double id) {
  // The state is read again from the database and not taken from the grid, as it may have changed
  // since the invoice was ticked.
  abrirCancelamento(id);
  if (Campo(Q_cancelamento, "SITUACAO") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!");
    return;
  }
  if (possuiMDFeAtivo(0, id)) {
    Aviso("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"" +
          Campo(Q_MDFeDocumentos, "DESCRICAO_SITUACAO") + "\"!");
    return;
  }
  // Marked before the transaction starts, so Desfaz does not take it back; that is why the refused
  // path below writes "A" itself. An NFC-e is not marked.
  if (!FIs_NFCe) setarSituacaoNFeProcessamento(id);
  vCancelamento.ultimaMensagem.clear();
  if (!vCancelamento.confirmado) return;
  try {
    exibirLog("Configurando Cancelamento...", ui::clBlack);
    IniciaTransacao();
    exibirLog("Carregando dados Cancelamento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    const std::string chave = Campo(Q_cancelamento, "CHAVE_ACESSO");
    // The ERP's record runs inside the transaction, before the request: a refused cancellation
    // leaves the ERP as it was. An NFC-e's coupon is cancelled in the same transaction for the
    // same reason.
    if (FIs_NFCe)
      setarSituacaoCupomCancelado(Numero(Q_cancelamento, "ID_CUPOM"),
                                  rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", U_KORDA::DataHoraServidor()),
                                  U_KORDA::UsuarioAtual(), vCancelamento.justificativa);
    else
      Cancelamento().registrarCancelamentoNFe(static_cast<int>(id), Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE")->AsDateTime());
    // Sent with the transaction still open. An exception from here goes to the catch below, which
    // rolls the ERP's record back.
    const TCancelamentoTransporte c = cancelarNFeNoTransporte(id, chave);
    const TRetornoManager& consulta = c.documento;
    // The document's state decides, not the event's reply: "C" commits, anything else rolls back,
    // and of those "A" alone also restores the state.
    if (consulta.situacao != "C") {
      Desfaz();
      // Still authorised where it was issued: the document goes back to "A" (the "P" set before the
      // request would otherwise hide an authorised invoice); an unknown outcome stays "P" for Resolve.
      if (consulta.situacao == "A") {
        // The protocol stored with the invoice is preferred and the queried one fills in when it
        // is empty. The authorisation date comes from the query, or is the server's current time
        // when the query gave none.
        Edoc::setarSituacaoNFeAutorizada(Campo(Q_cancelamento, "NUMERO_PROTOCOLO").empty() ? consulta.protocolo
                                                                                           : Campo(Q_cancelamento,
                                                                                                   "NUMERO_PROTOCOLO"),
                                         consulta.dataAutorizacao.empty()
                                             ? rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", U_KORDA::DataHoraServidor())
                                             : consulta.dataAutorizacao,
                                         "A", id);
      }
      exibirLog("", ui::clRed);
      exibirLog(c.mensagem, ui::clRed);
    } else {
      // The ERP's record is committed first, then the invoice's own cancellation is written if
      // c.gravar asks for it. registrar is false because that record was already made above; true
      // would call CANCELAR_NFE a second time.
      Confirma();
      if (c.gravar) {
        setarSituacaoNFeCancelada(id, consulta.protocoloCancelamento, consulta.dataCancelamento, c.xml, false);
        Passos().cancelarFaturamentoSupplierPay(*this, id);
      }
      exibirLog("", ui::clGreen);
      exibirLog(c.mensagem, ui::clGreen);
    }
    vCancelamento.ultimaMensagem.clear();
  } catch (const std::exception& e) {
    // UTILIZA_NFE picks the wording below, so the query has to be open even if the failure left it
    // closed.
    if (!Q_ParametrosVendas.Active()) {
      Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaListaAtiva());
      Q_ParametrosVendas.Open();
    }
    // The electronic route points to the progress log, where the callers write the exception
    // raised again below; the printed route shows the error text in the box itself.
    if (Numero(Q_ParametrosVendas, "UTILIZA_NFE") != 0)
      ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento da NFe.") + "\r" +
                         "Verifique a mensagem destacada em vermelho no campo \"Progresso\" !",
                     ui::TMsgDlgType::mtError, ui::mbOK);
    else
      ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento da NFe.") + "\r" +
                         "Segue abaixo o erro retornado." + "\r" + e.what(),
                     ui::TMsgDlgType::mtError, ui::mbOK);
    // Undoes the ERP's record if the transaction is still open; after Confirma() there is nothing
    // left to undo.
    Desfaz();
    throw rtl::Exception(e.what());
  }
}

// Sends the cancellation event and then queries the document. The query supplies the state the
// caller acts on, the event the text of a refusal. A missing component raises before any request
// goes out.
TF_eDoc_Nativo::TCancelamentoTransporte TF_eDoc_Nativo::cancelarNFeNoTransporte(double id, const std::string& chave) {
  const std::string dataHora = U_RetornoEdoc::formatarDataHoraEvento("", U_KORDA::DataHoraServidor());
  std::string resposta;
  if (FIs_NFCe) {
    if (!fvizNFCe) throw rtl::Exception("Componente NFC-e não disponível nesta instalação.");
    resposta = fvizNFCe->CancelarNF(chave, Campo(Q_cancelamento, "NUMERO_PROTOCOLO"), vCancelamento.justificativa,
                                    dataHora, 1, Campo(Q_cancelamento, "FUSO_HORARIO"), "1");
  } else {
    if (!fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
    resposta = fvizNFe->CancelarNFeEvento(chave, Campo(Q_cancelamento, "NUMERO_PROTOCOLO"), vCancelamento.justificativa,
                                          dataHora, 1, Campo(Q_cancelamento, "FUSO_HORARIO"), "1");
  }
  TRetornoManager evento, consulta;
  U_RetornoEdoc::lerRetornoEventoCancelamento(resposta, evento);
  try {
    const std::string c = FIs_NFCe ? fvizNFCe->ConsultarNF(chave) : fvizNFe->ConsultarNF(chave);
    TRetornoManager lido;
    U_RetornoEdoc::lerRetornoConsultaDocumento(c, lido);
    converterRetornoNFe(lido, consulta, id);
  } catch (const std::exception&) {
    // Reset first, so that nothing half read from the failed query survives. If the reply has no
    // "135" the state stays empty, which the caller treats as neither cancelled nor authorised: it
    // rolls back and leaves "P".
    consulta = TRetornoManager{};
    if (resposta.find("135") != std::string::npos) {
      // The reply can carry a status for the batch besides the event's, so the tags are read from
      // inside infEvento; when that section is not found, the whole reply is used.
      const std::size_t p = resposta.find("<infEvento");
      const std::size_t f = resposta.find("</infEvento>");
      const std::string inf = p != std::string::npos && f != std::string::npos ? resposta.substr(p, f - p) : resposta;
      consulta.protocoloCancelamento = U_RetornoEdoc::extrairValorTag(inf, "<nProt", "</nProt");
      consulta.situacao = U_RetornoEdoc::retornarSituacaoPorCodigo(
          rtl::StrToIntDef(U_RetornoEdoc::extrairValorTag(inf, "<cStat", "</cStat"), 0));
      consulta.descricaoSituacao = U_RetornoEdoc::extrairValorTag(inf, "<xMotivo", "</xMotivo");
      consulta.dataCancelamento =
          U_RetornoEdoc::formatarDataHoraRetorno(U_RetornoEdoc::extrairValorTag(inf, "<dhRegEvento", "</dhRegEvento"));
      consulta.descricaoRetorno = consulta.descricaoSituacao;
    }
  }
  TCancelamentoTransporte c;
  c.documento = consulta;
  c.xml = LerBytes(arquivoXmlDestinatario(chave, "-caneve.xml"));
  // A refusal is told with its status and its text, whether the batch's or the event's.
  const std::string codigo = rtl::Trim(evento.codigoRetorno.empty() ? evento.situacao : evento.codigoRetorno);
  // Worked case: the document is not "C", codigoRetorno is empty and situacao is "999", so the
  // message is "Código 999" followed by the event's text. With both empty the text stands alone; a
  // cancelled document shows the query's text.
  c.mensagem = consulta.situacao == "C" ? consulta.descricaoRetorno
               : codigo.empty()         ? evento.descricaoRetorno
                                        : "Código " + codigo + "  " + evento.descricaoRetorno;
  return c;
}

void TCancelamentoNativo::registrarCancelamentoNFe(int id, rtl::TDateTime data) {
  // A blank justification is replaced by the one stored on the invoice, or by a fixed text if that
  // is null. The result goes back into vCancelamento, so the steps after this one see it as if it
  // had been typed.
  if (rtl::Trim(t_.vCancelamento.justificativa).empty())
    t_.vCancelamento.justificativa = t_.Q_cancelamento.FieldByName("JUSTIFICATIVA_CANCELAMENTO")->IsNull()
                                      ? std::string("Erro na Digitação da Nota Fiscal")
                                      : Campo(t_.Q_cancelamento, "JUSTIFICATIVA_CANCELAMENTO");
  try {
    // The block has no COMMIT of its own: the cancellation runs open the transaction around this
    // call and decide afterwards whether to keep it.
    db::TQuery q("Data_Base");
    q.SQL.SetText(
        "BEGIN /*PRG #6751*/\n"
        "  KORDA.PKG_KORDA.SET_USUARIO(USER);\n"
        "  KORDA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:id_nota_fiscal, :reimprime_nota, :justificativa,\n"
        "    :data_cancelamento, :motivo_cancelamento, :id_recepcao_fisica, :sequencia_pedido_destino);\n"
        "END;");
    q.ParamByName("id_nota_fiscal").SetAsInteger(id);
    q.ParamByName("reimprime_nota").SetAsInteger(t_.vCancelamento.reimprime);
    q.ParamByName("justificativa").SetAsString(t_.vCancelamento.justificativa);
    q.ParamByName("data_cancelamento").SetAsDateTime(data);
    q.ParamByName("motivo_cancelamento").SetAsString(t_.vCancelamento.motivo);
    // The selected row's goods reception and destination order when the dialog took them per
    // document (reader documents), else the dialog's.
    const bool porLinha = t_.vCancelamento.variosComLeitor;
    t_.Q_NFeSelecionada.Locate("ID_NOTA_FISCAL", rtl::Variant(id));
    const double recepcaoLinha = Numero(t_.Q_NFeSelecionada, "ID_RECEPCAO_PRODUTO");
    const double pedidoLinha = Numero(t_.Q_NFeSelecionada, "SEQUENCIAL_PEDIDO_DESTINO");
    // An empty string reaches Oracle as NULL, meaning no reception. With the dialog at 0 and the
    // row at 0, NULL is sent; with the dialog at 7 and porLinha false, 7; with porLinha true and
    // the row at 12, 12.
    if (t_.vCancelamento.recepcao < 1 && recepcaoLinha < 1) q.ParamByName("id_recepcao_fisica").SetAsString("");
    else q.ParamByName("id_recepcao_fisica").SetAsFloat(porLinha ? recepcaoLinha : t_.vCancelamento.recepcao);
    // Same rule for the destination order, decided separately, so one can be sent while the other
    // is NULL.
    if (t_.vCancelamento.pedidoDestino < 1 && pedidoLinha < 1) q.ParamByName("sequencia_pedido_destino").SetAsString("");
    else q.ParamByName("sequencia_pedido_destino").SetAsFloat(porLinha ? pedidoLinha : t_.vCancelamento.pedidoDestino);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(U_KORDA::TraduzMensagemErro(e.what()));
  }
}

void TF_eDoc_Nativo::setarSituacaoNFeCancelada(double id, const std::string& protocolo, const std::string& data,
                                               const std::string& xml, bool registrar) {
  try {
    // The ERP's record of the cancellation is made once: the cancellation run has made it in its
    // transaction; an answer read elsewhere (a resolve) has not.
    if (registrar) {
      // registrarCancelamentoNFe takes date and stored justification from Q_cancelamento, so it is
      // reopened unless it already holds this very invoice; a row left from another one would lend
      // its data.
      if (!Q_cancelamento.Active() || Q_cancelamento.IsEmpty() || Numero(Q_cancelamento, "ID_NOTA_FISCAL") != id)
        abrirCancelamento(id);
      Cancelamento().registrarCancelamentoNFe(static_cast<int>(id), Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE")->AsDateTime());
    }
    Edoc::gravarCancelamentoNFe(id, protocolo, data, xml);
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

// For companies without electronic issue no request is sent: the ERP's record, made in a
// transaction, is the whole cancellation. These invoices also carry "A", the state tested here,
// although the message calls it "Impressa".
void TCancelamentoNativo::cancelarNotaImpressa(double id) {
  t_.abrirCancelamento(id);
  if (Campo(t_.Q_cancelamento, "SITUACAO") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!");
    return;
  }
  t_.vCancelamento.ultimaMensagem.clear();
  if (!t_.vCancelamento.confirmado) return;
  try {
    IniciaTransacao();
    registrarCancelamentoNFe(static_cast<int>(id), t_.Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE")->AsDateTime());
    Confirma();
  } catch (const std::exception& e) {
    // The company's country decides whether a box is shown, a null setting counting as empty text.
    // The rollback and the exception follow in either case.
    rtl::Variant pais = U_KORDA::ValorConfiguracao("CODIGO_PAIS_EMPRESA");
    if (t_.avisaErroCancelamentoImpressa(pais.IsNull() ? std::string() : rtl::VarToStr(pais)))
      ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento da Nota.") + "\r" +
                         "Verifique a mensagem destacada em vermelho no campo \"\"Progresso\"\" !",
                     ui::TMsgDlgType::mtError, ui::mbOK);
    Desfaz();
    throw rtl::Exception(e.what());
  }
}

// The two buttons differ just in the value handed to the dialog as imprime: 0 here, 1 for the
// form.
void TF_eDoc_Nativo::BtnCancelaIntegralClick() { Cancelamento().cancelarImpressao(0); }
void TF_eDoc_Nativo::BtnCancelaFormularioClick() { Cancelamento().cancelarImpressao(1); }

// The printing tab's counterpart of executarRodadaCancelamento, with its own buttons. An EAbort
// restores the buttons and goes on to the caller; another standard exception refreshes the list,
// is logged in red and stops here.
void TCancelamentoNativo::cancelarImpressao(int pImprime) {
  try {
    verificaSelecaoCancelamento(*t_.selecionarNFe());
    if (Confirma("Deseja realmente Cancelar esta(s) Nota(s)?")) {
      t_.fDialogoCancelamento = t_.criarDialogoCancelamento();
      t_.fDialogoCancelamento->imprime = pImprime;
      t_.vCancelamento.justificativa.clear();
      t_.vCancelamento.confirmado = false;
      t_.habilitaControlesImpressao(false, false);
      bool confirmado = false;
      try {
        gerenciaCancelamento(*t_.selecionarNFe());
        confirmado = t_.vCancelamento.confirmado;
      } catch (...) {
        // Released on the failing path as well, before the outer handlers run, so no dialog or
        // stale pointer is left for the next run.
        t_.fDialogoCancelamento->Free();
        t_.fDialogoCancelamento = nullptr;
        throw;
      }
      t_.fDialogoCancelamento->Free();
      t_.fDialogoCancelamento = nullptr;
      // Put back after Free() because the release resets it through the callback;
      // confirmarCancelamento set it during the run.
      t_.vCancelamento.confirmado = confirmado;
      if (confirmado && t_.abaVisivel(t_.TabSheetNFe)) t_.GroupBoxCancelamento->Visible = true;
    }
  } catch (const rtl::EAbort&) {
    t_.habilitaControlesImpressao(true, false);
    throw;
  } catch (const std::exception& e) {
    t_.atualizarSelecao(t_.Q_NFeSelecionada);
    t_.exibirLog("", ui::clRed);
    t_.exibirLog(e.what(), ui::clRed);
  }
  // Reached after a finished run, a "no" to the question and a logged error; the EAbort path has
  // already restored the buttons itself.
  t_.habilitaControlesImpressao(true, false);
}

// habilitarCasoException keeps the document and receipt buttons on while the cancel buttons are
// off. The form button also needs the load-manifest tab to be active: with (true, false) on
// another tab it stays off and the other three come on.
void TF_eDoc_Nativo::habilitaControlesImpressao(bool habilitar, bool habilitarCasoException) {
  BtnCancelaIntegral->Enabled = habilitar;
  btnDocumentosPy->Enabled = habilitar || habilitarCasoException;
  btnComprovantePy->Enabled = habilitar || habilitarCasoException;
  BtnCancelaFormulario->Enabled = habilitar && PageControl1->ActivePage() == TabSheetRomaneio;
}

}  // namespace U_eDoc_Nativo
