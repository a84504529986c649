// The DACTE and correction-letter prints of the CT-e component: the print parameter text built
// from the DACTE settings (templates and logo found under the templates folder), adapted to the
// manual version of the XML, handed to the DACTE print data or to the event component's letter.
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/cte_mdfe/TvizCTeDacte.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

namespace {
// Each row holds the print parameter's name, the words for the "not found" message and the default
// template file. The row order must match the valores arrays below, which are read with the same
// index, and rows 2 and 3 must stay the simplified pair, since AplicarVersaoImpressao tests them
// by number.
const char* const kModelos[][3] = {{"ModeloRetrato", "modelo Retrato", "Retrato.rtm"},
                                   {"ModeloPaisagem", "modelo Paisagem", "Paisagem.rtm"},
                                   {"ModeloRetratoSimplificado", "modelo Retrato Simplificado", "RetratoSimplificado.rtm"},
                                   {"ModeloPaisagemSimplificado", "modelo Paisagem Simplificado", "PaisagemSimplificado.rtm"}};

// Cuts at the last separator of either kind: "a\b/c.rtm" gives "c.rtm", and a name without a
// folder comes back unchanged.
std::string NomeArquivo(const std::string& aCaminho) {
  const auto p = aCaminho.find_last_of("/\\");
  return p == std::string::npos ? aCaminho : aCaminho.substr(p + 1);
}
}  // namespace

// The print data object is created at first use and kept for later prints; its log folder is set
// again on each call, so a changed setting reaches it.
TvizCTeDacte& TvizCTe::GetDacte() {
  if (!FDacte) FDacte = std::make_unique<TvizCTeDacte>();
  FDacte->DiretorioLogErro = DiretorioLogErro();
  return *FDacte;
}

// An empty name comes back empty, which lets an optional file such as the logo stay unset, and an
// existing path comes back as given. Anything else is looked up in the templates folder and raises
// when it is not there either. aTipoArquivo is the label in that message and also picks the
// folder: exactly "ModeloRTMCCe" means the letter's, any other text the DACTE folder of the
// component's manual version.
std::string TvizCTe::ObterNomeCompletoArquivoDACTE(const std::string& aTipoArquivo, const std::string& aArquivo) {
  const std::string base = vizPaths::IncludeTrailingDelimiter(DiretorioTemplates());
  const std::string pasta = vizPaths::IncludeTrailingDelimiter(GetUtils().ExpandPath(
      aTipoArquivo == "ModeloRTMCCe" ? base + "cce/Impressao/" : base + VersaoManualStr() + "/Dacte/"));
  if (aArquivo.empty() || vizPaths::FileExists(aArquivo)) return aArquivo;
  const std::string caminho = GetUtils().ExpandPath(pasta + aArquivo);
  if (vizPaths::FileExists(caminho)) return caminho;
  throw EvizCTeException::CreateFmt("Arquivo de %s não encontrado: \"%s\"", {aTipoArquivo, aArquivo}, DiretorioLogErro());
}

