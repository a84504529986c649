/*
 * Looks up the ICMS settings that a product's tax group gives for a destination, and carries them
 * and the exemption data to and from the item row. The functions share no state: each query is
 * local to its call, and results travel as return values or through the row. PadroesFaturamento
 * and PadroesAvulsa find the group row by different joins and then both go through Padroes, which
 * lets the customer's flags choose among the rates. Desoneracao collects the inputs of the
 * exemption calculation, and GravaDesoneracao writes the outcome back. Writes to the row are
 * compared with the present value first, so an unchanged item is not put in edit.
 */
#include "invoices/GrupoIcmsItem.h"

#include <initializer_list>
#include <utility>

#include "frame/U_KORDA.h"
#include "invoices/EditorItem.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace GrupoIcmsItem {
namespace {

using EditorItem::Numero;

// Each piece becomes a line of its own in the statement, so the last word of one cannot run into
// the first of the next.
void Linhas(db::TQuery& q, std::initializer_list<const char*> linhas) {
  for (const char* l : linhas) q.SQL.Add(l);
}

// Keeps an empty column apart from a stored 0, which Numero would merge: a group with rate 0 is
// not the same as a group that sets no rate.
std::optional<double> Opcional(db::TQuery& q, const char* campo) {
  auto* f = q.FieldByName(campo);
  return f->IsNull() ? std::nullopt : std::optional<double>(f->AsFloat());
}

// `g` must be open on a row with the columns of kColunasGrupo. Empty columns are passed on as
// absent, leaving the fallback between general, final-consumer and Simples Nacional values to
// PadroesGrupoIcms; only the exception flag is turned into 0 here.
CalculoItemSaida::TPadroesGrupoIcms Padroes(db::TQuery& g, double cliente) {
  CalculoItemSaida::TGrupoIcms r;
  r.Aliquota = Opcional(g, "ALIQUOTA");
  r.AliquotaConsumidorFinal = Opcional(g, "ALIQUOTA_CONSUMIDOR_FINAL");
  r.AliquotaSimplesNacional = Opcional(g, "ALIQUOTA_SIMPLES_NACIONAL");
  r.Reducao = Opcional(g, "REDUCAO");
  r.ReducaoConsumidorFinal = Opcional(g, "REDUCAO_CONSUMIDOR_FINAL");
  r.ReducaoSimplesNacional = Opcional(g, "REDUCAO_SIMPLES_NACIONAL");
  r.IcmsDiferido = Opcional(g, "ICMS_DIFERIDO");
  r.IcmsDiferidoConsumidorFinal = Opcional(g, "ICMS_DIFERIDO_CONSUMIDOR_FINAL");
  r.IcmsDiferidoSimplesNacional = Opcional(g, "ICMS_DIFERIDO_SIMPLES_NACIONAL");
  r.PossuiExcecSimplesNacional = static_cast<int>(Opcional(g, "POSSUI_EXCEC_SIMPLES_NACIONAL").value_or(0));
  auto flags = FlagsCliente(cliente);
  return CalculoItemSaida::PadroesGrupoIcms(r, flags.SimplesNacional, flags.ConsumidorFinal);
}

// Must begin with "SELECT " exactly: those are seven characters, and the callers insert their tag
// at position 7, just before the first column. The blank at the end separates the list from what
// follows.
const char* const kColunasGrupo =
    "SELECT IG.ALIQUOTA, IG.ALIQUOTA_CONSUMIDOR_FINAL, IG.ALIQUOTA_SIMPLES_NACIONAL, IG.REDUCAO, "
    "IG.REDUCAO_CONSUMIDOR_FINAL, IG.REDUCAO_SIMPLES_NACIONAL, IG.ICMS_DIFERIDO, IG.ICMS_DIFERIDO_CONSUMIDOR_FINAL, "
    "IG.ICMS_DIFERIDO_SIMPLES_NACIONAL, IG.POSSUI_EXCEC_SIMPLES_NACIONAL, IG.CODIGO_NATUREZA_OPERACAO, "
    "IG.SEQUENCIAL_GRUPO_ICMS ";

}  // namespace

