#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"

#include "fiscalkit/foundation/TextoEntrada.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

using namespace vizNFe;

namespace {

// Printable ASCII and tabs only: the usual TX2 line, with nothing the UTF-8 check could refuse.
bool AsciiLegivel(std::string_view aLinha) {
  for (const char c : aLinha) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b >= 0x7F) return false;
  }
  return true;
}

}  // namespace

void TvizNFeConvTXTDataSet::SetTXT(const std::string& aValue) {
  // The text itself: it is never taken for a file name.
  // Only an empty text splits into no line.
  if (aValue.empty()) throw EvizNFeDataSetException("Conteúdo a ser convertido é inválido.", DiretorioLogErro);
  lines_.clear();
  txt_ = aValue;
  lines_ = SplitLineViews(txt_);
}

void TvizNFeConvTXTDataSet::CarregarArquivo(const std::string& aArquivo) {
  std::string text;
  if (!FileExistsText(aArquivo) || !ReadFileText(aArquivo, text))
    throw EvizFileNotFoundException::CreateFmt("Arquivo %s não encontrado.", {aArquivo}, DiretorioLogErro);
  SetTXT(text);
}

void TvizNFeConvTXTDataSet::Run() {
  ds_.LoteNFe().clear();
  ds_.SetVersaoEsquema(VersaoEsquema);
  ds_.UsarDatasetExportacao = UsarDatasetExportacao;
  ds_.ValidaRegrasNegocioViz = ValidaRegrasNegocioViz;
  ds_.ValidaRegrasNegocio = ValidaRegrasNegocio;
  ds_.ExcecoesDeRegras = ExcecoesDeRegras;
  ds_.SetXMLDicionario(XMLDicionario);
  ds_.SetDiretorioLogErro(DiretorioLogErro);
  auto falha = [&](std::size_t n, const std::string& aErro) {
    return EvizNFeConvTX2::CreateFmt("Não foi possível converter a Linha: [%s] %s\rErro: %s",
                                     {std::to_string(n), vizTexto::Visivel(lines_[n]), aErro}, DiretorioLogErro);
  };
  for (std::size_t n = 0; n < lines_.size(); ++n) {
    const std::string_view line = lines_[n];
    const auto eq = line.find('=');
    const std::string_view name = line.substr(0, eq);
    const std::string verb = Upper(TrimView(name));
    const std::string_view rest = eq == std::string::npos ? line : line.substr(eq + 1);
    // Broken UTF-8 or a control character is refused where it is read, naming line and field.
    if (const std::size_t p = AsciiLegivel(line) ? std::string::npos : vizTexto::PrimeiroDefeito(line);
        p != std::string::npos)
      throw falha(n, "O campo " + vizTexto::Visivel(name) + " tem " + vizTexto::DescreverDefeito(line, p) + ".");
    // Items, billing and parts belong to a document: without INCLUIR they would be lost.
    const bool aberto = ds_.State() == TDataSetState::dsInsert || ds_.State() == TDataSetState::dsEdit;
    if (!aberto && (verb == "INCLUIRITEM" || verb == "SALVARITEM" || verb == "INCLUIRCOBRANCA" ||
                    verb == "SALVARCOBRANCA" || verb == "INCLUIRPARTE" || verb == "SALVARPARTE"))
      throw falha(n, "Nenhuma NF-e foi aberta com INCLUIR.");
    if (verb == "INCLUIR") ds_.Incluir();
    else if (verb == "INCLUIRITEM") ds_.IncluirItem();
    else if (verb == "SALVARITEM") ds_.SalvarItem();
    else if (verb == "INCLUIRCOBRANCA") ds_.IncluirCobranca();
    else if (verb == "SALVARCOBRANCA") ds_.SalvarCobranca();
    else if (verb == "SALVAR") ds_.Salvar();
    else if (verb == "CANCELAR") ds_.Cancelar();
    else if (verb == "INCLUIRPARTE") ds_.IncluirPart(std::string(rest));
    else if (verb == "SALVARPARTE") ds_.SalvarPart(std::string(rest));
    else if (!line.empty()) {
      try {
        ds_.Campo(std::string(name))->SetAsString(eq == std::string::npos ? std::string() : RemoveTabs(TrimView(rest)));
      } catch (const std::exception& e) {
        throw EvizNFeConvTX2::CreateFmt("Não foi possível converter a Linha: [%s] %s\rErro: %s",
                                        {std::to_string(n), std::string(line), std::string(e.what())}, DiretorioLogErro);
      }
    }
  }
  if (ds_.State() == TDataSetState::dsInsert || ds_.State() == TDataSetState::dsEdit)
    throw EvizNFeDataSetException("NFe não foi Salva.", DiretorioLogErro);
}

std::string TvizNFeConvTXTDataSet::Converter() {
  Run();
  return JoinLote(ds_.LoteNFe());
}

TvizNFeDataSets& TvizNFeConvTXTDataSet::ConverterDataSet() {
  Run();
  return ds_;
}

}  // namespace vizNFeModel
