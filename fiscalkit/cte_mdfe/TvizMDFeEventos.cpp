// The events of a manifest: cancellation, closing and driver inclusion, each built from its
// template, signed, sent to the event service and, once registered, kept as a processed event.
#include <functional>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizMDFe {

namespace {

const std::string kNsWsdlEvento = "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoEvento";

// Each # a digit, every other character itself, lengths equal.
bool Mascara(const std::string& aTexto, const std::string& aMascara) {
  if (aTexto.size() != aMascara.size()) return false;
  for (std::size_t i = 0; i < aTexto.size(); ++i)
    if (aMascara[i] == '#' ? (aTexto[i] < '0' || aTexto[i] > '9') : aTexto[i] != aMascara[i]) return false;
  return true;
}

// The template with each "%s" (or "%S") filled in order; a missing value leaves the rest empty.
std::string Preencher(const std::string& aModelo, const std::vector<std::string>& aValores) {
  std::string r;
  std::size_t n = 0;
  for (std::size_t i = 0; i < aModelo.size(); ++i) {
    if (aModelo[i] == '%' && i + 1 < aModelo.size() && (aModelo[i + 1] == 's' || aModelo[i + 1] == 'S')) {
      if (n < aValores.size()) r += aValores[n];
      ++n;
      ++i;
    } else if (aModelo[i] == '%' && i + 1 < aModelo.size() && aModelo[i + 1] == '%') {
      r += '%';
      ++i;
    } else {
      r += aModelo[i];
    }
  }
  return r;
}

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

// What one event operation says and builds.
struct TvizMDFe::TEventoMDFe {
  std::string TpEvento, Template, Chave, DHEvento, Sequencia, Fuso;
  std::vector<std::string> Detalhe;  // the detail fields after versaoEvento, in template order
  std::string Criando, Criado, Enviando, PrefixoErro, SufixoEnvio, SufixoRetorno, NomeEvento, Status, Fechamento;
  vizMDFeUtils::TTipoOperacaoMDFe Tipo = vizMDFeUtils::toCancelamento;
  std::function<void(const std::string&)> ErroConstrucao;  // raises the event's class
  std::function<void()> ChecagensDepois;                    // the event's own checks after the common ones
};

void TvizMDFe::ValidarParametrosEvento(const std::string& aChave, const std::string& aFuso,
                                       const std::string& aDHEvento, const std::string& aSequencia) {
  using E = EvizMDFeEventoCheckParamsException;
  if (!ObterGovUtils().ValidateTimeZone(aFuso))
    throw E("Fuso Horário do evento inválido, o valor deve ser no formato -HH:MM");
  if (!Mascara(aDHEvento, "####-##-##T##:##:##") && !Mascara(aDHEvento, "####-##-##T##:##:##-##:##"))
    throw E("Formato da data e hora do evento está incorreto. yyyy-mm-ddThh:mm:ss");
  if (rtl::Trim(aChave).empty()) throw E("A chave da MDF-e não pode estar vazio");
  if (aChave.size() != 44) throw E("A chave da MDF-e deve conter exatamente 44 dígitos.");
  if (!ObterGovUtils().IsNumber(aChave)) throw E("A chave da MDF-e deve conter apenas números.");
  if (aSequencia.empty()) throw E("A sequencia do evento não pode ser vazio.");
  CheckCertificate();
}

std::string TvizMDFe::AssinarEventoMDFe(const std::string& aXmlEvento) {
  if (rtl::Trim(aXmlEvento).empty()) throw EvizMDFeCheckParamsException("Favor informar o XML para assinatura");
  CheckCertificate();
  DoOnProgress("AssinarEventoMDFe: Iniciando processo de assinatura do Evento.");
  ConfigurarAssinatura("infEvento");
  const std::string assinado =
      AssinarPorId(PrepararAssinatura(aXmlEvento, "eventoMDFe", "evento_envio.xml",
                                      "AssinarEventoMDFe: Adicionando a estrutura do XML para assinar."),
                   true);
  DoOnProgress("AssinarEventoMDFe: XML de evento assinado.");
  return assinado;
}

std::string TvizMDFe::EnviarEvento(const std::string& aChave, const std::string& aEventoAssinado,
                                   std::string aSufixoEnvio, std::string aSufixoRetorno,
                                   const std::string& aNomeEvento) {
  DoOnProgress(rtl::Format("EnviarEvento: Iniciando envio de evento de %s com a chaveMDFe=%s", {aNomeEvento, aChave}));
  if (aSufixoEnvio.empty()) aSufixoEnvio = "env-lot";
  if (aSufixoRetorno.empty()) aSufixoRetorno = "rec";
  // The event check: certificate, signature and, when asked, the schema.
  CheckCertificate();
  ValidarAssinatura(aEventoAssinado);
  if (ValidarEsquemaAntesEnvio) ValidarEsquema(aEventoAssinado, "EVENTO");
  vizGov::TvizGovUtils& u = ObterGovUtils();
  u.Log(aEventoAssinado, aSufixoEnvio, aChave, "", DiretorioLog());
  DoOnProgress("EnviarEvento: Enviando evento para o servidor. ChaveMDFe=" + aChave);
  const std::string envelope =
      VersaoManual == vizMDFeUtils::vm30b
          ? rtl::Format(ObterTemplate("evento_envio_300b.soap"), {aEventoAssinado})
          : rtl::Format(ObterTemplate("evento_envio_300a.soap"),
                        {ObterCodigoUFLocal(), ObterVersaoLeiaute(), aEventoAssinado});
  const std::string resposta = ObterGovX().PostSOAP(ObterUrlServico("MDFeRecepcaoEvento"), envelope,
                                                    kNsWsdlEvento + "/mdfeRecepcaoEvento", "mdfeRecepcaoEventoResult",
                                                    kNsWsdlEvento);
  u.Log(resposta, aSufixoRetorno, aChave, "", DiretorioLog());
  DoOnProgress("EnviarEvento: Comunicação realizada");
  return resposta;
}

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
  auto texto = [](const std::string& t) { return vizPaths::FileExists(t) ? vizPaths::LoadFromFile(t) : t; };
  std::string evento = texto(aLogEnv), retorno = texto(aLogRet);
  if (retorno.rfind("<?xml", 0) == 0) retorno = retorno.substr(retorno.find("?>") + 2);
  // The processed event carries the event's layout version (the schema allows no other).
  const std::string modelo = rtl::StringReplace(ObterTemplate("eventoxml_dest.xml"), "versao=\"1.00\"",
                                                "versao=\"" + ObterVersaoLeiaute() + "\"", rtl::rfNone);
  const std::string resultado = rtl::Format(modelo, {evento, retorno});
  try {
    const std::string arquivo =
        DiretorioXmlDestinatario() + rtl::CheckDigitName(aChaveMDFe, {44}, "chave do MDF-e") + terminacao;
    DoOnProgress("GerarXMLEventoDestinatarioMDFe: Gerando XML destinatario. Arquivo=" + arquivo);
    rtl::SaveFileBytes(arquivo, resultado);
  } catch (const std::exception& e) {
    throw EvizMDFeXMLEventoDestinatarioException(
        std::string("Não foi possível gerar o XML destinatário do evento: ") + e.what());
  }
  DoOnProgress("GerarXMLEventoDestinatarioMDFe: Terminando geração do XML Destinatario de Evento. Chave=" + aChaveMDFe);
  return resultado;
}

