/*
 * Shows a dataset as a grid whose rows are computed on demand. DisplayRows applies filters,
 * grouping and sorting and returns dataset row numbers; cell access, focus, selection, footers,
 * exports and the text rendering build on it. Two numberings therefore coexist: display rows,
 * taken by most public methods, and dataset rows, used by ValueAt, TextAt and the stored
 * selection. Both start at zero, while RecNo and script arguments start at one. The export methods
 * and the script renderer read the grid without moving the dataset's cursor themselves.
 */
#include "platform/ui/DBGrids.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <xlsxwriter.h>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/ui/FormText.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace ui {

// Adds no reaction to dataset events: rows and cell texts are read from the dataset when asked
// for, so there is no copy here to refresh.
class TDBGrid::Link : public data::TDataLink {};

// ---- TDBGridColumn ----

int TDBGridColumn::Index() const {
  if (!grid_) return -1;
  for (int i = 0; i < grid_->ColumnCount(); ++i)
    if (grid_->Columns(i) == this) return i;
  return -1;
}

// Resolved by name at each call. It is nullptr while the dataset is closed or lacks the field, so
// callers test the result before they use it.
data::TField* TDBGridColumn::Field() const {
  data::TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
  return ds && ds->Active() ? ds->FindField(FieldName) : nullptr;
}

// NoTitle wins over a set Caption. After that come the field's label and, with no field at hand,
// the bare FieldName, so a closed grid still has headings.
std::string TDBGridColumn::Title() const {
  if (NoTitle) return "";
  if (!Caption.empty()) return Caption;
  data::TField* f = Field();
  return f ? f->DisplayLabel() : FieldName;
}

// ---- TDBGrid ----

TDBGrid::TDBGrid(TComponent* AOwner) : TControl(AOwner), link_(std::make_unique<Link>()) {
  TabStop = true;
  Color = clWindow;
}

// Defined here, where Link is a complete type, because deleting it through a unique_ptr requires
// that.
TDBGrid::~TDBGrid() = default;

data::TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }
void TDBGrid::SetDataSource(data::TDataSource* s) { link_->SetDataSource(s); }
data::TDataSet* TDBGrid::DataSet() const { return link_->DataSet(); }

// The grid owns the column and the returned pointer is only a reference to it. It stays valid when
// more columns are added, since the column sits on the heap, and dies with ClearColumns.
TDBGridColumn* TDBGrid::AddColumn(const std::string& fieldName, const std::string& caption) {
  auto c = std::make_unique<TDBGridColumn>();
  c->FieldName = fieldName;
  c->Caption = caption;
  c->grid_ = this;
  columns_.push_back(std::move(c));
  return columns_.back().get();
}

// Existing columns go first, even when there is no dataset, so pointers to them and their settings
// are lost.
void TDBGrid::CreateColumnsFromFields() {
  ClearColumns();
  data::TDataSet* ds = DataSet();
  if (!ds) return;
  for (int i = 0; i < ds->FieldCount(); ++i)
    if (ds->Fields(i)->Visible()) AddColumn(ds->Fields(i)->FieldName());
}

void TDBGrid::ClearColumns() { columns_.clear(); }

// Two passes let a name or field match in a later column win over a title match in an earlier one.
// Names ignore case, but a title has to match exactly.
TDBGridColumn* TDBGrid::ColumnByField(const std::string& name) const {
  for (const auto& c : columns_)
    if (SameName(c->Name, name) || SameName(c->FieldName, name)) return c.get();
  for (const auto& c : columns_)
    if (c->Title() == name) return c.get();
  return nullptr;
}

// Filters add up, and a row has to pass all of them. The field name is not checked here; an
// unknown one raises in DisplayRows once the dataset is open.
void TDBGrid::AddFilter(const std::string& field, TGridFilterOp op, const std::string& text) {
  filters_.push_back({field, op, text});
}

void TDBGrid::ClearFilter() { filters_.clear(); }

