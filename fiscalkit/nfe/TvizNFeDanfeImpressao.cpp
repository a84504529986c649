// The DANFE operations of the NF-e component: the print parameters from the DANFE settings, the
// template choice, and one report operation of the DANFE component per call.
#include <algorithm>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

namespace {

// True is written as "-1" and false as "0", the convention Delphi's BoolToStr uses. The stamp
// parameters set further down use "1" instead, so the two forms are not interchangeable by habit.
const char* Flag(bool b) { return b ? "-1" : "0"; }

// Both sides are upper-cased before the search, so "<XLGR>" matches "<xLgr>". This is a plain
// substring test on the text and not XML parsing: a tag written with attributes or a namespace
// prefix does not match a literal such as "<xLgr>".
bool ContemSemCaixa(const std::string& texto, const std::string& parte) {
  return rtl::UpperCase(texto).find(rtl::UpperCase(parte)) != std::string::npos;
}

}  // namespace

// The component is created on first use and then kept in FDanfe, so repeated calls within one
// operation reach the same object and the XML given to it earlier. The manual version and the log
// folder are set again on each call, which lets a change of these settings between two operations
// take effect.
vizPrintData::TvizNFeDanfe& TvizNFe::ObterDanfe() {
  if (!FDanfe) FDanfe = std::make_unique<vizPrintData::TvizNFeDanfe>();
  FDanfe->SetVersao(VersaoManual());
  FDanfe->DiretorioLogErro = DiretorioLogErro();
  return *FDanfe;
}

// Replaces, appends or removes one parameter. An existing name keeps its position in the list, and
// a name never appears twice through this path.
void TvizNFe::DefinirParametro(const std::string& aNome, const std::string& aValor) {
  auto it = std::find_if(FPrintSettings.begin(), FPrintSettings.end(), [&](const auto& p) { return p.first == aNome; });
  if (aValor.empty()) {
    // An empty value means "no such parameter", so the line disappears. With an empty aImpressora,
    // for instance, no Impressora line reaches the report.
    if (it != FPrintSettings.end()) FPrintSettings.erase(it);
  } else if (it != FPrintSettings.end()) {
    it->second = aValor;
  } else {
    FPrintSettings.emplace_back(aNome, aValor);
  }
}

// An unknown name yields an empty string, which the caller cannot tell from a parameter stored
// with an empty value.
std::string TvizNFe::ValorParametro(const std::string& aNome) const {
  for (const auto& [nome, valor] : FPrintSettings)
    if (nome == aNome) return valor;
  return {};
}

// Builds the text handed to SetParams, one name=value pair per CRLF-ended line in list order, for
// example "QtdeCopias=1\r\nVersao=...\r\n".
std::string TvizNFe::TextoParametros() const {
  std::string r;
  for (const auto& [nome, valor] : FPrintSettings) r += nome + "=" + valor + "\r\n";
  return r;
}

// Finds a template file. For aArquivo "meu.rtm" and aPadrao "retrato.rtm" it tries the name as
// given, then Danfe/meu.rtm and Danfe/retrato.rtm under the templates folder, then retrato.rtm in
// PastaModelosDanfe(). A configured name that exists nowhere therefore ends at the default, and
// the exception comes when the default is missing too.
std::string TvizNFe::ResolverArquivoModelo(const std::string& aDescricao, const std::string& aArquivo,
                                           const std::string& aPadrao) {
  if (aArquivo.empty()) return aArquivo;
  // The path is mapped for the test but returned as the caller wrote it; the fallbacks below
  // return the expanded path.
  if (vizPaths::FileExists(vizPaths::MapPath(aArquivo))) return aArquivo;
  auto& u = ObterUtils();
  const std::string pasta = DiretorioTemplates() + "Danfe/";
  for (const std::string& candidato :
       {pasta + aArquivo, pasta + aPadrao, vizPrintData::PastaModelosDanfe() + aPadrao}) {
    // An empty file name would leave a candidate that is just the folder, ending in "/", which
    // must not count as a template.
    if (candidato.empty() || candidato.back() == '/') continue;
    const std::string r = u.ExpandPath(candidato);
    if (vizPaths::FileExists(r)) return r;
  }
  throw EvizNFeException::CreateFmt("Arquivo de %s não encontrado: \"%s\"", {aDescricao, aArquivo}, DiretorioLogErro());
}

