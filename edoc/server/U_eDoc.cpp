/*
 * Drives the e-document screen through a document server: its printers and their saved preference,
 * the emission mode, and the sending, consulting, resolving and discarding of NF-e. A batch gets a
 * sequence number, collects TX2 lines, goes out in one post and is read back by a consult filtered
 * on that number, line by line. Server errors can arrive as ordinary reply text, which
 * Edoc::validaException turns into exceptions, so a reply is checked before it is read. The
 * visible tab decides how a document line is parsed. One file-level pointer tells the log hook
 * which screen is current.
 */
#include "edoc/server/U_eDoc.h"

#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/common/ProgressoEdoc.h"
#include "forms/Componentes.h"
#include "frame/U_KORDA.h"
#include "frame/LogGerenciador.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc {

using U_KORDA::TRetornoManager;

namespace {

// Gives "" for a missing column, a closed query or an empty one, so callers can compare parameters
// without checking the query first.
std::string Texto(db::TQuery& q, const char* campo) {
  auto* f = q.FindField(campo);
  return f && q.Active() && !q.IsEmpty() ? f->AsString() : std::string();
}

bool Contem(const std::string& s, const char* parte) { return s.find(parte) != std::string::npos; }

// The NF-e fields of the batch consult and of the consult by key, in the order the readers take them.
constexpr const char* kCamposLote =
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
    "xmldestinatario";
// Twelve fields against the batch's thirteen: the reason and number go by other names here, and
// xmldestinatario is not requested, so a record read by key may need its XML fetched separately.
constexpr const char* kCamposChave =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,numero,serie,nprotcanc";


// Does not own the screen; the constructor sets it and the destructor clears it.
TF_eDoc* atual_ = nullptr;

}  // namespace

TF_eDoc* TF_eDoc::Atual() { return atual_; }

TF_eDoc::~TF_eDoc() {
  // The check matters with two screens: if A is created, then B, freeing A must leave B current.
  // Freeing B then leaves null; the pointer does not go back to A.
  if (atual_ == this) atual_ = nullptr;
}

void TF_eDoc::exibirLogMonitoramento(const std::string& texto, ui::TColor cor) {
  // The log's own rule repeats every line with a text in a dialog for the companies of country 5860.
  exibirLog(texto, cor);
}

TF_eDoc::TF_eDoc(ui::TComponent* AOwner) : TF_eDoc_Nativo(AOwner) {
  // The unit's form variable: while this screen is shown the trip-monitoring form writes its lines here.
  atual_ = this;
  // Captures nothing and asks Atual() on every line, so the hook stays valid after a screen is
  // freed. False means the line was not written here, because there is no screen or it is hidden.
  LogGerenciador::Registra([](const std::string& texto, ui::TColor cor) {
    TF_eDoc* gerenciador = TF_eDoc::Atual();
    if (!gerenciador || !gerenciador->Showing()) return false;
    gerenciador->exibirLogMonitoramento(texto, cor);
    return true;
  });
  // A second screen under the same owner does not take the name, since component names must be
  // unique within an owner.
  if (!AOwner || !AOwner->FindComponent("F_eDoc")) SetName("F_eDoc");
  // Not on this screen: the Windows printers of the native screen.
  cmbImpressoras->Visible = false;
  Label16 = Componentes::Novo<ui::TLabel>(this, "Label16", GroupBoxEdoc);
  Label16->Caption = "Impressão";
  CheckUtilizaImpressaoEdoc = Componentes::Novo<ui::TCheckBox>(this, "CheckUtilizaImpressaoEdoc", GroupBoxEdoc);
  CheckUtilizaImpressaoEdoc->Caption = "Utilizar Gerenciador eDoc";
  ComboBoxImpressoras = Componentes::Novo<ui::TComboBox>(this, "ComboBoxImpressoras", GroupBoxEdoc);
  ComboBoxImpressoras->Style = ui::TComboBoxStyle::csDropDownList;
  ComboBoxImpressoras->Items.Add("Impressora Padrão eDoc");
  ComboBoxImpressoras->Visible = false;
  lblSituacao = Componentes::Novo<ui::TLabel>(this, "lblSituacao", GroupBoxEdoc);
  lblSituacao->Caption = "";
  CheckUtilizaImpressaoEdoc->OnClick = [this](ui::TComponent*) { CheckUtilizaImpressaoEdocClick(); };
  // The paper invoices and the certificates print from this screen's own routines.
  btnImprimeNota->OnClick = [this](ui::TComponent*) { btnImprimeNotaClick(); };
  BtnCertificados->OnClick = [this](ui::TComponent*) { BtnCertificadosClick(); };
  ComboBoxImpressoras->OnSelect = [this](ui::TComponent*) { ComboBoxImpressorasCloseUp(); };
  ui::Chain(OnShow, [this](ui::TComponent*) {
    // The user's preference as the frame loaded it: the server's printer box follows it.
    ComboBoxImpressoras->Items.Clear();
    ComboBoxImpressoras->Items.Add("Impressora Padrão eDoc");
    // The field is read only once a row is known to exist; a closed or empty preference query
    // counts as not using the server's printers.
    const bool usa = Q_UsuarioPreferencias.Active() && !Q_UsuarioPreferencias.IsEmpty() &&
                     Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC")->AsInteger() != 0;
    CheckUtilizaImpressaoEdoc->SetChecked(usa);
    ComboBoxImpressoras->Visible = usa;
  });
  OnCloseQuery = [this](ui::TComponent*, bool& CanClose) {
    // Saved before CanClose is set, so an exception from the Post leaves the handler without
    // confirming the close.
    salvarPreferenciasImpressao();
    CanClose = true;
  };
  // Closing only hides the screen: it lives as long as its owner keeps it.
  OnClose = [this](ui::TComponent*, ui::TCloseAction& Action) {
    FormCloseNativo();
    Action = ui::TCloseAction::caHide;
  };
}

