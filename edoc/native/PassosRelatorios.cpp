// The manager's own reports (delivery receipts, invoice-stub list, return and pallet vouchers,
// pending stubs) and the documents run of "Documentos", with "Certificados".
#include <cmath>

#include "edoc/common/U_eDoc_Impressao_Comprovantes.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/ConsultasRelatorios.h"
#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/native/RelatoriosGerenciador.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "forms/U_Preview.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/report/OutputDevice.h"
#include "platform/report/PrintJobs.h"
#include "platform/report/Report.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_eDoc_Nativo {

namespace {

using namespace campos;

// One row per block of `linhas` item lines of each invoice of IN-list key 1, with the invoice's
// totals (for the last block) and the block's item range.
const char* const kComprovanteQuebra =
    "SELECT B.ID_NOTA_FISCAL, B.QUEBRA, B.QUEBRA_FINAL, B.QUEBRA * :linhas - (:linhas - 1) INICIO_SELECAO,\n"
    "       B.QUEBRA * :linhas FIM_SELECAO, TO_CHAR(B.ID_NOTA_FISCAL) || '-' || TO_CHAR(B.QUEBRA) BLOCO,\n"
    "       TO_CHAR(B.QUEBRA) || '/' || TO_CHAR(B.QUEBRA_FINAL) PAGINA_COMPROVANTE,\n"
    "       CASE WHEN B.QUEBRA = B.QUEBRA_FINAL THEN 1 ELSE 0 END ULTIMO,\n"
    "       CASE WHEN B.QUEBRA = B.QUEBRA_FINAL THEN 0 ELSE 1 END CONTINUA,\n"
    "       N.CODIGO_EMPRESA, E.RAZAO_SOCIAL NOME_EMPRESA, N.NOME_DEST NOME_CLIENTE, N.CNPJ_CPF_DEST CNPJ_CLIENTE,\n"
    "       C.ENDERECO || ', ' || C.NUMERO || ' - ' || C.BAIRRO || ' - ' || C.CIDADE || '/' || C.UF ENDERECO_CLIENTE,\n"
    "       NVL(N.ESPECIE, 'NFe') || ' ' || NVL(N.NUMERO_DOCUMENTO, N.NUMERO) DOCUMENTO,\n"
    "       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, S.SEQUENCIAL_PEDIDO,\n"
    "       TO_CHAR(S.SEQUENCIAL_ROMANEIO) || ' ' || NVL(R.PLACA_VEICULO, '') CARGA,\n"
    "       B.QUANTIDADE_ITENS, B.QUANTIDADE_VOLUMES_GERAL, B.PESO_GERAL, B.VALOR_TOTAL_GERAL,\n"
    "       NVL(PV.IMPRIME_RECIBO_PGTO_ENTREGA, 0) RECIBO\n"
    "  FROM (SELECT DISTINCT X.ID_NOTA_FISCAL, TRUNC((X.LINHA + :linhas - 1) / :linhas) QUEBRA,\n"
    "               TRUNC((X.QTDE + :linhas - 1) / :linhas) QUEBRA_FINAL, X.QTDE QUANTIDADE_ITENS,\n"
    "               X.VOLUMES QUANTIDADE_VOLUMES_GERAL, X.PESO PESO_GERAL, X.TOTAL VALOR_TOTAL_GERAL\n"
    "          FROM (SELECT I.ID_NOTA_FISCAL,\n"
    "                       ROW_NUMBER() OVER (PARTITION BY I.ID_NOTA_FISCAL ORDER BY I.ID_ITEM_NOTA) LINHA,\n"
    "                       COUNT(*) OVER (PARTITION BY I.ID_NOTA_FISCAL) QTDE,\n"
    "                       SUM(NVL(I.QUANTIDADE_VOLUMES, 0)) OVER (PARTITION BY I.ID_NOTA_FISCAL) VOLUMES,\n"
    "                       SUM(NVL(I.QUANTIDADE, 0)) OVER (PARTITION BY I.ID_NOTA_FISCAL) PESO,\n"
    "                       SUM(ROUND(NVL(I.QUANTIDADE, 0) * NVL(I.VALOR_UNITARIO, 0), 2))\n"
    "                           OVER (PARTITION BY I.ID_NOTA_FISCAL) TOTAL\n"
    "                  FROM KORDA_NFE.ITEM_NOTA I\n"
    "                 WHERE I.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)) X) B\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = B.ID_NOTA_FISCAL\n"
    "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
    "  LEFT JOIN KORDA_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    " ORDER BY B.ID_NOTA_FISCAL, B.QUEBRA";

// The item lines of one block of an invoice.
const char* const kComprovante =
    "SELECT X.* FROM (\n"
    "  SELECT ROW_NUMBER() OVER (ORDER BY I.ID_ITEM_NOTA) LINHA, NVL(Y.CODIGO_PRODUTO, TO_CHAR(I.CODIGO_MATERIAL))\n"
    "         CODIGO_PRODUTO, NVL(Y.DESCRICAO, M.DESCRICAO) DESCRICAO_PRODUTO, I.QUANTIDADE_VOLUMES,\n"
    "         I.QUANTIDADE PESO, I.UNIDADE_MEDIDA, I.VALOR_UNITARIO,\n"
    "         ROUND(NVL(I.QUANTIDADE, 0) * NVL(I.VALOR_UNITARIO, 0), 2) VALOR_TOTAL, 1 ITENS\n"
    "    FROM KORDA_NFE.ITEM_NOTA I\n"
    "    LEFT JOIN KORDA_NFE.ITEM_NOTA_NFE Y ON Y.ID_ITEM_NOTA = I.ID_ITEM_NOTA\n"
    "    LEFT JOIN KORDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "   WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal) X\n"
    " WHERE X.LINHA BETWEEN :inicio AND :fim\n"
    " ORDER BY X.LINHA";

