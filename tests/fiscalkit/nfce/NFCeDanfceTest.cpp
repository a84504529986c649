// The DANFCE of an authorised coupon, exported by the NFC-e component through the report
// definitions: the PDF is read back with the PDF, text and bar-code tools, and a batch that is not
// a printable coupon is refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "NFCeAmbiente.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/print_data/Amostras.h"
#include "tests/platform/report/TextoComoPdf.h"
#include "tests/support/Command.h"

using namespace vizNFCe;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

using nfce_fixture::Mensagem;

std::string Modelo() { return std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/danfce.rtm"; }

std::string Rodar(const std::string& aLinha) { return test_support::RunCommand(aLinha).out; }

// The QR-code text as the coupon carries it (CDATA and entities taken off).
std::string QrDoCupom(const std::string& aXml) {
  std::string qr = GetValueTag("qrCode", aXml);
  if (qr.rfind("<![CDATA[", 0) == 0) qr = qr.substr(9, qr.size() - 12);
  return rtl::StringReplace(qr, "&amp;", "&", rtl::rfReplaceAll);
}

TEST(NFCeDanfce, AuthorisedCouponExportsAReadablePdfWithItsOwnQrCode) {
  nfceteste::Ambiente a;
  peers::SefazPeerOptions o;
  o.CSCs = {{"1", nfceteste::kCSC}};
  a.IniciarSefaz(o);
  const std::string nota = a.Assinada(3001);
  const std::string chave = ExtrairChaveNFe(nota);
  const std::string r = a.c.EnviarNFSincrono("1", nota, false);
  ASSERT_NE(r.find("<infProt"), std::string::npos) << r;
  ASSERT_EQ(GetValueTag("cStat", r.substr(r.find("<infProt"))), "100") << r;
  const std::string arquivo = a.c.DiretorioXmlDestinatario() + chave + "-nfce.xml";
  ASSERT_TRUE(fs::exists(arquivo));
  const std::string pdf = a.tmp.Path() + "danfce.pdf";
  // Without a target file nothing is written.
  a.c.ExportarDanfce("0", arquivo, Modelo(), 1, "");
  EXPECT_FALSE(fs::exists(pdf));
  a.c.ExportarDanfce("0", arquivo, Modelo(), 1, pdf);
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  const std::string texto = Rodar("pdftotext -layout '" + pdf + "' -");
  // The key is printed in groups of four.
  EXPECT_NE(texto.find(danfeteste::EmGrupos(chave)), std::string::npos) << texto;
  Rodar("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + a.tmp.Path() + "qr'");
  const std::string lido =
      Rodar("zbarimg -q --raw -Sdisable -Sqrcode.enable '" + a.tmp.Path() + "qr.png' 2>/dev/null");
  const std::string qr = QrDoCupom(Rodar("cat '" + arquivo + "'"));
  ASSERT_FALSE(qr.empty());
  EXPECT_EQ(lido, qr + "\n");
  EXPECT_EQ(texto.find("NOTA CANCELADA"), std::string::npos);

  // With its cancellation the coupon prints stamped; a cancellation of another key is refused.
  auto evento = [&](const std::string& aChave) {
    return a.tmp.Write(aChave + "-caneve.xml",
                       "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento><chNFe>" + aChave +
                           "</chNFe><tpEvento>110111</tpEvento></infEvento></evento><retEvento><infEvento><cStat>135"
                           "</cStat></infEvento></retEvento></procEventoNFe>");
  };
  const std::string cancelado = a.tmp.Path() + "cancelado.pdf";
  a.c.ExportarDanfce("0", arquivo + ", " + evento(chave), Modelo(), 1, cancelado);
  EXPECT_NE(Rodar("pdftotext -layout '" + cancelado + "' -").find("NOTA CANCELADA"), std::string::npos);
  const std::string outra = chave.substr(0, 30) + (chave[30] == '9' ? '1' : '9') + chave.substr(31);
  const std::string recusado = a.tmp.Path() + "recusado.pdf";
  EXPECT_EQ(Mensagem([&] { a.c.ExportarDanfce("0", arquivo + "," + evento(outra), Modelo(), 1, recusado); }),
            "Os XMLs de envio e cancelamento informados não pertencem a mesma NFC-e");
  EXPECT_FALSE(fs::exists(recusado));
}

// The DANFCE as text (format 3) with the component's default template: the export takes the text
// template "retrato_texto.rtm" in place of "retrato.rtm", which is shipped beside it (it was not:
// the export raised "Arquivo ... não encontrado."), and the public sample's text reads line for
// line like the PDF of the same coupon, 48 columns.
TEST(NFCeDanfce, TextExportWithTheDefaultTemplateReadsLikeItsPdf) {
  nfceteste::Ambiente a;
  // The default settings as the module's folder (the build folder) has them.
  vizPaths::SetHostDir(KORDA_BINARY_DIR);
  const vizSettings::TDanfceSettings padrao;
  vizPaths::SetHostDir(a.tmp.Path());
  a.c.DanfceSettings().ModeloDanfce = padrao.ModeloDanfce;
  const std::string amostra = std::string(KORDA_SAMPLES_DIR) + "/nfe/nfce_com_qrcode.xml";
  const std::string pdf = a.tmp.Path() + "danfce.pdf", txt = a.tmp.Path() + "danfce.txt";
  a.c.ExportarDanfce("0", amostra, "", 1, pdf);
  ASSERT_EQ(Mensagem([&] { a.c.ExportarDanfce("0", amostra, "", 3, txt); }), "");
  const std::string texto = Rodar("cat '" + txt + "'");
  EXPECT_EQ(report_test::DiferencaTextoPdf(texto, Rodar("pdftotext -layout '" + pdf + "' -"), 48), "") << texto;
  EXPECT_NE(texto.find("CILINDRO MESTRE DUPLO"), std::string::npos) << texto;
}

TEST(NFCeDanfce, ABatchThatIsNotAPrintableCouponIsRefused) {
  nfceteste::Ambiente a;
  const std::string pdf = a.tmp.Path() + "x.pdf";
  a.tmp.Write("um.xml", "<nfeProc><NFe><infNFe><ide/><emit></emit></infNFe></NFe></nfeProc>");
  a.tmp.Write("dois.xml", "<nfeProc><NFe><infNFe><ide/><emit></emit></infNFe></NFe></nfeProc>");
  a.tmp.Write("outro.xml", "<retConsStatServ/>");
  const std::string prefixo = "Problema ao carregar lote de notas para impressão: ";
  struct Caso {
    std::string lote, erro;
  } casos[] = {
      {"<retConsStatServ/>", "Não foi informado um XML de autorização válido."},
      {a.tmp.Path() + "outro.xml", "Não foi informado um XML de autorização válido."},
      {a.tmp.Path() + "um.xml, " + a.tmp.Path() + "dois.xml",
       "Não foi informado um XML de autorização ou cancelamento válido."},
      {"<nfeProc><ide/><emit></emit></nfeProc><procEventoNFe><tpEvento>110110</tpEvento></procEventoNFe>",
       "Não foi informado um XML de cancelamento autorizado válido."},
  };
  for (const auto& k : casos) {
    EXPECT_EQ(Mensagem([&] { a.c.ExportarDanfce("0", k.lote, Modelo(), 1, pdf); }), prefixo + k.erro) << k.lote;
    EXPECT_FALSE(fs::exists(pdf));
  }
}

}  // namespace
