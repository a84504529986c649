/*
 * Converts TX2 text, or JSON first turned into TX2, into NFC-e XML, and passes NFC-e XML to
 * TvizNFCeConvXmlToDataset for the way back to a document set. UseTXT or SetTXT must supply the
 * text before Converter or ConverterDataSet is called; both go through Run, which decodes
 * entities, sets up ds_ and applies the lines to it. The text is held as a view, so its owner has
 * to outlive the run.
 */
#include "fiscalkit/nfce/TvizNFCeConverter.h"

#include <utility>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TvizNFeDataSets.h"
#include "fiscalkit/nfe_model/TX2Linhas.h"
#include "fiscalkit/nfce/TvizNFCeConvXmlToDataset.h"

namespace vizNFCeModel {

using namespace vizNFCe;

// Keeps a view, not a copy: the caller's buffer must stay alive and unchanged until the conversion
// has run.
void TvizNFCeConvTXTDataSet::UseTXT(std::string_view aValue) {
  if (aValue.empty()) throw EvizNFCeDataSetsException("Conteúdo a ser convertido é inválido.", DiretorioLogErro);
  texto_ = aValue;
}

void TvizNFCeConvTXTDataSet::SetTXT(const std::string& aValue) {
  UseTXT(aValue);
  txt_ = aValue;
  texto_ = txt_;
}

namespace {

// The entity at aTexto[i] ('&') among the five XML ones and its length; 0 when none.
char Entidade(std::string_view aTexto, std::size_t i, std::size_t& aTamanho) {
  static constexpr std::pair<std::string_view, char> kEntidades[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& [e, c] : kEntidades)
    if (aTexto.compare(i, e.size(), e) == 0) {
      aTamanho = e.size();
      return c;
    }
  return 0;
}

}  // namespace

void TvizNFCeConvTXTDataSet::TLote::Incluir() {
  // Documentos counts the documents already closed by Salvar, so with 2 counted an unsaved third
  // is named as document 3 before another is opened.
  ExigirSalva("documento " + std::to_string(Documentos + 1) + " do lote");
  TvizNFCeDataSets::Incluir();
}

void TvizNFCeConvTXTDataSet::TLote::Salvar() {
  TvizNFCeDataSets::Salvar();
  ExigirSalva("documento " + std::to_string(++Documentos) + " do lote");
}

// A second Run must not decode again: texto_ then already points into lido_, and the data()
// comparison skips the step. Otherwise "&amp;lt;" would become "&lt;" the first time and "<" the
// next.
void TvizNFCeConvTXTDataSet::Run() {
  // A value written already escaped ("&amp;") is kept as the text it stands for, as the escaping of
  // the writer repairs it: the five entities are read back once, anything else stays as it is.
  if (texto_.data() != lido_.data() && texto_.find('&') != std::string_view::npos) {
    std::string lido;
    lido.reserve(texto_.size());
    for (std::size_t i = 0; i < texto_.size(); ++i) {
      std::size_t n = 0;
      const char c = texto_[i] == '&' ? Entidade(texto_, i, n) : 0;
      if (c) {
        lido += c;
        // The loop adds the last step itself: for "&amp;" n is 5, i advances by 4 and ++i lands
        // after the semicolon.
        i += n - 1;
      } else {
        lido += texto_[i];
      }
    }
    lido_ = std::move(lido);
    texto_ = lido_;
  }
  ds_.SetVersaoEsquema(VersaoEsquema);
  ds_.SetXMLDicionario(XMLDicionario);
  ds_.SetDiretorioLogErro(DiretorioLogErro);
  // ds_ is reused between runs; without this reset a second run would add to the old batch and go
  // on with its numbering.
  ds_.LoteNFCe().clear();
  ds_.Documentos = 0;
  vizNFeModel::AplicarLinhasTX2(texto_, ds_, "Nenhuma NFC-e foi aberta com INCLUIR.",
                                [&](std::size_t n, const std::string& aTexto, const std::string& aErro) {
                                  throw EvizNFCeConvTX2Exception::CreateFmt(
                                      "Não foi possível converter a Linha: [%s] %s\rErro: %s",
                                      {std::to_string(n), aTexto, aErro}, DiretorioLogErro);
                                },
                                /*aVerboExato=*/true);
  // Incluir checks a document only when another follows, so the last one of the text is checked
  // here.
  ds_.ExigirSalva();
}

std::string TvizNFCeConvTXTDataSet::Converter() {
  Run();
  return vizNFeModel::JoinLote(std::move(ds_.LoteNFCe()));
}

TvizNFCeDataSets& TvizNFCeConvTXTDataSet::ConverterDataSet() {
  Run();
  // A reference to this object's own set: it ends with the object and is overwritten by the next
  // Run.
  return ds_;
}

std::string TvizNFCeConverter::ArquivoDicionario(vizNFCeUtils::TVersaoEsquema aVersaoEsquema) const {
  const std::string arquivo =
      ArquivoDicionarioNFCe(vizPaths::IncludeTrailingDelimiter(DiretorioTemplates) + "Conversor", aVersaoEsquema);
  if (!vizPaths::FileExists(arquivo))
    throw EvizTemplateNotFoundException::CreateFmt("Arquivo de template do conversor não encontrado: %s", {arquivo},
                                                   DiretorioLogErro);
  return arquivo;
}

std::string TvizNFCeConverter::ConvertToXml(const std::string& aTexto, TLayoutConvKind aLayoutConv,
                                            vizNFCeUtils::TVersaoEsquema aVersaoEsquema) {
  if (aLayoutConv != vizNFeModel::lkTXTDataSet && aLayoutConv != vizNFeModel::lkTXTJson)
    throw EvizNFCeConvertDateException("Layout de Conversão Inválido.", DiretorioLogErro);
  // The text is read where it stands: it outlives the reader.
  std::string tx2;
  TvizNFCeConvTXTDataSet leitor;
  leitor.DiretorioLogErro = DiretorioLogErro;
  leitor.VersaoEsquema = aVersaoEsquema;
  leitor.XMLDicionario = ArquivoDicionario(aVersaoEsquema);
  if (aLayoutConv == vizNFeModel::lkTXTJson) {
    try {
      tx2 = vizNFeModel::JsonToTx2(aTexto, DiretorioLogErro);
    } catch (const std::exception& e) {
      throw EvizNFCeConvTX2Exception(e.what(), DiretorioLogErro);
    }
  }
  leitor.UseTXT(aLayoutConv == vizNFeModel::lkTXTJson ? std::string_view(tx2) : std::string_view(aTexto));
  return leitor.Converter();
}

std::unique_ptr<TvizNFCeDataSets> TvizNFCeConverter::ConvertXmlToDataSet(const std::string& aXml,
                                                                         vizNFCeUtils::TVersaoEsquema aVersaoEsquema,
                                                                         std::vector<std::string>* aDadosAutorizacao) {
  TvizNFCeConvXmlToDataset leitor;
  leitor.Xml = aXml;
  leitor.VersaoEsquema = aVersaoEsquema;
  leitor.XmlDicionario = ArquivoDicionario(aVersaoEsquema);
  leitor.DiretorioLogErro = DiretorioLogErro;
  auto ds = leitor.ConvertDataset();
  // A null pointer means the protocol's data are not wanted. The list is written only after a
  // successful read.
  if (aDadosAutorizacao) *aDadosAutorizacao = leitor.DadosAutorizacao;
  return ds;
}

}  // namespace vizNFCeModel
