#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "TempDir.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/HalfWrite.h"

namespace {

// A file is read whole, whatever its size; one that cannot be opened or read raises the library's
// own error naming it and the reason. A folder used to escape as the stream library's English
// "basic_filebuf::underflow error reading the file" instead.
TEST(LoadFileBytes, ReadsWholeOrSaysWhichFileAndWhy) {
  TempDir tmp;
  const std::string grande(3 * 16384 + 7, 'x');
  rtl::SaveFilesBytes({{tmp.File("grande"), grande}, {tmp.File("vazio"), ""}});
  EXPECT_EQ(rtl::LoadFileBytes(tmp.File("grande")), grande);
  EXPECT_EQ(rtl::LoadFileBytes(tmp.File("vazio")), "");
  ASSERT_EQ(::mkdir(tmp.File("pasta").c_str(), 0700), 0);
  const struct {
    std::string path, message;
  } casos[] = {
      {tmp.File("nao-existe"), "Não foi possível abrir o arquivo \"" + tmp.File("nao-existe") + "\": " + std::strerror(ENOENT)},
      {tmp.File("pasta"), "Não foi possível ler o arquivo \"" + tmp.File("pasta") + "\": " + std::strerror(EISDIR)},
  };
  for (const auto& c : casos) {
    try {
      rtl::LoadFileBytes(c.path);
      ADD_FAILURE() << "read " << c.path;
    } catch (const rtl::EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    std::string bytes = "antes";
    bool aberto = true;
    EXPECT_NE(rtl::ReadFileBytes(c.path, bytes, &aberto), 0) << c.path;
    EXPECT_EQ(aberto, c.path == tmp.File("pasta"));
    EXPECT_EQ(bytes, "");
  }
}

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

// A private file (a key) is its owner's alone from its first byte, new or replacing a file that
// anyone could read; a plain save keeps the permissions of the file it replaces.
TEST(SaveFileBytes, APrivateFileIsItsOwnersAloneFromTheStart) {
  TempDir tmp;
  auto modo = [&](const std::string& nome) {
    struct stat st {};
    EXPECT_EQ(::stat(tmp.File(nome).c_str(), &st), 0) << nome;
    return st.st_mode & 07777;
  };
  rtl::SaveFileBytes(tmp.File("nova.key"), "chave", 0600);
  EXPECT_EQ(modo("nova.key"), 0600u);
  rtl::SaveFileBytes(tmp.File("antiga.key"), "aberta");
  ASSERT_EQ(::chmod(tmp.File("antiga.key").c_str(), 0644), 0);
  rtl::SaveFileBytes(tmp.File("antiga.key"), "chave", 0600);
  EXPECT_EQ(modo("antiga.key"), 0600u);
  EXPECT_EQ(rtl::LoadFileBytes(tmp.File("antiga.key")), "chave");
  rtl::SaveFileBytes(tmp.File("antiga.key"), "de novo");
  EXPECT_EQ(modo("antiga.key"), 0600u);
}

// A process killed while writing left its temporary file behind for good (after 25 kills, dozens
// of them among the recipient files). The next process's first write into the folder removes those
// that nobody writes any more; a file a live writer holds, a file just made, and other files stay.
TEST(SaveFileBytes, TemporaryFilesOfADeadWriterAreRemoved) {
  TempDir tmp;
  auto criar = [&](const std::string& nome, bool antigo) {
    std::ofstream(tmp.File(nome)) << "meio arquivo";  // not through the writer: its first write sweeps
    if (antigo) {
      const timespec t[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
      ::utimensat(AT_FDCWD, tmp.File(nome).c_str(), t, 0);
    }
  };
  criar("b.pdf.tmp4242-7", true);   // its writer died an hour ago
  criar("c.pdf.tmp4243-8", true);   // a writer still holds it (below)
  criar("d.pdf.tmp4244-9", false);  // just made: its writer may not hold it yet
  criar("notas.tmp", true);         // not a temporary file of ours
  const int vivo = ::open(tmp.File("c.pdf.tmp4243-8").c_str(), O_RDONLY);
  ASSERT_GE(vivo, 0);
  ASSERT_EQ(::flock(vivo, LOCK_EX), 0);
  rtl::SaveFileBytes(tmp.File("a.xml"), "<a/>");
  ::close(vivo);
  std::vector<std::string> nomes;
  for (const auto& e : std::filesystem::directory_iterator(tmp.File(""))) nomes.push_back(e.path().filename());
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::string>{"a.xml", "c.pdf.tmp4243-8", "d.pdf.tmp4244-9", "notas.tmp"}));
}

// A file written only where none is: the whole file appears at once, another writer's file is
// never replaced, and nothing temporary stays.
TEST(SaveFileBytes, IfAbsentNeverReplaces) {
  TempDir tmp;
  EXPECT_TRUE(rtl::SaveFileBytesIfAbsent(tmp.File("boleto.pdf"), "%PDF-1"));
  EXPECT_FALSE(rtl::SaveFileBytesIfAbsent(tmp.File("boleto.pdf"), "%PDF-2"));
  EXPECT_EQ(rtl::LoadFileBytes(tmp.File("boleto.pdf")), "%PDF-1");
  int arquivos = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.File(""))) ++arquivos;
  EXPECT_EQ(arquivos, 1);
  EXPECT_THROW(rtl::SaveFileBytesIfAbsent(tmp.File("sem-pasta/x.pdf"), "x"), rtl::EFCreateError);
}

}  // namespace
