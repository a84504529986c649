#pragma once
// TF_eDoc_Nativo ("Gerenciador e-Doc"): the e-document manager of the companies that issue in
// process. The controller creates it with its fiscal components; the caller fills the IN-lists and
// calls one entry point, which prepares one tab and shows the screen modally. This unit holds the
// frame: tabs, lists, entry points, start-up, page change, scroll handlers, selection, user
// preferences, the printer choice, the two ini files, timers and the progress log. The emission
// modes, the service status, the contingency reasons and the certificate warning are hooks that
// their own units fill.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edoc/common/ComponentesFiscais.h"
#include "edoc/common/EdocTypes.h"
#include "edoc/common/GeradorTx2CTe.h"
#include "edoc/common/GerenteEventos.h"
#include "edoc/common/IImplementsEdoc.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/native/DesfaturamentoNativo.h"
#include "edoc/native/EnvioNativo.h"
#include "edoc/native/ImpressaoNativo.h"
#include "edoc/native/ModosNativo.h"
#include "edoc/native/PassosEdocNativo.h"
#include "edoc/native/ResolveNativo.h"
#include "edoc/native/RodadaCancelamento.h"
#include "forms/C_Form5.h"
#include "frame/U_KORDA.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/net/IdHTTP.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace CancelamentoEdoc {
class TF_CancelamentoEdoc;
}
namespace U_SAT {
class TF_SAT;
}
namespace Edoc {
struct TOpcoesTx2Cupom;
}

namespace U_eDoc_Nativo {

// The names of the printers installed, in the system's order.
using TListaImpressoras = std::function<std::vector<std::string>()>;
// Chooses where the screen reads the installed printers from (an empty function goes back to the
// system's printer list).
void DefinirListaImpressoras(TListaImpressoras aLista);
// The installed printers: the system's print queues (CUPS), none when it has no printer.
std::vector<std::string> ImpressorasInstaladas();

// The entry-note screen's identifier: the screen then manages a received document.
inline constexpr const char* kIdentificadorNotaEntrada = "Ex_F_Nota_Entrada_Novo";
// Messages of the entry points whose list is empty.
inline constexpr const char* kSemDocumentoNFe = "Não foi encontrado nenhum documento eletrônico a ser gerenciado";
inline constexpr const char* kSemDocumentoViagem = "Nenhum documento eletrônico a ser gerenciado";
inline constexpr const char* kSemDocumentoProprio = "Nenhum documento eletrônico (Próprio) a ser gerenciado";

class TF_eDoc_Nativo : public C_Form5::TF_Single_Form5, public Edoc::IImplementsEdoc {
 public:
  explicit TF_eDoc_Nativo(ui::TComponent* AOwner);
  ~TF_eDoc_Nativo() override;
  std::string ClassName() const override { return "TF_eDoc_Nativo"; }

  // IImplementsEdoc
  void parametroControleDataFaturamento(int pParametroDataFaturamento, const std::string& pDataFaturamento,
                                        int pCodigoEmpresa) override;
  void gerenciarRomaneio() override;
  void gerenciarCTe() override;
  void gerenciarMDFe() override;
  void gerenciarViagem() override;
  void gerenciarNFSe(int id_nota_fiscal) override;
  void gerenciarOrdemCompra(int id_ordem_compra) override;
  Edoc::TNFe gerenciarNFe(int id_nota_fiscal) override;
  void fncSetIdentificador(const std::string& pIdentificador) override;
  void fncSetEmitenteCTe(double pEmitente) override;
  db::TQuery* selecionarNFe() override;
  db::TQuery* selecionarCTe() override;

  // Same effect as fncSetEmitenteCTe.
  void parametroControleCTe(double vEmitente_CTe);
  // The grid of the shown list (nullptr for the NF-e page and the pages without a selection view).
  ui::TDBGrid* gridAtiva();
  // Shows the trip tab with the CT-e of the manifest's invoices when there are any.
  void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
  // Shows the MDF-e tab with the manifests of the load manifest or of the trip when there are any.
  virtual void habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem);
  // Appends one line to the progress log (bold unless black).
  void exibirLog(const std::string& texto, ui::TColor cor);
  // Builds the invoice's TX2 through the installation's builder (GeradorTx2NFe.h).
  void gerarTx2NFe(Edoc::TNFe& nfe);
  // The environment letter ("P", "H") and the printer the invoice's TX2 names.
  virtual std::string ambienteTx2();
  virtual std::string impressoraTx2();

  // The embedded fiscal components (owned by the screen; nullptr when the installation has none).
  Edoc::IvizNFe* vizNFe() { return fvizNFe.get(); }
  Edoc::IvizCTe* vizCTe() { return fvizCTe.get(); }
  Edoc::IvizMDFe* vizMDFe() { return fvizMDFe.get(); }
  Edoc::IvizNFCe* vizNFCe() { return fvizNFCe.get(); }
  // Gives the screen its components (the controller's maker; tests give fakes).
  void DefinirComponentes(std::unique_ptr<Edoc::IvizNFe> nfe, std::unique_ptr<Edoc::IvizCTe> cte,
                          std::unique_ptr<Edoc::IvizMDFe> mdfe);
  // How a model-65 invoice gets its NFC-e component (the controller's criarComponenteNFCe).
  std::function<std::unique_ptr<Edoc::IvizNFCe>(int empresa)> CriarComponenteNFCe;

  // Screen state.
  bool FSemControle = false;
  bool FIs_NFCe = false;
  // The document server's base address and reply delimiter (configurarConexaoEdoc) and the HTTP
  // client whose only custom header is the company's cookie line.
  std::string delimitador, ServerURL;
  net::TIdHTTP IdHTTP1;
  int FIntervaloConsultaSefaz = 5000;
  int FNumeroTentativas = 2;
  std::string FNomeImpressora;
  int v_id_viagem_romaneio = 0, v_sequencial_romaneio_viagem = 0;
  int v_sequencial_romaneio_selecionado = 0, v_sequencial_viagem_selecionada = 0;
  double FEmitente_CTe = 0;
  bool utilizaSistemaMonitoramento = false, utilizaIntegracaoSafeTrace = false;
  bool V_ValidaSigSifApuracaoFechamentoAbate = false, V_ExistGuiaRecolhimento = false;
  bool vPermiteContigenciaFSDA = true;
  int vParametroDataFaturamento = 0, vCodigoEmpresa = 0;
  std::string vDataFaturamento;
  std::string vIdentificador;
  // Logo and DANFE template of the company's parameters (set when Q_Parametros opens).
  std::string Caminho_Logo, Caminho_RTM;

  // The lists and parameters.
  db::TQuery Q_NFe{"Data_Base"}, Q_Romaneio{"Data_Base"}, Q_Cte{"Data_Base"}, Q_Viagem{"Data_Base"},
      Q_ViagemCteNfe{"Data_Base"}, Q_Parametros{"Data_Base"}, Q_ParametrosVendas{"Data_Base"},
      Q_UsuarioPreferencias{"Data_Base"}, Q_VerificaFat_NFe_CTe{"Data_Base"}, Q_NFeSelecionada{"Data_Base"},
      Q_CTeSelecionado{"Data_Base"}, Q_MDFeSelecionado{"Data_Base"}, Q_cancelamento{"Data_Base"},
      Q_CancelamentoCTe{"Data_Base"}, Q_CancelamentoMDFe{"Data_Base"}, Q_MDFeDocumentos{"Data_Base"},
      Q_VerificaControle{"Data_Base"}, Q_Observacoes{"Data_Base"};
  db::TUpdateSQL upd_UsuarioPreferencias;
  data::TDataSource DS_NFe, DS_Romaneio, DS_Cte, DS_Viagem, DS_Observacoes;
  // The documents of a cattle purchase order's settlements (the purchase-order tab) and its grid;
  // the invoice-id column is hidden when the tab is opened for an order.
  db::TQuery Q_OrdemCompra{"Data_Base"};
  data::TDataSource DS_OrdemCompra;
  ui::TDBGrid* DBTVOrdemCompra = nullptr;
  ui::TDBGridColumn* DBTVOrdemCompraIdNotaFiscal = nullptr;

