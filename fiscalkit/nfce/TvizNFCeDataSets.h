#pragma once
// The NFC-e document set: the one object through which the component types consumer invoices. It
// holds the document dataset of the schema package in force (created anew when the package
// changes), loads the dictionary into it, forwards the typing verbs, finds groups and fields (by
// name, or by group and position), and runs the NFC-e rules after a document is saved when asked.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/nfce/NFCePackages.h"

namespace vizNFCeModel {

class TvizNFCeDataSets;

// A run of the rules after Salvar (the document set is handed over; aRegrasNegocio: false for the
// run of ValidaRegrasNegocioViz, true for that of ValidaRegrasNegocio).
using TRegrasNFCe = std::function<void(TvizNFCeDataSets&, bool aRegrasNegocio)>;

class TvizNFCeDataSets {
 public:
  TvizNFCeDataSets();
  ~TvizNFCeDataSets();
  TvizNFCeDataSets(const TvizNFCeDataSets&) = delete;
  TvizNFCeDataSets& operator=(const TvizNFCeDataSets&) = delete;

  // The schema package. Writing it (even with the same value) drops the document object, with what
  // was typed and the batch, and creates the package's class without dictionary or log folder;
  // a value past pl_009o raises EvizNFCeVersaoEsquemaInvalidaException and leaves none.
  vizNFCeUtils::TVersaoEsquema VersaoEsquema() const { return versao_; }
  void SetVersaoEsquema(vizNFCeUtils::TVersaoEsquema aVersao);
  // The dictionary file: writing it recreates the document object of the package in force and
  // loads the file into it (set DiretorioLogErro after it).
  const std::string& XMLDicionario() const;
  void SetXMLDicionario(const std::string& aPath);
  // The error-log folder, handed to the document object (made absolute there).
  const std::string& DiretorioLogErro() const { return diretorioLogErro_; }
  void SetDiretorioLogErro(const std::string& aDir);

  // Run the rules after Salvar: ValidaRegrasNegocioViz first, then ValidaRegrasNegocio; both
  // run the same rules, so with both on they run twice.
  bool ValidaRegrasNegocio = false;
  bool ValidaRegrasNegocioViz = false;
  // Rule codes to skip, handed to the rules as they are.
  std::string ExcecoesDeRegras;
  // The rules of a run; by default the NFC-e rules of the package's manual version
  // (AplicarRegrasNFCe), whatever the run.
  TRegrasNFCe Regras;

  // The document object in force (raises when a bad version left none).
  TvizNFCeCustomDataSet& Ativo() const;
  TXmlDataSetNFCe* FindDataSet(const std::string& aName) const { return Ativo().FindDataSet(aName); }
  TvizNFCeXMLField* Campo(const std::string& aNome) const { return Ativo().Campo(aNome); }
  // The same for a TX2 line's name (see TvizXMLDataSetNFe::CampoLinha).
  TvizNFCeXMLField* CampoLinha(std::string_view aNome) { return Ativo().CampoLinha(aNome); }
  // The field whose "rec" lists aGrupo=aPosicao (any letter case).
  TvizNFCeXMLField* Campo(const std::string& aGrupo, int aPosicao) const;
  // A group by its property name (A .. Z, YA, YA01): none while no dictionary is set.
  TXmlDataSetNFCe* Grupo(const std::string& aNome) const;
  const std::vector<std::unique_ptr<TXmlDataSetNFCe>>& ListDataSets() const { return Ativo().ListDataSets(); }

  // The typing verbs.
  void Incluir() { Ativo().Incluir(); }
  void IncluirItem() { Ativo().IncluirItem(); }
  void SalvarItem() { Ativo().SalvarItem(); }
  void IncluirCobranca() { Ativo().IncluirCobranca(); }
  void SalvarCobranca() { Ativo().SalvarCobranca(); }
  void IncluirPart(const std::string& aPartXml) { Ativo().IncluirPart(aPartXml); }
  void SalvarPart(const std::string& aPartXml) { Ativo().SalvarPart(aPartXml); }
  // Saves the document (TvizNFCeCustomDataSet::Salvar), then runs the rules of each switch that is
  // on, also after a save that ended on a failure without raising it. The first failing rule ends
  // Salvar with its exception (the second run does not start); a document saved before stays in
  // LoteNFCe, for the caller to decide what is signed.
  void Salvar();
  // Why the last Salvar left its document open without raising ("" when it did not).
  const std::string& FalhaAoSalvar() const { return Ativo().FalhaAoSalvar(); }
  // Raises EvizNFCeDataSetsException "NFCe não foi Salva." while a document is open (begun and not
  // saved), followed by aDocumento and by the reason Salvar gave, when it gave one.
  void ExigirSalva(const std::string& aDocumento = "") const;
  void Cancelar() { Ativo().Cancelar(); }

  // The saved documents, in saving order.
  std::vector<std::string>& LoteNFCe() { return Ativo().LoteNFCe; }
  TDataSetState State() const { return Ativo().State(); }
  TDataSetState StateItem() const { return Ativo().StateItem(); }

 private:
  std::unique_ptr<TvizNFCeCustomDataSet> ativo_;
  vizNFCeUtils::TVersaoEsquema versao_ = vizNFCeUtils::pl_006n;
  std::string diretorioLogErro_;
};

// The NFC-e rules of the set's package on its document (TvizControllerRulesNFCe): the first
// failing rule raises EvizNFCeRuleException. The run's kind does not change what runs.
void AplicarRegrasNFCe(TvizNFCeDataSets& aSet, bool aRegrasNegocio = false);

// The dictionary of the package's family in the templates folder: "NFCeDataSets_pl006n.xml" up
// to pl_007a, "NFCeDataSets_pl008a.xml" up to pl_008i1, "NFCeDataSets.xml" from pl_009 on.
std::string ArquivoDicionarioNFCe(const std::string& aPasta, vizNFCeUtils::TVersaoEsquema aVersao);

}  // namespace vizNFCeModel
