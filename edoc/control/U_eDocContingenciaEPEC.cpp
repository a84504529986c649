/*
 * Lists the invoices of emission form 4 that are in state P or R, lets the user tick some and
 * gives them to a manager to be resolved. The constructor builds the controls, wires the buttons
 * and arranges for the query to open when the window is shown. Ticks live in the sel field of the
 * cached query. A run gathers the ticked ids, regenerates them if asked, registers them under
 * clause keys 1 and 2 and then calls the manager. While it runs, a flag makes the list's scroll
 * event drive the progress counter, and both the normal and the failing exit must clear that flag.
 */
#include "edoc/control/U_eDocContingenciaEPEC.h"

#include <algorithm>

#include "forms/Componentes.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_eDocContingenciaEPEC {
namespace {

// States P, D and R start ticked and the others start clear. The three totals are window sums over
// the whole result, so they repeat on each row and can be read from whichever row is current: rows
// in states P, R and A give 2 errors, 1 authorised and 3 in total. The state test sits in
// parentheses with the key 2 lookup, so an invoice that has become A stays listed if its id is
// under that key, but it must still have emission form 4. The inner join leaves out an invoice
// whose recipient has no entity row.
const char* kNotas[] = {
    "select /*PRG #6751*/ decode(nf.situacao, 'P', 1, 'D', 1, 'R', 1, 0) sel,",
    "       nvl(mod_nfe.codigo,'55') modelo,",
    "       nf.especie, nf.serie, nf.numero_documento,",
    "       substr(korda_nfe.descricao_situacao(nf.situacao),1,100) Situacao_nota,",
    "       substr(korda_nfe.descricao_forma_emissao(nf.forma_emissao),1,100) Modo,",
    "       nf.categoria, nf.id_entidade_dest, e.codigo_entidade codigo_entidade_dest, nf.nome_dest,",
    "       nf.data_emissao, nf.data_saida_entrada, nf.valor_total,",
    "       nf.usuario_criacao || ' ' || to_char(nf.data_criacao, 'dd/mm/yyyy hh24:mi:ss') criacao,",
    "       nf.id_nota_fiscal, nf.chave_acesso, nf.situacao, nf.codigo_empresa, nf.tipo_documento,",
    "       nf.forma_emissao, nf.peso_bruto, e.nome razao, nf.arquivo_nfe,",
    "       sum(decode(nf.situacao,'R',1,'P',1,0)) over() qtd_erros,",
    "       sum(decode(nf.situacao,'A',1,0)) over() qtd_autorizados,",
    "       count(1) over() qtd_total",
    "  from korda_nfe.nota_fiscal nf",
    "  left join korda_fis.modelo_documento_efd mod_nfe on mod_nfe.id_modelo_documento_efd = nf.id_modelo_documento_efd",
    "  join korda_ven.entidade e on e.id_entidade = nf.id_entidade_dest",
    " where 1 = 1",
    "   AND nf.forma_emissao           = 4",
    "   AND (nf.situacao               in ('P','R') OR nf.id_nota_fiscal IN (SELECT numero FROM korda.clausula_in WHERE "
    "chave = 2))",
    " order by nf.numero_documento",
};

// The invoice and its items, whose kind the invoice's origin tells ("FE" has both livestock kinds).
const char* kRegeracao =
    "begin /*PRG #6751*/\n"
    "  korda.pkg_rpl.enable_replication_mode;\n"
    "  for nf in (select sequencial_nota, origem from korda_nfe.nota_fiscal where id_nota_fiscal = :p_id_nota_fiscal) "
    "loop\n"
    "    korda_nfe.pkg_nota_fiscal.gerar_nfe(nf.sequencial_nota, nf.origem, 1);\n"
    "  end loop;\n"
    "  for it in (select i.id_item_saida_produto item, nf.origem from korda_nfe.nota_fiscal nf\n"
    "               join korda_ven.item_saida_produto i on i.sequencial_nota_saida = nf.sequencial_nota\n"
    "              where nf.id_nota_fiscal = :p_id_nota_fiscal and nf.origem = 'F'\n"
    "             union all\n"
    "             select i.sequencial_item_nota_servico, nf.origem from korda_nfe.nota_fiscal nf\n"
    "               join korda_mat.item_nota_servico i on i.sequencial_nota_saida = nf.sequencial_nota\n"
    "              where nf.id_nota_fiscal = :p_id_nota_fiscal and nf.origem = 'A'\n"
    "             union all\n"
    "             select i.sequencial_item_entrada, nf.origem from korda_nfe.nota_fiscal nf\n"
    "               join korda_mat.item_entrada i on i.sequencial_nota_entrada = nf.sequencial_nota\n"
    "              where nf.id_nota_fiscal = :p_id_nota_fiscal and nf.origem = 'ES'\n"
    "             union all\n"
    "             select i.id_item_especie_nota, nf.origem from korda_nfe.nota_fiscal nf\n"
    "               join korda_pec.item_especie_nota i on i.sequencial_nota_saida = nf.sequencial_nota\n"
    "              where nf.id_nota_fiscal = :p_id_nota_fiscal and nf.origem in ('FEA', 'FE')\n"
    "             union all\n"
    "             select i.id_item_descricao_nota, nf.origem from korda_nfe.nota_fiscal nf\n"
    "               join korda_pec.item_descricao_nota i on i.sequencial_nota_saida = nf.sequencial_nota\n"
    "              where nf.id_nota_fiscal = :p_id_nota_fiscal and nf.origem in ('FEM', 'FE')\n"
    "             union all\n"
    "             select i.id_devolucao_cliente_item, nf.origem from korda_nfe.nota_fiscal nf\n"
    "               join korda_ven.devolucao_cliente d on d.sequencial_nota_entrada = nf.sequencial_nota\n"
    "               join korda_ven.devolucao_cliente_nota dn on dn.id_devolucao_cliente = d.id_devolucao_cliente\n"
    "               join korda_ven.devolucao_cliente_item i on i.id_devolucao_cliente_nota = "
    "dn.id_devolucao_cliente_nota\n"
    "              where nf.id_nota_fiscal = :p_id_nota_fiscal and nf.origem = 'DS'\n"
    "             union all\n"
    "             select i.id_item_nota_devolucao, nf.origem from korda_nfe.nota_fiscal nf\n"
    "               join korda_mat.nota_devolucao nd on nd.sequencial_nota_saida = nf.sequencial_nota\n"
    "               join korda_mat.entrada_nota_devolucao en on en.id_nota_devolucao = nd.id_nota_devolucao\n"
    "               join korda_pec.item_nota_devolucao i on i.id_entrada_nota_devolucao = "
    "en.id_entrada_nota_devolucao\n"
    "              where nf.id_nota_fiscal = :p_id_nota_fiscal and nf.origem = 'DE') loop\n"
    "    korda_nfe.pkg_item_nota.gerar_item_nfe(it.item, it.origem, 1);\n"
    "  end loop;\n"
    "  commit;\n"
    "exception when others then\n"
    "  korda.pkg_rpl.disable_replication_mode;\n"
    "  raise;\n"
    "end;";

}  // namespace

