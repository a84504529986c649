// The file, shell, PDF and grid-export routines of U_KORDA and its text helpers.
#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frame/U_KORDA.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace fs = std::filesystem;

namespace {

// Makes a fresh directory for each object: the process id keeps parallel test runs apart, the
// counter keeps objects of one process apart. The destructor deletes the directory with its
// content, also when an exception ends the test.
class TempDir {
 public:
  TempDir()
      : path_(fs::temp_directory_path() /
              ("frame-arquivos-" + std::to_string(getpid()) + "-" + std::to_string(++counter_))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// Writes a PDF of A4 pages (595 by 842 points) with one stroke on each. The end point moves by i,
// so the pages differ.
void WritePdf(const std::string& path, int pages) {
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), 595, 842);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < pages; ++i) {
    cairo_move_to(cr, 50, 50);
    cairo_line_to(cr, 100 + i, 100);
    cairo_stroke(cr);
    cairo_show_page(cr);
  }
  // Cairo finishes the file when the last reference to the surface goes. The context holds one
  // too, so both must be released before the file is read.
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// Read by the qpdf program: its headers do not build as C++20 under clang (see korda_frame_pdf).
int PageCount(const std::string& path) {
  // The single quotes keep blanks in the path together in the shell. Every failure gives -1, which
  // no real page count can equal.
  FILE* p = popen(("qpdf --show-npages '" + path + "'").c_str(), "r");
  if (!p) return -1;
  int n = -1;
  if (std::fscanf(p, "%d", &n) != 1) n = -1;
  // A non-zero exit status discards even a number that was read.
  return pclose(p) == 0 ? n : -1;
}

TEST(U_KORDA_Arquivos, UneArquivosPDFKeepsEveryPageInOrder) {
  TempDir dir;
  WritePdf(dir / "a.pdf", 2);
  WritePdf(dir / "b.pdf", 3);
  std::string nome = "frame-unido-" + std::to_string(getpid()) + ".pdf";
  // The routine takes a bare file name and answers the full path in the temporary directory. The
  // pages add up: 2 + 3 = 5.
  std::string saida = U_KORDA::UneArquivosPDF({dir / "a.pdf", dir / "b.pdf"}, nome);
  EXPECT_EQ(saida, (fs::temp_directory_path() / nome).string());
  EXPECT_EQ(PageCount(saida), 5);
  // The same name again: the file is replaced and not extended, so it has 3 pages and not 8.
  saida = U_KORDA::UneArquivosPDF({dir / "b.pdf"}, nome);
  EXPECT_EQ(PageCount(saida), 3);
  fs::remove(saida);
  // A broken input is an error, and no path comes back.
  std::ofstream(dir / "ruim.pdf") << "not a pdf";
  EXPECT_THROW(U_KORDA::UneArquivosPDF({dir / "a.pdf", dir / "ruim.pdf"}, nome), rtl::Exception);
}

// Each refused character becomes one hyphen, with no merging: the closing *? gives two. Blanks,
// accents and a tab stay as they are.
TEST(U_KORDA_Arquivos, NomeArquivoValido) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"NF 1/2: *urgente*?", "NF 1-2- -urgente--"},
               {"a\"b<c>d\\e|f", "a-b-c-d-e-f"},
               {"Nota Fiscal nº 12.xml", "Nota Fiscal nº 12.xml"},
               {"tab\there", "tab\there"}};
  for (const auto& c : cases) EXPECT_EQ(U_KORDA::NomeArquivoValido(c.in), c.out);
}

TEST(U_KORDA_Arquivos, MissingFilesAndLibraries) {
  TempDir dir;
  EXPECT_FALSE(U_KORDA::AbreArquivo(dir / "nao-existe.pdf"));
  EXPECT_FALSE(U_KORDA::ImprimeArquivo(dir / "nao-existe.pdf"));
  EXPECT_FALSE(U_KORDA::BibliotecaCarregavel(dir / "nao-existe.so"));
  EXPECT_TRUE(U_KORDA::BibliotecaCarregavel("libc.so.6"));
  EXPECT_FALSE(U_KORDA::ExecutaComoAdministrador(dir / "nao-existe", ""));
  EXPECT_TRUE(U_KORDA::ExecutaComoAdministrador("true", "--ignored"));
  // A library that cannot be loaded: nothing is shown, whatever notify says (no driver: a
  // dialog would raise).
  U_KORDA::RegistraDLL("", dir / "nao-existe.so", true, true);
  // A loadable library without "DllRegisterServer" has nothing to register.
  auto driver = ui::ScriptedUiDriver::FromText("expect-message \"DLL libc.so.6 registrada com sucesso!\"\nanswer OK\n");
  ui::ScopedUiDriver scoped(driver);
  U_KORDA::RegistraDLL("", "libc.so.6", true, true);
  EXPECT_TRUE(driver->Finished());
}

TEST(U_KORDA_Arquivos, CaminhoRegsvr32LeavesTheSystemDirectoryCurrent) {
  // CaminhoRegsvr32 changes the current directory of the whole process and leaves it so. The old
  // one is saved here and restored below, or relative paths in later tests would start from the
  // wrong place.
  auto before = fs::current_path();
  EXPECT_EQ(U_KORDA::CaminhoRegsvr32(), "");
  EXPECT_EQ(fs::current_path().string(), U_KORDA::DiretorioSistema());
  fs::current_path(before);
  EXPECT_EQ(U_KORDA::PastaDadosComuns(), U_KORDA::PastaEspecial(35));
  EXPECT_EQ(U_KORDA::PastaEspecial(9999), "");
}