std::string TvizMDFe::ExecutarEvento(const TEventoMDFe& e) {
  const std::string fuso = e.Fuso.empty() ? "-03:00" : e.Fuso;
  const std::string dh =
      e.DHEvento.size() >= 20 || VersaoManual == vizMDFeUtils::vm10 ? e.DHEvento : e.DHEvento + fuso;
  ValidarParametrosEvento(e.Chave, fuso, dh, e.Sequencia);
  if (e.ChecagensDepois) e.ChecagensDepois();
  ErroArquivoDestinatario.clear();
  std::string assinado, id;
  try {
    DoOnProgress(e.Criando);
    id = "ID" + e.TpEvento + e.Chave + ObterGovUtils().Czro(e.Sequencia, 2);
    std::vector<std::string> valores = {id,
                                        std::to_string(ObterCodigoUF(UF)),
                                        ObterTpAmb(),
                                        vizMDFeUtils::MontarTagCNPJCPF(VersaoManual != vizMDFeUtils::vm10, CNPJ),
                                        e.Chave,
                                        dh,
                                        e.TpEvento,
                                        e.Sequencia,
                                        ObterVersaoLeiaute()};
    valores.insert(valores.end(), e.Detalhe.begin(), e.Detalhe.end());
    const std::string infEvento = Preencher(ObterTemplate(e.Template), valores);
    DoOnProgress(rtl::Format(e.Criado, {id}));
    assinado = AssinarEventoMDFe(infEvento);
    if (!e.Enviando.empty()) DoOnProgress(e.Enviando);
  } catch (const std::exception& x) {
    e.ErroConstrucao(e.PrefixoErro + x.what());
  }
  const std::string resposta = EnviarEvento(e.Chave, assinado, e.SufixoEnvio, e.SufixoRetorno, e.NomeEvento);
  const std::string cStat = ObterGovUtils().GetValueTag("cStat", resposta, "infEvento", 0);
  if (!e.Status.empty()) DoOnProgress(rtl::Format(e.Status, {cStat}));
  if (cStat == "135") {
    // Registered at the state: the file is apart from the answer, which is returned anyway.
    try {
      GerarXMLEventoDestinatarioMDFe(e.Chave, e.Tipo, assinado, resposta);
    } catch (const std::exception& x) {
      ErroArquivoDestinatario = x.what();
    }
  }
  DoOnProgress(rtl::Format(e.Fechamento, {e.Chave}));
  return resposta;
}

