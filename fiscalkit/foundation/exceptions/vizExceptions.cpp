#include "fiscalkit/foundation/vizExceptions.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <mutex>

#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/DateUtils.h"

namespace vizExceptionLog {

long CurrentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

std::string BuildLine(const std::string& className, const std::string& message, bool mdfe, bool mdfeCreate) {
  const std::string when = rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss:zzz", rtl::Now());
  if (!mdfe) return rtl::Format("[%s] %d - %s : %s", {when, CurrentThreadId(), className, message});
  const std::string tid = std::to_string(CurrentThreadId());
  // The MDF-e Create line has always carried two blanks after the dash; readers of the log expect it.
  return rtl::Format(mdfeCreate ? "[%s] %s -  %s : %s" : "[%s] %s - %s : %s", {when, tid, className, message});
}

namespace {

// The log folder given by the raising site, or the working folder when none was given.
std::string LogFolder(const std::string& aPathLog) {
  if (aPathLog.empty()) return vizPaths::WorkDir();
  // The folder is joined to the file name; a folder given without its delimiter still gets one,
  // so the log never lands in a sibling file named after the folder.
  return vizPaths::IncludeTrailingDelimiter(vizPaths::MapPath(aPathLog));
}

// A failed log write is reported on the standard error and never replaces the exception raised.
template <class F>
void Guarded(const char* className, F&& write) {
  try {
    write();
  } catch (const std::exception& e) {
    std::cerr << "[fiscalkit] log de " << className << " não gravado: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "[fiscalkit] log de " << className << " não gravado\n";
  }
}

std::mutex& CTeLock() {
  static std::mutex m;
  return m;
}
std::mutex& MDFeLock() {
  static std::mutex m;
  return m;
}
std::mutex& MDFeFolderLock() {
  static std::mutex m;
  return m;
}
std::string& MDFeFolder() {
  static std::string folder;
  return folder;
}

// Opens, appends the line with CR LF and closes; raises through fail(message-pattern).
template <class Raise>
void WriteLine(const std::string& aLinha, const std::string& aArquivo, Raise&& raise) {
  std::FILE* f = std::fopen(aArquivo.c_str(), "ab");
  if (!f) raise("Não foi possível gravar o log no arquivo %s.");
  const std::string data = aLinha + "\r\n";
  const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (std::fclose(f) != 0)
    raise(written ? "Não foi possível fechar o arquivo %s." : "Não foi possível gravar o log no arquivo %s.");
  if (!written) raise("Não foi possível gravar o log no arquivo %s.");
}

}  // namespace
}  // namespace vizExceptionLog

using namespace vizExceptionLog;

vizFolderLogException::vizFolderLogException(const vizExceptionMeta& meta, const std::string& Msg,
                                             const std::string& aPathLog)
    : vizFiscalException(meta, Msg) {
  if (!*meta.LogName) return;
  Guarded(meta.ClassName,
          [&] { vizPaths::AppendToFile(BuildLine(meta.ClassName, Msg), LogFolder(aPathLog) + meta.LogName); });
}

namespace vizCTe {

void GravarLog(const std::string& aLinha, const std::string& aArquivo) {
  std::lock_guard<std::mutex> lock(CTeLock());
  const std::string path = vizPaths::MapPath(aArquivo);
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  // A log folder that does not exist is not an error: the line is simply not kept.
  if (!vizPaths::vizDirectoryExists(folder)) return;
  WriteLine(aLinha, path, [&](const char* pattern) { throw EvizCTeBaseException::CreateFmt(pattern, {aArquivo}); });
}

EvizCTeBaseException::EvizCTeBaseException(const vizExceptionMeta& meta, const std::string& Msg,
                                           const std::string& aPathLog)
    : vizFiscalException(meta, Msg) {
  if (!*meta.LogName) return;
  Guarded(meta.ClassName, [&] { GravarLog(BuildLine(meta.ClassName, Msg), LogFolder(aPathLog) + meta.LogName); });
}

}  // namespace vizCTe

namespace vizMDFe {

void SetDiretorioLogErro(const std::string& aFolder) {
  // The component's setting: empty is "LogErro", a relative folder is below the working folder,
  // and the folder is created at once.
  const std::string pasta = aFolder.empty() ? std::string("LogErro/") : aFolder;
  std::string p = vizPaths::MapPath(pasta);
  if (!vizPaths::HasDrivePart(pasta)) p = vizPaths::WorkDir() + p;
  p = vizPaths::IncludeTrailingDelimiter(p);
  vizPaths::ForceDirectories(p);
  std::lock_guard<std::mutex> lock(MDFeFolderLock());
  MDFeFolder() = p;
}

void ResetDiretorioLogErro() {
  std::lock_guard<std::mutex> lock(MDFeFolderLock());
  MDFeFolder().clear();
}

std::string GetDiretorioLogErro() {
  std::lock_guard<std::mutex> lock(MDFeFolderLock());
  return MDFeFolder();
}

void GravarLog(const std::string& aLinha, const std::string& aArquivo) {
  std::lock_guard<std::mutex> lock(MDFeLock());
  WriteLine(aLinha, vizPaths::MapPath(aArquivo),
            [&](const char* pattern) { throw EvizMDFeBaseException::CreateFmt(pattern, {aArquivo}); });
}

EvizException::EvizException(const vizExceptionMeta& meta, const std::string& Msg) : vizFiscalException(meta, Msg) {
  if (!*meta.LogName) return;
  Guarded(meta.ClassName, [&] {
    std::string folder;
    {
      std::lock_guard<std::mutex> lock(MDFeFolderLock());
      if (MDFeFolder().empty()) MDFeFolder() = vizPaths::WorkDir();
      folder = MDFeFolder();
    }
    vizPaths::ForceDirectories(folder);
    GravarLog(BuildLine(meta.ClassName, Msg, true, !meta.Formatted), folder + meta.LogName);
  });
}

}  // namespace vizMDFe
