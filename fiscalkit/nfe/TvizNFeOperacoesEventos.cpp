// The NF-e component's events: the correction letter, cancellation, the recipient's manifestation,
// EPEC, the extension requests and the delivery and reconciliation families, each routed and
// forwarded to the event component.
#include "fiscalkit/nfe/TvizNFe.h"

#include <charconv>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using namespace vizNFeUtils;

// ---------------------------------------------------------------------------------------------
// Events

TvizNFeEventos& TvizNFe::ObterEventos() {
  // ObterServico runs first and its result is not used here. The sends, and the building and
  // signing of letters and EPECs, come in through this method; the prints and most recipient-file
  // generators call ConfigurarEventos directly and so go without that step.
  ObterServico();
  if (!FNFeEventos)
    FNFeEventos = std::make_unique<TvizNFeEventos>(&ObterGov(), &ObterUtils(), &EmailSettings(), DiretorioLogErro());
  // The settings are copied again on each call, not just when the component is created, so a
  // property changed on TvizNFe between two events is in force for the second one.
  ConfigurarEventos();
  return *FNFeEventos;
}

// Pushes this component's settings one way into the event component. A value set straight on the
// event component for one of these fields lasts only until the next call, and that includes the
// operation mode EventosRoteados overrides. Itens and Quantidades are not touched, so items
// gathered by AdicionarItens survive the calls made before the request is sent.
void TvizNFe::ConfigurarEventos() {
  // The same creation stands in ObterEventos. It is needed here too because the print and
  // recipient-file methods start at this point and then dereference FNFeEventos without a test of
  // their own.
  if (!FNFeEventos)
    FNFeEventos = std::make_unique<TvizNFeEventos>(&ObterGov(), &ObterUtils(), &EmailSettings(), DiretorioLogErro());
  TvizNFeEventos& e = *FNFeEventos;
  e.SalvarLogsEmDisco = SalvarLogsEmDisco;
  e.CNPJ = CNPJ;
  // The same UF goes in twice, through SetUF and into UFWS, so a change to where the UF comes from
  // has to be made on both lines.
  e.SetUF(UF());
  e.UFWS = UF();
  e.ArquivoServidoresProd = ArquivoServidoresProd();
  e.ArquivoServidoresHom = ArquivoServidoresHom();
  e.DiretorioEsquemas = DiretorioEsquemas();
  // The letter's default template is looked up from this folder when ModeloRTM is blank, so it has
  // to be current before a print as well as before a send.
  e.DiretorioTemplates = DiretorioTemplates();
  e.DiretorioLog = DiretorioLog();
  e.VersaoManual = VersaoManual();
  e.Ambiente = Ambiente;
  e.ValidarEsquemaAntesEnvio = ValidarEsquemaAntesEnvio;
  e.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
  e.DiretorioDownloads = FDiretorioDownloads;
  // The handlers are copied with the settings, this one and OnDownloadNFe below. A handler
  // assigned to TvizNFe later on reaches the event component with the next call that configures
  // it.
  e.OnXmlCanDestinatario = OnXmlCanDestinatario;
  const auto& d = DanfeSettings();
  // A reference into the event component's own settings, so the four assignments below change what
  // MontarParametrosImpressaoCCe reads. The letter shares copies, logo and line delimiter with the
  // DANFE but has its own template field. SalvarComo is left alone here; ExportarCCe of the event
  // component sets it.
  TvizImpressaoCCeSettings& cce = e.ImpressaoCCeSettings();
  cce.QtdeCopias = d.QtdeCopias;
  cce.LogotipoEmitente = d.LogotipoEmitente;
  cce.ModeloRTM = d.ModeloRTMCCe;
  cce.LineDelimiter = d.LineDelimiter;
  e.AnexarDanfe = AnexarDanfePDF;
  e.DiretorioLogErro = DiretorioLogErro();
  e.OnDownloadNFe = OnDownloadNFe;
  // EPEC mode is not handed on: with moEPEC here the event component works in moNormal, while
  // another mode, such as moSVCRS, goes through unchanged. EventosRoteados may still replace the
  // result afterwards.
  e.ModoOperacao = ModoOperacao == moEPEC ? moNormal : ModoOperacao;
  // Letters print through this component's DANFE component.
  e.DanfeNFe = &ObterDanfe();
  // A resend answered 573 asks the authority which events the key holds.
  // The query's answer is what counts there, whatever became of the note's own file.
  if (!e.ConsultarSituacao)
    e.ConsultarSituacao = [this](const std::string& aChave) {
      // The error text ConsultarNF writes is dropped when the lambda ends; only the returned
      // answer reaches the event component. The lambda is installed just when ConsultarSituacao is
      // empty, so a query set beforehand stays in place. It captures this, so it must not be
      // called once this object is gone.
      std::string erro;
      return ConsultarNF(aChave, &erro);
    };
}

