#include "fiscalkit/foundation/vizEventosXML.h"

#include <filesystem>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/XmlEscape.h"
#include "platform/xml/Document.h"

namespace vizEventosXML {

namespace {

// One unwrap for every family: a text that is no SOAP envelope is the answer itself; an envelope
// must carry the answer (aResposta: that element anywhere inside, else the Body's first child).
template <class E>
std::string Desenvelopar(const std::string& aXML, const char* aResposta) {
  if (!xml::Document::IsWellFormed(aXML))
    throw E("Não foi possível retirar o envelope SOAP: o texto não é um XML válido.");
  std::string ns;
  try {
    ns = vizGov::TvizGovUtils().GetXMLNamespace(aXML);
  } catch (const std::exception&) {
    throw E("Não foi possível retirar o envelope SOAP: o texto não é um XML válido.");
  }
  const std::string soap = "xmlns:soap='" + ns + "'";
  if (vizXmlUtils::SelecionarPrimeiro(aXML, "/soap:Envelope", soap).empty()) return aXML;
  std::string r = aResposta
                      ? vizXmlUtils::SelecionarPrimeiro(aXML, std::string("//*[local-name()=\"") + aResposta + "\"]")
                      : vizXmlUtils::SelecionarPrimeiro(aXML, "./soap:Envelope/soap:Body/*", soap);
  if (r.empty()) throw E("O envelope SOAP não contém a resposta do evento.");
  return r;
}

}  // namespace

int TvizEventosXMLUtils::ObterNumEventos(const std::string& aLote) {
  auto nos = vizXmlUtils::Selecionar(aLote, "//*[local-name()=\"infEvento\"]");
  return nos ? static_cast<int>(nos->size()) : 0;
}

std::string TvizEventosXMLUtils::ObterEvento(int aIndex, const std::string& aLote) {
  auto nos = vizXmlUtils::Selecionar(aLote, "//*[local-name()=\"infEvento\"]");
  if (!nos || aIndex < 0 || static_cast<size_t>(aIndex) >= nos->size()) return {};
  return (*nos)[static_cast<size_t>(aIndex)];
}

std::string TvizEventosXMLUtils::getNotaXPath(int Index, const std::string& aElemento, const std::string& aLote) {
  auto nos = vizXmlUtils::Selecionar(aLote, ".//tec:" + aElemento, vizXmlUtils::kTecNFe);
  if (!nos || Index < 0 || static_cast<size_t>(Index) >= nos->size()) return {};
  return (*nos)[static_cast<size_t>(Index)];
}

std::string TvizEventosXMLUtils::GetValueTag(const std::string& aTag, const std::string& aTxt) {
  return vizNFCeUtils::GetValueTag(aTag, aTxt);
}

std::string TvizEventosXMLUtils::GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho,
                                                  const std::string& aXML) {
  return GetValueTag(aTagFilho, GetValueTag(aTagPai, aXML));
}

std::string TvizEventosXMLUtils::RemoveHeaderXml(const std::string& aXml) {
  return vizXmlUtils::SelecionarPrimeiro(aXml, "*");
}

std::string TvizEventosXMLUtils::Eventos_DesenveloparSOAP(const std::string& aXML) {
  return Desenvelopar<vizNFe::EvizEventosException>(aXML, nullptr);
}

bool TvizEventosXMLUtils::IsSignedXml(const std::string& aXml) {
  return !vizGov::TvizGovUtils().GetValueTag("Signature", aXml).empty();
}

std::string TvizEventosXMLUtils::LoadTemplate(const std::string& aXMLFileName) {
  vizGov::TvizGovUtils u;
  const std::string arquivo = u.ExpandPath(aXMLFileName);
  if (!std::filesystem::is_regular_file(arquivo))
    throw vizNFe::EvizTemplateNotFoundException::CreateFmt("Arquivo de template não encontrado: %s", {arquivo});
  return u.RemoveAccents(u.LoadFromFile(arquivo));
}

std::string TvizEventosXMLUtils::EscapeXml(const std::string& aXML) { return rtl::XmlEscape(aXML); }

