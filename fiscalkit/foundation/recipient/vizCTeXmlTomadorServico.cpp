/*
 * Joins a signed CT-e with its protocol, or a cancellation request with its answer, by filling a
 * template after checking that both halves belong together. For service-taker files, the overload
 * taking a number finds the send log through an index file, sets the key and target name, and runs
 * the overload without arguments for each key. Public fields carry the state between the two, so
 * folders, logs and template must be set beforehand. The cancellation class works on two texts
 * held in memory and returns the result.
 */
#include "fiscalkit/foundation/vizCTeXmlTomadorServico.h"

#include <cstdio>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTeXmlTomadorServico {

namespace {
bool SoDigitos(const std::string& s) { return !s.empty() && rtl::IsDigits(s); }

// Removes the XML declarations and the CR LF pairs from a log text.
std::string LimparDeclaracao(std::string s) {
  for (const char* d : {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"})
    if (auto p = s.find(d); p != std::string::npos) s.erase(p, std::string(d).size());
  // Only CR LF pairs go; a lone LF stays in the text.
  return rtl::StringReplace(s, "\r\n", "", rtl::rfReplaceAll);
}
}  // namespace

void TvizCTeXmlTomadorServico::ChecarChave(const std::string& aChave) const {
  // The key names the files written here: anything but 44 digits would reach another folder.
  if (!rtl::IsDigitName(aChave, {44}))
    throw vizCTe::EvizCTeXmlTomadorServico::CreateFmt(
        "Chave inválida para nome de arquivo: \"%s\" (esperados 44 dígitos)", {aChave}, DiretorioLogErro);
}

std::string TvizCTeXmlTomadorServico::GerarXmlTomadorServico() {
  ChecarChave(ChaveCTe);
  vizXmlUtils::TvizCTeXmlUtils utils;
  // DiretorioLogErro is a public field and may have changed since construction, so the log reader
  // is given the current value.
  fXmlLog.SetDiretorioLogErro(DiretorioLogErro);
  auto naoEncontrada = [&](const std::string& log) {
    throw vizCTe::EvizCTeXmlTomadorServico::CreateFmt("CTe Id: %s não encontrada no Log : %s ", {ChaveCTe, log},
                                                      DiretorioLogErro);
  };
  std::string cte = fXmlLog.AchaCTeAssinadaLogEnvio(ChaveCTe, LogEnvio, VersaoManual);
  if (cte.empty()) naoEncontrada(LogEnvio);
  cte = utils.Cte_DesenveloparSOAP(cte);

  std::string prot;
  // A receipt log takes precedence; LogConsChave is read only when LogConsRec is empty.
  if (!LogConsRec.empty()) {
    prot = fXmlLog.AchaInfProtLogConsRec(ChaveCTe, LogConsRec);
    if (prot.empty()) naoEncontrada(LogConsRec);
  } else {
    std::string achado = fXmlLog.AchaInfProtLogConsCT(ChaveCTe, LogConsChave);
    if (achado.empty()) naoEncontrada(LogConsChave);
    // The key-query answer is rebuilt as a protCTe element, field by field. Any other status
    // leaves prot empty, which leads to the error branch below.
    if (vizCTeUtils::GetValueTag("cStat", achado) == "100") {
      auto nos = vizXmlUtils::Selecionar(achado, "/*/@versao", "", true);
      // A selection without a result object falls back to 4.00; one that finds no versao attribute
      // gives an empty version.
      std::string versao = !nos ? "4.00" : (nos->empty() ? "" : nos->front());
      auto v = [&](const char* t) { return vizCTeUtils::GetValueTag(t, achado); };
      auto el = [&](const char* t) { return std::string("<") + t + ">" + v(t) + "</" + t + ">"; };
      prot = "<protCTe versao=\"" + versao + "\"><infProt Id=\"CTe" + v("nProt") + "\">" + el("tpAmb") +
             el("verAplic") + el("chCTe") + el("dhRecbto") + el("nProt") + el("digVal") + el("cStat") + el("xMotivo") +
             "</infProt></protCTe>";
    }
  }

  std::string resultado;
  if (!prot.empty() && vizCTeUtils::TvizCTEUtilsXml::CompareDigValLogsCTe(cte, prot)) {
    resultado = rtl::Format(Template, {cte, prot});
  } else {
    vizGov::TvizGovUtils u;
    // Replaces the name set by the caller, so the error text never lands in a file named as a
    // valid cteProc. Nothing is raised here: the text is written and returned like a result.
    SalvarComo = vizPaths::IncludeTrailingDelimiter(u.ExpandPath(DiretorioXmlTomadorServico)) + "Erro-" + ChaveCTe;
    resultado = rtl::Format("O digVal encontrado no Xml de Envio %s difere do digVal de processamento %s ",
                            {vizCTeUtils::GetValueTag("DigestValue", cte), vizCTeUtils::GetValueTag("digVal", prot)});
  }
  // With no target name, a successful result is only returned: no file is written and the callback
  // stays silent.
  if (!SalvarComo.empty()) {
    vizGov::TvizGovUtils u;
    u.SaveToFileUtf8(resultado, SalvarComo);
    if (OnGenerateXMLTomadorServico) OnGenerateXMLTomadorServico(SalvarComo, resultado);
  }
  // The index goes after a match and after a digest mismatch alike, while an exception above
  // leaves it in place for another call. The folder is joined as it stands, so it must already end
  // with a delimiter.
  std::string indice = DiretorioXmlTomadorServico + ChaveCTe;
  if (SoDigitos(ChaveCTe) && vizPaths::FileExists(indice)) std::remove(indice.c_str());
  return resultado;
}

std::string TvizCTeXmlTomadorServico::GerarXmlTomadorServico(const std::string& aNumDoc) {
  // The length picks the path below: 15 digits are handled as a receipt, 44 as an access key.
  if ((aNumDoc.size() != 15 && aNumDoc.size() != 44) || !SoDigitos(aNumDoc))
    throw vizCTe::EvizCTeXmlTomadorServico::CreateFmt(
        "O Número informado: %s não se refere nem a um Recibo e nem a uma Chave de CTe", {aNumDoc}, DiretorioLogErro);
  std::string indice = DiretorioXmlTomadorServico + aNumDoc;
  std::string envLot = vizXMLLogs::LerEnvLot(indice);
  // No send log name from the index ends the call quietly, without a file or an exception.
  if (envLot.empty()) return {};
  LogEnvio = DiretorioLog + envLot;
  if (aNumDoc.size() == 44) {
    ChaveCTe = aNumDoc;
    SalvarComo = DiretorioXmlTomadorServico + aNumDoc + "-cte.xml";
    GerarXmlTomadorServico();
    return {};
  }
  rtl::TStringList chaves;
  fXmlLog.SetDiretorioLogErro(DiretorioLogErro);
  std::string rec = LogConsRec;
  // The receipt log is tried first as given, then below DiretorioLog.
  if (!vizPaths::FileExists(rec) && vizPaths::FileExists(DiretorioLog + rec)) rec = DiretorioLog + rec;
  fXmlLog.ListaChavesLogRecibo(rec, 100, &chaves);
  for (const auto& chave : chaves.Lines()) {
    // A key taken from the answer names the file: anything but 44 digits is refused.
    ChecarChave(chave);
    ChaveCTe = chave;
    // Must be set again on each pass, because a digest mismatch in the previous call leaves
    // SalvarComo naming an Erro- file.
    SalvarComo = DiretorioXmlTomadorServico + chave + "-cte.xml";
    GerarXmlTomadorServico();
  }
  // The receipt index is removed only after the whole loop has run for at least one key; an empty
  // list or an exception keeps it.
  if (chaves.Count() > 0 && vizPaths::FileExists(indice)) std::remove(indice.c_str());
  return {};
}

// ---- cancellation -------------------------------------------------------------------------------

void TvizCTeXmlCancelamentoDestinatario::SetLogPedCanc(const std::string& aValue) {
  // Either marker is enough, as the request may be the older form (infCanc) or an event
  // (infEvento).
  if (aValue.find("infCanc") == std::string::npos && aValue.find("infEvento") == std::string::npos)
    throw vizCTe::EvizCTeNotaCanceladaDestinatario("O conteúdo do Log de pedido de Cancelamento é inválido.",
                                                   DiretorioLogErro);
  fLogPedCanc = aValue;
}

void TvizCTeXmlCancelamentoDestinatario::SetLogRetCanc(const std::string& aValue) {
  if (aValue.find("retCancCTe") == std::string::npos && aValue.find("retEventoCTe") == std::string::npos)
    throw vizCTe::EvizCTeNotaCanceladaDestinatario("O conteúdo fo Log de Retorno de Cancelamento é inválido",
                                                   DiretorioLogErro);
  fLogRetCanc = aValue;
}

// Compares the Id attribute of the request with aId, looking for infCanc first and infEvento
// second. The parameter is a copy because the prefix may be added to it: a bare key 35... is
// compared as ID35...
bool TvizCTeXmlCancelamentoDestinatario::ConfereId(std::string aId) {
  if (!aId.empty() && aId[0] == 'N')
    throw vizCTe::EvizCTeNotaCanceladaDestinatario("A Chave deve ser composta apenas por Números", DiretorioLogErro);
  std::string el = vizXmlUtils::SelecionarPrimeiro(fLogPedCanc, ".//tec:infCanc", vizXmlUtils::kTecCTe);
  if (el.empty()) el = vizXmlUtils::SelecionarPrimeiro(fLogPedCanc, ".//tec:infEvento", vizXmlUtils::kTecCTe);
  if (el.empty()) return false;
  if (aId.find("ID") == std::string::npos) aId = "ID" + aId;
  return vizXmlUtils::SelecionarPrimeiro(el, "/*/@Id", "", true) == aId;
}

std::string TvizCTeXmlCancelamentoDestinatario::GerarXmlCancelamentoDestinatario() {
  // With a 44-digit key this gives 54 characters before vm400 (suffix 01) and 55 from vm400 on
  // (suffix 001).
  std::string idEvento = "ID110111" + IdCTe + (fVersaoManual < vizCTeUtils::vm400 ? "01" : "001");
  // The bare key matches an older request and idEvento matches an event, so one match is enough.
  if (!ConfereId(IdCTe) && !ConfereId(idEvento))
    throw vizCTe::EvizCTeNotaCanceladaDestinatario(
        "ID informado não confere com a chave do log de pedido de cancelamento.", DiretorioLogErro);
  if (vizCTeUtils::GetValueTag("chCTe", fLogPedCanc) != vizCTeUtils::GetValueTag("chCTe", fLogRetCanc))
    throw vizCTe::EvizCTeNotaCanceladaDestinatario(
        "A chave do log de pedido de cancelamento não confere com a chave do log de retorno de cancelamento.",
        DiretorioLogErro);
  std::string st = vizCTeUtils::GetValueTag("cStat", fLogRetCanc);
  // The answer must carry status 101 or 135; with 100, for example, no file text is built.
  if (st != "101" && st != "135")
    throw vizCTe::EvizCTeNotaCanceladaDestinatario("Não se trata de cancelamento de NF-e homologado.",
                                                   DiretorioLogErro);
  // Both texts end up inside one document, where an XML declaration is allowed only at the very
  // start. Going through the setters repeats their marker checks on the cleaned text.
  SetLogPedCanc(LimparDeclaracao(fLogPedCanc));
  SetLogRetCanc(LimparDeclaracao(fLogRetCanc));
  if (Template.empty())
    throw vizCTe::EvizCTeNotaCanceladaDestinatario("O arquivo de template não foi configurado.", DiretorioLogErro);
  // The template receives the request first and the answer second, so its placeholders must follow
  // that order.
  return rtl::Format(Template, {fLogPedCanc, fLogRetCanc});
}

}  // namespace vizCTeXmlTomadorServico