namespace {
// Orders two values of one field: Null first, numbers as numbers, text as text.
int CompareValues(const rtl::Variant& a, const rtl::Variant& b) {
  // Null against 5 gives 0 - 1 = -1, and two nulls give 0, so empty values form one block at the
  // low end.
  if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return (a.IsNullOrEmpty() ? 0 : 1) - (b.IsNullOrEmpty() ? 0 : 1);
  // Dates and numbers meet as floating-point values; comparing them as text would put "10" before
  // "9".
  if ((a.IsNumeric() || a.Type() == rtl::VarType::Date) && (b.IsNumeric() || b.Type() == rtl::VarType::Date)) {
    double x = a.AsFloat(), y = b.AsFloat();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  std::string x = a.AsString(), y = b.AsString();
  return x < y ? -1 : x > y ? 1 : 0;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A LIKE pattern on display text: % any run, _ one character; case-insensitive.
bool Like(const std::string& s, const std::string& p, size_t i = 0, size_t j = 0) {
  while (j < p.size()) {
    if (p[j] == '%') {
      // Tries each possible end of the run, starting with the empty one, and lets the recursion
      // match what follows. With "%an%" on "Joana" it succeeds at position 2, and the last % takes
      // the remaining "a".
      for (size_t k = i; k <= s.size(); ++k)
        if (Like(s, p, k, j + 1)) return true;
      return false;
    }
    if (i >= s.size()) return false;
    if (p[j] != '_' && std::tolower(static_cast<unsigned char>(p[j])) != std::tolower(static_cast<unsigned char>(s[i])))
      return false;
    ++i;
    ++j;
  }
  // The pattern has to use up the whole text: "Jo" does not match "Joana", while "Jo%" does.
  return i == s.size();
}
}  // namespace

// The position in the result is the display row and the value is the dataset row. If four rows are
// filtered and sorted to {3, 0, 2}, display row 0 is dataset row 3. The list is rebuilt at each
// call, so a loop should fetch it once, and a display row means something only until the data,
// filters or sorting change.
std::vector<int> TDBGrid::DisplayRows() const {
  std::vector<int> rows;
  data::TDataSet* ds = DataSet();
  if (!ds || !ds->Active()) return rows;
  int n = ds->RecordCount();
  struct Key {
    data::TField* f;
    bool desc;
  };
  std::vector<std::pair<int, Key>> keys;  // (order, key)
  std::vector<TDBGridColumn*> grouped, sorted;
  for (const auto& c : columns_) {
    // A grouped column is left out of the sorted list; its SortOrder then only sets the direction
    // of the group. Groups come before sorted columns in the key order, which keeps the members of
    // a group together.
    if (c->GroupIndex >= 0) grouped.push_back(c.get());
    else if (c->SortOrder != TSortOrder::soNone) sorted.push_back(c.get());
  }
  // Stable sorting leaves columns with equal indexes in their grid order.
  std::stable_sort(grouped.begin(), grouped.end(), [](auto* a, auto* b) { return a->GroupIndex < b->GroupIndex; });
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->SortIndex < b->SortIndex; });
  std::vector<Key> order;
  // A column without a field cannot be a key and is passed over. Grouping with no SortOrder counts
  // as ascending.
  for (auto* c : grouped)
    if (auto* f = c->Field()) order.push_back({f, c->SortOrder == TSortOrder::soDescending});
  for (auto* c : sorted)
    if (auto* f = c->Field()) order.push_back({f, c->SortOrder == TSortOrder::soDescending});
  // Fields are resolved once, ahead of the row loop. An unknown name raises an error, because
  // ignoring it would show rows that the filter was meant to hide.
  std::vector<std::pair<data::TField*, const Filter*>> filters;
  for (const auto& flt : filters_) {
    data::TField* f = ds->FindField(flt.field);
    if (!f) throw EComponentError("A grade " + Name() + " não tem o campo \"" + flt.field + "\" para filtrar");
    filters.push_back({f, &flt});
  }
  for (int r = 0; r < n; ++r) {
    bool keep = true;
    for (const auto& [f, flt] : filters) {
      rtl::Variant v = ds->RowValue(r, f);
      // Equality and pattern filters test the text as displayed, so they follow the field's
      // formatting. Less and greater use the stored value instead.
      std::string text = f->DisplayTextOf(v);
      switch (flt->op) {
        case TGridFilterOp::foEqual: keep = Lower(text) == Lower(flt->text); break;
        case TGridFilterOp::foNotEqual: keep = Lower(text) != Lower(flt->text); break;
        case TGridFilterOp::foLike: keep = Like(text, flt->text); break;
        case TGridFilterOp::foLess:
        case TGridFilterOp::foGreater: {
          rtl::Variant other = rtl::Variant(flt->text);
          // For a numeric value the filter text is converted too, so 10 is greater than "9"; left
          // as text it would compare as smaller. Text that is not a number raises an error instead
          // of matching nothing.
          if (v.IsNumeric()) {
            double d = 0;
            try {
              d = rtl::Variant(flt->text).AsFloat();
            } catch (const std::exception&) {
              throw EComponentError("\"" + flt->text + "\" não é um número para filtrar " + f->DisplayName());
            }
            other = rtl::Variant(d);
          }
          // An empty value ranks below a non-empty filter text, so foLess keeps it and foGreater
          // drops it.
          int c = CompareValues(v, other);
          keep = flt->op == TGridFilterOp::foLess ? c < 0 : c > 0;
          break;
        }
      }
      if (!keep) break;
    }
    if (keep) rows.push_back(r);
  }
  if (!order.empty()) {
    // The sort is stable, so rows equal on all keys stay in dataset order.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
      for (const auto& k : order) {
        int c = CompareValues(ds->RowValue(a, k.f), ds->RowValue(b, k.f));
        // Descending flips the sign for this key only. Ties still fall to the next key, and empty
        // values end up last instead of first.
        if (c != 0) return k.desc ? c > 0 : c < 0;
      }
      return false;
    });
  }
  return rows;
}

