#pragma once
// Paths, folders, whole files and small string utilities of the fiscal-document families.
//
// Configuration written on Windows names folders with drive letters and backslashes; MapPath is the
// one place that turns them into Linux paths (drive roots and the network root are settings). The
// host folder that anchors relative paths is a setting too (SetHostDir), by default the folder of
// the running executable. Every folder these routines answer ends with "/".
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

namespace vizPaths {

// Sets the host folder that anchors relative paths (empty: the running executable's folder).
void SetHostDir(const std::string& aDir);
// The host folder, with a trailing "/".
std::string HostDir();
// Sets the folder under which the working folders are created by default (empty: see WorkDir).
void SetWorkDir(const std::string& aDir);
// The folder, with a trailing "/", under which the components create their working folders when
// none is configured (Log/, LogErro/, XmlDestinatario/, Downloads/, Temp/, the error logs): the one
// set, else the host folder when this process may write in it (as the desktop installation always
// had), else "korda/" in the user's data folder ($XDG_DATA_HOME, by default ~/.local/share),
// created when missing. An installation in a folder of the system (/opt, /usr) so runs without
// write access to it. A data folder that cannot be made or written raises rtl::EInOutError naming
// it and the system's cause ("Permission denied").
std::string WorkDir();
// The file of the stored-values key, one for every user of the installation: "fiscalkit.key" in
// the folder KORDA_FISCALKIT_KEY_DIR names (a relative one below the host folder), else in the
// working folder set (SetWorkDir), else in the host folder. Never in a user's data folder: the
// values it protects live in the shared database, where each user's own key would make them
// unreadable to every other user.
std::string KeyFile();
// The folder of the official schema packages (nfe/PL_009_V4, cte/v4.00, mdfe/v3.00), with a trailing
// "/": "schemas/" in the host folder when one is set, else beside the binary that holds this code
// (the module's own folder, where they are installed with it, or the build folder).
std::string SchemasDir();
// Maps the drive letter (e.g. 'C') to a Linux folder; unmapped drives map to "/".
void SetDriveRoot(char aDrive, const std::string& aRoot);
// Sets the folder under which network paths (\\server\share\...) are found (default "/net").
void SetNetworkRoot(const std::string& aRoot);
// Forgets the drive and network mappings and the host and working folder settings.
void ResetMappings();

// Turns a Windows-form path (drive letter, backslashes, \\server\share) into a Linux path;
// a Linux path comes back with its backslashes turned into slashes only.
std::string MapPath(const std::string& aPath);
// True for a path written as a network path (beginning with two backslashes or slashes).
bool IsNetworkPath(const std::string& aPath);
// True when the path names its root: a drive letter, a network path or an absolute Linux path.
bool HasDrivePart(const std::string& aPath);

// True when the path is a folder this process can enter and read; false also when it cannot.
bool vizDirectoryExists(const std::string& aDirectoryPath);
// True when the path is an existing regular file (or a link to one).
bool FileExists(const std::string& aFileName);
// Appends "/" to a non-empty path that does not end with a delimiter, without looking at the disk.
std::string IncludeTrailingDelimiter(const std::string& aPath);

// The whole file's content (raises rtl::EFOpenError "Não foi possível abrir o arquivo %s.").
std::string LoadFromFile(const std::string& aFileName);
// Replaces the file by the text, written as given (UTF-8); raises rtl::EFCreateError on failure.
void SaveToFile(const std::string& aText, const std::string& aFileName);
// Appends the line and CR LF to the file, creating it when missing; raises rtl::EInOutError.
void AppendToFile(const std::string& aLine, const std::string& aFileName);
// Creates the folder and its parents when missing; false when it cannot, errno then telling why.
bool ForceDirectories(const std::string& aDir);

// Splits at every character of aDelimitadores; n delimiters give n + 1 items (empties kept).
std::vector<std::string> SepararPorDelimitadores(const std::string& aTexto, const std::string& aDelimitadores);
// True for four dot-separated numbers, each a non-negative 32-bit integer ("4.0.1.12").
bool ValidarNumeroVersao(const std::string& aVersao);
// The Brazilian format settings with "." for thousands and "," for decimals.
rtl::TFormatSettings ObterFormatSettingsBR();
// Left-fills the text with "0" up to aQtde characters; longer texts come back unchanged.
std::string Czro(const std::string& aTexto, int aQtde);
// The operating system's special folder 0-4 (documents, common data, local data, programs,
// common documents) without a trailing "/"; empty when unknown. Other numbers: empty.
std::string SpecialDirectory(int aFolder);

// Items of a delimited text (default delimiter ";"); item 1 is the first.
class TvizStringParse {
 public:
  TvizStringParse() = default;
  virtual ~TvizStringParse() = default;
  // The delimiter between items.
  const std::string& Delimiter() const { return fDelimiter; }
  void SetDelimiter(const std::string& aValue) { fDelimiter = aValue; }
  // The text; setting it appends the delimiter when the text does not end with it.
  const std::string& Text() const { return fText; }
  void SetText(const std::string& aValue);
  // The number of places where the delimiter starts in the text.
  int Count() const;
  // The item at the position (1 = first); empty for 0 or beyond the last item.
  std::string GetItem(int aPosicao) const;

 protected:
  // The item extraction behind GetItem.
  virtual std::string ExtrairItem(const std::string& aDelimitador, const std::string& aTexto, int aPosicao) const;

