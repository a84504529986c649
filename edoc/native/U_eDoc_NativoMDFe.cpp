// The MDF-e road of the native manager: the tab's list and its entry point, the send (each
// manifest's TX2 built from the database, converted, signed and sent synchronously through the
// MDF-e component, its answer applied to the row), "Resolve" for manifests left in processing, the
// query by key, the closing event, the driver inclusion through the document server and the
// re-selection of the rows after each operation.
#include <algorithm>

#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/ConsultasTx2MDFe.h"
#include "edoc/common/GeradorTx2MDFe.h"
#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "forms/C_PesquisaGlobal5.h"
#include "forms/Componentes.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_eDoc_Nativo {

using U_KORDA::TRetornoManager;

namespace {

using namespace campos;

// The manifests of IN-list key 16 that are closed for typing, with their descriptions.
const char* const kSqlMDFe =
    "SELECT CASE WHEN M.SITUACAO_MDFE IN ('D', 'P') THEN 1 ELSE 0 END SEL, M.ID_MDFE, M.NUMERO_MDFE, M.SERIE,\n"
    "       M.SITUACAO_MDFE, KORDA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE) DESCRICAO_SITUACAO,\n"
    "       M.FORMA_EMISSAO, M.CHAVE_ACESSO, M.SEQUENCIAL_ROMANEIO, M.CODIGO_EMPRESA, M.NUMERO_PROTOCOLO,\n"
    "       M.EMITENTE_CNPJ\n"
    "  FROM KORDA_FIS.MDFE M\n"
    " WHERE M.ID_MDFE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 16)\n"
    "   AND M.SITUACAO_FECHAMENTO = 'F'\n"
    " ORDER BY M.NUMERO_MDFE";

// The load manifest's master manifest, or the manifest itself.
const char* const kSqlRomaneioMestre =
    "(SELECT NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) FROM KORDA_VEN.ROMANEIO R\n"
    "  WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)";

// Whether the load manifest (its master) or the trip has MDF-e.
const std::string kSqlVerificaFatViaMDFe = std::string(
                                               "SELECT COUNT(*) QTDE\n"
                                               "  FROM KORDA_FIS.MDFE M\n"
                                               " WHERE M.SEQUENCIAL_ROMANEIO = ") +
                                           kSqlRomaneioMestre + "\n    OR M.ID_CTE_VIAGEM = :id_cte_viagem";

// The MDF-e tab's list for a load manifest or trip: the closed MDF-e of the manifest (its master)
// with those of the trip, in the columns of the tab's own list.
const std::string kSqlColunasMDFe = std::string(kSqlMDFe).substr(0, std::string(kSqlMDFe).find(" WHERE"));
// Both halves reuse the column list cut from kSqlMDFe before its first " WHERE", so a column added
// there reaches both sides of the UNION, which needs matching columns. UNION drops equal rows: a
// manifest that belongs to both the load manifest and the trip is listed once. The ORDER BY sorts
// the joined result, so it names the column without the M alias. These strings are built from top
// to bottom at start-up, so the column list must stay defined above this one.
const std::string kSqlMDFeRomaneioViagem = kSqlColunasMDFe + " WHERE M.SEQUENCIAL_ROMANEIO = " + kSqlRomaneioMestre +
                                           "\n   AND M.SITUACAO_FECHAMENTO = 'F'\nUNION\n" + kSqlColunasMDFe +
                                           " WHERE M.ID_CTE_VIAGEM = :id_cte_viagem\n ORDER BY NUMERO_MDFE";

// Serves the counting statement and the list statement alike, so both must keep these two
// parameter names. The query is closed before its text is replaced, because it may still be open
// from an earlier list.
void AbrirMDFeRomaneioViagem(db::TQuery& q, const std::string& sql, int sequencial_romaneio, int id_cte_viagem) {
  q.Close();
  q.SQL.SetText(sql);
  q.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  q.ParamByName("id_cte_viagem").SetAsInteger(id_cte_viagem);
  q.Open();
}

// One invoice of the manifest's load manifest that may not travel yet: not authorised, printed or
// cancelled, and not typed in contingency.
const char* const kSqlNotasPendentesMDFe =
    "SELECT N.ID_NOTA_FISCAL\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL\n"
    " WHERE S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
    "   AND N.SITUACAO NOT IN ('A', 'T', 'C')\n"
    "   AND NOT (N.SITUACAO = 'D' AND NVL(N.FORMA_EMISSAO, 1) = 2)\n"
    " ORDER BY S.SEQUENCIAL_ROMANEIO, N.NUMERO";

// What a closing or a driver inclusion needs of the manifest.
const char* const kSqlEncerramentoMDFe =
    "SELECT M.SITUACAO_MDFE, M.CHAVE_ACESSO, M.NUMERO_PROTOCOLO, M.EMITENTE_UF_CODIGO_IBGE,\n"
    "       M.EMITENTE_MUNICIPIO_CODIGO,\n"
    "       TO_CHAR(SYSDATE, 'YYYY-MM-DD') || 'T' || TO_CHAR(SYSDATE, 'HH24:MI:SS') || ES.FUSO_HORARIO "
    "DATA_HORA_EVENTO,\n"
    "       TO_CHAR(NVL(M.DATA_ENCERRAMENTO, SYSDATE), 'YYYY-MM-DD') DATA_ENCERRAMENTO_MDFE, ES.FUSO_HORARIO\n"
    "  FROM KORDA_FIS.MDFE M\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = M.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_MAT.ESTADO ES ON ES.UF = E.UF\n"
    " WHERE M.ID_MDFE = :id_mdfe";

// The employees of the configured driver job, for the look-up.
const char* const kSqlPesquisaCondutor =
    "SELECT F.CODIGO_FUNCIONARIO \"Código\", EN.CPF_CNPJ \"CPF\", EN.NOME \"Nome\"\n"
    "  FROM KORDA_RH.FUNCIONARIO F\n"
    "  JOIN KORDA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
    " WHERE F.CODIGO_FUNCAO = (SELECT MAX(C.CODIGO_FUNCAO_MOTORISTA) FROM KORDA.CONFIG_KORDA C)\n"
    " ORDER BY F.CODIGO_FUNCIONARIO";

// The chosen employee's entity, CPF and name. The same row feeds the event sent to the server and
// the row inserted in MDFE_MOTORISTA, so the two agree.
const char* const kSqlDadosCondutorMDFe =
    "SELECT EN.ID_ENTIDADE, EN.CPF_CNPJ, EN.NOME\n"
    "  FROM KORDA_RH.FUNCIONARIO F\n"
    "  JOIN KORDA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
    " WHERE F.CODIGO_FUNCIONARIO = :codigo_funcionario";

// Matches on the CPF text exactly as the insert below stores it. A CPF kept in another format
// would count as a different driver.
const char* const kSqlCondutorGravadoMDFe =
    "SELECT COUNT(*) QTDE FROM KORDA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = :id_mdfe AND CPF = :cpf";

// Unlike the blocks below, this insert carries no COMMIT. It becomes permanent with the
// transaction of incluirCondutorMDFe, which commits it once the server has registered the event.
const char* const kSqlGravarCondutorMDFe =
    "INSERT INTO KORDA_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF)\n"
    "VALUES (KORDA_FIS.SQ_MDFE_MOTORISTA.NEXTVAL, :id_mdfe, :id_entidade, :nome, :cpf)";

// Each CASE has no ELSE, so any form other than 2 clears the contingency date and reason. Form 1
// after an earlier form 2 leaves both NULL. The block commits by itself, which also ends whatever
// transaction the session has open.
const char* const kSqlFormaEmissaoMDFe =
    "BEGIN\n  UPDATE KORDA_FIS.MDFE SET FORMA_EMISSAO = :forma,\n"
    "         CONTINGENCIA_DATA = CASE WHEN :forma = 2 THEN TRUNC(SYSDATE) END,\n"
    "         CONTINGENCIA_JUSTIFICATIVA = CASE WHEN :forma = 2 THEN :justificativa END\n"
    "   WHERE ID_MDFE = :id_mdfe;\n  COMMIT;\nEND;";
// Committed on its own, so the 'P' survives a failure later in the send, and Resolve accepts the
// manifest afterwards.
const char* const kSqlProcessamentoMDFe =
    "BEGIN\n  UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'P', USUARIO_TRANSMISSAO = :usuario\n"
    "   WHERE ID_MDFE = :id_mdfe;\n  COMMIT;\nEND;";
// Stores the XML alone. The situation is written by a separate block, so either of the two can be
// saved without the other.
const char* const kSqlXmlMDFe =
    "BEGIN\n  UPDATE KORDA_FIS.MDFE SET ARQUIVO_MDFE = :xml WHERE ID_MDFE = :id_mdfe;\n  COMMIT;\nEND;";
// The date arrives as text and has to follow this mask (day first, 24-hour time), or Oracle
// refuses the whole block and the row keeps its former state.
const char* const kSqlAutorizadoMDFe =
    "BEGIN\n  UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'A',\n"
    "         DATA_AUTORIZACAO = TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss'), NUMERO_PROTOCOLO = :protocolo\n"
    "   WHERE ID_MDFE = :id_mdfe;\n  COMMIT;\nEND;";
// The closing has its own protocol and user columns. NUMERO_PROTOCOLO, which the closing event and
// the driver inclusion send along, keeps the authorisation's number.
const char* const kSqlEncerradoMDFe =
    "BEGIN\n  UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'E',\n"
    "         DATA_ENCERRAMENTO = TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss'),\n"
    "         NUMERO_PROTOCOLO_ENCERRAMENTO = :protocolo, USUARIO_ENCERRAMENTO = :usuario\n"
    "   WHERE ID_MDFE = :id_mdfe;\n  COMMIT;\nEND;";

// A state with its date and protocol (and the user, when the block names one).
void GravarProtocoloMDFe(const char* sql, double id, const std::string& data, const std::string& protocolo,
                         const std::string& prefixo) {
  // Shared by the authorised and the closed blocks. Both must name :data, :protocolo and :id_mdfe,
  // since these are bound without a check.
  Edoc::executarBlocoSituacao(sql, prefixo, [&](db::TQuery& q) {
    q.ParamByName("data").SetAsString(data);
    q.ParamByName("protocolo").SetAsString(protocolo);
    // Only the closing block names :usuario. The look-up lets the authorisation block pass through
    // the same code without it.
    if (q.Params().FindParam("usuario")) q.ParamByName("usuario").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
    q.ParamByName("id_mdfe").SetAsFloat(id);
  });
}

// The short-lived query serves only to reach the connection behind "Data_Base", the one on which
// the closing and the driver inclusion open, commit and roll back their transactions.
db::TDatabase& Banco() { return db::TQuery("Data_Base").Database(); }

// Whether the document server already registered this driver's inclusion on the manifest (an
// earlier answer was lost after the work): the manifest's events at the server, by key.
bool CondutorRegistrado(TF_eDoc_Nativo& f, const std::string& chave, const std::string& cpf) {
  std::string resposta;
  try {
    // Asks for the manifest's events by key. Each line of the answer is read as one event, with
    // its fields split by the server's delimiter.
    resposta = f.getEdoc(GestorEdoc::CaminhoEventos(chave));
  } catch (const std::exception&) {
    // A failed look-up counts as "not registered". The caller then goes on to send the event, and
    // an inclusion that did exist shows up there as a duplicate.
    return false;
  }
  // An error text from the server is not a list of events, so it is not searched. The answer is
  // again "not registered", without an exception.
  if (Edoc::validaExceptionSemRetornarExcecao(resposta)) return false;
  rtl::TStringList linhas;
  linhas.SetText(resposta);
  for (const std::string& linha : linhas.Lines()) {
    const std::vector<std::string> campos = GestorEdoc::DividirCampos(linha, f.delimitadorEdoc());
    // Fields count from zero: the third must be "ICO", the fifth "135" (event registered), and the
    // line needs at least seven. The CPF is sought in the whole line together with its tags, so a
    // number that merely contains the same digits does not match. An "ICO" line with another
    // status, or for another driver, is passed over.
    if (campos.size() > 6 && campos[2] == "ICO" && campos[4] == "135" &&
        linha.find("<CPF>" + cpf + "</CPF>") != std::string::npos)
      return true;
  }
  return false;
}

// The driver-inclusion event's sequence numbers tried before giving up on duplicates (573).
constexpr int kTentativasSequenciaCondutor = 20;

// The builder's settings: the technical responsible's CSRT the screen hands over (a secret, only
// hashed with the manifest's key).
class ConfiguracaoTx2MDFe : public Edoc::IConfiguracaoTx2MDFe {
 public:
  // Keeps its own copy of the secret, so the string given by the screen need not outlive the
  // builder's run.
  explicit ConfiguracaoTx2MDFe(std::string csrt) : csrt_(std::move(csrt)) {}
  std::string CSRT() const override { return csrt_; }

