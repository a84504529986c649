#pragma once
// The NFC-e converters: the TX2 reader that types a lot into the NFC-e document set and answers the
// XML of every coupon it saved, and the facade the component uses (TX2 or JSON lots, the dictionary
// of the schema package found in the templates folder).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/nfce/TvizNFCeDataSets.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"

namespace vizNFCeModel {

using vizNFeModel::TLayoutConvKind;

class TvizNFCeConvTXTDataSet {
 public:
  TvizNFCeConvTXTDataSet() = default;
  // The text to convert may be the converter's own copy: a copy or move of the converter would
  // read the other one's.
  TvizNFCeConvTXTDataSet(const TvizNFCeConvTXTDataSet&) = delete;
  TvizNFCeConvTXTDataSet& operator=(const TvizNFCeConvTXTDataSet&) = delete;
  // The TX2 text itself (never taken for a file name), copied; an empty text raises
  // EvizNFCeDataSetsException "Conteúdo a ser convertido é inválido." and keeps the previous one.
  void SetTXT(const std::string& aValue);
  // The same for a text its owner keeps alive and unchanged until the conversion is over: read in
  // place, not copied.
  void UseTXT(std::string_view aValue);
  // The text to convert (the reader's copy or the owner's text).
  std::string_view TXT() const { return texto_; }
  std::string XMLDicionario;
  vizNFCeUtils::TVersaoEsquema VersaoEsquema = vizNFCeUtils::pl_009o;
  std::string DiretorioLogErro;
  // Converts and answers the lot: the XML of each saved coupon, one a line (CR LF after each); the
  // texts are handed over, not copied (the set's lot is empty after: ConverterDataSet keeps it).
  // A SALVAR that leaves its coupon unsaved ends the conversion there with
  // EvizNFCeDataSetsException "NFCe não foi Salva (documento N do lote). <reason>", and so does a
  // coupon still open after the last line ("NFCe não foi Salva."): no coupon is left out unseen.
  std::string Converter();
  // Converts and answers the reader's own document set (valid while the reader lives).
  TvizNFCeDataSets& ConverterDataSet();

 private:
  // The set the lines are typed into: each SALVAR is checked as it is read, and an INCLUIR while a
  // coupon is still open is refused, since the next coupon would drop it.
  class TLote : public TvizNFCeDataSets {
   public:
    void Incluir();
    void Salvar();
    int Documentos = 0;
  };
  void Run();
  std::string txt_;         // the copy SetTXT keeps
  std::string_view texto_;  // the text to convert: txt_ or the owner's
  std::string lido_;        // the text with its entities read back, when it had any
  TLote ds_;
};

class TvizNFCeConverter {
 public:
  // The templates folder (with its manual-version subfolder); the dictionaries are in its
  // "Conversor/" subfolder.
  std::string DiretorioTemplates;
  std::string DiretorioLogErro;
  // The lot (TX2 or JSON text, never a file name) as the XML of its coupons.
  std::string ConvertToXml(const std::string& aTexto, TLayoutConvKind aLayoutConv,
                           vizNFCeUtils::TVersaoEsquema aVersaoEsquema);
  // The NFC-e XML (signed NFe or nfeProc) read into a new document set of the package; the
  // protocol's data go to aDadosAutorizacao when given.
  std::unique_ptr<TvizNFCeDataSets> ConvertXmlToDataSet(const std::string& aXml,
                                                        vizNFCeUtils::TVersaoEsquema aVersaoEsquema,
                                                        std::vector<std::string>* aDadosAutorizacao = nullptr);
  // The dictionary of the package; raises EvizTemplateNotFoundException when it is missing.
  std::string ArquivoDicionario(vizNFCeUtils::TVersaoEsquema aVersaoEsquema) const;
};

}  // namespace vizNFCeModel
