#include "platform/report/ReportDefinition.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <nlohmann/json.hpp>

#include "platform/report/ReportError.h"
#include "platform/report/TextUtil.h"

namespace report {

namespace {

using nlohmann::json;

[[noreturn]] void Bad(const std::string& what) { throw EReportError("Definição de relatório inválida: " + what); }

double Num(const json& j, const char* key, double def) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_number()) Bad(std::string("\"") + key + "\" deve ser um número.");
  return it->get<double>();
}

bool Flag(const json& j, const char* key, bool def) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_boolean()) Bad(std::string("\"") + key + "\" deve ser true ou false.");
  return it->get<bool>();
}

std::string Str(const json& j, const char* key, const std::string& def = {}) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_string()) Bad(std::string("\"") + key + "\" deve ser um texto.");
  return it->get<std::string>();
}

FontSpec ReadFont(const json& j, FontSpec base) {
  auto it = j.find("font");
  if (it == j.end()) return base;
  if (!it->is_object()) Bad("\"font\" deve ser um objeto.");
  base.family = Str(*it, "family", base.family);
  base.size = Num(*it, "size", base.size);
  if (base.size <= 0) Bad("tamanho de fonte deve ser positivo.");
  base.bold = Flag(*it, "bold", base.bold);
  base.italic = Flag(*it, "italic", base.italic);
  base.underline = Flag(*it, "underline", base.underline);
  return base;
}

Element ReadElement(const json& j, const FontSpec& font) {
  if (!j.is_object()) Bad("elemento deve ser um objeto.");
  Element e;
  std::string type = Str(j, "type", "text");
  if (type == "text") e.kind = ElementKind::Text;
  else if (type == "line") e.kind = ElementKind::Line;
  else if (type == "box") e.kind = ElementKind::Box;
  else if (type == "image") e.kind = ElementKind::Image;
  else if (type == "barcode") e.kind = ElementKind::Barcode;
  else if (type == "pageNumber") e.kind = ElementKind::PageNumber;
  else Bad("tipo de elemento desconhecido \"" + type + "\".");
  e.name = Str(j, "name");
  e.x = Num(j, "x", 0);
  e.y = Num(j, "y", 0);
  e.width = Num(j, "width", 0);
  e.height = Num(j, "height", 0);
  e.visible = Flag(j, "visible", true);
  e.printWhen = Str(j, "printWhen");
  e.printWhenEmpty = Str(j, "printWhenEmpty");
  e.text = Str(j, "text", e.kind == ElementKind::PageNumber ? "{page}" : "");
  e.field = Str(j, "field");
  e.font = ReadFont(j, font);
  std::string align = Str(j, "align", "left");
  if (align == "left") e.align = Align::Left;
  else if (align == "center") e.align = Align::Center;
  else if (align == "right") e.align = Align::Right;
  else Bad("alinhamento desconhecido \"" + align + "\".");
  e.wordWrap = Flag(j, "wordWrap", false);
  e.autoSize = Flag(j, "autoSize", false);
  e.shiftRelativeTo = Str(j, "shiftRelativeTo");
  e.shrinkToFit = Flag(j, "shrinkToFit", false);
  e.displayFormat = Str(j, "displayFormat");
  e.color = Str(j, "color", "#000000");
  e.aggregate = Str(j, "aggregate");
  if (!e.aggregate.empty() && e.aggregate != "count" && e.aggregate != "sum")
    Bad("agregado desconhecido \"" + e.aggregate + "\".");
  e.decimals = static_cast<int>(Num(j, "decimals", 2));
  e.lineWidth = Num(j, "lineWidth", 0.2);
  e.fill = Str(j, "fill");
  e.file = Str(j, "file");
  e.stretch = Flag(j, "stretch", true);
  std::string sym = Str(j, "symbology", "code128");
  if (sym == "code128") e.symbology = Symbology::Code128;
  else if (sym == "i2of5") e.symbology = Symbology::Interleaved2of5;
  else if (sym == "qrcode") e.symbology = Symbology::QrCode;
  else Bad("código de barras desconhecido \"" + sym + "\".");
  return e;
}

