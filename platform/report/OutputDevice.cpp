/*
 * Sends a print job to a named output: a preview, the print spooler or a PDF file. Print looks the
 * name up in a registry, ignoring ASCII case, makes a fresh device and returns its result. The
 * built-in devices give the path of the file they wrote (the first one for page images), or an
 * empty string when a handler or the spooler took the job or the dialog was cancelled. One mutex
 * guards the registry and both handlers; it is held while they are read or replaced, not while a
 * device or handler runs.
 */
#include "platform/report/OutputDevice.h"

#include <map>
#include <mutex>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/report/ReportError.h"
#include "platform/report/TextUtil.h"
#include "platform/rtl/Classes.h"

extern char** environ;

namespace report {

namespace fs = std::filesystem;

namespace {

// ASCII only, so device keys do not vary with the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

struct Hooks {
  std::mutex mutex;
  std::map<std::string, DeviceFactory> devices;
  PreviewHandler preview;
  PrintDialogHandler dialog;
};

// Declared early because the devices below use it, while its definition needs their classes.
Hooks& TheHooks();

void WriteFile(const std::string& path, const std::string& bytes) {
  rtl::SaveFileBytesOr<EReportError>(path, bytes, "Não foi possível gravar o arquivo \"" + path + "\".");
}

// The spooler program: a path as given, else the first executable of that name on PATH.
std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // For "/usr/bin:/bin", 13 characters long, start goes 0, 9, 14, and 14 ends the loop.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // An empty PATH entry is skipped, so the current directory it stands for in a shell is not
    // searched.
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

class PdfDevice : public OutputDevice {
 public:
  std::string Output(PrintJob& job, const PrintSettings& s) override {
    if (s.fileName.empty()) throw EReportError("Nome do arquivo PDF não informado.");
    WriteFile(s.fileName, job.PdfBytes());
    return s.fileName;
  }
};

class ScreenDevice : public OutputDevice {
 public:
  std::string Output(PrintJob& job, const PrintSettings& s) override {
    // Copied under the lock and called after it is released, so a handler may itself call
    // SetPreviewHandler without deadlock.
    PreviewHandler handler;
    {
      std::lock_guard<std::mutex> lock(TheHooks().mutex);
      handler = TheHooks().preview;
    }
    std::vector<std::string> pages = job.PngPages(96);
    if (handler) {
      handler(job.Title(), pages);
      return {};
    }
    // Without a handler each page becomes its own file, numbered from 1.
    std::string first;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      std::string path = OutputFileFor(s.outputFolder, job.Title() + "-" + std::to_string(i + 1), ".png");
      WriteFile(path, pages[i]);
      if (first.empty()) first = path;
    }
    return first;
  }
};

class PrinterDevice : public OutputDevice {
 public:
  std::string Output(PrintJob& job, const PrintSettings& given) override {
    // The dialog is handed this copy, so the caller's settings stay as given.
    PrintSettings s = given;
    if (s.showPrintDialog) {
      PrintDialogHandler dialog;
      {
        std::lock_guard<std::mutex> lock(TheHooks().mutex);
        dialog = TheHooks().dialog;
      }
      // A refusal ends the job with nothing printed; with no handler set, printing goes on without
      // asking.
      if (dialog && !dialog(s)) return {};
    }
    const std::string spooler = FindProgram(s.spooler);
    if (spooler.empty()) {
      // No spooler on this machine: the print becomes a PDF in the output folder.
      std::string path = OutputFileFor(s.outputFolder, job.Title(), ".pdf");
      WriteFile(path, job.PdfBytes());
      return path;
    }
    std::string tmpl = (fs::temp_directory_path() / "korda-print-XXXXXX.pdf").string();
    // The 4 is the length of ".pdf", which mkstemps keeps after the random part. The call creates
    // the file, so the name is already reserved when the PDF is written.
    int fd = mkstemps(tmpl.data(), 4);
    if (fd < 0) throw EReportError("Não foi possível criar o arquivo temporário de impressão.");
    close(fd);
    try {
      WriteFile(tmpl, job.PdfBytes());
      // The printer name and title go to the spooler as separate arguments, never through a shell.
      std::vector<std::string> args = {spooler};
      if (!s.printerName.empty()) args.insert(args.end(), {"-d", s.printerName});
      args.insert(args.end(), {"-n", std::to_string(s.copies < 1 ? 1 : s.copies)});
      if (s.duplex == 1 || s.duplex == 2)
        args.insert(args.end(), {"-o", s.duplex == 1 ? "sides=two-sided-long-edge" : "sides=two-sided-short-edge"});
      args.insert(args.end(), {"-t", job.Title(), tmpl});
      // These pointers lead into the strings of args, so args must not change until the spawn is
      // done; the list must end in null.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      if (posix_spawn(&pid, spooler.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw EReportError("Não foi possível iniciar o spooler de impressão \"" + spooler + "\".");
      int status = 0;
      // A signal can interrupt the wait; without the retry, status would still be 0 and read as
      // success.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw EReportError("A impressora recusou o relatório \"" + job.Title() + "\".");
    } catch (...) {
      std::remove(tmpl.c_str());
      throw;
    }
    // Deleted only after the spooler has exited, since it is given the file by name.
    std::remove(tmpl.c_str());
    return {};
  }
};

Hooks& TheHooks() {
  // Built once on first use and never freed, so it stays valid while other static objects are
  // destroyed at exit.
  static Hooks* hooks = [] {
    auto* h = new Hooks;
    h->devices["screen"] = [] { return std::make_unique<ScreenDevice>(); };
    h->devices["printer"] = [] { return std::make_unique<PrinterDevice>(); };
    h->devices["pdf"] = [] { return std::make_unique<PdfDevice>(); };
    return h;
  }();
  return *hooks;
}

}  // namespace

void RegisterDevice(const std::string& name, DeviceFactory factory) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  // Registering an existing name replaces that device, the built-in ones included.
  TheHooks().devices[Lower(name)] = std::move(factory);
}

std::string Print(PrintJob& job, const PrintSettings& settings) {
  DeviceFactory factory;
  {
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    auto it = TheHooks().devices.find(Lower(settings.device));
    if (it == TheHooks().devices.end())
      throw EReportError("Dispositivo de impressão desconhecido: \"" + settings.device + "\".");
    // Copied so that the lock is gone before Output runs: the screen and printer devices take the
    // same non-recursive mutex.
    factory = it->second;
  }
  return factory()->Output(job, settings);
}

void SetPreviewHandler(PreviewHandler handler) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  TheHooks().preview = std::move(handler);
}

void SetPrintDialogHandler(PrintDialogHandler handler) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  TheHooks().dialog = std::move(handler);
}

std::string OutputFileFor(const std::string& folder, const std::string& title, const std::string& extension) {
  // The title may come from data (a document number, a customer name): it must not climb out
  // of the folder or name a device, so only a plain file name is kept.
  std::string name;
  // A title "../a/b" becomes ".._a_b" here and "_a_b" once leading dots are dropped. Bytes above
  // 0x7F pass unchanged, so UTF-8 letters survive.
  for (unsigned char c : title) {
    if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|')
      name += '_';
    else name += static_cast<char>(c);
  }
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(name.begin());
  if (name.empty()) name = "relatorio";
  fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  // With "Title.pdf" taken, "Title-2.pdf" is tried next, then "Title-3.pdf".
  fs::path path = dir / (name + extension);
  // An earlier print with the same title is kept; the new one takes the next free number.
  for (int n = 2; fs::exists(path); ++n) path = dir / (name + "-" + std::to_string(n) + extension);
  return path.string();
}

}  // namespace report
