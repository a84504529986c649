#include "host/CertificateForm.h"

#include "platform/rtl/StrUtils.h"

namespace host {

const KordaCertificateFormOps CertificateForm::kOps = {KORDA_HOST_API_VERSION, &CertificateForm::Field,
                                                       &CertificateForm::PrintText, &CertificateForm::NewPage};

CertificateForm::CertificateForm() {
  handle_.ops = &kOps;
  handle_.host = this;
  pages_.emplace_back();
}

const char* CertificateForm::Field(KordaCertificateForm* f, const char* name) {
  auto* self = static_cast<CertificateForm*>(f->host);
  auto it = self->fields_.find(name ? name : "");
  return it == self->fields_.end() ? "" : it->second.c_str();
}

void CertificateForm::PrintText(KordaCertificateForm* f, int row, int column, const char* text, int) {
  auto* self = static_cast<CertificateForm*>(f->host);
  if (row < 0 || column < 0 || row > 10000 || column > 1000 || !text) return;  // off the form
  std::string& line = self->pages_.back()[row];
  std::string t = text;
  // Columns count characters; the text is UTF-8, so pad by characters, not bytes.
  const size_t chars = rtl::Utf8Length(line);
  if (chars < static_cast<size_t>(column)) line.append(static_cast<size_t>(column) - chars, ' ');
  line += t;
}

void CertificateForm::NewPage(KordaCertificateForm* f) { static_cast<CertificateForm*>(f->host)->pages_.emplace_back(); }

std::string CertificateForm::Text() const {
  std::string out;
  for (size_t p = 0; p < pages_.size(); ++p) {
    if (p > 0) out += "\f\n";
    int row = 0;
    for (const auto& [r, line] : pages_[p]) {
      for (; row < r; ++row) out += "\n";
      out += line + "\n";
      row = r + 1;
    }
  }
  return out;
}

}  // namespace host