// The receivables linked to one invoice through its outgoing note. DATA_BAIXA is not filtered, so
// settled ones are listed on the receipt too; the due-date order is the order in which the TITULOS
// text shows them.
const char* const kComprovanteTitulos =
    "SELECT T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR\n"
    "  FROM KORDA_FIN.TITULO_RECEBER T\n"
    "  JOIN KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO";

// Reads the invoice ids of key 13, so the key must hold invoices and not orders when this opens.
// The left joins keep an invoice that has no outgoing note or load; its CARGA and REPRESENTANTE
// are then null and, as Oracle sorts nulls last, it comes after the loads. Invoices of companies
// outside EMPRESAS_PERMITIDAS drop out silently.
const char* const kCanhotos =
    "SELECT N.ID_NOTA_FISCAL, 'NFe' TIPO, N.CNPJ_CPF_DEST CNPJ_CLIENTE, N.NOME_DEST NOME_CLIENTE,\n"
    "       N.NUMERO_DOCUMENTO, N.SERIE, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, N.VALOR_TOTAL,\n"
    "       N.SITUACAO, N.CHAVE_ACESSO, E.RAZAO_SOCIAL NOME_EMPRESA, 'SÉRIE : ' || N.SERIE TEXTO_SERIE,\n"
    "       'No. ' || N.NUMERO_DOCUMENTO TEXTO_NUMERO, USER USUARIO,\n"
    "       CASE WHEN S.SEQUENCIAL_ROMANEIO IS NULL THEN NULL\n"
    "            ELSE 'Carga ' || TO_CHAR(S.SEQUENCIAL_ROMANEIO) || ' ' || NVL(R.PLACA_VEICULO, '') END CARGA,\n"
    "       CASE WHEN S.SEQUENCIAL_ROMANEIO IS NULL THEN NULL ELSE RP.RAZAO_SOCIAL END REPRESENTANTE,\n"
    "       S.SEQUENCIAL_ROMANEIO\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
    "  LEFT JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORDA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 13)\n"
    "   AND N.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORDA.EMPRESAS_PERMITIDAS)\n"
    " ORDER BY S.SEQUENCIAL_ROMANEIO, N.DATA_EMISSAO, N.NUMERO_DOCUMENTO";

// The pending stubs of the customers of the loads of IN-list key 14.
const char* const kRelatorioCanhotosPendentes =
    "SELECT N.ID_NOTA_FISCAL, N.CNPJ_CPF_DEST CNPJ_CLIENTE, N.NOME_DEST NOME_CLIENTE, N.NUMERO_DOCUMENTO, N.SERIE,\n"
    "       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, N.VALOR_TOTAL, N.CHAVE_ACESSO,\n"
    "       E.RAZAO_SOCIAL NOME_EMPRESA, 'SÉRIE : ' || N.SERIE TEXTO_SERIE, 'No. ' || N.NUMERO_DOCUMENTO TEXTO_NUMERO,\n"
    "       USER USUARIO, 'Carga ' || TO_CHAR(S.SEQUENCIAL_ROMANEIO) || ' ' || NVL(R.PLACA_VEICULO, '') CARGA,\n"
    "       RP.RAZAO_SOCIAL REPRESENTANTE\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL\n"
    "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "  JOIN KORDA_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
    "  LEFT JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORDA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA_CANHOTO C ON C.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE S.CODIGO_CLIENTE IN (SELECT X.CODIGO_CLIENTE FROM KORDA_MAT.NOTA_SAIDA X\n"
    "                             WHERE X.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 14))\n"
    "   AND N.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORDA.EMPRESAS_PERMITIDAS)\n"
    "   AND N.SITUACAO <> 'C' AND C.NUMERO_CANHOTO IS NULL\n"
    "   AND NVL(PV.IMPRIME_CANHOTO_PENDENTE_FAT, 0) = 1\n"
    "   AND TRUNC(SYSDATE) - TRUNC(NVL(S.DATA_SAIDA, N.DATA_EMISSAO)) >= NVL(PV.CANHOTO_PENDENTE_DIAS, 0)\n"
    " ORDER BY N.NOME_DEST, N.DATA_EMISSAO, N.NUMERO_DOCUMENTO";

