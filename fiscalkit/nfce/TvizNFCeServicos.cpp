// The NFC-e component's web services: status, synchronous authorisation of one coupon, the
// asynchronous lot with its receipt, and the query by key, through the NF-e service object of
// manual 6.0 (the same messages, addresses and envelopes) or through the state integrator's
// folders. A send whose answer is lost is settled by asking for the key before anything is sent
// again, so a coupon is never authorised twice nor lost.
#include <filesystem>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizXmlDestinatario.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace vizNFCe {

using namespace vizNFCeUtils;

namespace {
// Besides feeding Processada, this picks the file name in GravarNotaProcessada: "-nfce.xml" for
// these statuses, "-den.xml" for the other settled ones.
bool Autorizada(const std::string& aCStat) { return aCStat == "100" || aCStat == "150"; }
// The statuses whose protocol makes a recipient file (authorised or denied).
bool Processada(const std::string& aCStat) {
  // These statuses are final for a key. EnviarNFSincrono relies on this to return the query's
  // answer instead of sending again, so a status added here also blocks a resend.
  return Autorizada(aCStat) || aCStat == "110" || aCStat == "301" || aCStat == "302";
}

// The protNFe element of an answer; empty when it has none.
std::string ProtNFeDe(const std::string& aResposta) {
  // The opening tag is searched without its ">" so that attributes may follow the name. The end is
  // searched from that point on, and 10 is the length of "</protNFe>". Only the first protocol of
  // the answer is returned.
  const auto ini = aResposta.find("<protNFe");
  const auto fim = aResposta.find("</protNFe>", ini == std::string::npos ? 0 : ini);
  if (ini == std::string::npos || fim == std::string::npos) return {};
  return aResposta.substr(ini, fim + 10 - ini);
}

// Breaks are removed, not replaced by a space: "a\r\nb" becomes "ab".
std::string SemQuebras(const std::string& aTexto) {
  return rtl::StringReplace(rtl::StringReplace(aTexto, "\r", "", rtl::rfReplaceAll), "\n", "", rtl::rfReplaceAll);
}
}  // namespace

// The settings are copied into FNFeData again at each call, so a property changed between two
// calls reaches the service. Code that talks to the service should therefore get it from here and
// not use FServico directly.
vizNFe::TvizNFEInterface& TvizNFCe::ObterServico() {
  auto& d = FNFeData;
  d.ArquivoServidoresHom = ArquivoServidoresHom();
  d.ArquivoServidoresProd = ArquivoServidoresProd();
  d.ServersIni = &ObterArquivoServidores();
  d.Ambiente = Ambiente == akProducao ? vizNFeUtils::akProducao : vizNFeUtils::akHomologacao;
  d.AmbienteStr = Ambiente == akProducao ? "1" : "2";
  d.DiretorioLog = DiretorioLog();
  d.ValidarEsquemaAntesEnvio = ValidarEsquemaAntesEnvio;
  d.TimeOut = TimeOut;
  d.DiretorioTemplates = DiretorioTemplates();
  d.VersaoManual = vizNFeUtils::vm60;
  d.LocalCode = CodigoUFAtual();
  d.UF = FUF;
  d.CNPJ = CNPJ;
  vizGov::TvizGovX& gov = ObterGov();
  // The service is created once and is given the addresses of FNFeData, the ObterGov object and
  // the ObterUtils object. All three must stay where they are for as long as FServico lives.
  if (!FServico) FServico = std::make_unique<vizNFe::TvizNFE60Intf>(&FNFeData, &gov, &ObterUtils());
  FServico->DiretorioLogErro = DiretorioLogErro();
  return *FServico;
}

// The replaceable clock decides the cut-off in EnviarNF as well as the date and time of the fiscal
// menu, so setting Relogio moves both.
rtl::TDateTime TvizNFCe::Agora() const { return Relogio ? Relogio() : rtl::Now(); }

std::string TvizNFCe::EnvelopeSoap(const std::string& aTemplate, const std::string& aCorpo) {
  const std::string modelo = LoadTemplate(aTemplate);
  // The number of placeholders in the template depends on the manual version: under vm60 it takes
  // the body alone, otherwise the state code first and then the body. A template made for the
  // other version would put the values in the wrong places.
  return fVersaoManual == vm60 ? rtl::Format(modelo, {aCorpo}) : rtl::Format(modelo, {CodigoUFAtual(), aCorpo});
}