// Starts from an empty list, so lines that belong to one print (Impressora, SalvarComo,
// PreverDacte) must be set after this call or they are lost.
std::string TvizCTe::PreencherPrintSettings(bool aCCe) {
  TDacteSettings& d = FDacteSettings;
  FParametrosImpressao.Clear();
  FParametrosImpressao.SetValue("QtdeCopias", std::to_string(d.QtdeCopias));
  const std::string* valores[] = {&d.ModeloRetrato, &d.ModeloPaisagem, &d.ModeloRetratoSimplificado,
                                  &d.ModeloPaisagemSimplificado};
  for (int i = 0; i < 4; ++i) {
    // An empty setting falls back to the default file of the same row, so ModeloPaisagem left
    // empty looks for "Paisagem.rtm".
    const std::string nome = valores[i]->empty() ? kModelos[i][2] : *valores[i];
    std::string caminho;
    try {
      caminho = ObterNomeCompletoArquivoDACTE(kModelos[i][1], nome);
    } catch (const EvizCTeException&) {
      // The letter does not print the DACTE: an installation with only the letter's template prints it.
      if (!aCCe) throw;
      caminho = nome;
    }
    FParametrosImpressao.SetValue(kModelos[i][0], caminho);
  }
  // This lookup is outside the tolerance given to the DACTE templates: a logo that is named but
  // not found raises for the letter too, while an empty one passes.
  FParametrosImpressao.SetValue("LogotipoEmitente", ObterNomeCompletoArquivoDACTE("logotipo emitente", d.LogotipoEmitente));
  FParametrosImpressao.SetValue("FraseContingencia", d.FraseContingencia);
  FParametrosImpressao.SetValue("FraseHomologacao", d.FraseHomologacao);
  FParametrosImpressao.SetValue("VersaoManual", VersaoManualStr());
  // The print data of the DACTE and of the letter are read through their own mapping files.
  const std::string esquemas = GetUtils().ExpandPath(GetDiretorioEsquemasVersao(false));
  // The file name is appended directly, so the folder text has to end with its delimiter.
  FParametrosImpressao.SetValue("MappingFileName", esquemas + "MappingDacte.txt");
  // The letter's mapping: an existing file as given, else its name in the version's schema folder.
  const std::string mapaCCe = MappingFileNameCCe().empty() ? "MappingCCeCTe.txt" : MappingFileNameCCe();
  // Only the name survives the fallback: a missing "maps/Minha.txt" becomes "Minha.txt" in the
  // version's schema folder.
  FParametrosImpressao.SetValue("MappingFileNameCCe", vizPaths::FileExists(mapaCCe)
                                                          ? mapaCCe
                                                          : esquemas + NomeArquivo(mapaCCe));
  FParametrosImpressao.SetValue("LineDelimiter", d.LineDelimiter);
  // Looked up for a DACTE print as well, so the letter's template has to be found whichever
  // document is printed.
  FParametrosImpressao.SetValue("ModeloRTMCCe", d.ModeloRTMCCe.empty()
                                                    ? ObterNomeCompletoArquivoDACTE("ModeloRTMCCe", "modeloCCe.rtm")
                                                    : ObterNomeCompletoArquivoDACTE("ModeloRTMCCe", d.ModeloRTMCCe));
  return FParametrosImpressao.Text();
}

// Points the mapping files, templates and version parameter at aVersao in place of the component's
// own version. It changes parameters that PreencherPrintSettings has already filled, so it must
// run after it.
void TvizCTe::AplicarVersaoImpressao(TVersaoManualCTe aVersao, const std::string& aXml, bool aCCe) {
  const std::string templates = DiretorioTemplates();
  // Templates can be swapped for another version only when both the portrait and the landscape one
  // lie under the templates folder. With one of them elsewhere, or no folder set, the parameters
  // stay untouched and ChecarVersaoXml deals with the XML's version instead.
  for (const char* modelo : {"ModeloRetrato", "ModeloPaisagem"})
    if (templates.empty() ||
        GetUtils().ExpandPath(FParametrosImpressao.Values(modelo)).find(templates) == std::string::npos) {
      ChecarVersaoXml(aXml);
      return;
    }
  const std::string v = TvizCTEUtils::VersaoManualToStr(aVersao);
  const std::string esquemas = vizPaths::IncludeTrailingDelimiter(DiretorioEsquemas()) + v + "/";
  FParametrosImpressao.SetValue("MappingFileName", esquemas + "MappingDacte.txt");
  FParametrosImpressao.SetValue("MappingFileNameCCe", esquemas + "MappingCCeCTe.txt");
  FParametrosImpressao.SetValue("versaomanual", v);
  const std::string pasta = vizPaths::IncludeTrailingDelimiter(templates) + v + "/Dacte/";
  const std::string* valores[] = {&FDacteSettings.ModeloRetrato, &FDacteSettings.ModeloPaisagem,
                                  &FDacteSettings.ModeloRetratoSimplificado, &FDacteSettings.ModeloPaisagemSimplificado};
  for (int i = 0; i < 4; ++i) {
    if (aCCe) {
      // The letter keeps the simplified pair unless both lie in the templates folder.
      if (i >= 2 && (FParametrosImpressao.Values(kModelos[2][0]).find(templates) == std::string::npos ||
                     FParametrosImpressao.Values(kModelos[3][0]).find(templates) == std::string::npos))
        continue;
      // The letter takes the default file names, whereas a DACTE keeps the configured ones: a
      // ModeloRetrato set to "/x/Meu.rtm" becomes "Meu.rtm" in the Dacte folder of version v.
      FParametrosImpressao.SetValue(kModelos[i][0], pasta + kModelos[i][2]);
    } else {
      FParametrosImpressao.SetValue(kModelos[i][0],
                                    pasta + (valores[i]->empty() ? kModelos[i][2] : NomeArquivo(*valores[i])));
    }
  }
  // Replaces a ModeloRTMCCe from the settings; a template passed to the operation itself is
  // applied later by OperacaoCCe and wins.
  if (aCCe)
    FParametrosImpressao.SetValue("ModeloRTMCCe",
                                  vizPaths::IncludeTrailingDelimiter(templates) + "cce/impressao/modeloCCe.rtm");
  GetDacte().SetVersaoManual(aVersao);
}

