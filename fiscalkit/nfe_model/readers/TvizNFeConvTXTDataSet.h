#pragma once
// The TX2 reader: applies "VERB" and "field=value" lines to a document set and returns the XML of
// every document the text saves.
#include <string>
#include <string_view>

#include "fiscalkit/nfe_model/TvizNFeDataSets.h"

namespace vizNFeModel {

class TvizNFeConvTXTDataSet {
 public:
  TvizNFeConvTXTDataSet() = default;
  // The text to convert may be the converter's own copy: a copy or move of the converter would
  // read the other one's.
  TvizNFeConvTXTDataSet(const TvizNFeConvTXTDataSet&) = delete;
  TvizNFeConvTXTDataSet& operator=(const TvizNFeConvTXTDataSet&) = delete;
  // The TX2 text itself (never taken for a file name), copied; raises when it holds no line.
  void SetTXT(const std::string& aValue);
  // The same for a text its owner keeps alive and unchanged until the conversion is over: read in
  // place, not copied.
  void UseTXT(std::string_view aValue);
  // The TX2 text of a file (UTF-8); raises EvizFileNotFoundException when it cannot be read.
  void CarregarArquivo(const std::string& aArquivo);
  // The text to convert (the converter's copy or the owner's text).
  std::string_view TXT() const { return texto_; }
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
  std::string txt_;         // the copy SetTXT and CarregarArquivo keep
  std::string_view texto_;  // the text to convert: txt_ or the owner's
  TvizNFeDataSets ds_;
};

}  // namespace vizNFeModel
