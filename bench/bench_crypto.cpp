// Signing and verifying NF-e-sized documents. Signing should stay within 1.3x of signing the same
// bytes with `openssl dgst -sha1 -sign` on the same key (BM_OpensslDgstCommand: a process start, a
// key load and one RSA-SHA1 signature), and is also held to the strict floor of the bare RSA-SHA1
// operation in this process (BM_RsaSha1OfSameBytes).
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

// Makes NF-e texts of 10 and 40 items, signs each once with a generated certificate, and times
// signing by command and in process, then verification. Shared state sits in function-local
// statics that build on one another: certificate set, certificate, fixtures, tool files. The first
// benchmark to run builds both sizes before its timed loop. The size argument selects the data, so
// 10 and 40 must agree between Shared, the tool files and the Arg lists.
extern char** environ;

namespace {

// An NF-e with that many items: 10 items make about 7 KB, 40 about 25 KB.
std::string NfeText(int count) {
  std::string items;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    items += "<det nItem=\"" + n + "\"><prod><cProd>" + n +
             "</cProd><cEAN>SEM GTIN</cEAN><xProd>CARNE BOVINA "
             "CONGELADA DIANTEIRO SEM OSSO LOTE " +
             n +
             "</xProd><NCM>02023000</NCM><CFOP>5101</CFOP><uCom>KG</uCom>"
             "<qCom>1250.0000</qCom><vUnCom>21.5000000000</vUnCom><vProd>26875.00</vProd><cEANTrib>SEM GTIN</cEANTrib>"
             "<uTrib>KG</uTrib><qTrib>1250.0000</qTrib><vUnTrib>21.5000000000</vUnTrib><indTot>1</indTot></prod>"
             "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>26875.00</vBC><pICMS>12.00</pICMS>"
             "<vICMS>3225.00</vICMS></ICMS00></ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07"
             "</CST></COFINSNT></COFINS></imposto></det>";
  }
  // Only the items grow with count; the total is fixed text, and 1075000.00 equals 40 items of
  // 26875.00.
  return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe "
         "Id=\"NFe35170358716523000119550010000000301000000300\" "
         "versao=\"4.00\"><ide><cUF>35</cUF><natOp>VENDA</natOp><mod>55</mod></ide>" +
         items + "<total><ICMSTot><vNF>1075000.00</vNF></ICMSTot></total></infNFe></NFe>";
}

const crypto::TestCertificateSet& Set() {
  static const crypto::TestCertificateSet set = crypto::MakeTestCertificates("1234");
  return set;
}

struct Fixture {
  explicit Fixture(int items)
      : unsignedText(NfeText(items)), signedText(crypto::SignXml(unsignedText, "infNFe", Cert())) {}
  static const crypto::Certificate& Cert() {
    // The password must be the one Set() was made with, or the PKCS#12 cannot be opened.
    static const crypto::Certificate cert = crypto::Certificate::FromPkcs12(Set().company.pkcs12, "1234");
    return cert;
  }
  const crypto::Certificate& cert = Cert();
  // Members are built in declaration order and signedText is made from unsignedText, so this one
  // must stay above it.
  std::string unsignedText;
  std::string signedText;
};

// Both sizes are built on the first call, and an argument other than 10 gets the 40-item one.
Fixture& Shared(int items) {
  static Fixture small(10), large(40);
  return items == 10 ? small : large;
}

// The key and the document as files, for the command-line tool; removed at exit.
struct ToolFiles {
  explicit ToolFiles(const std::string& document) {
    // mkdtemp writes the chosen name over the six X, so the pattern has to be a writable array.
    char pattern[] = "/tmp/korda-bench-crypto-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    dir = pattern;
    key = dir + "/company.key";
    data = dir + "/nfe.xml";
    // Each stream is a temporary that closes at the end of its statement, so its content is
    // flushed before openssl reads the file.
    std::ofstream(key, std::ios::binary) << Set().company.privateKeyPem;
    std::ofstream(data, std::ios::binary) << document;
  }
  ~ToolFiles() { std::filesystem::remove_all(dir); }
  std::string dir, key, data;
};

void RunOpensslDgst(const ToolFiles& files) {
  std::vector<std::string> args{"openssl", "dgst", "-sha1", "-sign", files.key, "-out", "/dev/null", files.data};
  // These pointers reach into the strings of args, which must stay unchanged until the spawn; the
  // closing null ends the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "openssl", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("openssl não pôde ser iniciado");
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal or ending with a non-zero code throws, so a failed signature is not
  // counted as a quick one.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("openssl dgst falhou");
}

// `openssl dgst -sha1 -sign` on the same key and bytes, one process per signature.
void BM_OpensslDgstCommand(benchmark::State& state) {
  auto& f = Shared(static_cast<int>(state.range(0)));
  static ToolFiles small(Shared(10).unsignedText), large(Shared(40).unsignedText);
  const ToolFiles& files = state.range(0) == 10 ? small : large;
  for (auto _ : state) RunOpensslDgst(files);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.unsignedText.size()));
}
// Real time is used because the signing happens in a child process, whose CPU time is not in this
// process's own count.
BENCHMARK(BM_OpensslDgstCommand)->Arg(10)->Arg(40)->Iterations(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RsaSha1OfSameBytes(benchmark::State& state) {
  auto& f = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.cert.Sign(f.unsignedText, "SHA1"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.unsignedText.size()));
}
BENCHMARK(BM_RsaSha1OfSameBytes)->Arg(10)->Arg(40)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_SignXml(benchmark::State& state) {
  auto& f = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crypto::SignXml(f.unsignedText, "infNFe", f.cert));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.unsignedText.size()));
}
BENCHMARK(BM_SignXml)->Arg(10)->Arg(40)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_VerifyXmlSignature(benchmark::State& state) {
  auto& f = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!crypto::VerifyXmlSignature(f.signedText).valid) throw std::runtime_error("assinatura inválida");
  }
  // Counts the signed text, which is longer than the unsigned one counted when signing, so the
  // byte rates have different bases.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.signedText.size()));
}
BENCHMARK(BM_VerifyXmlSignature)->Arg(10)->Arg(40)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
