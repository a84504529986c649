/*
 * Builds, signs, validates and posts NF-e events (cancellation, correction letter, recipient
 * manifestation) and writes the recipient's copy of a registered event. The base class supplies
 * the shared steps: templates, signing, schema check, SOAP posting and logging; the derived class
 * checks the arguments and fills in each event's template. A send checks, sets FTpEvento, formats,
 * signs, wraps the event in a batch, validates, posts and then reads the event's cStat. FTpEvento
 * is shared between calls and has to be set before the event Id is built. Failures up to the
 * answer throw, while a failed recipient copy is only noted in fErroArquivoDestinatario.
 */
#include "fiscalkit/nfe/TvizNFeEventos.h"

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizNFeTemplates.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlCancelamentoDestinatario.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using namespace vizNFeUtils;
using vizEventosXML::TvizEventosXMLUtils;

// The methods below call through FGov and FUtils without a null test, so both must be given before
// any of them is used.
TvizEventos::TvizEventos(vizGov::TvizGovX* aGov, vizGov::TvizGovUtils* aUtils,
                         vizNFeUtils::TvizEmailSettings* aEmailSettings)
    : FGov(aGov), FUtils(aUtils), FEmailSettings(aEmailSettings) {}

TvizEventos::~TvizEventos() = default;

// The Id is "ID", the event type, the access key and the sequence. With type 110111, a 44-digit
// key and sequence 1 that is 2 + 6 + 44 + 2 = 54 characters, the length that ObterIdEvento cuts
// out again.
std::string TvizEventos::GerarIdEvento(const std::string& aChaveNFe, int aSeqEvento) {
  // Only 0 to 9 get a leading zero: 5 gives "05" and 12 stays "12".
  const std::string seq =
      aSeqEvento < 10 && aSeqEvento >= 0 ? "0" + std::to_string(aSeqEvento) : std::to_string(aSeqEvento);
  return "ID" + GetTpEvento() + aChaveNFe + seq;
}

// Returns the Id as a "#" reference; a caller that wants the bare Id drops the first character, as
// EnviarCCe does. The search is for literal text, so Id must be the first attribute of infEvento,
// after one blank and in double quotes. The first event found wins.
std::string TvizEventos::ObterIdEvento(const std::string& aXml) {
  const std::string marca = "<infEvento Id=\"";
  const auto p = aXml.find(marca);
  if (p == std::string::npos)
    throw EvizEventosException("Campo \"Id\" não encontrado para nota fiscal", DiretorioLogErro);
  return "#" + aXml.substr(p + marca.size(), 54);
}

// From vm50a on, the template is chosen by manual version and state. Before that, a name that is
// itself an existing file is used first, and otherwise the file is sought under DiretorioTemplates
// and the state: "envio.soap" with FUF "SP" is read from the SP subdirectory.
std::string TvizEventos::LoadTemplate(const std::string& aNome) {
  if (VersaoManual >= vm50a) return vizNFeTemplates::TvizNFeTemplates::LoadTemplate(VersaoManual, FUF, aNome, nullptr);
  if (vizPaths::FileExists(aNome)) return TvizEventosXMLUtils::LoadTemplate(aNome);
  return TvizEventosXMLUtils::LoadTemplate(
      FUtils->ExpandPath(vizPaths::IncludeTrailingDelimiter(DiretorioTemplates) + FUF + "/") + aNome);
}

// The file is chosen again on each call, so a change of Ambiente takes effect at the next lookup.
// The returned reference lasts only until a call that loads another file replaces the cached
// object, so don't keep it.
rtl::TMemIniFile& TvizEventos::GetServersIni() {
  const std::string nome = Ambiente == akProducao ? ArquivoServidoresProd : ArquivoServidoresHom;
  const std::string arquivo = vizPaths::MapPath(nome);
  if (!vizPaths::FileExists(arquivo))
    throw EvizFileNotFoundException::CreateFmt("O arquivo de servidores informado não existe: %s", {arquivo},
                                               DiretorioLogErro);
  // Reloaded only when the path differs from the cached one; an edit to the same file is not
  // looked for here.
  if (!FServersIni || FServersIni->FileName() != arquivo) FServersIni = std::make_unique<rtl::TMemIniFile>(arquivo);
  return *FServersIni;
}

namespace {
// The two contingency modes read their own sections of the servers file; every other mode reads
// the section of the state in aUFWS.
std::string Secao(TModoOperacao aModo, const std::string& aUFWS) {
  return aModo == moSVCAN ? "SVCAN" : aModo == moSVCRS ? "SVCRS" : aUFWS;
}
}  // namespace

// A missing key and a key with an empty value both read as "", so both end in the exception that
// names the service and the file.
std::string TvizEventos::GetWSAddress(const std::string& aServico) {
  rtl::TMemIniFile& ini = GetServersIni();
  const std::string endereco = ini.ReadString(Secao(ModoOperacao, UFWS), aServico, "");
  if (endereco.empty())
    throw EvizEventosAddressException::CreateFmt("Servidor para %s não definido no arquivo: %s",
                                                 {aServico, ini.FileName()}, DiretorioLogErro);
  return endereco;
}

// The same lookup as GetWSAddress, but an undefined service gives false instead of an exception.
// In moEPEC the answer is false before the servers file is opened; in other modes a missing file
// still throws.
bool TvizEventos::ServicoDefinido(const std::string& aServico) {
  if (ModoOperacao == moEPEC) return false;
  return !GetServersIni().ReadString(Secao(ModoOperacao, UFWS), aServico, "").empty();
}

// The vm60 envelope takes only the XML, while the others take the state code first. The
// placeholders of envio.soap must agree in number and order with the version in use.
std::string TvizEventos::MontarEnvelopeEvento(const std::string& aXml) {
  const std::string modelo = LoadTemplate("envio.soap");
  if (VersaoManual == vm60) return rtl::Format(modelo, {aXml});
  return rtl::Format(modelo, {CodigoUF(FUF), aXml});
}

