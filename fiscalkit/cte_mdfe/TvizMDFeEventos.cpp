// The events of a manifest: cancellation, closing, driver and DF-e inclusion, the payments (their
// detail given as XML or as TX2) and the service confirmation, each built from its template,
// signed, sent to the event service and, once registered, kept as a processed event.
#include <functional>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizMDFe {

namespace {

// EnviarEvento uses this namespace twice: with "/mdfeRecepcaoEvento" appended, and alone as the
// last argument of PostSOAP.
const std::string kNsWsdlEvento = "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoEvento";

// Each # a digit, every other character itself, lengths equal.
bool Mascara(const std::string& aTexto, const std::string& aMascara) {
  // Equal lengths let the loop index both strings with one counter. A date with its zone therefore
  // fails the shorter mask at once, which is why ValidarParametrosEvento tries two masks.
  if (aTexto.size() != aMascara.size()) return false;
  // The shape is tested, not the value: "2024-99-99T99:99:99" matches "####-##-##T##:##:##".
  for (std::size_t i = 0; i < aTexto.size(); ++i)
    if (aMascara[i] == '#' ? (aTexto[i] < '0' || aTexto[i] > '9') : aTexto[i] != aMascara[i]) return false;
  return true;
}

// The template with each "%s" (or "%S") filled in order; a missing value leaves the rest empty.
std::string Preencher(const std::string& aModelo, const std::vector<std::string>& aValores) {
  // The template is read once and inserted values are not read again, so a "%s" inside a driver's
  // name or a justification stays plain text. For example, "a%sb%sc" with the single value "1"
  // gives "a1bc".
  std::string r;
  std::size_t n = 0;
  for (std::size_t i = 0; i < aModelo.size(); ++i) {
    // The bound on i + 1 keeps a "%" at the very end from reading past the text; it falls to the
    // last branch and is copied as it stands.
    if (aModelo[i] == '%' && i + 1 < aModelo.size() && (aModelo[i + 1] == 's' || aModelo[i + 1] == 'S')) {
      if (n < aValores.size()) r += aValores[n];
      // The counter advances even when the value is missing, so one "%s" uses up one position
      // whether or not it could be filled.
      ++n;
      ++i;
    } else if (aModelo[i] == '%' && i + 1 < aModelo.size() && aModelo[i + 1] == '%') {
      // "%%" yields one "%", while a pair such as "%d" is copied unchanged by the branch below.
      r += '%';
      ++i;
    } else {
      r += aModelo[i];
    }
  }
  return r;
}

// Picks the ending that follows the key in the processed event's file name, so different events of
// one manifest go to different files. Types without an ending give nullptr, which
// GerarXMLEventoDestinatarioMDFe turns into a parameter error before it reads or writes a file.
const char* Terminacao(vizMDFeUtils::TTipoOperacaoMDFe aTipo) {
  switch (aTipo) {
    case vizMDFeUtils::toCancelamento: return "-can.xml";
    case vizMDFeUtils::toEncerramento: return "-enc.xml";
    case vizMDFeUtils::toInclusaoCondutor: return "-inccond.xml";
    case vizMDFeUtils::toInclusaoDfe: return "-incdfe.xml";
    case vizMDFeUtils::toPagamentoOperacao: return "-pagtoop.xml";
    case vizMDFeUtils::toConfirmacaoServico: return "-confirmaserv.xml";
    case vizMDFeUtils::toAlteracaoPagamentoServico: return "-alteracaopagserv.xml";
    default: return nullptr;
  }
}

}  // namespace

// What one event operation says and builds: the fixed part from the table of EventoDoTipo, then
// what the call gives.
struct TvizMDFe::TEventoMDFe {
  // Key of the row in the table, and later the choice of file ending in
  // GerarXMLEventoDestinatarioMDFe.
  vizMDFeUtils::TTipoOperacaoMDFe Tipo;
  // An empty Criado or Enviando means that this progress message is skipped. Criado holds one
  // "%s", which CriadoComChave decides how to fill.
  std::string TpEvento, Template, Criando, Criado, Enviando, PrefixoErro;
  // A class cannot be stored in a table, so each row holds a lambda without captures that throws
  // it. ExecutarEvento depends on this function not returning: if it did, the flow would go on to
  // send an event that was never signed.
  void (*ErroConstrucao)(const std::string&);  // raises the event's class
  // The two suffixes mark the logged request and answer. Status may be empty and is then not
  // reported, but Fechamento is formatted with the key on every completed run.
  std::string SufixoEnvio, SufixoRetorno, NomeEvento, Status, Fechamento;
  // When the schema check is on, this detail element is validated under this command first.
  std::string ElementoDetalhe, ComandoDetalhe;
  bool FusoSempre;      // the zone goes after a date without one also for manual 1.00
  bool CriadoComChave;  // the created text names the key instead of the Id
  // These hold what the caller gave. ExecutarEvento replaces an empty Fuso by a default and
  // completes the date in local variables, leaving the structure unchanged.
  std::string Chave, DHEvento, Sequencia, Fuso;
  // Nine common values precede these, so the first one here fills the tenth "%s" of the template.
  std::vector<std::string> Detalhe;       // the detail fields after versaoEvento, in template order
  // The event methods fill this and MontarDetalhe with lambdas that capture parameters by
  // reference, so the structure has to be run before the method that filled it returns.
  std::function<void()> ChecagensDepois;  // the event's own checks after the common ones
  // Detail fields built inside the guarded block (their failures take the event's prefix).
  std::function<std::vector<std::string>()> MontarDetalhe;
};

