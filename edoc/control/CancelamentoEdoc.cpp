/*
 * Asks why selected invoices are being cancelled, checks the answers against the orders and
 * physical receptions in the database, and hands them over through EntregaRespostas. On showing,
 * the reader documents are counted and the company's parameters loaded; together they decide
 * between single edits for one document and a grid for several. Boxes move to the destination
 * order while the dialog is still open, so replacing the destination or leaving unconfirmed has to
 * undo the move first. Confirming sets vConfirma before closing, which switches that undo off.
 */
#include "edoc/control/CancelamentoEdoc.h"

#include <charconv>

#include "edoc/control/U_ExportacaoProdutosExpedidos.h"
#include "forms/C_PesquisaGlobal5.h"
#include "forms/Componentes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace CancelamentoEdoc {
namespace {

using U_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos;

// A transfer screen of the dialog for one call, released afterwards also on error.
template <class F>
bool ComTela(ui::TComponent* dono, F&& fazer) {
  // The callback must take what it needs from the screen before it returns, because the screen is
  // freed right after. The result is therefore kept in a plain bool, and an exception passes on to
  // the caller once the screen is released.
  auto* tela = ui::Create<TF_ExportacaoProdutosExpedidos>(dono);
  try {
    const bool r = fazer(*tela);
    tela->Free();
    return r;
  } catch (...) {
    tela->Free();
    throw;
  }
}

void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

const char* kRestaramItens =
    "Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos para o "
    "Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\"";

// The order query: approved orders on a load manifest, with the manifest's shipped flag and the
// boxes of the other orders of the manifest and of the order itself.
struct SituacaoPedido {
  // A total of 0 means the order is not approved, belongs to another company or has no manifest.
  // The last field is counted by the order number alone, so it can be above 0 even when total is
  // 0, and ValidaPedido can rely on it without looking at total.
  int total = 0, expedido = 0, expedidoPedido = 0, expedidoPedidoAtual = 0;
};

// The query aggregates without a GROUP BY, so it gives exactly one row even when no order matches.
// That is why the fields are read without asking whether the result is empty.
SituacaoPedido ConsultaPedido(double pedido, double empresa) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select count(*) total, max(nvl(r.expedido, 0)) expedido,");
  // The manifest number goes through max() because the outer query is aggregated. When no order
  // matches it is null, the comparison holds for no row and the count is 0.
  q.SQL.Add("       (select count(*) from korda_ven.item_pedido_lote ipl join korda_ven.item_pedido ip on "
            "ip.sequencial_item_pedido = ipl.sequencial_item_pedido join korda_ven.pedido p2 on p2.sequencial_pedido = "
            "ip.sequencial_pedido where p2.sequencial_romaneio = max(p.sequencial_romaneio) and p2.sequencial_pedido <> "
            ":pedido) expedido_pedido,");
  q.SQL.Add("       (select count(*) from korda_ven.item_pedido_lote ipl join korda_ven.item_pedido ip on "
            "ip.sequencial_item_pedido = ipl.sequencial_item_pedido where ip.sequencial_pedido = :pedido) "
            "expedido_pedido_atual");
  q.SQL.Add("  from korda_ven.pedido p join korda_ven.romaneio r on r.sequencial_romaneio = p.sequencial_romaneio");
  q.SQL.Add(" where p.sequencial_pedido = :pedido and p.codigo_empresa = :empresa and p.situacao = 'A'");
  q.ParamByName("pedido").SetAsFloat(pedido);
  q.ParamByName("empresa").SetAsFloat(empresa);
  q.Open();
  return {q.FieldByName("TOTAL")->AsInteger(), q.FieldByName("EXPEDIDO")->AsInteger(),
          q.FieldByName("EXPEDIDO_PEDIDO")->AsInteger(), q.FieldByName("EXPEDIDO_PEDIDO_ATUAL")->AsInteger()};
}

// The physical receptions that can be given for a selected invoice: normal, closed, of its
// company and of the invoice, whose order shipped in reader mode, with at least one item.
const char* kRecepcoesAceitas =
    " where rp.tipo_recepcao = 'N' and rp.data_encerramento is not null\n"
    "   and rp.codigo_empresa = :empresa and rp.sequencial_nota_saida = :sequencial_nota\n"
    "   and exists (select 1 from korda_ven.item_pedido ip where ip.sequencial_pedido = :pedido and "
    "ip.modo_embarque = 'L')\n"
    "   and exists (select 1 from korda_ven.item_recepcao_produto irp where irp.id_recepcao_produto = "
    "rp.id_recepcao_produto)\n";

// "Contendo" among the look-up dialog's operators.
constexpr int kOperadorContendo = 3;

}  // namespace

// The trimmed text must be an integer from end to end: " 123 " gives 123, while "12a", an empty
// text or a number too big for an int gives 0. Callers take 0 as "nothing entered", so bad input
// is handled like an empty edit.
int TF_CancelamentoEdoc::Numero(const std::string& texto) {
  const std::string t = rtl::Trim(texto);
  int v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size() ? v : 0;
}

