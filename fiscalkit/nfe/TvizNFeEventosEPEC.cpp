// The EPEC contingency event (110140): one event per NF-e of the input, signed as a batch and sent
// to the national environment; an event registered (136) gets its recipient file "<key>-epec.xml".
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using namespace vizNFeUtils;
using vizEventosXML::TvizEventosXMLUtils;

namespace {

// The CPF (11) or CNPJ (14) element of a document; else aErro.
std::string TagDocumento(const std::string& aDoc, const char* aErro) {
  // The document is told by its length alone; the caller's message is used for any other length,
  // the empty text included.
  if (aDoc.size() == 11) return "<CPF>" + EscapeXml(aDoc) + "</CPF>";
  if (aDoc.size() == 14) return "<CNPJ>" + EscapeXml(aDoc) + "</CNPJ>";
  throw EvizEventoCheckParams(aErro);
}

}  // namespace

std::string TvizNFeEventos::MontarEventoEPEC(const std::string& aModelo, const std::string& aInfNFe,
                                             const std::string& aDHEvento, const std::string& aFusoHorario) {
  // The event's values are read from the infNFe text itself. Any failure, from a document of wrong
  // length to a bad key, comes out as one EvizEventoCheckParams with the cause appended.
  try {
    const auto id = aInfNFe.find("Id=\"");
    // The key is the Id attribute's value without its NFe prefix; the 4 skips the two letters, the
    // equals sign and the quote. With no Id the key stays empty and ChecarChaveEvento rejects it
    // below.
    const std::string chave =
        id == std::string::npos
            ? std::string()
            : rtl::StringReplace(aInfNFe.substr(id + 4, aInfNFe.find('"', id + 4) - id - 4), "NFe", "",
                                 rtl::rfReplaceAll);
    const std::string emit = GetValueTag("emit", aInfNFe), dest = GetValueTag("dest", aInfNFe);
    const std::string cOrgaoAutor = CodigoUF(GetValueTagFilho("enderEmit", "UF", aInfNFe));
    const std::string ufDest = GetValueTagFilho("enderDest", "UF", aInfNFe);
    std::string docDest, ieDest;
    // A recipient abroad is named by idEstrangeiro and gets no IE; a domestic one must have a CNPJ
    // or CPF. An IE of ISENTO counts as none, so the element is left out.
    if (rtl::SameText(ufDest, "EX")) {
      docDest = "<idEstrangeiro>" + EscapeXml(GetValueTag("idEstrangeiro", dest)) + "</idEstrangeiro>";
    } else {
      const std::string cnpj = GetValueTag("CNPJ", dest);
      docDest = TagDocumento(cnpj.empty() ? GetValueTag("CPF", dest) : cnpj, "CNPJ/CPF do destinatário é inválido");
      const std::string ie = GetValueTag("IE", dest);
      if (!ie.empty() && !rtl::SameText(ie, "ISENTO")) ieDest = "<IE>" + EscapeXml(ie) + "</IE>";
    }
    std::string dhEmi = GetValueTag("dhEmi", aInfNFe);
    // With no dhEmi the moment is put together from the dEmi date, the letter T, the event's own
    // time and the offset. Characters 11 to 18 of the event time are its clock part, for example
    // 14:30:00, hence the minimum of 19.
    if (dhEmi.empty() && aDHEvento.size() >= 19)
      dhEmi = GetValueTag("dEmi", aInfNFe) + "T" + aDHEvento.substr(11, 8) + aFusoHorario;
    const std::string cnpjEmit = GetValueTag("CNPJ", emit);
    const std::string docEmit =
        TagDocumento(cnpjEmit.empty() ? GetValueTag("CPF", emit) : cnpjEmit, "CNPJ/CPF do emitente é inválido");
    ChecarChaveEvento(chave);
    // The values follow the order of the template's places, so a change in one needs the same in
    // the other. The sequence is fixed at 1, which EnviarEPEC counts on when it rebuilds the Id.
    return rtl::Format(aModelo, {GerarIdEvento(chave, 1), AmbienteToStr(Ambiente), docEmit, chave,
                                 aDHEvento + aFusoHorario, cOrgaoAutor, dhEmi, GetValueTag("tpNF", aInfNFe),
                                 GetValueTag("IE", emit), ufDest, docDest, ieDest, GetValueTag("vNF", aInfNFe),
                                 GetValueTagFilho("ICMSTot", "vICMS", aInfNFe), GetValueTag("vST", aInfNFe)});
  } catch (const std::exception& e) {
    throw EvizEventoCheckParams(
        std::string("Não foi possível montar o EPEC da nota porque o xml de entrada é inválido. Erro: ") + e.what(),
        DiretorioLogErro);
  }
}

