#pragma once
// The text of the document server's requests as its paths read them: query parameters, form
// fields, the cookie line, TX2 lines, digits and its clock.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "peers/HttpPeer.h"

namespace peers::gestor {

// A form or query value as sent: "+" is a blank and "%hh" a byte; a "%" not followed by two hex
// digits stays as it is.
std::string Decodifica(const std::string& s);

// A query parameter, split at its first "=" only ("Filtro=chave=..." keeps "chave=...").
std::string Param(const RecordedRequest& r, const std::string& nome);
std::string Valor(const std::vector<std::pair<std::string, std::string>>& form, const std::string& nome);
// The values of the cookie line "EdocAPIWeb=cnpj=..&grupo=..&usuario=..&senha=..;", read in that
// order: the password is everything after "&senha=" up to the final ";" (it may hold "&" and ";").
std::map<std::string, std::string> LeCookie(const std::string& linha);
// True when the text is digits only, `n` of them (any count when n is 0).
bool Digitos(const std::string& s, size_t n = 0);
std::vector<std::string> Linhas(const std::string& texto);
std::string Agora();

}  // namespace peers::gestor