rtl::Variant TDBGrid::CellValue(int displayRow, const TDBGridColumn* column) const {
  auto rows = DisplayRows();
  // The message adds one because people count rows from one: display row 0 is reported as row 1.
  if (displayRow < 0 || displayRow >= static_cast<int>(rows.size()))
    throw EComponentError("Linha " + std::to_string(displayRow + 1) + " fora da grade " + Name());
  return ValueAt(rows[static_cast<size_t>(displayRow)], column);
}

std::string TDBGrid::CellText(int displayRow, const TDBGridColumn* column) const {
  auto rows = DisplayRows();
  if (displayRow < 0 || displayRow >= static_cast<int>(rows.size()))
    throw EComponentError("Linha " + std::to_string(displayRow + 1) + " fora da grade " + Name());
  return TextAt(rows[static_cast<size_t>(displayRow)], column);
}

// Takes a dataset row, so a loop that already holds the DisplayRows result can read cells without
// computing it again. A missing column or field gives Null, which exports as an empty text.
rtl::Variant TDBGrid::ValueAt(int datasetRow, const TDBGridColumn* column) const {
  data::TField* f = column ? column->Field() : nullptr;
  if (!f) return rtl::Variant::Null();
  return DataSet()->RowValue(datasetRow, f);
}

std::string TDBGrid::TextAt(int datasetRow, const TDBGridColumn* column) const {
  data::TField* f = column ? column->Field() : nullptr;
  if (!f) return "";
  rtl::Variant v = DataSet()->RowValue(datasetRow, f);
  if (column->CheckBox) {
    // Null counts as not ticked. A boolean field is read directly; other types are ticked only
    // when equal to the column's ValueChecked.
    bool on = !v.IsNullOrEmpty() && (f->DataType() == data::ftBoolean ? v.AsBoolean() : v == column->ValueChecked);
    return on ? "[x]" : "[ ]";
  }
  return f->DisplayTextOf(v);
}

