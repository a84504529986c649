/*
 * Lets the user compose a notification, choose its recipients and files, and queue one message per
 * ticked recipient. gerenciarNotificacoes sets the process context and fills an in-memory
 * recipient table, which the grid edits directly. Sending posts the pending edit, builds the
 * messages from the ticked rows, validates them all, registers new addresses and only then queues
 * them one by one. The attachment list and the list box showing it are kept in the same order, so
 * each change to one needs the matching change to the other.
 */
#include "printing/U_NotifyTela.h"

#include <filesystem>
#include <system_error>

#include "forms/C_PesquisaGlobal5.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Forms.h"

namespace printing {
namespace {

std::string Texto(const rtl::Variant& v) { return rtl::VarToStr(v); }
rtl::Variant T(const std::string& s) { return rtl::Variant(s); }

// Characters an address may not hold (the blank is allowed).
const char* const kProibidos = "àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³";

// The whole characters of a UTF-8 text, one string each.
std::vector<std::string> Caracteres(const std::string& s) {
  std::vector<std::string> r;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The first byte gives the length of the character: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, otherwise four. "ção" thus yields three strings from five bytes.
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    r.push_back(s.substr(i, n));
    i += n;
  }
  return r;
}

void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

}  // namespace

TF_Notify::TF_Notify(ui::TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_Notify");
  Caption = "Notificação";
  Width = 1016;
  Height = 563;
  btnEnviar = Componentes::Botao(this, "btnEnviar", "&Enviar", "Enviar Notificação", ToolBar1);
  cmbRemetente = Componentes::Novo<ui::TComboBox>(this, "cmbRemetente", this);
  cmbRemetente->Style = ui::TComboBoxStyle::csDropDownList;
  gbDestinatarios = Componentes::Novo<ui::TGroupBox>(this, "gbDestinatarios", this);
  gbDestinatarios->Caption = "Destinatários";
  // The table lives in memory and is created once; gerenciarNotificacoes empties and refills it
  // for each use.
  auto& campos = Q_Destinatarios.FieldDefs();
  campos.Add("SELECIONADO", data::ftInteger);
  campos.Add("CODIGO_CLIENTE", data::ftFloat);
  campos.Add("RAZAO_SOCIAL", data::ftString, 100);
  campos.Add("EMAIL", data::ftMemo);
  // Has no grid column. It ties the row to its entity when messages are built and when sent rows
  // are unticked.
  campos.Add("ID_ENTIDADE", data::ftFloat);
  Q_Destinatarios.CreateDataSet();
  dsDestinatarios.SetDataSet(&Q_Destinatarios);
  grdDestinatarios = Componentes::Novo<ui::TDBGrid>(this, "grdDestinatarios", gbDestinatarios);
  grdDestinatarios->SetDataSource(&dsDestinatarios);
  ui::TDBGridColumn* sel = grdDestinatarios->AddColumn("SELECIONADO", "");
  sel->CheckBox = true;
  grdDestinatarios->AddColumn("CODIGO_CLIENTE", "Código")->ReadOnly = true;
  grdDestinatarios->AddColumn("RAZAO_SOCIAL", "Razão Social")->ReadOnly = true;
  // Left editable: the user may type several addresses separated by semicolons, and the field's
  // content is what gets validated and sent.
  grdDestinatarios->AddColumn("EMAIL", "e-mail");
  btnEmailDestinatario = Componentes::Novo<ui::TButton>(this, "btnEmailDestinatario", gbDestinatarios);
  btnEmailDestinatario->Hint = "Adicionar outro e-mail da entidade";
  b_SelecionarTodos = Componentes::Novo<ui::TButton>(this, "b_SelecionarTodos", gbDestinatarios);
  b_SelecionarTodos->Caption = "Selecionar Todos";
  b_DesmarcarTodos = Componentes::Novo<ui::TButton>(this, "b_DesmarcarTodos", gbDestinatarios);
  b_DesmarcarTodos->Caption = "Desmarcar Todos";
  b_InverterSelecao = Componentes::Novo<ui::TButton>(this, "b_InverterSelecao", gbDestinatarios);
  b_InverterSelecao->Caption = "Inverter Seleção";
  edtAssunto = Componentes::Novo<ui::TEdit>(this, "edtAssunto", this);
  btnLocalizarAssunto = Componentes::Novo<ui::TButton>(this, "btnLocalizarAssunto", this);
  btnLocalizarAssunto->Hint = "Selecionar o Assunto";
  meMensagens = Componentes::Novo<ui::TMemo>(this, "meMensagens", this);
  pnlAnexo = Componentes::Novo<ui::TPanel>(this, "pnlAnexo", this);
  pnlAnexo->Caption = "Anexo";
  lvAnexos = Componentes::Novo<ui::TListBox>(this, "lvAnexos", pnlAnexo);
  btnAnexarArquivo = Componentes::Novo<ui::TButton>(this, "btnAnexarArquivo", pnlAnexo);
  btnAnexarArquivo->Caption = "Anexar Arquivo";
  btnRemoverAnexo = Componentes::Novo<ui::TButton>(this, "btnRemoverAnexo", pnlAnexo);
  btnRemoverAnexo->Caption = "Remover Anexo";
  OpenDialog1 = Componentes::Novo<ui::TOpenDialog>(this, "OpenDialog1");
  OpenDialog1->Filter = "*.*";

  btnEnviar->OnClick = [this](ui::TComponent*) { btnEnviarClick(); };
  btnLocalizarAssunto->OnClick = [this](ui::TComponent*) { btnLocalizarAssuntoClick(); };
  btnEmailDestinatario->OnClick = [this](ui::TComponent*) { btnEmailDestinatarioClick(); };
  btnAnexarArquivo->OnClick = [this](ui::TComponent*) { btnAnexarArquivoClick(); };
  btnRemoverAnexo->OnClick = [this](ui::TComponent*) { btnRemoverAnexoClick(); };
  lvAnexos->OnDblClick = [this](ui::TComponent*) {
    // Box rows and listaAnexos run in parallel, so the row number indexes the list directly. With
    // nothing selected the index is negative and the click is ignored.
    const int i = lvAnexos->ItemIndex;
    if (i < 0 || i >= static_cast<int>(listaAnexos.size())) return;
    const std::string caminho = rtl::Trim(listaAnexos[static_cast<size_t>(i)].second->caminhoArquivo);
    if (!caminho.empty()) U_KORDA::AbreArquivo(caminho);
  };
  b_SelecionarTodos->OnClick = [this](ui::TComponent*) { b_SelecionarTodosClick(); };
  b_DesmarcarTodos->OnClick = [this](ui::TComponent*) { b_DesmarcarTodosClick(); };
  b_InverterSelecao->OnClick = [this](ui::TComponent*) { b_InverterSelecaoClick(); };
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowNotify(); });
}

