// The event families that share one shape (interested party, delivery proof, failed delivery,
// financial reconciliation and their cancellations), the ICMS-suspension extension requests, and
// what a resend of an already registered event gets back.
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using namespace vizNFeUtils;
using vizEventosXML::TvizEventosXMLUtils;

// Builds, signs and sends NF-e events, with one TFamiliaEvento constant per family holding what
// differs. The long forms check their input, set FTpEvento and hand MontarAssinarEnviar a lambda
// that fills the template; the signed body goes on to EnviarEventoFamilia, where the short forms
// with a ready XML enter directly. That method sends the batch and, by the answer's status, writes
// the recipient file or looks up an event already registered. Cancelling an extension request goes
// its own way through EnviarEvento. FTpEvento must be set before a body is built, because the
// header values include it.
struct TvizNFeEventos::TFamiliaEvento {
  // Written to FTpEvento by the long forms. Empty for the extension request, whose type comes from
  // the caller.
  const char* Codigo;
  const char* Template;
  const char* Comando;
  // Log name endings for the request and the answer; with LogPorEvento set they get the key and
  // sequence in front.
  const char* SufixoEnvio;
  const char* SufixoRetorno;
  // Empty means no recipient file, and then the status of the answer is not examined either.
  const char* SufixoArquivo;  // recipient file: key + this
  const char* Montagem;       // the build failure's message
  bool ChecarAssinatura;      // certificate and signature checked before the schema
  bool LogPorEvento;          // log names begin with the key and the sequence
};

namespace {

using Familia = TvizNFeEventos::TFamiliaEvento;
const char* const kMontagem = "Um problema foi encontrado durante a geração do XML de envio";

// The fields are filled by position, so the two flags at the end must stay in the order
// ChecarAssinatura, LogPorEvento.
const Familia kAtorInteressado{"110150",     "evento_envioatorinteressado.xml", "ENVIOATORINTERESSADO",
                               "atorint-env", "atorint-ret",                     "-atorint.xml",
                               kMontagem,     false,                             false};
const Familia kComprovanteEntrega{
    "110130",   "evento_enviocomprovanteentrega.xml",
    "ENVIOCOMPROVANTEENTREGA", "cent-env", "cent-ret", "-cent.xml",
    "Um problema foi encontrado durante a geração do XML de envio comprovante entrega", false, false};
const Familia kCancComprovanteEntrega{
    "110131",   "evento_cancelacomprovanteentrega.xml",
    "CANCELACOMPROVANTEENTREGA", "canccent-env", "canccent-ret", "-canccent.xml",
    "Um problema foi encontrado durante a geração do XML de envio do cancelamento comprovante entrega", false, false};
const Familia kInsucessoEntrega{
    "110192",   "evento_insucessoentrega.xml",
    "ENVIOINSUCESSOENTREGA", "ient-env", "ient-ret", "-ient.xml",
    "Um problema foi encontrado durante a geração do XML de envio insucesso na entrega", false, false};
const Familia kCancInsucessoEntrega{
    "110193",   "evento_cancelainsucessoentrega.xml",
    "CANCELAINSUCESSOENTREGA", "cancient-env", "cancient-ret", "-cancient.xml",
    "Um problema foi encontrado durante a geração do XML de envio do cancelamento de insucesso na entrega", false,
    false};
// The one family with both flags set; its cancellation below has the signature check but plain log
// names.
const Familia kConciliacao{
    "110750",   "evento_conciliacaofinanceira.xml",
    "ENVIOCONCILIACAOFINANCEIRA", "econf-env", "econf-ret", "-econf.xml",
    "Um problema foi encontrado durante a geração do XML de envio de Conciliação Financeira", true, true};
const Familia kCancConciliacao{
    "110751",   "evento_cancelaconciliacaofinanceira.xml",
    "CANCELACONCILIACAOFINANCEIRA", "canceconf-env", "canceconf-ret", "-canceconf.xml",
    "Um problema foi encontrado durante a geração do XML de envio do Cancelamento de Conciliação Financeira", true,
    false};
// No code and no file suffix: the type is set from the event's TpEvento, and EnviarEventoFamilia
// returns right after the batch is sent.
const Familia kPedidoProrrogacao{"",          "evento_pedidoprorrogacao.xml", "ENVIAPEDIDOPRORROGACAO",
                                 "eppenv-lot", "epprec",                       "",
                                 kMontagem,    false,                          false};

// An optional element: nothing when the value is empty; caller values are escaped.
std::string Opcional(const std::string& aTag, const std::string& aValor) {
  // The test is for an empty text, so a value of blanks still produces the element.
  return aValor.empty() ? std::string() : "<" + aTag + ">" + EscapeXml(aValor) + "</" + aTag + ">";
}

// The template's "%s" places filled in order (the values are not read as directives).
std::string Preencher(const std::string& aModelo, const std::vector<std::string>& aValores) {
  // Each search starts in the template behind the last place, so a percent sign inside a value is
  // left alone. With x%sy%sz and the values 1 and 2, p goes from 0 to 3 to 6 and the result is
  // x1y2z.
  std::string r;
  std::size_t p = 0;
  for (const auto& v : aValores) {
    const std::size_t q = aModelo.find("%s", p);
    // Too few places, or too many as tested after the loop, is an error; this catches a template
    // and a value list that have drifted apart.
    if (q == std::string::npos) throw rtl::EConvertError("O modelo tem menos campos que os valores informados.");
    r += aModelo.substr(p, q - p) + v;
    p = q + 2;
  }
  if (aModelo.find("%s", p) != std::string::npos)
    throw rtl::EConvertError("O modelo tem mais campos que os valores informados.");
  return r + aModelo.substr(p);
}

// The first element named aTag as written, attributes and content included; empty when absent.
std::string Trecho(const std::string& aXml, const std::string& aTag) {
  // The space after the name keeps a longer name with the same beginning from matching, and means
  // the element must carry an attribute. The 3 covers the closing tag's other characters, so for
  // detEvento the cut ends 12 characters past q.
  const std::size_t p = aXml.find("<" + aTag + " "), q = aXml.find("</" + aTag + ">");
  if (p == std::string::npos || q == std::string::npos || q < p) return {};
  return aXml.substr(p, q + aTag.size() + 3 - p);
}

bool DataHoraValida(const std::string& aTexto) {
  const std::string t = rtl::Trim(aTexto);
  rtl::TDateTime dt = 0;
  // An empty text counts as valid, so callers that require a date test for that separately.
  // Otherwise either the fixed pattern or anything TryStrToDateTime can read will do.
  return t.empty() || TvizEventosXMLUtils::SeguePadrao(t, "####-##-##T##:##:##") || rtl::TryStrToDateTime(t, dt);
}

}  // namespace

