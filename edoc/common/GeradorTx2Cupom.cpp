/*
 * Builds the TX2 text of a fiscal coupon, a list of KEY=value lines framed by INCLUIR and SALVAR,
 * from the result of seven SQL queries whose column aliases are the keys. gerarTx2Cupom drives it:
 * header, totals, items, payments, printer, e-mail and, for layout 3.10, the change. Each query
 * has one slot in the builder and consulta closes it before handing it out, so values needed later
 * must be copied before the same query is asked for again. The small lookups by coupon id share
 * the coupon data query with the build. Which tags appear is decided mostly in the SQL, where a
 * null column stands for an absent tag.
 */
#include "edoc/common/GeradorTx2Cupom.h"

#include "edoc/common/PagamentosTx2.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/TextoTx2.h"
#include "frame/U_KORDA.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Graphics.h"

namespace Edoc {

namespace {

// The ICMS situations (origin digit first) that carry each part of the ICMS group.
#define KORDA_CST_ORIGEM                                                                                            \
  "'000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', '100', '101', '102', '110', '120', " \
  "'130', '140', '141', '150', '151', '160', '170', '190', '200', '201', '202', '210', '220', '230', '240', '241', " \
  "'250', '251', '260', '270', '290', '500', '900'"
// These are the two-digit situations behind an origin digit: CST_N12 takes the last two
// characters, so '020' is written as 20. Together with KORDA_CST_CSOSN this list makes up
// KORDA_CST_ORIGEM, and the two have no code in common, so an item gets CST_N12 or CSOSN_N12A but
// not both. A code added to one of them must be added to KORDA_CST_ORIGEM too, or the item goes
// out without its origin.
#define KORDA_CST_SITUACAO                                                                                          \
  "'000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', '100', '110', '120', '130', '140', " \
  "'141', '150', '151', '160', '170', '190', '200', '210', '220', '230', '240', '241', '250', '251', '260', '270', " \
  "'290'"
// The item's base, rate and ICMS value and the totals' base and ICMS value filter by this one
// list. Keeping it in a single macro makes the totals add up the same items that print those tags;
// a code added in only one query would make the sums differ from the items.
#define KORDA_CST_BASE                                                                                              \
  "'000', '010', '020', '051', '070', '090', '100', '110', '120', '151', '170', '190', '200', '210', '220', '251', " \
  "'270', '290', '900'"
// Situations whose items carry the substitution tags: mode, base, rate and value. An amount
// missing in the item is written as zero there, not left out, so the group stays complete for each
// code of the list.
#define KORDA_CST_ST                                                                                                \
  "'010', '030', '070', '110', '130', '170', '190', '201', '202', '210', '230', '270', '290', '900'"
#define KORDA_CST_ST_TOTAL                                                                                          \
  "'010', '030', '070', '090', '110', '130', '170', '190', '201', '202', '210', '230', '270', '290', '900'"
// Being in this list is not enough for PREDBC_N14: the item must also have a reduction percentage
// other than zero, so a '020' item with a null or zero percentage goes without the tag.
#define KORDA_CST_REDUCAO \
  "'020', '051', '070', '090', '120', '151', '170', '190', '220', '251', '270', '290', '900'"
// Used only for the item's relief value, and only together with a layout outside the 3 family and
// a relief above zero. The reason code MOTDESICMS_N28 has its own condition in the item query and
// does not read this list.
#define KORDA_CST_DESONERACAO                                                                                       \
  "'020', '030', '040', '041', '050', '070', '090', '120', '130', '140', '141', '150', '170', '190', '220', '230', " \
  "'240', '241', '250', '270', '290'"
// The item's IPI group: a coupon sent as an NF-e, an item with IPI.
#define KORDA_COM_IPI "x.NOTA = 1 AND NVL(i.VALOR_IPI, 0) > 0"
// These codes are written whole in CSOSN_N12A, all three digits, because here the first digit is
// part of the code and not an origin: '102' stays 102, while '120' is origin 1 with situation 20.
#define KORDA_CST_CSOSN "'101', '102', '201', '202', '500', '900'"

// A consumer who gave a tax number (eleven zeros or none: the unidentified consumer).
// The unit price with two decimals, or with as many more (up to ten) as the product value needs:
// quantity times unit price must give the product value, or the authority refuses the item.
#define KORDA_UNITARIO_EM(D) "ROUND(i.QUANTIDADE * ROUND(i.VALOR_UNITARIO, " D "), 2) = ROUND(i.QUANTIDADE * i.VALOR_UNITARIO, 2)"
// The cases are tried from two decimals up, so the shortest price that reproduces the rounded
// product value wins. For quantity 3 at 1.3333 the product value is 4.00: with 1.33 the result is
// 3.99 and fails, with 1.333 it is 3.999, rounded to 4.00, so three decimals are written. Ten
// decimals are the fallback and are not tested. The text needs the alias i for the item.
#define KORDA_VALOR_UNITARIO                                                                              \
  "CASE WHEN " KORDA_UNITARIO_EM("2") " THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_UNITARIO, 2)\n"           \
  "            WHEN " KORDA_UNITARIO_EM("3") " THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_UNITARIO, 3)\n"    \
  "            WHEN " KORDA_UNITARIO_EM("4") " THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_UNITARIO, 4)\n"    \
  "            ELSE KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_UNITARIO, 10) END"
// NVL turns a missing number into the eleven zeros, so the test yields true or false and never
// null. That matters because the header query also uses it after NOT: with a plain comparison a
// null number would satisfy neither form. It needs the coupon under the alias c.
#define KORDA_IDENTIFICADO "NVL(c.CPF, '00000000000') <> '00000000000'"
// The recipient's address: the farm's when the coupon names one, else the customer's.
#define KORDA_END(CLI, PROP) "CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN " CLI " ELSE " PROP " END"
// Every address column of the recipient hangs on this one condition, so the address group appears
// or disappears as a whole. The street decides: without it, a known city or postal code is not
// written either. The street tested comes from the same source, farm or customer, that KORDA_END
// picks for the columns.
#define KORDA_COM_ENDERECO \
  "(" KORDA_IDENTIFICADO " AND " KORDA_END("cli.ENDERECO", "pr.ENDERECO") " IS NOT NULL)"
// The coupon's own registration comes before the customer's, and having neither counts as
// 'ISENTO'. Trimming and upper-casing happen before the comparison, so ' isento ' in the customer
// record also counts as exempt. The header query uses the result both to leave out the
// registration and to choose the recipient's indicator.
#define KORDA_INSCRICAO "UPPER(TRIM(NVL(NVL(c.INSCRICAO_ESTADUAL, cli.INSCRICAO), 'ISENTO')))"

// A coupon issued in contingency carries when and why its terminal went into that emission: the
// latest change of the terminal's emission log to the coupon's emission type up to the coupon's
// emission, else the terminal's own contingency when it is in that type since before the coupon.
#define KORDA_CONT_DATA "CASE WHEN lg.DATA IS NOT NULL THEN lg.DATA ELSE pdv.CONTINGENCIA_DATA END"
// The test is on lg.DATA, the same as in KORDA_CONT_DATA, so that date and reason come from one
// source. Testing lg.MOTIVO here could pair the log's date with the terminal's reason. Both joins
// accept only rows with a reason that is not blank, so a date that is found brings its reason
// along.
#define KORDA_CONT_MOTIVO "CASE WHEN lg.DATA IS NOT NULL THEN lg.MOTIVO ELSE TRIM(pdv.CONTINGENCIA_MOTIVO) END"

// The header (Q_TagsNFCe): the document's identification, the issuer, the recipient, the
// observations and the technical responsible. v holds the kind, the document's layout and whether
// the layout has the destination and presence indicators.
const char* const kSqlTagsNFCe =
    "SELECT v.TIPO || c.CHAVE_ACESSO ID_A03, v.VERSAO VERSAO_A02,\n"
    "       SUBSTR(TO_CHAR(ed.CODIGO_MUNICIPIO), 1, 2) CUF_B02,\n"
    "       LPAD(TO_CHAR(NVL(c.SENHA_CHAVE_ACESSO, c.ID_CUPOM)), 8, '0') CNF_B03,\n"
    "       SUBSTR(TO_CHAR(nat.CODIGO_NATUREZA_OPERACAO, 'FM0.000') || ' ' || nat.NOME, 1, 60) NATOP_B04,\n"
    "       CASE WHEN v.VERSAO = '3.10' THEN KORDA_PDV.RETORNA_FORMA_PGTO_NFCE(c.ID_CUPOM) END INDPAG_B05,\n"
    "       :MODELO_DOC MOD_B06,\n"
    "       CASE WHEN v.TIPO = 'NFCE' THEN c.SERIE ELSE c.SERIE_NFE END SERIE_B07,\n"
    "       CASE WHEN v.TIPO = 'NFCE' THEN c.NUMERO_CUPOM ELSE c.NUMERO_DOCUMENTO END NNF_B08,\n"
    "       CASE WHEN v.NOVO = 1 THEN KORDA_PDV.FORMAT_DATE_NFCE(c.DATA_EMISSAO) END DHEMI_B09,\n"
    "       CASE WHEN v.NOVO = 0 THEN TO_CHAR(c.DATA_EMISSAO, 'YYYY-MM-DD') || 'T' || TO_CHAR(c.DATA_EMISSAO, "
    "'HH24:MI:SS') END DEMI_B09,\n"
    "       1 TPNF_B11, CASE WHEN v.NOVO = 1 THEN 1 END IDDEST_B11A, ed.CODIGO_MUNICIPIO CMUNFG_B12,\n"
    "       CASE WHEN v.TIPO = 'NFCE' THEN 4 ELSE 1 END TPIMP_B21, c.TIPO_EMISSAO_NFCE TPEMIS_B22,\n"
    "       SUBSTR(c.CHAVE_ACESSO, 44, 1) CDV_B23, pe.IDENTIFICACAO_AMBIENTE_NFCE TPAMB_B24, '1' FINNFE_B25,\n"
    "       CASE WHEN v.NOVO = 1 THEN 1 END INDFINAL_B25A, CASE WHEN v.NOVO = 1 THEN 1 END INDPRES_B25B,\n"
    "       CASE WHEN v.NOVO = 1 AND KORDA_PDV.DATAVIGENCIANOTATECNICA('2020.006', :EMPRESA, :MODELO_DOC, '1.10', "
    ":AMBIENTE) <= SYSDATE\n"
    "            THEN NVL(cat.UTILIZA_INTERMEDIADOR, 0) END INDINTERMED_B25C,\n"
    "       0 PROCEMI_B26, '000' VERPROC_B27,\n"
    "       CASE WHEN NVL(c.TIPO_EMISSAO_NFCE, 1) <> 1 THEN\n"
    "              CASE WHEN v.NOVO = 1 THEN KORDA_PDV.FORMAT_DATE_NFCE(" KORDA_CONT_DATA ")\n"
    "                   ELSE TO_CHAR(" KORDA_CONT_DATA ", 'YYYY-MM-DD') || 'T' || TO_CHAR(" KORDA_CONT_DATA
    ", 'HH24:MI:SS') END END DHCONT_B28,\n"
    "       CASE WHEN NVL(c.TIPO_EMISSAO_NFCE, 1) <> 1 THEN " KORDA_CONT_MOTIVO " END XJUST_B29,\n"
    "       LPAD(KORDA_PDV.SO_NUMERO(e.CGC), 14, '0') CNPJ_C02, e.RAZAO_SOCIAL XNOME_C03, e.NOME_FANTASIA XFANT_C04,\n"
    "       e.ENDERECO XLGR_C06, NVL(TRIM(e.NUMERO), 'SN') NRO_C07, e.BAIRRO XBAIRRO_C09,\n"
    "       ed.CODIGO_MUNICIPIO CMUN_C10, e.CIDADE XMUN_C11, e.UF UF_C12, KORDA_PDV.SO_NUMERO(e.CEP) CEP_C13,\n"
    "       '1058' CPAIS_C14, 'BRASIL' XPAIS_C15,\n"
    "       SUBSTR(LPAD(KORDA_PDV.SO_NUMERO(ed.FONE), 12, '0'), 2, 11) FONE_C16,\n"
    "       KORDA_PDV.SO_NUMERO(ed.INSCRICAO_ESTADUAL) IE_C17, ed.REGIME_TRIBUTARIO CRT_C21,\n"
    "       CASE WHEN KORDA_PDV.SO_NUMERO(pr.CNPJ) IS NOT NULL THEN\n"
    "              CASE WHEN c.CPF IS NOT NULL THEN KORDA_PDV.SO_NUMERO(pr.CNPJ) END\n"
    "            WHEN " KORDA_IDENTIFICADO " AND NVL(cli.UF, ' ') <> 'EX' AND LENGTH(c.CPF) = 14 THEN c.CPF END CNPJ_E02,\n"
    "       CASE WHEN " KORDA_IDENTIFICADO " AND NVL(cli.UF, ' ') <> 'EX' AND KORDA_PDV.SO_NUMERO(pr.CNPJ) IS NULL\n"
    "             AND LENGTH(c.CPF) < 14 THEN c.CPF END CPF_E03,\n"
    "       CASE WHEN NOT " KORDA_IDENTIFICADO " THEN NULL\n"
    "            WHEN pe.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND c.TIPO_NOTA = 'NFE'\n"
    "                 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'\n"
    "            WHEN pe.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN 'NFC-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR "
    "FISCAL'\n"
    "            ELSE cli.RAZAO_SOCIAL END XNOME_E04,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " THEN " KORDA_END("cli.ENDERECO", "pr.ENDERECO") " END XLGR_E06,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " THEN NVL(TRIM(" KORDA_END("cli.NUMERO", "pr.NUMERO") "), 'S/N') END "
    "NRO_E07,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " THEN " KORDA_END("cli.BAIRRO", "pr.BAIRRO") " END XBAIRRO_E09,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " THEN " KORDA_END("ci.CODIGO_CIDADE", "pci.CODIGO_CIDADE") " END CMUN_E10,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " THEN INITCAP(" KORDA_END("ci.NOME", "pci.NOME") ") END XMUN_E11,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " THEN " KORDA_END("ci.UF", "pci.UF") " END UF_E12,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " THEN KORDA_PDV.SO_NUMERO(" KORDA_END("cli.CEP", "pr.CEP") ") END CEP_E13,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " THEN '1058' END CPAIS_E14,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " THEN 'BRASIL' END XPAIS_E15,\n"
    "       CASE WHEN " KORDA_COM_ENDERECO " AND KORDA_PDV.SO_NUMERO(cli.TELEFONE) IS NOT NULL\n"
    "            THEN SUBSTR(LPAD(KORDA_PDV.SO_NUMERO(cli.TELEFONE), 12, '0'), 2, 11) END FONE_E16,\n"
    "       CASE WHEN v.TIPO = 'NFE' AND " KORDA_IDENTIFICADO " AND " KORDA_INSCRICAO " NOT IN ('ISENTO', 'ISENTA')\n"
    "            THEN KORDA_PDV.SO_NUMERO(NVL(c.INSCRICAO_ESTADUAL, cli.INSCRICAO)) END IE_E17,\n"
    "       CASE WHEN NOT " KORDA_IDENTIFICADO " THEN NULL\n"
    "            WHEN v.TIPO = 'NFCE' THEN CASE WHEN v.VERSAO <> '3.00' THEN '9' END\n"
    "            WHEN v.VERSAO NOT IN ('3.10', '4.00') THEN NULL\n"
    "            WHEN NVL(cli.UF, ' ') = 'EX' OR (KORDA_PDV.SO_NUMERO(pr.CNPJ) IS NULL AND LENGTH(c.CPF) < 14)\n"
    "                 OR NVL(cli.CONSUMIDOR_FINAL, 0) = 1 THEN '9'\n"
    "            WHEN " KORDA_INSCRICAO " IN ('ISENTO', 'ISENTA') THEN '2'\n"
    "            ELSE '1' END INDIEDEST_E16A,\n"
    "       CASE WHEN " KORDA_IDENTIFICADO " THEN cli.SUFRAMA END ISUF_E18,\n"
    "       c.OBSERVACOES INFCPL_Z03,\n"
    "       CASE WHEN v.TIPO = 'NFCE' AND v.VERSAO <> '3.10' THEN KORDA_PDV.FORMAT_VALOR_NFCE(\n"
    "              NVL((SELECT SUM(d.VALOR_DESONERACAO_BENEFICIO) FROM KORDA_PDV.CUPOM_ITEM d\n"
    "                    WHERE d.ID_CUPOM = c.ID_CUPOM), 0), 2) END VICMSDESON_W04A,\n"
    "       CASE WHEN v.VERSAO <> '3.10' THEN '0.00' END VFCP_W04H,\n"
    "       CASE WHEN v.VERSAO <> '3.10' THEN pe.CNPJ_RESP_TECNICO END CNPJ_ZD02,\n"
    "       CASE WHEN v.VERSAO <> '3.10' THEN pe.NOME_RESP_TECNICO END XCONTATO_ZD04,\n"
    "       CASE WHEN v.VERSAO <> '3.10' THEN pe.EMAIL_RESP_TECNICO END EMAIL_ZD05,\n"
    "       CASE WHEN v.VERSAO <> '3.10' THEN pe.FONE_RESP_TECNICO END FONE_ZD06,\n"
    "       c.ID_CUPOM\n"
    "  FROM KORDA_PDV.CUPOM c\n"
    "  JOIN (SELECT :PTIPO_ENVIO TIPO,\n"
    "               CASE WHEN :PTIPO_ENVIO = 'NFE' THEN :PVERSAO_XML_NFE ELSE :PVERSAO_XML END VERSAO,\n"
    "               CASE WHEN :PTIPO_ENVIO = 'NFCE'\n"
    "                      OR (CASE WHEN :PTIPO_ENVIO = 'NFE' THEN :PVERSAO_XML_NFE ELSE :PVERSAO_XML END)\n"
    "                         IN ('3.10', '4.00') THEN 1 ELSE 0 END NOVO\n"
    "          FROM DUAL) v ON 1 = 1\n"
    "  JOIN KORDA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA_DADOS_NFE ed ON ed.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_PDV.PARAMETRO_EMPRESA pe ON pe.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO cat ON cat.SEQUENCIAL_CATEGORIA_PEDIDO = c.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "  LEFT JOIN KORDA_FIN.CLIENTE cli ON cli.CODIGO_CLIENTE = c.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORDA_FIN.CEP cc ON cc.CEP = cli.CEP\n"
    "  LEFT JOIN KORDA_FIN.CIDADE ci ON ci.CODIGO_CIDADE = cc.CODIGO_CIDADE\n"
    "  LEFT JOIN KORDA_PEC.PROPRIEDADE_RURAL pr ON pr.ID_PROPRIEDADE_RURAL = c.ID_PROPRIEDADE_RURAL\n"
    "  LEFT JOIN KORDA_FIN.CEP pc ON pc.CEP = pr.CEP\n"
    "  LEFT JOIN KORDA_FIN.CIDADE pci ON pci.CODIGO_CIDADE = pc.CODIGO_CIDADE\n"
    "  LEFT JOIN (SELECT i.ID_CUPOM, n.CODIGO_NATUREZA_OPERACAO, n.NOME,\n"
    "                    ROW_NUMBER() OVER (PARTITION BY i.ID_CUPOM\n"
    "                                       ORDER BY SUM(ROUND(i.QUANTIDADE * i.VALOR_UNITARIO, 2)) DESC,\n"
    "                                                n.CODIGO_NATUREZA_OPERACAO) ORDEM\n"
    "               FROM KORDA_PDV.CUPOM_ITEM i\n"
    "               JOIN KORDA_MAT.NATUREZA_OPERACAO n ON n.CODIGO_NATUREZA_OPERACAO = i.CODIGO_NATUREZA_OPERACAO\n"
    "              WHERE i.ID_CUPOM = :P_ID_CUPOM\n"
    "              GROUP BY i.ID_CUPOM, n.CODIGO_NATUREZA_OPERACAO, n.NOME) nat\n"
    "         ON nat.ID_CUPOM = c.ID_CUPOM AND nat.ORDEM = 1\n"
    "  LEFT JOIN (SELECT l.DATA, TRIM(l.MOTIVO) MOTIVO,\n"
    "                    ROW_NUMBER() OVER (ORDER BY l.DATA DESC, l.ID_PDV_LOG_TIPO_EMISSAO DESC) ORDEM\n"
    "               FROM KORDA_PDV.CUPOM lc\n"
    "               JOIN KORDA_PDV.PDV_LOG_TIPO_EMISSAO l ON l.SEQUENCIAL_PDV = lc.SEQUENCIAL_PDV\n"
    "                AND l.TIPO_EMISSAO = lc.TIPO_EMISSAO_NFCE AND l.DATA <= lc.DATA_EMISSAO\n"
    "                AND TRIM(l.MOTIVO) IS NOT NULL\n"
    "              WHERE lc.ID_CUPOM = :P_ID_CUPOM) lg ON lg.ORDEM = 1\n"
    "  LEFT JOIN KORDA_PDV.PDV pdv ON pdv.SEQUENCIAL_PDV = c.SEQUENCIAL_PDV\n"
    "        AND pdv.TIPO_EMISSAO = c.TIPO_EMISSAO_NFCE AND pdv.CONTINGENCIA_DATA <= c.DATA_EMISSAO\n"
    "        AND TRIM(pdv.CONTINGENCIA_MOTIVO) IS NOT NULL\n"
    " WHERE c.ID_CUPOM = :P_ID_CUPOM";

// The totals (Q_TagsNFCe_Soma_Totais): sums over the coupon's items. The import tax is always
// zero: the coupon's items carry none (the IPI goes in its own total).
const char* const kSqlTagsNFCeSomaTotais =
    "SELECT CASE WHEN NVL(SUM(CASE WHEN i.ICMS_CST IN (" KORDA_CST_BASE ") THEN i.BASE_ICMS END), 0) = 0\n"
    "              OR (MAX(ed.REGIME_TRIBUTARIO) = 1 AND :PEXISTECST900 = 0) THEN '0.00'\n"
    "            ELSE KORDA_PDV.FORMAT_VALOR_NFCE(SUM(CASE WHEN i.ICMS_CST IN (" KORDA_CST_BASE
    ") THEN NVL(i.BASE_ICMS, 0)\n"
    "                                                    ELSE 0 END), 2) END VBC_W03,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(CASE WHEN i.ICMS_CST IN (" KORDA_CST_BASE
    ") THEN NVL(i.VALOR_ICMS, 0)\n"
    "                                                ELSE 0 END), 0), 2) VICMS_W04,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(CASE WHEN i.ICMS_CST IN (" KORDA_CST_ST_TOTAL
    ") THEN NVL(i.BASE_ICMS_ST, 0)\n"
    "                                                ELSE 0 END), 0), 2) VBCST_W05,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(CASE WHEN i.ICMS_CST IN (" KORDA_CST_ST_TOTAL
    ") THEN NVL(i.VALOR_ICMS_ST, 0)\n"
    "                                                ELSE 0 END), 0), 2) VST_W06,\n"
    "       CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VFCPST_W06A,\n"
    "       CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VFCPSTRET_W06B,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(ROUND(i.QUANTIDADE * i.VALOR_UNITARIO, 2)), 0), 2) VPROD_W07,\n"
    "       '0.00' VII_W11,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(i.VALOR_IPI), 0), 2) VIPI_W12,\n"
    "       CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN KORDA_PDV.FORMAT_VALOR_NFCE(0, 2) END VIPIDEVOL_W12A,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(i.VALOR_PIS), 0), 2) VPIS_W13,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(i.VALOR_COFINS), 0), 2) VCOFINS_W14,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(NVL(i.VALOR_ACRESCIMO, 0) + NVL(i.VALOR_ACRESCIMO_VENDA, 0)), 0), 2) "
    "VOUTRO_W15,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(NVL(i.VALOR_DESCONTO, 0) + NVL(i.VALOR_DESCONTO_VENDA, 0)), 0), 2) "
    "VDESC_W10,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(ROUND(i.QUANTIDADE * i.VALOR_UNITARIO, 2)\n"
    "                                           - NVL(i.VALOR_DESCONTO, 0) - NVL(i.VALOR_DESCONTO_VENDA, 0)\n"
    "                                           + CASE WHEN i.ICMS_CST IN (" KORDA_CST_ST_TOTAL
    ") THEN NVL(i.VALOR_ICMS_ST, 0)\n"
    "                                                  ELSE 0 END\n"
    "                                           + NVL(i.VALOR_ACRESCIMO, 0) + NVL(i.VALOR_ACRESCIMO_VENDA, 0)\n"
    "                                           + NVL(i.VALOR_IPI, 0)), 0), 2) VNF_W16,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(CASE WHEN NVL(i.VALOR_APROXIMADO_TRIBUTOS, 0) > 0\n"
    "                                                THEN i.VALOR_APROXIMADO_TRIBUTOS\n"
    "                                                ELSE NVL(i.VALOR_TOTAL_TRIBUTOS, 0) END), 0), 2) VTOTTRIB_W16A,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(NVL(SUM(i.VALOR_DESONERACAO_BENEFICIO), 0), 2) VICMSDESON_W04A,\n"
    "       CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VFCP_W04H,\n"
    "       '0.00' VFRETE_W08, '0.00' VSEG_W09, 9 MODFRETE_X02,\n"
    "       c.ID_CUPOM\n"
    "  FROM KORDA_PDV.CUPOM c\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA_DADOS_NFE ed ON ed.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_PDV.CUPOM_ITEM i ON i.ID_CUPOM = c.ID_CUPOM\n"
    " WHERE c.ID_CUPOM = :P_ID_CUPOM\n"
    " GROUP BY c.ID_CUPOM";

// The items (Q_TagsNFCeItem), numbered in the order they were typed. x holds the item's layout:
// 1 for a layout of the 3 family (no benefit code, relief or bar codes), and the item inserted
// first (the one that carries the homologation text).
const char* const kSqlTagsNFCeItem =
    "SELECT ROW_NUMBER() OVER (ORDER BY i.SEQUENCIA) NITEM_H02,\n"
    "       CASE WHEN x.V3 = 1 THEN ' ' ELSE NVL(i.CODIGO_BARRA, 'SEM GTIN') END CEAN_I03,\n"
    "       p.CODIGO_PRODUTO CPROD_I02,\n"
    "       CASE WHEN pe.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND i.SEQUENCIAL_INS = x.PRIMEIRO\n"
    "            THEN 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' ELSE p.DESCRICAO END "
    "XPROD_I04,\n"
    "       CASE WHEN TRIM(cf.CODIGO_NCM) = '99' THEN '99'\n"
    "            ELSE LPAD(TRIM(REPLACE(cf.CODIGO_NCM, '.', '')), 8, '0') END NCM_I05,\n"
    "       LPAD(TRIM(REPLACE(i.CODIGO_CEST, '.', '')), 7, '0') CEST_I05C,\n"
    "       CASE WHEN x.V3 = 0 THEN i.CODIGO_BENEFICIO END CBENEF_I05F,\n"
    "       i.CFOP CFOP_I08, p.CODIGO_UNIDADE_MEDIDA UCOM_I09,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(i.QUANTIDADE, 4) QCOM_I10,\n"
    "       " KORDA_VALOR_UNITARIO " VUNCOM_I10A,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(ROUND(i.QUANTIDADE * i.VALOR_UNITARIO, 2), 2) VPROD_I11,\n"
    "       CASE WHEN x.V3 = 0 THEN NVL(i.CODIGO_BARRA, 'SEM GTIN') END CEANTRIB_I12,\n"
    "       NVL(cf.UNIDADE_TRIBUTAVEL, p.CODIGO_UNIDADE_MEDIDA) UTRIB_I13,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(i.QUANTIDADE, 4) QTRIB_I14,\n"
    "       " KORDA_VALOR_UNITARIO " VUNTRIB_I14A,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_ORIGEM ")\n"
    "            THEN CASE WHEN i.ORIGEM = 9 THEN '0' ELSE TO_CHAR(i.ORIGEM) END END ORIG_N11,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_SITUACAO ") THEN SUBSTR(i.ICMS_CST, 2, 2) END CST_N12,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_BASE ") THEN TO_CHAR(i.ORIGEM) END MODBC_N13,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_BASE ") THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.BASE_ICMS, 0), 2) END "
    "VBC_N15,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_BASE ") THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.ALIQUOTA_ICMS, 0), 2) "
    "END PICMS_N16,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_BASE ") THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_ICMS, 0), 2) END "
    "VICMS_N17,\n"
    "       CASE WHEN x.V3 = 0 AND i.ICMS_CST IN (" KORDA_CST_DESONERACAO ") AND NVL(i.VALOR_DESONERACAO_BENEFICIO, 0) > 0\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_DESONERACAO_BENEFICIO, 2) END VICMSDESON_N28A,\n"
    "       CASE WHEN x.V3 = 0 AND i.ICMS_MODALIDADE IS NOT NULL\n"
    "             AND ((SUBSTR(i.ICMS_CST, 2, 2) IN ('30', '40', '41', '51') AND NVL(i.VALOR_DESONERACAO_BENEFICIO, 0) > 0)\n"
    "                  OR (i.CODIGO_BENEFICIO IS NOT NULL AND NVL(i.VALOR_DESONERACAO_BENEFICIO, 0) > 0))\n"
    "            THEN TO_CHAR(i.ICMS_MODALIDADE) END MOTDESICMS_N28,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_ST ") THEN TO_CHAR(NVL(i.ICMS_MODALIDADE, 0)) END MODBCST_N18,\n"
    "       CASE WHEN i.ICMS_CST IN ('201', '202') THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.MARGEM_ST, 0), 2) END "
    "PMVAST_N19,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_ST ") THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.BASE_ICMS_ST, 0), 2) END "
    "VBCST_N21,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_ST ") THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.ALIQUOTA_ICMS, 0), 2) "
    "END PICMSST_N22,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_ST ") THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_ICMS_ST, 0), 2) "
    "END VICMSST_N23,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_REDUCAO ") AND NVL(i.PERCENTUAL_REDUCAO_BASE, 0) <> 0\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.PERCENTUAL_REDUCAO_BASE, 2) END PREDBC_N14,\n"
    "       CASE WHEN i.ICMS_CST IN (" KORDA_CST_CSOSN ") THEN i.ICMS_CST END CSOSN_N12A,\n"
    "       CASE WHEN i.ICMS_CST IN ('101', '201', '900') AND NVL(i.ALIQUOTA_ICMS, 0) <> 0\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.ALIQUOTA_ICMS, 2) END PCREDSN_N29,\n"
    "       CASE WHEN i.ICMS_CST IN ('101', '201', '900') AND NVL(i.VALOR_ICMS, 0) <> 0\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_ICMS, 2) END VCREDICMSSN_N30,\n"
    "       CASE WHEN " KORDA_COM_IPI " THEN '999' END CENQ_O06,\n"
    "       CASE WHEN " KORDA_COM_IPI " THEN SUBSTR(i.IPI_CST, 2, 2) END CST_O09,\n"
    "       CASE WHEN " KORDA_COM_IPI " THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.BASE_IPI, 0), 2) END VBC_O10,\n"
    "       CASE WHEN " KORDA_COM_IPI " THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.ALIQUOTA_IPI, 0), 2) END PIPI_O13,\n"
    "       CASE WHEN " KORDA_COM_IPI " THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_IPI, 2) END VIPI_O14,\n"
    "       i.PIS_CST CST_Q06,\n"
    "       CASE WHEN i.PIS_CST IN ('01', '02') OR i.PIS_CST NOT IN ('01', '02', '03', '04', '06', '07', '08', '09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.BASE_PIS, 0), 2) END VBC_Q07,\n"
    "       CASE WHEN i.PIS_CST IN ('01', '02') OR i.PIS_CST NOT IN ('01', '02', '03', '04', '06', '07', '08', '09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.ALIQUOTA_PIS, 0), 2) END PPIS_Q08,\n"
    "       CASE WHEN i.PIS_CST NOT IN ('04', '06', '07', '08', '09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_PIS, 0), 2) END VPIS_Q09,\n"
    "       CASE WHEN i.PIS_CST = '03' THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.QUANTIDADE, 4) END QBCPROD_Q10,\n"
    "       CASE WHEN i.PIS_CST = '03' THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_PIS, 0), 4) END VALIQPROD_Q11,\n"
    "       i.COFINS_CST CST_S06,\n"
    "       CASE WHEN i.COFINS_CST IN ('01', '02') OR i.COFINS_CST NOT IN ('01', '02', '03', '04', '06', '07', '08', "
    "'09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.BASE_COFINS, 0), 2) END VBC_S07,\n"
    "       CASE WHEN i.COFINS_CST IN ('01', '02') OR i.COFINS_CST NOT IN ('01', '02', '03', '04', '06', '07', '08', "
    "'09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.ALIQUOTA_COFINS, 0), 2) END PCOFINS_S08,\n"
    "       CASE WHEN i.COFINS_CST NOT IN ('04', '06', '07', '08', '09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_COFINS, 0), 2) END VCOFINS_S11,\n"
    "       CASE WHEN i.COFINS_CST = '03' THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.QUANTIDADE, 4) END QBCPROD_S09,\n"
    "       CASE WHEN i.COFINS_CST = '03' THEN KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_COFINS, 0), 4) END "
    "VALIQPROD_S10,\n"
    "       CASE WHEN NVL(i.VALOR_DESCONTO, 0) = 0 AND NVL(i.VALOR_DESCONTO_VENDA, 0) = 0 THEN NULL\n"
    "            ELSE KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_DESCONTO, 0) + NVL(i.VALOR_DESCONTO_VENDA, 0), 2) END "
    "VDESC_I17,\n"
    "       CASE WHEN NVL(i.VALOR_ACRESCIMO, 0) = 0 AND NVL(i.VALOR_ACRESCIMO_VENDA, 0) = 0 THEN NULL\n"
    "            ELSE KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_ACRESCIMO, 0) + NVL(i.VALOR_ACRESCIMO_VENDA, 0), 2) END "
    "VOUTRO_I17A,\n"
    "       1 INDTOT_I17B,\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(CASE WHEN NVL(i.VALOR_APROXIMADO_TRIBUTOS, 0) > 0 THEN "
    "i.VALOR_APROXIMADO_TRIBUTOS\n"
    "                                        ELSE NVL(i.VALOR_TOTAL_TRIBUTOS, 0) END, 2) VTOTTRIB_M02,\n"
    "       i.ID_CUPOM\n"
    "  FROM KORDA_PDV.CUPOM_ITEM i\n"
    "  JOIN KORDA_PDV.CUPOM c ON c.ID_CUPOM = i.ID_CUPOM\n"
    "  JOIN KORDA_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KORDA_FIS.CLASSIFICACAO_FISCAL cf ON cf.ID_CLASSIFICACAO_FISCAL = p.ID_CLASSIFICACAO_FISCAL\n"
    "  LEFT JOIN KORDA_PDV.PARAMETRO_EMPRESA pe ON pe.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
    "  JOIN (SELECT c2.ID_CUPOM,\n"
    "               CASE WHEN SUBSTR(CASE WHEN c2.TIPO_NOTA = 'NFE' THEN :PVERSAO_XML_NFE ELSE :PVERSAO_XML END, 1, 1)\n"
    "                         = '3' THEN 1 ELSE 0 END V3,\n"
    "               (SELECT MIN(s.SEQUENCIAL_INS) FROM KORDA_PDV.CUPOM_ITEM s WHERE s.ID_CUPOM = c2.ID_CUPOM) PRIMEIRO,\n"
    "               CASE WHEN NVL(c2.TIPO_NOTA, ' ') <> 'NFCE' THEN 1 ELSE 0 END NOTA\n"
    "          FROM KORDA_PDV.CUPOM c2\n"
    "         WHERE c2.ID_CUPOM = :P_ID_CUPOM) x ON x.ID_CUPOM = i.ID_CUPOM\n"
    " WHERE i.ID_CUPOM = :P_ID_CUPOM\n"
    " ORDER BY i.SEQUENCIA";