// The data source goes away with this class's members, before the base class part is destroyed, so
// the grid has to let go of it first.
TF_Notify::~TF_Notify() { grdDestinatarios->SetDataSource(nullptr); }

std::string TF_Notify::TipoProcesso() const {
  return idProcesso == 1 ? "FI" : idProcesso == 2 ? "CP" : "";
}

// Prepares the screen for one process and has to run before recipients can be chosen. It replaces
// the senders and recipients but leaves subject, text and attachments alone, so files added
// earlier stay.
void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const std::string& tabela,
                                      const TListaEntidades& ListaEntidade, double vCodigoEmpresa,
                                      bool vExibiListaAnexos) {
  idProcesso = idTipoProcesso;
  vTabela = tabela;
  codigoEmpresa = vCodigoEmpresa;
  pnlAnexo->Visible = vExibiListaAnexos;
  // The memo takes over the space of the hidden attachment panel, growing by 130 (378 - 248).
  meMensagens->Height = vExibiListaAnexos ? 248 : 378;
  Q_Destinatarios.EmptyDataSet();
  // The process's default sender first, then the user's own addresses.
  db::TQuery q("Data_Base");
  q.SQL.Add("SELECT REMETENTE_DEFAULT FROM KORDA.PROCESSO_NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO");
  q.SQL.Add("  AND REMETENTE_DEFAULT IS NOT NULL");
  q.SQL.Add("UNION");
  q.SQL.Add("SELECT EE.EMAIL FROM KORDA_VEN.ENTIDADE_EMAIL EE, KORDA_RH.FUNCIONARIO F");
  q.SQL.Add(" WHERE EE.ID_ENTIDADE = F.ID_ENTIDADE AND TRIM(F.USERNAME) = TRIM(:USUARIO)");
  q.SQL.Add("ORDER BY 1");
  q.ParamByName("ID_PROCESSO").SetAsFloat(idProcesso);
  q.ParamByName("USUARIO").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
  q.Open();
  cmbRemetente->Items.Clear();
  for (; !q.Eof(); q.Next()) cmbRemetente->Items.Add(q.Fields(0)->AsString());
  // With no sender found nothing is selected, and validation later refuses the message for lack of
  // one.
  cmbRemetente->SetItemIndex(cmbRemetente->Items.Count() > 0 ? 0 : -1);
  // Must be set before the call below, which reads this member to fill the grid.
  ListaEntidades = ListaEntidade;
  alimentarGridDestinatario();
}

