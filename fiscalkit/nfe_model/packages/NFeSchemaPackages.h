#pragma once
// The document dataset of every NF-e schema package (pl_005a .. pl_009o): one writer driven by the
// package's row of the package table — its layout (1.10, 2.00, 3.10, 4.00) and what the package
// added to it. The base dataset writes layout 1.10; this writer writes what the later layouts changed.
#include <memory>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/nfe_model/TvizNFeCustomDataSet.h"

namespace vizNFeModel {

// The layouts of the packages.
enum class TLeiauteNFe { l110, l200, l310, l400 };

// What a package writes beyond its layout's first package (flags of TPacoteNFe::recursos).
enum TRecursoNFe : unsigned {
  rcIcms110 = 1u << 0,   // pl_005c: the 1.10 ICMS members
  rcComb = 1u << 1,      // pl_005c: ICMSComb of the fuel group
  rcPis33 = 1u << 2,     // pl_005f, pl_006g: PIS and COFINS of the 33-code CST list, always written
  rcTotTrib = 1u << 3,   // pl_006r: the approximate tax (vTotTrib) first in imposto and in the totals
  rcFci = 1u << 4,       // pl_006s: nFCI of the product
  rcUFDest = 1u << 5,    // pl_008g: CEST, fuel pump closing, the destination-state ICMS and its totals
  rcBarra = 1u << 6,     // pl_009g: cBarra, cBarraTrib, FCP deferral, ST relief, PISST/COFINSST sums
  rcPartFCP = 1u << 7,   // pl_009i: FCP ST fields in ICMSPart
  rcObsItem = 1u << 8,   // pl_009i: the item's observations (group V01)
  rcRefSig = 1u << 9,    // pl_009j: refNFeSig
  rcMono = 1u << 10,     // pl_009k: monophasic fuel ICMS, its totals and the fuel origins
  rcDeduz = 1u << 11,    // pl_009m: indDeduzDeson, cBenefRBC, payment fields, presumed credit
  rcGCred = 1u << 12,    // pl_009n: the presumed credit inside gCred
};

// One row of the package table.
struct TPacoteNFe {
  vizNFeUtils::TVersaoEsquema versao;
  TLeiauteNFe leiaute;
  unsigned recursos;
};

// The row of a package (the last package's row for a value outside the enumeration).
const TPacoteNFe& PacoteNFe(vizNFeUtils::TVersaoEsquema aVersao);

class TvizNFePacote : public TvizNFeCustomDataSet {
 public:
  explicit TvizNFePacote(const TPacoteNFe& aPacote) : pacote_(aPacote) {}
  const TPacoteNFe& Pacote() const { return pacote_; }

  void ConverterAuto(std::string& aOut) override;
  void ConvPartA(std::string& aOut) override;
  void ConvPartB(std::string& aOut) override;
  void ConvPartC(std::string& aOut) override;
  void ConvPartE(std::string& aOut) override;
  void ConvPartF(std::string& aOut) override;
  void ConvPartG(std::string& aOut) override;
  void ConvPartItens(std::string& aOut) override;
  void ConvPartI(std::string& aOut) override;
  void ConvPartL1(std::string& aOut) override;
  void ConvPartL2(std::string& aOut) override;
  void ConvPartN(std::string& aOut) override;
  void ConvPartO(std::string& aOut) override;
  void ConvPartQ(std::string& aOut) override;
  void ConvPartR(std::string& aOut) override;
  void ConvPartS(std::string& aOut) override;
  void ConvPartT(std::string& aOut) override;
  void ConvPartW(std::string& aOut) override;
  void ConvPartX(std::string& aOut) override;
  void ConvPartZ(std::string& aOut) override;
  void ConvPartRef(std::string& aOut) override;
  void ConvPartICMSComb(std::string& aOut, TXmlDataSetNFe* aComb) override;
  void ConvExporta(std::string& aOut) override;
  void ConvPartUB(std::string& aOut) override;
  void convPartNA(std::string& aOut) override;
  void ConvPartI80(std::string& aOut) override;
  void ConvPartK(std::string& aOut) override;
  void ConvPartYA01(std::string& aOut) override;
  void ConvPartYA(std::string& aOut) override;
  void ConvPartYB(std::string& aOut) override;
  void ConvPartZD(std::string& aOut) override;
  void ConvPartLA18(std::string& aOut) override;
  void ConvPartI05G(std::string& aOut) override;

 protected:
  void LoadDataSets() override;
  void AddDataSetsListaNFE() override;
  void AddDataSetsListaItemNFe() override;

 private:
  bool Tem(TRecursoNFe aRecurso) const { return (pacote_.recursos & aRecurso) != 0; }
  bool Antes(TLeiauteNFe aLeiaute) const { return pacote_.leiaute < aLeiaute; }
  bool E(TLeiauteNFe aLeiaute) const { return pacote_.leiaute == aLeiaute; }
  // PIS (group Q) or COFINS (group S) of the 33-code CST list.
  void PisCofins33(std::string& aOut, const char* aGroup);
  // The ICMS member of a CST in layouts 2.00 and 3.10 (nothing when unlisted).
  void IcmsMember(std::string& aOut, const std::string& aCst);
  // The ICMS member of a tag in layout 4.00.
  void IcmsVariant(std::string& aOut, const std::string& aTag);
  void IcmsV4(std::string& aOut);
  // retirada/entrega from a field list, opened by an empty CNPJ when neither CNPJ nor CPF is there.
  template <TFieldName... Fields>
  void Place(std::string& aOut, const char* aGroup, const char* aTag);
  // Every record of a repeated group as its field list, wrapped in aTag when one is given.
  template <TFieldName... Fields>
  void EachRecord(std::string& aOut, const char* aGroup, const char* aTag);
  // The total element: aIcmsTot is the template "<total><ICMSTot>...</ICMSTot>"; aIssqn310 adds the
  // 3.10 service fields.
  void Totals(std::string& aOut, const char* aIcmsTot, bool aIssqn310);
  void TotalsV4(std::string& aOut);

  const TPacoteNFe& pacote_;
};

// A new document dataset of the package.
std::unique_ptr<TvizNFeCustomDataSet> CreatePackage(vizNFeUtils::TVersaoEsquema aVersao);

}  // namespace vizNFeModel
