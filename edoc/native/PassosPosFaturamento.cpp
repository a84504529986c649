// The native manager's steps around billing: the credit platform, the card checks and captures, the
// slips by remittance type, the trips, traceability, the webhook and the commitment term.
#include "edoc/native/PassosPosFaturamento.h"

#include <chrono>
#include <thread>

#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

namespace {

using namespace campos;

// Reads the invoices staged in IN-list key 1 and keeps those whose client has
// FORMA_ANALISE_CREDITO 2. With :filtrarAutorizada = 0 the situation is ignored. With 1 the
// invoice must be 'A', except that FORMA_EMISSAO 5 also passes as 'P' when the client's analysis
// type has SUPPLIER_ENVIO_NFE_FSDA = 1. The LEFT JOIN keeps clients without an analysis type,
// whose flag then counts as 0.
const char* const kSupplierPayClientes =
    "SELECT N.ID_NOTA_FISCAL, NVL(N.ESPECIE, 'NFe') || ' ' || NVL(N.NUMERO_DOCUMENTO, N.NUMERO) DOCUMENTO\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORDA_FIN.TIPO_ANALISE_CREDITO T ON T.ID_TIPO_ANALISE_CREDITO = C.ID_TIPO_ANALISE_CREDITO\n"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    "   AND NVL(C.FORMA_ANALISE_CREDITO, 0) = 2\n"
    "   AND (:filtrarAutorizada = 0\n"
    "        OR (N.SITUACAO = 'A' AND NVL(N.FORMA_EMISSAO, 1) <> 5)\n"
    "        OR (N.SITUACAO = 'A' AND N.FORMA_EMISSAO = 5 AND NVL(T.SUPPLIER_ENVIO_NFE_FSDA, 0) = 0)\n"
    "        OR (N.SITUACAO IN ('P', 'A') AND N.FORMA_EMISSAO = 5 AND T.SUPPLIER_ENVIO_NFE_FSDA = 1))\n"
    " ORDER BY N.ID_NOTA_FISCAL";

// Returns a row only while there is something to cancel: the order has a transaction code, the
// invoice has a cancellation date and SUPPLIER_PAY_DATA_CANCELADA is still null. Once that column
// is filled, a repeated cancellation finds no row and does nothing.
const char* const kSupplierNotaCancelamento =
    "SELECT N.ID_NOTA_FISCAL\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND P.SUPPLIER_CODIGO_TRANSACAO IS NOT NULL\n"
    "   AND N.DATA_CANCELAMENTO IS NOT NULL\n"
    "   AND N.SUPPLIER_PAY_DATA_CANCELADA IS NULL\n"
    "   AND NVL(C.FORMA_ANALISE_CREDITO, 0) = 2";

// Shared by the validation and the capture, so both work on the same set: authorised invoices of
// key 1 whose order is charged with type 'CT' and API integration 1. A change to these conditions
// moves both steps.
const char* const kVendasCartao =
    "SELECT DISTINCT N.ID_NOTA_FISCAL, NVL(N.ESPECIE, 'NFe') || ' ' || NVL(N.NUMERO_DOCUMENTO, N.NUMERO) DOCUMENTO,\n"
    "       P.SEQUENCIAL_PEDIDO, E.TIPO_INTEGRACAO_API, N.VALOR_TOTAL\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORDA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA\n"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    "   AND E.TIPO = 'CT' AND E.TIPO_INTEGRACAO_API = 1 AND N.SITUACAO = 'A'\n"
    " ORDER BY N.ID_NOTA_FISCAL";

// The newest entry comes first, with the id breaking ties on the date, because the caller judges
// the authorisation by the first row alone. DECODE's default covers whatever is not 1 to 7, a null
// status included, so those all read 'Chargeback'.
const char* const kHistoricoTransacaoCartao =
    "SELECT H.VIGENCIA_AUTORIZACAO, H.VALOR, H.STATUS,\n"
    "       DECODE(H.STATUS, 1, 'Pendente', 2, 'Pago', 3, 'Negado', 4, 'Expirado', 5, 'Cancelado',\n"
    "              6, 'Não Finalizado', 7, 'Autorizado', 'Chargeback') DESCRICAO_STATUS\n"
    "  FROM KORDA_VEN.HISTORICO_TRANSACAO_CARTAO H\n"
    " WHERE H.SEQUENCIAL_PEDIDO = :sequencial_pedido AND H.OPERACAO = 'F'\n"
    " ORDER BY H.DATA DESC, H.ID_HISTORICO_TRANSACAO_CARTAO DESC";

// The load manifests of the selected invoices (their master manifest when transshipped).
const char* const kRomaneioEnvioXMLMonitoramento =
    "SELECT R.SEQUENCIAL_ROMANEIO, NVL(T.UTILIZA_SISTEMA_MONITORAMENTO, 0) UTILIZA_SISTEMA_MONITORAMENTO,\n"
    "       (SELECT COUNT(*) FROM KORDA_MAT.NOTA_SAIDA X WHERE X.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
    "           AND NVL(X.SITUACAO, 'G') = 'G') POSSUI_NOTA_PENDENTES,\n"
    "       (SELECT COUNT(*) FROM KORDA_MAT.NOTA_SAIDA X WHERE X.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
    "           AND X.SITUACAO = 'I') POSSUI_NOTA_APROVADAS,\n"
    "       NVL(R.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO, R.PROTOCOLO_ENVIO_MONI\n"
    "  FROM KORDA_VEN.ROMANEIO R\n"
    "  LEFT JOIN KORDA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
    " WHERE R.SEQUENCIAL_ROMANEIO IN (\n"
    "       SELECT DISTINCT CASE WHEN NVL(M.TRANSBORDO_CARGA, 0) = 1 AND M.SEQUENCIAL_ROMANEIO_MESTRE IS NOT NULL\n"
    "                            THEN M.SEQUENCIAL_ROMANEIO_MESTRE ELSE M.SEQUENCIAL_ROMANEIO END\n"
    "         FROM KORDA_MAT.NOTA_SAIDA S JOIN KORDA_VEN.ROMANEIO M ON M.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
    "        WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1))\n"
    " ORDER BY R.SEQUENCIAL_ROMANEIO";

// Takes its manifests from key 14 and not from the invoices of key 1, so key 14 has to be filled
// before this is opened. The inner join on PARAMETROS leaves out companies that don't use trip
// monitoring or whose layout is neither 'T' nor 'A'.
const char* const kRomaneioEnvioMonitoramentoViagem =
    "SELECT R.SEQUENCIAL_ROMANEIO, NVL(P.UTILIZA_MONITORAMENTO_VIAGEM, 0) UTILIZA_MONITORAMENTO_VIAGEM,\n"
    "       (SELECT COUNT(*) FROM KORDA_MAT.NOTA_SAIDA X WHERE X.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
    "           AND NVL(X.SITUACAO, 'G') = 'G') POSSUI_NOTA_PENDENTES,\n"
    "       NVL(R.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO\n"
    "  FROM KORDA_VEN.ROMANEIO R\n"
    "  JOIN KORDA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    " WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 14)\n"
    "   AND P.UTILIZA_MONITORAMENTO_VIAGEM = 1 AND P.LAYOUT_INTEGRACAO IN ('T', 'A')\n"
    " ORDER BY R.SEQUENCIAL_ROMANEIO";