// Rebuilds the whole parameter list from the settings and returns it as text. Anything an
// operation adds with DefinirParametro has to come after this call, because the list is cleared
// here; that also keeps Impressora, SalvarComo or the EPEC data of an earlier operation out of the
// next one.
std::string TvizNFe::PreencherPrintSettings(bool aCnpjDeTerceiro) {
  const auto& d = DanfeSettings();
  const std::string versao = vizNFeUtils::VersaoManualToStr(VersaoManual());
  FPrintSettings.clear();
  // Appends directly instead of going through DefinirParametro, so a setting with an empty value
  // still gets its line, such as "LogotipoEmitente=". There is no duplicate check here: each name
  // must be listed once, since lookups stop at the first match.
  auto linha = [&](const char* nome, const std::string& valor) { FPrintSettings.emplace_back(nome, valor); };
  linha("QtdeCopias", std::to_string(d.QtdeCopias));
  linha("Versao", versao);
  // Without a configured template the default of the Danfe folder is taken.
  auto modelo = [&](const char* descricao, const std::string& arquivo, const char* padrao) {
    return ResolverArquivoModelo(descricao, arquivo.empty() ? padrao : arquivo, padrao);
  };
  // The four templates below are resolved whatever the document turns out to be. If resumo.rtm
  // cannot be found in any place, even the printing of an ordinary note ends in the exception of
  // ResolverArquivoModelo.
  linha("ModeloRetrato", modelo("Modelo Retrato", d.ModeloRetrato, "retrato.rtm"));
  linha("ModeloPaisagem", modelo("Modelo Paisagem", d.ModeloPaisagem, "paisagem.rtm"));
  linha("ModeloRetratoCancelamento",
        modelo("Modelo Cancelamento", d.ModeloRetratoCancelamento, "RetratoCanc.rtm"));
  linha("ModeloDanfeXmlResumo", modelo("Modelo Resumo", d.ModeloDanfeXmlResumo, "resumo.rtm"));
  // When the note belongs to another company's CNPJ, the configured logo is left blank so that it
  // does not appear as the issuer's.
  linha("LogotipoEmitente", aCnpjDeTerceiro ? "" : d.LogotipoEmitente);
  linha("FraseContingencia", d.FraseContingencia);
  linha("FraseHomologacao", d.FraseHomologacao);
  linha("VersaoManual", versao);
  linha("LineDelimiter", d.LineDelimiter);
  linha("InfCplMaxCol", std::to_string(d.InfCplMaxCol()));
  linha("InfCplMaxRow", std::to_string(d.InfCplMaxRow()));
  linha("InfCplQuebrarLinhaAut", Flag(d.InfCplQuebrarLinhaAut));
  linha("ImprimirVolume", Flag(d.ImprimirVolume));
  linha("ImprimirDuplicata", Flag(d.ImprimirDuplicata));
  linha("MensagemPartilhaAutomatica", Flag(d.MensagemPartilhaAutomatica));
  linha("MensagemFCP", Flag(d.MensagemFCP));
  linha("ImprimirUnidadeTributada", Flag(d.ImprimirUnidadeTributada));
  // Unlike the templates above, this one is passed on as configured, with no default and no check
  // that the file exists.
  linha("ModeloRTMCCe", d.ModeloRTMCCe);
  linha("ImprimirObsCont", Flag(d.ImprimirObsCont));
  linha("ImprimirFrenteVerso", vizNFeUtils::ImprimirFrenteVersoToStr(d.ImprimirFrenteVerso));
  linha("ImprimirLocalRetiradaEntrega", Flag(d.ImprimirLocalRetiradaEntrega));
  linha("ConfigTextoRodapeEsq", d.ConfigTextoRodapeEsq);
  linha("ConfigTextoRodapeDir", d.ConfigTextoRodapeDir);
  linha("MensagemIcmsDesonerado", Flag(d.MensagemIcmsDesonerado));
  linha("EmailEmitente", d.EmailEmitente);
  linha("ImprimirVlrTotalDanfeSimplificado", Flag(d.ImprimirVlrTotalDanfeSimplificado));
  linha("MensagemIcmsMonofasico", Flag(d.MensagemIcmsMonofasico));
  linha("ExibirAcrescimoEDesconto", Flag(d.ExibirAcrescimoEDesconto));
  return TextoParametros();
}

