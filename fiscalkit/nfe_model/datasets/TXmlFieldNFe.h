#pragma once
// An XML-bound text field of an NF-e group: named "<tag>_<layout id>", written as an element or an
// attribute, with its size, required flag, enumeration and escaping on assignment, as the
// compiled dictionary describes it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/nfe_model/NFeDictionary.h"

namespace vizNFeModel {

class TXmlDataSetNFe;

class TXmlFieldNFe {
  // What every value given to the field reads comes first (with the numbers and flags below, one
  // cache line of the field); the names, the log folder and the description after them.
  TXmlDataSetNFe* dataSet_;
  int index_;

 public:
  // A field of the group at column aIndex, described by the dictionary's aDef (shared, outlives it).
  TXmlFieldNFe(TXmlDataSetNFe* aDataSet, int aIndex, const TNFeFieldDef& aDef);
  virtual ~TXmlFieldNFe() = default;
  TXmlFieldNFe(const TXmlFieldNFe&) = delete;
  TXmlFieldNFe& operator=(const TXmlFieldNFe&) = delete;
  // Fields come and go by the hundred with every document set: a thread keeps the blocks of the
  // fields it freed for the next set instead of handing each back to the heap.
  static void* operator new(std::size_t aSize);
  static void operator delete(void* aBlock, std::size_t aSize) noexcept;

  // The group that owns the field.
  TXmlDataSetNFe* DataSet() const { return dataSet_; }
  // Column position in the group.
  int Index() const { return index_; }
  // The dictionary's description of the field.
  const TNFeFieldDef& Def() const { return def_; }
  // The text of the group's current record (empty when there is none).
  const std::string& AsString() const;
  // Assigns a value to the pending record (the group must be in edit or insert state); escaping
  // fields escape it first.
  void SetAsString(const std::string& aValue);
  // The same, taking the text over when it needs no escaping.
  void SetAsString(std::string&& aValue);
  // The same for a text read in place (a TX2 line's value): a plain value is copied into the
  // record's room without a text of its own.
  void SetAsText(std::string_view aValue);
  // The same for a short value the model itself writes (a record counter, a master's key): a plain
  // ASCII value is stored as it is, anything else goes through SetAsString.
  void SetModelValue(std::string_view aValue);
  // The same for a record counter the model writes (decimal digits only): stored as it is.
  void SetCounterValue(std::string_view aDigits);
  // The value of a TX2 field line (already trimmed): its tabs removed, then as SetAsText. A value
  // with nothing to escape or remove is checked and stored in one pass.
  void SetLineText(std::string_view aValue);
  // The XML tag: the field name up to its first underscore.
  const std::string& Tag() const { return def_.Tag; }
  // The enumeration, one value per line.
  std::string GetEnumText() const;
  // Raises when the value is outside a non-empty enumeration.
  void ValidarConteudo() const;
  // The hint text of messages: " Dica: " + Dica, or empty.
  std::string HintText() const;

  // The dictionary's attributes (read-only: every document of the process shares them); the numbers
  // and flags are copies kept in the field, read where the field itself is at hand.
  const int Size;
  const int TamanhoMapeadoDataSet;
  const bool Required;
  const bool Visible;
  const bool GeraTagVazia;
  const bool PermiteEscapar;
  const bool IsElement;  // TpNode == "elemento", kept for the writers
  // The field the TX2 line after this field's line named the last time (its group's position in
  // the document set and its column), tried first for that line; -1: none yet. Only a hint: the
  // name is checked on every use (see TvizXMLDataSetNFe::CampoLinha).
  int NextLineGroup = -1, NextLineField = -1;
  const std::string& FieldName;
  const std::string& DisplayLabel;
  const std::string& TpNode;
  const std::string& TagXml;
  const std::string& Dica;
  const std::vector<std::string>& Enum;
  std::string DiretorioLogErro;  // given by the group (see TXmlDataSetNFe::SetFieldsLogFolder)

 private:
  std::string Escaped(const std::string& aValue) const;
  // Raises when a value of aLength characters does not fit the field.
  void CheckLength(std::size_t aLength) const {
    const int limite = LengthLimit(Size, TamanhoMapeadoDataSet);
    if (aLength > static_cast<std::size_t>(limite < 0 ? 0 : limite)) LengthRefused(aLength);
  }
  [[noreturn]] void LengthRefused(std::size_t aLength) const;
  const TNFeFieldDef& def_;
};

// The field of the NF-e document dataset: adds the pipe-record positions that fill it.
class TvizNFeXMLField : public TXmlFieldNFe {
 public:
  using TXmlFieldNFe::TXmlFieldNFe;
  // The "GROUP=pos,GROUP=pos" list as the dictionary gave it.
  const std::string& Rec() const { return Def().Rec; }
  // The entries, upper-cased.
  const std::vector<std::string>& RecEntries() const { return Def().RecEntries; }
};

}  // namespace vizNFeModel
