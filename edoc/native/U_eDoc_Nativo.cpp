#include "edoc/native/U_eDoc_Nativo.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "edoc/common/ConfiguracaoEdoc.h"
#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/GeradorTx2NFe.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/GeradorTx2NFe.h"
#include "forms/Componentes.h"
#include "frame/U_Erro.h"
#include "frame/U_KORDA.h"
#include "platform/report/Printers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

namespace {

TListaImpressoras& ListaEscolhida() {
  static TListaImpressoras l;
  return l;
}

// The invoice of the NF-e tab with the descriptions of its state and emission mode and its
// protocols. For a company whose configured country code is not 5860 only the invoices the NF-e
// view marks to be shown (VISUALIZAR = 1) are managed here; an invoice without a document model is
// one of them (the invoice list opens the manager on such invoices).
const char* const kSqlNFe =
    "/*9038*/\n"
    "SELECT N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.ID_MODELO_DOCUMENTO_EFD, N.CHAVE_ACESSO, N.SITUACAO,\n"
    "       N.EMITENTE, N.FORMA_EMISSAO, N.TIPO_DOCUMENTO, N.NUMERO, N.SERIE, N.USUARIO_CRIACAO,\n"
    "       N.DATA_CRIACAO, N.USUARIO_CANCELAMENTO,\n"
    "       NVL(N.DATA_EMISSAO, S.DATA_EMISSAO) DATA_EMISSAO,\n"
    "       NVL(N.VALOR_TOTAL, S.VALOR_TOTAL) VALOR_TOTAL,\n"
    "       NVL(N.ID_ENTIDADE_DEST, S.CODIGO_CLIENTE) ENTIDADE,\n"
    "       NVL(N.NOME_DEST, C.RAZAO_SOCIAL) RAZAO_SOCIAL,\n"
    "       NVL(N.ORIGEM, S.ORIGEM) ORIGEM,\n"
    "       V.CNPJ_EMIT,\n"
    "       DECODE(N.TIPO_DOCUMENTO, 1, 'Saída', 'Entrada') TIPO,\n"
    "       SUBSTR(KORDA_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NFE'), 1, 100) SITUACAO_NOTA,\n"
    "       SUBSTR(KORDA_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,\n"
    "       CASE WHEN N.PROTOCOLO IS NULL THEN NULL\n"
    "            ELSE N.PROTOCOLO || ' - ' || TO_CHAR(N.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') END PROTOCOLO,\n"
    "       CASE WHEN N.PROTOCOLO_CANCELAMENTO IS NULL THEN NULL\n"
    "            ELSE N.PROTOCOLO_CANCELAMENTO || ' - ' ||\n"
    "                 TO_CHAR(N.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') END PROTOCOLO_CANCELAMENTO,\n"
    "       KORDA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.ID_NOTA_FISCAL) LINHA_DIGITAVEL,\n"
    "       CASE WHEN M.CODIGO = '65' THEN 1 ELSE 0 END IS_NFCE\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  JOIN KORDA_NFE.VW_NFE2 V ON V.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND (NVL((SELECT MAX(K.CODIGO_PAIS_EMPRESA) FROM KORDA.CONFIG_KORDA K), 0) = 5860\n"
    "        OR V.VISUALIZAR = 1)";

// The output invoices of the load manifests of IN-list key 14.
const char* const kSqlRomaneio =
    "/*9038*/\n"
    "SELECT CASE WHEN N.SITUACAO IN ('D', 'P') THEN 1 ELSE 0 END SEL,\n"
    "       NVL(M.CODIGO, MC.CODIGO) MODELO, S.ESPECIE, S.SERIE, N.NUMERO,\n"
    "       SUBSTR(KORDA_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NFE'), 1, 100) SITUACAO_NOTA,\n"
    "       SUBSTR(KORDA_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,\n"
    "       CP.DESCRICAO CATEGORIA, S.CODIGO_CLIENTE ENTIDADE, C.RAZAO_SOCIAL RAZAO,\n"
    "       S.DATA_EMISSAO, S.DATA_SAIDA, NVL(N.VALOR_TOTAL, S.VALOR_TOTAL) VALOR_TOTAL,\n"
    "       N.USUARIO_CRIACAO, N.DATA_CRIACAO CRIACAO, N.ID_NOTA_FISCAL, N.CHAVE_ACESSO, N.SITUACAO,\n"
    "       N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO, NVL(N.PESO_BRUTO, S.PESO_BRUTO) PESO_BRUTO,\n"
    "       R.CODIGO_EMPRESA EMPRESA_ROMANEIO, S.SEQUENCIAL_ROMANEIO, R.DISTRIBUIR, S.NOTA_SAIDA, P.NUMERO_PEDIDO,\n"
    "       T.RAZAO_SOCIAL TRANSPORTADORA, '' LINHA_DIGITAVEL, EC.DESCRICAO ESPECIE_COBRANCA,\n"
    "       CASE WHEN EC.TIPO = 'CA' THEN 'S' ELSE 'N' END DUPLICATA,\n"
    // The bank of the invoice's first receivable, else of the order's.
    "       (SELECT B.NOME FROM KORDA_FIN.TITULO_RECEBER_COBRANCA TB, KORDA_FIN.CONTA_CORRENTE CC,\n"
    "               KORDA_FIN.AGENCIA AG, KORDA_FIN.BANCO B\n"
    "         WHERE TB.SEQUENCIAL_TITULO_RECEBER =\n"
    "               NVL((SELECT MIN(RT.SEQUENCIAL_TITULO_RECEBER) FROM KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT\n"
    "                     WHERE RT.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA),\n"
    "                   (SELECT MIN(RT.SEQUENCIAL_TITULO_RECEBER) FROM KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT\n"
    "                     WHERE RT.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO))\n"
    "           AND CC.SEQUENCIAL_CONTA_CORRENTE = TB.SEQUENCIAL_CONTA_CORRENTE\n"
    "           AND AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA AND B.CODIGO_BANCO = AG.CODIGO_BANCO) BANCO,\n"
    // Orders of the manifest sold by their own client as representative, under a commission of
    // composition "R".
    "       (SELECT COUNT(*) FROM KORDA_VEN.PEDIDO PM, KORDA_FIN.REPRESENTANTE RP, KORDA_FIN.CLIENTE CL,\n"
    "               KORDA_VEN.TIPO_COMISSAO TC\n"
    "         WHERE PM.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO AND RP.CODIGO_REPRESENTANTE = PM.CODIGO_REPRESENTANTE\n"
    "           AND CL.CODIGO_CLIENTE = PM.CODIGO_CLIENTE AND RP.ID_ENTIDADE = CL.ID_ENTIDADE\n"
    "           AND TC.SEQUENCIAL_TIPO_COMISSAO = PM.SEQUENCIAL_TIPO_COMISSAO AND TC.COMPOSICAO = 'R') MARCHANT,\n"
    // A redelivery only when its control for this manifest is finished; the remittance-on-behalf
    // order stands for the order when there is one.
    "       CASE WHEN EXISTS (SELECT 1 FROM KORDA_VEN.CONTROLE_PEDIDO_ENTREGAS CE\n"
    "                          WHERE CE.SEQUENCIAL_PEDIDO = NVL(P.SEQUENCIAL_PEDIDO_REMESSA, P.SEQUENCIAL_PEDIDO)\n"
    "                            AND CE.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO AND CE.SITUACAO = 'F')\n"
    "            THEN 'Sim' ELSE 'Não' END REENTREGA,\n"
    "       (SELECT COUNT(*) FROM KORDA_VEN.CONTROLE_PEDIDO_ENTREGAS CE\n"
    "         WHERE CE.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO AND CE.SITUACAO = 'F') QTDE_REENTREGA,\n"
    "       R.DATA_FECHAMENTO_REMESSA,\n"
    "       (SELECT COUNT(*) FROM KORDA_VEN.NOTA_VENDA_ADQUIRENTE NA, KORDA_VEN.PEDIDO PA\n"
    "         WHERE PA.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO AND NA.SEQUENCIAL_PEDIDO = PA.SEQUENCIAL_PEDIDO)\n"
    "       NOTA_REMESSA_REFERENCIADA,\n"
    "       (SELECT NVL(SUM(NVL(CA.EXIGIR_CHAVE_ADIQUIRENTE_ROMAN, 0)), 0) FROM KORDA_VEN.PEDIDO PA,\n"
    "               KORDA_VEN.CATEGORIA_PEDIDO CA\n"
    "         WHERE PA.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
    "           AND CA.SEQUENCIAL_CATEGORIA_PEDIDO = PA.SEQUENCIAL_CATEGORIA_PEDIDO) EXIGIR_CHAVE_ADIQUIRENTE_ROMAN\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL\n"
    "  JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
    "  LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "  LEFT JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD\n"
    "  LEFT JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD MC ON MC.ID_MODELO_DOCUMENTO_EFD = CP.ID_MODELO_DOCUMENTO_EFD\n"
    "  LEFT JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORDA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = S.SEQUENCIAL_TRANSPORTADORA\n"
    "  LEFT JOIN KORDA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = S.ID_ESPECIE_COBRANCA\n"
    " WHERE S.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 14)\n"
    " ORDER BY N.NUMERO";

// The CT-e columns shared by the stand-alone and trip lists.
const char* const kColunasCTe =
    "SELECT CASE WHEN E.SITUACAO IN ('D', 'P') THEN 1 ELSE 0 END SEL,\n"
    "       '57' MODELO, 'CTE' ESPECIE, E.NUMERO_DOCUMENTO NUMERO, E.SITUACAO,\n"
    "       SUBSTR(KORDA_NFE.DESCRICAO_SITUACAO(E.SITUACAO, 'CTE'), 1, 100) SITUACAO_CTE,\n"
    "       E.DATA_EMISSAO, E.VALOR_TOTAL_CARGA, NVL(E.VALOR_PRESTACAO_SERVICO_TOTAL, 0) "
    "VALOR_PRESTACAO_SERVICO_TOTAL,\n"
    "       E.CODIGO_EMPRESA, E.ID_CTE";

std::string SqlViagem(const std::string& filtro) {
  return std::string("/*9038*/\n") + kColunasCTe +
         ", V.ID_CTE_VIAGEM, V.SEQUENCIAL_ROMANEIO\n"
         "  FROM KORDA_FIS.CTE_VIAGEM V\n"
         "  JOIN KORDA_FIS.CTE E ON E.ID_CTE = V.ID_CTE\n" +
         filtro + " ORDER BY E.NUMERO_DOCUMENTO";
}

// The CT-e of the trips of IN-list key 14.
const std::string kSqlViagem =
    SqlViagem(" WHERE V.ID_CTE_VIAGEM IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 14)\n");
// The CT-e whose trip rows point to output invoices of the load manifest.
const std::string kSqlViagemCteNfe = SqlViagem(
    " WHERE V.ID_CTE_VIAGEM IN (SELECT VP.ID_CTE_VIAGEM FROM KORDA_FIS.CTE_VIAGEM_PEDIDO VP\n"
    "                             JOIN KORDA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA\n"
    "                            WHERE S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)\n");
// The stand-alone CT-e of IN-list key 15.
const std::string kSqlCte = std::string("/*9038*/\n") + kColunasCTe +
                            "\n  FROM KORDA_FIS.CTE E\n"
                            " WHERE E.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 15)\n"
                            " ORDER BY E.NUMERO_DOCUMENTO";

// The documents of the settlements of one cattle purchase order: the settlement's entry notes
// (note types "F" and "P"), its output and entry return notes, its complementary entry notes ("F")
// and the notes it cancelled or reversed; each only while its settlement is closed or the document
// is authorised, cancelled or denied. A document listed by two settlements is shown once.
const char* const kSqlOrdemCompra =
    "/*9038*/\n"
    "SELECT DISTINCT CASE WHEN N.SITUACAO IN ('D', 'P') THEN 1 ELSE 0 END SEL,\n"
    "       DECODE(N.TIPO_DOCUMENTO, 1, 'S', 'E') TIPO, M.CODIGO MODELO, NVL(S.ESPECIE, E.ESPECIE) ESPECIE,\n"
    "       N.SERIE, NVL(N.NUMERO_DOCUMENTO, N.NUMERO) NUMERO_DOCUMENTO,\n"
    "       SUBSTR(KORDA_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NFE'), 1, 100) SITUACAO_NOTA,\n"
    "       SUBSTR(KORDA_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,\n"
    "       CP.DESCRICAO CATEGORIA, N.ID_ENTIDADE_DEST ENTIDADE, N.NOME_DEST RAZAO, N.DATA_EMISSAO,\n"
    "       N.VALOR_TOTAL, N.USUARIO_CRIACAO, N.DATA_CRIACAO CRIACAO, N.ID_NOTA_FISCAL, N.CHAVE_ACESSO,\n"
    "       N.SITUACAO, N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO\n"
    "  FROM (SELECT AN.ID_ACERTO, NE.ID_NOTA_FISCAL FROM KORDA_PEC.ACERTO_NOTA_FISCAL AN\n"
    "          JOIN KORDA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA\n"
    "         WHERE AN.TIPO_NOTA IN ('F', 'P')\n"
    "        UNION\n"
    "        SELECT AD.ID_ACERTO, NS.ID_NOTA_FISCAL FROM KORDA_PEC.ACERTO_NOTA_DEVOLUCAO AD\n"
    "          JOIN KORDA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = AD.SEQUENCIAL_NOTA_SAIDA\n"
    "        UNION\n"
    "        SELECT AD.ID_ACERTO, NE.ID_NOTA_FISCAL FROM KORDA_PEC.ACERTO_NOTA_DEVOLUCAO AD\n"
    "          JOIN KORDA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = AD.SEQUENCIAL_NOTA_ENTRADA\n"
    "        UNION\n"
    "        SELECT AC.ID_ACERTO, NE.ID_NOTA_FISCAL FROM KORDA_PEC.ACERTO_NOTA_COMPLEMENTAR AC\n"
    "          JOIN KORDA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = AC.SEQUENCIAL_NOTA_ENTRADA\n"
    "         WHERE AC.TIPO_NOTA = 'F'\n"
    "        UNION\n"
    "        SELECT ID_ACERTO, ID_NOTA_FISCAL FROM KORDA_PEC.ACERTO_NOTA_CANCELADA\n"
    "        UNION\n"
    "        SELECT ID_ACERTO, ID_NOTA_FISCAL FROM KORDA_PEC.ACERTO_NOTAS_ESTORNADAS) D\n"
    "  JOIN KORDA_PEC.ACERTO A ON A.ID_ACERTO = D.ID_ACERTO\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_MAT.NOTA_ENTRADA E ON E.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    " WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado\n"
    "   AND (A.SITUACAO = 'F' OR N.SITUACAO IN ('A', 'C', 'G'))\n"
    " ORDER BY TIPO, ID_NOTA_FISCAL";

// The cattle purchase order of an entry note of origin "FE" (none: 0).
const char* const kSqlOrdemCompraNotaEntrada =
    "SELECT MAX(A.ID_ORDEM_COMPRA_GADO) FROM KORDA_PEC.ACERTO_NOTA_FISCAL AN\n"
    "  JOIN KORDA_PEC.ACERTO A ON A.ID_ACERTO = AN.ID_ACERTO\n"
    "  JOIN KORDA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA\n"
    " WHERE NE.ID_NOTA_FISCAL = :id_nota_fiscal";

const char* const kSqlVerificaFatNFeCTe =
    "SELECT DISTINCT VP.ID_CTE_VIAGEM\n"
    "  FROM KORDA_FIS.CTE_VIAGEM_PEDIDO VP\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

// The company's e-document parameters, its tax number's digits, city and contingency service.
const char* const kSqlParametros =
    "SELECT P.*, REPLACE(REPLACE(REPLACE(E.CGC, '.', ''), '/', ''), '-', '') CNPJ, E.CIDADE, E.UF,\n"
    "       CASE WHEN E.UF IN ('AC', 'AL', 'AP', 'DF', 'ES', 'MG', 'PB', 'RJ', 'RN', 'RO', 'RR', 'RS', 'SC',\n"
    "                          'SE', 'SP', 'TO') THEN 'SVC-AN' ELSE 'SVC-RS' END SVC\n"
    "  FROM KORDA_FIS.EMPRESA E\n"
    "  LEFT JOIN KORDA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
    " WHERE E.CODIGO_EMPRESA = :codigo_empresa";

const char* const kSqlParametrosVendas =
    "SELECT CASE WHEN P.UTILIZA_MONITORAMENTO_VIAGEM = 1 AND P.LAYOUT_INTEGRACAO = 'R' THEN 1 ELSE 0 END\n"
    "         UTILIZA_MONITORAMENTO_VIAGEM,\n"
    "       P.UTILIZA_NFE, P.INTEGRA_SAFE_TRACE, P.ID_DOCUMENTO_TERMO_COMPROMISSO\n"
    "  FROM KORDA_VEN.PARAMETROS P\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

const char* const kSqlUsuarioPreferencias =
    "SELECT ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE\n"
    "  FROM KORDA.USUARIO_PREFERENCIAS\n"
    " WHERE ID_ENTIDADE = :id_entidade";

// The selected invoices with what the send, the cancellation dialog, the mail and the print read:
// the stored XML (the coupon's when the invoice has none), the recipient, the company's print
// settings and the goods-handling columns of the cancellation.
const char* const kSqlNFeSelecionada =
    "SELECT N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.CHAVE_ACESSO, N.SITUACAO, N.FORMA_EMISSAO, N.NUMERO,\n"
    "       NVL(N.NUMERO_DOCUMENTO, N.NUMERO) NUMERO_DOCUMENTO, N.SERIE, N.TIPO_DOCUMENTO, N.NUMERO_RECIBO,\n"
    "       NVL(N.ARQUIVO_NFE, C.XML_SEFAZ) ARQUIVO_NFE, NVL(N.NOME_DEST, CL.RAZAO_SOCIAL) NOME_DEST,\n"
    "       NVL(N.ID_ENTIDADE_DEST, CL.ID_ENTIDADE) ID_ENTIDADE_DEST, N.DATA_EMISSAO, N.PROTOCOLO NUMERO_PROTOCOLO,\n"
    "       NVL(PV.NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA, PV.IMPRIME_DOCUMENTO_PDF,\n"
    "       S.SEQUENCIAL_NOTA_SAIDA SEQUENCIAL_NOTA, S.SEQUENCIAL_PEDIDO,\n"
    "       (SELECT COUNT(*) FROM KORDA_VEN.ITEM_PEDIDO_LOTE L\n"
    "          JOIN KORDA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO\n"
    "         WHERE I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO) QTD_ITENS_LEITOR,\n"
    "       0 ID_RECEPCAO_PRODUTO, 0 SEQUENCIAL_PEDIDO_DESTINO, 0 FINALIZADA_TRANFERENCIA_PEDIDO,\n"
    "       0 BOTAO_TRANFERENCIA_PEDIDO\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_PDV.CUPOM C ON C.ID_CUPOM = S.ID_CUPOM\n"
    "  LEFT JOIN KORDA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORDA_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    " ORDER BY N.NUMERO, N.NUMERO_DOCUMENTO";

const char* const kSqlCTeSelecionado =
    "SELECT E.ID_CTE, E.SITUACAO, E.NUMERO_DOCUMENTO, E.FORMA_EMISSAO, E.CHAVE_ACESSO, E.ARQUIVO_CTE,\n"
    "       E.CODIGO_EMPRESA, E.FECHADO, NVL(E.ESPECIE, 'CTe') ESPECIE, 0 DOCUMENTO_MANUAL,\n"
    "       NVL(K.DOCUMENTO_EMITIDO_FORA_SISTEMA, NVL(E.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0)) "
    "DOCUMENTO_EMITIDO_FORA_SISTEMA,\n"
    // The parties the CT-e carries, by role (the mail goes to the one its taker role names).
    "       E.TOMADOR_PAPEL, NVL(PR.ID_ENTIDADE, E.ID_ENTIDADE_REMETENTE) REMETENTE_ID_ENTIDADE,\n"
    "       PR.RAZAO_SOCIAL REMETENTE_RAZAO_SOCIAL, NVL(PX.ID_ENTIDADE, E.ID_ENTIDADE_EXPEDIDOR) EXPEDIDOR_ID_ENTIDADE,\n"
    "       PX.RAZAO_SOCIAL EXPEDIDOR_RAZAO_SOCIAL, NVL(PB.ID_ENTIDADE, E.ID_ENTIDADE_RECEBEDOR) RECEBEDOR_ID_ENTIDADE,\n"
    "       PB.RAZAO_SOCIAL RECEBEDOR_RAZAO_SOCIAL,\n"
    "       NVL(PD.ID_ENTIDADE, E.ID_ENTIDADE_DESTINATARIO) DESTINATARIO_ID_ENTIDADE,\n"
    "       PD.RAZAO_SOCIAL DESTINATARIO_RAZAO_SOCIAL,\n"
    "       NVL(PT.ID_ENTIDADE, NVL(E.TOMADOR_ID_ENTIDADE, E.ID_ENTIDADE_TOMADOR)) TOMADOR_ID_ENTIDADE,\n"
    "       PT.RAZAO_SOCIAL TOMADOR_RAZAO_SOCIAL\n"
    "  FROM KORDA_FIS.CTE E\n"
    "  LEFT JOIN KORDA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = E.ID_CATEGORIA_CTE\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE PR ON PR.ID_CTE = E.ID_CTE AND PR.PAPEL = 'REM'\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE PX ON PX.ID_CTE = E.ID_CTE AND PX.PAPEL = 'EXP'\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE PB ON PB.ID_CTE = E.ID_CTE AND PB.PAPEL = 'REC'\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE PD ON PD.ID_CTE = E.ID_CTE AND PD.PAPEL = 'DEST'\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE PT ON PT.ID_CTE = E.ID_CTE AND PT.PAPEL = 'TOM'\n"
    " WHERE E.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    " ORDER BY E.NUMERO_DOCUMENTO";

const char* const kSqlMDFeSelecionado =
    "SELECT M.ID_MDFE, M.SITUACAO_MDFE, M.FORMA_EMISSAO, M.NUMERO_MDFE, M.CHAVE_ACESSO, M.ARQUIVO_MDFE,\n"
    "       M.CODIGO_EMPRESA, M.SEQUENCIAL_ROMANEIO, M.NUMERO_PROTOCOLO\n"
    "  FROM KORDA_FIS.MDFE M\n"
    " WHERE M.ID_MDFE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    " ORDER BY M.NUMERO_MDFE";

const char* const kSqlVerificaControle =
    "SELECT * FROM KORDA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA";

// The observation of the chosen document: exactly its own row comes back (the other kinds'
// parameters stay empty).
const char* const kSqlObservacoes =
    "SELECT 'ne' TIPO, E.OBSERVACOES_ADICIONAIS OBSERVACOES, E.ID_NOTA_FISCAL ID\n"
    "  FROM KORDA_MAT.NOTA_ENTRADA E WHERE E.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "UNION ALL\n"
    "SELECT 'ns' TIPO, S.OBSERVACOES_CORPO OBSERVACOES, S.ID_NOTA_FISCAL ID\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "UNION ALL\n"
    "SELECT 'ct' TIPO, C.OBSERVACOES_GERAIS OBSERVACOES, C.ID_CTE ID\n"
    "  FROM KORDA_FIS.CTE C WHERE C.ID_CTE = :id_cte\n"
    "UNION ALL\n"
    "SELECT 'mdf' TIPO, M.INFORMACAO_COMPLEMENTAR OBSERVACOES, M.ID_MDFE ID\n"
    "  FROM KORDA_FIS.MDFE M WHERE M.ID_MDFE = :id_mdfe";

// The screen as the event dialogs reach it.
class GerenteNativo : public Edoc::IGerenteEventos {
 public:
  explicit GerenteNativo(TF_eDoc_Nativo& tela) : tela_(tela) {}
  db::TQuery* Q_NFeSelecionada() override { return &tela_.Q_NFeSelecionada; }
  db::TQuery* Q_ParametrosVendas() override { return &tela_.Q_ParametrosVendas; }
  bool TabSheetRomaneioVisivel() const override { return tela_.abaVisivel(tela_.TabSheetRomaneio); }
  void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime, int recepcao,
                         int pedidoDestino, bool cancelar) override {
    tela_.dadosCancelamento(justificativa, motivo, reimprime, recepcao, pedidoDestino, cancelar);
  }
  void resolverNFeFacade(db::TQuery& q) override { tela_.resolverNFeFacade(q); }
  ui::TRichEdit* RichProgresso() override { return tela_.RichProgresso; }

