// The manager's conference reports (DANFE, NFS-e, DACTE), the duplicates, the freight letters and the
// fuelling orders of the trips.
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

using namespace relatorios;

namespace {

using namespace campos;

// The fuelling orders of the trips of the CT-e of IN-list key 5, with the issuer of the CT-e and the
// fuel station; PAG_PAR_IMPAR is 1 for the first, third, fifth order ... (the dividing line).
const char* const kViagemAbastecimento =
    "SELECT A.ID_CTE_VIAGEM_ABASTECIMENTO, A.CODIGO_ORDEM_ABASTECIMENTO, C.ID_CTE, C.NUMERO_DOCUMENTO,\n"
    "       V.ID_CTE_VIAGEM, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMITENTE, E.CGC CNPJ_EMITENTE,\n"
    "       D.INSCRICAO_ESTADUAL INSCRICAO_EMITENTE,\n"
    "       E.ENDERECO || ', ' || E.NUMERO || ' - ' || E.BAIRRO || ' - ' || E.CIDADE || '/' || E.UF\n"
    "       P_ENDERECO_EMITENTE,\n"
    "       'Fone: ' || D.FONE P_FONE_EMITENTE, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,\n"
    "       F.CIDADE || ' - ' || F.UF CIDADE_UF_FORNECEDOR, A.GERENTE, A.MOTORISTA, A.PLACA, A.COMBUSTIVEL,\n"
    "       A.QUANTIDADE, TO_CHAR(A.DATA, 'DD/MM/YYYY') DATA_ABASTECIMENTO,\n"
    "       MOD(ROW_NUMBER() OVER (ORDER BY A.CODIGO_ORDEM_ABASTECIMENTO, A.ID_CTE_VIAGEM_ABASTECIMENTO), 2)\n"
    "       PAG_PAR_IMPAR\n"
    "  FROM KORDA_FIS.CTE_VIAGEM_ABASTECIMENTO A\n"
    "  JOIN KORDA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM\n"
    "  JOIN KORDA_FIS.CTE C ON C.ID_CTE = V.ID_CTE\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA_DADOS_NFE D ON D.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = A.CODIGO_FORNECEDOR\n"
    " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 5)\n"
    " ORDER BY A.CODIGO_ORDEM_ABASTECIMENTO, A.ID_CTE_VIAGEM_ABASTECIMENTO";

// The view's decimal texts have a point, whatever the session's decimal separator.
#define KORDA_DECIMAL_PONTO "'99999999999990.9999999999', 'NLS_NUMERIC_CHARACTERS=''.,'''"

// The DANFE conference report of the invoices of IN-list key 5: the view's decimal texts as numbers
// (0 when null), ICMS and ICMS-ST net of their FCP parts.
const char* const kDanfeConferencia =
    "SELECT V.ID_NOTA_FISCAL, V.FANTASIA_EMIT, V.NOME_EMIT,\n"
    "       V.LOGRADOURO_EMIT || ', ' || V.NUMERO_EMIT || ' - ' || V.BAIRRO_EMIT ENDERECO_REMETENTE,\n"
    "       V.MUNICIPIO_EMIT || ' - ' || V.CEP_EMIT MUNICIPIO_EMIT, 'FONE: ' || V.FONE_EMIT FONE_EMITENTE,\n"
    "       V.NUMERO_DOCUMENTO, V.SERIE, CASE WHEN V.TIPO_DOCUMENTO = 0 THEN 2 ELSE 1 END TIPO_NOTA,\n"
    "       V.NOME_DEST, V.CNPJ_CPF_DEST CNPJ_CPF_DESTINATARIO, V.LOGRADOURO_DEST || ', ' || V.NUMERO_DEST\n"
    "       ENDERECO_DESTINATARIO, V.BAIRRO_DEST, V.CEP_DEST, V.MUNICIPIO_DEST, V.TELEFONE_DEST, V.UF_DEST,\n"
    "       V.INSCRICAO_ESTADUAL_DEST, V.IEST, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO_NOTA,\n"
    "       TO_CHAR(N.DATA_SAIDA_ENTRADA, 'DD/MM/YYYY') DATA_SAIDA_ENTRADA_NOTA,\n"
    "       NVL(TO_CHAR(R.DATA_SAIDA, 'HH24:MI:SS'), TO_CHAR(SYSDATE, 'HH24:MI:SS')) HORA_SAIDA,\n"
    "       NVL(TO_NUMBER(V.BASE_CALCULO_ICMS, " KORDA_DECIMAL_PONTO "), 0) BASE_CALCULO_ICMS,\n"
    "       NVL(TO_NUMBER(V.VALOR_ICMS, " KORDA_DECIMAL_PONTO "), 0) - NVL(V.VALOR_FCP, 0) VALOR_ICMS,\n"
    "       NVL(TO_NUMBER(V.BASE_CALCULO_ICMS_ST, " KORDA_DECIMAL_PONTO "), 0) BASE_CALCULO_ICMS_ST,\n"
    "       NVL(TO_NUMBER(V.VALOR_ICMS_ST, " KORDA_DECIMAL_PONTO "), 0) - NVL(V.VALOR_FCPST, 0) VALOR_ICMS_ST,\n"
    "       NVL(TO_NUMBER(V.TOTAL_PRODUTOS, " KORDA_DECIMAL_PONTO "), 0) TOTAL_PRODUTOS,\n"
    "       NVL(TO_NUMBER(V.VALOR_FRETE, " KORDA_DECIMAL_PONTO "), 0) VALOR_FRETE,\n"
    "       NVL(TO_NUMBER(V.VALOR_SEGURO, " KORDA_DECIMAL_PONTO "), 0) VALOR_SEGURO,\n"
    "       NVL(TO_NUMBER(V.VALOR_DESCONTO, " KORDA_DECIMAL_PONTO "), 0) VALOR_DESCONTO,\n"
    "       NVL(TO_NUMBER(V.DESPESAS_ACESSORIAS, " KORDA_DECIMAL_PONTO "), 0) DESPESAS_ACESSORIAS,\n"
    "       NVL(TO_NUMBER(V.VALOR_IPI, " KORDA_DECIMAL_PONTO "), 0) VALOR_IPI,\n"
    "       NVL(TO_NUMBER(V.VALOR_TOTAL, " KORDA_DECIMAL_PONTO "), N.VALOR_TOTAL) VALOR_TOTAL, V.XNOME_TRANS,\n"
    "       DECODE(V.MODALIDADE_FRETE, '0', '0-Emitente', '1', '1-Dest/Rem', '2', '2-Terceiros', '9-Sem Frete')\n"
    "       MODALIDADE_FRETES, V.PLACA, V.UF_PLACA, V.CPF_CNPJ_TRANS CPF_CNPJ_TRANSPORTADORA, V.XENDER_TRANS,\n"
    "       V.XMUN_TRANS, V.UF_TRANS UF, V.IE_TRANS,\n"
    "       NVL(TO_NUMBER(V.QUANTIDADE_VOLUMES, " KORDA_DECIMAL_PONTO "), 0) QUANTIDADE_VOLUMES,\n"
    "       V.ESPECIE_VOLUMES, V.MARCA, NVL(TO_NUMBER(V.PESO_BRUTO, " KORDA_DECIMAL_PONTO "), 0) PESO_BRUTO,\n"
    "       NVL(TO_NUMBER(V.PESO_LIQUIDO, " KORDA_DECIMAL_PONTO "), 0) PESO_LIQUIDO, V.INFORMACOES_COMPLEMENTARES,\n"
    "       V.INFORMACOES_ADICIONAIS_FISCO\n"
    "  FROM KORDA_NFE.VW_NFE2 V\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
    " WHERE V.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 5)\n"
    " ORDER BY V.ID_NOTA_FISCAL";

// The items of one invoice of the conference report (a value-only return item has no quantity),
// with what the quantity's decimals depend on: the invoice's origin, issuer, kind and purpose and
// the company's quantity decimals (4 when not set).
const char* const kDanfeConferenciaItem =
    "SELECT I.CODIGO_PRODUTO, TRIM(I.DESCRICAO || ' ' || NVL(I.INFORMACOES_ADICIONAIS, '')) DESCRICAO, I.NCM,\n"
    "       I.CST_ICMS, I.CFOP, NVL(I.UNIDADE_COMERCIAL, I.UNIDADE_MEDIDA) UNIDADE_MEDIDA,\n"
    "       CASE WHEN I.TIPO_DEVOLUCAO = 'V' THEN 0\n"
    "            ELSE NVL(TO_NUMBER(I.QUANTIDADE_COMERCIAL, " KORDA_DECIMAL_PONTO "),\n"
    "              NVL(TO_NUMBER(I.QUANTIDADE, " KORDA_DECIMAL_PONTO "), 0)) END QUANTIDADE,\n"
    "       NVL(TO_NUMBER(I.VALOR_UNITARIO_COMERCIAL, " KORDA_DECIMAL_PONTO "),\n"
    "         NVL(TO_NUMBER(I.VALOR_UNITARIO, " KORDA_DECIMAL_PONTO "), 0)) VALOR_UNITARIO,\n"
    "       NVL(TO_NUMBER(I.TOTAL_ITEM, " KORDA_DECIMAL_PONTO "), 0) TOTAL_ITEM,\n"
    "       NVL(TO_NUMBER(I.BASE_CALCULO_ICMS, " KORDA_DECIMAL_PONTO "), 0) BASE_CALCULO_ICMS,\n"
    "       NVL(TO_NUMBER(I.VALOR_ICMS, " KORDA_DECIMAL_PONTO "), 0) - NVL(I.VALOR_FCP, 0) VALOR_ICMS,\n"
    "       NVL(TO_NUMBER(I.ALIQUOTA_ICMS_V310, " KORDA_DECIMAL_PONTO "), 0) - NVL(I.PERC_FCP, 0) ALIQUOTA_ICMS,\n"
    "       NVL(TO_NUMBER(I.VALOR_IPI, " KORDA_DECIMAL_PONTO "), 0) VALOR_IPI,\n"
    "       NVL(TO_NUMBER(I.ALIQUOTA_IPI_V310, " KORDA_DECIMAL_PONTO "), 0) ALIQUOTA_IPI,\n"
    "       NVL(P.CASA_DECIMAL_QUANTIDADE_NFE, 4) CASA_DECIMAL_QUANTIDADE_NFE, N.ORIGEM, NVL(N.EMITENTE, 1) EMITENTE,\n"
    "       NVL(N.TIPO_DOCUMENTO, 1) TIPO_DOCUMENTO, NVL(X.FINALIDADE_EMISSAO, 0) FINALIDADE_EMISSAO\n"
    "  FROM KORDA_NFE.VW_ITEM_NFE2 I\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_NFE.NOTA_FISCAL_NFE X ON X.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    " ORDER BY I.SEQUENCIAL_PRODUTO, I.ID_ITEM_NOTA";

// The instalments of one invoice of the conference report, as its NF-e carries them, above zero.
const char* const kDanfeConferenciaFatura =
    "SELECT F.NDUP, TO_NUMBER(F.VDUP, " KORDA_DECIMAL_PONTO ") VDUP,\n"
    "       TO_DATE(F.DATA_VENCIMENTO, 'YYYY-MM-DD') DATA_VENCIMENTO\n"
    "  FROM KORDA_NFE.VW_FATURA2 F\n"
    " WHERE F.ID_NOTA_FISCAL = :id_nota_fiscal AND TO_NUMBER(F.VDUP, " KORDA_DECIMAL_PONTO ") > 0\n"
    " ORDER BY F.NDUP";

// The NFS-e conference report of the service invoices of IN-list key 5: the taker, the services
// (the items of the DANFE conference), the retentions and the totals.
const char* const kDanfeConferenciaNFSe =
    "SELECT V.ID_NOTA_FISCAL, V.FANTASIA_EMIT, V.NOME_EMIT, V.CNPJ_EMIT, V.IE_EMIT,\n"
    "       V.LOGRADOURO_EMIT || ', ' || V.NUMERO_EMIT || ' - ' || V.BAIRRO_EMIT ENDERECO_REMETENTE,\n"
    "       V.MUNICIPIO_EMIT || ' - ' || V.CEP_EMIT MUNICIPIO_EMIT, 'FONE: ' || V.FONE_EMIT FONE_EMITENTE,\n"
    "       V.NUMERO_DOCUMENTO, V.SERIE, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO_NOTA,\n"
    "       V.NOME_DEST, V.CNPJ_CPF_DEST CNPJ_CPF_DESTINATARIO, V.LOGRADOURO_DEST || ', ' || V.NUMERO_DEST\n"
    "       ENDERECO_DESTINATARIO, V.BAIRRO_DEST, V.CEP_DEST, V.MUNICIPIO_DEST, V.UF_DEST, V.TELEFONE_DEST,\n"
    "       V.INSCRICAO_ESTADUAL_DEST, V.NATUREZA_OPERACAO,\n"
    "       NVL(TO_NUMBER(V.TOTAL_PRODUTOS, " KORDA_DECIMAL_PONTO "), 0) TOTAL_SERVICOS,\n"
    "       NVL(TO_NUMBER(V.VALOR_DESCONTO, " KORDA_DECIMAL_PONTO "), 0) VALOR_DESCONTO,\n"
    "       NVL(TO_NUMBER(V.VALOR_PIS, " KORDA_DECIMAL_PONTO "), 0) VALOR_PIS,\n"
    "       NVL(TO_NUMBER(V.VALOR_COFINS, " KORDA_DECIMAL_PONTO "), 0) VALOR_COFINS,\n"
    "       NVL(X.VALOR_CSLL_RETIDO, 0) VALOR_CSLL, NVL(X.VALOR_INSS_RETIDO, 0) VALOR_INSS,\n"
    "       NVL(X.VALOR_IRRF_RETIDO, 0) VALOR_IRRF, NVL(X.VALOR_ISS_RETIDO, 0) VALOR_ISS,\n"
    "       NVL(TO_NUMBER(V.VALOR_PIS, " KORDA_DECIMAL_PONTO "), 0) +\n"
    "         NVL(TO_NUMBER(V.VALOR_COFINS, " KORDA_DECIMAL_PONTO "), 0) + NVL(X.VALOR_CSLL_RETIDO, 0) +\n"
    "         NVL(X.VALOR_INSS_RETIDO, 0) + NVL(X.VALOR_IRRF_RETIDO, 0) + NVL(X.VALOR_ISS_RETIDO, 0) TOTAL_RETENCOES,\n"
    "       NVL(TO_NUMBER(V.VALOR_TOTAL, " KORDA_DECIMAL_PONTO "), N.VALOR_TOTAL) VALOR_TOTAL,\n"
    "       V.INFORMACOES_COMPLEMENTARES\n"
    "  FROM KORDA_NFE.VW_NFE2 V\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_NFE.NOTA_FISCAL_NFE X ON X.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    " WHERE V.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 5)\n"
    " ORDER BY V.ID_NOTA_FISCAL";