// Overrides the templates chosen by PreencherPrintSettings, so it must run after it. A template
// passed by the caller serves both orientations; the simplified DANFE comes into play through the
// DanfeSimplificado switch.
void TvizNFe::AplicarModeloDanfe(const std::string& aArquivoModelo, const std::string& aXml) {
  const std::string tpEmis = vizNFeUtils::GetValueTag("tpEmis", aXml);
  if (!aArquivoModelo.empty()) {
    DefinirParametro("ModeloRetrato", aArquivoModelo);
    DefinirParametro("ModeloPaisagem", aArquivoModelo);
  }
  if (!DanfeSimplificado) return;
  // This test comes before the template choice, so it applies to a template given by the caller as
  // well. A note with tpEmis 9, for example, is refused while DanfeSimplificado is on.
  if (tpEmis != "1" && tpEmis != "3")
    throw EvizNFeException("Uso do Modelo RTM Danfe Simplificado apenas para NFe em modo Normal ou Scan.",
                           DiretorioLogErro());
  // A template given by the caller has already been set above and takes precedence over the
  // configured simplified one.
  if (aArquivoModelo.empty()) {
    // Without a configured template the simplified DANFE of the Danfe folder is taken.
    const std::string& configurado = DanfeSettings().ModeloDanfeSimplificado;
    const std::string modelo = ResolverArquivoModelo("Modelo Danfe Simplificado",
                                                     configurado.empty() ? "simplificado.rtm" : configurado,
                                                     "simplificado.rtm");
    DefinirParametro("ModeloRetrato", modelo);
    DefinirParametro("ModeloPaisagem", modelo);
  }
}

// The XML of the notes: a file's content when it names an existing file, else the text itself.
std::string TvizNFe::CarregarXmlDanfe(const std::string& aLoteNotas) {
  auto& u = ObterUtils();
  // Only a text shorter than 4096 characters is tried as a path, so a long XML never reaches the
  // file system calls. A short text that names no existing file is taken as the XML.
  const std::string texto = aLoteNotas.size() < 4096 && vizPaths::FileExists(vizPaths::MapPath(aLoteNotas))
                                ? u.LoadFromFile(vizPaths::MapPath(aLoteNotas))
                                : aLoteNotas;
  return u.RemoveBOM(texto);
}

// Common preparation of the operations that take a note or an event: settings first, then the XML,
// then the template, then the adjustments that depend on the kind of document, and at the end the
// parameters are sent. A caller that adds a parameter afterwards must call SetParams again, or the
// component keeps the list sent here.
void TvizNFe::PreparaImpressao(const std::string& aLoteNotas, const std::string& aArquivoModelo, bool aCnpjDeTerceiro) {
  PreencherPrintSettings(aCnpjDeTerceiro);
  const std::string xml = CarregarXmlDanfe(aLoteNotas);
  AplicarModeloDanfe(aArquivoModelo, xml);
  auto& danfe = ObterDanfe();
  danfe.SetXML(xml);
  const std::string cStat = vizNFeUtils::GetValueTag("cStat", xml);
  // 110111 is the event type of an NF-e cancellation.
  const bool cancelamento = ContemSemCaixa(xml, "<tpEvento>110111</tpEvento>");
  // The street tag <xLgr> belongs to the addresses of a note and is missing from an event, so its
  // presence tells a note joined with its cancellation from a cancellation alone.
  if (cancelamento && ContemSemCaixa(xml, "<xLgr>")) {
    // An NF-e with its cancellation: the event must cancel this note.
    const size_t evento = rtl::UpperCase(xml).find("<INFEVENTO");
    // The key is read from <infEvento> onwards because the note's own protocol also carries a
    // chNFe; searching from the start could compare the note with itself.
    const std::string chave =
        evento == std::string::npos ? std::string() : vizNFeUtils::GetValueTag("chNFe", xml.substr(evento));
    // The Id of infNFe is "NFe" followed by the 44-digit key, so finding that text proves that the
    // event refers to this note. An event without a key is refused in the same way.
    if (chave.empty() || xml.find("NFe" + chave) == std::string::npos)
      throw vizPrintData::EvizNFeReportException(
          "Os XMLs de envio e cancelamento informados não pertencem a mesma NF-e", DiretorioLogErro());
    DefinirParametro("ImprimirTarjaCancelada", "1");
  } else if (cancelamento) {
    // A cancellation event alone prints with the cancellation template (or the one given).
    DefinirParametro("ModeloRetrato",
                     aArquivoModelo.empty() ? ValorParametro("ModeloRetratoCancelamento") : aArquivoModelo);
  } else if (ContemSemCaixa(xml, "<resNFe")) {
    // A summary takes its own template even when the caller passed one, replacing what
    // AplicarModeloDanfe set for portrait. The landscape parameter is left alone.
    DefinirParametro("ModeloRetrato", ValorParametro("ModeloDanfeXmlResumo"));
  } else if (cStat == "301" || cStat == "302") {
    // 301 and 302 are the SEFAZ answers for a note whose use was denied. This branch is reached
    // when the text holds neither a cancellation nor a summary.
    DefinirParametro("ImprimirTarjaDenegada", "1");
  }
  danfe.SetParams(TextoParametros());
}