// ---- the server's printers

void TF_eDoc::CheckUtilizaImpressaoEdocClick() {
  const bool marcado = CheckUtilizaImpressaoEdoc->Checked();
  // FindField rather than FieldByName: a missing column gives null, which makes editando false and
  // turns the field writes below off while the box still works.
  auto* usa = Q_UsuarioPreferencias.Active() ? Q_UsuarioPreferencias.FindField("UTILIZA_IMPRESSAO_EDOC") : nullptr;
  const bool editando = usa && Q_UsuarioPreferencias.State() != data::dsBrowse;
  if (!marcado) {
    ComboBoxImpressoras->Items.Clear();
    ComboBoxImpressoras->Visible = false;
    // IMPRESSORA is left alone here and cleared only by salvarPreferenciasImpressao, so ticking
    // the box again before closing can still find the remembered printer.
    if (editando) usa->SetAsInteger(0);
    return;
  }
  ComboBoxImpressoras->Visible = true;
  if (editando) usa->SetAsInteger(1);
  // Rebuilt from scratch so that repeated clicks do not duplicate items. With "LASER1; LASER2;"
  // the list becomes the default at 0, LASER1 at 1 and LASER2 at 2; the blank piece after the last
  // ";" is skipped.
  ComboBoxImpressoras->Items.Clear();
  ComboBoxImpressoras->Items.Add("Impressora Padrão eDoc");
  // The server's printers, separated by ";".
  for (const std::string& nome : GestorEdoc::DividirCampos(Texto(Q_Parametros, "IMPRESSORAS_EDOC"), ';'))
    if (!rtl::Trim(nome).empty()) ComboBoxImpressoras->Items.Add(rtl::Trim(nome));
  const std::string guardada = editando ? Q_UsuarioPreferencias.FieldByName("IMPRESSORA")->AsString() : "";
  // A remembered printer the server no longer lists gives -1 and falls back to item 0, the
  // default.
  const int i = guardada.empty() ? -1 : ComboBoxImpressoras->Items.IndexOf(guardada);
  ComboBoxImpressoras->SetItemIndex(i >= 0 ? i : 0);
}

void TF_eDoc::ComboBoxImpressorasCloseUp() {
  // Writes only into a row already being edited or inserted. Choosing item 0 stores its caption
  // too, which the next tick of the box finds again at index 0.
  if (Q_UsuarioPreferencias.Active() && Q_UsuarioPreferencias.State() != data::dsBrowse)
    Q_UsuarioPreferencias.FieldByName("IMPRESSORA")->SetAsString(ComboBoxImpressoras->Text());
}

void TF_eDoc::salvarPreferenciasImpressao() {
  db::TQuery& q = Q_UsuarioPreferencias;
  // A user who is no employee has no preference row to keep.
  if (!q.Active() || q.State() == data::dsBrowse) return;
  if (CheckUtilizaImpressaoEdoc->Checked()) {
    q.FieldByName("UTILIZA_IMPRESSAO_EDOC")->SetAsInteger(1);
    // An empty box text keeps the printer already in the row; only unticking the box clears it.
    if (!ComboBoxImpressoras->Text().empty()) q.FieldByName("IMPRESSORA")->SetAsString(ComboBoxImpressoras->Text());
  } else {
    q.FieldByName("UTILIZA_IMPRESSAO_EDOC")->SetAsInteger(0);
    q.FieldByName("IMPRESSORA")->Clear();
  }
  // Taken from the query's own parameter, so a newly inserted row belongs to the same user the
  // query was opened for.
  q.FieldByName("ID_ENTIDADE")->SetAsVariant(q.ParamByName("id_entidade").Value());
  q.Post();
}