// Both joins must match, so an unknown customer and a customer without an entity alike give the
// default flags. The result is read by position, so the order of the two columns in the statement
// matters.
TFlagsCliente FlagsCliente(double cliente) {
  db::TQuery q("Data_Base");
  Linhas(q, {"SELECT /*PRG# 4489*/ NVL(ENT.SIMPLES_NACIONAL, 0) SIMPLES_NACIONAL, ",
             "       NVL(C.CONSUMIDOR_FINAL, 0) CONSUMIDOR_FINAL ",
             "  FROM KORDA_FIN.CLIENTE C ",
             "  JOIN KORDA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = C.ID_ENTIDADE ",
             " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE "});
  q.ParamByName("CODIGO_CLIENTE").SetAsInteger(static_cast<int>(cliente));
  q.Open();
  if (q.IsEmpty()) return {};
  return {q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger()};
}

// The customer and category come from the stored invoice, reached by its number, and the
// customer's state is turned into the region that the group's destination is compared with. An
// invoice not yet stored, or a product without a group row for that region and category, gives
// nullopt, which differs from a group whose columns are empty.
std::optional<CalculoItemSaida::TPadroesGrupoIcms> PadroesFaturamento(data::TDataSet& nota, double sequencialProduto) {
  db::TQuery g("Data_Base");
  g.SQL.Add(std::string(kColunasGrupo).insert(7, "/*PRG #6754*/ "));
  Linhas(g, {"  FROM korda_mat.nota_saida N, korda_ven.produto P, korda_fin.cliente C, ",
             "       korda_ven.item_grupo_icms IG, korda_mat.estado E ",
             " WHERE IG.sequencial_grupo_icms = P.sequencial_grupo_icms ",
             "   AND IG.sequencial_categoria_pedido = N.sequencial_categoria_pedido ",
             "   AND IG.destino = E.codigo_regiao_uf ",
             "   AND N.codigo_cliente = C.codigo_cliente ",
             "   AND E.uf = C.uf ",
             "   AND N.sequencial_nota_saida = :sequencial_nota_saida ",
             "   AND P.sequencial_produto = :sequencial_produto "});
  g.ParamByName("sequencial_nota_saida").SetAsFloat(Numero(nota, "SEQUENCIAL_NOTA_SAIDA"));
  g.ParamByName("sequencial_produto").SetAsFloat(sequencialProduto);
  g.Open();
  if (g.IsEmpty()) return std::nullopt;
  return Padroes(g, Numero(nota, "CODIGO_CLIENTE"));
}

// Here the customer and category come from the row in hand, so the invoice itself is not queried.
// The group is not that of the typed product: the join goes from it to its material, then to the
// product of that material sold singly in the material's own unit. A code for a box of 12 thus
// takes the group of the single unit. The outer join keeps products without a fiscal
// classification.
std::optional<CalculoItemSaida::TPadroesGrupoIcms> PadroesAvulsa(data::TDataSet& nota, double codigoProduto) {
  double cliente = Numero(nota, "CODIGO_CLIENTE");
  std::string destino = U_KORDA::RegiaoCliente(cliente);
  db::TQuery g("Data_Base");
  g.SQL.Add(std::string(kColunasGrupo).insert(7, "/*PRG# 4489*/ "));
  Linhas(g, {"  FROM korda_ven.item_grupo_icms IG, korda_ven.produto p, korda_ven.produto pr, ",
             "       korda_mat.material ma, korda_fis.classificacao_fiscal cf ",
             " WHERE p.sequencial_grupo_icms = IG.sequencial_grupo_icms ",
             "   AND pr.codigo_material = ma.codigo_material ",
             "   AND p.codigo_material = ma.codigo_material ",
             "   AND p.codigo_unidade_medida = ma.codigo_unidade_medida ",
             "   AND p.quantidade_caixa = 1 ",
             "   AND p.id_classificacao_fiscal = cf.id_classificacao_fiscal(+) ",
             "   AND pr.codigo_produto = :produto ",
             "   AND IG.destino = :destino ",
             "   AND IG.sequencial_categoria_pedido = :categoria_pedido "});
  g.ParamByName("produto").SetAsFloat(codigoProduto);
  g.ParamByName("destino").SetAsString(destino);
  g.ParamByName("categoria_pedido").SetAsFloat(Numero(nota, "SEQUENCIAL_CATEGORIA_PEDIDO"));
  g.Open();
  if (g.IsEmpty()) return std::nullopt;
  return Padroes(g, cliente);
}

