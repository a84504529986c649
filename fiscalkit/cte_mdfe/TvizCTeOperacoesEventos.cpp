// The event operations of the CT-e component: it copies its settings into its event component
// and delegates; after a registered cancellation it writes the cancellation recipient file.
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizCTeXmlTomadorServico.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

namespace {
std::string Escapado(const std::string& aTexto) { return vizEventosXML::TvizEventosXMLUtils::EscapeXml(aTexto); }

// An empty value leaves the element out altogether instead of writing an empty one, so an optional
// field not supplied adds nothing to the detail. A value that is present is escaped here, so
// callers pass it raw.
std::string ElementoOpcional(const std::string& aTag, const std::string& aValor) {
  return aValor.empty() ? "" : "<" + aTag + ">" + Escapado(aValor) + "</" + aTag + ">";
}

// The Brasília time now, with its offset (whatever the machine's zone).
std::string AgoraBrasilia() { return rtl::FormatISO8601(rtl::LocalToUTC(rtl::Now()) - 3.0 / 24.0, -180); }
}  // namespace

// The one way the operations below reach the event component. It is created on first use and then
// kept, but the settings are copied again at each call, so a change made on this object between
// two operations takes effect in the next one. For the same reason, a copied setting changed
// directly on the returned object lasts only until the next call of Eventos().
TvizCTeEventos& TvizCTe::Eventos() {
  if (!FEventos) FEventos = std::make_unique<TvizCTeEventos>(&GetGov(), &GetUtils());
  ConfigurarEventos();
  return *FEventos;
}

// Creates the component when it is still missing, so it can also be called without going through
// Eventos(). A setting that events must honour has to be added to this list; one left out keeps
// whatever value the event component has by itself.
void TvizCTe::ConfigurarEventos() {
  if (!FEventos) FEventos = std::make_unique<TvizCTeEventos>(&GetGov(), &GetUtils());
  TvizCTeEventos& e = *FEventos;
  e.VersaoManualCustom = FVersaoManual;
  e.CNPJ = CNPJ;
  e.Ambiente = Ambiente;
  e.SetLocal(Local());
  e.VersaoProduto = GetVersao();
  e.SetDiretorioEsquemas(DiretorioEsquemas());
  e.SetDiretorioTemplates(DiretorioTemplates());
  e.SetDiretorioXmlTomadorServico(DiretorioXmlTomadorServico());
  e.SetDiretorioLog(DiretorioLog());
  e.SetDiretorioLogErro(DiretorioLogErro());
  e.SetDiretorioTemporario(DiretorioTemporario());
  e.TipoCertificado = TipoCertificado;
  e.ValidarEsquemaAntesEnvio = ValidarEsquemaAntesEnvio;
  e.CaminhoCertificado = CaminhoCertificado;
  e.SenhaCertificado = SenhaCertificado;
  e.SetNomeCertificado(NomeCertificado());
  e.PinCode = PinCode;
  e.IgnoreInvalidCertificates = IgnoreInvalidCertificates;
  e.SetMappingFileName(MappingFileName());
  e.SetMappingFileNameCCe(MappingFileNameCCe());
  e.OnLog = OnLog;
  e.OnLogContent = OnLogContent;
  e.OnXmlEveDestinatario = OnXmlEveDestinatario;
  e.SalvarLogsEmDisco = SalvarLogsEmDisco;
  e.HttpLibs = HttpLibs;
  e.CaracteresRemoverAcentos = CaracteresRemoverAcentos;
  e.SetModoOperacao(ModoOperacao());
  e.SetArquivoServidoresHom(ArquivoServidoresHom());
  e.SetArquivoServidoresProd(ArquivoServidoresProd());
  // The connection settings too: events go out through the same proxy, time-out and trust.
  e.Proxy = Proxy;
  e.Usuario = Usuario;
  e.Senha = Senha;
  e.TimeOut = TimeOut;
  e.ConexaoSegura = ConexaoSegura;
  e.ArquivoCAConfiavel = ArquivoCAConfiavel;
  e.ChaveCriptografia = ChaveCriptografia;
  e.EmailSettings() = EmailSettings();
  // Lets the event component query a CT-e through this object. The function holds a bare this,
  // which stays valid because FEventos belongs to the same object and goes away with it.
  e.ConsultarChave = [this](const std::string& aChave) { return ConsultarCT(aChave); };
}