// The fixed part of each event: its codes, texts, log names, failure class and detail check.
TvizMDFe::TEventoMDFe TvizMDFe::EventoDoTipo(vizMDFeUtils::TTipoOperacaoMDFe aTipo, const std::string& aChave,
                                             const std::string& aDHEvento, const std::string& aSequencia,
                                             const std::string& aFuso) {
  // Built once, on the first call. The rows are positional, so a field added or moved in the
  // structure must be moved in each row too; neighbouring strings that swap places would still
  // compile. The fields after CriadoComChave are not listed and start empty.
  static const TEventoMDFe kEventos[] = {
      {vizMDFeUtils::toCancelamento, "110111", "evento_cancelar.xml", "CancelarMDFe: Criando XML de cancelamento.",
       "CancelarMDFe: XML de cancelamento criado. ID=%s", "",
       "Houve um problema durante a geração do XML de cancelamento do MDF-e. ",
       [](const std::string& m) { throw EvizMDFeCancelarEventoException(m); }, "can-env", "can-ret", "CANCELAMENTO",
       "CancelarMDFe: Status de retorno: %s.", "CancelarMDFe: Terminando o envio do cancelamento. Chave=%s", "", "",
       false, false},
      {vizMDFeUtils::toEncerramento, "110112", "evento_encerrar.xml", "EncerrarMDFe: Criando XML de encerramento.",
       "EncerrarMDFe: XML de encerramento criado. ID=%s", "EncerrarMDFe: Enviando encerramento.",
       "Houve um problema durante a geração do XML de encerramento MDF-e. ",
       [](const std::string& m) { throw EvizMDFeEncerrarEventoException(m); }, "enc-env", "enc-ret", "ENCERRAMENTO",
       "EncerrarMDFe: Status do encerramento: %s.", "EncerrarMDFe: Terminando o envio do encerramento. Chave=%s",
       "evEncMDFe", "ENCERRAMENTO", false, false},
      {vizMDFeUtils::toInclusaoCondutor, "110114", "evento_incluir_condutor.xml",
       "IncluirCondutorMDFe: Criando XML de condutor.",
       "IncluirCondutorMDFe: XML de inclusão de condutor criado. ID=%s", "IncluirCondutorMDFe: Enviando condutor.",
       "Houve um problema durante a geração do XML de inclusão de condutor MDF-e. ",
       [](const std::string& m) { throw EvizMDFeIncluirCondutorEventoException(m); }, "inccond-env", "inccond-ret",
       "INCLUSAOCONDUTOR", "", "IncluirCondutorMDFe: Terminando o envio da inclusão de condutor. Chave=%s", "", "",
       false, false},
      {vizMDFeUtils::toInclusaoDfe, "110115", "evento_inclusaodfe.xml", "MDFeInclusaoDFe: Criando XML de Inclusao DFe.",
       "IncluirDFE: XML de InclusaoDFe criado. Chave=%s", "",
       "Houve um problema durante a geração do XML de InclusaoDFe do MDF-e. ",
       [](const std::string& m) { throw EvizMDFeInclusaoDFeEventoException(m); }, "incdfe-env", "incdfe-ret",
       "INCLUSAODFE", "MDFeInclusaoDFe: Status de retorno: %s.",
       "MDFeInclusaoDFe: Terminando o envio da Inclusão DFe. Chave=%s", "", "", false, true},
      {vizMDFeUtils::toPagamentoOperacao, "110116", "evento_pagamento_operacao.xml",
       "PagamentoOperacaoMDFe: Criando XML de pagamento operação.",
       "PagamentoOperacaoMDFe: XML de pagamento operação criado. ID=%s",
       "PagamentoOperacaoMDFe: Enviando pagamento operação.",
       "Houve um problema durante a geração do XML de pagamento operação MDF-e. ",
       [](const std::string& m) { throw EvizMDFePagamentoOperacaoException(m); }, "pagtoop-env", "pagtoop-ret",
       "PAGAMENTOOPERACAO", "PagamentoOperacaoMDFe: Status: %s.",
       "PagamentoOperacaoMDFe: Terminando o envio do pagamento operação. Chave=%s", "evPagtoOperMDFe",
       "PAGAMENTOOPERACAO", false, false},
      {vizMDFeUtils::toAlteracaoPagamentoServico, "110118", "evento_alteracaopagamento_servico.xml",
       "AlteracaoPagamentoServicoMDFe: Criando XML de alteração do pagamento de serviço.", "",
       "AlteracaoPagamentoServicoMDFe: Enviando XML de alteração do pagamento de serviço",
       "Houve um problema durante a geração do XML de Alteração do pagamento de serviço MDF-e. ",
       [](const std::string& m) { throw EvizMDFeAlteracaoPagamentoServicoException(m); }, "altpagserv-env",
       "altpagserv-ret", "ALTERACAOPAGAMENTO", "",
       "AlteracaoPagamentoServicoMDFe: Terminando o envio da alteração do pagamento de serviço. Chave=%s",
       "evAlteracaoPagtoServMDFe", "ALTERACAOPAGAMENTO", false, false},
      {vizMDFeUtils::toConfirmacaoServico, "110117", "evento_confirmar_servico.xml",
       "ConfirmarServicoMDFe: Criando XML da Confirmação de Serviço.",
       "ConfirmarServicoMDFe: XML da Confirmação de Serviço criado. ID=%s",
       "ConfirmarServicoMDFe: Enviando a Confirmação de Serviço.",
       "Houve um problema durante a geração do XML da Confirmação de Serviço MDF-e. ",
       [](const std::string& m) { throw EvizMDFeConfirmacaoServicoException(m); }, "confirmaserv-env",
       "confirmaserv-ret", "CONFIRMASERVICO", "ConfirmarServicoMDFe: Status da Confirmação de Serviço: %s.",
       "ConfirmarServicoMDFe: Terminando o envio da Confirmação de Serviço. Chave=%s", "evConfirmaServMDFe",
       "CONFIRMASERVICO", true, false},
  };
  for (const TEventoMDFe& e : kEventos)
    if (e.Tipo == aTipo) {
      // The row is copied because the table is shared by all calls; the key, date and detail of
      // one event must not reach the next.
      TEventoMDFe r = e;
      r.Chave = aChave;
      r.DHEvento = aDHEvento;
      r.Sequencia = aSequencia;
      r.Fuso = aFuso;
      return r;
    }
  // Reached when a type has no row, so a new event type needs its row here as well as an ending in
  // Terminacao.
  throw EvizMDFeException("Evento sem definição: " + vizMDFeUtils::TipoOperacaoMDFeToStr(aTipo));
}

