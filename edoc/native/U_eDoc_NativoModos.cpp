// Emission modes of the native manager (the mode box per document kind, the component's operating
// mode, the contingency motives), the service status of each kind, the EPEC control strip and
// timer, and the certificate-expiry warning with the communication-status panel.
#include <algorithm>
#include <string_view>

#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "edoc/control/U_eDocContingenciaEPEC.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

namespace {

// The states whose NF-e contingency service is SVC-AN, and those served by SVC-RS.
constexpr std::string_view kUfsSvcAN = "AC, AL, AP, CE, DF, ES, MG, PA, PB, PI, RJ, RN, RO, RR, RS, SC, SE, SP, TO";
// Between them the two NF-e lists hold the 27 federative units once each, so carregarModosNFe adds
// at most one SVC item for a state.
constexpr std::string_view kUfsSvcRS = "AM, BA, GO, MA, MS, MT, PE, PR";
// The CT-e's: SVC-SP, and SVC-RS.
constexpr std::string_view kUfsCTeSvcSP = "AP, PE, RR, SP, PR, MG";
// The two CT-e lists do not overlap either: 6 states go to SVC-SP and 21 to SVC-RS. MG is SVC-AN
// for an NF-e but SVC-SP for a CT-e, so the lists of one kind cannot serve the other.
constexpr std::string_view kUfsCTeSvcRS =
    "AC, AL, AM, BA, CE, DF, ES, GO, MA, PA, PB, PI, RJ, RN, RO, SC, SE, TO, MT, MS, RS";

// A state is looked up as its two letters inside the list text.
bool NaLista(std::string_view lista, const std::string& uf) {
  // The size test keeps out an empty text, which find would locate at position 0. Entries are
  // parted by a comma and a space, so two letters can match a whole entry but not a pair that runs
  // from one state into the next.
  return uf.size() == 2 && lista.find(uf) != std::string_view::npos;
}

// The suffix changes the item's text, so a disabled "FS-DA (Desabilitado)" no longer equals the
// "FS-DA" that the retornarFormaEmissao methods compare with.
constexpr const char* kDesabilitado = " (Desabilitado)";
constexpr const char* kSemStatus = "Não foi possível verificar o status do serviço";

// For this country code consultarStatusFacade and atualizarStatusServicoNFe leave without a query.
// A null code counts as any other country, so the status is queried.
bool PaisSemStatus() {
  rtl::Variant pais = U_KORDA::ValorConfiguracao("CODIGO_PAIS_EMPRESA");
  return !pais.IsNull() && rtl::VarToStr(pais) == "5860";
}

// The status code and reason of a status answer; the label text for it.
std::string TextoStatus(const std::string& resposta, std::string& codigo) {
  // codigo is an output for the caller, which decides by it whether to ask the contingency
  // service. "107" gives the fixed text; any other code shows the reason that came in the answer.
  U_KORDA::TRetornoManager r;
  U_RetornoEdoc::lerRetornoStatusServico(resposta, r);
  codigo = r.situacao;
  return codigo == "107" ? std::string("Serviço em operação") : r.descricaoRetorno;
}

// Reads a number without raising: a closed query, a missing field and a null all give padrao. An
// ATIVA_CONTROLE_EPEC left null therefore reads as 0, which is control off.
int Inteiro(db::TQuery& q, const char* campo, int padrao = 0) {
  auto* f = q.Active() ? q.FindField(campo) : nullptr;
  return f && !f->IsNull() ? static_cast<int>(f->AsInteger()) : padrao;
}

}  // namespace

// ---- mode lists

std::string TF_eDoc_Nativo::ufEmpresa() {
  // The UF of the parameters goes first and the NF-e component's is the fallback. With neither the
  // result is empty, NaLista refuses it and the mode list gets no SVC item.
  if (Q_Parametros.Active() && !Q_Parametros.IsEmpty())
    if (auto* f = Q_Parametros.FindField("UF"); f && !f->AsString().empty()) return f->AsString();
  return fvizNFe ? fvizNFe->GetUF() : std::string();
}