// Posts the event, with one second attempt after a 404. The envelope is built once, but the lambda
// works out address, namespace and action anew for each attempt.
std::string TvizEventos::PostarEvento(const std::string& aXml, const std::string& aServico) {
  const std::string envelope = MontarEnvelopeEvento(aXml);
  const std::string raiz = RaizWsdlNFe();
  auto postar = [&] {
    // These defaults hold for versions other than vm60. vm60 replaces the servers file key, the
    // namespace and the action together, whereas a defined nfeRecepcaoEvento3 replaces only the
    // key, so the request keeps the default namespace and action.
    std::string chave = aServico, ns = raiz + "RecepcaoEvento", acao = raiz + "RecepcaoEvento/nfeRecepcaoEvento";
    if (VersaoManual == vm60) {
      chave = "nfeRecepcaoEvento4";
      ns = raiz + "NFeRecepcaoEvento4";
      acao = raiz + "NFeRecepcaoEvento4/NFeRecepcaoEvento4";
    } else if (ServicoDefinido("nfeRecepcaoEvento3")) {
      chave = "nfeRecepcaoEvento3";
    }
    // Read from the state's own section even in a contingency mode, unlike the address. A value
    // here overrides the namespace chosen above but not the action.
    const std::string alvo = GetServersIni().ReadString(UFWS, "TargetNamespaceCCe", "");
    if (!alvo.empty()) ns = alvo;
    return FGov->PostSOAP(GetWSAddress(chave), envelope, acao, "nfeRecepcaoEventoResult", ns);
  };
  try {
    return postar();
  } catch (const std::exception& e) {
    // The 404 is recognised by the message text alone. Any other error is rethrown with its own
    // type, and an error from the second attempt goes straight to the caller.
    if (std::string(e.what()).find("Not Found (404)") == std::string::npos) throw;
    return postar();
  }
}

// The "º" is replaced before signing because the digest covers the event's text: changing it
// afterwards would invalidate the signature.
std::string TvizEventos::MontarXmlAssinatura(const std::string& aXml) {
  return rtl::Format(LoadTemplate("assinarevento.xml"),
                     {rtl::StringReplace(aXml, "º", "o", rtl::rfReplaceAll), std::string()});
}

// Touches only KeyInfo and SignatureValue, whose base64 text carries no meaning in its blanks.
// Blanks elsewhere in the event belong to the signed content and have to stay.
std::string TvizEventos::LimparEspacosAssinatura(const std::string& aXml) {
  std::string xml = aXml;
  for (const char* tag : {"KeyInfo", "SignatureValue"}) {
    const std::string antes = TvizEventosXMLUtils::GetValueTag(tag, xml);
    if (antes.empty()) continue;
    // Pairs of blanks are removed, not reduced to one: four blanks vanish and three leave one.
    // Each pass shortens the text, so the loop ends.
    std::string depois = antes;
    while (depois.find("  ") != std::string::npos) depois = rtl::StringReplace(depois, "  ", "", rtl::rfReplaceAll);
    if (depois != antes) xml = rtl::StringReplace(xml, antes, depois, rtl::rfReplaceAll | rtl::rfIgnoreCase);
  }
  return xml;
}

std::string TvizEventos::LimparXmlAssinado(const std::string& aXml) {
  // Only the signature's base64 values lose their blanks: the signed bytes stay as signed.
  return LimparBase64Assinatura(LimparEspacosAssinatura(aXml));
}

// Turns a failed certificate check into one exception type, so callers can tell a certificate
// problem from a signing or schema error.
void TvizEventos::VerificarCertificado() {
  try {
    FGov->CheckCertificate();
  } catch (const std::exception& e) {
    throw EvizCertStoreException(e.what(), DiretorioLogErro);
  }
}

// Signs each event by itself and returns the signed events one after the other, without a common
// root. The result is therefore a fragment meant for the placeholder of a batch template, and need
// not be a document of its own.
std::string TvizEventos::AssinarEventos(const std::string& aLote) {
  VerificarCertificado();
  if (rtl::Trim(aLote).empty())
    throw EvizEventoCheckParams("Não foi possível Assinar o evento, o arquivo informado está vazio", DiretorioLogErro);
  // Several events side by side have no single root and are not well formed alone, so the text is
  // tried a second time inside a temporary "r" element. Two sibling events fail the first test and
  // pass the second. The wrapper is used only to pick the events out and is not signed.
  if (!FUtils->IsValidXml(aLote) && !FUtils->IsValidXml("<r>" + aLote + "</r>"))
    throw EvizEventoCheckParams("Não foi possível Assinar o evento, o arquivo ou seu conteúdo está inválido.");
  const std::string lote = FUtils->IsValidXml(aLote) ? aLote : "<r>" + aLote + "</r>";
  std::string saida;
  const int n = TvizEventosXMLUtils::ObterNumEventos(lote);
  for (int i = 0; i < n; ++i) {
    std::string evento = TvizEventosXMLUtils::ObterEvento(i, lote);
    if (evento.empty()) continue;
    // Has to happen before signing: the namespace is part of the canonical form that the digest
    // covers.
    evento = vizXmlUtils::RemoverNamespacePadrao(evento, vizXmlUtils::kNsNFe);
    const std::string texto = MontarXmlAssinatura(evento);
    // The signature covers infEvento, found through the Id that is read back from the text just
    // built.
    FGov->Signer.ElementToSign = "infEvento";
    try {
      saida += LimparXmlAssinado(FGov->SignXmlById(texto, ObterIdNota(texto, DiretorioLogErro)));
    } catch (const vizFiscalException&) {
      // The library's own exceptions pass with their type; the handler below turns other failures
      // into EvizSignatureException.
      throw;
    } catch (const std::exception& e) {
      throw EvizSignatureException(e.what(), DiretorioLogErro);
    }
  }
  return saida;
}

std::string TvizEventos::GetArquivoEsquema(const std::string& aComando) {
  return EsquemaMapeado<EvizEventoFileNotFoundException, EvizEventoCheckParams>(DiretorioEsquemas, aComando,
                                                                                DiretorioLogErro);
}