// RecNo counts from one, hence the subtraction: with rows {3, 0, 2} and RecNo 4, the current row
// is 3 and the result is 0. A current record hidden by a filter gives -1, as does a closed or
// empty dataset.
int TDBGrid::FocusedRow() const {
  data::TDataSet* ds = DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return -1;
  auto rows = DisplayRows();
  int current = ds->RecNo() - 1;
  auto it = std::find(rows.begin(), rows.end(), current);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

void TDBGrid::SetFocusedRow(int displayRow) {
  auto rows = DisplayRows();
  if (displayRow < 0 || displayRow >= static_cast<int>(rows.size()))
    throw EComponentError("Linha " + std::to_string(displayRow + 1) + " fora da grade " + Name());
  data::TDataSet* ds = DataSet();
  int target = rows[static_cast<size_t>(displayRow)] + 1;
  // Focusing the current record again changes nothing and fires no event.
  if (ds->RecNo() == target) return;
  // Runs while the cursor is still on the old record, before the move to the new one.
  ds->CheckBrowseMode();
  ds->SetRecNo(target);
  if (OnFocusedRecordChanged) OnFocusedRecordChanged(this);
}

TDBGridColumn* TDBGrid::TickColumn() const {
  for (const auto& c : columns_)
    if (c->CheckBox) return c.get();
  return nullptr;
}

// The column, read-only and field checks come first, so a refusal leaves the cursor where it was.
// The record is posted at once, and the event fires after that. If the grid sorts or filters on
// this column, the row may then have another display position or none, so callers should not reuse
// displayRow.
void TDBGrid::SetTick(int displayRow, TDBGridColumn* column, bool checked) {
  if (!column || !column->CheckBox) throw EComponentError("A grade " + Name() + " não tem coluna de marcação");
  if (ReadOnly || column->ReadOnly) throw EComponentError("A coluna " + column->Title() + " é somente leitura");
  data::TField* f = column->Field();
  if (!f) throw EComponentError("A coluna " + column->Title() + " não está ligada a um campo aberto");
  // Edit works on the current record, so the row has to be focused first. An out-of-range row
  // raises here, before the dataset enters edit mode.
  SetFocusedRow(displayRow);
  data::TDataSet* ds = DataSet();
  ds->Edit();
  if (f->DataType() == data::ftBoolean) f->SetAsBoolean(checked);
  else f->SetValue(checked ? column->ValueChecked : column->ValueUnchecked);
  ds->Post();
  if (column->OnEditValueChanged) column->OnEditValueChanged(this);
}

void TDBGrid::SelectRow(int displayRow, bool selected) {
  auto rows = DisplayRows();
  if (displayRow < 0 || displayRow >= static_cast<int>(rows.size()))
    throw EComponentError("Linha " + std::to_string(displayRow + 1) + " fora da grade " + Name());
  // The selection is stored as dataset rows, so it stays on the same rows when the sorting or
  // filters change.
  int r = rows[static_cast<size_t>(displayRow)];
  // Without MultiSelect the old selection is dropped on both calls, so deselecting one row empties
  // it altogether. The search has to come after this, since clearing would invalidate its
  // iterator.
  if (!MultiSelect) selected_.clear();
  auto it = std::find(selected_.begin(), selected_.end(), r);
  if (selected && it == selected_.end()) selected_.push_back(r);
  if (!selected && it != selected_.end()) selected_.erase(it);
}

// Translates the stored rows into display positions, listed from top to bottom. Selected rows
// hidden by a filter are left out but remain stored, so they come back when the filter goes.
std::vector<int> TDBGrid::SelectedRows() const {
  auto rows = DisplayRows();
  std::vector<int> out;
  for (size_t i = 0; i < rows.size(); ++i)
    if (std::find(selected_.begin(), selected_.end(), rows[i]) != selected_.end()) out.push_back(static_cast<int>(i));
  return out;
}

// Totals cover only the rows that pass the filters. Empty values are skipped and not counted as
// zero: 10, null and 20 give a sum of 30, a count of 2 and an average of 15.
std::string TDBGrid::FooterText(const TDBGridColumn* column) const {
  if (!column || column->FooterKind == TFooterKind::skNone) return "";
  data::TField* f = column->Field();
  if (!f) return "";
  auto rows = DisplayRows();
  data::TDataSet* ds = DataSet();
  // The extremes start at the opposite ends of the range, so the first value replaces both.
  // lowest() is needed because min() is the smallest positive double.
  double sum = 0, mn = std::numeric_limits<double>::max(), mx = std::numeric_limits<double>::lowest();
  int count = 0;
  for (int r : rows) {
    rtl::Variant v = ds->RowValue(r, f);
    if (v.IsNullOrEmpty()) continue;
    ++count;
    // Counting stops before the conversion to a number, so it also works on text columns.
    if (column->FooterKind == TFooterKind::skCount) continue;
    double d = v.AsFloat();
    sum += d;
    mn = std::min(mn, d);
    mx = std::max(mx, d);
  }
  double value = 0;
  switch (column->FooterKind) {
    case TFooterKind::skSum: value = sum; break;
    case TFooterKind::skCount: value = count; break;
    case TFooterKind::skMin: value = count ? mn : 0; break;
    case TFooterKind::skMax: value = count ? mx : 0; break;
    case TFooterKind::skAverage: value = count ? sum / count : 0; break;
    case TFooterKind::skNone: break;
  }
  // With no values at all, minimum, maximum and average show blank, since a zero would look like a
  // real result. Sum and count still show their zero.
  if (column->FooterKind != TFooterKind::skCount && (column->FooterKind == TFooterKind::skSum || count > 0) == false)
    return "";
  return rtl::FormatFloat(column->FooterFormat.empty() ? "0.##" : column->FooterFormat, value);
}

void TDBGrid::TitleClick(TDBGridColumn* column) {
  if (!column) return;
  // A handler replaces the built-in sorting entirely; the grid then leaves its sort settings
  // alone.
  if (OnTitleClick) {
    OnTitleClick(this, column);
    return;
  }
  // Worked out before the loop below resets this same column. The first click sorts ascending and
  // the next one descending.
  TSortOrder next = column->SortOrder == TSortOrder::soAscending ? TSortOrder::soDescending : TSortOrder::soAscending;
  // Leaves a single sort column. Grouped columns keep their GroupIndex but lose their direction,
  // so a descending group turns ascending.
  for (const auto& c : columns_) {
    c->SortOrder = TSortOrder::soNone;
    c->SortIndex = -1;
  }
  column->SortOrder = next;
  column->SortIndex = 0;
}

// The plain event runs first, so the row passed to the cell event reflects a cursor that its
// handler may have moved. The column can be nullptr when SelectedIndex is out of range, and with
// no focused row the cell event does not fire.
void TDBGrid::DblClick() {
  TControl::DblClick();
  if (OnCellDblClick) {
    int row = FocusedRow();
    TDBGridColumn* col = SelectedIndex >= 0 && SelectedIndex < ColumnCount() ? Columns(SelectedIndex) : nullptr;
    if (row >= 0) OnCellDblClick(this, row, col);
  }
}

// The first line holds the titles, so line i shows display row i - 1. That line is present even
// when no row is displayed.
std::vector<std::vector<std::string>> TDBGrid::Table() const {
  std::vector<std::vector<std::string>> t;
  std::vector<const TDBGridColumn*> cols;
  for (const auto& c : columns_)
    if (c->Visible) cols.push_back(c.get());
  std::vector<std::string> titles;
  for (auto* c : cols) titles.push_back(c->Title());
  t.push_back(titles);
  for (int r : DisplayRows()) {
    std::vector<std::string> line;
    for (auto* c : cols) line.push_back(TextAt(r, c));
    t.push_back(line);
  }
  return t;
}

std::string TDBGrid::DisplayValue() const { return std::to_string(RowCount()) + " linha(s)"; }

namespace {
// Numbers go to spreadsheets as numbers, the rest as the text the grid shows.
bool NumericCell(const rtl::Variant& v, const data::TField* f, const TDBGridColumn* c) {
  // A string field stays text even if its value looks numeric, and tick columns keep their "[x]"
  // form.
  return !c->CheckBox && f && !v.IsNullOrEmpty() && v.IsNumeric() && f->DataType() != data::ftString;
}
}  // namespace

// The titles take sheet row 0, so display row r lands on sheet row r + 1. Hidden columns are left
// out and the others close up.
void TDBGrid::ExportToXLSX(const std::string& path) const {
  lxw_workbook* wb = workbook_new(path.c_str());
  if (!wb) throw rtl::EInOutError("Não foi possível criar o arquivo " + path);
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  std::vector<const TDBGridColumn*> cols;
  for (const auto& c : columns_)
    if (c->Visible) cols.push_back(c.get());
  for (size_t j = 0; j < cols.size(); ++j)
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(j), cols[j]->Title().c_str(), bold);
  auto rows = DisplayRows();
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t j = 0; j < cols.size(); ++j) {
      rtl::Variant v = ValueAt(rows[r], cols[j]);
      auto row = static_cast<lxw_row_t>(r + 1);
      auto col = static_cast<lxw_col_t>(j);
      if (NumericCell(v, cols[j]->Field(), cols[j])) worksheet_write_number(ws, row, col, v.AsFloat(), nullptr);
      else worksheet_write_string(ws, row, col, TextAt(rows[r], cols[j]).c_str(), nullptr);
    }
  // The library writes the file while closing the workbook, so a bad path or a full disk shows up
  // here and not in the cell calls above.
  lxw_error err;
  {
    rtl::CNumericLocaleScope numerosC;  // the sheet's XML numbers are written with printf
    err = workbook_close(wb);
  }
  if (err != LXW_NO_ERROR)
    throw rtl::EInOutError("Não foi possível gravar o arquivo " + path + ": " + lxw_strerror(err));
}

