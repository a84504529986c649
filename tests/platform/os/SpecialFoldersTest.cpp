// Special folders from the XDG user folders of the session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/os/SpecialFolders.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// Sets (or, with no value, removes) an environment variable for the test's scope.
class ScopedEnv {
 public:
  // The old value is copied into old_ before the variable changes, because the pointer from getenv
  // may no longer hold after setenv or unsetenv. name_ keeps only the pointer, so the name must
  // outlive the object; the string literals passed in this test do.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  // A variable that was absent before is removed again, not left set to an empty text. Nested
  // scopes unwind in reverse order, so an inner override gives way to the outer setting.
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(SpecialFolders, UserFoldersComeFromUserDirsDirs) {
  TempDir home;
  const std::string h = home.File("usuario");
  // Clearing these variables keeps the session that runs the test from supplying its own folders.
  ScopedEnv envHome("HOME", h), config("XDG_CONFIG_HOME", std::nullopt), docs("XDG_DOCUMENTS_DIR", std::nullopt),
      desk("XDG_DESKTOP_DIR", std::nullopt), down("XDG_DOWNLOAD_DIR", std::nullopt),
      data("XDG_DATA_HOME", std::nullopt);
  using os::TSpecialFolder;
  // Without the file: xdg-user-dirs' own fallbacks.
  EXPECT_EQ(os::SpecialFolder(TSpecialFolder::Documents), h);
  EXPECT_EQ(os::SpecialFolder(TSpecialFolder::Desktop), h + "/Desktop");
  std::filesystem::create_directories(h + "/.config");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next lookup. The lines also try a comment, leading blanks and a CR LF ending.
  std::ofstream(h + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                  "XDG_DESKTOP_DIR=\"$HOME/Área de Trabalho\"\n"
                                                  "  XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n"
                                                  "XDG_DOWNLOAD_DIR=\"/dados/Downloads\"\r\n"
                                                  "XDG_MUSIC_DIR=\"Musica\"\n";  // relative: not valid
  EXPECT_EQ(os::SpecialFolder(TSpecialFolder::Documents), h + "/Documentos");
  EXPECT_EQ(os::SpecialFolder(TSpecialFolder::Desktop), h + "/Área de Trabalho");
  EXPECT_EQ(os::SpecialFolder(TSpecialFolder::Download), "/dados/Downloads");
  EXPECT_EQ(os::SpecialFolder(TSpecialFolder::Config), h + "/.config");
  EXPECT_EQ(os::SpecialFolder(TSpecialFolder::Data), h + "/.local/share");
  {
    // The environment wins over the file.
    ScopedEnv over("XDG_DOCUMENTS_DIR", "/srv/docs");
    EXPECT_EQ(os::SpecialFolder(TSpecialFolder::Documents), "/srv/docs");
  }
  {
    // The override above has ended, so XDG_DOCUMENTS_DIR is unset again and no source is left for
    // the folder.
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(os::SpecialFolder(TSpecialFolder::Documents), "");
  }
}