std::string TvizCTe::CancelarCTEvento(const std::string& aChaveCTe, const std::string& aNumProtocolo,
                                      const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                      const std::string& aSequenciaEvento) {
  TvizCTeEventos& e = Eventos();
  std::string logEnvio, logRetorno;
  // logEnvio and logRetorno come back as the names of the log files of the request and the answer;
  // their contents are read further down to build the recipient file.
  const std::string resposta = e.CancelarCTEvento(aChaveCTe, aNumProtocolo, rtl::Trim(aJustificativa),
                                                  aDataHoraEvento, aSequenciaEvento, logEnvio, logRetorno);
  UltimoLogEnvio = e.UltimoLogEnvio;
  UltimoLogRetorno = e.UltimoLogRetorno;
  // Cleared on each cancellation, so that a file error left by an earlier event is not taken for
  // one of this event.
  ErroArquivoEvento.clear();
  // Both conditions are needed: the recipient file is built from the two logs read back from disk,
  // which calls for SalvarLogsEmDisco, and it is due only when the answer carries cStat 135. With
  // any other cStat the answer is returned as it came and no file is written.
  if (SalvarLogsEmDisco && vizCTeUtils::GetValueTag("cStat", resposta) == "135") {
    // The cancellation is registered: a file that cannot be written is told apart, never as a
    // failed cancellation (which would be sent again).
    try {
      // Reading the logs, checking the key for the file name and writing the file all happen
      // inside the try, so a failure in any of them ends in ErroArquivoEvento while the caller
      // still gets the answer. The name is the 44-digit key followed by "-can.xml".
      GerarXmlCancelamentoDestinatario(aChaveCTe, vizPaths::LoadFromFile(logEnvio), vizPaths::LoadFromFile(logRetorno),
                                       DiretorioXmlTomadorServico() +
                                           rtl::CheckDigitName(aChaveCTe, {44}, "chave do CT-e") + "-can.xml");
    } catch (const std::exception& ex) {
      ErroArquivoEvento = ex.what();
    }
  }
  return resposta;
}

// Kept for callers of the old signature: it sends nothing and raises on every call, naming the
// method to use instead.
std::string TvizCTe::CancelarCT(const std::string&, const std::string&, const std::string&) {
  throw EvizCTeDeprecatedException("O método CancelarCT está obsoleto. Utilize: CancelarCTEvento", DiretorioLogErro());
}

// The frame of the sending operations that need no detail built here: refresh the settings, run
// aEnviar on the event component, then bring its ErroArquivoEvento over, so callers read the file
// error on this object. If aEnviar throws, the copy is skipped and ErroArquivoEvento keeps its
// former value.
std::string TvizCTe::PeloComponenteEventos(const std::function<std::string(TvizCTeEventos&)>& aEnviar) {
  TvizCTeEventos& e = Eventos();
  const std::string resposta = aEnviar(e);
  ErroArquivoEvento = e.ErroArquivoEvento;
  return resposta;
}

std::string TvizCTe::EnviarCCe(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                               const std::string& aXmlEvento, const std::string& aSequenciaEvento) {
  // The argument order changes on the way: the event XML comes third in this method and last in
  // the event component's. All are strings, so a swap would compile without complaint.
  return PeloComponenteEventos(
      [&](TvizCTeEventos& e) { return e.EnviarCCe(aChaveCTe, aDataHoraEvento, aSequenciaEvento, aXmlEvento); });
}

std::string TvizCTe::EnviarCCe(const std::string& aXmlEvento) {
  return PeloComponenteEventos([&](TvizCTeEventos& e) { return e.EnviarCCe(aXmlEvento); });
}

// Goes straight through Eventos() and not through PeloComponenteEventos, so ErroArquivoEvento
// stays as the last sending left it. MontarEPEC and GerarXMLEventoMultimodal do the same.
std::string TvizCTe::GerarXMLCCeporTX2(const std::string& aTX2File) { return Eventos().GerarXMLCCeporTX2(aTX2File); }