// A party of a CT-e (its row of KORDA_FIS.CTE_PARTICIPANTE under the alias A, columns prefixed P).
#define KORDA_PARTE_CTE(A, P)                                                                              \
  "       " #A ".RAZAO_SOCIAL " #P "_NOME, NVL(" #A ".CNPJ, " #A ".CPF) " #P "_CNPJ, " #A                   \
  ".INSCRICAO_ESTADUAL " #P "_IE,\n"                                                                      \
  "       CASE WHEN " #A ".LOGRADOURO IS NOT NULL THEN " #A ".LOGRADOURO || ', ' || " #A ".NUMERO || ' - ' || " #A \
  ".BAIRRO END " #P "_ENDERECO,\n"                                                                           \
  "       CASE WHEN " #A ".CIDADE IS NOT NULL THEN " #A ".CIDADE || ' - ' || " #A ".UF || ' - ' || " #A         \
  ".CEP || ' - IBGE ' || TO_CHAR(" #A ".CIDADE_CODIGO_IBGE) END " #P "_MUNICIPIO, " #A ".FONE " #P "_FONE,\n"

// The DACTE conference (`manual` 0, CT-e of IN-list key 5) and the manual CT-e report (`manual` 1,
// key 25): one row per CT-e with its parties, values, tax, cargo, substitution and annulment, road
// modal, contingency, protocols and the insurer of its first insurance row.
const char* const kDacteConferencia =
    "SELECT C.ID_CTE, C.SITUACAO, C.MODELO_DOCUMENTO_FISCAL MODELO, C.SERIE, C.NUMERO_DOCUMENTO,\n"
    "       TO_CHAR(C.DATA_EMISSAO, 'DD/MM/YYYY HH24:MI:SS') DATA_EMISSAO, C.TIPO_IMPRESSAO, C.FORMA_EMISSAO,\n"
    "       C.TIPO_AMBIENTE, DECODE(TO_CHAR(C.TIPO_CTE), '0', 'NORMAL', '1', 'COMPLEMENTO DE VALORES', '2',\n"
    "       'ANULAÇÃO', '3', 'SUBSTITUTO', TO_CHAR(C.TIPO_CTE)) TIPO_CTE, C.PROCESSO_EMISSAO_CTE,\n"
    "       C.PROCESSO_EMISSAO_CTE_VERSAO, C.CHAVE_ACESSO_REFERENCIADO, C.CHAVE_ACESSO,\n"
    "       NVL(C.CFOP || ' - ' || C.CFOP_DESCRICAO, C.CFOP) CFOP,\n"
    "       C.CIDADE_INI_XMUN || ' - ' || C.CIDADE_INI_UF INICIO_PRESTACAO,\n"
    "       C.CIDADE_FIM_XMUN || ' - ' || C.CIDADE_FIM_UF FIM_PRESTACAO,\n"
    "       DECODE(TO_CHAR(C.TIPO_SERVICO), '0', 'NORMAL', '1', 'SUBCONTRATAÇÃO', '2', 'REDESPACHO', '3',\n"
    "       'REDESPACHO INTERMEDIÁRIO', '4', 'SERVIÇO VINCULADO A MULTIMODAL', TO_CHAR(C.TIPO_SERVICO)) TIPO_SERVICO,\n"
    "       DECODE(LPAD(TO_CHAR(C.MODAL), 2, '0'), '01', 'RODOVIÁRIO', '02', 'AÉREO', '03', 'AQUAVIÁRIO', '04',\n"
    "       'FERROVIÁRIO', '05', 'DUTOVIÁRIO', '06', 'MULTIMODAL', TO_CHAR(C.MODAL)) MODAL,\n"
    KORDA_PARTE_CTE(EM, EMITENTE) KORDA_PARTE_CTE(RE, REMETENTE) KORDA_PARTE_CTE(DE, DESTINATARIO)
    KORDA_PARTE_CTE(EX, EXPEDIDOR) KORDA_PARTE_CTE(RC, RECEBEDOR)
    "       DECODE(TO_CHAR(C.TOMADOR_PAPEL), '0', RE.RAZAO_SOCIAL, '1', EX.RAZAO_SOCIAL, '2', RC.RAZAO_SOCIAL, '3',\n"
    "       DE.RAZAO_SOCIAL, TM.RAZAO_SOCIAL) TOMADOR_NOME,\n"
    "       DECODE(TO_CHAR(C.TOMADOR_PAPEL), '0', NVL(RE.CNPJ, RE.CPF), '1', NVL(EX.CNPJ, EX.CPF), '2',\n"
    "       NVL(RC.CNPJ, RC.CPF), '3', NVL(DE.CNPJ, DE.CPF), NVL(TM.CNPJ, TM.CPF)) TOMADOR_CNPJ,\n"
    "       DECODE(TO_CHAR(C.TOMADOR_PAPEL), '0', 'REMETENTE', '1', 'EXPEDIDOR', '2', 'RECEBEDOR', '3',\n"
    "       'DESTINATÁRIO', 'OUTROS') TOMADOR_PAPEL,\n"
    "       C.RETIRADA_CNPJ, C.RETIRADA_RAZAO_SOCIAL, C.RETIRADA_ENDERECO || ', ' || C.RETIRADA_NUMERO || ' - ' ||\n"
    "       C.RETIRADA_BAIRRO RETIRADA_ENDERECO, C.RETIRADA_CIDADE, C.RETIRADA_UF,\n"
    "       NVL(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) VALOR_PREST_SERVICO_TOTAL,\n"
    "       NVL(C.VALOR_PRESTACAO_SERV_RECEBER, 0) VALOR_PRESTACAO_SERV_RECEBER, C.ICMS_CST,\n"
    "       NVL(C.ICMS_BASE_CALCULO, 0) ICMS_BASE_CALCULO, NVL(C.ICMS_ALIQUOTA, 0) ICMS_ALIQUOTA,\n"
    "       NVL(C.ICMS_ALIQUOTA_REDUCAO, 0) ICMS_ALIQUOTA_REDUCAO, NVL(C.ICMS_VALOR, 0) ICMS_VALOR,\n"
    "       DECODE(TO_CHAR(C.ICMS_SIMPLES_NACIONAL), '1', 'SIM', 'NÃO') ICMS_SIMPLES_NACIONAL,\n"
    "       C.PRODUTO_PREDOMINANTE, NVL(C.VALOR_TOTAL_CARGA, 0) VALOR_TOTAL_CARGA,\n"
    "       (SELECT SUM(G.QUANTIDADE) FROM KORDA_FIS.CTE_CARGA G WHERE G.ID_CTE = C.ID_CTE\n"
    "           AND G.CODIGO_UNIDADE_MEDIDA = '01') PESO_KG,\n"
    "       (SELECT SUM(G.QUANTIDADE) FROM KORDA_FIS.CTE_CARGA G WHERE G.ID_CTE = C.ID_CTE\n"
    "           AND G.CODIGO_UNIDADE_MEDIDA = '00') VOLUME_M3,\n"
    "       (SELECT SUM(G.QUANTIDADE) FROM KORDA_FIS.CTE_CARGA G WHERE G.ID_CTE = C.ID_CTE\n"
    "           AND G.CODIGO_UNIDADE_MEDIDA = '03') QUANTIDADE_UNIDADES,\n"
    "       C.CTESUB_CH_ACESSO_CTE_ORIGINAL, NVL(C.CTESUB_VALOR_DOCUMENTO, 0) CTESUB_VALOR_DOCUMENTO,\n"
    "       C.CTESUB_CNPJ, C.CTESUB_SERIE, C.CTESUB_NUMERO_DOCUMENTO, C.CTEANU_CH_ACESSO_ANULADA,\n"
    "       TO_CHAR(C.CTEANU_DATA_DECLARA_NAO_ICMS, 'DD/MM/YYYY') CTEANU_DATA_DECLARA_NAO_ICMS,\n"
    "       C.MRODO_RNTRC, TO_CHAR(C.MRODO_DATA_PREVISAO_ENTREGA, 'DD/MM/YYYY') MRODO_DATA_PREVISAO_ENTREGA,\n"
    "       C.REGISTRO_CIOT, NVL(C.MRODO_MOTORISTA_NOME, (SELECT MIN(M.NOME) FROM KORDA_FIS.CTE_MOTORISTA M\n"
    "                                                     WHERE M.ID_CTE = C.ID_CTE)) MOTORISTA,\n"
    "       TO_CHAR(C.CONTINGENCIA_DATA, 'DD/MM/YYYY HH24:MI:SS') CONTINGENCIA_DATA, C.CONTINGENCIA_JUSTIFICATIVA,\n"
    "       C.OBSERVACOES_GERAIS, C.OBSERVACOES_FISCO, C.NUMERO_PROTOCOLO,\n"
    "       TO_CHAR(C.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') DATA_AUTORIZACAO, C.NUMERO_PROTOCOLO_CANCELAMENTO,\n"
    "       TO_CHAR(C.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_CANCELAMENTO,\n"
    "       G.NOME NOME_SEGURADORA, DECODE(TO_CHAR(S.RESPONSAVEL_SEGURO), '0', 'REMETENTE', '1', 'EXPEDIDOR', '2',\n"
    "       'RECEBEDOR', '3', 'DESTINATÁRIO', '4', 'EMITENTE', '5', 'TOMADOR', TO_CHAR(S.RESPONSAVEL_SEGURO))\n"
    "       RESPONSAVEL, S.NUMERO_APOLICE\n"
    "  FROM KORDA_FIS.CTE C\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE EM ON EM.ID_CTE = C.ID_CTE AND EM.PAPEL = 'EMIT'\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE RE ON RE.ID_CTE = C.ID_CTE AND RE.PAPEL = 'REM'\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE DE ON DE.ID_CTE = C.ID_CTE AND DE.PAPEL = 'DEST'\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE EX ON EX.ID_CTE = C.ID_CTE AND EX.PAPEL = 'EXP'\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE RC ON RC.ID_CTE = C.ID_CTE AND RC.PAPEL = 'REC'\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE TM ON TM.ID_CTE = C.ID_CTE AND TM.PAPEL = 'TOM'\n"
    "  LEFT JOIN KORDA_FIS.CTE_SEGURO S ON S.ID_CTE = C.ID_CTE\n"
    "        AND S.ID_CTE_SEGURO = (SELECT MIN(X.ID_CTE_SEGURO) FROM KORDA_FIS.CTE_SEGURO X WHERE X.ID_CTE = C.ID_CTE)\n"
    "  LEFT JOIN KORDA_FIS.SEGURADORA G ON G.ID_SEGURADORA = S.ID_SEGURADORA\n"
    " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN\n"
    "                     WHERE CHAVE = CASE WHEN :manual = 1 THEN 25 ELSE 5 END)\n"
    " ORDER BY C.SERIE, C.NUMERO_DOCUMENTO, C.ID_CTE";