 private:
  TF_eDoc_Nativo& tela_;
};

ui::TButton* Botao(ui::TComponent* owner, const std::string& nome, const std::string& legenda, ui::TControl* pai) {
  auto* b = Componentes::Novo<ui::TButton>(owner, nome, pai);
  b->Caption = legenda;
  return b;
}

ui::TLabel* Rotulo(ui::TComponent* owner, const std::string& nome, const std::string& legenda, ui::TControl* pai) {
  auto* l = Componentes::Novo<ui::TLabel>(owner, nome, pai);
  l->Caption = legenda;
  return l;
}

ui::TTabSheet* Aba(ui::TComponent* owner, const std::string& nome, const std::string& legenda, ui::TPageControl* pc) {
  auto* t = Componentes::Novo<ui::TTabSheet>(owner, nome, pc);
  t->Caption = legenda;
  t->SetPageControl(pc);
  return t;
}

int Inteiro(db::TQuery& q, const char* campo) {
  auto* f = q.FindField(campo);
  return f && !f->IsNull() ? static_cast<int>(f->AsInteger()) : 0;
}

std::string Texto(db::TQuery& q, const char* campo) {
  auto* f = q.FindField(campo);
  return f ? f->AsString() : std::string();
}

// Puts the id of every ticked row of the list, in the list's order, under IN-list key 1.
void inserirMarcados(db::TQuery& lista, const char* campoId) {
  if (!lista.Active()) return;
  for (lista.First(); !lista.Eof(); lista.Next())
    if (Inteiro(lista, "SEL") == 1) U_KORDA::InsereClausulaIn(1, rtl::Variant(lista.FieldByName(campoId)->AsFloat()));
  lista.First();
}

}  // namespace

