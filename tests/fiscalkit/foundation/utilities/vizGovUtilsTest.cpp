#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/fiscalkit/foundation/Empacotado.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ScopedLocale.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/crypto/Base64.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

const std::string kNFe =
    "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe123\">"
    "<ide><cUF>35</cUF><nNF>10</nNF></ide><det nItem=\"1\"><prod><cProd>A</cProd></prod></det>"
    "<det nItem=\"2\"><prod><cProd>B &amp; C</cProd></prod></det></infNFe></NFe>";

TEST(vizGovUtils, XPathAndTags) {
  vizGov::TvizGovUtils u;
  std::string v;
  const std::string ns = "xmlns:n='http://www.portalfiscal.inf.br/nfe'";
  EXPECT_TRUE(u.XPathSelectSingleNode(kNFe, "//n:cUF", v, ns, true));
  EXPECT_EQ(v, "35");
  EXPECT_TRUE(u.XPathSelectSingleNode(kNFe, "//n:ide", v, ns));
  EXPECT_NE(v.find("<nNF>10</nNF>"), std::string::npos);
  EXPECT_FALSE(u.XPathSelectSingleNode(kNFe, "//n:nada", v, ns));
  EXPECT_EQ(v, "");
  std::vector<std::string> all;
  u.PreAddXPathCache(kNFe);
  EXPECT_TRUE(u.XPathSelectNodes(kNFe, "//n:cProd", all, ns, true));
  EXPECT_EQ(all, (std::vector<std::string>{"A", "B & C"}));
  u.RemovePreAddedXPathCache(kNFe);
  EXPECT_EQ(u.GetValueTag("cProd", kNFe, "", 1), "B & C");
  EXPECT_EQ(u.GetValueTag("cProd", kNFe, "det"), "A");
  EXPECT_EQ(u.GetValueTag("xNome", kNFe), "");
  EXPECT_EQ(u.GetValueTag("x", "<nao xml"), "");
  EXPECT_EQ(u.GetXMLNamespace(kNFe), "http://www.portalfiscal.inf.br/nfe");
  EXPECT_EQ(u.GetXMLAttributeByIndex("<infNFe versao=\"4.00\" Id=\"NFe1\"/>", "", 1), "NFe1");
  EXPECT_EQ(u.GetXMLAttributeByIndex("<infEvento Id=\"ID1\"/>", "", 1), "ID1");
  EXPECT_TRUE(u.IsValidXml(kNFe));
  EXPECT_FALSE(u.IsValidXml("<a>"));
}

