/*
 * Sends a coupon to the SAT host's document server over HTTP, asks for its state, cancels it and
 * prints it, and keeps the coupon row in step with the answers. A TSAT loads one terminal's
 * parameters through the queries of a shared TF_SAT form, which also holds the HTTP client and the
 * coupon connection. For a send, the tag queries become a TX2 text, the text is stored in the
 * coupon and then posted. Replies are delimited text that TRetornoSAT cuts into its fields, and
 * later steps read those fields, so a reply must be read before the coupon row is updated.
 */
#include "edoc/control/U_SAT.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/utilities/Segredos.h"
#include "frame/DataModule_Library.h"
#include "frame/U_KORDA.h"
#include "platform/data/Field.h"
#include "platform/net/CurlSession.h"
#include "platform/report/OutputDevice.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace U_SAT {
namespace {

// Accented letter (UTF-8) -> its plain letter.
const std::pair<const char*, char> kTrocas[] = {
    {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"Á", 'A'}, {"À", 'A'}, {"Â", 'A'}, {"Ã", 'A'},
    {"ç", 'c'}, {"Ç", 'C'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'}, {"É", 'E'}, {"È", 'E'},
    {"Ê", 'E'}, {"Ë", 'E'}, {"í", 'i'}, {"ì", 'i'}, {"î", 'i'}, {"Í", 'I'}, {"Ì", 'I'}, {"Î", 'I'},
    {"ó", 'o'}, {"ò", 'o'}, {"ô", 'o'}, {"õ", 'o'}, {"Ó", 'O'}, {"Ò", 'O'}, {"Ô", 'O'}, {"Õ", 'O'},
    {"ú", 'u'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"Ú", 'U'}, {"Ù", 'U'}, {"Û", 'U'}, {"Ü", 'U'},
    {"º", '.'}, {"ª", '.'},
};

// A coupon with its terminal, company, point-of-sale and company parameters, customer (with the
// city of its postal code) and the farm it was sold to (with its city).
const std::string kDoCupom =
    "  FROM KORDA_PDV.CUPOM c\n"
    "  JOIN KORDA_PDV.PDV pdv ON pdv.SEQUENCIAL_PDV = c.SEQUENCIAL_PDV\n"
    "  JOIN KORDA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_PDV.PARAMETROS par ON 1 = 1\n"
    "  LEFT JOIN KORDA_PDV.PARAMETRO_EMPRESA pe ON pe.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_FIN.CLIENTE cli ON cli.CODIGO_CLIENTE = c.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORDA_FIN.CEP cc ON cc.CEP = cli.CEP\n"
    "  LEFT JOIN KORDA_FIN.CIDADE ci ON ci.CODIGO_CIDADE = cc.CODIGO_CIDADE\n"
    "  LEFT JOIN KORDA_PEC.PROPRIEDADE_RURAL pr ON pr.ID_PROPRIEDADE_RURAL = c.ID_PROPRIEDADE_RURAL\n"
    "  LEFT JOIN KORDA_FIN.CEP pc ON pc.CEP = pr.CEP\n"
    "  LEFT JOIN KORDA_FIN.CIDADE pci ON pci.CODIGO_CIDADE = pc.CODIGO_CIDADE\n";

// The coupon's SAT parameters: terminal, point-of-sale and company parameters, and the address of
// the farm the coupon was sold to (else of the customer) for the identified customer's checks;
// with the cookie values of the SAT host's document server.
const std::string kSqlPdvCupom =
    "SELECT c.SEQUENCIAL_PDV, c.NUMERO_CUPOM, c.CHAVE_ACESSO, c.SITUACAO, c.CRIACAO_USER, c.TIPO_EMISSAO_NFCE,\n"
    "       pdv.NFCE_IMPRESSORA, par.SAT_DELIMITADOR, pdv.SAT_SERIE, pdv.SAT_PORTA, pdv.SAT_IP,\n"
    "       par.CNPJ_SOFTWARE_HOUSE, pdv.SAT_VERSAO, pe.SAT_ID_MODELO_DOCUMENTO, pe.SAT_SIGN_AC, pdv.FORMA_IMPRESSAO,\n"
    "       CASE WHEN NVL(c.CPF, ' ') = '00000000000' THEN 0 ELSE 1 END INFORMADO_CLIENTE,\n"
    "       CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN cli.ENDERECO ELSE pr.ENDERECO END CLI_END,\n"
    "       CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN cli.BAIRRO ELSE pr.BAIRRO END CLI_BAIRRO,\n"
    "       INITCAP(CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN cli.CIDADE ELSE pci.NOME END) CLI_MUNI,\n"
    "       CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN ci.UF ELSE pci.UF END CLI_UF,\n"
    "       pdv.SAT_GRUPO, pdv.SAT_USUARIO, pdv.SAT_SENHA, KORDA_PDV.SO_NUMERO(e.CGC) CNPJ_EMPRESA\n"
    + kDoCupom + " WHERE c.ID_CUPOM = :id_cupom";

// Serves the TSAT constructor that knows only the point of sale. The column names match those of
// the coupon query, so both constructors read their parameters in the same way. The parameter
// table is joined on 1 = 1 as an outer join, so a terminal still gives a row when that table is
// empty.
const char* kSqlParametroPdv =
    "SELECT pdv.SAT_PORTA, pdv.SAT_IP, pdv.SEQUENCIAL_PDV, pdv.NFCE_IMPRESSORA, pdv.SAT_SERIE, pdv.FORMA_IMPRESSAO,\n"
    "       par.SAT_DELIMITADOR, pdv.SAT_GRUPO, pdv.SAT_USUARIO, pdv.SAT_SENHA, KORDA_PDV.SO_NUMERO(e.CGC) CNPJ_EMPRESA\n"
    "  FROM KORDA_PDV.PDV pdv\n"
    "  JOIN KORDA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = pdv.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_PDV.PARAMETROS par ON 1 = 1\n"
    " WHERE pdv.SEQUENCIAL_PDV = :sequencial_pdv";

// The header tags. In homologation (environment 2) the tax numbers are the SAT's test numbers;
// the buyer's address is left out for the consumer who gave no CPF and comes from the farm when
// the coupon was sold to one.
const std::string kSqlTagsSat =
    "SELECT TRIM(pdv.SAT_VERSAO) \"versaoDadosEnt_A03\",\n"
    "       CASE WHEN pe.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '22222222222222' ELSE par.CNPJ_SOFTWARE_HOUSE END "
    "\"CNPJ_B11\",\n"
    "       TRIM(pe.SAT_SIGN_AC) \"signAC_B12\",\n"
    "       LPAD(c.SEQUENCIAL_PDV, 3, '0') \"numeroCaixa_B14\",\n"
    "       CASE WHEN pe.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '11111111111111'\n"
    "            ELSE LPAD(KORDA_PDV.SO_NUMERO(e.CGC), 14, '0') END \"CNPJ_C02\",\n"
    "       CASE WHEN pe.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '111111111111'\n"
    "            ELSE NVL(KORDA_PDV.SO_NUMERO(ed.INSCRICAO_ESTADUAL), ' ') END \"IE_C12\",\n"
    "       ' ' \"IM_C13\", ' ' \"cRegTribISSQN_C15\", 'N' \"indRatISSQN_C16\",\n"
    "       CASE WHEN KORDA_PDV.SO_NUMERO(pr.CNPJ) IS NOT NULL THEN\n"
    "              CASE WHEN c.CPF IS NULL THEN NULL ELSE KORDA_PDV.SO_NUMERO(pr.CNPJ) END\n"
    "            WHEN LENGTH(c.CPF) = 14 AND c.CPF <> '00000000000' AND NVL(cli.UF, ' ') <> 'EX' THEN c.CPF\n"
    "            ELSE ' ' END \"CNPJ_E02\",\n"
    "       CASE WHEN KORDA_PDV.SO_NUMERO(pr.CNPJ) IS NOT NULL THEN NULL\n"
    "            WHEN LENGTH(c.CPF) < 14 AND c.CPF <> '00000000000' AND NVL(cli.UF, ' ') <> 'EX' THEN c.CPF\n"
    "            ELSE NULL END \"CPF_E03\",\n"
    "       cli.RAZAO_SOCIAL XNOME_E04,\n"
    "       CASE WHEN c.CPF = '00000000000' THEN NULL WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN cli.ENDERECO\n"
    "            ELSE pr.ENDERECO END \"xLgr_G02\",\n"
    "       CASE WHEN c.CPF = '00000000000' THEN NULL\n"
    "            ELSE NVL(CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN cli.NUMERO ELSE pr.NUMERO END, 'S/N') END "
    "\"nro_G03\",\n"
    "       NULL \"xCpl_G04\",\n"
    "       CASE WHEN c.CPF = '00000000000' THEN NULL WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN cli.BAIRRO\n"
    "            ELSE pr.BAIRRO END \"xBairro_G05\",\n"
    "       CASE WHEN c.CPF = '00000000000' THEN NULL WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN INITCAP(cli.CIDADE)\n"
    "            ELSE INITCAP(pci.NOME) END \"xMun_G06\",\n"
    "       CASE WHEN c.CPF = '00000000000' THEN NULL WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN ci.UF\n"
    "            ELSE pci.UF END \"UF_G07\",\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(CASE WHEN NVL(c.VALOR_APROXIMADO_TRIBUTOS, 0) > 0 THEN "
    "c.VALOR_APROXIMADO_TRIBUTOS\n"
    "                                        ELSE c.VALOR_TOTAL_TRIBUTOS END, 2) \"vCFeLei12741_W22\",\n"
    "       NULL FIM\n"
    + kDoCupom + "  LEFT JOIN KORDA_FIS.EMPRESA_DADOS_NFE ed ON ed.CODIGO_EMPRESA = c.CODIGO_EMPRESA\n"
                 " WHERE c.ID_CUPOM = :P_ID_CUPOM";

// The item tags, numbered in the order the items were typed. The ICMS tags follow the item's
// origin digit and situation; PIS and COFINS give base and rate, or quantity and value (CST 03).
const char* kSqlTagsSatItem =
    "SELECT ROW_NUMBER() OVER (ORDER BY i.SEQUENCIA) \"nItem_H02\",\n"
    "       p.CODIGO_PRODUTO \"cProd_I02\", NULL \"cEAN_I03\", p.DESCRICAO \"xProd_I04\",\n"
    "       CASE WHEN KORDA_PDV.SO_NUMERO(cf.CODIGO_NCM) = '99' THEN '99'\n"
    "            ELSE LPAD(KORDA_PDV.SO_NUMERO(cf.CODIGO_NCM), 8, '0') END \"NCM_I05\",\n"
    "       LPAD(KORDA_PDV.SO_NUMERO(i.CODIGO_CEST), 7, '0') \"CEST_I05C\",\n"
    "       i.CFOP \"CFOP_I06\", p.CODIGO_UNIDADE_MEDIDA \"uCom_I07\",\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(i.QUANTIDADE, 4) \"qCom_I08\",\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_UNITARIO, 2) \"vUnCom_I09\",\n"
    "       'A' \"indRegra_I11\",\n"
    "       CASE WHEN NVL(i.VALOR_DESCONTO, 0) = 0 AND NVL(i.VALOR_DESCONTO_VENDA, 0) = 0 THEN NULL\n"
    "            ELSE KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_DESCONTO, 0) + NVL(i.VALOR_DESCONTO_VENDA, 0), 2) END "
    "\"vDesc_I12\",\n"
    "       CASE WHEN NVL(i.VALOR_ACRESCIMO, 0) = 0 AND NVL(i.VALOR_ACRESCIMO_VENDA, 0) = 0 THEN NULL\n"
    "            ELSE KORDA_PDV.FORMAT_VALOR_NFCE(NVL(i.VALOR_ACRESCIMO, 0) + NVL(i.VALOR_ACRESCIMO_VENDA, 0), 2) END "
    "\"vOutro_I13\",\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(CASE WHEN NVL(i.VALOR_APROXIMADO_TRIBUTOS, 0) > 0 THEN "
    "i.VALOR_APROXIMADO_TRIBUTOS\n"
    "                                        ELSE i.VALOR_TOTAL_TRIBUTOS END, 2) VITEM12741_M02,\n"
    "       CASE WHEN i.ICMS_CST IN ('000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', "
    "'100',\n"
    "                               '101', '102', '110', '120', '130', '140', '141', '150', '151', '160', '170', "
    "'190',\n"
    "                               '200', '201', '202', '210', '220', '230', '240', '241', '250', '251', '260', "
    "'270',\n"
    "                               '290', '500', '900')\n"
    "            THEN CASE WHEN i.ORIGEM = 9 THEN '0' ELSE TO_CHAR(i.ORIGEM) END END \"Orig_N06\",\n"
    "       CASE WHEN i.ICMS_CST IN ('000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', "
    "'100',\n"
    "                               '110', '120', '130', '140', '141', '150', '151', '160', '170', '190', '200', "
    "'210',\n"
    "                               '220', '230', '240', '241', '250', '251', '260', '270', '290')\n"
    "            THEN SUBSTR(i.ICMS_CST, 2, 2) END \"CST_N07\",\n"
    "       CASE WHEN i.ICMS_CST IN ('000', '010', '020', '051', '070', '090', '100', '110', '120', '151', '170', "
    "'190',\n"
    "                               '200', '210', '220', '251', '270', '290', '900')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.ALIQUOTA_ICMS, 2) END \"pICMS_N08\",\n"
    "       CASE WHEN i.ICMS_CST IN ('101', '102', '201', '202', '500', '900') THEN SUBSTR(i.ICMS_CST, 2, 2) END "
    "\"CSOSN_N10\",\n"
    "       i.PIS_CST \"CST_Q07\",\n"
    "       CASE WHEN i.PIS_CST IN ('01', '02') OR i.PIS_CST NOT IN ('01', '02', '03', '04', '06', '07', '08', '09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.BASE_PIS, 2) END \"vBC_Q08\",\n"
    "       CASE WHEN i.PIS_CST IN ('01', '02') OR i.PIS_CST NOT IN ('01', '02', '03', '04', '06', '07', '08', '09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.ALIQUOTA_PIS / 100, 4) END \"pPIS_Q09\",\n"
    "       CASE WHEN i.PIS_CST = '03' THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.QUANTIDADE, 4) END \"qBCProd_Q11\",\n"
    "       CASE WHEN i.PIS_CST = '03' THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_PIS, 2) END \"vAliqProd_Q12\",\n"
    "       i.COFINS_CST \"CST_S07\",\n"
    "       CASE WHEN i.COFINS_CST IN ('01', '02') OR i.COFINS_CST NOT IN ('01', '02', '03', '04', '06', '07', '08', "
    "'09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.BASE_COFINS, 2) END \"vBC_S08\",\n"
    "       CASE WHEN i.COFINS_CST IN ('01', '02') OR i.COFINS_CST NOT IN ('01', '02', '03', '04', '06', '07', '08', "
    "'09')\n"
    "            THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.ALIQUOTA_COFINS / 100, 4) END \"pCOFINS_S09\",\n"
    "       CASE WHEN i.COFINS_CST = '03' THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.QUANTIDADE, 2) END \"qBCProd_S11\",\n"
    "       CASE WHEN i.COFINS_CST = '03' THEN KORDA_PDV.FORMAT_VALOR_NFCE(i.VALOR_COFINS, 2) END \"vAliqProd_S12\",\n"
    "       NULL \"vDeducISSQN_U02\", NULL \"vAliq_U04\", NULL \"cMunFG_U06\", NULL \"cListServ_U07\",\n"
    "       NULL \"cServTribMun_U08\", NULL \"cNatOp_U09\", NULL \"indIncFisc_U10\", NULL \"infAdProd_V01\",\n"
    "       NULL FIM\n"
    "  FROM KORDA_PDV.CUPOM_ITEM i\n"
    "  JOIN KORDA_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KORDA_FIS.CLASSIFICACAO_FISCAL cf ON cf.ID_CLASSIFICACAO_FISCAL = p.ID_CLASSIFICACAO_FISCAL\n"
    " WHERE i.ID_CUPOM = :P_ID_CUPOM\n"
    " ORDER BY i.SEQUENCIA";

// The payment tags: card payments made at the terminal and not cancelled there, then the typed
// ones, cash last with the change given back (the amount the customer handed over).
const char* kSqlTagsRecebCupom =
    "SELECT fp.CODIGO_FORMA_PGTO_SEFAZ \"cMP_WA03\", KORDA_PDV.FORMAT_VALOR_NFCE(r.VALOR, 2) \"vMP_WA04\",\n"
    "       NULL \"cAdmC_WA05\", NULL FIM, 1 ORDEM, r.ID_CUPOM_RECEBIMENTO\n"
    "  FROM KORDA_PDV.CUPOM_RECEBIMENTO r\n"
    "  JOIN KORDA_PDV.FORMA_PAGAMENTO fp ON fp.ID_FORMA_PAGAMENTO = r.ID_FORMA_PAGAMENTO\n"
    " WHERE r.ID_CUPOM = :P_ID_CUPOM AND r.ORIGEM = 'T' AND fp.CODIGO_FORMA_PGTO_SEFAZ <> '01'\n"
    "   AND EXISTS (SELECT 1 FROM KORDA_PDV.TEF_OPERACAO t\n"
    "                WHERE t.ID_CUPOM_RECEBIMENTO = r.ID_CUPOM_RECEBIMENTO AND t.TIPO_OPERACAO = 'CRT')\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORDA_PDV.TEF_OPERACAO t\n"
    "                    WHERE t.ID_CUPOM_RECEBIMENTO = r.ID_CUPOM_RECEBIMENTO AND t.TIPO_OPERACAO = 'CNC')\n"
    "UNION ALL\n"
    "SELECT fp.CODIGO_FORMA_PGTO_SEFAZ, KORDA_PDV.FORMAT_VALOR_NFCE(r.VALOR, 2), NULL, NULL, 2, "
    "r.ID_CUPOM_RECEBIMENTO\n"
    "  FROM KORDA_PDV.CUPOM_RECEBIMENTO r\n"
    "  JOIN KORDA_PDV.FORMA_PAGAMENTO fp ON fp.ID_FORMA_PAGAMENTO = r.ID_FORMA_PAGAMENTO\n"
    " WHERE r.ID_CUPOM = :P_ID_CUPOM AND NVL(r.ORIGEM, 'M') = 'M' AND fp.CODIGO_FORMA_PGTO_SEFAZ <> '01'\n"
    "UNION ALL\n"
    "SELECT fp.CODIGO_FORMA_PGTO_SEFAZ, KORDA_PDV.FORMAT_VALOR_NFCE(r.VALOR + NVL(c.VALOR_TROCO, 0), 2), NULL, NULL, "
    "3,\n"
    "       r.ID_CUPOM_RECEBIMENTO\n"
    "  FROM KORDA_PDV.CUPOM_RECEBIMENTO r\n"
    "  JOIN KORDA_PDV.FORMA_PAGAMENTO fp ON fp.ID_FORMA_PAGAMENTO = r.ID_FORMA_PAGAMENTO\n"
    "  JOIN KORDA_PDV.CUPOM c ON c.ID_CUPOM = r.ID_CUPOM\n"
    " WHERE r.ID_CUPOM = :P_ID_CUPOM AND NVL(r.ORIGEM, 'M') = 'M' AND fp.CODIGO_FORMA_PGTO_SEFAZ = '01'\n"
    " ORDER BY 5, 6";

const char* kSqlTagsSatSomaTotais =
    "SELECT KORDA_PDV.FORMAT_VALOR_NFCE(SUM(NVL(i.VALOR_DESCONTO, 0) + NVL(i.VALOR_DESCONTO_VENDA, 0)), 2) "
    "\"vDescSubtot_W19\",\n"
    "       KORDA_PDV.FORMAT_VALOR_NFCE(SUM(NVL(i.VALOR_ACRESCIMO, 0) + NVL(i.VALOR_ACRESCIMO_VENDA, 0)), 2) "
    "\"vAcresSubtot_W20\",\n"
    "       NULL FIM\n"
    "  FROM KORDA_PDV.CUPOM_ITEM i\n"
    " WHERE i.ID_CUPOM = :P_ID_CUPOM";

// Raised by TRetornoSAT::Campos when the configured delimiter is empty or does not occur in a
// reply, since no field could then be told apart.
const char* kDelimitadorDiferente =
    "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
    "configurado no NeverStop, por favor verifique.";

}  // namespace

// Walks the UTF-8 bytes and, at each position, tries every sequence of kTrocas; a match writes one
// plain character and skips the whole sequence, so "Pão nº 5" becomes "Pao n. 5". Bytes that match
// nothing are copied as they are, so accented letters outside the table stay in the text.
std::string TF_SAT::ReplaceCaracteres(const std::string& value) {
  std::string r;
  r.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    bool trocou = false;
    for (const auto& [de, para] : kTrocas) {
      const std::string_view d(de);
      // The comparison is cut at the end of the text, so a sequence broken off there does not
      // match and its bytes are copied singly.
      if (value.compare(i, d.size(), d) == 0) {
        r += para;
        i += d.size();
        trocou = true;
        break;
      }
    }
    if (!trocou) r += value[i++];
  }
  return r;
}

