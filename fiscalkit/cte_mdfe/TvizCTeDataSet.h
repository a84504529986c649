#pragma once
// The in-memory model of one batch of CT-e documents: the document's engine datasets generated
// from its schema (the main set) plus one set per transport mode, linked to the CT-e record they
// belong to. Loaded from TX2 text or a CT-e XML, edited through the record verbs, written by
// LoteCTe (a CTe, or a CTeSimp for the simplified CT-e) with its access key computed and the mode
// spliced into infModal.
//
//   TvizCTeDataSet ds;
//   ds.SetVersao("4.00");
//   ds.SetMappingFileName("/Esquemas/4.00/MappingCTe.txt");
//   ds.CreateDataSets();
//   ds.LoadFromTX2(tx2);
//   std::string xml = ds.LoteCTe();
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizXSDDatasetCTe.h"
#include "fiscalkit/foundation/XsdClientDataSet.h"

namespace vizCTe {

enum TvizCteDataSetState { cteBrowse, cteAppend, cteEdit };

// One row of the TX2 command table: 10 inserts a record of the dataset, 20 posts it.
struct TvizComandoTx2 {
  std::string Comando, XsdDsName, DatasetName;
  int Operacao = 0;
};

class TvizCTeDataSet {
 public:
  TvizCTeDataSet();
  // Stores the mapping and the section, then builds the datasets.
  TvizCTeDataSet(const std::string& AMappingFile, const std::string& AConfigSection);
  // As above with the manual version text (checked first).
  TvizCTeDataSet(const std::string& AMappingFile, const std::string& AConfigSection, const std::string& aVersao);
  ~TvizCTeDataSet();
  TvizCTeDataSet(const TvizCTeDataSet&) = delete;
  TvizCTeDataSet& operator=(const TvizCTeDataSet&) = delete;

  // ---- properties
  const std::string& ConfigSection() const { return FConfigSection; }
  void SetConfigSection(const std::string& aValue) { FConfigSection = aValue; }
  // The mapping in use: the simplified one (derived from the configured one) for a simplified model.
  std::string GetMappingFileName() const;
  // Keeps an existing file; else tries its name in "Esquemas/<version>/" under the host folder.
  void SetMappingFileName(const std::string& aValue);
  const std::string& Versao() const { return FVersao; }
  void SetVersao(const std::string& aValue) { FVersao = aValue; }
  const std::string& IdLote() const { return FIdLote; }
  void SetIdLote(const std::string& aValue) { FIdLote = aValue; }
  const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
  // A non-empty value is expanded and the folder created.
  void SetDiretorioLogErro(const std::string& aValue);
  bool CteSimplificado() const { return FCteSimplificado; }
  // True on a built regular model rebuilds it as simplified (the loaded data goes).
  void SetCteSimplificado(bool aValue);
  TvizCteDataSetState State() const { return FState; }
  const std::vector<TvizComandoTx2>& ComandosTx2() const { return FComandosTx2; }

  // ---- building
  void CreateDataSets();
  // The document dataset ("CTe" or "CTeSimp").
  TVizXSDClientDataSetCTe* DatasetCTe() const;
  // The engine set of a set name ("rodo", "aereo", ..., "enviCTe" for the main set).
  TvizXSDDatasetCTe* ObterConjuntoModal(const std::string& aNome) const;

  // ---- record verbs
  void Incluir();
  void Editar();
  void Salvar();
  void Cancelar();
  void IncluirParte(const std::string& ANomeParte);
  void EditarParte(const std::string& ANomeParte);
  void SalvarParte(const std::string& ANomeParte);
  // The handler of a dataset by name ("set.dataset" names a dataset of a mode set).
  TvizCTeXsdClientDatasetHandler* Parte(const std::string& ANomeParte);
  // The field of that name (or a synonym the mapping gives it) in any set; opens its record as
  // the state asks.
  data::TField* Campo(const std::string& ANome);
  bool CampoExiste(const std::string& ANome) const;

  // ---- loading and writing
  // A TX2 text (it holds INCLUIRCTE) or a TX2 file.
  void LoadFromTX2(const std::string& ATX2FilePath);
  void LoadFromTX2Content(const std::string& aTx2Content);
  // A CT-e XML text or file.
  void LoadFromXML(const std::string& aXML);
  // The document(s) as XML: keys computed, empty registrations marked, the mode spliced in.
  std::string LoteCTe();

  // ---- navigation over the documents
  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const;
  int Count() const;
  void EmptyDataSets();
  // Back to a model without documents, ready for the next load: pending edits dropped, filters
  // off, every dataset emptied.
  void Limpar();

 private:
  struct Conjunto {
    std::string Nome;  // "" for the main set, else the mode name
    std::unique_ptr<TvizXSDDatasetCTe> Set;
  };
  void ChecarListaDatasets() const;
  void CarregarTX2(const std::string& aTexto);
  void ExecutarComando(const std::string& aTexto, int aLinha);
  std::string NomeCampoHandle() const { return FCteSimplificado ? "HANDLE_CTeSimp" : "HANDLE_CTe"; }
  std::vector<std::string> NomesModais() const;
  TvizXSDDatasetCTe* ConjuntoPrincipal() const { return FSets.empty() ? nullptr : FSets.front().Set.get(); }
  data::TField* AcharCampo(const std::string& ANome, TVizXSDClientDataSetCTe** aDataSet) const;
  void AposIncluirCTe();
  void AposRolarCTe();
  std::string MappingFileSimplificado() const;
  [[noreturn]] void ErroCampo(const std::string& ANome) const;
  std::string GerarLote(bool aSimplificado);

  std::string FConfigSection = "XMLENVIO";
  std::string FMappingFileName;
  std::string FVersao = "3.00";
  std::string FIdLote;
  TvizCteDataSetState FState = cteBrowse;
  std::vector<Conjunto> FSets;  // main set first, then the modes in creation order
  std::vector<TvizComandoTx2> FComandosTx2;
  std::map<std::string, std::string> FSinonimos;  // lower-cased other name -> field name
  // Lower-cased field name -> its first dataset and field, in the search order of Campo.
  std::unordered_map<std::string, std::pair<TVizXSDClientDataSetCTe*, data::TField*>> FCampos;
  std::string fDiretorioLogErro;
  bool FCteSimplificado = false;
};

}  // namespace vizCTe
