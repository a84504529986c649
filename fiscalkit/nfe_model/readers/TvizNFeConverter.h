#pragma once
// The single entry into the NF-e document model: turns a batch written as TX2 text, pipe records
// or JSON into the NF-e XML of the chosen schema package (one infNFe per line).
#include <optional>
#include <string>

#include "fiscalkit/foundation/VersionTexts.h"

namespace vizNFeModel {

class TDictionaryFileCheck;

// Input layouts, in the original order.
enum TLayoutConvKind { lkTXTDic, lkTXTDataSet, lkTXTRec, lkTXTJson };

class TvizNFeConverter {
 public:
  // The templates folder; a "/" is appended when missing (empty stays empty).
  void SetDiretorioTemplates(const std::string& aPath);
  const std::string& DiretorioTemplates() const { return templates_; }
  std::string DiretorioLogErro;
  // Converts the batch text (for the dictionary layout: the input file's name) and answers the
  // documents' XML, one per line ended by CR LF. A text is never taken for a file name.
  // aExportacao picks "NFeDataSets_Exportacao.xml" over "NFeDataSets.xml".
  std::string ConvertToXml(const std::string& aArqTxt, const std::string& Versao, TLayoutConvKind aLayotConv,
                           vizNFeUtils::TVersaoEsquema aVersaoEsquema, bool aExportacao = false);
  // The same for a batch held in a file (UTF-8); a file that cannot be read raises
  // EvizFileNotFoundException.
  std::string ConvertFileToXml(const std::string& aArquivo, const std::string& Versao, TLayoutConvKind aLayotConv,
                               vizNFeUtils::TVersaoEsquema aVersaoEsquema, bool aExportacao = false);
  // The dictionary file for the kind; raises EvizTemplateNotFoundException when it is missing.
  std::string ConverterFilePath(bool aExportacao) const;

 private:
  std::string templates_;
  // ConverterFilePath with the file's state kept in aCheck for the conversion (see
  // TDictionaryFileCheck) when a regular file is found.
  std::string ConverterFilePath(bool aExportacao, std::optional<TDictionaryFileCheck>& aCheck) const;
};

// The TX2 text of a JSON batch (see README.md): an array of steps, each a verb text ("INCLUIR"),
// an object {"INCLUIRPARTE": "DUP"} / {"SALVARPARTE": "DUP"}, or an object of field values.
// Raises EvizNFeConvTX2 for JSON that does not follow the layout.
std::string JsonToTx2(const std::string& aJson, const std::string& aPathLog = "");

}  // namespace vizNFeModel
