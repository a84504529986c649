// The signer's certificate of a CT-e or MDF-e batch: read and opened once for the batch (the
// certificate checked at its start signs it), within a caller's signing operation for the same
// settings only, and read again by the next batch, so that one replaced on disk signs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "fiscalkit/foundation/vizGovX.h"
#include "platform/crypto/Certificate.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteMDFe.h"

namespace fs = std::filesystem;

namespace {

// One family's component as the cases use it.
struct Familia {
  std::string pasta;                                           // where the test files go
  crypto::TestCertificateFiles certs;
  std::function<std::string()> assinar;                        // one batch signed
  std::function<void(const std::string&)> usarCertificado;     // the PKCS#12 file of the signer
  std::function<void(const std::string&)> usarSenha;           // its password
  std::function<vizGov::TvizGovX&()> gov;                      // the component's kit server
  std::function<std::string(const std::string&)> verificar;    // xmlsec1 --verify, "" when it verifies
  // Runs the action within the batch's signing, after its certificate was checked (empty where
  // the component tells nothing in between).
  std::function<void(std::function<void()>)> duranteAssinatura;
  std::shared_ptr<void> donos;                                 // keeps the environment alive
};

Familia CTe() {
  auto a = std::make_shared<AmbienteCTe>();
  std::shared_ptr<vizCTe::TvizCTe> c = a->Componente();
  const std::string xml = c->GerarXMLporTX2(DadoCTe("cte_rodo.tx2"));
  Familia f;
  f.pasta = a->tmp.Path();
  f.certs = a->certs;
  f.assinar = [c, xml] {
    std::string t = xml;
    return c->AssinarCT(t);
  };
  f.usarCertificado = [c](const std::string& p) { c->CaminhoCertificado = p; };
  f.usarSenha = [c](const std::string& s) { c->SenhaCertificado = s; };
  f.gov = [c]() -> vizGov::TvizGovX& { return c->GetGov(); };
  f.verificar = [a](const std::string& x) { return VerificarAssinaturaCTe(*a, x); };
  f.donos = std::make_shared<std::pair<std::shared_ptr<AmbienteCTe>, std::shared_ptr<vizCTe::TvizCTe>>>(a, c);
  return f;
}

Familia MDFe() {
  auto a = std::make_shared<AmbienteMDFe>();
  std::shared_ptr<vizMDFe::TvizMDFe> c = a->Componente();
  const std::string xml = c->ConverterTx2ParaXml(Tx2Manifesto());
  Familia f;
  f.pasta = a->tmp.Path();
  f.certs = a->certs;
  f.assinar = [c, xml] { return c->AssinarMDFe(xml); };
  f.usarCertificado = [c](const std::string& p) { c->CaminhoCertificado = p; };
  f.usarSenha = [c](const std::string& s) { c->SenhaCertificado = s; };
  f.gov = [c]() -> vizGov::TvizGovX& { return c->ObterGovX(); };
  f.verificar = [a](const std::string& x) { return VerificarAssinaturaMDFe(*a, x, "infMDFe"); };
  f.duranteAssinatura = [c](std::function<void()> aAcao) {
    c->OnProgress = [aAcao](const std::string& m) {
      if (m == "AssinarMDFe: Assinando XML") aAcao();
    };
  };
  f.donos = std::make_shared<std::pair<std::shared_ptr<AmbienteMDFe>, std::shared_ptr<vizMDFe::TvizMDFe>>>(a, c);
  return f;
}

// Which of the two test certificates signed the text: "empresa", "outro" or what the text carries.
std::string CertificadoDe(const Familia& f, const std::string& aXml) {
  const auto a = aXml.find("<X509Certificate>");
  if (a == std::string::npos) return "(sem certificado)";
  const std::string base64 = aXml.substr(a + 17, aXml.find("</X509Certificate>", a) - a - 17);
  if (base64 == crypto::Certificate::OpenPkcs12File(f.certs.companyPfx, "1234").Base64()) return "empresa";
  if (base64 == crypto::Certificate::OpenPkcs12File(f.certs.revokedPfx, "1234").Base64()) return "outro";
  return base64;
}

class AssinaturaLote : public ::testing::TestWithParam<Familia (*)()> {};

// One replaced on disk between two batches, with the same name and file time, signs the second,
// whose signature verifies; one replaced while a batch is signed (after its check) is not read.
TEST_P(AssinaturaLote, CertificateReplacedBetweenBatchesSignsTheNext) {
  Familia f = GetParam()();
  const std::string pfx = f.pasta + "troca.pfx";
  fs::copy_file(f.certs.companyPfx, pfx);
  f.usarCertificado(pfx);
  EXPECT_EQ(CertificadoDe(f, f.assinar()), "empresa");
  const auto quando = fs::last_write_time(pfx);
  fs::copy_file(f.certs.revokedPfx, pfx, fs::copy_options::overwrite_existing);
  fs::last_write_time(pfx, quando);
  const std::string segundo = f.assinar();
  EXPECT_EQ(CertificadoDe(f, segundo), "outro");
  EXPECT_EQ(f.verificar(segundo), "");
  if (!f.duranteAssinatura) return;
  f.duranteAssinatura([&] { fs::copy_file(f.certs.companyPfx, pfx, fs::copy_options::overwrite_existing); });
  const std::string terceiro = f.assinar();
  EXPECT_EQ(CertificadoDe(f, terceiro), "outro") << "the certificate checked for the batch signs it";
  EXPECT_EQ(f.verificar(terceiro), "");
  f.duranteAssinatura([] {});
  EXPECT_EQ(CertificadoDe(f, f.assinar()), "empresa") << "the next batch reads the file again";
}

// Within a caller's signing operation the batches are signed with the certificate opened first:
// a file replaced meanwhile is not read, a wrong password is still refused, and the next
// operation reads the file again.
TEST_P(AssinaturaLote, BatchesWithinAnOperationOpenTheCertificateOnce) {
  Familia f = GetParam()();
  const std::string pfx = f.pasta + "operacao.pfx";
  fs::copy_file(f.certs.companyPfx, pfx);
  f.usarCertificado(pfx);
  {
    const vizGov::TvizGovX::TCertificateOperation operacao(f.gov());
    EXPECT_EQ(CertificadoDe(f, f.assinar()), "empresa");
    fs::copy_file(f.certs.revokedPfx, pfx, fs::copy_options::overwrite_existing);
    EXPECT_EQ(CertificadoDe(f, f.assinar()), "empresa");
    f.usarSenha("errada");
    EXPECT_EQ(Erro(f.assinar), "Certificado digital: Senha do certificado incorreta ou arquivo PKCS#12 inválido: " + pfx);
    f.usarSenha("1234");
    EXPECT_EQ(CertificadoDe(f, f.assinar()), "empresa");
  }
  const std::string depois = f.assinar();
  EXPECT_EQ(CertificadoDe(f, depois), "outro");
  EXPECT_EQ(f.verificar(depois), "");
}

INSTANTIATE_TEST_SUITE_P(Familias, AssinaturaLote, ::testing::Values(&CTe, &MDFe),
                         [](const ::testing::TestParamInfo<Familia (*)()>& i) {
                           return i.param == &CTe ? std::string("CTe") : std::string("MDFe");
                         });

}  // namespace
