#include "fiscalkit/foundation/XsdFamily.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/Classes.h"

namespace vizXsd {

void RaiseRoot(TvizXsdFamily f, const std::string& msg) {
  if (f == TvizXsdFamily::MDFe) throw vizMDFe::EvizXSDMDFeException(msg);
  throw vizCTe::EvizXSDException(msg);
}

void RaiseRootFmt(TvizXsdFamily f, const std::string& msg, std::initializer_list<rtl::FormatArg> args) {
  RaiseRoot(f, rtl::Format(msg, args));
}

void RaiseEmptyParent(TvizXsdFamily f, const std::string& msg) {
  if (f == TvizXsdFamily::MDFe) throw vizMDFe::EvizXSDEmptyParent(msg);
  throw vizCTe::EvizXSDEmptyParent(msg);
}

void RaiseTx2EmptyParent(TvizXsdFamily f, const std::string& msg) {
  if (f == TvizXsdFamily::MDFe) throw vizMDFe::EvizXSDTx2EmptyParent(msg);
  throw vizCTe::EvizXSDTx2EmptyParent(msg);
}

void RaiseFileNotFound(TvizXsdFamily f, const std::string& msg) {
  if (f == TvizXsdFamily::MDFe) throw vizMDFe::EvizXSDFileNotFound(msg);
  throw vizCTe::EvizXSDFileNotFound(msg);
}

void RaiseStartNodeNotFound(TvizXsdFamily f, const std::string& msg) {
  if (f == TvizXsdFamily::MDFe) throw vizMDFe::EvizXSDStartNodeNotFound(msg);
  throw vizCTe::EvizXSDStartNodeNotFound(msg);
}

bool IsEmptyParent(const std::exception& e) {
  return dynamic_cast<const vizCTe::EvizXSDEmptyParent*>(&e) != nullptr ||
         dynamic_cast<const vizMDFe::EvizXSDEmptyParent*>(&e) != nullptr;
}

namespace {
std::filesystem::path HostFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}
}  // namespace

std::string ExpandPath(const std::string& aPath) {
  if (aPath.empty()) return aPath;
  std::string p = aPath;
  for (char& c : p)
    if (c == '\\') c = '/';
  std::filesystem::path path(p);
  if (path.is_relative()) path = HostFolder() / path;
  std::string out = path.lexically_normal().string();
  // A folder keeps its trailing separator, as callers append file names to it.
  if (!p.empty() && p.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

std::string ExtractFileName(const std::string& aPath) {
  auto pos = aPath.find_last_of("/\\");
  return pos == std::string::npos ? aPath : aPath.substr(pos + 1);
}

std::string ExtractFilePath(const std::string& aPath) {
  auto pos = aPath.find_last_of("/\\");
  return pos == std::string::npos ? std::string() : aPath.substr(0, pos + 1);
}

bool FileExists(const std::string& aPath) {
  std::error_code ec;
  return !aPath.empty() && std::filesystem::is_regular_file(aPath, ec);
}

std::string ReadFile(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  if (!in) throw rtl::EFOpenError(rtl::Format("Não foi possível abrir o arquivo %s.", {aPath}));
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

}  // namespace vizXsd