  // Layout.
  ui::TPanel* pnlAlerta = nullptr;
  ui::TButton* btnContingencia = nullptr;
  ui::TPanel* pnlDocumentoContingencia = nullptr;
  ui::TLabel* lblTextoDocumentosPendentes = nullptr;
  ui::TPanel* pnlVerificaCertificado = nullptr;
  ui::TLabel* lblVerificaCertificado = nullptr;
  ui::TLabel *lblInfoDataCertificado = nullptr, *lblInfoCertificado = nullptr;
  ui::TPanel* pnlStatusComunicacaoManager = nullptr;
  ui::TMemo* MemoMensagemFalhaComunicacao = nullptr;
  ui::TButton *btnObservacoesRomaneio = nullptr, *btnObservacoesCompraGado = nullptr, *btnObservacoesViagem = nullptr,
              *btnObservacaoMDFe = nullptr, *btnDocumentosPy = nullptr, *btnComprovantePy = nullptr;
  ui::TPageControl* PageControl1 = nullptr;
  ui::TTabSheet *TabSheetNFe = nullptr, *TabSheetCTe = nullptr, *TabSheetNFSe = nullptr, *TabSheetRomaneio = nullptr,
                *TabSheetOrdemCompra = nullptr, *TabSheetViagem = nullptr, *TabSheetMDFe = nullptr,
                *TabSheetDFe = nullptr;
  // The NF-e tab's fields (DBText4: access key) and its cancellation group.
  std::vector<ui::TDBText*> CamposNFe;
  ui::TDBText* DBText4 = nullptr;
  ui::TGroupBox* GroupBoxCancelamento = nullptr;
  ui::TPopupMenu* ppChaveAcesso = nullptr;
  ui::TMenuItem* CopiarChaveAcesso1 = nullptr;
  ui::TDBGrid *cxGridDBTRomaneio = nullptr, *cxGridDBTCTeAvulso = nullptr, *cxGridDBTViagem = nullptr;
  ui::TPanel* Panel4 = nullptr;
  ui::TButton *b_SelecionarTodos = nullptr, *b_DesmarcarTodos = nullptr, *b_InverterSelecao = nullptr,
              *btnExportaRomaneioExcel = nullptr;
  ui::TPanel* Panel1 = nullptr;
  ui::TLabel *lblOperacoes = nullptr, *LblDanfeDacte = nullptr, *lblExtras = nullptr;
  ui::TButton *btnEnvia = nullptr, *btnResolve = nullptr, *btnCancela = nullptr, *btnImprime = nullptr,
              *btnPreview = nullptr, *btnReenvia = nullptr, *btnExporta = nullptr, *btnInutiliza = nullptr,
              *btnDocumentos = nullptr, *BtnCertificados = nullptr, *btnComprovante = nullptr, *btnEncerra = nullptr,
              *btnInserirCondutor = nullptr, *BtnMonitoramento = nullptr, *btnTermoCompromisso = nullptr,
              *btnDesfazer = nullptr, *btnDesfazerFaturamentoCTe = nullptr;
  ui::TPanel* pnlGerenciador = nullptr;
  ui::TGroupBox* GroupBoxProgresso = nullptr;
  ui::TRichEdit* RichProgresso = nullptr;
  ui::TGroupBox* GroupBoxEdoc = nullptr;
  ui::TLabel *lblAmbiente = nullptr, *lblSefaz = nullptr, *lblScan = nullptr, *Label22 = nullptr;
  ui::TComboBox* comboModo = nullptr;
  ui::TButton* btnAtualizaStatus = nullptr;
  ui::TGroupBox* GroupBoxMotivoContingencia = nullptr;
  ui::TComboBox* ComboBoxMotivoContingencia = nullptr;
  ui::TComboBox* cmbImpressoras = nullptr;
  ui::TPanel* Pnl_Impressao = nullptr;
  ui::TButton *btnImprimeNota = nullptr, *BtnCancelaIntegral = nullptr, *BtnCancelaFormulario = nullptr;
  ui::TTimer *TimerAtualizaStatus = nullptr, *TimerStandBy = nullptr;