// A null gerente is kept as it is and resolved in processarNotas, so the single instance is looked
// up at the time of a run and not when the window is created.
TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(ui::TComponent* AOwner, Edoc::IGerenteEventos* gerente)
    : TF_DetailGrid5(AOwner), gerente_(gerente) {
  SetName("F_eDocContingenciaEPEC");
  Caption = "Documentos em Contingência EPEC não Autorizados";
  B_Grava->Caption = "&Transmitir";
  B_Grava->Hint = "Transmitir NFe";
  b_Resolver = Componentes::Botao(this, "b_Resolver", "&Resolver", "Resolver NFe", ToolBar1);
  b_localiza = Componentes::Botao(this, "b_localiza", "&Localiza", "Localizar NFe", ToolBar1);
  SpeedButton2 = Componentes::Botao(this, "SpeedButton2", "&Sair", "Fechar a janela", ToolBar1);
  SpeedButton1 = Componentes::Botao(this, "SpeedButton1", "&Grava", "Gravar e fechar a tela", this);
  B_Novo->Visible = B_Novo->Enabled = false;
  B_Sair->Visible = B_Sair->Enabled = false;
  // Each entry gives a fixed caption, a component name and the address of the member to fill. The
  // loop makes two labels per entry, the title under the name with the suffix Titulo and the
  // counter under the plain name, so the counter members are set before the colour below is
  // assigned.
  for (auto [rotulo, nome, destino] : {std::tuple{"Documentos Enviados:", "lblTransmQTD", &lblTransmQTD},
                                       {"Autorizados:", "lblAutorizadosQTD", &lblAutorizadosQTD},
                                       {"Com Erro:", "lblErrosQTD", &lblErrosQTD}}) {
    Componentes::Novo<ui::TLabel>(this, std::string(nome) + "Titulo", this)->Caption = rotulo;
    *destino = Componentes::Novo<ui::TLabel>(this, nome, this);
  }
  lblErrosQTD->Font.Color = ui::clRed;
  GroupBoxProgresso = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxProgresso", this);
  GroupBoxProgresso->Caption = "Progresso";
  RichProgresso = Componentes::Novo<ui::TRichEdit>(this, "RichProgresso", GroupBoxProgresso);
  RichProgresso->ReadOnly = true;
  auto botao = [this](const char* nome, const char* titulo) {
    auto* b = Componentes::Novo<ui::TButton>(this, nome, this);
    b->Caption = titulo;
    return b;
  };
  b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos");
  b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos");
  b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção");
  btnExportaRomaneioExcel = botao("btnExportaRomaneioExcel", "Exportar para Excel");
  btnExportaRomaneioExcel->Visible = false;

  cxGridNFeTB = Componentes::Novo<ui::TDBGrid>(this, "cxGridNFeTB", this);
  cxGridNFeTB->SetDataSource(&DS_Nota);
  // The tick column is left editable here, unlike the columns added in the loop below.
  // habilitarTela later finds it by its field name, so renaming sel means changing the query, the
  // grid and that method together.
  auto* sel = cxGridNFeTB->AddColumn("sel", "");
  sel->CheckBox = true;
  for (auto [campo, titulo] :
       {std::pair{"modelo", "Mod."}, {"especie", "Esp."}, {"Serie", "Serie "}, {"numero_documento", "Documento"},
        {"id_nota_fiscal", "Chave"}, {"Modo", "Modo "}, {"Situacao_nota", "Situação"},
        {"codigo_entidade_dest", "Destinatário"}, {"nome_dest", "Razão Social"}, {"DATA_EMISSAO", "Emissão"},
        {"Data_Saida_Entrada", "Saída/Entrada"}, {"valor_total", "Valor Total"}, {"Categoria", "Categoria "},
        {"CRIACAO", "Usuário Criação"}, {"CHAVE_ACESSO", "Chave de Acesso"}})
    cxGridNFeTB->AddColumn(campo, titulo)->ReadOnly = true;
  // Selection changes stay in the screen: the query's cache has nothing to apply.
  Q_Nota.CachedUpdates = true;
  for (const char* l : kNotas) Q_Nota.SQL.Add(l);
  // The counters are refreshed at each opening, so a reload through b_localiza updates them
  // without further calls.
  Q_Nota.AfterOpen = [this](data::TDataSet&) { Contadores(); };
  // Progress is counted in cursor moves on Q_Nota while a run is on, not in replies received. The
  // cap keeps the figure within the list: with 3 rows the moves show 1, 2, 3 and then stay at 3.
  // Outside a run the handler returns at once, so browsing the grid leaves the counter alone.
  Q_Nota.AfterScroll = [this](data::TDataSet&) {
    if (!vEnviandoSefaz) return;
    qtdEnvio = std::min(qtdEnvio + 1, Q_Nota.FieldByName("qtd_total")->AsInteger());
    lblTransmQTD->Caption = std::to_string(qtdEnvio) + " / " + Q_Nota.FieldByName("qtd_total")->AsString();
  };

  B_Grava->OnClick = [this](ui::TComponent*) { processarNotas(false); };
  SpeedButton1->OnClick = [this](ui::TComponent*) { processarNotas(false); };
  b_Resolver->OnClick = [this](ui::TComponent*) { processarNotas(true); };
  b_localiza->OnClick = [this](ui::TComponent*) {
    // Closing first makes the query run again. Ticks changed on screen are lost, because sel is
    // computed by the query and its cached edits are not applied to the database.
    Q_Nota.Close();
    Q_Nota.Open();
  };
  SpeedButton2->OnClick = [this](ui::TComponent* s) {
    B_SairClick(s);
    Close();
  };
  b_SelecionarTodos->OnClick = [this](ui::TComponent*) { marcarNotas(1); };
  b_DesmarcarTodos->OnClick = [this](ui::TComponent*) { marcarNotas(0); };
  // Mode 2 flips the present tick of each row, while the two buttons above set a fixed value.
  b_InverterSelecao->OnClick = [this](ui::TComponent*) { marcarNotas(2); };
  btnExportaRomaneioExcel->OnClick = [this](ui::TComponent*) {
    // Opening is tied to showing the window, so the query may still be closed here. Active is
    // tested first because IsEmpty is meaningful for an open query.
    if (Q_Nota.Active() && !Q_Nota.IsEmpty()) U_KORDA::ExportaGridExcel(*cxGridNFeTB);
  };
  // Key 2 keeps the invoices this screen processed in the list after their state changed.
  U_KORDA::LimpaClausulaIn(2);
  // The first opening comes after key 2 has been cleared above, so the list does not start with
  // ids registered under it earlier.
  ui::Chain(OnShow, [this](ui::TComponent*) { Q_Nota.Open(); });
}

