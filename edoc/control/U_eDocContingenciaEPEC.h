#pragma once
// TF_eDocContingenciaEPEC: the NF-e issued in EPEC contingency that are not yet authorised; the
// user picks some, optionally has their NF-e data regenerated, and hands them to the manager that
// opened the list, which resolves them and writes its progress log; the list then shows that log
// and the counters.
#include <string>

#include "edoc/common/GerenteEventos.h"
#include "forms/C_DetailGrid5.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

namespace U_eDocContingenciaEPEC {

class TF_eDocContingenciaEPEC : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  // `gerente` is the manager that opens the list (either kind); null means the document-server
  // manager's single instance.
  TF_eDocContingenciaEPEC(ui::TComponent* AOwner, Edoc::IGerenteEventos* gerente = nullptr);
  std::string ClassName() const override { return "TF_eDocContingenciaEPEC"; }

  ui::TSpeedButton *b_Resolver = nullptr, *b_localiza = nullptr, *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
  ui::TLabel *lblTransmQTD = nullptr, *lblAutorizadosQTD = nullptr, *lblErrosQTD = nullptr;
  ui::TGroupBox* GroupBoxProgresso = nullptr;
  ui::TRichEdit* RichProgresso = nullptr;
  ui::TButton *b_SelecionarTodos = nullptr, *b_DesmarcarTodos = nullptr, *b_InverterSelecao = nullptr;
  ui::TButton* btnExportaRomaneioExcel = nullptr;
  ui::TDBGrid* cxGridNFeTB = nullptr;
  db::TQuery Q_Nota{"Data_Base"};
  data::TDataSource DS_Nota{&Q_Nota};

  // 1 ticks every row, 0 clears them, 2 inverts each.
  void marcarNotas(int modo);
  // Hands the ticked invoices to the manager, regenerating their NF-e data first when asked.
  void processarNotas(bool regerar);
  // Regenerates one invoice's NF-e data and its items' in the database.
  void regerarNFe(double idNotaFiscal);

 private:
  void habilitarTela(bool habilitar);
  void exibirProgresso(const std::string& texto, ui::TColor cor);
  void copiarLogGerenciador(Edoc::IGerenteEventos& gerente);
  void Contadores();
  Edoc::IGerenteEventos* gerente_;
  bool vEnviandoSefaz = false;
  int qtdEnvio = 0;
};

}  // namespace U_eDocContingenciaEPEC
