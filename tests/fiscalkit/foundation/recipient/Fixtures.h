#pragma once
// Small NF-e / CT-e logs shaped as the tax authority and the components write them.
#include <string>
#include <vector>

namespace fixtures {
// A 44-digit key ending in n (not check-digit valid; the builders do not test it).
std::string Chave(int n);
// A signed NFe element of the key with the digest.
std::string NFeAssinada(const std::string& chave, const std::string& digest);
// A send log (enviNFe) holding the documents.
std::string EnviNFe(const std::vector<std::string>& notas);
// One protNFe of the key, status and digVal.
std::string ProtNFe(const std::string& chave, const std::string& cStat, const std::string& digVal);
// A receipt answer (retConsReciNFe) holding the protocols.
std::string RetConsReci(const std::vector<std::string>& prots);
// The nfeProc template: the NFe, then the infProt wrapped in protNFe.
std::string TemplateNFeProc();
}  // namespace fixtures
