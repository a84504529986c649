// Output devices: preview pages, PDF files, the spooler and the fallback without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "ReportTestUtil.h"
#include "platform/report/OutputDevice.h"
#include "platform/report/PrintJobs.h"
#include "platform/report/ReportError.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

const char* kOnePage = R"({"title": "Romaneio", "bands": [{"kind": "detail", "height": 5,
    "elements": [{"type": "text", "text": "Romaneio de carga", "width": 80, "height": 5}]}]})";

// Resets the process-wide hooks whatever a test did.
class OutputDeviceTest : public ::testing::Test {
 protected:
  // The handlers are process-wide and capture locals of the test by reference. Left in place, they
  // would be called by a later test with those locals gone. TearDown also runs after a failed
  // ASSERT.
  void TearDown() override {
    SetPreviewHandler(nullptr);
    SetPrintDialogHandler(nullptr);
  }
  report_test::TempDir dir;
  // job is built from rep, and members are initialised in the order they are declared, so rep has
  // to stay above it.
  Report rep{ReportDefinition::Parse(kOnePage)};
  ReportJob job{rep};
};

}  // namespace

TEST_F(OutputDeviceTest, ScreenHandsPngPagesToThePreview) {
  std::vector<std::string> pages;
  std::string title;
  SetPreviewHandler([&](const std::string& t, const std::vector<std::string>& p) { title = t, pages = p; });
  PrintSettings s;
  s.device = "screen";  // device names are case-insensitive
  // An empty result means that no file was left for the caller; the cases that write one return
  // its path.
  EXPECT_EQ(Print(job, s), "");
  EXPECT_EQ(title, "Romaneio");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].substr(1, 3), "PNG");

  SetPreviewHandler(nullptr);  // nobody to show them: the pages become files
  s.outputFolder = dir.Path().string();
  // Page files carry the title and a page number that starts at 1.
  EXPECT_EQ(Print(job, s), dir.File("Romaneio-1.png"));
  EXPECT_TRUE(fs::exists(dir.File("Romaneio-1.png")));
}

TEST_F(OutputDeviceTest, PdfDeviceWritesTheFileItIsGiven) {
  PrintSettings s;
  s.device = "PDF";
  // There is no file name yet, and the PDF device refuses to choose one itself.
  EXPECT_THROW(Print(job, s), EReportError);
  s.fileName = dir.File("saida.pdf");
  EXPECT_EQ(Print(job, s), s.fileName);
  EXPECT_NE(report_test::PdfText(s.fileName).find("Romaneio de carga"), std::string::npos);
  s.device = "Fax";
  EXPECT_THROW(Print(job, s), EReportError);
}