namespace {
// Writes the low byte first: 1252 is 0x04E4 and becomes E4 04.
void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// The body length is stored in 16 bits. The bodies built below stay far under that limit, the
// largest being a label of 8 + 255 = 263 bytes.
void Record(std::string& out, unsigned id, const std::string& body) {
  Put16(out, id);
  Put16(out, static_cast<unsigned>(body.size()));
  out += body;
}
}  // namespace

// The whole sheet is built in memory and saved at the end, so a cell or size that is refused
// raises before path is written.
void TDBGrid::ExportToXLS(const std::string& path) const {
  // The simple spreadsheet records every Excel version and LibreOffice read: a worksheet of
  // LABEL and NUMBER cells, text in the Windows-1252 code page.
  std::string out;
  // The length is passed explicitly because the bytes include zeros, at which a plain C string
  // would end.
  Record(out, 0x0009, std::string("\x02\x00\x10\x00", 4));  // BOF: worksheet
  {
    std::string cp;
    Put16(cp, 1252);
    Record(out, 0x0042, cp);  // CODEPAGE
  }
  std::vector<const TDBGridColumn*> cols;
  for (const auto& c : columns_)
    if (c->Visible) cols.push_back(c.get());
  // A cell the format cannot hold as it is stops the export: nothing is cut or replaced.
  auto label = [&](unsigned r, unsigned c, const std::string& utf8) {
    auto where = [&] { return "A célula da linha " + std::to_string(r + 1) + ", coluna \"" + cols[c]->Title() + "\""; };
    std::string text;
    try {
      text = rtl::Utf8ToCp1252(utf8);
    } catch (const rtl::EEncodingError& e) {
      throw rtl::EInOutError(where() + " tem um caractere que a planilha XLS não representa (" + e.what() +
                             "); exporte em XLSX");
    }
    // The length goes into a single byte, hence 255. It is measured after the conversion, where an
    // accented letter such as "ã" takes one byte instead of the two it has in UTF-8.
    if (text.size() > 255) throw rtl::EInOutError(where() + " tem mais de 255 caracteres; exporte em XLSX");
    std::string b;
    Put16(b, r);
    Put16(b, c);
    b += std::string(3, '\0');
    b += static_cast<char>(text.size());
    b += text;
    Record(out, 0x0004, b);
  };
  if (cols.size() > 256) throw rtl::EInOutError("A planilha XLS aceita até 256 colunas");
  auto rows = DisplayRows();
  int n = static_cast<int>(rows.size());
  // The title row counts too, so at most 65535 data rows fit. The last row index is then 65535,
  // the largest that Put16 can store.
  if (n + 1 > 65536) throw rtl::EInOutError("A planilha XLS aceita até 65536 linhas; exporte em XLSX");
  for (size_t j = 0; j < cols.size(); ++j) label(0, static_cast<unsigned>(j), cols[j]->Title());
  for (int r = 0; r < n; ++r)
    for (size_t j = 0; j < cols.size(); ++j) {
      rtl::Variant v = ValueAt(rows[static_cast<size_t>(r)], cols[j]);
      if (NumericCell(v, cols[j]->Field(), cols[j])) {
        std::string b;
        Put16(b, static_cast<unsigned>(r + 1));
        Put16(b, static_cast<unsigned>(j));
        b += std::string(3, '\0');
        double d = v.AsFloat();
        char bytes[8];
        std::memcpy(bytes, &d, 8);  // IEEE 754 little-endian, as the format stores it
        b.append(bytes, 8);
        Record(out, 0x0003, b);
      } else {
        label(static_cast<unsigned>(r + 1), static_cast<unsigned>(j), TextAt(rows[static_cast<size_t>(r)], cols[j]));
      }
    }
  Record(out, 0x000A, "");  // EOF
  rtl::SaveFileBytesOr<rtl::EInOutError>(path, out, "Não foi possível gravar o arquivo " + path);
}

