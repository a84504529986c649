// The correction-letter prints of the CT-e event component, and the test of whether a letter is
// authorised.
#include "fiscalkit/cte_mdfe/TvizCTeEventos.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"

#include <cstdio>

#include "platform/rtl/StringList.h"

namespace vizCTe {

// Passes the current Params and XMLCCe to the print component on each call, so a change to either
// counts from the next operation. These steps run outside the try: what they raise keeps its own
// type, while a failure of aOperacao keeps only its text and is raised again as the class aComoCCe
// picks.
template <class F>
void TvizCTeEventos::ExecutarCCe(F aOperacao, bool aComoCCe) {
  FImpressaoCCe.DiretorioLogErro = DiretorioLogErro();
  FImpressaoCCe.SetParams(Params);
  FImpressaoCCe.SetXML(XMLCCe);
  try {
    aOperacao();
  } catch (const std::exception& e) {
    if (aComoCCe) throw EvizCTeCCeException(e.what(), DiretorioLogErro());
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTeEventos::ImprimirCCe() {
  ExecutarCCe([this] { FImpressaoCCe.Imprimir(); }, true);
}

void TvizCTeEventos::VisualizarCCe() {
  ExecutarCCe([this] { FImpressaoCCe.Visualizar(); }, false);
}

void TvizCTeEventos::EditarModeloCCe() {
  ExecutarCCe([this] { FImpressaoCCe.Editar(); }, true);
}

void TvizCTeEventos::ExportarCCe() {
  ExecutarCCe([this] { FImpressaoCCe.Exportar(); }, false);
}

// With AnexarDactePDF the call replaces XMLCCe and sets SalvarComo and FormatoExportacao in
// Params; these values stay after it returns.
void TvizCTeEventos::EnviarCCeTomador(const std::string& aFileName) {
  const std::string log = DiretorioLogErro();
  std::string pdf;
  try {
    if (aFileName.empty())
      throw EvizCTeEventosException("É necessário informar o arquivo XML para Anexar no Email.", log);
    if (!vizPaths::FileExists(aFileName))
      throw EvizEventoFileNotFoundException::CreateFmt("Arquivo: [%s] XML da CCe não foi encontrado", {aFileName}, log);
    std::string lista = aFileName;
    if (AnexarDactePDF) {
      // The PDF is that of the letter being mailed, written afresh where the e-mail expects it.
      std::string nome = aFileName.substr(aFileName.find_last_of("/\\") + 1);
      if (const auto p = nome.rfind('.'); p != std::string::npos) nome.erase(p);
      // A letter "/x/123-cce.xml" gives "123-cce.pdf" in the temporary folder.
      pdf = vizPaths::IncludeTrailingDelimiter(DiretorioTemporario()) + nome + ".pdf";
      // A PDF left by an earlier call would satisfy the existence test after the export, so it is
      // removed first.
      std::remove(pdf.c_str());
      XMLCCe = vizPaths::LoadFromFile(aFileName);
      rtl::TStringList params;
      params.SetText(Params);
      params.SetValue("SalvarComo", pdf);
      params.SetValue("FormatoExportacao", "1");
      Params = params.Text();
      ExportarCCe();
      if (!vizPaths::FileExists(pdf)) throw EvizCTeCCeException::CreateFmt("Arquivo não Encontrado: %s ", {pdf}, log);
      lista += "\r\n" + pdf;
    }
    if (!FGov) throw EvizCTeCCeException("Componente de eventos sem servidor de e-mail", log);
    FGov->SendEmail(EmailSettings().EmailDestinatario, lista);
  } catch (const std::exception& e) {
    // pdf is empty when none was asked for; otherwise the temporary file goes on failure just as
    // it does after the send.
    if (!pdf.empty()) std::remove(pdf.c_str());
    throw EvizCTeCCeException("Erro ao enviar CCe ao Tomador: " + std::string(e.what()), log);
  }
  if (!pdf.empty()) std::remove(pdf.c_str());
}

bool TvizCTeEventos::CheckXmlAutorizado(const std::string& aXMLRet) {
  auto& g = FImpressaoCCe.GovX();
  // Text without "<" is tried as a file name; when there is no such file it stays as given and the
  // next test answers false.
  const std::string xml = aXMLRet.find('<') == std::string::npos && vizPaths::FileExists(aXMLRet) ? g.LoadFromFile(aXMLRet) : aXMLRet;
  std::string cStat;
  if (xml.find('<') == std::string::npos ||
      !g.XPathSelectSingleNode(xml, "//*[starts-with(local-name(), \"retEvento\")]//*[local-name()=\"cStat\"]",
                               cStat, "", true))
    return false;
  // The cStat read is one inside the retEvento element, found at any depth and under any prefix,
  // so a whole procEventoCTe can be tested as well as a bare answer.
  return cStat == "135" || cStat == "136";
}

void TvizCTeEventos::CheckXmlImpressao(const std::string& aXml) {
  if (!CheckXmlAutorizado(aXml)) throw EvizCTeEventosException("A CCe não está Autorizada.", DiretorioLogErro());
}

}  // namespace vizCTe
