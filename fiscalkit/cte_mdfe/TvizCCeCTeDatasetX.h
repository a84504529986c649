#pragma once
// The CT-e correction-letter dataset control: turns the manager's TX2 of a letter into the letter's
// unsigned infEvento (type 110110) through the mapping file's "ENVIAR" section. The TX2 has one
// "incluirCCe" group (issuing body, environment, CNPJ, key, date-time, sequence) and one
// "incluirinfCorrecao" group per correction; a key the mapping does not know, a command outside
// it, a value that does not fit its schema type or a letter without corrections is an error that
// names it and its line, never dropped.
//
//   vizCTe::TvizCCeCTeDatasetX ds;
//   ds.Versao = "4.00";
//   ds.ConfigSection = "ENVIAR";
//   ds.MappingFileName = esquemas + "4.00/MappingCCeCTe.txt";
//   ds.CreateDatasets();
//   ds.LoadFromTx2(tx2);
//   std::string infEvento = ds.LoteCCe();
#include <memory>
#include <string>

namespace vizCTe {

class TvizCCeCTeDatasetX {
 public:
  TvizCCeCTeDatasetX();
  ~TvizCCeCTeDatasetX();
  TvizCCeCTeDatasetX(const TvizCCeCTeDatasetX&) = delete;
  TvizCCeCTeDatasetX& operator=(const TvizCCeCTeDatasetX&) = delete;

  std::string Versao = "4.00";
  std::string ConfigSection = "ENVIAR";
  std::string MappingFileName;

  // Reads the mapping's section and its field names; a failure is "Erro na inicialização dos
  // datasets." and why.
  void CreateDatasets();
  // Loads a TX2 text (or the TX2 file of that path); answers LoteCCe().
  std::string LoadFromTx2(const std::string& aTx2);
  // The loaded letter: the unsigned infEvento with its Id, the evCCeCTe of its corrections.
  std::string LoteCCe();

 private:
  struct Dados;
  std::unique_ptr<Dados> F;
};

}  // namespace vizCTe