TF_CancelamentoEdoc::TF_CancelamentoEdoc(ui::TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_eDocCancelamento");
  Caption = "Cancelamento";
  // The resource's crossed names: B_Sair confirms, SpeedButton3 leaves.
  B_Sair->Caption = "&OK";
  B_Sair->Hint = "Confirma os dados";
  B_Sair->OnClick = [this](ui::TComponent*) { SpeedButton3Click(); };
  SpeedButton3 = Componentes::Botao(this, "SpeedButton3", "&Sair", "Fecha a tela", this);
  SpeedButton3->OnClick = [this](ui::TComponent*) { Sair(); };
  auto painel = [this](const char* nome) { return Componentes::Novo<ui::TPanel>(this, nome, this); };
  auto rotulo = [this](const char* nome, const char* texto, ui::TWinControl* pai) {
    Componentes::Novo<ui::TLabel>(this, nome, pai)->Caption = texto;
  };
  pnlJustificativa = painel("pnlJustificativa");
  rotulo("lblJustificativa", "Justificativa", pnlJustificativa);
  MemoJustificativaCancelamento = Componentes::Novo<ui::TMemo>(this, "MemoJustificativaCancelamento", pnlJustificativa);
  pnlMotivoCancelamento = painel("pnlMotivoCancelamento");
  rotulo("lblMotivo", "Motivo", pnlMotivoCancelamento);
  rdbDesistenciaVenda = Componentes::Novo<ui::TRadioButton>(this, "rdbDesistenciaVenda", pnlMotivoCancelamento);
  rdbDesistenciaVenda->Caption = "Desistência da Venda";
  rdbNovoFaturamento = Componentes::Novo<ui::TRadioButton>(this, "rdbNovoFaturamento", pnlMotivoCancelamento);
  rdbNovoFaturamento->Caption = "Novo Faturamento";
  // Ticked before the OnClick handlers are assigned further down, so building the dialog cannot
  // start MotivoClick, which depends on the selection and on state set when the form is shown.
  rdbDesistenciaVenda->SetChecked(true);
  pnlRecepcaoFisica = painel("pnlRecepcaoFisica");
  edtRecepcaoFisica = Componentes::Novo<ui::TEdit>(this, "edtRecepcaoFisica", pnlRecepcaoFisica);
  spBtnPesquisaRecepFisica = Componentes::Botao(this, "spBtnPesquisaRecepFisica", "", "", pnlRecepcaoFisica);
  pnlPedidoDestino = painel("pnlPedidoDestino");
  edtPedidoDestino = Componentes::Novo<ui::TEdit>(this, "edtPedidoDestino", pnlPedidoDestino);
  spBtnPesquisaPedidoDestino = Componentes::Botao(this, "spBtnPesquisaPedidoDestino", "", "", pnlPedidoDestino);
  btnTranferenciaExpedicao = Componentes::Novo<ui::TButton>(this, "btnTranferenciaExpedicao", pnlPedidoDestino);
  btnTranferenciaExpedicao->Caption = "Transferir Expedição";
  btnTranferenciaExpedicao->Hint = "Transferir Expedição do Pedido Origem para o Pedido Destino";
  pnlRealizouTransferencia = painel("pnlRealizouTransferencia");
  ckbRealizaTransferencia = Componentes::Novo<ui::TCheckBox>(this, "ckbRealizaTransferencia", pnlRealizouTransferencia);
  ckbRealizaTransferencia->Caption = "Realizou Transferência dos Produtos Expedidos";
  // The user cannot tick this box; the code sets it from the outcome of a transfer.
  // VerificaTransferenciaConcluida can therefore take it as proof that the boxes were moved.
  ckbRealizaTransferencia->Enabled = false;
  pnlDocumentosItensLeitor = painel("pnlDocumentosItensLeitor");
  grpBoxVariasNotasSelecionadas =
      Componentes::Novo<ui::TGroupBox>(this, "grpBoxVariasNotasSelecionadas", pnlDocumentosItensLeitor);
  grpBoxVariasNotasSelecionadas->Caption = " Documentos com Leitor ";
  cxGrid2Level1NotasFat = Componentes::Novo<ui::TDBGrid>(this, "cxGrid2Level1NotasFat", grpBoxVariasNotasSelecionadas);
  cxGrid2Level1NotasFat->MultiSelect = true;
  // The data source is still without a dataset here; FormShowCancelamento connects it to the
  // current selection each time the dialog is shown.
  cxGrid2Level1NotasFat->SetDataSource(&dtsDocumentosComLeitor);
  cxGrid2Level1NotasFat->AddColumn("numero_documento", "Documento")->ReadOnly = true;
  cxGrid2Level1NotasFat->AddColumn("id_recepcao_produto", "Recepção Física");
  cxGrid2Level1NotasFat->AddColumn("sequencial_pedido_destino", "Pedido Destino");
  auto* transf = cxGrid2Level1NotasFat->AddColumn("finalizada_tranferencia_pedido", "Transferência Expedição");
  transf->ReadOnly = true;
  transf->CheckBox = true;
  // Matches the 0 that TransferirLinhaGrade and DesfazerTransferencias write into the row when its
  // transfer is unfinished or undone.
  transf->ValueUnchecked = rtl::Variant(std::string("0"));
  cxGrid2Level1NotasFat->AddColumn("botao_tranferencia_pedido", "");

  rdbDesistenciaVenda->OnClick = [this](ui::TComponent*) { MotivoClick(true); };
  rdbNovoFaturamento->OnClick = [this](ui::TComponent*) { MotivoClick(false); };
  btnTranferenciaExpedicao->OnClick = [this](ui::TComponent*) { btnTranferenciaExpedicaoClick(); };
  edtPedidoDestino->OnExit = [this](ui::TComponent*) { edtPedidoDestinoExit(); };
  edtRecepcaoFisica->OnExit = [this](ui::TComponent*) { ValidarRecepcaoFisica(); };
  spBtnPesquisaRecepFisica->OnClick = [this](ui::TComponent*) { spBtnPesquisaRecepFisicaClick(); };
  spBtnPesquisaPedidoDestino->OnClick = [this](ui::TComponent*) { spBtnPesquisaPedidoDestinoClick(); };
  // F3 in either edit clicks its look-up button, when that is enabled.
  for (const auto& par : {std::pair{edtRecepcaoFisica, spBtnPesquisaRecepFisica},
                           std::pair{edtPedidoDestino, spBtnPesquisaPedidoDestino}}) {
    // The button pointer is copied out of the pair because the handler outlives the loop's
    // temporary list; capturing the pair by reference would leave it dangling.
    auto* botao = par.second;
    par.first->OnKeyDown = [botao](ui::TComponent*, std::uint16_t& tecla, ui::TShiftState) {
      if (tecla == ui::VK_F3 && botao->Enabled) botao->Click();
    };
  }
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowCancelamento(); });
  // Leaving by any way moves back the boxes moved so far; a refused undo keeps the dialog open.
  ui::Chain(OnCloseQuery, [this](ui::TComponent*, bool& podeFechar) { podeFechar = DesfazerTransferencias(); });
}