// The schema lookup sits inside the try, so a schema file that can't be found also surfaces as
// EvizSchemaValidationException, not only XML that breaks the schema.
void TvizEventos::ValidarEsquema(const std::string& aXml, const std::string& aComando) {
  try {
    FGov->ValidateSchema(aXml, "http://www.portalfiscal.inf.br/nfe", GetArquivoEsquema(aComando));
  } catch (const std::exception& e) {
    throw EvizSchemaValidationException(e.what(), DiretorioLogErro);
  }
}

// A KB here is 1000 bytes, and bytes are counted, not characters. With a limit of 500, a text of
// 500000 bytes passes and one of 500001 throws. The function never returns false: the exception is
// the refusal.
bool TvizEventos::ValidarTamanhoLote(const std::string& aXml, int aLimiteKB) {
  const double kb = static_cast<double>(aXml.size()) / 1000.0;
  if (kb > aLimiteKB)
    throw EvizEventoMaxSizeException::CreateFmt("O Lote do Evento possui %s KB ultrapassando o limite de %s KB.",
                                                {rtl::FloatToStr(kb), std::to_string(aLimiteKB)}, DiretorioLogErro);
  return true;
}

// The order decides which error the caller sees: certificate first, then a missing signature, then
// the schema. An unsigned batch is so reported as unsigned and not as a schema error.
void TvizEventos::ValidarEventoAssinado(const std::string& aXml, const std::string& aComando) {
  VerificarCertificado();
  if (!IsSignedXml(aXml)) throw EvizEventoInvalidSigner("A nota não possui assinatura", DiretorioLogErro);
  ValidarEsquema(aXml, aComando);
}

// Both suffixes are passed together so that one id serves the request log and the answer log of
// the same send. When logs are not saved to file the id stays as given. An empty DiretorioLog
// means "log/" under the working directory.
std::string TvizEventos::IdLogUnico(const std::string& aId, std::initializer_list<std::string> aSufixos) {
  return FUtils->GetSaveLogToFile() ? FUtils->UniqueLogId(aId, aSufixos,
                                   DiretorioLog.empty() ? vizPaths::WorkDir() + "log/" : FUtils->FixSlash(DiretorioLog)) : aId;
}

// Wraps one signed cancellation in its batch, sends it and returns the answer without its SOAP
// envelope. The accent check on the batch number lies outside the try and keeps its own type;
// later failures come out as EvizNFeException with the cause in the message.
std::string TvizEventos::EnviarCancelamentoEvento(const std::string& aIdLote, const std::string& aNotaID,
                                                  const std::string& aXmlAssinado, std::string* aArquivoLogEnvio,
                                                  std::string* aArquivoLogRetorno) {
  if (FUtils->RemoveAccents(aIdLote) != aIdLote)
    throw EvizEventoCheckParams::CreateFmt("Numero do Lote não pode conter acento: %s", {aIdLote}, DiretorioLogErro);
  try {
    const std::string pedido = TvizEventosXMLUtils::RemoveHeaderXml(
        rtl::Format(LoadTemplate("evento_enviocancelar.xml"), {aIdLote, aXmlAssinado}));
    // Validated before anything is logged or posted, so a batch that fails here never reaches the
    // service.
    ValidarEventoAssinado(pedido, "ENVIOCANCEVENTO");
    const std::string idLog = IdLogUnico(aNotaID, {"caneve-env", "caneve-ret"});
    const std::string logEnvio = FUtils->GetLogFileName("caneve-env", idLog);
    // Logged before posting, so the request is on record even when the post throws.
    FUtils->Log(pedido, "caneve-env", aNotaID, logEnvio, DiretorioLog);
    const std::string resposta = TvizEventosXMLUtils::Eventos_DesenveloparSOAP(EnviarEvento(pedido));
    const std::string logRetorno = FUtils->GetLogFileName("caneve-ret", idLog);
    FUtils->Log(resposta, "caneve-ret", aNotaID, logRetorno, DiretorioLog);
    // Set only once the answer has been logged: after an exception the caller's strings are
    // unchanged. Either pointer may be null.
    if (aArquivoLogEnvio) *aArquivoLogEnvio = logEnvio;
    if (aArquivoLogRetorno) *aArquivoLogRetorno = logRetorno;
    return resposta;
  } catch (const std::exception& e) {
    throw EvizNFeException(std::string("Erro ao cancelar NF-e por evento: ") + e.what(), DiretorioLogErro);
  }
}

// The general sender: template, schema command and log suffixes come from the caller. Unlike
// EnviarCancelamentoEvento it wraps nothing, so each failure reaches the caller with its own type.
std::string TvizEventos::EnviarLoteEvento(const std::string& aIdLote, const std::string& aTemplate,
                                          const std::string& aComando, const std::string& aXmlEventos,
                                          std::string aSufixoEnvio, std::string aSufixoRetorno,
                                          std::string* aArquivoLogEnvio, std::string* aArquivoLogRetorno,
                                          bool aChecarAssinatura) {
  if (FUtils->RemoveAccents(aIdLote) != aIdLote)
    throw EvizEventoCheckParams::CreateFmt("Numero do Lote não pode conter acento: %s", {aIdLote}, DiretorioLogErro);
  if (aSufixoEnvio.empty()) aSufixoEnvio = "env-lot";
  if (aSufixoRetorno.empty()) aSufixoRetorno = "rec";
  const std::string pedido =
      TvizEventosXMLUtils::RemoveHeaderXml(rtl::Format(LoadTemplate(aTemplate), {aIdLote, aXmlEventos}));
  // Without the signature check the certificate isn't checked here either; the schema check runs
  // in both cases.
  if (aChecarAssinatura)
    ValidarEventoAssinado(pedido, aComando);
  else
    ValidarEsquema(pedido, aComando);
  // Batch numbers repeat (a letter of batch "1" beside a batch of notes "1"): each send keeps its own logs.
  const std::string idLog = IdLogUnico(aIdLote, {aSufixoEnvio, aSufixoRetorno});
  const std::string logEnvio = FUtils->GetLogFileName(aSufixoEnvio, idLog);
  FUtils->Log(pedido, aSufixoEnvio, aIdLote, logEnvio, DiretorioLog);
  const std::string resposta = TvizEventosXMLUtils::Eventos_DesenveloparSOAP(EnviarEvento(pedido));
  const std::string logRetorno = FUtils->GetLogFileName(aSufixoRetorno, idLog);
  FUtils->Log(resposta, aSufixoRetorno, aIdLote, logRetorno, DiretorioLog);
  if (aArquivoLogEnvio) *aArquivoLogEnvio = logEnvio;
  if (aArquivoLogRetorno) *aArquivoLogRetorno = logRetorno;
  return resposta;
}

