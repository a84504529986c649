#pragma once
// The document-dataset class of each NFC-e schema package: each derives from the package before it.
// What a package changed is kept in the writers' tables of TvizNFCeCustomDataSet, keyed by the
// package in force, so a class only names its package; the packages that changed nothing
// (pl_006p..pl_006r, pl_008b..pl_008f, pl_008i, pl_008i1, pl_009o) write as their parent does.
#include <memory>

#include "fiscalkit/nfce/TvizNFCeCustomDataSet.h"

namespace vizNFCeModel {

#define VIZ_NFCE_PACKAGE(Name, Parent, Versao)                                          \
  class Name : public Parent {                                                          \
   public:                                                                              \
    explicit Name(TVersaoEsquema aVersao = vizNFCeUtils::Versao) : Parent(aVersao) {} \
  };

class TvizDS_pl006n_NFCe : public TvizNFCeCustomDataSet {
 public:
  explicit TvizDS_pl006n_NFCe(TVersaoEsquema aVersao = vizNFCeUtils::pl_006n) : TvizNFCeCustomDataSet(aVersao) {}
};
VIZ_NFCE_PACKAGE(TvizDS_pl007a_NFCe, TvizDS_pl006n_NFCe, pl_007a)
VIZ_NFCE_PACKAGE(TvizDS_pl008a_NFCe, TvizDS_pl007a_NFCe, pl_008a)
VIZ_NFCE_PACKAGE(Tviz_pl008b_NFCe, TvizDS_pl008a_NFCe, pl_008b)
VIZ_NFCE_PACKAGE(Tviz_pl008c_NFCe, Tviz_pl008b_NFCe, pl_008c)
VIZ_NFCE_PACKAGE(Tviz_pl008d_NFCe, Tviz_pl008c_NFCe, pl_008d)
VIZ_NFCE_PACKAGE(Tviz_pl008e_NFCe, Tviz_pl008d_NFCe, pl_008e)
VIZ_NFCE_PACKAGE(Tviz_pl008f_NFCe, Tviz_pl008e_NFCe, pl_008f)
VIZ_NFCE_PACKAGE(Tviz_pl008g_NFCe, Tviz_pl008f_NFCe, pl_008g)
VIZ_NFCE_PACKAGE(Tviz_pl008h_NFCe, Tviz_pl008g_NFCe, pl_008h)
VIZ_NFCE_PACKAGE(Tviz_pl009_NFCe, Tviz_pl008h_NFCe, pl_009)
VIZ_NFCE_PACKAGE(Tviz_pl009g_NFCe, Tviz_pl009_NFCe, pl_009g)
VIZ_NFCE_PACKAGE(Tviz_pl009k_NFCe, Tviz_pl009g_NFCe, pl_009k)
VIZ_NFCE_PACKAGE(TvizDS_pl009m_NFCe, Tviz_pl009k_NFCe, pl_009m)
VIZ_NFCE_PACKAGE(TvizDS_pl009n_NFCe, TvizDS_pl009m_NFCe, pl_009n)
VIZ_NFCE_PACKAGE(TvizDS_pl009o_NFCe, TvizDS_pl009n_NFCe, pl_009o)

#undef VIZ_NFCE_PACKAGE

// A new document dataset of the package's class (pl_006q gives a TvizDS_pl006n_NFCe, pl_008i1 a
// Tviz_pl008h_NFCe, ...), writing the layout of that package.
std::unique_ptr<TvizNFCeCustomDataSet> CriarPacoteNFCe(TVersaoEsquema aVersao);

}  // namespace vizNFCeModel
