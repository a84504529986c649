#pragma once
// Whole-file byte helpers in place of TFileStream/TMemoryStream for simple loads and saves.
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace rtl {

// The file's bytes; raises EFOpenError, naming the file and the reason, when it cannot be opened
// ("Não foi possível abrir o arquivo ...") or read whole ("Não foi possível ler o arquivo ...", a
// folder among them).
std::string LoadFileBytes(const std::string& path);
// Reads the whole file at path into bytes, without raising: 0 when it was read whole, else the
// errno of what failed. `opened` (when given) tells whether the file could be opened at all; after
// a failed read, bytes holds what was read before it.
int ReadFileBytes(const std::string& path, std::string& bytes, bool* opened = nullptr);
// Writes the bytes, replacing the file through a temporary one in the same folder (flushed to
// disk, then renamed over it) so a failure or a crash leaves the old file whole; raises
// EFCreateError, naming the file, when it cannot be written. Every file the system writes whole
// goes through here. The temporary file is locked while it is written; one left by a process that
// died writing is removed at the first write of a later process into that folder.
void SaveFileBytes(const std::string& path, const std::string& bytes);
// SaveFileBytes for a file only its owner may read (a private key, a PKCS#12 file): it is created
// with `mode` (less the process's umask) from its first byte, and a file it replaces does not pass
// on its own, wider permissions.
void SaveFileBytes(const std::string& path, const std::string& bytes, unsigned mode);
// SaveFileBytes for several files at once, all on disk when it returns: the first file that cannot
// be written raises, naming it, and no file is replaced after that (each file stays old or new whole).
void SaveFilesBytes(const std::vector<std::pair<std::string, std::string>>& files);
// Writes the bytes under the path only when no file is there (another writer's file is never
// replaced): the whole file appears under its name at once, through a temporary file linked to it.
// False when a file was already there; raises EFCreateError, naming the file, when it cannot write.
// A new file gets `mode` less the process's umask.
bool SaveFileBytesIfAbsent(const std::string& path, const std::string& bytes, unsigned mode = 0666);
// SaveFileBytes raising the caller's own error type E: `message`, then the reason in parentheses.
template <class E>
void SaveFileBytesOr(const std::string& path, const std::string& bytes, const std::string& message) {
  try {
    SaveFileBytes(path, bytes);
  } catch (const std::exception& e) {
    throw E(message + " (" + e.what() + ")");
  }
}
// True when a value that is to name a file (an access key, a receipt number, from the database or
// a peer) is a number of one of the lengths given: nothing else may become part of a path.
bool IsDigitName(const std::string& value, std::initializer_list<size_t> lengths);
// The value when IsDigitName holds; else raises EInOutError naming `what` and the value.
const std::string& CheckDigitName(const std::string& value, std::initializer_list<size_t> lengths,
                                  const std::string& what);
// True when a regular file exists at the path.
bool FileExists(const std::string& path);

}  // namespace rtl
