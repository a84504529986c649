/*
 * Moves shipped boxes from the items of one sales order to those of another, where each order may
 * live in the local database or behind the @MASTER link. Leaving an order edit finds which
 * database holds the order, and leaving an item edit picks the item and opens that side's box
 * list. The transfer buttons then run TransferirCaixas, which works in one transaction and reads
 * both lists again from the database. An invoice cancellation and its undo set the edits from code
 * and call the same exit and click handlers directly, so those handlers must also work without a
 * user.
 */
#include "edoc/control/U_ExportacaoProdutosExpedidos.h"

#include <algorithm>
#include <set>

#include "forms/C_PesquisaGlobal2.h"
#include "forms/Componentes.h"
#include "frame/U_KORDA.h"
#include "platform/db/Database.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_ExportacaoProdutosExpedidos {
namespace {

// These texts are both the value of the "tipo" column in the box list and the stored place of an
// order or item. Sufixo gives the link suffix to REMOTO alone, so a link still empty because
// nothing was looked up is queried locally.
constexpr const char* kLocal = "LOCAL";
constexpr const char* kRemoto = "REMOTO";

// The table suffix of the database where an order lives ("" locally, "@MASTER" behind the link).
std::string Sufixo(const std::string& link) { return link == kRemoto ? "@MASTER" : ""; }

// Shows the message and leaves the running handler through Abort. The callers carry on as if their
// check had passed, with no return after the call, so they depend on control not coming back from
// here.
void Erro(const std::string& texto) {
  ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
  rtl::Abort();
}

// The box list of an order (every product when :codigo_produto is 0), in one database.
std::string SqlCaixas(const std::string& link) {
  // The product filter looks at the product ordered (pp), while the list shows the product shipped
  // (pe), and the two differ for compositions. If the order has an item of product 100 that is
  // served by boxes of product 7, filter 100 lists those boxes and filter 7 does not.
  const std::string l = Sufixo(link);
  // The left join on pe keeps a box whose shipped product is not found. The SIF comes from a max
  // subquery, so several entry rows for one box number still give a single line. A product code of
  // 42 is shown as "00000042 - " and the description.
  return "select /*PRG #6174*/ '" + std::string(link == kRemoto ? kRemoto : kLocal) +
         "' tipo,\n"
         "       ipl.id_item_pedido_lote, ipl.sequencial_item_pedido, ipl.numero_caixa, ipl.sequencial_produto,\n"
         "       substr(lpad(pe.codigo_produto, 8, '0') || ' - ' || pe.descricao, 1, 250) produto,\n"
         "       ipl.peso, ipl.data_producao, ipl.quantidade, ip.sequencial_produto produto_pedido,\n"
         "       ipl.sequencial_produto produto_expedido,\n"
         "       (select max(nvl(itp.sif, le.codigo_sif)) from korda_pcp.lote_entrada" + l +
         " le left join korda_pcp.item_tabela_pcp" + l +
         " itp on itp.id_item_tabela_pcp = le.id_item_tabela_pcp\n"
         "         where le.numero_caixa = ipl.numero_caixa) codigo_SIF\n"
         "  from korda_ven.item_pedido_lote" + l + " ipl\n"
         "  join korda_ven.item_pedido" + l + " ip on ip.sequencial_item_pedido = ipl.sequencial_item_pedido\n"
         "  join korda_ven.produto" + l + " pp on pp.sequencial_produto = ip.sequencial_produto\n"
         "  left join korda_ven.produto" + l + " pe on pe.sequencial_produto = ipl.sequencial_produto\n"
         " where ip.sequencial_pedido = :sequencial_pedido\n"
         "   and (:codigo_produto = 0 or pp.codigo_produto = :codigo_produto)\n"
         " order by ipl.numero_caixa, ipl.id_item_pedido_lote";
}

// The items of the destination order that can take a box of a product: the product itself, or a
// product that has it in its composition one or two levels down.
std::string SqlItemDestino(const std::string& link) {
  // Three selects are joined: the shipped product itself, its direct parent in the composition,
  // and the parent's parent. The union drops repeats, so an item that matches at two levels comes
  // back once. An empty result means that the order cannot take the box, and TransferirCaixas then
  // leaves it where it is.
  const std::string l = Sufixo(link);
  // An item key of 0 stands for any item of the order; another value narrows all three selects to
  // the item chosen on the screen.
  const std::string item = "   and (:sequencial_item_pedido = 0 or ip.sequencial_item_pedido = :sequencial_item_pedido)\n";
  return "select /*PRG #6174*/ ip.sequencial_item_pedido from korda_ven.item_pedido" + l +
         " ip\n where ip.sequencial_pedido = :sequencial_pedido and ip.sequencial_produto = :sequencial_produto_expedido\n" +
         item +
         "union\n"
         "select ip.sequencial_item_pedido from korda_ven.item_pedido" + l + " ip, korda_ven.composicao" + l +
         " c\n where ip.sequencial_pedido = :sequencial_pedido and c.sequencial_produto = ip.sequencial_produto\n"
         "   and c.sequencial_produto_filho = :sequencial_produto_expedido\n" +
         item +
         "union\n"
         "select ip.sequencial_item_pedido from korda_ven.item_pedido" + l + " ip, korda_ven.composicao" + l +
         " c1, korda_ven.composicao" + l +
         " c2\n where ip.sequencial_pedido = :sequencial_pedido and c1.sequencial_produto = ip.sequencial_produto\n"
         "   and c2.sequencial_produto = c1.sequencial_produto_filho\n"
         "   and c2.sequencial_produto_filho = :sequencial_produto_expedido\n" +
         item;
}

// The block that re-hangs one box (:id_item_pedido_lote) on the receiving item
// (:seq_item_pedido_destino), chosen by where the two orders live.
std::string SqlMove(const std::string& de, const std::string& para) {
  // Within the local database the box keeps its key and only its parent item changes, so the
  // package call after the update can use the same id.
  if (de != kRemoto && para != kRemoto)
    return "begin /*PRG #6174*/\n"
           "  update korda_ven.item_pedido_lote set sequencial_item_pedido = :seq_item_pedido_destino\n"
           "   where id_item_pedido_lote = :id_item_pedido_lote;\n"
           "  korda_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao(:id_item_pedido_lote);\n"
           "end;";
  // Both orders are behind the link, so replication mode is switched on the remote side alone. The
  // handler switches it off on failure too and then raises again; without that raise the program
  // would take the move as done and commit it.
  if (de == kRemoto && para == kRemoto)
    return "begin /*PRG #6174*/\n"
           "  korda.pkg_rpl.enable_replication_mode@master;\n"
           "  update korda_ven.item_pedido_lote@master set sequencial_item_pedido = :seq_item_pedido_destino\n"
           "   where id_item_pedido_lote = :id_item_pedido_lote;\n"
           "  korda_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao@master(:id_item_pedido_lote);\n"
           "  korda.pkg_rpl.disable_replication_mode@master;\n"
           "exception when others then\n"
           "  korda.pkg_rpl.disable_replication_mode@master;\n"
           "  raise;\n"
           "end;";
  // A copy into the other database with a key of its own sequence, then the box is deleted here.
  const std::string ld = Sufixo(de), lp = Sufixo(para);
  // A row cannot change database by an update, so the box gets a new id while its numero_caixa
  // stays the same. The column list and the select list match by position: five nulls clear the
  // columns from sequencial_conta_corrente to conta_corrente_cancelada, then 1 goes to liberado
  // and the database user to usuario_criacao. The delete has to follow the insert, which reads the
  // row being deleted. Replication mode is switched on both sides and off again on success and on
  // failure.
  return "begin /*PRG #6174*/\n"
         "  korda.pkg_rpl.enable_replication_mode;\n"
         "  korda.pkg_rpl.enable_replication_mode@master;\n"
         "  insert into korda_ven.item_pedido_lote" + lp +
         " (id_item_pedido_lote, sequencial_item_pedido, id_lote, peso, numero_caixa, data_producao,\n"
         "    sequencial_produto, quantidade, data_movimentacao, peso_embalagem, distribuido, id_lote_validade,\n"
         "    id_item_prateleira, codigo_almoxarifado, sequencial_conta_corrente, data_devolucao,\n"
         "    id_item_recepcao_produto, id_item_saida_produto, conta_corrente_cancelada, liberado, usuario_criacao)\n"
         "  select korda_ven.sq_item_pedido_lote.nextval" + lp +
         ", :seq_item_pedido_destino, id_lote, peso, numero_caixa, data_producao,\n"
         "         sequencial_produto, quantidade, data_movimentacao, peso_embalagem, distribuido, id_lote_validade,\n"
         "         id_item_prateleira, codigo_almoxarifado, null, null, null, null, null, 1, user\n"
         "    from korda_ven.item_pedido_lote" + ld + " where id_item_pedido_lote = :id_item_pedido_lote;\n"
         "  delete from korda_ven.item_pedido_lote" + ld + " where id_item_pedido_lote = :id_item_pedido_lote;\n"
         "  korda.pkg_rpl.disable_replication_mode;\n"
         "  korda.pkg_rpl.disable_replication_mode@master;\n"
         "exception when others then\n"
         "  korda.pkg_rpl.disable_replication_mode;\n"
         "  korda.pkg_rpl.disable_replication_mode@master;\n"
         "  raise;\n"
         "end;";
}

// Reads a list again; a side whose list was never loaded (no order or product yet) stays empty.
void Reabre(db::TQuery& q) {
  // AbreLista is what fills the SQL, so an empty text means that this side has not been opened
  // yet. Otherwise the query still holds its order and product parameters, and the same filter is
  // read again.
  if (q.SQL.Count() == 0) return;
  q.Close();
  q.Open();
}

// Looks the shared connection up by name at each call and raises a readable error when it is not
// registered, instead of handing a null pointer to the transaction code.
db::TDatabase& Base() {
  db::TDatabase* d = db::TDatabase::FindDatabase("Data_Base");
  if (!d) throw rtl::Exception("Conexão \"Data_Base\" não encontrada.");
  return *d;
}

}  // namespace

