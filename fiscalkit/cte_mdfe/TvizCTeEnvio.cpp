// The send road of the CT-e component: TX2 or XML to the document model and back, signing, the
// checks before a send, the synchronous send and the processed CT-e left for the service taker.
#include <algorithm>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

std::string TvizCTe::GerarXMLporTX2(const std::string& aTX2File) {
  CheckConfig();
  if (!vizPaths::FileExists(aTX2File) && rtl::UpperCase(aTX2File).find("INCLUIRCTE") == std::string::npos)
    throw EvizCTeFileNotFoundException::CreateFmt(
        "Conteúdo inválido ou Arquivo TX2 não foi encontrado no caminho \"%s\"", {aTX2File}, DiretorioLogErro());
  TvizCTeDataSet ds;
  ds.SetDiretorioLogErro(DiretorioLogErro());
  ds.SetConfigSection("XMLENVIO");
  ds.SetVersao(TvizCTEUtils::VersaoManualToStr(FVersaoManual));
  ds.SetMappingFileName(GetDiretorioEsquemasVersao(false) + MappingFileName());
  ds.SetCteSimplificado(TvizCTEUtils::isTx2Simplificado(aTX2File));
  ds.CreateDataSets();
  ds.LoadFromTX2(aTX2File);
  return ds.LoteCTe();
}

std::unique_ptr<TvizCTeDataSet> TvizCTe::ConverteXmlparaDataSet(const std::string& aXML) {
  CheckConfig();
  auto ds = std::make_unique<TvizCTeDataSet>();
  try {
    std::string xml = aXML;
    if (!vizXmlUtils::TvizCTeXmlUtils().IsValidXml(xml)) {
      if (!vizPaths::FileExists(aXML)) throw EvizCTeException("Arquivo não encontrado: \"" + aXML, DiretorioLogErro());
      xml = vizPaths::LoadFromFile(aXML);
    }
    ds->SetDiretorioLogErro(DiretorioLogErro());
    ds->SetConfigSection(xml.find("<enviCTe ") == std::string::npos ? "DACTE" : "XMLENVIO");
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
  if (!u.XPathSelectSingleNode(aXml, "(//@Id)[1]", id, "", true) || id.empty())
    throw EvizCTeException("Campo Id não encontrado para nota fiscal", aLogErro);
  return id;
}

// Well-formed markup needs escaping only where a value carries a bare "&".
std::string EscaparMarcacao(const std::string& aXml) {
  std::string r;
  r.reserve(aXml.size());
  for (std::size_t i = 0; i < aXml.size(); ++i) {
    if (aXml[i] == '&') {
      const auto fim = aXml.find(';', i);
      const bool entidade = fim != std::string::npos && fim - i <= 10 && fim > i + 1 &&
                            aXml.find_first_of(" <&\"'", i + 1) > fim;
      r += entidade ? "&" : "&amp;";
      continue;
    }
    r += aXml[i];
  }
  return r;
}

}  // namespace

std::string TvizCTe::AssinarCT(std::string& aXML) {
  aXML = GetUtils().DynamicRemoveAccents(aXML, CaracteresRemoverAcentos);
  try {
    ChecarCertificado();
    std::string lote = aXML;
    if (!rtl::Trim(TvizCTEUtils::GetValueTag("Signature", lote)).empty()) return lote;
    vizXmlUtils::TvizCTeXmlUtils utils;
    std::string xml = utils.CompressXML(aXML);
    if (const auto p = xml.find("<?xml version=\"1.0\"?>"); p != std::string::npos) xml.erase(p, 21);
    const int qtde = utils.GetNumCTs(xml);
    if (qtde > 50)
      throw EvizCTeMaxSizeException("O Lote não pode possuir mais de 50 conhecimentos.", DiretorioLogErro());
    if (qtde == 0)
      throw EvizCTeException("Não foi possível encontrar conhecimentos de transporte no arquivo", DiretorioLogErro());
    std::vector<std::string> documentos;
    std::vector<std::string> ids;
    for (std::size_t p = 0; (p = xml.find("<infCte", p)) != std::string::npos;) {
      const auto fim = xml.find("</infCte>", p);
      if (fim == std::string::npos) break;
      const std::string t = xml.substr(p, fim + 9 - p);
      const auto pid = t.find("Id");
      const std::string id = pid == std::string::npos ? std::string() : t.substr(pid + 4, 47);
      if (std::find(ids.begin(), ids.end(), id) != ids.end())
        throw EvizCTeDuplicidadeCTeLote("Não é Possível Assinar um Lote com CTe´s Iguais.", DiretorioLogErro());
      ids.push_back(id);
      documentos.push_back(t);
      p = fim + 9;
    }
    const bool simplificado = TvizCTEUtils::isXMlSimplificado(xml);
    const std::string modelo = utils.LimparXML(LoadTemplate(simplificado ? "assinar_ct_simp.xml" : "assinar_ct.xml"));
    const std::string urlQrCode = FVersaoManual >= vizCTeUtils::vm300a
                                      ? rtl::Trim(ServersIni().ReadString(Local(), "CTeConsultaQrCode", ""))
                                      : std::string();
    for (std::string t : documentos) {
      if (auto p = lote.find('\t'); p != std::string::npos) lote.erase(p, 1);
      if (auto p = lote.find(t); p != std::string::npos) lote.erase(p, t.size());
      t = rtl::Format(modelo, {EscaparMarcacao(t), ""});
      if (!urlQrCode.empty()) {
        const std::string chave =
            rtl::StringReplace(PrimeiroId(GetUtils(), t, DiretorioLogErro()), "CTe", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
        std::string parametros = "chCTe=" + chave + "&tpAmb=" + AmbienteToStr();
        const std::string tpEmis = rtl::Trim(TvizCTEUtils::GetValueTag("tpEmis", t));
        if (tpEmis == "4" || tpEmis == "5") parametros += "&sign=" + GetGov().SignMessageRsaSha1Base64(chave);
        const std::string supl =
            rtl::Format("<infCTeSupl><qrCodCTe><![CDATA[%s?%s]]></qrCodCTe></infCTeSupl>", {urlQrCode, parametros});
        const auto fim = rtl::LowerCase(t).find("</infcte>");
        if (fim != std::string::npos) t.insert(fim + 9, supl);
      }
      GetGov().Signer.ElementToSign = "infCte";
      std::string assinado;
      try {
        assinado = GetGov().SignXmlById(t, PrimeiroId(GetUtils(), t, DiretorioLogErro()));
      } catch (const EvizCTeException&) {
        throw;
      } catch (const std::exception& e) {
        throw EvizCTeSignatureException(e.what(), DiretorioLogErro());
      }
      if (FVersaoManual < vizCTeUtils::vm400) {
        if (auto p = lote.find("<CTe></CTe>"); p != std::string::npos) lote.replace(p, 11, utils.LimparXML(assinado));
      } else {
        lote = utils.LimparXML(assinado);
      }
    }
    return lote;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::AssinarXml(std::string& aXml) {
  GetGov().Signer.ElementToSign.clear();
  const std::string id = PrimeiroId(GetUtils(), aXml, DiretorioLogErro());
  try {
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