// ---- checks the families draw from

void TvizNFeEventos::ChecarChaveEvento(const std::string& aChaveNFe) {
  // Emptiness, then digits, then length, so that the message names the first thing wrong. The EPEC
  // build uses this check too.
  const std::string& log = DiretorioLogErro;
  if (rtl::Trim(aChaveNFe).empty()) throw EvizEventoCheckParams("Chave da NF-e está vazia.", log);
  if (!rtl::IsDigits(aChaveNFe)) throw EvizEventoCheckParams("Chave da NF-e deve conter apenas números.", log);
  if (aChaveNFe.size() != 44) throw EvizEventoCheckParams("Chave da NF-e deve conter exatamente 44 dígitos.", log);
}

void TvizNFeEventos::ChecarOrgaoEvento(const std::string& aOrgao, const std::string& aQuem, bool aApenas92) {
  const std::string& log = DiretorioLogErro;
  // aQuem is put into the messages right behind the noun, so it brings its own leading space, as
  // in " Autor".
  if (rtl::Trim(aOrgao).empty()) throw EvizEventoCheckParams("Favor Preencher Órgão" + aQuem + ".", log);
  if (aOrgao.size() != 2)
    throw EvizEventoCheckParams("Código do Órgão" + aQuem + " deve conter exatamente 2 dígitos", log);
  // Codes are stored with a space on each side and searched with the same padding, so a match is a
  // whole code: 35 is found, 18 is not.
  static const std::string kOrgaos =
      " 11 12 13 14 15 16 17 21 22 23 24 25 26 27 28 29 31 32 33 35 41 42 43 50 51 52 53 90 91 ";
  // The two modes exclude each other: with aApenas92 just 92 passes, and without it 92 fails
  // because it is not in the list.
  const bool valido = aApenas92 ? aOrgao == "92"
                                : rtl::IsDigits(aOrgao) && kOrgaos.find(" " + aOrgao + " ") != std::string::npos;
  if (!valido) throw EvizEventoCheckParams("Código do Órgão" + aQuem + " incorreto.", log);
}

void TvizNFeEventos::ChecarEmitente() {
  const std::string& log = DiretorioLogErro;
  // Shape alone is tested: digits, and a length of 11 or 14. Check digits are not computed here.
  const std::string doc = rtl::Trim(CNPJ);
  if (doc.empty()) throw EvizEventoCheckParams("Favor preencher CNPJ.", log);
  if (!rtl::IsDigits(doc)) throw EvizEventoCheckParams("CNPJ deve conter apenas números.", log);
  if (doc.size() != 11 && doc.size() != 14)
    throw EvizEventoCheckParams("CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF.", log);
}

void TvizNFeEventos::ChecarSequencia(int aSequenciaEvento, int aMaxSeq) {
  // Both ends are allowed. The upper limit is the caller's choice, 20 or 99 according to the
  // event.
  if (aSequenciaEvento < 1 || aSequenciaEvento > aMaxSeq)
    throw EvizEventoCheckParams(rtl::Format("Sequência mínima de 1 e máxima de %s.", {std::to_string(aMaxSeq)}),
                                DiretorioLogErro);
}

void TvizNFeEventos::ChecarFusoEvento(const std::string& aFusoHorario) {
  if (!FusoValido(aFusoHorario))
    throw EvizEventoCheckParams("Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM",
                                DiretorioLogErro);
}

// ---- the families' long and short forms

std::string TvizNFeEventos::MontarAssinarEnviar(const TFamiliaEvento& aFamilia, const std::string& aIdLote,
                                                const std::function<std::string()>& aMontar) {
  // aMontar runs here, at once, so the references its lambda captured are still alive. Just its
  // failures get the family's message; errors from signing or sending pass through with their own
  // type.
  std::string corpo;
  try {
    corpo = aMontar();
  } catch (const std::exception& e) {
    throw EvizEventosException(rtl::Format("%s: \"%s\"", {std::string(aFamilia.Montagem), std::string(e.what())}),
                               DiretorioLogErro);
  }
  // The long forms have set the type already, as the body contains it. This fills it when it is
  // still empty and so leaves the extension request's own type alone.
  if (FTpEvento.empty()) FTpEvento = aFamilia.Codigo;
  return EnviarEventoFamilia(aFamilia, aIdLote, AssinarEventos(corpo));
}

std::string TvizNFeEventos::EnviarEventoFamilia(const TFamiliaEvento& aFamilia, const std::string& aIdLote,
                                                const std::string& aXml) {
  // State left by an earlier send is dropped first, so the three fields speak of this event when
  // the call returns.
  fErroArquivoDestinatario.clear();
  fEventoJaRegistrado = false;
  fEventoRegistrado.clear();
  ValidarTamanhoLote(aXml, 500);
  std::string envio = aFamilia.SufixoEnvio, retorno = aFamilia.SufixoRetorno;
  const std::string chave = GetValueTag("chNFe", aXml);
  // For key K and sequence 1 the request log ending becomes K-1-econf-env, which keeps events of
  // different notes and sequences apart.
  if (aFamilia.LogPorEvento) {
    const std::string prefixo = chave + "-" + GetValueTag("nSeqEvento", aXml) + "-";
    envio = prefixo + envio;
    retorno = prefixo + retorno;
  }
  // EnviarLoteEvento hands back the names of the two logs through these; the recipient file is
  // later built from them.
  std::string logEnvio, logRetorno;
  const std::string resposta = EnviarLoteEvento(aIdLote, "evento_envio.xml", aFamilia.Comando, aXml, envio, retorno,
                                                &logEnvio, &logRetorno, aFamilia.ChecarAssinatura);
  if (!*aFamilia.SufixoArquivo) return resposta;
  const std::string cStat = ValorDoRetEvento("cStat", resposta);
  // Only a key of 44 digits names a file.
  if (!rtl::IsDigitName(chave, {44})) return resposta;
  const std::string arquivo =
      vizPaths::IncludeTrailingDelimiter(FUtils->ExpandPath(DiretorioXmlDestinatario)) + chave + aFamilia.SufixoArquivo;
  // 573 is the refusal of an event that is already registered. The answer is returned as it came,
  // so fEventoJaRegistrado is what tells whether the registered event was this same one.
  if (cStat == "573") {
    TratarEventoJaRegistrado(aXml, arquivo);
    return resposta;
  }
  // 135 means registered. The copy is built from the logs, so it also needs logs saved to disk.
  if (cStat != "135" || !FUtils->GetSaveLogToFile()) return resposta;
  // The event is registered whatever happens to its copy: a copy that fails is reported apart.
  try {
    vizPaths::ForceDirectories(FUtils->ExpandPath(DiretorioXmlDestinatario));
    // ObterIdEvento's result has one leading character that is not part of the Id, hence the
    // substr; TratarEventoJaRegistrado cuts it the same way.
    GerarXmlDestinatarioEvento(ObterIdEvento(aXml).substr(1), logEnvio, logRetorno, arquivo, "eventoxml_dest.xml");
  } catch (const std::exception& e) {
    fErroArquivoDestinatario = rtl::Format("Evento registrado, mas a cópia do destinatário %s não foi gravada: %s",
                                           {arquivo, std::string(e.what())});
    // Constructed without being thrown, so the registered event's answer is still returned. The
    // text stays in fErroArquivoDestinatario.
    EvizNFeEventosException registro(fErroArquivoDestinatario, DiretorioLogErro);
  }
  return resposta;
}

