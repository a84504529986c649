// Queries of the CT-e component about documents already sent, and the access key.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "fiscalkit/cte_mdfe/TvizCTeMDFeComum.h"
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

namespace {
bool TemAcento(const std::string& aTexto) {
  for (unsigned char c : aTexto)
    if (c >= 0x80) return true;
  return false;
}
}  // namespace

std::string TvizCTe::ConsultarCT(const std::string& aChave) {
  try {
    UpdateIniServidores();
    ChecarCertificado();
    if (TemAcento(aChave))
      throw EvizCTeCheckParams::CreateFmt("ID da Chave não pode conter acentos: %s", {aChave}, DiretorioLogErro());
    vizXmlUtils::TvizCTeXmlUtils xml;
    const std::string pedido = rtl::Format(xml.LimparXML(LoadTemplate("consultaprotocolo.xml")),
                                           {TvizCTEUtils::GetVersaoManualXML(FVersaoManual), AmbienteToStr(), aChave});
    ValidarXmlComando(pedido, "CONSULTACT", false);
    // The key names the query's log file and the processed CT-e.
    if (aChave.size() != 44 || !std::all_of(aChave.begin(), aChave.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z');
        }))
      throw EvizCTeCheckParams::CreateFmt("Chave de acesso inválida: \"%s\" (esperados 44 caracteres)", {aChave},
                                          DiretorioLogErro());
    const std::string envelope =
        xml.Cte_EnveloparSoap(pedido, LoadTemplate("consultaprotocolo_soap.xml"), GetLocalCode(), FVersaoManual);
    Log(pedido, "ped-sit", aChave);
    const std::string url =
        GetWSAddress(FVersaoManual >= vizCTeUtils::vm400 ? "CTeConsultaProtocoloV4" : "CTeConsultaProtocolo");
    const std::string resposta = DesenveloparResposta(GetGov().PostSOAP(
        url, envelope, "/wsdl/CteConsulta/cteConsultaCT", "cteConsultaCTResult", "/wsdl/CteConsulta"));
    const std::string nomeLog = GerarNomeArquivoLog("sit", aChave);
    Log(resposta, "sit", aChave, nomeLog);
    if (vizCTeUtils::GetValueTag("cStat", resposta) == "100") GerarXmlTomadorAutorizado(true, aChave, "", nomeLog, false);
    return resposta;
  } catch (const EvizCTeException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

std::string TvizCTe::CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                                  const std::string& aModelo, const std::string& aSerie, const std::string& aNRCTe,
                                  const std::string& aCodigo) {
  try {
    return TvizCTEUtils::CalculaChave(aUF, aDtEmissao, aCNPJ, aModelo, aSerie, aNRCTe, aCodigo, DiretorioLogErro());
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

std::string TvizCTe::CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                                  const std::string& aModelo, const std::string& aSerie, const std::string& aNRCTe,
                                  const std::string& aTipoEmissao, const std::string& aCodigo) {
  try {
    return TvizCTEUtils::CalculaChave(aUF, aDtEmissao, aCNPJ, aModelo, aSerie, aNRCTe, aTipoEmissao, aCodigo,
                                      DiretorioLogErro());
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

}  // namespace vizCTe

namespace vizCTe {

std::string TvizCTe::ConsultarRecibo(const std::string& aNumRecibo) {
  if (FVersaoManual >= vizCTeUtils::vm400)
    throw EvizCTeException("Consulta recibo descontinuada pela SEFAZ na versão manual 4.00", DiretorioLogErro());
  UpdateIniServidores();
  ChecarCertificado();
  if (aNumRecibo.size() != 15)
    throw EvizCTeCheckParams::CreateFmt("Número do Recibo deve ter exatamente 15 dígitos: %s", {aNumRecibo},
                                        DiretorioLogErro());
  if (TemAcento(aNumRecibo))
    throw EvizCTeCheckParams::CreateFmt("Número do Recibo não pode conter acentos: %s", {aNumRecibo},
                                        DiretorioLogErro());
  // The receipt names log and marker files: digits only.
  rtl::CheckDigitName(aNumRecibo, {15}, "número do recibo");
  vizXmlUtils::TvizCTeXmlUtils xml;
  const std::string pedido =
      rtl::Format(xml.LimparXML(LoadTemplate("consultarecibo.xml")), {AmbienteToStr(), aNumRecibo});
  ValidarXmlComando(pedido, "CONSULTARECIBO", false);
  try {
    const std::string envelope =
        xml.Cte_EnveloparSoap(pedido, LoadTemplate("consultarecibo_soap.xml"), GetLocalCode(), FVersaoManual);
    Log(pedido, "ped-rec", aNumRecibo);
    const std::string resposta = DesenveloparResposta(
        GetGov().PostSOAP(GetWSAddress("CTeRetRecepcao"), envelope, "/wsdl/CteRetRecepcao/cteRetRecepcao",
                          "cteRetRecepcaoResult", "/wsdl/CteRetRecepcao"));
    const std::string nomeLog = GerarNomeArquivoLog("pro-rec", aNumRecibo);
    Log(resposta, "pro-rec", aNumRecibo, nomeLog);
    if (vizCTeUtils::GetValueTag("cStat", resposta) != "105")
      GerarXmlTomadorAutorizado(false, xml.GetChave(resposta, DiretorioLogErro()), aNumRecibo, nomeLog, false);
    return resposta;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

std::string TvizCTe::MontarPedidoDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                                 const std::string& aNSU, TNSUKind aTipoNSU) {
  const std::string ultNSU = aTipoNSU == nkUltimo ? aNSU : "", nsu = aTipoNSU == nkUltimo ? "" : aNSU;
  const std::string cnpj = aCNPJCPF.size() == 14 ? aCNPJCPF : "", cpf = aCNPJCPF.size() == 11 ? aCNPJCPF : "";
  vizXmlUtils::TvizCTeXmlUtils xml;
  std::string pedido = rtl::Format(xml.LimparXML(LoadTemplate("consultadfe.xml")),
                                   {AmbienteToStr(), aCodigoUF, cnpj, cpf, ultNSU, nsu});
  auto tirar = [&](bool vazio, const std::string& trecho) {
    if (vazio) pedido = rtl::StringReplace(pedido, trecho, "", rtl::rfReplaceAll);
  };
  tirar(cpf.empty(), "<CPF></CPF>");
  tirar(cnpj.empty(), "<CNPJ></CNPJ>");
  tirar(ultNSU.empty(), "<distNSU><ultNSU></ultNSU></distNSU>");
  tirar(nsu.empty(), "<consNSU><NSU></NSU></consNSU>");
  return pedido;
}

std::string TvizCTe::ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                              const std::string& aNSU, TNSUKind aTipoNSU) {
  ChecarCertificado();
  // No schema of this request ships: its values are checked here (the document also names the logs).
  if (!rtl::IsDigitName(aCNPJCPF, {11, 14}))
    throw EvizCTeCheckParams::CreateFmt("Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos: %s", {aCNPJCPF},
                                        DiretorioLogErro());
  if (!rtl::IsDigitName(aCodigoUF, {2}))
    throw EvizCTeCheckParams::CreateFmt("Código da UF do autor deve conter 2 dígitos: %s", {aCodigoUF},
                                        DiretorioLogErro());
  if (!rtl::IsDigitName(aNSU, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}))
    throw EvizCTeCheckParams::CreateFmt("NSU deve conter até 15 dígitos: %s", {aNSU}, DiretorioLogErro());
  const std::string pedido =
      MontarPedidoDistribuicaoDFe(aCodigoUF, aCNPJCPF, std::string(15 - aNSU.size(), '0') + aNSU, aTipoNSU);
  vizGov::TvizGovX& gov = GetGov();
  const std::string tipoAnterior = gov.Http.ContentType;
  try {
    // SOAP 1.1 and unsigned (the layout of the request has no signature).
    const std::string envelope = rtl::Format(LoadTemplate("consultadfe_soap.xml"), {pedido});
    Log(envelope, "envi-dfe", aCNPJCPF);
    const std::string acao = GetNameSpaceCTe() + "/wsdl/CTeDistribuicaoDFe/cteDistDFeInteresse";
    gov.Http.ContentType = "text/xml; charset=\"utf-8\"";
    std::string bruto;
    try {
      bruto = gov.PostSOAP(GetWSAddress("CTeDistribuicaoDFe"), envelope, acao, "cteDistDFeInteresseResult", acao);
    } catch (...) {
      gov.Http.ContentType = tipoAnterior;
      throw;
    }
    gov.Http.ContentType = tipoAnterior;  // the other services speak SOAP 1.2
    const std::string resposta = DesenveloparResposta(bruto);
    const std::string nomeLog = GerarNomeArquivoLog("ret-dfe", aCNPJCPF);
    Log(resposta, "ret-dfe", aCNPJCPF, nomeLog);
    return resposta;
  } catch (const EvizCTeException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

std::string TvizCTe::DescompactarXMLZip(const std::string& aXML) {
  const auto falhar = [this](const std::string& m) { throw EvizCteDescompactarXMLException(m, DiretorioLogErro()); };
  return vizCTeMDFe::DescompactarXml(GetUtils(), aXML, falhar, falhar);
}

void TvizCTe::TratarXMLRetornoDFe(const std::string& aXML, const std::string& aDiretorio) {
  DocumentosSemId.clear();
  if (vizCTeUtils::GetValueTag("cStat", aXML) != "138") return;
  vizGov::TvizGovUtils& u = GetUtils();
  std::string pasta = aDiretorio.empty() ? DiretorioXmlTomadorServico() : u.ExpandPath(aDiretorio);
  pasta = vizPaths::IncludeTrailingDelimiter(pasta);
  if (!vizPaths::ForceDirectories(pasta))
    throw EvizCTeException::CreateFmt("Não foi possível criar a pasta %s", {pasta}, DiretorioLogErro());
  std::vector<std::string> docs;
  u.XPathSelectNodes(aXML, "//*[local-name()=\"docZip\"]", docs, "", true);
  vizXmlUtils::TvizCTeXmlUtils utils;
  for (const std::string& zip : docs) {
    const std::string doc = DescompactarXMLZip(zip);
    std::string id;
    u.XPathSelectSingleNode(doc, "(//@Id)[1]", id, "", true);
    // Only a document Id (its prefix and 44 digits) names a file.
    const std::size_t n = id.size();
    if (n < 45 || n > 50 || !rtl::IsDigitName(id.substr(n - 44), {44}) ||
        !std::all_of(id.begin(), id.end() - 44, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
      DocumentosSemId.push_back(id);
      continue;
    }
    u.SaveToFileUtf8(utils.CompressXML(doc), pasta + id + "-DFe.xml");
  }
}

std::string TvizCTe::MontarXmlInutilizacaoDestinatario(const std::string& aRetorno, const std::string& aPedido) {
  return rtl::Format(LoadTemplate("inutxml_dest.xml"), {aPedido, aRetorno});
}

std::string TvizCTe::InutilizarCT(const std::string& aAno, const std::string& aCNPJ, const std::string& aModelo,
                                  const std::string& aSerie, const std::string& aCTIni, const std::string& aCTFin,
                                  const std::string& aJustificativa) {
  const rtl::TDateTime hoje = Relogio ? Relogio() : rtl::Now();
  const rtl::TDateTime corte = Ambiente == akProducao ? rtl::EncodeDate(2023, 6, 26) : rtl::EncodeDate(2023, 4, 24);
  if (std::floor(hoje) >= corte)
    throw EvizCTeException("Serviço de inutilização desativado pela SEFAZ devido à implantação da nota técnica 2023.001",
                           DiretorioLogErro());
  const std::string id = GetLocalCode() + aCNPJ + aModelo + vizPaths::Czro(aSerie, 3) + vizPaths::Czro(aCTIni, 9) +
                         vizPaths::Czro(aCTFin, 9);
  ChecarCertificado();
  const std::pair<const std::string*, const char*> acentos[] = {
      {&id, "Chave do CTe não pode conter acento(s): %s"},  {&aAno, "Ano não pode conter acento: %s"},
      {&aCNPJ, "CNPJ não pode conter acento: %s"},           {&aModelo, "Modelo não pode conter acento: %s"},
      {&aSerie, "Série não pode conter acento: %s"},         {&aJustificativa, "Justificativa não pode conter acento: %s"}};
  for (const auto& [valor, msg] : acentos)
    if (TemAcento(*valor)) throw EvizCTeCheckParams::CreateFmt(msg, {*valor}, DiretorioLogErro());
  int ano = -1, a = 0, m = 0, d = 0;
  rtl::DecodeDate(hoje, a, m, d);
  const auto [fim, ec] = std::from_chars(aAno.data(), aAno.data() + aAno.size(), ano);
  if (ec != std::errc() || fim != aAno.data() + aAno.size() || ano < 6 || ano > a % 100)
    throw EvizCTeCheckParams::CreateFmt("Ano deve ser entre %s e %s", {"06", rtl::Format("%.2d", {a % 100})},
                                        DiretorioLogErro());
  if (aJustificativa.size() <= 14)
    throw EvizCTeCheckParams::CreateFmt("Justificativa deve conter no mínimo 15 caracteres: %s", {aJustificativa},
                                        DiretorioLogErro());
  // The identifier names the processed voiding's file: digits only.
  rtl::CheckDigitName(id, {id.size() ? id.size() : 1}, "identificador da inutilização");
  vizXmlUtils::TvizCTeXmlUtils xml;
  const std::string inf = rtl::Format(xml.LimparXML(LoadTemplate("inutilizarct.xml")),
                                      {"ID" + id, AmbienteToStr(), GetLocalCode(), aAno, aCNPJ, aModelo, aSerie, aCTIni,
                                       aCTFin, vizCTeUtils::EscapeXml(aJustificativa)});
  std::string assinado =
      xml.LimparXML(rtl::Format(xml.LimparXML(LoadTemplate("assinar_inutilizacao.xml")), {inf, ""}));
  GetGov().Signer.ElementToSign = "infInut";
  try {
    assinado = GetGov().SignXmlById(assinado, "ID" + id);
  } catch (const std::exception& e) {
    throw EvizCTeSignatureException(e.what(), DiretorioLogErro());
  }
  assinado = xml.LimparXML(xml.LimparXML(assinado));
  ValidarXmlComando(assinado, "INUTILIZACAO", false);
  try {
    const std::string envelope =
        xml.Cte_EnveloparSoap(assinado, LoadTemplate("inutilizarct_soap.xml"), GetLocalCode(), FVersaoManual);
    const std::string resposta = DesenveloparResposta(
        GetGov().PostSOAP(GetWSAddress("CTeInutilizacao"), envelope, "/wsdl/CteInutilizacao/cteInutilizacaoCT",
                          "cteInutilizacaoCTResult", "/wsdl/CteInutilizacao"));
    if (SalvarLogsEmDisco && vizCTeUtils::GetValueTag("cStat", resposta) == "102") {
      try {
        const std::string pedido = vizCTeUtils::ExtrairElementoXml("inutCTe", assinado);
        GetUtils().SaveToFileUtf8(MontarXmlInutilizacaoDestinatario(resposta, pedido),
                                  DiretorioXmlTomadorServico() + id + "-inut.xml");
      } catch (const std::exception& e) {
        ErroArquivoTomadorServico = e.what();
      }
    }
    Log(assinado, "ped-inu", id);
    Log(resposta, "inu", id);
    return resposta;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

}  // namespace vizCTe