std::string TvizCTe::MontarEPEC(const std::string& aLoteCTeNormal, const std::string& aDataHoraEvento,
                                const std::string& aJustificativaEvento) {
  return Eventos().MontarEPEC(aLoteCTeNormal, aDataHoraEvento, aJustificativaEvento);
}

std::string TvizCTe::AssinarEPEC(const std::string& aXMLEpec) {
  // Outside the try, so a failure while the settings are copied keeps its own type; only what the
  // signing raises becomes a signature exception.
  TvizCTeEventos& e = Eventos();
  try {
    return e.AssinarEPEC(aXMLEpec);
  } catch (const std::exception& x) {
    throw EvizCTeSignatureException(x.what(), DiretorioLogErro());
  }
}

std::string TvizCTe::EnviarEPEC(const std::string& aEPECAssinado) {
  return PeloComponenteEventos([&](TvizCTeEventos& e) { return e.EnviarEPEC(aEPECAssinado); });
}

std::string TvizCTe::GerarXMLEventoMultimodal(const std::string& aChaveCTe, const std::string& aRegistro,
                                              const std::string& aNumDocumento, const std::string& aDataHoraEvento,
                                              const std::string& aSequenciaEvento) {
  return Eventos().GerarXMLEventoMultimodal(aChaveCTe, aRegistro, aNumDocumento, aDataHoraEvento, aSequenciaEvento);
}

std::string TvizCTe::EnviarEventoMultimodal(const std::string& aXmlMultimodal) {
  return PeloComponenteEventos([&](TvizCTeEventos& e) { return e.EnvioMultimodalEvento(aXmlMultimodal); });
}

// Raises for the first empty parameter in the order of the list, so that order decides which name
// the user sees. A value of blanks alone counts as empty: aNumProtocolo given as "  " raises "O
// parâmetro aNumProtocolo está vazio.". Values that pass are not trimmed for the caller.
void TvizCTe::ExigirParametros(const std::vector<std::pair<std::string, std::string>>& aParametros) {
  for (const auto& [nome, valor] : aParametros)
    if (rtl::Trim(valor).empty())
      throw EvizCTeCheckParams::CreateFmt("O parâmetro %s está vazio.", {nome}, DiretorioLogErro());
}

// The common path of the events whose detail comes from a template: load and clean the template,
// fill it, validate the result under aComando, send it by event type. aTemplate, aValores,
// aComando and aTpEvento must describe the same event, as nothing here compares them with one
// another.
std::string TvizCTe::EnviarDetalhe(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                   const std::string& aTpEvento, const std::string& aSequenciaEvento,
                                   const std::string& aTemplate, const std::vector<std::string>& aValores,
                                   const std::string& aComando) {
  TvizCTeEventos& e = Eventos();
  vizXmlUtils::TvizCTeXmlUtils xml;
  // aValores carries no names, so the order of its items is the only link to the places in the
  // template; a new place in a template needs its value at the same position in the caller. The
  // template is cleaned before it is filled, so the cleaning does not touch the values.
  const std::string detalhe = TvizEventos::PreencherModelo(xml.LimparXML(LoadTemplate(aTemplate)), aValores, DiretorioLogErro());
  // Done on the filled detail and before the sending, so a detail that raises here never goes out.
  ValidarXmlComando(detalhe, aComando, false);
  // 610110 has a sending method of its own, which needs no type argument; the other types go
  // through the general one with aTpEvento.
  const std::string resposta = aTpEvento == "610110"
                                   ? e.EnviarDesacordo(aChaveCTe, aDataHoraEvento, aSequenciaEvento, detalhe)
                                   : e.EnviarEvento(aChaveCTe, aDataHoraEvento, aTpEvento, aSequenciaEvento, detalhe);
  ErroArquivoEvento = e.ErroArquivoEvento;
  return resposta;
}