// Builds the controls in code and wires them to the handlers. The query events use the four
// transfer buttons, so the buttons must exist before a list is opened, and the call at the end
// gives them their first state with both lists closed.
TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(ui::TComponent* AOwner) : TF_Single_Form(AOwner) {
  SetName("F_ExportacaoProdutosExpedidos");
  Caption = "Exportação de Produtos Expedidos";
  // The four edits hold order keys and product codes, not amounts, hence no decimals and no
  // thousands separator.
  auto numEdit = [this](const char* nome) {
    auto* e = Componentes::Novo<NumEdit::TNumEdit>(this, nome, this);
    e->SetDecimals(0);
    e->ShowSeparator = false;
    return e;
  };
  nedtPedOrigem = numEdit("nedtPedOrigem");
  nedtPedDestino = numEdit("nedtPedDestino");
  Edt_ItemOrigem = numEdit("Edt_ItemOrigem");
  Edt_ItemDestino = numEdit("Edt_ItemDestino");
  lblPedidoOrigem = Componentes::Novo<ui::TLabel>(this, "lblPedidoOrigem", this);
  lblPedidoOrigem->Caption = "-";
  lblPedidoDestino = Componentes::Novo<ui::TLabel>(this, "lblPedidoDestino", this);
  lb_ItemOrigem = Componentes::Novo<ui::TLabel>(this, "lb_ItemOrigem", this);
  lb_ItemOrigem->Caption = "<Todos>";
  Lb_ItemDestino = Componentes::Novo<ui::TLabel>(this, "Lb_ItemDestino", this);
  btnPsqPedOrigem = Componentes::Botao(this, "btnPsqPedOrigem", "", "", this);
  btnPsqPedDestino = Componentes::Botao(this, "btnPsqPedDestino", "", "", this);
  b_item_origem = Componentes::Botao(this, "b_item_origem", "", "", this);
  b_item_destino = Componentes::Botao(this, "b_item_destino", "", "", this);
  btnOrigemDestino = Componentes::Botao(this, "btnOrigemDestino", ">", "Insere o registro selecionado", this);
  btnOrigemDestinoTodos = Componentes::Botao(this, "btnOrigemDestinoTodos", ">>", "Insere todos registros", this);
  btnDestinoOrigem = Componentes::Botao(this, "btnDestinoOrigem", "<", "Retorna o registro selecionado", this);
  btnDestinoOrigemTodos = Componentes::Botao(this, "btnDestinoOrigemTodos", "<<", "Retorna todos registros", this);
  // Each entry carries the address of the grid member, so the loop both creates the grid and
  // stores it in the form. The two grids must have the same columns, because TransferirCaixas
  // works on either one depending on the direction.
  for (auto [grid, nome, ds] : {std::tuple{&cxGridOrigemDBTableView1, "cxGridOrigemDBTableView1", &DS_Origem},
                                std::tuple{&cxGridDestinoDBTableView1, "cxGridDestinoDBTableView1", &DS_Destino}}) {
    *grid = Componentes::Novo<ui::TDBGrid>(this, nome, this);
    (*grid)->ReadOnly = true;
    (*grid)->MultiSelect = true;
    (*grid)->SetDataSource(ds);
    // ID_ITEM_PEDIDO_LOTE is more than information for the user: TransferirCaixas reads the
    // selected rows through this column to find the boxes, so it has to stay in the grid.
    for (auto [campo, titulo] : {std::pair{"NUMERO_CAIXA", "Número Caixa"}, {"PRODUTO", "Produto"},
                                 {"DATA_PRODUCAO", "Data Produção"}, {"PESO", "Peso"}, {"QUANTIDADE", "Qtde"},
                                 {"CODIGO_SIF", "SIF"}, {"ID_ITEM_PEDIDO_LOTE", "Seq Item Lote"}})
      (*grid)->AddColumn(campo, titulo);
  }
  nedtPedOrigem->OnExit = [this](ui::TComponent*) { nedtPedOrigemExit(); };
  nedtPedDestino->OnExit = [this](ui::TComponent*) { nedtPedDestinoExit(); };
  Edt_ItemOrigem->OnExit = [this](ui::TComponent*) { Edt_ItemOrigemExit(); };
  Edt_ItemDestino->OnExit = [this](ui::TComponent*) { Edt_ItemDestinoExit(); };
  btnPsqPedOrigem->OnClick = [this](ui::TComponent*) { btnPsqPedOrigemClick(); };
  btnPsqPedDestino->OnClick = [this](ui::TComponent*) { btnPsqPedDestinoClick(); };
  b_item_origem->OnClick = [this](ui::TComponent*) { b_item_origemClick(); };
  b_item_destino->OnClick = [this](ui::TComponent*) { b_item_destinoClick(); };
  // F3 in an edit clicks its look-up button.
  for (const auto& par : {std::pair{nedtPedOrigem, btnPsqPedOrigem}, std::pair{nedtPedDestino, btnPsqPedDestino},
                           std::pair{Edt_ItemOrigem, b_item_origem}, std::pair{Edt_ItemDestino, b_item_destino}}) {
    // The button pointer is copied out of the pair so that the handler does not refer to the loop
    // variable, which is gone by the time a key is pressed.
    auto* botao = par.second;
    par.first->OnKeyDown = [botao](ui::TComponent*, std::uint16_t& tecla, ui::TShiftState) {
      // The Enabled test keeps the key from opening a search whose button has been disabled.
      if (tecla == ui::VK_F3 && botao->Enabled) botao->Click();
    };
  }
  btnOrigemDestino->OnClick = [this](ui::TComponent*) { btnOrigemDestinoClick(); };
  btnOrigemDestinoTodos->OnClick = [this](ui::TComponent*) { btnOrigemDestinoTodosClick(); };
  btnDestinoOrigem->OnClick = [this](ui::TComponent*) { btnDestinoOrigemClick(); };
  btnDestinoOrigemTodos->OnClick = [this](ui::TComponent*) { btnDestinoOrigemTodosClick(); };
  // Both lists share these handlers, since opening or scrolling either one can change what may be
  // transferred in both directions. Code that sets the transfer buttons by hand must do so after
  // the last open, or the handlers overwrite it.
  for (db::TQuery* q : {&Q_Origem, &Q_Destino}) {
    q->AfterOpen = [this](data::TDataSet& d) {
      if (auto* f = d.FindField("PESO")) f->SetDisplayFormat("##,###,##0.0");
      AtualizaBotoesTransferencia();
    };
    q->AfterScroll = [this](data::TDataSet&) { AtualizaBotoesTransferencia(); };
  }
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowCancelamento(); });
  ui::Chain(OnClose, [this](ui::TComponent*, ui::TCloseAction&) { FormCloseCancelamento(); });
  AtualizaBotoesTransferencia();
}