// Cuts each procEventoNFe element out of the answer as text, in the order found, and gives back an
// empty list when there is none.
std::vector<std::string> EventosRegistrados(const std::string& aConsulta) {
  std::vector<std::string> r;
  const std::string abre = "<procEventoNFe", fecha = "</procEventoNFe>";
  // p moves to the closing tag of the block just taken. The slash there keeps it from matching the
  // opening text, so the next search finds the following block.
  for (std::size_t p = 0; (p = aConsulta.find(abre, p)) != std::string::npos;) {
    const std::size_t fim = aConsulta.find(fecha, p);
    // A last block with no end is ignored and ends the search.
    if (fim == std::string::npos) break;
    std::string proc = aConsulta.substr(p, fim + fecha.size() - p);
    p = fim;
    // An element cut from a larger document loses a namespace declared on its parent. One whose
    // opening tag has no xmlns gets the NF-e namespace, inserted right after the 14 characters of
    // the tag's start.
    if (proc.substr(0, proc.find('>')).find("xmlns=") == std::string::npos)
      proc.insert(abre.size(), std::string(" xmlns=\"") + vizXmlUtils::kNsNFe + "\"");
    r.push_back(proc);
  }
  return r;
}

void TvizNFeEventos::TratarEventoJaRegistrado(const std::string& aXmlEvento, const std::string& aArquivo) {
  // Without a query callback a refused duplicate is left as it is: the flag stays false and no
  // file is written.
  if (!ConsultarSituacao) return;
  const std::string id = ObterIdEvento(aXmlEvento).substr(1);
  try {
    // A copy: the query may configure this component again while it runs.
    const auto consultar = ConsultarSituacao;
    const std::string situacao = consultar(GetValueTag("chNFe", aXmlEvento));
    for (const std::string& proc : EventosRegistrados(situacao)) {
      // A note can have several events; the Id, made of type, key and sequence, singles out the
      // one just sent.
      if (proc.find("Id=\"" + id + "\"") == std::string::npos) continue;
      // The same sequence with other content is another event: a true duplicate, nothing kept.
      if (Trecho(proc, "detEvento") != Trecho(aXmlEvento, "detEvento")) return;
      // Set before the file is touched: if saving fails, the flag and the text remain and just the
      // error message is added.
      fEventoJaRegistrado = true;
      fEventoRegistrado = proc;
      // A file already there is kept, so a resend does not overwrite an earlier copy.
      if (!vizPaths::FileExists(aArquivo)) {
        vizPaths::ForceDirectories(FUtils->ExpandPath(DiretorioXmlDestinatario));
        // The cut element has no XML declaration, so one is put in front to make it a document.
        vizPaths::SaveToFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + proc, aArquivo);
      }
      return;
    }
  } catch (const std::exception& e) {
    // A failed query or save is reported through the field, and the caller still returns the
    // original answer.
    fErroArquivoDestinatario = rtl::Format("Evento já registrado, mas a cópia registrada %s não foi obtida: %s",
                                           {aArquivo, std::string(e.what())});
    EvizNFeEventosException registro(fErroArquivoDestinatario, DiretorioLogErro);
  }
}

std::string TvizNFeEventos::HashImagem(const std::string& aChaveNFe, const std::string& aImagem) {
  // The image file's bytes unchanged; a name of no file hashes the text itself.
  const std::string conteudo = vizPaths::FileExists(aImagem)
                                   ? FUtils->EncodeBase64(vizPaths::LoadFromFile(aImagem))
                                   : aImagem;
  // The key in front ties the hash to the note: the same image under two keys gives two results. A
  // file's content goes in as Base64, plain text as given.
  return FUtils->HashSha1Base64(aChaveNFe + conteudo);
}

namespace {
std::string Fuso(const std::string& aFusoHorario) {
  const std::string f = rtl::Trim(aFusoHorario);
  // Blank means the offset -03:00. The long forms that call this resolve it once and use the same
  // value for the check and for the body.
  return f.empty() ? "-03:00" : f;
}
}  // namespace

// The header values of a body in template order: Id, cOrgao, tpAmb, emitter, key, event time,
// type, sequence.
std::vector<std::string> TvizNFeEventos::ValoresCabecalho(const std::string& aChaveNFe, const std::string& aOrgao,
                                                          const std::string& aDataHoraEvento, const std::string& aFuso,
                                                          int aSequenciaEvento) {
  // Positions matter to the callers: they append their own values, and the delivery events read
  // v[5], the event time with its offset. FTpEvento must be set by now, as it is used for the
  // type.
  return {GerarIdEvento(aChaveNFe, aSequenciaEvento),
          aOrgao,
          AmbienteToStr(Ambiente),
          MontarTagCNPJCPF(VersaoManual == vm60, rtl::Trim(CNPJ)),
          aChaveNFe,
          FormatarDataHoraEvento(aDataHoraEvento) + aFuso,
          FTpEvento,
          std::to_string(aSequenciaEvento)};
}