void TDBGrid::ExportToText(const std::string& path, const std::string& sep) const {
  std::ostringstream f;
  for (const auto& line : Table()) {
    for (size_t j = 0; j < line.size(); ++j) {
      std::string cell = line[j];
      // A cell holding the separator, a quote or a line break is quoted, quotes doubled.
      if (cell.find_first_of(sep + "\"\r\n") != std::string::npos) {
        // With ";" as separator, the cell a;"b" is written as "a;""b""".
        std::string q = "\"";
        for (char ch : cell) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        cell = q + "\"";
      }
      f << (j ? sep : "") << cell;
    }
    f << "\r\n";
  }
  rtl::SaveFileBytesOr<rtl::EInOutError>(path, f.str(), "Não foi possível gravar o arquivo " + path);
}

void TDBGrid::ExportByExtension(const std::string& path) const {
  auto dot = path.find_last_of('.');
  auto slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder name, so "/a.b/file" has no extension and is
  // refused below.
  std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot);
  // Upper-casing lets ".xlsx" and ".XLSX" choose the same format.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext == ".XLSX") ExportToXLSX(path);
  else if (ext == ".XLS") ExportToXLS(path);
  else if (ext == ".CSV") ExportToText(path, ";");
  else if (ext == ".TXT") ExportToText(path, "\t");
  else throw rtl::Exception("Extensão de arquivo não suportada!");
}