 private:
  std::string csrt_;
};

// The synchronous answer's own status is the batch's ("104 Arquivo processado"): the manifest's
// outcome is its protocol's (protMDFe), when the answer carries one.
void lerProtocoloMDFe(const std::string& resposta, TRetornoManager& lido) {
  // The tag is sought without its closing ">" because infProt may carry an attribute. When the
  // block is missing, the method leaves the record as it was, and the batch's status stands.
  const std::size_t p = resposta.find("<infProt");
  const std::size_t f = resposta.find("</infProt>");
  if (p == std::string::npos || f == std::string::npos) return;
  const std::string inf = resposta.substr(p, f - p);
  // Overwrites what the batch reader stored, so this has to run after it. With a batch status of
  // 104 and a protocol status of 100, situacao goes from "104" to "100", and the later conversion
  // works on the manifest's own result.
  lido.situacao = U_RetornoEdoc::extrairValorTag(inf, "<cStat", "</cStat");
  lido.descricaoSituacao = U_RetornoEdoc::extrairValorTag(inf, "<xMotivo", "</xMotivo");
  lido.protocolo = U_RetornoEdoc::extrairValorTag(inf, "<nProt", "</nProt");
  lido.dataAutorizacao =
      U_RetornoEdoc::formatarDataHoraRetorno(U_RetornoEdoc::extrairValorTag(inf, "<dhRecbto", "</dhRecbto"));
  // The key is replaced only when the protocol names one, so an answer without it does not erase
  // the key already read.
  const std::string chave = U_RetornoEdoc::extrairValorTag(inf, "<chMDFe", "</chMDFe");
  if (!chave.empty()) lido.chaveAcesso = chave;
}

// The closing event's protocol and registration time, from a query answer (the manifest's events)
// or the event's own answer, when the record lacks them.
void lerEncerramentoMDFe(const std::string& texto, TRetornoManager& r) {
  // A closing protocol already present wins. This lets the method run on several answers in turn:
  // encerrarMDFe calls it after consultarMDFe has already done so.
  if (!r.protocoloEncerramento.empty()) return;
  // Nothing is read unless the text holds an event of the closing type, so the protocol of a
  // driver inclusion is not taken for a closing.
  std::size_t p = texto.find("<tpEvento>110112</tpEvento>");
  if (p == std::string::npos) return;
  // The event request carries an nProt too, the manifest's authorisation protocol. Moving on to
  // the event's answer, when one follows, makes the first nProt found the closing's own.
  const std::size_t ret = texto.find("<retEventoMDFe", p);
  if (ret != std::string::npos) p = ret;
  const std::string resto = texto.substr(p);
  // Only 135, event registered, counts. With any other status the record keeps its closing
  // protocol and date empty.
  if (U_RetornoEdoc::extrairValorTag(resto, "<cStat", "</cStat") != "135") return;
  r.protocoloEncerramento = U_RetornoEdoc::extrairValorTag(resto, "<nProt", "</nProt");
  r.dataEncerramento =
      U_RetornoEdoc::formatarDataHoraRetorno(U_RetornoEdoc::extrairValorTag(resto, "<dhRegEvento", "</dhRegEvento"));
}

// Copies the ids out before the caller moves or reopens the queries, and leaves the cursor on the
// first row. An empty query gives an empty list.
std::vector<double> IdsMDFe(db::TQuery& rows) {
  std::vector<double> ids;
  for (rows.First(); !rows.Eof(); rows.Next()) ids.push_back(Numero(rows, "ID_MDFE"));
  rows.First();
  return ids;
}

}  // namespace