// "Normal" has to stay at index 0, the position comboModoCloseUp goes back to. For a UF in neither
// list no SVC item is added and Label22 keeps the caption it had.
void TF_eDoc_Nativo::carregarModosNFe() {
  const std::string uf = ufEmpresa();
  comboModo->Items.Clear();
  comboModo->Items.Add("Normal");
  if (NaLista(kUfsSvcAN, uf)) {
    comboModo->Items.Add("SVC-AN");
    Label22->Caption = "Situação SVC-AN";
  } else if (NaLista(kUfsSvcRS, uf)) {
    comboModo->Items.Add("SVC-RS");
    Label22->Caption = "Situação SVC-RS";
  }
  comboModo->Items.Add("EPEC");
  // Tag holds the index of the last accepted item, and comboModoChange returns to it when a
  // disabled item is picked. A fresh list starts at 0, "Normal".
  comboModo->Tag = 0;
}

void TF_eDoc_Nativo::carregarModosCTe() {
  std::string uf = ufEmpresa();
  // The CT-e component's own UF wins over the one in the parameters. verificarStatusServicoCTe
  // uses the same rule, so the mode offered and the service queried belong to the same state.
  if (fvizCTe && !fvizCTe->GetUF().empty()) uf = fvizCTe->GetUF();
  comboModo->Items.Clear();
  comboModo->Items.Add("Normal");
  // FS-DA has to stay at index 1: the disabling call at the end of this method and the
  // server-screen test in retornarFormaEmissao both find it by position, not by text.
  comboModo->Items.Add("FS-DA");
  if (NaLista(kUfsCTeSvcSP, uf)) {
    comboModo->Items.Add("SVC-SP");
    Label22->Caption = "Situação SVC-SP";
  }
  if (NaLista(kUfsCTeSvcRS, uf)) {
    comboModo->Items.Add("SVC-RS");
    Label22->Caption = "Situação SVC-RS";
  }
  comboModo->Items.Add("EPEC");
  comboModo->Items.Add("NFF");
  comboModo->Tag = 0;
  if (!vPermiteContigenciaFSDA) desabilitarItemModo(*comboModo, 1, true);
}

void TF_eDoc_Nativo::carregarModosMDFe() {
  // "Contingência" has to stay at index 1, because retornarFormaEmissaoMDFe goes by the index and
  // not by the accented text.
  comboModo->Items.Clear();
  comboModo->Items.Add("Normal");
  comboModo->Items.Add("Contingência");
  comboModo->Tag = 0;
}

void TModosNativo::carregarModosNFCe() {
  // The NFS-e list is loaded through this method too, so an item added here would also show for
  // NFS-e.
  t_.comboModo->Items.Clear();
  t_.comboModo->Items.Add("Normal");
  t_.comboModo->Tag = 0;
}

void TModosNativo::carregarModosNFSe() { carregarModosNFCe(); }

void TF_eDoc_Nativo::desabilitarItemModo(ui::TComboBox& box, int indice, bool aplicar) {
  // An item already marked keeps its one suffix.
  if (!aplicar || indice < 0 || indice >= box.Items.Count() || box.Items.Objects(indice) == 1) return;
  // The text is changed by deleting and inserting the item, which can disturb the selection, so
  // the chosen index is kept here and set again at the end.
  const int escolhido = box.ItemIndex();
  const std::string texto = box.Items.Strings(indice) + kDesabilitado;
  box.Items.Delete(indice);
  // The 1 stored with the item is the mark comboModoChange looks for, and the guard above tests it
  // so the suffix is not added twice. "FS-DA" at index 1 becomes "FS-DA (Desabilitado)", still at
  // index 1.
  box.Items.Insert(indice, texto, 1);
  // When the item being disabled is the chosen one, it can no longer serve as the last accepted
  // item. With -1 comboModoChange falls back to no selection.
  if (escolhido == indice) box.Tag = -1;
  box.SetItemIndex(escolhido);
}

bool TF_eDoc_Nativo::permiteContingenciaFSDA(int empresa) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT NVL(PERMITE_CONTIGENCIA_FSDA, 1) PERMITE FROM KORDA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa");
  q.ParamByName("codigo_empresa").SetAsInteger(empresa);
  q.Open();
  // Permission is the default: a company without a parameter row, or with a null value, may use
  // FS-DA. A stored value other than 1 forbids it.
  return q.IsEmpty() || Inteiro(q, "PERMITE", 1) == 1;
}