std::string TF_eDoc::impressoraEdocSelecionada() {
  // Index 0 is the default entry and -1 means nothing selected; both give "", which impressoraTx2
  // passes on as no named printer.
  if (!CheckUtilizaImpressaoEdoc->Checked() || ComboBoxImpressoras->ItemIndex() <= 0) return {};
  return ComboBoxImpressoras->Text();
}

std::string TF_eDoc::ambienteTx2() {
  // The company's environment parameter (2 homologation when not set).
  return Texto(Q_Parametros, "IDENTIFICACAO_AMBIENTE_NFE") == "1" ? "P" : "H";
}

// ---- entry points: the connection and the server's emission mode

void TF_eDoc::prepararFamilia(const std::string& familia) {
  // The MDF-e prepares its own connection, reasons and modes, so nothing below runs for it.
  if (familia == "mdfe") {
    prepararMDFe();
    return;
  }
  configurarConexaoEdoc();
  carregarMotivosContingencia();
  comboModo->Items.Clear();
  if (familia == "cte") {
    for (const char* m : {"Normal", "FS-DA", "SVC-RS", "SVC-SP"}) comboModo->Items.Add(m);
  } else {
    // lerModoServidor selects by position, so the order is fixed: 0 Normal, 1 FS-DA, 2 the
    // company's SVC, 3 EPEC. An empty SVC parameter still takes its place, which keeps EPEC at 3.
    const std::string svc = Texto(Q_Parametros, "SVC");
    for (const std::string& m : {std::string("Normal"), std::string("FS-DA"), svc, std::string("EPEC")})
      comboModo->Items.Add(m);
  }
  // Normal is selected before the server is asked, so it remains when the server fails or reports
  // an unrecognised mode.
  comboModo->SetItemIndex(0);
  lerModoServidor(familia);
  // Must follow lerModoServidor, which may have moved the selection to a contingency mode.
  GroupBoxMotivoContingencia->Visible = comboModo->ItemIndex() > 0;
}

void TF_eDoc::lerModoServidor(const std::string& familia) {
  // An error reply and a failed request end in the same catch: both leave the screen without
  // control, and only a valid reply gives control back.
  try {
    const std::string resposta = getEdoc("/EdocAPIWeb/" + familia + "/modo?getconfig");
    Edoc::validaException(resposta, delimitador);
    // Upper-cased so the comparisons ignore case: a reported "Epec" becomes "EPEC" and selects
    // index 3.
    const std::string modo = rtl::UpperCase(GestorEdoc::ValorConfiguracao(resposta, "ModoOperacao"));
    int i = 0;
    if (modo == "FSDA" || modo == "FS") i = 1;
    else if (modo == "SVCAN" || modo == "SVCRS" || modo == "SVCSP") i = 2;
    else if (modo == "EPEC") i = 3;
    if (i < comboModo->Items.Count()) comboModo->SetItemIndex(i);
    FSemControle = false;
  } catch (const std::exception& e) {
    semComunicacao(e.what());
  }
}

void TF_eDoc::semComunicacao(const std::string& erro) {
  FSemControle = true;
  exibirStatusComunicacao(
      true, "Atenção! Falha de comunicação com o Gestor eDoc! Verifique se ele está ativo. [" + erro + "]");
}

// ---- NF-e through the document server

std::string TF_eDoc::gerarNumeroLote(rtl::TStringList& lote) {
  // The "0" format drops decimals and separators: 1234.0 becomes "NumLote=1234". Each call
  // consumes a sequence number, whether or not the batch is sent.
  const std::string numero = rtl::FormatFloat("0", U_KORDA::ProximoSequencial("KORDA_NFE.SQ_NUMERO_LOTE"));
  lote.Add("NumLote=" + numero);
  return numero;
}

bool TF_eDoc::validarEnvioLoteNFe(db::TQuery&) {
  // Refusal is an exception, so this override never returns false.
  if (retornarNumeracaoAutomatica("NFE") == "1")
    throw rtl::Exception(
        "Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática ativa no "
        "GestorEdoc.");
  return true;
}

