/*
 * Turns a batch into NF-e XML by handing it to an engine picked by the layout kind; JSON is first
 * rewritten as TX2 and then takes the TX2 route. A batch held in a file is loaded and sent down
 * the same path, except for the dictionary layout, whose argument stays a file name throughout.
 * The templates folder and the log folder are the state these methods share, so both are set
 * before converting. A new engine is built for each call, so nothing read by one conversion
 * reaches the next.
 */
#include "fiscalkit/nfe_model/TvizNFeConverter.h"

#include <filesystem>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/nfe_model/NFeDictionary.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TvizNFeConvDic.h"
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"
#include "fiscalkit/nfe_model/TvizNFeRecToDs.h"

namespace vizNFeModel {

using namespace vizNFe;

void TvizNFeConverter::SetDiretorioTemplates(const std::string& aPath) {
  templates_ = aPath;
  // ConverterFilePath appends "Conversor/" directly, so the separator has to be here: "/srv/t" is
  // kept as "/srv/t/" and gives "/srv/t/Conversor/NFeDataSets.xml".
  if (!templates_.empty() && templates_.back() != '/') templates_ += '/';
}

std::string TvizNFeConverter::ConverterFilePath(bool aExportacao) const {
  std::optional<TDictionaryFileCheck> check;
  // The check is dropped on return; this overload serves callers that need just the path.
  return ConverterFilePath(aExportacao, check);
}

std::string TvizNFeConverter::ConverterFilePath(bool aExportacao, std::optional<TDictionaryFileCheck>& aCheck) const {
  const std::string name = aExportacao ? "NFeDataSets_Exportacao.xml" : "NFeDataSets.xml";
  // A relative templates folder is the host's, never the process's working folder.
  vizGov::TvizGovUtils utils;
  const std::string wanted = templates_ + "Conversor/" + name;
  std::string path = utils.AbsolutePath(wanted);
  // A regular file found there is no folder (its path stands as it is) and needs no second look.
  if (FileNameText(path)) {
    aCheck.emplace(path);
    if (aCheck->IsFile()) return path;
    // An engaged aCheck tells the caller that a regular file was found, so it is emptied again
    // before the fallback, which leaves it empty.
    aCheck.reset();
  }
  path = utils.ExpandPath(wanted);
  if (!FileExistsText(path))
    throw EvizTemplateNotFoundException::CreateFmt("Arquivo de template do conversor não encontrado: %s", {path},
                                                   DiretorioLogErro);
  return path;
}

std::string JsonToTx2(const std::string& aJson, const std::string& aPathLog) {
  try {
    // Only a conversion error is translated below; other exceptions pass through with their own
    // class.
    return vizGov::TvizGovUtils().GerarJsonParaTx2(aJson);
  } catch (const rtl::EConvertError& e) {
    // The batch's own failure class, so the NF-e exception log gets the line.
    throw EvizNFeConvTX2(e.Message(), aPathLog);
  }
}

std::string TvizNFeConverter::ConvertToXml(const std::string& aArqTxt, const std::string& Versao,
                                           TLayoutConvKind aLayotConv, vizNFeUtils::TVersaoEsquema aVersaoEsquema,
                                           bool aExportacao) {
  // The dictionary file is looked at once for the conversion.
  std::optional<TDictionaryFileCheck> check;
  switch (aLayotConv) {
    case lkTXTDataSet:
    case lkTXTJson: {
      // The text is read where it stands: it outlives the converter.
      const std::string doJson = aLayotConv == lkTXTJson ? JsonToTx2(aArqTxt, DiretorioLogErro) : std::string();
      TvizNFeConvTXTDataSet conv;
      conv.VersaoEsquema = aVersaoEsquema;
      conv.DiretorioLogErro = DiretorioLogErro;
      conv.XMLDicionario = ConverterFilePath(aExportacao, check);
      conv.UseTXT(aLayotConv == lkTXTJson ? std::string_view(doJson) : std::string_view(aArqTxt));
      return conv.Converter();
    }
    case lkTXTRec: {
      TvizNFeRecToDs conv;
      conv.VersaoEsquema = aVersaoEsquema;
      conv.DiretorioLogErro = DiretorioLogErro;
      conv.XMLDicionario = ConverterFilePath(aExportacao, check);
      conv.TXT = aArqTxt;
      return conv.ConverterXML();
    }
    // Here aArqTxt is a file name. This is the one layout that uses Versao, and it ignores
    // aVersaoEsquema and aExportacao; it gets the templates folder instead of a resolved
    // dictionary path.
    case lkTXTDic: {
      TvizNFeConvDic conv;
      conv.SetDiretorioTemplates(templates_);
      conv.DiretorioLogErro = DiretorioLogErro;
      conv.Arquivo = aArqTxt;
      return conv.Converter(false, Versao);
    }
  }
  // Each case above returns, so this is reached only by a value outside the enumeration.
  throw EvizNFEConvertDateException("Layout de Conversão Inválido.", DiretorioLogErro);
}

std::string TvizNFeConverter::ConvertFileToXml(const std::string& aArquivo, const std::string& Versao,
                                               TLayoutConvKind aLayotConv, vizNFeUtils::TVersaoEsquema aVersaoEsquema,
                                               bool aExportacao) {
  // The dictionary layout reads its file itself.
  if (aLayotConv == lkTXTDic) return ConvertToXml(aArquivo, Versao, aLayotConv, aVersaoEsquema, aExportacao);
  std::string texto;
  if (!FileExistsText(aArquivo) || !ReadFileText(aArquivo, texto))
    throw EvizFileNotFoundException::CreateFmt("Arquivo %s não encontrado.", {aArquivo}, DiretorioLogErro);
  return ConvertToXml(texto, Versao, aLayotConv, aVersaoEsquema, aExportacao);
}

}  // namespace vizNFeModel
