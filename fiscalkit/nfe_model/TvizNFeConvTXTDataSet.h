#pragma once
// The TX2 reader: applies "VERB" and "field=value" lines to a document set and returns the XML of
// every document the text saves.
#include <string>
#include <vector>

#include "fiscalkit/nfe_model/TvizNFeDataSets.h"

namespace vizNFeModel {

class TvizNFeConvTXTDataSet {
 public:
  // A file name (read as UTF-8) or the TX2 text itself; raises when it holds no line.
  void SetTXT(const std::string& aValue);
  const std::string& TXT() const { return txt_; }
  std::string XMLDicionario;
  vizNFeUtils::TVersaoEsquema VersaoEsquema = vizNFeUtils::pl_009o;
  std::string DiretorioLogErro;
  bool UsarDatasetExportacao = false;
  // Converts and answers the batch (one document per line, CR LF after each).
  std::string Converter();
  // Converts and answers the converter's own document set (valid while the converter lives).
  TvizNFeDataSets& ConverterDataSet();

 private:
  void Run();
  std::vector<std::string> lines_;
  std::string txt_;
  TvizNFeDataSets ds_;
};

}  // namespace vizNFeModel
