#pragma once
// The queries the CT-e text is built from: the main group (one block per modal version, only the
// CT-e's own block giving a row) and one query per repeated group. Their column aliases are the
// text's keys; the last column is the row's key, never written.
#include <string>

namespace Edoc::sql {

// Modal-version blocks of the main group: "4.00", "3.00" and every older layout.
enum class TBlocoCTe { v400, v300, anterior };

// The main group of one block; parameters :id_cte and :hashCSRT.
const std::string& CabecalhoCTe(TBlocoCTe bloco);

extern const char* const kCTeInfNFe;
extern const char* const kCTeInfOutros;
extern const char* const kCTeCompPrest;
extern const char* const kCTeCarga;
extern const char* const kCTeSeguro;
extern const char* const kCTeDocAnteriorEmissor;
extern const char* const kCTeDocAnterior;
extern const char* const kCTeDocMultimodal;
extern const char* const kCTeComplemento;
// Parameter :id_cte_complemento.
extern const char* const kCTeComplementoCompPrest;
extern const char* const kCTeValePedagio;
extern const char* const kCTeVeiculos;
extern const char* const kCTeMotoristas;

}  // namespace Edoc::sql