// A direction needs rows on the giving side and an open list, even an empty one, on the receiving
// side. With 5 boxes at the origin and an open but empty destination, ">" and ">>" are enabled
// while "<" and "<<" are not.
void TF_ExportacaoProdutosExpedidos::AtualizaBotoesTransferencia() {
  btnOrigemDestino->Enabled = Q_Origem.Active() && !Q_Origem.IsEmpty() && Q_Destino.Active();
  btnOrigemDestinoTodos->Enabled = btnOrigemDestino->Enabled;
  btnDestinoOrigem->Enabled = Q_Destino.Active() && !Q_Destino.IsEmpty() && Q_Origem.Active();
  btnDestinoOrigemTodos->Enabled = btnDestinoOrigem->Enabled;
}

// The SQL is written anew at each opening because the database is part of the text, as a table
// suffix, and cannot be a parameter. A product of 0 lists the boxes of the whole order.
void TF_ExportacaoProdutosExpedidos::AbreLista(db::TQuery& q, const std::string& link, double pedido,
                                               double produto) {
  q.Close();
  q.SQL.Clear();
  q.SQL.Add(SqlCaixas(link));
  q.ParamByName("sequencial_pedido").SetAsFloat(pedido);
  q.ParamByName("codigo_produto").SetAsFloat(produto);
  q.Open();
}

// An order in one database: its client's name, or false when not found there.
static bool BuscaPedido(const std::string& l, double pedido, const char* situacoes, bool todas, std::string& nome) {
  // The parameter l is a table suffix, not a LOCAL/REMOTO link. The nvl matters: a null status
  // compared with "not in" is neither true nor false in SQL, and the order would drop out of the
  // result. The left join finds an order whose client is missing, with no name to show. With todas
  // the status is not tested at all.
  db::TQuery q("Data_Base");
  q.SQL.Add("select /*PRG #6174*/ c.razao_social from korda_ven.pedido" + l + " p left join korda_fin.cliente" + l +
            " c on c.codigo_cliente = p.codigo_cliente where p.sequencial_pedido = :pedido" +
            (todas ? std::string() : std::string(" and nvl(p.situacao, ' ') not in (") + situacoes + ")"));
  q.ParamByName("pedido").SetAsFloat(pedido);
  q.Open();
  if (q.IsEmpty()) return false;
  nome = q.Fields(0)->AsString();
  return true;
}

// One side's order exit: the order is looked up locally, then behind the link; its client's name
// goes to the label and where it was found to `link`. False (after the error) when not found.
static bool ValidaLado(NumEdit::TNumEdit* edit, ui::TLabel* rotulo, double& antigo, std::string& link,
                       db::TQuery& lista, const char* situacoes, bool todas, const char* erro) {
  // The look-up runs only for a number that is neither 0 nor the one last accepted, so tabbing
  // through the edit does not close a list already open. A 0 passes as valid and just resets the
  // label. This function reads antigo but leaves it to the caller to store the new number once all
  // of its own checks have passed.
  const double pedido = edit->Value();
  if (pedido != 0 && pedido != antigo) {
    // The open list and the link belong to the previous order. They are dropped before the search,
    // so a number that is not found cannot be used with the old order's boxes.
    lista.Close();
    link.clear();
    std::string nome;
    // The local database has priority: an order present on both sides is treated as local, and the
    // link is queried only when the local search finds nothing.
    if (BuscaPedido("", pedido, situacoes, todas, nome)) {
      link = kLocal;
    } else if (BuscaPedido("@MASTER", pedido, situacoes, todas, nome)) {
      link = kRemoto;
    } else {
      rotulo->Caption = "";
      ui::MessageDlg(erro, ui::TMsgDlgType::mtError, ui::mbOK);
      if (edit->CanFocus()) edit->SetFocus();
      return false;
    }
    rotulo->Caption = nome;
  } else if (pedido == 0) {
    rotulo->Caption = "-";
  }
  return true;
}