void TF_eDoc_Nativo::carregarMotivosContingencia() {
  // Closed parameters, or parameters without this column, pass an empty text on, which leaves the
  // motive box empty instead of raising.
  carregarMotivosContingencia(Q_Parametros.Active() && Q_Parametros.FindField("EDOC_MOTIVOS_CONTINGENCIA")
                                  ? Q_Parametros.FieldByName("EDOC_MOTIVOS_CONTINGENCIA")->AsString()
                                  : std::string());
}

void TF_eDoc_Nativo::carregarMotivosContingencia(const std::string& motivos) {
  ComboBoxMotivoContingencia->Items.Clear();
  std::size_t inicio = 0;
  // Each turn takes the text up to the next ";" or the end, and blank pieces are dropped. In
  // "A;;B" the pieces start at 0, 2 and 3: "A" is added, the empty one skipped, "B" added, and the
  // start then moves to 5, past the size of 4, which ends the loop.
  while (inicio <= motivos.size()) {
    const std::size_t fim = std::min(motivos.find(';', inicio), motivos.size());
    const std::string motivo = rtl::Trim(motivos.substr(inicio, fim - inicio));
    if (!motivo.empty()) ComboBoxMotivoContingencia->Items.Add(motivo);
    inicio = fim + 1;
  }
  // No motive is preselected, so retornarMotivoContingencia does not hand on a reason the user did
  // not pick.
  ComboBoxMotivoContingencia->SetItemIndex(-1);
}

// ---- the current mode

void TF_eDoc_Nativo::retornarFormaEmissao(Edoc::TFormaEmissao& forma) {
  const std::string t = comboModo->Text();
  // A text that matches none of the names below, an empty selection included, comes out as code 1,
  // Normal. The motive is read for Normal as well.
  forma = Edoc::TFormaEmissao{};
  // The server screen's second item is FS-DA whatever its text (disabled or not).
  if (t == "FS-DA" || (servidorEdoc() && comboModo->ItemIndex() == 1)) forma = {5, "FS-DA", ""};
  else if (t == "SVC-AN") forma = {6, "SVC-AN", ""};
  else if (t == "SVC-RS") forma = {7, "SVC-RS", ""};
  else if (t == "EPEC") forma = {4, "EPEC", ""};
  else forma = {1, "Normal", ""};
  forma.MotivoContingencia = retornarMotivoContingencia();
}

Edoc::TFormaEmissao TF_eDoc_Nativo::retornarFormaEmissaoCTe() {
  const std::string t = comboModo->Text();
  // The codes belong to the kind of document: EPEC is 2 here and 4 in retornarFormaEmissao, so a
  // code cannot be carried from one to the other. A disabled FS-DA item does not match its name
  // and gives Normal.
  Edoc::TFormaEmissao f{1, "Normal", ""};
  if (t == "FS-DA") f = {5, "FS-DA", ""};
  else if (t == "SVC-RS") f = {7, "SVC-RS", ""};
  else if (t == "SVC-SP") f = {8, "SVC-SP", ""};
  else if (t == "EPEC") f = {2, "EPEC", ""};
  else if (t == "NFF") f = {3, "NFF", ""};
  f.MotivoContingencia = retornarMotivoContingencia();
  return f;
}

Edoc::TFormaEmissao TF_eDoc_Nativo::retornarFormaEmissaoMDFe() {
  // The description is the unaccented "CONTINGENCIA" because alterarModoMDFe looks the mode up by
  // exactly that name.
  Edoc::TFormaEmissao f = comboModo->ItemIndex() == 1 ? Edoc::TFormaEmissao{2, "CONTINGENCIA", ""}
                                                      : Edoc::TFormaEmissao{1, "NORMAL", ""};
  f.MotivoContingencia = retornarMotivoContingencia();
  return f;
}

std::string TF_eDoc_Nativo::retornarMotivoContingencia() { return ComboBoxMotivoContingencia->Text(); }

