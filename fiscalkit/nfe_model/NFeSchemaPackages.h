#pragma once
// The document-dataset class of each NF-e schema package (pl_005a .. pl_009o): each derives from
// the package before it and overrides only the elements its layout changed.
#include <memory>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/nfe_model/TvizNFeCustomDataSet.h"

namespace vizNFeModel {

#define VIZ_EMPTY_PACKAGE(Name, Parent) \
  class Name : public Parent {};

// Layout 1.10.
class TvizDS_pl005a : public TvizNFeCustomDataSet {};
VIZ_EMPTY_PACKAGE(TvizDS_pl005b, TvizDS_pl005a)
class TvizDS_pl005c : public TvizDS_pl005b {
 public:
  std::string ConvPartN() override;
  std::string ConvPartICMSComb(TXmlDataSetNFe* aComb) override;
};
// Writes as pl_005c; holds the PIS and COFINS writers of the 33-code CST list that pl_005f,
// pl_006g and the 3.10 packages use.
class TvizDS_pl005d : public TvizDS_pl005c {
 protected:
  // PIS (group Q) or COFINS (group S) of the 33-code CST list. A code outside the list is refused;
  // with aAlways (1.10, 2.00) an empty code too, else (3.10 on) an item without a code gets no element.
  std::string Pis33(bool aAlways);
  std::string Cofins33(bool aAlways);
};
class TvizDS_pl005f : public TvizDS_pl005d {
 public:
  std::string ConvPartQ() override;
  std::string ConvPartS() override;
};

// Layout 2.00.
class TvizDS_pl006e : public TvizDS_pl005d {
 public:
  std::string ConvPartA() override;
  std::string ConvPartB() override;
  std::string ConvPartC() override;
  std::string ConvPartE() override;
  std::string ConvPartItens() override;
  std::string ConvPartL1() override;
  std::string ConvPartN() override;
  std::string ConvPartO() override;
  std::string ConvPartI() override;
  std::string ConvPartX() override;
  std::string ConvPartZ() override;
  std::string ConvPartRef() override;

 protected:
  void LoadDataSets() override;
  // The ICMS member list of a CST (none when unlisted); later layouts change some lists.
  virtual std::string IcmsMember(const std::string& aCst);
  // The det element of every item. The flags add what later layouts brought: the approximate tax
  // first in imposto (pl_006r), the destination-state ICMS after the other taxes (pl_008g), the
  // returned goods' tax after imposto (3.10) and the item's observations at the end (pl_009i).
  std::string Items(bool aTotTrib, bool aDestIcms, bool aDevol, bool aObsItem = false);
  // The total element: aIcmsTot is the ICMSTot template; aIssqn310 adds the 3.10 service fields.
  std::string Totals(const char* aIcmsTot, bool aIssqn310);
};
VIZ_EMPTY_PACKAGE(TvizDS_pl006f, TvizDS_pl006e)
class TvizDS_pl006g : public TvizDS_pl006f {
 public:
  std::string ConvPartQ() override;
  std::string ConvPartS() override;
};
VIZ_EMPTY_PACKAGE(TvizDS_pl006i, TvizDS_pl006g)
VIZ_EMPTY_PACKAGE(TvizDS_pl006j, TvizDS_pl006i)
VIZ_EMPTY_PACKAGE(TvizDS_pl006m, TvizDS_pl006j)
VIZ_EMPTY_PACKAGE(TvizDS_pl006n, TvizDS_pl006m)
VIZ_EMPTY_PACKAGE(TvizDS_pl006p, TvizDS_pl006n)
VIZ_EMPTY_PACKAGE(TvizDS_pl006q, TvizDS_pl006p)
class TvizDS_pl006r : public TvizDS_pl006q {
 public:
  std::string ConvPartItens() override;
  std::string ConvPartW() override;
};
class TvizDS_pl006s : public TvizDS_pl006r {
 public:
  std::string ConvPartI() override;
};
VIZ_EMPTY_PACKAGE(TvizDS_pl006t, TvizDS_pl006s)
VIZ_EMPTY_PACKAGE(TvizDS_pl006u, TvizDS_pl006t)
VIZ_EMPTY_PACKAGE(TvizDS_pl006v, TvizDS_pl006u)

// Layout 3.10.
class TvizDS_pl008a : public TvizDS_pl006s {
 public:
  std::string ConvPartA() override;
  std::string ConvPartB() override;
  std::string ConvPartE() override;
  std::string ConvPartF() override;
  std::string ConvPartG() override;
  std::string ConvPartItens() override;
  std::string ConvPartL1() override;
  std::string ConvPartL2() override;
  std::string ConvPartQ() override;
  std::string ConvPartS() override;
  std::string ConvPartI() override;
  std::string ConvPartW() override;
  std::string ConvPartY() override;
  std::string ConvPartRef() override;
  std::string ConvExporta() override;
  std::string ConverterAuto() override;
  std::string ConvPartUB() override;