void TF_eDocContingenciaEPEC::Contadores() {
  // With no rows there is no record to read the totals from, so the zeros are written directly.
  if (Q_Nota.IsEmpty()) {
    lblTransmQTD->Caption = std::to_string(qtdEnvio) + " / 0";
    lblAutorizadosQTD->Caption = lblErrosQTD->Caption = "0";
    return;
  }
  lblTransmQTD->Caption = std::to_string(qtdEnvio) + " / " + Q_Nota.FieldByName("qtd_total")->AsString();
  lblAutorizadosQTD->Caption = Q_Nota.FieldByName("qtd_autorizados")->AsString();
  lblErrosQTD->Caption = Q_Nota.FieldByName("qtd_erros")->AsString();
}

// Sets the ticks in two passes. The ids are first copied from the grid rows, and then each one is
// located and edited in the query, so moving and posting records cannot disturb the walk over the
// grid. Ticks of 1, 0, 1 become 0, 1, 0 in mode 2 and 1, 1, 1 in mode 1.
void TF_eDocContingenciaEPEC::marcarNotas(int modo) {
  if (!Q_Nota.Active()) Q_Nota.Open();
  Q_Nota.First();
  ui::TDBGridColumn* chave = cxGridNFeTB->ColumnByField("id_nota_fiscal");
  std::vector<double> ids;
  for (int r = 0; r < cxGridNFeTB->RowCount(); ++r) ids.push_back(cxGridNFeTB->CellValue(r, chave).AsFloat());
  for (double id : ids) {
    // An id that the query no longer holds is skipped, and the remaining ones are still handled.
    if (!Q_Nota.Locate("id_nota_fiscal", rtl::Variant(id))) continue;
    const int atual = Q_Nota.FieldByName("sel")->AsInteger();
    Q_Nota.Edit();
    // For the inversion, a value other than 1 counts as clear and becomes 1.
    Q_Nota.FieldByName("sel")->SetAsInteger(modo == 2 ? (atual == 1 ? 0 : 1) : modo);
    Q_Nota.Post();
  }
}