TEST(vizGovUtils, TextRoundTrips) {
  vizGov::TvizGovUtils u;
  const std::vector<std::string> texts = {"", "simples", kNFe, "ação <b>\"x\" & 'y'</b>", std::string(100000, 'z')};
  for (const auto& t : texts) {
    EXPECT_EQ(u.Unescape(u.Escape(t)), t);
    EXPECT_EQ(u.DecodeBase64(u.EncodeBase64(t)), t);
    EXPECT_EQ(u.DecompressBase64Gz(u.CompressBase64Gz(t)), t);
  }
  EXPECT_EQ(u.Escape("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
  EXPECT_EQ(u.Unescape("&#65;&#x42;&#231;&amp;lt;&bogus;"), "ABç&lt;&bogus;");
  // A surrogate is no character: the reference stays rather than turning into invalid UTF-8.
  EXPECT_EQ(u.Unescape("&#xD800;&#x1F404;"), "&#xD800;\xF0\x9F\x90\x84");
  EXPECT_EQ(u.GZipString("x").substr(0, 2), "\x1f\x8b");
  EXPECT_THROW(u.DecompressBase64Gz(u.EncodeBase64("nao compactado")), rtl::Exception);
  EXPECT_EQ(u.RemoveBOM("\xEF\xBB\xBF<a/>"), "<a/>");
  EXPECT_EQ(u.RemoveAccents("Ação São Paulo"), "Acao Sao Paulo");
  EXPECT_EQ(u.DynamicRemoveAccents("Razão-Social/Ltda", "-/"), "RazaoSocialLtda");
  EXPECT_EQ(u.ReplaceAmpersandToEntity("A&B"), "A&amp;B");
  EXPECT_EQ(u.ParseString("a,b,,c", ","), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(u.GetValueParam("ModeloQrCode=100;Outro=1", "modeloqrcode"), "100");
  EXPECT_EQ(u.GetValueParam("A=1\r\nB=2", "B"), "2");
  EXPECT_EQ(u.CleanXml("<a>\r\n  <b> x </b>\t</a>"), "<a><b> x </b></a>");
  EXPECT_EQ(u.HashSha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(u.HashSha1Base64("abc"), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
}

// A packed text unpacks whole up to its limit, the answer limit of the service it came from (by
// default the service limit); one byte past it is refused in the words of an answer over its limit.
TEST(vizGovUtils, UnpackingStopsAtItsLimit) {
  vizGov::TvizGovUtils u;
  constexpr std::int64_t kServico = net::kServiceMaxResponseBytes;
  struct Caso {
    std::int64_t bytes, limite;  // limite 0: the call without one
    const char* campo;
    std::string erro;  // empty: unpacks whole
  };
  const Caso casos[] = {
      {kServico, 0, "", ""},
      {kServico + 1, 0, "", "A resposta (conteúdo descompactado) excede o limite de 4 MiB."},
      {1024, 1024, "docZip", ""},
      {1025, 1024, "docZip", "A resposta (docZip descompactado) excede o limite de 1 KiB."},
      {0, 1024, "NFeZip", ""},
  };
  for (const Caso& k : casos) {
    const std::string zip = ZerosEmpacotados(static_cast<std::uint64_t>(k.bytes));
    try {
      const std::string t = k.limite ? u.DecompressBase64Gz(zip, k.limite, k.campo) : u.DecompressBase64Gz(zip);
      EXPECT_EQ(t, std::string(static_cast<std::size_t>(k.bytes), '\0')) << k.bytes;
      EXPECT_EQ(k.erro, "") << k.bytes;
    } catch (const net::EIdResponseTooLarge& e) {
      EXPECT_EQ(e.what(), k.erro) << k.bytes;
    }
  }
}

TEST(vizGovUtils, DocumentNumbers) {
  vizGov::TvizGovUtils u;
  const std::vector<std::pair<std::string, bool>> cnpj = {
      {"11222333000181", true},
      {"11.222.333/0001-81", true},
      {"11222333000182", false},
      {"00000000000000", false},
      {"1122233300018", false},
      {"06929383000163", true},
      // Letters are never dropped from a numeric CNPJ; the alphanumeric CNPJ weighs ASCII - 48.
      {"1A1222333000181", false},
      {"11222333000181X", false},
      {"11_222_333/0001-81", false},
      {"12ABC34501DE35", true},
      {"12.ABC.345/01DE-35", true},
      {"12abc34501de35", true},
      {"12ABC34501DE36", false},
      {"12ABD34501DE35", false},
      {"12ABC34501D E35", true},
      {"12ABC34501DEA5", false}};
  for (const auto& [n, ok] : cnpj) EXPECT_EQ(u.ValidateCNPJ(n), ok) << n;
  const std::vector<std::pair<std::string, bool>> cpf = {
      {"52998224725", true}, {"529.982.247-25", true}, {"52998224726", false},     {"11111111111", false},
      {"5299822472", false}, {"5299822472A5", false},  {"529.982.247-2X5", false}, {"52998224725a", false}};
  for (const auto& [n, ok] : cpf) EXPECT_EQ(u.ValidateCPF(n), ok) << n;
}

TEST(vizGovUtils, RegexTimeZoneNumbersDates) {
  vizGov::TvizGovUtils u;
  EXPECT_TRUE(u.RegexIsMatchInsensitive("^nfe[0-9]{44}$", "NFe35170358716523000119550010000000301000000300"));
  EXPECT_EQ(u.RegexMatchInsensitive("[0-9]+", "abc 123 456"), "123");
  EXPECT_EQ(u.RegexMatch("B+", "abBB"), "BB");
  EXPECT_THROW(u.RegexIsMatchInsensitive("(", "x"), rtl::Exception);
  const std::vector<std::pair<std::string, bool>> tz = {{"-03:00", true},  {"+14:00", true},  {"-12:00", true},
                                                        {"-12:30", false}, {"+14:01", false}, {"03:00", false},
                                                        {"-3:00", false},  {"-03:60", false}};
  for (const auto& [t, ok] : tz) EXPECT_EQ(u.ValidateTimeZone(t), ok) << t;
  EXPECT_TRUE(u.IsNumber("0123"));
  EXPECT_FALSE(u.IsNumber("12a"));
  EXPECT_FALSE(u.IsNumber(""));
  EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", u.XsdDateTimeToDateTime("2024-02-29T13:45:10.5-03:00")),
            "2024-02-29 13:45:10.500");
  EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn", u.XsdDateTimeToDateTime("2024-01-02")), "2024-01-02 00:00");
  EXPECT_THROW(u.XsdDateTimeToDateTime("2023-02-29T00:00:00"), rtl::EConvertError);
}

TEST(vizGovUtils, EncryptIsReversibleAndKeyed) {
  TempDir tmp;
  vizGov::TvizGovUtils a, b;
  a.Configure("ChaveCriptografia", "chave-um");
  b.Configure("ChaveCriptografia", "chave-dois");
  const std::string secret = "1234-PIN";
  const std::string enc = a.Encrypt(secret);
  EXPECT_EQ(enc.find(secret), std::string::npos);
  EXPECT_NE(a.Encrypt(secret), enc) << "a fresh nonce each time";
  EXPECT_EQ(a.Decrypt(enc), secret);
  EXPECT_THROW(b.Decrypt(enc), rtl::Exception);
  EXPECT_THROW(a.Decrypt("lixo"), rtl::Exception);
  vizGov::TvizGovUtils c;  // no key set: a random key kept beside the host
  EXPECT_EQ(c.Decrypt(c.Encrypt(secret)), secret);
  EXPECT_FALSE(tmp.Read("fiscalkit.key").empty());
}

// Processes starting together on a fresh folder once each made a key of their own, the last one
// renamed over the others: the values another process had protected could not be read again.
TEST(vizGovUtils, TheKeptKeyIsMadeOnceWhateverStartsFirst) {
  TempDir tmp;
  constexpr int kProcesses = 8;
  int pipes[kProcesses][2];
  pid_t pids[kProcesses];
  for (int i = 0; i < kProcesses; ++i) {
    ASSERT_EQ(::pipe(pipes[i]), 0);
    pids[i] = ::fork();
    ASSERT_GE(pids[i], 0);
    if (pids[i] == 0) {
      ::close(pipes[i][0]);
      std::string out;
      try {
        vizGov::TvizGovUtils u;
        const std::string enc = u.Encrypt("segredo");
        out = u.Decrypt(enc) == "segredo" ? enc : "";
      } catch (...) {
      }
      const ssize_t n = ::write(pipes[i][1], out.data(), out.size());
      ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(pipes[i][1]);
  }
  std::vector<std::string> protectedValues;
  for (int i = 0; i < kProcesses; ++i) {
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = ::read(pipes[i][0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    ::close(pipes[i][0]);
    int status = 0;
    ::waitpid(pids[i], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    protectedValues.push_back(got);
  }
  // Every value protected by any of them reads back with the one key left on disk.
  vizGov::TvizGovUtils reader;
  for (const auto& v : protectedValues) {
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(reader.Decrypt(v), "segredo");
  }
  struct stat st {};
  ASSERT_EQ(::stat((tmp.Path() + "fiscalkit.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the installation's users (its group) read the key, no one else";
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.Path())) ++files;
  EXPECT_EQ(files, 1);
}

// The installation's folders as its administrator leaves them: the mode given, and under root the
// users' group.
void DaInstalacao(const std::string& aCaminho, std::filesystem::perms aModo) {
  std::filesystem::permissions(aCaminho, aModo);
  if (::geteuid() == 0) {
    EXPECT_EQ(::chown(aCaminho.c_str(), 0, test_support::kGrupoUsuarios), 0) << aCaminho;
  }
}

// A user's data folder, his own.
void PastaDoUsuario(const std::string& aPasta, uid_t aUsuario) {
  std::filesystem::create_directories(aPasta);
  if (::geteuid() == 0) {
    EXPECT_EQ(::chown(aPasta.c_str(), aUsuario, test_support::kGrupoUsuarios), 0) << aPasta;
  }
}

// A user's environment: his data folder, no key given in the environment, the key folder named
// (empty: none).
std::vector<std::pair<std::string, std::string>> AmbienteDe(const std::string& aDados,
                                                            const std::string& aPastaDaChave) {
  return {{"HOME", aDados},
          {"XDG_DATA_HOME", aDados},
          {"KORDA_FISCALKIT_KEY", ""},
          {"KORDA_FISCALKIT_KEY_DIR", aPastaDaChave}};
}

// What the kit answers when protecting (or reading back) a value as the user who runs it, its
// system messages under the locale the ERP runs under.
std::function<std::string()> Protege(const std::string& aValor) {
  return [aValor] {
    const test_support::ScopedLocale ptBr({"pt_BR.UTF-8", "pt_BR.utf8"});
    return vizGov::TvizGovUtils().Encrypt(aValor);
  };
}
std::function<std::string()> Le(const std::string& aValor) {
  return [aValor] { return vizGov::TvizGovUtils().Decrypt(aValor); };
}

const std::string kChaveValida = crypto::Base64Encode(std::string(32, 'k'));

// Where the installation folder could not be written, each user got a key of his own in his data
// folder, while the values it protects live in the shared database: what one user saved was
// "Valor criptografado inválido." for every other. All users of an installation read its one key:
// in the folder the installation names for it, or in the installation folder itself.
TEST(vizGovUtils, TwoUsersOfOneReadOnlyInstallationReadEachOthersSecrets) {
  namespace fs = std::filesystem;
  using test_support::ComoUsuario;
  using test_support::kUsuarioA;
  using test_support::kUsuarioB;
  for (const bool pastaNomeada : {true, false}) {
    SCOPED_TRACE(pastaNomeada ? "a key folder the installation names" : "the key made in the installation folder");
    TempDir tmp;
    const std::string instalacao = tmp.Path() + "instalacao/", chave = tmp.Path() + "chave/";
    const std::string dadosA = tmp.Path() + "dados-a", dadosB = tmp.Path() + "dados-b";
    fs::create_directories(instalacao);
    vizPaths::SetHostDir(instalacao);
    PastaDoUsuario(dadosA, kUsuarioA);
    PastaDoUsuario(dadosB, kUsuarioB);
    // User A kept a key of his own from before: it is no longer read, and left as it was.
    PastaDoUsuario(dadosA + "/korda", kUsuarioA);
    tmp.Write("dados-a/korda/fiscalkit.key", kChaveValida);
    std::string arquivo = instalacao + "fiscalkit.key";
    if (pastaNomeada) {
      // Writable by the installation's users, so the first one makes the key there.
      fs::create_directories(chave);
      DaInstalacao(chave, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
      arquivo = chave + "fiscalkit.key";
    } else {
      // Made once by who installed it.
      vizGov::TvizGovUtils().Encrypt("x");
      DaInstalacao(arquivo, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    DaInstalacao(instalacao, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const test_support::PastaDosUsuarios acesso(tmp.Path());
    if (!acesso.Alcancavel()) GTEST_SKIP() << "another user cannot reach the test's temporary folder";
    const auto deA = AmbienteDe(dadosA, pastaNomeada ? chave : ""), deB = AmbienteDe(dadosB, pastaNomeada ? chave : "");
    const std::string deUm = ComoUsuario(kUsuarioA, deA, Protege("senha de A"));
    const std::string doOutro = ComoUsuario(kUsuarioB, deB, Protege("senha de B"));
    EXPECT_EQ(ComoUsuario(kUsuarioB, deB, Le(deUm)), "senha de A");
    EXPECT_EQ(ComoUsuario(kUsuarioA, deA, Le(doOutro)), "senha de B");
    struct stat st {};
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(tmp.Read("dados-a/korda/fiscalkit.key"), kChaveValida);
    EXPECT_FALSE(fs::exists(dadosB + "/korda/fiscalkit.key"));
    fs::permissions(instalacao, fs::perms::owner_all);
  }
}

// A user who could not write the installation folder got a key of his own in his data folder; one
// who could not read the installation's key was told the file but not why.
TEST(vizGovUtils, AUserWhoCannotReadOrMakeTheInstallationKeyIsToldWhichAndWhy) {
  namespace fs = std::filesystem;
  struct Caso {
    const char* nome;
    bool existe;
    const char* mensagem;  // before the file's name
  };
  const Caso casos[] = {
      {"a key he may not read", true, "Não foi possível ler o arquivo de chave "},
      {"no key, the installation folder read-only", false, "Não foi possível criar o arquivo de chave "}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TempDir tmp;
    const std::string instalacao = tmp.Path() + "instalacao/", dados = tmp.Path() + "dados";
    const std::string arquivo = instalacao + "fiscalkit.key";
    fs::create_directories(instalacao);
    vizPaths::SetHostDir(instalacao);
    PastaDoUsuario(dados, test_support::kUsuarioA);
    std::string antes;
    if (caso.existe) {
      vizGov::TvizGovUtils().Encrypt("x");
      antes = tmp.Read("instalacao/fiscalkit.key");
      fs::permissions(arquivo, fs::perms::none);
    }
    fs::permissions(instalacao,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    const test_support::PastaDosUsuarios acesso(tmp.Path());
    if (!acesso.Alcancavel()) GTEST_SKIP() << "another user cannot reach the test's temporary folder";
    EXPECT_EQ(test_support::ComoUsuario(test_support::kUsuarioA, AmbienteDe(dados, ""), Protege("senha")),
              std::string("ERRO: ") + caso.mensagem + arquivo + ": Permission denied");
    fs::permissions(instalacao, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(dados + "/korda/fiscalkit.key")) << "never a key of his own";
    if (caso.existe) {
      fs::permissions(arquivo, fs::perms::owner_read);
      EXPECT_EQ(tmp.Read("instalacao/fiscalkit.key"), antes);
    } else {
      EXPECT_FALSE(fs::exists(arquivo));
    }
  }
}

// A key file cut short or with a line break added was used as it was: the values protected before
// no longer read back, without the key named, and new values were protected under the damaged key.
TEST(vizGovUtils, ADamagedKeyFileIsRefusedNamingItAndLeftAsItIs) {
  const std::pair<const char*, std::string> casos[] = {
      {"cut short", kChaveValida.substr(0, 43)},
      {"a line break added", kChaveValida + "\n"},
      {"CR LF added", kChaveValida + "\r\n"},
      {"a blank before", " " + kChaveValida},
      {"a key of 16 bytes", crypto::Base64Encode(std::string(16, 'k'))},
      {"44 characters of 33 bytes", crypto::Base64Encode(std::string(33, 'k'))},
      {"not base64", std::string(44, '*')},
      {"empty", ""},
  };
  for (const auto& [nome, conteudo] : casos) {
    SCOPED_TRACE(nome);
    TempDir tmp;
    const std::string arquivo = tmp.Write("fiscalkit.key", conteudo);
    const std::string esperada = conteudo.empty()
                                     ? "O arquivo de chave " + arquivo + " está vazio."
                                     : "O arquivo de chave " + arquivo +
                                           " é inválido: a chave deve ter 44 caracteres em base64 (32 bytes), "
                                           "sem quebra de linha nem espaços.";
    vizGov::TvizGovUtils outra;
    outra.Configure("ChaveCriptografia", conteudo.empty() ? "x" : conteudo);
    const std::string protegido = outra.Encrypt("senha");
    vizGov::TvizGovUtils u;
    for (const auto& operacao : std::vector<std::function<std::string()>>{[&] { return u.Encrypt("senha"); },
                                                                          [&] { return u.Decrypt(protegido); }}) {
      try {
        operacao();
        ADD_FAILURE() << "nothing is protected nor read under a damaged key";
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), esperada);
      }
    }
    EXPECT_EQ(tmp.Read("fiscalkit.key"), conteudo) << "never overwritten";
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.Path())) ++arquivos;
    EXPECT_EQ(arquivos, 1);
  }
}

// A value that did not decrypt under the kept key did not tell which key that was.
TEST(vizGovUtils, AValueOfAnotherKeyNamesTheKeyFileInUse) {
  TempDir tmp;
  vizGov::TvizGovUtils outra, instalacao;
  outra.Configure("ChaveCriptografia", kChaveValida);
  try {
    instalacao.Decrypt(outra.Encrypt("senha"));
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Valor criptografado inválido. Arquivo de chave: " + tmp.Path() + "fiscalkit.key");
  }
  try {
    outra.Decrypt(instalacao.Encrypt("senha"));
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Valor criptografado inválido.") << "a key set is no file";
  }
}

TEST(vizGovUtils, LogFilesStayInTheLogFolder) {
  TempDir tmp;
  vizGov::TvizGovUtils u;
  std::vector<std::string> told;
  u.OnLog = [&](const std::string& f) { told.push_back(f); };
  EXPECT_EQ(u.Log("<x/>", "env", "1"), "") << "saving is off by default";
  u.SetSaveLogToFile(true);
  EXPECT_EQ(u.GetLogFileName("ped-sta", "../../etc/x"), "____etc_x-ped-sta.xml");
  const std::string f = u.Log("<x/>", "env", "../../fora", "", tmp.Path() + "log");
  EXPECT_EQ(f, tmp.Path() + "log/____fora-env.xml");
  EXPECT_EQ(u.LoadLog(f), "<x/>");
  EXPECT_EQ(told, std::vector<std::string>{f});
}

// A repeated exchange gets a log of its own: the name is kept while free, then numbered in front so
// the masks by suffix still find it; a status log is named by its time (they overwrote each other).
TEST(vizGovUtils, ARepeatedLogNeverOverwritesTheOneBefore) {
  TempDir tmp;
  vizGov::TvizGovUtils u;
  u.SetSaveLogToFile(true);
  const std::string pasta = tmp.Path() + "log/";
  const std::string nome = u.GetLogFileName("env-lot", "35261212345678000195570010000001231123456789");
  EXPECT_EQ(u.FreeLogFileName(pasta, nome), nome);
  u.Log("<a/>", "", "", u.FreeLogFileName(pasta, nome), pasta);
  EXPECT_EQ(u.FreeLogFileName(pasta, nome), "2-" + nome);
  u.Log("<b/>", "", "", u.FreeLogFileName(pasta, nome), pasta);
  EXPECT_EQ(u.FreeLogFileName(pasta, nome), "3-" + nome);
  EXPECT_EQ(u.LoadLog(pasta + nome), "<a/>");
  for (int i = 0; i < 3; ++i) u.Log("<s/>", "", "", u.TimedLogFileName(pasta, "sta"), pasta);
  int status = 0;
  for (const auto& e : std::filesystem::directory_iterator(pasta))
    if (e.path().filename().string().size() > 8 && e.path().filename().string().find("-sta.xml") != std::string::npos)
      ++status;
  EXPECT_EQ(status, 3);
}

TEST(vizGovUtils, AppendAndExpand) {
  TempDir tmp;
  vizGov::TvizGovUtils u;
  u.AppendToFile("um", tmp.Path() + "a.log");
  u.AppendToFile("dois", tmp.Path() + "a.log");
  EXPECT_EQ(tmp.Read("a.log"), "um\r\ndois\r\n");
  EXPECT_THROW(u.AppendToFile("x", tmp.Path() + "nada/a.log"), rtl::Exception);
  EXPECT_EQ(u.ExpandPath("Templates\\a.rtm"), tmp.Path() + "Templates/a.rtm");
  EXPECT_EQ(u.ExpandPath("."), tmp.Path() + "./");
  EXPECT_EQ(u.FixSlash("C:\\x"), "/x/");
  tmp.Write("c.txt", "\xEF\xBB\xBFum");
  EXPECT_EQ(u.LoadFromFileCached(tmp.Path() + "c.txt"), "um");
  tmp.Write("c.txt", "outro texto");
  EXPECT_EQ(u.LoadFromFileCached(tmp.Path() + "c.txt"), "outro texto") << "a changed file is read again";
}

// A file rewritten with its size and modification time kept (a copy that keeps times, a write
// within the coarse tick of file times) is read again: the cache used to answer its old text, as
// it went by size and modification time alone, and by the look taken after the read.
TEST(vizGovUtils, ACachedFileRewrittenWithItsTimesKeptIsReadAgain) {
  namespace fs = std::filesystem;
  TempDir tmp;
  vizGov::TvizGovUtils u;
  const std::string path = tmp.Path() + "c.txt";
  tmp.Write("c.txt", "um");
  const auto antes = fs::file_time_type::clock::now() - std::chrono::seconds(60);
  fs::last_write_time(path, antes);
  EXPECT_EQ(u.LoadFromFileCached(path), "um");
  EXPECT_EQ(u.LoadFromFileCached(path), "um");
  tmp.Write("c.txt", "ov");
  fs::last_write_time(path, antes);
  EXPECT_EQ(u.LoadFromFileCached(path), "ov");
}

}  // namespace

namespace {

TEST(vizGovUtils, JsonBatchBecomesTx2Lines) {
  vizGov::TvizGovUtils u;
  const std::vector<std::pair<std::string, std::string>> ok = {
      {R"(["INCLUIR", {"cUF_B02": "35", "nNF_B08": 1001}, " salvar "])",
       "INCLUIR\r\ncUF_B02=35\r\nnNF_B08=1001\r\nSALVAR\r\n"},
      // Parts are opened and posted by key in any case; field names keep theirs.
      {R"({"lote": ["incluirItem", {"incluirParte": "I80"}, {"nLote_I81": "L 1"}, {"SalvarParte": "I80"}]})",
       "INCLUIRITEM\r\nINCLUIRPARTE=I80\r\nnLote_I81=L 1\r\nSALVARPARTE=I80\r\n"},
      // Fields of one object are written in the order given; decimals as texts keep their places.
      {R"([{"vProd_I11": "10.50", "qCom_I10": 2.5, "xProd_I04": "Carne & osso"}])",
       "vProd_I11=10.50\r\nqCom_I10=2.5\r\nxProd_I04=Carne & osso\r\n"},
      {"[]", ""},
  };
  for (const auto& [json, tx2] : ok) EXPECT_EQ(u.GerarJsonParaTx2(json), tx2) << json;

  const std::vector<std::pair<std::string, std::string>> bad = {
      {"[\"INCLUIR\"", "JSON inválido: "},
      {R"({"passos": []})", "JSON inválido: esperada uma lista de passos."},
      {R"(["INCLUIR", "APAGAR"])", "JSON inválido: passo 1, verbo desconhecido \"APAGAR\"."},
      {R"([{"cUF_B02": true}])", "JSON inválido: passo 0, campo cUF_B02 deve ser texto ou número."},
      {R"([{"xObs": "a\r\nSALVAR"}])", "JSON inválido: passo 0, campo xObs contém quebra de linha."},
      {R"([{"a=b": "1"}])", "JSON inválido: passo 0, campo a=b contém quebra de linha."},
      {R"([3])", "JSON inválido: passo 0 deve ser texto ou objeto."},
  };
  for (const auto& [json, msg] : bad) {
    try {
      u.GerarJsonParaTx2(json);
      ADD_FAILURE() << json;
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message().substr(0, msg.size()), msg) << json;
    }
  }
}

}  // namespace
