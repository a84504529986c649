/*
 * Reaches the host's form through a table of C functions, passing the form handle and a component
 * name with each call. Each call's return code goes through Check, which turns a failure into an
 * exception, so the methods return plain values. Values come back as a tagged KordaValue, which
 * ValorDoHost makes a Variant and TValorForm wraps. The edit, query and printer proxies hold just
 * a reference to the form and a name; they cache nothing, so each read asks the host again.
 */
#include "certificates/guides/TF_CertificadoInspecao.h"

#include <charconv>

#include "platform/rtl/SysUtils.h"

namespace certificados {

// Numbers and dates share the number member, so the kind alone tells them apart. A null text
// pointer becomes an empty string, since std::string can't be built from null; an unknown kind
// reads as Null.
rtl::Variant ValorDoHost(const KordaValue& v) {
  switch (v.kind) {
    case KORDA_VALUE_NUMBER: return rtl::Variant(v.number);
    case KORDA_VALUE_TEXT: return rtl::Variant(std::string(v.text ? v.text : ""));
    case KORDA_VALUE_DATE: return rtl::Variant::FromDate(v.number);
    default: return rtl::Variant::Null();
  }
}

std::string TValorForm::AsString() const { return v_.AsString(); }
// Null and empty both read as 0 in the numeric getters; a caller that must tell a null from a real
// zero asks IsNull.
double TValorForm::AsFloat() const { return v_.IsNullOrEmpty() ? 0 : v_.AsFloat(); }
// The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
int TValorForm::AsInteger() const { return v_.IsNullOrEmpty() ? 0 : static_cast<int>(v_.AsFloat()); }
rtl::TDateTime TValorForm::AsDateTime() const { return v_.IsNullOrEmpty() ? 0 : v_.AsDateTime(); }

// The proxy members are built before form_ and ops_ are set, so their constructors may store *this
// but must not call the host.
TF_CertificadoInspecao::TF_CertificadoInspecao(KordaCertificateForm* form) : form_(form), ops_(nullptr) {
  if (!form || !form->ops || form->ops->api_version != KORDA_CERTIFICATE_FORM_VERSION)
    throw rtl::Exception("Formulário de certificado ausente ou de outra versão do contrato");
  // The cast to the larger table relies on the version test above: only a table of that exact
  // version is read as KordaCertificateFormOps2.
  ops_ = reinterpret_cast<const KordaCertificateFormOps2*>(form->ops);
}

// The host's text wins when there is one; with no last_error function, or a null or empty text,
// the message is built from `what`, as in "Erro do formulário em DBGrid2".
void TF_CertificadoInspecao::Check(int rc, const char* what) const {
  if (rc == 0) return;
  const char* e = ops_->last_error ? ops_->last_error(form_) : nullptr;
  throw rtl::Exception(e && *e ? std::string(e) : std::string("Erro do formulário em ") + what);
}

bool TF_CertificadoInspecao::Checked(const char* nome) const {
  int v = 0;
  Check(ops_->checked(form_, nome, &v), nome);
  return v != 0;
}

int TF_CertificadoInspecao::AdrockRadioGroup1() const {
  // -1 stands for no item chosen if the host writes nothing; TipoDocumento then answers "C", as
  // for any item but 0.
  int v = -1;
  Check(ops_->item_index(form_, "AdrockRadioGroup1", &v), "AdrockRadioGroup1");
  return v;
}

int TF_CertificadoInspecao::DBGrid2SelectedCount() const {
  int v = 0;
  Check(ops_->grid_selected_count(form_, "DBGrid2", &v), "DBGrid2");
  return v;
}

TValorForm TF_CertificadoInspecao::DBGrid2Selected(int index, const std::string& coluna) const {
  KordaValue v{};
  Check(ops_->grid_selected_field(form_, "DBGrid2", index, coluna.c_str(), &v), "DBGrid2");
  return TValorForm(ValorDoHost(v));
}

TValorForm TF_CertificadoInspecao::Campo(const std::string& nome) const {
  KordaValue v{};
  Check(ops_->get_field(form_, nome.c_str(), &v), nome.c_str());
  return TValorForm(ValorDoHost(v));
}

void TF_CertificadoInspecao::DefineCampo(const std::string& nome, const rtl::Variant& valor) {
  KordaValue v{};
  // Declared outside the branches because v.text points into it until set_field returns.
  std::string texto;
  // Tested before the type, so an empty value is sent as null whatever its type.
  if (valor.IsNullOrEmpty()) {
    v.kind = KORDA_VALUE_NULL;
  } else if (valor.Type() == rtl::VarType::String || valor.Type() == rtl::VarType::OleStr) {
    texto = valor.AsString();
    v.kind = KORDA_VALUE_TEXT;
    v.text = texto.c_str();
  } else {
    // Every remaining type goes as a number; KORDA_VALUE_DATE is only read from the host, never
    // sent from here.
    v.kind = KORDA_VALUE_NUMBER;
    v.number = valor.AsFloat();
  }
  Check(ops_->set_field(form_, nome.c_str(), &v), nome.c_str());
}

std::string TEditForm::Text() const {
  const char* t = nullptr;
  f_.Check(f_.Ops().text(f_.Handle(), nome_, &t), nome_);
  // The host's buffer is copied into the returned string, so later calls can't change a text
  // already read.
  return t ? t : "";
}

int TEditForm::LinhasCount() const {
  std::string t = Text();
  if (t.empty()) return 0;
  int n = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    // CR LF counts as one break: "a\r\nb" gives one break, plus one for the unfinished last line,
    // so 2; "a\n" gives 1.
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    if (t[i] == '\n' || t[i] == '\r') ++n;
  }
  if (t.back() != '\n' && t.back() != '\r') ++n;
  return n;
}

