/*
 * Lists a company's outgoing invoices by period and state, and starts the actions on them. Two
 * queries share the same filters: Q_Grid feeds the visible list and its ticks, MainTable holds the
 * records that are edited. An action on one invoice first calls LocalizaNotaGrid, which narrows
 * MainTable to the grid's current row, and lifts that filter with LimpaFiltro; the export works on
 * the ticked rows instead. BindParametros reads company, dates and state boxes whenever either
 * query opens. The NF-e functions are hooks set from outside, and an action whose hook is empty
 * only shows a message.
 */
#include "invoices/U_NotasFiscais.h"

#include <cmath>
#include <filesystem>
#include <random>

#include "frame/U_KORDA.h"
#include "invoices/ArquivoZip.h"
#include "invoices/ConsultaNotas.h"
#include "invoices/U_HistoricoAlteracaoNFSaida.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/db/StoredProc.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_NotasFiscais {

// Set by AbreNotasFiscais and put back to null when that same form is destroyed, so a non-null
// value points at a living form.
TF_NotasFiscais* F_NotasFiscais = nullptr;

namespace {

// The hook lives in a function-local static: the module's start-up may set it before this unit's
// own static initialisation has run.
TGerenciadorEdoc& Gerenciador() {
  static TGerenciadorEdoc g;
  return g;
}
TCartaCorrecao& CartaCorrecao() {
  static TCartaCorrecao c;
  return c;
}
TEventosNFe& EventosNFe() {
  static TEventosNFe e;
  return e;
}
TExportadorDanfe& ExportadorDanfe() {
  static TExportadorDanfe e;
  return e;
}

// Columns of the invoice UPDATE, each also the name of its bind parameter. SEQUENCIAL_NOTA_SAIDA
// is absent because it is the key in the WHERE clause. An edit to a column missing from this list
// is not written by the statement MontaUpdate builds.
const char* kCamposUpdate[] = {"SEQUENCIAL_LANCAMENTO",
                               "NOTA_SAIDA",
                               "SEQUENCIAL_PEDIDO",
                               "CODIGO_FORNECEDOR",
                               "CODIGO_EMPRESA",
                               "ESPECIE",
                               "SERIE",
                               "DATA_SAIDA",
                               "DATA_EMISSAO",
                               "TOTAL_PRODUTOS",
                               "VALOR_TOTAL",
                               "OBSERVACOES",
                               "DESCONTO",
                               "FRETE",
                               "DESPESAS_ACESSORIAS",
                               "OBSERVACOES_LIVROS_FISCAIS",
                               "OBSERVACOES_CORPO",
                               "OBSERVACOES_ADICIONAIS",
                               "QUANTIDADE_VOLUMES",
                               "ESPECIE_VOLUMES",
                               "MARCA",
                               "PRORROGACAO_VENCIMENTO",
                               "DESCONTO_VALOR",
                               "SEQUENCIAL_ROMANEIO",
                               "TIPO_FRETE",
                               "SEQUENCIAL_TIPO_TRANSFERENCIA",
                               "NUMERO_LIVROS",
                               "CODIGO_CLIENTE",
                               "CODIGO_EMPRESA_ORIGEM",
                               "SEQUENCIAL_DISPLAY",
                               "DATA_CANCELAMENTO",
                               "SEQUENCIAL_TRANSPORTADORA",
                               "USUARIO_CANCELAMENTO",
                               "SEQUENCIAL_CATEGORIA_PEDIDO",
                               "PESO_BRUTO",
                               "PESO_LIQUIDO",
                               "ORIGEM",
                               "PLACA_VEICULO",
                               "UF_PLACA",
                               "ID_PROPRIEDADE_RURAL",
                               "NOTA_MANUAL",
                               "VALOR_IPI",
                               "ALIQUOTA_FRETE",
                               "ID_ESPECIE_COBRANCA",
                               "SEQUENCIAL_CONDICAO_PAGAMENTO",
                               "UF",
                               "NUMERO_COMPLEMENTO",
                               "CODIGO_INDICE",
                               "CHAVE_ACESSO_NFE",
                               "SEQUENCIAL_PDV",
                               "NUMERO_CUPOM_FISCAL",
                               "DATA_EMISSAO_CUPOM_FISCAL",
                               "ID_NOTA_FISCAL_REFERENCIA",
                               "OBSERVACAO_MANUAL_LIVRO",
                               "SELO_FISCAL_NUMERO",
                               "SELO_FISCAL_DIGITO",
                               "SELO_FISCAL_SERIE"};

// Replaces the whole text of a statement. The Clear matters when the list already holds lines:
// without it the new query would be appended to the old one.
void Linhas(rtl::TStringList& sql, const std::vector<std::string>& linhas) {
  sql.Clear();
  for (const auto& l : linhas) sql.Add(l);
}

// The invoice header written back: the editable columns by the old key. The list's return rows
// carry 'D' as their origin, which is what the books keep for returns.
void MontaUpdate(db::TUpdateSQL& u) {
  u.ModifySQL.Add("UPDATE /*PRG #6751*/ KORDA_MAT.NOTA_SAIDA SET");
  size_t n = sizeof kCamposUpdate / sizeof kCamposUpdate[0];
  for (size_t i = 0; i < n; ++i) {
    std::string c = kCamposUpdate[i];
    std::string v = ":" + c;
    // Null is stored as 0 in these two columns. An ordinary entry gives "MARCA = :MARCA,", while
    // this one gives "VALOR_IPI = NVL(:VALOR_IPI, 0),". The last entry gets no comma, because
    // WHERE follows it.
    if (c == "PRORROGACAO_VENCIMENTO" || c == "VALOR_IPI") v = "NVL(:" + c + ", 0)";
    u.ModifySQL.Add("       " + c + " = " + v + (i + 1 < n ? "," : ""));
  }
  u.ModifySQL.Add(" WHERE SEQUENCIAL_NOTA_SAIDA = :OLD_SEQUENCIAL_NOTA_SAIDA");
  // A statement that changes nothing: inserting or deleting a record in the dataset leaves
  // NOTA_SAIDA as it is.
  u.InsertSQL.Add("SELECT 1 FROM DUAL");
  u.DeleteSQL.Add("SELECT 1 FROM DUAL");
  // Only what this user changed is written: another session's changes to the other columns stay,
  // and a row whose only change is the list's own history flag is not written at all.
  u.ChangedColumnsOnly = true;
}

// Creates a new, empty folder under the system's temporary path and returns its name. The caller
// owns it and has to remove it.
std::string PastaTemporariaUnica() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("korda-exportacao-" + std::to_string(rd()));
    // create_directory returns false when the folder already exists, so an existing folder is
    // never taken over and the loop draws another number. Other failures, such as a missing
    // permission, throw filesystem_error at once and are not retried.
    if (std::filesystem::create_directory(p)) return p.string();
  }
  throw rtl::Exception("Não foi possível criar uma pasta temporária para a exportação.");
}