// One note with SITUACAO 'I' for a client with ATIVO_SAFE_TRACE = 1 is enough to bring in its
// manifest. DISTINCT keeps a manifest with several such notes from being sent more than once in a
// run.
const char* const kRomaneioXMLSafeTrace =
    "SELECT DISTINCT S.SEQUENCIAL_ROMANEIO\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    "  JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    " WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    "   AND S.SITUACAO = 'I' AND NVL(C.ATIVO_SAFE_TRACE, 0) = 1\n"
    " ORDER BY S.SEQUENCIAL_ROMANEIO";

// An order of the manifest with items whose batches are booked under a stock account.
const char* const kReclassificacaoPendente =
    "SELECT COUNT(*) QTDE\n"
    "  FROM KORDA_VEN.PEDIDO P\n"
    "  JOIN KORDA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORDA_VEN.ITEM_PEDIDO_LOTE L ON L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
    "  JOIN KORDA_VEN.ITEM_PEDIDO_CONTA_ESTOQUE CE ON CE.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
    " WHERE P.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

// The outgoing notes of the load manifests of IN-list key 13 (through their master manifest), and
// the receivables of the current invoice's note.
const char* const kNotasRegBoleto =
    "SELECT S.SEQUENCIAL_NOTA_SAIDA\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    "  JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
    " WHERE NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) IN\n"
    "       (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 13)\n"
    "    OR R.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 13)";
// An invoice paid in instalments gives one row per receivable, and these ids go into key 10.
const char* const kNotaSaidaRegBoleto =
    "SELECT RT.SEQUENCIAL_TITULO_RECEBER\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    "  JOIN KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL";

// The slip data of the open receivables of charge type "CO" of authorised invoices whose account
// charges the species itself; the two marked blocks choose the receivables (key 10) or the notes
// (key 9).
const char* const kParametrosRegBoleto =
    "SELECT T.SEQUENCIAL_TITULO_RECEBER, NVL(T.DATA_EMISSAO, S.DATA_EMISSAO) DATA_EMISSAO, T.NUMERO_TITULO,\n"
    "       TC.NOSSO_NUMERO NUMERO_TITULO_BANCO, T.DATA_VENCIMENTO,\n"
    "       DECODE(:OPCAO_VALOR, 0, T.VALOR, T.VALOR - NVL(T.VALOR_RECEBIDO, 0)) VALOR,\n"
    "       0 DESCONTO, T.DATA_VENCIMENTO DATA_DESCONTO, NVL(PC.MORA_DIARIA, 0) MORA_DIARIA,\n"
    "       CL.RAZAO_SOCIAL NOME_CLIENTE, CL.CGC CNPJ_CLIENTE, CL.ENDERECO, CL.NUMERO ENDERECO_NUMERO_REGBOLETO,\n"
    "       CL.BAIRRO, CL.CEP, CL.CIDADE, CL.UF, CL.TELEFONE SacadoTelefone, CL.TELEFONE SacadoCelular,\n"
    "       CL.E_MAIL EMAIL_FINANCEIRO, S.CODIGO_CLIENTE, E.CODIGO_EMPRESA, E.CGC CNPJ, E.RAZAO_SOCIAL NOME_EMPRESA,\n"
    "       NVL(E.NOME_FANTASIA, ' ') COMPLEMENTO_CEDENTE, LPAD(TO_CHAR(PC.CODIGO_BANCO), 3, '0') CODIGO_BANCO,\n"
    "       PC.LOCAL_PAGAMENTO, PC.CARTEIRA, NVL(PC.ACEITE_COBRANCA, 'N') ACEITE_COBRANCA,\n"
    "       CC.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT, CC.NUMERO_CONTA CONTA_CORRENTE_DEFAULT,\n"
    "       CC.DIGITO DIGITO_CONTA_CORRENTE_DEFAULT, PC.TIPO_CONTA, S.NOTA_SAIDA, S.SEQUENCIAL_NOTA_SAIDA,\n"
    "       'Brasil' SacadoEnderecoPais, T.ID_INTEGRACAO_REGBOLETO, 0 DESCONTO_ABATIMENTO,\n"
    "       TO_CHAR(T.ID_ESPECIE_COBRANCA) ID_ESPECIE_COBRANCA, NVL(PC.MULTA, 0) MULTA,\n"
    "       ROUND(T.VALOR * NVL(PC.MULTA, 0) / 100, 2) VALOR_MULTA, NVL(PC.DIAS_PROTESTO, 0) DIAS_PROTESTO,\n"
    "       NVL(PC.CODIGO_PROTESTO, 3) CODIGO_PROTESTO, NVL(PC.CONTA_HOMOLOGADA, '0') conta_homologada,\n"
    "       PC.CERTIFICADO_BOLETO_VENCIMENTO certificado_boleto_vencimento,\n"
    "       PC.CERTIFICADO_BOLETO_DIAS_AVISO certificado_boleto_dias_aviso,\n"
    "       CASE WHEN NVL(PC.MULTA, 0) = 0 THEN 0 ELSE 1 END TituloCodigoMulta, T.DATA_VENCIMENTO + 1 TituloDataMulta,\n"
    "       CASE WHEN NVL(T.ESPECIE, 'DM') = 'DM' THEN '01' ELSE '99' END TituloDocEspecie,\n"
    "       CASE WHEN NVL(PC.MORA_DIARIA, 0) = 0 THEN 0 ELSE 1 END TituloCodigoJuros, T.NUMERO_TITULO NUMERO_DOCUMENTO\n"
    "  FROM KORDA_FIN.TITULO_RECEBER T\n"
    "  JOIN KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL\n"
    "  JOIN KORDA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
    "  JOIN KORDA_FIN.TITULO_RECEBER_COBRANCA TC ON TC.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "  JOIN KORDA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TC.SEQUENCIAL_CONTA_CORRENTE\n"
    "  JOIN KORDA_FIN.PARAMETROS_COBRANCA PC ON PC.SEQUENCIAL_CONTA_CORRENTE = CC.SEQUENCIAL_CONTA_CORRENTE\n"
    "                                      AND PC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA AND PC.TIPO_CONTA = 'P'\n"
    "  JOIN KORDA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    " WHERE T.DATA_BAIXA IS NULL AND EC.TIPO = 'CO' AND N.SITUACAO = 'A'\n"
    "/*CRITERIO-00(R) AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 10) "
    "CRITERIO-00(R)*/\n"
    "/*CRITERIO-01(R) AND S.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 9) "
    "CRITERIO-01(R)*/";

