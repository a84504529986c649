#pragma once
// The incoming tax rules that the return item editor reads: the DIFAL form of calculation chosen by
// the incoming ICMS parameter rules, and the ICMS rate difference.
#include <string>

#include "platform/rtl/DateUtils.h"

namespace RegrasImpostoEntrada {

// `FormaCalculoDifalEntrada`: the DIFAL form of the first matching source: an incoming ICMS rule
// (ranked by how many of establishment nature, framing and fiscal classification it sets; only
// while the automatic incoming taxes are on), the exception of the material's fiscal
// classification, the supplier's form; "U" when none. Empty arguments are 0 (texts: empty).
std::string FormaCalculoDifalEntrada(const std::string& codigoSituacaoTributaria, const std::string& ufOrigem,
                                     const std::string& ufDestino, double codigoFornecedor, double codigoMaterial,
                                     double sequencialCategoriaEntrada, double naturezaEstabelecimento,
                                     double enquadramento, double idClassificacaoFiscal, double codigoNaturezaOperacao,
                                     rtl::TDateTime dataEntrada);

// `DiferencaAliquotaIcms`: the absolute difference of the two rates, an empty rate counting as 0.
double DiferencaAliquotaIcms(double aliquota, double aliquotaOrigem);

// `BaseDifalEntrada`: the DIFAL base of the form as the database's incoming-item package gives it;
// 0 when no row.
double BaseDifalEntrada(const std::string& forma, double valorMercadoria, double diferencialAliquota,
                        double aliquotaEstadoOrigem, double aliquotaIcmsInterno, double liberaBase, double baseDada);

// `ValorDifalEntrada`: the DIFAL value of the form on the base, as the package gives it; 0 when no
// row.
double ValorDifalEntrada(const std::string& forma, double valorMercadoria, double diferencialAliquota,
                         double aliquotaEstadoOrigem, double aliquotaIcmsInterno, double baseDifal);

}  // namespace RegrasImpostoEntrada
