#pragma once
// The pipe-record reader: maps each record to the document verbs and assigns its positioned
// values to the fields whose "rec" entries name that record and position.
#include <string>
#include <vector>

#include "fiscalkit/nfe_model/TvizNFeDataSets.h"
#include "fiscalkit/nfe_model/TvizRecParser.h"

namespace vizNFeModel {

class TvizNFeRecToDs {
 public:
  TvizNFeRecToDs();
  std::string XMLDicionario;
  vizNFeUtils::TVersaoEsquema VersaoEsquema = vizNFeUtils::pl_009o;
  std::string DiretorioLogErro;
  bool UsarDatasetExportacao = false;
  // The record text itself (never taken for a file name).
  std::string TXT;
  // TXT from a file; raises EvizFileNotFoundException when it cannot be read.
  void CarregarArquivo(const std::string& aArquivo);
  // Converts TXT into the given set. Values that could not be assigned are listed in ErrorList
  // and then reported as EvizNFeConvTX2, so no document is taken as converted with a lost value.
  void Converter(TvizNFeDataSets& aDS);
  // Converts into a set of its own and answers the batch (one document per line).
  std::string ConverterXML();
  // "EXCEPTION, class, message" lines of the last conversion.
  const std::vector<std::string>& ErrorList() const { return errors_; }
  // Record identifiers that are skipped.
  std::vector<std::string> IgnoreList;

 private:
  void OnRecord(const std::string& aGroup, const std::vector<TRecElements>& aElements);
  void ChecarTexto() const;
  void ChecarDocumentoCompleto() const;
  void Action(const std::string& aId);
  bool Open(const char* aGroup) const;
  TvizRecParser parser_;
  TvizNFeDataSets* ds_ = nullptr;
  std::vector<std::string> errors_;
  int documento_ = 0;        // documents begun so far (record A)
  bool totais_ = false;      // the current document had its totals record (W)
  bool transporte_ = false;  // ... and its transport record (X)
};

}  // namespace vizNFeModel
