/*
 * Builds the e-Doc manager form in code and carries its start-up, user preferences, document
 * server connection and TX2 generation. The constructor sets the queries' SQL, then data sources,
 * controls and handlers; showing the form loads the user's preferences and the contingency state.
 * Server traffic goes through GestorEdoc with the headers, address and delimiter that
 * configurarConexaoEdoc leaves in the form, so that method has to run before getEdoc or postEdoc.
 * RegistrarGerenciadorNativo gives the controller a maker that creates the form, hands it the
 * transport components it could create and returns both.
 */
#include "edoc/native/U_eDoc_Nativo.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "edoc/common/ConfiguracaoEdoc.h"
#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/GeradorTx2NFe.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/GeradorTx2NFe.h"
#include "edoc/native/ListasNativo.h"
#include "forms/Componentes.h"
#include "frame/U_Erro.h"
#include "frame/U_KORDA.h"
#include "platform/report/Printers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

using namespace listas;
using campos::Campo;

namespace {

// Function-local static, so the holder exists at its first use even when DefinirListaImpressoras
// is called while other globals are still being initialised. The reference is writable: the setter
// assigns through it.
TListaImpressoras& ListaEscolhida() {
  static TListaImpressoras l;
  return l;
}

// The screen as the event dialogs reach it.
class GerenteNativo : public Edoc::IGerenteEventos {
 public:
  // Keeps only a reference to the form, which owns this object through fGerente. The query
  // pointers handed out below point into the form as well, so a dialog must not keep them after
  // the form is gone.
  explicit GerenteNativo(TF_eDoc_Nativo& tela) : tela_(tela) {}
  db::TQuery* Q_NFeSelecionada() override { return &tela_.Q_NFeSelecionada; }
  db::TQuery* Q_ParametrosVendas() override { return &tela_.Q_ParametrosVendas; }
  bool TabSheetRomaneioVisivel() const override { return tela_.abaVisivel(tela_.TabSheetRomaneio); }
  void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime, int recepcao,
                         int pedidoDestino, bool cancelar) override {
    tela_.dadosCancelamento(justificativa, motivo, reimprime, recepcao, pedidoDestino, cancelar);
  }
  void resolverNFeFacade(db::TQuery& q) override { tela_.resolverNFeFacade(q); }
  ui::TRichEdit* RichProgresso() override { return tela_.RichProgresso; }

 private:
  TF_eDoc_Nativo& tela_;
};

// The owner and the visual parent are separate arguments here and in the two helpers below: the
// constructor passes the form as owner of every control, while pai decides on which panel or tab
// it appears.
ui::TButton* Botao(ui::TComponent* owner, const std::string& nome, const std::string& legenda, ui::TControl* pai) {
  auto* b = Componentes::Novo<ui::TButton>(owner, nome, pai);
  b->Caption = legenda;
  return b;
}

ui::TLabel* Rotulo(ui::TComponent* owner, const std::string& nome, const std::string& legenda, ui::TControl* pai) {
  auto* l = Componentes::Novo<ui::TLabel>(owner, nome, pai);
  l->Caption = legenda;
  return l;
}

ui::TTabSheet* Aba(ui::TComponent* owner, const std::string& nome, const std::string& legenda, ui::TPageControl* pc) {
  auto* t = Componentes::Novo<ui::TTabSheet>(owner, nome, pc);
  t->Caption = legenda;
  t->SetPageControl(pc);
  return t;
}

}  // namespace

// Setting an empty function brings back the installed printers, because the reader below tests the
// holder before calling it.
void DefinirListaImpressoras(TListaImpressoras aLista) { ListaEscolhida() = std::move(aLista); }

std::vector<std::string> ImpressorasInstaladas() {
  // The bound function runs on each call and its result is not cached, so a list that changes
  // shows up the next time the printers are asked for.
  if (ListaEscolhida()) return ListaEscolhida()();
  return report::InstalledPrinters();
}