std::string TvizEventosXMLUtils::UnEscapeXml(const std::string& aXML) {
  std::string s = rtl::StringReplace(aXML, "&apos;", "'", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "&quot;", "\"", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "&gt;", ">", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "&lt;", "<", rtl::rfReplaceAll);
  return rtl::StringReplace(s, "&amp;", "&", rtl::rfReplaceAll);
}

std::string TvizEventosXMLUtils::ExtractEscapedContent(const std::string& aXML) {
  if (auto p = aXML.find("<![CDATA["); p != std::string::npos) {
    auto f = aXML.find("]]>", p + 9);
    return aXML.substr(p + 9, f == std::string::npos ? std::string::npos : f - p - 9);
  }
  if (auto p = aXML.find("&lt;"); p != std::string::npos) {
    auto f = aXML.find('<', p);
    return UnEscapeXml(aXML.substr(p, f == std::string::npos ? std::string::npos : f - p));
  }
  return aXML;
}

bool TvizEventosXMLUtils::SeguePadrao(const std::string& aStr, const std::string& aPadrao) {
  if (aStr.size() != aPadrao.size()) return false;
  for (size_t i = 0; i < aStr.size(); ++i) {
    char c = aStr[i], m = aPadrao[i];
    bool ok = m == '#'   ? (c >= '0' && c <= '9')
              : m == '&' ? (c >= 'a' && c <= 'z')
              : m == '@' ? (c >= 'A' && c <= 'Z')
                         : c == m;
    if (!ok) return false;
  }
  return true;
}

std::string TvizEventosXMLUtils::GetCodeUF(const std::string& aUF) {
  static const char* tabela[][2] = {{"AC", "12"}, {"AL", "27"}, {"AP", "16"}, {"AM", "13"}, {"BA", "29"}, {"CE", "23"},
                                    {"DF", "53"}, {"ES", "32"}, {"GO", "52"}, {"MA", "21"}, {"MT", "51"}, {"MS", "50"},
                                    {"MG", "31"}, {"PA", "15"}, {"PB", "25"}, {"PR", "41"}, {"PE", "26"}, {"PI", "22"},
                                    {"RJ", "33"}, {"RN", "24"}, {"RS", "43"}, {"RO", "11"}, {"RR", "14"}, {"SC", "42"},
                                    {"SP", "35"}, {"SE", "28"}, {"TO", "17"}, {"AN", "91"}};
  for (const auto& l : tabela)
    if (aUF == l[0]) return l[1];
  return {};
}

namespace cte {

std::string TvizEventosXMLUtils::Eventos_DesenveloparSOAP(const std::string& aXML) {
  return Desenvelopar<vizCTe::EvizCTeEventosException>(aXML, "retEventoCTe");
}

std::string TvizEventosXMLUtils::FormataDataHoraEvento(const std::string& aDataHoraEvento) {
  const std::string t = rtl::Trim(aDataHoraEvento);
  if (SeguePadrao(t, "####-##-##T##:##:##")) return t;
  // Empty: now; otherwise a date-time of the locale, both written in the 19-character form.
  return vizNFCeUtils::FormataDataHoraEvento(t);
}

std::string TvizEventosXMLUtils::FormataDataHoraEventoV300(const std::string& aDataHoraEvento,
                                                           const std::string& aPathLogErro) {
  const std::string t = rtl::Trim(aDataHoraEvento);
  if (t.empty())
    throw vizCTe::EvizCTeCCeException(
        "Data do evento deve ser informado no formato \"yyyy-mm-dd\"T\"hh:nn:ss-ff:ff\" onde o \"ff:ff\" é o fuso "
        "horário",
        aPathLogErro);
  if (!SeguePadrao(t, "####-##-##T##:##:##-##:##"))
    throw vizCTe::EvizCTeCCeException(
        "Data do evento deve estar no formato \"yyyy-mm-dd\"T\"hh:nn:ss-ff:ff\" onde o \"ff:ff\" é o fuso horário",
        aPathLogErro);
  return t;
}

std::string TvizEventosXMLUtils::GetValueTag(const std::string& aTag, const std::string& aTxt) {
  return vizNFCeUtils::GetValueTag(aTag, aTxt);
}

bool TvizEventosXMLUtils::IsValidXml(const std::string& aXml) { return vizXmlUtils::cte::IsValidXml(aXml); }

std::string TvizEventosXMLUtils::RemoveHeaderXml(const std::string& aXml) {
  if (!IsValidXml(aXml)) throw vizCTe::EvizCTeException("O texto informado não é um XML válido.");
  return vizXmlUtils::SelecionarPrimeiro(aXml, "*");
}

bool PossuiSomenteNros(const std::string& aTexto) { return vizMDFeUtils::PossuiSomenteNros(aTexto); }

}  // namespace cte