// Joins the request and answer logs of an event into the recipient's XML. Both are required. They
// may be XML text instead of log names: EnviarCCe passes the texts it has in memory.
std::string TvizEventos::GerarXmlDestinatarioEvento(const std::string& aIdEvento, const std::string& aLogEvento,
                                                    const std::string& aLogRetEvento, const std::string& aSalvarComo,
                                                    const std::string& aTemplate) {
  if (aLogRetEvento.empty()) throw EvizEventoCheckParams("Log de consulta não informado", DiretorioLogErro);
  if (aLogEvento.empty()) throw EvizEventoCheckParams("Log de envio do evento não informado", DiretorioLogErro);
  vizEventosXML::TvizEventosXmlDestinatario b(vizEventosXML::TFamiliaEventos::NFe, DiretorioLogErro);
  b.Template = LoadTemplate(aTemplate.empty() ? "envioxml_dest.xml" : aTemplate);
  b.IdEvento = aIdEvento;
  b.DiretorioXmlDestinatario = FUtils->ExpandPath(DiretorioXmlDestinatario);
  b.DiretorioLog = FUtils->ExpandPath(DiretorioLog);
  const vizEventosXML::TvizEventosXMLLogs logs;
  const std::string envio = logs.LoadLog(aLogEvento, DiretorioLog);
  // The request must be well-formed XML before the builder gets it; this also catches a log name
  // that led to nothing usable.
  if (!FUtils->IsValidXml(envio))
    throw EvizEventoRetException("O log de envio do evento está inválido ou não foi possível encontrá-lo");
  b.LogEnvio = envio;
  b.LogConsRec = logs.LoadLog(aLogRetEvento, DiretorioLog);
  b.SalvarComo = aSalvarComo;
  return b.GerarXmlDestinatario();
}

// ---------------------------------------------------------------------------------------------
TvizNFeEventos::TvizNFeEventos(vizGov::TvizGovX* aGov, vizGov::TvizGovUtils* aUtils,
                               vizNFeUtils::TvizEmailSettings* aEmailSettings, const std::string& aDiretorioLogErro)
    : TvizEventos(aGov, aUtils, aEmailSettings) {
  DiretorioLogErro = aDiretorioLogErro;
}

// Empty input gives the current local time, text already laid out as yyyy-mm-ddThh:nn:ss is
// returned as it is, and anything else is parsed as a date and reformatted. The result carries no
// time zone: callers append the offset themselves.
std::string TvizNFeEventos::FormatarDataHoraEvento(const std::string& aDataHoraEvento) {
  const std::string t = rtl::Trim(aDataHoraEvento);
  if (t.empty()) return rtl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", rtl::Now());
  if (TvizEventosXMLUtils::SeguePadrao(t, "####-##-##T##:##:##")) return t;
  rtl::TDateTime dt = 0;
  if (!rtl::TryStrToDateTime(t, dt)) throw EvizNFeEventosDataHoraInvalidException("Data/Hora do evento inválida");
  return rtl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dt);
}

// Tests the shape only: a sign, two digits, a colon, two digits. "-03:00" passes while "-3:00" and
// "Z" fail. The length test comes first so that the indexes after it are in range.
bool TvizNFeEventos::FusoValido(const std::string& f) {
  return f.size() == 6 && (f[0] == '+' || f[0] == '-') && rtl::IsDigits(f.substr(1, 2)) && f[3] == ':' &&
         rtl::IsDigits(f.substr(4, 2));
}

// The argument checks shared by cancellation and manifestation. The first failure throws, in the
// order offset, date, key and emission type, so nothing is built or sent from bad arguments.
void TvizNFeEventos::ChecarCancelamento(const std::string& aNotaID, const std::string& aDataHoraEvento,
                                        const std::string& aFusoHorario) {
  const std::string& log = DiretorioLogErro;
  const std::string& f = aFusoHorario;
  if (!FusoValido(f))
    throw EvizNFeEventosFusoHorarioInvalidException(
        "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM", log);
  const std::string dh = rtl::Trim(aDataHoraEvento);
  rtl::TDateTime lida = 0;
  if (!dh.empty() && !TvizEventosXMLUtils::SeguePadrao(dh, "####-##-##T##:##:##") && !rtl::TryStrToDateTime(dh, lida))
    throw EvizNFeEventosDataHoraInvalidException("Data/Hora do evento inválida", log);
  const std::string chave = rtl::Trim(aNotaID);
  if (chave.empty()) throw EvizNFeEventosChaveInvalidException("Chave da NF-e está vazia", log);
  // Measured on the key as given, not on the trimmed copy, so surrounding blanks are refused too.
  // It also guarantees that index 34 exists further down.
  if (aNotaID.size() != 44)
    throw EvizNFeEventosChaveInvalidException("Chave da NF-e deve conter exatamente 44 dígitos", log);
  if (!rtl::IsDigits(aNotaID))
    throw EvizNFeEventosChaveInvalidException("Chave da NF-e deve conter apenas números", log);
  // From 2 May 2022 on, only emission types 1, 2, 4, 5, 6 and 7 may be cancelled.
  if (dh.empty()) return;
  // Day, month and year of characters 9-10, 6-7 and 1-4 ("DD/MM/AAAA"), compared as a date.
  const std::string dma = ConverterDataPorVersao(aDataHoraEvento, "", log);
  // "02/05/2022" becomes "20220502". With year, month and day in that order, comparing the strings
  // compares the dates.
  const std::string aaaammdd = dma.substr(6, 4) + dma.substr(3, 2) + dma.substr(0, 2);
  // Index 34 is the 35th digit of the access key, which holds the emission type. An event dated 1
  // May 2022 or earlier is not subject to this rule.
  if (aaaammdd >= "20220502" && std::string("124567").find(aNotaID[34]) == std::string::npos)
    throw EvizNFeEventosTpEmisInvalidException(
        "A chave de acesso da NF-e informada no evento está com código de tpEmis inválido", log);
}