// The first argument is ignored, here and in the view, edit and export operations below.
void TvizNFe::ImprimirDanfe(const std::string&, const std::string& aLoteNotas, const std::string& aArquivoModelo,
                            const std::string& aImpressora) {
  PreparaImpressao(aLoteNotas, aArquivoModelo, false);
  DefinirParametro("Impressora", aImpressora);
  // PreparaImpressao sent the list before Impressora was added, so it is sent again.
  ObterDanfe().SetParams(TextoParametros());
  ObterDanfe().Imprimir();
}

// Adds no parameter of its own, so the list sent by PreparaImpressao is enough and the report can
// be shown at once.
void TvizNFe::VisualizarDanfe(const std::string&, const std::string& aLoteNotas, const std::string& aArquivoModelo) {
  PreparaImpressao(aLoteNotas, aArquivoModelo, false);
  ObterDanfe().Visualizar();
}

void TvizNFe::EditarModeloDanfe(const std::string&, const std::string& aLoteNotas, const std::string& aArquivoModelo) {
  PreparaImpressao(aLoteNotas, aArquivoModelo, false);
  ObterDanfe().Editar();
}

void TvizNFe::ExportarDanfe(const std::string&, const std::string& aLoteNotas, const std::string& aArquivoModelo,
                            int aFormato, const std::string& aExportarParaArquivo, bool aCnpjDeTerceiro) {
  PreparaImpressao(aLoteNotas, aArquivoModelo, aCnpjDeTerceiro);
  DefinirParametro("FormatoExportacao", std::to_string(aFormato));
  // Without a target file the call ends quietly after the preparation: errors in the template or
  // the XML have already been thrown, but nothing is exported.
  if (aExportarParaArquivo.empty()) return;
  DefinirParametro("SalvarComo", aExportarParaArquivo);
  ObterDanfe().SetParams(TextoParametros());
  ObterDanfe().Exportar();
}

// Differs from VisualizarDanfe by one parameter, ValidarRegrasNegocio=0, which has to be sent
// before the report is shown.
void TvizNFe::PreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo) {
  PreparaImpressao(aLoteNotas, aArquivoModelo, false);
  DefinirParametro("ValidarRegrasNegocio", "0");
  ObterDanfe().SetParams(TextoParametros());
  ObterDanfe().Visualizar();
}

// The try block covers the preparation too, so a missing template or a mismatched cancellation
// reaches the caller as EvizNFeExportarPreverDanfeException, with the first message kept inside
// the new one. An empty target returns without exporting.
void TvizNFe::ExportarPreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo,
                                  const std::string& aLocalNomeArquivo) {
  try {
    PreparaImpressao(aLoteNotas, aArquivoModelo, false);
    DefinirParametro("ValidarRegrasNegocio", "0");
    if (aLocalNomeArquivo.empty()) return;
    DefinirParametro("SalvarComo", aLocalNomeArquivo);
    ObterDanfe().SetParams(TextoParametros());
    ObterDanfe().Exportar();
  } catch (const std::exception& e) {
    throw EvizNFeExportarPreverDanfeException("Falha ao Exportar o PDF de previsão: " + std::string(e.what()),
                                              DiretorioLogErro());
  }
}