  // Handlers.
  virtual void FormCreateNativo();
  void FormShowNativo();
  void FormCloseNativo();
  void configurarAbaAtiva();
  void gravarImpressoraEdoc();
  void carregarPreferenciasUsuario();
  void TimerAtualizaStatusTimer();
  void TimerStandByTimer();
  // Puts the shown invoice's access key on the clipboard.
  void CopiarChaveAcesso1Click();
  void Q_RomaneioAfterOpen();
  void Q_RomaneioAfterScroll();
  void Q_ViagemAfterScroll();
  void Q_ParametrosAfterOpen();
  void verificarFaturamentoCTeRomaneio(int sequencial_romaneio);
  virtual void verificarMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem);

  // ---- emission modes, contingency and service status (U_eDoc_NativoModos.cpp)
  // The mode lists fill comboModo (NF-e by the company's state; CT-e with FS-DA marked disabled
  // when the company does not allow it); the road's own steps (ModosNativo.h).
  TModosNativo& Modos() { return fModos; }
  void carregarModosNFe();
  void carregarModosCTe();
  void carregarModosMDFe();
  // Marks an item of a mode box disabled (" (Desabilitado)", marker 1; tag -1 when it was chosen).
  void desabilitarItemModo(ui::TComboBox& box, int indice, bool aplicar);
  // KORDA_VEN.PARAMETROS.permite_contigencia_FSDA of the company (1 when null) is 1.
  bool permiteContingenciaFSDA(int empresa);
  // The contingency motives of the company's parameters into the motive box.
  void carregarMotivosContingencia();
  void carregarMotivosContingencia(const std::string& motivos);
  // The mode chosen in the box (NF-e, CT-e, MDF-e codes and descriptions) and the motive shown.
  void retornarFormaEmissao(Edoc::TFormaEmissao& forma);
  Edoc::TFormaEmissao retornarFormaEmissaoCTe();
  Edoc::TFormaEmissao retornarFormaEmissaoMDFe();
  std::string retornarMotivoContingencia();
  // The box's handlers and the application of the chosen mode to a kind's component.
  void comboModoChange();
  void comboModoCloseUp();
  void alterarModoCTe(const std::string& nome);
  virtual void alterarModoMDFe(const std::string& nome);
  // The emission form and the motive shown stamped on the invoice.
  void setarFormaEmissaoNFe(int id, int codigo, const std::string& motivo);
  // The MDF-e service status into lblSefaz and lblScan.
  virtual void atualizarStatusServicoMDFe();
  // The status refresh of the shown tab ("Atualiza").
  void consultarStatusFacade();
  void btnAtualizaStatusClick();
  // EPEC control: the stand-by timer and the strip of unauthorised EPEC invoices.
  void HabilitarControleContingenciaEPEC(bool Habilitar);
  void btnContingenciaClick();
  // ---- the points of sale's emission mode (U_eDoc_NativoPDV.cpp), called by the point-of-sale
  // program; both connection types reach the alias "Data_Base" here. Committed.
  // Every active terminal of the company gets the mode, the contingency date (none when 0 or
  // less) and motive.
  void AtualizarTipoEmissaoPDVs(int TipoEmissao, Edoc::TTipoConexao TipoConexao, rtl::TDateTime Data_Contingencia,
                                const std::string& Motivo_Contingencia, int Codigo_Empresa);
  // One log row per active online terminal of the company: the motive for the terminal that
  // changed, a note naming it for the others.
  void InserirLogTipoEmissao(const std::string& Motivo, const std::string& Usuario, Edoc::TTipoConexao TipoConexao,
                             const std::string& ContingenciaForma, int CodigoEmpresa, double IdUsuario,
                             int TipoEmissao, double SequencialPDV);
  // ---- certificate (U_eDoc_NativoModos.cpp)
  // The expiry panel for the kind ("nfe", "cte", "mdfe", "nfse").
  void VerificaVencimentoCertificado(const std::string& tipo);
  // True, with the communication panel shown, when the answer reports an expired certificate.
  bool verificarCertificadoVencido(const std::string& retorno);
  void exibirStatusComunicacao(bool exibir, const std::string& mensagem);

  // The first of the screen's lists that has rows (nullptr when none).
  db::TQuery* retornarListaAtiva();

  // ---- the NF-e send road (U_eDoc_NativoEnvio.cpp) and its resolve (U_eDoc_NativoResolve.cpp)
  // The wait between receipt queries (milliseconds); tests put one that does not sleep.
  std::function<void(int ms)> Dormir;
  // The steps the screen hands over (the installation's, PassosEdocNativo(), unless a test sets
  // others).
  IPassosEdocNativo& Passos() { return fPassos ? *fPassos : PassosEdocNativo(); }
  void DefinirPassos(std::shared_ptr<IPassosEdocNativo> p) { fPassos = std::move(p); }
  // The screen as the event dialogs reach it (cancellation, EPEC list).
  Edoc::IGerenteEventos& Gerente() { return *fGerente; }
  void btnEnviaClick();
  void btnResolveClick();
  // A document button's run: refused with recusaNFCe on the NFC-e screen (the point of sale does
  // it) and with semControle for a process without control, after the billing dates are checked;
  // the buttons stay disabled while acao runs, and come back however it ends.
  void executarBotaoDocumento(const char* recusaNFCe, const char* semControle, const std::function<void()>& acao);
  void btnReenviaClick();
  // The send and resolve roads' own steps (EnvioNativo.h, ResolveNativo.h).
  TEnvioNativo& Envio() { return fEnvio; }
  TResolveNativo& Resolve() { return fResolve; }
  void enviarNFeFacade(db::TQuery& rows);
  void enviarLoteNFe(db::TQuery& rows, U_KORDA::TRetornoManager& retorno);
  // Applies one answer of a batch to the selected row of its access key (a key of no selected row
  // is skipped: false): the outcome that `montar` builds for the row's id and the screen's mode
  // description is stored on the invoice, logged and kept in `retorno`.
  bool aplicarRetornoLote(db::TQuery& rows, const std::string& chave,
                          const std::function<void(int, const std::string&, U_KORDA::TRetornoManager&)>& montar,
                          U_KORDA::TRetornoManager& retorno);
  // The outcome `montar` builds for the selected row of the access key, without applying it
  // (false: no selected row has the key).
  bool montarRetornoLote(db::TQuery& rows, const std::string& chave,
                         const std::function<void(int, const std::string&, U_KORDA::TRetornoManager&)>& montar,
                         U_KORDA::TRetornoManager& saida);
  // Settles the invoices of rows left in processing (the EPEC list calls it too).
  void resolverNFeFacade(db::TQuery& rows);
  virtual void consultarNFe(const std::string& chave, double id, U_KORDA::TRetornoManager& retorno);
  // Nothing in this screen (the document server's twin removes the document there).
  virtual void descartarNFe(const std::string&, double) {}
  void montarRetornoNFe(int id, const U_KORDA::TRetornoManager& entrada, U_KORDA::TRetornoManager& retorno,
                        const std::string& modo);
  void converterRetornoNFe(const U_KORDA::TRetornoManager& resposta, U_KORDA::TRetornoManager& retorno, double id);
  // Writes the answer's state. True when the answer's outcome is already in the log: it gave way to
  // an EPEC re-send, which tells its own (the answer's line would tell what no longer stands), or
  // it refused an EPEC invoice's normal send, told as such (TEnvioNativo::manterEPECEmProcessamento).
  bool atualizarSituacaoNFe(const U_KORDA::TRetornoManager& retorno, bool reenviar);
  void registrarRetornoLog(const U_KORDA::TRetornoManager& retorno, const std::string& tipo);
  void setarSituacaoNFeProcessamento(double id);
  void setarSituacaoNFeAutorizada(const std::string& protocolo, const std::string& dataAutorizacao,
                                  const std::string& situacao, double id);
  void setarSituacaoNFeDenegada(double id);
  void setarSituacaoNFeDigitacao(double id);
  void setarSituacaoNFeImpressa(double id);
  void setarReciboNFe(int id, const std::string& recibo);
  void setarXmlNFe(int id, const rtl::TStringList& xml);
  std::string retornarDescricaoSituacao(const std::string& situacao);
  // Reopens the active list and ticks the given invoices again.
  void atualizarSelecao(db::TQuery& rows);
  // The tool buttons on or off; with the second flag the last five stay enabled.
  void habilitarBotoes(bool habilitar, bool manterAuxiliares);
  double retornarTipoDocumento(double id);
  // The current mode stamped on an invoice still in normal form (its description into the record),
  // and the invoice put in processing by the same committed block.
  void atualizarFormaEmissaoNFe(db::TQuery& rows, Edoc::TNFe& nfe);
  // The invoice's number, series and key from the database into the selected rows.
  void atualizarNumeroNota(db::TQuery& rows);
  // The billing-date check of the load-manifest rows (when the screen was given the control).
  void validarDataFaturamentoRomaneios();
  // A line of KORDA.LOG_KORDA; database errors are swallowed.
  void Registra_Log_Retorno(const std::string& form, const std::string& action, const std::string& observacao);
  // The recipient file of a key in the NF-e component's folder ("<key>-nfe.xml"), or of another
  // ending; empty when the component has no folder.
  std::string arquivoXmlDestinatario(const std::string& chave, const std::string& final = "-nfe.xml");
  // The tab is visible (TabVisible) / visible and the active page.
  bool abaVisivel(ui::TTabSheet* aba) const { return aba && aba->TabVisible; }
  bool abaMostrada(ui::TTabSheet* aba) const { return abaVisivel(aba) && PageControl1->ActivePage() == aba; }
  // The CT-e context: CT-e tab visible, or trip tab visible and shown.
  bool contextoCTe() const { return abaVisivel(TabSheetCTe) || abaMostrada(TabSheetViagem); }
  bool abaMDFeVisivel() const { return abaMostrada(TabSheetMDFe); }
  // True in the screen that sends through the document server (the steps it shares read it).
  bool emServidorEdoc() const { return servidorEdoc(); }
  // Runs the database's carrier rule for the invoice.
  void validarRegraTransportadora(double id);
  // The company's state letters (parameters, else the NF-e component's).
  std::string ufEmpresa();
  // The MDF-e selected now (IN-list key 1).
  db::TQuery* selecionarMDFe();

  // ---- the CT-e road of the trip and stand-alone CT-e tabs (U_eDoc_NativoCTe.cpp): send, resolve,
  // the states of the row and the service status; the transport (the CT-e component here, the
  // document server in TF_eDoc) sits behind the protected hooks below.
  void enviarCTeFacade(db::TQuery& rows);
  // The selection may be sent ("E") or resolved ("R"); every failed test is a warning.
  bool validarSelecaoCTe(const std::string& operacao);
  // Sends every selected CT-e; `retorno` holds the last outcome.
  void enviarCTe(db::TQuery& rows, U_KORDA::TRetornoManager& retorno);
  // Reopens the shown CT-e list with the rows of the query ticked again.
  void reselecionarCTe(db::TQuery& rows);
  void resolverCTeFacade(db::TQuery& rows);
  void resolverCTe(int id, const std::string& chave, U_KORDA::TRetornoManager& retorno);
  // The current record of one CT-e at its transport.
  virtual void consultarCTe(const std::string& chave, U_KORDA::TRetornoManager& retorno, double id);
  // Applies the record's state letter to the CT-e row ("D" only when typing is allowed).
  void atualizarSituacaoCTe(const U_KORDA::TRetornoManager& r, bool permitirDigitacao);
  // The screen's emission mode and contingency data onto the row (its description into the record).
  // Stores the taker's file the component wrote for an authorised CT-e as its XML.
  void gravarXmlTomadorCTe(int id, const std::string& chave);
  // Stores the server's document of a coupon settled as authorised.
  void gravarXmlCupomAutorizado(const U_KORDA::TRetornoManager& r, double idCupom);
  void setarFormaEmissaoCTe(Edoc::TCTe& cte);
  // The CT-e's outcome line of the progress log.
  void registrarRetornoCTe(const U_KORDA::TRetornoManager& r);
  // The "Atualiza" step of the CT-e tabs (the button stays off for three minutes).
  virtual void consultarStatusServicoCTe();
  // The tick handlers of the two CT-e grids: the selection and the tool buttons of its kind.
  void cxGridDBTViagemSelPropertiesEditValueChanged(ui::TComponent* Sender);
  void cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(ui::TComponent* Sender);
  // The CT-e TX2 builder of the screen (the server screen's adds the billing addresses).
  Edoc::TGeradorTx2CTe& geradorCTe();

  // ---- the MDF-e road (U_eDoc_NativoMDFe.cpp)
  // The tab's list (the manifests of IN-list key 16 closed for typing) and its grid, made once.
  db::TQuery Q_MDFe{"Data_Base"}, Q_EncerramentoMDFe{"Data_Base"}, Q_DadosCondutorMDFe{"Data_Base"};
  data::TDataSource DS_MDFe;
  ui::TDBGrid* cxGridDBTMDFe = nullptr;
  void criarListaMDFe();
  // The selection check of a send ("E") or resolve ("R"); false after its warnings.
  bool verificaSelecaoMDFe(const std::string& operacao);
  void enviarMDFeFacade(db::TQuery& rows);
  // Builds, sends and applies every selected manifest in the grid's order (the last outcome).
  void enviarLoteMDFe(db::TQuery& rows, U_KORDA::TRetornoManager& retorno);
  void gerarTx2MDFe(Edoc::TMDFe& m, const std::string& lote);
  void resolverMDFeFacade(db::TQuery& rows);
  void resolverMDFe(int id, const std::string& chave, U_KORDA::TRetornoManager& retorno,
                    const std::string& numero);
  virtual void consultarMDFe(const std::string& chave, U_KORDA::TRetornoManager& retorno, double id);
  void atualizarSituacaoMDFe(const U_KORDA::TRetornoManager& r, bool resolvendo);
  void exibirRetornoMDFe(const U_KORDA::TRetornoManager& r);
  // Row setters, each one committed block.
  void setarFormaEmissaoMDFe(Edoc::TMDFe& m);
  void setarSituacaoMDFeProcessamento(double id);
  void setarSituacaoMDFeAutorizado(const U_KORDA::TRetornoManager& r);
  void setarSituacaoMDFeEncerrado(const U_KORDA::TRetornoManager& r);
  void gravarXmlMDFe(double id, const std::string& xml);
  // Closing ("Encerra"): each selected manifest in its own transaction.
  void btnEncerraClick();
  void encerrarFacade();
  void encerrarMDFeSelecionados(db::TQuery& rows);
  void encerrarMDFe(double id);
  // Driver inclusion through the document server ("Inserir Condutor").
  void btnInserirCondutorClick();
  void incluirCondutorMDFe(db::TQuery& rows);
  // The driver look-up (the employee's code; Null when cancelled); tests put an answer.
  std::function<rtl::Variant(const std::string& sql)> PesquisarCondutor;
  bool pesquisarCondutor(rtl::Variant& codigo);
  void gravarCondutorMDFe(db::TQuery& condutor, double id);
  // Whether the manifest already has a driver row of that CPF.
  bool condutorGravado(db::TQuery& condutor, double id);
  // Re-opens the shown list and ticks the given manifests again.
  void reselecionarMDFe(db::TQuery& rows);
  // The SQL texts of the MDF-e road, for the schema tests.
  static std::vector<std::pair<std::string, std::string>> SqlDoMDFe();

  // ---- cancellation, voiding and billing undo (U_eDoc_NativoCancelamento.cpp)
  // The settings of the cancellation run in progress, from the dialog; the road's own steps
  // (RodadaCancelamento.h).
  TConfiguracaoCancelamento vCancelamento;
  TCancelamentoNativo& Cancelamento() { return fCancelamento; }
  void btnCancelaClick();
  void cancelarFacade();
  void BtnCancelaIntegralClick();
  void BtnCancelaFormularioClick();
  void habilitaControlesImpressao(bool habilitar, bool habilitarCasoException);
  void InformacoesDoCancelamento(ui::TComponent* sender);
  void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                         int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota);
  // Stores an NF-e as cancelled; with `registrar` the ERP's record (cancelar_nfe) is made first.
  void setarSituacaoNFeCancelada(double id, const std::string& protocoloCancelamento,
                                 const std::string& dataCancelamento, const std::string& xmlDestinatario,
                                 bool registrar = true);
  void executarCancelamentoNFe(double id);
  // Whether a failed cancellation of a printed invoice also shows its error dialog (the country code
  // of the configuration).
  virtual bool avisaErroCancelamentoImpressa(const std::string& pais) { return pais == "5860"; }
  // The coupon cancelled in the database (its receipts sent again when the company has an active
  // payment form of SEFAZ code 05); inside the caller's transaction of the point of sale's
  // connection when one is open.
  void setarSituacaoCupomCancelado(double id_cupom, const std::string& data, const std::string& usuario,
                                   const std::string& justificativa);
  bool possuiMDFeAtivo(double id_cte, double id_nota_fiscal);
  void executarCancelamentoCTe(double id);
  bool possuiTituloRecebidoCTe(double id_cte);
  int documentoEmitidoForaSistema(double id_cte);
  std::string validaRetornoCancelamentoCTe(const std::string& protocolo, const std::string& codigo,
                                           const std::string& mensagem, const std::string& justificativa, double id,
                                           const std::string& data);
  void setarSituacaoCTeCancelado(double id, const std::string& chave, const std::string& tipo, const std::string& xml,
                                 const std::string& data);
  void executarCancelamentoMDFe(double id);
  std::string validaRetornoCancelamentoMDFe(const std::string& protocolo, const std::string& codigo,
                                            const std::string& mensagem, const std::string& justificativa, double id,
                                            const std::string& data);
  void setarSituacaoMDFeCancelado(double id, const std::string& chave, const std::string& xml, const std::string& data);
  void setarSituacaoMDFeDenegado(double id);
  void setarSituacaoMDFeDigitacao(double id);
  void btnInutilizaClick();
  // The voiding and billing undo's own steps (DesfaturamentoNativo.h).
  TDesfaturamentoNativo& Desfaturamento() { return fDesfaturamento; }
  U_KORDA::TRetornoManager InutilizarNFe(const std::string& aAno, const std::string& aCNPJCPF,
                                         const std::string& aModelo, const std::string& aSerie,
                                         const std::string& aNFIni, const std::string& aNFFin,
                                         const std::string& aJustificativa);
  void prcInutilizarCTe(ui::TComponent* sender, const std::string& aAno, const std::string& aCNPJCPF,
                        const std::string& aModelo, const std::string& aSerie, const std::string& aNFIni,
                        const std::string& aNFFin, const std::string& aJustificativa,
                        U_KORDA::TRetornoManager& pRetorno);
  void btnDesfazerClick();
  void btnDesfazerFaturamentoCTeClick();
  // Re-delivery orders among the ticked manifest rows (kept by the selection).
  int V_QtdeReentradaSelecionado = 0;

  // ---- selection, observations and XML export (U_eDoc_NativoSelecao.cpp)
  void b_SelecionarTodosClick();
  void b_DesmarcarTodosClick();
  void b_InverterSelecaoClick();
  void marcarRomaneio(int valor);
  void inverterRomaneio();
  void marcarOrdemCompra(int valor);
  void inverterOrdemCompra();
  // The ticked rows of the cattle purchase order's list under IN-list key 1 (the caller clears it).
  void carregarSelecaoOrdemCompra();
  void marcarViagem(int valor);
  void inverterViagem();
  void marcarCTe(int valor);
  void inverterCTe();
  bool verificaSelecaoEnvio(const std::string& operacao);
  bool verificaSelecaoImpressaoDigitacao();
  void verificaSelecaoExportaXml(db::TQuery& q);
  void verificaSelecaoExportaXMLCTe(db::TQuery& q);
  void verificaSelecaoExportaXMLMDFe(db::TQuery& q);
  // "D", or "C" (read-only) when the selection holds a cancelled invoice; aborts otherwise.
  std::string verificaSelecaoObservacoes(db::TQuery& q);
  void verificaSelecaoObservacoesCTe(db::TQuery& q);
  void verificaSelecaoObservacoesMDFe(db::TQuery& q);
  void observacoes();
  void btnObservacoesViagemClick();
  // The observations of the first selected manifest, in typing (its INFORMACAO_COMPLEMENTAR).
  void btnObservacaoMDFeClick();
  void btnExportaClick();
  void exportarXmlFacade();
  void gerenciaExportacao(db::TQuery& q, const std::string& caminho);
  void btnExportaRomaneioExcelClick();
  std::string removerCDATA(const std::string& retorno);

  // ---- received documents of the entry-note screen and the coupon XML from the document server
  // (U_eDoc_NativoDestinados.cpp)
  // The received document (entry note) of the id, and the distribution's XML files of a key.
  db::TQuery Q_NotasDestinadas{"Data_Base"}, Q_XMLMDeExportados{"Data_Base"};
  data::TDataSource DS_NotasDestinadas;
  ui::TSaveDialog* SalvarXMLDFe = nullptr;
  // The DFe tab's fields.
  std::vector<ui::TDBText*> CamposDFe;
  // Builds the DFe tab's fields, the save dialog and the two queries (at creation).
  void criarAbaDestinados();
  // The DFe tab instead of the NF-e tab, with only print, preview and export.
  void mostrarDocumentoDestinado();
  // The operation asked of the received document: "Exportar", "Imprimir" or "Visualizar".
  std::string vTipo;
  // The screen serves the entry-note screen and its document came from the distribution.
  bool documentoDestinado();
  // Export, print or preview of the received document, by vTipo.
  void gerenciaDocumentoDestinado();
  // The server screen's print ("Imprimir": the document server prints it) or preview (the PDF the
  // server names, written to the temporary folder under the key and collected) of a received
  // document; a reply with "EXCEPTION" is logged in red and ends the operation.
  void destinadoNoServidor(bool cte, const std::string& chave, const std::string& numero,
                           std::vector<std::string>& arquivos);
  // Sets vTipo and runs the received-document route when the screen serves one (true); a failure
  // is logged in red.
  bool rotaDocumentoDestinado(const char* tipo);
  // Fetches the authorised XML of a coupon (NFC-e or coupon NF-e) from the document server into the
  // temporary folder and offers to open it.
  void RecuperarXMLNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita, double id_Cupom,
                        Edoc::TTipoEnvioNFCe TipoEnvio);
  void consultarXmlDestinatario(const std::string& chave, Edoc::TTipoEnvioNFCe tipo, std::string& xml);
  static std::vector<std::pair<std::string, std::string>> SqlDosDestinados();

  // ---- e-mail (U_eDoc_NativoEmail.cpp)
  void reenviarEmailFacade();
  void verificaSelecaoReenviarEmail(db::TQuery& q, bool aposAutorizacao);
  void verificaSelecaoReenviarEmailCTe(db::TQuery& q, bool aposAutorizacao);
  void verificaSelecaoReenviarEmailMDFe(db::TQuery& q, bool aposAutorizacao);
  void gerenciaReenvioemails(db::TQuery& q, bool aposAutorizacao);
  void gerenciaReenvioEmailsCte(db::TQuery& q, bool aposAutorizacao);
  void gerenciaReenvioEmailsMDFe(db::TQuery& q, bool aposAutorizacao);
  void enviarEmailNFe(const std::string& chave, bool log, const rtl::TStringList& xml, int codigo_empresa,
                      const std::string& nome_dest, const std::string& numero, double id_entidade_dest);
  // One CT-e to the billing addresses of the party chosen by its service taker's role.
  void enviarEmailCTe(const std::string& chave, bool log, const rtl::TStringList& xml, int codigo_empresa,
                      const std::string& nome_dest, const std::string& numero, double id_entidade_dest);
  // One MDF-e to the billing addresses of its documents' recipients and of its issuer.
  void enviarEmailMDFe(const std::string& chave, int id_mdfe, int codigo_empresa, bool log,
                       const rtl::TStringList& xml, const std::string& numero);
  void EnviarEmailTransportadora(db::TQuery& q);

  // ---- printing and slips (U_eDoc_NativoImpressao.cpp)
  void btnImprimeClick();
  void btnPreviewClick();
  // The road's own steps (ImpressaoNativo.h).
  TImpressaoNativo& Impressao() { return fImpressao; }
  void previewNFe();
  void previewCTe();
  void previewMDFe();
  void verificaSelecaoAutorizada(db::TQuery& q);
  // The transport documents of the selected CT-e (IN-list key 16) through the screen's own dialog;
  // false when the screen has none of its own and the installation's documents step prints them.
  virtual bool imprimirDocumentosTransporte() { return false; }
  void gerarBoletosSelecionados(db::TQuery& q, int operacao);
  std::string tipoRemessaContaPadrao(int empresa);
  // How a merged PDF is opened (preview) and printed; tests put recorders.
  std::function<bool(const std::string&)> AbrirArquivo, ImprimirArquivo;
  // The last merged PDF of a print or preview run.
  const std::string& UltimoPdf() const { return fUltimoPdf; }

  // ---- NFS-e through the document server (U_eDoc_NativoNFSe.cpp), both screens
  // The company's city has its own RPS layout (invoices and service items, no "padrao" line).
  bool cidadePropriaNFSe();
  // The RPS text of rNFe.id_nota into rNFe.NFe, stored with the invoice.
  void gerarNFSe(Edoc::TNFe& rNFe);
  // The printer line of the user's preference (document server's printing chosen).
  void adicionarImpressoraNFSe(Edoc::TNFe& rNFe);
  void adicionarEmailTx2NFSe(Edoc::TNFe& rNFe);
  // The send and resolve entries of the NFS-e tab (rows: the selection).
  void enviarNFSeFacade(db::TQuery& rows);
  void enviarLoteNFSe(db::TQuery& rows);
  void resolverNFSeFacade(db::TQuery& rows);
  void resolverNFSe(db::TQuery& rows);
  db::TQuery* selecionarNFSe();
  // The NFS-e tab's list (the invoices of the IN-list key gerenciarNFSe was given) and the
  // preview's selection (the invoices of key 1).
  db::TQuery Q_NFSe{"Data_Base"}, Q_NFSeSelecionada{"Data_Base"};
  int fChaveNFSe = 0;
  // The tab's grid of Q_NFSe, with its tick column SEL (the RPS ticked there are the selection).
  data::TDataSource DS_NFSe;
  ui::TDBGrid* cxGridDBTNFSe = nullptr;
  // The NFS-e mail through the document server: the check, the confirmed re-send of a selection,
  // the send of every row without check or question, and one NFS-e to each billing address.
  void verificaSelecaoReenviarEmailNFSe(db::TQuery& q);
  void gerenciaReenvioemailsNFSe(db::TQuery& q);
  void gerenciaEnvioemailsNFSe(db::TQuery& q);
  void enviarEmailNFSe(int id_nota_fiscal, const std::string& nome_dest, const std::string& numero,
                       double id_entidade_dest);
  // The printable NFS-e of the selection as the server's PDFs, the others to the conference report.
  void previewNFSe();
  // The server's PDF of the NFS-e of the row, written to the temporary folder under its number.
  // Has the document server print the NFS-e of the row (its own printer, or the one the server
  // screen chose); a refusal raises.
  void imprimirNFSeNoServidor(db::TQuery& q);
  std::string baixarPdfNFSe(db::TQuery& q);
  // Only the NFS-e tab shown, as the active page (the road's selection: IN-list key 1).
  void mostrarAbaNFSe() { mostrarSomenteAba(TabSheetNFSe); }
  void limparStatusNFSe();
  // One answer line of the server read into a record (the document id is its integration id).
  void lerRetornoNFSe(const std::string& texto, U_KORDA::TRetornoManager& retorno);
  void aplicarRetornoNFSe(const U_KORDA::TRetornoManager& retorno);
  // Removes the RPS from the server (nothing to do when the server does not know it).
  void descartarNFSe(double id_nota_fiscal);
  void buscarHandleNFSe(std::string& handle, double id_nota_fiscal);
  void consultarNFSePorHandle(const std::string& handle, std::string& resposta);
  void consultarNFSePorIdIntegracao(const std::string& id, std::string& resposta);
  void consultarNFSePorRps(const std::string& cnpj, const std::string& numero, const std::string& serie,
                           std::string& resposta);
  void consultarNFSeExistente(const std::string& linha, std::string& resposta);
  bool nfseEncontrada(const std::string& resposta);
  // The NFS-e's XML, asked of the server by the company's city and the invoice's number and
  // date, written as folder/number.xml.
  void exportarXmlNFSe(double id_nota_fiscal, const std::string& caminho);
  // The SQL texts of the NFS-e road, for the schema tests.
  static std::vector<std::pair<std::string, std::string>> SqlDaNFSe();

  // ---- the document server, which both screens reach (coupons, NFS-e; every kind in the server
  // screen)
  // Loads the company's parameters of the shown list and points IdHTTP1 at its document server
  // (cnpj empty: the company's own). A failure is shown in the set-up's message box and leaves
  // no connection: address, cookie line and delimiter cleared.
  void configurarConexaoEdoc(const std::string& cnpj = "");
  // GET of ServerURL + the path; POST of form lines joined by "&" as they stand.
  std::string getEdoc(const std::string& caminho);
  std::string postEdoc(const std::string& caminho, const std::vector<std::string>& linhas);
  // The file at the address a reply of the server names (checked first), fetched without the
  // company's cookie line; `tipo` names it in the errors.
  std::string baixarArquivoEdoc(const std::string& resposta, const std::string& tipo);
  // The reply delimiter's character ("|" when none is configured).
  char delimitadorEdoc() const;

  // ---- the point of sale's coupons through the document server (U_eDoc_NativoCupom.cpp): the
  // operations the point-of-sale program and its sending thread call after the set-up; their
  // queries run on the point of sale's own connection (U_SAT::kAliasPDV).
  Edoc::TOrigemEnvio_Log fOrigemEnvioNota = Edoc::oeGerenciadoreDOC;
  Edoc::TTipoConexao FtipoConexao = Edoc::tcBDE;
  // The point of sale's parameters (CODIGO_EMPRESA, SEQUENCIAL_PDV: 0 for any terminal).
  std::unique_ptr<db::TQuery> Q_Parametros_NFCe_DBE;
  // The server's address, cookie line and delimiter from the company's parameters (tcBDE) or the
  // point of sale's (tcDBE); a missing parameter row sets nothing, a blank parameter raises.
  void setarParametrosEDocNFCe(int empresa, Edoc::TTipoConexao tipoConexao, double Sequencial_PDV,
                               Edoc::TOrigemEnvio_Log Origem_Envio_log);
  // Sends a coupon in typing as NFC-e (teNFCE) or NF-e (TeNFE) with the chosen emission mode;
  // true when it may be considered issued (authorised, denied, or accepted in contingency).
  bool EnviarNFCe(double idCupom, ui::TRichEdit* mmFita, const Edoc::TFormaEmissao& FormaEmissaoSelecionada,
                  Edoc::TTipoEnvioNFCe TipoEnvio);
  // Settles a coupon that may already be at the server (updated from it, resolved, or sent again
  // when the server does not know it); true when it is authorised.
  bool ReenviarNFCe(double idCupom, ui::TRichEdit* mmFita, const Edoc::TFormaEmissao& FormaEmissaoSelecionada,
                    const std::string& UserName, Edoc::TTipoEnvioNFCe TipoEnvio, int docPendente);
  // The coupon's TX2 text into coupon.NFCe, by the parameters the set-up read.
  void gerarTx2Cupom(Edoc::TNFCe& coupon, ui::TRichEdit* mmFita);
  Edoc::TStatusNFCe ConsultarStatusNFCe(ui::TRichEdit* mmFita);
  // A status answer cut into environment, mode, contingency and authority states.
  static Edoc::TStatusNFCe ValidarStatusNFCe(const std::string& retorno);
  // A status answer whose sections carry `salto` characters before their text; the NF-e's modes
  // (SVCAN, EPEC, SVCRS) read too when asked.
  static Edoc::TStatusNFCe LerStatusCupom(const std::string& retorno, std::size_t salto, bool modosNFe);
  bool verificarManagerAtivoNFCe();
  // "1" when the server numbers the documents of the kind ("NFE", "NFCE", "CTE", "MDFE") itself.
  std::string retornarNumeracaoAutomatica(const std::string& tipo);
  // One line of the coupon log (shown in the panel; stored by the point of sale's origins, or on
  // "Gravar").
  void RegistrarLogNFCe(const std::string& Ocorrencia, ui::TRichEdit* mmFita, double idCupom);
  U_KORDA::TRetornoManager ConsultarNFCe(double id_Cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                                         Edoc::TTipoEnvioNFCe TipoEnvio);
  // The server's resolve of a coupon in processing; the answer (a failure puts it back in typing).
  std::string ResolverNFCe(double id_cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                           Edoc::TTipoEnvioNFCe TipoEnvio);
  void DescartarNFCe(double id_cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                     Edoc::TTipoEnvioNFCe TipoEnvio);
  // When the answer names a late emission or a server in stand-by, the coupon no longer waits for
  // the offline resolve.
  void TratarRejeicaoManagerNFCe(const std::string& retorno, double idCupom);
  void GravarXMLRetornoSefaz(const std::string& XMLEnvio_RetornadoSEFAZ, const std::string& RetornoSEFAZ,
                             double id_cupom);
  double GerarNFCeNumeroLote(Edoc::TTipoEnvioNFCe TipoEnvio);
  // Cancels an authorised coupon at the server and in the database together (a refusal leaves it
  // authorised).
  void CancelarNFCe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                    ui::TRichEdit* mmFita, const std::string& UserName, Edoc::TTipoEnvioNFCe TipoEnvio);
  U_KORDA::TRetornoManager InutilizarNFCe(const std::string& Serie, const std::string& NotaIni,
                                          const std::string& NotaFin, const std::string& motivo, bool MostrarExcecao,
                                          Edoc::TTipoEnvioNFCe TipoEnvio);
  // Prints by the terminal's print form ("I" first print, "R" reprint); the server's answer.
  std::string ImprimirNFe_NFCeGestorEdoc(const std::string& ID_CUPOM, const std::string& chave_acesso,
                                         Edoc::TTipoEnvioNFCe TipoEnvio, const std::string& TipoImpressao);
  void ImprimirNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita);
  void PreviewNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita);
  void EnviarEmailNFCe(double idCupom, const std::string& Emails, const std::string& Chave_Acesso,
                       ui::TRichEdit* mmFita, Edoc::TTipoEnvioNFCe TipoEnvio);
  // CF-e SAT coupons through the terminal's SAT host (this screen leaves the send to the point of
  // sale; the server screen sends through the SAT host).
  virtual U_KORDA::TRetornoManager EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita,
                                        const Edoc::TFormaEmissao& FormaEmissaoSelecionada,
                                        Edoc::TTipoEnvioNFCe TipoEnvio);
  bool ReenviarCFe(double idCupom, ui::TRichEdit* mmFita, const Edoc::TFormaEmissao& FormaEmissaoSelecionada,
                   const std::string& UserName, Edoc::TTipoEnvioNFCe TipoEnvio);
  void CancelarCFe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                   ui::TRichEdit* mmFita, const std::string& UserName, Edoc::TTipoEnvioNFCe TipoEnvio);
  // Whether the last NFC-e send or resolve failed because the server is in stand-by.
  bool ExceptionStandBy() const { return exceptionStandBy; }
  // Where the downloaded coupon PDFs are opened and printed (tests put recorders).
  std::function<bool(const std::string&)> AbrirPdfCupom, ImprimirPdfCupom;
  // The SQL texts of the coupon operations, for the schema tests.
  static std::vector<std::pair<std::string, std::string>> SqlDosCupons();

 protected:
  // ---- the NF-e road's transport: the fiscal components' steps here, the document server's in
  // the server screen (TF_eDoc); everything else on the road is shared.
  // True in the screen that sends through the document server.
  virtual bool servidorEdoc() const { return false; }
  // Whether the printer of the preference goes with an RPS (the server screen: a printer of its box
  // other than the server's default).
  virtual bool impressoraNFSeEscolhida();
  // The carrier mail carries each invoice's XML and DANFE (the server screen's carries the list only).
  virtual bool anexaNotasEmailTransportadora() const { return true; }
  // The checks made before a batch is built (false: nothing is sent, the log says why).
  virtual bool validarEnvioLoteNFe(db::TQuery& rows);
  // The batch's first lines; the batch number when the transport numbers its batches.
  virtual std::string iniciarLoteNFe(rtl::TStringList&) { return {}; }
  // Appends one document's TX2 text to the batch.
  virtual void acrescentarDocumentoLote(rtl::TStringList& lote, const rtl::TStringList& tx2);
  // Sends the built batch and applies every answer to its row (the last outcome in `retorno`).
  virtual void transmitirLoteNFe(db::TQuery& rows, const rtl::TStringList& lote, const std::string& numeroLote,
                                 int qtd, U_KORDA::TRetornoManager& retorno);
  // Settles the rows through their batch's receipt when the transport can (true: settled).
  virtual bool resolverPorRecibo(db::TQuery& rows);
  // The transport's work for a consulted document before its outcome is applied; the outcome.
  virtual U_KORDA::TRetornoManager resolverNoTransporte(int id, const std::string& chave,
                                                        const U_KORDA::TRetornoManager& resposta);
  // After an authorised outcome was stored on the invoice.
  virtual void gravarXmlAutorizada(const U_KORDA::TRetornoManager&) {}
  // The NF-e service status of the "Atualiza" step once its guards passed (the component's here).
  virtual void consultarStatusServicoNFe();
  // Before the selected NF-e are printed or previewed (the server is told how to print units).
  virtual void antesImpressaoNFe() {}
  // An EPEC invoice the authority does not know yet, sent once more on its own in normal
  // transmission (here through the component, by the server screen through the server). True when
  // it was sent (or tried): its outcome is in the log.
  virtual bool reenviarEPEC(const U_KORDA::TRetornoManager& r);
  // ---- the cancellation's transport, inside the caller's transaction (the ERP's record made)
  using TCancelamentoTransporte = U_eDoc_Nativo::TCancelamentoTransporte;
  virtual TCancelamentoTransporte cancelarNFeNoTransporte(double id, const std::string& chave);
  // The CT-e's cancellation request (c: Q_CancelamentoCTe on the CT-e): the answer read into a
  // record (code, protocol, message, date and XML of the cancellation).
  virtual U_KORDA::TRetornoManager cancelarCTeNoTransporte(double id, db::TQuery& c);
  // After a refused CT-e cancellation: whether the CT-e is still authorised where it was issued.
  virtual bool cteAindaAutorizado(const std::string& chave);
  // Voiding on a CT-e tab: the notice that the service is gone here; the CT-e voiding dialog, which
  // voids through the document server, in the server screen.
  virtual void inutilizarCTe();
  // The outcome of a derived answer record: its fields for the invoice `id`, marked as a
  // contingency emission when the answer's text says the mode's registration was accepted.
  void montarRetornoContingencia(int id, const std::string& texto, const U_KORDA::TRetornoManager& derivado,
                                 const std::string& modo, U_KORDA::TRetornoManager& retorno);

  // ---- the CT-e road's transport (U_eDoc_NativoCTe.cpp here, the server's in TF_eDoc).
  // Before anything of a CT-e send is built (the server refuses its own numbering).
  virtual void validarEnvioCTe() {}
  // Sends the selection as one batch when the transport does so (true: sent).
  virtual bool enviarLoteCTe(db::TQuery&, U_KORDA::TRetornoManager&) { return false; }
  // A CT-e with findings of validarCTe is skipped (true) or ends the run (false).
  virtual bool pularCTeComAchados() const { return false; }
  // Sends one CT-e's text; its answer record; true when the answer is to be applied.
  virtual bool transmitirCTe(const rtl::TStringList& texto, const Edoc::TCTe& cte, U_KORDA::TRetornoManager& resposta);
  // The outcome of an answer for the CT-e row (its stored XML first).
  virtual U_KORDA::TRetornoManager montarRetornoCTe(int id, const std::string& chave,
                                                    const U_KORDA::TRetornoManager& resposta);
  // A CT-e the tax authority still holds in processing: the transport's resolve; true with the
  // outcome to apply, false when the CT-e stays as it is.
  virtual bool resolverCTeNoTransporte(int id, const std::string& chave, const U_KORDA::TRetornoManager& resposta,
                                       U_KORDA::TRetornoManager& saida);
  // Before a record's state is applied (the server stores the XML of every record).
  virtual void antesAtualizarSituacaoCTe(const U_KORDA::TRetornoManager&) {}
  // The cancellation XML kept for a record in "C" (the record's own here).
  virtual std::string xmlCancelamentoCTe(const U_KORDA::TRetornoManager& r) { return r.xmlDestinatario; }
  // Removes the CT-e from the transport before it goes back to typing (nothing here).
  virtual void descartarCTe(const std::string&) {}
  // Before and after the loop of a send or resolve entry (the server queries the service status;
  // both register the cargo insurance after).
  virtual void iniciarOperacaoCTe(db::TQuery&) {}
  virtual void concluirOperacaoCTe(db::TQuery& rows);
  // After the user confirmed a CT-e cancellation run, before its first CT-e (nothing here; the
  // server queries the service status), and after the run, also when it failed (the cargo
  // insurance here; the server queries the status again first).
  virtual void iniciarCancelamentoCTe(db::TQuery&) {}
  virtual void concluirCancelamentoCTe(db::TQuery& rows);
  // Runs the body of a send or resolve entry between the two steps above; a failure re-selects the
  // rows and is logged in red.
  void executarOperacaoCTe(db::TQuery& rows, const std::function<void()>& corpo);
  // Builds one CT-e for sending into `texto`: validarCTe naming `identificacao`, then the mode,
  // processing and its TX2; false (nothing built, nothing changed) when it has findings.
  bool montarEnvioCTe(Edoc::TCTe& cte, const std::string& identificacao, rtl::TStringList& texto);
  // Reads a query answer of the tax authority (its tags when the reader cannot take it).
  void lerRetornoConsulta(const std::string& resposta, const std::string& chave, const char* tagChave, double id,
                          U_KORDA::TRetornoManager& retorno);
  // Binds the tick handlers of the CT-e grids.
  void ligarSelecaoCTe();

  // ---- the MDF-e road's transport (U_eDoc_NativoMDFe.cpp here, the server's in TF_eDoc).
  // The ids of the selection's manifests in the order a run takes them: the grid's view order when
  // the transport asks for it (the server's batch), else the selection's.
  virtual bool ordemDeVistaMDFe() const { return false; }
  std::vector<double> idsMDFeSelecionados(db::TQuery& rows);
  // Before anything of a send is built (the server refuses its own numbering).
  virtual void validarEnvioMDFe() {}
  // Before the loop of a send, resolve, closing or cancellation (the server queries its status).
  virtual void iniciarOperacaoMDFe(db::TQuery&) {}
  // One manifest of a send, its form, processing and TX2 done: sent and applied here (the server
  // adds it to its batch); after the last one, concluirLoteMDFe.
  virtual void transmitirMDFe(db::TQuery& rows, Edoc::TMDFe& m, const std::string& lote,
                              U_KORDA::TRetornoManager& retorno);
  virtual void concluirLoteMDFe(db::TQuery& rows, const std::string& lote, U_KORDA::TRetornoManager& retorno);
  // The technical responsible's CSRT the MDF-e text hashes (a secret) and the text's environment.
  virtual std::string csrtMDFe();
  virtual std::string ambienteMDFe();
  // A manifest its query left open: the transport's resolve; the record to apply.
  virtual U_KORDA::TRetornoManager resolverMDFeNoTransporte(int id, const std::string& chave,
                                                            const U_KORDA::TRetornoManager& consultado);
  // Before a record's state is applied (the server stores the manifest's XML).
  virtual void antesAtualizarSituacaoMDFe(const U_KORDA::TRetornoManager&) {}
  // Removes the manifest from the transport when it goes back to typing (nothing here).
  virtual void descartarMDFe(const std::string&) {}
  // The cancellation XML stored with a record in "C" (empty: the stored one stays).
  virtual std::string xmlCancelamentoMDFe(const U_KORDA::TRetornoManager& r) { return r.xmlDestinatario; }
  // The cancellation event (c: Q_CancelamentoMDFe on the manifest): protocol, code, message and
  // date of the answer, the cancellation's XML in xmlDestinatario (empty: the stored one stays).
  virtual U_KORDA::TRetornoManager cancelarMDFeNoTransporte(double id, db::TQuery& c);
  // After a refused cancellation: whether the manifest is still authorised where it was issued.
  virtual bool mdfeAindaAutorizado(const std::string& chave);
  // The run's cancellation dialog (the native one, given the screen's queries and the callback that
  // copies its answers); the server screen's own dialog there.
  virtual CancelamentoEdoc::TF_CancelamentoEdoc* criarDialogoCancelamento();
  // Shows the run's dialog for the selected invoices, CT-e or manifests; true when the user confirmed.
  virtual bool confirmarCancelamento();
  // The closing event (q: Q_EncerramentoMDFe on the manifest); the raw answer.
  virtual std::string encerrarMDFeNoTransporte(db::TQuery& q);
  // The manifest's DAMDFE (q on its selection row) written as a PDF file.
  virtual void exportarDamdfe(db::TQuery& q, const std::string& arquivo);
  // The XML the export writes of the manifest (its stored one here, the server's in TF_eDoc).
  virtual std::string xmlExportacaoMDFe(db::TQuery& q);
  // The e-mail of one manifest (q on its row; through the MDF-e component here).
  virtual void enviarEmailMDFe(db::TQuery& q, bool log);

  // Loads Q_Parametros for the company of the current list.
  void abrirParametros();
  // Loads the sales parameters of the company and the trip-monitoring and traceability flags.
  void abrirParametrosVendas();
  // The company of the current list (0 when every list is empty).
  int empresaListaAtiva();
  // Shows only the entry's tab and makes it the active page.
  void mostrarSomenteAba(ui::TTabSheet* aba);
  // The companies without NF-e get the printing panel; with NF-e the operations panel at that height.
  void aplicarLayoutUtilizaNFe(int alturaComNFe);
  bool utilizaNFe();
  // Shows only the tab of a CT-e list and opens it; an empty list is warned about and the screen
  // released (false).
  bool abrirListaCTe(ui::TTabSheet* aba, db::TQuery& lista, const char* semDocumento);
  // For the family's component ("nfe" or "cte"): certificate check, contingency reasons, mode list
  // with its first item, service status, contingency box and environment caption.
  virtual void prepararFamilia(const std::string& familia);
  // Places the print label and the preview and print buttons under it.
  void posicionarImpressao(const std::string& legenda, int esquerda);
  // Warning with only an OK button.
  void avisar(const std::string& texto);

  // Marks, selection, export and printing helpers.
  void marcarListaAtiva(int valor, bool inverter);
  void marcarLista(db::TQuery& lista, ui::TDBGrid& grade, int valor, bool inverter, bool limite50);
  void abrirObservacoes(const std::string& tipoId, double id);
  void mostrarObservacoes(const std::string& situacao);
  // The observations of the selection's first CT-e or manifest (tipoId "id_cte", "id_mdfe"), in typing.
  void observacoesDoPrimeiro(db::TQuery& sel, const std::string& tipoId);
  // Runs an XML export step (which gives the file and its text) and writes the file whole; a failure
  // is shown and raised as "Problemas ao exportar XML!".
  void exportarXml(const std::function<std::pair<std::string, std::string>()>& obter);
  void exportarXmlDocumento(const std::string& chave, const std::string& caminho, const std::string& xml,
                            const std::string& documento);
  void exportarXmlDocumento(const std::string& chave, const std::string& caminho,
                            const std::function<std::string()>& obterXml, const std::string& documento);
  void verificaReenvio(db::TQuery& q, bool aposAutorizacao, const char* situacao, const char* numero,
                       bool soAutorizadas, const std::string& recusa, const std::string& nenhuma);
  void configurarEmail(Edoc::TConfiguracaoEmail& m, db::TQuery& email, const std::string& assunto,
                       const std::string& texto);
  // What differs between the kinds' mail of one document (U_eDoc_NativoEmail.cpp).
  struct TEmailDocumento;
  // One document's message to each address row of `email` (its SQL and parameters set).
  void enviarEmailDocumento(db::TQuery& email, const TEmailDocumento& d);
  // The DANFE of the current invoice as a PDF file (the component's here, the server's there).
  virtual std::string exportarDanfeNota(db::TQuery& q);
  void executarRodadaCancelamento(bool reabrirParametros, const std::function<void()>& rodada,
                                  const std::function<void()>& atualizar);
  void abrirCancelamento(double id);

  friend class TCancelamentoNativo;
  friend class TModosNativo;
  friend class TImpressaoNativo;
  friend class TDesfaturamentoNativo;
  friend class TEnvioNativo;
  friend class TResolveNativo;
  TCancelamentoNativo fCancelamento{*this};
  TModosNativo fModos{*this};
  TImpressaoNativo fImpressao{*this};
  TDesfaturamentoNativo fDesfaturamento{*this};
  TEnvioNativo fEnvio{*this};
  TResolveNativo fResolve{*this};
  std::unique_ptr<Edoc::TLogProgresso> flog;
  std::shared_ptr<IPassosEdocNativo> fPassos;
  CancelamentoEdoc::TF_CancelamentoEdoc* fDialogoCancelamento = nullptr;
  std::string fUltimoPdf;
  bool fModoDesabilitadoEscolhido = false;
  std::unique_ptr<Edoc::IGerenteEventos> fGerente;
  std::unique_ptr<Edoc::IvizNFe> fvizNFe;
  std::unique_ptr<Edoc::IvizCTe> fvizCTe;
  std::unique_ptr<Edoc::IvizMDFe> fvizMDFe;
  std::unique_ptr<Edoc::IvizNFCe> fvizNFCe;
  std::unique_ptr<Edoc::IConfiguracaoTx2CTe> fConfiguracaoCTe;
  std::unique_ptr<Edoc::TGeradorTx2CTe> fGeradorCTe;

  // The coupon steps (U_eDoc_NativoCupom.cpp).
  std::shared_ptr<U_SAT::TF_SAT> fPDV;
  db::TDatabase& conexaoPDV();
  // The parameters the set-up read (the point of sale's, or the company's).
  db::TQuery& parametrosCupom();
  void consultarNFCePorChave(const std::string& chave, Edoc::TTipoEnvioNFCe tipo, U_KORDA::TRetornoManager& r,
                             double idCupom);
  U_KORDA::TRetornoManager lerRetornoConsultaNFCe(const std::string& resposta);
  void atualizarSituacaoCupom(const U_KORDA::TRetornoManager& r, ui::TRichEdit* mmFita, Edoc::TTipoEnvioNFCe tipo);
  void setarSituacaoCupom(double idCupom, const char* situacao, const std::string& erro);
  void setarSituacaoCupomAutorizado(const U_KORDA::TRetornoManager& r);
  void setarProtocoloCancelamentoCupom(double idCupom, const std::string& protocolo);
  bool verificarFechamentoCaixa(double idCupom);
  // A coupon's cancellation: checked "A" (else the warning), then in one transaction of the point
  // of sale's connection the closing check, the coupon cancelled and `cancelar` (the request; true
  // when the coupon is cancelled there), committed or rolled back with it.
  void cancelarCupom(double id, const std::string& w, const std::string& aviso, ui::TRichEdit* mmFita,
                     const std::string& UserName, const std::string& Justificativa,
                     const std::function<bool(const std::string&)>& cancelar);
  std::string descartarNFCeManager(const std::string& chave, Edoc::TTipoEnvioNFCe tipo);
  std::string buscarDescricaoSituacaoCupom(const std::string& situacao);
  // The coupon sends (U_eDoc_NativoCupomEnvio.cpp): one road for NFC-e and coupon NF-e.
  void enviarLoteCupom(double idCupom, ui::TRichEdit* mmFita, const Edoc::TFormaEmissao& forma,
                       Edoc::TTipoEnvioNFCe tipo, U_KORDA::TRetornoManager& retorno);
  void gravarTx2Cupom(double idCupom, const std::string& tx2);
  std::string ambienteCupom();
  // How this screen writes a coupon's text: the environment and the point of sale's parameters.
  virtual Edoc::TOpcoesTx2Cupom opcoesTx2Cupom();
  // The record of the consult that follows a coupon's send (chave: the key the consult answered).
  virtual U_KORDA::TRetornoManager lerRetornoEnvioCupom(const std::string& chave, const std::string& consulta,
                                                        const Edoc::TFormaEmissao& forma, Edoc::TTipoEnvioNFCe tipo,
                                                        double idCupom);
  // The expiry date of the kind's certificate as text (dd/mm/yyyy ...; "" when not known), and the
  // warning's text when it cannot be had.
  virtual std::string vencimentoCertificado(const std::string& tipo);
  virtual std::string avisoCertificadoNaoLocalizado() const;
  bool exceptionStandBy = false;
  // The last coupon send got no answer from the server (or posted nothing): never counted as issued.
  bool fEnvioCupomSemResposta = false;
  // The log line with the panel's colour set first.
  void logCupom(ui::TRichEdit* mmFita, ui::TColor cor, const std::string& texto, double idCupom);
};

// Makes the controller create this screen for the companies that do not issue through the
// document server, with the components the installation registered.
void RegistrarGerenciadorNativo();

// SQL texts of the lists, for the schema tests.
std::vector<std::pair<std::string, std::string>> SqlDasListas();

}  // namespace U_eDoc_Nativo
