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
#include "edoc/common/IImplementsEdoc.h"
#include "edoc/common/ProgressoEdoc.h"
#include "forms/C_Form5.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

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
  void habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem);
  // Appends one line to the progress log (bold unless black).
  void exibirLog(const std::string& texto, ui::TColor cor);
  // Builds the invoice's TX2 through the installation's builder (GeradorTx2NFe.h).
  void gerarTx2NFe(Edoc::TNFe& nfe);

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
  std::string delimitador, ServerURL;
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
      Q_CTeSelecionado{"Data_Base"};
  db::TUpdateSQL upd_UsuarioPreferencias;
  data::TDataSource DS_NFe, DS_Romaneio, DS_Cte, DS_Viagem;

  // Layout.
  ui::TPanel* pnlAlerta = nullptr;
  ui::TButton* btnContingencia = nullptr;
  ui::TPanel* pnlVerificaCertificado = nullptr;
  ui::TLabel* lblVerificaCertificado = nullptr;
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
  void FormCreateNativo();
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
  void verificarMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem);

  // Hooks of the emission modes, service status, contingency and certificate warning. The frame
  // calls them where the screen's start-up and entry points need them; their units override them.
  // The mode lists fill comboModo; the NFC-e and NFS-e lists hold "Normal" only.
  virtual void carregarModosNFe();
  virtual void carregarModosCTe();
  virtual void carregarModosMDFe();
  virtual void carregarModosNFCe();
  virtual void carregarModosNFSe();
  virtual void carregarMotivosContingencia() {}
  virtual void verificarStatusServicoNFe() {}
  virtual void verificarStatusServicoCTe() {}
  virtual void verificarStatusServicoMDFe() {}
  virtual void verificarStatusServicoNFCe() {}
  virtual void VerificaVencimentoCertificado(const std::string& /*familia*/) {}
  virtual void HabilitarControleContingenciaEPEC(bool /*ativar*/) {}
  virtual void TrataIndicadoresContingencia() {}
  // Runs when TimerStandBy fires (the contingency control).
  virtual void atualizarContingencia() {}

  // The first of the screen's lists that has rows (nullptr when none).
  db::TQuery* retornarListaAtiva();

 private:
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
  // The environment caption of a component's Ambiente (0 production, 1 homologation).
  void mostrarAmbiente(Edoc::IComponenteFiscal* componente);
  // The contingency box is shown only when the component is not in normal mode.
  void mostrarMotivoContingencia(Edoc::IComponenteFiscal* componente);
  // Shows only the tab of a CT-e list and opens it; an empty list is warned about and the screen
  // released (false).
  bool abrirListaCTe(ui::TTabSheet* aba, db::TQuery& lista, const char* semDocumento);
  // For the family's component ("nfe" or "cte"): certificate check, contingency reasons, mode list
  // with its first item, service status, contingency box and environment caption.
  void prepararFamilia(const std::string& familia);
  // Selects the first item of the mode combo.
  void selecionarPrimeiroModo();
  // Places the print label and the preview and print buttons under it.
  void posicionarImpressao(const std::string& legenda, int esquerda);
  // Warning with only an OK button.
  void avisar(const std::string& texto);

  std::unique_ptr<Edoc::TLogProgresso> flog;
  std::unique_ptr<Edoc::IvizNFe> fvizNFe;
  std::unique_ptr<Edoc::IvizCTe> fvizCTe;
  std::unique_ptr<Edoc::IvizMDFe> fvizMDFe;
  std::unique_ptr<Edoc::IvizNFCe> fvizNFCe;
};

// Makes the controller create this screen for the companies that do not issue through the
// document server, with the components the installation registered.
void RegistrarGerenciadorNativo();

// SQL texts of the lists, for the schema tests.
std::vector<std::pair<std::string, std::string>> SqlDasListas();

}  // namespace U_eDoc_Nativo