// An empty batch number becomes "1" and an empty offset "-03:00". The answer is returned whatever
// its status, so a normal return doesn't mean that the cancellation was accepted: the caller has
// to read cStat.
std::string TvizNFeEventos::CancelarNFeEvento(const std::string& aIdLote, const std::string& aNotaID,
                                              const std::string& aNumProtocolo, const std::string& aJustificativa,
                                              const std::string& aDataHoraEvento, int aSequenciaEvento,
                                              const std::string& aFusoHorario) {
  // Cleared first, so that a message left by an earlier call isn't taken for a failure of this
  // one.
  fErroArquivoDestinatario.clear();
  const std::string lote = aIdLote.empty() ? "1" : aIdLote;
  const std::string fuso = aFusoHorario.empty() ? "-03:00" : aFusoHorario;
  ChecarCancelamento(aNotaID, aDataHoraEvento, fuso);
  if (aNumProtocolo.empty())
    throw EvizNFeEventosNumeroProtException("Código do Protocolo não pode ser vazio.", DiretorioLogErro);
  vizPaths::ForceDirectories(DiretorioLogErro);
  // Set before GerarIdEvento runs, because the type is part of the Id. The values below fill the
  // template by position, so their order must follow that of the placeholders in
  // evento_cancelar.xml.
  FTpEvento = "110111";
  // Caller texts go into the signed XML as element content: escaped.
  const std::string corpo = rtl::Format(
      LoadTemplate("evento_cancelar.xml"),
      {GerarIdEvento(aNotaID, aSequenciaEvento), CodigoUF(FUF), AmbienteToStr(Ambiente),
       MontarTagCNPJCPF(VersaoManual == vm60, CNPJ), aNotaID, FormatarDataHoraEvento(aDataHoraEvento) + fuso,
       std::string("110111"), std::to_string(aSequenciaEvento), EscapeXml(aNumProtocolo), EscapeXml(aJustificativa)});
  const std::string assinado = LimparEspacosAssinatura(AssinarEventos(corpo));
  std::string logEnvio, logRetorno;
  fEventoJaRegistrado = false;
  fEventoRegistrado.clear();
  const std::string resposta = EnviarCancelamentoEvento(lote, aNotaID, assinado, &logEnvio, &logRetorno);
  std::string cStat;
  // Read inside retEvento because the batch answer has a cStat of its own: a batch can be
  // processed while its event is refused. Matching on local-name() makes the search independent of
  // namespace prefixes.
  FUtils->XPathSelectSingleNode(resposta, "//*[local-name()=\"retEvento\"]//*[local-name()=\"cStat\"]", cStat,
                                vizXmlUtils::kTecNFe, true);
  const std::string arquivo = vizPaths::IncludeTrailingDelimiter(DiretorioXmlDestinatario) + aNotaID + "-caneve.xml";
  // A resend after a lost answer: the authority holds the cancellation, its registered copy is the file.
  if (cStat == "573" && rtl::IsDigitName(aNotaID, {44})) TratarEventoJaRegistrado(assinado, arquivo);
  // Status 573 was dealt with above and doesn't enter here. The copy is made from this request and
  // this answer, and only when logs are saved to file.
  if ((cStat == "135" || cStat == "155") && FUtils->GetSaveLogToFile()) {
    // The event is registered whatever happens to its copy: a copy that fails is reported apart.
    try {
      vizXmlCancelamentoDestinatario::TvizXmlOperacaoDestinatario b(
          vizXmlCancelamentoDestinatario::TTipoOperacao::CancelamentoEvento, DiretorioLogErro);
      b.Id = "110111" + aNotaID + "01";
      b.Template = LoadTemplate("eventoxml_dest.xml");
      b.SetLogPedido(assinado);
      b.SetLogRetorno(resposta);
      const std::string texto = b.Gerar();
      // A blank result writes no file and raises no notification.
      if (!rtl::Trim(texto).empty()) {
        vizPaths::ForceDirectories(DiretorioXmlDestinatario);
        vizPaths::SaveToFile(texto, arquivo);
        // Called inside the try: a standard exception from the handler ends up in
        // fErroArquivoDestinatario and doesn't reach whoever asked for the cancellation.
        if (OnXmlCanDestinatario) OnXmlCanDestinatario(arquivo);
      }
    } catch (const std::exception& e) {
      fErroArquivoDestinatario =
          rtl::Format("Cancelamento homologado, mas a cópia do destinatário %s não foi gravada: %s",
                      {arquivo, std::string(e.what())});
      // Constructed but deliberately not thrown, so that the answer of the registered cancellation
      // is still returned.
      EvizNFeEventosException registro(fErroArquivoDestinatario, DiretorioLogErro);
    }
  }
  return resposta;
}

// ---------------------------------------------------------------------------------------------
// Correction letter

void TvizNFeEventos::ChecarEvento(const std::string& aChaveNFe, const std::string& aOrgao, int aSequenciaEvento,
                                  int aMaxSeq, const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                  const std::function<void()>& aChecarDetalhe) {
  // The order of these checks fixes which error is reported when several arguments are wrong.
  // aChecarDetalhe carries the check peculiar to one event and may be empty.
  ChecarChaveEvento(aChaveNFe);
  ChecarOrgaoEvento(aOrgao, "", false);
  ChecarEmitente();
  if (aChecarDetalhe) aChecarDetalhe();
  ChecarSequencia(aSequenciaEvento, aMaxSeq);
  // The result is dropped: the call is made for the exception it throws on an unreadable date.
  FormatarDataHoraEvento(aDataHoraEvento);
  ChecarFusoEvento(aFusoHorario);
}

