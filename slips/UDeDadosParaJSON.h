#pragma once
// Maps from data-set columns to the fields of the slip registration service's JSON bodies, the writer of
// one mapped value, and the small text utilities applied to bodies and answers.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace data {
class TDataSet;
}

namespace slips {

// JSON with its members in the order they were added (the service reads the fields in map order).
using TJsonOrdenado = nlohmann::ordered_json;

enum class TJSONTipoCampo { tpString = 0, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One map entry: the data-set column read, the JSON field written and how the value is written.
class TDeDadosParaJSON {
 public:
  TDeDadosParaJSON(std::string coluna, std::string campo, TJSONTipoCampo tipo)
      : NomeColunaDataSet(std::move(coluna)), NomeColunaAPI(std::move(campo)), TipoDoCampoJSON(tipo) {}
  std::string NomeColunaDataSet;
  std::string NomeColunaAPI;
  TJSONTipoCampo TipoDoCampoJSON;
};

using TListaCampos = std::vector<TDeDadosParaJSON>;

// The inclusion body (59 entries), the print request (one entry), and the beneficiary, account and
// agreement lists (named only; no operation reads them).
const TListaCampos& ListaCamposBoleto();
const TListaCampos& ListaCamposImpressao();
const TListaCampos& ListaCamposCedente();
const TListaCampos& ListaCamposConta();
const TListaCampos& ListaCamposConvenio();

// Writes the entry's value from the current row of the data set into the object (the column looked up by
// name ignoring case; a missing column writes the type's default; some column kinds leave the field out).
void EscreveCampo(const data::TDataSet& ds, const TDeDadosParaJSON& campo, TJsonOrdenado& objeto);

// Every entry of the list written from the current row, in list order.
void EscreveCampos(const data::TDataSet& ds, const TListaCampos& lista, TJsonOrdenado& objeto);

// The print request: the list's fields and "Boletos", the integration ids as JSON strings.
std::string MontaJsonImpressao(const data::TDataSet& ds, const TListaCampos& lista,
                               const std::vector<std::string>& idsIntegracao);

// Cuts an observation into at most eight messages: each is the text up to and including the next ".",
// trimmed, cut to 70 characters and stripped of accents; text after the last "." is not sent.
std::vector<std::string> MensagensObservacao(const std::string& observacao);

namespace TFMXUtils {
// Replaces every "\uXXXX" escape by its character (UTF-8); an escape without four hex digits raises
// EConvertError.
std::string ReplaceHexToString(const std::string& texto);
// The character of four hexadecimal digits, as UTF-8.
std::string HexToString(const std::string& hex4);
// Accented Latin letters lose their accents; other characters outside US-ASCII become "?".
std::string RemoveAcento(const std::string& texto);
// Each character's code in hexadecimal (at least two digits), concatenated.
std::string StringToHex(const std::string& texto);
// Removes every double quote.
std::string ReplaceCommaText(const std::string& texto);
}  // namespace TFMXUtils

}  // namespace slips