 protected:
  void AddDataSetsListaNFE() override;
  void AddDataSetsListaItemNFe() override;
  std::string IcmsMember(const std::string& aCst) override;
  // retirada/entrega from a field list, opened by an empty CNPJ when neither CNPJ nor CPF is there.
  std::string Place(const char* aGroup, const char* aTag, std::initializer_list<const char*> aFields);
};
VIZ_EMPTY_PACKAGE(TvizDS_pl008b, TvizDS_pl008a)
VIZ_EMPTY_PACKAGE(TvizDS_pl008c, TvizDS_pl008b)
VIZ_EMPTY_PACKAGE(TvizDS_pl008d, TvizDS_pl008c)
VIZ_EMPTY_PACKAGE(TvizDS_pl008e, TvizDS_pl008d)
VIZ_EMPTY_PACKAGE(TvizDS_pl008f, TvizDS_pl008e)
class TvizDS_pl008g : public TvizDS_pl008f {
 public:
  std::string ConvPartItens() override;
  std::string ConvPartL1() override;
  std::string ConvPartI() override;
  std::string ConvPartW() override;
  std::string convPartNA() override;

 protected:
  void AddDataSetsListaItemNFe() override;
};
VIZ_EMPTY_PACKAGE(TvizDS_pl008h, TvizDS_pl008g)
VIZ_EMPTY_PACKAGE(TvizDS_pl008i, TvizDS_pl008h)
VIZ_EMPTY_PACKAGE(TvizDS_pl008i1, TvizDS_pl008i)
VIZ_EMPTY_PACKAGE(TvizDS_pl008i2, TvizDS_pl008i1)

// Layout 4.00.
class TvizDS_pl009 : public TvizDS_pl008i2 {
 public:
  std::string ConvPartA() override;
  std::string ConvPartB() override;
  std::string ConvPartF() override;
  std::string ConvPartG() override;
  std::string ConvPartI() override;
  std::string ConvPartL1() override;
  std::string ConvPartN() override;
  std::string convPartNA() override;
  std::string ConvPartO() override;
  std::string ConvPartW() override;
  std::string ConvPartI80() override;
  std::string ConvPartK() override;
  std::string ConvPartYA01() override;
  std::string ConvPartYA() override;
  std::string ConvPartYB() override;
  std::string ConvPartZD() override;

 protected:
  void AddDataSetsListaNFE() override;
  void AddDataSetsListaItemNFe() override;
  // Feature switches of the later 4.00 packages, read by the shared writers.
  virtual bool HasBarra() const { return false; }    // pl_009g: cBarra, cBarraTrib, FCP/ST deson fields
  virtual bool HasPartFCP() const { return false; }  // pl_009i: FCP ST fields in ICMSPart
  virtual bool HasMono() const { return false; }     // pl_009k: monophasic fuel ICMS and totals
  virtual bool HasDeduz() const { return false; }    // pl_009m: indDeduzDeson, cBenefRBC, payment fields
  std::string IcmsVariant(const std::string& aTag);
};
class TvizDS_pl009g : public TvizDS_pl009 {
 public:
  std::string ConvPartR() override;
  std::string ConvPartT() override;

 protected:
  bool HasBarra() const override { return true; }
};
class TvizDS_pl009i : public TvizDS_pl009g {
 public:
  std::string ConvPartItens() override;

 protected:
  void AddDataSetsListaItemNFe() override;
  bool HasPartFCP() const override { return true; }
};
class TvizDS_pl009j : public TvizDS_pl009i {
 public:
  std::string ConvPartRef() override;
};
class TvizDS_pl009k : public TvizDS_pl009j {
 public:
  std::string ConvPartLA18() override;

 protected:
  void AddDataSetsListaItemNFe() override;
  bool HasMono() const override { return true; }
};
class TvizDS_pl009m : public TvizDS_pl009k {
 public:
  std::string ConvPartI05G() override;

 protected:
  void AddDataSetsListaItemNFe() override;
  bool HasDeduz() const override { return true; }
};
class TvizDS_pl009n : public TvizDS_pl009m {
 public:
  std::string ConvPartI05G() override;
};
VIZ_EMPTY_PACKAGE(TvizDS_pl009o, TvizDS_pl009n)

#undef VIZ_EMPTY_PACKAGE

// A new document dataset of the package's class.
std::unique_ptr<TvizNFeCustomDataSet> CreatePackage(vizNFeUtils::TVersaoEsquema aVersao);

}  // namespace vizNFeModel