void TvizNFeEventos::ChecarCabecalho(const std::string& aChaveNFe, const std::string& aOrgao,
                                     const std::string* aOrgaoAutor, bool aApenas92, int aSequenciaEvento,
                                     const std::string& aDataHoraEvento, const std::string& aFuso,
                                     const std::string& aDataHoraPropria, const std::string& aMsgDataHoraPropria) {
  // Shared checks in a fixed order, so an input with several errors reports the earliest. A null
  // aOrgaoAutor means the event has no author body to check.
  ChecarChaveEvento(aChaveNFe);
  ChecarOrgaoEvento(aOrgao, "", aApenas92);
  // The author is tested against the general list even when the event's own body must be 92.
  if (aOrgaoAutor) ChecarOrgaoEvento(*aOrgaoAutor, " Autor", false);
  // Events bound to body 92 may run to sequence 99, the others to 20.
  ChecarSequencia(aSequenciaEvento, aApenas92 ? 99 : 20);
  if (!DataHoraValida(aDataHoraEvento)) throw EvizEventoCheckParams("Data/Hora do evento inválida", DiretorioLogErro);
  // The event's own date is tested just when a message for it is passed. An empty date gets
  // through here, so the delivery events also demand that it be filled.
  if (!aMsgDataHoraPropria.empty() && !DataHoraValida(aDataHoraPropria))
    throw EvizEventoCheckParams(aMsgDataHoraPropria, DiretorioLogErro);
  ChecarFusoEvento(aFuso);
  ChecarEmitente();
}

namespace {
void Exigir(bool aCondicao, const char* aMensagem, const std::string& aLog) {
  if (!aCondicao) throw EvizEventoCheckParams(aMensagem, aLog);
}
bool Preenchido(const std::string& aValor) { return !rtl::Trim(aValor).empty(); }
bool TamanhoEntre(const std::string& aValor, std::size_t aMin, std::size_t aMax) {
  // Counts characters, not bytes, so an accented letter counts once: "ação" is 4 although it takes
  // 6 bytes in UTF-8. Both limits are included.
  const std::size_t n = rtl::Utf8Length(aValor);
  return n >= aMin && n <= aMax;
}
const char* const kVersao = "O Tamanho do campo Versão Aplicativo deve ser de 1 a 20.";
// Held as one constant because the text is written into the body and later removed by exact
// comparison for author type 3.
const char* const kCondUsoAtor =
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e";
}  // namespace

std::string TvizNFeEventos::EnviarAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                                  const std::string& aDataHoraEvento, const std::string& aIdLote,
                                                  const std::string& aOrgaoAutor,
                                                  const std::string& aCnpjCpfAutorizado, const std::string& aTpAutor,
                                                  const std::string& aTpAutorizacao,
                                                  const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                                  const std::string& aFusoHorario) {
  // The arguments fill the structure by position. Nearly all are strings, so a pair in the wrong
  // order would still compile; the structure's declaration decides the order.
  return EnviarAtorInteressado(TAtorInteressado{aChaveNFe, aOrgao, aDataHoraEvento, aIdLote, aOrgaoAutor,
                                                aCnpjCpfAutorizado, aTpAutor, aTpAutorizacao, aVersaoAplicativo,
                                                aSequenciaEvento, aFusoHorario});
}

std::string TvizNFeEventos::EnviarAtorInteressado(const TAtorInteressado& aEvento) {
  // Set before the checks and the build, since ValoresCabecalho and the event Id depend on it.
  FTpEvento = kAtorInteressado.Codigo;
  const std::string fuso = Fuso(aEvento.FusoHorario);
  const std::string& log = DiretorioLogErro;
  ChecarCabecalho(aEvento.ChaveNFe, aEvento.Orgao, &aEvento.OrgaoAutor, false, aEvento.SequenciaEvento,
                  aEvento.DataHoraEvento, fuso);
  Exigir(Preenchido(aEvento.CnpjCpfAutorizado), "Favor preencher CNPJ/CPF do Autorizado.", log);
  Exigir(rtl::IsDigits(aEvento.CnpjCpfAutorizado), "CNPJ/CPF do Autorizado deve conter apenas números.", log);
  Exigir(aEvento.CnpjCpfAutorizado.size() == 11 || aEvento.CnpjCpfAutorizado.size() == 14,
         "CNPJ do Autorizado deve conter 14 dígitos ou 11 dígitos quando for CPF.", log);
  return MontarAssinarEnviar(kAtorInteressado, aEvento.IdLote, [&] {
    auto v = ValoresCabecalho(aEvento.ChaveNFe, aEvento.Orgao, aEvento.DataHoraEvento, fuso, aEvento.SequenciaEvento);
    // Kept in a variable because the removal below must search for the exact escaped text that
    // went into the template.
    const std::string tpAutorizacao = EscapeXml(aEvento.TpAutorizacao);
    // Appended in the order of the template's places after the eight header values. The condition
    // text goes in just for authorisation 1; otherwise an empty value still takes up its place, or
    // Preencher would fail on the count.
    v.insert(v.end(), {EscapeXml(aEvento.OrgaoAutor), EscapeXml(aEvento.TpAutor), EscapeXml(aEvento.VersaoAplicativo),
                       MontarTagCNPJCPF(VersaoManual == vm60, aEvento.CnpjCpfAutorizado), tpAutorizacao,
                       aEvento.TpAutorizacao == "1" ? "<xCondUso>" + std::string(kCondUsoAtor) + "</xCondUso>" : ""});
    std::string corpo = Preencher(LoadTemplate(kAtorInteressado.Template), v);
    // An author of type 3 authorises no one further.
    if (aEvento.TpAutor == "3") {
      corpo = rtl::StringReplace(corpo, "<tpAutorizacao>" + tpAutorizacao + "</tpAutorizacao>", "",
                                 rtl::rfReplaceAll | rtl::rfIgnoreCase);
      // Has no effect when the condition text was not added, since then there is nothing to match.
      corpo = rtl::StringReplace(corpo, "<xCondUso>" + std::string(kCondUsoAtor) + "</xCondUso>", "",
                                 rtl::rfReplaceAll | rtl::rfIgnoreCase);
    }
    return corpo;
  });
}

// The short form takes an event text prepared beforehand: no field checks, no signing and no
// change to FTpEvento, just the send and the handling of the answer.
std::string TvizNFeEventos::EnviarAtorInteressado(const std::string& aIdLote, const std::string& aXml) {
  return EnviarEventoFamilia(kAtorInteressado, aIdLote, aXml);
}

std::string TvizNFeEventos::EnviarComprovanteEntrega(
    const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aDataHoraEvento,
    const std::string& aIdLote, const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega,
    const std::string& aVersaoAplicativo, const std::string& aTpAutor, const std::string& aFusoHorario,
    const std::string& aNumDocIdent, const std::string& aNomeAssinanteComp, const std::string& aLatitude,
    const std::string& aLongitude, const std::string& aPathImagemEntrega, int aSequenciaEvento) {
  return EnviarComprovanteEntrega(TComprovanteEntrega{
      aChaveNFe, aOrgao, aDataHoraEvento, aIdLote, aOrgaoAutor, aDataHoraEntrega, aVersaoAplicativo, aTpAutor,
      aFusoHorario, aNumDocIdent, aNomeAssinanteComp, aLatitude, aLongitude, aPathImagemEntrega, aSequenciaEvento});
}

