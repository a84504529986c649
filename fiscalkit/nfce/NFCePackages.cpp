#include "fiscalkit/nfce/NFCePackages.h"

namespace vizNFCeModel {

using namespace vizNFCeUtils;

std::unique_ptr<TvizNFCeCustomDataSet> CriarPacoteNFCe(TVersaoEsquema aVersao) {
  // A package that changed nothing is written by its parent's class, with its own version (the
  // version only picks the parent's layout, which is the same).
  switch (aVersao) {
    case pl_006n:
    case pl_006p:
    case pl_006q:
    case pl_006r: return std::make_unique<TvizDS_pl006n_NFCe>(aVersao);
    case pl_007a: return std::make_unique<TvizDS_pl007a_NFCe>();
    case pl_008a: return std::make_unique<TvizDS_pl008a_NFCe>();
    case pl_008b: return std::make_unique<Tviz_pl008b_NFCe>();
    case pl_008c: return std::make_unique<Tviz_pl008c_NFCe>();
    case pl_008d: return std::make_unique<Tviz_pl008d_NFCe>();
    case pl_008e: return std::make_unique<Tviz_pl008e_NFCe>();
    case pl_008f: return std::make_unique<Tviz_pl008f_NFCe>();
    case pl_008g: return std::make_unique<Tviz_pl008g_NFCe>();
    case pl_008h:
    case pl_008i:
    case pl_008i1: return std::make_unique<Tviz_pl008h_NFCe>(aVersao);
    case pl_009: return std::make_unique<Tviz_pl009_NFCe>();
    case pl_009g: return std::make_unique<Tviz_pl009g_NFCe>();
    case pl_009k: return std::make_unique<Tviz_pl009k_NFCe>();
    case pl_009m: return std::make_unique<TvizDS_pl009m_NFCe>();
    case pl_009n: return std::make_unique<TvizDS_pl009n_NFCe>();
    case pl_009o: return std::make_unique<TvizDS_pl009o_NFCe>();
  }
  return nullptr;
}

}  // namespace vizNFCeModel
