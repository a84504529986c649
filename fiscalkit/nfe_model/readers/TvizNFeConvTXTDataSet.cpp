/*
 * Runs a TX2 text through the document set ds_ and hands back the batch or the set itself. The
 * text is seen through texto_, which points either at the owner's text or at the copy in txt_.
 * Both conversions go through Run, which passes the options on and applies the lines.
 */
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"

#include <utility>

#include "fiscalkit/foundation/TextoEntrada.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TX2Linhas.h"

namespace vizNFeModel {

using namespace vizNFe;

void TvizNFeConvTXTDataSet::UseTXT(std::string_view aValue) {
  // The text itself: it is never taken for a file name.
  // Only an empty text splits into no line.
  if (aValue.empty()) throw EvizNFeDataSetException("Conteúdo a ser convertido é inválido.", DiretorioLogErro);
  texto_ = aValue;
}

void TvizNFeConvTXTDataSet::SetTXT(const std::string& aValue) {
  // Checks first, so an empty text raises before the earlier copy is touched.
  UseTXT(aValue);
  txt_ = aValue;
  texto_ = txt_;
}

void TvizNFeConvTXTDataSet::CarregarArquivo(const std::string& aArquivo) {
  std::string text;
  if (!FileExistsText(aArquivo) || !ReadFileText(aArquivo, text))
    throw EvizFileNotFoundException::CreateFmt("Arquivo %s não encontrado.", {aArquivo}, DiretorioLogErro);
  UseTXT(text);
  txt_ = std::move(text);
  // The view set by UseTXT points into the local string, which ends here, so it must be moved to
  // the kept copy.
  texto_ = txt_;
}

void TvizNFeConvTXTDataSet::Run() {
  // Without this a second conversion would return the earlier documents again. The options follow
  // before the lines because each SALVAR already works with them.
  ds_.LoteNFe().clear();
  ds_.SetVersaoEsquema(VersaoEsquema);
  ds_.UsarDatasetExportacao = UsarDatasetExportacao;
  ds_.ValidaRegrasNegocioViz = ValidaRegrasNegocioViz;
  ds_.ValidaRegrasNegocio = ValidaRegrasNegocio;
  ds_.ExcecoesDeRegras = ExcecoesDeRegras;
  ds_.SetXMLDicionario(XMLDicionario);
  ds_.SetDiretorioLogErro(DiretorioLogErro);
  AplicarLinhasTX2(texto_, ds_, "Nenhuma NF-e foi aberta com INCLUIR.",
                   [&](std::size_t n, const std::string& aTexto, const std::string& aErro) {
                     // n counts from 0, so the first line is reported as [0].
                     throw EvizNFeConvTX2::CreateFmt("Não foi possível converter a Linha: [%s] %s\rErro: %s",
                                                     {std::to_string(n), aTexto, aErro}, DiretorioLogErro);
                   });
  // An INCLUIR left without SALVAR or CANCELAR fails the whole conversion, even when earlier
  // documents were saved.
  if (ds_.State() == TDataSetState::dsInsert || ds_.State() == TDataSetState::dsEdit)
    throw EvizNFeDataSetException("NFe não foi Salva.", DiretorioLogErro);
}

std::string TvizNFeConvTXTDataSet::Converter() {
  Run();
  return JoinLote(std::move(ds_.LoteNFe()));
}

TvizNFeDataSets& TvizNFeConvTXTDataSet::ConverterDataSet() {
  // The batch stays in the set until the next conversion clears it.
  Run();
  return ds_;
}

}  // namespace vizNFeModel
