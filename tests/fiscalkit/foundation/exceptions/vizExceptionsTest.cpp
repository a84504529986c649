/*
 * Checks that building a fiscal exception writes a log line as a side effect, which file and
 * folder receive it, and that the exception still arrives when the write fails. The tests read the
 * log back through a TempDir, whose constructor makes itself the host folder and resets the MDF-e
 * log folder, so it has to exist before the first exception is built. The NF-e, NFC-e and CT-e
 * classes that log take the folder as an argument, while the MDF-e ones use the shared folder set
 * by SetDiretorioLogErro.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "tests/fiscalkit/foundation/TempDir.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"

namespace {

// One exception class with the name and log file it must report. The folder is passed to raise on
// each call, and rows whose class takes no folder ignore it.
struct LogCase {
  const char* label;
  std::function<void(const std::string& folder)> raise;  // throws the exception
  std::string className;
  std::string logFile;  // "" = writes none
};

// Joins the entry names with ";" so that one comparison covers three outcomes: "" for no file,
// "nfe_exception.log;" for exactly that one, and a longer text when something extra was written.
std::string OnlyFileIn(const std::string& folder) {
  std::string found;
  for (const auto& e : std::filesystem::directory_iterator(folder)) found += e.path().filename().string() + ";";
  return found;
}

// Each class writes to the file of its nearest ancestor that names one, or to none.
TEST(vizExceptions, EachClassLogsOneLineToItsFamilyFile) {
  // The same class name can occur in two namespaces with different results: EvizDataSetException
  // logs nowhere in vizNFCe but to cte_exception.log in vizCTe.
  const std::vector<LogCase> cases = {
      {"nfe config", [](auto f) { throw vizNFe::EvizNFeConfigException("x", f); }, "EvizNFeConfigException",
       "nfe_exception.log"},
      {"nfe dataset child", [](auto f) { throw vizNFe::EvizDataSetFieldNotFoundException("x", f); },
       "EvizDataSetFieldNotFoundException", "nfe_exception.log"},
      {"nfe eventos grandchild", [](auto f) { throw vizNFe::EvizNFeEventoDownloadLimitNotasException("x", f); },
       "EvizNFeEventoDownloadLimitNotasException", "nfeeventos_exception.log"},
      {"nfe root", [](auto f) { throw vizNFe::EvizException("x", f); }, "EvizException", ""},
      {"nfce template", [](auto f) { throw vizNFCe::EvizTemplateNotFoundException("x", f); },
       "EvizTemplateNotFoundException", "nfce_exception.log"},
      {"nfce dataset load", [](auto f) { throw vizNFCe::EvizDataSetLoadTemplateException("x", f); },
       "EvizDataSetLoadTemplateException", "nfceDataSets_exception.log"},
      {"nfce dataset root", [](auto f) { throw vizNFCe::EvizDataSetException("x", f); }, "EvizDataSetException", ""},
      {"cte", [](auto f) { throw vizCTe::EvizChaveCTeException("x", f); }, "EvizChaveCTeException",
       "cte_exception.log"},
      {"cte dataset", [](auto f) { throw vizCTe::EvizDataSetException("x", f); }, "EvizDataSetException",
       "cte_exception.log"},
      {"cte eventos", [](auto f) { throw vizCTe::EvizCTeCCeException("x", f); }, "EvizCTeCCeException",
       "cteeventos_exception.log"},
      {"cte base", [](auto) { throw vizCTe::EvizCTeBaseException("x"); }, "EvizCTeBaseException", ""},
      {"cte xsd", [](auto) { throw vizCTe::EvizXSDTx2EmptyParent("x"); }, "EvizXSDTx2EmptyParent", ""},
      {"mdfe dataset", [](auto) { throw vizMDFe::EvizMDFeDataSetEditarException::CreateFmt("%s", {"x"}); },
       "EvizMDFeDataSetEditarException", "mdfe_exception.log"},
      {"mdfe base", [](auto) { throw vizMDFe::EvizMDFeBaseException("x"); }, "EvizMDFeBaseException", ""},
      {"mdfe xsd", [](auto) { throw vizMDFe::EvizXSDStartNodeNotFound("x"); }, "EvizXSDStartNodeNotFound", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new folder for each row, so a file written by an earlier row cannot be counted in this
    // one.
    TempDir tmp;
    // Drive C now leads into the temporary folder, so the Windows path "C:\logs\" used below ends
    // up as logs/ inside it.
    vizPaths::SetDriveRoot('C', tmp.Path());
    // Needed even for rows that log nothing, because directory_iterator throws on a folder that
    // does not exist.
    std::filesystem::create_directories(tmp.Path() + "logs");
    // The MDF-e rows take no folder argument, so the same folder reaches them through the shared
    // setting.
    vizMDFe::SetDiretorioLogErro("C:\\logs\\");
    try {
      c.raise("C:\\logs\\");
      FAIL() << "nothing raised";
    } catch (const vizFiscalException& e) {
      // The catch is by the common base, so the name and the log file have to come from the object
      // that was thrown and not from the type that caught it.
      EXPECT_EQ(e.ClassName(), c.className);
      EXPECT_EQ(e.Message(), "x");
      EXPECT_EQ(e.NomeLog(), c.logFile);
    }
    if (c.logFile.empty()) {
      EXPECT_EQ(OnlyFileIn(tmp.Path() + "logs"), "");
      continue;
    }
    EXPECT_EQ(OnlyFileIn(tmp.Path() + "logs"), c.logFile + ";");
    // regex_match has to cover the whole file, so a second line or a missing line end fails too. A
    // matching line looks like "[10/01/2026 10:00:00:123] 4321 - EvizNFeConfigException : x"
    // followed by CR LF.
    const std::regex line(R"(\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{3}\] \d+ - )" + c.className + R"( : x\r\n)");
    EXPECT_TRUE(std::regex_match(tmp.Read("logs/" + c.logFile), line)) << tmp.Read("logs/" + c.logFile);
  }
}

// Two exceptions go to the same file; finding both messages afterwards shows that the second write
// did not truncate the first.
TEST(vizExceptions, LinesAppendAndThreadIdIsTheCaller) {
  TempDir tmp;
  try {
    throw vizNFe::EvizNFeConfigException("primeira", tmp.Path());
  } catch (const vizNFe::EvizNFeException&) {
  }
  try {
    throw vizNFe::EvizNFeConfigException("segunda", tmp.Path());
  } catch (const vizNFe::EvizNFeException&) {
  }
  const std::string log = tmp.Read("nfe_exception.log");
  EXPECT_NE(log.find(" : primeira\r\n"), std::string::npos);
  EXPECT_NE(log.find(" : segunda\r\n"), std::string::npos);
  EXPECT_NE(log.find("] " + std::to_string(vizExceptionLog::CurrentThreadId()) + " - "), std::string::npos);
}

TEST(vizExceptions, CreateFmtFormatsMessageAndLogLine) {
  TempDir tmp;
  // Nothing is thrown here: building the object is enough to write the line, and the line carries
  // the message with its arguments already filled in.
  const auto e = vizNFCe::EvizNFCeConfigException::CreateFmt("Arquivo %s inválido (%d)", {"a.ini", 3}, tmp.Path());
  EXPECT_EQ(e.Message(), "Arquivo a.ini inválido (3)");
  EXPECT_NE(tmp.Read("nfce_exception.log").find("EvizNFCeConfigException : Arquivo a.ini inválido (3)\r\n"),
            std::string::npos);
}

// One constructor leaves the folder out and the other passes "". Both lines must land in the
// TempDir, because it is the host folder.
TEST(vizExceptions, EmptyFolderLogsBesideTheHost) {
  TempDir tmp;
  vizNFe::EvizNFeConfigException e("x");
  vizCTe::EvizCTeException c("y", "");
  EXPECT_NE(tmp.Read("nfe_exception.log").find(" : x"), std::string::npos);
  EXPECT_NE(tmp.Read("cte_exception.log").find(" : y"), std::string::npos);
}

TEST(vizExceptions, FolderWithoutTrailingDelimiterStillWritesInsideIt) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.Path() + "logs");
  // Without an added delimiter, plain joining would give "logsnfe_exception.log" beside the folder
  // instead of a file inside it.
  vizNFe::EvizNFeConfigException e("x", tmp.Path() + "logs");
  EXPECT_NE(tmp.Read("logs/nfe_exception.log").find(" : x"), std::string::npos);
}

// The log is a trace: when it cannot be written the exception the caller raised still arrives.
TEST(vizExceptions, LogFailureNeverReplacesTheException) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.Path() + "cte_exception.log");  // a folder where the file should be
  std::filesystem::create_directories(tmp.Path() + "nfe_exception.log");
  std::filesystem::create_directories(tmp.Path() + "mdfe/mdfe_exception.log");
  vizMDFe::SetDiretorioLogErro(tmp.Path() + "mdfe");
  // Passes only if the class and message asked for arrive; an error from the failed log write
  // would show up as another class or text.
  auto expectRaised = [](auto raise, const std::string& cls) {
    try {
      raise();
      ADD_FAILURE() << "nothing raised";
    } catch (const vizFiscalException& e) {
      EXPECT_EQ(e.ClassName(), cls);
      EXPECT_EQ(e.Message(), "mensagem");
    }
  };
  expectRaised([&] { throw vizCTe::EvizCTeSignatureException("mensagem", tmp.Path()); }, "EvizCTeSignatureException");
  expectRaised([&] { throw vizNFe::EvizSignatureException("mensagem", tmp.Path()); }, "EvizSignatureException");
  // Here the folder itself is missing, where the calls above find a directory occupying the log
  // file's name.
  expectRaised([&] { throw vizNFe::EvizSignatureException("mensagem", tmp.Path() + "nao/existe/"); },
               "EvizSignatureException");
  expectRaised([&] { throw vizMDFe::EvizMDFeAssinaturaException("mensagem"); }, "EvizMDFeAssinaturaException");
}

// Called directly, GravarLog throws when it cannot write, whereas the constructors in the test
// above let the same failure pass.
TEST(vizExceptions, GravarLogReportsTheFileItCouldNotWrite) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.Path() + "x.log");
  const std::string file = tmp.Path() + "x.log";
  try {
    vizCTe::GravarLog("linha", file);
    FAIL();
  } catch (const vizCTe::EvizCTeBaseException& e) {
    EXPECT_EQ(e.Message(), "Não foi possível gravar o log no arquivo " + file + ".");
  }
  try {
    vizMDFe::GravarLog("linha", file);
    FAIL();
  } catch (const vizMDFe::EvizMDFeBaseException& e) {
    EXPECT_EQ(e.Message(), "Não foi possível gravar o log no arquivo " + file + ".");
  }
}

// The CT-e constructor does not create a missing folder, unlike the MDF-e one in the next test.
TEST(vizExceptions, CTeMissingFolderWritesNothing) {
  TempDir tmp;
  vizCTe::EvizCTeException e("x", tmp.Path() + "faltando/");
  EXPECT_EQ(e.Message(), "x");
  EXPECT_FALSE(std::filesystem::exists(tmp.Path() + "faltando"));
}

// Follows one shared setting through its states: not set (the host folder), set to a missing
// nested folder (created on the first write), then relative and empty.
TEST(vizExceptions, MDFeFolderIsHostUntilSetThenCreated) {
  TempDir tmp;
  vizMDFe::EvizMDFeException a("sem pasta");
  EXPECT_NE(tmp.Read("mdfe_exception.log").find(" -  EvizMDFeException : sem pasta\r\n"), std::string::npos)
      << "Create lines carry two blanks after the dash";
  vizMDFe::SetDiretorioLogErro(tmp.Path() + "novo/log");
  auto b = vizMDFe::EvizMDFeException::CreateFmt("nota %d", {7});
  const std::string log = tmp.Read("novo/log/mdfe_exception.log");
  // CreateFmt puts one blank after the dash and the constructor above puts two, so the two
  // expected texts differ on purpose.
  EXPECT_NE(log.find("] " + std::to_string(vizExceptionLog::CurrentThreadId()) + " - EvizMDFeException : nota 7\r\n"),
            std::string::npos)
      << log;
  // A relative folder is the host's, whatever the working folder; an empty one is "LogErro".
  const auto antes = std::filesystem::current_path();
  // Moves the working folder away from the host folder, so that a relative path resolved against
  // the wrong one would miss tmp.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  struct Caso {
    std::string pasta, arquivo;
  } casos[] = {{"relativa", "relativa/mdfe_exception.log"}, {"", "LogErro/mdfe_exception.log"}};
  for (const auto& c : casos) {
    vizMDFe::SetDiretorioLogErro(c.pasta);
    // Keeps the folder part with its delimiter: "relativa/mdfe_exception.log" gives "relativa/".
    EXPECT_EQ(vizMDFe::GetDiretorioLogErro(), tmp.Path() + c.arquivo.substr(0, c.arquivo.find('/') + 1));
    vizMDFe::EvizMDFeException e("pasta " + c.pasta);
    EXPECT_NE(tmp.Read(c.arquivo).find("pasta " + c.pasta), std::string::npos) << c.arquivo;
  }
  // The working folder belongs to the whole process, so later tests would inherit the change.
  std::filesystem::current_path(antes);
}

// EXPECT_THROW accepts classes derived from the one it names, so each line proves an ancestor
// relation. The TempDir is there to catch the log lines of the exceptions raised without a folder.
TEST(vizExceptions, TreesCatchByAncestor) {
  TempDir tmp;
  EXPECT_THROW(throw vizNFe::EvizNFeEventoDownloadLimitNotasException("x"), vizNFe::EvizNFeEventosException);
  EXPECT_THROW(throw vizNFe::EvizDataSetException("x"), vizNFe::EvizNFeDataSetException);
  EXPECT_THROW(throw vizNFCe::EvizDataSetFieldNotFoundException("x"), vizNFCe::EvizNFCeDataSetsException);
  EXPECT_THROW(throw vizCTe::EvizCTeChecaCertificadoException("x"), vizCTe::EvizCTeEventosException);
  EXPECT_THROW(throw vizMDFe::EvizMDFeDataSetNaoEncontradoException("x"), vizMDFe::EvizMDFeBaseException);
  EXPECT_THROW(throw vizMDFe::EvizXSDTx2EmptyParent("x"), vizMDFe::EvizXSDMDFeException);
  EXPECT_THROW(throw vizCTe::EvizXSDFileNotFound("x"), rtl::Exception);
}

}  // namespace
