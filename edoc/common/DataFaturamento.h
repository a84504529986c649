#pragma once
// The billing-date check both e-document managers run before they send, resolve or cancel the
// documents of a load manifest: the company's billing date must be open and be the document's date.
#include <string>

namespace Edoc {

// Returns when the billing date (text "dd/mm/yyyy") is open for the company and the document's
// date (same form) is that day; otherwise shows the error dialog and ends with a silent abort.
void validarDataFaturamento(const std::string& dataFaturamento, const std::string& dataDocumento, int empresa);

}  // namespace Edoc
