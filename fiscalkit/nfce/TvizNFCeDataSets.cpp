/*
 * Keeps one document object for the schema package in force and sends saving, field lookup and
 * rule runs through it. Access normally goes through Ativo(), which raises once a rejected version
 * has left no object. Changing the version or the dictionary replaces that object, so a setting
 * that must outlive it, such as the log folder, is also held here and handed over again before
 * rules run.
 */
#include "fiscalkit/nfce/TvizNFCeDataSets.h"

#include "fiscalkit/nfce/NFCeRules.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFCeModel {

using namespace vizNFCe;
using namespace vizNFCeUtils;

void AplicarRegrasNFCe(TvizNFCeDataSets& aSet, bool /*aRegrasNegocio*/) {
  TvizControllerRulesNFCe controle;
  controle.NFCeDataSet = &aSet.Ativo();
  controle.ExcecoesDeRegras = aSet.ExcecoesDeRegras;
  controle.VersaoEsquema = aSet.VersaoEsquema();
  controle.AplicarRegras();
}

std::string ArquivoDicionarioNFCe(const std::string& aPasta, TVersaoEsquema aVersao) {
  std::string pasta = aPasta;
  // A separator is added only to a non-empty folder, so "t" gives "t/" while an empty folder
  // yields a bare file name, relative to the working directory.
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  if (aVersao < pl_008a) return pasta + "NFCeDataSets_pl006n.xml";
  if (aVersao < pl_009) return pasta + "NFCeDataSets_pl008a.xml";
  return pasta + "NFCeDataSets.xml";
}

TvizNFCeDataSets::TvizNFCeDataSets() : Regras(AplicarRegrasNFCe), ativo_(CriarPacoteNFCe(pl_009g)) {}

TvizNFCeDataSets::~TvizNFCeDataSets() = default;

TvizNFCeCustomDataSet& TvizNFCeDataSets::Ativo() const {
  if (!ativo_)
    throw EvizNFCeVersaoEsquemaInvalidaException::CreateFmt(
        "Versão de esquema não suportada %s, o NFCeDataSets suporta apenas versões de esquema a partir de pl_006n",
        {std::to_string(static_cast<int>(versao_))}, diretorioLogErro_);
  return *ativo_;
}

void TvizNFCeDataSets::SetVersaoEsquema(TVersaoEsquema aVersao) {
  // The value is stored before it is checked, so that after a rejection Ativo() can name the
  // refused version in its own message.
  versao_ = aVersao;
  ativo_.reset();
  if (static_cast<int>(aVersao) < static_cast<int>(pl_006n) || static_cast<int>(aVersao) > static_cast<int>(pl_009o))
    throw EvizNFCeVersaoEsquemaInvalidaException::CreateFmt(
        "Versão de esquema não suportada %s, o NFCeDataSets suporta apenas versões de esquema a partir de pl_006n",
        {std::to_string(static_cast<int>(aVersao))}, diretorioLogErro_);
  ativo_ = CriarPacoteNFCe(aVersao);
}

const std::string& TvizNFCeDataSets::XMLDicionario() const { return Ativo().XMLDicionario(); }

void TvizNFCeDataSets::SetXMLDicionario(const std::string& aPath) {
  SetVersaoEsquema(versao_);
  // Direct use of the pointer is fine here, because the call above either created an object or
  // raised.
  ativo_->SetXMLDicionario(aPath);
}

void TvizNFCeDataSets::SetDiretorioLogErro(const std::string& aDir) {
  diretorioLogErro_ = aDir;
  Ativo().SetDiretorioLogErro(aDir);
}

TvizNFCeXMLField* TvizNFCeDataSets::Campo(const std::string& aGrupo, int aPosicao) const {
  if (aGrupo.empty())
    throw EvizNFCeCheckParamsException("O Grupo deve ser informado para encontrar o campo desejado.",
                                       Ativo().DiretorioLogErro);
  if (Ativo().ListDataSets().empty())
    throw EvizNFCeCheckParamsException(
        "Não existem DataSets carregados. Verifique se o XMLDicionário foi informado.", Ativo().DiretorioLogErro);
  // Group "b" with position 3 becomes "B=3" and must equal a whole entry. The search follows group
  // order, then field order, and the first match wins.
  const std::string chave = vizNFeModel::Upper(aGrupo) + "=" + std::to_string(aPosicao);
  for (const auto& g : Ativo().ListDataSets())
    for (const auto& f : g->Fields())
      for (const std::string& e : f->RecEntries())
        if (e == chave) return f.get();
  throw EvizDataSetFieldNotFoundException::CreateFmt("Não foi encontrado campo configurado para o Grupo %s na posição %s",
                                                     {aGrupo, std::to_string(aPosicao)}, Ativo().DiretorioLogErro);
}

TXmlDataSetNFCe* TvizNFCeDataSets::Grupo(const std::string& aNome) const {
  // Without a dictionary the answer is a null pointer, so callers must test it before use.
  if (Ativo().XMLDicionario().empty()) return nullptr;
  return Ativo().FindDataSet(aNome);
}

void TvizNFCeDataSets::Salvar() {
  Ativo().Salvar();
  for (const bool negocio : {false, true}) {
    if (!(negocio ? ValidaRegrasNegocio : ValidaRegrasNegocioViz) || !Regras) continue;
    // Setting the dictionary recreates the object without its log folder, so the folder is given
    // again before the rules can raise and log.
    ativo_->SetDiretorioLogErro(diretorioLogErro_);
    Regras(*this, negocio);
  }
}

void TvizNFCeDataSets::ExigirSalva(const std::string& aDocumento) const {
  if (State() != TDataSetState::dsInsert && State() != TDataSetState::dsEdit) return;
  std::string texto = "NFCe não foi Salva.";
  // The document name goes in before the final full stop: "123" gives "NFCe não foi Salva (123)."
  if (!aDocumento.empty()) texto.insert(texto.size() - 1, " (" + aDocumento + ")");
  if (!FalhaAoSalvar().empty()) texto += " " + FalhaAoSalvar();
  throw EvizNFCeDataSetsException(texto, Ativo().DiretorioLogErro);
}

}  // namespace vizNFCeModel