// The document text as a text file: one line per line of the text, UTF-8 with a byte-order
// mark, CR LF line ends.
void GravaXml(const std::string& caminho, const std::string& texto) {
  std::string f = "\xEF\xBB\xBF";
  size_t p = 0;
  while (p < texto.size()) {
    size_t e = texto.find('\n', p);
    std::string linha = texto.substr(p, e == std::string::npos ? std::string::npos : e - p);
    // Drops the CR of a CR LF pair, since the next line adds its own. "a\r\nb" and "a\nb"
    // therefore give the same file, with both lines ending in CR LF.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    f += linha + "\r\n";
    // The last line had no line end of its own. When the text does end in "\n", p reaches
    // texto.size() and the loop stops there, so no extra blank line is written.
    if (e == std::string::npos) break;
    p = e + 1;
  }
  rtl::SaveFileBytesOr<rtl::Exception>(caminho, f, "Não foi possível gravar o arquivo " + caminho);
}

}  // namespace

// The one table of the four state boxes. Its order is a contract: LetrasSituacao, CriaFiltros and
// FormShow index it side by side with their own arrays, so an entry added or moved here has to be
// moved there too. The two letters of an entry have separate uses: letra goes into the query's IN
// list, legenda is the argument of the procedure that gives caption and colour. They can differ,
// as in the entry of CkbEmitidas.
const std::vector<TCaixaSituacao>& CaixasSituacao() {
  static const std::vector<TCaixaSituacao> c = {
      {"CkbEmEmissao", "G", "E"}, {"CkbEmitidas", "I", "A"}, {"CkbCanceladas", "C", "C"}, {"CkbDenegadas", "R", "R"}};
  return c;
}

std::vector<std::string> LetrasSituacao(bool emEmissao, bool emitidas, bool canceladas, bool denegadas) {
  // Same order as CaixasSituacao, because the index is what ties a tick to its letter. With only
  // canceladas and denegadas ticked the result is {"C", "R"}; with nothing ticked it is empty.
  bool marcadas[] = {emEmissao, emitidas, canceladas, denegadas};
  std::vector<std::string> letras;
  for (size_t i = 0; i < 4; ++i)
    if (marcadas[i]) letras.push_back(CaixasSituacao()[i].letra);
  return letras;
}

bool RelogiosDivergem(rtl::TDateTime servidor, rtl::TDateTime local) {
  // A TDateTime counts days, so the difference is turned into milliseconds and rounded before the
  // comparison; this keeps floating-point noise from deciding the limit case. A gap of 0.125 day
  // gives 10,800,000 ms, exactly three hours, which still counts as agreeing; one millisecond more
  // does not. The sign is dropped, so it does not matter which clock is ahead.
  long long ms = std::llround((servidor - local) * 86400000.0);
  return std::llabs(ms) > 3LL * 3600 * 1000;
}

// Turns a colour text into a colour: first the known names, without regard to case, then "$"
// followed by hexadecimal digits, and clWindowText for whatever matches neither. A bad text from
// the database thus gives an ordinary label and no error.
ui::TColor CorPorNome(const std::string& nome) {
  static const std::pair<const char*, ui::TColor> cores[] = {{"clBlack", ui::clBlack},
                                                             {"clMaroon", ui::clMaroon},
                                                             {"clGreen", ui::clGreen},
                                                             {"clOlive", ui::clOlive},
                                                             {"clNavy", ui::clNavy},
                                                             {"clPurple", ui::clPurple},
                                                             {"clTeal", ui::clTeal},
                                                             {"clGray", ui::clGray},
                                                             {"clSilver", ui::clSilver},
                                                             {"clRed", ui::clRed},
                                                             {"clLime", ui::clLime},
                                                             {"clYellow", ui::clYellow},
                                                             {"clBlue", ui::clBlue},
                                                             {"clFuchsia", ui::clFuchsia},
                                                             {"clAqua", ui::clAqua},
                                                             {"clWhite", ui::clWhite},
                                                             {"clBtnFace", ui::clBtnFace},
                                                             {"clWindow", ui::clWindow},
                                                             {"clWindowText", ui::clWindowText}};
  for (auto& [n, c] : cores)
    if (rtl::SameText(nome, n)) return c;
  if (nome.size() > 1 && nome[0] == '$') {
    try {
      // "$FF" gives 255. stoul throws invalid_argument when there is no digit to read and
      // out_of_range when the number is too large; both are swallowed below so that the default
      // colour is returned.
      return static_cast<ui::TColor>(std::stoul(nome.substr(1), nullptr, 16));
    } catch (const std::exception&) {
    }
  }
  return ui::clWindowText;
}

// Each of these replaces the hook held before. The click handlers look the hook up when they run,
// so one set after the form was created still takes effect.
void DefineGerenciadorEdoc(TGerenciadorEdoc gerenciador) { Gerenciador() = std::move(gerenciador); }
void DefineExportadorDanfe(TExportadorDanfe exportador) { ExportadorDanfe() = std::move(exportador); }
void DefineCartaCorrecao(TCartaCorrecao cartaCorrecao) { CartaCorrecao() = std::move(cartaCorrecao); }
void DefineEventosNFe(TEventosNFe eventos) { EventosNFe() = std::move(eventos); }

// The order of the steps counts. CriaGrade hangs the grid on DS_Grid, which PreparaConsultas has
// tied to its query, and LigaEventos comes last because it writes through the pointers of controls
// that the earlier steps create.
TF_NotasFiscais::TF_NotasFiscais(ui::TComponent* AOwner) : TF_EntryGrid5(AOwner) {
  SetName("F_NotasFiscais");
  Caption = "Notas Fiscais";
  Width = 1024;
  Height = 600;
  CriaBarraFerramentas();
  CriaFiltros();
  CriaSelecao();
  PreparaConsultas();
  CriaGrade();
  LigaEventos();
}

