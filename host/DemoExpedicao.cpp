// The shipped-boxes step of the host's tour: box CX1 of order 96101 ("Picanha") moved to order
// 96201 of the branch, whose database is a second file behind the link MASTER, and back; both
// databases log their replication switches and no label-control row is left.
#include "host/DemoCamadas.h"

#include <stdexcept>

#ifdef KORDA_HOST_EXPEDICAO
#include <filesystem>

#include "edoc/control/U_ExportacaoProdutosExpedidos.h"
#include "erpdb/Schema.h"
#include "erpdb/SeedExpedicao.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Forms.h"
#endif

namespace host {

#ifdef KORDA_HOST_EXPEDICAO
namespace {

}  // namespace
#endif

void DemoCamadas::Expedicao() {
#ifdef KORDA_HOST_EXPEDICAO
  namespace fs = std::filesystem;
  using U_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos;
  // The branch's database lives in a private folder of the run: nothing is written to the output folder.
  const PastaPrivada pasta("korda-filial");
  const fs::path& base = pasta.Caminho();
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  erpdb::AnexaBaseRemota(*banco, (base / "filial.db").string());
  const std::string caixa = "select i.sequencial_pedido from korda_ven.item_pedido_lote{l} l join korda_ven.item_pedido{l} "
                            "i on i.sequencial_item_pedido = l.sequencial_item_pedido where l.numero_caixa = 'CX1'";
  auto onde = [&](const char* l) {
    return ValorSql(rtl::StringReplace(caixa, "{l}", l, rtl::rfReplaceAll));
  };
  auto* tela = ui::Create<TF_ExportacaoProdutosExpedidos>(ui::Application());
  try {
    // The moves run by themselves, without the questions of the manual screen.
    tela->executandoCancelamentoNFe = true;
    tela->nedtPedOrigem->SetValue(96101);
    tela->nedtPedOrigemExit();
    tela->nedtPedDestino->SetValue(96201);
    tela->nedtPedDestinoExit();
    tela->Edt_ItemOrigem->SetValue(96001);
    tela->Edt_ItemOrigemExit();
    tela->Edt_ItemDestino->SetValue(96001);
    tela->Edt_ItemDestinoExit();
    Linha("  pedido 96101 (" + tela->lblPedidoOrigem->Caption + ") -> pedido 96201 da filial (" +
          tela->lblPedidoDestino->Caption + "), produto " + tela->lb_ItemOrigem->Caption);
    tela->btnOrigemDestinoTodosClick();
    Linha("  caixa CX1 no pedido " + onde("@MASTER") + " da filial; controle de etiqueta: " +
          ValorSql("select sequencial_pedido_origem || ' -> ' || sequencial_pedido_destino from "
                "korda_ven.controle_etiqueta where numero_caixa = 'CX1'"));
    tela->btnDestinoOrigemTodosClick();
    Linha("  de volta: caixa CX1 no pedido " + onde("") + "; linhas de controle de etiqueta: " +
          ValorSql("select count(*) from korda_ven.controle_etiqueta") + "; modo de replicação ligado e desligado " +
          ValorSql("select count(*) / 2 from korda.log_replicacao") + " vezes aqui e " +
          ValorSql("select count(*) / 2 from korda.log_replicacao@MASTER") + " na filial");
  } catch (...) {
    tela->Free();
    throw;
  }
  tela->Free();
  if (onde("") != "96101") throw std::runtime_error("a caixa CX1 não voltou ao pedido 96101");
#else
  throw std::runtime_error("a transferência de caixas não foi compilada (compile com os testes)");
#endif
}

}  // namespace host