void DefinirListaImpressoras(TListaImpressoras aLista) { ListaEscolhida() = std::move(aLista); }

std::vector<std::string> ImpressorasInstaladas() {
  if (ListaEscolhida()) return ListaEscolhida()();
  return report::InstalledPrinters();
}

TF_eDoc_Nativo::TF_eDoc_Nativo(ui::TComponent* AOwner) : TF_Single_Form5(AOwner) {
  // An older manager the application still holds keeps the name; a new one goes unnamed then.
  if (!AOwner || !AOwner->FindComponent("F_eDoc_Nativo")) SetName("F_eDoc_Nativo");
  Caption = "Gerenciador e-Doc";
  Width = 997;
  Height = 607;

  Q_NFe.SQL.SetText(kSqlNFe);
  Q_Romaneio.SQL.SetText(kSqlRomaneio);
  Q_Cte.SQL.SetText(kSqlCte);
  Q_OrdemCompra.SQL.SetText(kSqlOrdemCompra);
  Q_Viagem.SQL.SetText(kSqlViagem);
  Q_ViagemCteNfe.SQL.SetText(kSqlViagemCteNfe);
  Q_Parametros.SQL.SetText(kSqlParametros);
  Q_ParametrosVendas.SQL.SetText(kSqlParametrosVendas);
  Q_UsuarioPreferencias.SQL.SetText(kSqlUsuarioPreferencias);
  Q_VerificaFat_NFe_CTe.SQL.SetText(kSqlVerificaFatNFeCTe);
  Q_NFeSelecionada.SQL.SetText(kSqlNFeSelecionada);
  Q_CTeSelecionado.SQL.SetText(kSqlCTeSelecionado);
  Q_MDFeSelecionado.SQL.SetText(kSqlMDFeSelecionado);
  Q_VerificaControle.SQL.SetText(kSqlVerificaControle);
  Q_Observacoes.SQL.SetText(kSqlObservacoes);
  // The cancellation dialog notes each row's goods handling in the selection; the memo of the
  // observation dialog types into its row: neither is written back by the query.
  for (db::TQuery* q : {&Q_NFeSelecionada, &Q_Observacoes}) {
    q->RequestLive = true;
    q->CachedUpdates = true;
  }
  DS_Observacoes.SetDataSet(&Q_Observacoes);
  fGerente = std::make_unique<GerenteNativo>(*this);
  Dormir = [](int ms) {
    // The wait lets the screen repaint and its timers fire.
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fim) {
      ui::Application()->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 50)));
    }
  };
  AbrirArquivo = [](const std::string& a) { return U_KORDA::AbreArquivo(a); };
  ImprimirArquivo = [](const std::string& a) { return U_KORDA::ImprimeArquivo(a); };
  // The ticks of the selection column stay in the lists: nothing of them is written back.
  for (db::TQuery* q : {&Q_Romaneio, &Q_OrdemCompra, &Q_Cte, &Q_Viagem, &Q_NFSe}) {
    q->RequestLive = true;
    q->CachedUpdates = true;
  }
  Q_UsuarioPreferencias.RequestLive = true;
  Q_UsuarioPreferencias.CachedUpdates = true;
  Q_UsuarioPreferencias.UpdateObject = &upd_UsuarioPreferencias;
  upd_UsuarioPreferencias.InsertSQL.SetText(
      "INSERT INTO KORDA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA,\n"
      "  ID_ENTIDADE) VALUES (:ID_USUARIO_PREFERENCIAS, :UTILIZA_IMPRESSAO_EDOC, :IMPRESSORA, :ID_ENTIDADE)");
  upd_UsuarioPreferencias.ModifySQL.SetText(
      "UPDATE KORDA.USUARIO_PREFERENCIAS SET UTILIZA_IMPRESSAO_EDOC = :UTILIZA_IMPRESSAO_EDOC,\n"
      "       IMPRESSORA = :IMPRESSORA\n"
      " WHERE ID_USUARIO_PREFERENCIAS = :OLD_ID_USUARIO_PREFERENCIAS");
  DS_NFe.SetDataSet(&Q_NFe);
  DS_Romaneio.SetDataSet(&Q_Romaneio);
  DS_OrdemCompra.SetDataSet(&Q_OrdemCompra);
  DS_Cte.SetDataSet(&Q_Cte);
  DS_Viagem.SetDataSet(&Q_Viagem);

  pnlAlerta = Componentes::Novo<ui::TPanel>(this, "pnlAlerta", this);
  pnlAlerta->Align = ui::TAlign::alTop;
  btnContingencia = Botao(this, "btnContingencia", "Contingência", pnlAlerta);
  btnContingencia->Hint = "Visualizar e Transmitir Documentos EPEC não Autorizados";
  pnlDocumentoContingencia = Componentes::Novo<ui::TPanel>(this, "pnlDocumentoContingencia", pnlAlerta);
  pnlDocumentoContingencia->Color = ui::clRed;
  lblTextoDocumentosPendentes = Rotulo(this, "lblTextoDocumentosPendentes",
                                       "Documentos em Contingência não Autorizados: %s (Transmitir)",
                                       pnlDocumentoContingencia);
  lblTextoDocumentosPendentes->Font.Color = ui::clWhite;
  lblTextoDocumentosPendentes->Font.Bold = true;
  pnlVerificaCertificado = Componentes::Novo<ui::TPanel>(this, "pnlVerificaCertificado", this);
  pnlVerificaCertificado->Align = ui::TAlign::alTop;
  lblVerificaCertificado = Rotulo(this, "lblVerificaCertificado", "", pnlVerificaCertificado);
  lblInfoDataCertificado = Rotulo(this, "lblInfoDataCertificado", "", pnlVerificaCertificado);
  lblInfoCertificado = Rotulo(this, "lblInfoCertificado", "", pnlVerificaCertificado);
  pnlStatusComunicacaoManager = Componentes::Novo<ui::TPanel>(this, "pnlStatusComunicacaoManager", this);
  pnlStatusComunicacaoManager->Visible = false;
  MemoMensagemFalhaComunicacao =
      Componentes::Novo<ui::TMemo>(this, "MemoMensagemFalhaComunicacao", pnlStatusComunicacaoManager);
  MemoMensagemFalhaComunicacao->ReadOnly = true;

  PageControl1 = Componentes::Novo<ui::TPageControl>(this, "PageControl1", this);
  PageControl1->Align = ui::TAlign::alClient;
  TabSheetNFe = Aba(this, "TabSheetNFe", "NFe", PageControl1);
  TabSheetCTe = Aba(this, "TabSheetCTe", "CTe", PageControl1);
  TabSheetNFSe = Aba(this, "TabSheetNFSe", "NFSe", PageControl1);
  TabSheetRomaneio = Aba(this, "TabSheetRomaneio", "Romaneio", PageControl1);
  TabSheetOrdemCompra = Aba(this, "TabSheetOrdemCompra", "Ordem de Compra", PageControl1);
  TabSheetViagem = Aba(this, "TabSheetViagem", "Viagem", PageControl1);
  TabSheetMDFe = Aba(this, "TabSheetMDFe", "MDFe", PageControl1);
  TabSheetDFe = Aba(this, "TabSheetDFe", " DFe ", PageControl1);
  PageControl1->SetActivePage(TabSheetNFe);

  // The NF-e tab: one invoice as labelled fields.
  const std::pair<const char*, const char*> camposNFe[] = {
      {"ID", "ID_NOTA_FISCAL"},         {"Tipo", "TIPO"},
      {"Documento", "NUMERO"},          {"Entidade", "ENTIDADE"},
      {"Razão Social", "RAZAO_SOCIAL"}, {"Data Emissão", "DATA_EMISSAO"},
      {"Valor", "VALOR_TOTAL"},         {"Chave de Acesso", "CHAVE_ACESSO"},
      {"Situação", "SITUACAO_NOTA"},    {"Modo", "MODO"},
      {"Protocolo", "PROTOCOLO"},       {"Feito por", "USUARIO_CRIACAO"}};
  int n = 0;
  for (const auto& [legenda, campo] : camposNFe) {
    ++n;
    Rotulo(this, "LabelNFe" + std::to_string(n), legenda, TabSheetNFe);
    // DBText4 is the access key that the pop-up menu copies.
    const std::string nome = n == 8 ? "DBText4" : n == 4 ? "DBTextEntidade" : "DBText" + std::to_string(n);
    auto* t = Componentes::Novo<ui::TDBText>(this, nome, TabSheetNFe);
    t->SetDataSource(&DS_NFe);
    t->SetDataField(campo);
    CamposNFe.push_back(t);
  }
  DBText4 = CamposNFe[7];
  GroupBoxCancelamento = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxCancelamento", TabSheetNFe);
  GroupBoxCancelamento->Caption = "Cancelamento";
  for (const auto& [nome, campo] : {std::pair{"DBTextProtocoloCancelamento", "PROTOCOLO_CANCELAMENTO"},
                                    std::pair{"DBTextUsuarioCancelamento", "USUARIO_CANCELAMENTO"}}) {
    auto* t = Componentes::Novo<ui::TDBText>(this, nome, GroupBoxCancelamento);
    t->SetDataSource(&DS_NFe);
    t->SetDataField(campo);
  }
  ppChaveAcesso = Componentes::Novo<ui::TPopupMenu>(this, "ppChaveAcesso");
  CopiarChaveAcesso1 = Componentes::Item(this, ppChaveAcesso, "CopiarChaveAcesso1", "Copiar Chave Acesso");

  auto grade = [this](const std::string& nome, ui::TTabSheet* aba, data::TDataSource* ds,
                      std::initializer_list<std::pair<const char*, const char*>> colunas) {
    auto* g = Componentes::Novo<ui::TDBGrid>(this, nome, aba);
    g->Align = ui::TAlign::alClient;
    g->SetDataSource(ds);
    for (const auto& [campo, titulo] : colunas) g->AddColumn(campo, titulo);
    return g;
  };
  cxGridDBTRomaneio = grade("cxGridDBTRomaneio", TabSheetRomaneio, &DS_Romaneio,
                            {{"SEL", ""},
                             {"MODELO", "Modelo"},
                             {"SERIE", "Série"},
                             {"NUMERO", "Número"},
                             {"SITUACAO_NOTA", "Situação"},
                             {"MODO", "Modo"},
                             {"RAZAO", "Razão Social"},
                             {"VALOR_TOTAL", "Valor"},
                             {"PESO_BRUTO", "Peso Bruto"},
                             {"CHAVE_ACESSO", "Chave de Acesso"}});
  cxGridDBTCTeAvulso = grade("cxGridDBTCTeAvulso", TabSheetCTe, &DS_Cte,
                             {{"SEL", ""},
                              {"NUMERO", "Número"},
                              {"SITUACAO_CTE", "Situação"},
                              {"VALOR_TOTAL_CARGA", "Valor Carga"},
                              {"ID_CTE", "ID"}});
  cxGridDBTViagem = grade("cxGridDBTViagem", TabSheetViagem, &DS_Viagem,
                          {{"SEL", ""},
                           {"NUMERO", "Número"},
                           {"SITUACAO_CTE", "Situação"},
                           {"VALOR_TOTAL_CARGA", "Valor Carga"},
                           {"ID_CTE", "ID"}});
  DBTVOrdemCompra = grade("DBTVOrdemCompra", TabSheetOrdemCompra, &DS_OrdemCompra,
                          {{"SEL", ""},
                           {"TIPO", "Tipo"},
                           {"MODELO", "Modelo"},
                           {"SERIE", "Série"},
                           {"NUMERO_DOCUMENTO", "Documento"},
                           {"SITUACAO_NOTA", "Situação"},
                           {"MODO", "Modo"},
                           {"RAZAO", "Razão Social"},
                           {"VALOR_TOTAL", "Valor"},
                           {"CHAVE_ACESSO", "Chave de Acesso"},
                           {"ID_NOTA_FISCAL", "ID"}});
  DBTVOrdemCompraIdNotaFiscal = DBTVOrdemCompra->ColumnByField("ID_NOTA_FISCAL");
  DBTVOrdemCompraIdNotaFiscal->Name = "DBTVOrdemCompraIdNotaFiscal";
  for (auto* g : {cxGridDBTRomaneio, DBTVOrdemCompra, cxGridDBTCTeAvulso, cxGridDBTViagem}) {
    auto* sel = g->ColumnByField("SEL");
    sel->CheckBox = true;
    sel->ValueChecked = "1";
    sel->ValueUnchecked = "0";
  }
  ligarSelecaoCTe();

  Panel4 = Componentes::Novo<ui::TPanel>(this, "Panel4", this);
  Panel4->Align = ui::TAlign::alBottom;
  b_SelecionarTodos = Botao(this, "b_SelecionarTodos", "Selecionar Todos", Panel4);
  b_DesmarcarTodos = Botao(this, "b_DesmarcarTodos", "Desmarcar Todos", Panel4);
  b_InverterSelecao = Botao(this, "b_InverterSelecao", "Inverter Seleção", Panel4);
  btnExportaRomaneioExcel = Botao(this, "btnExportaRomaneioExcel", "Exportar", Panel4);

  Panel1 = Componentes::Novo<ui::TPanel>(this, "Panel1", this);
  Panel1->Align = ui::TAlign::alBottom;
  Panel1->Height = 190;
  lblOperacoes = Rotulo(this, "lblOperacoes", "Operações", Panel1);
  LblDanfeDacte = Rotulo(this, "LblDanfeDacte", "DANFE", Panel1);
  lblExtras = Rotulo(this, "lblExtras", "Extras", Panel1);
  btnEnvia = Botao(this, "btnEnvia", "Envia", Panel1);
  btnResolve = Botao(this, "btnResolve", "Resolve", Panel1);
  btnCancela = Botao(this, "btnCancela", "Cancela", Panel1);
  btnImprime = Botao(this, "btnImprime", "Imprime", Panel1);
  btnPreview = Botao(this, "btnPreview", "Preview", Panel1);
  btnReenvia = Botao(this, "btnReenvia", "Reenvia Email", Panel1);
  btnExporta = Botao(this, "btnExporta", "Exporta XML", Panel1);
  btnInutiliza = Botao(this, "btnInutiliza", "Inutiliza", Panel1);
  btnDocumentos = Botao(this, "btnDocumentos", "Documentos", Panel1);
  BtnCertificados = Botao(this, "BtnCertificados", "Certificados", Panel1);
  btnComprovante = Botao(this, "btnComprovante", "Comprovantes", Panel1);
  btnEncerra = Botao(this, "btnEncerra", "Encerra", Panel1);
  btnInserirCondutor = Botao(this, "btnInserirCondutor", "Inserir Condutor", Panel1);
  BtnMonitoramento = Botao(this, "BtnMonitoramento", "Monitoramento", Panel1);
  btnTermoCompromisso = Botao(this, "btnTermoCompromisso", "Termo Compromisso", Panel1);
  btnDesfazer = Botao(this, "btnDesfazer", "Desfazer Faturamento", TabSheetRomaneio);
  btnDesfazerFaturamentoCTe = Botao(this, "btnDesfazerFaturamentoCTe", "Desfazer Manifestação", TabSheetViagem);
  btnObservacoesRomaneio = Botao(this, "btnObservacoesRomaneio", "Observações", TabSheetRomaneio);
  btnObservacoesCompraGado = Botao(this, "btnObservacoesCompraGado", "Observações", TabSheetOrdemCompra);
  btnObservacoesViagem = Botao(this, "btnObservacoesViagem", "Observações", TabSheetViagem);
  btnObservacaoMDFe = Botao(this, "btnObservacaoMDFe", "Observações", TabSheetMDFe);

  pnlGerenciador = Componentes::Novo<ui::TPanel>(this, "pnlGerenciador", Panel1);
  pnlGerenciador->Align = ui::TAlign::alBottom;
  GroupBoxProgresso = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxProgresso", pnlGerenciador);
  GroupBoxProgresso->Caption = "Progresso";
  RichProgresso = Componentes::Novo<ui::TRichEdit>(this, "RichProgresso", GroupBoxProgresso);
  RichProgresso->Align = ui::TAlign::alClient;
  RichProgresso->ReadOnly = true;
  GroupBoxEdoc = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxEdoc", pnlGerenciador);
  GroupBoxEdoc->Caption = "Gerenciador e-Doc";
  lblAmbiente = Rotulo(this, "lblAmbiente", "", GroupBoxEdoc);
  lblSefaz = Rotulo(this, "lblSefaz", "", GroupBoxEdoc);
  Label22 = Rotulo(this, "Label22", "Situação SCAN", GroupBoxEdoc);
  lblScan = Rotulo(this, "lblScan", "", GroupBoxEdoc);
  comboModo = Componentes::Novo<ui::TComboBox>(this, "comboModo", GroupBoxEdoc);
  comboModo->Style = ui::TComboBoxStyle::csDropDownList;
  for (const char* m : {"Normal", "FS-DA", "SCAN", "EPEC"}) comboModo->Items.Add(m);
  btnAtualizaStatus = Botao(this, "btnAtualizaStatus", "Consulta e Atualiza Status Serviço", GroupBoxEdoc);
  GroupBoxMotivoContingencia = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxMotivoContingencia", GroupBoxEdoc);
  ComboBoxMotivoContingencia =
      Componentes::Novo<ui::TComboBox>(this, "ComboBoxMotivoContingencia", GroupBoxMotivoContingencia);
  cmbImpressoras = Componentes::Novo<ui::TComboBox>(this, "cmbImpressoras", GroupBoxEdoc);
  cmbImpressoras->Style = ui::TComboBoxStyle::csDropDownList;

  Pnl_Impressao = Componentes::Novo<ui::TPanel>(this, "Pnl_Impressao", this);
  Pnl_Impressao->Align = ui::TAlign::alBottom;
  Pnl_Impressao->Visible = false;
  btnImprimeNota = Botao(this, "btnImprimeNota", "Imprime", Pnl_Impressao);
  BtnCancelaIntegral = Botao(this, "BtnCancelaIntegral", "Integral", Pnl_Impressao);
  BtnCancelaFormulario = Botao(this, "BtnCancelaFormulario", "Formulário", Pnl_Impressao);
  btnDocumentosPy = Botao(this, "btnDocumentosPy", "Documentos", Pnl_Impressao);
  btnComprovantePy = Botao(this, "btnComprovantePy", "Comprovantes", Pnl_Impressao);

  TimerAtualizaStatus = Componentes::Novo<ui::TTimer>(this, "TimerAtualizaStatus");
  TimerAtualizaStatus->Interval = 180000;
  TimerAtualizaStatus->Enabled = true;
  TimerStandBy = Componentes::Novo<ui::TTimer>(this, "TimerStandBy");
  TimerStandBy->Interval = 60000;
  TimerStandBy->Enabled = false;

  flog = std::make_unique<Edoc::TLogProgresso>(*RichProgresso);

  // Handlers.
  ui::Chain(OnCreate, [this](ui::TComponent*) { FormCreateNativo(); });
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowNativo(); });
  OnClose = [this](ui::TComponent*, ui::TCloseAction& Action) {
    FormCloseNativo();
    Action = ui::TCloseAction::caFree;
  };
  PageControl1->OnChange = [this](ui::TComponent*) { configurarAbaAtiva(); };
  cmbImpressoras->OnSelect = [this](ui::TComponent*) { gravarImpressoraEdoc(); };
  TimerAtualizaStatus->OnTimer = [this](ui::TComponent*) { TimerAtualizaStatusTimer(); };
  TimerStandBy->OnTimer = [this](ui::TComponent*) { TimerStandByTimer(); };
  // The operations of the screen's buttons.
  auto liga = [](ui::TControl* b, std::function<void()> f) { b->OnClick = [f](ui::TComponent*) { f(); }; };
  liga(btnEnvia, [this] { btnEnviaClick(); });
  liga(btnResolve, [this] { btnResolveClick(); });
  liga(btnCancela, [this] { btnCancelaClick(); });
  liga(btnImprime, [this] { btnImprimeClick(); });
  liga(btnPreview, [this] { btnPreviewClick(); });
  liga(btnReenvia, [this] { btnReenviaClick(); });
  liga(btnExporta, [this] { btnExportaClick(); });
  liga(btnInutiliza, [this] { btnInutilizaClick(); });
  liga(btnAtualizaStatus, [this] { btnAtualizaStatusClick(); });
  liga(btnContingencia, [this] { btnContingenciaClick(); });
  liga(btnDesfazer, [this] { btnDesfazerClick(); });
  liga(btnDesfazerFaturamentoCTe, [this] { btnDesfazerFaturamentoCTeClick(); });
  liga(btnObservacoesRomaneio, [this] { observacoes(); });
  liga(btnObservacoesCompraGado, [this] { observacoes(); });
  liga(btnObservacoesViagem, [this] { btnObservacoesViagemClick(); });
  liga(btnObservacaoMDFe, [this] { btnObservacaoMDFeClick(); });
  liga(BtnCancelaIntegral, [this] { BtnCancelaIntegralClick(); });
  liga(BtnCancelaFormulario, [this] { BtnCancelaFormularioClick(); });
  liga(b_SelecionarTodos, [this] { b_SelecionarTodosClick(); });
  liga(b_DesmarcarTodos, [this] { b_DesmarcarTodosClick(); });
  liga(b_InverterSelecao, [this] { b_InverterSelecaoClick(); });
  liga(btnExportaRomaneioExcel, [this] { btnExportaRomaneioExcelClick(); });
  // The print road's buttons and the follow-ups run the steps the installation binds.
  liga(btnDocumentos, [this] { Passos().btnDocumentosClick(*this); });
  liga(btnDocumentosPy, [this] { Passos().btnDocumentosClick(*this); });
  liga(BtnCertificados, [this] { Passos().BtnCertificadosClick(*this); });
  liga(btnComprovante, [this] { Passos().btnComprovanteClick(*this); });
  liga(btnComprovantePy, [this] { Passos().btnComprovanteClick(*this); });
  liga(btnImprimeNota, [this] { Passos().btnImprimeNotaClick(*this); });
  liga(btnTermoCompromisso, [this] { Passos().btnTermoCompromissoClick(*this); });
  liga(BtnMonitoramento, [this] { Passos().BtnMonitoramentoClick(*this); });
  criarAbaDestinados();
  comboModo->OnChange = [this](ui::TComponent*) { comboModoChange(); };
  comboModo->OnSelect = [this](ui::TComponent*) { comboModoCloseUp(); };
  DBText4->PopupMenu = ppChaveAcesso;
  CopiarChaveAcesso1->OnClick = [this](ui::TComponent*) { CopiarChaveAcesso1Click(); };
  Q_Romaneio.AfterOpen = [this](data::TDataSet&) { Q_RomaneioAfterOpen(); };
  Q_Romaneio.AfterScroll = [this](data::TDataSet&) { Q_RomaneioAfterScroll(); };
  Q_Viagem.AfterScroll = [this](data::TDataSet&) { Q_ViagemAfterScroll(); };
  Q_Parametros.AfterOpen = [this](data::TDataSet&) { Q_ParametrosAfterOpen(); };
  auto formatos = [](db::TQuery& q, std::initializer_list<std::pair<const char*, const char*>> f) {
    q.AfterOpen = [f = std::vector(f)](data::TDataSet& ds) {
      for (const auto& [campo, formato] : f)
        if (auto* c = ds.FindField(campo)) c->SetDisplayFormat(formato);
    };
  };
  formatos(Q_NFe, {{"VALOR_TOTAL", "#,0.00"}});
  formatos(Q_NFSe, {{"VALOR_TOTAL", "#,0.00"}});
  formatos(Q_OrdemCompra, {{"VALOR_TOTAL", "#,0.00"}});
  formatos(Q_Cte, {{"VALOR_PRESTACAO_SERVICO_TOTAL", "#,0.00"}, {"VALOR_TOTAL_CARGA", "#,0.00"}});
  formatos(Q_ViagemCteNfe, {{"VALOR_PRESTACAO_SERVICO_TOTAL", "#,0.00"}, {"VALOR_TOTAL_CARGA", "#,0.00"}});
  Q_UsuarioPreferencias.AfterInsert = [this](data::TDataSet& ds) {
    ds.FieldByName("ID_USUARIO_PREFERENCIAS")->SetAsFloat(U_KORDA::ProximoSequencial("KORDA.SQ_USUARIO_PREFERENCIAS"));
    ds.FieldByName("ID_ENTIDADE")->SetAsVariant(Q_UsuarioPreferencias.ParamByName("id_entidade").Value());
  };
  Q_UsuarioPreferencias.AfterPost = [this](data::TDataSet&) {
    Q_UsuarioPreferencias.ApplyUpdates();
    Q_UsuarioPreferencias.CommitUpdates();
  };
}

