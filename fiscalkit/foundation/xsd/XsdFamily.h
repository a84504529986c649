#pragma once
// The two document families of the XSD dataset engine (CT-e and MDF-e) and what sets them apart
// where the engine raises: each family has its own exception tree with the same children.
#include <initializer_list>
#include <string>

#include "fiscalkit/foundation/vizExceptions.h"

namespace vizXsd {

// Which family a dataset, schema or converter belongs to.
enum class TvizXsdFamily { CTe, MDFe };

// Raises the family's root exception (EvizXSDException / EvizXSDMDFeException).
[[noreturn]] void RaiseRoot(TvizXsdFamily f, const std::string& msg);
// Raises the root exception with the message formatted from the arguments.
[[noreturn]] void RaiseRootFmt(TvizXsdFamily f, const std::string& msg, std::initializer_list<rtl::FormatArg> args);
// Raises the family's EvizXSDEmptyParent.
[[noreturn]] void RaiseEmptyParent(TvizXsdFamily f, const std::string& msg);
// Raises the family's EvizXSDTx2EmptyParent.
[[noreturn]] void RaiseTx2EmptyParent(TvizXsdFamily f, const std::string& msg);
// Raises the family's EvizXSDFileNotFound.
[[noreturn]] void RaiseFileNotFound(TvizXsdFamily f, const std::string& msg);
// Raises the family's EvizXSDStartNodeNotFound.
[[noreturn]] void RaiseStartNodeNotFound(TvizXsdFamily f, const std::string& msg);
// True when the exception is an empty-parent error of either family.
bool IsEmptyParent(const std::exception& e);

// Turns a configured path into an absolute one: backslashes become slashes and a relative path is
// resolved against the host program's folder. Empty stays empty.
std::string ExpandPath(const std::string& aPath);
// The file-name part of a path (after the last slash or backslash).
std::string ExtractFileName(const std::string& aPath);
// The folder part of a path, with its trailing slash ("" when there is none).
std::string ExtractFilePath(const std::string& aPath);
// True when the path names an existing regular file.
bool FileExists(const std::string& aPath);
// The whole file as text; raises rtl::EFOpenError when it cannot be read.
std::string ReadFile(const std::string& aPath);

}  // namespace vizXsd
