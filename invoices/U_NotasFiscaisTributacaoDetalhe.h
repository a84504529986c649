#pragma once
// TF_NotasFiscaisTributacaoDetalhe: the editor of one tax summary line of an outgoing invoice
// (CFOP, tax type, taxation type, base, rate, amount) on the header editor's tax-line query.
#include <string>

#include "forms/C_DetailGrid5.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace U_NotasFiscaisDetalhe {
class TF_NotasFiscaisDetalhe;
}

namespace U_NotasFiscaisTributacaoDetalhe {

// The stored taxation type of a radio item (0 "Tributado" 1, 1 "Isentas" 2, 2 "Outras" 3,
// 3 "Substituição Tributária" 5) and back (-1 for a value the group does not offer).
int TipoPorItem(int item);
int ItemPorTipo(int tipo);

class TF_NotasFiscaisTributacaoDetalhe : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  // The editor of the header editor's tax lines.
  TF_NotasFiscaisTributacaoDetalhe(ui::TComponent* AOwner, U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho);
  std::string ClassName() const override { return "TF_NotasFiscaisTributacaoDetalhe"; }

  ui::TDBEdit *DBEdit1 = nullptr, *DBEdit3 = nullptr, *DBEdit4 = nullptr, *DBEdit5 = nullptr, *DBEdit10 = nullptr,
              *DBEdit6 = nullptr, *DBEdit7 = nullptr;
  ui::TDBText *DBText1 = nullptr, *DBText3 = nullptr;
  ui::TSpeedButton *btnNatureza = nullptr, *b_imposto = nullptr;
  ui::TRadioGroup* AdrockDBRadioGroup2 = nullptr;
  ui::TLabel* Label4 = nullptr;
  // Whether the fourth option ("Substituição Tributária") may be chosen.
  bool SubstituicaoHabilitada = true;

  // Enables the edits and options for the line's taxation and tax types.
  void HabilitaDesabilita();
  void AdrockDBRadioGroup2Click();
  void DBEdit1Exit();
  void DBEdit3Exit();
  void B_GravaClickTributacao(ui::TComponent* Sender);

 private:
  void CalculaImpostoDebitado();
  void MostraTipo();
  U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho_;
  bool carregando_ = false;
};

}  // namespace U_NotasFiscaisTributacaoDetalhe
