#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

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

// Several files in one call: each gets its bytes (a replaced one keeps its permissions) and no
// temporary file stays; a file that cannot be written is named, and none of the lot is replaced.
TEST(SaveFileBytes, SeveralFilesAtOnce) {
  TempDir tmp;
  rtl::SaveFileBytes(tmp.File("a.xml"), "ANTIGO");
  ASSERT_EQ(::chmod(tmp.File("a.xml").c_str(), 0600), 0);
  rtl::SaveFilesBytes({{tmp.File("a.xml"), "<a/>"}, {tmp.File("b.xml"), std::string(70000, 'b')}, {tmp.File("c"), ""}});
  EXPECT_EQ(rtl::LoadFileBytes(tmp.File("a.xml")), "<a/>");
  EXPECT_EQ(rtl::LoadFileBytes(tmp.File("b.xml")), std::string(70000, 'b'));
  EXPECT_EQ(rtl::LoadFileBytes(tmp.File("c")), "");
  struct stat st {};
  ASSERT_EQ(::stat(tmp.File("a.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  try {
    rtl::SaveFilesBytes({{tmp.File("a.xml"), "NOVO"}, {tmp.File("sem-pasta/x.txt"), "x"}, {tmp.File("d"), "d"}});
    ADD_FAILURE() << "written";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("sem-pasta/x.txt"), std::string::npos) << e.what();
  }
  EXPECT_EQ(rtl::LoadFileBytes(tmp.File("a.xml")), "<a/>");
  EXPECT_FALSE(rtl::FileExists(tmp.File("d")));
  std::vector<std::string> nomes;
  for (const auto& e : std::filesystem::directory_iterator(tmp.File(""))) nomes.push_back(e.path().filename());
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::string>{"a.xml", "b.xml", "c"}));
}

}  // namespace