std::string TF_eDoc::iniciarLoteNFe(rtl::TStringList& lote) {
  // The number line goes in before the format line, and both before any document. The returned
  // number is later the filter of the batch's consult.
  const std::string numero = gerarNumeroLote(lote);
  lote.Add("Formato=tx2");
  return numero;
}

// The server prints and mails the documents itself: their printer and mail lines go with them.
void TF_eDoc::acrescentarDocumentoLote(rtl::TStringList& lote, const rtl::TStringList& tx2) {
  for (const std::string& linha : tx2.Lines()) lote.Add(linha);
}

void TF_eDoc::transmitirLoteNFe(db::TQuery& rows, const rtl::TStringList& lote, const std::string& numeroLote, int,
                                TRetornoManager& retorno) {
  // The whole batch travels as one form field, URL-encoded because its text contains line breaks
  // and "=". The reply is only checked for an error; the outcomes come from the consult.
  const std::string envio = postEdoc("/EdocAPIWeb/nfe/envia", {"arquivo=" + GestorEdoc::CodificarUrl(lote.Text())});
  Edoc::validaException(envio, delimitador);
  exibirLog("Processando retorno...", ui::clBlack);
  // One consult gives every document of the batch; a document it does not list stays in
  // processing, to be settled by "Resolve".
  const std::string resposta = getEdoc(std::string("/EdocAPIWeb/nfe/consulta?Campos=") + kCamposLote +
                                       "&Visao=TvizNFe&Filtro=lote=" + numeroLote);
  Edoc::validaException(resposta, delimitador);
  const char d = delimitadorEdoc();
  for (const std::string& linha : GestorEdoc::LinhasResposta(resposta)) {
    // The access key is the line's second field, by the company's delimiter.
    const std::vector<std::string> campos = GestorEdoc::DividirCampos(linha, d);
    // With "|" as delimiter, "P1|K1|100|OK" gives the key K1. A line of fewer than three pieces
    // gives an empty key.
    const std::string chave = campos.size() > 2 ? campos[1] : std::string();
    try {
      aplicarRetornoLote(
          rows, chave,
          [&](int id, const std::string& modo, TRetornoManager& saida) {
            // False reads the line already at hand instead of consulting again. The lambda holds
            // chave and linha by reference, so it must run before this iteration ends.
            montarRetornoNFe(id, chave, saida, false, modo, linha);
          },
          retorno);
    } catch (const std::exception& e) {
      // The first failure ends the loop, so the reply lines after it are not applied by this call.
      throw rtl::Exception(e.what());
    }
  }
}

void TF_eDoc::converterRetornoNFe(const std::string& linha, TRetornoManager& retorno, double id) {
  try {
    // The kind comes from the screen, not from the line, so the document's own tab must be showing
    // when its line is read. The first match wins and NF-e is the fallback.
    const GestorEdoc::TListaLinha lista = abaMDFeVisivel()                 ? GestorEdoc::TListaLinha::MDFe
                                          : contextoCTe()                  ? GestorEdoc::TListaLinha::CTe
                                          : abaMostrada(TabSheetNFSe)      ? GestorEdoc::TListaLinha::NFSe
                                                                           : GestorEdoc::TListaLinha::NFe;
    TRetornoManager r = GestorEdoc::LerLinhaDocumento(linha, delimitadorEdoc(), id, lista);
    if (!r.situacao.empty())
      r.descricaoSituacao =
          lista == GestorEdoc::TListaLinha::NFSe ? r.situacao : retornarDescricaoSituacao(r.situacao);
    // Assigned last, so a line that fails to parse leaves the caller's record untouched.
    retorno = r;
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Atenção! O Gestor eDoc encontrou problemas com este documento! Verifique! ") +
                         "\r" + e.what());
  }
}

void TF_eDoc::montarRetornoNFe(int id, const std::string& chave, TRetornoManager& retorno, bool consultar,
                               const std::string& modo, const std::string& linha) {
  TRetornoManager r;
  // With consultar the record comes from a fresh query by key, yet linha still goes to
  // montarRetornoContingencia below.
  if (consultar) consultarDocumento(chave, r, id);
  else converterRetornoNFe(linha, r, id);
  montarRetornoContingencia(id, linha, r, modo, retorno);
}

void TF_eDoc::consultarNFe(const std::string& chave, double id, TRetornoManager& retorno) {
  const std::string resposta =
      getEdoc(std::string("/EdocAPIWeb/nfe/consulta?limite=1&Campos=") + kCamposChave + "&Filtro=chave=" + chave);
  Edoc::validaException(resposta, delimitador);
  const std::vector<std::string> linhas = GestorEdoc::LinhasResposta(resposta);
  // A reply without lines is handed on as an empty string, since front() on an empty vector is
  // undefined.
  converterRetornoNFe(linhas.empty() ? std::string() : linhas.front(), retorno, id);
}

