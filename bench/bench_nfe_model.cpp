// What a user waits for per NF-e: one document of TX2 through the public converter (a new
// converter per call, as the managers use it), signed with a real RSA-2048 key, optionally validated
// against the official schema, and its output checked. The items scale 1, 10, 100, 990.
//
// Every figure is read against the floor measured in the same process: the bare RSA-2048 signature
// (BM_RsaFloor, and the counter "rsa_pct" of each run = documents per CPU second as a percentage of
// signatures per CPU second, both on this thread). Goals: 10 items signed >= 70 %, signed and validated >= 32 %; the
// 990-item document at most 12 times the 100-item one.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/SchemaValidator.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = KORDA_SOURCE_DIR;

// The first document of the reviewed golden batch, its first item repeated `items` times.
std::string Document(int items) {
  std::string batch;
  if (!vizNFeModel::ReadFileText(kSource + "/tests/fiscalkit/nfe_model/golden/batch.tx2", batch))
    throw std::runtime_error("golden batch.tx2 not found");
  const std::string doc = batch.substr(0, batch.find("\nSALVAR\n") + 8);
  const auto itemStart = doc.find("INCLUIRITEM\n");
  const auto itemEnd = doc.find("SALVARITEM\n", itemStart) + 11;
  const auto lastEnd = doc.rfind("SALVARITEM\n") + 11;
  const std::string item = doc.substr(itemStart, itemEnd - itemStart);
  const std::string number = "nItem_H02=1\n";
  std::string r = doc.substr(0, itemStart);
  for (int i = 1; i <= items; ++i) {
    std::string it = item;
    it.replace(it.find(number), number.size(), "nItem_H02=" + std::to_string(i) + "\n");
    r += it;
  }
  return r + doc.substr(lastEnd);
}

const crypto::Certificate& Cert() {
  static const crypto::Certificate cert = [] {
    const auto set = crypto::MakeTestCertificates();
    return crypto::Certificate::FromPem(set.company.certificatePem, set.company.privateKeyPem);
  }();
  return cert;
}

// A templates folder holding the shipped dictionary, as the installed module has it.
const std::string& Templates() {
  static const std::string dir = [] {
    const fs::path d = fs::temp_directory_path() / ("korda-bench-nfe-" + std::to_string(::getpid()));
    fs::create_directories(d / "Conversor");
    fs::copy_file(kSource + "/fiscalkit/nfe_model/data/NFeDataSets.xml", d / "Conversor" / "NFeDataSets.xml",
                  fs::copy_options::overwrite_existing);
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("korda-bench-nfe-" + std::to_string(::getpid()))); });
    return d.string();
  }();
  return dir;
}

const xml::SchemaValidator& Validator() {
  static const xml::SchemaValidator v = [] {
    xml::SchemaValidator s(kSource + "/fiscalkit/schemas/nfe/PL_009_V4");
    s.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
    return s;
  }();
  return v;
}

// CPU time of this thread in seconds: the ratios hold on a machine shared with other work.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One bare RSA-2048 signature with the documents' key: the floor, wherever it is measured.
void SignFloor() { benchmark::DoNotOptimize(Cert().Sign("floor", "SHA1")); }

// RSA-2048 signatures per CPU second in this process (best of a few rounds): the floor.
double RsaFloor() {
  static const double perSecond = [] {
    double best = 0;
    for (int round = 0; round < 10; ++round) {
      const double t0 = CpuSeconds();
      const int n = 100;
      for (int i = 0; i < n; ++i) SignFloor();
      best = std::max(best, n / (CpuSeconds() - t0));
    }
    return best;
  }();
  return perSecond;
}

// One document: TX2 -> infNFe (new converter), NFe envelope, signature; validated when asked.
std::string OneDocument(const std::string& tx2, bool validate) {
  vizNFeModel::TvizNFeConverter conv;
  conv.SetDiretorioTemplates(Templates());
  std::string inf = conv.ConvertToXml(tx2, "4.00", vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o);
  while (!inf.empty() && (inf.back() == '\n' || inf.back() == '\r')) inf.pop_back();
  std::string signedXml =
      crypto::SignXml("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + inf + "</NFe>", "infNFe", Cert());
  if (validate) {
    const auto errors = Validator().ValidateText(signedXml);
    if (!errors.empty()) throw std::runtime_error("NF-e fora do esquema: " + errors.front().text);
  }
  return signedXml;
}

// The occurrences of a text, found by memmem (std::string::find stops at every '<' of the document
// and would weigh on the figures of the documents themselves).
std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  const char* const end = s.data() + s.size();
  for (const char* p = s.data();; ++p) {
    p = static_cast<const char*>(::memmem(p, static_cast<std::size_t>(end - p), what.data(), what.size()));
    if (!p) return n;
    ++n;
  }
}

// The output of every call is checked: one signature and all the items written.
void Check(const std::string& xml, int items) {
  if (Count(xml, "<det nItem=") != static_cast<std::size_t>(items) || Count(xml, "<SignatureValue>") != 1)
    throw std::runtime_error("NF-e incompleta");
}