TF_eDoc_Nativo::TF_eDoc_Nativo(ui::TComponent* AOwner) : TF_Single_Form5(AOwner) {
  // An older manager the application still holds keeps the name; a new one goes unnamed then.
  if (!AOwner || !AOwner->FindComponent("F_eDoc_Nativo")) SetName("F_eDoc_Nativo");
  Caption = "Gerenciador e-Doc";
  Width = 997;
  Height = 607;

  // Q_NFSe gets no text among these assignments, so its SQL has to be set before that list is
  // opened.
  Q_NFe.SQL.SetText(kSqlNFe);
  Q_Romaneio.SQL.SetText(kSqlRomaneio);
  Q_Cte.SQL.SetText(kSqlCte);
  Q_OrdemCompra.SQL.SetText(kSqlOrdemCompra);
  Q_Viagem.SQL.SetText(kSqlViagem);
  Q_ViagemCteNfe.SQL.SetText(kSqlViagemCteNfe);
  Q_Parametros.SQL.SetText(kSqlParametros);
  Q_ParametrosVendas.SQL.SetText(kSqlParametrosVendas);
  Q_UsuarioPreferencias.SQL.SetText(kSqlUsuarioPreferencias);
  Q_VerificaFat_NFe_CTe.SQL.SetText(kSqlVerificaFatNFeCTe);
  Q_NFeSelecionada.SQL.SetText(kSqlNFeSelecionada);
  Q_CTeSelecionado.SQL.SetText(kSqlCTeSelecionado);
  Q_MDFeSelecionado.SQL.SetText(kSqlMDFeSelecionado);
  Q_VerificaControle.SQL.SetText(kSqlVerificaControle);
  Q_Observacoes.SQL.SetText(kSqlObservacoes);
  // The cancellation dialog notes each row's goods handling in the selection; the memo of the
  // observation dialog types into its row: neither is written back by the query.
  for (db::TQuery* q : {&Q_NFeSelecionada, &Q_Observacoes}) {
    q->RequestLive = true;
    q->CachedUpdates = true;
  }
  DS_Observacoes.SetDataSet(&Q_Observacoes);
  // Made inside the constructor, when the controls do not exist yet. That works because
  // GerenteNativo only stores the reference and reads RichProgresso when asked.
  fGerente = std::make_unique<GerenteNativo>(*this);
  // Waits in slices of at most 50 ms and pumps messages between them, so the real wait rounds up:
  // 120 ms takes three slices, about 150 ms. Zero or less returns at once without pumping. Clicks
  // and timers can run in the middle of a wait, so callers must not assume that the screen's state
  // is unchanged afterwards.
  Dormir = [](int ms) {
    // The wait lets the screen repaint and its timers fire.
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fim) {
      ui::Application()->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 50)));
    }
  };
  // Opening and printing a file go through assignable members, so a caller can put another action
  // in place without touching the code that uses them.
  AbrirArquivo = [](const std::string& a) { return U_KORDA::AbreArquivo(a); };
  ImprimirArquivo = [](const std::string& a) { return U_KORDA::ImprimeArquivo(a); };
  // The ticks of the selection column stay in the lists: nothing of them is written back.
  for (db::TQuery* q : {&Q_Romaneio, &Q_OrdemCompra, &Q_Cte, &Q_Viagem, &Q_NFSe}) {
    q->RequestLive = true;
    q->CachedUpdates = true;
  }
  // Unlike the lists above, this query does write back: its cached changes go through the SQL of
  // upd_UsuarioPreferencias when AfterPost applies them.
  Q_UsuarioPreferencias.RequestLive = true;
  Q_UsuarioPreferencias.CachedUpdates = true;
  Q_UsuarioPreferencias.UpdateObject = &upd_UsuarioPreferencias;
  upd_UsuarioPreferencias.InsertSQL.SetText(
      "INSERT INTO KORDA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA,\n"
      "  ID_ENTIDADE) VALUES (:ID_USUARIO_PREFERENCIAS, :UTILIZA_IMPRESSAO_EDOC, :IMPRESSORA, :ID_ENTIDADE)");
  // Only the two preferences are updated. The row is found by the key it was read with, and
  // ID_ENTIDADE is left alone, so a preference row cannot move to another user here.
  upd_UsuarioPreferencias.ModifySQL.SetText(
      "UPDATE KORDA.USUARIO_PREFERENCIAS SET UTILIZA_IMPRESSAO_EDOC = :UTILIZA_IMPRESSAO_EDOC,\n"
      "       IMPRESSORA = :IMPRESSORA\n"
      " WHERE ID_USUARIO_PREFERENCIAS = :OLD_ID_USUARIO_PREFERENCIAS");
  // The data sources are tied to their queries before any grid or field control is made, since the
  // controls below take these same objects.
  DS_NFe.SetDataSet(&Q_NFe);
  DS_Romaneio.SetDataSet(&Q_Romaneio);
  DS_OrdemCompra.SetDataSet(&Q_OrdemCompra);
  DS_Cte.SetDataSet(&Q_Cte);
  DS_Viagem.SetDataSet(&Q_Viagem);
  DS_NFSe.SetDataSet(&Q_NFSe);

  pnlAlerta = Componentes::Novo<ui::TPanel>(this, "pnlAlerta", this);
  pnlAlerta->Align = ui::TAlign::alTop;
  btnContingencia = Botao(this, "btnContingencia", "Contingência", pnlAlerta);
  btnContingencia->Hint = "Visualizar e Transmitir Documentos EPEC não Autorizados";
  pnlDocumentoContingencia = Componentes::Novo<ui::TPanel>(this, "pnlDocumentoContingencia", pnlAlerta);
  pnlDocumentoContingencia->Color = ui::clRed;
  lblTextoDocumentosPendentes = Rotulo(this, "lblTextoDocumentosPendentes",
                                       "Documentos em Contingência não Autorizados: %s (Transmitir)",
                                       pnlDocumentoContingencia);
  lblTextoDocumentosPendentes->Font.Color = ui::clWhite;
  lblTextoDocumentosPendentes->Font.Bold = true;
  pnlVerificaCertificado = Componentes::Novo<ui::TPanel>(this, "pnlVerificaCertificado", this);
  pnlVerificaCertificado->Align = ui::TAlign::alTop;
  lblVerificaCertificado = Rotulo(this, "lblVerificaCertificado", "", pnlVerificaCertificado);
  lblInfoDataCertificado = Rotulo(this, "lblInfoDataCertificado", "", pnlVerificaCertificado);
  lblInfoCertificado = Rotulo(this, "lblInfoCertificado", "", pnlVerificaCertificado);
  pnlStatusComunicacaoManager = Componentes::Novo<ui::TPanel>(this, "pnlStatusComunicacaoManager", this);
  // Hidden from the start; the panel and its memo take no space until other code shows them.
  pnlStatusComunicacaoManager->Visible = false;
  MemoMensagemFalhaComunicacao =
      Componentes::Novo<ui::TMemo>(this, "MemoMensagemFalhaComunicacao", pnlStatusComunicacaoManager);
  MemoMensagemFalhaComunicacao->ReadOnly = true;

  PageControl1 = Componentes::Novo<ui::TPageControl>(this, "PageControl1", this);
  PageControl1->Align = ui::TAlign::alClient;
  TabSheetNFe = Aba(this, "TabSheetNFe", "NFe", PageControl1);
  TabSheetCTe = Aba(this, "TabSheetCTe", "CTe", PageControl1);
  TabSheetNFSe = Aba(this, "TabSheetNFSe", "NFSe", PageControl1);
  TabSheetRomaneio = Aba(this, "TabSheetRomaneio", "Romaneio", PageControl1);
  TabSheetOrdemCompra = Aba(this, "TabSheetOrdemCompra", "Ordem de Compra", PageControl1);
  TabSheetViagem = Aba(this, "TabSheetViagem", "Viagem", PageControl1);
  TabSheetMDFe = Aba(this, "TabSheetMDFe", "MDFe", PageControl1);
  TabSheetDFe = Aba(this, "TabSheetDFe", " DFe ", PageControl1);
  // PageControl1->OnChange is assigned only further down, so choosing the first tab here does not
  // run configurarAbaAtiva on a half-built form.
  PageControl1->SetActivePage(TabSheetNFe);

  // The NF-e tab: one invoice as labelled fields.
  const std::pair<const char*, const char*> camposNFe[] = {
      {"ID", "ID_NOTA_FISCAL"},         {"Tipo", "TIPO"},
      {"Documento", "NUMERO"},          {"Entidade", "ENTIDADE"},
      {"Razão Social", "RAZAO_SOCIAL"}, {"Data Emissão", "DATA_EMISSAO"},
      {"Valor", "VALOR_TOTAL"},         {"Chave de Acesso", "CHAVE_ACESSO"},
      {"Situação", "SITUACAO_NOTA"},    {"Modo", "MODO"},
      {"Protocolo", "PROTOCOLO"},       {"Feito por", "USUARIO_CRIACAO"}};
  // n counts from 1 and drives the control names. The fourth field becomes DBTextEntidade, which
  // leaves the name DBText4 free for the eighth, the access key; the ninth is DBText9 again and no
  // DBText8 exists. Moving a row of the table above therefore changes which field gets a special
  // name.
  int n = 0;
  for (const auto& [legenda, campo] : camposNFe) {
    ++n;
    Rotulo(this, "LabelNFe" + std::to_string(n), legenda, TabSheetNFe);
    // DBText4 is the access key that the pop-up menu copies.
    const std::string nome = n == 8 ? "DBText4" : n == 4 ? "DBTextEntidade" : "DBText" + std::to_string(n);
    auto* t = Componentes::Novo<ui::TDBText>(this, nome, TabSheetNFe);
    t->SetDataSource(&DS_NFe);
    t->SetDataField(campo);
    CamposNFe.push_back(t);
  }
  // Index 7 is the eighth entry, the one named DBText4 in the loop. The index and the n == 8 test
  // must change together if the table is reordered, or the copy menu would hang on another field.
  DBText4 = CamposNFe[7];
  GroupBoxCancelamento = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxCancelamento", TabSheetNFe);
  GroupBoxCancelamento->Caption = "Cancelamento";
  for (const auto& [nome, campo] : {std::pair{"DBTextProtocoloCancelamento", "PROTOCOLO_CANCELAMENTO"},
                                    std::pair{"DBTextUsuarioCancelamento", "USUARIO_CANCELAMENTO"}}) {
    auto* t = Componentes::Novo<ui::TDBText>(this, nome, GroupBoxCancelamento);
    t->SetDataSource(&DS_NFe);
    t->SetDataField(campo);
  }
  ppChaveAcesso = Componentes::Novo<ui::TPopupMenu>(this, "ppChaveAcesso");
  CopiarChaveAcesso1 = Componentes::Item(this, ppChaveAcesso, "CopiarChaveAcesso1", "Copiar Chave Acesso");

  // Makes one list grid: fills its tab, reads from ds and adds the columns in the order given, as
  // pairs of field and title. The data source must outlive the grid's use of it, which is why the
  // destructor detaches the grids.
  auto grade = [this](const std::string& nome, ui::TTabSheet* aba, data::TDataSource* ds,
                      std::initializer_list<std::pair<const char*, const char*>> colunas) {
    auto* g = Componentes::Novo<ui::TDBGrid>(this, nome, aba);
    g->Align = ui::TAlign::alClient;
    g->SetDataSource(ds);
    for (const auto& [campo, titulo] : colunas) g->AddColumn(campo, titulo);
    return g;
  };
  cxGridDBTRomaneio = grade("cxGridDBTRomaneio", TabSheetRomaneio, &DS_Romaneio,
                            {{"SEL", ""},
                             {"MODELO", "Modelo"},
                             {"SERIE", "Série"},
                             {"NUMERO", "Número"},
                             {"SITUACAO_NOTA", "Situação"},
                             {"MODO", "Modo"},
                             {"RAZAO", "Razão Social"},
                             {"VALOR_TOTAL", "Valor"},
                             {"PESO_BRUTO", "Peso Bruto"},
                             {"CHAVE_ACESSO", "Chave de Acesso"}});
  // This grid and the trip grid below show the same five columns over separate queries, so a
  // column meant for both has to be added in both places.
  cxGridDBTCTeAvulso = grade("cxGridDBTCTeAvulso", TabSheetCTe, &DS_Cte,
                             {{"SEL", ""},
                              {"NUMERO", "Número"},
                              {"SITUACAO_CTE", "Situação"},
                              {"VALOR_TOTAL_CARGA", "Valor Carga"},
                              {"ID_CTE", "ID"}});
  cxGridDBTViagem = grade("cxGridDBTViagem", TabSheetViagem, &DS_Viagem,
                          {{"SEL", ""},
                           {"NUMERO", "Número"},
                           {"SITUACAO_CTE", "Situação"},
                           {"VALOR_TOTAL_CARGA", "Valor Carga"},
                           {"ID_CTE", "ID"}});
  DBTVOrdemCompra = grade("DBTVOrdemCompra", TabSheetOrdemCompra, &DS_OrdemCompra,
                          {{"SEL", ""},
                           {"TIPO", "Tipo"},
                           {"MODELO", "Modelo"},
                           {"SERIE", "Série"},
                           {"NUMERO_DOCUMENTO", "Documento"},
                           {"SITUACAO_NOTA", "Situação"},
                           {"MODO", "Modo"},
                           {"RAZAO", "Razão Social"},
                           {"VALOR_TOTAL", "Valor"},
                           {"CHAVE_ACESSO", "Chave de Acesso"},
                           {"ID_NOTA_FISCAL", "ID"}});
  // The ID column is kept in a member and given a fixed name. The next line uses the result
  // unchecked, so ID_NOTA_FISCAL must stay in the column list above.
  DBTVOrdemCompraIdNotaFiscal = DBTVOrdemCompra->ColumnByField("ID_NOTA_FISCAL");
  DBTVOrdemCompraIdNotaFiscal->Name = "DBTVOrdemCompraIdNotaFiscal";
  cxGridDBTNFSe = grade("cxGridDBTNFSe", TabSheetNFSe, &DS_NFSe,
                        {{"SEL", ""},
                         {"MODELO", "Modelo"},
                         {"ESPECIE", "Espécie"},
                         {"SERIE", "Série"},
                         {"NUMERO_DOCUMENTO", "Documento"},
                         {"SITUACAO_NOTA", "Situação"},
                         {"MODO", "Modo"},
                         {"RAZAO", "Razão Social"},
                         {"DATA_EMISSAO", "Data Emissão"},
                         {"VALOR_TOTAL", "Valor"},
                         {"CHAVE_ACESSO", "Chave de Acesso"},
                         {"ID_NOTA_FISCAL", "ID"}});
  // Turns SEL into a tick box in each of the five selectable lists, with the text 1 for ticked and
  // 0 for not ticked. ColumnByField is used without a null check, so a grid added to this loop
  // needs a SEL column, and the loop has to come after all the grids are made.
  for (auto* g : {cxGridDBTRomaneio, DBTVOrdemCompra, cxGridDBTCTeAvulso, cxGridDBTViagem, cxGridDBTNFSe}) {
    auto* sel = g->ColumnByField("SEL");
    sel->CheckBox = true;
    sel->ValueChecked = "1";
    sel->ValueUnchecked = "0";
  }
  ligarSelecaoCTe();

  Panel4 = Componentes::Novo<ui::TPanel>(this, "Panel4", this);
  Panel4->Align = ui::TAlign::alBottom;
  b_SelecionarTodos = Botao(this, "b_SelecionarTodos", "Selecionar Todos", Panel4);
  b_DesmarcarTodos = Botao(this, "b_DesmarcarTodos", "Desmarcar Todos", Panel4);
  b_InverterSelecao = Botao(this, "b_InverterSelecao", "Inverter Seleção", Panel4);
  btnExportaRomaneioExcel = Botao(this, "btnExportaRomaneioExcel", "Exportar", Panel4);

  Panel1 = Componentes::Novo<ui::TPanel>(this, "Panel1", this);
  Panel1->Align = ui::TAlign::alBottom;
  Panel1->Height = 190;
  lblOperacoes = Rotulo(this, "lblOperacoes", "Operações", Panel1);
  LblDanfeDacte = Rotulo(this, "LblDanfeDacte", "DANFE", Panel1);
  lblExtras = Rotulo(this, "lblExtras", "Extras", Panel1);
  btnEnvia = Botao(this, "btnEnvia", "Envia", Panel1);
  btnResolve = Botao(this, "btnResolve", "Resolve", Panel1);
  btnCancela = Botao(this, "btnCancela", "Cancela", Panel1);
  btnImprime = Botao(this, "btnImprime", "Imprime", Panel1);
  btnPreview = Botao(this, "btnPreview", "Preview", Panel1);
  btnReenvia = Botao(this, "btnReenvia", "Reenvia Email", Panel1);
  btnExporta = Botao(this, "btnExporta", "Exporta XML", Panel1);
  btnInutiliza = Botao(this, "btnInutiliza", "Inutiliza", Panel1);
  btnDocumentos = Botao(this, "btnDocumentos", "Documentos", Panel1);
  BtnCertificados = Botao(this, "BtnCertificados", "Certificados", Panel1);
  btnComprovante = Botao(this, "btnComprovante", "Comprovantes", Panel1);
  btnEncerra = Botao(this, "btnEncerra", "Encerra", Panel1);
  btnInserirCondutor = Botao(this, "btnInserirCondutor", "Inserir Condutor", Panel1);
  BtnMonitoramento = Botao(this, "BtnMonitoramento", "Monitoramento", Panel1);
  btnTermoCompromisso = Botao(this, "btnTermoCompromisso", "Termo Compromisso", Panel1);
  // These buttons sit on their tabs and not on Panel1, so each one appears only with the list it
  // acts on and needs no visibility code when the tab changes.
  btnDesfazer = Botao(this, "btnDesfazer", "Desfazer Faturamento", TabSheetRomaneio);
  btnDesfazerFaturamentoCTe = Botao(this, "btnDesfazerFaturamentoCTe", "Desfazer Manifestação", TabSheetViagem);
  btnObservacoesRomaneio = Botao(this, "btnObservacoesRomaneio", "Observações", TabSheetRomaneio);
  btnObservacoesCompraGado = Botao(this, "btnObservacoesCompraGado", "Observações", TabSheetOrdemCompra);
  btnObservacoesViagem = Botao(this, "btnObservacoesViagem", "Observações", TabSheetViagem);
  btnObservacaoMDFe = Botao(this, "btnObservacaoMDFe", "Observações", TabSheetMDFe);

  pnlGerenciador = Componentes::Novo<ui::TPanel>(this, "pnlGerenciador", Panel1);
  pnlGerenciador->Align = ui::TAlign::alBottom;
  GroupBoxProgresso = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxProgresso", pnlGerenciador);
  GroupBoxProgresso->Caption = "Progresso";
  RichProgresso = Componentes::Novo<ui::TRichEdit>(this, "RichProgresso", GroupBoxProgresso);
  RichProgresso->Align = ui::TAlign::alClient;
  RichProgresso->ReadOnly = true;
  GroupBoxEdoc = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxEdoc", pnlGerenciador);
  GroupBoxEdoc->Caption = "Gerenciador e-Doc";
  lblAmbiente = Rotulo(this, "lblAmbiente", "", GroupBoxEdoc);
  lblSefaz = Rotulo(this, "lblSefaz", "", GroupBoxEdoc);
  Label22 = Rotulo(this, "Label22", "Situação SCAN", GroupBoxEdoc);
  lblScan = Rotulo(this, "lblScan", "", GroupBoxEdoc);
  comboModo = Componentes::Novo<ui::TComboBox>(this, "comboModo", GroupBoxEdoc);
  comboModo->Style = ui::TComboBoxStyle::csDropDownList;
  // The order fixes the item indexes: Normal 0, FS-DA 1, SCAN 2, EPEC 3. Inserting a mode in the
  // middle shifts the ones after it for any code that goes by ItemIndex.
  for (const char* m : {"Normal", "FS-DA", "SCAN", "EPEC"}) comboModo->Items.Add(m);
  btnAtualizaStatus = Botao(this, "btnAtualizaStatus", "Consulta e Atualiza Status Serviço", GroupBoxEdoc);
  GroupBoxMotivoContingencia = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxMotivoContingencia", GroupBoxEdoc);
  ComboBoxMotivoContingencia =
      Componentes::Novo<ui::TComboBox>(this, "ComboBoxMotivoContingencia", GroupBoxMotivoContingencia);
  cmbImpressoras = Componentes::Novo<ui::TComboBox>(this, "cmbImpressoras", GroupBoxEdoc);
  cmbImpressoras->Style = ui::TComboBoxStyle::csDropDownList;

  // A second button panel, hidden at first. Its Documentos and Comprovantes buttons are bound
  // below to the same steps as their counterparts on Panel1.
  Pnl_Impressao = Componentes::Novo<ui::TPanel>(this, "Pnl_Impressao", this);
  Pnl_Impressao->Align = ui::TAlign::alBottom;
  Pnl_Impressao->Visible = false;
  btnImprimeNota = Botao(this, "btnImprimeNota", "Imprime", Pnl_Impressao);
  BtnCancelaIntegral = Botao(this, "BtnCancelaIntegral", "Integral", Pnl_Impressao);
  BtnCancelaFormulario = Botao(this, "BtnCancelaFormulario", "Formulário", Pnl_Impressao);
  btnDocumentosPy = Botao(this, "btnDocumentosPy", "Documentos", Pnl_Impressao);
  btnComprovantePy = Botao(this, "btnComprovantePy", "Comprovantes", Pnl_Impressao);

  TimerAtualizaStatus = Componentes::Novo<ui::TTimer>(this, "TimerAtualizaStatus");
  // 180000 ms is three minutes. The timer starts running with the form, and its handler switches
  // it off after one tick, so it must be enabled again for each further wait.
  TimerAtualizaStatus->Interval = 180000;
  TimerAtualizaStatus->Enabled = true;
  TimerStandBy = Componentes::Novo<ui::TTimer>(this, "TimerStandBy");
  // 60000 ms is one minute. It stays off until other code enables it; then it repeats, because its
  // handler does not stop it.
  TimerStandBy->Interval = 60000;
  TimerStandBy->Enabled = false;

  // The log writes into RichProgresso through a reference, so it can only be made once that
  // control exists.
  flog = std::make_unique<Edoc::TLogProgresso>(*RichProgresso);

  // Handlers.
  ui::Chain(OnCreate, [this](ui::TComponent*) { FormCreateNativo(); });
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowNativo(); });
  // caFree has the form destroyed after it closes instead of hidden. Whoever holds a pointer to
  // the form, or to a component it owns, must drop it at that point.
  OnClose = [this](ui::TComponent*, ui::TCloseAction& Action) {
    FormCloseNativo();
    Action = ui::TCloseAction::caFree;
  };
  PageControl1->OnChange = [this](ui::TComponent*) { configurarAbaAtiva(); };
  cmbImpressoras->OnSelect = [this](ui::TComponent*) { gravarImpressoraEdoc(); };
  TimerAtualizaStatus->OnTimer = [this](ui::TComponent*) { TimerAtualizaStatusTimer(); };
  TimerStandBy->OnTimer = [this](ui::TComponent*) { TimerStandByTimer(); };
  // The operations of the screen's buttons.
  auto liga = [](ui::TControl* b, std::function<void()> f) { b->OnClick = [f](ui::TComponent*) { f(); }; };
  // liga wraps a call without arguments into the OnClick signature. The lambdas hold the form's
  // this pointer, which stays valid for as long as the form's own buttons can be clicked.
  liga(btnEnvia, [this] { btnEnviaClick(); });
  liga(btnResolve, [this] { btnResolveClick(); });
  liga(btnCancela, [this] { btnCancelaClick(); });
  liga(btnImprime, [this] { btnImprimeClick(); });
  liga(btnPreview, [this] { btnPreviewClick(); });
  liga(btnReenvia, [this] { btnReenviaClick(); });
  liga(btnExporta, [this] { btnExportaClick(); });
  liga(btnInutiliza, [this] { btnInutilizaClick(); });
  liga(btnAtualizaStatus, [this] { btnAtualizaStatusClick(); });
  liga(btnContingencia, [this] { btnContingenciaClick(); });
  liga(btnDesfazer, [this] { btnDesfazerClick(); });
  liga(btnDesfazerFaturamentoCTe, [this] { btnDesfazerFaturamentoCTeClick(); });
  liga(btnObservacoesRomaneio, [this] { observacoes(); });
  liga(btnObservacoesCompraGado, [this] { observacoes(); });
  liga(btnObservacoesViagem, [this] { btnObservacoesViagemClick(); });
  liga(btnObservacaoMDFe, [this] { btnObservacaoMDFeClick(); });
  liga(BtnCancelaIntegral, [this] { BtnCancelaIntegralClick(); });
  liga(BtnCancelaFormulario, [this] { BtnCancelaFormularioClick(); });
  liga(b_SelecionarTodos, [this] { b_SelecionarTodosClick(); });
  liga(b_DesmarcarTodos, [this] { b_DesmarcarTodosClick(); });
  liga(b_InverterSelecao, [this] { b_InverterSelecaoClick(); });
  liga(btnExportaRomaneioExcel, [this] { btnExportaRomaneioExcelClick(); });
  // The print road's buttons and the follow-ups run the steps the installation binds.
  liga(btnDocumentos, [this] { Passos().btnDocumentosClick(*this); });
  // Passos() is evaluated at the click and not while the form is built, so steps bound after the
  // form was created are still the ones that run.
  liga(btnDocumentosPy, [this] { Passos().btnDocumentosClick(*this); });
  liga(BtnCertificados, [this] { Passos().BtnCertificadosClick(*this); });
  liga(btnComprovante, [this] { Passos().btnComprovanteClick(*this); });
  liga(btnComprovantePy, [this] { Passos().btnComprovanteClick(*this); });
  liga(btnImprimeNota, [this] { Passos().btnImprimeNotaClick(*this); });
  liga(btnTermoCompromisso, [this] { Passos().btnTermoCompromissoClick(*this); });
  liga(BtnMonitoramento, [this] { Passos().BtnMonitoramentoClick(*this); });
  criarAbaDestinados();
  comboModo->OnChange = [this](ui::TComponent*) { comboModoChange(); };
  comboModo->OnSelect = [this](ui::TComponent*) { comboModoCloseUp(); };
  DBText4->PopupMenu = ppChaveAcesso;
  CopiarChaveAcesso1->OnClick = [this](ui::TComponent*) { CopiarChaveAcesso1Click(); };
  // Q_Romaneio and Q_Parametros have their own AfterOpen handlers. The formatos helper below
  // assigns AfterOpen outright, so passing either query to it would silently drop the handler set
  // here.
  Q_Romaneio.AfterOpen = [this](data::TDataSet&) { Q_RomaneioAfterOpen(); };
  Q_Romaneio.AfterScroll = [this](data::TDataSet&) { Q_RomaneioAfterScroll(); };
  Q_Viagem.AfterScroll = [this](data::TDataSet&) { Q_ViagemAfterScroll(); };
  Q_Parametros.AfterOpen = [this](data::TDataSet&) { Q_ParametrosAfterOpen(); };
  auto formatos = [](db::TQuery& q, std::initializer_list<std::pair<const char*, const char*>> f) {
    // The pairs are copied into a vector because the array behind an initializer_list ends with
    // the call, long before the query opens. Formats are set after each opening, and a field the
    // query does not return is skipped.
    q.AfterOpen = [f = std::vector(f)](data::TDataSet& ds) {
      for (const auto& [campo, formato] : f)
        if (auto* c = ds.FindField(campo)) c->SetDisplayFormat(formato);
    };
  };
  // With this format 1234.5 appears as 1,234.50, using the separators of the locale, and zero
  // appears as 0.00.
  formatos(Q_NFe, {{"VALOR_TOTAL", "#,0.00"}});
  formatos(Q_NFSe, {{"VALOR_TOTAL", "#,0.00"}});
  formatos(Q_OrdemCompra, {{"VALOR_TOTAL", "#,0.00"}});
  formatos(Q_Cte, {{"VALOR_PRESTACAO_SERVICO_TOTAL", "#,0.00"}, {"VALOR_TOTAL_CARGA", "#,0.00"}});
  formatos(Q_ViagemCteNfe, {{"VALOR_PRESTACAO_SERVICO_TOTAL", "#,0.00"}, {"VALOR_TOTAL_CARGA", "#,0.00"}});
  // Completes a row as soon as it is inserted: a new key from the sequence, and the owner copied
  // from the parameter that carregarPreferenciasUsuario has just set. The user only supplies the
  // preferences themselves.
  Q_UsuarioPreferencias.AfterInsert = [this](data::TDataSet& ds) {
    ds.FieldByName("ID_USUARIO_PREFERENCIAS")->SetAsFloat(U_KORDA::ProximoSequencial("KORDA.SQ_USUARIO_PREFERENCIAS"));
    ds.FieldByName("ID_ENTIDADE")->SetAsVariant(Q_UsuarioPreferencias.ParamByName("id_entidade").Value());
  };
  // A post alone leaves the change in the cache. ApplyUpdates sends it to the database and
  // CommitUpdates then clears it from the cache, so the same change is not sent again by the next
  // post; the order matters.
  Q_UsuarioPreferencias.AfterPost = [this](data::TDataSet&) {
    Q_UsuarioPreferencias.ApplyUpdates();
    Q_UsuarioPreferencias.CommitUpdates();
  };
}

