// The send road of the CT-e component: TX2 or XML to the document model and back, signing, the
// checks before a send, the synchronous send and the processed CT-e left for the service taker.
#include <algorithm>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizCTeXmlTomadorServico.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileStamp.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Document.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

// Turns the JSON into TX2 text and hands it to GerarXMLporTX2, so both inputs share the same model
// and checks.
std::string TvizCTe::GerarXMLporJson(const std::string& aJsonFile) {
  try {
    vizGov::TvizGovUtils& u = GetUtils();
    // The commands the TX2 of either kind of CT-e knows.
    std::vector<std::string> comandos;
    // The kind of CT-e is not known yet, so the commands of the regular and the simplified mapping
    // go into one list. A mapping that is not installed is skipped.
    for (bool simp : {false, true}) {
      const std::string mapeamento = GetDiretorioEsquemasVersao(simp) + MappingFileName();
      if (!vizPaths::FileExists(mapeamento)) continue;
      rtl::TMemIniFile ini(mapeamento);
      rtl::TStringList chaves;
      ini.ReadSection("comandos", chaves);
      for (const std::string& k : chaves.Lines()) comandos.push_back(rtl::Trim(ini.ReadString("comandos", k, "")));
    }
    // The argument is a file when one of that name exists, otherwise the JSON text itself.
    const std::string json = vizPaths::FileExists(aJsonFile) ? u.LoadFromFileUTF8(aJsonFile) : aJsonFile;
    return GerarXMLporTX2(u.GerarJsonParaTx2(json, comandos));
  } catch (const std::exception& e) {
    // The caller supplied JSON, so messages from the TX2 step are reworded: "Arquivo TX2 não foi
    // encontrado" becomes "Arquivo JSON não foi encontrado". The original exception type is not
    // kept, as everything leaves as rtl::Exception.
    const std::string m = rtl::StringReplace(rtl::StringReplace(e.what(), "tx2", "json", rtl::rfReplaceAll), "TX2",
                                             "JSON", rtl::rfReplaceAll);
    throw rtl::Exception("Erro ao gerar XML por Json: " + m);
  }
}

// Building the datasets from the schema is the costly part, so the model is kept between calls and
// rebuilt only when its key or its mapping file changes.
std::string TvizCTe::GerarXMLporTX2(const std::string& aTX2File) {
  CheckConfig();
  // A value that is not a file must hold the INCLUIRCTE command. The first 4096 characters are
  // tried first, so a large text is upper-cased whole only when the command is not near its start.
  if (!vizPaths::FileExists(aTX2File) && rtl::UpperCase(aTX2File.substr(0, 4096)).find("INCLUIRCTE") == std::string::npos &&
      rtl::UpperCase(aTX2File).find("INCLUIRCTE") == std::string::npos)
    throw EvizCTeFileNotFoundException::CreateFmt(
        "Conteúdo inválido ou Arquivo TX2 não foi encontrado no caminho \"%s\"", {aTX2File}, DiretorioLogErro());
  const std::string mapeamento = GetDiretorioEsquemasVersao(false) + MappingFileName();
  const bool simplificado = TvizCTEUtils::isTx2Simplificado(aTX2File);
  // Whatever shapes the model is in this key: mapping path, manual version, kind and error log
  // folder. Changing one of them, such as going from a regular to a simplified CT-e, forces a
  // rebuild.
  const std::string chave = mapeamento + "|" + TvizCTEUtils::VersaoManualToStr(FVersaoManual) + "|" +
                            (simplificado ? "S" : "N") + "|" + DiretorioLogErro();
  // The look of the mapping the model reads (a simplified CT-e's is in the "SIMP" folder) is taken
  // before the model reads it; the model kept is trusted only while that look is settled and the
  // file still shows it (a mapping rewritten with its times kept is read again).
  const rtl::FileLook olhar =
      rtl::FileLook::Of(simplificado ? GetDiretorioEsquemasVersao(true) + MappingFileName() : mapeamento);
  if (!FModeloTx2 || chave != FChaveModeloTx2 || !FOlharModeloTx2.Unchanged(olhar.stamp)) {
    // The old model goes before the new one is built, and the member, key and look are set only
    // after CreateDataSets succeeds. A build that throws therefore leaves no model, and the next
    // call starts over.
    FModeloTx2.reset();
    auto ds = std::make_unique<TvizCTeDataSet>();
    ds->SetDiretorioLogErro(DiretorioLogErro());
    ds->SetConfigSection("XMLENVIO");
    ds->SetVersao(TvizCTEUtils::VersaoManualToStr(FVersaoManual));
    // The regular mapping is given for both kinds, because the dataset derives the simplified path
    // from it.
    ds->SetMappingFileName(mapeamento);
    // Set before CreateDataSets: switching a model already built as regular would make it build a
    // second time.
    ds->SetCteSimplificado(simplificado);
    ds->CreateDataSets();
    FModeloTx2 = std::move(ds);
    FChaveModeloTx2 = chave;
    FOlharModeloTx2 = olhar;
  }
  try {
    // Cleared before the load so no earlier document is written again, and once more after writing
    // so the kept model does not hold on to this document's data.
    FModeloTx2->Limpar();
    FModeloTx2->LoadFromTX2(aTX2File);
    const std::string xml = FModeloTx2->LoteCTe();
    FModeloTx2->Limpar();
    return xml;
  } catch (...) {
    // A model left half-loaded is not used again.
    FModeloTx2.reset();
    throw;
  }
}