Band ReadBand(const json& j, const FontSpec& font, bool inSubReport) {
  if (!j.is_object()) Bad("banda deve ser um objeto.");
  Band b;
  std::string kind = Str(j, "kind", "detail");
  if (kind == "title") b.kind = BandKind::Title;
  else if (kind == "pageHeader") b.kind = BandKind::PageHeader;
  else if (kind == "groupHeader") b.kind = BandKind::GroupHeader;
  else if (kind == "groupFooter") b.kind = BandKind::GroupFooter;
  else if (kind == "detail") b.kind = BandKind::Detail;
  else if (kind == "subReport") b.kind = BandKind::SubReport;
  else if (kind == "pageFooter") b.kind = BandKind::PageFooter;
  else if (kind == "summary") b.kind = BandKind::Summary;
  else Bad("tipo de banda desconhecido \"" + kind + "\".");
  if (inSubReport && (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter))
    Bad("sub-relatório não pode ter cabeçalho ou rodapé de página.");
  b.name = Str(j, "name");
  b.height = Num(j, "height", 0);
  if (b.height < 0) Bad("altura de banda negativa.");
  b.visible = Flag(j, "visible", true);
  b.groupField = Str(j, "field");
  if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) && b.groupField.empty())
    Bad("banda de grupo sem \"field\".");
  b.newPage = Flag(j, "newPage", false);
  b.reprintOnNewPage = Flag(j, "reprintOnNewPage", false);
  b.resetPageNumber = Flag(j, "resetPageNumber", false);
  b.pipeline = Str(j, "pipeline");
  b.skipWhenBlank = Str(j, "skipWhenBlank");
  if (b.kind == BandKind::SubReport && b.pipeline.empty()) Bad("sub-relatório sem \"pipeline\".");
  b.color = Str(j, "color");
  FontSpec bandFont = ReadFont(j, font);
  if (auto it = j.find("elements"); it != j.end()) {
    if (!it->is_array()) Bad("\"elements\" deve ser uma lista.");
    for (const auto& e : *it) b.elements.push_back(ReadElement(e, bandFont));
  }
  if (auto it = j.find("bands"); it != j.end()) {
    if (!it->is_array()) Bad("\"bands\" deve ser uma lista.");
    for (const auto& c : *it) b.bands.push_back(ReadBand(c, bandFont, true));
  }
  return b;
}

}  // namespace

ReportDefinition ReportDefinition::Parse(const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    Bad(e.what());
  }
  if (!j.is_object()) Bad("a raiz deve ser um objeto.");
  ReportDefinition d;
  d.name = Str(j, "name");
  d.title = Str(j, "title", d.name);
  d.twoPass = Flag(j, "twoPass", false);
  d.pipeline = Str(j, "pipeline");
  d.font = ReadFont(j, d.font);
  if (auto it = j.find("page"); it != j.end()) {
    const json& p = *it;
    if (!p.is_object()) Bad("\"page\" deve ser um objeto.");
    std::string size = Str(p, "size", "A4");
    if (SameText(size, "A4")) d.page.width = 210, d.page.height = 297;
    else if (SameText(size, "A5")) d.page.width = 148, d.page.height = 210;
    else if (SameText(size, "Letter")) d.page.width = 215.9, d.page.height = 279.4;
    else if (SameText(size, "Legal")) d.page.width = 215.9, d.page.height = 355.6;
    else if (!SameText(size, "custom")) Bad("papel desconhecido \"" + size + "\".");
    d.page.width = Num(p, "width", d.page.width);
    d.page.height = Num(p, "height", d.page.height);
    if (d.page.width <= 0 || d.page.height <= 0) Bad("tamanho de página deve ser positivo.");
    std::string orientation = Str(p, "orientation", "portrait");
    if (orientation != "portrait" && orientation != "landscape")
      Bad("orientação desconhecida \"" + orientation + "\".");
    d.page.landscape = orientation == "landscape";
    if (auto m = p.find("margins"); m != p.end()) {
      if (m->is_number()) {
        d.page.left = d.page.top = d.page.right = d.page.bottom = m->get<double>();
      } else if (m->is_object()) {
        d.page.left = Num(*m, "left", d.page.left);
        d.page.top = Num(*m, "top", d.page.top);
        d.page.right = Num(*m, "right", d.page.right);
        d.page.bottom = Num(*m, "bottom", d.page.bottom);
      } else {
        Bad("\"margins\" deve ser um número ou um objeto.");
      }
    }
  }
  if (auto it = j.find("bands"); it != j.end()) {
    if (!it->is_array()) Bad("\"bands\" deve ser uma lista.");
    for (const auto& b : *it) d.bands.push_back(ReadBand(b, d.font, false));
  }
  return d;
}

ReportDefinition ReportDefinition::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReportError("Não foi possível abrir a definição de relatório \"" + path + "\".");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // A definition printed again (one DANFE after another) is parsed once: the parse of the same
  // text is kept, so a changed file is read anew.
  static std::mutex guard;
  static std::map<std::string, std::pair<std::string, ReportDefinition>> parsed;
  {
    std::lock_guard<std::mutex> lock(guard);
    auto it = parsed.find(path);
    if (it != parsed.end() && it->second.first == text) return it->second.second;
  }
  ReportDefinition def = Parse(text);
  std::lock_guard<std::mutex> lock(guard);
  if (parsed.size() >= 32) parsed.clear();
  parsed.insert_or_assign(path, std::make_pair(std::move(text), def));
  return def;
}

}  // namespace report
