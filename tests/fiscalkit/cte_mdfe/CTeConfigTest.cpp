// The CT-e component's settings: states, folders, server lists by mode and environment, the exchange
// log, and the configuration store with its protected secrets and checks.
#include <gtest/gtest.h>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "tests/fiscalkit/foundation/TempDir.h"

using namespace vizCTe;
using namespace vizCTeUtils;

namespace {

// Runs f and returns the message of the E it throws. E is named by the caller and F is deduced. An
// exception of an unrelated type is not caught and fails the test, and "(nada)" matches none of
// the expected messages when nothing is thrown.
template <class E, class F>
std::string Falha(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "(nada)";
}

TEST(CTeBase, StatesAndDefaults) {
  // The folder is created before the component, which is never told about it and yet is expected
  // to resolve its default paths there. Keep this order in the other tests too.
  TempDir tmp;
  TvizCTe c;
  EXPECT_EQ(c.Local(), "SP");
  EXPECT_EQ(c.GetLocalCode(), "35");
  EXPECT_EQ(c.LocalList().Count(), 27);
  EXPECT_EQ(c.VersaoManual(), vm300);
  EXPECT_EQ(c.VersaoManualCustom, vm300);
  EXPECT_EQ(c.DacteSettings().VersaoManual, "3.00");
  EXPECT_EQ(c.TipoCertificado, vizCodes::ckFile);
  EXPECT_EQ(c.MappingFileName(), "MappingCTe.txt");
  EXPECT_EQ(c.MappingFileNameCCe(), tmp.Path() + "Esquemas/3.00/MappingCCeCTe.txt");
  c.SetUF("rs");
  EXPECT_EQ(c.UF(), "rs");  // kept as written
  // The state is looked up without regard to case, although UF keeps the spelling it was given.
  EXPECT_EQ(c.GetLocalCode(), "43");
  EXPECT_EQ(c.ObterCodigoUF("to"), 17);
  EXPECT_EQ(Falha<EvizCTeException>([&] { c.SetUF("XX"); }), "Valor inválido para Local: XX");
  // A refused state leaves the previous one in force, and the template path checked at the end
  // still relies on "rs".
  EXPECT_EQ(c.UF(), "rs");
  EXPECT_EQ(Falha<EvizCTeException>([&] { c.ObterCodigoUF("AN"); }), "UF não encontrada");
  // Folders resolve against the host folder; an existing one reads back as itself.
  tmp.Write("modelos/x.txt", "");
  c.SetDiretorioTemplates("modelos");
  EXPECT_EQ(c.DiretorioTemplates(), tmp.Path() + "modelos/");
  EXPECT_EQ(c.AllowedElementsFile(), tmp.Path() + "modelos/elementospermitidos.bin");
  // A path that neither exists nor ends in a separator loses its last part: "naoexiste/Templates"
  // reads back as "naoexiste/". The existing "modelos" above is kept whole.
  c.SetDiretorioTemplates(tmp.Path() + "naoexiste/Templates");
  EXPECT_EQ(c.DiretorioTemplates(), tmp.Path() + "naoexiste/");
  // From here on the version selects the folders: the schemas move to 4.00, and the missing
  // template is reported under 4.00 and the state still set.
  c.SetVersaoManual(vm400);
  EXPECT_EQ(c.GetDiretorioEsquemasVersao(true), tmp.Path() + "Esquemas/4.00/SIMP/");
  EXPECT_NE(c.LoadTemplate("status.xml").find("<consStatServCTe"), std::string::npos);
  EXPECT_EQ(Falha<EvizCTeTemplateNotFoundException>([&] { c.LoadTemplate("nada.xml"); }),
            "Arquivo de template não encontrado: 4.00\\rs\\nada.xml");
}

TEST(CTeBase, ServiceAddressByModeAndEnvironment) {
  TempDir tmp;
  // Only the homologation list is written. Each section has a different address, so the URL
  // returned shows which section was read.
  tmp.Write("cteServidoresHom.ini",
            "[SP]\nCteStatusServicoV4=https://hom.sp/status\n[SVCRS]\n"
            "CteStatusServicoV4=https://hom.svrs/status\n[SVCSP]\nCteStatusServicoV4=https://hom.svsp/status\n");
  TvizCTe c;
  struct Caso {
    TModoOperacao modo;
    std::string url;
  };
  // Normal and EPEC use the state's own section, and the two SVC modes use the section of their
  // authority. FSDA and NFF have no address here, which the empty url marks as an expected
  // failure.
  for (const Caso& k : {Caso{moNormal, "https://hom.sp/status"}, Caso{moEPEC, "https://hom.sp/status"},
                        Caso{moSVCRS, "https://hom.svrs/status"}, Caso{moSVCSP, "https://hom.svsp/status"},
                        Caso{moFSDA, ""}, Caso{moNFF, ""}}) {
    c.SetModoOperacao(k.modo);
    if (k.url.empty())
      EXPECT_EQ(Falha<EvizCTeAddressException>([&] { c.GetWSAddress("CteStatusServicoV4"); }),
                "Servidor para CteStatusServicoV4 não definido no arquivo: " + tmp.Path() + "cteServidoresHom.ini")
          << k.modo;
    else EXPECT_EQ(c.GetWSAddress("CteStatusServicoV4"), k.url) << k.modo;
  }
  c.SetModoOperacao(moNormal);
  c.Ambiente = akProducao;
  // Changing the environment is enough to select the other list, and its absence is reported as a
  // missing file, not as a missing address.
  EXPECT_EQ(Falha<EvizCTeFileNotFoundException>([&] { c.ServersIni(); }),
            "O arquivo de servidores informado não existe: " + tmp.Path() + "cteServidoresProd.ini");
  // A mode change gives each list its folder and standard name, and keeps a list of another name.
  tmp.Write("listas/cteServidoresHom-antigo.ini", "");
  c.SetArquivoServidoresHom(tmp.Path() + "listas/cteServidoresHom-antigo.ini");
  c.SetArquivoServidoresProd(tmp.Path() + "listas/servidores-producao.ini");
  c.SetModoOperacao(moSVCSP);
  // "cteServidoresHom-antigo.ini" becomes "cteServidoresHom.ini" in the same folder, while
  // "servidores-producao.ini" has a name of its own and is left alone.
  EXPECT_EQ(c.ArquivoServidoresHom(), tmp.Path() + "listas/cteServidoresHom.ini");
  EXPECT_EQ(c.ArquivoServidoresProd(), tmp.Path() + "listas/servidores-producao.ini");
}

TEST(CTeBase, LogRecordsRequestsAndAnswersApart) {
  TempDir tmp;
  TvizCTe c;
  std::vector<std::string> avisos, conteudos;
  c.OnLog = [&](const std::string&, const std::string&, const std::string& f) { avisos.push_back(f); };
  c.OnLogContent = [&](const std::string&, const std::string&, const std::string&, const std::string& x) {
    conteudos.push_back(x);
  };
  const std::string ped = c.Log("<a/>\n<b/>", "ped-sta", "1");
  // The file name is built as number, hyphen, kind. The single "\n" in the text is stored as CRLF,
  // and a final CRLF is added.
  EXPECT_EQ(ped, tmp.Path() + "Log/1-ped-sta.xml");
  EXPECT_EQ(tmp.Read("Log/1-ped-sta.xml"), "<a/>\r\n<b/>\r\n");
  c.Log("<r/>", "sta", "1");
  // Logging the answer must not disturb the path remembered for the request: "ped-sta" counts as
  // sent and "sta" as received.
  EXPECT_EQ(c.UltimoLogEnvio, ped);
  EXPECT_EQ(c.UltimoLogRetorno, tmp.Path() + "Log/1-sta.xml");
  c.SalvarLogsEmDisco = false;
  c.Log("<r/>", "sit", "2");
  // With disk logging off the remembered name has no folder, and nothing is written under it.
  EXPECT_EQ(c.UltimoLogRetorno, "2-sit.xml");
  EXPECT_EQ(tmp.Read("Log/2-sit.xml"), "");
  // Three calls to Log give three notices, so the one that wrote no file still reached both
  // callbacks.
  EXPECT_EQ(avisos.size(), 3u);
  EXPECT_EQ(conteudos.back(), "<r/>");
  // Validation switched off clears the errors and checks nothing.
  c.ErrosValidador().Add("velho");
  c.ValidarXML("não é xml", "");
  EXPECT_EQ(c.ErrosValidador().Count(), 0);
}

TEST(CTeConfig, StoreRoundTripProtectsSecrets) {
  TempDir tmp;
  TvizCTe a;
  // The same key has to be set on the component that loads the store, or the secrets could not be
  // recovered.
  a.ChaveCriptografia = "k1";
  a.SetUF("PR");
  a.CNPJ = "12345678000195";
  a.CaminhoCertificado = tmp.Path() + "cert.pfx";
  a.SenhaCertificado = "segredo-cert";
  a.Senha = "segredo-proxy";
  a.PinCode = "9876";
  a.Proxy = "proxy:3128";
  a.Usuario = "usuario";
  a.TimeOut = 4321;
  a.Ambiente = akProducao;
  a.SetVersaoManual(vm400);
  a.SetModoOperacao(moSVCRS);
  a.ValidarEsquemaAntesEnvio = true;
  a.AtualizarArquivoServidores = false;
  a.AnexarDactePDF = false;
  // Many of these values differ from the defaults on purpose, such as 250 against 500 here. A
  // setting that was not stored or not read back would otherwise pass unnoticed.
  a.MaxSizeLoteEnvio = 250;
  a.HttpLibs = "x";
  a.EmailSettings().Senha = "segredo-mail";
  a.EmailSettings().Porta = 587;
  a.EmailSettings().UseTLS = vizCodes::utUseExplicitTLS;
  a.DacteSettings().QtdeCopias = 2;
  a.DacteSettings().LogotipoEmitente = "logo.png";
  a.TipoCertificado = vizCodes::ckSmartCard;
  a.ArquivoListaRevogacaoServidor = "certs/sefaz.crl";
  a.SaveConfig(tmp.Path() + "cteConfig.ini");
  const std::string texto = tmp.Read("cteConfig.ini");
  // The search covers the whole file, so none of these strings may be used as the value of an
  // unprotected setting above.
  for (const char* segredo : {"segredo-cert", "segredo-proxy", "segredo-mail", "9876"})
    EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;
  EXPECT_NE(texto.find("Repositorio=SMART_CARD_USER_STORE"), std::string::npos);
  EXPECT_NE(texto.find("Ambiente=1"), std::string::npos);

  // A second component is used so that the values checked can only have come from the file.
  TvizCTe b;
  b.ChaveCriptografia = "k1";
  b.LoadConfig(tmp.Path() + "cteConfig.ini");
  EXPECT_EQ(b.UF(), "PR");
  EXPECT_EQ(b.ArquivoListaRevogacaoServidor, "certs/sefaz.crl");
  EXPECT_EQ(b.CNPJ, a.CNPJ);
  EXPECT_EQ(b.SenhaCertificado, "segredo-cert");
  EXPECT_EQ(b.Senha, "segredo-proxy");
  EXPECT_EQ(b.PinCode, "9876");
  EXPECT_EQ(b.EmailSettings().Senha, "segredo-mail");
  EXPECT_EQ(b.EmailSettings().Porta, 587);
  EXPECT_EQ(b.EmailSettings().UseTLS, vizCodes::utUseExplicitTLS);
  EXPECT_EQ(b.Proxy, "proxy:3128");
  EXPECT_EQ(b.TimeOut, 4321);
  EXPECT_EQ(b.Ambiente, akProducao);
  EXPECT_EQ(b.VersaoManual(), vm400);
  EXPECT_EQ(b.ModoOperacao(), moSVCRS);
  EXPECT_TRUE(b.ValidarEsquemaAntesEnvio);
  EXPECT_FALSE(b.AtualizarArquivoServidores);
  EXPECT_FALSE(b.AnexarDactePDF);
  EXPECT_EQ(b.MaxSizeLoteEnvio, 250);
  EXPECT_EQ(b.HttpLibs, "x");
  EXPECT_EQ(b.DacteSettings().QtdeCopias, 2);
  EXPECT_EQ(b.DacteSettings().LogotipoEmitente, "logo.png");
  EXPECT_EQ(b.TipoCertificado, vizCodes::ckFile);  // the store kind is written, never read
  EXPECT_EQ(b.ArquivoServidoresProd(), a.ArquivoServidoresProd());

  // A store written before protection existed is read as it stands.
  tmp.Write("antigo.ini", "[CTE]\nSenhaCertificado=plana\nPinCode=1234\n[MAIL]\nSenha=mail\n");
  TvizCTe c;
  // No key is set on this component, because plain values need none.
  c.LoadConfig(tmp.Path() + "antigo.ini");
  EXPECT_EQ(c.SenhaCertificado, "plana");
  EXPECT_EQ(c.PinCode, "1234");
  EXPECT_EQ(c.EmailSettings().Senha, "mail");
}

TEST(CTeConfig, StoreDefaultsAndRefusals) {
  TempDir tmp;
  {
    // The file exists but has no section that the component reads, so each value below is the
    // default that applies when its entry is absent.
    tmp.Write("vazio.ini", "[OUTRA]\nx=1\n");
    TvizCTe c;
    c.LoadConfig(tmp.Path() + "vazio.ini");
    EXPECT_EQ(c.UF(), "SP");
    EXPECT_EQ(c.Ambiente, akHomologacao);
    EXPECT_EQ(c.VersaoManual(), vm300);
    EXPECT_EQ(c.ModoOperacao(), moNormal);
    EXPECT_EQ(c.MaxSizeLoteEnvio, 500);
    EXPECT_TRUE(c.AtualizarArquivoServidores);
    EXPECT_EQ(c.EmailSettings().TimeOut, 30000);
    EXPECT_EQ(c.EmailSettings().QtdeTentativas, 3);
    EXPECT_EQ(c.EmailSettings().UseTLS, vizCodes::utUseRequireTLS);
    EXPECT_EQ(c.DacteSettings().LineDelimiter, "|");
  }
  struct Caso {
    std::string ini, mensagem;
  };
  // Loading puts this text before the reason. The UF row shows the same message that SetUF("XX")
  // gives when called directly.
  const std::string carga = "Erro ao carregar configurações: ";
  for (const Caso& k : {
           // The mode is accepted in lower case. An empty message marks the row that must load
           // without error.
           Caso{"ModoOperacao=svcrs", ""},
           Caso{"ModoOperacao=CONTINGENCIA",
                carga + "Modo de Operação informado: CONTINGENCIA não é suportado. \rUtilize: NORMAL, FSDA, SVCRS, "
                        "SVCSP ou EPEC"},
           Caso{"VersaoManual=2.00",
                carga + "Versão do Manual informada: 2.00 não é suportada. \rUtilize: 3.00 ou 3.00a ou 4.00"},
           Caso{"UF=XX", carga + "Valor inválido para Local: XX"},
       }) {
    tmp.Write("c.ini", "[CTE]\n" + k.ini + "\n");
    // A new component for each row keeps a refused load from affecting the next.
    TvizCTe c;
    if (k.mensagem.empty()) {
      c.LoadConfig(tmp.Path() + "c.ini");
      EXPECT_EQ(c.ModoOperacao(), moSVCRS);
    } else {
      EXPECT_EQ(Falha<EvizCTeException>([&] { c.LoadConfig(tmp.Path() + "c.ini"); }), k.mensagem) << k.ini;
    }
  }
  TvizCTe c;
  EXPECT_EQ(Falha<EvizCTeException>([&] { c.LoadConfig(tmp.Path() + "falta/nada.ini"); }),
            "Arquivo " + tmp.Path() + "cteConfig.ini não foi encontrado");
  // The cast states that the overload taking an ini object is meant, not the one taking a file
  // name.
  EXPECT_EQ(Falha<EvizCTeException>([&] { c.LoadConfig(static_cast<rtl::TMemIniFile*>(nullptr)); }),
            "O parâmetro não pode ser nil para reaizar o LoadConfig");
  // The caller's object is read and stays the caller's.
  rtl::TMemIniFile proprio("");
  proprio.WriteString("CTE", "CNPJ", "11222333000181");
  c.LoadConfig(&proprio);
  EXPECT_EQ(c.CNPJ, "11222333000181");
  EXPECT_EQ(proprio.ReadString("CTE", "CNPJ", ""), "11222333000181");
}

TEST(CTeConfig, CheckConfigAndEmailChecks) {
  TempDir tmp;
  TvizCTe c;
  struct Caso {
    std::function<void(TvizCTe&)> ajuste;
    std::string mensagem;
  };
  // The cases share one component and depend on their order: each adjustment mends the previous
  // failure so that the next check is reached. An empty CNPJ is refused first, then one of 11
  // digits; with 14 digits the check gets as far as the missing homologation list.
  for (const Caso& k : {
           Caso{[](TvizCTe&) {}, "O campo CNPJ está vazio."},
           Caso{[](TvizCTe& x) { x.CNPJ = "12345678901"; }, "O CNPJ não possui 14 dígitos. 12345678901"},
           Caso{[](TvizCTe& x) { x.CNPJ = "12345678000195"; },
                "Caminho dos servidores de Homologação inválido. " + tmp.Path() + "cteServidoresHom.ini"},
       }) {
    k.ajuste(c);
    EXPECT_EQ(Falha<EvizCTeException>([&] { c.CheckConfig(); }), k.mensagem);
  }
  // An empty list is enough, since the check only gets past it to the production list once the
  // file exists.
  tmp.Write("cteServidoresHom.ini", "");
  EXPECT_EQ(Falha<EvizCTeFileNotFoundException>([&] { c.CheckConfig(); }),
            "Caminho dos servidores de Produção inválido. " + tmp.Path() + "cteServidoresProd.ini");
  tmp.Write("cteServidoresProd.ini", "");
  // Both lists are in place by now, so the batch size is the check that remains. 0 is refused, and
  // 1 is the smallest value accepted.
  c.MaxSizeLoteEnvio = 0;
  EXPECT_EQ(Falha<EvizCTeCheckParams>([&] { c.CheckConfig(); }),
            "O tamanho máximo para o lote está com valor menor que um.");
  c.MaxSizeLoteEnvio = 1;
  // Must not throw: an exception here would fail the test.
  c.CheckConfig();

  auto& m = c.EmailSettings();
  m.ServidorSmtp = "smtp";
  m.Porta = 25;
  // Naming a user without a password is what the check refuses. Server, port, subject and text are
  // filled in so that they are not reported instead.
  m.Usuario = "u";
  m.Assunto = "assunto";
  m.Mensagem = "mensagem";
  EXPECT_EQ(c.TestarEmailConfig(),
            "Erro ao testar configurações de email: O campo \"Senha\" da configuração de e-mail está vazio.");
  // The configured subject and text must still be there after the trial, even when it fails.
  EXPECT_EQ(m.Assunto, "assunto");
  EXPECT_EQ(m.Mensagem, "mensagem");
}

}  // namespace