std::string TvizEventosXMLLogs::LoadLog(const std::string& aLog, const std::string& aLogDir) const {
  return fFamilia == TFamiliaEventos::NFCe ? vizXMLLogs::TvizNFCeXMLLogs::LoadLog(aLog, aLogDir, fPathLogErro)
                                           : vizXMLLogs::TvizNFeXMLLogs::LoadLog(aLog, aLogDir);
}

namespace {
// The event id without its "ID" prefix, upper-cased for comparison.
std::string IdSemPrefixo(const std::string& aId) {
  std::string id = rtl::UpperCase(rtl::Trim(aId));
  return id.rfind("ID", 0) == 0 ? id.substr(2) : id;
}
const char* const kEvento = "//*[local-name()=\"evento\"]";
const char* const kRetEvento = "//*[local-name()=\"retEvento\"]";
}  // namespace

std::string TvizEventosXMLLogs::ObterEventoLogEnvio(const std::string& aLogEnvio, const std::string& aLogDir,
                                                    const std::string& aIdEvento) const {
  // An NF-e send log given as its XML text is used as it is.
  const bool texto = fFamilia == TFamiliaEventos::NFe && rtl::ContainsText(aLogEnvio, "<infEvento ID=");
  const std::string log = texto ? aLogEnvio : LoadLog(aLogEnvio, aLogDir);
  auto nos = vizXmlUtils::Selecionar(log, kEvento);
  if (!nos) return {};
  const std::string id = IdSemPrefixo(aIdEvento);
  for (const std::string& e : *nos) {
    if (id.empty()) return e;
    const std::string idEvento = vizXmlUtils::SelecionarPrimeiro(e, "//*[local-name()=\"infEvento\"]/@Id", "", true);
    if (IdSemPrefixo(idEvento) == id) return e;
  }
  return {};
}

std::string TvizEventosXMLLogs::AchaInfChaveLogConsRec(const std::string& aIdEvento, const std::string& aLogConsRecibo,
                                                       const std::string& aLogDir) const {
  auto nos = vizXmlUtils::Selecionar(LoadLog(aLogConsRecibo, aLogDir), "//*[local-name()=\"retEnvEvento\"]");
  if (nos)
    for (const std::string& r : *nos)
      if (rtl::ContainsText(r, aIdEvento)) return r;
  return {};
}

std::string TvizEventosXMLLogs::getIDNotaXPath(const std::string& aXmlNota, bool aLiteralNFE) const {
  if (fFamilia == TFamiliaEventos::NFe) return vizXmlUtils::TvizNFeXmlUtils::getIDNotaXPath(aXmlNota, aLiteralNFE);
  std::string id = vizXmlUtils::SelecionarPrimeiro(aXmlNota, ".//*[local-name()=\"infNFe\"]/@Id", "", true);
  if (!aLiteralNFE && id.rfind("NFe", 0) == 0) id = id.substr(3);
  return id;
}