// ---- the tab

void TF_eDoc_Nativo::verificarMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem) {
  // Counts first, and builds the grid only when there is something to show. With a count of zero
  // the tab is hidden and no list query is opened.
  db::TQuery q("Data_Base");
  AbrirMDFeRomaneioViagem(q, kSqlVerificaFatViaMDFe, sequencial_romaneio, id_cte_viagem);
  if (q.Fields(0)->AsInteger() > 0) habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
  else TabSheetMDFe->TabVisible = false;
}

// Points Q_MDFe at the statement for the load manifest or trip. reselecionarMDFe later closes and
// opens that same query, so the list comes back with these rows and not with those of IN-list key
// 16.
void TF_eDoc_Nativo::habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem) {
  // Has to come before the list is opened: on its first run it puts kSqlMDFe into Q_MDFe and would
  // overwrite the text set by the next call.
  criarListaMDFe();
  AbrirMDFeRomaneioViagem(Q_MDFe, kSqlMDFeRomaneioViagem, sequencial_romaneio, id_cte_viagem);
  // The count and the list are separate statements, so the tab's visibility follows the rows
  // actually read.
  TabSheetMDFe->TabVisible = !Q_MDFe.IsEmpty();
}

void TF_eDoc_Nativo::criarListaMDFe() {
  // The grid pointer marks the work as done. A second call returns here and leaves the query's
  // text, the columns and the button handlers as they are.
  if (cxGridDBTMDFe) return;
  Q_MDFe.SQL.SetText(kSqlMDFe);
  // The ticks are kept in the list's cache only.
  Q_MDFe.RequestLive = true;
  // SEL is a computed column with no field behind it in the table. Posting a tick must therefore
  // stay in the cache and not become an UPDATE.
  Q_MDFe.CachedUpdates = true;
  DS_MDFe.SetDataSet(&Q_MDFe);
  cxGridDBTMDFe = Componentes::Novo<ui::TDBGrid>(this, "cxGridDBTMDFe", TabSheetMDFe);
  cxGridDBTMDFe->Align = ui::TAlign::alClient;
  cxGridDBTMDFe->SetDataSource(&DS_MDFe);
  for (const auto& [campo, titulo] :
       std::initializer_list<std::pair<const char*, const char*>>{{"SEL", ""},
                                                                  {"NUMERO_MDFE", "Número"},
                                                                  {"SERIE", "Série"},
                                                                  {"DESCRICAO_SITUACAO", "Situação"},
                                                                  {"CHAVE_ACESSO", "Chave de Acesso"},
                                                                  {"ID_MDFE", "ID"}})
    cxGridDBTMDFe->AddColumn(campo, titulo);
  // The two values must match the 1 and 0 of the CASE in kSqlMDFe. That CASE also presets the
  // ticks: manifests in 'D' or 'P' come ticked, the others do not.
  auto* sel = cxGridDBTMDFe->ColumnByField("SEL");
  sel->CheckBox = true;
  sel->ValueChecked = "1";
  sel->ValueUnchecked = "0";
  btnEncerra->OnClick = [this](ui::TComponent*) { btnEncerraClick(); };
  btnInserirCondutor->OnClick = [this](ui::TComponent*) { btnInserirCondutorClick(); };
}

// Opens the screen for manifests alone: it builds the list, shows only its tab and buttons, loads
// the rows and then runs modally. The caller must have filled IN-list key 16 beforehand, since the
// list reads its ids from there.
void TF_eDoc_Nativo::gerenciarMDFe() {
  criarListaMDFe();
  mostrarSomenteAba(TabSheetMDFe);
  LblDanfeDacte->Caption = "DAMDFE";
  for (ui::TControl* c : {static_cast<ui::TControl*>(btnEncerra), static_cast<ui::TControl*>(btnPreview),
                          static_cast<ui::TControl*>(btnExporta)})
    c->Visible = true;
  for (ui::TControl* c : {static_cast<ui::TControl*>(btnComprovante), static_cast<ui::TControl*>(btnInutiliza),
                          static_cast<ui::TControl*>(btnDocumentos), static_cast<ui::TControl*>(btnTermoCompromisso),
                          static_cast<ui::TControl*>(BtnCertificados)})
    c->Visible = false;
  // The driver inclusion stays reachable: it has no other way in on this screen.
  btnInserirCondutor->Visible = true;
  // The close forces the statement to run again, so the list reflects the ids that key 16 holds
  // now.
  Q_MDFe.Close();
  Q_MDFe.Open();
  // With no closed manifest among the ids the user is told, the form is released and the modal
  // loop is not entered. The return keeps the code below from touching the released form.
  if (Q_MDFe.IsEmpty()) {
    avisar(kSemDocumentoProprio);
    Release();
    return;
  }
  abrirParametros();
  prepararFamilia("mdfe");
  ShowModal();
}

// Turns the ticks into the selection query that the operations work on. The result is a member of
// the form: callers must not free it, and the next call reloads it under anyone still holding the
// pointer.
db::TQuery* TF_eDoc_Nativo::selecionarMDFe() {
  // Without this the ids of the previous selection would stay under key 1 and join the new one.
  // When the list is closed, key 1 simply stays empty.
  U_KORDA::LimpaClausulaIn(1);
  if (Q_MDFe.Active()) {
    for (Q_MDFe.First(); !Q_MDFe.Eof(); Q_MDFe.Next())
      if (Numero(Q_MDFe, "SEL") == 1) U_KORDA::InsereClausulaIn(1, rtl::Variant(Numero(Q_MDFe, "ID_MDFE")));
    Q_MDFe.First();
  }
  // Reopened only after the ids are in place, so the statement runs against the new ticks. It also
  // brings the current situations from the database.
  Q_MDFeSelecionado.Close();
  Q_MDFeSelecionado.Open();
  return &Q_MDFeSelecionado;
}

// Reloads the visible list and restores the ticks of the rows just worked on. The reload resets
// SEL from the situation: manifest 501, sent and now 'A', would come back with 0, so it is found
// by its id and set to 1 again.
void TF_eDoc_Nativo::reselecionarMDFe(db::TQuery& rows) {
  try {
    // Read before anything is reopened, while the selection still has its rows.
    const std::vector<double> ids = IdsMDFe(rows);
    db::TQuery* lista = retornarListaAtiva();
    if (!lista) lista = &Q_MDFe;
    lista->Close();
    lista->Open();
    // Any transaction still open is dropped here. An operation must commit what it wants to keep
    // before it calls this method.
    if (Banco().InTransaction()) Banco().Rollback();
    // Another list may be the active one. It is refreshed as well, but the ticks below belong to
    // Q_MDFe alone.
    if (lista != &Q_MDFe) return;
    for (double id : ids) {
      try {
        // An id that is no longer listed ends the re-ticking; the ticks restored so far remain.
        if (!Q_MDFe.Locate("ID_MDFE", rtl::Variant(id))) break;
        Q_MDFe.Edit();
        Q_MDFe.FieldByName("SEL")->SetAsInteger(1);
        Q_MDFe.Post();
      } catch (const std::exception&) {
        break;
      }
    }
  } catch (const std::exception& e) {
    // Logged and not thrown, because the method is also called from catch blocks: an exception
    // leaving here would take the place of the error being reported.
    exibirLog(e.what(), ui::clBlack);
  }
}