// Builds the unsigned letter. A blank offset counts as "-03:00", and the offset is trimmed before
// it is checked and appended.
std::string TvizNFeEventos::MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                                         const std::string& aDataHoraEvento, const std::string& aOrgao,
                                         int aSequenciaEvento, const std::string& aFusoHorario) {
  const std::string fuso = rtl::Trim(aFusoHorario).empty() ? "-03:00" : rtl::Trim(aFusoHorario);
  if (FTpEvento.empty()) FTpEvento = "110110";
  const std::string& log = DiretorioLogErro;
  // Sequences are checked against a maximum of 20. The lambda may capture by reference because
  // ChecarEvento runs it before returning.
  ChecarEvento(aChaveNFe, aOrgao, aSequenciaEvento, 20, aDataHoraEvento, fuso, [&] {
    if (aTextoCorrecao.empty()) throw EvizEventoCheckParams("Favor preencher o Texto de Correção", log);
    // Counted as the caller wrote it (blanks count), in characters.
    if (rtl::Utf8Length(aTextoCorrecao) < 15)
      throw EvizEventoCheckParams("O Texto de Correção deve ter no mínimo 15 Caracteres", log);
  });
  // Only template loading and formatting are wrapped in EvizEventosException; the argument checks
  // above keep their own types.
  try {
    const std::string modelo = LoadTemplate("eventoCCe.xml");
    // Set unconditionally, before GerarIdEvento: the field may still hold the type of an earlier
    // cancellation or manifestation, which would otherwise get into the letter's Id.
    FTpEvento = "110110";
    // Escaped first, so that the en dash's character reference stays one.
    std::string texto = EscapeXml(aTextoCorrecao);
    texto = rtl::StringReplace(texto, "\xE2\x80\x93", "&#8208;", rtl::rfReplaceAll);
    // Each CR LF pair becomes a single blank. The length rule was applied earlier, to the text as
    // the caller wrote it.
    texto = rtl::StringReplace(texto, "\r\n", " ", rtl::rfReplaceAll);
    return rtl::Format(
        modelo, {GerarIdEvento(aChaveNFe, aSequenciaEvento), aOrgao, AmbienteToStr(Ambiente),
                 MontarTagCNPJCPF(true, rtl::Trim(CNPJ)), aChaveNFe, FormatarDataHoraEvento(aDataHoraEvento) + fuso,
                 std::to_string(aSequenciaEvento), texto});
  } catch (const std::exception& e) {
    throw EvizEventosException(
        rtl::Format("Um problema foi encontrado durante a geração do XML de envio: \"%s\"", {std::string(e.what())}),
        log);
  }
}

// The default type serves a caller who signs a letter without having built it through MontarXmlCCe
// on this object.
std::string TvizNFeEventos::AssinarCCe(const std::string& aXmlCCe) {
  if (FTpEvento.empty()) FTpEvento = "110110";
  return AssinarEventos(aXmlCCe);
}

// The one-call form: builds and signs the letter, then passes it to the overload that takes an
// already signed one.
std::string TvizNFeEventos::EnviarCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                                      const std::string& aDataHoraEvento, const std::string& aOrgao,
                                      const std::string& aIdLote, int aSequenciaEvento,
                                      const std::string& aFusoHorario) {
  FTpEvento = "110110";
  const std::string evento =
      AssinarCCe(MontarXmlCCe(aChaveNFe, aTextoCorrecao, aDataHoraEvento, aOrgao, aSequenciaEvento, aFusoHorario));
  return EnviarCCe(aIdLote, evento);
}

// Accepts either the answer itself or the name of a file that holds it. Text without any "<" that
// names an existing file is loaded; anything else is read as XML. Statuses 135 and 136 both count
// as authorised.
bool TvizNFeEventos::EventoAutorizado(const std::string& aXmlOuArquivo) {
  std::string texto = aXmlOuArquivo;
  if (!texto.empty() && texto.find('<') == std::string::npos && vizPaths::FileExists(texto))
    texto = vizPaths::LoadFromFile(texto);
  // A starts-with test: the three bytes of a UTF-8 byte order mark are dropped before parsing.
  if (texto.rfind("\xEF\xBB\xBF", 0) == 0) texto = texto.substr(3);
  const std::string cStat = ValorDoRetEvento("cStat", texto);
  return cStat == "135" || cStat == "136";
}

// Sends a signed letter and returns the answer whatever its status. Errors up to the answer throw;
// after that, a failure while generating the copy is only recorded, since the letter is already
// registered.
std::string TvizNFeEventos::EnviarCCe(const std::string& aIdLote, const std::string& aXmlCCe) {
  fErroArquivoDestinatario.clear();
  // Applies to the signed letter alone, before the batch template is put around it.
  ValidarTamanhoLote(aXmlCCe, 500);
  std::string logEnvio, logRetorno;
  const std::string resposta =
      EnviarLoteEvento(aIdLote, "envioCCe.xml", "ENVIOCCE", aXmlCCe, "env-lot", "rec", &logEnvio, &logRetorno);
  fEventoJaRegistrado = false;
  fEventoRegistrado.clear();
  const std::string cStat = ValorDoRetEvento("cStat", resposta);
  if (cStat == "573") {
    const std::string chave = GetValueTag("chNFe", aXmlCCe);
    // The key comes from the caller's XML and becomes part of a file name, so it is used only if
    // it consists of exactly 44 digits. Otherwise the answer is returned with no further handling.
    if (rtl::IsDigitName(chave, {44}))
      TratarEventoJaRegistrado(
          aXmlCCe, FUtils->ExpandPath(vizPaths::IncludeTrailingDelimiter(DiretorioXmlDestinatario)) + chave + "-cce.xml");
    return resposta;
  }
  if (cStat != "135") return resposta;
  // The letter is registered whatever happens to its copy: a copy that fails is reported apart.
  const std::string arquivo = FUtils->ExpandPath(vizPaths::IncludeTrailingDelimiter(DiretorioXmlDestinatario)) +
                              ValorDoRetEvento("chNFe", resposta) + "-cce.xml";
  try {
    // Rebuilds the batch from the same template and values as EnviarLoteEvento, so the copy
    // doesn't depend on a log file having been saved.
    const std::string pedido =
        TvizEventosXMLUtils::RemoveHeaderXml(rtl::Format(LoadTemplate("envioCCe.xml"), {aIdLote, aXmlCCe}));
    vizPaths::ForceDirectories(FUtils->ExpandPath(DiretorioXmlDestinatario));
    // substr(1) drops the "#" that ObterIdEvento puts in front, leaving the Id itself. The request
    // and answer go in as text where log names could also stand.
    GerarXMLCCeDestinatario(ObterIdEvento(aXmlCCe).substr(1), pedido, resposta, arquivo);
  } catch (const std::exception& e) {
    fErroArquivoDestinatario =
        rtl::Format("Carta de correção registrada, mas a cópia do destinatário %s não foi gravada: %s",
                    {arquivo, std::string(e.what())});
    EvizNFeEventosException registro(fErroArquivoDestinatario, DiretorioLogErro);
  }
  return resposta;
}

