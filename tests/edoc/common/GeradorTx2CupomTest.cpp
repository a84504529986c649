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
#include "peers/GestorEdocPeer.h"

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
  // Signed and checked against the schema; the offline NFC-e only converted: the NF-e component
  // signs the emission types of model 55 (1 to 7).
  bool assinado = true;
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
    {"nfce_offline.tx2", 4604, Edoc::teNFCE, "4.00",
     {"<tpEmis>9</tpEmis>", "<dhCont>2026-12-15T11:58:20-03:00</dhCont>",
      "<xJust>Sem comunicação com a SEFAZ: queda do link de internet</xJust>"},
     false},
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
    const std::string xml = c.assinado ? kit.Xml(texto, v310) : kit.Convertido(texto, v310);
    if (c.assinado) {
      EXPECT_EQ(kit.Validar(xml, v310), "") << c.arquivo;
    }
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
  EXPECT_TRUE(Tem(t, "XNOME_E04=NFC-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")) << t;
  EXPECT_TRUE(Tem(t, "XPROD_I04=PICANHA BOVINA RESFRIADA")) << t;
  EXPECT_TRUE(Tem(t, "XPROD_I04=NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")) << t;
  // The import tax total is zero whatever the items' IPI.
  EXPECT_TRUE(Tem(t, "VII_W11=0.00")) << t;
}