// ---- the send

bool TF_eDoc_Nativo::verificaSelecaoMDFe(const std::string& operacao) {
  // The checks do not stop at the first failure, so the user sees each warning that applies in one
  // go. They read Q_MDFeSelecionado directly, which means selecionarMDFe must have run before.
  bool resultado = true;
  db::TQuery& q = Q_MDFeSelecionado;
  if (!q.Active() || q.IsEmpty()) {
    Aviso("Atenção! Selecione um MDFe para prosseguir! ");
    resultado = false;
  }
  // "E" (send) accepts only 'D'; any other operation, such as the "R" of Resolve, accepts only
  // 'P'. One row in another situation refuses the whole selection: a 'D' and a 'P' ticked together
  // can be neither sent nor resolved.
  const char* permitida = operacao == "E" ? "D" : "P";
  bool errada = false;
  if (q.Active())
    for (q.First(); !q.Eof(); q.Next()) errada = errada || Campo(q, "SITUACAO_MDFE") != permitida;
  if (q.Active()) q.First();
  if (errada) {
    Aviso(operacao == "E" ? "Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso "
                            "tenha MDFe em Processamento."
                          : "Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o botão enviar "
                            "caso tenha MDFe em Digitação.");
    resultado = false;
  }
  if (operacao == "E") {
    const Edoc::TFormaEmissao forma = retornarFormaEmissaoMDFe();
    // Form 2 is contingency and needs a reason, which is stored with the manifest. Blanks alone
    // count as no reason.
    if (forma.codigo == 2 && rtl::Trim(forma.MotivoContingencia).empty()) {
      Aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
      resultado = false;
    }
  }
  return resultado;
}

// Two gates come first, the invoices and the selection, and neither changes a row. Only then does
// the batch start, and the list is re-selected whether it succeeds or fails.
void TF_eDoc_Nativo::enviarMDFeFacade(db::TQuery& rows) {
  // Every selected manifest's load manifest is checked, not only the current row's.
  db::TQuery notas("Data_Base");
  notas.SQL.SetText(kSqlNotasPendentesMDFe);
  for (rows.First(); rows.Active() && !rows.Eof(); rows.Next()) {
    // Closed on each turn so that the next load manifest's number is bound to a statement that
    // runs anew.
    notas.Close();
    notas.ParamByName("sequencial_romaneio").SetAsFloat(Numero(rows, "SEQUENCIAL_ROMANEIO"));
    notas.Open();
    // One pending invoice stops the send of the whole selection, including manifests whose own
    // invoices are in order. Nothing has been transmitted or marked yet.
    if (!notas.IsEmpty()) {
      Aviso("Atenção! Não foi possível transmitir MDFe: Documento " + Campo(rows, "NUMERO_MDFE") + "\r" +
            "Possui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência.");
      rows.First();
      return;
    }
  }
  if (rows.Active()) rows.First();
  if (!verificaSelecaoMDFe("E")) return;
  try {
    iniciarOperacaoMDFe(rows);
    RichProgresso->Clear();
    TRetornoManager retorno;
    enviarLoteMDFe(rows, retorno);
    exibirLog("", ui::clBlack);
    reselecionarMDFe(rows);
  } catch (const std::exception& e) {
    // The list is re-selected before the error is written, so the red message ends the log even if
    // the reload logs something of its own.
    reselecionarMDFe(rows);
    exibirLog(e.what(), ui::clRed);
  }
}

