/*
 * Builds the text patterns of NFC-e requests, events and sample batches, choosing variants by
 * manual version and state. LoadTemplate turns its arguments into a Ctx and hands it with the
 * Catalogue to the shared lookup, while NomesTemplates draws its names from that same Catalogue.
 * Each entry pairs a file name with a small function that composes its pattern from the local
 * helpers or from the shared forms. No state is kept between calls apart from two static tables,
 * both filled on first use. The order of the placeholders in a pattern is part of its contract,
 * since callers fill them by position.
 */
#include "fiscalkit/foundation/vizNFCeTemplates.h"

#include <string_view>

#include "fiscalkit/foundation/vizNFeTemplateTexts.h"
#include "fiscalkit/foundation/vizTemplateForms.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCeTemplates {

using namespace vizNFCeUtils;

using namespace vizTemplateForms;
using namespace vizNFeTemplateTexts;

namespace {

// What a getter knows: the manual version and the state's own texts (national environment or Ceará).
struct Ctx {
  // The version drives two separate choices, the layout number in versao() and the envelope family
  // in v310(), so a new manual version has to be checked against both.
  TVersaoManual vm;
  bool an;
  bool ce;
  // Manual 6.0 writes layout 4.00, the older ones 3.10; only 5.0b still talks to the 3.10
  // services, so 5.0 and 5.0a already use the 4.00 envelopes.
  bool v310() const { return vm == vm50b; }
  // This differs from v310() on purpose: for vm50 it gives "3.10" while v310() is false, so
  // layout() yields {"3.10", false}. vm50b yields {"3.10", true} and vm60 yields {"4.00", false}.
  // Do not derive one from the other.
  std::string versao() const { return vm == vm60 ? "4.00" : "3.10"; }
  TLayout layout() const { return {versao(), v310()}; }
};

// The result starts with a space because callers append it straight after a tag name, as
// SampleBatchHead does with enviNFe.
std::string NsVersao(std::string_view v) { return " xmlns=\"" + kNsNFe + "\" versao=\"" + std::string(v) + "\""; }

// The event head of the NFC-e cancellations: the author is always a CNPJ.
std::string InfEventoCNPJ(std::string_view desc, std::string_view detalhe) {
  // Only the author, description and detail vary between the two cancellations that use this. The
  // EPEC event calls InfEvento directly because it also passes the trailing arguments.
  return InfEvento(Ph("CNPJ"), desc, detalhe);
}

// ---- the state integrator's request document
struct Parametro {
  // This is a view and owns nothing, so the name must outlive the parameter list. The callers here
  // pass string literals, which do.
  std::string_view nome;
  std::string valor;
};

// Two placeholders come before any parameter: the Valor of Identificador, then the Nome of Metodo.
// The caller therefore supplies those two values first and the parameter values after them. The
// declaration is put in front unchanged, so each template can bring its own.
std::string Integrador(std::string_view declaracao, std::string_view componente, const std::vector<Parametro>& params) {
  std::string s = std::string(declaracao) +
                  "<Integrador><Identificador><Valor>%s</Valor></Identificador><Componente Nome=\"" +
                  std::string(componente) + "\"><Metodo Nome=\"%s\"><Parametros>";
  // The list order becomes the order of the Parametro elements and so of their placeholders.
  // Reordering a list at a call site silently shifts the values the caller fills in.
  for (const auto& p : params) s += "<Parametro>" + El("Nome", p.nome) + El("Valor", p.valor) + "</Parametro>";
  return s + "</Parametros></Metodo></Componente></Integrador>";
}

std::string EnvioNfceMfe() {
  // The pattern takes nine values: the identifier and the method name from Integrador, then the
  // seven parameters below in their listed order. The MFe cancellation outside manual 5.0b returns
  // this same text, so a change here reaches both templates.
  return Integrador(Decl("UTF-8"), "NFCE",
                    {{"numeroSessao", "%s"},
                     {"versaoDados", "%s"},
                     {"cUF", "%s"},
                     {"dados", "%s"},
                     {"NumeroNFCe", "%s"},
                     {"DataHoraNFCeGerado", "%s"},
                     {"ValorNFCe", "%s"}});
}

// ---- the validation skeletons: a complete sample batch of one NF-e (model 55, layout 4.00)
// with a recorded signature, around which the component places its own parts.
std::string SampleBatchHead(std::string_view versao) {
  // Leaves both enviNFe and NFe open. SampleBatch closes them after the signature, so this head is
  // not well-formed XML on its own.
  return "<enviNFe" + NsVersao(versao) + ">" + El("idLote", "001") + El("indSinc", "0") + "<NFe xmlns=\"" + kNsNFe +
         "\">";
}

std::string SampleInfNFe(std::string_view itens) {
  // The issuer and the recipient share this one address block.
  const std::string ender = El("xLgr", "RUA DAS INDUSTRIAS") + El("nro", "100") + El("xBairro", "CENTRO") +
                            El("cMun", "3550308") + El("xMun", "SAO PAULO") + El("UF", "SP") + El("CEP", "01001000");
  // The Id is "NFe" plus a 44-digit key that repeats the fields beside it: cUF 35, year and month
  // 2001, the issuer's CNPJ, mod 55, serie 001, nNF 000000001, tpEmis 1, cNF 00000001 and cDV 0.
  // Change any of these fields and the key must follow, as must the URI in SampleSignature. The
  // totals agree with the one item of SampleItem: vProd 10.00, vICMS 1.80, vPIS 0.17 and vCOFINS
  // 0.76.
  return "<infNFe versao=\"4.00\" Id=\"NFe35200111222333000181550010000000011000000010\"><ide>" + El("cUF", "35") +
         El("cNF", "00000001") + El("natOp", "VENDA") + El("mod", "55") + El("serie", "1") + El("nNF", "1") +
         El("dhEmi", "2020-01-15T10:00:00-03:00") + El("tpNF", "1") + El("idDest", "1") + El("cMunFG", "3550308") +
         El("tpImp", "1") + El("tpEmis", "1") + El("cDV", "0") + El("tpAmb", "2") + El("finNFe", "1") +
         El("indFinal", "1") + El("indPres", "1") + El("procEmi", "0") + El("verProc", "1.0") + "</ide><emit>" +
         El("CNPJ", "11222333000181") + El("xNome", "FRIGORIFICO MODELO LTDA") + El("enderEmit", ender) +
         El("IE", "110042490114") + El("CRT", "3") + "</emit><dest>" + El("CPF", "11144477735") +
         El("xNome", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL") + El("enderDest", ender) +
         El("indIEDest", "9") + "</dest>" + std::string(itens) + "<total><ICMSTot>" + El("vBC", "10.00") +
         El("vICMS", "1.80") + El("vICMSDeson", "0.00") + El("vFCP", "0.00") + El("vBCST", "0.00") + El("vST", "0.00") +
         El("vFCPST", "0.00") + El("vFCPSTRet", "0.00") + El("vProd", "10.00") + El("vFrete", "0.00") +
         El("vSeg", "0.00") + El("vDesc", "0.00") + El("vII", "0.00") + El("vIPI", "0.00") + El("vIPIDevol", "0.00") +
         El("vPIS", "0.17") + El("vCOFINS", "0.76") + El("vOutro", "0.00") + El("vNF", "10.00") +
         "</ICMSTot></total><transp>" + El("modFrete", "9") + "</transp><pag><detPag>" + El("tPag", "01") +
         El("vPag", "10.00") + "</detPag></pag></infNFe>";
}

// The recorded signature of the sample (its values are only placeholders of the right form).
std::string SampleSignature() {
  // Works on a fresh copy of the skeleton, so the template signature_info.xml, which returns the
  // same skeleton, keeps its empty elements.
  std::string s = SignatureSkeleton();
  // Replaces the first occurrence only. The searched text must be present exactly as written:
  // otherwise find returns npos and replace throws std::out_of_range, so a change in the
  // skeleton's spelling has to be repeated here.
  auto put = [&s](std::string_view empty, std::string_view filled) { s.replace(s.find(empty), empty.size(), filled); };
  // The reference must name the Id written in SampleInfNFe. Filling it here also means the caller
  // of a sample batch has no URI value to supply.
  put("URI=\"%s\"", "URI=\"#NFe35200111222333000181550010000000011000000010\"");
  put("<DigestValue></DigestValue>", "<DigestValue>bm90IGEgcmVhbCBkaWdlc3QgdmFsdWU=</DigestValue>");
  put("<SignatureValue></SignatureValue>", "<SignatureValue>bm90IGEgcmVhbCBzaWduYXR1cmUgdmFsdWU=</SignatureValue>");
  put("<X509Certificate></X509Certificate>", "<X509Certificate>bm90IGEgcmVhbCBjZXJ0aWZpY2F0ZQ==</X509Certificate>");
  return s;
}

std::string SampleItem() {
  // The amounts follow from a base of 10.00: ICMS at 18.00 percent is 1.80, PIS at 1.65 percent is
  // 0.165, rounded to 0.17, and COFINS at 7.60 percent is 0.76. The ICMSTot block in SampleInfNFe
  // repeats them, so edit both together.
  return "<det nItem=\"1\"><prod>" + El("cProd", "001") + El("cEAN", "SEM GTIN") +
         El("xProd", "CARNE BOVINA DESOSSADA") + El("NCM", "02013000") + El("CFOP", "5102") + El("uCom", "KG") +
         El("qCom", "1.0000") + El("vUnCom", "10.0000000000") + El("vProd", "10.00") + El("cEANTrib", "SEM GTIN") +
         El("uTrib", "KG") + El("qTrib", "1.0000") + El("vUnTrib", "10.0000000000") + El("indTot", "1") +
         "</prod><imposto><ICMS><ICMS00>" + El("orig", "0") + El("CST", "00") + El("modBC", "3") + El("vBC", "10.00") +
         El("pICMS", "18.00") + El("vICMS", "1.80") + "</ICMS00></ICMS><PIS><PISAliq>" + El("CST", "01") +
         El("vBC", "10.00") + El("pPIS", "1.65") + El("vPIS", "0.17") + "</PISAliq></PIS><COFINS><COFINSAliq>" +
         El("CST", "01") + El("vBC", "10.00") + El("pCOFINS", "7.60") + El("vCOFINS", "0.76") +
         "</COFINSAliq></COFINS></imposto></det>";
}

std::string SampleBatch(std::string_view versao, std::string_view infNFe) {
  // The signature follows infNFe as its sibling inside NFe, and the closing tags match the two
  // elements SampleBatchHead left open.
  return SampleBatchHead(versao) + std::string(infNFe) + SampleSignature() + "</NFe></enviNFe>";
}

using Entry = vizTemplateForms::TCatalogueEntry<Ctx>;

// The catalogue in the order the names are compared.
const std::vector<Entry>& Catalogue() {
  // Built once, on the first call, and kept for the life of the program, so the returned reference
  // stays valid. The lambdas capture nothing; all that varies reaches them through the Ctx
  // argument.
  static const std::vector<Entry> entries = {
      {"assinar_inutilizacao.xml",
       [](const Ctx& c) {
         // The national environment outranks the manual version: with vm60, "AN" still gets 2.00
         // where a state gets 4.00. Several entries below make the same choice.
         return Decl("") + AssinarInutilizacao({c.an ? "2.00" : c.versao(), false});
       }},
      {"assinar_nota.xml", [](const Ctx&) { return AssinarNota(); }},
      {"assinarevento.xml", [](const Ctx&) { return AssinarEvento(); }},
      {"cabec_consultanf.xml", [](const Ctx& c) { return CabecMsg(c.layout(), true); }},
      {"cancxmlevento_dest.xml", [](const Ctx&) { return ProcEventoNFe("1.00"); }},
      {"envio.soap",
       [](const Ctx& c) {
         // The manual is tested before the state, so Ceará's own envelope below is reached only
         // under 5.0b; with any other manual it shares this one.
         if (!c.v310()) return FormP("NFeRecepcaoEvento4", "nfer");
         if (!c.ce) return FormH("RecepcaoEvento", "1.00");
         // Ceará's 3.10 event service: short declaration and only the soap12 prefix declared.
         const std::string svc = ServiceNs(kNsNFe, "RecepcaoEvento");
         return Decl("") + "<soap12:Envelope xmlns:soap12=\"" + kNsSoap12 + "\"><soap12:Header><nfeCabecMsg xmlns=\"" +
                svc + "\">" + Ph("cUF") + El("versaoDados", "1.00") +
                "</nfeCabecMsg></soap12:Header><soap12:Body><nfeDadosMsg xmlns=\"" + svc +
                "\">%s</nfeDadosMsg></soap12:Body></soap12:Envelope>";
       }},
      {"envioxml_dest.xml", [](const Ctx& c) { return EnvioXmlDest(c.an ? "2.00" : c.versao()); }},
      {"evento_cancelar.xml",
       [](const Ctx&) {
         return InfEventoCNPJ("Cancelamento", Phs({"nProt", "xJust"}));
       }},
      {"evento_cancelar_substituicao.xml",
       [](const Ctx&) {
         return InfEventoCNPJ("Cancelamento por substituicao",
                              Phs({"cOrgaoAutor", "tpAutor", "verAplic", "nProt", "xJust", "chNFeRef"}));
       }},
      {"evento_enviocancelar.xml", [](const Ctx&) { return EnvEvento(); }},
      {"evento_dest.xml", [](const Ctx&) { return ProcEventoNFe("1.00"); }},
      {"infinut_inutilizarnf.xml",
       [](const Ctx&) {
         return "<infInut Id=\"%s\">" + Ph("tpAmb") + El("xServ", "INUTILIZAR") +
                Phs({"cUF", "ano", "CNPJ", "mod", "serie", "nNFIni", "nNFFin", "xJust"}) + "</infInut>";
       }},
      {"inutxml_dest.xml", [](const Ctx& c) { return InutXmlDest(c.layout()); }},
      {"pedido_consultanf.soap", [](const Ctx& c) { return PedidoConsultaNfSoap(c.layout()); }},
      {"pedido_consultanf.xml", [](const Ctx& c) { return PedidoConsultaNfXml(c.an ? "2.01" : c.versao()); }},
      {"pedido_consultarecibo.soap",
       [](const Ctx& c) {
         // Under 5.0b the query has three forms: this one for "AN", a prefixed one for Ceará and
         // the shared one for other states. Both tests need v310(), so the remaining manuals fall
         // through to the shared form.
         if (c.v310() && c.an) return FormH("NfeRetRecepcao2", "2.00");
         if (c.v310() && c.ce) {
           // Ceará's receipt query: prefixed header with versaoDados before cUF.
           return "<soap:Envelope xmlns:soap=\"" + kNsSoap12 + "\" xmlns:rec=\"" + ServiceNs(kNsNFe, "RecepcaoEvento") +
                  "\"><soap:Header><rec:nfeCabecMsg>" + El("rec:versaoDados", "3.10") + Ph("rec:cUF") +
                  "</rec:nfeCabecMsg></soap:Header><soap:Body><rec:nfeDadosMsg>%s</rec:nfeDadosMsg></soap:Body>"
                  "</soap:Envelope>";
         }
         return PedidoConsultaReciboSoap(c.layout());
       }},
      {"pedido_consultarecibo.xml", [](const Ctx& c) { return PedidoConsultaReciboXml(c.an ? "2.00" : c.versao()); }},
      {"pedido_enviarnfe.soap",
       [](const Ctx& c) { return c.v310() && c.an ? FormH("NfeRecepcao2", "2.00") : PedidoEnviarNfeSoap(c.layout()); }},
      {"pedido_enviarnfezip.soap",
       [](const Ctx& c) {
         return c.v310() ? PedidoEnviarNfeZipSoap310() : FormP("NFeAutorizacao4", "nfe", "nfeDadosMsgZip");
       }},
      {"pedido_enviarnota.xml",
       [](const Ctx& c) { return c.an ? PedidoEnviarNotaXml("2.00", false) : PedidoEnviarNotaXml(c.versao(), true); }},
      {"pedido_inutilizarnf.soap", [](const Ctx& c) { return PedidoInutilizarNfSoap(c.layout()); }},
      {"pedido_inutilizarnf.xml", [](const Ctx&) { return std::string(kPh); }},
      {"pedido_status.soap", [](const Ctx& c) { return PedidoStatusSoap(c.layout()); }},
      {"pedido_status.xml", [](const Ctx& c) { return PedidoStatusXml(c.an ? "2.00" : c.versao()); }},
      {"signature_info.xml", [](const Ctx&) { return SignatureSkeleton(); }},
      {"qrcode.xml", [](const Ctx&) { return std::string("<qrCode><![CDATA[%s]]></qrCode>"); }},
      {"valida_cabecalho.xml", [](const Ctx& c) { return SampleBatch(c.an ? "2.00" : "4.00", SampleInfNFe(kPh)); }},
      {"valida_item.xml", [](const Ctx&) { return SampleItem(); }},
      {"valida_itemcabec.xml", [](const Ctx& c) { return SampleBatch(c.an ? "2.00" : "4.00", kPh); }},
      {"envio_epec.xml",
       [](const Ctx&) {
         return "<envEvento versao=\"1.00\" xmlns=\"" + kNsNFe + "\">" + Ph("idLote") + "%s</envEvento>";
       }},
      {"pedido_envia_epec.soap",
       [](const Ctx&) {
         const std::string svc = ServiceNs(kNsNFe, "RecepcaoEvento");
         return Decl("utf-8") + "<soap12:Envelope xmlns:soap12=\"" + kNsSoap12 + "\" xmlns:xsd=\"" + kNsXsd +
                "\" xmlns:xsi=\"" + kNsXsi + "\"><soap12:Header><nfeCabecMsg xmlns=\"" + svc + "\">" + Ph("cUF") +
                El("versaoDados", "1.00") + "</nfeCabecMsg></soap12:Header><soap12:Body><nfeDadosMsg xmlns=\"" + svc +
                "\">%s</nfeDadosMsg></soap12:Body></soap12:Envelope>";
       }},
      {"evento_epec.xml",
       [](const Ctx&) {
         // The author is passed as a bare placeholder, not as a CNPJ element as in the
         // cancellations, so the caller supplies that whole piece. The loose "%s" between IE and
         // vNF likewise takes a block of the caller's, to be filled after IE and before the
         // amounts.
         return "<evento versao=\"1.00\">" +
                InfEvento(kPh, "EPEC",
                          Ph("cOrgaoAutor") + El("tpAutor", "1") + El("verAplic", "1") + Phs({"dhEmi", "tpNF", "IE"}) +
                              "%s" + Phs({"vNF", "vICMS"}),
                          kPh, "110140", "1") +
                "<Signature/></evento>";
       }},
      {"envio_nfce_mfe.xml", [](const Ctx&) { return EnvioNfceMfe(); }},
      {"evento_cancelar_mfe.xml",
       [](const Ctx& c) {
         if (!c.v310()) return EnvioNfceMfe();
         // CDATA lets the cancellation XML travel as plain text inside Valor without escaping. The
         // inserted text must not contain the CDATA end mark, which would close the section early.
         return Integrador(Decl("UTF-8"), "NFCE-NFE",
                           {{"uf", "%s"}, {"numLote", "%s"}, {"xmlNfceCancelamento", "<![CDATA[%s]]>"}});
       }},
      {"pedido_enviarnfe_integrador.soap", [](const Ctx&) { return FormP("NFeAutorizacao4", "nfe"); }},
      {"pedido_cancelamfe_integrador.soap", [](const Ctx&) { return FormP("NFeRecepcaoEvento4", "nfer"); }},
      {"envio_nfce_sem_chave_mfe.xml",
       [](const Ctx&) {
         // The integrator of this request serves Ceará only: the state code is fixed.
         return Integrador(Decl("UTF-8"), "NFCE",
                           {{"numeroSessao", "%s"}, {"versaoDados", "%s"}, {"cUF", "23"}, {"dados", "%s"}});
       }},
      {"hnfestatusservico2soap12.xml",
       [](const Ctx&) {
         // The declaration is spelled out here because it also carries the standalone attribute.
         // Note that dados comes first in this list, whereas the other NFCE requests start with
         // numeroSessao, so the values cannot be passed in the same order.
         return Integrador("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>", "NFCE",
                           {{"dados", "<!--string-->%s"},
                            {"numeroSessao", "<!--string-->%s"},
                            {"versaoDados", "<!--string-->%s"},
                            {"cUF", "<!--string-->%s"}});
       }},
      {"consulta_gtin.soap", [](const Ctx&) { return ConsultaGtinSoap(); }},
      {"consulta_gtin.xml", [](const Ctx&) { return ConsultaGtinXml(); }},
      {"menufiscal.xml",
       [](const Ctx&) {
         // Takes six values: file number, date, time, arqBD and arqSist as attributes, then the
         // content inside CDATA.
         return std::string(
             "<menuFiscal xmlns=\"http://www.sef.sc.gov.br/nfce/menufiscal\"><arquivo nroArquivo=\"%s\" data=\"%s\" "
             "hora=\"%s\" arqBD=\"%s\" arqSist=\"%s\"><![CDATA[%s]]></arquivo></menuFiscal>");
       }},
  };
  return entries;
}

}  // namespace

std::string TvizNFCeTemplates::LoadTemplate(TVersaoManual aVersaoManual, const std::string& aUF,
                                            const std::string& aNomeTemplate) {
  // The state is compared exactly and in upper case: "ce" or an unknown code sets neither flag and
  // gets the general texts. The two flags can never both be true.
  const Ctx c{aVersaoManual, aUF == "AN", aUF == "CE"};
  return vizTemplateForms::LookUpTemplate(Catalogue(), aNomeTemplate, c);
}

const std::vector<std::string>& TvizNFCeTemplates::NomesTemplates() {
  static const std::vector<std::string> names = vizTemplateForms::TemplateNames(Catalogue());
  return names;
}

}  // namespace vizNFCeTemplates
