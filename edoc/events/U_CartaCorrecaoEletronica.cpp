/*
 * Runs the correction letters of one NF-e: gerenciarCCE opens the invoice and its letters and
 * shows the screen, whose New button opens the entry dialog. The dialog calls back enviarCCE
 * through ITelaCCe and reads the outcome from getcStat and getcStatusEmail, not from a return
 * value. Within a send, consulting, transmitting, recording and mailing run in that order and hand
 * their results on through situacao_, mensagem_ and protocolo_. setarParametrosCookie must precede
 * the parsing of an answer, because it also loads the delimiter. The virtual steps let a derived
 * screen change the transport and keep this flow.
 */
#include "edoc/events/U_CartaCorrecaoEletronica.h"

#include <cstdio>
#include <cstring>

#include "edoc/events/U_CartaCorrecaoEletronicaImpressao.h"
#include "edoc/events/U_Consultar_Eventos_NFe.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_CartaCorrecaoEletronica {

// Zero-padded fields, so month 3 gives "03"; the milliseconds are decoded and dropped. No time
// zone is written: transmitirCCe passes the invoice's fuso_horario beside this text. With a
// four-digit year the text has 19 characters and fits buf with its terminator.
std::string DataHoraEvento(rtl::TDateTime dt) {
  int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  rtl::DecodeDateTime(dt, a, m, d, h, n, s, ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", a, m, d, h, n, s);
  return buf;
}

namespace {

// A failure of the send that is logged in red and told to the user, never the error window.
class EFalhaEnvio : public rtl::Exception {
 public:
  using Exception::Exception;
};

const char* const kFalhaTransmissao =
    "Ocorreu um erro durante a transmissão da CCe.\rVerifique a mensagem destacada em vermelho no campo "
    "\"Progresso da Operação\" !";

}  // namespace

// ---- Entry dialog ----

TF_CartaCorrecaoEletronicaDetalhe::TF_CartaCorrecaoEletronicaDetalhe(ui::TComponent* AOwner, ITelaCCe& tela)
    : C_DetailGrid5::TF_DetailGrid5(AOwner), tela_(tela) {
  // The inherited Grava button becomes the OK that sends, and New is hidden since one dialog
  // serves one letter at a time. tela_ is a reference to the screen that also owns this dialog, so
  // it stays valid while the dialog exists.
  SetName("F_CartaCorrecaoEletronicaDetalhe");
  Caption = "Carta de Correcao Eletrônica Detalhe";
  B_Novo->Visible = false;
  B_Grava->Caption = "&OK";
  B_Grava->OnClick = [this](ui::TComponent* s) { B_GravaClick(s); };
  auto* l1 = Componentes::Novo<ui::TLabel>(this, "Label1", this);
  l1->Caption = "Texto da Correção";
  cxMemoTextoCorrecao = Componentes::Novo<ui::TMemo>(this, "cxMemoTextoCorrecao", this);
  auto* l2 = Componentes::Novo<ui::TLabel>(this, "Label2", this);
  l2->Caption = "Progresso da Operação";
  logProgresso = Componentes::Novo<ui::TRichEdit>(this, "logProgresso", this);
  logProgresso->ReadOnly = true;
  ActiveControl = cxMemoTextoCorrecao;
}

// The log is left out on purpose of the rule here: it must go on showing progress while the inputs
// are locked. B_Sair is locked too, so the dialog's exit button can't be used in the middle of a
// send.
void TF_CartaCorrecaoEletronicaDetalhe::habilitarControles(bool habilitar) {
  B_Grava->Enabled = habilitar;
  B_Sair->Enabled = habilitar;
  cxMemoTextoCorrecao->Enabled = habilitar;
}

void TF_CartaCorrecaoEletronicaDetalhe::limparFormulario() {
  cxMemoTextoCorrecao->Clear();
  logProgresso->Clear();
}

// enviarCCE reports its expected failures itself and returns normally, so success has to be read
// from getcStat. On failure the dialog stays open with the typed text, ready for another try.
// After "135" the letter is recorded, and a failed e-mail changes just the message, not the
// closing.
void TF_CartaCorrecaoEletronicaDetalhe::B_GravaClick(ui::TComponent*) {
  tela_.enviarCCE(this);
  if (tela_.getcStat() != "135") return;  // the failure stands in red in the log; the text stays
  if (tela_.getcStatusEmail())
    ui::MessageDlg("Carta de Correção enviada com sucesso! ", ui::TMsgDlgType::mtInformation, ui::mbOK);
  else
    ui::MessageDlg(
        "Carta de Correção enviada com sucesso! \rATENÇÃO: Ocorreu um erro de envio de e-mail do xml ao destinatário. "
        "Por favor execute o reenvio de e-mail manualmente na tela anterior.",
        ui::TMsgDlgType::mtWarning, ui::mbOK);
  Close();
}

// ---- Letter screen ----

TF_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica(ui::TComponent* AOwner)
    : C_EntryGrid5::TF_EntryGrid5(AOwner), DS_NFe(&Q_NFe) {
  // The inherited grid screen is rebuilt here: captions, queries, data controls and handlers.
  // DS_NFe could take the address of Q_NFe in the initializer list because Q_NFe is declared
  // before it and so is constructed first.
  SetName("F_CartaCorrecaoEletronica");
  Caption = "Carta de Correção Eletrônica ";
  B_Pesquisa_Principal->Caption = "&Reenviar Email";
  B_Pesquisa_Principal->Hint = "Reenviar Email";
  B_Pesquisa_Principal->Visible = true;
  B_Filtro->Caption = "Pre&view";
  B_Filtro->Hint = "Preview CCe";
  B_Print->Caption = "Im&prime";
  B_Print->Hint = "Imprimir CCe";
  for (auto* b : {B_Altera, B_Exclui, B_Localiza}) b->Visible = false;
  Altera1->Visible = false;
  Exclui1->Visible = false;
  Filtro1->Caption = "Reenviar Email";
  Preview1 = Componentes::Item(this, PopupMenu1, "Preview1", "Pre&view", "Ctrl+V");
  B_Novo->OnClick = [this](ui::TComponent* s) { B_NovoClick(s); };
  B_Pesquisa_Principal->OnClick = [this](ui::TComponent* s) { B_Pesquisa_PrincipalClick(s); };
  Filtro1->OnClick = [this](ui::TComponent* s) { B_Pesquisa_PrincipalClick(s); };
  // The lambda calls a virtual method at click time, so a derived screen that overrides
  // B_FiltroClick or B_PrintClick gets the clicks without setting the handlers again.
  B_Filtro->OnClick = [this](ui::TComponent* s) { B_FiltroClick(s); };
  Preview1->OnClick = [this](ui::TComponent* s) { B_FiltroClick(s); };
  Exclui1->OnClick = [this](ui::TComponent* s) { B_FiltroClick(s); };
  B_Print->OnClick = [this](ui::TComponent* s) { B_PrintClick(s); };
  Imprime1->OnClick = [this](ui::TComponent* s) { B_PrintClick(s); };

  // The outer join returns one row even for an invoice with no letters, with the letter's columns
  // null. IsEmpty alone therefore doesn't tell whether a letter exists; QuantidadeCartas and
  // Atualiza_Tela test id_nota_fiscal_cce for null instead.
  MainTable.SQL.SetText(
      "SELECT /*PRG# 8994*/ c.*, n.id_nota_fiscal codigo, n.chave_acesso, n.codigo_empresa,\n"
      "       to_char(c.data_criacao,'dd/MM/yyyy') ||'  '|| c.usuario_criacao  criacao,\n"
      "       to_char(c.data_ultimo_email,'dd/MM/yyyy') ||'  '||c.usuario_ultimo_email email\n"
      "  FROM korda_nfe.nota_fiscal_cce c, korda_nfe.nota_fiscal n\n"
      " WHERE n.id_nota_fiscal = c.id_nota_fiscal(+)\n"
      "   AND n.id_nota_fiscal = :id_nota_fiscal\n"
      " order by c.sequencial_Evento");
  // The state is outer joined, so an invoice whose uf has no match still loads. The company is
  // not: without its row the query is empty and gerenciarCCE refuses the invoice.
  Q_NFe.SQL.SetText(
      "SELECT /*PRG# 8994*/ n.id_nota_fiscal, n.especie, n.serie, n.numero_documento, n.chave_acesso, n.data_emissao,\n"
      "       n.data_saida_entrada, n.id_entidade_dest codigo_entidade, n.cnpj_cpf_dest, n.nome_dest, n.valor_total,\n"
      "       n.situacao, n.codigo_empresa, n.tipo_documento, uf.uf, uf.codigo_orgao_sefaz, uf.fuso_horario,\n"
      "       korda.so_numero(e.cgc) cnpj_emitente_nfe, e.razao_social\n"
      "  FROM korda_nfe.nota_fiscal n, korda_mat.estado uf, korda_fis.empresa e\n"
      " WHERE n.uf = uf.codigo_orgao_sefaz(+)\n"
      "   AND e.codigo_empresa = n.codigo_empresa\n"
      "   AND n.id_nota_fiscal = :id_nota_fiscal");
  // nvl turns the null maximum of an invoice without letters into 0, so its first letter gets
  // sequence 1; with 1 and 2 recorded the answer is 3.
  Q_buscaEvento.SQL.SetText(
      "SELECT /*PRG# 8994*/ nvl(max(sequencial_evento),0)+1 evento\n  FROM korda_nfe.nota_fiscal_cce t\n"
      " WHERE id_nota_fiscal = :id_nota_fiscal");
  Q_Parametros.SQL.SetText("SELECT * FROM korda_nfe.parametros WHERE codigo_empresa = :codigo_empresa");
  // A derived screen may replace this text with one that also takes :codigo_empresa;
  // EnviarXMLCCeDestinatario fills that parameter when it is present.
  Q_DadosEmail.SQL.SetText(
      "SELECT * FROM korda_ven.entidade_email WHERE tipo_mail = 'FA' AND id_entidade = :id_entidade\n"
      " ORDER BY id_entidade_email");

  auto* painel = Componentes::Novo<ui::TPanel>(this, "PanelNota", this);
  const std::pair<const char*, const char*> campos[] = {
      {"ID_NOTA_FISCAL", "Código"},     {"ESPECIE", "Espécie"},         {"SERIE", "Série"},
      {"NUMERO_DOCUMENTO", "Número"},   {"CHAVE_ACESSO", "Chave de Acesso"}, {"DATA_EMISSAO", "Data Emissão"},
      {"DATA_SAIDA_ENTRADA", "Data Saída/Entrada"}, {"CODIGO_ENTIDADE", "Código Entidade"},
      {"CNPJ_CPF_DEST", "CNPJ/CPF"},    {"NOME_DEST", "Razão Social"},  {"VALOR_TOTAL", "Valor Total"}};
  for (const auto& [campo, titulo] : campos) {
    auto* l = Componentes::Novo<ui::TLabel>(this, std::string("lbl") + campo, painel);
    l->Caption = titulo;
    auto* t = Componentes::Novo<ui::TDBText>(this, std::string("txt") + campo, painel);
    t->SetDataSource(&DS_NFe);
    t->SetDataField(campo);
    // These two captions depend on the document type, so their labels are kept for
    // setaLabelsNotaEntradaSaida, which needs both pointers set. campo is a plain char pointer;
    // the std::string makes this a comparison of text and not of addresses.
    if (std::string(campo) == "DATA_SAIDA_ENTRADA") lblDataEntradaSaida = l;
    if (std::string(campo) == "CODIGO_ENTIDADE") lblCodigoClienteFornecedor = l;
  }
  cxGrid1DBTableView1 = Componentes::Novo<ui::TDBGrid>(this, "cxGrid1DBTableView1", this);
  cxGrid1DBTableView1->SetDataSource(&DS_MainTable);
  const std::pair<const char*, const char*> colunas[] = {{"SEQUENCIAL_EVENTO", "Id Evento"},
                                                         {"NUMERO_PROTOCOLO", "Protocolo"},
                                                         {"DATA_REGISTRO_EVENTO", "Registrado em"},
                                                         {"CRIACAO", "Criado em"},
                                                         {"TEXTO_CORRECAO", "Texto Correção"},
                                                         {"EMAIL", "Último Email"}};
  for (const auto& [campo, titulo] : colunas) cxGrid1DBTableView1->AddColumn(campo, titulo);
  cxGrid1DBTableView1->ReadOnly = true;
  Grid = cxGrid1DBTableView1;

  IdHTTP1.Request.ContentType = "text/html";
  // Runs when the screen is shown and drops the protocol and mail result of an earlier use. It
  // reads the company from Q_NFe, which is why gerenciarCCE opens that query before ShowModal.
  ui::Chain(OnShow, [this](ui::TComponent*) {
    protocolo_.clear();
    statusEmail_ = false;
    Q_Parametros.Close();
    Q_Parametros.ParamByName("codigo_empresa").SetAsFloat(Q_NFe.FieldByName("codigo_empresa")->AsFloat());
    Q_Parametros.Open();
    Atualiza_Tela();
  });
  // The screen passes itself twice, as the owner and as the ITelaCCe to call back. exibirLog
  // writes to this dialog's log even when the dialog is closed, as in a resend of the e-mail, so
  // it must exist before any of those actions.
  F_Detalhe = ui::Create<TF_CartaCorrecaoEletronicaDetalhe>(this, *this);
}

TF_CartaCorrecaoEletronica::~TF_CartaCorrecaoEletronica() = default;

void TF_CartaCorrecaoEletronica::setaLabelsNotaEntradaSaida(int tipoDocumento) {
  // Type 1 is labelled as an outgoing invoice to a client; any other value gets the supplier and
  // entry captions.
  lblCodigoClienteFornecedor->Caption = tipoDocumento == 1 ? "Código Cliente" : "Código Fornecedor";
  lblDataEntradaSaida->Caption = tipoDocumento == 1 ? "Data Saída" : "Data Entrada";
}

int TF_CartaCorrecaoEletronica::QuantidadeCartas() {
  // Walks the whole result and leaves the cursor on the first row, so a selection held before the
  // call is lost. The single row with a null letter id counts as 0.
  int n = 0;
  MainTable.First();
  while (!MainTable.Eof()) {
    if (!MainTable.FieldByName("id_nota_fiscal_cce")->IsNull()) ++n;
    MainTable.Next();
  }
  MainTable.First();
  return n;
}

int TF_CartaCorrecaoEletronica::BuscaEvento() {
  // Closed and opened again so that letters recorded since the last call are counted.
  Q_buscaEvento.Close();
  Q_buscaEvento.ParamByName("id_nota_fiscal").SetAsFloat(Q_NFe.FieldByName("id_nota_fiscal")->AsFloat());
  Q_buscaEvento.Open();
  return Q_buscaEvento.FieldByName("evento")->AsInteger();
}

void TF_CartaCorrecaoEletronica::gerenciarCCE(int id_nota_fiscal, int16_t& qtdeCCe) {
  // Loads everything the modal screen relies on, then counts the letters twice: before showing,
  // and again after it closes so the caller learns of letters added meanwhile.
  Q_NFe.Close();
  Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
  Q_NFe.Open();
  // Situation "A" is required; an unknown id falls in the same branch because the query is empty.
  // The abort leaves before qtdeCCe is written, so the caller's value is unchanged.
  if (Q_NFe.IsEmpty() || Q_NFe.FieldByName("situacao")->AsString() != "A") {
    ui::MessageDlg("Somente é possível gerar carta de correção eletrônica para NFe Autorizada!",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    throw rtl::EAbort();
  }
  setaLabelsNotaEntradaSaida(Q_NFe.FieldByName("tipo_documento")->AsInteger());
  MainTable.Close();
  MainTable.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
  MainTable.Open();
  qtdeCCe = static_cast<int16_t>(QuantidadeCartas());
  idEvento_ = BuscaEvento();
  ShowModal();
  // Queried afresh, as the count must come from the database and not from the rows loaded before
  // the screen was shown.
  MainTable.Close();
  MainTable.Open();
  qtdeCCe = static_cast<int16_t>(QuantidadeCartas());
}

void TF_CartaCorrecaoEletronica::Atualiza_Tela() {
  // Print, preview and resend all act on an existing letter. The tests run from left to right, so
  // the field is read only from an open query that has a row.
  const bool tem = MainTable.Active() && !MainTable.IsEmpty() && !MainTable.FieldByName("id_nota_fiscal_cce")->IsNull();
  for (auto* b : {B_Print, B_Pesquisa_Principal, B_Filtro}) b->Enabled = tem;
  for (auto* m : {Filtro1, Preview1, Imprime1}) m->Enabled = tem;
}

void TF_CartaCorrecaoEletronica::exibirLog(const std::string& texto, ui::TColor cor) {
  // A send blocks the interface thread, and handling the pending messages here lets each line
  // appear while it runs. It also lets clicks through, which is why enviarCCE locks the dialog
  // before its first log line.
  F_Detalhe->logProgresso->AddLine(texto, cor, cor == ui::clRed);
  ui::Application()->ProcessMessages();
}

std::string TF_CartaCorrecaoEletronica::setarParametrosCookie() {
  // Called before each exchange with the document server, so the connection follows the open
  // invoice's company. Beside the base address it returns, it refreshes delimitador_, which the
  // parsing of the next answer uses. Callers append paths that start with "/".
  db::TQuery p;
  p.SQL.SetText(
      "  SELECT to_char(SYSDATE,'YY') ano, p.edoc_usuario, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_senha,\n"
      "         p.edoc_delimitador, korda.so_numero(e.cgc) cnpj\n"
      "    FROM korda_nfe.parametros p, korda_fis.empresa e\n"
      "   WHERE p.codigo_empresa = e.codigo_empresa\n"
      "     AND p.codigo_empresa = :codigo_empresa");
  p.ParamByName("codigo_empresa").SetAsFloat(Q_NFe.FieldByName("codigo_empresa")->AsFloat());
  p.Open();
  // Without a parameters row there is no host or login to use, so the request is stopped here.
  if (p.IsEmpty()) throw rtl::Exception("A empresa não tem parâmetros do Gestor eDoc.");
  delimitador_ = GestorEdoc::Delimitador(p.FieldByName("edoc_delimitador")->AsString());
  GestorEdoc::TConexaoGestor c{rtl::Trim(p.FieldByName("edoc_host")->AsString()),
                               rtl::Trim(p.FieldByName("edoc_porta")->AsString()),
                               p.FieldByName("edoc_grupo")->AsString(),
                               p.FieldByName("edoc_usuario")->AsString(),
                               p.FieldByName("edoc_senha")->AsString(),
                               p.FieldByName("cnpj")->AsString()};
  return GestorEdoc::AplicarConexao(IdHTTP1, c);
}

void TF_CartaCorrecaoEletronica::validaRetorno(const std::string& retorno, const std::string& tipo) {
  // situacao_ is left untouched. enviarCCE empties it beforehand, so this answer ends as "not
  // authorised" with this message.
  if (retorno.find("Nenhum registro encontrado") != std::string::npos) {
    mensagem_ = "Nenhum registro encontrado.";
    return;
  }
  const char d = delimitador_;
  // A consultation answers with the columns named in Campos, in which motivo is third and situacao
  // fourth. The reason is logged here and then cleared, so the failure raised for an unauthorised
  // invoice doesn't repeat it.
  if (tipo == "C") {
    mensagem_ = GestorEdoc::Campo(retorno, d, 3);
    situacao_ = GestorEdoc::Campo(retorno, d, 4);
    exibirLog(mensagem_, ui::clBlack);
    mensagem_.clear();
    return;
  }
  // An accepted letter carries the protocol in field 2, and the rest is text for the log.
  // protocolo_ must be filled here because the INSERT in enviarCCE records it.
  situacao_ = GestorEdoc::Campo(retorno, d, 1);
  if (situacao_ == "AUTORIZADA") {
    protocolo_ = GestorEdoc::Campo(retorno, d, 2);
    exibirLog(GestorEdoc::Campo(retorno, d, 3), ui::clBlack);
    exibirLog(GestorEdoc::RestoApos(retorno, d, 3), ui::clBlack);
  } else {
    // In a refusal the first field isn't "AUTORIZADA" and the status code is the third. With "|"
    // as delimiter, "X|Y|573|text" leaves situacao_ as "573" and mensagem_ as the part after it;
    // enviarCCE looks for that very code.
    situacao_ = GestorEdoc::Campo(retorno, d, 3);
    mensagem_ = GestorEdoc::RestoApos(retorno, d, 3);
    exibirLog(mensagem_, ui::clRed);
  }
}

void TF_CartaCorrecaoEletronica::consultarNFeGestorEdoc() {
  const std::string base = setarParametrosCookie();
  const std::string r = IdHTTP1.Get(
      base +
      "/EdocAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,"
      "dtAutorizacao&Filtro=chave=" +
      GestorEdoc::CodificarUrl(Q_NFe.FieldByName("chave_acesso")->AsString()));
  GestorEdoc::ValidaException(r, delimitador_);
  validaRetorno(r, "C");
}

std::string TF_CartaCorrecaoEletronica::transmitirCCe(const std::string& correcao, std::string& xml) {
  const std::string base = setarParametrosCookie();
  // The values are given by position and must keep the order of the fields in TEnvioCCe. The
  // sequence is idEvento_, which enviarCCE has just computed.
  GestorEdoc::TEnvioCCe envio{Q_NFe.FieldByName("chave_acesso")->AsString(),
                              DataHoraEvento(U_KORDA::DataHoraServidor()),
                              Q_NFe.FieldByName("codigo_orgao_sefaz")->AsString(), correcao,
                              Q_NFe.FieldByName("fuso_horario")->AsString(), idEvento_};
  const std::string resposta =
      GestorEdoc::PostarFormulario(IdHTTP1, base + "/EdocAPIWeb/nfe/envia", GestorEdoc::ListaEnvioCCe(envio));
  // An error answer has to be stopped before validaRetorno, which would split its text into
  // fields.
  GestorEdoc::ValidaException(resposta, delimitador_);
  validaRetorno(resposta, "T");
  xml.clear();  // the document server keeps the letter's XML
  return resposta;
}

namespace {
// The text of an element of an event's XML, its entities resolved; empty when absent.
std::string TextoDoElemento(const std::string& xml, const std::string& nome) {
  // Finds the first element written exactly as <nome>; a start tag with attributes is not matched.
  // A missing end tag gives an empty text, the same as a missing element.
  const auto ini = xml.find("<" + nome + ">");
  if (ini == std::string::npos) return {};
  // The 2 covers "<" and ">": for tpEvento, eight letters long, the text starts ten characters
  // after ini.
  const auto de = ini + nome.size() + 2;
  const auto fim = xml.find("</" + nome + ">", de);
  if (fim == std::string::npos) return {};
  std::string t = xml.substr(de, fim - de), r;
  const std::pair<const char*, char> entidades[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
                                                    {"&amp;", '&'}};
  // Entities are resolved in one pass over the source, never over the result. "&amp;lt;" thus
  // becomes "&lt;": the ampersand is written, then "lt;" is copied as it stands. Successive
  // replacements could turn it into "<", and the comparison with the sent text would fail.
  for (size_t i = 0; i < t.size();) {
    bool trocou = false;
    for (const auto& [ent, c] : entidades)
      if (t.compare(i, std::strlen(ent), ent) == 0) {
        r += c;
        i += std::strlen(ent);
        trocou = true;
        break;
      }
    if (!trocou) r += t[i++];
  }
  return r;
}
}  // namespace

bool TF_CartaCorrecaoEletronica::cartaJaRegistrada(const std::string& correcao) {
  const std::string base = setarParametrosCookie();
  const std::string r = IdHTTP1.Get(base + GestorEdoc::CaminhoEventos(Q_NFe.FieldByName("chave_acesso")->AsString()));
  GestorEdoc::ValidaException(r, delimitador_);
  if (r.find("Nenhum registro encontrado") != std::string::npos) return false;
  rtl::TStringList linhas;
  linhas.SetText(r);
  for (std::size_t i = 0; i < linhas.Count(); i += 2) {
    if (rtl::Trim(linhas[i]).empty()) continue;
    const auto e = U_Consultar_Eventos_NFe::LerEventoServidor(linhas[i], delimitador_);
    // All four must hold: a protocol, the event type, the sequence just sent and the same text.
    // The sequence is compared as plain digits, "3" and not "03". correcao must be the cleaned
    // text that was transmitted, since the typed one may differ in line breaks and outer spaces.
    if (e.protocolo.empty() || TextoDoElemento(e.xml, "tpEvento") != "110110" ||
        TextoDoElemento(e.xml, "nSeqEvento") != std::to_string(idEvento_) ||
        TextoDoElemento(e.xml, "xCorrecao") != correcao)
      continue;
    protocolo_ = e.protocolo;
    return true;
  }
  return false;
}

// Failures follow two paths. An EFalhaEnvio is logged in red and told to the user here, while
// EAbort and unexpected exceptions go on to the caller; both paths unlock the dialog first. cStat_
// stays empty unless the letter was committed.
void TF_CartaCorrecaoEletronica::enviarCCE(ui::TComponent*) {
  // The sequence comes from the letters recorded; after a refused repeated sequence it goes past it.
  idEvento_ = std::max(BuscaEvento(), pularAte_);
  cStat_.clear();
  situacao_.clear();
  mensagem_.clear();
  F_Detalhe->habilitarControles(false);
  F_Detalhe->logProgresso->Clear();
  exibirLog("Configurando transmissão", ui::clBlack);
  exibirLog("Consultando situação da NFe...", ui::clBlack);
  db::TDatabase& banco = Q_NFe.Database();
  try {
    try {
      consultarNFeGestorEdoc();
    } catch (const rtl::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      // Errors of the consultation become EFalhaEnvio so that the outer handler logs them; EAbort
      // is caught before them because it must pass through unchanged.
      throw EFalhaEnvio(e.what());
    }
    if (situacao_ != "AUTORIZADA") throw EFalhaEnvio(mensagem_);
    const std::string textoDigitado = F_Detalhe->cxMemoTextoCorrecao->Text();
    std::string resposta, xmlCarta;
    // Two forms of the text are kept: the cleaned one is transmitted and compared with the
    // server's letters, the typed one is stored in texto_correcao.
    const std::string correcaoEnviada = rtl::Trim(GestorEdoc::RemoveCaracteresEnter(textoDigitado));
    try {
      // The consultation left "AUTORIZADA" here. Without this reset, an answer that sets no status
      // would look like an accepted letter and be recorded.
      situacao_.clear();
      resposta = transmitirCCe(correcaoEnviada, xmlCarta);
    } catch (const rtl::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      // The letter may have reached the server even though the answer failed, so nothing is
      // recorded and the sequence isn't advanced. The next send then uses the same number, and a
      // 573 answer leads to the search for the registered letter.
      F_Detalhe->habilitarControles(true);
      ui::MessageDlg(std::string("Problemas ao enviar CCe!\r") + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
      return;
    }
    // A repeated sequence: the letter registered under it is recorded when it is this one (the
    // answer of an earlier send was lost); otherwise nothing is recorded and the next send skips it.
    if (situacao_ == "573") {
      // A failed search leaves this false, which is treated like a different letter: the refusal
      // stands and the sequence is skipped.
      bool registrada = false;
      try {
        registrada = cartaJaRegistrada(correcaoEnviada);
      } catch (const rtl::EAbort&) {
        throw;
      } catch (const std::exception& e) {
        exibirLog(std::string("Não foi possível consultar as cartas já registradas: ") + e.what(), ui::clRed);
      }
      if (registrada) {
        // From here on the recovered letter takes the normal path and is recorded with the
        // protocol that cartaJaRegistrada found.
        situacao_ = "AUTORIZADA";
        exibirLog("Carta de correção já registrada na sequência " + std::to_string(idEvento_) + " (protocolo " +
                      protocolo_ + "): a resposta do envio anterior não chegou.",
                  ui::clBlack);
      } else {
        // If sequence 3 was refused and belongs to another letter, the next send uses 4 even
        // though the local table still yields 3, because the larger of the two numbers is taken.
        pularAte_ = idEvento_ + 1;
      }
    }
    if (situacao_ != "AUTORIZADA")
      throw EFalhaEnvio("    > " + situacao_ + "\r\n    > " + mensagem_ + "\r\rFalha no envio, CCe não registrada.");
    // The server has registered the letter by now. If the recording below fails, the same text
    // sent again gets the same sequence from BuscaEvento, is refused as repeated and can still be
    // recorded through cartaJaRegistrada.
    const double id = U_KORDA::ProximoSequencial("korda_nfe.sq_nota_fiscal_cce");
    banco.StartTransaction();
    try {
      db::TQuery ins;
      ins.SQL.SetText(
          "INSERT INTO korda_nfe.nota_fiscal_cce /*PRG# 8994*/\n"
          "  (id_nota_fiscal_cce, id_nota_fiscal, texto_correcao, sequencial_evento, data_registro_evento, xml,\n"
          "   numero_protocolo, data_criacao, usuario_criacao)\n"
          "VALUES\n"
          "  (:id_nota_fiscal_cce, :id_nota_fiscal, :texto_correcao, :sequencial_evento, :data_registro_evento, :xml,\n"
          "   :numero_protocolo, SYSDATE, USER)");
      ins.ParamByName("id_nota_fiscal_cce").SetAsFloat(id);
      ins.ParamByName("id_nota_fiscal").SetAsFloat(Q_NFe.FieldByName("id_nota_fiscal")->AsFloat());
      ins.ParamByName("texto_correcao").SetAsString(textoDigitado);
      ins.ParamByName("sequencial_evento").SetAsInteger(idEvento_);
      ins.ParamByName("data_registro_evento").SetAsDateTime(U_KORDA::DataHoraServidor());
      ins.ParamByName("xml").SetAsMemo(xmlCarta);
      ins.ParamByName("numero_protocolo").SetAsString(protocolo_);
      ins.ExecSQL();
      banco.Commit();
    } catch (const std::exception& e) {
      // The rollback comes before the new exception, so the transaction is closed by the time the
      // outer handler opens its message box.
      banco.Rollback();
      throw EFalhaEnvio(e.what());
    }
    if (!resposta.empty()) exibirLog(resposta, ui::clBlack);
    exibirLog("CCe enviada com sucesso!", ui::clBlack);
    // Set after the commit and before the mail: a mail failure must not make a recorded letter
    // look unsent, or the dialog would stay open and invite a second one.
    cStat_ = "135";
    // Puts the cursor on the new letter, which EnviarXMLCCeDestinatario takes as the letter to
    // mail.
    ReabreLocaliza(id);
    try {
      EnviarXMLCCeDestinatario(false);
    } catch (const std::exception& e) {
      throw EFalhaEnvio(e.what());
    }
    F_Detalhe->habilitarControles(true);
  } catch (const EFalhaEnvio& e) {
    F_Detalhe->habilitarControles(true);
    exibirLog(e.what(), ui::clRed);
    ui::MessageDlg(kFalhaTransmissao, ui::TMsgDlgType::mtError, ui::mbOK);
  } catch (...) {
    F_Detalhe->habilitarControles(true);
    throw;
  }
}

// Reopening shows the rows just written but loses the position, so the letter is found again by
// its id.
void TF_CartaCorrecaoEletronica::ReabreLocaliza(double id) {
  MainTable.Close();
  MainTable.Open();
  MainTable.Locate("id_nota_fiscal_cce", rtl::Variant(id));
}

// Serves both the mail after a send and the resend button, always for the current row of
// MainTable. The flag decides how the user is told: message boxes and exceptions for a resend, log
// lines after a send.
void TF_CartaCorrecaoEletronica::EnviarXMLCCeDestinatario(bool reenviandoEmail) {
  try {
    const double id = MainTable.FieldByName("id_nota_fiscal_cce")->AsFloat();
    // Stays false until the whole list has been handled. When the recipient has no address after a
    // send, the early return keeps it false and the dialog shows its e-mail warning.
    statusEmail_ = false;
    exibirLog("Carregando dados de email do Destinatário...", ui::clBlack);
    Q_DadosEmail.Close();
    Q_DadosEmail.ParamByName("id_entidade").SetAsFloat(Q_NFe.FieldByName("codigo_entidade")->AsFloat());
    // The component screen's addresses come with the company's mail server.
    if (auto* empresa = Q_DadosEmail.Params().FindParam("codigo_empresa"))
      empresa->SetAsFloat(Q_NFe.FieldByName("codigo_empresa")->AsFloat());
    Q_DadosEmail.Open();
    if (Q_DadosEmail.IsEmpty()) {
      if (reenviandoEmail) throw rtl::Exception("Não Existe Emails Cadastrados para o Destinatário.");
      exibirLog("Não Existe Emails Cadastrados para o Destinatário.", ui::clRed);
      return;
    }
    exibirLog("Enviando XML para destinatarios...", ui::clBlack);
    std::string ultimo;
    const std::string chave = Q_NFe.FieldByName("chave_acesso")->AsString();
    // An exception at one address ends the loop, so the remaining ones aren't tried and neither
    // the flag nor the date of the last e-mail is set. The derived screen also reads the mail
    // server from the current row, so the cursor must stay on the address being mailed.
    for (Q_DadosEmail.First(); !Q_DadosEmail.Eof(); Q_DadosEmail.Next()) {
      exibirLog("Configurando envio de email...", ui::clBlack);
      exibirLog("Carregando parâmetros...", ui::clBlack);
      ultimo = Q_DadosEmail.FieldByName("email")->AsString();
      enviarEmailDestinatario(chave, ultimo);
    }
    if (reenviandoEmail)
      ui::MessageDlg(
          "XML da Carta de Correção Eletrônica enviado com sucesso para o Destinatário da NFe!\rEnviada para: " + ultimo,
          ui::TMsgDlgType::mtInformation, ui::mbOK);
    else
      exibirLog("    > XML enviado para " + ultimo, ui::clBlack);
    statusEmail_ = true;
    db::TQuery u;
    u.SQL.SetText(
        "UPDATE korda_nfe.nota_fiscal_cce\n   SET  data_ultimo_email = :data_ultimo_email,\n"
        "       usuario_ultimo_email = :usuario_ultimo_email\n WHERE id_nota_fiscal_cce = :id_nota_fiscal_cce");
    u.ParamByName("data_ultimo_email").SetAsDateTime(U_KORDA::DataHoraServidor());
    u.ParamByName("usuario_ultimo_email").SetAsString(U_KORDA::UsuarioAtual());
    u.ParamByName("id_nota_fiscal_cce").SetAsFloat(id);
    u.ExecSQL();
    // Reloads the grid so its last e-mail column shows the values just written, with the same
    // letter still selected.
    ReabreLocaliza(id);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

// Posts the request for one address; the document server sends the mail, so no XML is attached
// here. An error answer is raised as an exception and stops the caller's loop.
void TF_CartaCorrecaoEletronica::enviarEmailDestinatario(const std::string& chave, const std::string& email) {
  const std::string base = setarParametrosCookie();
  const std::string corpo = GestorEdoc::ListaEmailCCe(chave, email);
  exibirLog("Enviando email...", ui::clBlack);
  GestorEdoc::ValidaException(GestorEdoc::PostarCorpo(IdHTTP1, base + "/EdocAPIWeb/nfe/email", corpo), delimitador_);
}

// The dialog object is reused, so the text and log of the previous letter are cleared before
// showing it. The buttons are evaluated afterwards because the first letter of an invoice makes
// print, preview and resend available.
void TF_CartaCorrecaoEletronica::B_NovoClick(ui::TComponent*) {
  F_Detalhe->limparFormulario();
  F_Detalhe->vEmpresa = Q_NFe.FieldByName("codigo_empresa")->AsInteger();
  F_Detalhe->ShowModal();
  Atualiza_Tela();
}

void TF_CartaCorrecaoEletronica::B_Pesquisa_PrincipalClick(ui::TComponent*) {
  if (ui::MessageDlg("Deseja reenviar XML da Carta de Correção Eletrônica ?", ui::TMsgDlgType::mtConfirmation,
                     ui::mbYesNo) != ui::mrYes)
    return;
  // Errors of a resend end here as a message box; an EAbort goes on unchanged.
  try {
    EnviarXMLCCeDestinatario(true);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Problemas ao reenviar e-mail!\r") + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

void TF_CartaCorrecaoEletronica::B_FiltroClick(ui::TComponent*) { U_KORDA::AbreArquivo(BaixarPdfCCe()); }

// Works in two requests: the first answers with the address of the PDF, the second fetches its
// bytes. The address must start with the base followed by "/"; the slash matters, since a base
// ending in port 80 would otherwise also match one on port 8080.
std::string TF_CartaCorrecaoEletronica::BaixarPdfCCe() {
  const std::string base = setarParametrosCookie();
  const std::string chave = Q_NFe.FieldByName("chave_acesso")->AsString();
  const std::string endereco = rtl::Trim(IdHTTP1.Get(base + "/EdocAPIWeb/nfe/imprime?DOCUMENTO=CCE&ChaveNota=" +
                                                     GestorEdoc::CodificarUrl(chave) + "&url=1&ModoImpressao=PDF"));
  GestorEdoc::ValidaException(endereco, delimitador_);
  // Only a PDF of the document server itself is fetched.
  if (endereco.compare(0, base.size() + 1, base + "/") != 0)
    throw rtl::Exception("O Gestor eDoc indicou um PDF fora do seu endereço: " + endereco);
  const std::string pdf = IdHTTP1.Get(endereco);
  // Checks the first five bytes so that an error page or an empty answer is not saved and opened
  // as a PDF.
  if (pdf.compare(0, 5, "%PDF-") != 0) throw rtl::Exception("O Gestor eDoc não devolveu um PDF para a chave " + chave + ".");
  // The key becomes part of a file path, so it has to pass CheckDigitName with length 44 first.
  const std::string arquivo = GestorEdoc::PastaTemporariaPrivada() + rtl::CheckDigitName(chave, {44}, "Chave de acesso") + ".pdf";
  rtl::SaveFileBytes(arquivo, pdf);
  return arquivo;
}

// The window is released on both the normal and the failing path, and the exception still reaches
// the caller. vEmpresa is set before the window is shown.
void TF_CartaCorrecaoEletronica::B_PrintClick(ui::TComponent*) {
  auto* f = ui::Create<U_CartaCorrecaoEletronicaImpressao::TF_CartaCorrecaoEletronicaImpressao>(ui::Application(), *this);
  try {
    f->vEmpresa = Q_NFe.FieldByName("codigo_empresa")->AsInteger();
    f->ShowModal();
  } catch (...) {
    f->Release();
    throw;
  }
  f->Release();
}

}  // namespace U_CartaCorrecaoEletronica