TF_eDoc_Nativo::~TF_eDoc_Nativo() {
  for (db::TQuery* q :
       {&Q_NFe, &Q_Romaneio, &Q_OrdemCompra, &Q_Cte, &Q_Viagem, &Q_ViagemCteNfe, &Q_NFSe, &Q_Parametros,
        &Q_UsuarioPreferencias}) {
    q->AfterOpen = nullptr;
    q->AfterScroll = nullptr;
    q->AfterInsert = nullptr;
    q->AfterPost = nullptr;
  }
  for (auto* t : CamposNFe) t->SetDataSource(nullptr);
  for (auto* t : CamposDFe) t->SetDataSource(nullptr);
  DS_Observacoes.SetDataSet(nullptr);
  for (auto* g : {cxGridDBTRomaneio, DBTVOrdemCompra, cxGridDBTCTeAvulso, cxGridDBTViagem}) g->SetDataSource(nullptr);
}

void TF_eDoc_Nativo::DefinirComponentes(std::unique_ptr<Edoc::IvizNFe> nfe, std::unique_ptr<Edoc::IvizCTe> cte,
                                        std::unique_ptr<Edoc::IvizMDFe> mdfe) {
  fvizNFe = std::move(nfe);
  fvizCTe = std::move(cte);
  fvizMDFe = std::move(mdfe);
}

