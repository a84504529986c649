#pragma once
// The dictionary layout: one NF-e as "|"-separated lines in blocks C (header), D (one per item) and
// R (footer), turned straight into the infNFe XML by per-block dictionary files that say which tag
// each value becomes; also generates test documents from a template file.
#include <set>
#include <string>
#include <vector>

namespace vizNFeModel {

class TvizNFeConvDic {
 public:
  // Folder whose "Conversor/" holds dicCabecalho.txt, dicDetalhe.txt, dicRodape.txt and
  // template.txt; a "/" is appended when missing (empty stays empty).
  void SetDiretorioTemplates(const std::string& aPath);
  const std::string& DiretorioTemplates() const { return templates_; }
  // The input file.
  std::string Arquivo;
  // Log folder for the exceptions.
  std::string DiretorioLogErro;

  // Converts the file named by Arquivo into the infNFe XML, the key filled in from the captured
  // values and Versao written as the versao attribute; raises EvizNFeCheckTXT on format errors.
  // aFlagEmit is not used.
  std::string Converter(bool aFlagEmit, const std::string& Versao);
  // Qtde documents from "template.txt" with the given state code and CNPJ and random numbers,
  // concatenated without separator.
  std::string GeraNFs_Random(int Qtde, const std::string& UF, const std::string& CNPJ, const std::string& Versao);
  // The full path of a file of the converter folder; raises EvizTemplateNotFoundException.
  std::string ConverterFilePath(const std::string& aFileName) const;

 private:
  void LoadDictionary(const std::string& aMarker);
  void CheckOrder(const std::string& aPrevious, const std::string& aCurrent) const;
  void WriteValue(const std::string& aElement, std::string aValue);
  void LoadGroups();

  std::string templates_;
  std::vector<std::string> dic_;
  // The groups of the dictionaries: elements that some dictionary line closes ("/dest" makes dest
  // a group). Only these, and closing elements, are written as tags when the value repeats them.
  std::set<std::string> grupos_;
  bool emitente_ = true;
  // Captured for the access key; kept across calls until the file overwrites them.
  std::string dEmi_, cUF_, CNPJ_, mod_, serie_, nNF_, cNF_;
  std::string out_;
};

}  // namespace vizNFeModel
