// The point of sale's coupons through the document server: the set-up from the company's or the
// point of sale's parameters, the coupon log, the query by access key and the coupon's states,
// resolve and discard, cancellation together with the database, number voiding, printing by the
// terminal's print form, the e-mail, and the CF-e SAT coupons through the terminal's SAT host.
#include <exception>
#include <filesystem>
#include <fstream>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/control/U_SAT.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/CuponsNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

using U_KORDA::TRetornoManager;
using namespace campos;
using namespace cupons;

namespace {

// The point of sale's parameters of a company (any terminal for SEQUENCIAL_PDV 0).
const char* const kSqlParametrosNFCe =
    "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,\n"
    "       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.VERSAO_XML_NFCE, P.VERSAO_XML,\n"
    "       KORDA_PDV.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC, V.NFCE_IMPRESSORA, V.FORMA_IMPRESSAO,\n"
    "       P.SERIE_NOTA, P.SERIE_NFE, P.CONTINGENCIA_FORMA,\n"
    "       CASE WHEN NVL(P.TIPO_EMISSAO_CONTINGENCIA, 0) = 0 THEN 9 ELSE P.TIPO_EMISSAO_CONTINGENCIA END\n"
    "         TIPO_EMISSAO_CONTINGENCIA,\n"
    "       NVL(P.CONTINGENCIA_MOTIVO, 'Contingência OFFLINE configurada automaticamente pelo sistema')\n"
    "         CONTINGENCIA_MOTIVO\n"
    "  FROM KORDA_PDV.PARAMETRO_EMPRESA P\n"
    "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_PDV.PDV V ON V.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "                           AND (V.SEQUENCIAL_PDV = :SEQUENCIAL_PDV OR :SEQUENCIAL_PDV = 0)\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    " ORDER BY V.SEQUENCIAL_PDV";

// Read by cancelarCupom before anything is changed: SITUACAO decides whether the cancellation may
// go on, and CHAVE_ACESSO is the key handed to its callback.
const char* const kSqlCancelamentoNFCe =
    "SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO, CHAVE_ACESSO, ID_CUPOM\n"
    "  FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM";

// Counts the closings of the coupon's own terminal made at or after the coupon's creation. A
// coupon created at 10:00 with a closing at 22:00 that day counts 1 and can no longer be
// cancelled, while a closing at 08:00 that morning does not count.
const char* const kSqlFechamentoCaixa =
    "SELECT COUNT(*) QTDE FROM KORDA_PDV.FECHAMENTO F, KORDA_PDV.CUPOM C\n"
    " WHERE C.ID_CUPOM = :P_ID_CUPOM AND F.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV\n"
    "   AND F.DATA_FECHAMENTO >= C.CRIACAO_DATA";

// Unlike the three blocks below, this one has no COMMIT, because cancelarCupom decides between
// commit and rollback once the server has answered. The EXISTS is not tied to the coupon: one
// active payment form with code '05' is enough for all the coupon's receipts to be marked as not
// sent.
const char* const kSqlCancelado =
    "BEGIN\n"
    "  UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'C',\n"
    "         CANCELAMENTO_DATA = TO_DATE(:data, 'DD/MM/YYYY HH24:MI:ss'),\n"
    "         CANCELAMENTO_MOTIVO = :motivo, CANCELAMENTO_USER = :usuario, SITUACAO_WS_OFFLINE = 'P'\n"
    "   WHERE ID_CUPOM = :id_cupom;\n"
    "  UPDATE KORDA_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 0\n"
    "   WHERE ID_CUPOM = :id_cupom\n"
    "     AND EXISTS (SELECT 1 FROM KORDA_PDV.FORMA_PAGAMENTO F\n"
    "                  WHERE F.CODIGO_FORMA_PGTO_SEFAZ = '05' AND F.ATIVO = 1);\n"
    "END;";

// Writes the state, protocol, date and key in one block, so an authorised row is not left without
// its protocol. The COMMIT also ends whatever the same session has pending, so the block does not
// belong inside a transaction that may still be rolled back.
const char* const kSqlAutorizado =
    "BEGIN\n"
    "  UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'A', NUMERO_PROTOCOLO = :protocolo,\n"
    "         DATA_AUTORIZACAO = TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'), CHAVE_ACESSO = :chave\n"
    "   WHERE ID_CUPOM = :id_cupom;\n"
    "  COMMIT;\n"
    "END;";

const char* const kSqlSituacao =
    "BEGIN\n"
    "  UPDATE KORDA_PDV.CUPOM SET SITUACAO = :situacao WHERE ID_CUPOM = :id_cupom;\n"
    "  COMMIT;\n"
    "END;";

// The COMMIT here takes in the cancellation pending on the same session. CancelarNFCe therefore
// runs this block only after the query by key has given state "C", when there is nothing left to
// roll back.
const char* const kSqlProtocoloCancelamento =
    "BEGIN\n"
    "  UPDATE KORDA_PDV.CUPOM SET CANCELAMENTO_PROTOCOLO = :protocolo WHERE ID_CUPOM = :id_cupom;\n"
    "  COMMIT;\n"
    "END;";

// Gives the text form that the TO_DATE masks of the statements above expect: day first, 24-hour
// clock, with "nn" for the minutes, since "mm" is the month in this mask. Seven minutes past two
// in the afternoon ends in "14:07:00".
std::string DataHora(rtl::TDateTime d) { return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", d); }

// The scheme and host of an address ("http://127.0.0.1" of "http://127.0.0.1:8080/x"), upper-cased
// for the comparison; empty when it has no scheme.
std::string HostDoEndereco(const std::string& endereco) {
  const std::size_t p = endereco.find("://");
  if (p == std::string::npos) return {};
  const std::size_t fim = endereco.find_first_of(":/?#", p + 3);
  return rtl::UpperCase(endereco.substr(0, fim));
}

// No answer from the server (time-out, refused, an HTTP error): it may well have settled the
// coupon, which therefore stays as it is.
class ESemResposta : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Runs one request and turns any standard exception from it into ESemResposta, passing its result
// through unchanged. Wrap only the exchange with the server: a refusal found in an answer that did
// arrive must keep its own type, because ResolverNFCe treats the two cases in opposite ways.
template <class F>
auto SemResposta(F&& pedido) {
  try {
    return pedido();
  } catch (const std::exception& e) {
    throw ESemResposta(e.what());
  }
}

}  // namespace

// The pairs use the same constants that the methods run, so an edit to a statement shows up here
// without a second change. A new name has to be added by hand.
std::vector<std::pair<std::string, std::string>> TF_eDoc_Nativo::SqlDosCupons() {
  return {{"Q_Parametros_NFCe_DBE", kSqlParametrosNFCe}, {"Q_NFCe", kSqlNFCe},
          {"Q_Cancelamento_NFCe", kSqlCancelamentoNFCe}, {"verificarFechamentoCaixa", kSqlFechamentoCaixa},
          {"setarSituacaoCupomCancelado", kSqlCancelado}, {"setarSituacaoCupomAutorizado", kSqlAutorizado},
          {"setarSituacaoCupom", kSqlSituacao},           {"setarProtocoloCancelamentoCupom", kSqlProtocoloCancelamento}};
}

// Picks the parameter query that setarParametrosEDocNFCe opened last, so that method has to run
// before any caller reads a field. The null check covers a tcDBE connection whose query has not
// been created yet, in which case Q_Parametros serves.
db::TQuery& TF_eDoc_Nativo::parametrosCupom() {
  return FtipoConexao == Edoc::tcDBE && Q_Parametros_NFCe_DBE ? *Q_Parametros_NFCe_DBE : Q_Parametros;
}

// The form that holds the connection is fetched on first use and kept in fPDV. Many methods call
// this and ignore the result: they need the form to be there before their query on kAliasPDV runs.
db::TDatabase& TF_eDoc_Nativo::conexaoPDV() {
  if (!fPDV) fPDV = U_SAT::UsarFormulario();
  return *fPDV->ConexaoPDV;
}

// ---- set-up and log

void TF_eDoc_Nativo::setarParametrosEDocNFCe(int empresa, Edoc::TTipoConexao tipoConexao, double Sequencial_PDV,
                                             Edoc::TOrigemEnvio_Log Origem_Envio_log) {
  // Kept first, and even when no parameters are found, because parametrosCupom chooses its query
  // by it.
  FtipoConexao = tipoConexao;
  db::TQuery* q = &Q_Parametros;
  if (tipoConexao == Edoc::tcBDE) {
    Q_Parametros.Close();
    Q_Parametros.ParamByName("codigo_empresa").SetAsInteger(empresa);
    Q_Parametros.Open();
  } else {
    conexaoPDV();
    // The query is created once and reused. It is closed before the new parameters are set, so a
    // second call with another company or terminal reads fresh rows.
    if (!Q_Parametros_NFCe_DBE) {
      Q_Parametros_NFCe_DBE = std::make_unique<db::TQuery>(U_SAT::kAliasPDV);
      Q_Parametros_NFCe_DBE->SQL.SetText(kSqlParametrosNFCe);
    }
    Q_Parametros_NFCe_DBE->Close();
    Q_Parametros_NFCe_DBE->ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
    // With 0 the join brings every terminal of the company, ordered by number, and the first row
    // is the one read. With terminals 2 and 5, the printer and the print form are those of
    // terminal 2. A terminal that does not exist still gives the company's row, with the
    // terminal's columns null.
    Q_Parametros_NFCe_DBE->ParamByName("SEQUENCIAL_PDV").SetAsFloat(Sequencial_PDV);
    Q_Parametros_NFCe_DBE->Open();
    q = Q_Parametros_NFCe_DBE.get();
  }
  // Without a parameter row the connection settings and the log's origin stay as an earlier call
  // left them. No error is raised, so the caller gets no sign of it.
  if (q->IsEmpty()) return;
  const GestorEdoc::TParametrosGestor p{Campo(*q, "EDOC_HOST"),    Campo(*q, "EDOC_PORTA"),
                                        Campo(*q, "EDOC_GRUPO"),   Campo(*q, "EDOC_USUARIO"),
                                        Campo(*q, "EDOC_SENHA"),   Campo(*q, "EDOC_DELIMITADOR"),
                                        Campo(*q, "CNPJ")};
  GestorEdoc::ConfigurarConexao(IdHTTP1, p, ServerURL, delimitador);
  fOrigemEnvioNota = Origem_Envio_log;
}

// Writes the coupon's log and shows the line on the panel. From the oeGerenciadoreDOC origin
// nothing reaches the database until the special text "Gravar" arrives; from the other origins
// each call with a coupon id updates the row. An id of 0 means panel only.
void TF_eDoc_Nativo::RegistrarLogNFCe(const std::string& Ocorrencia, ui::TRichEdit* mmFita, double idCupom) {
  const bool gravar = Ocorrencia == "Gravar";
  if (fOrigemEnvioNota != Edoc::oeGerenciadoreDOC || gravar) {
    // This is the whole panel as it stands before Ocorrencia is added, so the row runs one line
    // behind the screen. A message is stored by the next call, which is one reason why the
    // operations end with a separator line after their last message.
    std::string texto = mmFita ? mmFita->PlainText() : "   ";
    if (idCupom > 0) {
      try {
        db::TQuery q(U_SAT::kAliasPDV);
        conexaoPDV();
        // The panel holds only the current session's lines, so a log already in the row is put in
        // front of them, separated by a line break, and not overwritten.
        if (fOrigemEnvioNota == Edoc::oeGerenciadoreDOC && gravar) {
          q.SQL.SetText("SELECT LOG_OPERACAO_VENDA FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = :id_cupom");
          q.ParamByName("id_cupom").SetAsFloat(idCupom);
          q.Open();
          const std::string anterior = q.IsEmpty() ? "" : Campo(q, "LOG_OPERACAO_VENDA");
          texto = anterior.empty() ? texto : anterior + "\r\n" + texto;
          q.Close();
        }
        // The log is kept as the panel shows it (UTF-8), never narrowed to a code page.
        const bool painel = mmFita || (fOrigemEnvioNota == Edoc::oeGerenciadoreDOC && gravar);
        // Chooses both the column and the content: the full panel text goes to LOG_OPERACAO_VENDA,
        // while a call without a panel stores just its own message in LOG_OPERACAO_ENVIO. Each
        // update replaces the column's former value.
        q.SQL.SetText(painel ? "UPDATE KORDA_PDV.CUPOM SET LOG_OPERACAO_VENDA = :texto WHERE ID_CUPOM = :id_cupom"
                             : "UPDATE KORDA_PDV.CUPOM SET LOG_OPERACAO_ENVIO = :texto WHERE ID_CUPOM = :id_cupom");
        q.ParamByName("texto").SetAsString(painel ? texto : Ocorrencia);
        q.ParamByName("id_cupom").SetAsFloat(idCupom);
        q.ExecSQL();
      } catch (const std::exception& e) {
        throw rtl::Exception(std::string("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: ") +
                             e.what());
      }
    }
  }
  // "Gravar" is a command and not a message, so it is not shown. ProcessMessages lets the panel
  // repaint during the long blocking requests, but it also dispatches other pending events, so
  // handlers can run in the middle of an operation that logs.
  if (mmFita && !gravar) {
    mmFita->AddLine("   " + Ocorrencia);
    ui::Application()->ProcessMessages();
  }
}

void TF_eDoc_Nativo::logCupom(ui::TRichEdit* mmFita, ui::TColor cor, const std::string& texto, double idCupom) {
  if (mmFita) {
    mmFita->SelAttributes.Color = cor;
    mmFita->SelAttributes.Bold = cor != ui::clBlack;
  }
  RegistrarLogNFCe(texto, mmFita, idCupom);
}

// ---- the query by key and the coupon's states

TRetornoManager TF_eDoc_Nativo::lerRetornoConsultaNFCe(const std::string& resposta) {
  TRetornoManager r = GestorEdoc::LerLinhaCupom(resposta, delimitadorEdoc());
  // The description costs a database query, so it is fetched only when the answer gave a state.
  if (!r.situacao.empty()) r.descricaoSituacao = buscarDescricaoSituacaoCupom(r.situacao);
  return r;
}

std::string TF_eDoc_Nativo::buscarDescricaoSituacaoCupom(const std::string& situacao) {
  try {
    db::TQuery q(U_SAT::kAliasPDV);
    conexaoPDV();
    q.SQL.SetText("SELECT SUBSTR(KORDA_PDV.DESCRICAO_SITUACAO(:situacao), 1, 100) DESCRICAO FROM DUAL");
    q.ParamByName("situacao").SetAsString(situacao);
    q.Open();
    return Campo(q, "DESCRICAO");
  } catch (const std::exception& e) {
    // The description is only for display, so a failure gives a notice and an empty text, and the
    // query by key that asked for it goes on with its result.
    Aviso(std::string("Ocorreu o seguinte erro ao buscar a situação da NFCe:") + e.what());
    return {};
  }
}

void TF_eDoc_Nativo::consultarNFCePorChave(const std::string& chave, Edoc::TTipoEnvioNFCe tipo, TRetornoManager& r,
                                           double idCupom) {
  const bool nfce = tipo == Edoc::teNFCE;
  const std::string resposta = getEdoc(
      "/EdocAPIWeb/" + Caminho(tipo) +
      "/consulta?limite=1&Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
      "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=" +
      (nfce ? "TvizNFCe" : "TvizNFe") + "&Filtro=chave=" + chave);
  // The assignment replaces the whole record, so the coupon's id must be set after it. The state
  // setters take their row from r.id_documento, and a lost id would make them update nothing
  // useful.
  r = lerRetornoConsultaNFCe(resposta);
  r.id_documento = idCupom;
  // Replaces the description with a fixed text when the document is authorised. The code "100" is
  // accepted in either field. For a coupon "150" adds that the authorisation came after the
  // deadline; for the other types both codes give the same text.
  if (r.descricaoRetorno == "100" || r.codigoRetorno == "100" || r.codigoRetorno == "150") {
    if (!nfce) r.descricaoRetorno = "Autorizado o uso da NFe";
    else if (r.codigoRetorno == "150") r.descricaoRetorno = "Autorizado o uso da NFCe, Autorização Fora Do Prazo";
    else r.descricaoRetorno = "Autorizado o uso da NFCe";
  }
}

TRetornoManager TF_eDoc_Nativo::ConsultarNFCe(double, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                                              Edoc::TTipoEnvioNFCe TipoEnvio) {
  // Shown only: these lines carry no coupon.
  logCupom(mmFita, ui::clBlack, kTracos, 0);
  logCupom(mmFita, ui::clBlack, "Consultando NFCe...", 0);
  logCupom(mmFita, ui::clBlack, "   Aguardando retorno da SEFAZ...", 0);
  TRetornoManager r;
  // The id 0 ends up in the result's id_documento, and the coupon row is not touched. A caller
  // that wants to pass this result to atualizarSituacaoCupom has to put the real id in first.
  consultarNFCePorChave(chave_Acesso, TipoEnvio, r, 0);
  logCupom(mmFita, ui::clBlack, "   " + r.descricaoRetorno, 0);
  logCupom(mmFita, ui::clBlack, "Término da Consulta.", 0);
  logCupom(mmFita, ui::clBlack, kTracos, 0);
  return r;
}

// Sets the state alone and commits at once, which would also commit a cancellation still waiting
// for the server's answer. The text in erro is put before the database's message, so it should
// name what the caller was trying to do.
void TF_eDoc_Nativo::setarSituacaoCupom(double idCupom, const char* situacao, const std::string& erro) {
  try {
    db::TQuery q(U_SAT::kAliasPDV);
    conexaoPDV();
    q.SQL.SetText(kSqlSituacao);
    q.ParamByName("situacao").SetAsString(situacao);
    q.ParamByName("id_cupom").SetAsFloat(idCupom);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(erro + e.what());
  }
}

void TF_eDoc_Nativo::setarSituacaoCupomAutorizado(const TRetornoManager& r) {
  try {
    db::TQuery q(U_SAT::kAliasPDV);
    conexaoPDV();
    q.SQL.SetText(kSqlAutorizado);
    q.ParamByName("protocolo").SetAsString(r.protocolo);
    // A date sent by the server is used as it came, so it must already be in the day-first form of
    // the TO_DATE mask. When it is empty, this machine's current time stands in for it.
    q.ParamByName("data").SetAsString(r.dataAutorizacao.empty() ? DataHora(rtl::Now()) : r.dataAutorizacao);
    q.ParamByName("chave").SetAsString(r.chaveAcesso);
    q.ParamByName("id_cupom").SetAsFloat(r.id_documento);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: ") + e.what());
  }
}

// Errors are left unwrapped here, unlike in the other setters: cancelarCupom catches them, rolls
// back and adds its own text. The date must come in the form that DataHora gives.
void TF_eDoc_Nativo::setarSituacaoCupomCancelado(double id_cupom, const std::string& data, const std::string& usuario,
                                                 const std::string& justificativa) {
  // No commit of its own: inside the cancellation's transaction it stands or falls with it.
  db::TQuery q(U_SAT::kAliasPDV);
  conexaoPDV();
  q.SQL.SetText(kSqlCancelado);
  q.ParamByName("data").SetAsString(data);
  q.ParamByName("motivo").SetAsString(justificativa);
  q.ParamByName("usuario").SetAsString(rtl::Trim(usuario));
  q.ParamByName("id_cupom").SetAsFloat(id_cupom);
  q.ExecSQL();
}

void TF_eDoc_Nativo::setarProtocoloCancelamentoCupom(double idCupom, const std::string& protocolo) {
  try {
    db::TQuery q(U_SAT::kAliasPDV);
    conexaoPDV();
    q.SQL.SetText(kSqlProtocoloCancelamento);
    q.ParamByName("protocolo").SetAsString(protocolo);
    q.ParamByName("id_cupom").SetAsFloat(idCupom);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(
        std::string("Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: ") + e.what());
  }
}

// Carries the state found at the server over to the coupon row, using the id and key inside r.
// States without a branch, such as "C", leave the row as it is.
void TF_eDoc_Nativo::atualizarSituacaoCupom(const TRetornoManager& r, ui::TRichEdit* mmFita,
                                            Edoc::TTipoEnvioNFCe tipo) {
  const std::string& s = r.situacao;
  const double id = r.id_documento;
  if (s == "A") {
    setarSituacaoCupomAutorizado(r);
  } else if (s == "G") {
    // The order matters: the first call stores protocol, date and key but also sets "A", and the
    // second puts "G" over it. The other way round, a denied coupon would end up as authorised.
    setarSituacaoCupomAutorizado(r);
    setarSituacaoCupom(id, "G", "Problemas ao setar a situação da NFCe para Denegada!\r");
  } else if (s == "P") {
    setarSituacaoCupom(id, "P", "Problemas ao setar a situação da NFCe para Em Processamento!\r");
  } else if (s == "D") {
    // The server discards first. If that fails the exception leaves before the row is changed, so
    // the row does not go back to "D" while the server still holds the document.
    DescartarNFCe(id, r.chaveAcesso, mmFita, tipo);
    setarSituacaoCupom(id, "D", "Problemas ao setar a situação da NFCe para Digitação\r");
  } else if (s == "R" || s == "ENVIADA" || s == "RECEBIDA" || s == "REGISTRADA" || s.empty()) {
    // Not authorised, or no state at all in the answer: the coupon goes back to "D".
    setarSituacaoCupom(id, "D", "Problemas ao setar a situação da NFCe para Digitação\r");
  }
}

void TF_eDoc_Nativo::GravarXMLRetornoSefaz(const std::string& xml, const std::string& retorno, double id_cupom) {
  try {
    db::TQuery q(U_SAT::kAliasPDV);
    conexaoPDV();
    q.SQL.SetText(
        "UPDATE KORDA_PDV.CUPOM SET XML_SEFAZ = :xml, RETORNO_SEFAZ = :retorno WHERE ID_CUPOM = :id_cupom");
    // Only the XML loses its CDATA wrapping; the return text is stored as it was received.
    q.ParamByName("xml").SetAsString(removerCDATA(xml));
    q.ParamByName("retorno").SetAsString(retorno);
    q.ParamByName("id_cupom").SetAsFloat(id_cupom);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Ocorreu o seguinte erro ao gravar o XML de retorno: ") + e.what());
  }
}

double TF_eDoc_Nativo::GerarNFCeNumeroLote(Edoc::TTipoEnvioNFCe TipoEnvio) {
  // Coupons have a numbering of their own; every other type draws from the NFE sequence.
  return U_KORDA::ProximoSequencial(TipoEnvio == Edoc::teNFCE ? "KORDA_PDV.SQ_NUMERO_LOTE_NFCE"
                                                              : "KORDA_PDV.SQ_NUMERO_LOTE_NFE");
}

void TF_eDoc_Nativo::TratarRejeicaoManagerNFCe(const std::string& retorno, double idCupom) {
  const std::string u = rtl::UpperCase(retorno);
  // The comparison ignores case but not accents, so the first text matches only an answer that
  // spells it without them. For any other answer the method does nothing.
  if (!Contem(u, "DATA-HORA DE EMISSAO ATRASADA") && !Contem(u, "EVIZMANNFCESTANDBYEXCEPTION")) return;
  db::TQuery q(U_SAT::kAliasPDV);
  conexaoPDV();
  // The condition on the current value leaves a row whose flag is not 1 untouched. There is no
  // commit here, so when the change becomes permanent depends on the connection.
  q.SQL.SetText(
      "UPDATE KORDA_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 0\n"
      " WHERE ID_CUPOM = :id_cupom AND RESOLVER_CONTINGENCIA_OFFLINE = 1");
  q.ParamByName("id_cupom").SetAsFloat(idCupom);
  q.ExecSQL();
}

// ---- resolve and discard

std::string TF_eDoc_Nativo::ResolverNFCe(double id_cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                                         Edoc::TTipoEnvioNFCe TipoEnvio) {
  std::string resultado;
  logCupom(mmFita, ui::clBlack, kTracos, id_cupom);
  logCupom(mmFita, ui::clBlack, "Consultando a " + Palavra(TipoEnvio) + "...", id_cupom);
  try {
    TRetornoManager r;
    // Wrapped, because a server that cannot be reached says nothing about the coupon: the first
    // catch below then leaves the row alone.
    SemResposta([&] { return consultarNFCePorChave(chave_Acesso, TipoEnvio, r, id_cupom); });
    const std::string& s = r.situacao;
    // Only documents that are still open at the server go on. For any other state the method logs
    // the reason, sends nothing and returns an empty text.
    if (s != "P" && s != "REGISTRADA" && s != "ENVIADA" && s != "RECEBIDA" && s != "REJEITADA") {
      logCupom(mmFita, ui::clBlack,
               "Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser "
               "resolvidos!",
               id_cupom);
    } else {
      logCupom(mmFita, ui::clBlack, "Resolvendo...", id_cupom);
      ui::Application()->ProcessMessages();
      const rtl::TDateTime inicio = rtl::Now();
      const std::string resposta = SemResposta([&] {
        return postEdoc("/EdocAPIWeb/" + Caminho(TipoEnvio) + "/resolve",
                        {"chaveNota=" + GestorEdoc::CodificarUrl(chave_Acesso)});
      });
      logCupom(nullptr, ui::clBlack,
               "Tempo de processamento Sefaz..: " + rtl::FormatDateTime("hh:nn:ss", rtl::Now() - inicio), 0);
      ui::Application()->ProcessMessages();
      // Kept before the answer is checked, so the caller gets the server's text even when
      // validaException raises on it and the handlers below take over.
      resultado = U_SAT::TF_SAT::ReplaceCaracteres(resposta);
      Edoc::validaException(resposta, delimitador);
      // The new state is asked for again and not read from the answer to "resolve". It is wrapped
      // as well: a time-out at this point may follow a successful resolve, and the general handler
      // would discard that coupon.
      SemResposta([&] { return consultarNFCePorChave(chave_Acesso, TipoEnvio, r, id_cupom); });
      atualizarSituacaoCupom(r, mmFita, TipoEnvio);
      logCupom(mmFita, ui::clBlack, r.descricaoRetorno, id_cupom);
    }
  } catch (const ESemResposta& e) {
    logCupom(mmFita, ui::clRed,
             "   Falha de comunicação com o Gestor eDoc ao resolver a " + Palavra(TipoEnvio) +
                 "; ela continua em processamento.\r" + e.what(),
             id_cupom);
  } catch (const std::exception& e) {
    const std::string m = e.what();
    logCupom(mmFita, ui::clRed, "   " + m, id_cupom);
    exceptionStandBy = Contem(rtl::UpperCase(m), "EVIZMANNFCESTANDBYEXCEPTION");
    // Three errors skip the discard at the server: a handle that was not found, the contingency
    // mode and the stand-by. The row is set to "D" in these cases too.
    if (!Contem(m, "EvizManNFCeHandleNotFoundException") && !Contem(m, "O GestorEdoc está em modo de contingência") &&
        !Contem(m, "EvizManNFCeStandByException")) {
      // A failed discard is only logged, so that it cannot keep the row from being set to "D"
      // below.
      try {
        DescartarNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
      } catch (const std::exception& d) {
        logCupom(mmFita, ui::clRed, "   " + std::string(d.what()), id_cupom);
      }
    }
    setarSituacaoCupom(id_cupom, "D", "Problemas ao setar a situação da NFCe para Digitação\r");
  }
  logCupom(mmFita, ui::clBlack, kTracos, id_cupom);
  return resultado;
}

std::string TF_eDoc_Nativo::descartarNFCeManager(const std::string& chave, Edoc::TTipoEnvioNFCe tipo) {
  try {
    const std::string r =
        postEdoc("/EdocAPIWeb/" + Caminho(tipo) + "/descarta", {"chaveNota=" + GestorEdoc::CodificarUrl(chave)});
    // Inside the try, so a refusal in the answer and a failed request both reach the caller with
    // the same opening text.
    Edoc::validaException(r, delimitador);
    return r;
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao descartar no Gestor e-Doc! ") + e.what());
  }
}

// Asks the server to discard the document and logs its answer. SITUACAO is not changed here: the
// callers above set it to "D" themselves afterwards. A failure passes through to them before the
// answer is logged.
void TF_eDoc_Nativo::DescartarNFCe(double id_cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                                   Edoc::TTipoEnvioNFCe TipoEnvio) {
  logCupom(mmFita, ui::clBlack, kTracos, id_cupom);
  logCupom(mmFita, ui::clBlack, "   Descartando " + Palavra(TipoEnvio) + "...", id_cupom);
  const std::string r = descartarNFCeManager(chave_Acesso, TipoEnvio);
  logCupom(mmFita, ui::clBlack, "   " + r, id_cupom);
  logCupom(mmFita, ui::clBlack, kTracos, id_cupom);
}

// ---- cancellation and voiding

bool TF_eDoc_Nativo::verificarFechamentoCaixa(double idCupom) {
  db::TQuery q(U_SAT::kAliasPDV);
  conexaoPDV();
  q.SQL.SetText(kSqlFechamentoCaixa);
  q.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  q.Open();
  return Numero(q, "QTDE") > 0;
}

// The course shared by both cancellations: check the state, mark the row, then let the callback
// ask the server or the SAT host. The callback gets the key stored in the row and returns true
// only when the cancellation is confirmed; false undoes the row quietly, and an exception undoes
// it with a message.
void TF_eDoc_Nativo::cancelarCupom(double id, const std::string& w, const std::string& aviso, ui::TRichEdit* mmFita,
                                   const std::string& UserName, const std::string& Justificativa,
                                   const std::function<bool(const std::string&)>& cancelar) {
  logCupom(mmFita, ui::clBlack, kTracos, id);
  logCupom(mmFita, ui::clBlack, "Cancelando " + w + "...", id);
  db::TDatabase& pdv = conexaoPDV();
  db::TQuery q(U_SAT::kAliasPDV);
  q.SQL.SetText(kSqlCancelamentoNFCe);
  q.ParamByName("P_ID_CUPOM").SetAsFloat(id);
  q.Open();
  if (Campo(q, "SITUACAO") != "A") {
    Aviso(aviso);
    logCupom(mmFita, ui::clBlack, kTracos, id);
    return;
  }
  // The coupon's cancellation in the database and the server's answer stand or fall together.
  if (!pdv.InTransaction()) pdv.StartTransaction();
  try {
    if (verificarFechamentoCaixa(id)) throw rtl::Exception("Fechamento de caixa já realizado.");
    // The row is changed before the server is asked, because the database can be rolled back and
    // the server's cancellation cannot. A failing update therefore stops everything while the
    // document is still authorised on both sides.
    setarSituacaoCupomCancelado(id, DataHora(Edoc::fDataServidor()), UserName, Justificativa);
    const bool cancelado = cancelar(Campo(q, "CHAVE_ACESSO"));
    if (cancelado) logCupom(mmFita, ui::clGreen, "   Evento Registrado e Vinculado a " + w + "!", id);
    // Asked again and not assumed, since the callback may already have closed the transaction: the
    // block that stores the cancellation protocol has a COMMIT of its own.
    if (pdv.InTransaction()) {
      if (cancelado) pdv.Commit();
      else pdv.Rollback();
    }
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento do Cupom! ") + e.what(),
                   ui::TMsgDlgType::mtError, ui::mbOK);
    if (pdv.InTransaction()) pdv.Rollback();
    // Logged after the rollback, which also undoes log updates made inside the transaction. As the
    // whole panel is written each time, the earlier lines return to the row with these calls.
    logCupom(mmFita, ui::clRed, "   " + std::string(e.what()), id);
    logCupom(mmFita, ui::clBlack, kTracos, id);
    // Raises the silent exception, so the caller's remaining steps do not run and the user, who
    // has already seen the message, gets no second one.
    rtl::Abort();
  }
  logCupom(mmFita, ui::clBlack, kTracos, id);
}