// ---- start-up, showing, closing

void TF_eDoc_Nativo::FormCreateNativo() {
  FSemControle = false;
  vParametroDataFaturamento = 0;
  vDataFaturamento.clear();
  V_ValidaSigSifApuracaoFechamentoAbate = false;
  V_ExistGuiaRecolhimento = false;
  TabSheetDFe->TabVisible = false;
  // The server screen prints on the document server's printers and reads no ini file.
  if (servidorEdoc()) return;
  Edoc::preencherImpressoras(*cmbImpressoras, ImpressorasInstaladas());
  Edoc::TConfiguracaoConsulta c = Edoc::lerConfiguracaoConsultaNFe(U_ControleEdoc::DiretorioConfiguracao());
  FIntervaloConsultaSefaz = c.IntervaloConsulta;
  FNumeroTentativas = c.NumeroTentativas;
  FNomeImpressora = Edoc::lerImpressoraEdoc();
  cmbImpressoras->SetItemIndex(FNomeImpressora.empty() ? -1 : cmbImpressoras->Items.IndexOf(FNomeImpressora));
  // IndexOf ignores case; the saved printer must be the very name.
  if (cmbImpressoras->ItemIndex() >= 0 && cmbImpressoras->Items.Strings(cmbImpressoras->ItemIndex()) != FNomeImpressora)
    cmbImpressoras->SetItemIndex(-1);
}

