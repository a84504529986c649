// The tour's step of the NFC-e: a counter sale of the demo company, issued now, typed into a
// consumer invoice (package pl_009o) through the document set's verbs, its QR code for the
// homologation environment, checked by the rules of manual 6.0 (and a copy an hour ahead refused),
// signed with a throw-away certificate and checked against the shipped 4.00 schema; then the same
// sale from its TX2 lines through the NFC-e component: authorised by the local tax authority
// ("<key>-nfce.xml"), its DANFCE in PDF, the service status shown, and cancelled ("<key>-caneve.xml",
// the DANFCE stamped cancelled); the authorised XML read back into the document set.
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/QrCode.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfce/NFCeRules.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "fiscalkit/nfce/TvizNFCeDataSets.h"
#include "host/DemoCamadas.h"
#include "host/DemoNFCeLocal.h"
#include "host/DemoSefazLocal.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/rtl/Classes.h"
#include "platform/xml/SchemaValidator.h"
#if KORDA_DEMO_SEFAZ
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "peers/SefazPeer.h"
#endif

namespace host {

namespace fs = std::filesystem;

namespace {
// The time of day in Mato Grosso do Sul (-04:00) of now plus aSegundos, as the layout writes it.
std::string DataHoraMS(long aSegundos) {
  // The clock is moved back four hours and then split as UTC, so the result does not depend on the
  // machine's time zone. At 15:00:00 UTC, 0 gives 11:00:00-04:00 and 3600 gives 12:00:00-04:00; at
  // 02:00 UTC the date is that of the day before.
  const std::time_t t = std::time(nullptr) + aSegundos - 4 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The text takes 25 characters and its terminator, which fits in 32.
  char texto[32];
  std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S-04:00", &tm);
  return texto;
}
}  // namespace

// One set of field values is used twice: typed through the verbs, then written as TX2 lines for
// EmitirNFCe. The key is computed once at the start and compared with the document of either road,
// so a difference between the two stops the step.
void DemoCamadas::NFCe() {
  using namespace vizNFCeUtils;
  const TVersaoEsquema versao = pl_009o;
  // front() on an empty list is undefined, so the guard has to stay ahead of it.
  if (dados_.materiais.empty()) throw std::runtime_error("sem materiais no banco do ERP");
  const Material& item = dados_.materiais.front();
  const std::string cUF = vizCodes::CodigoUF(dados_.empresaUf);
  // The moment of issue is taken once and reused for the key, the field and the TX2. The key holds
  // the year and month of issue, so a second reading of the clock could give another key at the
  // turn of a month. The fixed cNF keeps the key repeatable for the same reason.
  const std::string dhEmi = DataHoraMS(0), numero = std::to_string(dados_.nota), cNF = "51005";
  // The QR code names the key, which the fields give: it is composed here as the document will be.
  const std::string chave =
      MontarChaveNFe(dhEmi, cUF, dados_.empresaCnpj, "65", "1", numero, "1", cNF);
  // The 37.48 here is the note's total and must stay equal to vNF_W16 below. The code and its id
  // "000001" are the ones NFCeLocal later gives the component.
  const std::string qrCode = MontarUrlQRCodeNFCeV2(
      chave, "2", "", dados_.empresaCnpj, "", "37.48", "", "", "2",
      "https://www.dfe.ms.gov.br/nfce/qrcode", "000001", GerarCSCHomologacao(dados_.empresaCnpj),
      "https://www.dfe.ms.gov.br/nfce/qrcode", "1");

  // The totals follow from the single item and the payment: vNF is the item's 37.48, and the
  // change is 40.00 - 37.48 = 2.52. A new price or payment means changing these, the item, the QR
  // code's total and the TX2 payment together.
  const std::vector<std::pair<std::string, std::string>> campos = {
      {"versao_A02", "4.00"}, {"cUF_B02", cUF}, {"cNF_B03", cNF}, {"natOp_B04", "VENDA AO CONSUMIDOR"},
      {"mod_B06", "65"}, {"serie_B07", "1"}, {"nNF_B08", numero}, {"dhEmi_B09", dhEmi}, {"tpNF_B11", "1"},
      {"idDest_B11a", "1"}, {"cMunFG_B12", "5002704"}, {"tpImp_B21", "4"}, {"tpEmis_B22", "1"}, {"tpAmb_B24", "2"},
      {"finNFe_B25", "1"}, {"indFinal_B25a", "1"}, {"indPres_B25b", "1"}, {"indIntermed_B25c", "0"},
      {"procEmi_B26", "0"}, {"verProc_B27", "korda 1.0"}, {"CNPJ_C02", dados_.empresaCnpj},
      {"xNome_C03", dados_.empresa}, {"xFant_C04", "KORDA"}, {"xLgr_C06", "Rodovia BR-163"}, {"nro_C07", "1200"},
      {"xBairro_C09", "Distrito Industrial"}, {"cMun_C10", "5002704"}, {"xMun_C11", "Campo Grande"},
      {"UF_C12", dados_.empresaUf}, {"CEP_C13", "79000000"}, {"IE_C17", "283456787"}, {"CRT_C21", "3"},
      {"vBC_W03", "37.48"}, {"vICMS_W04", "6.37"}, {"vICMSDeson_W04a", "0.00"}, {"vFCP_W04h", "0.00"},
      {"vBCST_W05", "0.00"}, {"vST_W06", "0.00"}, {"vFCPST_W06a", "0.00"}, {"vFCPSTRet_W06b", "0.00"},
      {"vProd_W07", "37.48"}, {"vFrete_W08", "0.00"}, {"vSeg_W09", "0.00"}, {"vDesc_W10", "0.00"},
      {"vII_W11", "0.00"}, {"vIPI_W12", "0.00"}, {"vIPIDevol_W12a", "0.00"}, {"vPIS_W13", "0.00"},
      {"vCOFINS_W14", "0.00"}, {"vOutro_W15", "0.00"}, {"vNF_W16", "37.48"}, {"modFrete_X02", "9"},
      {"vTroco_YA09", "2.52"}, {"infCpl_Z03", "Cupom de demonstração"}, {"qrCode_ZX02", qrCode},
      {"urlChave_ZX03", "https://www.dfe.ms.gov.br/nfce/consulta"}};
  // 1.2500 x 29.98 = 37.475, rounded to 37.48; 17% of 37.48 is 6.3716, written as 6.37. The same
  // two amounts reappear in the totals above.
  const std::vector<std::pair<std::string, std::string>> produto = {
      {"nItem_H02", "1"}, {"cProd_I02", std::to_string(item.codigo)}, {"cEAN_I03", "SEM GTIN"},
      // In the homologation environment the first item carries this description.
      {"xProd_I04", "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"}, {"NCM_I05", "02013000"}, {"CFOP_I08", "5102"}, {"uCom_I09", item.unidade},
      {"qCom_I10", "1.2500"}, {"vUnCom_I10a", "29.98"}, {"vProd_I11", "37.48"}, {"cEANTrib_I12", "SEM GTIN"},
      {"uTrib_I13", item.unidade}, {"qTrib_I14", "1.2500"}, {"vUnTrib_I14a", "29.98"}, {"indTot_I17b", "1"},
      {"orig_N11", "0"}, {"CST_N12", "00"}, {"modBC_N13", "3"}, {"vBC_N15", "37.48"}, {"pICMS_N16", "17.00"},
      {"vICMS_N17", "6.37"}, {"CST_Q06", "07"}, {"CST_S06", "07"}};

  vizNFCeModel::TvizNFCeDataSets ds;
  // Version and dictionary are set before the first verb; the dictionary file is chosen by that
  // same version, so the two cannot drift apart.
  ds.SetVersaoEsquema(versao);
  ds.SetXMLDicionario(vizNFCeModel::ArquivoDicionarioNFCe(vizPaths::HostDir() + "templates/NFCe", versao));
  // The rules' failures are logged in out/LogErro/nfce_exception.log. The kit reads a relative log
  // folder from the program's own folder, so the output folder is given as an absolute path.
  const fs::path logErro = fs::absolute(fs::path(out_) / "LogErro");
  fs::create_directories(logErro);
  ds.SetDiretorioLogErro(logErro.string());
  // The verbs work on a current record: the header fields are filled after Incluir, the item's
  // between IncluirItem and SalvarItem, the payment's between the YA verbs. The closing Salvar
  // comes last, and the finished note is then read from LoteNFCe.
  ds.Incluir();
  for (const auto& [campo, valor] : campos) ds.Campo(campo)->SetAsString(valor);
  ds.IncluirItem();
  for (const auto& [campo, valor] : produto) ds.Campo(campo)->SetAsString(valor);
  ds.SalvarItem();
  ds.IncluirPart("YA");
  ds.Campo("tPag_YA02")->SetAsString("01");
  ds.Campo("vPag_YA03")->SetAsString("40.00");
  ds.SalvarPart("YA");
  ds.Salvar();
  if (ds.LoteNFCe().size() != 1) throw std::runtime_error("o cupom não entrou no lote");
  const std::string documento = ds.LoteNFCe().front();
  // The QR code was composed from a key computed apart from the document; if the two differed it
  // would point to another note.
  if (ExtrairChaveNFe(documento) != chave) throw std::runtime_error("a chave do cupom não é a do QR code");
  Linha("  cupom " + numero + " de " + item.descricao + " digitado pelos verbos (pl_009o): chave " + chave +
        ", QR code de homologação");

  // The rules of manual 6.0 (list 4): the coupon passes; a copy issued an hour ahead is refused.
  vizNFCeModel::TvizControllerRulesNFCe regras;
  // The rules receive a pointer to the set's active data, not a copy, so the later edit of
  // dhEmi_B09 is seen by the second AplicarRegras without setting it again. ds must outlive
  // regras.
  regras.NFCeDataSet = &ds.Ativo();
  regras.VersaoEsquema = versao;
  // A refusal comes as an EvizNFCeRuleException, so reaching the next line means the coupon
  // passed.
  regras.AplicarRegras();
  Linha("  aprovado nas " + std::to_string(vizNFCeModel::ListaRegrasNFCe(vm60).size()) +
        " regras de validação do manual 6.0");
  auto* dhEmiCampo = ds.Campo("dhEmi_B09");
  // The record was already saved, so it is put back into edit and posted before the rules run
  // again. The text in documento was copied earlier and keeps the true time; that is what gets
  // signed below.
  dhEmiCampo->DataSet()->Edit();
  dhEmiCampo->SetAsString(DataHoraMS(3600));
  dhEmiCampo->DataSet()->Post();
  // The runtime_error thrown when nothing is refused is not caught by the handler below, which
  // takes the rule exception alone, so it leaves the method as a failure.
  try {
    regras.AplicarRegras();
    throw std::runtime_error("a cópia emitida uma hora à frente não foi recusada");
  } catch (const vizNFCe::EvizNFCeRuleException& e) {
    std::string m = e.Message();
    // Joins the message into one line for the log. The search ends because a replacement never
    // brings in a new CR LF.
    for (std::size_t p; (p = m.find("\r\n")) != std::string::npos;) m.replace(p, 2, " ");
    Linha("  a cópia com emissão uma hora à frente: recusada - " + m);
  }

  crypto::TestCertificateMaker ac("Korda AC de Teste");
  crypto::TestCertificateRequest pedido;
  pedido.commonName = dados_.empresa + ":" + dados_.empresaCnpj;
  pedido.cnpj = dados_.empresaCnpj;
  const crypto::TestCertificate emitido = ac.Issue(pedido);
  const auto certificado = crypto::Certificate::FromPem(emitido.certificatePem, emitido.privateKeyPem);
  // The NFe wrapper with its namespace goes on before signing: the canonical form of infNFe
  // includes the namespace it inherits, so adding it afterwards would break the signature.
  const std::string assinado = crypto::SignXml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + documento +
          "</NFe>",
      "infNFe", certificado);
  const crypto::SignatureCheck conferida = crypto::VerifyXmlSignature(assinado);
  if (!conferida.valid) throw std::runtime_error("a assinatura do cupom não confere: " + conferida.reason);

