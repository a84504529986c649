#include "fiscalkit/foundation/vizNFeTemplates.h"

#include <string_view>

#include "fiscalkit/foundation/vizNFeTemplateTexts.h"
#include "fiscalkit/foundation/vizTemplateForms.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFeTemplates {

using namespace vizNFeUtils;

using namespace vizTemplateForms;
using namespace vizNFeTemplateTexts;

namespace {

// What a getter knows: the manual version, whether the state is the national environment and
// the component's settings (or none).
struct Ctx {
  TVersaoManual vm;
  bool an;
  const TNFeData* data;
  // Manual 5.0a writes layout 3.10 and its envelopes; every other version the 4.00 ones.
  bool v310() const { return vm == vm50a; }
  TLayout layout() const { return {v310() ? "3.10" : "4.00", v310()}; }
  // In 5.0a the author is a CNPJ element holding one placeholder; later the caller hands in the
  // whole author element (CNPJ or CPF).
  std::string author() const { return v310() ? Ph("CNPJ") : std::string(kPh); }
};

std::string NsVersao(std::string_view v) { return " xmlns=\"" + kNsNFe + "\" versao=\"" + std::string(v) + "\""; }

using Entry = vizTemplateForms::TCatalogueEntry<Ctx>;

// Envelope of the taxpayer registry query. From 6.0 on, the server list says per state which
// form its service expects: "2" for the body without wrapper.
std::string ConsultaCadastroSoap(const Ctx& c) {
  if (c.v310()) return FormH("CadConsultaCadastro2", "2.00");
  if (c.data && c.data->ServersIni && c.data->ServersIni->ReadString(c.data->UF, "CadConsulta4Soap", "") == "2")
    return FormW("CadConsultaCadastro4", "");
  return FormW("CadConsultaCadastro4", "consultaCadastro", "<soap12:Header></soap12:Header>");
}

std::string EventoEpec(const Ctx&) {
  return "<evento versao=\"1.00\" xmlns=\"" + kNsNFe + "\">" +
         InfEvento(kPh, "EPEC",
                   Ph("cOrgaoAutor") + El("tpAutor", "1") + El("verAplic", "1") + Phs({"dhEmi", "tpNF", "IE"}) +
                       "<dest>" + Ph("UF") + "%s%s" + Phs({"vNF", "vICMS", "vST"}) + "</dest>",
                   "91", "110140", "1") +
         "<Signature/></evento>";
}

// The catalogue in the order the names are compared; several names share one text.
const std::vector<Entry>& Catalogue() {
  static const std::vector<Entry> entries = {
      {"assinar_inutilizacao.xml", [](const Ctx& c) { return AssinarInutilizacao(c.layout()); }},
      {"assinar_nota.xml", [](const Ctx&) { return AssinarNota(); }},
      {"assinarevento.xml", [](const Ctx&) { return AssinarEvento(); }},
      {"cabec_consultacadastro.xml", [](const Ctx& c) { return CabecMsg(c.layout(), true); }},
      {"cabec_consultanf.xml", [](const Ctx& c) { return CabecMsg(c.layout(), true); }},
      {"cabec_enviarnota.xml", [](const Ctx& c) { return CabecMsg(c.layout(), false); }},
      {"cancxml_dest.xml",
       [](const Ctx& c) {
         return Decl("utf-8") + "<procCancNFe" + NsVersao(c.layout().Versao) + ">%s%s</procCancNFe>";
       }},
      {"consulta_dest.soap",
       [](const Ctx& c) { return c.v310() || c.an ? FormS("NfeConsultaDest", "1.01") : FormS0("NfeConsultaDest"); }},
      {"consulta_dfe.soap", [](const Ctx&) { return FormW("NFeDistribuicaoDFe", "nfeDistDFeInteresse"); }},
      {"consulta_distribuicaodfe.xml",
       [](const Ctx&) {
         return "<distDFeInt" + NsVersao("1.01") + ">" + Phs({"tpAmb", "cUFAutor"}) + "%s%s</distDFeInt>";
       }},
      {"consulta_nfdestinadas.xml",
       [](const Ctx& c) {
         return "<consNFeDest" + NsVersao("1.01") + ">" + Ph("tpAmb") + El("xServ", "CONSULTAR NFE DEST") + c.author() +
                El("indNFe", "%d") + El("indEmi", "%d") + Ph("ultNSU") + "</consNFeDest>";
       }},
      {"envio.soap",
       [](const Ctx& c) { return c.v310() ? FormH("RecepcaoEvento", "1.00") : FormP("NFeRecepcaoEvento4", "nfer"); }},
      {"enviocce.xml", [](const Ctx&) { return EnvEvento(); }},
      {"envioepec.xml", [](const Ctx&) { return EnvEvento(); }},
      {"envio_manifestacaodestinatario.xml", [](const Ctx&) { return EnvEvento(); }},
      {"envioxml_dest.xml", [](const Ctx& c) { return EnvioXmlDest(c.layout().Versao); }},
      {"eventocce.xml",
       [](const Ctx&) {
         return InfEvento(kPh, "Carta de Correcao", Ph("xCorrecao") + El("xCondUso", CondicaoUsoCCe()), kPh, "110110");
       }},
      {"evento_cancelar.xml",
       [](const Ctx& c) {
         return InfEvento(c.author(), "Cancelamento", Phs({"nProt", "xJust"}));
       }},
      {"evento_cancelacomprovanteentrega.xml",
       [](const Ctx& c) {
         return InfEvento(c.author(), "Cancelamento Comprovante de Entrega da NF-e",
                          Phs({"cOrgaoAutor", "tpAutor", "verAplic", "nProtEvento"}));
       }},
      {"evento_cancelaconciliacaofinanceira.xml",
       [](const Ctx& c) {
         return InfEvento(c.author(), "Cancelamento Conciliação Financeira", Phs({"verAplic", "nProtEvento"}));
       }},
      {"evento_cancelainsucessoentrega.xml",
       [](const Ctx& c) {
         return InfEvento(c.author(), "Cancelamento Insucesso na Entrega da NF-e",
                          Phs({"cOrgaoAutor", "verAplic", "nProtEvento"}));
       }},
      {"evento_cancelarpedidoprorrogacao.xml",
       [](const Ctx& c) {
         return InfEvento(c.author(), "Cancelamento de Pedido de Prorrogacao", Phs({"idPedidoCancelado", "nProt"}));
       }},
      {"evento_conciliacaofinanceira.xml",
       [](const Ctx& c) { return InfEvento(c.author(), "ECONF", Ph("verAplic") + "<detPag>%s</detPag>"); }},
      {"evento_downloadnfe.soap",
       [](const Ctx& c) { return c.v310() || c.an ? FormS("NfeDownloadNF", "1.00") : FormS0("NfeDownloadNF"); }},
      {"evento_downloadnfe.xml",
       [](const Ctx& c) {
         return "<downloadNFe" + NsVersao("1.00") + ">" + Ph("tpAmb") + El("xServ", "DOWNLOAD NFE") + "%s" +
                c.author() + "</downloadNFe>";
       }},
      {"evento_envio.xml", [](const Ctx&) { return EnvEvento(); }},
      // The optional elements (condition of use; GPS position; attempt number, justification) are
      // placeholders the component fills with whole elements or nothing.
      {"evento_envioatorinteressado.xml",
       [](const Ctx& c) {
         return InfEvento(c.author(), "Ator interessado na NF-e",
                          Phs({"cOrgaoAutor", "tpAutor", "verAplic"}) + "<autXML>%s</autXML>" + Ph("tpAutorizacao") +
                              "%s");
       }},
      {"evento_enviocancelar.xml", [](const Ctx&) { return EnvEvento(); }},
      {"evento_enviocomprovanteentrega.xml",
       [](const Ctx& c) {
         return InfEvento(c.author(), "Comprovante de Entrega da NF-e",
                          Phs({"cOrgaoAutor", "tpAutor", "verAplic", "dhEntrega", "nDoc", "xNome"}) + "%s%s" +
                              Phs({"hashComprovante", "dhHashComprovante"}));
       }},
      {"evento_epec.xml", EventoEpec},
      {"evento_insucessoentrega.xml",
       [](const Ctx& c) {
         return InfEvento(c.author(), "Insucesso na Entrega da NF-e",
                          Phs({"cOrgaoAutor", "verAplic", "dhTentativaEntrega"}) + "%s" + Ph("tpMotivo") + "%s%s%s" +
                              Phs({"hashTentativaEntrega", "dhHashTentativaEntrega"}));
       }},
      {"evento_manifestacaodestinatariocnpj.xml", [](const Ctx&) { return InfEvento(Ph("CNPJ"), kPh, Ph("xJust")); }},
      {"evento_manifestacaodestinatariocpf.xml", [](const Ctx&) { return InfEvento(Ph("CPF"), kPh, Ph("xJust")); }},
      {"evento_pedidoprorrogacao.xml",
       [](const Ctx& c) { return InfEvento(c.author(), "Pedido de Prorrogacao", Ph("nProt") + "%s"); }},
      {"eventoxml_dest.xml", [](const Ctx&) { return ProcEventoNFe("1.00"); }},
      {"infinut_inutilizarnf.xml",
       [](const Ctx& c) {
         return "<infInut Id=\"%s\">" + Ph("tpAmb") + El("xServ", "INUTILIZAR") + Phs({"cUF", "ano"}) + c.author() +
                Phs({"mod", "serie", "nNFIni", "nNFFin", "xJust"}) + "</infInut>";
       }},
      {"inutxml_dest.xml", [](const Ctx& c) { return InutXmlDest(c.layout()); }},
      // Event recipient documents are of version 1.00 whatever the layout of the NF-e.
      {"manxmlevento_dest.xml", [](const Ctx&) { return ProcEventoNFe("1.00"); }},
      {"pedido_consultacadastro.soap", ConsultaCadastroSoap},
      {"pedido_consultacadastro.xml",
       [](const Ctx&) {
         return "<ConsCad" + NsVersao("2.00") + "><infCons>" + El("xServ", "CONS-CAD") + Ph("UF") +
                "%s</infCons></ConsCad>";
       }},
      {"pedido_consultanf.soap", [](const Ctx& c) { return PedidoConsultaNfSoap(c.layout()); }},
      {"pedido_consultanf.xml", [](const Ctx& c) { return PedidoConsultaNfXml(c.layout().Versao); }},
      {"pedido_consultarecibo.soap", [](const Ctx& c) { return PedidoConsultaReciboSoap(c.layout()); }},
      {"pedido_consultarecibo.xml", [](const Ctx& c) { return PedidoConsultaReciboXml(c.layout().Versao); }},
      {"pedido_enviarnfe.soap", [](const Ctx& c) { return PedidoEnviarNfeSoap(c.layout()); }},
      {"pedido_enviarnfezip.soap",
       [](const Ctx& c) {
         if (c.v310()) return PedidoEnviarNfeZipSoap310();
         return Decl("UTF-8") + "<soap12:Envelope" + XsiXsdSoap12() + "><soap12:Body><nfeDadosMsgZip xmlns=\"" +
                ServiceNs(kNsNFe, "NFeAutorizacao4") + "\">%s</nfeDadosMsgZip></soap12:Body></soap12:Envelope>";
       }},
      // The national environment's batch of 6.0 has no synchronous flag.
      {"pedido_enviarnota.xml",
       [](const Ctx& c) {
         return c.an && !c.v310() ? PedidoEnviarNotaXml("4.00", false) : PedidoEnviarNotaXml(c.layout().Versao, true);
       }},
      {"pedido_inutilizarnf.soap", [](const Ctx& c) { return PedidoInutilizarNfSoap(c.layout()); }},
      {"pedido_inutilizarnf.xml", [](const Ctx&) { return std::string(kPh); }},
      {"pedido_status.soap", [](const Ctx& c) { return PedidoStatusSoap(c.layout()); }},
      {"pedido_status.xml", [](const Ctx& c) { return PedidoStatusXml(c.layout().Versao); }},
      {"resposta_eventodownloadnfe.xml",
       [](const Ctx& c) {
         return Decl("UTF-8") + "<nfeProc versao=\"" + c.layout().Versao + "\" xmlns=\"" + kNsNFe + "\">%s%s</nfeProc>";
       }},
      {"signature_info.xml", [](const Ctx&) { return SignatureSkeleton(); }},
      {"evento_envioatorinteressado.xml",
       [](const Ctx&) {
         return "<evento versao=\"1.00\">" +
                InfEvento(kPh, "Ator interessado na NF-e",
                          Phs({"cOrgaoAutor", "tpAutor", "verAplic", "autXML", "tpAutorizacao"}) + "%s") +
                "</evento>";
       }},
      {"evento_enviocomprovanteentrega.xml",
       [](const Ctx&) {
         return InfEvento(kPh, "Comprovante de Entrega da NF-e",
                          Phs({"cOrgaoAutor", "tpAutor", "verAplic", "dhEntrega", "nDoc", "xNome"}) + "%s%s" +
                              Phs({"hashComprovante", "dhHashComprovante"}));
       }},
      {"evento_cancelacomprovanteentrega.xml",
       [](const Ctx&) {
         return InfEvento(kPh, "Cancelamento Comprovante de Entrega da NF-e",
                          Phs({"cOrgaoAutor", "tpAutor", "verAplic", "nProtEvento"}));
       }},
      {"evento_cancelainsucessoentrega.xml",
       [](const Ctx&) {
         return InfEvento(kPh, "Cancelamento Insucesso na Entrega da NF-e",
                          Phs({"cOrgaoAutor", "verAplic", "nProtEvento"}));
       }},
      {"consulta_gtin.soap", [](const Ctx&) { return ConsultaGtinSoap(); }},
      {"consulta_gtin.xml", [](const Ctx&) { return ConsultaGtinXml(); }},
      {"evento_insucessoentrega.xml",
       [](const Ctx&) {
         return InfEvento(kPh, "Insucesso na Entrega da NF-e",
                          Phs({"cOrgaoAutor", "verAplic", "dhTentativaEntrega"}) + "%s" + Ph("tpMotivo") + "%s%s%s" +
                              Phs({"hashTentativaEntrega", "dhHashTentativaEntrega"}));
       }},
      {"evento_conciliacaofinanceira.xml",
       [](const Ctx&) {
         return InfEvento(kPh, "ECONF", Phs({"verAplic", "detPag"}));
       }},
      {"evento_cancelaconciliacaofinanceira.xml",
       [](const Ctx&) {
         return InfEvento(kPh, "Cancelamento Concilia\xC3\xA7\xC3\xA3o Financeira", Phs({"verAplic", "nProtEvento"}));
       }},
  };
  return entries;
}

}  // namespace

std::string TvizNFeTemplates::LoadTemplate(TVersaoManual aVersaoManual, const std::string& aUF,
                                           const std::string& aNomeTemplate, const TNFeData* aNFeData) {
  // Only the national environment has texts of its own; the state comparison is exact, so "an"
  // takes the common texts.
  const Ctx c{aVersaoManual, aUF == "AN", aNFeData};
  return vizTemplateForms::LookUpTemplate(Catalogue(), aNomeTemplate, c);
}

const std::vector<std::string>& TvizNFeTemplates::NomesTemplates() {
  static const std::vector<std::string> names = vizTemplateForms::TemplateNames(Catalogue());
  return names;
}

}  // namespace vizNFeTemplates