void TF_eDoc_Nativo::CancelarNFCe(double id_Cupom, const std::string&, const std::string& Justificativa,
                                  ui::TRichEdit* mmFita, const std::string& UserName, Edoc::TTipoEnvioNFCe TipoEnvio) {
  // The key passed by the caller is ignored; the callback works with the one read from the coupon
  // row.
  cancelarCupom(
      id_Cupom, Palavra(TipoEnvio),
      "Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação \"Autorizada\"!",
      mmFita, UserName, Justificativa, [&](const std::string& chave) {
        db::TQuery& p = parametrosCupom();
        // The user's justification (and the key) go URL-encoded: an "&" typed there adds no field.
        const std::string resposta =
            postEdoc("/EdocAPIWeb/" + Caminho(TipoEnvio) + "/cancela",
                     {"ChaveNota=" + GestorEdoc::CodificarUrl(chave) +
                          "&Justificativa=" + GestorEdoc::CodificarUrl(Justificativa),
                      "CNPJ=" + GestorEdoc::CodificarUrl(Campo(p, "CNPJ")),
                      "Grupo=" + GestorEdoc::CodificarUrl(Campo(p, "EDOC_GRUPO"))});
        Edoc::validaException(resposta, delimitador);
        const std::vector<std::string> campos = GestorEdoc::DividirCampos(resposta, delimitadorEdoc());
        // The message is everything after the first two fields, and the 2 stands for their two
        // one-character delimiters. With ";" as the delimiter, "12;999;text" has sizes 2 and 3, so
        // the cut is at 7 and leaves "text". Delimiters inside the message are kept.
        const std::string m =
            campos.size() > 2 ? resposta.substr(campos[0].size() + campos[1].size() + 2) : std::string();
        TRetornoManager r;
        // The state found by the query decides, not the text of the answer. Unless it is "C", the
        // message is logged and false makes cancelarCupom roll the row back.
        consultarNFCePorChave(chave, TipoEnvio, r, id_Cupom);
        if (r.situacao != "C") {
          logCupom(mmFita, ui::clRed, "   " + m, id_Cupom);
          return false;
        }
        setarProtocoloCancelamentoCupom(id_Cupom, r.protocoloCancelamento);
        return true;
      });
}

