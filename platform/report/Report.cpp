/*
 * Lays a definition made of bands out into pages of positioned items, then renders those pages as
 * PDF or PNG. Prepare runs the layout: a page is opened, RunBody walks the pipeline, and PlaceBand
 * turns each band into items, breaks the page when needed and moves curY_ down; page numbers are
 * given at the end. The render methods lay out first if nothing is prepared and then work from
 * pages_. The layout methods share curY_, reprint_ and sums_, and the last two hold addresses of
 * bands and elements inside def_, so its vectors must not be resized while a layout runs.
 */
#include "platform/report/Report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/report/PagePainter.h"
#include "platform/report/ReportError.h"
#include "platform/report/TextUtil.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

namespace report {

// The current record's values of the fields that group footers and summaries show, kept
// before the cursor moves on: a footer prints after the group's last record has been left.
class RecordSnapshot : public Pipeline {
 public:
  void Take(const Pipeline& p, const std::vector<std::string>& fields) {
    // Starts empty each time, so a field's value from an earlier record cannot linger. Names are
    // stored in lower case, which makes the lookups case-insensitive.
    values_.clear();
    for (const auto& f : fields) values_[rtl::LowerCase(f)] = p.FieldValue(f);
  }
  void First() override {}
  void Next() override {}
  // There is one record and it never ends: a loop waiting for Eof() would not stop, so a snapshot
  // is handed only to the placing of single bands, not to RunRecords.
  bool Eof() const override { return false; }
  bool HasField(const std::string& name) const override { return values_.count(rtl::LowerCase(name)) > 0; }
  std::string FieldValue(const std::string& name) const override {
    auto it = values_.find(rtl::LowerCase(name));
    return it == values_.end() ? std::string() : it->second;
  }
  std::unique_ptr<Pipeline> OpenDetail(const std::string&) override { return nullptr; }

 private:
  std::map<std::string, std::string> values_;
};

namespace {

// Values arrive as the datasets render them: "1.234,56" with the Brazilian separators, or "1234.56".
double ParseAmount(const std::string& text) {
  std::string s;
  // A comma anywhere marks the Brazilian form: "1.234,56" loses its dot and becomes "1234.56".
  // Without a comma the dot is the decimal point, so "1.234" is a little over one.
  const bool comma = text.find(',') != std::string::npos;
  for (char c : text) {
    if (comma && c == '.') continue;
    if (c == ',') c = '.';
    if (c != ' ') s += c;
  }
  if (s.empty()) return 0;
  double v = 0;
  // Text that is no number counts as zero, so one odd record does not stop a total.
  return rtl::TextToFloat(s, v) ? v : 0;
}

// Writes an amount with Brazilian separators: 1234567.891 with 2 decimals gives "1.234.567,89".
std::string FormatAmount(double v, int decimals) {
  decimals = std::clamp(decimals, 0, 10);
  // Large enough for any finite double: at most 309 digits, the point and the 10 decimals the
  // clamp allows.
  char buf[400];
  std::string digits(buf, std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, decimals).ptr);
  std::string frac;
  const std::string texto = digits;
  if (auto dot = digits.find('.'); dot != std::string::npos) {
    frac = digits.substr(dot + 1);
    digits.resize(dot);
  }
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A dot goes where a multiple of three digits is still to come: in "1234" before index 1, as 4
    // - 1 = 3.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  // Judged on the rounded digits, so -0.004 with 2 decimals prints "0,00" and not "-0,00".
  bool zero = std::all_of(texto.begin(), texto.end(), [](char c) { return c == '0' || c == '.'; });
  return (v < 0 && !zero ? "-" : "") + grouped + (frac.empty() ? "" : "," + frac);
}

// Visits a band before the bands nested in it, so searches by name find the outer or earlier one
// first.
template <typename F>
void ForEachBand(std::vector<Band>& bands, F&& f) {
  for (Band& b : bands) {
    f(b);
    ForEachBand(b.bands, f);
  }
}

// Cairo's write callback: the output arrives in pieces, in order, and the closure is the string
// that collects them.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

constexpr double kMmToPt = 72.0 / 25.4;

}  // namespace

Report::Report(ReportDefinition definition) : def_(std::move(definition)) {}

void Report::SetPipeline(Pipeline* pipeline) {
  // Kept as a plain pointer, so the caller must keep the pipeline alive through the layout.
  // Clearing prepared_ makes the next render lay out again; null gives a report without records.
  pipeline_ = pipeline;
  prepared_ = false;
}

