/*
 * Turns the name=value print parameters into settings, picks the report template and loads the
 * report data for one of four kinds of document: correction letter, cancellation event, summary or
 * DANFE. PrepararParametros has to run before CarregarDados, because it creates FDados and sets
 * the cancellation stamp switch that IsCancelamento reads. The kind is found by testing the print
 * XML. The object from GovX is the shared state: it brings the XML and the parameters in and takes
 * the template, printer settings and report data out.
 */
#include "fiscalkit/print_data/TvizNFeDanfe.h"

#include <charconv>

#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/print_data/ParametrosImpressao.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizReportData.h"
#include "platform/rtl/StrUtils.h"

namespace vizPrintData {

using vizNFe::EvizException;

// Each call replaces the data object, so settings made on the previous one are lost. Set the
// version first and everything else after it.
void TvizNFeDanfe::SetVersao(TVersaoManual aVersao) {
  FVersao = aVersao;
  FDados = CriarDanfeDados(aVersao);
  FDados->FraseContingencia = "DANFE em Contingência - impresso em decorrência de problemas técnicos";
  FDados->FraseHomologacao = "SEM VALOR FISCAL";
}

std::string TvizNFeDanfe::ArquivoExportacao() {

  if (FSalvarComo.empty()) throw EvizNFeReportException("Arquivo de exportação não informado.", DiretorioLogErro);
  return FSalvarComo;
}

// Only the message survives: the caller gets an EvizException whatever type was caught.
void TvizNFeDanfe::Relancar(const std::exception& e) { throw EvizException(e.what(), DiretorioLogErro); }

void TvizNFeDanfe::PrepararParametros() {
  auto& g = GovX();
  const std::string params = g.Print.Params;
  auto P = [&](const char* nome) { return g.GetValueParam(params, nome); };
  // Has to come before any other setting, since a new version starts with a fresh data object.
  // Without VersaoManual the object of an earlier run is kept, with the values that are guarded by
  // a non-empty test below.
  if (const std::string v = P("VersaoManual"); !v.empty())
    SetVersao(vizNFeUtils::StrToVersaoManual(v, DiretorioLogErro));
  if (!FDados) SetVersao(FVersao);
  auto& d = *FDados;
  const std::string& log = DiretorioLogErro;
  FModeloRetrato = P("ModeloRetrato");
  FModeloPaisagem = P("ModeloPaisagem");
  d.FraseContingencia = P("FraseContingencia");
  d.FraseHomologacao = P("FraseHomologacao");
  d.ProtocoloDPEC = P("ProtocoloDPEC");
  d.DataHoraDPEC = P("DataHoraDPEC");
  d.ProtocoloEPEC = P("ProtocoloEPEC");
  d.DataHoraEPEC = P("DataHoraEPEC");
  d.LineDelimiter = P("LineDelimiter");
  for (TvizDadosImpressaoEvento* e : std::initializer_list<TvizDadosImpressaoEvento*>{&FCCe, &FCanc, &FResumo}) {
    e->LineDelimiter = d.LineDelimiter;
    e->DiretorioLogErro = log;
  }
  d.DiretorioLogErro = log;
  d.ImprimirTarjaCancelada = P("ImprimirTarjaCancelada") == "1";
  const LeitorParametros<EvizNFeReportException> ler{P, log};
  ler.Logico("ImprimirVolume", d.ImprimirVolume);
  ler.Logico("ImprimirDuplicata", d.ImprimirDuplicata);
  ler.Logico("ImprimirUnidadeTributada", d.ImprimirUnidadeTributada);
  ler.Logico("MensagemPartilhaAutomatica", d.MensagemPartilhaAutomatica);
  ler.Logico("MensagemFCP", d.MensagemFCP);
  ler.Inteiro("QtdeCopias", g.Print.Copies);
  ler.Inteiro("InfCplMaxCol", d.InfCplMaxCol);
  ler.Inteiro("InfCplMaxRow", d.InfCplMaxRow);
  ler.Logico("ValidarRegrasNegocio", d.ValidarRegrasNegocio);
  // The format is chosen by every operation: an export after an HTML one is a PDF again.
  FFormatoHtml = P("FormatoExportacao") == "2";
  const std::string fv = rtl::UpperCase(P("ImprimirFrenteVerso"));
  d.ImprimirFrenteVerso = fv == "VERTICAL" ? fvVertical : fv == "HORIZONTAL" ? fvHorizontal : fvDesabilitado;
  // The duplex mode of the print settings follows, as the printer prints it.
  g.Print.Duplex = d.ImprimirFrenteVerso == fvVertical ? 1 : d.ImprimirFrenteVerso == fvHorizontal ? 2 : 0;
  // Needs FModeloRetrato and FModeloPaisagem, so both are read above before the template is
  // chosen.
  g.Print.Template = ObterArquivoRtm();
  g.Print.PrinterName = P("Impressora");
  // An empty SalvarComo keeps the name of an earlier operation. ArquivoExportacao throws when no
  // operation has given one.
  if (const std::string v = P("SalvarComo"); !v.empty()) FSalvarComo = v;
  ler.Logico("ImprimirObsCont", d.ImprimirObsCont);
  ler.Logico("ImprimirLocalRetiradaEntrega", d.ImprimirLocalRetiradaEntrega);
  ler.Logico("InfCplQuebrarLinhaAut", d.InfCplQuebrarLinhaAut);
  if (const std::string v = P("ConfigTextoRodapeEsq"); !v.empty()) d.ConfigTextoRodapeEsq = v;
  if (const std::string v = P("ConfigTextoRodapeDir"); !v.empty()) d.ConfigTextoRodapeDir = v;
  d.ImprimirTarjaDenegada = P("ImprimirTarjaDenegada") == "1";
  ler.Logico("MensagemIcmsDesonerado", d.MensagemIcmsDesonerado);
  const std::string rtm = g.Print.Template;
  if (rtl::Trim(rtm).empty()) throw EvizNFeReportException("Arquivo RTM não definido.", log);
  if (!vizPaths::FileExists(rtm))
    throw EvizNFeReportException::CreateFmt("Arquivo RTM \"%s\" não encontrado.", {rtm}, log);
  if (const std::string v = P("EmailEmitente"); !v.empty()) d.EmailEmitente = v;
  ler.Logico("ImprimirVlrTotalDanfeSimplificado", d.ImprimirVlrTotalDanfeSimplificado);
  ler.Logico("MensagemIcmsMonofasico", d.MensagemIcmsMonofasico);
  ler.Logico("ExibirAcrescimoEDesconto", d.ExibirAcrescimoEDesconto);
}

std::string TvizNFeDanfe::ObterArquivoRtm() {
  auto& g = GovX();
  std::string rtm;
  // Only the correction letter names its template directly. Cancellations and summaries go through
  // the tpImp test like a note.
  if (IsCCe()) {
    rtm = g.GetValueParam(g.Print.Params, "ArquivoRtm");
  } else {
    const std::string tpImp = vizNFeUtils::GetValueTag("tpImp", g.Print.Xml);
    // Only "2" selects landscape; "1", a missing tag or any other text gives portrait.
    rtm = tpImp == "2" ? FModeloPaisagem : FModeloRetrato;
  }
  // An empty name is not expanded, so the blank test in PrepararParametros still catches it.
  return rtm.empty() ? rtm : g.ExpandPath(rtm);
}

std::string TvizNFeDanfe::XmlDetectado() {
  auto& g = GovX();
  const std::string& xml = g.Print.Xml;
  // The size is tested first, so a text of 4096 bytes or more is taken as XML without asking the
  // file system.
  if (xml.size() < 4096 && vizPaths::FileExists(xml)) return g.LoadFromFile(xml);
  return xml;
}

std::string TvizNFeDanfe::TipoEvento() {
  const std::string xml = XmlDetectado();
  // Only an event document is parsed for its type.
  if (xml.find("tpEvento") == std::string::npos) return {};
  return GovX().GetValueTag("tpEvento", DocumentoUnico(xml), "evento");
}

bool TvizNFeDanfe::IsCCe() {
  try {
    // A text without tpEvento gives an empty type, hence false. A failure while reading the type
    // is reported as an error and not as "not a CCe", so a damaged event does not go on to print
    // as a DANFE.
    return TipoEvento() == "110110";
  } catch (const std::exception&) {
    throw EvizNFeReportException("Foi encontrado um erro ao verificar se o XML é uma CCe", DiretorioLogErro);
  }
}

bool TvizNFeDanfe::IsCancelamento() {
  // An NF-e printed with its cancellation stamp is a DANFE.
  if (FDados && FDados->ImprimirTarjaCancelada) return false;
  try {
    return TipoEvento() == "110111";
  } catch (const std::exception&) {
    throw EvizNFeReportException("Foi encontrado um erro ao verificar se o XML é um Cancelamento", DiretorioLogErro);
  }
}

bool TvizNFeDanfe::IsResumo() {
  try {
    return BuscarSemCaixa(XmlDetectado(), "<resNFe") != std::string::npos;
  } catch (const std::exception&) {
    throw EvizNFeReportException("Foi encontrado um erro ao verificar se o XML é Resumo", DiretorioLogErro);
  }
}

void TvizNFeDanfe::CarregarDadosEvento(TvizDadosImpressaoEvento& aDados) {
  auto& g = GovX();
  aDados.Xml = g.Print.Xml;
  aDados.PopulaDataSet();
  g.Print.ReportData = vizReportData::TDadosRelatorio::DasTabelas({aDados.DataSource()});
}

// The DANFE branch comes last and takes whatever the three tests refuse. With the cancellation
// stamp on, a note followed by its event 110111 is refused by IsCancelamento and is loaded as a
// DANFE.
void TvizNFeDanfe::CarregarDados() {
  auto& g = GovX();
  if (IsCCe()) {
    if (g.Print.Xml.empty())
      throw vizNFe::EvizCCeReportException("XML para impressão da CCe está vazio.", DiretorioLogErro);
    CarregarDadosEvento(FCCe);
    return;
  }
  if (IsCancelamento()) {
    if (g.Print.Xml.empty())
      throw vizNFe::EvizNFeReportNotFoundException("XML para impressão da Canc está vazio.", DiretorioLogErro);
    CarregarDadosEvento(FCanc);
    return;
  }
  if (IsResumo()) {
    CarregarDadosEvento(FResumo);
    return;
  }
  if (g.Print.Xml.empty()) throw EvizNFeReportException("XML para impressão da Danfe está vazio.", DiretorioLogErro);
  FDados->Xml = g.Print.Xml;
  FDados->PopulaDataSet();
  g.Print.ReportData = vizReportData::TDadosRelatorio::DasTabelas(FDados->DataSources());
}

void TvizNFeDanfe::LimparDataSets() {
  // FDados is null until a version is set, while the event data are plain members and can be
  // cleared at any time.
  if (FDados) FDados->EsvaziarDataSets();
  FCanc.LimparDataSet();
  FCCe.LimparDataSet();
  FResumo.LimparDataSet();
}

}  // namespace vizPrintData