TF_CancelamentoEdoc::~TF_CancelamentoEdoc() = default;

// The order of the steps matters. The reader documents are counted first because the parameters
// step sets panel visibility from that result, the controls for the reason then read the loaded
// parameters, and the transfer controls come last because they depend on whether the grid panel
// ended up visible.
void TF_CancelamentoEdoc::FormShowCancelamento() {
  oldPedido = newPedido = 0;
  edtRecepcaoFisica->Clear();
  edtPedidoDestino->Clear();
  ckbRealizaTransferencia->SetChecked(false);
  db::TQuery* q = Selecionadas();
  dtsDocumentosComLeitor.SetDataSet(q);
  vExistePedidoItensLeitor = false;
  vQtdNfeSelecComLeitor = 0;
  if (q && q->Active()) {
    // A filter left from an earlier showing would hide the documents without reader items, so it
    // is switched off before the walk that counts and resets the rows.
    q->SetFiltered(false);
    for (q->First(); !q->Eof(); q->Next()) {
      // Three selected documents with 0, 2 and 5 reader items give a count of 2 and set the flag.
      // A document without reader items changes neither, but its answers are still cleared below.
      if (q->FieldByName("qtd_itens_leitor")->AsFloat() > 0) {
        vExistePedidoItensLeitor = true;
        ++vQtdNfeSelecComLeitor;
      }
      q->Edit();
      // The reception and destination belong to one showing of the dialog. Without clearing them,
      // answers from an earlier showing would satisfy the mandatory-field checks made on
      // confirming.
      q->FieldByName("id_recepcao_produto")->Clear();
      q->FieldByName("sequencial_pedido_destino")->Clear();
      q->Post();
    }
    q->First();
  }
  CarregaParametrosCancelamento();
  AjustaControlesMotivo();
  if (q && q->Active()) {
    // The grid and every later walk see the reader documents only.
    q->SetFiltered(false);
    q->SetFilter("qtd_itens_leitor >= 1");
    q->SetFiltered(true);
  }
  // Has to follow AjustaControlesMotivo, which decides the visibility of the grid panel that this
  // step reads.
  AjustaControlesTransferencia();
}

// All flags fall back to false first, so a closed selection leaves the whole group off, and a
// company without a parameters row counts as not requiring a reception and not creating one
// automatically.
void TF_CancelamentoEdoc::CarregaParametrosCancelamento() {
  vNotaFaturamento = vExigeRecepcaoFisicaDesistencia = vRecepcaoAutomatica = vVariosDocumentosComLeitor = false;
  db::TQuery* q = Selecionadas();
  const bool aberta = q && q->Active();
  if (aberta) {
    db::TQuery p("Data_Base");
    p.SQL.Add("select nvl(exige_recepcao_cancelamento, 0) exige_recepcao_cancelamento, nvl(realiza_recepcao_auto, 0) "
              "realiza_recepcao_auto from korda_ven.parametros where codigo_empresa = :codigo_empresa");
    // The company comes from the selection's current row, and its parameters are then applied to
    // the whole selection.
    p.ParamByName("codigo_empresa").SetAsFloat(q->FieldByName("codigo_empresa")->AsFloat());
    p.Open();
    vNotaFaturamento = TabRomaneioVisivel();
    if (!p.IsEmpty()) {
      vExigeRecepcaoFisicaDesistencia = p.FieldByName("EXIGE_RECEPCAO_CANCELAMENTO")->AsInteger() == 1;
      vRecepcaoAutomatica = p.FieldByName("REALIZA_RECEPCAO_AUTO")->AsInteger() == 1;
    }
  }
  // One reader document is answered in the edits and several in the grid. With a count of 1 and a
  // mandatory reception, the reception panel shows and the grid stays hidden; with a count of 3 it
  // is the other way round.
  const bool um = vExistePedidoItensLeitor && QtdLeitor() == 1;
  const bool recepcao = vExigeRecepcaoFisicaDesistencia && um;
  pnlRecepcaoFisica->Visible = recepcao;
  pnlRecepcaoFisica->Enabled = recepcao;
  edtRecepcaoFisica->Enabled = recepcao;
  spBtnPesquisaRecepFisica->Enabled = recepcao;
  pnlPedidoDestino->Visible = um;
  pnlMotivoCancelamento->Visible = vExistePedidoItensLeitor;
  pnlDocumentosItensLeitor->Visible = vExigeRecepcaoFisicaDesistencia && QtdLeitor() > 1;
  vVariosDocumentosComLeitor = pnlDocumentosItensLeitor->Visible;
  // Overrides the visibility worked out above: when the selection is closed or TabRomaneioVisivel
  // said no, none of the reason, reception, destination or grid panels is offered, and just the
  // justification is left to fill in.
  if (!vNotaFaturamento || !aberta) {
    pnlMotivoCancelamento->Visible = pnlRecepcaoFisica->Visible = pnlPedidoDestino->Visible = false;
    pnlDocumentosItensLeitor->Visible = false;
  }
}