// The documents a CT-e carries: an NF-e by its key, another document by its series and number.
const char* const kDocDacte =
    "SELECT CASE WHEN D.NFE_CHAVE_ACESSO IS NULL THEN NULL\n"
    "            ELSE 'CHAVE: ' || D.NFE_CHAVE_ACESSO || ' NF ' || SUBSTR(D.NFE_CHAVE_ACESSO, 26, 9) END DESC_DOC_NFE,\n"
    "       CASE WHEN D.NFE_CHAVE_ACESSO IS NULL THEN 'NF' ELSE 'NFe' END TP_DOC, D.RETIRADA_CNPJ,\n"
    "       TO_CHAR(D.SERIE) || '/' || TO_CHAR(D.NUMERO) DESC_NF, D.NFE_CHAVE_ACESSO,\n"
    "       CASE WHEN D.NFE_CHAVE_ACESSO IS NULL THEN 0 ELSE 1 END COM_CHAVE,\n"
    "       CASE WHEN D.NFE_CHAVE_ACESSO IS NULL THEN 1 ELSE 0 END SEM_CHAVE,\n"
    "       NVL(C.EMITENTE_CNPJ, NVL(E.CNPJ, E.CPF)) EMITENTE_CNPJ\n"
    "  FROM KORDA_FIS.CTE_DOCUMENTO D\n"
    "  JOIN KORDA_FIS.CTE C ON C.ID_CTE = D.ID_CTE\n"
    "  LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE E ON E.ID_CTE = C.ID_CTE AND E.PAPEL = 'EMIT'\n"
    " WHERE D.ID_CTE = :ID_CTE\n"
    " ORDER BY D.ID_CTE_DOCUMENTO";