// Faults are looked for first, then an event answer, and what remains is left to the service
// object's own extraction. The callers wrap the exceptions thrown here or let them pass, so a
// fault is never mistaken for an answer.
std::string TvizNFCe::ExtrairRetornoSoap(const std::string& aResposta) {
  // A fault is an error whatever its text says: it never carries the tax authority's answer.
  std::string falha;
  try {
    ObterUtils().XPathSelectSingleNode(aResposta,
                                       "//*[local-name()=\"Fault\"]//*[local-name()=\"Text\" or "
                                       "local-name()=\"faultstring\"]",
                                       falha, "", true);
  } catch (const std::exception&) {
    // An answer the XPath can't handle is not yet an error: the plain text search below still
    // catches a prefixed fault in it. When no fault text was found, the whole answer goes into the
    // message.
    falha.clear();
  }
  if (!falha.empty() || rtl::ContainsText(aResposta, ":Fault>"))
    throw EvizNFCeException("Falha SOAP na resposta do serviço: " + (falha.empty() ? aResposta : falha),
                            DiretorioLogErro());
  std::string r;
  try {
    // An event answer is returned as soon as it is found. A failed search is ignored, and the
    // answer goes on to the general extraction.
    if (ObterUtils().XPathSelectSingleNode(aResposta, "//*[local-name()=\"retEnvEvento\"]", r) && !r.empty())
      return r;
  } catch (const std::exception&) {
  }
  return ObterServico().ExtrairRetorno(aResposta);
}

// One exchange through the integrator's folders, with request and answer both logged here. Callers
// must not log the answer a second time, which is why EnviarNFSincrono skips its own answer log
// when the integrator is active.
std::string TvizNFCe::TrocarPeloIntegrador(const std::string& aMensagem, const std::string& aPedido,
                                           const std::string& aResposta) {
  auto& u = ObterUtils();
  u.SetSaveLogToFile(SalvarLogsEmDisco);
  u.Log(aMensagem, "", "", NomeArquivoLogIntegrador(aPedido), DiretorioLog());
  const std::string troca = TrocarArquivosIntegrador(aMensagem, std::to_string(FIntegrador.NumeroSessao));
  // The raw exchange is the starting value, so it is what remains if ExtrairRetornoIntegrador puts
  // nothing in resposta.
  std::string resposta = troca;
  ExtrairRetornoIntegrador(troca, resposta);
  // The integrator may hand back a whole SOAP envelope or the bare answer. Only the first is
  // unwrapped; a bare answer is returned as it came.
  if (rtl::ContainsText(resposta, "soap:") || rtl::ContainsText(resposta, "Envelope"))
    resposta = ExtrairRetornoSoap(resposta);
  u.Log(resposta, "", "", NomeArquivoLogIntegrador(aResposta), DiretorioLog());
  return resposta;
}

// The SOAP envelope travels as Base64 inside the integrator's own message, so the integrator path
// needs the same request the direct path would send.
std::string TvizNFCe::StatusDoServicoIntegrador() {
  const std::string envelope = EnvelopeSoap("pedido_status.soap", ObterServico().GetPedido_Status());
  return TrocarPeloIntegrador(MontarStatusMFe(ObterUtils().EncodeBase64(envelope),
                                              VersaoManualToVersaoLayout(fVersaoManual), "NfeStatusServico2Soap12",
                                              CodigoUFAtual()),
                              "ped-sta", "sta");
}

std::string TvizNFCe::StatusDoServico() {
  CheckConfig();
  UpdateIniServidores();
  ChecarCertificado();
  // The integrator branch comes after the configuration, server list and certificate steps, so
  // both paths demand the same setup.
  if (FIntegrador.Ativar) return StatusDoServicoIntegrador();
  // The answer out of its SOAP envelope; a failure of this family raised by the service passes.
  return vizNFe::PedirStatusDoServico(
      ObterServico(),
      {[this](const std::string& aXml, const std::string& aComando) { ValidarEsquema(aXml, aComando); },
       [this](const std::string& aXml, const std::string& aTipo) {
         auto& u = ObterUtils();
         u.SetSaveLogToFile(SalvarLogsEmDisco);
         u.Log(aXml, aTipo, "", u.TimedLogFileName(DiretorioLog(), aTipo), DiretorioLog());
       },
       [this](const std::string& aResposta) { return ExtrairRetornoSoap(aResposta); },
       [](const std::exception& e) { return dynamic_cast<const EvizNFCeException*>(&e) != nullptr; },
       [this](const std::string& m) { throw EvizNFCeException(m, DiretorioLogErro()); }});
}

// ---- lot checks

void TvizNFCe::ValidarTamanhoArquivoEnvio(const std::string& aLoteNotas) {
  // A KB is 1000 bytes here, not 1024, and the comparison is strict. With a limit of 500, a text
  // of 500000 bytes passes and one of 500001 (500.001 KB) is refused.
  const double kb = static_cast<double>(aLoteNotas.size()) / 1000.0;
  if (kb > MaxSizeLoteEnvio)
    throw EvizNFCeMaxSizeException::CreateFmt("O Lote de NFCes possui %s KB ultrapassando o limite de %s KB.",
                                              {rtl::FloatToStr(kb), std::to_string(MaxSizeLoteEnvio)},
                                              DiretorioLogErro());
}

