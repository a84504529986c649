#pragma once
// The MDF-e dataset control: turns a TX2 text into XML through a mapping file. With the section
// XMLENVIO of "Mapping.txt" it builds the manifest set from enviMDFe, with the road mode in its own
// set (MODAL_RODO_ENVIO); with the section ENVIAR of a payment mapping ("MappingPagtoOperMDFe.txt",
// "MappingAlteracaoPagtoServMDFe.txt") it builds the event's detail (evPagtoOperMDFe,
// evAlteracaoPagtoServMDFe). Each TX2 line goes to the set that knows its command or key; a key
// that no set knows is refused naming it and its line, never dropped. A manifest carries its
// access key (a given one is kept only with a right check digit) and its road mode inside infModal.
//
//   vizMDFe::TvizMDFeDatasetX ds;
//   ds.MappingFileName = esquemas + "3.00/Mapping.txt";
//   ds.Versao = "3.00";
//   ds.ConfigSection = "XMLENVIO";
//   ds.CreateDatasets();
//   std::string xml = ds.LoadFromTx2(tx2);   // an enviMDFe holding one MDFe
#include <memory>
#include <string>

namespace vizMDFe {

class TvizMDFeDatasetX {
 public:
  TvizMDFeDatasetX();
  ~TvizMDFeDatasetX();
  TvizMDFeDatasetX(const TvizMDFeDatasetX&) = delete;
  TvizMDFeDatasetX& operator=(const TvizMDFeDatasetX&) = delete;

  std::string MappingFileName;
  std::string ConfigSection = "XMLENVIO";
  std::string Versao = "3.00";
  std::string DiretorioLogErro;

  // Builds the sets from the mapping; a failure is "Erro na inicialização dos datasets." and why.
  void CreateDatasets();
  // Loads a TX2 text (or the TX2 file of that path) into fresh sets and answers LoteMdfe().
  std::string LoadFromTx2(const std::string& aTx2);
  // The loaded document: a manifest as enviMDFe with its MDFe, key computed, road mode in
  // infModal; any other (an event's detail) as its element, in the MDF-e namespace.
  std::string LoteMdfe();

 private:
  struct Conjuntos;
  std::unique_ptr<Conjuntos> F;
};

}  // namespace vizMDFe