// Runs on showing and on each change of reason. Both edits start disabled and the single-document
// branch enables the one that the reason needs, so a return at any point cannot leave the other
// one open for typing.
void TF_CancelamentoEdoc::AjustaControlesMotivo() {
  edtRecepcaoFisica->Enabled = spBtnPesquisaRecepFisica->Enabled = false;
  edtPedidoDestino->Enabled = spBtnPesquisaPedidoDestino->Enabled = false;
  if (!vNotaFaturamento || !vExistePedidoItensLeitor) return;
  const bool desistencia = rdbDesistenciaVenda->Checked(), novo = rdbNovoFaturamento->Checked();
  if (QtdLeitor() == 1) {
    if (desistencia) {
      // The answer of the other reason is emptied, so a destination typed before switching to
      // withdrawal does not stay in the edit. The transfer tick goes with it because it described
      // that destination.
      if (!edtPedidoDestino->Text().empty()) edtPedidoDestino->Clear();
      ckbRealizaTransferencia->SetChecked(false);
      pnlRecepcaoFisica->Visible = true;
      edtRecepcaoFisica->Enabled = spBtnPesquisaRecepFisica->Enabled = vExigeRecepcaoFisicaDesistencia;
    } else if (novo) {
      if (!edtRecepcaoFisica->Text().empty()) edtRecepcaoFisica->Clear();
      edtPedidoDestino->Enabled = spBtnPesquisaPedidoDestino->Enabled = true;
    }
    return;
  }
  pnlDocumentosItensLeitor->Visible =
      desistencia ? (vExigeRecepcaoFisicaDesistencia || vRecepcaoAutomatica) : novo;
  auto* colRecepcao = cxGrid2Level1NotasFat->ColumnByField("id_recepcao_produto");
  colRecepcao->Visible = desistencia;
  // With automatic reception the user does not type reception numbers, so the column is shown for
  // a withdrawal but cannot be edited.
  colRecepcao->ReadOnly = vRecepcaoAutomatica;
  cxGrid2Level1NotasFat->ColumnByField("sequencial_pedido_destino")->Visible = novo;
  // Has the last word over the visibility set above: under automatic reception the panel follows
  // its group box whatever the reason. Without either parameter it shows just for a new billing,
  // and with a mandatory, non-automatic reception the earlier result stands.
  if (vRecepcaoAutomatica) pnlDocumentosItensLeitor->Visible = grpBoxVariasNotasSelecionadas->Visible;
  else if (!vExigeRecepcaoFisicaDesistencia) pnlDocumentosItensLeitor->Visible = novo;
  vVariosDocumentosComLeitor = pnlDocumentosItensLeitor->Visible;
}

// A transfer is started and reported in one of two places: the button and tick box for a single
// document, or the two grid columns for several. Under withdrawal both places are hidden, since
// there is no destination to move boxes to.
void TF_CancelamentoEdoc::AjustaControlesTransferencia() {
  const bool novo = rdbNovoFaturamento->Checked();
  const bool grade = pnlDocumentosItensLeitor->Visible;
  btnTranferenciaExpedicao->Visible = !grade && novo;
  pnlRealizouTransferencia->Visible = !grade && novo;
  cxGrid2Level1NotasFat->ColumnByField("finalizada_tranferencia_pedido")->Visible = grade && novo;
  cxGrid2Level1NotasFat->ColumnByField("botao_tranferencia_pedido")->Visible = grade && novo;
}

void TF_CancelamentoEdoc::MotivoClick(bool desistencia) {
  // The undo comes before the controls change, because it reads the destination and the focus
  // state of the edit that AjustaControlesMotivo would clear and disable. If it is refused, the
  // new-billing option is ticked again and the abort skips the adjustments, so screen and database
  // keep agreeing.
  if (desistencia && !DesfazerTransferencias()) {
    rdbNovoFaturamento->SetChecked(true);
    rtl::Abort();
  }
  AjustaControlesMotivo();
  AjustaControlesTransferencia();
}