// An invoiced order ('F') is refused as origin except during an invoice cancellation, where the
// status filter is left out. The accepted number is stored last, so after a refusal the next exit
// does the look-up again.
void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit() {
  if (!ValidaLado(nedtPedOrigem, lblPedidoOrigem, pedidoOrigemAntigo, link_PedidoOrigem, Q_Origem, "'F'",
                  executandoCancelamentoNFe, "Pedido Inexistente ou já Faturado!"))
    rtl::Abort();
  pedidoOrigemAntigo = nedtPedOrigem->Value();
}

// The destination must be neither invoiced nor cancelled, and this holds during a cancellation
// too, as the status filter is never lifted here.
void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit() {
  if (!ValidaLado(nedtPedDestino, lblPedidoDestino, pedidoDestinoAntigo, link_PedidoDestino, Q_Destino, "'F', 'C'",
                  false, "Pedido Inexistente, Cancelado ou já Faturado!"))
    rtl::Abort();
  // A transfer from an order to itself is stopped here. The number is not yet stored as accepted,
  // so the next exit checks it afresh.
  if (nedtPedDestino->Value() == nedtPedOrigem->Value()) {
    ui::MessageDlg("Pedido de Origem e Destino iguais, verifique!", ui::TMsgDlgType::mtError, ui::mbOK);
    if (nedtPedDestino->CanFocus()) nedtPedDestino->SetFocus();
    rtl::Abort();
  }
  pedidoDestinoAntigo = nedtPedDestino->Value();
}

// An item of the order with the product code (0: any item): its description and item key.
static bool BuscaItem(const std::string& l, double pedido, double produto, bool externo, std::string& descricao,
                      double& item) {
  db::TQuery q("Data_Base");
  // With the outer joins, an order that has no items yet still gives one row when the product is
  // 0, so it can be opened as a destination. A given product code must match an item, so for that
  // same empty order it finds nothing.
  if (externo) {
    // An order without items still answers (the destination side).
    q.SQL.Add("select /*PRG #6174*/ pr.descricao, ip.sequencial_item_pedido from korda_ven.pedido" + l +
              " p left join korda_ven.item_pedido" + l +
              " ip on ip.sequencial_pedido = p.sequencial_pedido left join korda_ven.produto" + l +
              " pr on pr.sequencial_produto = ip.sequencial_produto where p.sequencial_pedido = :pedido and (:produto = "
              "0 or pr.codigo_produto = :produto)");
  } else {
    // The origin needs something to give, hence the inner joins: an order without items counts as
    // not found.
    q.SQL.Add("select /*PRG #6174*/ pr.descricao, ip.sequencial_item_pedido from korda_ven.item_pedido" + l +
              " ip join korda_ven.produto" + l +
              " pr on pr.sequencial_produto = ip.sequencial_produto where ip.sequencial_pedido = :pedido and (:produto "
              "= 0 or pr.codigo_produto = :produto)");
  }
  q.ParamByName("pedido").SetAsFloat(pedido);
  q.ParamByName("produto").SetAsFloat(produto);
  q.Open();
  if (q.IsEmpty()) return false;
  descricao = q.Fields(0)->AsString();
  item = q.Fields(1)->AsFloat();
  return true;
}

// Tells whether an order is served through compositions, either by the product's own flag or by
// the answer of composicao_virtual. IsEmpty is tested before the fields are read, so an order
// without items counts as not composite. It expects a table suffix ("" or "@MASTER"), not a link
// name.
bool Composto(const std::string& l, double pedido) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select /*PRG #6174*/ pr.sequencial_produto, pr.romaneio_composicao,\n"
            "       korda_mat.composicao_virtual(pr.codigo_material) composicao_virtual\n"
            "  from korda_ven.item_pedido" + l + " ip join korda_ven.produto" + l +
            " pr on pr.sequencial_produto = ip.sequencial_produto\n"
            " where ip.sequencial_pedido = :pedido order by ip.sequencial_item_pedido");
  q.ParamByName("pedido").SetAsFloat(pedido);
  q.Open();
  return !q.IsEmpty() && (q.FieldByName("ROMANEIO_COMPOSICAO")->AsInteger() == 1 ||
                          q.FieldByName("COMPOSICAO_VIRTUAL")->AsInteger() == 1);
}

// A product can stand in grupo_produto as the main product or as the one substituted. The union
// asks for both, and one row from either half is enough.
bool Similar(const std::string& l, double pedido) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select /*PRG #6174*/ gp.sequencial_produto from korda_ven.grupo_produto" + l +
            " gp where gp.sequencial_produto in (select sequencial_produto from korda_ven.item_pedido" + l +
            " where sequencial_pedido = :pedido)\nunion\nselect gp.produto_substituido from korda_ven.grupo_produto" + l +
            " gp where gp.produto_substituido in (select sequencial_produto from korda_ven.item_pedido" + l +
            " where sequencial_pedido = :pedido)");
  q.ParamByName("pedido").SetAsFloat(pedido);
  q.Open();
  return !q.IsEmpty();
}

// Takes a link name and turns it into the suffix that Composto and Similar expect; passing the
// link itself would put LOCAL or REMOTO into the table names.
bool TF_ExportacaoProdutosExpedidos::OrigemComSimilarComposicao(const std::string& link) {
  const double pedido = nedtPedOrigem->Value();
  return Composto(Sufixo(link), pedido) || Similar(Sufixo(link), pedido);
}

// Chooses which boxes of the origin are listed and which origin item receives boxes that come
// back. Without an order it does nothing. The place of the items is found here on its own, local
// first, and TransferirCaixas prefers it to the place found for the order.
void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit() {
  const double pedido = nedtPedOrigem->Value();
  if (pedido == 0) return;
  const double produto = Edt_ItemOrigem->Value();
  std::string descricao;
  double item = 0;
  link_ItensOrigem = kLocal;
  if (!BuscaItem("", pedido, produto, false, descricao, item)) {
    link_ItensOrigem = kRemoto;
    if (!BuscaItem("@MASTER", pedido, produto, false, descricao, item)) Erro("Item Pedido inexistente!");
  }
  if (produto != 0) {
    lb_ItemOrigem->Caption = descricao;
    nSeqItemPedidoOrigem = item;
  } else {
    // Product 0 asks for the whole order, which is refused when it has composite or similar
    // products. Composto is asked first, so an order with both gets the composition message, and
    // in either case the list is not opened.
    const std::string l = Sufixo(link_ItensOrigem);
    const char* recusa = Composto(l, pedido) ? "O Pedido Origem possui itens com produto composto! É necessário "
                                               "transferir item a item!"
                         : Similar(l, pedido) ? "O Pedido Origem possui itens com produto similar! É necessário "
                                                "transferir item a item!"
                                              : nullptr;
    if (recusa) {
      lb_ItemOrigem->Caption = "";
      ui::MessageDlg(recusa, ui::TMsgDlgType::mtError, ui::mbOK);
      if (Edt_ItemOrigem->CanFocus()) Edt_ItemOrigem->SetFocus();
      rtl::Abort();
    }
    // Item key 0 tells SqlItemDestino to accept any item of the order when boxes are moved back to
    // it.
    lb_ItemOrigem->Caption = "<Todos>";
    nSeqItemPedidoOrigem = 0;
  }
  AbreLista(Q_Origem, link_ItensOrigem, pedido, produto);
  if (nedtPedDestino->CanFocus()) nedtPedDestino->SetFocus();
}