// The value components of a CT-e, with the tariff (the service's total) last.
const char* const kServicoDacte =
    "SELECT X.NOME, X.VALOR FROM (\n"
    "  SELECT M.NOME, S.VALOR, 0 ORDEM, S.ID_CTE_SERVICO_COMPONENTE ID\n"
    "    FROM KORDA_FIS.CTE_SERVICO_COMPONENTE S\n"
    "    LEFT JOIN KORDA_FIS.CTE_COMPONENTE_TRANSPORTE T\n"
    "           ON T.ID_CTE_COMPONENTE_TRANSPORTE = S.ID_CTE_COMPONENTE_TRANSPORTE\n"
    "    LEFT JOIN KORDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = T.CODIGO_MATERIAL\n"
    "   WHERE S.ID_CTE = :ID_CTE\n"
    "  UNION ALL\n"
    "  SELECT 'TARIFA', C.VALOR_PRESTACAO_SERVICO_TOTAL, 1, 0 FROM KORDA_FIS.CTE C WHERE C.ID_CTE = :ID_CTE) X\n"
    " ORDER BY X.ORDEM, X.ID";

// The vehicles of a CT-e.
const char* const kDacteTransportador =
    "SELECT CASE WHEN V.TIPO_RODADO = '00' THEN 'Reboque' ELSE 'Tração' END TIPO_VEICULO,\n"
    "       DECODE(V.TIPO_RODADO, '00', 'Não Aplicável', '01', 'Truck', '02', 'Toco', '03', 'Cavalo Mecânico',\n"
    "              '04', 'VAN', '05', 'Utilitário', 'Outros') TIPO_RODADO,\n"
    "       V.PLACA_VEICULO, V.UF, V.RNTRC_PROPRIETARIO\n"
    "  FROM KORDA_FIS.CTE_VEICULO V\n"
    " WHERE V.ID_CTE = :ID_CTE\n"
    " ORDER BY V.ID_CTE_VEICULO";