// ---- choosing and applying a mode

void TF_eDoc_Nativo::comboModoChange() {
  // With FS-DA permitted there is no disabled item to guard, so neither Tag nor the flag is kept
  // up to date.
  if (vPermiteContigenciaFSDA) return;
  const int i = comboModo->ItemIndex();
  if (i >= 0 && comboModo->Items.Objects(i) == 1) {
    // The selection is put back at once, so the flag is what tells comboModoCloseUp that a
    // disabled item was picked.
    fModoDesabilitadoEscolhido = true;
    comboModo->SetItemIndex(comboModo->Tag);
  } else {
    comboModo->Tag = i;
  }
}

void TF_eDoc_Nativo::comboModoCloseUp() {
  const bool desabilitado = fModoDesabilitadoEscolhido;
  // The flag is cleared before the message and the Abort below, otherwise the next closing of the
  // list would be refused as well.
  fModoDesabilitadoEscolhido = false;
  // The prefix test catches an FS-DA item with or without its suffix, even when comboModoChange
  // did not raise the flag.
  if (!vPermiteContigenciaFSDA && (desabilitado || comboModo->Text().rfind("FS-DA", 0) == 0)) {
    comboModo->SetItemIndex(0);
    comboModo->Tag = 0;
    ui::MessageDlg("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.", ui::TMsgDlgType::mtWarning,
                   ui::mbOK);
    rtl::Abort();
  }
  if (ui::MessageDlg("Deseja realmente mudar o Modo de Transmissão?", ui::TMsgDlgType::mtConfirmation,
                     ui::mbYes | ui::mbNo) == ui::mrYes)
    Modos().aplicarModoEmissao();
}

void TModosNativo::aplicarModoEmissao() {
  // CT-e is tested first, then MDF-e; whatever is left is handled as NF-e.
  if (t_.contextoCTe()) {
    t_.alterarModoCTe(t_.retornarFormaEmissaoCTe().descricao);
  } else if (t_.abaMDFeVisivel()) {
    t_.alterarModoMDFe(t_.retornarFormaEmissaoMDFe().descricao);
  } else {
    Edoc::TFormaEmissao f;
    t_.retornarFormaEmissao(f);
    alterarModoNFe(f.descricao);
    // The timer is set after the mode because this call may end in Abort when no interval is
    // configured; by then the component already has its new mode.
    t_.HabilitarControleContingenciaEPEC(true);
  }
}

namespace {
// Sets the mode by name on the component, shows the motive box in every contingency mode (a CT-e in
// FS-DA carries its reason too: dhCont and xJust go together, and the send asks for it) and tells
// the user.
template <class C>
void AlterarModo(TF_eDoc_Nativo& tela, C* componente, const std::string& nome,
                 std::initializer_list<std::pair<const char*, int>> modos) {
  try {
    if (!componente) throw rtl::Exception("Componente não disponível nesta instalação.");
    const std::string n = rtl::UpperCase(nome);
    // A name outside the list sets nothing: FS-DA for an NF-e has no entry, so the component keeps
    // its mode.
    for (const auto& [texto, modo] : modos)
      if (n == texto) {
        componente->SetModoOperacao(modo);
        // Going back to normal clears the motive, so an old reason does not travel with the stamps
        // made afterwards.
        if (modo == 0) tela.ComboBoxMotivoContingencia->SetItemIndex(-1);
      }
    // The mode is read back from the component, so the motive box and the message follow what it
    // is really set to and not the name asked for.
    const int modo = componente->GetModoOperacao();
    tela.GroupBoxMotivoContingencia->Visible = modo != 0;
    if (modo != 0)
      ui::MessageDlg("Modo de Emissão alterado com sucesso para Contingência " + nome + "\r" +
                         "Informe o Motivo da Contingência.",
                     ui::TMsgDlgType::mtInformation, ui::mbOK);
    else
      ui::MessageDlg("Modo de Emissão alterado com sucesso para Normal", ui::TMsgDlgType::mtInformation, ui::mbOK);
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!") +
                       "\r" + e.what(),
                   ui::TMsgDlgType::mtError, ui::mbOK);
  }
}
}  // namespace

