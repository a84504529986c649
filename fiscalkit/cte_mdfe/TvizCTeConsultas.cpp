// Queries of the CT-e component about documents already sent, and the access key.
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Format.h"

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