// Returns the filled lot template, or throws at the first check that fails. LoteParaEnvio depends
// on the order of the checks: EvizNFCeMaxSizeException must mean that the certificate, the
// signature and, when enabled, the schema have already passed.
std::string TvizNFCe::ValidarLoteParaEnvio(const std::string& aNumLote, const std::string& aLoteNotas) {
  const std::string log = DiretorioLogErro();
  const std::string lote =
      rtl::Format(LoadTemplate("pedido_enviarnota.xml"), {aNumLote, SemQuebras(aLoteNotas), std::string()});
  ChecarCertificado();
  auto& u = ObterUtils();
  if (u.RemoveAccents(aNumLote) != aNumLote)
    throw EvizNFCeCheckParamsException::CreateFmt("Numero do Lote não pode conter acento: %s", {aNumLote}, log);
  if (rtl::Trim(aLoteNotas).empty()) throw EvizNFCeCheckParamsException("Favor preencher o parâmetro aLoteNotas", log);
  const std::string notas = u.DynamicRemoveAccents(aLoteNotas, CaracteresRemoverAcentos);
  if (!IsSignedXml(notas)) throw EvizSignatureException("A nota não possui assinatura", log);
  if (ValidarEsquemaAntesEnvio) ValidarEsquema(lote, "ENVIO");
  // Last: a lot too large for a plain send goes zipped, and it has passed every other check.
  ValidarTamanhoArquivoEnvio(notas);
  return lote;
}

// Turns the size limit into a change of transport instead of an error. aZipado is only ever raised
// here: a caller who already asked for compression keeps it even for a small lot.
std::string TvizNFCe::LoteParaEnvio(const std::string& aNumLote, const std::string& aLoteNotas, bool& aZipado) {
  try {
    return ValidarLoteParaEnvio(aNumLote, aLoteNotas);
  } catch (const EvizNFCeMaxSizeException&) {
    // Checked in full, only too large for a plain send.
    aZipado = true;
    // The exception took the finished lot with it, so it is built again from the same template and
    // arguments.
    return rtl::Format(LoadTemplate("pedido_enviarnota.xml"), {aNumLote, SemQuebras(aLoteNotas), std::string()});
  }
}

namespace {
// The note with every item cut out: the text between each "<det " and its "</det>".
std::string SemItens(const std::string& aNota, std::vector<std::string>& aItens) {
  // The space in "<det " matters: without it, elements such as "<detPag>" would be cut as items
  // too. For "A<det n>x</det>B" the result is "AB", with "<det n>x</det>" as the single item.
  std::string r;
  std::size_t de = 0;
  for (std::size_t p; (p = aNota.find("<det ", de)) != std::string::npos;) {
    const std::size_t fim = aNota.find("</det>", p);
    // An item that is never closed ends the search, and the text from there on stays in the
    // result.
    if (fim == std::string::npos) break;
    r += aNota.substr(de, p - de);
    aItens.push_back(aNota.substr(p, fim + 6 - p));
    de = fim + 6;
  }
  return r + aNota.substr(de);
}
}  // namespace

