#pragma once
// Field classes of the XSD datasets: besides its value each field knows where it sits in the XML
// (one or more XPaths), whether it is written, and, for text fields, its allowed values and hint.
// The record key ("HandleField") and the link to a detail dataset ("FieldLink") are fields too;
// neither is written to the XML.
#include <string>

#include "fiscalkit/foundation/XsdFamily.h"
#include "platform/data/Fields.h"
#include "platform/rtl/StringList.h"

namespace vizXsd {

class TvizXsdClientDataSet;

// What a field is to the engine: a value, the link to a detail dataset, or a record key.
enum class TvizXsdFieldRole { Data, Link, Handle };

// The XML binding every XSD field carries (IvizXSDField / IvizXSDMDFeField).
class IvizXSDField {
 public:
  virtual ~IvizXSDField() = default;
  // The XPaths at which the field's value sits (unindexed paths of the schema walk).
  rtl::TStringList& XPath() { return fXPath; }
  const rtl::TStringList& XPath() const { return fXPath; }
  // Copies the given list's lines into the field's list.
  void SetXPath(const rtl::TStringList& aValue) { fXPath.Assign(aValue); }
  // True when the field is written to the XML (false at creation for links and keys).
  bool GenerateFieldInXML() const { return fGenerateFieldInXML; }
  void SetGenerateFieldInXML(bool aValue) { fGenerateFieldInXML = aValue; }
  // The XPaths joined with commas, trimmed, without double quotes.
  std::string XPathText() const;
  // The XSD type name of the element (MDF-e; the walk's field kind).
  const std::string& XsdType() const { return fXsdType; }
  void SetXsdType(const std::string& aValue) { fXsdType = aValue; }
  // An empty value still produces its tag.
  virtual bool GeraTagVazia() const { return fGeraTagVazia; }
  virtual void SetGeraTagVazia(bool aValue) { fGeraTagVazia = aValue; }
  // Value, link or key.
  TvizXsdFieldRole Role() const { return fRole; }
  bool IsHandle() const { return fRole == TvizXsdFieldRole::Handle; }
  bool IsLink() const { return fRole == TvizXsdFieldRole::Link; }
  // MDF-e links: the association is followed both ways.
  bool Bidirecional() const { return fBidirecional; }
  void SetBidirecional(bool aValue) { fBidirecional = aValue; }
  // Keys: the dataset whose key this field holds (the master, or the dataset itself).
  TvizXsdClientDataSet* DataSetLink() const { return fDataSetLink; }
  void SetDataSetLink(TvizXsdClientDataSet* aValue) { fDataSetLink = aValue; }

 protected:
  explicit IvizXSDField(TvizXsdFieldRole aRole) : fRole(aRole), fGenerateFieldInXML(aRole == TvizXsdFieldRole::Data) {}

 private:
  rtl::TStringList fXPath;
  TvizXsdFieldRole fRole;
  bool fGenerateFieldInXML;
  bool fGeraTagVazia = false;
  bool fBidirecional = false;
  std::string fXsdType;
  TvizXsdClientDataSet* fDataSetLink = nullptr;
};

// The XSD binding of a field object, or null when the field is not an XSD field.
IvizXSDField* XsdBinding(data::TField* aField);

// A text field with an XML tag, node kind, allowed values and a hint (TXmlField / TMDFeXmlField).
class TvizXmlField : public data::TStringField {
 public:
  explicit TvizXmlField(TvizXsdFamily aFamily, int aSize = 255) : data::TStringField(aSize), fFamily(aFamily) {}
  // Node kind of the field in the XML, as the engine sets it.
  const std::string& TpNode() const { return fTpNode; }
  void SetTpNode(const std::string& v) { fTpNode = v; }
  // XML tag name.
  const std::string& TagXml() const { return fTagXml; }
  void SetTagXml(const std::string& v) { fTagXml = v; }
  // An empty value still produces its tag.
  bool XmlGeraTagVazia() const { return fGeraTagVazia; }
  void SetXmlGeraTagVazia(bool v) { fGeraTagVazia = v; }
  // Hint shown when a value is rejected.
  const std::string& Dica() const { return fDica; }
  void SetDica(const std::string& v) { fDica = v; }
  // Adds allowed values from a comma-separated text (pieces kept as written; calls accumulate).
  void SetEnum(const std::string& aValue);
  // The allowed values, each followed by CR LF.
  std::string GetEnumText() const { return fEnum.Text(); }
  // Raises the family's dataset exception when the value is not one of the allowed values
  // (letter case ignored; an empty value and an empty list accept anything).
  void ValidarConteudo() const;

 protected:
  // A text longer than the field's size (the schema's limit) raises the family's dataset exception
  // naming the field; it is never cut.
  rtl::Variant Coerce(const rtl::Variant& v) const override;

 private:
  TvizXsdFamily fFamily;
  rtl::TStringList fEnum;
  std::string fTpNode, fTagXml, fDica;
  bool fGeraTagVazia = false;
};

// A field class with the XML binding added.
template <class Base>
class TvizXsdFieldOf : public Base, public IvizXSDField {
 public:
  template <class... A>
  explicit TvizXsdFieldOf(TvizXsdFieldRole aRole, A&&... args) : Base(std::forward<A>(args)...), IvizXSDField(aRole) {}
};

// Text XSD field of either family; its empty-tag flag is the XML field's own.
class TvizXsdStringField : public TvizXsdFieldOf<TvizXmlField> {
 public:
  TvizXsdStringField(TvizXsdFamily aFamily, int aSize, TvizXsdFieldRole aRole = TvizXsdFieldRole::Data)
      : TvizXsdFieldOf<TvizXmlField>(aRole, aFamily, aSize) {}
  bool GeraTagVazia() const override { return XmlGeraTagVazia(); }
  void SetGeraTagVazia(bool v) override { SetXmlGeraTagVazia(v); }
};

}  // namespace vizXsd

