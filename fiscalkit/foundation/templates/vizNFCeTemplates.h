#pragma once
// The built-in message templates of the NFC-e component: request bodies, events, recipient-file
// wrappers, the validation skeletons, the state integrator's documents and the SOAP 1.2
// envelopes, per state and manual version. A template is a format pattern ("%s" in order).
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"

namespace vizNFCeTemplates {

using vizNFCeUtils::TVersaoManual;

// The NFC-e template store: stateless, safe to call from any thread.
class TvizNFCeTemplates {
 public:
  // The template of that name (any case) for the manual version and state ("AN" and "CE" have
  // texts of their own; any other text, lower case included, takes the common texts); empty
  // when the name is not in the catalogue.
  static std::string LoadTemplate(TVersaoManual aVersaoManual, const std::string& aUF,
                                  const std::string& aNomeTemplate);
  // Every name of the catalogue, in the order they are compared.
  static const std::vector<std::string>& NomesTemplates();
};

}  // namespace vizNFCeTemplates
