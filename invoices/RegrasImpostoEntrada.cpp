/*
 * Finds how the rate differential (DIFAL) of an incoming item is calculated and obtains its
 * figures from the database. FormaCalculoDifalEntrada picks the calculation form, which
 * BaseDifalEntrada and ValorDifalEntrada then take as an argument. The arithmetic runs in SQL: the
 * rate difference in a plain select, the base and the value in the package PKG_ITEM_ENTRADA. The
 * functions share no state; each opens its own query, and results pass from one to the next only
 * through the caller.
 */
#include "invoices/RegrasImpostoEntrada.h"

#include <initializer_list>
#include <utility>

#include "platform/db/Query.h"

namespace RegrasImpostoEntrada {

namespace {

// "S" when the automatic incoming taxes are on: a start is configured and the unified incoming
// invoice is active.
std::string EntradaAutomatica() {
  // The result is bound as ENTRADA_AUTOMATICA in the form query, where only "S" lets the parameter
  // table take part. A missing configuration row gives "N", and so does a null activation flag,
  // which NVL turns into 0.
  db::TQuery q("Data_Base");
  q.SQL.Add("SELECT NVL(C.ATIVA_NOTA_ENTRADA_UNIFICADA,0) ATIVA_NOTA_ENTRADA_UNIFICADA ");
  q.SQL.Add("     , TRIM(C.INICIO_IMPOSTO_ENTRADA_AUTO) INICIO_IMPOSTO_ENTRADA_AUTO ");
  q.SQL.Add("  FROM KORDA.CONFIG_KORDA C ");
  q.Open();
  if (q.IsEmpty()) return "N";
  // The start is tested only for being filled in; its content is not compared with the entry date
  // here.
  bool inicio = !q.FieldByName("INICIO_IMPOSTO_ENTRADA_AUTO")->IsNull() &&
                !q.FieldByName("INICIO_IMPOSTO_ENTRADA_AUTO")->AsString().empty();
  return inicio && q.FieldByName("ATIVA_NOTA_ENTRADA_UNIFICADA")->AsFloat() > 0 ? "S" : "N";
}

}  // namespace

// Three sources compete in one statement, and the lowest ORDEM wins: the ICMS parameter table (0
// to 7), the material's fiscal classification when flagged as an exception to the DIFAL rule (9),
// and the supplier (10). With the automatic taxes off the first source yields nothing, so the
// classification or the supplier decides.
std::string FormaCalculoDifalEntrada(const std::string& codigoSituacaoTributaria, const std::string& ufOrigem,
                                     const std::string& ufDestino, double codigoFornecedor, double codigoMaterial,
                                     double sequencialCategoriaEntrada, double naturezaEstabelecimento,
                                     double enquadramento, double idClassificacaoFiscal, double codigoNaturezaOperacao,
                                     rtl::TDateTime dataEntrada) {
  std::string automatica = EntradaAutomatica();
  db::TQuery q("Data_Base");
  // In the parameter table, null or 0 on either side, row or invoice, matches anything for
  // establishment nature, tax regime, classification, CFOP and tax situation; states and entry
  // category must match exactly. ORDEM ranks a row by which of the first three it fills in: nature
  // plus classification gives 2 and beats nature alone, which gives 4. CFOP and tax situation
  // filter but do not rank. A null start or end date leaves that side open, and both ends are
  // inclusive because the time of day is cut off.
  for (const char* l : {
           "SELECT R.DIFAL_FORMA_CALCULO FROM ( ",
           "  SELECT P.DIFAL_FORMA_CALCULO ",
           "       , CASE WHEN NVL(P.NATUREZA_ESTABELECIMENTO,0) <> 0 AND NVL(P.ENQUADRAMENTO_ESTABELECIMENTO,0) <> 0 ",
           "                   AND NVL(P.ID_CLASSIFICACAO_FISCAL,0) <> 0 THEN 0 ",
           "              WHEN NVL(P.NATUREZA_ESTABELECIMENTO,0) <> 0 AND NVL(P.ENQUADRAMENTO_ESTABELECIMENTO,0) <> 0 "
           "THEN 1 ",
           "              WHEN NVL(P.NATUREZA_ESTABELECIMENTO,0) <> 0 AND NVL(P.ID_CLASSIFICACAO_FISCAL,0) <> 0 THEN "
           "2 ",
           "              WHEN NVL(P.ENQUADRAMENTO_ESTABELECIMENTO,0) <> 0 AND NVL(P.ID_CLASSIFICACAO_FISCAL,0) <> 0 "
           "THEN 3 ",
           "              WHEN NVL(P.NATUREZA_ESTABELECIMENTO,0) <> 0 THEN 4 ",
           "              WHEN NVL(P.ID_CLASSIFICACAO_FISCAL,0) <> 0 THEN 5 ",
           "              WHEN NVL(P.ENQUADRAMENTO_ESTABELECIMENTO,0) <> 0 THEN 6 ",
           "              ELSE 7 END ORDEM ",
           "    FROM KORDA_FIS.PARAMETRO_IMP_ENT_ICMS P ",
           "   WHERE (NVL(P.NATUREZA_ESTABELECIMENTO,0) = 0 OR NVL(:NATUREZA_ESTABELECIMENTO,0) = 0 ",
           "          OR P.NATUREZA_ESTABELECIMENTO = :NATUREZA_ESTABELECIMENTO) ",
           "     AND (NVL(P.ENQUADRAMENTO_ESTABELECIMENTO,0) = 0 OR NVL(:ENQUADRAMENTO,0) = 0 ",
           "          OR P.ENQUADRAMENTO_ESTABELECIMENTO = :ENQUADRAMENTO) ",
           "     AND (NVL(P.ID_CLASSIFICACAO_FISCAL,0) = 0 OR NVL(:ID_CLASSIFICACAO_FISCAL,0) = 0 ",
           "          OR P.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL) ",
           "     AND (NVL(P.CODIGO_NATUREZA_OPERACAO,0) = 0 OR NVL(:CODIGO_NATUREZA_OPERACAO,0) = 0 ",
           "          OR P.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO) ",
           "     AND (NVL(P.CODIGO_SITUACAO_TRIBUTARIA,'0') = '0' OR NVL(:CODIGO_SITUACAO_TRIBUTARIA,'0') = '0' ",
           "          OR P.CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA) ",
           "     AND TRUNC(:DATA_ENTRADA) >= NVL(P.DATA_INICIAL, TRUNC(:DATA_ENTRADA)) ",
           "     AND TRUNC(:DATA_ENTRADA) <= NVL(P.DATA_FINAL, TRUNC(:DATA_ENTRADA)) ",
           "     AND P.UF_ORIGEM = :UF_ORIGEM ",
           "     AND P.UF_DESTINO = :UF_DESTINO ",
           "     AND P.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA ",
           "     AND :ENTRADA_AUTOMATICA = 'S' ",
           "  UNION ALL ",
           "  SELECT CF.FORMA_CALCULO_DIFAL, 9 ",
           "    FROM KORDA_MAT.MATERIAL M, KORDA_FIS.CLASSIFICACAO_FISCAL CF ",
           "   WHERE M.ID_CLASSIFICACAO_FISCAL = CF.ID_CLASSIFICACAO_FISCAL ",
           "     AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL ",
           "     AND CF.POSSUI_EXCECAO_REGRA_DIFAL = 1 ",
           "  UNION ALL ",
           "  SELECT F.FORMA_CALCULO_DIFAL, 10 ",
           "    FROM KORDA_MAT.FORNECEDOR F ",
           "   WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR ",
           ") R ",
           "ORDER BY R.ORDEM ",
       })
    q.SQL.Add(l);
  // Each name is bound once although the statement repeats most of them. Passing 0 for the nature,
  // regime, classification or CFOP drops that filter instead of looking for rows holding 0.
  q.ParamByName("NATUREZA_ESTABELECIMENTO").SetAsFloat(naturezaEstabelecimento);
  q.ParamByName("ENQUADRAMENTO").SetAsFloat(enquadramento);
  q.ParamByName("ID_CLASSIFICACAO_FISCAL").SetAsFloat(idClassificacaoFiscal);
  q.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(codigoNaturezaOperacao);
  q.ParamByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString(codigoSituacaoTributaria);
  q.ParamByName("DATA_ENTRADA").SetAsDateTime(dataEntrada);
  q.ParamByName("UF_ORIGEM").SetAsString(ufOrigem);
  q.ParamByName("UF_DESTINO").SetAsString(ufDestino);
  q.ParamByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(sequencialCategoriaEntrada);
  q.ParamByName("ENTRADA_AUTOMATICA").SetAsString(automatica);
  // The material and the supplier serve only the two fallback branches; they do not narrow the
  // parameter table.
  q.ParamByName("CODIGO_MATERIAL").SetAsFloat(codigoMaterial);
  q.ParamByName("CODIGO_FORNECEDOR").SetAsFloat(codigoFornecedor);
  q.Open();
  // "U" is returned only when none of the three sources has a row. A row whose form is null still
  // counts as found, so it does not lead to "U".
  if (q.IsEmpty()) return "U";
  // Only the first row is read, so the ORDER BY is what makes the most specific rule win.
  return q.FieldByName("DIFAL_FORMA_CALCULO")->AsString();
}

// The sign is dropped, so the argument order does not affect the result: 18 and 12 give 6, and so
// do 12 and 18.
double DiferencaAliquotaIcms(double aliquota, double aliquotaOrigem) {
  db::TQuery q("Data_Base");
  q.SQL.Add("SELECT  ABS(NVL(:ALIQUOTA_ICMS,0) - NVL(:ALIQUOTA_ICMS_ORIGEM,0))DIFERENCIAL_ALIQUOTA ");
  q.SQL.Add("  FROM KORDA.DUAL ");
  q.ParamByName("ALIQUOTA_ICMS").SetAsFloat(aliquota);
  q.ParamByName("ALIQUOTA_ICMS_ORIGEM").SetAsFloat(aliquotaOrigem);
  q.Open();
  return q.IsEmpty() ? 0 : q.FieldByName("DIFERENCIAL_ALIQUOTA")->AsFloat();
}

namespace {

// One value of the incoming-item package, selected from KORDA.DUAL with the form and the numbers
// bound by name; 0 when no row.
double ValorPacote(std::initializer_list<const char*> linhas, const std::string& forma,
                   std::initializer_list<std::pair<const char*, double>> numeros, const char* coluna) {
  // The caller's lines hold the whole select list and the FROM is added here, so they must not
  // bring their own. The names in `numeros` must match the placeholders in those lines, and
  // `coluna` must match the select's alias.
  db::TQuery q("Data_Base");
  for (const char* l : linhas) q.SQL.Add(l);
  q.SQL.Add("  FROM KORDA.DUAL ");
  // Bound for every call, so each statement passed in has to contain this placeholder.
  q.ParamByName("p_forma_calculo_difal").SetAsString(forma);
  for (auto [nome, valor] : numeros) q.ParamByName(nome).SetAsFloat(valor);
  q.Open();
  return q.IsEmpty() ? 0 : q.FieldByName(coluna)->AsFloat();
}

}  // namespace

// The caller supplies the form and the rate difference; neither is looked up here. `liberaBase`
// and `baseDada` are handed to the package function unchanged, and how they affect the base is
// decided there.
double BaseDifalEntrada(const std::string& forma, double valorMercadoria, double diferencialAliquota,
                        double aliquotaEstadoOrigem, double aliquotaIcmsInterno, double liberaBase, double baseDada) {
  // The package function receives its arguments by position, so the order of the placeholders in
  // the text matters. The order of the name and value pairs below does not, because they are bound
  // by name.
  return ValorPacote({"SELECT KORDA_MAT.PKG_ITEM_ENTRADA.calcula_base_dif_aliquota(:p_forma_calculo_difal, ",
                      "       :p_valor_mercadoria, :p_diferencial_aliquota, :p_aliquota_estado_origem, ",
                      "       :p_aliquota_icms_interno, :p_libera_base_dif_aliquota, :p_base_diferencial_aliquota) ",
                      "       base_diferencial_aliquota "},
                     forma,
                     {{"p_valor_mercadoria", valorMercadoria},
                      {"p_diferencial_aliquota", diferencialAliquota},
                      {"p_aliquota_estado_origem", aliquotaEstadoOrigem},
                      {"p_aliquota_icms_interno", aliquotaIcmsInterno},
                      {"p_libera_base_dif_aliquota", liberaBase},
                      {"p_base_diferencial_aliquota", baseDada}},
                     "base_diferencial_aliquota");
}

// `baseDifal` is used as given and not recalculated, so a base from BaseDifalEntrada has to be
// obtained before this call.
double ValorDifalEntrada(const std::string& forma, double valorMercadoria, double diferencialAliquota,
                         double aliquotaEstadoOrigem, double aliquotaIcmsInterno, double baseDifal) {
  // The positions differ from the base function's: here the base comes before the rate difference,
  // and the internal rate comes before the origin state's rate. Copying the argument list from one
  // call to the other would swap the two rates without any error, since both are plain numbers.
  return ValorPacote({"SELECT KORDA_MAT.PKG_ITEM_ENTRADA.calcula_valor_dif_aliquota(:p_forma_calculo_difal, ",
                      "       :p_valor_mercadoria, :p_base_diferencial_aliquota, :p_diferencial_aliquota, ",
                      "       :p_aliquota_icms_interno, :p_aliquota_estado_origem) Valor_Diferencial_Aliquota "},
                     forma,
                     {{"p_valor_mercadoria", valorMercadoria},
                      {"p_base_diferencial_aliquota", baseDifal},
                      {"p_diferencial_aliquota", diferencialAliquota},
                      {"p_aliquota_icms_interno", aliquotaIcmsInterno},
                      {"p_aliquota_estado_origem", aliquotaEstadoOrigem}},
                     "Valor_Diferencial_Aliquota");
}

}  // namespace RegrasImpostoEntrada