// The account's own text wins when UTILIZA_OBSERVACAO_BOLETO is 1; otherwise the text of the bank
// in :BANCO is used. Both parameters are filled just before each opening, by the handler set in
// enviarBoletosRegBoleto.
const char* const kObsBancos =
    "SELECT CASE WHEN NVL(PC.UTILIZA_OBSERVACAO_BOLETO, 0) = 1 THEN PC.OBSERVACAO_BOLETO\n"
    "            ELSE (SELECT B.OBSERVACAO_BOLETO FROM KORDA_FIN.BANCO B WHERE B.CODIGO_BANCO = :BANCO) END\n"
    "       OBSERVACAO_BOLETO\n"
    "  FROM KORDA_FIN.PARAMETROS_COBRANCA PC\n"
    " WHERE PC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE AND PC.TIPO_CONTA = 'P'";

// Reads the receivables of key 12 for printing. The LEFT JOIN keeps a receivable whose account has
// no charge parameters for its species; conta_homologada then comes out as '0'.
const char* const kSolicitaRegBoleto =
    "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.VALOR, T.ID_INTEGRACAO_REGBOLETO, E.CGC CNPJ,\n"
    "       TC.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT, NVL(PC.CONTA_HOMOLOGADA, '0') conta_homologada\n"
    "  FROM KORDA_FIN.TITULO_RECEBER T\n"
    "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "  JOIN KORDA_FIN.TITULO_RECEBER_COBRANCA TC ON TC.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "  LEFT JOIN KORDA_FIN.PARAMETROS_COBRANCA PC ON PC.SEQUENCIAL_CONTA_CORRENTE = TC.SEQUENCIAL_CONTA_CORRENTE\n"
    "                                           AND PC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
    " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 12)\n"
    " ORDER BY T.SEQUENCIAL_TITULO_RECEBER";

const char* const kContaRemessa =
    "SELECT ID_CONTA_REGBOLETO, TIPO_REMESSA FROM KORDA_FIN.CONTA_CORRENTE\n"
    " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE";

const char* const kTermoRomaneios =
    "SELECT DISTINCT S.SEQUENCIAL_ROMANEIO\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    " WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    "   AND S.SEQUENCIAL_ROMANEIO IS NOT NULL\n"
    " ORDER BY S.SEQUENCIAL_ROMANEIO";

const char* const kValidaMonitoramento =
    "SELECT NVL(UTILIZA_MONITORAMENTO_VIAGEM, 0) UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO\n"
    "  FROM KORDA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa";

// Builds the parameter query for one of its two sources. The TQuery is only a holder for the text
// while the markers are switched and is never opened. ORDER BY is added at the end because the
// marked blocks close the WHERE clause and must come before it.
std::string SqlParametrosRegBoleto(bool porTitulos) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kParametrosRegBoleto);
  // Both blocks are switched off first, so exactly one is live afterwards. With neither live the
  // query would cover every open receivable that meets the fixed conditions, and with both live a
  // receivable would have to be in key 10 and its note in key 9.
  U_KORDA::AlternaMarcadoresSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
  U_KORDA::AlternaMarcadoresSQL(q, {porTitulos ? "CRITERIO-00" : "CRITERIO-01"}, true);
  return q.SQL.Text() + " ORDER BY S.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER ";
}

// Runs a block that has the single bind p_id_nota_fiscal, the name Bloco writes. It neither opens
// nor commits a transaction and lets exceptions through, so both are the caller's business.
void Executar(const std::string& bloco, double id) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(bloco);
  q.ParamByName("p_id_nota_fiscal").SetAsFloat(id);
  q.ExecSQL();
}

// Wraps a procedure of the package in an anonymous block; "enviarfaturamento" gives a call to
// KORDA_VEN.PKG_SUPPLIER_PAY.enviarfaturamento(:p_id_nota_fiscal). The name is pasted into the SQL
// text, so pass only literals from the code.
std::string Bloco(const char* procedimento) {
  return std::string("BEGIN\n  KORDA_VEN.PKG_SUPPLIER_PAY.") + procedimento + "(:p_id_nota_fiscal);\nEND;";
}

std::string Traduzida(const std::exception& e) { return U_KORDA::TraduzMensagemErro(e.what()); }

// Reaches the database through a throwaway query with the same "Data_Base" name that the steps'
// queries use, so StartTransaction, Commit and Rollback apply to their work.
db::TDatabase& Banco() { return db::TQuery("Data_Base").Database(); }

// The ids are read as doubles. std::to_string on the double itself would give "1234.000000", while
// the cast gives "1234", the form the services and messages need. Fractions are cut off, not
// rounded.
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

// Handles the pending window messages once, so that the log lines just written can be painted, and
// then blocks the thread. The screen does not react during the sleep.
void Pausa(int ms) {
  ui::Application()->ProcessMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// The services are optional callbacks. Each step tests its callback before calling it: some throw
// a message when it is empty, others skip that part.
TPassosPosFaturamento::TPassosPosFaturamento(TServicosPosFaturamento servicos) : s_(std::move(servicos)) {}

// The company comes from the current row of the active list, so the answer depends on where that
// list's cursor stands. Without a list, or with one that is closed, empty or lacking
// CODIGO_EMPRESA, the form's vCodigoEmpresa is used.
int TPassosPosFaturamento::empresa(TF_eDoc_Nativo& f) {
  if (db::TQuery* lista = f.retornarListaAtiva())
    if (lista->Active() && !lista->IsEmpty() && lista->FindField("CODIGO_EMPRESA"))
      return static_cast<int>(Numero(*lista, "CODIGO_EMPRESA"));
  return f.vCodigoEmpresa;
}

// ---- the credit platform

void TPassosPosFaturamento::validarPreAutorizacaoSupplierPay(TF_eDoc_Nativo& f, db::TQuery&) {
  // The strict one of the three Supplier Pay loops: the first invoice that fails ends the run with
  // an exception, so the caller can stop before going further. The invoices after it are not
  // checked.
  db::TQuery q("Data_Base");
  q.SQL.SetText(kSupplierPayClientes);
  // 0 switches the situation filter off, so invoices that are not yet authorised are checked too.
  q.ParamByName("filtrarAutorizada").SetAsInteger(0);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    try {
      f.exibirLog("Supplier Pay - Validando Pré-Autorizações..." + Campo(q, "DOCUMENTO"), ui::clBlack);
      Executar(Bloco("revalidarpreautorizacao"), Numero(q, "ID_NOTA_FISCAL"));
      f.exibirLog("", ui::clGreen);
      f.exibirLog("Supplier Pay - Pré-Autorizações - Ok", ui::clGreen);
    } catch (const std::exception& e) {
      // The text is translated here because the exception leaves this class; the caller receives
      // an rtl::Exception with the translated message in place of the database error.
      throw rtl::Exception(Traduzida(e));
    }
  }
}