// Whether the coupon has an item with ICMS CST 900 (Q_existeCST900_NFCe).
const char* const kSqlExisteCST900 =
    "SELECT COUNT(*) QTDE FROM KORDA_PDV.CUPOM_ITEM WHERE ID_CUPOM = :P_ID_CUPOM AND ICMS_CST = '900'";

// The change of a layout 3.10 coupon (Q_TagsNFCeExtra).
const char* const kSqlTagsNFCeExtra =
    "SELECT KORDA_PDV.FORMAT_VALOR_NFCE(NVL(c.VALOR_TROCO, 0), 2) VALORTROCO, c.ID_CUPOM\n"
    "  FROM KORDA_PDV.CUPOM c WHERE c.ID_CUPOM = :P_ID_CUPOM";

// The receipts (Q_ParteNFCe): the card terminal's, not cancelled there, then the typed ones, with
// the card operator's entity (without one: the entity of the network's operator named like the
// receipt's card administrator), the company and the category's intermediary.
const char* const kSqlParteNFCe =
    "SELECT fp.CODIGO_FORMA_PGTO_SEFAZ TPAG, NVL(c.DESCRICAO_PAGAMENTO_SEFAZ, fp.DESCRICAO) XPAG, r.VALOR,\n"
    "       NVL(c.VALOR_TROCO, 0) TROCO, CASE WHEN r.ORIGEM = 'T' THEN 1 ELSE 0 END TERMINAL, NVL(fp.TIPO, 0) TIPO,\n"
    "       KORDA_PDV.SO_NUMERO(ent.CPF_CNPJ) CNPJ_OPERADORA, ent.UF UF_OPERADORA,\n"
    "       NVL(op.DESCRICAO, r.NOME_ADMINISTRADORA) BANDEIRA, r.PROTOCOLO_AUTORIZACAO CAUT,\n"
    "       KORDA_PDV.SO_NUMERO(e.CGC) CNPJ_EMPRESA, ed.TIPO_PESSOA, r.ID_CUPOM_RECEBIMENTO\n"
    "  FROM KORDA_PDV.CUPOM_RECEBIMENTO r\n"
    "  JOIN KORDA_PDV.CUPOM c ON c.ID_CUPOM = r.ID_CUPOM\n"
    "  JOIN KORDA_PDV.FORMA_PAGAMENTO fp ON fp.ID_FORMA_PAGAMENTO = r.ID_FORMA_PAGAMENTO\n"
    "  JOIN KORDA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA_DADOS_NFE ed ON ed.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_PDV.CARTAO_OPERADORA op ON op.ID_CARTAO_OPERADORA = r.ID_CARTAO_OPERADORA\n"
    "  LEFT JOIN KORDA_VEN.ENTIDADE ent ON ent.ID_ENTIDADE = NVL(op.ID_ENTIDADE,\n"
    "       (SELECT MAX(o2.ID_ENTIDADE) FROM KORDA_PDV.CARTAO_OPERADORA o2\n"
    "         WHERE o2.REDE = r.REDE_CARTAO AND INSTR(UPPER(o2.DESCRICAO), UPPER(r.NOME_ADMINISTRADORA)) > 0\n"
    "           AND o2.ID_ENTIDADE IS NOT NULL))\n"
    " WHERE r.ID_CUPOM = :P_ID_CUPOM\n"
    "   AND (NVL(r.ORIGEM, 'M') = 'M'\n"
    "        OR (r.ORIGEM = 'T'\n"
    "            AND EXISTS (SELECT 1 FROM KORDA_PDV.TEF_OPERACAO t\n"
    "                         WHERE t.ID_CUPOM_RECEBIMENTO = r.ID_CUPOM_RECEBIMENTO AND t.TIPO_OPERACAO = 'CRT')\n"
    "            AND NOT EXISTS (SELECT 1 FROM KORDA_PDV.TEF_OPERACAO t\n"
    "                             WHERE t.ID_CUPOM_RECEBIMENTO = r.ID_CUPOM_RECEBIMENTO AND t.TIPO_OPERACAO = 'CNC')))\n"
    " ORDER BY CASE WHEN r.ORIGEM = 'T' THEN 1 ELSE 2 END, r.ID_CUPOM_RECEBIMENTO";

