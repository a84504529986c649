#pragma once
// The host's certificate form (TF_CertificadoInspecao) behind the versioned form contract of
// KordaHostApi.h: its edits, memos, check boxes, radio group, date and time editors, the plain
// fields the print routines read and write back, the five queries the host opens, the orders
// grid's selection, and the two text printers RDprint1 and RDprint2.
#include <map>
#include <string>
#include <vector>

#include "module/KordaHostApi.h"
#include "platform/report/TRDprint.h"
#include "platform/rtl/Variant.h"

namespace db {
class TDatabase;
}

namespace host {

class CertificateForm {
 public:
  // The certificate form, or the stand-alone form (TF_CertificadoInspecaoAvulsa: the edits Edit1
  // to Edit15, Memo1, the product grid's query Q_Certificado_Avulsa and RDprint1 only).
  enum class Tipo { Inspecao, Avulsa };
  // A form whose queries run on the database (none: the host gives their rows itself).
  explicit CertificateForm(db::TDatabase* database = nullptr, Tipo tipo = Tipo::Inspecao);

  // ---- What the user fills in on the screen ----
  // Text of an edit or memo.
  void SetText(const std::string& component, const std::string& value) { texts_[component] = value; }
  void SetChecked(const std::string& component, bool value) { checks_[component] = value; }
  void SetItemIndex(const std::string& component, int value) { indexes_[component] = value; }
  // Value of a date or time editor (days since 1899-12-30; 0 = empty).
  void SetDateTime(const std::string& component, double value) { dates_[component] = value; }
  // A plain field of the form (DeslocamentoColunaDados, ImprimeDiversos, NumeroDocumento, ...).
  void SetPlain(const std::string& name, const rtl::Variant& value);
  rtl::Variant Plain(const std::string& name) const;
  // By name as typed on the command line: a plain field (numbers read as numbers), a check box or
  // the radio group (numbers), a date editor ("dd/mm/yyyy" or "hh:nn:ss"), else an edit's text.
  void SetField(const std::string& name, const std::string& value);

  // ---- The queries ----
  // The host's statement of a query (the five defaults are set at construction).
  void SetQuerySql(const std::string& query, const std::string& sql);
  // Rows given by the host itself: column names and one value per column in each row.
  void SetQueryRows(const std::string& query, const std::vector<std::string>& columns,
                    const std::vector<std::vector<rtl::Variant>>& rows);
  // Opens every query that has a statement (and positions all of them on their first row);
  // DBMemo1, when empty, shows the observation of Q_Pedidos' first order.
  void OpenQueries();
  // The stand-alone form's product grid: one row each of description, weight, volumes and nature,
  // as typed on the screen ("1.250,5", "1250,5", "16"). Raises on a weight or volume that is not a
  // number so written.
  void SetProducts(const std::vector<std::vector<std::string>>& rows);
  // Selects rows (from 0) of Q_Pedidos in the orders grid.
  void SelectGridRows(const std::vector<int>& rows) { gridRows_ = rows; }
  // Selects in the orders grid the rows of Q_Pedidos (open) whose SEQUENCIAL_PEDIDO is one of these.
  void SelectOrders(const std::vector<int>& orders);

  // ---- The print job ----
  // Starts a print as the host does: both printers opened with the form's default page set-up
  // (RDprint1 44 lines of 136 columns, six lines per inch, 17 cpp; RDprint2 50 of 92, six, 10 cpp),
  // the "DIVERSOS" decision cleared and its compared pairs set from the first report row.
  void OpenJob();
  // The printer the job went to (RDprint2 when only it received text, else RDprint1).
  const report::TRDprint& JobPrinter() const;
  report::TRDprint& Printer(const std::string& name);
  // Every text printed, in order: printer, page (from 1), row, column, font bits, text.
  struct Cell {
    std::string printer;
    int page, row, column;
    unsigned fonts;
    std::string text;
  };
  const std::vector<Cell>& Cells() const { return cells_; }
  // The job printer's pages as plain text (pages split by a form feed).
  std::string Text() const { return JobPrinter().ToText(); }
  int Pages() const { return JobPrinter().PageCount(); }

  // The C handle handed to the print export (by the address of a variable holding it).
  KordaCertificateForm* Handle() { return &handle_; }

  // The statements the host opens its five queries with (documented in the .cpp).
  static const char* const kSqlEmpresa;
  static const char* const kSqlRelatorioFrig;
  static const char* const kSqlPedidos;
  static const char* const kSqlVerificaImprimeDados;
  static const char* const kSqlSif;

 private:
  struct Query {
    std::string sql;
    bool fixed = false;  // rows given by the host
    bool open = false;
    std::vector<std::string> columns;
    std::vector<std::vector<rtl::Variant>> rows;
    size_t position = 0;
  };
  Query& FindQuery(const std::string& name);
  void OpenQuery(Query& q);
  int Fail(const std::string& message);
  friend struct CertificateFormOps;

  db::TDatabase* database_;
  Tipo tipo_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, bool> checks_;
  std::map<std::string, int> indexes_;
  std::map<std::string, double> dates_;
  std::map<std::string, rtl::Variant> plain_;
  std::map<std::string, Query> queries_;
  std::vector<int> gridRows_;
  report::TRDprint rdprint1_, rdprint2_;
  std::vector<Cell> cells_;
  std::string error_, scratch_;
  KordaCertificateForm handle_{};
};

}  // namespace host