// The duplicate bills: the receivables of the outgoing notes of IN-list key 8, with the issuer and
// the drawee, in note, due date and number order.
const char* const kDuplicata =
    "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR, S.NOTA_SAIDA, S.SERIE,\n"
    "       TO_CHAR(S.NOTA_SAIDA) || '/' || S.SERIE FATURA, S.DATA_EMISSAO, S.VALOR_TOTAL VALOR_FATURA,\n"
    "       E.RAZAO_SOCIAL EMITENTE, E.CGC CNPJ_EMITENTE,\n"
    "       E.ENDERECO || ', ' || E.NUMERO || ' - ' || E.BAIRRO || ' - ' || E.CIDADE || '/' || E.UF\n"
    "       ENDERECO_EMITENTE,\n"
    "       C.RAZAO_SOCIAL SACADO, C.CGC CNPJ_SACADO,\n"
    "       C.ENDERECO || ', ' || C.NUMERO || ' - ' || C.BAIRRO ENDERECO_SACADO,\n"
    "       C.CIDADE || '/' || C.UF || ' - ' || C.CEP PRACA_SACADO\n"
    "  FROM KORDA_FIN.TITULO_RECEBER T\n"
    "  JOIN KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = S.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NVL(T.CODIGO_CLIENTE, S.CODIGO_CLIENTE)\n"
    " WHERE RT.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 8)\n"
    " ORDER BY S.NOTA_SAIDA, T.DATA_VENCIMENTO, T.NUMERO_TITULO";

// The entry invoice the database generates for the freight letter of a CT-e, and the one a letter has.
const char* const kGerarNotaEntradaCartaFrete =
    "BEGIN KORDA_FIS.PKG_CTE.gerar_nota_entrada_carta_frete(:id_cte); END;";
// Only the first column of the first row is read by geraNotaEntradaCartaFrete, as a sign that an
// entry invoice exists. Several entry invoices for one letter therefore count the same as one, and
// no order is needed.
const char* const kNotaEntradaCartaFrete =
    "SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORDA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = :sequencial_carta_frete";

