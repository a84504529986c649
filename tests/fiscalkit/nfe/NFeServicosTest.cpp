/*
 * Exercises the NF-e component from the choice of its service object through address lookup,
 * refresh of the server lists, updater calls, logs, certificates and conversion of XML back into
 * the model. Tests that need a whole component take one from an Ambiente, whose temporary folder
 * holds the lists, logs and XML files that the component reads or writes. Address lookup and
 * unwrapping run on service objects built directly over an in-memory list. Local HTTP peers answer
 * the downloads and updater requests, and their recorded requests prove whether the component went
 * to the network. Steps within a test build on one another, since file ages, request counts and
 * the last selected version carry over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeServidores.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "peers/HttpPeer.h"
#include "peers/SefazComum.h"

namespace fs = std::filesystem;
using namespace vizNFe;
using namespace vizNFeUtils;

namespace {

const std::string kDados = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe/data/";

TEST(NFeServicos, ServiceObjectPerVersion) {
  nfeteste::Ambiente amb;
  auto c = amb.NovoComponente();
  c->ObterGov();
  // Two manual versions may share one class: vm202a is served by the same class as vm30, while the
  // other four each have their own.
  const std::pair<TVersaoManual, const char*> casos[] = {{vm202a, "TvizNFE30Intf"}, {vm30, "TvizNFE30Intf"},
                                                         {vm40, "TvizNFE40Intf"},   {vm50, "TvizNFE50Intf"},
                                                         {vm50a, "TvizNFE50aIntf"}, {vm60, "TvizNFE60Intf"}};
  for (const auto& [versao, classe] : casos) {
    c->SetVersaoManual(versao);
    EXPECT_STREQ(c->ServicoAtual()->ClassName(), classe);
  }
  // The loop ended on vm60, so this pointer is the vm60 object and selecting vm60 again must not
  // rebuild it; a caller holding the pointer would otherwise be left with a stale one.
  TvizNFEInterface* antes = c->ServicoAtual();
  c->SetVersaoManual(vm60);
  EXPECT_EQ(c->ServicoAtual(), antes) << "the same version keeps its object";
  // In production without a server list the first operation says so.
  c->Ambiente = akProducao;
  c->SetArquivoServidoresProd("");
  // Only the configuration exception is caught, so an exception of another type also fails the
  // test instead of passing as the expected refusal.
  try {
    c->ObterServico();
    FAIL();
  } catch (const EvizNFeConfigException& e) {
    EXPECT_STREQ(e.what(), "Arquivo de servidores de produção não informado");
  }
}

// The server list is read again at every operation: rewritten (here with texts of one length), its
// new addresses are the ones used; back to the text of before, that text's again.
TEST(NFeServicos, EveryOperationTakesTheServerListAsItIsOnDisk) {
  nfeteste::Ambiente amb;
  auto c = amb.NovoComponente();
  c->SetUF("SP");
  auto lista = [](char servidor) {
    return std::string("[SP]\r\nNfeStatusServico4=https://") + servidor + "/status\r\n";
  };
  // The order covers a repeat (a, a), a change (a to b), a return to earlier text (b to a) and a
  // change after another repeat (a to c). As the length never differs, a cache keyed on file size
  // would still answer with the old address.
  for (const char servidor : {'a', 'a', 'b', 'a', 'a', 'c'}) {
    amb.tmp.Write("nfeServidoresHom.ini", lista(servidor));
    c->AtualizarNFeData();
    EXPECT_EQ(c->ObterServico().GetWSAddress("NfeStatusServico4", false),
              std::string("https://") + servidor + "/status");
  }
}

TEST(NFeServicos, AddressByModeAndUnwrapping) {
  TempDir tmp;
  rtl::TMemIniFile ini("");
  ini.SetText(
      "[SP]\r\nNfeStatusServico4=https://sp/status\r\n[SVCAN]\r\nNfeStatusServico4=https://svcan/status\r\n"
      "[SVCRS]\r\nNfeStatusServico4=https://svcrs/status\r\n");
  TNFeData d;
  // The data object holds a plain pointer to the list, so the list is declared first and outlives
  // both it and the service objects below.
  d.ServersIni = &ini;
  d.UF = "SP";
  vizGov::TvizGovX gov;
  TvizNFE60Intf s(&d, &gov, &gov);
  const std::pair<TModoOperacao, std::string> modos[] = {{moNormal, "https://sp/status"},
                                                         {moSVCAN, "https://svcan/status"},
                                                         {moSVCRS, "https://svcrs/status"},
                                                         {moEPEC, ""}};
  for (const auto& [modo, endereco] : modos) {
    // The service keeps a pointer to d, so changing the mode here takes effect at the next lookup
    // without building a new service.
    d.ModoOperacao = modo;
    EXPECT_EQ(s.GetWSAddress("NfeStatusServico4", false), endereco);
  }
  // The second argument decides what a missing address means: true raises the exception, false
  // returns an empty string, as the moEPEC row above shows.
  EXPECT_THROW(s.GetWSAddress("NfeStatusServico4", true), EvizNFeAddressException) << "EPEC reads no section";
  // The loop left the mode at moEPEC, which has no address for any service; back in normal mode,
  // the empty result below can come only from the key missing in [SP].
  d.ModoOperacao = moNormal;
  EXPECT_EQ(s.GetWSAddress("NfeRecepcao4", false), "");

  const std::string ret =
      "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
      "versao=\"4.00\"><cStat>107</cStat></retConsStatServ>";
  const std::string s12 =
      "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><r xmlns=\"x\">" + ret +
      "</r></soap:Body></soap:Envelope>";
  const std::string s11 =
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><outro>1</outro>"
      "</soap:Body></soap:Envelope>";
  // rfind with position 0 is a prefix test: it yields 0 only when the text starts with the
  // pattern. The return element must therefore come out without the envelope, the Body or the r
  // wrapper around it.
  EXPECT_EQ(s.ExtrairRetorno(s12).rfind("<retConsStatServ", 0), 0u);
  EXPECT_EQ(s.ExtrairRetorno(s11).rfind("<outro", 0), 0u) << "SOAP 1.1: the body's first child";
  // Text that is no envelope comes back unchanged, so a gateway's plain error page stays readable
  // to the caller.
  EXPECT_EQ(s.ExtrairRetorno("Bad Gateway"), "Bad Gateway");
  TvizNFE50aIntf s50a(&d, &gov, &gov);
  // With no known return name to look for, the body's first child is taken, here the wrapper r.
  // The space in the pattern keeps it from matching retConsStatServ.
  EXPECT_EQ(s50a.ExtrairRetorno(s12).rfind("<r ", 0), 0u) << "5.0a has no retConsStatServ in its list";
}

TEST(NFeServicos, ShippedServerListsAreValid) {
  // The validator returns an empty string for a usable list and a message otherwise; the flag says
  // whether the list is meant for production. The homologation list is accepted with false and
  // refused with true.
  EXPECT_EQ(ValidarListaServidores(vizPaths::LoadFromFile(kDados + "nfeServidoresProd.ini"), true), "");
  EXPECT_EQ(ValidarListaServidores(vizPaths::LoadFromFile(kDados + "nfeServidoresHom.ini"), false), "");
  EXPECT_NE(ValidarListaServidores(vizPaths::LoadFromFile(kDados + "nfeServidoresHom.ini"), true), "");
  EXPECT_NE(
      ValidarListaServidores("[GERAL]\r\nendereco=https://hom.nfe.fazenda.gov.br/portal/webServices.aspx\r\n", false),
      "");
}

using peers::Zip;

// Every 4 hours both lists are fetched; a list that is not a usable one leaves the old files as
// they were (no copy behind) and is logged.
TEST(NFeServicos, FourHourRefreshKeepsTheOldListsOnABadDownload) {
  nfeteste::Ambiente amb;
  peers::HttpPeerOptions o;
  o.Tls = true;
  o.CertFile = amb.certs.serverCertPem;
  o.KeyFile = amb.certs.serverKeyPem;
  peers::HttpPeer site(o);
  const std::string prod = vizPaths::LoadFromFile(kDados + "nfeServidoresProd.ini");
  const std::string hom = vizPaths::LoadFromFile(kDados + "nfeServidoresHom.ini");
  // The peer's handlers capture both archives by reference, so assigning a new one later changes
  // what the next download receives. The first homologation archive unpacks to well-formed INI
  // text that has a state section but no service address.
  std::string zipProd = Zip("nfeServidoresProd.ini", prod), zipHom = Zip("nfeServidoresHom.ini", "[SP]\r\nlixo=1\r\n");
  site.On("GET", "/ini-servidores/nfe/nfeServidoresProd.zip", [&](const peers::RecordedRequest&) {
    return peers::PeerReply{200, zipProd, "application/zip", {}, 0};
  });
  site.On("GET", "/ini-servidores/nfe/nfeServidoresHom.zip", [&](const peers::RecordedRequest&) {
    return peers::PeerReply{200, zipHom, "application/zip", {}, 0};
  });
  amb.tmp.Write("nfeServidoresProd.ini", "antigo prod");
  amb.tmp.Write("nfeServidoresHom.ini", "antigo hom");
  auto c = amb.NovoComponente();
  c->UrlServidores = site.Url("/");
  auto envelhecer = [&](const char* arquivo, int horas) {
    fs::last_write_time(amb.Pasta() + arquivo, fs::file_time_type::clock::now() - std::chrono::hours(horas));
  };
  c->AtualizarArquivoServidores = false;
  // Five hours is past the limit, so the switch alone is what prevents the request.
  envelhecer("nfeServidoresProd.ini", 5);
  c->UpdateIniServidores();
  EXPECT_TRUE(site.Requests().empty());
  c->AtualizarArquivoServidores = true;
  envelhecer("nfeServidoresProd.ini", 3);
  envelhecer("nfeServidoresHom.ini", 3);
  c->UpdateIniServidores();
  EXPECT_TRUE(site.Requests().empty()) << "both younger than 4 hours";
  // One list reaching four hours is enough to fetch both: the production file is still three hours
  // old, yet two requests follow.
  envelhecer("nfeServidoresHom.ini", 4);
  c->UpdateIniServidores();  // the homologation download is not a server list
  EXPECT_EQ(site.Requests().size(), 2u);
  // The production download was good but is not installed alone; the two lists are replaced
  // together or not at all.
  EXPECT_EQ(amb.tmp.Read("nfeServidoresProd.ini"), "antigo prod");
  EXPECT_EQ(amb.tmp.Read("nfeServidoresHom.ini"), "antigo hom");
  for (const auto& e : fs::directory_iterator(amb.Pasta()))
    EXPECT_EQ(e.path().filename().string().find(".novo"), std::string::npos);
  EXPECT_NE(amb.tmp.Read("LogErro/nfe_exception.log").find("Listas de servidores não atualizadas"), std::string::npos);
  // A list that unpacks past the list's answer limit is refused before it is unpacked.
  zipHom = Zip("nfeServidoresHom.ini", hom + std::string(4 * 1024 * 1024, '\n'));
  // No ageing is needed here: the failed refresh left the old files with their old times, so the
  // lists are still due and the count goes from 2 to 4.
  c->UpdateIniServidores();
  EXPECT_EQ(site.Requests().size(), 4u);
  EXPECT_EQ(amb.tmp.Read("nfeServidoresHom.ini"), "antigo hom");
  EXPECT_NE(amb.tmp.Read("LogErro/nfe_exception.log")
                .find("Listas de servidores não atualizadas: A resposta (nfeServidoresHom.zip descompactado) excede o "
                      "limite de 4 MiB."),
            std::string::npos);
  zipHom = Zip("nfeServidoresHom.ini", hom);
  c->UpdateIniServidores();
  EXPECT_EQ(amb.tmp.Read("nfeServidoresProd.ini"), prod);
  EXPECT_EQ(amb.tmp.Read("nfeServidoresHom.ini"), hom);
  // Installing the lists gave them a new modification time, so this call sends nothing and the
  // count stays at 6, two for each of the three earlier attempts.
  c->UpdateIniServidores();
  EXPECT_EQ(site.Requests().size(), 6u) << "fresh files are not fetched again";
}

}  // namespace

namespace {

TEST(NFeServicos, VersionUpdateAsksTheLocalUpdater) {
  nfeteste::Ambiente amb;
  amb.tmp.Write("nfeServidoresHom.ini", "[SP]\r\n");
  peers::HttpPeer atualizador;
  atualizador.Reply("GET", "/atualizar", peers::PeerReply{200, "ok", "text/plain", {}, 0});
  auto c = amb.NovoComponente();
  c->UrlAtualizador = atualizador.Url("/atualizar");
  // A version of three numbers and a blank one are refused; the accepted one below has four
  // numbers.
  EXPECT_THROW(c->AtualizarVersao("1.2.3", {}), EvizNFeAutoUpdaterException);
  EXPECT_THROW(c->AtualizarVersao(" ", {}), EvizNFeAutoUpdaterException);
  EXPECT_TRUE(c->AtualizarVersao("13.1.88.6556", {TvizNFe::auNFeReiniciarAplicacao, TvizNFe::auNFeNaoAtualizarRTMs,
                                                  TvizNFe::auNFeNaoMostrarProgresso}));
  const auto r = atualizador.LastRequest();
  for (const char* p : {"reiniciarAplicacao", "naoAtualizarRTMs", "naoMostrarProgresso"})
    EXPECT_EQ(r.Params.at(p), "1");
  EXPECT_EQ(r.Params.at("pastaInis"), amb.Pasta());
  EXPECT_EQ(r.Params.at("versao"), "13.1.88.6556");
  c->UrlAtualizador = "http://exemplo.com.br/atualizar";
  EXPECT_THROW(c->AtualizarVersao("13.1.88.6556", {}), EvizNFeAutoUpdaterException) << "only this machine's updater";
}

TEST(NFeServicos, LogsCertificatesAndFirstOperation) {
  nfeteste::Ambiente amb;
  auto c = amb.NovoComponente();
  // The first operation forces neither the certificate kind nor "ignore invalid certificates".
  c->TipoCertificado = ckLocalMachine;
  c->IgnoreInvalidCertificates = false;
  c->ObterGov();
  EXPECT_EQ(c->TipoCertificado, ckLocalMachine);
  EXPECT_FALSE(c->IgnoreInvalidCertificates);
  EXPECT_TRUE(c->ObterGov().Http.VerifyPeer);
  // Logs: with saving off nothing is written but the content is still told.
  int contados = 0;
  c->OnLogContent = [&](const std::string&, const std::string&, const std::string&, const std::string&) { ++contados; };
  c->SalvarLogsEmDisco = false;
  // The kind and the key form the file name, Log/<key>-<kind>.xml, hence 123-sit.xml in the check
  // below.
  c->GravarLogXml("<a/>", "sit", "", "123");
  EXPECT_EQ(contados, 1);
  EXPECT_FALSE(fs::exists(amb.Pasta() + "Log/123-sit.xml"));
  c->SalvarLogsEmDisco = true;
  c->GravarLogXml("<a/>", "sit", "", "12345");
  c->GravarLogXml("<b/>", "ped-sit", "", "12345");
  c->GravarLogXml("<c/>", "sit", "", "999");
  rtl::TStringList lista;
  c->ListarLogs(&lista, lfSit, "12345");
  ASSERT_EQ(lista.Count(), 2u) << "the key narrows the kind: 12345-sit.xml and 12345-ped-sit.xml, not 999-sit.xml";
  for (const auto& l : lista.Lines()) EXPECT_NE(l.find("12345"), std::string::npos);
  c->ListarLogs(&lista, lfCustom, "*-sit.xml");
  // The list is refilled, not appended to: the two names from the previous call would otherwise
  // make five.
  EXPECT_EQ(lista.Count(), 3u) << "ped-sit ends with -sit.xml too";
  EXPECT_THROW(c->ListarLogs(nullptr, lfXml, ""), EvizNFeCheckParams);
  // The log ends with a CRLF that was not in the text handed to GravarLogXml.
  EXPECT_EQ(c->LerLog("Log/12345-sit.xml"), "<a/>\r\n");
  EXPECT_THROW(c->LerLog("Log/falta.xml"), EvizNFeCheckParams);
  // Certificates through the kit's server; failures carry its message.
  EXPECT_GT(c->GetVencimentoCertificado(), c->GetValidadeInicialCertificado());
  c->CaminhoCertificado = amb.certs.expiredPfx;
  EXPECT_THROW(c->ChecarCertificado(), EvizCertStoreException);
  c->CaminhoCertificado = amb.Pasta() + "falta.pfx";
  EXPECT_THROW(c->GetVencimentoCertificado(), EvizCertStoreException);
  EXPECT_THROW(c->AuditarXml("<a/>", "|", "", false, false, ""), EvizNFeException);
}

TEST(NFeServicos, XmlBackIntoTheModel) {
  nfeteste::Ambiente amb;
  auto c = amb.NovoComponente();
  const std::string xml = c->ConverterLoteParaXml(nfeteste::Tx2Nota(7), vizNFeModel::lkTXTDataSet, pl_009o, false);
  // The 9 is the length of the closing infNFe tag, so the cut keeps that tag and drops what
  // follows it before the NFe element is wrapped around.
  const std::string nfe =
      "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + xml.substr(0, xml.find("</infNFe>") + 9) + "</NFe>";
  EXPECT_NE(c->ConverteXmlParaDataSet(nfe, pl_006s), nullptr);
  EXPECT_THROW(c->ConverteXmlParaDataSet("<nada", pl_009o), EvizNFeDataSetException);
  // A file named by the text is read; a document is the document even where a file bears its text
  // as name; a file that is no XML is refused by its name, its bytes never quoted (the error quoted
  // the first line of whatever file the text named).
  const std::string pasta = amb.Pasta();
  // The note file starts with a UTF-8 byte order mark, which the conversion has to accept ahead of
  // the markup.
  const std::string arquivoNota = pasta + "nota-para-dataset.xml", segredo = pasta + "segredo.txt";
  { std::ofstream(arquivoNota, std::ios::binary) << "\xEF\xBB\xBF" << nfe; }
  { std::ofstream(segredo, std::ios::binary) << "senha=abc123\n"; }
  EXPECT_NE(c->ConverteXmlParaDataSet(arquivoNota, pl_006s), nullptr);
  try {
    c->ConverteXmlParaDataSet(segredo, pl_009o);
    ADD_FAILURE() << "a file that is no XML was converted";
  } catch (const EvizNFeDataSetException& e) {
    EXPECT_EQ(std::string(e.what()), "Ocorreu um erro durante a conversão do XML com a seguinte mensagem: o arquivo \"" +
                                         segredo + "\" não contém um documento XML.");
  }
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end for the tests that follow. It is changed because the malformed text must also be the
  // relative name of an existing file holding a good note.
  const auto atual = std::filesystem::current_path();
  std::filesystem::current_path(pasta);
  { std::ofstream("<nada", std::ios::binary) << nfe; }
  EXPECT_THROW(c->ConverteXmlParaDataSet("<nada", pl_009o), EvizNFeDataSetException);
  std::filesystem::current_path(atual);
}

}  // namespace
