/*
 * Shows the events tied to one NF-e, fetches new ones and exports the XML of the ticked rows.
 * ConsultaEventosNFe loads the invoice header and its stored events and then blocks in the modal
 * form. A search goes to the NF-e component or to the document server, depending on the company,
 * inserts the events the table does not hold yet and reopens the list. Q_NFe must be open on the
 * invoice throughout, because the lookups, inserts and exports take its id or access key from
 * there. Failed or empty searches show a message and end in EAbort.
 */
#include "edoc/events/U_Consultar_Eventos_NFe.h"

#include <charconv>

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_Consultar_Eventos_NFe {

namespace {

// Reads n digits at a fixed position and throws when the text is too short or the slice is not
// wholly numeric. For "05/03/2024", position 3 and length 2 give 3; a slice such as "1a" stops the
// parser one character early and is refused.
int Numero(const std::string& s, size_t pos, size_t n, const std::string& o_que) {
  int v = 0;
  if (s.size() < pos + n) throw GestorEdoc::EGestorEdoc(o_que + " incompleta: \"" + s + "\".");
  auto r = std::from_chars(s.data() + pos, s.data() + pos + n, v);
  if (r.ec != std::errc() || r.ptr != s.data() + pos + n)
    throw GestorEdoc::EGestorEdoc(o_que + " inválida: \"" + s + "\".");
  return v;
}

// "dd/mm/yyyy hh:nn:ss" of the tax authority's answer.
rtl::TDateTime DataHoraSefaz(const std::string& s) {
  const std::string o = "Data do evento";
  rtl::TDateTime d = 0, t = 0;
  // The parts are cut by position alone: in "05/03/2024 10:20:30" the year starts at 6, the month
  // at 3, the day at 0 and the time parts at 11, 14 and 17. The separators themselves are not
  // compared.
  if (!rtl::TryEncodeDate(Numero(s, 6, 4, o), Numero(s, 3, 2, o), Numero(s, 0, 2, o), d) ||
      !rtl::TryEncodeTime(Numero(s, 11, 2, o), Numero(s, 14, 2, o), Numero(s, 17, 2, o), 0, t))
    throw GestorEdoc::EGestorEdoc(o + " inválida: \"" + s + "\".");
  // TDateTime counts whole days, with the time as a fraction of a day, so the two parts can be
  // added.
  return d + t;
}

// The date part of the server's "yyyy-mm-dd..." (the time of day is not kept).
rtl::TDateTime DataServidor(const std::string& s) {
  const std::string o = "Data do evento";
  rtl::TDateTime d = 0;
  if (!rtl::TryEncodeDate(Numero(s, 0, 4, o), Numero(s, 5, 2, o), Numero(s, 8, 2, o), d))
    throw GestorEdoc::EGestorEdoc(o + " inválida: \"" + s + "\".");
  return d;
}

// A piece of outside text made safe to stand in a file name.
std::string NomeSeguro(const std::string& s) {
  std::string r;
  // The unsigned type matters: isalnum has undefined behaviour for a negative char, which accented
  // bytes can be. "CC-e 1/2" becomes "CC-e_1_2", and an empty text becomes "_" so that the name
  // part is not lost.
  for (unsigned char c : s) r += (std::isalnum(c) || c == '-' || c == '_') ? static_cast<char>(c) : '_';
  return r.empty() ? "_" : r;
}

// Each search restarts at the beginning, so a match formed by joining the text around an erased
// one is removed too. o_que must not be empty: an empty pattern is found at 0 every time and the
// loop would not end.
void RemoveTodos(std::string& s, const std::string& o_que) {
  for (size_t p; (p = s.find(o_que)) != std::string::npos;) s.erase(p, o_que.size());
}

}  // namespace

// Turns one line of the server's answer into an event, with the fields taken by position from 0
// (handle) to 6 (XML). The handle has to be a complete integer because it is the key that later
// recognises an event already stored.
TEventoServidor LerEventoServidor(const std::string& linha, char d) {
  const std::vector<std::string> campos = GestorEdoc::ExtrairCampos(linha, d);
  // A line with fewer fields gives empty texts for the missing ones instead of reading past the
  // vector.
  auto campo = [&campos](size_t n) { return n < campos.size() ? campos[n] : std::string(); };
  TEventoServidor e;
  const std::string h = campo(0);
  auto r = std::from_chars(h.data(), h.data() + h.size(), e.handle);
  if (h.empty() || r.ec != std::errc() || r.ptr != h.data() + h.size())
    throw GestorEdoc::EGestorEdoc("Evento do Gestor eDoc com identificador inválido: \"" + h + "\".");
  e.dataHora = campo(1);
  e.tipo = campo(2);
  e.protocolo = campo(3);
  e.situacao = campo(4);
  e.motivo = campo(5);
  e.xml = campo(6);
  // Only the CDATA markers are dropped; the XML between them is kept as it came.
  RemoveTodos(e.xml, "<![CDATA[");
  RemoveTodos(e.xml, "]]>");
  return e;
}

TF_Consultar_Eventos_NFe::TF_Consultar_Eventos_NFe(ui::TComponent* AOwner)
    : ui::TForm(AOwner), DS_NFe(&Q_NFe), DS_Eventos(&Q_Eventos) {
  SetName("F_Consultar_Eventos_NFe");
  ui::RegisterGridScripting();
  Caption = "Consultar Eventos NF-e";
  Monta(this, this);
  // The button names do not tell their roles: B_Visualiza closes the queries and the form, while
  // B_Imprime starts the search for events.
  B_Visualiza = Componentes::Botao(this, "B_Visualiza", "&Sair", "Fechar a tela", ToolBar1);
  B_Imprime = Componentes::Botao(this, "B_Imprime", "&Localizar", "Localizar eventos da NF-e", ToolBar1);
  B_Exportar = Componentes::Botao(this, "B_Exportar", "&Baixar XML", "Baixar e exportar o arquivo XML", ToolBar1);
  B_Visualiza->OnClick = [this](ui::TComponent*) {
    Q_NFe.Close();
    Q_Eventos.Close();
    Close();
  };
  B_Imprime->OnClick = [this](ui::TComponent* s) { B_ImprimeClick(s); };
  B_Exportar->OnClick = [this](ui::TComponent* s) { B_ExportarClick(s); };

  // The invoice's header, read-only.
  auto campo = [this](const char* nome, const char* titulo, ui::TWinControl* pai) {
    auto* l = Componentes::Novo<ui::TLabel>(this, std::string("lbl") + nome, pai);
    l->Caption = titulo;
    auto* t = Componentes::Novo<ui::TDBText>(this, std::string("txt") + nome, pai);
    t->SetDataSource(&DS_NFe);
    t->SetDataField(nome);
  };
  auto* cabecalho = Componentes::Novo<ui::TPanel>(this, "PanelNFe", this);
  const std::pair<const char*, const char*> campos[] = {
      {"ID_NOTA_FISCAL", "ID"},      {"TIPO", "Tipo"},
      {"NUMERO_DOCUMENTO", "Documento"}, {"CHAVE_ACESSO", "Chave de Acesso"},
      {"ID_ENTIDADE_DEST", "Entidade"},  {"NOME_DEST", "Razão Social"},
      {"DATA_EMISSAO", "Data Emissão"},  {"VALOR_TOTAL", "Valor"},
      {"SITUACAO_NOTA", "Situação"},     {"MODO", "Modo"},
      {"PROTOCOLO", "Protocolo"},        {"USUARIO_CRIACAO", "Feito por"}};
  for (const auto& [nome, titulo] : campos) campo(nome, titulo, cabecalho);
  GroupBoxCancelamento = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxCancelamento", cabecalho);
  GroupBoxCancelamento->Caption = " Cancelamento ";
  campo("PROTOCOLO_CANCELAMENTO", "Protocolo", GroupBoxCancelamento);
  campo("USUARIO_CANCELAMENTO", "Feito por", GroupBoxCancelamento);

  // The events: the tick is the only thing the user changes, and it is posted at once.
  auto* grupo = Componentes::Novo<ui::TGroupBox>(this, "GroupBoxEventos", this);
  grupo->Caption = " Eventos vinculados à NF-e  ";
  cxGrid1 = Componentes::Novo<ui::TDBGrid>(this, "cxGrid1", grupo);
  cxGrid1->SetDataSource(&DS_Eventos);
  auto* marca = cxGrid1->AddColumn("CHECK", "");
  marca->CheckBox = true;
  marca->NoTitle = true;
  const std::pair<const char*, const char*> colunas[] = {{"DATA_HORA", "Data Hora"}, {"TIPO", "Evento"},
                                                         {"PROTOCOLO", "Protocolo"}, {"SITUACAO", "Situação"},
                                                         {"MOTIVO", "Retorno SEFAZ"}};
  for (const auto& [nome, titulo] : colunas) cxGrid1->AddColumn(nome, titulo)->ReadOnly = true;
  b_InverterSelecao = Componentes::Novo<ui::TButton>(this, "b_InverterSelecao", this);
  b_InverterSelecao->Caption = "Inverter Seleção";
  b_DesmarcarTodos = Componentes::Novo<ui::TButton>(this, "b_DesmarcarTodos", this);
  b_DesmarcarTodos->Caption = "Desmarcar Todos";
  b_SelecionarTodos = Componentes::Novo<ui::TButton>(this, "b_SelecionarTodos", this);
  b_SelecionarTodos->Caption = "Selecionar Todos";
  b_SelecionarTodos->OnClick = [this](ui::TComponent*) { MarcarTodos(1); };
  b_DesmarcarTodos->OnClick = [this](ui::TComponent*) { MarcarTodos(0); };
  b_InverterSelecao->OnClick = [this](ui::TComponent*) { InverterSelecao(); };
  // B_ImprimeClick switches the button off and does not switch it on again, so one search is
  // possible each time the form is shown.
  OnShow = [this](ui::TComponent*) { B_Imprime->Enabled = true; };

  // Any document type other than 1 is shown as "Entrada". The join with the view also means that
  // an invoice missing from vw_nfe2 gives an empty header.
  Q_NFe.SQL.SetText(
      "SELECT n.id_nota_fiscal, n.codigo_empresa, n.chave_acesso, n.numero_documento, n.id_entidade_dest, n.nome_dest,\n"
      "       n.data_emissao, n.valor_total, n.situacao, n.usuario_criacao, n.usuario_cancelamento, v.cnpj_emit,\n"
      "       DECODE(n.tipo_documento, 1, 'Saída', 'Entrada') tipo,\n"
      "       substr(korda_nfe.descricao_situacao(n.situacao),1,100) Situacao_nota,\n"
      "       substr(korda_nfe.descricao_forma_emissao(n.forma_emissao),1,100) Modo,\n"
      "       n.protocolo ||' - '|| to_char(n.data_autorizacao,'dd/mm/yyyy HH24:MI:SS') protocolo,\n"
      "       n.protocolo_cancelamento ||' - '|| to_char(n.data_cancelamento,'dd/mm/yyyy HH24:MI:SS') protocolo_cancelamento\n"
      "  FROM korda_nfe.nota_fiscal n, korda_nfe.vw_nfe2 v\n"
      " WHERE v.id_nota_fiscal = n.id_nota_fiscal\n"
      "   AND n.id_nota_fiscal = :id_nota_fiscal");
  // The format is set after each opening because the field has to exist before it can be changed.
  Q_NFe.AfterOpen = [this](data::TDataSet&) { Q_NFe.FieldByName("VALOR_TOTAL")->SetDisplayFormat("###,###,##0.00"); };
  // CHECK is a constant 0 in the select and not a table column, so each reopening of the list
  // clears the ticks.
  Q_Eventos.SQL.SetText(
      "SELECT 0 \"CHECK\", e.* FROM korda_nfe.nota_fiscal_eventos e WHERE e.id_nota_fiscal = :id_nota_fiscal\n"
      " ORDER BY e.id_nota_fiscal_eventos");
  // The ticks are the list's own: cached, never written to the database.
  Q_Eventos.CachedUpdates = true;
  Q_Eventos.AfterOpen = [this](data::TDataSet&) {
    Q_Eventos.FieldByName("DATA_HORA")->SetDisplayFormat("dd/mm/yyyy hh:mm:ss");
  };
  Q_Eventos.OnNewRecord = [this](data::TDataSet&) { Q_Eventos.FieldByName("CHECK")->SetAsInteger(0); };
  // Company 0 stands for the session's current company, resolved inside the DECODE; any other code
  // is used as given.
  Q_ParametrosEDoc.SQL.SetText(
      "SELECT p.xml_usuario, lower(p.xml_host) xml_host, p.xml_porta, p.xml_grupo, p.xml_senha, p.edoc_delimitador,\n"
      "       korda.so_numero(e.cgc) cnpj\n"
      "  FROM korda_nfe.parametros p, korda_fis.empresa e\n"
      " WHERE e.codigo_empresa = DECODE(:codigo_empresa, 0, korda.pkg_korda.get_empresa, :codigo_empresa)\n"
      "   AND p.codigo_empresa = e.codigo_empresa");
}

void TF_Consultar_Eventos_NFe::ConsultaEventosNFe(double id_nota_fiscal) {
  Q_NFe.Close();
  Q_NFe.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  Q_NFe.Open();
  // The header's controls read the invoice again, now with the value's display format.
  Q_NFe.First();
  ReabreEventos();
  ShowModal();
}

// Loads the events of the invoice in Q_NFe again, so newly inserted rows appear. The query is
// closed first so that the new parameter value takes effect on opening.
void TF_Consultar_Eventos_NFe::ReabreEventos() {
  Q_Eventos.Close();
  Q_Eventos.ParamByName("id_nota_fiscal").SetAsFloat(Q_NFe.FieldByName("id_nota_fiscal")->AsFloat());
  Q_Eventos.Open();
}

void TF_Consultar_Eventos_NFe::B_ImprimeClick(ui::TComponent*) {
  B_Imprime->Enabled = false;
  // Only "N" selects the component; every other answer goes to the document server.
  if (U_ControleEdoc::retornarMensageiro(Q_NFe.FieldByName("codigo_empresa")->AsInteger()) == "N")
    LocalizarEventosComponente();
  else
    LocalizarEventosManager();
}

// Tells whether this invoice already has an event with the given value. The column name is joined
// into the SQL text, so it must be a constant from the code, as both callers do; the value itself
// is bound as a parameter.
bool TF_Consultar_Eventos_NFe::Existe(const char* coluna, const rtl::Variant& valor) {
  db::TQuery q;
  q.SQL.SetText(std::string("SELECT COUNT(*) n FROM korda_nfe.nota_fiscal_eventos WHERE id_nota_fiscal = :id AND ") +
                coluna + " = :valor");
  q.ParamByName("id").SetAsFloat(Q_NFe.FieldByName("id_nota_fiscal")->AsFloat());
  q.ParamByName("valor").SetValue(valor);
  q.Open();
  return q.FieldByName("n")->AsInteger() > 0;
}

// Stores one event under the invoice in Q_NFe, with an id drawn from the sequence. Events found by
// the component have no server handle and pass an empty Variant for it.
void TF_Consultar_Eventos_NFe::Insere(const rtl::Variant& handle, rtl::TDateTime data, const std::string& tipo,
                                      const std::string& protocolo, const std::string& situacao,
                                      const std::string& motivo, const std::string& xml) {
  db::TQuery q;
  q.SQL.SetText(
      "INSERT INTO korda_nfe.nota_fiscal_eventos (id_nota_fiscal_eventos, id_nota_fiscal, handle_edoc, data_hora, tipo,\n"
      "  protocolo, situacao, motivo, xml)\n"
      "VALUES (:id, :id_nota_fiscal, :handle_edoc, :data_hora, :tipo, :protocolo, :situacao, :motivo, :xml)");
  q.ParamByName("id").SetAsFloat(U_KORDA::ProximoSequencial("korda_nfe.sq_nota_fiscal_eventos"));
  q.ParamByName("id_nota_fiscal").SetAsFloat(Q_NFe.FieldByName("id_nota_fiscal")->AsFloat());
  q.ParamByName("handle_edoc").SetValue(handle);
  q.ParamByName("data_hora").SetAsDateTime(data);
  q.ParamByName("tipo").SetAsString(tipo);
  q.ParamByName("protocolo").SetAsString(protocolo);
  q.ParamByName("situacao").SetAsString(situacao);
  q.ParamByName("motivo").SetAsString(motivo);
  q.ParamByName("xml").SetAsMemo(xml);
  q.ExecSQL();
}

void TF_Consultar_Eventos_NFe::LocalizarEventosComponente() {
  U_KORDA::TRetEventos ret;
  try {
    auto nfe = U_ControleEdoc::criarComponenteNFe(Q_NFe.FieldByName("codigo_empresa")->AsInteger());
    U_RetornoEdoc::lerRetornoEventos(nfe->ConsultarNF(Q_NFe.FieldByName("chave_acesso")->AsString()), ret);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Erro ao executar consulta:") + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
    // The user has already seen the message, so EAbort ends the click without a second one.
    throw rtl::EAbort();
  }
  if (ret.Eventos.empty()) {
    ui::MessageDlg("Nenhum registro encontrado.", ui::TMsgDlgType::mtInformation, ui::mbOK);
    throw rtl::EAbort();
  }
  // The answer's XML belongs to the whole query, so every event inserted below gets the same text.
  // It may be absent, in which case an empty text is stored.
  const std::string xml = ret.Xml ? ret.Xml->Text() : std::string();
  // Without a handle, the protocol is what tells a known event from a new one, so repeating the
  // search does not add it twice.
  for (const auto& ev : ret.Eventos)
    if (!Existe("protocolo", rtl::Variant(ev.protocolo)))
      Insere(rtl::Variant(), DataHoraSefaz(ev.data), ev.evento, ev.protocolo, ev.situacao, ev.retorno, xml);
  ReabreEventos();
}

// Reads and checks the server settings, and also sets delimitador_. It therefore has to run before
// any line of an answer is split with LerEventoServidor.
GestorEdoc::TConexaoGestor TF_Consultar_Eventos_NFe::CarregarParametrosManager() {
  Q_ParametrosEDoc.Close();
  Q_ParametrosEDoc.ParamByName("codigo_empresa").SetValue(U_KORDA::EmpresaAtual());
  Q_ParametrosEDoc.Open();
  const std::pair<const char*, const char*> obrigatorios[] = {
      {"xml_host", "Atenção! Host não configurado!"},         {"xml_porta", "Atenção! Porta não configurada!"},
      {"xml_grupo", "Atenção! Grupo não configurado!"},       {"xml_usuario", "Atenção! Usuario não configurado!"},
      {"xml_senha", "Atenção! Senha não configurada!"},       {"edoc_delimitador", "Atenção! Delimitador não configurado!"}};
  // The settings are tested in this order and the first one missing stops the search with its own
  // warning. Without a parameter row the test already fails at the host.
  for (const auto& [campo, aviso] : obrigatorios)
    if (Q_ParametrosEDoc.IsEmpty() || Q_ParametrosEDoc.FieldByName(campo)->IsNull()) {
      ui::MessageDlg(aviso, ui::TMsgDlgType::mtWarning, ui::mbOK);
      throw rtl::EAbort();
    }
  delimitador_ = GestorEdoc::Delimitador(Q_ParametrosEDoc.FieldByName("edoc_delimitador")->AsString());
  // The values fill the structure by position: host, port, group, user, password and CNPJ.
  // Changing the order here would mix them up without a compile error, since they are all texts.
  return {Q_ParametrosEDoc.FieldByName("xml_host")->AsString(),   Q_ParametrosEDoc.FieldByName("xml_porta")->AsString(),
          Q_ParametrosEDoc.FieldByName("xml_grupo")->AsString(),  Q_ParametrosEDoc.FieldByName("xml_usuario")->AsString(),
          Q_ParametrosEDoc.FieldByName("xml_senha")->AsString(),  Q_ParametrosEDoc.FieldByName("cnpj")->AsString()};
}

void TF_Consultar_Eventos_NFe::LocalizarEventosManager() {
  const GestorEdoc::TConexaoGestor c = CarregarParametrosManager();
  std::string resposta;
  try {
    const std::string base = GestorEdoc::AplicarConexao(IdHTTP1, c);
    resposta = IdHTTP1.Get(base + GestorEdoc::CaminhoEventos(Q_NFe.FieldByName("chave_acesso")->AsString()));
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Erro ao executar consulta:") + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
    throw rtl::EAbort();
  }
  // The server can report a failure in the body of a normal answer, so the text is examined before
  // it is split into events. Otherwise the message would be read as an event line.
  if (resposta.find("EXCEPTION") != std::string::npos) {
    ui::MessageDlg("Ocorreu um erro ao executar consulta: \"" + resposta + "\"", ui::TMsgDlgType::mtWarning, ui::mbOK);
    throw rtl::EAbort();
  }
  if (resposta.find("Nenhum registro encontrado") != std::string::npos) {
    ui::MessageDlg("Nenhum registro encontrado.", ui::TMsgDlgType::mtInformation, ui::mbOK);
    throw rtl::EAbort();
  }
  rtl::TStringList linhas;
  linhas.SetText(resposta);
  // Every event is read before anything is kept: an unreadable line stores nothing.
  std::vector<TEventoServidor> eventos;
  try {
    for (std::size_t i = 0; i < linhas.Count(); i += 2)
      if (!rtl::Trim(linhas[i]).empty()) eventos.push_back(LerEventoServidor(linhas[i], delimitador_));
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Erro ao executar consulta:") + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
    throw rtl::EAbort();
  }
  for (const auto& e : eventos)
    if (!Existe("handle_edoc", rtl::Variant(e.handle)))
      Insere(rtl::Variant(e.handle), DataServidor(e.dataHora), e.tipo, e.protocolo, e.situacao, e.motivo, e.xml);
  ReabreEventos();
}

// Runs through all rows and replaces each tick with what valor returns for the current one.
// MarcarTodos and InverterSelecao differ only in the function they pass.
template <class F>
void TF_Consultar_Eventos_NFe::DefineMarcas(F valor) {
  if (!Q_Eventos.Active() || Q_Eventos.IsEmpty()) return;
  // The row is remembered by its id because the loop moves the cursor to the end.
  const rtl::Variant atual = Q_Eventos.FieldByName("id_nota_fiscal_eventos")->Value();
  // The grid is repainted once, at the end, and the current row comes back also after a failure.
  struct Volta {
    db::TQuery& q;
    rtl::Variant id;
    ~Volta() {
      // This destructor may run while another exception is unwinding, and one escaping from it
      // would end the program. Failures to restore the grid are therefore swallowed.
      try {
        q.EnableControls();
        q.Locate("id_nota_fiscal_eventos", id);
      } catch (...) {
      }
    }
  } volta{Q_Eventos, atual};
  Q_Eventos.DisableControls();
  for (Q_Eventos.First(); !Q_Eventos.Eof(); Q_Eventos.Next()) {
    data::TField* f = Q_Eventos.FieldByName("CHECK");
    // The row must be in edit state before the field is changed, and Post closes that edit before
    // Next moves on.
    Q_Eventos.Edit();
    f->SetAsInteger(valor(f->AsInteger()));
    Q_Eventos.Post();
  }
}

void TF_Consultar_Eventos_NFe::MarcarTodos(int valor) {
  DefineMarcas([valor](int) { return valor; });
}

void TF_Consultar_Eventos_NFe::InverterSelecao() {
  // Anything other than 1 counts as unticked and becomes 1.
  DefineMarcas([](int v) { return v == 1 ? 0 : 1; });
}

void TF_Consultar_Eventos_NFe::B_ExportarClick(ui::TComponent*) {
  std::string pasta;
  if (!ui::SelectDirectory("Selecione a pasta", "", pasta)) return;
  // The key is checked once, ahead of the loop, so a key that is refused stops the export before
  // any file is written.
  const std::string chave =
      rtl::CheckDigitName(Q_NFe.FieldByName("chave_acesso")->AsString(), {44}, "Chave de acesso");
  int salvos = 0;
  for (Q_Eventos.First(); !Q_Eventos.Eof(); Q_Eventos.Next()) {
    // A ticked event without stored XML is skipped silently and does not count as saved.
    if (Q_Eventos.FieldByName("CHECK")->AsInteger() != 1 || Q_Eventos.FieldByName("xml")->IsNull()) continue;
    // The event id keeps two events of the same type apart: type "CC-e" with id 57 gives the key
    // followed by "_CC-e_57.xml".
    rtl::SaveFileBytes(pasta + "/" + chave + "_" + NomeSeguro(Q_Eventos.FieldByName("tipo")->AsString()) + "_" +
                           Q_Eventos.FieldByName("id_nota_fiscal_eventos")->AsString() + ".xml",
                       Q_Eventos.FieldByName("xml")->AsString());
    ++salvos;
  }
  Q_Eventos.First();
  // With nothing saved there is no message and no offer to open the folder.
  if (salvos == 0) return;
  if (ui::MessageDlg("Arquivos salvos na pasta selecionada. Deseja abrir a pasta?", ui::TMsgDlgType::mtConfirmation,
                     ui::mbYesNo) == ui::mrYes)
    U_KORDA::AbreArquivo(pasta);
}

}  // namespace U_Consultar_Eventos_NFe
