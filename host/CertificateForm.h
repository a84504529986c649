#pragma once
// The host's certificate form: named fields the print routines read, and the text printer
// they write on (rows and columns per page), saved as plain text.
#include <map>
#include <string>
#include <vector>

#include "module/KordaHostApi.h"

namespace host {

class CertificateForm {
 public:
  CertificateForm();
  // Sets a field the print routine reads.
  void SetField(const std::string& name, const std::string& value) { fields_[name] = value; }
  // The C handle handed to the print export (by the address of a variable holding it).
  KordaCertificateForm* Handle() { return &handle_; }
  // The printed pages as text: rows in order, columns placed by position, pages split by a form feed.
  std::string Text() const;
  int Pages() const { return static_cast<int>(pages_.size()); }

 private:
  static const char* Field(KordaCertificateForm* f, const char* name);
  static void PrintText(KordaCertificateForm* f, int row, int column, const char* text, int style);
  static void NewPage(KordaCertificateForm* f);
  static const KordaCertificateFormOps kOps;
  std::map<std::string, std::string> fields_;
  std::vector<std::map<int, std::string>> pages_;
  KordaCertificateForm handle_{};
};

}  // namespace host
