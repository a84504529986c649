/*
 * Builds and posts the message that tells which quantities and weights moved from one product to
 * another in a document. Post_Reclassificacao checks the resource, the id and the kind, then runs
 * two queries on "Data_Base": AbreCabecalho finds the document's header and AbreItens its product
 * pairs. Both assemble their SQL from shared fragments, so a change to a fragment alters which
 * documents qualify as well as what they list. Header and items become one JSON message, sent
 * through a connection that lives for a single call.
 */
#include "integrations/Reclassificacao.h"

#include <nlohmann/json.hpp>

#include "integrations/ConversorDataSetJson.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char* const kApi = "QuenmarWebhooks";
const char* const kRecurso = "Reclassificacao";

// Binds both parameters unconditionally, so every statement must mention :id_reclassificacao and
// :tipo. Tests such as ":tipo = 'NF'" keep the second one present, although the branch has already
// settled the kind.
void Parametros(db::TQuery& q, double id, const std::string& tipo) {
  q.ParamByName("id_reclassificacao").SetAsFloat(id);
  q.ParamByName("tipo").SetAsString(tipo);
}

// The batches of an order item (il, l) with their product (po) and its material (m), and the
// item's stock-account entry (ce).
void LotesDoItem(db::TQuery& q) {
  // Continues a from clause that already names the order item as i. The inner joins drop items
  // without a batch or without a stock-account entry.
  q.SQL.Add("  join korda_ven.item_pedido_lote il on il.sequencial_item_pedido = i.sequencial_item_pedido");
  q.SQL.Add("  join korda_pcp.lote_entrada l on l.id_item_pedido_lote = il.id_item_pedido_lote");
  q.SQL.Add("  join korda_ven.produto po on po.sequencial_produto = l.sequencial_produto");
  q.SQL.Add("  join korda_mat.material m on m.codigo_material = po.codigo_material");
  q.SQL.Add("   and m.codigo_unidade_medida = po.codigo_unidade_medida");
  q.SQL.Add("  join korda_ven.item_pedido_conta_estoque ce on ce.sequencial_item_pedido = i.sequencial_item_pedido");
}

// The composition products related to the received item (ir) as parent or child whose material is
// among the items of the received goods' incoming invoice (rp): the highest material is the origin.
const char* const kOrigemComposicao =
    "(select max(pq.codigo_material) from korda_ven.composicao c"
    " join korda_ven.produto pq on pq.sequencial_produto = case when c.sequencial_produto = ir.sequencial_produto"
    " then c.sequencial_produto_filho else c.sequencial_produto end"
    " where (c.sequencial_produto = ir.sequencial_produto or c.sequencial_produto_filho = ir.sequencial_produto)"
    " and exists (select 1 from korda_mat.item_nota_entrada ine"
    " where ine.sequencial_nota_entrada = rp.sequencial_nota_entrada and ine.codigo_material = pq.codigo_material))";

// The production orders (op) of a production table with items, their entry batches, products and
// materials.
void ItensDaOrdem(db::TQuery& q) {
  // Needs op in the from clause before it. An order item without an entry batch adds no row, so a
  // table whose items all lack batches gets no header.
  q.SQL.Add("  join korda_pcp.item_ordem_producao io on io.id_ordem_producao = op.id_ordem_producao");
  q.SQL.Add("  join korda_ven.produto pi on pi.sequencial_produto = io.sequencial_produto");
  q.SQL.Add("  join korda_mat.material m on m.codigo_material = pi.codigo_material");
  q.SQL.Add("   and m.codigo_unidade_medida = pi.codigo_unidade_medida");
  q.SQL.Add("  join korda_pcp.lote_entrada l on l.id_item_ordem_producao = io.id_item_ordem_producao");
}

// The production orders (op) of composed products (c the composition) with their deboning weighings.
void OrdensCompostas(db::TQuery& q) {
  // Gives one row per pair of composition entry and weighing; an order lacking either gives none.
  q.SQL.Add("  join korda_ven.composicao c on c.sequencial_produto = op.sequencial_produto");
  q.SQL.Add("  join korda_pec.pesagem_desossa pd on pd.id_ordem_producao = op.id_ordem_producao");
}

