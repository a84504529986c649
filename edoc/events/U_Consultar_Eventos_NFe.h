#pragma once
// U_Consultar_Eventos_NFe: one outgoing NF-e with the fiscal events kept for it; "&Localizar" fetches
// the events from the tax authority (NF-e component, messenger mode "N") or from the document
// server (any other mode) and adds those not yet kept; ticked events' XML can be saved to a folder.
#include <string>

#include "edoc/events/GestorEdoc.h"
#include "forms/Componentes.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/net/IdHTTP.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

namespace U_Consultar_Eventos_NFe {

// One event line of the document server's event view: handle, date-time, type, protocol, status,
// reason and the recipient XML, split by GestorEdoc::ExtrairCampos: an empty field is dropped and
// the fields after it move up; fields missing at the end read empty. A handle that is not a
// number raises EGestorEdoc.
struct TEventoServidor {
  double handle = 0;
  std::string dataHora, tipo, protocolo, situacao, motivo, xml;
};
TEventoServidor LerEventoServidor(const std::string& linha, char delimitador);

class TF_Consultar_Eventos_NFe : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  explicit TF_Consultar_Eventos_NFe(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Consultar_Eventos_NFe"; }

  db::TQuery Q_NFe, Q_Eventos, Q_ParametrosEDoc;
  data::TDataSource DS_NFe, DS_Eventos;
  ui::TGroupBox* GroupBoxCancelamento = nullptr;
  ui::TSpeedButton *B_Visualiza = nullptr, *B_Imprime = nullptr, *B_Exportar = nullptr;
  ui::TButton *b_InverterSelecao = nullptr, *b_DesmarcarTodos = nullptr, *b_SelecionarTodos = nullptr;
  ui::TDBGrid* cxGrid1 = nullptr;
  net::TIdHTTP IdHTTP1;

  // Opens the invoice and its events and shows the dialog modally.
  void ConsultaEventosNFe(double id_nota_fiscal);
  void B_ImprimeClick(ui::TComponent* Sender);
  void B_ExportarClick(ui::TComponent* Sender);
  // The ticks column (`Check`, 1 ticked): every row set to the value, or each row inverted; the
  // current row stays the current one. The ticks live in the list only.
  void MarcarTodos(int valor);
  void InverterSelecao();

 private:
  void LocalizarEventosComponente();
  void LocalizarEventosManager();
  GestorEdoc::TConexaoGestor CarregarParametrosManager();
  bool Existe(const char* coluna, const rtl::Variant& valor);
  void Insere(const rtl::Variant& handle, rtl::TDateTime data, const std::string& tipo, const std::string& protocolo,
              const std::string& situacao, const std::string& motivo, const std::string& xml);
  void ReabreEventos();
  // Sets `Check` of every row to what `valor` gives for its current value.
  template <class F>
  void DefineMarcas(F valor);
  char delimitador_ = '|';
};

}  // namespace U_Consultar_Eventos_NFe
