#include "fiscalkit/foundation/vizEventosXML.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizEventosXML {

int TvizEventosXMLUtils::ObterNumEventos(const std::string& aLote) {
  auto nos = vizXmlUtils::Selecionar(aLote, "//*[local-name()=\"infEvento\"]");
  return nos ? static_cast<int>(nos->size()) : 0;
}

std::string TvizEventosXMLUtils::ObterEvento(int aIndex, const std::string& aLote) {
  auto nos = vizXmlUtils::Selecionar(aLote, "//*[local-name()=\"infEvento\"]");
  if (!nos || aIndex < 0 || static_cast<size_t>(aIndex) >= nos->size()) return {};
  return (*nos)[static_cast<size_t>(aIndex)];
}

std::string TvizEventosXMLUtils::EscapeXml(const std::string& aXML) {
  std::string s = rtl::StringReplace(aXML, "&", "&amp;", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "<", "&lt;", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, ">", "&gt;", rtl::rfReplaceAll);
  s = rtl::StringReplace(s, "\"", "&quot;", rtl::rfReplaceAll);
  return rtl::StringReplace(s, "'", "&apos;", rtl::rfReplaceAll);
}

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
    bool ok = m == '#' ? (c >= '0' && c <= '9') : m == '&' ? (c >= 'a' && c <= 'z') : m == '@' ? (c >= 'A' && c <= 'Z')
                                                                                                : c == m;
    if (!ok) return false;
  }
  return true;
}

std::string TvizEventosXMLUtils::GetCodeUF(const std::string& aUF) {
  static const char* tabela[][2] = {{"AC", "12"}, {"AL", "27"}, {"AP", "16"}, {"AM", "13"}, {"BA", "29"},
                                    {"CE", "23"}, {"DF", "53"}, {"ES", "32"}, {"GO", "52"}, {"MA", "21"},
                                    {"MT", "51"}, {"MS", "50"}, {"MG", "31"}, {"PA", "15"}, {"PB", "25"},
                                    {"PR", "41"}, {"PE", "26"}, {"PI", "22"}, {"RJ", "33"}, {"RN", "24"},
                                    {"RS", "43"}, {"RO", "11"}, {"RR", "14"}, {"SC", "42"}, {"SP", "35"},
                                    {"SE", "28"}, {"TO", "17"}, {"AN", "91"}};
  for (const auto& l : tabela)
    if (aUF == l[0]) return l[1];
  return {};
}

std::string TvizEventosXmlDestinatario::GerarXmlDestinatario() {
  std::string log = rtl::ContainsText(LogEnvio, "<infEvento Id=") ? LogEnvio
                                                                  : vizXMLLogs::TvizNFeXMLLogs::LoadLog(LogEnvio, DiretorioLog);
  std::string evento = vizXmlUtils::SelecionarPrimeiro(log, ".//tec:evento", vizXmlUtils::kTecNFe);
  if (evento.empty())
    throw vizNFe::EvizEventoXmlDestinatario::CreateFmt("Evento Id: %s não encontrada no Log : %s ",
                                                       {IdEvento, LogEnvio});
  std::string ret = vizXmlUtils::SelecionarPrimeiro(LogConsRec, ".//tec:retEvento", vizXmlUtils::kTecNFe);
  std::string r = rtl::Format(Template, {evento, ret});
  if (!SalvarComo.empty()) {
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