// The toolbar: the list's own buttons, and the base buttons and menu items this screen hides.
void TF_NotasFiscais::CriaBarraFerramentas() {
  using Componentes::Botao;
  Btn_Edoc = Botao(this, "Btn_Edoc", "e&Doc", "Abrir gerenciador eDoc", ToolBar1);
  btnCartaCorrecao = Botao(this, "btnCartaCorrecao", "&Carta Correção", "Impressão da Carta de Correção", ToolBar1);
  btnHistorico = Botao(this, "btnHistorico", "&Histórico", "Histórico de Alterações na Nota Fiscal", ToolBar1);
  btnEventos = Botao(this, "btnEventos", "E&ventos", "", ToolBar1);
  for (ui::TControl* c : {static_cast<ui::TControl*>(B_Novo), static_cast<ui::TControl*>(B_Exclui),
                          static_cast<ui::TControl*>(B_Filtro), static_cast<ui::TControl*>(B_Print)})
    c->Visible = false;
  // The criteria filter is not offered here: its menu item (Ctrl+F) goes with its hidden button.
  for (ui::TMenuItem* m : {Novo1, Exclui1, Imprime1, Filtro1}) {
    m->Visible = false;
    m->Enabled = false;
  }
}

// The filter panel: company, period, the four state boxes, their note and the export buttons.
void TF_NotasFiscais::CriaFiltros() {
  using Componentes::Novo;
  auto* painel = Novo<ui::TPanel>(this, "Panel_Filtros", this);
  painel->Align = ui::TAlign::alTop;
  painel->Height = 60;
  Novo<ui::TLabel>(this, "Label_Empresa", painel)->Caption = "Empresa";
  combo_empresas = Novo<ui::TComboBox>(this, "combo_empresas", painel);
  combo_empresas->Style = ui::TComboBoxStyle::csDropDownList;
  Novo<ui::TLabel>(this, "Label_Periodo", painel)->Caption = "Período";
  AdrockDateTimeEdit1 = Novo<ui::TDateEdit>(this, "AdrockDateTimeEdit1", painel);
  Novo<ui::TLabel>(this, "Label_A", painel)->Caption = "a";
  AdrockDateTimeEdit2 = Novo<ui::TDateEdit>(this, "AdrockDateTimeEdit2", painel);
  Novo<ui::TLabel>(this, "Label_Situacao", painel)->Caption = "Situação";
  const char* captions[] = {"* Em Emissão", "* Emitida", "* Cancelada", "* Denegada"};
  // Addresses of the member pointers, so that the loop can fill the members themselves. Captions,
  // boxes and CaixasSituacao have to stay in the same order. The captions here stand only until
  // FormShow replaces them with the texts from the database.
  ui::TCheckBox** caixas[] = {&CkbEmEmissao, &CkbEmitidas, &CkbCanceladas, &CkbDenegadas};
  for (size_t i = 0; i < 4; ++i) {
    *caixas[i] = Novo<ui::TCheckBox>(this, CaixasSituacao()[i].componente, painel);
    (*caixas[i])->Caption = captions[i];
    (*caixas[i])->Font.Bold = true;
  }
  LblObservacao = Novo<ui::TLabel>(this, "LblObservacao", painel);
  LblObservacao->Caption =
      "* Essas descrições e cores são preenchidas em tempo de execução padronizando  a descrição de todas as telas "
      "que possuem esses filtros";
  LblObservacao->Font.Color = ui::clRed;
  LblObservacao->Visible = false;
  btnXML = Novo<ui::TButton>(this, "btnXML", painel);
  btnXML->Caption = "XML";
  btnDanfe = Novo<ui::TButton>(this, "btnDanfe", painel);
  btnDanfe->Caption = "Danfe";
}

// The selection buttons under the grid.
void TF_NotasFiscais::CriaSelecao() {
  using Componentes::Novo;
  auto* rodape = Novo<ui::TPanel>(this, "Panel_Selecao", this);
  rodape->Align = ui::TAlign::alBottom;
  btnSelecionarTodos = Novo<ui::TSpeedButton>(this, "btnSelecionarTodos", rodape);
  btnSelecionarTodos->Hint = "Selecionar Todos";
  btnDesmarcarTodos = Novo<ui::TSpeedButton>(this, "btnDesmarcarTodos", rodape);
  btnDesmarcarTodos->Hint = "Desmarcar Todos";
  btnInverterSelecao = Novo<ui::TSpeedButton>(this, "btnInverterSelecao", rodape);
  btnInverterSelecao->Hint = "Inverter Seleção";
}

// The record and grid queries with their update statements, and the companies.
void TF_NotasFiscais::PreparaConsultas() {
  Linhas(MainTable.SQL, ConsultaNotas::MainTable());
  MontaUpdate(UPD_MainTable);
  Linhas(Q_Grid.SQL, ConsultaNotas::Grid());
  // Q_Grid is joined to other data and is only a list, so its three update statements do nothing.
  // Together with CachedUpdates this lets its rows be edited in memory, as MostraQuantidadeCCe
  // does with the CCE column, without a write to the database.
  for (rtl::TStringList* s : {&UpdateSQL1.ModifySQL, &UpdateSQL1.InsertSQL, &UpdateSQL1.DeleteSQL})
    s->Add("SELECT 1 FROM DUAL");
  Q_Grid.CachedUpdates = true;
  Q_Grid.UpdateObject = &UpdateSQL1;
  DS_Grid.SetDataSet(&Q_Grid);
  // The displayed name starts with the code, for example "( 05) NAME" for code 5, where the blank
  // is the sign position of Oracle's to_char. ORDER BY 2 sorts by this text, so two-digit codes
  // come out in numeric order. The same text fills combo_empresas and is the key by which its
  // choice is located again. Only companies that permissao_empresa allows to the user are
  // returned.
  for (const char* l : {"SELECT /*PRG #6751*/ codigo_empresa,",
                        "       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social,", "       uf,",
                        "       cidade ||' - ' ||uf cidade,", "       nome_empresa", "  FROM KORDA_FIS.EMPRESA empresa",
                        " WHERE korda.permissao_empresa(empresa.codigo_empresa) = 1", " ORDER BY 2"})
    Q_Empresa.SQL.Add(l);
  DS_Empresa.SetDataSet(&Q_Empresa);
}

