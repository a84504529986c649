// The item part of the invoice header editor: the four item tabs, the item queries with their
// update statements and display formats, the record hooks that run inside the item editors' save,
// and the services those editors call.
#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "frame/U_KORDA.h"
#include "invoices/EditorItem.h"
#include "invoices/NaturezaOperacaoSaida.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "invoices/U_NotasFiscaisAvulsasItensDetalhe.h"
#include "invoices/U_NotasFiscaisFaturamentoItensDetalhe.h"
#include "invoices/U_NotasFiscaisDevolucaoItensDetalhe.h"
#include "invoices/U_NotasFiscaisGadoItensDetalhe.h"
#include "platform/db/StoredProc.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_NotasFiscaisDetalhe {
namespace {

// Columns in the order given, several lists one after the other.
template <size_t... N>
constexpr std::array<const char*, (N + ...)> Junta(const std::array<const char*, N>&... listas) {
  // The empty braces null every slot first, so the array is fully initialised as a constant
  // expression needs. The result's size is the sum of the sizes of the lists passed, worked out by
  // the compiler.
  std::array<const char*, (N + ...)> r{};
  // Next free slot. The comma fold runs its terms left to right, so each list starts where the one
  // before it ended: the billing item's lists of 27, 12, 2, 9 and 15 names land at 0, 27, 39, 41
  // and 50, 65 names in all.
  size_t i = 0;
  ((std::copy(listas.begin(), listas.end(), r.begin() + static_cast<std::ptrdiff_t>(i)), i += N), ...);
  return r;
}

// The IPI, PIS and COFINS columns and the DIFAL columns, the same in the billing and stand-alone items.
constexpr std::array<const char*, 12> kColunasIpiPisCofins{
    "SITUACAO_TRIBUTARIA_IPI",    "BASE_CALCULO_IPI",    "ALIQUOTA_IPI_NFE",           "VALOR_IPI_NFE",
    "SITUACAO_TRIBUTARIA_PIS",    "BASE_CALCULO_PIS",    "ALIQUOTA_PERCENTUAL_PIS",    "VALOR_PIS_NFE",
    "SITUACAO_TRIBUTARIA_COFINS", "BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"};
// A name added here enters both the select and the update of the billing item and of the
// stand-alone item, so both tables need the column. The array's size has to match the number of
// names: a larger size leaves null pointers at the end, which Colunas and Lista would turn into
// strings.
constexpr std::array<const char*, 9> kColunasDifal{
    "BASE_CALCULO_ICMS_UF_DESTINO", "ALIQUOTA_ICMS_INTER",        "ALIQ_ICMS_INTERNA_UF_DESTINO",
    "PERCENTUAL_COMBATE_POBREZA",   "PERCENTUAL_ICMS_INTER_PART", "VALOR_COMBATE_POBREZA",
    "VALOR_ICMS_INTER_UF_DESTINO",  "VALOR_ICMS_INTER_UF_REM",    "ALIQ_INT_REDUCAO_DEST_DIFAL"};

// The columns of a billing item that the statement reads as stored (the quantity, the total and
// the NCM are its own expressions).
constexpr auto kColunasItemSaida = Junta(
    std::array<const char*, 27>{"ID_ITEM_SAIDA_PRODUTO",
                                "SEQUENCIAL_NOTA_SAIDA",
                                "SEQUENCIAL_PRODUTO",
                                "PESO",
                                "VALOR_UNITARIO",
                                "VALOR_UNITARIO_PAUTA",
                                "TIPO_UNIDADE_MEDIDA",
                                "DESCONTO",
                                "SEQUENCIAL_CONTA_CORRENTE",
                                "CODIGO_NATUREZA_OPERACAO",
                                "ALIQUOTA_ICMS",
                                "ALIQUOTA_IPI",
                                "ALIQUOTA_REDUCAO",
                                "CODIGO_SITUACAO_TRIBUTARIA",
                                "BASE_CALCULO",
                                "SITUACAO_TRIBUTARIA_ICMS",
                                "BASE_CALCULO_ICMS",
                                "MODALIDADE_ICMS",
                                "ALIQUOTA_ICMS_NFE",
                                "VALOR_ICMS_NFE",
                                "AGREGAR_IPI_ICMS",
                                "MODALIDADE_ICMS_ST",
                                "BASE_CALCULO_ICMS_ST",
                                "ALIQUOTA_ICMS_ST",
                                "ALIQUOTA_REDUCAO_ICMS_ST",
                                "VALOR_ICMS_ST",
                                "ANULACAO_PROPORCIONAL"},
    kColunasIpiPisCofins, std::array<const char*, 2>{"ID_NATUREZA_RECEITA_PIS_COFINS", "VALOR_FRETE"}, kColunasDifal,
    std::array<const char*, 15>{"FORMA_CALCULO_DIFAL", "FORMATO_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO",
                                "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO",
                                "OPERACAO_ST_DIEF", "ICMS_DIFERIDO", "ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO_ICMS",
                                "MOTIVO_DESONERACAO_ICMS", "COD_AJUSTE_ICMS_DESONERADO", "POSSUI_RESOLUCAO_ICMS_SEFAZ",
                                "CODIGO_UNIDADE_MEDIDA", "PERCENTUAL_DESTINO"});
// The monophasic fuel columns, 0 when empty (the reason of the ad-rem reduction, 9).
const char* const kColunasMonofasicas[] = {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN",
                                           "VICMSMONOOP",  "VICMSMONODIF",   "QBCMONORET",
                                           "ADREMICMSRET", "VICMSMONORET",   "PERCENTUAL_INDICE_MISTURA"};

// The stand-alone item's columns as stored (the description, kind, rate and flags are expressions).
constexpr auto kColunasItemServico = Junta(
    std::array<const char*, 28>{"SEQUENCIAL_ITEM_NOTA_SERVICO",
                                "SEQUENCIAL_NOTA_SAIDA",
                                "ID_ESPECIE_GADO",
                                "CODIGO_UNIDADE_MEDIDA",
                                "QUANTIDADE",
                                "PESO",
                                "VALOR_UNITARIO",
                                "VALOR_UNITARIO_PAUTA",
                                "VALOR_TOTAL",
                                "CODIGO_PRODUTO",
                                "SEQUENCIAL_PRODUTO",
                                "CODIGO_MATERIAL",
                                "REDUCAO_BASE_ICMS",
                                "REDUCAO_BASE_ICMS_ST",
                                "ALIQUOTA_DESONERACAO",
                                "VALOR_DESONERACAO",
                                "MOTIVO_DESONERACAO_ICMS",
                                "COD_AJUSTE_ICMS_DESONERADO",
                                "INSS",
                                "IRRF",
                                "ISS",
                                "IPI",
                                "ICMS",
                                "IPI_VALOR",
                                "DESCONTO_PERCENTUAL",
                                "DESCONTO_VALOR",
                                "DESPESAS_ACESSORIAS",
                                "ID_NATUREZA_RECEITA_PIS_COFINS"},
    kColunasDifal,
    std::array<const char*, 8>{"SITUACAO_TRIBUTARIA_ICMS", "MODALIDADE_ICMS", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE",
                               "MODALIDADE_ICMS_ST", "BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "VALOR_ICMS_ST"},
    kColunasIpiPisCofins,
    std::array<const char*, 5>{"CODIGO_NATUREZA_OPERACAO", "CODIGO_NCM", "OPERACAO_ST_DIEF", "FORMA_CALCULO_DIFAL",
                               "PERCENTUAL_DESTINO"});

// The return item columns the update writes from the fields of the same names.
const char* const kColunasItemDevolucao[] = {
    "CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "CODIGO_UNIDADE_DIGITADA", "QUANTIDADE_DIGITADA", "QUANTIDADE",
    "VALOR_UNITARIO", "SITUACAO_TRIBUTARIA_ICMS", "SITUACAO_TRIBUTARIA_IPI", "MODALIDADE_ICMS", "BASE_CALCULO_ICMS",
    "ALIQUOTA_ICMS_NFE", "VALOR_ICMS_NFE", "REDUCAO_BASE_ICMS", "MODALIDADE_ICMS_ST", "BASE_CALCULO_ICMS_ST",
    "ALIQUOTA_ICMS_ST", "VALOR_ICMS_ST", "BASE_CALCULO_IPI", "ALIQUOTA_IPI_NFE", "VALOR_IPI_NFE",
    "SITUACAO_TRIBUTARIA_PIS", "ALIQUOTA_PERCENTUAL_PIS", "BASE_CALCULO_PIS", "VALOR_PIS_NFE", "BASE_CALCULO_COFINS",
    "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", "CODIGO_NCM", "DIFAL_BASE_ICMS_DESTINO",
    "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
    "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_PERCENTUAL_POBREZA", "DIFAL_VALOR_COMBATE_POBREZA", "DIFAL_VALOR_ICMS_INICIO",
    "DIFAL_ALIQUOTA_INTERESTADUAL", "OPERACAO_ST_DIEF", "ICMS_DIFERIDO", "FORMA_CALCULO_DIFAL",
    // What the editor computes for monophasic fuel and the highlighted ICMS is written too.
    "VALOR_ICMS_DESTACADO_NFE", "QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "VICMSMONOOP", "VICMSMONODIF",
    "QBCMONORET", "ADREMICMSRET", "VICMSMONORET", "MOTREDADREM", "PERCENTUAL_INDICE_MISTURA", "PERCENTUAL_DESTINO",
    "ST_NOTA_ENTRADA_PIS_COFINS"};

// "alias.COL" for each column.
std::string Colunas(const char* alias, std::initializer_list<const char* const*> inicioFim) {
  // The select list is built from a plain pointer range, so it takes a joined array whatever its
  // size. With alias "I" and the names PESO and DESCONTO the result is "I.PESO, I.DESCONTO"; an
  // empty range gives an empty string.
  std::string s;
  // The list must hold exactly two pointers, the first name and one past the last, because both
  // are read by index below without a check.
  auto it = inicioFim.begin();
  for (const char* const* c = it[0]; c != it[1]; ++c) s += std::string(s.empty() ? "" : ", ") + alias + "." + *c;
  return s;
}

// An update statement by key: `col = :col` for each column, or the expression given for it.
std::vector<std::string> Atualizacao(const std::string& tabela, const std::vector<std::string>& colunas,
                                     const std::map<std::string, std::string>& expressoes, const std::string& chave) {
  // The statement is returned as lines, ready for DefineSql. For table T, column A, expression B =
  // NVL(:B, 0) and key K they read: update T set, A = :A, B = NVL(:B, 0), where K = :OLD_K. Table,
  // column and expression texts go in as they are, so they must be fixed names from the code and
  // not typed values.
  std::vector<std::string> l{"update /*PRG #6753*/ " + tabela + " set"};
  std::vector<std::string> partes;
  // The parameter carries the column's own name, so the item query must return a field of that
  // name for its value to be found.
  for (auto& c : colunas) partes.push_back(c + " = :" + c);
  // The expressions follow the plain columns, in alphabetical order since they come from a map. A
  // column must not be in both lists, or it would be set twice and Oracle refuses the statement;
  // that is why the callers take such columns out with Lista first.
  for (auto& [c, e] : expressoes) partes.push_back(c + " = " + e);
  // Each line but the last ends in a comma, so the where clause can follow directly.
  for (size_t i = 0; i < partes.size(); ++i) l.push_back("       " + partes[i] + (i + 1 < partes.size() ? "," : ""));
  // The OLD_ prefix refers to the key as it was read, so the row is found by that and not by what
  // the record holds after the edit.
  l.push_back(" where " + chave + " = :OLD_" + chave);
  return l;
}

// Clearing first lets the same list be filled again without the new statement being appended to
// the old one.
void DefineSql(rtl::TStringList& sql, const std::vector<std::string>& linhas) {
  sql.Clear();
  for (auto& l : linhas) sql.Add(l);
}

// Copies a column list as strings, leaving out the names in `fora`. Atualizacao's callers use it
// to drop keys, columns that are not saved and columns that get an expression instead.
template <class C>
std::vector<std::string> Lista(const C& a, std::initializer_list<const char*> fora = {}) {
  std::vector<std::string> v;
  for (const char* c : a) {
    bool excluida = false;
    // One side is made a string so that the texts are compared and not the pointers. Case counts,
    // so the exclusions must be spelled exactly as in the column arrays; a misspelt one excludes
    // nothing and raises no error.
    for (const char* f : fora) excluida = excluida || std::string(f) == c;
    if (!excluida) v.push_back(c);
  }
  return v;
}

// Display formats: the named ones, then `resto` for the other value, rate and base columns.
void Formatos(db::TQuery& q, const std::vector<std::pair<const char*, std::vector<const char*>>>& formatos,
              const std::string& resto) {
  // Names that already got an explicit format. They are kept in upper case, and looked up in upper
  // case, so the spelling the database returns does not matter.
  std::map<std::string, bool> feitos;
  for (auto& [formato, campos] : formatos)
    for (const char* c : campos)
      if (auto* f = q.FindField(c)) {
        // A name the query does not return was skipped by FindField, which lets the queries share
        // format lists. When a name appears in two entries, the later entry wins.
        f->SetDisplayFormat(formato);
        feitos[rtl::UpperCase(c)] = true;
      }
  // The second pass covers what was not named. With ",0.00" as `resto`, a numeric
  // BASE_CALCULO_ICMS gets two decimals through its BASE_ prefix, while ALIQUOTA_ICMS_NFE, named
  // with ",0.0000", keeps its four.
  for (int i = 0; i < q.FieldCount(); ++i) {
    data::TField* f = q.Fields(i);
    std::string n = rtl::UpperCase(f->FieldName());
    // Without this check the general format would overwrite the specific one, since most of the
    // named fields also begin with one of the prefixes below.
    if (feitos.count(n)) continue;
    for (const char* p : {"VALOR_", "BASE_", "ALIQUOTA_", "ALIQ_", "PERCENTUAL_", "PRECO_", "DIFAL_"})
      if (n.rfind(p, 0) == 0 &&
          (f->DataType() == data::ftFloat || f->DataType() == data::ftBCD || f->DataType() == data::ftInteger)) {
        // Reached only by a field whose name starts with a prefix and whose type is numeric; a
        // text field with such a name keeps its display as it is.
        f->SetDisplayFormat(resto);
        break;
      }
  }
}

using EditorItem::EmEdicao;
using EditorItem::Numero;

// The deferred-ICMS limits of an item (0 to 100).
void ValidaDiferido(data::TDataSet& q) {
  // Both limits are accepted: 0 and 100 pass, 100.5 gets the first message and -1 the second.
  double d = Numero(q, "ICMS_DIFERIDO");
  const char* msg = d > 100 ? "Atenção! Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"
                    : d < 0
                        ? "Atenção! Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"
                        : nullptr;
  if (!msg) return;
  // The message is shown before the exception because EAbort is the silent exception of the
  // runtime library: it stops the operation without a message of its own. Raised from a BeforePost
  // hook, it keeps the record from being posted.
  ui::Application()->MessageBox(msg, "Atenção", ui::MB_ICONERROR);
  throw rtl::EAbort();
}

void ValidaIcmsSt(data::TDataSet& q) {
  // Zero is accepted; only a value below it stops the post, in the same way as ValidaDiferido.
  if (Numero(q, "VALOR_ICMS_ST") >= 0) return;
  ui::MessageDlg("O Valor do imposto ICMS-ST não pode ser negativo! Por favor verifique!", ui::TMsgDlgType::mtError,
                 ui::mbOK);
  throw rtl::EAbort();
}

// Negative DIFAL values of an item become 0.
void ZeraDifalNegativo(data::TDataSet& q) {
  // The fields are written, so the record must be in edit, as it is in the BeforePost hooks that
  // call this. A value of -35.20 is saved as 0 and the user is not told; zero and positive values
  // are left untouched.
  for (const char* c : {"VALOR_ICMS_INTER_UF_REM", "VALOR_ICMS_INTER_UF_DESTINO", "VALOR_COMBATE_POBREZA"})
    if (Numero(q, c) < 0) q.FieldByName(c)->SetAsFloat(0);
}

// The tariff price of a product (by key or by code), 0 when there is none.
double PrecoPauta(const char* coluna, const char* parametro, double valor, bool porCodigo) {
  // One statement serves two lookups. By key it filters I.sequencial_produto directly; by code it
  // joins the product table and filters P.codigo_produto. `coluna` is put into the text and
  // carries the colon, such as ":codigo_produto", while `parametro` is the same name without it,
  // so the two must agree.
  db::TQuery q("Data_Base");
  q.SQL.Add("SELECT /*PRG #6753*/ I.preco");
  q.SQL.Add("  FROM korda_ven.item_preco I,");
  q.SQL.Add("       korda.config_korda C");
  if (porCodigo) q.SQL.Add("     , korda_ven.produto P");
  // By code, this line becomes the join between price and product, and the code itself is filtered
  // by the line added next.
  q.SQL.Add(std::string(" WHERE I.sequencial_produto      = ") + (porCodigo ? "P.sequencial_produto" : coluna));
  if (porCodigo) q.SQL.Add(std::string("   AND P.codigo_produto = ") + coluna);
  // Only the table that the configuration names as the tariff table counts; prices of the product
  // in other tables are ignored.
  q.SQL.Add("   AND I.sequencial_tabela_preco = C.tabela_pauta");
  // A stored price of 0 is treated as no price, so both cases give the caller 0.
  q.SQL.Add("   AND I.preco                   > 0");
  q.ParamByName(parametro).SetAsFloat(valor);
  q.Open();
  // The first row is taken, with no order asked for; it is the one price as long as the product
  // appears once in that table.
  return q.IsEmpty() ? 0 : q.Fields(0)->AsFloat();
}

}  // namespace

// Builds the billing item query in one of two forms. With `metodoC` there is one select,
// quantities come as stored and the product's billing description is preferred. Without it, items
// with lots and items without lots are read by two selects joined together, and an item with lots
// takes its measures from them. Both forms return the same columns, so the update statement, the
// formats and the grid work with either. AbreItens picks the form by the company's line of
// business.
std::string TF_NotasFiscaisDetalhe::SqlItemSaida(bool metodoC) {
  auto ramo = [metodoC](bool lotes) {
    // A correlated subquery: the weights of the lots of the item in the current row. It is text to
    // be placed inside other expressions, not a value.
    std::string soma =
        "(SELECT SUM(L.PESO) FROM KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE L WHERE L.ID_ITEM_SAIDA_PRODUTO = "
        "I.ID_ITEM_SAIDA_PRODUTO)";
    // In the branch with lots, quantity, measure and weight are all the sum of the lots. Lots of
    // 10.5 and 9.5 make the item count as 20 wherever one of the three is used, whatever its own
    // columns hold.
    std::string qtd = lotes ? soma : "I.QUANTIDADE";
    // For an item without lots, the unit kind decides what the price multiplies: 'P' the weight,
    // anything else the quantity.
    std::string medida = lotes ? soma : "DECODE(I.TIPO_UNIDADE_MEDIDA, 'P', I.PESO, I.QUANTIDADE)";
    std::string peso = lotes ? soma : "I.PESO";
    std::string s = "SELECT /*PRG #6753*/ " +
                    Colunas("I", {kColunasItemSaida.data(), kColunasItemSaida.data() + kColunasItemSaida.size()});
    // NVL needs an alias, so each expression is given the bare column name again; the update
    // statement binds its parameters by that name.
    for (const char* c : kColunasMonofasicas) s += ", NVL(I." + std::string(c) + ", 0) " + c;
    s += ", NVL(I.MOTREDADREM, 9) MOTREDADREM";
    s += ", " + qtd + " QUANTIDADE";
    // The total after the percentage discount, a missing discount counting as 0. For 10 units at
    // 5.00 with 10% off: 10 * (5.00 - 0.50) = 45.00.
    s += ", ROUND(" + medida + " * (I.VALOR_UNITARIO - I.VALOR_UNITARIO * NVL(I.DESCONTO, 0) / 100), 2) VALOR_TOTAL";
    // A stored TOTAL_ITEM other than 0 is used as it is. Otherwise the unit price multiplies the
    // quantity for kind 'U', the weight when the unit is KG or missing, and the quantity for other
    // units. The discount is not taken off here, unlike in VALOR_TOTAL. The result has no decimals
    // when the country code is 5860 and the invoice is in the national currency, else two: 12
    // units at 3.335 give 40 or 40.02.
    s += ", CASE WHEN NVL(I.TOTAL_ITEM, 0) <> 0 THEN I.TOTAL_ITEM ELSE ROUND(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' "
         "THEN " +
         qtd + " WHEN NVL(I.CODIGO_UNIDADE_MEDIDA, 'KG') = 'KG' THEN " + peso + " ELSE " + qtd +
         " END * I.VALOR_UNITARIO, CASE WHEN C.CODIGO_PAIS_EMPRESA = 5860 AND NS.CODIGO_INDICE = C.MOEDA_NACIONAL "
         "THEN 0 ELSE 2 END) END PRECO_NOTA_FISCAL";
    // The billing description falls back to the ordinary one when the product has none.
    s += ", P.CODIGO_PRODUTO, " + std::string(metodoC ? "NVL(P.DESCRICAO_FATURAMENTO, P.DESCRICAO)" : "P.DESCRICAO") +
         " DESCRICAO_PRODUTO, P.ESPECIE_VOLUME, P.CODIGO_PRODUTO_ANP";
    s += ", DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'Unidade', 'Peso') DESCRICAO_TIPO_UNIDADE";
    s += ", N.NOME NATUREZA_OPERACAO, N.OPERACAO, N.TIPO_NATUREZA";
    s += ", ST.DESCRICAO DESCRICAO_SITUACAO_TRIBUTARIA, ST.CODIGO_TIPO_TRIBUTACAO CODIGO_TIPO_TRIBUTACAO_ICMS";
    s += ", SI.DESCRICAO DESCRICAO_SITUACAO_IPI, SP.DESCRICAO DESCRICAO_SITUACAO_PIS";
    s += ", NR.CODIGO_NATUREZA_RECEITA, NR.DESCRICAO DESCRICAO_NATUREZA_RECEITA_PC";
    // The item's own NCM comes first; without one, the NCM of the same product in the electronic
    // invoice is shown. MAX keeps the subquery to a single value when the product appears there
    // more than once.
    s += ", NVL(I.CODIGO_NCM, (SELECT MAX(NI.NCM) FROM KORDA_NFE.ITEM_NOTA NI WHERE NI.ID_NOTA_FISCAL = "
         "NS.ID_NOTA_FISCAL AND NI.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)) CODIGO_NCM";
    s += " FROM KORDA_VEN.ITEM_SAIDA_PRODUTO I";
    s += " JOIN KORDA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA";
    // The configuration is joined with no condition, which relies on the table having one row: a
    // second row would list each item twice.
    s += " CROSS JOIN KORDA.CONFIG_KORDA C";
    // The lookups from here on are left joins, so an item with a missing product, CFOP or tax
    // situation still appears, with those descriptions empty.
    s += " LEFT JOIN KORDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO";
    s += " LEFT JOIN KORDA_MAT.NATUREZA_OPERACAO N ON N.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO";
    s += " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = I.SITUACAO_TRIBUTARIA_ICMS";
    s += " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA_IPI SI ON SI.CODIGO_SITUACAO_IPI = "
         "I.SITUACAO_TRIBUTARIA_IPI";
    // The OPERACAO test belongs to the join. In the where clause it would drop the items that have
    // no PIS situation.
    s += " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SP ON SP.CODIGO_SITUACAO_TRIBUTARIA = "
         "I.SITUACAO_TRIBUTARIA_PIS AND SP.OPERACAO = 'S'";
    s += " LEFT JOIN KORDA_FIS.NATUREZA_RECEITA_PIS_COFINS NR ON NR.ID_NATUREZA_RECEITA_PIS_COFINS = "
         "I.ID_NATUREZA_RECEITA_PIS_COFINS";
    s += " WHERE I.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida";
    // The two branches ask opposite questions about the same lots, so an item falls into exactly
    // one of them. This is what lets UNION ALL be used without repeating an item. With `metodoC`
    // there is one branch and it must take all the items, so no test is added.
    if (!metodoC)
      s += std::string(" AND ") + (lotes ? "" : "NOT ") +
           "EXISTS (SELECT 1 FROM KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE L WHERE L.ID_ITEM_SAIDA_PRODUTO = "
           "I.ID_ITEM_SAIDA_PRODUTO)";
    return s;
  };
  if (metodoC) return ramo(false) + " ORDER BY ID_ITEM_SAIDA_PRODUTO";
  // The order comes after the second select and so applies to the joined result; items with and
  // without lots are mixed by key, not listed in two blocks.
  return ramo(false) + " UNION ALL " + ramo(true) + " ORDER BY ID_ITEM_SAIDA_PRODUTO";
}

// Builds the four item tabs from one table, so that they differ only in their names, columns and
// data source. The tabs start hidden and their buttons disabled; AbreItens later shows the one
// that suits the invoice. CriaEditoresItens connects the buttons and grids created here, so it has
// to run afterwards.
void TF_NotasFiscaisDetalhe::CriaItens() {
  using Componentes::Novo;
  // The tab, grid and button are references to the form's own pointers, so the assignments in the
  // loop below fill in the members. The name strings are the component names given to them.
  struct Aba {
    ui::TTabSheet*& aba;
    const char* nome;
    ui::TDBGrid*& grade;
    const char* nomeGrade;
    ui::TSpeedButton*& botao;
    const char* nomeBotao;
    data::TDataSource* ds;
    std::vector<std::pair<const char*, const char*>> colunas;
  } abas[] = {
      {tbItensAvulsa,
       "tbItensAvulsa",
       DBGrid4,
       "DBGrid4",
       b_modifica_item,
       "b_modifica_item",
       &DS_Item_Servico,
       {{"DESCRICAO", "Descrição"},
        {"QUANTIDADE", "Quantidade"},
        {"PESO", "Peso"},
        {"VALOR_UNITARIO", "Valor Unitário"},
        {"VALOR_UNITARIO_PAUTA", "Valor Unit. Pauta"},
        {"VALOR_TOTAL", "Valor Total"},
        {"CODIGO_NATUREZA_OPERACAO", "CFOP"},
        {"INSS", "INSS"},
        {"IRRF", "IRRF"},
        {"ISS", "ISS"},
        {"IPI", "IPI"},
        {"ICMS", "ICMS"},
        {"REDUCAO_BASE_ICMS", "Redução"}}},
      {tbItensFaturamento,
       "tbItensFaturamento",
       DBGrid1,
       "DBGrid1",
       B_Modifica,
       "B_Modifica",
       &DS_Item_Saida,
       {{"CODIGO_PRODUTO", "Produto"},
        {"DESCRICAO_PRODUTO", "Descrição"},
        {"QUANTIDADE", "Qtde"},
        {"PESO", "Peso"},
        {"DESCRICAO_TIPO_UNIDADE", "Unidade"},
        {"VALOR_UNITARIO", "Valor Unitário"},
        {"VALOR_UNITARIO_PAUTA", "Valor Unit. Pauta"},
        {"DESCONTO", "Desc. (%)"},
        {"VALOR_TOTAL", "Valor Total"},
        {"CODIGO_NATUREZA_OPERACAO", "CFOP"},
        {"ALIQUOTA_ICMS", "Alíquota ICMS"},
        {"ALIQUOTA_IPI", "Alíquota IPI"},
        {"ALIQUOTA_REDUCAO", "Alíquota Redução"},
        {"BASE_CALCULO", "Base Cálculo"}}},
      {tbItensDevolucao,
       "tbItensDevolucao",
       DBGrid6,
       "DBGrid6",
       b_modifica_item_devolucao,
       "b_modifica_item_devolucao",
       &DS_Item_Devolucao,
       {{"NOTA_ENTRADA", "Nota Entrada"},
        {"CODIGO_MATERIAL", "Material"},
        {"NOME_MATERIAL", "Nome"},
        {"CODIGO_ALMOXARIFADO", "Almox."},
        {"QUANTIDADE_DIGITADA", "Quantidade"},
        {"CODIGO_UNIDADE_DIGITADA", "Und."},
        {"QUANTIDADE", "Qtd. Principal"},
        {"CODIGO_UNIDADE_MEDIDA", "Und."},
        {"VALOR_UNITARIO", "Valor Unitário"},
        {"VALOR_TOTAL", "Valor Total"}}},
      {tbItensGado,
       "tbItensGado",
       DBGrid5,
       "DBGrid5",
       b_modifica_item_gado,
       "b_modifica_item_gado",
       &DS_Item_Gado,
       {{"NOTA_ENTRADA", "Nota Entrada"},
        {"DESCRICAO", "Descrição"},
        {"QUANTIDADE", "Quantidade"},
        {"CODIGO_UNIDADE_MEDIDA", "Und."},
        {"VALOR_UNITARIO", "Valor Unitário"},
        {"VALOR_TOTAL", "Valor Total"}}},
  };
  for (auto& a : abas) {
    a.aba = Novo<ui::TTabSheet>(this, a.nome, PageControl1);
    a.aba->SetPageControl(PageControl1);
    a.aba->Caption = "&Itens";
    // Hidden until AbreItens has chosen. All four have the same caption, so to the user it looks
    // like one item tab whose content changes with the invoice.
    a.aba->TabVisible = false;
    a.grade = Novo<ui::TDBGrid>(this, a.nomeGrade, a.aba);
    // The grid only shows the items; changes go through the item editors, whose save runs the
    // record hooks set in PreparaConsultasItens.
    a.grade->ReadOnly = true;
    a.grade->SetDataSource(a.ds);
    for (auto [campo, titulo] : a.colunas) a.grade->AddColumn(campo, titulo);
    a.botao = Componentes::Botao(this, a.nomeBotao, "&Modifica", "Modifica registro ", a.aba);
    // Enabled by AbreItens, and only when the open query has an item to edit.
    a.botao->Enabled = false;
    // The tab's name is part of the component's name because the four labels have the same owner
    // and a name must be unique within it. They share one data source, so the same product total
    // shows on whichever tab is visible.
    auto* total = Novo<ui::TDBText>(this, std::string("DBText_TotalProdutos_") + a.nome, a.aba);
    total->SetDataSource(&DS_Totais);
    total->SetDataField("TOTAL_PRODUTOS");
  }
  // The grids were given only data sources; this links those to the queries. AbreItens can then
  // change a query's statement, close it and open it without touching the grids.
  DS_Item_Saida.SetDataSet(&Q_Item_Saida);
  DS_Item_Servico.SetDataSet(&Q_Item_Servico);
  DS_Item_Devolucao.SetDataSet(&Q_Item_Devolucao);
  DS_Item_Gado.SetDataSet(&Q_Item_Gado);
}

// Gives each item query its select, its update statement, its key binding, its display formats and
// its record hooks. No item is read here: the queries open later, in AbreItens, and the handlers
// then fire in the order BeforeOpen, AfterOpen and, for an edited item, BeforePost and AfterPost.
void TF_NotasFiscaisDetalhe::PreparaConsultasItens() {
  // Billing items.
  Q_Item_Saida.SQL.SetText(SqlItemSaida(false));
  DefineSql(Upd_Item_Saida.ModifySQL,
            Atualizacao(
                "KORDA_VEN.ITEM_SAIDA_PRODUTO",
                [] {
                  // The key and the invoice's key are left out because an edit does not move an
                  // item. The discount, current account, freight, unit and BASE_CALCULO are shown
                  // but not saved. The last two names are left out only because they are set by
                  // the expressions further down: the old tax situation follows the ICMS one and
                  // the COFINS situation follows the PIS one.
                  auto v = Lista(kColunasItemSaida,
                                 {"ID_ITEM_SAIDA_PRODUTO", "SEQUENCIAL_NOTA_SAIDA", "DESCONTO",
                                  "SEQUENCIAL_CONTA_CORRENTE", "VALOR_FRETE", "CODIGO_UNIDADE_MEDIDA", "BASE_CALCULO",
                                  "CODIGO_SITUACAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA_COFINS"});
                  // Quantity and NCM are missing from the column array because the select computes
                  // them, yet they are saved, so they are added by hand. VALOR_TOTAL and
                  // PRECO_NOTA_FISCAL are not added: they are worked out again at each reading.
                  v.push_back("QUANTIDADE");
                  v.push_back("CODIGO_NCM");
                  for (const char* c : kColunasMonofasicas) v.push_back(c);
                  return v;
                }(),
                {{"CODIGO_SITUACAO_TRIBUTARIA", ":SITUACAO_TRIBUTARIA_ICMS"},
                 {"SITUACAO_TRIBUTARIA_COFINS", ":SITUACAO_TRIBUTARIA_PIS"},
                 {"MOTREDADREM", "NVL(:MOTREDADREM, 9)"}},
                "ID_ITEM_SAIDA_PRODUTO"));
  // Posting then changes only the query's cache. The row is written when AfterPost calls
  // ApplyUpdates, which uses the statement of the update object below.
  Q_Item_Saida.CachedUpdates = true;
  Q_Item_Saida.UpdateObject = &Upd_Item_Saida;

  // Stand-alone and service items.
  std::string servico =
      "SELECT /*PRG #6753*/ " +
      Colunas("S", {kColunasItemServico.data(), kColunasItemServico.data() + kColunasItemServico.size()}) +
      ", SUBSTR(S.DESCRICAO, 1, 200) DESCRICAO"
      ", CASE WHEN S.ID_ESPECIE_GADO IS NOT NULL THEN 'M' ELSE S.TIPO END TIPO"
      ", U.DESCRICAO UNIDADE_MEDIDA"
      ", N.NOME DESCRICAO_NATUREZA_OPERACAO, N.OPERACAO, N.TIPO_NATUREZA"
      ", NVL(S.ALIQUOTA_ICMS_NFE, S.ICMS) ALIQUOTA_ICMS_NFE"
      ", NVL(S.ICMS_DIFERIDO, 0) ICMS_DIFERIDO"
      ", NVL(S.POSSUI_RESOLUCAO_ICMS_SEFAZ, 0) POSSUI_RESOLUCAO_ICMS_SEFAZ"
      ", NVL(S.BASE_ICMS_MANUAL, 0) BASE_ICMS_MANUAL"
      ", NVL(S.MOTREDADREM, 9) MOTREDADREM";
  // The mixture percentage is skipped because it is added by hand right after the loop; selecting
  // it twice would give two columns of one name.
  for (const char* c : kColunasMonofasicas)
    if (std::string(c) != "PERCENTUAL_INDICE_MISTURA") servico += ", NVL(S." + std::string(c) + ", 0) " + c;
  servico +=
      ", NVL(S.PERCENTUAL_INDICE_MISTURA, 0) PERCENTUAL_INDICE_MISTURA"
      ", P.CODIGO_PRODUTO_ANP"
      ", ST.DESCRICAO DESCRICAO_SITUACAO_TRIBUTARIA, ST.CODIGO_TIPO_TRIBUTACAO CODIGO_TIPO_TRIBUTACAO_ICMS"
      ", SI.DESCRICAO DESCRICAO_SITUACAO_IPI, SP.DESCRICAO DESCRICAO_SITUACAO_PIS"
      ", NR.CODIGO_NATUREZA_RECEITA, NR.DESCRICAO DESCRICAO_NATUREZA_RECEITA_PC"
      " FROM KORDA_MAT.ITEM_NOTA_SERVICO S"
      " LEFT JOIN KORDA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = S.CODIGO_UNIDADE_MEDIDA"
      " LEFT JOIN KORDA_MAT.NATUREZA_OPERACAO N ON N.CODIGO_NATUREZA_OPERACAO = S.CODIGO_NATUREZA_OPERACAO"
      " LEFT JOIN KORDA_VEN.PRODUTO P ON P.CODIGO_PRODUTO = S.CODIGO_PRODUTO"
      " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = S.SITUACAO_TRIBUTARIA_ICMS"
      " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA_IPI SI ON SI.CODIGO_SITUACAO_IPI = S.SITUACAO_TRIBUTARIA_IPI"
      " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SP ON SP.CODIGO_SITUACAO_TRIBUTARIA = "
      "S.SITUACAO_TRIBUTARIA_PIS AND SP.OPERACAO = 'S'"
      " LEFT JOIN KORDA_FIS.NATUREZA_RECEITA_PIS_COFINS NR ON NR.ID_NATUREZA_RECEITA_PIS_COFINS = "
      "S.ID_NATUREZA_RECEITA_PIS_COFINS"
      " WHERE S.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida"
      " ORDER BY S.SEQUENCIAL_ITEM_NOTA_SERVICO";
  Q_Item_Servico.SQL.SetText(servico);
  {
    // These columns are taken out for two reasons: the two keys are not changed by an edit, and
    // the others are written by the expressions below. Leaving one of the latter in would set it
    // twice.
    auto colunas =
        Lista(kColunasItemServico, {"SEQUENCIAL_ITEM_NOTA_SERVICO", "SEQUENCIAL_NOTA_SAIDA", "INSS", "IRRF", "ISS",
                                    "IPI", "ICMS", "REDUCAO_BASE_ICMS", "SITUACAO_TRIBUTARIA_COFINS"});
    // Columns the select returns through an expression, so they are not in the array, but which
    // are saved like the plain ones.
    for (const char* c : {"DESCRICAO", "TIPO", "ALIQUOTA_ICMS_NFE", "ICMS_DIFERIDO", "BASE_ICMS_MANUAL"})
      colunas.push_back(c);
    for (const char* c : kColunasMonofasicas) colunas.push_back(c);
    // An empty reason is stored as 9, the value the select also shows for it, so reading and
    // saving agree. The COFINS situation takes the PIS value here too.
    std::map<std::string, std::string> expressoes{{"MOTREDADREM", "NVL(:MOTREDADREM, 9)"},
                                                  {"SITUACAO_TRIBUTARIA_COFINS", ":SITUACAO_TRIBUTARIA_PIS"}};
    // Left empty by the user, these are stored as 0. POSSUI_RESOLUCAO_ICMS_SEFAZ needs no
    // exclusion above, since the column array does not have it.
    for (const char* c : {"INSS", "IRRF", "ISS", "IPI", "ICMS", "REDUCAO_BASE_ICMS", "POSSUI_RESOLUCAO_ICMS_SEFAZ"})
      expressoes[c] = "NVL(:" + std::string(c) + ", 0)";
    DefineSql(Upd_Item_Servico.ModifySQL,
              Atualizacao("KORDA_MAT.ITEM_NOTA_SERVICO", colunas, expressoes, "SEQUENCIAL_ITEM_NOTA_SERVICO"));
  }
  // Cached as for the billing items; its own AfterPost applies the change.
  Q_Item_Servico.CachedUpdates = true;
  Q_Item_Servico.UpdateObject = &Upd_Item_Servico;

  // Return items.
  Q_Item_Devolucao.SQL.SetText(
      "SELECT /*PRG #6753*/ V.*, ST.DESCRICAO DESCRICAO_SITUACAO_TRIBUTARIA, SI.DESCRICAO DESCRICAO_SITUACAO_IPI,"
      " SP.DESCRICAO DESCRICAO_SITUACAO_PIS, SP.DESCRICAO DESCRICAO_SITUACAO_COFINS, U.DESCRICAO UNIDADE_MEDIDA,"
      " N.NOME DESCRICAO_NATUREZA_OPERACAO, ST.CODIGO_TIPO_TRIBUTACAO CODIGO_TIPO_TRIBUTACAO_ICMS,"
      " NVL(V.CODIGO_NCM, (SELECT MAX(NI.NCM) FROM KORDA_NFE.ITEM_NOTA NI, KORDA_MAT.NOTA_DEVOLUCAO ND,"
      " KORDA_MAT.NOTA_SAIDA NS WHERE ND.ID_NOTA_DEVOLUCAO = V.ID_NOTA_DEVOLUCAO AND NS.SEQUENCIAL_NOTA_SAIDA ="
      " ND.SEQUENCIAL_NOTA_SAIDA AND NI.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL AND NI.CODIGO_MATERIAL ="
      " V.CODIGO_MATERIAL)) NCM,"
      " V.BASE_CALCULO_PIS BASE_CALCULO_PIS_DESTACADO, V.BASE_CALCULO_COFINS BASE_CALCULO_COFINS_DESTACADO,"
      " NVL(SP.POSSUI_EXCECAO_BASE_PIS_COFINS, 0) POSSUI_EXCECAO_BASE_PIS_COFINS,"
      " NVL(SP.DEDUZ_ICMS_BASE_PIS, 0) DEDUZ_ICMS_BASE_PIS, NVL(SP.DEDUZ_ICMS_BASE_COFINS, 0)"
      " DEDUZ_ICMS_BASE_COFINS, NVL(SP.DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS,"
      " NVL(SP.DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS"
      " FROM KORDA_MAT.V_ITEM_NOTA_DEVOLUCAO V"
      " JOIN KORDA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = V.CODIGO_UNIDADE_DIGITADA"
      " LEFT JOIN KORDA_MAT.NATUREZA_OPERACAO N ON N.CODIGO_NATUREZA_OPERACAO = V.CODIGO_NATUREZA_DEVOLUCAO"
      " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = V.SITUACAO_TRIBUTARIA_ICMS"
      " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA_IPI SI ON SI.CODIGO_SITUACAO_IPI = V.SITUACAO_TRIBUTARIA_IPI"
      " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SP ON SP.CODIGO_SITUACAO_TRIBUTARIA = "
      "V.SITUACAO_TRIBUTARIA_PIS AND SP.OPERACAO = 'S'"
      " WHERE V.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO"
      " ORDER BY V.ID_ITEM_NOTA_DEVOLUCAO");
  {
    // The return view calls the CFOP CODIGO_NATUREZA_DEVOLUCAO while the table has
    // CODIGO_NATUREZA_OPERACAO, so the parameter's name differs from the column's here.
    std::map<std::string, std::string> expressoes{{"SITUACAO_TRIBUTARIA_COFINS", ":SITUACAO_TRIBUTARIA_PIS"},
                                                  {"CODIGO_NATUREZA_OPERACAO", ":CODIGO_NATUREZA_DEVOLUCAO"}};
    // Not in the column list, so they are set only here, an empty value becoming 0.
    for (const char* c : {"GERA_ESTORNO_DEBITO_INDEVIDO", "PERC_MERCADORIA_DEVOLVIDA", "VALOR_IPI_DEVOLVIDO"})
      expressoes[c] = "NVL(:" + std::string(c) + ", 0)";
    // The select reads a view, V_ITEM_NOTA_DEVOLUCAO, but the update goes to the table. A new
    // column therefore has to be in both: in the view to reach the editor and in the table to be
    // saved.
    DefineSql(Upd_Item_Devolucao.ModifySQL, Atualizacao("KORDA_MAT.ITEM_NOTA_DEVOLUCAO", Lista(kColunasItemDevolucao),
                                                        expressoes, "ID_ITEM_NOTA_DEVOLUCAO"));
  }
  Q_Item_Devolucao.CachedUpdates = true;
  Q_Item_Devolucao.UpdateObject = &Upd_Item_Devolucao;

  // Cattle items of a return, each with the invoice's stand-alone item of the same description
  // (none when the description is not unique among them; the count tells).
  std::string servicoIgual =
      " FROM KORDA_MAT.ITEM_NOTA_SERVICO S WHERE S.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA AND S.DESCRICAO = "
      "G.DESCRICAO";
  // The three subqueries share one condition, so they agree on which stand-alone items match. With
  // one match, the item's key and its CFOP are returned; with none or with two, both are null and
  // the count tells which case it is. The match is made when the query opens, by the stored
  // description, so the link holds while the user edits the description. The select is nested so
  // that the outer join can use the CFOP computed inside.
  Q_Item_Gado.SQL.SetText(
      "SELECT /*PRG #6882*/ T.*, N.NOME DESCRICAO_NATUREZA_OPERACAO FROM (SELECT G.ID_ITEM_NOTA_DEVOLUCAO, "
      "G.DESCRICAO, G.CODIGO_UNIDADE_MEDIDA, U.DESCRICAO UNIDADE_MEDIDA, ST.DESCRICAO DESCRICAO_SITUACAO_ICMS, "
      "SI.DESCRICAO DESCRICAO_SITUACAO_IPI, NE.NOTA_ENTRADA, G.QUANTIDADE, G.VALOR_UNITARIO, G.VALOR_TOTAL, "
      "G.SITUACAO_TRIBUTARIA_ICMS, G.SITUACAO_TRIBUTARIA_IPI, G.CODIGO_NATUREZA_OPERACAO CFOP, "
      "EN.SEQUENCIAL_NOTA_ENTRADA, ND.SEQUENCIAL_NOTA_SAIDA, (SELECT COUNT(*)" +
      servicoIgual +
      ") ITENS_SERVICO_IGUAIS, (SELECT CASE WHEN COUNT(*) = 1 THEN MAX(S.SEQUENCIAL_ITEM_NOTA_SERVICO) END" +
      servicoIgual +
      ") SEQUENCIAL_ITEM_NOTA_SERVICO, (SELECT CASE WHEN COUNT(*) = 1 THEN MAX(S.CODIGO_NATUREZA_OPERACAO) END" +
      servicoIgual +
      ") CODIGO_NATUREZA_OPERACAO"
      " FROM KORDA_PEC.ITEM_NOTA_DEVOLUCAO G"
      " JOIN KORDA_MAT.ENTRADA_NOTA_DEVOLUCAO EN ON EN.ID_ENTRADA_NOTA_DEVOLUCAO = G.ID_ENTRADA_NOTA_DEVOLUCAO"
      " JOIN KORDA_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = EN.ID_NOTA_DEVOLUCAO"
      " LEFT JOIN KORDA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA"
      " LEFT JOIN KORDA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = G.CODIGO_UNIDADE_MEDIDA"
      " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = G.SITUACAO_TRIBUTARIA_ICMS"
      " LEFT JOIN KORDA_FIS.SITUACAO_TRIBUTARIA_IPI SI ON SI.CODIGO_SITUACAO_IPI = G.SITUACAO_TRIBUTARIA_IPI"
      " WHERE EN.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO) T"
      " LEFT JOIN KORDA_MAT.NATUREZA_OPERACAO N ON N.CODIGO_NATUREZA_OPERACAO = T.CODIGO_NATUREZA_OPERACAO"
      " ORDER BY T.ID_ITEM_NOTA_DEVOLUCAO");
  // The CFOP is not in this list: the one the editor shows comes from the matching stand-alone
  // item and is saved there, by the AfterPost below.
  DefineSql(Upd_Item_Gado.ModifySQL, Atualizacao("KORDA_PEC.ITEM_NOTA_DEVOLUCAO",
                                                 {"DESCRICAO", "CODIGO_UNIDADE_MEDIDA", "QUANTIDADE", "VALOR_UNITARIO",
                                                  "VALOR_TOTAL", "SITUACAO_TRIBUTARIA_ICMS", "SITUACAO_TRIBUTARIA_IPI"},
                                                 {}, "ID_ITEM_NOTA_DEVOLUCAO"));
  Q_Item_Gado.CachedUpdates = true;
  Q_Item_Gado.UpdateObject = &Upd_Item_Gado;

  // The state of the invoice's customer or supplier, under the name the stand-alone item's
  // BeforePost reads when it checks the CFOP.
  Q_UF.SQL.SetText(
      "SELECT uf uf_cliente_fornecedor FROM korda_mat.nota_saida n WHERE n.sequencial_nota_saida = "
      ":sequencial_nota_saida");

  // Binds the key of the header's current record. The lambda is local, so the handlers below keep
  // their own copy of it; it refers to the form, which has to outlive them.
  auto chaveNota = [this](db::TQuery& q, const std::string& param) {
    q.ParamByName(param).SetAsFloat(Nota().FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsFloat());
  };
  // The two return queries are keyed by the return note and not by the invoice.
  auto chaveDevolucao = [this](db::TQuery& q) {
    q.ParamByName("ID_NOTA_DEVOLUCAO").SetAsFloat(Numero(Nota(), "ID_NOTA_DEVOLUCAO"));
  };
  // Binding at opening time means that a close and an open are enough to follow the header to
  // another invoice; whoever opens the query need not pass a key.
  Q_Item_Saida.BeforeOpen = [this, chaveNota](data::TDataSet&) { chaveNota(Q_Item_Saida, "sequencial_nota_saida"); };
  Q_Item_Servico.BeforeOpen = [this, chaveNota](data::TDataSet&) {
    chaveNota(Q_Item_Servico, "sequencial_nota_saida");
  };
  Q_UF.BeforeOpen = [this, chaveNota](data::TDataSet&) { chaveNota(Q_UF, "sequencial_nota_saida"); };
  Q_Item_Devolucao.BeforeOpen = [this, chaveDevolucao](data::TDataSet&) { chaveDevolucao(Q_Item_Devolucao); };
  Q_Item_Gado.BeforeOpen = [this, chaveDevolucao](data::TDataSet&) { chaveDevolucao(Q_Item_Gado); };

  // Formats belong to the fields, so they are set again at each opening. AbreItens may have given
  // this query its other statement in the meantime.
  Q_Item_Saida.AfterOpen = [this](data::TDataSet&) {
    // The unit price shows eight decimals, since it can be far more precise than the amounts.
    // Three decimals suit the CFOP, kept as a number such as 5.102. What is not named here gets
    // two decimals if its name marks it as a value, base or rate.
    Formatos(Q_Item_Saida,
             {{",0.00000000", {"VALOR_UNITARIO"}},
              {",0.000", {"QUANTIDADE", "CODIGO_NATUREZA_OPERACAO"}},
              {",0.0000",
               {"ALIQUOTA_REDUCAO", "ALIQUOTA_REDUCAO_ICMS_ST", "ANULACAO_PROPORCIONAL", "ALIQUOTA_ICMS_NFE",
                "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "ALIQUOTA_RED_ICMS_ST_RETIDO",
                "ADREMICMSRETEN", "ADREMICMSRET"}}},
             ",0.00");
  };
  // The start of the lists of the other three queries. It is a local variable, so each handler
  // captures a copy.
  const std::vector<std::pair<const char*, std::vector<const char*>>> comuns = {
      {"##,###,##0.00000000", {"VALOR_UNITARIO"}}, {"##,###,##0.00", {"QUANTIDADE", "VALOR_TOTAL"}}};
  Q_Item_Servico.AfterOpen = [this, comuns](data::TDataSet&) {
    // A copy for this opening; appending to the captured list itself would not compile, as the
    // lambda holds it constant.
    auto f = comuns;
    f.push_back({"##,###,##0.00", {"VALOR_UNITARIO_PAUTA", "PESO"}});
    f.push_back({"##0.00", {"INSS", "ISS", "IRRF", "IPI"}});
    f.push_back({"##0.0000", {"ICMS", "REDUCAO_BASE_ICMS"}});
    f.push_back({",0.0000",
                 {"ALIQUOTA_ICMS_NFE", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "ADREMICMSRETEN",
                  "ADREMICMSRET"}});
    Formatos(Q_Item_Servico, f, ",0.00");
  };
  Q_Item_Devolucao.AfterOpen = [this, comuns](data::TDataSet&) {
    auto f = comuns;
    f.push_back({"##,###,##0.00", {"QUANTIDADE_DIGITADA"}});
    f.push_back({"##0.00", {"IPI", "ICMS"}});
    f.push_back({"##0.0000", {"REDUCAO_BASE_ICMS"}});
    f.push_back({",0.0000",
                 {"ALIQUOTA_ICMS_NFE", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "ADREMICMSRETEN",
                  "ADREMICMSRET"}});
    f.push_back({"###,###,##0.00",
                 {"DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA",
                  "DIFAL_VALOR_ICMS_INICIO"}});
    f.push_back({"#0.00",
                 {"DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "DIFAL_PERCENTUAL_PARTILHA",
                  "DIFAL_PERCENTUAL_POBREZA", "DIFAL_ALIQUOTA_INTERESTADUAL"}});
    Formatos(Q_Item_Devolucao, f, ",0.00");
  };
  // Cattle items have only the common fields to format.
  Q_Item_Gado.AfterOpen = [this, comuns](data::TDataSet&) { Formatos(Q_Item_Gado, comuns, ""); };

  // The record hooks, inside the item editors' save.
  Q_Item_Saida.BeforePost = [this](data::TDataSet&) {
    // This hook completes and checks the billing item before it is posted. What it writes goes
    // into the same post, and an exception from one of the checks stops it, leaving the record in
    // edit.
    auto& q = Q_Item_Saida;
    // The product key follows the code in the record. It has to be set first, because the tariff
    // lookup below searches by this key.
    q.FieldByName("sequencial_produto")
        ->SetValue(U_KORDA::BuscaValorCampo("KORDA_VEN.Produto", "Sequencial_Produto", "Codigo_Produto", "",
                                            q.FieldByName("codigo_produto")->AsVariant()));
    // This text came from the select and is not computed again until the query reopens, so it is
    // brought up to date for the grid. It follows the same rule as the select: 'U' is Unidade, the
    // rest Peso.
    q.FieldByName("descricao_tipo_unidade")
        ->SetAsString(q.FieldByName("tipo_unidade_medida")->AsString() == "U" ? "Unidade" : "Peso");
    // Only an empty tariff price is looked up; one already there is kept, even when it is 0. A
    // product with no tariff price gets 0, so the lookup is not repeated at the next save.
    if (q.FieldByName("valor_unitario_pauta")->IsNull())
      q.FieldByName("valor_unitario_pauta")
          ->SetAsFloat(PrecoPauta(":sequencial_produto", "sequencial_produto", Numero(q, "sequencial_produto"), false));
    ValidaDiferido(q);
    ValidaIcmsSt(q);
    validaNCM(q.FieldByName("CODIGO_NCM")->AsString());
    // Runs after the checks, once the item is known to be accepted.
    ZeraDifalNegativo(q);
  };
  // Logs the change, refreshes the invoice's weights under METODO_B, writes the item and has the
  // taxes generated again. It runs inside the editor's save, so an exception in any step reaches
  // that save.
  Q_Item_Saida.AfterPost = [this](data::TDataSet&) {
    auto& q = Q_Item_Saida;
    // The values are the ones just posted to the record. VALOR_TOTAL is whatever the record holds
    // now, since the query computes it only when it opens.
    U_KORDA::GravaLogAuditoria("(Alteração - Itens NF [Gravação]) - ID Item Saida Produto: " +
                                   q.FieldByName("id_item_saida_produto")->AsString() +
                                   " - Quantidade: " + q.FieldByName("quantidade")->AsString() +
                                   " - Peso: " + q.FieldByName("peso")->AsString() + " - Total: " +
                                   q.FieldByName("VALOR_TOTAL")->AsString() + " - Usuário: " + U_KORDA::UsuarioAtual() +
                                   " - Data: " + rtl::FormatDateTime("dd/mm/yyyy", U_KORDA::DataHoraServidor()),
                               "update", "F_Faturamento_Nota_Saida");
    double nota = Numero(Nota(), "SEQUENCIAL_NOTA_SAIDA");
    // Only this calculation method has the weights worked out by the database; under the others
    // the header is left alone here.
    if (v_calculo_faturamento == "METODO_B") {
      // Within the item's save: a later failure takes the weights back with the item.
      db::TQuery b("Data_Base");
      // The package procedure is called through an anonymous PL/SQL block, so it can run as an
      // ordinary statement with one bound parameter.
      b.SQL.Add("Begin ");
      b.SQL.Add("KORDA_VEN.PKG_NOTA_SAIDA.CALCULA_PESO_B(:SEQUENCIAL); ");
      b.SQL.Add("End; ");
      b.ParamByName("SEQUENCIAL").SetAsFloat(nota);
      b.ExecSQL();
      // The invoice record shows the new weights. Reopening it would drop what the user typed in the
      // header meanwhile, so a header being edited only takes the two weights, as stored: its save
      // then writes what the user changed and not the weights, which no longer hold what it read.
      auto& n = Nota();
      // A header in edit has unsaved changes that a reopening would lose, so it takes the other
      // path.
      if (EmEdicao(n)) {
        db::TQuery pesos("Data_Base");
        pesos.SQL.Add("SELECT PESO_LIQUIDO, PESO_BRUTO FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA");
        pesos.ParamByName("NOTA").SetAsFloat(nota);
        pesos.Open();
        // Both values are gathered first and handed over in one call, each paired with the header
        // field it belongs to.
        std::vector<std::pair<data::TField*, rtl::Variant>> lidos;
        for (const char* c : {"PESO_LIQUIDO", "PESO_BRUTO"})
          lidos.emplace_back(n.FieldByName(c), pesos.FieldByName(c)->AsVariant());
        n.ReloadCurrentFields(lidos);
      } else {
        // Nothing typed can be lost here, so the whole header is read again and shows the new
        // weights with everything else.
        n.Close();
        n.Open();
      }
    }
    // Writes the cached item with Upd_Item_Saida. It comes before GerarTributacao so that the
    // database already holds the edited item when the taxes are generated.
    q.ApplyUpdates();
    // The header is fetched through Nota() again, as it may have been reopened above. Both kinds
    // of outgoing item pass "S" here; the return item passes "D".
    GerarTributacao(nota, "S", nota, Numero(Nota(), "CODIGO_EMPRESA"));
  };
  // The stand-alone item's checks. They follow the same pattern as the billing item's, with a CFOP
  // check in front and the older tax columns filled from the newer ones.
  Q_Item_Servico.BeforePost = [this](data::TDataSet&) {
    auto& q = Q_Item_Servico;
    // Reopened at each post: the header is saved before this item is edited, so the state may have
    // changed since the last reading.
    Q_UF.Close();
    Q_UF.Open();
    if (!q.FieldByName("CODIGO_NATUREZA_OPERACAO")->IsNull()) {
      // The company's state and the customer's are both passed, along with the handler for a
      // refused CFOP. The company's state comes from its own query when the form has one, else
      // from the invoice record.
      auto nat = NaturezaOperacaoSaida::ValidaNaturezaSaida(
          "/*PRG# 6753*/", Numero(q, "CODIGO_NATUREZA_OPERACAO"), valida_cfop,
          qEmpresa_ ? qEmpresa_->FieldByName("uf")->AsString() : Nota().FieldByName("UF_EMPRESA")->AsString(),
          Q_UF.FieldByName("uf_cliente_fornecedor")->AsString(), AoRecusarCfopAvulsa);
      // Brings the description next to the CFOP up to date, since the joined name would stay the
      // old one until the query reopens.
      q.FieldByName("DESCRICAO_NATUREZA_OPERACAO")->SetAsString(nat.Nome);
    }
    // An empty CFOP skipped the check above. Under METODO_C it is refused here; under the other
    // methods the item may be saved without one.
    if (v_calculo_faturamento == "METODO_C" && q.FieldByName("codigo_natureza_operacao")->IsNull()) {
      ui::MessageDlg("O campo natureza operação não pode ser nulo!", ui::TMsgDlgType::mtInformation, ui::mbOK);
      throw rtl::EAbort();
    }
    // This item is searched by product code, where the billing item uses the key. An item without
    // a product code, such as a service, gets no tariff price and the field stays empty.
    if (!q.FieldByName("codigo_produto")->IsNull() && q.FieldByName("valor_unitario_pauta")->IsNull())
      q.FieldByName("valor_unitario_pauta")
          ->SetAsFloat(PrecoPauta(":codigo_produto", "codigo_produto", Numero(q, "codigo_produto"), true));
    ValidaDiferido(q);
    // The update statement writes ICMS and IPI as columns of their own, so they are copied from
    // the rates the editor works with. With ALIQUOTA_ICMS_NFE at 18, ICMS is saved as 18 too.
    q.FieldByName("ICMS")->SetValue(q.FieldByName("ALIQUOTA_ICMS_NFE")->AsVariant());
    q.FieldByName("IPI")->SetValue(q.FieldByName("ALIQUOTA_IPI_NFE")->AsVariant());
    // The statement already stores the PIS situation in the COFINS column; setting the field as
    // well keeps the record on screen equal to the stored row.
    q.FieldByName("SITUACAO_TRIBUTARIA_COFINS")->SetValue(q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsVariant());
    ValidaIcmsSt(q);
    validaNCM(q.FieldByName("CODIGO_NCM")->AsString());
    ZeraDifalNegativo(q);
  };
  Q_Item_Servico.AfterPost = [this](data::TDataSet&) {
    // As with the billing item, the row is written first and the taxes are generated from it
    // afterwards.
    Q_Item_Servico.ApplyUpdates();
    double nota = Numero(Nota(), "SEQUENCIAL_NOTA_SAIDA");
    GerarTributacao(nota, "S", nota, Numero(Nota(), "CODIGO_EMPRESA"));
  };
  // DIFAL values are not cleared here: the return item keeps them in columns with other names,
  // which ZeraDifalNegativo does not know.
  Q_Item_Devolucao.BeforePost = [this](data::TDataSet&) {
    auto& q = Q_Item_Devolucao;
    ValidaDiferido(q);
    ValidaIcmsSt(q);
    // The editor shows NCM, which the select fills from the item or else from the electronic
    // invoice, but the update writes CODIGO_NCM. The copy must come before the check, so that what
    // is checked is what gets saved.
    q.FieldByName("CODIGO_NCM")->SetValue(q.FieldByName("NCM")->AsVariant());
    validaNCM(q.FieldByName("CODIGO_NCM")->AsString());
  };
  Q_Item_Devolucao.AfterPost = [this](data::TDataSet&) {
    Q_Item_Devolucao.ApplyUpdates();
    double nota = Numero(Nota(), "SEQUENCIAL_NOTA_SAIDA");
    // "D" marks the taxes of a return; the invoice key and the company are passed as for the other
    // items.
    GerarTributacao(nota, "D", nota, Numero(Nota(), "CODIGO_EMPRESA"));
  };
  // Carries a changed cattle item over to the stand-alone item of the invoice that had the same
  // description, so that the two stay equal. The link is the key found when the query opened.
  Q_Item_Gado.AfterPost = [this](data::TDataSet&) {
    auto& q = Q_Item_Gado;
    // A description shared by several stand-alone items names none of them.
    if (Numero(q, "ITENS_SERVICO_IGUAIS") > 1) {
      ui::MessageDlg("A descrição \"" + q.FieldByName("DESCRICAO")->AsString() +
                         "\" corresponde a mais de um item da nota fiscal. Altere a descrição para que identifique "
                         "um só item.",
                     ui::TMsgDlgType::mtError, ui::mbOK);
      throw rtl::EAbort();
    }
    // Looks for the linked item within this invoice. With no stand-alone item of the same
    // description there is no key, nothing is found and only the cattle item is changed.
    db::TQuery existe("Data_Base");
    for (const char* l : {"SELECT /*PRG #6882*/ 1", "  FROM KORDA_MAT.ITEM_NOTA_SERVICO INS",
                          " WHERE INS.SEQUENCIAL_ITEM_NOTA_SERVICO = :SEQUENCIAL_ITEM_NOTA_SERVICO",
                          "   AND INS.SEQUENCIAL_NOTA_SAIDA      = :SEQUENCIAL_NOTA_SAIDA "})
      existe.SQL.Add(l);
    existe.ParamByName("SEQUENCIAL_ITEM_NOTA_SERVICO").SetAsFloat(Numero(q, "SEQUENCIAL_ITEM_NOTA_SERVICO"));
    existe.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(Numero(q, "SEQUENCIAL_NOTA_SAIDA"));
    existe.Open();
    if (!existe.IsEmpty()) {
      // The CFOP is among these columns, so this is the statement that saves the one chosen for a
      // cattle item.
      db::TQuery u("Data_Base");
      for (const char* l :
           {"UPDATE /*PRG #6882*/ KORDA_MAT.ITEM_NOTA_SERVICO SET", "       DESCRICAO = :DESCRICAO,",
            "       CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA,", "       QUANTIDADE = :QUANTIDADE,",
            "       VALOR_UNITARIO = :VALOR_UNITARIO,", "       VALOR_TOTAL = :VALOR_TOTAL,",
            "       SITUACAO_TRIBUTARIA_ICMS = :SITUACAO_TRIBUTARIA_ICMS,",
            "       SITUACAO_TRIBUTARIA_IPI = :SITUACAO_TRIBUTARIA_IPI,",
            "       CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO",
            " WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :SEQUENCIAL_ITEM_NOTA_SERVICO",
            "   AND SEQUENCIAL_NOTA_SAIDA      = :SEQUENCIAL_NOTA_SAIDA "})
        u.SQL.Add(l);
      // Parameter, field and column share one name, so a single list fills the statement. A column
      // added to the update needs its name here as well, or its parameter is left unset.
      for (const char* c : {"DESCRICAO", "CODIGO_UNIDADE_MEDIDA", "QUANTIDADE", "VALOR_UNITARIO", "VALOR_TOTAL",
                            "SITUACAO_TRIBUTARIA_ICMS", "SITUACAO_TRIBUTARIA_IPI", "CODIGO_NATUREZA_OPERACAO",
                            "SEQUENCIAL_ITEM_NOTA_SERVICO", "SEQUENCIAL_NOTA_SAIDA"})
        u.ParamByName(c).SetValue(q.FieldByName(c)->AsVariant());
      u.ExecSQL();
    }
  };
}

// Creates the four item editors, connects the edit buttons and grids to them and lets the billing
// and stand-alone editors follow changes of the ST value. The buttons and grids must already
// exist, so CriaItens comes first; LiberaEditoresItens undoes the work.
void TF_NotasFiscaisDetalhe::CriaEditoresItens() {
  F_Faturamento = ui::Create<U_NotasFiscaisFaturamentoItensDetalhe::TF_NotasFiscaisFaturamentoItensDetalhe>(
      ui::Application(), this);
  // The application may free the editor first: it is released once, by whoever comes first.
  ui::Chain(F_Faturamento->OnDestroy, [this](ui::TComponent*) { F_Faturamento = nullptr; });
  // Shared by the button and the double click. The grid accepts a double click even when the
  // button is disabled, so the handler checks for itself that there is an item and that the editor
  // still exists.
  auto modificaFaturamento = [this](ui::TComponent*) {
    if (!Q_Item_Saida.Active() || Q_Item_Saida.IsEmpty() || !F_Faturamento) return;
    // The editor works on the form's own query, so its post runs the hooks set in
    // PreparaConsultasItens and the grid shows the result.
    F_Faturamento->AlteraRegistro(Q_Item_Saida);
  };
  B_Modifica->OnClick = modificaFaturamento;
  DBGrid1->OnDblClick = modificaFaturamento;
  F_Avulsa =
      ui::Create<U_NotasFiscaisAvulsasItensDetalhe::TF_NotasFiscaisAvulsasItensDetalhe>(ui::Application(), this);
  ui::Chain(F_Avulsa->OnDestroy, [this](ui::TComponent*) { F_Avulsa = nullptr; });
  // The stand-alone item is edited with the header saved first (it stays in edit).
  auto modificaAvulsa = [this](ui::TComponent*) {
    if (!Q_Item_Servico.Active() || Q_Item_Servico.IsEmpty() || !F_Avulsa) return;
    // Comes after the checks, so a double click on an empty grid does not save the header.
    SalvaCabecalhoSeEditando();
    F_Avulsa->AlteraRegistro(Q_Item_Servico);
  };
  b_modifica_item->OnClick = modificaAvulsa;
  DBGrid4->OnDblClick = modificaAvulsa;
  F_Gado = ui::Create<U_NotasFiscaisGadoItensDetalhe::TF_NotasFiscaisGadoItensDetalhe>(ui::Application(), this);
  ui::Chain(F_Gado->OnDestroy, [this](ui::TComponent*) { F_Gado = nullptr; });
  // The cattle item is edited with the header saved first (it stays in edit).
  auto modificaGado = [this](ui::TComponent*) {
    if (!Q_Item_Gado.Active() || Q_Item_Gado.IsEmpty() || !F_Gado) return;
    SalvaCabecalhoSeEditando();
    F_Gado->AlteraRegistro(Q_Item_Gado);
  };
  b_modifica_item_gado->OnClick = modificaGado;
  DBGrid5->OnDblClick = modificaGado;
  F_Devolucao =
      ui::Create<U_NotasFiscaisDevolucaoItensDetalhe::TF_NotasFiscaisDevolucaoItensDetalhe>(ui::Application(), this);
  ui::Chain(F_Devolucao->OnDestroy, [this](ui::TComponent*) { F_Devolucao = nullptr; });
  // The return item is edited with the header saved first; it learns whether the invoice's category
  // reverses an undue debit.
  auto modificaDevolucao = [this](ui::TComponent*) {
    if (!Q_Item_Devolucao.Active() || Q_Item_Devolucao.IsEmpty() || !F_Devolucao) return;
    SalvaCabecalhoSeEditando();
    // Set at each edit and before the editor opens, because the invoice may have changed since the
    // last time and the editor outlives a single edit.
    F_Devolucao->Gera_Estorno_Debito_Indevido_Devolucao = Numero(Nota(), "GERA_ESTORNO_DEB_IND_DEVOLUCAO");
    F_Devolucao->AlteraRegistro(Q_Item_Devolucao);
  };
  b_modifica_item_devolucao->OnClick = modificaDevolucao;
  DBGrid6->OnDblClick = modificaDevolucao;
  // The ST values of a billing item decide the DIEF operations its editor offers.
  DS_Item_Saida.OnDataChange = [this](data::TDataSource&, data::TField* f) {
    // The event also comes without a field, when the change is not to one field; there is no ST
    // value to act on then. The editor may already have been freed.
    if (!f || !F_Faturamento) return;
    std::string n = rtl::UpperCase(f->FieldName());
    if (n != "VALOR_ICMS_ST" && n != "VALOR_ICMS_ST_RETIDO") return;
    // The value of the field that changed is passed, be it the ST or the retained ST, with an
    // empty one counting as 0. CFOP operation and kind come from the joined columns of the current
    // item.
    F_Faturamento->configurarDief(Q_Item_Saida.FieldByName("operacao")->AsString(),
                                  Q_Item_Saida.FieldByName("tipo_natureza")->AsString(),
                                  f->IsNull() ? 0 : f->AsFloat());
  };
  DS_Item_Servico.OnDataChange = [this](data::TDataSource&, data::TField* f) {
    // Only one field is watched, as the stand-alone item's query returns no retained ST value.
    if (!f || !F_Avulsa || rtl::UpperCase(f->FieldName()) != "VALOR_ICMS_ST") return;
    F_Avulsa->configurarDief(Q_Item_Servico.FieldByName("operacao")->AsString(),
                             Q_Item_Servico.FieldByName("tipo_natureza")->AsString(), f->IsNull() ? 0 : f->AsFloat());
  };
}

// Frees the editors that still exist. An editor the application has already freed left a null
// pointer through its OnDestroy, so it is skipped, and a second call does nothing.
void TF_NotasFiscaisDetalhe::LiberaEditoresItens() {
  // Disconnected first, so that a data change while the editors are being freed no longer reaches
  // them.
  DS_Item_Saida.OnDataChange = nullptr;
  DS_Item_Servico.OnDataChange = nullptr;
  if (F_Avulsa) {
    F_Avulsa->Free();
    // OnDestroy has set this to null already if the handler chain ran; the assignment makes it
    // certain.
    F_Avulsa = nullptr;
  }
  if (F_Faturamento) {
    F_Faturamento->Free();
    F_Faturamento = nullptr;
  }
  if (F_Gado) {
    F_Gado->Free();
    F_Gado = nullptr;
  }
  if (F_Devolucao) {
    F_Devolucao->Free();
    F_Devolucao = nullptr;
  }
}

// Chooses one of the four item queries by the invoice's origin and the company's line of business,
// opens it and shows its tab. Origin "Avulsa" gives the stand-alone items and "Faturamento" the
// billing ones; any other origin is taken as a return, with cattle items for some "FRIG" companies
// and return items for the rest. It reads the header's current record, so it has to be called
// again when that changes.
void TF_NotasFiscaisDetalhe::AbreItens() {
  auto& n = Nota();
  std::string origem = n.FieldByName("DESC_ORIGEM")->AsString();
  std::string ramo = U_KORDA::RamoAtividadeEmpresa(Numero(n, "CODIGO_EMPRESA"));
  // All are closed, not only the one about to be used, so that no items of the previous invoice
  // remain in a hidden tab. It also leaves the billing query closed for its statement to be
  // replaced.
  for (db::TQuery* q : {&Q_Item_Saida, &Q_Item_Servico, &Q_Item_Devolucao, &Q_Item_Gado}) q->Close();
  db::TQuery* q = nullptr;
  ui::TTabSheet* aba = nullptr;
  ui::TSpeedButton* botao = nullptr;
  if (origem == "Avulsa") {
    q = &Q_Item_Servico, aba = tbItensAvulsa, botao = b_modifica_item;
  } else if (origem == "Faturamento") {
    // The form of the statement depends on the company, which can differ from one invoice to the
    // next, so it is set at each opening. "FRIG" and "SOAP" read the quantities as stored; the
    // others take them from the lots where there are any.
    Q_Item_Saida.SQL.SetText(SqlItemSaida(ramo == "FRIG" || ramo == "SOAP"));
    q = &Q_Item_Saida, aba = tbItensFaturamento, botao = B_Modifica;
  } else if (ramo == "FRIG" && Numero(n, "SITUACAO_DEV") <= 0) {
    // Reached only for a return of a "FRIG" company whose SITUACAO_DEV is 0 or less; with 1, the
    // same company gets the ordinary return items.
    q = &Q_Item_Gado, aba = tbItensGado, botao = b_modifica_item_gado;
  } else {
    // Only warns: the return items are opened whatever it finds.
    validaUnidadeMedida(Numero(n, "ID_NOTA_DEVOLUCAO"));
    q = &Q_Item_Devolucao, aba = tbItensDevolucao, botao = b_modifica_item_devolucao;
  }
  // Opening fires BeforeOpen, which binds the key of the current invoice or return, and then
  // AfterOpen, which sets the formats.
  q->Open();
  // Comparing each tab with the chosen one hides the previous tab in the same pass, so exactly one
  // stays visible.
  for (ui::TTabSheet* t : {tbItensAvulsa, tbItensFaturamento, tbItensDevolucao, tbItensGado}) t->TabVisible = t == aba;
  // Only the chosen tab's button can be enabled, and only if the invoice has items; the other
  // three are switched off.
  for (ui::TSpeedButton* b : {B_Modifica, b_modifica_item, b_modifica_item_devolucao, b_modifica_item_gado})
    b->Enabled = b == botao && !q->IsEmpty();
}

// The ICMS calculation is done by a database package, the entry invoice's, and this method only
// carries values to it and back. The last six arguments go both ways: what they hold on entry is
// sent, and the result replaces it.
void TF_NotasFiscaisDetalhe::CalculoIcms(double p_descontos, double p_valor_mercadoria, double p_total_produtos,
                                         double p_despesas_acessorias_nota, double p_valor_frete, double p_valor_ipi,
                                         double p_tipo_tributacao_icms, bool p_atualiza_base,
                                         bool p_atualiza_valor_imposto, double& p_aliquota_icms, double& p_reducao_icms,
                                         double& p_base_calculo_icms, double& p_valor_desconto,
                                         double& p_despesas_acessorias_item, double& p_valor_icms_nfe) {
  db::TStoredProc sp("Data_Base");
  sp.StoredProcName = "KORDA_MAT.PKG_NOTA_ENTRADA.CALCULOICMS";
  // No parameter is declared here, so the procedure is prepared before the first ParamByName asks
  // for one.
  sp.Prepare();
  // The flags are sent as the numbers 1 and 0. The last entry is not an argument but a value held
  // by the form, so a caller has to see to it that it suits the invoice before calling.
  const std::pair<const char*, double> entradas[] = {{"p_descontos", p_descontos},
                                                     {"p_valor_mercadoria", p_valor_mercadoria},
                                                     {"p_total_produtos", p_total_produtos},
                                                     {"p_despesas_acessorias_nota", p_despesas_acessorias_nota},
                                                     {"p_valor_frete", p_valor_frete},
                                                     {"p_valor_ipi", p_valor_ipi},
                                                     {"p_tipo_tributacao_icms", p_tipo_tributacao_icms},
                                                     {"p_atualiza_base", p_atualiza_base ? 1.0 : 0.0},
                                                     {"p_atualiza_valor_imposto", p_atualiza_valor_imposto ? 1.0 : 0.0},
                                                     {"p_transferencia_icms", NFE_transferencia_icms}};
  for (auto [nome, valor] : entradas) sp.ParamByName(nome).SetAsFloat(valor);
  // Pointers to the caller's variables, so one table serves both to send the values and to collect
  // them. A parameter listed here is therefore sure to be read back.
  const std::pair<const char*, double*> inOut[] = {{"p_aliquota_icms", &p_aliquota_icms},
                                                   {"p_reducao_icms", &p_reducao_icms},
                                                   {"p_base_calculo_icms", &p_base_calculo_icms},
                                                   {"p_valor_desconto", &p_valor_desconto},
                                                   {"p_despesas_acessorias_item", &p_despesas_acessorias_item},
                                                   {"p_valor_icms_nfe", &p_valor_icms_nfe}};
  for (auto [nome, valor] : inOut) sp.ParamByName(nome).SetAsFloat(*valor);
  sp.ExecProc();
  // Runs only if the procedure succeeded; when ExecProc raises an exception, the caller's
  // variables keep what they had.
  for (auto [nome, valor] : inOut) {
    // A null result becomes 0, which replaces the value that was sent.
    auto& p = sp.ParamByName(nome);
    *valor = p.IsNull() ? 0 : p.AsFloat();
  }
}

// Warns of return items whose material is measured in one unit in the material register and in
// another in the product register. Only products with one unit per box, or none given, are
// compared; with a larger box quantity the difference is accepted. It neither raises an exception
// nor returns a result, so the caller goes on either way.
void TF_NotasFiscaisDetalhe::validaUnidadeMedida(double ID_NOTA_DEVOLUCAO) {
  db::TQuery q("Data_Base");
  for (const char* l :
       {"SELECT /*PRG #6753*/ I.CODIGO_MATERIAL", "  FROM KORDA_MAT.ITEM_NOTA_DEVOLUCAO I, KORDA_VEN.PRODUTO P,",
        "       KORDA_MAT.MATERIAL M", " WHERE I.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO",
        "   AND P.CODIGO_MATERIAL = I.CODIGO_MATERIAL", "   AND NVL(P.QUANTIDADE_CAIXA, 1) = 1",
        "   AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL", "   AND M.CODIGO_UNIDADE_MEDIDA <> P.CODIGO_UNIDADE_MEDIDA",
        " ORDER BY I.CODIGO_MATERIAL"})
    q.SQL.Add(l);
  q.ParamByName("ID_NOTA_DEVOLUCAO").SetAsFloat(ID_NOTA_DEVOLUCAO);
  q.Open();
  std::string lista;
  // The codes are joined by semicolons, such as "120;345". A material with two diverging products
  // comes out of the join twice and is listed twice.
  for (q.First(); !q.Eof(); q.Next()) lista += (lista.empty() ? "" : ";") + q.Fields(0)->AsString();
  // With nothing to report, no message is shown.
  if (lista.empty()) return;
  ui::MessageDlg("Os item(s) " + lista + " não serão listados, pois a unidade de medida no cadastro de material " +
                     "diverge da unidade de medida no cadastro de produto!",
                 ui::TMsgDlgType::mtError, ui::mbOK);
}

}  // namespace U_NotasFiscaisDetalhe