// The coupon's model, order category (intermediary, profile) and e-mail.
const char* const kSqlDadosCupom =
    "SELECT c.CODIGO_EMPRESA, NVL(m.CODIGO, '65') MODELO, cat.CNPJ_INTERMEDIADOR, cat.IDENTIFICACAO_PERFIL,\n"
    "       c.SEQUENCIAL_CATEGORIA_PEDIDO,\n"
    "       TRIM(c.EMAIL) EMAIL, c.ID_CUPOM\n"
    "  FROM KORDA_PDV.CUPOM c\n"
    "  LEFT JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD m ON m.ID_MODELO_DOCUMENTO_EFD = c.ID_MODELO_DOCUMENTO_EFD\n"
    "  LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO cat ON cat.SEQUENCIAL_CATEGORIA_PEDIDO = c.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    " WHERE c.ID_CUPOM = :P_ID_CUPOM";

// Each value indexes kTextos, kNomes and the builder's consultas_ alike. A new query goes before
// kQuantas, which is the count, and its text and name go at the same position of the two arrays;
// otherwise consulta would run another query's text.
enum Consulta { kTags, kTotais, kItens, kCst900, kExtra, kParte, kDados, kQuantas };
// Must follow the order of Consulta. The array size comes from kQuantas, so a forgotten entry
// compiles and leaves a null pointer at the end, which only shows when that query is used.
const char* const kTextos[kQuantas] = {kSqlTagsNFCe,     kSqlTagsNFCeSomaTotais, kSqlTagsNFCeItem, kSqlExisteCST900,
                                       kSqlTagsNFCeExtra, kSqlParteNFCe,          kSqlDadosCupom};