// Finds which part of which note breaks the schema. Each note is split into its header and its
// items, and each piece is validated alone inside a small template, so one bad item doesn't hide
// the others. The messages pile up in FErrosValidador, and a single exception at the end tells the
// caller to read them.
void TvizNFCe::ValidarLoteItem(const std::string& aNumLote, const std::string& aLoteNotas) {
  const std::string log = DiretorioLogErro();
  // Cleared first, so the list holds only the errors of this call.
  FErrosValidador.Clear();
  const std::string falhou = "O arquivo contém 1 ou mais erros no de validação de esquema.";
  try {
    ChecarCertificado();
    auto& u = ObterUtils();
    if (u.RemoveAccents(aNumLote) != aNumLote)
      throw EvizNFCeCheckParamsException::CreateFmt("Numero do Lote não pode conter acento: %s", {aNumLote}, log);
    const std::string notas = u.DynamicRemoveAccents(SemQuebras(aLoteNotas), CaracteresRemoverAcentos);
    // Unlike the sends, an oversized lot is an error here, because nothing turns the exception
    // into compression.
    ValidarTamanhoArquivoEnvio(notas);
    // Trimmed because it is inserted in the middle of a note, where surrounding blanks or breaks
    // would become part of the text.
    const std::string itemModelo = rtl::Trim(LoadTemplate("valida_item.xml"));
    const std::string loteModelo = LoadTemplate("valida_itemcabec.xml");
    const std::string cabecalhoModelo = LoadTemplate("valida_cabecalho.xml");
    // Turns a validation failure into its text so that the loop can go on to the next piece; an
    // empty text means no error. With ValidarEsquemaAntesEnvio off, every piece counts as
    // accepted.
    auto validar = [&](const std::string& aTexto) {
      if (!ValidarEsquemaAntesEnvio) return std::string();
      try {
        ValidarEsquema(aTexto, "ENVIO");
      } catch (const std::exception& e) {
        return std::string(e.what());
      }
      return std::string();
    };
    const int n = vizXmlUtils::nfce::GetNumNotas(notas);
    for (int i = 0; i < n; ++i) {
      // "Lote" in the messages is the note's position counted from 1, not aNumLote: an error in
      // item 3 of the second note reads "Lote: 2 - Item: 3 - ...".
      const std::string lote = std::to_string(i + 1);
      std::vector<std::string> itens;
      std::string cabecalho = SemItens(vizXmlUtils::TvizNFeXmlUtils::GetNota(i, notas, false), itens);
      // The sample item takes the place of the note's items, right before the totals (with or
      // without a recipient before them).
      if (const auto p = cabecalho.find("<total>"); p != std::string::npos) cabecalho.insert(p, itemModelo);
      if (const std::string erro = validar(rtl::Format(loteModelo, {cabecalho})); !erro.empty())
        FErrosValidador.Add(rtl::Format("Lote: %s - %s", {lote, erro}));
      for (const std::string& item : itens) {
        const std::string erro = validar(rtl::Format(cabecalhoModelo, {item}));
        // The item number is taken from the first attribute of the item's element.
        const std::string nItem = u.GetXMLAttributeByIndex(item, "", 0);
        if (!erro.empty() && !nItem.empty())
          FErrosValidador.Add(rtl::Format("Lote: %s - Item: %s - %s", {lote, nItem, erro}));
      }
    }
  } catch (const std::exception&) {
    // When something else fails midway, the schema errors already collected take precedence over
    // it; with none collected, the original exception goes on unchanged.
    if (FErrosValidador.Count() > 0) throw EvizSchemaValidationException(falhou, log);
    throw;
  }
  if (FErrosValidador.Count() > 0) throw EvizSchemaValidationException(falhou, log);
}

// ---- marker files and recipient files of the sends

void TvizNFCe::GravarMarcadorRecibo(const std::string& aNumRecibo, const std::string& aLogEnvio) {
  // The receipt number comes from an answer and becomes a file name, so only exactly 15 digits are
  // accepted. Anything else is passed over without an error, since the send itself has already
  // succeeded.
  if (!SalvarLogsEmDisco || aNumRecibo.size() != 15 || !rtl::IsDigits(aNumRecibo)) return;
  // The marker's content names the send log, which links the receipt back to the notes that were
  // sent under it.
  ObterUtils().SaveToFile("env-lot=" + aLogEnvio, DiretorioXmlDestinatario() + aNumRecibo);
}

// The keys are read back from the send log on disk, so this has to run after that log is written.
// EnviarNF calls it before sending, so that the markers already exist if the answer is lost.
void TvizNFCe::GravarMarcadoresLote(const std::string& aLogEnvio) {
  if (!SalvarLogsEmDisco) return;
  rtl::TStringList chaves;
  vizXMLLogs::TvizNFCeXMLLogs::ListaChavesLogEnv(DiretorioLog() + aLogEnvio, &chaves, DiretorioLog(),
                                                 DiretorioLogErro());
  for (const auto& chave : chaves.Lines())
    if (rtl::IsDigitName(chave, {44}))
      ObterUtils().SaveToFile("env-lot=" + aLogEnvio, DiretorioXmlDestinatario() + chave);
}

void TvizNFCe::GerarXMLDestinatarioRecibo(const std::string& aNumRecibo, const std::string& aNomeLogRecibo) {
  CheckConfig();
  if (aNomeLogRecibo.empty())
    throw EvizNFCeCheckParamsException("Log de consulta de Recibo não informado", DiretorioLogErro());
  vizXmlDestinatario::TvizNFCeXmlDestinatario b(DiretorioLogErro());
  // The event is tested when the builder fires it, so an unassigned OnXmlDestinatario is harmless.
  b.OnXmlDestinatario = [this](const std::string& f) {
    if (OnXmlDestinatario) OnXmlDestinatario(f);
  };
  b.Template = LoadTemplate("envioxml_dest.xml");
  b.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
  b.DiretorioLog = DiretorioLog();
  b.LogConsRec = DiretorioLog() + aNomeLogRecibo;
  b.SalvarLogsEmDisco = SalvarLogsEmDisco;
  b.GerarXmlDestinatario(aNumRecibo, DiretorioLogErro());
}

