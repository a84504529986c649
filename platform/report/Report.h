#pragma once
// A banded report: lays a definition out over its pipelines and renders the pages to PDF or PNG.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/LaidOutPage.h"
#include "platform/report/Pipeline.h"
#include "platform/report/ReportDefinition.h"

namespace report {

// Runs before a band prints; the handler may change the band (height, elements) or clear `print` to skip it.
using BeforePrintHandler = std::function<void(Band& band, bool& print)>;
// Runs after a band printed.
using AfterPrintHandler = std::function<void(Band& band)>;

class RecordSnapshot;

// A report instance: its definition (which code may change), its data and the pages it lays out.
class Report {
 public:
  // Takes the layout; bands and elements stay changeable through Definition(), FindBand() and FindElement().
  explicit Report(ReportDefinition definition);
  // The layout, for code that adjusts it before preparing.
  ReportDefinition& Definition() { return def_; }
  // The pipeline that drives the detail bands (not owned); none prints the detail bands once.
  void SetPipeline(Pipeline* pipeline);
  // The band of this name at any depth (case-insensitive), or null.
  Band* FindBand(const std::string& name);
  // The element of this name in any band (case-insensitive), or null.
  Element* FindElement(const std::string& name);
  // Binds the band's BeforePrint event (replacing an earlier one).
  void OnBeforePrint(const std::string& band, BeforePrintHandler handler);
  // Binds the band's AfterPrint event.
  void OnAfterPrint(const std::string& band, AfterPrintHandler handler);
  // Lays the pages out (twice when the definition asks for two passes). Throws EReportError.
  void Prepare();
  // Pages laid out; during the second pass, the first pass's count (0 while unknown).
  int PageCount() const { return pageCount_; }
  // The page being laid out (1 on), for band events.
  int PageNo() const { return static_cast<int>(pages_.size()); }
  // The laid-out pages (Prepare() first).
  const std::vector<LaidOutPage>& Pages() const { return pages_; }
  // Writes the report as a PDF file with its fonts embedded; prepares it when needed. Throws EReportError.
  void RenderPdf(const std::string& path);
  // The PDF as bytes.
  std::string RenderPdfBytes();
  // One page (0-based) as PNG bytes at the resolution in dots per inch.
  std::string RenderPagePng(int index, double dpi = 96);
  // The page as a black and white PNG picture at that resolution. The page is drawn at twice the
  // resolution and a pixel is black when any of its four quarters is dark: a hyphen, a colon or a box
  // line, lighter than half a pixel at the picture's size, would otherwise vanish. Linear bar codes are
  // drawn last on whole pixels, one per narrow module (the wide ones in proportion), so their bars are
  // as wide as their modules: stretched to their box (405 modules over 415 pixels, say), the modules
  // fall on one or two pixels each and the bars no longer read. Throws EReportError.
  std::string RenderPageMonochromePng(int index, double dpi = 96);
  // Every page as PNG bytes, for the preview.
  std::vector<std::string> RenderPng(double dpi = 96);
  // The report as one HTML document: a sheet per page at its size in millimetres, the texts as
  // positioned text, boxes and lines as bordered blocks, bar codes and pictures as PNG images.
  std::string Html();
  void RenderHtml(const std::string& path);
  // The report as plain text, as a text printer of that many columns lays it out: the texts of a
  // printed line on one line, left to right, each at the column its place falls on or after the
  // one before it, whole (never cut nor written over another); a wrapped text broken where the page
  // breaks it, pushing down what lies under it; what does not fit the columns goes on the next
  // line. Pages separated by a form feed.
  std::string Text(int columns);
  void RenderText(const std::string& path, int columns);

 private:
  struct Accumulator {
    long count = 0;
    double sum = 0;
  };
  // The PDF of the laid-out pages, with the title in its metadata when asked.
  std::string Pdf(bool withTitle);
  void Layout();
  // Each sheet's number and count, by the groups that restart the numbering.
  void NumberPages();
  void StartPage();
  void FinishPage();
  void NewPage();
  double BottomLimit() const;
  bool PlaceBand(Band& band, Pipeline* data, bool pageBand = false);
  std::vector<PageItem> BuildItems(Band& band, Pipeline* data, double& height);
  // What a body's bands need before its first record: the group fields from the outermost, the
  // fields the footers and summaries show of a record already left, and the totals they print.
  struct BodyPlan {
    std::vector<std::string> groupFields, snapFields;
    std::vector<Element*> aggregates;
    // The nesting level of a group band (the count of group fields for another band).
    std::size_t LevelOf(const Band& b) const;
  };
  BodyPlan PlanBody(std::vector<Band>& bands, bool top);
  // Title, records (or the details once, without data) and summary of one level of bands.
  void RunBody(std::vector<Band>& bands, Pipeline* data, bool top);
  // Every record of the data: group footers and headers where the group values change, details.
  void RunRecords(std::vector<Band>& bands, const BodyPlan& plan, Pipeline* data, RecordSnapshot& last);
  // The footers of the groups from the innermost out to level downTo, over the record left.
  void CloseGroups(std::vector<Band>& bands, const BodyPlan& plan, std::size_t downTo, Pipeline* last);
  // The headers of the groups from level `from` in, their footers' totals reset.
  void OpenGroups(std::vector<Band>& bands, const BodyPlan& plan, std::size_t from, Pipeline* data, bool firstRecord);
  // The detail bands and sub-reports of one record.
  void PlaceDetails(std::vector<Band>& bands, Pipeline* record);
  void PlaceSubReport(Band& band, Pipeline* master);
  // Adds the record to the body's totals.
  void CountRecord(const BodyPlan& plan, Pipeline* data);
  std::shared_ptr<Image> FileImage(const std::string& path);
  // The picture of a field's bytes, decoded once while the same bytes come back (a logo on every record).
  std::shared_ptr<Image> FieldImage(const std::string& bytes);
  void EnsurePrepared();

  ReportDefinition def_;
  Pipeline* pipeline_ = nullptr;
  Pipeline* pagePipeline_ = nullptr;
  // The open group headers printed again at the top of every page their group goes on to, and the
  // titles so marked of the bodies still running (a table's column headings on every sheet).
  struct Reprint {
    Band* band;
    Pipeline* data;
    const std::vector<Band>* owner;
    std::size_t level;
    bool title = false;
  };
  std::vector<Reprint> reprint_;
  std::shared_ptr<Pipeline> lastRecord_;
  std::map<std::string, BeforePrintHandler> before_;
  std::map<std::string, AfterPrintHandler> after_;
  std::map<std::string, std::shared_ptr<Image>> images_;
  std::map<std::string, std::shared_ptr<Image>> fieldImages_;
  std::map<const Element*, Accumulator> sums_;
  std::vector<LaidOutPage> pages_;
  int pageCount_ = 0;
  bool prepared_ = false;
  double curY_ = 0, bodyTop_ = 0;
};

}  // namespace report