// The four letter prints share one path: configure, load the XML with CarregarXmlDanfe, then let
// the event component refuse a letter that is not authorised, build the parameter list and hand
// both to the DANFE component. ConfigurarEventos has to come first, since it creates FNFeEventos
// and points it at this component's DANFE. The printer name is added to the list after the common
// parameters.
void TvizNFe::ImprimirCCe(const std::string& aXmlCCe, const std::string& aImpressora) {
  ConfigurarEventos();
  FNFeEventos->ImprimirCCe(CarregarXmlDanfe(aXmlCCe), aImpressora);
}

// No printer is passed. The event component clears its parameter list at the start of a print, so
// a printer named in an earlier ImprimirCCe does not carry over into the preview.
void TvizNFe::VisualizarCCe(const std::string& aXmlCCe) {
  ConfigurarEventos();
  FNFeEventos->VisualizarCCe(CarregarXmlDanfe(aXmlCCe));
}

// Editing also needs an authorised letter: the XML passes the same check as a print before the
// editor opens. The definition opened is the one the parameters resolve to, that is, ModeloRTM, or
// the default lookup when it is blank.
void TvizNFe::EditarModeloCCe(const std::string& aXmlCCe) {
  ConfigurarEventos();
  FNFeEventos->EditarModeloCCe(CarregarXmlDanfe(aXmlCCe));
}

// With an empty aSalvarComo the event component still checks the letter and throws if it is not
// authorised, but then returns without exporting. The target's extension picks the format:
// "carta.html" adds FormatoExportacao=2, while "carta.pdf" leaves that parameter out.
void TvizNFe::ExportarCCe(const std::string& aXmlCCe, const std::string& aSalvarComo) {
  ConfigurarEventos();
  FNFeEventos->ExportarCCe(CarregarXmlDanfe(aXmlCCe), aSalvarComo);
}

// aCCe may be a file path or a 44-digit key. The path reading is tried first, so a file that
// exists under the given name wins even when the name looks like a key.
void TvizNFe::EnviarCCeDestinatario(const std::string& aCCe) {
  AtualizarNFeData();
  ConfigurarEventos();
  std::string arquivo = vizPaths::MapPath(aCCe);
  // Only a name that matches no file gets to the key test. Text that is neither an existing file
  // nor 44 digits ends in EvizEventoFileNotFoundException, which carries the argument as the
  // caller gave it, not the mapped path.
  if (!vizPaths::FileExists(arquivo)) {
    // A key names its letter in the recipient folder.
    if (!rtl::IsDigitName(aCCe, {44}))
      throw EvizEventoFileNotFoundException::CreateFmt("Arquivo: [%s] XML da CCe não foi encontrado", {aCCe},
                                                       DiretorioLogErro());
    // With a recipient folder of C:\dest the key becomes C:\dest\<key>-cce.xml. The delimiter is
    // added only if the folder lacks one, and the folder is expanded first because the setting may
    // hold more than a plain path. The existence test above covers the mapped argument, not this
    // path.
    arquivo = vizPaths::IncludeTrailingDelimiter(ObterUtils().ExpandPath(DiretorioXmlDestinatario())) + aCCe +
              "-cce.xml";
  }
  // The event component receives the file's path, not its content.
  FNFeEventos->EnviarCCeDestinatario(arquivo);
}

std::string TvizNFe::CancelarNFeEvento(const std::string& aIdLote, const std::string& aNotaID,
                                       const std::string& aNumProtocolo, const std::string& aJustificativa,
                                       const std::string& aDataHoraEvento, int aSequenciaEvento,
                                       const std::string& aFusoHorario) {
  // Runs before ObterEventos copies the settings, so whatever it refreshes on this component is
  // included in that copy. The cancellation keeps the configured mode and services, as no route is
  // applied. It is not wrapped in ComPrefixo either, so a failure reaches the caller with its own
  // type and message.
  AtualizarNFeData();
  // The justification loses the accents listed (the event component escapes it).
  return ObterEventos().CancelarNFeEvento(aIdLote, aNotaID, aNumProtocolo,
                                          RemoverAcentosListados(aJustificativa, CaracteresRemoverAcentos),
                                          aDataHoraEvento, aSequenciaEvento, aFusoHorario);
}

namespace {
// Runs aAcao; any failure comes back as EvizNFeException aPrefixo + its message.
template <class F>
std::string ComPrefixo(const std::string& aPrefixo, const std::string& aLogErro, F&& aAcao) {
  // Only what aAcao itself throws is covered. The prefix and the log folder are evaluated by the
  // caller before the try begins, so a failure in DiretorioLogErro comes out without a prefix.
  try {
    return aAcao();
  } catch (const std::exception& e) {
    // The original exception type is lost, even when it was already an EvizNFeException, so
    // callers can tell failures apart only by the text. A message "sem resposta" under the
    // letter's prefix becomes "Erro ao enviar CCe: sem resposta". Something thrown that does not
    // derive from std::exception passes through untouched.
    throw EvizNFeException(aPrefixo + e.what(), aLogErro);
  }
}
}  // namespace

