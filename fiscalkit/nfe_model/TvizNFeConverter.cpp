/*
 * Turns an input text into NF-e XML by choosing a reader for its layout and pointing that reader
 * at the dictionary file under the templates directory. JSON input has no reader of its own:
 * JsonToTx2 rewrites it as TX2 lines, which then take the same path as TX2 input. The input may be
 * a file name or the content itself, and the readers are local to one call.
 */
#include "fiscalkit/nfe_model/TvizNFeConverter.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"
#include "fiscalkit/nfe_model/TvizNFeRecToDs.h"

namespace vizNFeModel {

using namespace vizNFe;

void TvizNFeConverter::SetDiretorioTemplates(const std::string& aPath) {
  templates_ = aPath;
  // An empty path stays empty, so the dictionary is then looked up relative to the current
  // directory.
  if (!templates_.empty() && templates_.back() != '/') templates_ += '/';
}

std::string TvizNFeConverter::ConverterFilePath(bool aExportacao) const {
  const std::string name = aExportacao ? "NFeDataSets_Exportacao.xml" : "NFeDataSets.xml";
  std::error_code ec;
  std::string path = std::filesystem::absolute(templates_ + "Conversor/" + name, ec).lexically_normal().string();
  if (!FileExistsText(path))
    throw EvizTemplateNotFoundException::CreateFmt("Arquivo de template do conversor não encontrado: %s", {path},
                                                   DiretorioLogErro);
  return path;
}

// The verbs a JSON step may give as a plain string. INCLUIRPARTE and SALVARPARTE are absent
// because they carry a value and so come as object keys.
static const char* const kVerbs[] = {"INCLUIR", "INCLUIRITEM", "SALVARITEM", "INCLUIRCOBRANCA",
                                     "SALVARCOBRANCA", "SALVAR", "CANCELAR"};

std::string JsonToTx2(const std::string& aJson, const std::string& aPathLog) {
  // The ordered type keeps object keys in the order they were written, which becomes the order of
  // the TX2 lines; the default type would sort them.
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(aJson);
  } catch (const std::exception& e) {
    throw EvizNFeConvTX2::CreateFmt("JSON inválido: %s", {std::string(e.what())}, aPathLog);
  }
  // Both a bare list and an object holding the list under "lote" are accepted.
  if (doc.is_object() && doc.contains("lote")) doc = doc["lote"];
  if (!doc.is_array()) throw EvizNFeConvTX2("JSON inválido: esperada uma lista de passos.", aPathLog);
  std::string tx2;
  std::size_t n = 0;
  // The steps "incluir", an object with verProc_B27 set to "1.0", and "salvar" give the lines
  // INCLUIR, verProc_B27=1.0 and SALVAR. Steps are numbered from 0 in the error messages.
  for (const auto& step : doc) {
    if (step.is_string()) {
      const std::string verb = Upper(TrimText(step.get<std::string>()));
      bool known = false;
      for (const char* v : kVerbs) known = known || verb == v;
      if (!known)
        throw EvizNFeConvTX2::CreateFmt("JSON inválido: passo %s, verbo desconhecido \"%s\".",
                                        {std::to_string(n), verb}, aPathLog);
      tx2 += verb + "\r\n";
    } else if (step.is_object()) {
      for (const auto& [key, value] : step.items()) {
        // Strings are taken as they stand, but a number is written back from its parsed value, so
        // 1.50 becomes 1.5. A value whose trailing zeros matter must be sent as a string.
        std::string text;
        if (value.is_string())
          text = value.get<std::string>();
        else if (value.is_number())
          text = value.dump();
        else
          throw EvizNFeConvTX2::CreateFmt("JSON inválido: passo %s, campo %s deve ser texto ou número.",
                                          {std::to_string(n), key}, aPathLog);
        // A line break inside a value would start another TX2 line.
        if (text.find_first_of("\r\n") != std::string::npos || key.find_first_of("=\r\n") != std::string::npos)
          throw EvizNFeConvTX2::CreateFmt("JSON inválido: passo %s, campo %s contém quebra de linha.",
                                          {std::to_string(n), key}, aPathLog);
        const std::string ukey = Upper(key);
        if (ukey == "INCLUIRPARTE" || ukey == "SALVARPARTE")
          tx2 += ukey + "=" + text + "\r\n";
        else
          tx2 += key + "=" + text + "\r\n";
      }
    } else {
      throw EvizNFeConvTX2::CreateFmt("JSON inválido: passo %s deve ser texto ou objeto.", {std::to_string(n)},
                                      aPathLog);
    }
    ++n;
  }
  return tx2;
}

std::string TvizNFeConverter::ConvertToXml(const std::string& aArqTxt, const std::string& Versao,
                                           TLayoutConvKind aLayotConv, vizNFeUtils::TVersaoEsquema aVersaoEsquema,
                                           bool aExportacao) {
  switch (aLayotConv) {
    case lkTXTDataSet:
    case lkTXTJson: {
      std::string input = aArqTxt;
      if (aLayotConv == lkTXTJson) {
        std::string json;
        // Whatever cannot be read as a file is taken as the JSON text, so a mistyped path surfaces
        // as a JSON error and not as a missing file.
        if (!FileExistsText(aArqTxt) || !ReadFileText(aArqTxt, json)) json = aArqTxt;
        input = JsonToTx2(json, DiretorioLogErro);
      }
      TvizNFeConvTXTDataSet conv;
      conv.VersaoEsquema = aVersaoEsquema;
      conv.DiretorioLogErro = DiretorioLogErro;
      conv.XMLDicionario = ConverterFilePath(aExportacao);
      conv.SetTXT(input);
      return conv.Converter();
    }
    case lkTXTRec: {
      TvizNFeRecToDs conv;
      conv.VersaoEsquema = aVersaoEsquema;
      conv.DiretorioLogErro = DiretorioLogErro;
      conv.XMLDicionario = ConverterFilePath(aExportacao);
      std::string text;
      if (!FileExistsText(aArqTxt) || !ReadFileText(aArqTxt, text)) text = aArqTxt;
      conv.TXT = text;
      return conv.ConverterXML();
    }
    case lkTXTDic:
      throw EvizNFEConvertDateException("Layout de Conversão por dicionário não disponível neste módulo.",
                                        DiretorioLogErro);
  }
  // Reached when the layout value matches none of the cases above.
  throw EvizNFEConvertDateException("Layout de Conversão Inválido.", DiretorioLogErro);
}

}  // namespace vizNFeModel