// Writes the current row as "column=value" lines, which makes the column aliases of the tag
// queries the tag names themselves. It doesn't move the dataset; the caller steps through the
// rows.
void TF_SAT::GerarTags(rtl::TStringList& arquivo, data::TDataSet& Q_Tags) {
  for (int i = 0; i < Q_Tags.FieldCount(); ++i) {
    data::TField* f = Q_Tags.Fields(i);
    // The FIM column ends the tags. Columns after it, such as the sort keys of the payment query,
    // are never written, so a new tag must be placed before FIM.
    if (rtl::UpperCase(f->FieldName()) == "FIM") break;
    // NULL and blank differ here: a NULL column gives no line at all, while a column selected as '
    // ' gives the tag with nothing after the equals sign. The queries rely on this to leave a tag
    // out or to send it empty.
    if (f->IsNull()) continue;
    arquivo.Add(f->FieldName() + "=" + rtl::Trim(U_KORDA::JuntaLinhas(ReplaceCaracteres(f->AsString()))));
  }
}

// Cuts the first quantos fields from a reply and, when resto is given, hands back what follows
// them. The result has exactly quantos entries, because fields the reply lacks come back empty, so
// callers can index it without a check. With "|" as delimiter, "a|b|c|d" and quantos 2 give "a"
// and "b", and resto is "|c|d".
std::vector<std::string> TRetornoSAT::Campos(const std::string& retorno, size_t quantos, std::string* resto) const {
  if (FDelimitador.empty() || retorno.find(FDelimitador) == std::string::npos)
    throw rtl::Exception(kDelimitadorDiferente);
  std::vector<std::string> campos;
  size_t p = 0;
  while (campos.size() < quantos) {
    const size_t d = retorno.find(FDelimitador, p);
    if (d == std::string::npos) {
      campos.push_back(p <= retorno.size() ? retorno.substr(p) : std::string());
      // One past the end marks the reply as used up: the next rounds find no delimiter and add
      // empty fields, and the rest below comes out empty. A field that ends exactly at the end of
      // the text stays distinct from this state.
      p = retorno.size() + 1;
      continue;
    }
    campos.push_back(retorno.substr(p, d - p));
    p = d + FDelimitador.size();
  }
  // The rest keeps the delimiter that opens it.
  if (resto) {
    // Steps back over the delimiter that closed the last field. In "a|b|c|d" with two fields read,
    // p is 4 and the rest starts at 3.
    const size_t inicio = p >= FDelimitador.size() ? p - FDelimitador.size() : 0;
    *resto = p <= retorno.size() && retorno.compare(inicio, FDelimitador.size(), FDelimitador) == 0
                 ? retorno.substr(inicio)
                 : std::string();
  }
  return campos;
}