// Cuts the ties between queries, data sources and controls before any of them is destroyed. The
// handlers capture this and would otherwise be able to run on a form already being taken down, and
// the controls, owned by the form as components, could reach for data sources that are gone.
TF_eDoc_Nativo::~TF_eDoc_Nativo() {
  for (db::TQuery* q :
       {&Q_NFe, &Q_Romaneio, &Q_OrdemCompra, &Q_Cte, &Q_Viagem, &Q_ViagemCteNfe, &Q_NFSe, &Q_Parametros,
        &Q_UsuarioPreferencias}) {
    q->AfterOpen = nullptr;
    q->AfterScroll = nullptr;
    q->AfterInsert = nullptr;
    q->AfterPost = nullptr;
  }
  // CamposDFe gets the same treatment as CamposNFe: a data-bound control added to either list is
  // detached here without further code.
  for (auto* t : CamposNFe) t->SetDataSource(nullptr);
  for (auto* t : CamposDFe) t->SetDataSource(nullptr);
  DS_Observacoes.SetDataSet(nullptr);
  for (auto* g : {cxGridDBTRomaneio, DBTVOrdemCompra, cxGridDBTCTeAvulso, cxGridDBTViagem, cxGridDBTNFSe})
    g->SetDataSource(nullptr);
}