// The cross join repeats each pallet row four times, two copies for the customer and two for the
// carrier, with ORDEM fixing their sequence. The inner joins make an invoice without an outgoing
// note or pallet control return nothing. The customer text names the company by its first word:
// for "ALFA BETA" the first space is at 5, so characters 1 to 4 give "ALFA"; the space appended
// inside INSTR makes a one-word name work the same way.
const char* const kValePallet =
    "SELECT V.VIA, V.ORDEM, N.CNPJ_CPF_DEST CNPJ_CLIENTE, N.NOME_DEST NOME_CLIENTE,\n"
    "       C.CIDADE || '/' || C.UF CIDADE_CLIENTE, C.TELEFONE FONE_CLIENTE, TO_CHAR(S.SEQUENCIAL_ROMANEIO) CARGA,\n"
    "       TO_CHAR(E.CODIGO_EMPRESA) || ' - ' || E.RAZAO_SOCIAL || ' - ' || E.CIDADE EMPRESA,\n"
    "       T.RAZAO_SOCIAL TRANSPORTADORA, TO_CHAR(NVL(S.DATA_SAIDA, N.DATA_EMISSAO), 'DD/MM/YYYY') DATA_EMBARQUE,\n"
    "       N.NUMERO_DOCUMENTO NUMERO_NOTA, CP.QUANTIDADE_PALLET, '123' CODBARRA,\n"
    "       'Declaro ter recebido os paletes PBR acima em boas condições de uso, comprometendo-me a devolvê-los à ' ||\n"
    "       SUBSTR(E.RAZAO_SOCIAL, 1, INSTR(E.RAZAO_SOCIAL || ' ', ' ') - 1) || '.' TEXTO_CLIENTE,\n"
    "       'A transportadora responde pela devolução dos paletes PBR entregues com a carga.' TEXTO_FORNECEDOR,\n"
    "       USER USUARIO\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  JOIN KORDA_VEN.CONTROLE_PALLET CP ON CP.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORDA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = S.SEQUENCIAL_TRANSPORTADORA\n"
    "  CROSS JOIN (SELECT '1º Via: Cliente' VIA, 1 ORDEM FROM DUAL UNION ALL\n"
    "              SELECT '2º Via: Cliente', 2 FROM DUAL UNION ALL\n"
    "              SELECT '1º Via: Transportadora', 3 FROM DUAL UNION ALL\n"
    "              SELECT '2º Via: Transportadora', 4 FROM DUAL) V\n"
    " WHERE N.ID_NOTA_FISCAL = :P_ID_NOTA_FISCAL AND N.SITUACAO <> 'C'\n"
    " ORDER BY N.NUMERO_DOCUMENTO, V.ORDEM";

// Return vouchers still open for an entry invoice: only occurrences with return option 'C' count,
// and a null VOUCHER_UTILIZADO is taken as not used. The parameter is matched against the entry
// note, not the outgoing one, which may be absent and then leaves NOTA_SAIDA as just "/".
const char* const kVoucher =
    "SELECT TO_CHAR(NE.NOTA_ENTRADA) || '/' || NVL(NE.SERIE, '') NOTA_ENTRADA,\n"
    "       TO_CHAR(S.NOTA_SAIDA) || '/' || NVL(S.SERIE, '') NOTA_SAIDA, NE.VALOR_TOTAL, NE.SEQUENCIAL_NOTA_ENTRADA\n"
    "  FROM KORDA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
    "  JOIN KORDA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE B.OPCAO_DEVOLUCAO = 'C' AND NVL(NE.VOUCHER_UTILIZADO, 0) = 0 AND NE.ID_NOTA_FISCAL = :ID_NOTAFISCAL";

// The invoices of a documents run (key 7), newest outgoing note first.
const char* const kDocumentosFinanceiros =
    "SELECT S.CODIGO_EMPRESA, S.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_NOTA_SAIDA,\n"
    "       NVL((SELECT R.DISTRIBUIR FROM KORDA_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO),\n"
    "           'N') DISTRIBUIR,\n"
    "       (SELECT COUNT(*) FROM KORDA_VEN.PEDIDO X\n"
    "         WHERE X.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO AND X.CODIGO_REPRESENTANTE = X.CODIGO_CLIENTE) MARCHANT,\n"
    "       CASE WHEN NVL(EP.TIPO, EN.TIPO) = 'CA' THEN 'S' ELSE 'N' END DUPLICATA\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    "  LEFT JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORDA_FIN.ESPECIE_COBRANCA EP ON EP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA\n"
    "  LEFT JOIN KORDA_FIN.ESPECIE_COBRANCA EN ON EN.ID_ESPECIE_COBRANCA = S.ID_ESPECIE_COBRANCA\n"
    " WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 7)\n"
    " ORDER BY S.SEQUENCIAL_NOTA_SAIDA DESC";