void TF_eDoc_Nativo::FormShowNativo() {
  pnlAlerta->Visible = false;
  pnlAlerta->Enabled = false;
  ui::TTabSheet* aba = PageControl1->ActivePage();
  BtnCertificados->Visible = aba == TabSheetNFe && Q_NFe.Active() && !Q_NFe.IsEmpty() &&
                             Texto(Q_NFe, "ORIGEM") == "A" && Texto(Q_NFe, "SITUACAO") == "A";
  btnDocumentos->Visible = aba == TabSheetNFe || aba == TabSheetRomaneio || aba == TabSheetViagem ||
                           aba == TabSheetCTe || aba == TabSheetNFSe;
  btnTermoCompromisso->Visible = aba == TabSheetRomaneio;
  carregarPreferenciasUsuario();
  btnImprimeNota->Enabled = true;
  BtnMonitoramento->Visible = utilizaSistemaMonitoramento;
  vPermiteContigenciaFSDA = permiteContingenciaFSDA(empresaListaAtiva());
  // A missing EPEC interval has been told; the screen still opens.
  try {
    HabilitarControleContingenciaEPEC(true);
  } catch (const rtl::EAbort&) {
  }
  atualizarContingencia();
}

void TF_eDoc_Nativo::FormCloseNativo() { RichProgresso->Clear(); }

// ---- entry points

void TF_eDoc_Nativo::avisar(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

void TF_eDoc_Nativo::mostrarSomenteAba(ui::TTabSheet* aba) {
  for (int i = 0; i < PageControl1->PageCount(); ++i)
    PageControl1->Pages(i)->TabVisible = PageControl1->Pages(i) == aba;
  PageControl1->SetActivePage(aba);
}

db::TQuery* TF_eDoc_Nativo::retornarListaAtiva() {
  for (db::TQuery* q : {&Q_NFe, &Q_Romaneio, &Q_OrdemCompra, &Q_Cte, &Q_Viagem, &Q_NFSe, &Q_MDFe})
    if (q->Active() && !q->IsEmpty()) return q;
  return documentoDestinado() ? &Q_NotasDestinadas : nullptr;
}

int TF_eDoc_Nativo::empresaListaAtiva() {
  db::TQuery* q = retornarListaAtiva();
  if (!q) return 0;
  if (q == &Q_Romaneio)
    return Inteiro(*q, "EMPRESA_ROMANEIO") ? Inteiro(*q, "EMPRESA_ROMANEIO") : Inteiro(*q, "CODIGO_EMPRESA");
  if (q->FindField("CODIGO_EMPRESA")) return Inteiro(*q, "CODIGO_EMPRESA");
  return vCodigoEmpresa;
}

void TF_eDoc_Nativo::abrirParametros() {
  Q_Parametros.Close();
  Q_Parametros.ParamByName("codigo_empresa").SetAsInteger(empresaListaAtiva());
  Q_Parametros.Open();
}

void TF_eDoc_Nativo::abrirParametrosVendas() {
  Q_ParametrosVendas.Close();
  Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaListaAtiva());
  Q_ParametrosVendas.Open();
  utilizaSistemaMonitoramento = Inteiro(Q_ParametrosVendas, "UTILIZA_MONITORAMENTO_VIAGEM") == 1;
  utilizaIntegracaoSafeTrace = Inteiro(Q_ParametrosVendas, "INTEGRA_SAFE_TRACE") == 1;
}

bool TF_eDoc_Nativo::utilizaNFe() {
  return Q_ParametrosVendas.Active() && !Q_ParametrosVendas.IsEmpty() &&
         Inteiro(Q_ParametrosVendas, "UTILIZA_NFE") == 1;
}

void TF_eDoc_Nativo::aplicarLayoutUtilizaNFe(int alturaComNFe) {
  if (!utilizaNFe()) {
    Panel1->Visible = false;
    pnlVerificaCertificado->Visible = false;
    Pnl_Impressao->Visible = true;
    Height = 607 - Panel1->Height;
    BtnCancelaFormulario->Enabled = false;
    return;
  }
  Panel1->Visible = true;
  Pnl_Impressao->Visible = false;
  Height = alturaComNFe;
}

void TF_eDoc_Nativo::mostrarAmbiente(Edoc::IComponenteFiscal* componente) {
  if (!componente) {
    lblAmbiente->Caption = "";
    return;
  }
  lblAmbiente->Caption = componente->GetAmbiente() == 0 ? "Produção" : "Homologação";
}

void TF_eDoc_Nativo::mostrarMotivoContingencia(Edoc::IComponenteFiscal* componente) {
  GroupBoxMotivoContingencia->Visible = componente && componente->GetModoOperacao() != 0;
}

void TF_eDoc_Nativo::selecionarPrimeiroModo() { comboModo->SetItemIndex(comboModo->Items.Count() > 0 ? 0 : -1); }

void TF_eDoc_Nativo::posicionarImpressao(const std::string& legenda, int esquerda) {
  LblDanfeDacte->Caption = legenda;
  LblDanfeDacte->Left = esquerda;
  btnPreview->Left = esquerda;
  btnImprime->Left = btnPreview->Visible ? btnPreview->Left + btnPreview->Width + 5 : esquerda;
}

Edoc::TNFe TF_eDoc_Nativo::gerenciarNFe(int id_nota_fiscal) {
  Edoc::TNFe r;
  mostrarSomenteAba(TabSheetNFe);
  Panel4->Visible = false;
  btnExportaRomaneioExcel->Visible = false;
  btnComprovante->Visible = true;
  Q_NFe.Close();
  Q_NFe.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  Q_NFe.Open();
  // The entry-note screen's invoice may be a received document of the distribution (the server
  // screen prints those through the document server: not here).
  Q_NotasDestinadas.Close();
  if (!servidorEdoc() && vIdentificador == kIdentificadorNotaEntrada) {
    Q_NotasDestinadas.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
    Q_NotasDestinadas.Open();
  }
  const bool destinado = documentoDestinado();
  if (Q_NFe.IsEmpty() && !destinado) {
    avisar(servidorEdoc() ? kSemDocumentoProprio : kSemDocumentoNFe);
    Close();
    return r;
  }
  try {
    // NFC-e of the point of sale are the native screen's own (the server screen manages none).
    if (!servidorEdoc() && Inteiro(Q_NFe, "IS_NFCE") == 1) {
      FIs_NFCe = true;
      if (!CriarComponenteNFCe) throw rtl::Exception("Componente NFC-e não disponível nesta instalação.");
      fvizNFCe = CriarComponenteNFCe(Inteiro(Q_NFe, "CODIGO_EMPRESA"));
    }
    abrirParametros();
    abrirParametrosVendas();
    if (destinado) {
      mostrarDocumentoDestinado();
      ShowModal();
      return r;
    }
    GroupBoxCancelamento->Visible = Texto(Q_NFe, "SITUACAO") == "C";
    aplicarLayoutUtilizaNFe(605);
    // An entry note of a cattle purchase settlement: its order's ICMS guides block the cancellation.
    if (Texto(Q_NFe, "ORIGEM") == "FE") {
      db::TQuery ordem("Data_Base");
      ordem.SQL.SetText(kSqlOrdemCompraNotaEntrada);
      ordem.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
      ordem.Open();
      if (!ordem.Fields(0)->IsNull())
        V_ExistGuiaRecolhimento =
            Edoc::existeGuiaRecolhimento(ordem.Fields(0)->AsFloat(), Inteiro(Q_NFe, "CODIGO_EMPRESA"));
    }
    if (FIs_NFCe) {
      carregarModosNFCe();
      selecionarPrimeiroModo();
      verificarStatusServicoNFCe();
      GroupBoxMotivoContingencia->Visible = false;
      mostrarAmbiente(fvizNFCe.get());
    } else {
      prepararFamilia("nfe");
    }
    ShowModal();
  } catch (...) {
    V_ExistGuiaRecolhimento = false;
    throw;
  }
  V_ExistGuiaRecolhimento = false;
  r.id_nota = Inteiro(Q_NFe, "ID_NOTA_FISCAL");
  r.situacao = Texto(Q_NFe, "SITUACAO");
  r.descricao_situacao = Texto(Q_NFe, "SITUACAO_NOTA");
  return r;
}