// Sends the billing of the invoices that pass the authorisation filter. A failure concerns one
// invoice: it is handed to setarSituacaoNFeProcessamento, its reason is logged in red and the loop
// goes on with the next.
void TPassosPosFaturamento::enviarFaturamentoSupplierPay(TF_eDoc_Nativo& f, db::TQuery&) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kSupplierPayClientes);
  q.ParamByName("filtrarAutorizada").SetAsInteger(1);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const double id = Numero(q, "ID_NOTA_FISCAL");
    try {
      f.exibirLog("Supplier Pay - Enviando Faturamento ..." + Campo(q, "DOCUMENTO"), ui::clBlack);
      Executar(Bloco("enviarfaturamento"), id);
      f.exibirLog("Supplier Pay - Faturamento OK", ui::clGreen);
    } catch (const std::exception& e) {
      f.setarSituacaoNFeProcessamento(id);
      f.exibirLog(Traduzida(e), ui::clRed);
    }
  }
}

// Uses the same filter as the sending of the billing, but a failure here is only logged. The
// invoice's situation is left alone, since its billing is a separate step.
void TPassosPosFaturamento::solicitarBoletosSupplierPay(TF_eDoc_Nativo& f, db::TQuery&) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kSupplierPayClientes);
  q.ParamByName("filtrarAutorizada").SetAsInteger(1);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    try {
      f.exibirLog("Supplier Pay - Solicitando Boletos ..." + Campo(q, "DOCUMENTO"), ui::clBlack);
      Executar(Bloco("solicitarboletos"), Numero(q, "ID_NOTA_FISCAL"));
      f.exibirLog("Supplier Pay - Boletos Ok", ui::clGreen);
    } catch (const std::exception& e) {
      f.exibirLog(Traduzida(e), ui::clRed);
    }
  }
}

// Works on the one invoice passed in, not on key 1. An invoice with nothing to cancel on the
// platform returns quietly, so this can be called for any cancelled invoice.
void TPassosPosFaturamento::cancelarFaturamentoSupplierPay(TF_eDoc_Nativo& f, double id) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kSupplierNotaCancelamento);
  q.ParamByName("id_nota_fiscal").SetAsFloat(id);
  q.Open();
  if (q.IsEmpty()) return;
  try {
    f.exibirLog("Supplier Pay - Solicitando Cancelamento ...", ui::clBlack);
    // A transaction that is already open is used as it is, and the Commit below then ends it
    // together with whatever the caller had pending in it.
    if (!Banco().InTransaction()) Banco().StartTransaction();
    Executar(Bloco("cancelarfaturamento"), id);
    Banco().Commit();
    f.exibirLog("Supplier Pay - Cancelamento Ok", ui::clGreen);
  } catch (const std::exception& e) {
    // The rollback comes before the situation change, which would otherwise be undone with the
    // failed cancellation. The test is needed because the error may arise with no transaction
    // open.
    if (Banco().InTransaction()) Banco().Rollback();
    f.setarSituacaoNFeProcessamento(id);
    throw rtl::Exception(Traduzida(e));
  }
}

// ---- card sales

void TPassosPosFaturamento::validarVendasCartao(TF_eDoc_Nativo& f, db::TQuery&) {
  // Checks each card sale in turn: consult the service, then compare validity, status and amount
  // with the newest history row. A refusal marks the invoice and logs the reason in red, and the
  // loop continues. An invoice that passes leaves no further line in the log.
  db::TQuery q("Data_Base");
  q.SQL.SetText(kVendasCartao);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const double id = Numero(q, "ID_NOTA_FISCAL");
    const std::string pedido = Inteiro(Numero(q, "SEQUENCIAL_PEDIDO"));
    try {
      f.exibirLog("Integração Vendas Cartão - Consultando Pagamento ..." + Campo(q, "DOCUMENTO"), ui::clBlack);
      // Thrown inside the try on purpose: a missing service counts as a failed check, so the
      // invoice is marked and not let through unchecked.
      if (!s_.ConsultarPagamentoCartao)
        throw rtl::Exception("O serviço de checkout de cartão não está disponível nesta instalação.");
      std::string json;
      const std::string r = s_.ConsultarPagamentoCartao(pedido, json);
      // The service answers exactly "OK" or an error text, and that text becomes the message in
      // the log. The history is read only after an "OK".
      if (r != "OK") throw rtl::Exception(r);
      db::TQuery h("Data_Base");
      h.SQL.SetText(kHistoricoTransacaoCartao);
      h.ParamByName("sequencial_pedido").SetAsFloat(Numero(q, "SEQUENCIAL_PEDIDO"));
      h.Open();
      // Without a history row there is no validity either: the original reads an empty date, which
      // is always past.
      auto* vigencia = h.IsEmpty() ? nullptr : h.FieldByName("VIGENCIA_AUTORIZACAO");
      const double status = h.IsEmpty() ? 0 : Numero(h, "STATUS");
      // The order of the tests matters: a null pointer or a null date must be caught before
      // AsDateTime is read. The comparison uses the server's clock, so a wrong clock on the
      // workstation cannot extend or shorten an authorisation.
      if (!vigencia || vigencia->IsNull() || U_KORDA::DataHoraServidor() > vigencia->AsDateTime()) {
        f.setarSituacaoNFeProcessamento(id);
        f.exibirLog("A Pré Autorização do Cartão de Crédito do Pedido " + pedido + " expirou!", ui::clRed);
      } else if (status != 2 && status != 7) {
        // Only 2 (Pago) and 7 (Autorizado) pass. A status of 1, for example, is refused with
        // "(Pendente)" in the message. Expiry is tested first, so an expired authorisation is
        // reported as such whatever its status.
        f.setarSituacaoNFeProcessamento(id);
        f.exibirLog("A Pré Autorização do Cartão de Crédito do Pedido " + pedido + " está com status (" +
                        Campo(h, "DESCRICAO_STATUS") + ")",
                    ui::clRed);
      } else if (Numero(q, "VALOR_TOTAL") > Numero(h, "VALOR") + 0.004) {
        // The margin of 0.004 absorbs floating-point noise but stays below one cent. With 100.00
        // authorised, an invoice of 100.00 passes and one of 100.01 is refused, because 100.01 is
        // above 100.004. An invoice below the authorised value passes.
        f.setarSituacaoNFeProcessamento(id);
        f.exibirLog("O Valor da Nota Fiscal (" + rtl::FormatFloat("#,##0.00", Numero(q, "VALOR_TOTAL")) +
                        ") ultrapassa o valor Pré Autorizado no Cartão de Crédito (" +
                        rtl::FormatFloat("#,##0.00", Numero(h, "VALOR")) + ")",
                    ui::clRed);
      }
    } catch (const std::exception& e) {
      f.setarSituacaoNFeProcessamento(id);
      f.exibirLog(Traduzida(e), ui::clRed);
    }
  }
}

// Goes through the same sales as validarVendasCartao but does not repeat its checks on validity,
// status and amount. A failed capture marks that invoice and the loop goes on.
void TPassosPosFaturamento::capturarVendasCartao(TF_eDoc_Nativo& f, db::TQuery&) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kVendasCartao);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const double id = Numero(q, "ID_NOTA_FISCAL");
    try {
      f.exibirLog("Integração Vendas Cartão - Atualizando valor da transação ..." + Campo(q, "DOCUMENTO"),
                  ui::clBlack);
      if (!s_.CapturarTransacaoCartao)
        throw rtl::Exception("O serviço de checkout de cartão não está disponível nesta instalação.");
      std::string json;
      const std::string r = s_.CapturarTransacaoCartao(Inteiro(Numero(q, "SEQUENCIAL_PEDIDO")), json);
      // As in the consultation, anything but "OK" is the reason for the failure and ends up in the
      // red log line.
      if (r != "OK") throw rtl::Exception(r);
      f.exibirLog("Integração Vendas Cartão - Transação OK", ui::clGreen);
    } catch (const std::exception& e) {
      f.setarSituacaoNFeProcessamento(id);
      f.exibirLog(Traduzida(e), ui::clRed);
    }
  }
}