// The result points into def_ and holds only as long as the band vectors are not resized; null
// when no band has the name.
Band* Report::FindBand(const std::string& name) {
  Band* found = nullptr;
  ForEachBand(def_.bands, [&](Band& b) {
    if (!found && SameText(b.name, name)) found = &b;
  });
  return found;
}

Element* Report::FindElement(const std::string& name) {
  Element* found = nullptr;
  ForEachBand(def_.bands, [&](Band& b) {
    for (Element& e : b.elements)
      if (!found && SameText(e.name, name)) found = &e;
  });
  return found;
}

void Report::OnBeforePrint(const std::string& band, BeforePrintHandler handler) {
  // One handler per band name, in lower case; a second registration replaces the first. Pages
  // already prepared stay as they are until the next Prepare.
  before_[rtl::LowerCase(band)] = std::move(handler);
}

void Report::OnAfterPrint(const std::string& band, AfterPrintHandler handler) {
  after_[rtl::LowerCase(band)] = std::move(handler);
}

std::shared_ptr<Image> Report::FileImage(const std::string& path) {
  // Keyed by the exact path and kept for the report's life, so a file changed on disk later is not
  // read again.
  auto it = images_.find(path);
  if (it != images_.end()) return it->second;
  auto img = Image::FromFile(path);
  images_.emplace(path, img);
  return img;
}

std::shared_ptr<Image> Report::FieldImage(const std::string& bytes) {
  // Keyed by the picture's bytes, so records that carry equal pictures share one Image. Emptying
  // the cache does no harm to pages already laid out, as their items share ownership of the
  // images.
  auto it = fieldImages_.find(bytes);
  if (it != fieldImages_.end()) return it->second;
  // One picture painted on many pages is also stored once in the PDF. Records that each bring a
  // picture of their own are not all kept.
  if (fieldImages_.size() >= 16) fieldImages_.clear();
  auto img = Image::FromBytes(bytes);
  fieldImages_.emplace(bytes, img);
  return img;
}

namespace {

// The value by the element's display format (see Element::displayFormat).
std::string Formatted(const std::string& aMask, const std::string& aValue) {
  if (aMask.empty() || aValue.empty()) return aValue;
  if (aMask.find_first_not_of("9 ./-") == std::string::npos) {
    // The digits must fill the mask exactly: "12345678" in "99.999-999" gives "12.345-678", while
    // a value with another length or another character is shown unchanged.
    if (aValue.find_first_not_of("0123456789") != std::string::npos ||
        aValue.size() != static_cast<std::size_t>(std::count(aMask.begin(), aMask.end(), '9')))
      return aValue;
    std::string r = aMask;
    auto digito = aValue.begin();
    for (char& c : r)
      if (c == '9') c = *digito++;
    return r;
  }
  const bool numero = aMask.find_first_of("0#") != std::string::npos;
  if (numero) {
    // Only a plain XML number: digits, one '.', a leading '-'.
    const char* p = aValue.data();
    const char* fim = p + aValue.size();
    if (*p == '+') return aValue;
    double v = 0;
    auto [q, ec] = std::from_chars(p, fim, v, std::chars_format::fixed);
    // The whole value must have been read: "1.234,56" stops at the comma and is returned as it
    // came, so text that is already formatted is not formatted twice.
    if (ec != std::errc() || q != fim) return aValue;
    return rtl::FormatFloat(aMask, v, rtl::TFormatSettings::Brazilian());
  }
  rtl::TDateTime quando{};
  std::optional<int> fuso;
  // The length and dash are checked before parsing, so only values that begin like "2024-01-31"
  // are taken as dates; others are shown unchanged.
  if (aValue.size() < 10 || aValue[4] != '-' || !rtl::TryParseISO8601(aValue, quando, fuso)) return aValue;
  return rtl::FormatDateTime(aMask, quando, rtl::TFormatSettings::Brazilian());
}

}  // namespace