// Counts the receivables without a settlement date among the outgoing notes of key 9. An aggregate
// without GROUP BY returns one row even when nothing matches, so the caller can read QTDE without
// testing for an empty result.
const char* const kTitulosEmAberto =
    "SELECT COUNT(*) QTDE\n"
    "  FROM KORDA_FIN.TITULO_RECEBER T\n"
    "  JOIN KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    " WHERE RT.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 9)\n"
    "   AND T.DATA_BAIXA IS NULL";

// Nulls fall on the strict side: a missing FORMA_EMISSAO becomes 1, and an invoice without an
// outgoing note or order category gets SEM_VALIDADE 0, so btnComprovanteClick still demands a
// final situation from it.
const char* const kSituacaoRecibos =
    "SELECT N.ID_NOTA_FISCAL, N.SITUACAO, NVL(N.FORMA_EMISSAO, 1) FORMA_EMISSAO,\n"
    "       NVL(N.NUMERO_DOCUMENTO, N.NUMERO) NUMERO_DOCUMENTO, NVL(CP.GERA_DOC_SEM_VALIDADE_FISCAL, 0) SEM_VALIDADE\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    " ORDER BY N.ID_NOTA_FISCAL";

}  // namespace

namespace relatorios {

// The query is returned closed and owned by the caller, which binds the parameters and fills the
// IN-list keys the text reads before calling Open.
std::unique_ptr<db::TQuery> Consulta(const char* sql) {
  auto q = std::make_unique<db::TQuery>("Data_Base");
  q->SQL.SetText(sql);
  return q;
}

// A column missing from the query is skipped, so one list can serve queries that differ slightly.
// The masks affect the display text only; code that reads the number and formats it itself is not
// touched. Callers here apply them after Open.
void Formatos(db::TQuery& q, std::initializer_list<std::pair<const char*, const char*>> f) {
  for (const auto& [campo, formato] : f)
    if (auto* c = q.FindField(campo)) c->SetDisplayFormat(formato);
}

// The company logo into the images of a report, once per report; a failure to load is ignored.
void Logotipo(report::Report& r, const char* imagem) {
  // The logo is optional: a report without that image element, an empty logo or a load error
  // leaves the element as the definition has it, and the report still goes out.
  try {
    if (report::Element* e = r.FindElement(imagem)) {
      const std::string logo = U_KORDA::LogotipoEmpresa();
      if (!logo.empty()) {
        e->imageBytes = logo;
        e->visible = true;
      }
    }
  } catch (const std::exception&) {
  }
}

}  // namespace relatorios

using namespace relatorios;

// Single exit for the reports of these steps. An installed SaidaRelatorio takes over completely,
// preview included; otherwise the report opens in the preview window or goes straight to the
// printer. The report and its pipelines stay owned by the caller and must live until this returns.
void TPassosPosFaturamento::saida(report::Report& r, const std::string& nome, bool visualizar) {
  if (s_.SaidaRelatorio) {
    s_.SaidaRelatorio(r, nome, visualizar);
    return;
  }
  if (visualizar) {
    auto* p = ui::Create<U_Preview::TF_Preview>(ui::Application());
    // The form is a raw pointer, so it is freed by hand on both paths; the catch exists only for
    // that and passes the error on.
    try {
      p->Execute(r);
    } catch (...) {
      p->Free();
      throw;
    }
    p->Free();
    return;
  }
  // Without preview the job prints with no dialog, so nothing here gives the user a chance to
  // cancel it; the temporary directory is set as the output folder.
  report::ReportJob job(r);
  report::PrintSettings s;
  s.device = "Printer";
  s.showPrintDialog = false;
  s.outputFolder = Edoc::GetNomeDiretorioTemp();
  report::Print(job, s);
}

// ---- receipts and stubs