std::string TvizNFe::EnviarCCe(const std::string& aNotaID, const std::string& aTextoCorrecao,
                               const std::string& aDataHoraEvento, const std::string& aOrgao,
                               const std::string& aIdLote, int aSequenciaEvento, const std::string& aFusoHorario) {
  // The preparation is inside the lambda along with the send, so a failure to refresh or configure
  // is reported with the same prefix as a failed transmission. The lambda captures by reference,
  // which holds because ComPrefixo runs it before returning.
  return ComPrefixo("Erro ao enviar CCe: ", DiretorioLogErro(), [&] {
    AtualizarNFeData();
    // Only the free text has the listed accents removed; the key, dates and codes go on as given.
    return ObterEventos().EnviarCCe(aNotaID, RemoverAcentosListados(aTextoCorrecao, CaracteresRemoverAcentos),
                                    aDataHoraEvento, aOrgao, aIdLote, aSequenciaEvento, aFusoHorario);
  });
}

// Takes a letter that is already XML and sends it as it is. Accent removal is left out here:
// changing characters inside a signed document would invalidate its signature.
std::string TvizNFe::EnviarCCe(const std::string& aIdLote, const std::string& aXmlCCe) {
  return ComPrefixo("Erro ao enviar CCe: ", DiretorioLogErro(), [&] {
    AtualizarNFeData();
    return ObterEventos().EnviarCCe(aIdLote, aXmlCCe);
  });
}

// Builds the letter without sending it and without a prefix on failures. The correction text is
// passed as given, since the accent removal in EnviarCCe's long form is not part of this path. The
// result can go through AssinarCCe and then to the EnviarCCe form that takes XML.
std::string TvizNFe::MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                                  const std::string& aDataHoraEvento, const std::string& aOrgao, int aSequenciaEvento,
                                  const std::string& aFusoHorario) {
  return ObterEventos().MontarXmlCCe(aChaveNFe, aTextoCorrecao, aDataHoraEvento, aOrgao, aSequenciaEvento,
                                     aFusoHorario);
}

std::string TvizNFe::AssinarCCe(const std::string& aXmlCCe) { return ObterEventos().AssinarCCe(aXmlCCe); }

// Unlike the other recipient-file generators below, this one goes through ObterEventos, so
// ObterServico also runs before the file is made.
std::string TvizNFe::GerarXMLCCeDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                             const std::string& aLogRetEvento, const std::string& aSalvarComo) {
  return ObterEventos().GerarXMLCCeDestinatario(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo);
}

// Defines one TvizNFe method per use. Nome is the method's name here and NomeEventos the one it
// calls on the event component; they are separate because the word order mostly differs, as in
// GerarXMLAtorInteressadoDestinatario, which calls GerarXMLDestinatarioAtorInteressado. The
// generated body only configures and forwards, without ObterServico, AtualizarNFeData or a prefix.
// A generator that needs another step must be written out by hand, as the EPEC one is.
#define KORDA_DESTINATARIO_EVENTO(Nome, NomeEventos)                                                            \
  std::string TvizNFe::Nome(const std::string& aIDEvento, const std::string& aLogEvento,                          \
                            const std::string& aLogRetEvento, const std::string& aSalvarComo) {                   \
    ConfigurarEventos();                                                                                         \
    return FNFeEventos->NomeEventos(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo);                          \
  }
// A new family needs its method declared in the TvizNFe class with these same four string
// parameters, and an existing TvizNFeEventos method as the second name; otherwise the expansion
// does not compile.
KORDA_DESTINATARIO_EVENTO(GerarXMLManifestoDestinatario, GerarXMLManifestoDestinatario)
KORDA_DESTINATARIO_EVENTO(GerarXMLAtorInteressadoDestinatario, GerarXMLDestinatarioAtorInteressado)
KORDA_DESTINATARIO_EVENTO(GerarXMLComprovanteEntregaDestinatario, GerarXMLDestinatarioComprovanteEntrega)
KORDA_DESTINATARIO_EVENTO(GerarXMLCancelamentoComprovanteEntregaDestinatario,
                          GerarXMLDestinatarioCancelamentoComprovanteEntrega)
KORDA_DESTINATARIO_EVENTO(GerarXMLInsucessoEntregaDestinatario, GerarXMLDestinatarioInsucessoEntrega)
KORDA_DESTINATARIO_EVENTO(GerarXMLCancelamentoInsucessoEntregaDestinatario,
                          GerarXMLDestinatarioCancelamentoInsucessoEntrega)
