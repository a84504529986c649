// The manager's tabs: the entry points that prepare one tab and show the screen, the page change,
// the lists' scroll handlers and the selection of the shown list.
#include "edoc/native/U_eDoc_Nativo.h"
#include <algorithm>
#include <chrono>
#include <thread>
#include "edoc/common/ConfiguracaoEdoc.h"
#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/GeradorTx2NFe.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/GeradorTx2NFe.h"
#include "forms/Componentes.h"
#include "frame/U_Erro.h"
#include "frame/U_KORDA.h"
#include "platform/report/Printers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/ListasNativo.h"

namespace U_eDoc_Nativo {

using namespace listas;
using campos::Campo;

namespace {

// A missing column and a null value both read as 0, so callers can test for 1 or fall back on 0
// without checking the field first.
int Inteiro(db::TQuery& q, const char* campo) {
  auto* f = q.FindField(campo);
  return f && !f->IsNull() ? static_cast<int>(f->AsInteger()) : 0;
}

// Puts the id of every ticked row of the list, in the list's order, under IN-list key 1.
void inserirMarcados(db::TQuery& lista, const char* campoId) {
  // A closed list adds nothing. Key 1 is not cleared here: that is left to the caller, otherwise
  // rows of an earlier selection would be mixed in.
  if (!lista.Active()) return;
  for (lista.First(); !lista.Eof(); lista.Next())
    if (Inteiro(lista, "SEL") == 1) U_KORDA::InsereClausulaIn(1, rtl::Variant(lista.FieldByName(campoId)->AsFloat()));
  // The walk moves the list's own cursor and ends on the first row, so the row that was current
  // before the call is not kept.
  lista.First();
}

}  // namespace

// ---- entry points

void TF_eDoc_Nativo::avisar(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

// Hides every page but the given one, then activates it. Pages hidden here can come back later, as
// habilitaEdoc_Nfe_Cte does with the trip tab.
void TF_eDoc_Nativo::mostrarSomenteAba(ui::TTabSheet* aba) {
  for (int i = 0; i < PageControl1->PageCount(); ++i)
    PageControl1->Pages(i)->TabVisible = PageControl1->Pages(i) == aba;
  PageControl1->SetActivePage(aba);
}

// The order of the array is a precedence, and the page on screen plays no part: the first open
// list with rows wins. With a manifest and its trip both open, Q_Romaneio is returned. The
// received-document list comes last, and null means there is no list at all.
db::TQuery* TF_eDoc_Nativo::retornarListaAtiva() {
  for (db::TQuery* q : {&Q_NFe, &Q_Romaneio, &Q_OrdemCompra, &Q_Cte, &Q_Viagem, &Q_NFSe, &Q_MDFe})
    if (q->Active() && !q->IsEmpty()) return q;
  return documentoDestinado() ? &Q_NotasDestinadas : nullptr;
}

// Company whose parameters apply, 0 when no list is active. vCodigoEmpresa serves only lists
// without a CODIGO_EMPRESA column; a column that is there but null gives 0.
int TF_eDoc_Nativo::empresaListaAtiva() {
  db::TQuery* q = retornarListaAtiva();
  if (!q) return 0;
  // A manifest row prefers its own company and falls back when that is null or 0: EMPRESA_ROMANEIO
  // null with CODIGO_EMPRESA 3 gives 3.
  if (q == &Q_Romaneio)
    return Inteiro(*q, "EMPRESA_ROMANEIO") ? Inteiro(*q, "EMPRESA_ROMANEIO") : Inteiro(*q, "CODIGO_EMPRESA");
  if (q->FindField("CODIGO_EMPRESA")) return Inteiro(*q, "CODIGO_EMPRESA");
  return vCodigoEmpresa;
}

// Call it after the tab's list is open, because the company is taken from that list's current row.
void TF_eDoc_Nativo::abrirParametros() {
  Q_Parametros.Close();
  Q_Parametros.ParamByName("codigo_empresa").SetAsInteger(empresaListaAtiva());
  Q_Parametros.Open();
}

void TF_eDoc_Nativo::abrirParametrosVendas() {
  Q_ParametrosVendas.Close();
  Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaListaAtiva());
  Q_ParametrosVendas.Open();
  // Both flags are set again at each opening, so they follow the company of the list and not the
  // one of the previous tab.
  utilizaSistemaMonitoramento = Inteiro(Q_ParametrosVendas, "UTILIZA_MONITORAMENTO_VIAGEM") == 1;
  utilizaIntegracaoSafeTrace = Inteiro(Q_ParametrosVendas, "INTEGRA_SAFE_TRACE") == 1;
}

// Answers false until abrirParametrosVendas has run, so the layout and family decisions that
// depend on it must come after that call.
bool TF_eDoc_Nativo::utilizaNFe() {
  return Q_ParametrosVendas.Active() && !Q_ParametrosVendas.IsEmpty() &&
         Inteiro(Q_ParametrosVendas, "UTILIZA_NFE") == 1;
}

// Without NF-e the certificate and operation panels give way to the print panel, and the form
// shrinks by the height of Panel1: with a panel of 200 it becomes 607 - 200 = 407. alturaComNFe is
// used only in the other case.
void TF_eDoc_Nativo::aplicarLayoutUtilizaNFe(int alturaComNFe) {
  if (!utilizaNFe()) {
    Panel1->Visible = false;
    pnlVerificaCertificado->Visible = false;
    Pnl_Impressao->Visible = true;
    Height = 607 - Panel1->Height;
    BtnCancelaFormulario->Enabled = false;
    return;
  }
  Panel1->Visible = true;
  Pnl_Impressao->Visible = false;
  Height = alturaComNFe;
}

void TModosNativo::mostrarAmbiente(Edoc::IComponenteFiscal* componente) {
  if (!componente) {
    t_.lblAmbiente->Caption = "";
    return;
  }
  // Environment 0 is production; any other value is shown as homologation.
  t_.lblAmbiente->Caption = componente->GetAmbiente() == 0 ? "Produção" : "Homologação";
}

// Operation mode 0 needs no contingency reason, so the group shows only for another mode, and
// never without a component.
void TModosNativo::mostrarMotivoContingencia(Edoc::IComponenteFiscal* componente) {
  t_.GroupBoxMotivoContingencia->Visible = componente && componente->GetModoOperacao() != 0;
}

// The mode box must already be loaded. An empty box gets -1, no selection, instead of an index
// that does not exist.
void TModosNativo::selecionarPrimeiroModo() { t_.comboModo->SetItemIndex(t_.comboModo->Items.Count() > 0 ? 0 : -1); }

void TF_eDoc_Nativo::posicionarImpressao(const std::string& legenda, int esquerda) {
  LblDanfeDacte->Caption = legenda;
  LblDanfeDacte->Left = esquerda;
  btnPreview->Left = esquerda;
  // Reads the preview button's visibility, so callers set that first. At 273 with a preview 75
  // wide, print goes to 273 + 75 + 5 = 353; with the preview hidden, print takes its place at 273.
  btnImprime->Left = btnPreview->Visible ? btnPreview->Left + btnPreview->Width + 5 : esquerda;
}

// Shows one invoice and returns its state after the screen closes. The result keeps its default
// values when no document is found and when a received document is shown.
Edoc::TNFe TF_eDoc_Nativo::gerenciarNFe(int id_nota_fiscal) {
  Edoc::TNFe r;
  mostrarSomenteAba(TabSheetNFe);
  Panel4->Visible = false;
  btnExportaRomaneioExcel->Visible = false;
  btnComprovante->Visible = true;
  Q_NFe.Close();
  Q_NFe.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  Q_NFe.Open();
  // The entry-note screen's invoice may be a received document of the distribution.
  Q_NotasDestinadas.Close();
  if (vIdentificador == kIdentificadorNotaEntrada) {
    Q_NotasDestinadas.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
    Q_NotasDestinadas.Open();
  }
  const bool destinado = documentoDestinado();
  // An empty Q_NFe ends the call only if the note is not a received document either.
  if (Q_NFe.IsEmpty() && !destinado) {
    avisar(servidorEdoc() ? kSemDocumentoProprio : kSemDocumentoNFe);
    Close();
    return r;
  }
  try {
    // NFC-e of the point of sale are the native screen's own (the server screen manages none).
    if (!servidorEdoc() && Inteiro(Q_NFe, "IS_NFCE") == 1) {
      // The flag decides further down between the NFC-e loading and prepararFamilia. The creation
      // function is optional in an installation, hence the test before the call.
      FIs_NFCe = true;
      if (!CriarComponenteNFCe) throw rtl::Exception("Componente NFC-e não disponível nesta instalação.");
      fvizNFCe = CriarComponenteNFCe(Inteiro(Q_NFe, "CODIGO_EMPRESA"));
    }
    abrirParametros();
    abrirParametrosVendas();
    if (destinado) {
      // The server screen prints and previews it through the document server of the list's company.
      if (servidorEdoc()) configurarConexaoEdoc();
      // Received documents leave here: no mode list, service status or guide lookup is prepared
      // for them, and this holds even if Q_NFe has a row.
      mostrarDocumentoDestinado();
      ShowModal();
      return r;
    }
    GroupBoxCancelamento->Visible = Campo(Q_NFe, "SITUACAO") == "C";
    aplicarLayoutUtilizaNFe(605);
    // An entry note of a cattle purchase settlement: its order's ICMS guides block the cancellation.
    if (Campo(Q_NFe, "ORIGEM") == "FE") {
      db::TQuery ordem("Data_Base");
      ordem.SQL.SetText(kSqlOrdemCompraNotaEntrada);
      ordem.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
      ordem.Open();
      // A null order id means there is nothing to look guides up for, so the flag is left
      // untouched.
      if (!ordem.Fields(0)->IsNull())
        V_ExistGuiaRecolhimento =
            Edoc::existeGuiaRecolhimento(ordem.Fields(0)->AsFloat(), Inteiro(Q_NFe, "CODIGO_EMPRESA"));
    }
    // The NFC-e loads its own modes and status and skips the certificate check and the contingency
    // reasons that prepararFamilia brings.
    if (FIs_NFCe) {
      Modos().carregarModosNFCe();
      Modos().selecionarPrimeiroModo();
      Modos().verificarStatusServicoNFCe();
      GroupBoxMotivoContingencia->Visible = false;
      Modos().mostrarAmbiente(fvizNFCe.get());
    } else {
      prepararFamilia("nfe");
    }
    ShowModal();
  } catch (...) {
    // The guide flag belongs to this note alone. It is dropped on failure as well as after a
    // normal close, so the next document does not inherit it.
    V_ExistGuiaRecolhimento = false;
    throw;
  }
  V_ExistGuiaRecolhimento = false;
  // Read only after ShowModal returns, so the caller gets what Q_NFe holds once the user has
  // finished.
  r.id_nota = Inteiro(Q_NFe, "ID_NOTA_FISCAL");
  r.situacao = Campo(Q_NFe, "SITUACAO");
  r.descricao_situacao = Campo(Q_NFe, "SITUACAO_NOTA");
  return r;
}

// Shows the manifest's documents. IN-list key 14 is cleared on every way out, whether the list is
// empty, an exception is thrown or the screen closes normally, so its entries do not reach a later
// query.
void TF_eDoc_Nativo::gerenciarRomaneio() {
  try {
    mostrarSomenteAba(TabSheetRomaneio);
    btnExportaRomaneioExcel->Visible = true;
    btnComprovante->Visible = true;
    Panel4->Visible = true;
    Q_Romaneio.Close();
    Q_Romaneio.Open();
    if (Q_Romaneio.IsEmpty()) {
      U_KORDA::LimpaClausulaIn(14);
      Release();
      return;
    }
    abrirParametros();
    abrirParametrosVendas();
    aplicarLayoutUtilizaNFe(600);
    // Certificate, modes and service status are loaded only for a company that uses NF-e;
    // otherwise the screen just prints.
    if (utilizaNFe()) {
      pnlVerificaCertificado->Visible = true;
      prepararFamilia("nfe");
    }
    Q_Romaneio.First();
    // Called directly for the first manifest because Q_RomaneioAfterOpen records that same number,
    // and Q_RomaneioAfterScroll ignores a manifest already recorded.
    int romaneio = Inteiro(Q_Romaneio, "SEQUENCIAL_ROMANEIO");
    verificarFaturamentoCTeRomaneio(romaneio);
    verificarMDFeRomaneioViagem(romaneio, 0);
    ShowModal();
    carregarModosNFe();
  } catch (...) {
    U_KORDA::LimpaClausulaIn(14);
    throw;
  }
  U_KORDA::LimpaClausulaIn(14);
}

// Common opening of the CT-e and trip tabs. The query must have its text and parameters ready. On
// false the user has been warned and the form released, so the caller must not show it.
bool TF_eDoc_Nativo::abrirListaCTe(ui::TTabSheet* aba, db::TQuery& lista, const char* semDocumento) {
  mostrarSomenteAba(aba);
  LblDanfeDacte->Caption = "DACTE";
  btnDocumentos->Visible = true;
  BtnCertificados->Visible = false;
  btnTermoCompromisso->Visible = false;
  btnComprovante->Visible = false;
  lista.Close();
  lista.Open();
  if (lista.IsEmpty()) {
    avisar(semDocumento);
    Release();
    return false;
  }
  abrirParametros();
  prepararFamilia("cte");
  return true;
}

// Prepares the operation area for one document family; a name other than "mdfe" or "cte" is
// handled as NF-e. The order matters: modes are loaded before the first is selected, and the
// parameters must have been opened by the caller.
void TF_eDoc_Nativo::prepararFamilia(const std::string& familia) {
  if (familia == "mdfe") {
    VerificaVencimentoCertificado(familia);
    carregarMotivosContingencia();
    carregarModosMDFe();
    Modos().selecionarPrimeiroModo();
    Modos().verificarStatusServicoMDFe();
    Modos().mostrarMotivoContingencia(fvizMDFe.get());
    Modos().mostrarAmbiente(fvizMDFe.get());
    return;
  }
  const bool cte = familia == "cte";
  Edoc::IComponenteFiscal* componente = cte ? static_cast<Edoc::IComponenteFiscal*>(fvizCTe.get()) : fvizNFe.get();
  VerificaVencimentoCertificado(familia);
  carregarMotivosContingencia();
  if (cte) carregarModosCTe();
  else carregarModosNFe();
  Modos().selecionarPrimeiroModo();
  if (cte) Modos().verificarStatusServicoCTe();
  else Modos().verificarStatusServicoNFe();
  Modos().mostrarMotivoContingencia(componente);
  Modos().mostrarAmbiente(componente);
}

void TF_eDoc_Nativo::gerenciarViagem() {
  Q_Viagem.Close();
  // habilitaEdoc_Nfe_Cte puts another text into this same query, so the trip's own text is
  // restored before opening.
  Q_Viagem.SQL.SetText(kSqlViagem);
  if (!abrirListaCTe(TabSheetViagem, Q_Viagem, kSemDocumentoViagem)) return;
  Q_Viagem.First();
  // The first argument is a manifest and the second a trip; 0 marks the one that does not apply.
  verificarMDFeRomaneioViagem(0, Inteiro(Q_Viagem, "ID_CTE_VIAGEM"));
  ShowModal();
}

void TF_eDoc_Nativo::gerenciarCTe() {
  if (abrirListaCTe(TabSheetCTe, Q_Cte, kSemDocumentoProprio)) ShowModal();
}

void TF_eDoc_Nativo::gerenciarOrdemCompra(int id_ordem_compra) {
  // Both flags describe this order only: cleared before anything can return early, filled just
  // before the screen shows, and cleared again on success and on failure.
  V_ValidaSigSifApuracaoFechamentoAbate = false;
  V_ExistGuiaRecolhimento = false;
  try {
    mostrarSomenteAba(TabSheetOrdemCompra);
    DBTVOrdemCompraIdNotaFiscal->Visible = false;
    Q_OrdemCompra.Close();
    Q_OrdemCompra.ParamByName("id_ordem_compra_gado").SetAsInteger(id_ordem_compra);
    Q_OrdemCompra.Open();
    Panel4->Visible = true;
    if (Q_OrdemCompra.IsEmpty()) {
      avisar(kSemDocumentoProprio);
      Release();
      return;
    }
    abrirParametros();
    abrirParametrosVendas();
    prepararFamilia("nfe");
    V_ValidaSigSifApuracaoFechamentoAbate = Edoc::verificaApuracaoSigSifFechada(id_ordem_compra);
    V_ExistGuiaRecolhimento = Edoc::existeGuiaRecolhimento(id_ordem_compra, empresaListaAtiva());
    ShowModal();
    Q_OrdemCompra.Edit();
    carregarModosNFe();
  } catch (...) {
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    throw;
  }
  V_ValidaSigSifApuracaoFechamentoAbate = false;
  V_ExistGuiaRecolhimento = false;
}

void TF_eDoc_Nativo::fncSetIdentificador(const std::string& pIdentificador) { vIdentificador = pIdentificador; }

void TF_eDoc_Nativo::fncSetEmitenteCTe(double pEmitente) { FEmitente_CTe = pEmitente; }

void TF_eDoc_Nativo::parametroControleCTe(double vEmitente_CTe) { FEmitente_CTe = vEmitente_CTe; }

// Call it before a tab is opened: pCodigoEmpresa becomes the company empresaListaAtiva uses for
// lists without a company column.
void TF_eDoc_Nativo::parametroControleDataFaturamento(int pParametroDataFaturamento,
                                                      const std::string& pDataFaturamento, int pCodigoEmpresa) {
  vParametroDataFaturamento = pParametroDataFaturamento;
  vDataFaturamento = pDataFaturamento;
  vCodigoEmpresa = pCodigoEmpresa;
}

// ---- page change and scrolling

void TF_eDoc_Nativo::configurarAbaAtiva() {
  ui::TTabSheet* aba = PageControl1->ActivePage();
  if (aba == TabSheetViagem) {
    // With a manifest known, the trip list is rebuilt for it; with 0, the list gerenciarViagem
    // opened stays as it is.
    if (v_sequencial_romaneio_viagem != 0) habilitaEdoc_Nfe_Cte(v_sequencial_romaneio_viagem);
    if (Q_Viagem.Active() && !Q_Viagem.IsEmpty()) {
      // Visibility is settled before posicionarImpressao, which places the print button according
      // to whether the preview shows.
      for (ui::TControl* c : {btnComprovante, btnTermoCompromisso, btnEncerra, BtnCertificados}) c->Visible = false;
      for (ui::TControl* c : {btnDocumentos, btnPreview, btnExporta, btnInutiliza}) c->Visible = true;
      posicionarImpressao("DACTE", 273);
      abrirParametros();
      carregarModosCTe();
      Modos().selecionarPrimeiroModo();
      Modos().mostrarMotivoContingencia(fvizCTe.get());
    }
  } else if (aba == TabSheetRomaneio) {
    for (ui::TControl* c : {btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExporta, btnInutiliza})
      c->Visible = true;
    btnEncerra->Visible = false;
    BtnCertificados->Visible = false;
    posicionarImpressao("DAMDFE", 273);
    abrirParametros();
    carregarModosNFe();
    Modos().selecionarPrimeiroModo();
    Modos().mostrarMotivoContingencia(fvizNFe.get());
  } else if (aba == TabSheetMDFe) {
    // The list as it stands now, under the text and parameters the tab was given.
    if (Q_MDFe.Active()) Q_MDFe.Close();
    // An empty text means the tab was given no query; the list then stays closed and the mode
    // loading below is skipped.
    if (!Q_MDFe.SQL.Text().empty()) Q_MDFe.Open();
    btnEncerra->Visible = true;
    btnExporta->Visible = true;
    for (ui::TControl* c : {btnInserirCondutor, btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview,
                            btnInutiliza, BtnCertificados})
      c->Visible = false;
    posicionarImpressao("DAMDFE", 350);
    // The MDF-e operations read the mode box as the MDF-e's ("Normal", "Contingência"): the list
    // of the page left behind must not stay.
    if (Q_MDFe.Active() && !Q_MDFe.IsEmpty()) {
      abrirParametros();
      carregarMotivosContingencia();
      carregarModosMDFe();
      Modos().selecionarPrimeiroModo();
      Modos().mostrarMotivoContingencia(fvizMDFe.get());
    }
  }
}

void TF_eDoc_Nativo::CopiarChaveAcesso1Click() {
  if (!Q_NFe.Active() || Q_NFe.IsEmpty()) return;
  U_Erro::CopiaParaAreaTransferencia(Q_NFe.FieldByName("CHAVE_ACESSO")->AsString());
}

void TF_eDoc_Nativo::Q_RomaneioAfterOpen() {
  if (auto* f = Q_Romaneio.FindField("VALOR_TOTAL")) f->SetDisplayFormat("#,0.00");
  if (auto* f = Q_Romaneio.FindField("PESO_BRUTO")) f->SetDisplayFormat("#,0.000");
  // Remembers the manifest of the opening row, 0 for an empty list, as the starting point for the
  // comparison in Q_RomaneioAfterScroll.
  v_sequencial_romaneio_selecionado = Q_Romaneio.IsEmpty() ? 0 : Inteiro(Q_Romaneio, "SEQUENCIAL_ROMANEIO");
}

void TF_eDoc_Nativo::Q_RomaneioAfterScroll() {
  if (Q_Romaneio.IsEmpty()) return;
  int romaneio = Inteiro(Q_Romaneio, "SEQUENCIAL_ROMANEIO");
  // Several rows may share a manifest, and moving among them runs no queries: over rows 501, 501,
  // 502 only the third triggers the checks.
  if (romaneio == v_sequencial_romaneio_selecionado) return;
  v_sequencial_romaneio_selecionado = romaneio;
  verificarFaturamentoCTeRomaneio(romaneio);
  verificarMDFeRomaneioViagem(romaneio, 0);
}

void TF_eDoc_Nativo::Q_ViagemAfterScroll() {
  // While the manifest tab is in front, its own scrolling reopens Q_Viagem; without this exit that
  // would replace the manifest's MDF-e check with one for the trip.
  if (TabSheetRomaneio->TabVisible && PageControl1->ActivePage() == TabSheetRomaneio) return;
  if (Q_Viagem.IsEmpty()) return;
  int viagem = Inteiro(Q_Viagem, "ID_CTE_VIAGEM");
  if (viagem == v_sequencial_viagem_selecionada) return;
  v_sequencial_viagem_selecionada = viagem;
  verificarMDFeRomaneioViagem(0, viagem);
}

void TF_eDoc_Nativo::verificarFaturamentoCTeRomaneio(int sequencial_romaneio) {
  Q_VerificaFat_NFe_CTe.Close();
  Q_VerificaFat_NFe_CTe.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  Q_VerificaFat_NFe_CTe.Open();
  if (Q_VerificaFat_NFe_CTe.IsEmpty()) return;
  v_id_viagem_romaneio = Inteiro(Q_VerificaFat_NFe_CTe, "ID_CTE_VIAGEM");
  // Kept so that configurarAbaAtiva can rebuild the trip list when the user changes to that tab.
  v_sequencial_romaneio_viagem = sequencial_romaneio;
  habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TF_eDoc_Nativo::habilitaEdoc_Nfe_Cte(int sequencial_romaneio) {
  Q_Viagem.Close();
  // Q_Viagem borrows the text of Q_ViagemCteNfe. The text goes in before the parameter, which
  // exists only in that text.
  Q_Viagem.SQL.SetText(Q_ViagemCteNfe.SQL.Text());
  Q_Viagem.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  Q_Viagem.Open();
  if (auto* f = Q_Viagem.FindField("VALOR_TOTAL_CARGA")) f->SetDisplayFormat("#,0.00");
  // The trip tab appears only when the manifest has trip rows, even though mostrarSomenteAba had
  // hidden it.
  TabSheetViagem->TabVisible = !Q_Viagem.IsEmpty();
}


// ---- selection

db::TQuery* TF_eDoc_Nativo::selecionarNFe() {
  // Both keys are emptied first, so a page with no row or no tick leaves them empty instead of
  // repeating the last selection.
  U_KORDA::LimpaClausulaIn(1);
  U_KORDA::LimpaClausulaIn(10);
  ui::TTabSheet* aba = PageControl1->ActivePage();
  // The NF-e and NFS-e pages take their current row without a tick; the order and manifest pages
  // take the ticked rows.
  if (aba == TabSheetNFe && Q_NFe.Active() && !Q_NFe.IsEmpty()) {
    U_KORDA::InsereClausulaIn(1, rtl::Variant(Q_NFe.FieldByName("ID_NOTA_FISCAL")->AsFloat()));
  } else if (aba == TabSheetNFSe && Q_NFSe.Active() && !Q_NFSe.IsEmpty()) {
    U_KORDA::InsereClausulaIn(1, rtl::Variant(Q_NFSe.FieldByName("ID_NOTA_FISCAL")->AsFloat()));
    // A null title is left out, as it would otherwise enter the list as 0.
    if (!Q_NFSe.FieldByName("SEQUENCIAL_TITULO_RECEBER")->IsNull())
      U_KORDA::InsereClausulaIn(10, rtl::Variant(Q_NFSe.FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsFloat()));
  } else if (aba == TabSheetOrdemCompra) {
    carregarSelecaoOrdemCompra();
  } else if (aba == TabSheetRomaneio) {
    inserirMarcados(Q_Romaneio, "ID_NOTA_FISCAL");
  }
  // Reopened only after the keys are filled. The query returned is a member of the form, so the
  // next call replaces its rows.
  Q_NFeSelecionada.Close();
  Q_NFeSelecionada.Open();
  return &Q_NFeSelecionada;
}

db::TQuery* TF_eDoc_Nativo::selecionarCTe() {
  U_KORDA::LimpaClausulaIn(1);
  // Any page other than the CT-e one selects from the trip list. Key 1 is shared with
  // selecionarNFe, so each selection discards the other's ids.
  inserirMarcados(PageControl1->ActivePage() == TabSheetCTe ? Q_Cte : Q_Viagem, "ID_CTE");
  Q_CTeSelecionado.Close();
  Q_CTeSelecionado.Open();
  return &Q_CTeSelecionado;
}

// Adds to key 1 without clearing it; selecionarNFe does that beforehand.
void TF_eDoc_Nativo::carregarSelecaoOrdemCompra() { inserirMarcados(Q_OrdemCompra, "ID_NOTA_FISCAL"); }

// Only the order and manifest pages have a grid here; callers must expect null on the others.
ui::TDBGrid* TF_eDoc_Nativo::gridAtiva() {
  if (PageControl1->ActivePage() == TabSheetOrdemCompra) return DBTVOrdemCompra;
  if (PageControl1->ActivePage() == TabSheetRomaneio) return cxGridDBTRomaneio;
  return nullptr;
}

}  // namespace U_eDoc_Nativo
