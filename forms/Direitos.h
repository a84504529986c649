#pragma once
// The user's rights on the screen being opened, as the database's session package answers them.
namespace Direitos {

// True means denied.
struct TDireitos {
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
};

// Runs the rights query on a temporary query on "Data_Base" (freed in every case); each right is
// denied when its column equals 1. Database failures raise.
TDireitos Le();

}  // namespace Direitos