void TF_eDoc_Nativo::gerenciarRomaneio() {
  try {
    mostrarSomenteAba(TabSheetRomaneio);
    btnExportaRomaneioExcel->Visible = true;
    btnComprovante->Visible = true;
    Panel4->Visible = true;
    Q_Romaneio.Close();
    Q_Romaneio.Open();
    if (Q_Romaneio.IsEmpty()) {
      U_KORDA::LimpaClausulaIn(14);
      Release();
      return;
    }
    abrirParametros();
    abrirParametrosVendas();
    aplicarLayoutUtilizaNFe(600);
    if (utilizaNFe()) {
      pnlVerificaCertificado->Visible = true;
      prepararFamilia("nfe");
    }
    Q_Romaneio.First();
    int romaneio = Inteiro(Q_Romaneio, "SEQUENCIAL_ROMANEIO");
    verificarFaturamentoCTeRomaneio(romaneio);
    verificarMDFeRomaneioViagem(romaneio, 0);
    ShowModal();
    carregarModosNFe();
  } catch (...) {
    U_KORDA::LimpaClausulaIn(14);
    throw;
  }
  U_KORDA::LimpaClausulaIn(14);
}

bool TF_eDoc_Nativo::abrirListaCTe(ui::TTabSheet* aba, db::TQuery& lista, const char* semDocumento) {
  mostrarSomenteAba(aba);
  LblDanfeDacte->Caption = "DACTE";
  btnDocumentos->Visible = true;
  BtnCertificados->Visible = false;
  btnTermoCompromisso->Visible = false;
  btnComprovante->Visible = false;
  lista.Close();
  lista.Open();
  if (lista.IsEmpty()) {
    avisar(semDocumento);
    Release();
    return false;
  }
  abrirParametros();
  prepararFamilia("cte");
  return true;
}

void TF_eDoc_Nativo::prepararFamilia(const std::string& familia) {
  if (familia == "mdfe") {
    VerificaVencimentoCertificado(familia);
    carregarMotivosContingencia();
    carregarModosMDFe();
    selecionarPrimeiroModo();
    verificarStatusServicoMDFe();
    mostrarMotivoContingencia(fvizMDFe.get());
    mostrarAmbiente(fvizMDFe.get());
    return;
  }
  const bool cte = familia == "cte";
  Edoc::IComponenteFiscal* componente = cte ? static_cast<Edoc::IComponenteFiscal*>(fvizCTe.get()) : fvizNFe.get();
  VerificaVencimentoCertificado(familia);
  carregarMotivosContingencia();
  if (cte) carregarModosCTe();
  else carregarModosNFe();
  selecionarPrimeiroModo();
  if (cte) verificarStatusServicoCTe();
  else verificarStatusServicoNFe();
  mostrarMotivoContingencia(componente);
  mostrarAmbiente(componente);
}

void TF_eDoc_Nativo::gerenciarViagem() {
  Q_Viagem.Close();
  Q_Viagem.SQL.SetText(kSqlViagem);
  if (!abrirListaCTe(TabSheetViagem, Q_Viagem, kSemDocumentoViagem)) return;
  Q_Viagem.First();
  verificarMDFeRomaneioViagem(0, Inteiro(Q_Viagem, "ID_CTE_VIAGEM"));
  ShowModal();
}

void TF_eDoc_Nativo::gerenciarCTe() {
  if (abrirListaCTe(TabSheetCTe, Q_Cte, kSemDocumentoProprio)) ShowModal();
}

void TF_eDoc_Nativo::gerenciarOrdemCompra(int id_ordem_compra) {
  V_ValidaSigSifApuracaoFechamentoAbate = false;
  V_ExistGuiaRecolhimento = false;
  try {
    mostrarSomenteAba(TabSheetOrdemCompra);
    DBTVOrdemCompraIdNotaFiscal->Visible = false;
    Q_OrdemCompra.Close();
    Q_OrdemCompra.ParamByName("id_ordem_compra_gado").SetAsInteger(id_ordem_compra);
    Q_OrdemCompra.Open();
    Panel4->Visible = true;
    if (Q_OrdemCompra.IsEmpty()) {
      avisar(kSemDocumentoProprio);
      Release();
      return;
    }
    abrirParametros();
    abrirParametrosVendas();
    prepararFamilia("nfe");
    V_ValidaSigSifApuracaoFechamentoAbate = Edoc::verificaApuracaoSigSifFechada(id_ordem_compra);
    V_ExistGuiaRecolhimento = Edoc::existeGuiaRecolhimento(id_ordem_compra, empresaListaAtiva());
    ShowModal();
    Q_OrdemCompra.Edit();
    carregarModosNFe();
  } catch (...) {
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    throw;
  }
  V_ValidaSigSifApuracaoFechamentoAbate = false;
  V_ExistGuiaRecolhimento = false;
}

void TF_eDoc_Nativo::fncSetIdentificador(const std::string& pIdentificador) { vIdentificador = pIdentificador; }

void TF_eDoc_Nativo::fncSetEmitenteCTe(double pEmitente) { FEmitente_CTe = pEmitente; }

void TF_eDoc_Nativo::parametroControleCTe(double vEmitente_CTe) { FEmitente_CTe = vEmitente_CTe; }

void TF_eDoc_Nativo::parametroControleDataFaturamento(int pParametroDataFaturamento,
                                                      const std::string& pDataFaturamento, int pCodigoEmpresa) {
  vParametroDataFaturamento = pParametroDataFaturamento;
  vDataFaturamento = pDataFaturamento;
  vCodigoEmpresa = pCodigoEmpresa;
}

// ---- page change and scrolling

void TF_eDoc_Nativo::configurarAbaAtiva() {
  ui::TTabSheet* aba = PageControl1->ActivePage();
  if (aba == TabSheetViagem) {
    if (v_sequencial_romaneio_viagem != 0) habilitaEdoc_Nfe_Cte(v_sequencial_romaneio_viagem);
    if (Q_Viagem.Active() && !Q_Viagem.IsEmpty()) {
      for (ui::TControl* c : {btnComprovante, btnTermoCompromisso, btnEncerra, BtnCertificados}) c->Visible = false;
      for (ui::TControl* c : {btnDocumentos, btnPreview, btnExporta, btnInutiliza}) c->Visible = true;
      posicionarImpressao("DACTE", 273);
      abrirParametros();
      carregarModosCTe();
      selecionarPrimeiroModo();
      mostrarMotivoContingencia(fvizCTe.get());
    }
  } else if (aba == TabSheetRomaneio) {
    for (ui::TControl* c : {btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExporta, btnInutiliza})
      c->Visible = true;
    btnEncerra->Visible = false;
    BtnCertificados->Visible = false;
    posicionarImpressao("DAMDFE", 273);
    abrirParametros();
    carregarModosNFe();
    selecionarPrimeiroModo();
    mostrarMotivoContingencia(fvizNFe.get());
  } else if (aba == TabSheetMDFe) {
    btnEncerra->Visible = true;
    btnExporta->Visible = true;
    for (ui::TControl* c : {btnInserirCondutor, btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview,
                            btnInutiliza, BtnCertificados})
      c->Visible = false;
    posicionarImpressao("DAMDFE", 350);
  }
}

void TF_eDoc_Nativo::CopiarChaveAcesso1Click() {
  if (!Q_NFe.Active() || Q_NFe.IsEmpty()) return;
  U_Erro::CopiaParaAreaTransferencia(Q_NFe.FieldByName("CHAVE_ACESSO")->AsString());
}

void TF_eDoc_Nativo::Q_RomaneioAfterOpen() {
  if (auto* f = Q_Romaneio.FindField("VALOR_TOTAL")) f->SetDisplayFormat("#,0.00");
  if (auto* f = Q_Romaneio.FindField("PESO_BRUTO")) f->SetDisplayFormat("#,0.000");
  v_sequencial_romaneio_selecionado = Q_Romaneio.IsEmpty() ? 0 : Inteiro(Q_Romaneio, "SEQUENCIAL_ROMANEIO");
}

void TF_eDoc_Nativo::Q_RomaneioAfterScroll() {
  if (Q_Romaneio.IsEmpty()) return;
  int romaneio = Inteiro(Q_Romaneio, "SEQUENCIAL_ROMANEIO");
  if (romaneio == v_sequencial_romaneio_selecionado) return;
  v_sequencial_romaneio_selecionado = romaneio;
  verificarFaturamentoCTeRomaneio(romaneio);
  verificarMDFeRomaneioViagem(romaneio, 0);
}

void TF_eDoc_Nativo::Q_ViagemAfterScroll() {
  if (TabSheetRomaneio->TabVisible && PageControl1->ActivePage() == TabSheetRomaneio) return;
  if (Q_Viagem.IsEmpty()) return;
  int viagem = Inteiro(Q_Viagem, "ID_CTE_VIAGEM");
  if (viagem == v_sequencial_viagem_selecionada) return;
  v_sequencial_viagem_selecionada = viagem;
  verificarMDFeRomaneioViagem(0, viagem);
}