// The grid of invoices.
void TF_NotasFiscais::CriaGrade() {
  using Componentes::Novo;
  gridNotas = Novo<ui::TDBGrid>(this, "gridNotas", this);
  gridNotas->Align = ui::TAlign::alClient;
  gridNotas->SetDataSource(&DS_Grid);
  gridNotas->ShowFooter = true;
  Grid = gridNotas;
  CriaColunasGrade();
}

// The queries' and the controls' events.
void TF_NotasFiscais::LigaEventos() {
  // Parameters are bound in BeforeOpen, so a plain Close and Open is enough to search again with
  // what the filter panel shows at that moment.
  MainTable.BeforeOpen = [this](data::TDataSet&) { BindParametros(MainTable); };
  Q_Grid.BeforeOpen = [this](data::TDataSet&) { BindParametros(Q_Grid); };
  MainTable.AfterScroll = [this](data::TDataSet&) { MainTableAfterScroll(); };
  ui::Chain(MainTable.AfterOpen, [this](data::TDataSet&) { MainTableAfterOpen(); });
  Q_Grid.AfterOpen = [this](data::TDataSet&) { FormataValores(Q_Grid); };
  combo_empresas->OnChange = [this](ui::TComponent*) {
    // The current row of Q_Empresa, not the combo's text, is what the queries and the hooks read
    // as the company. Without this Locate a new choice in the combo would change the display only.
    if (Q_Empresa.Active()) Q_Empresa.Locate("RAZAO_SOCIAL", rtl::Variant(combo_empresas->Text()));
  };
  // Leaving the end date starts a search. B_LocalizaClick guards itself against the second call
  // this can cause.
  AdrockDateTimeEdit2->OnExit = [this](ui::TComponent* s) { B_LocalizaClick(s); };
  // Takes the place of the handler assigned before, so FormShow calls the one of TF_EntryGrid5
  // itself.
  OnShow = [this](ui::TComponent* s) { FormShow(s); };
  B_Altera->OnClick = [this](ui::TComponent* s) { B_AlteraClick(s); };
  gridNotas->OnDblClick = [this](ui::TComponent* s) { B_AlteraClick(s); };
  B_Localiza->OnClick = [this](ui::TComponent* s) { B_LocalizaClick(s); };
  btnSelecionarTodos->OnClick = [this](ui::TComponent* s) { btnSelecionarTodosClick(s); };
  btnDesmarcarTodos->OnClick = [this](ui::TComponent* s) { btnDesmarcarTodosClick(s); };
  btnInverterSelecao->OnClick = [this](ui::TComponent* s) { btnInverterSelecaoClick(s); };
  btnXML->OnClick = [this](ui::TComponent* s) { btnXMLClick(s); };
  btnDanfe->OnClick = [this](ui::TComponent* s) { btnDanfeClick(s); };
  btnHistorico->OnClick = [this](ui::TComponent* s) { btnHistoricoClick(s); };
  btnEventos->OnClick = [this](ui::TComponent* s) { btnEventosClick(s); };
  btnCartaCorrecao->OnClick = [this](ui::TComponent* s) { btnCartaCorrecaoClick(s); };
  Btn_Edoc->OnClick = [this](ui::TComponent* s) { Btn_EdocClick(s); };
  ui::Chain(OnDestroy, [this](ui::TComponent*) {
    // The editor was given pointers to this form's DS_MainTable and Q_Empresa, so it has to go
    // while they still exist.
    if (F_NotasFiscaisDetalhe) {
      F_NotasFiscaisDetalhe->Free();
      F_NotasFiscaisDetalhe = nullptr;
    }
    Q_Grid.Close();
    if (F_NotasFiscais == this) F_NotasFiscais = nullptr;
  });
}

TF_NotasFiscais::~TF_NotasFiscais() {
  // These handlers capture this. They are removed so that nothing the queries do during
  // destruction can call into a form that is already partly gone.
  MainTable.BeforeOpen = nullptr;
  MainTable.AfterScroll = nullptr;
  Q_Grid.BeforeOpen = nullptr;
  gridNotas->SetDataSource(nullptr);
  if (F_NotasFiscais == this) F_NotasFiscais = nullptr;
}

void TF_NotasFiscais::CriaColunasGrade() {
  // The tick column comes first. MarcaTodos, the inversion and the export reach it through
  // TickColumn, and a ticked cell reads as "1".
  auto* sel = gridNotas->AddColumn("SELECAO_EDOC", "");
  sel->CheckBox = true;
  sel->NoTitle = true;
  struct Col {
    const char* campo;
    const char* titulo;
    bool editavel;
  };
  const Col colunas[] = {{"DESC_ORIGEM", "Origem Doc.", true},
                         {"SEQUENCIAL_ROMANEIO", "Romaneio", true},
                         {"MODELO_DOCUMENTO", "Modelo", false},
                         {"ESPECIE", "Espécie", false},
                         {"SERIE", "Série", false},
                         {"NOTA_SAIDA", "Documento", false},
                         {"DESC_SITUACAO", "Situação", false},
                         {"DESC_FORMA_EMISSAO", "Modo", false},
                         {"SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria", false},
                         {"CODIGO_CLIENTE_FORNECEDOR", "Destinatário", false},
                         {"NOME_CLIENTE_FORNECEDOR", "Razão Social", false},
                         {"DATA_EMISSAO", "Emissão", false},
                         {"DATA_SAIDA", "Saída", true},
                         {"VALOR_TOTAL", "Valor Total", false},
                         {"CODIGO_AGENTE", "Agente", true},
                         {"NOME_AGENTE", "Nome", true},
                         {"CCE", "CCE", true},
                         {"CRIACAO", "Criação", false}};
  for (const Col& c : colunas) gridNotas->AddColumn(c.campo, c.titulo)->ReadOnly = !c.editavel;
  // Both keys travel with the row but stay out of sight. They carry names of their own, different
  // from their field names.
  for (auto [campo, nome] : {std::pair{"SEQUENCIAL_NOTA_SAIDA", "SequencialNotaSaidaConsulta"},
                             std::pair{"ID_NOTA_FISCAL", "idNotaFiscalConsulta"}}) {
    auto* oculta = gridNotas->AddColumn(campo, "");
    oculta->Name = nome;
    oculta->Visible = false;
    oculta->ReadOnly = true;
  }
  // The grid orders by state first, then by document model.
  if (auto* c = gridNotas->ColumnByField("DESC_SITUACAO")) {
    c->SortOrder = ui::TSortOrder::soAscending;
    c->SortIndex = 0;
  }
  if (auto* c = gridNotas->ColumnByField("MODELO_DOCUMENTO")) {
    c->SortOrder = ui::TSortOrder::soAscending;
    c->SortIndex = 1;
  }
}