namespace {

// The CT-e the model reads: the document itself, or the one a cteProc or a lot (enviCTe) holds; a
// lot of several CT-e is refused (the model reads one document at a time).
std::string DocumentoCTe(const std::string& aXml, const std::string& aLogErro) {
  const xml::Document d = xml::Document::Parse(aXml);
  const xml::Node raiz = d.Root();
  // A bare document goes back exactly as received, and so does a text that parsed without a root.
  if (!raiz || raiz.Name() == "CTe" || raiz.Name() == "CTeSimp" || raiz.Name() == "CTeOS") return aXml;
  // Simplified documents are looked for only when the wrapper has no CTe child.
  std::vector<xml::Node> docs = raiz.Children("CTe");
  if (docs.empty()) docs = raiz.Children("CTeSimp");
  if (docs.size() > 1)
    throw EvizCTeException::CreateFmt("O lote possui %s CT-e: converta um CT-e de cada vez.",
                                      {std::to_string(docs.size())}, aLogErro);
  // Only the document's own markup is returned, without its wrapper. A wrapper holding neither
  // kind passes through unchanged for the loader to deal with.
  return docs.empty() ? aXml : docs.front().Markup();
}

}  // namespace

// Accepts XML text or a path and returns a loaded dataset owned by the caller. Any standard
// exception on the way leaves as the conversion error with the original message inside, and the
// partly filled dataset is discarded.
std::unique_ptr<TvizCTeDataSet> TvizCTe::ConverteXmlparaDataSet(const std::string& aXML) {
  CheckConfig();
  auto ds = std::make_unique<TvizCTeDataSet>();
  try {
    std::string xml = aXML;
    // The argument is tried as XML first; only a value that is not valid XML is treated as a file
    // name.
    if (!vizXmlUtils::TvizCTeXmlUtils().IsValidXml(xml)) {
      if (!vizPaths::FileExists(aXML)) throw EvizCTeException("Arquivo não encontrado: \"" + aXML, DiretorioLogErro());
      xml = vizPaths::LoadFromFile(aXML);
    }
    // Must be read before DocumentoCTe strips the wrapper, as the lot element is gone afterwards.
    // It selects which section configures the dataset.
    const bool lote = xml.find("<enviCTe ") != std::string::npos;
    xml = DocumentoCTe(GetUtils().RemoveBOM(xml), DiretorioLogErro());
    ds->SetDiretorioLogErro(DiretorioLogErro());
    ds->SetConfigSection(lote ? "XMLENVIO" : "DACTE");
    ds->SetVersao(TvizCTEUtils::VersaoManualToStr(FVersaoManual));
    ds->SetMappingFileName(GetDiretorioEsquemasVersao(false) + MappingFileName());
    ds->SetCteSimplificado(TvizCTEUtils::isXMlSimplificado(xml));
    ds->LoadFromXML(xml);
  } catch (const std::exception& e) {
    throw EvizCTeDataSetXMLConvertException::CreateFmt("Erro ao converter o XML para Dataset: \"%s\"", {e.what()},
                                                       DiretorioLogErro());
  }
  return ds;
}

}  // namespace vizCTe