// ---- scripting and rendering ----

void RegisterGridScripting() {
  static bool done = false;
  if (done) return;
  done = true;
  // Shared entry check for the verbs: the target has to be a grid that is showing and enabled, as
  // it would for a user. The handlers capture this helper by value because they outlive this
  // function.
  auto grid = [](TComponent& t, const ScriptAction& a) -> TDBGrid& {
    auto* g = dynamic_cast<TDBGrid*>(&t);
    if (!g) throw EUiScriptError("Roteiro: linha " + std::to_string(a.Line) + ": " + t.Name() + " não é uma grade");
    if (!g->Showing() || !g->Enabled)
      throw EUiScriptError("Roteiro: linha " + std::to_string(a.Line) + ": a grade " + g->Name() +
                           " não está disponível");
    return *g;
  };
  // Scripts count rows from one, so "3" becomes 2. A missing argument and one that is not a number
  // end in the same error.
  auto rowArg = [](const ScriptAction& a) {
    try {
      return std::stoi(a.Args.at(1)) - 1;
    } catch (const std::exception&) {
      throw EUiScriptError("Roteiro: linha " + std::to_string(a.Line) + ": falta o número da linha");
    }
  };
  ScriptedUiDriver::RegisterVerb("row",
                                 [=](TComponent& t, const ScriptAction& a) { grid(t, a).SetFocusedRow(rowArg(a)); });
  for (bool on : {true, false})
    ScriptedUiDriver::RegisterVerb(on ? "tick" : "untick", [=](TComponent& t, const ScriptAction& a) {
      TDBGrid& g = grid(t, a);
      g.SetTick(rowArg(a), g.TickColumn(), on);
    });
  // Works as a click on the title, so sorting the same column twice reverses it, and a grid with
  // OnTitleClick runs its handler instead.
  ScriptedUiDriver::RegisterVerb("sort", [=](TComponent& t, const ScriptAction& a) {
    TDBGrid& g = grid(t, a);
    TDBGridColumn* c = g.ColumnByField(a.Rest(1));
    if (!c)
      throw EUiScriptError("Roteiro: linha " + std::to_string(a.Line) + ": a grade não tem a coluna " + a.Rest(1));
    g.TitleClick(c);
  });
  ScriptedUiDriver::RegisterVerb("filter", [=](TComponent& t, const ScriptAction& a) {
    TDBGrid& g = grid(t, a);
    // Replaces the previous filter instead of adding to it. With fewer than three arguments
    // nothing is added, so the verb just clears the filter.
    g.ClearFilter();
    if (a.Args.size() >= 3) g.AddFilter(a.Args[1], TGridFilterOp::foLike, a.Rest(2));
  });
  ScriptedUiDriver::RegisterVerb("expect-rows", [=](TComponent& t, const ScriptAction& a) {
    TDBGrid& g = grid(t, a);
    // rowArg has taken one off, so adding it back restores the expected count; an expectation of 0
    // rows passes through as -1.
    if (g.RowCount() != rowArg(a) + 1)
      throw EUiScriptError("Roteiro: linha " + std::to_string(a.Line) + ": a grade mostra " +
                           std::to_string(g.RowCount()) + " linha(s)");
  });
  RegisterControlRenderer([](const TControl& c, const std::string& indent) -> std::string {
    auto* g = dynamic_cast<const TDBGrid*>(&c);
    if (!g) return "";
    std::string out;
    auto table = g->Table();
    int focused = g->FocusedRow();
    for (size_t i = 0; i < table.size(); ++i) {
      std::string line = indent + (i == 0 ? "  " : (static_cast<int>(i) - 1 == focused ? "> " : "  "));
      for (size_t j = 0; j < table[i].size(); ++j) line += (j ? " | " : "") + table[i][j];
      out += line + "\n";
    }
    if (g->ShowFooter) {
      std::string line = indent + "  Σ ";
      for (int j = 0; j < g->ColumnCount(); ++j)
        if (g->Columns(j)->Visible) line += (j ? " | " : "") + g->FooterText(g->Columns(j));
      out += line + "\n";
    }
    return out;
  });
}

}  // namespace ui
