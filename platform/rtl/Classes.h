#pragma once
// Whole-file byte helpers in place of TFileStream/TMemoryStream for simple loads and saves.
#include <string>

namespace rtl {

// The file's bytes; raises EFOpenError "Não foi possível abrir o arquivo ..." when it cannot be read.
std::string LoadFileBytes(const std::string& path);
// Writes the bytes, replacing the file through a temporary one so a failure leaves the old file;
// raises EFCreateError when it cannot be written.
void SaveFileBytes(const std::string& path, const std::string& bytes);
// True when a regular file exists at the path.
bool FileExists(const std::string& path);

}  // namespace rtl