// Names in the order of Consulta, paired with the texts by TGeradorTx2Cupom::Sql. The build itself
// does not read them.
const char* const kNomes[kQuantas] = {"Q_TagsNFCe",       "Q_TagsNFCe_Soma_Totais", "Q_TagsNFCeItem", "Q_existeCST900_NFCe",
                                      "Q_TagsNFCeExtra",  "Q_ParteNFCe",            "Q_DadosCupom"};

// The keys the layout spells in mixed case, by the part of the text that writes them (the header
// and the totals both have a relief total, but only the totals' is spelt so).
struct Grafia {
  // The key as the SQL alias or the payment code writes it. It is compared with case, so it must
  // match that spelling exactly.
  const char* maiuscula;
  // The spelling that replaces the key; the value after the equals sign is kept.
  const char* layout;
};
// The header also writes VICMSDESON_W04A, which is left out of this table on purpose of keeping it
// in capitals; only the totals' line of that name is respelt.
constexpr Grafia kGrafiaCabecalho[] = {{"INDINTERMED_B25C", "indIntermed_b25c"}};
// Applied only to the lines that the totals query added. Run over the whole list, it would also
// respell the header's relief total, which has the same key.
constexpr Grafia kGrafiaTotais[] = {{"VTOTTRIB_W16A", "vTotTrib_W16a"}, {"VICMSDESON_W04A", "vICMSDeson_W04a"}};
// Holds only the item keys whose spelling changes; an item key that is not here stays as its alias
// writes it.
constexpr Grafia kGrafiaItens[] = {{"CEST_I05C", "CEST_I05c"},     {"CBENEF_I05F", "cBenef_I05f"},
                                   {"CEANTRIB_I12", "cEANTrib_I12"}, {"VICMSDESON_N28A", "vICMSDeson_N28a"},
                                   {"VTOTTRIB_M02", "vTotTrib_M02"}};