// Checks what the events have in common and throws on the first failure, so the order of the tests
// decides which message the caller sees. ExecutarEvento calls it with the date already completed,
// not with the raw parameter.
void TvizMDFe::ValidarParametrosEvento(const std::string& aChave, const std::string& aFuso,
                                       const std::string& aDHEvento, const std::string& aSequencia) {
  using E = EvizMDFeEventoCheckParamsException;
  if (!ObterGovUtils().ValidateTimeZone(aFuso))
    throw E("Fuso Horário do evento inválido, o valor deve ser no formato -HH:MM");
  // Both forms are accepted because manual 1.00 may leave the date without a zone:
  // "2024-05-10T08:30:00" has 19 characters, and with "-03:00" it has 25. The second mask fixes
  // the minus sign, so "+00:00" or a final "Z" is refused.
  if (!Mascara(aDHEvento, "####-##-##T##:##:##") && !Mascara(aDHEvento, "####-##-##T##:##:##-##:##"))
    throw E("Formato da data e hora do evento está incorreto. yyyy-mm-ddThh:mm:ss");
  if (rtl::Trim(aChave).empty()) throw E("A chave da MDF-e não pode estar vazio");
  // The exact length matters beyond this check, because the key is concatenated into the event's
  // Id without any separator.
  if (aChave.size() != 44) throw E("A chave da MDF-e deve conter exatamente 44 dígitos.");
  if (!ObterGovUtils().IsNumber(aChave)) throw E("A chave da MDF-e deve conter apenas números.");
  if (aSequencia.empty()) throw E("A sequencia do evento não pode ser vazio.");
  // Comes last, so that a mistake in the parameters is reported before a certificate problem, and
  // still before any XML is built.
  CheckCertificate();
}

// Turns the filled template of one event into the signed text that EnviarEvento later checks and
// sends. An empty text is refused before the certificate is consulted.
std::string TvizMDFe::AssinarEventoMDFe(const std::string& aXmlEvento) {
  if (rtl::Trim(aXmlEvento).empty()) throw EvizMDFeCheckParamsException("Favor informar o XML para assinatura");
  CheckCertificate();
  DoOnProgress("AssinarEventoMDFe: Iniciando processo de assinatura do Evento.");
  // The element to sign has to be set before AssinarPorId runs below; it is the one whose Id
  // ExecutarEvento composes.
  ConfigurarAssinatura("infEvento");
  // PrepararAssinatura runs first, as the inner argument, and its result is what gets signed. Any
  // structure around the event must therefore be added there and not after signing.
  const std::string assinado =
      AssinarPorId(PrepararAssinatura(aXmlEvento, "eventoMDFe", "evento_envio.xml",
                                      "AssinarEventoMDFe: Adicionando a estrutura do XML para assinar."),
                   true);
  DoOnProgress("AssinarEventoMDFe: XML de evento assinado.");
  return assinado;
}

