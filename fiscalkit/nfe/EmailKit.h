#pragma once
// The e-mail settings of a component as the kit's server takes them.
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizSettings.h"

namespace vizNFe {

// Pushes the component's SMTP settings into the kit's server before it mails.
void ConfigurarEmail(vizGov::TvizGovX& aGov, const vizSettings::TvizEmailSettingsBase& aEmail);

}  // namespace vizNFe