// Brackets a run: processarNotas calls it with false at the start and with true on both ways out.
// The tick column is locked too, so the selection on screen stays as it was when the ids were
// gathered.
void TF_eDocContingenciaEPEC::habilitarTela(bool habilitar) {
  B_Grava->Enabled = b_Resolver->Enabled = habilitar;
  cxGridNFeTB->ColumnByField("sel")->ReadOnly = !habilitar;
}

void TF_eDocContingenciaEPEC::exibirProgresso(const std::string& texto, ui::TColor cor) {
  // The third argument asks for bold, so coloured lines stand out and black ones are plain.
  RichProgresso->AddLine(texto, cor, cor != ui::clBlack);
}

void TF_eDocContingenciaEPEC::copiarLogGerenciador(Edoc::IGerenteEventos& gerente) {
  // The manager's log replaces what this box held, including the waiting line shown during the
  // run. Text that must remain visible has to be added after this call.
  RichProgresso->Clear();
  if (ui::TRichEdit* log = gerente.RichProgresso())
    for (const auto& linha : log->Lines()) RichProgresso->AddLine(linha.Text, linha.Color, linha.Bold);
  if (GroupBoxProgresso->CanFocus()) GroupBoxProgresso->SetFocus();
}

// Regenerates the invoice record first and then its items, in a single database block that
// receives the id once under one parameter name. Each item query is restricted by the invoice's
// origin, so an invoice of origin F takes its items from the product sales table alone. The block
// commits by itself, so an invoice already regenerated stays so even if a later one in the same
// run fails.
void TF_eDocContingenciaEPEC::regerarNFe(double idNotaFiscal) {
  db::TQuery q("Data_base");
  q.SQL.Add(kRegeracao);
  q.ParamByName("p_id_nota_fiscal").SetAsFloat(idNotaFiscal);
  try {
    q.ExecSQL();
  } catch (const std::exception& e) {
    // The failure is raised again as the runtime's own exception type with the text unchanged, and
    // it ends the run in processarNotas.
    throw rtl::Exception(e.what());
  }
}

