#include "fiscalkit/cte_mdfe/TvizCTeCCeImpressao.h"

#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizReportData.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/print_data/ParametrosImpressao.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizXsd::TvizXsdClientDataSet;

TvizCTeCCeImpressao::TvizCTeCCeImpressao() : FDados(std::make_unique<TvizXsdCTeDados>()) { GovX().Print.Copies = 1; }

TvizCTeCCeImpressao::~TvizCTeCCeImpressao() {
  FEvento.reset();
}

void TvizCTeCCeImpressao::PrepararParametros() {
  auto& g = GovX();
  const std::string& log = DiretorioLogErro;
  FEvento = std::make_unique<TvizXSDDatasetCTe>();
  if (const std::string v = Param("QtdeCopias"); !v.empty())
    g.Print.Copies = vizPrintData::ParametroInteiro<EvizCTeCCeException>("QtdeCopias", v, log);
  if (const std::string v = Param("Impressora"); !v.empty()) g.Print.PrinterName = v;
  LerDestino(true);
  FModeloRTMCCe = Param("ModeloRTMCCe");
  // Data left by an earlier print is not mixed into this one.
  if (FDados->DataSetsGerados()) FDados = std::make_unique<TvizXsdCTeDados>();
  FDados->SetConfigSection("DACTE");
  const std::string mapa = Param("MappingFileNameCCe");
  if (mapa.empty() || !vizPaths::FileExists(g.ExpandPath(mapa)))
    throw EvizCTeCCeException("MappingFileCCe não configurado ou arquivo inexistente.", log);
  FDados->SetMappingFileName(g.ExpandPath(mapa));
  FDados->LoadConfig();
  ChecarConfigCCe();
  g.Print.Template = g.ExpandPath(FModeloRTMCCe);
}

void TvizCTeCCeImpressao::ChecarConfigCCe() {
  std::string erros;
  if (FModeloRTMCCe.empty()) erros += "Modelo RTM de CCe não configurado. Favor configurá-lo.\r\n";
  if (FDados->XSDElementName().empty()) erros += "XSDElementName não configurado.\r\n";
  if (FDados->XsdFile().empty()) erros += "XsdFile não configurado.\r\n";
  if (!erros.empty()) throw EvizCTeCCeException(erros, DiretorioLogErro);
}

void TvizCTeCCeImpressao::CarregarDados() {
  auto& g = GovX();
  const std::string& xml = g.Print.Xml;
  const std::string& log = DiretorioLogErro;
  vizXmlUtils::TvizCTeXmlUtils utils;
  // A text without any event would print an empty letter: refused like one that is no XML.
  if (xml.find('<') == std::string::npos || utils.GetNumEventosCte(xml) < 1)
    throw EvizCTeReportException("XML para impressão do Dacte está vazio, ou não é um XML válido para impressão",
                                 log);
  FDados->LoadFromXMLContent(xml.find("<nProt>") != std::string::npos ? xml : std::string());
  CriarDatasetEvento();
  if (rtl::SameText(Param("DebugMode"), "true") && !log.empty())
    g.SaveToFile(vizXmlUtils::cte::FormatarXml(FDados->AsXML()),
                 vizPaths::IncludeTrailingDelimiter(g.ExpandPath(log)) + "XmlDados0.xml");
  // The event's tables follow the event row, so they are written nested in it.
  std::vector<data::TDataSource*> fontes;
  for (vizXsd::TvizXsdDatasetList* lista : {&FDados->DataSetList(), &FEvento->DataSetList()})
    for (int i = 0; i < lista->Count(); ++i) fontes.push_back(lista->GetItems(i)->DataSource());
  g.Print.ReportData = vizReportData::TDadosRelatorio::DasTabelas(fontes);
}

void TvizCTeCCeImpressao::CriarDatasetEvento() {
  auto& g = GovX();
  TvizXsdClientDataSet& master = *FDados->DataSetList().GetItems(0);
  FEvento->SetConfigSection("CCe");
  FEvento->SetMappingFileName(FDados->MappingFileName());
  FEvento->LoadConfig();
  FEvento->CreateXSDDataset();
  TvizXsdClientDataSet& primeiro = *FEvento->DataSetList().GetItems(0);
  const std::string link = "HANDLE_" + master.Name();
  primeiro.Close();
  auto campo = std::make_unique<TVizHandleField>();
  campo->SetFieldName(link);
  campo->SetName(link);
  campo->SetDataSetLink(&master);
  primeiro.AddField(std::move(campo));
  primeiro.SetIndexFieldNames(link);
  primeiro.SetMasterSource(master.DataSource());
  primeiro.SetMasterFields("HANDLE");
  primeiro.CreateDataSet();
  std::string cce;
  if (!g.XPathSelectSingleNode(g.Print.Xml, "//*[local-name()=\"evCCeCTe\"]", cce))
    throw EvizCTeReportException("Não foi possível encontrar o XML do evento CCe no Xml Destinatário",
                                 DiretorioLogErro);
  FEvento->LoadFromXMLContent(cce);
}

void TvizCTeCCeImpressao::FalhaSemArquivo(const std::string& aMensagem) {
  throw EvizCTeCCeException(aMensagem, DiretorioLogErro);
}

void TvizCTeCCeImpressao::LimparDataSets() {
  // The event's tables follow the report data's: they go first.
  FEvento.reset();
  if (FDados) FDados->Clear();
}

void TvizCTeCCeImpressao::RelancarComo(const std::exception& e) {
  if (dynamic_cast<const EvizCTeCCeException*>(&e)) throw EvizCTeCCeException(e.what(), DiretorioLogErro);
  throw EvizCTeException(e.what(), DiretorioLogErro);
}

}  // namespace vizCTe
