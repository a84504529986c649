// The events of the CT-e component: the event identifier, the infEvento built from the state's
// templates, its signing into eventoCTe, and the cancellation event.
#include <algorithm>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

namespace {

bool SoDigitos(const std::string& s, std::size_t aTamanho) {
  return s.size() == aTamanho && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

std::size_t Caracteres(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// The pattern's "%s" filled in order; a pattern with a different number of slots is a fault of
// the template, not of the caller.
std::string Preencher(const std::string& aPadrao, const std::vector<std::string>& aValores, const std::string& aLog) {
  std::string r;
  std::size_t i = 0, p = 0;
  for (std::size_t q; (q = aPadrao.find("%s", p)) != std::string::npos; p = q + 2) {
    if (i == aValores.size()) throw EvizCTeTemplateNotFoundException("Modelo de evento com campos a mais", aLog);
    r += aPadrao.substr(p, q - p) + aValores[i++];
  }
  if (i != aValores.size()) throw EvizCTeTemplateNotFoundException("Modelo de evento com campos a menos", aLog);
  return r + aPadrao.substr(p);
}

}  // namespace

std::string TvizCTe::GerarIdEvento(const std::string& aChaveCTe, const std::string& aTpEvento,
                                   const std::string& aSeqEvento, TVersaoManualCTe aVersao) {
  std::string seq = rtl::Trim(aSeqEvento);
  const std::size_t digitos = aVersao == vizCTeUtils::vm400 ? 3 : 2;
  if (seq.size() < digitos) seq.insert(0, digitos - seq.size(), '0');
  return "ID" + aTpEvento + aChaveCTe + seq;
}

std::string TvizCTe::MontarXmlEvento(const std::string& aDetEvento, const std::string& aChave,
                                     const std::string& aTpEvento, const std::string& aDataHoraEvento,
                                     const std::string& aSeqEvento) {
  const std::string detalhe = rtl::Trim(aDetEvento);
  const std::string orgao = aTpEvento == "610111" ? rtl::Trim(aChave.substr(0, 2)) : GetLocalCode();
  vizXmlUtils::TvizCTeXmlUtils utils;
  const std::string padrao = utils.CompressXML(LoadTemplate("envioEvento.xml"));
  const std::string dataHora =
      vizEventosXML::cte::TvizEventosXMLUtils::FormataDataHoraEventoV300(aDataHoraEvento, DiretorioLogErro());
  return Preencher(padrao,
                   {GerarIdEvento(aChave, aTpEvento, aSeqEvento, VersaoManualCustom), orgao, AmbienteToStr(), CNPJ,
                    aChave, dataHora, aTpEvento, aSeqEvento, TvizCTEUtils::GetVersaoManualXML(VersaoManualCustom),
                    detalhe},
                   DiretorioLogErro());
}

std::string TvizCTe::AssinarEvento(const std::string& aInfEvento, bool aRemoverAcentos) {
  CheckCertificate();
  const std::string texto =
      aRemoverAcentos ? GetUtils().DynamicRemoveAccents(aInfEvento, CaracteresRemoverAcentos) : aInfEvento;
  vizXmlUtils::TvizCTeXmlUtils utils;
  const std::string evento = Preencher(utils.CompressXML(LoadTemplate("assinarEvento.xml")),
                                       {TvizCTEUtils::GetVersaoManualXML(VersaoManualCustom), texto, ""},
                                       DiretorioLogErro());
  // The text is already XML whose values were escaped when filled in; escaping it whole again
  // would turn its markup into text.
  std::string xml = evento;
  const std::size_t tamanhoId = VersaoManualCustom == vizCTeUtils::vm400 ? 55 : 54;
  const auto p = xml.find("<infEvento Id=");
  if (p == std::string::npos)
    throw EvizCTeSignatureException("Campo Id não encontrado para o Evento", DiretorioLogErro());
  const std::string id = xml.substr(p + 15, tamanhoId);
  GetGov().Signer.ElementToSign = "infEvento";
  try {
    xml = GetGov().SignXmlById(xml, id);
  } catch (const std::exception& e) {
    throw EvizCTeSignatureException(e.what(), DiretorioLogErro());
  }
  if (const auto d = xml.find("<?xml version=\"1.0\"?>"); d != std::string::npos) xml.erase(d, 21);
  xml = rtl::StringReplace(xml, "\r\n", "", rtl::rfReplaceAll);
  return utils.CompressXML(xml);
}

std::string TvizCTe::MontarEventoCancelamento(const std::string& aChave, const std::string& aNumProtocolo,
                                              const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                              const std::string& aSequenciaEvento) {
  const std::string log = DiretorioLogErro();
  if (!SoDigitos(aChave, 44)) throw EvizCTeCheckParams("A chave do CTe deve possuir exatamente 44 digitos", log);
  if (!SoDigitos(aNumProtocolo, 15))
    throw EvizCTeCheckParams("Número do protocolo deve conter exatamente 15 digitos", log);
  const std::size_t n = Caracteres(aJustificativa);
  if (n < 15 || n > 255) throw EvizCTeCheckParams("A Justificativa deve conter entre 15 e 255 caracteres", log);
  if (aJustificativa != vizCTeUtils::RemoverAcentos(aJustificativa))
    throw EvizCTeCheckParams::CreateFmt("Justificativa não pode conter acentos: %s", {aJustificativa}, log);
  vizXmlUtils::TvizCTeXmlUtils utils;
  const std::string detalhe =
      Preencher(utils.CompressXML(LoadTemplate("enviocancelamentoevento.xml")),
                {aNumProtocolo, vizEventosXML::TvizEventosXMLUtils::EscapeXml(aJustificativa)}, log);
  const std::string evento =
      AssinarEvento(MontarXmlEvento(detalhe, aChave, "110111", aDataHoraEvento, aSequenciaEvento), true);
  if (ValidarEsquemaAntesEnvio) ValidarXML(evento, GetNameSpaceCTe(), ObterArquivoEsquema("EVENTO", false));
  return evento;
}

}  // namespace vizCTe
