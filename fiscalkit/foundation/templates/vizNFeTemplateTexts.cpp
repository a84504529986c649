#include "fiscalkit/foundation/vizNFeTemplateTexts.h"

#include "fiscalkit/foundation/vizTemplateForms.h"

namespace vizNFeTemplateTexts {

using namespace vizTemplateForms;

namespace {
std::string Svc(std::string_view S) { return ServiceNs(kNsNFe, S); }
// ` xmlns="<NF-e namespace>" versao="v"`.
std::string NsVersao(std::string_view v) { return " xmlns=\"" + kNsNFe + "\" versao=\"" + std::string(v) + "\""; }
}  // namespace

std::string FormH(std::string_view S, std::string_view v, std::string_view prefix, std::string_view bodyTag) {
  const std::string p(prefix), svc = Svc(S), body(bodyTag);
  return Decl("utf-8") + "<" + p + ":Envelope xmlns:xsi=\"" + kNsXsi + "\" xmlns:xsd=\"" + kNsXsd + "\" xmlns:" + p +
         "=\"" + kNsSoap12 + "\"><" + p + ":Header><nfeCabecMsg xmlns=\"" + svc + "\">" + Ph("cUF") +
         El("versaoDados", v) + "</nfeCabecMsg></" + p + ":Header><" + p + ":Body><" + body + " xmlns=\"" + svc +
         "\">%s</" + body + "></" + p + ":Body></" + p + ":Envelope>";
}

std::string FormP(std::string_view S, std::string_view p, std::string_view bodyTag) {
  const std::string pre(p), body = pre + ":" + std::string(bodyTag);
  return "<soap:Envelope xmlns:soap=\"" + kNsSoap12 + "\" xmlns:" + pre + "=\"" + Svc(S) +
         "\"><soap:Header/><soap:Body><" + body + ">%s</" + body + "></soap:Body></soap:Envelope>";
}

namespace {
std::string FormSHeader(std::string_view S, std::string_view header) {
  const std::string svc = Svc(S);
  return Decl("utf-8") + "<soap:Envelope xmlns:soap=\"" + kNsSoap12 + "\"><soap:Header>" + std::string(header) +
         "</soap:Header><soap:Body><nfeDadosMsg xmlns=\"" + svc + "\">%s</nfeDadosMsg></soap:Body></soap:Envelope>";
}
}  // namespace

std::string FormS(std::string_view S, std::string_view v) {
  return FormSHeader(S, "<nfeCabecMsg xmlns=\"" + Svc(S) + "\">" + Ph("cUF") + El("versaoDados", v) + "</nfeCabecMsg>");
}

std::string FormS0(std::string_view S) { return FormSHeader(S, ""); }

std::string FormW(std::string_view S, std::string_view w, std::string_view header) {
  const std::string svc = Svc(S);
  std::string body = w.empty() ? "<nfeDadosMsg xmlns=\"" + svc + "\">%s</nfeDadosMsg>"
                               : "<" + std::string(w) + " xmlns=\"" + svc + "\"><nfeDadosMsg>%s</nfeDadosMsg></" +
                                     std::string(w) + ">";
  return Decl("utf-8") + "<soap12:Envelope" + XsiXsdSoap12() + ">" + std::string(header) + "<soap12:Body>" + body +
         "</soap12:Body></soap12:Envelope>";
}

std::string InfEvento(std::string_view author, std::string_view descEvento, std::string_view detalhe,
                      std::string_view cOrgao, std::string_view tpEvento, std::string_view nSeqEvento) {
  return "<infEvento Id=\"%s\">" + El("cOrgao", cOrgao) + Ph("tpAmb") + std::string(author) + Ph("chNFe") +
         Ph("dhEvento") + El("tpEvento", tpEvento) + El("nSeqEvento", nSeqEvento) + El("verEvento", "1.00") +
         "<detEvento versao=\"1.00\">" + El("descEvento", descEvento) + std::string(detalhe) +
         "</detEvento></infEvento>";
}

std::string AssinarInutilizacao(const TLayout& l) { return "<inutNFe" + NsVersao(l.Versao) + ">%s%s</inutNFe>"; }

std::string AssinarNota() { return "<NFe xmlns=\"" + kNsNFe + "\">%s%s</NFe>"; }

std::string AssinarEvento() { return "<evento" + NsVersao("1.00") + ">%s%s</evento>"; }

std::string CabecMsg(const TLayout& l, bool declaracao) {
  return (declaracao ? Decl("UTF-8") : std::string()) + "<cabecMsg" + NsVersao(l.Versao) + ">" +
         El("versaoDados", l.Versao) + "</cabecMsg>";
}

std::string EnvEvento() { return "<envEvento" + NsVersao("1.00") + ">" + Ph("idLote") + "%s</envEvento>"; }

std::string EnvioXmlDest(std::string_view versao) {
  const std::string v(versao);
  return Decl("UTF-8") + "<nfeProc versao=\"" + v + "\" xmlns=\"" + kNsNFe + "\">%s<protNFe" + NsVersao(v) +
         ">%s</protNFe></nfeProc>";
}

std::string InutXmlDest(const TLayout& l) {
  return Decl("UTF-8") + "<ProcInutNFe" + NsVersao(l.Versao) + ">%s%s</ProcInutNFe>";
}

std::string ProcEventoNFe(std::string_view versao) {
  return Decl("utf-8") + "<procEventoNFe" + NsVersao(versao) + ">%s%s</procEventoNFe>";
}

std::string PedidoConsultaNfSoap(const TLayout& l) {
  return l.Envelope310 ? FormH("NfeConsulta2", "3.10") : FormP("NFeConsultaProtocolo4", "nfec");
}

std::string PedidoConsultaNfXml(std::string_view versao) {
  return "<consSitNFe" + NsVersao(versao) + ">" + Ph("tpAmb") + El("xServ", "CONSULTAR") + Ph("chNFe") +
         "</consSitNFe>";
}

std::string PedidoConsultaReciboSoap(const TLayout& l) {
  return l.Envelope310 ? FormH("NfeRetAutorizacao", "3.10") : FormP("NFeRetAutorizacao4", "nfer");
}

std::string PedidoConsultaReciboXml(std::string_view versao) {
  return "<consReciNFe" + NsVersao(versao) + ">" + Phs({"tpAmb", "nRec"}) + "</consReciNFe>";
}

std::string PedidoEnviarNfeSoap(const TLayout& l) {
  return l.Envelope310 ? FormH("NfeAutorizacao", "3.10") : FormP("NFeAutorizacao4", "nfe");
}

std::string PedidoEnviarNfeZipSoap310() { return FormH("NfeAutorizacao", "3.10", "soap12", "nfeDadosMsgZip"); }

std::string PedidoEnviarNotaXml(std::string_view versao, bool indSinc) {
  return "<enviNFe" + NsVersao(versao) + ">" + Ph("idLote") + (indSinc ? El("indSinc", "0") : std::string()) +
         "%s%s</enviNFe>";
}

std::string PedidoInutilizarNfSoap(const TLayout& l) {
  return l.Envelope310 ? FormH("NfeInutilizacao2", "3.10") : FormP("NFeInutilizacao4", "nfe");
}

std::string PedidoStatusSoap(const TLayout& l) {
  return l.Envelope310 ? FormH("NfeStatusServico2", "3.10", "SOAP-ENV") : FormP("NFeStatusServico4", "nfes");
}

std::string PedidoStatusXml(std::string_view versao) {
  return "<consStatServ" + NsVersao(versao) + ">" + Phs({"tpAmb", "cUF"}) + El("xServ", "STATUS") + "</consStatServ>";
}

std::string ConsultaGtinXml() { return "<consGTIN" + NsVersao("1.00") + ">" + Ph("GTIN") + "</consGTIN>"; }

std::string ConsultaGtinSoap() { return FormW("ccgConsGtin", "ccgConsGTIN"); }

const std::string& CondicaoUsoCCe() {
  static const std::string text =
      "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
      "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
      "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
      "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
      "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";
  return text;
}

}  // namespace vizNFeTemplateTexts
