/*
 * Declares constants only, so a statement can be reworded at its definition without touching the
 * code that runs it.
 */
#pragma once
// The SQL texts of the e-document manager's lists, parameters and selections.
#include <string>

namespace U_eDoc_Nativo::listas {

extern const char* const kSqlNFe;
extern const char* const kSqlRomaneio;
// This text and the next two are std::string objects, built at program start: another file's
// static initialiser cannot count on their being filled.
extern const std::string kSqlViagem;
extern const std::string kSqlViagemCteNfe;
extern const std::string kSqlCte;
extern const char* const kSqlOrdemCompra;
extern const char* const kSqlOrdemCompraNotaEntrada;
extern const char* const kSqlVerificaFatNFeCTe;
extern const char* const kSqlParametros;
extern const char* const kSqlParametrosVendas;
extern const char* const kSqlUsuarioPreferencias;
extern const char* const kSqlNFeSelecionada;
extern const char* const kSqlCTeSelecionado;
extern const char* const kSqlMDFeSelecionado;
extern const char* const kSqlVerificaControle;
extern const char* const kSqlObservacoes;

}  // namespace U_eDoc_Nativo::listas