// ---- slips

void TPassosPosFaturamento::gerarBoletosFaturamento(TF_eDoc_Nativo& f, db::TQuery& rows) {
  // A query that is already open would still show the rows from before the billing, so it is
  // closed and read again.
  if (rows.Active()) rows.Close();
  rows.Open();
  // The remittance type chooses the path: "SM" goes through the form's own slip generation, "PM",
  // "PA" and "PG" go to RegBoleto. With any other type no slip is generated.
  const std::string tipo = tipoRemessaContaPadrao(f);
  if (tipo == "SM") {
    rows.First();
    // The first row alone decides the flag: 1 if it already has a LINHA_DIGITAVEL, otherwise 0.
    // FindField is tested first because the query passed in need not have that column.
    const bool linha = !rows.IsEmpty() && rows.FindField("LINHA_DIGITAVEL") && !Campo(rows, "LINHA_DIGITAVEL").empty();
    f.gerarBoletosSelecionados(rows, linha ? 1 : 0);
  } else if (tipo == "PM" || tipo == "PA" || tipo == "PG") {
    enviarBoletosRegBoleto(f);
  }
}

// The slip source of the visible tab fills the key the parameter query reads (the "Visi" handler):
// the notes of the load manifests (key 9) or the receivables of the current invoice (key 10).
void TPassosPosFaturamento::abrirParametrosRegBoleto(TF_eDoc_Nativo& f, db::TQuery& p) {
  // This one flag chooses both the key that is filled and the SQL block that reads it, and the two
  // must agree: the manifest tab goes with key 9 and CRITERIO-01, the others with key 10 and
  // CRITERIO-00.
  const bool romaneio = f.abaVisivel(f.TabSheetRomaneio);
  db::TQuery fonte("Data_Base");
  if (romaneio) {
    // Key 13 is a stepping stone from the manifests on screen to their notes. All rows of
    // Q_Romaneio go in, not just ticked ones, and the loop leaves that query at its end. If it is
    // closed, key 13 stays empty and so do key 9 and the parameters.
    U_KORDA::LimpaClausulaIn(13);
    if (f.Q_Romaneio.Active())
      for (f.Q_Romaneio.First(); !f.Q_Romaneio.Eof(); f.Q_Romaneio.Next())
        U_KORDA::InsereClausulaIn(13, rtl::Variant(Numero(f.Q_Romaneio, "SEQUENCIAL_ROMANEIO")));
    fonte.SQL.SetText(kNotasRegBoleto);
    fonte.Open();
    // Emptied before filling, so that notes from an earlier call do not enter this batch.
    U_KORDA::LimpaClausulaIn(9);
    for (; !fonte.Eof(); fonte.Next())
      U_KORDA::InsereClausulaIn(9, rtl::Variant(Numero(fonte, "SEQUENCIAL_NOTA_SAIDA")));
  } else {
    db::TQuery* nfe = f.selecionarNFe();
    fonte.SQL.SetText(kNotaSaidaRegBoleto);
    // Without a current invoice the id is 0, which gives an empty key 10 and an empty parameter
    // query instead of an error.
    fonte.ParamByName("ID_NOTA_FISCAL").SetAsFloat(nfe && !nfe->IsEmpty() ? Numero(*nfe, "ID_NOTA_FISCAL") : 0);
    fonte.Open();
    U_KORDA::LimpaClausulaIn(10);
    for (; !fonte.Eof(); fonte.Next())
      U_KORDA::InsereClausulaIn(10, rtl::Variant(Numero(fonte, "SEQUENCIAL_TITULO_RECEBER")));
  }
  // The query may be open from an earlier call, since the sending calls this method twice on the
  // same object. It is closed before its text is replaced.
  if (p.Active()) p.Close();
  p.SQL.SetText(SqlParametrosRegBoleto(!romaneio));
  // 0 asks for the full value of the receivable; any other number would subtract what was already
  // received. For a value of 500.00 with 200.00 received, 0 gives 500.00 and 1 gives 300.00.
  p.ParamByName("OPCAO_VALOR").SetAsInteger(0);
  p.Open();
}

// Finds the remittance type from the account of the receivables about to be sent. It opens the
// same parameters as the sending does, so calling it also refills the IN-list keys of the visible
// tab.
std::string TPassosPosFaturamento::tipoRemessaContaPadrao(TF_eDoc_Nativo& f) {
  db::TQuery p("Data_Base");
  abrirParametrosRegBoleto(f, p);
  // Without receivables the native screen goes by the company's default account; the server screen
  // takes the slip screen's path.
  if (p.IsEmpty()) return f.emServidorEdoc() ? "SM" : f.tipoRemessaContaPadrao(empresa(f));
  db::TQuery c("Data_Base");
  c.SQL.SetText(kContaRemessa);
  // The cursor is on the first receivable, in order of note number and receivable id, and its
  // account speaks for the whole batch even if later ones belong to other accounts.
  c.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(Numero(p, "SEQ_CONTA_CORRENTE_DEFAULT"));
  c.Open();
  if (c.IsEmpty()) return "SM";
  // A filled ID_CONTA_REGBOLETO outranks TIPO_REMESSA: an account with that id and type "SM" still
  // gives "PG". An account that is not found, or that has neither value, gives "SM".
  if (!Campo(c, "ID_CONTA_REGBOLETO").empty()) return "PG";
  const std::string tipo = Campo(c, "TIPO_REMESSA");
  return tipo.empty() ? "SM" : tipo;
}