// Returns either the service's answer or, if that was lost, the state's own record of the event.
// The suffixes are taken by value because empty ones are replaced below.
std::string TvizMDFe::EnviarEvento(const std::string& aChave, const std::string& aEventoAssinado,
                                   std::string aSufixoEnvio, std::string aSufixoRetorno,
                                   const std::string& aNomeEvento) {
  DoOnProgress(rtl::Format("EnviarEvento: Iniciando envio de evento de %s com a chaveMDFe=%s", {aNomeEvento, aChave}));
  if (aSufixoEnvio.empty()) aSufixoEnvio = "env-lot";
  if (aSufixoRetorno.empty()) aSufixoRetorno = "rec";
  // The event check: certificate, signature and, when asked, the schema.
  CheckCertificate();
  // The event is checked as it will be sent, so a signature that does not hold stops here instead
  // of costing a call to the service.
  ValidarAssinatura(aEventoAssinado);
  // Covers the whole event. The detail element has its own check in ExecutarEvento, which has
  // already run when the call comes from there.
  if (ValidarEsquemaAntesEnvio) ValidarEsquema(aEventoAssinado, "EVENTO");
  vizGov::TvizGovUtils& u = ObterGovUtils();
  // Logged before the call, so that the text sent is on record even when the connection fails.
  u.Log(aEventoAssinado, aSufixoEnvio, aChave, "", DiretorioLog());
  DoOnProgress("EnviarEvento: Enviando evento para o servidor. ChaveMDFe=" + aChave);
  // The 3.00b envelope takes only the event. Each other manual version, 1.00 included, uses the
  // 3.00a envelope, which also needs the state code and the layout version, in that order.
  const std::string envelope = VersaoManual == vizMDFeUtils::vm30b
                                   ? rtl::Format(ObterTemplate("evento_envio_300b.soap"), {aEventoAssinado})
                                   : rtl::Format(ObterTemplate("evento_envio_300a.soap"),
                                                 {ObterCodigoUFLocal(), ObterVersaoLeiaute(), aEventoAssinado});
  std::string resposta;
  // The block spans the call, the log and the reading of the status, so an answer that arrives but
  // cannot be read is handled in the same way as one that never came.
  try {
    resposta = ObterGovX().PostSOAP(ObterUrlServico("MDFeRecepcaoEvento"), envelope,
                                    kNsWsdlEvento + "/mdfeRecepcaoEvento", "mdfeRecepcaoEventoResult", kNsWsdlEvento);
    u.Log(resposta, aSufixoRetorno, aChave, "", DiretorioLog());
    StatusProtocolo(resposta, "retEventoMDFe");  // an answer that is no event answer is lost
  } catch (const std::exception&) {
    // The state may have registered the event before its answer was lost: its record of the event
    // is the answer, and sending again would only be a duplicate.
    const std::string registro = EventoRegistrado(aChave, aEventoAssinado);
    // Rethrows the original failure. The caller learns why the sending failed, not that the lookup
    // found nothing.
    if (registro.empty()) throw;
    DoOnProgress("EnviarEvento: Resposta perdida; o evento consta registrado na consulta da chave. ChaveMDFe=" +
                 aChave);
    u.Log(registro, aSufixoRetorno, aChave, "", DiretorioLog());
    // The record is a retEventoMDFe with status 135, so ExecutarEvento reads it and files it just
    // like a direct answer.
    resposta = registro;
  }
  DoOnProgress("EnviarEvento: Comunicação realizada");
  return resposta;
}

// Asks the state for the manifest's situation and looks in it for the event just sent. Returns the
// markup of the registered answer, or an empty string when there is no match or when anything
// fails on the way.
std::string TvizMDFe::EventoRegistrado(const std::string& aChave, const std::string& aEventoAssinado) {
  try {
    // The three values are read from the signed text, so they describe exactly what was sent. The
    // digest tells this event apart from another one registered with the same type and sequence.
    const std::string tp = vizMDFeUtils::GetValueTag("tpEvento", aEventoAssinado);
    const std::string seq = vizMDFeUtils::GetValueTag("nSeqEvento", aEventoAssinado);
    const std::string digest = vizMDFeUtils::GetValueTag("DigestValue", aEventoAssinado);
    // Only texts of digits and base64 go into the expression.
    auto simples = [](const std::string& t) {
      // The values are placed between single quotes in the XPath below, and a quote inside one
      // would end the literal early. The accepted characters are digits, letters, "+", "/" and
      // "=", which covers base64 with its padding.
      return !t.empty() && t.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/=") ==
                               std::string::npos;
    };
    // Tested before the query, so unusable values cost no call to the state and simply count as
    // not found.
    if (!simples(tp) || !simples(seq) || !simples(digest) || !vizMDFeUtils::PossuiSomenteNros(aChave)) return {};
    xml::Document doc = xml::Document::Parse(ConsultarSituacao(aChave));
    // XPath does not apply a document's default namespace to names without a prefix, so both
    // namespaces get a prefix here. The prefixes need to match the expression below, not the ones
    // in the answer.
    doc.AddSelectionNamespace("m", "http://www.portalfiscal.inf.br/mdfe");
    doc.AddSelectionNamespace("ds", "http://www.w3.org/2000/09/xmldsig#");
    // This very event (its digest), registered under its type and sequence.
    const xml::Node ret =
        doc.SelectSingleNode("//m:procEventoMDFe[m:eventoMDFe//ds:DigestValue='" + digest +
                             "']/m:retEventoMDFe[m:infEvento/m:chMDFe='" + aChave + "' and m:infEvento/m:tpEvento='" +
                             tp + "' and m:infEvento/m:nSeqEvento='" + seq + "' and m:infEvento/m:cStat='135']");
    // A null node means that the state shows no such event with status 135; EnviarEvento takes the
    // empty string as "not registered".
    return ret ? ret.Markup() : std::string();
  } catch (const std::exception&) {
    // EnviarEvento calls this inside its own catch block. An exception leaving here would replace
    // the sending failure that it has to rethrow.
    return {};
  }
}

