#pragma once
// TF_Relatorio_Default5: the banded report base of the listings: A4 portrait, 10 mm margins, a page
// header with the company logo and the title, and a footer with the issue date and page number.
// Positions and widths are screen units (96 per inch) as the report designer keeps them.
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/report/ReportDefinition.h"
#include "platform/ui/Component.h"

namespace U_Relatorio_Default5 {

enum class TAlinhamento { Esquerda, Direita, Centro };

// One label, data-aware text, system datum, image or line of a band.
struct TControleRelatorio {
  enum class Tipo { Rotulo, Campo, DataHora, NumeroPagina, Imagem, Linha };
  Tipo tipo = Tipo::Rotulo;
  std::string Name;
  std::string Caption;    // labels
  std::string DataField;  // data-aware texts
  int Left = 0, Top = 0, Width = 0, Height = 17;
  TAlinhamento Alignment = TAlinhamento::Esquerda;
  bool Bold = false;
  double FontSize = 10;
  bool Enabled = true;
  int Tag = 0;
  std::string Imagem;  // picture bytes
  // Right edge in screen units.
  int Fim() const { return Left + Width; }
};

// A band with its controls, in screen units.
struct TBandaRelatorio {
  std::string Name;
  report::BandKind Kind = report::BandKind::Detail;
  int Height = 0;
  bool Enabled = true;
  std::string Color;
  std::vector<TControleRelatorio> Controles;
  // The control of this name, or nullptr.
  TControleRelatorio* Controle(const std::string& name);
};

class TF_Relatorio_Default5 : public ui::TComponent {
 public:
  // The report base with its header (logo, title "Título do Relatório", line) and footer bands.
  explicit TF_Relatorio_Default5(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Relatorio_Default5"; }

  // Screen units per page width when printable: A4 less the margins, portrait or landscape.
  int LarguraUtil() const;
  // Title of the preview window.
  std::string ReportTitle = "Visualização";
  bool Landscape = false;
  // The dataset the detail band walks (not owned); none prints the detail band once.
  data::TDataSet* DataSet = nullptr;
  std::vector<TBandaRelatorio> Bands;
  // The band of this name, or nullptr.
  TBandaRelatorio* Band(const std::string& name);
  // The control of this name in any band, or nullptr.
  TControleRelatorio* Controle(const std::string& name);

  // Loads the current company's logo into QRImage1 once per report; failures leave it empty.
  void CarregaLogotipoRelatorio();
  // The engine's definition of the report as it stands.
  report::ReportDefinition Definicao() const;
  // Renders the report to a PDF file.
  void RenderPdf(const std::string& path);
  // Shows the report's preview (the "Screen" device: the preview handler takes the pages).
  void Preview();
};

// Screen units (96 per inch) to millimetres.
double UnidadesParaMm(int unidades);

}  // namespace U_Relatorio_Default5