void TPassosPosFaturamento::btnComprovanteClick(TF_eDoc_Nativo& f) {
  // The selection is validated as a whole first, and only then is the dialog offered. An EAbort
  // ends the method silently, while other exceptions are written to the log in red, so callers
  // never see a standard exception from here.
  try {
    db::TQuery* sel = f.selecionarNFe();
    if (!sel || sel->IsEmpty()) AvisoEAborta("Nenhum Documento Selecionado para Impressão do Comprovante!");
    auto q = Consulta(kSituacaoRecibos);
    q->Open();
    std::string nao;
    for (; !q->Eof(); q->Next()) {
      // A document is refused when its situation is neither "A" nor "C", its emission form is 1
      // and its category does not issue documents without fiscal validity. Situation "P" with form
      // 1 and SEM_VALIDADE 0 is listed; the same document with form 2 passes. One refusal stops
      // the whole run, not just that document.
      const std::string s = Campo(*q, "SITUACAO");
      if (s != "A" && s != "C" && Numero(*q, "FORMA_EMISSAO") == 1 && Numero(*q, "SEM_VALIDADE") == 0)
        nao += (nao.empty() ? "" : ", ") + Campo(*q, "NUMERO_DOCUMENTO");
    }
    // Nothing is printed when a document is refused: the warning does not speak of others printed.
    if (!nao.empty()) {
      Aviso("Os Documentos " + nao +
            " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados! Nenhum comprovante foi "
            "impresso.");
      return;
    }
    // Key 13 is shared by both prints with different contents: the receipts add order numbers to
    // it, the stub list clears it and stores invoice ids. The receipts do not clear it themselves,
    // so it must be emptied here and they must run before the stub list.
    U_KORDA::LimpaClausulaIn(13);
    auto* d = ui::Create<U_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes>(&f);
    try {
      if (d->ShowModal() == ui::mrOk) {
        if (d->cbxComprovanteEntrega->Checked()) imprimeComprovante(f, 13, d->vVisualiza);
        if (d->cbxRelacaoCanhotos->Checked()) imprimirRelacaoCanhotos(f, d->vVisualiza);
      }
    } catch (...) {
      // The dialog is released on failure as well as on success, and its check boxes and
      // vVisualiza are read before that.
      d->Release();
      throw;
    }
    d->Release();
  } catch (const rtl::EAbort&) {
  } catch (const std::exception& e) {
    // The routine's failures stay out of the error window, as the screen's own receipts did; the
    // log says what went wrong.
    f.exibirLog(e.what(), ui::clRed);
  }
}

void TPassosPosFaturamento::imprimeComprovante(TF_eDoc_Nativo& f, int linhas, bool visualizar) {
  auto blocos = std::make_unique<TPipelineConsulta>(Consulta(kComprovanteQuebra));
  db::TQuery& b = blocos->Consulta();
  b.ParamByName("linhas").SetAsInteger(linhas);
  b.Open();
  if (b.IsEmpty()) return;
  Formatos(b, {{"VALOR_TOTAL_GERAL", "#,##0.00"}, {"PESO_GERAL", "#,##0.000"}, {"QUANTIDADE_VOLUMES_GERAL", "#,##0"}});
  // The callbacks below capture this plain pointer because the unique_ptr stays here as owner. It
  // is valid for as long as the report runs, since blocos is destroyed only when the method ends.
  TPipelineConsulta* p = blocos.get();
  // Calculated for the block the master is on at that moment. The total is that of the whole
  // invoice, not of the block, and is rounded to cents before it is formatted.
  blocos->Calculado("DADOS_RECIBO", [p] {
    db::TQuery& q = p->Consulta();
    return "Recebemos de " + Campo(q, "NOME_CLIENTE") + " (" + Campo(q, "CNPJ_CLIENTE") + ") a importância de R$ " +
           rtl::FormatFloat("#,##0.00", std::round(Numero(q, "VALOR_TOTAL_GERAL") * 100) / 100);
  });
  // Opens its own query for the current invoice each time it is evaluated, and joins number, due
  // date and value of each receivable with four spaces between entries. An invoice without
  // receivables gives an empty text.
  blocos->Calculado("TITULOS", [p] {
    db::TQuery t("Data_Base");
    t.SQL.SetText(kComprovanteTitulos);
    t.ParamByName("ID_NOTA_FISCAL").SetAsFloat(Numero(p->Consulta(), "ID_NOTA_FISCAL"));
    t.Open();
    std::string s;
    for (; !t.Eof(); t.Next())
      s += (s.empty() ? "" : "    ") + Campo(t, "NUMERO_TITULO") + " " +
           rtl::FormatDateTime("dd/mm/yyyy", t.FieldByName("DATA_VENCIMENTO")->AsDateTime()) + " R$ " +
           rtl::FormatFloat("#,##0.00", Numero(t, "VALOR"));
    return s;
  });
  // Builds the item lines of the current block. The block query and kComprovante both number the
  // items by ID_ITEM_NOTA; that order must stay the same in both, otherwise the ranges would cut
  // the invoice at the wrong items and lines could be repeated or lost between blocks.
  blocos->Detalhe("Itens", [p]() -> std::unique_ptr<report::Pipeline> {
    auto itens = std::make_unique<TPipelineConsulta>(Consulta(kComprovante));
    db::TQuery& i = itens->Consulta();
    i.ParamByName("id_nota_fiscal").SetAsFloat(Numero(p->Consulta(), "ID_NOTA_FISCAL"));
    i.ParamByName("inicio").SetAsFloat(Numero(p->Consulta(), "INICIO_SELECAO"));
    // In the last block the end may lie beyond the last item, as 39 does for 30 items; the BETWEEN
    // then just returns fewer lines.
    i.ParamByName("fim").SetAsFloat(Numero(p->Consulta(), "FIM_SELECAO"));
    i.Open();
    Formatos(i, {{"VALOR_TOTAL", "#,##0.00"}, {"VALOR_UNITARIO", "#,##0.00"}, {"PESO", "#,##0.000"}});
    return itens;
  });
  // The orders of the receipts (key 13).
  for (b.First(); !b.Eof(); b.Next())
    if (!b.FieldByName("SEQUENCIAL_PEDIDO")->IsNull())
      U_KORDA::InsereClausulaIn(13, rtl::Variant(Numero(b, "SEQUENCIAL_PEDIDO")));
  // The loop above left the cursor past the last block, and the calculated fields and the detail
  // read the current row, so it goes back to the start before the report is built.
  b.First();
  // Declared after blocos on purpose of lifetime: locals are destroyed in reverse order, so the
  // report goes away before the pipeline it points to.
  report::Report r(DefinicaoRelatorio("comprovante"));
  Logotipo(r, "ImagemComprovante");
  r.SetPipeline(blocos.get());
  // The buttons stay disabled while the output runs and must be enabled again on both ways out, or
  // a failed print would leave the screen locked.
  f.habilitarBotoes(false, false);
  try {
    saida(r, "comprovante", visualizar);
  } catch (...) {
    f.habilitarBotoes(true, false);
    throw;
  }
  f.habilitarBotoes(true, false);
}