// Runs in a fixed order: open the parameters, generate missing numbers, reread, register the
// slips, wait, then fetch and print. The IN-list keys carry the batch from step to step and are
// emptied on both ways out.
void TPassosPosFaturamento::enviarBoletosRegBoleto(TF_eDoc_Nativo& f) {
  db::TQuery p("Data_Base"), obs("Data_Base"), solicita("Data_Base");
  try {
    abrirParametrosRegBoleto(f, p);
    // Every receivable without an our-number gets its own, each in its own transaction; one whose
    // generation fails is reported and left out of the batch (it would go without a number).
    std::vector<double> semNumero;
    // The ids are collected first and processed afterwards, so no transaction is committed or
    // rolled back while p is being walked. A number that is blank or just "." counts as missing.
    for (p.First(); !p.Eof(); p.Next()) {
      const std::string nosso = rtl::Trim(Campo(p, "NUMERO_TITULO_BANCO"));
      if (nosso.empty() || nosso == ".") semNumero.push_back(Numero(p, "SEQUENCIAL_TITULO_RECEBER"));
    }
    std::vector<double> falhas;
    for (double titulo : semNumero) {
      db::TQuery g("Data_Base");
      g.SQL.SetText("BEGIN\n  KORDA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO(:P_SEQUENCIAL_TITULO_RECEBER);\nEND;");
      g.ParamByName("P_SEQUENCIAL_TITULO_RECEBER").SetAsFloat(titulo);
      try {
        // The commit after each receivable keeps the numbers already generated when a later one
        // fails. A transaction found open here is ended by the first commit, and the next
        // receivables then start their own.
        if (!Banco().InTransaction()) Banco().StartTransaction();
        g.ExecSQL();
        Banco().Commit();
      } catch (const std::exception& e) {
        // Only this receivable's work is undone. The failure is remembered and logged, and the
        // loop goes on with the next one.
        if (Banco().InTransaction()) Banco().Rollback();
        falhas.push_back(titulo);
        f.exibirLog("Integração RegBoleto. Não foi possível gerar o Nosso Número do título " + Inteiro(titulo) +
                        ": " + Traduzida(e),
                    ui::clRed);
      }
    }
    // When no number was missing, p as first opened is still right and is not read again.
    if (!semNumero.empty()) {
      if (!falhas.empty()) {
        // The failed receivables leave the batch: the key the parameters read loses them.
        const bool romaneio = f.abaVisivel(f.TabSheetRomaneio);
        // On the manifest tab key 9 holds notes, not receivables, so a failed receivable is taken
        // out through its note. The note's other receivables leave with it: if one of three
        // instalments fails, none of the three is in the batch.
        if (romaneio) {
          db::TQuery d("Data_Base");
          d.SQL.SetText("DELETE FROM KORDA.CLAUSULA_IN WHERE CHAVE = 9 AND NUMERO IN (SELECT RT.SEQUENCIAL_NOTA_SAIDA "
                        "FROM KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT WHERE RT.SEQUENCIAL_TITULO_RECEBER = :titulo)");
          for (double t : falhas) {
            d.ParamByName("titulo").SetAsFloat(t);
            d.ExecSQL();
          }
        } else {
          // Key 10 holds the receivables themselves, so just the failed ones are removed.
          db::TQuery d("Data_Base");
          d.SQL.SetText("DELETE FROM KORDA.CLAUSULA_IN WHERE CHAVE = 10 AND NUMERO = :titulo");
          for (double t : falhas) {
            d.ParamByName("titulo").SetAsFloat(t);
            d.ExecSQL();
          }
        }
        // Reopened as it stands and not through abrirParametrosRegBoleto, which would fill the key
        // again from the screen and bring the failed receivables back.
        p.Close();
        p.Open();
      } else {
        // With no failures the full reload is right: p still shows the rows as they were before,
        // and only a new read brings in the numbers just generated.
        abrirParametrosRegBoleto(f, p);
      }
    }
    // The server screen says what it does in its own words, under the hourglass, and waits no
    // further for the service before fetching the PDFs.
    const bool servidor = f.emServidorEdoc();
    if (servidor) f.exibirLog("Incluindo Boletos no RegBoleto. Por Favor, Aguarde...", ui::clBlack);
    // The batch can be empty, for instance when every number failed. Nothing is registered then,
    // key 12 stays empty and nothing is printed.
    if (!p.IsEmpty()) {
      if (!servidor) f.exibirLog("Integração RegBoleto. Incluindo boletos, Aguarde...", ui::clBlack);
      obs.SQL.SetText(kObsBancos);
      // The service walks p and opens obs itself, so the parameters are set at each opening from
      // p's current row. The handler holds p by reference; that works because p is declared before
      // obs and so outlives it.
      obs.BeforeOpen = [&p](data::TDataSet& ds) {
        auto& q = static_cast<db::TQuery&>(ds);
        // CODIGO_BANCO comes as text padded to three digits, so "001" becomes 1 for the comparison
        // in the query. Text that is not a number becomes 0.
        q.ParamByName("BANCO").SetAsFloat(rtl::StrToFloatDef(Campo(p, "CODIGO_BANCO"), 0));
        q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(Numero(p, "SEQ_CONTA_CORRENTE_DEFAULT"));
      };
      if (!s_.IncluiBoletosRegBoleto)
        throw rtl::Exception("O serviço de registro de boletos não está disponível nesta instalação.");
      {
        // The previous cursor is kept and put back both after success and when the registration
        // throws; without that the hourglass would stay on the screen after an error.
        const ui::TCursor antes = ui::Screen()->Cursor;
        if (servidor) ui::Screen()->Cursor = ui::crHourGlass;
        try {
          s_.IncluiBoletosRegBoleto(p, obs, f.RichProgresso);
        } catch (...) {
          ui::Screen()->Cursor = antes;
          throw;
        }
        // A supplied Esperar replaces the built-in pause, so the caller controls how the wait is
        // done. Pausa is the fallback when none was given.
        s_.Esperar ? s_.Esperar(150) : Pausa(150);
        ui::Screen()->Cursor = antes;
      }
    }
    if (!servidor && f.RichProgresso->Lines().size() != 1) {
      f.exibirLog("Integração RegBoleto. Processando boletos...", ui::clBlack);
      // This longer wait is for the native screen only. It gives the service time to process the
      // slips before they are fetched below.
      s_.Esperar ? s_.Esperar(3500) : Pausa(3500);
    }
    // Print: the stored PDFs of the receivables of the parameters (key 12).
    U_KORDA::LimpaClausulaIn(12);
    // Key 12 is filled from p itself, so exactly the receivables left in the batch are fetched,
    // whichever tab they came from.
    for (p.First(); !p.Eof(); p.Next())
      U_KORDA::InsereClausulaIn(12, rtl::Variant(Numero(p, "SEQUENCIAL_TITULO_RECEBER")));
    solicita.SQL.SetText(kSolicitaRegBoleto);
    solicita.Open();
    // A missing print service is passed over in silence, unlike the missing registration service
    // above, which throws: by now the slips are already registered.
    if (!solicita.IsEmpty() && s_.ImprimeBoletosRegBoleto) {
      s_.ImprimeBoletosRegBoleto(solicita, "GESTAO_VENDAS", "E-DOC", f.RichProgresso);
      // The server screen opens the first receivable's stored slip for viewing; the native one
      // prints every stored slip.
      if (servidor) {
        // The query is sorted by receivable id, so the slip shown is that of the lowest id in the
        // batch.
        solicita.First();
        if (s_.VisualizarBoletoGerado) s_.VisualizarBoletoGerado(Numero(solicita, "SEQUENCIAL_TITULO_RECEBER"));
      } else {
        // The results are gathered first and go to the printer in one call. A receivable whose
        // stored slip comes back blank is left out, and with no results at all the print call is
        // not made.
        std::vector<std::string> arquivos;
        for (solicita.First(); !solicita.Eof(); solicita.Next())
          if (s_.CarregarBoleto)
            if (std::string a = rtl::Trim(s_.CarregarBoleto(empresa(f), Numero(solicita, "SEQUENCIAL_TITULO_RECEBER")));
                !a.empty())
              arquivos.push_back(a);
        if (!arquivos.empty() && s_.ImprimeBoletosGerados) s_.ImprimeBoletosGerados(empresa(f), arquivos);
      }
    }
  } catch (...) {
    // The same four keys are emptied here and after the normal end, so keep both lists alike: what
    // is left in a key would be read by the next query that uses it. Key 1, which holds the
    // selected invoices, is not touched.
    for (int k : {9, 10, 12, 13}) U_KORDA::LimpaClausulaIn(k);
    throw;
  }
  for (int k : {9, 10, 12, 13}) U_KORDA::LimpaClausulaIn(k);
}

