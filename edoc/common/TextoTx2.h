#pragma once
// The TX2 text every e-document is first written as (verbs that open and close groups, and
// "KEY=value" field lines), its writer from query rows, the NF-e text's store, and the look-ups and
// value formatters the document builders and the shipping-file layouts share.
#include <string>

#include "edoc/common/EdocTypes.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace data {
class TDataSet;
}

namespace Edoc {

class TLogProgresso;

// Appends the query's current row as field lines "COLUMN=value", every column but the last (the
// row's key, never written), in column order. A NULL value writes no line; a value of several
// lines is written as its trimmed lines joined by one blank. Nothing is escaped. A query of fewer
// than two columns writes nothing.
void adicionarCamposTx2(rtl::TStringList& linhas, data::TDataSet& query);
// The same over the first `colunas` columns of the query only (the last of them not written).
void adicionarCamposTx2(rtl::TStringList& linhas, data::TDataSet& query, int colunas);
// The same for the point-of-sale builders' connection (every dataset reads alike here).
inline void adicionarCamposTx2FD(rtl::TStringList& linhas, data::TDataSet& query) { adicionarCamposTx2(linhas, query); }

// Stores the NF-e's text (lines joined by CR LF) in the invoice's row. A failure is logged in red
// and the caller goes on; false then.
bool gravarTx2NFe(const TNFe& documento, TLogProgresso& log);

// The model code of the invoice's EFD document model; "55" when it has none.
std::string modeloDocumentoNFe(double idNota);
// The intermediary's tax number of the invoice's order category (empty when none).
std::string cnpjIntermediadorNFe(double idNota);
// The profile identification of the invoice's order category (empty when none).
std::string perfilCategoriaNFe(double idNota);
// The FORMATO of a shipping-file layout (empty when none).
std::string formatoLayoutExpedicao(double idLayout);
// Whether the company's books parameters send the presumed-credit group in the XML (0 when empty).
int envioGrupoCreditoPresumido(double empresa);
// The date from which a technical note (code, model, environment letter, version) is in force for
// the company; 0 when the database knows none.
rtl::TDateTime dataVigenciaNotaTecnica(const std::string& codigo, const std::string& modelo,
                                       const std::string& ambiente, const std::string& versao, double empresa);
// The same on the connection `alias` (the point of sale's).
rtl::TDateTime dataVigenciaNotaTecnica(const std::string& alias, const std::string& codigo, const std::string& modelo,
                                       const std::string& ambiente, const std::string& versao, double empresa);

// The technical responsible's hash (hashCSRT) of a document: base64 of the SHA-1 of the CSRT
// followed by the 44-digit access key; empty without a CSRT (the group's id and hash are then left
// out). A key that is not 44 digits raises rtl::Exception.
std::string hashCSRT(const std::string& csrt, const std::string& chaveAcesso);

// True for an empty text, the 27 state codes and "FN" (any letter case).
bool ufValida(const std::string& uf);
// The date-time text "DD/MM/YYYY HH24:MI:SS" (the time may be left out) in the database's TO_CHAR
// form of the mask, whose "," stand for ".".
std::string formatarDataHoraCampo(const std::string& data, const std::string& mascara);
// The value in the number mask ("," stands for the decimal point and gives a "," back; "FM" is
// implied), trimmed. A value that does not fit the mask raises rtl::Exception naming the value,
// the field (when given) and the mask: a number cut would be a wrong value.
std::string formatarNumeroCampo(double valor, const std::string& mascara, const std::string& campo = {});
// The same for a column's value: a number, or a text holding one ("." or "," as the decimal
// point, an optional "+"); an empty value gives an empty text, and a text that is no number raises
// rtl::Exception naming the value, the field and the mask.
std::string formatarNumeroCampo(const rtl::Variant& valor, const std::string& mascara, const std::string& campo = {});
// The value as text (a blank when empty) right-padded with blanks to the length, or cut to it when
// longer (the fixed-width layout's own rule).
std::string completarTextoCampo(const rtl::Variant& valor, int tamanho);

}  // namespace Edoc
