// The document road of the MDF-e component: the kit's server, TX2 to the manifest through the
// dataset control, its access key, the signing of the send structure with the QR-code
// supplement, and the checks before a send.
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCustomCTe.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/XmlError.h"

namespace vizMDFe {

namespace {

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (binary 10xxxxxx). "ção" has
// 5 bytes and counts as 3.
std::size_t Caracteres(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A JSON conversion's failure, told in the JSON's words.
std::string MensagemErroJson(const std::exception& e) {
  // The replacement is case-sensitive, so each spelling has its own pass: "arquivo TX2" becomes
  // "arquivo JSON" and "tx2 válido" becomes "json válido".
  return "Erro ao gerar XML por Json: " +
         rtl::StringReplace(rtl::StringReplace(e.what(), "tx2", "json", rtl::rfReplaceAll), "TX2", "JSON",
                            rtl::rfReplaceAll);
}

bool Contem(const std::string& aTexto, const std::string& aParte) {
  return rtl::LowerCase(aTexto).find(rtl::LowerCase(aParte)) != std::string::npos;
}

}  // namespace

// The server object is created once and kept, but its certificate, HTTP and e-mail settings are
// applied again on every call, so a property changed between two operations takes effect on the
// next one.
vizGov::TvizGovX& TvizMDFe::ObterGovX() {
  if (!FGov) {
    FGov = std::make_unique<vizGov::TvizGovX>();
    // Assigned only together with the creation, so a type chosen after the first call is kept by
    // later calls.
    TipoCertificado = vizCodes::ckFile;
  }
  vizGov::TvizGovX& g = *FGov;
  if (!ChaveCriptografia.empty()) g.Configure("ChaveCriptografia", ChaveCriptografia);
  vizCTe::AplicarCertificadoHttp(g, {PinCode, NomeCertificado, CaminhoCertificado, SenhaCertificado, TimeOut,
                                     ArquivoCAConfiavel, HttpLibs, ArquivoCACertificado, ArquivoListaRevogacao, *this});
  vizCTe::AplicarEmail(g, FEmailSettings);
  return g;
}

vizGov::TvizGovUtils& TvizMDFe::ObterGovUtils() {
  if (!FUtils) {
    FUtils = std::make_unique<vizGov::TvizGovUtils>();
    // The send logs are what the key files point at: they are always written.
    FUtils->SetSaveLogToFile(true);
    // OnLog is looked up when the event fires, so a handler assigned later is still reached, and
    // having none is allowed.
    FUtils->OnLog = [this](const std::string& aArquivo) {
      if (OnLog) OnLog("", "", aArquivo);
    };
  }
  if (!ChaveCriptografia.empty()) FUtils->Configure("ChaveCriptografia", ChaveCriptografia);
  return *FUtils;
}

// Chooses the exception type from the message text, as the dataset control raises plain runtime
// errors. The first match wins, and every path throws. Rewording a message in TvizMDFeDatasetX
// therefore changes the type callers receive unless the text here follows.
void TvizMDFe::TratarExcecaoDataset(const std::exception& e) {
  const std::string m = e.what();
  auto tem = [&](const char* t) { return Contem(m, t); };
  // Tested first because this prefix wraps an inner reason, whose own words could match one of the
  // tests below.
  if (tem("Erro na inicialização dos datasets.")) throw EvizMDFeDataSetCreateException(m);
  if (tem("O conteúdo informado não é um caminho nem um tx2 válido.") ||
      tem("Erro na carga do arquivo TX2: operação desconhecida") || tem("Comando inválido: "))
    throw EvizMDFeDataSetTX2ConteudoInvalidoException(m);
  if (tem("Favor preencher um dos modais com dados")) throw EvizMDFeDataSetModalNaoEncontradoException(m);
  if (tem("Favor preencher com dados somente um modal")) throw EvizMDFeDataSetMultiplosModaisException(m);
  // Both pieces are needed since the field name stands between them, as in "Campo xyz não
  // encontrado no leiaute 3.00".
  if (tem("Campo ") && tem("não encontrado")) throw EvizMDFeDataSetCampoNaoEncontradoException(m);
  if (tem("Inclusão não permitida. O Dataset está aberto, salve-o antes de continuar.") ||
      tem("Não é permitido incluir mais de uma MDFe"))
    throw EvizMDFeDataSetIncluirException(m);
  if (tem("Edição não permitida. O Dataset está aberto, salve-o antes de continuar.") ||
      tem("Edição não permitida. Abra o dataset principal para edição antes de continuar."))
    throw EvizMDFeDataSetEditarException(m);
  if (tem("Lista de datasets não criada. Utilize o método CreateDataSets.") ||
      tem("Não foi possível encontrar o dataset enviMDFe") || tem("Erro na carga do arquivo TX2: dataset ") ||
      (tem("Parte ") && tem(" não foi encontrada")) ||
      (tem("Erro na carga do arquivo TX2: ") && tem(" não é um conjunto de datasets válido.")))
    throw EvizMDFeDataSetNaoEncontradoException(m);
  // Takes whatever matched nothing, such as the "Chave de acesso inválida no campo id_3" failure:
  // it has "campo " but not "não encontrado".
  throw EvizMDFeDataSetException(m);
}

std::string TvizMDFe::ConverterTx2ParaXml(const std::string& aTx2) {
  if (aTx2.empty()) throw EvizMDFeCheckParamsException("Favor informar o caminho ou o conteúdo do TX2 a ser convertido");
  const std::string mapeamento = ArquivoMapeamento();
  DoOnProgress("ConverterTx2ParaXml: MappingFileName = " + mapeamento);
  DoOnProgress("ConverterTx2ParaXml: Instanciando o componente MDFeDataSet");
  std::string xml;
  try {
    // The control is reused between conversions, but its properties are set again and
    // CreateDatasets rebuilds the sets, so a new mapping or layout version is picked up.
    // LoadFromTx2 refuses to run without that call.
    if (!FDataset) FDataset = std::make_unique<TvizMDFeDatasetX>();
    FDataset->DiretorioLogErro = DiretorioLogErro();
    FDataset->MappingFileName = mapeamento;
    FDataset->Versao = ObterVersaoLeiaute();
    FDataset->ConfigSection = "XMLENVIO";
    FDataset->CreateDatasets();
    DoOnProgress("ConverterTx2ParaXml: Iniciando conversão");
    xml = FDataset->LoadFromTx2(aTx2);
  } catch (const std::exception& e) {
    // Does not return: it always throws, so a failed conversion never reaches the return below
    // with an empty text.
    TratarExcecaoDataset(e);
  }
  DoOnProgress("ConverterTx2ParaXml: Conversão finalizada");
  return xml;
}

std::string TvizMDFe::ConverterJsonParaTx2(const std::string& aJsonFile) {
  try {
    vizGov::TvizGovUtils& u = ObterGovUtils();
    // The commands the manifest's TX2 knows.
    std::vector<std::string> comandos;
    // The mapping is optional here: without the file the command list stays empty and the
    // conversion still goes ahead.
    if (vizPaths::FileExists(ArquivoMapeamento())) {
      rtl::TMemIniFile ini(ArquivoMapeamento());
      rtl::TStringList chaves;
      ini.ReadSection("comandos", chaves);
      for (const std::string& k : chaves.Lines()) comandos.push_back(rtl::Trim(ini.ReadString("comandos", k, "")));
    }
    // The argument may be a path or the JSON itself; whatever does not name an existing file is
    // taken as JSON text.
    const std::string json = vizPaths::FileExists(aJsonFile) ? u.LoadFromFileUTF8(aJsonFile) : aJsonFile;
    return u.GerarJsonParaTx2(json, comandos);
  } catch (const std::exception& e) {
    throw rtl::Exception(MensagemErroJson(e));
  }
}

std::string TvizMDFe::ConverterJsonParaXml(const std::string& aJsonFile) {
  // Kept outside the try block, because the handler below would put the "Erro ao gerar XML por
  // Json" prefix on the message a second time.
  const std::string tx2 = ConverterJsonParaTx2(aJsonFile);  // its failures are told already
  try {
    return ConverterTx2ParaXml(tx2);
  } catch (const std::exception& e) {
    // The specific dataset exception types end here: callers of the JSON conversion get an
    // rtl::Exception and can tell failures apart only by the text.
    throw rtl::Exception(MensagemErroJson(e));
  }
}

// The element name stays on the shared server object until it is set again, so it has to be set
// before each kind of signing.
void TvizMDFe::ConfigurarAssinatura(const std::string& aElemento) {
  vizGov::TvizGovX& g = ObterGovX();
  g.Signer.ElementToSign = aElemento;
}

std::string TvizMDFe::ObterIdAssinatura(const std::string& aXml, bool aEvento) {
  std::string id;
  const std::string elemento = aEvento ? "infEvento" : "infMDFe";
  try {
    // Matching by local-name() finds the element whatever its namespace, and the parentheses make
    // [1] mean the first in the whole document rather than the first under each parent.
    ObterGovUtils().XPathSelectSingleNode(aXml, "(//*[local-name()='" + elemento + "']/@Id)[1]", id, "", true);
  } catch (const std::exception&) {
    // A text that cannot be queried is handled like one without an Id, so both end in the same
    // exception below.
    id.clear();
  }
  if (id.empty())
    throw EvizMDFeXMLInvalidoException(aEvento ? "Campo Id do Evento não encontrado." : "Campo Id não encontrado na MDF-e");
  return id;
}

// Replaces any QR-code supplement with a fresh one, so repeated signing does not pile them up. It
// needs the Id of infMDFe, and raises when a version from 3.00a on has none.
std::string TvizMDFe::IncluirQrCode(const std::string& aXml) {
  std::string xml = aXml;
  for (std::size_t p; (p = xml.find("<infMDFeSupl>")) != std::string::npos;) {
    const auto fim = xml.find("</infMDFeSupl>", p);
    // Without a closing tag nothing can be erased, and going on would find the same opening tag
    // forever. The 14 below is the length of the closing tag.
    if (fim == std::string::npos) break;
    xml.erase(p, fim + 14 - p);
  }
  // Relies on the order of the version constants. Earlier versions get no supplement, but one
  // already in the text has been removed by now.
  if (VersaoManual < vizMDFeUtils::vm30a) return xml;
  const std::string chave =
      rtl::StringReplace(ObterIdAssinatura(xml, false), "mdfe", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  std::string consulta = "chMDFe=" + chave + "&tpAmb=" + ObterTpAmb();
  // Emission type 2 is contingency: the consultation then also carries a signature of the key,
  // made with the configured certificate.
  if (rtl::Trim(vizMDFeUtils::GetValueTag("tpEmis", xml)) == "2")
    consulta += "&sign=" + ObterGovX().SignMessageRsaSha1Base64(chave);
  // The query joins its parameters with "&", as in chMDFe=KEY&tpAmb=2, which would be invalid as
  // plain XML text; hence the CDATA section.
  const std::string supl = rtl::Format("<infMDFeSupl><qrCodMDFe><![CDATA[%s?%s]]></qrCodMDFe></infMDFeSupl>",
                                       {ObterUrlServico("MDFeConsultaQrCode"), consulta});
  // The position is found in a lower-cased copy and used in the original, which works only while
  // both have the same byte length. The insertion falls 10 characters on, just after the closing
  // tag, so the supplement stays outside the element that is signed.
  const auto fim = rtl::LowerCase(xml).find("</infmdfe>");
  if (fim != std::string::npos) xml.insert(fim + 10, supl);
  return xml;
}

// Brings the input to one compact, unsigned structure with aRaiz in it. The order matters: the
// declaration goes before the text can be placed in a template, and old signatures go last, when
// the structure is known to have been parsed.
std::string TvizMDFe::PrepararAssinatura(const std::string& aXml, const std::string& aRaiz,
                                         const std::string& aTemplate, const std::string& aProgressoEstrutura) {
  vizGov::TvizGovUtils& u = ObterGovUtils();
  // As read from disk: a byte-order mark and the XML declaration do not belong inside the structure.
  std::string xml = rtl::Trim(u.RemoveBOM(aXml));
  if (xml.rfind("<?xml", 0) == 0) {
    const auto fim = xml.find("?>");
    if (fim != std::string::npos) xml = rtl::Trim(xml.substr(fim + 2));
  }
  xml = vizCTe::EscaparMarcacao(u.DynamicRemoveAccents(xml, CaracteresRemoverAcentos));
  // Several bare documents are no XML of their own: the structure takes them all and the count
  // refuses them. A text that is no XML even so is refused by its line, never copied into the message.
  auto compactar = [&](const std::string& aTexto) {
    try {
      return u.CompressXml(aTexto);
    } catch (const xml::EXmlError& e) {
      throw EvizMDFeXMLInvalidoException::CreateFmt("XML inválido: %s (linha %s)",
                                                    {e.Reason(), std::to_string(e.Line())});
    }
  };
  bool temRaiz = false;
  try {
    xml = u.CompressXml(xml);
    std::string no;
    temRaiz = u.XPathSelectSingleNode(xml, "(//*[local-name()='" + aRaiz + "'])[1]", no, "", false) && !no.empty();
  } catch (const xml::EXmlError&) {
    // A parse failure is not final here: several documents side by side fail as one XML, yet may
    // be valid once the template encloses them.
    temRaiz = false;
  }
  if (!temRaiz) {
    DoOnProgress(aProgressoEstrutura);
    // A whole document (its own root, the element the template writes) goes in as its content.
    const std::string elemento = aRaiz == "enviMDFe" ? "MDFe" : "";
    // The character after the name must be a space or the end of the tag, so that a longer name
    // beginning with MDFe is not taken for it. For other roots the text goes into the template
    // whole.
    if (!elemento.empty() && xml.rfind("<" + elemento, 0) == 0 &&
        (xml[elemento.size() + 1] == ' ' || xml[elemento.size() + 1] == '>')) {
      const auto ini = xml.find('>');
      const std::string fecho = "</" + elemento + ">";
      // The outer tags are removed only when the text ends with the closing tag and has no second
      // opening one. With two manifests, cutting the first opening and the last closing tag would
      // join unrelated halves, so they stay intact for the count to refuse.
      if (xml.size() >= fecho.size() && xml.compare(xml.size() - fecho.size(), fecho.size(), fecho) == 0 &&
          xml.find("<" + elemento + " ", 1) == std::string::npos && xml.find("<" + elemento + ">", 1) == std::string::npos)
        xml = xml.substr(ini + 1, xml.size() - fecho.size() - ini - 1);
    }
    // The template receives the layout version first and the document second; its placeholders
    // must keep that order.
    xml = compactar(rtl::Format(ObterTemplate(aTemplate), {ObterVersaoLeiaute(), xml}));
  }
  // A signature already there goes: signing twice gives one signature.
  for (std::size_t p; (p = xml.find("<Signature")) != std::string::npos;) {
    DoOnProgress("AssinarMDFe: Removendo assinatura já existente");
    const auto fim = xml.find("</Signature>", p);
    // An unclosed signature has to stop the loop, which would otherwise find the same opening tag
    // again and again.
    if (fim == std::string::npos) throw EvizMDFeXMLInvalidoException("XML inválido");
    xml.erase(p, fim + 12 - p);
  }
  return xml;
}

std::string TvizMDFe::AssinarPorId(const std::string& aXml, bool aEvento) {
  try {
    return ObterGovX().SignXmlById(aXml, ObterIdAssinatura(aXml, aEvento));
  } catch (const EvizMDFeException&) {
    // Exceptions of the component's own family keep their type; only those from elsewhere are
    // turned into a signing failure.
    throw;
  } catch (const std::exception& e) {
    throw EvizMDFeAssinaturaException(e.what());
  }
}

std::string TvizMDFe::AssinarMDFe(const std::string& aXmlMDFe) {
  CheckConfig();
  if (rtl::Trim(aXmlMDFe).empty()) throw EvizMDFeCheckParamsException("Favor informar o XML para assinatura");
  // The certificate checked is the one that signs the manifest and its QR key: read and opened once.
  const vizGov::TvizGovX::TCertificateOperation certificado(ObterGovX());
  CheckCertificate();
  DoOnProgress("AssinarMDFe: Iniciando assinatura do XML");
  DoOnProgress("AssinarMDFe: Configurando signer da GOV");
  ConfigurarAssinatura("infMDFe");
  std::string xml = PrepararAssinatura(aXmlMDFe, "enviMDFe", "estruturaEnvio.txt",
                                       "AssinarMDFe: Adicionando estrutura de envio");
  DoOnProgress("AssinarMDFe: Validando quantidade de notas");
  // The count is checked before anything is signed, and only after PrepararAssinatura, which gives
  // several bare documents the common root they need.
  vizXmlUtils::mdfe::ValidarQuantidadeMDFeLote(xml);
  DoOnProgress("AssinarMDFe: Assinando XML");
  // Added before signing, once the old signatures are gone, so the returned document already holds
  // its supplement.
  xml = IncluirQrCode(xml);
  const std::string assinado = AssinarPorId(xml, false);
  DoOnProgress("AssinarMDFe: Assinatura concluída");
  return assinado;
}

std::string TvizMDFe::CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                                   const std::string& aModelo, const std::string& aSerie, const std::string& aNumMDFe,
                                   const std::string& aTipoEmissao, const std::string& aCodMDFe) {
  // The key reserves 14 positions for the issuer, so an 11-digit CPF gets three leading zeros (3 +
  // 11 = 14). Version 1.00 passes it on unpadded.
  const std::string emitente = aCNPJ.size() == 11 && VersaoManual != vizMDFeUtils::vm10 ? "000" + aCNPJ : aCNPJ;
  return vizMDFeUtils::CalculaChave(aUF, aDtEmissao, emitente, aModelo, aSerie, aNumMDFe, aTipoEmissao, aCodMDFe);
}

// Tests only that a Signature element with content is present; its cryptographic value is not
// verified here.
void TvizMDFe::ValidarAssinatura(const std::string& aXml) {
  std::string assinatura;
  try {
    assinatura = ObterGovUtils().GetValueTag("Signature", aXml);
  } catch (const std::exception&) {
    throw EvizMDFeXMLInvalidoException("XML inválido");
  }
  if (assinatura.empty()) throw EvizMDFeAssinaturaException("O MDFe não possui assinatura");
}

void TvizMDFe::ValidarLoteParaEnvio(const std::string& aXmlLote) {
  CheckCertificate();
  if (aXmlLote.empty()) throw EvizMDFeTamanhoLoteException("O Lote de MDFes informado está vazio");
  // A KB here is 1000 characters, not 1024 bytes. With a limit of 500, a batch of 500000
  // characters passes and one of 500500 is refused as 500.5 KB.
  const double kb = static_cast<double>(Caracteres(aXmlLote)) / 1000.0;
  if (kb > MaxSizeLoteEnvio)
    throw EvizMDFeTamanhoLoteException::CreateFmt("O Lote de MDFes possui %s KB ultrapassando o limite de %s KB.",
                                                  {rtl::FloatToStr(kb), std::to_string(MaxSizeLoteEnvio)});
  ValidarAssinatura(aXmlLote);
  // Turning the schema check off skips only what follows; certificate, size and signature have
  // been checked by this point.
  if (!ValidarEsquemaAntesEnvio) return;
  ValidarEsquema(aXmlLote, "ENVIO");
  // The modal is validated on its own, against the schema section named after it in upper case
  // (rodo uses RODO). The first one found in this order ends the search, and a batch with none
  // passes without a modal check.
  for (const char* modal : {"rodo", "aereo", "aquav", "ferrov"}) {
    std::string no;
    if (!ObterGovUtils().XPathSelectSingleNode(aXmlLote, std::string("(//*[local-name()='") + modal + "'])[1]", no) ||
        no.empty())
      continue;
    ValidarEsquema(no, rtl::UpperCase(modal));
    break;
  }
}

}  // namespace vizMDFe
