#include "fiscalkit/foundation/XsdFields.h"

#include "platform/rtl/StrUtils.h"

namespace vizXsd {

std::string IvizXSDField::XPathText() const {
  std::string text = rtl::Trim(fXPath.CommaText());
  return rtl::StringReplace(text, "\"", "", rtl::TReplaceFlags::rfReplaceAll);
}

IvizXSDField* XsdBinding(data::TField* aField) { return dynamic_cast<IvizXSDField*>(aField); }

void TvizXmlField::SetEnum(const std::string& aValue) {
  std::size_t start = 0;
  while (true) {
    std::size_t comma = aValue.find(',', start);
    fEnum.Add(aValue.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void TvizXmlField::ValidarConteudo() const {
  if (fEnum.Count() == 0) return;
  std::string value = AsString();
  if (value.empty() || fEnum.IndexOf(value) >= 0) return;
  std::string msg = rtl::Format("Conteúdo %s é inválido para o campo %s [%s].\r\nDica: %s",
                                {value, FieldName(), DisplayLabel(), fDica});
  if (fFamily == TvizXsdFamily::MDFe) throw vizMDFe::EvizMDFeDataSetException(msg);
  throw vizCTe::EvizDataSetException(msg);
}

}  // namespace vizXsd