// ---- trips and traceability

void TPassosPosFaturamento::enviarXMLViagemMonitoramento(TF_eDoc_Nativo& f) {
  // Sends each manifest that is ready. An error in one is logged in red with its number and does
  // not hold back the rest.
  db::TQuery q("Data_Base");
  q.SQL.SetText(kRomaneioEnvioXMLMonitoramento);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    // A manifest waits until none of its notes is pending, meaning SITUACAO 'G' or null: with ten
    // notes and one still 'G' it is skipped without a message. Status 'P', which also stands in
    // for null, keeps a manifest with another status from being sent again.
    if (Numero(q, "UTILIZA_SISTEMA_MONITORAMENTO") != 1 || Numero(q, "POSSUI_NOTA_PENDENTES") != 0 ||
        Campo(q, "STATUS_MONITORAMENTO") != "P")
      continue;
    const std::string romaneio = Inteiro(Numero(q, "SEQUENCIAL_ROMANEIO"));
    try {
      f.exibirLog("", ui::clBlack);
      f.exibirLog("Iniciando o envio do XML da Viagem... Romaneio: " + romaneio, ui::clBlack);
      if (!s_.EnviarViagemMonitoramento)
        throw rtl::Exception("O serviço de monitoramento de viagens não está disponível nesta instalação.");
      int protocolo = 0;
      std::string mensagem;
      s_.EnviarViagemMonitoramento(empresa(f), Numero(q, "SEQUENCIAL_ROMANEIO"), protocolo, mensagem);
      // Success is a protocol above 0. It starts at 0, so a service that returns without setting
      // it is treated as a failure and its message is shown as the error.
      if (protocolo <= 0) {
        f.exibirLog("Erro: " + mensagem, ui::clRed);
      } else {
        f.exibirLog("Envio do XML Concluído!", ui::clGreen);
        f.exibirLog(mensagem, ui::clGreen);
      }
    } catch (const std::exception& e) {
      f.exibirLog("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: " + romaneio + ". Erro: " + e.what(),
                  ui::clRed);
    }
  }
}

// The handler tests Enabled itself, so a call made from code respects the button's state just as a
// click does.
void TPassosPosFaturamento::BtnMonitoramentoClick(TF_eDoc_Nativo& f) {
  if (!f.BtnMonitoramento->Enabled) return;
  if (Confirma("Confirma o envio do XML Viagem para Monitoramento?")) enviarXMLViagemMonitoramento(f);
}

// The counterpart of the sending, for trips already integrated. It reads the same query and takes
// the manifests the other way round, by status 'A' or 'M'.
void TPassosPosFaturamento::atualizarMonitoramentoCancelamento(TF_eDoc_Nativo& f) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kRomaneioEnvioXMLMonitoramento);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::string s = Campo(q, "STATUS_MONITORAMENTO");
    // The trip is cancelled only when no note is left to carry, neither pending nor with SITUACAO
    // 'I'. A manifest with two notes, one cancelled and one still 'I', keeps its trip.
    if (Numero(q, "UTILIZA_SISTEMA_MONITORAMENTO") != 1 || Numero(q, "POSSUI_NOTA_PENDENTES") != 0 ||
        Numero(q, "POSSUI_NOTA_APROVADAS") != 0 || (s != "A" && s != "M"))
      continue;
    const std::string romaneio = Inteiro(Numero(q, "SEQUENCIAL_ROMANEIO"));
    try {
      f.exibirLog("", ui::clBlack);
      f.exibirLog("Iniciando o cancelamento da Integração da Viagem...", ui::clBlack);
      if (!s_.CancelarViagemMonitoramento)
        throw rtl::Exception("O serviço de monitoramento de viagens não está disponível nesta instalação.");
      int resultado = 0;
      std::string mensagem;
      // The trip is identified by the protocol stored on the manifest. As with the sending, the
      // result starts at 0 and only a value above 0 counts as done.
      s_.CancelarViagemMonitoramento(static_cast<int>(Numero(q, "PROTOCOLO_ENVIO_MONI")), romaneio, empresa(f),
                                     resultado, mensagem);
      if (resultado <= 0) {
        f.exibirLog("Erro: " + mensagem, ui::clRed);
      } else {
        f.exibirLog("Integração Viagem Cancelada! " + mensagem, ui::clGreen);
        f.exibirLog(mensagem, ui::clGreen);
      }
    } catch (const std::exception& e) {
      f.exibirLog("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: " + romaneio + ". Erro: " + e.what(),
                  ui::clRed);
    }
  }
}

// A failed send is written in red with its reason; only a manifest that went through is reported
// as concluded.
void TPassosPosFaturamento::enviarXMLSafeTrace(TF_eDoc_Nativo& f) {
  // Each manifest has its own try, so a failure is logged and the next one is still sent. There is
  // no result code here: a call that returns without throwing counts as sent.
  db::TQuery q("Data_Base");
  q.SQL.SetText(kRomaneioXMLSafeTrace);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::string romaneio = Inteiro(Numero(q, "SEQUENCIAL_ROMANEIO"));
    f.exibirLog("", ui::clBlack);
    f.exibirLog("Iniciando o envio do XML da Safe Trace... Romaneio: " + romaneio, ui::clBlack);
    try {
      if (!s_.EnviarRomaneioSafeTrace)
        throw rtl::Exception("O serviço de rastreabilidade não está disponível nesta instalação.");
      s_.EnviarRomaneioSafeTrace(empresa(f), Numero(q, "SEQUENCIAL_ROMANEIO"));
      f.exibirLog("Envio do XML Concluído!", ui::clGreen);
    } catch (const std::exception& e) {
      f.exibirLog("Falha ao enviar o XML da Safe Trace do Romaneio: " + romaneio + ". Erro: " + e.what(), ui::clRed);
    }
  }
}