// Builds the band's items in the band's own coordinates; PlaceBand adds the margin and the
// vertical position. The height starts at the designed one and can only grow, when a text or a
// shifted element needs more room.
std::vector<PageItem> Report::BuildItems(Band& band, Pipeline* data, double& height) {
  std::vector<PageItem> items;
  height = band.height;
  if (!band.color.empty()) {
    PageItem bg;
    bg.kind = PageItem::Kind::Box;
    bg.x = 0;
    bg.width = def_.page.PrintedWidth() - def_.page.left - def_.page.right;
    bg.height = band.height;
    bg.fill = band.color;
    bg.lineWidth = 0;
    // Goes in first, so that the band's elements are painted over it.
    items.push_back(bg);
  }
  // How far each named element's bottom moved down, for the elements that shift with it.
  std::map<std::string, double, std::less<>> moved;
  for (Element& e : band.elements) {
    if (!e.visible) continue;
    if (!e.printWhen.empty()) {
      // The flag field must read "1" or "true" in any case; without a record the element is
      // hidden. The test on printWhenEmpty below works the other way: without a record the element
      // prints.
      const std::string flag = data ? rtl::LowerCase(data->FieldValue(e.printWhen)) : std::string();
      if (flag != "1" && flag != "true") continue;
    }
    if (!e.printWhenEmpty.empty() && data && !data->FieldValue(e.printWhenEmpty).empty()) continue;
    PageItem it;
    it.x = e.x;
    it.y = e.y;
    if (!e.shiftRelativeTo.empty()) {
      // Only elements earlier in the list can be followed, by a name of the same case. An anchor
      // that was not printed left no entry, so the follower keeps its designed place.
      if (auto m = moved.find(e.shiftRelativeTo); m != moved.end()) it.y += m->second;
    }
    it.width = e.width;
    it.height = e.height;
    it.color = e.color;
    const std::string value =
        e.field.empty() || !data ? e.text : Formatted(e.displayFormat, data->FieldValue(e.field));
    switch (e.kind) {
      case ElementKind::PageNumber:
      case ElementKind::Text: {
        it.kind = PageItem::Kind::Text;
        it.font = e.font;
        it.align = e.align;
        it.wordWrap = e.wordWrap;
        it.pageTokens = e.kind == ElementKind::PageNumber;
        if (!e.aggregate.empty()) {
          // Totals come from the accumulators that CountRecord fills; an element no record has
          // reached yet gets a zero one.
          const Accumulator& acc = sums_[&e];
          it.text = e.aggregate == "count" ? std::to_string(acc.count) : FormatAmount(acc.sum, e.decimals);
        } else {
          it.text = e.kind == ElementKind::PageNumber ? e.text : value;
        }
        if (e.shrinkToFit && !e.wordWrap && e.width > 0 && !it.text.empty()) {
          double w = 0, h = 0;
          MeasureText(it.text, it.font, 0, w, h);
          if (w > e.width) {
            constexpr double kMenor = 4;
            // In quarter points, so a run of documents uses a handful of font sizes.
            const double tamanho = std::floor(it.font.size * e.width / w * 4) / 4;
            if (tamanho >= kMenor) {
              it.font.size = tamanho;
            } else {
              // Too long even at the smallest size: wrapped at that size, the band grows to hold it.
              it.font.size = std::min(it.font.size, kMenor);
              it.wordWrap = true;
              MeasureText(it.text, it.font, e.width, w, h);
              it.height = std::max(it.height, h);
              it.clip = false;
              height = std::max(height, it.y + it.height);
            }
          }
        }
        if (e.autoSize && !it.text.empty()) {
          double w = 0, h = 0;
          MeasureText(it.text, it.font, e.wordWrap ? e.width : 0, w, h);
          if (e.wordWrap) {
            it.height = std::max(it.height, h);
          } else {
            // The box shrinks to the text about its aligned edge: x 100 and width 40 with a 25 mm
            // text aligned right become x 115 and width 25, so the right edge stays at 140.
            if (e.align == Align::Right) it.x += it.width - w;
            else if (e.align == Align::Center) it.x += (it.width - w) / 2;
            it.width = w;
            it.height = std::max(it.height, h);
          }
          it.clip = false;
          height = std::max(height, it.y + it.height);
        }
        break;
      }
      case ElementKind::Line:
        it.kind = PageItem::Kind::Line;
        it.lineWidth = e.lineWidth;
        break;
      case ElementKind::Box:
        it.kind = PageItem::Kind::Box;
        it.lineWidth = e.lineWidth;
        it.fill = e.fill;
        break;
      case ElementKind::Image:
        it.kind = PageItem::Kind::Image;
        it.stretch = e.stretch;
        // Fixed bytes win over the field, and the field over the file. With a record, an empty
        // field leaves the picture out and does not fall back to the file.
        if (!e.imageBytes.empty()) it.image = Image::FromBytes(e.imageBytes);
        else if (!e.field.empty() && data) {
          const std::string bytes = data->FieldBytes(e.field);
          if (!bytes.empty()) it.image = FieldImage(bytes);
        } else if (!e.file.empty()) it.image = FileImage(e.file);
        if (!it.image) continue;
        break;
      case ElementKind::Barcode:
        it.kind = PageItem::Kind::Barcode;
        // Without a value there is nothing to encode; the element is left out and elements that
        // follow it do not shift.
        if (value.empty()) continue;
        it.barcode = std::make_shared<const BarcodeShape>(EncodeBarcode(e.symbology, value));
        break;
    }
    // Only an element that was pushed down stretches the band here; one designed to overhang the
    // band leaves the height alone.
    if (it.y > e.y) height = std::max(height, it.y + it.height);
    // How far the bottom edge moved, by growth and by its own shift together, so shifts add up
    // along a chain. Designed at y 10 with height 5 and grown to 12, it records 7, and a follower
    // at 16 lands at 23.
    if (!e.name.empty()) moved[e.name] = it.y + it.height - (e.y + e.height);
    items.push_back(std::move(it));
  }
  return items;
}