// Joins the signed event and its answer into one document, writes it to the recipient directory
// and returns the same text. Failures in naming or writing the file come out as
// EvizMDFeXMLEventoDestinatarioException, wrong parameters as EvizMDFeCheckParamsException.
std::string TvizMDFe::GerarXMLEventoDestinatarioMDFe(const std::string& aChaveMDFe,
                                                     vizMDFeUtils::TTipoOperacaoMDFe aTipoEvento,
                                                     const std::string& aLogEnv, const std::string& aLogRet) {
  DoOnProgress("GerarXMLEventoDestinatarioMDFe: Iniciando geração do XML Destinatario de Eventos. Chave=" + aChaveMDFe);
  if (aChaveMDFe.size() != 44) throw EvizMDFeCheckParamsException("A chave deve contem exatamente 44 caracteres.");
  const char* terminacao = Terminacao(aTipoEvento);
  if (!terminacao)
    throw EvizMDFeCheckParamsException(
        "Tipo de Operação informada incorretamente, informar toCancelamento ou toEncerramento ou toInclusaoDfe ou "
        "toInclusaoCondutor ou toPagamentoOperacao ou toConfirmacaoServico ou toAlteracaoPagamentoServico.");
  // Each argument may be a file path or the XML itself: if a file of that name exists it is
  // loaded, otherwise the text is used directly. ExecutarEvento passes the XML.
  auto texto = [](const std::string& t) { return vizPaths::FileExists(t) ? vizPaths::LoadFromFile(t) : t; };
  std::string evento = texto(aLogEnv), retorno = texto(aLogRet);
  // XML allows a declaration only at the very start of a document, and the answer is placed inside
  // another one. For example, "<?xml version="1.0"?><a/>" is reduced to "<a/>".
  if (retorno.rfind("<?xml", 0) == 0) retorno = retorno.substr(retorno.find("?>") + 2);
  // The processed event carries the event's layout version (the schema allows no other).
  const std::string modelo = rtl::StringReplace(ObterTemplate("eventoxml_dest.xml"), "versao=\"1.00\"",
                                                "versao=\"" + ObterVersaoLeiaute() + "\"", rtl::rfNone);
  const std::string resultado = rtl::Format(modelo, {evento, retorno});
  // The file name is built inside the block too, so a key refused by CheckDigitName is reported
  // with the same class as a failed write.
  try {
    // The directory is joined to the key without a separator, so DiretorioXmlDestinatario has to
    // supply it. A cancellation is then stored as the 44 digits followed by "-can.xml".
    const std::string arquivo =
        DiretorioXmlDestinatario() + rtl::CheckDigitName(aChaveMDFe, {44}, "chave do MDF-e") + terminacao;
    DoOnProgress("GerarXMLEventoDestinatarioMDFe: Gerando XML destinatario. Arquivo=" + arquivo);
    rtl::SaveFileBytes(arquivo, resultado);
  } catch (const std::exception& e) {
    throw EvizMDFeXMLEventoDestinatarioException(std::string("Não foi possível gerar o XML destinatário do evento: ") +
                                                 e.what());
  }
  DoOnProgress("GerarXMLEventoDestinatarioMDFe: Terminando geração do XML Destinatario de Evento. Chave=" + aChaveMDFe);
  return resultado;
}