// Works like the origin's exit with two differences: an order without items is accepted, since it
// may be about to receive its first boxes, and there is no check for composite or similar
// products. With product 0 the receiving item stays 0 and is looked up for each box during the
// transfer.
void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit() {
  const double pedido = nedtPedDestino->Value();
  if (pedido == 0) return;
  const double produto = Edt_ItemDestino->Value();
  std::string descricao;
  double item = 0;
  link_ItensDestino = kLocal;
  if (!BuscaItem("", pedido, produto, true, descricao, item)) {
    link_ItensDestino = kRemoto;
    if (!BuscaItem("@MASTER", pedido, produto, true, descricao, item)) Erro("Item Pedido inexistente!");
  }
  Lb_ItemDestino->Caption = produto != 0 ? descricao : "<Todos>";
  nSeqItemPedidoDestino = produto != 0 ? item : 0;
  AbreLista(Q_Destino, link_ItensDestino, pedido, produto);
}

bool TF_ExportacaoProdutosExpedidos::Pergunta(const std::string& texto) {
  return ui::Application()->MessageBox(texto, ".:: Confirmação ::.", ui::MB_ICONQUESTION | ui::MB_YESNO) == ui::IDYES;
}

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick() {
  if (Pergunta("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido "
               "origem/destino ?"))
    TransferirCaixas(Sentido::OrigemDestino, false);
}

