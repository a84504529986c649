/*
 * Prints the selected invoices on the report layout of their category, marks them as printed and
 * cancels printed ones. imprimeNotaLayout drives the run: the selection under IN-list key 1 is
 * opened and validated, the user confirms the first number, and then each invoice is loaded,
 * printed and moved from situation 'D' to 'A'. Q_NotaFiscal and Q_ItemNota form a master and
 * detail pair tied by the AfterScroll handler, and both feed the report. cancelaNotaImpressa
 * accepts only invoices in situation 'A'.
 */
#include "printing/U_ImpressaoNotaLayout.h"

#include "frame/U_KORDA.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalForm.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/ModeloRelatorio.h"
#include "printing/U_LayoutNotaFiscal.h"

namespace U_ImpressaoNotaLayout {

namespace {

const char* const kAlias = "Data_Base";

// The invoice's own columns the layouts read as they are stored (the recipient's document and the
// protocols are given formatted below).
const char* const kColunasNota =
    "N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.ID_MODELO_DOCUMENTO_EFD, N.CHAVE_ACESSO, N.SITUACAO, N.EMITENTE,\n"
    "       N.FORMA_EMISSAO, N.TIPO_DOCUMENTO, N.NUMERO, N.SERIE, N.USUARIO_CRIACAO, N.DATA_CRIACAO,\n"
    "       N.QUANTIDADE_VOLUMES, N.ESPECIE, N.NUMERO_DOCUMENTO, N.DATA_EMISSAO, N.DATA_SAIDA_ENTRADA,\n"
    "       N.ID_ENTIDADE_DEST, N.NOME_DEST, N.UF, N.CATEGORIA, N.DATA_AUTORIZACAO, N.DATA_CANCELAMENTO,\n"
    "       N.USUARIO_CANCELAMENTO, N.SEQUENCIAL_NOTA, N.ORIGEM, N.NUMERO_RECIBO, N.USUARIO_TRANSMISSAO,\n"
    "       N.JUSTIFICATIVA_CANCELAMENTO, N.MOTIVO_CANCELAMENTO, N.JUSTIFICATIVA_CONTINGENCIA, N.DATA_CONTINGENCIA,\n"
    "       N.CHAVE_ACESSO_CONTINGENCIA,\n";

// One branch of the invoice as the layouts print it: the outgoing invoice (its order category, order,
// payment condition, load manifest with vehicle and driver, carrier, export order) or the entry
// invoice (its entry category, and through the return occurrence the order of the outgoing one).
std::string SqlNotaFiscal(bool saida) {
  // Oracle mask with at least one integer digit and two decimals; G and D take the session's
  // separators. With point and comma, 1234.5 prints as "1.234,50" and 0.5 as "0,50". A value of
  // more than twelve integer digits comes out as # signs.
  const std::string m = "'FM999G999G999G990D00'";
  auto valor = [&m](const std::string& coluna, const std::string& nome) {
    return "TO_CHAR(" + coluna + ", " + m + ") " + nome;
  };
  // Both branches share this column list, so their columns keep the order and types UNION ALL
  // needs; a column added for one kind needs a counterpart in the other, as OBSERVACOES_CORPO has
  // with NULL. The recipient's document gets a hyphen before its last character: "12345678901"
  // becomes "1234567890-1". Terms of 0, 30 and 60 days give PRAZO 60 and CREDITO, while a longest
  // term of 0, or no term, gives CONTADO. Oracle joins nulls as empty text, so an invoice without
  // a protocol still shows the " - " separator.
  std::string s = "SELECT " + std::string(kColunasNota) +
      "       V.CNPJ_EMIT, V.DESCRICAO_PAGAMENTO FORMA_PAGAMENTO, V.XENDER_TRANS, V.XMUN_TRANS, V.UF_TRANS,\n"
      "       V.IE_TRANS, V.CPF_CNPJ_TRANS,\n"
      "       SUBSTR(N.CNPJ_CPF_DEST, 1, LENGTH(N.CNPJ_CPF_DEST) - 1) || '-' ||\n"
      "         SUBSTR(N.CNPJ_CPF_DEST, LENGTH(N.CNPJ_CPF_DEST), 1) CNPJ_CPF_DEST,\n"
      "       X.MUNICIPIO_DEST, X.LOGRADOURO_DEST || ', ' || X.NUMERO_DEST ENDERECO_DEST, X.UF_DEST,\n"
      "       X.INSCRICAO_ESTADUAL_DEST,\n"
      "       " + valor("X.TOTAL_PRODUTOS", "TOTAL_PRODUTOS") + ", " + valor("X.BASE_CALCULO_ICMS", "BASE_CALCULO_ICMS") +
      ",\n       " + valor("X.VALOR_ICMS", "VALOR_ICMS") + ", " + valor("X.VALOR_FRETE", "VALOR_FRETE") + ",\n"
      "       " + valor("X.DESPESAS_ACESSORIAS", "DESPESAS_ACESSORIAS") + ", " + valor("X.VALOR_SEGURO", "VALOR_SEGURO") +
      ",\n       " + valor("N.VALOR_TOTAL", "VALOR_TOTAL") + ",\n"
      "       TO_CHAR(X.TRANSP_ALIQUOTA_ICMS_RETENCAO, 'FM990D0000') TRANSP_ALIQUOTA_ICMS_RETENCAO,\n"
      "       " + valor("X.TRANSP_BASE_ICMS_RETENCAO", "TRANSP_BASE_ICMS_RETENCAO") + ",\n"
      "       " + valor("X.TRANSP_VALOR_ICMS_RETENCAO", "TRANSP_VALOR_ICMS_RETENCAO") + ",\n"
      "       TO_CHAR(N.PESO_BRUTO, 'FM999G999G990D000') PESO_BRUTO, TO_CHAR(N.PESO_LIQUIDO, 'FM999G999G990D000') PESO_LIQUIDO,\n"
      "       " + std::string(saida ? "'Saída'" : "'Entrada'") + " TIPO,\n"
      "       (SELECT T.DESCRICAO FROM KORDA_NFE.SITUACAO_TELA T WHERE T.CODIGO = N.SITUACAO) SITUACAO_NOTA,\n"
      "       DECODE(NVL(N.FORMA_EMISSAO, 1), 1, 'Normal', 2, 'Contingência FS', 3, 'SCAN', 4, 'EPEC', 5, 'FS-DA',\n"
      "              6, 'SVC-AN', 7, 'SVC-RS', 'Contingência') MODO,\n"
      "       N.PROTOCOLO || ' - ' || TO_CHAR(N.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') PROTOCOLO,\n"
      "       N.PROTOCOLO_CANCELAMENTO || ' - ' || TO_CHAR(N.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')\n"
      "         PROTOCOLO_CANCELAMENTO,\n"
      "       NVL(C.ID_LAYOUT_NOTA_FISCAL, 0) ID_LAYOUT_NOTA_FISCAL, C.DESCRICAO DESC_CATEGORIA,\n"
      "       CASE WHEN NVL(PZ.DIAS, 0) > 0 THEN 'CREDITO' ELSE 'CONTADO' END CONDICAO_VENDA,\n"
      "       S.SEQUENCIAL_CONDICAO_PAGAMENTO, NVL(PZ.DIAS, 0) PRAZO,\n"
      "       KORDA.EXTENSO_ESPANHOL(N.VALOR_TOTAL) VALOR_TOTAL_EXTENSO,\n"
      "       KORDA.EXTENSO_INGLES(N.VALOR_TOTAL) VALOR_TOTAL_EXTENSO_INGLES,\n"
      "       " + valor("IVA.VALOR_IVA_5", "VALOR_IVA_5") + ", " + valor("IVA.VALOR_IVA_10", "VALOR_IVA_10") + ",\n"
      "       " + valor("NVL(IVA.VALOR_IVA_5, 0) + NVL(IVA.VALOR_IVA_10, 0)", "VALOR_IVA") + ",\n"
      "       R.DATA_SAIDA DATA_SAIDA_ROMANEIO, NVL(EQ.MARCA, EQ.DESCRICAO) DESC_MARCA_VEICULO,\n"
      "       TR.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSP, NVL(TR.CNPJ, TR.CGC) CNPJ_TRANSP, MO.NOME NOME_MOTORISTA,\n"
      "       MO.RG_INSCRICAO RG_MOTORISTA, MO.ENDERECO || ', ' || MO.NUMERO_ENDERECO ENDERECO_MOTORISTA,\n"
      "       E.RAZAO_SOCIAL NOME_EMIT, E.ENDERECO || ', ' || E.NUMERO || ' - ' || E.CIDADE PONTO_PARTIDA,\n"
      "       X.LOGRADOURO_DEST || ', ' || X.NUMERO_DEST || ' - ' || X.MUNICIPIO_DEST PONTO_CHEGADA,\n"
      "       'EMBARQUE No.: ' || S.SEQUENCIAL_ROMANEIO || ' Pedido: ' || P.NUMERO_PEDIDO || ' NF: ' ||\n"
      "         N.NUMERO_DOCUMENTO RODAPE,\n"
      "       " + valor("N.VALOR_TOTAL - NVL(OV.VALOR_ADIANTAMENTO, 0)", "VALOR_LIQUIDO") + ",\n"
      "       OV.NUMERO_REFERENCIA_FRIGORIFICO, OV.DESCRICAO DESC_ORDEM_VENDA,\n"
      "       " + valor("OV.VALOR_ADIANTAMENTO", "VALOR_ADIANTAMENTO") + ", OV.NOME_NAVIO,\n"
      "       INC.CODIGO CODIGO_INCOTERMS, INC.DESCRICAO DESC_INCOTERMS, OV.NUMERO_CONTAINER, OV.NUMERO_INVOICE,\n"
      "       " + std::string(saida ? "S.OBSERVACOES_CORPO" : "NULL") + " OBSERVACOES_CORPO,\n"
      "       X.NATUREZA_OPERACAO, SUBSTR(X.NATUREZA_OPERACAO, 1, 4) CODIGO_NATUREZA_OPERACAO,\n"
      "       SUBSTR(X.NATUREZA_OPERACAO, 5) DESC_NATUREZA_OPERACAO,\n"
      "       TO_CHAR(SYSDATE, 'HH24:MI:SS') HORA_EMISSAO,\n"
      "       " + std::string(saida ? "'' ENTRADA, 'X' SAIDA" : "'X' ENTRADA, '' SAIDA") + "\n"
      "  FROM KORDA_NFE.NOTA_FISCAL N\n"
      "  LEFT JOIN KORDA_NFE.NOTA_FISCAL_NFE X ON X.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
      "  LEFT JOIN KORDA_NFE.VW_NFE2 V ON V.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
      "  LEFT JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n";
  // Each branch must define the aliases C and S, because the shared columns and the joins below
  // read them. For an entry invoice S is the outgoing invoice found through the return occurrence;
  // MIN picks one when there are several, which keeps the entry to a single row. An entry that is
  // not a return has no S, so its order, manifest and payment columns stay empty.
  if (saida)
    s += "  LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA\n"
         "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n";
  else
    s += "  LEFT JOIN KORDA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.CATEGORIA\n"
         "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA =\n"
         "       (SELECT MIN(BO.SEQUENCIAL_NOTA_SAIDA) FROM KORDA_MAT.NOTA_ENTRADA NE, KORDA_VEN.BOLETIM_OCORRENCIA_DEV BO\n"
         "         WHERE NE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND BO.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)\n";
  // The instalment terms and the item taxes are grouped before they are joined; joining their raw
  // rows would repeat the invoice once per instalment or item. The carrier of the outgoing invoice
  // takes precedence over that of the load manifest. The final condition on TIPO_DOCUMENTO
  // separates the branches, so the same invoice cannot come out of both sides of the union.
  s += "  LEFT JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
       // The longest instalment term of the payment condition.
       "  LEFT JOIN (SELECT SEQUENCIAL_CONDICAO_PAGAMENTO, MAX(DIAS) DIAS FROM KORDA_VEN.CONDICAO_PAGAMENTO_PARCELA\n"
       "              GROUP BY SEQUENCIAL_CONDICAO_PAGAMENTO) PZ\n"
       "    ON PZ.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
       "  LEFT JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
       "  LEFT JOIN KORDA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
       "  LEFT JOIN KORDA_VEN.ENTIDADE MO ON MO.ID_ENTIDADE = R.ID_ENTIDADE_MOTORISTA\n"
       "  LEFT JOIN KORDA_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA =\n"
       "       NVL(S.SEQUENCIAL_TRANSPORTADORA, R.SEQUENCIAL_TRANSPORTADORA)\n"
       "  LEFT JOIN KORDA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = P.ID_ORDEM_VENDA\n"
       "  LEFT JOIN KORDA_VEN.INCOTERMS INC ON INC.ID_INCOTERMS = OV.ID_INCOTERMS\n"
       // The items' tax at the rates 5 and 10.
       "  LEFT JOIN (SELECT I.ID_NOTA_FISCAL,\n"
       "                    SUM(CASE WHEN Y.ALIQUOTA_ICMS = 5 THEN Y.VALOR_ICMS END) VALOR_IVA_5,\n"
       "                    SUM(CASE WHEN Y.ALIQUOTA_ICMS = 10 THEN Y.VALOR_ICMS END) VALOR_IVA_10\n"
       "               FROM KORDA_NFE.ITEM_NOTA I JOIN KORDA_NFE.ITEM_NOTA_NFE Y ON Y.ID_ITEM_NOTA = I.ID_ITEM_NOTA\n"
       "              GROUP BY I.ID_NOTA_FISCAL) IVA ON IVA.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
       " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal AND N.TIPO_DOCUMENTO " + std::string(saida ? "= 1" : "<> 1");
  return s;
}

// One row: the invoice as the layouts print it, by its kind.
std::string SqlNotaFiscal() { return SqlNotaFiscal(true) + "\nUNION ALL\n" + SqlNotaFiscal(false); }

// One row per item of the invoice, with the invoice's totals on every row: in "KG" the quantity is
// the pieces of the item and the weight its quantity, in any other unit the reverse.
const char* const kSqlItemNota =
    "SELECT Y.CODIGO_PRODUTO,\n"
    "       CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN NVL(B0.PECAS, I.QUANTIDADE_VOLUMES) ELSE I.QUANTIDADE END QUANTIDADE,\n"
    "       CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE ELSE NVL(B0.PECAS, I.QUANTIDADE_VOLUMES) END PESO,\n"
    "       Y.QUANTIDADE_COMERCIAL QUANTIDADECOMERCIAL, Y.DESCRICAO,\n"
    "       TO_CHAR(I.VALOR_UNITARIO, 'FM999G999G990D0000') VALOR_UNITARIO,\n"
    "       CASE WHEN NVL(Y.ALIQUOTA_ICMS, 0) = 0 THEN Y.TOTAL_ITEM ELSE 0 END BASE_IVA_ISENTAS,\n"
    "       CASE WHEN Y.ALIQUOTA_ICMS = 5 THEN Y.TOTAL_ITEM ELSE 0 END BASE_IVA_5,\n"
    "       CASE WHEN Y.ALIQUOTA_ICMS = 10 THEN Y.TOTAL_ITEM ELSE 0 END BASE_IVA_10,\n"
    "       SUM(CASE WHEN NVL(Y.ALIQUOTA_ICMS, 0) = 0 THEN Y.TOTAL_ITEM ELSE 0 END) OVER () TOTAL_IVA_ISENTAS,\n"
    "       SUM(CASE WHEN Y.ALIQUOTA_ICMS = 5 THEN Y.TOTAL_ITEM ELSE 0 END) OVER () TOTAL_IVA_5,\n"
    "       SUM(CASE WHEN Y.ALIQUOTA_ICMS = 10 THEN Y.TOTAL_ITEM ELSE 0 END) OVER () TOTAL_IVA_10,\n"
    "       TO_CHAR(CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN NVL(B0.PECAS, I.QUANTIDADE_VOLUMES) ELSE I.QUANTIDADE END) || ' UNID. ' || Y.DESCRICAO ||\n"
    "         ' ' || REPLACE(TO_CHAR(TRUNC(CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE ELSE NVL(B0.PECAS, I.QUANTIDADE_VOLUMES) END, 2),\n"
    "         'FM999999990.00'), '.', ',') || ' KG.' DESC_ITEM,\n"
    "       I.UNIDADE_MEDIDA, TO_CHAR(Y.TOTAL_ITEM, 'FM999G999G990D00000') TOTAL_ITEM, I.NCM CLASSIFICACAO_FISCAL,\n"
    "       LPAD(Y.CST_ICMS, 3, '0') SITUACAO_TRIBUTARIA,\n"
    "       TO_CHAR(SUM(Y.TOTAL_ITEM) OVER (), 'FM999G999G990D00') VALOR_TOTAL_ITEM,\n"
    "       SUM(I.QUANTIDADE) OVER () QUANTIDADE_TOTAL,\n"
    "       SUM(CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE ELSE NVL(B0.PECAS, I.QUANTIDADE_VOLUMES) END) OVER () PESO_TOTAL\n"
    "  FROM KORDA_NFE.ITEM_NOTA I\n"
    "  LEFT JOIN KORDA_NFE.ITEM_NOTA_NFE Y ON Y.ID_ITEM_NOTA = I.ID_ITEM_NOTA\n"
    // The pieces of the product item the invoice billed, else the item's own volumes.
    "  LEFT JOIN (SELECT S.ID_NOTA_FISCAL, P.SEQUENCIAL_PRODUTO, SUM(P.QUANTIDADE) PECAS\n"
    "               FROM KORDA_MAT.NOTA_SAIDA S JOIN KORDA_VEN.ITEM_SAIDA_PRODUTO P\n"
    "                 ON P.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA\n"
    "              GROUP BY S.ID_NOTA_FISCAL, P.SEQUENCIAL_PRODUTO) B0\n"
    "    ON B0.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL AND B0.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    " ORDER BY I.ID_ITEM_NOTA";

// The pipeline names handed to the layout loader. The second must equal the detail name given to
// AddDetail in imprimeNotaLayout.
const std::vector<std::string> kPipelines = {"RBpp_NotaFiscal", "RBpp_ItemNota"};

void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

}  // namespace

// Expects the chosen invoice ids in KORDA.CLAUSULA_IN under key 1. The query is closed first so
// that a new run reads the list again, and the document number order becomes the printing order.
void abreSelecao(db::TQuery& q) {
  q.Close();
  q.SQL.SetText(
      "SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SITUACAO FROM KORDA_NFE.NOTA_FISCAL N\n"
      " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
      " ORDER BY N.NUMERO_DOCUMENTO");
  q.Open();
}

// Accepts or refuses the selection as a whole: one invoice outside situation 'D' stops all of
// them. On success the query stands on its first record, which imprimeNotaLayout relies on for the
// number it asks the user to confirm.
bool validaSelecaoImpressao(db::TQuery& q) {
  if (!q.Active() || q.IsEmpty()) {
    Aviso("Atenção! Selecione uma nota para prosseguir! ");
    return false;
  }
  // Fifty invoices pass and fifty-one are refused.
  if (q.RecordCount() >= 51) {
    Aviso("Atenção! Envio não permitido, selecione no máximo 50 Notas");
    return false;
  }
  for (q.First(); !q.Eof(); q.Next())
    if (q.FieldByName("SITUACAO")->AsString() != "D") {
      // Returns the cursor to the start before the warning, so the refused selection is not left
      // on the offending record.
      q.First();
      Aviso("Atenção! Somente é permitido imprimir Notas em Digitação!");
      return false;
    }
  q.First();
  return true;
}

// Creates the layout form without showing it, just to have it set the custom paper form, and frees
// it whether or not that succeeds.
void AtribuiPropriedadesImpressora() {
  auto* f = ui::Create<U_LayoutNotaFiscal::TF_LayoutNotaFiscal>(ui::Application());
  try {
    f->SetCustomForm("Custom", 18, 18);
  } catch (...) {
    f->Free();
    throw;
  }
  f->Free();
}

// The AfterScroll handler set below captures this object's address, so the object must stay where
// it was built for as long as its queries are used.
TImpressaoNotaLayout::TImpressaoNotaLayout() : Q_NotaFiscal(kAlias), Q_ItemNota(kAlias), Q_NFeSelecionada(kAlias) {
  Q_NotaFiscal.SetName("Q_NotaFiscal");
  Q_ItemNota.SetName("Q_ItemNota");
  Q_NotaFiscal.SQL.SetText(SqlNotaFiscal());
  // For an item in KG with quantity 12.5 and 3 pieces, this query gives QUANTIDADE 3, PESO 12.5
  // and a DESC_ITEM that starts with "3 UNID." and ends with "12,50 KG.". For another unit with
  // quantity 10 and 25 pieces it gives 10 and 25 the other way round.
  Q_ItemNota.SQL.SetText(kSqlItemNota);
  // The items follow the invoice.
  Q_NotaFiscal.AfterScroll = [this](data::TDataSet& d) {
    // The items are closed before the parameter changes and opened again, so that they are read
    // for the invoice now current.
    Q_ItemNota.Close();
    Q_ItemNota.ParamByName("id_nota_fiscal").SetAsFloat(d.FieldByName("ID_NOTA_FISCAL")->AsFloat());
    Q_ItemNota.Open();
  };
}

TImpressaoNotaLayout::~TImpressaoNotaLayout() = default;

// Loads one invoice and its items for the report. Closing first forces a new read with the new id.
void TImpressaoNotaLayout::criaPipelinesNotaFiscal(double id_nota_fiscal) {
  Q_NotaFiscal.Close();
  Q_NotaFiscal.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  Q_NotaFiscal.Open();
  // Opening the invoice is expected to open the items through AfterScroll; this opens them
  // directly when the handler has not, so both datasets are open on return.
  if (!Q_ItemNota.Active()) {
    Q_ItemNota.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
    Q_ItemNota.Open();
  }
}

// Situation 'A' is what moves an invoice on: validaSelecaoImpressao then refuses to print it
// again, and cancelaNotaImpressa begins to accept it. The update does not look at the previous
// situation, so the caller must have checked it.
void TImpressaoNotaLayout::setarNotaImpressa(double id_nota_fiscal) {
  try {
    db::TQuery q(kAlias);
    q.SQL.Add("UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = :ID");
    q.ParamByName("ID").SetAsFloat(id_nota_fiscal);
    q.ExecSQL();
  } catch (const std::exception& e) {
    // Puts the failed step in front of the database's message; the original exception type is not
    // kept.
    throw rtl::Exception(std::string("Problemas ao setar a situação da Nota para Impressa! \r") + e.what());
  }
}

void TImpressaoNotaLayout::imprimeNotaLayout() {
  abreSelecao(Q_NFeSelecionada);
  if (!validaSelecaoImpressao(Q_NFeSelecionada)) return;
  // Calls remarcaSelecao on each way out after validation: success, a refused confirmation, a
  // missing layout or an exception. A selection that fails validation returns earlier and does not
  // trigger it. The callback must not let an exception out, because a destructor is noexcept and
  // the program would end.
  struct Remarca {
    std::function<void()>& f;
    ~Remarca() {
      // The callback is optional; calling an empty std::function would throw.
      if (f) f();
    }
  } remarca{remarcaSelecao};
  AtribuiPropriedadesImpressora();
  {
    auto* confirma = ui::Create<U_LayoutNotaFiscal::TF_eDocValidaNumeroNota>(ui::Application());
    // Only the first invoice's number is confirmed, and that answer covers the whole selection.
    confirma->v_numero_nota = Q_NFeSelecionada.FieldByName("NUMERO_DOCUMENTO")->AsFloat();
    // The form is freed by this call, so confirma must not be used after it.
    const ui::TModalResult r = ui::ShowModalAndFree(confirma);
    // Leaving here prints nothing and changes no situation.
    if (r != ui::mrOk) return;
  }
  db::TQuery preferencias(kAlias);
  // Finds the preferred printer of the database user by matching USER with the employee's user
  // name, ignoring case and outer spaces.
  preferencias.SQL.Add(
      "SELECT P.IMPRESSORA FROM KORDA.USUARIO_PREFERENCIAS P, KORDA_RH.FUNCIONARIO F WHERE P.ID_ENTIDADE = "
      "F.ID_ENTIDADE AND UPPER(TRIM(F.USERNAME)) = UPPER(TRIM(USER))");
  preferencias.Open();
  // Empty when the user has no preference row or a blank one; the application's current printer is
  // then used.
  const std::string impressora = preferencias.IsEmpty() ? std::string() : rtl::Trim(preferencias.Fields(0)->AsString());
  for (Q_NFeSelecionada.First(); !Q_NFeSelecionada.Eof(); Q_NFeSelecionada.Next()) {
    const double id = Q_NFeSelecionada.FieldByName("ID_NOTA_FISCAL")->AsFloat();
    // Drops the previous invoice's report before its datasets are closed and reopened for the next
    // one.
    CurrentReport.reset();
    criaPipelinesNotaFiscal(id);
    const double layout = Q_NotaFiscal.FieldByName("ID_LAYOUT_NOTA_FISCAL")->AsFloat();
    db::TQuery ppQ_Reports(kAlias);
    ppQ_Reports.SQL.Add("SELECT * FROM KORDA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :ID");
    ppQ_Reports.ParamByName("ID").SetAsFloat(layout);
    ppQ_Reports.Open();
    // Covers a category without a layout, which the invoice query returns as 0, a layout id with
    // no row, and a row without layout content.
    if (!(layout > 0) || ppQ_Reports.IsEmpty() || ppQ_Reports.FieldByName("LAYOUT")->IsNull()) {
      ui::MessageDlg("Layout não cadastrado na Categoria " + Q_NotaFiscal.FieldByName("DESC_CATEGORIA")->AsString() +
                         "! Por favor, verifique!",
                     ui::TMsgDlgType::mtError, ui::mbOK);
      // Ends the whole run, not just this invoice: those already printed keep situation 'A', and
      // the remaining ones stay in 'D'.
      return;
    }
    CurrentReport = std::make_unique<report::Report>(ModeloRelatorio::Carrega(
        ppQ_Reports.FieldByName("DESCRICAO")->AsString(), ppQ_Reports.FieldByName("LAYOUT")->AsString(), kPipelines));
    // This pipeline lives only for the current pass of the loop, while CurrentReport is a member
    // that outlives it. For that reason the report is detached with a null pipeline on both the
    // normal and the failing path.
    report::DataSetPipeline nota(Q_NotaFiscal);
    nota.AddDetail("RBpp_ItemNota", Q_ItemNota);
    CurrentReport->SetPipeline(&nota);
    auto& p = ImpressoraAplicacao::Printer();
    // The printer object is shared by the application, so its name is remembered here and put back
    // after printing, also when printing fails.
    const std::string anterior = p.Nome;
    if (!impressora.empty()) p.Nome = impressora;
    try {
      p.ImprimeRelatorio(*CurrentReport);
    } catch (...) {
      p.Nome = anterior;
      CurrentReport->SetPipeline(nullptr);
      throw;
    }
    p.Nome = anterior;
    CurrentReport->SetPipeline(nullptr);
    // Marked only after printing has returned. If printing throws, this invoice stays in 'D' and
    // can be selected again, while the earlier ones remain marked.
    setarNotaImpressa(id);
  }
}

// Cancels an invoice in situation 'A' through the database package. Both refusals return normally
// without an exception, so the caller cannot tell them from success by the return alone.
void TImpressaoNotaLayout::cancelaNotaImpressa(double id_nota_fiscal, bool confirmado, const std::string& justificativa) {
  db::TQuery q(kAlias);
  q.SQL.Add(
      "SELECT N.CHAVE_ACESSO, N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO, N.JUSTIFICATIVA_CANCELAMENTO,\n"
      "       N.DATA_EMISSAO, NVL(N.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO\n"
      "  FROM KORDA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :ID");
  q.ParamByName("ID").SetAsFloat(id_nota_fiscal);
  q.Open();
  if (q.IsEmpty() || q.FieldByName("SITUACAO")->AsString() != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!");
    return;
  }
  // Comes after the situation check, so an unconfirmed call still warns about an invoice that
  // cannot be cancelled but changes nothing.
  if (!confirmado) return;
  db::TDatabase& banco = *db::TDatabase::FindDatabase(kAlias);
  // Joins a transaction the caller already has open and then leaves commit and rollback to the
  // caller; otherwise it opens and ends its own.
  const bool propria = !banco.InTransaction();
  if (propria) banco.StartTransaction();
  try {
    db::TQuery c(kAlias);
    // The package's own order of arguments; a printed note has no reprint, motive, reception or
    // destination order of a cancellation dialog.
    c.SQL.Add("BEGIN");
    // The user is set in the same block as the cancellation, so both run in one call on the same
    // session, with the user in place first.
    c.SQL.Add("  KORDA.PKG_KORDA.SET_USUARIO(USER);");
    c.SQL.Add("  KORDA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:ID, 0, :JUSTIFICATIVA, :DATA, NULL, NULL, NULL);");
    c.SQL.Add("END;");
    c.ParamByName("ID").SetAsFloat(id_nota_fiscal);
    c.ParamByName("DATA").SetAsDateTime(q.FieldByName("DATA_CANCELAMENTO")->AsDateTime());
    // The reason is taken from the argument, then from the one stored with the invoice, then from
    // a fixed text. An argument of only spaces counts as missing: "   " with a stored "Pedido
    // duplicado" sends "Pedido duplicado". A filled argument is passed on with its outer spaces.
    const std::string j = !rtl::Trim(justificativa).empty() ? justificativa
                          : !q.FieldByName("JUSTIFICATIVA_CANCELAMENTO")->IsNull()
                              ? q.FieldByName("JUSTIFICATIVA_CANCELAMENTO")->AsString()
                              : std::string("Erro na Digitação da Nota Fiscal");
    c.ParamByName("JUSTIFICATIVA").SetAsString(j);
    c.ExecSQL();
    if (propria) banco.Commit();
  } catch (const std::exception& e) {
    // The setting decides only whether this dialog appears; the exception below is raised in
    // either case.
    if (U_KORDA::ValorConfiguracao("CODIGO_PAIS_EMPRESA").AsString() != "5860")
      ui::MessageDlg("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem destacada em vermelho no "
                     "campo \"\"Progresso\"\" !",
                     ui::TMsgDlgType::mtError, ui::mbOK);
    // Rolls back only a transaction opened here that is still active.
    if (propria && banco.InTransaction()) banco.Rollback();
    // Raises the error again with the same text as an rtl::Exception, so the caller learns that
    // the cancellation failed even when no dialog was shown.
    throw rtl::Exception(e.what());
  }
}

}  // namespace U_ImpressaoNotaLayout