void TModosNativo::alterarModoNFe(const std::string& nome) {
  AlterarModo(t_, t_.fvizNFe.get(), nome,
              {{"NORMAL", Edoc::moNormal}, {"EPEC", Edoc::moEPEC}, {"SVC-AN", Edoc::moSVCAN}, {"SVC-RS", Edoc::moSVCRS}});
}

void TF_eDoc_Nativo::alterarModoCTe(const std::string& nome) {
  AlterarModo(*this, fvizCTe.get(), nome,
              {{"NORMAL", Edoc::moCTeNormal},
               {"FS-DA", Edoc::moFSDA},
               {"SVC-SP", Edoc::moSVCSP},
               {"SVC-RS", Edoc::moCTeSVCRS},
               {"EPEC", Edoc::moCTeEPEC},
               {"NFF", Edoc::moNFF}});
}

void TF_eDoc_Nativo::alterarModoMDFe(const std::string& nome) {
  AlterarModo(*this, fvizMDFe.get(), nome, {{"NORMAL", Edoc::moMDFeNormal}, {"CONTINGENCIA", Edoc::moContingencia}});
}

void TF_eDoc_Nativo::setarFormaEmissaoNFe(int id, int codigo, const std::string&) {
  // The motive shown on the screen travels with every stamp.
  Edoc::setarFormaEmissaoNFe(id, codigo, retornarMotivoContingencia());
}

// ---- service status

void TF_eDoc_Nativo::consultarStatusFacade() {
  if (PaisSemStatus()) return;
  // The order decides: the MDF-e tab first, then the CT-e context, then the NFC-e flag, with NF-e
  // as the rest.
  if (abaMDFeVisivel()) atualizarStatusServicoMDFe();
  else if (contextoCTe()) consultarStatusServicoCTe();
  else if (FIs_NFCe) Modos().verificarStatusServicoNFCe();
  else Modos().atualizarStatusServicoNFe();
}

void TF_eDoc_Nativo::btnAtualizaStatusClick() { consultarStatusFacade(); }

namespace {
// The status of the component's normal service into one label and of the contingency service (when
// asked) into the other; the component's mode comes back as it was.
template <class C>
std::string ConsultarStatus(TF_eDoc_Nativo& tela, C& componente, ui::TLabel& label) {
  std::string codigo;
  try {
    const std::string resposta = componente.StatusDoServico();
    // Each answer also passes the expiry check, which shows or hides the communication panel, so
    // the panel follows the last answer received.
    tela.verificarCertificadoVencido(resposta);
    label.Caption = TextoStatus(resposta, codigo);
  } catch (const std::exception&) {
    label.Caption = kSemStatus;
    // An empty code is not "107", so after a failed query StatusComContingencia goes on to the
    // contingency service even when sempre is false.
    codigo.clear();
  }
  return codigo;
}

template <class C>
void StatusComContingencia(TF_eDoc_Nativo& tela, C* componente, int modoContingencia, bool sempre,
                           const char* semServico) {
  if (!componente) {
    tela.lblSefaz->Caption = kSemStatus;
    return;
  }
  // The component answers for the service of its current mode, so the query has to switch it to 0
  // and later to the contingency mode. The mode found here is put back at the end.
  int lembrado = 0;
  try {
    lembrado = componente->GetModoOperacao();
    componente->SetModoOperacao(0);
  } catch (const std::exception&) {
    tela.lblSefaz->Caption = kSemStatus;
    return;
  }
  const std::string codigo = ConsultarStatus(tela, *componente, *tela.lblSefaz);
  // With sempre false, as for NF-e, an answer of 107 saves the second query. With sempre true the
  // contingency service is asked whatever the first answer was.
  if (codigo == "107" && !sempre) {
    // A negative modoContingencia in the next branch means the state has no such service; the
    // label then gets the text in semServico.
    tela.lblScan->Caption = "Status do serviço não consultado - SEFAZ em Operação";
  } else if (modoContingencia < 0) {
    tela.lblScan->Caption = semServico;
  } else {
    try {
      componente->SetModoOperacao(modoContingencia);
      ConsultarStatus(tela, *componente, *tela.lblScan);
    } catch (const std::exception&) {
      tela.lblScan->Caption = kSemStatus;
    }
  }
  try {
    componente->SetModoOperacao(lembrado);
  } catch (const std::exception&) {
  }
}
}  // namespace