std::string TvizCTe::EnviarDesacordo(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                     const std::string& aObservacao, const std::string& aSequenciaEvento) {
  // Counts characters, not bytes: fourteen "ã" take 28 bytes in UTF-8 and are still refused as too
  // short. The count is made on the raw text, before Escapado, so an "&" counts as one although it
  // is written as five characters. Blanks at the ends count too.
  const std::size_t n = rtl::Utf8Length(aObservacao);
  if (n < 15 || n > 255)
    throw EvizCTeException("Campo observação deve conter no mínimo 15 e no máximo 255 caracteres", DiretorioLogErro());
  return EnviarDetalhe(aChaveCTe, aDataHoraEvento, "610110", aSequenciaEvento, "desacordo.xml",
                       {"Prestacao do Servico em Desacordo", "1", Escapado(aObservacao)}, "DESACORDO");
}

std::string TvizCTe::CancelarDesacordo(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                       const std::string& aNumProtocolo, const std::string& aSequenciaEvento) {
  // The versions are compared by their order in the enumeration. This comes before the parameter
  // check, so under an older manual the user hears about the version even when parameters are
  // empty as well.
  if (FVersaoManual < vizCTeUtils::vm400)
    throw EvizCTeException(
        "Erro ao Cancelar Prestacao do Servico em Desacordo: Evento disponível na versão Manual 4.00 ou superior.",
        DiretorioLogErro());
  ExigirParametros({{"aChaveCTe", aChaveCTe},
                    {"aDataHoraEvento", aDataHoraEvento},
                    {"aNumProtocolo", aNumProtocolo},
                    {"aSequenciaEvento", aSequenciaEvento}});
  return EnviarDetalhe(aChaveCTe, aDataHoraEvento, "610111", aSequenciaEvento, "cancelamentodesacordo.xml",
                       {"Cancelamento Prestacao do Servico em Desacordo", aNumProtocolo}, "CANCELAMENTO_DESACORDO");
}

// aImagem may be a file or the image already in Base64. When the mapped path exists, the file is
// read and encoded; otherwise the argument itself is taken as the Base64 text. With no image, the
// hash covers the key alone.
std::string TvizCTe::HashImagemEntrega(const std::string& aChaveCTe, const std::string& aImagem) {
  std::string base64;
  if (!aImagem.empty() && vizPaths::FileExists(vizPaths::MapPath(aImagem)))
    base64 = GetUtils().EncodeBase64(vizPaths::LoadFromFile(vizPaths::MapPath(aImagem)));
  else
    base64 = aImagem;
  // The key goes in front of the image with nothing between them, so the same picture gives a
  // different hash for each CT-e.
  return GetUtils().HashSha1Base64(aChaveCTe + base64);
}

namespace {
// One infEntrega per NF-e key of the list: ";" between them, or the 45th character of a longer list.
std::string ListaEntregas(vizGov::TvizGovUtils& aUtils, const std::string& aLista) {
  // Index 44 is the first character after a 44-character key: in a list of two keys joined by "|"
  // it is the "|", which then splits the whole list. This holds only if the list begins directly
  // with a full key, without leading blanks. A single key of exactly 44 characters has no such
  // position and falls back to ";".
  const std::string separador = aLista.size() > 44 ? aLista.substr(44, 1) : ";";
  std::string r;
  // Blank pieces are skipped, so a separator at the end of the list adds no empty entry. The order
  // of the list is kept and a repeated key is written again.
  for (const std::string& chave : aUtils.ParseString(aLista, separador))
    if (!rtl::Trim(chave).empty()) r += "<infEntrega><chNFe>" + rtl::Trim(chave) + "</chNFe></infEntrega>";
  return r;
}
}  // namespace