// The header of the document of a kind: one row per document, the earliest first ("FAT": one row
// per order of the manifest with batches booked under a stock account).
void AbreCabecalho(db::TQuery& q, double id, const std::string& tipo) {
  // The details sit in an exists test rather than in outer joins, so ten matching batches still
  // give one header row. The document text is a prefix plus the number: production table 15 gives
  // "OP15" or "EP15".
  if (tipo == "OP" || tipo == "EP") {
    q.SQL.Add("select tp.codigo_empresa, tp.data_criacao data, :tipo || to_char(tp.id_tabela_pcp) documento");
    q.SQL.Add("  from korda_pcp.tabela_pcp tp");
    q.SQL.Add(" where tp.id_tabela_pcp = :id_reclassificacao");
    if (tipo == "OP") {
      q.SQL.Add("   and :tipo = 'OP' and tp.operacao = 'C'");
      q.SQL.Add("   and exists (select 1 from korda_pcp.ordem_producao op");
      ItensDaOrdem(q);
    } else {
      q.SQL.Add("   and :tipo = 'EP'");
      q.SQL.Add("   and exists (select 1 from korda_pcp.ordem_producao op");
      OrdensCompostas(q);
    }
    // Closes the parenthesis opened in either branch above; the fragment's joins have to come
    // before this where.
    q.SQL.Add("                where op.id_tabela_pcp = tp.id_tabela_pcp)");
  } else if (tipo == "NF") {
    q.SQL.Add("select ne.codigo_empresa, ne.data_entrada data, 'NE' || to_char(ne.sequencial_nota_entrada) documento");
    q.SQL.Add("  from korda_mat.nota_entrada ne");
    q.SQL.Add(" where :tipo = 'NF' and ne.sequencial_nota_entrada = :id_reclassificacao");
    q.SQL.Add("   and exists (select 1 from korda_ven.recepcao_produto rp");
    q.SQL.Add("                 join korda_ven.item_recepcao_produto ir on ir.id_recepcao_produto = rp.id_recepcao_produto");
    q.SQL.Add("                where rp.sequencial_nota_entrada = ne.sequencial_nota_entrada");
    // max over no rows is null, so an invoice qualifies only if at least one received item has an
    // origin.
    q.SQL.Add(std::string("                  and ") + kOrigemComposicao + " is not null)");
  } else {
    q.SQL.Add("select p.codigo_empresa, p.data_emissao data, 'ROM' || to_char(p.sequencial_romaneio) documento");
    q.SQL.Add("  from korda_ven.pedido p");
    q.SQL.Add(" where :tipo = 'FAT' and p.sequencial_romaneio = :id_reclassificacao");
    q.SQL.Add("   and exists (select 1 from korda_ven.item_pedido i");
    LotesDoItem(q);
    q.SQL.Add("                where i.sequencial_pedido = p.sequencial_pedido)");
  }
  // Sorts by date, then by document text. Only the first row is sent, so a manifest with several
  // orders carries the company and date of its earliest one.
  q.SQL.Add(" order by 2, 3");
  Parametros(q, id, tipo);
  q.Open();
}

