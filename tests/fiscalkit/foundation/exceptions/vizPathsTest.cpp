/*
 * Pins how Windows-style folder names become Linux paths, how files and folders are found, read
 * and written, and where the NF-e, NFC-e, CT-e and MDF-e helpers differ. Drive mappings and the
 * host folder are shared state, so tests that depend on them begin with a TempDir or an explicit
 * reset, and then expect relative paths under tmp.Path(). Failures are checked by exception class
 * and often by message, since each family raises its own types.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/support/HalfWrite.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ScopedLocale.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizCTeUtils.h"

namespace {

TEST(vizPaths, MapPathTurnsWindowsFormsIntoLinuxPaths) {
  TempDir tmp;
  // Registered as "d" but looked up below as both "D:" and "d:", so the drive letter's case must
  // not matter.
  vizPaths::SetDriveRoot('d', "/srv/dados");
  vizPaths::SetNetworkRoot("/mnt/rede");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"D:\\NFe\\Logs\\", "/srv/dados/NFe/Logs/"},
      {"d:/NFe/x.xml", "/srv/dados/NFe/x.xml"},
      {"C:\\Temp", "/Temp"},  // unmapped drive: from the root
      {"\\\\servidor\\nfe\\a.xml", "/mnt/rede/servidor/nfe/a.xml"},
      {"Templates\\Vm60\\", "Templates/Vm60/"},
      {"/var/tmp/x", "/var/tmp/x"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(vizPaths::MapPath(in), out) << in;
}

// Links are judged by their target: one to a folder counts, one to a file or to nothing does not.
// A trailing "/" neither spoils a real folder nor turns a file into one.
TEST(vizPaths, DirectoryExistsOnlyForUsableFolders) {
  TempDir tmp;
  const std::string file = tmp.Write("a.txt", "x");
  std::filesystem::create_directories(tmp.Path() + "pasta");
  // The target "sumiu" is never created, which makes this a dangling link.
  std::filesystem::create_symlink(tmp.Path() + "sumiu", tmp.Path() + "link");
  std::filesystem::create_directory_symlink(tmp.Path() + "pasta", tmp.Path() + "linkbom");
  std::filesystem::create_symlink(file, tmp.Path() + "linkarquivo");
  const std::pair<std::string, bool> casos[] = {
      {tmp.Path() + "pasta", true},        {tmp.Path() + "pasta/", true},      {tmp.Path() + "linkbom", true},
      {tmp.Path() + "linkbom/", true},     {"/", true},                        {file, false},
      {file + "/", false},                 {tmp.Path() + "linkarquivo", false}, {tmp.Path() + "nada", false},
      {tmp.Path() + "nada/", false},       {tmp.Path() + "link", false},       {"", false},
  };
  for (const auto& [caminho, pasta] : casos) EXPECT_EQ(vizPaths::vizDirectoryExists(caminho), pasta) << caminho;
  if (::geteuid() != 0) {  // root may enter any folder
    std::filesystem::create_directories(tmp.Path() + "fechada");
    std::filesystem::permissions(tmp.Path() + "fechada", std::filesystem::perms::none);
    // The folder is on disk but cannot be entered, and that counts as not existing.
    EXPECT_FALSE(vizPaths::vizDirectoryExists(tmp.Path() + "fechada"));
    // Access is given back so that the TempDir destructor can list and remove the folder.
    std::filesystem::permissions(tmp.Path() + "fechada", std::filesystem::perms::owner_all);
  }
}

TEST(vizPaths, IncluirBarraFinalPerFamily) {
  TempDir tmp;
  // The existing folder is the TempDir path with its trailing "/" cut off, so there is a delimiter
  // to add.
  std::string missing = tmp.Path() + "falta", existing = tmp.Path().substr(0, tmp.Path().size() - 1);
  std::string a = missing, b = missing, c = existing;
  vizNFCeUtils::IncluirBarraFinal(a);
  vizNFeUtils::IncluirBarraFinal(b);
  vizNFeUtils::IncluirBarraFinal(c);
  EXPECT_EQ(a, missing + "/");
  EXPECT_EQ(b, missing) << "the NF-e copy looks at the disk";
  EXPECT_EQ(c, existing + "/");
}

// The four families must agree on "Templates\": anchored at the host folder, backslash turned into
// "/", although no such folder is on disk.
TEST(vizPaths, ExpandPathAnchorsRelativePathsAtTheHostFolder) {
  TempDir tmp;
  EXPECT_EQ(vizNFCeUtils::ExpandPath("Templates\\"), tmp.Path() + "Templates/");
  EXPECT_EQ(vizCTeUtils::TvizCTEUtils::ExpandPath("Templates\\"), tmp.Path() + "Templates/");
  EXPECT_EQ(vizMDFeUtils::ExpandPath("Templates\\"), tmp.Path() + "Templates/");
  EXPECT_EQ(vizNFeUtils::ExpandPath("Templates\\"), tmp.Path() + "Templates/");
  // Made before the call because the NF-e helper adds the delimiter only to a folder it finds on
  // disk.
  std::filesystem::create_directories(tmp.Path() + "Schemas");
  EXPECT_EQ(vizNFeUtils::ExpandPath("Schemas"), tmp.Path() + "Schemas/") << "an existing folder gets its delimiter";
  tmp.Write("a.ini", "");
  EXPECT_EQ(vizCTeUtils::TvizCTEUtils::ExpandPath("a.ini"), tmp.Path() + "a.ini");
  EXPECT_EQ(vizNFeUtils::ExpandPath(""), "");
  // The network root lies under the host folder with an extra "net/", so a path anchored at the
  // host instead of the network root would not match.
  vizPaths::SetNetworkRoot(tmp.Path() + "net");
  EXPECT_EQ(vizNFeUtils::ExpandPath("\\\\srv\\x"), tmp.Path() + "net/srv/x") << "network paths stay as written";
}

TEST(vizPaths, SchemasAreInTheHostFolderOrBesideTheBinary) {
  // Clears whatever host folder is still set; the TempDir comes later because it would set one
  // again.
  vizPaths::ResetMappings();
  // No host folder set: beside the binary holding the kit (this test program, which links it).
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(vizPaths::SchemasDir(), exe.substr(0, exe.find_last_of('/') + 1) + "schemas/");
  TempDir tmp;
  EXPECT_EQ(vizPaths::SchemasDir(), tmp.Path() + "schemas/");
}

// Where the user's data folder could not be made or written, the working folder was answered all
// the same, and the first file written in it failed with "No such file or directory".
TEST(vizPaths, AWorkingFolderThatCannotBeMadeOrWrittenIsToldWithItsCause) {
  namespace fs = std::filesystem;
  // Reading and entering stay allowed but writing does not, for the owner and for others, since
  // the check below runs under a different user.
  const fs::perms leitura =
      fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec;
  struct Caso {
    const char* nome;
    std::function<void(const std::string&)> preparar;  // the data folder
    std::string mensagem;                              // before the working folder's name
    const char* causa;
  };
  // Each row stops WorkDir at a different step. In the first, "korda" cannot be made inside a
  // read-only folder; in the second, its parent is a plain file; in the third it already exists
  // but refuses writes, so the message changes from creating to writing.
  const Caso casos[] = {
      {"a read-only data folder", [&](const std::string& d) { fs::create_directories(d), fs::permissions(d, leitura); },
       "Não foi possível criar a pasta de trabalho ", "Permission denied"},
      {"a file in the data folder's place", [](const std::string& d) { std::ofstream(d) << "x"; },
       "Não foi possível criar a pasta de trabalho ", "Not a directory"},
      {"a read-only working folder",
       [&](const std::string& d) { fs::create_directories(d + "/korda"), fs::permissions(d + "/korda", leitura); },
       "Não foi possível gravar na pasta de trabalho ", "Permission denied"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TempDir tmp;
    const std::string instalacao = tmp.Path() + "instalacao/", dados = tmp.Path() + "dados";
    fs::create_directories(instalacao);
    // A read-only installation folder as host makes WorkDir turn to the user's data folder, which
    // is the one the row has broken.
    fs::permissions(instalacao, leitura);
    vizPaths::SetHostDir(instalacao);
    caso.preparar(dados);
    const test_support::PastaDosUsuarios acesso(tmp.Path());
    // GTEST_SKIP returns from the whole test, so the remaining rows are not tried either.
    if (!acesso.Alcancavel()) GTEST_SKIP() << "another user cannot reach the test's temporary folder";
    // The result is a text in both outcomes: an exception raised inside comes back as "ERRO: " and
    // its message, which is what the comparison expects.
    const std::string r = test_support::ComoUsuario(test_support::kUsuarioA, {{"XDG_DATA_HOME", dados}}, [] {
      // A Brazilian locale is requested, yet the expected cause is still the English system text.
      const test_support::ScopedLocale ptBr({"pt_BR.UTF-8", "pt_BR.utf8"});
      return vizPaths::WorkDir();
    });
    EXPECT_EQ(r, "ERRO: " + caso.mensagem + dados + "/korda/: " + caso.causa);
    // The parent comes before its child so that each can be reached, and the is_directory test
    // passes over a plain file or a folder the row never made. Without write access restored, a
    // TempDir run by an ordinary user could not remove the contents.
    for (const std::string& p : {instalacao, dados, dados + "/korda"})
      if (fs::is_directory(p)) fs::permissions(p, fs::perms::owner_all);
  }
}

TEST(vizPaths, GetActualDirRaisesForAVanishedHostFolder) {
  TempDir tmp;
  // Given without a trailing "/" and never created; the message below shows the name with the
  // delimiter added.
  vizPaths::SetHostDir(tmp.Path() + "sumiu");
  try {
    vizCTeUtils::TvizCTEUtils::GetActualDir();
    FAIL();
  } catch (const vizCTe::EvizCTeDirNotFoundException& e) {
    EXPECT_EQ(e.Message(), "Não foi possível encontrar o Diretório Atual: " + tmp.Path() + "sumiu/");
  }
  EXPECT_THROW(vizNFeUtils::GetActualDir(), vizNFe::EvizNFeDirNotFoundException);
  EXPECT_THROW(vizCTeUtils::GetDiretorioAplicacao(), vizCTe::EvizCTeDirNotFoundException);
  EXPECT_THROW(vizNFCeUtils::GetActualDir(), vizNFCe::EvizNFCeDirNotFoundException);
  // Last: the MDF-e exception creates its log folder, which is the host folder here.
  EXPECT_THROW(vizMDFeUtils::GetActualDir(), vizMDFe::EvizMDFeDirNotFoundException);
}

// Cuts the path from the version folder onward, so "/x/Templates/Vm60/Danfce" becomes
// "/x/Templates/". The version name matches in either case and with a letter after the number;
// "Outra" is no version, so that path only gains its delimiter.
TEST(vizPaths, RemoverPastaVersaoManual) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.Path() + "Templates/vm50a/Danfe");
  std::string nfe = tmp.Path() + "Templates\\vm50a\\Danfe";
  vizNFeUtils::RemoverPastaVersaoManual(nfe);
  EXPECT_EQ(nfe, tmp.Path() + "Templates/");
  const std::vector<std::pair<std::string, std::string>> nfce = {
      {"/x/Templates/Vm60/Danfce", "/x/Templates/"},
      {"/x/Templates/vm50a/Danfce", "/x/Templates/"},
      {"/x/Templates/VM50B/a", "/x/Templates/"},
      {"/x/Templates/Outra", "/x/Templates/Outra/"},
  };
  // Taken by value because the helper rewrites its argument in place and the table is const.
  for (auto [in, out] : nfce) {
    vizNFCeUtils::RemoverPastaVersaoManual(in);
    EXPECT_EQ(in, out);
  }
}

// Each character of the second argument separates on its own. Empty input gives no items at all,
// while a trailing delimiter gives a last empty one: "a;" has two.
TEST(vizPaths, SepararPorDelimitadores) {
  using V = std::vector<std::string>;
  EXPECT_EQ(vizPaths::SepararPorDelimitadores("", ";"), V{});
  EXPECT_EQ(vizPaths::SepararPorDelimitadores("a;;b", ";"), (V{"a", "", "b"}));
  EXPECT_EQ(vizPaths::SepararPorDelimitadores("a;b|c", ";|"), (V{"a", "b", "c"}));
  EXPECT_EQ(vizPaths::SepararPorDelimitadores("a;", ";"), (V{"a", ""}));
}

// SetText completes the text with a final delimiter when it lacks one, so "um;dois" is kept as
// "um;dois;". Items count from 1, and an index of 0 or past the end answers "" instead of raising.
TEST(vizPaths, StringParseItems) {
  vizPaths::TvizStringParse p;
  p.SetText("um;dois");
  EXPECT_EQ(p.Text(), "um;dois;");
  EXPECT_EQ(p.Count(), 2);
  EXPECT_EQ(p.GetItem(1), "um");
  EXPECT_EQ(p.GetItem(2), "dois");
  EXPECT_EQ(p.GetItem(3), "");
  EXPECT_EQ(p.GetItem(0), "");
  p.SetDelimiter("|");
  // This text already ends with the delimiter, so it has three items and not four, the empty
  // middle one included.
  p.SetText("a||c|");
  EXPECT_EQ(p.Count(), 3);
  EXPECT_EQ(p.GetItem(2), "");
  EXPECT_EQ(p.GetItem(3), "c");
}

// Exactly four numbers, none negative; 99999999999 is refused although it is all digits, being too
// large for a 32-bit integer.
TEST(vizPaths, ValidarNumeroVersao) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"4.0.1.12", true},           {"0.0.0.0", true},    {"1.2.3", false},
      {"1.2.-3.4", false},          {"1.2.3.4.5", false}, {"1.a.3.4", false},
      {"1.2.3.99999999999", false}, {"", false}};
  for (const auto& [v, ok] : cases) EXPECT_EQ(vizPaths::ValidarNumeroVersao(v), ok) << v;
}

// The accepted values run from 0 to 4, and 5 and -1 are the nearest ones outside at either end.
TEST(vizPaths, SpecialFoldersOutsideTheRangeRaise) {
  TempDir tmp;
  try {
    vizCTeUtils::TvizCTEUtils::GetDiretoriosEspeciais(5);
    FAIL();
  } catch (const vizCTe::EvizCTeException& e) {
    EXPECT_EQ(e.Message(), "Valor inesperado 5. Utilize: 0,1,2,3 ou 4");
  }
  EXPECT_THROW(vizMDFeUtils::GetDiretoriosEspeciais(-1), vizMDFe::EvizMDFeException);
  EXPECT_FALSE(vizMDFeUtils::GetDiretoriosEspeciais(3).empty());
}

// The mask ignores case, so "a.XML" matches "*.xml". Files come in name order although b.xml was
// written first, and those of a subfolder follow only when the recursive flag is true.
TEST(vizPaths, ListarArquivosFilesFirstThenSubfolders) {
  TempDir tmp;
  tmp.Write("xml/b.xml", "");
  tmp.Write("xml/a.XML", "");
  tmp.Write("xml/c.txt", "");
  tmp.Write("xml/sub/d.xml", "");
  rtl::TStringList plain, deep;
  vizNFeUtils::ListarArquivos(tmp.Path() + "xml", "*.xml", false, "", plain);
  vizCTeUtils::TvizCTEUtils::ListarArquivos(tmp.Path() + "xml", "*.xml", true, "", deep);
  const std::string base = tmp.Path() + "xml/";
  EXPECT_EQ(plain.Lines(), (std::vector<std::string>{base + "a.XML", base + "b.xml"}));
  EXPECT_EQ(deep.Lines(), (std::vector<std::string>{base + "a.XML", base + "b.xml", base + "sub/d.xml"}));
  try {
    vizNFeUtils::ListarArquivos(tmp.Path() + "nada", "*", false, "", plain);
    FAIL();
  } catch (const vizNFe::EvizNFeException& e) {
    // rfind with position 0 tests for a prefix, so the rest of the message stays free to vary.
    EXPECT_EQ(e.Message().rfind("Não foi possível percorrer os arquivos das pastas ", 0), 0u);
  }
}

TEST(vizPaths, WholeFiles) {
  TempDir tmp;
  vizCTeUtils::TvizCTEUtils::SaveToFile("ação", tmp.Path() + "f.txt");
  EXPECT_EQ(vizCTeUtils::TvizCTEUtils::LoadFromFile(tmp.Path() + "f.txt"), "ação");
  vizCTeUtils::TvizCTEUtils::SaveToFile("x", "");  // no file name: nothing happens
  // An empty answer means that the old content survived a write broken off half way; any other
  // text appears in the failure output.
  EXPECT_EQ(test_support::OldFileSurvivesHalfWrites(
                tmp.Path() + "f.txt",
                [&] { vizCTeUtils::TvizCTEUtils::SaveToFile(std::string(100000, 'n'), tmp.Path() + "f.txt"); }),
            "");
  EXPECT_THROW(vizPaths::LoadFromFile(tmp.Path() + "nada"), rtl::EFOpenError);
  // Czro pads with zeros on the left up to the width and never cuts, so a longer text comes back
  // whole.
  EXPECT_EQ(vizCTeUtils::TvizCTEUtils::Czro("12", 5), "00012");
  EXPECT_EQ(vizCTeUtils::TvizCTEUtils::Czro("123456", 5), "123456");
}

// The scheme is optional and its case is ignored, but a dot with something after it is required,
// which is why "a." fails.
TEST(vizPaths, ValidarURL) {
  const std::vector<std::pair<std::string, bool>> cases = {{"http://www.sefaz.mt.gov.br/nfce/consultanfce", true},
                                                           {"HTTPS://nfce.sefaz.ba.gov.br", true},
                                                           {"www.fazenda.pr.gov.br", true},
                                                           {"sem ponto", false},
                                                           {"", false},
                                                           {"a.", false}};
  for (const auto& [u, ok] : cases) EXPECT_EQ(vizNFCeUtils::ValidarURL(u), ok) << u;
}

}  // namespace
