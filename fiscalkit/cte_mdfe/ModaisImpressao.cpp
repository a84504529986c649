/*
 * Builds one dataset group per transport modal, ties each to the print's main dataset as a detail,
 * then walks the main rows and loads each document's modal group into the matching one. The main
 * dataset must outlive the result, which keeps links to it. The Falhar callback has to throw,
 * because the code after each check relies on the check having passed.
 */
#include "fiscalkit/cte_mdfe/ModaisImpressao.h"

#include <algorithm>
#include <charconv>

#include "fiscalkit/foundation/XsdFields.h"
#include "platform/rtl/StrUtils.h"

namespace vizXsd {

namespace {

std::unique_ptr<data::TField> CampoLink(TvizXsdFamily aFamilia) {
  if (aFamilia == TvizXsdFamily::MDFe) return std::make_unique<vizMDFe::TVizMDFeHandleField>();
  return std::make_unique<vizCTe::TVizHandleField>();
}

}  // namespace

std::vector<std::unique_ptr<TvizXsdFileDataSet>> CarregarModaisImpressao(const TvizModaisImpressao& aCfg,
                                                                        TvizXsdClientDataSet& aMain,
                                                                        const std::string& aMapa,
                                                                        vizGov::TvizGovX& aGov) {
  const std::string link = "HANDLE_" + aMain.Name();
  std::vector<std::unique_ptr<TvizXsdFileDataSet>> modais;
  for (const std::string& m : aCfg.Nomes) {
    auto modal = std::make_unique<TvizXsdFileDataSet>(aCfg.Familia);
    TvizXsdFileDataSet* mp = modal.get();
    modal->OnBeforeCreateNewDataSet = [&, mp](TvizXsdClientDataSet& ds) {
      // Only the dataset named after the modal's own element gets the link field and the master;
      // the other datasets of the modal are left as they are.
      if (!rtl::SameText(ds.Name(), mp->XSDElementName())) return;
      std::unique_ptr<data::TField> f = CampoLink(aCfg.Familia);
      f->SetFieldName(link);
      f->SetName(link);
      XsdBinding(f.get())->SetDataSetLink(&aMain);
      ds.AddField(std::move(f));
      ds.SetMasterSource(aMain.DataSource());
      ds.SetIndexFieldNames(link);
      ds.SetMasterFields(aCfg.ChaveMestre);
    };
    modal->SetConfigSection("MODAL_" + rtl::UpperCase(m));
    modal->SetMappingFileName(aMapa);
    modal->CreateXSDDataset();
    TvizXsdDatasetList& lista = modal->DataSetList();
    for (int i = 0; i < lista.Count(); ++i) {
      TvizXsdClientDataSet* ds = lista.GetItems(i);
      // Dataset names must be unique in the whole print. The first holder keeps its name and a
      // later one gets the modal as suffix, so a second X in modal rodo becomes X_rodo.
      bool repetido = aCfg.NomeUsado(ds->Name());
      for (auto& outro : modais) repetido = repetido || outro->GetDataSetByName(ds->Name()) != nullptr;
      if (repetido) ds->SetName(ds->Name() + "_" + m);
    }
    modais.push_back(std::move(modal));
  }
  int indice = 0;
  for (aMain.First(); !aMain.Eof(); aMain.Next()) {
    // The document is asked for from 0, but indice has already moved on when a message uses it, so
    // the first document is reported as 1.
    const std::string doc = aCfg.Documento(indice++);
    if (!aGov.IsValidXml(doc)) aCfg.Falhar(rtl::Format(aCfg.MsgInvalido, {indice}));
    std::string codigo;
    if (!aGov.XPathSelectSingleNode(doc, "//*[local-name()=\"modal\"]", codigo, "", true))
      aCfg.Falhar("Não foi possível descobrir o modal utilizado (campo \"modal\" não foi encontrado)");
    const std::string c = rtl::Trim(codigo);
    int n = 0;
    auto [p, ec] = std::from_chars(c.data(), c.data() + c.size(), n);
    // The whole text must be a number within the list: 01 passes as 1, while an empty text, 1a and
    // 0 are refused.
    if (c.empty() || ec != std::errc() || p != c.data() + c.size() || n < 1 ||
        n > static_cast<int>(aCfg.Nomes.size()))
      aCfg.Falhar(rtl::Format(aCfg.MsgNaoSuportado, {codigo}));
    std::string infModal;
    // A document without the group is no error; its main row simply gets no modal data.
    if (!aGov.XPathSelectSingleNode(doc, "//*[local-name()=\"infModal\"]", infModal)) continue;
    std::vector<std::string> filhos;
    aGov.XPathSelectNodes(doc, "//*[local-name()=\"infModal\"]/*", filhos);
    if (filhos.size() != 1) aCfg.Falhar("Conteúdo dos modais inválido (encontrado mais de um nó de modal)");
    // The child's local name, from its markup.
    std::string nome = filhos[0].substr(1, filhos[0].find_first_of(" />\t\r\n") - 1);
    // Drops a namespace prefix, so cte:rodo becomes rodo. This name, not the numeric code, picks
    // the dataset.
    if (auto d = nome.find(':'); d != std::string::npos) nome.erase(0, d + 1);
    auto it = std::find_if(modais.begin(), modais.end(), [&](const auto& md) { return md->XSDElementName() == nome; });
    if (it == modais.end()) aCfg.Falhar(rtl::Format(aCfg.MsgNaoSuportado, {nome}));
    (*it)->LoadFromXMLContent(filhos[0]);
  }
  return modais;
}

}  // namespace vizXsd
