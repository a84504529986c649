/*
 * Builds the document handed to a recipient by checking a logged request against its logged answer
 * and inserting both into a template, for NF-e cancellations, voidings and recipient
 * manifestations and for NFC-e cancellations. The MontarXml functions load the logs, choose the
 * operation kind, the id and the template, and feed a TvizXmlOperacaoDestinatario. Its setters
 * reject text of the wrong kind, and Gerar then compares id, key and status before it fills the
 * template. Id, Template and both logs must therefore be set before Gerar runs, and a failed check
 * ends in an exception, so the result is saved only after Gerar has returned.
 */
#include "fiscalkit/foundation/vizXmlCancelamentoDestinatario.h"

#include <filesystem>
#include <utility>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizNFCeTemplates.h"
#include "fiscalkit/foundation/vizNFeTemplates.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizXmlCancelamentoDestinatario {

using T = TTipoOperacao;

// Prepares a log for insertion into a template: an XML declaration is legal only at the very start
// of a document, so one left in the middle would make the result ill-formed.
std::string LimparLog(std::string s) {
  // Only these three exact spellings are looked for, and the first occurrence of each is erased.
  for (const char* d : {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"})
    if (auto p = s.find(d); p != std::string::npos) s.erase(p, std::string(d).size());
  // The pair is removed without putting a space in its place: "<a>\r\n<b/>" becomes "<a><b/>",
  // while a lone "\n" stays.
  return rtl::StringReplace(s, "\r\n", "", rtl::rfReplaceAll);
}

// Never returns: each branch throws, so callers use it as the end of a failed check. The operation
// kind picks the exception type; both NF-e cancellation kinds and the voiding share the default
// one.
void TvizXmlOperacaoDestinatario::Falha(const std::string& aMsg) const {
  switch (fTipo) {
    case T::CancelamentoNFCe: throw vizNFCe::EvizNFCeXmlDestinatarioException(aMsg, PathLog);
    case T::Manifestacao: throw vizNFe::EvizNFeEnviarManifestacaoDestinatario(aMsg, PathLog);
    default: throw vizNFe::EvizNFeNotaCanceladaDestinatario(aMsg, PathLog);
  }
}

// The text is stored only after it passes, so a rejected value leaves the earlier log in place.
// The event code is searched in a lower-cased copy, which makes the tag's case irrelevant, but the
// tag and its value must stand together with no spaces between them. For Manifestacao, TipoEvento
// has to be set before this call because the expected code is taken from it.
void TvizXmlOperacaoDestinatario::SetLogPedido(const std::string& aValue) {
  std::string low = rtl::LowerCase(aValue);
  bool ok = true;
  switch (fTipo) {
    case T::CancelamentoAntigo: ok = aValue.find("infCanc") != std::string::npos; break;
    case T::CancelamentoEvento:
      ok =
          aValue.find("infEvento") != std::string::npos && low.find("<tpevento>110111</tpevento>") != std::string::npos;
      break;
    // NFC-e accepts two event codes, 110111 and 110112, where the NF-e event above accepts only
    // the first.
    case T::CancelamentoNFCe:
      ok = aValue.find("infEvento") != std::string::npos &&
           (low.find("<tpevento>110111</tpevento>") != std::string::npos ||
            low.find("<tpevento>110112</tpevento>") != std::string::npos);
      break;
    // A voiding request is not checked here; Gerar tests it through the infInut Id.
    case T::Inutilizacao: break;
    case T::Manifestacao:
      ok = rtl::ContainsText(aValue, "infEvento") &&
           low.find("<tpevento>" + rtl::LowerCase(TipoEvento) + "</tpevento>") != std::string::npos;
      break;
  }
  if (!ok)
    Falha(fTipo == T::Manifestacao ? "O conteúdo do Log de pedido de Manifestação é inválido."
                                   : "O conteúdo do Log de pedido de Cancelamento é inválido.");
  fLogPed = aValue;
}

// Same contract as SetLogPedido: test first, store afterwards. Gerar calls it a second time with
// the reduced answer, so whatever it keeps must still contain the element name looked for here.
void TvizXmlOperacaoDestinatario::SetLogRetorno(const std::string& aValue) {
  bool ok = true;
  switch (fTipo) {
    case T::CancelamentoAntigo: ok = aValue.find("retCancNFe") != std::string::npos; break;
    case T::CancelamentoEvento:
    case T::CancelamentoNFCe: ok = aValue.find("retEvento") != std::string::npos; break;
    case T::Inutilizacao: break;
    case T::Manifestacao: ok = rtl::ContainsText(aValue, "retEvento"); break;
  }
  if (!ok)
    Falha(fTipo == T::Manifestacao ? "O conteúdo do Log de Retorno de Manifestação é inválido."
                                   : "O conteúdo do Log de Retorno de Cancelamento é inválido.");
  fLogRet = aValue;
}

// Runs the checks in order and stops at the first failure. It also replaces both stored logs with
// their cleaned forms, so the object does not keep the text it was given.
std::string TvizXmlOperacaoDestinatario::Gerar() {
  using vizXmlUtils::SelecionarPrimeiro;
  // 1. The id must be the one of the request.
  if (!Id.empty() && Id[0] == 'N') Falha("A Chave deve ser composta apenas por Números");
  // The element that carries the request's Id differs by kind; for a voiding the attribute itself
  // is selected instead of the element's markup.
  std::string sel = fTipo == T::CancelamentoAntigo ? ".//tec:infCanc"
                    : fTipo == T::Inutilizacao     ? ".//tec:infInut/@Id"
                                                   : ".//tec:infEvento";
  std::string info = SelecionarPrimeiro(fLogPed, sel, vizXmlUtils::kTecNFe, fTipo == T::Inutilizacao);
  // Callers may pass the id with or without its "ID" prefix. For an event, "110111" + key + "01"
  // becomes "ID110111" + key + "01", which must then occur in the selected infEvento.
  std::string id = Id.find("ID") == std::string::npos ? "ID" + Id : Id;
  if (info.empty() || !rtl::ContainsText(info, id))
    Falha(fTipo == T::Inutilizacao ? "ID informado não confere com a chave do log de pedido de Inutilização."
                                   : "ID informado não confere com a chave do log de pedido de cancelamento.");
  // 2. Request and answer of the same key.
  if (fTipo != T::Inutilizacao) {
    // Skipped for a voiding, which covers a range of numbers and so has no document key to
    // compare.
    bool nfce = fTipo == T::CancelamentoNFCe;
    std::string a = nfce ? vizCodes::GetValueTagXml("chNFe", fLogPed) : vizNFeUtils::GetValueTag("chNFe", fLogPed);
    std::string b = nfce ? vizCodes::GetValueTagXml("chNFe", fLogRet) : vizNFeUtils::GetValueTag("chNFe", fLogRet);
    if (a != b)
      Falha("A chave do log de pedido de cancelamento não confere com a chave do log de retorno de cancelamento.");
  }
  // 3. An accepted status.
  std::string st;
  // The accepted codes depend on the kind: "136" passes for an NFC-e cancellation or a
  // manifestation but fails for an NF-e cancellation event, and "155" passes for both cancellation
  // events but fails for a manifestation.
  std::vector<std::string> aceitos;
  switch (fTipo) {
    case T::CancelamentoAntigo:
      st = vizNFeUtils::GetValueTag("cStat", fLogRet);
      aceitos = {"101", "151"};
      break;
    case T::CancelamentoEvento: aceitos = {"135", "155"}; break;
    case T::CancelamentoNFCe: aceitos = {"135", "136", "155"}; break;
    case T::Inutilizacao: aceitos = {"102"}; break;
    case T::Manifestacao: aceitos = {"135", "136"}; break;
  }
  // The cStat is searched below retInutNFe or retEvento because the envelope of an event answer
  // carries a cStat of its own, which tells nothing about the event. Matching on local-name()
  // works whatever namespace or prefix the answer uses.
  if (fTipo == T::Inutilizacao)
    st = SelecionarPrimeiro(fLogRet, "//*[local-name()=\"retInutNFe\"]//*[local-name()=\"cStat\"]", "", true);
  else if (fTipo != T::CancelamentoAntigo)
    st = SelecionarPrimeiro(fLogRet, "//*[local-name()=\"retEvento\"]//*[local-name()=\"cStat\"]", "", true);
  bool aceito = false;
  for (const auto& a : aceitos) aceito = aceito || st == a;
  if (!aceito)
    Falha(fTipo == T::Inutilizacao   ? "Não se trata de uma inutilização de faixa homologada."
          : fTipo == T::Manifestacao ? "Não se trata de um manifesto de destinatário."
                                     : "Não se trata de cancelamento de NF-e homologado.");
  // 4-5. Declarations and line breaks out; the answer element alone where the answer wraps it.
  SetLogPedido(LimparLog(fLogPed));
  std::string ret = fLogRet;
  // CancelamentoAntigo keeps its whole answer, and CancelamentoNFCe has its retEvento picked out
  // further down, just before formatting.
  if (fTipo == T::CancelamentoEvento || fTipo == T::Manifestacao || fTipo == T::Inutilizacao) {
    bool inut = fTipo == T::Inutilizacao;
    ret = SelecionarPrimeiro(fLogRet, inut ? "//*[local-name()=\"retInutNFe\"]" : "//*[local-name()=\"retEvento\"]");
    // Raised directly instead of through Falha, so callers see a different exception type for this
    // case.
    if (ret.empty())
      throw vizNFe::EvizEventoRetException(inut ? "Não foi possível encontrar a tag RetInut do XML."
                                                : "Não foi possível encontrar a tag RetEvento do XML.",
                                           PathLog);
  }
  SetLogRetorno(LimparLog(ret));
  // 6. The template.
  if (Template.empty()) Falha("O arquivo de template não foi configurado.");
  // Both elements are taken from the logs already cleaned above, so no declaration or CR LF pair
  // comes back in here.
  if (fTipo == T::CancelamentoNFCe) {
    std::string ev = SelecionarPrimeiro(fLogPed, "//*[local-name()=\"evento\"]");
    if (ev.empty()) Falha("Não foi encontrado evento de NF-e no envio do cancelamento.");
    std::string re = SelecionarPrimeiro(fLogRet, "//*[local-name()=\"retEvento\"]");
    if (re.empty()) Falha("Não foi encontrado retorno do evento de NF-e no retorno do cancelamento.");
    return rtl::Format(Template, {ev, re});
  }
  // The arguments are positional: a template must have the place of the request before that of the
  // answer.
  return rtl::Format(Template, {fLogPed, fLogRet});
}

namespace {

// The template of a manual version older than the built-in ones, from "<templates>/<UF>/<name>".
template <class ENotFound>
std::string TemplateDoDisco(const std::string& aDiretorioTemplates, const std::string& aUF, const std::string& aNome,
                            const std::string& aPathLog) {
  // The exception type is a template parameter so that NF-e and NFC-e callers each raise their own
  // not-found class.
  vizGov::TvizGovUtils u;
  const std::string arquivo = u.ExpandPath(u.FixSlash(u.FixSlash(aDiretorioTemplates) + aUF) + aNome);
  if (!std::filesystem::is_regular_file(arquivo))
    throw ENotFound::CreateFmt("Arquivo de template não encontrado: %s", {arquivo}, aPathLog);
  return u.LoadFromFile(arquivo);
}

// From vm50a on, that version included, the template comes from LoadTemplate and
// aDiretorioTemplates is not used; only older versions read the disk.
std::string TemplateNFe(vizNFeUtils::TVersaoManual aVersao, const std::string& aDiretorioTemplates,
                        const std::string& aUF, const std::string& aNome, const std::string& aPathLog) {
  if (aVersao >= vizNFeUtils::vm50a) return vizNFeTemplates::TvizNFeTemplates::LoadTemplate(aVersao, aUF, aNome);
  return TemplateDoDisco<vizNFe::EvizTemplateNotFoundException>(aDiretorioTemplates, aUF, aNome, aPathLog);
}

// An empty aSalvarComo means the caller wants just the returned text, so no file is written.
void Gravar(const std::string& aTexto, const std::string& aSalvarComo) {
  if (aSalvarComo.empty()) return;
  vizGov::TvizGovUtils u;
  const std::string arquivo = u.ExpandPath(aSalvarComo);
  std::error_code ec;
  // The error_code overload does not throw when the folder cannot be created; the save that
  // follows is then the step that meets the problem.
  std::filesystem::create_directories(std::filesystem::path(arquivo).parent_path(), ec);
  u.SaveToFileUtf8(aTexto, arquivo);
}

// Both logs loaded from their references; an empty reference or a request that is not XML is
// refused before anything is built.
std::pair<std::string, std::string> CarregarLogs(const std::string& aLogPedido, const std::string& aLogRetorno,
                                                 const std::string& aDiretorioLog, const char* aVazioPedido,
                                                 const char* aInvalido, const std::string& aPathLog) {
  using vizNFe::EvizNFeNotaCanceladaDestinatario;
  // Both references are tested before either log is loaded. The text for an empty request comes
  // from the caller, since cancellation and voiding word it differently.
  if (aLogPedido.empty()) throw EvizNFeNotaCanceladaDestinatario(aVazioPedido, aPathLog);
  if (aLogRetorno.empty())
    throw EvizNFeNotaCanceladaDestinatario("O log de pedido de cancelamento não pode ser vazio.", aPathLog);
  std::string ped = vizXMLLogs::TvizNFeXMLLogs::LoadLog(aLogPedido, aDiretorioLog);
  // Checked once loaded, so a bare file name of the log folder is accepted as the loader takes it.
  if (!vizGov::TvizGovUtils().IsValidXml(ped)) throw EvizNFeNotaCanceladaDestinatario(aInvalido, aPathLog);
  return {ped, vizXMLLogs::TvizNFeXMLLogs::LoadLog(aLogRetorno, aDiretorioLog)};
}

// Matches the event element in any namespace. Whether it is found decides the route in both
// cancellation functions.
const char* const kEvento = "//*[local-name()=\"evento\"]";

// One builder run: the id and template set, then the request and the answer checked in turn.
std::string Juntar(TTipoOperacao aTipo, const std::string& aPathLog, std::string aId, std::string aTemplate,
                   const std::string& aPedido, const std::string& aRetorno) {
  // TipoEvento is not set here; the kinds passed to this function do not read it, since only
  // Manifestacao does.
  TvizXmlOperacaoDestinatario b(aTipo, aPathLog);
  b.Id = std::move(aId);
  b.Template = std::move(aTemplate);
  b.SetLogPedido(aPedido);
  b.SetLogRetorno(aRetorno);
  return b.Gerar();
}

}  // namespace

std::string MontarXmlCancelamentoDestinatario(const std::string& aChave, const std::string& aLogPedido,
                                              const std::string& aLogRetorno, const std::string& aDiretorioLog,
                                              const std::string& aDiretorioTemplates, const std::string& aUF,
                                              const std::string& /*aDiretorioDestinatario*/,
                                              const std::string& aSalvarComo, vizNFeUtils::TVersaoManual aVersaoManual,
                                              const std::string& aPathLog) {
  auto [ped, ret] =
      CarregarLogs(aLogPedido, aLogRetorno, aDiretorioLog, "O log de pedido de cancelamento não pode ser vazio.",
                   "O log de pedido de cancelamento deve ser um Xml válido.", aPathLog);
  // A request holding an evento element is handled as an event, and only that element goes on,
  // without its batch envelope. Any other request is taken as the older infCanc form and passed
  // whole.
  const std::string evento = vizXmlUtils::SelecionarPrimeiro(ped, kEvento);
  std::string r;
  if (!evento.empty()) {
    // With a 44-digit key the id has 6 + 44 + 2 = 52 digits, and Gerar puts "ID" in front. The
    // template is an argument, so it is loaded before Juntar starts: a missing template is
    // reported ahead of any mismatch between the logs.
    r = Juntar(TTipoOperacao::CancelamentoEvento, aPathLog, "110111" + aChave + "01",
               TemplateNFe(aVersaoManual, aDiretorioTemplates, aUF, "eventoxml_dest.xml", aPathLog), evento, ret);
  } else {
    // The older form identifies the request by the key alone, so Gerar looks for "ID" + key inside
    // infCanc.
    r = Juntar(TTipoOperacao::CancelamentoAntigo, aPathLog, aChave,
               TemplateNFe(aVersaoManual, aDiretorioTemplates, aUF, "cancxml_dest.xml", aPathLog), ped, ret);
  }
  Gravar(r, aSalvarComo);
  return r;
}

std::string MontarXmlInutilizacaoDestinatario(const std::string& aIdInut, const std::string& aLogPedido,
                                              const std::string& aLogRetorno, const std::string& aDiretorioLog,
                                              const std::string& aDiretorioTemplates, const std::string& aUF,
                                              const std::string& /*aDiretorioDestinatario*/,
                                              const std::string& aSalvarComo, vizNFeUtils::TVersaoManual aVersaoManual,
                                              const std::string& aPathLog) {
  // Errors from loading the logs or the template still carry aPathLog; only those raised inside
  // the builder go without it.
  auto [ped, ret] =
      CarregarLogs(aLogPedido, aLogRetorno, aDiretorioLog, "O log de pedido de inutilização não pode ser vazio.",
                   "O log de pedido de inutilização deve ser um Xml válido.", aPathLog);
  // The voiding builder's own checks have always raised without the error-log folder.
  std::string r = Juntar(TTipoOperacao::Inutilizacao, "", aIdInut,
                         TemplateNFe(aVersaoManual, aDiretorioTemplates, aUF, "inutxml_dest.xml", aPathLog), ped, ret);
  Gravar(r, aSalvarComo);
  return r;
}

namespace nfce {

// Works like the NF-e function but has no infCanc route and drives the builder itself instead of
// going through Juntar.
std::string MontarXmlCancelamentoDestinatario(const std::string& aChave, const std::string& aLogPedido,
                                              const std::string& aLogRetorno, const std::string& aDiretorioLog,
                                              const std::string& aDiretorioTemplates, const std::string& aUF,
                                              const std::string& /*aDiretorioDestinatario*/,
                                              const std::string& aSalvarComo, vizNFCeUtils::TVersaoManual aVersaoManual,
                                              const std::string& aDiretorioLogErro) {
  const std::string ped = vizXMLLogs::TvizNFCeXMLLogs::LoadLog(aLogPedido, aDiretorioLog, aDiretorioLogErro);
  const std::string evento = vizXmlUtils::SelecionarPrimeiro(ped, kEvento);
  // A request without an event gives an empty result, not an exception, and this happens before
  // the template or the answer is read and without writing a file. Callers have to test for the
  // empty string.
  if (evento.empty()) return {};
  TvizXmlOperacaoDestinatario b(TTipoOperacao::CancelamentoNFCe, aDiretorioLogErro);
  // A cancellation by substitution carries its own event code.
  const bool substituicao = rtl::ContainsText(evento, "<tpEvento>110112</tpEvento>");
  // The prefix must follow the event's own code: SetLogPedido lets both codes through, but Gerar
  // would refuse "110111" + key + "01" against an infEvento whose Id starts with "ID110112".
  b.Id = (substituicao ? "110112" : "110111") + aChave + "01";
  // The switch to built-in templates comes at vm50b here, not at vm50a as for NF-e.
  b.Template = aVersaoManual >= vizNFCeUtils::vm50b
                   ? vizNFCeTemplates::TvizNFCeTemplates::LoadTemplate(aVersaoManual, aUF, "cancxmlevento_dest.xml")
                   : TemplateDoDisco<vizNFCe::EvizTemplateNotFoundException>(
                         aDiretorioTemplates, aUF, "cancxmlevento_dest.xml", aDiretorioLogErro);
  b.SetLogPedido(evento);
  // The answer is loaded only once the request has been accepted, so a bad request is reported
  // first.
  b.SetLogRetorno(vizXMLLogs::TvizNFCeXMLLogs::LoadLog(aLogRetorno, aDiretorioLog, aDiretorioLogErro));
  std::string r = b.Gerar();
  Gravar(r, aSalvarComo);
  return r;
}

}  // namespace nfce

}  // namespace vizXmlCancelamentoDestinatario
