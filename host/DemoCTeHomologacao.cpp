// The CT-e step of the host's tour: the freight of the database's invoice as a CT-e of the demo
// company, from the TX2 the manager writes ("Formato=tx2" first) to the CT-e 4.00 XML, signed,
// authorised by the tax authority's homologation services played in-process (real TLS with
// client certificate), its processed file checked, and the status and key-query answers shown;
// then its correction letter, the DACTE and letter PDFs, the e-mail of the XML, the letter and
// the DACTE to the service taker (a loopback SMTP server), and its cancellation.
#include "host/DemoCamadas.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

#if KORDA_DEMO_SEFAZ
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "host/DemoCTeLocal.h"
#include "host/DemoEmailTransporte.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/rtl/Format.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/SmtpSink.h"
#endif

namespace fs = std::filesystem;

namespace host {

#if KORDA_DEMO_SEFAZ
namespace {

// The city of the company's state the demo freight starts in (IBGE code and name).
std::pair<std::string, std::string> Cidade(const std::string& aUf) {
  // Only MS has an entry of its own; any other state falls through to the Sao Paulo city. The
  // first two digits of an IBGE city code are the state's code, 50 for MS and 35 for SP, so a new
  // entry has to keep city and state together.
  if (aUf == "MS") return {"5002704", "CAMPO GRANDE"};
  return {"3550308", "SAO PAULO"};
}

// A value with a point and the given decimals, whatever the locale.
std::string Ponto(double aValor, int aCasas) {
  char buf[64];
  // to_chars rounds to the requested decimals and writes no terminator, so the text is cut at
  // r.ptr. Ponto(1234.5, 2) gives 1234.50 and Ponto(1234.5, 4) gives 1234.5000.
  const auto r = std::to_chars(buf, buf + sizeof buf, aValor, std::chars_format::fixed, aCasas);
  return std::string(buf, r.ptr);
}

// The TX2 of one road CT-e as the CT-e builder writes it, for the demo company and customer.
std::string Tx2DemoCTe(const DadosDemo& d, const std::string& aCodigoUf) {
  const auto [cMun, xMun] = Cidade(d.empresaUf);
  // The hour is fixed, not taken from the invoice: the correction letter goes out with 11:00 and
  // the cancellation with 12:00 of the same day, so both events follow the issue.
  const std::string dhEmi = rtl::FormatDateTime("yyyy-mm-dd", d.data) + "T10:00:00-04:00";
  // Goes into the three xNome fields in place of real names, since the document is issued in the
  // homologation environment (tpAmb 2).
  const std::string homolog = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
  std::string t = "Formato=tx2\nincluirCTe\nversao_2=4.00\n";
  // The pairs become one name=value line each, in the order written here. The amounts depend on
  // one another: vBC 850.00 at pICMS 12.00 gives vICMS 102.00, so a change of the price has to be
  // carried to vTPrest, vRec, vBC and vICMS. The invoice number is used twice, padded to eight
  // digits in cCT (1234 becomes 00001234) and plain in nCT.
  for (const auto& [k, v] : std::initializer_list<std::pair<const char*, std::string>>{
           {"cUF_5", aCodigoUf}, {"cCT_6", rtl::Format("%.8d", {d.nota})}, {"CFOP_7", "5353"},
           {"natOp_8", "PRESTACAO DE SERVICO DE TRANSPORTE"}, {"mod_10", "57"}, {"serie_11", "1"},
           {"nCT_12", std::to_string(d.nota)}, {"dhEmi_13", dhEmi}, {"tpImp_14", "1"}, {"tpEmis_15", "1"},
           {"tpAmb_17", "2"}, {"tpCTE_18", "0"}, {"procEmi_19", "0"}, {"verProc_20", "KORDA 1.0"},
           {"cMunEnv_672", cMun}, {"xMunEnv_673", xMun}, {"UFEnv_674", d.empresaUf}, {"modal_25", "01"},
           {"tpServ_26", "0"}, {"cMunIni_27", cMun}, {"xMunIni_28", xMun}, {"UFini_29", d.empresaUf},
           {"cMunFim_30", "3550308"}, {"xMunFim_31", "SAO PAULO"}, {"UFFim_32", "SP"}, {"retira_33", "1"},
           {"indIEToma_1406", "9"}, {"toma_36", "3"}, {"cnpj_95", d.empresaCnpj}, {"ie_96", "283456787"},
           {"xNome_97", homolog}, {"xLgr_100", "RODOVIA BR 163"}, {"nro_101", "KM 10"}, {"xBairro_103", "ZONA RURAL"},
           {"cMun_104", cMun}, {"xMun_105", xMun}, {"cep_106", "79000000"}, {"uf_107", d.empresaUf},
           {"CRT_1573", "3"}, {"cnpj_112", d.empresaCnpj}, {"ie_114", "283456787"}, {"xNome_115", homolog},
           {"xLgr_119", "RODOVIA BR 163"}, {"nro_120", "KM 10"}, {"xBairro_122", "ZONA RURAL"}, {"cMun_123", cMun},
           {"xMun_124", xMun}, {"uf_126", d.empresaUf}, {"cpf_200", "11144477735"}, {"xNome_202", homolog},
           {"xLgr_206", "RUA DO MERCADO"}, {"nro_207", "50"}, {"xBairro_209", "CENTRO"}, {"cMun_210", "3550308"},
           {"xMun_211", "SAO PAULO"}, {"uf_213", "SP"}, {"vTPrest_228", "850.00"}, {"vRec_229", "850.00"},
           {"cst_609", "00"}, {"vBC_610", "850.00"}, {"pICMS_611", "12.00"}, {"vICMS_612", "102.00"},
           {"vCarga_671", Ponto(d.total, 2)}, {"proPred_271", "CARNE BOVINA RESFRIADA"},
           {"versaoModal_636", "4.00"}, {"rntrc_305", "12345678"}})
    t += std::string(k) + "=" + v + "\n";
  // The groups that can repeat are opened by an incluir line and closed by a salvar line, after
  // the main fields were closed by salvarCTe. This one ties the freight to the invoice through the
  // access key held by the database.
  t += "salvarCTe\nincluirInfNFe\nchave_156=" + d.chave + "\nsalvarInfNFe\n";
  t += "incluirinfQ\ncUnid_274=01\ntpMed_275=PESO BRUTO\nqCarga_276=" + Ponto(d.peso, 4) + "\nsalvarinfQ\n";
  t += "incluirObsCont\nxCampo_89=PLACA\nxTexto_90=HTZ4A21\nsalvarObsCont\n";
  return t;
}

}  // namespace
#endif

void DemoCamadas::CTeHomologacao() {
#if KORDA_DEMO_SEFAZ
  // Building this empties the folder of the previous run and starts the service. It is declared
  // before the component, so it is destroyed after it and the service is still there for the
  // component's last call.
  const CTeLocal local(fs::path(out_) / "cte-homologacao");
  const fs::path& base = local.base;
  const fs::path& esquemasOficiais = local.esquemasOficiais;
  Linha("  SEFAZ de homologação do CT-e em " + local.sefaz->Url() + " (TLS com certificado de cliente)");

  vizCTe::TvizCTe cte;
  local.Configurar(cte, dados_.empresaUf, dados_.empresaCnpj);
  const std::string status = cte.StatusDoServico();
  Linha("  status do serviço: " + vizCTeUtils::GetValueTag("cStat", status) + " " +
        vizCTeUtils::GetValueTag("xMotivo", status));

  const std::string tx2 = Tx2DemoCTe(dados_, std::to_string(cte.ObterCodigoUF(dados_.empresaUf)));
  std::string xml = cte.GerarXMLporTX2(tx2);
  const std::string assinado = cte.AssinarCT(xml);
  // The search text Id="CTe has 7 characters, so adding 7 lands on the first digit of the 44-digit
  // access key. The key names the files checked below and identifies the CT-e in the query, the
  // letter, the e-mail and the cancellation.
  const std::string chave = assinado.substr(assinado.find("Id=\"CTe") + 7, 44);
  Linha("  CT-e " + std::to_string(dados_.nota) + " do frete da nota: chave " + chave + ", assinado");
  // The answer is kept to the end of the method, because the cancellation needs the protocol
  // number found in it.
  const std::string retorno = cte.EnviarCTSincrono(assinado);
  // The status is read inside infProt, which holds the result of the CT-e itself; the answer may
  // also carry a cStat outside it, about the request.
  Linha("  envio síncrono: " + vizCTeUtils::GetValueTagFilho("infProt", "cStat", retorno) + " " +
        vizCTeUtils::GetValueTagFilho("infProt", "xMotivo", retorno) + ", protocolo " +
        vizCTeUtils::GetValueTag("nProt", retorno));
  // The status above is just printed. What decides whether the CT-e was authorised is this file in
  // the service taker's folder; when it is missing the step stops, with the whole answer in the
  // message.
  const fs::path arquivo = base / "XmlTomadorServico" / (chave + "-cte.xml");
  if (!fs::exists(arquivo)) throw std::runtime_error("CT-e " + chave + " sem arquivo do tomador: " + retorno);
  const std::string texto = vizPaths::LoadFromFile(arquivo.string());
  xml::SchemaValidator proc(esquemasOficiais.string());
  proc.AddSchema("http://www.portalfiscal.inf.br/cte", "procCTe_v4.00.xsd");
  // ValidateText returns the list of errors, so an empty list means the file follows the schema.
  const bool valido = proc.ValidateText(texto).empty();
  const bool assinatura = crypto::VerifyXmlSignature(texto).valid;
  Linha("  " + fs::relative(arquivo, fs::path(out_)).string() + " (assinatura " +
        (assinatura ? "conferida" : "NÃO confere") + ", procCTe " + (valido ? "válido" : "INVÁLIDO") + ")");
  // Tested after the line above is printed, so the output already shows which of the two checks
  // failed.
  if (!valido || !assinatura) throw std::runtime_error("arquivo do tomador inválido: " + arquivo.string());
  const std::string consulta = cte.ConsultarCT(chave);
  Linha("  consulta pela chave: " + vizCTeUtils::GetValueTag("cStat", consulta) + " " +
        vizCTeUtils::GetValueTag("xMotivo", consulta));

  // Each event's recipient file, checked against its schema and its signature.
  const fs::path destino = base / "XmlTomadorServico";
  // Shared by the letter and the cancellation. It throws when the file is missing, breaks the
  // event schema or has a signature that does not verify, so a returned text means the three
  // checks passed and can go straight into the output line.
  auto conferir = [&](const fs::path& aArquivo) {
    if (!fs::exists(aArquivo)) throw std::runtime_error("evento sem arquivo do tomador: " + aArquivo.string());
    const std::string t = vizPaths::LoadFromFile(aArquivo.string());
    xml::SchemaValidator v(esquemasOficiais.string());
    v.AddSchema("http://www.portalfiscal.inf.br/cte", "procEventoCTe_v4.00.xsd");
    if (!v.ValidateText(t).empty() || !crypto::VerifyXmlSignature(t).valid)
      throw std::runtime_error("arquivo do evento inválido: " + aArquivo.string());
    return fs::relative(aArquivo, fs::path(out_)).string() + " (assinatura conferida, procEventoCTe válido)";
  };
  const std::string dia = rtl::FormatDateTime("yyyy-mm-dd", dados_.data);
  // The event is dated one hour after the issue. The xCondUso wording is fixed by the CT-e layout
  // and has to stay letter for letter, without accents as here; the correction itself is the
  // group, field and value before it.
  const std::string cce = cte.EnviarCCe(
      chave, dia + "T11:00:00-04:00",
      "<evCCeCTe><descEvento>Carta de Correcao</descEvento><infCorrecao><grupoAlterado>compl</grupoAlterado>"
      "<campoAlterado>xObs</campoAlterado><valorAlterado>CARGA FRIGORIFICADA A 0 GRAUS, PLACA HTZ4A21"
      "</valorAlterado></infCorrecao><xCondUso>A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF "
      "06/89: Fica permitida a utilizacao de carta de correcao, para regularizacao de erro ocorrido na emissao de "
      "documentos fiscais relativos a prestacao de servico de transporte, desde que o erro nao esteja relacionado "
      "com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de "
      "preco, quantidade, valor da prestacao;II - a correcao de dados cadastrais que implique mudanca do emitente, "
      "tomador, remetente ou do destinatario;III - a data de emissao ou de saida.</xCondUso></evCCeCTe>",
      "1");
  // 135 is the status of an event registered and linked to its document; any other answer ends the
  // step before the files that depend on the letter are looked for.
  if (vizCTeUtils::GetValueTag("cStat", cce) != "135") throw std::runtime_error("carta de correção não registrada: " + cce);
  const fs::path carta = destino / (chave + "-cce.xml");
  Linha("  carta de correção registrada: " + conferir(carta));

  // The DACTE and the letter as PDF, with the templates shipped beside the program.
  EmailTransporteDemo::Modelos(cte);
  const fs::path pdfDacte = destino / (chave + "-dacte.pdf"), pdfCarta = destino / (chave + "-cce.pdf");
  // Printed from the text of the authorised file read above, not from the signed XML that was
  // sent, so that the DACTE is made from the document together with its protocol.
  cte.ExportarDACTEParaPDF(texto, "", pdfDacte.string(), 1);
  cte.ExportarCCe(vizPaths::LoadFromFile(carta.string()), "", pdfCarta.string(), 1);
  if (!fs::exists(pdfDacte) || !fs::exists(pdfCarta)) throw std::runtime_error("PDF do DACTE ou da carta não gravado");
  Linha("  DACTE e carta de correção em PDF: " + fs::relative(pdfDacte, fs::path(out_)).string() + ", " +
        fs::relative(pdfCarta, fs::path(out_)).string());

  // Mailed to the service taker: the CT-e, its letter and the DACTE, as the SMTP server got them.
  peers::SmtpSink smtp;
  // A reference to the component's own settings, so these assignments take effect without being
  // handed back. The port is asked of the loopback server, which is already running at this point.
  auto& m = cte.EmailSettings();
  m.ServidorSmtp = "127.0.0.1";
  m.Porta = smtp.Port();
  m.EmailRemetente = "cte@frigorifico.com.br";
  m.EmailDestinatario = "logistica@cliente.com.br";
  m.Assunto = "CT-e " + chave;
  m.Mensagem = "Segue o conhecimento de transporte com a carta de correção e o DACTE.";
  cte.SetDiretorioTemporario((base / "Temp").string() + "/");
  // Set before sending, because it is what adds the third attachment. The component names that one
  // with the key and .pdf alone, unlike the -dacte.pdf exported above.
  cte.AnexarDactePDF = true;
  cte.EnviarConhecimentoTomador(chave, "", "");
  const auto msgs = smtp.Messages();
  // The step sends one e-mail, so two messages are as much an error as none.
  if (msgs.size() != 1) throw std::runtime_error("o servidor de e-mail não recebeu o CT-e");
  const fs::path eml = base / "email-cte.eml";
  vizPaths::SaveToFile(msgs[0].Data, eml.string());
  std::string anexos;
  // The names are searched for in the raw message as the server received it. Dropping the first 44
  // characters takes the key off, which leaves -cte.xml, -cce.xml and .pdf for the output line.
  for (const std::string& a : {chave + "-cte.xml", chave + "-cce.xml", chave + ".pdf"}) {
    if (msgs[0].Data.find(a) == std::string::npos) throw std::runtime_error("e-mail do CT-e sem o anexo " + a);
    anexos += (anexos.empty() ? "" : ", ") + a.substr(44);
  }
  Linha("  e-mail para " + msgs[0].Recipients.at(0) + " com <chave>" + anexos + ": " +
        fs::relative(eml, fs::path(out_)).string());

  // The CT-e cancelled by event.
  const std::string nProt = vizCTeUtils::GetValueTag("nProt", retorno);
  // Comes last, since the letter, the PDFs and the e-mail above need a CT-e still in force. The
  // event quotes the authorisation protocol and a reason, for which the layout asks at least 15
  // characters; this one has 35.
  const std::string can =
      cte.CancelarCTEvento(chave, nProt, "Frete cancelado a pedido do tomador", dia + "T12:00:00-04:00", "1");
  if (vizCTeUtils::GetValueTag("cStat", can) != "135") throw std::runtime_error("cancelamento não registrado: " + can);
  Linha("  CT-e cancelado: " + conferir(destino / (chave + "-can.xml")) + "; consulta: " +
        vizCTeUtils::GetValueTag("xMotivo", cte.ConsultarCT(chave)));
#else
  // Throwing makes Run count the step as failed, instead of letting a build without the peers look
  // complete.
  throw std::runtime_error("a SEFAZ de homologação local não foi compilada (compile com os testes)");
#endif
}

}  // namespace host