// The path shared by all events. Failures differ by stage: parameter checks throw their own
// classes, building and signing take the event's class and prefix, and the detail check and the
// sending pass their exceptions on unchanged. A refusal by the state is no exception; it comes
// back as the answer.
std::string TvizMDFe::ExecutarEvento(const TEventoMDFe& e) {
  const std::string fuso = e.Fuso.empty() ? "-03:00" : e.Fuso;
  // A date of 20 characters or more is taken to carry its zone already, since the plain form has
  // 19. "2024-05-10T08:30:00" with zone "-04:00" becomes "2024-05-10T08:30:00-04:00"; under manual
  // 1.00 it stays as given unless FusoSempre is set.
  const std::string dh =
      e.DHEvento.size() >= 20 || (VersaoManual == vizMDFeUtils::vm10 && !e.FusoSempre) ? e.DHEvento : e.DHEvento + fuso;
  ValidarParametrosEvento(e.Chave, fuso, dh, e.Sequencia);
  // Runs after the common checks, so an invalid key is reported before, for instance, a missing
  // protocol number.
  if (e.ChecagensDepois) e.ChecagensDepois();
  // Cleared before anything is sent, so that a text found here after the call returns belongs to
  // this event and not to an earlier one.
  ErroArquivoDestinatario.clear();
  std::string assinado, id;
  try {
    DoOnProgress(e.Criando);
    // A cancellation's Id is "ID", then "110111", the 44 digits of the key and the sequence as
    // Czro returns it. The template also receives the sequence separately, exactly as the caller
    // gave it.
    id = "ID" + e.TpEvento + e.Chave + ObterGovUtils().Czro(e.Sequencia, 2);
    // Preencher fills by position, so these nine values must keep the order of the placeholders in
    // each event template; adding one here shifts the detail of every event. The fourth is a
    // complete tag and not a bare number.
    std::vector<std::string> valores = {id,
                                        std::to_string(ObterCodigoUF(UF)),
                                        ObterTpAmb(),
                                        vizMDFeUtils::MontarTagCNPJCPF(VersaoManual != vizMDFeUtils::vm10, CNPJ),
                                        e.Chave,
                                        dh,
                                        e.TpEvento,
                                        e.Sequencia,
                                        ObterVersaoLeiaute()};
    // The detail is inserted as it is, because Preencher does not escape. Free text has to be
    // escaped by the event method, while the payments rely on their XML going in as markup.
    valores.insert(valores.end(), e.Detalhe.begin(), e.Detalhe.end());
    // Called inside the try, so a mismatch between the lists of InclusaoDFe is reported with that
    // event's prefix.
    if (e.MontarDetalhe) {
      const std::vector<std::string> mais = e.MontarDetalhe();
      valores.insert(valores.end(), mais.begin(), mais.end());
    }
    const std::string infEvento = Preencher(ObterTemplate(e.Template), valores);
    if (!e.Criado.empty()) DoOnProgress(rtl::Format(e.Criado, {e.CriadoComChave ? e.Chave : id}));
    assinado = AssinarEventoMDFe(infEvento);
    if (!e.Enviando.empty()) DoOnProgress(e.Enviando);
  } catch (const std::exception& x) {
    // Only the message survives: whatever class was thrown while building or signing, the caller
    // receives the event's own class with the prefix in front.
    e.ErroConstrucao(e.PrefixoErro + x.what());
  }
  // Applies to the closing, the two payments and the service confirmation, whose rows name a
  // command. It stands outside the try, so a schema error does not take the construction prefix.
  if (!e.ComandoDetalhe.empty() && ValidarEsquemaAntesEnvio) {
    std::string detalhe;
    // local-name() finds the element whatever namespace or prefix it has in the signed text.
    ObterGovUtils().XPathSelectSingleNode(assinado, "//*[local-name()='" + e.ElementoDetalhe + "']", detalhe, "",
                                          false);
    ValidarEsquema(detalhe, e.ComandoDetalhe);
  }
  const std::string resposta = EnviarEvento(e.Chave, assinado, e.SufixoEnvio, e.SufixoRetorno, e.NomeEvento);
  // A record recovered by EventoRegistrado also has its status under infEvento, so this reading
  // serves both kinds of answer.
  const std::string cStat = ObterGovUtils().GetValueTag("cStat", resposta, "infEvento", 0);
  if (!e.Status.empty()) DoOnProgress(rtl::Format(e.Status, {cStat}));
  // Other statuses produce no file and no exception, so the caller has to read cStat in the
  // returned answer to know whether the event was accepted.
  if (cStat == "135") {
    // Registered at the state: the file is apart from the answer, which is returned anyway.
    try {
      GerarXMLEventoDestinatarioMDFe(e.Chave, e.Tipo, assinado, resposta);
    } catch (const std::exception& x) {
      // Throwing here would hide that the event is already registered and could lead the caller to
      // send it again. The failure is left in ErroArquivoDestinatario instead, to be looked at
      // after the call.
      ErroArquivoDestinatario = x.what();
    }
  }
  // Reported for any status, so this message tells that the exchange ended, not that the event was
  // registered.
  DoOnProgress(rtl::Format(e.Fechamento, {e.Chave}));
  return resposta;
}

std::string TvizMDFe::CancelarMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                   const std::string& aJustificativa, const std::string& aDHEvento,
                                   const std::string& aSequenciaEvento, const std::string& aFusoHorario) {
  DoOnProgress("CancelarMDFe: Iniciando cancelamento por evento.");
  CheckConfig();
  TEventoMDFe e = EventoDoTipo(vizMDFeUtils::toCancelamento, aChaveMDFe, aDHEvento, aSequenciaEvento, aFusoHorario);
  // The justification is escaped for the template, but its length is tested below on the original
  // text: an "&" counts as one character, not as the five of "&amp;".
  e.Detalhe = {aNumProtocolo, ObterGovUtils().Escape(aJustificativa)};
  e.ChecagensDepois = [&] {
    if (aNumProtocolo.empty()) throw EvizMDFeEventosException("O Número do Protocolo precisa ser preenchido.");
    // Characters, not bytes: an accented letter counts once.
    if (rtl::Utf8Length(aJustificativa) < 15)
      throw EvizMDFeCancelarEventoException("A justificativa de cancelamento deve conter mais que 15 caracteres.");
  };
  return ExecutarEvento(e);
}

std::string TvizMDFe::EncerrarMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                   const std::string& aDHEvento, const std::string& aSequenciaEvento,
                                   const std::string& aDataEncerramento, const std::string& aCodUFEncerramento,
                                   const std::string& aCodMunicipioEncerramento, const std::string& aFusoHorario,
                                   const std::string& aEncPorTerceiro) {
  DoOnProgress("EncerrarMDFe: Iniciando encerramento por evento.");
  CheckConfig();
  TEventoMDFe e = EventoDoTipo(vizMDFeUtils::toEncerramento, aChaveMDFe, aDHEvento, aSequenciaEvento, aFusoHorario);
  // The last value is a whole element or nothing. Any text other than "1", such as "0", leaves the
  // optional element out instead of writing it empty.
  e.Detalhe = {aNumProtocolo, aDataEncerramento, aCodUFEncerramento, aCodMunicipioEncerramento,
               aEncPorTerceiro == "1" ? "<indEncPorTerceiro>1</indEncPorTerceiro>" : ""};
  e.ChecagensDepois = [&] {
    using E = EvizMDFeEventosException;
    // Trimmed before the test, so a value made of blanks counts as missing here and in the three
    // checks that follow.
    if (rtl::Trim(aNumProtocolo).empty()) throw E("O Número do Protocolo precisa ser preenchido.");
    if (rtl::Trim(aDataEncerramento).empty()) throw E("A data de encerramento precisa ser preenchida.");
    if (rtl::Trim(aCodUFEncerramento).empty()) throw E("A UF de encerramento precisa ser preenchida.");
    if (rtl::Trim(aCodMunicipioEncerramento).empty())
      throw E("O Código município de encerramento precisa ser preenchido.");
  };
  return ExecutarEvento(e);
}

