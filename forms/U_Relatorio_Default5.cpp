/*
 * Holds a report as a list of bands with controls, laid out in screen units, and turns it into a
 * report definition in millimetres. The constructor sets up the standard header and footer, which
 * derived reports change by looking up bands and controls by name. For output, ComRelatorio loads
 * the logo, builds the definition, attaches the data set and hands the finished report to
 * RenderPdf or Preview.
 */
#include "forms/U_Relatorio_Default5.h"

#include <cmath>

#include "frame/U_KORDA.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/report/OutputDevice.h"
#include "platform/report/PrintJobs.h"
#include "platform/report/Report.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"

namespace U_Relatorio_Default5 {

// There are 96 units to the inch, so 96 units give 25.4 mm and a band 24 high gives 6.35 mm.
double UnidadesParaMm(int unidades) { return unidades * 25.4 / 96.0; }

// The first match wins, regardless of case, and an unknown name gives null. The pointer leads into
// the band's own list, so adding or removing controls can make it invalid.
TControleRelatorio* TBandaRelatorio::Controle(const std::string& name) {
  for (auto& c : Controles)
    if (rtl::SameText(c.Name, name)) return &c;
  return nullptr;
}

TF_Relatorio_Default5::TF_Relatorio_Default5(ui::TComponent* AOwner) : ui::TComponent(AOwner) {
  using T = TControleRelatorio::Tipo;
  TBandaRelatorio cabecalho{"QRBand2", report::BandKind::PageHeader, 45};
  TControleRelatorio logo{T::Imagem, "QRImage1"};
  logo.Left = 0, logo.Top = 0, logo.Width = 120, logo.Height = 40;
  cabecalho.Controles.push_back(logo);
  TControleRelatorio titulo{T::Rotulo, "QRLabel1", "Título do Relatório"};
  // The title starts 10 units after the logo and runs to the right margin. Widths taken from
  // LarguraUtil here are fixed numbers: whoever changes Landscape later must adjust them.
  titulo.Left = 130, titulo.Top = 8, titulo.Width = LarguraUtil() - 130, titulo.Height = 24;
  titulo.Alignment = TAlinhamento::Direita, titulo.FontSize = 14;
  cabecalho.Controles.push_back(titulo);
  TControleRelatorio linha{T::Linha, "QRShape2"};
  linha.Left = 0, linha.Top = 42, linha.Width = LarguraUtil(), linha.Height = 0;
  cabecalho.Controles.push_back(linha);
  Bands.push_back(cabecalho);

  TBandaRelatorio rodape{"QRBand4", report::BandKind::PageFooter, 24};
  TControleRelatorio shape{T::Linha, "ShapeRodape"};
  shape.Left = 0, shape.Top = 2, shape.Width = LarguraUtil(), shape.Height = 0;
  rodape.Controles.push_back(shape);
  TControleRelatorio korda{T::Rotulo, "QRLabel2", " KORDA - Sistemas Corporativos"};
  korda.Left = 0, korda.Top = 6, korda.Width = 230, korda.FontSize = 8;
  rodape.Controles.push_back(korda);
  TControleRelatorio emissao{T::Rotulo, "QRLabel3", "Emissão:"};
  emissao.Left = 330, emissao.Top = 6, emissao.Width = 50, emissao.FontSize = 8;
  rodape.Controles.push_back(emissao);
  TControleRelatorio data{T::DataHora, "QRSysData1"};
  data.Left = 382, data.Top = 6, data.Width = 120, data.FontSize = 8;
  rodape.Controles.push_back(data);
  TControleRelatorio pagina{T::Rotulo, "QRLabel4", "Página:"};
  pagina.Left = 600, pagina.Top = 6, pagina.Width = 50, pagina.FontSize = 8;
  rodape.Controles.push_back(pagina);
  TControleRelatorio numero{T::NumeroPagina, "QRSysData2"};
  // Ends at 716, just inside the 718 units of an upright page.
  numero.Left = 652, numero.Top = 6, numero.Width = 64, numero.FontSize = 8;
  numero.Alignment = TAlinhamento::Direita;
  rodape.Controles.push_back(numero);
  Bands.push_back(rodape);
}

int TF_Relatorio_Default5::LarguraUtil() const {
  double mm = (Landscape ? 297.0 : 210.0) - 20.0;
  // The reverse of UnidadesParaMm for the page width less 20 mm: 190 mm gives 718 units and 277 mm
  // gives 1046. Rounding down keeps a control of this width from passing the margin.
  return static_cast<int>(std::floor(mm * 96.0 / 25.4));
}

// The pointer leads into Bands, so it must be fetched again after a band is inserted.
TBandaRelatorio* TF_Relatorio_Default5::Band(const std::string& name) {
  for (auto& b : Bands)
    if (rtl::SameText(b.Name, name)) return &b;
  return nullptr;
}

// Searches the bands in order, so a name used in two bands finds the control of the earlier one.
TControleRelatorio* TF_Relatorio_Default5::Controle(const std::string& name) {
  for (auto& b : Bands)
    if (TControleRelatorio* c = b.Controle(name)) return c;
  return nullptr;
}

void TF_Relatorio_Default5::CarregaLogotipoRelatorio() {
  TControleRelatorio* img = Controle("QRImage1");
  if (!img || !img->Enabled || img->Tag != 0) return;
  // Tag marks the logo as tried. It is set before the load, so a failed load isn't repeated at the
  // next output; a disabled image keeps 0 and can still be loaded once enabled.
  img->Tag = 1;
  try {
    img->Imagem = U_KORDA::LogotipoEmpresa();
  } catch (const std::exception&) {
    // A missing or unreadable logo leaves the header without a picture.
  }
}

// Leaves the bands unchanged, so it can be called again after a change to them. Disabled bands and
// controls are left out entirely.
report::ReportDefinition TF_Relatorio_Default5::Definicao() const {
  using T = TControleRelatorio::Tipo;
  report::ReportDefinition def;
  def.name = "Listagem";
  def.title = ReportTitle;
  def.page.landscape = Landscape;
  def.font.family = "DejaVu Sans";
  def.font.size = 10;
  // Read once, so several date controls in a report show the same moment.
  std::string agora = rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now());
  for (const TBandaRelatorio& b : Bands) {
    if (!b.Enabled) continue;
    report::Band band;
    band.kind = b.Kind;
    band.name = b.Name;
    band.height = UnidadesParaMm(b.Height);
    band.color = b.Color;
    for (const TControleRelatorio& c : b.Controles) {
      if (!c.Enabled) continue;
      report::Element e;
      e.name = c.Name;
      e.x = UnidadesParaMm(c.Left);
      e.y = UnidadesParaMm(c.Top);
      e.width = UnidadesParaMm(c.Width);
      e.height = UnidadesParaMm(c.Height);
      e.font = def.font;
      e.font.size = c.FontSize;
      e.font.bold = c.Bold;
      e.align = c.Alignment == TAlinhamento::Direita  ? report::Align::Right
                : c.Alignment == TAlinhamento::Centro ? report::Align::Center
                                                      : report::Align::Left;
      switch (c.tipo) {
        case T::Rotulo: e.text = c.Caption; break;
        case T::Campo: e.field = c.DataField; break;
        case T::DataHora: e.text = agora; break;
        case T::NumeroPagina:
          e.kind = report::ElementKind::PageNumber;
          e.text = "{page}";
          break;
        case T::Linha: e.kind = report::ElementKind::Line; break;
        case T::Imagem:
          // Without picture bytes the control is dropped: this continue belongs to the loop over
          // the controls and skips the push_back below.
          if (c.Imagem.empty()) continue;
          e.kind = report::ElementKind::Image;
          e.imageBytes = c.Imagem;
          break;
      }
      band.elements.push_back(e);
    }
    def.bands.push_back(band);
  }
  return def;
}