// The items of the document of a kind: per origin product, destination product and warehouse, the
// quantity and the weight that pass; a product that stays itself is no reclassification.
void AbreItens(db::TQuery& q, double id, const std::string& tipo) {
  // Writes the same eight columns for every kind, so the items keep one shape. Origin and
  // destination share the warehouse and get a single blank as address. The arguments are SQL
  // expressions pasted in as text and must agree with the group by of their branch.
  auto colunas = [&](const std::string& origem, const std::string& destino, const std::string& almoxarifado,
                     const std::string& quantidade, const std::string& peso) {
    q.SQL.Add("select to_char(" + origem + ") codigo_produto_origem, " + almoxarifado +
              " codigo_almoxarifado_origem, ' ' id_endereco_origem,");
    q.SQL.Add("       to_char(" + destino + ") codigo_produto_destino, " + almoxarifado +
              " codigo_almoxarifado_destino, ' ' id_endereco_destino,");
    q.SQL.Add("       " + quantidade + " quantidade, " + peso + " peso");
  };
  if (tipo == "OP") {
    // The production order's product becomes the items' products, batch by batch.
    colunas("pp.codigo_material", "pi.codigo_material", "l.codigo_almoxarifado", "count(*)", "sum(l.peso)");
    q.SQL.Add("  from korda_pcp.ordem_producao op");
    q.SQL.Add("  join korda_pcp.tabela_pcp tp on tp.id_tabela_pcp = op.id_tabela_pcp and tp.operacao = 'C'");
    q.SQL.Add("  join korda_ven.produto pp on pp.sequencial_produto = op.sequencial_produto");
    ItensDaOrdem(q);
    q.SQL.Add(" where :tipo = 'OP' and op.id_tabela_pcp = :id_reclassificacao");
    // The header query makes no such comparison, so a document can have a header and still end up
    // without items, which the caller treats as a failure.
    q.SQL.Add("   and pp.codigo_material <> pi.codigo_material");
    // Three entry batches of 10.5, 12 and 9.5 for the same products and warehouse become quantity
    // 3 and weight 32.
    q.SQL.Add(" group by pp.codigo_material, pi.codigo_material, l.codigo_almoxarifado");
  } else if (tipo == "NF") {
    // The composition product named on the invoice becomes the received product.
    colunas("x.origem", "x.destino", "x.codigo_almoxarifado", "sum(x.quantidade)", "sum(x.peso)");
    // The inner select works out the origin per received item, so the outer one can filter and
    // group by it as a plain column. With parent 10 and child 20 in a composition, receiving 20
    // looks at 10 and receiving 10 looks at 20.
    q.SQL.Add("  from (select " + std::string(kOrigemComposicao) + " origem,");
    q.SQL.Add("               pr.codigo_material destino, ir.codigo_almoxarifado, nvl(ir.peso, 0) peso,");
    // The first match decides. For an item with quantidade 12 and quantidade_composicao 5:
    // recebido_composicao = 1 gives 5; otherwise a zero or null apuracao_quantidade_expedida gives
    // 1; otherwise 12. A zero or null quantidade in that last case counts as 1.
    q.SQL.Add("               case when ir.recebido_composicao = 1 then nvl(ir.quantidade_composicao, 0)");
    q.SQL.Add("                    when nvl(pr.apuracao_quantidade_expedida, 0) = 0 then 1");
    q.SQL.Add("                    when nvl(ir.quantidade, 0) = 0 then 1 else ir.quantidade end quantidade");
    q.SQL.Add("          from korda_ven.recepcao_produto rp");
    q.SQL.Add("          join korda_ven.item_recepcao_produto ir on ir.id_recepcao_produto = rp.id_recepcao_produto");
    q.SQL.Add("          join korda_ven.produto pr on pr.sequencial_produto = ir.sequencial_produto");
    q.SQL.Add("         where :tipo = 'NF' and rp.sequencial_nota_entrada = :id_reclassificacao) x");
    q.SQL.Add(" where x.origem is not null and x.origem <> x.destino");
    q.SQL.Add(" group by x.origem, x.destino, x.codigo_almoxarifado");
  } else if (tipo == "EP") {
    // The composition's children become the composed product, weighing by weighing, where the
    // production table took them out of stock.
    colunas("pf.codigo_material", "pp.codigo_material", "pp.codigo_almoxarifado", "count(*)", "sum(pd.peso)");
    q.SQL.Add("  from korda_pcp.ordem_producao op");
    q.SQL.Add("  join korda_ven.produto pp on pp.sequencial_produto = op.sequencial_produto");
    OrdensCompostas(q);
    q.SQL.Add("  join korda_ven.produto pf on pf.sequencial_produto = c.sequencial_produto_filho");
    q.SQL.Add(" where :tipo = 'EP' and op.id_tabela_pcp = :id_reclassificacao");
    q.SQL.Add("   and pf.codigo_material <> pp.codigo_material");
    // An exists test, not a join, so several stock movements of one child don't multiply the
    // weighings counted and summed above.
    q.SQL.Add("   and exists (select 1 from korda_mat.movimento_estoque me where me.id_tabela_pcp = op.id_tabela_pcp");
    q.SQL.Add("                  and me.codigo_material = pf.codigo_material and me.tipo_movimento = 'S'");
    q.SQL.Add("                  and me.classificacao = 'R' and me.quantidade > 0)");
    q.SQL.Add(" group by pf.codigo_material, pp.codigo_material, pp.codigo_almoxarifado, c.codigo_almoxarifado");
  } else {
    // The batch's product becomes the product the order item is booked under.
    colunas("po.codigo_material", "pd.codigo_material", "l.codigo_almoxarifado", "count(*)", "sum(il.peso)");
    q.SQL.Add("  from korda_ven.pedido p");
    q.SQL.Add("  join korda_ven.item_pedido i on i.sequencial_pedido = p.sequencial_pedido");
    LotesDoItem(q);
    // Must follow LotesDoItem, which brings in ce. Here pd is the booked product and po the
    // batch's own.
    q.SQL.Add("  join korda_ven.produto pd on pd.sequencial_produto = ce.sequencial_produto");
    q.SQL.Add(" where :tipo = 'FAT' and p.sequencial_romaneio = :id_reclassificacao");
    q.SQL.Add("   and po.codigo_material <> pd.codigo_material");
    q.SQL.Add(" group by po.codigo_material, pd.codigo_material, l.codigo_almoxarifado");
  }
  // Origin, destination, warehouse. The product codes are text by now, so "10" sorts before "9".
  q.SQL.Add(" order by 1, 4, 2");
  Parametros(q, id, tipo);
  q.Open();
}

}  // namespace

