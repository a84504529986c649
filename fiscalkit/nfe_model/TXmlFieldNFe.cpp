#include "fiscalkit/nfe_model/TXmlFieldNFe.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"

namespace vizNFeModel {

TXmlFieldNFe::TXmlFieldNFe(TXmlDataSetNFe* aDataSet, int aIndex) : dataSet_(aDataSet), index_(aIndex) {}

const std::string& TXmlFieldNFe::AsString() const { return dataSet_->Value(index_); }

void TXmlFieldNFe::SetFieldName(const std::string& aName) {
  FieldName = aName;
  auto p = aName.find('_');
  tag_ = p == std::string::npos ? aName : aName.substr(0, p);
}

std::string TXmlFieldNFe::Escaped(const std::string& aValue) const {
  std::string text = RemoveTabs(aValue);
  if (FieldName == "xNome_E04") {
    auto amp = text.find('&');
    // The recipient's name may carry an ampersand only within its first 55 characters.
    if (amp != std::string::npos && CharCount(std::string_view(text).substr(0, amp)) + 1 > 55)
      throw vizNFe::EvizNFeDataSetException("O campo não suporta o caracter & a partir da posição 55 da String",
                                            DiretorioLogErro);
  }
  const std::string copy = text;
  std::string escaped;
  if (FieldName == "infAdProd_V01" && text.size() >= 12 && text.compare(0, 9, "<![CDATA[") == 0 &&
      text.compare(text.size() - 3, 3, "]]>") == 0)
    escaped = text;
  else
    escaped = EscapeXml(text);
  const std::size_t mapped = static_cast<std::size_t>(TamanhoMapeadoDataSet < 0 ? 0 : TamanhoMapeadoDataSet);
  if ((escaped != copy || PossuiCaracteresEscapados(escaped)) && CharCount(escaped) > mapped) return escaped;
  return FirstChars(escaped, mapped);
}

void TXmlFieldNFe::SetAsString(const std::string& aValue) {
  std::string v = PermiteEscapar ? Escaped(aValue) : aValue;
  const std::size_t cap = static_cast<std::size_t>(Size < 0 ? 0 : Size);
  // The field never holds more characters than its capacity.
  if (CharCount(v) > cap) v = FirstChars(v, cap);
  dataSet_->SetValue(index_, std::move(v));
}

void TXmlFieldNFe::SetEnum(const std::string& aValue) {
  std::string item;
  bool quoted = false, any = false;
  for (char c : aValue) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ',' || c == ' ')) {
      if (any || !item.empty()) Enum.push_back(item);
      item.clear();
      any = false;
    } else {
      item += c;
    }
  }
  if (any || !item.empty()) Enum.push_back(item);
}

std::string TXmlFieldNFe::GetEnumText() const {
  std::string r;
  for (const auto& e : Enum) r += e + "\r\n";
  return r;
}

std::string TXmlFieldNFe::HintText() const { return Dica.empty() ? std::string() : " Dica: " + Dica; }

void TXmlFieldNFe::ValidarConteudo() const {
  const std::string& v = AsString();
  if (Enum.empty() || v.empty()) return;
  const std::string u = Upper(v);
  for (const auto& e : Enum)
    if (Upper(e) == u) return;
  throw vizNFe::EvizDataSetException::CreateFmt("Conteúdo %s é inválido para o campo %s [%s].%s",
                                                {v, FieldName, DisplayLabel, HintText()}, DiretorioLogErro);
}

void TvizNFeXMLField::SetRec(const std::string& aRec) {
  rec_ = aRec;
  recEntries_.clear();
  for (auto& e : SplitAt(aRec, ',')) {
    std::string t = Upper(TrimText(e));
    if (!t.empty()) recEntries_.push_back(t);
  }
}

}  // namespace vizNFeModel