// Reads the reply to a send: protocol, key, status, then the description. With "|" as delimiter,
// "P|K|S|ok|x" gives protocol P, key K, status S and description "|ok|x"; the description keeps
// its opening delimiter and any further ones, so no part of the message is lost.
std::string TRetornoSAT::LerRetornoEnvioSAT(const std::string& retorno) {
  std::string resto;
  const auto c = Campos(retorno, 2, &resto);
  FProtocolo = c[0];
  FChave = c[1];
  // The status is the field after the key; the description the rest from the next delimiter on.
  const std::string aposChave = resto.substr(std::min(resto.size(), FDelimitador.size()));
  // Without another delimiter the whole remainder is the status and the description is empty. A
  // reply that ends after the key gives an empty status, which the caller treats as not
  // authorised.
  const size_t d = aposChave.find(FDelimitador);
  FStat = aposChave.substr(0, d);
  FDescricao = d == std::string::npos ? std::string() : aposChave.substr(d);
  return FStat;
}

// Differs from the reply to a send in that it carries no key: the status comes straight after the
// protocol. "P|S|text" gives protocol P, status S and description "|text". FChave keeps whatever
// an earlier reading left there.
std::string TRetornoSAT::LerRetornoCancelamentoSAT(const std::string& retorno) {
  std::string resto;
  const auto c = Campos(retorno, 1, &resto);
  FProtocolo = c[0];
  const std::string aposProtocolo = resto.substr(std::min(resto.size(), FDelimitador.size()));
  const size_t d = aposProtocolo.find(FDelimitador);
  FStat = aposProtocolo.substr(0, d);
  FDescricao = d == std::string::npos ? std::string() : aposProtocolo.substr(d);
  return FStat;
}