TReclassificacao::TReclassificacao() = default;
TReclassificacao::~TReclassificacao() = default;

std::string TReclassificacao::Post_Reclassificacao(const std::string& AId_Reclassificacao,
                                                   const std::string& AOperacao,
                                                   const std::string& ATipoReclassificacao,
                                                   const std::string& AJsonRetorno) {
  // Drops the connection on every exit, by return or by exception. It is declared before the
  // connection is made, so the checks that follow are covered too.
  struct Libera {
    std::unique_ptr<TConexao>& c;
    ~Libera() { c.reset(); }
  } libera{FConexao};
  FConexao = std::make_unique<TConexao>();
  // Stands before the try: a registry failure here is raised to the caller, while a std::exception
  // further down comes back as text.
  if (!FConexao->RecursoHabilitado(kApi, kRecurso)) return "OK";
  try {
    const std::string id = rtl::Trim(AId_Reclassificacao);
    // Fifteen digits keep both conversions exact: 999999999999999 is below 2 to the 53rd, so the
    // double holds it unchanged, and stoll can't overflow. A sign, a decimal point or an inner
    // blank fails the test; outer blanks are already trimmed.
    const bool numero = !id.empty() && id.size() <= 15 && id.find_first_not_of("0123456789") == std::string::npos;
    if (!numero) throw rtl::Exception("O id da Reclassificacao informado não é um número: " + AId_Reclassificacao);
    // Has to run before the queries, whose last branch takes whatever kind is left.
    if (ATipoReclassificacao != "OP" && ATipoReclassificacao != "NF" && ATipoReclassificacao != "FAT" &&
        ATipoReclassificacao != "EP")
      throw rtl::Exception("Tipo de Reclassificacao não suportado: " + ATipoReclassificacao);
    const double valorId = static_cast<double>(std::stoll(id));

    db::TQuery cabecalho("Data_Base");
    AbreCabecalho(cabecalho, valorId, ATipoReclassificacao);
    // No header means nothing to announce and counts as success; a header without items, just
    // below, is a failure.
    if (cabecalho.IsEmpty()) return "OK";
    db::TQuery itens("Data_Base");
    AbreItens(itens, valorId, ATipoReclassificacao);
    if (itens.IsEmpty())
      throw rtl::Exception("Não foi encontrado o item para a Reclassificacao informada: " + AId_Reclassificacao);

    nlohmann::ordered_json mensagem;
    mensagem["documento"] = "Reclassificacao";
    mensagem["operacao"] = FConexao->RetornaOperacao(AOperacao);
    mensagem["id_integracao"] = std::stoll(id);
    cabecalho.First();
    nlohmann::ordered_json dados = integracoes::LinhaParaJson(cabecalho);
    // The items become one more member beside the header's columns, inside "dados".
    dados["itens"] = integracoes::DataSetParaJson(itens);
    mensagem["dados"] = std::move(dados);

    int status = 0;
    return FConexao->RequestJson(kApi, "I", FConexao->RetornaNomeServico(kApi, kRecurso), AId_Reclassificacao,
                                 mensagem.dump(), status, AOperacao, AJsonRetorno);
  } catch (const std::exception& e) {
    // The caller tells failure from success by comparing the returned text with "OK".
    return e.what();
  }
}
