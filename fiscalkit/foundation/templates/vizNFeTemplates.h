#pragma once
// The built-in message templates of the NF-e component (manual versions 5.0a and 6.0): request
// bodies, events, recipient-file wrappers, the signature skeleton and the SOAP 1.2 envelopes of
// the tax authority's web services, per state and manual version. A template is a format
// pattern: the caller fills its "%s" (and, in "consulta_nfdestinadas.xml", "%d") in order.
#include <string>
#include <vector>

#include "fiscalkit/foundation/TNFeData.h"
#include "fiscalkit/foundation/VersionTexts.h"

namespace vizNFeTemplates {

using vizNFe::TNFeData;
using vizNFeUtils::TVersaoManual;

// The NF-e template store: stateless, safe to call from any thread.
class TvizNFeTemplates {
 public:
  // The template of that name (any case) for the manual version and state ("AN" for the national
  // environment; any other text, lower case included, takes the common texts); empty when the
  // name is not in the catalogue. aNFeData may be null (then "pedido_consultacadastro.soap"
  // takes its default form).
  static std::string LoadTemplate(TVersaoManual aVersaoManual, const std::string& aUF, const std::string& aNomeTemplate,
                                  const TNFeData* aNFeData = nullptr);
  // Every name of the catalogue, in the order they are compared.
  static const std::vector<std::string>& NomesTemplates();
};

}  // namespace vizNFeTemplates