KORDA_DESTINATARIO_EVENTO(GerarXMLConciliacaoFinanceiraDestinatario, GerarXMLDestinatarioConciliacaoFinanceira)
KORDA_DESTINATARIO_EVENTO(GerarXMLCancelamentoConciliacaoFinanceiraDestinatario,
                          GerarXMLDestinatarioCancelamentoConciliacaoFinanceira)
#undef KORDA_DESTINATARIO_EVENTO

std::string TvizNFe::GerarXMLEPECDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                              const std::string& aLogRetEvento, const std::string& aSalvarComo) {
  // Written out instead of generated by the macro because the result goes through RemoveBOM. The
  // caller thus gets text that can be parsed or joined to other XML without a byte order mark in
  // front.
  ConfigurarEventos();
  return ObterUtils().RemoveBOM(
      FNFeEventos->GerarXMLEPECDestinatario(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo));
}

std::string TvizNFe::EnviarManifestacaoDestinatario(int aTpEvento, const std::string& aNotaID,
                                                    const std::string& aCNPJCPF, const std::string& aJustificativa,
                                                    const std::string& aDataHoraEvento, int aSequenciaEvento,
                                                    const std::string& aFusoHorario, const std::string&) {
  // The event component takes the time zone before the sequence number, the reverse of this
  // method's order, so the two must not be lined up by position. The last, unnamed parameter is
  // ignored. Failures carry no prefix, as the call does not go through EncaminharEvento.
  return EventosRoteados(TRotaEvento::Nacional)
      .ManifestacaoDestinatario(aTpEvento, aNotaID, aCNPJCPF,
                                RemoverAcentosListados(aJustificativa, CaracteresRemoverAcentos), aDataHoraEvento,
                                aFusoHorario, aSequenciaEvento);
}

// First of three steps: the XML built here goes to AssinarEPEC, and the signed result to
// EnviarEPEC. Building and signing do not switch to the national services; only the send does.
std::string TvizNFe::MontarEPEC(const std::string& aIdLote, const std::string& aXmlEnvio,
                                const std::string& aDHEvento, const std::string& aFusoHorario) {
  return ObterEventos().MontarXmlEPEC(aIdLote, aXmlEnvio, aDHEvento, aFusoHorario);
}

std::string TvizNFe::AssinarEPEC(const std::string& aXMLEpec) { return ObterEventos().AssinarEPEC(aXMLEpec); }

std::string TvizNFe::EnviarEPEC(const std::string& aXMLEpecAssinado) {
  // aXMLEpecAssinado must be signed already, since nothing on this path signs it. A component in
  // moEPEC still sends with the event component in moNormal, because ConfigurarEventos maps the
  // mode before the national services are set.
  return ComPrefixo("Erro ao enviar EPEC: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Nacional).EnviarEPEC(aXMLEpecAssinado);
  });
}

// Prepares the event component for one send. Estado leaves it as configured, Nacional adds the
// national services, and SvcrsNacional adds both the moSVCRS mode and the national services.
TvizNFeEventos& TvizNFe::EventosRoteados(TRotaEvento aRota) {
  AtualizarNFeData();
  TvizNFeEventos& e = ObterEventos();
  // Must follow ObterEventos, which copies ModoOperacao again and would overwrite the override.
  // For the same reason the override is temporary: the next configuration restores the mode, and
  // this component's own ModoOperacao is never changed here.
  if (aRota == TRotaEvento::SvcrsNacional) e.ModoOperacao = moSVCRS;
  // The test is for anything but Estado, so a route added to TRotaEvento gets the national
  // services unless it is excluded here. The mode is already set when ConfigurarWsNacional runs.
  if (aRota != TRotaEvento::Estado) e.ConfigurarWsNacional();
  return e;
}

// Common path of the delivery, reconciliation, extension and interested-party events: route, send,
// prefix. The routing happens inside the wrapped action, so its failures are prefixed too. aEnvio
// gets the routed component as its argument and should use that one; calling ObterEventos again
// inside it would undo the mode override.
std::string TvizNFe::EncaminharEvento(TRotaEvento aRota, const char* aPrefixo,
                                      const std::function<std::string(TvizNFeEventos&)>& aEnvio) {
  return ComPrefixo(aPrefixo, DiretorioLogErro(), [&] { return aEnvio(EventosRoteados(aRota)); });
}