// During an invoice cancellation the form calls this itself while it is being shown, so the
// question is skipped; the same holds for the opposite direction.
void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick() {
  if (executandoCancelamentoNFe ||
      Pergunta("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?"))
    TransferirCaixas(Sentido::OrigemDestino, true);
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick() {
  if (Pergunta("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido "
               "origem/destino ?"))
    TransferirCaixas(Sentido::DestinoOrigem, false);
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick() {
  if (executandoCancelamentoNFe ||
      Pergunta("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?"))
    TransferirCaixas(Sentido::DestinoOrigem, true);
}

// Runs the whole transfer in either direction. All checks and the reading of the selected boxes
// come first, then one transaction moves the boxes, recalculates the items and updates the label
// control. A box without a matching item in the receiving order is reported and stays, without
// stopping the others.
void TF_ExportacaoProdutosExpedidos::TransferirCaixas(Sentido sentido, bool todos) {
  const bool ida = sentido == Sentido::OrigemDestino;
  ui::TDBGrid* grade = ida ? cxGridOrigemDBTableView1 : cxGridDestinoDBTableView1;
  db::TQuery& de = ida ? Q_Origem : Q_Destino;
  db::TQuery& para = ida ? Q_Destino : Q_Origem;
  const double pedidoDe = ida ? nedtPedOrigem->Value() : nedtPedDestino->Value();
  const double pedidoPara = ida ? nedtPedDestino->Value() : nedtPedOrigem->Value();
  // The receiving item is the one chosen on the receiving side, and 0 lets SqlItemDestino search
  // all items of that order.
  const double itemRecebe = ida ? nSeqItemPedidoDestino : nSeqItemPedidoOrigem;
  // Where the boxes live is where their list was read; the order's own look-up otherwise.
  auto onde = [](const std::string& itens, const std::string& pedido) { return itens.empty() ? pedido : itens; };
  const std::string linkDe = ida ? onde(link_ItensOrigem, link_PedidoOrigem) : onde(link_ItensDestino, link_PedidoDestino);
  const std::string linkPara =
      ida ? onde(link_ItensDestino, link_PedidoDestino) : onde(link_ItensOrigem, link_PedidoOrigem);

  // The item lists built during the moves drive the recalculation at the end. Keys left from an
  // earlier transfer would cause items outside this one to be recalculated.
  U_KORDA::LimpaClausulaIn(kChaveItensOrigem);
  U_KORDA::LimpaClausulaIn(kChaveItensDestino);
  // When a transfer is being undone, an empty list just means that there is nothing to give back,
  // so it ends quietly instead of stopping the cancellation.
  if (!de.Active() || de.IsEmpty()) {
    if (vDesfazerTransferenciaPedido) return;
    Erro("Nenhum Registro encontrado para transferir !");
  }
  // Once the origin is narrowed to one product, the destination item must be named as well. The
  // check is the same in both directions.
  if (Edt_ItemOrigem->Value() != 0 && Edt_ItemDestino->Value() == 0) Erro("Selecione o item de destino!");
  if (todos) {
    for (int r = 0; r < grade->RowCount(); ++r) grade->SelectRow(r);
  }
  const std::vector<int> linhas = grade->SelectedRows();
  if (linhas.empty())
    Erro("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !");
  if (pedidoDe == 0) Erro("É necessário selecionar o pedido onde se encontram as etiquetas !");
  if (pedidoPara == 0) Erro("É necessário selecionar o pedido para onde serão movidas as etiquetas !");
  // Boxes of an invoiced order may not be moved in normal use. Returns and invoice cancellations
  // deal with such orders, so the check does not apply to them.
  if (!executandoDevolucao && !executandoCancelamentoNFe) {
    db::TQuery q("Data_Base");
    q.SQL.Add("select /*PRG #6174*/ count(*) from korda_ven.pedido where sequencial_pedido = :pedido and situacao = 'F'");
    q.ParamByName("pedido").SetAsFloat(pedidoDe);
    q.Open();
    if (q.Fields(0)->AsInteger() > 0) Erro("Não é permitido exportar caixas de Pedidos já Faturados!");
  }
  // The boxes to move, read from the selected rows before anything changes the list.
  struct Caixa {
    // itemAntigo is the item that loses the box and may need recalculating; produto is the product
    // shipped, which decides the items that can receive it.
    double id, itemAntigo, produto;
    std::string numero, descricao;
  };
  std::vector<Caixa> caixas;
  ui::TDBGridColumn* colId = grade->ColumnByField("ID_ITEM_PEDIDO_LOTE");
  for (int r : linhas) {
    const double id = grade->CellValue(r, colId).AsFloat();
    // Locate moves the list's own cursor to the box so its other fields can be read. A selected
    // row whose key is no longer in the list is skipped.
    if (!de.Locate("ID_ITEM_PEDIDO_LOTE", rtl::Variant(id))) continue;
    caixas.push_back({id, de.FieldByName("SEQUENCIAL_ITEM_PEDIDO")->AsFloat(),
                      de.FieldByName("PRODUTO_EXPEDIDO")->AsFloat(), de.FieldByName("NUMERO_CAIXA")->AsString(),
                      de.FieldByName("PRODUTO")->AsString()});
  }

  grade->Enabled = false;
  db::TDatabase& base = Base();
  // A transaction that is already open is used as it is, and the Commit or Rollback further down
  // ends it.
  if (!base.InTransaction()) base.StartTransaction();
  std::string faltantes, ultimoFaltante;
  // The pointers refer to elements of caixas, which must therefore not grow or shrink from here
  // on.
  std::vector<const Caixa*> movidas;
  try {
    db::TQuery move("Data_Base");
    move.SQL.Add(SqlMove(linkDe, linkPara));
    db::TQuery Q_Item_Pedido_Destino("Data_Base");
    Q_Item_Pedido_Destino.SQL.Add(SqlItemDestino(linkPara));
    db::TQuery consistencia("Data_Base");
    consistencia.SQL.Add("select /*PRG #6174*/ nvl(cp.gera_consistencia_entrada, 0) from korda_ven.pedido p join "
                         "korda_ven.categoria_pedido cp on cp.sequencial_categoria_pedido = "
                         "p.sequencial_categoria_pedido where p.sequencial_pedido = :PedidoOrigem");
    consistencia.ParamByName("PedidoOrigem").SetAsFloat(pedidoDe);
    consistencia.Open();
    // The setting belongs to the category of the giving order. No row or a null value both mean
    // that there are no consistency records to delete.
    const bool geraConsistencia = !consistencia.IsEmpty() && consistencia.Fields(0)->AsInteger() == 1;
    for (const Caixa& c : caixas) {
      Q_Item_Pedido_Destino.Close();
      Q_Item_Pedido_Destino.ParamByName("sequencial_produto_expedido").SetAsFloat(c.produto);
      Q_Item_Pedido_Destino.ParamByName("sequencial_pedido").SetAsFloat(pedidoPara);
      Q_Item_Pedido_Destino.ParamByName("sequencial_item_pedido").SetAsFloat(itemRecebe);
      Q_Item_Pedido_Destino.Open();
      if (Q_Item_Pedido_Destino.IsEmpty()) {
        // The box stays; its product is named once however many of its boxes stay.
        if (faltantes.empty())
          faltantes = "Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.\r";
        if (c.descricao != ultimoFaltante) faltantes += c.descricao + "\r";
        ultimoFaltante = c.descricao;
        continue;
      }
      const double recebe = Q_Item_Pedido_Destino.Fields(0)->AsFloat();
      move.ParamByName("id_item_pedido_lote").SetAsFloat(c.id);
      move.ParamByName("seq_item_pedido_destino").SetAsFloat(recebe);
      move.ExecSQL();
      // Both items go to the lists kept in korda.clausula_in. Ten boxes taken from item 5 add it
      // ten times, but the block after the loop selects distinct numbers and recalculates it once.
      U_KORDA::InsereClausulaIn(kChaveItensOrigem, rtl::Variant(c.itemAntigo));
      U_KORDA::InsereClausulaIn(kChaveItensDestino, rtl::Variant(recebe));
      // Only a box that moved leaves the from order's entry consistency.
      if (geraConsistencia) {
        db::TQuery del("Data_Base");
        del.SQL.Add("delete from korda_ven.consistencia_item_recepcao /*PRG #6174*/ where numero_caixa = "
                    ":Numero_Caixa and sequencial_pedido = :PedidoOrigem");
        del.ParamByName("Numero_Caixa").SetAsString(c.numero);
        del.ParamByName("PedidoOrigem").SetAsFloat(pedidoDe);
        del.ExecSQL();
      }
      movidas.push_back(&c);
    }
    // The recalculation waits until all boxes are in place, so each item's quantities are worked
    // out once from the final state. When no box moved there is nothing to recalculate or record.
    if (!movidas.empty()) {
      const std::string lp = Sufixo(linkPara);
      db::TQuery itens("Data_Base");
      itens.SQL.Add("begin /*PRG #6174*/");
      // The items that lost boxes are recalculated only when they are local and the transfer is
      // neither a return nor a cancellation. The receiving items are handled in every case, in
      // their own database.
      if (linkDe != kRemoto && !executandoDevolucao && !executandoCancelamentoNFe)
        itens.SQL.Add("  for r in (select distinct numero from korda.clausula_in where chave = " +
                      std::to_string(kChaveItensOrigem) +
                      ") loop\n    korda_ven.pkg_item_pedido_lote.atualiza_item_pedido(r.numero);\n  end loop;");
      itens.SQL.Add("  for r in (select distinct numero from korda.clausula_in where chave = " +
                    std::to_string(kChaveItensDestino) + ") loop\n    update korda_ven.item_pedido" + lp +
                    " set expedido = 1 where sequencial_item_pedido = r.numero;\n"
                    "    korda_ven.pkg_item_pedido_lote.atualiza_item_pedido" + lp + "(r.numero);\n  end loop;");
      itens.SQL.Add("end;");
      itens.ExecSQL();
      // Every box that moved has its own label-control row (or, moved back, loses it).
      for (const Caixa* c : movidas) GravaControleEtiqueta(c->numero, pedidoDe, pedidoPara);
    }
  } catch (const std::exception& e) {
    // The rollback comes before the lists are read again, so they show the boxes where they really
    // are. The error is passed on as an rtl::Exception that keeps its message, so the caller
    // learns that nothing was transferred.
    if (base.InTransaction()) base.Rollback();
    grade->Enabled = true;
    Reabre(de);
    Reabre(para);
    throw rtl::Exception(e.what());
  }
  grade->Enabled = true;
  // The commit precedes the message about products left behind, so no transaction stays open while
  // that dialog waits for the user.
  if (base.InTransaction()) base.Commit();
  grade->ClearSelection();
  Reabre(de);
  Reabre(para);
  if (!faltantes.empty()) ui::MessageDlg(faltantes, ui::TMsgDlgType::mtInformation, ui::mbOK);
}

// Keeps a record of boxes that are away from their order. A box moved from order 10 to 20 gets the
// row (10, 20); when it returns from 20 to 10, RemoveControleEtiqueta finds that pair reversed and
// deletes it, and no new row is written. It runs inside the caller's transaction, so a failed
// transfer leaves no record.
void TF_ExportacaoProdutosExpedidos::GravaControleEtiqueta(const std::string& numeroCaixa, double origem,
                                                           double destino) {
  if (RemoveControleEtiqueta(numeroCaixa, origem, destino)) return;
  db::TQuery Q_Controle("Data_Base");
  Q_Controle.SQL.Add(
      "begin /*PRG #6174*/\n"
      "  insert into korda_ven.controle_etiqueta (id_controle_etiqueta, numero_caixa, sequencial_pedido_origem,\n"
      "    sequencial_pedido_destino, data_transferencia, usuario_transferencia)\n"
      "  values (:id_controle_etiqueta, :numero_caixa, :sequencial_pedido_origem, :sequencial_pedido_destino,\n"
      "    :data_transferencia, user);\n"
      "end;");
  Q_Controle.ParamByName("id_controle_etiqueta").SetAsFloat(U_KORDA::ProximoSequencial("KORDA_VEN.SQ_CONTROLE_ETIQUETA"));
  Q_Controle.ParamByName("numero_caixa").SetAsString(numeroCaixa);
  Q_Controle.ParamByName("sequencial_pedido_origem").SetAsFloat(origem);
  Q_Controle.ParamByName("sequencial_pedido_destino").SetAsFloat(destino);
  Q_Controle.ParamByName("data_transferencia").SetAsDateTime(rtl::Now());
  Q_Controle.ExecSQL();
}

bool TF_ExportacaoProdutosExpedidos::RemoveControleEtiqueta(const std::string& NumeroCaixa, double Origem,
                                                            double Destino) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select /*PRG #6174*/ id_controle_etiqueta, sequencial_pedido_origem, sequencial_pedido_destino from "
            "korda_ven.controle_etiqueta where numero_caixa = :numero_caixa order by id_controle_etiqueta");
  q.ParamByName("numero_caixa").SetAsString(NumeroCaixa);
  q.Open();
  if (q.IsEmpty()) return false;
  const double id = q.Fields(0)->AsFloat(), o = q.Fields(1)->AsFloat(), d = q.Fields(2)->AsFloat();
  // The pair of orders is compared both ways round, because a return swaps origin and destination.
  // If it does not match, nothing is deleted and the caller writes a new row.
  if (id <= 0 || !((o == Origem && d == Destino) || (o == Destino && d == Origem))) return false;
  db::TQuery del("Data_Base");
  del.SQL.Add("delete from korda_ven.controle_etiqueta /*PRG #6174*/ where id_controle_etiqueta = :id");
  del.ParamByName("id").SetAsFloat(id);
  del.ExecSQL();
  return true;
}

