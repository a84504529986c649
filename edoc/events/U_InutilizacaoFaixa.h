#pragma once
// U_InutilizacaoFaixa: the number-voiding dialog that the NF-e/NFS-e and the CT-e dialogs are made
// of. It owns the typed range (series, first and last number, motive), the grid of the voided
// ranges, the range's record with its insert statement and the post to the document server; each
// dialog gives its kind as a policy and keeps its own issuer choice, its native road and what it
// does with a granted range.
#include <string>
#include <utility>
#include <vector>

#include "edoc/events/GestorEdoc.h"
#include "forms/C_DetailGrid5.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/net/IdHTTP.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"

namespace U_InutilizacaoFaixa {

// The values a voiding form sends.
enum class TCampoInutilizacao { Grupo, CNPJ, Ano, Serie, Inicial, Final, Justificativa };

// What tells one kind of voiding dialog from the other.
struct TPoliticaInutilizacao {
  const char* Nome;    // the form's name
  const char* Titulo;  // its caption
  // The table of the voided ranges, its key, the key's sequence and the kind's own column (as the
  // insert statement lists it; its parameter is the same name in lower case).
  const char *Tabela, *ColunaId, *Sequencia, *ColunaPropria;
  // The grid's last column (field, title), after the columns every kind shows; none when empty.
  std::vector<std::pair<const char*, const char*>> ColunasProprias;
  // The document server's voiding: its form's lines in their order (name, value), whether the form
  // goes as the server's file line, and how the granted reply ends its status code.
  std::vector<std::pair<const char*, TCampoInutilizacao>> Campos;
  bool ComoArquivo;
  GestorEdoc::TFormaRetornoInutilizacao FormaRetorno;
};

// The document server's fields of a range to void.
struct TPedidoInutilizacao {
  std::string grupo, cnpj, ano, serie, inicial, final_, motivo;
};

class TF_InutilizacaoFaixa : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  ~TF_InutilizacaoFaixa() override;

  db::TQuery Q_Inutilizacoes;
  data::TDataSource DS_Inutilizacoes;
  ui::TDBEdit *DBEdit1 = nullptr, *DBEdit2 = nullptr, *DBEdit3 = nullptr, *DBEdit4 = nullptr;
  ui::TDBGrid* cxGrid1 = nullptr;
  net::TIdHTTP IdHTTP1;

  virtual void FormShow(ui::TComponent* Sender) = 0;
  // Confirms, then checks and voids the typed range.
  void B_GravaClick(ui::TComponent* Sender);
  // Checks the typed range (with the dialog's own checks), then voids it for the dialog's company.
  void inutiliza();

 protected:
  TF_InutilizacaoFaixa(ui::TComponent* AOwner, const TPoliticaInutilizacao& politica);

  // The range's record: its insert statement, and its key from the sequence on every insert.
  void MontarRegistro(db::TQuery& faixa, db::TUpdateSQL& upd);
  // The four fields of the range, on the record's source.
  void MontarCampos(data::TDataSource& faixa);
  // The grid of the voided ranges.
  void MontarGrade();

  // The record of the typed range.
  virtual db::TQuery& Faixa() = 0;
  // The company the range is voided for.
  virtual int Empresa() const = 0;
  // The dialog's checks run before the range order's.
  virtual void ConfereProprio() {}
  // What an inserted record gets besides its key.
  virtual void AposIncluir(data::TDataSet&) {}
  virtual void inutilizarFaixa(const std::string& inicial, const std::string& final_, int empresa,
                               const std::string& serie, const std::string& motivo) = 0;

  // Posts the range to the document server's voiding at `url` and reads the granted reply; a
  // refusal raises.
  GestorEdoc::TRetornoInutilizacao PostarFaixa(const std::string& url, const TPedidoInutilizacao& pedido);

  const TPoliticaInutilizacao& Politica;
};

}  // namespace U_InutilizacaoFaixa