namespace {
// Each family's failures: the long form's prefix, and the short form's where the two differ.
const char* const kErroProrrogacao = "Erro ao enviar o Pedido de Prorrogação: ";
// The texts end in a colon and a space because ComPrefixo joins prefix and message with nothing in
// between.
const char* const kErroCancProrrogacao = "Erro ao enviar o cancelamento do Pedido de Prorrogação: ";
const char* const kErroAtor = "Erro ao enviar o Ator Interessado: ";
const char* const kErroComprovante = "Erro ao enviar o Comprovante Entrega: ";
const char* const kErroCancComprovante = "Erro ao enviar o Cancelamento do Comprovante Entrega: ";
const char* const kErroInsucesso = "Erro ao enviar o Insucesso na Entrega: ";
const char* const kErroCancInsucesso = "Erro ao enviar o Cancelamento do Insucesso na Entrega: ";
const char* const kErroConciliacao = "Erro ao enviar a Conciliação Financeira: ";
// Differs from the long form's text only in the small f of "financeira". Callers see these texts
// in the exception message, so merging the two constants would change what the short form reports.
const char* const kErroConciliacaoCurta = "Erro ao enviar a Conciliação financeira: ";
const char* const kErroCancConciliacao = "Erro ao enviar o Cancelamento da Conciliação Financeira: ";
// Here the wording differs as well: the short form says "cancelar", the long form "enviar o
// Cancelamento".
const char* const kErroCancConciliacaoCurta = "Erro ao cancelar a Conciliação financeira: ";
}  // namespace

std::string TvizNFe::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                             const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                             const std::string& aOrgao, TTipoPedidoProrrogacao aTpEvento,
                                             int aSequenciaEvento, const std::string& aFusoHorario) {
  return EncaminharEvento(TRotaEvento::Estado, kErroProrrogacao, [&](TvizNFeEventos& e) {
    // The designated initialisers tie each string to its field by name, which matters with so many
    // parameters of one type: two swapped strings would still compile in a positional list. C++20
    // requires the designators in the order the struct declares its fields, which is why they do
    // not follow the parameter order. The enum is turned into its text here.
    std::string r = e.EnviarPedidoProrrogacao(TvizNFeEventos::TPedidoProrrogacao{
        .IdLote = aIdLote, .ChaveNFe = aChaveNFe, .NumProtocolo = aNumProtocolo, .DataHoraEvento = aDataHoraEvento,
        .Orgao = aOrgao, .TpEvento = TipoPedidoProrrogacaoToStr(aTpEvento), .SequenciaEvento = aSequenciaEvento,
        .FusoHorario = aFusoHorario});
    // The lists AdicionarItens filled are emptied only after the send returns, hence the result
    // held in r. If the send throws, these lines are skipped and the items stay: a retry must not
    // add them again, or they would be there twice.
    e.Itens.clear();
    e.Quantidades.clear();
    return r;
  });
}

// The request is complete in the XML, so the lists filled by AdicionarItens are neither needed nor
// cleared by this method. Items added earlier stay waiting for the long form.
std::string TvizNFe::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXmlPedProrrogacao) {
  return EncaminharEvento(TRotaEvento::Estado, kErroProrrogacao,
                          [&](TvizNFeEventos& e) { return e.EnviarPedidoProrrogacao(aIdLote, aXmlPedProrrogacao); });
}

std::string TvizNFe::CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                               const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                               TTipoCancelamentoPedidoProrrogacao aTpEvento, int aSequenciaEvento,
                                               const std::string& aFusoHorario) {
  return EncaminharEvento(TRotaEvento::Estado, kErroCancProrrogacao, [&](TvizNFeEventos& e) {
    // The cancellation has an enum of its own with its own conversion, so a request's type cannot
    // be passed by mistake. The item lists are left as they are.
    return e.CancelarPedidoProrrogacao(TvizNFeEventos::TCancelamentoPedidoProrrogacao{
        .IdLote = aIdLote, .ChaveNFe = aChaveNFe, .NumProtocolo = aNumProtocolo, .DataHoraEvento = aDataHoraEvento,
        .TpEvento = TipoCancelamentoPedidoProrrogacaoToStr(aTpEvento), .SequenciaEvento = aSequenciaEvento,
        .FusoHorario = aFusoHorario});
  });
}

// Collects the lines of the next extension request. The two lists are parallel: ("1", "10")
// followed by ("3", "2") gives Itens {1, 3} and Quantidades {10, 2}, with the same index meaning
// the same item. Repeated item numbers are not merged.
void TvizNFe::AdicionarItens(const std::string& aNumItens, const std::string& aQtdeItens) {
  // The lists live in the event component, so it must exist before the first item. An existing one
  // is not configured again here, since the send does that and leaves the lists alone.
  if (!FNFeEventos) ConfigurarEventos();
  FNFeEventos->Itens.push_back(aNumItens);
  FNFeEventos->Quantidades.push_back(aQtdeItens);
}

std::string TvizNFe::EnviarEventoFisco(const std::string&, const std::string&, const std::string&,
                                       const std::string&, const rtl::TStringList*, const rtl::TStringList*,
                                       const rtl::TStringList*, const rtl::TStringList*, const rtl::TStringList*,
                                       const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&, const std::string&,
                                       const std::string& aTpEvento, int, const std::string&) {
  ConfigurarEventos();
  return FNFeEventos->EnviarEventoFisco(aTpEvento);
}