// Chooses the print files from the version found in the XML against the component's. A pair of
// versions that no branch names leaves the parameters as they were filled.
void TvizCTe::AjustarVersaoDACTE(const std::string& aXml) {
  const TVersaoManualCTe v = ObterVersaoXml(aXml);
  const bool simplificado = vizCTeUtils::TvizCTEUtilsXml::isXMlSimplificado(aXml);
  const std::string simp = vizPaths::IncludeTrailingDelimiter(DiretorioEsquemas()) + VersaoManualStr() + "/SIMP/";
  // Same version: the parameters already fit, and only a simplified CT-e needs other mapping
  // files.
  if (v == FVersaoManual) {
    if (simplificado) {
      FParametrosImpressao.SetValue("MappingFileName", GetDiretorioEsquemasVersao(false) + "MappingDacteSimp.txt");
      FParametrosImpressao.SetValue("MappingFileNameCCe", simp + "MappingCCeCTe.txt");
    }
    GetDacte().SetVersaoManual(FVersaoManual);
  } else if (v == vizCTeUtils::vm103) {
    ChecarVersaoXml(aXml);
  } else if (v == vizCTeUtils::vm104) {
    AplicarVersaoImpressao(v, aXml, false);
  } else if (v == vizCTeUtils::vm200 && (FVersaoManual == vizCTeUtils::vm200 || FVersaoManual == vizCTeUtils::vm200a)) {
    // Passes the component's version, not the XML's: equal versions were handled above, so a vm200
    // XML gets here only under vm200a and is printed with the vm200a files. The vm300 and vm300a
    // pair below works the same way.
    AplicarVersaoImpressao(FVersaoManual, aXml, false);
  } else if (v == vizCTeUtils::vm300 && FVersaoManual == vizCTeUtils::vm300a) {
    AplicarVersaoImpressao(FVersaoManual, aXml, false);
  } else if (v == vizCTeUtils::vm400) {
    AplicarVersaoImpressao(v, aXml, false);
  }
  // A cancellation in the print XML must be that of its own CT-e; then the stripe goes on it.
  std::string texto = rtl::StringReplace(aXml, "<?xml version=\"1.0\" encoding=\"utf-8\"?>", "",
                                         rtl::rfReplaceAll | rtl::rfIgnoreCase);
  // The added root lets a CT-e and its event, placed one after the other, be read as one document.
  // The XML declaration was taken out above because it may not stand inside an element.
  if (vizCTeUtils::GetValueTagFilho("root", "tpEvento", "<root>" + texto + "</root>") == "110111") {
    ChecarCancelamento(texto);
    FParametrosImpressao.SetValue("TarjaCancelada", "1");
  }
}

