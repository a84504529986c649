// The coupon TX2 text built from the database: the NFC-e 4.00, the coupon sent as NF-e and the
// NFC-e 3.10 with its change line against their reviewed texts, each converted by the NF-e
// component's model as the document server receives it and, signed with a test certificate,
// passing the official schema of its layout; and the builder's rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "edoc/common/GeradorTx2Cupom.h"
#include "edoc/common/ProgressoEdoc.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedCupomNFCe.h"
#include "erpdb/SeedNFeTx2.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "tests/edoc/common/TesteCupomTx2.h"
#include "tests/peers/GestorEdocPeer.h"

namespace {

using cupomtx2::kPastaGolden;
using cupomtx2::Ler;

struct GeradorTx2Cupom : ::testing::Test {
  erpdb::Fixture fx{"Data_Base", false};
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};
  Edoc::TGeradorTx2Cupom gerador{"Data_Base", &log};
  Edoc::TOpcoesTx2Cupom opcoes{"H", "4.00", "4.00", "E", "BALCAO1-TERMICA"};

  void SetUp() override {
    erpdb::SeedNFeTx2(fx.Db());
    erpdb::SeedCupomNFCe(fx.Db());
  }
  std::string Texto(double id, Edoc::TTipoEnvioNFCe tipo = Edoc::teNFCE) {
    Edoc::TNFCe c;
    c.id_NFCe = id;
    c.TipoEnvio = tipo;
    gerador.gerarTx2Cupom(c, opcoes);
    return c.NFCe->Text();
  }
  static bool Tem(const std::string& texto, const std::string& linha) { return cupomtx2::Tem(texto, linha); }
};

struct Caso {
  const char* arquivo;
  double cupom;
  Edoc::TTipoEnvioNFCe tipo;
  const char* versao;  // the point of sale's layouts (NFC-e and NF-e)
  std::vector<const char*> elementos;  // what the converted document must hold
};

const Caso kCasos[] = {
    {"nfce_400.tx2", 4601, Edoc::teNFCE, "4.00",
     {"<mod>65</mod>", "<tpImp>4</tpImp>", "<CPF>12345678909</CPF>", "<indIEDest>9</indIEDest>", "<ICMS00>",
      "<ICMS40>", "<ICMS60>", "<tBand>02</tBand>", "<CNPJReceb>44332211000105</CNPJReceb>",
      "<vTroco>4.55</vTroco>", "<vNF>135.45</vNF>",
      "<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>"}},
    {"nfe_cupom.tx2", 4602, Edoc::TeNFE, "4.00",
     {"<mod>55</mod>", "<tpImp>1</tpImp>", "<CNPJ>11222333000181</CNPJ>", "<indIEDest>1</indIEDest>",
      "<IE>283456770</IE>", "<tPag>17</tPag>", "<vNF>599.00</vNF>"}},
    {"nfce_310.tx2", 4603, Edoc::teNFCE, "3.10",
     {"versao=\"3.10\"", "<indPag>0</indPag>", "<ICMS60>", "<vICMSDeson>0.00</vICMSDeson>"}},
};

// Each coupon gives its reviewed text; the server's model converts it and, signed, it passes the
// schema of its layout. KORDA_GRAVAR_GOLDEN=1 writes the texts instead (to be reviewed).
TEST_F(GeradorTx2Cupom, CouponsGiveTheirReviewedTextAndPassTheSchema) {
  const bool gravar = std::getenv("KORDA_GRAVAR_GOLDEN") != nullptr;
  cupomtx2::Conversor kit;
  for (const Caso& c : kCasos) {
    opcoes.versaoXmlNFCe = opcoes.versaoXml = c.versao;
    const std::string texto = Texto(c.cupom, c.tipo);
    const std::string arquivo = kPastaGolden + c.arquivo;
    if (gravar) {
      std::filesystem::create_directories(kPastaGolden);
      std::ofstream(arquivo, std::ios::binary) << texto;
    } else {
      EXPECT_EQ(texto, Ler(arquivo)) << arquivo;
    }
    const bool v310 = std::string(c.versao) == "3.10";
    const std::string xml = kit.Xml(texto, v310);
    EXPECT_EQ(kit.Validar(xml, v310), "") << c.arquivo;
    for (const char* e : c.elementos) EXPECT_NE(xml.find(e), std::string::npos) << c.arquivo << " " << e << "\n" << xml;
  }
  for (const auto& l : rich.Lines()) EXPECT_NE(l.Color, ui::clRed) << l.Text;
}