// Shows a 44-digit access key in groups. A key beginning 35240112345678 starts as
// "35-2401-12.345.678/". Text of another length, or with a character that is not a digit, comes
// back unchanged, so an empty key stays empty.
std::string MascaraChaveAcesso(const std::string& chave) {
  // "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9": the key's 44 digits in their groups.
  static const int grupos[] = {2, 4, 2, 3, 3, 4, 2, 2, 3, 9, 9, 1};
  // One separator between each two groups: 11 for the 12 groups, used as separadores[g - 1]. The
  // group sizes add up to 44, which is why the length test has to pass before the substr calls.
  static const char separadores[] = "--../------";
  if (chave.size() != 44 || chave.find_first_not_of("0123456789") != std::string::npos) return chave;
  std::string r;
  size_t p = 0;
  for (size_t g = 0; g < std::size(grupos); ++g) {
    if (g) r += separadores[g - 1];
    r += chave.substr(p, static_cast<size_t>(grupos[g]));
    p += static_cast<size_t>(grupos[g]);
  }
  return r;
}

void TF_NotasFiscais::FormataValores(db::TQuery& q) {
  // The formats hold in every state: the header editor shows the record in edit ("45.100,10",
  // "500,000"), not its plain text.
  auto formata = [&q](const char* campo, const char* formato) {
    // A column the query does not have is skipped, so one list of names serves both MainTable and
    // Q_Grid.
    if (auto* f = q.FindField(campo)) {
      f->SetDisplayFormat(formato);
      f->SetEditFormat(formato);
    }
  };
  for (const char* c : {"TOTAL_PRODUTOS", "DESCONTO", "VALOR_TOTAL", "VALOR_IPI", "ALIQUOTA_FRETE", "VALOR_ICMS_FRETE",
                        "DESPESAS_ACESSORIAS"})
    formata(c, "##,###,##0.00");
  for (const char* c : {"PESO_LIQUIDO", "PESO_BRUTO", "FRETE"}) formata(c, "##,###,##0.000");
  if (auto* f = q.FindField("CHAVE_ACESSO_NFE")) {
    f->OnGetText = [](data::TField& campo, std::string& texto, bool) { texto = MascaraChaveAcesso(campo.AsString()); };
    // The mask's literals are not stored: a typed key keeps only its digits.
    f->OnSetText = [](data::TField& campo, const std::string& texto) {
      std::string digitos;
      for (char c : texto)
        if (c >= '0' && c <= '9') digitos += c;
      // Text without a digit, such as the empty mask, makes the field null; otherwise the stored
      // value would be an empty text. The number of digits is not checked here.
      if (digitos.empty()) campo.Clear();
      else campo.SetValue(rtl::Variant(digitos));
    };
  }
}

// Runs after each open of the record query, so the formats are set again each time and the
// correction letter button is enabled only when the search returned an invoice.
void TF_NotasFiscais::MainTableAfterOpen() {
  FormataValores(MainTable);
  btnCartaCorrecao->Enabled = MainTable.Active() && !MainTable.IsEmpty();
}

// Gives a query the values of the filter panel. It serves both queries, which therefore need the
// parameters EMPRESA, DATA_INICIAL and DATA_FINAL. With no company row, EMPRESA is 0.
void TF_NotasFiscais::BindParametros(db::TQuery& q) {
  q.ParamByName("EMPRESA").SetAsFloat(
      Q_Empresa.Active() && !Q_Empresa.IsEmpty() ? Q_Empresa.FieldByName("CODIGO_EMPRESA")->AsFloat() : 0);
  q.ParamByName("DATA_INICIAL").SetAsDateTime(AdrockDateTimeEdit1->Date());
  q.ParamByName("DATA_FINAL").SetAsDateTime(AdrockDateTimeEdit2->Date());
  // The state letters do not go in as parameters but through the IN list in slot 0, which is
  // shared state outside this form. It is emptied and filled again before each open, since letters
  // left from an earlier search would otherwise still count.
  U_KORDA::LimpaClausulaIn(0);
  for (const std::string& l : LetrasSituacao(CkbEmEmissao->Checked(), CkbEmitidas->Checked(), CkbCanceladas->Checked(),
                                             CkbDenegadas->Checked()))
    U_KORDA::InsereClausulaIn(0, rtl::Variant(l));
}

// Fills the combo and picks the company with the given code, or the first one if the code is null,
// empty or not in the list. Q_Empresa has to be open already. If it has no row, the combo's text
// is not set.
void TF_NotasFiscais::SelecionaEmpresa(const rtl::Variant& codigo) {
  combo_empresas->Items.Clear();
  Q_Empresa.First();
  while (!Q_Empresa.Eof()) {
    combo_empresas->Items.Add(Q_Empresa.FieldByName("RAZAO_SOCIAL")->AsString());
    Q_Empresa.Next();
  }
  // The loop above left the query at its end. Locate, or First below, puts it back on the company
  // shown, which is the row BindParametros reads.
  if (!codigo.IsNullOrEmpty() && Q_Empresa.Locate("CODIGO_EMPRESA", codigo)) {
    combo_empresas->SetText(Q_Empresa.FieldByName("RAZAO_SOCIAL")->AsString());
  } else if (!Q_Empresa.IsEmpty()) {
    Q_Empresa.First();
    combo_empresas->SetText(Q_Empresa.FieldByName("RAZAO_SOCIAL")->AsString());
  }
}