// Takes ownership of the three components and destroys those held before, so pointers obtained
// earlier from them become invalid. Null is accepted: the code here that reads the NF-e component
// tests it first.
void TF_eDoc_Nativo::DefinirComponentes(std::unique_ptr<Edoc::IvizNFe> nfe, std::unique_ptr<Edoc::IvizCTe> cte,
                                        std::unique_ptr<Edoc::IvizMDFe> mdfe) {
  fvizNFe = std::move(nfe);
  fvizCTe = std::move(cte);
  fvizMDFe = std::move(mdfe);
}

// ---- start-up, showing, closing

void TF_eDoc_Nativo::FormCreateNativo() {
  // These resets come before the server-mode return, so they hold for both kinds of screen; the
  // printer box and the consultation settings are filled only for the local one.
  FSemControle = false;
  vParametroDataFaturamento = 0;
  vDataFaturamento.clear();
  V_ValidaSigSifApuracaoFechamentoAbate = false;
  V_ExistGuiaRecolhimento = false;
  TabSheetDFe->TabVisible = false;
  // The server screen prints on the document server's printers and reads no ini file.
  if (servidorEdoc()) return;
  // The box must be filled before the saved name is looked up in it further down.
  Edoc::preencherImpressoras(*cmbImpressoras, ImpressorasInstaladas());
  Edoc::TConfiguracaoConsulta c = Edoc::lerConfiguracaoConsultaNFe(U_ControleEdoc::DiretorioConfiguracao());
  FIntervaloConsultaSefaz = c.IntervaloConsulta;
  FNumeroTentativas = c.NumeroTentativas;
  FNomeImpressora = Edoc::lerImpressoraEdoc();
  // Index -1 leaves the box without a choice, both for an empty saved name and for one not in the
  // list. With "Laser 1" listed and "LASER 1" saved, IndexOf finds the entry, but the exact
  // comparison below clears it again. FNomeImpressora keeps the saved text in either case.
  cmbImpressoras->SetItemIndex(FNomeImpressora.empty() ? -1 : cmbImpressoras->Items.IndexOf(FNomeImpressora));
  // IndexOf ignores case; the saved printer must be the very name.
  if (cmbImpressoras->ItemIndex() >= 0 && cmbImpressoras->Items.Strings(cmbImpressoras->ItemIndex()) != FNomeImpressora)
    cmbImpressoras->SetItemIndex(-1);
}