std::string TvizNFe::EnviarAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                           const std::string& aDataHoraEvento, const std::string& aIdLote,
                                           const std::string& aOrgaoAutor, const std::string& aCnpjCpfAutorizado,
                                           const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                           TTipoAutorAtorInteressado aTpAutor, TTipoAutorizacao aTpAutorizacao,
                                           const std::string& aFusoHorario) {
  return EncaminharEvento(TRotaEvento::Nacional, kErroAtor, [&](TvizNFeEventos& e) {
    // Both enums are converted to text here, so the event component works with strings only. The
    // fields are matched by name because the parameters come in another order, with the
    // application version ahead of the author and authorisation types.
    return e.EnviarAtorInteressado(TvizNFeEventos::TAtorInteressado{
        .ChaveNFe = aChaveNFe, .Orgao = aOrgao, .DataHoraEvento = aDataHoraEvento, .IdLote = aIdLote,
        .OrgaoAutor = aOrgaoAutor, .CnpjCpfAutorizado = aCnpjCpfAutorizado,
        .TpAutor = TipoAutorAtorInteressadoToStr(aTpAutor), .TpAutorizacao = TipoAutorizacaoToStr(aTpAutorizacao),
        .VersaoAplicativo = aVersaoAplicativo, .SequenciaEvento = aSequenciaEvento, .FusoHorario = aFusoHorario});
  });
}

std::string TvizNFe::EnviarAtorInteressado(const std::string& aIdLote, const std::string& aXmlAtorInteressado) {
  return EncaminharEvento(TRotaEvento::Nacional, kErroAtor,
                          [&](TvizNFeEventos& e) { return e.EnviarAtorInteressado(aIdLote, aXmlAtorInteressado); });
}

std::string TvizNFe::EnviarComprovanteEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                              const std::string& aDataHoraEvento, const std::string& aIdLote,
                                              const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega,
                                              const std::string& aVersaoAplicativo, const std::string& aFusoHorario,
                                              const std::string& aNumDocIdent, const std::string& aNomeAssinanteComp,
                                              const std::string& aLatitude, const std::string& aLongitude,
                                              const std::string& aPathImagemEntrega, int aSequenciaEvento,
                                              TTipoAutorNFe aTpAutor) {
  return EncaminharEvento(TRotaEvento::Nacional, kErroComprovante, [&](TvizNFeEventos& e) {
    // The delivery image travels as a path; this method neither opens the file nor checks that it
    // exists. Latitude and longitude are likewise passed as the text the caller gave.
    return e.EnviarComprovanteEntrega(TvizNFeEventos::TComprovanteEntrega{
        .ChaveNFe = aChaveNFe, .Orgao = aOrgao, .DataHoraEvento = aDataHoraEvento, .IdLote = aIdLote,
        .OrgaoAutor = aOrgaoAutor, .DataHoraEntrega = aDataHoraEntrega, .VersaoAplicativo = aVersaoAplicativo,
        .TpAutor = TipoAutorToStr(aTpAutor), .FusoHorario = aFusoHorario, .NumDocIdent = aNumDocIdent,
        .NomeAssinanteComp = aNomeAssinanteComp, .Latitude = aLatitude, .Longitude = aLongitude,
        .PathImagemEntrega = aPathImagemEntrega, .SequenciaEvento = aSequenciaEvento});
  });
}

std::string TvizNFe::EnviarComprovanteEntrega(const std::string& aIdLote, const std::string& aXmlComprovanteEntrega) {
  return EncaminharEvento(TRotaEvento::Nacional, kErroComprovante, [&](TvizNFeEventos& e) {
    return e.EnviarComprovanteEntrega(aIdLote, aXmlComprovanteEntrega);
  });
}

std::string TvizNFe::CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                                const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                                const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                                const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                                int aSequenciaEvento, TTipoAutorNFe aTpAutor) {
  return EncaminharEvento(TRotaEvento::Nacional, kErroCancComprovante, [&](TvizNFeEventos& e) {
    // aNumProtocoloEvento follows the key and aOrgao follows it, while EnviarComprovanteEntrega
    // starts with the key and has no protocol. The named fields keep these string parameters from
    // being mixed up.
    return e.CancelarComprovanteEntrega(TvizNFeEventos::TCancelamentoComprovanteEntrega{
        .IdLote = aIdLote, .ChaveNFe = aChaveNFe, .NumProtocoloEvento = aNumProtocoloEvento, .Orgao = aOrgao,
        .DataHoraEvento = aDataHoraEvento, .OrgaoAutor = aOrgaoAutor, .VersaoAplicativo = aVersaoAplicativo,
        .TpAutor = TipoAutorToStr(aTpAutor), .FusoHorario = aFusoHorario, .SequenciaEvento = aSequenciaEvento});
  });
}

std::string TvizNFe::CancelarComprovanteEntrega(const std::string& aIdLote,
                                                const std::string& aXmlCancelamentoComprovanteEntrega) {
  return EncaminharEvento(TRotaEvento::Nacional, kErroCancComprovante, [&](TvizNFeEventos& e) {
    return e.CancelarComprovanteEntrega(aIdLote, aXmlCancelamentoComprovanteEntrega);
  });
}