// Adds one ticked row per entity. The query returns one line per address, so code and name are
// taken from the first line and the addresses are gathered from all of them.
void TF_Notify::alimentarGridDestinatario() {
  const std::string tipo = TipoProcesso();
  for (const auto& [chave, entidade] : ListaEntidades) {
    db::TQuery q("Data_Base");
    q.SQL.Add("SELECT E.CODIGO_ENTIDADE, E.NOME, EE.EMAIL, NVL(EE.TIPO_MAIL, 'PE') TIPO_MAIL");
    q.SQL.Add("  FROM KORDA_VEN.ENTIDADE E LEFT JOIN KORDA_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = E.ID_ENTIDADE");
    q.SQL.Add(" WHERE E.ID_ENTIDADE = :ID_ENTIDADE ORDER BY EE.ID_ENTIDADE_EMAIL");
    q.ParamByName("ID_ENTIDADE").SetValue(entidade->idEntidade);
    q.Open();
    // The outer join gives an entity without addresses one line all the same, so an empty result
    // means the entity itself was not found; it gets no row.
    if (q.Eof()) continue;
    Q_Destinatarios.Append();
    Q_Destinatarios.FieldByName("SELECIONADO")->SetAsInteger(1);
    Q_Destinatarios.FieldByName("CODIGO_CLIENTE")->SetValue(q.FieldByName("CODIGO_ENTIDADE")->Value());
    Q_Destinatarios.FieldByName("RAZAO_SOCIAL")->SetAsString(q.FieldByName("NOME")->AsString());
    Q_Destinatarios.FieldByName("ID_ENTIDADE")->SetValue(entidade->idEntidade);
    std::string emails;
    for (; !q.Eof(); q.Next()) {
      // An address without a type counts as PE and so matches neither FI nor CP. For a process
      // without a type nothing is loaded, and the user has to supply the address.
      if (tipo.empty() || q.FieldByName("TIPO_MAIL")->AsString() != tipo) continue;
      const std::string email = q.FieldByName("EMAIL")->AsString();
      // Addresses A and B become "A;B", the form validarListaDeEmail splits again.
      emails += (rtl::Trim(emails).empty() ? "" : ";") + email;
    }
    Q_Destinatarios.FieldByName("EMAIL")->SetAsString(emails);
    Q_Destinatarios.Post();
  }
  Q_Destinatarios.First();
}

void TF_Notify::FormShowNotify() {
  // adicionarAnexo changes only the list, so the box is rebuilt here to show files added before
  // the form appeared.
  lvAnexos->Items.Clear();
  for (const auto& [nome, anexo] : listaAnexos) MostraAnexo(*anexo);
}

// The tab between name and size is what btnRemoverAnexoClick cuts at to get the name back.
void TF_Notify::MostraAnexo(const TAnexo& a) { lvAnexos->Items.Add(a.nomeArquivo + "\t" + a.tamanhoArquivo); }

// Refuses a second file of the same name, ignoring case and even from another folder, because
// removerAnexo finds files by name alone. The list keeps its own copy, and the idEntidade argument
// replaces the one inside anexo.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade) {
  for (const auto& [nome, a] : listaAnexos)
    if (rtl::SameText(nome, anexo.nomeArquivo)) {
      Aviso("ATENÇÃO: O Arquivo \" " + anexo.nomeArquivo + "\" já foi anexado. Por favor verifique.");
      return false;
    }
  auto copia = std::make_shared<TAnexo>(anexo);
  copia->idEntidade = rtl::Variant(idEntidade);
  listaAnexos.emplace_back(anexo.nomeArquivo, copia);
  return true;
}

void TF_Notify::removerAnexo(const std::string& arquivo) {
  for (auto i = listaAnexos.begin(); i != listaAnexos.end(); ++i)
    if (rtl::SameText(i->first, arquivo)) {
      // Names are unique in the list, so one removal is enough; returning at once also avoids
      // using the iterator that erase has just invalidated.
      listaAnexos.erase(i);
      return;
    }
}