// The invoices of a conference report (DANFE or NFS-e) with their items and instalments, opened for
// the current invoice; null when the query has no row.
std::unique_ptr<TPipelineConsulta> NotasConferencia(const char* sql) {
  // The pipeline lives on the heap and is handed back by unique_ptr, so its address stays the same
  // when ownership passes to the caller. The detail factories below depend on that, as they keep a
  // raw pointer to it.
  auto notas = std::make_unique<TPipelineConsulta>(Consulta(sql));
  db::TQuery& q = notas->Consulta();
  q.Open();
  // The caller has to test for null before it builds a report. Leaving here also means that no
  // formats or details are set up for a result without rows.
  if (q.IsEmpty()) return nullptr;
  const char* const moeda = "#,##0.00";
  // One list serves both the DANFE and the NFS-e query, although neither has all of these columns:
  // TOTAL_SERVICOS and the retentions come only from the NFS-e text, the freight, insurance and
  // weight columns only from the DANFE text. A column added to either query needs its entry here
  // to be shown with fixed decimals.
  Formatos(q, {{"BASE_CALCULO_ICMS", moeda}, {"VALOR_ICMS", moeda}, {"BASE_CALCULO_ICMS_ST", moeda},
               {"VALOR_ICMS_ST", moeda}, {"TOTAL_PRODUTOS", moeda}, {"VALOR_FRETE", moeda}, {"VALOR_SEGURO", moeda},
               {"VALOR_DESCONTO", moeda}, {"DESPESAS_ACESSORIAS", moeda}, {"VALOR_IPI", moeda},
               {"VALOR_TOTAL", moeda}, {"PESO_BRUTO", "#,##0.000"}, {"PESO_LIQUIDO", "#,##0.000"},
               {"TOTAL_SERVICOS", moeda}, {"VALOR_PIS", moeda}, {"VALOR_COFINS", moeda}, {"VALOR_CSLL", moeda},
               {"VALOR_INSS", moeda}, {"VALOR_IRRF", moeda}, {"VALOR_ISS", moeda}, {"TOTAL_RETENCOES", moeda}});
  // The lambdas capture this plain pointer and not the local unique_ptr, which is gone once the
  // function returns. They own nothing, so they may run only while the returned pipeline is alive.
  TPipelineConsulta* p = notas.get();
  // The factory runs later than this call and reads ID_NOTA_FISCAL from the row the invoice query
  // stands on at that moment. It makes a new query per call, so the items of one invoice never mix
  // with those of another. The NFS-e report gets its services through this same detail, since both
  // reports share this function.
  notas->Detalhe("Itens", [p]() -> std::unique_ptr<report::Pipeline> {
    auto itens = std::make_unique<TPipelineConsulta>(Consulta(kDanfeConferenciaItem));
    // The parameter must be set before Open, because it selects the invoice. The id travels as a
    // double, which holds whole numbers exactly up to 2^53 (9007199254740992).
    itens->Consulta().ParamByName("id_nota_fiscal").SetAsFloat(Numero(p->Consulta(), "ID_NOTA_FISCAL"));
    itens->Consulta().Open();
    db::TQuery& i = itens->Consulta();
    // The calculated value has the name of the query's own column: the lambda reads the raw number
    // from the query and yields text with the decimals that apply to the invoice. With ORIGEM 'F'
    // and 2 company decimals, 12.5 is formatted with the mask "#,##0.00"; with an ORIGEM other
    // than F or A on an ordinary invoice it gets "#,##0.0000". A value-only return item arrives as
    // 0 from the SQL and is formatted as a zero.
    itens->Calculado("QUANTIDADE", [&i] {
      // The SQL has already replaced nulls: EMITENTE and TIPO_DOCUMENTO become 1 and
      // FINALIDADE_EMISSAO becomes 0, so an invoice lacking any of them cannot meet the 0, 0, 4
      // exception in casasQuantidadeConferencia. Changing those defaults in the query changes the
      // decimals printed here.
      return TPassosPosFaturamento::quantidadeConferencia(
          Numero(i, "QUANTIDADE"),
          TPassosPosFaturamento::casasQuantidadeConferencia(
              Campo(i, "ORIGEM"), static_cast<int>(Numero(i, "EMITENTE")), static_cast<int>(Numero(i, "TIPO_DOCUMENTO")),
              static_cast<int>(Numero(i, "FINALIDADE_EMISSAO")),
              static_cast<int>(Numero(i, "CASA_DECIMAL_QUANTIDADE_NFE"))));
    });
    // QUANTIDADE is absent from this list because its calculated value is already formatted text.
    // The unit price keeps four decimals where the totals have two. VALOR_ICMS and ALIQUOTA_ICMS
    // are net of FCP by now: a tax of 200 with 20 of FCP shows 180, and a rate of 20 with 2 of FCP
    // shows 18.
    Formatos(i, {{"VALOR_UNITARIO", "#,##0.0000"}, {"TOTAL_ITEM", "#,##0.00"}, {"BASE_CALCULO_ICMS", "#,##0.00"},
                 {"VALOR_ICMS", "#,##0.00"}, {"ALIQUOTA_ICMS", "#,##0.00"}, {"VALOR_IPI", "#,##0.00"},
                 {"ALIQUOTA_IPI", "#,##0.00"}});
    return itens;
  });
  // The instalments follow the same pattern as the items: a new query per call, bound to the
  // current invoice. The SQL drops instalments of zero or without a value, so an invoice may well
  // have an empty detail here.
  notas->Detalhe("Faturas", [p]() -> std::unique_ptr<report::Pipeline> {
    auto faturas = std::make_unique<TPipelineConsulta>(Consulta(kDanfeConferenciaFatura));
    faturas->Consulta().ParamByName("id_nota_fiscal").SetAsFloat(Numero(p->Consulta(), "ID_NOTA_FISCAL"));
    faturas->Consulta().Open();
    // DATA_VENCIMENTO is turned into a real date by the SQL, so its look is decided here. The
    // issue date of the invoice itself comes as finished text from TO_CHAR and needs no format.
    Formatos(faturas->Consulta(), {{"VDUP", "#,##0.00"}, {"DATA_VENCIMENTO", "dd/mm/yyyy"}});
    return faturas;
  });
  return notas;
}

// One detail of a CT-e row: the query with the row's ID_CTE, opened.
std::function<std::unique_ptr<report::Pipeline>()> DetalheCTe(TPipelineConsulta* ctes, const char* sql,
                                                              std::initializer_list<std::pair<const char*, const char*>> f) {
  // The list has to be copied, because the array behind an initializer_list ends with the call
  // that passed it, while the returned function runs later. Copying the pointers is enough: the
  // column names, the masks and the SQL texts passed in this file are literals or constants that
  // last as long as the program.
  std::vector<std::pair<const char*, const char*>> formatos(f);
  // The closure holds ctes as a plain pointer, so the CT-e pipeline must outlive each call. The
  // current ID_CTE is read when the function runs, not when it is made, which lets one function
  // serve every CT-e of the report.
  return [ctes, sql, formatos]() -> std::unique_ptr<report::Pipeline> {
    auto d = std::make_unique<TPipelineConsulta>(Consulta(sql));
    // The parameter is found by name, and the detail texts spell it ID_CTE. A further detail query
    // must use the same name. kServicoDacte mentions it twice, once for the components and once
    // for the TARIFA row.
    d->Consulta().ParamByName("ID_CTE").SetAsFloat(Numero(ctes->Consulta(), "ID_CTE"));
    d->Consulta().Open();
    // A listed column that the query does not have is passed over, so a wrong name here shows up
    // only as an unformatted value and not as an error.
    for (const auto& [campo, formato] : formatos)
      if (auto* c = d->Consulta().FindField(campo)) c->SetDisplayFormat(formato);
    return d;
  };
}

}  // namespace

// The invoices are taken from IN-list key 5, which this method neither fills nor clears, so the
// caller must have put the ids there first. Without a matching invoice it ends silently, with no
// report and no message. The three titles go into the layout as given.
void TPassosPosFaturamento::relatorioConferenciaDanfe(TF_eDoc_Nativo&, const std::string& titulo1,
                                                      const std::string& titulo2, const std::string& titulo3,
                                                      bool visualizar) {
  // An invoice whose note has no romaneio, or whose romaneio has no departure time, gets the
  // database's current time as HORA_SAIDA. Printing such an invoice twice can therefore give two
  // different times.
  auto notas = NotasConferencia(kDanfeConferencia);
  if (!notas) return;
  report::Report r(DefinicaoRelatorio("danfeconferencia"));
  // The three element names tie this code to the "danfeconferencia" layout. FindElement's result
  // is used directly, so an element renamed in the layout must be renamed here too.
  r.FindElement("Titulo1")->text = titulo1;
  r.FindElement("Titulo2")->text = titulo2;
  r.FindElement("Titulo3")->text = titulo3;
  Logotipo(r, "ImagemDanfeConferencia");
  // The report gets a plain pointer while notas keeps the ownership. As r is declared after notas
  // it is destroyed first, so the data outlives the report that reads it; this order of
  // declarations must stay.
  r.SetPipeline(notas.get());
  saida(r, "danfe-conferencia", visualizar);
}

