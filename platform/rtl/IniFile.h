#pragma once
// Ini files: sections of name=value lines, case-insensitive, written in the Windows form (CRLF).
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace rtl {

// In-memory ini file: read from disk at creation, written only by UpdateFile.
class TMemIniFile {
 public:
  // Reads the file when it exists (a missing file is an empty ini); UTF-8 unless told otherwise.
  explicit TMemIniFile(std::string fileName, TEncoding enc = TEncoding::UTF8);
  virtual ~TMemIniFile();
  TMemIniFile(const TMemIniFile&) = delete;
  TMemIniFile& operator=(const TMemIniFile&) = delete;

  const std::string& FileName() const { return file_name_; }
  // The value, or the default when the section or key is absent.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal or "$"/"0x" hexadecimal integer; the default when absent or not a number.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // "1"/"0"/"True"/"False" (any case); any other non-zero number is true; else the default.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  // Numbers, dates and times in the format settings (process-wide unless set); the default when bad.
  double ReadFloat(const std::string& section, const std::string& key, double def) const;
  TDateTime ReadDate(const std::string& section, const std::string& key, TDateTime def) const;
  TDateTime ReadDateTime(const std::string& section, const std::string& key, TDateTime def) const;
  TDateTime ReadTime(const std::string& section, const std::string& key, TDateTime def) const;

  // Sets the value, adding the section and key when needed (TIniFile writes the file at once).
  // A section, key or value that would break the file's lines raises EIniFileException.
  virtual void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  // Writes "1" or "0".
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void WriteFloat(const std::string& section, const std::string& key, double value);
  void WriteDate(const std::string& section, const std::string& key, TDateTime value);
  void WriteDateTime(const std::string& section, const std::string& key, TDateTime value);
  void WriteTime(const std::string& section, const std::string& key, TDateTime value);

  // Names of every section, in file order.
  void ReadSections(TStringList& out) const;
  // Names of the keys of one section.
  void ReadSection(const std::string& section, TStringList& out) const;
  // "name=value" lines of one section.
  void ReadSectionValues(const std::string& section, TStringList& out) const;
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  // Removes one key / a whole section.
  virtual void DeleteKey(const std::string& section, const std::string& key);
  virtual void EraseSection(const std::string& section);
  // Writes the whole ini to its file (CRLF line ends; nothing for an ini without file name);
  // raises EIniFileException on failure, leaving the old file whole.
  void UpdateFile() const;
  // The ini as text, in the file's form.
  std::string ToText() const;
  // Replaces the contents from a text (as read from a file).
  void SetText(const std::string& text);
  // Settings for floats and dates; the process-wide ones when not set.
  void SetFormatSettings(const TFormatSettings& fs);

 protected:
  struct Section;
  struct Parsed;
  Section* FindSection(const std::string& name);
  const Section* FindSection(const std::string& name) const;
  const TFormatSettings& Settings() const;
  std::string file_name_;
  TEncoding encoding_;
  std::vector<std::unique_ptr<Section>> sections_;
  std::unique_ptr<TFormatSettings> settings_;
  std::vector<std::string> preamble_;  // lines before the first section, kept as they are
  bool strip_quotes_ = false;          // values "in quotes" are read without them
};

// Ini file written back to disk on every change, as Windows' profile functions do; a value
// written in quotes is read without them, as those functions read it.
class TIniFile : public TMemIniFile {
 public:
  explicit TIniFile(std::string fileName, TEncoding enc = TEncoding::UTF8);
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& section, const std::string& key) override;
  void EraseSection(const std::string& section) override;
};

}  // namespace rtl
