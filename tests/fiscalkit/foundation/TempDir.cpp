/*
 * Construction points the shared path mappings and the MDF-e log folder at a fresh directory and
 * destruction resets them, so one instance should live at a time.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kitcore-XXXXXX").string();
  // mkdtemp replaces the X run in place, so tmpl holds the real name afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  path_ = tmpl + "/";
  vizPaths::ResetMappings();
  vizPaths::SetHostDir(path_);
  vizMDFe::ResetDiretorioLogErro();
}

TempDir::~TempDir() {
  vizPaths::ResetMappings();
  vizMDFe::ResetDiretorioLogErro();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  const std::string p = path_ + name;
  std::filesystem::create_directories(std::filesystem::path(p).parent_path());
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