// Where the body must stop: a 297 mm page with a 10 mm bottom margin and one visible 15 mm footer
// leaves it down to 272 mm.
double Report::BottomLimit() const {
  double limit = def_.page.PrintedHeight() - def_.page.bottom;
  for (const Band& b : def_.bands)
    if (b.kind == BandKind::PageFooter && b.visible) limit -= b.height;
  return limit;
}

// Prints one band at curY_ and moves curY_ past it; false means it was hidden. The before handler
// runs ahead of the building, so what it changes in the band shows in this print. Page bands and
// reprints pass pageBand to skip the break test, without which StartPage could call itself through
// NewPage.
bool Report::PlaceBand(Band& band, Pipeline* data, bool pageBand) {
  bool print = band.visible;
  if (auto it = before_.find(rtl::LowerCase(band.name)); it != before_.end() && !band.name.empty())
    it->second(band, print);
  if (!print) return false;
  double height = 0;
  std::vector<PageItem> items = BuildItems(band, data, height);
  // A band that does not fit goes to the next page, unless the page has nothing else yet
  // (a band taller than the page would otherwise break pages for ever).
  if (!pageBand && curY_ + height > BottomLimit() + 1e-6 && curY_ > bodyTop_ + 1e-6) {
    NewPage();
    // Built again because the handlers of the page bands ran during the break and may have changed
    // what this band shows. The band's own before handler is not asked a second time.
    items = BuildItems(band, data, height);
  }
  // Taken only after a possible break: NewPage adds to pages_, which may move its elements and
  // leave an earlier reference dangling.
  auto& page = pages_.back().items;
  for (PageItem& it : items) {
    it.x += def_.page.left;
    it.y += curY_;
    page.push_back(std::move(it));
  }
  curY_ += height;
  if (auto it = after_.find(rtl::LowerCase(band.name)); it != after_.end() && !band.name.empty()) it->second(band);
  return true;
}

void Report::StartPage() {
  // The page must exist before any band is placed, as PlaceBand writes to the last one.
  pages_.emplace_back();
  curY_ = def_.page.top;
  bodyTop_ = curY_;
  for (Band& b : def_.bands)
    if (b.kind == BandKind::PageHeader) PlaceBand(b, pagePipeline_, true);
  for (const Reprint& r : reprint_) PlaceBand(*r.band, r.data, true);
  // Set after the headers and reprinted bands: a page whose curY_ still equals bodyTop_ counts as
  // empty, which stops endless breaks and needless blank pages.
  bodyTop_ = curY_;
}

void Report::FinishPage() {
  for (Band& b : def_.bands) {
    if (b.kind != BandKind::PageFooter) continue;
    bool print = b.visible;
    if (!print) continue;
    // The footer sits at the bottom margin whatever the body left free.
    curY_ = def_.page.PrintedHeight() - def_.page.bottom - b.height;
    PlaceBand(b, pagePipeline_, true);
  }
}

void Report::NewPage() {
  FinishPage();
  StartPage();
}

std::size_t Report::BodyPlan::LevelOf(const Band& b) const {
  for (std::size_t i = 0; i < groupFields.size(); ++i)
    if (SameText(groupFields[i], b.groupField)) return i;
  // One past the deepest level, which none of the loops over levels reaches.
  return groupFields.size();
}