// The floor is measured beside the documents: after every block of documents a block of bare
// signatures runs (outside the timing), so a machine that speeds up or slows down during the run
// moves both sides of the ratio alike. rsa_pct = documents per CPU second as a percentage of those
// signatures per CPU second, both on this thread; rsa_pct_start compares against the best-of-rounds
// floor taken once before the run, as a cross-check. BM_RsaFloorPaired pairs the floor with itself:
// it reads 100 % on a steady machine, and how far it strays is the noise of the window.
//
// The floor's block is one signature longer than the documents'. OpenSSL renews a key's blinding
// every 32 signatures, at the price of about one more signature. With blocks of 16 and 16 every
// renewal of a run would fall on the same side (the pair is 32 signatures long), and the floor
// paired with itself would read 93 % or 108 % depending only on where the count stood when the run
// began. With 16 and 17 a renewal falls one place earlier in each pair, so over the run each side
// bears them in proportion to its signatures, as `openssl speed` amortises them. For the same reason
// no per-block figure is reported: a block holds a renewal or not, and its ratio swings with it.
void RunPaired(benchmark::State& state, const std::function<void()>& one) {
  constexpr int kBlock = 16, kFloorBlock = kBlock + 1;
  const double startFloor = RsaFloor();
  double docSeconds = 0, floorSeconds = 0;
  std::int64_t docs = 0, signatures = 0;
  int inBlock = 0;
  double t0 = CpuSeconds();
  for (auto _ : state) {
    one();
    ++docs;
    if (++inBlock == kBlock) {
      docSeconds += CpuSeconds() - t0;
      // Pausing and resuming the benchmark's timers costs a few system calls: neither side counts them.
      state.PauseTiming();
      const double f0 = CpuSeconds();
      for (int i = 0; i < kFloorBlock; ++i) SignFloor();
      floorSeconds += CpuSeconds() - f0;
      signatures += kFloorBlock;
      state.ResumeTiming();
      inBlock = 0;
      t0 = CpuSeconds();
    }
  }
  docSeconds += CpuSeconds() - t0;
  state.SetItemsProcessed(state.iterations());
  const double docsPerSecond = static_cast<double>(docs) / docSeconds;
  const double floor = signatures ? static_cast<double>(signatures) / floorSeconds : startFloor;
  state.counters["rsa_pct"] = 100.0 * docsPerSecond / floor;
  state.counters["rsa_per_s"] = floor;
  state.counters["rsa_pct_start"] = 100.0 * docsPerSecond / startFloor;
}

void Run(benchmark::State& state, bool validate) {
  const int items = static_cast<int>(state.range(0));
  const std::string tx2 = Document(items);
  // Once outside the timing: the whole document against the schema and the signature verified.
  const std::string first = OneDocument(tx2, true);
  if (!crypto::VerifyXmlSignature(first).valid) throw std::runtime_error("assinatura não confere");
  RunPaired(state, [&] { Check(OneDocument(tx2, validate), items); });
}

void BM_RsaFloor(benchmark::State& state) {
  Cert();
  for (auto _ : state) SignFloor();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RsaFloor)->Unit(benchmark::kMicrosecond);

void BM_RsaFloorPaired(benchmark::State& state) {
  RunPaired(state, SignFloor);
}
BENCHMARK(BM_RsaFloorPaired)->Unit(benchmark::kMicrosecond);

void BM_Tx2ToSignedNFe(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_Tx2ToSignedNFe)->Arg(1)->Arg(10)->Arg(100)->Arg(990)->Unit(benchmark::kMicrosecond);

void BM_Tx2ToSignedValidatedNFe(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_Tx2ToSignedValidatedNFe)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Schema validation alone of a signed document (the schema compiled once per process).
void BM_ValidateNFe(benchmark::State& state) {
  const std::string xml = OneDocument(Document(static_cast<int>(state.range(0))), false);
  for (auto _ : state)
    if (!Validator().ValidateText(xml).empty()) throw std::runtime_error("NF-e fora do esquema");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValidateNFe)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Validation of a document with one value out of its pattern: the fast pass refuses it and the
// schema as it is finds the message (the price of an invalid document).
void BM_ValidateRefusedNFe(benchmark::State& state) {
  std::string xml = OneDocument(Document(static_cast<int>(state.range(0))), false);
  const size_t at = xml.find("<cUF>");
  xml.replace(at, 7, "<cUF>9X");
  for (auto _ : state)
    if (Validator().ValidateText(xml).empty()) throw std::runtime_error("NF-e inválida aceita");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValidateRefusedNFe)->Arg(10)->Unit(benchmark::kMicrosecond);

// The signature alone of a converted document (its text scan, digests and the RSA operation).
void BM_SignNFe(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  vizNFeModel::TvizNFeConverter conv;
  conv.SetDiretorioTemplates(Templates());
  std::string inf = conv.ConvertToXml(Document(items), "4.00", vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o);
  while (!inf.empty() && (inf.back() == '\n' || inf.back() == '\r')) inf.pop_back();
  const std::string nfe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + inf + "</NFe>";
  RunPaired(state, [&] { Check(crypto::SignXml(nfe, "infNFe", Cert()), items); });
}
BENCHMARK(BM_SignNFe)->Arg(10)->Unit(benchmark::kMicrosecond);

// The conversion alone, without the signature, for the item scaling (990 vs 100 items).
void BM_Tx2ToXml(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const std::string tx2 = Document(items);
  for (auto _ : state) {
    vizNFeModel::TvizNFeConverter conv;
    conv.SetDiretorioTemplates(Templates());
    const std::string xml = conv.ConvertToXml(tx2, "4.00", vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o);
    if (Count(xml, "<det nItem=") != static_cast<std::size_t>(items)) throw std::runtime_error("NF-e incompleta");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Tx2ToXml)->Arg(1)->Arg(10)->Arg(100)->Arg(990)->Unit(benchmark::kMicrosecond);

}  // namespace
