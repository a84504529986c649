#pragma once
// The data grid: a table view of a dataset with columns bound to fields, rows in display order
// (dataset order, then the grid's own filter, grouping and sorting), a tick column, selection,
// a footer with summaries, the focused row, title clicks and export to spreadsheet files.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Controls.h"

namespace data {
class TDataSet;
class TField;
}  // namespace data

namespace ui {

enum class TSortOrder { soNone, soAscending, soDescending };
enum class TFooterKind { skNone, skSum, skCount, skMin, skMax, skAverage };
enum class TGridFilterOp { foEqual, foNotEqual, foLike, foLess, foGreater };

class TDBGrid;

// One column of the grid, bound to a field by name.
class TDBGridColumn {
 public:
  std::string Name;  // component name of the column
  std::string FieldName;
  std::string Caption;  // title; the field's DisplayLabel when empty
  bool NoTitle = false;  // shows no title at all (a tick column), whatever the field's label
  int Width = 64;
  bool Visible = true;
  bool ReadOnly = false;
  // A tick column: shows the field as a check box; ticking writes ValueChecked/ValueUnchecked.
  bool CheckBox = false;
  rtl::Variant ValueChecked = rtl::Variant(1), ValueUnchecked = rtl::Variant(0);
  TSortOrder SortOrder = TSortOrder::soNone;
  int SortIndex = -1;
  // Grouped columns (GroupIndex >= 0) order the rows first, by GroupIndex.
  int GroupIndex = -1;
  // Runs after the user ticked or cleared a cell of this tick column (the record posted).
  TNotifyEvent OnEditValueChanged;
  TFooterKind FooterKind = TFooterKind::skNone;
  // Format of the footer value ("#,0.00", "0"); plain number when empty.
  std::string FooterFormat;
  // Position among the grid's columns.
  int Index() const;
  // The bound field (nullptr when the dataset is closed or lacks it).
  data::TField* Field() const;
  // The title shown.
  std::string Title() const;

 private:
  friend class TDBGrid;
  TDBGrid* grid_ = nullptr;
};

using TCellDblClickEvent = std::function<void(TComponent* Sender, int DisplayRow, TDBGridColumn* Column)>;
using TTitleClickEvent = std::function<void(TComponent* Sender, TDBGridColumn* Column)>;

class TDBGrid : public TControl {
 public:
  explicit TDBGrid(TComponent* AOwner);
  ~TDBGrid() override;
  std::string ClassName() const override { return "TDBGrid"; }

  data::TDataSource* DataSource() const;
  void SetDataSource(data::TDataSource* s);
  data::TDataSet* DataSet() const;

  bool ReadOnly = false;
  bool MultiSelect = false;
  bool ShowFooter = false;
  TCellDblClickEvent OnCellDblClick;
  // When set, a title click runs it instead of the grid's own sorting (screens re-query).
  TTitleClickEvent OnTitleClick;
  TNotifyEvent OnFocusedRecordChanged;

  // Columns: added in order; the grid owns them.
  TDBGridColumn* AddColumn(const std::string& fieldName, const std::string& caption = "");
  // One column per field of the dataset, in field order (visible fields only).
  void CreateColumnsFromFields();
  void ClearColumns();
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TDBGridColumn* Columns(int i) const { return columns_.at(static_cast<size_t>(i)).get(); }
  // The column with this name, bound to this field, or with this title; nullptr when none.
  TDBGridColumn* ColumnByField(const std::string& nameOrField) const;
  // The selected (focused) column, as Enter moves it.
  int SelectedIndex = 0;

  // The grid's own row filter (kept apart from the dataset's filter), on display texts.
  void AddFilter(const std::string& field, TGridFilterOp op, const std::string& text);
  void ClearFilter();

  // Dataset rows (0-based in the dataset's visible order) in display order.
  std::vector<int> DisplayRows() const;
  int RowCount() const { return static_cast<int>(DisplayRows().size()); }
  // The text a cell shows: the field's display text ("[x]"/"[ ]" for tick columns).
  std::string CellText(int displayRow, const TDBGridColumn* column) const;
  rtl::Variant CellValue(int displayRow, const TDBGridColumn* column) const;

  // The focused row in display order (-1 when the grid has no rows); moves the dataset cursor.
  int FocusedRow() const;
  void SetFocusedRow(int displayRow);
  // Ticks or clears a tick column's cell on a row (the record is edited and posted).
  void SetTick(int displayRow, TDBGridColumn* column, bool checked);
  // The first tick column, or nullptr.
  TDBGridColumn* TickColumn() const;
  // Selection of several rows (MultiSelect) by display row.
  void SelectRow(int displayRow, bool selected = true);
  void ClearSelection() { selected_.clear(); }
  std::vector<int> SelectedRows() const;

  // The footer text of a column ("" when it has no summary).
  std::string FooterText(const TDBGridColumn* column) const;
  // The user's click on a column title: OnTitleClick, or sorting by that column (ascending,
  // then descending on the next click), the other columns unsorted.
  void TitleClick(TDBGridColumn* column);
  // The user's double click on the focused row.
  void DblClick() override;
  std::string DisplayValue() const override;
  bool IsFocusable() const override { return true; }

  // Writes the shown rows (all of them, groups expanded) with titles to an Excel 2007 file.
  void ExportToXLSX(const std::string& path) const;
  // Writes them to an Excel 97-2003 (.xls) file.
  void ExportToXLS(const std::string& path) const;
  // Writes them as text separated by sep (";" for CSV in the Brazilian locale).
  void ExportToText(const std::string& path, const std::string& sep = ";") const;
  // Exports by the file's extension (.xlsx, .xls, .csv, .txt); raises for any other.
  void ExportByExtension(const std::string& path) const;
  // Titles and cell texts of the visible columns on the displayed rows.
  std::vector<std::vector<std::string>> Table() const;

 private:
  rtl::Variant ValueAt(int datasetRow, const TDBGridColumn* column) const;
  std::string TextAt(int datasetRow, const TDBGridColumn* column) const;
  class Link;
  std::unique_ptr<Link> link_;
  std::vector<std::unique_ptr<TDBGridColumn>> columns_;
  struct Filter {
    std::string field;
    TGridFilterOp op;
    std::string text;
  };
  std::vector<Filter> filters_;
  std::vector<int> selected_;  // dataset rows
};

// Registers the grid's script verbs (row, tick, untick, sort, filter, expect-rows) and its
// rendering; called once by anything that uses grids with the scripted driver.
void RegisterGridScripting();

}  // namespace ui
