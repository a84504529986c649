/*
 * Turns a fiscal event on a CT-e (cancellation, correction letter, multimodal, disagreement, EPEC)
 * into signed XML, sends it and keeps the result. An event starts as a detail fragment,
 * MontarXmlEvento sets it in the infEvento template, AssinarEvento wraps and signs that, and
 * Enviar posts it and unwraps the answer. EnviarAssinado adds schema validation before the send
 * and the recipient's file after it, while EPEC has a send path of its own. Templates are filled
 * by position, so the order of values is part of the contract with the template files.
 * VersaoManualCustom and Local() are shared state that picks templates, envelopes and formats, and
 * both must be right before the first step.
 */
#include "fiscalkit/cte_mdfe/TvizCTeEventos.h"

#include <algorithm>
#include <charconv>

#include "fiscalkit/cte_mdfe/TvizCCeCTeDatasetX.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

namespace {

// Compares bytes with ASCII digits, so no locale takes part and punctuation, spaces and accented
// letters fail. A key of 44 digits passes for 44; the same key with a trailing blank has size 45
// and fails.
bool SoDigitos(const std::string& s, std::size_t aTamanho) {
  return s.size() == aTamanho && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}


// Returns -1 for text that is empty, out of int range or followed by anything but blanks, so
// callers can test for a bad code without an exception. Leading zeros do not count: "1", "01" and
// "001" are all 1, which EventoRegistrado relies on to compare sequences.
int Numero(const std::string& s) {
  int v = -1;
  const std::string t = rtl::Trim(s);
  const auto [fim, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Without the test on fim, "3x" would pass as 3, because from_chars stops quietly at the first
  // character it cannot use.
  return ec == std::errc() && fim == t.data() + t.size() ? v : -1;
}

// The markup of the first element of that local name, declaring the CT-e namespace itself when
// it inherited it; empty when there is none or the text is no XML.
std::string PrimeiroElemento(const std::string& aXml, const std::string& aNome, const std::string& aNs) {
  try {
    const xml::Document doc = xml::Document::Parse(aXml);
    // local-name() finds the element whatever namespace it is in. The name is pasted into the
    // XPath, so callers pass fixed element names, not input.
    const xml::Node n = doc.SelectSingleNode("//*[local-name()='" + aNome + "']");
    if (!n) return "";
    std::string m = n.Markup();
    const std::size_t fimTag = m.find('>');
    // Markup cut out of its parent can lose a declaration that stood on an ancestor. The search
    // stops at the end of the opening tag, so a declaration on a child is not mistaken for the
    // element's own. The insertion point is the bracket plus the name: offset 10 for eventoCTe.
    if (n.NamespaceUri() == aNs && m.substr(0, fimTag).find("xmlns=") == std::string::npos)
      m.insert(1 + aNome.size(), " xmlns=\"" + aNs + "\"");
    return m;
  } catch (const std::exception&) {
    return "";
  }
}

// A log reference (a full path, a file of the log folder) or the XML itself.
std::string LerLog(const std::string& aLog, const std::string& aDiretorioLog) {
  const std::string t = rtl::Trim(aLog);
  if (!t.empty() && t[0] == '<') return t;
  // A path that exists as given wins over the log folder. The two parts are joined with nothing
  // between them, so the folder must come with its final separator.
  const std::string caminho = vizPaths::FileExists(t) ? t : aDiretorioLog + t;
  return rtl::Trim(vizPaths::LoadFromFile(caminho));
}

// The file tag of a kind; the delivery-failure kinds have theirs here.
std::string TagEvento(TEventoKind aTipo) {
  if (aTipo == vizCTeUtils::ekInsucessoEntrega) return "inent";
  if (aTipo == vizCTeUtils::ekCancelamentoInsucessoEntrega) return "caninent";
  return TvizCTEUtils::TipoEventoToStr(aTipo);
}

}  // namespace

// ---- TvizEventos

// The pattern's "%s" filled in order; a pattern with a different number of slots is a fault of
// the template, not of the caller. The values are put in as they are (no "%" in them is read).
std::string TvizEventos::PreencherModelo(const std::string& aPadrao, const std::vector<std::string>& aValores, const std::string& aLog) {
  std::string r;
  std::size_t i = 0, p = 0;
  // Each turn copies the text before the slot and then one value, and p moves past the slot. With
  // the pattern "a%sb" and the value "x", q is 1, r becomes "ax", p becomes 3, and the last line
  // adds "b".
  for (std::size_t q; (q = aPadrao.find("%s", p)) != std::string::npos; p = q + 2) {
    // The test comes before aValores[i++], so a template with too many slots raises an error
    // instead of reading past the end of the list.
    if (i == aValores.size()) throw EvizCTeTemplateNotFoundException("Modelo de evento com campos a mais", aLog);
    r += aPadrao.substr(p, q - p) + aValores[i++];
  }
  if (i != aValores.size()) throw EvizCTeTemplateNotFoundException("Modelo de evento com campos a menos", aLog);
  return r + aPadrao.substr(p);
}

TvizEventos::TvizEventos() { PreencherListaEstados(); }

void TvizEventos::PreencherListaEstados() {
  PreencherEstadosIBGE();
}

// The Id is "ID", type, key and sequence, the sequence filled with zeros to 3 digits in vm400 and
// 2 in the others. Sequence "1" with a key of 44 gives 2 + 6 + 44 + 3 = 55 characters in vm400 and
// 54 before. A longer sequence is kept whole, not cut.
std::string TvizEventos::GerarIdEvento(const std::string& aChaveCTe, const std::string& aTpEvento,
                                       const std::string& aSeqEvento, TVersaoManualCTe aVersao) {
  std::string seq = rtl::Trim(aSeqEvento);
  const std::size_t digitos = aVersao == vizCTeUtils::vm400 ? 3 : 2;
  if (seq.size() < digitos) seq.insert(0, digitos - seq.size(), '0');
  return "ID" + aTpEvento + aChaveCTe + seq;
}

std::string TvizEventos::AjustarAssinatura(const std::string& aXml) {
  return vizNFe::TvizEventos::LimparEspacosAssinatura(aXml);
}

std::string TvizEventos::RemoverCabecalhoXml(const std::string& aXml) {
  std::string xml = AjustarAssinatura(aXml);
  // 21 is the length of exactly this declaration. One that also names an encoding does not match
  // and stays in the text.
  if (const auto d = xml.find("<?xml version=\"1.0\"?>"); d != std::string::npos) xml.erase(d, 21);
  return rtl::StringReplace(xml, "\r\n", "", rtl::rfReplaceAll);
}

// Ends in a separator because ObterArquivoEsquema and GerarXMLCCeporTX2 append a file name to it
// directly.
std::string TvizEventos::DiretorioEsquemasVersao() const { return DiretorioEsquemas() + VersaoManualStr() + "/"; }

// ---- TvizCTeEventos

TvizCTeEventos::TvizCTeEventos(vizGov::TvizGovX* aGov, vizGov::TvizGovUtils* aUtils) : FGov(aGov), FUtils(aUtils) {
  // The version chosen here holds until a caller changes it. It decides the Id width, the date
  // format, the number of envelope slots, the service name and the name of the taker group, so
  // change it between events, not between building and sending one.
  VersaoManualCustom = vizCTeUtils::vm400;
}

// A plain name is read from the version's folder for the current Local(). One starting with ".."
// leaves the state's folder: "..\EPEC\envioEvento.xml" loses its two dots and becomes the version
// followed by "\EPEC\envioEvento.xml", the same for all states.
std::string TvizCTeEventos::CarregarTemplateEvento(const std::string& aNome) {
  if (rtl::StartsStr("..", aNome)) return LoadTemplate(VersaoManualStr() + aNome.substr(2));
  return LoadTemplate(VersaoManualStr() + "\\" + Local() + "\\" + aNome);
}

// The six states listed give "35" and any other name in FLocalList gives "43"; case does not
// matter. An empty or unknown state gives an empty string.
std::string TvizCTeEventos::ObterOrgaoEPEC(const std::string& aUF) const {
  static const std::vector<std::string> k35 = {"AP", "MG", "PR", "PE", "RS", "RR"};
  const std::string uf = rtl::UpperCase(aUF);
  if (std::find(k35.begin(), k35.end(), uf) != k35.end()) return "35";
  return !uf.empty() && FLocalList.IndexOfName(uf) >= 0 ? "43" : "";
}

// Fills the infEvento template, still unsigned. aXmlCTe is read for EPEC alone, where issuer and
// key come from the CT-e and aChave is ignored; the other events pass it empty and use CNPJ and
// aChave.
std::string TvizCTeEventos::MontarXmlEvento(const std::string& aXmlCTe, const std::string& aDetEvento,
                                            const std::string& aChave, const std::string& aTpEvento,
                                            const std::string& aDataHoraEvento, const std::string& aSeqEvento) {
  std::string detalhe = rtl::Trim(aDetEvento);
  const bool epec = aTpEvento == "110113";
  std::string orgao = GetLocalCode(), cnpj = CNPJ, chave = aChave;
  if (epec) {
    orgao = ObterOrgaoEPEC(Local());
    cnpj = vizCTeUtils::GetValueTagFilho("emit", "CNPJ", aXmlCTe);
    chave = TvizCTEUtils::ExtrairChaveCTe(aXmlCTe);
  } else if (aTpEvento == "610111") {
    // For this type the organ is the first two digits of the key, whatever Local() is: a key
    // starting with 31 gives "31".
    orgao = rtl::Trim(aChave.substr(0, 2));
  }
  vizXmlUtils::TvizCTeXmlUtils utils;
  // EPEC takes its envelope from the folder common to all states, the others from the folder of
  // Local().
  const std::string padrao = utils.CompressXML(CarregarTemplateEvento(epec ? "..\\EPEC\\envioEvento.xml" : "envioEvento.xml"));
  const std::string dataHora =
      VersaoManualCustom < vizCTeUtils::vm300
          ? vizEventosXML::cte::TvizEventosXMLUtils::FormataDataHoraEvento(aDataHoraEvento)
          : vizEventosXML::cte::TvizEventosXMLUtils::FormataDataHoraEventoV300(aDataHoraEvento, DiretorioLogErro());
  // These states' services want the detail of these events without its namespace declaration.
  static const std::vector<std::string> kSemNamespace = {"110180", "610110", "110181", "610111", "110190", "110191"};
  const std::string uf = rtl::UpperCase(Local());
  if ((uf == "SP" || uf == "AP" || uf == "PE" || uf == "RR") &&
      std::find(kSemNamespace.begin(), kSemNamespace.end(), aTpEvento) != kSemNamespace.end()) {
    const std::string declaracao = " xmlns=\"" + GetNameSpace() + "\"";
    // Removes the first declaration alone, and just when it is written with one blank before it
    // and double quotes. It has to happen here, before signing, as the signature covers the
    // detail.
    if (const auto p = detalhe.find(declaracao); p != std::string::npos) detalhe.erase(p, declaracao.size());
  }
  // PreencherModelo checks how many values there are, not which is which: two swapped values would
  // fill the template without an error. The sequence goes into its own field as received, while
  // the Id carries it padded. The detail is markup already and must not be escaped.
  return TvizEventos::PreencherModelo(padrao,
                   {GerarIdEvento(chave, aTpEvento, aSeqEvento), orgao, AmbienteToStr(), cnpj, chave, dataHora,
                    aTpEvento, aSeqEvento, TvizCTEUtils::GetVersaoManualXML(VersaoManualCustom), detalhe},
                   DiretorioLogErro());
}

// Expects a filled infEvento, sets it in the template named, signs it and returns compact text
// ready to be put in an envelope. Nothing may edit the text between signing and sending beyond the
// clean-up done here.
std::string TvizCTeEventos::AssinarEvento(const std::string& aXml, const std::string& aTemplate,
                                          bool aRemoverAcentos) {
  CheckCertificate();
  // Accents have to go before signing, since a letter changed later would no longer match the
  // digest. EnviarDesacordo passes false and so keeps them.
  const std::string texto = aRemoverAcentos ? GetUtils().DynamicRemoveAccents(aXml, CaracteresRemoverAcentos) : aXml;
  vizXmlUtils::TvizCTeXmlUtils utils;
  // The infEvento is already XML whose values were escaped when filled in: escaping it whole
  // again would turn its markup into text.
  const std::string xml =
      TvizEventos::PreencherModelo(utils.CompressXML(CarregarTemplateEvento(aTemplate)),
                {TvizCTEUtils::GetVersaoManualXML(VersaoManualCustom), texto, ""}, DiretorioLogErro());
  // The element signed is the one whose Id the infEvento carries, whatever its length.
  const std::string marca = "<infEvento Id=\"";
  const auto p = xml.find(marca);
  // When the mark is absent fim takes the same npos as p, so the single test below covers both a
  // missing Id and one without a closing quote. The mark is matched literally: Id must be the
  // first attribute, in double quotes.
  const auto fim = p == std::string::npos ? p : xml.find('"', p + marca.size());
  if (fim == std::string::npos)
    throw EvizCTeSignatureException("Campo Id não encontrado para o Evento", DiretorioLogErro());
  // The mark has 15 characters. If it starts at 100 and the closing quote is at 170, the Id has
  // 170 - 100 - 15 = 55 characters.
  const std::string id = xml.substr(p + marca.size(), fim - p - marca.size());
  // The signer belongs to the shared Gov object, so the element is set for each signing rather
  // than trusted from an earlier use.
  GetGov().Signer.ElementToSign = "infEvento";
  std::string assinado;
  try {
    assinado = GetGov().SignXmlById(xml, id);
  } catch (const std::exception& e) {
    throw EvizCTeSignatureException(e.what(), DiretorioLogErro());
  }
  // The result goes inside a SOAP envelope, and XML allows a declaration nowhere but at the very
  // start of a document.
  return utils.CompressXML(RemoverCabecalhoXml(assinado));
}

// Tells apart text that cannot be read (XML invalid) from text that reads well but has no
// Signature content. It looks for the presence of a signature and does not verify its value.
void TvizCTeEventos::ChecarAssinatura(const std::string& aXml) {
  bool assinado = false;
  try {
    assinado = !rtl::Trim(GetUtils().GetValueTag("Signature", aXml)).empty();
  } catch (const std::exception&) {
    throw EvizCTeXMLInvalidoException("XML inválido", DiretorioLogErro());
  }
  if (!assinado) throw EvizCTeSignatureException("O conhecimento de transporte não possui assinatura", DiretorioLogErro());
}

std::string TvizCTeEventos::ObterArquivoEsquema(const std::string& aComando) {
  const std::string pasta = DiretorioEsquemasVersao();
  // The name set in MappingFileName is taken relative to the version's schema folder, with
  // MappingCte.txt when none is set.
  return EsquemaMapeado(pasta, pasta + (MappingFileName().empty() ? "MappingCte.txt" : MappingFileName()), aComando);
}

std::string TvizCTeEventos::TransmitirEvento(const std::string& aXml) {
  const bool v4 = VersaoManualCustom == vizCTeUtils::vm400;
  const std::string modelo = CarregarTemplateEvento("envioEventoCT_soap.xml");
  // The vm400 envelope has one slot, for the event; the earlier ones have three, for the state
  // code, the version and the event. Sending one layout to the template of the other makes
  // PreencherModelo throw before anything is posted.
  const std::string envelope =
      v4 ? TvizEventos::PreencherModelo(modelo, {aXml}, DiretorioLogErro())
         : TvizEventos::PreencherModelo(modelo,
                     {vizEventosXML::cte::TvizEventosXMLUtils::GetCodeUF(Local()),
                      TvizCTEUtils::GetVersaoManualXML(VersaoManualCustom), aXml},
                     DiretorioLogErro());
  // Address, action namespace and envelope all follow the same v4 flag and have to change
  // together.
  const std::string url = GetWSAddress(v4 ? "CTeRecepcaoEventoV4" : "CTeRecepcaoEvento");
  return GetGov().PostSOAP(url, envelope, GetNameSpace() + (v4 ? "/wsdl/CTeRecepcaoEventoV4" : "/wsdl/CteRecepcaoEvento"),
                           "cteRecepcaoEventoResult", GetNameSpace());
}

std::string TvizCTeEventos::EventoRegistrado(const std::string& aChave, const std::string& aTpEvento,
                                             const std::string& aSeqEvento) {
  // The query is a callback set by the owner; without it there is nothing to look in and the
  // result is empty.
  if (!ConsultarChave) return "";
  // Stays outside the try on purpose of the caller's contract: a failed query must reach Enviar,
  // which reports it differently from a query that answered without the event.
  const std::string situacao = ConsultarChave(aChave);
  try {
    const xml::Document doc = xml::Document::Parse(situacao);
    for (const xml::Node& ret : doc.SelectNodes("//*[local-name()='retEventoCTe']")) {
      const xml::Node inf = ret.Child("infEvento");
      if (!inf) continue;
      const std::string cStat = inf.Child("cStat").Text();
      // Key, type and sequence must all match, the sequence as a number, so a record with "001"
      // answers for an event sent with "1". A record with another cStat does not count as
      // registered.
      if (inf.Child("chCTe").Text() == aChave && inf.Child("tpEvento").Text() == aTpEvento &&
          Numero(inf.Child("nSeqEvento").Text()) == Numero(aSeqEvento) && (cStat == "135" || cStat == "136")) {
        std::string m = ret.Markup();
        // 13 is the length of the opening bracket plus retEventoCTe. The declaration is added
        // because the element may have inherited it from the query's answer.
        if (m.substr(0, m.find('>')).find("xmlns=") == std::string::npos)
          m.insert(13, " xmlns=\"" + GetNameSpace() + "\"");
        return m;
      }
    }
  } catch (const std::exception&) {
  }
  return "";
}

// Logs the request before sending, so a lost answer still leaves a trace of what went out.
// aLogRetorno is filled when there is an answer, be it the service's own or the record found by
// the query.
std::string TvizCTeEventos::Enviar(const std::string& aAssinado, const std::string& aChave,
                                   const std::string& aTpEvento, const std::string& aSeqEvento,
                                   std::string& aLogEnvio, std::string& aLogRetorno) {
  aLogEnvio = Log(aAssinado, "ped-eve", aChave, GerarNomeArquivoLog("ped-eve", aChave));
  std::string resposta;
  try {
    // Posting and unwrapping share one try: an answer that arrives but cannot be unwrapped is as
    // uncertain as none, and both go to the query by key.
    resposta = vizEventosXML::cte::TvizEventosXMLUtils::Eventos_DesenveloparSOAP(TransmitirEvento(aAssinado));
  } catch (const std::exception& e) {
    // The answer was lost or unreadable: the state may have registered the event all the same.
    // Its record is the answer; without one the event is not registered and may be sent again.
    const std::string falha = e.what();
    try {
      resposta = EventoRegistrado(aChave, aTpEvento, aSeqEvento);
    } catch (const std::exception& c) {
      throw EvizCTeEventosException::CreateFmt(
          "Evento %s do CT-e %s sem resposta do serviço (%s); a consulta pela chave também falhou (%s): consulte o "
          "CT-e antes de enviar o evento de novo",
          {aTpEvento, aChave, falha, c.what()}, DiretorioLogErro());
    }
    if (resposta.empty())
      throw EvizCTeEventosException::CreateFmt(
          "Evento %s do CT-e %s sem resposta do serviço (%s); a consulta pela chave não o encontrou registrado",
          {aTpEvento, aChave, falha}, DiretorioLogErro());
  }
  // A recovered record is logged and returned like a direct answer, so callers need no separate
  // path for it.
  aLogRetorno = Log(resposta, "eve", aChave, GerarNomeArquivoLog("eve", aChave));
  return resposta;
}

// Checks the input, then builds and signs the cancellation without sending it. The checks come
// first so that bad input fails before any template or certificate is touched.
std::string TvizCTeEventos::MontarEventoCancelamento(const std::string& aChave, const std::string& aNumProtocolo,
                                                     const std::string& aJustificativa,
                                                     const std::string& aDataHoraEvento,
                                                     const std::string& aSequenciaEvento) {
  const std::string log = DiretorioLogErro();
  if (!SoDigitos(aChave, 44)) throw EvizCTeCheckParams("A chave do CTe deve possuir exatamente 44 digitos", log);
  if (!SoDigitos(aNumProtocolo, 15))
    throw EvizCTeCheckParams("Número do protocolo deve conter exatamente 15 digitos", log);
  const std::size_t n = rtl::Utf8Length(aJustificativa);
  // Both limits are included: 15 and 255 characters pass, 14 and 256 do not.
  if (n < 15 || n > 255) throw EvizCTeCheckParams("A Justificativa deve conter entre 15 e 255 caracteres", log);
  // AssinarEvento would drop the accents silently; refusing them here keeps the signed reason
  // equal to the one the caller gave.
  if (aJustificativa != vizCTeUtils::RemoverAcentos(aJustificativa))
    throw EvizCTeCheckParams::CreateFmt("Justificativa não pode conter acentos: %s", {aJustificativa}, log);
  vizXmlUtils::TvizCTeXmlUtils utils;
  const std::string detalhe =
      TvizEventos::PreencherModelo(utils.CompressXML(CarregarTemplateEvento("enviocancelamentoevento.xml")),
                {aNumProtocolo, vizEventosXML::TvizEventosXMLUtils::EscapeXml(aJustificativa)}, log);
  const std::string evento = AssinarEvento(
      MontarXmlEvento("", detalhe, aChave, "110111", aDataHoraEvento, aSequenciaEvento), "assinarEvento.xml", true);
  // Validation runs on the signed text, the form that will be sent.
  if (ValidarEsquemaAntesEnvio) ValidarXML(evento, GetNameSpace(), ObterArquivoEsquema("EVENTO"));
  return evento;
}

// Goes straight to Enviar, so no recipient file is written here. The two log references go back to
// the caller, and GerarXMLEventoDestinatario accepts them. Enviar must get the same sequence that
// was signed, or the query after a lost answer would look for another event.
std::string TvizCTeEventos::CancelarCTEvento(const std::string& aChave, const std::string& aNumProtocolo,
                                             const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                             const std::string& aSequenciaEvento, std::string& aLogEnvio,
                                             std::string& aLogRetorno) {
  const std::string evento =
      MontarEventoCancelamento(aChave, aNumProtocolo, aJustificativa, aDataHoraEvento, aSequenciaEvento);
  return Enviar(evento, aChave, "110111", aSequenciaEvento, aLogEnvio, aLogRetorno);
}

void TvizCTeEventos::ChecarChave(const std::string& aChave) {
  if (!SoDigitos(aChave, 44))
    throw EvizCTeCheckParams("A chave do CTe deve possuir exatamente 44 números", DiretorioLogErro());
}

// Here aXmlEvento is just the event's detail, and the infEvento is built around it. The overload
// below takes a complete infEvento instead.
std::string TvizCTeEventos::EnviarCCe(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                      const std::string& aNumSeqEvento, const std::string& aXmlEvento) {
  return EnviarEvento(aChaveCTe, aDataHoraEvento, "110110", aNumSeqEvento, aXmlEvento);
}

std::string TvizCTeEventos::EnviarCCe(const std::string& aXmlEvento) {
  const std::string evento = AssinarEvento(aXmlEvento, "assinarEvento.xml", true);
  ChecarAssinatura(evento);
  // Key and sequence are read back from the signed text, so the logs and a possible query by key
  // refer to the event actually sent.
  return EnviarAssinado(evento, vizCTeUtils::GetValueTag("chCTe", evento), "110110",
                        vizCTeUtils::GetValueTag("nSeqEvento", evento));
}

std::string TvizCTeEventos::GerarXMLCCeporTX2(const std::string& aTX2File) {
  TvizCCeCTeDatasetX ds;
  ds.Versao = VersaoManualStr();
  ds.ConfigSection = "ENVIAR";
  // The mapping: an existing file as set, else its name (or the default) in the version's folder.
  const std::string mapa = MappingFileNameCCe();
  // With no separator in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is the name. A path "maps/Meu.txt" gives "Meu.txt".
  const std::string nome = mapa.empty() ? "MappingCCeCTe.txt" : mapa.substr(mapa.find_last_of("/\\") + 1);
  ds.MappingFileName = !mapa.empty() && vizPaths::FileExists(mapa)
                           ? mapa
                           : GetUtils().ExpandPath(DiretorioEsquemasVersao()) + nome;
  try {
    ds.CreateDatasets();
    ds.LoadFromTx2(aTX2File);
    return ds.LoteCCe();
  } catch (const EvizCTeException&) {
    // The library's own errors keep their type; other failures become a correction letter error
    // with the same message.
    throw;
  } catch (const std::exception& e) {
    throw EvizCTeCCeException(e.what(), DiretorioLogErro());
  }
}

std::string TvizCTeEventos::EnviarEvento(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                         const std::string& aTpEvento, const std::string& aNumSeqEvento,
                                         const std::string& aXmlEvento) {
  return EnviarPorChave(aChaveCTe, aDataHoraEvento, aTpEvento, aNumSeqEvento, aXmlEvento, true);
}

// Returns an unsigned infEvento, which EnvioMultimodalEvento then signs and sends.
std::string TvizCTeEventos::GerarXMLEventoMultimodal(const std::string& aChave, const std::string& aRegistro,
                                                     const std::string& aNumDocumento,
                                                     const std::string& aDataHoraEvento,
                                                     const std::string& aSequenciaEvento) {
  ChecarChave(aChave);
  const std::size_t n = rtl::Utf8Length(aRegistro);
  if (n < 15 || n > 1000)
    throw EvizCTeCheckParams("O campo Registro deve conter entre 15 e 1000 caracteres", DiretorioLogErro());
  // Only the upper limit is tested, because an empty document number is accepted and its element
  // removed further down.
  if (rtl::Utf8Length(aNumDocumento) > 44)
    throw EvizCTeCheckParams("O campo NumDocumento deve conter entre 1 e 44 digitos", DiretorioLogErro());
  // 25 is 10 for the date, 1 for the T, 8 for the time and 6 for the offset, as in
  // "2024-01-31T10:20:30-03:00". The length is tested, not the content.
  if (aDataHoraEvento.size() != 25)
    throw EvizCTeCheckParams("O campo Data e Hora do evento deve ter o formato: \"yyyy-mm-dd\"T\"hh:nn:ss-ff:ff\" "
                             "onde o \"ff:ff\" é o fuso horário",
                             DiretorioLogErro());
  vizXmlUtils::TvizCTeXmlUtils utils;
  std::string detalhe = PreencherModelo(
      utils.CompressXML(CarregarTemplateEvento("enviomultimodalevento.xml")),
      {vizEventosXML::TvizEventosXMLUtils::EscapeXml(aRegistro), vizEventosXML::TvizEventosXMLUtils::EscapeXml(aNumDocumento)},
      DiretorioLogErro());
  // The document is optional: without one its element goes out, not empty.
  if (aNumDocumento.empty()) detalhe = rtl::StringReplace(detalhe, "<nDoc></nDoc>", "", rtl::rfReplaceAll);
  return MontarXmlEvento("", detalhe, aChave, "110160", aDataHoraEvento, aSequenciaEvento);
}

std::string TvizCTeEventos::EnvioMultimodalEvento(const std::string& aXml) {
  const std::string evento = AssinarEvento(aXml, "assinarEvento.xml", true);
  return EnviarAssinado(evento, vizCTeUtils::GetValueTag("chCTe", evento), "110160",
                        vizCTeUtils::GetValueTag("nSeqEvento", evento));
}

std::string TvizCTeEventos::CodigoToUF(const std::string& aCodigo) const {
  // These two codes have to be answered before the list is searched. For the rest the first entry
  // with that value wins, and an unknown code gives an empty string.
  if (aCodigo == "90" || aCodigo == "91") return "DF";
  for (std::size_t i = 0; i < FLocalList.Count(); ++i)
    if (FLocalList.ValueFromIndex(i) == aCodigo) return FLocalList.Names(i);
  return "";
}

// The event goes to the state of the CT-e's key, not to the one configured, so Local() is switched
// during the send. Other work on the same object must not run meanwhile: it would pick up the
// wrong state's templates and service.
std::string TvizCTeEventos::EnviarDesacordo(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                            const std::string& aNumSeqEvento, const std::string& aXmlEvento) {
  ChecarChave(aChaveCTe);
  const std::string anterior = Local();
  const std::string uf = CodigoToUF(aChaveCTe.substr(0, 2));
  if (uf.empty())
    throw EvizCTeCheckParams::CreateFmt("UF da chave do CTe desconhecida: %s", {aChaveCTe}, DiretorioLogErro());
  SetLocal(uf);
  try {
    const std::string r = EnviarPorChave(aChaveCTe, aDataHoraEvento, "610110", aNumSeqEvento, aXmlEvento, false);
    SetLocal(anterior);
    return r;
  } catch (...) {
    // The previous state is put back on the failure path too; otherwise one failed send would
    // leave all later events going to the wrong state.
    SetLocal(anterior);
    throw;
  }
}

// Common path for events given as a key and a detail: check, build, sign, confirm the signature,
// then hand over to EnviarAssinado.
std::string TvizCTeEventos::EnviarPorChave(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                           const std::string& aTpEvento, const std::string& aNumSeqEvento,
                                           const std::string& aXmlEvento, bool aRemoverAcentos) {
  ChecarChave(aChaveCTe);
  // 19 is date, T and time with no offset, 10 + 1 + 8. From vm300 on the length is not tested here
  // and the text goes to the V300 formatter.
  if (VersaoManualCustom < vizCTeUtils::vm300 && aDataHoraEvento.size() != 19)
    throw EvizCTeCheckParams("O campo Data e Hora do evento deve ter o formato: YYYY-MM-DDTHH:mm:ss",
                             DiretorioLogErro());
  if (!SoDigitos(aTpEvento, 6))
    throw EvizCTeCheckParams("O Tipo do Evento deve possuir exatamente 6 números", DiretorioLogErro());
  CheckCertificate();
  const std::string evento =
      AssinarEvento(MontarXmlEvento("", aXmlEvento, aChaveCTe, aTpEvento, aDataHoraEvento, aNumSeqEvento),
                    "assinarEvento.xml", aRemoverAcentos);
  ChecarAssinatura(evento);
  return EnviarAssinado(evento, aChaveCTe, aTpEvento, aNumSeqEvento);
}

std::string TvizCTeEventos::EnviarAssinado(const std::string& aEvento, const std::string& aChaveCTe,
                                           const std::string& aTpEvento, const std::string& aNumSeqEvento) {
  if (ValidarEsquemaAntesEnvio) ValidarXML(aEvento, GetNameSpace(), ObterArquivoEsquema("EVENTO"));
  std::string logEnvio, logRetorno;
  const std::string resposta = Enviar(aEvento, aChaveCTe, aTpEvento, aNumSeqEvento, logEnvio, logRetorno);
  // Comes last and reports file trouble through ErroArquivoEvento, so the service's answer still
  // reaches the caller.
  ArquivoSeRegistrado(resposta, aChaveCTe, aTpEvento, logEnvio, logRetorno);
  return resposta;
}

void TvizCTeEventos::ArquivoSeRegistrado(const std::string& aResposta, const std::string& aChaveCTe,
                                         const std::string& aTpEvento, const std::string& aLogEnvio,
                                         const std::string& aLogRetorno) {
  // Cleared first, so that the text read after a send belongs to that send and not to an earlier
  // one.
  ErroArquivoEvento.clear();
  // EPEC is written to file on 136 and the other types on 135; any other status leaves no file and
  // no error text.
  const std::string sucesso = aTpEvento == "110113" ? "136" : "135";
  if (!SalvarLogsEmDisco || vizCTeUtils::GetValueTag("cStat", aResposta) != sucesso) return;
  // The event is registered: a file that cannot be written is told apart, never as a failed send.
  try {
    // The kinds table has no EPEC (its code reads as a correction letter): it is named here.
    const TEventoKind tipo = aTpEvento == "110113" ? vizCTeUtils::ekEPEC : TvizCTEUtils::TpEventoToKind(aTpEvento);
    GerarXMLEventoDestinatario(aChaveCTe, aLogEnvio, aLogRetorno, tipo, "");
  } catch (const std::exception& e) {
    ErroArquivoEvento = e.what();
  }
}

// ---- EPEC

std::string TvizCTeEventos::MontarEPEC(const std::string& aLoteCTeNormal, const std::string& aDataHoraEvento,
                                       const std::string& aJustificativaEvento) {
  using vizCTeUtils::GetValueTag;
  using vizCTeUtils::GetValueTagFilho;
  const std::string log = DiretorioLogErro();
  const std::string& lote = aLoteCTeNormal;
  // Cheap checks on the CT-e come before any template is read: the emission type must be 4 and
  // there may be one CT-e at most.
  if (rtl::Trim(GetValueTag("tpEmis", lote)) != "4")
    throw EvizCTeEventosTpEmisInvalidException("Para emissão EPEC o campo tpEmis deve ser igual a 4", log);
  const std::string minusculo = rtl::LowerCase(lote);
  std::size_t ocorrencias = 0;
  // Looks for the name directly followed by the closing bracket. An opening tag with attributes
  // does not match, so one CT-e counts once, by its closing tag, and two count 2 and are refused.
  // The step of 7 is the length of the text searched.
  for (std::size_t p = 0; (p = minusculo.find("infcte>", p)) != std::string::npos; p += 7) ++ocorrencias;
  if (ocorrencias > 1) throw EvizCTeEventosLoteEPECException("Não é possível enviar EPEC em lote", log);

  // The taker: the one of toma4, or the group its toma3 (toma03 before 3.00) code names.
  const bool toma4 = lote.find("<toma4>") != std::string::npos || lote.find("<toma4 ") != std::string::npos;
  const std::string grupoToma = VersaoManualCustom >= vizCTeUtils::vm300 ? "toma3" : "toma03";
  std::string toma, uf, documento, ie;
  if (toma4) {
    // A taker of toma4 carries its own document, a CNPJ or a CPF: no code of another group is read.
    toma = GetValueTagFilho("toma4", "toma", lote);
    uf = GetValueTagFilho("toma4", "UF", lote);
    documento = GetValueTagFilho("toma4", "CNPJ", lote);
    if (documento.empty()) documento = GetValueTagFilho("toma4", "CPF", lote);
    ie = GetValueTagFilho("toma4", "IE", lote);
  } else {
    toma = GetValueTagFilho(grupoToma, "toma", lote);
    static const char* const kGrupos[] = {"rem", "exped", "receb", "dest"};
    const int codigo = Numero(toma);
    // Numero gives -1 for a missing or unreadable code, so this one test also keeps the index
    // inside the table of four. Code 3 selects dest.
    if (codigo < 0 || codigo > 3)
      throw EvizCTeEpecException("Campo inválido para toma03 (campo \"toma_36\")", log);
    const std::string grupo = kGrupos[codigo];
    uf = GetValueTagFilho(grupo, "UF", lote);
    documento = GetValueTagFilho(grupo, "CNPJ", lote);
    if (documento.empty()) documento = GetValueTagFilho(grupo, "CPF", lote);
    ie = GetValueTagFilho(grupo, "IE", lote);
  }
  vizXmlUtils::TvizCTeXmlUtils utils;
  std::string elementoDoc;
  // The length picks the template: 14 digits make a CNPJ element, 11 a CPF element. A number with
  // dots or slashes fails both and is refused.
  if (SoDigitos(documento, 14))
    elementoDoc = PreencherModelo(utils.CompressXML(CarregarTemplateEvento("..\\EPEC\\envioEpec_cnpj.xml")), {documento}, log);
  else if (SoDigitos(documento, 11))
    elementoDoc = PreencherModelo(utils.CompressXML(CarregarTemplateEvento("..\\EPEC\\envioEpec_cpf.xml")), {documento}, log);
  else
    throw EvizCTeEventosCNPJCPFInvalidException("Campo CPF/CNPJ do tomador é inválido ou inexistente.", log);
  std::string vICMS = rtl::Trim(GetValueTagFilho("ICMS", "vICMS", lote));
  // A CT-e without this value still needs the slot filled, and it goes out as "0.00".
  if (vICMS.empty()) vICMS = "0.00";
  // Thirteen values in the template's order. The justification is free text and is escaped;
  // elementoDoc is markup built above, and escaping it would turn its tags into text.
  std::string detalhe = PreencherModelo(
      utils.CompressXML(CarregarTemplateEvento("..\\EPEC\\envioxml_epec.xml")),
      {vizEventosXML::TvizEventosXMLUtils::EscapeXml(aJustificativaEvento), vICMS,
       GetValueTagFilho("vPrest", "vTPrest", lote), GetValueTagFilho("infCTeNorm", "vCarga", lote), toma, uf,
       elementoDoc, ie, GetValueTag("modal", lote), GetValueTag("UFIni", lote), GetValueTag("UFFim", lote),
       GetValueTag("tpCTe", lote), GetValueTag("dhEmi", lote)},
      log);
  // A taker without a state registration goes without the element (it is optional), not empty.
  if (ie.empty()) detalhe = rtl::StringReplace(detalhe, "<IE></IE>", "", rtl::rfReplaceAll);
  // The key is passed empty because MontarXmlEvento reads it from the CT-e itself. The sequence is
  // fixed at "01", which the Id in vm400 carries as "001".
  return MontarXmlEvento(lote, detalhe, "", "110113", aDataHoraEvento, "01");
}

std::string TvizCTeEventos::AssinarEPEC(const std::string& aXMLEpec) {
  return AssinarEvento(aXMLEpec, "..\\EPEC\\assinarEpec.xml", true);
}

std::string TvizCTeEventos::EnviarEPEC(const std::string& aEpecAssinado) {
  const std::string log = DiretorioLogErro();
  if (ValidarEsquemaAntesEnvio) ValidarXML(aEpecAssinado, GetNameSpace(), ObterArquivoEsquema("EVENTO"));
  const std::string chave = vizCTeUtils::GetValueTag("chCTe", aEpecAssinado);
  // EPEC logs are named without a key; the key read above serves the error message and the
  // recipient's file.
  const std::string logEnvio = Log(aEpecAssinado, "ped-eve", "", GerarNomeArquivoLog("ped-eve", ""));
  const bool v4 = VersaoManualCustom == vizCTeUtils::vm400;
  const std::string modelo = CarregarTemplateEvento("..\\EPEC\\pedido_enviarepeccte.soap");
  const std::string envelope =
      v4 ? PreencherModelo(modelo, {aEpecAssinado}, log)
         : PreencherModelo(modelo,
                           {vizEventosXML::cte::TvizEventosXMLUtils::GetCodeUF(Local()),
                            TvizCTEUtils::GetVersaoManualXML(VersaoManualCustom), aEpecAssinado},
                           log);
  std::string resposta;
  try {
    const std::string url = GetWSAddress(v4 ? "CTeRecepcaoEventoEPECV4" : "CTeRecepcaoEventoEPEC");
    resposta = vizEventosXML::cte::TvizEventosXMLUtils::Eventos_DesenveloparSOAP(
        GetGov().PostSOAP(url, envelope, GetNameSpace() + (v4 ? "/wsdl/CTeRecepcaoEventoV4" : "/wsdl/CteRecepcaoEvento"),
                          "cteRecepcaoEventoResult", GetNameSpace()));
  } catch (const EvizCTeException&) {
    // Errors already of the library's type pass unchanged. Those of any other type, such as a lost
    // connection, get the advice below, because the outcome is unknown.
    throw;
  } catch (const std::exception& e) {
    // The state may have registered it: the same signed EPEC sent again is refused as a
    // duplicate (573) when it was, so nothing is registered twice.
    throw EvizCTeEventosException::CreateFmt(
        "EPEC do CT-e %s sem resposta do serviço (%s): o evento pode ter sido registrado; envie o mesmo EPEC de novo "
        "(se já registrado, o serviço o recusa por duplicidade)",
        {chave, e.what()}, log);
  }
  const std::string logRetorno = Log(resposta, "eve", "", GerarNomeArquivoLog("eve", ""));
  ArquivoSeRegistrado(resposta, chave, "110113", logEnvio, logRetorno);
  return resposta;
}

std::string TvizCTeEventos::GerarXMLEventoDestinatario(const std::string& aIDCTe, const std::string& aLogEnv,
                                                       const std::string& aLogRet, TEventoKind aTpEvento,
                                                       const std::string& aSalvarComo) {
  const std::string pedido = LerLog(aLogEnv, DiretorioLog());
  const std::string retorno = PrimeiroElemento(LerLog(aLogRet, DiretorioLog()), "retEventoCTe", GetNameSpace());
  // The signed event goes in as it was sent (a signed text is not serialised again).
  const std::string evento = pedido.rfind("<eventoCTe", 0) == 0 ? pedido : PrimeiroElemento(pedido, "eventoCTe", GetNameSpace());
  const std::string texto = TvizEventos::PreencherModelo(CarregarTemplateEvento("evxml_dest.xml"), {evento, retorno}, DiretorioLogErro());
  std::string arquivo = aSalvarComo;
  // A name given by the caller is used even when SalvarLogsEmDisco is off. Without one, the file
  // is named after the key and the kind's tag, as in the key followed by "-caninent.xml".
  if (arquivo.empty() && SalvarLogsEmDisco)
    arquivo = DiretorioXmlTomadorServico() + rtl::CheckDigitName(aIDCTe, {44}, "chave do CT-e") + "-" +
              TagEvento(aTpEvento) + ".xml";
  // With no name the text is just returned: nothing is written and the callback is not run.
  if (arquivo.empty()) return texto;
  rtl::SaveFileBytes(arquivo, texto);
  // Runs after the file is saved, so the handler can open it. An exception it throws during a send
  // is caught in ArquivoSeRegistrado and ends up in ErroArquivoEvento.
  if (OnXmlEveDestinatario) OnXmlEveDestinatario(arquivo, texto);
  return texto;
}

}  // namespace vizCTe
