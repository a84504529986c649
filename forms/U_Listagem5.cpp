/*
 * Turns the columns of a DB grid into a printed listing on the base report's bands. The
 * constructor adapts the inherited header and footer and puts a title band and a detail band
 * between them. CriaRelatorio then adds a title and a field per column to those two bands, from
 * left to right, until the page width runs out.
 */
#include "forms/U_Listagem5.h"

#include <algorithm>

namespace U_Listagem5 {

using U_Relatorio_Default5::TAlinhamento;
using U_Relatorio_Default5::TBandaRelatorio;
using U_Relatorio_Default5::TControleRelatorio;

TF_Listagem5::TF_Listagem5(ui::TComponent* AOwner) : TF_Relatorio_Default5(AOwner) {
  TBandaRelatorio* cab = Band("QRBand2");
  cab->Height = 66;
  cab->Controle("QRLabel1")->Top = 30;
  cab->Controle("QRImage1")->Height = 60;
  cab->Controle("QRShape2")->Enabled = false;
  Band("QRBand4")->Controle("ShapeRodape")->Enabled = false;
  // The column titles repeat under the page header on every page.
  TBandaRelatorio titulos{"ColumnHeaderBand1", report::BandKind::PageHeader, 20};
  titulos.Color = "#C0C0C0";
  // The base leaves the header at index 0 and the footer at 1, so the result is header, titles,
  // detail, footer. Inserting can move the bands in memory, so cab must not be used from here on.
  Bands.insert(Bands.begin() + 1, titulos);
  Bands.insert(Bands.begin() + 2, TBandaRelatorio{"DetailBand1", report::BandKind::Detail, 17});
}

namespace {

// The report component places each new control 10 units right of the band's rightmost one.
int ProximaPosicao(const TBandaRelatorio& b) {
  int fim = -1;
  for (const auto& c : b.Controles) fim = std::max(fim, c.Fim());
  // An empty band keeps fim at -1 and starts at 1; after a control ending at 101 the next one
  // starts at 111.
  return fim < 0 ? 1 : fim + 10;
}

bool Numerico(const data::TField* f) {
  if (!f) return false;
  switch (f->DataType()) {
    case data::ftSmallint:
    case data::ftInteger:
    case data::ftWord:
    case data::ftFloat:
    case data::ftCurrency:
    case data::ftBCD:
    case data::ftLargeint: return true;
    default: return false;
  }
}

}  // namespace

void TF_Listagem5::CriaRelatorio(ui::TDBGrid& grid) {
  DataSet = grid.DataSet();
  if (!DataSet) return;
  for (int i = 0; i < grid.ColumnCount(); ++i) {
    ui::TDBGridColumn* col = grid.Columns(i);
    TAlinhamento alin = Numerico(col->Field()) ? TAlinhamento::Direita : TAlinhamento::Esquerda;
    TBandaRelatorio* titulos = Band("ColumnHeaderBand1");
    TControleRelatorio rotulo{TControleRelatorio::Tipo::Rotulo, "QRLabelCol" + std::to_string(i), col->Title()};
    rotulo.Left = ProximaPosicao(*titulos);
    rotulo.Top = 3;
    rotulo.Width = col->Width;
    rotulo.Bold = true;
    rotulo.Alignment = alin;
    titulos->Controles.push_back(rotulo);
    TBandaRelatorio* detalhe = Band("DetailBand1");
    TControleRelatorio texto{TControleRelatorio::Tipo::Campo, "QRDBTextCol" + std::to_string(i)};
    texto.DataField = col->FieldName;
    texto.Left = rotulo.Left;
    texto.Top = 1;
    texto.Width = rotulo.Width;
    texto.Alignment = alin;
    detalhe->Controles.push_back(texto);
    // The usable width is 718 units upright and 1046 in landscape, hence the shift of 328 for the
    // footer controls. The Landscape test keeps that shift from happening twice.
    if (texto.Fim() > LarguraUtil() && !Landscape) {
      Landscape = true;
      for (const char* n : {"QRLabel3", "QRSysData1", "QRLabel4", "QRSysData2"}) Controle(n)->Left += 328;
      // The title and the lines follow the wider page.
      Controle("QRLabel1")->Width = LarguraUtil() - Controle("QRLabel1")->Left;
    }
    // Tested again after the turn: a column ending at 800 now stays, one ending at 1100 leaves
    // both bands so that titles and fields remain paired. The loop goes on, so a narrower later
    // column can still fit.
    if (texto.Fim() > LarguraUtil()) {
      titulos->Controles.pop_back();
      detalhe->Controles.pop_back();
    }
  }
}

}  // namespace U_Listagem5