// The limits are strict and the decimal mark is Brazilian: 1536 gives "1,5 Kb", while exactly 1024
// is still shown in bytes.
std::string TF_Notify::formatarTamanhoArquivo(std::int64_t bytes) {
  const rtl::TFormatSettings& fs = rtl::TFormatSettings::Brazilian();
  const double t = static_cast<double>(bytes);
  if (bytes > 1073741824) return rtl::FormatFloat("#.## Gb", t / 1073741824, fs);
  if (bytes > 1048576) return rtl::FormatFloat("#.## Mb", t / 1048576, fs);
  if (bytes > 1024) return rtl::FormatFloat("#.## Kb", t / 1024, fs);
  return rtl::FormatFloat("#.## bytes", t, fs);
}

std::int64_t TF_Notify::TamanhoArquivoBytes(const std::string& arquivo) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(arquivo, ec);
  // A size that cannot be read is reported as -1 instead of an exception.
  return ec ? -1 : static_cast<std::int64_t>(n);
}

std::string TF_Notify::getTamanhoArquivoFormatado(const std::string& caminho) {
  return formatarTamanhoArquivo(TamanhoArquivoBytes(caminho));
}

void TF_Notify::btnAnexarArquivoClick() {
  if (!OpenDialog1->Execute() || !std::filesystem::exists(OpenDialog1->FileName)) return;
  TAnexo a;
  a.nomeArquivo = std::filesystem::path(OpenDialog1->FileName).filename().string();
  a.caminhoArquivo = OpenDialog1->FileName;
  a.tamanhoArquivo = getTamanhoArquivoFormatado(a.caminhoArquivo);
  // The 0 sends the file to every recipient. The row is shown only when the list accepted the
  // file, which keeps box and list in step.
  if (adicionarAnexo(a, 0)) MostraAnexo(a);
}

void TF_Notify::btnRemoverAnexoClick() {
  const int i = lvAnexos->ItemIndex;
  if (i < 0 || i >= lvAnexos->Items.Count()) return;
  // Copied before the row is deleted, since the name is cut from it afterwards.
  const std::string linha = lvAnexos->Items.Strings(i);
  lvAnexos->Items.Delete(i);
  lvAnexos->ItemIndex = -1;
  removerAnexo(linha.substr(0, linha.find('\t')));
}

void TF_Notify::btnEmailDestinatarioClick() {
  if (Q_Destinatarios.IsEmpty()) return;
  // Posting the user's pending edit first means that the Cancel below, on a failed search,
  // discards only the edit started here and not what was typed.
  if (Q_Destinatarios.State() == data::dsEdit || Q_Destinatarios.State() == data::dsInsert) Q_Destinatarios.Post();
  Q_Destinatarios.Edit();
  // The entity's other addresses (all of them for processes without a type of their own).
  const std::string tipo = TipoProcesso().empty() ? "TODOS" : TipoProcesso();
  auto* pesquisa = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(this);
  rtl::Variant email;
  try {
    email = pesquisa->Open(
        "SELECT EE.EMAIL \"Email\", CASE NVL(EE.TIPO_MAIL, 'PE') WHEN 'FI' THEN 'Financeiro' WHEN 'FA' THEN "
        "'Faturamento' WHEN 'CO' THEN 'Comercial' WHEN 'EX' THEN 'Exportação' WHEN 'PE' THEN 'Pessoal' WHEN 'CP' THEN "
        "'Compras' ELSE 'Transferencia de Arquivos' END \"Tipo de Email\" FROM KORDA_VEN.ENTIDADE_EMAIL EE, "
        "KORDA_VEN.ENTIDADE E WHERE EE.ID_ENTIDADE = E.ID_ENTIDADE AND E.CODIGO_ENTIDADE = :CODIGO_CLIENTE AND "
        "NVL(EE.TIPO_MAIL, 'PE') <> :TIPO_EMAIL",
        1, 2, 2, C_PesquisaGlobal5::pgWordSearch, "",
        {{"CODIGO_CLIENTE", Q_Destinatarios.FieldByName("CODIGO_CLIENTE")->Value()}, {"TIPO_EMAIL", rtl::Variant(tipo)}});
  } catch (...) {
    pesquisa->Free();
    Q_Destinatarios.Cancel();
    throw;
  }
  pesquisa->Free();
  const std::string escolhido = rtl::Trim(Texto(email));
  // When nothing is chosen the field stays as it is, and the Post below merely closes the edit.
  if (!escolhido.empty()) {
    const std::string atual = rtl::Trim(Q_Destinatarios.FieldByName("EMAIL")->AsString());
    Q_Destinatarios.FieldByName("EMAIL")->SetAsString(atual.empty() ? escolhido : atual + ";" + escolhido);
  }
  Q_Destinatarios.Post();
}

