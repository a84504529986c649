#include "integrations/Reclassificacao.h"

#include <nlohmann/json.hpp>

#include "integrations/ConversorDataSetJson.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char* const kApi = "QuenmarWebhooks";
const char* const kRecurso = "Reclassificacao";

void Parametros(db::TQuery& q, double id, const std::string& tipo) {
  q.ParamByName("id_reclassificacao").SetAsFloat(id);
  q.ParamByName("tipo").SetAsString(tipo);
}

// The batches of an order item (il, l) with their product (po) and its material (m), and the
// item's stock-account entry (ce).
void LotesDoItem(db::TQuery& q) {
  q.SQL.Add("  join korda_ven.item_pedido_lote il on il.sequencial_item_pedido = i.sequencial_item_pedido");
  q.SQL.Add("  join korda_pcp.lote_entrada l on l.id_item_pedido_lote = il.id_item_pedido_lote");
  q.SQL.Add("  join korda_ven.produto po on po.sequencial_produto = l.sequencial_produto");
  q.SQL.Add("  join korda_mat.material m on m.codigo_material = po.codigo_material");
  q.SQL.Add("   and m.codigo_unidade_medida = po.codigo_unidade_medida");
  q.SQL.Add("  join korda_ven.item_pedido_conta_estoque ce on ce.sequencial_item_pedido = i.sequencial_item_pedido");
}

// The header of a shipped load manifest: one row per order with batches booked under a stock
// account, the earliest first.
void AbreCabecalho(db::TQuery& q, double id, const std::string& tipo) {
  q.SQL.Add("select p.codigo_empresa, p.data_emissao data, 'ROM' || to_char(p.sequencial_romaneio) documento");
  q.SQL.Add("  from korda_ven.pedido p");
  q.SQL.Add(" where :tipo = 'FAT' and p.sequencial_romaneio = :id_reclassificacao");
  q.SQL.Add("   and exists (select 1 from korda_ven.item_pedido i");
  LotesDoItem(q);
  q.SQL.Add("                where i.sequencial_pedido = p.sequencial_pedido)");
  q.SQL.Add(" order by 2, 3");
  Parametros(q, id, tipo);
  q.Open();
}

// The items of a shipped load manifest: per batch product, stock-account product and warehouse,
// the number of batches and their weight; a product booked under itself is no reclassification.
void AbreItens(db::TQuery& q, double id, const std::string& tipo) {
  q.SQL.Add("select to_char(po.codigo_material) codigo_produto_origem, l.codigo_almoxarifado codigo_almoxarifado_origem,");
  q.SQL.Add("       ' ' id_endereco_origem, to_char(pd.codigo_material) codigo_produto_destino,");
  q.SQL.Add("       l.codigo_almoxarifado codigo_almoxarifado_destino, ' ' id_endereco_destino,");
  q.SQL.Add("       count(*) quantidade, sum(il.peso) peso");
  q.SQL.Add("  from korda_ven.pedido p");
  q.SQL.Add("  join korda_ven.item_pedido i on i.sequencial_pedido = p.sequencial_pedido");
  LotesDoItem(q);
  q.SQL.Add("  join korda_ven.produto pd on pd.sequencial_produto = ce.sequencial_produto");
  q.SQL.Add(" where :tipo = 'FAT' and p.sequencial_romaneio = :id_reclassificacao");
  q.SQL.Add("   and po.codigo_material <> pd.codigo_material");
  q.SQL.Add(" group by po.codigo_material, pd.codigo_material, l.codigo_almoxarifado");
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
  struct Libera {
    std::unique_ptr<TConexao>& c;
    ~Libera() { c.reset(); }
  } libera{FConexao};
  FConexao = std::make_unique<TConexao>();
  if (!FConexao->RecursoHabilitado(kApi, kRecurso)) return "OK";
  try {
    const std::string id = rtl::Trim(AId_Reclassificacao);
    const bool numero = !id.empty() && id.size() <= 15 && id.find_first_not_of("0123456789") == std::string::npos;
    if (!numero) throw rtl::Exception("O id da Reclassificacao informado não é um número: " + AId_Reclassificacao);
    if (ATipoReclassificacao != "FAT")
      throw rtl::Exception("Tipo de Reclassificacao não suportado: " + ATipoReclassificacao);
    const double valorId = static_cast<double>(std::stoll(id));

    db::TQuery cabecalho("Data_Base");
    AbreCabecalho(cabecalho, valorId, ATipoReclassificacao);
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
    dados["itens"] = integracoes::DataSetParaJson(itens);
    mensagem["dados"] = std::move(dados);

    int status = 0;
    return FConexao->RequestJson(kApi, "I", FConexao->RetornaNomeServico(kApi, kRecurso), AId_Reclassificacao,
                                 mensagem.dump(), status, AOperacao, AJsonRetorno);
  } catch (const std::exception& e) {
    return e.what();
  }
}