// Passes as soon as one CT-e in the text has its own key cancelled there, so with several CT-es a
// single match is enough. A text in which no CT-e is counted raises as well.
void TvizCTe::ChecarCancelamento(const std::string& aXml) {
  vizXmlUtils::TvizCTeXmlUtils utils;
  const int n = utils.GetNumCTs(aXml);
  for (int i = 0; i < n; ++i) {
    const std::string cte = utils.GetCT(i, aXml, true);
    std::string chave = vizCTeUtils::GetValueTag("chCTe", cte);
    // These groups bring in keys of other documents, so the CT-e's own key is then read from its
    // protocol (infProt) and not from a chCTe found anywhere in the text.
    if (cte.find("<docAnt>") != std::string::npos || cte.find("<infCteComp>") != std::string::npos ||
        cte.find("<chCTeMultimodal>") != std::string::npos)
      chave = vizCTeUtils::GetValueTagFilho("infProt", "chCTe", cte);
    if (utils.CteIsCancelado(chave, aXml)) return;
  }
  throw EvizCTeReportException("Os XMLs de envio e cancelamento informados não pertencem a mesma CT-e",
                               DiretorioLogErro());
}

// Sets the same template for portrait and landscape, so it is used whichever orientation is
// printed. Only the pair that fits the XML, simplified or normal, is changed.
void TvizCTe::AplicarModeloDACTE(const std::string& aModelo, const std::string& aXml) {
  if (aModelo.empty()) return;
  const bool simplificado = vizCTeUtils::TvizCTEUtilsXml::isXMlSimplificado(aXml);
  FParametrosImpressao.SetValue(simplificado ? "ModeloRetratoSimplificado" : "ModeloRetrato", aModelo);
  FParametrosImpressao.SetValue(simplificado ? "ModeloPaisagemSimplificado" : "ModeloPaisagem", aModelo);
}