// Reads ten fields by position: key in 0, status in 2, issue date in 4, time in 5, coupon number
// in 6 and description in 9. The time is stored unchecked; DataHora checks it when an authorised
// coupon is written. FProtocolo is not touched.
std::string TRetornoSAT::LerRetornoConsultaSAT(const std::string& retorno) {
  const auto c = Campos(retorno, 10, nullptr);
  FChave = c[0];
  FStat = c[2];
  // yyyy-mm-dd or yyyymmdd, shown as dd/mm/yyyy.
  std::string data;
  for (char ch : c[4])
    if (ch != '-') data += ch;
  // Checks length and digits only, so the slicing below is in range; a date such as 20190231
  // passes here and is refused later by DataHora. A reply too short to hold field 4 gives an empty
  // date and is refused at once.
  const bool valida = data.size() == 8 && std::all_of(data.begin(), data.end(), [](unsigned char x) {
                        return std::isdigit(x) != 0;
                      });
  if (!valida) throw rtl::Exception("Data de emissão inválida no retorno da consulta do SAT: \"" + c[4] + "\"");
  // "2019-03-07" has become "20190307" by now: characters 6-7, 4-5 and 0-3 give "07/03/2019", the
  // form DataHora expects.
  FDataEmissao = data.substr(6, 2) + "/" + data.substr(4, 2) + "/" + data.substr(0, 4);
  FHoraEmissao = c[5];
  FNumeroCupomConsulta = c[6];
  FNumeroCupom = c[6];
  FDescricao = c[9];
  return FStat;
}

// Looks for the word in any letter case and anywhere in the reply, and returns quietly when it is
// absent. Otherwise it drops the first two fields and raises the rest: with "|" as delimiter,
// "EXCEPTION|E1|no paper" raises " no paper". It must run before the reply is read as fields,
// because an error reply has another layout.
void TRetornoSAT::VerificarExcecaoSAT(const std::string& retorno) const {
  if (rtl::UpperCase(retorno).find("EXCEPTION") == std::string::npos) return;
  std::string resto = retorno;
  for (int i = 0; i < 2; ++i) {
    // An empty delimiter would be found at position 0 and strip nothing, so it counts as not
    // found.
    const size_t d = FDelimitador.empty() ? std::string::npos : resto.find(FDelimitador);
    resto = d == std::string::npos ? std::string() : resto.substr(d + FDelimitador.size());
  }
  throw rtl::Exception(" " + resto);
}

}  // namespace U_SAT

// ---- The shared form ----

namespace U_SAT {
namespace {

// Holds the shared form without owning it. The TSAT objects own it, so the form and its database
// connection go when the last of them does, and the next TSAT builds a new one.
std::weak_ptr<TF_SAT>& Compartilhado() {
  static std::weak_ptr<TF_SAT> f;
  return f;
}


// The coupon queries' session: the data module's own connection when the module runs in the host,
// else one more session on the database of "Data_Base" set up as that one is.
std::unique_ptr<db::TDatabase> AbreConexaoPDV() {
  // Both paths end with an open connection named kAliasPDV, the name under which TX2Gravado,
  // GravarTX2Cupom and AtualizarSituacaoCupom create their own queries. A failure on either path
  // is raised again with a message saying that the coupon connection could not be opened.
  try {
    std::unique_ptr<db::TDatabase> d;
    if (DataModule_Library) {
      d = DataModule_Library->NovaConexao();
      // Closed first and opened again so that the session runs under the new name.
      d->Close();
      d->SetDatabaseName(kAliasPDV);
      d->Open();
      return d;
    }
    db::TDatabase* principal = db::TDatabase::FindDatabase("Data_Base");
    if (!principal) throw rtl::Exception("Conexão \"Data_Base\" inexistente");
    d = std::make_unique<db::TDatabase>(kAliasPDV);
    d->DriverName = principal->DriverName;
    d->Params.Assign(principal->Params);
    const db::SessionContext& s = principal->Session();
    // The configured parameters are copied first, then the user name is replaced by that of the
    // session in use, so that the new connection logs in as the same user.
    d->Params.SetValue("USER NAME", s.user);
    d->Open();
    // The role, the language settings and the package state (the company) of the main session.
    d->Session().enabledRole = s.enabledRole;
    d->Session().nls = s.nls;
    d->Session().vars = s.vars;
    return d;
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Não foi possível abrir a conexão dos cupons do PDV.\r\n") + e.what());
  }
}

// A folder of this process only (mode 0700), removed when the process ends: the prints that find
// no spooler land there.
class PastaImpressao {
 public:
  // mkdtemp replaces the six X characters in place and creates the folder in one step, so two
  // processes don't share one. A failure isn't raised here: the path stays empty and Caminho
  // reports it when a print needs the folder.
  PastaImpressao() {
    std::string modelo = (std::filesystem::temp_directory_path() / "korda-sat-XXXXXX").string();
    if (mkdtemp(modelo.data())) caminho_ = modelo;
  }
  ~PastaImpressao() {
    // The error code form of remove_all is used because this runs at process end, where a file
    // that can't be deleted must not raise out of a destructor.
    std::error_code ec;
    if (!caminho_.empty()) std::filesystem::remove_all(caminho_, ec);
  }
  const std::string& Caminho() const {
    if (caminho_.empty()) throw rtl::Exception("Não foi possível criar a pasta de impressão dos cupons.");
    return caminho_;
  }

