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

rtl::Variant TvizXmlField::Coerce(const rtl::Variant& v) const {
  if (Size() > 0 && v.IsString()) {
    const std::string texto = v.AsString();
    std::string_view t = texto;
    // A value kept as a CDATA section counts its content, as the document's reader does.
    if (t.size() >= 12 && t.substr(0, 9) == "<![CDATA[" && t.substr(t.size() - 3) == "]]>")
      t = t.substr(9, t.size() - 12);
    const std::size_t n = rtl::Utf8Length(t);
    if (n > static_cast<std::size_t>(Size())) {
      std::string msg = rtl::Format("O conteúdo do campo %s tem %d caracteres; o máximo é %d.",
                                    {FieldName(), static_cast<int>(n), Size()});
      if (fFamily == TvizXsdFamily::MDFe) throw vizMDFe::EvizMDFeDataSetException(msg);
      throw vizCTe::EvizDataSetException(msg);
    }
  }
  return data::TStringField::Coerce(v);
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
