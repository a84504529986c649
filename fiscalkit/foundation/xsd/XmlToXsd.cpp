#include "fiscalkit/foundation/XmlToXsd.h"

#include <libxml/tree.h>

#include "platform/rtl/StrUtils.h"

namespace vizXsd {

namespace {
std::string LocalName(const xmlNode* n) { return n->name ? reinterpret_cast<const char*>(n->name) : ""; }

std::string Content(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}
}  // namespace

void TVizConvertXMLToDataSet::SetFileName(const std::string& aValue) {
  TvizConvertFactory::SetFileName(aValue);
  if (aValue.empty()) return;
  fXml = xml::Document::Parse(ReadFile(aValue));
  fLoaded = true;
}

void TVizConvertXMLToDataSet::SetFileContent(const std::string& aValue) {
  TvizConvertFactory::SetFileContent(aValue);
  fLoaded = false;
  fXml = xml::Document();
  if (aValue.empty()) return;
  fXml = xml::Document::Parse(aValue);
  fLoaded = true;
}

TvizXsdClientDataSet* TVizConvertXMLToDataSet::FindDataSetForNode(const std::string& aName,
                                                                  const std::string& aPath) const {
  TvizXsdDatasetList& list = CustomXsdDataSet()->DataSetList();
  for (int i = 0; i < list.Count(); ++i) {
    TvizXsdClientDataSet* d = list.GetItems(i);
    if (!d->XPath().empty() ? d->XPath() == aPath : d->Name() == aName) return d;
  }
  return nullptr;
}

void TVizConvertXMLToDataSet::PopulaDataSet() {
  TvizXsdFamily f = Family();
  if (CustomXsdDataSet()->DataSetList().Count() == 0) RaiseRoot(f, "Dataset ainda não foi criado");
  xml::Node root = fLoaded ? fXml.Root() : xml::Node();
  if (!root) RaiseRoot(f, "XML está vazio.");
  TvizXsdClientDataSet* main = CustomXsdDataSet()->DsPrincipal();
  if (!main) main = CustomXsdDataSet()->DataSetList().GetItems(0);
  std::string name = root.Name();
  if (name != main->Name())
    RaiseEmptyParent(f, "Estrutura do XML não corresponde à estrutura da lista de datasets gerada");
  fDsAtual = nullptr;
  try {
    ReadNode(root.Raw(), name);
  } catch (...) {
    fDsAtual = nullptr;
    throw;
  }
  fDsAtual = nullptr;
}

void TVizConvertXMLToDataSet::ReadNode(void* aNode, const std::string& aPath) {
  auto* node = static_cast<xmlNode*>(aNode);
  if (!node) return;
  bool mdfe = Family() == TvizXsdFamily::MDFe;
  if (node->type == XML_ATTRIBUTE_NODE) {
    if (fDsAtual)
      if (data::TField* field = fDsAtual->FindFieldByXPath(aPath)) field->SetAsString(Content(node));
    return;
  }
  if (!node->children && !node->properties) return;
  TvizXsdClientDataSet* ds = FindDataSetForNode(LocalName(node), aPath);
  auto childPath = [&](const std::string& local, bool attr) {
    std::string step = (attr ? "@" : "") + local;
    return aPath.empty() ? step : aPath + "/" + step;
  };
  if (ds) {
    TvizXsdClientDataSet* previous = fDsAtual;
    fDsAtual = ds;
    ds->Append();
    for (xmlAttr* a = node->properties; a; a = a->next)
      ReadNode(reinterpret_cast<xmlNode*>(a), childPath(LocalName(reinterpret_cast<xmlNode*>(a)), true));
    for (xmlNode* c = node->children; c; c = c->next) {
      if (c->type == XML_ELEMENT_NODE) {
        ReadNode(c, childPath(LocalName(c), false));
      } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
        if (data::TField* field = fDsAtual->FindFieldByXPath(aPath)) {
          std::string text = Content(node);
          // MDF-e keeps CDATA markup (also of a repeating leaf) so that the writer gives it back.
          if (mdfe && node->children->type == XML_CDATA_SECTION_NODE) text = "<![CDATA[" + text + "]]>";
          field->SetAsString(text);
        }
      }
    }
    ds->Post();
    fDsAtual = previous;
    return;
  }
  bool valueNode = node->children && !node->children->next && node->children->type != XML_ELEMENT_NODE &&
                   node->children->type != XML_ATTRIBUTE_NODE;
  if (valueNode) {
    if (fDsAtual) {
      if (data::TField* field = fDsAtual->FindFieldByXPath(aPath)) {
        std::string text = Content(node);
        // MDF-e keeps CDATA markup so that the writer gives the section back.
        if (mdfe && node->children->type == XML_CDATA_SECTION_NODE) text = "<![CDATA[" + text + "]]>";
        field->SetAsString(text);
      }
    }
  } else {
    for (xmlNode* c = node->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) ReadNode(c, childPath(LocalName(c), false));
  }
  if (fDsAtual) {
    for (xmlAttr* a = node->properties; a; a = a->next)
      if (data::TField* field = fDsAtual->FindFieldByXPath(childPath(LocalName(reinterpret_cast<xmlNode*>(a)), true)))
        field->SetAsString(Content(reinterpret_cast<xmlNode*>(a)));
  }
}

}  // namespace vizXsd