std::string TvizNFe::EnviarInsucessoEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                            const std::string& aDataHoraEvento, const std::string& aIdLote,
                                            const std::string& aOrgaoAutor,
                                            const std::string& aDataHoraTentativaEntrega,
                                            const std::string& aVersaoAplicativo, const std::string& aFusoHorario,
                                            const std::string& aNumTentativa, const std::string& aLatitude,
                                            const std::string& aLongitude,
                                            const std::string& aPathImagemTentativaEntrega,
                                            const std::string& aJustMotivo, int aSequenciaEvento,
                                            TTipoMotivoInsucesso aTpMotivo) {
  // The failed-delivery and reconciliation families take the SvcrsNacional route, so they are sent
  // in moSVCRS whatever mode this component is set to. The delivery receipt, by contrast, keeps
  // the configured mode and changes only the services.
  return EncaminharEvento(TRotaEvento::SvcrsNacional, kErroInsucesso, [&](TvizNFeEventos& e) {
    return e.EnviarInsucessoEntrega(TvizNFeEventos::TInsucessoEntrega{
        .ChaveNFe = aChaveNFe, .Orgao = aOrgao, .DataHoraEvento = aDataHoraEvento, .IdLote = aIdLote,
        .OrgaoAutor = aOrgaoAutor, .DataHoraTentativaEntrega = aDataHoraTentativaEntrega,
        .VersaoAplicativo = aVersaoAplicativo, .FusoHorario = aFusoHorario, .NumTentativa = aNumTentativa,
        .Latitude = aLatitude, .Longitude = aLongitude, .PathImagemTentativaEntrega = aPathImagemTentativaEntrega,
        .TpMotivo = TipoMotivoInsucessoToStr(aTpMotivo), .JustMotivo = aJustMotivo,
        .SequenciaEvento = aSequenciaEvento});
  });
}

std::string TvizNFe::EnviarInsucessoEntrega(const std::string& aIdLote, const std::string& aXmlInsucessoEntrega) {
  return EncaminharEvento(TRotaEvento::SvcrsNacional, kErroInsucesso,
                          [&](TvizNFeEventos& e) { return e.EnviarInsucessoEntrega(aIdLote, aXmlInsucessoEntrega); });
}

std::string TvizNFe::CancelarInsucessoEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                              const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                              const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                              const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                              int aSequenciaEvento) {
  return EncaminharEvento(TRotaEvento::SvcrsNacional, kErroCancInsucesso, [&](TvizNFeEventos& e) {
    // The cancellation struct carries no author type or reason, so nothing is converted from an
    // enum here; only the sequence number is not a string.
    return e.CancelarInsucessoEntrega(TvizNFeEventos::TCancelamentoInsucessoEntrega{
        .IdLote = aIdLote, .ChaveNFe = aChaveNFe, .NumProtocoloEvento = aNumProtocoloEvento, .Orgao = aOrgao,
        .OrgaoAutor = aOrgaoAutor, .VersaoAplicativo = aVersaoAplicativo, .DataHoraEvento = aDataHoraEvento,
        .FusoHorario = aFusoHorario, .SequenciaEvento = aSequenciaEvento});
  });
}

std::string TvizNFe::CancelarInsucessoEntrega(const std::string& aIdLote,
                                              const std::string& aXmlCancelamentoInsucessoEntrega) {
  return EncaminharEvento(TRotaEvento::SvcrsNacional, kErroCancInsucesso, [&](TvizNFeEventos& e) {
    return e.CancelarInsucessoEntrega(aIdLote, aXmlCancelamentoInsucessoEntrega);
  });
}

std::string TvizNFe::EnviarConciliacaoFinanceira(
    const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aVersaoAplicativo,
    const std::string& aDataHoraEvento, const std::string& aIdLote, const std::string& aFusoHorario,
    int aSequenciaEvento, const std::string& aIndicadorPagamento, const std::string& aTipoPagamento,
    const std::string& aDescricaoPagamento, const std::string& aValorPagamento, const std::string& aDataPagamento,
    const std::string& aCNPJPagamento, const std::string& aUFPagamento, const std::string& aCNPJInstituicaoFinanceira,
    const std::string& aBandeira, const std::string& aNumeroAutorizacao, const std::string& aCNPJRecebedor,
    const std::string& aUFRecebedor) {
  return EncaminharEvento(TRotaEvento::SvcrsNacional, kErroConciliacao, [&](TvizNFeEventos& e) {
    // The payment's amount, date and codes are strings and are neither parsed nor reformatted on
    // the way, so the caller must supply them in the form the event component expects.
    return e.EnviarConciliacaoFinanceira(TvizNFeEventos::TConciliacaoFinanceira{
        .ChaveNFe = aChaveNFe, .Orgao = aOrgao, .VersaoAplicativo = aVersaoAplicativo,
        .DataHoraEvento = aDataHoraEvento, .IdLote = aIdLote, .FusoHorario = aFusoHorario,
        .SequenciaEvento = aSequenciaEvento, .IndicadorPagamento = aIndicadorPagamento,
        .TipoPagamento = aTipoPagamento, .DescricaoPagamento = aDescricaoPagamento, .ValorPagamento = aValorPagamento,
        .DataPagamento = aDataPagamento, .CNPJPagamento = aCNPJPagamento, .UFPagamento = aUFPagamento,
        .CNPJInstituicaoFinanceira = aCNPJInstituicaoFinanceira, .Bandeira = aBandeira,
        .NumeroAutorizacao = aNumeroAutorizacao, .CNPJRecebedor = aCNPJRecebedor, .UFRecebedor = aUFRecebedor});
  });
}

