#include "fiscalkit/foundation/vizCTeMDFeTemplates.h"

#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "fiscalkit/foundation/vizTemplateForms.h"
#include "platform/rtl/StrUtils.h"

using namespace vizTemplateForms;

namespace {

using Table = std::vector<std::pair<std::string, std::string>>;

// First entry wins, as the stored order decides between equal names.
class Index {
 public:
  explicit Index(const Table& t) {
    for (const auto& [name, text] : t) map_.emplace(name, &text);
  }
  std::string Find(const std::string& key) const {
    auto it = map_.find(rtl::LowerCase(key));
    return it == map_.end() ? std::string() : *it->second;
  }

 private:
  std::unordered_map<std::string, const std::string*> map_;
};

// ======================================================================= CT-e
// The definition below generates the table: which files each version and state folder holds,
// and the text of each file by version (and, for a few, by state).

enum class V { v300, v300a, v400 };

std::string VersaoCTe(V v) { return v == V::v400 ? "4.00" : "3.00"; }
std::string NsCTe() { return " xmlns=\"" + kNsCTe + "\""; }
std::string NsVersaoCTe(std::string_view v) { return NsCTe() + " versao=\"" + std::string(v) + "\""; }
std::string SvcCTe(std::string_view S) { return ServiceNs(kNsCTe, S); }

// Envelope with the header of cUF and versaoDados (3.00 services).
std::string CH(std::string_view S, std::string_view enc = "utf-8") {
  const std::string svc = SvcCTe(S);
  return Decl(enc) + "<soap12:Envelope" + XsiXsdSoap12() + "><soap12:Header><cteCabecMsg xmlns=\"" + svc + "\">" +
         Phs({"cUF", "versaoDados"}) + "</cteCabecMsg></soap12:Header><soap12:Body><cteDadosMsg xmlns=\"" + svc +
         "\">%s</cteDadosMsg></soap12:Body></soap12:Envelope>";
}

// Envelope without header (4.00 services).
std::string CB(std::string_view S, std::string_view enc = "utf-8") {
  return Decl(enc) + "<soap12:Envelope" + XsiXsdSoap12() + "><soap12:Body><cteDadosMsg xmlns=\"" + SvcCTe(S) +
         "\">%s</cteDadosMsg></soap12:Body></soap12:Envelope>";
}

// CH for 3.00/3.00a, CB for 4.00.
std::string ChCb(V v, std::string_view s3, std::string_view s4) { return v == V::v400 ? CB(s4) : CH(s3); }

// An element in the CT-e namespace holding the given content.
std::string ElCTe(std::string_view tag, std::string_view content, bool ns = true) {
  return "<" + std::string(tag) + (ns ? NsCTe() : "") + ">" + std::string(content) + "</" + std::string(tag) + ">";
}

std::string EnvioEventoCTSoap(V v, std::string_view uf) {
  // Mato Grosso's event service wants the soap12 prefix (and, in 3.00, an unprefixed header).
  const bool mt = uf == "mt";
  const std::string p = mt ? "soap12" : "soap";
  const std::string head = "<" + p + ":Envelope xmlns:" + p + "=\"" + kNsSoap12 + "\" xmlns:cter=\"" +
                           SvcCTe(v == V::v400 ? "CTeRecepcaoEventoV4" : "CteRecepcaoEvento") + "\">";
  const std::string body =
      "<" + p + ":Body><cter:cteDadosMsg>%s</cter:cteDadosMsg></" + p + ":Body></" + p + ":Envelope>";
  if (v == V::v400) return head + body;
  const std::string cabec = mt ? El("cteCabecMsg", Phs({"cUF", "versaoDados"}))
                               : El("cter:cteCabecMsg", Phs({"cter:cUF", "cter:versaoDados"}));
  return head + "<" + p + ":Header>" + cabec + "</" + p + ":Header>" + body;
}

std::string PedidoEnviarEpecCTeSoap(V v) {
  std::vector<std::pair<int, std::string>> l = {
      {0, Decl("utf-8")}, {0, "<soap12:Envelope xmlns:soap12=\"" + kNsSoap12 + "\" xmlns:xsi=\"" + kNsCTe + "\">"}};
  std::string svc;
  if (v == V::v400) {
    svc = SvcCTe("CTeRecepcaoEventoV4");
  } else {
    svc = SvcCTe("CteRecepcaoEvento");
    l.insert(l.end(), {{1, "<soap12:Header>"},
                       {2, "<cteCabecMsg xmlns=\"" + svc + "\">"},
                       {3, Ph("cUF")},
                       {3, Ph("versaoDados")},
                       {2, "</cteCabecMsg>"},
                       {1, "</soap12:Header>"}});
  }
  l.insert(l.end(), {{1, "<soap12:Body>"},
                     {2, "<cteDadosMsg xmlns=\"" + svc + "\">%s</cteDadosMsg>"},
                     {1, "</soap12:Body>"},
                     {0, "</soap12:Envelope>"}});
  return Indented(l);
}

// The text of a CT-e file for a version and a state folder ("epec" or "" outside the states).
using CTeText = std::function<std::string(V, std::string_view uf)>;

const std::map<std::string, CTeText, std::less<>>& CTeTexts() {
  static const std::map<std::string, CTeText, std::less<>> texts = {
      {"assinarevento.xml", [](V, std::string_view) { return "<eventoCTe" + NsVersaoCTe("%s") + ">%s%s</eventoCTe>"; }},
      {"assinarepec.xml", [](V, std::string_view) { return "<eventoCTe" + NsVersaoCTe("%s") + ">%s%s</eventoCTe>"; }},
      {"assinar_cancelamento.xml",
       [](V v, std::string_view) { return Decl("") + "<cancCTe" + NsVersaoCTe(VersaoCTe(v)) + ">%s%s</cancCTe>"; }},
      {"assinar_ct.xml", [](V, std::string_view) { return Decl("") + "<CTe" + NsCTe() + ">%s%s</CTe>"; }},
      {"assinar_ct_simp.xml", [](V, std::string_view) { return Decl("") + "<CTeSimp" + NsCTe() + ">%s%s</CTeSimp>"; }},
      {"assinar_inutilizacao.xml",
       [](V v, std::string_view) { return Decl("") + "<inutCTe" + NsVersaoCTe(VersaoCTe(v)) + ">%s%s</inutCTe>"; }},
      {"cancelamentocomprovanteentrega.xml",
       [](V, std::string_view) {
         return ElCTe("evCancCECTe", Phs({"descEvento", "nProt", "nProtCE"}));
       }},
      {"cancelamentodesacordo.xml",
       [](V, std::string_view) {
         return ElCTe("evCancPrestDesacordo", Phs({"descEvento", "nProtEvPrestDes"}));
       }},
      {"cancelamentoinsucessoentrega.xml",
       [](V, std::string_view) {
         return ElCTe("evCancIECTe", Phs({"descEvento", "nProt", "nProtIE"}));
       }},
      {"cancelarct.xml",
       [](V, std::string_view) {
         return "<infCanc Id=\"%s\">" + Ph("tpAmb") + El("xServ", "CANCELAR") + Phs({"chCTe", "nProt", "xJust"}) +
                "</infCanc>";
       }},
      {"cancelarct_soap.xml", [](V v, std::string_view) { return ChCb(v, "CteCancelamento", "CteCancelamento"); }},
      {"cancxml_dest.xml",
       [](V v, std::string_view) {
         return Decl("UTF-8") + "<procCancCTe" + NsVersaoCTe(VersaoCTe(v)) + ">%s%s</procCancCTe>";
       }},
      {"comprovanteentrega.xml",
       [](V, std::string_view) {
         return ElCTe("evCECTe", Phs({"descEvento", "nProt", "dhEntrega", "nDoc", "xNome"}) + "%s%s" +
                                     Phs({"hashEntrega", "dhHashEntrega"}) + "%s");
       }},
      {"consultadfe.xml",
       [](V, std::string_view) {
         return "<distDFeInt" + NsVersaoCTe("1.00") + ">" + Phs({"tpAmb", "cUFAutor", "CNPJ", "CPF"}) +
                El("distNSU", Ph("ultNSU")) + El("consNSU", Ph("NSU")) + "</distDFeInt>";
       }},
      {"consultadfe_soap.xml",
       [](V, std::string_view) {
         return Decl("utf-8") + "<soap:Envelope xmlns:xsi=\"" + kNsXsi + "\" xmlns:xsd=\"" + kNsXsd +
                "\" xmlns:soap=\"" + kNsSoap11 + "\"><soap:Body><cteDistDFeInteresse xmlns=\"" +
                SvcCTe("CTeDistribuicaoDFe") + "\">" + Ph("cteDadosMsg") +
                "</cteDistDFeInteresse></soap:Body></soap:Envelope>";
       }},
      {"consultaprotocolo.xml",
       [](V, std::string_view) {
         return "<consSitCTe" + NsVersaoCTe("%s") + ">" + Ph("tpAmb") + El("xServ", "CONSULTAR") + Ph("chCTe") +
                "</consSitCTe>";
       }},
      {"consultaprotocolo_soap.xml", [](V v, std::string_view) { return ChCb(v, "CteConsulta", "CTeConsultaV4"); }},
      {"consultarecibo.xml",
       [](V v, std::string_view) {
         return "<consReciCTe" + NsVersaoCTe(VersaoCTe(v)) + ">" + Phs({"tpAmb", "nRec"}) + "</consReciCTe>";
       }},
      {"consultarecibo_soap.xml", [](V v, std::string_view) { return ChCb(v, "CteRetRecepcao", "CteRetRecepcao"); }},
      {"desacordo.xml",
       [](V v, std::string_view uf) {
         // These state folders shipped the disagreement event without its namespace declaration.
         const bool semNs = (v == V::v300 && uf == "sp") || (v != V::v300 && uf == "go");
         return ElCTe("evPrestDesacordo", Phs({"descEvento", "indDesacordoOper", "xObs"}), !semNs);
       }},
      {"enviarct_soap.xml", [](V v, std::string_view) { return ChCb(v, "CteRecepcao", "CTeRecepcao"); }},
      {"enviarctsinc_soap.xml",
       [](V v, std::string_view) {
         return v == V::v400 ? CB("CTeRecepcaoSincV4", "UTF-8") : CH("CteRecepcaoSinc", "UTF-8");
       }},
      {"enviarctsinc_simp_soap.xml", [](V, std::string_view) { return CB("CTeRecepcaoSimpV4", "UTF-8"); }},
      {"enviocancelamentoevento.xml",
       [](V, std::string_view) {
         return El("evCancCTe", El("descEvento", "Cancelamento") + Phs({"nProt", "xJust"}));
       }},
      {"envioevento.xml",
       [](V, std::string_view) {
         return "<infEvento Id=\"%s\">" +
                Phs({"cOrgao", "tpAmb", "CNPJ", "chCTe", "dhEvento", "tpEvento", "nSeqEvento"}) +
                "<detEvento versaoEvento=\"%s\">%s</detEvento></infEvento>";
       }},
      {"envioeventoct_soap.xml", EnvioEventoCTSoap},
      {"enviomultimodalevento.xml",
       [](V, std::string_view) {
         return ElCTe("evRegMultimodal", El("descEvento", "Registro Multimodal") + Phs({"xRegistro", "nDoc"}));
       }},
      {"envioxml_dest.xml",
       [](V v, std::string_view) {
         return Decl("utf-8") + "<cteProc versao=\"" + VersaoCTe(v) + "\"" + NsCTe() + ">%s%s</cteProc>";
       }},
      {"envioxml_dest_simp.xml",
       [](V, std::string_view) {
         return Decl("utf-8") + "<cteSimpProc versao=\"4.00\"" + NsCTe() + ">%s%s</cteSimpProc>";
       }},
      {"evxml_dest.xml",
       [](V v, std::string_view) {
         return Decl("utf-8") + "<procEventoCTe versao=\"" + VersaoCTe(v) + "\"" + NsCTe() + ">%s%s</procEventoCTe>";
       }},
      {"insucessoentrega.xml",
       [](V, std::string_view) {
         return ElCTe("evIECTe", Phs({"descEvento", "nProt", "dhTentativaEntrega", "nTentativa", "tpMotivo"}) +
                                     "%s%s%s" + Phs({"hashTentativaEntrega", "dhHashTentativaEntrega"}) + "%s");
       }},
      {"inutilizarct.xml",
       [](V, std::string_view) {
         return "<infInut Id=\"%s\">" + Ph("tpAmb") + El("xServ", "INUTILIZAR") +
                Phs({"cUF", "ano", "CNPJ", "mod", "serie", "nCTIni", "nCTFin", "xJust"}) + "</infInut>";
       }},
      {"inutilizarct_soap.xml", [](V v, std::string_view) { return ChCb(v, "CteInutilizacao", "CteInutilizacao"); }},
      {"inutxml_dest.xml",
       [](V v, std::string_view) {
         return Decl("UTF-8") + "<procInutCTe" + NsVersaoCTe(VersaoCTe(v)) + ">%s%s</procInutCTe>";
       }},
      {"signature_info.xml", [](V, std::string_view) { return SignatureSkeleton(); }},
      {"status.xml",
       [](V v, std::string_view) {
         if (v == V::v400)
           return "<consStatServCTe" + NsVersaoCTe("%s") + ">" + Phs({"tpAmb", "cUF"}) + El("xServ", "STATUS") +
                  "</consStatServCTe>";
         return "<consStatServCte" + NsVersaoCTe("%s") + ">" + Ph("tpAmb") + El("xServ", "STATUS") +
                "</consStatServCte>";
       }},
      {"status_soap.xml", [](V v, std::string_view) { return ChCb(v, "CteStatusServico", "CTeStatusServicoV4"); }},
      {"envioepec_cnpj.xml", [](V, std::string_view) { return Ph("CNPJ"); }},
      {"envioepec_cpf.xml", [](V, std::string_view) { return Ph("CPF"); }},
      {"envioxml_epec.xml",
       [](V, std::string_view) {
         return El("evEPECCTe", El("descEvento", "EPEC") + Phs({"xJust", "vICMS", "vTPrest", "vCarga"}) +
                                    El("toma4", Phs({"toma", "UF"}) + "%s" + Ph("IE")) +
                                    Phs({"modal", "UFIni", "UFFim", "tpCTe", "dhEmi"}));
       }},
      {"pedido_enviarepeccte.soap", [](V v, std::string_view) { return PedidoEnviarEpecCTeSoap(v); }},
  };
  return texts;
}

const std::vector<std::string_view> kEstados = {"ac", "al", "am", "ap", "ba", "ce", "df", "es", "go",
                                                "ma", "mg", "ms", "mt", "pa", "pb", "pe", "pi", "pr",
                                                "rj", "rn", "ro", "rr", "rs", "sc", "se", "sp", "to"};

// The files of every state folder of a version.
std::vector<std::string_view> ArquivosEstado(V v) {
  std::vector<std::string_view> f = {"assinarevento.xml",
                                     "assinar_cancelamento.xml",
                                     "assinar_ct.xml",
                                     "assinar_inutilizacao.xml",
                                     "cancelamentocomprovanteentrega.xml",
                                     "cancelarct.xml",
                                     "cancelarct_soap.xml",
                                     "cancxml_dest.xml",
                                     "comprovanteentrega.xml",
                                     "consultadfe.xml",
                                     "consultadfe_soap.xml",
                                     "consultaprotocolo.xml",
                                     "consultaprotocolo_soap.xml",
                                     "consultarecibo.xml",
                                     "consultarecibo_soap.xml",
                                     "desacordo.xml",
                                     "enviarct_soap.xml",
                                     "enviocancelamentoevento.xml",
                                     "envioevento.xml",
                                     "envioeventoct_soap.xml",
                                     "enviomultimodalevento.xml",
                                     "envioxml_dest.xml",
                                     "evxml_dest.xml",
                                     "inutilizarct.xml",
                                     "inutilizarct_soap.xml",
                                     "inutxml_dest.xml",
                                     "signature_info.xml",
                                     "status.xml",
                                     "status_soap.xml"};
  if (v != V::v300) f.push_back("enviarctsinc_soap.xml");  // the synchronous service came with 3.00a
  if (v == V::v400)
    f.insert(f.end(), {"insucessoentrega.xml", "cancelamentoinsucessoentrega.xml", "assinar_ct_simp.xml",
                       "cancelamentodesacordo.xml", "envioxml_dest_simp.xml"});
  return f;
}

Table BuildCTe() {
  const std::vector<std::pair<V, std::string>> versoes = {{V::v300, "3.00"}, {V::v300a, "3.00a"}, {V::v400, "4.00"}};
  const auto& texts = CTeTexts();
  Table t;
  t.reserve(2568);
  auto add = [&](V v, const std::string& folder, std::string_view uf, std::string_view file) {
    t.emplace_back(folder + std::string(file), texts.find(file)->second(v, uf));
  };
  for (const auto& [v, ver] : versoes) {
    for (auto uf : kEstados) {
      const std::string folder = ver + "\\" + std::string(uf) + "\\";
      for (auto f : ArquivosEstado(v)) add(v, folder, uf, f);
      // Paraná's folder also holds the simplified CT-e's synchronous envelope, and lists the
      // failed-delivery event twice.
      if (v == V::v400 && uf == "pr")
        for (auto f : {"enviarctsinc_simp_soap.xml", "insucessoentrega.xml"}) add(v, folder, uf, f);
    }
    std::vector<std::string_view> epec = {"assinarepec.xml", "envioepec_cnpj.xml", "envioepec_cpf.xml",
                                          "envioevento.xml", "envioxml_epec.xml",  "pedido_enviarepeccte.soap"};
    std::vector<std::string_view> raiz = {"consultadfe.xml", "consultadfe_soap.xml"};
    if (v == V::v400) {
      epec.insert(epec.end(), {"insucessoentrega.xml", "cancelamentoinsucessoentrega.xml"});
      raiz.insert(raiz.end(), {"insucessoentrega.xml", "cancelamentoinsucessoentrega.xml"});
    }
    for (auto f : epec) add(v, ver + "\\epec\\", "epec", f);
    for (auto f : raiz) add(v, ver + "\\", "", f);
  }
  return t;
}

// ======================================================================= MDF-e

std::string NsMDFe() { return " xmlns=\"" + kNsMDFe + "\""; }
std::string SvcMDFe(std::string_view S) { return ServiceNs(kNsMDFe, S); }

// The event head; `versaoEvento` is written "%s" in some templates and "%S" in others (the
// format routine treats both alike).
std::string InfEventoMDFe(std::string_view versaoEvento, std::string_view detalhe) {
  return "<infEvento Id=\"%s\">" + Phs({"cOrgao", "tpAmb"}) + "%s" +
         Phs({"chMDFe", "dhEvento", "tpEvento", "nSeqEvento"}) + "<detEvento versaoEvento=\"" +
         std::string(versaoEvento) + "\">" + std::string(detalhe) + "</detEvento></infEvento>";
}

// soap:Envelope declaring `decls`, with the mdf-prefixed header (when `header`) and body.
std::string EnvelopeMdf(std::string_view decl, std::string_view decls, bool header) {
  return std::string(decl) + "<soap:Envelope" + std::string(decls) + ">" +
         (header ? "<soap:Header>" + El("mdf:mdfeCabecMsg", Phs({"mdf:cUF", "mdf:versaoDados"})) + "</soap:Header>"
                 : std::string()) +
         "<soap:Body><mdf:mdfeDadosMsg>%s</mdf:mdfeDadosMsg></soap:Body></soap:Envelope>";
}
std::string SoapMdf(std::string_view S) { return " xmlns:soap=\"" + kNsSoap12 + "\" xmlns:mdf=\"" + SvcMDFe(S) + "\""; }

// soap12:Envelope (xsi, xsd, soap12) with the unprefixed header (when `header`) and body;
// `afterHeader` is written right after the opening header tag.
std::string EnvelopeSoap12Mdfe(std::string_view decl, std::string_view S, bool header,
                               std::string_view afterHeader = "") {
  const std::string svc = SvcMDFe(S);
  return std::string(decl) + "<soap12:Envelope" + XsiXsdSoap12() + ">" +
         (header ? "<soap12:Header>" + std::string(afterHeader) + "<mdfeCabecMsg xmlns=\"" + svc + "\">" +
                       Phs({"cUF", "versaoDados"}) + "</mdfeCabecMsg></soap12:Header>"
                 : std::string()) +
         "<soap12:Body><mdfeDadosMsg xmlns=\"" + svc + "\">%s</mdfeDadosMsg></soap12:Body></soap12:Envelope>";
}

std::string ConsultaDfeMdfe(bool header) {
  const std::string svc = SvcMDFe("MDFeDistribuicaoDFe");
  std::vector<std::pair<int, std::string>> l = {{0, Decl("utf-8")}, {0, "<soap12:Envelope" + XsiXsdSoap12() + ">"}};
  if (header)
    l.insert(l.end(), {{1, "<soap12:Header>"},
                       {2, "<mdfeCabecMsg xmlns=\"" + svc + "\">"},
                       {3, Ph("cUF")},
                       {3, Ph("versaoDados")},
                       {2, "</mdfeCabecMsg>"},
                       {1, "</soap12:Header>"}});
  l.insert(l.end(), {{1, "<soap12:Body>"},
                     {2, "<mdfeDadosMsg xmlns=\"" + svc + "\">%s</mdfeDadosMsg>"},
                     {1, "</soap12:Body>"},
                     {0, "</soap12:Envelope>"}});
  return Indented(l);
}

std::string ConsultaSitMdfe(bool header) {
  return Decl("utf-8") + "<soap:Envelope xmlns:soap=\"" + kNsSoap12 + "\" xmlns=\"" + SvcMDFe("MDFeConsulta") + "\">" +
         (header ? "<soap:Header>" + El("mdfeCabecMsg", Phs({"cUF", "versaoDados"})) + "</soap:Header>"
                 : std::string()) +
         "<soap:Body>" + Ph("mdfeDadosMsg") + "</soap:Body></soap:Envelope>";
}

Table BuildMDFe() {
  const std::string eventoMDFe = "<eventoMDFe" + NsMDFe() + " versao=\"%s\">%s</eventoMDFe>";
  const std::string utf8 = Decl("utf-8");
  return {
      {"consulta_dfe_300a.soap", ConsultaDfeMdfe(true)},
      {"consulta_dfe_300b.soap", ConsultaDfeMdfe(false)},
      {"consulta_distribuicaodfe.xml",
       "<distDFeInt" + NsMDFe() + " versao=\"1.00\">" + Ph("tpAmb") + "%s%s</distDFeInt>"},
      {"envio.soap", EnvelopeMdf("", SoapMdf("MDFeRecepcao"), true)},
      {"enviosinc.soap", EnvelopeSoap12Mdfe("", "MDFeRecepcaoSinc", true)},
      {"envioxml_dest.xml", Decl("UTF-8") + "<mdfeProc versao=\"%s\"" + NsMDFe() + ">%s%s</mdfeProc>"},
      {"estruturaenvio.txt",
       "<enviMDFe" + NsMDFe() + " versao=\"%s\">" + El("idLote", "0") + "<MDFe" + NsMDFe() + ">%s</MDFe></enviMDFe>"},
      {"estruturaenvioevento.txt", eventoMDFe},
      {"eventoxml_dest.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><procEventoMDFe versao=\"1.00\"" + NsMDFe() +
                                 ">%s%s</procEventoMDFe>"},
      {"evento_cancelar.xml",
       InfEventoMDFe("%s", El("evCancMDFe", El("descEvento", "Cancelamento") + Phs({"nProt", "xJust"})))},
      {"evento_confirmar_servico.xml",
       InfEventoMDFe("%S", "<evConfirmaServMDFe" + NsMDFe() + ">" + El("descEvento", "Confirmacao Servico Transporte") +
                               Ph("nProt") + "</evConfirmaServMDFe>")},
      {"evento_encerrar.xml", InfEventoMDFe("%s", El("evEncMDFe", El("descEvento", "Encerramento") +
                                                                      Phs({"nProt", "dtEnc", "cUF", "cMun"}) + "%s"))},
      {"evento_envio_300a.soap",
       EnvelopeMdf("", " xmlns:mdf=\"" + SvcMDFe("MDFeRecepcaoEvento") + "\" xmlns:soap=\"" + kNsSoap12 + "\"", true)},
      {"evento_envio_300b.soap",
       EnvelopeMdf("", " xmlns:mdf=\"" + SvcMDFe("MDFeRecepcaoEvento") + "\" xmlns:soap=\"" + kNsSoap12 + "\"", false)},
      {"evento_envio.xml", eventoMDFe},
      {"evento_incluir_condutor.xml",
       InfEventoMDFe("%S", El("evIncCondutorMDFe",
                              El("descEvento", "Inclusao Condutor") + El("condutor", Phs({"xNome", "CPF"}))))},
      {"evento_inclusaodfe.xml",
       InfEventoMDFe("%S", "<evIncDFeMDFe" + NsMDFe() + ">" + El("descEvento", "Inclusao DF-e") +
                               Phs({"nProt", "cMunCarrega", "xMunCarrega"}) + "%s</evIncDFeMDFe>")},
      {"evento_pagamento_operacao.xml", InfEventoMDFe("%S", "%s")},
      {"evento_alteracaopagamento_servico.xml", InfEventoMDFe("%S", "%s")},
      {"pedido_consultanaoencerradas_300a.soap", EnvelopeSoap12Mdfe(utf8, "MDFeConsNaoEnc", true, "    ")},
      {"pedido_consultanaoencerradas_300b.soap", EnvelopeSoap12Mdfe(utf8, "MDFeConsNaoEnc", false)},
      {"pedido_consultanaoencerradas.xml",
       "<consMDFeNaoEnc" + NsMDFe() + " versao=\"%s\">" + Phs({"tpAmb", "xServ"}) + "%s</consMDFeNaoEnc>"},
      {"pedido_consultarecibo_300a.soap", EnvelopeMdf(utf8, SoapMdf("MDFeRetRecepcao"), true)},
      {"pedido_consultarecibo_300b.soap", EnvelopeMdf(utf8, SoapMdf("MDFeRetRecepcao"), false)},
      {"pedido_consultarecibo.xml",
       "<consReciMDFe" + NsMDFe() + " versao=\"%s\">" + Phs({"tpAmb", "nRec"}) + "</consReciMDFe>"},
      {"pedido_consultasit_300a.soap", ConsultaSitMdfe(true)},
      {"pedido_consultasit_300b.soap", ConsultaSitMdfe(false)},
      {"pedido_consultasit.xml", "<consSitMDFe versao=\"%s\"" + NsMDFe() + ">" + Ph("tpAmb") +
                                     El("xServ", "CONSULTAR") + Ph("chMDFe") + "</consSitMDFe>"},
      {"pedido_status_300a.soap", EnvelopeMdf(utf8, SoapMdf("MDFeStatusServico"), true)},
      {"pedido_status_300b.soap", EnvelopeMdf(utf8, SoapMdf("MDFeStatusServico"), false)},
      {"pedido_status.xml", "<consStatServMDFe" + NsMDFe() + " versao=\"%s\">" + Ph("tpAmb") + El("xServ", "STATUS") +
                                "</consStatServMDFe>"},
  };
}

}  // namespace

namespace vizCTeMDFeTemplates {

const std::vector<std::pair<std::string, std::string>>& TabelaTemplatesCTe() {
  static const Table table = BuildCTe();
  return table;
}

std::string ObterTemplateCTe(const std::string& aChave) {
  static const Index index(TabelaTemplatesCTe());
  return index.Find(aChave);
}

const std::vector<std::pair<std::string, std::string>>& TabelaTemplatesMDFe() {
  static const Table table = BuildMDFe();
  return table;
}

std::string ObterTemplateMDFe(const std::string& aChave) {
  static const Index index(TabelaTemplatesMDFe());
  return index.Find(aChave);
}

}  // namespace vizCTeMDFeTemplates
