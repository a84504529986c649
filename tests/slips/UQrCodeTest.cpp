// PIX charges of a slip against a loopback provider over mutual TLS: token, creation, reuse, lost answers,
// due-date charges and their revision, and the BR Code on the printed slip.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/net/NetExceptions.h"
#include "platform/rtl/DateUtils.h"
#include "slips/UQrCode.h"
#include "slips/bkBoleto.h"
#include "slips/bkCobranca.h"
#include "peers/PixPeer.h"
#include "tests/platform/net/TestPki.h"
#include "tests/slips/TituloPix.h"
#include "tests/slips/ValidadorExterno.h"
#include "tests/support/Command.h"

using namespace bkCobranca;
using nlohmann::json;

namespace {

// Gives each test its own provider, so the charges and requests a test counts are its own. Titulo
// hands out slips aimed at that provider, and Corpo shows the JSON body kept with a charge.
class Pix : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = std::make_unique<peers::PixPeer>(TestPki().serverCertPem, TestPki().serverKeyPem, TestPki().caPem);
    peer_->Credenciais("cliente-1", "s3gr3do");
  }
  // A bank-341 slip that asks for a PIX charge, its transaction id kept in `guardado_`.
  std::unique_ptr<TbkTitulo> Titulo() {
    auto t = TituloPix(*peer_, "cliente-1", "s3gr3do");
    TEmissaoQrCode& e = t->EmissaoQrCode();
    e.CompradorNome = "Açougue São João";
    e.CompradorDocumento = "123.456.789-09";
    // The callback writes into this fixture, so a slip must not issue a charge after the fixture
    // is gone. The id arrives here even when the provider's answer is lost, which the lost-answer
    // test relies on.
    e.GuardaTxid = [this](const std::string& id) { guardado_ = id; };
    return t;
  }
  json Corpo(const std::string& txid) { return json::parse(peer_->Cobrancas().at(txid).corpo); }

  std::unique_ptr<peers::PixPeer> peer_;
  std::string guardado_;
};

}  // namespace