void TF_Notify::btnLocalizarAssuntoClick() {
  // The format without decimals puts the process into the SQL text as a whole number, such as "1".
  const std::string processo = rtl::FormatFloat("0", idProcesso);
  auto* pesquisa = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(this);
  const rtl::Variant id = pesquisa->Open(
      "SELECT ID_AUTO_TEXTO \"Código\", ASSUNTO \"Assunto\", MENSAGEM \"Mensagem\" FROM KORDA.AUTO_TEXTO "
      "WHERE ID_PROCESSO_NOTIFICACAO = " + processo,
      1, 2, 3, C_PesquisaGlobal5::pgWordSearch, "");
  pesquisa->Free();
  // Without a choice, subject and message stay as the user left them.
  if (id.IsNullOrEmpty()) return;
  const std::string filtro = "ID_PROCESSO_NOTIFICACAO = " + processo;
  edtAssunto->SetText(Texto(U_KORDA::BuscaValorCampo("KORDA.AUTO_TEXTO", "ASSUNTO", "ID_AUTO_TEXTO", filtro, id)));
  // The chosen subject replaces the old one, but the chosen message is added after the lines
  // already typed.
  std::vector<std::string> linhas = meMensagens->Lines;
  linhas.push_back(Texto(U_KORDA::BuscaValorCampo("KORDA.AUTO_TEXTO", "MENSAGEM", "ID_AUTO_TEXTO", filtro, id)));
  std::string texto;
  // No separator is added while the text is still empty, so leading blank lines drop out.
  for (const std::string& l : linhas) texto += (texto.empty() ? "" : "\r\n") + l;
  meMensagens->SetText(texto);
}

// Runs the rule over the tick of each recipient, handing it -1 for a null, and ends on the first
// row. The cursor moves, so the row the user was on is not kept.
void TF_Notify::Marca(int (*regra)(int)) {
  Q_Destinatarios.First();
  for (; !Q_Destinatarios.Eof(); Q_Destinatarios.Next()) {
    data::TField* f = Q_Destinatarios.FieldByName("SELECIONADO");
    const int novo = regra(f->IsNull() ? -1 : f->AsInteger());
    // Rows whose value the rule leaves unchanged are not edited or posted.
    if (!f->IsNull() && novo == f->AsInteger()) continue;
    Q_Destinatarios.Edit();
    f->SetAsInteger(novo);
    Q_Destinatarios.Post();
  }
  Q_Destinatarios.First();
}

void TF_Notify::b_SelecionarTodosClick() {
  Marca([](int v) { return v == 0 ? 1 : v; });
}
void TF_Notify::b_DesmarcarTodosClick() {
  Marca([](int v) { return v == 1 ? 0 : v; });
}
void TF_Notify::b_InverterSelecaoClick() {
  // Anything other than 0 becomes 0, the -1 of a null tick included.
  Marca([](int v) { return v == 0 ? 1 : 0; });
}

// Counts only a tick of exactly 1, the same test alimentarListaNotificacoes applies, so a true
// result means at least one message will be built. It leaves the cursor on the first row.
bool TF_Notify::existeDestinatarioSelecionado() {
  bool algum = false;
  for (Q_Destinatarios.First(); !Q_Destinatarios.Eof(); Q_Destinatarios.Next())
    if (!Q_Destinatarios.FieldByName("SELECIONADO")->IsNull() &&
        Q_Destinatarios.FieldByName("SELECIONADO")->AsInteger() == 1)
      algum = true;
  Q_Destinatarios.First();
  return algum;
}