void TModosNativo::verificarStatusServicoNFe() {
  const std::string uf = t_.ufEmpresa();
  // A UF outside the SVC-AN list, an empty one included, is asked at SVC-RS. The contingency
  // service is queried just when the normal one does not answer 107.
  StatusComContingencia(t_, t_.fvizNFe.get(), NaLista(kUfsSvcAN, uf) ? Edoc::moSVCAN : Edoc::moSVCRS, false, "");
}

void TModosNativo::verificarStatusServicoCTe() {
  std::string uf = t_.ufEmpresa();
  if (t_.fvizCTe && !t_.fvizCTe->GetUF().empty()) uf = t_.fvizCTe->GetUF();
  // The -1 stands for a UF in neither list and makes the label say that the state has no such
  // server.
  const int modo = NaLista(kUfsCTeSvcSP, uf) ? Edoc::moSVCSP : NaLista(kUfsCTeSvcRS, uf) ? Edoc::moCTeSVCRS : -1;
  StatusComContingencia(t_, t_.fvizCTe.get(), modo, true, "UF não possui servidor de SCAN");
}

void TModosNativo::verificarStatusServicoMDFe() {
  StatusComContingencia(t_, t_.fvizMDFe.get(), Edoc::moContingencia, true, "");
}

void TModosNativo::verificarStatusServicoNFCe() {
  if (!t_.fvizNFCe) {
    t_.lblSefaz->Caption = kSemStatus;
    return;
  }
  // The component's mode is not touched here, and the contingency label keeps its text, since no
  // second service is asked.
  ConsultarStatus(t_, *t_.fvizNFCe, *t_.lblSefaz);
}