// An empty result has two causes: no matching benefit row, or a row whose
// possui_resolucao_sefaz_33 is 0 or null, for which the decode drops the code even when one is
// stored.
std::string CodigoAjusteBeneficio(double codigoProduto, const std::string& destino, double categoria) {
  db::TQuery q("Data_Base");
  Linhas(q, {" Select nvl(f.possui_resolucao_sefaz_33,0) possui_resolucao_sefaz_33    ",
             "    ,   f.aliquota_beneficio_fiscal                                     ",
             "    ,   f.reducao_beneficio_fiscal                                      ",
             "    ,   decode(nvl(f.possui_resolucao_sefaz_33,0),0,null,f.codigo_ajuste) codigo_ajuste_icms_desonerado",
             "   from korda_ven.item_grupo_icms i ",
             "  inner join korda_ven.grupo_icms_beneficio_fiscal f ",
             "     on (f.sequencial_item_grupo_icms = i.sequencial_item_grupo_icms) ",
             "  inner join korda_ven.produto p ",
             "     on (p.sequencial_grupo_icms = i.sequencial_grupo_icms) ",
             "  where p.codigo_produto = :codigo_produto ",
             "    and f.beneficio_fiscal = 'ID' ",
             "    and i.destino = :destino ",
             "    and i.sequencial_categoria_pedido = :sequencial_categoria_pedido "});
  q.ParamByName("codigo_produto").SetAsFloat(codigoProduto);
  q.ParamByName("destino").SetAsString(destino);
  q.ParamByName("sequencial_categoria_pedido").SetAsFloat(categoria);
  q.Open();
  return q.IsEmpty() ? "" : q.FieldByName("codigo_ajuste_icms_desonerado")->AsString();
}

// The existence of a row is the answer; the benefit code itself is not looked at, so a row with an
// empty code counts as well.
bool ExisteBeneficioEmpresa(const std::string& cst, double empresa) {
  db::TQuery q("Data_Base");
  Linhas(q, {"SELECT codigo_beneficio   ", "FROM korda_fis.empresa_beneficio_icms   ",
             "WHERE codigo_empresa               = :codigo_empresa  ",
             "AND codigo_situacao_tributaria = :codigo_situacao_tributaria  "});
  q.ParamByName("codigo_empresa").SetAsFloat(empresa);
  q.ParamByName("codigo_situacao_tributaria").SetAsString(cst);
  q.Open();
  return !q.IsEmpty();
}

// The group is found through the products that share the typed product's material, then by
// destination and ICMS situation; the order category plays no part. Without a match the caller
// gets the structure's own defaults.
TAliquotasMonofasicas AliquotasMonofasicas(double codigoProduto, const std::string& destino, const std::string& cst) {
  db::TQuery q("Data_Base");
  Linhas(q, {"select nvl(i.adremicmsreten,0)adremicmsreten", "   ,   nvl(i.adremicmsret,0)adremicmsret",
             "   ,   nvl(i.reducao,0)reducao", "   ,   i.aliquota", "   ,   nvl(i.motredadrem,9)motredadrem",
             "   ,   nvl(i.icms_diferido,0)aliquota_icms_diferido_ret",
             "   ,   nvl(i.aliquota_destino,0)aliquota_destino", "   ,   nvl(p.indice_mistura,0)indice_mistura",
             "  from korda_ven.item_grupo_icms i, korda_ven.produto p, korda_ven.produto pr, korda_mat.material ma",
             " where p.sequencial_grupo_icms = i.sequencial_grupo_icms",
             "   and pr.codigo_material = ma.codigo_material", "   and p.codigo_material = ma.codigo_material",
             "   and pr.codigo_produto = :codigo_produto", "   and i.destino = :destino",
             "   and i.codigo_situacao_tributaria = :codigo_situacao_tributaria"});
  q.ParamByName("codigo_produto").SetAsFloat(codigoProduto);
  q.ParamByName("destino").SetAsString(destino);
  q.ParamByName("codigo_situacao_tributaria").SetAsString(cst);
  q.Open();
  TAliquotasMonofasicas a;
  if (q.IsEmpty()) return a;
  // The statement has no nvl on aliquota, so a null can still arrive; it is read as 0.
  auto n = [&q](const char* c) { return q.FieldByName(c)->IsNull() ? 0.0 : q.FieldByName(c)->AsFloat(); };
  a.AdRemRetidoAnteriormente = n("adremicmsret");
  a.ReducaoAdRem = n("reducao");
  a.MotivoReducaoAdRem = static_cast<int>(n("motredadrem"));
  a.IcmsDiferido = n("aliquota_icms_diferido_ret");
  a.AdRem = n("aliquota");
  a.Destino = n("aliquota_destino");
  a.IndiceMistura = n("indice_mistura");
  return a;
}

