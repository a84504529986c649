#include "fiscalkit/nfe_model/TXmlFieldNFe.h"

#include <array>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"

namespace vizNFeModel {

TXmlFieldNFe::TXmlFieldNFe(TXmlDataSetNFe* aDataSet, int aIndex, const TNFeFieldDef& aDef)
    : dataSet_(aDataSet),
      index_(aIndex),
      Size(aDef.Size),
      TamanhoMapeadoDataSet(aDef.TamanhoMapeadoDataSet),
      Required(aDef.Required),
      Visible(aDef.Visible),
      GeraTagVazia(aDef.GeraTagVazia),
      PermiteEscapar(aDef.PermiteEscapar),
      IsElement(aDef.IsElement),
      FieldName(aDef.FieldName),
      DisplayLabel(aDef.DisplayLabel),
      TpNode(aDef.TpNode),
      TagXml(aDef.TagXml),
      Dica(aDef.Dica),
      Enum(aDef.Enum),
      def_(aDef) {}

namespace {

// The free blocks of this thread, all of the document field's size; at most kMaxFreeFields kept.
constexpr std::size_t kMaxFreeFields = 4096;
enum class TBlocksState : unsigned char { NotYet, Alive, Gone };
thread_local TBlocksState tFieldBlocksState = TBlocksState::NotYet;
struct FieldBlocks {
  std::vector<void*> free;
  FieldBlocks() { tFieldBlocksState = TBlocksState::Alive; }
  ~FieldBlocks() {
    tFieldBlocksState = TBlocksState::Gone;
    for (void* p : free) ::operator delete(p);
  }
};
thread_local FieldBlocks tFieldBlocks;

}  // namespace

void* TXmlFieldNFe::operator new(std::size_t aSize) {
  if (aSize == sizeof(TvizNFeXMLField) && tFieldBlocksState == TBlocksState::Alive && !tFieldBlocks.free.empty()) {
    void* p = tFieldBlocks.free.back();
    tFieldBlocks.free.pop_back();
    return p;
  }
  return ::operator new(aSize);
}

void TXmlFieldNFe::operator delete(void* aBlock, std::size_t aSize) noexcept {
  if (!aBlock) return;
  // A field freed while its thread ends (or of another size) goes straight back to the heap.
  if (aSize == sizeof(TvizNFeXMLField) && tFieldBlocksState != TBlocksState::Gone &&
      tFieldBlocks.free.size() < kMaxFreeFields) {
    try {
      tFieldBlocks.free.push_back(aBlock);
      return;
    } catch (...) {
    }
  }
  ::operator delete(aBlock);
}

const std::string& TXmlFieldNFe::AsString() const { return dataSet_->Value(index_); }

namespace {

// A text wrapped whole in one CDATA section (nothing after its first "]]>" but the end).
bool CDataInteira(const std::string& t) {
  return t.size() >= 12 && t.compare(0, 9, "<![CDATA[") == 0 && t.find("]]>", 9) == t.size() - 3;
}

// What one pass over a value tells: whether it holds a tab, quote, apostrophe, angle bracket or
// ampersand (escaping would change it), a semicolon or a hash (it may hold an entity already), and
// a byte outside ASCII (its length in characters needs decoding).
struct TValueScan {
  bool special = false, entity = false, ascii = true;
};

// The class of each byte for ScanValue: 1 escaping changes it, 2 part of an entity, 4 not ASCII.
constexpr auto kByteClass = [] {
  std::array<unsigned char, 256> t{};
  for (const unsigned char c : {'\t', '\'', '"', '<', '>', '&'}) t[c] = 1;
  t[';'] = t['#'] = 2;
  for (int c = 0x80; c < 0x100; ++c) t[static_cast<std::size_t>(c)] = 4;
  return t;
}();

TValueScan ScanValue(std::string_view aValue) {
  unsigned classes = 0;
  for (const char c : aValue) classes |= kByteClass[static_cast<unsigned char>(c)];
  TValueScan r;
  r.special = (classes & 1) != 0;
  r.entity = (classes & 2) != 0;
  r.ascii = (classes & 4) == 0;
  return r;
}

}  // namespace

std::string TXmlFieldNFe::Escaped(const std::string& aValue) const {
  std::string text = RemoveTabs(aValue);
  if (FieldName == "xNome_E04") {
    auto amp = text.find('&');
    // The recipient's name may carry an ampersand only within its first 55 characters.
    if (amp != std::string::npos && CharCount(std::string_view(text).substr(0, amp)) + 1 > 55)
      throw vizNFe::EvizNFeDataSetException("O campo não suporta o caracter & a partir da posição 55 da String",
                                            DiretorioLogErro);
  }
  if (FieldName == "infAdProd_V01" && CDataInteira(text)) return text;
  // Without a semicolon or a hash no entity can be there to repair: the kit's escaping comes to
  // the five characters as entities, also around a CDATA mark.
  if (text.find_first_of(";#") == std::string::npos) {
    std::string r;
    r.reserve(text.size() + 16);
    AppendEscapedText(r, text);
    return r;
  }
  // Angle brackets are text in every other value, also when it mentions a CDATA section.
  std::string escaped = EscapeXml(text);
  if (escaped.find_first_of("<>") == std::string::npos) return escaped;
  std::string r;
  for (char c : escaped) r += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return r;
}

void TXmlFieldNFe::SetAsString(const std::string& aValue) { SetAsString(std::string(aValue)); }

void TXmlFieldNFe::SetAsString(std::string&& aValue) {
  // Most values hold no tab, quote, apostrophe, angle bracket nor ampersand: escaping leaves them as
  // they are and their length is their own.
  const TValueScan scan = ScanValue(aValue);
  const bool plano = !PermiteEscapar || !scan.special;
  std::string v = plano ? std::move(aValue) : Escaped(aValue);
  // The length that counts is the one the document's reader sees: entities are one character, a
  // CDATA wrapper none. A longer value is refused, never cut.
  std::size_t tamanho;
  if (plano) tamanho = scan.ascii ? v.size() : CharCount(v);
  else if (CDataInteira(v)) tamanho = CharCount(std::string_view(v).substr(9, v.size() - 12));
  else if (!scan.entity) tamanho = CharCount(RemoveTabs(aValue));  // escaped plainly: the text itself
  else tamanho = CharCount(vizCodes::Unescape(v));
  CheckLength(tamanho);
  dataSet_->SetValue(index_, std::move(v));
}

void TXmlFieldNFe::LengthRefused(std::size_t aLength) const {
  const int limite = LengthLimit(Size, TamanhoMapeadoDataSet);
  throw vizNFe::EvizNFeDataSetException::CreateFmt("O conteúdo do campo %s tem %d caracteres; o máximo é %d.",
                                                   {FieldName, static_cast<int>(aLength), limite}, DiretorioLogErro);
}

void TXmlFieldNFe::SetAsText(std::string_view aValue) {
  const TValueScan scan = ScanValue(aValue);
  if (PermiteEscapar && scan.special) return SetAsString(std::string(aValue));
  CheckLength(scan.ascii ? aValue.size() : CharCount(aValue));
  dataSet_->AssignValue(index_, aValue);
}

void TXmlFieldNFe::SetModelValue(std::string_view aValue) {
  const TValueScan scan = ScanValue(aValue);
  if (scan.special || !scan.ascii) return SetAsString(std::string(aValue));
  CheckLength(aValue.size());
  dataSet_->AssignValue(index_, aValue);
}

void TXmlFieldNFe::SetCounterValue(std::string_view aDigits) {
  // Digits need no escaping and are one byte each (as SetModelValue would find).
  CheckLength(aDigits.size());
  dataSet_->AssignValue(index_, aDigits);
}

void TXmlFieldNFe::SetLineText(std::string_view aValue) {
  const TValueScan scan = ScanValue(aValue);
  if (!scan.special) {
    // No tab and nothing escaping would change: stored as it stands.
    CheckLength(scan.ascii ? aValue.size() : CharCount(aValue));
    dataSet_->AssignValue(index_, aValue);
  } else if (aValue.find('\t') == std::string_view::npos) {
    SetAsText(aValue);
  } else {
    SetAsString(RemoveTabs(aValue));
  }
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
  for (const auto& e : Enum)
    if (NoCaseEqual{}(e, v)) return;
  throw vizNFe::EvizDataSetException::CreateFmt("Conteúdo %s é inválido para o campo %s [%s].%s",
                                                {v, FieldName, DisplayLabel, HintText()}, DiretorioLogErro);
}

}  // namespace vizNFeModel