// Runs at each showing, so everything here is worked out again from the current tab and data. The
// preferences are reloaded before the contingency state is refreshed, which comes last so that it
// sees the permissions set above it.
void TF_eDoc_Nativo::FormShowNativo() {
  pnlAlerta->Visible = false;
  pnlAlerta->Enabled = false;
  ui::TTabSheet* aba = PageControl1->ActivePage();
  // The order of the tests matters: the query must be active and hold a row before its fields are
  // read, and && stops at the first test that fails.
  BtnCertificados->Visible = aba == TabSheetNFe && Q_NFe.Active() && !Q_NFe.IsEmpty() &&
                             Campo(Q_NFe, "ORIGEM") == "A" && Campo(Q_NFe, "SITUACAO") == "A";
  btnDocumentos->Visible = aba == TabSheetNFe || aba == TabSheetRomaneio || aba == TabSheetViagem ||
                           aba == TabSheetCTe || aba == TabSheetNFSe;
  btnTermoCompromisso->Visible = aba == TabSheetRomaneio;
  carregarPreferenciasUsuario();
  btnImprimeNota->Enabled = true;
  BtnMonitoramento->Visible = utilizaSistemaMonitoramento;
  vPermiteContigenciaFSDA = permiteContingenciaFSDA(empresaListaAtiva());
  // A missing EPEC interval has been told; the screen still opens.
  try {
    // Only EAbort is swallowed, the silent exception raised after a message was already given. Any
    // other error leaves this method and skips the contingency refresh below.
    HabilitarControleContingenciaEPEC(true);
  } catch (const rtl::EAbort&) {
  }
  Modos().atualizarContingencia();
}