std::string TvizNFe::EnviarConciliacaoFinanceira(const std::string& aIdLote,
                                                 const std::string& aXmlConciliacaoFinanceira) {
  // The short form reports failures with its own prefix, not the one used by the long form above.
  return EncaminharEvento(TRotaEvento::SvcrsNacional, kErroConciliacaoCurta, [&](TvizNFeEventos& e) {
    return e.EnviarConciliacaoFinanceira(aIdLote, aXmlConciliacaoFinanceira);
  });
}

std::string TvizNFe::CancelarConciliacaoFinanceira(const std::string& aChaveNFe, const std::string& aOrgao,
                                                   const std::string& aVersaoAplicativo,
                                                   const std::string& aDataHoraEvento, const std::string& aIdLote,
                                                   const std::string& aFusoHorario, int aSequenciaEvento,
                                                   const std::string& aNumProtocoloEvento) {
  return EncaminharEvento(TRotaEvento::SvcrsNacional, kErroCancConciliacao, [&](TvizNFeEventos& e) {
    // The protocol number is the last parameter here, whereas the cancellations of the receipt and
    // of the failed delivery take it third. Code copied from one to the other would still compile
    // in part with strings in the wrong places.
    return e.CancelarConciliacaoFinanceira(TvizNFeEventos::TCancelamentoConciliacaoFinanceira{
        .ChaveNFe = aChaveNFe, .Orgao = aOrgao, .VersaoAplicativo = aVersaoAplicativo,
        .DataHoraEvento = aDataHoraEvento, .IdLote = aIdLote, .FusoHorario = aFusoHorario,
        .SequenciaEvento = aSequenciaEvento, .NumProtocoloEvento = aNumProtocoloEvento});
  });
}

std::string TvizNFe::CancelarConciliacaoFinanceira(const std::string& aIdLote,
                                                   const std::string& aXmlConciliacaoFinanceira) {
  // The signed cancellation goes to the cancellation's send (its logs and its recipient file).
  return EncaminharEvento(TRotaEvento::SvcrsNacional, kErroCancConciliacaoCurta, [&](TvizNFeEventos& e) {
    return e.CancelarConciliacaoFinanceira(aIdLote, aXmlConciliacaoFinanceira);
  });
}

// Needs no event component: the ID is built from the arguments alone, and this component supplies
// just the log folder for the exceptions.
std::string TvizNFe::GerarIdCCe(const std::string& aChaveNFe, int aSeqEvento) {
  int32_t comoNumero = 0;
  const auto [fim, erro] = std::from_chars(aChaveNFe.data(), aChaveNFe.data() + aChaveNFe.size(), comoNumero);
  // True only when the whole text parses as a 32-bit integer. A usual 44-digit key is far too
  // large, so from_chars reports out of range and the key is accepted. Forty-four zeros would
  // parse as 0 and be refused, although the length is right. This is a test of size, not of
  // whether the characters are digits.
  const bool inteiro = !aChaveNFe.empty() && erro == std::errc() && fim == aChaveNFe.data() + aChaveNFe.size();
  if (aChaveNFe.size() != 44 || inteiro)
    throw EvizNFeGerarIdCCeException("Chave inválida para Gerar ID da CCe.", DiretorioLogErro());
  // The sequence starts at 1; zero and negative values are refused. No upper limit is set here.
  if (aSeqEvento <= 0)
    throw EvizNFeGerarIdCCeException("Sequência Evento inválida para Gerar ID da CCe.", DiretorioLogErro());
  const std::string seq = std::to_string(aSeqEvento);
  // The sequence is padded to at least two digits: 3 gives "03" and 12 stays "12". With a
  // two-digit sequence the ID has 8 + 44 + 2 = 54 characters; a sequence of 100 is not cut and
  // makes it 55.
  return "ID110110" + aChaveNFe + (seq.size() < 2 ? "0" + seq : seq);
}

}  // namespace vizNFe
