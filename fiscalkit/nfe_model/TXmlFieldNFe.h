#pragma once
// An XML-bound text field of an NF-e group: named "<tag>_<layout id>", written as an element or an
// attribute, with its size, required flag, enumeration and escaping on assignment.
#include <string>
#include <vector>

namespace vizNFeModel {

class TXmlDataSetNFe;

class TXmlFieldNFe {
 public:
  TXmlFieldNFe(TXmlDataSetNFe* aDataSet, int aIndex);
  virtual ~TXmlFieldNFe() = default;

  // The group that owns the field.
  TXmlDataSetNFe* DataSet() const { return dataSet_; }
  // Column position in the group.
  int Index() const { return index_; }
  // The text of the group's current record (empty when there is none).
  const std::string& AsString() const;
  // Assigns a value to the pending record (the group must be in edit or insert state); escaping
  // fields escape it first.
  void SetAsString(const std::string& aValue);
  // The XML tag: the field name up to its first underscore.
  const std::string& Tag() const { return tag_; }
  // Sets the field name and the tag derived from it.
  void SetFieldName(const std::string& aName);
  // Adds the items of a comma/blank separated list (double quotes group an item) to the enumeration.
  void SetEnum(const std::string& aValue);
  // The enumeration, one value per line.
  std::string GetEnumText() const;
  // Raises when the value is outside a non-empty enumeration.
  void ValidarConteudo() const;
  // The hint text of messages: " Dica: " + Dica, or empty.
  std::string HintText() const;

  std::string FieldName;
  std::string DisplayLabel;
  std::string TpNode;
  std::string TagXml;
  std::string Dica;
  std::string DiretorioLogErro;
  std::vector<std::string> Enum;
  int Size = 0;
  int TamanhoMapeadoDataSet = 0;
  bool Required = false;
  bool Visible = false;
  bool GeraTagVazia = false;
  bool PermiteEscapar = false;
  bool IsElement = false;  // TpNode == "elemento", kept for the writers

 private:
  std::string Escaped(const std::string& aValue) const;
  TXmlDataSetNFe* dataSet_;
  int index_;
  std::string tag_;
};

// The field of the NF-e document dataset: adds the pipe-record positions that fill it.
class TvizNFeXMLField : public TXmlFieldNFe {
 public:
  using TXmlFieldNFe::TXmlFieldNFe;
  // Sets the "GROUP=pos,GROUP=pos" list and its upper-cased entries.
  void SetRec(const std::string& aRec);
  // The list as the dictionary gave it.
  const std::string& Rec() const { return rec_; }
  // The entries, upper-cased.
  const std::vector<std::string>& RecEntries() const { return recEntries_; }

 private:
  std::string rec_;
  std::vector<std::string> recEntries_;
};

}  // namespace vizNFeModel
