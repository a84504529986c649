#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempDir.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/HalfWrite.h"

namespace {

// A file is replaced whole or not at all, keeps its permissions, and a write that cannot be done
// says which file.
TEST(SaveFileBytes, ReplacesWholeOrNotAtAll) {
  TempDir tmp;
  const std::string path = tmp.File("dados.txt");
  rtl::SaveFileBytes(path, "ANTIGO");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(test_support::OldFileSurvivesHalfWrites(path, [&] { rtl::SaveFileBytes(path, std::string(100000, 'n')); }),
            "");
  rtl::SaveFileBytes(path, "NOVO");
  EXPECT_EQ(rtl::LoadFileBytes(path), "NOVO");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  try {
    rtl::SaveFileBytes(tmp.File("sem-pasta/x.txt"), "x");
    ADD_FAILURE() << "written";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("sem-pasta/x.txt"), std::string::npos) << e.what();
  }
}

}  // namespace