std::string TvizNFeEventos::EnviarComprovanteEntrega(const TComprovanteEntrega& aEvento) {
  FTpEvento = kComprovanteEntrega.Codigo;
  const std::string fuso = Fuso(aEvento.FusoHorario);
  const std::string& log = DiretorioLogErro;
  // The delivery time goes in with its own message so that its format is tested too; that it is
  // filled is the next check.
  ChecarCabecalho(aEvento.ChaveNFe, aEvento.Orgao, &aEvento.OrgaoAutor, false, aEvento.SequenciaEvento,
                  aEvento.DataHoraEvento, fuso, aEvento.DataHoraEntrega, "Data/Hora da entrega inválida");
  Exigir(Preenchido(aEvento.DataHoraEntrega), "Favor preencher a Data da Entrega do Comprovante.", log);
  Exigir(Preenchido(aEvento.NumDocIdent),
         "Favor preencher o Documento de Identificação do assinante do comprovante de entrega.", log);
  // Limits of 2 to 20 are applied to the text as given, spaces included, after the blank test.
  Exigir(TamanhoEntre(aEvento.NumDocIdent, 2, 20),
         "O Tamanho do campo Documento de Identificação do assinante deve ser de 2 a 20.", log);
  Exigir(Preenchido(aEvento.NomeAssinanteComp), "Favor preencher o nome do assinante do comprovante de entrega.", log);
  Exigir(TamanhoEntre(aEvento.NomeAssinanteComp, 2, 60), "O Tamanho do campo Nome do assinante deve ser de 2 a 60.",
         log);
  Exigir(TamanhoEntre(aEvento.VersaoAplicativo, 1, 20), kVersao, log);
  Exigir(Preenchido(aEvento.PathImagemEntrega),
         "Favor preencher o caminho da imagem capturada do comprovante de entrega.", log);
  return MontarAssinarEnviar(kComprovanteEntrega, aEvento.IdLote, [&] {
    auto v = ValoresCabecalho(aEvento.ChaveNFe, aEvento.Orgao, aEvento.DataHoraEvento, fuso, aEvento.SequenciaEvento);
    // Missing coordinates become empty values and keep their places. v[5] repeats the event time;
    // the brace list is copied before insert changes v, so reading an element of v here works even
    // if the vector has to grow.
    v.insert(v.end(),
             {EscapeXml(aEvento.OrgaoAutor), EscapeXml(aEvento.TpAutor), EscapeXml(aEvento.VersaoAplicativo),
              FormatarDataHoraEvento(aEvento.DataHoraEntrega) + fuso, EscapeXml(aEvento.NumDocIdent),
              EscapeXml(aEvento.NomeAssinanteComp), Opcional("latGPS", aEvento.Latitude),
              Opcional("longGPS", aEvento.Longitude), HashImagem(aEvento.ChaveNFe, aEvento.PathImagemEntrega), v[5]});
    return Preencher(LoadTemplate(kComprovanteEntrega.Template), v);
  });
}

std::string TvizNFeEventos::EnviarComprovanteEntrega(const std::string& aIdLote, const std::string& aXml) {
  return EnviarEventoFamilia(kComprovanteEntrega, aIdLote, aXml);
}

std::string TvizNFeEventos::CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                                       const std::string& aNumProtocoloEvento,
                                                       const std::string& aOrgao, const std::string& aDataHoraEvento,
                                                       const std::string& aOrgaoAutor,
                                                       const std::string& aVersaoAplicativo,
                                                       const std::string& aTpAutor, const std::string& aFusoHorario,
                                                       int aSequenciaEvento) {
  // The batch number comes first in this structure, not after the event date as in the sending
  // one.
  return CancelarComprovanteEntrega(TCancelamentoComprovanteEntrega{aIdLote, aChaveNFe, aNumProtocoloEvento, aOrgao,
                                                                    aDataHoraEvento, aOrgaoAutor, aVersaoAplicativo,
                                                                    aTpAutor, aFusoHorario, aSequenciaEvento});
}

std::string TvizNFeEventos::CancelarComprovanteEntrega(const TCancelamentoComprovanteEntrega& aEvento) {
  FTpEvento = kCancComprovanteEntrega.Codigo;
  const std::string fuso = Fuso(aEvento.FusoHorario);
  ChecarCabecalho(aEvento.ChaveNFe, aEvento.Orgao, &aEvento.OrgaoAutor, false, aEvento.SequenciaEvento,
                  aEvento.DataHoraEvento, fuso);
  Exigir(TamanhoEntre(aEvento.VersaoAplicativo, 1, 20), kVersao, DiretorioLogErro);
  // The protocol is that of the delivery event being cancelled, not the note's. Length alone is
  // tested, in bytes and without trimming.
  Exigir(aEvento.NumProtocoloEvento.size() == 15,
         "O Tamanho do campo Protocolo de autorização do evento de entrega deve conter exatamente 15 dígitos.",
         DiretorioLogErro);
  return MontarAssinarEnviar(kCancComprovanteEntrega, aEvento.IdLote, [&] {
    auto v = ValoresCabecalho(aEvento.ChaveNFe, aEvento.Orgao, aEvento.DataHoraEvento, fuso, aEvento.SequenciaEvento);
    // Twelve values in all: eight from the header and these four.
    v.insert(v.end(), {EscapeXml(aEvento.OrgaoAutor), EscapeXml(aEvento.TpAutor), EscapeXml(aEvento.VersaoAplicativo),
                       EscapeXml(aEvento.NumProtocoloEvento)});
    return Preencher(LoadTemplate(kCancComprovanteEntrega.Template), v);
  });
}

std::string TvizNFeEventos::CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aXml) {
  return EnviarEventoFamilia(kCancComprovanteEntrega, aIdLote, aXml);
}