void TvizNFCe::GerarXMLDestinatarioChave(const std::string& aChave, const std::string& aNomeLog) {
  const std::string pasta = DiretorioXmlDestinatario();
  // Without a marker there is no send log to take the note from, so the call ends quietly. This is
  // the normal case for a key that was not sent from this folder.
  if (!rtl::IsDigitName(aChave, {44}) || !vizPaths::FileExists(pasta + aChave)) return;
  vizXmlDestinatario::TvizNFCeXmlDestinatario b(DiretorioLogErro());
  b.OnXmlDestinatario = [this](const std::string& f) {
    if (OnXmlDestinatario) OnXmlDestinatario(f);
  };
  b.Template = LoadTemplate("envioxml_dest.xml");
  b.SetChaveNFCe(aChave);
  b.DiretorioXmlDestinatario = pasta;
  b.DiretorioLog = DiretorioLog();
  b.LogConsChave = DiretorioLog() + aNomeLog;
  b.SalvarComo = pasta + aChave + "-nfce.xml";
  b.SalvarLogsEmDisco = SalvarLogsEmDisco;
  b.GerarXmlDestinatario(aChave, DiretorioLogErro());
}

// Builds the recipient file from two logs the caller names, the send and its answer, without
// needing a marker file.
std::string TvizNFCe::GerarXMLEnvioDestinatario(const std::string& aIdNFCe, const std::string& aLogEnvLote,
                                                const std::string& aLogConsReciboOuChave,
                                                const std::string& aSalvarComo) {
  const std::string log = DiretorioLogErro();
  if (aLogConsReciboOuChave.empty()) throw EvizNFCeCheckParamsException("Log de consulta de Recibo não informado", log);
  using Logs = vizXMLLogs::TvizNFCeXMLLogs;
  vizXmlDestinatario::TvizNFCeXmlDestinatario b(log);
  b.Template = LoadTemplate("envioxml_dest.xml");
  b.SetChaveNFCe(aIdNFCe);
  b.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
  b.DiretorioLog = DiretorioLog();
  b.LogEnvio = Logs::LoadLog(aLogEnvLote, DiretorioLog(), log);
  // The answer is loaded here only to tell its kind, and in upper case so that element names such
  // as retEnviNFe match however they are written. A receipt answer goes to LogConsRec; a
  // synchronous send or a key query goes to LogConsChave.
  const std::string resposta = rtl::UpperCase(Logs::LoadLog(aLogConsReciboOuChave, DiretorioLog(), log));
  if (resposta.find("RETCONSRECINFE") != std::string::npos) b.LogConsRec = aLogConsReciboOuChave;
  else if (resposta.find("RETENVINFE") != std::string::npos || resposta.find("RETCONSSITNFE") != std::string::npos)
    b.LogConsChave = aLogConsReciboOuChave;
  b.SalvarLogsEmDisco = SalvarLogsEmDisco;
  b.SalvarComo = aSalvarComo;
  return ObterUtils().RemoveBOM(b.GerarXmlDestinatario());
}

// ---- synchronous send and the query by key

std::string TvizNFCe::ArquivoNotaEnviada(const std::string& aChave) const {
  // This file records that a send of the key was started. EnviarNFSincrono writes it before
  // sending, and its presence makes the next send ask the authority first and lets ConsultarNF
  // join the protocol to the note.
  return DiretorioLog() + rtl::CheckDigitName(aChave, {44}, "chave de acesso") + "-env-sinc.xml";
}

void TvizNFCe::GravarNotaProcessada(const std::string& aChave, const std::string& aProtNFe, const std::string& aCStat) {
  // With SalvarLogsEmDisco off no recipient file is written at all.
  const std::string enviada = ArquivoNotaEnviada(aChave);
  if (!SalvarLogsEmDisco || !vizPaths::FileExists(enviada)) return;
  const std::string nfe = vizPaths::LoadFromFile(enviada);
  // The digest in the protocol is compared with the one in the stored note, so that a protocol is
  // not joined to a different version of the same key. The comparison is made when the protocol
  // carries a digVal.
  const std::string digVal = GetValueTag("digVal", aProtNFe);
  if (!digVal.empty() && GetValueTag("DigestValue", nfe) != digVal)
    throw EvizNFCeXmlDestinatarioException::CreateFmt(
        "O protocolo da chave %s não corresponde à nota enviada.", {aChave}, DiretorioLogErro());
  const std::string proc = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + nfe +
                           aProtNFe + "</nfeProc>";
  // An authorised coupon is "-nfce.xml"; a denied one (110, 301, 302) keeps its denial as "-den.xml".
  const std::string arquivo = DiretorioXmlDestinatario() + rtl::CheckDigitName(aChave, {44}, "chave de acesso") +
                              (Autorizada(aCStat) ? "-nfce.xml" : "-den.xml");
  vizPaths::ForceDirectories(DiretorioXmlDestinatario());
  rtl::SaveFileBytes(arquivo, proc);
  // A marker of an earlier asynchronous send of the key is settled by this file.
  std::error_code ec;
  // The marker goes only after the recipient file is written, so a failed write leaves it in
  // place. The error code form is used because most keys have no such marker, and its absence must
  // not throw.
  std::filesystem::remove(DiretorioXmlDestinatario() + aChave, ec);
  // Raised last, when the file is complete on disk and can be opened by the handler.
  if (OnXmlDestinatario) OnXmlDestinatario(arquivo);
}

