#pragma once
// The user's rights on the screen being opened, as the database's session package answers them.
#include <string>

namespace Direitos {

// True means denied.
struct TDireitos {
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
};

// Names the screen to the session (KORDA.PKG_KORDA.SET_FORM with the form's name), then runs the
// rights query on a temporary query on "Data_Base" (freed in every case); each right is denied
// when its column equals 1. Database failures raise.
TDireitos Le(const std::string& form);

}  // namespace Direitos