void TF_eDoc_Nativo::verificarFaturamentoCTeRomaneio(int sequencial_romaneio) {
  Q_VerificaFat_NFe_CTe.Close();
  Q_VerificaFat_NFe_CTe.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  Q_VerificaFat_NFe_CTe.Open();
  if (Q_VerificaFat_NFe_CTe.IsEmpty()) return;
  v_id_viagem_romaneio = Inteiro(Q_VerificaFat_NFe_CTe, "ID_CTE_VIAGEM");
  v_sequencial_romaneio_viagem = sequencial_romaneio;
  habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TF_eDoc_Nativo::habilitaEdoc_Nfe_Cte(int sequencial_romaneio) {
  Q_Viagem.Close();
  Q_Viagem.SQL.SetText(Q_ViagemCteNfe.SQL.Text());
  Q_Viagem.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  Q_Viagem.Open();
  if (auto* f = Q_Viagem.FindField("VALOR_TOTAL_CARGA")) f->SetDisplayFormat("#,0.00");
  TabSheetViagem->TabVisible = !Q_Viagem.IsEmpty();
}


// ---- selection

db::TQuery* TF_eDoc_Nativo::selecionarNFe() {
  U_KORDA::LimpaClausulaIn(1);
  U_KORDA::LimpaClausulaIn(10);
  ui::TTabSheet* aba = PageControl1->ActivePage();
  if (aba == TabSheetNFe && Q_NFe.Active() && !Q_NFe.IsEmpty()) {
    U_KORDA::InsereClausulaIn(1, rtl::Variant(Q_NFe.FieldByName("ID_NOTA_FISCAL")->AsFloat()));
  } else if (aba == TabSheetNFSe && Q_NFSe.Active() && !Q_NFSe.IsEmpty()) {
    U_KORDA::InsereClausulaIn(1, rtl::Variant(Q_NFSe.FieldByName("ID_NOTA_FISCAL")->AsFloat()));
    if (!Q_NFSe.FieldByName("SEQUENCIAL_TITULO_RECEBER")->IsNull())
      U_KORDA::InsereClausulaIn(10, rtl::Variant(Q_NFSe.FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsFloat()));
  } else if (aba == TabSheetOrdemCompra) {
    carregarSelecaoOrdemCompra();
  } else if (aba == TabSheetRomaneio) {
    inserirMarcados(Q_Romaneio, "ID_NOTA_FISCAL");
  }
  Q_NFeSelecionada.Close();
  Q_NFeSelecionada.Open();
  return &Q_NFeSelecionada;
}

db::TQuery* TF_eDoc_Nativo::selecionarCTe() {
  U_KORDA::LimpaClausulaIn(1);
  inserirMarcados(PageControl1->ActivePage() == TabSheetCTe ? Q_Cte : Q_Viagem, "ID_CTE");
  Q_CTeSelecionado.Close();
  Q_CTeSelecionado.Open();
  return &Q_CTeSelecionado;
}

void TF_eDoc_Nativo::carregarSelecaoOrdemCompra() { inserirMarcados(Q_OrdemCompra, "ID_NOTA_FISCAL"); }

ui::TDBGrid* TF_eDoc_Nativo::gridAtiva() {
  if (PageControl1->ActivePage() == TabSheetOrdemCompra) return DBTVOrdemCompra;
  if (PageControl1->ActivePage() == TabSheetRomaneio) return cxGridDBTRomaneio;
  return nullptr;
}

// ---- preferences, printer, timers, parameters, log

void TF_eDoc_Nativo::carregarPreferenciasUsuario() {
  db::TQuery q("Data_Base");
  q.SQL.SetText("SELECT ID_ENTIDADE FROM KORDA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = :USERNAME");
  q.ParamByName("USERNAME").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
  q.Open();
  Q_UsuarioPreferencias.Close();
  if (q.IsEmpty() || q.FieldByName("ID_ENTIDADE")->IsNull()) Q_UsuarioPreferencias.ParamByName("id_entidade").Clear();
  else Q_UsuarioPreferencias.ParamByName("id_entidade").SetAsFloat(q.FieldByName("ID_ENTIDADE")->AsFloat());
  Q_UsuarioPreferencias.Open();
  // The user's row is edited in place; without one, a new row waits for the first preference.
  if (Q_UsuarioPreferencias.IsEmpty()) {
    if (!Q_UsuarioPreferencias.ParamByName("id_entidade").IsNull()) Q_UsuarioPreferencias.Append();
  } else {
    Q_UsuarioPreferencias.Edit();
  }
}

void TF_eDoc_Nativo::gravarImpressoraEdoc() {
  FNomeImpressora = cmbImpressoras->Text();
  Edoc::gravarImpressoraEdoc(FNomeImpressora);
}

void TF_eDoc_Nativo::TimerAtualizaStatusTimer() {
  btnAtualizaStatus->Enabled = true;
  TimerAtualizaStatus->Enabled = false;
}

void TF_eDoc_Nativo::TimerStandByTimer() { atualizarContingencia(); }

void TF_eDoc_Nativo::Q_ParametrosAfterOpen() {
  Caminho_Logo = Texto(Q_Parametros, "ARQUIVO_LOGO");
  Caminho_RTM = Texto(Q_Parametros, "ARQUIVO_RTM");
  if (Caminho_RTM.empty() && fvizNFe) Caminho_RTM = fvizNFe->GetDiretorioTemplates() + "Danfe/retrato.rtm";
}

void TF_eDoc_Nativo::exibirLog(const std::string& texto, ui::TColor cor) { flog->exibirLog(texto, cor); }

// ---- the document server

void TF_eDoc_Nativo::configurarConexaoEdoc(const std::string& cnpj) {
  try {
    abrirParametros();
    GestorEdoc::TParametrosGestor p{Texto(Q_Parametros, "EDOC_HOST"),    Texto(Q_Parametros, "EDOC_PORTA"),
                                    Texto(Q_Parametros, "EDOC_GRUPO"),   Texto(Q_Parametros, "EDOC_USUARIO"),
                                    Texto(Q_Parametros, "EDOC_SENHA"),   Texto(Q_Parametros, "EDOC_DELIMITADOR"),
                                    cnpj.empty() ? Texto(Q_Parametros, "CNPJ") : cnpj};
    GestorEdoc::ConfigurarConexao(IdHTTP1, p, ServerURL, delimitador);
  } catch (const std::exception& e) {
    // Nothing of an earlier company stays in force after a failed set-up.
    IdHTTP1.Request.CustomHeaders.clear();
    ServerURL.clear();
    delimitador.clear();
    ui::Application()->MessageBox(
        std::string("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.") + "\r" +
            e.what(),
        Caption, ui::MB_ICONERROR | ui::MB_OK);
  }
}

std::string TF_eDoc_Nativo::getEdoc(const std::string& caminho) {
  return GestorEdoc::Obter(IdHTTP1, ServerURL, caminho);
}

std::string TF_eDoc_Nativo::postEdoc(const std::string& caminho, const std::vector<std::string>& linhas) {
  return GestorEdoc::Postar(IdHTTP1, ServerURL, caminho, linhas);
}

char TF_eDoc_Nativo::delimitadorEdoc() const { return GestorEdoc::Delimitador(delimitador); }

namespace {
// The builder's settings as the screen's NF-e component holds them.
class ConfiguracaoTx2DoComponente : public Edoc::IConfiguracaoTx2NFe {
 public:
  explicit ConfiguracaoTx2DoComponente(Edoc::IvizNFe* nfe) : nfe_(nfe) {}
  std::string CSRT() const override { return nfe_ ? nfe_->GetCSRT() : std::string(); }

 private:
  Edoc::IvizNFe* nfe_;
};
}  // namespace

// The invoice's TX2 from the database, with the screen's log, environment and printer; an
// installation may bind another builder in its place.
void TF_eDoc_Nativo::gerarTx2NFe(Edoc::TNFe& nfe) {
  if (U_eDoc_Nativo::GeradorTx2NFeRegistrado()) {
    U_eDoc_Nativo::gerarTx2NFe(nfe);
    return;
  }
  ConfiguracaoTx2DoComponente configuracao(fvizNFe.get());
  Edoc::TOpcoesTx2NFe opcoes;
  opcoes.ambiente = ambienteTx2();
  opcoes.impressora = impressoraTx2();
  opcoes.modoServidor = servidorEdoc();
  Edoc::gerarTx2NFe("Data_Base", nfe, configuracao, *flog, opcoes);
}

std::string TF_eDoc_Nativo::ambienteTx2() { return fvizNFe && fvizNFe->GetAmbiente() == 0 ? "P" : "H"; }

std::string TF_eDoc_Nativo::impressoraTx2() {
  // The user's preferred printer when the user's preference row says the documents print through
  // the e-document printing (1); the local printer box is the screen's own prints, not the TX2's.
  db::TQuery& p = Q_UsuarioPreferencias;
  if (!p.Active() || p.IsEmpty() || p.State() == data::dsInsert) return {};
  data::TField* usa = p.FieldByName("UTILIZA_IMPRESSAO_EDOC");
  if (usa->IsNull() || usa->AsInteger() != 1) return {};
  return rtl::Trim(p.FieldByName("IMPRESSORA")->AsString());
}

void TF_eDoc_Nativo::validarRegraTransportadora(double id) {
  ConfiguracaoTx2DoComponente configuracao(fvizNFe.get());
  Edoc::TGeradorTx2NFe("Data_Base", configuracao, *flog).validarRegraTransportadora(id);
}


// ---- the controller's maker

void RegistrarGerenciadorNativo() {
  U_ControleEdoc::RegistrarGerenciadorNativo([] {
    auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    auto componente = [](auto criar) -> decltype(criar()) {
      // A component the installation does not carry stays absent: its tabs show no environment.
      try {
        return criar();
      } catch (const rtl::Exception&) {
        return nullptr;
      }
    };
    f->DefinirComponentes(componente(Edoc::NovoComponenteNFe), componente(Edoc::NovoComponenteCTe),
                          componente(Edoc::NovoComponenteMDFe));
    f->CriarComponenteNFCe = [](int empresa) { return U_ControleEdoc::criarComponenteNFCe(empresa); };
    U_ControleEdoc::TGerenciadorNativo g;
    g.edoc = f;
    g.vizNFe = f->vizNFe();
    g.vizCTe = f->vizCTe();
    g.vizMDFe = f->vizMDFe();
    return g;
  });
}

std::vector<std::pair<std::string, std::string>> SqlDasListas() {
  return {{"Q_NFe", kSqlNFe},
          {"Q_Romaneio", kSqlRomaneio},
          {"Q_OrdemCompra", kSqlOrdemCompra},
          {"Q_OrdemCompraNotaEntrada", kSqlOrdemCompraNotaEntrada},
          {"Q_Cte", kSqlCte},
          {"Q_Viagem", kSqlViagem},
          {"Q_ViagemCteNfe", kSqlViagemCteNfe},
          {"Q_VerificaFat_NFe_CTe", kSqlVerificaFatNFeCTe},
          {"Q_Parametros", kSqlParametros},
          {"Q_ParametrosVendas", kSqlParametrosVendas},
          {"Q_UsuarioPreferencias", kSqlUsuarioPreferencias},
          {"Q_NFeSelecionada", kSqlNFeSelecionada},
          {"Q_CTeSelecionado", kSqlCTeSelecionado},
          {"Q_MDFeSelecionado", kSqlMDFeSelecionado},
          {"Q_VerificaControle", kSqlVerificaControle},
          {"Q_Observacoes", kSqlObservacoes}};
}

}  // namespace U_eDoc_Nativo