// It uses key 5 like the DANFE conference, but with the service query and its own layout. The
// selection does not test whether an invoice is a service invoice: the ids in the list decide, so
// the caller must put only those there.
void TPassosPosFaturamento::relatorioConferenciaNFSe(TF_eDoc_Nativo&, bool visualizar) {
  // TOTAL_RETENCOES is summed in the SQL with nulls as zero: PIS 6.50, COFINS 30.00, CSLL 10.00,
  // IRRF 15.00, ISS 50.00 and no INSS give 111.50. VALOR_TOTAL is the invoice's own total and is
  // not lowered by that sum. A retention added to the query must go into the sum as well as into
  // its own column.
  auto notas = NotasConferencia(kDanfeConferenciaNFSe);
  if (!notas) return;
  report::Report r(DefinicaoRelatorio("nfseconferencia"));
  Logotipo(r, "ImagemNFSeConferencia");
  r.SetPipeline(notas.get());
  saida(r, "nfse-conferencia", visualizar);
}

// One query and one set of details serve two reports. The flag manual decides four things that
// have to agree: the IN-list key (25 or 5), the layout, the logo element and the name passed to
// saida. The caller must have filled the list of the matching key; an empty result ends the method
// without a message.
void TPassosPosFaturamento::relatorioConferenciaDacte(TF_eDoc_Nativo&, bool manual, bool visualizar) {
  auto ctes = std::make_unique<TPipelineConsulta>(Consulta(kDacteConferencia));
  db::TQuery& q = ctes->Consulta();
  // The SQL compares this value with 1 and takes key 25 then, and key 5 for anything else. It has
  // to be set before Open, since it picks the rows.
  q.ParamByName("manual").SetAsInteger(manual ? 1 : 0);
  q.Open();
  if (q.IsEmpty()) return;
  // The money columns come with nulls already turned to 0. PESO_KG, VOLUME_M3 and
  // QUANTIDADE_UNIDADES do not: each is a SUM over the cargo rows of one unit code and is null
  // when the CT-e has no such row. The weights have three fixed decimals, while the units show
  // decimals only when there are some, so 12.5 is not padded to 12.500.
  Formatos(q, {{"ICMS_BASE_CALCULO", "#,0.00"}, {"ICMS_ALIQUOTA", "#,0.00"}, {"ICMS_ALIQUOTA_REDUCAO", "#,0.00"},
               {"ICMS_VALOR", "#,0.00"}, {"VALOR_TOTAL_CARGA", "#,0.00"}, {"CTESUB_VALOR_DOCUMENTO", "#,0.00"},
               {"VALOR_PRESTACAO_SERV_RECEBER", "#,0.00"}, {"VALOR_PREST_SERVICO_TOTAL", "#,0.00"},
               {"PESO_KG", "#,##0.000"}, {"VOLUME_M3", "#,##0.000"}, {"QUANTIDADE_UNIDADES", "#,##0.###"}});
  // Each CT-e's conference is one page of its own.
  ctes->Calculado("PAGINA", [] { return std::string("1/1"); });
  // The details need the address of the pipeline while ctes keeps the ownership. ctes lives until
  // the method ends, past the call of saida, so the pointer is valid whenever the report asks for
  // a detail.
  TPipelineConsulta* p = ctes.get();
  ctes->Detalhe("Documentos", DetalheCTe(p, kDocDacte, {}));
  // The components come in id order and the TARIFA row last, as the SQL gives them ORDEM 0 and 1.
  // The TARIFA row is the service total and not one more component: with components of 80 and 20
  // and a total of 100, adding up the column would give 200.
  ctes->Detalhe("Servicos", DetalheCTe(p, kServicoDacte, {{"VALOR", "#,0.00"}}));
  ctes->Detalhe("Veiculos", DetalheCTe(p, kDacteTransportador, {}));
  report::Report r(DefinicaoRelatorio(manual ? "ctemanual" : "dacteconferencia"));
  Logotipo(r, manual ? "ImagemCTeManual" : "ImagemDacteConferencia");
  // As in the other reports, the pipeline is declared before the report and passed as a plain
  // pointer, so the report goes first at the end of the method.
  r.SetPipeline(ctes.get());
  saida(r, manual ? "cte-manual" : "dacte-conferencia", visualizar);
}

// It tells how many decimals the quantities of an invoice are shown with. The result is always
// within 0 to 5, which quantidadeConferencia relies on when it builds its mask.
int TPassosPosFaturamento::casasQuantidadeConferencia(const std::string& origem, int emitente, int tipoDocumento,
                                                      int finalidade, int casas) {
  const std::string o = rtl::Trim(origem);
  // Four decimals are the rule. The company's setting counts only for an ORIGEM of F or A, or when
  // emitente is 0, tipoDocumento is 0 and finalidade is 4, all three together. So "N" with 0, 0, 4
  // goes on to the setting, and "N" with 1, 0, 4 returns 4 here. The blanks around the origin are
  // trimmed first, but the comparison is case sensitive.
  if (o != "F" && o != "A" && !(emitente == 0 && tipoDocumento == 0 && finalidade == 4)) return 4;
  // Settings from 0 to 4 are taken as they are, and anything outside becomes 5: 3 gives 3, 7 gives
  // 5, and -1 gives 5 as well. An unset company setting arrives as 4 from the SQL and stays 4.
  return casas >= 0 && casas <= 4 ? casas : 5;
}

// casas must not be negative, because it becomes the length of a string, and a negative value
// would turn into a huge size and throw. The values of casasQuantidadeConferencia meet this.
std::string TPassosPosFaturamento::quantidadeConferencia(double quantidade, int casas) {
  // Zero decimals have a mask of their own, as the general form would end in a bare point.
  // Otherwise one 0 is added per decimal, so 3 gives "#,##0.000" and trailing zeros are kept. The
  // parentheses in std::string(casas, '0') matter: braces would make a string of two characters
  // instead of a run of zeros.
  return rtl::FormatFloat(casas == 0 ? std::string("#,##0") : "#,##0." + std::string(casas, '0'), quantidade);
}

// The notes are read from IN-list key 8, not from key 5 as in the conference reports, and the
// caller has to fill it. There is one row per link between a receivable and a listed note, so a
// receivable linked to two of the listed notes comes out twice. Without rows the method ends
// without a message.
void TPassosPosFaturamento::imprimeDuplicatas(bool visualizar) {
  auto duplicatas = std::make_unique<TPipelineConsulta>(Consulta(kDuplicata));
  db::TQuery& q = duplicatas->Consulta();
  q.Open();
  if (q.IsEmpty()) return;
  // Both dates leave this query as real dates, so they need a format here, unlike the issue date
  // of the conference reports, which the SQL already turns into text.
  Formatos(q, {{"VALOR", "#,##0.00"}, {"VALOR_FATURA", "#,##0.00"}, {"DATA_VENCIMENTO", "dd/mm/yyyy"},
               {"DATA_EMISSAO", "dd/mm/yyyy"}});
  report::Report r(DefinicaoRelatorio("duplicata"));
  Logotipo(r, "ImagemDuplicata");
  r.SetPipeline(duplicatas.get());
  saida(r, "duplicatas", visualizar);
}

// ---- freight letters and fuelling orders