// The CT-e field classes.
namespace vizCTe {
// Text field bound to XML.
class TXmlField : public vizXsd::TvizXmlField {
 public:
  explicit TXmlField(int aSize = 255) : vizXsd::TvizXmlField(vizXsd::TvizXsdFamily::CTe, aSize) {}
};
// The text field type that handlers hand out.
class TVizXSDCustomField : public vizXsd::TvizXsdStringField {
 public:
  explicit TVizXSDCustomField(int aSize = 255, vizXsd::TvizXsdFieldRole aRole = vizXsd::TvizXsdFieldRole::Data)
      : vizXsd::TvizXsdStringField(vizXsd::TvizXsdFamily::CTe, aSize, aRole) {}
};
// Text XSD field.
class TVizXSDStringField : public TVizXSDCustomField {
 public:
  using TVizXSDCustomField::TVizXSDCustomField;
};
// Integer XSD field.
class TVizXSDIntegerField : public vizXsd::TvizXsdFieldOf<data::TIntegerField> {
 public:
  explicit TVizXSDIntegerField(vizXsd::TvizXsdFieldRole aRole = vizXsd::TvizXsdFieldRole::Data)
      : TvizXsdFieldOf(aRole) {}
};
// Money XSD field.
class TVizXSDCurrencyField : public vizXsd::TvizXsdFieldOf<data::TCurrencyField> {
 public:
  TVizXSDCurrencyField() : TvizXsdFieldOf(vizXsd::TvizXsdFieldRole::Data) {}
};
// Date-time XSD field.
class TVizXSDDateTimeField : public vizXsd::TvizXsdFieldOf<data::TDateTimeField> {
 public:
  TVizXSDDateTimeField() : TvizXsdFieldOf(vizXsd::TvizXsdFieldRole::Data) {}
};
// Link to a detail dataset (not written).
class TVizFieldLink : public TVizXSDStringField {
 public:
  TVizFieldLink() : TVizXSDStringField(255, vizXsd::TvizXsdFieldRole::Link) {}
};
// Record key or master key (not written).
class TVizHandleField : public TVizXSDIntegerField {
 public:
  TVizHandleField() : TVizXSDIntegerField(vizXsd::TvizXsdFieldRole::Handle) {}
};
}  // namespace vizCTe

// The MDF-e field classes.
namespace vizMDFe {
// Text field bound to XML.
class TMDFeXmlField : public vizXsd::TvizXmlField {
 public:
  explicit TMDFeXmlField(int aSize = 255) : vizXsd::TvizXmlField(vizXsd::TvizXsdFamily::MDFe, aSize) {}
};
// The text field type that handlers hand out.
class TVizXSDMDFeCustomStringField : public vizXsd::TvizXsdStringField {
 public:
  explicit TVizXSDMDFeCustomStringField(int aSize = 255,
                                        vizXsd::TvizXsdFieldRole aRole = vizXsd::TvizXsdFieldRole::Data)
      : vizXsd::TvizXsdStringField(vizXsd::TvizXsdFamily::MDFe, aSize, aRole) {}
};
// Text XSD field.
class TvizXSDMDFeStringField : public TVizXSDMDFeCustomStringField {
 public:
  using TVizXSDMDFeCustomStringField::TVizXSDMDFeCustomStringField;
};
// Integer XSD field.
class TVizXSDMDFeIntegerField : public vizXsd::TvizXsdFieldOf<data::TIntegerField> {
 public:
  explicit TVizXSDMDFeIntegerField(vizXsd::TvizXsdFieldRole aRole = vizXsd::TvizXsdFieldRole::Data)
      : TvizXsdFieldOf(aRole) {}
};
// Money XSD field.
class TVizXSDMDFeCurrencyField : public vizXsd::TvizXsdFieldOf<data::TCurrencyField> {
 public:
  TVizXSDMDFeCurrencyField() : TvizXsdFieldOf(vizXsd::TvizXsdFieldRole::Data) {}
};
// Date-time XSD field.
class TVizXSDMDFeDateTimeField : public vizXsd::TvizXsdFieldOf<data::TDateTimeField> {
 public:
  TVizXSDMDFeDateTimeField() : TvizXsdFieldOf(vizXsd::TvizXsdFieldRole::Data) {}
};
// Long text XSD field (schema lengths of 256 and more).
class TvizXSDMDFeBlobField : public vizXsd::TvizXsdFieldOf<data::TWideMemoField> {
 public:
  TvizXSDMDFeBlobField() : TvizXsdFieldOf(vizXsd::TvizXsdFieldRole::Data, data::ftWideMemo) {}
};
// Link to a detail or associated dataset (not written).
class TVizMDFeFieldLink : public TvizXSDMDFeStringField {
 public:
  TVizMDFeFieldLink() : TvizXSDMDFeStringField(255, vizXsd::TvizXsdFieldRole::Link) {}
};
// Record key or master key (not written).
class TVizMDFeHandleField : public TVizXSDMDFeIntegerField {
 public:
  TVizMDFeHandleField() : TVizXSDMDFeIntegerField(vizXsd::TvizXsdFieldRole::Handle) {}
};
}  // namespace vizMDFe
