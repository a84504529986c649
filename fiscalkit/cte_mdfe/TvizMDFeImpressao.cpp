// The DAMDFE of the MDF-e component: the print parameters from DAMDFESettings and the export of a
// processed manifest, with the stripe of a cancelled or closed one.
#include <filesystem>
#include <vector>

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
  const std::string chaveProt =
      rtl::Trim(doc.EvaluateString("string((//*[local-name()='protMDFe']/*[local-name()='infProt']/*[local-name()='chMDFe'])[1])"));
  const std::string chaveEvento =
      rtl::Trim(doc.EvaluateString("string((//*[local-name()='infEvento']/*[local-name()='chMDFe'])[1])"));
  if (!proc || chaveEvento.empty() || rtl::LowerCase(chaveProt).find(rtl::LowerCase(chaveEvento)) == std::string::npos)
    throw std::runtime_error("Erro ao comparar a chave do MDF-e");
  return proc.Markup();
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

void TvizMDFe::ExportarMDFe(const std::string& aXMLDestinatario, const std::string& aArquivoRtm, int aFormato,
                            const std::string& aSalvarComo) {
  if (aXMLDestinatario.empty()) throw EvizMDFeCheckParamsException("Favor preencher o campo aXMLDestinatario");
  try {
    DoOnProgress("ExportarMDFe: Carregando as configurações");
    std::string params = MontarParametrosImpressao();
    if (!aArquivoRtm.empty()) params += "ArquivoRtm=" + aArquivoRtm + "\r\n";
    std::string xml = aXMLDestinatario;
    // A processed manifest given with its cancellation or closing event prints with the stripe.
    const std::string raiz = "<root>" + SemDeclaracoes(aXMLDestinatario) + "</root>";
    vizGov::TvizGovUtils& u = ObterGovUtils();
    const std::string tpEvento = u.GetValueTag("tpEvento", raiz, "root", 0);
    const bool temEndereco = !u.GetValueTag("xLgr", raiz, "root", 0).empty();
    if (temEndereco && (tpEvento == "110111" || tpEvento == "110112")) {
      xml = ExtrairMdfeProc(aXMLDestinatario);
      params += std::string("ImprimirTarjaCanceladaEncerrada=1\r\nFraseCanceladaEncerrada=") +
                (tpEvento == "110111" ? "CANCELADA" : "ENCERRADA") + "\r\n";
    }
    DoOnProgress("ExportarMDFe: Exportando usando arquivo " + aArquivoRtm);
    DoOnProgress("ExportarMDFe: Exportando para o arquivo " + aSalvarComo);
    params += "FormatoExportacao=" + std::to_string(aFormato) + "\r\n";
    if (!aSalvarComo.empty()) params += "SalvarComo=" + aSalvarComo + "\r\n";
    DoOnProgress("ExportarMDFe: Iniciando exportação do MDFe");
    TvizMDFeDamdfe damdfe;
    damdfe.SetParams(params);
    damdfe.SetXML(xml);
    damdfe.Exportar();
    DoOnProgress("ExportarMDFe: Exportação do MDFe finalizada");
  } catch (const std::exception& e) {
    throw EvizMDFeReportException(e.what());
  }
}

}  // namespace vizMDFe

namespace vizMDFe {

void TvizMDFe::EnviaEmailXMLMDFe(const std::string& aArquivoXML, const std::string& aOutros,
                                 const std::string& aEmailDestinatario) {
  DoOnProgress("Iniciando envio de email com os seguintes parâmetros: aArquivoXml=\"" + aArquivoXML +
               "\", aOutros=\"" + aOutros + "\", aEmailDestinatario=\"" + aEmailDestinatario + "\"");
  vizGov::TvizGovUtils& u = ObterGovUtils();
  const std::string xml = vizPaths::FileExists(aArquivoXML) ? u.LoadFromFile(aArquivoXML) : aArquivoXML;
  if (!u.IsValidXml(xml)) throw EvizMDFeXMLInvalidoException("O xml informado é inválido");
  std::string id;
  u.XPathSelectSingleNode(xml, "(//*[local-name()='infEvento']/@Id)[1]", id, "", true);
  const bool evento = !id.empty();
  if (!evento) u.XPathSelectSingleNode(xml, "(//*[local-name()='infMDFe']/@Id)[1]", id, "", true);
  if (id.size() < 44)
    throw EvizMDFeXMLInvalidoException("O xml informado é inválido pois não contém a tag infEvento nem a tag infMDFe");
  const std::string chave = rtl::CheckDigitName(id.substr(id.size() - 44), {44}, "chave do MDF-e");
  const std::string pasta = DiretorioTemporario();
  std::string arquivoXml = pasta + chave + "-mdfe.xml";
  if (evento) {
    const std::string tp = vizMDFeUtils::GetValueTag("tpEvento", xml);
    if (!tp.empty()) arquivoXml = pasta + chave + (tp == "110111" ? "-can.xml" : "-enc.xml");
  }
  const std::string pdf = pasta + chave + ".pdf";
  const bool anexarPdf = !evento && FEmailSettings.AnexarDAMDFEPDF;
  const std::string destinatario = aEmailDestinatario.empty() ? FEmailSettings.EmailDestinatario : aEmailDestinatario;
  DoOnProgress("Email destinatário escolhido = \"" + destinatario + "\"");
  auto apagar = [&] {
    DoOnProgress("Apagando arquivos temporários");
    std::error_code ec;
    std::filesystem::remove(arquivoXml, ec);
    std::filesystem::remove(pdf, ec);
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
    std::string crlf = rtl::StringReplace(rtl::StringReplace(xml, "\r\n", "\n", rtl::rfReplaceAll), "\n", "\r\n",
                                          rtl::rfReplaceAll);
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
  vizMDFeUtils::TvizEmailSettings& m = FEmailSettings;
  const std::string assunto = m.Assunto, mensagem = m.Mensagem;
  std::string resultado;
  try {
    const std::pair<const char*, bool> campos[] = {
        {"ServidorSmtp", m.ServidorSmtp.empty()}, {"Porta", m.Porta == 0},       {"Usuário", m.Usuario.empty()},
        {"Senha", m.Senha.empty()},               {"Assunto", m.Assunto.empty()}, {"Mensagem", m.Mensagem.empty()}};
    for (const auto& [nome, vazio] : campos)
      if (vazio) throw EvizMDFeException::CreateFmt("O campo %s da configuração de e-mail está vazio.", {nome});
    m.Assunto = "Teste de configuração de e-mail do Componente MDFe";
    m.Mensagem = "Se você recebeu este email é porque suas configurações estão corretas!";
    ObterGovX().SendEmail(m.EmailDestinatario, "");
  } catch (const std::exception& e) {
    resultado = std::string("Erro ao testar configurações de email: ") + e.what();
  }
  m.Assunto = assunto;
  m.Mensagem = mensagem;
  return resultado;
}

}  // namespace vizMDFe