// Trailing line breaks are dropped so that empty lines at the end do not help to reach the minimum
// length. Blanks at the end are kept and do count.
std::string TF_CancelamentoEdoc::Justificativa() const {
  std::string t = MemoJustificativaCancelamento->Text();
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// Just the number that belongs to the chosen reason is kept; the other becomes 0. With "Novo
// Faturamento" and 4512 in the destination edit the answers are "N", reception 0 and destination
// 4512.
void TF_CancelamentoEdoc::ColetaRespostas() {
  vMotivoCancelamento = rdbDesistenciaVenda->Checked() ? "D" : "N";
  vRecepcaoFisica = rdbDesistenciaVenda->Checked() ? Numero(edtRecepcaoFisica->Text()) : 0;
  vPedidoDestino = rdbNovoFaturamento->Checked() ? Numero(edtPedidoDestino->Text()) : 0;
}

void TF_CancelamentoEdoc::validaJustificativa(const std::string& justificativa) {
  // Counts characters rather than bytes, so an accented letter counts once. A text of 14
  // characters is refused and one of 15 passes.
  if (rtl::Utf8Length(justificativa) < 15) {
    ui::MessageDlg("A justificativa deve conter mais de 15 caracteres!", ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
  }
}

// Answers false instead of aborting, so that edtPedidoDestinoExit can put the previous destination
// back into the edit.
bool TF_CancelamentoEdoc::ValidaPedido(double vOrigem, double vDestino, double vOldDestino) {
  if (vDestino == vOrigem) {
    Aviso("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! ");
    return false;
  }
  // An unchanged destination is not checked again: after a transfer it already holds the moved
  // boxes, and the check would refuse it as shipped.
  if (vDestino != vOldDestino) {
    const SituacaoPedido s = ConsultaPedido(vDestino, Selecionadas()->FieldByName("codigo_empresa")->AsFloat());
    if (s.expedidoPedidoAtual > 0) {
      Aviso("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por favor, verifique!");
      return false;
    }
  }
  return true;
}

// Aborts on a destination that cannot take the boxes, which also stops the event that called it.
// With no destination given there is nothing to check and it returns quietly.
void TF_CancelamentoEdoc::ValidaPedidoDestino() {
  db::TQuery* q = Selecionadas();
  const bool um = QtdLeitor() == 1;
  // For a single reader document a filled edit wins; otherwise the number comes from the grid's
  // current row, so in the grid just that row is checked.
  const double destino = um && !edtPedidoDestino->Text().empty() ? Numero(edtPedidoDestino->Text())
                                                                 : q->FieldByName("sequencial_pedido_destino")->AsFloat();
  if (destino == 0) return;
  // Once the transfer is finished, the boxes found on the destination are the ones moved there.
  // Checking again would reject the order for the very boxes it was meant to receive.
  if (rdbNovoFaturamento->Checked() &&
      ((pnlRealizouTransferencia->Visible && ckbRealizaTransferencia->Checked()) ||
       (pnlDocumentosItensLeitor->Visible && q->FieldByName("finalizada_tranferencia_pedido")->AsFloat() > 0)))
    return;
  const SituacaoPedido s = ConsultaPedido(destino, q->FieldByName("codigo_empresa")->AsFloat());
  if (s.total == 0) {
    Aviso("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não está na "
          "situação de Aprovado! Por favor, verifique!");
    rtl::Abort();
  }
  // A shipped manifest alone does not bar the order; there must be boxes on it too. Flag 1 with
  // counts 0 and 0 passes, 1 with 4 and 0 gives the first message, and 1 with 0 and 2 gives the
  // second.
  if (s.expedido == 1 && (s.expedidoPedido > 0 || s.expedidoPedidoAtual > 0)) {
    Aviso(s.expedidoPedido > 0
              ? "Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, "
                "verifique!"
              : "Não é possível cancelar a Nota porque o Pedido informado possui expedição! Por favor, verifique!");
    // The refused number is removed from where it was entered, the edit or the grid row, so that
    // it cannot be confirmed later by mistake.
    if (edtPedidoDestino->Visible && edtPedidoDestino->CanFocus() && !edtPedidoDestino->Text().empty()) {
      edtPedidoDestino->Clear();
      ckbRealizaTransferencia->SetChecked(false);
    } else if (!q->FieldByName("sequencial_pedido_destino")->IsNull()) {
      q->Edit();
      q->FieldByName("sequencial_pedido_destino")->Clear();
      q->Post();
    }
    rtl::Abort();
  }
  if (U_ExportacaoProdutosExpedidos::Similar("", destino)) {
    Aviso("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
          "transferência de produtos Expedidos manualmente! ");
    rtl::Abort();
  }
  if (U_ExportacaoProdutosExpedidos::Composto("", destino)) {
    Aviso("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
          "transferência de produtos Expedidos manualmente!");
    rtl::Abort();
  }
}

// Puts a typed number through the same conditions the look-up uses to build its list, so typing
// cannot get round them. Zero or an empty value passes here; whether a reception is mandatory is
// decided on confirming.
void TF_CancelamentoEdoc::ValidarRecepcaoFisica() {
  db::TQuery* q = Selecionadas();
  if (!q || !q->Active()) return;
  const bool um = QtdLeitor() == 1;
  const double recepcao = um && !edtRecepcaoFisica->Text().empty() ? Numero(edtRecepcaoFisica->Text())
                                                                   : q->FieldByName("id_recepcao_produto")->AsFloat();
  if (recepcao == 0) return;
  db::TQuery r("Data_Base");
  r.SQL.SetText(std::string("select count(*) from korda_ven.recepcao_produto rp\n") + kRecepcoesAceitas +
                "   and rp.id_recepcao_produto = :recepcao");
  r.ParamByName("recepcao").SetAsFloat(recepcao);
  // The names from ValoresRecepcao must be the parameters used in kRecepcoesAceitas. The reception
  // number is bound apart, because the look-up's statement does not have that parameter.
  for (const auto& [nome, valor] : ValoresRecepcao(*q)) r.ParamByName(nome).SetValue(valor);
  r.Open();
  if (r.Fields(0)->AsInteger() > 0) return;
  Aviso(vVariosDocumentosComLeitor
            ? "Documento Nº " + q->FieldByName("numero_documento")->AsString() +
                  ", não será possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por "
                  "favor, verifique!"
            : std::string("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por "
                          "favor, verifique!"));
  rtl::Abort();
}

// Handles a change of destination as one step: check the new order, undo the move to the old one,
// then bring the edit and oldPedido into line. With 100 stored and 200 typed, a successful undo
// leaves 200 and clears the tick; a refused one puts 100 back in the edit, still holding its
// boxes.
void TF_CancelamentoEdoc::edtPedidoDestinoExit() {
  ValidaPedidoDestino();
  db::TQuery* q = Selecionadas();
  newPedido = Numero(edtPedidoDestino->Text());
  if (newPedido > 0 && !ValidaPedido(q->FieldByName("sequencial_pedido")->AsFloat(), newPedido, oldPedido))
    newPedido = oldPedido;
  // Emptying the edit counts as a change as well: newPedido is then 0, which differs from a stored
  // 100, so the move to 100 is undone.
  if (oldPedido > 0 && oldPedido != newPedido) {
    if (!DesfazerTransferencia(q->FieldByName("sequencial_pedido")->AsFloat(), oldPedido)) {
      newPedido = oldPedido;
    } else {
      ckbRealizaTransferencia->SetChecked(false);
    }
  }
  if (newPedido != Numero(edtPedidoDestino->Text()))
    edtPedidoDestino->SetText(newPedido > 0 ? std::to_string(static_cast<long long>(newPedido)) : "");
  oldPedido = newPedido;
}

bool TF_CancelamentoEdoc::Transferir(double origem, double destino) {
  return ComTela(this, [&](TF_ExportacaoProdutosExpedidos& tela) {
    // The call returns once the screen has done its work, and its flag tells whether all boxes
    // were moved. False covers a partial transfer too, so it does not mean that nothing was moved.
    tela.SetarPedidoOrigemDestino(origem, destino);
    return tela.vFinalizadaTransferencia;
  });
}

void TF_CancelamentoEdoc::btnTranferenciaExpedicaoClick() {
  // Refreshes vPedidoDestino from the edit before it is used. DesfazerTransferencias later reads
  // the same field to know which order the boxes went to.
  ColetaRespostas();
  db::TQuery* q = Selecionadas();
  if (vPedidoDestino <= 0 || !q || !q->Active()) return;
  const bool finalizada = Transferir(q->FieldByName("sequencial_pedido")->AsFloat(), vPedidoDestino);
  ckbRealizaTransferencia->SetChecked(finalizada);
  // Remembered even when the transfer is incomplete, because some boxes may already be on that
  // order and a later change of destination has to bring them back.
  oldPedido = vPedidoDestino;
  if (finalizada) ui::MessageDlg("Transferência Concluída", ui::TMsgDlgType::mtInformation, ui::mbOK);
  else Aviso(kRestaramItens);
}

// The grid's counterpart of btnTranferenciaExpedicaoClick, working on the current row. The outcome
// is stored in the row instead of the tick box, and an incomplete transfer writes 0, which
// VerificaTransferenciaConcluida later refuses.
void TF_CancelamentoEdoc::TransferirLinhaGrade() {
  db::TQuery* q = Selecionadas();
  if (!q || !q->Active()) return;
  vPedidoDestino = rdbNovoFaturamento->Checked() ? q->FieldByName("sequencial_pedido_destino")->AsInteger() : 0;
  if (vPedidoDestino <= 0) return;
  const bool finalizada = Transferir(q->FieldByName("sequencial_pedido")->AsFloat(), vPedidoDestino);
  if (finalizada) ui::MessageDlg("Transferência Concluída", ui::TMsgDlgType::mtInformation, ui::mbOK);
  q->Edit();
  q->FieldByName("finalizada_tranferencia_pedido")->SetAsInteger(finalizada ? 1 : 0);
  q->Post();
}

bool TF_CancelamentoEdoc::DesfazerTransferencia(double origem, double destino) {
  db::TQuery* q = Selecionadas();
  // Having nothing to undo counts as success, so callers can go on. After confirmation vConfirma
  // also ends it here, because the moved boxes then have to stay on the destination.
  if (!vNotaFaturamento || !q || !q->Active() || vConfirma || origem <= 0 || destino <= 0) return true;
  return ComTela(this, [&](TF_ExportacaoProdutosExpedidos& tela) {
    return tela.DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
  });
}

// False means that an undo was refused, and the caller must then stay where it is: OnCloseQuery
// keeps the dialog open and MotivoClick restores the former reason.
bool TF_CancelamentoEdoc::DesfazerTransferencias() {
  db::TQuery* q = Selecionadas();
  if (!vNotaFaturamento || !q || !q->Active() || vConfirma) return true;
  if (edtPedidoDestino->CanFocus() && vPedidoDestino > 0) {
    if (!DesfazerTransferencia(q->FieldByName("sequencial_pedido")->AsFloat(), vPedidoDestino)) return false;
    ckbRealizaTransferencia->SetChecked(false);
    return true;
  }
  if (!pnlDocumentosItensLeitor->Visible) return true;
  bool ok = true;
  for (q->First(); !q->Eof() && ok; q->Next()) {
    const int destino = rdbNovoFaturamento->Checked() ? q->FieldByName("sequencial_pedido_destino")->AsInteger() : 0;
    if (destino <= 0) continue;
    ok = DesfazerTransferencia(q->FieldByName("sequencial_pedido")->AsFloat(), destino);
    // The flag drops to 0 just for rows whose boxes really went back. After a refusal on a later
    // row, the rows already undone keep their 0 and need a new transfer before confirming.
    if (ok) {
      q->Edit();
      q->FieldByName("finalizada_tranferencia_pedido")->SetAsInteger(0);
      q->Post();
    }
  }
  return ok;
}

// A visible tick box answers for the single document. In the grid each row must hold 1, so flags
// 1, 1, 0 give false. Where no transfer is expected, as under withdrawal, the answer is true.
bool TF_CancelamentoEdoc::VerificaTransferenciaConcluida() {
  if (pnlRealizouTransferencia->Visible) return ckbRealizaTransferencia->Checked();
  db::TQuery* q = Selecionadas();
  if (!(rdbNovoFaturamento->Checked() && pnlDocumentosItensLeitor->Visible) || !q || !q->Active()) return true;
  try {
    for (q->First(); !q->Eof(); q->Next())
      if (q->FieldByName("finalizada_tranferencia_pedido")->AsInteger() != 1) return false;
  } catch (const std::exception&) {
    // A row that cannot be read counts as unfinished, so an error holds the cancellation back
    // rather than letting it through.
    return false;
  }
  return true;
}

// Each check shows its own message and leaves the dialog open. Nothing is handed over until the
// justification, the reason, the mandatory numbers and the transfers have all passed, in that
// order.
void TF_CancelamentoEdoc::SpeedButton3Click() {
  validaJustificativa(Justificativa());
  db::TQuery* q = Selecionadas();
  if (vNotaFaturamento) {
    const bool desistencia = rdbDesistenciaVenda->Checked(), novo = rdbNovoFaturamento->Checked();
    if (!desistencia && !novo) {
      Aviso("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!");
      rtl::Abort();
    }
    if (pnlDocumentosItensLeitor->Visible && q && q->Active()) {
      // The walk covers the reader documents, as the filter set on showing is still on. Returning
      // at the first incomplete row leaves the cursor on it, so the user lands on the document
      // named in the message.
      for (q->First(); !q->Eof(); q->Next()) {
        const std::string doc = q->FieldByName("numero_documento")->AsString();
        if (desistencia && vExigeRecepcaoFisicaDesistencia && q->FieldByName("id_recepcao_produto")->IsNull()) {
          Aviso("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física "
                "encerrada para Documento Nº " + doc + ",\r e a mesma se encontra sem preenchimento! Por favor, "
                "verifique!");
          return;
        }
        if (novo && q->FieldByName("sequencial_pedido_destino")->IsNull()) {
          Aviso("ATENÇÃO!\rPara o motivo \"Novo Faturamento\" é obrigatório informar um Pedido de Destino para "
                "Documento Nº " + doc + ",\r e o mesmo se encontra sem preenchimento! Por favor, verifique!");
          return;
        }
      }
    } else if (pnlMotivoCancelamento->Visible) {
      if (desistencia && vExistePedidoItensLeitor && vExigeRecepcaoFisicaDesistencia &&
          edtRecepcaoFisica->Text().empty()) {
        Aviso("ATENÇÃO! Para o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física encerrada e "
              "a mesma se encontra sem preenchimento! Por favor, verifique!");
        if (edtRecepcaoFisica->CanFocus()) edtRecepcaoFisica->SetFocus();
        rtl::Abort();
      }
      if (novo && edtPedidoDestino->Text().empty()) {
        Aviso("ATENÇÃO! Para o motivo \"Novo Faturamento\" é obrigatório informar uma Pedido de Destino e o mesmo se "
              "encontra sem preenchimento! Por favor, verifique!");
        if (edtPedidoDestino->CanFocus()) edtPedidoDestino->SetFocus();
        rtl::Abort();
      }
    }
    if (!VerificaTransferenciaConcluida()) {
      Aviso("ATENÇÃO!\rNão é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
            "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição.");
      return;
    }
  }
  // The filter hid the documents without reader items. It is lifted before the answers go out so
  // that the selection is whole again for whoever reads it next.
  if (q) q->SetFiltered(false);
  db::TQuery* p = ParametrosVendas();
  if (p && p->Active() && p->FieldByName("UTILIZA_NFE")->AsInteger() == 1) imprime = 0;
  ColetaRespostas();
  EntregaRespostas(imprime, true);
  // Must be set before Close, which raises OnCloseQuery: without it DesfazerTransferencias would
  // move the boxes back from the destination that has just been confirmed.
  vConfirma = true;
  Close();
}

// Shared by the look-up and by ValidarRecepcaoFisica, so both test against the same invoice. The
// values come from the current row, and the cursor must be on the document in question.
C_PesquisaGlobal5::TF_PesquisaGlobal5::TValores TF_CancelamentoEdoc::ValoresRecepcao(db::TQuery& q) {
  return {{"empresa", q.FieldByName("codigo_empresa")->Value()},
          {"sequencial_nota", q.FieldByName("sequencial_nota")->Value()},
          {"pedido", q.FieldByName("sequencial_pedido")->Value()}};
}

rtl::Variant TF_CancelamentoEdoc::Pesquisa(const std::string& sql, int campoPadrao,
                                           const C_PesquisaGlobal5::TF_PesquisaGlobal5::TValores& valores) {
  auto* p = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(this);
  try {
    // The chosen value is held in a local variable because the look-up dialog is freed before
    // returning, on the error path as well.
    rtl::Variant v = p->Open(sql, 1, campoPadrao, kOperadorContendo, C_PesquisaGlobal5::pgWordSearch, "", valores);
    p->Free();
    return v;
  } catch (...) {
    p->Free();
    throw;
  }
}

rtl::Variant TF_CancelamentoEdoc::SqlPesquisaRecepcaoFisica(int campoPadrao) {
  db::TQuery* q = Selecionadas();
  // Without a selected document there is no company or invoice to search for. Null is what the
  // callers also handle as "nothing chosen", so they leave the field untouched.
  if (!q || !q->Active() || q->IsEmpty()) return rtl::Variant::Null();
  return Pesquisa(std::string("select rp.id_recepcao_produto \"Nº Recepção Física\", rp.data_recepcao \"Data "
                              "Recepção\"\n  from korda_ven.recepcao_produto rp\n") +
                      kRecepcoesAceitas + " order by rp.id_recepcao_produto desc",
                  campoPadrao, ValoresRecepcao(*q));
}

// Lists approved orders of the company that are on a manifest and have no boxes of their own. The
// manifest's shipped flag is not looked at, so ValidaPedidoDestino can still refuse a listed order
// when other orders on its manifest have boxes.
rtl::Variant TF_CancelamentoEdoc::SqlPesquisaPedidoDestino(int campoPadrao) {
  db::TQuery* q = Selecionadas();
  if (!q || !q->Active() || q->IsEmpty()) return rtl::Variant::Null();
  return Pesquisa(
      "select p.sequencial_pedido \"Nº Pedido Destino\", p.codigo_cliente \"Cliente\", e.fantasia \"Nome "
      "Fantasia\",\n"
      "       p.data_emissao \"Data Emissao\"\n"
      "  from korda_ven.pedido p\n"
      "  join korda_ven.romaneio r on r.sequencial_romaneio = p.sequencial_romaneio\n"
      "  left join korda_ven.entidade e on e.codigo_entidade = p.codigo_cliente\n"
      " where p.situacao = 'A' and p.codigo_empresa = :empresa\n"
      "   and not exists (select 1 from korda_ven.item_pedido_lote l join korda_ven.item_pedido i\n"
      "                     on i.sequencial_item_pedido = l.sequencial_item_pedido\n"
      "                    where i.sequencial_pedido = p.sequencial_pedido)\n"
      " order by p.sequencial_pedido desc",
      campoPadrao, {{"empresa", q->FieldByName("codigo_empresa")->Value()}});
}

void TF_CancelamentoEdoc::spBtnPesquisaRecepFisicaClick() {
  if (edtRecepcaoFisica->CanFocus()) edtRecepcaoFisica->SetFocus();
  const rtl::Variant v = SqlPesquisaRecepcaoFisica(1);
  if (v.IsNullOrEmpty()) return;
  edtRecepcaoFisica->SetText(rtl::VarToStr(v));
  // The picked number is checked at once, just as when the user leaves the edit after typing it.
  ValidarRecepcaoFisica();
}

void TF_CancelamentoEdoc::spBtnPesquisaPedidoDestinoClick() {
  if (edtPedidoDestino->CanFocus()) edtPedidoDestino->SetFocus();
  const rtl::Variant v = SqlPesquisaPedidoDestino(2);
  if (v.IsNullOrEmpty()) return;
  edtPedidoDestino->SetText(rtl::VarToStr(v));
  // Goes through the same path as leaving the edit, so picking another order also undoes a move to
  // the previous one and updates oldPedido.
  edtPedidoDestinoExit();
}

void TF_CancelamentoEdoc::PesquisaLinha(const char* campo) {
  db::TQuery* q = Selecionadas();
  if (!q || !q->Active() || q->IsEmpty()) return;
  // Any field name other than the reception's is treated as the destination order. The result is
  // written into the row that is current after the look-up, so the cursor must stay on the row
  // whose cell asked for it.
  const bool recepcao = std::string(campo) == "id_recepcao_produto";
  const rtl::Variant v = recepcao ? SqlPesquisaRecepcaoFisica(1) : SqlPesquisaPedidoDestino(1);
  if (v.IsNullOrEmpty()) return;
  q->Edit();
  q->FieldByName(campo)->SetValue(v);
  q->Post();
}

}  // namespace CancelamentoEdoc