// Collects what one body needs before its records are walked: the group fields, outermost first,
// the fields to keep in the snapshot, and the elements that total. A field missing from the
// snapshot list would print blank in a footer or summary.
Report::BodyPlan Report::PlanBody(std::vector<Band>& bands, bool top) {
  BodyPlan plan;
  // The page bands of the top level show fields of the last record once the cursor has left it.
  if (top)
    for (Band& b : bands)
      if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter)
        for (Element& e : b.elements)
          if (!e.field.empty()) plan.snapFields.push_back(e.field);
  // An element printed only for some records reads its flag from the snapshot too.
  for (Band& b : bands)
    if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter || b.kind == BandKind::GroupFooter ||
        b.kind == BandKind::Summary)
      for (Element& e : b.elements)
        for (const std::string* f : {&e.printWhen, &e.printWhenEmpty})
          if (!f->empty()) plan.snapFields.push_back(*f);
  for (Band& b : bands) {
    // The level follows the order in which group fields first appear among the bands; a header and
    // a footer on the same field share one level.
    if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) &&
        std::none_of(plan.groupFields.begin(), plan.groupFields.end(),
                     [&](const std::string& f) { return SameText(f, b.groupField); }))
      plan.groupFields.push_back(b.groupField);
    if (b.kind == BandKind::GroupFooter || b.kind == BandKind::Summary)
      for (Element& e : b.elements) {
        if (!e.field.empty()) plan.snapFields.push_back(e.field);
        if (!e.aggregate.empty()) plan.aggregates.push_back(&e);
      }
  }
  return plan;
}

void Report::PlaceSubReport(Band& band, Pipeline* master) {
  bool print = band.visible;
  if (auto it = before_.find(rtl::LowerCase(band.name)); it != before_.end() && !band.name.empty())
    it->second(band, print);
  if (!print) return;
  if (auto detail = master->OpenDetail(band.pipeline)) {
    // With skipWhenBlank set, the detail counts as blank until some record has a value in that
    // field, so a detail without records is skipped too. The scan moves the cursor; RunBody goes
    // back to the first record.
    bool vazio = !band.skipWhenBlank.empty();
    for (detail->First(); vazio && !detail->Eof(); detail->Next())
      vazio = detail->FieldValue(band.skipWhenBlank).empty();
    if (!vazio) RunBody(band.bands, detail.get(), false);
  }
  // Runs also when there was no detail or it was skipped; only a hidden band leaves without it.
  if (auto it = after_.find(rtl::LowerCase(band.name)); it != after_.end() && !band.name.empty()) it->second(band);
}

void Report::PlaceDetails(std::vector<Band>& bands, Pipeline* record) {
  for (Band& b : bands) {
    if (b.kind == BandKind::Detail) PlaceBand(b, record);
    else if (b.kind == BandKind::SubReport && record) PlaceSubReport(b, record);
  }
}

void Report::CloseGroups(std::vector<Band>& bands, const BodyPlan& plan, std::size_t downTo, Pipeline* last) {
  // Deepest group first: with three levels and downTo 1, the footers of level 2 print, then those
  // of level 1.
  for (std::size_t lvl = plan.groupFields.size(); lvl-- > downTo;)
    for (Band& b : bands)
      if (b.kind == BandKind::GroupFooter && plan.LevelOf(b) == lvl) PlaceBand(b, last);
  // Dropped only after the footers, so a page break among them still repeats the headers of the
  // closing groups. Titles and the entries of other bodies stay.
  std::erase_if(reprint_, [&](const Reprint& r) { return r.owner == &bands && !r.title && r.level >= downTo; });
}

void Report::OpenGroups(std::vector<Band>& bands, const BodyPlan& plan, std::size_t from, Pipeline* data,
                        bool firstRecord) {
  for (std::size_t lvl = from; lvl < plan.groupFields.size(); ++lvl) {
    // The totals of this level's footers and the deeper ones start again.
    for (Band& b : bands)
      if (b.kind == BandKind::GroupFooter && plan.LevelOf(b) >= lvl)
        for (Element& e : b.elements)
          if (!e.aggregate.empty()) sums_[&e] = {};
    for (Band& b : bands) {
      if (b.kind != BandKind::GroupHeader || plan.LevelOf(b) != lvl) continue;
      // No break for the first record or on a page that is still empty, as either would leave a
      // page without body.
      if (b.newPage && !firstRecord && curY_ > bodyTop_ + 1e-6) NewPage();
      // Marked after placing, because PlaceBand may have moved the header to a new page, and that
      // page is the one to restart.
      if (PlaceBand(b, data) && b.resetPageNumber) pages_.back().restartsNumbering = true;
      // Added after placing: had it been on the list already, a page break made by the header
      // itself would print it twice on the new page.
      if (b.reprintOnNewPage) reprint_.push_back({&b, data, &bands, lvl});
    }
  }
}

