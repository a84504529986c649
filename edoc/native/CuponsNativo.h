#pragma once
// What the coupon operations of the manager screens share between their files: the log's rule,
// the word and the server path of a sending kind, and the coupon's own query.
#include <string>

#include "edoc/common/EdocTypes.h"

namespace U_eDoc_Nativo::cupons {

inline constexpr const char* kTracos = "----------------------------------------";

// Q_NFCe: state, key, number, creating user, emission code and ignored mark of a coupon.
inline constexpr const char* kSqlNFCe =
    "SELECT ID_CUPOM, SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM, CRIACAO_USER, TIPO_EMISSAO_NFCE,\n"
    "       SITUACAO_CUPOM_IGNORADO\n"
    "  FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM";

inline bool Contem(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }
// The word of the log lines ("NFCe" or "NFe") and the server's path ("nfce" or "nfe").
inline std::string Palavra(Edoc::TTipoEnvioNFCe tipo) { return tipo == Edoc::teNFCE ? "NFCe" : "NFe"; }
inline std::string Caminho(Edoc::TTipoEnvioNFCe tipo) { return tipo == Edoc::teNFCE ? "nfce" : "nfe"; }

}  // namespace U_eDoc_Nativo::cupons
