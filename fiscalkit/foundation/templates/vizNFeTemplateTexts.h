#pragma once
// The texts of the NF-e layout's messages and the SOAP 1.2 envelope forms of its web services,
// shared by the NF-e and NFC-e template stores. Each text is a format pattern ("%s" in order).
#include <string>
#include <string_view>

namespace vizNFeTemplateTexts {

// The two version choices a store makes from its manual version.
struct TLayout {
  std::string Versao;        // the layout text written in `versao` ("3.10" or "4.00")
  bool Envelope310 = false;  // the 3.10 envelope forms (header with cUF) instead of the 4.00 ones
};

// ---- envelope forms (S: service name; v: versaoDados; p: prefix of the service namespace)
// Declaration, soap12:Envelope (xsi, xsd, soap12), header nfeCabecMsg (cUF ph, versaoDados v),
// body `bodyTag` ph; `prefix` replaces soap12 (form H' uses SOAP-ENV).
std::string FormH(std::string_view S, std::string_view v, std::string_view prefix = "soap12",
                  std::string_view bodyTag = "nfeDadosMsg");
// No declaration; soap:Envelope (soap, p); an empty soap:Header; body p:`bodyTag` ph.
std::string FormP(std::string_view S, std::string_view p, std::string_view bodyTag = "nfeDadosMsg");
// Declaration; soap:Envelope (soap); header nfeCabecMsg (cUF ph, versaoDados v); body nfeDadosMsg ph.
std::string FormS(std::string_view S, std::string_view v);
// As FormS with an empty header; the body is the only placeholder.
std::string FormS0(std::string_view S);
// Declaration; soap12:Envelope (xsi, xsd, soap12); `header` as given; body: the wrapper `w`
// (service namespace) holding nfeDadosMsg ph, or nfeDadosMsg in the service namespace when `w` is empty.
std::string FormW(std::string_view S, std::string_view w, std::string_view header = "");

// ---- event head
// `infEvento` (Id ph): cOrgao, tpAmb ph, the author place, chNFe ph, dhEvento ph, tpEvento,
// nSeqEvento, verEvento "1.00", detEvento (versao "1.00") holding descEvento and `detalhe`.
std::string InfEvento(std::string_view author, std::string_view descEvento, std::string_view detalhe,
                      std::string_view cOrgao = "%s", std::string_view tpEvento = "%s",
                      std::string_view nSeqEvento = "%s");

// ---- texts named by template
// "assinar_inutilizacao.xml": inutNFe (namespace, versao) holding two ph.
std::string AssinarInutilizacao(const TLayout& l);
// "assinar_nota.xml": NFe (namespace) holding two ph.
std::string AssinarNota();
// "assinarevento.xml": evento (namespace, versao "1.00") holding two ph.
std::string AssinarEvento();
// "cabec_*.xml": cabecMsg with versaoDados, with or without the declaration.
std::string CabecMsg(const TLayout& l, bool declaracao);
// The event batch: envEvento (namespace, versao "1.00") with idLote ph and the events ph.
std::string EnvEvento();
// "envioxml_dest.xml": nfeProc holding the note ph and protNFe holding the protocol ph.
std::string EnvioXmlDest(std::string_view versao);
// "inutxml_dest.xml": ProcInutNFe holding two ph.
std::string InutXmlDest(const TLayout& l);
// procEventoNFe (namespace, versao) holding two ph, after the lower-case utf-8 declaration.
std::string ProcEventoNFe(std::string_view versao);
// "pedido_consultanf.soap": form H of NfeConsulta2 (3.10) or form P of NFeConsultaProtocolo4.
std::string PedidoConsultaNfSoap(const TLayout& l);
// "pedido_consultanf.xml": consSitNFe with tpAmb ph, xServ "CONSULTAR", chNFe ph.
std::string PedidoConsultaNfXml(std::string_view versao);
// "pedido_consultarecibo.soap": form H of NfeRetAutorizacao (3.10) or form P of NFeRetAutorizacao4.
std::string PedidoConsultaReciboSoap(const TLayout& l);
// "pedido_consultarecibo.xml": consReciNFe with tpAmb ph and nRec ph.
std::string PedidoConsultaReciboXml(std::string_view versao);
// "pedido_enviarnfe.soap": form H of NfeAutorizacao (3.10) or form P of NFeAutorizacao4.
std::string PedidoEnviarNfeSoap(const TLayout& l);
// The 3.10 compressed-batch envelope: form H of NfeAutorizacao with nfeDadosMsgZip.
std::string PedidoEnviarNfeZipSoap310();
// "pedido_enviarnota.xml": enviNFe with idLote ph, indSinc "0" when asked, and two ph.
std::string PedidoEnviarNotaXml(std::string_view versao, bool indSinc);
// "pedido_inutilizarnf.soap": form H of NfeInutilizacao2 (3.10) or form P of NFeInutilizacao4.
std::string PedidoInutilizarNfSoap(const TLayout& l);
// "pedido_status.soap": form H' of NfeStatusServico2 (3.10) or form P of NFeStatusServico4.
std::string PedidoStatusSoap(const TLayout& l);
// "pedido_status.xml": consStatServ with tpAmb ph, cUF ph, xServ "STATUS".
std::string PedidoStatusXml(std::string_view versao);
// "consulta_gtin.xml": consGTIN (versao "1.00") with GTIN ph.
std::string ConsultaGtinXml();
// "consulta_gtin.soap": form W of ccgConsGtin with the wrapper ccgConsGTIN.
std::string ConsultaGtinSoap();
// The fixed condition-of-use text of the correction letter, as the published layout spells it.
const std::string& CondicaoUsoCCe();

}  // namespace vizNFeTemplateTexts
