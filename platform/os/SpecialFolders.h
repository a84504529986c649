#pragma once
// The user's special folders on this system: the XDG user folders (as ~/.config/user-dirs.dirs
// names them, so a Portuguese desktop's "~/Documentos" is found) and the XDG base folders.
#include <string>

namespace os {

// The folders callers ask for.
enum class TSpecialFolder {
  Desktop,        // XDG_DESKTOP_DIR
  Documents,      // XDG_DOCUMENTS_DIR
  Download,       // XDG_DOWNLOAD_DIR
  Config,         // $XDG_CONFIG_HOME, ~/.config
  Data,           // $XDG_DATA_HOME, ~/.local/share
  CommonAppData,  // /var/lib
  System          // /usr/bin
};

// The folder's path, with the fallback given for a user folder that neither the environment nor
// user-dirs.dirs names (xdg-user-dirs itself uses the home folder, and "~/Desktop" for the
// desktop). The user folders and the base folders are empty when there is no home folder.
std::string SpecialFolder(TSpecialFolder folder, const std::string& fallback);
// As above, with xdg-user-dirs' own fallbacks.
std::string SpecialFolder(TSpecialFolder folder);

}  // namespace os