std::string TvizMDFe::CancelarMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                   const std::string& aJustificativa, const std::string& aDHEvento,
                                   const std::string& aSequenciaEvento, const std::string& aFusoHorario) {
  DoOnProgress("CancelarMDFe: Iniciando cancelamento por evento.");
  CheckConfig();
  TEventoMDFe e;
  e.TpEvento = "110111";
  e.Template = "evento_cancelar.xml";
  e.Chave = aChaveMDFe;
  e.DHEvento = aDHEvento;
  e.Sequencia = aSequenciaEvento;
  e.Fuso = aFusoHorario;
  e.Detalhe = {aNumProtocolo, ObterGovUtils().Escape(aJustificativa)};
  e.ChecagensDepois = [&] {
    if (aNumProtocolo.empty()) throw EvizMDFeEventosException("O Número do Protocolo precisa ser preenchido.");
    if (aJustificativa.size() < 15)
      throw EvizMDFeCancelarEventoException("A justificativa de cancelamento deve conter mais que 15 caracteres.");
  };
  e.Criando = "CancelarMDFe: Criando XML de cancelamento.";
  e.Criado = "CancelarMDFe: XML de cancelamento criado. ID=%s";
  e.PrefixoErro = "Houve um problema durante a geração do XML de cancelamento do MDF-e. ";
  e.ErroConstrucao = [](const std::string& m) { throw EvizMDFeCancelarEventoException(m); };
  e.SufixoEnvio = "can-env";
  e.SufixoRetorno = "can-ret";
  e.NomeEvento = "CANCELAMENTO";
  e.Status = "CancelarMDFe: Status de retorno: %s.";
  e.Tipo = vizMDFeUtils::toCancelamento;
  e.Fechamento = "CancelarMDFe: Terminando o envio do cancelamento. Chave=%s";
  return ExecutarEvento(e);
}