 private:
  std::string fDelimiter = ";";
  std::string fText;
};

}  // namespace vizPaths

// ---------------------------------------------------------------------------------------------
// The per-family copies; they differ in their trailing-delimiter rule and in the exception raised.

namespace vizNFeUtils {
using vizPaths::ObterFormatSettingsBR;
using vizPaths::SepararPorDelimitadores;
using vizPaths::ValidarNumeroVersao;
using vizPaths::vizDirectoryExists;
// Appends "/" when the path is not empty, lacks it and names an existing folder.
void IncluirBarraFinal(std::string& aPath);
// The host folder; raises EvizNFeDirNotFoundException (log in aPathLog) when it is not usable.
std::string GetActualDir(const std::string& aPathLog = "");
// The path resolved against the host folder when that names an existing entry.
std::string ExpandPathFull(const std::string& aPath);
// The absolute form of a configured path; network paths are kept as written.
std::string ExpandPath(const std::string& aPath);
// Cuts the path before its manual-version folder (/VM30, /VM40, /VM50, /VM60).
void RemoverPastaVersaoManual(std::string& aPath);
// Adds the files of the folder matching the mask (and of its subfolders when asked) to aLista;
// raises EvizNFeException "Não foi possível percorrer os arquivos das pastas ..." on failure.
void ListarArquivos(const std::string& aDiretorio, const std::string& aMascara, bool aRecursivo,
                    const std::string& aPathLog, rtl::TStringList& aLista);
}  // namespace vizNFeUtils

namespace vizNFCeUtils {
using vizPaths::SepararPorDelimitadores;
using vizPaths::TvizStringParse;
using vizPaths::ValidarNumeroVersao;
using vizPaths::vizDirectoryExists;
// Appends "/" when the path is not empty and lacks it.
void IncluirBarraFinal(std::string& aPath);
// The host folder; raises EvizNFCeDirNotFoundException when it is not usable.
std::string GetActualDir();
// The path resolved against the host folder when that names an existing entry.
std::string ExpandPathFull(const std::string& aPath);
// The absolute form of a configured path (relative ones against the host folder).
std::string ExpandPath(const std::string& aPath);
// Cuts the path before its manual-version folder (VM60, VM50a, VM50b, VM50).
void RemoverPastaVersaoManual(std::string& aPath);
// True when the text looks like a web address (optional http/https scheme, a dotted host).
bool ValidarURL(const std::string& aURL);
}  // namespace vizNFCeUtils

namespace vizCTeUtils {
// The CT-e path and file routines of this unit, as class functions of the CT-e utilities (vizCTeUtils.h).
class TvizCTEUtilsPaths {
 public:
  // True when the path is a usable folder.
  static bool vizDirectoryExists(const std::string& aDirectoryPath) {
    return vizPaths::vizDirectoryExists(aDirectoryPath);
  }
  // The host folder; raises EvizCTeDirNotFoundException when it is not usable.
  static std::string GetActualDir();
  // The path resolved against the host folder when that names an existing entry.
  static std::string ExpandPathFull(const std::string& aPath);
  // The absolute form of a configured path (relative ones against the host folder).
  static std::string ExpandPath(const std::string& aPath);
  // The special folder 0-4; raises EvizCTeException "Valor inesperado %s. Utilize: %s" otherwise.
  static std::string GetDiretoriosEspeciais(int aFolder);
  // Adds the matching files to aLista; raises EvizCTeException on failure.
  static void ListarArquivos(const std::string& aDiretorio, const std::string& aMascara, bool aRecursivo,
                             const std::string& aPathLog, rtl::TStringList& aLista);
  // The whole file's text.
  static std::string LoadFromFile(const std::string& aFileName);
  // Writes the text as UTF-8; does nothing for an empty file name.
  static void SaveToFile(const std::string& aString, const std::string& aFileName);
  // Left zero fill.
  static std::string Czro(const std::string& aTexto, int aQtde) { return vizPaths::Czro(aTexto, aQtde); }
};
using vizPaths::SepararPorDelimitadores;
using vizPaths::TvizStringParse;
using vizPaths::ValidarNumeroVersao;
// Appends "/" when the path is not empty and lacks it.
void IncluirBarraFinal(std::string& aPath);
// The application folder; raises EvizCTeDirNotFoundException when it is not usable.
std::string GetDiretorioAplicacao();
// The format settings of Brazil.
inline rtl::TFormatSettings ObterFormatSettingsBR() { return vizPaths::ObterFormatSettingsBR(); }
}  // namespace vizCTeUtils

namespace vizMDFeUtils {
using vizPaths::SepararPorDelimitadores;
using vizPaths::ValidarNumeroVersao;
using vizPaths::vizDirectoryExists;
// Appends "/" when the path is not empty and lacks it.
void IncluirBarraFinal(std::string& aPath);
// The host folder; raises EvizMDFeDirNotFoundException when it is not usable.
std::string GetActualDir();
// The path resolved against the host folder when that names an existing entry.
std::string ExpandPathFull(const std::string& aPath);
// The absolute form of a configured path (relative ones against the host folder).
std::string ExpandPath(const std::string& aPath);
// The special folder 0-4; raises EvizMDFeException "Valor inesperado %s. Utilize: %s" otherwise.
std::string GetDiretoriosEspeciais(int aFolder);
}  // namespace vizMDFeUtils
