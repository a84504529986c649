#pragma once
// Shared by the units that hold the NFC-e rules' registrations: each unit answers its table, and
// the helpers the checks use.
#include <initializer_list>
#include <string>
#include <vector>

#include "fiscalkit/nfce/NFCeRules.h"
#include "fiscalkit/nfe_model/vizNFeChecks.h"

namespace vizGov {
class TvizGovUtils;
}

namespace vizNFCeModel::regras {

using R = const TvizNFCeRule&;
// The lists a registration belongs to (bit 0: list 1 .. bit 3: list 4).
constexpr unsigned k1a4 = 0xF, k2a4 = 0xE, k3e4 = 0xC, k4 = 0x8;

// True when the text equals one of the list.
bool Um(const std::string& aValor, std::initializer_list<const char*> aLista);
// True when the text is filled and, in upper case, differs from "NULL".
bool Informado(const std::string& aValor);
// CNPJ_E02 or CPF_E03 informed.
bool DestinatarioIdentificado(R r);
// The checks shared with the NF-e rules, and their reader of the rule's fields.
namespace checks = vizNFeModel::checks;
inline checks::TLeitorCampo Campos(R r) {
  return [&r](const std::string& aCampo) -> const std::string& { return r.T(aCampo); };
}
// The fiscal utilities of the thread (CNPJ/CPF check digits, regular expressions).
vizGov::TvizGovUtils& Utils();

std::vector<TRegistroRegraNFCe> RegistrosIdentificacao();
std::vector<TRegistroRegraNFCe> RegistrosDestinatario();
std::vector<TRegistroRegraNFCe> RegistrosItens();
std::vector<TRegistroRegraNFCe> RegistrosTotais();

}  // namespace vizNFCeModel::regras