std::string TvizNFeEventos::EnviarInsucessoEntrega(
    const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aDataHoraEvento,
    const std::string& aIdLote, const std::string& aOrgaoAutor, const std::string& aDataHoraTentativaEntrega,
    const std::string& aVersaoAplicativo, const std::string& aFusoHorario, const std::string& aNumTentativa,
    const std::string& aLatitude, const std::string& aLongitude, const std::string& aPathImagemTentativaEntrega,
    const std::string& aTpMotivo, const std::string& aJustMotivo, int aSequenciaEvento) {
  return EnviarInsucessoEntrega(TInsucessoEntrega{aChaveNFe, aOrgao, aDataHoraEvento, aIdLote, aOrgaoAutor,
                                                  aDataHoraTentativaEntrega, aVersaoAplicativo, aFusoHorario,
                                                  aNumTentativa, aLatitude, aLongitude, aPathImagemTentativaEntrega,
                                                  aTpMotivo, aJustMotivo, aSequenciaEvento});
}

std::string TvizNFeEventos::EnviarInsucessoEntrega(const TInsucessoEntrega& aEvento) {
  FTpEvento = kInsucessoEntrega.Codigo;
  const std::string fuso = Fuso(aEvento.FusoHorario);
  const std::string& log = DiretorioLogErro;
  // With true the event's body must be 92 and the sequence may reach 99; the author keeps the
  // general list. The time of the attempt is tested for format here and for presence below.
  ChecarCabecalho(aEvento.ChaveNFe, aEvento.Orgao, &aEvento.OrgaoAutor, true, aEvento.SequenciaEvento,
                  aEvento.DataHoraEvento, fuso, aEvento.DataHoraTentativaEntrega,
                  "Data/Hora da tentativa de entrega inválida");
  Exigir(Preenchido(aEvento.DataHoraTentativaEntrega), "Favor preencher a Data da tentativa de entrega.", log);
  Exigir(TamanhoEntre(aEvento.VersaoAplicativo, 1, 20), kVersao, log);
  Exigir(Preenchido(aEvento.PathImagemTentativaEntrega),
         "Favor preencher o caminho da imagem capturada da tentativa de entrega.", log);
  return MontarAssinarEnviar(kInsucessoEntrega, aEvento.IdLote, [&] {
    auto v = ValoresCabecalho(aEvento.ChaveNFe, aEvento.Orgao, aEvento.DataHoraEvento, fuso, aEvento.SequenciaEvento);
    // No author type in this event, unlike the delivery proof. Attempt number, reason text and
    // coordinates are optional elements and give an empty value when not supplied.
    v.insert(v.end(), {EscapeXml(aEvento.OrgaoAutor), EscapeXml(aEvento.VersaoAplicativo),
                       FormatarDataHoraEvento(aEvento.DataHoraTentativaEntrega) + fuso,
                       Opcional("nTentativa", aEvento.NumTentativa), EscapeXml(aEvento.TpMotivo),
                       Opcional("xJustMotivo", aEvento.JustMotivo), Opcional("latGPS", aEvento.Latitude),
                       Opcional("longGPS", aEvento.Longitude),
                       HashImagem(aEvento.ChaveNFe, aEvento.PathImagemTentativaEntrega), v[5]});
    return Preencher(LoadTemplate(kInsucessoEntrega.Template), v);
  });
}

std::string TvizNFeEventos::EnviarInsucessoEntrega(const std::string& aIdLote, const std::string& aXml) {
  return EnviarEventoFamilia(kInsucessoEntrega, aIdLote, aXml);
}

std::string TvizNFeEventos::CancelarInsucessoEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                                     const std::string& aNumProtocoloEvento,
                                                     const std::string& aOrgao, const std::string& aOrgaoAutor,
                                                     const std::string& aVersaoAplicativo,
                                                     const std::string& aDataHoraEvento,
                                                     const std::string& aFusoHorario, int aSequenciaEvento) {
  // In this structure the event date follows the author and the application version, unlike the
  // cancellation of the delivery proof.
  return CancelarInsucessoEntrega(TCancelamentoInsucessoEntrega{aIdLote, aChaveNFe, aNumProtocoloEvento, aOrgao,
                                                                aOrgaoAutor, aVersaoAplicativo, aDataHoraEvento,
                                                                aFusoHorario, aSequenciaEvento});
}

std::string TvizNFeEventos::CancelarInsucessoEntrega(const TCancelamentoInsucessoEntrega& aEvento) {
  FTpEvento = kCancInsucessoEntrega.Codigo;
  const std::string fuso = Fuso(aEvento.FusoHorario);
  ChecarCabecalho(aEvento.ChaveNFe, aEvento.Orgao, &aEvento.OrgaoAutor, true, aEvento.SequenciaEvento,
                  aEvento.DataHoraEvento, fuso);
  Exigir(TamanhoEntre(aEvento.VersaoAplicativo, 1, 20), kVersao, DiretorioLogErro);
  Exigir(aEvento.NumProtocoloEvento.size() == 15,
         "O Tamanho do campo Protocolo de autorização do evento de insucesso na entrega deve conter exatamente 15 "
         "dígitos.",
         DiretorioLogErro);
  return MontarAssinarEnviar(kCancInsucessoEntrega, aEvento.IdLote, [&] {
    auto v = ValoresCabecalho(aEvento.ChaveNFe, aEvento.Orgao, aEvento.DataHoraEvento, fuso, aEvento.SequenciaEvento);
    // Author, version and protocol, again without the author type that the delivery proof's
    // cancellation carries.
    v.insert(v.end(), {EscapeXml(aEvento.OrgaoAutor), EscapeXml(aEvento.VersaoAplicativo),
                       EscapeXml(aEvento.NumProtocoloEvento)});
    return Preencher(LoadTemplate(kCancInsucessoEntrega.Template), v);
  });
}

std::string TvizNFeEventos::CancelarInsucessoEntrega(const std::string& aIdLote, const std::string& aXml) {
  return EnviarEventoFamilia(kCancInsucessoEntrega, aIdLote, aXml);
}

std::string TvizNFeEventos::EnviarConciliacaoFinanceira(
    const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aVersaoAplicativo,
    const std::string& aDataHoraEvento, const std::string& aIdLote, const std::string& aFusoHorario,
    int aSequenciaEvento, const std::string& aIndicadorPagamento, const std::string& aTipoPagamento,
    const std::string& aDescricaoPagamento, const std::string& aValorPagamento, const std::string& aDataPagamento,
    const std::string& aCNPJPagamento, const std::string& aUFPagamento, const std::string& aCNPJInstituicaoFinanceira,
    const std::string& aBandeira, const std::string& aNumeroAutorizacao, const std::string& aCNPJRecebedor,
    const std::string& aUFRecebedor) {
  return EnviarConciliacaoFinanceira(TConciliacaoFinanceira{
      aChaveNFe, aOrgao, aVersaoAplicativo, aDataHoraEvento, aIdLote, aFusoHorario, aSequenciaEvento,
      aIndicadorPagamento, aTipoPagamento, aDescricaoPagamento, aValorPagamento, aDataPagamento, aCNPJPagamento,
      aUFPagamento, aCNPJInstituicaoFinanceira, aBandeira, aNumeroAutorizacao, aCNPJRecebedor, aUFRecebedor});
}