// The payment lines take their keys from literals in incluirPagamentosCupom instead of column
// aliases, so a key renamed there has to be renamed here. Keys such as CNPJ_YA05 have no entry and
// stay in capitals.
constexpr Grafia kGrafiaPagamentos[] = {
    {"TPAG_YA02", "tPag_YA02"},   {"XPAG_YA02A", "xPag_YA02a"}, {"VPAG_YA03", "vPag_YA03"},
    {"TPINTEGRA_YA04A", "tpIntegra_YA04a"}, {"TBAND_YA06", "tBand_YA06"}, {"CAUT_YA07", "cAut_YA07"},
    {"VTROCO_YA09", "vTroco_YA09"}, {"IDCADINTTRAN_YB03", "idCadIntTran_YB03"}};
// For the line written after SALVAR in layout 3.10.
constexpr Grafia kGrafiaTroco[] = {{"VALORTROCO", "ValorTroco"}};

// Spells the keys of the lines from `desde` on as the table says (with the option only).
template <std::size_t N>
void Grafar(rtl::TStringList& linhas, std::size_t desde, const Grafia (&tabela)[N], const TOpcoesTx2Cupom& o) {
  // Without the option the keys stay as the queries and the payment code wrote them.
  if (!o.grafiaLayout) return;
  // Starting at desde limits the table to one part of the text. The caller notes Count() before
  // adding that part, and that number is the index of its first line.
  for (std::size_t i = desde; i < linhas.Count(); ++i) {
    const std::string& linha = linhas[i];
    // The first equals sign ends the key, so a value that contains another one, such as an
    // observation, is not cut.
    const std::size_t igual = linha.find('=');
    // Markers such as INCLUIRITEM have no equals sign and are passed over.
    if (igual == std::string::npos) continue;
    for (const Grafia& g : tabela)
      if (linha.compare(0, igual, g.maiuscula) == 0) {
        // The tail starts at the equals sign itself, so it is carried over with the value:
        // "TPAG_YA02=01" has it at position 9 and becomes "tPag_YA02=01". The new text is complete
        // before Put replaces the line, and the break keeps the old line from being read again
        // afterwards.
        linhas.Put(i, g.layout + linha.substr(igual));
        break;
      }
  }
}