std::string TvizNFeEventos::MontarXmlEPEC(const std::string& aIdLote, const std::string& aXmlEnvio,
                                          const std::string& aDHEvento, const std::string& aFusoHorario) {
  const std::string& log = DiretorioLogErro;
  if (!rtl::IsDigits(aIdLote)) throw EvizEventoCheckParams("idLote deve conter apenas números.", log);
  ChecarEmitente();
  rtl::TDateTime dt = 0;
  const std::string dh = rtl::Trim(aDHEvento);
  if (!dh.empty() && !TvizEventosXMLUtils::SeguePadrao(dh, "####-##-##T##:##:##") && !rtl::TryStrToDateTime(dh, dt))
    throw EvizEventoCheckParams("Data/Hora do evento inválida", log);
  ChecarFusoEvento(aFusoHorario);
  if (rtl::Trim(aXmlEnvio).empty()) throw EvizEventoCheckParams("Favor preencher XmlEnvio.", log);
  // Set before any event is built, because GerarIdEvento is given just the key and the sequence,
  // not the type.
  FTpEvento = "110140";
  std::string lote, modelo;
  try {
    lote = LoadTemplate("evento_envio.xml");
    modelo = LoadTemplate("evento_epec.xml");
  } catch (const std::exception& e) {
    throw EvizEventosException(rtl::Format("Um problema foi encontrado durante a geração do XML de evento EPEC: \"%s\"",
                                           {std::string(e.what())}),
                               log);
  }
  // Several NF-e side by side are read as one text.
  const std::string entrada = FUtils->IsValidXml(aXmlEnvio) ? aXmlEnvio : "<r>" + aXmlEnvio + "</r>";
  const auto notas = vizXmlUtils::Selecionar(entrada, "//*[local-name()=\"infNFe\"]");
  if (!notas || notas->empty())
    throw EvizEventoCheckParams(
        "Não foi possível montar o EPEC da nota porque o xml de entrada é inválido. Erro: nenhuma NF-e encontrada",
        log);
  std::string eventos;
  // One note that cannot be built throws and drops the whole batch.
  for (const auto& infNFe : *notas) eventos += MontarEventoEPEC(modelo, infNFe, aDHEvento, aFusoHorario);
  FUtils->Log(aXmlEnvio, "epec-lot", aIdLote, FUtils->GetLogFileName("epec-lot", aIdLote), DiretorioLog);
  return rtl::Format(lote, {aIdLote, eventos});
}

std::string TvizNFeEventos::AssinarEPEC(const std::string& aXmlEPEC) {
  const std::string assinados = AssinarEventos(aXmlEPEC);
  // The signed events are put into a new batch envelope, so the batch number is carried over from
  // the unsigned text; 1 is used when it has none.
  const std::string idLote = GetValueTag("idLote", aXmlEPEC);
  try {
    return rtl::Format(LoadTemplate("evento_envio.xml"), {idLote.empty() ? std::string("1") : idLote, assinados});
  } catch (const std::exception& e) {
    throw EvizEventosException(rtl::Format("Um problema foi encontrado durante a geração do XML de evento EPEC: \"%s\"",
                                           {std::string(e.what())}),
                               DiretorioLogErro);
  }
}

std::string TvizNFeEventos::EnviarEPEC(const std::string& aXmlEPECAssinado) {
  // Cleared at the start so that the text describes this send alone.
  fErroArquivoDestinatario.clear();
  ValidarTamanhoLote(aXmlEPECAssinado, 500);
  if (!IsSignedXml(aXmlEPECAssinado)) throw EvizEventoInvalidSigner("A nota não possui assinatura", DiretorioLogErro);
  if (ValidarEsquemaAntesEnvio) ValidarEsquema(aXmlEPECAssinado, "ENVIOEPEC");
  const std::string lote = GetValueTag("idLote", aXmlEPECAssinado);
  const std::string logEnvio = FUtils->GetLogFileName("epec-env", lote);
  FUtils->Log(aXmlEPECAssinado, "epec-env", lote, logEnvio, DiretorioLog);
  // The XML declaration is taken off before sending, while the log above keeps the text as
  // received.
  const std::string resposta = EnviarEvento(TvizEventosXMLUtils::RemoveHeaderXml(aXmlEPECAssinado));
  const std::string logRetorno = FUtils->GetLogFileName("epec-ret", lote);
  FUtils->Log(resposta, "epec-ret", lote, logRetorno, DiretorioLog);
  // The recipient file is made from the two logs named above, so without logs on disk there is
  // nothing to build it from.
  if (!SalvarLogsEmDisco) return resposta;
  // Each event registered (136) gets its copy; a copy that fails is reported apart.
  const auto rets = vizXmlUtils::Selecionar(TvizEventosXMLUtils::Eventos_DesenveloparSOAP(resposta),
                                            "//*[local-name()=\"retEvento\"]/*[local-name()=\"infEvento\"]");
  if (!rets) return resposta;
  for (const auto& ret : *rets) {
    const std::string chave = GetValueTag("chNFe", ret);
    // Other statuses and keys that are not 44 digits are skipped, as the key becomes part of a
    // file name.
    if (GetValueTag("cStat", ret) != "136" || !rtl::IsDigitName(chave, {44})) continue;
    const std::string arquivo =
        vizPaths::IncludeTrailingDelimiter(FUtils->ExpandPath(DiretorioXmlDestinatario)) + chave + "-epec.xml";
    try {
      vizPaths::ForceDirectories(FUtils->ExpandPath(DiretorioXmlDestinatario));
      // This repeats the Id made at build time: ID, type 110140, the 44-digit key and sequence 01,
      // 54 characters in all.
      GerarXmlDestinatarioEvento("ID110140" + chave + "01", logEnvio, logRetorno, arquivo, "manxmlevento_dest.xml");
    } catch (const std::exception& e) {
      fErroArquivoDestinatario += rtl::Format("EPEC registrado, mas a cópia do destinatário %s não foi gravada: %s",
                                              {arquivo, std::string(e.what())});
      // Messages add up over the failing events. The exception is constructed but not thrown, so
      // the loop goes on and the answer still reaches the caller.
      EvizNFeEventosException registro(fErroArquivoDestinatario, DiretorioLogErro);
    }
  }
  return resposta;
}

}  // namespace vizNFe