std::string TvizNFeEventos::EnviarConciliacaoFinanceira(const TConciliacaoFinanceira& aEvento) {
  FTpEvento = kConciliacao.Codigo;
  const std::string fuso = Fuso(aEvento.FusoHorario);
  // The null pointer says that this event has no author body; the event's own body must be 92.
  ChecarCabecalho(aEvento.ChaveNFe, aEvento.Orgao, nullptr, true, aEvento.SequenciaEvento, aEvento.DataHoraEvento,
                  fuso);
  return MontarAssinarEnviar(kConciliacao, aEvento.IdLote, [&] {
    auto v = ValoresCabecalho(aEvento.ChaveNFe, aEvento.Orgao, aEvento.DataHoraEvento, fuso, aEvento.SequenciaEvento);
    // tPag, vPag and dPag are always written, the others only when given.
    const std::string detPag =
        Opcional("indPag", aEvento.IndicadorPagamento) + "<tPag>" + EscapeXml(aEvento.TipoPagamento) + "</tPag>" +
        Opcional("xPag", aEvento.DescricaoPagamento) + "<vPag>" + EscapeXml(aEvento.ValorPagamento) + "</vPag><dPag>" +
        EscapeXml(aEvento.DataPagamento) + "</dPag>" + Opcional("CNPJPag", aEvento.CNPJPagamento) +
        Opcional("UFPag", aEvento.UFPagamento) + Opcional("CNPJIF", aEvento.CNPJInstituicaoFinanceira) +
        Opcional("tBand", aEvento.Bandeira) + Opcional("cAut", aEvento.NumeroAutorizacao) +
        Opcional("CNPJReceb", aEvento.CNPJRecebedor) + Opcional("UFReceb", aEvento.UFRecebedor);
    // detPag goes in unescaped because it is markup whose values were escaped one by one above.
    // Escaping it again would turn its tags into text.
    v.insert(v.end(), {EscapeXml(aEvento.VersaoAplicativo), detPag});
    return Preencher(LoadTemplate(kConciliacao.Template), v);
  });
}

std::string TvizNFeEventos::EnviarConciliacaoFinanceira(const std::string& aIdLote, const std::string& aXml) {
  return EnviarEventoFamilia(kConciliacao, aIdLote, aXml);
}

std::string TvizNFeEventos::CancelarConciliacaoFinanceira(const std::string& aChaveNFe, const std::string& aOrgao,
                                                          const std::string& aVersaoAplicativo,
                                                          const std::string& aDataHoraEvento,
                                                          const std::string& aIdLote, const std::string& aFusoHorario,
                                                          int aSequenciaEvento,
                                                          const std::string& aNumProtocoloEvento) {
  return CancelarConciliacaoFinanceira(TCancelamentoConciliacaoFinanceira{aChaveNFe, aOrgao, aVersaoAplicativo,
                                                                          aDataHoraEvento, aIdLote, aFusoHorario,
                                                                          aSequenciaEvento, aNumProtocoloEvento});
}

std::string TvizNFeEventos::CancelarConciliacaoFinanceira(const TCancelamentoConciliacaoFinanceira& aEvento) {
  FTpEvento = kCancConciliacao.Codigo;
  const std::string fuso = Fuso(aEvento.FusoHorario);
  ChecarCabecalho(aEvento.ChaveNFe, aEvento.Orgao, nullptr, true, aEvento.SequenciaEvento, aEvento.DataHoraEvento,
                  fuso);
  Exigir(TamanhoEntre(aEvento.VersaoAplicativo, 1, 20), kVersao, DiretorioLogErro);
  // The length is compared exactly, so surrounding blanks make a 15-digit protocol fail.
  Exigir(aEvento.NumProtocoloEvento.size() == 15,
         "O Tamanho do campo Protocolo de autorização do evento de Conciliação Financeira deve conter exatamente 15 "
         "dígitos.",
         DiretorioLogErro);
  return MontarAssinarEnviar(kCancConciliacao, aEvento.IdLote, [&] {
    auto v = ValoresCabecalho(aEvento.ChaveNFe, aEvento.Orgao, aEvento.DataHoraEvento, fuso, aEvento.SequenciaEvento);
    // Two values follow the header, in the order version, protocol.
    v.insert(v.end(), {EscapeXml(aEvento.VersaoAplicativo), EscapeXml(aEvento.NumProtocoloEvento)});
    return Preencher(LoadTemplate(kCancConciliacao.Template), v);
  });
}

std::string TvizNFeEventos::CancelarConciliacaoFinanceira(const std::string& aIdLote, const std::string& aXml) {
  return EnviarEventoFamilia(kCancConciliacao, aIdLote, aXml);
}

// ---- extension requests

std::string TvizNFeEventos::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                                    const std::string& aNumProtocolo,
                                                    const std::string& aDataHoraEvento, const std::string& aOrgao,
                                                    const std::string& aTpEvento, int aSequenciaEvento,
                                                    const std::string& aFusoHorario) {
  return EnviarPedidoProrrogacao(TPedidoProrrogacao{aIdLote, aChaveNFe, aNumProtocolo, aDataHoraEvento, aOrgao,
                                                    aTpEvento, aSequenciaEvento, aFusoHorario});
}

