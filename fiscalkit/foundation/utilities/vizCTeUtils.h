#pragma once
// The CT-e utilities as one class: the path, key, code, version-text and XML-text routines of the
// CT-e family, each written in its own unit, called as TvizCTEUtils::Routine(...).
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"

namespace vizCTeUtils {

// Every CT-e utility routine as a class function (CalculaChave, PossuiSomenteNros,
// VersaoManualToStr, GetValueTag, ExpandPath ...).
class TvizCTEUtils : public TvizCTEUtilsPaths,
                     public TvizCTEUtilsChave,
                     public TvizCTEUtilsCodigos,
                     public TvizCTEUtilsVersoes,
                     public TvizCTEUtilsXml {};

}  // namespace vizCTeUtils
