#include "fiscalkit/cte_mdfe/XsdFileDataSet.h"

#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"

namespace vizXsd {

namespace {
void SplitInto(const std::string& text, rtl::TStringList& out) {
  out.Clear();
  if (text.empty()) return;
  std::size_t start = 0;
  while (true) {
    auto pos = text.find(';', start);
    out.Add(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
}
}  // namespace

TvizXsdFileDataSet::TvizXsdFileDataSet(TvizXsdFamily aFamily) : TvizCustomXsdDataset(aFamily), fHandlerList(aFamily) {
  OnBeforeReadRecord = [this](TvizXsdClientDataSet& ds) { MarkFilledFields(ds); };
}

TvizXsdFileDataSet::TvizXsdFileDataSet(TvizXsdFamily aFamily, const std::string& aMappingFile,
                                       const std::string& aConfigSection, bool ACreateDatasets)
    : TvizXsdFileDataSet(aFamily) {
  std::string expanded = ExpandPath(aMappingFile);
  if (!FileExists(expanded)) RaiseFileNotFound(aFamily, rtl::Format("Arquivo não encontrado: \"%s\"", {expanded}));
  fConfigSection = aConfigSection;
  TvizCustomXsdDataset::SetMappingFileName(aFamily == TvizXsdFamily::MDFe ? expanded : aMappingFile);
  LoadConfig();
  if (ACreateDatasets) CreateXSDDataset();
}

TvizXsdFileDataSet::~TvizXsdFileDataSet() {
  fConverter.reset();
  fHandlerList.Clear();
  DoBeforeDestroy();
}

void TvizXsdFileDataSet::SetFileName(const std::string& aValue) {
  if (aValue == fFilename) return;
  std::string expanded = ExpandPath(aValue);
  if (!FileExists(expanded)) RaiseRootFmt(Family(), "Arquivo não encontrado: \"%s\"", {aValue});
  fFilename = expanded;
}

void TvizXsdFileDataSet::SetFileType(TvizFileType aValue) {
  if (aValue == fFileType) return;
  fFileType = aValue;
  fConverter.reset();
}

void TvizXsdFileDataSet::SetConfigSection(const std::string& aValue) {
  fConfigSection = aValue;
  LoadConfig();
}

void TvizXsdFileDataSet::SetMappingFileName(const std::string& aValue) {
  TvizCustomXsdDataset::SetMappingFileName(aValue);
  LoadConfig();
}

void TvizXsdFileDataSet::LoadConfig() {
  if (fConfigSection.empty()) RaiseRoot(Family(), "Propriedade ConfigSection não configurada.");
  if (MappingFileName().empty()) return;
  rtl::TMemIniFile ini(MappingFileName());
  if (!ini.SectionExists(fConfigSection)) return;
  const std::string& s = fConfigSection;
  // The schema is named relative to the mapping file's folder.
  std::string xsd = ini.ReadString(s, "XsdFile", "");
  if (!xsd.empty()) SetXsdFile(ExpandPath(ExtractFilePath(MappingFileName())) + xsd);
  SplitInto(ini.ReadString(s, "IgnoredXPaths", ""), IgnoredXPaths());
  fXSDElementName = ini.ReadString(s, "XSDElementName", "");
  SetXMLHeader(ini.ReadString(s, "XMLHeader", ""));
  fXSDStartNode = ini.ReadString(s, "XSDStartNode", "");
  UseNamespacePrefixes = ini.ReadInteger(s, "UseNamespacePrefixes", 0) != 0;
  SplitInto(ini.ReadString(s, "RootAttributes", ""), RootAttributes());
  if (Family() == TvizXsdFamily::MDFe) SetFieldNamesSection(ini.ReadString(s, "FieldNamesSection", fXSDElementName));
}

void TvizXsdFileDataSet::CreateXSDDataset() {
  SetStartNode(fXSDStartNode);
  CreateXsdDataSet(fXSDElementName);
}

void TvizXsdFileDataSet::Clear() {
  // Handlers and the converter point into the tree that goes now.
  fHandlerList.Clear();
  fConverter.reset();
  TvizCustomXsdDataset::Clear();
}

TvizConvertFactory& TvizXsdFileDataSet::GetConverter() {
  if (!fConverter) {
    fConverter = TvizConvertFactory::GetActionFactory(fFileType, this);
    if (!fConverter) RaiseRoot(Family(), "Tipo de arquivo sem conversor disponível para o dataset XSD.");
  }
  return *fConverter;
}

void TvizXsdFileDataSet::Populate() {
  if (!DataSetsGerados()) CreateXSDDataset();
  TvizConvertFactory& conv = GetConverter();
  if (fSourceIsFile) conv.SetFileName(fFilename);
  else conv.SetFileContent(fFileContent);
  conv.PopulaDataSet();
}

void TvizXsdFileDataSet::LoadFromTx2(const std::string& Tx2FileName) {
  if (!FileExists(ExpandPath(Tx2FileName)))
    RaiseRootFmt(Family(), "O arquivo TX2 \"%s\" não foi encontrado.", {Tx2FileName});
  SetFileType(ftTx2);
  SetFileName(Tx2FileName);
  fSourceIsFile = true;
  Populate();
}

void TvizXsdFileDataSet::DoLoadFromTx2Content(const std::string& aTx2Content) {
  if (aTx2Content.empty()) RaiseRoot(Family(), "Conteúdo TX2 não informado.");
  SetFileType(ftTx2);
  fFileContent = aTx2Content;
  fSourceIsFile = false;
  Populate();
}

void TvizXsdFileDataSet::LoadFromXMLFile(const std::string& XMLFileName) {
  if (!FileExists(ExpandPath(XMLFileName)))
    RaiseRootFmt(Family(), "O arquivo XML \"%s\" não foi encontrado.", {XMLFileName});
  SetFileType(ftXml);
  SetFileName(XMLFileName);
  fSourceIsFile = true;
  Populate();
}

void TvizXsdFileDataSet::LoadFromXMLContent(const std::string& XML) {
  if (XML.empty()) RaiseRoot(Family(), "XML não informado.");
  SetFileType(ftXml);
  fFileContent = XML;
  fSourceIsFile = false;
  Populate();
}

std::string TvizXsdFileDataSet::AsXML() {
  if (!DataSetsGerados()) CreateXSDDataset();
  return GetConverter().GeraXMLEnvio();
}

TvizXsdClientDatasetHandler* TvizXsdFileDataSet::DataSetByName(const std::string& DataSetName) {
  TvizXsdClientDataSet* ds = GetDataSetByName(DataSetName);
  if (!ds) RaiseRootFmt(Family(), "DataSet %s não foi encontrado", {DataSetName});
  return fHandlerList.Load(ds);
}

TvizXsdClientDatasetHandler* TvizXsdFileDataSet::DataSetByXPath(const std::string& DataSetXPath) {
  TvizXsdClientDataSet* ds = GetDataSetByXPath(DataSetXPath);
  if (!ds) RaiseRootFmt(Family(), "DataSet %s não foi encontrado", {DataSetXPath});
  return fHandlerList.LoadXPath(ds);
}

void TvizXsdFileDataSet::MarkFilledFields(TvizXsdClientDataSet& aDataSet) {
  for (int i = 0; i < aDataSet.FieldCount(); ++i) {
    IvizXSDField* b = XsdBinding(aDataSet.Fields(i));
    if (b && !b->IsHandle() && !b->IsLink()) b->SetGenerateFieldInXML(!aDataSet.Fields(i)->AsString().empty());
  }
}

void TvizXsdFileDataSet::GenerateMapping(rtl::TStringList& aStrings) {
  if (!DataSetsGerados()) RaiseRoot(Family(), "Datasets não foram gerados");
  aStrings.Clear();
  const std::string stars = ";" + std::string(99, '*');
  auto banner = [&](const std::string& title) {
    aStrings.Add(stars);
    aStrings.Add(";" + title);
    aStrings.Add(stars);
  };
  banner("        ARQUIVO DE MAPEAMENTO");
  aStrings.Add("");
  banner("Configurações para a geração do XML");
  aStrings.Add("[XML]");
  aStrings.Add("XSDElementName=" + fXSDElementName);
  aStrings.Add("XSDFile=" + ExtractFileName(XsdFile()));
  aStrings.Add("XSDStartNode=" + fXSDStartNode);
  std::string ignored;
  for (std::size_t i = 0; i < IgnoredXPaths().Count(); ++i) ignored += (i ? ";" : "") + IgnoredXPaths()[i];
  aStrings.Add("IgnoredXPaths=" + ignored);
  aStrings.Add("UseNamespacePrefixes=0");
  aStrings.Add("XMLHeader=");
  aStrings.Add("RootAttributes=");
  aStrings.Add("");
  banner("Nomes dos comandos para os respectivos datasets (para uso nos arquivos TX2)");
  aStrings.Add("[comandos]");
  TvizXsdDatasetList& list = DataSetList();
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& name = list.GetItems(i)->Name();
    std::string suffix = i == 0 ? std::string() : rtl::UpperCase(name);
    aStrings.Add(name + ".Insert=INCLUIR" + suffix);
    aStrings.Add(name + ".Post=SALVAR" + suffix);
  }
  aStrings.Add("");
  banner("Nomes dos Campos do XML");
  if (list.Count() > 0) aStrings.Add("[" + list.GetItems(0)->Name() + "]");
  for (int i = 0; i < list.Count(); ++i) {
    TvizXsdClientDataSet* ds = list.GetItems(i);
    for (int f = 0; f < ds->FieldCount(); ++f) {
      IvizXSDField* b = XsdBinding(ds->Fields(f));
      if (!b || b->IsHandle() || b->IsLink()) continue;
      aStrings.Add(ds->Fields(f)->FieldName() + "=" + (b->XPath().Count() > 0 ? b->XPath()[0] : std::string()));
    }
  }
}

}  // namespace vizXsd