std::string TvizMDFe::EncerrarMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                   const std::string& aDHEvento, const std::string& aSequenciaEvento,
                                   const std::string& aDataEncerramento, const std::string& aCodUFEncerramento,
                                   const std::string& aCodMunicipioEncerramento, const std::string& aFusoHorario,
                                   const std::string& aEncPorTerceiro) {
  DoOnProgress("EncerrarMDFe: Iniciando encerramento por evento.");
  CheckConfig();
  TEventoMDFe e;
  e.TpEvento = "110112";
  e.Template = "evento_encerrar.xml";
  e.Chave = aChaveMDFe;
  e.DHEvento = aDHEvento;
  e.Sequencia = aSequenciaEvento;
  e.Fuso = aFusoHorario;
  e.Detalhe = {aNumProtocolo, aDataEncerramento, aCodUFEncerramento, aCodMunicipioEncerramento,
               aEncPorTerceiro == "1" ? "<indEncPorTerceiro>1</indEncPorTerceiro>" : ""};
  e.ChecagensDepois = [&] {
    using E = EvizMDFeEventosException;
    if (rtl::Trim(aNumProtocolo).empty()) throw E("O Número do Protocolo precisa ser preenchido.");
    if (rtl::Trim(aDataEncerramento).empty()) throw E("A data de encerramento precisa ser preenchida.");
    if (rtl::Trim(aCodUFEncerramento).empty()) throw E("A UF de encerramento precisa ser preenchida.");
    if (rtl::Trim(aCodMunicipioEncerramento).empty())
      throw E("O Código município de encerramento precisa ser preenchido.");
  };
  e.Criando = "EncerrarMDFe: Criando XML de encerramento.";
  e.Criado = "EncerrarMDFe: XML de encerramento criado. ID=%s";
  e.Enviando = "EncerrarMDFe: Enviando encerramento.";
  e.PrefixoErro = "Houve um problema durante a geração do XML de encerramento MDF-e. ";
  e.ErroConstrucao = [](const std::string& m) { throw EvizMDFeEncerrarEventoException(m); };
  e.SufixoEnvio = "enc-env";
  e.SufixoRetorno = "enc-ret";
  e.NomeEvento = "ENCERRAMENTO";
  e.Status = "EncerrarMDFe: Status do encerramento: %s.";
  e.Tipo = vizMDFeUtils::toEncerramento;
  e.Fechamento = "EncerrarMDFe: Terminando o envio do encerramento. Chave=%s";
  return ExecutarEvento(e);
}

std::string TvizMDFe::IncluirCondutorMDFe(const std::string& aChaveMDFe, const std::string& aNumProtocolo,
                                          const std::string& aDHEvento, const std::string& aSequenciaEvento,
                                          const std::string& aNomeCondutor, const std::string& aCPFCondutor,
                                          const std::string& aFusoHorario) {
  DoOnProgress("IncluirCondutorMDFe: Iniciando inclusão de condutor por evento.");
  CheckConfig();
  using E = EvizMDFeEventosException;
  if (rtl::Trim(aNumProtocolo).empty()) throw E("O número do protocolo precisa ser preenchido.");
  if (rtl::Trim(aNomeCondutor).empty()) throw E("O nome do condutor precisa ser preenchido.");
  if (rtl::Trim(aCPFCondutor).empty()) throw E("O CPF do condutor precisa ser preenchido.");
  TEventoMDFe e;
  e.TpEvento = "110114";
  e.Template = "evento_incluir_condutor.xml";
  e.Chave = aChaveMDFe;
  e.DHEvento = aDHEvento;
  e.Sequencia = aSequenciaEvento;
  e.Fuso = aFusoHorario;
  e.Detalhe = {ObterGovUtils().Escape(aNomeCondutor), aCPFCondutor};
  e.Criando = "IncluirCondutorMDFe: Criando XML de condutor.";
  e.Criado = "IncluirCondutorMDFe: XML de inclusão de condutor criado. ID=%s";
  e.Enviando = "IncluirCondutorMDFe: Enviando condutor.";
  e.PrefixoErro = "Houve um problema durante a geração do XML de inclusão de condutor MDF-e. ";
  e.ErroConstrucao = [](const std::string& m) { throw EvizMDFeIncluirCondutorEventoException(m); };
  e.SufixoEnvio = "inccond-env";
  e.SufixoRetorno = "inccond-ret";
  e.NomeEvento = "INCLUSAOCONDUTOR";
  e.Tipo = vizMDFeUtils::toInclusaoCondutor;
  e.Fechamento = "IncluirCondutorMDFe: Terminando o envio da inclusão de condutor. Chave=%s";
  return ExecutarEvento(e);
}

}  // namespace vizMDFe