// Prints the XML files of a folder, or exports them when aExportarArquivoPara is given. Problems
// with the settings or the target folder stop the run before the first file; a problem with one
// file is collected and reported after the last.
void TvizNFe::ImprimirDanfeXmlDiretorio(const std::string& aDiretorioXml, const std::string& aArquivoModelo,
                                        const std::string& aExportarArquivoPara, const std::string& aImpressora) {
  PreencherPrintSettings(false);
  const bool exportar = !aExportarArquivoPara.empty();
  if (!exportar) DefinirParametro("Impressora", aImpressora);
  else if (!vizPaths::vizDirectoryExists(vizPaths::MapPath(aExportarArquivoPara)))
    throw EvizNFeException("Diretório inválido ou inexistente.", DiretorioLogErro());
  rtl::TStringList arquivos;
  vizNFeUtils::ListarArquivos(vizPaths::MapPath(aDiretorioXml), "*.xml", true, DiretorioLogErro(), arquivos);
  // Snapshot of the settings shared by the files. It is restored at the start of each pass, so
  // that SalvarComo or a template set for one file does not carry over to the next, even after a
  // failure halfway.
  const auto base = FPrintSettings;
  std::vector<std::string> falhas;
  for (std::size_t i = 0; i < arquivos.Count(); ++i) {
    const std::string arquivo = arquivos[i];
    try {
      FPrintSettings = base;
      if (!vizPaths::FileExists(arquivo))
        throw EvizNFeException("Arquivo inválido ou inexistente.", DiretorioLogErro());
      const std::string conteudo = ObterUtils().LoadFromFile(arquivo);
      if (exportar) {
        std::string nome = arquivo.substr(arquivo.find_last_of('/') + 1);
        // The PDF takes the name of its XML: /notas/123-nfe.xml is exported as 123-nfe.pdf in the
        // target folder.
        if (const size_t p = nome.find(".xml"); p != std::string::npos) nome.replace(p, 4, ".pdf");
        DefinirParametro("SalvarComo",
                         vizPaths::IncludeTrailingDelimiter(vizPaths::MapPath(aExportarArquivoPara)) + nome);
        // The same format number EnviarNotaDestinatario passes to obtain its .pdf attachment.
        DefinirParametro("FormatoExportacao", "1");
      }
      // Only the template choice is shared with PreparaImpressao; its handling of cancellations,
      // summaries and denied notes does not run here.
      AplicarModeloDanfe(aArquivoModelo, conteudo);
      auto& danfe = ObterDanfe();
      danfe.SetParams(TextoParametros());
      danfe.SetXML(ObterUtils().RemoveBOM(conteudo));
      if (exportar) danfe.Exportar();
      else danfe.Imprimir();
    } catch (const std::exception& e) {
      // Logged as it happens; the run goes on with the next file.
      EvizNFeException::CreateFmt("Arquivo %s com problema(s): %s", {arquivo, std::string(e.what())},
                                  DiretorioLogErro());
      falhas.push_back(arquivo + ": " + e.what());
    }
  }
  if (falhas.empty()) return;
  std::string lista;
  for (const auto& f : falhas) lista += "\r\n" + f;
  // Thrown after the loop, so the files that worked are already printed or exported. The message
  // has one line per failure, with the path and its cause.
  throw EvizNFeException("Arquivo(s) com problema(s) na impressão do diretório:" + lista, DiretorioLogErro());
}

