// The frame every web-service call of the CT-e component runs on: certificate check, request
// validation by command, layout-version checks, the answer unwrapping and the status request.
#include <stdexcept>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCTeMDFeComum.h"
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe/TvizNFeServidores.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

const char* EnderecoPortalCTe(bool aProducao) {
  return aProducao ? "https://www.cte.fazenda.gov.br/portal/webServices.aspx"
                   : "https://hom.cte.fazenda.gov.br/portal/webServices.aspx";
}

// Has the shape of the validation function that UpdateIniServidores hands over with the update
// settings, so the shared refresh can check a CT-e list without knowing the CT-e. It passes on the
// 27 federative units, the two SVC sections and three V4 services.
std::string ValidarListaServidoresCTe(const std::string& aTexto, bool aProducao) {
  return vizNFe::ValidarListaServidores(
      aTexto, EnderecoPortalCTe(aProducao),
      {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA", "PB",
       "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "SVCRS", "SVCSP"},
      {"CteStatusServicoV4", "CTeRecepcaoSincV4", "CTeConsultaProtocoloV4"});
}

void TvizCTe::UpdateIniServidores() {
  if (!AtualizarArquivoServidores) return;
  const std::string log = DiretorioLogErro();
  try {
    // The exception in the callback is built and dropped, not thrown: building it with the log
    // folder is what records the message. The result is ignored because the operation continues
    // either way.
    vizCTeMDFe::AtualizarServidores(
        {UrlServidores, "cte", ArquivoServidoresProd(), ArquivoServidoresHom(), ArquivoCAConfiavel, TimeOut,
               ValidarListaServidoresCTe},
        [&](const std::string& m) { EvizCTeException registro(m, log); });
  } catch (const std::exception& e) {
    // The operation goes on with the lists it has; the failure is on the exception log.
    EvizCTeException registro(std::string("Listas de servidores não atualizadas: ") + e.what(), log);
  }
}

void TvizCTe::ChecarCertificado() {
  try {
    GetGov().CheckCertificate();
  } catch (const std::exception& e) {
    throw EvizCTeChecaCertificadoException(e.what(), DiretorioLogErro());
  }
}

// Looks for the version as plain text anywhere in the XML, and the first match in table order
// wins. 4.00 is not in the table but is the answer when nothing matches: versao="3.00" gives
// vm300, while versao="4.00", or no version at all, gives vm400.
TVersaoManualCTe TvizCTe::ObterVersaoXml(const std::string& aXml) {
  const std::pair<const char*, TVersaoManualCTe> versoes[] = {{"versao=\"3.00\"", vizCTeUtils::vm300},
                                                              {"versao=\"2.00\"", vizCTeUtils::vm200},
                                                              {"versao=\"1.04\"", vizCTeUtils::vm104},
                                                              {"versao=\"1.03\"", vizCTeUtils::vm103}};
  for (const auto& [texto, versao] : versoes)
    if (aXml.find(texto) != std::string::npos) return versao;
  return vizCTeUtils::vm400;
}

void TvizCTe::ChecarVersaoXml(const std::string& aXml) {
  const TVersaoManualCTe v = ObterVersaoXml(aXml);
  // ObterVersaoXml never returns vm200a or vm300a, so an XML of 2.00 or 3.00 has to be accepted
  // explicitly when the component is set to one of those.
  if (v == FVersaoManual || (v == vizCTeUtils::vm200 && FVersaoManual == vizCTeUtils::vm200a) ||
      (v == vizCTeUtils::vm300 && FVersaoManual == vizCTeUtils::vm300a))
    return;
  throw EvizCTeVersaoManualException("A VersaoManual: " + VersaoManualStr() + " não é compatível com a versão do " +
                                         "XML informado: " + TvizCTEUtils::VersaoManualToStr(v),
                                     DiretorioLogErro());
}

std::string TvizCTe::ObterArquivoEsquema(const std::string& aComando, bool aSimplificado) {
  const std::string pasta = GetDiretorioEsquemasVersao(aSimplificado);
  // The mapping file name is appended directly, so the folder has to come with its final
  // separator.
  return EsquemaMapeado(pasta, pasta + MappingFileName(), aComando);
}

void TvizCTe::ValidarXmlComando(const std::string& aXml, const std::string& aComando, bool aSimplificado) {
  // Either sign is enough: a caller that passes false still gets the simplified schemas when the
  // XML itself is of that kind.
  const bool simplificado = aSimplificado || TvizCTEUtils::isXMlSimplificado(aXml);
  // An XML that mentions schemaLocation is validated without looking up a schema by command, so
  // aComando plays no part on this path.
  if (aXml.find("schemaLocation") != std::string::npos) {
    ValidarXML(aXml, simplificado ? GetDiretorioEsquemasVersao(true) : "");
    return;
  }
  const std::string xsd = ObterArquivoEsquema(aComando, simplificado);
  ValidarXML(aXml, GetNameSpaceCTe(), xsd);
}

std::string TvizCTe::DesenveloparResposta(const std::string& aResposta) {
  // Result element and answer element(s) below it, tried in this order.
  static const std::vector<std::vector<const char*>> kLinhas = {
      {"cteRetRecepcaoResult", "retConsReciCTe"},
      {"cteInutilizacaoCTResult", "retInutCTe"},
      {"cteRecepcaoLoteResult", "retEnviCte"},
      {"cteStatusServicoCTResult", "retConsStatServCte"},
      {"cteStatusServicoCTResult", "retConsStatServCTe"},
      {"cteConsultaCTResult", "retConsSitCTe"},
      {"cteDistDFeInteresse", "distDFeInt"},
      {"cteRecepcaoResult", "retCTe"},
      {"cteRecepcaoSincResult", "retCTe"},
      {"cteDistDFeInteresseResponse", "cteDistDFeInteresseResult", "retDistDFeInt"},
      {"cteRecepcaoResult", "retCTeSimp"},
      {"cteRecepcaoSimpResult", "retCTeSimp"},
  };
  // Matches by local name, so the prefixes chosen by the server do not matter. Letter case still
  // does, which is why the status answer is listed both as retConsStatServCte and as
  // retConsStatServCTe.
  auto nome = [](const char* n) { return std::string("/*[local-name()='") + n + "']"; };
  try {
    vizGov::TvizGovUtils& u = GetUtils();
    const std::string ns = "xmlns:soap=\"" + u.GetXMLNamespace(aResposta) + "\"";
    // Each row becomes one path below the SOAP body, such as Envelope, Body, cteRecepcaoResult,
    // retCTe. An element found with an empty value does not end the search; the next row is tried.
    for (const auto& linha : kLinhas) {
      std::string caminho = "/" + nome("Envelope") + nome("Body");
      for (const char* n : linha) caminho += nome(n);
      std::string valor;
      if (u.XPathSelectSingleNode(aResposta, caminho, valor, ns, false) && !valor.empty()) return valor;
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(
        rtl::Format("Não foi possível desenvelopar o XML. Erro: %s  XML: %s", {e.what(), aResposta}));
  }
  // No row matched: the answer is returned untouched, so one that comes without an envelope passes
  // through.
  return aResposta;
}

std::string TvizCTe::StatusDoServico() {
  try {
    ChecarCertificado();
    const std::string uf = GetLocalCode();
    const std::string versao = TvizCTEUtils::GetVersaoManualXML(FVersaoManual);
    vizXmlUtils::TvizCTeXmlUtils xml;
    const bool v4 = FVersaoManual >= vizCTeUtils::vm400;
    const std::string modelo = LoadTemplate("status.xml");
    // From 4.00 on the template takes the local code as a third value; older layouts take only
    // version and environment. The envelope below receives the code in both cases.
    const std::string pedido = xml.LimparXML(v4 ? rtl::Format(modelo, {versao, AmbienteToStr(), uf})
                                                : rtl::Format(modelo, {versao, AmbienteToStr()}));
    ValidarXmlComando(pedido, "STATUS", false);
    const std::string envelope = xml.Cte_EnveloparSoap(pedido, LoadTemplate("status_soap.xml"), uf, FVersaoManual);
    // Logged before the sending, so the request is on record even when the call fails.
    Log(pedido, "ped-sta", "", GetUtils().TimedLogFileName(DiretorioLog(), "ped-sta"));
    const std::string url = GetWSAddress(v4 ? "CteStatusServicoV4" : "CteStatusServico");
    const std::string resposta =
        DesenveloparResposta(GetGov().PostSOAP(url, envelope, "/wsdl/CteStatusServico/cteStatusServicoCT",
                                               "cteStatusServicoCTResult", "/wsdl/CteStatusServico"));
    Log(resposta, "sta", "", GetUtils().TimedLogFileName(DiretorioLog(), "sta"));
    return resposta;
  } catch (const EvizCTeException&) {
    // Passed on as it is, keeping its own type; other failures, such as the runtime_error of
    // DesenveloparResposta, become an EvizCTeException below.
    throw;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

}  // namespace vizCTe
