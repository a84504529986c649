// The DAMDFE of the MDF-e component: the print parameters from DAMDFESettings and the export of a
// processed manifest, with the stripe of a cancelled or closed one.
#include <filesystem>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCTeMDFeComum.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "fiscalkit/cte_mdfe/TvizMDFeDamdfe.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizMDFe {

namespace {

// The text without the XML declarations its documents start with.
std::string SemDeclaracoes(const std::string& aXml) {
  std::string t = aXml;
  for (const char* d : {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"})
    t = rtl::StringReplace(t, d, "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  return t;
}

// The first mdfeProc of a text that also holds an event of the same key; raises otherwise.
std::string ExtrairMdfeProc(const std::string& aXml) {
  const std::string t = SemDeclaracoes(aXml);
  const xml::Document doc =
      xml::Document::Parse("<root xmlns=\"http://www.portalfiscal.inf.br/mdfe\">" + rtl::Trim(t) + "</root>");
  const xml::Node proc = doc.SelectSingleNode("(//*[local-name()='mdfeProc'])[1]");
  const std::string chaveProt = rtl::Trim(doc.EvaluateString(
      "string((//*[local-name()='protMDFe']/*[local-name()='infProt']/*[local-name()='chMDFe'])[1])"));
  const std::string chaveEvento =
      rtl::Trim(doc.EvaluateString("string((//*[local-name()='infEvento']/*[local-name()='chMDFe'])[1])"));
  if (!proc || chaveEvento.empty() || rtl::LowerCase(chaveProt).find(rtl::LowerCase(chaveEvento)) == std::string::npos)
    throw std::runtime_error("Erro ao comparar a chave do MDF-e");
  return proc.Markup();
}

// The access key of a manifest's Id ("MDFe" and the key) or of an event's ("ID", the type, the key
// and the sequence); raises when it holds no 44-digit key there.
std::string ChaveDoId(const std::string& aId, bool aEvento) {
  const std::string chave = aEvento ? (aId.size() == 54 && aId.rfind("ID", 0) == 0 ? aId.substr(8, 44) : std::string())
                                    : (aId.size() >= 44 ? aId.substr(aId.size() - 44) : std::string());
  if (!rtl::IsDigitName(chave, {44}))
    throw EvizMDFeXMLInvalidoException("Id sem chave de acesso de 44 dígitos: \"" + aId + "\"");
  return chave;
}

}  // namespace

std::string TvizMDFe::MontarParametrosImpressao() {
  vizSettings::TDAMDFESettings& d = FDAMDFESettings;
  if (d.FraseContingencia.empty())
    d.FraseContingencia = "Impressão em contingência. Obrigatória a autorização em 24 horas após esta impressão.";
  if (d.FraseHomologacao.empty()) d.FraseHomologacao = "SEM VALOR FISCAL";
  auto expandir = [&](const std::string& p) { return p.empty() ? p : ObterGovUtils().ExpandPath(p); };
  std::string r;
  auto linha = [&](const std::string& n, const std::string& v) { r += n + "=" + v + "\r\n"; };
  linha("MappingFile", ArquivoMapeamento());
  linha("ModeloRetrato", expandir(d.ModeloRetrato));
  linha("ModeloPaisagem", expandir(d.ModeloPaisagem));
  linha("VersaoManual", vizMDFeUtils::VersaoManualToStr(VersaoManual));
  linha("QtdeCopias", std::to_string(d.QtdeCopias));
  linha("FraseContingencia", d.FraseContingencia);
  linha("FraseHomologacao", d.FraseHomologacao);
  linha("ModeloImpressao", d.ModeloImpressao() == 1 ? "Retrato" : d.ModeloImpressao() == 2 ? "Paisagem" : "");
  linha("LogotipoEmitente", expandir(d.LogotipoEmitente));
  linha("Linedelimiter", d.LineDelimiter);
  linha("ImprimirComposicaoCarga", d.ImprimirComposicaoCarga ? "1" : "0");
  linha("ImprimirUFsPercurso", d.ImprimirUFsPercurso ? "1" : "0");
  return r;
}

// What one report operation says and adds to the base parameters.
struct TvizMDFe::TRelatorioMDFe {
  enum TAcao { Imprimir, Visualizar, Editar, Exportar };
  // The progress prefix, the template line ("%s": the template file), the two closing texts; the
  // print and the previews name the key mismatch of a cancelled or closed manifest themselves.
  TRelatorioMDFe(std::string aNome, std::string aLinhaModelo, std::string aIniciando, std::string aFinalizada,
                 TAcao aAcao, bool aErroProprio)
      : Nome(std::move(aNome)),
        LinhaModelo(std::move(aLinhaModelo)),
        Iniciando(std::move(aIniciando)),
        Finalizada(std::move(aFinalizada)),
        Acao(aAcao),
        ErroProprio(aErroProprio) {}
  std::string Nome, LinhaModelo, Iniciando, Finalizada;
  TAcao Acao;
  bool ErroProprio;
  std::string LinhaSaida = "ExportarMDFe: Exportando para o arquivo %s";  // the output-file line of the exports
  bool Exportacao = false, Prever = false, PreverDepois = false;
  int Formato = 1;
  std::string SalvarComo, Impressora;
};

void TvizMDFe::ExecutarRelatorio(const TRelatorioMDFe& r, const std::string& aXml, const std::string& aArquivoRtm) {
  try {
    DoOnProgress(r.Nome + ": Carregando as configurações");
    std::string params = MontarParametrosImpressao();
    if (!aArquivoRtm.empty()) {
      DoOnProgress(rtl::StringReplace(r.LinhaModelo, "%s", aArquivoRtm, rtl::rfNone));
      params += "ArquivoRtm=" + aArquivoRtm + "\r\n";
    }
    if (r.Exportacao) {
      params += "FormatoExportacao=" + std::to_string(r.Formato) + "\r\n";
      if (!r.SalvarComo.empty()) {
        DoOnProgress(rtl::StringReplace(r.LinhaSaida, "%s", r.SalvarComo, rtl::rfNone));
        params += "SalvarComo=" + r.SalvarComo + "\r\n";
      }
    }
    if (r.Prever) params += "PreverMDFe=true\r\n";
    std::string xml = aXml;
    // A processed manifest given with its cancellation or closing event prints with the stripe.
    const std::string raiz = "<root>" + SemDeclaracoes(aXml) + "</root>";
    vizGov::TvizGovUtils& u = ObterGovUtils();
    const std::string tpEvento = u.GetValueTag("tpEvento", raiz, "root", 0);
    const bool temEndereco = !u.GetValueTag("xLgr", raiz, "root", 0).empty();
    if (temEndereco && (tpEvento == "110111" || tpEvento == "110112")) {
      const bool cancelada = tpEvento == "110111";
      try {
        xml = ExtrairMdfeProc(aXml);
      } catch (const std::exception& e) {
        if (!r.ErroProprio) throw EvizMDFeReportException(e.what());
        throw EvizMDFeReportException(std::string("Os XMLs de envio e ") +
                                      (cancelada ? "cancelamento" : "encerramento") +
                                      " informados não pertencem a mesma MDF-e");
      }
      params += std::string("ImprimirTarjaCanceladaEncerrada=1\r\nFraseCanceladaEncerrada=") +
                (cancelada ? "CANCELADA" : "ENCERRADA") + "\r\n";
    }
    if (r.PreverDepois) params += "PreverMDFe=true\r\n";
    if (!r.Impressora.empty()) params += "Impressora=" + r.Impressora + "\r\n";
    TvizMDFeDamdfe damdfe;
    // Pages printed without a spooler and preview pages nobody takes land in the temporary folder.
    damdfe.GovX().Print.OutputFolder = DiretorioTemporario();
    damdfe.SetParams(params);
    damdfe.SetXML(xml);
    DoOnProgress(r.Nome + ": " + r.Iniciando);
    switch (r.Acao) {
      case TRelatorioMDFe::Imprimir: damdfe.Imprimir(); break;
      case TRelatorioMDFe::Visualizar: damdfe.Visualizar(); break;
      case TRelatorioMDFe::Editar: damdfe.Editar(); break;
      case TRelatorioMDFe::Exportar: damdfe.Exportar(); break;
    }
  } catch (const EvizMDFeReportException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizMDFeReportException(e.what());
  }
  DoOnProgress(r.Nome + ": " + r.Finalizada);
}

void TvizMDFe::ImprimirMDFe(const std::string& aXMLDestinatario, const std::string& aArquivoRtm,
                            const std::string& aImpressora) {
  if (aXMLDestinatario.empty()) throw EvizMDFeCheckParamsException("O parâmetro aXMLDestinatario não pode ser vazio");
  TRelatorioMDFe r("ImprimirMDFe", "ImprimirMDFe: Imprimindo usando modelo %s", "Iniciando impressão do MDFe",
                   "Impressão do MDFe finalizada", TRelatorioMDFe::Imprimir, true);
  r.Impressora = aImpressora;
  ExecutarRelatorio(r, aXMLDestinatario, aArquivoRtm);
}

void TvizMDFe::VisualizarMDFe(const std::string& aXML, const std::string& aArquivoRtm) {
  if (aXML.empty()) throw EvizMDFeCheckParamsException("Favor preencher o campo aXML");
  ExecutarRelatorio(
      TRelatorioMDFe("VisualizarMDFe", "VisualizarMDFe: Visualizando arquivo %s", "Iniciando visualização do MDFe",
                     "Visualização do MDFe finalizada", TRelatorioMDFe::Visualizar, true),
      aXML, aArquivoRtm);
}

void TvizMDFe::PreverMDFe(const std::string& aXML, const std::string& aArquivoRtm) {
  if (aXML.empty()) throw EvizMDFeCheckParamsException("Favor preencher o campo aXML");
  TRelatorioMDFe r("PreverMDFe", "PreverMDFe: Prevendo arquivo %s", "Iniciando previsão do MDFe",
                   "Previsão do MDFe finalizada", TRelatorioMDFe::Visualizar, true);
  r.Prever = true;
  ExecutarRelatorio(r, aXML, aArquivoRtm);
}

void TvizMDFe::EditarModeloMDFe(const std::string& aXML, const std::string& aArquivoRtm) {
  if (aXML.empty()) throw EvizMDFeCheckParamsException("Favor preencher o campo aXML");
  ExecutarRelatorio(
      TRelatorioMDFe("EditarModeloMDFe", "EditarModeloMDFe: Editando arquivo %s", "Iniciando edição do modelo",
                     "Edição do modelo finalizada", TRelatorioMDFe::Editar, false),
      aXML, aArquivoRtm);
}

void TvizMDFe::ExportarMDFe(const std::string& aXMLDestinatario, const std::string& aArquivoRtm, int aFormato,
                            const std::string& aSalvarComo) {
  ExportarDamdfe("ExportarMDFe", false, aXMLDestinatario, aArquivoRtm, aFormato, aSalvarComo);
}

void TvizMDFe::ExportarPreverDAMDFE(const std::string& aXMLDestinatario, const std::string& aArquivoRtm, int aFormato,
                                    const std::string& aSalvarComo) {
  ExportarDamdfe("ExportarPreverDAMDFE", true, aXMLDestinatario, aArquivoRtm, aFormato, aSalvarComo);
}

void TvizMDFe::ExportarDamdfe(const std::string& aNome, bool aPrever, const std::string& aXMLDestinatario,
                              const std::string& aArquivoRtm, int aFormato, const std::string& aSalvarComo) {
  if (aXMLDestinatario.empty()) throw EvizMDFeCheckParamsException("Favor preencher o campo aXMLDestinatario");
  TRelatorioMDFe r(aNome, "ExportarMDFe: Exportando usando arquivo %s", "Iniciando exportação do MDFe",
                   "Exportação do MDFe finalizada", TRelatorioMDFe::Exportar, false);
  r.Exportacao = true;
  r.PreverDepois = aPrever;
  r.Formato = aFormato;
  r.SalvarComo = aSalvarComo;
  ExecutarRelatorio(r, aXMLDestinatario, aArquivoRtm);
}

}  // namespace vizMDFe

namespace vizMDFe {

void TvizMDFe::EnviaEmailXMLMDFe(const std::string& aArquivoXML, const std::string& aOutros,
                                 const std::string& aEmailDestinatario) {
  DoOnProgress("Iniciando envio de email com os seguintes parâmetros: aArquivoXml=\"" + aArquivoXML + "\", aOutros=\"" +
               aOutros + "\", aEmailDestinatario=\"" + aEmailDestinatario + "\"");
  vizGov::TvizGovUtils& u = ObterGovUtils();
  const std::string xml = vizPaths::FileExists(aArquivoXML) ? u.LoadFromFile(aArquivoXML) : aArquivoXML;
  if (!u.IsValidXml(xml)) throw EvizMDFeXMLInvalidoException("O xml informado é inválido");
  std::string id;
  u.XPathSelectSingleNode(xml, "(//*[local-name()='infEvento']/@Id)[1]", id, "", true);
  const bool evento = !id.empty();
  if (!evento) u.XPathSelectSingleNode(xml, "(//*[local-name()='infMDFe']/@Id)[1]", id, "", true);
  if (id.empty())
    throw EvizMDFeXMLInvalidoException("O xml informado é inválido pois não contém a tag infEvento nem a tag infMDFe");
  // An event's Id holds the key between its type and its sequence.
  const std::string chave = ChaveDoId(id, evento);
  const std::string pasta = DiretorioTemporario();
  std::string arquivoXml = pasta + chave + "-mdfe.xml";
  if (evento) {
    const std::string tp = vizMDFeUtils::GetValueTag("tpEvento", xml);
    if (!tp.empty()) arquivoXml = pasta + chave + (tp == "110111" ? "-can.xml" : "-enc.xml");
  }
  EnviarEmailAnexos(xml, arquivoXml, pasta + chave + ".pdf", !evento && FEmailSettings.AnexarDAMDFEPDF, aOutros,
                    aEmailDestinatario, "");
}

void TvizMDFe::EnviaEmailXMLMDFe(const std::string& aChave, vizMDFeUtils::TTipoOperacaoMDFe aTipoOperacao,
                                 const std::string& aLogEnvio, const std::string& aLogRetorno,
                                 const std::string& aOutros, const std::string& aEmailDestinatario) {
  DoOnProgress("Iniciando envio de email com os seguintes parâmetros: aChave=\"" + aChave + "\", aTipoOperacao=\"" +
               vizMDFeUtils::TipoOperacaoMDFeToStr(aTipoOperacao) + "\", aOutros=\"" + aOutros +
               "\", aEmailDestinatario=\"" + aEmailDestinatario + "\"");
  vizGov::TvizGovUtils& u = ObterGovUtils();
  auto carregar = [&](const std::string& aLog, const char* aNome) {
    if (vizPaths::FileExists(aLog)) {
      DoOnProgress(std::string("Log de ") + aNome + " informado = \"" + aLog + "\"");
      return u.LoadLog(aLog);
    }
    DoOnProgress(std::string("Log de ") + aNome + " informado em conteúdo");
    return aLog;
  };
  const std::string envio = carregar(aLogEnvio, "envio");
  const std::string retorno = carregar(aLogRetorno, "retorno");
  if (!u.IsValidXml(envio)) throw EvizMDFeXMLInvalidoException("Xml do log de envio é inválido");
  if (!u.IsValidXml(retorno)) throw EvizMDFeXMLInvalidoException("Xml do log de retorno é inválido");
  const std::string pasta = DiretorioTemporario();
  const std::string temp = pasta + "temp.xml";
  std::string xml, terminacao;
  bool evento = false;
  switch (aTipoOperacao) {
    case vizMDFeUtils::toEnvio:
      xml = GerarXMLDestinatarioMDFe(aChave, envio, retorno, temp);
      terminacao = "-mdfe.xml";
      break;
    case vizMDFeUtils::toCancelamento:
    case vizMDFeUtils::toEncerramento:
      xml = GerarXMLEventoDestinatarioMDFe(aChave, aTipoOperacao, envio, retorno);
      terminacao = aTipoOperacao == vizMDFeUtils::toCancelamento ? "-can.xml" : "-enc.xml";
      evento = true;
      break;
    default:
      throw EvizMDFeTipoOperacaoXMLDestinatarioException(
          "Operação não suportada para este método. Operações suportadas:(toEnvio,toCancelamento,toEncerramento)");
  }
  if (!u.IsValidXml(xml)) throw EvizMDFeXMLInvalidoException("O xml montado é inválido");
  const std::string chave = ChaveDoId(ObterIdAssinatura(xml, evento), evento);
  EnviarEmailAnexos(xml, pasta + chave + terminacao, pasta + chave + ".pdf", !evento && FEmailSettings.AnexarDAMDFEPDF,
                    aOutros, aEmailDestinatario, temp);
}

void TvizMDFe::EnviarEmailAnexos(const std::string& xml, const std::string& arquivoXml, const std::string& pdf,
                                 bool anexarPdf, const std::string& aOutros, const std::string& aEmailDestinatario,
                                 const std::string& aTemporario) {
  vizGov::TvizGovUtils& u = ObterGovUtils();
  const std::string destinatario = aEmailDestinatario.empty() ? FEmailSettings.EmailDestinatario : aEmailDestinatario;
  DoOnProgress("Email destinatário escolhido = \"" + destinatario + "\"");
  auto apagar = [&] {
    DoOnProgress("Apagando arquivos temporários");
    std::error_code ec;
    std::filesystem::remove(arquivoXml, ec);
    std::filesystem::remove(pdf, ec);
    if (!aTemporario.empty()) std::filesystem::remove(aTemporario, ec);
  };
  try {
    // The attachments: the other files, the XML (UTF-8 with BOM, CR LF lines) and the PDF.
    DoOnProgress("Processando anexos");
    std::vector<std::string> anexos;
    for (const std::string& item : u.ParseString(rtl::Trim(aOutros), ",")) {
      const std::string f = rtl::Trim(item);
      if (f.empty()) continue;
      if (!vizPaths::FileExists(f))
        throw EvizMDFeArquivoNaoEncontradoException("O arquivo \"" + f + "\" informado nos anexos não foi encontrado");
      anexos.push_back(f);
    }
    DoOnProgress("Anexando XML");
    DoOnProgress("Nome do arquivo temporário de XML = \"" + arquivoXml + "\"");
    std::string crlf =
        rtl::StringReplace(rtl::StringReplace(xml, "\r\n", "\n", rtl::rfReplaceAll), "\n", "\r\n", rtl::rfReplaceAll);
    if (crlf.size() < 2 || crlf.compare(crlf.size() - 2, 2, "\r\n") != 0) crlf += "\r\n";
    rtl::SaveFileBytes(arquivoXml, "\xEF\xBB\xBF" + crlf);
    anexos.push_back(arquivoXml);
    if (anexarPdf) {
      DoOnProgress("Anexando DAMDFE PDF");
      DoOnProgress("Nome do arquivo temporário de DAMDFE PDF = \"" + pdf + "\"");
      ExportarMDFe(xml, "", 1, pdf);
      anexos.push_back(pdf);
    }
    std::string lista;
    for (const std::string& a : anexos) lista += (lista.empty() ? "" : "\r\n") + a;
    DoOnProgress("Anexos processados = " + lista);
    ObterGovX().SendEmail(destinatario, lista);
  } catch (...) {
    apagar();
    throw;
  }
  apagar();
}

std::string TvizMDFe::TestarEmailConfig() {
  return vizCTeMDFe::TestarEmail(
      FEmailSettings, "MDFe",
      [this] {
        const std::string campo = vizCTeMDFe::CampoEmailVazio(FEmailSettings, "Usuário");
        if (!campo.empty())
          throw EvizMDFeException::CreateFmt("O campo %s da configuração de e-mail está vazio.", {campo});
      },
      [this] { ObterGovX().SendEmail(FEmailSettings.EmailDestinatario, ""); });
}

}  // namespace vizMDFe