void TF_eDocContingenciaEPEC::processarNotas(bool regerar) {
  // The manager that opened the list serves the run; without one nothing is sent.
  Edoc::IGerenteEventos* gerente = gerente_ ? gerente_ : Edoc::F_eDoc();
  // This test comes before the screen is locked, so the exception leaves the buttons and the
  // sending flag untouched.
  if (!gerente) throw rtl::Exception("Nenhum gerenciador de documentos eletrônicos aberto para processar as notas.");
  habilitarTela(false);
  // From here on each move of Q_Nota counts as progress, including the moves made by the gathering
  // loop below. That is why qtdEnvio is set to zero after that loop and not before it.
  vEnviandoSefaz = true;
  try {
    if (!Q_Nota.Active()) Q_Nota.Open();
    Q_Nota.First();
    // Keys 1 and 10 start empty for each run. Key 2 is left alone, so invoices from earlier runs
    // in this window remain in the list when it is reloaded.
    U_KORDA::LimpaClausulaIn(1);
    U_KORDA::LimpaClausulaIn(10);
    std::vector<double> marcadas;
    // The ticked ids are copied before work on them starts, so regeneration does not depend on the
    // cursor position.
    for (Q_Nota.First(); !Q_Nota.Eof(); Q_Nota.Next())
      if (Q_Nota.FieldByName("sel")->AsInteger() == 1) marcadas.push_back(Q_Nota.FieldByName("id_nota_fiscal")->AsFloat());
    // Invoices are prepared one at a time. If regenerating the third fails, the first two are
    // already regenerated and registered under both keys, the third is not registered, and the
    // manager is not called.
    for (double id : marcadas) {
      if (regerar) regerarNFe(id);
      U_KORDA::InsereClausulaIn(1, rtl::Variant(id));
      U_KORDA::InsereClausulaIn(2, rtl::Variant(id));
    }
    qtdEnvio = 0;
    RichProgresso->Clear();
    exibirProgresso("Aguarde o processamento em vermelho", ui::clRed);
    // Reopening makes the manager's query read the database again after the ids were registered. A
    // manager may return null here, and the step is then skipped.
    if (db::TQuery* selecionadas = gerente->Q_NFeSelecionada()) {
      selecionadas->Close();
      selecionadas->Open();
    }
    Q_Nota.First();
    // The manager receives this list's own query, so the moves it makes on it reach the scroll
    // handler and advance the counter.
    gerente->resolverNFeFacade(Q_Nota);
    // The log is copied before the closing line is added, because copying clears the box.
    copiarLogGerenciador(*gerente);
    exibirProgresso("Processo Concluído", ui::clBlack);
  } catch (...) {
    // The screen is unlocked and the flag cleared before the exception goes on. Otherwise the
    // buttons would stay disabled and plain browsing would keep advancing the counter.
    habilitarTela(true);
    vEnviandoSefaz = false;
    throw;
  }
  habilitarTela(true);
  vEnviandoSefaz = false;
}

}  // namespace U_eDocContingenciaEPEC