  const fs::path esquemas = fs::path(vizPaths::SchemasDir()) / "nfe" / "PL_009_V4";
  // canonical throws when the folder does not exist, so absent schemas show up here and not as
  // validation errors.
  xml::SchemaValidator validador(fs::canonical(esquemas).string());
  validador.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
  const auto erros = validador.ValidateText(assinado);
  if (!erros.empty())
    throw std::runtime_error(std::to_string(erros.size()) + " erro(s) no esquema: " + erros.front().text);
  Linha("  assinado com certificado de teste e validado no esquema PL_009_V4 (nfe_v4.00.xsd)");

  // The same sale issued by the NFC-e component from its TX2 lines: converted, signed with its QR
  // code, authorised by the tax authority's service (a local HTTPS peer), printed and cancelled.
  std::string tx2 = "INCLUIR\n";
  // The two QR code fields are left out because the component composes them itself, with the token
  // and addresses NFCeLocal gives it.
  for (const auto& [campo, valor] : campos)
    if (campo != "qrCode_ZX02" && campo != "urlChave_ZX03") tx2 += campo + "=" + valor + "\n";
  tx2 += "INCLUIRITEM\n";
  for (const auto& [campo, valor] : produto) tx2 += campo + "=" + valor + "\n";
  // Repeats by hand the payment typed through the verbs above (01, 40.00); the two must be changed
  // together.
  tx2 += "SALVARITEM\nINCLUIRPARTE=YA\ntPag_YA02=01\nvPag_YA03=40.00\nSALVARPARTE=YA\nSALVAR\n";
  // Stored before the issue, so the lines remain available even if EmitirNFCe throws.
  tx2Cupom_ = tx2;
  EmitirNFCe(tx2, chave);
}