// Key 13 is cleared and refilled with the selected invoices before the query opens, because the
// query sees only what the key holds. With no selection the key stays empty, the query has no rows
// and the method returns without a report.
void TPassosPosFaturamento::imprimirRelacaoCanhotos(TF_eDoc_Nativo& f, bool visualizar) {
  U_KORDA::LimpaClausulaIn(13);
  db::TQuery* sel = f.selecionarNFe();
  if (sel)
    for (sel->First(); !sel->Eof(); sel->Next())
      U_KORDA::InsereClausulaIn(13, rtl::Variant(Numero(*sel, "ID_NOTA_FISCAL")));
  auto canhotos = std::make_unique<TPipelineConsulta>(Consulta(kCanhotos));
  canhotos->Consulta().Open();
  if (canhotos->Consulta().IsEmpty()) return;
  Formatos(canhotos->Consulta(), {{"VALOR_TOTAL", "#,##0.00"}});
  report::Report r(DefinicaoRelatorio("canhotos"));
  Logotipo(r, "ImagemCanhotos");
  r.SetPipeline(canhotos.get());
  saida(r, "canhotos", visualizar);
}

// ---- vouchers

void TPassosPosFaturamento::valePallet(TF_eDoc_Nativo&, double id) {
  // Goes to preview in every case. An unknown id, a cancelled invoice or one without pallet
  // control gives no rows and ends here quietly, so callers need not check beforehand.
  auto v = std::make_unique<TPipelineConsulta>(Consulta(kValePallet));
  v->Consulta().ParamByName("P_ID_NOTA_FISCAL").SetAsFloat(id);
  v->Consulta().Open();
  if (v->Consulta().IsEmpty()) return;
  report::Report r(DefinicaoRelatorio("valepallet"));
  Logotipo(r, "ImagemValePallet");
  r.SetPipeline(v.get());
  saida(r, "valepallet", true);
}

// ---- the documents run

TPassosPosFaturamento::TLayoutDuplicata TPassosPosFaturamento::layoutDuplicata(const std::string& valor) {
  // Case and outer spaces do not matter: " padrao " is Padrao. An empty setting means no
  // duplicates and is no error, the three listed names are Rotina, and anything else, such as
  // "OUTRO", is Recusado.
  const std::string v = rtl::UpperCase(rtl::Trim(valor));
  if (v.empty()) return TLayoutDuplicata::Nenhum;
  if (v == "PADRAO") return TLayoutDuplicata::Padrao;
  if (v == "EX_EDOC_IMPRESSAO_DUPLICATA_TOLVANE" || v == "EX_EDOC_IMPRESSAO_DUPLICATA_VOLTERA" ||
      v == "EX_IMPRESSAO_DUPLICATA_TOLVANE")
    return TLayoutDuplicata::Rotina;
  return TLayoutDuplicata::Recusado;
}

