#pragma once
// Delphi's TStringList: an ordered list of lines with name=value access and text forms.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Encoding.h"

namespace rtl {

// What Add does with a duplicate in a sorted list.
enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
 public:
  TStringList() = default;

  // Number of lines.
  std::size_t Count() const { return items_.size(); }
  // Line at 0-based index; raises EStringListError "List index out of bounds (n)".
  const std::string& operator[](std::size_t i) const;
  const std::string& Strings(std::size_t i) const { return (*this)[i]; }
  // Replaces the line at index.
  void Put(std::size_t i, std::string s);
  // Appends (or inserts in order when Sorted) and returns the index; duplicates per Duplicates.
  int Add(std::string s);
  // Adds with an attached opaque pointer.
  int AddObject(std::string s, void* obj);
  // Inserts at index (0..Count); raises EStringListError for a sorted list.
  void Insert(std::size_t i, std::string s);
  // Removes the line at index.
  void Delete(std::size_t i);
  // Removes every line.
  void Clear();
  // Exchanges two lines.
  void Exchange(std::size_t a, std::size_t b);
  // Index of the line (by CaseSensitive), -1 when absent.
  int IndexOf(std::string_view s) const;
  // Index of the first "name=..." line with that name (by CaseSensitive), -1 when absent.
  int IndexOfName(std::string_view name) const;
  // Opaque pointer of the line (null when none).
  void* Objects(std::size_t i) const;
  void SetObject(std::size_t i, void* obj);
  // Adds every line of another list.
  void AddStrings(const TStringList& other);
  // Copies lines and objects (not the settings).
  void Assign(const TStringList& other);
  // Sorts the lines now (CaseSensitive decides the order).
  void Sort();
  // The lines as a vector.
  const std::vector<std::string>& Lines() const { return items_; }

  // Lines joined by LineBreak ("\r\n"), each one followed by it.
  std::string Text() const;
  // Replaces the lines from a text split at CR LF, LF or CR.
  void SetText(std::string_view text);
  // Lines quoted with '"' where they hold a blank, comma, quote or control character, joined by ','.
  std::string CommaText() const;
  // Reads a comma text: items split at ',' and blanks; "quoted items" may hold both.
  void SetCommaText(std::string_view text);
  // Lines quoted with QuoteChar where needed and joined by Delimiter.
  std::string DelimitedText() const;
  // Reads a delimited text: split at Delimiter (and at blanks unless StrictDelimiter); QuoteChar quotes.
  void SetDelimitedText(std::string_view text);

  // Name part of "name=value" line i ("" when there is no '=').
  std::string Names(std::size_t i) const;
  // Value of the first line with that name ("" when absent).
  std::string Values(std::string_view name) const;
  // Sets the value of the name: replaces its line, adds one, or deletes it for an empty value.
  void SetValue(std::string_view name, std::string_view value);
  // Value part of line i.
  std::string ValueFromIndex(std::size_t i) const;

  // Reads lines from a file in the given encoding (UTF-8 by default; a UTF-8 BOM is skipped);
  // raises EFOpenError when the file cannot be read.
  void LoadFromFile(const std::string& path, TEncoding enc = TEncoding::UTF8);
  // Writes Text() to a file in the given encoding; raises EFCreateError when it cannot be written
  // and EEncodingError when a character does not fit a single-byte encoding.
  void SaveToFile(const std::string& path, TEncoding enc = TEncoding::UTF8) const;

  bool Sorted() const { return sorted_; }
  // Turning Sorted on sorts the list now and keeps it sorted.
  void SetSorted(bool v);
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  bool CaseSensitive() const { return case_sensitive_; }
  void SetCaseSensitive(bool v);
  char Delimiter = ',';
  char QuoteChar = '"';
  char NameValueSeparator = '=';
  bool StrictDelimiter = false;
  std::string LineBreak = "\r\n";

 private:
  int Compare(std::string_view a, std::string_view b) const;
  bool Find(std::string_view s, int& index) const;
  std::vector<std::string> items_;
  std::vector<void*> objects_;
  bool sorted_ = false;
  bool case_sensitive_ = false;
};

}  // namespace rtl