namespace vizCTe {

namespace {

// The value of the first Id attribute of the text; none raises the component's error.
std::string PrimeiroId(vizGov::TvizGovUtils& u, const std::string& aXml, const std::string& aLogErro) {
  std::string id;
  // Takes the first Id in document order, so an element with an Id placed ahead of the intended
  // one would be chosen instead. A missing and an empty attribute are both errors.
  if (!u.XPathSelectSingleNode(aXml, "(//@Id)[1]", id, "", true) || id.empty())
    throw EvizCTeException("Campo Id não encontrado para nota fiscal", aLogErro);
  return id;
}

}  // namespace

// Escapes only stray ampersands, because the text is already markup and its '<' and quotes must
// survive. Entities already present are left alone, so a second pass changes nothing.
std::string EscaparMarcacao(const std::string& aXml) {
  std::string r;
  r.reserve(aXml.size());
  for (std::size_t i = 0; i < aXml.size(); ++i) {
    if (aXml[i] == '&') {
      const auto fim = aXml.find(';', i);
      // An entity needs a ';' at most 10 positions after the '&', at least one character between
      // them, and no blank, quote, '<' or '&' on the way. In "&amp;" the distance is 4, so it
      // stays; "P&D Ltda;" meets a blank first and becomes "P&amp;D Ltda;". When no separator is
      // found, npos is larger than any position and the test holds.
      const bool entidade = fim != std::string::npos && fim - i <= 10 && fim > i + 1 &&
                            aXml.find_first_of(" <&\"'", i + 1) > fim;
      r += entidade ? "&" : "&amp;";
      continue;
    }
    r += aXml[i];
  }
  return r;
}

// The argument is changed too: it comes back with its accents removed, while the signed XML is the
// return value. Documents are cut out of a compressed copy, wrapped in the template, given their
// QR code and signed one by one.
std::string TvizCTe::AssinarCT(std::string& aXML) {
  aXML = GetUtils().DynamicRemoveAccents(aXML, CaracteresRemoverAcentos);
  try {
    // The certificate checked is the one that signs every document and QR key of the batch: read
    // and opened once for it.
    const vizGov::TvizGovX::TCertificateOperation certificado(GetGov());
    ChecarCertificado();
    std::string lote = aXML;
    // A text that already carries a signature is returned here and not signed again.
    if (!rtl::Trim(TvizCTEUtils::GetValueTag("Signature", lote)).empty()) return lote;
    vizXmlUtils::TvizCTeXmlUtils utils;
    std::string xml = utils.CompressXML(aXML);
    // 21 is the length of exactly this declaration; one that also names an encoding does not match
    // and stays.
    if (const auto p = xml.find("<?xml version=\"1.0\"?>"); p != std::string::npos) xml.erase(p, 21);
    const int qtde = utils.GetNumCTs(xml);
    // 50 documents pass and 51 are refused.
    if (qtde > 50)
      throw EvizCTeMaxSizeException("O Lote não pode possuir mais de 50 conhecimentos.", DiretorioLogErro());
    if (qtde == 0)
      throw EvizCTeException("Não foi possível encontrar conhecimentos de transporte no arquivo", DiretorioLogErro());
    std::vector<std::string> documentos;
    std::vector<std::string> ids;
    // Collects each infCte element with its closing tag, whose length is the 9 added to its
    // position. The whole batch is read before the first signature, so a repeated document is
    // refused before any signing work.
    for (std::size_t p = 0; (p = xml.find("<infCte", p)) != std::string::npos;) {
      const auto fim = xml.find("</infCte>", p);
      if (fim == std::string::npos) break;
      const std::string t = xml.substr(p, fim + 9 - p);
      const auto pid = t.find("Id");
      // Skips the four characters of Id=" and takes 47: the "CTe" prefix and the 44 digits of the
      // key.
      const std::string id = pid == std::string::npos ? std::string() : t.substr(pid + 4, 47);
      if (std::find(ids.begin(), ids.end(), id) != ids.end())
        throw EvizCTeDuplicidadeCTeLote("Não é Possível Assinar um Lote com CTe´s Iguais.", DiretorioLogErro());
      ids.push_back(id);
      documentos.push_back(t);
      p = fim + 9;
    }
    const bool simplificado = TvizCTEUtils::isXMlSimplificado(xml);
    const std::string modelo = utils.LimparXML(LoadTemplate(simplificado ? "assinar_ct_simp.xml" : "assinar_ct.xml"));
    // No address configured, or a version below 3.00a, leaves this empty, and the documents then
    // get no QR code block.
    const std::string urlQrCode = FVersaoManual >= vizCTeUtils::vm300a
                                      ? rtl::Trim(ServersIni().ReadString(Local(), "CTeConsultaQrCode", ""))
                                      : std::string();
    for (std::string t : documentos) {
      if (auto p = lote.find('\t'); p != std::string::npos) lote.erase(p, 1);
      // Taking infCte out leaves an empty CTe pair in the batch. Earlier documents are already
      // filled in and later ones still have their content, so below 4.00 the first empty pair
      // found further down belongs to this document.
      if (auto p = lote.find(t); p != std::string::npos) lote.erase(p, t.size());
      t = rtl::Format(modelo, {EscaparMarcacao(t), ""});
      if (!urlQrCode.empty()) {
        const std::string chave =
            rtl::StringReplace(PrimeiroId(GetUtils(), t, DiretorioLogErro()), "CTe", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
        std::string parametros = "chCTe=" + chave + "&tpAmb=" + AmbienteToStr();
        const std::string tpEmis = rtl::Trim(TvizCTEUtils::GetValueTag("tpEmis", t));
        // Emission types 4 and 5 add the key's own signature to the query; the other types carry
        // only the key and the environment.
        if (tpEmis == "4" || tpEmis == "5") parametros += "&sign=" + GetGov().SignMessageRsaSha1Base64(chave);
        // CDATA lets the '&' between the parameters stand as it is, without becoming an entity.
        const std::string supl =
            rtl::Format("<infCTeSupl><qrCodCTe><![CDATA[%s?%s]]></qrCodCTe></infCTeSupl>", {urlQrCode, parametros});
        const auto fim = rtl::LowerCase(t).find("</infcte>");
        // The block goes right after the closing infCte tag, beside the signed element and not
        // inside it. The search uses a lower-cased copy, so the tag's letter case does not matter.
        if (fim != std::string::npos) t.insert(fim + 9, supl);
      }
      // The signer is shared with the AssinarXml methods, which leave their own value in this
      // field, so it is set again for each document.
      GetGov().Signer.ElementToSign = "infCte";
      std::string assinado;
      try {
        assinado = GetGov().SignXmlById(t, PrimeiroId(GetUtils(), t, DiretorioLogErro()));
      } catch (const EvizCTeException&) {
        throw;
      } catch (const std::exception& e) {
        throw EvizCTeSignatureException(e.what(), DiretorioLogErro());
      }
      // Below 4.00 the signed document returns to its place in the batch; from 4.00 on it becomes
      // the result itself, with no batch around it.
      if (FVersaoManual < vizCTeUtils::vm400) {
        if (auto p = lote.find("<CTe></CTe>"); p != std::string::npos) lote.replace(p, 11, utils.LimparXML(assinado));
      } else {
        lote = utils.LimparXML(assinado);
      }
    }
    return lote;
  } catch (const std::exception& e) {
    // Whatever the inner type, such as the size or duplicate error, callers see an
    // EvizCTeException with the same message.
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::AssinarXml(std::string& aXml) {
  // Cleared because AssinarCT leaves "infCte" in the shared signer, which would restrict this
  // signature to that element. The element signed here is the one with the first Id of the text.
  GetGov().Signer.ElementToSign.clear();
  const std::string id = PrimeiroId(GetUtils(), aXml, DiretorioLogErro());
  try {
    // Assigned only when signing succeeds; after an exception the caller still has the unsigned
    // text.
    aXml = GetGov().SignXmlById(aXml, id);
  } catch (const std::exception& e) {
    throw EvizCTeSignatureException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::AssinarXml(std::string& aXml, const std::string& Id) {
  // The element of the Id asked for, wherever it stands in the text.
  GetGov().Signer.ElementToSign = Id;
  try {
    aXml = GetGov().SignXmlById(aXml, Id);
  } catch (const std::exception& e) {
    throw EvizCTeSignatureException(e.what(), DiretorioLogErro());
  }
}

}  // namespace vizCTe

namespace vizCTe {

namespace {

// Prefix of the synchronous services: the service name is appended for the namespace, and the
// operation after that for the SOAP action.
const std::string kNsWsdl = "http://www.portalfiscal.inf.br/cte/wsdl/";

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (binary 10xxxxxx): "São" is 4
// bytes but 3 characters.
std::size_t Caracteres(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// The size, signature and mode checks read a copy without accents, while the schema check and the
// return value use the text as given. The batch therefore comes back unchanged, and every standard
// exception leaves as the schema validation error.
std::string TvizCTe::ValidarLoteParaEnvio(const std::string& aNumLote, const std::string& aLoteCTs) {
  try {
    ChecarCertificado();
    if (aNumLote != vizCTeUtils::RemoverAcentos(aNumLote))
      throw EvizCTeCheckParams::CreateFmt("Número do Lote não pode conter acento: %s", {aNumLote}, DiretorioLogErro());
    const std::string w = GetUtils().DynamicRemoveAccents(aLoteCTs, CaracteresRemoverAcentos);
    // A KB here is 1000 characters: 512000 characters give 512.0. A batch exactly at the limit
    // passes.
    const double kb = static_cast<double>(Caracteres(w)) / 1000.0;
    if (kb > MaxSizeLoteEnvio)
      throw EvizCTeMaxSizeException::CreateFmt("O Lote de CTes possui %s KB ultrapassando o limite de %s KB.",
                                               {rtl::FloatToStr(kb), std::to_string(MaxSizeLoteEnvio)},
                                               DiretorioLogErro());
    try {
      if (GetUtils().GetValueTag("Signature", w).empty())
        throw EvizCTeSignatureException("O conhecimento de transporte não possui assinatura", DiretorioLogErro());
    } catch (const EvizCTeSignatureException&) {
      // The missing-signature error keeps its own message; any other failure of the lookup means
      // the text could not be read as XML.
      throw;
    } catch (const std::exception&) {
      throw EvizCTeXMLInvalidoException("XML inválido", DiretorioLogErro());
    }
    ValidarXmlComando(aLoteCTs, "ENVIO", false);
    const bool simplificado = TvizCTEUtils::isXMlSimplificado(w);
    // The simplified CT-e is checked for three transport modes only, the regular one for six.
    std::vector<const char*> modais = {"rodo", "aereo", "aquav"};
    if (!simplificado) modais.insert(modais.end(), {"ferrov", "duto", "multimodal"});
    // The first mode element found is validated on its own against the schema of its name, and the
    // loop ends. With an aereo element, the rodo query finds nothing and the node is checked as
    // "AEREO". A document with none of them passes this step.
    for (const char* m : modais) {
      std::string no;
      if (!GetUtils().XPathSelectSingleNode(w, std::string("(//*[local-name()='") + m + "'])[1]", no) || no.empty())
        continue;
      ValidarXmlComando(no, rtl::UpperCase(m), simplificado);
      break;
    }
  } catch (const std::exception& e) {
    throw EvizCTeSchemaValidationException(e.what(), DiretorioLogErro());
  }
  return aLoteCTs;
}

// Asynchronous send: completes the batch number, validates, logs, posts, and leaves markers that
// tie each key and the receipt to the send log.
std::string TvizCTe::EnviarCT(const std::string& aNumLote, const std::string& aLoteCTs) {
  if (FVersaoManual >= vizCTeUtils::vm400)
    throw EvizCTeException("Serviço de Autorização Assíncrono desativado pela SEFAZ na versão manual 4.00",
                           DiretorioLogErro());
  UpdateIniServidores();
  // The batch number names the send log: digits only, as in idLote.
  if (!rtl::IsDigitName(aNumLote, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}))
    throw EvizCTeCheckParams::CreateFmt("Número do Lote deve conter até 15 dígitos: %s", {aNumLote},
                                        DiretorioLogErro());
  vizXmlUtils::TvizCTeXmlUtils utils;
  std::string idLote;
  bool achou = false;
  try {
    achou = utils.XmlSelect(aLoteCTs, "//*[local-name()=\"enviCTe\"]/*[local-name()=\"idLote\"]", idLote);
  } catch (const std::exception&) {
    // A text that can't be queried is reported like one without the node, with the message about
    // the incomplete XML.
    achou = false;
  }
  if (!achou)
    throw EvizCTeException("XML informado está incompleto (não foi encontrado o nó \"idLote\").", DiretorioLogErro());
  std::string lote = aLoteCTs;
  // A number already in the XML is kept; only an empty one or "0" is filled in. With aNumLote
  // "15", <idLote>0</idLote> becomes <idLote>15</idLote>.
  if (idLote.empty() || idLote == "0") {
    const std::string de = "<idLote>" + idLote + "</idLote>";
    const auto p = lote.find(de);
    if (p != std::string::npos) lote.replace(p, de.size(), "<idLote>" + aNumLote + "</idLote>");
  }
  lote = ValidarLoteParaEnvio(aNumLote, lote);
  const std::string nomeLog = GerarNomeArquivoLog("env-lot", aNumLote);
  // The log must be written before the markers, because GravarMarcadores reads the keys back from
  // that file. Both come before the post, so a lost answer still leaves a trace of the send.
  Log(lote, "env-lot", aNumLote, nomeLog);
  GravarMarcadores(nomeLog);
  try {
    const std::string envelope =
        utils.Cte_EnveloparSoap(lote, LoadTemplate("enviarct_soap.xml"), GetLocalCode(), FVersaoManual);
    const std::string resposta = DesenveloparResposta(
        GetGov().PostSOAP(GetWSAddress("CTeRecepcao"), envelope, "/wsdl/CteRecepcao/cteRecepcaoLote",
                          "cteRecepcaoLoteResult", "/wsdl/CteRecepcao"));
    Log(resposta, "rec", aNumLote);
    const std::string recibo = utils.GetRecibo(resposta, DiretorioLogErro());
    if (!recibo.empty() && SalvarLogsEmDisco) {
      // The receipt names its marker: digits only.
      const std::string pasta = DiretorioXmlTomadorServico();
      vizPaths::ForceDirectories(pasta);
      // GerarXmlTomadorAutorizado later requires this file when it is called with a receipt
      // number.
      rtl::SaveFileBytes(pasta + rtl::CheckDigitName(recibo, {15}, "número do recibo"), "env-lot=" + nomeLog + "\r\n");
    }
    return resposta;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

std::string TvizCTe::ExtrairRecibo(const std::string& aXML) {
  return vizXmlUtils::TvizCTeXmlUtils().GetRecibo(aXML, DiretorioLogErro());
}

std::string TvizCTe::ExtrairProtocolo(const std::string& aXML) {
  return vizXmlUtils::TvizCTeXmlUtils().GetProtocolo(aXML, DiretorioLogErro());
}

// Writes one small file per document of the logged send, named by its key and holding the name of
// the log. Without logs on disk there is nothing to point at, so nothing is written.
void TvizCTe::GravarMarcadores(const std::string& aLogEnvio) {
  if (!SalvarLogsEmDisco) return;
  vizXMLLogs::TvizCTeXMLLogs logs(DiretorioLogErro());
  rtl::TStringList entradas;
  logs.ListaChavesLogEnv(DiretorioLog() + aLogEnvio, &entradas);
  const std::string pasta = DiretorioXmlTomadorServico();
  vizPaths::ForceDirectories(pasta);
  for (const std::string& e : entradas.Lines()) {
    const auto p = e.find("Id=\"CTe");
    if (p == std::string::npos) continue;
    // Skips the 7 characters of Id="CTe and takes the 44 of the key. They are checked as digits
    // because they become a file name.
    const std::string chave = rtl::CheckDigitName(e.substr(p + 7, 44), {44}, "chave do CT-e");
    rtl::SaveFileBytes(pasta + chave, "env-lot=" + aLogEnvio + "\r\n");
  }
}

// Checks the version and the document, then lets EnviarAssentado choose between querying the key
// and sending, using the functions passed to it.
std::string TvizCTe::EnviarCTSincrono(const std::string& aXML) {
  if (FVersaoManual < vizCTeUtils::vm300a)
    throw EvizCTeException("Só é possível fazer o envio síncrono de CT-e com versão manual 3.00a ou superior.",
                           DiretorioLogErro());
  const bool simplificado = TvizCTEUtils::isXMlSimplificado(aXML);
  if (simplificado && FVersaoManual < vizCTeUtils::vm400)
    throw EvizCTeException("Só é possível fazer o envio simplificado de CT-e com versão manual 4.00 ou superior.",
                           DiretorioLogErro());
  if (aXML.empty()) throw EvizCTeCheckParams("Favor preencher o parâmetro aXML", DiretorioLogErro());
  CheckConfig();
  UpdateIniServidores();
  // Cleared so that a file error from an earlier send is not read as belonging to this one.
  ErroArquivoTomadorServico.clear();
  // The key is the Id of infCte, wherever the attribute stands in the element.
  std::string id;
  GetUtils().XPathSelectSingleNode(aXML, "(//*[local-name()='infCte']/@Id)[1]", id, "", true);
  // The prefix test runs first, which guarantees the three characters that substr(3) skips.
  if (id.rfind("CTe", 0) != 0 || !rtl::IsDigitName(id.substr(3), {44}))
    throw EvizCTeCheckParams::CreateFmt("Id do infCte inválido para o envio: \"%s\" (esperado CTe e 44 dígitos)", {id},
                                        DiretorioLogErro());
  const std::string chave = id.substr(3);
  // A synchronous send has no batch number, so a fixed "1" satisfies the check. The returned text
  // is the same aXML and is not needed.
  ValidarLoteParaEnvio("1", aXML);
  // Sent before and its answer lost (the marker is still there), or answered with duplicity: the
  // key is queried, and a CT-e the state holds is answered by its query (which writes its file).
  const std::string log = DiretorioLogErro();
  // The functions are, in order: whether a marker exists, the query, whether the query's answer
  // settles the matter (100 or 101), the send, and whether the send was answered with duplicity
  // (204). The last reads the cStat inside infProt, the document's own status, not the one of the
  // outer answer.
  return EnviarAssentado(
      {SalvarLogsEmDisco && vizPaths::FileExists(DiretorioXmlTomadorServico() + chave),
       [&] { return ConsultarCT(chave); },
       [](const std::string& r) {
         const std::string cStat = vizCTeUtils::GetValueTag("cStat", r);
         return cStat == "100" || cStat == "101";
       },
       [&] { return EnviarCTSincronoUm(aXML, chave, simplificado); },
       [](const std::string& r) { return vizCTeUtils::GetValueTagFilho("infProt", "cStat", r) == "204"; }},
      [&](const std::string& m) {
        throw EvizCTeException::CreateFmt(
            "O CT-e %s já foi enviado e não foi possível consultá-lo antes de reenviar: %s", {chave, m}, log);
      });
}

// One actual send: logs the document, marks its key, posts it compressed and, when authorised,
// builds the service taker's file.
std::string TvizCTe::EnviarCTSincronoUm(const std::string& aXML, const std::string& chave, bool simplificado) {
  vizGov::TvizGovUtils& u = GetUtils();
  // A resend's logs are its own (the key, else "<key>_2" ...): the marker then points at the send
  // it was made of, and the answer read back is this send's.
  const std::string idLog = u.UniqueLogId(chave, {"env-lot", "env-lot-sinc", "ret-env-lot-sinc"}, DiretorioLog());
  const std::string nomeEnvio = u.GetLogFileName("env-lot", idLog);
  // Logged and marked before the post, so that if the answer is lost the marker makes the next
  // call query the key first.
  u.Log(aXML, "env-lot", chave, nomeEnvio, DiretorioLog());
  GravarMarcadores(nomeEnvio);
  try {
    const std::string raiz = simplificado ? "CTeSimp" : "CTe";
    // Only the document element is sent; anything wrapped around it in aXML is left out.
    const std::string documento = vizCTeUtils::ExtrairElementoXml(raiz, aXML);
    vizXmlUtils::TvizCTeXmlUtils utils;
    const std::string envelope =
        utils.Cte_EnveloparSoap(u.CompressBase64Gz(documento),
                                LoadTemplate(simplificado ? "enviarctsinc_simp_soap.xml" : "enviarctSinc_soap.xml"),
                                GetLocalCode(), FVersaoManual);
    u.Log(envelope, "env-lot-sinc", chave, u.GetLogFileName("env-lot-sinc", idLog), DiretorioLog());
    // The regular service changes its name from 4.00 on, while the action and result names stay.
    // The simplified CT-e replaces all three, and GetWSAddress looks up the address by the service
    // name.
    std::string servico = FVersaoManual >= vizCTeUtils::vm400 ? "CTeRecepcaoSincV4" : "CTeRecepcaoSinc";
    std::string acao = "/cteRecepcaoSinc", resultado = "cteRecepcaoResult";
    if (simplificado) {
      servico = "CTeRecepcaoSimpV4";
      acao = "/cteRecepcaoSimp";
      resultado = "cteRecepcaoSimpResult";
    }
    const std::string ns = kNsWsdl + servico;
    const std::string resposta =
        DesenveloparResposta(GetGov().PostSOAP(GetWSAddress(servico), envelope, ns + acao, resultado, ns));
    const std::string nomeResposta = u.GetLogFileName("ret-env-lot-sinc", idLog);
    u.Log(resposta, "ret-env-lot-sinc", chave, nomeResposta, DiretorioLog());
    // Reads the status of the protocol itself, since the outer answer has a cStat of its own.
    if (vizCTeUtils::GetValueTagFilho("infProt", "cStat", resposta) == "100") {
      // The state authorised the document: its file is apart from the answer, which is returned
      // whatever happens to the file.
      try {
        GerarXmlTomadorAutorizado(true, chave, "", nomeResposta, simplificado);
      } catch (const std::exception& e) {
        // Kept for the caller to consult rather than thrown: an exception here would make an
        // authorised document look like a failed send.
        ErroArquivoTomadorServico = e.what();
      }
    }
    return resposta;
  } catch (const EvizCTeException& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

// Builds "<key>-cte.xml" from the send log that the marker points to and the answer named by
// aNomeLog. aPorChave tells whether that answer, and the marker, belong to the key or to the
// receipt.
void TvizCTe::GerarXmlTomadorAutorizado(bool aPorChave, const std::string& aChave, const std::string& aNumRecibo,
                                        const std::string& aNomeLog, bool aSimplificado) {
  if (!SalvarLogsEmDisco) return;
  vizGov::TvizGovUtils& u = GetUtils();
  const std::string pasta = vizPaths::IncludeTrailingDelimiter(u.ExpandPath(DiretorioXmlTomadorServico()));
  const std::string log = vizPaths::IncludeTrailingDelimiter(u.ExpandPath(DiretorioLog()));
  const std::string numero = aPorChave ? aChave : aNumRecibo;
  // Returns silently when the number is neither a 15-digit receipt nor a 44-digit key, or when no
  // marker of that name exists, as there is then no send log to start from.
  if (!rtl::IsDigitName(numero, {15, 44}) || !vizPaths::FileExists(pasta + numero)) return;
  vizCTeXmlTomadorServico::TvizCTeXmlTomadorServico t(DiretorioLogErro());
  // The caller's flag is enough; otherwise, in the key case, the send log is searched to learn the
  // kind. By receipt, only the flag counts.
  const bool simplificado =
      aSimplificado || (aPorChave && vizXMLLogs::possuiLogEnvioSimplificado(aChave, log, pasta, FVersaoManual));
  t.VersaoManual = FVersaoManual;
  t.Template = LoadTemplate(simplificado ? "envioxml_dest_simp.xml" : "envioxml_dest.xml");
  t.ChaveCTe = aChave;
  t.DiretorioXmlTomadorServico = pasta;
  t.DiretorioLog = log;
  // This is one of the two names EnviarConhecimentoTomador looks for when it is called without
  // logs.
  t.SalvarComo = pasta + aChave + "-cte.xml";
  t.OnGenerateXMLTomadorServico = OnGenerateXMLTomadorServico;
  if (aPorChave) {
    t.LogConsChave = log + aNomeLog;
    t.GerarXmlTomadorServico(aChave);
  } else {
    t.LogConsRec = log + aNomeLog;
    t.GerarXmlTomadorServico(aNumRecibo);
  }
}

}  // namespace vizCTe