// Checks in a fixed order and reports the first problem found. The XPath goes by local name, so
// infNFe is found with or without a namespace prefix.
void TvizNFe::ValidarDadosEPEC(const std::string& aProtEPEC, const std::string& aDataHoraEPEC,
                               const std::string& aXml) {
  const std::string log = DiretorioLogErro();
  if (aProtEPEC.empty()) throw EvizCheckParams("Número de Protocolo do EPEC não foi informado", log);
  if (aDataHoraEPEC.empty()) throw EvizCheckParams("Data Hora do EPEC não foi informado", log);
  if (aXml.empty()) throw EvizCheckParams("O XML informado de EPEC está vazio", log);
  if (vizXmlUtils::SelecionarPrimeiro(aXml, "//*[local-name()=\"infNFe\"]").empty())
    throw EvizCheckParams("O XML informado de EPEC é inválido", log);
}

// The EPEC operations take the XML text itself: aLoteNotas is validated and handed over as
// received, without the file lookup of CarregarXmlDanfe. Validation comes first, so bad input
// leaves the current parameters untouched.
void TvizNFe::ImprimirEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                           const std::string& aDataHoraEPEC, const std::string& aArquivoModelo,
                           const std::string& aImpressora) {
  ValidarDadosEPEC(aProtEPEC, aDataHoraEPEC, aLoteNotas);
  PreencherPrintSettings(false);
  DefinirParametro("Impressora", aImpressora);
  DefinirParametro("ProtocoloEPEC", aProtEPEC);
  DefinirParametro("DataHoraEPEC", aDataHoraEPEC);
  // Only a template passed by the caller is applied here; DanfeSimplificado is not consulted, as
  // it is through AplicarModeloDanfe in the two operations below.
  if (!aArquivoModelo.empty()) {
    DefinirParametro("ModeloRetrato", aArquivoModelo);
    DefinirParametro("ModeloPaisagem", aArquivoModelo);
  }
  auto& danfe = ObterDanfe();
  danfe.SetParams(TextoParametros());
  danfe.SetXML(aLoteNotas);
  danfe.Imprimir();
}

void TvizNFe::VisualizarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                             const std::string& aDataHoraEPEC, const std::string& aArquivoModelo) {
  ValidarDadosEPEC(aProtEPEC, aDataHoraEPEC, aLoteNotas);
  PreencherPrintSettings(false);
  // With DanfeSimplificado on, this refuses a tpEmis other than 1 or 3 before anything is shown.
  AplicarModeloDanfe(aArquivoModelo, aLoteNotas);
  DefinirParametro("ProtocoloEPEC", aProtEPEC);
  DefinirParametro("DataHoraEPEC", aDataHoraEPEC);
  auto& danfe = ObterDanfe();
  danfe.SetParams(TextoParametros());
  danfe.SetXML(aLoteNotas);
  danfe.Visualizar();
}

void TvizNFe::ExportarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                           const std::string& aDataHoraEPEC, const std::string& aArquivoModelo, int aFormato,
                           const std::string& aExportarParaArquivo) {
  ValidarDadosEPEC(aProtEPEC, aDataHoraEPEC, aLoteNotas);
  PreencherPrintSettings(false);
  AplicarModeloDanfe(aArquivoModelo, aLoteNotas);
  DefinirParametro("ProtocoloEPEC", aProtEPEC);
  DefinirParametro("DataHoraEPEC", aDataHoraEPEC);
  DefinirParametro("FormatoExportacao", std::to_string(aFormato));
  // An empty target ends the call before the report component is touched, so it keeps the XML and
  // parameters it had.
  if (aExportarParaArquivo.empty()) return;
  DefinirParametro("SalvarComo", aExportarParaArquivo);
  auto& danfe = ObterDanfe();
  danfe.SetParams(TextoParametros());
  danfe.SetXML(aLoteNotas);
  danfe.Exportar();
}

// Works on a local object that needs just the log folder. Neither FDanfe nor the print parameters
// are read or changed, so it can be called between other operations.
std::string TvizNFe::CalcularCodigoBarrasNFeOffline(const std::string& aXmlEnvio) {
  vizPrintData::TvizNFeDanfeDados30 dados;
  dados.DiretorioLogErro = DiretorioLogErro();
  return dados.GetCodigoBarrasNFeOffline(aXmlEnvio);
}

// Kept so that existing callers still compile; a call does nothing but throw.
void TvizNFe::VisualizarDanfeLog(const std::string&) {
  throw EvizNFeDeprecatedException("O método VisualizarDanfeLog está obsoleto.", DiretorioLogErro());
}

}  // namespace vizNFe