namespace {

template <class F>
void ComRelatorio(TF_Relatorio_Default5& r, F&& faz) {
  // The logo has to be loaded first, because Definicao copies its bytes into the definition.
  r.CarregaLogotipoRelatorio();
  report::Report rep(r.Definicao());
  std::unique_ptr<report::DataSetPipeline> pipe;
  // A data set that is missing or closed isn't opened here; the report then runs without a
  // pipeline. The pipeline is declared outside this block because the report keeps a pointer to it
  // while faz runs.
  if (r.DataSet && r.DataSet->Active()) {
    pipe = std::make_unique<report::DataSetPipeline>(*r.DataSet);
    rep.SetPipeline(pipe.get());
  }
  // The report and its pipeline end with this function, so faz must finish its work with them
  // before it returns.
  faz(rep);
}

}  // namespace

void TF_Relatorio_Default5::RenderPdf(const std::string& path) {
  ComRelatorio(*this, [&](report::Report& rep) { rep.RenderPdf(path); });
}

void TF_Relatorio_Default5::Preview() {
  // Takes the same road as RenderPdf but sends the report to the "Screen" device as a print job.
  // The job is created inside the callback, where the report it refers to is still alive.
  ComRelatorio(*this, [&](report::Report& rep) {
    report::ReportJob job(rep);
    report::PrintSettings s;
    s.device = "Screen";
    report::Print(job, s);
  });
}

}  // namespace U_Relatorio_Default5