std::string TvizNFeEventos::EnviarPedidoProrrogacao(const TPedidoProrrogacao& aEvento) {
  // The type comes from the caller, as the family has no code of its own; it must be in place
  // before the Id is generated.
  FTpEvento = aEvento.TpEvento;
  const std::string fuso = Fuso(aEvento.FusoHorario);
  const std::string& log = DiretorioLogErro;
  const std::string metodo = "favor adicione utilizando o método: AdicionarItens.";
  ChecarChaveEvento(aEvento.ChaveNFe);
  ChecarOrgaoEvento(aEvento.Orgao, "", false);
  // Itens and Quantidades are state of the component, filled before the call; this method reads
  // them and leaves them as they are.
  if (Itens.empty()) throw EvizEventoCheckParams("Nenhum item encontrado," + metodo, log);
  for (const auto& i : Itens)
    if (i.empty()) throw EvizEventoCheckParams("Item não pode ser vazio, " + metodo, log);
  if (Quantidades.empty()) throw EvizEventoCheckParams("Não foi preenchido a quantidade, " + metodo, log);
  for (const auto& q : Quantidades)
    if (q.empty()) throw EvizEventoCheckParams("quantidade não pode ser vazio, " + metodo, log);
  ChecarSequencia(aEvento.SequenciaEvento, 20);
  if (!DataHoraValida(aEvento.DataHoraEvento)) throw EvizEventoCheckParams("Data/Hora do evento inválida", log);
  ChecarFusoEvento(fuso);
  Exigir(Preenchido(aEvento.TpEvento), "Favor preencher tpEvento.", log);
  Exigir(rtl::IsDigits(aEvento.TpEvento), "tpEvento deve conter apenas números.", log);
  return MontarAssinarEnviar(kPedidoProrrogacao, aEvento.IdLote, [&] {
    // The lists are paired by index: items 1 and 2 with quantities 5 and 10 ask for 5 of item 1
    // and 10 of item 2. Fewer quantities than items would read past the end, so that is refused;
    // surplus quantities are not used.
    if (Quantidades.size() < Itens.size())
      throw EvizEventoCheckParams("A lista de quantidades tem menos posições que a de itens.", log);
    std::string itens;
    for (std::size_t i = 0; i < Itens.size(); ++i)
      itens += "<itemPedido numItem=\"" + EscapeXml(Itens[i]) + "\"><qtdeItem>" + EscapeXml(Quantidades[i]) +
               "</qtdeItem></itemPedido>";
    auto v = ValoresCabecalho(aEvento.ChaveNFe, aEvento.Orgao, aEvento.DataHoraEvento, fuso, aEvento.SequenciaEvento);
    // itens is finished markup with its values escaped already, so it goes in as it is.
    v.insert(v.end(), {EscapeXml(aEvento.NumProtocolo), itens});
    return Preencher(LoadTemplate(kPedidoProrrogacao.Template), v);
  });
}

std::string TvizNFeEventos::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXml) {
  return EnviarEventoFamilia(kPedidoProrrogacao, aIdLote, aXml);
}

std::string TvizNFeEventos::CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                                      const std::string& aNumProtocolo,
                                                      const std::string& aDataHoraEvento,
                                                      const std::string& aTpEvento, int aSequenciaEvento,
                                                      const std::string& aFusoHorario) {
  return CancelarPedidoProrrogacao(TCancelamentoPedidoProrrogacao{aIdLote, aChaveNFe, aNumProtocolo, aDataHoraEvento,
                                                                  aTpEvento, aSequenciaEvento, aFusoHorario});
}

std::string TvizNFeEventos::CancelarPedidoProrrogacao(const TCancelamentoPedidoProrrogacao& aEvento) {
  // An empty batch number becomes 1 and an empty offset -03:00. Blanks are not trimmed here,
  // unlike in Fuso.
  const std::string lote = aEvento.IdLote.empty() ? "1" : aEvento.IdLote;
  const std::string fuso = aEvento.FusoHorario.empty() ? "-03:00" : aEvento.FusoHorario;
  ChecarCancelamento(aEvento.ChaveNFe, aEvento.DataHoraEvento, fuso);
  if (aEvento.NumProtocolo.empty())
    throw EvizNFeEventosNumeroProtException("Código do Protocolo não pode ser vazio.", DiretorioLogErro);
  vizPaths::ForceDirectories(DiretorioLogErro);
  // Must come before GerarIdEvento, which is not given the type.
  FTpEvento = aEvento.TpEvento;
  // The request cancelled: its type, then the key and the sequence as in this event's own Id.
  const std::string id = GerarIdEvento(aEvento.ChaveNFe, aEvento.SequenciaEvento);
  // Type 111502 cancels 111500, and other types are taken to cancel 111501. The substr drops ID
  // and the type, 8 characters for a six-digit type, which leaves the key and the sequence; so
  // ID111502 plus the rest becomes ID111500 plus the same rest.
  const std::string idPedido =
      "ID" + std::string(aEvento.TpEvento == "111502" ? "111500" : "111501") + id.substr(2 + aEvento.TpEvento.size());
  const std::string corpo =
      rtl::Format(LoadTemplate("evento_cancelarpedidoprorrogacao.xml"),
                  {id, CodigoUF(FUF), AmbienteToStr(Ambiente), MontarTagCNPJCPF(VersaoManual == vm60, CNPJ),
                   aEvento.ChaveNFe, FormatarDataHoraEvento(aEvento.DataHoraEvento) + fuso, aEvento.TpEvento,
                   std::to_string(aEvento.SequenciaEvento), idPedido, EscapeXml(aEvento.NumProtocolo)});
  // Signing comes first, then LimparEspacosAssinatura works on the signed text; the overload with
  // two arguments does the sending.
  return CancelarPedidoProrrogacao(lote, LimparEspacosAssinatura(AssinarEventos(corpo)));
}

std::string TvizNFeEventos::CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXml) {
  // A batch number that RemoveAccents would alter is refused before anything is logged or sent.
  if (FUtils->RemoveAccents(aIdLote) != aIdLote)
    throw EvizEventoCheckParams::CreateFmt("Numero do Lote não pode conter acento: %s", {aIdLote}, DiretorioLogErro);
  try {
    // The XML declaration is removed from the finished envelope, and the log gets the same text
    // that is sent.
    const std::string pedido =
        TvizEventosXMLUtils::RemoveHeaderXml(rtl::Format(LoadTemplate("evento_enviocancelar.xml"), {aIdLote, aXml}));
    FUtils->Log(pedido, "canepp-env", aIdLote, FUtils->GetLogFileName("canepp-env", aIdLote), DiretorioLog);
    // Goes straight to EnviarEvento, so the recipient file and the duplicate lookup of
    // EnviarEventoFamilia play no part and the answer is returned as received.
    const std::string resposta = EnviarEvento(pedido);
    FUtils->Log(resposta, "canepp-ret", aIdLote, "", DiretorioLog);
    return resposta;
  } catch (const std::exception& e) {
    throw EvizNFeException(std::string("Erro ao cancelar Pedido de prorrogação: ") + e.what(), DiretorioLogErro);
  }
}

std::string TvizNFeEventos::EnviarEventoFisco(const std::string& aTpEvento) {
  // Every call ends in the exception; the type is stored first and nothing is sent.
  FTpEvento = aTpEvento;
  throw EvizEventoCheckParams(
      "O evento do Fisco (resposta ao pedido de prorrogação) é registrado pela SEFAZ e não pode ser enviado pelo "
      "contribuinte.",
      DiretorioLogErro);
}

}  // namespace vizNFe