void TF_eDoc_Nativo::FormCloseNativo() { RichProgresso->Clear(); }

// ---- preferences, printer, timers, parameters, log

void TF_eDoc_Nativo::carregarPreferenciasUsuario() {
  db::TQuery q("Data_Base");
  q.SQL.SetText("SELECT ID_ENTIDADE FROM KORDA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = :USERNAME");
  q.ParamByName("USERNAME").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
  q.Open();
  // Closed before the parameter changes, so that the Open below fetches the rows of the user just
  // looked up and not those of an earlier showing.
  Q_UsuarioPreferencias.Close();
  // A user without an employee row, or one whose row has no entity, gets a null parameter. It also
  // tells the code below not to start a new row, since that row would have no owner.
  if (q.IsEmpty() || q.FieldByName("ID_ENTIDADE")->IsNull()) Q_UsuarioPreferencias.ParamByName("id_entidade").Clear();
  else Q_UsuarioPreferencias.ParamByName("id_entidade").SetAsFloat(q.FieldByName("ID_ENTIDADE")->AsFloat());
  Q_UsuarioPreferencias.Open();
  // The user's row is edited in place; without one, a new row waits for the first preference.
  if (Q_UsuarioPreferencias.IsEmpty()) {
    // Append fires the AfterInsert handler, which draws the key and copies id_entidade. The row
    // stays unposted, in state dsInsert, and impressoraTx2 treats it as no preference yet.
    if (!Q_UsuarioPreferencias.ParamByName("id_entidade").IsNull()) Q_UsuarioPreferencias.Append();
  } else {
    Q_UsuarioPreferencias.Edit();
  }
}