// Entry point of the invoice cancellation. It only fills the edits; their exit handlers are run
// later by FormShowCancelamento, which ShowModal triggers through OnShow. In the undo case the
// window is not shown and DesfazerTransferenciaPedidoOrigemDestino calls that method itself. If
// either order is 0 nothing happens.
void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double AOrigem, double ADestino) {
  if (AOrigem == 0 || ADestino == 0) return;
  executandoCancelamentoNFe = true;
  vSimilarComposicao = false;
  nedtPedOrigem->SetValue(AOrigem);
  nedtPedDestino->SetValue(ADestino);
  Edt_ItemOrigem->SetValue(0);
  Edt_ItemDestino->SetValue(0);
  vSimilarComposicao = Composto("", AOrigem) || Similar("", AOrigem);
  if (!vDesfazerTransferenciaPedido) ShowModal();
}

// In normal use this only checks orders that are already filled in. In a cancellation without
// composite or similar products it goes on to move every box as the window appears, leaving the
// user nothing to choose.
void TF_ExportacaoProdutosExpedidos::FormShowCancelamento() {
  for (auto* b : {btnOrigemDestino, btnOrigemDestinoTodos, btnDestinoOrigem, btnDestinoOrigemTodos}) b->Enabled = false;
  // Values set from code do not pass through an edit exit, so the handler is called by hand. It
  // must run before the edit is disabled, because on an error it tries to put the focus back
  // there.
  if (nedtPedOrigem->Value() != 0) {
    nedtPedOrigemExit();
    nedtPedOrigem->Enabled = false;
  }
  if (nedtPedDestino->Value() != 0) {
    nedtPedDestinoExit();
    nedtPedDestino->Enabled = false;
  }
  // An undo stops here as well: its caller needs the orders checked but moves the boxes in the
  // opposite direction.
  if (!executandoCancelamentoNFe || vDesfazerTransferenciaPedido) return;
  if (!vSimilarComposicao) {
    Edt_ItemOrigem->Enabled = true;
    Edt_ItemOrigemExit();
    btnOrigemDestinoTodos->Enabled = true;
    // The destination list has not been opened yet, so TransferirCaixas falls back on the place
    // found for the destination order. The method is called directly and does not depend on the
    // button being enabled. The destination list is opened afterwards and therefore already
    // includes the boxes that arrived.
    if (Q_Origem.Active() && !Q_Origem.IsEmpty()) btnOrigemDestinoTodosClick();
    Edt_ItemDestino->Enabled = true;
    Edt_ItemDestinoExit();
  }
  // Composite or similar products have to be moved item by item, so the controls are freed for the
  // user; otherwise the transfer has been attempted and they are locked. This comes last because
  // opening a list sets the transfer buttons again.
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem,
                                                               Edt_ItemDestino, btnDestinoOrigemTodos,
                                                               btnDestinoOrigem, btnOrigemDestinoTodos})
    c->Enabled = vSimilarComposicao;
}

// Works out vFinalizadaTransferencia, which is true when no boxes remain in the origin order. The
// lists are read again rather than trusting what the screen shows, and outside a cancellation the
// result stays false.
void TF_ExportacaoProdutosExpedidos::FormCloseCancelamento() {
  vFinalizadaTransferencia = false;
  const double pedido = nedtPedOrigem->Value();
  if (!executandoCancelamentoNFe || pedido == 0) return;
  if (vSimilarComposicao) {
    db::TQuery q("Data_Base");
    q.SQL.Add("select /*PRG #6174*/ distinct pr.codigo_produto, pr.descricao from korda_ven.item_pedido ip join "
              "korda_ven.produto pr on pr.sequencial_produto = ip.sequencial_produto where ip.sequencial_pedido = "
              ":pedido");
    q.ParamByName("pedido").SetAsFloat(pedido);
    q.Open();
    // Starts as false for an order without products, so such an order is not reported as finished.
    // Each product is then listed in turn, since the origin's exit refuses product 0 for these
    // orders. One product with boxes left settles it: 0, 2 and 0 boxes give false.
    bool vazio = !q.IsEmpty();
    for (q.First(); !q.Eof(); q.Next()) {
      Edt_ItemOrigem->SetValue(q.Fields(0)->AsFloat());
      Edt_ItemOrigemExit();
      vazio = vazio && Q_Origem.IsEmpty();
    }
    vFinalizadaTransferencia = vazio;
  } else {
    // AbreLista is called directly with product 0, as there are no composite or similar products
    // to refuse and the list has to cover the whole order.
    AbreLista(Q_Origem, link_ItensOrigem.empty() ? link_PedidoOrigem : link_ItensOrigem, pedido, 0);
    vFinalizadaTransferencia = Q_Origem.IsEmpty();
  }
}