#if KORDA_DEMO_SEFAZ
// Builds the folder, then the peer, then the component that talks to it. The options come by
// value, so adding the code below leaves the caller's untouched. aPasta, which receives the
// recipient's files, is not emptied and must lie outside aBase.
NFCeLocal::NFCeLocal(const fs::path& aBase, const fs::path& aPasta, const std::string& aCnpj, const std::string& aUf,
                     peers::SefazPeerOptions o)
    : base(aBase) {
  // Needed beyond tidiness: copy_file and copy refuse a file that already exists, so a second run
  // over the old folder would throw.
  fs::remove_all(base);
  fs::create_directories(base / "Templates" / "vm60" / "Conversor");
  const fs::path modelos = fs::path(vizPaths::HostDir()) / "templates" / "NFCe";
  for (const auto& e : fs::directory_iterator(modelos))
    if (e.path().extension() == ".xml")
      fs::copy_file(e.path(), base / "Templates" / "vm60" / "Conversor" / e.path().filename());
  const fs::path esquemas = fs::path(vizPaths::SchemasDir()) / "nfe" / "PL_009_V4";
  // Only the parent is made here; copy creates vm60 itself and brings the files directly inside
  // the source, not those of subfolders. Mapping.txt has to follow it, since its target folder
  // does not exist before.
  fs::create_directories(base / "Esquemas");
  fs::copy(esquemas, base / "Esquemas" / "vm60");
  fs::copy_file(modelos / "Mapping.txt", base / "Esquemas" / "vm60" / "Mapping.txt");

  const std::string csc = vizNFCeUtils::GerarCSCHomologacao(aCnpj);
  o.CSCs = {{"1", csc}};  // the authority recomputes each QR hash with the code it holds
  sefaz = IniciarSefazDemo<peers::SefazPeer>(base, esquemas, "1234", arquivos, o);
  // Written after the peer starts, because the list carries its address. The QR code and key
  // consultation entries are given for MS alone.
  vizPaths::SaveToFile(sefaz->ListaServidores(false) +
                           "[URLQRCODE]\r\nMS_6.0=https://www.dfe.ms.gov.br/nfce/qrcode\r\n"
                           "[URLCONSULTACHAVE]\r\nMS=https://www.dfe.ms.gov.br/nfce/consulta\r\n",
                       (base / "nfceServidoresHom.ini").string());

  c.SetUF(aUf);
  c.CNPJ = aCnpj;
  c.CaminhoCertificado = arquivos.companyPfx;
  c.SenhaCertificado = "1234";
  c.ArquivoCAConfiavel = arquivos.caPem;
  c.ValidarEsquemaAntesEnvio = true;
  c.SetArquivoServidoresHom((base / "nfceServidoresHom.ini").string());
  // Production reads the homologation list too, so either environment leads to the local peer.
  c.SetArquivoServidoresProd((base / "nfceServidoresHom.ini").string());
  c.SetDiretorioTemplates((base / "Templates").string() + "/");
  c.SetDiretorioEsquemas((base / "Esquemas").string() + "/");
  c.SetDiretorioLog((base / "Log").string() + "/");
  c.SetDiretorioLogErro((base / "LogErro").string() + "/");
  c.SetDiretorioTemporario((base / "Temp").string() + "/");
  c.SetDiretorioXmlDestinatario(aPasta.string() + "/");
  // Must agree with the vm60 folders created above for templates and schemas.
  c.SetVersaoManual(vizNFCeUtils::vm60);
  // The same code the peer was given under id "1"; with a different one the QR hash it recomputes
  // would not match.
  c.DanfceSettings().TokenNFCe = csc;
  c.DanfceSettings().IdTokenNFCe = "000001";
  c.DanfceSettings().ModeloDanfce = vizPrintData::PastaModelosDanfe() + "danfce.rtm";
}
#endif