void Report::CountRecord(const BodyPlan& plan, Pipeline* data) {
  for (Element* e : plan.aggregates) {
    Accumulator& acc = sums_[e];
    // Counted for each aggregate whatever its kind; the field is parsed only for "sum".
    ++acc.count;
    if (e->aggregate == "sum") acc.sum += ParseAmount(data->FieldValue(e->field));
  }
}

// Walks the records in the order given, so they must come sorted by the group fields, or a group
// that returns later is opened again. For each record the old groups close with the snapshot, the
// new ones open, and only then are details printed and totals counted.
void Report::RunRecords(std::vector<Band>& bands, const BodyPlan& plan, Pipeline* data, RecordSnapshot& last) {
  const std::size_t levels = plan.groupFields.size();
  std::vector<std::string> prev(levels);
  bool any = false;
  while (!data->Eof()) {
    std::vector<std::string> values;
    for (const auto& f : plan.groupFields) values.push_back(data->FieldValue(f));
    // The outermost group whose value changed; the first record opens every group.
    std::size_t changed = 0;
    if (any) {
      // From ("A", "X") to ("A", "Y") gives 1, so only the inner group closes and opens. From
      // ("A", "X") to ("B", "X") gives 0 and both do, although the inner value is the same. Equal
      // values give the number of levels, and no group is touched.
      changed =
          static_cast<std::size_t>(std::mismatch(values.begin(), values.end(), prev.begin()).first - values.begin());
      CloseGroups(bands, plan, changed, &last);
    }
    OpenGroups(bands, plan, changed, data, !any);
    PlaceDetails(bands, data);
    CountRecord(plan, data);
    // Must come before Next(): the footers that close this group are printed once the cursor is on
    // another record or past the end.
    last.Take(*data, plan.snapFields);
    prev = std::move(values);
    any = true;
    data->Next();
  }
  if (any) CloseGroups(bands, plan, 0, &last);
}

void Report::RunBody(std::vector<Band>& bands, Pipeline* data, bool top) {
  const BodyPlan plan = PlanBody(bands, top);
  // A detail body runs again for each master record, and its totals must start from zero every
  // time.
  for (Element* e : plan.aggregates) sums_[e] = {};
  if (top) pagePipeline_ = data;
  if (data) data->First();

  for (Band& b : bands)
    if (b.kind == BandKind::Title && PlaceBand(b, data) && b.reprintOnNewPage)
      reprint_.push_back({&b, data, &bands, 0, true});
  auto last = std::make_shared<RecordSnapshot>();
  if (data) RunRecords(bands, plan, data, *last);
  else PlaceDetails(bands, nullptr);
  // With a pipeline that had no records, the snapshot is empty and the fields print blank; without
  // a pipeline they print their fixed texts.
  for (Band& b : bands)
    if (b.kind == BandKind::Summary) PlaceBand(b, data ? static_cast<Pipeline*>(last.get()) : nullptr);
  // After the summary, so that a page it spills onto still repeats the title. Only this body's
  // titles go; an outer body's stay.
  std::erase_if(reprint_, [&](const Reprint& r) { return r.owner == &bands && r.title; });
  if (top) {
    // The last page's footer still shows the last record, as the cursor has left it.
    lastRecord_ = last;
    // The member keeps the snapshot alive after this method returns, since Layout prints the last
    // footer only then.
    pagePipeline_ = data ? lastRecord_.get() : nullptr;
  }
}

void Report::Layout() {
  // Everything a previous pass left is cleared, so the layout can be run again; the image caches
  // are kept.
  pages_.clear();
  sums_.clear();
  reprint_.clear();
  pagePipeline_ = nullptr;
  StartPage();
  RunBody(def_.bands, pipeline_, true);
  FinishPage();
  pagePipeline_ = nullptr;
  NumberPages();
}