// Null, empty and blank-only columns all come back as an empty string, so callers need a single
// test for "no value". It reads the record the query stands on, so the query must be open and
// positioned.
std::string Campo(data::TDataSet& q, const char* nome) {
  data::TField* f = q.FieldByName(nome);
  return f->IsNull() ? std::string() : rtl::Trim(f->AsString());
}

// The tax authority refuses a contingency emission without its date and reason (of 15 to 256
// characters): the coupon is not written rather than written to be refused.
void conferirContingencia(data::TDataSet& tags, double id) {
  // A missing emission type counts as normal emission, in step with the header query, which treats
  // null as 1 and fills the contingency date and reason only for other types.
  const std::string tipo = Campo(tags, "TPEMIS_B22");
  if (tipo.empty() || tipo == "1") return;
  // Shared opening of both messages. The id is a double, so it is formatted without decimals to
  // read as a whole number.
  const std::string cupom =
      "Cupom " + rtl::FormatFloat("0", id) + " emitido em contingência (tipo de emissão " + tipo + ")";
  // Either one missing is enough to stop. Both are empty when neither the emission log nor the
  // terminal's own contingency matched the coupon's type and time.
  if (Campo(tags, "DHCONT_B28").empty() || Campo(tags, "XJUST_B29").empty())
    throw rtl::Exception(cupom + " sem data e motivo da contingência registrados no PDV.");
  // The limits are in characters, and accented letters take two bytes in UTF-8: "contingência" is
  // 12 characters but 13 bytes. Counting bytes could let a reason of 14 characters through or
  // refuse one of 256.
  const std::size_t tamanho = rtl::Utf8Length(Campo(tags, "XJUST_B29"));
  // Both ends are accepted: 15 and 256 pass, 14 and 257 are refused. The text is measured after
  // Campo has trimmed it, so padding does not help a short reason.
  if (tamanho < 15 || tamanho > 256)
    throw rtl::Exception(cupom + ": o motivo da contingência tem " + std::to_string(tamanho) +
                         " caracteres; informe de 15 a 256.");
}

// Rounds to cents before formatting, and the invariant settings keep the decimal separator
// independent of the machine's locale: 12.5 gives "12.50". The result is never empty, so Linha
// writes a zero amount as 0.00 and does not drop it.
std::string Dinheiro(double v) {
  return rtl::FormatFloat("0.00", rtl::RoundHalfUp(v, 2), rtl::TFormatSettings::Invariant());
}

// Leaves the line out when there is no value, which lets callers pass optional columns without
// testing them. Lines that must appear regardless, such as the group markers, are added to the
// list directly.
void Linha(rtl::TStringList& linhas, const char* chave, const std::string& valor) {
  if (!valor.empty()) linhas.Add(std::string(chave) + "=" + valor);
}

}  // namespace

// Only makes room for the queries; each is created when consulta is first asked for it. The log is
// kept as a plain pointer and may be null, so it is tested before use, and one that is given has
// to outlive the builder.
TGeradorTx2Cupom::TGeradorTx2Cupom(std::string alias, TLogProgresso* log) : alias_(std::move(alias)), log_(log) {
  consultas_.resize(kQuantas);
}

TGeradorTx2Cupom::~TGeradorTx2Cupom() = default;

// Lists each query's name with its text, in the order of Consulta, without creating or opening a
// query.
std::vector<std::pair<std::string, std::string>> TGeradorTx2Cupom::Sql() {
  std::vector<std::pair<std::string, std::string>> r;
  for (int i = 0; i < kQuantas; ++i) r.emplace_back(kNomes[i], kTextos[i]);
  return r;
}

// Returns the query closed, ready for its parameters and Open. The reference is to the shared
// slot: asking again for the same n closes the rows an earlier caller was reading. For the same
// reason one builder cannot work on two coupons at the same time.
db::TQuery& TGeradorTx2Cupom::consulta(int n) {
  // Prepared once per builder: a point of sale sends many coupons through the same one.
  auto& q = consultas_[static_cast<std::size_t>(n)];
  // First use of this slot: the query is created on the builder's alias and gets its text once.
  // Later calls change only the parameters.
  if (!q) {
    q = std::make_unique<db::TQuery>(alias_);
    q->SQL.SetText(kTextos[n]);
  }
  // The query may still be open on the previous coupon. Closing it makes the next Open run with
  // the new parameters instead of leaving the old rows in place.
  q->Close();
  return *q;
}

// Reopens the coupon data query, as the three lookups after it do, so none of them may be called
// while rows of that query are still to be read.
std::string TGeradorTx2Cupom::modeloDocumentoCupom(double idCupom) {
  db::TQuery& q = consulta(kDados);
  q.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  q.Open();
  // A coupon that does not exist answers "65", the same default the query gives to a coupon
  // without a document model. The caller cannot tell the two cases apart from this result.
  return q.IsEmpty() ? "65" : Campo(q, "MODELO");
}

double TGeradorTx2Cupom::empresaCupom(double idCupom) {
  db::TQuery& q = consulta(kDados);
  q.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  q.Open();
  // Zero stands for a coupon that was not found.
  return q.IsEmpty() ? 0 : q.FieldByName("CODIGO_EMPRESA")->AsFloat();
}

