#pragma once
// The TX2 reader: applies "VERB" and "field=value" lines to a document set and returns the XML of
// every document the text saves.
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/nfe_model/TvizNFeDataSets.h"

namespace vizNFeModel {

class TvizNFeConvTXTDataSet {
 public:
  // The TX2 text itself (never taken for a file name); raises when it holds no line.
  void SetTXT(const std::string& aValue);
  // The TX2 text of a file (UTF-8); raises EvizFileNotFoundException when it cannot be read.
  void CarregarArquivo(const std::string& aArquivo);
  const std::string& TXT() const { return txt_; }
  std::string XMLDicionario;
  vizNFeUtils::TVersaoEsquema VersaoEsquema = vizNFeUtils::pl_009o;
  std::string DiretorioLogErro;
  bool UsarDatasetExportacao = false;
  // The rules applied on each SALVAR (see TvizNFeDataSets; all off by default).
  bool ValidaRegrasNegocioViz = false;
  bool ValidaRegrasNegocio = false;
  std::string ExcecoesDeRegras;
  // Converts and answers the batch (one document per line, CR LF after each); the texts are handed
  // over, not copied (the set's batch is empty after: ConverterDataSet keeps it).
  std::string Converter();
  // Converts and answers the converter's own document set (valid while the converter lives).
  TvizNFeDataSets& ConverterDataSet();

 private:
  void Run();
  std::string txt_;
  std::vector<std::string_view> lines_;  // into txt_
  TvizNFeDataSets ds_;
};

}  // namespace vizNFeModel