void Report::NumberPages() {
  // Each run goes up to the next page that restarts the numbering. Five pages with a restart on
  // the fourth become 1 to 3 of 3, then 1 and 2 of 2.
  for (std::size_t i = 0; i < pages_.size();) {
    std::size_t fim = i + 1;
    while (fim < pages_.size() && !pages_[fim].restartsNumbering) ++fim;
    for (std::size_t k = i; k < fim; ++k) {
      pages_[k].number = static_cast<int>(k - i + 1);
      pages_[k].count = static_cast<int>(fim - i);
    }
    i = fim;
  }
}

void Report::Prepare() {
  pageCount_ = 0;
  Layout();
  pageCount_ = static_cast<int>(pages_.size());
  // The first pass runs with pageCount_ at 0, the second with the total the first one found.
  // Handlers run in both passes, and what they change in a band carries over from one to the
  // other.
  if (def_.twoPass) {
    Layout();
    pageCount_ = static_cast<int>(pages_.size());
  }
  prepared_ = true;
}

void Report::EnsurePrepared() {
  if (!prepared_) Prepare();
}

namespace {

void PaintAll(cairo_surface_t* surface, const std::vector<LaidOutPage>& pages) {
  cairo_t* cr = cairo_create(surface);
  // The same scale the painter measures in, so PaintPage can reuse the layouts shaped while
  // measuring.
  cairo_scale(cr, kMmToPt, kMmToPt);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    PaintPage(cr, pages[i], pages[i].number, pages[i].count);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
}

}  // namespace

void Report::RenderPdf(const std::string& path) {
  // The PDF is complete in memory before the saving starts, so a failed rendering does not touch
  // the file.
  rtl::SaveFileBytesOr<EReportError>(path, Pdf(true), "Não foi possível gravar o PDF \"" + path + "\"");
}

std::string Report::RenderPdfBytes() { return Pdf(false); }

std::string Report::Pdf(bool withTitle) {
  EnsurePrepared();
  std::string out;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(AppendBytes, &out, def_.page.PrintedWidth() * kMmToPt,
                                                           def_.page.PrintedHeight() * kMmToPt);
  if (withTitle && !def_.title.empty()) cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, def_.title.c_str());
  PaintAll(s, pages_);
  // Finishing writes the rest of the document into the string, so it must come before the status
  // is read and while the string still exists.
  cairo_surface_finish(s);
  cairo_status_t st = cairo_surface_status(s);
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS)
    throw EReportError(std::string("Falha ao gerar o PDF: ") + cairo_status_to_string(st));
  return out;
}

std::string Report::RenderPagePng(int index, double dpi) {
  EnsurePrepared();
  if (index < 0 || index >= static_cast<int>(pages_.size()))
    throw EReportError("Página " + std::to_string(index + 1) + " não existe no relatório.");
  if (dpi <= 0 || dpi > 1200) throw EReportError("Resolução inválida para a visualização.");
  // At 96 dpi a 210 mm page is 793.7 pixels wide, rounded to 794.
  const int w = static_cast<int>(std::lround(def_.page.PrintedWidth() / 25.4 * dpi));
  const int h = static_cast<int>(std::lround(def_.page.PrintedHeight() / 25.4 * dpi));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  // A new image surface starts out black, so the paper is painted first.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, dpi / 25.4, dpi / 25.4);
  PaintPage(cr, pages_[index], pages_[index].number, pages_[index].count);
  cairo_destroy(cr);
  std::string out;
  cairo_status_t st = cairo_surface_write_to_png_stream(s, AppendBytes, &out);
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS)
    throw EReportError(std::string("Falha ao gerar a imagem da página: ") + cairo_status_to_string(st));
  return out;
}

