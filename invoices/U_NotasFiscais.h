#pragma once
// TF_NotasFiscais: the outgoing invoice list of one company and period, filtered by the ticked
// document states; the entry to the header editor, the change history, the e-document manager and
// the export of the stored documents.
#include <functional>
#include <string>
#include <vector>

#include "forms/C_EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/rtl/Types.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

namespace U_NotasFiscaisDetalhe {
class TF_NotasFiscaisDetalhe;
}

namespace U_NotasFiscais {

// One state box of the list: the invoice state letter it lists and the legend code whose caption
// and colour the database gives.
struct TCaixaSituacao {
  const char* componente;
  const char* letra;
  const char* legenda;
};

// The four state boxes in their order: Em Emissão, Emitida, Cancelada, Denegada.
const std::vector<TCaixaSituacao>& CaixasSituacao();

// The invoice state letters to list for the ticked boxes, in the boxes' order.
std::vector<std::string> LetrasSituacao(bool emEmissao, bool emitidas, bool canceladas, bool denegadas);

// True when the server's and the local clocks differ by more than three hours (exactly three
// hours still passes); compared in whole milliseconds so that day fractions do not round across.
bool RelogiosDivergem(rtl::TDateTime servidor, rtl::TDateTime local);

// The access key as the list shows it: "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9";
// anything but 44 digits is shown as it is.
std::string MascaraChaveAcesso(const std::string& chave);

// The colour of a colour name the database gives ("clRed", "clWindowText", "$00BBGGRR").
ui::TColor CorPorNome(const std::string& nome);

// Opens the company's e-document manager on an NF-e (the controller sets it; none: the button
// tells the user it is not available).
using TGerenciadorEdoc = std::function<void(double codigoEmpresa, int idNotaFiscal)>;
void DefineGerenciadorEdoc(TGerenciadorEdoc gerenciador);

// Writes the auxiliary print of a stored document to the PDF file with the company's configured
// component of its kind (0 NF-e: DANFE, 1 NFC-e: DANFCE, 2 CT-e: DACTE). The module sets it; none:
// the "Danfe" export tells the user it is not available.
using TExportadorDanfe = std::function<void(double codigoEmpresa, int tipoComponente, const std::string& xml,
                                            const std::string& arquivoPdf)>;
void DefineExportadorDanfe(TExportadorDanfe exportador);

// Opens the correction letters of an NF-e with the screen of the company's messenger mode and
// answers how many the invoice has when the screen closes (the module sets it; none: the button
// tells the user it is not available). A refused invoice ends in a silent abort.
using TCartaCorrecao = std::function<int(int codigoEmpresa, int idNotaFiscal)>;
void DefineCartaCorrecao(TCartaCorrecao cartaCorrecao);

// Opens the event list of an NF-e (the module sets it; none: the button tells the user it is not
// available).
using TEventosNFe = std::function<void(double idNotaFiscal)>;
void DefineEventosNFe(TEventosNFe eventos);

class TF_NotasFiscais : public C_EntryGrid5::TF_EntryGrid5 {
 public:
  // The list with its filters, grid, toolbar and queries (nothing opened until shown).
  explicit TF_NotasFiscais(ui::TComponent* AOwner);
  ~TF_NotasFiscais() override;
  std::string ClassName() const override { return "TF_NotasFiscais"; }

  ui::TComboBox* combo_empresas = nullptr;
  ui::TDateEdit *AdrockDateTimeEdit1 = nullptr, *AdrockDateTimeEdit2 = nullptr;
  ui::TCheckBox *CkbEmEmissao = nullptr, *CkbEmitidas = nullptr, *CkbCanceladas = nullptr, *CkbDenegadas = nullptr;
  ui::TLabel* LblObservacao = nullptr;
  ui::TButton *btnXML = nullptr, *btnDanfe = nullptr;
  ui::TDBGrid* gridNotas = nullptr;
  ui::TSpeedButton *btnSelecionarTodos = nullptr, *btnDesmarcarTodos = nullptr, *btnInverterSelecao = nullptr;
  ui::TSpeedButton *Btn_Edoc = nullptr, *btnCartaCorrecao = nullptr, *btnHistorico = nullptr, *btnEventos = nullptr;
  // The grid's rows; its update statements keep the ticks in the cache.
  db::TQuery Q_Grid{"Data_Base"};
  db::TUpdateSQL UpdateSQL1;
  data::TDataSource DS_Grid;
  // The companies the user may see.
  db::TQuery Q_Empresa{"Data_Base"};
  data::TDataSource DS_Empresa;
  // The header editor, created when the list is shown and kept while it lives.
  U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* F_NotasFiscaisDetalhe = nullptr;

  // Number of grid rows whose tick cell shows "1".
  int ColetaNotasMarcadas();
  // True when the change history holds rows for the invoice.
  bool PossuiHistorico(double sequencialNota);
  // Exports the ticked invoices' documents: 0 = XML files, 1 = DANFE PDFs.
  void ExportaDocumentos(int flag);
  // Positions MainTable on the grid's invoice (by a filter on its key) / clears that filter.
  void LocalizaNotaGrid();
  void LimpaFiltro();

  void FormShow(ui::TComponent* Sender);
  void B_AlteraClick(ui::TComponent* Sender);
  void B_LocalizaClick(ui::TComponent* Sender);
  void MainTableAfterScroll();
  void MainTableAfterOpen();
  void btnSelecionarTodosClick(ui::TComponent* Sender);
  void btnDesmarcarTodosClick(ui::TComponent* Sender);
  void btnInverterSelecaoClick(ui::TComponent* Sender);
  void btnXMLClick(ui::TComponent* Sender) { ExportaDocumentos(0); }
  void btnDanfeClick(ui::TComponent* Sender) { ExportaDocumentos(1); }
  void btnHistoricoClick(ui::TComponent* Sender);
  void btnEventosClick(ui::TComponent* Sender);
  void btnCartaCorrecaoClick(ui::TComponent* Sender);
  // Shows the invoice's number of correction letters in its grid row (display only).
  void MostraQuantidadeCCe(int idNotaFiscal, int qtde);
  void Btn_EdocClick(ui::TComponent* Sender);

 private:
  void CriaBarraFerramentas();
  void CriaFiltros();
  void CriaSelecao();
  void PreparaConsultas();
  void CriaGrade();
  void LigaEventos();
  void BindParametros(db::TQuery& q);
  void CriaColunasGrade();
  // Display formats of values and weights and the access key's mask.
  void FormataValores(db::TQuery& q);
  void MarcaTodos(int valor);
  void SelecionaEmpresa(const rtl::Variant& codigo);
  bool buscando_ = false;
};

// The list form while it exists.
extern TF_NotasFiscais* F_NotasFiscais;

// Shows the list: modally after the clock check (the form is destroyed afterwards), or
// non-modally (it stays with the application object).
void MostraNotasFiscais(TF_NotasFiscais* form, bool Modal);

// What the export entry point does: creates the list owned by the application and shows it.
void AbreNotasFiscais(bool Modal);

}  // namespace U_NotasFiscais