// Asks the authority for the state of one key and, as a side effect, finishes what a lost answer
// left open: a settled coupon gets its recipient file here. EnviarNFSincrono uses it for exactly
// that before a resend.
std::string TvizNFCe::ConsultarNF(const std::string& aChave) {
  CheckConfig();
  UpdateIniServidores();
  ChecarCertificado();
  const std::string log = DiretorioLogErro();
  auto& u = ObterUtils();
  if (u.RemoveAccents(aChave) != aChave)
    throw EvizNFCeCheckParamsException::CreateFmt("ID da Nota não pode conter acentos: %s", {aChave}, log);
  // Checked before the key is used in the request and in log names.
  if (aChave.size() != 44 || !rtl::IsDigits(aChave))
    throw EvizNFCeCheckParamsException::CreateFmt("Chave de acesso inválida: %s", {aChave}, log);
  auto& servico = ObterServico();
  const std::string pedido = servico.GetPedido_ConsultarNF(aChave);
  ValidarEsquema(pedido, "CONSULTANF");
  u.SetSaveLogToFile(SalvarLogsEmDisco);
  u.Log(pedido, "ped-sit", aChave, "", DiretorioLog());
  std::string resposta;
  try {
    if (FIntegrador.Ativar)
      resposta = TrocarPeloIntegrador(
          MontarEnvioMFeSemChave(u.EncodeBase64(EnvelopeSoap("pedido_consultanf.soap", pedido)),
                                 VersaoManualToVersaoLayout(fVersaoManual), "NfeConsulta2Soap12"),
          "ped-sit", "sit");
    else
      resposta = ExtrairRetornoSoap(servico.ConsultarNF(aChave));
  } catch (const std::exception& e) {
    throw EvizNFCeConsultaException(std::string("Erro ao enviar pedido de consulta: ") + e.what(), log);
  }
  const std::string logSit = u.GetLogFileName("sit", aChave);
  // Logged before it is judged, so an unreadable answer can still be examined when logging is on.
  u.Log(resposta, "sit", aChave, logSit, DiretorioLog());
  if (u.GetValueTag("cStat", resposta).empty())
    throw EvizNFCeConsultaException::CreateFmt("A resposta da consulta da NFC-e %s não pôde ser lida.", {aChave}, log);
  const std::string prot = ProtNFeDe(resposta);
  // Two statuses are read: the one found without naming a parent only shows that the answer is
  // readable, while the one inside infProt is the coupon's own and decides whether there is a
  // protocol to file.
  const std::string cStat = u.GetValueTag("cStat", resposta, "infProt");
  // A stored note from a synchronous send is joined to the protocol directly. Otherwise the key
  // may come from an asynchronous lot, and its marker is tried.
  if (Processada(cStat) && !prot.empty() && vizPaths::FileExists(ArquivoNotaEnviada(aChave)))
    GravarNotaProcessada(aChave, prot, cStat);
  else if (SalvarLogsEmDisco && Processada(cStat) && !prot.empty())
    GerarXMLDestinatarioChave(aChave, logSit);
  return resposta;
}

