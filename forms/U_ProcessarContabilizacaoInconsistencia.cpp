/*
 * Lists accounting inconsistencies in a grid and prints them as a landscape report. The
 * constructor opens the query and ties it to the grid through the data source; FormCreate fills in
 * the company and period texts that Relatorio copies into the page header. B_ImprimeClick feeds
 * the grid's query to that layout. RegistraNaJanelaDeErro hands the error window a callback that
 * opens the list when there are rows to show.
 */
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"

#include "frame/U_Erro.h"
#include "frame/U_KORDA.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/report/OutputDevice.h"
#include "platform/report/PrintJobs.h"
#include "platform/report/Report.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"

namespace U_ProcessarContabilizacaoInconsistencia {

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::TComponent* AOwner)
    : TF_Single_Form5(AOwner) {
  SetName("F_ProcessarContabilizacaoInconsistencia");
  Caption = "Inconsistências Contábeis";
  Width = 885;
  Height = 560;
  B_Imprime = Componentes::Botao(this, "B_Imprime", "&Imprime", "Imprimir o relatório", ToolBar1);
  // The wildcard brings the full descricao_erro, which the report prints, while the grid shows the
  // first 250 characters under the alias descricao. Both names must stay in the result.
  for (const char* l : {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                        "  from korda_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"})
    Q_Inconsistencia.SQL.Add(l);
  DS_Inconsistencia.SetDataSet(&Q_Inconsistencia);
  cxGrid1 = Componentes::Novo<ui::TDBGrid>(this, "cxGrid1", this);
  cxGrid1->Align = ui::TAlign::alClient;
  cxGrid1->SetDataSource(&DS_Inconsistencia);
  cxGrid1->ShowFooter = true;
  auto* empresa = cxGrid1->AddColumn("CODIGO_EMPRESA", "Empresa");
  empresa->FooterKind = ui::TFooterKind::skCount;
  empresa->FooterFormat = "Total:,0";
  cxGrid1->AddColumn("DATA", "Data");
  cxGrid1->AddColumn("CHAVE", "Chave");
  cxGrid1->AddColumn("ESPECIE", "Espécie");
  cxGrid1->AddColumn("DOCUMENTO", "Documento");
  cxGrid1->AddColumn("DESCRICAO", "Descrição");
  Q_Inconsistencia.Open();
  B_Imprime->OnClick = [this](ui::TComponent* s) { B_ImprimeClick(s); };
  ui::Chain(OnCreate, [this](ui::TComponent* s) { FormCreate(s); });
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  // The data source is a member and is destroyed before the base part of the form, while the grid
  // is held just by pointer and outlives it. Detaching here keeps the grid from referring to a
  // destroyed source.
  cxGrid1->SetDataSource(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(ui::TComponent*) {
  rtl::Variant empresa = U_KORDA::EmpresaAtual();
  // A null or empty current company is looked up as code 0.
  sEmpresaContabil = U_KORDA::NomeEmpresa(empresa.IsNullOrEmpty() ? 0 : empresa.AsFloat());
  sPeriodoContabil = rtl::FormatDateTime("dd/mm/yyyy", U_KORDA::DataHoraServidor()) + " a " +
                     rtl::FormatDateTime("dd/mm/yyyy", U_KORDA::DataHoraServidor());
}

// Builds the layout afresh on each call from the two header texts, so FormCreate must have run for
// them to be filled. Positions and sizes are in millimetres.
report::ReportDefinition TF_ProcessarContabilizacaoInconsistencia::Relatorio() const {
  report::ReportDefinition def;
  def.name = "Relatorio";
  def.title = "Relação Inconsistências Contabilização";
  def.page.landscape = true;
  // Gives the common look of a text: 5 high, size 8, at the top of its band. Callers set a
  // different y or size through elements.back(), so such a line has to follow its push_back
  // directly.
  auto texto = [](const std::string& name, const std::string& t, double x, double w, bool bold = false) {
    report::Element e;
    e.name = name;
    e.text = t;
    e.x = x;
    e.width = w;
    e.height = 5;
    e.font.size = 8;
    e.font.bold = bold;
    return e;
  };
  // A text element with no fixed text, bound to the query field f; the element's name is "pp" plus
  // the field name.
  auto campo = [&](const std::string& f, double x, double w) {
    report::Element e = texto("pp" + f, "", x, w);
    e.field = f;
    return e;
  };
  report::Band cab;
  cab.kind = report::BandKind::PageHeader;
  cab.name = "ppHeaderBand1";
  cab.height = 22;
  cab.elements.push_back(texto("ppLabelTitulo", "Relação Inconsistências Contabilização", 0, 200, true));
  cab.elements.back().font.size = 12;
  cab.elements.push_back(texto("ppLabelEmpresa", "Empresa:", 0, 20, true));
  cab.elements.back().y = 7;
  cab.elements.push_back(texto("pplbEmpresa", sEmpresaContabil, 20, 120));
  cab.elements.back().y = 7;
  cab.elements.push_back(texto("ppLabelPeriodo", "Período:", 150, 20, true));
  cab.elements.back().y = 7;
  cab.elements.push_back(texto("pplbPeriodo", sPeriodoContabil, 170, 60));
  cab.elements.back().y = 7;
  // Each column starts 2 mm after the previous one ends, as in 95 + 158 + 2 = 255. The last ends
  // at 277, which is the 297 mm page less 20 mm. The detail band repeats these numbers and the
  // order of the titles, so a change here has to be made there too.
  double xs[] = {0, 20, 40, 70, 95, 255}, ws[] = {18, 18, 28, 23, 158, 22};
  const char* titulos[] = {"Empresa", "Espécie", "Documento", "Data", "Descrição", "Chave"};
  for (int i = 0; i < 6; ++i) {
    cab.elements.push_back(texto(std::string("ppTitulo") + std::to_string(i), titulos[i], xs[i], ws[i], true));
    cab.elements.back().y = 15;
  }
  def.bands.push_back(cab);
  report::Band det;
  det.kind = report::BandKind::Detail;
  det.name = "ppDetailBand1";
  det.height = 6;
  det.elements.push_back(campo("CODIGO_EMPRESA", 0, 18));
  det.elements.push_back(campo("ESPECIE", 20, 18));
  det.elements.push_back(campo("DOCUMENTO", 40, 28));
  det.elements.push_back(campo("DATA", 70, 23));
  // The full error text can be longer than one line, so this element wraps and sizes itself to its
  // content.
  report::Element memo = campo("DESCRICAO_ERRO", 95, 158);
  memo.wordWrap = true;
  memo.autoSize = true;
  det.elements.push_back(memo);
  det.elements.push_back(campo("CHAVE", 255, 22));
  def.bands.push_back(det);
  report::Band rod;
  rod.kind = report::BandKind::PageFooter;
  rod.name = "ppFooterBand1";
  rod.height = 8;
  rod.elements.push_back(texto("ppLabelKorda", "Korda - Sistemas Corporativos - RB", 0, 80));
  rod.elements.push_back(texto("ppLabelEmissao", "Emissão:", 120, 15));
  // The issue date comes from rtl::Date, whereas the period in the header comes from the server's
  // clock.
  rod.elements.push_back(texto("ppSystemVariable1", rtl::FormatDateTime("dd/mm/yyyy", rtl::Date()), 136, 30));
  rod.elements.push_back(texto("ppLabelPag", "Pag.:", 240, 10));
  report::Element pag = texto("ppSystemVariable2", "{page}", 251, 26);
  pag.kind = report::ElementKind::PageNumber;
  rod.elements.push_back(pag);
  def.bands.push_back(rod);
  return def;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(ui::TComponent*) {
  report::Report rep(Relatorio());
  // The grid and the report share this query, so printing starts from the first row and moves the
  // grid's current row as well.
  Q_Inconsistencia.First();
  report::DataSetPipeline pipe(Q_Inconsistencia);
  // The report gets a pointer to the pipeline, which therefore has to live until Print has
  // returned.
  rep.SetPipeline(&pipe);
  report::ReportJob job(rep);
  report::PrintSettings s;
  s.device = "Printer";
  s.showPrintDialog = false;
  report::Print(job, s);
}

void RegistraNaJanelaDeErro() {
  U_Erro::RegistraListaInconsistencias([] {
    auto* lista = ui::Create<TF_ProcessarContabilizacaoInconsistencia>(ui::Application());
    try {
      // The constructor has already opened the query; closing and opening it again reads the rows
      // anew just before the test for an empty result. With no rows the window isn't shown.
      lista->Q_Inconsistencia.Close();
      lista->Q_Inconsistencia.Open();
      if (!lista->Q_Inconsistencia.IsEmpty()) lista->ShowModal();
    } catch (...) {
      // The form is created under the application, so an error has to give it up here as the
      // normal road does below. The exception then goes on to the error window.
      lista->Release();
      ui::Application()->FreeReleased();
      throw;
    }
    lista->Release();
    ui::Application()->FreeReleased();
  });
}

}  // namespace U_ProcessarContabilizacaoInconsistencia