void TF_eDoc_Nativo::enviarLoteMDFe(db::TQuery& rows, TRetornoManager& retorno) {
  // The local component is required only when the document server is not in use.
  if (!servidorEdoc() && !fvizMDFe) throw rtl::Exception("Componente MDF-e não disponível nesta instalação.");
  validarEnvioMDFe();
  exibirLog("Montando lote de envio MDFe...", ui::clBlack);
  // One number is drawn for the call and shared by its manifests, although each one is transmitted
  // by itself.
  const std::string lote = rtl::FormatFloat("0", U_KORDA::ProximoSequencial("KORDA_FIS.SQ_MDFE_NUMERO_LOTE"));
  try {
    // The manifests go one after the other, and an exception ends the loop. If 502 fails after
    // being marked, out of 501, 502 and 503, then 501 has its answer stored, 502 stays in 'P' for
    // Resolve and 503 is still in 'D'.
    for (double id : idsMDFeSelecionados(rows)) {
      // Also places the cursor on this manifest, since the log line and transmitirMDFe read its
      // number from the current row.
      if (!rows.Locate("ID_MDFE", rtl::Variant(id))) continue;
      Edoc::TMDFe m;
      m.id_mdfe = static_cast<int>(id);
      // Must precede gerarTx2MDFe: the text is built from the database, so the form of emission
      // has to be stored in the row by then.
      setarFormaEmissaoMDFe(m);
      // Marked before the text is built and sent. If the answer gets lost, the row is already in
      // 'P' and Resolve can ask what became of it.
      setarSituacaoMDFeProcessamento(id);
      gerarTx2MDFe(m, lote);
      exibirLog("MDFe " + Campo(rows, "NUMERO_MDFE") + " adicionado ao lote.", ui::clBlack);
      transmitirMDFe(rows, m, lote, retorno);
    }
    // Reached only when the loop ended without an exception, so a failed batch sends no e-mails.
    concluirLoteMDFe(rows, lote, retorno);
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

// Gives the selected ids in the list's order, which is the order the operations follow. An id must
// be in both the list and the selection to be returned; with the list closed the result is empty.
std::vector<double> TF_eDoc_Nativo::idsMDFeSelecionados(db::TQuery& rows) {
  std::vector<double> ids;
  if (ordemDeVistaMDFe() && cxGridDBTMDFe && Q_MDFe.Active()) {
    // The grid's rows as the user sees them (its sorting included), those of the selection.
    for (int linha : cxGridDBTMDFe->DisplayRows()) {
      // Display rows count from 0 and record numbers from 1, so display row 0 is record 1.
      Q_MDFe.SetRecNo(linha + 1);
      const double id = Numero(Q_MDFe, "ID_MDFE");
      // The search serves as a membership test, but it also moves the selection's cursor, which is
      // why the cursor goes back to the first row at the end.
      if (rows.Locate("ID_MDFE", rtl::Variant(id))) ids.push_back(id);
    }
    Q_MDFe.First();
  } else {
    // The grid's rows in the list's order; each is found in the selection by its id.
    for (Q_MDFe.First(); Q_MDFe.Active() && !Q_MDFe.Eof(); Q_MDFe.Next()) {
      const double id = Numero(Q_MDFe, "ID_MDFE");
      if (rows.Locate("ID_MDFE", rtl::Variant(id))) ids.push_back(id);
    }
    if (Q_MDFe.Active()) Q_MDFe.First();
  }
  if (rows.Active()) rows.First();
  return ids;
}

// Takes one manifest from TX2 text to stored answer. gerarTx2MDFe must have filled m first,
// because its lines and its access key are both used here.
void TF_eDoc_Nativo::transmitirMDFe(db::TQuery& rows, Edoc::TMDFe& m, const std::string&, TRetornoManager& retorno) {
  const double id = m.id_mdfe;
  rtl::TStringList trabalho;
  // The format line has to stand ahead of the manifest's own lines in the text handed to the
  // converter.
  trabalho.Add("Formato=tx2");
  for (const std::string& linha : m.MDFe->Lines()) trabalho.Add(linha);
  exibirLog("Enviando Lote...aguardando retorno da SEFAZ", ui::clBlack);
  // Conversion comes before signing because the signature covers the XML. A change to the XML
  // after this point would invalidate it.
  const std::string assinado = fvizMDFe->AssinarMDFe(fvizMDFe->ConverterTx2ParaXml(trabalho.Text()));
  const std::string resposta = fvizMDFe->EnviarMDFeSincrono(assinado);
  // An error answer throws here, before any result is stored, so the manifest remains in 'P'.
  Edoc::validaException(resposta, delimitador);
  TRetornoManager lido;
  U_RetornoEdoc::lerRetornoEnvioLote(resposta, lido);
  // Has to follow the batch reader, whose status for the batch it replaces with the manifest's
  // own.
  lerProtocoloMDFe(resposta, lido);
  if (lido.chaveAcesso.empty()) lido.chaveAcesso = m.chave_acesso;
  // The processed XML is read back from the component's folder, in a file named after the access
  // key. When nothing can be read, the XML already in the row is left alone and the rest of the
  // answer is still handled.
  const std::string xml = LerBytes(fvizMDFe->GetDiretorioXmlDestinatario() + m.chave_acesso + "-mdfe.xml");
  if (!xml.empty()) {
    gravarXmlMDFe(id, xml);
    lido.XML = Linhas(xml);
  }
  TRetornoManager r;
  // Turns the raw status codes into the situation letters that atualizarSituacaoMDFe and
  // exibirRetornoMDFe compare against.
  montarRetornoNFe(static_cast<int>(id), lido, r, m.descricaoFormaEmissao);
  if (!xml.empty()) r.xmlDestinatario = xml;
  r.numero_documento = Campo(rows, "NUMERO_MDFE");
  // Passing false means this is not a resolve: a refusal ('D') is shown in the log, but the row
  // keeps its 'P'.
  atualizarSituacaoMDFe(r, false);
  exibirRetornoMDFe(r);
  // Overwritten for each manifest, so after a batch the caller holds the answer of the last one
  // only.
  retorno = r;
}

// The selection is read again because the send has changed the situations. This runs before the
// list is reloaded, so the ticks are still those of the send.
void TF_eDoc_Nativo::concluirLoteMDFe(db::TQuery&, const std::string&, TRetornoManager&) {
  db::TQuery& sel = *selecionarMDFe();
  verificaSelecaoReenviarEmailMDFe(sel, true);
  gerenciaReenvioEmailsMDFe(sel, true);
}

// The secret comes from the NF-e component, not the MDF-e one. Without that component it is an
// empty string.
std::string TF_eDoc_Nativo::csrtMDFe() { return fvizNFe ? fvizNFe->GetCSRT() : std::string(); }

// "P" needs both a component and an environment of 0. A missing component gives "H", as does any
// other environment value.
std::string TF_eDoc_Nativo::ambienteMDFe() { return fvizMDFe && fvizMDFe->GetAmbiente() == 0 ? "P" : "H"; }

// The result comes back inside m, whose text lines and access key transmitirMDFe then uses. The
// settings object is a local handed to the builder, so it has to live until the call ends.
void TF_eDoc_Nativo::gerarTx2MDFe(Edoc::TMDFe& m, const std::string& lote) {
  ConfiguracaoTx2MDFe configuracao(csrtMDFe());
  Edoc::TOpcoesTx2MDFe opcoes;
  opcoes.ambiente = ambienteMDFe();
  Edoc::TGeradorTx2MDFe("Data_Base", configuracao, *flog, opcoes).gerarTx2MDFe(m, lote);
}

// The form chosen on the screen is applied to each manifest of the batch, replacing what its row
// held. Its description stays in m because the answer's colour and wording later depend on it.
void TF_eDoc_Nativo::setarFormaEmissaoMDFe(Edoc::TMDFe& m) {
  const Edoc::TFormaEmissao forma = retornarFormaEmissaoMDFe();
  Edoc::executarBlocoSituacao(kSqlFormaEmissaoMDFe, "Problemas ao setar a forma de Emissão do MDFe! ",
                              [&](db::TQuery& q) {
                                q.ParamByName("forma").SetAsInteger(forma.codigo);
                                q.ParamByName("justificativa").SetAsString(forma.MotivoContingencia);
                                q.ParamByName("id_mdfe").SetAsFloat(m.id_mdfe);
                              });
  m.descricaoFormaEmissao = forma.descricao;
}

// Also reached from atualizarSituacaoMDFe when an answer leaves the manifest in processing. The
// transmitting user is then written again with whoever is logged in at that moment.
void TF_eDoc_Nativo::setarSituacaoMDFeProcessamento(double id) {
  Edoc::executarBlocoSituacao(kSqlProcessamentoMDFe, "Problemas ao setar a MDFe em processamento\r",
                              [&](db::TQuery& q) {
                                q.ParamByName("usuario").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
                                q.ParamByName("id_mdfe").SetAsFloat(id);
                              });
}

void TF_eDoc_Nativo::gravarXmlMDFe(double id, const std::string& xml) {
  // An empty text must not replace an XML already stored.
  if (xml.empty()) return;
  Edoc::executarBlocoSituacao(kSqlXmlMDFe, "Problemas ao setar o XML no MDFe!\r", [&](db::TQuery& q) {
    // Bound as a memo because a whole XML document can outgrow a plain string parameter.
    q.ParamByName("xml").SetAsMemo(xml);
    q.ParamByName("id_mdfe").SetAsFloat(id);
  });
}

// Authorised and closed store a date and a protocol each (the closing also its user).
void TF_eDoc_Nativo::setarSituacaoMDFeAutorizado(const TRetornoManager& r) {
  // Expects the date in the form the SQL mask reads, which is what formatarDataHoraRetorno has to
  // deliver in dataAutorizacao.
  GravarProtocoloMDFe(kSqlAutorizadoMDFe, r.id_documento, r.dataAutorizacao, r.protocolo,
                      "Problemas ao setar a MDFe para Autorizada\r");
}

void TF_eDoc_Nativo::setarSituacaoMDFeEncerrado(const TRetornoManager& r) {
  // Uses the closing's own date and protocol, the pair that lerEncerramentoMDFe fills when the
  // query's record lacks them.
  GravarProtocoloMDFe(kSqlEncerradoMDFe, r.id_documento, r.dataEncerramento, r.protocoloEncerramento,
                      "Problemas ao setar a MDFe para Encerrada\r");
}

// The single place where an answer changes the row's situation. A letter not listed here, or an
// empty one, writes nothing. An answer of 'D' shows what the flag does: after a send the row stays
// in 'P', after a resolve it returns to 'D' and can be corrected and sent again.
void TF_eDoc_Nativo::atualizarSituacaoMDFe(const TRetornoManager& r, bool resolvendo) {
  const double id = r.id_documento;
  antesAtualizarSituacaoMDFe(r);
  if (r.situacao == "E") setarSituacaoMDFeEncerrado(r);
  else if (r.situacao == "A") setarSituacaoMDFeAutorizado(r);
  else if (r.situacao == "G") setarSituacaoMDFeDenegado(id);
  else if (r.situacao == "C") setarSituacaoMDFeCancelado(id, r.chaveAcesso, xmlCancelamentoMDFe(r), r.dataCancelamento);
  else if (r.situacao == "P") setarSituacaoMDFeProcessamento(id);
  // A manifest refused during a send stays in processing; only a resolve brings it back to typing.
  else if (r.situacao == "D" && resolvendo) {
    setarSituacaoMDFeDigitacao(id);
    descartarMDFe(r.chaveAcesso);
  }
}

void TF_eDoc_Nativo::exibirRetornoMDFe(const TRetornoManager& r) {
  const std::string inicio = "MDFe: " + r.numero_documento + " : Resultado: ";
  // A cancellation, or a manifest issued in contingency and still in 'P', is an expected outcome:
  // it is shown in green and without the return code.
  if (r.situacao == "C" || (r.situacao == "P" && r.descricaoFormaEmissao == "CONTINGENCIA")) {
    exibirLog(inicio + r.descricaoRetorno, ui::clGreen);
    return;
  }
  const std::string& s = r.situacao;
  // In the other cases 'P', 'D' and 'G' are red because the manifest was not authorised, 'A' and
  // 'E' are green, and an unknown situation is black.
  const ui::TColor cor = s == "P" || s == "D" || s == "G" ? ui::clRed : s == "A" || s == "E" ? ui::clGreen : ui::clBlack;
  exibirLog(inicio + rtl::Trim(r.codigoRetorno) + "  " + r.descricaoRetorno, cor);
}

// ---- resolve and query

void TF_eDoc_Nativo::resolverMDFeFacade(db::TQuery& rows) {
  RichProgresso->Clear();
  // Only form 1, normal emission, can be resolved. The check reads the form chosen on the screen,
  // not the one stored in each manifest.
  if (retornarFormaEmissaoMDFe().codigo != 1) {
    Aviso("Atenção! Somente é possível utilizar o Resolve no modo Normal!");
    return;
  }
  try {
    if (verificaSelecaoMDFe("R")) {
      iniciarOperacaoMDFe(rows);
      // resolverMDFe catches its own errors, so one manifest that fails does not keep the
      // following ones from being resolved, unlike in the send.
      for (double id : idsMDFeSelecionados(rows)) {
        rows.Locate("ID_MDFE", rtl::Variant(id));
        TRetornoManager r;
        resolverMDFe(static_cast<int>(id), Campo(rows, "CHAVE_ACESSO"), r, Campo(rows, "NUMERO_MDFE"));
        exibirLog("", ui::clBlack);
      }
      reselecionarMDFe(rows);
    }
  } catch (const std::exception& e) {
    reselecionarMDFe(rows);
    exibirLog(e.what(), ui::clRed);
  }
}

void TF_eDoc_Nativo::resolverMDFe(int id, const std::string& chave, TRetornoManager& retorno,
                                  const std::string& numero) {
  // An exception ends up in the log and goes no further. In that case retorno keeps what the
  // caller passed in.
  try {
    exibirLog("Consultando MDFe ...", ui::clBlack);
    TRetornoManager r;
    consultarMDFe(chave, r, id);
    const std::string& s = r.situacao;
    // An answer may bring no number or one made of zeros only, such as "000". The number from the
    // list then takes its place in the messages.
    if (r.numero_documento.empty() || r.numero_documento.find_first_not_of('0') == std::string::npos)
      r.numero_documento = numero;
    // These situations do not settle the manifest, so the record is built anew from the answer.
    // Any other letter is taken as final and only gets a default message when it has none.
    if (s == "P" || s.empty() || s == "REGISTRADA" || s == "ENVIADA" || s == "REJEITADA")
      r = resolverMDFeNoTransporte(id, chave, r);
    else if (r.descricaoRetorno.empty())
      r.descricaoRetorno = "MDFe Resolvido, faça as correções e transmita novamente";
    // Repeated because the branch above may have replaced the whole record, number included.
    if (r.numero_documento.empty() || r.numero_documento.find_first_not_of('0') == std::string::npos)
      r.numero_documento = numero;
    exibirLog("Processando retorno...", ui::clBlack);
    // Passing true allows a refused manifest to go back to typing, which a send does not do.
    atualizarSituacaoMDFe(r, true);
    exibirRetornoMDFe(r);
    retorno = r;
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
}

// Asks by access key and converts the answer into situation letters. Resolve uses it, and so does
// the closing to confirm its outcome.
void TF_eDoc_Nativo::consultarMDFe(const std::string& chave, TRetornoManager& retorno, double id) {
  if (!fvizMDFe) throw rtl::Exception("Componente MDF-e não disponível nesta instalação.");
  const std::string resposta = fvizMDFe->ConsultarMDFe(chave);
  TRetornoManager lido;
  try {
    U_RetornoEdoc::lerRetornoConsultaDocumento(resposta, lido);
  } catch (const std::exception&) {
    // Without a status in the text there is nothing to settle the manifest with, so the reader's
    // exception goes on to the caller.
    if (resposta.find("cStat") == std::string::npos) throw;
    // An answer the reader cannot take: the fields that settle the manifest, from the raw text.
    lido = TRetornoManager{};
    lido.situacao = U_RetornoEdoc::extrairValorTag(resposta, "<cStat", "</cStat");
    lido.protocolo = U_RetornoEdoc::extrairValorTag(resposta, "<nProt", "</nProt");
    lido.chaveAcesso = U_RetornoEdoc::extrairValorTag(resposta, "<chMDFe", "</chMDFe");
    lido.descricaoSituacao = U_RetornoEdoc::extrairValorTag(resposta, "<xMotivo", "</xMotivo");
  }
  // Later steps identify the document by its key, so the key asked for fills in when the answer
  // names none.
  if (lido.chaveAcesso.empty()) lido.chaveAcesso = chave;
  converterRetornoNFe(lido, retorno, id);
  // Comes after the conversion, which fills retorno. Only then can it be seen whether the closing
  // protocol is still missing.
  lerEncerramentoMDFe(resposta, retorno);
}

TRetornoManager TF_eDoc_Nativo::resolverMDFeNoTransporte(int id, const std::string&, const TRetornoManager& r) {
  exibirLog("Setando parâmetros ...", ui::clBlack);
  exibirLog("Resolvendo MDFe...", ui::clBlack);
  TRetornoManager m;
  // Built from the answer consultarMDFe already gave. The new record starts empty, so the number
  // is carried over on the next line when it was not filled.
  montarRetornoContingencia(id, r.descricaoSituacao, r, "", m);
  if (m.numero_documento.empty()) m.numero_documento = r.numero_documento;
  return m;
}

// ---- closing

std::string TF_eDoc_Nativo::encerrarMDFeNoTransporte(db::TQuery& q) {
  // Expects the row that encerrarMDFe opened with kSqlEncerramentoMDFe, from which all the event's
  // data come.
  if (!fvizMDFe) throw rtl::Exception("Componente MDF-e não disponível nesta instalação.");
  // The event's date and time already end with the time zone of the company's state, and the zone
  // is passed separately as well. The closing date is the one stored in the manifest or, when
  // there is none, the database's current day.
  return fvizMDFe->EncerrarMDFe(Campo(q, "CHAVE_ACESSO"), Campo(q, "NUMERO_PROTOCOLO"), Campo(q, "DATA_HORA_EVENTO"),
                                "1", Campo(q, "DATA_ENCERRAMENTO_MDFE"), Campo(q, "EMITENTE_UF_CODIGO_IBGE"),
                                Campo(q, "EMITENTE_MUNICIPIO_CODIGO"), Campo(q, "FUSO_HORARIO"), "");
}

void TF_eDoc_Nativo::btnEncerraClick() { encerrarFacade(); }

// Runs only with the manifest tab visible and after the user confirms. The buttons are disabled
// meanwhile, so a second operation cannot start on the same queries.
void TF_eDoc_Nativo::encerrarFacade() {
  if (!abaMDFeVisivel()) return;
  if (!Confirma("Deseja realmente Encerrar esta(s) MDFe(s)?")) return;
  RichProgresso->Clear();
  habilitarBotoes(false, false);
  // Stays null until the selection exists, so the error path knows whether there are rows to
  // re-select.
  db::TQuery* rows = nullptr;
  try {
    rows = selecionarMDFe();
    encerrarMDFeSelecionados(*rows);
  } catch (const std::exception& e) {
    if (rows) reselecionarMDFe(*rows);
    exibirLog("", ui::clRed);
    exibirLog(e.what(), ui::clRed);
  }
  // Reached after success and after a logged error alike, since the catch above does not throw
  // again.
  habilitarBotoes(true, false);
}

// A manifest that is not authorised only raises a warning and the loop goes on. A failed closing
// throws, which skips the remaining ones and leaves the re-selection to encerrarFacade.
void TF_eDoc_Nativo::encerrarMDFeSelecionados(db::TQuery& rows) {
  iniciarOperacaoMDFe(rows);
  for (double id : idsMDFeSelecionados(rows)) encerrarMDFe(id);
  reselecionarMDFe(rows);
}

void TF_eDoc_Nativo::encerrarMDFe(double id) {
  db::TQuery& q = Q_EncerramentoMDFe;
  q.Close();
  q.SQL.SetText(kSqlEncerramentoMDFe);
  q.ParamByName("id_mdfe").SetAsFloat(id);
  q.Open();
  // The situation is read from the database at this moment, not from the list, which may be out of
  // date. A manifest that is not found fails the test too, as its field is not "A".
  if (Campo(q, "SITUACAO_MDFE") != "A") {
    Aviso("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!");
    return;
  }
  db::TDatabase& base = Banco();
  try {
    exibirLog("Configurando Encerramento...", ui::clBlack);
    if (!base.InTransaction()) base.StartTransaction();
    exibirLog("Carregando dados Encerramento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    const std::string chave = Campo(q, "CHAVE_ACESSO");
    const std::string resposta = encerrarMDFeNoTransporte(q);
    Edoc::validaException(resposta, delimitador);
    // The document server's answer is a text line: it goes to the log as it came.
    if (servidorEdoc()) exibirLog(resposta, ui::clRed);
    exibirLog("Processando retorno...", ui::clBlack);
    // The transaction ends before the query by key, so it is not held open during that second
    // exchange. The closed state is written later by a block that commits itself.
    if (base.InTransaction()) base.Commit();
    TRetornoManager r;
    // The manifest's own situation decides whether the closing took effect, not the event's answer
    // alone.
    consultarMDFe(chave, r, id);
    r.numero_documento = rtl::FormatFloat("0", Numero(Q_MDFe, "NUMERO_MDFE"));
    // The list's current row may be another manifest, so the number taken above is replaced as
    // soon as this id is found in the list.
    if (Q_MDFe.Active() && Q_MDFe.Locate("ID_MDFE", rtl::Variant(id))) r.numero_documento = Campo(Q_MDFe, "NUMERO_MDFE");
    // Fills in the closing's protocol and date from the event's answer when the query did not
    // bring them, before they are stored.
    lerEncerramentoMDFe(resposta, r);
    // Only 'E' touches the row. If the event was refused and the query still says 'A', the row
    // stays as it is, and the log shows the refusal's reason in place of the query's text.
    if (r.situacao == "E") atualizarSituacaoMDFe(r, false);
    else {
      // The event was refused: its own answer says why.
      TRetornoManager evento;
      // Only an answer that begins as XML can go to the event reader; a text line from the
      // document server is skipped.
      if (!resposta.empty() && resposta[0] == '<') U_RetornoEdoc::lerRetornoEventoCancelamento(resposta, evento);
      if (!evento.descricaoRetorno.empty()) r.descricaoRetorno = evento.descricaoRetorno;
    }
    exibirRetornoMDFe(r);
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Ocorreu um erro durante o Encerramento da MDFe.") + "\r" +
                       "Verifique a mensagem destacada em vermelho no campo \"Progresso\" !",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    // Rolls back only while the transaction is still open, which it is no longer after the commit
    // above. The error is then thrown on, and encerrarFacade logs it and stops the remaining
    // closings.
    if (base.InTransaction()) base.Rollback();
    throw rtl::Exception(e.what());
  }
}

// ---- driver inclusion

void TF_eDoc_Nativo::btnInserirCondutorClick() {
  db::TQuery* rows = selecionarMDFe();
  try {
    incluirCondutorMDFe(*rows);
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
  // Runs after success and failure alike. It also rolls back any transaction left open, so
  // inclusions have to be committed by this point.
  reselecionarMDFe(*rows);
}

bool TF_eDoc_Nativo::pesquisarCondutor(rtl::Variant& codigo) {
  // When a look-up function has been assigned, it takes the place of the search dialog and
  // receives the same SQL.
  if (PesquisarCondutor) {
    codigo = PesquisarCondutor(kSqlPesquisaCondutor);
  } else {
    auto* p = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(this);
    try {
      codigo = p->Open(kSqlPesquisaCondutor, 1, 3, 0, C_PesquisaGlobal5::pgWordSearch, "");
    } catch (...) {
      // The dialog is freed on this path as well, before the exception goes on to the caller.
      p->Free();
      throw;
    }
    p->Free();
  }
  // A null code means that no driver was chosen, and the caller then leaves without doing
  // anything.
  return !codigo.IsNull();
}

void TF_eDoc_Nativo::incluirCondutorMDFe(db::TQuery& rows) {
  rtl::Variant codigo;
  if (!pesquisarCondutor(codigo)) return;
  db::TQuery& condutor = Q_DadosCondutorMDFe;
  condutor.Close();
  condutor.SQL.SetText(kSqlDadosCondutorMDFe);
  condutor.ParamByName("codigo_funcionario").SetAsFloat(codigo.AsFloat());
  condutor.Open();
  exibirLog("Configurando a Inserção do Condutor...", ui::clBlack);
  if (condutor.IsEmpty()) {
    exibirLog("Condutor " + rtl::VarToStr(codigo) + "não localizado...", ui::clRed);
    return;
  }
  // The connection has to be set up before the first request to the server, which is the events
  // look-up inside the loop.
  configurarConexaoEdoc();
  db::TDatabase& base = Banco();
  // Copied first because the loop moves the cursor of rows with Locate.
  const std::vector<double> ids = IdsMDFe(rows);
  for (double id : ids) {
    rows.Locate("ID_MDFE", rtl::Variant(id));
    // The first manifest that is not authorised ends the whole operation. Those handled before it
    // keep their driver, since each one is committed by itself.
    if (Campo(rows, "SITUACAO_MDFE") != "A") {
      Aviso("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!");
      RichProgresso->Clear();
      return;
    }
    try {
      exibirLog("Configurando a Inserção do Condutor...", ui::clBlack);
      // One transaction per manifest, so an error undoes only the current one.
      if (!base.InTransaction()) base.StartTransaction();
      db::TQuery& q = Q_EncerramentoMDFe;
      q.Close();
      q.SQL.SetText(kSqlEncerramentoMDFe);
      q.ParamByName("id_mdfe").SetAsFloat(id);
      q.Open();
      exibirLog("Carregando dados Condutor...", ui::clBlack);
      exibirLog("Recebendo Retorno...", ui::clBlack);
      const std::string chave = Campo(q, "CHAVE_ACESSO"), cpf = Campo(condutor, "CPF_CNPJ");
      // Asked before sending, so repeating the operation after a lost answer does not register the
      // same driver twice.
      if (CondutorRegistrado(*this, chave, cpf)) {
        // Already at the server: no second event; the row is stored unless it is there.
        if (!condutorGravado(condutor, id)) gravarCondutorMDFe(condutor, id);
        if (base.InTransaction()) base.Commit();
        exibirLog("Condutor " + Campo(condutor, "NOME") + " já incluído na MDFe " + Campo(rows, "NUMERO_MDFE") + ".",
                  ui::clGreen);
        continue;
      }
      // A sequence the manifest already used answers 573: the next one is tried, a bounded number
      // of times. Name and CPF go URL-encoded (a name may hold "&").
      std::string resposta;
      // Needed because resposta is still empty when the events confirm the inclusion. The check
      // for 135 further down would otherwise take it for a refusal.
      bool registradoSemResposta = false;
      // Counts the requests without an answer across all sequences of this manifest and is not
      // reset, so the second one ends the attempt.
      int semResposta = 0;
      // Has no condition of its own and leaves only by break or exception. If sequences 1 and 2
      // are already used, both answer 573, the third answers 135, and the driver is then stored.
      for (int sequencia = 1;; ++sequencia) {
        try {
          resposta = postEdoc("/EdocAPIWeb/mdfe/inccond",
                              {"ChaveNota=" + GestorEdoc::CodificarUrl(chave) +
                               "&DHEvento=" + GestorEdoc::CodificarUrl(Campo(q, "DATA_HORA_EVENTO")) +
                               "&NumProtocolo=" + GestorEdoc::CodificarUrl(Campo(q, "NUMERO_PROTOCOLO")) +
                               "&SequenciaEvento=" + std::to_string(sequencia) + "&Documento=ICO" +
                               "&NomeCondutor=" + GestorEdoc::CodificarUrl(Campo(condutor, "NOME")) +
                               "&CPFCondutor=" + GestorEdoc::CodificarUrl(cpf)});
        } catch (const std::exception&) {
          // No answer: the server's events say whether the inclusion was made; when it was not,
          // the same sequence is asked once more.
          if (CondutorRegistrado(*this, chave, cpf)) {
            registradoSemResposta = true;
            break;
          }
          if (++semResposta > 1) throw;
          // Offsets the loop's increment: at sequence 3 it goes down to 2 and back up to 3, so the
          // same number is asked again.
          --sequencia;
          continue;
        }
        Edoc::validaException(resposta, delimitador);
        const std::vector<std::string> campos = GestorEdoc::DividirCampos(resposta, delimitadorEdoc());
        // The code must be a whole field of the answer. The digits 573 inside a key or protocol do
        // not count.
        const bool duplicado = std::find(campos.begin(), campos.end(), "573") != campos.end();
        if (!duplicado) break;
        // With the limit at 20, a duplicate answer to sequence 20 raises the error and number 21
        // is not tried.
        if (sequencia >= kTentativasSequenciaCondutor)
          throw rtl::Exception("Atenção! O evento de inclusão de condutor da MDFe " + Campo(rows, "NUMERO_MDFE") +
                               " foi recusado como duplicado em todas as " +
                               std::to_string(kTentativasSequenciaCondutor) + " sequências tentadas.");
      }
      // A refused event is no inclusion: the driver is stored only when the event was registered.
      const std::vector<std::string> campos = GestorEdoc::DividirCampos(resposta, delimitadorEdoc());
      // The inclusion is accepted on a field equal to 135 or on the server's list of events.
      // Anything else throws, with the server's own text in the message.
      if (!registradoSemResposta && std::find(campos.begin(), campos.end(), "135") == campos.end())
        throw rtl::Exception("Atenção! A inclusão do condutor na MDFe " + Campo(rows, "NUMERO_MDFE") +
                             " foi recusada: " + resposta);
      // Stored only after the server has the event. Should the insert fail, the next run finds the
      // event registered and stores just the missing row.
      gravarCondutorMDFe(condutor, id);
      if (base.InTransaction()) base.Commit();
      exibirLog("Condutor " + Campo(condutor, "NOME") + " incluído na MDFe " + Campo(rows, "NUMERO_MDFE") + ".",
                ui::clGreen);
    } catch (const std::exception& e) {
      // Takes back an insert not yet committed. The event at the server is not undone by this.
      if (base.InTransaction()) base.Rollback();
      throw rtl::Exception(e.what());
    }
  }
}

// Looks the driver up by CPF, not by entity, because the CPF is also what identifies the driver in
// the server's events.
bool TF_eDoc_Nativo::condutorGravado(db::TQuery& condutor, double id) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kSqlCondutorGravadoMDFe);
  q.ParamByName("id_mdfe").SetAsFloat(id);
  q.ParamByName("cpf").SetAsString(Campo(condutor, "CPF_CNPJ"));
  q.Open();
  return Numero(q, "QTDE") > 0;
}

// Uses the current row of condutor, which must not be empty. It does not commit: the caller's
// transaction decides whether the row stays.
void TF_eDoc_Nativo::gravarCondutorMDFe(db::TQuery& condutor, double id) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kSqlGravarCondutorMDFe);
  q.ParamByName("id_mdfe").SetAsFloat(id);
  q.ParamByName("id_entidade").SetAsFloat(Numero(condutor, "ID_ENTIDADE"));
  q.ParamByName("nome").SetAsString(Campo(condutor, "NOME"));
  q.ParamByName("cpf").SetAsString(Campo(condutor, "CPF_CNPJ"));
  q.ExecSQL();
}

// ---- the check the cancellations make

bool TF_eDoc_Nativo::possuiMDFeAtivo(double id_cte, double id_nota_fiscal) {
  // The query is a member, not a local, so the caller can still read the manifest it stops on. Its
  // text and both parameters are set again on each call.
  Q_MDFeDocumentos.Close();
  Q_MDFeDocumentos.SQL.SetText(Edoc::sql::kMDFeDocumentos);
  Q_MDFeDocumentos.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  Q_MDFeDocumentos.ParamByName("id_cte").SetAsFloat(id_cte);
  Q_MDFeDocumentos.Open();
  // Any manifest in force counts, not only the first one listed (a cancelled manifest may stand
  // beside the one that replaced it); the query stays on it for the caller's message.
  for (Q_MDFeDocumentos.First(); !Q_MDFeDocumentos.Eof(); Q_MDFeDocumentos.Next()) {
    const std::string s = Campo(Q_MDFeDocumentos, "SITUACAO_MDFE");
    // Only typing and cancelled are let pass. A manifest in 'P' counts as well, since its
    // authorisation may already exist without having been read. When the method returns false, the
    // query stands past its last row.
    if (s != "D" && s != "C") return true;
  }
  return false;
}

// Pairs each complete statement with a name, so that callers can reach the SQL that is otherwise
// private to this unit. The list is kept by hand: a statement added above appears here only if it
// is entered too. Fragments such as kSqlRomaneioMestre are left out because they cannot run alone.
std::vector<std::pair<std::string, std::string>> TF_eDoc_Nativo::SqlDoMDFe() {
  return {{"Q_MDFe", kSqlMDFe},
          {"Q_VerificaFatVia_MDFe", kSqlVerificaFatViaMDFe},
          {"Q_MDFeRomaneioViagem", kSqlMDFeRomaneioViagem},
          {"Q_NotasPendentesMDFe", kSqlNotasPendentesMDFe},
          {"Q_EncerramentoMDFe", kSqlEncerramentoMDFe},
          {"Q_PesquisaCondutor", kSqlPesquisaCondutor},
          {"Q_DadosCondutorMDFe", kSqlDadosCondutorMDFe},
          {"Q_GravarCondutorMDFe", kSqlGravarCondutorMDFe},
          {"Q_CondutorGravadoMDFe", kSqlCondutorGravadoMDFe},
          {"Q_FormaEmissaoMDFe", kSqlFormaEmissaoMDFe},
          {"Q_ProcessamentoMDFe", kSqlProcessamentoMDFe},
          {"Q_XmlMDFe", kSqlXmlMDFe},
          {"Q_AutorizadoMDFe", kSqlAutorizadoMDFe},
          {"Q_EncerradoMDFe", kSqlEncerradoMDFe}};
}

}  // namespace U_eDoc_Nativo