// Layout 3.10 ends with the change after "SALVAR"; a consumer without CPF has no recipient; the
// homologation text goes to the item inserted first only.
TEST_F(GeradorTx2Cupom, ChangeLineRecipientAndHomologationText) {
  opcoes.versaoXmlNFCe = opcoes.versaoXml = "3.10";
  std::string t = Texto(4603);
  EXPECT_EQ(t.substr(t.size() - 25), "SALVAR\r\nVALORTROCO=0.10\r\n") << t;
  for (const char* chave : {"CPF_E03=", "CNPJ_E02=", "XNOME_E04=", "XLGR_E06=", "INDIEDEST_E16A="})
    EXPECT_EQ(t.find(chave), std::string::npos) << chave;
  opcoes.versaoXmlNFCe = opcoes.versaoXml = "4.00";
  t = Texto(4601);
  EXPECT_EQ(t.find("VALORTROCO"), std::string::npos);
  std::size_t n = 0;
  for (std::size_t p = 0; (p = t.find("HOMOLOGACAO - SEM VALOR FISCAL", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 2u) << t;  // the recipient's name and the charcoal (inserted first, typed last)
  EXPECT_TRUE(Tem(t, "XPROD_I04=PICANHA BOVINA RESFRIADA")) << t;
  EXPECT_TRUE(Tem(t, "XPROD_I04=NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")) << t;
  // The import tax total is zero whatever the items' IPI.
  EXPECT_TRUE(Tem(t, "VII_W11=0.00")) << t;
}

// The printer line for an NFC-e printed by the server with a printer only; the e-mail lines right
// before "SALVAR"; a coupon NF-e of an older layout has no payment groups.
TEST_F(GeradorTx2Cupom, PrinterEmailAndPaymentLines) {
  std::string t = Texto(4601);
  EXPECT_NE(t.find("Impressora=BALCAO1-TERMICA\r\nEmailDestinatario=jose.conceicao@exemplo.com.br\r\n"
                   "Assunto= Você recebeu uma NFC-e!\r\nTexto=Segue em anexo o XML e o PDF da NFC-e\r\nAnexaPDF=1\r\n"
                   "SALVAR\r\n"),
            std::string::npos)
      << t;
  for (auto [forma, impressora] : {std::pair<const char*, const char*>{"P", "BALCAO1-TERMICA"}, {"E", " "}}) {
    opcoes.formaImpressao = forma;
    opcoes.impressora = impressora;
    EXPECT_EQ(Texto(4601).find("Impressora="), std::string::npos) << forma;
  }
  opcoes.formaImpressao = "E";
  opcoes.impressora = "BALCAO1-TERMICA";
  t = Texto(4602, Edoc::TeNFE);
  EXPECT_EQ(t.find("Impressora="), std::string::npos);
  EXPECT_EQ(t.find("EmailDestinatario="), std::string::npos);
  EXPECT_TRUE(Tem(t, "INCLUIRPARTE=YA"));
  opcoes.versaoXml = "3.10";
  EXPECT_EQ(Texto(4602, Edoc::TeNFE).find("INCLUIRPARTE=YA"), std::string::npos);
}

// PIX (17) before its note: the red line and a silent abort; an unknown coupon is an error.
TEST_F(GeradorTx2Cupom, RefusedPaymentCodeAndUnknownCoupon) {
  fx.Exec({"UPDATE KORDA_PDV.VIGENCIA_NOTA_TECNICA SET DATA_VIGENCIA = TO_DATE('2099-01-01', 'YYYY-MM-DD') "
           "WHERE CODIGO_NOTA_TECNICA = '2020.006' AND VERSAO = '1.00' AND MODELO = '55'"});
  EXPECT_THROW(Texto(4602, Edoc::TeNFE), rtl::EAbort);
  ASSERT_FALSE(rich.Lines().empty());
  EXPECT_EQ(rich.Lines().back().Color, ui::clRed);
  EXPECT_NE(rich.Lines().back().Text.find("só estarão válidos a partir do dia 01/01/2099"), std::string::npos)
      << rich.Lines().back().Text;
  EXPECT_THROW(Texto(9999), rtl::Exception);
}

}  // namespace