// Gives the boxes back to the origin order without showing the window. It returns true when the
// cancellation can go on, which includes the case where an order is 0 and there was nothing to
// undo. The undo flag must be set before SetarPedidoOrigemDestino is called, or that method would
// open the window.
bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino) {
  if (AOrigem == 0 || ADestino == 0) return true;
  vDesfazerTransferenciaPedido = true;
  executandoCancelamentoNFe = true;
  vSimilarComposicao = false;
  SetarPedidoOrigemDestino(AOrigem, ADestino);
  nedtPedOrigem->Enabled = true;
  nedtPedDestino->Enabled = true;
  // Clearing the remembered numbers makes the exits look both orders up again even if they are the
  // same as last time, so that their links are found anew.
  pedidoOrigemAntigo = pedidoDestinoAntigo = 0;
  FormShowCancelamento();
  // Orders with composite or similar products are not moved back automatically. The boxes still
  // hanging on the destination are counted in the database where that order lives, and a single
  // one is enough to return false.
  if (vSimilarComposicao) {
    db::TQuery q("Data_Base");
    q.SQL.Add("select /*PRG #6174*/ count(*) from korda_ven.item_pedido_lote" + Sufixo(link_PedidoDestino) +
              " ipl where ipl.sequencial_item_pedido in (select sequencial_item_pedido from korda_ven.item_pedido" +
              Sufixo(link_PedidoDestino) + " where sequencial_pedido = :pedido)");
    q.ParamByName("pedido").SetAsFloat(ADestino);
    q.Open();
    if (q.Fields(0)->AsInteger() > 0) {
      ui::MessageDlg("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
                     "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência "
                     "Expedição\" de todos os Pedidos de Destino",
                     ui::TMsgDlgType::mtError, ui::mbOK);
      return false;
    }
    return true;
  }
  // Both lists must be opened before the transfer: the destination's supplies the boxes, and the
  // origin's exit sets the place and item that receive them.
  Edt_ItemOrigemExit();
  Edt_ItemDestinoExit();
  btnDestinoOrigemTodos->Enabled = true;
  // No question appears because the cancellation flag is set, and an empty destination list ends
  // the transfer quietly. An error inside it is raised, so the true below is reached only when the
  // transfer ended without one.
  btnDestinoOrigemTodosClick();
  return true;
}

// Shared by the four look-up buttons. The value chosen comes from the first column of the query,
// so that column must be what the edit holds: the order key or the product code.
void TF_ExportacaoProdutosExpedidos::Pesquisa(NumEdit::TNumEdit* edit, const std::string& sql,
                                              const std::vector<std::pair<std::string, double>>& valores,
                                              void (TF_ExportacaoProdutosExpedidos::*saida)()) {
  C_PesquisaGlobal5::TF_PesquisaGlobal5::TValores v;
  for (const auto& [nome, valor] : valores) v.emplace_back(nome, rtl::Variant(valor));
  // The search window is freed on both paths, after its answer has been copied to escolha. The
  // exit handler runs after that, so its messages do not appear while the search window still
  // exists.
  auto* p = ui::Create<C_PesquisaGlobal2::TF_PesquisaGlobal2>(this);
  rtl::Variant escolha;
  try {
    // Result and search column 1, operator "=".
    escolha = p->TF_PesquisaGlobal5::Open(sql, 1, 1, 4, C_PesquisaGlobal5::pgWordSearch, "", v);
  } catch (...) {
    p->Free();
    throw;
  }
  p->Free();
  // Nothing chosen leaves the edit as it was and does not run the exit handler. A choice is
  // treated like typed input, because SetValue alone would skip the checks and the opening of the
  // list.
  if (escolha.IsNullOrEmpty()) return;
  edit->SetValue(escolha.AsFloat());
  (this->*saida)();
}

void TF_ExportacaoProdutosExpedidos::btnPsqPedOrigemClick() {
  // The status condition follows the rule of nedtPedOrigemExit, so invoiced orders are offered
  // during a cancellation only. The search covers the local database; an order behind the link has
  // to be typed in.
  Pesquisa(nedtPedOrigem,
           std::string("select p.sequencial_pedido \"Pedido\", p.numero_pedido \"Nr. Pedido\", p.data_emissao \"Data "
                       "Emissão\", c.razao_social \"Cliente\"\n"
                       "  from korda_ven.pedido p join korda_fin.cliente c on c.codigo_cliente = p.codigo_cliente\n") +
               (executandoCancelamentoNFe ? "" : " where nvl(p.situacao, ' ') <> 'F'\n") + " order by 1",
           {}, &TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit);
}

void TF_ExportacaoProdutosExpedidos::btnPsqPedDestinoClick() {
  // Invoiced orders are left out of the list, while a cancelled one can appear and is then refused
  // by nedtPedDestinoExit.
  Pesquisa(nedtPedDestino,
           "select p.sequencial_pedido \"Pedido\", p.data_emissao \"Data Emissão\", c.razao_social \"Cliente\"\n"
           "  from korda_ven.pedido p join korda_fin.cliente c on c.codigo_cliente = p.codigo_cliente\n"
           " where nvl(p.situacao, ' ') <> 'F'\n order by 1",
           {}, &TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit);
}

// The products of an order's items, in the database where the order lives.
static std::string SqlProdutosPedido(const std::string& link) {
  // The link comes from the check of the order, so the order edit must have been left first; with
  // an empty link the local tables are read.
  const std::string l = Sufixo(link);
  return "select distinct pr.codigo_produto \"Produto\", pr.descricao \"Descrição\"\n  from korda_ven.item_pedido" + l +
         " ip join korda_ven.produto" + l + " pr on pr.sequencial_produto = ip.sequencial_produto\n"
         " where ip.sequencial_pedido = :pedido\n order by 1";
}

// The products offered are those ordered, matching the filter of the box list, which also goes by
// the ordered product and not by the shipped one.
void TF_ExportacaoProdutosExpedidos::b_item_origemClick() {
  Pesquisa(Edt_ItemOrigem, SqlProdutosPedido(link_PedidoOrigem), {{"pedido", nedtPedOrigem->Value()}},
           &TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit);
}

void TF_ExportacaoProdutosExpedidos::b_item_destinoClick() {
  Pesquisa(Edt_ItemDestino, SqlProdutosPedido(link_PedidoDestino), {{"pedido", nedtPedDestino->Value()}},
           &TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit);
}

}  // namespace U_ExportacaoProdutosExpedidos
