// Signing and verifying NF-e-sized documents, against the bare RSA-SHA1 signature of the same bytes
// (what `openssl dgst -sha1 -sign` does): the RSA operation is the floor, signing should stay within 1.3x.
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

// An NF-e with that many items: 10 items make about 7 KB, 40 about 25 KB.
std::string NfeText(int count) {
  std::string items;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    items += "<det nItem=\"" + n + "\"><prod><cProd>" + n + "</cProd><cEAN>SEM GTIN</cEAN><xProd>CARNE BOVINA "
             "CONGELADA DIANTEIRO SEM OSSO LOTE " + n + "</xProd><NCM>02023000</NCM><CFOP>5101</CFOP><uCom>KG</uCom>"
             "<qCom>1250.0000</qCom><vUnCom>21.5000000000</vUnCom><vProd>26875.00</vProd><cEANTrib>SEM GTIN</cEANTrib>"
             "<uTrib>KG</uTrib><qTrib>1250.0000</qTrib><vUnTrib>21.5000000000</vUnTrib><indTot>1</indTot></prod>"
             "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>26875.00</vBC><pICMS>12.00</pICMS>"
             "<vICMS>3225.00</vICMS></ICMS00></ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07"
             "</CST></COFINSNT></COFINS></imposto></det>";
  }
  return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe35170358716523000119550010000000301000000300\" "
         "versao=\"4.00\"><ide><cUF>35</cUF><natOp>VENDA</natOp><mod>55</mod></ide>" + items +
         "<total><ICMSTot><vNF>1075000.00</vNF></ICMSTot></total></infNFe></NFe>";
}

struct Fixture {
  explicit Fixture(int items) : unsignedText(NfeText(items)), signedText(crypto::SignXml(unsignedText, "infNFe", Cert())) {}
  static const crypto::Certificate& Cert() {
    static const crypto::TestCertificateSet set = crypto::MakeTestCertificates("1234");
    static const crypto::Certificate cert = crypto::Certificate::FromPkcs12(set.company.pkcs12, "1234");
    return cert;
  }
  const crypto::Certificate& cert = Cert();
  std::string unsignedText;
  std::string signedText;
};

Fixture& Shared(int items) {
  static Fixture small(10), large(40);
  return items == 10 ? small : large;
}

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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.signedText.size()));
}
BENCHMARK(BM_VerifyXmlSignature)->Arg(10)->Arg(40)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