// Zero when the coupon does not exist. The number comes from the coupon's own row, not from the
// joined category, so it does not depend on the category being found.
double TGeradorTx2Cupom::categoriaPedidoCupom(double idCupom) {
  db::TQuery& q = consulta(kDados);
  q.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  q.Open();
  return q.IsEmpty() ? 0 : q.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->AsFloat();
}

// Empty in three cases: no such coupon, a coupon without an order category, or a category without
// a profile. The category is an outer join, so the last two still return a row.
std::string TGeradorTx2Cupom::perfilIntermediadorCupom(double idCupom) {
  db::TQuery& q = consulta(kDados);
  q.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  q.Open();
  return q.IsEmpty() ? std::string() : Campo(q, "IDENTIFICACAO_PERFIL");
}

// The order of the steps is the order of the text, and some steps depend on it: the respelling
// works on line positions, and the payments receive the list with the header already in it. Errors
// leave through exceptions, from a coupon not found or a contingency without proper data, among
// others.
void TGeradorTx2Cupom::gerarTx2Cupom(TNFCe& cupom, const TOpcoesTx2Cupom& opcoes) {
  auto linhas = std::make_shared<rtl::TStringList>();
  // The coupon shares the list from the start, so each line added below is visible through it at
  // once. If the build stops halfway, the coupon keeps a partial list without SALVAR, so after an
  // exception its contents must not be used.
  cupom.NFCe = linhas;
  const double id = cupom.id_NFCe;
  // The kind being sent comes from the caller's object and not from the database. It sets the
  // header's layout through PTIPO_ENVIO and decides on the payments and the printer line.
  const bool nfce = cupom.TipoEnvio == teNFCE;
  linhas->Add("INCLUIR");

  db::TQuery& dados = consulta(kDados);
  dados.ParamByName("P_ID_CUPOM").SetAsFloat(id);
  dados.Open();
  // Stops here because the queries that follow would merely return no header or items, and the
  // text would be an empty shell.
  if (dados.IsEmpty()) throw rtl::Exception("Cupom " + rtl::FormatFloat("0", id) + " não encontrado.");
  // Company and model are copied into locals now, since the payment and e-mail steps reopen this
  // same query.
  const double empresa = dados.FieldByName("CODIGO_EMPRESA")->AsFloat();
  const std::string modelo = Campo(dados, "MODELO");

  db::TQuery& cst900 = consulta(kCst900);
  cst900.ParamByName("P_ID_CUPOM").SetAsFloat(id);
  cst900.Open();
  // A count without grouping returns one row even for a coupon without items, so no test for empty
  // is needed. The totals use the answer: for a company of tax regime 1 the ICMS base total is
  // written as 0.00 unless some item has code 900.
  const bool existeCst900 = cst900.FieldByName("QTDE")->AsInteger() > 0;

  db::TQuery& tags = consulta(kTags);
  tags.ParamByName("P_ID_CUPOM").SetAsFloat(id);
  // Both layouts are passed and the query picks one by PTIPO_ENVIO: PVERSAO_XML for an NFC-e,
  // PVERSAO_XML_NFE for an NF-e. An NF-e in a layout other than 3.10 and 4.00 gets DEMI_B09 in
  // place of DHEMI_B09 and loses the destination, final consumer and presence indicators.
  tags.ParamByName("PVERSAO_XML").SetAsString(opcoes.versaoXmlNFCe);
  tags.ParamByName("PVERSAO_XML_NFE").SetAsString(opcoes.versaoXml);
  tags.ParamByName("PTIPO_ENVIO").SetAsString(nfce ? "NFCE" : "NFE");
  tags.ParamByName("AMBIENTE").SetAsString(opcoes.ambiente);
  // Company, model and environment serve only to look up when a technical note takes effect, which
  // decides whether the intermediary indicator is written.
  tags.ParamByName("EMPRESA").SetAsFloat(empresa);
  tags.ParamByName("MODELO_DOC").SetAsString(modelo);
  tags.Open();

  db::TQuery& totais = consulta(kTotais);
  totais.ParamByName("P_ID_CUPOM").SetAsFloat(id);
  totais.ParamByName("PVERSAO_XML_NFE").SetAsString(opcoes.versaoXml);
  // Passed as 1 or 0 because the SQL compares it with a number; it depends on the count made
  // above, so that query has to run first.
  totais.ParamByName("PEXISTECST900").SetAsInteger(existeCst900 ? 1 : 0);
  totais.Open();

  // Checked before any header line is added, while the header query stands on its record, so that
  // a contingency without valid data ends the build early.
  conferirContingencia(tags, id);
  adicionarCamposTx2FD(*linhas, tags);
  Grafar(*linhas, 1, kGrafiaCabecalho, opcoes);
  std::size_t inicio = linhas->Count();
  adicionarCamposTx2FD(*linhas, totais);
  Grafar(*linhas, inicio, kGrafiaTotais, opcoes);
  incluirItensCupom(*linhas, id, modelo, opcoes, empresa);
  // An NFC-e gets its payments in any layout, an NF-e only in 4.00. The note dates, the check of
  // payment codes and the intermediary group live in that method, so they are skipped along with
  // it.
  if (nfce || opcoes.versaoXml == "4.00") incluirPagamentosCupom(*linhas, id, modelo, opcoes, empresa);
  // The printer is named only when the print option is "E", the document is an NFC-e and the name
  // is not blank. It is trimmed for the test and for the line alike.
  if (opcoes.formaImpressao == "E" && nfce && !rtl::Trim(opcoes.impressora).empty())
    linhas->Add("Impressora=" + rtl::Trim(opcoes.impressora));
  incluirEmailCupom(*linhas, cupom.TipoEnvio, id);
  linhas->Add("SALVAR");
  // The change comes after SALVAR, outside the document's own lines, so this block cannot move up
  // among the others. The starting index is taken again to respell just this line.
  if (opcoes.versaoXml == "3.10") {
    db::TQuery& extra = consulta(kExtra);
    extra.ParamByName("P_ID_CUPOM").SetAsFloat(id);
    extra.Open();
    inicio = linhas->Count();
    adicionarCamposTx2FD(*linhas, extra);
    Grafar(*linhas, inicio, kGrafiaTroco, opcoes);
  }
}

// The model and company parameters are unnamed because the item query needs neither: it finds the
// company's settings through the coupon.
void TGeradorTx2Cupom::incluirItensCupom(rtl::TStringList& linhas, double idCupom, const std::string&,
                                         const TOpcoesTx2Cupom& opcoes, double) {
  db::TQuery& itens = consulta(kItens);
  itens.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  // Both layouts go in here as well, but this query chooses by the coupon's stored TIPO_NOTA,
  // where the header chooses by the kind being sent. The first character of the chosen layout sets
  // x.V3: "3.10" gives 1 and suppresses benefit code, relief and taxable bar code, "4.00" gives 0
  // and allows them.
  itens.ParamByName("PVERSAO_XML").SetAsString(opcoes.versaoXmlNFCe);
  itens.ParamByName("PVERSAO_XML_NFE").SetAsString(opcoes.versaoXml);
  itens.Open();
  const std::size_t inicio = linhas.Count();
  // Each record becomes one group between INCLUIRITEM and SALVARITEM. The query numbers the items
  // from 1 in the order it returns them, so the groups must be written in that order. A coupon
  // without items adds nothing.
  for (itens.First(); !itens.Eof(); itens.Next()) {
    linhas.Add("INCLUIRITEM");
    adicionarCamposTx2FD(linhas, itens);
    linhas.Add("SALVARITEM");
  }
  // One pass after the loop covers the items together; the markers have no equals sign and pass
  // unchanged.
  Grafar(linhas, inicio, kGrafiaItens, opcoes);
}