void TvizEventosXMLLogs::ListaChavesLogEnv(const std::string& aLogEnv, rtl::TStringList* aListOut,
                                           const std::string& aLogDir) const {
  const bool nfce = fFamilia == TFamiliaEventos::NFCe;
  if (!std::filesystem::is_regular_file(aLogEnv)) {
    if (nfce)
      throw vizNFCe::EvizNFCeEventoLogNotFoundException::CreateFmt("Arquivo de Log:  %s não encontrado.", {aLogEnv},
                                                                   fPathLogErro);
    throw vizNFe::EvizEventoFileNotFoundException::CreateFmt("Arquivo de Log:  %s não encontrado.", {aLogEnv});
  }
  if (!aListOut) {
    if (nfce) throw vizNFCe::EvizNFCeEventoCheckParams("Lista não foi instanciada.", fPathLogErro);
    throw vizNFe::EvizEventoCheckParams("Lista não foi instanciada.");
  }
  // An event holds no infNFe, so the key listed is the one each event refers to.
  auto nos = vizXmlUtils::Selecionar(LoadLog(aLogEnv, aLogDir), "//*[local-name()=\"infEvento\"]");
  if (nos)
    for (const std::string& e : *nos)
      aListOut->Add(vizXmlUtils::SelecionarPrimeiro(e, "//*[local-name()=\"chNFe\"]", "", true));
}

void TvizEventosXmlDestinatario::Falha(const std::string& aMsg, const std::string& aLog) const {
  if (fFamilia == TFamiliaEventos::NFCe)
    throw vizNFCe::EvizNFCeEventoXmlDestinatario::CreateFmt(aMsg, {IdEvento, aLog}, DiretorioLogErro);
  throw vizNFe::EvizEventoXmlDestinatario::CreateFmt(aMsg, {IdEvento, aLog});
}

std::string TvizEventosXmlDestinatario::GerarXmlDestinatario() {
  TvizEventosXMLLogs logs(fFamilia, DiretorioLogErro);
  const std::string evento = logs.ObterEventoLogEnvio(LogEnvio, DiretorioLog, IdEvento);
  if (evento.empty()) Falha("Evento Id: %s não encontrada no Log : %s ", LogEnvio);
  // The answer of this event: same key, type and sequence (an answer log may hold several).
  std::string ret;
  if (auto nos = vizXmlUtils::Selecionar(LogConsRec, kRetEvento)) {
    auto valor = [](const std::string& x, const char* tag) {
      return vizXmlUtils::SelecionarPrimeiro(x, std::string("//*[local-name()=\"") + tag + "\"]", "", true);
    };
    auto seq = [&](const std::string& x) {
      const std::string s = valor(x, "nSeqEvento");
      return s.find_first_not_of('0') == std::string::npos ? std::string("0") : s.substr(s.find_first_not_of('0'));
    };
    for (const std::string& r : *nos) {
      if (IdEvento.empty() || (valor(r, "chNFe") == valor(evento, "chNFe") &&
                               valor(r, "tpEvento") == valor(evento, "tpEvento") && seq(r) == seq(evento))) {
        ret = r;
        break;
      }
    }
  }
  // A recipient file without the authority's answer would pass for a registered event.
  if (ret.empty() && !IdEvento.empty()) Falha("Retorno do Evento Id: %s não encontrado no Log : %s ", LogConsRec);
  std::string r = rtl::Format(Template, {evento, ret});
  if (!SalvarComo.empty()) {
    if (fFamilia == TFamiliaEventos::NFCe) {
      vizXMLLogs::GravarLinhasUtf8SemBOM(r, SalvarComo);
      if (OnGenerateXMLDestinatario) OnGenerateXMLDestinatario(SalvarComo, r);
      return r;
    }
    try {
      vizXMLLogs::GravarLinhasUtf8SemBOM(r, SalvarComo);
    } catch (const std::exception& e) {
      std::string primeira = e.what();
      try {
        vizGov::TvizGovUtils u;
        u.SaveToFileUtf8(r, SalvarComo);
      } catch (const std::exception&) {
        throw rtl::Exception(primeira);
      }
    }
    if (OnGenerateXMLDestinatario) OnGenerateXMLDestinatario(SalvarComo, r);
  }
  return r;
}

}  // namespace vizEventosXML
