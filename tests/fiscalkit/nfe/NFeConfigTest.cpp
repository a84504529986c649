#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

using namespace vizNFe;
using namespace vizNFeUtils;

namespace {

TEST(NFeConfig, NewComponentDefaults) {
  TempDir tmp;
  TvizNFe c;
  EXPECT_EQ(c.VersaoManual(), vm60);
  EXPECT_EQ(c.Ambiente, akHomologacao);
  EXPECT_EQ(c.ModoOperacao, moNormal);
  EXPECT_EQ(c.MaxSizeLoteEnvio, 500);
  EXPECT_TRUE(c.AnexarDanfePDF);
  EXPECT_TRUE(c.AtualizarArquivoServidores);
  EXPECT_TRUE(c.SalvarLogsEmDisco);
  c.SetUF("sp");
  EXPECT_EQ(c.UF(), "SP");
  c.SetUF("AN");
  try {
    c.SetUF("XX");
    FAIL();
  } catch (const EvizCheckParams& e) {
    EXPECT_STREQ(e.what(), "a sigla da UF XX, é inválida.");
  }
  EXPECT_EQ(c.ObterCodigoUF("rs"), 43);
  EXPECT_THROW(c.ObterCodigoUF("an"), EvizNFeException);
  // Template and schema folders follow the manual version.
  tmp.Write("Templates/vm40/x.txt", "");
  c.SetDiretorioTemplates(tmp.Path() + "Templates/vm40/");
  EXPECT_EQ(c.DiretorioTemplates(), tmp.Path() + "Templates/vm60/");
}

// Every property of the tables comes back after SaveConfig + LoadConfig; secrets are not in the
// file as written, and plain values written before protection are still read.
TEST(NFeConfig, StoreRoundTripProtectsSecrets) {
  TempDir tmp;
  TvizNFe a;
  a.ChaveCriptografia = "k1";
  a.SetUF("rs");
  a.CNPJ = "12345678000195";
  a.CaminhoCertificado = tmp.Path() + "cert.pfx";
  a.SenhaCertificado = "segredo-cert";
  a.Senha = "segredo-proxy";
  a.PinCode = "9876";
  a.TipoCertificado = ckSmartCard;
  a.Proxy = "proxy:3128";
  a.Usuario = "usuario";
  a.TimeOut = 4321;
  a.Ambiente = akProducao;
  a.ModoOperacao = moSVCRS;
  a.SetVersaoManual(vm50a);
  a.ValidarEsquemaAntesEnvio = true;
  a.AtualizarArquivoServidores = false;
  a.AnexarDanfePDF = false;
  a.IdCSRT = "01";
  a.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  a.MaxSizeLoteEnvio = 321;
  a.ArquivoCAConfiavel = "/etc/ca.pem";
  a.ArquivoCACertificado = "certs/ac.pem";
  a.ArquivoListaRevogacao = "certs/ac.crl";
  a.ArquivoListaRevogacaoServidor = "certs/sefaz.crl";
  a.EmailSettings().ServidorSmtp = "smtp.exemplo.com.br";
  a.EmailSettings().Senha = "segredo-mail";
  a.EmailSettings().Porta = 587;
  a.EmailSettings().UseTLS = utUseExplicitTLS;
  a.DanfeSettings().QtdeCopias = 3;
  a.DanfeSettings().ImprimirFrenteVerso = fvHorizontal;
  a.DanfeSimplificado = true;
  a.SaveConfig(tmp.Path() + "nfeConfig.ini");
  const std::string texto = tmp.Read("nfeConfig.ini");
  for (const char* segredo : {"segredo-cert", "segredo-proxy", "9876", "segredo-mail", "G8063VRT"})
    EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;

  TvizNFe b;
  b.ChaveCriptografia = "k1";
  b.LoadConfig(tmp.Path() + "nfeConfig.ini");
  EXPECT_EQ(b.UF(), "RS");
  EXPECT_EQ(b.CNPJ, a.CNPJ);
  EXPECT_EQ(b.SenhaCertificado, "segredo-cert");
  EXPECT_EQ(b.Senha, "segredo-proxy");
  EXPECT_EQ(b.PinCode, "9876");
  EXPECT_EQ(b.CSRT, a.CSRT);
  EXPECT_EQ(b.TipoCertificado, ckSmartCard);
  EXPECT_EQ(b.Proxy, "proxy:3128");
  EXPECT_EQ(b.TimeOut, 4321);
  EXPECT_EQ(b.Ambiente, akProducao);
  EXPECT_EQ(b.ModoOperacao, moSVCRS);
  EXPECT_EQ(b.VersaoManual(), vm50a);
  EXPECT_TRUE(b.ValidarEsquemaAntesEnvio);
  EXPECT_FALSE(b.AtualizarArquivoServidores);
  EXPECT_FALSE(b.AnexarDanfePDF);
  EXPECT_EQ(b.MaxSizeLoteEnvio, 321);
  EXPECT_EQ(b.ArquivoCAConfiavel, "/etc/ca.pem");
  EXPECT_EQ(b.ArquivoCACertificado, "certs/ac.pem");
  EXPECT_EQ(b.ArquivoListaRevogacao, "certs/ac.crl");
  EXPECT_EQ(b.ArquivoListaRevogacaoServidor, "certs/sefaz.crl");
  EXPECT_EQ(b.EmailSettings().Senha, "segredo-mail");
  EXPECT_EQ(b.EmailSettings().Porta, 587);
  EXPECT_EQ(b.EmailSettings().UseTLS, utUseExplicitTLS);
  EXPECT_EQ(b.DanfeSettings().QtdeCopias, 3);
  EXPECT_EQ(b.DanfeSettings().ImprimirFrenteVerso, fvHorizontal);
  EXPECT_TRUE(b.DanfeSimplificado);

  // A store written before protection: plain values are read as they are.
  tmp.Write("antigo.ini",
            "[NFE]\r\nSenhaCertificado=plana\r\nPinCode=1111\r\nTipoCertificado=SMARTCARD\r\n[MAIL]\r\nSenha=mail\r\n");
  TvizNFe c;
  c.LoadConfig(tmp.Path() + "antigo.ini");
  EXPECT_EQ(c.SenhaCertificado, "plana");
  EXPECT_EQ(c.PinCode, "1111");
  EXPECT_EQ(c.EmailSettings().Senha, "mail");
}

TEST(NFeConfig, LoadingNeverWritesTheStore) {
  TempDir tmp;
  const std::string conteudo = "[NFE]\r\nTipoCertificado=FILE\r\nPinCode=1234\r\n";
  tmp.Write("nfeConfig.ini", conteudo);
  TvizNFe c;
  c.LoadConfig("");
  EXPECT_EQ(tmp.Read("nfeConfig.ini"), conteudo);
  EXPECT_EQ(c.PinCode, "1234");
  EXPECT_EQ(c.TipoCertificado, ckFile);
  // Fault mended: saving a store of a file certificate wrote its PinCode empty; it is kept as saved.
  c.SaveConfig("");
  TvizNFe d;
  d.LoadConfig("");
  EXPECT_EQ(d.PinCode, "1234");
  EXPECT_EQ(d.TipoCertificado, ckFile);
}

TEST(NFeConfig, StoreKeysAndRefusals) {
  TempDir tmp;
  struct Caso {
    std::string linhas;
    std::string erro;  // empty: loads
  };
  const Caso casos[] = {
      {"Ambiente=1\r\nModoOperacao=svcan", ""},
      {"", ""},
      {"ModoOperacao=XYZ",
       "Erro ao carregar configurações: Modo Operação informado: XYZ não é suportado. \rUtilize: Normal, EPEC, SVCAN "
       "ou SVCRS"},
      {"UF=ZZ", "Erro ao carregar configurações: a sigla da UF ZZ, é inválida."},
      {"VersaoManual=7.0", "Erro ao carregar configurações: "},
  };
  for (const auto& caso : casos) {
    tmp.Write("c.ini", "[NFE]\r\n" + caso.linhas + "\r\n");
    TvizNFe c;
    try {
      c.LoadConfig(tmp.Path() + "c.ini");
      EXPECT_TRUE(caso.erro.empty()) << caso.linhas;
      if (caso.linhas.empty()) {
        EXPECT_EQ(c.Ambiente, akHomologacao);
        EXPECT_EQ(c.UF(), "SP");
      } else {
        EXPECT_EQ(c.Ambiente, akProducao);
        EXPECT_EQ(c.ModoOperacao, moSVCAN);
      }
    } catch (const EvizNFeConfigException& e) {
      EXPECT_EQ(std::string(e.what()).rfind(caso.erro, 0), 0u) << e.what();
      EXPECT_FALSE(caso.erro.empty()) << caso.linhas;
    }
  }
  TvizNFe c;
  try {
    c.LoadConfig(tmp.Path() + "falta.ini");
    FAIL();
  } catch (const EvizConfigINIException& e) {
    EXPECT_EQ(std::string(e.what()), "Arquivo " + tmp.Path() + "falta.ini não foi encontrado");
  }
  EXPECT_THROW(c.LoadConfig(static_cast<rtl::TMemIniFile*>(nullptr)), EvizConfigINIException);
}

TEST(NFeConfig, CheckConfigInOrder) {
  nfeteste::Ambiente amb;
  amb.tmp.Write("nfeServidoresHom.ini", "[SP]\r\n");
  auto c = amb.NovoComponente();
  c->CNPJ = "123456789012";
  try {
    c->CheckConfig();
    FAIL();
  } catch (const EvizNFeException& e) {
    EXPECT_STREQ(e.what(), "CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF. 123456789012");
  }
  c->CNPJ = "12345678000195";
  EXPECT_NO_THROW(c->CheckConfig()) << "a missing production list is fine in homologation";
  c->Ambiente = akProducao;
  EXPECT_THROW(c->CheckConfig(), EvizNFeException);
  c->Ambiente = akHomologacao;
  c->MaxSizeLoteEnvio = 0;
  EXPECT_THROW(c->CheckConfig(), EvizNFeCheckParams);
}

// The folder getters inside one operation check each folder once; the operation's end forgets the
// answers, so a folder removed between two operations is made again, and a value set meanwhile is
// worked out anew.
TEST(NFeConfig, FoldersAreCheckedOncePerOperationAndAgainAfterIt) {
  namespace fs = std::filesystem;
  TempDir tmp;
  TvizNFe c;
  const std::string logErro = c.DiretorioLogErro();
  EXPECT_EQ(logErro, tmp.Path() + "LogErro/");
  ASSERT_TRUE(fs::is_directory(logErro));

  // Outside an operation every get checks: the removed folder is made again at once.
  fs::remove_all(logErro);
  EXPECT_EQ(c.DiretorioLogErro(), logErro);
  EXPECT_TRUE(fs::is_directory(logErro));

  {
    const TvizCustomNFe::TOperacaoPastas operacao(c);
    EXPECT_EQ(c.DiretorioLogErro(), logErro);
    fs::remove_all(logErro);
    // The same operation keeps its answer (the folder is not looked at again)...
    EXPECT_EQ(c.DiretorioLogErro(), logErro);
    EXPECT_FALSE(fs::exists(logErro));
    // ...but a value set meanwhile is worked out at once.
    fs::create_directories(tmp.Path() + "outro-log/");
    c.SetDiretorioLog(tmp.Path() + "outro-log");
    EXPECT_EQ(c.DiretorioLog(), tmp.Path() + "outro-log/");
    c.SetVersaoManual(vm50);
    EXPECT_EQ(c.DiretorioTemplates(), tmp.Path() + "Templates/vm50/");
    {
      // A nested operation shares the outer one's answers and forgets nothing when it ends.
      const TvizCustomNFe::TOperacaoPastas interna(c);
    }
    EXPECT_EQ(c.DiretorioLogErro(), logErro);
  }
  // The next operation checks again: the folder removed is made again.
  fs::remove_all(logErro);
  {
    const TvizCustomNFe::TOperacaoPastas operacao(c);
    EXPECT_EQ(c.DiretorioLogErro(), logErro);
    EXPECT_TRUE(fs::is_directory(logErro));
  }
  // A real operation of the component, after the folder went away once more.
  fs::remove_all(logErro);
  EXPECT_THROW(c.ConverterLoteParaXml("", vizNFeModel::lkTXTDataSet, pl_009o, false), std::exception);
  EXPECT_TRUE(fs::is_directory(logErro));
}

// A folder worked out in an earlier operation is kept only while nothing it came from changed:
// each case changes one of them between two operations and the next get follows it.
TEST(NFeConfig, FolderKeptFromAnEarlierOperationFollowsWhatItCameFrom) {
  namespace fs = std::filesystem;
  struct Caso {
    const char* nome;
    std::function<void(TvizNFe&, const std::string&)> mudar;
    std::function<std::string(TvizNFe&)> pasta;
    std::string esperada;  // under the test's folder
  };
  const std::vector<Caso> casos = {
      {"working folder of the error log's default",
       [](TvizNFe&, const std::string& t) { vizPaths::SetWorkDir(t + "trabalho/"); },
       [](TvizNFe& c) { return c.DiretorioLogErro(); }, "trabalho/LogErro/"},
      {"working folder of the log's default",
       [](TvizNFe&, const std::string& t) {
         fs::create_directories(t + "trabalho/Log/");
         vizPaths::SetWorkDir(t + "trabalho/");
       },
       [](TvizNFe& c) { return c.DiretorioLog(); }, "trabalho/Log/"},
      {"host folder under a relative value",
       [](TvizNFe&, const std::string& t) {
         fs::create_directories(t + "outro/Templates/");
         vizPaths::SetHostDir(t + "outro/");
       },
       [](TvizNFe& c) { return c.DiretorioTemplates(); }, "outro/Templates/vm60/"},
      {"drive mapped under a drive-letter value",
       [](TvizNFe&, const std::string& t) {
         fs::create_directories(t + "unidade2/Esquemas/vm60/");
         vizPaths::SetDriveRoot('K', t + "unidade2/");
       },
       [](TvizNFe& c) { return c.DiretorioEsquemas(); }, "unidade2/Esquemas/vm60/"},
      {"manual version",
       [](TvizNFe& c, const std::string&) { c.SetVersaoManual(vm50a); },
       [](TvizNFe& c) { return c.DiretorioEsquemas(); }, "unidade/Esquemas/vm50a/"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TempDir tmp;
    for (const char* p : {"Templates/vm60/", "Log/", "unidade/Esquemas/vm60/"}) fs::create_directories(tmp.Path() + p);
    vizPaths::SetDriveRoot('K', tmp.Path() + "unidade/");
    TvizNFe c;
    c.SetDiretorioEsquemas("K:\\Esquemas\\");
    const std::string antes = [&] {
      const TvizCustomNFe::TOperacaoPastas operacao(c);
      return caso.pasta(c);
    }();
    ASSERT_TRUE(fs::is_directory(antes)) << antes;
    caso.mudar(c, tmp.Path());
    {
      const TvizCustomNFe::TOperacaoPastas operacao(c);
      EXPECT_EQ(caso.pasta(c), tmp.Path() + caso.esperada);
    }
  }
}

}  // namespace

namespace {

// The schema mapping read once is kept while the file keeps its size and time: each step changes
// the file as an installation may (rewritten, rewritten with the same size, removed, written again
// in the last moments) and the next look follows it.
TEST(NFeConfig, SchemaMappingFollowsItsFile) {
  namespace fs = std::filesystem;
  TempDir tmp;
  const std::string mapa = tmp.Path() + "Mapping.txt";
  const auto escrever = [&](const std::string& xsd, int segundosAtras) {
    tmp.Write("Mapping.txt", "[ValidarXML]\nENVIO=" + xsd + "\n");
    if (segundosAtras > 0)
      fs::last_write_time(mapa, fs::file_time_type::clock::now() - std::chrono::seconds(segundosAtras));
  };
  struct Passo {
    const char* nome;
    std::function<void()> mudar;
    std::optional<std::string> esperado;
  };
  const std::vector<Passo> passos = {
      {"first read", [&] { escrever("enviNFe_v4.00.xsd", 60); }, "enviNFe_v4.00.xsd"},
      {"kept unchanged", [] {}, "enviNFe_v4.00.xsd"},
      {"rewritten with another size", [&] { escrever("outro.xsd", 50); }, "outro.xsd"},
      {"rewritten with the same size", [&] { escrever("terce.xsd", 40); }, "terce.xsd"},
      {"written in the last moments", [&] { escrever("quar.xsd", 0); }, "quar.xsd"},
      {"and again within them", [&] { escrever("quin.xsd", 0); }, "quin.xsd"},
      {"removed", [&] { fs::remove(mapa); }, std::nullopt},
      {"written again", [&] { escrever("enviNFe_v4.00.xsd", 30); }, "enviNFe_v4.00.xsd"},
  };
  for (const auto& passo : passos) {
    SCOPED_TRACE(passo.nome);
    passo.mudar();
    EXPECT_EQ(EsquemaDoMapeamento(mapa, "ENVIO"), passo.esperado);
  }
  EXPECT_EQ(EsquemaDoMapeamento(mapa, "OUTRO"), "");
}

}  // namespace
