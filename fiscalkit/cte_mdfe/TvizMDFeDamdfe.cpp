/*
 * Turns the MDF-e XML of a print job into report data. PrepararParametros reads the parameters,
 * replaces the data object through SetVersaoManual, fills its phrases and chooses the template; it
 * must run before CarregarDados, which uses that object unchecked. CarregarDados loads the
 * manifests one after another into the same object, adds the modal sets and stores everything as
 * the report data. The two dataset hooks do their work inside those loads: one adds print-only
 * fields when the mdfeProc dataset is created, the other fills them just before a row is posted.
 */
#include "fiscalkit/cte_mdfe/TvizMDFeDamdfe.h"

#include "fiscalkit/cte_mdfe/ModaisImpressao.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizReportData.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/print_data/ParametrosImpressao.h"
#include "platform/rtl/StrUtils.h"

namespace vizMDFe {

using vizXsd::TvizXsdClientDataSet;

namespace {

// The MDF-e family's check exception with the print parameters' folder-less constructor.
struct ParamInvalido : EvizMDFeCheckParamsException {
  ParamInvalido(const std::string& aMsg, const std::string&) : EvizMDFeCheckParamsException(aMsg) {}
};

// The opening MDFe tag is written in both cases, but with aAutorizado its closing tag has to come
// inside aDoc, ahead of the protocol. GetMDFe must therefore be called with the same flag.
std::string Envelopar(const std::string& aDoc, bool aAutorizado) {
  return "<mdfeProc xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><MDFe>" + aDoc +
         (aAutorizado ? "</mdfeProc>" : "</MDFe></mdfeProc>");
}

}  // namespace

TvizMDFeDamdfe::~TvizMDFeDamdfe() { FModais.clear(); }

void TvizMDFeDamdfe::SetVersaoManual(TVersaoManualMDFe aValue) {
  FVersaoManual = aValue;
  // The modal sets are built on the master dataset held by FDados, so they are released before
  // that object is replaced.
  FModais.clear();
  FDados = std::make_unique<TvizXsdMDFeDados>();
  // The hook belongs to the object just created, so it has to be attached again on each
  // replacement and before any load creates datasets.
  FDados->OnBeforeCreateNewDataSet = [this](TvizXsdClientDataSet& ds) { AntesCriarDataSet(ds); };
}

// Leaves Print.Xml alone when it is not valid XML or its root is already mdfeProc. Otherwise only
// the MDFe element found is kept, under a new mdfeProc root, and whatever enclosed it is dropped.
void TvizMDFeDamdfe::AjustarXml() {
  auto& g = GovX();
  std::string& xml = g.Print.Xml;
  if (!g.IsValidXml(xml)) return;
  std::string raiz;
  if (g.XPathSelectSingleNode(xml, "/*[local-name()=\"mdfeProc\"]", raiz)) return;
  std::string mdfe;
  if (!g.XPathSelectSingleNode(xml, ".//*[local-name()=\"MDFe\"]", mdfe) &&
      !g.XPathSelectSingleNode(xml, "/*[local-name()=\"MDFe\"]", mdfe))
    throw EvizMDFeReportException("Conteúdo do XML é inválido");
  xml = "<mdfeProc>" + mdfe + "</mdfeProc>";
}

void TvizMDFeDamdfe::PrepararParametros() {
  AjustarXml();
  auto& g = GovX();
  g.Print.Copies = vizPrintData::ParametroInteiro<ParamInvalido>("QtdeCopias", Param("QtdeCopias"), "");
  g.Print.PrinterName = Param("Impressora");
  LerDestino(false);
  fModeloRetrato = Param("ModeloRetrato");
  fModeloPaisagem = Param("ModeloPaisagem");
  fLineDelimiter = Param("LineDelimiter");
  fModeloImpressao = Param("ModeloImpressao");
  const std::string rtm = Param("ArquivoRtm");
  // This replaces FDados, so it must come before the reference below is taken and before any
  // phrase is stored; done later, it would lose the phrases and leave the reference dangling.
  SetVersaoManual(vizMDFeUtils::StrToVersaoManual(Param("VersaoManual")));
  TvizXsdMDFeDados& d = *FDados;
  d.FraseContingencia = Param("FraseContingencia");
  // A preview wins over the configured phrase: with PreverMDFe=true the FraseHomologacao parameter
  // is not even read.
  d.FraseHomologacao =
      rtl::SameText(Param("PreverMDFe"), "true") ? "PREVISÃO DE DAMDFE. SEM VALOR FISCAL" : Param("FraseHomologacao");
  const std::string tarja = Param("ImprimirTarjaCanceladaEncerrada");
  // Just the exact text "1" turns the stripe on; "true" leaves it off.
  d.ImprimirTarjaCanceladaEncerrada = !tarja.empty() && tarja == "1";
  if (!tarja.empty()) d.FraseCanceladaEncerrada = Param("FraseCanceladaEncerrada");
  d.ImprimirComposicaoCarga = Param("ImprimirComposicaoCarga");
  d.ImprimirUFsPercurso = Param("ImprimirUFsPercurso");
  d.SetConfigSection("DAMDFE");
  const std::string mapa = Param("MappingFile");
  if (mapa.empty() || !vizPaths::FileExists(g.ExpandPath(mapa)))
    throw EvizMDFeCheckParamsException("MappingFile não configurado ou arquivo inexistente.");
  // Section and mapping file are set before LoadConfig, and ValidarParametros comes after it
  // because it checks the element name and the XSD file of this object.
  d.SetMappingFileName(g.ExpandPath(mapa));
  d.LoadConfig();
  ValidarParametros();
  // ArquivoRtm takes precedence over the choice by orientation, though ValidarParametros has by
  // then already required one of the two models.
  const std::string modelo = rtm.empty() ? EscolherModelo() : rtm;
  g.Print.Template = modelo.empty() ? modelo : g.ExpandPath(modelo);
}

void TvizMDFeDamdfe::ValidarParametros() {
  if (fModeloRetrato.empty() && fModeloPaisagem.empty())
    throw EvizMDFeCheckParamsException(
        "Modelos paisagem e retrato não configurados. Favor configurar ao menos um dos dois.");
  if (FDados->XSDElementName().empty()) throw EvizMDFeCheckParamsException("XSDElementName não configurado.");
  if (FDados->XsdFile().empty()) throw EvizMDFeCheckParamsException("XsdFile não configurado.");
}

// Orientation 2 takes the landscape model and any other value the portrait one; there is no
// fallback from one to the other, so the result can be empty.
std::string TvizMDFeDamdfe::EscolherModelo() {
  return vizMDFeUtils::StrToOrientacao(fModeloImpressao) == 2 ? fModeloPaisagem : fModeloRetrato;
}

void TvizMDFeDamdfe::FalhaSemArquivo(const std::string& aMensagem) { throw EvizMDFeCheckParamsException(aMensagem); }

void TvizMDFeDamdfe::LimparDataSets() {
  FModais.clear();
  // FDados is null until the first SetVersaoManual, hence the test.
  if (FDados) FDados->Clear();
}

void TvizMDFeDamdfe::AntesCriarDataSet(TvizXsdClientDataSet& aDataSet) {
  if (aDataSet.Name() != "mdfeProc") return;
  // These names are not elements of the manifest, so the fields are created here for the report to
  // read; AntesGravarDados gives them their values.
  for (const char* campo : {"FraseHomologacao", "FraseContingencia", "ImprimirComposicaoCarga",
                            "ImprimirUFsPercurso", "ImprimirTarjaCanceladaEncerrada"}) {
    auto f = std::make_unique<TvizXSDMDFeStringField>(100);
    f->SetFieldName(campo);
    f->SetName(campo);
    f->SetDisplayLabel(campo);
    f->XPath().Add(std::string("mdfeProc/") + campo);
    aDataSet.AddField(std::move(f));
  }
  aDataSet.BeforePost = [this](data::TDataSet& ds) { AntesGravarDados(ds); };
  vizXmlUtils::mdfe::RedimensionarCamposGrandesMDFe(aDataSet);
}

// Runs before each post of an mdfeProc row, including the posts made by the line-delimiter loop in
// CarregarDados. It reads the phrases from FDados, so they must be set before the load.
void TvizMDFeDamdfe::AntesGravarDados(data::TDataSet& aDataSet) {
  const TvizXsdMDFeDados& d = *FDados;
  data::TField* tpEmis = aDataSet.FindField("tpEmis_15");
  data::TField* nProt = aDataSet.FindField("nProt_9");
  // A contingency manifest shows the contingency phrase in place of the protocol number.
  if (tpEmis && nProt && tpEmis->AsString() == "2") nProt->SetAsString(d.FraseContingencia);
  // Names are compared without regard to case, and a name the dataset does not have is passed over
  // without error.
  for (auto [campo, valor] : {std::pair{"FraseHomologacao", &d.FraseHomologacao},
                              std::pair{"FraseContingencia", &d.FraseContingencia},
                              std::pair{"QrCodMDFe", &d.QrCodMDFe},
                              std::pair{"ImprimirComposicaoCarga", &d.ImprimirComposicaoCarga},
                              std::pair{"ImprimirUFsPercurso", &d.ImprimirUFsPercurso}})
    for (int i = 0; i < aDataSet.FieldCount(); ++i)
      if (rtl::SameText(aDataSet.Fields(i)->FieldName(), campo)) aDataSet.Fields(i)->SetAsString(*valor);
  // A manifest without protocol (contingency) still shows its key, from its Id.
  data::TField* chave = aDataSet.FindField("chMDFe_8");
  data::TField* id = aDataSet.FindField("Id_90");
  // An Id is the prefix "MDFe" plus the 44-digit key, so dropping 4 of its 48 characters leaves
  // the key. A key already present is kept.
  if (chave && id && chave->AsString().empty() && id->AsString().rfind("MDFe", 0) == 0)
    chave->SetAsString(id->AsString().substr(4));
  if (d.ImprimirTarjaCanceladaEncerrada)
    aDataSet.FieldByName("ImprimirTarjaCanceladaEncerrada")->SetAsString(d.FraseCanceladaEncerrada);
}

void TvizMDFeDamdfe::CarregarDados() {
  auto& g = GovX();
  if (rtl::Trim(g.Print.Xml).empty()) throw EvizMDFeReportException("XML para impressão do Damdfe está vazio.");
  std::string lote = g.Print.Xml;
  // The documents are about to be placed under one root, where an XML declaration would be invalid
  // because it may stand only at the very start.
  for (const char* decl : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
                           "<?xml version=\"1.0\" ?>", "<?xml version=\"1.0\"?>"})
    lote = rtl::StringReplace(lote, decl, "", static_cast<rtl::TReplaceFlags>(rtl::rfReplaceAll | rtl::rfIgnoreCase));
  lote = "<root>" + lote + "</root>";
  const int n = vizXmlUtils::mdfe::GetNumMDFe(lote);
  // One flag serves the whole batch and goes to both GetMDFe and Envelopar, which have to agree on
  // who closes the MDFe element.
  const bool autorizado = lote.find("<nProt>") != std::string::npos;
  const bool debug = rtl::SameText(Param("DebugMode"), "true");
  TvizXsdMDFeDados& d = *FDados;
  // Each manifest's row carries its own QR code.
  FQrCodes.clear();
  if (FVersaoManual == vizMDFeUtils::vm30a || FVersaoManual == vizMDFeUtils::vm30b)
    g.XPathSelectNodes(lote, "//*[local-name()=\"qrCodMDFe\"]", FQrCodes, "", true);
  for (int i = 0; i < n; ++i) {
    const std::string doc = Envelopar(vizXmlUtils::mdfe::GetMDFe(i, lote, autorizado), autorizado);
    // Codes are paired with manifests by position, and a manifest beyond the last code gets an
    // empty one. It is set before the load because AntesGravarDados copies it into the row while
    // loading.
    d.QrCodMDFe = i < static_cast<int>(FQrCodes.size()) ? FQrCodes[static_cast<size_t>(i)] : std::string();
    d.LoadFromXMLContent(doc);
    TvizXsdClientDataSet& main = *d.DataSetList().GetItems(0);
    // With the delimiter "|", the text "A|B" becomes two printed lines. An empty delimiter leaves
    // the text as it came.
    if (data::TField* f = main.FindField("infCpl_80"); f && !fLineDelimiter.empty()) {
      for (main.First(); !main.Eof(); main.Next()) {
        main.Edit();
        f->SetAsString(rtl::StringReplace(f->AsString(), fLineDelimiter, "\r\n", static_cast<rtl::TReplaceFlags>(rtl::rfReplaceAll | rtl::rfIgnoreCase)));
        main.Post();
      }
    }
    // Both file names are fixed, so every manifest of a batch writes to the same two files.
    if (debug && !DiretorioLogErro.empty()) {
      const std::string pasta = vizPaths::IncludeTrailingDelimiter(g.ExpandPath(DiretorioLogErro));
      g.SaveToFile(g.ReformatXML(doc), pasta + "XmlDamdfe.xml");
      g.SaveToFile(g.ReformatXML(d.AsXML()), pasta + "XmlDados.xml");
    }
  }
  // Comes after the loop because the modal sets are tied to the master rows, which must all be
  // loaded by then.
  CarregarModais();
  // These pointers belong to the datasets, so FDados and FModais must stay untouched while the
  // list is in use.
  std::vector<data::TDataSource*> fontes;
  auto incluir = [&](vizXsd::TvizXsdDatasetList& lista) {
    for (int i = 0; i < lista.Count(); ++i) fontes.push_back(lista.GetItems(i)->DataSource());
  };
  incluir(d.DataSetList());
  for (auto& m : FModais) incluir(m->DataSetList());
  g.Print.ReportData = vizReportData::TDadosRelatorio::DasTabelas(fontes);
}

void TvizMDFeDamdfe::CarregarModais() {
  if (FDados->DataSetList().Count() == 0) return;
  vizXsd::TvizModaisImpressao cfg;
  cfg.Familia = vizXsd::TvizXsdFamily::MDFe;
  cfg.Nomes = {"rodo", "aereo", "aquav", "ferrov"};
  cfg.ChaveMestre = "XSDDS_ID";
  cfg.MsgInvalido = "Conteúdo do %dº MDF-e do lote é inválido";
  cfg.MsgNaoSuportado = "Modal presente no Xml não é suportado: \"%s\"";
  cfg.Documento = [this](int i) { return vizXmlUtils::mdfe::GetMDFe(i, GovX().Print.Xml, false); };
  cfg.Falhar = [](const std::string& m) -> void { throw EvizMDFeReportException(m); };
  cfg.NomeUsado = [this](const std::string& nome) { return FDados->GetDataSetByName(nome) != nullptr; };
  // Cleared first so that the old sets are gone while the new ones are built, and a failing load
  // leaves the list empty.
  FModais.clear();
  FModais = vizXsd::CarregarModaisImpressao(cfg, *FDados->DataSetList().GetItems(0), FDados->MappingFileName(), GovX());
}

}  // namespace vizMDFe