// Sends exactly one coupon and is built so that it can be repeated. The note is stored before the
// send, and a repeat finds it and asks for the key first. The text returned is therefore either
// the answer to a send or, for a coupon already settled, the answer to a query.
std::string TvizNFCe::EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota, bool aCompactado) {
  const std::string log = DiretorioLogErro();
  if (rtl::Trim(aLoteNota).empty()) throw EvizNFCeCheckParamsException("Favor preencher o parâmetro aXmlNota", log);
  if (vizXmlUtils::nfce::GetNumNotas(aLoteNota) != 1)
    throw EvizNFCeQuantidadeNotasEnviarSincronoException(
        "O lote de notas para envio síncrono deve conter somente uma NFCe", log);
  CheckConfig();
  UpdateIniServidores();
  bool zipado = aCompactado;
  std::string lote = LoteParaEnvio(aNumLote, aLoteNota, zipado);
  // The lot template is shared with the asynchronous send, so the flag is switched here. The
  // search runs on a lower-case copy and its position is applied to lote; 20 is the length of
  // "<indsinc>0</indsinc>".
  if (auto p = rtl::LowerCase(lote).find("<indsinc>0</indsinc>"); p != std::string::npos)
    lote.replace(p, 20, "<indSinc>1</indSinc>");
  const std::string chave = ExtrairChaveNFe(aLoteNota);
  if (chave.size() != 44) throw EvizNFCeCheckParamsException("Chave de acesso da nota não encontrada", log);
  // Sent before and its answer lost? The authority is asked for the key before anything is sent
  // again: an authorised coupon is answered as it stands, never sent twice.
  if (vizPaths::FileExists(ArquivoNotaEnviada(chave))) {
    std::string consulta;
    try {
      consulta = ConsultarNF(chave);
    } catch (const std::exception& e) {
      // A query that fails stops the send: without an answer it is unknown whether the coupon is
      // already authorised. The stored note stays, so the next attempt asks again.
      throw EvizNFCeException::CreateFmt(
          "A NFC-e %s já foi enviada e não foi possível consultá-la antes de reenviar: %s", {chave, e.what()}, log);
    }
    // Authorised or denied, it is settled: the answer stands and the coupon is not sent again.
    if (Processada(ObterUtils().GetValueTag("cStat", consulta, "infProt"))) return consulta;
  }
  // The folder is created and the note stored even with SalvarLogsEmDisco off, because the check
  // before a resend depends on this file. It must stay ahead of the send; written afterwards, it
  // would be missing exactly when the answer is lost. A corrected note replaces the one stored by
  // a rejected attempt.
  vizPaths::ForceDirectories(DiretorioLog());
  rtl::SaveFileBytes(ArquivoNotaEnviada(chave), SemQuebras(aLoteNota));
  auto& u = ObterUtils();
  u.SetSaveLogToFile(SalvarLogsEmDisco);
  u.Log(lote, "env-sinc-lot", chave, u.FreeLogFileName(DiretorioLog(), u.GetLogFileName("env-sinc-lot", chave)),
        DiretorioLog());
  std::string resposta;
  try {
    if (FIntegrador.Ativar) {
      // The integrator takes the payment data beside the Base64 envelope, read from the lot
      // itself; a comma in the total becomes a point, "10,50" to "10.50".
      const std::string payload = u.EncodeBase64(EnvelopeSoap("pedido_enviarnfe_integrador.soap", lote));
      resposta = TrocarPeloIntegrador(
          MontarEnvioMFe(payload, VersaoManualToVersaoLayout(fVersaoManual), GetValueTag("cUF", lote),
                         DataHoraSemSeparadores(lote), rtl::StringReplace(GetValueTag("vNF", lote), ",", ".",
                                                                          rtl::rfReplaceAll),
                         chave, "NfeAutorizacaoLote12"),
          "env", "rec");
    } else {
      resposta = ExtrairRetornoSoap(ObterServico().EnviarNFSincrono(aNumLote, lote, zipado));
    }
  } catch (const std::exception& e) {
    // At this point the coupon may or may not have arrived, so the message gives the key to ask
    // for. The stored note is left in place on purpose of the next call's query.
    throw EvizNFCeException(std::string("Erro ao enviar NFC-e (síncrono): ") + e.what() +
                                " Consulte a chave " + chave + " antes de reenviar.",
                            log);
  }
  if (!FIntegrador.Ativar)
    u.Log(resposta, "rec-sinc", chave, u.GetLogFileName("env-sinc-ret", chave), DiretorioLog());
  if (u.GetValueTag("cStat", resposta).empty())
    throw EvizNFCeException::CreateFmt("A resposta do envio da NFC-e %s não pôde ser lida. Consulte a chave antes de "
                                       "reenviar.",
                                       {chave}, log);
  // The status inside infProt is the coupon's; the one tested above may speak for the lot only. If
  // the coupon is not settled no recipient file is made, and a later send of the key starts with
  // the query.
  const std::string cStat = u.GetValueTag("cStat", resposta, "infProt");
  const std::string prot = ProtNFeDe(resposta);
  if (Processada(cStat) && !prot.empty()) GravarNotaProcessada(chave, prot, cStat);
  return resposta;
}

// ---- asynchronous send and the receipt