namespace {
template <class C>
void AtualizarStatus(TF_eDoc_Nativo& tela, C* componente, const std::function<void()>& verificar, bool epec) {
  try {
    // The button is left disabled on return. atualizarStatusServicoNFe and
    // atualizarStatusServicoMDFe test it first, so while it is off further calls do nothing.
    tela.btnAtualizaStatus->Enabled = false;
    tela.exibirLog("Consultando Status do Serviço...", ui::clBlack);
    verificar();
    // The timer is set just while the certificate is still valid; past that date it keeps its
    // state. With epec true a component in EPEC mode turns the timer off, and any other mode turns
    // it on.
    if (componente && U_KORDA::DataHoraServidor() <= componente->GetVencimentoCertificado())
      tela.TimerAtualizaStatus->Enabled = !epec || componente->GetModoOperacao() != Edoc::moEPEC;
    tela.RichProgresso->Clear();
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}
}  // namespace

void TModosNativo::atualizarStatusServicoNFe() {
  if (PaisSemStatus() || !t_.btnAtualizaStatus->Enabled) return;
  Edoc::TFormaEmissao forma;
  t_.retornarFormaEmissao(forma);
  // In FS-DA and EPEC no status is queried, and the button and timer stay as they are.
  if (forma.descricao == "FS-DA" || forma.descricao == "EPEC") return;
  t_.consultarStatusServicoNFe();
}

void TF_eDoc_Nativo::consultarStatusServicoNFe() {
  AtualizarStatus(*this, fvizNFe.get(), [this] { Modos().verificarStatusServicoNFe(); }, true);
}

void TF_eDoc_Nativo::atualizarStatusServicoMDFe() {
  if (!btnAtualizaStatus->Enabled) return;
  AtualizarStatus(*this, fvizMDFe.get(), [this] { Modos().verificarStatusServicoMDFe(); }, false);
}

// ---- EPEC control

void TF_eDoc_Nativo::HabilitarControleContingenciaEPEC(bool Habilitar) {
  if (!Q_Parametros.Active()) abrirParametros();
  if (Inteiro(Q_Parametros, "ATIVA_CONTROLE_EPEC") == 1) {
    const int intervalo = Inteiro(Q_Parametros, "CONTROLE_EPEC_INTERVALO");
    // Zero also stands for a null interval. The timer is stopped before the message, and the Abort
    // ends the caller's action too.
    if (intervalo == 0) {
      TimerStandBy->Enabled = false;
      ui::MessageDlg(
          "Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor Verique!",
          ui::TMsgDlgType::mtWarning, ui::mbOK);
      rtl::Abort();
    }
    // The parameter is in minutes and the timer in milliseconds: 5 gives 300000.
    TimerStandBy->Interval = intervalo * 60000;
    TimerStandBy->Enabled = Habilitar;
  } else {
    TimerStandBy->Enabled = false;
  }
}

void TModosNativo::TrataIndicadoresContingencia(const Edoc::TFormaEmissao& forma) {
  if (!t_.Q_Parametros.Active()) t_.abrirParametros();
  // Outside normal mode, or with the control off, the method leaves without touching the panel, so
  // it keeps what it last showed.
  if (forma.codigo != 1 || Inteiro(t_.Q_Parametros, "ATIVA_CONTROLE_EPEC") != 1) return;
  db::TQuery q("Data_Base");
  // Characters 21 and 22 of the access key are the document model, so '55' leaves NF-e alone. The
  // count takes those still in processing that were issued in EPEC, code 4.
  q.SQL.SetText(
      "SELECT COUNT(*) QTDE FROM KORDA_NFE.NOTA_FISCAL\n"
      " WHERE CODIGO_EMPRESA = :codigo_empresa AND CHAVE_ACESSO IS NOT NULL\n"
      "   AND SUBSTR(CHAVE_ACESSO, 21, 2) = '55' AND SITUACAO = 'P' AND FORMA_EMISSAO = '4'");
  q.ParamByName("codigo_empresa").SetAsInteger(t_.empresaListaAtiva());
  q.Open();
  const int qtde = Inteiro(q, "QTDE");
  std::string texto = "Documentos em Contingência não Autorizados: %s (Transmitir)";
  // The two characters of the mark give way to the count: with 3 pending the label reads "não
  // Autorizados: 3 (Transmitir)". With none the panel is hidden and disabled.
  texto.replace(texto.find("%s"), 2, std::to_string(qtde));
  t_.lblTextoDocumentosPendentes->Caption = texto;
  t_.pnlAlerta->Visible = qtde > 0;
  t_.pnlAlerta->Enabled = t_.pnlAlerta->Visible;
}

void TF_eDoc_Nativo::btnContingenciaClick() {
  Edoc::TFormaEmissao forma;
  retornarFormaEmissao(forma);
  // The pending documents are transmitted by the normal service, so the window does not open while
  // another mode is selected.
  if (rtl::UpperCase(forma.descricao) != "NORMAL") {
    ui::MessageDlg("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  auto* f = ui::Create<U_eDocContingenciaEPEC::TF_eDocContingenciaEPEC>(this, &Gerente());
  ui::ShowModalAndFree(f);
}

void TModosNativo::atualizarContingencia() {
  Edoc::TFormaEmissao forma;
  t_.retornarFormaEmissao(forma);
  TrataIndicadoresContingencia(forma);
}

// ---- certificate

std::string TF_eDoc_Nativo::vencimentoCertificado(const std::string& tipo) {
  Edoc::IComponenteFiscal* c = tipo == "cte"    ? static_cast<Edoc::IComponenteFiscal*>(fvizCTe.get())
                               : tipo == "mdfe" ? static_cast<Edoc::IComponenteFiscal*>(fvizMDFe.get())
                               : tipo == "nfe"  ? static_cast<Edoc::IComponenteFiscal*>(fvizNFe.get())
                                                : nullptr;
  // An absent component, or a tipo other than the three above, gives an empty text, which
  // VerificaVencimentoCertificado reports as a date not found.
  return c ? rtl::FormatDateTime("dd/mm/yyyy", c->GetVencimentoCertificado()) : std::string();
}

std::string TF_eDoc_Nativo::avisoCertificadoNaoLocalizado() const {
  return "Não foi possível localizar o certificado digital. Favor verifique o parâmetro \"caminho do certificado\"!";
}

void TF_eDoc_Nativo::VerificaVencimentoCertificado(const std::string& tipo) {
  lblInfoCertificado->Caption = "";
  try {
    // The warning window is 50 days when the parameters are closed, empty or null in this field.
    const int dias = Q_Parametros.Active() && !Q_Parametros.IsEmpty() ? Inteiro(Q_Parametros, "QTD_DIAS_NOTIFICACAO", 50)
                                                                      : 50;
    const std::string data = vencimentoCertificado(tipo);
    if (data.empty()) {
      lblInfoCertificado->Caption = "Data de Validade do Certificado não encontrada!";
      return;
    }
    lblInfoDataCertificado->Caption = data;
    db::TQuery q("Data_Base");
    // Both dates are truncated, so the difference is in whole days and the hour of the day does
    // not matter. The text carries no time, which Oracle reads as midnight.
    q.SQL.SetText(
        "SELECT TRUNC(TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS')) - TRUNC(SYSDATE) DIAS FROM DUAL");
    q.ParamByName("data").SetAsString(data);
    q.Open();
    const data::TField* f = q.IsEmpty() ? nullptr : q.FieldByName("DIAS");
    // A text that is no date gives no days: it is an answer this screen cannot read.
    if (!f || f->IsNull()) throw rtl::Exception("Data de validade do certificado inválida: \"" + data + "\".");
    const int faltam = static_cast<int>(f->AsFloat());
    // The limit itself is outside: with 50 configured, 49 days left give the warning and 50 give
    // none. Zero and negative values have messages of their own below.
    if (faltam > 0 && faltam < dias) {
      lblInfoCertificado->Caption = "Faltam " + std::to_string(faltam) + " Dia(s) para vencer o Certificado Digital!";
      lblInfoDataCertificado->Font.Color = ui::clRed;
    } else if (faltam == 0) {
      lblInfoCertificado->Caption = "O Certificado Digital Vence Hoje!";
      lblInfoDataCertificado->Font.Color = ui::clRed;
    } else if (faltam < 0) {
      lblInfoCertificado->Caption = "O Certificado Digital expirou!";
      lblInfoDataCertificado->Font.Color = ui::clRed;
    }
  } catch (const std::exception& e) {
    ui::MessageDlg(avisoCertificadoNaoLocalizado() + "\r" + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

bool TF_eDoc_Nativo::verificarCertificadoVencido(const std::string& retorno) {
  // The search runs on an uppercased copy, while the position is used on the original text, so
  // UpperCase has to keep the length. An empty text has no match and simply hides the panel.
  const std::size_t p = rtl::UpperCase(retorno).find("CERTIFICADO VENCIDO EM");
  if (p == std::string::npos) {
    exibirStatusComunicacao(false, "");
    return false;
  }
  // Takes at most 43 characters from the match: the 22 of the phrase and the 21 after it. A
  // shorter answer gives what there is.
  exibirStatusComunicacao(true, "Atenção! " + retorno.substr(p, 43));
  return true;
}

void TF_eDoc_Nativo::exibirStatusComunicacao(bool exibir, const std::string& mensagem) {
  std::string texto = mensagem;
  // A text of 100 or more goes in small plain type to fit. A shorter one is large and bold, pushed
  // down by two line breaks.
  if (texto.size() > 99) {
    MemoMensagemFalhaComunicacao->Font.Size = 8;
    MemoMensagemFalhaComunicacao->Font.Bold = false;
  } else {
    texto = "\r\n\r\n" + texto;
    MemoMensagemFalhaComunicacao->Font.Size = 12;
    MemoMensagemFalhaComunicacao->Font.Bold = true;
  }
  MemoMensagemFalhaComunicacao->SetText(texto);
  pnlStatusComunicacaoManager->Visible = exibir;
  // The panel takes the place of the progress and document boxes, so buttons and boxes change
  // together with it; showing it without this would leave the actions enabled behind it.
  habilitarBotoes(!exibir, exibir);
  GroupBoxProgresso->Visible = !exibir;
  GroupBoxEdoc->Visible = !exibir;
}

}  // namespace U_eDoc_Nativo