std::string TvizMDFe::IncluirCondutorMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                          const std::string& aDHEvento, const std::string& aSequenciaEvento,
                                          const std::string& aNomeCondutor, const std::string& aCPFCondutor,
                                          const std::string& aFusoHorario) {
  DoOnProgress("IncluirCondutorMDFe: Iniciando inclusão de condutor por evento.");
  CheckConfig();
  using E = EvizMDFeEventosException;
  // These checks run at once and not through ChecagensDepois, so a missing name is reported before
  // an invalid key or date. The protocol number is required but is not among the detail values of
  // this event.
  if (rtl::Trim(aNumProtocolo).empty()) throw E("O número do protocolo precisa ser preenchido.");
  if (rtl::Trim(aNomeCondutor).empty()) throw E("O nome do condutor precisa ser preenchido.");
  if (rtl::Trim(aCPFCondutor).empty()) throw E("O CPF do condutor precisa ser preenchido.");
  TEventoMDFe e = EventoDoTipo(vizMDFeUtils::toInclusaoCondutor, aChaveMDFe, aDHEvento, aSequenciaEvento, aFusoHorario);
  e.Detalhe = {ObterGovUtils().Escape(aNomeCondutor), aCPFCondutor};
  return ExecutarEvento(e);
}

std::string TvizMDFe::InclusaoDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                  const std::string& aDHEvento, const std::string& aSequenciaEvento,
                                  const std::string& aCodigoMunicipioCarga,
                                  const std::string& aNomeMunicipioCarregamento,
                                  const std::string& aListaCodMuniciopioDescarga,
                                  const std::string& aListaNomeMunicipioDescarga, const std::string& aListaChave,
                                  const std::string& aFusoHorario) {
  DoOnProgress("MDFeInclusaoDFe: Iniciando InclusaoDFe por evento.");
  CheckConfig();
  vizGov::TvizGovUtils& u = ObterGovUtils();
  TEventoMDFe e = EventoDoTipo(vizMDFeUtils::toInclusaoDfe, aChaveMDFe, aDHEvento, aSequenciaEvento, aFusoHorario);
  // Three of the four detail values; the fourth, the list of documents, comes from MontarDetalhe
  // and is appended after them.
  e.Detalhe = {aNumProtocolo, aCodigoMunicipioCarga, u.Escape(aNomeMunicipioCarregamento)};
  // Looks only for empty parameters. Whether the three lists agree in length is known once they
  // are split, which happens in MontarDetalhe.
  e.ChecagensDepois = [&] {
    using E = EvizMDFeEventosException;
    if (aNumProtocolo.empty()) throw E("O Número do Protocolo precisa ser preenchido.");
    if (aCodigoMunicipioCarga.empty()) throw E("O Código do Município de Carregamento precisa ser preenchido.");
    if (aNomeMunicipioCarregamento.empty()) throw E("O Nome do Município de Carregamento precisa ser preenchido.");
    if (aListaCodMuniciopioDescarga.empty())
      throw E("A Lista de Códigos das Cidades de Descarregamento precisa ser preenchida.");
    if (aListaNomeMunicipioDescarga.empty())
      throw E("A Lista de Nomes das Cidades de Descarregamento precisa ser preenchida.");
    if (aListaChave.empty()) throw E("A Lista de Chaves de DFe precisa ser preenchida.");
  };
  e.MontarDetalhe = [&]() -> std::vector<std::string> {
    const std::vector<std::string> codigos = u.ParseString(aListaCodMuniciopioDescarga, ";");
    const std::vector<std::string> nomes = u.ParseString(aListaNomeMunicipioDescarga, ";");
    const std::vector<std::string> chaves = u.ParseString(aListaChave, ";");
    // The two comparisons together make all three counts equal, so one index is valid in each list
    // below. Two codes and two names with a single key stop here.
    if (chaves.size() != codigos.size() || codigos.size() != nomes.size())
      throw EvizMDFeInclusaoDFeEventoException(
          "Lista de Municipios e Chaves devem conter a mesma quantidade de registros");
    std::string docs;
    // Entries are matched by position: codes "1;2", names "A;B" and keys "K;L" give one infDoc
    // with 1, A, K and a second with 2, B, L. A municipality that appears twice gets two blocks.
    // The names are escaped, while codes and keys are just trimmed.
    for (std::size_t i = 0; i < codigos.size(); ++i)
      docs += "<infDoc><cMunDescarga>" + rtl::Trim(codigos[i]) + "</cMunDescarga><xMunDescarga>" +
              u.Escape(rtl::Trim(nomes[i])) + "</xMunDescarga><chNFe>" + rtl::Trim(chaves[i]) + "</chNFe></infDoc>";
    // All blocks travel as one string because the template gives them a single placeholder.
    return {docs};
  };
  return ExecutarEvento(e);
}

// aXmlEvento is the detail markup itself, not a complete event: the Id, the key, the date and the
// signature are added by ExecutarEvento.
std::string TvizMDFe::PagamentoOperacaoMDFe(const std::string& aChaveMDFe, const std::string& aDHEvento,
                                            const std::string& aSequenciaEvento, const std::string& aFusoHorario,
                                            const std::string& aXmlEvento) {
  return EventoPagamento(vizMDFeUtils::toPagamentoOperacao,
                         "PagamentoOperacaoMDFe: Iniciando pagamento operação por evento.", aChaveMDFe, aDHEvento,
                         aSequenciaEvento, aFusoHorario, aXmlEvento);
}