std::string TvizNFCe::EnviarNF(const std::string& aNumLote, const std::string& aLoteNotas, bool aCompactado) {
  const std::string log = DiretorioLogErro();
  const rtl::TDateTime corte = Ambiente == akProducao ? rtl::EncodeDate(2023, 9, 4) : rtl::EncodeDate(2023, 7, 24);
  // The time of day is dropped before the comparison, so the whole cut-off day is already refused.
  // The limit depends on Ambiente, and the test comes first so that nothing is checked or written
  // for a send that can't happen.
  if (rtl::DateOf(Agora()) >= corte)
    throw EvizNFCeException(
        "Envio assíncrono desativado pela SEFAZ devido à implantação da nota técnica 2023.002", log);
  if (FIntegrador.Ativar) throw EvizNFCeException("Envio assíncrono não está disponível para MFe", log);
  if (rtl::Trim(aLoteNotas).empty()) throw EvizNFCeCheckParamsException("Favor preencher o parâmetro aLoteNotas", log);
  CheckConfig();
  UpdateIniServidores();
  bool zipado = aCompactado;
  const std::string lote = LoteParaEnvio(aNumLote, aLoteNotas, zipado);
  auto& u = ObterUtils();
  u.SetSaveLogToFile(SalvarLogsEmDisco);
  // The log name is fixed once, because the key markers and the receipt marker must all point to
  // the very file written here.
  const std::string envLog = u.FreeLogFileName(DiretorioLog(), u.GetLogFileName("env-lot", aNumLote));
  u.Log(lote, "env-lot", aNumLote, envLog, DiretorioLog());
  GravarMarcadoresLote(envLog);
  std::string resposta;
  try {
    resposta = ExtrairRetornoSoap(ObterServico().EnviarNF(aNumLote, lote, zipado));
  } catch (const std::exception& e) {
    // Each key's marker points to the send log: a query by key settles what the authority holds.
    throw EvizNFCeException(std::string("Erro ao enviar lote de NFC-e: ") + e.what() +
                                " Consulte as chaves do lote antes de reenviar.",
                            log);
  }
  u.Log(resposta, "rec", aNumLote, "", DiretorioLog());
  if (u.GetValueTag("cStat", resposta).empty())
    throw EvizNFCeException::CreateFmt(
        "A resposta do envio do lote %s não pôde ser lida. Consulte as chaves do lote antes de reenviar.", {aNumLote},
        log);
  // The receipt gets its own marker beside those of the keys, so the lot can be settled by
  // ConsultarRecibo as well as key by key.
  const std::string recibo = ObterNumeroRecibo(resposta);
  if (!recibo.empty()) GravarMarcadorRecibo(recibo, envLog);
  return resposta;
}

// Fetches the result of an asynchronous lot and, when logging is on, has the recipient files built
// from the answer's log and the marker EnviarNF left for the receipt.
std::string TvizNFCe::ConsultarRecibo(const std::string& aNumRecibo) {
  CheckConfig();
  UpdateIniServidores();
  ChecarCertificado();
  const std::string log = DiretorioLogErro();
  auto& u = ObterUtils();
  if (aNumRecibo.size() != 15)
    throw EvizNFCeCheckParamsException::CreateFmt("Número do Recibo deve ter exatamente 15 dígitos: %s", {aNumRecibo},
                                                  log);
  if (u.RemoveAccents(aNumRecibo) != aNumRecibo)
    throw EvizNFCeCheckParamsException::CreateFmt("Número do Recibo não pode conter acentos: %s", {aNumRecibo}, log);
  auto& servico = ObterServico();
  const std::string pedido = servico.GetPedido_ConsultaRecibo(aNumRecibo);
  ValidarEsquema(pedido, "CONSULTARECIBO");
  u.SetSaveLogToFile(SalvarLogsEmDisco);
  u.Log(pedido, "ped-rec", aNumRecibo, "", DiretorioLog());
  std::string resposta;
  try {
    resposta = ExtrairRetornoSoap(servico.ConsultarRecibo(aNumRecibo));
  } catch (const EvizNFCeException&) {
    // The component's own failures, such as a SOAP fault, keep their type and message; only
    // foreign exceptions are wrapped as a query failure.
    throw;
  } catch (const std::exception& e) {
    throw EvizNFCeConsultaException(std::string("Erro ao consultar recibo: ") + e.what(), log);
  }
  // The name is kept because GerarXMLDestinatarioRecibo reads the answer back from this log, so
  // the log has to be written before that call.
  const std::string logRec = u.GetLogFileName("pro-rec", aNumRecibo);
  u.Log(resposta, "pro-rec", aNumRecibo, logRec, DiretorioLog());
  const std::string cStat = u.GetValueTag("cStat", resposta);
  if (cStat.empty())
    throw EvizNFCeConsultaException::CreateFmt("A resposta da consulta do recibo %s não pôde ser lida.", {aNumRecibo},
                                               log);
  // Without saved logs there is neither an answer file nor a marker to build from, so the step
  // depends on SalvarLogsEmDisco. Other statuses return the answer alone, and the same receipt can
  // be asked for again.
  if (SalvarLogsEmDisco && (cStat == "104" || cStat == "110" || cStat == "301" || cStat == "302"))
    GerarXMLDestinatarioRecibo(aNumRecibo, logRec);
  return resposta;
}

}  // namespace vizNFCe