TEST(BrCode, CrcAndDynamicPayload) {
  // 29B1 is the well-known check value of CRC-16 with polynomial 1021 and start value FFFF for
  // these nine digits.
  EXPECT_EQ(CRC16BrCode("123456789"), "29B1");
  TConfiguracaoPix cfg;
  cfg.RecebedorNome = "Frigorífico Exemplo";
  cfg.RecebedorCidade = "São Paulo";
  const std::string q = GerarQrCodeDinamicoPix(cfg, "https://pix.example.com/qr/v2/cob/abc");
  // Each field is a two-digit id, a two-digit length and the value. Field 26 is 51 long: 4+14 for
  // the br.gov.bcb.pix part and 4+29 for the location, whose scheme is left off.
  EXPECT_EQ(q.rfind("00020101021226510014br.gov.bcb.pix2529pix.example.com/qr/v2/cob/abc5204000053039865802BR", 0), 0u)
      << q;
  // Names are folded to plain capitals before they are counted, so the accented name gets length
  // 19 and the city 09.
  EXPECT_NE(q.find("5919FRIGORIFICO EXEMPLO6009SAO PAULO62070503***6304"), std::string::npos) << q;
  // The checksum covers its own header too: everything up to and including 6304, without the last
  // four characters.
  EXPECT_EQ(q.substr(q.size() - 4), CRC16BrCode(q.substr(0, q.size() - 4)));
  // 33 characters: a name too long for its field is refused, not cut.
  cfg.RecebedorNome = "Frigorífico Exemplo de Nome Longo";
  EXPECT_THROW(GerarQrCodeDinamicoPix(cfg, "x"), EPixError);
  const std::string a = NovoTxid(), b = NovoTxid();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST_F(Pix, NoChargeWhenNotAskedOrNotBank341) {
  auto t = Titulo();
  // Old charge data is put in first, so the empty results below show that it is not handed back
  // when no charge is made.
  t->QRCodePix() = {"loc", "qr", "id"};
  t->EmissaoQrCode().Gerar = 0;
  EXPECT_EQ(GerarCobrancaImediataPix(*t).QrCode, "");
  EXPECT_EQ(GerarCobrancaPix(*t).IdTX, "");
  t->EmissaoQrCode().Gerar = 1;
  t->EmissaoQrCode().CodigoBanco = 1;
  EXPECT_EQ(GerarCobrancaImediataPix(*t).QrCode, "");
  // The decision falls before the network: not even a token was asked for.
  EXPECT_TRUE(peer_->Http().Requests().empty());
}

TEST_F(Pix, ImmediateChargeWithDebtorAndTokenOverMutualTls) {
  struct Caso {
    std::string nome, doc;
    const char* campo;  // nullptr: no debtor
  } casos[] = {{"Açougue São João", "123.456.789-09", "cpf"},
               {"Açougue São João Ltda", "58.716.523/0001-19", "cnpj"},
               {"", "12345678909", nullptr}};
  for (const auto& c : casos) {
    auto t = Titulo();
    t->EmissaoQrCode().CompradorNome = c.nome;
    t->EmissaoQrCode().CompradorDocumento = c.doc;
    const TQrCodePIX& q = GerarCobrancaImediataPix(*t);
    ASSERT_EQ(q.IdTX.size(), 32u);
    EXPECT_EQ(q.IdTX, guardado_);
    EXPECT_EQ(q.QrCode, peer_->Cobrancas().at(q.IdTX).pixCopiaECola);
    EXPECT_EQ(q.idLocation, peer_->Cobrancas().at(q.IdTX).location);
    const json corpo = Corpo(q.IdTX);
    EXPECT_EQ(corpo["valor"]["original"], "150.25");
    EXPECT_EQ(corpo["calendario"]["expiracao"], 3600);
    // The document goes out as bare digits, 11 as cpf and 14 as cnpj. Without a name there is no
    // debtor, although a document is given.
    if (c.campo) EXPECT_EQ(corpo["devedor"][c.campo], std::string(c.campo) == "cpf" ? "12345678909" : "58716523000119");
    else EXPECT_FALSE(corpo.contains("devedor"));
  }
  for (const auto& r : peer_->Http().Requests()) {
    // Covers the token requests as well as the charges: each came with the company's client
    // certificate, and the secret stayed out of the request target.
    EXPECT_NE(r.ClientCertSubject.find("12345678000195"), std::string::npos);
    EXPECT_EQ(r.Target.find("s3gr3do"), std::string::npos);
  }
  auto t = Titulo();
  // A debtor's name without a document is refused before a request leaves, so the count stays as
  // it was.
  t->EmissaoQrCode().CompradorDocumento = "";
  const auto antes = peer_->Http().Requests().size();
  EXPECT_THROW(GerarCobrancaImediataPix(*t), EPixError);
  EXPECT_EQ(peer_->Http().Requests().size(), antes);
  t->EmissaoQrCode().CompradorDocumento = "12345678909";
  t->EmissaoQrCode().ClientSecret = "errado";
  try {
    GerarCobrancaImediataPix(*t);
    ADD_FAILURE();
  } catch (const EPixError& e) {
    EXPECT_EQ(std::string(e.what()).find("errado"), std::string::npos);
  }
}

// A charge whose answer is lost (dropped, late past the time-out, unreadable, 5xx) is found by its kept id on the
// next issue: the provider ends with exactly one charge for the slip.
TEST_F(Pix, LostAnswerNeverLeadsToASecondCharge) {
  for (peers::PixFalha f : {peers::PixFalha::Derruba, peers::PixFalha::Atrasa, peers::PixFalha::JsonRuim,
                            peers::PixFalha::Erro500}) {
    // Starts a new provider for each kind of failure, so the count of one charge below is per
    // failure and not a running total.
    SetUp();
    auto t = Titulo();
    t->EmissaoQrCode().TimeOut = 1000;
    peer_->Falha(f, 9000);  // well past the time-out: the client counts it coarsely
    std::string primeiro;
    try {
      primeiro = GerarCobrancaImediataPix(*t).QrCode;
    } catch (const std::exception&) {
    }
    // No payload may come back from the failed issue, whether it threw or returned; the catch
    // above lets either happen.
    EXPECT_EQ(primeiro, "") << static_cast<int>(f);
    // The id reached the caller although the answer did not; without it the next issue could not
    // look the charge up.
    ASSERT_EQ(guardado_.size(), 32u);
    // The next issue of the same slip, with the id the caller kept.
    t->EmissaoQrCode().TXID = guardado_;
    const TQrCodePIX& q = GerarCobrancaImediataPix(*t);
    EXPECT_EQ(q.IdTX, guardado_);
    EXPECT_EQ(peer_->Cobrancas().size(), 1u) << static_cast<int>(f);
    ASSERT_FALSE(q.QrCode.empty());
    EXPECT_EQ(q.QrCode.substr(q.QrCode.size() - 4), CRC16BrCode(q.QrCode.substr(0, q.QrCode.size() - 4)));
  }
}

TEST_F(Pix, ActiveChargeIsReusedAndAPaidOneGivesWayToANewId) {
  auto t = Titulo();
  const TQrCodePIX primeiro = GerarCobrancaImediataPix(*t);
  t->EmissaoQrCode().TXID = primeiro.IdTX;
  t->EmissaoQrCode().idLocation = primeiro.idLocation;
  const TQrCodePIX reuso = GerarCobrancaImediataPix(*t);
  EXPECT_EQ(reuso.IdTX, primeiro.IdTX);
  TConfiguracaoPix cfg;
  cfg.RecebedorNome = "Frigorífico Exemplo";
  cfg.RecebedorCidade = "São Paulo";
  cfg.RecebedorCEP = "01310-100";
  // On reuse the payload is built on this side from the kept location, so it must equal one
  // generated from the same receiver data.
  EXPECT_EQ(reuso.QrCode, GerarQrCodeDinamicoPix(cfg, primeiro.idLocation));
  // The issue clears TXID, so a caller that wants to reuse a charge sets it again from the id it
  // kept, as is done below.
  EXPECT_EQ(t->EmissaoQrCode().TXID, "");
  EXPECT_EQ(peer_->Cobrancas().size(), 1u);

  // A paid charge must not be offered again, so the same kept id now leads to a new charge, and
  // the provider holds two.
  peer_->MudaStatus(primeiro.IdTX, "CONCLUIDA");
  t->EmissaoQrCode().TXID = primeiro.IdTX;
  const TQrCodePIX novo = GerarCobrancaImediataPix(*t);
  EXPECT_NE(novo.IdTX, primeiro.IdTX);
  EXPECT_EQ(peer_->Cobrancas().size(), 2u);
}

TEST_F(Pix, DueDateChargeRemovesTheEarlierOneFirst) {
  auto t = Titulo();
  TEmissaoQrCode& e = t->EmissaoQrCode();
  e.Vencimento = rtl::EncodeDate(2027, 1, 15);
  e.DiasPagarAposVenc = 30;
  e.MultaModaliade = 2;
  e.MultaValorPerc = 2;
  e.JurosModaliade = 3;
  e.JurosValorPerc = 1;
  e.DescontoModaliade = 2;
  e.DescontoValorPerc = 5;
  const std::string primeiro = GerarCobrancaPix(*t).IdTX;
  const json corpo = Corpo(primeiro);
  EXPECT_EQ(corpo["calendario"]["dataDeVencimento"], "2027-01-15");
  EXPECT_EQ(corpo["valor"]["desconto"]["descontoDataFixa"][0]["data"], "2027-01-15");
  EXPECT_EQ(corpo["valor"]["desconto"]["descontoDataFixa"][0]["valorPerc"], "5.00");
  EXPECT_EQ(corpo["valor"]["multa"]["modalidade"], 2);

  e.TXID = primeiro;
  const std::string segundo = GerarCobrancaPix(*t).IdTX;
  EXPECT_NE(segundo, primeiro);
  // Removal changes the status and keeps the entry, which is why the provider still counts two
  // charges at the end.
  EXPECT_EQ(peer_->Cobrancas().at(primeiro).status, "REMOVIDA_PELO_USUARIO_RECEBEDOR");

  // An earlier charge the provider does not know cannot be removed: no new charge either.
  e.TXID = "0123456789ABCDEF0123456789ABCDEF";
  EXPECT_THROW(GerarCobrancaPix(*t), EPixError);
  EXPECT_EQ(peer_->Cobrancas().size(), 2u);
}

TEST_F(Pix, PrintedSlipCarriesTheProvidersPayload) {
  auto t = Titulo();
  const std::string qr = GerarCobrancaImediataPix(*t).QrCode;
  char modelo[] = "/tmp/boletopixXXXXXX";
  const std::string pasta = std::string(::mkdtemp(modelo)) + "/";
  std::vector<std::string> msgs;
  const std::string pdf = GerarPDF(*t, "X", "", msgs, pasta);
  test_support::RunCommand("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + pasta + "p'");
  // zbarimg prints one line per symbol, so two equal lines mean the page carries the QR twice.
  // Other kinds of bar code are switched off, or the slip's own would be listed too.
  EXPECT_EQ(test_support::RunCommand("zbarimg -q --raw -Sdisable -Sqrcode.enable '" + pasta + "p.png' 2>/dev/null").out,
            qr + "\n" + qr + "\n");
  std::filesystem::remove_all(pasta);
}

// The printed QR holds the provider's payload, and on reuse our own dynamic BR Code; both pass an outside
// PIX validator as dynamic payloads of the charge's location.
TEST_F(Pix, PrintedPayloadsPassTheOutsideValidator) {
  char modelo[] = "/tmp/boletopixXXXXXX";
  const std::string pasta = std::string(::mkdtemp(modelo)) + "/";
  auto lerQr = [&pasta](TbkTitulo& t) {
    std::vector<std::string> msgs;
    const std::string pdf = GerarPDF(t, "X", "", msgs, pasta);
    test_support::RunCommand("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + pasta + "p'");
    const std::string lido =
        test_support::RunCommand("zbarimg -q --raw -Sdisable -Sqrcode.enable '" + pasta + "p.png' 2>/dev/null").out;
    return lido.substr(0, lido.find('\n'));
  };
  auto t = Titulo();
  const TQrCodePIX primeiro = GerarCobrancaImediataPix(*t);
  const std::string doProvedor = lerQr(*t);
  EXPECT_EQ(doProvedor, peer_->Cobrancas().at(primeiro.IdTX).pixCopiaECola);
  auto r2 = Titulo();
  r2->EmissaoQrCode().TXID = primeiro.IdTX;
  r2->EmissaoQrCode().idLocation = primeiro.idLocation;
  const TQrCodePIX reuso = GerarCobrancaImediataPix(*r2);
  const std::string nosso = lerQr(*r2);
  EXPECT_EQ(nosso, reuso.QrCode);
  EXPECT_NE(nosso, doProvedor);
  // Removed before the macro below, which can leave the test early when node is absent. The
  // comparisons above have run by then.
  std::filesystem::remove_all(pasta);
  const ResultadoValidador r = ValidadorExterno("pix", {doProvedor, nosso});
  KORDA_VALIDADOR_OU_PULA(r);
  EXPECT_EQ(r.rc, 0) << r.saida;
  EXPECT_EQ(r.saida, "ok " + doProvedor + " DYNAMIC " + primeiro.idLocation + "\nok " + nosso + " DYNAMIC " +
                         primeiro.idLocation + "\n");
}