TRetornoManager TF_eDoc_Nativo::InutilizarNFCe(const std::string& Serie, const std::string& NotaIni,
                                               const std::string& NotaFin, const std::string& motivo,
                                               bool MostrarExcecao, Edoc::TTipoEnvioNFCe TipoEnvio) {
  db::TQuery& p = parametrosCupom();
  // Two digits, taken from the server's date so that a wrong clock on this machine does not change
  // the year of the voided range.
  const std::string ano = rtl::FormatDateTime("yy", Edoc::ServerDate());
  // The values the user typed go URL-encoded (the reason may hold "&" or "=").
  const std::string resposta =
      postEdoc("/EdocAPIWeb/" + Caminho(TipoEnvio) + "/inutiliza",
               {"Ano=" + ano, "Serie=" + GestorEdoc::CodificarUrl(Serie), "NFIni=" + GestorEdoc::CodificarUrl(NotaIni),
                "NFFin=" + GestorEdoc::CodificarUrl(NotaFin), "CNPJ=" + GestorEdoc::CodificarUrl(Campo(p, "CNPJ")),
                "Justificativa=" + GestorEdoc::CodificarUrl(motivo)});
  TRetornoManager r;
  const std::vector<std::string> campos = GestorEdoc::DividirCampos(resposta, delimitadorEdoc());
  // Missing fields become empty texts, so a short answer does not break the reading. The
  // description is cut as in CancelarNFCe and keeps any delimiters it holds.
  r.protocolo = campos.empty() ? "" : campos[0];
  r.codigoRetorno = campos.size() > 1 ? campos[1] : "";
  r.descricaoRetorno = campos.size() > 2 ? resposta.substr(campos[0].size() + campos[1].size() + 2) : "";
  r.retorno_completo = resposta;
  // With MostrarExcecao off, a rejection comes back as an ordinary result and the caller must look
  // at codigoRetorno itself.
  if (MostrarExcecao) GestorEdoc::ValidarRejeicao(resposta, delimitadorEdoc());
  return r;
}

