/*
 * Exercises the settings of TvizNFCe from an ini store through loading, checking and saving, and
 * then the operations that depend on them: service addresses, log lists, refreshing the server
 * lists, the local updater and the certificate checks. Each test works in its own temporary
 * folder, created before the component, and relative file names are expected to resolve into it.
 * Calls that should fail run through Mensagem, which gives the text of the exception, or an empty
 * text when nothing is raised. The network tests talk to an HttpPeer in the test process, which
 * records the requests and returns prepared replies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "NFCeAmbiente.h"
#include "NFCeFixture.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "peers/HttpPeer.h"
#include "peers/SefazComum.h"

using namespace vizNFCe;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

using nfce_fixture::Mensagem;

// A store whose main section only names the state takes every other default.
TEST(NFCeConfig, MinimalStoreTakesTheDefaults) {
  TempDir tmp;
  // The state is in lower case on purpose: it must come back as RJ and still be matched to its
  // code, 33.
  tmp.Write("nfceConfig.ini", "[NFCE]\nUF=rj\n");
  TvizNFCe c;
  c.SetVersaoManual(vm50b);
  // An empty name means nfceConfig.ini in the folder of the test.
  c.LoadConfig("");
  EXPECT_EQ(c.UF(), "RJ");
  EXPECT_EQ(c.CodigoUFAtual(), "33");
  EXPECT_EQ(c.Ambiente, akHomologacao);
  EXPECT_TRUE(c.ConexaoSegura);
  EXPECT_TRUE(c.AtualizarArquivoServidores);
  EXPECT_TRUE(c.EmailSettings().AnexarDanfcePDF);
  EXPECT_FALSE(c.Integrador().Ativar);
  // This default folder need not exist, because the integrator is inactive; with Ativar=1 a
  // missing folder makes the load fail.
  EXPECT_EQ(c.Integrador().DiretorioEntrada(), "C:\\Integrador\\Input");
  EXPECT_EQ(c.Integrador().TimeOut, 30);
  EXPECT_EQ(c.Integrador().NumeroSessao, 111111);
  EXPECT_EQ(c.DanfceSettings().QtdeCopias, 1);
  EXPECT_EQ(c.DanfceSettings().FormatoDanfce, fdNormal);
  EXPECT_EQ(c.DanfceSettings().FraseHomologacao, "SEM VALOR FISCAL");
  EXPECT_EQ(c.ArquivoServidoresHom(), tmp.Path() + "nfceServidoresHom.ini");
  EXPECT_EQ(c.ArquivoServidoresProd(), tmp.Path() + "nfceServidoresProd.ini");
  EXPECT_EQ(c.MaxSizeLoteEnvio, 500);
  EXPECT_EQ(c.VersaoManual(), vm50b);
  EXPECT_EQ(c.TipoCertificado, ckFile);
  EXPECT_EQ(c.EmailSettings().TimeOut, 30000);
  EXPECT_EQ(c.EmailSettings().UseTLS, utUseRequireTLS);
  // The last part of both default folders is the manual version, so a change of version also moves
  // where templates and schemas are looked for.
  EXPECT_EQ(c.DiretorioTemplates(), tmp.Path() + "Templates/vm50b/");
  EXPECT_EQ(c.DiretorioEsquemas(), tmp.Path() + "Esquemas/vm50b/");
}

TEST(NFCeConfig, BadValuesFailBehindTheLoaderPrefix) {
  struct Caso {
    const char* ini;
    // Only the start of the message is compared. Where the text is just the loader prefix, the
    // size check in the loop demands that a reason follows it.
    const char* mensagem;
  } casos[] = {
      {"[NFCE]\nUF=XX\n", "Erro ao carregar configurações: a sigla da UF XX, é inválida."},
      {"[NFCE]\nUF=SP\nVersaoManual=6.0A\n", "Erro ao carregar configurações: "},
      {"[NFCE]\nUF=SP\n[MAIL]\nUseTLS=TLS9\n", "Erro ao carregar configurações: "},
      {"[NFCE]\nUF=SP\n[DANFCE]\nFormatoDanfce=bobina\n", "Erro ao carregar configurações: Formato Danfce"},
      // An active integrator needs its two exchange folders.
      {"[NFCE]\nUF=SP\n[INTEGRADOR]\nAtivar=1\nDiretorioEntrada=/nao/existe\n",
       "Erro ao carregar configurações: DiretorioEntrada, Diretório inexistente: /nao/existe"},
  };
  for (const auto& k : casos) {
    // A new folder for each case keeps the store of one case from being loaded by the next.
    TempDir tmp;
    tmp.Write("nfceConfig.ini", k.ini);
    TvizNFCe c;
    const std::string m = Mensagem([&] { c.LoadConfig(""); });
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // starts-with test.
    EXPECT_EQ(m.rfind(k.mensagem, 0), 0u) << k.ini << " -> " << m;
    EXPECT_GT(m.size(), std::string("Erro ao carregar configurações: ").size()) << k.ini;
  }
  TempDir tmp;
  TvizNFCe c;
  // The argument names nada.ini but the message names nfceConfig.ini: only the folder of the path
  // counts here. A store that is not found is reported without the loader prefix.
  EXPECT_EQ(Mensagem([&] { c.LoadConfig(tmp.Path() + "nada.ini"); }),
            "Arquivo " + tmp.Path() + "nfceConfig.ini não foi encontrado");
  // The cast selects the overload that takes an open store; a null store must raise the
  // configuration exception and not be dereferenced.
  EXPECT_THROW(c.LoadConfig(static_cast<rtl::TMemIniFile*>(nullptr)), EvizConfigINIException);
}

// Everything written comes back; secrets are never in the file as typed, and a plain password of
// an older file still loads.
TEST(NFCeConfig, RoundTripKeepsValuesAndProtectsSecrets) {
  TempDir tmp;
  TvizNFCe a;
  a.SetUF("pr");
  a.CNPJ = "12345678000195";
  a.Ambiente = akProducao;
  a.TipoCertificado = ckSmartCard;
  a.PinCode = "pin-1234";
  a.SenhaCertificado = "senha-cert";
  a.Senha = "senha-proxy";
  a.EmailSettings().Senha = "senha-mail";
  a.EmailSettings().ServidorSmtp = "smtp.exemplo";
  a.EmailSettings().UseTLS = utUseExplicitTLS;
  a.ValidarEsquemaAntesEnvio = true;
  a.MaxSizeLoteEnvio = 321;
  a.TimeOut = 9000;
  // The name is set as text with a line break at its end, yet the file must hold it on a single
  // line. The check on the saved text therefore includes the line end right after TESTE.
  a.NomeCertificado().SetText("EMPRESA TESTE\n");
  a.SetVersaoManual(vm50a);
  a.IdCSRT = "01";
  a.CSRT = "csrt-G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  a.DanfceSettings().TokenNFCe = "csc-A1B2C3D4E5F6";
  a.DanfceSettings().IdTokenNFCe = "000001";
  a.DanfceSettings().FormatoDanfce = fdMensagemEletronica;
  a.DanfceSettings().QtdeCopias = 2;
  a.DanfceSettings().ImprimecAut = true;
  a.DanfceSettings().LineDelimiter = "#";
  a.EmailSettings().AnexarDanfcePDF = false;
  a.EscPosSettings().PortaEscPos = "/dev/usb/lp0";
  a.EscPosSettings().ColunasFonteNormalEscPos = 42;
  a.EscPosSettings().CortaPapelEscPos = false;
  // With the integrator active, both folders must exist when the store is loaded again, which is
  // why saida is created before it is set.
  a.Integrador().Ativar = true;
  a.Integrador().SetDiretorioEntrada(tmp.Path());
  std::filesystem::create_directories(tmp.Path() + "saida/");
  a.Integrador().SetDiretorioSaida(tmp.Path() + "saida/");
  a.Integrador().NumeroSessao = 4321;
  a.ArquivoCACertificado = "certs/ac.pem";
  a.ArquivoListaRevogacao = "certs/ac.crl";
  a.ArquivoListaRevogacaoServidor = "certs/sefaz.crl";
  a.SaveConfig(tmp.Path() + "nfceConfig.ini");
  const std::string texto = tmp.Read("nfceConfig.ini");
  // Short leading pieces such as csrt-G8063 are searched, so a secret that is only partly hidden
  // is caught too. A searched text must not occur in a plain value: 000001 is usable because the
  // CNPJ has just three zeros in a row, while the 01 of IdCSRT is found inside 12345678000195.
  for (const char* segredo : {"pin-1234", "senha-cert", "senha-proxy", "senha-mail", "csrt-G8063", "csc-A1B2",
                              "000001"})
    EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;
  EXPECT_NE(texto.find("Ambiente=1"), std::string::npos);
  // The certificate kind is written twice, as TipoCertificado and as the matching Repositorio.
  EXPECT_NE(texto.find("Repositorio=SMART_CARD_USER_STORE"), std::string::npos);
  EXPECT_NE(texto.find("TipoCertificado=SMARTCARD"), std::string::npos);
  EXPECT_NE(texto.find("VersaoManual=5.0a"), std::string::npos);
  EXPECT_NE(texto.find("ValidarEsquemaAntesEnvio=1"), std::string::npos);
  EXPECT_NE(texto.find("ServidorSmtp=smtp.exemplo"), std::string::npos);
  EXPECT_NE(texto.find("NomeCertificado=EMPRESA TESTE\r\n"), std::string::npos);

  // A second component, given nothing before the load, so each value it shows comes from the file
  // or from a default.
  TvizNFCe b;
  b.LoadConfig(tmp.Path());
  EXPECT_EQ(b.UF(), "PR");
  EXPECT_EQ(b.CNPJ, a.CNPJ);
  EXPECT_EQ(b.Ambiente, akProducao);
  EXPECT_EQ(b.TipoCertificado, ckSmartCard);
  EXPECT_EQ(b.PinCode, "pin-1234");
  EXPECT_EQ(b.SenhaCertificado, "senha-cert");
  EXPECT_EQ(b.Senha, "senha-proxy");
  EXPECT_EQ(b.EmailSettings().Senha, "senha-mail");
  EXPECT_EQ(b.EmailSettings().ServidorSmtp, "smtp.exemplo");
  EXPECT_EQ(b.EmailSettings().UseTLS, utUseExplicitTLS);
  EXPECT_TRUE(b.ValidarEsquemaAntesEnvio);
  EXPECT_EQ(b.MaxSizeLoteEnvio, 321);
  EXPECT_EQ(b.TimeOut, 9000);
  EXPECT_EQ(b.ArquivoCACertificado, "certs/ac.pem");
  EXPECT_EQ(b.ArquivoListaRevogacao, "certs/ac.crl");
  EXPECT_EQ(b.ArquivoListaRevogacaoServidor, "certs/sefaz.crl");
  EXPECT_EQ(b.VersaoManual(), vm50a);
  // Trimmed because the text of a list may end in a line break that the file does not hold.
  EXPECT_EQ(rtl::Trim(b.NomeCertificado().Text()), "EMPRESA TESTE");
  EXPECT_EQ(b.IdCSRT, "01");
  EXPECT_EQ(b.CSRT, a.CSRT);
  EXPECT_EQ(b.DanfceSettings().TokenNFCe, "csc-A1B2C3D4E5F6");
  EXPECT_EQ(b.DanfceSettings().IdTokenNFCe, "000001");
  EXPECT_EQ(b.DanfceSettings().FormatoDanfce, fdMensagemEletronica);
  EXPECT_EQ(b.DanfceSettings().QtdeCopias, 2);
  EXPECT_TRUE(b.DanfceSettings().ImprimecAut);
  EXPECT_EQ(b.DanfceSettings().LineDelimiter, "#");
  EXPECT_FALSE(b.EmailSettings().AnexarDanfcePDF);
  EXPECT_EQ(b.EscPosSettings().PortaEscPos, "/dev/usb/lp0");
  EXPECT_EQ(b.EscPosSettings().ColunasFonteNormalEscPos, 42);
  EXPECT_FALSE(b.EscPosSettings().CortaPapelEscPos);
  EXPECT_TRUE(b.Integrador().Ativar);
  EXPECT_EQ(b.Integrador().DiretorioSaida(), tmp.Path() + "saida/");
  EXPECT_EQ(b.Integrador().NumeroSessao, 4321);

  // Older files: plain passwords, and the old names of two keys that are written back as found.
  rtl::TMemIniFile velho("");
  // This store is built in memory and passed by pointer. The test keeps ownership, so it can look
  // at the keys after the component has saved into it.
  velho.WriteString("NFCE", "UF", "SP");
  velho.WriteString("NFCE", "Senha", "texto-puro");
  velho.WriteString("NFCE", "CSRT", "csrt-puro");
  velho.WriteString("DANFCE", "TokenNFCe", "csc-puro");
  velho.WriteString("NFCE", "ValidarEsquema", "1");
  velho.WriteString("MAIL", "Servidor", "smtp.antigo");
  TvizNFCe v;
  v.LoadConfig(&velho);
  EXPECT_EQ(v.Senha, "texto-puro");
  EXPECT_EQ(v.CSRT, "csrt-puro");
  EXPECT_EQ(v.DanfceSettings().TokenNFCe, "csc-puro");
  EXPECT_TRUE(v.ValidarEsquemaAntesEnvio);
  EXPECT_EQ(v.EmailSettings().ServidorSmtp, "smtp.antigo");
  // Saving into the same store must reuse the old key names. If the new names were added beside
  // them, the store would hold two values for one setting.
  v.SaveConfig(&velho);
  EXPECT_EQ(velho.ReadString("NFCE", "ValidarEsquema", ""), "1");
  EXPECT_FALSE(velho.ValueExists("NFCE", "ValidarEsquemaAntesEnvio"));
  EXPECT_EQ(velho.ReadString("MAIL", "Servidor", ""), "smtp.antigo");
  EXPECT_FALSE(velho.ValueExists("MAIL", "ServidorSmtp"));
  // Loading accepts the plain token, but saving replaces it with the protected form, so an older
  // file is converted the first time it is saved.
  EXPECT_NE(velho.ReadString("DANFCE", "TokenNFCe", ""), "csc-puro");
}

// The checks run in their order: the first one that fails names the problem.
TEST(NFCeConfig, CheckConfigReportsTheFirstFault) {
  TempDir tmp;
  // The homologation list really exists and is given by its full path, so in the table only the
  // production list can be the one not found.
  const std::string hom = tmp.Write("hom.ini", "[SP]\nNfeStatusServico4=https://hom.exemplo/status\n");
  struct Caso {
    const char* uf;
    const char* cnpj;
    bool producao;
    int maxLote;
    std::string esperado;
  } casos[] = {
      {"", "12345678000195", false, 500, "O campo UF está vazio."},
      {"SP", "", false, 500, "O campo CNPJ está vazio."},
      {"SP", "1234567800019", false, 500, "O CNPJ não possui 14 digitos. 1234567800019"},
      {"SP", "12345678000195", true, 500,
       "Caminho dos servidores de Produção inválido. " + tmp.Path() + "falta.ini"},
      {"SP", "12345678000195", false, 0, "O tamanho máximo para o lote está com valor menor que um."},
      {"SP", "12345678000195", false, 500, ""},  // homologation does not need the production list
  };
  for (const auto& k : casos) {
    TvizNFCe c;
    // For the empty case the setter is not called at all, so the check meets a state that was
    // never set.
    if (*k.uf) c.SetUF(k.uf);
    c.CNPJ = k.cnpj;
    c.Ambiente = k.producao ? akProducao : akHomologacao;
    c.MaxSizeLoteEnvio = k.maxLote;
    c.SetArquivoServidoresHom(hom);
    c.SetArquivoServidoresProd("falta.ini");
    // An empty expected text means that the check must pass. The 13-digit CNPJ is repeated at the
    // end of its message, and a batch size of 0 is refused because the smallest allowed is 1.
    EXPECT_EQ(Mensagem([&] { c.CheckConfig(); }), k.esperado) << k.uf << "/" << k.cnpj;
  }
  TvizNFCe c;
  c.SetUF("SP");
  c.CNPJ = "12345678000195";
  // A relative name is reported as the full path it resolved to, which tells the user where the
  // file was looked for.
  c.SetArquivoServidoresHom("sem.ini");
  EXPECT_EQ(Mensagem([&] { c.CheckConfig(); }),
            "Caminho dos servidores de Homologação inválido. " + tmp.Path() + "sem.ini");
}

TEST(NFCeConfig, ServiceAddressesComeFromTheStateSectionOfTheEnvironment) {
  TempDir tmp;
  // The RJ section has the same key with another value, so a lookup that ignored the state would
  // be noticed.
  tmp.Write("hom.ini", "[SP]\nNfeStatusServico4=https://hom.exemplo/status\n[RJ]\nNfeStatusServico4=rj\n");
  tmp.Write("prod.ini", "[SP]\nNfeStatusServico4=https://prod.exemplo/status\n");
  TvizNFCe c;
  c.SetUF("SP");
  c.SetArquivoServidoresHom("hom.ini");
  c.SetArquivoServidoresProd("prod.ini");
  // The environment has not been set yet, so this also shows that a new component works in
  // homologation.
  EXPECT_EQ(c.ObterUrlServico("NfeStatusServico4"), "https://hom.exemplo/status");
  // This lookup returns the given fallback when the key is absent, whereas ObterUrlServico raises
  // an error for a service without an address.
  EXPECT_EQ(c.ObterValorServidor("SoapActionStatus", "padrao"), "padrao");
  // An edit of the list takes effect at the next lookup.
  tmp.Write("hom.ini", "[SP]\nNfeStatusServico4=https://hom2.exemplo/status\n");
  // The file was rewritten moments after the first lookup, so a list kept in memory has to notice
  // even a very recent change.
  EXPECT_EQ(c.ObterUrlServico("NfeStatusServico4"), "https://hom2.exemplo/status");
  c.Ambiente = akProducao;
  EXPECT_EQ(c.ObterUrlServico("NfeStatusServico4"), "https://prod.exemplo/status");
  // The file exists but has no such key. This message differs from the one for an absent file
  // below, though both name the full path.
  EXPECT_EQ(Mensagem([&] { c.ObterUrlServico("NfeRecepcao4"); }),
            "Servidor para NfeRecepcao4 não definido no arquivo: " + tmp.Path() + "prod.ini");
  c.SetArquivoServidoresProd("falta.ini");
  EXPECT_EQ(Mensagem([&] { c.ObterUrlServico("NfeRecepcao4"); }),
            "O arquivo de servidores informado não existe: " + tmp.Path() + "falta.ini");
}

// The log masks by filter, with a custom text put in front of the filter's mask.
TEST(NFCeConfig, LogListsFollowTheFilterMasks) {
  TempDir tmp;
  TvizNFCe c;
  c.SetDiretorioLog(tmp.Path() + "Log/");
  // The names overlap on purpose: 123-ped-sit.xml also ends in -sit.xml, so lfSit lists it as
  // well, while lfPedSit must leave 123-sit.xml out. In the same way lfEnvLot must not take the
  // env-sinc-lot file, nor lfCaneveEnv the caneve-sub-env one.
  for (const char* nome : {"123-sit.xml", "456-sit.xml", "123-ped-sit.xml", "1-env-lot.xml", "abc1.txt", "abc.xml",
                           "9-env-sinc-lot.xml", "9-caneve-sub-env.xml", "9-caneve-env.xml"})
    tmp.Write(std::string("Log/") + nome, "x");
  struct Caso {
    TvizNFCe::TLogFilter filtro;
    // Text put before the mask of the filter: 123 with lfSit gives the two files that start with
    // 123 and leaves 456-sit.xml out. With lfCustom it is the whole mask, so abc*.txt finds
    // abc1.txt but not abc.xml.
    const char* texto;
    std::vector<std::string> nomes;
  } casos[] = {{TvizNFCe::lfSit, "123", {"123-ped-sit.xml", "123-sit.xml"}},
               {TvizNFCe::lfSit, "", {"123-ped-sit.xml", "123-sit.xml", "456-sit.xml"}},
               {TvizNFCe::lfPedSit, "", {"123-ped-sit.xml"}},
               {TvizNFCe::lfCustom, "abc*.txt", {"abc1.txt"}},
               {TvizNFCe::lfEnvLot, "", {"1-env-lot.xml"}},
               {TvizNFCe::lfEnvSincLot, "", {"9-env-sinc-lot.xml"}},
               {TvizNFCe::lfCaneveEnv, "", {"9-caneve-env.xml"}},
               {TvizNFCe::lfCaneveSubEnv, "9", {"9-caneve-sub-env.xml"}}};
  for (const auto& k : casos) {
    SCOPED_TRACE(std::to_string(k.filtro) + " " + k.texto);
    rtl::TStringList l;
    // An entry from an earlier use must be gone afterwards: the call replaces the content of the
    // list and does not add to it.
    l.Add("antigo");
    c.ListarLogs(&l, k.filtro, k.texto);
    std::vector<std::string> nomes;
    for (const auto& n : l.Lines()) {
      EXPECT_EQ(n.rfind(tmp.Path() + "Log/", 0), 0u) << n;
      nomes.push_back(std::filesystem::path(n).filename().string());
    }
    // The order in which a folder is read is not guaranteed, so the names are sorted before they
    // are compared.
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, k.nomes);
  }
  EXPECT_EQ(Mensagem([&] { c.ListarLogs(nullptr, TvizNFCe::lfXml, ""); }), "Parâmetro aList não foi instanciado (nil).");
}

// The server lists are fetched when one is 4 hours old or more, and replace the old ones only when
// both name the portal and the NFC-e services of the state.
TEST(NFCeConfig, ServerListsRefreshAfterFourHoursOnlyWithUsableLists) {
  nfceteste::Ambiente a;
  peers::HttpPeerOptions o;
  o.Tls = true;
  o.CertFile = a.certs.serverCertPem;
  o.KeyFile = a.certs.serverKeyPem;
  peers::HttpPeer site(o);
  // A usable list: the portal address of its environment in GERAL, and the status, reception and
  // query services in the section of the state. The flag selects the production or the
  // homologation portal.
  auto lista = [](bool p) {
    return "[GERAL]\r\nendereco=" + std::string(p ? "https://www.nfe.fazenda.gov.br" : "https://hom.nfe.fazenda.gov.br") +
           "/portal/WebServices.aspx\r\n[SP]\r\nNfeStatusServico4=https://sp/s\r\nNfeRecepcao4=https://sp/r\r\n"
           "NfeConsulta4=https://sp/c\r\n";
  };
  std::string zipProd = peers::Zip("nfceServidoresProd.ini", lista(true));
  // This first homologation list has no portal address and only one service, so it must be
  // refused.
  std::string zipHom = peers::Zip("nfceServidoresHom.ini", "[SP]\r\nNfeStatusServico4=https://sp/s\r\n");
  // Both handlers capture the archives by reference, so assigning a new zipHom later changes what
  // the site sends without registering the route again.
  site.On("GET", "/ini-servidores/nfce/nfceServidoresProd.zip",
          [&](const peers::RecordedRequest&) { return peers::PeerReply{200, zipProd, "application/zip", {}, 0}; });
  site.On("GET", "/ini-servidores/nfce/nfceServidoresHom.zip",
          [&](const peers::RecordedRequest&) { return peers::PeerReply{200, zipHom, "application/zip", {}, 0}; });
  a.tmp.Write("nfceServidoresProd.ini", "antigo prod");
  a.tmp.Write("nfceServidoresHom.ini", "antigo hom");
  a.c.UrlServidores = site.Url("/");
  // The age of a list is taken from the modification time of its file, so setting that time back
  // stands in for waiting.
  auto envelhecer = [&](const char* arquivo, int horas) {
    std::filesystem::last_write_time(a.tmp.Path() + arquivo,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(horas));
  };
  struct Passo {
    int horasProd, horasHom;
    // Requests counted since the site started, not for this step alone. At 3 and 3 hours nothing
    // is fetched; at 5 and 3 hours one old list is enough to fetch both, which makes 2. The
    // production list received is usable, but its partner is not, so neither file changes.
    std::size_t pedidos;
    const char* prod;
  } passos[] = {{3, 3, 0, "antigo prod"}, {5, 3, 2, "antigo prod"}};  // the homologation list names no services
  for (const auto& p : passos) {
    envelhecer("nfceServidoresProd.ini", p.horasProd);
    envelhecer("nfceServidoresHom.ini", p.horasHom);
    a.c.UpdateIniServidores();
    EXPECT_EQ(site.Requests().size(), p.pedidos);
    EXPECT_EQ(a.tmp.Read("nfceServidoresProd.ini"), p.prod);
    EXPECT_EQ(a.tmp.Read("nfceServidoresHom.ini"), "antigo hom");
  }
  zipHom = peers::Zip("nfceServidoresHom.ini", lista(false));
  // No file is aged again here: the refused refresh left the production list with its 5-hour-old
  // time, so this call fetches both once more.
  a.c.UpdateIniServidores();
  EXPECT_EQ(a.tmp.Read("nfceServidoresProd.ini"), lista(true));
  EXPECT_EQ(a.tmp.Read("nfceServidoresHom.ini"), lista(false));
  a.c.UpdateIniServidores();
  // The replaced files carry a new time, so the last call sends nothing and the total stays at 2 +
  // 2.
  EXPECT_EQ(site.Requests().size(), 4u) << "fresh lists are not fetched again";
}

// The local updater: asked on this machine only, with the folders that are set and the options.
TEST(NFCeConfig, TheLocalUpdaterIsAskedForAVersionWithTheFolders) {
  nfceteste::Ambiente a;
  peers::HttpPeer atualizador;
  atualizador.Reply("GET", "/atualizar", peers::PeerReply{200, "ok", "text/plain", {}, 0});
  a.c.UrlAtualizador = atualizador.Url("/atualizar");
  struct Caso {
    std::string versao, espera;
  };
  // A version needs four numeric parts. A blank counts as not filled in, 4.0.1 has only three
  // parts, and the last part of 4.0.1.x is not a number.
  const Caso casos[] = {{" ", "Favor preencher o parâmetro aVersao"},
                        {"4.0.1", "Parâmetro aVersao com valor inválido."},
                        {"4.0.1.x", "Parâmetro aVersao com valor inválido."}};
  for (const Caso& k : casos) EXPECT_EQ(Mensagem([&] { a.c.AtualizarVersao(k.versao, {}); }), k.espera) << k.versao;
  // The version is checked before anything is sent, so a bad one never reaches the updater.
  EXPECT_TRUE(atualizador.Requests().empty());
  EXPECT_TRUE(a.c.AtualizarVersao("10.1.79.1044", {TvizNFCe::auNFCeNaoAtualizarRTMs}));
  auto r = atualizador.LastRequest();
  EXPECT_EQ(r.Params.at("versao"), "10.1.79.1044");
  EXPECT_EQ(r.Params.at("tipo"), "NFCE");
  EXPECT_EQ(r.Params.at("pastaInis"), a.tmp.Path());
  EXPECT_EQ(r.Params.at("pastaTemplates"), a.tmp.Path() + "Templates/");
  // Options travel as 1 or 0, and those not asked for are sent as 0 and not left out.
  EXPECT_EQ(r.Params.at("reiniciarAplicacao"), "0");
  EXPECT_EQ(r.Params.at("naoAtualizarRTMs"), "1");
  EXPECT_EQ(r.Params.at("naoMostrarProgresso"), "0");
  // Templates never set: the default folder is checked, and no line names it.
  a.c.SetDiretorioTemplates("");
  EXPECT_TRUE(a.c.AtualizarVersao("10.1.79.1044", {}));
  // An empty folder setting drops the parameter altogether; it is not sent with an empty value.
  EXPECT_EQ(atualizador.LastRequest().Params.count("pastaTemplates"), 0u);
  atualizador.Reply("GET", "/atualizar", peers::PeerReply{200, "", "text/plain", {}, 0});
  // The status is still 200, so the result depends on the body: an empty answer means the update
  // was not accepted.
  EXPECT_FALSE(a.c.AtualizarVersao("10.1.79.1044", {}));
  a.c.Ambiente = akProducao;
  // In production the production server list must exist before the updater is asked, so its
  // absence is reported by full path.
  fs::remove(a.tmp.Path() + "nfceServidoresProd.ini");
  EXPECT_EQ(Mensagem([&] { a.c.AtualizarVersao("10.1.79.1044", {}); }),
            "Caminho do arquivo de servidor de Produção inválido. " + a.tmp.Path() + "nfceServidoresProd.ini");
  a.c.UrlAtualizador = "http://exemplo.com.br/atualizar";
  // Back to homologation, because the production list was removed above and its absence could be
  // reported in place of the address.
  a.c.Ambiente = akHomologacao;
  EXPECT_EQ(Mensagem([&] { a.c.AtualizarVersao("10.1.79.1044", {}); }),
            "O atualizador local deve estar neste computador (127.0.0.1): http://exemplo.com.br/atualizar");
}

}  // namespace

namespace {

// The certificate operations the component publishes, and the log and Base64 helpers (they were
// missing from the NFC-e component; the code is the CT-e and MDF-e components' own).
TEST(NFCeConfig, CertificateLogAndBase64Operations) {
  nfceteste::Ambiente a;
  EXPECT_EQ(Mensagem([&] { a.c.ListarCertificados(nullptr); }), "A lista do certificado não foi instanciada. ");
  // The name comes back with the CNPJ of the company after a colon, as it stands in the
  // certificate.
  EXPECT_EQ(a.c.GetNomeCertificadoViaCaminho(a.certs.companyPfx, "1234"), "EMPRESA TESTE LTDA:12345678000195");
  try {
    a.c.GetNomeCertificadoViaCaminho(a.certs.companyPfx, "errada");
    ADD_FAILURE() << "wrong password";
  } catch (const EvizCertStoreException&) {
  }
  EXPECT_GT(a.c.GetVencimentoCertificado(), rtl::Now());
  // The text is encoded as UTF-8: ç takes two bytes, which makes 9 bytes and exactly 12 characters
  // without padding. In a one-byte encoding it would be 8 bytes and end in an equals sign.
  EXPECT_EQ(a.c.EncodeBase64("<a>ç</a>"), "PGE+w6c8L2E+");
  EXPECT_EQ(a.c.DecodeBase64("PGE+w6c8L2E+"), "<a>ç</a>");
  fs::create_directories(a.c.DiretorioLog());
  { std::ofstream(a.c.DiretorioLog() + "1-sta.xml") << "<retConsStatServ/>"; }
  // A log can be asked for by its bare name or by its full path inside the log folder.
  EXPECT_EQ(a.c.LerLog("1-sta.xml"), "<retConsStatServ/>");
  EXPECT_EQ(a.c.LerLog(a.c.DiretorioLog() + "1-sta.xml"), "<retConsStatServ/>");
  a.tmp.Write("fora.xml", "segredo");
  // A path elsewhere, a path that begins with the log folder but climbs out of it, and a name that
  // does not exist all get the same message, so the answer does not reveal whether a file outside
  // the folder exists.
  for (const std::string& fora : {a.tmp.Path() + "fora.xml", a.c.DiretorioLog() + "../fora.xml", std::string("nada.xml")})
    EXPECT_EQ(Mensagem([&] { a.c.LerLog(fora); }), "Arquivo de log não encontrado na pasta de log: " + fora);
}

// The certificate check refuses a certificate its authority revoked once the revocation list is
// configured (it passed before), and one the configured authorities did not issue.
TEST(NFCeConfig, TheCertificateCheckFollowsTheChainAndTheRevocationList) {
  nfceteste::Ambiente a;
  a.c.CaminhoCertificado = a.certs.revokedPfx;
  // With neither authorities nor a revocation list configured, the revoked certificate still
  // passes; the settings below are added one at a time to show which of them changes the result.
  EXPECT_EQ(Mensagem([&] { a.c.ChecarCertificado(); }), "");
  a.c.ArquivoCACertificado = a.certs.caPem;
  // The chain alone is in order, since revocation is known only from the list.
  EXPECT_EQ(Mensagem([&] { a.c.ChecarCertificado(); }), "");
  a.c.ArquivoListaRevogacao = a.certs.crlPem;
  EXPECT_EQ(Mensagem([&] { a.c.ChecarCertificado(); }), "O certificado digital foi revogado.");
  a.c.CaminhoCertificado = a.certs.companyPfx;
  // The list stays configured and this certificate passes, so only the certificates named in it
  // are refused.
  EXPECT_EQ(Mensagem([&] { a.c.ChecarCertificado(); }), "");
  a.c.CaminhoCertificado = a.certs.expiredPfx;
  EXPECT_NE(Mensagem([&] { a.c.ChecarCertificado(); }).find("vencido"), std::string::npos);
  // Another authority's certificate is not trusted.
  const auto outra = crypto::WriteTestCertificates(crypto::MakeTestCertificates("1234"), a.tmp.Path() + "outra");
  a.c.CaminhoCertificado = outra.companyPfx;
  EXPECT_NE(Mensagem([&] { a.c.ChecarCertificado(); }).find("O certificado digital não é confiável"), std::string::npos);
  // The revocation list is still set. Without the authorities file the check stops at this setting
  // and does not silently skip the list.
  a.c.ArquivoCACertificado.clear();
  EXPECT_EQ(Mensagem([&] { a.c.ChecarCertificado(); }),
            "A lista de revogação de certificados exige o arquivo das autoridades certificadoras do certificado.");
}

}  // namespace