std::string TvizMDFe::AlteracaoPagamentoServicoMDFe(const std::string& aChaveMDFe, const std::string& aDHEvento,
                                                    const std::string& aSequenciaEvento,
                                                    const std::string& aFusoHorario, const std::string& aXmlEvento) {
  return EventoPagamento(vizMDFeUtils::toAlteracaoPagamentoServico,
                         "AlteracaoPagamentoServicoMDFe: Iniciando alteraçao do pagamento de serviço por evento.",
                         aChaveMDFe, aDHEvento, aSequenciaEvento, aFusoHorario, aXmlEvento);
}

// Both payment events differ only in their table row and opening message, so a change here affects
// the operation payment and its alteration alike.
std::string TvizMDFe::EventoPagamento(vizMDFeUtils::TTipoOperacaoMDFe aTipo, const std::string& aAbertura,
                                      const std::string& aChaveMDFe, const std::string& aDHEvento,
                                      const std::string& aSequenciaEvento, const std::string& aFusoHorario,
                                      const std::string& aXmlEvento) {
  DoOnProgress(aAbertura);
  CheckConfig();
  if (rtl::Trim(aXmlEvento).empty()) throw EvizMDFeEventosException("Favor preencher o campo aXmlEvento");
  TEventoMDFe e = EventoDoTipo(aTipo, aChaveMDFe, aDHEvento, aSequenciaEvento, aFusoHorario);
  // Left unescaped on purpose of being XML; whether it fits the layout is tested after signing,
  // and only when ValidarEsquemaAntesEnvio is on.
  e.Detalhe = {aXmlEvento};
  return ExecutarEvento(e);
}

// Converts the TX2 text through a dataset and a mapping file into the XML that EventoPagamento
// expects as aXmlEvento.
std::string TvizMDFe::DetalhePagamentoPorTX2(vizMDFeUtils::TTipoOperacaoMDFe aTipo, const std::string& aTx2Evento) {
  if (rtl::Trim(aTx2Evento).empty()) throw EvizMDFeEventosException("Favor preencher o campo aTx2Evento");
  TvizMDFeDatasetX ds;
  ds.Versao = ObterVersaoLeiaute();
  ds.ConfigSection = "ENVIAR";
  // Every type other than toPagamentoOperacao takes the alteration mapping. The two callers pass
  // just these two types; a third would need its own choice here.
  ds.MappingFileName =
      aTipo == vizMDFeUtils::toPagamentoOperacao ? ArquivoMapeamentoPagtoOper() : ArquivoMapeamentoAlteracaoPagtoServ();
  // The version, section and mapping are set before the datasets are created, and the TX2 is
  // loaded only once they exist; keep this order.
  ds.CreateDatasets();
  ds.LoadFromTx2(aTx2Evento);
  return ds.LoteMdfe();
}

std::string TvizMDFe::PagamentoOperacaoMDFePorTX2(const std::string& aChaveMDFe, const std::string& aDHEvento,
                                                  const std::string& aSequenciaEvento, const std::string& aFusoHorario,
                                                  const std::string& aTx2Evento) {
  // The conversion is an argument, so it finishes before the opening message and CheckConfig of
  // EventoPagamento. A TX2 that cannot be converted therefore fails before the event begins,
  // without the event's error prefix.
  return PagamentoOperacaoMDFe(aChaveMDFe, aDHEvento, aSequenciaEvento, aFusoHorario,
                               DetalhePagamentoPorTX2(vizMDFeUtils::toPagamentoOperacao, aTx2Evento));
}

std::string TvizMDFe::AlteracaoPagamentoServicoMDFePorTX2(const std::string& aChaveMDFe, const std::string& aDHEvento,
                                                          const std::string& aSequenciaEvento,
                                                          const std::string& aFusoHorario,
                                                          const std::string& aTx2Evento) {
  // The type given to the conversion has to correspond to the method called, or the detail would
  // be built with the mapping of the other payment event.
  return AlteracaoPagamentoServicoMDFe(aChaveMDFe, aDHEvento, aSequenciaEvento, aFusoHorario,
                                       DetalhePagamentoPorTX2(vizMDFeUtils::toAlteracaoPagamentoServico, aTx2Evento));
}

std::string TvizMDFe::ConfirmarServicoMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                           const std::string& aDhEvento, const std::string& aSequenciaEvento,
                                           const std::string& aFusoHorario) {
  DoOnProgress("ConfirmarServicoMDFe: Iniciando a Confirmação de Serviço.");
  CheckConfig();
  if (rtl::Trim(aNumProtocolo).empty()) throw EvizMDFeEventosException("O número do protocolo precisa ser preenchido.");
  // This row sets FusoSempre, so a date without a zone receives one here even under manual 1.00,
  // unlike the other events.
  TEventoMDFe e =
      EventoDoTipo(vizMDFeUtils::toConfirmacaoServico, aChaveMDFe, aDhEvento, aSequenciaEvento, aFusoHorario);
  // The protocol number is the whole detail of this event, tested above before the key and the
  // date are looked at.
  e.Detalhe = {aNumProtocolo};
  return ExecutarEvento(e);
}

}  // namespace vizMDFe
