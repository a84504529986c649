#pragma once
// The NF-e document set: holds the document dataset of the chosen schema package, forwards the
// TX2 verbs to it and finds fields by name or by pipe-record position.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/nfe_model/TvizNFeCustomDataSet.h"

namespace vizNFeModel {

class TvizNFeDataSets {
 public:
  TvizNFeDataSets();
  ~TvizNFeDataSets();

  // The schema package; writing it creates a fresh package object without groups.
  vizNFeUtils::TVersaoEsquema VersaoEsquema() const { return versao_; }
  void SetVersaoEsquema(vizNFeUtils::TVersaoEsquema aVersao);
  // Writing it creates a fresh package object of the current package and loads the dictionary.
  void SetXMLDicionario(const std::string& aPath);
  const std::string& XMLDicionario() const { return package_->XMLDicionario(); }
  // Log folder for the exceptions; created when it does not exist.
  void SetDiretorioLogErro(const std::string& aPath);
  const std::string& DiretorioLogErro() const { return diretorioLogErro_; }
  // Stored only, as the original keeps it.
  bool UsarDatasetExportacao = false;
  // Apply the technical rules (rkViz) before saving; default off.
  bool ValidaRegrasNegocioViz = false;
  // Apply the tax authority's rules (rkSefaz) after saving; default off.
  bool ValidaRegrasNegocio = false;
  // Rule codes to skip (whole codes).
  std::string ExcecoesDeRegras;

  // The package object (document dataset).
  TvizNFeCustomDataSet& Package() { return *package_; }
  // A group by name.
  TXmlDataSetNFe* FindDataSet(const std::string& aName) const { return package_->FindDataSet(aName); }
  // A field by name across all groups.
  TvizNFeXMLField* Campo(const std::string& aNome) const { return package_->Campo(aNome); }
  // The same for a TX2 line's name (see TvizXMLDataSetNFe::CampoLinha).
  TvizNFeXMLField* CampoLinha(std::string_view aNome) { return package_->CampoLinha(aNome); }
  // The field declared for a pipe-record group and position ("B=3").
  TvizNFeXMLField* Campo(const std::string& aGrupo, int aPosicao) const;

  // The verbs.
  void Incluir();
  void IncluirItem() { package_->IncluirItem(); }
  void IncluirCobranca() { package_->IncluirCobranca(); }
  void IncluirPart(const std::string& aPartXml) { package_->IncluirPart(aPartXml); }
  // Saves the document; with the rule flags, the technical rules run before its XML is written
  // and the tax authority's rules after (a refused document is taken out of LoteNFe again).
  void Salvar();
  void SalvarItem() { package_->SalvarItem(); }
  void SalvarCobranca() { package_->SalvarCobranca(); }
  void SalvarPart(const std::string& aPartXml) { package_->SalvarPart(aPartXml); }
  void Cancelar() { package_->Cancelar(); }

  // The saved documents' infNFe texts.
  std::vector<std::string>& LoteNFe() { return package_->LoteNFe; }
  // Document and item states.
  TDataSetState State() const { return package_->State(); }
  TDataSetState StateItem() const { return package_->StateItem(); }

 private:
  std::unique_ptr<TvizNFeCustomDataSet> package_;
  vizNFeUtils::TVersaoEsquema versao_ = vizNFeUtils::pl_009o;
  std::string diretorioLogErro_;
};

// The batch as one text: each document on its own line, every line ended by CR LF.
std::string JoinLote(const std::vector<std::string>& aLote);
// The same, taking the texts over (the batch is left empty): a batch of one document answers that
// text itself, with its CR LF, instead of a copy.
std::string JoinLote(std::vector<std::string>&& aLote);

}  // namespace vizNFeModel