std::string TvizCTe::EnviarComprovanteEntrega(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                              const std::string& aNumProtocolo, const std::string& aDataHoraEntrega,
                                              const std::string& aDocumentoPessoa, const std::string& aNomePessoa,
                                              const std::string& aLatitude, const std::string& aLongitude,
                                              const std::string& aPathImagemEntrega,
                                              const std::string& aListaChavesNFe,
                                              const std::string& aSequenciaEvento) {
  // Latitude, longitude, image and NF-e list are absent from this check because each may be empty:
  // the coordinates then lose their elements, the hash covers the key alone and the list adds no
  // infEntrega.
  ExigirParametros({{"aChaveCTe", aChaveCTe},
                    {"aDataHoraEvento", aDataHoraEvento},
                    {"aNumProtocolo", aNumProtocolo},
                    {"aDataHoraEntrega", aDataHoraEntrega},
                    {"aDocumentoPessoa", aDocumentoPessoa},
                    {"aNomePessoa", aNomePessoa},
                    {"aSequenciaEvento", aSequenciaEvento}});
  // The value after the image hash is the time of the event itself; EnviarInsucessoEntrega puts
  // the current Brasília time in that place.
  const std::string r = EnviarDetalhe(
      aChaveCTe, aDataHoraEvento, "110180", aSequenciaEvento, "comprovanteentrega.xml",
      {"Comprovante de Entrega do CT-e", aNumProtocolo, aDataHoraEntrega, Escapado(aDocumentoPessoa),
       Escapado(aNomePessoa), ElementoOpcional("latitude", aLatitude), ElementoOpcional("longitude", aLongitude),
       HashImagemEntrega(aChaveCTe, aPathImagemEntrega), aDataHoraEvento, ListaEntregas(GetUtils(), aListaChavesNFe)},
      "COMPROVANTE_ENTREGA");
  // Eventos() copies the settings again here, but the two last-log fields are not among them, so
  // they still hold what the sending just left.
  UltimoLogEnvio = Eventos().UltimoLogEnvio;
  UltimoLogRetorno = Eventos().UltimoLogRetorno;
  return r;
}

std::string TvizCTe::CancelarComprovanteEntrega(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                                const std::string& aNumProtocolo, const std::string& aNumProtocoloCE,
                                                const std::string& aSequenciaEvento) {
  // The two protocol numbers are both required and enter the template in the order of the
  // parameters. Swapped, they would still pass this check.
  ExigirParametros({{"aChaveCTe", aChaveCTe},
                    {"aDataHoraEvento", aDataHoraEvento},
                    {"aNumProtocolo", aNumProtocolo},
                    {"aNumProtocoloCE", aNumProtocoloCE},
                    {"aSequenciaEvento", aSequenciaEvento}});
  return EnviarDetalhe(aChaveCTe, aDataHoraEvento, "110181", aSequenciaEvento, "cancelamentocomprovanteentrega.xml",
                       {"Cancelamento do Comprovante de Entrega do CT-e", aNumProtocolo, aNumProtocoloCE},
                       "CANCELAMENTO_COMPROVANTE_ENTREGA");
}

std::string TvizCTe::EnviarInsucessoEntrega(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                            const std::string& aNumProtocolo, const std::string& aDataHoraTentativa,
                                            const std::string& aNumTentativas, const std::string& aTpMotivo,
                                            const std::string& aJustMotivo, const std::string& aLatitude,
                                            const std::string& aLongitude,
                                            const std::string& aPathImagemTentativaEntrega,
                                            const std::string& aListaChavesNFe, const std::string& aSequenciaEvento) {
  if (FVersaoManual < vizCTeUtils::vm400)
    throw EvizCTeException(
        "Erro ao Enviar Insucesso de Entrega: Evento disponível na versão Manual 4.00 ou superior", DiretorioLogErro());
  // aNumTentativas and aJustMotivo are not demanded here. The first goes into the detail as given,
  // which leaves an empty one to the validation in EnviarDetalhe; the second matters for one
  // reason only.
  ExigirParametros({{"aChaveCTe", aChaveCTe},
                    {"aDataHoraEvento", aDataHoraEvento},
                    {"aNumProtocolo", aNumProtocolo},
                    {"aDataHoraTentativa", aDataHoraTentativa},
                    {"aTpMotivo", aTpMotivo},
                    {"aSequenciaEvento", aSequenciaEvento}});
  // The justification is written only for reason "4": with aTpMotivo "2" and a text in
  // aJustMotivo, the text is dropped without an error. With "4" and no text the element is simply
  // left out.
  const std::string r = EnviarDetalhe(
      aChaveCTe, aDataHoraEvento, "110190", aSequenciaEvento, "insucessoentrega.xml",
      {"Insucesso na Entrega do CT-e", aNumProtocolo, aDataHoraTentativa, aNumTentativas, aTpMotivo,
       aTpMotivo == "4" ? ElementoOpcional("xJustMotivo", aJustMotivo) : "", ElementoOpcional("latitude", aLatitude),
       ElementoOpcional("longitude", aLongitude), HashImagemEntrega(aChaveCTe, aPathImagemTentativaEntrega),
       AgoraBrasilia(), ListaEntregas(GetUtils(), aListaChavesNFe)},
      "INSUCESSO_ENTREGA");
  // Read after the sending, since the copied settings do not overwrite these two fields.
  UltimoLogEnvio = Eventos().UltimoLogEnvio;
  UltimoLogRetorno = Eventos().UltimoLogRetorno;
  return r;
}