// Writes one YA group per receipt and at most one YB group for the intermediary. What goes into
// the groups depends on which technical notes are in force for the model, environment and company
// at the server's time.
void TGeradorTx2Cupom::incluirPagamentosCupom(rtl::TStringList& linhas, double idCupom, const std::string& modelo,
                                              const TOpcoesTx2Cupom& opcoes, double empresa) {
  // Read once from the server, so that the rules below are judged at the same instant and do not
  // depend on the point of sale's clock. Two readings around midnight could apply a note to one
  // part of the text and not to another.
  const rtl::TDateTime agora = U_KORDA::DataHoraServidor();
  // Answers whether one version of a note is in force for this coupon. Model, environment and
  // company are fixed here, so calls differ only in note and version.
  auto emVigor = [&](const char* nota, const char* versao) {
    return notaTecnicaEmVigor(dataVigenciaNotaTecnica(nota, modelo, opcoes.ambiente, versao, empresa), agora);
  };
  // The date itself is kept, not only the answer, because the payment code check compares with it
  // and the log message shows it.
  const rtl::TDateTime vigencia = dataVigenciaNotaTecnica("2020.006", modelo, opcoes.ambiente, "1.00", empresa);
  // Receives the whole list, in which the caller has already placed the header. The returned flag
  // is compared with "1" below to decide on the intermediary's tax number and on the YB group.
  const std::string flag = ajustarIndicadorIntermediador(linhas, notaTecnicaEmVigor(vigencia, agora));

  db::TQuery& dados = consulta(kDados);
  dados.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  dados.Open();
  // Copied as strings before going on, so nothing below depends on this query staying open. A
  // coupon without a category or an intermediary gives empty strings, which switch the
  // intermediary parts off.
  const std::string cnpjIntermediador = dados.IsEmpty() ? "" : Campo(dados, "CNPJ_INTERMEDIADOR");
  const std::string perfil = dados.IsEmpty() ? "" : Campo(dados, "IDENTIFICACAO_PERFIL");

  db::TQuery& parte = consulta(kParte);
  parte.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  parte.Open();
  if (!parte.IsEmpty()) {
    const std::string tpag = Campo(parte, "TPAG");
    // The comparison is strict, so from the exact moment the note takes effect these codes are
    // accepted.
    if ((tpag == "16" || tpag == "17" || tpag == "18" || tpag == "19") && agora < vigencia) {
      // The log is optional: with a null log_ the build still stops, only without this
      // explanation.
      if (log_)
        log_->exibirLog("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia " +
                            rtl::DateTimeToStr(vigencia) + " para o ambiente de " +
                            (opcoes.ambiente == "H" ? "Homologação" : "Produção") + ".",
                        ui::clRed);
      rtl::Abort();
    }
  }
  // Note 2020.006 is asked for in three versions because each governs something else: 1.00 the new
  // codes and the indicator, 1.10 the intermediary's number in the card data, 1.20 the description
  // of payment 99.
  const bool descricao = emVigor("2020.006", "1.20");
  const bool intermediador = emVigor("2020.006", "1.10");
  // The option is tested first, so with it off the date of note 2023.004 is not looked up at all.
  const bool credenciadora = opcoes.partesPagamentoCartao && emVigor("2023.004", "1.11");
  const std::size_t inicio = linhas.Count();
  // Layouts after the 3 family hand the change apart and count it in the cash payment.
  const bool trocoSeparado = opcoes.versaoXmlNFCe.rfind('3', 0) != 0;
  // The query returns the card terminal's receipts first and the typed ones after them, each by
  // id, and the YA groups keep that order.
  for (parte.First(); !parte.Eof(); parte.Next()) {
    const std::string tpag = Campo(parte, "TPAG");
    const bool terminal = parte.FieldByName("TERMINAL")->AsInteger() == 1;
    // A receipt counts as card when the terminal made it or when its payment form has TIPO 3, so a
    // typed card receipt gets the card tags too.
    const bool cartao = terminal || parte.FieldByName("TIPO")->AsInteger() == 3;
    const double troco = parte.FieldByName("TROCO")->AsFloat();
    // The marker does contain an equals sign, but INCLUIRPARTE is not in the payment table, so the
    // respelling leaves it alone. Each one must be closed by SALVARPARTE=YA at the end of the
    // loop.
    linhas.Add("INCLUIRPARTE=YA");
    Linha(linhas, "TPAG_YA02", tpag);
    // The description accompanies only code 99 and only once its note version is in force. It is
    // left out if blank.
    if (tpag == "99" && descricao) Linha(linhas, "XPAG_YA02A", Campo(parte, "XPAG"));
    // With a receipt of 46.50 in cash and change of 3.50, a 4.00 layout writes 50.00 here and 3.50
    // as change below, while a layout starting with 3 writes 46.50 and no change tag. Other
    // payment codes keep their value as it is.
    Linha(linhas, "VPAG_YA03",
          Dinheiro(parte.FieldByName("VALOR")->AsFloat() + (trocoSeparado && tpag == "01" ? troco : 0)));
    // The terminal test comes first: a terminal receipt is marked 1 whatever its code, and only
    // typed receipts of codes 03 and 04 are marked 2. Other typed receipts go without the tag.
    if (terminal) linhas.Add("TPINTEGRA_YA04A=1");
    else if (tpag == "03" || tpag == "04") linhas.Add("TPINTEGRA_YA04A=2");
    if (cartao) {
      // Before version 1.10 the number is written only if the option asks for it, and it is then
      // the operator's. Once in force, the intermediary's number takes its place when the flag is
      // "1" and the category has one; otherwise the operator's stays. A receipt with no operator
      // number gets no line.
      if (intermediador || opcoes.cnpjOperadoraAntesDaNota)
        Linha(linhas, "CNPJ_YA05",
              intermediador && flag == "1" && !cnpjIntermediador.empty() ? cnpjIntermediador
                                                                          : Campo(parte, "CNPJ_OPERADORA"));
      Linha(linhas, "TBAND_YA06", codigoBandeiraCartao(Campo(parte, "BANDEIRA")));
      Linha(linhas, "CAUT_YA07", Campo(parte, "CAUT"));
    }
    // Same condition as the sum in VPAG_YA03, and the two must stay together: the change added to
    // the payment is declared here, so the difference is the amount received. A cash payment
    // without change still writes 0.00.
    if (trocoSeparado && tpag == "01") Linha(linhas, "VTROCO_YA09", Dinheiro(troco));
    // Both the note with its option and a card receipt are needed for this block; cash and other
    // typed payments skip it.
    if (credenciadora && cartao) {
      // The operator that pays (its tax number and state go together) and the company that receives.
      if (!Campo(parte, "CNPJ_OPERADORA").empty() && !Campo(parte, "UF_OPERADORA").empty()) {
        Linha(linhas, "CNPJPAG_YA03C", Campo(parte, "CNPJ_OPERADORA"));
        Linha(linhas, "UFPAG_YA03D", Campo(parte, "UF_OPERADORA"));
      }
      // Left out for a company registered as "F". A company without a fiscal data row has an empty
      // TIPO_PESSOA and therefore does get the tag.
      if (Campo(parte, "TIPO_PESSOA") != "F") {
        std::string receb = Campo(parte, "CNPJ_EMPRESA");
        // Fills the number up to 14 digits with zeros on the left, as the header's LPAD does for
        // the issuer: one of 13 digits gets one zero.
        if (receb.size() < 14) receb.insert(0, 14 - receb.size(), '0');
        Linha(linhas, "CNPJRECEB_YA07A", receb);
      }
    }
    linhas.Add("SALVARPARTE=YA");
  }
  // Comes once, after the receipts, since it describes the coupon and not a payment. Both the flag
  // and the tax number are required, so an indicator without a registered intermediary does not
  // open a group. The profile is optional and its line is dropped when empty.
  if (flag == "1" && !cnpjIntermediador.empty()) {
    linhas.Add("INCLUIRPARTE=YB");
    linhas.Add("CNPJ_YB02=" + cnpjIntermediador);
    Linha(linhas, "IDCADINTTRAN_YB03", perfil);
    linhas.Add("SALVARPARTE=YB");
  }
  // Runs from the first YA line to the end, so the YB lines are covered too. The indicator in the
  // header lies before inicio and is not reached.
  Grafar(linhas, inicio, kGrafiaPagamentos, opcoes);
}

// Must be called before SALVAR is added, as gerarTx2Cupom does. It reopens the coupon data query
// because the payment step may have used it in between.
void TGeradorTx2Cupom::incluirEmailCupom(rtl::TStringList& linhas, TTipoEnvioNFCe tipo, double idCupom) {
  db::TQuery& dados = consulta(kDados);
  dados.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  dados.Open();
  const std::string email = dados.IsEmpty() ? "" : Campo(dados, "EMAIL");
  // No address, no lines at all: subject, text and attachment make sense only along with a
  // recipient.
  if (email.empty()) return;
  linhas.Add("EmailDestinatario=" + email);
  // Subject and text name the kind being sent, passed by the caller, and not the coupon's stored
  // TIPO_NOTA.
  if (tipo == teNFCE) {
    linhas.Add("Assunto= Você recebeu uma NFC-e!");
    linhas.Add("Texto=Segue em anexo o XML e o PDF da NFC-e");
  } else {
    linhas.Add("Assunto= Você recebeu uma NF-e!");
    linhas.Add("Texto=Segue em anexo o XML e o PDF da NF-e");
  }
  // Asked for in both kinds, because both texts announce a PDF besides the XML.
  linhas.Add("AnexaPDF=1");
}

}  // namespace Edoc