// The unit price goes with two decimals while quantity times price gives the product value, and
// with the decimals the value needs when two would not (the authority refuses such an item).
// A producer's property with a CNPJ names the recipient by it whenever the coupon has a CPF, the
// unidentified consumer's placeholder included.
TEST_F(GeradorTx2Cupom, UnitPricePrecisionAndThePropertysCnpj) {
  fx.Exec({"UPDATE KORDA_PDV.CUPOM_ITEM SET QUANTIDADE = 2, VALOR_UNITARIO = 12.3456 WHERE ID_CUPOM_ITEM = 46012"});
  const std::string t = Texto(4601);
  EXPECT_TRUE(Tem(t, "QCOM_I10=2.0000\r\nVUNCOM_I10A=12.346\r\nVPROD_I11=24.69")) << t;
  EXPECT_TRUE(Tem(t, "VUNTRIB_I14A=12.346")) << t;
  EXPECT_TRUE(Tem(t, "VUNCOM_I10A=59.90")) << t;  // 1.2345 x 59.90 = 73.95 with two decimals
  cupomtx2::Conversor kit;
  const std::string xml = kit.Xml(t, false);
  EXPECT_EQ(kit.Validar(xml, false), "");
  EXPECT_NE(xml.find("<vUnCom>12.346</vUnCom>"), std::string::npos) << xml;

  fx.Exec({"INSERT INTO KORDA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CNPJ, CEP, NUMERO, ENDERECO, "
           "BAIRRO) VALUES (4690, 'Fazenda Boa Vista', '55.667.788/0001-86', '79002-000', 'KM 5', 'Estrada MS-080', "
           "'Zona Rural')",
           "UPDATE KORDA_PDV.CUPOM SET ID_PROPRIEDADE_RURAL = 4690 WHERE ID_CUPOM = 4603"});
  const std::string p = Texto(4603);
  EXPECT_TRUE(Tem(p, "CNPJ_E02=55667788000186")) << p;
  EXPECT_EQ(p.find("CPF_E03="), std::string::npos) << p;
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

// A coupon in contingency carries the date and reason of its terminal's change to that emission
// (the log's entry in force at the coupon's emission, else the terminal's own contingency), in
// both layouts and both kinds, and converts to a valid document; a normal one carries neither.
TEST_F(GeradorTx2Cupom, ContingencyDateAndReasonFromTheTerminal) {
  const std::string motivoOffline = "Sem comunicação com a SEFAZ: queda do link de internet";
  const std::string motivoFsda = "Queda da internet no caixa 1";
  const std::string motivoPdv = "SEFAZ autorizadora fora do ar desde as nove";
  // The terminal logged its change to FS-DA at 09:00 and is itself in FS-DA since 10:15 (its own
  // columns): the log speaks for coupons 4601 and 4602 typed in FS-DA.
  fx.Exec({"INSERT INTO KORDA_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO, "
           "TIPO_EMISSAO) VALUES (4611, 46, TO_DATE('2026-12-15 09:00:00', 'YYYY-MM-DD HH24:MI:SS'), '" +
               motivoFsda + "', 5)",
           "UPDATE KORDA_PDV.PDV SET TIPO_EMISSAO = 5, CONTINGENCIA_DATA = TO_DATE('2026-12-15 10:15:00', "
           "'YYYY-MM-DD HH24:MI:SS'), CONTINGENCIA_MOTIVO = '" +
               motivoPdv + "' WHERE SEQUENCIAL_PDV = 46",
           "UPDATE KORDA_PDV.CUPOM SET TIPO_EMISSAO_NFCE = 5, CHAVE_ACESSO = CASE ID_CUPOM WHEN 4601 THEN "
           "'50261244332211000105650010000046015460100010' ELSE '50261244332211000105550020000046025460200023' END "
           "WHERE ID_CUPOM IN (4601, 4602)"});
  struct Contingencia {
    double cupom;
    Edoc::TTipoEnvioNFCe tipo;
    const char* versao;
    const char* dhCont;  // "" for a normal coupon
    std::string xJust;
    bool assinado;  // the offline NFC-e only converted (see above)
  } casos[] = {
      {4604, Edoc::teNFCE, "4.00", "2026-12-15T11:58:20-03:00", motivoOffline, false},
      {4604, Edoc::teNFCE, "3.10", "2026-12-15T11:58:20-03:00", motivoOffline, false},
      {4601, Edoc::teNFCE, "4.00", "2026-12-15T09:00:00-03:00", motivoFsda, true},
      {4601, Edoc::teNFCE, "3.10", "2026-12-15T09:00:00-03:00", motivoFsda, true},
      {4602, Edoc::TeNFE, "4.00", "2026-12-15T09:00:00-03:00", motivoFsda, true},
      {4602, Edoc::TeNFE, "3.10", "2026-12-15T09:00:00-03:00", motivoFsda, true},
      {4603, Edoc::teNFCE, "4.00", "", "", true},
  };
  cupomtx2::Conversor kit;
  for (const Contingencia& c : casos) {
    opcoes.versaoXmlNFCe = opcoes.versaoXml = c.versao;
    const std::string nome = rtl::FormatFloat("0", c.cupom) + " " + c.versao;
    const std::string t = Texto(c.cupom, c.tipo);
    if (*c.dhCont) {
      EXPECT_TRUE(Tem(t, std::string("DHCONT_B28=") + c.dhCont)) << nome << "\n" << t;
      EXPECT_TRUE(Tem(t, "XJUST_B29=" + c.xJust)) << nome << "\n" << t;
    } else {
      EXPECT_EQ(t.find("DHCONT_B28="), std::string::npos) << nome;
      EXPECT_EQ(t.find("XJUST_B29="), std::string::npos) << nome;
    }
    const bool v310 = std::string(c.versao) == "3.10";
    const std::string xml = c.assinado ? kit.Xml(t, v310) : kit.Convertido(t, v310);
    if (c.assinado) {
      EXPECT_EQ(kit.Validar(xml, v310), "") << nome;
    }
    EXPECT_EQ(xml.find(std::string("<dhCont>") + c.dhCont + "</dhCont><xJust>" + c.xJust + "</xJust>") !=
                  std::string::npos,
              *c.dhCont != 0)
        << nome << "\n" << xml;
  }
  // The terminal's own contingency when its log has no entry of the coupon's type.
  fx.Exec({"DELETE FROM KORDA_PDV.PDV_LOG_TIPO_EMISSAO WHERE ID_PDV_LOG_TIPO_EMISSAO = 4611"});
  opcoes.versaoXmlNFCe = opcoes.versaoXml = "4.00";
  const std::string t = Texto(4602, Edoc::TeNFE);
  EXPECT_TRUE(Tem(t, "DHCONT_B28=2026-12-15T10:15:00-03:00")) << t;
  EXPECT_TRUE(Tem(t, "XJUST_B29=" + motivoPdv)) << t;
}

// A coupon in contingency without a reason in force at its emission, or with one the authority
// would refuse, is an error naming the coupon; nothing is written for the server to refuse.
TEST_F(GeradorTx2Cupom, ContingencyWithoutAValidReasonIsAnError) {
  struct Falta {
    const char* sql;
    const char* mensagem;
  } casos[] = {
      // One after the other, on the terminal's one log entry.
      {"UPDATE KORDA_PDV.PDV_LOG_TIPO_EMISSAO SET MOTIVO = 'Sem internet'", "tem 12 caracteres; informe de 15 a 256"},
      {"UPDATE KORDA_PDV.PDV_LOG_TIPO_EMISSAO SET MOTIVO = '   '", "sem data e motivo da contingência"},
      // Logged only after the coupon was issued: not the reason it was issued under.
      {"UPDATE KORDA_PDV.PDV_LOG_TIPO_EMISSAO SET MOTIVO = 'Sem comunicação com a SEFAZ autorizadora', "
       "DATA = TO_DATE('2026-12-15 12:30:00', 'YYYY-MM-DD HH24:MI:SS')",
       "sem data e motivo da contingência"},
      {"DELETE FROM KORDA_PDV.PDV_LOG_TIPO_EMISSAO", "sem data e motivo da contingência"},
  };
  for (const Falta& c : casos) {
    fx.Exec({c.sql});
    try {
      Texto(4604);
      ADD_FAILURE() << c.sql;
    } catch (const rtl::Exception& e) {
      const std::string texto = e.what();
      EXPECT_NE(texto.find("Cupom 4604 emitido em contingência (tipo de emissão 9)"), std::string::npos) << texto;
      EXPECT_NE(texto.find(c.mensagem), std::string::npos) << texto;
    }
  }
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