// Lets an event through to the recipient's XML only if its answer shows it as authorised. aQual
// completes the message of the refusal. The answer loaded here serves just that test; the original
// arguments are passed on.
std::string TvizNFeEventos::GerarDestinatarioAutorizado(const std::string& aIDEvento, const std::string& aLogEvento,
                                                        const std::string& aLogRetEvento,
                                                        const std::string& aSalvarComo, const std::string& aTemplate,
                                                        const std::string& aQual) {
  const vizEventosXML::TvizEventosXMLLogs logs;
  const std::string retorno = aLogRetEvento.empty() ? std::string() : logs.LoadLog(aLogRetEvento, DiretorioLog);
  // An empty answer log skips this test but not the refusal: GerarXmlDestinatarioEvento throws for
  // it with a message of its own.
  if (!aLogRetEvento.empty() && !EventoAutorizado(retorno))
    throw EvizEventoXmlDestinatario("Não foi possível gerar o XML Destinatário: " + aQual, DiretorioLogErro);
  return GerarXmlDestinatarioEvento(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo, aTemplate);
}

// Each use defines one member function that differs from the others only in its default template
// and refusal message. A new event needs one more line below and a declaration with the same
// signature in the class.
#define KORDA_DESTINATARIO_EVENTO(Nome, Modelo, Qual)                                                             \
  std::string TvizNFeEventos::Nome(const std::string& aIDEvento, const std::string& aLogEvento,                   \
                                   const std::string& aLogRetEvento, const std::string& aSalvarComo) {            \
    return GerarDestinatarioAutorizado(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo, Modelo, Qual);          \
  }
// EPEC and manifestation use manxmlevento_dest.xml; the other events share eventoxml_dest.xml.
KORDA_DESTINATARIO_EVENTO(GerarXMLCCeDestinatario, "eventoxml_dest.xml", "A CCe não está autorizada.")
KORDA_DESTINATARIO_EVENTO(GerarXMLEPECDestinatario, "manxmlevento_dest.xml", "O EPEC não está autorizado.")
KORDA_DESTINATARIO_EVENTO(GerarXMLManifestoDestinatario, "manxmlevento_dest.xml",
                          "A Manifestação não está autorizada.")
KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioAtorInteressado, "eventoxml_dest.xml",
                          "O evento Ator Interessado não está autorizado.")
KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioComprovanteEntrega, "eventoxml_dest.xml",
                          "O comprovante de entrega não está autorizado.")
KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioCancelamentoComprovanteEntrega, "eventoxml_dest.xml",
                          "O cancelamento do comprovante de entrega não está autorizado.")
KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioInsucessoEntrega, "eventoxml_dest.xml",
                          "O insucesso na entrega não está autorizado.")
KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioCancelamentoInsucessoEntrega, "eventoxml_dest.xml",
                          "O cancelamento do Insucesso na entrega não está autorizado.")
KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioConciliacaoFinanceira, "eventoxml_dest.xml",
                          "A Conciliação Financeira não está autorizada.")
KORDA_DESTINATARIO_EVENTO(GerarXMLDestinatarioCancelamentoConciliacaoFinanceira, "eventoxml_dest.xml",
                          "O cancelamento da Conciliação Financeira não está autorizado.")
#undef KORDA_DESTINATARIO_EVENTO

// ---------------------------------------------------------------------------------------------
// Recipient manifestation

namespace {
// The event code sent to the authority and the ending of the recipient file's name. A Codigo of 0
// marks an unknown type.
struct TipoManifestacao {
  int Codigo;
  const char* Sufixo;
};
// Translates the caller's 1 to 4 into the official code. The codes are not evenly spaced (3 gives
// 210220, 4 gives 210240), so they are listed and not computed.
TipoManifestacao Manifestacao(int aTpEvento) {
  switch (aTpEvento) {
    case 1: return {210200, "-co-mde.xml"};
    case 2: return {210210, "-ci-mde.xml"};
    case 3: return {210220, "-do-mde.xml"};
    case 4: return {210240, "-or-mde.xml"};
    default: return {0, ""};
  }
}
}  // namespace