// Brings the row in line with the ICMS situation: each branch sets the fields its situation uses
// and zeroes those of the others, so nothing from an earlier situation lingers. The fields are
// only settings and cleared results; quantities and values are not computed here.
void AplicaAliquotasMonofasicas(data::TDataSet& q, const std::string& cst, const TAliquotasMonofasicas& a,
                                bool avulsa) {
  // Fields the item row may lack (the stand-alone row has no `ALIQUOTA_ICMS`).
  auto define = [&q](const char* c, double v) {
    // Define would need the field to exist, so a column the row lacks is skipped quietly.
    if (q.FindField(c)) EditorItem::Define(q, c, v);
  };
  auto zera = [&](std::initializer_list<const char*> campos) {
    for (const char* c : campos) define(c, 0);
  };
  const char* reducao = avulsa ? "REDUCAO_BASE_ICMS" : "ALIQUOTA_REDUCAO";
  auto aliquota = [&](double v) {
    define("ALIQUOTA_ICMS_NFE", v);
    if (!avulsa) define("ALIQUOTA_ICMS", v);
  };
  // A three-digit code carries the origin in front, so only the last two digits decide: "115" and
  // "015" both give "15". A shorter code is taken whole.
  std::string cst2 = cst.size() >= 2 ? cst.substr(cst.size() - 2) : cst;
  const std::initializer_list<const char*> retencao = {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN"};
  const std::initializer_list<const char*> anterior = {"QBCMONORET", "ADREMICMSRET", "VICMSMONORET"};
  // Situation 02 and everything not monophasic clear the same fields and differ only in the rate:
  // the ad-rem rate for 02, 0 for the rest.
  if (!U_KORDA::CSTMonofasica(cst) || cst2 == "02") {
    aliquota(U_KORDA::CSTMonofasica(cst) ? a.AdRem : 0);
    zera(retencao);
    zera(anterior);
    zera({"PERCENTUAL_INDICE_MISTURA", "PERCENTUAL_DESTINO", "VICMSMONOOP", "VICMSMONODIF"});
  } else if (cst2 == "15") {
    // The row's own rate is the reduced one, while ADREMICMSRETEN keeps the full one. With a rate
    // of 1.5 and a reduction of 20 the first is 1.5 - 1.5 * 20 / 100 = 1.2 and the second 1.5.
    aliquota(CalculoItemSaida::Round4(a.AdRem - a.AdRem * a.ReducaoAdRem / 100));
    define("ADREMICMSRETEN", CalculoItemSaida::Round4(a.AdRem));
    define(reducao, a.ReducaoAdRem);
    define("MOTREDADREM", a.MotivoReducaoAdRem);
    define("PERCENTUAL_INDICE_MISTURA", a.IndiceMistura);
    define("PERCENTUAL_DESTINO", a.Destino);
    zera(anterior);
    zera({"VICMSMONOOP", "VICMSMONODIF"});
    // Leaves before the last line, which would overwrite the group's reduction reason with 9.
    return;
  } else if (cst2 == "53") {
    // The rate is stored in full; the reduction and the deferral go to their own fields rather
    // than being worked into it.
    aliquota(a.AdRem);
    define(reducao, a.ReducaoAdRem);
    define("ICMS_DIFERIDO", a.IcmsDiferido);
    zera(retencao);
    zera(anterior);
    zera({"PERCENTUAL_INDICE_MISTURA", "PERCENTUAL_DESTINO", "VICMSMONOOP", "VICMSMONODIF"});
  } else if (cst2 == "61") {
    // The item has no rate of its own here, only the one retained earlier. QBCMONORET and
    // VICMSMONORET are left as they are, unlike in the other branches.
    aliquota(0);
    define("ADREMICMSRET", a.AdRemRetidoAnteriormente);
    zera(retencao);
    zera({"PERCENTUAL_INDICE_MISTURA", "PERCENTUAL_DESTINO", "VICMSMONOOP", "VICMSMONODIF"});
  }
  // Reached by every case but 15, including a monophasic situation with another ending, for which
  // this is the only change.
  define("MOTREDADREM", 9);
}

// Fills only what depends on the invoice and the company; the item's part is filled by
// Desoneracao. It runs one query, for the company's benefit.
void DadosNotaDesoneracao(data::TDataSet& nota, const std::string& cst, CalculoItemSaida::TDesoneracao& d) {
  d.EB = Numero(nota, "EXIGE_BENEFICIO_FISCAL_ICMS") == 1;
  d.PUB = Numero(nota, "ORGAO_PUBLICO") == 1;
  d.SuframaPreenchido = !rtl::Trim(nota.FieldByName("SUFRAMA")->AsString()).empty();
  auto* validade = nota.FieldByName("DATA_VALIDADE_SUFRAMA");
  auto* saida = nota.FieldByName("DATA_SAIDA");
  // A missing date on either side counts as valid, and so does a departure equal to the expiry. An
  // expiry of 30 June with a departure on 1 July does not.
  bool valida = validade->IsNull() || saida->IsNull() || saida->AsDateTime() <= validade->AsDateTime();
  // SUF is stricter than SuframaPreenchido: with operation "B" or an expired registration the
  // latter stays true while SUF is false.
  d.SUF = d.SuframaPreenchido && valida && nota.FieldByName("OPERACAO")->AsString() != "B";
  d.BEN = ExisteBeneficioEmpresa(cst, Numero(nota, "CODIGO_EMPRESA"));
}

// Only reads the row. The names of the reduction and value columns are parameters because item
// rows differ in them. The present value, reason and adjustment code are loaded too, so whatever
// the calculation leaves alone is written back unchanged; an empty reason or code stays absent
// instead of becoming 0 or blank text.
CalculoItemSaida::TDesoneracao Desoneracao(data::TDataSet& q, data::TDataSet& nota, const TEstadoDesoneracao& e,
                                           const char* campoReducao, const char* campoValor) {
  CalculoItemSaida::TDesoneracao d;
  d.AD = Numero(q, "ALIQUOTA_DESONERACAO");
  d.AR = Numero(q, campoReducao);
  d.BC = Numero(q, "BASE_CALCULO_ICMS");
  d.VT = Numero(q, "VALOR_TOTAL");
  d.TT = e.TipoTributacao;
  d.DIF = e.Diferimento;
  d.RED = e.TipoReducao;
  d.RS = e.PossuiResolucaoSefaz;
  d.CODE = e.CodigoAjuste;
  DadosNotaDesoneracao(nota, e.Situacao, d);
  d.Valor = Numero(q, campoValor);
  auto* motivo = q.FieldByName("MOTIVO_DESONERACAO_ICMS");
  d.Motivo = motivo->IsNull() ? std::nullopt : std::optional<int>(motivo->AsInteger());
  auto* codigo = q.FieldByName("COD_AJUSTE_ICMS_DESONERADO");
  d.CodigoAjuste = codigo->IsNull() ? std::nullopt : std::optional<std::string>(codigo->AsString());
  return d;
}

// The group's deferral is handed to the caller in every case; the row is touched only when all the
// conditions below hold.
void AplicaPadroes(data::TDataSet& q, const CalculoItemSaida::TPadroesGrupoIcms& g, int possuiResolucaoSefaz,
                   const char* campoReducao, bool reducaoHabilitada, double& diferidoGrupo) {
  diferidoGrupo = g.IcmsDiferido;
  // A reduction already in the row wins: with 30 in the group, a row holding 0 takes 30 and a row
  // holding 10 keeps 10. A closed reduction edit is never filled.
  if (possuiResolucaoSefaz == 1 && Numero(q, campoReducao) == 0 && g.Reducao > 0 && reducaoHabilitada)
    EditorItem::Define(q, campoReducao, g.Reducao);
}

// An absent reason or code clears its column, so a reason from an earlier calculation does not
// survive one that gives none.
void GravaDesoneracao(data::TDataSet& q, const char* campoValor, const CalculoItemSaida::TDesoneracao& d) {
  EditorItem::Define(q, campoValor, d.Valor);
  auto grava = [&q](const char* campo, const rtl::Variant& v) {
    auto* f = q.FieldByName(campo);
    // Null and empty text count as equal, so an empty column is not rewritten as null.
    if (f->AsVariant().IsNullOrEmpty() && v.IsNullOrEmpty()) return;
    // Compared as text because the column and the new value may be of different types; a stored 9
    // and a new 9 both read "9" and nothing is written.
    if (!f->IsNull() && !v.IsNullOrEmpty() && rtl::VarToStr(f->AsVariant()) == rtl::VarToStr(v)) return;
    // Reached only when the value really differs, so the row enters edit for a true change alone.
    if (!EditorItem::EmEdicao(q)) q.Edit();
    f->SetValue(v);
  };
  grava("MOTIVO_DESONERACAO_ICMS", d.Motivo ? rtl::Variant(*d.Motivo) : rtl::Variant::Null());
  grava("COD_AJUSTE_ICMS_DESONERADO", d.CodigoAjuste ? rtl::Variant(*d.CodigoAjuste) : rtl::Variant::Null());
}

// Chooses between the item's total and price times measure by the kind of invoice. The invoice is
// read from the database by the item's number, so one that is not stored, or has no order
// category, gives 0.
double ValorBaseDesoneracao(data::TDataSet& q) {
  db::TQuery n("Data_Base");
  Linhas(n, {"select n.sequencial_pdv    ", "   ,   n.sequencial_ponto_venda ", "   ,   n.id_cupom  ",
             "   ,   nvl(n.sequencial_pdv, n.sequencial_ponto_venda) ponto_venda ", "   ,   c.nota_complemento  ",
             "   from korda_mat.nota_saida n  ", "  inner join korda_ven.categoria_pedido c ",
             "        on(n.sequencial_categoria_pedido    = c.sequencial_categoria_pedido) ",
             "   where n.sequencial_nota_saida = :sequencial_nota_saida "});
  n.ParamByName("sequencial_nota_saida").SetAsFloat(Numero(q, "SEQUENCIAL_NOTA_SAIDA"));
  n.Open();
  if (n.IsEmpty()) return 0;
  // On a complementary invoice the total is taken as it stands, without looking at price, weight
  // or quantity.
  if (!n.FieldByName("nota_complemento")->IsNull() && n.FieldByName("nota_complemento")->AsInteger() == 1)
    return Numero(q, "VALOR_TOTAL");
  // ponto_venda falls back from sequencial_pdv to sequencial_ponto_venda, so either one marks a
  // point-of-sale invoice. The total serves only without a coupon and without a discount;
  // otherwise the amount is rebuilt below from the unit price.
  if (!n.FieldByName("ponto_venda")->IsNull() && n.FieldByName("id_cupom")->IsNull() &&
      Numero(q, "DESCONTO_VALOR") == 0)
    return Numero(q, "VALOR_TOTAL");
  // Items sold by the kilo are measured by weight. At a price of 10 with weight 2.5 and quantity
  // 1, the unit "kg" in either case gives 25, another unit 10.
  double medida = rtl::UpperCase(q.FieldByName("CODIGO_UNIDADE_MEDIDA")->AsString()) == "KG" ? Numero(q, "PESO")
                                                                                            : Numero(q, "QUANTIDADE");
  return Numero(q, "VALOR_UNITARIO") * medida;
}

}  // namespace GrupoIcmsItem
