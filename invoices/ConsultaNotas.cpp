/*
 * Assembles SQL text as lists of lines and runs nothing itself. MainTable and Grid both go through
 * Lista, which joins two Ramo branches, ordinary invoices and returns to a supplier, with UNION
 * ALL and wraps them in layers that add counters, filter and sort. Both branches walk kColunas, so
 * their columns agree in number and order. The caller has to bind :EMPRESA, :DATA_INICIAL and
 * :DATA_FINAL, and KORDA.CLAUSULA_IN must hold the wanted values before a query is opened.
 * Documentos stands apart and fetches the stored XML of chosen documents.
 */
#include "invoices/ConsultaNotas.h"

namespace ConsultaNotas {
namespace {

// One column of the list: its expression in the branch of ordinary invoices and in the branch
// of returns to a supplier.
struct Coluna {
  // The alias in the result. Lista refers to ID_NOTA_FISCAL, SITUACAO_NOTA, DATA_EMISSAO and
  // NOTA_SAIDA by these names, so renaming one breaks the outer query, and a repeated name would
  // make such a reference ambiguous.
  const char* nome;
  // Must not be nullptr, as it also serves a return that has no expression of its own. A column
  // empty for ordinary invoices carries the SQL word NULL as text. The aliases F and ND do not
  // exist in this branch.
  const char* faturamento;
  // nullptr means the ordinary expression also serves the return, which differs from the text
  // "NULL", an empty column. ORIGEM, for instance, is read from N in one branch and is the
  // constant 'D' in the other.
  const char* devolucao;
};

// Partner columns come from the supplier in a return when the invoice names one, else from the
// customer; the freight ICMS is rounded to cents as the books carry it.
const Coluna kColunas[] = {
    {"SEQUENCIAL_NOTA_SAIDA", "N.SEQUENCIAL_NOTA_SAIDA", nullptr},
    {"SEQUENCIAL_LANCAMENTO", "N.SEQUENCIAL_LANCAMENTO", nullptr},
    {"NOTA_SAIDA", "N.NOTA_SAIDA", nullptr},
    {"SEQUENCIAL_PEDIDO", "N.SEQUENCIAL_PEDIDO", nullptr},
    {"CODIGO_EMPRESA", "N.CODIGO_EMPRESA", nullptr},
    {"ESPECIE", "N.ESPECIE", nullptr},
    {"SERIE", "N.SERIE", nullptr},
    {"DATA_SAIDA", "N.DATA_SAIDA", nullptr},
    {"DATA_EMISSAO", "N.DATA_EMISSAO", nullptr},
    {"TOTAL_PRODUTOS", "N.TOTAL_PRODUTOS", nullptr},
    {"VALOR_TOTAL", "N.VALOR_TOTAL", nullptr},
    {"OBSERVACOES", "N.OBSERVACOES", nullptr},
    {"DESCONTO", "N.DESCONTO", nullptr},
    {"FRETE", "N.FRETE", nullptr},
    {"DESPESAS_ACESSORIAS", "N.DESPESAS_ACESSORIAS", nullptr},
    {"OBSERVACOES_LIVROS_FISCAIS", "N.OBSERVACOES_LIVROS_FISCAIS", nullptr},
    {"OBSERVACAO_MANUAL_LIVRO", "N.OBSERVACAO_MANUAL_LIVRO", nullptr},
    {"OBSERVACOES_CORPO", "N.OBSERVACOES_CORPO", nullptr},
    {"OBSERVACOES_ADICIONAIS", "N.OBSERVACOES_ADICIONAIS", nullptr},
    {"QUANTIDADE_VOLUMES", "N.QUANTIDADE_VOLUMES", nullptr},
    {"ESPECIE_VOLUMES", "N.ESPECIE_VOLUMES", nullptr},
    {"MARCA", "N.MARCA", nullptr},
    {"SITUACAO", "N.SITUACAO", nullptr},
    {"PRORROGACAO_VENCIMENTO", "N.PRORROGACAO_VENCIMENTO", nullptr},
    {"DESCONTO_VALOR", "N.DESCONTO_VALOR", nullptr},
    {"SEQUENCIAL_ROMANEIO", "N.SEQUENCIAL_ROMANEIO", nullptr},
    {"TIPO_FRETE", "N.TIPO_FRETE", nullptr},
    {"SEQUENCIAL_TIPO_TRANSFERENCIA", "N.SEQUENCIAL_TIPO_TRANSFERENCIA", nullptr},
    {"NUMERO_LIVROS", "N.NUMERO_LIVROS", nullptr},
    {"CODIGO_EMPRESA_ORIGEM", "N.CODIGO_EMPRESA_ORIGEM", nullptr},
    {"SEQUENCIAL_DISPLAY", "N.SEQUENCIAL_DISPLAY", nullptr},
    {"DATA_CANCELAMENTO", "N.DATA_CANCELAMENTO", nullptr},
    {"SEQUENCIAL_TRANSPORTADORA", "N.SEQUENCIAL_TRANSPORTADORA", nullptr},
    {"USUARIO_CANCELAMENTO", "N.USUARIO_CANCELAMENTO", nullptr},
    {"SEQUENCIAL_CATEGORIA_PEDIDO", "N.SEQUENCIAL_CATEGORIA_PEDIDO", nullptr},
    {"PESO_BRUTO", "N.PESO_BRUTO", nullptr},
    {"PESO_LIQUIDO", "N.PESO_LIQUIDO", nullptr},
    {"ORIGEM", "N.ORIGEM", "'D'"},
    {"PLACA_VEICULO", "N.PLACA_VEICULO", nullptr},
    {"UF_PLACA", "N.UF_PLACA", nullptr},
    {"UF", "N.UF", nullptr},
    {"ID_PROPRIEDADE_RURAL", "N.ID_PROPRIEDADE_RURAL", nullptr},
    {"NOTA_MANUAL", "N.NOTA_MANUAL", nullptr},
    {"VALOR_IPI", "N.VALOR_IPI", nullptr},
    {"SELO_FISCAL", "N.SELO_FISCAL", nullptr},
    {"ID_ESPECIE_COBRANCA", "N.ID_ESPECIE_COBRANCA", nullptr},
    {"SEQUENCIAL_CONDICAO_PAGAMENTO", "N.SEQUENCIAL_CONDICAO_PAGAMENTO", nullptr},
    {"BLOQUEIA_INTEGRACAO", "N.BLOQUEIA_INTEGRACAO", nullptr},
    {"NUMERO_COMPLEMENTO", "N.NUMERO_COMPLEMENTO", nullptr},
    {"CODIGO_CLIENTE", "N.CODIGO_CLIENTE", nullptr},
    {"CODIGO_FORNECEDOR", "N.CODIGO_FORNECEDOR", nullptr},
    {"CHAVE_ACESSO_NFE", "N.CHAVE_ACESSO_NFE", nullptr},
    {"CODIGO_INDICE", "N.CODIGO_INDICE", nullptr},
    {"ID_NOTA_FISCAL_REFERENCIA", "N.ID_NOTA_FISCAL_REFERENCIA", nullptr},
    {"SEQUENCIAL_PDV", "N.SEQUENCIAL_PDV", nullptr},
    {"NUMERO_CUPOM_FISCAL", "N.NUMERO_CUPOM_FISCAL", nullptr},
    {"DATA_EMISSAO_CUPOM_FISCAL", "N.DATA_EMISSAO_CUPOM_FISCAL", nullptr},
    {"ID_NOTA_FISCAL", "N.ID_NOTA_FISCAL", nullptr},
    {"SELO_FISCAL_NUMERO", "N.SELO_FISCAL_NUMERO", nullptr},
    {"SELO_FISCAL_DIGITO", "N.SELO_FISCAL_DIGITO", nullptr},
    {"SELO_FISCAL_SERIE", "N.SELO_FISCAL_SERIE", nullptr},
    {"ALIQUOTA_FRETE", "DECODE(N.FRETE, NULL, 0, N.ALIQUOTA_FRETE)", nullptr},
    {"VALOR_ICMS_FRETE", "ROUND(N.FRETE * DECODE(N.FRETE, NULL, 0, N.ALIQUOTA_FRETE) / 100, 2)", nullptr},
    {"RAZAO_SOCIAL_FORNECEDOR", "NULL", "F.RAZAO_SOCIAL"},
    {"CODIGO_CLIENTE_FORNECEDOR", "C.CODIGO_CLIENTE",
     "DECODE(N.CODIGO_FORNECEDOR, NULL, C.CODIGO_CLIENTE, F.CODIGO_FORNECEDOR)"},
    {"NOME_CLIENTE_FORNECEDOR", "C.RAZAO_SOCIAL", "DECODE(N.CODIGO_FORNECEDOR, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL)"},
    {"RAZAO_SOCIAL_CLIENTE", "C.RAZAO_SOCIAL", "DECODE(N.CODIGO_FORNECEDOR, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL)"},
    {"CGC_CLIENTE", "C.CGC", "DECODE(N.CODIGO_FORNECEDOR, NULL, C.CGC, F.CGC)"},
    {"ESTADO_CLIENTE", "C.UF", "DECODE(N.CODIGO_FORNECEDOR, NULL, C.UF, F.UF)"},
    {"ENDERECO_CLIENTE", "C.ENDERECO || ' ' || C.NUMERO",
     "DECODE(N.CODIGO_FORNECEDOR, NULL, C.ENDERECO || ' ' || C.NUMERO, F.ENDERECO || ' ' || F.NUMERO)"},
    {"CIDADE_CLIENTE", "C.CIDADE", "DECODE(N.CODIGO_FORNECEDOR, NULL, C.CIDADE, F.CIDADE)"},
    {"BAIRRO_CLIENTE", "C.BAIRRO", "DECODE(N.CODIGO_FORNECEDOR, NULL, C.BAIRRO, F.BAIRRO)"},
    {"CEP_CLIENTE", "C.CEP", "DECODE(N.CODIGO_FORNECEDOR, NULL, C.CEP, F.CEP)"},
    {"INSCRICAO_CLIENTE", "C.INSCRICAO", "DECODE(N.CODIGO_FORNECEDOR, NULL, C.INSCRICAO, F.INSCRICAO)"},
    {"ENDERECO_COBRANCA_CLIENTE", "C.ENDERECO_COBRANCA",
     "DECODE(N.CODIGO_FORNECEDOR, NULL, C.ENDERECO_COBRANCA, NULL)"},
    {"CEP_COBRANCA_CLIENTE", "C.CEP_COBRANCA", "DECODE(N.CODIGO_FORNECEDOR, NULL, C.CEP_COBRANCA, NULL)"},
    {"ORGAO_PUBLICO", "C.ORGAO_PUBLICO", nullptr},
    {"SUFRAMA", "C.SUFRAMA", nullptr},
    {"DATA_VALIDADE_SUFRAMA", "C.DATA_VALIDADE_SUFRAMA", nullptr},
    {"DESCRICAO_CATEGORIA", "CP.DESCRICAO", nullptr},
    {"OPERACAO", "CP.OPERACAO", nullptr},
    {"GERA_ESTORNO_DEB_IND_DEVOLUCAO", "NVL(CP.GERA_ESTORNO_DEB_IND_DEVOLUCAO, 0)", nullptr},
    {"RAZAO_SOCIAL_TRANSPORTADORA", "T.RAZAO_SOCIAL", nullptr},
    {"DESCRICAO", "PR.DESCRICAO", nullptr},
    {"CODIGO_CONDICAO_PAGAMENTO", "CPG.CODIGO_CONDICAO_PAGAMENTO", nullptr},
    {"DESCRICAO_CONDICAO_PAGAMENTO", "CPG.DESCRICAO", nullptr},
    {"DESCRICAO_ESPECIE_COBRANCA", "EC.DESCRICAO", nullptr},
    {"NUMERO_PEDIDO", "P.NUMERO_PEDIDO", nullptr},
    {"EMISSAO_PEDIDO", "P.DATA_EMISSAO", nullptr},
    {"RAZAO_SOCIAL", "E.RAZAO_SOCIAL", nullptr},
    {"UF_EMPRESA", "E.UF", nullptr},
    {"EXIGE_BENEFICIO_FISCAL_ICMS", "NVL(E.EXIGE_BENEFICIO_FISCAL_ICMS, 0)", nullptr},
    {"DESCRICAO_UF", "UF.DESCRICAO", nullptr},
    {"DESCRICAO_INDICE", "I.DESCRICAO", nullptr},
    {"NUMERO_NOTA_REFERENCIADA", "NR.NOTA_SAIDA", nullptr},
    {"ESPECIE_REFERENCIADA", "NR.ESPECIE", nullptr},
    {"SERIE_REFERENCIADA", "NR.SERIE", nullptr},
    {"DATA_EMISSAO_REFERENCIADA", "NR.DATA_EMISSAO", nullptr},
    {"CODIGO_PDV", "PDV.CODIGO_PDV", nullptr},
    {"NOME_PDV", "PDV.NOME", nullptr},
    {"HISTORICO",
     "DECODE((SELECT COUNT(1) FROM KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA H WHERE H.SEQUENCIAL_NOTA_SAIDA = "
     "N.SEQUENCIAL_NOTA_SAIDA), 0, 0, 1)",
     nullptr},
    {"ID_NOTA_DEVOLUCAO", "0", "ND.ID_NOTA_DEVOLUCAO"},
    {"SITUACAO_DEV", "0",
     "(SELECT COUNT(*) FROM KORDA_MAT.ENTRADA_NOTA_DEVOLUCAO EN JOIN KORDA_MAT.ITEM_NOTA_DEVOLUCAO IT ON "
     "IT.ID_NOTA_DEVOLUCAO = EN.ID_NOTA_DEVOLUCAO AND IT.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA "
     "WHERE EN.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO)"},
    {"UF_CLIENTE_FORNECEDOR", "NULL",
     "NVL((SELECT CI.UF FROM KORDA_FIN.CEP CE JOIN KORDA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CE.CODIGO_CIDADE "
     "WHERE CE.CEP = PR.CEP), NVL(F.UF, C.UF))"},
    {"ENQUADRAMENTO", "NULL",
     "CASE WHEN (SELECT MAX(CNE.DEVOLUCAO) FROM KORDA_MAT.ENTRADA_NOTA_DEVOLUCAO EN JOIN KORDA_MAT.NOTA_ENTRADA NE ON "
     "NE.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA JOIN KORDA_MAT.CATEGORIA_NOTA_ENTRADA CNE ON "
     "CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA WHERE EN.ID_NOTA_DEVOLUCAO = "
     "ND.ID_NOTA_DEVOLUCAO) = 1 THEN CASE WHEN (SELECT SIMPLES_NACIONAL FROM KORDA_VEN.ENTIDADE WHERE ID_ENTIDADE = "
     "C.ID_ENTIDADE) = 1 THEN 2 WHEN (SELECT CONSUMIDOR_FINAL FROM KORDA_VEN.ENTIDADE WHERE ID_ENTIDADE = "
     "C.ID_ENTIDADE) = 1 THEN 1 ELSE 0 END ELSE CASE WHEN (SELECT SIMPLES_NACIONAL FROM KORDA_VEN.ENTIDADE WHERE "
     "ID_ENTIDADE = F.ID_ENTIDADE) = 1 THEN 2 ELSE 0 END END"},
    {"NATUREZA_ESTABELECIMENTO", "NULL", "NVL(F.NATUREZA_ESTABELECIMENTO, 0)"},
    {"SEQUENCIAL_CATEGORIA_ENTRADA", "NULL",
     "(SELECT MIN(NE.SEQUENCIAL_CATEGORIA_ENTRADA) FROM KORDA_MAT.ENTRADA_NOTA_DEVOLUCAO EN JOIN "
     "KORDA_MAT.NOTA_ENTRADA "
     "NE ON NE.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA WHERE EN.ID_NOTA_DEVOLUCAO = "
     "ND.ID_NOTA_DEVOLUCAO)"},
    {"SITUACAO_NOTA",
     "NVL(N.SITUACAO, DECODE((SELECT COUNT(1) FROM KORDA_MAT.NOTA_SAIDA_DIVERGENCIA DV WHERE DV.SEQUENCIAL_NOTA_SAIDA "
     "= "
     "N.SEQUENCIAL_NOTA_SAIDA), 0, 'P', 'D'))",
     nullptr},
    {"DESC_SITUACAO",
     "SUBSTR(CASE WHEN NFE.SITUACAO IS NOT NULL AND NFE.EMITENTE = 0 THEN KORDA_NFE.DESCRICAO_SITUACAO(NFE.SITUACAO, "
     "'NF') "
     "ELSE KORDA_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NS') END, 1, 255)",
     nullptr},
    {"DESC_FORMA_EMISSAO",
     "CASE WHEN NFE.SITUACAO IS NOT NULL AND NFE.EMITENTE = 0 THEN "
     "KORDA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(NFE.FORMA_EMISSAO, 1)) "
     "ELSE NULL END",
     nullptr},
    {"MODELO_DOCUMENTO", "NVL(MDN.CODIGO, MDC.CODIGO)", nullptr},
    {"VALIDA_CFOP", "NVL(MDN.VALIDA_CFOP, MDC.VALIDA_CFOP)", nullptr},
    {"CRIACAO", "NFE.USUARIO_CRIACAO || ' ' || TO_CHAR(NFE.DATA_CRIACAO, 'DD/MM/YYYY HH:MI')", nullptr},
    {"DESC_ORIGEM", "DECODE(N.ORIGEM, 'M', 'Avulsa', 'Faturamento')", "'Devolução'"},
};

// The shared joins of both branches; the supplier's and the return's come before them.
const char* kJuncoes[] = {
    "          JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA",
    "          JOIN KORDA_FIN.INDICE I ON I.CODIGO_INDICE = N.CODIGO_INDICE",
    "          LEFT JOIN KORDA_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL",
    "          LEFT JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD MDN ON MDN.ID_MODELO_DOCUMENTO_EFD = "
    "NFE.ID_MODELO_DOCUMENTO_EFD",
    "          LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = "
    "N.SEQUENCIAL_CATEGORIA_PEDIDO",
    "          LEFT JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD MDC ON MDC.ID_MODELO_DOCUMENTO_EFD = "
    "CP.ID_MODELO_DOCUMENTO_EFD",
    "          LEFT JOIN KORDA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA",
    "          LEFT JOIN KORDA_MAT.ESTADO UF ON UF.UF = N.UF",
    "          LEFT JOIN KORDA_MAT.NOTA_SAIDA NR ON NR.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL_REFERENCIA",
    "          LEFT JOIN KORDA_VEN.V_PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL",
    "          LEFT JOIN KORDA_VEN.CONDICAO_PAGAMENTO CPG ON CPG.SEQUENCIAL_CONDICAO_PAGAMENTO = "
    "N.SEQUENCIAL_CONDICAO_PAGAMENTO",
    "          LEFT JOIN KORDA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = N.ID_ESPECIE_COBRANCA",
    "          LEFT JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO",
    "          LEFT JOIN KORDA_FIN.PDV PDV ON PDV.SEQUENCIAL_PDV = N.SEQUENCIAL_PDV",
};

// The grid's agent: the order's representative and the name of that representative's entity.
const char* kJuncoesAgente[] = {
    "          LEFT JOIN KORDA_FIN.REPRESENTANTE REP ON REP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE",
    "          LEFT JOIN KORDA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = REP.ID_ENTIDADE",
};

// Appends one complete SELECT to l. UNION ALL pairs columns by position, so both branches have to
// be built with the same grade value.
void Ramo(std::vector<std::string>& l, bool devolucao, bool grade) {
  l.push_back("        SELECT");
  // Counted from the array itself, so a new row in kColunas reaches both branches without further
  // changes.
  size_t n = sizeof kColunas / sizeof kColunas[0];
  for (size_t i = 0; i < n; ++i) {
    const Coluna& c = kColunas[i];
    // For ESTADO_CLIENTE the ordinary branch writes "C.UF ESTADO_CLIENTE,"; the return branch
    // writes a DECODE that takes C.UF when N.CODIGO_FORNECEDOR is null and F.UF otherwise.
    const char* e = devolucao && c.devolucao ? c.devolucao : c.faturamento;
    l.push_back(std::string("               ") + e + " " + c.nome + ",");
  }
  // These columns need the ENT alias from kJuncoesAgente, added under the same flag below, and
  // Lista filters on CHAVE_ACESSO under that flag too.
  if (grade) {
    l.push_back("               NFE.CHAVE_ACESSO CHAVE_ACESSO,");
    l.push_back("               P.CODIGO_REPRESENTANTE CODIGO_AGENTE,");
    l.push_back("               ENT.NOME NOME_AGENTE,");
  }
  // Cuts one character from whichever line is last, so it has to stay after the optional grid
  // columns and before the FROM line.
  l.back().pop_back();  // no comma after the last column
  if (!devolucao) {
    l.push_back("          FROM KORDA_MAT.NOTA_SAIDA N");
    // An inner join: an ordinary invoice without a matching customer does not appear in the list.
    l.push_back("          JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE");
  } else {
    // The return row drives this branch, so an invoice linked to two returns with different
    // ID_NOTA_DEVOLUCAO is listed twice.
    l.push_back("          FROM KORDA_MAT.NOTA_DEVOLUCAO ND");
    l.push_back("          JOIN KORDA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA");
    // The supplier is found through the return, while the partner columns test the supplier on the
    // invoice. RAZAO_SOCIAL_FORNECEDOR can therefore be filled while NOME_CLIENTE_FORNECEDOR shows
    // the customer.
    l.push_back("          JOIN KORDA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = ND.CODIGO_FORNECEDOR");
    // An outer join here, since a return may name a supplier and no customer; an inner one would
    // drop it.
    l.push_back("          LEFT JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE");
  }
  // Order matters within and after this list: an alias must be joined before a later ON clause
  // uses it. MDN needs NFE, MDC needs CP, and the agent joins need P.
  for (const char* j : kJuncoes) l.push_back(j);
  if (grade)
    for (const char* j : kJuncoesAgente) l.push_back(j);
  l.push_back("         WHERE N.CODIGO_EMPRESA = :EMPRESA");
  // Both ends are included, but an Oracle DATE carries a time: an end of midnight on the 31st
  // leaves out an invoice stamped 10:00 that day.
  l.push_back("           AND N.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL");
  // Keeps an invoice with a return out of the ordinary branch. Without this it would show twice,
  // as DISTINCT cannot merge rows whose DESC_ORIGEM differs.
  if (!devolucao)
    l.push_back(
        "           AND NOT EXISTS (SELECT 1 FROM KORDA_MAT.NOTA_DEVOLUCAO D "
        "WHERE D.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA)");
}

// Nests three levels: X is the union, V adds CCE and SELECAO_EDOC, and the outermost SELECT
// filters and sorts. The filter sits outside because a WHERE clause cannot use an alias computed
// in its own SELECT.
std::vector<std::string> Lista(bool grade) {
  std::vector<std::string> l;
  l.push_back(grade ? "SELECT V.*" : "SELECT /*PRG #6751*/ V.*");
  // DISTINCT merges rows equal in every column, such as repeats from the outer joins. Oracle
  // refuses it on LOB columns, so none can be added to kColunas.
  l.push_back("  FROM (SELECT DISTINCT X.*,");
  // Counted for each row of X; an invoice with a null ID_NOTA_FISCAL matches nothing and gets 0.
  l.push_back(
      "               NVL((SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL_CCE CC "
      "WHERE CC.ID_NOTA_FISCAL = X.ID_NOTA_FISCAL), 0) CCE,");
  l.push_back("               0 SELECAO_EDOC");
  l.push_back("          FROM (");
  // The first branch gives the union its column names, so the aliases seen by the outer levels
  // come from here.
  Ramo(l, false, grade);
  l.push_back("        UNION ALL");
  Ramo(l, true, grade);
  l.push_back("               ) X) V");
  // The wanted letters are the CLAUSULA_IN rows with CHAVE 0; with none there the list is empty.
  // SITUACAO_NOTA is the computed value: an invoice with a null SITUACAO counts as 'D' when it has
  // divergence rows and as 'P' when it has none.
  l.push_back(" WHERE V.SITUACAO_NOTA IN (SELECT CARACTER FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0)");
  // Leaves out invoices whose electronic document is absent or has no access key yet. V has this
  // column just when grade is set.
  if (grade) l.push_back("   AND V.CHAVE_ACESSO IS NOT NULL");
  // Newest issue date first; within the same date the higher invoice number leads.
  l.push_back(" ORDER BY V.DATA_EMISSAO DESC, V.NOTA_SAIDA DESC");
  return l;
}

}  // namespace

// Lists invoices with or without an access key, and without the agent columns.
std::vector<std::string> MainTable() { return Lista(false); }

// Adds the access key and the agent's code and name to the same columns, and returns just invoices
// that have a key.
std::vector<std::string> Grid() { return Lista(true); }

// Takes the documents from the CLAUSULA_IN rows with CHAVE 22, a different key from the status
// filter of the lists. The model is tested first, so a document of model 65 gets type 1 even if a
// CT-e is linked; otherwise a CT-e gives 2 and the rest 0. Each element has to stay on its own
// line when the text is put together: the double-hyphen remarks run to the end of the line and
// would swallow the SQL after them.
std::vector<std::string> Documentos() {
  // The coupon's authority XML wins over the CT-e file, and that over the NF-e file; outer joins
  // as ANSI joins, the document model an inner join.
  return {" SELECT nvl(nvl(c.XML_SEFAZ,ct.ARQUIVO_CTE), nfe.ARQUIVO_NFE) XML",
          "      , nfe.chave_acesso",
          "      , case when mde.codigo in ('65') then",
          "             1 --cupom",
          "        when ct.id_cte is not null then",
          "             2 --cte",
          "        else",
          "          0 --nfe",
          "        end tipo_componente",
          "   FROM korda_nfe.nota_fiscal nfe",
          "   JOIN korda_fis.modelo_documento_efd mde ON nfe.id_modelo_documento_efd = mde.id_modelo_documento_efd",
          "   LEFT JOIN korda_mat.nota_saida ns ON nfe.id_nota_fiscal = ns.id_nota_fiscal",
          "   LEFT JOIN korda_pdv.cupom c ON ns.id_cupom = c.id_cupom",
          "   LEFT JOIN korda_fis.cte   ct ON ns.sequencial_nota_saida = ct.sequencial_nota_saida",
          "  WHERE nfe.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 22)"};
}

}  // namespace ConsultaNotas
