#pragma once
// TF_FiltroGlobal2: the criteria filter of the list screens. The user lists conditions (connector,
// field, operator, values) over the fields of the list's query; the dialog rewrites the lines
// after "/* Clausula WHERE */" with the values bound as parameters, checks the statement and
// reopens the query.
#include <memory>
#include <string>
#include <vector>

#include "forms/Componentes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"

namespace C_FiltroGlobal2 {

// The operator items of the criteria rows, in the list's (sorted) order.
const std::vector<std::string>& Operadores();

// A criteria row turned into SQL: the condition lines and the values to bind by name.
struct TCondicao {
  std::vector<std::string> linhas;
  std::vector<std::pair<std::string, rtl::Variant>> valores;
};

// Why a criteria list could not be turned into SQL.
enum class TFalhaCriterio { Nenhuma, DataInvalida, CriterioInvalido };

// Builds the "/* Clausula WHERE */", "WHERE " and condition lines of the criteria rows over the
// query's fields; values are bound parameters "FILTRO_n", never part of the text.
TFalhaCriterio MontaCondicao(data::TDataSet& criterios, data::TDataSet& tabela, TCondicao& saida);

class TF_FiltroGlobal2 : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The dialog ("Filtro") with its criteria rows, row controls, OK and Cancel.
  explicit TF_FiltroGlobal2(ui::TComponent* AOwner);
  ~TF_FiltroGlobal2() override;
  std::string ClassName() const override { return "TF_FiltroGlobal2"; }

  ui::TSpeedButton *B_OK = nullptr, *B_Cancela = nullptr;
  ui::TComboBox *DBComboBox3 = nullptr, *DBComboBox1 = nullptr, *DBComboBox2 = nullptr;
  ui::TDBEdit *DBEdit1 = nullptr, *DBEdit2 = nullptr;
  std::unique_ptr<data::TClientDataSet> Q_Criterio;
  data::TDataSource DS_Criterio;
  // True after a filter was applied.
  bool OK = false;
  // Name of the filtered query's first field.
  std::string CampoDefault;
  // The filtered query's parameter values by name, restored after the rewrite.
  std::vector<std::pair<std::string, rtl::Variant>> ParametersValues;

  // Shows the dialog over the list's query; with OK rewrites, checks and reopens it, or shows
  // "Erro no Critério de Seleção!" and leaves it unchanged.
  void Filtro(db::TQuery& MTable);

  void B_OK1Click(ui::TComponent* Sender);
  void B_Cancela1Click(ui::TComponent* Sender);
  // A new row: connector "E", operator "IGUAL", the default field when none is chosen.
  void Q_CriterioAfterInsert();
  // "NULO" clears both values; any operator but "ENTRE" clears value 2.
  void DBComboBox2Change(ui::TComponent* Sender);
  // Value 1 is read-only under "NULO"; value 2 is editable only under "ENTRE".
  void DBEdit1Click(ui::TComponent* Sender);
  void DBEdit2Click(ui::TComponent* Sender);
  void FormKeyPress(ui::TComponent* Sender, char& Key);
};

}  // namespace C_FiltroGlobal2