void TPassosPosFaturamento::btnDocumentosClick(TF_eDoc_Nativo& f) {
  // The remittance type of the default account decides the path: "PM", "PA" and "PG" hand over to
  // the slip registration service and skip the rest of the run, "SM" continues below, and any
  // other type does nothing.
  const std::string tipo = tipoRemessaContaPadrao(f);
  if (tipo == "PM" || tipo == "PA" || tipo == "PG") {
    enviarBoletosRegBoleto(f);
    return;
  }
  if (tipo != "SM") return;
  const bool paraguai = rtl::VarToStr(U_KORDA::ValorConfiguracao("CODIGO_PAIS_EMPRESA")) == "5860";
  // One switch for both button sets, so that each way out below, normal or by exception, restores
  // the same controls that were disabled at the start.
  auto habilitar = [&](bool h) {
    if (paraguai) f.habilitaControlesImpressao(h, h);
    else f.habilitarBotoes(h, false);
  };
  habilitar(false);
  try {
    // On the CT-e and MDF-e tabs the run is only the transport documents; this branch returns
    // before the invoice part. A failure while collecting the CT-e is swallowed, and the dialog
    // then works with whatever reached key 16.
    if (f.contextoCTe() || f.abaMDFeVisivel()) {
      U_KORDA::LimpaClausulaIn(16);
      try {
        if (db::TQuery* c = f.selecionarCTe())
          for (c->First(); !c->Eof(); c->Next()) U_KORDA::InsereClausulaIn(16, rtl::Variant(Numero(*c, "ID_CTE")));
      } catch (const std::exception&) {
      }
      // A screen with its own documents dialog (the server-mode screen) prints them itself.
      if (f.imprimirDocumentosTransporte()) {
        habilitar(true);
        return;
      }
      if (!s_.DocumentosCTe)
        throw rtl::Exception("O diálogo de impressão de documentos não está disponível nesta instalação.");
      // The callbacks hold this and a reference to the form, which is fine only because the dialog
      // is modal and returns before they go out of use.
      s_.DocumentosCTe([this, &f](bool imprimir) { imprimeCartaFrete(f, imprimir); },
                       [this, &f](bool imprimir) { previewAbastecimentoViagem(f, imprimir); });
      // Must follow the dialog, as the freight letters it works on are those left by the last
      // print made there.
      geraNotaEntradaCartaFrete();
      habilitar(true);
      return;
    }
    // Key 7 collects every selected invoice for the query below, while idAtual ends up with the
    // last one only. The return voucher and the pallet voucher are looked up for that single
    // invoice; with an empty selection it stays 0.
    U_KORDA::LimpaClausulaIn(7);
    db::TQuery* sel = f.selecionarNFe();
    double idAtual = 0;
    if (sel)
      for (sel->First(); !sel->Eof(); sel->Next()) {
        U_KORDA::InsereClausulaIn(7, rtl::Variant(Numero(*sel, "ID_NOTA_FISCAL")));
        idAtual = Numero(*sel, "ID_NOTA_FISCAL");
      }
    auto docs = Consulta(kDocumentosFinanceiros);
    docs->Open();
    // Each outgoing note goes to one of two keys: 8 for duplicates, when the collection kind is of
    // type "CA", or 9 for slips. The kind on the order wins over the one on the note. A mixed
    // selection sets both flags and goes through both parts.
    U_KORDA::LimpaClausulaIn(8);
    U_KORDA::LimpaClausulaIn(9);
    bool duplicatas = false, boletos = false;
    for (; !docs->Eof(); docs->Next()) {
      const bool dup = Campo(*docs, "DUPLICATA") == "S";
      U_KORDA::InsereClausulaIn(dup ? 8 : 9, rtl::Variant(Numero(*docs, "SEQUENCIAL_NOTA_SAIDA")));
      (dup ? duplicatas : boletos) = true;
    }
    // Back to the first row, which is the newest outgoing note; its company is used for the
    // duplicates and slips of the whole run. Without outgoing notes the screen's company is used.
    docs->First();
    const double empresaDocs = docs->IsEmpty() ? empresa(f) : Numero(*docs, "CODIGO_EMPRESA");
    // Run on success and on failure alike, so that no ids of this run stay behind in the shared
    // keys.
    auto limpar = [] {
      for (int k : {7, 8, 9}) U_KORDA::LimpaClausulaIn(k);
    };
    try {
      if (duplicatas) {
        // The setting is read only when there are duplicates, so a bad value does not disturb a
        // run of slips alone. Rotina shows an error and the run goes on.
        const std::string valor = rtl::VarToStr(U_KORDA::ValorConfiguracao("IMPRIME_DUPLICATA"));
        switch (layoutDuplicata(valor)) {
          case TLayoutDuplicata::Padrao:
            // Either way the notes are taken from key 8, which therefore must still be filled
            // here.
            if (s_.VisualizarDuplicatas) s_.VisualizarDuplicatas(empresaDocs);
            else imprimeDuplicatas(true);
            break;
          case TLayoutDuplicata::Rotina:
            // The named duplicate routines are not part of this module.
            ui::MessageDlg("Não foi possível executar a impressão da(s) duplicata(s)!", ui::TMsgDlgType::mtError,
                           ui::mbOK);
            break;
          case TLayoutDuplicata::Nenhum:
            break;
          case TLayoutDuplicata::Recusado:
            AvisoEAborta("Layout de Duplicata (" + valor +
                         ") não homologado para o eDoc! Verifique os parametros de configuração do sistema.");
        }
      }
      // The check stands between duplicates and slips: if it raises, the slips, the vouchers and
      // the pending stubs are skipped, and the handlers below clear the keys and enable the
      // buttons.
      db::TQuery* aut = f.selecionarNFe();
      aut->First();
      f.verificaSelecaoAutorizada(*aut);
      if (boletos) {
        // With no open receivable under key 9 the user gets a warning instead of slips, and the
        // run still goes on to the vouchers.
        auto abertos = Consulta(kTitulosEmAberto);
        abertos->Open();
        if (Numero(*abertos, "QTDE") == 0) {
          Aviso("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no "
                "programa de Títulos a Receber.");
        } else {
          // The request is for viewing: nothing is to be sent, and slips that already exist are
          // not left out.
          TPedidoBoletos pedido;
          pedido.empresa = empresaDocs;
          pedido.enviaApenasSeNaoExistir = false;
          pedido.operacao = 3;  // opVisualizar
          pedido.enviar = false;
          pedido.mostrar = true;
          GerarBoletos(pedido);
        }
      }
      auto voucher = std::make_unique<TPipelineConsulta>(Consulta(kVoucher));
      voucher->Consulta().ParamByName("ID_NOTAFISCAL").SetAsFloat(idAtual);
      voucher->Consulta().Open();
      if (!voucher->Consulta().IsEmpty()) {
        Formatos(voucher->Consulta(), {{"VALOR_TOTAL", "#,##0.00"}});
        report::Report r(DefinicaoRelatorio("voucher"));
        Logotipo(r, "ImagemVoucher");
        r.SetPipeline(voucher.get());
        saida(r, "voucher", true);
      }
    } catch (...) {
      // Clears the keys, then lets the error reach the outer handler, which enables the buttons
      // before passing it on.
      limpar();
      throw;
    }
    limpar();
    // Pending stubs are an extra, so a failure here does not stop the run. The query reads the
    // loads of key 14 and is not affected by the clearing above. With CANHOTO_PENDENTE_DIAS at 10,
    // a note that left 12 days ago is listed and one of 9 days is not.
    try {
      auto pendentes = std::make_unique<TPipelineConsulta>(Consulta(kRelatorioCanhotosPendentes));
      pendentes->Consulta().Open();
      if (!pendentes->Consulta().IsEmpty()) {
        Formatos(pendentes->Consulta(), {{"VALOR_TOTAL", "#,##0.00"}});
        // Shares the layout of the stub list and changes only its title, so that definition must
        // keep an element named TituloCanhotos.
        report::Report r(DefinicaoRelatorio("canhotos"));
        r.FindElement("TituloCanhotos")->text = "Relação de Canhotos Pendentes";
        Logotipo(r, "ImagemCanhotos");
        r.SetPipeline(pendentes.get());
        saida(r, "canhotos-pendentes", true);
      }
    } catch (const std::exception&) {
    }
    // In a try of its own, so an error in the pending stubs does not suppress the pallet voucher,
    // nor an error here the normal end of the run.
    try {
      valePallet(f, idAtual);
    } catch (const std::exception&) {
    }
  } catch (...) {
    habilitar(true);
    throw;
  }
  habilitar(true);
}