// ---- printing and e-mail

std::string TF_eDoc_Nativo::ImprimirNFe_NFCeGestorEdoc(const std::string&, const std::string& chave_acesso,
                                                       Edoc::TTipoEnvioNFCe TipoEnvio,
                                                       const std::string& TipoImpressao) {
  if (rtl::Trim(chave_acesso).empty()) return {};
  try {
    // The PDF comes only from the document server's own host, is named by the coupon's key and is
    // opened or printed only when it is a PDF.
    if (chave_acesso.size() != 44 || chave_acesso.find_first_not_of("0123456789") != std::string::npos)
      throw rtl::Exception("Chave de acesso inválida para a impressão: " + chave_acesso);
    // With url=1 the server answers with an address and not with the PDF, so two requests are
    // needed, and the first answer is checked for an error before it is used as an address. The
    // key needs no encoding in the path or the file name, as it was found above to be 44 digits.
    auto baixar = [&](const std::string& caminho) {
      const std::string endereco = rtl::Trim(getEdoc(caminho));
      Edoc::validaException(endereco, delimitador);
      if (HostDoEndereco(endereco) != HostDoEndereco(ServerURL) || HostDoEndereco(endereco).empty())
        throw rtl::Exception("O endereço do PDF não é do Gestor eDoc: " + endereco);
      const std::string pdf = IdHTTP1.Get(endereco);
      // rfind with position 0 tests only the start of the text. An error page sent in place of the
      // document is stopped here, before a file is written.
      if (pdf.rfind("%PDF-", 0) != 0)
        throw rtl::Exception("O Gestor eDoc não devolveu um PDF para a chave " + chave_acesso + ".");
      const std::string arquivo = GestorEdoc::PastaTemporariaPrivada() + chave_acesso + ".pdf";
      rtl::SaveFileBytesOr<rtl::Exception>(arquivo, pdf, "Não foi possível gravar o PDF " + arquivo);
      return arquivo;
    };
    // The other types do not depend on the terminal's print form: the PDF is fetched and opened
    // through AbrirPdfCupom. When that callback is not set the file is still saved, but nothing is
    // shown.
    if (TipoEnvio != Edoc::teNFCE) {
      const std::string arquivo = baixar("/EdocAPIWeb/nfe/imprime?chavenota=" + chave_acesso + "&url=1&ModoImpressao=PDF");
      if (AbrirPdfCupom) AbrirPdfCupom(arquivo);
      return {};
    }
    db::TQuery* p = &parametrosCupom();
    // "E" prints at the server's printer and "P" goes through the print manager, both only for a
    // reprint ("R"). "L" downloads the PDF and prints it here for any kind of print. So "E" with
    // "I" sends no request and returns an empty text.
    const std::string forma = Campo(*p, "FORMA_IMPRESSAO");
    if (forma == "E" && TipoImpressao == "R") {
      // An empty printer name leaves the parameter out of the request altogether, instead of
      // sending it blank.
      const std::string impressora = Campo(*p, "NFCE_IMPRESSORA");
      return getEdoc("/EdocAPIWeb/nfce/imprime?ChaveNota=" + chave_acesso + "&Url=0" + "&ModoImpressao=impressora" +
                     (impressora.empty() ? std::string() : "&Impressora=" + GestorEdoc::CodificarUrl(impressora)) +
                     "&quantidade=1&TextoLivre=SEGUNDA%20VIA");
    }
    if (forma == "P" && TipoImpressao == "R")
      return postEdoc("/EdocAPIWeb/printmanager",
                      {"chave=" + chave_acesso, "Visao=TvizNFCe", "sincronizadopm=0", "cnpj=" + Campo(*p, "CNPJ"),
                       "grupo=" + GestorEdoc::CodificarUrl(Campo(*p, "EDOC_GRUPO"))});
    if (forma == "L") {
      const std::string arquivo = baixar("/EdocAPIWeb/nfce/imprime?chavenota=" + chave_acesso + "&url=1" +
                                         (TipoImpressao == "R" ? "&TextoLivre=SEGUNDA%20VIA" : ""));
      if (ImprimirPdfCupom) ImprimirPdfCupom(arquivo);
    }
    return {};
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

void TF_eDoc_Nativo::ImprimirNFCe(const std::string& chave_acesso, ui::TRichEdit*) {
  logCupom(nullptr, ui::clBlack, kTracos, 0);
  logCupom(nullptr, ui::clBlack, "  Imprimindo...", 0);
  ImprimirNFe_NFCeGestorEdoc("", chave_acesso, Edoc::teNFCE, "R");
}

void TF_eDoc_Nativo::PreviewNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita) {
  logCupom(mmFita, ui::clBlack, kTracos, 0);
  logCupom(mmFita, ui::clBlack, "  Gerando PDF...", 0);
  // TeNFE selects the branch that downloads and opens the PDF, so the terminal's print form is not
  // consulted and nothing is printed. That branch does not look at the "I".
  ImprimirNFe_NFCeGestorEdoc("", chave_acesso, Edoc::TeNFE, "I");
  logCupom(mmFita, ui::clBlack, kTracos, 0);
}

void TF_eDoc_Nativo::EnviarEmailNFCe(double idCupom, const std::string& Emails, const std::string& Chave_Acesso,
                                     ui::TRichEdit* mmFita, Edoc::TTipoEnvioNFCe TipoEnvio) {
  if (Emails.empty()) return;
  logCupom(mmFita, ui::clBlack, kTracos, idCupom);
  logCupom(mmFita, ui::clBlack, "Enviando e-mail...", idCupom);
  // The answer and the addresses are logged in every case, also when the server's answer raised.
  std::string resposta;
  std::exception_ptr falha;
  try {
    resposta = postEdoc("/EdocAPIWeb/" + Caminho(TipoEnvio) + "/email",
                        {GestorEdoc::CodificarUrl("EmailDestinatario=" + Emails + "\r\nChaveNota=" + Chave_Acesso +
                                                  "\r\n")});
    Edoc::validaException(resposta, delimitador);
  } catch (...) {
    falha = std::current_exception();
  }
  // The answer is empty here when the request itself failed, and holds the server's text when
  // validaException raised on it.
  logCupom(mmFita, ui::clBlack, "   " + resposta, idCupom);
  logCupom(mmFita, ui::clBlack, "   E-mail enviado para: " + Emails, idCupom);
  logCupom(mmFita, ui::clBlack, kTracos, idCupom);
  if (falha) std::rethrow_exception(falha);
}

// ---- CF-e SAT

TRetornoManager TF_eDoc_Nativo::EnviarCFeSAT(double, ui::TRichEdit*, const Edoc::TFormaEmissao&,
                                             Edoc::TTipoEnvioNFCe) {
  // The point of sale sends its CF-e through the SAT sender itself (U_SAT::TSAT::enviarCFESat).
  return {};
}

bool TF_eDoc_Nativo::ReenviarCFe(double idCupom, ui::TRichEdit* mmFita, const Edoc::TFormaEmissao& forma,
                                 const std::string&, Edoc::TTipoEnvioNFCe TipoEnvio) {
  db::TQuery q(U_SAT::kAliasPDV);
  conexaoPDV();
  q.SQL.SetText(kSqlNFCe);
  q.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  // Opened before the SAT is asked, so the state tested further down is the one the coupon had on
  // entry.
  q.Open();
  TRetornoManager r;
  try {
    U_SAT::TSAT sat(idCupom, FtipoConexao);
    // A coupon unknown to the SAT is no failure: r stays empty and the method goes on to the
    // resend. Any other error ends it.
    r = sat.ConsultarCFeSAT();
  } catch (const U_SAT::TRegistroNaoEncontrado&) {
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
  // The SAT already has the coupon as authorised or cancelled, so it must not be sent a second
  // time. The method reports success without sending.
  if (r.situacao == "A" || r.situacao == "C") {
    logCupom(mmFita, ui::clBlack, "Atualização realizada!", idCupom);
    logCupom(mmFita, ui::clBlack, r.descricaoRetorno, idCupom);
    return true;
  }
  if (Campo(q, "SITUACAO") == "P")
    setarSituacaoCupom(idCupom, "D", "Problemas ao setar a situação da NFCe para Digitação\r");
  // Sent again as a CF-e (nothing goes out from this screen, whose send is the point of sale's).
  return EnviarCFeSAT(idCupom, mmFita, forma, Edoc::TeCFE).situacao == "A";
}

void TF_eDoc_Nativo::CancelarCFe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                                 ui::TRichEdit* mmFita, const std::string& UserName, Edoc::TTipoEnvioNFCe) {
  // Built before cancelarCupom starts, so a failure here happens with no transaction open and no
  // row changed. The callback uses it by reference, which holds because cancelarCupom runs the
  // callback before it returns.
  U_SAT::TSAT sat(id_Cupom, FtipoConexao);
  // The SAT host gets the key only; the user's justification goes to the coupon row.
  cancelarCupom(id_Cupom, "CFe", "Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!", mmFita,
                UserName, Justificativa, [&](const std::string&) {
                  // The key is the one given by the caller, while the state was checked on the row
                  // of id_Cupom, so the two must belong to the same coupon.
                  const TRetornoManager r = sat.CancelarCFESAT(chave_Acesso, "Cancelamento da CFe.");
                  if (r.situacao == "C") return true;
                  logCupom(mmFita, ui::clRed, "   " + r.descricaoRetorno, id_Cupom);
                  return false;
                });
}

}  // namespace U_eDoc_Nativo