void TF_NotasFiscais::FormShow(ui::TComponent* Sender) {
  B_Filtro->Visible = false;
  ui::TCheckBox* caixas[] = {CkbEmEmissao, CkbEmitidas, CkbCanceladas, CkbDenegadas};
  for (size_t i = 0; i < 4; ++i) {
    db::TStoredProc sp("Data_Base");
    sp.StoredProcName = "KORDA_NFE.DESCRICAO_SITUACAO_TELAS";
    sp.Prepare();
    // SITUACAO goes in as the code and comes back as the caption, so its value is read again after
    // ExecProc. COR_LABEL returns the colour as a text for CorPorNome.
    sp.ParamByName("SITUACAO").SetAsString(CaixasSituacao()[i].legenda);
    sp.ExecProc();
    caixas[i]->Caption = sp.ParamByName("SITUACAO").AsString();
    caixas[i]->Font.Color = CorPorNome(sp.ParamByName("COR_LABEL").AsString());
  }
  // Reopened on each showing, so the list of companies is current. SelecionaEmpresa depends on it,
  // and a choice or period from an earlier showing is replaced by the current company and today's
  // date.
  Q_Empresa.Close();
  Q_Empresa.Open();
  SelecionaEmpresa(U_KORDA::EmpresaAtual());
  AdrockDateTimeEdit1->SetDate(rtl::Date());
  AdrockDateTimeEdit2->SetDate(rtl::Date());
  TF_EntryGrid5::FormShow(Sender);
  // The history button follows the record query's current invoice: none before the first search.
  MainTableAfterScroll();
  // Created once, on the first showing, and kept for the later ones. It works on this form's
  // record source and company query, not on copies of its own.
  if (!F_NotasFiscaisDetalhe) {
    F_NotasFiscaisDetalhe =
        ui::Create<U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe>(ui::Application(), &DS_MainTable, &Q_Empresa);
    // The application frees the editor before the list when it frees both.
    ui::Chain(F_NotasFiscaisDetalhe->OnDestroy, [this](ui::TComponent*) { F_NotasFiscaisDetalhe = nullptr; });
  }
}

// Runs a search: first the step inherited from TF_EntryGrid5, then both queries are reopened so
// that BindParametros takes the current filters. Both have to be reopened, because the actions
// look up a grid row's key in MainTable.
void TF_NotasFiscais::B_LocalizaClick(ui::TComponent* Sender) {
  // Clearing the active control leaves the end-date edit, whose exit is a search itself.
  if (buscando_) return;
  buscando_ = true;
  try {
    TF_EntryGrid5::B_LocalizaClick(Sender);
  } catch (...) {
    // Without this reset one failed search would leave the flag set, and each later search would
    // return at once.
    buscando_ = false;
    throw;
  }
  buscando_ = false;
  MainTable.Close();
  MainTable.Open();
  Q_Grid.Close();
  Q_Grid.Open();
}

// Asks the database whether at least one change is recorded for the invoice. It uses a query of
// its own, so the position of the form's queries does not move.
bool TF_NotasFiscais::PossuiHistorico(double sequencialNota) {
  db::TQuery q("Data_Base");
  for (const char* l : {"SELECT /*PRG #6751*/ COUNT(1) qtde", "  FROM KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA",
                        " WHERE SEQUENCIAL_NOTA_SAIDA = :sequencial"})
    q.SQL.Add(l);
  q.ParamByName("sequencial").SetAsFloat(sequencialNota);
  q.Open();
  return q.FieldByName("qtde")->AsInteger() != 0;
}

// Keeps the history button in step with the current record of MainTable. Besides AfterScroll,
// FormShow and B_AlteraClick call it directly, since there the state can have changed without a
// move.
void TF_NotasFiscais::MainTableAfterScroll() {
  if (!MainTable.Active() || MainTable.IsEmpty()) {
    btnHistorico->Enabled = false;
    return;
  }
  auto* historico = MainTable.FieldByName("historico");
  // The flag is cached only; it is written only when it changes so that no empty change waits.
  if (historico->AsInteger() != 1 && PossuiHistorico(MainTable.FieldByName("sequencial_nota_saida")->AsFloat())) {
    MainTable.Edit();
    historico->SetAsInteger(1);
    MainTable.Post();
  }
  btnHistorico->Enabled = historico->AsInteger() == 1;
}