// "-1.234,50" is collected as "1234.50" and returned as -1234.5.
double TEditForm::GetValue() const {
  // The digits with the decimal comma, "-" in front for a negative number; grouping dots ignored.
  std::string t = Text(), digits;
  bool negativo = !t.empty() && t[0] == '-';
  for (char c : t) {
    if (c >= '0' && c <= '9') digits += c;
    else if (c == ',') digits += '.';
  }
  if (digits.empty()) return 0;
  double v = 0;
  // from_chars ignores the locale, which is why the comma was turned into a point first. A text it
  // can't read, such as a lone comma, gives 0.
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (r.ec != std::errc()) return 0;
  return negativo ? -v : v;
}

rtl::TDateTime TEditForm::Date() const {
  double v = 0;
  f_.Check(f_.Ops().date_time(f_.Handle(), nome_, &v), nome_);
  return v;
}

void TQueryForm::Open() { f_.Check(f_.Ops().query_op(f_.Handle(), nome_, KORDA_QUERY_OPEN), nome_); }
void TQueryForm::Close() { f_.Check(f_.Ops().query_op(f_.Handle(), nome_, KORDA_QUERY_CLOSE), nome_); }
void TQueryForm::First() { f_.Check(f_.Ops().query_op(f_.Handle(), nome_, KORDA_QUERY_FIRST), nome_); }
void TQueryForm::Next() { f_.Check(f_.Ops().query_op(f_.Handle(), nome_, KORDA_QUERY_NEXT), nome_); }
bool TQueryForm::Eof() const {
  // Starts as "at the end", so a loop over the query stops rather than runs on if the host leaves
  // the value unwritten.
  int v = 1;
  f_.Check(f_.Ops().query_eof(f_.Handle(), nome_, &v), nome_);
  return v != 0;
}
// Reads the row the query stands on; the value is a copy and stays valid after Next or Close.
TValorForm TQueryForm::FieldByName(const std::string& coluna) const {
  KordaValue v{};
  f_.Check(f_.Ops().query_field(f_.Handle(), nome_, coluna.c_str(), &v), nome_);
  return TValorForm(ValorDoHost(v));
}
void TQueryForm::SetSQL(const std::string& sql) {
  f_.Check(f_.Ops().query_set_sql(f_.Handle(), nome_, sql.c_str()), nome_);
}

// The font set crosses the contract as a bit mask, bit k for the TFonte of ordinal k: ordinals 0
// and 2 give 1 + 4 = 5. A font placed after comp15 in the enum would be left out until the loop's
// bound moves.
void TPrinterForm::ImpF(int linha, int coluna, const std::string& texto, report::TTipoFonte fontes) {
  unsigned bits = 0;
  for (unsigned k = 0; k <= static_cast<unsigned>(report::TFonte::comp15); ++k)
    if (fontes.Has(static_cast<report::TFonte>(k))) bits |= 1u << k;
  f_.Check(f_.Ops().printer_print(f_.Handle(), nome_, linha, coluna, texto.c_str(), bits), nome_);
}
void TPrinterForm::Novapagina() { f_.Check(f_.Ops().printer_new_page(f_.Handle(), nome_), nome_); }
int TPrinterForm::Get(int prop) const {
  int v = 0;
  f_.Check(f_.Ops().printer_get(f_.Handle(), nome_, prop, &v), nome_);
  return v;
}
void TPrinterForm::Set(int prop, int v) { f_.Check(f_.Ops().printer_set(f_.Handle(), nome_, prop, v), nome_); }
int TPrinterForm::TamanhoQteLinhas() const { return Get(KORDA_PRINTER_LINES); }
int TPrinterForm::TamanhoQteColunas() const { return Get(KORDA_PRINTER_COLUMNS); }
// Line density and pitch travel as the enum's integer value, both ways, so renumbering either enum
// changes what the host receives.
report::TTamanhoQteLPP TPrinterForm::TamanhoQteLPP() const {
  return static_cast<report::TTamanhoQteLPP>(Get(KORDA_PRINTER_LPP));
}
report::TFonteTamanhoPadrao TPrinterForm::FonteTamanhoPadrao() const {
  return static_cast<report::TFonteTamanhoPadrao>(Get(KORDA_PRINTER_PITCH));
}
void TPrinterForm::SetTamanhoQteLinhas(int v) { Set(KORDA_PRINTER_LINES, v); }
void TPrinterForm::SetTamanhoQteColunas(int v) { Set(KORDA_PRINTER_COLUMNS, v); }
void TPrinterForm::SetTamanhoQteLPP(report::TTamanhoQteLPP v) { Set(KORDA_PRINTER_LPP, static_cast<int>(v)); }
void TPrinterForm::SetFonteTamanhoPadrao(report::TFonteTamanhoPadrao v) {
  Set(KORDA_PRINTER_PITCH, static_cast<int>(v));
}

}  // namespace certificados