 private:
  std::string caminho_;
};

// A coupon's PDF as the SAT host gave it, printed as it is.
class TPdfCupom : public report::PrintJob {
 public:
  // Takes over the PDF bytes, so the job doesn't depend on the buffer they were downloaded into.
  // PdfBytes hands them out unchanged, and asking for page images raises, so this job can only be
  // printed and not previewed.
  TPdfCupom(std::string titulo, std::string pdf) : titulo_(std::move(titulo)), pdf_(std::move(pdf)) {}
  std::string Title() const override { return titulo_; }
  std::string PdfBytes() override { return pdf_; }
  std::vector<std::string> PngPages(double) override {
    throw report::EReportError("O PDF do cupom não tem visualização em tela: imprima-o.");
  }

 private:
  std::string titulo_, pdf_;
};

// Gives an empty text both for a column the query doesn't have and for a NULL, so the parameter
// checks need to test for empty only. A misspelled column name therefore shows up as a missing
// parameter, not as a field error.
std::string Texto(db::TQuery& q, const char* campo) {
  data::TField* f = q.FindField(campo);
  return !f || f->IsNull() ? std::string() : f->AsString();
}

// The one text form of a coupon id. It is compared in enviarCFESat, bound in the SQL, written as
// IdIntegracao and used as the filter of the SAT query, so these must go on using the same
// conversion to match each other.
std::string Id(double id) { return rtl::FloatToStr(id); }

// "dd/mm/yyyy" and "hh:mm:ss" or "hhmmss" as a date and time; raises naming the text otherwise.
rtl::TDateTime DataHora(const std::string& data, const std::string& hora) {
  std::string h;
  for (char c : hora)
    if (c != ':') h += c;
  auto n = [](const std::string& s, size_t p, size_t k) { return std::stoi(s.substr(p, k)); };
  rtl::TDateTime d = 0, t = 0;
  const bool digitos = h.size() == 6 && std::all_of(h.begin(), h.end(), [](unsigned char c) { return std::isdigit(c); });
  // The order of these tests matters: the slices and number conversions run only after the lengths
  // and the time's digits have been checked. "07/03/2019" with "14:05:09" passes 2019, 3, 7 and
  // then 14, 5, 9.
  if (data.size() != 10 || !digitos || !rtl::TryEncodeDate(n(data, 6, 4), n(data, 3, 2), n(data, 0, 2), d) ||
      !rtl::TryEncodeTime(n(h, 0, 2), n(h, 2, 2), n(h, 4, 2), 0, t))
    throw rtl::Exception("Data e hora de emissão inválidas no retorno da consulta do SAT: \"" + data + " " + hora +
                         "\"");
  // The day and the fraction of a day are encoded apart and added, as a TDateTime holds both in
  // one number.
  return d + t;
}

// An access key of 44 digits whose last one is the modulus-11 check digit of the others.
bool ChaveValida(const std::string& chave) {
  if (!rtl::IsDigitName(chave, {44})) return false;
  int soma = 0, peso = 2;
  // The index is tested and then lowered, so the first round works on position 42 and the last on
  // 0, without the unsigned index wrapping inside the loop.
  for (size_t i = 43; i-- > 0;) {
    soma += (chave[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return chave[43] - '0' == (resto < 2 ? 0 : 11 - resto);
}

}  // namespace

// The connection is opened in the initialiser list, before the body runs, so if that fails no form
// comes into being and UsarFormulario can try again on the next call. The body only assigns texts;
// the queries are opened later by TSAT with their parameters.
TF_SAT::TF_SAT() : ConexaoPDV(AbreConexaoPDV()) {
  Q_PDV_CUPOM.SQL.SetText(kSqlPdvCupom);
  Q_PDV_CUPOM_DBE.SQL.SetText(kSqlPdvCupom);
  Q_TagsSAT.SQL.SetText(kSqlTagsSat);
  Q_TagsSatItem.SQL.SetText(kSqlTagsSatItem);
  Q_TagsRecebCupom.SQL.SetText(kSqlTagsRecebCupom);
  Q_TagsSAT_Soma_Totais.SQL.SetText(kSqlTagsSatSomaTotais);
  Q_PARAMETRO_PDV.SQL.SetText(kSqlParametroPdv);
  IdHTTP1.Request.Accept = "*/*";
  IdHTTP1.MaxResponseSize = net::kDownloadMaxResponseBytes;  // the coupon PDFs come this way
}

// Closes the queries in the body, before the language destroys the members, so none still has a
// result open when the connection goes.
TF_SAT::~TF_SAT() {
  for (db::TQuery* q : {&Q_PDV_CUPOM, &Q_PDV_CUPOM_DBE, &Q_TagsSAT, &Q_TagsSatItem, &Q_TagsRecebCupom,
                        &Q_TagsSAT_Soma_Totais, &Q_PARAMETRO_PDV})
    q->Close();
}

// Returns null while no TSAT exists. The pointer doesn't keep the form alive: it is valid only as
// long as some owner holds the form, so code that needs the form for longer must call
// UsarFormulario and keep the result.
TF_SAT* F_SAT() { return Compartilhado().lock().get(); }

// Returns the living form or builds one. The new form is recorded only after its construction
// succeeded, so a failed connection leaves nothing behind. The caller must keep the returned
// pointer, since the shared reference alone doesn't hold the form.
std::shared_ptr<TF_SAT> UsarFormulario() {
  std::shared_ptr<TF_SAT> f = Compartilhado().lock();
  if (!f) {
    f = std::make_shared<TF_SAT>();
    Compartilhado() = f;
  }
  return f;
}

// ---- TSAT ----

TSAT::TSAT(double id_cupom, Edoc::TTipoConexao tipoConexao) : FForm(UsarFormulario()) {
  db::TQuery& q = tipoConexao == Edoc::tcDBE ? FForm->Q_PDV_CUPOM : FForm->Q_PDV_CUPOM_DBE;
  q.Close();
  q.ParamByName("id_cupom").SetAsFloat(id_cupom);
  q.Open();
  FIdCupom = Id(id_cupom);
  if (q.IsEmpty()) {
    // Closed by hand before raising, because a constructor that throws never reaches its
    // destructor and the query belongs to the shared form.
    q.Close();
    throw rtl::Exception("Cupom " + FIdCupom + " não encontrado.");
  }
  FPortaSat = rtl::Trim(Texto(q, "SAT_PORTA"));
  FIpSat = rtl::Trim(Texto(q, "SAT_IP"));
  FSequencialPDV = q.FieldByName("SEQUENCIAL_PDV")->AsFloat();
  FRetorno.FNumeroCupom = Texto(q, "NUMERO_CUPOM");
  FRetorno.FDelimitador = Texto(q, "SAT_DELIMITADOR");
  FNomeImpressora = Texto(q, "NFCE_IMPRESSORA");
  FSerie = Texto(q, "SAT_SERIE");
  FFormaImpressao = Texto(q, "FORMA_IMPRESSAO");
  FCnpj = Texto(q, "CNPJ_EMPRESA");
  FGrupo = Texto(q, "SAT_GRUPO");
  FUsuario = Texto(q, "SAT_USUARIO");
  FSenha = vizGov::SegredoLido(Texto(q, "SAT_SENHA"));
  // Only the CPF of eleven zeros counts as an unidentified consumer. A coupon whose CPF is NULL
  // still gives 1 here, so its customer must have a state, city, district and address.
  const bool identificado = q.FieldByName("INFORMADO_CLIENTE")->AsInteger() == 1;
  const std::pair<bool, const char*> verificacoes[] = {
      {FPortaSat.empty() || FIpSat.empty(),
       "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
      {FRetorno.FDelimitador.empty(),
       "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na korda_pdv.parametros "
       "campo sat_delimitador."},
      {Texto(q, "CNPJ_SOFTWARE_HOUSE").empty(), "O CNPJ da Software House não está parametrizado."},
      {rtl::Trim(Texto(q, "SAT_VERSAO")).empty(), "A versão do SAT utilizado não está parametrizada."},
      {Texto(q, "SAT_ID_MODELO_DOCUMENTO").empty(), "O modelo de documento utilizado para o SAT não está parametrizado."},
      {rtl::Trim(Texto(q, "SAT_SIGN_AC")).empty(), "A assinatura do SAT não está parametrizada."},
      {identificado && Texto(q, "CLI_UF").empty(),
       "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."},
      {identificado && Texto(q, "CLI_MUNI").empty(),
       "O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro do "
       "cliente."},
      {identificado && Texto(q, "CLI_BAIRRO").empty(),
       "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do cliente."},
      {identificado && Texto(q, "CLI_END").empty(),
       "O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro do "
       "cliente."},
  };
  // The table above has already evaluated all conditions, so the query can be closed before the
  // first failure is raised and isn't left open on the shared form.
  q.Close();
  for (const auto& [falha, mensagem] : verificacoes)
    if (falha) throw rtl::Exception(mensagem);
}

// Loads a terminal without a coupon. FIdCupom is not set here, so this form of the object suits
// CancelarCFESAT and ImprimirCFE, which take the key as an argument, and not the methods that find
// the coupon by its id. Only host and port are required; a missing delimiter is reported when a
// reply is read.
TSAT::TSAT(double sequencialPDV) : FForm(UsarFormulario()) {
  db::TQuery& q = FForm->Q_PARAMETRO_PDV;
  q.Close();
  q.ParamByName("sequencial_pdv").SetAsFloat(sequencialPDV);
  q.Open();
  if (q.IsEmpty()) {
    q.Close();
    throw rtl::Exception("Ponto de venda " + Id(sequencialPDV) + " não encontrado.");
  }
  FPortaSat = rtl::Trim(Texto(q, "SAT_PORTA"));
  FIpSat = rtl::Trim(Texto(q, "SAT_IP"));
  FSequencialPDV = q.FieldByName("SEQUENCIAL_PDV")->AsFloat();
  FNomeImpressora = Texto(q, "NFCE_IMPRESSORA");
  FSerie = Texto(q, "SAT_SERIE");
  FFormaImpressao = Texto(q, "FORMA_IMPRESSAO");
  // The replies of the cancellation are read with the point of sale's delimiter too.
  FRetorno.FDelimitador = Texto(q, "SAT_DELIMITADOR");
  FCnpj = Texto(q, "CNPJ_EMPRESA");
  FGrupo = Texto(q, "SAT_GRUPO");
  FUsuario = Texto(q, "SAT_USUARIO");
  FSenha = vizGov::SegredoLido(Texto(q, "SAT_SENHA"));
  q.Close();
  if (FPortaSat.empty() || FIpSat.empty())
    throw rtl::Exception("Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.");
}

// The queries closed here belong to the shared form, not to this object alone, so no other TSAT
// may be in the middle of reading them when one is destroyed.
TSAT::~TSAT() {
  // The queries close; the form itself goes with the last TSAT that uses it.
  for (db::TQuery* q : {&FForm->Q_PDV_CUPOM, &FForm->Q_PARAMETRO_PDV, &FForm->Q_TagsSAT, &FForm->Q_TagsSatItem,
                        &FForm->Q_TagsSAT_Soma_Totais, &FForm->Q_TagsRecebCupom})
    q->Close();
}

// Replies go through here before VerificarExcecaoSAT, because that method puts part of the reply
// in its message; texts of failed requests do so too. The fields themselves are read from the
// untouched reply.
std::string TSAT::SemSenha(const std::string& texto) const { return vizGov::SemSegredo(texto, FSenha); }

// Accepts a host typed with or without a scheme: one without gets plain http, one with http or
// https in any letter case is kept as typed. The result has no slash at the end, so the paths
// given to Requisicao must begin with one.
std::string TSAT::EnderecoBase() const {
  const std::string ip = rtl::LowerCase(FIpSat);
  const bool comEsquema = ip.rfind("http://", 0) == 0 || ip.rfind("https://", 0) == 0;
  return (comEsquema ? FIpSat : "http://" + FIpSat) + ":" + FPortaSat;
}

// A null corpo makes a GET, any other a form POST, even when the text is empty. The body and query
// values must arrive already percent-encoded, as nothing is encoded here. The HTTP client is
// shared by all TSAT objects, so headers, Accept and content type are set again for each request.
std::string TSAT::Requisicao(const std::string& caminho, const std::string* corpo) {
  net::TIdHTTP& http = FForm->IdHTTP1;
  // Nothing of another terminal's request survives: the cookie line is this terminal's alone.
  http.Request.CustomHeaders = {"Cookie: EdocAPIWeb=cnpj=" + FCnpj + "&grupo=" + FGrupo + "&usuario=" + FUsuario +
                                    "&senha=" + FSenha + ";",
                                "Content-Language: pt-br"};
  http.Request.Accept = "*/*";
  http.Request.ContentType = corpo ? "application/x-www-form-urlencoded" : "";
  const std::string url = EnderecoBase() + caminho;
  if (rtl::LowerCase(url).rfind("https://", 0) == 0) http.SSLOptions.VerifyPeer = true;
  try {
    return corpo ? http.Post(url, *corpo) : http.Get(url);
  } catch (const std::exception& e) {
    throw rtl::Exception(SemSenha(e.what()));
  }
}

// Builds the TX2 text in a fixed order: format, integration id, INCLUIR, header tags, items,
// payments, an optional printer line and SALVAR. The list is attached to rCFe before it is filled,
// so after an exception rCFe.NFCe holds an incomplete text that must not be sent. The first and
// last parameters play no part.
void TSAT::GerarTX2Sat(int, Edoc::TNFCe& rCFe, data::TDataSet* q_Parametros, ui::TRichEdit*) {
  auto arquivo = std::make_shared<rtl::TStringList>();
  rCFe.NFCe = arquivo;
  db::TQuery& tags = FForm->Q_TagsSAT;
  auto abre = [&](db::TQuery& q) {
    q.Close();
    q.ParamByName("P_ID_CUPOM").SetAsFloat(rCFe.id_NFCe);
    q.Open();
  };
  try {
    arquivo->Add("Formato=tx2");
    // The same id is the filter of ConsultarCFeSAT, which is how a coupon is found again when the
    // answer to its send was lost.
    arquivo->Add("IdIntegracao=" + Id(rCFe.id_NFCe));
    arquivo->Add("INCLUIR");
    abre(tags);
    // The header query joins the terminal and the company as required tables, so a coupon lacking
    // either of them ends here as well.
    if (tags.IsEmpty()) throw rtl::Exception("Cupom " + Id(rCFe.id_NFCe) + " não encontrado.");
    TF_SAT::GerarTags(*arquivo, tags);
    const std::pair<db::TQuery*, std::pair<const char*, const char*>> grupos[] = {
        {&FForm->Q_TagsSatItem, {"INCLUIRITEM", "SALVARITEM"}},
        {&FForm->Q_TagsRecebCupom, {"INCLUIRPARTE=PAGAMENTO", "SALVARPARTE=PAGAMENTO"}},
    };
    // Each row is wrapped in its own pair of marks: two items and one payment give two
    // INCLUIRITEM/SALVARITEM pairs followed by one INCLUIRPARTE/SALVARPARTE pair. A group without
    // rows writes nothing.
    for (const auto& [q, marcas] : grupos) {
      abre(*q);
      for (q->First(); !q->Eof(); q->Next()) {
        arquivo->Add(marcas.first);
        TF_SAT::GerarTags(*arquivo, *q);
        arquivo->Add(marcas.second);
      }
      q->Close();
    }
    // The printer line is optional: it needs the parameter dataset, the print form "E" and a
    // printer name that isn't blank. Missing or NULL columns simply leave it out.
    if (q_Parametros) {
      data::TField* forma = q_Parametros->FindField("FORMA_IMPRESSAO");
      data::TField* impressora = q_Parametros->FindField("NFCE_IMPRESSORA");
      const std::string nome = impressora && !impressora->IsNull() ? rtl::Trim(impressora->AsString()) : "";
      if (forma && !forma->IsNull() && forma->AsString() == "E" && !nome.empty())
        arquivo->Add("Impressora=" + U_KORDA::JuntaLinhas(nome));
    }
    arquivo->Add("SALVAR");
  } catch (const std::exception& e) {
    tags.Close();
    throw rtl::Exception(e.what());
  }
  tags.Close();
}

// Tells whether an earlier send got as far as storing its text. It must be asked before
// GravarTX2Cupom, which would make the answer true for the current send as well. COUNT gives a row
// even for an unknown coupon, so GRAVADO can be read without testing for an empty result.
bool TSAT::TX2Gravado() {
  db::TQuery q(kAliasPDV);
  q.SQL.SetText("SELECT COUNT(*) GRAVADO FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = :id_cupom AND TXT2 IS NOT NULL");
  q.ParamByName("id_cupom").SetAsString(FIdCupom);
  q.Open();
  return q.FieldByName("GRAVADO")->AsInteger() > 0;
}

void TSAT::GravarTX2Cupom(const std::string& tx2) {
  try {
    db::TQuery q(kAliasPDV);
    q.SQL.SetText("UPDATE KORDA_PDV.CUPOM SET TXT2 = :txt2 WHERE ID_CUPOM = :id_cupom");
    q.ParamByName("txt2").SetAsString(tx2);
    q.ParamByName("id_cupom").SetAsString(FIdCupom);
    q.ExecSQL();
    // An UPDATE that meets no row isn't an error to the database, so the count is tested:
    // otherwise the send would go on without a stored text.
    if (q.RowsAffected() == 0) throw rtl::Exception("Cupom " + FIdCupom + " não encontrado.");
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Erro ao atualizar o TX2!\r") + e.what());
  }
}

// Writes key, number, series and state from the last reply read into FRetorno, so
// LerRetornoConsultaSAT must have run before. The row is changed only when its state differs, so
// asking twice about an authorised coupon writes once. The authorisation date is set by the first
// "A" and kept by later states. No row changed is a normal outcome here and isn't reported.
void TSAT::AtualizarSituacaoCupom(const std::string& situacao) {
  try {
    db::TQuery q(kAliasPDV);
    q.SQL.SetText(
        "UPDATE KORDA_PDV.CUPOM SET SITUACAO = :situacao, CHAVE_ACESSO = :chave, NUMERO_DOCUMENTO = :numero,\n"
        "       SERIE_NFE = :serie,\n"
        "       DATA_AUTORIZACAO = CASE WHEN :situacao = 'A' THEN NVL(DATA_AUTORIZACAO, :data_autorizacao)\n"
        "                               ELSE DATA_AUTORIZACAO END\n"
        " WHERE ID_CUPOM = :id_cupom AND NVL(SITUACAO, ' ') <> :situacao");
    q.ParamByName("situacao").SetAsString(situacao);
    q.ParamByName("chave").SetAsString(FRetorno.FChave);
    const std::string& numero = FRetorno.FNumeroCupomConsulta;
    // An empty number is stored as NULL, one to nine digits as a number, so "000123" becomes 123.
    // Anything else raises before the statement runs and leaves the row as it was.
    if (numero.empty())
      q.ParamByName("numero").SetValue(rtl::Variant::Null());
    else if (rtl::IsDigitName(numero, {1, 2, 3, 4, 5, 6, 7, 8, 9}))
      q.ParamByName("numero").SetAsFloat(std::stod(numero));
    else
      throw rtl::Exception("Número do cupom inválido no retorno da consulta do SAT: \"" + numero + "\"");
    q.ParamByName("serie").SetAsString(FSerie);
    // The reply's date and time are converted only for an authorised coupon, so an unusable time
    // can't stop a cancellation from being recorded.
    if (situacao == "A")
      q.ParamByName("data_autorizacao").SetAsDateTime(DataHora(FRetorno.FDataEmissao, FRetorno.FHoraEmissao));
    else
      q.ParamByName("data_autorizacao").SetValue(rtl::Variant::Null());
    q.ParamByName("id_cupom").SetAsString(FIdCupom);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Falha ao atualizar o cupom! ") + e.what());
  }
}

// Asks the SAT for the coupon by its id, turns the status into a state letter and writes it to the
// coupon row before returning. A status that is neither authorised nor cancelled leaves situacao
// empty, which enviarCFESat takes as not yet issued.
U_KORDA::TRetornoManager TSAT::ConsultarCFeSAT() {
  const std::string retorno =
      Requisicao("/EdocAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=" + net::UrlEncode(FIdCupom), nullptr);
  if (rtl::Trim(retorno).empty())
    throw rtl::Exception("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT");
  // Has its own exception type because enviarCFESat goes on to send only on this answer; any other
  // failure must stop the send, or a coupon already issued could be sent again. It is tested
  // before VerificarExcecaoSAT so that a reply containing both texts still gives this type.
  if (rtl::UpperCase(retorno).find("NENHUM REGISTRO FOI ENCONTRADO") != std::string::npos)
    throw TRegistroNaoEncontrado("O Cupom Consultado não foi encontrado no SAT.");
  FRetorno.VerificarExcecaoSAT(SemSenha(retorno));
  const std::string status = FRetorno.LerRetornoConsultaSAT(retorno);
  U_KORDA::TRetornoManager r;
  r.numero_documento = FRetorno.FNumeroCupom;
  r.chaveAcesso = FRetorno.FChave;
  if (status == kCupomAutorizado) {
    r.situacao = "A";
    r.codigoRetorno = "100";
    r.descricaoRetorno = "Autorizado o uso da CFe pelo SAT.";
  } else if (status == kCupomCancelado) {
    r.situacao = "C";
    r.codigoRetorno = "101";
    r.descricaoRetorno = "Cancelamento Homologado pelo SAT.";
  }
  // Only a sound key goes to the coupon row.
  if (!r.situacao.empty() && !ChaveValida(r.chaveAcesso))
    throw rtl::Exception("Chave de acesso inválida no retorno da consulta do SAT: \"" + r.chaveAcesso + "\"");
  AtualizarSituacaoCupom(r.situacao);
  return r;
}

// Sends the coupon and returns its state, printing it on success. The order guards against issuing
// twice: build the text, ask about an earlier send, store the text, post it, then query the
// result. The record must be the coupon this object was created for, since the text comes from
// rCFe and the database updates use FIdCupom.
U_KORDA::TRetornoManager TSAT::enviarCFESat(int vExisteCST900, Edoc::TNFCe& rCFe, data::TDataSet* q_Parametros,
                                            ui::TRichEdit* mmFita) {
  try {
    if (Id(rCFe.id_NFCe) != FIdCupom)
      throw rtl::Exception("O cupom " + Id(rCFe.id_NFCe) + " não é o cupom " + FIdCupom + " deste envio ao SAT.");
    GerarTX2Sat(vExisteCST900, rCFe, q_Parametros, mmFita);
    // A coupon sent before may have been issued although its answer never came back: the SAT is
    // asked first, and a coupon it already has is taken as it is.
    if (TX2Gravado()) {
      try {
        U_KORDA::TRetornoManager r = ConsultarCFeSAT();
        if (r.situacao == "A") ImprimirCFE(r.chaveAcesso);
        // Any known state ends the call: an authorised coupon was just printed again, a cancelled
        // one is returned without printing. Only an empty state or a coupon the SAT doesn't know
        // goes on to the send below.
        if (!r.situacao.empty()) return r;
      } catch (const TRegistroNaoEncontrado&) {
      }
    }
    // Kept before the request, so that a lost answer never loses the text that went out.
    const std::string tx2 = rCFe.NFCe->Text();
    GravarTX2Cupom(tx2);
    const std::string corpo = net::UrlEncode(tx2);
    const std::string retorno = Requisicao("/EdocAPIWeb/nfce/envia", &corpo);
    FRetorno.VerificarExcecaoSAT(SemSenha(retorno));
    // An empty reply passes the exception test above, and is caught here because the field reader
    // would otherwise blame the delimiter configuration for it.
    if (rtl::Trim(retorno).empty())
      throw rtl::Exception("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT");
    if (FRetorno.LerRetornoEnvioSAT(retorno) != kCupomAutorizado)
      throw rtl::Exception("Problema ao Enviar CFe ao SAT: " + SemSenha(retorno));
    // Key and protocol are copied now because the query that follows reads its own reply into the
    // same FRetorno and replaces the key.
    const std::string chave = FRetorno.FChave;
    const std::string protocolo = FRetorno.FProtocolo;
    // The reply to the send brings no number, date or time. This query supplies them and is also
    // the step that marks the coupon row as authorised.
    U_KORDA::TRetornoManager r = ConsultarCFeSAT();
    r.protocolo = protocolo;
    // If printing fails the caller gets an exception although the coupon is issued and its row
    // updated. Calling again then finds the stored text, takes the authorised coupon from the
    // query and prints it without a second send.
    ImprimirCFE(chave);
    return r;
  } catch (const std::exception& e) {
    throw rtl::Exception("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r" +
                         SemSenha(e.what()));
  }
}

// Asks for the cancellation by access key and reports the outcome in the record. A refusal isn't
// raised: situacao stays empty and the description carries status and reason, so callers must test
// situacao. The coupon row isn't changed here. The second parameter is ignored.
U_KORDA::TRetornoManager TSAT::CancelarCFESAT(const std::string& Chave_Acesso, const std::string&) {
  const std::string corpo = net::UrlEncode("chavenota=" + Chave_Acesso);
  const std::string retorno = Requisicao("/EdocAPIWeb/nfce/cancela", &corpo);
  FRetorno.VerificarExcecaoSAT(SemSenha(retorno));
  const std::string status = FRetorno.LerRetornoCancelamentoSAT(retorno);
  U_KORDA::TRetornoManager r;
  r.chaveAcesso = Chave_Acesso;
  if (status == kCupomCancelado) {
    r.situacao = "C";
    // The description still begins with the delimiter that opened it, as LerRetornoCancelamentoSAT
    // leaves it.
    r.descricaoRetorno = FRetorno.FDescricao;
    r.protocoloCancelamento = FRetorno.FProtocolo;
  } else {
    r.descricaoRetorno = "\r Problema ao Cancelar CFe pelo SAT. \r" + status + ": " + FRetorno.FDescricao;
  }
  return r;
}

// Prints in one of two ways. With print form "E" the SAT host prints by itself, and its reply is
// returned. With any other form the host gives the address of a PDF, which is downloaded and
// printed from here, and that address is returned. The result is thus not the same kind of text in
// both cases.
std::string TSAT::ImprimirCFE(const std::string& chaveAcesso) {
  try {
    const std::string chave = net::UrlEncode(chaveAcesso);
    if (FFormaImpressao == "E") {
      const std::string retorno = Requisicao(
          "/EdocAPIWeb/nfce/imprime?ChaveNota=" + chave + "&Url=0&ModoImpressao=impressora" +
              (FNomeImpressora.empty() ? std::string() : "&Impressora=" + net::UrlEncode(FNomeImpressora)) +
              "&quantidade=1",
          nullptr);
      FRetorno.VerificarExcecaoSAT(SemSenha(retorno));
      return retorno;
    }
    // Trimmed because the reply is used as an address and compared from its first character. The
    // comparison below includes the slash after the port; without it a base ending in port 80
    // would also match an address on port 8080.
    const std::string endereco =
        rtl::Trim(Requisicao("/EdocAPIWeb/nfce/imprime?ChaveNota=" + chave + "&Url=1&ModoImpressao=PDF", nullptr));
    FRetorno.VerificarExcecaoSAT(SemSenha(endereco));
    // The PDF is fetched only from the SAT host's own server: any other address is refused.
    if (endereco.rfind(EnderecoBase() + "/", 0) != 0)
      throw rtl::Exception("O endereço do PDF do cupom não é do servidor do SAT (" + EnderecoBase() + "): \"" +
                           SemSenha(endereco) + "\"");
    // The client still carries the cookie line of the previous request, with the user and
    // password. It is cleared so that the download goes without it; Requisicao sets it again for
    // the next call.
    FForm->IdHTTP1.Request.CustomHeaders.clear();
    std::string pdf;
    try {
      pdf = FForm->IdHTTP1.Get(endereco);
    } catch (const std::exception& e) {
      throw rtl::Exception(SemSenha(e.what()));
    }
    // An error page can arrive as an ordinary answer, so the opening PDF signature is tested
    // before anything goes to the printer.
    if (pdf.rfind("%PDF-", 0) != 0) throw rtl::Exception("O SAT não devolveu um PDF do cupom em \"" + endereco + "\"");
    // Created by the first PDF print and shared by all later ones; as a static object it lasts
    // until the process ends, when its destructor removes the folder and the files in it.
    static PastaImpressao pasta;
    TPdfCupom job("CF-e " + rtl::CheckDigitName(chaveAcesso, {44}, "Chave de acesso"), pdf);
    report::PrintSettings s;
    s.device = "Printer";
    // The print runs as part of a sale or a reprint, so it goes straight to the device without
    // asking the user.
    s.showPrintDialog = false;
    s.outputFolder = pasta.Caminho();
    report::Print(job, s);
    return endereco;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

}  // namespace U_SAT