// Starts the trips of the manifests in key 14, whose company settings turn monitoring on, whereas
// enviarXMLViagemMonitoramento goes by the carrier's setting and the invoices of key 1.
void TPassosPosFaturamento::iniciarMonitoramentoViagem(TF_eDoc_Nativo& f) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kRomaneioEnvioMonitoramentoViagem);
  q.Open();
  // Written once, as soon as the query has any row, even if all of them are then skipped below for
  // pending notes or status.
  if (!q.IsEmpty()) f.exibirLog("Iniciando Integração", ui::clBlack);
  for (; !q.Eof(); q.Next()) {
    if (Numero(q, "UTILIZA_MONITORAMENTO_VIAGEM") != 1 || Numero(q, "POSSUI_NOTA_PENDENTES") != 0 ||
        Campo(q, "STATUS_MONITORAMENTO") != "P")
      continue;
    const std::string romaneio = Inteiro(Numero(q, "SEQUENCIAL_ROMANEIO"));
    try {
      f.exibirLog("", ui::clBlack);
      if (!s_.IniciarMonitoramentoViagem)
        throw rtl::Exception("O formulário de monitoramento de viagens não está disponível nesta instalação.");
      std::string memo;
      // The returned flag decides between success and error; the memo is shown either way, as the
      // confirmation or as the reason.
      if (s_.IniciarMonitoramentoViagem(empresa(f), Numero(q, "SEQUENCIAL_ROMANEIO"), memo)) {
        f.exibirLog("Envio da Integração Concluída!", ui::clGreen);
        f.exibirLog(memo, ui::clGreen);
      } else {
        f.exibirLog("Erro: " + memo, ui::clRed);
      }
    } catch (const std::exception& e) {
      f.exibirLog("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: " + romaneio + ". Erro: " + e.what(),
                  ui::clRed);
    }
  }
}

// ---- webhook and term

void TPassosPosFaturamento::enviarReclassificacaoWebhook(TF_eDoc_Nativo&, int romaneio, const std::string& operacao) {
  // The try spans the whole method, so a database error and a refusal by the service both reach
  // the caller as an exception with the same WebHooks prefix.
  try {
    db::TQuery q("Data_Base");
    q.SQL.SetText(kReclassificacaoPendente);
    q.ParamByName("sequencial_romaneio").SetAsInteger(romaneio);
    q.Open();
    // COUNT(*) gives one row even when nothing matches, so QTDE can be read without an IsEmpty
    // test. With no batches booked under a stock account, or without the integration resource, the
    // method returns quietly and the missing API below is never reported.
    if (Numero(q, "QTDE") <= 0 || !U_KORDA::RecursoIntegracaoExiste("QuenmarWebhooks", "Reclassificacao")) return;
    if (!s_.PostReclassificacao) throw rtl::Exception("A API de webhooks não está disponível nesta instalação.");
    const std::string r = s_.PostReclassificacao(std::to_string(romaneio), operacao, "FAT");
    if (r != "OK") throw rtl::Exception(r);
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Erro ao comunicar com o WebHooks \r") + e.what());
  }
}

// Prints one commitment term for the manifests of the ticked rows. The document is checked first,
// so a missing setting stops the step before key 1 is changed.
void TPassosPosFaturamento::btnTermoCompromissoClick(TF_eDoc_Nativo& f) {
  // Opened once and reused while it stays active, so the company is the one that applied at the
  // first opening.
  if (!f.Q_ParametrosVendas.Active()) {
    f.Q_ParametrosVendas.ParamByName("codigo_empresa").SetAsInteger(empresa(f));
    f.Q_ParametrosVendas.Open();
  }
  auto* doc = f.Q_ParametrosVendas.FindField("ID_DOCUMENTO_TERMO_COMPROMISSO");
  // This relies on AvisoEAborta not returning: doc is dereferenced in the print call at the end
  // and must not be null there. For the same reason Q_ParametrosVendas has to stay open until
  // then.
  if (!doc || doc->IsNull())
    AvisoEAborta(
        "É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros Comerciais aba "
        "Faturamento. Verifique!");
  // Key 1 is replaced by the ticked rows, because kTermoRomaneios reads it. Whatever selection it
  // held before is gone afterwards.
  U_KORDA::LimpaClausulaIn(1);
  if (f.Q_Romaneio.Active())
    for (f.Q_Romaneio.First(); !f.Q_Romaneio.Eof(); f.Q_Romaneio.Next())
      if (Numero(f.Q_Romaneio, "SEL") == 1)
        U_KORDA::InsereClausulaIn(1, rtl::Variant(Numero(f.Q_Romaneio, "ID_NOTA_FISCAL")));
  db::TQuery q("Data_Base");
  q.SQL.SetText(kTermoRomaneios);
  q.Open();
  std::string romaneios;
  // The query returns each manifest once, and the ids are joined into a single parameter with line
  // breaks between them: 101 and 102 become "101\r\n102". Several ticked notes of one manifest
  // therefore add one line.
  for (; !q.Eof(); q.Next()) romaneios += (romaneios.empty() ? "" : "\r\n") + Inteiro(Numero(q, "SEQUENCIAL_ROMANEIO"));
  // Nothing ticked, or ticked notes without a manifest, ends the step without a message and
  // without printing.
  if (romaneios.empty()) return;
  if (!s_.ImprimeDocumentoSemTela)
    throw rtl::Exception("A impressão de documentos não está disponível nesta instalação.");
  s_.ImprimeDocumentoSemTela({{"SEQUENCIAL_ROMANEIO", romaneios}}, doc->AsFloat(), true);
}

// Lists the query texts under their names. The slip parameters appear twice, once for each source,
// because each variant is a different statement once its marker is switched on.
std::vector<std::pair<std::string, std::string>> TPassosPosFaturamento::Sql() {
  std::vector<std::pair<std::string, std::string>> s = {
      {"Q_SupplierPayClientes", kSupplierPayClientes},
      {"Q_SupplierNotaCancelamento", kSupplierNotaCancelamento},
      {"Q_VendasCartao", kVendasCartao},
      {"Q_HistoricoTransacaoCartao", kHistoricoTransacaoCartao},
      {"Q_RomaneioEnvioXMLMonitoramento", kRomaneioEnvioXMLMonitoramento},
      {"Q_RomaneioEnvioMonitoramentoViagem", kRomaneioEnvioMonitoramentoViagem},
      {"Q_RomaneioXMLSafeTrace", kRomaneioXMLSafeTrace},
      {"Q_Reclassificacao", kReclassificacaoPendente},
      {"Q_NotasRegBoleto", kNotasRegBoleto},
      {"Q_NotaSaidaRegBoleto", kNotaSaidaRegBoleto},
      {"Q_ParametrosRegBoleto-00", SqlParametrosRegBoleto(true)},
      {"Q_ParametrosRegBoleto-01", SqlParametrosRegBoleto(false)},
      {"Q_Obs_Bancos", kObsBancos},
      {"Q_SolicitaRegBoleto", kSolicitaRegBoleto},
      {"Q_ContaRemessa", kContaRemessa},
      {"Q_TermoRomaneios", kTermoRomaneios},
      {"Q_ValidaMonitoramentoInegracao", kValidaMonitoramento},
  };
  // The lists of the other groups are appended as they come; equal names are not merged.
  for (const auto& x : SqlRelatorios()) s.push_back(x);
  for (const auto& x : SqlAverbacao()) s.push_back(x);
  for (const auto& x : SqlExpedicao()) s.push_back(x);
  return s;
}

}  // namespace U_eDoc_Nativo