// Builds one message per ticked row, in grid order. Subject, text and sender are the same in each;
// recipient and entity differ. The caller owns the result and has to keep it alive while plain
// pointers to the messages are in use.
std::vector<std::unique_ptr<TNotificacoes>> TF_Notify::alimentarListaNotificacoes() {
  std::vector<std::unique_ptr<TNotificacoes>> lista;
  for (Q_Destinatarios.First(); !Q_Destinatarios.Eof(); Q_Destinatarios.Next()) {
    if (Q_Destinatarios.FieldByName("SELECIONADO")->IsNull() ||
        Q_Destinatarios.FieldByName("SELECIONADO")->AsInteger() != 1)
      continue;
    auto n = std::make_unique<TNotificacoes>();
    n->assunto = T(edtAssunto->Text());
    std::string texto;
    for (const std::string& l : meMensagens->Lines) texto += (texto.empty() ? "" : "\r\n") + l;
    n->mensagem = T(texto);
    n->remetente = T(cmbRemetente->Text());
    n->destinatario = T(Q_Destinatarios.FieldByName("EMAIL")->AsString());
    n->tabela = T(vTabela);
    // Holds the entity's id, which gravarEmailsEntidade uses as the owner of new addresses and
    // btnEnviarClick uses to find the row again.
    n->chave = Q_Destinatarios.FieldByName("ID_ENTIDADE")->Value();
    n->nome = T(Q_Destinatarios.FieldByName("RAZAO_SOCIAL")->AsString());
    n->idProcesso = rtl::Variant(idProcesso);
    n->codigoEmpresa = rtl::Variant(codigoEmpresa);
    // Each message gets the full list; the files meant for another entity are left out later, when
    // notificar checks each one.
    n->ListaAnexos = listaAnexos;
    if (!ListaEntidades.empty()) {
      const std::string id = Q_Destinatarios.FieldByName("ID_ENTIDADE")->AsString();
      std::shared_ptr<TEntidade> achada;
      for (const auto& [chave, entidade] : ListaEntidades)
        if (chave == id) achada = entidade;
      // The keys of ListaEntidades must be the id as text. A missing one stops the whole send, and
      // since messages are built before anything is written, nothing has been stored yet.
      if (!achada) throw rtl::Exception("Entidade " + id + " não encontrada na lista de destinatários");
      n->Entidade = achada;
    }
    lista.push_back(std::move(n));
  }
  Q_Destinatarios.First();
  return lista;
}

// Checks the form of one address: at least 8 characters, exactly one "@", a dot somewhere, neither
// of them at an end, no dot beside the "@" and no forbidden character. Length is counted in whole
// characters, not bytes.
bool TF_Notify::validarEmail(const std::string& email) {
  const std::vector<std::string> c = Caracteres(email);
  if (c.size() < 8) return false;
  size_t arrobas = 0, arroba = 0;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i] == "@") ++arrobas, arroba = i;
  if (arrobas != 1 || email.find('.') == std::string::npos) return false;
  for (const std::string& ponta : {c.front(), c.back()})
    if (ponta == "." || ponta == "@") return false;
  // The test of both ends has ruled out an "@" in first or last place, so both neighbours exist.
  if (c[arroba - 1] == "." || c[arroba + 1] == ".") return false;
  // Accented letters take several bytes, so the set is split into whole characters; a bytewise
  // search could match half of another letter.
  for (const std::string& proibido : Caracteres(kProibidos))
    if (email.find(proibido) != std::string::npos) return false;
  return true;
}

// Stops at the first message with a problem and names its entity. The checks run in order, so a
// message lacking both text and sender is reported for the text.
bool TF_Notify::validarListaDeEmail(const std::vector<TNotificacoes*>& lista) {
  for (TNotificacoes* n : lista) {
    std::string falta;
    if (rtl::Trim(Texto(n->mensagem)).empty())
      falta = "É Necessário Informar uma Mensagem para a Entidade: ";
    else if (rtl::Trim(Texto(n->remetente)).empty())
      falta = "É Necessário Informar o Remetente para a Entidade: ";
    else if (rtl::Trim(Texto(n->assunto)).empty())
      falta = "É Necessário Informar o Assunto para a Entidade: ";
    else if (rtl::Trim(Texto(n->destinatario)).empty())
      falta = "É Necessário informar o Email para a Entidade: ";
    else {
      // The pieces between semicolons are checked untrimmed, and an empty one fails on length:
      // "A;" gives A and an empty piece, so it is refused.
      const std::string lista_emails = rtl::Trim(Texto(n->destinatario));
      size_t inicio = 0;
      for (;;) {
        const size_t fim = lista_emails.find(';', inicio);
        if (!validarEmail(lista_emails.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio))) {
          falta = "Email Inválido para a Entidade: ";
          break;
        }
        if (fim == std::string::npos) break;
        inicio = fim + 1;
      }
    }
    if (!falta.empty()) {
      Aviso(falta + Texto(n->chave) + " - " + Texto(n->nome) + "!");
      return false;
    }
  }
  return true;
}