// Keeps the choice both in the form and in the saved configuration, from which FormCreateNativo
// reads it the next time. The Edoc:: prefix is needed, as the plain name would call this method
// itself.
void TF_eDoc_Nativo::gravarImpressoraEdoc() {
  FNomeImpressora = cmbImpressoras->Text();
  Edoc::gravarImpressoraEdoc(FNomeImpressora);
}

// Ends the waiting time of the status button: it becomes usable again and the timer stops itself,
// so one start gives one tick.
void TF_eDoc_Nativo::TimerAtualizaStatusTimer() {
  btnAtualizaStatus->Enabled = true;
  TimerAtualizaStatus->Enabled = false;
}

void TF_eDoc_Nativo::TimerStandByTimer() { Modos().atualizarContingencia(); }

void TF_eDoc_Nativo::Q_ParametrosAfterOpen() {
  Caminho_Logo = Campo(Q_Parametros, "ARQUIVO_LOGO");
  Caminho_RTM = Campo(Q_Parametros, "ARQUIVO_RTM");
  // Without a layout of its own the company gets the standard portrait one under the component's
  // template folder. The folder is joined as it is, so it must end with a separator: "T/" gives
  // "T/Danfe/retrato.rtm". With no NF-e component the path stays empty.
  if (Caminho_RTM.empty() && fvizNFe) Caminho_RTM = fvizNFe->GetDiretorioTemplates() + "Danfe/retrato.rtm";
}

void TF_eDoc_Nativo::exibirLog(const std::string& texto, ui::TColor cor) { flog->exibirLog(texto, cor); }

// ---- the document server