std::string TvizCTe::CancelarInsucessoEntrega(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                                              const std::string& aNumProtocolo,
                                              const std::string& aNumProtocoloCancelamentoIe,
                                              const std::string& aSequenciaEvento) {
  // Same order as in the other events of manual 4.00: version first, then parameters.
  if (FVersaoManual < vizCTeUtils::vm400)
    throw EvizCTeException(
        "Erro ao Cancelar Insucesso de Entrega: Evento disponível na versão Manual 4.00 ou superior.",
        DiretorioLogErro());
  ExigirParametros({{"aChaveCTe", aChaveCTe},
                    {"aDataHoraEvento", aDataHoraEvento},
                    {"aNumProtocolo", aNumProtocolo},
                    {"aNumProtocoloCancelamentoIe", aNumProtocoloCancelamentoIe},
                    {"aSequenciaEvento", aSequenciaEvento}});
  return EnviarDetalhe(aChaveCTe, aDataHoraEvento, "110191", aSequenciaEvento, "cancelamentoinsucessoentrega.xml",
                       {"Cancelamento do Insucesso de Entrega do CT-e", aNumProtocolo, aNumProtocoloCancelamentoIe},
                       "CANCELAMENTO_INSUCESSO_ENTREGA");
}

// Builds the recipient's cancellation XML from the contents of the two logs, not from their file
// names, and returns it whether or not it is saved. CancelarCTEvento always gives a file name;
// other callers may leave aSalvarComo empty.
std::string TvizCTe::GerarXmlCancelamentoDestinatario(const std::string& aIDCTe, const std::string& aContentLogPedCanc,
                                                      const std::string& aContentLogRetCanc,
                                                      const std::string& aSalvarComo) {
  vizCTeXmlTomadorServico::TvizCTeXmlCancelamentoDestinatario b(DiretorioLogErro(), FVersaoManual);
  b.SetLogPedCanc(rtl::Trim(aContentLogPedCanc));
  b.SetLogRetCanc(rtl::Trim(aContentLogRetCanc));
  // The request's own text picks the template: with 110111 anywhere in it evxml_dest.xml is used,
  // without it cancxml_dest.xml.
  b.Template = LoadTemplate(rtl::ContainsText(aContentLogPedCanc, "110111") ? "evxml_dest.xml" : "cancxml_dest.xml");
  b.IdCTe = aIDCTe;
  const std::string texto = b.GerarXmlCancelamentoDestinatario();
  std::string arquivo = aSalvarComo;
  // A name from the caller wins, even with SalvarLogsEmDisco off. Without a name, the default one
  // is used only when that setting is on; otherwise the text is returned with no file and no
  // notice to OnXmlcanDestinatario.
  if (arquivo.empty() && SalvarLogsEmDisco)
    arquivo = DiretorioXmlTomadorServico() + rtl::CheckDigitName(aIDCTe, {44}, "chave do CT-e") + "-can.xml";
  if (arquivo.empty()) return texto;
  rtl::SaveFileBytes(arquivo, texto);
  // Called after the save, so the handler can already open the file. What it raises reaches the
  // caller; within CancelarCTEvento that ends in ErroArquivoEvento.
  if (OnXmlcanDestinatario) OnXmlcanDestinatario(arquivo, texto);
  return texto;
}

}  // namespace vizCTe