TEST_F(OutputDeviceTest, PrinterPassesEachChoiceAsOneSpoolerArgument) {
  // A stand-in spooler that records its arguments, one per line, and keeps a copy of the file.
  const std::string spooler = dir.File("lp");
  // The eval line picks the last argument: with seven of them it becomes last=${7}, the file to
  // print. It keeps working when options are added before the file. The script overwrites args on
  // each run, so a later read sees only the latest call.
  report_test::WriteFile(spooler, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir.File("args") +
                                      "'\neval last=\\${$#}\ncp \"$last\" '" + dir.File("spooled.pdf") + "'\n");
  chmod(spooler.c_str(), 0755);
  PrintSettings s;
  s.device = "Printer";
  s.spooler = spooler;
  // The name holds a blank and a semicolon. If a shell read it, the name would be split and the
  // file "injected" would appear.
  s.printerName = "Expedicao; touch " + dir.File("injected");
  s.copies = 2;
  s.showPrintDialog = false;
  EXPECT_EQ(Print(job, s), "");
  std::vector<std::string> args;
  std::istringstream lines(report_test::ReadFile(dir.File("args")));
  for (std::string line; std::getline(lines, line);) args.push_back(line);
  // Three options with their values make six arguments, and the seventh is the temporary file,
  // whose name is not known beforehand.
  ASSERT_EQ(args.size(), 7u) << ::testing::PrintToString(args);
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 6),
            (std::vector<std::string>{"-d", "Expedicao; touch " + dir.File("injected"), "-n", "2", "-t", "Romaneio"}));
  EXPECT_FALSE(fs::exists(dir.File("injected")));
  EXPECT_NE(report_test::PdfText(dir.File("spooled.pdf")).find("Romaneio de carga"), std::string::npos);
  // The temporary file handed to the spooler does not stay behind.
  EXPECT_FALSE(fs::exists(args[6]));

  // Both sides of the sheet, as the print settings ask.
  for (const auto& [duplex, lado] : {std::pair{1, "sides=two-sided-long-edge"}, std::pair{2, "sides=two-sided-short-edge"}}) {
    s.duplex = duplex;
    EXPECT_EQ(Print(job, s), "");
    const std::string lidos = report_test::ReadFile(dir.File("args"));
    // The line break between the two texts shows that -o and its value arrive as separate
    // arguments.
    EXPECT_NE(lidos.find(std::string("-o\n") + lado + "\n"), std::string::npos) << lidos;
  }
  s.duplex = 0;

  // A spooler that starts but ends with a nonzero code is an error; it does not lead to the PDF
  // fallback used when there is no spooler.
  report_test::WriteFile(spooler, "#!/bin/sh\nexit 3\n");
  EXPECT_THROW(Print(job, s), EReportError);
}

TEST_F(OutputDeviceTest, PrinterWithoutSpoolerWritesPdfsThatNeverOverwrite) {
  PrintSettings s;
  s.device = "Printer";
  // Nothing exists at this path, which is what sends the print to a PDF in outputFolder.
  s.spooler = dir.File("sem-spooler");
  s.outputFolder = dir.Path().string();
  s.showPrintDialog = false;
  EXPECT_EQ(Print(job, s), dir.File("Romaneio.pdf"));
  EXPECT_EQ(Print(job, s), dir.File("Romaneio-2.pdf"));
  EXPECT_NE(report_test::PdfText(dir.File("Romaneio-2.pdf")).find("Romaneio de carga"), std::string::npos);
}

TEST_F(OutputDeviceTest, PrintDialogMayCancelOrChangeThePrint) {
  PrintSettings s;
  s.device = "Printer";
  s.spooler = dir.File("sem-spooler");
  s.outputFolder = dir.Path().string();
  int asked = 0;
  // The comma expression counts the call and then returns false, which cancels the print.
  SetPrintDialogHandler([&](PrintSettings&) { return ++asked, false; });
  EXPECT_EQ(Print(job, s), "");
  // A cancelled print must not reach the fallback either, so the folder stays empty.
  EXPECT_TRUE(fs::is_empty(dir.Path()));
  s.showPrintDialog = false;  // "print without dialog" never asks
  EXPECT_EQ(Print(job, s), dir.File("Romaneio.pdf"));
  EXPECT_EQ(asked, 1);
}

TEST(OutputFileFor, TitlesNeverLeaveTheFolder) {
  report_test::TempDir dir;
  const std::string folder = dir.Path().string();
  struct Case {
    const char* title;
    const char* file;
  } cases[] = {{"Danfe 123", "Danfe 123.pdf"},
               {"../../etc/passwd", "_.._etc_passwd.pdf"},
               {"/abs/path", "_abs_path.pdf"},
               {"..", "relatorio.pdf"},
               {"a:b*c?\"d<e>f|g\\h\ni", "a_b_c__d_e_f_g_h_i.pdf"},
               {"Relatório ção", "Relatório ção.pdf"}};
  // Separators and other reserved characters become one underscore each, and leading dots are
  // dropped: "../../etc/passwd" turns into ".._.._etc_passwd" and then "_.._etc_passwd". For ".."
  // nothing remains, so a fixed name takes its place. Accented letters are kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(OutputFileFor(folder, c.title, ".pdf"), (dir.Path() / c.file).string());
  }
}