// Renders a page in pure black and white. It is drawn at twice the size and reduced, so thin
// strokes survive, while bar codes made of bars are left out of the drawing and set afterwards in
// whole pixels, which keeps their edges sharp.
std::string Report::RenderPageMonochromePng(int index, double dpi) {
  EnsurePrepared();
  if (index < 0 || index >= static_cast<int>(pages_.size()))
    throw EReportError("Página " + std::to_string(index + 1) + " não existe no relatório.");
  if (dpi <= 0 || dpi > 600) throw EReportError("Resolução inválida para a visualização.");
  constexpr int k = 2;  // the drawing's pixels per picture pixel, each way
  auto px = [dpi](double mm) { return static_cast<int>(std::lround(mm / 25.4 * dpi)); };
  const int w = px(def_.page.PrintedWidth()), h = px(def_.page.PrintedHeight());
  // A copy, because the bar codes are taken out of it and the prepared page must keep them for
  // later renders.
  LaidOutPage copia = pages_[static_cast<std::size_t>(index)];
  std::vector<PageItem> barras;
  auto& itens = copia.items;
  for (auto it = itens.begin(); it != itens.end();) {
    if (it->kind == PageItem::Kind::Barcode && it->barcode && !it->barcode->square) {
      barras.push_back(std::move(*it));
      it = itens.erase(it);
    } else {
      ++it;
    }
  }
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> fino(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * k, h * k), cairo_surface_destroy);
  cairo_t* cr = cairo_create(fino.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, k * dpi / 25.4, k * dpi / 25.4);
  PaintPage(cr, copia, copia.number, copia.count);
  cairo_destroy(cr);
  // Cairo may still hold drawing back; the pixels can be read directly only after a flush.
  cairo_surface_flush(fino.get());
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> pb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h),
                                                                  cairo_surface_destroy);
  const unsigned char* origem = cairo_image_surface_get_data(fino.get());
  const int passoOrigem = cairo_image_surface_get_stride(fino.get());
  unsigned char* destino = cairo_image_surface_get_data(pb.get());
  // Rows are stepped by the stride in bytes, which may be more than the width needs.
  const int passo = cairo_image_surface_get_stride(pb.get());
  // Rec. 601 luma below half.
  auto escuro = [&](int x, int y) {
    const std::uint32_t p =
        reinterpret_cast<const std::uint32_t*>(origem + static_cast<std::ptrdiff_t>(y) * passoOrigem)[x];
    // The weights add up to 1000, so the limit is 128 of 255. Pure red (76245) turns black, yellow
    // (225930) turns white.
    return 299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF) < 128000;
  };
  for (int y = 0; y < h; ++y) {
    auto* linha = reinterpret_cast<std::uint32_t*>(destino + static_cast<std::ptrdiff_t>(y) * passo);
    for (int x = 0; x < w; ++x) {
      // One dark pixel among the four is enough, so a line one fine pixel wide stays visible as a
      // full pixel.
      const bool preto =
          escuro(k * x, k * y) || escuro(k * x + 1, k * y) || escuro(k * x, k * y + 1) || escuro(k * x + 1, k * y + 1);
      linha[x] = preto ? 0xFF000000u : 0xFFFFFFFFu;
    }
  }
  for (const PageItem& item : barras) {
    double modulo = 0;  // the narrow bar's width in the symbol's units
    for (const auto& b : item.barcode->bars)
      if (modulo == 0 || b.width < modulo) modulo = b.width;
    if (modulo <= 0) continue;
    // The rows are cut to the picture here and the columns below, since the pixels are written
    // straight into memory.
    const int x0 = px(item.x), y0 = std::max(0, px(item.y)), y1 = std::min(h, px(item.y + item.height));
    for (const auto& b : item.barcode->bars) {
      // The narrowest bar becomes one pixel, whatever the item's width. With a narrow bar of 2
      // units, a bar at 10 that is 6 wide covers the pixels from x0 + 5 to x0 + 7.
      const int xa = std::max(0, x0 + static_cast<int>(std::lround(b.x / modulo)));
      const int xb = std::min(w, x0 + static_cast<int>(std::lround((b.x + b.width) / modulo)));
      for (int y = y0; y < y1; ++y) {
        auto* linha = reinterpret_cast<std::uint32_t*>(destino + static_cast<std::ptrdiff_t>(y) * passo);
        for (int x = xa; x < xb; ++x) linha[x] = 0xFF000000u;
      }
    }
  }
  // Tells cairo that the pixels were changed behind its back, before it reads them for the PNG.
  cairo_surface_mark_dirty(pb.get());
  std::string out;
  const cairo_status_t st = cairo_surface_write_to_png_stream(pb.get(), AppendBytes, &out);
  if (st != CAIRO_STATUS_SUCCESS)
    throw EReportError(std::string("Falha ao gerar a imagem da página: ") + cairo_status_to_string(st));
  return out;
}

std::vector<std::string> Report::RenderPng(double dpi) {
  EnsurePrepared();
  std::vector<std::string> out;
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) out.push_back(RenderPagePng(i, dpi));
  return out;
}

}  // namespace report