// Adds the addresses typed on the screen to the entity's register under the process's type, so
// that a later call for the same process can load them.
void TF_Notify::gravarEmailsEntidade(const std::vector<TNotificacoes*>& lista) {
  const std::string tipo = TipoProcesso().empty() ? "PE" : TipoProcesso();
  for (TNotificacoes* n : lista) {
    const std::string destinos = rtl::StringReplace(rtl::Trim(Texto(n->destinatario)) + ";", "\r\n", "",
                                                    rtl::TReplaceFlags(rtl::rfReplaceAll));
    for (const std::string& parte : rtl::SplitString(destinos, ";")) {
      const std::string email = rtl::Trim(parte);
      if (email.empty()) continue;
      // The look-up and the insert use the same three parameters, so one helper binds both.
      const auto liga = [&](db::TQuery& q) {
        q.ParamByName("ID_ENTIDADE").SetValue(n->chave);
        q.ParamByName("TIPO_MAIL").SetAsString(tipo);
        q.ParamByName("EMAIL").SetAsString(email);
      };
      db::TQuery existe("Data_Base");
      existe.SQL.Add("SELECT 1 FROM KORDA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE");
      // Comparing in lower case, the form the insert stores, keeps an address typed with other
      // capitals from being added twice.
      existe.SQL.Add("   AND TIPO_MAIL = :TIPO_MAIL AND LOWER(EMAIL) = LOWER(:EMAIL)");
      liga(existe);
      existe.Open();
      if (!existe.Eof()) continue;
      try {
        db::TQuery grava("Data_Base");
        grava.SQL.Add("INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)");
        grava.SQL.Add("VALUES (KORDA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, LOWER(:EMAIL))");
        liga(grava);
        grava.ExecSQL();
      } catch (const std::exception&) {
        // The register of addresses is a convenience: the e-mail goes all the same.
      }
    }
  }
}

void TF_Notify::btnEnviarClick() {
  if (ui::MessageDlg("Deseja Enviar as Notificações?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    return;
  // A tick or address still being edited has to be posted before the checks below move the cursor
  // and read the rows.
  if (Q_Destinatarios.State() != data::dsBrowse) Q_Destinatarios.Post();
  if (!existeDestinatarioSelecionado()) {
    Aviso("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.");
    return;
  }
  try {
    std::vector<std::unique_ptr<TNotificacoes>> mensagens = alimentarListaNotificacoes();
    // Plain pointers for the calls below; mensagens keeps ownership until the block ends.
    std::vector<TNotificacoes*> lista;
    for (auto& m : mensagens) lista.push_back(m.get());
    // A failed validation keeps the screen open with what the user typed.
    if (!validarListaDeEmail(lista)) return;
    // Comes after validation, so only addresses that passed it are registered.
    gravarEmailsEntidade(lista);
    // One message at a time, so that a recipient whose message was queued is unticked and a second
    // send after a failure reaches only the others.
    bool tudo = true;
    for (TNotificacoes* n : lista) {
      if (notificar({n})) {
        // Building the messages left the cursor on the first row, so the recipient's row has to be
        // looked up by entity id.
        if (Q_Destinatarios.Locate("ID_ENTIDADE", n->chave)) {
          Q_Destinatarios.Edit();
          Q_Destinatarios.FieldByName("SELECIONADO")->SetAsInteger(0);
          Q_Destinatarios.Post();
        }
      } else {
        // notificar has already shown the error for this recipient, so only the overall result is
        // noted here.
        tudo = false;
      }
    }
    Q_Destinatarios.First();
    if (!tudo) {
      Aviso("ATENÇÃO! Nem todas as notificações foram geradas. Os destinatários ainda marcados não receberam a "
            "notificação.");
      return;
    }
    ui::MessageDlg("Notificações Geradas com Sucesso!", ui::TMsgDlgType::mtWarning, ui::mbOK);
    // Closes the screen through its exit button, and only when every message was queued.
    B_Sair->Click();
  } catch (const std::exception& e) {
    Aviso(std::string("Erro: ") + e.what());
  }
}

}  // namespace printing
