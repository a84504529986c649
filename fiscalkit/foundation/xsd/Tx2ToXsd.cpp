#include "fiscalkit/foundation/Tx2ToXsd.h"

#include "fiscalkit/foundation/TextoEntrada.h"
#include "platform/data/DatabaseError.h"
#include "platform/rtl/StrUtils.h"

namespace vizXsd {

TVizConvertTx2ToDataSet::TVizConvertTx2ToDataSet(TvizCustomXsdDataset* aCustomXsdDataset)
    : TvizConvertFactory(aCustomXsdDataset) {
  LoadMappingLists();
}

void TVizConvertTx2ToDataSet::SetFileName(const std::string& aValue) {
  TvizConvertFactory::SetFileName(aValue);
  fTxt2File.Clear();
  if (!FileExists(aValue)) RaiseRootFmt(Family(), "Arquivo %s não encontrado", {aValue});
  fTxt2File.SetText(ReadFile(aValue));
}

void TVizConvertTx2ToDataSet::SetFileContent(const std::string& aValue) {
  TvizConvertFactory::SetFileContent(aValue);
  fTxt2File.SetText(aValue);
}

void TVizConvertTx2ToDataSet::PopulaDataSet() {
  TvizXsdFamily f = Family();
  if (fTxt2File.Count() == 0) RaiseRoot(f, "Arquivo Tx2 não atribuído.");
  if (CustomXsdDataSet()->MappingFileName().empty()) RaiseRoot(f, "Arquivo de mapeamento não atribuído.");
  int current = -1;
  auto commandIndex = [&](const std::string& line) { return ComandsList().IndexOfValue(line); };
  std::size_t first = 0;
  while (first < fTxt2File.Count() && commandIndex(fTxt2File[first]) < 0) ++first;
  if (first == fTxt2File.Count()) RaiseRoot(f, "Arquivo Tx2 não possui nenhum comando do arquivo de mapeamento.");
  int datasets = CustomXsdDataSet()->DataSetList().Count();
  for (std::size_t i = first; i < fTxt2File.Count(); ++i) {
    const std::string& line = fTxt2File[i];
    if (rtl::Trim(line).empty()) continue;
    // Broken UTF-8 or a control character is refused where it is read, naming line and field.
    if (const std::size_t p = vizTexto::PrimeiroDefeito(line); p != std::string::npos)
      RaiseRootFmt(f, "Linha %d, campo %s: %s.",
                   {static_cast<int>(i) + 1, vizTexto::Visivel(line.substr(0, line.find('='))),
                    vizTexto::DescreverDefeito(line, p)});
    try {
      int cmd = commandIndex(line);
      if (cmd >= 0) {
        current = ExecuteCommand(cmd);
        continue;
      }
      auto eq = line.find('=');
      std::string name = rtl::LowerCase(eq == std::string::npos ? std::string() : line.substr(0, eq));
      if (FieldsList().IndexOfName(name) < 0) {
        if (CustomXsdDataSet()->IgnoreUnknownElements) continue;
        int lineNo = static_cast<int>(i) + 1;
        if (f == TvizXsdFamily::MDFe)
          RaiseRootFmt(f, "Campo inválido: %s\rLinha %d",
                       {eq == std::string::npos ? std::string() : line.substr(0, eq), lineNo});
        RaiseRootFmt(f, "Linha inválida: %s\rLinha %d", {line, lineNo});
      }
      if (current == -1) RaiseRoot(f, "Campo não pode ser gravado sem atribuir um comando antes.");
      // A command naming no dataset (skipped with IgnoreUnknownElements) leaves its fields nowhere to go.
      if (current >= datasets) {
        if (CustomXsdDataSet()->IgnoreUnknownElements) continue;
        RaiseRootFmt(f, "Linha %d sem dataset selecionado.", {static_cast<int>(i) + 1});
      }
      AssignField(current, line);
    } catch (const std::exception& e) {
      if (IsEmptyParent(e)) RaiseTx2EmptyParent(f, std::string("Erro ao carregar o arquivo Tx2: \r\n") + e.what());
      throw;
    }
  }
  // A group still open at the end although the mapping has its closing command was never posted:
  // the text was cut before that command.
  TvizXsdDatasetList& list = CustomXsdDataSet()->DataSetList();
  for (int i = 0; i < list.Count(); ++i) {
    TvizXsdClientDataSet* d = list.GetItems(i);
    const bool fechavel = ComandsList().IndexOfName(rtl::LowerCase(d->Name()) + ".post") >= 0 ||
                          (!d->XPath().empty() && ComandsList().IndexOfName(rtl::LowerCase(d->XPath()) + ".post") >= 0);
    if (fechavel && (d->State() == data::dsInsert || d->State() == data::dsEdit))
      RaiseRootFmt(
          f, "O texto TX2 terminou com o grupo %s aberto, sem o seu comando de gravação: o texto está incompleto.",
          {d->Name()});
  }
}

int TVizConvertTx2ToDataSet::ExecuteCommand(int aIndex) {
  std::string name = ComandsList().Names(static_cast<size_t>(aIndex));
  auto dot = name.find('.');
  std::string dsPart = dot == std::string::npos ? name : name.substr(0, dot);
  std::string verb = rtl::StringReplace(name, dsPart + ".", "", rtl::rfReplaceAll);
  CheckDataSets(CustomXsdDataSet(), dsPart);
  TvizXsdDatasetList& list = CustomXsdDataSet()->DataSetList();
  int index = list.Count();
  for (int i = 0; i < list.Count(); ++i) {
    TvizXsdClientDataSet* d = list.GetItems(i);
    if (rtl::SameText(d->Name(), dsPart) || rtl::SameText(d->XPath(), dsPart)) {
      index = i;
      break;
    }
  }
  if (index < list.Count()) {
    TvizXsdClientDataSet* d = list.GetItems(index);
    if (rtl::SameText(verb, "insert")) d->Append();
    else if (rtl::SameText(verb, "post")) d->Post();
  }
  return index;
}

bool TVizConvertTx2ToDataSet::AssignField(int aIndex, const std::string& aLine) {
  CheckDataSets(CustomXsdDataSet(), "");
  auto eq = aLine.find('=');
  std::string name = rtl::Trim(eq == std::string::npos ? aLine : aLine.substr(0, eq));
  std::string value = rtl::StringReplace(aLine, name + "=", "", rtl::rfReplaceAll);
  TvizXsdClientDataSet* d = CustomXsdDataSet()->DataSetList().GetItems(aIndex);
  data::TField* field = d->FindField(name);
  if (!field) {
    if (Family() == TvizXsdFamily::MDFe)
      RaiseRootFmt(Family(), "Campo \"%s\" não encontrado no DataSet \"%s\".", {name, d->Name()});
    RaiseRootFmt(Family(), "Campo \"%s\" não encontrado no DataSet \"%s\" (xPath %s).", {name, d->Name(), d->XPath()});
  }
  if (d->State() != data::dsInsert && d->State() != data::dsEdit)
    throw data::EDatabaseError(d->Name() + ": O conjunto de dados não está em edição ou inclusão");
  field->SetAsString(value);
  return true;
}

}  // namespace vizXsd
