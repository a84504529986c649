#pragma once
// Passwords and tokens kept in database rows: values protected with the fiscal kit's key carry the
// prefix "{enc}"; the module reads both forms and always writes the protected one.
#include <cstddef>
#include <string>

namespace vizGov {

// A stored password or token, in clear: protected values are decrypted, others are taken as written.
std::string SegredoLido(const std::string& armazenado);
// True when a stored text is in the protected form (a plain value written before is not).
bool SegredoProtegido(const std::string& armazenado);
// The protected form in which the module stores a password or token (empty stays empty).
std::string SegredoGuardado(const std::string& claro);
// The same for a column of `largura` characters: a secret whose protected form does not fit raises
// naming the field (`campo`), so that nothing is stored, never a cut value that could not be read.
std::string SegredoGuardado(const std::string& claro, const std::string& campo, std::size_t largura);
// A text with every occurrence of a secret replaced by "***" (for anything that reaches a log).
std::string SemSegredo(std::string texto, const std::string& segredo);

}  // namespace vizGov
