#pragma once
// The server-list files of the NF-e web services: their content check and the national portal
// addresses each must name.
#include <string>

namespace vizNFe {

// The web-services page of the national portal that a list names in its "endereco=" line.
const char* EnderecoPortal(bool aProducao);
// Empty when the text is a usable server list of the environment: the "endereco=" line of its
// portal and, for every state and both contingency authorities, the addresses of status, sending,
// receipt and protocol; otherwise what is wrong.
std::string ValidarListaServidores(const std::string& aTexto, bool aProducao);

}  // namespace vizNFe