TEST(U_KORDA_Arquivos, PersonalDocumentsFollowTheDesktopsUserFolders) {
  TempDir home;
  const std::string h = home / "usuario";
  const char* oldHome = std::getenv("HOME");
  // A copy is needed, since setenv may invalidate the pointer that getenv gave.
  const std::string saved = oldHome ? oldHome : "";
  ::setenv("HOME", h.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  fs::create_directories(h + "/.config");
  // $HOME goes into the file literally, and PastaEspecial has to expand it. The Documentos folder
  // is never created: the answer follows the setting and not the disk.
  std::ofstream(h + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n";
  EXPECT_EQ(U_KORDA::PastaEspecial(0x0005), h + "/Documentos");
  ::setenv("HOME", saved.c_str(), 1);
}

TEST(U_KORDA_Arquivos, ExportaGridExcelByTheChosenExtension) {
  TempDir dir;
  // Declared before the source and the grid, so it is destroyed last, after the objects that point
  // to it.
  data::TClientDataSet cds;
  cds.FieldDefs().Add("UF", data::ftString, 2);
  cds.CreateDataSet();
  cds.AppendRecord({rtl::Variant("MS")});
  data::TDataSource src;
  src.SetDataSet(&cds);
  ui::TDBGrid grid(nullptr);
  grid.SetDataSource(&src);
  grid.CreateColumnsFromFields();

  // The extension is compared without regard to case, so XlSx passes. With csv the exception comes
  // after the file was chosen, and no file may be left behind.
  struct Case {
    std::string file;
    bool ok;
  } cases[] = {{dir / "Estados.XlSx", true}, {dir / "estados.xls", true}, {dir / "estados.csv", false}};
  for (const auto& c : cases) {
    auto driver = ui::ScriptedUiDriver::FromText(
        "choose-file " + c.file + "\n" + (c.ok ? "expect-message \"Exportação do grid concluída.\"\nanswer OK\n" : ""));
    ui::ScopedUiDriver scoped(driver);
    if (c.ok) {
      U_KORDA::ExportaGridExcel(grid);
      EXPECT_TRUE(fs::exists(c.file)) << c.file;
    } else {
      try {
        U_KORDA::ExportaGridExcel(grid);
        ADD_FAILURE() << "no exception";
      } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Extensão de arquivo não suportada!");
      }
      EXPECT_FALSE(fs::exists(c.file));
    }
    EXPECT_TRUE(driver->Finished()) << c.file;
  }
  // An existing file: No keeps it and exports nothing; a cancelled dialog says nothing.
  auto before = fs::file_size(dir / "estados.xls");
  // Cuts the real export down to one byte. A size of 1 after both calls shows that neither wrote,
  // and the size taken before shows that a real export is not 1 byte long.
  std::ofstream(dir / "estados.xls", std::ios::trunc) << "x";
  auto driver = ui::ScriptedUiDriver::FromText(
      "choose-file " + (dir / "estados.xls") +
      "\nexpect-message \"Arquivo já existe. Deseja substituí-lo?\"\nanswer Não\ncancel\n");
  ui::ScopedUiDriver scoped(driver);
  // This call gets No as the answer to the question, the next one a cancelled file dialog.
  U_KORDA::ExportaGridExcel(grid);
  U_KORDA::ExportaGridExcel(grid);
  EXPECT_EQ(fs::file_size(dir / "estados.xls"), 1u);
  EXPECT_NE(before, 1u);
  EXPECT_TRUE(driver->Finished());
}

TEST(U_KORDA_Texto, SharedTextRoutines) {
  EXPECT_EQ(U_KORDA::NomeMes(1), "Janeiro");
  EXPECT_EQ(U_KORDA::NomeMes(3), "Março");
  EXPECT_EQ(U_KORDA::NomeMes(12), "Dezembro");
  // Replacement runs from left to right without overlap: in aaa the first aa becomes b and the
  // last a stays, giving ba. An empty search text changes nothing, and case counts.
  struct Sub {
    const char* text;
    const char* from;
    const char* to;
    const char* out;
  } subs[] = {{"aaa", "aa", "b", "ba"},
              {"NF-e NF-e", "NF-e", "CT-e", "CT-e CT-e"},
              {"abc", "", "x", "abc"},
              {"Abc", "a", "x", "Abc"}};
  for (const auto& s : subs) EXPECT_EQ(U_KORDA::SubstituiTexto(s.text, s.from, s.to), s.out);
  EXPECT_EQ(U_KORDA::JuntaLinhas("  a  \r\n\r\nb"), "a  b");
  // A line break is removed and not taken as a separator: b and c join to bc. In the next check
  // each character of the separator text separates on its own.
  EXPECT_EQ(U_KORDA::SeparaLinhas("a;b\r\nc", ";"), (std::vector<std::string>{"a", "bc"}));
  EXPECT_EQ(U_KORDA::SeparaLinhas("1|2;3", "|;"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(U_KORDA::Se(rtl::Variant(true), rtl::Variant(1), rtl::Variant(2)).AsInteger(), 1);
  // 0 counts as false; null is neither true nor false and raises.
  EXPECT_EQ(U_KORDA::Se(rtl::Variant(0), rtl::Variant(1), rtl::Variant(2)).AsInteger(), 2);
  EXPECT_THROW(U_KORDA::Se(rtl::Variant::Null(), rtl::Variant(1), rtl::Variant(2)), std::exception);
}

}  // namespace