void TPassosPosFaturamento::BtnCertificadosClick(TF_eDoc_Nativo& f) {
  db::TQuery* sel = f.selecionarNFe();
  // The authorisation check comes before anything is printed, and it covers the selection as a
  // whole.
  sel->First();
  f.verificaSelecaoAutorizada(*sel);
  if (!s_.ImprimirCertificadoGuia)
    throw rtl::Exception("A impressão de certificados e guias não está disponível nesta instalação.");
  // The ids are copied first, so the prints do not depend on the position of the selection's
  // cursor while the dialogs are open.
  std::vector<double> ids;
  for (sel->First(); !sel->Eof(); sel->Next()) ids.push_back(Numero(*sel, "ID_NOTA_FISCAL"));
  for (double id : ids) s_.ImprimirCertificadoGuia(id);
}

void TPassosPosFaturamento::btnImprimeNotaClick(TF_eDoc_Nativo& f) {
  // There is no built-in fallback for this print: without the service the method raises instead of
  // returning as if it had printed.
  if (!s_.ImprimirLayoutNotaFiscal)
    throw rtl::Exception("A impressão de notas no layout da categoria não está disponível nesta instalação.");
  s_.ImprimirLayoutNotaFiscal(f);
}

// Pairs each query name with its text for the schema tests, then adds those of the conference
// reports. A new query in this unit has to be added here too, otherwise those tests do not see it.
std::vector<std::pair<std::string, std::string>> SqlRelatorios() {
  std::vector<std::pair<std::string, std::string>> s = {{"Q_ComprovanteQuebra", kComprovanteQuebra},
                                                        {"Q_Comprovante", kComprovante},
                                                        {"Q_ComprovanteTitulos", kComprovanteTitulos},
                                                        {"Q_Canhotos", kCanhotos},
                                                        {"Q_Relatorio", kRelatorioCanhotosPendentes},
                                                        {"Q_ValePallet", kValePallet},
                                                        {"QVoucher", kVoucher},
                                                        {"Q_Documentos_Financeiros", kDocumentosFinanceiros},
                                                        {"Q_TitulosEmAberto", kTitulosEmAberto},
                                                        {"Q_SituacaoRecibos", kSituacaoRecibos}};
  for (const auto& x : SqlConferencia()) s.push_back(x);
  return s;
}

}  // namespace U_eDoc_Nativo
