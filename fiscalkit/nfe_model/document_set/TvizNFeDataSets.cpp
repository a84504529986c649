/*
 * Holds one package object for the chosen schema version and passes the document verbs on to it,
 * adding the settings and checks that the object shares with its caller. Changing the version or
 * the dictionary replaces that object, so both belong before the first Incluir. A document then
 * runs through Incluir, field values reached by Campo, and Salvar, which puts two optional rule
 * passes around the package's own saving. The saved texts gather in the package's LoteNFe, and
 * JoinLote turns them into one text.
 */
#include "fiscalkit/nfe_model/TvizNFeDataSets.h"

#include <filesystem>
#include <utility>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeSchemaPackages.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TvizControllerRulesNFe.h"

namespace vizNFeModel {

using namespace vizNFe;

TvizNFeDataSets::TvizNFeDataSets() { SetVersaoEsquema(vizNFeUtils::pl_009o); }
TvizNFeDataSets::~TvizNFeDataSets() = default;

// Destroys the previous package object together with its LoteNFe, so references taken from
// Package() end here. UsarDatasetExportacao is copied at this moment: a value set later reaches
// the package with the next call.
void TvizNFeDataSets::SetVersaoEsquema(vizNFeUtils::TVersaoEsquema aVersao) {
  versao_ = aVersao;
  package_ = CreatePackage(aVersao);
  package_->DiretorioLogErro = diretorioLogErro_;
  package_->UsarDatasetExportacao = UsarDatasetExportacao;
}

void TvizNFeDataSets::SetXMLDicionario(const std::string& aPath) {
  SetVersaoEsquema(versao_);
  package_->SetXMLDicionario(aPath);
}

void TvizNFeDataSets::SetDiretorioLogErro(const std::string& aPath) {
  diretorioLogErro_ = aPath;
  package_->DiretorioLogErro = aPath;
  if (!aPath.empty()) {
    // The error code overload keeps a folder that cannot be created from raising an exception
    // here.
    std::error_code ec;
    std::filesystem::create_directories(aPath, ec);
  }
}

namespace {
void ValidarRegras(TvizNFeCustomDataSet& aDocumento, const std::string& aExcecoes, vizNFeUtils::TVersaoEsquema aVersao,
                   TTipoRegraKind aTipo) {
  TvizControllerRulesNFe controlador;
  controlador.SetNFeDataSet(&aDocumento);
  controlador.SetExcecoesDeRegras(aExcecoes);
  controlador.SetVersaoEsquema(aVersao);
  controlador.AplicarRegras(aTipo);
}
}  // namespace

void TvizNFeDataSets::Salvar() {
  if (ValidaRegrasNegocioViz) ValidarRegras(*package_, ExcecoesDeRegras, versao_, rkViz);
  package_->Salvar();
  // The tax authority's set runs on the document written: one it refuses is in LoteNFe when the
  // failure reaches the caller, who decides what goes to the signer.
  if (ValidaRegrasNegocio) ValidarRegras(*package_, ExcecoesDeRegras, versao_, rkSefaz);
}

namespace {
// The open document as a refusal names it: its place in the batch, and its series and number when
// they were given.
std::string DocumentoAberto(const TvizNFeCustomDataSet& aDocumento, std::size_t aSalvos) {
  // aSalvos counts the documents before this one: with 2 saved, series 1 and number 15, the text
  // is "documento 3 do lote, série 1, número 15".
  std::string r = "documento " + std::to_string(aSalvos + 1) + " do lote";
  const TXmlDataSetNFe* b = aDocumento.FindDataSetOrNull("B");
  for (const auto& [campo, nome] : {std::pair{"serie_B07", ", série "}, std::pair{"nNF_B08", ", número "}}) {
    const TvizNFeXMLField* f = b ? b->FindField(campo) : nullptr;
    if (f && !f->AsString().empty()) r += nome + f->AsString();
  }
  return r;
}
}  // namespace

void TvizNFeDataSets::Incluir() {
  // A new document empties the groups: one still open would be lost without a word.
  if (State() == TDataSetState::dsInsert || State() == TDataSetState::dsEdit)
    throw EvizNFeDataSetException("NFe não foi Salva (" + DocumentoAberto(*package_, package_->LoteNFe.size()) +
                                      "): informe SALVAR ou CANCELAR antes do próximo INCLUIR.",
                                  diretorioLogErro_);
  package_->DiretorioLogErro = diretorioLogErro_;
  package_->Incluir();
}

TvizNFeXMLField* TvizNFeDataSets::Campo(const std::string& aGrupo, int aPosicao) const {
  if (aGrupo.empty())
    throw EvizNFeCheckParams("O Grupo deve ser informado para encontrar o campo desejado.", diretorioLogErro_);
  if (package_->ListDataSets().empty())
    throw EvizNFeCheckParams("Não existem DataSets carregados. Verifique se o XMLDicionário foi informado.",
                             diretorioLogErro_);
  // Group "b" and position 3 become the key "B=3".
  if (auto* f = package_->CampoRec(Upper(aGrupo) + "=" + std::to_string(aPosicao))) return f;
  throw EvizDataSetFieldNotFoundException::CreateFmt(
      "Não foi encontrado campo configurado para o Grupo %s na posição %s", {aGrupo, std::to_string(aPosicao)},
      diretorioLogErro_);
}

std::string JoinLote(const std::vector<std::string>& aLote) {
  std::size_t size = 0;
  // The 2 is the CR LF after a document, so the text is built in one allocation.
  for (const auto& d : aLote) size += d.size() + 2;
  std::string r;
  r.reserve(size);
  for (const auto& d : aLote) {
    r += d;
    r += "\r\n";
  }
  return r;
}

std::string JoinLote(std::vector<std::string>&& aLote) {
  std::string r;
  // A single text is moved instead of copied. The clear() below then drops the moved-from element,
  // and an empty batch gives an empty text.
  if (aLote.size() == 1) {
    r = std::move(aLote.front());
    r += "\r\n";
  } else {
    r = JoinLote(static_cast<const std::vector<std::string>&>(aLote));
  }
  aLote.clear();
  return r;
}

}  // namespace vizNFeModel
