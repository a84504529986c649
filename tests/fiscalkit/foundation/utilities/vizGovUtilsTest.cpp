#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "tests/fiscalkit/foundation/Empacotado.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "fiscalkit/foundation/vizGovUtils.h"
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
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "only its owner reads the key";
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.Path())) ++files;
  EXPECT_EQ(files, 1);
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