// Checks, builds, signs and sends one manifestation in a batch numbered "1", then writes the
// recipient's copy. Errors in type, offset, date, key or justification keep their own types; those
// from the CNPJ/CPF check up to the answer are wrapped in EvizNFeEventosException.
std::string TvizNFeEventos::ManifestacaoDestinatario(int aTpEvento, const std::string& aChaveNFe,
                                                     const std::string& aCNPJCPF, const std::string& aJustificativa,
                                                     const std::string& aDHEvento, const std::string& aFusoHorario,
                                                     int aSequenciaEvento) {
  fErroArquivoDestinatario.clear();
  const std::string& log = DiretorioLogErro;
  const TipoManifestacao tipo = Manifestacao(aTpEvento);
  if (tipo.Codigo == 0)
    throw EvizNFeEventosTipoEventoException("Tipo do evento inválido.Apenas 1,2,3 e 4 são aceitos", log);
  const std::string fuso = aFusoHorario.empty() ? "-03:00" : aFusoHorario;
  // The cancellation checks apply unchanged, including the emission type rule for dated events.
  ChecarCancelamento(aChaveNFe, aDHEvento, fuso);
  // Only 210240 needs a justification. It is counted in characters after trimming, so fifteen
  // blanks are refused, whereas the correction letter counts its blanks.
  if (tipo.Codigo == 210240 && rtl::Utf8Length(rtl::Trim(aJustificativa)) < 15)
    throw EvizNFeEventosJustificativaInvalidException("Justificativa deve possuir no mínimo 15 caracteres.", log);
  const std::string codigo = std::to_string(tipo.Codigo);
  std::string assinado, resposta;
  try {
    FTpEvento = codigo;
    std::string modelo;
    // The length chooses the document and its template: 14 digits for a CNPJ, 11 for a CPF. The
    // check by FUtils follows only once the shape is right. A CNPJ written with punctuation has 18
    // characters and is refused in the other branch.
    if (aCNPJCPF.size() == 14 && rtl::IsDigits(aCNPJCPF)) {
      if (!FUtils->ValidateCNPJ(aCNPJCPF)) throw EvizNFeEventosCNPJInvalidException("CNPJ é inválido.", log);
      modelo = LoadTemplate("evento_manifestacaodestinatariocnpj.xml");
    } else {
      if (aCNPJCPF.size() != 11 || !rtl::IsDigits(aCNPJCPF))
        throw EvizNFeEventosCNPJCPFInvalidException("Campo CNPJ/CPF é inválido.", log);
      if (!FUtils->ValidateCPF(aCNPJCPF)) throw EvizNFeEventosCPFInvalidException("CPF é inválido.", log);
      modelo = LoadTemplate("evento_manifestacaodestinatariocpf.xml");
    }
    const std::string id = GerarIdEvento(aChaveNFe, aSequenciaEvento), dh = FormatarDataHoraEvento(aDHEvento) + fuso;
    const std::string seq = std::to_string(aSequenciaEvento), desc = TipoManifestacaoToStr(tipo.Codigo);
    std::string corpo;
    if (tipo.Codigo == 210240) {
      corpo = rtl::Format(modelo, {id, CodigoUF(FUF), AmbienteToStr(Ambiente), aCNPJCPF, aChaveNFe, dh, codigo, seq,
                                   desc, EscapeXml(aJustificativa)});
    } else {
      // Without a justification the element goes out together with its placeholder, leaving nine
      // placeholders for the nine values below. The text must match the template exactly, or the
      // counts no longer agree.
      modelo = rtl::StringReplace(modelo, "<xJust>%s</xJust>", "", rtl::rfReplaceAll);
      corpo =
          rtl::Format(modelo, {id, CodigoUF(FUF), AmbienteToStr(Ambiente), aCNPJCPF, aChaveNFe, dh, codigo, seq, desc});
    }
    // Kept in a variable outside the try because the recipient's copy is built from it after the
    // send.
    assinado = LimparEspacosAssinatura(AssinarEventos(corpo));
    resposta = EnviarLoteEvento("1", "envio_manifestacaodestinatario.xml", "ENVIOMANDEST", assinado, "mandest-env",
                                "mandest-ret");
  } catch (const std::exception& e) {
    throw EvizNFeEventosException(
        rtl::Format("Um problema foi encontrado durante o Envio de Manifestação do Destinatário: \"%s\"",
                    {std::string(e.what())}),
        log);
  }
  std::string cStat;
  FUtils->XPathSelectSingleNode(resposta, "//*[local-name()=\"retEvento\"]//*[local-name()=\"cStat\"]", cStat,
                                vizXmlUtils::kTecNFe, true);
  // A refused event, or logs not saved to file, ends here with the answer and no copy; the caller
  // reads the status.
  if ((cStat != "135" && cStat != "136") || !FUtils->GetSaveLogToFile()) return resposta;
  // The manifestation is registered whatever happens to its copy: a copy that fails is reported apart.
  const std::string arquivo =
      vizPaths::IncludeTrailingDelimiter(FUtils->ExpandPath(DiretorioXmlDestinatario)) + aChaveNFe + tipo.Sufixo;
  try {
    vizXmlCancelamentoDestinatario::TvizXmlOperacaoDestinatario b(
        vizXmlCancelamentoDestinatario::TTipoOperacao::Manifestacao, log);
    b.TipoEvento = codigo;
    // The event's own Id (the sequence in two digits at least).
    b.Id = GerarIdEvento(aChaveNFe, aSequenciaEvento).substr(2);
    // The Id set above has lost its "ID" prefix: code, key and sequence remain, 6 + 44 + 2 = 52
    // characters for sequence 1, ending in "01".
    b.Template = LoadTemplate("manxmlevento_dest.xml");
    b.SetLogPedido(assinado);
    b.SetLogRetorno(resposta);
    const std::string texto = b.Gerar();
    if (!rtl::Trim(texto).empty()) {
      vizPaths::ForceDirectories(FUtils->ExpandPath(DiretorioXmlDestinatario));
      vizPaths::SaveToFile(texto, arquivo);
      if (OnXmlManDestinatario) OnXmlManDestinatario(arquivo);
    }
  } catch (const std::exception& e) {
    fErroArquivoDestinatario =
        rtl::Format("Manifestação registrada, mas a cópia do destinatário %s não foi gravada: %s",
                    {arquivo, std::string(e.what())});
    // Built without being thrown, as for the cancellation: the caller still gets the answer and
    // finds the copy's failure in fErroArquivoDestinatario.
    EvizNFeEventosException registro(fErroArquivoDestinatario, log);
  }
  return resposta;
}

}  // namespace vizNFe