void TPassosPosFaturamento::imprimeCartaFrete(TF_eDoc_Nativo& f, bool imprimir) {
  // The printing routine is optional, so it is tested before anything else is touched. When it is
  // absent, the exception leaves the IN lists, the buttons and the letters of the last print as
  // they were.
  if (!s_.ImprimeCartaFrete)
    throw rtl::Exception("A impressão da carta frete não está disponível nesta instalação.");
  // Both lists are emptied before the selection, so that ids left by an earlier print cannot end
  // up among those of this one.
  U_KORDA::LimpaClausulaIn(5);
  U_KORDA::LimpaClausulaIn(6);
  // The buttons stay disabled while the letters are selected and printed. From here on each way
  // out has to enable them again, which is why the try block starts at the next line.
  f.habilitarBotoes(false, false);
  try {
    f.selecionarCTe();
    // The letters of this print replace those of the last one, also when it prints nothing.
    fCartas.clear();
    // fCartas links this method with geraNotaEntradaCartaFrete: the letters of this run are
    // gathered in it, and that method later walks through them to generate their entry invoices.
    // It must therefore not be emptied between the two calls.
    s_.ImprimeCartaFrete(imprimir, fCartas);
  } catch (...) {
    // The exception is caught only to enable the buttons and is then passed on unchanged, so the
    // caller still learns of the failure.
    f.habilitarBotoes(true, false);
    throw;
  }
  f.habilitarBotoes(true, false);
}

// Unlike the conference reports, this method fills IN-list key 5 itself from the selected CT-e,
// and it tells the user when there is nothing to print. Its flag has the opposite sense of
// visualizar: imprimir true prints, and false opens the preview.
void TPassosPosFaturamento::previewAbastecimentoViagem(TF_eDoc_Nativo& f, bool imprimir) {
  // The list is emptied first, as the query takes each id found under key 5. Without a selected
  // CT-e it stays empty, the query has no row, and the user gets the notice below.
  U_KORDA::LimpaClausulaIn(5);
  try {
    // selecionarCTe may return null, and then nothing is inserted. The loop walks the selection
    // from its first row and leaves it at the end, so code that needs the current CT-e afterwards
    // must position it again.
    if (db::TQuery* c = f.selecionarCTe())
      for (c->First(); !c->Eof(); c->Next()) U_KORDA::InsereClausulaIn(5, rtl::Variant(Numero(*c, "ID_CTE")));
  } catch (const std::exception&) {
  }
  // PAG_PAR_IMPAR is numbered over the whole result and does not start again at each CT-e: rows 1,
  // 2, 3 give 1, 0, 1. The numbering repeats the sort order of the query, and both must be changed
  // together or the alternation no longer follows the printed rows.
  auto ordens = std::make_unique<TPipelineConsulta>(Consulta(kViagemAbastecimento));
  db::TQuery& q = ordens->Consulta();
  q.Open();
  if (q.IsEmpty()) {
    Aviso("Não foi Encontrado Dados para a Impressão!");
    return;
  }
  Formatos(q, {{"QUANTIDADE", "#,##0.000"}});
  // The reference to the query stays valid because ordens owns it until the method ends. The value
  // is worked out from the row the query stands on when the report asks for it.
  ordens->Calculado("P_CNPJ_INSCRICAO_EMITENTE", [&q] {
    std::string cnpj;
    // Only the digits are kept, so a CNPJ stored with or without punctuation gives the same text.
    // With 14 digits the mask is applied, and 12345678000195 becomes 12.345.678/0001-95. With any
    // other count, including none, the bare digits are printed.
    for (char c : Campo(q, "CNPJ_EMITENTE"))
      if (c >= '0' && c <= '9') cnpj += c;
    if (cnpj.size() == 14) cnpj = aplicarMascara("99.999.999/9999-99", cnpj);
    return "CNPJ: " + cnpj + " " + "Insc. Estadual: " + Campo(q, "INSCRICAO_EMITENTE");
  });
  report::Report r(DefinicaoRelatorio("abastecimento"));
  Logotipo(r, "ImagemAbastecimento");
  r.SetPipeline(ordens.get());
  // Direct printing leaves the buttons alone. Only the preview disables them while it runs and
  // enables them again afterwards, on the normal way out as well as after an exception.
  if (imprimir) {
    saida(r, "abastecimento", false);
    return;
  }
  f.habilitarBotoes(false, false);
  try {
    saida(r, "abastecimento", true);
  } catch (...) {
    f.habilitarBotoes(true, false);
    throw;
  }
  f.habilitarBotoes(true, false);
}

// It works on the letters that the last imprimeCartaFrete left in fCartas and does nothing when
// there are none. For each letter the database procedure creates the entry invoice from the id of
// the CT-e; this method only decides which letters need the call.
void TPassosPosFaturamento::geraNotaEntradaCartaFrete() {
  for (const TCartaFreteRodada& c : fCartas) {
    // A letter marked primeira goes straight to the generation. For the others the entry invoice
    // is looked up by the letter's number first, and a letter that has one is skipped, so printing
    // it again does not generate a second one. If none is found, it is generated as for a first
    // print.
    if (!c.primeira) {
      db::TQuery n("Data_Base");
      n.SQL.SetText(kNotaEntradaCartaFrete);
      n.ParamByName("sequencial_carta_frete").SetAsFloat(c.sequencialCartaFrete);
      n.Open();
      // The continue goes on to the next letter; the remaining ones are still handled.
      if (!n.IsEmpty() && !n.Fields(0)->IsNull()) continue;
    }
    db::TQuery g("Data_Base");
    g.SQL.SetText(kGerarNotaEntradaCartaFrete);
    g.ParamByName("id_cte").SetAsFloat(c.idCte);
    g.ExecSQL();
  }
  // Handled: a later documents run that prints no letter generates nothing for these again.
  fCartas.clear();
}

// The query texts above are private to this file, and this list hands them out by name, with the
// decimal macro and the party macro already expanded. All twelve statements are in it, and a new
// one has to be added by hand. The last entry is a PL/SQL block that changes data and not a query,
// so a user of the list cannot simply open each text.
std::vector<std::pair<std::string, std::string>> SqlConferencia() {
  return {{"Q_CTE_Viagem_Abastecimento", kViagemAbastecimento},
          {"Q_Duplicata", kDuplicata},
          {"Q_DanfeConferencia", kDanfeConferencia},
          {"Q_DanfeConferenciaItem", kDanfeConferenciaItem},
          {"Q_DanfeConferenciaFatura", kDanfeConferenciaFatura},
          {"Q_DanfeConferenciaNFSe", kDanfeConferenciaNFSe},
          {"Q_DacteConferencia", kDacteConferencia},
          {"Q_DocDacte", kDocDacte},
          {"Q_ServicoDacte", kServicoDacte},
          {"Q_DacteTransportador", kDacteTransportador},
          {"Q_NotaEntradaCartaFrete", kNotaEntradaCartaFrete},
          {"geraNotaEntradaCartaFrete", kGerarNotaEntradaCartaFrete}};
}

}  // namespace U_eDoc_Nativo
