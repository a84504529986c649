/*
 * Turns assigned text into the form a group stores and checks stored text against the field's
 * enumeration. SetAsString escapes the text if the field asks for it, cuts it to Size and hands it
 * to the owning group, which holds the value; AsString reads it back from there. Assignment does
 * not check the enumeration, which is left to ValidarConteudo.
 */
#include "fiscalkit/nfe_model/TXmlFieldNFe.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"

namespace vizNFeModel {

TXmlFieldNFe::TXmlFieldNFe(TXmlDataSetNFe* aDataSet, int aIndex, const TNFeFieldDef& aDef)
    : FieldName(aDef.FieldName),
      DisplayLabel(aDef.DisplayLabel),
      TpNode(aDef.TpNode),
      TagXml(aDef.TagXml),
      Dica(aDef.Dica),
      Enum(aDef.Enum),
      Size(aDef.Size),
      TamanhoMapeadoDataSet(aDef.TamanhoMapeadoDataSet),
      Required(aDef.Required),
      Visible(aDef.Visible),
      GeraTagVazia(aDef.GeraTagVazia),
      PermiteEscapar(aDef.PermiteEscapar),
      IsElement(aDef.IsElement),
      def_(aDef),
      dataSet_(aDataSet),
      index_(aIndex) {}

const std::string& TXmlFieldNFe::AsString() const { return dataSet_->Value(index_); }

std::string TXmlFieldNFe::Escaped(const std::string& aValue) const {
  std::string text = RemoveTabs(aValue);
  if (FieldName == "xNome_E04") {
    // find gives a byte offset, so the characters before the sign are counted: 54 put it at
    // position 55 and pass, 55 put it at 56 and raise.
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
  // Escaped text longer than the mapped size is returned whole, as a cut there could split an
  // escape sequence. With a mapped size of 60, escaped text of 64 characters stays at 64, while
  // plain text of 64 is cut to 60.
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

std::string TXmlFieldNFe::GetEnumText() const {
  std::string r;
  for (const auto& e : Enum) r += e + "\r\n";
  return r;
}

std::string TXmlFieldNFe::HintText() const { return Dica.empty() ? std::string() : " Dica: " + Dica; }

void TXmlFieldNFe::ValidarConteudo() const {
  const std::string& v = AsString();
  // An empty value passes here; DataSetBeforePost decides whether the field may be blank.
  if (Enum.empty() || v.empty()) return;
  for (const auto& e : Enum)
    if (NoCaseEqual{}(e, v)) return;
  throw vizNFe::EvizDataSetException::CreateFmt("Conteúdo %s é inválido para o campo %s [%s].%s",
                                                {v, FieldName, DisplayLabel, HintText()}, DiretorioLogErro);
}

}  // namespace vizNFeModel