// Shared path of the DACTE operations. The order matters: the settings clear the list, aLinhas
// adds the lines of this call, the version adjustment may replace the templates, and the caller's
// own template comes last so that it prevails. Only then does the finished list go to the print
// data.
void TvizCTe::OperacaoDacte(const std::string& aXML, const std::string& aArquivoRtm, bool aRelancarRelatorio,
                            const std::function<void()>& aLinhas,
                            const std::function<void(TvizCTeDacte&)>& aOperacao) {
  try {
    PreencherPrintSettings();
    std::string xml = aXML;
    const std::string original = aXML;
    if (aLinhas) aLinhas();
    // PreverDacte can only come from aLinhas here, as the list was just refilled. The wrapper
    // supplies the CT-e namespace to a text that may lack it.
    if (FParametrosImpressao.Values("PreverDacte") == "true")
      xml = "<root xmlns=\"" + GetNameSpaceCTe() + "\">" + aXML + "</root>";
    AjustarVersaoDACTE(xml);
    // A template that does not exist is ignored and the configured one prints. The test for a
    // simplified CT-e uses the text as received, without the preview's root.
    if (!aArquivoRtm.empty() && vizPaths::FileExists(aArquivoRtm)) AplicarModeloDACTE(aArquivoRtm, original);
    TvizCTeDacte& dacte = GetDacte();
    dacte.SetParams(FParametrosImpressao.Text());
    dacte.SetXML(GetUtils().RemoveBOM(xml));
    aOperacao(dacte);
  } catch (const EvizCTeVersaoManualException&) {
    // Kept apart so the caller can still tell a version mismatch by its type; the general handler
    // below would turn it into EvizCTeException.
    throw;
  } catch (const EvizCTeReportException& e) {
    // Of the operations below, only the PDF export asks to receive report failures under their own
    // type.
    if (aRelancarRelatorio) throw;
    throw EvizCTeException(e.what(), DiretorioLogErro());
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::ImprimirDACTE(const std::string& aXML, const std::string& aArquivoRtm, const std::string& aImpressora) {
  OperacaoDacte(aXML, aArquivoRtm, false, [&] { FParametrosImpressao.SetValue("Impressora", aImpressora); },
                [](TvizCTeDacte& d) { d.Imprimir(); });
}

void TvizCTe::VisualizarDACTE(const std::string& aXML, const std::string& aArquivoRtm) {
  OperacaoDacte(aXML, aArquivoRtm, false, nullptr, [](TvizCTeDacte& d) { d.Visualizar(); });
}

// Runs the same operation as VisualizarDACTE; the PreverDacte line, with the wrapping it causes,
// is the whole difference.
void TvizCTe::PreverDACTE(const std::string& aXML, const std::string& aArquivoRtm) {
  OperacaoDacte(aXML, aArquivoRtm, false, [&] { FParametrosImpressao.SetValue("PreverDacte", "true"); },
                [](TvizCTeDacte& d) { d.Visualizar(); });
}

void TvizCTe::EditarModeloDACTE(const std::string& aXML, const std::string& aArquivoRtm) {
  OperacaoDacte(aXML, aArquivoRtm, false, nullptr, [](TvizCTeDacte& d) { d.Editar(); });
}

void TvizCTe::ExportarDACTEParaPDF(const std::string& aXML, const std::string& aArquivoRtm,
                                   const std::string& aFileName, int aFormataExportacao) {
  // A format other than 1 is also stored in the component and stays there after the call; 1 leaves
  // the stored value alone. The print parameter receives the argument in both cases.
  if (aFormataExportacao != 1) FormatoExportacao = aFormataExportacao;
  OperacaoDacte(
      aXML, aArquivoRtm, true,
      [&] {
        if (!aFileName.empty()) FParametrosImpressao.SetValue("SalvarComo", aFileName);
        FParametrosImpressao.SetValue("FormatoExportacao", std::to_string(aFormataExportacao));
      },
      [](TvizCTeDacte& d) { d.Exportar(); });
}

// Fills the parameters once for the whole run and does not go through OperacaoDacte: files are
// printed without the adjustment to each XML's version, with the component's own templates and
// mapping. An empty aExportarArquivoPara means print; otherwise it must be an existing folder.
void TvizCTe::ImprimirDacteXmlDiretorio(const std::string& aDiretorioXml, const std::string& aArquivoModelo,
                                        const std::string& aExportarArquivoPara, const std::string& aImpressora) {
  PreencherPrintSettings();
  const bool exportar = !aExportarArquivoPara.empty();
  if (!exportar) FParametrosImpressao.SetValue("Impressora", aImpressora);
  else if (!vizPaths::vizDirectoryExists(aExportarArquivoPara))
    throw EvizCTeException("Diretório inválido ou inexistente.", DiretorioLogErro());
  rtl::TStringList arquivos;
  vizNFeUtils::ListarArquivos(vizPaths::IncludeTrailingDelimiter(aDiretorioXml), "*.xml", true, DiretorioLogErro(),
                              arquivos);
  std::vector<std::string> falhas;
  for (std::size_t i = 0; i < arquivos.Count(); ++i) {
    const std::string arquivo = arquivos[i];
    try {
      // Tested inside the loop's try, so a file that vanished after the listing counts as one
      // failure and does not stop the run.
      if (!vizPaths::FileExists(arquivo)) throw EvizCTeException("Arquivo inválido ou inexistente.", DiretorioLogErro());
      const std::string conteudo = GetUtils().LoadFromFile(arquivo);
      if (exportar) {
        std::string nome = NomeArquivo(arquivo);
        // "123-cte.xml" is exported as "123-cte.pdf" in the target folder. SalvarComo is
        // overwritten for each file in the shared list.
        if (const auto p = nome.find(".xml"); p != std::string::npos) nome.replace(p, 4, ".pdf");
        FParametrosImpressao.SetValue("SalvarComo", vizPaths::IncludeTrailingDelimiter(aExportarArquivoPara) + nome);
        FParametrosImpressao.SetValue("FormatoExportacao", "1");
      }
      // Repeated for each file because its content decides whether the normal or the simplified
      // pair receives the template.
      AplicarModeloDACTE(aArquivoModelo, conteudo);
      TvizCTeDacte& dacte = GetDacte();
      dacte.SetParams(FParametrosImpressao.Text());
      dacte.SetXML(GetUtils().RemoveBOM(conteudo));
      if (exportar) dacte.Exportar();
      else dacte.Imprimir();
    } catch (const std::exception& e) {
      // Logged as it happens; the run goes on with the next file.
      EvizCTeException::CreateFmt("Arquivo %s com problema(s): %s", {arquivo, std::string(e.what())},
                                  DiretorioLogErro());
      falhas.push_back(arquivo + ": " + e.what());
    }
  }
  // The others were printed; the caller learns which were not instead of a silent success.
  if (falhas.empty()) return;
  // With three files and one failure, two are processed and the exception then lists the third
  // with its reason.
  std::string lista;
  for (const auto& f : falhas) lista += "\r\n" + f;
  throw EvizCTeException("Arquivo(s) com problema(s) na impressão do diretório:" + lista, DiretorioLogErro());
}

// ---- correction letter

void TvizCTe::AjustarVersaoCCe(const std::string& aXml) {
  // Unlike the DACTE, a letter of the component's own version goes through AplicarVersaoImpressao
  // too, for the versions named here. Other versions keep the parameters as filled.
  const TVersaoManualCTe v = ObterVersaoXml(aXml);
  if (v == vizCTeUtils::vm104 || v == vizCTeUtils::vm400)
    AplicarVersaoImpressao(v, aXml, true);
  else if ((v == vizCTeUtils::vm200 && (FVersaoManual == vizCTeUtils::vm200 || FVersaoManual == vizCTeUtils::vm200a)) ||
           (v == vizCTeUtils::vm300 && (FVersaoManual == vizCTeUtils::vm300 || FVersaoManual == vizCTeUtils::vm300a)))
    AplicarVersaoImpressao(FVersaoManual, aXml, true);
}

// Follows the order of OperacaoDacte, but delivers the result through Params and XMLCCe of the
// event component, which hands them to its print component when aOperacao runs. Both stay set
// there afterwards.
void TvizCTe::OperacaoCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm, bool aComoCCe,
                          const std::function<void()>& aLinhas, const std::function<void(TvizCTeEventos&)>& aOperacao) {
  try {
    PreencherPrintSettings(true);
    if (aLinhas) aLinhas();
    AjustarVersaoCCe(aXmlCCe);
    // Has to follow the version adjustment, which writes ModeloRTMCCe itself. A file that does not
    // exist is ignored.
    if (!aArquivoRtm.empty() && vizPaths::FileExists(aArquivoRtm))
      FParametrosImpressao.SetValue("ModeloRTMCCe", aArquivoRtm);
    TvizCTeEventos& e = Eventos();
    e.Params = FParametrosImpressao.Text();
    e.XMLCCe = GetUtils().RemoveBOM(aXmlCCe);
    aOperacao(e);
  } catch (const EvizCTeVersaoManualException&) {
    throw;
  } catch (const std::exception& e) {
    // Decides the final type whatever the event component raised: VisualizarCCe fails there as
    // EvizCTeException, yet the caller of this class gets EvizCTeCCeException.
    if (aComoCCe) throw EvizCTeCCeException(e.what(), DiretorioLogErro());
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::ImprimirCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm, const std::string& aImpressora) {
  OperacaoCCe(aXmlCCe, aArquivoRtm, true, [&] { FParametrosImpressao.SetValue("Impressora", aImpressora); },
              [](TvizCTeEventos& e) { e.ImprimirCCe(); });
}

void TvizCTe::VisualizarCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm) {
  OperacaoCCe(aXmlCCe, aArquivoRtm, true, nullptr, [](TvizCTeEventos& e) { e.VisualizarCCe(); });
}

void TvizCTe::EditarModeloCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm) {
  OperacaoCCe(aXmlCCe, aArquivoRtm, true, nullptr, [](TvizCTeEventos& e) { e.EditarModeloCCe(); });
}

// The one letter operation here whose failures come out as EvizCTeException. An empty aFileName
// sets no SalvarComo line, and the format is stored as in the DACTE export.
void TvizCTe::ExportarCCe(const std::string& aXmlCCe, const std::string& aArquivoRtm, const std::string& aFileName,
                          int aFormataExportacao) {
  if (aFormataExportacao != 1) FormatoExportacao = aFormataExportacao;
  OperacaoCCe(
      aXmlCCe, aArquivoRtm, false,
      [&] {
        if (!aFileName.empty()) FParametrosImpressao.SetValue("SalvarComo", aFileName);
        FParametrosImpressao.SetValue("FormatoExportacao", std::to_string(aFormataExportacao));
      },
      [](TvizCTeEventos& e) { e.ExportarCCe(); });
}

}  // namespace vizCTe