// Makes the grid's current invoice the only visible record of MainTable. The filter stays on when
// this returns, so a caller has to end with LimpaFiltro. If MainTable does not hold the invoice it
// is empty afterwards, which is why several callers test IsEmpty.
void TF_NotasFiscais::LocalizaNotaGrid() {
  // Before the first search, or when the search found nothing, there is no invoice to act on.
  if (!Q_Grid.Active() || Q_Grid.IsEmpty()) {
    ui::MessageDlg("Nenhuma nota fiscal selecionada. Localize as notas e escolha uma na lista.",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
    // Ends the whole click handler, not just this method, so callers need no test of their own for
    // an empty list.
    throw rtl::EAbort();
  }
  std::string chave = Q_Grid.FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsString();
  MainTable.SetFiltered(false);
  // The key goes in as plain text: invoice 1234 gives "SEQUENCIAL_NOTA_SAIDA = 1234". The filter
  // is off while its text changes and is switched on again afterwards.
  MainTable.SetFilter("SEQUENCIAL_NOTA_SAIDA = " + chave);
  MainTable.SetFiltered(true);
}

void TF_NotasFiscais::LimpaFiltro() { MainTable.SetFiltered(false); }

// Edits the grid's current invoice; a double click on the grid comes here too. The filter is
// lifted before the grid row is refreshed, and the last call brings the history button up to date,
// since the edit may have produced the first recorded change.
void TF_NotasFiscais::B_AlteraClick(ui::TComponent*) {
  LocalizaNotaGrid();
  F_NotasFiscaisDetalhe->AlteraRegistro(MainTable);
  LimpaFiltro();
  // The grid's row shows the invoice as it is stored now (its tick stays).
  Q_Grid.RefreshRecord("SEQUENCIAL_NOTA_SAIDA");
  MainTableAfterScroll();
}

// Ticks all grid rows when valor is 1 and unticks them for another value. It goes through the
// grid's rows and cells, not by scrolling Q_Grid. Without a search result it does nothing.
void TF_NotasFiscais::MarcaTodos(int valor) {
  if (!Q_Grid.Active() || Q_Grid.IsEmpty()) return;
  Q_Grid.First();
  auto* coluna = gridNotas->TickColumn();
  for (int i = 0; i < gridNotas->RowCount(); ++i) gridNotas->SetTick(i, coluna, valor == 1);
}

void TF_NotasFiscais::btnSelecionarTodosClick(ui::TComponent*) { MarcaTodos(1); }

void TF_NotasFiscais::btnDesmarcarTodosClick(ui::TComponent*) { MarcaTodos(0); }

void TF_NotasFiscais::btnInverterSelecaoClick(ui::TComponent*) {
  if (!Q_Grid.Active() || Q_Grid.IsEmpty()) return;
  Q_Grid.First();
  auto* coluna = gridNotas->TickColumn();
  for (int i = 0; i < gridNotas->RowCount(); ++i)
    gridNotas->SetTick(i, coluna, rtl::VarToStr(gridNotas->CellValue(i, coluna)) != "1");
}

// Counts the ticked rows by what the grid's cells show. It gives 0 before the first search, which
// ExportaDocumentos treats as nothing selected.
int TF_NotasFiscais::ColetaNotasMarcadas() {
  if (!Q_Grid.Active()) return 0;
  auto* coluna = gridNotas->TickColumn();
  int n = 0;
  for (int i = 0; i < gridNotas->RowCount(); ++i)
    if (rtl::VarToStr(gridNotas->CellValue(i, coluna)) == "1") ++n;
  return n;
}

void TF_NotasFiscais::btnHistoricoClick(ui::TComponent*) {
  LocalizaNotaGrid();
  auto* h = ui::Create<U_HistoricoAlteracaoNFSaida::TF_HistoricoAlteracaoNFSaida>(ui::Application());
  try {
    // Has to come before ShowModal: the history form opens its query when it is shown and binds
    // this number then.
    h->FSequencialNota = MainTable.FieldByName("sequencial_nota_saida")->AsFloat();
    h->ShowModal();
  } catch (...) {
    // The form is released on both paths, since its owner is the application and it would
    // otherwise stay until the program ends.
    h->Release();
    throw;
  }
  h->Release();
  LimpaFiltro();
}

void TF_NotasFiscais::btnEventosClick(ui::TComponent*) {
  LocalizaNotaGrid();
  // One test covers three cases: no hook, no record in MainTable, and an invoice without an NF-e.
  // The message is then chosen by the hook alone. The filter is lifted before the message so that
  // the list is whole again while the box is open.
  if (!EventosNFe() || MainTable.IsEmpty() || MainTable.FieldByName("id_nota_fiscal")->IsNull()) {
    LimpaFiltro();
    ui::MessageDlg(EventosNFe() ? "Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!"
                                : "A consulta de eventos da NF-e ainda não está disponível nesta versão.",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
    return;
  }
  // Read while the filter still points MainTable at the chosen invoice; after LimpaFiltro the
  // current record may be another one.
  const double id = MainTable.FieldByName("id_nota_fiscal")->AsFloat();
  try {
    EventosNFe()(id);
  } catch (...) {
    LimpaFiltro();
    throw;
  }
  LimpaFiltro();
}

void TF_NotasFiscais::btnCartaCorrecaoClick(ui::TComponent*) {
  LocalizaNotaGrid();
  if (!CartaCorrecao() || MainTable.IsEmpty() || MainTable.FieldByName("id_nota_fiscal")->IsNull()) {
    LimpaFiltro();
    ui::MessageDlg(CartaCorrecao() ? "Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!"
                                   : "A carta de correção eletrônica ainda não está disponível nesta versão.",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
    return;
  }
  const int id = MainTable.FieldByName("id_nota_fiscal")->AsInteger();
  int qtde = 0;
  try {
    // The hook returns the number of correction letters, which goes into the grid row below.
    qtde = CartaCorrecao()(Q_Empresa.FieldByName("CODIGO_EMPRESA")->AsInteger(), id);
  } catch (...) {
    LimpaFiltro();
    throw;
  }
  LimpaFiltro();
  // Showing the count is a separate step after the letter's own work. A failure here gives only a
  // warning, so it does not look as if the hook itself had failed.
  try {
    MostraQuantidadeCCe(id, qtde);
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Problemas ao atualizar a quantidade de CCe´s!\n") + e.what(),
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
  }
}

void TF_NotasFiscais::MostraQuantidadeCCe(int idNotaFiscal, int qtde) {
  // The count is shown in the grid's row only: it is no change of the invoice, so nothing of it may
  // stay in a change log that a later save would write.
  if (!Q_Grid.Active() || Q_Grid.IsEmpty() || Q_Grid.UpdatesPending()) return;
  // The count belongs to one NF-e. If the grid now stands on another row, nothing is written,
  // since the number would appear beside the wrong invoice.
  if (Q_Grid.FieldByName("ID_NOTA_FISCAL")->AsInteger() != idNotaFiscal) return;
  Q_Grid.Edit();
  Q_Grid.FieldByName("CCE")->SetAsInteger(qtde);
  Q_Grid.Post();
  // Marks the edited row as settled. The new count stays visible, but UpdatesPending is false
  // again, so the next count can be shown too.
  Q_Grid.CommitUpdates();
}

void TF_NotasFiscais::Btn_EdocClick(ui::TComponent*) {
  LocalizaNotaGrid();
  // A grid row whose invoice the record query does not hold reads as a null NF-e id.
  if (MainTable.IsEmpty() || MainTable.FieldByName("id_nota_fiscal")->IsNull()) {
    ui::MessageDlg("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
    LimpaFiltro();
    throw rtl::EAbort();
  }
  int id = MainTable.FieldByName("id_nota_fiscal")->AsInteger();
  double empresa = Q_Empresa.FieldByName("CODIGO_EMPRESA")->AsFloat();
  if (!Gerenciador()) {
    LimpaFiltro();
    ui::MessageDlg("O gerenciador de documentos eletrônicos não está disponível nesta versão.",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
    return;
  }
  // The hook receives the company first and then the NF-e id, both read while the filter was on.
  Gerenciador()(empresa, id);
  LimpaFiltro();
  // Reads the records again with the current filter panel, so that MainTable shows what the
  // manager may have changed. The grid's rows are not read again here.
  MainTable.Close();
  MainTable.Open();
}

// Exports the documents of the ticked invoices, as DANFE files in PDF when flag is 1 and as XML
// for another value. One ticked invoice is written straight into the chosen folder; two or more go
// into a single zip file there.
void TF_NotasFiscais::ExportaDocumentos(int flag) {
  int marcadas = ColetaNotasMarcadas();
  if (marcadas == 0) {
    ui::MessageDlg("Selecione ao menos uma nota para continuar.", ui::TMsgDlgType::mtWarning, ui::mbOK);
    throw rtl::EAbort();
  }
  const bool danfe = flag == 1;
  if (danfe && !ExportadorDanfe()) {
    // The DANFE is drawn by the NF-e component, which this build lacks.
    ui::MessageDlg("A exportação de Danfe em PDF ainda não está disponível nesta versão. Nenhum arquivo foi exportado.",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
    return;
  }
  // Slot 22 is shared state like slot 0, so it is emptied before the ids of this export go in, and
  // it has to be complete before docs is opened.
  U_KORDA::LimpaClausulaIn(22);
  auto* coluna = gridNotas->TickColumn();
  auto* id = Q_Grid.FieldByName("ID_NOTA_FISCAL");
  // The loop moves the grid's focus, so the position is kept and put back on each way out from
  // here on: cancelling, failure and success.
  int recNo = Q_Grid.RecNo();
  for (int i = 0; i < gridNotas->RowCount(); ++i) {
    if (rtl::VarToStr(gridNotas->CellValue(i, coluna)) != "1") continue;
    // id reads the current record of Q_Grid, so the row has to be focused before its NF-e id can
    // be taken. Ticked rows without an NF-e are passed over.
    gridNotas->SetFocusedRow(i);
    if (!id->IsNull()) U_KORDA::InsereClausulaIn(22, rtl::Variant(static_cast<int>(id->AsInteger())));
  }
  std::string pasta;
  if (!ui::SelectDirectory("Selecione a pasta de destino", "", pasta)) {
    Q_Grid.SetRecNo(recNo);
    return;
  }
  // Declared outside the try block so that limpa can still see it in the catch branch. It stays
  // empty until a folder exists, and then limpa has nothing to remove.
  std::string temporaria;
  int gravados = 0;
  auto limpa = [&] {
    std::error_code ec;
    // The overload with an error code reports a failed removal without throwing, so the clean-up
    // does not replace the error being passed on.
    if (!temporaria.empty()) std::filesystem::remove_all(temporaria, ec);
  };
  try {
    db::TQuery docs("Data_Base");
    Linhas(docs.SQL, ConsultaNotas::Documentos());
    docs.Open();
    struct Arquivo {
      std::string nome, texto;
      int tipo;
    };
    // All documents are read before the first file is written. A failure while reading, or a key
    // refused by CheckDigitName, therefore leaves no partial export behind.
    std::vector<Arquivo> arquivos;
    for (; !docs.Eof(); docs.Next()) {
      std::string texto = docs.FieldByName("XML")->AsString();
      std::string chave = docs.FieldByName("chave_acesso")->AsString();
      // A row without a stored document or key has nothing to write under its key.
      if (texto.empty() || chave.empty()) continue;
      arquivos.push_back({rtl::CheckDigitName(chave, {44}, "Chave de acesso") + (danfe ? ".pdf" : ".xml"), texto,
                          docs.FieldByName("tipo_componente")->AsInteger()});
    }
    docs.Close();
    // The company of combo_empresas, as the list shows it.
    const double empresa = Q_Empresa.FieldByName("CODIGO_EMPRESA")->AsFloat();
    auto grava = [&](const std::string& caminho, const Arquivo& a) {
      if (!danfe) return GravaXml(caminho, a.texto);
      // Each print with the component of its kind, configured for the company.
      try {
        ExportadorDanfe()(empresa, a.tipo, a.texto, caminho);
      } catch (const std::exception& e) {
        throw rtl::Exception(std::string(" Falha ao obter a DANFE da NFe!\r") + e.what());
      }
    };
    // The choice goes by the number of ticks, not of documents. With two invoices ticked and only
    // one document stored, the result is still a zip, with one entry. With no document at all no
    // zip is created and gravados stays 0.
    if (marcadas == 1) {
      for (const Arquivo& a : arquivos) {
        grava((std::filesystem::path(pasta) / a.nome).string(), a);
        ++gravados;
      }
    } else if (!arquivos.empty()) {
      temporaria = PastaTemporariaUnica();
      ArquivoZip::TArquivoZip zip(
          (std::filesystem::path(pasta) / (danfe ? "ArquivosCompactados - Danfe.zip" : "ArquivosCompactados - XML.zip"))
              .string());
      for (const Arquivo& a : arquivos) {
        std::string caminho = (std::filesystem::path(temporaria) / a.nome).string();
        grava(caminho, a);
        zip.Adiciona(caminho);
      }
      // Closed before the entries are counted and before limpa removes the files that were added.
      // If something throws earlier, zip is destroyed on leaving the try block, ahead of the
      // clean-up in the catch branch.
      zip.Fecha();
      gravados = zip.Entradas();
    }
  } catch (...) {
    limpa();
    Q_Grid.SetRecNo(recNo);
    throw;
  }
  limpa();
  Q_Grid.SetRecNo(recNo);
  if (danfe) {
    const std::string aviso = gravados > 0 ? "Danfe(s) exportado(s) com sucesso!"
                                           : "Nenhum Danfe foi exportado: as notas marcadas não possuem documento armazenado.";
    ui::MessageDlg(aviso, gravados > 0 ? ui::TMsgDlgType::mtInformation : ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  if (gravados > 0) ui::MessageDlg("XML(s) exportado(s) com sucesso!", ui::TMsgDlgType::mtInformation, ui::mbOK);
  else
    ui::MessageDlg("Nenhum XML foi exportado: as notas marcadas não possuem documento armazenado.",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
}

// Shows the form either way, but ownership differs. Without Modal it stays open after this returns
// and is not freed here. With Modal it is freed before the return, so the caller must not use the
// pointer afterwards.
void MostraNotasFiscais(TF_NotasFiscais* form, bool Modal) {
  rtl::TDateTime servidor = U_KORDA::DataHoraServidor();
  rtl::TDateTime local = rtl::Now();
  if (!Modal) {
    form->Show();
    return;
  }
  try {
    // When the clocks are more than three hours apart, the modal list is not opened at all: the
    // user gets the warning and the form is freed.
    if (RelogiosDivergem(servidor, local))
      ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.", ui::TMsgDlgType::mtWarning,
                     ui::mbOK);
    else form->ShowModal();
  } catch (...) {
    form->Free();
    throw;
  }
  form->Free();
}

void AbreNotasFiscais(bool Modal) {
  // The host's user scripts work the list's grids too.
  ui::RegisterGridScripting();
  // The global is set before the form is shown. After a modal run it is null again, because
  // freeing the form resets it.
  F_NotasFiscais = ui::Create<TF_NotasFiscais>(ui::Application());
  MostraNotasFiscais(F_NotasFiscais, Modal);
}

}  // namespace U_NotasFiscais