void TF_eDoc_Nativo::configurarConexaoEdoc(const std::string& cnpj) {
  // Failures end here in a message box and are not passed on, so a caller cannot tell by exception
  // that the set-up failed; an empty ServerURL is the sign left behind. The opening of the
  // parameters is inside the try as well, so a database error takes the same path.
  try {
    abrirParametros();
    // The CNPJ given by the caller wins; an empty one falls back to that of the parameter row.
    GestorEdoc::TParametrosGestor p{Campo(Q_Parametros, "EDOC_HOST"),    Campo(Q_Parametros, "EDOC_PORTA"),
                                    Campo(Q_Parametros, "EDOC_GRUPO"),   Campo(Q_Parametros, "EDOC_USUARIO"),
                                    Campo(Q_Parametros, "EDOC_SENHA"),   Campo(Q_Parametros, "EDOC_DELIMITADOR"),
                                    cnpj.empty() ? Campo(Q_Parametros, "CNPJ") : cnpj};
    GestorEdoc::ConfigurarConexao(IdHTTP1, p, ServerURL, delimitador);
  } catch (const std::exception& e) {
    // Nothing of an earlier company stays in force after a failed set-up.
    IdHTTP1.Request.CustomHeaders.clear();
    ServerURL.clear();
    delimitador.clear();
    ui::Application()->MessageBox(
        std::string("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.") + "\r" +
            e.what(),
        Caption, ui::MB_ICONERROR | ui::MB_OK);
  }
}

// Uses whatever address and headers the last configurarConexaoEdoc left, so switching company
// needs a new set-up first.
std::string TF_eDoc_Nativo::getEdoc(const std::string& caminho) {
  return GestorEdoc::Obter(IdHTTP1, ServerURL, caminho);
}

std::string TF_eDoc_Nativo::postEdoc(const std::string& caminho, const std::vector<std::string>& linhas) {
  return GestorEdoc::Postar(IdHTTP1, ServerURL, caminho, linhas);
}

char TF_eDoc_Nativo::delimitadorEdoc() const { return GestorEdoc::Delimitador(delimitador); }

namespace {
// The builder's settings as the screen's NF-e component holds them.
class ConfiguracaoTx2DoComponente : public Edoc::IConfiguracaoTx2NFe {
 public:
  // The component is borrowed, not owned. Both users below make this object as a local, so it does
  // not outlive the form's component.
  explicit ConfiguracaoTx2DoComponente(Edoc::IvizNFe* nfe) : nfe_(nfe) {}
  // Without an NF-e component the answer is an empty text and not an error, so the builder can
  // still run.
  std::string CSRT() const override { return nfe_ ? nfe_->GetCSRT() : std::string(); }

 private:
  Edoc::IvizNFe* nfe_;
};
}  // namespace

// The invoice's TX2 from the database, with the screen's log, environment and printer; an
// installation may bind another builder in its place.
void TF_eDoc_Nativo::gerarTx2NFe(Edoc::TNFe& nfe) {
  // A registered builder replaces the whole standard road: the log, environment and printer set up
  // below are not passed to it. The namespace prefix is required, because the plain name would
  // find this member function.
  if (U_eDoc_Nativo::GeradorTx2NFeRegistrado()) {
    U_eDoc_Nativo::gerarTx2NFe(nfe);
    return;
  }
  ConfiguracaoTx2DoComponente configuracao(fvizNFe.get());
  Edoc::TOpcoesTx2NFe opcoes;
  opcoes.ambiente = ambienteTx2();
  opcoes.impressora = impressoraTx2();
  opcoes.modoServidor = servidorEdoc();
  Edoc::gerarTx2NFe("Data_Base", nfe, configuracao, *flog, opcoes);
}

// Production (P) needs both a component and its environment 0. Everything else, including a
// missing component, gives H, so a document is not marked for production by default.
std::string TF_eDoc_Nativo::ambienteTx2() { return fvizNFe && fvizNFe->GetAmbiente() == 0 ? "P" : "H"; }

std::string TF_eDoc_Nativo::impressoraTx2() {
  // The user's preferred printer when the user's preference row says the documents print through
  // the e-document printing (1); the local printer box is the screen's own prints, not the TX2's.
  db::TQuery& p = Q_UsuarioPreferencias;
  // Each early return gives an empty name, meaning no preferred printer. A row still in dsInsert
  // has not been saved by the user, so its values do not count, while a row in edit does.
  if (!p.Active() || p.IsEmpty() || p.State() == data::dsInsert) return {};
  data::TField* usa = p.FieldByName("UTILIZA_IMPRESSAO_EDOC");
  if (usa->IsNull() || usa->AsInteger() != 1) return {};
  return rtl::Trim(p.FieldByName("IMPRESSORA")->AsString());
}

void TF_eDoc_Nativo::validarRegraTransportadora(double id) {
  // The builder is made for this one check and dropped afterwards; the configuration is a named
  // local because the builder is constructed from it and needs it during the call.
  ConfiguracaoTx2DoComponente configuracao(fvizNFe.get());
  Edoc::TGeradorTx2NFe("Data_Base", configuracao, *flog).validarRegraTransportadora(id);
}


// ---- the controller's maker

void RegistrarGerenciadorNativo() {
  // Only stores the maker; no form is created until the controller calls it, and each call creates
  // a new one.
  U_ControleEdoc::RegistrarGerenciadorNativo([] {
    auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    // The written return type lets both roads return the same pointer type; with plain deduction
    // the nullptr of the catch would not match. Only rtl::Exception counts as an absent component,
    // so other errors stop the creation.
    auto componente = [](auto criar) -> decltype(criar()) {
      // A component the installation does not carry stays absent: its tabs show no environment.
      try {
        return criar();
      } catch (const rtl::Exception&) {
        return nullptr;
      }
    };
    // Must come before the vizNFe, vizCTe and vizMDFe reads below, which otherwise would see the
    // form without its components. The form owns them from here on, and one that failed does not
    // keep the other two from being used.
    f->DefinirComponentes(componente(Edoc::NovoComponenteNFe), componente(Edoc::NovoComponenteCTe),
                          componente(Edoc::NovoComponenteMDFe));
    f->CriarComponenteNFCe = [](int empresa) { return U_ControleEdoc::criarComponenteNFCe(empresa); };
    U_ControleEdoc::TGerenciadorNativo g;
    // The result refers to the form without owning it: the form was created with the application
    // as its owner and frees itself when closed.
    g.edoc = f;
    g.vizNFe = f->vizNFe();
    g.vizCTe = f->vizCTe();
    g.vizMDFe = f->vizMDFe();
    return g;
  });
}

}  // namespace U_eDoc_Nativo
