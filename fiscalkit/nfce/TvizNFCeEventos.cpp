// The NFC-e component's events: cancellation (110111), cancellation by substitution (110112) and
// EPEC (110140, build, sign, send), with their recipient files. Caller texts are escaped before
// they go into the signed XML; an event date-time that carries its own offset keeps it.
#include <charconv>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizEsquemas.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlCancelamentoDestinatario.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Regex.h"

namespace vizNFCe {

using namespace vizNFCeUtils;

namespace {

// These values only tell GerarIdEvento which kind of event the Id is for. The tpEvento codes
// written into the XML, 110111 and 110112, are passed to the templates separately, so a new kind
// of event needs both.
constexpr int kEventoCancelamento = 0, kEventoEPEC = 1, kEventoSubstituicao = 2;

// The first cStat inside retEvento ("" when there is none).
std::string CStatEvento(vizGov::TvizGovUtils& aUtils, const std::string& aResposta) {
  std::string cStat;
  aUtils.XPathSelectSingleNode(aResposta, "//*[local-name()=\"retEvento\"]//*[local-name()=\"cStat\"]", cStat,
                               vizXmlUtils::kTecNFe, true);
  return cStat;
}

// The event time with the offset: now when empty, the XML form unchanged, a locale date-time
// rewritten; a time given with its own offset gets no second one.
std::string DataHoraComFuso(const std::string& aDataHora, const std::string& aFuso) {
  const std::string dh = FormataDataHoraEvento(aDataHora);
  // A time such as 2024-05-10T14:30:00-04:00 matches the first pattern and is returned as it is.
  // 2024-05-10T14:30:00 matches neither, so with aFuso "-03:00" it becomes
  // 2024-05-10T14:30:00-03:00.
  return SeguePadrao(dh, "####-##-##T##:##:##-##:##") || SeguePadrao(dh, "####-##-##T##:##:##+##:##") ? dh
                                                                                                       : dh + aFuso;
}

// The text of the first element of that local name inside aPai (any depth); "" when none.
std::string Valor(vizGov::TvizGovUtils& aUtils, const std::string& aXml, const std::string& aPai,
                  const std::string& aTag) {
  std::string v;
  // The path is anchored in the parent because names such as CNPJ, IE and UF occur in more than
  // one group of a note. The parent may sit at any depth under infNFe, but the tag must be its
  // direct child. With an empty aPai the tag must be a direct child of infNFe itself.
  const std::string caminho = "//*[local-name()=\"infNFe\"]" + (aPai.empty() ? std::string() : "//*[local-name()=\"" +
                                                                                                  aPai + "\"]") +
                              "/*[local-name()=\"" + aTag + "\"]";
  aUtils.XPathSelectSingleNode(aXml, caminho, v, vizXmlUtils::kTecNFe, true);
  return v;
}

// The text without the prefix declarations it never uses (those an answer's envelope leaves on an
// element taken out of it): a signed element must be written back as it was signed.
std::string SemPrefixosAlheios(const std::string& aXml) {
  // The pattern needs a colon after xmlns, so the default namespace declaration is never matched
  // and stays in the text.
  static const rtl::Regex declaracao(R"( xmlns:([A-Za-z_][A-Za-z0-9_.-]*)="[^"]*")");
  std::string r;
  std::size_t ini = 0;
  for (const rtl::RegexMatch& m : declaracao.FindAll(aXml)) {
    const std::string prefixo(m[1]);
    // A prefix counts as used when it opens an element or an attribute name. In <a xmlns:s="u"
    // xmlns:d="v"><d:b/></a> the declaration of s is dropped and that of d is kept. The
    // declaration itself is no use of the prefix, because there the name follows "xmlns:" and not
    // a space.
    const bool usado = aXml.find("<" + prefixo + ":") != std::string::npos ||
                       aXml.find(" " + prefixo + ":") != std::string::npos;
    r.append(aXml, ini, m.position - ini);
    if (usado) r.append(m[0]);
    // ini moves past the declaration whether it was kept or not, so the next append starts with
    // the text right after it and nothing is copied twice.
    ini = m.position + m[0].size();
  }
  return r.append(aXml, ini, std::string::npos);
}

// The character after the name is part of the search, so a longer name that begins with the same
// letters does not count. The search is case sensitive: "dest" is not found in <enderDest>.
bool Presente(const std::string& aXml, const std::string& aTag) {
  return aXml.find("<" + aTag + ">") != std::string::npos || aXml.find("<" + aTag + " ") != std::string::npos;
}

}  // namespace

// ---- signing

std::string TvizNFCe::AssinarEvento(const std::string& aXml) {
  // Signs each event found in aXml and returns the signed events one after the other, in input
  // order and without a common root. The callers put that text into a lot template, which gives it
  // the root again.
  ChecarCertificado();
  // Several events side by side are not a well-formed document, so text that does not parse on its
  // own gets a temporary root. It is used only for counting and picking out the events and does
  // not reach the result.
  const std::string texto = ObterUtils().IsValidXml(aXml) ? aXml : "<r>" + aXml + "</r>";
  std::string saida;
  const int n = ObterNumEventos(texto);
  vizGov::TvizGovX& gov = ObterGov();
  for (int i = 0; i < n; ++i) {
    std::string evento = ObterEvento(i, texto);
    if (evento.empty()) continue;
    evento = vizXmlUtils::RemoverNamespacePadrao(evento, vizXmlUtils::kNsNFe);
    // Every change to the event's text has to come before SignXmlById: the signature covers
    // infEvento, and a character replaced there afterwards would make it invalid.
    evento = rtl::StringReplace(evento, "º", "o", rtl::rfReplaceAll);
    const std::string embrulhado = rtl::Format(LoadTemplate("assinarEvento.xml"), {evento, std::string()});
    gov.Signer.ElementToSign = "infEvento";
    // Fiscal exceptions keep their own type, so a caller such as AssinarEPEC can still tell them
    // apart. Other standard exceptions become EvizSignatureException. The first failure ends the
    // loop, so no partly signed set is returned.
    try {
      saida += vizNFe::LimparBase64Assinatura(gov.SignXmlById(embrulhado, ObterIdNota(embrulhado, DiretorioLogErro())));
    } catch (const vizFiscalException&) {
      throw;
    } catch (const std::exception& e) {
      throw EvizSignatureException(e.what(), DiretorioLogErro());
    }
  }
  return saida;
}

// aComando is the key that selects the schema, for example ENVIOCANCEVENTO or ENVIOEPEC. The
// schema is looked up outside the try, so a missing file or an unknown command keeps its own
// exception type, while a failure in the try block is reported as EvizSchemaValidationException.
void TvizNFCe::ValidarEsquema(const std::string& aXml, const std::string& aComando) {
  const std::string xsd = vizNFe::EsquemaMapeado<EvizFileNotFoundException, EvizNFCeCheckParamsException>(
      DiretorioEsquemas(), aComando, DiretorioLogErro());
  try {
    ObterGov().ValidateSchema(aXml, vizXmlUtils::kNsNFe,
                              vizEsquemas::EsquemaCarregavel(xsd, DiretorioTemporario() + "Esquemas/"));
  } catch (const std::exception& e) {
    throw EvizSchemaValidationException(e.what(), DiretorioLogErro());
  }
}

// ---- cancellation

void TvizNFCe::ChecarCancelamento(const std::string& aNotaID, const std::string& aNumProtocolo,
                                  const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                  const std::string& aFuso, const std::string* aNotaIDReferenciada) {
  using E = EvizNFCeCheckParamsException;
  // The checks stop at the first failure, so their order decides which message the caller sees
  // when several values are wrong. Nothing has been built or signed at this point.
  const std::string log = DiretorioLogErro();
  if (aNumProtocolo.empty()) throw E("Código do Protocolo não pode ser vazio.", log);
  if (!ObterUtils().ValidateTimeZone(aFuso))
    throw E("Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM", log);
  if (!ValidarDataHoraEvento(aDataHoraEvento)) throw E("Data/Hora do evento inválida", log);
  if (rtl::Trim(aNotaID).empty()) throw E("Chave da NF-e está vazia", log);
  if (aNotaID.size() != 44) throw E("Chave da NF-e deve conter exatamente 44 dígitos", log);
  // A null pointer means an ordinary cancellation, which has no referenced note.
  // CancelarNFSubstituicao passes the address of its argument, so there an empty key is an error
  // and not an absent value.
  if (aNotaIDReferenciada) {
    if (rtl::Trim(*aNotaIDReferenciada).empty()) throw E("Chave da NF-e referenciada está vazia", log);
    if (aNotaIDReferenciada->size() != 44)
      throw E("Chave da NF-e referenciada deve conter exatamente 44 dígitos", log);
    // Not in the original list: a referenced key is written into the signed event as it stands.
    if (!rtl::IsDigits(*aNotaIDReferenciada)) throw E("Chave da NF-e referenciada deve conter apenas números", log);
  }
  if (aJustificativa.size() < 15) throw E("Justificativa deve ter no mínimo 15 dígitos", log);
  if (aNumProtocolo.size() != 15) throw E("Número do protocolo deve ter 15 dígitos", log);
  if (!rtl::IsDigits(aNotaID)) throw E("Chave da NF-e deve conter apenas números", log);
  const std::string uf = CodigoUFAtual();
  long long codigo = 0;
  // The whole text has to be a number: "35" is read to its end and goes on to ValidarCodigoOrgao,
  // while "3x" stops at the x and is refused because lido.ptr is not the end. The code is tested
  // last, when codigo is known to hold a value.
  const auto lido = std::from_chars(uf.data(), uf.data() + uf.size(), codigo);
  if (uf.empty() || lido.ec != std::errc() || lido.ptr != uf.data() + uf.size() || !ValidarCodigoOrgao(codigo))
    throw E("Código do Órgão incorreto", log);
}

// Common path of both cancellations: sign, wrap in a lot, validate, log, send, then write the
// recipient file. aComando selects the schema and the kind of cancellation, and aSufixo names the
// log entries. The answer is returned whatever its cStat is, so the caller has to read the cStat
// to know whether the event was accepted.
std::string TvizNFCe::EnviarCancelamento(const std::string& aNotaID, const std::string& aEvento,
                                         const std::string& aIdLote, const std::string& aComando,
                                         const std::string& aSufixo) {
  // Cleared first, so that after the call a text here belongs to this cancellation and not to an
  // earlier one.
  FErroArquivoDestinatario.clear();
  const std::string assinado = AssinarEvento(aEvento);
  const std::string lote =
      RemoveHeaderXml(rtl::Format(LoadTemplate("evento_enviocancelar.xml"), {aIdLote, assinado}));
  ChecarCertificado();
  // The lot is validated as it will be sent, with the signatures inside. Unlike EnviarEPEC, this
  // does not depend on ValidarEsquemaAntesEnvio.
  ValidarEsquema(lote, aComando);
  vizGov::TvizGovUtils& u = ObterUtils();
  u.SetSaveLogToFile(SalvarLogsEmDisco);
  // The request is logged before it is sent, so an exchange that fails still leaves a record of
  // what was signed.
  u.Log(lote, aSufixo + "-env", aNotaID, u.GetLogFileName(aSufixo + "-env", aNotaID), DiretorioLog());
  if (aComando == "ENVIOCANCEVENTOSUBSTITUICAO" && fVersaoManual != vm60)
    throw std::runtime_error("Cancelamento por substituição disponível somente para NFCe a partir versão 4.00");
  const bool substituicao = aComando == "ENVIOCANCEVENTOSUBSTITUICAO";
  std::string resposta;
  if (FIntegrador.Ativar && !substituicao) {
    // The integrator relays the cancellation alone (the substitution always goes to the service).
    // Under 5.0b it takes the signed lot itself (state, lot number and the XML); later manuals
    // send the SOAP request in Base64.
    std::string mensagem;
    if (fVersaoManual == vm50b) {
      // The first two digits of the access key are the state code, so 35... gives "35".
      mensagem = MontarCancelamentoMFe50b(aNotaID.substr(0, 2), aIdLote, lote);
    } else {
      const std::string dados =
          u.EncodeBase64(rtl::Format(LoadTemplate("pedido_cancelamfe_integrador.soap"), {lote}));
      mensagem = MontarCancelamentoMFe(dados, VersaoManualToVersaoLayout(fVersaoManual), aNotaID.substr(0, 2),
                                       DataHoraSemSeparadores(lote), "", aNotaID);
    }
    resposta = TrocarPeloIntegrador(mensagem, "caneve-env", "caneve-ret");
  } else {
    const std::string raiz = vizNFe::RaizWsdlNFe();
    const std::string acao = ObterValorServidor("SoapActionEvento", raiz + "NFeRecepcaoEvento4/nfeRecepcaoEvento");
    const std::string tag = ObterValorServidor("ResultTagEvento", "nfeRecepcaoEventoResult");
    const std::string ns = ObterValorServidor("TargetNamespaceEvento", raiz + "NFeRecepcaoEvento4");
    // The service name follows the manual version: vm60 uses the version 4 service and the other
    // manuals use version 3.
    const std::string servico = fVersaoManual == vm60 ? "nfeRecepcaoEvento4" : "nfeRecepcaoEvento3";
    // The SOAP envelope is taken off here, so the checks below and the caller work on the
    // service's own answer.
    resposta = vizEventosXML::TvizEventosXMLUtils::Eventos_DesenveloparSOAP(
        ObterGov().PostSOAP(ObterUrlServico(servico), EnvelopeSoap("envio.soap", lote), acao, tag, ns));
    u.Log(resposta, aSufixo + "-ret", aNotaID, "", DiretorioLog());
  }
  // An answer without a cStat inside retEvento does not tell whether the event was registered. It
  // is raised as an error that asks for a query of the key first, since sending again blindly
  // could repeat an event that is already registered.
  if (!ObterUtils().IsValidXml(resposta) || CStatEvento(u, resposta).empty())
    throw EvizNFCeEventoException::CreateFmt(
        "A resposta do cancelamento da NFC-e %s não pôde ser lida. Consulte a chave antes de enviar de novo.",
        {aNotaID}, DiretorioLogErro());
  const std::string cStat = CStatEvento(u, resposta);
  // These three codes are treated as a registered cancellation. The same three are accepted in
  // RecuperarCancelamentoDestinatario, so a change to the list belongs in both places. The
  // recipient file is written only when SalvarLogsEmDisco is on.
  if ((cStat == "135" || cStat == "136" || cStat == "155") && SalvarLogsEmDisco)
    GravarCancelamentoDestinatario(aNotaID, lote, resposta);
  // Registered before and its answer lost: the file is rebuilt from what the key query answers.
  else if (cStat == "573" && SalvarLogsEmDisco)
    RecuperarCancelamentoDestinatario(aNotaID);
  return resposta;
}

void TvizNFCe::GravarCancelamentoDestinatario(const std::string& aNotaID, const std::string& aPedido,
                                              const std::string& aRetorno) {
  // The event is registered whatever happens to its file: a file that fails is reported apart.
  const std::string arquivo = DiretorioXmlDestinatario() + aNotaID + "-caneve.xml";
  try {
    vizXmlCancelamentoDestinatario::TvizXmlOperacaoDestinatario b(
        vizXmlCancelamentoDestinatario::TTipoOperacao::CancelamentoNFCe, DiretorioLogErro());
    // The kind is read from the request itself, so the same method serves a cancellation just sent
    // and one rebuilt from a key query, where only the event's XML is at hand.
    const bool substituicao = aPedido.find("<tpEvento>110112</tpEvento>") != std::string::npos;
    b.Id = (substituicao ? "110112" : "110111") + aNotaID + "01";
    b.Template = LoadTemplate("cancxmlevento_dest.xml");
    b.SetLogPedido(aPedido);
    b.SetLogRetorno(aRetorno);
    const std::string texto = b.Gerar();
    // An empty result writes no file and does not fire OnXmlCanDestinatario. The handler runs
    // after the save, so the file exists when it gets the path. It also runs inside the try, so a
    // standard exception it throws is reported like a failed write.
    if (!rtl::Trim(texto).empty()) {
      vizPaths::ForceDirectories(DiretorioXmlDestinatario());
      rtl::SaveFileBytes(arquivo, texto);
      if (OnXmlCanDestinatario) OnXmlCanDestinatario(arquivo);
    }
  } catch (const std::exception& e) {
    FErroArquivoDestinatario = rtl::Format("Cancelamento homologado, mas o arquivo do destinatário %s não foi "
                                           "gravado: %s",
                                           {arquivo, std::string(e.what())});
    // The exception object is built but not thrown: the cancellation stands, and the caller must
    // still get the service's answer. FErroArquivoDestinatario is how the caller learns of the
    // failed file.
    EvizNFCeXmlDestinatarioException registro(FErroArquivoDestinatario, DiretorioLogErro());
  }
}

void TvizNFCe::RecuperarCancelamentoDestinatario(const std::string& aNotaID) {
  const std::string arquivo = DiretorioXmlDestinatario() + aNotaID + "-caneve.xml";
  // A file that is already there is left alone, and the key query is spared.
  if (vizPaths::FileExists(arquivo)) return;
  try {
    const std::string consulta = ConsultarNF(aNotaID);
    auto& u = ObterUtils();
    std::vector<std::string> procs;
    u.XPathSelectNodes(consulta, "//*[local-name()=\"procEventoNFe\"]", procs);
    // A note can carry other events, so each one is tested for its key, its type and a registered
    // status. The first that passes all three is written and ends the search. If none passes, no
    // file is written and no error is set.
    for (const std::string& proc : procs) {
      std::string evento, retorno, tipo, chave, cStat;
      u.XPathSelectSingleNode(proc, "//*[local-name()=\"evento\"]", evento);
      u.XPathSelectSingleNode(proc, "//*[local-name()=\"retEvento\"]", retorno);
      u.XPathSelectSingleNode(proc, "//*[local-name()=\"evento\"]//*[local-name()=\"tpEvento\"]", tipo, "", true);
      u.XPathSelectSingleNode(proc, "//*[local-name()=\"evento\"]//*[local-name()=\"chNFe\"]", chave, "", true);
      u.XPathSelectSingleNode(proc, "//*[local-name()=\"retEvento\"]//*[local-name()=\"cStat\"]", cStat, "",
                              true);
      if (chave != aNotaID || (tipo != "110111" && tipo != "110112") ||
          (cStat != "135" && cStat != "136" && cStat != "155"))
        continue;
      // Event and answer were cut out of the query's answer, so prefix declarations of its
      // envelope that they don't use are removed first. A write error is handled inside
      // GravarCancelamentoDestinatario and does not reach the catch below.
      GravarCancelamentoDestinatario(aNotaID, SemPrefixosAlheios(evento), SemPrefixosAlheios(retorno));
      return;
    }
  } catch (const std::exception& e) {
    FErroArquivoDestinatario = rtl::Format("O cancelamento já estava registrado, mas o arquivo do destinatário %s "
                                           "não pôde ser refeito pela consulta: %s",
                                           {arquivo, std::string(e.what())});
    EvizNFCeXmlDestinatarioException registro(FErroArquivoDestinatario, DiretorioLogErro());
  }
}

std::string TvizNFCe::CancelarNF(const std::string& aNotaID, const std::string& aNumProtocolo,
                                 const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                 int aSequenciaEvento, const std::string& aFusoHorario, const std::string& aIdLote) {
  CheckConfig();
  // The defaults are filled in before the checks, because ChecarCancelamento validates the offset
  // and would otherwise be given the empty text.
  const std::string lote = aIdLote.empty() ? "1" : aIdLote;
  const std::string fuso = aFusoHorario.empty() ? "-03:00" : aFusoHorario;
  ChecarCancelamento(aNotaID, aNumProtocolo, aJustificativa, aDataHoraEvento, fuso, nullptr);
  // The values are positional and must stay in the order of the template's placeholders. Accents
  // are removed from the justification before it is escaped, so the entities that escaping adds
  // are not touched. The environment is "1" for production and "2" for anything else.
  const std::string evento = rtl::Format(
      LoadTemplate("evento_cancelar.xml"),
      {GerarIdEvento(aNotaID, aSequenciaEvento, kEventoCancelamento), CodigoUFAtual(),
       Ambiente == akProducao ? "1" : "2", CNPJ, aNotaID, DataHoraComFuso(aDataHoraEvento, fuso), "110111",
       std::to_string(aSequenciaEvento), EscapeXml(aNumProtocolo),
       EscapeXml(ObterUtils().DynamicRemoveAccents(aJustificativa, CaracteresRemoverAcentos))});
  return EnviarCancelamento(aNotaID, evento, lote, "ENVIOCANCEVENTO", "caneve");
}

std::string TvizNFCe::CancelarNFSubstituicao(const std::string& aNotaID, const std::string& aNumProtocolo,
                                             const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                             int aSequenciaEvento, const std::string& aFusoHorario,
                                             const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                             const std::string& aNotaIDReferenciada, TTipoAutor aTipoAutor,
                                             const std::string& aIdLote) {
  CheckConfig();
  const std::string lote = aIdLote.empty() ? "1" : aIdLote;
  const std::string fuso = aFusoHorario.empty() ? "-03:00" : aFusoHorario;
  // Passing the referenced key turns on its checks. They leave digits only, which is why it can go
  // into the event below without EscapeXml.
  ChecarCancelamento(aNotaID, aNumProtocolo, aJustificativa, aDataHoraEvento, fuso, &aNotaIDReferenciada);
  // This template takes more values than the ordinary one: the author's organ, the author type and
  // the application version come before the protocol, and the referenced key comes last.
  const std::string evento = rtl::Format(
      LoadTemplate("evento_cancelar_substituicao.xml"),
      {GerarIdEvento(aNotaID, aSequenciaEvento, kEventoSubstituicao), CodigoUFAtual(),
       Ambiente == akProducao ? "1" : "2", CNPJ, aNotaID, DataHoraComFuso(aDataHoraEvento, fuso), "110112",
       std::to_string(aSequenciaEvento), EscapeXml(aOrgaoAutor), TipoAutorToStr(aTipoAutor),
       EscapeXml(aVersaoAplicativo), EscapeXml(aNumProtocolo),
       EscapeXml(ObterUtils().DynamicRemoveAccents(aJustificativa, CaracteresRemoverAcentos)), aNotaIDReferenciada});
  return EnviarCancelamento(aNotaID, evento, lote, "ENVIOCANCEVENTOSUBSTITUICAO", "caneve-sub");
}

// ---- EPEC

std::string TvizNFCe::MontarEventoEPEC(const std::string& aInfNFe, const std::string& aDHEvento) {
  // Builds the unsigned EPEC event of one note. The values are read back from the note's own XML,
  // so the event agrees with the note that will be sent later. Only the event time, the
  // environment and the event Id come from elsewhere.
  vizGov::TvizGovUtils& u = ObterUtils();
  const std::string xml = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + aInfNFe + "</NFe>";
  auto v = [&](const std::string& pai, const std::string& tag) { return Valor(u, xml, pai, tag); };
  // The length alone decides the element: 11 characters give CPF and 14 give CNPJ. Any other
  // length, an empty text included, throws with the message for that party.
  auto documento = [](const std::string& aNumero, const char* aErro, const std::string& aLog) {
    if (aNumero.size() == 11) return "<CPF>" + aNumero + "</CPF>";
    if (aNumero.size() == 14) return "<CNPJ>" + aNumero + "</CNPJ>";
    throw EvizNFCeEventoCheckParams(aErro, aLog);
  };
  const std::string log = DiretorioLogErro();
  std::string emitente = v("emit", "CNPJ");
  if (emitente.empty()) emitente = v("emit", "CPF");
  const std::string idEmit = documento(emitente, "CNPJ/CPF do emitente é inválido", log);
  std::string id;
  u.XPathSelectSingleNode(xml, "//*[local-name()=\"infNFe\"]/@Id", id, vizXmlUtils::kTecNFe, true);
  // The Id attribute is the access key with "NFe" in front, so "NFe3524..." becomes "3524...". The
  // result is checked further down, before it is used in the event.
  const std::string chave = rtl::StringReplace(id, "NFe", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  // The recipient of this note alone: nothing of an earlier note of the lot carries over.
  const std::string ufDest = Presente(aInfNFe, "enderDest") ? v("enderDest", "UF") : "";
  std::string dest;
  // A recipient abroad has no CNPJ or CPF to check, so this case comes first and writes an empty
  // idEstrangeiro.
  if (rtl::UpperCase(ufDest) == "EX") {
    dest = "<idEstrangeiro></idEstrangeiro>";
  } else if (Presente(aInfNFe, "dest")) {
    std::string doc = v("dest", "CNPJ");
    if (doc.empty()) doc = v("dest", "CPF");
    dest = documento(doc, "CNPJ/CPF do destinatário é inválido", log);
    const std::string ie = v("dest", "IE");
    // The state registration is written only for a recipient with a CNPJ, and not when it is empty
    // or reads ISENTO in any letter case.
    if (doc.size() == 14 && !ie.empty() && rtl::UpperCase(ie) != "ISENTO") dest += "<IE>" + ie + "</IE>";
  }
  // The group requires the recipient's state: a recipient without an address is left out rather
  // than sent with an empty UF that the layout refuses.
  const std::string grupoDest =
      dest.empty() || ufDest.empty() ? "" : "<dest><UF>" + ufDest + "</UF>" + dest + "</dest>";
  if (rtl::Trim(chave).empty()) throw EvizNFCeEventoException("Chave da NFC-e está vazia.", log);
  if (!rtl::IsDigits(chave)) throw EvizNFCeEventoException("Chave da NFC-e deve conter apenas números.", log);
  if (chave.size() != 44) throw EvizNFCeEventoException("Chave da NFC-e deve conter exatamente 44 dígitos.", log);
  // The sequence number is fixed at 1 for an EPEC. The values are positional, as in the
  // cancellation templates. An empty grupoDest leaves the recipient out of the event.
  return rtl::Format(LoadTemplate("evento_epec.xml"),
                     {GerarIdEvento(chave, 1, kEventoEPEC), v("ide", "cUF"), Ambiente == akProducao ? "1" : "2",
                      idEmit, chave, EscapeXml(aDHEvento), CodigoUF(v("enderEmit", "UF")), v("ide", "dhEmi"),
                      v("ide", "tpNF"), v("emit", "IE"), grupoDest, v("ICMSTot", "vNF"), v("ICMSTot", "vICMS")});
}

std::string TvizNFCe::MontarEPEC(const std::string& aIdLote, const std::string& aXmlEnvio,
                                 const std::string& aDHEvento) {
  using E = EvizNFCeEventoException;
  const std::string log = DiretorioLogErro();
  // These checks stand outside the try, so their messages reach the caller as written and not
  // inside the general message about building the XML. An empty aIdLote is allowed here;
  // AssinarEPEC later puts "1" in its place.
  if (rtl::Trim(aDHEvento).empty()) throw E("Data/Hora do evento não pode ser vazio.", log);
  if (rtl::Trim(aXmlEnvio).empty()) throw E("Xml de envio não pode ser vazio.", log);
  if (!aIdLote.empty() && !rtl::IsDigits(aIdLote)) throw E("idLote deve conter apenas números.", log);
  if (rtl::Trim(CNPJ).empty()) throw E("Favor preencher CNPJ.", log);
  if (!rtl::IsDigits(CNPJ)) throw E("CNPJ deve conter apenas números.", log);
  if (CNPJ.size() != 14) throw E("CNPJ deve conter exatamente 14 dígitos.", log);
  if (!ValidarDataHoraEvento(aDHEvento)) throw E("Data/Hora do evento inválida", log);
  try {
    const std::string envio = LoadTemplate("envio_epec.xml");
    const std::string texto = ObterUtils().IsValidXml(aXmlEnvio) ? aXmlEnvio : "<r>" + aXmlEnvio + "</r>";
    std::string eventos;
    // The notes in the NF-e namespace, or bare.
    const bool ns = !SelecionarNosXml(0, texto, "infNFe", true).empty();
    int n = 0;
    // The empty text returned past the last note ends the loop, and n is then the number of notes
    // found. With two notes it reads index 0 and 1, gets nothing at 2 and leaves n at 2.
    for (std::string inf; !(inf = SelecionarNosXml(n, texto, "infNFe", ns)).empty(); ++n) {
      try {
        eventos += MontarEventoEPEC(inf, aDHEvento);
      } catch (const std::exception& e) {
        // One note that cannot be built stops the whole lot, so no lot goes out with a note
        // silently left out. This type is rethrown unchanged below, which keeps the message from
        // being wrapped twice.
        throw EvizNFCeEventoCheckParams(
            std::string("Não foi possível montar o EPEC da nota porque o xml de entrada é inválido. Erro: ") + e.what(),
            log);
      }
    }
    if (n == 0) throw E("Xml inválido para montar o evento EPEC.", log);
    return rtl::Format(envio, {aIdLote, eventos});
  } catch (const EvizNFCeEventoCheckParams&) {
    throw;
  } catch (const std::exception& e) {
    throw E::CreateFmt("Um problema foi encontrado durante a geração do XML de evento EPEC: \"%s\"",
                       {std::string(e.what())}, log);
  }
}

std::string TvizNFCe::AssinarEPEC(const std::string& aXMLEpec) {
  const std::string log = DiretorioLogErro();
  if (rtl::Trim(aXMLEpec).empty()) throw EvizNFCeEventoException("Xml para assinar não pode ser vazio.", log);
  try {
    // AssinarEvento returns only the events, without the lot around them. That is why the lot
    // number is read from the input and the envelope is built again around the signed events.
    const std::string assinados = AssinarEvento(aXMLEpec);
    std::string idLote = GetValueTag("idLote", aXMLEpec);
    if (idLote.empty()) idLote = "1";
    return rtl::Format(LoadTemplate("envio_epec.xml"), {idLote, assinados});
  } catch (const EvizSignatureException&) {
    throw;
  } catch (const EvizCertStoreException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizNFCeEventoException::CreateFmt(
        "Um problema foi encontrado durante a geração do XML de evento EPEC: \"%s\"", {std::string(e.what())}, log);
  }
}

std::string TvizNFCe::EnviarEPEC(const std::string& aXmlEPECAssinado) {
  const std::string log = DiretorioLogErro();
  FErroArquivoDestinatario.clear();
  // A KB here is 1000 bytes and the limit itself is still accepted: with a limit of 500, a text of
  // 500000 bytes passes and one of 500001 bytes is refused.
  const double kb = static_cast<double>(aXmlEPECAssinado.size()) / 1000.0;
  if (kb > MaxSizeLoteEnvio)
    throw EvizNFCeMaxSizeException::CreateFmt("O Lote possui %s KB ultrapassando o limite de %s KB.",
                                              {rtl::FloatToStr(kb), std::to_string(MaxSizeLoteEnvio)}, log);
  if (!IsSignedXml(aXmlEPECAssinado)) throw EvizNFCeEventoInvalidSigner("A nota não possui assinatura", log);
  // If removing the XML header leaves nothing, the text is used as it came.
  const std::string texto = RemoveHeaderXml(aXmlEPECAssinado).empty() ? aXmlEPECAssinado
                                                                      : RemoveHeaderXml(aXmlEPECAssinado);
  if (ValidarEsquemaAntesEnvio) ValidarEsquema(texto, "ENVIOEPEC");
  vizGov::TvizGovUtils& u = ObterUtils();
  u.SetSaveLogToFile(SalvarLogsEmDisco);
  // The lot number, not a note key, names the log entries, because one lot can hold the events of
  // several notes.
  const std::string idLote = GetValueTag("idLote", texto);
  u.Log(texto, "epec-env", idLote, u.GetLogFileName("epec-env", idLote), DiretorioLog());
  const std::string raiz = vizNFe::RaizWsdlNFe();
  const std::string acao = ObterValorServidor("SoapActionEvento", raiz + "RecepcaoEvento/nfeRecepcaoEvento");
  const std::string tag = ObterValorServidor("ResultTagEvento", "nfeRecepcaoEventoResult");
  const std::string ns = ObterValorServidor("TargetNamespaceEvento", raiz + "RecepcaoEvento");
  const std::string envelope = rtl::Format(LoadTemplate("pedido_envia_epec.soap"), {CodigoUFAtual(), texto});
  const std::string resposta = ObterGov().PostSOAP(ObterUrlServico("NfeRecepcaoEPEC"), envelope, acao, tag, ns);
  u.Log(resposta, "epec-ret", idLote, "", DiretorioLog());
  // The path goes through retEvento and infEvento, so the status read is that of the event and not
  // the one the answer gives for the lot as a whole.
  std::string cStat;
  u.XPathSelectSingleNode(resposta,
                          "//*[local-name()=\"retEvento\"]/*[local-name()=\"infEvento\"]/*[local-name()=\"cStat\"]",
                          cStat, vizXmlUtils::kTecNFe, true);
  // Only 136 leads to the recipient file. With any other status the answer is returned as it is,
  // and the caller has to read the reason there.
  if (cStat == "136") {
    std::string chave, id;
    u.XPathSelectSingleNode(resposta, "//*[local-name()=\"chNFe\"]", chave, vizXmlUtils::kTecNFe, true);
    // The event Id is taken from the signed lot that was sent, while the key that names the file
    // comes from the answer.
    u.XPathSelectSingleNode(texto, "//*[local-name()=\"infEvento\"]/@Id", id, vizXmlUtils::kTecNFe, true);
    const std::string arquivo = DiretorioXmlDestinatario() + chave + "-epec.xml";
    try {
      vizEventosXML::TvizEventosXmlDestinatario b(vizEventosXML::TFamiliaEventos::NFCe, log);
      b.Template = LoadTemplate("evento_dest.xml");
      b.IdEvento = id;
      b.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
      b.DiretorioLog = DiretorioLog();
      b.LogEnvio = texto;
      b.LogConsRec = vizEventosXML::TvizEventosXMLUtils::Eventos_DesenveloparSOAP(resposta);
      b.SalvarComo = arquivo;
      b.GerarXmlDestinatario();
    } catch (const std::exception& e) {
      // The EPEC is already registered at this point, so a failed file is reported in
      // FErroArquivoDestinatario, and the exception object is built without being thrown. The
      // answer still reaches the caller.
      FErroArquivoDestinatario = rtl::Format("EPEC registrado, mas o arquivo do destinatário %s não foi gravado: %s",
                                             {arquivo, std::string(e.what())});
      EvizNFCeXmlDestinatarioException registro(FErroArquivoDestinatario, log);
    }
  }
  return resposta;
}

// Empty values are tested before the length, so a missing date and a malformed one raise different
// exception types.
void TvizNFCe::ValidarProtocoloEPEC(const std::string& aProtEPEC, const std::string& aDataHoraEPEC) {
  const std::string log = DiretorioLogErro();
  if (aProtEPEC.empty())
    throw EvizNFCeEpecProtocoVazioException("Número de Protocolo do EPEC não foi informado", log);
  if (aDataHoraEPEC.empty()) throw EvizNFCeEpecDataHoraVazioException("Data Hora do EPEC não foi informado", log);
  // Only the length is tested: 2024-05-10T14:30:00-03:00 has 19 characters for date and time and 6
  // for the offset, 25 in all. A time without its offset is therefore refused.
  if (aDataHoraEPEC.size() != 25)
    throw EvizNFCeEpecDataHoraInvalidaException(
        "Data Hora do EPEC está em um formato inválido. Formato correto: YYYY-MM-DDThh:mm:ss-XX:XX", log);
}

}  // namespace vizNFCe