TRetornoManager TF_eDoc::resolverNoTransporte(int id, const std::string& chave, const TRetornoManager& resposta) {
  const std::string& s = resposta.situacao;
  // Only unsettled states go to the server; any other, such as a rejection already read, is
  // returned as it came without a request.
  if (!(s == "P" || s.empty() || s == "REGISTRADA" || s == "ENVIADA" || s == "RECEBIDA")) return resposta;
  exibirLog("Setando parâmetros ...", ui::clBlack);
  // Outside the try on purpose of order: a communication failure leaves from here, so the invoice
  // is neither discarded nor put back to typing.
  const std::string r = resolverNoServidor("nfe", "NFe", chave);
  exibirLog("Resolvendo NFe...", ui::clBlack);
  try {
    Edoc::validaException(r, delimitador);
  } catch (const std::exception& e) {
    const std::string m = e.what();
    if (!Contem(m, "EvizManNFeHandleNotFoundException") && !Contem(rtl::UpperCase(m), "CERTIFICADO VENCIDO")) {
      // For these two errors the discard and the reset of the emission form are skipped. Otherwise
      // the discard comes first: if it raises, the invoice does not return to typing while the
      // server may still hold it.
      descartarNFe(chave, id);
      Edoc::setarFormaEmissaoNFe(id, 1, retornarMotivoContingencia());
    }
    setarSituacaoNFeDigitacao(id);
    throw;
  }
  TRetornoManager novo;
  // An accepted resolve is followed by a new consult (true), so the record returned reflects the
  // state after it rather than the one in resposta.
  montarRetornoNFe(id, chave, novo, true, "", r);
  return novo;
}

void TF_eDoc::descartarNFe(const std::string& chave, double) { descartarNoServidor("nfe", "NFe", chave); }

std::string TF_eDoc::resolverNoServidor(const std::string& familia, const std::string& documento,
                                        const std::string& chave) {
  try {
    // Returns the raw reply unchecked. The caller validates it, which keeps a refusal by the
    // server apart from a failure to reach it.
    return postEdoc("/EdocAPIWeb/" + familia + "/resolve", {"chaveNota=" + GestorEdoc::CodificarUrl(chave)});
  } catch (const std::exception& e) {
    throw rtl::Exception("Falha de comunicação com o Gestor eDoc ao resolver a " + documento +
                         "; ela continua em processamento.\r" + e.what());
  }
}

void TF_eDoc::descartarNoServidor(const std::string& familia, const std::string& documento, const std::string& chave) {
  try {
    const std::string r =
        postEdoc("/EdocAPIWeb/" + familia + "/descarta", {"chaveNota=" + GestorEdoc::CodificarUrl(chave)});
    // Checked inside the try, so unlike the resolve, a refusal and a lost connection raise the
    // same message.
    Edoc::validaException(r, delimitador);
  } catch (const std::exception& e) {
    throw rtl::Exception("Problemas ao descartar " + documento + " do Gestor e-Doc!" + e.what());
  }
}

void TF_eDoc::gravarXmlAutorizada(const TRetornoManager& r) {
  std::string xml = r.xmlDestinatario;
  try {
    // Fetched only when the record carries no XML, which spares a request for batch lines that
    // already brought it.
    if (xml.empty()) xml = getEdoc("/EdocAPIWeb/nfe/xml?ChaveNota=" + r.chaveAcesso);
  } catch (const std::exception& e) {
    // The authorisation stands; the XML is fetched again by the export or the next resolve.
    exibirLog(std::string("Não foi possível obter o XML da NFe no Gestor eDoc: ") + e.what(), ui::clRed);
    return;
  }
  // An error answer is not stored as if it were the XML; two blanks take its place.
  if (Edoc::validaExceptionSemRetornarExcecao(xml)) xml = "  ";
  Edoc::setarXmlNFe(r.id_documento, xml);
}

std::vector<std::pair<std::string, std::string>> TF_eDoc::SqlDaTela() { return SqlDoMDFeServidor(); }

// ---- the controller's maker

void RegistrarGerenciadorServidor() {
  // Only registers the maker; the screen is created when the controller calls it. The Application
  // owns the screen, so the returned pointer carries no ownership.
  U_ControleEdoc::RegistrarGerenciadorServidor(
      []() -> Edoc::IImplementsEdoc* { return ui::Create<TF_eDoc>(ui::Application()); });
}

}  // namespace U_eDoc