// The authorisation must succeed before the rest: its file feeds the PDF and the reading back, its
// protocol the cancellation. local owns the peer and the component, so it stays in scope to the
// end.
void DemoCamadas::EmitirNFCe(const std::string& aTx2, const std::string& aChave) {
#if KORDA_DEMO_SEFAZ
  const fs::path pasta = fs::absolute(fs::path(out_) / "nfce");
  NFCeLocal local(fs::absolute(fs::path(out_) / "nfce-homologacao"), pasta, dados_.empresaCnpj, dados_.empresaUf);
  peers::SefazPeer& sefaz = *local.sefaz;
  vizNFCe::TvizNFCe& c = local.c;
  Linha("  status do serviço: " + vizNFCeUtils::GetValueTag("xMotivo", c.StatusDoServico()));
  const std::string assinada =
      c.AssinarNota(c.ConverterLoteParaXml(aTx2, vizNFeModel::lkTXTDataSet, vizNFCeUtils::pl_009o));
  // Compared before sending, so a conversion that altered a field of the key is caught without
  // issuing the note.
  if (vizNFCeUtils::ExtrairChaveNFe(assinada) != aChave) throw std::runtime_error("o cupom do TX2 não tem a chave do digitado");
  const std::string resposta = c.EnviarNFSincrono("1", assinada, false);
  const auto prot = resposta.find("<infProt");
  // Read from infProt on, because a status for the batch can come first: with 104 for the batch
  // and 100 for the note, the first cStat of the whole answer would be the wrong one.
  const std::string cStat = prot == std::string::npos ? "" : vizNFCeUtils::GetValueTag("cStat", resposta.substr(prot));
  const fs::path autorizado = pasta / (aChave + "-nfce.xml");
  // Both are required: the status says the note was accepted, the file that the component stored
  // it.
  if (cStat != "100" || !fs::exists(autorizado))
    throw std::runtime_error("cupom não autorizado (cStat " + cStat + ")");
  rtl::TStringList erros;
  if (!c.ValidarArquivoXmlDestinatario(vizPaths::LoadFromFile(autorizado.string()), &erros))
    throw std::runtime_error("arquivo do destinatário inválido: " + erros.Text());
  Linha("  autorizado pela SEFAZ local (" + sefaz.Url() + "): " +
        fs::relative(autorizado, fs::path(out_)).lexically_normal().string() +
        " (procNFe válido, assinatura e digVal conferidos)");
  const fs::path pdf = pasta / (aChave + "-danfce.pdf");
  c.ExportarDanfce("0", autorizado.string(), "", 1, pdf.string());
  Linha("  DANFCE em " + fs::relative(pdf, fs::path(out_)).lexically_normal().string());
  const std::string nProt = vizNFCeUtils::GetValueTag("nProt", resposta);
  const std::string cancelamento =
      c.CancelarNF(aChave, nProt, "Cupom de demonstracao cancelado", "", 1, "", "");
  const fs::path evento = pasta / (aChave + "-caneve.xml");
  // The event has its own status inside retEvento, read the same way as the protocol's; a missing
  // element gives "" and fails the test below.
  const auto ret = cancelamento.find("<retEvento");
  const std::string cStatEvento =
      ret == std::string::npos ? "" : vizNFCeUtils::GetValueTag("cStat", cancelamento.substr(ret));
  if (cStatEvento != "135" || !fs::exists(evento))
    throw std::runtime_error("cancelamento não homologado (cStat " + cStatEvento + ")");
  Linha("  cancelado (evento 110111, cStat 135): " + fs::relative(evento, fs::path(out_)).lexically_normal().string());
  const fs::path cancelada = pasta / (aChave + "-danfce-cancelada.pdf");
  // Note and event go as two paths separated by a comma. The output has another name, so the first
  // DANFCE is kept.
  c.ExportarDanfce("0", autorizado.string() + "," + evento.string(), "", 1, cancelada.string());
  Linha("  DANFCE com a tarja de cancelada em " + fs::relative(cancelada, fs::path(out_)).lexically_normal().string());
  // The authorised coupon read back into the document set writes the same note again.
  const std::string proc = vizPaths::LoadFromFile(autorizado.string());
  std::vector<std::string> dados;
  const auto lido = c.ConverterXmlParaDataSet(proc, vizNFCeUtils::pl_009o, &dados);
  const std::string escrito = lido->LoteNFCe().at(0);
  // The space in "<infNFe " keeps the search from stopping at infNFeSupl. The comparison covers
  // the opening tag up to the closing one, leaving out the signature and protocol, which the
  // rewritten note does not share.
  const auto ini = proc.find("<infNFe "), fim = proc.find("</infNFe>");
  if (ini == std::string::npos || fim == std::string::npos ||
      escrito.substr(0, escrito.find("</infNFe>")) != proc.substr(ini, fim - ini))
    throw std::runtime_error("o cupom lido de volta do XML não é o mesmo");
  // at() throws if the conversion returned fewer than seven values, where [] would read past the
  // end.
  Linha("  lido de volta do XML para o modelo e escrito de novo igual (" + dados.at(4) + ", " + dados.at(6) + ")");
#else
  (void)aTx2;
  (void)aChave;
  throw std::runtime_error("a SEFAZ de homologação local não foi compilada (compile com os testes)");
#endif
}

}  // namespace host
